#pragma once
// The dialog that changes the administrator password of the open configuration after checking
// the old one; it stays open after a failed attempt.
#include <QDialog>

class QLineEdit;
class TKvComPanel;
class TKvUlvoSecurity;

class TChangeAdminPasswordForm : public QDialog {
    Q_OBJECT
public:
    TChangeAdminPasswordForm(TKvUlvoSecurity* ASecurity, QWidget* AOwner = nullptr);

    // Shows the dialog modally; true when the password was changed.
    bool Execute();
    // True when the password was changed; the messages tell the user why not.
    bool ChangePassword();
    void KvComPanel1OkClick();

private:
    struct TUi {
        QLineEdit* LabeledEdit1 = nullptr; // old password
        QLineEdit* LabeledEdit2 = nullptr; // new password
        TKvComPanel* KvComPanel1 = nullptr;
    };
    TUi FUi;
    TKvUlvoSecurity* FSecurity;
};
