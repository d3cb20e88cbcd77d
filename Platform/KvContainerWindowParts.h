#pragma once
// What the data windows whose component is a command container (cube and chart windows) share:
// the meta source bound to the main window and the link, the link's dialog when the window
// loads, the named query parameters from the link, the button table built into the container and
// written back, the press of a configured button, the button editor's run requests and the
// window file written when the window goes.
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

// The inner procedures that open another window with the current record's parameters.
const QStringList& KvDrillDownKinds();

// The main window that owns a data window (nullptr in tests without one).
TMainForm* KvOwnerMainForm(const TKvDataWindow* AWindow);

// Binds the window's meta source: connections through the main window (with the alias's SQL
// dictionary), SQL macros and named query parameters through the link, the environment.
void KvBindWindowSource(TKvDataWindow* AWindow, TKvWindowMetaSource* ASource, TKvExtraLink* ALink);
// When the application restores lost connections, the source's reconnect goes to the main window.
void KvBindSourceReconnect(TKvDataWindow* AWindow, TKvWindowMetaSource* ASource);

// A query parameter named (case ignored) as one of the link's configured parameters takes its
// value; an output parameter of that name wins. ANullIfEmpty becomes true. False: no match.
bool KvLinkNamedParam(const TKvExtraLink* ALink, const QString& AParamName, QString& AValue, bool& ANullIfEmpty);

// The link's step of loading: the window's parameters as its output parameters (not for a modal
// pick or client data sets), the caption, the environment variables, defaults and outside values,
// then the dialog. False when the user refused (the window is marked cancelled); other errors are
// shown and loading goes on.
bool KvTalkWindowLink(TKvDataWindow* AWindow, TKvExtraLink* ALink, TKvMetaSource* ASource);

// Loads the table from the window file's "BUTTONS"; the highest code is returned.
int KvLoadButtonTable(TKvIniClientDataSet* ATable, const QString& AIniFile);

// Builds the container's commands from the table's rows in order. The first "AUTO" row gets a new
// action (owned by AActionOwner, its "Tag" the code), which is returned. ADropDown may turn a row
// into a drop-down: it gets the row's procedure name and sets the menu items and, when it wants
// another procedure than AClick, that procedure; it returns false for an ordinary button.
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
