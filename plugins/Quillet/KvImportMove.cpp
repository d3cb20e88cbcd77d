#include "plugins/Quillet/KvImportMove.h"

#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "framework/platform/PrivateFolder.h"
#include "framework/platform/Shell.h"
#include "framework/platform/SystemInfo.h"
#include "framework/text/StringList.h"
#include "framework/text/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

namespace {

const QString kUnsupported = QStringLiteral("Библиотека не поддерживает этот формат");

// A scanner's values file holds its readings, some hundreds or thousands of lines. Each line
// becomes a row of two data sets (the values and the window's), so a file that is mostly line
// breaks would cost far more than its size: beyond this many lines the file is refused before any
// row is made.
constexpr qsizetype kMaxValuesLines = 50000;
// Each value of the first line becomes a field of the values set (an object of its own with its
// column in the store), and every row holds a cell for each field: a first line of too many values,
// or a file whose lines times those values are too many, is refused the same way.
constexpr qsizetype kMaxValuesFields = 32768;
constexpr qsizetype kMaxValuesCells = 1000000;

// The values of a line as SplitLine cuts it, counted without making them.
qsizetype ValueCount(const QString& ALine, const QString& ASeparator)
{
    if (ASeparator.isEmpty())
        return 1;
    qsizetype separators = 0;
    for (qsizetype at = ALine.indexOf(ASeparator); at >= 0; at = ALine.indexOf(ASeparator, at + ASeparator.size()))
        ++separators;
    // A separator that ends the line opens no value.
    return separators > 0 && ALine.endsWith(ASeparator) ? separators : separators + 1;
}

// The lines of a text as the values file is cut into them (CR, LF or CR LF end a line).
qsizetype LineCount(const QString& AText)
{
    qsizetype lines = 0;
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && (i + 1 == n || AText.at(i + 1) != QLatin1Char('\n'))))
            ++lines;
    }
    if (n > 0 && AText.at(n - 1) != QLatin1Char('\n') && AText.at(n - 1) != QLatin1Char('\r'))
        ++lines;
    return lines;
}

// A path from the settings ("\" or "/" separators) inside AFolder; raises when it leads outside.
QString Inside(const QString& AFolder, const QString& ARelative, const QString& AWhat)
{
    QString rel = QString(ARelative).replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    const QString folder = QDir::cleanPath(AFolder);
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + rel);
    if (!rel.isEmpty() && !path.startsWith(folder + QLatin1Char('/')))
        throw EKvException(QStringLiteral("Путь %1 ведёт за пределы папки %2: '%3'").arg(AWhat, AFolder, ARelative));
    return path;
}

// The scanner's values and settings files: a folder of this user's own, not the shared temporary one.
QString TempFolder() { return QDir::cleanPath(KvPrivateFolder(QStringLiteral("Quillet"))); }

bool IsRemovable(const QStorageInfo& AVolume)
{
    const QString root = AVolume.rootPath();
    if (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/")))
        return true;
    // /dev/sdb1 -> /sys/block/sdb/removable
    QString dev = QString::fromLocal8Bit(AVolume.device());
    if (!dev.startsWith(QLatin1String("/dev/")))
        return false;
    dev = dev.mid(5);
    while (!dev.isEmpty() && dev.back().isDigit())
        dev.chop(1);
    QFile flag(QStringLiteral("/sys/block/%1/removable").arg(dev));
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

} // namespace

TKvImportMove::TKvImportMove(QObject* AOwner) : TComponent(AOwner), FValuesDataSet(std::make_unique<TClientDataSet>())
{
}

TKvImportMove::~TKvImportMove() = default;

void TKvImportMove::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    FFormat = ini.ReadString(ASection, QStringLiteral("FORMAT"), QStringLiteral("TXT"));
    FSeparator = ini.ReadString(ASection, QStringLiteral("SEPARATOR"), QStringLiteral(";"));
    FSeparatorIndex = ini.ReadInteger(ASection, QStringLiteral("SEPARATOR_INDEX"), 0);
    const int count = ini.ReadInteger(ASection, QStringLiteral("COMPARISON_FIELD_COUNT"), 0);
    FFilePath = ini.ReadString(ASection, QStringLiteral("FILEPATH"), QString());
    FInitFilePath = ini.ReadString(ASection, QStringLiteral("INITFILEPATH"), QString());
    FExeFilePath = ini.ReadString(ASection, QStringLiteral("EXEFILEPATH"), QString());
    FExeInitFilePath = ini.ReadString(ASection, QStringLiteral("EXEINITFILEPATH"), QString());
    FSearchOnRemovableDisk = ini.ReadBool(ASection, QStringLiteral("SEARCH_ON_REMOVABLE_DISK"), false);
    FComparisons.clear();
    for (int i = 0; i < count; ++i)
        FComparisons.append({ini.ReadString(ASection, QStringLiteral("COMPARISON_SOURCE_FIELD_%1").arg(i), QString()),
                             ini.ReadString(ASection, QStringLiteral("COMPARISON_DEST_FIELD_%1").arg(i), QString()),
                             ini.ReadString(ASection, QStringLiteral("COMPARISON_PARAM_NAME_%1").arg(i), QString())});
}

