#pragma once
// The spreadsheet back ends of the template reports: TKvExcelReport (report type Excel: .xls and
// .xlsx workbooks) and TKvOpenOfficeReport (report type OpenOffice: .ods documents), both served by
// LibreOffice Calc through the office engine. They differ only in how a group's text is read.
//
// The sheets are filled one after another (all, or those of ExportedSheets). A roll section is the
// rectangle from the cell holding "[ROLLTEXT.S]" to the cell holding "[/ROLLTEXT.S]"; for each
// record the section's rows are copied (with formats and formulas) into new rows right below it
// before it is filled, and the copy left over after the last record is removed again, so the
// number of copies follows the records that really come, not a record count. A number field's
// value that fills its cell alone (once the section's markers are gone) is written as a number with
// the number format that shows it as the window does (the field's display format: its decimals and
// grouping), so every cell of the field is a number and sums take them all; any other value, and a
// value within a longer text, is written as text, never as a number or a formula. Tags with CELL
// and SHEET write their value into that cell of that sheet.
#include "reports/KvOfficeReport.h"
#include "reports/KvOpenOffice.h"

#include <QHash>
#include <QPoint>

class TKvSheetReport : public TKvOfficeReport {
    Q_OBJECT
public:
    explicit TKvSheetReport(QObject* AOwner = nullptr);
    ~TKvSheetReport() override;

    void ResetSelectionRange() override;
    bool FillText(const QString& aTagStart, const QString& aTagEnd, const QString& MetaSourceName,
                  TDataSet* aDataSet) override;
    void ReplaceTag(TTag* aTag, const QString& aValue, bool AEscapeFlag) override;
    void GroupBy(const QString& aSourceName) override;
    void ResetGroup() override { FGroupStr.clear(); }
    void InsertStringInCell(const QString& AStr, const QString& ACell, int ANumSheet) override;
    void CreateTemplate() override;
    void OpenDoc(const QString& AFileName) override;
    void OpenTemplateDoc(const QString& AFileName) override;
    void SaveDocument(const QString& AFileName) override;
    void InsertTag(const QString& ATag) override;
    void InsertRollTags(const QString& ATagStart, const QString& ATagEnd) override;

    KvOffice::ISheetDocument* Document() const { return Doc(); }
    // The number (from 1) of the sheet being filled.
    virtual int SheetIndex() const { return FSheetIndex; }
    // The rectangle between the first cells holding the two markers (outside the values written
    // there); false when one is missing.
    bool FindInterval(const QString& ATagStart, const QString& ATagEnd, KvOffice::TCellRect* ARect);
    // Replaces AFindStr in every text cell of ARange (the active sheet when null); the number of
    // cells changed. ANumber: the replacement is that number's value (a cell left holding only it
    // becomes the number).
    int FindAndReplace(const KvOffice::TCellRect* ARange, const QString& AFindStr, const QString& AReplaceStr,
                       const TTagNumber* ANumber = nullptr);
    // Writes a cell's new text: the number a tag put there when the text is that number's value
    // alone, else the text.
    void WriteValue(int ACol, int ARow, const QString& AValue);

protected:
    void RaiseNotInstalled(const QString& ADetails) override;
    // The open document, or null.
    virtual KvOffice::ISheetDocument* Doc() const { return FDoc.get(); }
    KvOffice::IDocument* CurrentDocument() const override { return Doc(); }
    // Sheet number AIndex (from 1) becomes the one filled.
    virtual void SelectSheet(int AIndex);
    // The text of a cell named as "B5" on the sheet being filled; a name that is no cell is
    // reported ("Не могу найти ячеку: ").
    virtual void WriteNamedCell(const QString& ACell, const QString& AStr);
    // The wizard's new template: an empty document, and the texts written into it.
    virtual void NewTemplateDocument();
    virtual void PutText(int ACol, int ARow, const QString& AText);
    void DropDocument() override;
    // The sheets one after another, the first one active at the end.
    void FillRun() override;
    // The group's text: cells row by row (Excel) or column by column (Calc).
    virtual bool GroupTextByRows() const = 0;
    // The wizard's template laid out as Excel's: an item's end marker in the row right after its
    // lines, in the last column used, and the next item below that row.
    virtual bool ExcelTemplateLayout() const { return false; }
    // The editor's tag with several cells selected: into the active cell (Excel), or nowhere (Calc).
    virtual bool TagAtActiveCell() const { return false; }

    // The section being filled, read at once: its tags are replaced here and the changed cells
    // written when the record is done (each call to the office process costs a round trip).
    struct TBlockCache {
        bool Active = false;
        KvOffice::TCellRect Rect;
        QVector<KvOffice::TCellContent> Cells;
        QVector<bool> Dirty;
    };
    void LoadBlock(const KvOffice::TCellRect& ARect);
    // Writes the changed cells and lets the calls go to the document again.
    void FlushBlock();

