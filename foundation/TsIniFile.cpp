#include "foundation/TsIniFile.h"

#include "foundation/KvUtils.h"
#include "foundation/TsReg.h"
#include "framework/core/Exception.h"
#include "framework/text/StringList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QChar kApostrophe = QLatin1Char('\'');
const QChar CR = QLatin1Char('\r');
} // namespace

// ---------------------------------------------------------------------------------------------
// TTsIniFile

TTsIniFile::TTsIniFile(const QString& FileName)
    : TKvIniFile(FileName)
{
    SetSafeSaving(false);
}

void TTsIniFile::FlushFile()
{
    if (!CanModify)
        return;
    try {
        UpdateFile();
    } catch (const std::exception& e) {
        CanModify = false;
        throw EKvException(QStringLiteral("Возникла ошибка при записи в файл:") + CR + this->FileName() + CR + CR
                           + QStringLiteral("Ошибка:") + CR + QString::fromUtf8(e.what()) + QLatin1Char('.'));
    }
}

void TTsIniFile::Refresh()
{
    ResetImage(true);
    ClearUpdated();
}

void TTsIniFile::ReCreate()
{
    try {
        CanModify = true;
        FlushFile();
        const QString name = this->FileName();
        if (QFile::exists(name)) {
            const QFileInfo info(name);
            const QString suffix = info.suffix();
            const QString backup = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".~") + suffix;
            if (QFile::exists(backup) && !QFile::remove(backup))
                throw EKvException(QStringLiteral("Возникла ошибка при удалении файла:") + CR + backup);
            if (!QFile::rename(name, backup))
                throw EKvException(QStringLiteral("Ошибка. Невозможно переименовать файл.") + CR
                                   + QStringLiteral("Имя файла источника: %1").arg(name) + CR
                                   + QStringLiteral("Имя файла приемника: %1").arg(backup));
        }
        ResetImage(false);
        MarkUpdated();
        FlushFile();
    } catch (const std::exception& e) {
        throw EKvException(QStringLiteral("Возникла ошибка при попытке сделать резервную копию.") + CR
                           + QStringLiteral("Ошибка:") + CR + QString::fromUtf8(e.what()) + QLatin1Char('.'));
    }
}

void TTsIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    if (CheckDefault && !Value)
        return;
    TKvIniFile::WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TTsIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
    if (CheckDefault && Value == 0)
        return;
    TKvIniFile::WriteString(Section, Ident, QString::number(Value));
}

void TTsIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    if (CheckDefault && Value.isEmpty())
        return;
    TKvIniFile::WriteString(Section, Ident, Value);
}

double TTsIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default) const
{
    bool ok = false;
    const double v = KvTrim(ReadString(Section, Ident, QString())).toDouble(&ok);
    return ok ? v : Default;
}

void TTsIniFile::WriteFloat(const QString& Section, const QString& Ident, double Value)
{
    if (CheckDefault && Value == 0)
        return;
    TKvIniFile::WriteString(Section, Ident, QString::number(Value, 'g', 15));
}

QString TTsIniFile::Unquote(const QString& AValue, QChar AQuote)
{
    if (AValue.size() > 2 && AValue.front() == AQuote && AValue.back() == AQuote)
        return AValue.mid(1, AValue.size() - 2);
    return AValue;
}

QString TTsIniFile::ReadStringQuote(const QString& ASection, const QString& AKey, const QString& ADefault,
                                    QChar AQuote) const
{
    return Unquote(ReadString(ASection, AKey, ADefault), AQuote);
}

void TTsIniFile::WriteStringQuote(const QString& ASection, const QString& AKey, QChar AQuote, const QString& AValue)
{
    if (CheckDefault && AValue.isEmpty())
        return;
    TKvIniFile::WriteString(ASection, AKey, AQuote + AValue + AQuote);
}

QString TTsIniFile::ReadMessage(const QString& ASection, const QString& AKey, const QString& ADefault)
{
    QString result;
    const QString countKey = AKey + QStringLiteral("_Lines");
    if (ValueExists(ASection, countKey)) {
        const int count = ReadInteger(ASection, countKey, 0);
        for (int i = 0; i < count && i < 100000; ++i)
            result += ReadStringQuote(ASection, AKey + QStringLiteral("_Line_") + QString::number(i), QString(), kApostrophe)
                      + QStringLiteral("\r\n");
    } else {
        result = ReadStringQuote(ASection, AKey, QString(), kApostrophe);
    }
    return result.isEmpty() ? ADefault : result;
}

void TTsIniFile::DeleteList(const QString& ASection, const QString& AKey, const QString& ASuffixCount,
                            const QString& ASuffixLine)
{
    const int old = ReadInteger(ASection, AKey + ASuffixCount, 0);
    DeleteKey(ASection, AKey + ASuffixCount);
    for (int i = 0; i < old && i < 100000; ++i)
        DeleteKey(ASection, AKey + ASuffixLine + QString::number(i));
}

