#pragma once
// TCubeExport: writes the whole cube table (column and row headers, values and totals, with merged
// header cells) as one HTML file: a title table and a styled data table. The cube component gives
// the file the extension "xls", "doc" or "htm" so that a spreadsheet, a word processor or a browser
// opens the same document. Values are written as the grid shows them: as they are or as
// percentages of the column or row totals. Texts are HTML-escaped; the file is replaced atomically.
#include "cube/CubeCommon.h"
#include "framework/core/Component.h"
#include "framework/core/Events.h"
#include "framework/core/Graphics.h"

#include <QPointer>

class TCubeEngine;

// The attributes of the document's meta element.
QString& CubeExportMeta();

class TCubeExport : public TComponent {
    Q_OBJECT
public:
    explicit TCubeExport(QObject* AOwner = nullptr);

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& v) { FFileName = v; }
    TCubeEngine* CubeEngine() const { return FCubeEngine; }
    void SetCubeEngine(TCubeEngine* v) { FCubeEngine = v; }
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }
    const QString& Meta() const { return FMeta; }
    void SetMeta(const QString& v) { FMeta = v; }
    TColor ColorCell() const { return FColorCell; }
    void SetColorCell(TColor v) { FColorCell = v; }
    TColor ColorHeader() const { return FColorHeader; }
    void SetColorHeader(TColor v) { FColorHeader = v; }
    TColor ColorResult() const { return FColorResult; }
    void SetColorResult(TColor v) { FColorResult = v; }
    TCubeGridCasesShowMethod CaseShowAs() const { return FCaseShowAs; }
    void SetCaseShowAs(TCubeGridCasesShowMethod v) { FCaseShowAs = v; }

    TNotifyEvent OnExportRow;
    TNotifyEvent AfterExport;
    TNotifyEvent BeforeExport;

    // Writes FileName; false without an engine or when the file could not be written (the
    // previous file, if any, is then left as it was).
    bool Execute();
    // Why the last Execute failed (the file and the system's reason); empty after a success.
    const QString& LastError() const { return FLastError; }
    // The value cell (ACol, ARow) of the value view as the method shows it.
    virtual double CellByType(int ACol, int ARow, TCubeGridCasesShowMethod ACasesShowMethod) const;

    // The line builders (each gives one line without its end).
    static QString TagLine(int indent, const QString& name, bool closing, const QString& attributes = QString());
    static QString StyleLine(int indent, const QString& name, TColor background, TColor text, bool bold,
                             TAlignment alignment);
    static QString CellLine(int indent, const QString& attributes, const QString& text);
    // The text of a value cell: fixed with two decimals, 15 significant digits and the exponent
    // from 10^15 on.
    static QString CellText(double AValue);
    // RRGGBB of a colour (system colours through their fixed values).
    static QString HtmlColor(TColor color);
    // The text with &, <, >, " escaped, and characters code page 1251 cannot hold as references:
    // titles and header texts come from the data, and a "<" there would be taken as markup and
    // break or rewrite the document.
    static QString Escape(const QString& text);

private:
    QString BuildDocument();

    QString FFileName;
    QString FLastError;
    QPointer<TCubeEngine> FCubeEngine;
    QString FTitle;
    QString FMeta;
    TColor FColorCell = clWindow;
    TColor FColorHeader = 0xC0C0C0;
    TColor FColorResult = clInfoBk;
    TCubeGridCasesShowMethod FCaseShowAs = csmValues;
    int FVisibleCaseCount = 0;
};
