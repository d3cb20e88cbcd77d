// The text writers: delimited text (CSV, DIF, SYLK, Txt), HTML, XML, SQL scripts and the clipboard.
#include "reports/export/KvExportWriters_p.h"

#include "framework/core/Exception.h"
#include "framework/text/Cp1251.h"
#include "framework/text/FormatSettings.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <type_traits>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A value as the text formats write it: the data set's text, Null as empty.
QString CellText(const TKvExportValue& v) { return v.IsNull() ? QString() : v.Text; }

} // namespace

// ---- ASCII ----

TKvAsciiExporter::TKvAsciiExporter(const QString& AFileName, const TKvExportOptions& AOptions)
    : FOptions(AOptions), FTarget(AFileName)
{
    // DIF is read in the system's ANSI code page, which is 1251 on the Russian desktops the files go to.
    FStream = std::make_unique<TKvTextStream>(FTarget.TempName(),
                                              AOptions.AsciiType == atDIF ? TKvTextStream::teCp1251 : TKvTextStream::teUtf8);
}

TKvAsciiExporter::~TKvAsciiExporter() = default;

QString TKvAsciiExporter::CsvField(const QString& AText, bool AIsString) const
{
    QString out;
    AppendCsvField(out, AText, AIsString);
    return out;
}

namespace {

// A text whose first character may start a formula ("=", "+", "-", "@", or a blank a reader may
// trim in front of one): such a text is looked at whole (WouldCompute); any other is plain.
bool MayStartFormula(char16_t AFirst)
{
    return AFirst == u'=' || AFirst == u'+' || AFirst == u'-' || AFirst == u'@' || AFirst == u'\t' || AFirst == u'\r'
           || AFirst == u'\n' || AFirst == u' ';
}

bool IsDigit(QChar AChar) { return AChar >= QLatin1Char('0') && AChar <= QLatin1Char('9'); }

// Whether a spreadsheet opening the file would take the text for a formula and compute it: a text
// that starts with "=" or "@" (after blanks a reader may trim), or with "+" or "-" followed by a
// computation ("+1+2", "-2+3+cmd|' /C calc'!A0", "+7-8182-20"). A sign before what no formula can
// be is kept as it stands: a dash ("-"), a signed number ("-5", read as the number), a phone number
// whose groups stand side by side with only blanks or brackets between them ("+7 8182 20-11-01",
// "+7 (8182) 20-11-01"), since a formula needs an operator between two numbers.
bool WouldCompute(const QString& AText)
{
    qsizetype i = 0;
    while (i < AText.size()
           && (AText[i] == QLatin1Char(' ') || AText[i] == QLatin1Char('\t') || AText[i] == QLatin1Char('\r')
               || AText[i] == QLatin1Char('\n')))
        ++i;
    if (i == AText.size())
        return false;
    const QChar first = AText[i];
    if (first == QLatin1Char('=') || first == QLatin1Char('@'))
        return true;
    if (first != QLatin1Char('+') && first != QLatin1Char('-'))
        return false;
    // Anything but digits, blanks and a phone number's "(", ")", "-" and "." may be a reference, a
    // function or an operator.
    bool digits = false;
    for (qsizetype k = i + 1; k < AText.size(); ++k) {
        const QChar c = AText[k];
        if (IsDigit(c))
            digits = true;
        else if (c != QLatin1Char(' ') && c != QLatin1Char('(') && c != QLatin1Char(')') && c != QLatin1Char('-')
                 && c != QLatin1Char('.'))
            return true;
    }
    if (!digits)
        return false; // a dash, or dashes
    static const QRegularExpression number(QStringLiteral("^[+-]\\d+(\\.\\d+)?$"));
    if (number.match(QStringView(AText).mid(i)).hasMatch())
        return false;
    // Two operands side by side (a number or a bracket after a number or a closing bracket, with
    // blanks or nothing between them): no formula holds that, and the text stays a text.
    QChar last;
    bool blank = false;
    for (qsizetype k = i + 1; k < AText.size(); ++k) {
        const QChar c = AText[k];
        if (c == QLatin1Char(' ')) {
            blank = true;
            continue;
        }
        const bool starts = IsDigit(c) || c == QLatin1Char('(');
        const bool ends = IsDigit(last) || last == QLatin1Char(')');
        if (starts && ends && (blank || !(IsDigit(c) && IsDigit(last))))
            return false;
        last = c;
        blank = false;
    }
    return true;
}

// A number as the data set's format shows it, without its digit groups: a spreadsheet reads
// "1134,00" as a number and "1 134,00" as a text. A format that adds words keeps its text.
QString CsvNumber(const QString& AText)
{
    bool grouped = false;
    for (const QChar c : AText)
        if (c == QLatin1Char(' ') || c.unicode() == 0x00A0 || c.unicode() == 0x202F)
            grouped = true;
    if (!grouped)
        return AText;
    QString s = AText;
    s.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    static const QRegularExpression number(QStringLiteral("^[-+]?\\d+([.,]\\d+)?([eE][-+]?\\d+)?$"));
    return number.match(s).hasMatch() ? s : AText;
}

} // namespace

