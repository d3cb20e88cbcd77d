// The office writers: .xlsx (libxlsxwriter), .xls (LibreOffice's conversion of the .xlsx), and the
// zipped XML documents Word 2007, ODT and ODS (libzip).
#include "reports/export/KvExportWriters_p.h"

#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/platform/Paths.h"
#include "framework/platform/SystemErrors.h"
#include "reports/office/KvOffice.h"
#include "framework/text/FormatSections.h"

#include <QDir>
#include <QFileInfo>

#include <xlsxwriter.h>
#include <zip.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace {

QByteArray Utf8(const QString& s) { return s.toUtf8(); }

// libxlsxwriter tells its errors twice: in the code it returns, which the user is told in
// Russian, and in English on standard error. While one of its calls that writes files runs, its
// standard-error text goes to a buffer of its own and from there to the log. The buffer lives
// as long as the process, so that a thread that took the stream meanwhile never writes into a
// closed one.
class TLxwErrorText {
public:
    TLxwErrorText()
    {
        static std::once_flag once;
        std::call_once(once, [] { gCapture = ::open_memstream(&gText, &gSize); });
        Mutex().lock();
        if (gCapture) {
            FOld = stderr;
            stderr = gCapture;
        }
    }
    ~TLxwErrorText()
    {
        if (gCapture) {
            stderr = FOld;
            ::fflush(gCapture);
            if (gSize > 0)
                qCDebug(lcKvReports, "libxlsxwriter: %.*s", int(gSize), gText);
            ::rewind(gCapture);
            ::fflush(gCapture);
        }
        Mutex().unlock();
    }
    TLxwErrorText(const TLxwErrorText&) = delete;
    TLxwErrorText& operator=(const TLxwErrorText&) = delete;

private:
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    static inline FILE* gCapture = nullptr;
    static inline char* gText = nullptr;
    static inline size_t gSize = 0;
    FILE* FOld = nullptr;
};

// Why libxlsxwriter could not write the book: the system's cause of its file and zip errors, else its
// own text (the export's write error puts either in the users' words).
QString LxwFailure(lxw_error AError, int AErrno)
{
    switch (AError) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        if (AErrno != 0)
            return KvSystemErrorText(AErrno);
        break;
    default:
        break;
    }
    return QString::fromUtf8(lxw_strerror(AError));
}

lxw_color_t RgbOf(TColor c)
{
    const TColor bgr = ColorToRgbFixed(c);
    return lxw_color_t(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
}

// Sheet names may not hold []:*?/\ and have at most 31 characters.
QString SheetName(const QString& AName, const QString& ADefault)
{
    QString s = AName.trimmed().isEmpty() ? ADefault : AName.trimmed();
    static const QString bad = QStringLiteral("[]:*?/\\");
    for (QChar& c : s)
        if (bad.contains(c))
            c = QLatin1Char('_');
    return s.left(31);
}

// A text of a format code: in double quotes (a double quote inside cannot be written and is left out).
QString QuotedText(const QString& AText)
{
    if (AText.isEmpty())
        return QString();
    return QLatin1Char('"') + QString(AText).remove(QLatin1Char('"')) + QLatin1Char('"');
}

// Whether a section places any digit.
bool HasDigits(const QString& ASection)
{
    QChar quote;
    for (const QChar c : ASection) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            return true;
        }
    }
    return false;
}

// Excel's code for one section of a display format.
QString SheetSectionCode(const QString& ASection)
{
    if (!HasDigits(ASection))
        return QuotedText(KvNumberShape(ASection).Prefix);
    const TKvNumberShape s = KvNumberShape(ASection);
    QString digits;
    if (s.Grouping) {
        digits = QString(qMax(0, 4 - s.MinInt), QLatin1Char('#')) + QString(s.MinInt, QLatin1Char('0'));
        digits.insert(digits.size() - 3, QLatin1Char(','));
    } else {
        digits = s.MinInt == 0 ? QStringLiteral("#") : QString(s.MinInt, QLatin1Char('0'));
    }
    if (s.MaxDec > 0)
        digits += QLatin1Char('.') + QString(s.MinDec, QLatin1Char('0')) + QString(s.MaxDec - s.MinDec, QLatin1Char('#'));
    if (s.ExpDigits >= 0)
        digits += QStringLiteral("E+") + QString(qMax(1, s.ExpDigits), QLatin1Char('0'));
    return QuotedText(s.Prefix) + digits + QuotedText(s.Suffix);
}

} // namespace