void TKvImportMove::SaveToFile(const QString& AFileName, const QString& ASection) const
{
    TKvIniFile ini(AFileName);
    ini.WriteString(ASection, QStringLiteral("FORMAT"), FFormat);
    ini.WriteString(ASection, QStringLiteral("SEPARATOR"), FSeparator);
    ini.WriteInteger(ASection, QStringLiteral("SEPARATOR_INDEX"), FSeparatorIndex);
    ini.WriteInteger(ASection, QStringLiteral("COMPARISON_FIELD_COUNT"), FComparisons.size());
    ini.WriteString(ASection, QStringLiteral("FILEPATH"), FFilePath);
    ini.WriteString(ASection, QStringLiteral("INITFILEPATH"), FInitFilePath);
    ini.WriteString(ASection, QStringLiteral("EXEFILEPATH"), FExeFilePath);
    ini.WriteString(ASection, QStringLiteral("EXEINITFILEPATH"), FExeInitFilePath);
    ini.WriteBool(ASection, QStringLiteral("SEARCH_ON_REMOVABLE_DISK"), FSearchOnRemovableDisk);
    for (int i = 0; i < FComparisons.size(); ++i) {
        ini.WriteString(ASection, QStringLiteral("COMPARISON_SOURCE_FIELD_%1").arg(i), FComparisons[i].SourceField);
        ini.WriteString(ASection, QStringLiteral("COMPARISON_DEST_FIELD_%1").arg(i), FComparisons[i].DestField);
        ini.WriteString(ASection, QStringLiteral("COMPARISON_PARAM_NAME_%1").arg(i), FComparisons[i].ParamName);
    }
    ini.UpdateFile();
}

void TKvImportMove::CopyTo(TKvImportMove* ADest) const
{
    ADest->FFormat = FFormat;
    ADest->FSeparator = FSeparator;
    ADest->FSeparatorIndex = FSeparatorIndex;
    ADest->FSearchOnRemovableDisk = FSearchOnRemovableDisk;
    ADest->FFilePath = FFilePath;
    ADest->FInitFilePath = FInitFilePath;
    ADest->FExeFilePath = FExeFilePath;
    ADest->FExeInitFilePath = FExeInitFilePath;
    ADest->FComparisons = FComparisons;
}

void TKvImportMove::FillFormats(QStringList& AList) { AList = QStringList{QStringLiteral("TXT")}; }

QString TKvImportMove::GetDestField(const QString& ASourceField) const
{
    for (const TKvComparisonStruct& c : FComparisons)
        if (c.SourceField == ASourceField)
            return c.DestField;
    return QString();
}

void TKvImportMove::Load(TClientDataSet*) {}

void TKvImportMove::InitDevice()
{
    if (FFormat != QLatin1String("TXT"))
        throw EKvException(kUnsupported);
    TKvImportMoveTXT txt;
    CopyTo(&txt);
    txt.InitDevice();
}

