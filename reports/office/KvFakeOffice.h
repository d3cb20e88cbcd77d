#pragma once
// An office engine in memory, with the interfaces of the real one, for fast tests of the report
// back ends' decisions. A spreadsheet is a grid of strings (and numbers) per sheet; a text
// document is one string whose tables are written with control characters (see Table()), plus a
// header and a footer. Files are "loaded" from the documents registered under their names; a
// stored document is written as text so that the file exists, and kept for inspection.
#include "reports/office/KvOffice.h"

#include <QHash>
#include <QMap>

namespace KvOffice {

struct TFakeCell {
    QString Text;
    bool IsNumber = false;
    double Value = 0;
    bool Formula = false;
    TCellFormat Format;
    QString NumberFormat; // the code a number was written with
};

struct TFakeSheetData {
    QVector<QVector<QVector<TFakeCell>>> Grid; // [sheet][row][column]
    int Active = 0;
    TCellRect SelectionRect;
    QPoint Cursor{-1, -1}; // the active cell; unset: the selection's first cell
    QStringList Log; // "insert 3 2", "remove 4 1", "copy ...", "store x", "close", "dispatch .uno:X Nr=2"
    bool Closed = false;
    QStringList StoredAs;

    TFakeCell Cell(int ASheet, int ACol, int ARow) const;
    TFakeCell& CellRef(int ASheet, int ACol, int ARow);
    // The sheet's text as rows of cells joined by "|" (trailing empty cells dropped), rows by "\n".
    QString Dump(int ASheet) const;
    // A sheet from rows of cells separated by "|"; numbers are kept as text cells.
    static QVector<QVector<TFakeCell>> FromRows(const QStringList& ARows);
};

struct TFakeTextData {
    QString Body;
    QString Header;
    QString Footer;
    int SelStart = 0;
    int SelEnd = 0;
    QStringList Log;
    bool Closed = false;
    bool AsTemplate = false;
    QStringList StoredAs;
    int BoldShadedRows = 0; // header rows of tables built by AppendTable

    // A table: every row between RowStart and RowEnd, cells separated by "|", the table between
    // TableStart and TableEnd.
    static QString Table(const QVector<QStringList>& ARows);
    static constexpr QChar TableStart = QChar(0x3);
    static constexpr QChar TableEnd = QChar(0x4);
    static constexpr QChar RowStart = QChar(0x1);
    static constexpr QChar RowEnd = QChar(0x2);
    // The body with the table characters shown as "<t>", "</t>", "<r>", "</r>".
    QString Readable() const;
};

class TFakeEngine : public IEngine {
public:
    // Documents that OpenSheet / OpenText load by file name (the name as passed).
    void AddSheet(const QString& AFileName, const TFakeSheetData& AData) { FSheets.insert(AFileName, AData); }
    void AddText(const QString& AFileName, const TFakeTextData& AData) { FTexts.insert(AFileName, AData); }

    std::unique_ptr<ISheetDocument> OpenSheet(const QString& AFileName) override;
    std::unique_ptr<ITextDocument> OpenText(const QString& AFileName, bool AAsTemplate) override;
    std::unique_ptr<ISheetDocument> NewSheet() override;
    std::unique_ptr<ITextDocument> NewText() override;
    void Convert(const QString& ASource, const QString& ATarget) override;
    bool Alive() override { return Running; }
    void Shutdown() override { Running = false; }

    // Every document opened or created, in order (they outlive the documents' objects).
    QVector<std::shared_ptr<TFakeSheetData>> OpenedSheets;
    QVector<std::shared_ptr<TFakeTextData>> OpenedTexts;
    QStringList Conversions; // "source -> target"
    bool Running = true;
    // A call count after which the next document call fails (-1: never), to test error paths.
    int FailAfterCalls = -1;

private:
    QHash<QString, TFakeSheetData> FSheets;
    QHash<QString, TFakeTextData> FTexts;
};

} // namespace KvOffice