TKvNumberShape KvNumberShape(const QString& ADisplayFormat)
{
    const QString section = KvFormatSections(ADisplayFormat).first();
    TKvNumberShape r;
    r.MinInt = 0;
    bool digits = false, point = false, exponent = false;
    QString literal;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = section.indexOf(c, i + 1);
            if (j < 0)
                j = section.size();
            literal += section.mid(i + 1, j - i - 1);
            i = j;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!digits)
                r.Prefix = literal;
            // A text between digit places has no place in the shape: it is left out.
            literal.clear();
            digits = true;
            if (exponent)
                ++r.ExpDigits;
            else if (point) {
                ++r.MaxDec;
                if (c == QLatin1Char('0'))
                    r.MinDec = r.MaxDec;
            } else if (c == QLatin1Char('0')) {
                ++r.MinInt;
            }
        } else if (c == QLatin1Char('.') && !point && !exponent) {
            if (!digits)
                r.Prefix = literal;
            literal.clear();
            digits = true;
            point = true;
        } else if (c == QLatin1Char(',') && !point && !exponent) {
            r.Grouping = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && digits && !exponent && i + 1 < section.size()
                   && (section[i + 1] == QLatin1Char('+') || section[i + 1] == QLatin1Char('-'))) {
            exponent = true;
            r.ExpDigits = 0;
            ++i;
        } else {
            literal += c;
        }
    }
    if (digits)
        r.Suffix = literal;
    else
        r.Prefix = literal;
    return r;
}

QString KvSheetNumberFormat(const TKvExportColumn& AColumn)
{
    if (!KvIsNumberType(AColumn.DataType))
        return QString();
    if (AColumn.DisplayFormat.trimmed().isEmpty())
        return AColumn.DataType == ftCurrency || (AColumn.DataType == ftBCD && AColumn.Precision == 2)
                   ? QStringLiteral("#,##0.00")
                   : QString();
    const QStringList sections = KvFormatSections(AColumn.DisplayFormat);
    QStringList codes;
    for (const QString& section : sections)
        codes << (section.isEmpty() ? SheetSectionCode(sections.first()) : SheetSectionCode(section));
    return codes.join(QLatin1Char(';'));
}

// ---- XLSX ----

TKvXlsxExporter::TKvXlsxExporter(const QString& AFileName, const TKvExportOptions& AOptions)
    : FOptions(AOptions), FTempDir(KvExportScratchTemplate(QStringLiteral("kv-xlsx-")))
{
    FTarget = std::make_unique<TKvExportTarget>(AFileName);
    if (!FTempDir.isValid())
        KvExportFail(KvExportScratchError(FTempDir.errorString()));
}

TKvXlsxExporter::~TKvXlsxExporter()
{
    if (FBook)
        Stop();
}

lxw_format* TKvXlsxExporter::Format(const TFont& AFont, bool ABold, const char* ANumFormat)
{
    lxw_format* f = workbook_add_format(FBook);
    format_set_font_name(f, Utf8(AFont.Name).constData());
    format_set_font_size(f, AFont.Size > 0 ? AFont.Size : 11);
    if (ABold || AFont.Style.testFlag(fsBold))
        format_set_bold(f);
    if (AFont.Style.testFlag(fsItalic))
        format_set_italic(f);
    if (AFont.Color != clWindowText && AFont.Color != clBlack)
        format_set_font_color(f, RgbOf(AFont.Color));
    if (ANumFormat)
        format_set_num_format(f, ANumFormat);
    format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    return f;
}