void TKvAsciiExporter::AppendCsvField(QString& AOut, const QString& AText, bool AIsString) const
{
    if (AIsString && !AText.isEmpty() && MayStartFormula(AText.front().unicode()) && WouldCompute(AText)) {
        AOut += QLatin1String("\"'");
        for (const QChar c : AText) {
            if (c == QLatin1Char('"'))
                AOut += QLatin1Char('"');
            AOut += c;
        }
        AOut += QLatin1Char('"');
        return;
    }
    const char16_t sep = FOptions.Separator.unicode();
    bool quote = AIsString && FOptions.QuoteStrings;
    bool hasQuote = false;
    // A field holding the separator, a quote or a line end is always quoted, or the file would
    // not read back as the same values.
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        if (u == '"') {
            hasQuote = quote = true;
            break;
        }
        if (u == sep || u == '\r' || u == '\n')
            quote = true;
    }
    if (!quote) {
        AOut += AText;
        return;
    }
    AOut += QLatin1Char('"');
    if (hasQuote) {
        for (const QChar c : AText) {
            if (c == QLatin1Char('"'))
                AOut += QLatin1Char('"');
            AOut += c;
        }
    } else {
        AOut += AText;
    }
    AOut += QLatin1Char('"');
}

QString TKvAsciiExporter::DifString(const QString& AText)
{
    QString s = AText;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("1,0") + kCrLf + QLatin1Char('"') + s + QLatin1Char('"') + kCrLf;
}

QString TKvAsciiExporter::SylkString(const QString& AText)
{
    QString s = AText;
    s.replace(QLatin1Char(';'), QLatin1String(";;"));
    s.replace(QLatin1Char('\r'), QString());
    s.replace(QLatin1Char('\n'), QLatin1String("\x1B :"));
    return s;
}

void TKvAsciiExporter::Begin(const QVector<TKvExportColumn>& AColumns)
{
    FColumns = AColumns;
    const TKvAsciiType type = FOptions.AsciiType;
    if (type == atCSV || type == atTXT)
        for (const QString& line : FOptions.HeaderLines)
            FStream->Write(line + kCrLf);
    if (type == atTXT) {
        FWidths.clear();
        for (const TKvExportColumn& c : AColumns) {
            int w = KvIsDateType(c.DataType) ? 19 : KvIsNumberType(c.DataType) ? 15 : qBound(1, c.Size, 40);
            FWidths.append(qMax(w, int(c.Caption.size())));
        }
    }
    QVector<TKvExportValue> captions;
    for (const TKvExportColumn& c : AColumns)
        captions.append({c.Caption, c.Caption});
    FRow = 0;
    WriteRow(captions, true);
}

void TKvAsciiExporter::WriteRow(const QVector<TKvExportValue>& AValues, bool ACaptions)
{
    ++FRow;
    switch (FOptions.AsciiType) {
    case atCSV: {
        FLine.truncate(0); // keeps the capacity for the next line
        for (int i = 0; i < AValues.size(); ++i) {
            if (i)
                FLine += FOptions.Separator;
            const TFieldType type = FColumns[i].DataType;
            const bool isString = ACaptions || !(KvIsNumberType(type) || KvIsDateType(type) || type == ftBoolean ||
                                                 AValues[i].IsNull());
            AppendCsvField(FLine, KvIsNumberType(type) ? CsvNumber(CellText(AValues[i])) : CellText(AValues[i]),
                           isString);
        }
        FLine += QLatin1String("\r\n");
        FStream->Write(FLine);
        break;
    }
    case atTXT: {
        QString line;
        for (int i = 0; i < AValues.size(); ++i) {
            if (i)
                line += QLatin1Char(' ');
            const QString text = CellText(AValues[i]);
            const bool right = !ACaptions && KvIsNumberType(FColumns[i].DataType);
            line += right ? text.rightJustified(FWidths[i]) : text.leftJustified(FWidths[i]);
        }
        FStream->Write(line + kCrLf);
        break;
    }
    case atDIF: {
        QString out = QStringLiteral("-1,0") + kCrLf + QStringLiteral("BOT") + kCrLf;
        for (int i = 0; i < AValues.size(); ++i) {
            const TKvExportValue& v = AValues[i];
            if (!ACaptions && !v.IsNull() && KvIsNumberType(FColumns[i].DataType))
                out += QStringLiteral("0,") + KvExportNumberText(v) + kCrLf + QStringLiteral("V") + kCrLf;
            else
                out += DifString(CellText(v));
        }
        FStream->Write(out);
        break;
    }
    case atSYLK: {
        QString out;
        for (int i = 0; i < AValues.size(); ++i) {
            const TKvExportValue& v = AValues[i];
            if (v.IsNull() && !ACaptions)
                continue;
            out += QStringLiteral("C;Y%1;X%2;K").arg(FRow).arg(i + 1);
            if (!ACaptions && KvIsNumberType(FColumns[i].DataType))
                out += KvExportNumberText(v);
            else
                out += QLatin1Char('"') + SylkString(CellText(v)) + QLatin1Char('"');
            out += kCrLf;
        }
        FStream->Write(out);
        break;
    }
    }
}

