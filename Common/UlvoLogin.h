#pragma once
// The login dialog: the configuration's look, the choice of configuration, user name and password,
// the saved login, the keyboard layout and the settings report. The login itself is checked by the
// security object; a failure is shown and the dialog stays open.
#include "foundation/KvConst.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class TKvPicture;
class TKvUlvoApplication;

class TfrmUlvoLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUlvoLogin(QWidget* AOwner = nullptr);
    ~TfrmUlvoLogin() override;

    // Only an administrator may log in: the user list holds the administrators and is locked.
    void SetAdminOnly(bool AValue) { FAdminOnly = AValue; }
    TKvUlvoApplication* UlvoApplication() const { return FApplication; }
    void SetUlvoApplication(TKvUlvoApplication* value) { FApplication = value; }
    bool AbleChangeRemote() const { return FAbleChangeRemote; }

    // Applies the look and the users; with ALoadAppId the configuration list is read again.
    void Prepare(bool ALoadAppId);
    // Reads the known configurations of the workstation file into the configuration combo.
    void LoadRemoteApps(const QString& AFileName);
    // Switches to the configuration chosen in the combo.
    void App_IDChoose();
    // Records the chosen configuration in the workstation file.
    static void ChangeRemote(const QString& AFileName, const QString& ARemotePath, const QString& AId);
    // Runs the configuration list.
    void SetRemote();
    // Shows the settings report read-only.
    void ShowReport();
    // The login: on success the login is saved and the dialog closes with OK.
    void LoginUser();
    void ShowProgress(QObject* Sender, int ACurrent, int AMax, const QString& AMessage);
    void RefreshLanguage();
    void SetAbleChangeRemote(bool Value);
    void TurnLanguage();

    const QStringList& RemoteNames() const { return FNames; }
    const QStringList& RemotePaths() const { return FPaths; }
    const QStringList& RemoteIds() const { return FIds; }

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ApplyLook();
    void FitCaption();
    void FillUsers();
    void UserChanged(const QString& AUser);
    void RemoteChanged();

    // The dialog's widgets and commands, as the constructor lays them out.
    struct TUi {
        QLabel* pnlCaption = nullptr;
        QFrame* pnlMain = nullptr;
        QFrame* pnlPicture = nullptr;
        TKvPicture* imgPicture = nullptr;
        QLabel* lblName = nullptr;
        QComboBox* cbUser = nullptr;
        QLabel* lblPassword = nullptr;
        QLineEdit* edtPassword = nullptr;
        QCheckBox* chkRemember = nullptr;
        QComboBox* cbRemote = nullptr;
        QPushButton* btnOk = nullptr;
        QPushButton* btnCancel = nullptr;
        QToolButton* btnRemote = nullptr;
        QToolButton* btnReport = nullptr;
        QToolButton* btnLanguage = nullptr;
        QLabel* lblVersion = nullptr;
        QProgressBar* pbProgress = nullptr;
        QLabel* lblAuthorization = nullptr;
        QAction* actSetRemote = nullptr;
        QAction* actShowReport = nullptr;
        QAction* actLanguage = nullptr;
        QMenu* popMain = nullptr;
    };
    TUi FUi;

    TKvUlvoApplication* FApplication = nullptr;
    bool FAdminOnly = false;
    QStringList FNames;
    QStringList FPaths;
    QStringList FIds;
    QString FLanguage; // the layout the button shows
    bool FAbleChangeRemote = true;
    bool FFilling = false;
    // The saved login's user, while the password box still holds that user's saved password.
    QString FSavedPassUser;
    QTimer* FIdle;
};

// Runs the login dialog for the application object; true when the user logged in. With AAdminOnly
// only "administrator" is offered.
bool KvLoginApp(TKvUlvoApplication& AApp, bool AAdminOnly);
// Start-up of a program up to a logged-in user: the application object's Prepare, the program
// name, the login dialog and the check of the log folder. Failures are shown through the dialog
// service; false means the program ends (nothing here ends the process).
bool KvPrepareAndLogin(TKvUlvoApplication& AApp, const QString& AProgramName);
