#pragma once
// TKvDataWindow: the base of the data windows (grid, master-detail, plan, cube, chart). Created
// from a window description, it decides the launch type, takes the administrator's lock on its
// parameter file, limits its buttons to those the user's roles allow and writes its audit events.
#include "Platform/KvWindow.h"
#include "foundation/KvConst.h"
#include "foundation/KvHostServices.h"

#include "framework/core/Events.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QBoxLayout;
class QSplitter;
class TDataSet;
class TFileLock;
class TKvButtonsConfig;
class TKvButtonsTimer;
class TKvContainer;
class TKvDBGrid;
class TKvExtraLink;
class TKvMSWordCut;
class TKvMetaSource;
class TKvStoredProc;
class IKvDataWindowHost;
class TKvBitmapsBin;
class TKvIniClientDataSet;
class TKvIniFile;
class TKvDataWindow;
class TKvEnvironment;
class TKvUlvoUserProfile;

// What a menu row gives a new data window.
struct TKvWndowDescription {
    int rWindowID = 0;
    QString rCaption;
    QString rLogFilePath;
    int rMaxEventsCount = 0;
    TKvBitmapsBin* rBitmapBin = nullptr;
    std::optional<QStringList> rRestraints; // none: no restraint list for this window
    QString rIniFilePath;
    QString rInitDataParams;
};

// The parameter markers of a window's parameter text.
inline const QString KvDesignMarker = QStringLiteral("_show_design_window_");
inline const QString KvModalMarker = QStringLiteral("_show_modal_");

enum TKvUlvoRunMethod { rmInternal, rmInternalDetail };

// A row of a button table that becomes a drop-down: it gets the row's procedure name and sets the
// menu items and, when it wants another procedure than the button's click, that procedure; false
// for an ordinary button.
using TKvDropDownRow = std::function<bool(const QString& AProcName, QString& AItems, TNotifyEvent& AProcedure)>;
// The button editor's run request: a published method of a component of the window (AButtonID
// -1) or the set-up of a button's inner procedure; true when something ran.
using TKvRunRequest = std::function<bool(TKvContainer* AEditedComponent, const QString& AComponentName,
                                         const QString& AMethodName, int AButtonID)>;
// Opens another window for a drill-down (the host's RunProcByName, or a test's).
using TKvRunProcByName = std::function<void(const QString& AProcName, const QString& AParameters,
                                            const QString& AIniFile, const QString& AButtonID)>;

// Creates the audit recorder of a data window, a component the window owns; the program installs
// the audit log's.
using TKvAuditRecorderFactory = std::function<IKvAuditSink*(TKvDataWindow* AWindow)>;
void KvSetAuditRecorderFactory(TKvAuditRecorderFactory AFactory);
const TKvAuditRecorderFactory& KvAuditRecorderFactory();

class TKvDataWindow : public TKvWindow {
    Q_OBJECT
public:
    TKvDataWindow(QObject* AOwner, const TKvWndowDescription& ADescription);
    ~TKvDataWindow() override;

