#include "foundation/controls/ErrorWindow.h"

#include "foundation/controls/KvComPanel.h"
#include "framework/core/AlreadyShown.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/core/MarkedText.h"
#include "framework/core/Application.h"
#include "framework/db/DataSource.h"
#include "framework/ui/PlainText.h"

#include <QCoreApplication>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTextLayout>

namespace {
IKvAuditSink* gErrorAuditSink = nullptr;
std::function<QString()> gErrorUserCaption;
const QString CrLf = QStringLiteral("\r\n");
} // namespace

void SetErrorAuditSink(IKvAuditSink* ASink, std::function<QString()> AUserCaption)
{
    gErrorAuditSink = ASink;
    gErrorUserCaption = std::move(AUserCaption);
}

IKvAuditSink* ErrorAuditSink()
{
    return gErrorAuditSink;
}

QString ExtractMainErrorMessage(const QString& AFullMessage, const QString& ADefaultMessage)
{
    const int first = AFullMessage.indexOf(QLatin1Char('~'));
    if (first < 0)
        return ADefaultMessage;
    const int second = AFullMessage.indexOf(QLatin1Char('~'), first + 1);
    if (second < 0)
        return ADefaultMessage;
    return AFullMessage.mid(first + 1, second - first - 1);
}

namespace {

// How many lines of a reason the window shows under its main text; a longer one continues in the
// details.
constexpr int ReasonLines = 12;

bool HasMarkedReason(const QString& AText)
{
    const int first = AText.indexOf(QLatin1Char('~'));
    return first >= 0 && AText.indexOf(QLatin1Char('~'), first + 1) > first;
}

} // namespace

void SplitErrorText(const QString& ACallerText, const QString& AMainText, const QString& AAdvancedError,
                    QString& AReason, QString& ADetails, bool AAsGiven)
{
    AReason.clear();
    ADetails.clear();
    const bool marked = !AAsGiven && HasMarkedReason(AAdvancedError);
    // The reason the message marks in the user's words; it stands under the caller's text.
    const QString markedReason = marked ? ExtractMainErrorMessage(AAdvancedError, QString()).trimmed() : QString();
    QString text = AAsGiven ? AAdvancedError : UnmarkedText(AAdvancedError);
    text.replace(CrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    const QString main = AMainText.trimmed();
    const QString caller = ACallerText.trimmed();
    // The lines that say again what the window's main text or the reason says.
    while (!lines.isEmpty()) {
        const QString line = lines.first().trimmed();
        if (line.isEmpty() || line == main || line == caller || (marked && line == markedReason)) {
            lines.removeFirst();
            continue;
        }
        if (marked && !markedReason.isEmpty() && line.startsWith(markedReason)) {
            // The marked reason opens the line: what follows it is the technical text.
            QString rest = line.mid(markedReason.size());
            int i = 0;
            while (i < rest.size() && (rest.at(i).isSpace() || QStringLiteral(":;,.-–—").contains(rest.at(i))))
                ++i;
            rest = rest.mid(i);
            if (rest.startsWith(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')')))
                rest = rest.mid(1, rest.size() - 2).trimmed();
            if (rest.isEmpty())
                lines.removeFirst();
            else
                lines.first() = rest;
        }
        break;
    }
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QString body = lines.join(QLatin1Char('\n'));
    if (marked) {
        // The marked reason under the main text (unless the main text is that reason itself: a
        // caller without a text of its own), the rest behind "Подробно".
        if (markedReason != main)
            AReason = markedReason;
        ADetails = body;
        return;
    }
    if (lines.size() <= ReasonLines) {
        AReason = body;
        return;
    }
    AReason = lines.mid(0, ReasonLines).join(QLatin1Char('\n')) + QStringLiteral("\n…");
    ADetails = body;
}

