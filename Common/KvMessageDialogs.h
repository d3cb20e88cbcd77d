#pragma once
// The two dialogs of the internal messages: composing a message ("Отправка сообщений") and
// reading the unread messages one by one ("Сообщение").
#include <QDialog>

#include <functional>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDataSet;
class TKvComPanel;
class TKvMessageAdapter;

class TfrmKvMessageSender : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKvMessageSender(QWidget* AParent = nullptr);

    QStringList& UserList() { return FUserList; }
    QStringList& GroupList() { return FGroupList; }
    QStringList& ComputerList() { return FComputerList; }
    // Only administrators may send a shut-down message (the fifth message type).
    bool AdminMode() const { return FAdminMode; }
    void SetAdminMode(bool AValue) { FAdminMode = AValue; }

    // Read after the dialog closed with OK.
    QString Aim() const;
    int AimType() const;       // 1 user, 2 group, 3 computer
    bool SendAllFlag() const;
    QString MessageText() const; // each line followed by CR LF
    QString Link() const;
    int Important() const;     // 1 very low .. 5 very high
    int MessageType() const;   // TMessageType
    // Sends the message from OK: a failure is told ("Сообщение не отправлено.") and the dialog stays
    // open as the user left it. Without it OK only closes the dialog.
    std::function<void()> Send;
    bool Sent() const { return FSent; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    void FillAims();
    void OkClick();

    struct TUi {
        QComboBox* cbxAimType = nullptr;
        QComboBox* cbxAim = nullptr;
        QCheckBox* chkSendAll = nullptr;
        QPlainTextEdit* mmMessage = nullptr;
        QLineEdit* edtLink = nullptr;
        QComboBox* cbxImportance = nullptr;
        QComboBox* cbxMessageType = nullptr;
        TKvComPanel* ComPanel = nullptr;
    };
    TUi FUi;
    QStringList FUserList;
    QStringList FGroupList;
    QStringList FComputerList;
    bool FAdminMode = false;
    bool FFilled = false;
    bool FSent = false;
};

class TfrmKvReadMessage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKvReadMessage(QWidget* AParent = nullptr);

    TKvMessageAdapter* MessageAdapter() const { return FMessageAdapter; }
    void SetMessageAdapter(TKvMessageAdapter* AAdapter) { FMessageAdapter = AAdapter; }

    // Shows the current record of the unread-messages set.
    void ShowCurrent();

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    TDataSet* Messages() const;
    void MarkRead(bool AChecked);
    void OpenLink();
    void OpenReport();

    struct TUi {
        QPlainTextEdit* mmMessage = nullptr;
        QLabel* lblLink = nullptr;
        QCheckBox* cbxReadMessage = nullptr;
        QPushButton* btnPrior = nullptr;
        QPushButton* btnNext = nullptr;
        QPushButton* btnDetail = nullptr;
        QPushButton* btnClose = nullptr;
    };
    TUi FUi;
    TKvMessageAdapter* FMessageAdapter = nullptr;
    bool FShowing = false;
};