void TKvXlsxExporter::Begin(const QVector<TKvExportColumn>& AColumns)
{
    FColumns = AColumns;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpdir = QFile::encodeName(FTempDir.path());
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    {
        TLxwErrorText quiet;
        FBook = workbook_new_opt(QFile::encodeName(FTarget->TempName()).constData(), &options);
    }
    if (!FBook)
        KvExportFail(KvExportWriteError(FTarget->FileName(), QStringLiteral("не удалось создать книгу")));
    FSheet = workbook_add_worksheet(FBook, Utf8(SheetName(FOptions.SheetName, QStringLiteral("sheet1"))).constData());
    if (!FOptions.PageFooter.isEmpty())
        worksheet_set_footer(FSheet, Utf8(FOptions.PageFooter).constData());
    FHeader = Format(FOptions.HeaderFont, false, nullptr);
    FCaption = Format(FOptions.HeaderFont, true, nullptr);
    format_set_bottom(FCaption, LXW_BORDER_THIN);
    FText = Format(FOptions.DataFont, false, nullptr);
    FNumber = Format(FOptions.DataFont, false, nullptr);
    FMoney = Format(FOptions.DataFont, false, "#,##0.00");
    FDate = Format(FOptions.DataFont, false, "dd.mm.yyyy");
    FDateTime = Format(FOptions.DataFont, false, "dd.mm.yyyy hh:mm:ss");
    FTime = Format(FOptions.DataFont, false, "hh:mm:ss");
    // Each number column shows its values as the grid does: the field's display format.
    FColumnFormats.clear();
    for (const TKvExportColumn& c : AColumns) {
        const QString code = KvSheetNumberFormat(c);
        FColumnFormats << (code.isEmpty() ? FNumber
                           : code == QLatin1String("#,##0.00") ? FMoney
                                                               : Format(FOptions.DataFont, false, Utf8(code).constData()));
    }
    // Column widths go before any cell in constant-memory mode: from the captions and the types.
    for (int i = 0; i < AColumns.size(); ++i) {
        const TKvExportColumn& c = AColumns[i];
        double w = KvIsDateType(c.DataType) ? 19 : KvIsNumberType(c.DataType) ? 14 : qBound(8, c.Size, 50);
        w = qMax(w, double(c.Caption.size()) + 2);
        worksheet_set_column(FSheet, lxw_col_t(i), lxw_col_t(i), w, nullptr);
    }
    FRow = 0;
    for (const QString& line : FOptions.HeaderLines)
        worksheet_write_string(FSheet, lxw_row_t(FRow++), 0, Utf8(line).constData(), FHeader);
    for (int i = 0; i < AColumns.size(); ++i)
        worksheet_write_string(FSheet, lxw_row_t(FRow), lxw_col_t(i), Utf8(AColumns[i].Caption).constData(), FCaption);
    ++FRow;
}

