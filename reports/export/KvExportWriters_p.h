#pragma once
// The writers of the export formats (created through KvCreateExporter).
#include "reports/export/KvExportFile_p.h"
#include "reports/export/KvExporter.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;
class QPdfWriter;
class QPainter;

// CSV, DIF, SYLK and Txt.
class TKvAsciiExporter : public IKvExporter {
public:
    TKvAsciiExporter(const QString& AFileName, const TKvExportOptions& AOptions);
    ~TKvAsciiExporter() override;
    void Begin(const QVector<TKvExportColumn>& AColumns) override;
    void Record(const QVector<TKvExportValue>& AValues) override;
    // CSV writes the plain values of stored cells straight into its UTF-8 buffer.
    bool TakesCells() const override;
    void RecordCells(const IKvCellRow& ARow) override;
    void End() override;
    void Stop() override;

    // One CSV field (RFC 4180): quoted when it is a text and quoting is on, or when it holds the
    // separator, a quote or a line end; quotes inside doubled.
    QString CsvField(const QString& AText, bool AIsString) const;
    void AppendCsvField(QString& AOut, const QString& AText, bool AIsString) const;

private:
    void WriteRow(const QVector<TKvExportValue>& AValues, bool ACaptions);
    static QString DifString(const QString& AText);
    static QString SylkString(const QString& AText);
    TKvExportOptions FOptions;
    TKvExportTarget FTarget;
    std::unique_ptr<TKvTextStream> FStream;
    QVector<TKvExportColumn> FColumns;
    QVector<int> FWidths;
    int FRow = 0;
    QString FLine;
    QVector<QString> FCellTexts; // RecordCells: the texts it asked the row for
    // DateToStr of the days met lately (a date column comes back to its days): made once a day.
    struct TDayText {
        double Day = -1e300;
        QString Text;
    };
    std::vector<TDayText> FDayTexts;
    const QString& DayText(double ADate);
};

class TKvHtmlExporter : public IKvExporter {
public:
    TKvHtmlExporter(const QString& AFileName, const TKvExportOptions& AOptions);
    ~TKvHtmlExporter() override;
    void Begin(const QVector<TKvExportColumn>& AColumns) override;
    void Record(const QVector<TKvExportValue>& AValues) override;
    void End() override;
    void Stop() override;
    // Page 1 is the file itself, page n "<name>_n.<ext>" beside it.
    QString PageFileName(int APage) const;

private:
    void StartPage();
    void EndPage();
    QString Navigation() const;
    TKvExportOptions FOptions;
    QString FFileName;
    std::vector<std::unique_ptr<TKvExportTarget>> FTargets;
    std::unique_ptr<TKvTextStream> FStream;
    QVector<TKvExportColumn> FColumns;
    int FPage = 0;
    int FPageRows = 0;
};

class TKvXmlExporter : public IKvExporter {
public:
    TKvXmlExporter(const QString& AFileName, const TKvExportOptions& AOptions);
    ~TKvXmlExporter() override;
    void Begin(const QVector<TKvExportColumn>& AColumns) override;
    void Record(const QVector<TKvExportValue>& AValues) override;
    void End() override;
    void Stop() override;

private:
    TKvExportOptions FOptions;
    TKvExportTarget FTarget;
    std::unique_ptr<TKvTextStream> FStream;
    QVector<TKvExportColumn> FColumns;
    bool FCp1251 = true;
};

class TKvSqlExporter : public IKvExporter {
public:
    TKvSqlExporter(const QString& AFileName, const TKvExportOptions& AOptions);
    ~TKvSqlExporter() override;
    void Begin(const QVector<TKvExportColumn>& AColumns) override;
    void Record(const QVector<TKvExportValue>& AValues) override;
    void End() override;
    void Stop() override;

    // A name as written: plain names as they are, others in double quotes with quotes doubled.
    static QString Identifier(const QString& AName);
    // A value as an SQL literal: the null text, a number, TRUE/FALSE, or a quoted text.
    QString Literal(const TKvExportValue& AValue, TFieldType AType) const;
    static QString SqlType(const TKvExportColumn& AColumn);

private:
    TKvExportOptions FOptions;
    TKvExportTarget FTarget;
    std::unique_ptr<TKvTextStream> FStream;
    QVector<TKvExportColumn> FColumns;
    QString FTable, FInsert, FTerm;
    qint64 FCount = 0;
};

class TKvClipboardExporter : public IKvExporter {
public:
    explicit TKvClipboardExporter(const TKvExportOptions& AOptions) : FOptions(AOptions) {}
    bool Threadable() const override { return false; }
    void Begin(const QVector<TKvExportColumn>& AColumns) override;
    void Record(const QVector<TKvExportValue>& AValues) override;
    void End() override;
    void Stop() override;

private:
    TKvExportOptions FOptions;
    QVector<TKvExportColumn> FColumns;
    QList<QStringList> FRows;
};

