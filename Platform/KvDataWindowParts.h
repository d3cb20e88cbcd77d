#pragma once
// What every data window (grid, master-detail, cube, chart and plan windows) shares: the owning
// main window, the link's questions as the window loads, the named query parameters from the
// link, the procedure name of a pressed button, the drill-down into another window, the offer of
// the standard buttons, the set-up of a many-buttons button and the copy of the window file kept
// before it is written, the stored procedure's connection, the link's and environment's variables
// in a text, the button timer and the pause of the button numbering.
#include "framework/core/Events.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QSplitter;
class QObject;
class TDataSet;
class TKvContainer;
class TKvButtonsConfig;
class TKvButtonsTimer;
class TKvDataWindow;
class TKvExtraLink;
class TKvIniClientDataSet;
class TKvMetaSource;
class TKvMSWordCut;
class TKvStoredProc;
class TMainForm;

// The window's component over its button editor in a vertical splitter "Splitter1" that fills the
// window of ALayout. The editor (hidden until admin mode shows it) edits AComponent's buttons, its
// presses go to AClick and its run requests to ARun; ASizes are the splitter's first sizes and
// AToolTip (when given) the editor's tip.
using TKvRunRequest = std::function<bool(TKvContainer* AEditedComponent, const QString& AComponentName,
                                         const QString& AMethodName, int AButtonID)>;
QSplitter* KvPlaceButtonsEditor(QBoxLayout* ALayout, TKvContainer* AComponent, TKvButtonsConfig*& AEditor,
                                const QList<int>& ASizes, const QString& AToolTip, const TNotifyEvent& AClick,
                                const TKvRunRequest& ARun);

// The inner procedures that open another window with the current record's parameters.
const QStringList& KvDrillDownKinds();

// The main window that owns a data window (nullptr in tests without one).
TMainForm* KvOwnerMainForm(const TKvDataWindow* AWindow);

// An "MSWordCut" button: the filler's settings from the button's section of the window file, then
// a copy filled for the current records; a reported failure and an exception go to the error window.
void KvRunMSWordCut(TKvMSWordCut* ACut, const QString& AIniFile, const QString& AButtonID);

// A query parameter named (case ignored) as one of the link's configured parameters takes its
// value; an output parameter of that name wins. ANullIfEmpty becomes true. False: no match (or
// no link).
bool KvLinkNamedParam(const TKvExtraLink* ALink, const QString& AParamName, QString& AValue, bool& ANullIfEmpty);

// The link's questions once its output parameters are set: the window's caption with the link's,
// AAfterCaption (when given), the main window's environment variables ("name=value" lines), the
// defaults and outside values, then the dialog. False when the user refused (the window is marked
// cancelled). Errors are the caller's.
bool KvAskWindowLink(TKvDataWindow* AWindow, TKvExtraLink* ALink, const std::function<void()>& AAfterCaption = {});

// The link's step of loading: the window's parameters as its output parameters (not for a modal
// pick, a window without a meta source or client data sets), then KvAskWindowLink. False when the
// user refused; other errors are shown ("Ошибка при инициализации связующего источника.") and
// give AResultOnError.
bool KvTalkWindowLink(TKvDataWindow* AWindow, TKvExtraLink* ALink, TKvMetaSource* ASource,
                      const std::function<void()>& AAfterCaption = {}, bool AResultOnError = true);

// A published method of AObject run for a button: an abort passes quietly, other errors are shown
// as "Ошибка при запуске метода.".
void KvRunButtonMethod(QObject* AObject, const QString& AMethodName, QObject* Sender);

// A button's procedure name split at its first dot into class and method; without a dot the
// error "Метод не определен." is shown and false returned.
bool KvSplitButtonProc(const QString& AProcName, QString& AClass, QString& AMethod);

// The drill-down of an "Inner" button: "Данные отсутствуют." without data, else the parameters
// AParameters gives go to AHook when set, else to the main window's RunProcByName.
using TKvRunProcByName = std::function<void(const QString& AProcName, const QString& AParameters,
                                            const QString& AIniFile, const QString& AButtonID)>;
void KvRunDrillDown(TKvDataWindow* AWindow, TDataSet* ADataSet, const TKvRunProcByName& AHook,
                    const QString& AMethodName, const QString& AButtonID, const std::function<QString()>& AParameters);

// An empty button table in admin mode: the question "Загрузить стандартный набор кнопок?" and, on
// yes, the editor's standard buttons (errors are shown).
void KvOfferStandardButtons(TMainForm* AMain, TKvIniClientDataSet* ATable, TKvButtonsConfig* AEditor);

// The set-up of a many-buttons button over the table: the buttons it runs, in order, chosen in a
// dialog and stored as its parameters ("|"-separated codes). True on OK.
bool KvAppointManyButtons(TKvDataWindow* AWindow, TKvIniClientDataSet* ATable, const QString& AButtonID);

// The copy of the window file (extension ".~ini") taken before the window writes it.
void KvBackupWindowFile(const QString& AIniFile);

// The window file may be written when the window closes: the main window keeps changes, the
// window was not cancelled and has a file.
bool KvMayWriteWindowFile(const TKvDataWindow* AWindow);

// The stored procedure's database: in IBX mode the main window's connection of its alias
// (connected first; none without a main window or that alias), else none.
void KvConnectStoredProc(TKvStoredProc* AProc, TMainForm* AMain);

// A text with the link's macros (when there is a link), then the main window's environment
// variables (when there is one).
QString KvReplaceLinkVariables(TMainForm* AMain, const TKvExtraLink* ALink, const QString& AText);

// A button timer named AName of AOwner that presses AComponent's buttons through AClick at
// AInterval milliseconds (an empty AClick leaves ButtonProcedure unset).
TKvButtonsTimer* KvCreateButtonsTimer(QObject* AOwner, const QString& AName, TKvContainer* AComponent,
                                      int AInterval, const TNotifyEvent& AClick);

// Turns the numbering of new buttons off while it lives (on again after, exceptions included).
class TKvAutoIncrPause {
public:
    explicit TKvAutoIncrPause(bool& AFlag) : FFlag(AFlag) { FFlag = false; }
    ~TKvAutoIncrPause() { FFlag = true; }
    TKvAutoIncrPause(const TKvAutoIncrPause&) = delete;
    TKvAutoIncrPause& operator=(const TKvAutoIncrPause&) = delete;

private:
    bool& FFlag;
};