void TTsIniFile::WriteMessage(const QString& ASection, const QString& AKey, const QString& AValue)
{
    DeleteKey(ASection, AKey);
    DeleteList(ASection, AKey, QStringLiteral("_Lines"), QStringLiteral("_Line_"));
    const QStringList lines = SplitLines(AValue);
    if (lines.size() <= 1) {
        WriteStringQuote(ASection, AKey, kApostrophe, lines.isEmpty() ? QString() : lines.first());
        return;
    }
    WriteStringsQuote(ASection, AKey, lines, QStringLiteral("_Lines"), QStringLiteral("_Line_"), kApostrophe);
}

void TTsIniFile::ReadStrings(const QString& ASection, const QString& AKey, QStringList& AStrings,
                             const QString& ASuffixCount, const QString& ASuffixLine) const
{
    AStrings.clear();
    const int count = ReadInteger(ASection, AKey + ASuffixCount, 0);
    for (int i = 0; i < count && i < 100000; ++i)
        AStrings.append(ReadString(ASection, AKey + ASuffixLine + QString::number(i), QString()));
}

void TTsIniFile::WriteStrings(const QString& ASection, const QString& AKey, const QStringList& AStrings,
                              const QString& ASuffixCount, const QString& ASuffixLine)
{
    DeleteList(ASection, AKey, ASuffixCount, ASuffixLine);
    if (AStrings.isEmpty())
        return;
    TKvIniFile::WriteString(ASection, AKey + ASuffixCount, QString::number(AStrings.size()));
    for (int i = 0; i < AStrings.size(); ++i)
        WriteString(ASection, AKey + ASuffixLine + QString::number(i), AStrings.at(i)); // empty lines skipped
}

void TTsIniFile::ReadStringsQuote(const QString& ASection, const QString& AKey, QStringList& AStrings,
                                  const QString& ASuffixCount, const QString& ASuffixLine, QChar AQuote) const
{
    ReadStrings(ASection, AKey, AStrings, ASuffixCount, ASuffixLine);
    for (QString& s : AStrings)
        s = Unquote(KvTrim(s), AQuote);
}

void TTsIniFile::WriteStringsQuote(const QString& ASection, const QString& AKey, const QStringList& AStrings,
                                   const QString& ASuffixCount, const QString& ASuffixLine, QChar AQuote)
{
    DeleteList(ASection, AKey, ASuffixCount, ASuffixLine);
    if (AStrings.isEmpty())
        return;
    TKvIniFile::WriteString(ASection, AKey + ASuffixCount, QString::number(AStrings.size()));
    for (int i = 0; i < AStrings.size(); ++i)
        WriteStringQuote(ASection, AKey + ASuffixLine + QString::number(i), AQuote, KvTrim(AStrings.at(i)));
}

// ---------------------------------------------------------------------------------------------
// TTsLangFile

TTsLangFile::TTsLangFile(const QString& FileName)
    : TTsIniFile(FileName)
{
}

QString TTsLangFile::ReadMessage(const QString& ASection, const QString& AKey, const QString& ADefault)
{
    QString r;
    if (AutoCheckCommon)
        r = TTsIniFile::ReadMessage(SectionNameCommon, AKey, QString());
    if (r.isEmpty())
        r = TTsIniFile::ReadMessage(ASection, AKey, QString());
    if (!r.isEmpty())
        return r;
    if (AutoWrite && !ADefault.isEmpty()) {
        bool accept = true;
        if (OnWriteValue)
            OnWriteValue(nullptr, AKey, ADefault, accept);
        if (accept)
            WriteMessage(ASection, AKey, ADefault);
    }
    return ADefault;
}

void TTsLangFile::ReadArrayOfString(const QString& ASection, const QString& AKey, const QStringList& ANames,
                                    QStringList& ATexts)
{
    for (int i = 0; i < ANames.size() && i < ATexts.size(); ++i)
        ATexts[i] = ReadMessage(ASection, AKey + ANames.at(i), ATexts.at(i));
}

// ---------------------------------------------------------------------------------------------
// TTsLocalization

TTsLocalization::TTsLocalization()
{
    PathLocalization = KvAddPathSlash(QCoreApplication::applicationDirPath()) + QStringLiteral("Language/");
    AutoWrite = HaveParam(QStringLiteral("AUTOWRITELOC"));
    PrepareListMenu();
}

TTsLocalization::~TTsLocalization()
{
    delete LangFile;
}

void TTsLocalization::PrepareListMenu()
{
    ListMenu.clear();
    QDir dir(PathLocalization);
    if (!dir.exists())
        return;
    ListMenu = dir.entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

void TTsLocalization::RegisterReadLocProc(TLocalizationProc ALocProc)
{
    if (ALocProc && !WhiteList.contains(ALocProc))
        WhiteList.append(ALocProc);
}

void TTsLocalization::DeleteSkipObject(QObject* ASkipObject)
{
    BlackList.removeAll(ASkipObject);
}

TTsLocalization* TsLocalization()
{
    static TTsLocalization instance;
    return &instance;
}
