#pragma once
// What the grid window and the master-detail window share about a data grid with its button
// table: the table's columns, building the grid's commands from it and writing them back, the
// modal pick's marker in the window parameters, the user filter's coloured columns and the layout
// copies of the window file, the audit events and the edit font of a grid's record editor.
#include "framework/core/Events.h"

#include <QString>
#include <QStringList>

class IKvRecordEditor;
class IKvWindowSource;
class QAction;
class QFont;
class QObject;
class TDataSet;
class TKvDBGrid;
class TKvDataWindow;
class TKvIniClientDataSet;
class TKvIniFile;
class TKvMetaFilter;

// A button table (the rows of a "BUTTONS" section): Caption, PicName, HotKey, ProcName, Type,
// Code, Description and, with AWithParameters, Parameters. It is open and empty.
TKvIniClientDataSet* KvCreateButtonTable(QObject* AOwner, const QString& AName, bool AWithParameters);

// New rows of the table take the next code: ACounter counts up as a row is inserted (down when the
// insert is cancelled) and is posted as the row's "Code" while ANumbering is on. Both belong to
// the table's owner, which they must outlive.
void KvNumberNewButtons(TKvIniClientDataSet* ATable, int& ACounter, const bool& ANumbering);

// The highest "Code" of the table's rows (0 for none); the table stands on its first row after.
int KvMaxButtonCode(TKvIniClientDataSet* ATable);

// Builds the grid's commands from the table's rows in order and prepares the grid. The first
// "AUTO" row gets a new action (owned by AActionOwner, its "Tag" the code), which is returned;
// "Component.RunSort" becomes a drop-down of the sortable columns and, when ANamedFilters is
// given, "Component.RunNamedFilter" a drop-down of those filters. A row the grid cannot take is
// skipped with a warning naming AWindowTag.
QAction* KvBuildGridButtons(TKvDBGrid* AGrid, TKvIniClientDataSet* ATable, QObject* AActionOwner,
                            const TNotifyEvent& AClick, const QStringList* ANamedFilters, int AWindowTag);

// The grid's commands (as the button editor left them) back into the table; a "Parameters" column
// keeps each code's value. Returns the highest code.
int KvRefreshButtonTable(TKvDBGrid* AGrid, TKvIniClientDataSet* ATable);

// Takes "_show_modal_|FIELD|VALUE|_show_modal_" out of AParameters (replaced by one space) and
// gives its field and value (the value up to a further "|"); false when there is no marker.
bool KvTakeModalMarker(QString& AParameters, QString& AField, QString& AValue);

// The grid of a modal pick: a double click (with its Sender) or Enter (nullptr) calls AAccept,
// Escape closes AWindow; other keys go to the grid's own key handler.
void KvBindPickGrid(TKvDBGrid* AGrid, TKvDataWindow* AWindow, const TNotifyEvent& AAccept);

// The data set's fields the user filter filters on (their titles show red).
QStringList KvFilteredFields(TKvMetaFilter* AFilter, TDataSet* ADataSet);

// The user's copy of a window file (in the user's local "parameters" folder) and the default
// copy (in the configuration's "local" folder); empty when a folder or the file is unknown.
QString KvUserCopyFile(const QString& AUserLocalDir, const QString& AIniFile);
QString KvDefaultCopyFile(const QString& ADefaultLocalDir, const QString& AIniFile);
// The logged-in user may administer (layouts then go to the default copy).
bool KvUserMayAdminister();

// The data after the user filter changed: a source whose data the new query text left closed
// reopens them keeping the current record; otherwise the grid refreshes.
void KvRefreshAfterFilter(IKvWindowSource* ASource, TKvDBGrid* AGrid);

// The user filter taken off the grid's data (its columns' layout kept, no column shown red).
void KvUnsetUserFilter(TKvMetaFilter* AFilter, IKvWindowSource* ASource, TKvDBGrid* AGrid);

// The source's section of the window file written anew (nothing without a source).
void KvSaveWindowSource(TKvIniFile* AIniFile, IKvWindowSource* ASource, const QString& ASection);

// The record editor's dialog shows, closes and deletes as audit events of AWindow, each with the
// edited record's values.
void KvAuditRecordEditor(TKvDataWindow* AWindow, IKvRecordEditor* AEditor);

// The window's edit font for the editor's dialog, the grid's record search and the user filter
// (each when present).
void KvSetGridEditFont(const QFont& AFont, IKvRecordEditor* AEditor, TKvDBGrid* AGrid, TKvMetaFilter* AFilter);