void TKvXlsxExporter::Record(const QVector<TKvExportValue>& AValues)
{
    const lxw_row_t row = lxw_row_t(FRow++);
    for (int i = 0; i < AValues.size(); ++i) {
        const TKvExportValue& v = AValues[i];
        if (v.IsNull())
            continue;
        const TFieldType type = FColumns[i].DataType;
        const lxw_col_t col = lxw_col_t(i);
        lxw_error err;
        if (KvIsLongWhole(v)) {
            // A spreadsheet's number keeps 15 digits: a longer whole number is written as its text.
            err = worksheet_write_string(FSheet, row, col, Utf8(KvExportNumberText(v)).constData(), FText);
        } else if (KvIsNumberType(type)) {
            err = worksheet_write_number(FSheet, row, col, KvExportNumber(v), FColumnFormats.value(i, FNumber));
        } else if (KvIsDateType(type)) {
            // Days since 1899-12-30 are the spreadsheet's own date serial numbers.
            lxw_format* f = type == ftDate ? FDate : type == ftTime ? FTime : FDateTime;
            double d = KvExportNumber(v);
            if (type == ftTime)
                d = std::fabs(d - std::trunc(d));
            err = worksheet_write_number(FSheet, row, col, d, f);
        } else if (type == ftBoolean) {
            err = worksheet_write_boolean(FSheet, row, col, v.Value.toBool() ? 1 : 0, FText);
        } else {
            // A text stays a text, even one that starts with "=": never a formula.
            err = worksheet_write_string(FSheet, row, col, Utf8(v.Text.left(32767)).constData(), FText);
        }
        if (err != LXW_NO_ERROR && err != LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
            KvExportFail(KvExportWriteError(FTarget->FileName(), QString::fromUtf8(lxw_strerror(err))));
        if (err == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
            KvExportFail(KvExportWriteError(FTarget->FileName(), QStringLiteral("больше 1 048 576 строк")));
    }
}

void TKvXlsxExporter::End()
{
    for (const QString& line : FOptions.FooterLines)
        worksheet_write_string(FSheet, lxw_row_t(FRow++), 0, Utf8(line).constData(), FHeader);
    lxw_workbook* book = FBook;
    FBook = nullptr;
    lxw_error err;
    int cause;
    {
        TLxwErrorText quiet;
        errno = 0;
        err = workbook_close(book);
        cause = errno;
    }
    if (err != LXW_NO_ERROR)
        KvExportFail(KvExportWriteError(FTarget->FileName(), LxwFailure(err, cause)));
    FTarget->Commit();
}

void TKvXlsxExporter::Stop()
{
    if (FBook) {
        TLxwErrorText quiet;
        workbook_close(FBook);
        FBook = nullptr;
    }
    FTarget->Discard();
}

// ---- XLS through the office engine ----

TKvXlsExporter::TKvXlsExporter(const QString& AFileName, const TKvExportOptions& AOptions)
    : FFileName(AFileName), FWork(KvExportScratchTemplate(QStringLiteral("kv-xls-")))
{
    // The office engine is asked first, so that a missing LibreOffice is told before any record.
    try {
        KvOffice::Engine();
    } catch (const KvOffice::EKvOfficeNotInstalled& e) {
        KvExportFail(QStringLiteral("Для экспорта в формат Microsoft Excel 97 (.xls) нужен LibreOffice Calc. ") +
                     e.Message() + QStringLiteral(" Формат \"Excel 2007\" (.xlsx) пишется без него."));
    }
    if (!FWork.isValid())
        KvExportFail(KvExportScratchError(FWork.errorString()));
    // The target's folder is checked now, not after the whole run.
    TKvExportTarget probe(AFileName);
    // The workbook is written in the work folder first; only the converted file goes beside the target.
    FXlsx = std::make_unique<TKvXlsxExporter>(QDir(FWork.path()).filePath(QStringLiteral("export.xlsx")), AOptions);
}

TKvXlsExporter::~TKvXlsExporter() = default;

void TKvXlsExporter::Begin(const QVector<TKvExportColumn>& AColumns) { FXlsx->Begin(AColumns); }

void TKvXlsExporter::Record(const QVector<TKvExportValue>& AValues) { FXlsx->Record(AValues); }

void TKvXlsExporter::End()
{
    FXlsx->End();
    // The engine writes through a temporary file beside the target and renames it into place.
    KvOffice::ConvertFile(QDir(FWork.path()).filePath(QStringLiteral("export.xlsx")), FFileName);
}

void TKvXlsExporter::Stop() { FXlsx->Stop(); }

// ---- Word 2007, ODT, ODS ----

TKvZipXmlExporter::TKvZipXmlExporter(TKind AKind, const QString& AFileName, const TKvExportOptions& AOptions)
    : FKind(AKind), FOptions(AOptions), FTarget(AFileName),
      FWork(KvExportScratchTemplate(QStringLiteral("kv-zip-")))
{
    if (!FWork.isValid())
        KvExportFail(KvExportScratchError(FWork.errorString()));
    FStream = std::make_unique<TKvTextStream>(QDir(FWork.path()).filePath(QStringLiteral("body.xml")));
}

TKvZipXmlExporter::~TKvZipXmlExporter() = default;

QString TKvZipXmlExporter::DocxParagraph(const QString& AText, const TFont& AFont, bool ABold) const
{
    const QString face = KvXmlEscape(AFont.Name);
    QString rpr = QStringLiteral("<w:rPr><w:rFonts w:ascii=\"%1\" w:hAnsi=\"%1\" w:cs=\"%1\"/>").arg(face);
    if (ABold || AFont.Style.testFlag(fsBold))
        rpr += QStringLiteral("<w:b/>");
    if (AFont.Style.testFlag(fsItalic))
        rpr += QStringLiteral("<w:i/>");
    rpr += QStringLiteral("<w:sz w:val=\"%1\"/></w:rPr>").arg(qMax(2, AFont.Size * 2));
    QString runs;
    const QStringList lines = QString(AText).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i)
            runs += QStringLiteral("<w:br/>");
        runs += QStringLiteral("<w:t xml:space=\"preserve\">") + KvXmlEscape(lines[i]) + QStringLiteral("</w:t>");
    }
    return QStringLiteral("<w:p><w:r>") + rpr + runs + QStringLiteral("</w:r></w:p>");
}

