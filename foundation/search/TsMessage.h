#pragma once
// A message box with an icon, a word-wrapped message, one or two buttons and an optional
// expandable details pane.
#include <QDialog>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QPushButton;

enum TIconType { itApplication, itInformation, itWarning, itError, itQuestion, itWindows };
enum TButtonType { btOk, btOkCancel, btYesNo };

class TTsMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TTsMessageForm(QWidget* parent = nullptr);

    // Shows or hides the details pane (the details button's click).
    void ToggleDetails();
    // Esc and the window's close button answer Cancel.
    void reject() override;

private:
    // The box is laid out by CreateFormReport, which knows the message, the icon and the buttons.
    friend TTsMessageForm* CreateFormReport(const QString& AMessage, const QString& ACaption,
                                            const QString& ADetails, TIconType AIconType, TButtonType AButtons);
    struct TUi {
        QLabel* Image = nullptr;
        QLabel* lblMessage = nullptr;
        QPushButton* btnOk = nullptr;
        QPushButton* btnCancel = nullptr;
        QPushButton* btnDetails = nullptr;
        QPlainTextEdit* memDetails = nullptr;
    };
    TUi FUi;
};

// The box last built by CreateFormReport (owned by the caller of CreateFormReport).
extern QPointer<TTsMessageForm> frmMessageForm;

// Builds the box and leaves it in frmMessageForm.
TTsMessageForm* CreateFormReport(const QString& AMessage, const QString& ACaption, const QString& ADetails,
                                 TIconType AIconType, TButtonType AButtons);
// Builds the box with one OK button, shows it modally and frees it.
void ShowMessageReport(const QString& AMessage, const QString& ACaption, const QString& ADetails,
                       TIconType AIconType);
// ShowMessageReport with the error icon; an empty caption or message becomes "Ошибка".
void ShowErrorReport(const QString& AMessage, const QString& ACaption, const QString& AErrorText);