TErrorShowWindow::TErrorShowWindow(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("ErrorShowWindow"));
    setWindowTitle(QStringLiteral("Ошибка"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Fit(484, 196);
    FUi.Image1 = new QLabel(this);
    FUi.Image1->setObjectName(QStringLiteral("Image1"));
    FUi.Image1->setGeometry(13, 11, 32, 32);
    FUi.Image1->setPixmap(KvPicture(QStringLiteral("ERROR_WINDOW")).pixmap(32, 32));
    FUi.Label1 = new QLabel(this);
    FUi.Label1->setObjectName(QStringLiteral("Label1"));
    FUi.Label1->setGeometry(62, 7, 403, 40);
    FUi.Label1->setWordWrap(true);
    FUi.Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = FUi.Label1->font();
    bold.setBold(true);
    FUi.Label1->setFont(bold);
    FUi.Label1->setTextFormat(Qt::PlainText);
    FUi.lblReason = new QLabel(this);
    FUi.lblReason->setObjectName(QStringLiteral("lblReason"));
    FUi.lblReason->setWordWrap(true);
    FUi.lblReason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FUi.lblReason->setTextFormat(Qt::PlainText);
    FUi.lblReason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FUi.lblReason->setVisible(false);
    FUi.Memo1 = new QPlainTextEdit(this);
    FUi.Memo1->setObjectName(QStringLiteral("Memo1"));
    FUi.Memo1->setGeometry(16, 63, 449, 66);
    FUi.Memo1->setReadOnly(true);
    FUi.Memo1->setFrameShape(QFrame::NoFrame);
    FUi.Memo1->setFocusPolicy(Qt::NoFocus);
    FUi.Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = FUi.Memo1->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Button));
    FUi.Memo1->setPalette(pal);
    FUi.pnlButtons = new QWidget(this);
    FUi.pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    FUi.Button1 = new QPushButton(QStringLiteral("OK"), FUi.pnlButtons);
    FUi.Button1->setObjectName(QStringLiteral("Button1"));
    FUi.Button1->setGeometry(251, 8, 110, 25);
    FUi.Button1->setDefault(true);
    FUi.btnShowDetails = new QPushButton(QStringLiteral("Подробно >>"), FUi.pnlButtons);
    FUi.btnShowDetails->setObjectName(QStringLiteral("btnShowDetails"));
    FUi.btnShowDetails->setGeometry(368, 8, 110, 25);
    FUi.btnShowDetails->setAutoDefault(false);
    connect(FUi.Button1, &QPushButton::clicked, this, [this]() { Button1Click(); });
    connect(FUi.btnShowDetails, &QPushButton::clicked, this, [this]() { btnShowDetailsClick(); });
}

void TErrorShowWindow::Fit(int AWidth, int AHeight)
{
    // A dialog border: the window has the size it gives itself, and no border to drag or
    // button to maximise it.
    setFixedSize(AWidth, AHeight);
}

void TErrorShowWindow::changeEvent(QEvent* AEvent)
{
    QDialog::changeEvent(AEvent);
    // The window asks for no border icons; a window manager that draws its minimise and maximise
    // buttons on every title anyway (openbox) cannot hide the window the program waits on, nor
    // stretch it.
    constexpr Qt::WindowStates kAway = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if (AEvent->type() == QEvent::WindowStateChange && (windowState() & kAway))
        setWindowState(windowState() & ~kAway);
}

void TErrorShowWindow::resizeEvent(QResizeEvent* AEvent)
{
    QDialog::resizeEvent(AEvent);
    FUi.pnlButtons->setGeometry(0, height() - 41, width(), 41);
}

int TErrorShowWindow::DetailLineCount() const
{
    const QString& text = FShownDetails;
    if (text.isEmpty())
        return 0;
    int count = int(text.count(QLatin1Char('\n'))) + 1;
    if (text.endsWith(QLatin1Char('\n')))
        --count;
    return count;
}

int TErrorShowWindow::WrappedDetailLineCount() const
{
    const int lines = DetailLineCount();
    if (lines == 0)
        return 0;
    const QTextDocument* doc = FUi.Memo1->document();
    const qreal width = FUi.Memo1->width() - 2 * FUi.Memo1->frameWidth() - 2 * doc->documentMargin();
    if (width <= 0)
        return lines;
    QStringList texts = FShownDetails.split(QLatin1Char('\n'));
    if (FShownDetails.endsWith(QLatin1Char('\n')))
        texts.removeLast();
    int count = 0;
    for (const QString& text : texts) {
        QTextLayout layout(text, FUi.Memo1->font());
        layout.setTextOption(doc->defaultTextOption());
        layout.beginLayout();
        int made = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++made;
        }
        layout.endLayout();
        count += qMax(1, made);
    }
    return qMax(count, lines);
}

