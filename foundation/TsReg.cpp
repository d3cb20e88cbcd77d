#include "foundation/TsReg.h"

#include "framework/platform/PrivateFolder.h"
#include "framework/platform/Shell.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"
#include "framework/core/Graphics.h"
#include "framework/text/StringList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace {

// One safe path component made of a key name.
QString SafeComponent(const QString& name)
{
    QString r = KvTrim(name);
    for (QChar& c : r) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c == QLatin1Char(':'))
            c = QLatin1Char('_');
    }
    if (r == QLatin1String(".") || r == QLatin1String(".."))
        r = QStringLiteral("_");
    return r;
}

QString ConfigRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

bool NeedsQuotes(const QString& s)
{
    for (const QChar c : s)
        if (c == QLatin1Char(' ') || c == QLatin1Char(';') || c == QLatin1Char('"') || c.unicode() < 32)
            return true;
    return false;
}

QString QuoteItem(const QString& s)
{
    if (!NeedsQuotes(s))
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

TTsRegistry::TTsRegistry()
    : FHistoryList(std::make_shared<TStringList>())
{
}

QString TTsRegistry::GetPackagePathKey() const
{
    return QStringLiteral("\\Software\\") + FirmKey() + QLatin1Char('\\') + PackageName;
}

QString TTsRegistry::GetAppPathKey() const
{
    return GetPackagePathKey() + QLatin1Char('\\') + AppName;
}

QString TTsRegistry::AppKeyFile() const
{
    return ConfigRoot() + QLatin1Char('/') + FirmKey() + QLatin1Char('/') + SafeComponent(PackageName) + QLatin1Char('/')
           + SafeComponent(AppName) + QStringLiteral(".ini");
}

void TTsRegistry::CheckNames() const
{
    if (KvTrim(PackageName).isEmpty())
        throw Exception(QStringLiteral("Необходимо название пакета (PackageName)!"));
    if (KvTrim(AppName).isEmpty())
        throw Exception(QStringLiteral("Необходимо название приложения (AppName)!"));
}

bool TTsRegistry::EnsureKey() const
{
    const QString file = AppKeyFile();
    if (QFile::exists(file))
        return true;
    if (!KvMakeUserFolder(QFileInfo(file).absolutePath()))
        return false;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The user's own values: readable by the user alone, whatever the umask.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool TTsRegistry::ReadBool(const QString& AName, bool ADefault) const
{
    CheckNames();
    if (!QFile::exists(AppKeyFile()))
        return ADefault;
    try {
        TKvIniFile ini(AppKeyFile());
        return ini.ReadBool(AppName, AName, ADefault);
    } catch (const std::exception&) {
        return ADefault;
    }
}

int TTsRegistry::ReadInteger(const QString& AName, int ADefault) const
{
    CheckNames();
    // A read never makes the key: on Linux the key is a file, and a wizard opened and cancelled
    // leaves no empty one behind (the first write makes it).
    if (!QFile::exists(AppKeyFile()))
        return ADefault;
    try {
        TKvIniFile ini(AppKeyFile());
        return ini.ReadInteger(AppName, AName, ADefault);
    } catch (const std::exception&) {
        return ADefault;
    }
}

QString TTsRegistry::ReadString(const QString& AName, const QString& ADefault) const
{
    CheckNames();
    if (!QFile::exists(AppKeyFile()))
        return ADefault;
    try {
        TKvIniFile ini(AppKeyFile());
        if (!ini.ValueExists(AppName, AName))
            return ADefault;
        return ini.ReadString(AppName, AName, ADefault);
    } catch (const std::exception&) {
        return ADefault;
    }
}

namespace {
// The image of a batch of writes, which a cancelled batch leaves unwritten.
class TBatchIniFile : public TKvIniFile {
public:
    using TKvIniFile::TKvIniFile;
    void Drop() { ClearUpdated(); }
};
} // namespace

void TTsRegistry::BeginUpdate()
{
    CheckNames();
    FBatch = EnsureKey() ? std::make_shared<TBatchIniFile>(AppKeyFile()) : nullptr;
}

void TTsRegistry::EndUpdate()
{
    const std::shared_ptr<TKvIniFile> batch = std::move(FBatch);
    FBatch.reset();
    if (batch && batch->Updating())
        batch->UpdateFile();
}

void TTsRegistry::CancelUpdate()
{
    if (FBatch)
        static_cast<TBatchIniFile*>(FBatch.get())->Drop();
    FBatch.reset();
}

void TTsRegistry::WriteString(const QString& AName, const QString& AValue)
{
    CheckNames();
    if (FBatch) {
        FBatch->WriteString(AppName, AName, AValue);
        return;
    }
    if (!EnsureKey())
        return;
    TKvIniFile ini(AppKeyFile());
    ini.WriteString(AppName, AName, AValue);
    ini.UpdateFile();
}

void TTsRegistry::WriteBool(const QString& AName, bool AValue)
{
    WriteString(AName, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

void TTsRegistry::WriteInteger(const QString& AName, int AValue)
{
    WriteString(AName, QString::number(AValue));
}

QString TTsRegistry::FontToString(const TFont& aFont)
{
    return CollectParams({aFont.Name, QString::number(aFont.Color), QString::number(aFont.Charset),
                          QString::number(aFont.Size), QString::number(static_cast<int>(aFont.Style))});
}

void TTsRegistry::StringToFont(const QString& AText, TFont& aFont)
{
    if (AText.isEmpty())
        return;
    QStringList items;
    ParseParams(AText, &items);
    if (items.isEmpty())
        return;
    aFont.Name = items.at(0);
    // Each further item must be there and be a number, or the loading stops.
    auto number = [&items](int i, int& value) {
        bool ok = false;
        if (i < items.size())
            value = items.at(i).toInt(&ok);
        return ok;
    };
    int v = 0;
    if (!number(1, v))
        return;
    aFont.Color = v;
    if (!number(2, v) || v < 0 || v > 255)
        return;
    aFont.Charset = v;
    if (!number(3, v))
        return;
    aFont.Size = v;
    if (!number(4, v))
        return;
    aFont.Style = TFontStyles(v & 0x0F);
}

void TTsRegistry::SaveFont(const QString& AName, const TFont& aFont)
{
    WriteString(AName, FontToString(aFont));
}

void TTsRegistry::LoadFont(const QString& AName, TFont& aFont) const
{
    StringToFont(ReadString(AName, QString()), aFont);
}

QString TTsRegistry::CollectParams(const QStringList& AStrings)
{
    QStringList items;
    for (const QString& s : AStrings)
        items.append(QuoteItem(s));
    return QLatin1Char('(') + items.join(QLatin1Char(';')) + QLatin1Char(')');
}

void TTsRegistry::ParseParams(const QString& AString, QStringList* aStringList)
{
    if (AString.isEmpty() || !aStringList)
        return;
    if (!AString.startsWith(QLatin1Char('(')))
        return;
    aStringList->clear();
    const QString inner = AString.mid(1, AString.size() - 2);
    const qsizetype n = inner.size();
    // Blanks (and control characters) outside quotes end an item as ";" does; blanks around an
    // item make none of their own.
    auto blank = [&inner](qsizetype at) { return inner.at(at) <= QLatin1Char(' '); };
    qsizetype i = 0;
    while (i < n && blank(i))
        ++i;
    while (i < n) {
        QString item;
        if (inner.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (inner.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && inner.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += inner.at(i++);
            }
        } else {
            while (i < n && !blank(i) && inner.at(i) != QLatin1Char(';'))
                item += inner.at(i++);
        }
        aStringList->append(item);
        while (i < n && blank(i))
            ++i;
        if (i < n && inner.at(i) == QLatin1Char(';')) {
            ++i;
            if (i == n)
                aStringList->append(QString()); // a ";" at the end closes an empty item
            while (i < n && blank(i))
                ++i;
        }
    }
}

QString TTsRegistry::ApplicationByExt() const
{
    if (KvTrim(ExtName).isEmpty())
        throw Exception(QStringLiteral("Необходимо указать расширение (ExtName)!"));
    // The desktop's default application for the file type of the extension.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + KvTrim(ExtName), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return QString();
    QProcess p;
    p.setChildProcessModifier(KvCloseInheritedDescriptors);
    p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type.name()});
    if (!p.waitForFinished(3000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return KvTrim(QString::fromLocal8Bit(p.readAllStandardOutput()));
}

bool TTsRegistry::RegistredExt() const
{
    return !ApplicationByExt().isEmpty();
}

bool HaveParam(const QString& Value)
{
    return HaveParam(Value, QCoreApplication::arguments());
}

bool HaveParam(const QString& Value, const QStringList& args)
{
    const QString wanted = KvUpperCase(QLatin1Char('/') + Value);
    for (int i = 1; i < args.size(); ++i)
        if (KvUpperCase(args.at(i)) == wanted)
            return true;
    return false;
}