void TKvAsciiExporter::Record(const QVector<TKvExportValue>& AValues) { WriteRow(AValues, false); }

namespace {

bool IsSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// A field's text for RecordCells: Latin-1 bytes or UTF-16 units.
struct TFieldText {
    const char* Latin1 = nullptr;
    const char16_t* Utf16 = nullptr;
    size_t Size = 0;
};

// Writes the text as UTF-8, quotes doubled when asked; false at a lone surrogate, which the UTF-8
// encoder of the usual path replaces its own way.
template <class Unit>
bool PutUtf8(char*& p, const Unit* s, size_t n, bool doubleQuotes)
{
    for (size_t i = 0; i < n; ++i) {
        const unsigned u = unsigned(std::make_unsigned_t<Unit>(s[i]));
        if (u < 0x80) {
            if (u == '"' && doubleQuotes)
                *p++ = '"';
            *p++ = char(u);
        } else if (u < 0x800) {
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || u > 0xDFFF) {
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else {
            const unsigned low = i + 1 < n ? unsigned(std::make_unsigned_t<Unit>(s[i + 1])) : 0;
            if (u > 0xDBFF || low < 0xDC00 || low > 0xDFFF)
                return false;
            const unsigned c = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
            ++i;
        }
    }
    return true;
}

// The quoting of AppendCsvField: whether to quote and whether quotes must be doubled.
template <class Unit>
void CsvQuoting(const Unit* s, size_t n, char16_t sep, bool& quote, bool& hasQuote)
{
    for (size_t i = 0; i < n; ++i) {
        const char16_t u = char16_t(std::make_unsigned_t<Unit>(s[i]));
        if (u == '"') {
            hasQuote = quote = true;
            return;
        }
        if (u == sep || u == '\r' || u == '\n')
            quote = true;
    }
}

} // namespace

const QString& TKvAsciiExporter::DayText(double ADate)
{
    if (FDayTexts.empty())
        FDayTexts.resize(512);
    const double slot = std::fabs(std::fmod(ADate, 512.0));
    TDayText& t = FDayTexts[std::isfinite(slot) ? size_t(slot) % 512 : 0];
    if (t.Day != ADate) {
        t.Text = DateToStr(ADate);
        t.Day = ADate;
    }
    return t.Text;
}

bool TKvAsciiExporter::TakesCells() const
{
    return FOptions.AsciiType == atCSV && !IsSurrogate(FOptions.Separator.unicode());
}

void TKvAsciiExporter::RecordCells(const IKvCellRow& ARow)
{
    const int n = ARow.Count();
    const char16_t sep = FOptions.Separator.unicode();
    // The texts of the cells spelled elsewhere, and room for the worst case of the row: three
    // bytes a UTF-16 unit, two a Latin-1 one, quotes and separators.
    FCellTexts.resize(n);
    qsizetype need = 2;
    for (int i = 0; i < n; ++i) {
        const TKvCell& c = ARow.Cell(i);
        const TKvCellSpelling how = ARow.Spelling(i);
        need += 5;
        if (c.Kind == TKvCell::ckNull)
            continue;
        if (how == csString && (c.Kind == TKvCell::ckLatin1 || c.Kind == TKvCell::ckUtf16)) {
            need += qsizetype(c.Size) * (c.Kind == TKvCell::ckLatin1 ? 2 : 3);
            continue;
        }
        if (how == csInteger && (c.Kind == TKvCell::ckInt32 || c.Kind == TKvCell::ckInt64)) {
            need += 24;
            continue;
        }
        if (how == csFloat && c.Kind == TKvCell::ckFloat)
            FCellTexts[i] = FloatToStr(c.Float);
        else if (how == csDate && c.Kind == TKvCell::ckFloat)
            FCellTexts[i] = DayText(c.Float);
        else
            FCellTexts[i] = KvIsNumberType(FColumns[i].DataType) ? CsvNumber(ARow.Text(i)) : ARow.Text(i);
        need += FCellTexts[i].size() * 3;
    }
    char* const start = FStream->Room(need);
    char* p = start;
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        if (i)
            ok = PutUtf8(p, &sep, 1, false);
        const TKvCell& c = ARow.Cell(i);
        if (c.Kind == TKvCell::ckNull)
            continue; // an empty field, never quoted
        const TFieldType type = FColumns[i].DataType;
        const bool isString = !(KvIsNumberType(type) || KvIsDateType(type) || type == ftBoolean);
        char digits[24];
        TFieldText t;
        if (ARow.Spelling(i) == csString && c.Kind == TKvCell::ckLatin1) {
            t.Latin1 = ARow.TextData(c);
            t.Size = c.Size;
        } else if (ARow.Spelling(i) == csString && c.Kind == TKvCell::ckUtf16) {
            t.Utf16 = reinterpret_cast<const char16_t*>(ARow.TextData(c));
            t.Size = c.Size;
        } else if (ARow.Spelling(i) == csInteger && (c.Kind == TKvCell::ckInt32 || c.Kind == TKvCell::ckInt64)) {
            t.Latin1 = digits;
            t.Size = size_t(std::to_chars(digits, digits + sizeof digits, c.Int).ptr - digits);
        } else {
            t.Utf16 = reinterpret_cast<const char16_t*>(FCellTexts[i].utf16());
            t.Size = size_t(FCellTexts[i].size());
        }
        if (isString && t.Size && MayStartFormula(t.Latin1 ? char16_t(uchar(t.Latin1[0])) : t.Utf16[0])) {
            ok = false; // written by the usual path, which guards what a spreadsheet would compute
            break;
        }
        bool quote = isString && FOptions.QuoteStrings, hasQuote = false;
        if (t.Latin1)
            CsvQuoting(t.Latin1, t.Size, sep, quote, hasQuote);
        else
            CsvQuoting(t.Utf16, t.Size, sep, quote, hasQuote);
        if (quote)
            *p++ = '"';
        ok = t.Latin1 ? PutUtf8(p, t.Latin1, t.Size, hasQuote) : PutUtf8(p, t.Utf16, t.Size, hasQuote);
        if (quote)
            *p++ = '"';
    }
    if (!ok) {
        // A text the UTF-8 encoder has to mend, or one that needs its formula guard: the record
        // goes the usual way.
        FStream->Written(start);
        QVector<TKvExportValue> values;
        ARow.Values(values);
        WriteRow(values, false);
        return;
    }
    ++FRow;
    *p++ = '\r';
    *p++ = '\n';
    FStream->Written(p);
}