QString TKvZipXmlExporter::DocxCell(const QString& AText, const TFont& AFont, bool ABold, bool ARight) const
{
    QString p = DocxParagraph(AText, AFont, ABold);
    if (ARight)
        p.replace(QStringLiteral("<w:p>"), QStringLiteral("<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr>"));
    return QStringLiteral("<w:tc>") + p + QStringLiteral("</w:tc>");
}

QString TKvZipXmlExporter::OdfText(const QString& AText) const
{
    // Line ends become line breaks, tabs tabs and runs of blanks counted spaces, as ODF wants.
    QString out;
    const QString text = QString(AText).remove(QLatin1Char('\r'));
    int spaces = 0;
    auto flush = [&]() {
        if (spaces == 1)
            out += QLatin1Char(' ');
        else if (spaces > 1)
            out += QStringLiteral(" <text:s text:c=\"%1\"/>").arg(spaces - 1);
        spaces = 0;
    };
    for (const QChar c : text) {
        if (c == QLatin1Char(' ')) {
            ++spaces;
            continue;
        }
        flush();
        if (c == QLatin1Char('\n'))
            out += QStringLiteral("<text:line-break/>");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("<text:tab/>");
        else
            out += KvXmlEscape(QString(c));
    }
    flush();
    return out;
}

QString TKvZipXmlExporter::OdfCell(const TKvExportValue& AValue, TFieldType AType, const QString& AStyle) const
{
    const QString style = QStringLiteral(" table:style-name=\"%1\"").arg(AStyle);
    if (AValue.IsNull())
        return QStringLiteral("<table:table-cell") + style + QStringLiteral("/>");
    const QString p = QStringLiteral("<text:p>") + OdfText(AValue.Text) + QStringLiteral("</text:p>");
    if (FKind == zkOds) {
        if (KvIsNumberType(AType) && !KvIsLongWhole(AValue))
            return QStringLiteral("<table:table-cell") + style +
                   QStringLiteral(" office:value-type=\"float\" office:value=\"%1\">").arg(KvExportNumberText(AValue)) +
                   p + QStringLiteral("</table:table-cell>");
        if (AType == ftDate || AType == ftDateTime || AType == ftTimeStamp)
            return QStringLiteral("<table:table-cell") + style +
                   QStringLiteral(" office:value-type=\"date\" office:date-value=\"%1\">")
                       .arg(KvIsoDate(KvExportNumber(AValue), AType)) +
                   p + QStringLiteral("</table:table-cell>");
        if (AType == ftBoolean)
            return QStringLiteral("<table:table-cell") + style +
                   QStringLiteral(" office:value-type=\"boolean\" office:boolean-value=\"%1\">")
                       .arg(AValue.Value.toBool() ? QStringLiteral("true") : QStringLiteral("false")) +
                   p + QStringLiteral("</table:table-cell>");
    }
    // Texts are string cells: a value such as "=1+1" is never read as a formula.
    return QStringLiteral("<table:table-cell") + style + QStringLiteral(" office:value-type=\"string\">") + p +
           QStringLiteral("</table:table-cell>");
}

QString TKvZipXmlExporter::OdfRowOfText(const QString& AText, const QString& AStyle) const
{
    if (FKind == zkOds)
        return QStringLiteral("<table:table-row><table:table-cell table:style-name=\"%1\" office:value-type=\"string\"><text:p>")
                   .arg(AStyle) +
               OdfText(AText) + QStringLiteral("</text:p></table:table-cell></table:table-row>\r\n");
    return QStringLiteral("<text:p text:style-name=\"%1\">").arg(AStyle) + OdfText(AText) + QStringLiteral("</text:p>\r\n");
}