int TErrorShowWindow::TextsBottom() const
{
    const QLabel* last = FUi.lblReason->isHidden() ? FUi.Label1 : FUi.lblReason;
    return last->geometry().bottom();
}

int TErrorShowWindow::MemoTop() const
{
    return qMax(63, TextsBottom() + 1 + 8);
}

int TErrorShowWindow::CollapsedHeight() const
{
    return qMax(150, TextsBottom() + 1 + 10 + 41);
}

void TErrorShowWindow::Fill(const QString& AError, const QString& AAdvancedError, const QStringList* AInfoContext)
{
    // The caller's text is the headline; a reason the message marks stands under it and never
    // takes its place. Only a caller without a text of its own shows the marked reason instead.
    const QString main =
        AError.trimmed().isEmpty() && !FAsGiven ? ExtractMainErrorMessage(AAdvancedError, AError) : AError;
    // The main text is a message, a value of the data often in it; a line break written as a
    // lone CR ("Документ не найден:" CR the name) starts its own line.
    FUi.Label1->setText(KvShownLines(main));
    // A main text longer than the label's two lines makes the label taller, never cut.
    FUi.Label1->resize(FUi.Label1->width(), qMax(40, FUi.Label1->heightForWidth(FUi.Label1->width())));
    FDetailFlag = false;
    // The record of the error keeps all of it as given: the caller's text, the message and its
    // context.
    FDetails = AError + CrLf + CrLf + AAdvancedError;
    QString context;
    if (AInfoContext) {
        FDetails += CrLf + CrLf;
        for (const QString& line : *AInfoContext) {
            FDetails += line + CrLf;
            context += line + QLatin1Char('\n');
        }
    }
    // The window shows the reason under its main text at once; the details hold what is not
    // shown yet (the technical text, the context), never the main text again.
    QString shown;
    SplitErrorText(AError, main, AAdvancedError, FReason, shown, FAsGiven);
    if (!context.isEmpty())
        shown += (shown.isEmpty() ? QString() : QStringLiteral("\n\n")) + context;
    FShownDetails = shown;
    FUi.btnShowDetails->setVisible(!AAdvancedError.isEmpty() && !shown.trimmed().isEmpty());
    FUi.lblReason->setText(KvShownLines(FReason));
    if (FReason.isEmpty()) {
        FUi.lblReason->setVisible(false);
    } else {
        const int w = FUi.Label1->width();
        FUi.lblReason->setGeometry(FUi.Label1->x(), FUi.Label1->geometry().bottom() + 1, w,
                                   FUi.lblReason->heightForWidth(w));
        FUi.lblReason->setVisible(true);
    }
    FUi.Memo1->setPlainText(shown);
    FUi.Memo1->move(FUi.Memo1->x(), MemoTop());
    const QRect r = QFontMetrics(FUi.Memo1->font()).boundingRect(QStringLiteral("D"));
    FTextHeight = r.height() > 0 ? r.height() : 16;
    FUi.Memo1->setVisible(false);
    Fit(width(), 150);
    FormShow();
}

int TErrorShowWindow::ErrorShow(const QString& AError, const QString& AAdvancedError,
                                const QStringList* AInfoContext)
{
    Fill(AError, AAdvancedError, AInfoContext);
    return Dialogs().ExecModal(this);
}

int TErrorShowWindow::ShowException(const QString& AError, const std::exception& E)
{
    FAsGiven = dynamic_cast<const EKvAsGiven*>(&E) != nullptr;
    if (const auto* kv = dynamic_cast<const EKvException*>(&E))
        return ErrorShow(AError, kv->Message(), &kv->InfoContext());
    return ErrorShow(AError, ExceptionMessage(E), nullptr);
}

void TErrorShowWindow::FormShow()
{
    const int w = FUi.Memo1->x() + FUi.Memo1->width() + 20;
    const int h = FUi.Button1->y() + FUi.Button1->height() + FUi.Memo1->height() + 100;
    Fit(w, qMax(h, CollapsedHeight()));
}