void TKvAsciiExporter::End()
{
    const TKvAsciiType type = FOptions.AsciiType;
    if (type == atCSV || type == atTXT)
        for (const QString& line : FOptions.FooterLines)
            FStream->Write(line + kCrLf);
    if (type == atSYLK)
        FStream->Write(QStringLiteral("E") + kCrLf);
    if (type == atDIF)
        FStream->Write(QStringLiteral("-1,0") + kCrLf + QStringLiteral("EOD") + kCrLf);
    FStream->Close();
    if (type == atDIF || type == atSYLK) {
        // Both formats announce the table's size before the data: the head goes in front now that
        // the row count is known.
        TKvExportTarget whole(FTarget.FileName());
        {
            TKvTextStream out(whole.TempName(), type == atDIF ? TKvTextStream::teCp1251 : TKvTextStream::teUtf8);
            QString head;
            if (type == atDIF) {
                const QString title = KvExportBaseName(FTarget.FileName()).replace(QLatin1Char('"'), QLatin1String("\"\""));
                head = QStringLiteral("TABLE") + kCrLf + QStringLiteral("0,1") + kCrLf + QLatin1Char('"') + title +
                       QLatin1Char('"') + kCrLf + QStringLiteral("VECTORS") + kCrLf +
                       QStringLiteral("0,%1").arg(FColumns.size()) + kCrLf + QStringLiteral("\"\"") + kCrLf +
                       QStringLiteral("TUPLES") + kCrLf + QStringLiteral("0,%1").arg(FRow) + kCrLf +
                       QStringLiteral("\"\"") + kCrLf + QStringLiteral("DATA") + kCrLf + QStringLiteral("0,0") + kCrLf +
                       QStringLiteral("\"\"") + kCrLf;
            } else {
                head = QStringLiteral("ID;PULVO;N;E") + kCrLf + QStringLiteral("B;Y%1;X%2;D0 0 %3 %4")
                                                               .arg(FRow)
                                                               .arg(FColumns.size())
                                                               .arg(FRow - 1)
                                                               .arg(FColumns.size() - 1) +
                       kCrLf;
            }
            out.Write(head);
            QFile body(FTarget.TempName());
            if (!body.open(QIODevice::ReadOnly))
                KvExportFail(KvExportWriteError(FTarget.FileName(), body.errorString()));
            while (!body.atEnd())
                out.Write(body.read(1 << 16));
            out.Close();
        }
        FTarget.Discard();
        whole.Commit();
        return;
    }
    FTarget.Commit();
}