QString TKvZipXmlExporter::OdfStyles() const
{
    auto props = [](const TFont& f, bool bold) {
        QString s = QStringLiteral("<style:text-properties style:font-name=\"%1\" fo:font-size=\"%2pt\"")
                        .arg(KvXmlEscape(f.Name))
                        .arg(f.Size > 0 ? f.Size : 10);
        if (bold || f.Style.testFlag(fsBold))
            s += QStringLiteral(" fo:font-weight=\"bold\"");
        if (f.Style.testFlag(fsItalic))
            s += QStringLiteral(" fo:font-style=\"italic\"");
        return s + QStringLiteral("/>");
    };
    const bool ods = FKind == zkOds;
    const QString family = ods ? QStringLiteral("table-cell") : QStringLiteral("paragraph");
    QString out = QStringLiteral("<office:font-face-decls>");
    QStringList faces{FOptions.HeaderFont.Name, FOptions.DataFont.Name};
    faces.removeDuplicates();
    for (const QString& f : faces)
        out += QStringLiteral("<style:font-face style:name=\"%1\" svg:font-family=\"'%1'\"/>").arg(KvXmlEscape(f));
    out += QStringLiteral("</office:font-face-decls><office:automatic-styles>");
    out += QStringLiteral("<style:style style:name=\"Head\" style:family=\"%1\">").arg(family) +
           props(FOptions.HeaderFont, false) + QStringLiteral("</style:style>");
    out += QStringLiteral("<style:style style:name=\"Caption\" style:family=\"%1\">").arg(family) +
           props(FOptions.HeaderFont, true) + QStringLiteral("</style:style>");
    out += QStringLiteral("<style:style style:name=\"Data\" style:family=\"%1\">").arg(family) +
           props(FOptions.DataFont, false) + QStringLiteral("</style:style>");
    // ODS: a number column with a display format gets a number style of that shape.
    for (int i = 0; ods && i < FColumns.size(); ++i) {
        const QString code = KvSheetNumberFormat(FColumns[i]);
        if (code.isEmpty())
            continue;
        const TKvNumberShape shape = KvNumberShape(FColumns[i].DisplayFormat.trimmed().isEmpty()
                                                       ? QStringLiteral("#,##0.00")
                                                       : FColumns[i].DisplayFormat);
        QString number;
        if (shape.ExpDigits >= 0)
            number = QStringLiteral("<number:scientific-number number:decimal-places=\"%1\" number:min-integer-digits=\"%2\" "
                                    "number:min-exponent-digits=\"%3\"/>")
                         .arg(shape.MaxDec)
                         .arg(shape.MinInt)
                         .arg(qMax(1, shape.ExpDigits));
        else
            number = QStringLiteral("<number:number number:decimal-places=\"%1\"%2 number:min-integer-digits=\"%3\"%4/>")
                         .arg(shape.MaxDec)
                         .arg(shape.MinDec == shape.MaxDec
                                  ? QString()
                                  : QStringLiteral(" number:min-decimal-places=\"%1\" loext:min-decimal-places=\"%1\"")
                                        .arg(shape.MinDec))
                         .arg(shape.MinInt)
                         .arg(shape.Grouping ? QStringLiteral(" number:grouping=\"true\"") : QString());
        auto text = [](const QString& t) {
            return t.isEmpty() ? QString() : QStringLiteral("<number:text>") + KvXmlEscape(t) + QStringLiteral("</number:text>");
        };
        out += QStringLiteral("<number:number-style style:name=\"N%1\">").arg(i) + text(shape.Prefix) + number +
               text(shape.Suffix) + QStringLiteral("</number:number-style>");
        out += QStringLiteral("<style:style style:name=\"Data%1\" style:family=\"table-cell\" style:data-style-name=\"N%1\">")
                   .arg(i) +
               props(FOptions.DataFont, false) + QStringLiteral("</style:style>");
    }
    if (!ods) {
        out += QStringLiteral("<style:style style:name=\"Cell\" style:family=\"table-cell\"><style:table-cell-properties "
                              "fo:border=\"0.5pt solid #000000\" fo:padding=\"0.05cm\"/></style:style>");
    }
    return out + QStringLiteral("</office:automatic-styles>");
}

