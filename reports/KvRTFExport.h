#pragma once
// TKvRTFExport: builds an RTF document in memory line by line and saves it to a file: paragraphs of
// formatted text, page breaks, pictures, and tables with per-cell fonts, colours, borders and merged
// cells. The document can be wrapped between a title and a footer RTF document whose field
// placeholders ("[FIELD]" of OuterData) and date functions are filled. Page and file settings are
// kept as "RTF__" keys of a caller's settings section. Lengths are twips, font sizes points.
//
// Text goes out as 7-bit RTF: letters of code page 1251 as \'hh (the document declares
// \ansicpg1251), characters outside it as \uN.
#include "framework/core/Component.h"
#include "framework/core/Exception.h"
#include "framework/core/Graphics.h"
#include "framework/db/DataSet.h"

#include <QPointer>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>
#include <vector>

class QImage;
class TKvIniFile;


enum TRTFAlign { raLeft, raRight, raCenter, raJustify };
enum TPageOrientation { poBook, poAlbum, poCustom };
enum TCellHidenBorders_ { cbHiddenBottom = 0x1, cbHiddenTop = 0x2, cbHiddenLeft = 0x4, cbHiddenRight = 0x8 };
Q_DECLARE_FLAGS(TCellHidenBorders, TCellHidenBorders_)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCellHidenBorders)

// Errors of the writer: lines joined by CR, the first one "RTF - экспорт.".
class ERTFExportError : public EKvException {
public:
    using EKvException::EKvException;
};

class TRTFPage {
public:
    int MarginLeft = 1300;
    int MarginRight = 600;
    int MarginTop = 600;
    int MarginBottom = 600;

    int PageWidth() const { return FPageWidth; }
    int PageHeight() const { return FPageHeight; }
    TPageOrientation PageOrientation() const { return FPageOrientation; }
    // Sets the size and makes the orientation poCustom.
    void SetPageWidth(int AValue);
    void SetPageHeight(int AValue);
    // poBook: 11906 x 16836, poAlbum: 16838 x 11906, poCustom keeps the size.
    void SetPageOrientation(TPageOrientation AValue);

private:
    int FPageWidth = 11906;
    int FPageHeight = 16836;
    TPageOrientation FPageOrientation = poBook;
};

class TKvRTFExport : public TComponent {
    Q_OBJECT
public:
    explicit TKvRTFExport(QObject* AOwner = nullptr);
    ~TKvRTFExport() override;

    // ---- Settings ----
    QString GlobalPath() const { return FGlobalPath; }
    // An empty value is ignored; one trailing backslash (or slash) is removed.
    void SetGlobalPath(const QString& AValue);
    QString OutPutFile() const { return FFileName; }
    void SetOutPutFile(const QString& AValue) { FFileName = AValue; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& AValue) { FFileName = AValue; }
    TRTFPage& Page() { return FPage; }
    TFont& FontCurrent() { return FFontCurrent; }
    void SetFontCurrent(const TFont& AFont) { FFontCurrent = AFont; }
    TRTFAlign AlignCurrent() const { return FAlignCurrent; }
    void SetAlignCurrent(TRTFAlign AValue) { FAlignCurrent = AValue; }
    TColor BGColorCurrent() const { return FBGColorCurrent; }
    void SetBGColorCurrent(TColor AValue) { FBGColorCurrent = AValue; }
    QString TitlePath() const { return FTitlePath; }
    void SetTitlePath(const QString& AValue) { FTitlePath = AValue; }
    QString FooterPath() const { return FFooterPath; }
    void SetFooterPath(const QString& AValue) { FFooterPath = AValue; }
    TDataSet* OuterData() const { return FOuterData; }
    void SetOuterData(TDataSet* AValue) { FOuterData = AValue; }
    int MaxColumnWidth() const { return FMaxColumnWidth; }
    void SetMaxColumnWidth(int AValue) { FMaxColumnWidth = AValue; }
    bool TBLAutoSize() const { return FAutoSize; }
    void SetTBLAutoSize(bool AValue) { FAutoSize = AValue; }
    int TBLColsCount() const { return FColsCount; }
    int TBLRowsCount() const { return FRowsCount; }
    bool TableMode() const { return FTableMode; }

    void LoadFromFile(const QString& AFileName, const QString& ASectionName);
    void SaveToFile(const QString& AFileName, const QString& ASectionName);
    // The same settings in an image the caller holds (and writes).
    void LoadFromIni(const TKvIniFile& AIni, const QString& ASectionName);
    void SaveToIni(TKvIniFile& AIni, const QString& ASectionName) const;
    // The settings form, modally; true on OK.
    bool EditComponent();