void TKvAsciiExporter::Stop()
{
    FStream.reset();
    FTarget.Discard();
}

// ---- HTML ----

const TKvHtmlScheme& KvHtmlScheme(int AIndex)
{
    // Name, header background, header text, table background, table text, odd rows, page, text,
    // each as HTML writes a colour (red, green, blue). "Классическая" has the blues its colour
    // numbers give in the Windows order (blue, green, red): $FF0000 is #0000FF, $EC7A00 #007AEC.
    static const TKvHtmlScheme schemes[9] = {
        {QStringLiteral("Черно-белая"), "#000000", "#FFFFFF", "#FFFFFF", "#000000", "#E8E8E8", "#FFFFFF", "#000000"},
        {QStringLiteral("Классическая"), "#0000FF", "#FFFFFF", "#007AEC", "#FFFFFF", "#006BCE", "#333399", "#FFFFFF"},
        {QStringLiteral("Полноцветная"), "#800080", "#FFFF00", "#00FFFF", "#000080", "#00FF00", "#FFFFE0", "#000080"},
        {QStringLiteral("Серая"), "#404040", "#FFFFFF", "#C0C0C0", "#000000", "#A0A0A0", "#E0E0E0", "#000000"},
        {QStringLiteral("Microsoft Money"), "#336699", "#FFFFFF", "#FFFFFF", "#000000", "#E6EEF7", "#F0F0F0", "#000000"},
        {QStringLiteral("Пасмурная"), "#4B5A6B", "#FFFFFF", "#D9DEE4", "#1E2833", "#C2CAD3", "#EEF1F4", "#1E2833"},
        {QStringLiteral("Оливковая"), "#556B2F", "#FFFFFF", "#F0F3E0", "#2F3A1A", "#DCE3C0", "#FAFBF2", "#2F3A1A"},
        {QStringLiteral("Светлая"), "#DDE8F5", "#000000", "#FFFFFF", "#000000", "#F5F8FC", "#FFFFFF", "#000000"},
        {QStringLiteral("Простая"), "#FFFFFF", "#000000", "#FFFFFF", "#000000", "#FFFFFF", "#FFFFFF", "#000000"},
    };
    return schemes[qBound(0, AIndex, 8)];
}

QStringList KvHtmlSchemeNames()
{
    QStringList names;
    for (int i = 0; i < 9; ++i)
        names << KvHtmlScheme(i).Name;
    return names;
}

TKvHtmlExporter::TKvHtmlExporter(const QString& AFileName, const TKvExportOptions& AOptions)
    : FOptions(AOptions), FFileName(AFileName)
{
}

TKvHtmlExporter::~TKvHtmlExporter() = default;

QString TKvHtmlExporter::PageFileName(int APage) const
{
    if (APage <= 1)
        return FFileName;
    const QFileInfo info(FFileName);
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral("_%1.").arg(APage) + info.suffix());
}

// The last page's number is known only at the end: the navigation bar names it by this marker,
// which no escaped value can contain, and End() puts the real name in.
static const QString kLastPageMarker = QStringLiteral("<kv-last-page>");

void TKvHtmlExporter::StartPage()
{
    ++FPage;
    FTargets.push_back(std::make_unique<TKvExportTarget>(PageFileName(FPage)));
    FStream = std::make_unique<TKvTextStream>(FTargets.back()->TempName());
    const TKvHtmlScheme& s = KvHtmlScheme(FOptions.HtmlTemplate);
    const TFont& f = FOptions.DataFont;
    QString head = QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>") +
                   KvXmlEscape(KvExportBaseName(FFileName)) + QStringLiteral("</title>\r\n<style>\r\n") +
                   QStringLiteral("body { background: %1; color: %2; font-family: '%3'; font-size: %4pt; }\r\n")
                       .arg(s.PageBackground, s.Text, f.Name)
                       .arg(f.Size) +
                   QStringLiteral("table { border-collapse: collapse; background: %1; color: %2; }\r\n")
                       .arg(s.TableBackground, s.TableText) +
                   QStringLiteral("th { background: %1; color: %2; }\r\n").arg(s.HeadBackground, s.HeadText) +
                   QStringLiteral("th, td { border: 1px solid %1; padding: 2px 4px; vertical-align: top; }\r\n")
                       .arg(s.TableText) +
                   QStringLiteral("tr.odd { background: %1; }\r\n").arg(s.OddBackground) +
                   QStringLiteral("td.num { text-align: right; }\r\n") +
                   QStringLiteral("a { color: %1; }\r\n</style>\r\n</head>\r\n<body>\r\n").arg(s.Text);
    FStream->Write(head);
    for (const QString& line : FOptions.HeaderLines)
        FStream->Write(QStringLiteral("<p>") + KvXmlEscape(line) + QStringLiteral("</p>\r\n"));
    if (FOptions.HtmlMaxRecords > 0)
        FStream->Write(Navigation());
    QString caps = QStringLiteral("<table>\r\n<tr>");
    for (const TKvExportColumn& c : FColumns)
        caps += QStringLiteral("<th>") + KvXmlEscape(c.Caption) + QStringLiteral("</th>");
    FStream->Write(caps + QStringLiteral("</tr>\r\n"));
    FPageRows = 0;
}