void TKvZipXmlExporter::Begin(const QVector<TKvExportColumn>& AColumns)
{
    FColumns = AColumns;
    QString out;
    if (FKind == zkDocx) {
        out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                             "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>\r\n");
        for (const QString& line : FOptions.HeaderLines)
            out += DocxParagraph(line, FOptions.HeaderFont, false) + QStringLiteral("\r\n");
        out += QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>"
                              "<w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/>"
                              "<w:bottom w:val=\"single\" w:sz=\"4\"/><w:right w:val=\"single\" w:sz=\"4\"/>"
                              "<w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/>"
                              "</w:tblBorders></w:tblPr><w:tblGrid>");
        for (int i = 0; i < AColumns.size(); ++i)
            out += QStringLiteral("<w:gridCol/>");
        out += QStringLiteral("</w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>");
        for (const TKvExportColumn& c : AColumns)
            out += DocxCell(c.Caption, FOptions.HeaderFont, true, false);
        out += QStringLiteral("</w:tr>\r\n");
    } else {
        const bool ods = FKind == zkOds;
        out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<office:document-content "
                             "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                             "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                             "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                             "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                             "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
                             "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
                             "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
                             "xmlns:loext=\"urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0\" "
                             "office:version=\"1.2\">");
        FCellStyles.clear();
        for (int i = 0; i < AColumns.size(); ++i)
            FCellStyles << (ods && !KvSheetNumberFormat(AColumns[i]).isEmpty() ? QStringLiteral("Data%1").arg(i)
                                                                                : QStringLiteral("Data"));
        out += OdfStyles();
        out += ods ? QStringLiteral("<office:body><office:spreadsheet>\r\n") : QStringLiteral("<office:body><office:text>\r\n");
        const QString name = ods ? SheetName(FOptions.SheetName, QStringLiteral("Страница 1"))
                                 : (FOptions.SheetName.trimmed().isEmpty() ? QStringLiteral("Таблица 1") : FOptions.SheetName);
        if (!ods)
            for (const QString& line : FOptions.HeaderLines)
                out += OdfRowOfText(line, QStringLiteral("Head"));
        out += QStringLiteral("<table:table table:name=\"%1\"><table:table-column table:number-columns-repeated=\"%2\"/>\r\n")
                   .arg(KvXmlEscape(name))
                   .arg(qMax(1, int(AColumns.size())));
        if (ods)
            for (const QString& line : FOptions.HeaderLines)
                out += OdfRowOfText(line, QStringLiteral("Head"));
        const QString cellStyle = ods ? QStringLiteral("Caption") : QStringLiteral("Cell");
        out += QStringLiteral("<table:table-header-rows><table:table-row>");
        for (const TKvExportColumn& c : AColumns) {
            if (ods)
                out += QStringLiteral("<table:table-cell table:style-name=\"Caption\" office:value-type=\"string\"><text:p>") +
                       OdfText(c.Caption) + QStringLiteral("</text:p></table:table-cell>");
            else
                out += QStringLiteral("<table:table-cell table:style-name=\"%1\" office:value-type=\"string\"><text:p "
                                      "text:style-name=\"Caption\">").arg(cellStyle) +
                       OdfText(c.Caption) + QStringLiteral("</text:p></table:table-cell>");
        }
        out += QStringLiteral("</table:table-row></table:table-header-rows>\r\n");
    }
    FStream->Write(out);
}

void TKvZipXmlExporter::Record(const QVector<TKvExportValue>& AValues)
{
    QString out;
    if (FKind == zkDocx) {
        out = QStringLiteral("<w:tr>");
        for (int i = 0; i < AValues.size(); ++i)
            out += DocxCell(AValues[i].IsNull() ? QString() : AValues[i].Text, FOptions.DataFont, false,
                            KvIsNumberType(FColumns[i].DataType));
        out += QStringLiteral("</w:tr>\r\n");
    } else {
        out = QStringLiteral("<table:table-row>");
        for (int i = 0; i < AValues.size(); ++i) {
            if (FKind == zkOds) {
                out += OdfCell(AValues[i], FColumns[i].DataType, FCellStyles.value(i, QStringLiteral("Data")));
            } else {
                const QString text = AValues[i].IsNull() ? QString() : AValues[i].Text;
                out += QStringLiteral("<table:table-cell table:style-name=\"Cell\" office:value-type=\"string\"><text:p "
                                      "text:style-name=\"Data\">") +
                       OdfText(text) + QStringLiteral("</text:p></table:table-cell>");
            }
        }
        out += QStringLiteral("</table:table-row>\r\n");
    }
    FStream->Write(out);
}

