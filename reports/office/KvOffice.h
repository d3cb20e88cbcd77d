#pragma once
// The office engine: word-processor and spreadsheet documents driven through an office suite
// (LibreOffice, through its UNO API). The report back ends see only the narrow interfaces below;
// the real engine lives in its own shared library (libkvoffice_uno.so beside the program's
// libraries), loaded the first time a document is needed, so the programs start and run without
// LibreOffice. Tests put a fake engine in its place (KvFakeOffice.h).
//
// A session is a private soffice process per user and process: its own profile in the user's
// application-data folder, reached over a named pipe (never a TCP port). It starts on first use,
// is started again when it has died, and ends when the program ends. Documents are loaded with
// macros off and without updating links, hidden unless the session is the visible one that the
// report editor opens templates in (and a report shown while it fills runs in). Nothing outside
// the documents the engine opened is touched.
#include "framework/core/Exception.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace KvOffice {

// Any failure of the office suite or of a document call.
class EKvOfficeError : public EKvException {
public:
    using EKvException::EKvException;
};
// The office suite (or the engine's library) is not installed.
class EKvOfficeNotInstalled : public EKvOfficeError {
public:
    using EKvOfficeError::EKvOfficeError;
};

// The Debian packages that bring the engine.
QString InstallHint();

// ---- Documents ----

// A named argument of an office call (a text, a number or a flag).
struct TPropertyValue {
    QString Name;
    QVariant Value;
};

class IDocument {
public:
    virtual ~IDocument() = default;
    // Stores a copy under AFileName with the filter of its lower-cased extension (FilterFor);
    // an existing file is replaced. The document itself keeps its own location.
    virtual void Store(const QString& AFileName) = 0;
    // Closes the document without saving. Nothing else of the session is touched. Idempotent.
    virtual void Close() = 0;
    // Brings the document's window to the front (in a visible session).
    virtual void Show() = 0;
    // Hides the document's window (in a visible session); the document stays open.
    virtual void Hide() = 0;
    // Locks (or unlocks) the document's views while it is being filled.
    virtual void LockControllers(bool ALock) = 0;
    // The document is still open in a running session.
    virtual bool IsOpen() = 0;
    // Runs a command of the office's own (".uno:JumpToTable") on the document's window, with its
    // arguments; a document of the hidden session has no window, and nothing is run there.
    // EKvOfficeError when the office refuses it.
    virtual void Dispatch(const QString& ACommand, const QVector<TPropertyValue>& AArgs) = 0;
};

// Cells are counted from 0: column, row. A rectangle holds its corners (inclusive).
struct TCellRect {
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;
    bool IsEmpty() const { return Right < Left || Bottom < Top; }
    int Rows() const { return Bottom - Top + 1; }
    int Columns() const { return Right - Left + 1; }
    bool Contains(int ACol, int ARow) const { return ACol >= Left && ACol <= Right && ARow >= Top && ARow <= Bottom; }
    bool operator==(const TCellRect& A) const
    {
        return Left == A.Left && Top == A.Top && Right == A.Right && Bottom == A.Bottom;
    }
};

struct TCellContent {
    QString Text;   // a text cell's text (a number cell's text is not needed)
    bool Formula = false;
    bool Number = false;
};

struct TCellFormat {
    bool Bold = false;
    int Background = -1; // RGB, -1 leaves it
    bool Borders = false; // black lines on the four sides of every cell
    int BorderWidth = 2;  // their width in hundredths of a millimetre
};