// .xlsx through libxlsxwriter in its constant-memory mode.
class TKvXlsxExporter : public IKvExporter {
public:
    TKvXlsxExporter(const QString& AFileName, const TKvExportOptions& AOptions);
    ~TKvXlsxExporter() override;
    void Begin(const QVector<TKvExportColumn>& AColumns) override;
    void Record(const QVector<TKvExportValue>& AValues) override;
    void End() override;
    void Stop() override;

protected:
    lxw_format* Format(const TFont& AFont, bool ABold, const char* ANumFormat);
    TKvExportOptions FOptions;
    std::unique_ptr<TKvExportTarget> FTarget;
    QTemporaryDir FTempDir;
    lxw_workbook* FBook = nullptr;
    lxw_worksheet* FSheet = nullptr;
    lxw_format *FCaption = nullptr, *FHeader = nullptr, *FText = nullptr, *FNumber = nullptr, *FMoney = nullptr,
               *FDate = nullptr, *FDateTime = nullptr, *FTime = nullptr;
    QVector<lxw_format*> FColumnFormats; // the format of each column's numbers
    QVector<TKvExportColumn> FColumns;
    QVector<double> FWidths;
    int FRow = 0;
};

// .xls: the same workbook written as .xlsx and converted by the office engine (LibreOffice).
class TKvXlsExporter : public IKvExporter {
public:
    TKvXlsExporter(const QString& AFileName, const TKvExportOptions& AOptions);
    ~TKvXlsExporter() override;
    void Begin(const QVector<TKvExportColumn>& AColumns) override;
    void Record(const QVector<TKvExportValue>& AValues) override;
    void End() override;
    void Stop() override;

private:
    QString FFileName;
    QTemporaryDir FWork;
    std::unique_ptr<TKvXlsxExporter> FXlsx;
};

// Word 2007 (.docx), ODT and ODS: the document's XML streamed into a work file, then zipped.
class TKvZipXmlExporter : public IKvExporter {
public:
    enum TKind { zkDocx, zkOdt, zkOds };
    TKvZipXmlExporter(TKind AKind, const QString& AFileName, const TKvExportOptions& AOptions);
    ~TKvZipXmlExporter() override;
    void Begin(const QVector<TKvExportColumn>& AColumns) override;
    void Record(const QVector<TKvExportValue>& AValues) override;
    void End() override;
    void Stop() override;

private:
    QString DocxParagraph(const QString& AText, const TFont& AFont, bool ABold) const;
    QString DocxCell(const QString& AText, const TFont& AFont, bool ABold, bool ARight) const;
    QString OdfText(const QString& AText) const;
    QString OdfCell(const TKvExportValue& AValue, TFieldType AType, const QString& AStyle) const;
    QString OdfRowOfText(const QString& AText, const QString& AStyle) const;
    QString OdfStyles() const;
    TKind FKind;
    TKvExportOptions FOptions;
    TKvExportTarget FTarget;
    QTemporaryDir FWork;
    std::unique_ptr<TKvTextStream> FStream;
    QVector<TKvExportColumn> FColumns;
    QStringList FCellStyles; // ODS: the cell style of each column (numbers with their display format)
};

// PDF page by page with QPdfWriter.
class TKvPdfExporter : public IKvExporter {
public:
    TKvPdfExporter(const QString& AFileName, const TKvExportOptions& AOptions);
    ~TKvPdfExporter() override;
    // Painting stays on the thread that began the document.
    bool Threadable() const override { return false; }
    void Begin(const QVector<TKvExportColumn>& AColumns) override;
    void Record(const QVector<TKvExportValue>& AValues) override;
    void End() override;
    void Stop() override;

private:
    void NewPage();
    void DrawCaptions();
    void DrawLines(const QStringList& ALines);
    int RowHeight(const QStringList& ATexts, const QFont& AFont) const;
    void DrawRow(const QStringList& ATexts, const QFont& AFont, bool ACaptions);
    TKvExportOptions FOptions;
    TKvExportTarget FTarget;
    std::unique_ptr<QFile> FFile;
    std::unique_ptr<QPdfWriter> FWriter;
    std::unique_ptr<QPainter> FPainter;
    QVector<TKvExportColumn> FColumns;
    QVector<int> FX, FW;
    int FY = 0, FPageWidth = 0, FPageHeight = 0, FPageNo = 0;
    bool FStarted = false;
};

// dBase III through shapelib, code page 1251 declared in the header.
class TKvDbfExporter : public IKvExporter {
public:
    TKvDbfExporter(const QString& AFileName, const TKvExportOptions& AOptions);
    ~TKvDbfExporter() override;
    void Begin(const QVector<TKvExportColumn>& AColumns) override;
    void Record(const QVector<TKvExportValue>& AValues) override;
    void End() override;
    void Stop() override;
    // Field names of dBase: at most 10 bytes, upper case, unique.
    static QList<QByteArray> FieldNames(const QVector<TKvExportColumn>& AColumns);

private:
    void Close();
    TKvExportOptions FOptions;
    TKvExportTarget FTarget;
    void* FDbf = nullptr; // DBFHandle
    QVector<TKvExportColumn> FColumns;
    QVector<int> FWidths;
    int FRow = 0;
};

// Word (.rtf): a table streamed row by row, text escaped by the RTF writer of the reports.
class TKvRtfExporter : public IKvExporter {
public:
    TKvRtfExporter(const QString& AFileName, const TKvExportOptions& AOptions);
    ~TKvRtfExporter() override;
    void Begin(const QVector<TKvExportColumn>& AColumns) override;
    void Record(const QVector<TKvExportValue>& AValues) override;
    void End() override;
    void Stop() override;

private:
    QString Row(const QStringList& ATexts, bool ACaptions) const;
    QString Text(const QString& AText) const;
    TKvExportOptions FOptions;
    TKvExportTarget FTarget;
    std::unique_ptr<TKvTextStream> FStream;
    QVector<TKvExportColumn> FColumns;
    QString FRowHead;
};
