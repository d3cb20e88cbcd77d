#pragma once
// The SQL dictionary of a connection: a small table of named terms (brackets of field names,
// the field-alias postfix ...) kept beside the connection in "aliases.ini", with presets in
// "dictionary.ini".
#include "framework/core/Component.h"

#include <QString>
#include <memory>
#include <vector>

class TKvIniFile;

class TKvSQLDictItem {
public:
    QString Name;
    QString Group;
    QString Value;
    QString Remark;
};

// The terms in order, each owned. Names need not be unique: lookups take the first match.
class TKvSQLDictItems {
public:
    int Count() const { return int(FItems.size()); }
    // The name of term Index.
    QString Strings(int Index) const { return FItems.at(size_t(Index))->Name; }
    // The first term named exactly AName; -1 when none.
    int IndexOf(const QString& AName) const;
    TKvSQLDictItem* AddTerm(const QString& AName, const QString& AGroup, const QString& AValue, const QString& ARemark);
    // Frees every item and empties the list.
    void ItemsClear() { FItems.clear(); }
    TKvSQLDictItem* GetKvSQLDictItem(int Index) const { return FItems.at(size_t(Index)).get(); }

private:
    std::vector<std::unique_ptr<TKvSQLDictItem>> FItems;
};

// The terms the system knows.
namespace KvSQLDictTerm {
inline const QString UpperCase = QStringLiteral("TERM_UPPERCASE");
inline const QString FieldLeftBracket = QStringLiteral("TERM_FIELD_LEFTBRACKET");
inline const QString FieldRightBracket = QStringLiteral("TERM_FIELD_RIGHTBRACKET");
inline const QString FieldAsPostfix = QStringLiteral("TERM_FIELD_ASPOSTFIX");
} // namespace KvSQLDictTerm

class TKvSQLDictionary : public TComponent {
    Q_OBJECT
public:
    explicit TKvSQLDictionary(QObject* AOwner = nullptr);
    ~TKvSQLDictionary() override;

    TKvSQLDictItems& Items() { return FItems; }
    const TKvSQLDictItems& Items() const { return FItems; }
    // The presets file ("dictionary.ini" of the configuration folder).
    const QString& ReadyDictFileName() const { return FReadyDictFileName; }
    void SetReadyDictFileName(const QString& Value) { FReadyDictFileName = Value; }
    const QString& DictName() const { return FDictName; }
    // Loads the preset of that name from the presets file; when the file exists and has no such
    // section (without case) EKvException "Словарь %s не найден", the dictionary unchanged.
    void SetDictName(const QString& Value);

    // Reads the lists "ITEM_NAME", "ITEM_GROUP", "ITEM_VALUE", "ITEM_REMARK" of the section and
    // replaces every term. A line missing in one of the shorter lists reads as empty.
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const;
    // The value of the first term named exactly ATermName (with case); empty when none.
    QString GetTerm(const QString& ATermName) const;
    void CopyFrom(const TKvSQLDictionary& ASource);

private:
    TKvSQLDictItems FItems;
    QString FReadyDictFileName;
    QString FDictName;
};