namespace {

void AddBuffer(zip_t* z, const char* name, const QByteArray& data, bool store, const QString& target)
{
    // libzip reads the buffer when the archive is closed: it must own a copy.
    void* copy = malloc(size_t(data.size()));
    memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
    const zip_int64_t idx = src ? zip_file_add(z, name, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
    if (idx < 0) {
        if (src)
            zip_source_free(src);
        KvExportFail(KvExportWriteError(target, QString::fromUtf8(zip_strerror(z))));
    }
    if (store)
        zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_STORE, 0);
}

} // namespace

void TKvZipXmlExporter::End()
{
    QString out;
    if (FKind == zkDocx) {
        out = QStringLiteral("</w:tbl>\r\n");
        for (const QString& line : FOptions.FooterLines)
            out += DocxParagraph(line, FOptions.HeaderFont, false) + QStringLiteral("\r\n");
        if (FOptions.FooterLines.isEmpty())
            out += QStringLiteral("<w:p/>");
        out += QStringLiteral("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"850\" "
                              "w:bottom=\"1134\" w:left=\"1701\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
                              "</w:sectPr></w:body></w:document>\r\n");
    } else if (FKind == zkOds) {
        for (const QString& line : FOptions.FooterLines)
            out += OdfRowOfText(line, QStringLiteral("Head"));
        out += QStringLiteral("</table:table></office:spreadsheet></office:body></office:document-content>\r\n");
    } else {
        out = QStringLiteral("</table:table>\r\n");
        for (const QString& line : FOptions.FooterLines)
            out += OdfRowOfText(line, QStringLiteral("Head"));
        out += QStringLiteral("</office:text></office:body></office:document-content>\r\n");
    }
    FStream->Write(out);
    FStream->Close();
    const QString bodyFile = QDir(FWork.path()).filePath(QStringLiteral("body.xml"));

    int errorp = 0;
    zip_t* z = zip_open(QFile::encodeName(FTarget.TempName()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorp);
    if (!z)
        KvExportFail(KvExportWriteError(FTarget.FileName(), QStringLiteral("ошибка libzip %1").arg(errorp)));
    try {
        if (FKind == zkDocx) {
            AddBuffer(z, "[Content_Types].xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Override PartName=\"/word/document.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                      "</Types>",
                      false, FTarget.FileName());
            AddBuffer(z, "_rels/.rels",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" "
                      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                      "Target=\"word/document.xml\"/></Relationships>",
                      false, FTarget.FileName());
        } else {
            const QByteArray mime = FKind == zkOds ? "application/vnd.oasis.opendocument.spreadsheet"
                                                   : "application/vnd.oasis.opendocument.text";
            // The media type comes first and uncompressed, so that readers recognise the package.
            AddBuffer(z, "mimetype", mime, true, FTarget.FileName());
            AddBuffer(z, "META-INF/manifest.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                      "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                      "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
                      "manifest:media-type=\"" + mime + "\"/><manifest:file-entry manifest:full-path=\"content.xml\" "
                      "manifest:media-type=\"text/xml\"/></manifest:manifest>",
                      false, FTarget.FileName());
        }
        zip_source_t* src = zip_source_file(z, QFile::encodeName(bodyFile).constData(), 0, -1);
        const char* name = FKind == zkDocx ? "word/document.xml" : "content.xml";
        if (!src || zip_file_add(z, name, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (src)
                zip_source_free(src);
            KvExportFail(KvExportWriteError(FTarget.FileName(), QString::fromUtf8(zip_strerror(z))));
        }
        if (zip_close(z) != 0)
            KvExportFail(KvExportWriteError(FTarget.FileName(), QString::fromUtf8(zip_strerror(z))));
    } catch (...) {
        zip_discard(z);
        throw;
    }
    FTarget.Commit();
}

void TKvZipXmlExporter::Stop()
{
    FStream.reset();
    FTarget.Discard();
}
