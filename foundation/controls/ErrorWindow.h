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
    // The whole text of the error as the audit log records it: the caller's text, two line
    // breaks, the message as given and its context (CR LF line breaks).
    const QString& Details() const { return FDetails; }
    // The reason shown under the main text without a click (empty: none shown).
    const QString& Reason() const { return FReason; }
    // The lines the details area shows behind "Подробно".
    int DetailLineCount() const;

    void FormShow();
    void Button1Click();
    void btnShowDetailsClick();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    // Gives the window its size, fixed (see changeEvent).
    void Fit(int AWidth, int AHeight);
    struct TUi {
        QLabel* Image1 = nullptr;
        QLabel* Label1 = nullptr;
        QLabel* lblReason = nullptr;
        QPlainTextEdit* Memo1 = nullptr;
        QWidget* pnlButtons = nullptr;
        QPushButton* Button1 = nullptr;
        QPushButton* btnShowDetails = nullptr;
    };
    // Where the details area starts: under the main text and the reason when one is shown.
    int MemoTop() const;
    // How much a long main text and the reason push the window's lower part down.
    int ReasonExtra() const { return MemoTop() - 63; }
    // The bottom of the lowest text shown without a click.
    int TextsBottom() const;
    // The window's height without its details: 150, or more when its texts need it.
    int CollapsedHeight() const;
    // The lines the details take in the details area's width: a long line wraps onto several.
    int WrappedDetailLineCount() const;

    TUi FUi;
    // The message is shown as given, its "~" its own (a script's exception).
    bool FAsGiven = false;
    bool FDetailFlag = false;
    int FTextHeight = 16;
    QString FDetails;
    QString FReason;
    QString FShownDetails;
};

// Shows the error window and returns when it closes; never raises.
void ShowError(const QString& AError, const QString& AAdvancedError);
// The same with E's message as details; an EKvException adds its context lines.
void ShowException(const QString& AError, const std::exception& E);
// True (and the log says so) when an error window told E's cause in the user's current action:
// the work that met it again tells nothing more.
bool KvToldInThisAction(const std::exception& E);
// The text between the first "~" and the next one; ADefaultMessage without two tildes.
QString ExtractMainErrorMessage(const QString& AFullMessage, const QString& ADefaultMessage);

// What the window shows of AAdvancedError beside its main text AMainText (the caller's text):
// AReason, the reason under the main text (the part the message marks between two "~", else the
// message itself without the lines that repeat the main text or ACallerText; at most a dozen
// lines), and ADetails, the rest behind "Подробно" (the message without its markers, without the
// repeated main text or reason, when the reason does not already show it all). Neither holds a
// "~" marker.
// With AAsGiven the message marks nothing: its "~" are its own (a script's text).
void SplitErrorText(const QString& ACallerText, const QString& AMainText, const QString& AAdvancedError,
                    QString& AReason, QString& ADetails, bool AAsGiven = false);

// Where the error window records its audit event, and who the user is; the application installs
// them (no sink: no record).
void SetErrorAuditSink(IKvAuditSink* ASink, std::function<QString()> AUserCaption = nullptr);
IKvAuditSink* ErrorAuditSink();