QString TKvHtmlExporter::Navigation() const
{
    auto link = [](const QString& target, const QString& title) {
        return QStringLiteral("<a href=\"") + target + QStringLiteral("\">") + title + QStringLiteral("</a>");
    };
    auto name = [this](int page) { return KvXmlEscape(QFileInfo(PageFileName(page)).fileName()); };
    QStringList items;
    items << link(name(1), QStringLiteral("Index")) << link(name(1), QStringLiteral("First"));
    items << (FPage > 1 ? link(name(FPage - 1), QStringLiteral("Prior")) : QStringLiteral("Prior"));
    items << link(name(FPage + 1), QStringLiteral("Next")) << link(kLastPageMarker, QStringLiteral("Last"));
    return QStringLiteral("<p class=\"nav\">") + items.join(QStringLiteral(" | ")) + QStringLiteral("</p>\r\n");
}

void TKvHtmlExporter::EndPage()
{
    FStream->Write(QStringLiteral("</table>\r\n"));
    if (FOptions.HtmlMaxRecords > 0)
        FStream->Write(Navigation());
}

void TKvHtmlExporter::Begin(const QVector<TKvExportColumn>& AColumns)
{
    FColumns = AColumns;
    FPage = 0;
    StartPage();
}

void TKvHtmlExporter::Record(const QVector<TKvExportValue>& AValues)
{
    if (FOptions.HtmlMaxRecords > 0 && FPageRows >= FOptions.HtmlMaxRecords) {
        EndPage();
        FStream->Write(QStringLiteral("</body>\r\n</html>\r\n"));
        FStream->Close();
        StartPage();
    }
    QString row = (FPageRows % 2) ? QStringLiteral("<tr class=\"odd\">") : QStringLiteral("<tr>");
    for (int i = 0; i < AValues.size(); ++i) {
        const TKvExportValue& v = AValues[i];
        const TFieldType type = FColumns[i].DataType;
        if (FOptions.HtmlBoolAsCheckBox && type == ftBoolean && !v.IsNull()) {
            row += QStringLiteral("<td><input type=\"checkbox\" disabled") +
                   (v.Value.toBool() ? QStringLiteral(" checked") : QString()) + QStringLiteral("></td>");
            continue;
        }
        QString text = KvXmlEscape(CellText(v));
        text.replace(QLatin1String("\r\n"), QLatin1String("<br>")).replace(QLatin1Char('\n'), QLatin1String("<br>"));
        row += (KvIsNumberType(type) ? QStringLiteral("<td class=\"num\">") : QStringLiteral("<td>")) + text +
               QStringLiteral("</td>");
    }
    FStream->Write(row + QStringLiteral("</tr>\r\n"));
    ++FPageRows;
}

void TKvHtmlExporter::End()
{
    EndPage();
    for (const QString& line : FOptions.FooterLines)
        FStream->Write(QStringLiteral("<p>") + KvXmlEscape(line) + QStringLiteral("</p>\r\n"));
    FStream->Write(QStringLiteral("</body>\r\n</html>\r\n"));
    FStream->Close();
    FStream.reset();
    const QString last = KvXmlEscape(QFileInfo(PageFileName(FPage)).fileName());
    for (int page = 1; page <= FPage; ++page) {
        TKvExportTarget* t = FTargets[size_t(page - 1)].get();
        if (FOptions.HtmlMaxRecords > 0) {
            QFile in(t->TempName());
            if (!in.open(QIODevice::ReadOnly))
                KvExportFail(KvExportWriteError(t->FileName(), in.errorString()));
            QString text = QString::fromUtf8(in.readAll());
            in.close();
            text.replace(kLastPageMarker, last);
            if (page == FPage) // the last page has no next one
                text.replace(QStringLiteral("<a href=\"%1\">Next</a>").arg(KvXmlEscape(QFileInfo(PageFileName(page + 1)).fileName())),
                             QStringLiteral("Next"));
            TKvTextStream out(t->TempName());
            out.Write(text);
            out.Close();
        }
    }
    for (auto& t : FTargets)
        t->Commit();
}

void TKvHtmlExporter::Stop()
{
    FStream.reset();
    FTargets.clear();
}

// ---- XML ----

