#pragma once
// TKvDataWindow: the base of the data windows (grid, master-detail, plan, cube, chart). Created
// from a window description, it decides the launch type, takes the administrator's lock on its
// parameter file, limits its buttons to those the user's roles allow and writes its audit events.
#include "Platform/KvWindow.h"
#include "foundation/KvConst.h"
#include "foundation/KvHostServices.h"

#include <QStringList>

#include <memory>
#include <optional>

class TFileLock;
class TKvBitmapsBin;
class TKvIniClientDataSet;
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
    virtual bool EnvVariablesChanged(TKvEnvironment* AEnvironment) { return false; }
    virtual void ReloadWindowSafe() {}
    // Applies a changed user profile (fonts, button captions).
    virtual void ApplyProfile(TKvUlvoUserProfile* AProfile) { UpdateFonts(); }
    // The window's main meta source (nullptr for kinds without one).
    virtual TKvMetaSource* MetaSource() const { return nullptr; }
    // Takes new parameters (a repeated menu call); the kinds apply them on activation.
    virtual void SetDataParameters(const QString& AValue) { FDataParameters = AValue; }
    const QString& DataParameters() const { return FDataParameters; }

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

    // Audit events.
    IKvAuditSink* AuditRecorder() const { return FAudit; }
    void AddEventOpenWindow();
    void AddEvent(const QString& AAction, const QString& ARunName, QWidget* AForm, bool AWithWindow,
                  const QString& AData = QString());

    // The "PARAMETERS" list of a many-buttons button.
    QString LoadButtonParameters(const QString& AButtonID) const;
    void SaveButtonParameters(const QString& AButtonID, const QString& AParameters);
    void RunManyButtons(TKvIniClientDataSet* AButtonParams, const QString& AButtonID, TKvUlvoRunMethod ARunMethod);

protected:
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
    std::unique_ptr<TFileLock> FAccessFileHandle;
    bool FCancel = false;
    TKvBitmapsBin* FBitmapBin = nullptr;
    TKvMenuLaunchType FLaunchType = ltCommon;
    int FHelpContext = 0;
};