void TKvImportMove::Import(TDataSet* ADataSet)
{
    FValuesDataSet->Close();
    // Its rows are read once and never undone: no change log.
    FValuesDataSet->SetLogChanges(false);
    if (FFormat != QLatin1String("TXT"))
        throw EKvException(kUnsupported);
    {
        TKvImportMoveTXT txt;
        CopyTo(&txt);
        txt.Load(FValuesDataSet.get());
    }
    if (!ADataSet)
        return;
    ADataSet->Open();
    if (!FValuesDataSet->Active())
        return;
    // Each column's target, found once for all rows.
    struct TColumn {
        TField* Source;
        TField* Target;
        bool Converts; // the target is neither text nor a truth value: its text must convert
    };
    QList<TColumn> columns;
    for (int i = 0; i < FValuesDataSet->FieldCount(); ++i) {
        TField* column = FValuesDataSet->Fields(i);
        TField* target = ADataSet->FindField(GetDestField(column->FieldName()));
        if (!target)
            continue;
        const TFieldType type = target->DataType();
        columns.append({column, target,
                        !IsStringType(type) && type != ftMemo && type != ftFmtMemo && type != ftBoolean});
    }
    // A column's value of the row: its text, or for a converting target the value it reads as.
    QVariantList values;
    for (FValuesDataSet->First(); !FValuesDataSet->Eof(); FValuesDataSet->Next()) {
        // A row with a value its field cannot take is left out. The usual case, a number or date
        // that does not read as one, is seen before the row is begun, without an error raised;
        // what was read is what the target takes, so no text is read twice.
        values.clear();
        bool fits = true;
        for (const TColumn& c : columns) {
            const QString text = c.Source->AsString();
            QVariant converted;
            if (!c.Converts || text.isEmpty()) {
                values.append(text);
            } else if (ConvertToFieldType(text, c.Target->DataType(), converted)) {
                values.append(converted);
            } else {
                fits = false;
                break;
            }
        }
        if (!fits)
            continue;
        try {
            ADataSet->Append();
            // Floating-point targets take "1.5" and "1,5" alike.
            for (int i = 0; i < columns.size(); ++i) {
                if (values[i].typeId() == QMetaType::QString)
                    columns[i].Target->SetAsString(values[i].toString());
                else
                    columns[i].Target->SetValue(values[i]);
            }
            ADataSet->Post();
        } catch (const std::exception&) {
            try {
                ADataSet->Cancel();
            } catch (...) {
                // The row is left out either way; its own error is the one that counts.
            }
        }
    }
}

QString TKvImportMoveTXT::GetExeDir()
{
    return QDir::cleanPath(SpecialFolder(sfProgramDir));
}

QStringList TKvImportMoveTXT::RemovableRoots()
{
    if (qEnvironmentVariableIsSet("KV_REMOVABLE_ROOTS"))
        return qEnvironmentVariable("KV_REMOVABLE_ROOTS").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList roots;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady() && IsRemovable(v))
            roots << v.rootPath();
    return roots;
}

QStringList TKvImportMoveTXT::SplitLine(const QString& ALine, const QString& ASeparator)
{
    auto clean = [](const QString& s) {
        int a = 0, b = s.size();
        while (a < b && (s[a].isSpace() || s[a].category() == QChar::Other_Control))
            ++a;
        while (b > a && (s[b - 1].isSpace() || s[b - 1].category() == QChar::Other_Control))
            --b;
        return s.mid(a, b - a);
    };
    if (ASeparator.isEmpty())
        return {clean(ALine)};
    QStringList parts = ALine.split(ASeparator);
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    for (QString& p : parts)
        p = clean(p);
    return parts;
}

QString TKvImportMoveTXT::ParamLine(const QString& AName)
{
    QString line = AName.trimmed();
    for (QChar& c : line) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = c.toUpper();
        else if (c == QLatin1Char(' '))
            c = QLatin1Char('_');
    }
    return line;
}

void TKvImportMoveTXT::CreateFields(const QStringList& AFirstLine, TClientDataSet* ADataSet)
{
    // The names differ by making, so none is looked for among those before it (Add would, making a
    // wide header cost the square of its width).
    for (int i = 0; i < AFirstLine.size(); ++i) {
        TFieldDef& def = ADataSet->FieldDefs().AddFieldDef();
        def.SetName(QStringLiteral("FIELD_%1").arg(i + 1));
        def.SetDataType(ftString);
        def.SetSize(50);
    }
    ADataSet->CreateDataSet();
}