class ISheetDocument : public IDocument {
public:
    virtual int SheetCount() = 0;
    // The sheet (from 0) that the calls below address; it also becomes the one shown.
    virtual void SetActiveSheet(int AIndex) = 0;
    virtual int ActiveSheet() = 0;
    // The first cell of the active sheet whose text holds AText (literally, without case),
    // searched row by row; false when there is none.
    virtual bool FindFirst(const QString& AText, QPoint* ACell) = 0;
    // Every cell of the active sheet (or of AWithin) whose text holds AText, row by row.
    virtual QVector<QPoint> FindAll(const QString& AText, const TCellRect* AWithin = nullptr) = 0;
    // The cell's text as shown (a number as its text).
    virtual QString CellText(int ACol, int ARow) = 0;
    // A text cell (never read as a formula or a number).
    virtual void SetCellText(int ACol, int ARow, const QString& AText) = 0;
    // A number cell. AFormat is a number format code in the spreadsheet's common notation ("," between
    // groups of thousands, "." before the decimals: "#,##0.00"), shown with this system's separators
    // (a space between the groups, a comma before the decimals: "1 115,55"); empty keeps the cell's
    // own format.
    virtual void SetCellValue(int ACol, int ARow, double AValue, const QString& AFormat = QString()) = 0;
    // The cells of a block row by row, read at once.
    virtual QVector<TCellContent> ReadCells(const TCellRect& ARange) = 0;
    // Whether the cell holds a number.
    virtual bool CellIsNumber(int ACol, int ARow) = 0;
    // Whether the cell holds a formula (the fill leaves formulas alone).
    virtual bool IsFormula(int ACol, int ARow) = 0;
    // ACount empty rows before row ARow; what was below moves down, references follow.
    virtual void InsertRows(int ARow, int ACount) = 0;
    virtual void RemoveRows(int ARow, int ACount) = 0;
    // Copies the block with its contents, formats and formulas so that its top-left corner lands
    // on (ACol, ARow).
    virtual void CopyRange(const TCellRect& ASource, int ACol, int ARow) = 0;
    virtual void FormatCells(const TCellRect& ARange, const TCellFormat& AFormat) = 0;
    // The selected cells of the active sheet in the document's view (an empty rectangle without one).
    virtual TCellRect Selection() = 0;
    // The active cell of the document's view (column, row): the one the cursor is in, also within a
    // selection of several cells; (-1, -1) when the view does not tell.
    virtual QPoint ActiveCell() = 0;
};

// A place in a text document: a stretch of the body, or rows of a table. Ranges follow the
// document's changes (they are anchored in it).
class ITextRange {
public:
    virtual ~ITextRange() = default;
};
using TTextRange = std::shared_ptr<ITextRange>;

class ITextDocument : public IDocument {
public:
    // The first occurrence of AText (literal, without case) in the body, or inside AWithin; null
    // when there is none.
    virtual TTextRange Find(const QString& AText, const TTextRange& AWithin = nullptr) = 0;
    // From the start of AFrom to the end of ATo; AFrom in a table's cell and ATo after that table:
    // from AFrom's row on, as a word processor extends such a range.
    virtual TTextRange Span(const TTextRange& AFrom, const TTextRange& ATo) = 0;
    // The rows of the table holding AStart's beginning, from its row down to the row of AEnd (or
    // the table's last row when AEnd lies outside the table), or ARowCount rows when that is
    // given; null when AStart is not in a table.
    virtual TTextRange TableRows(const TTextRange& AStart, const TTextRange& AEnd, int ARowCount = 0) = 0;
    // The number of tables of the body that the stretch from AStart to AEnd holds (a table that
    // holds either of them counts).
    virtual int TableCount(const TTextRange& AStart, const TTextRange& AEnd) = 0;
    // The number of rows of a range of TableRows.
    virtual int RowCount(const TTextRange& ARows) = 0;
    // Whether AEnd lies in the table of ARows.
    virtual bool InTable(const TTextRange& ARows, const TTextRange& AEnd) = 0;
    virtual QString Text(const TTextRange& ARange) = 0;
    // Replaces every occurrence of AFind (literal, without case) inside ARange (the whole body
    // when null) by AWith as it is; the number replaced.
    virtual int Replace(const TTextRange& ARange, const QString& AFind, const QString& AWith) = 0;
    // The same in the header and the footer of the first page; the number replaced.
    virtual int ReplaceInHeaderFooter(const QString& AFind, const QString& AWith) = 0;
    // A copy of ARange with its formatting right after it (table rows: new rows below them).
    virtual void CopyAfter(const TTextRange& ARange) = 0;
    virtual void Delete(const TTextRange& ARange) = 0;
    // Building a new document: a paragraph, or a table whose first row is bold on yellow.
    virtual void AppendParagraph(const QString& AText) = 0;
    virtual void AppendTable(const QVector<QStringList>& ARows) = 0;
    // Inserts ABefore before the view's selection and AAfter after it.
    virtual void InsertAtSelection(const QString& ABefore, const QString& AAfter = QString()) = 0;
};

// ---- Engine ----

