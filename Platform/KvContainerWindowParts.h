#pragma once
// What the data windows whose component is a command container (cube, chart and plan windows)
// share: the meta source bound to the main window and the link, the button table built into the
// container and written back, the press of a configured button, the button editor's run requests
// and the window file written when the window goes. What every data window shares is in
// KvDataWindowParts.h.
#include "Platform/KvDataWindowParts.h"
#include "framework/core/Events.h"

#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QObject;
class TKvButtonsTimer;
class TKvContainer;
class TKvDataWindow;
class TKvExtraLink;
class TKvIniClientDataSet;
class TKvMetaSource;
class TKvWindowMetaSource;
class TMainForm;

// Binds the window's meta source: connections through the main window (with the alias's SQL
// dictionary), SQL macros and (with ANamedParams) named query parameters through the link, the
// environment.
void KvBindWindowSource(TKvDataWindow* AWindow, TKvWindowMetaSource* ASource, TKvExtraLink* ALink,
                        bool ANamedParams = true);
// When the application restores lost connections, the source's reconnect goes to the main window.
void KvBindSourceReconnect(TKvDataWindow* AWindow, TKvWindowMetaSource* ASource);

// Loads the table from the window file's "BUTTONS"; the highest code is returned.
int KvLoadButtonTable(TKvIniClientDataSet* ATable, const QString& AIniFile);

// Builds the container's commands from the table's rows in order. The first "AUTO" row gets a new
// action (owned by AActionOwner, its "Tag" the code), which is returned. ADropDown may turn a row
// into a drop-down: it gets the row's procedure name and sets the menu items and, when it wants
// another procedure than AClick, that procedure; it returns false for an ordinary button (an
// empty ADropDown: ordinary buttons only).
using TKvDropDownRow = std::function<bool(const QString& AProcName, QString& AItems, TNotifyEvent& AProcedure)>;
QAction* KvBuildContainerButtons(TKvContainer* AComponent, TKvIniClientDataSet* ATable, QObject* AActionOwner,
                                 const TNotifyEvent& AClick, const TKvDropDownRow& ADropDown, int AWindowTag);

// The container's commands (as the button editor left them) back into the table; each code keeps
// its "Parameters". Returns the highest code.
int KvRefreshContainerTable(TKvContainer* AComponent, TKvIniClientDataSet* ATable);

// The first part of a press: the command with the Sender's tag, the "REQUEST" question, the audit
// record and the procedure name split at its first dot ("Метод не определен." without one).
// False when nothing is to run.
bool KvTakeButtonPress(TKvDataWindow* AWindow, TKvContainer* AComponent, QObject* Sender, QString& AClass,
                       QString& AMethod, QString& AButtonID);

// The button editor's run requests: with AButtonID -1 a published method of "Component",
// "DataSource", "KvExtraLink" (the link is saved to "EXTRA_LINK" afterwards), "ButtonsTimer" or
// "SQLText"; "Inner" with a button code opens the main window's set-up of that inner procedure.
// Errors are shown as "Ошибка при запуске метода.". True when something ran.
bool KvRunWindowRequest(TKvDataWindow* AWindow, QObject* AComponent, TKvWindowMetaSource* ASource,
                        TKvExtraLink* ALink, TKvButtonsTimer* ATimer, const QString& AIniFile,
                        const QString& AComponentName, const QString& AMethodName, int AButtonID);

// The window file as the window goes: a copy with the extension ".~ini" first, then "BUTTONS"
// (unless AWithButtons is false: a user who sees only some buttons), "DATASOURCE" anew and
// "KV_TIMER".
void KvSaveWindowFile(const QString& AIniFile, TKvIniClientDataSet* ATable, bool AWithButtons,
                      TKvMetaSource* ASource, TKvButtonsTimer* ATimer);