TKvXmlExporter::TKvXmlExporter(const QString& AFileName, const TKvExportOptions& AOptions)
    : FOptions(AOptions), FTarget(AFileName)
{
    FCp1251 = AOptions.XmlEncoding.compare(QLatin1String("WINDOWS-1251"), Qt::CaseInsensitive) == 0 ||
              AOptions.XmlEncoding.compare(QLatin1String("CP1251"), Qt::CaseInsensitive) == 0;
    FStream = std::make_unique<TKvTextStream>(FTarget.TempName(),
                                              FCp1251 ? TKvTextStream::teCp1251 : TKvTextStream::teUtf8);
}

TKvXmlExporter::~TKvXmlExporter() = default;

void TKvXmlExporter::Begin(const QVector<TKvExportColumn>& AColumns)
{
    FColumns = AColumns;
    QString out = QStringLiteral("<?xml version=\"%1\" encoding=\"%2\"%3?>\r\n")
                      .arg(KvXmlEscape(FOptions.XmlVersion.isEmpty() ? QStringLiteral("1.0") : FOptions.XmlVersion),
                           FCp1251 ? QStringLiteral("windows-1251") : QStringLiteral("UTF-8"),
                           FOptions.XmlStandAlone ? QStringLiteral(" standalone=\"yes\"") : QString());
    out += QStringLiteral("<DataExport>\r\n");
    for (const QString& line : FOptions.HeaderLines)
        out += QStringLiteral("  <Header>") + KvXmlEscape(line) + QStringLiteral("</Header>\r\n");
    out += QStringLiteral("  <Fields>\r\n");
    for (const TKvExportColumn& c : AColumns)
        out += QStringLiteral("    <Field Name=\"%1\" Caption=\"%2\"/>\r\n").arg(KvXmlEscape(c.FieldName), KvXmlEscape(c.Caption));
    out += QStringLiteral("  </Fields>\r\n  <Records>\r\n");
    FStream->Write(out);
}

void TKvXmlExporter::Record(const QVector<TKvExportValue>& AValues)
{
    QString out = QStringLiteral("    <Record>\r\n");
    for (int i = 0; i < AValues.size(); ++i) {
        const QString name = KvXmlEscape(FColumns[i].FieldName);
        if (AValues[i].IsNull())
            out += QStringLiteral("      <Value Field=\"%1\" Null=\"true\"/>\r\n").arg(name);
        else
            out += QStringLiteral("      <Value Field=\"%1\">%2</Value>\r\n").arg(name, KvXmlEscape(AValues[i].Text));
    }
    FStream->Write(out + QStringLiteral("    </Record>\r\n"));
}

void TKvXmlExporter::End()
{
    QString out = QStringLiteral("  </Records>\r\n");
    for (const QString& line : FOptions.FooterLines)
        out += QStringLiteral("  <Footer>") + KvXmlEscape(line) + QStringLiteral("</Footer>\r\n");
    FStream->Write(out + QStringLiteral("</DataExport>\r\n"));
    FStream->Close();
    FTarget.Commit();
}

void TKvXmlExporter::Stop()
{
    FStream.reset();
    FTarget.Discard();
}

// ---- SQL ----

TKvSqlExporter::TKvSqlExporter(const QString& AFileName, const TKvExportOptions& AOptions)
    : FOptions(AOptions), FTarget(AFileName)
{
    FStream = std::make_unique<TKvTextStream>(FTarget.TempName());
}

TKvSqlExporter::~TKvSqlExporter() = default;

