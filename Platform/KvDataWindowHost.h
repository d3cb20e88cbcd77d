#pragma once
// IKvDataWindowHost: what a data window (grid, master-detail, chart, cube, plan) asks of the
// window that owns it. The main window implements it; a window finds it as its owner
// (TKvDataWindow::DataHost) and knows nothing else of it, so a test can host a window with a
// small stand-in. The environment, the configured scripts and the connections are the host's
// session's, reached directly.
#include "Platform/KvWindow.h"
#include "foundation/KvHostServices.h"

class QObject;
class QString;
class TKvButtonsConfigItems;
class TKvDataWindow;
class TKvMetaSource;
class TKvSession;
class TKvStatusBarProgress;
class TKvUlvoUserProfile;

class IKvDataWindowHost : public IKvWindowHost {
public:
    // The environment, the configured scripts and the connections, with their (re)connection.
    virtual TKvSession* Session() const = 0;
    // A variable's value: the working period's "DATEBEGIN" and "DATEEND", else the session's.
    virtual QString EnvironmentVariable(const QString& AVariable) = 0;
    // The user's profile (fast work, edit font, local audit log); null when there is none.
    virtual TKvUlvoUserProfile* Profile() const = 0;

    // The status bar with its progress (null when there is none), and the info panel's memo.
    virtual TKvStatusBarProgress* StatusBar() const = 0;
    virtual void ShowMemoTextOnPanel(QObject* ASender, const QString& AText) = 0;
    // A window's button changed an environment variable: what shows the variables (the title,
    // the info panel) shows the new values.
    virtual void VariablesChanged() {}

    // The pick of a record in the menu window AWindow.Window, and the run of that menu row.
    virtual TAskWindowRec CallModal(const TAskWindowRec& AWindow) = 0;
    virtual TAskWindowRec CallMenu(const TAskWindowRec& AWindow) = 0;
    // A drill-down: the opener AProcName ("GridWindow", ...) for the window that section
    // AButtonID of AIniFile names, with AParameters.
    virtual void RunProcByName(const QString& AProcName, const QString& AParameters, const QString& AIniFile,
                               const QString& AButtonID) = 0;
    // Keeps a closed window hidden for its next opening (the profile's fast work).
    virtual void CashWindow(TKvDataWindow* AWindow) = 0;

    // Admin mode: the windows show their button editors while it is on.
    virtual bool AdminMode() const = 0;
    // The windows write their parameter files as they close.
    virtual bool SaveChanges() const = 0;
    // The button editors' catalogue, the role dialogs and the set-up of a button's inner
    // procedure in section AButtonID of the window file.
    virtual TKvButtonsConfigItems* GetButtonsConfigSwitchesList() = 0;
    virtual TKvButtonsConfigItems* GetButtonsConfigProceduresList() = 0;
    virtual TKvButtonsConfigItems* GetButtonsConfigComponentsList() = 0;
    virtual bool GrantWindowRoles(QObject* ASender, int AWindowId, const QString& ACaption) = 0;
    virtual bool GrantButtonRoles(QObject* ASender, int AWindowId, int AButtonId, const QString& ACaption) = 0;
    virtual void Config(const QString& AIniFile, const QString& AButtonID, const QString& AMethodName) = 0;
};