    // ---- Writing (refused while a table is under construction) ----
    void StrWrite(const QString& AText);
    void StrWriteLn(const QString& AText);
    void StrWriteLn();
    void PageBreak();
    void InsertBitmap(const QImage& ABitmap);

    // ---- Tables ----
    void BeginTable(int ACols, int ARows, bool AAutoSize, TRTFAlign AAlign);
    void DefineColumn(int AColumn, int ASize);
    int AddRow(int ACols);
    // AColor -1: no background; ABitmap null: no picture.
    void DefineCell(int ACol, int ARow, const QString& AText, TColor AColor, const QImage* ABitmap,
                    TCellHidenBorders AHiddenBorders);
    void MergeHorz(int ARow, int AFirst, int ALast);
    void MergeVert(int ACol, int AFirst, int ALast);
    // The width of a text in twips (15 a pixel), bounded by MaxColumnWidth; -1 on failure.
    int GetRTFTextLen(const QString& AText, const TFont& AFont) const;
    void EndTable();

    // ---- Output ----
    void ClearBody();
    // The whole document as lines (title, header, font and colour tables, body, footer).
    QStringList BuildRTF();
    // Saves under AFileName with the extension ".rtf" (written atomically) and with AOpen opens it.
    void SaveRTFToFile(const QString& AFileName, bool AOpen);
    void SaveRTFToFile(const char* AFileName, bool AOpen) { SaveRTFToFile(QString::fromUtf8(AFileName), AOpen); }
    // The name from OutPutFile (in GlobalPath when set); with AQuery a save dialog first.
    void SaveRTFToFile(bool AQuery, bool AOpen);
    void GetBuildInFuncs(QStringList* AStrings) const;
    QString GetDescrBuildInFunc(const QString& AFuncName) const;

    const QStringList& Body() const { return FBody; }

    // ---- Helpers shared with the RTF template back end ----
    // A Windows metafile (.wmf, with or without its 22-byte placeable header) as a picture group
    // "{\\pict\\wmetafile8 ...}" followed by "\\par"; AWidth and AHeight (pixels at 96 DPI, -1 for
    // none) size it as PIC_WIDTH and PIC_HEIGHT size a bitmap. Empty when ABytes hold no metafile.
    static QString MetafileToRtf(const QByteArray& ABytes, int AWidth = -1, int AHeight = -1);
    // The picture group of a bitmap (a metafile holding the device-independent bitmap); AProgress
    // gets the stream position and size after each block of 1024 bytes.
    static QString BitmapToRtf(const QImage& ABitmap,
                               const std::function<void(qint64 APos, qint64 ASize)>& AProgress = {});
    // A text as the writer puts it into the document: a backslash before "\", "{" and "}", every
    // line end "\par", every other character as it is (the file's code page makes the letters its
    // bytes). Where RTF would misread that, it is mended: "\par" gets a blank when a Latin letter,
    // a digit, "-" or a blank follows it (AFollowed: text of the document follows the value, so
    // a closing "\par" gets one too); LF alone is a line end as CR is (texts of Linux editors);
    // a character code page 1251 lacks goes as \uN?; other control characters are left out.
    static QString ConvertText(const QString& AText, bool AFollowed = false);
    // Fields of the data set's current record and the built-in date functions in a text.
    QString ExchangeFields(const QString& AText) const;
    QString ProcessBuildInFuncs(const QString& AText) const;

private:
    int FontNumber(const QString& AName);
    int ColorNumber(TColor AColor);
    QString FontWords(const TFont& AFont);
    QString AlignWord(TRTFAlign AAlign) const;
    QString PageWords() const;
    void CheckNotTable() const;
    void ForgetTable();
    QStringList LoadPart(const QString& AFileName, bool ATitle) const;
    [[noreturn]] static void Fail(const QStringList& ALines);

    QString FGlobalPath;
    QString FFileName;
    TRTFPage FPage;
    QStringList FBody;
    TFont FFontCurrent;
    TRTFAlign FAlignCurrent = raLeft;
    TRTFAlign FAlignTable = raLeft;
    TColor FBGColorCurrent = clWhite;
    QStringList FFontsRoll;
    QStringList FColorsRoll;
    // Rows of cells "border words|content"; an undefined cell is empty.
    std::vector<std::vector<std::optional<QString>>> FRows;
    QStringList FCols;
    int FColsCount = 0;
    int FRowsCount = 0;
    bool FTableMode = false;
    bool FAutoSize = true;
    QVector<QStringList> FMergedHorz;
    QVector<QStringList> FMergedVert;
    QString FTitlePath;
    QString FFooterPath;
    QPointer<TDataSet> FOuterData;
    QStringList FBuildInFuncs;
    int FMaxColumnWidth = 0;
};