QString TKvSqlExporter::Identifier(const QString& AName)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (plain.match(AName).hasMatch())
        return AName;
    QString s = AName;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString TKvSqlExporter::Literal(const TKvExportValue& AValue, TFieldType AType) const
{
    if (AValue.IsNull())
        return FOptions.SqlNullString.isEmpty() ? QStringLiteral("NULL") : FOptions.SqlNullString;
    if (AType == ftBoolean)
        return AValue.Value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (KvIsNumberType(AType))
        return KvExportNumberText(AValue);
    QString s;
    if (KvIsDateType(AType))
        s = KvIsoDate(KvExportNumber(AValue), AType).replace(QLatin1Char('T'), QLatin1Char(' '));
    else if (AValue.Value.typeId() == QMetaType::QByteArray && (AType == ftBlob || AType == ftGraphic))
        return QStringLiteral("X'") + QString::fromLatin1(AValue.Value.toByteArray().toHex()) + QLatin1Char('\'');
    else
        s = AValue.Value.toString();
    // Every text goes in as one quoted literal with its apostrophes doubled.
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString TKvSqlExporter::SqlType(const TKvExportColumn& AColumn)
{
    switch (AColumn.DataType) {
    case ftSmallint: return QStringLiteral("SMALLINT");
    case ftInteger: case ftWord: case ftAutoInc: return QStringLiteral("INTEGER");
    case ftLargeint: return QStringLiteral("BIGINT");
    case ftBoolean: return QStringLiteral("BOOLEAN");
    case ftFloat: return QStringLiteral("DOUBLE PRECISION");
    case ftCurrency: case ftBCD: case ftFMTBcd: return QStringLiteral("NUMERIC(18,4)");
    case ftDate: return QStringLiteral("DATE");
    case ftTime: return QStringLiteral("TIME");
    case ftDateTime: case ftTimeStamp: return QStringLiteral("TIMESTAMP");
    case ftMemo: case ftFmtMemo: return QStringLiteral("BLOB SUB_TYPE TEXT");
    case ftBlob: case ftGraphic: return QStringLiteral("BLOB");
    default: return QStringLiteral("VARCHAR(%1)").arg(AColumn.Size > 0 ? AColumn.Size : 255);
    }
}

void TKvSqlExporter::Begin(const QVector<TKvExportColumn>& AColumns)
{
    FColumns = AColumns;
    FCount = 0;
    FTable = Identifier(FOptions.SqlTableName.trimmed().isEmpty() ? QStringLiteral("EXPORT")
                                                                  : FOptions.SqlTableName.trimmed());
    const QString term = FOptions.SqlStatementTerm.isNull() ? QStringLiteral(";") : QString(FOptions.SqlStatementTerm);
    QString out;
    for (const QString& line : FOptions.HeaderLines)
        out += line + kCrLf;
    QStringList names, defs;
    for (const TKvExportColumn& c : AColumns) {
        names << Identifier(c.FieldName);
        defs << QStringLiteral("  ") + Identifier(c.FieldName) + QLatin1Char(' ') + SqlType(c);
    }
    if (FOptions.SqlCreateTable)
        out += QStringLiteral("CREATE TABLE ") + FTable + QStringLiteral(" (") + kCrLf +
               defs.join(QStringLiteral(",") + kCrLf) + kCrLf + QLatin1Char(')') + term + kCrLf;
    FInsert = QStringLiteral("INSERT INTO ") + FTable + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
              QStringLiteral(") VALUES (");
    FTerm = term;
    FStream->Write(out);
}

void TKvSqlExporter::Record(const QVector<TKvExportValue>& AValues)
{
    QString out = FInsert;
    for (int i = 0; i < AValues.size(); ++i) {
        if (i)
            out += QStringLiteral(", ");
        out += Literal(AValues[i], FColumns[i].DataType);
    }
    out += QLatin1Char(')') + FTerm + kCrLf;
    ++FCount;
    if (FOptions.SqlCommitRecCount > 0 && FCount % FOptions.SqlCommitRecCount == 0 &&
        !FOptions.SqlCommitStatement.trimmed().isEmpty())
        out += FOptions.SqlCommitStatement + kCrLf;
    FStream->Write(out);
}

void TKvSqlExporter::End()
{
    QString out;
    if (FOptions.SqlCommitAfterScript && !FOptions.SqlCommitStatement.trimmed().isEmpty() &&
        !(FOptions.SqlCommitRecCount > 0 && FCount % FOptions.SqlCommitRecCount == 0 && FCount > 0))
        out += FOptions.SqlCommitStatement + kCrLf;
    for (const QString& line : FOptions.FooterLines)
        out += line + kCrLf;
    FStream->Write(out);
    FStream->Close();
    FTarget.Commit();
}

void TKvSqlExporter::Stop()
{
    FStream.reset();
    FTarget.Discard();
}

// ---- Clipboard ----

void TKvClipboardExporter::Begin(const QVector<TKvExportColumn>& AColumns)
{
    FColumns = AColumns;
    FRows.clear();
    QStringList caps;
    for (const TKvExportColumn& c : AColumns)
        caps << c.Caption;
    FRows << caps;
}

void TKvClipboardExporter::Record(const QVector<TKvExportValue>& AValues)
{
    QStringList row;
    for (const TKvExportValue& v : AValues)
        row << CellText(v);
    FRows << row;
}

void TKvClipboardExporter::End()
{
    QStringList lines = FOptions.HeaderLines;
    if (FOptions.ClipboardExportType == 1) {
        QVector<int> widths(FColumns.size(), 0);
        for (const QStringList& r : FRows)
            for (int i = 0; i < r.size(); ++i)
                widths[i] = qMax(widths[i], int(r[i].size()));
        for (const QStringList& r : FRows) {
            QString line;
            for (int i = 0; i < r.size(); ++i)
                line += (i ? QStringLiteral(" ") : QString()) + r[i].leftJustified(widths[i]);
            lines << line;
        }
    } else {
        const QString sep = FOptions.ClipboardSeparator.isNull() ? QStringLiteral(",") : QString(FOptions.ClipboardSeparator);
        for (const QStringList& r : FRows)
            lines << r.join(sep);
    }
    lines << FOptions.FooterLines;
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    FRows.clear();
}

void TKvClipboardExporter::Stop() { FRows.clear(); }