class IEngine {
public:
    virtual ~IEngine() = default;
    // Loads a copy of the file to work on (the file itself is not changed); a text document
    // AAsTemplate becomes a new untitled document based on it.
    virtual std::unique_ptr<ISheetDocument> OpenSheet(const QString& AFileName) = 0;
    virtual std::unique_ptr<ITextDocument> OpenText(const QString& AFileName, bool AAsTemplate) = 0;
    // A run's document: a private copy of the file loaded (a text document as a new document based
    // on it), also in the visible session, where the user watches it fill; so the file itself never
    // becomes the document, and no other window that shows the file is touched. (The hidden
    // session loads such copies anyway.)
    virtual std::unique_ptr<ISheetDocument> OpenSheetCopy(const QString& AFileName) { return OpenSheet(AFileName); }
    virtual std::unique_ptr<ITextDocument> OpenTextCopy(const QString& AFileName) { return OpenText(AFileName, true); }
    virtual std::unique_ptr<ISheetDocument> NewSheet() = 0;
    virtual std::unique_ptr<ITextDocument> NewText() = 0;
    // Loads ASource and stores it as ATarget in the format of ATarget's extension.
    virtual void Convert(const QString& ASource, const QString& ATarget) = 0;
    // The session is running (it is not started by this call).
    virtual bool Alive() = 0;
    // Ends the session and its process.
    virtual void Shutdown() = 0;
};

// The document kinds that choose between filters of the same extension.
enum TDocKind { dkText, dkSheet };

// The store filter for a file name's lower-cased extension and the kind of document, and its
// options (empty when it has none). EKvOfficeError for an extension the engine does not write.
struct TFilter {
    QString Name;
    QString Options;
};
TFilter FilterFor(const QString& AFileName, TDocKind AKind);
// The kind of document a file name's extension holds (text for anything else).
TDocKind KindOf(const QString& AFileName);
// The kind of document a target name is written from: a spreadsheet for the spreadsheet formats
// (.xls, .xlsx, .ods, .csv), else text.
TDocKind TargetKind(const QString& AFileName);
// The import filter that loads ASource as a document of AKind where the office would choose
// another (an HTML or CSV file as a spreadsheet); empty to let the office detect it.
TFilter ImportFilterFor(const QString& ASource, TDocKind AKind);

// "B5" as column 1, row 4; false for anything else.
bool ParseCellName(const QString& AName, int* ACol, int* ARow);

// ---- The process-wide engines ----

// The headless engine of the reports; loads the real engine's library on first use.
// EKvOfficeNotInstalled when it or LibreOffice is missing.
IEngine* Engine();
// The visible engine in which templates are edited.
IEngine* EditEngine();
// Whether the visible engine exists and its session runs.
bool EditSessionRunning();
// Replaces the engines (tests; a null one acts as not installed); the caller keeps ownership.
void SetEngines(IEngine* AHeadless, IEngine* AVisible);
// Back to the real engines.
void ResetEngines();
// Ends the sessions (also done when the application ends).
void Shutdown();

// Converts a file into another format through the headless engine: ATarget's extension chooses
// the format (.xls, .xlsx, .ods, .csv, .doc, .docx, .rtf, .odt, .txt, .pdf). The target is written
// through a temporary file in its folder and renamed into place; the source is not changed.
void ConvertFile(const QString& ASource, const QString& ATarget);

// After the engine failed with AError to store ATemp, the scratch file in ATarget's folder: removes
// it and the lock file LibreOffice made for it, and raises "Недостаточно места на диске" with
// ATarget when the disk is what failed: LibreOffice says so ("Class:Space"), or that folder's disk
// has no room left, or, for any other error of the store, the same document stored again by
// AStoreAgain into a scratch file of the user's temporary folder takes more room than that disk
// has left (a disk that filled part-way through the write has its blocks back once
// the scratch file is gone). Returns otherwise, for the caller to pass the engine's error on.
void StoreFailed(const QString& ATemp, const QString& ATarget, const QString& AError = QString(),
                 const std::function<void(const QString&)>& AStoreAgain = {});

// Takes every macro library out of the OpenDocument package AFile: the parts under "Basic/",
// "Dialogs/" and "Scripts/" and their entries in "META-INF/manifest.xml", whatever the manifest
// lists for them (folder entries too). The package is rewritten whole and renamed into place; a
// file that is no OpenDocument package, or one without such parts, stays as it is. Raises
// EKvOfficeError when the package cannot be read or written.
void RemovePackageMacros(const QString& AFile);

} // namespace KvOffice