void TErrorShowWindow::btnShowDetailsClick()
{
    FDetailFlag = !FDetailFlag;
    if (FDetailFlag) {
        int h = (WrappedDetailLineCount() + 1) * FTextHeight + 20;
        if (h > 300) {
            h = 300;
            FUi.Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        } else {
            FUi.Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        FUi.Memo1->resize(FUi.Memo1->width(), h);
        FUi.Memo1->setVisible(true);
        Fit(width(), h + 150 + ReasonExtra());
        FUi.btnShowDetails->setText(QStringLiteral("<< Кратко"));
    } else {
        FUi.Memo1->setVisible(false);
        Fit(width(), CollapsedHeight());
        FUi.btnShowDetails->setText(QStringLiteral("Подробно >>"));
    }
}

void TErrorShowWindow::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Escape) {
        done(mrCancel);
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

void TErrorShowWindow::Button1Click()
{
    try {
        IKvAuditSink* sink = ErrorAuditSink();
        if (sink && !FDetails.startsWith(QLatin1String("Cannot create file"))) {
            TKvAuditEvent event;
            event.UserName = gErrorUserCaption ? gErrorUserCaption() : QString();
            event.Action = QStringLiteral("Сообщение об ошибке");
            event.RunName = QStringLiteral("Application.Error");
            event.Form = this;
            event.WindowCode = 0; // the window's Tag, which nothing sets
            event.Remark = FDetails;
            sink->AddEvent(event);
            // The short-lived recorder of the error window writes at once.
            sink->SaveEventList();
        }
    } catch (...) {
        // The window closes also when the record fails, and the user is told that it failed.
        const QString reason = CurrentExceptionMessage();
        qCWarning(lcKvFoundation).noquote() << "Error not written to the audit log:" << reason;
        done(mrCancel);
        Dialogs().Warning(QStringLiteral("Сообщение об ошибке не записано в журнал:\n") + reason);
        return;
    }
    done(mrCancel);
}

void ShowError(const QString& AError, const QString& AAdvancedError)
{
    try {
        TErrorShowWindow window;
        window.ErrorShow(AError, AAdvancedError, nullptr);
    } catch (...) {
        qCCritical(lcKvFoundation).noquote() << "Error window failed (" << CurrentExceptionMessage() << ") for the error:"
                                     << MaskSecrets(AError) << MaskSecrets(AAdvancedError);
    }
}

namespace {
// The cause an error window told in the user's current action. A grid of another window that
// meets the same cause while reading its further rows (the store held by another program) does
// not tell it again in a message of its own; the user's next key or click ends the action.
QString gToldCause;

// The same cause, told by the driver with or without its own closing words: the opening's failed
// query says "database is locked Unable to fetch row", a grid's further rows "database is locked".
bool SameCause(const QString& ATold, const QString& ANow)
{
    const QString told = ATold.trimmed();
    const QString now = ANow.trimmed();
    if (told.isEmpty() || now.isEmpty())
        return false;
    return told == now || told.startsWith(now + QLatin1Char(' ')) || now.startsWith(told + QLatin1Char(' '));
}

class TToldCauseReset : public QObject {
public:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        switch (AEvent->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            gToldCause.clear();
            break;
        default:
            break;
        }
        return QObject::eventFilter(AWatched, AEvent);
    }
};

void RememberToldCause(const std::exception& E)
{
    static TToldCauseReset* reset = nullptr;
    if (!reset && QCoreApplication::instance()) {
        reset = new TToldCauseReset;
        reset->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(reset);
        SetDataLinkErrorHandler([](const std::exception& e) {
            if (KvToldInThisAction(e))
                return;
            Application()->HandleException(e);
        });
    }
    gToldCause = QString::fromUtf8(E.what());
}
} // namespace

bool KvToldInThisAction(const std::exception& E)
{
    if (!SameCause(gToldCause, QString::fromUtf8(E.what())))
        return false;
    qCWarning(lcKvFoundation).noquote() << "Told already in this action:" << MaskSecrets(gToldCause);
    return true;
}

void ShowException(const QString& AError, const std::exception& E)
{
    if (dynamic_cast<const EAlreadyShown*>(&E))
        return;
    RememberToldCause(E);
    try {
        TErrorShowWindow window;
        window.ShowException(AError, E);
    } catch (...) {
        qCCritical(lcKvFoundation).noquote() << "Error window failed (" << CurrentExceptionMessage() << ") for the error:"
                                     << MaskSecrets(AError) << MaskSecrets(ExceptionMessage(E));
    }
}
