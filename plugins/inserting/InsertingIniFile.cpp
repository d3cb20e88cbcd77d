#include "plugins/inserting/InsertingIniFile.h"

#include "foundation/KvEncoding.h"

namespace {
const QString kScrambled = QStringLiteral("KvEnc:");
}

TInsertingIniFile::TInsertingIniFile(const QString& AFileName) : TKvIniFile(AFileName)
{
    SetFastSaving(true);
    SetSafeSaving(false);
}

QString InsertingReadPassword(const TKvIniFile& AIni, const QString& ASection, const QString& AKey)
{
    const QString stored = AIni.ReadString(ASection, AKey, QString());
    if (stored.startsWith(kScrambled))
        return KvEncoding::Decode(stored.mid(kScrambled.size()));
    return stored;
}

void InsertingWritePassword(TKvIniFile& AIni, const QString& ASection, const QString& AKey, const QString& APassword)
{
    AIni.WriteString(ASection, AKey, APassword.isEmpty() ? QString() : kScrambled + KvEncoding::Encode(APassword));
}
