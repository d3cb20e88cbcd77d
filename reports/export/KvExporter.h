#pragma once
// The writers behind the export wizard: one interface (begin, one record, end, stop) and one writer
// per format. A writer never leaves a half-written file under the chosen name: it writes into a
// temporary file beside it and renames that over the target only when End() succeeds; Stop() and
// the destructor of an unfinished writer remove the temporary file.
#include "framework/core/Graphics.h"
#include "framework/db/FieldDefs.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

// The formats in the order of the wizard's format list.
enum TKvExportFormat {
    xfExcel, xfWord, xfHTML, xfXML, xfDBase, xfASCII, xfSQL, xfClipboard, xfWord2007, xfExcel2007, xfODT, xfODS,
    xfPDF
};
constexpr int KvExportFormatCount = 13;

// The text types of the ASCII writer.
enum TKvAsciiType { atCSV, atDIF, atSYLK, atTXT };

// One exported column: the field's name, the caption the user sees, its type and size.
struct TKvExportColumn {
    QString FieldName;
    QString Caption;
    TFieldType DataType = ftString;
    int Size = 0;      // characters of a text field
    int Precision = 0; // decimals of a number, when known
    QString DisplayFormat; // a number field's display format ("#,##0.00"), as the grid shows it
};

// The form of a number that a display format asks for (its first section, for the positive values):
// the texts around the digits, the least integer digits, the decimals (at least, at most), the
// thousands grouping and the digits of an exponent (-1: none).
struct TKvNumberShape {
    QString Prefix;
    QString Suffix;
    int MinInt = 1;
    int MinDec = 0;
    int MaxDec = 0;
    bool Grouping = false;
    int ExpDigits = -1;
};
TKvNumberShape KvNumberShape(const QString& ADisplayFormat);

// The spreadsheet number format (Excel's code) that shows a column's numbers as the grid does:
// from the field's display format (each of its sections), "#,##0.00" for money without one, and
// "" (the general format) for other numbers.
QString KvSheetNumberFormat(const TKvExportColumn& AColumn);

// One value: Null is an invalid variant; Text is the value as the data set shows it.
struct TKvExportValue {
    QVariant Value;
    QString Text;
    bool IsNull() const { return !Value.isValid() || Value.isNull(); }
};

// A value as the walk over a data set hands it to writers that spell values themselves (see
// IKvCellRow): the stored form, without a QVariant or a text.
struct TKvCell {
    enum TKind : quint8 {
        ckNull,
        ckInt32, ckInt64, // Int
        ckFloat,          // Float: numbers and date-times (days since 1899-12-30)
        ckLatin1, ckUtf16, // Size code units at IKvCellRow::TextData()
        ckValue           // made by the data set's own means: ask IKvCellRow::Text()
    };
    TKind Kind = ckNull;
    quint32 Size = 0;
    union {
        qint64 Int = 0;
        double Float;
        quint64 Offset; // ckLatin1, ckUtf16: where the text starts; ckValue: which value
    };
};

// How the data set would show a column's cells, where a writer may spell them itself; anything
// else it takes from IKvCellRow::Text().
enum TKvCellSpelling {
    csText,    // ask Text()
    csInteger, // ckInt32/ckInt64 in decimal digits
    csFloat,   // ckFloat as FloatToStr
    csDate,    // ckFloat as DateToStr
    csString   // ckLatin1/ckUtf16 as they are
};

// One record in stored form: one cell per column, in column order.
class IKvCellRow {
public:
    virtual ~IKvCellRow() = default;
    virtual int Count() const = 0;
    virtual const TKvCell& Cell(int AIndex) const = 0;
    virtual TKvCellSpelling Spelling(int AIndex) const = 0;
    // The code units of a ckLatin1 (bytes) or ckUtf16 (char16_t) cell.
    virtual const char* TextData(const TKvCell& ACell) const = 0;
    // The text of a value as IKvExporter::Record gets it (empty for Null).
    virtual QString Text(int AIndex) const = 0;
    // The whole record as IKvExporter::Record gets it.
    virtual void Values(QVector<TKvExportValue>& AValues) const = 0;
};

// Everything the writers read besides the data: header and footer lines, fonts and the options of
// the formats. The wizard fills it from its pages.
struct TKvExportOptions {
    QStringList HeaderLines;
    QStringList FooterLines;
    TFont HeaderFont; // header lines and captions
    TFont DataFont;   // values

    // HTML
    int HtmlTemplate = 0;   // 0..8
    int HtmlMaxRecords = 0; // records per page, 0: one page
    bool HtmlBoolAsCheckBox = false;

    // XML
    QString XmlEncoding = QStringLiteral("WINDOWS-1251");
    bool XmlStandAlone = false;
    QString XmlVersion = QStringLiteral("1.0");

    // ASCII
    TKvAsciiType AsciiType = atCSV;
    QChar Separator = QLatin1Char(';');
    bool QuoteStrings = true;

    // SQL
    QString SqlTableName;
    bool SqlCreateTable = false;
    QString SqlCommitStatement = QStringLiteral("COMMIT WORK;");
    int SqlCommitRecCount = 0;
    bool SqlCommitAfterScript = true;
    QString SqlNullString = QStringLiteral("NULL");
    QChar SqlStatementTerm = QLatin1Char(';');

    // Clipboard
    int ClipboardExportType = 0; // 0 separated, 1 fixed width
    QChar ClipboardSeparator = QLatin1Char(',');

    // Sheet and table names
    QString SheetName;
    // The printed pages' footer of a sheet, in the spreadsheet's header and footer codes ("&P" the
    // page, "&N" the pages); empty for none.
    QString PageFooter;
};

class IKvExporter {
public:
    virtual ~IKvExporter() = default;
    // Opens the output and writes what comes before the records.
    virtual void Begin(const QVector<TKvExportColumn>& AColumns) = 0;
    // Writes one record: one value per column, in column order.
    virtual void Record(const QVector<TKvExportValue>& AValues) = 0;
    // Writes what follows the records and puts the file in place.
    virtual void End() = 0;
    // Abandons the output: nothing is left under the file name.
    virtual void Stop() = 0;
    // True when Record may run on a thread of its own (Begin, End and Stop always run on the
    // caller's thread, never at the same time as Record).
    virtual bool Threadable() const { return true; }
    // True when the writer would rather take records as stored cells (RecordCells, on the same
    // thread as Record): it spells the plain values itself and gets the same output.
    virtual bool TakesCells() const { return false; }
    // Writes one record given as cells; the same as Record(its values).
    virtual void RecordCells(const IKvCellRow& ARow)
    {
        QVector<TKvExportValue> values;
        ARow.Values(values);
        Record(values);
    }
};

// The writer of a format for a file (ignored by the clipboard). Raises EKvException when the format
// cannot be written on this system (.xls is converted by the office engine, which needs LibreOffice).
std::unique_ptr<IKvExporter> KvCreateExporter(TKvExportFormat AFormat, const QString& AFileName,
                                              const TKvExportOptions& AOptions);

// The defaults of the formats as the wizard sets them up.
TKvExportOptions KvDefaultExportOptions(TKvExportFormat AFormat);

// The format's extension without the dot ("" for the clipboard); the text formats by their type.
QString KvExportExtension(TKvExportFormat AFormat, TKvAsciiType AType = atCSV);

// The nine HTML colour schemes: names and colours.
struct TKvHtmlScheme {
    QString Name;
    QString HeadBackground, HeadText, TableBackground, TableText, OddBackground, PageBackground, Text;
};
const TKvHtmlScheme& KvHtmlScheme(int AIndex);
QStringList KvHtmlSchemeNames();