    // Set-up after creation; every kind calls this first from its own.
    virtual void InitWindow();
    virtual void RunInternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID,
                                   QObject* Sender);
    virtual void RunInternalMethodForDetailData(const QString& AClassName, const QString& AMethodName,
                                                const QString& AButtonID, QObject* Sender);
    virtual void PrepareStoredProcedure() {}
    virtual void UpdateFonts() {}
    // Whether the window's parameters that come from application variables changed since it
    // loaded (the main window then reloads it), and the reload itself, which handles its errors.
    virtual bool EnvVariablesChanged(TKvEnvironment* AEnvironment)
    {
        return CheckEnvVariablesChenged(AEnvironment, MetaSource(), ExtraLink());
    }
    // The link reads its outside values again, then the kind reloads; errors are shown.
    void ReloadWindowSafe();
    // False when an argument is missing; otherwise true when a configured parameter of the link
    // with the switch "APP_VARIABLE" holds another value than its variable (named by its "from"
    // field: the working period's "DATEBEGIN"/"DATEEND", "USERCAPTION", "USERROLES", "HOST" or
    // an environment variable) now has. A variable that no longer exists changes nothing.
    bool CheckEnvVariablesChenged(TKvEnvironment* AEnvironment, TKvMetaSource* AMetaSource,
                                  TKvExtraLink* AExtraLink) const;
    // The parameters the window receives (nullptr for kinds without a link).
    virtual TKvExtraLink* ExtraLink() const { return nullptr; }
    // Applies a changed user profile (fonts, button captions).
    virtual void ApplyProfile(TKvUlvoUserProfile* AProfile) { UpdateFonts(); }
    // What this window, the active one, hands a window it calls through its menu link: for a
    // modal pick (AWindow accepted) its record, the field the user stands on and the OVERLAY
    // parameters that travel on; for a call that only reads the called window's record, its
    // record and the OVERLAY parameters it received. Empty for the kinds that pass nothing.
    virtual QString ModalCallParameters(const TAskWindowRec& AWindow)
    {
        Q_UNUSED(AWindow);
        return QString();
    }
    // Shows or hides the captions of the window's command buttons (its grids', chart's, cube's or
    // plan's tool bar), as the user's profile says.
    virtual void SetShowButtonCaptions(bool AValue) { Q_UNUSED(AValue); }
    // The window's main meta source (nullptr for kinds without one).
    virtual TKvMetaSource* MetaSource() const { return nullptr; }
    // Takes new parameters (a repeated menu call); the kinds apply them on activation.
    virtual void SetDataParameters(const QString& AValue) { FDataParameters = AValue; }
    const QString& DataParameters() const { return FDataParameters; }

    // The window that owns this one and serves it (the main window; nullptr for a window without
    // one).
    IKvDataWindowHost* DataHost() const;
    // The host's pick of a record, for the window's input dialogs; while the window has no host
    // the request comes back unanswered.
    TCallWindowEvent HostCallModal() const;
    // The host's reconnection of a lost database, for the window's data sources and procedures;
    // while the window has no host nothing is done.
    TDBConnectEvent HostReconnect() const;

    int WindowID() const { return FWindowID; }
    const QString& MenuCaption() const { return FMenuCaption; }
    void SetMenuCaption(const QString& AValue) { FMenuCaption = AValue; }
    TKvMenuLaunchType LaunchType() const { return FLaunchType; }
    const QString& BlockedFileOwner() const { return FBlockedFileOwner; }
    bool Blocked() const { return FBlocked; }
    bool Cancel() const { return FCancel; }
    void SetCancel(bool AValue) { FCancel = AValue; }
    TKvBitmapsBin* BitmapBin() const { return FBitmapBin; }
    const std::optional<QStringList>& Restraints() const { return FRestraints; }
    const QString& LogFilePath() const { return FLogFilePath; }
    bool InitedWindow() const { return FInitedWindow; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int AValue) { FHelpContext = AValue; }
    QString LockFileName() const { return FBlockedFileName; }
    bool HoldsLock() const;

    // The role filter of a button table: a restricted user sees only the codes of Restraints.
    void FilterButtons(TKvIniClientDataSet* AButtonParams);
    // Whether the user's roles took the button of this code away (a detail grid's button is
    // granted under its code plus 1000000). A press by code (a timer, an automatic button, a list
    // of buttons) of such a button is no press of the user's: it is passed over without a word.
    bool RoleTookButton(int ACode, bool ADetail = false) const;

    // What AWrite puts into an empty settings image, the order of sections and keys aside.
    static QString SettingsText(const std::function<void(TKvIniFile&)>& AWrite);
    // Takes what the window would write into its file now as what it read (called when its
    // loading ends): a close writes the file only when that has changed since.
    void RememberWindowSettings();
    // Writes the window's sections (WriteWindowSettings) into its file when they differ from
    // those remembered, or, when none were remembered, from what the file holds: a window closed
    // with nothing changed leaves its file as it was, without a ".~ini" copy (made first with
    // AKeepCopy). True when it wrote.
    bool WriteWindowFile(bool AKeepCopy = true);
    // A timer's section is written only when the user changed its settings after they were
    // read: the defaults of a file without the section are no choice of anybody's.
    static void SaveTimerSettings(TKvButtonsTimer* ATimer, TKvIniFile& AIniFile, const QString& ASection);
    // The sections of the window file the window writes at its close; the base writes none.
    virtual void WriteWindowSettings(TKvIniFile& AIniFile);

    // The record history. CheckMetaSource raises "Нет источника данных", "Источник закрыт" or
    // "Нет записей для просмотра истории изменений."; the key is the first meta field with the
    // switch "KEY", else every field with "POSITION" (names joined by ";", the current record's
    // texts by "|"), else the first meta field.
    static void CheckMetaSource(TKvMetaSource* ASource);
    static QString GetKeyFieldNames(TKvMetaSource* ASource);
    static QString GetKeyFieldValues(TKvMetaSource* ASource);
    // The history window of the current record of ASource, or of the records deleted in the
    // window AWindowId; "Плагин анализа журналов None не поддерживает данную функцию" when the
    // application has no log database. The source's errors are raised.
    static void ShowRecordHistory(TKvMetaSource* ASource, int AWindowId);
    static void ShowRecordDeleteHistory(TKvMetaSource* ASource, int AWindowId);

    // Audit events.
    IKvAuditSink* AuditRecorder() const { return FAudit; }
    void AddEventOpenWindow();
    void AddEvent(const QString& AAction, const QString& ARunName, QWidget* AForm, bool AWithWindow,
                  const QString& AData = QString());
    // The save of the source settings editor ASender: one event per page of its page control
    // but the result page, each page made current for its screenshot and named as the event's
    // initial caption.
    void MetaSourceSave(QObject* ASender);
    // The current record of ADataSet for the audit: "NAME|Caption=value" joined by "$FD$", for
    // the fields of plain types, the caption from ACaption (empty for a field without one).
    // What could be read before an error is kept.
    static QString AuditRecordValues(TDataSet* ADataSet, const std::function<QString(const QString&)>& ACaption);

    // The "PARAMETERS" list of a many-buttons button.
    QString LoadButtonParameters(const QString& AButtonID) const;
    void SaveButtonParameters(const QString& AButtonID, const QString& AParameters);
    void RunManyButtons(TKvIniClientDataSet* AButtonParams, const QString& AButtonID, TKvUlvoRunMethod ARunMethod);

    // The stored procedure run from a grid: once for the current record when nothing is marked
    // (its error reaches the caller), else once for each marked record, each run prepared by
    // PrepareStoredProcedure over the procedure's own parameters, which are put back after it.
    // The progress shows "Обработка N <count> из <marked>"; the errors are collected and shown
    // together under "ВОЗНИКЛИ ОШИБКИ", records left over are reported and the marks removed.
    // False when every marked record's call failed: nothing changed that a refresh would show.
    bool RunStoredProcedure(TKvDBGrid* AGrid, TKvStoredProc* AStoredProc);
    // The refresh that follows a library procedure (ARefresh), so that what the procedure wrote
    // shows at once. A refresh that fails (a lost server, a store another program holds) is told
    // once, "Ошибка при инициализации источника данных." with the reason under it, and the window
    // stays as the failure left it: its "Обновить" reads the rows again. False when it failed.
    // After a procedure that failed and was told (FProcedureFailureTold), the refresh still shows
    // what the procedure may have changed, and its own failure is only logged: one failure, one
    // window.
    bool RefreshAfterLibraryProcedure(const std::function<void()>& ARefresh);
    bool FProcedureFailureTold = false;

    // Button tables (the rows of a "BUTTONS" section): Caption, PicName, HotKey, ProcName, Type,
    // Code, Description and, with AWithParameters, Parameters. The new table is open and empty.
    static TKvIniClientDataSet* CreateButtonTable(QObject* AOwner, const QString& AName, bool AWithParameters);
    // New rows of the table take the next code: ACounter counts up as a row is inserted (down when
    // the insert is cancelled) and is posted as the row's "Code" while ANumbering is on. Both
    // belong to the table's owner, which they must outlive.
    static void NumberNewButtons(TKvIniClientDataSet* ATable, int& ACounter, const bool& ANumbering);
    // The highest "Code" of the table's rows (0 for none); the table stands on its first row after.
    static int MaxButtonCode(TKvIniClientDataSet* ATable);
    // Builds the component's commands from the table's rows in order. The first "AUTO" row gets a
    // new action (owned by AActionOwner, its "Tag" the code), which is returned; ADropDown may turn
    // a row into a drop-down (empty: ordinary buttons only), whose entry ADropDownChecked is shown
    // checked (-1: none). A row the component cannot take is
    // skipped with a warning naming AWindowTag. A template report's command shows the picture of
    // its report's kind (set in AIniFile) when the configuration gives it none.
    static QAction* BuildButtonTable(TKvContainer* AComponent, TKvIniClientDataSet* ATable, QObject* AActionOwner,
                                     const TNotifyEvent& AClick, const TKvDropDownRow& ADropDown, int AWindowTag,
                                     const QString& AIniFile = QString(), int ADropDownChecked = 0);
    // The component's commands (as the button editor left them) back into the table; a
    // "Parameters" column keeps each code's value. Returns the highest code.
    static int RefreshButtonTable(TKvContainer* AComponent, TKvIniClientDataSet* ATable);

    // The user's copy of a window file (in the user's local "parameters" folder) and the default
    // copy (in the configuration's "local" folder); empty when a folder or the file is unknown.
    static QString UserCopyFileOf(const QString& AUserLocalDir, const QString& AIniFile);
    static QString DefaultCopyFileOf(const QString& ADefaultLocalDir, const QString& AIniFile);
    // The copy AFile exists and holds ASection. A user's copy that holds only other settings of
    // the window (the input dialogs' last values, which every close writes, an administrator's
    // too) has no layout of the user's: the default copy's stands for it.
    static bool CopyHoldsSection(const QString& AFile, const QString& ASection);
    // The logged-in user may administer (layouts then go to the default copy).
    static bool UserMayAdminister();
    // A published method of AObject run for a button: an abort passes quietly, other errors are
    // shown as "Ошибка при запуске метода.".
    static void RunButtonMethod(QObject* AObject, const QString& AMethodName, QObject* Sender);
    // The button editor's request on the window's link: its editor ("EditComponent") or another
    // published method. The link goes to "EXTRA_LINK" of the window file afterwards, after the
    // editor only when it answered OK: Cancel and Esc write nothing.
    void RunLinkRequest(TKvExtraLink* ALink, const QString& AMethodName);
    // A button's procedure name split at its first dot into class and method; without a dot the
    // error "Метод не определен." is shown and false returned.
    static bool SplitButtonProc(const QString& AProcName, QString& AClass, QString& AMethod);
    // A query parameter named (case ignored) as one of the link's configured parameters takes its
    // value; an output parameter of that name wins. ANullIfEmpty becomes true. False: no match
    // (or no link).
    static bool LinkNamedParam(const TKvExtraLink* ALink, const QString& AParamName, QString& AValue,
                               bool& ANullIfEmpty);
    // An "MSWordCut" button: the filler's settings from the button's section of the window file,
    // then a copy filled for the current records; a reported failure and an exception go to the
    // error window.
    static void RunMSWordCut(TKvMSWordCut* ACut, const QString& AIniFile, const QString& AButtonID);
    // The copy of the window file (extension ".~ini") taken before the window writes it.
    static void BackupWindowFile(const QString& AIniFile);
    // Takes "_show_modal_|FIELD|VALUE|_show_modal_" out of AParameters (replaced by one space) and
    // gives its field and value (the value up to a further "|"); false when there is no marker.
    static bool TakeModalMarker(QString& AParameters, QString& AField, QString& AValue);

    // The last close was refused by the user because the window's settings could not be written.
    bool KeptOpenByUser() const { return FKeptOpen; }

    // The program ends by its user: the window's parameter files are written now, while every
    // window is whole, as its own close writes them. One that cannot be written is told as at the
    // close ("Закрыть окно без сохранения настроек?"): "Нет" keeps the window and the program open
    // (false), "Да" lets the settings go.
    bool SaveSettingsAtEnd();
    // The end did not take place after all (a window was kept open): what the window has written
    // or given up is written again, and told again, when it goes.
    void EndCancelled();

