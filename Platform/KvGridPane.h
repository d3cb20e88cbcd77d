#pragma once
// TKvGridPane: what a grid in a data window owns. The grid window has one pane, the master-detail
// window two (master and detail). A pane holds the data grid, its data source (the window's meta
// source through the window-source seam), the button table with its numbering, the admin-mode
// button editor and the button timer, the record editor, the user filter, the drill-down link and
// the stored procedure of its buttons, and the section of its column layout in the layout copies.
// The window creates the parts it needs in its constructor and keeps its own logic; the pane does
// what is the same for every grid.
#include "Platform/KvGridWindowSource.h"
#include "framework/core/Events.h"
#include "foundation/search/FindColumnType.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QFont;
class QObject;
class TDataSet;
class TKvButtonsConfig;
class TKvButtonsTimer;
class TKvDataWindow;
class TKvDBGrid;
class TKvIniClientDataSet;
class TKvIniFile;
class TKvMetaFilter;
class TKvMetaLink;
class TKvMetaSource;
class TKvStoredProc;

class TKvGridPane {
public:
    // A pane of AWindow over AGrid (created by the window, owned by it as a child widget); the
    // pane deletes the grid and the user filter before the window's sources go.
    TKvGridPane(TKvDataWindow* AWindow, TKvDBGrid* AGrid, const QString& ALayoutSection);
    ~TKvGridPane();
    TKvGridPane(const TKvGridPane&) = delete;
    TKvGridPane& operator=(const TKvGridPane&) = delete;

    TKvDBGrid* Grid = nullptr;
    IKvWindowSource* Source = nullptr;
    TKvIniClientDataSet* Buttons = nullptr;
    TKvButtonsConfig* ButtonsEditor = nullptr;
    TKvButtonsTimer* Timer = nullptr;
    std::unique_ptr<IKvRecordEditor> Editor;
    // The user filter (over a meta source).
    TKvMetaFilter* Filter = nullptr;
    // The drill-down parameters and the stored procedure of the pane's buttons (over a meta source).
    TKvMetaLink* MetaLink = nullptr;
    TKvStoredProc* StoredProc = nullptr;
    // The first "AUTO" button's action, pressed once the window is ready.
    QAction* AutoAction = nullptr;
    // The section of the grid's column layout in the user's and the default copy.
    const QString LayoutSection;

    // The configured meta source behind the pane's data (nullptr for a plain data source).
    TKvMetaSource* MetaSource() const;
    TDataSet* DataSet() const;

    // ---- construction (from the window's constructor) ----
    // The button table AName, its new rows numbered by the pane.
    void CreateButtonTable(const QString& AName, bool AWithParameters);
    // The button timer AName pressing the pane's buttons through AClick at AInterval milliseconds.
    void CreateTimer(const QString& AName, int AInterval, const TNotifyEvent& AClick);
    // The data source from the installed factory shown in the grid; over a meta source also the
    // user filter, the drill-down link and the stored procedure. False without a source.
    bool CreateSource();
    // The record editor from the installed factory (over the source), its texts through AReplace
    // and its dialog's showing, closing and deletions as audit events of the window.
    void CreateEditor(const std::function<QString(const QString&)>& AReplace);

    // ---- buttons ----
    // The table from the window file's section; the numbering goes on from the highest code.
    void LoadButtons(TKvIniFile* AIniFile, const QString& ASection);
    // The grid's commands from the table ("Component.RunSort" a drop-down of the sortable columns,
    // "Component.RunNamedFilter" one of ANamedFilters when given), the grid prepared and its key
    // fields set.
    void BuildButtons(const TNotifyEvent& AClick, const QStringList* ANamedFilters);
    // The grid's commands (as the button editor left them) back into the table.
    void RefreshButtonTable();
    // The table into the window file's section unless the user's roles limit it (a partial table
    // never replaces the whole set); true when written.
    bool SaveButtons(TKvIniFile* AIniFile, const QString& ASection);
    // The table is limited by the user's roles.
    bool ButtonsPartial() const;

    // ---- data and editing ----
    // The source's section of the window file written anew (nothing without a source).
    void SaveSource(TKvIniFile* AIniFile, const QString& ASection);
    // The edit font for the editor's dialog, the grid's record search and the user filter.
    void SetEditFont(const QFont& AFont);
    // The font of the grid's cells.
    void SetGridFont(const QFont& AFont);
    // The edit dialog's fast choice in its choice cells.
    void SetFastChoose(bool AValue);
    // The column the grid's record search proposes first.
    void SetFindColumnType(TFindColumnType AValue);
    // A modal pick: a double click (with its Sender) or Enter (nullptr) calls AAccept, Escape
    // closes the window; other keys go to the grid's own key handler.
    void BindPick(const TNotifyEvent& AAccept);

    // ---- the user filter ----
    // The data set's fields the user filter filters on (their titles show red).
    QStringList FilteredFields() const;
    // The data after the filter changed: a source whose data the new query text left closed
    // reopens them keeping the current record; otherwise the grid refreshes.
    void RefreshAfterFilter();
    // The filter dialog, then the data with the filter's columns red (the columns' layout kept).
    // False when the user cancelled or there is no filter.
    bool SetUserFilter();
    // The filter taken off (the columns' layout kept, no column red).
    void UnsetUserFilter();
    // The filter's own preparation once the data has opened; a failure is logged.
    void PrepareFilter();

    // ---- the column layout ----
    void SaveLayout(const QString& AFile, bool ASharedFolder = false) const;
    // False when the file does not exist.
    bool LoadLayout(const QString& AFile) const;

private:
    QPointer<TKvDataWindow> FWindow;
    int FCurrentRecord = 0;
    bool FNumbering = true;
};
