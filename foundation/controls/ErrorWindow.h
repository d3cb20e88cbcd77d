#pragma once
// The error window: a short main text, optional details, and an OK button that also writes the
// error into the audit log.
#include "foundation/controls/KvControlTypes.h"

#include <QDialog>
#include <QStringList>

#include <exception>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TErrorShowWindow : public QDialog {
    Q_OBJECT
public:
    explicit TErrorShowWindow(QWidget* AOwner = nullptr);

    // Fills the window; ErrorShow also shows it modally.
    void Fill(const QString& AError, const QString& AAdvancedError, const QStringList* AInfoContext);
    int ErrorShow(const QString& AError, const QString& AAdvancedError, const QStringList* AInfoContext);
    int ShowException(const QString& AError, const std::exception& E);
    // The whole details text (CR LF line breaks).
    const QString& Details() const { return FDetails; }
    int DetailLineCount() const;

    void FormShow();
    void Button1Click();
    void btnShowDetailsClick();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    struct TUi {
        QLabel* Image1 = nullptr;
        QLabel* Label1 = nullptr;
        QPlainTextEdit* Memo1 = nullptr;
        QWidget* pnlButtons = nullptr;
        QPushButton* Button1 = nullptr;
        QPushButton* btnShowDetails = nullptr;
    };
    TUi FUi;
    bool FDetailFlag = false;
    int FTextHeight = 16;
    QString FDetails;
};

// Shows the error window and returns when it closes; never raises.
void ShowError(const QString& AError, const QString& AAdvancedError);
// The same with E's message as details; an EKvException adds its context lines.
void ShowException(const QString& AError, const std::exception& E);
// The text between the first "~" and the next one; ADefaultMessage without two tildes.
QString ExtractMainErrorMessage(const QString& AFullMessage, const QString& ADefaultMessage);

// Where the error window records its audit event, and who the user is; the application installs
// them (no sink: no record).
void SetErrorAuditSink(IKvAuditSink* ASink, std::function<QString()> AUserCaption = nullptr);
IKvAuditSink* ErrorAuditSink();