protected:
    // The reload with the current parameters (the kinds' published "ReloadWindowSafe").
    virtual void ReloadWithCurrentParameters() {}
    // The kind's parameter files written as the window goes (once; a failed write may be tried
    // again). Called as the window closes and, for a window freed without closing, just before.
    virtual void SaveSettings() {}
    // The kind's files are to be written again at the next SaveSettings (the once is over).
    virtual void ForgetSettingsWritten() {}
    // Closing for good (caFree) writes the parameter files first; when that fails the user is
    // told and may keep the window open (the close is then cancelled).
    void FormClose(TCloseAction& Action) override;
    // A window freed without closing writes them now; a failure is shown.
    void BeforeFree() override;
    // SaveSettings; a failure is told with the question whether to go without them: false when the
    // user keeps the window open.
    bool SaveSettingsOrAsk();
    // Writes the events the recorder still holds; a failure is told (TellAuditFailure).
    void WriteAuditAtClose();
    void TellAuditFailure(const std::exception& AError);

    // The window's component over its button editor in a vertical splitter "Splitter1" that fills
    // the window of ALayout. The editor (hidden until admin mode shows it) edits AComponent's
    // buttons, its presses go to AClick and its run requests to ARun; ASizes are the splitter's
    // first sizes and AToolTip (when given) the editor's tip.
    static QSplitter* PlaceButtonsEditor(QBoxLayout* ALayout, TKvContainer* AComponent, TKvButtonsConfig*& AEditor,
                                         const QList<int>& ASizes, const QString& AToolTip,
                                         const TNotifyEvent& AClick, const TKvRunRequest& ARun);
    // A button timer named AName that presses AComponent's buttons through AClick at AInterval
    // milliseconds (an empty AClick leaves ButtonProcedure unset).
    TKvButtonsTimer* CreateButtonsTimer(const QString& AName, TKvContainer* AComponent, int AInterval,
                                        const TNotifyEvent& AClick);
    // The link's questions once its output parameters are set: the window's caption with the
    // link's, AAfterCaption (when given), the host's environment variables ("name=value"
    // lines), the defaults and outside values, then the dialog. False when the user refused (the
    // window is marked cancelled). Errors are the caller's.
    bool AskWindowLink(TKvExtraLink* ALink, const std::function<void()>& AAfterCaption = {});
    // The link's step of loading: the window's parameters as its output parameters (not for a
    // modal pick, a window without a meta source or client data sets), then AskWindowLink. False
    // when the user refused; other errors are shown ("Ошибка при инициализации связующего
    // источника.") and give AResultOnError.
    bool TalkWindowLink(TKvExtraLink* ALink, TKvMetaSource* ASource, const std::function<void()>& AAfterCaption = {},
                        bool AResultOnError = true);
    // The drill-down of an "Inner" button: "Данные отсутствуют." without data, else the parameters
    // AParameters gives go to AHook when set, else to the host's RunProcByName.
    void RunDrillDown(TDataSet* ADataSet, const TKvRunProcByName& AHook, const QString& AMethodName,
                      const QString& AButtonID, const std::function<QString()>& AParameters);
    // An empty button table in admin mode: the question "Загрузить стандартный набор кнопок?"
    // and, on yes, the editor's standard buttons (errors are shown).
    void OfferStandardButtons(TKvIniClientDataSet* ATable, TKvButtonsConfig* AEditor);
    // The set-up of a many-buttons button over the table: the buttons it runs, in order, chosen in
    // a dialog and stored as its parameters ("|"-separated codes). True on OK.
    bool ChooseManyButtons(TKvIniClientDataSet* ATable, const QString& AButtonID);
    // The window file may be written as the window goes: the main window keeps changes, the
    // window was not cancelled and has a file.
    bool MayWriteWindowFile() const;
    // The stored procedure's database: in IBX mode the host's connection of its alias
    // (connected first; none without a host or that alias), else none.
    void ConnectStoredProc(TKvStoredProc* AProc) const;
    // A text with the link's macros (when there is a link), then the host's environment
    // variables (when there is one).
    QString ReplaceLinkVariables(const TKvExtraLink* ALink, const QString& AText) const;

    QString FDataParameters;
    QString FOldDataParameters;
    bool FInitedWindow = false;
    bool FDoReload = false;

private:
    void ReleaseLock();

    IKvAuditSink* FAudit = nullptr; // owned as a child component
    QString FBlockedFileOwner;
    bool FBlocked = false;
    QString FBlockedFileName;
    int FWindowID = 0;
    QString FMenuCaption;
    QString FLogFilePath;
    std::optional<QStringList> FRestraints;
    std::optional<QString> FLoadedSettings;
    std::unique_ptr<TFileLock> FAccessFileHandle;
    bool FCancel = false;
    // The user closed the window without its settings after their write failed.
    bool FSettingsGivenUp = false;
    // The user kept the window open when its settings could not be written ("Нет").
    bool FKeptOpen = false;
    TKvBitmapsBin* FBitmapBin = nullptr;
    TKvMenuLaunchType FLaunchType = ltCommon;
    int FHelpContext = 0;
    // The sections of the many-buttons buttons now running, so that none comes round to itself.
    QStringList FManyButtonsRunning;
};