    // The cells of the active sheet that a number tag filled, until their source's groups are done
    // (a group's markers around a value leave it only then).
    struct TNumberCell {
        double Value = 0;
        QString Format;
        QString Shown; // the value's text put in the cell
    };
    void NoteNumber(int ACol, int ARow, const TTagNumber& ANumber, const QString& AShown);

    // The stretches of a cell's text that are values the fill wrote (start, length): a tag's text
    // there is data, never a tag, for this record's later tags and for every later pass over the
    // sheet. Kept per cell of the sheet being filled; the rows the fill inserts, copies and
    // removes take them along.
    struct TValueSpan {
        int Start = 0;
        int Length = 0;
    };
    using TValueSpans = QVector<TValueSpan>;
    // Replaces AFind (without case) in AText, the text of cell (ACol, ARow), outside its value
    // stretches by AWith, which becomes one; the number replaced.
    int ReplaceInCell(int ACol, int ARow, QString& AText, const QString& AFind, const QString& AWith);
    // Whether the stretch (AStart, ALength) of a cell's text overlaps one of its values.
    static bool InValue(const TValueSpans& ASpans, int AStart, int ALength);
    // The first cell of the active sheet, row by row, that holds AMarker outside its values: a
    // value never opens, closes or splits a section or a group.
    bool FindMarker(const QString& AMarker, QPoint* ACell);
    // The whole text of a cell is a value (a CELL tag's).
    void MarkWholeValue(int ACol, int ARow, int ALength);
    // The document's row operations, the value stretches moved along.
    void InsertSheetRows(int ARow, int ACount);
    void RemoveSheetRows(int ARow, int ACount);
    void CopySheetRange(const KvOffice::TCellRect& ASource, int ACol, int ARow);

    std::unique_ptr<KvOffice::ISheetDocument> FDoc;
    QHash<QPoint, TValueSpans> FValueSpans;
    TBlockCache FBlock;
    QHash<QPoint, TNumberCell> FNumbers;
    KvOffice::TCellRect FSelection;
    bool FHasSelection = false;
    QString FGroupStr;
    int FSheetIndex = 1;
};

class TKvExcelReport : public TKvSheetReport {
    Q_OBJECT
public:
    explicit TKvExcelReport(QObject* AOwner = nullptr) : TKvSheetReport(AOwner) {}

protected:
    bool GroupTextByRows() const override { return true; }
    bool ExcelTemplateLayout() const override { return true; }
    bool TagAtActiveCell() const override { return true; }
    bool ShowsFill() const override { return VisibleExport(); }
};

// The Calc back end does its document work through the spreadsheet service it owns (OpenOffice):
// a run connects, opens a copy of the template there (in the hidden session, with "Отображать
// процесс" too: the stored output is shown by the desktop's program), chooses each sheet with the service's SetSheetIndex, writes a CELL tag's
// cell by name and stores the output with its SaveAsFile; the wizard's template is a new document
// of the service written cell by cell. The service is let go (Disconnect) when the back end closes.
class TKvOpenOfficeReport : public TKvSheetReport {
    Q_OBJECT
public:
    explicit TKvOpenOfficeReport(QObject* AOwner = nullptr);
    ~TKvOpenOfficeReport() override;

    TKvOpenOffice* OpenOffice() const { return FOpenOffice; }
    bool Connect() { return FOpenOffice->Connect(); }
    bool Disconnect() { return FOpenOffice->Disconnect(); }
    int SheetIndex() const override { return FOpenOffice->SheetIndex(); }
    // Shows or hides the document's window, only while the run is active.
    void SetVisible(bool AValue);

    void Open() override;
    void OpenDoc(const QString& AFileName) override;
    // A missing template is made first: an empty document stored under the name (in the format of
    // its extension, else Calc's own); then the file itself is opened in the visible session.
    void OpenTemplateDoc(const QString& AFileName) override;
    void OpenEditTemplate() override;
    void EditTemplate() override;
    // The service stores a copy; without a document it says "Нет документа", nothing stored.
    void SaveDocument(const QString& AFileName) override;
    void Close() override;
    void CreateTemplate() override;
    void Show() override { SetVisible(true); }

protected:
    bool GroupTextByRows() const override { return false; }
    bool ShowsFill() const override { return false; }
    KvOffice::ISheetDocument* Doc() const override { return FOpenOffice->Document(); }
    void DropDocument() override;
    void SelectSheet(int AIndex) override;
    void WriteNamedCell(const QString& ACell, const QString& AStr) override;
    void NewTemplateDocument() override;
    void PutText(int ACol, int ARow, const QString& AText) override;
    // The run's output name has had its macros replaced already: a value that reads like a macro
    // is not replaced a second time.
    QString StoreName(const QString& AFileName) const override { return AFileName; }

private:
    TKvOpenOffice* FOpenOffice; // owned (a child component)
};