void TKvImportMoveTXT::Load(TClientDataSet* ADataSet)
{
    const QString exe = Inside(GetExeDir(), FExeFilePath, QStringLiteral("к программе"));
    QString values = Inside(TempFolder(), FFilePath, QStringLiteral("к файлу значений"));
    const QString workDir = QFileInfo(values).absolutePath();
    KvMakeUserFolder(workDir); // within the private folder, private as it is
    if (QFileInfo(values).isFile())
        QFile::remove(values);
    bool found = false;
    if (!FExeFilePath.trimmed().isEmpty() && QFileInfo(exe).isFile()) {
        KvRunAndWait(exe, QString(), workDir, 500);
        found = QFileInfo(values).isFile();
    }
    if (!found && FSearchOnRemovableDisk) {
        for (const QString& root : RemovableRoots()) {
            const QString candidate = Inside(root, FFilePath, QStringLiteral("к файлу значений"));
            if (QFileInfo(candidate).isFile()) {
                values = candidate;
                found = true;
                break;
            }
        }
    }
    if (!found) {
        values = Dialogs().OpenFileName(QStringLiteral("Все файлы (*.*)|*.*"), workDir, QString());
        if (values.isEmpty())
            return;
    }
    ADataSet->Close();
    ADataSet->FieldDefs().Clear();
    const QString text = ReadTextFile(values, teCp1251);
    if (LineCount(text) > kMaxValuesLines)
        throw EKvException(
            QStringLiteral("Файл значений содержит больше %1 строк: %2").arg(kMaxValuesLines).arg(values));
    const QStringList lines = SplitLines(text);
    if (lines.isEmpty())
        throw EKvException(QStringLiteral("Файл значений пуст: %1").arg(values));
    const QString separator = FSeparatorIndex == 1 ? QStringLiteral(" ")
                              : FSeparatorIndex == 2 ? QStringLiteral("\t")
                                                     : FSeparator;
    const qsizetype fieldCount = ValueCount(lines.first(), separator);
    if (fieldCount > kMaxValuesFields)
        throw EKvException(QStringLiteral("Первая строка файла значений содержит больше %1 значений: %2")
                               .arg(kMaxValuesFields)
                               .arg(values));
    if (fieldCount * lines.size() > kMaxValuesCells)
        throw EKvException(
            QStringLiteral("Файл значений содержит больше %1 значений (строк — %2, значений в первой строке — %3): %4")
                .arg(kMaxValuesCells)
                .arg(lines.size())
                .arg(fieldCount)
                .arg(values));
    const QStringList first = SplitLine(lines.first(), separator);
    CreateFields(first, ADataSet);
    for (int n = 0; n < lines.size(); ++n) {
        const QStringList row = SplitLine(lines[n], separator);
        if (row.size() > ADataSet->FieldCount())
            throw EKvException(
                QStringLiteral("Строка %1 файла значений содержит больше значений, чем первая строка.").arg(n + 1));
        ADataSet->Append();
        for (int i = 0; i < row.size(); ++i)
            ADataSet->Fields(i)->SetAsString(row[i]);
        ADataSet->Post();
    }
    ADataSet->First();
}

void TKvImportMoveTXT::InitDevice()
{
    if (Dialogs().MessageBox(QString(),
                             QStringLiteral("Вы действительно хотите инициализировать сканнер? Инициализация сканера "
                                            "сотрёт предыдущие данные в сканере."),
                             TMsgDlgButtons(mbOK) | mbCancel, mtConfirmation)
        != mrOk)
        return;
    const QString exe = Inside(GetExeDir(), FExeInitFilePath, QStringLiteral("к программе"));
    const QString params = Inside(TempFolder(), FInitFilePath, QStringLiteral("к файлу настроек"));
    const QString workDir = QFileInfo(params).absolutePath();
    KvMakeUserFolder(workDir); // within the private folder, private as it is
    if (QFileInfo(params).isFile())
        QFile::remove(params);
    QStringList lines;
    for (const TKvComparisonStruct& c : FComparisons)
        lines << ParamLine(c.ParamName);
    WriteTextFile(params, lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                  teCp1251);
    if (!FExeInitFilePath.trimmed().isEmpty() && QFileInfo(exe).isFile())
        KvRunAndWait(exe, QString(), workDir, 500);
}

bool KvRunAndWait(const QString& AProgram, const QString& AParameters, const QString& AWorkDir, int)
{
    try {
        Shell().RunAndWait(QLatin1Char('"') + AProgram + QStringLiteral("\" ") + AParameters,
                           AWorkDir.isEmpty() ? QFileInfo(AProgram).absolutePath() : AWorkDir);
    } catch (const EKvException&) {
        return false;
    }
    return true;
}
