#pragma once
// The settings file of the copy library: the window parameter file with values stored as they
// are (no escaping). Lists are kept as N_Lines = count, N = default, N_Line_<i> = line; writing a
// shorter list leaves the lines of a longer earlier one in the file, the count limits reading.
#include "foundation/KvIniFile.h"

class TInsertingIniFile : public TKvIniFile {
public:
    explicit TInsertingIniFile(const QString& AFileName);
};

// The keys of a copy button's section, in the order the options dialog writes them.
namespace InsertingKeys {
inline const QString ImpUserName = QStringLiteral("PROD__IMP_USERNAME");
inline const QString ImpPassword = QStringLiteral("PROD__IMP_PSWRD");
inline const QString ImpAlias = QStringLiteral("PROD__IMP_ALIAS");
inline const QString ImpQuery = QStringLiteral("PROD__IMP_QUERY");
inline const QString ExpUserName = QStringLiteral("PROD__EXP_USERNAME");
inline const QString ExpPassword = QStringLiteral("PROD__EXP_PSWRD");
inline const QString ExpAlias = QStringLiteral("PROD__EXP_ALIAS");
inline const QString ExpTableName = QStringLiteral("PROD__EXP_TABLENAME");
inline const QString ExpQueryBeforeInsert = QStringLiteral("PROD__EXP_QUERY_BEF_INS");
inline const QString ExpFieldsRelation = QStringLiteral("PROD__EXP_FIELDS_RELATION");
} // namespace InsertingKeys

// Passwords are kept scrambled ("KvEnc:" and the scrambled text); a value without the prefix is
// an older plain one and is read as it stands.
QString InsertingReadPassword(const TKvIniFile& AIni, const QString& ASection, const QString& AKey);
void InsertingWritePassword(TKvIniFile& AIni, const QString& ASection, const QString& AKey, const QString& APassword);
