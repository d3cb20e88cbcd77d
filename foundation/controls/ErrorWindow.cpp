#include "foundation/controls/ErrorWindow.h"

#include "foundation/controls/KvComPanel.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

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

TErrorShowWindow::TErrorShowWindow(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("ErrorShowWindow"));
    setWindowTitle(QStringLiteral("Ошибка"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(484, 196);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(13, 11, 32, 32);
    Image1->setPixmap(KvPicture(QStringLiteral("ERROR_WINDOW")).pixmap(32, 32));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(62, 7, 403, 40);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(16, 63, 449, 66);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Button));
    Memo1->setPalette(pal);
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    Button1 = new QPushButton(QStringLiteral("OK"), pnlButtons);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(251, 8, 110, 25);
    Button1->setDefault(true);
    btnShowDetails = new QPushButton(QStringLiteral("Подробно >>"), pnlButtons);
    btnShowDetails->setObjectName(QStringLiteral("btnShowDetails"));
    btnShowDetails->setGeometry(368, 8, 110, 25);
    btnShowDetails->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this]() { Button1Click(); });
    connect(btnShowDetails, &QPushButton::clicked, this, [this]() { btnShowDetailsClick(); });
}

void TErrorShowWindow::resizeEvent(QResizeEvent* AEvent)
{
    QDialog::resizeEvent(AEvent);
    pnlButtons->setGeometry(0, height() - 41, width(), 41);
}

int TErrorShowWindow::DetailLineCount() const
{
    QString text = FDetails;
    text.replace(CrLf, QStringLiteral("\n"));
    if (text.isEmpty())
        return 0;
    int count = int(text.count(QLatin1Char('\n'))) + 1;
    if (text.endsWith(QLatin1Char('\n')))
        --count;
    return count;
}

void TErrorShowWindow::Fill(const QString& AError, const QString& AAdvancedError, const QStringList* AInfoContext)
{
    Label1->setText(ExtractMainErrorMessage(AAdvancedError, AError));
    FDetailFlag = false;
    btnShowDetails->setVisible(!AAdvancedError.isEmpty());
    FDetails = AError + CrLf + CrLf + AAdvancedError;
    if (AInfoContext) {
        FDetails += CrLf + CrLf;
        for (const QString& line : *AInfoContext)
            FDetails += line + CrLf;
    }
    QString shown = FDetails;
    shown.replace(CrLf, QStringLiteral("\n"));
    Memo1->setPlainText(shown);
    const QRect r = QFontMetrics(Memo1->font()).boundingRect(QStringLiteral("D"));
    FTextHeight = r.height() > 0 ? r.height() : 16;
    Memo1->setVisible(false);
    resize(width(), 150);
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
    if (const auto* kv = dynamic_cast<const EKvException*>(&E))
        return ErrorShow(AError, kv->Message(), &kv->InfoContext());
    return ErrorShow(AError, ExceptionMessage(E), nullptr);
}

void TErrorShowWindow::FormShow()
{
    const int w = Memo1->x() + Memo1->width() + 20;
    const int h = Button1->y() + Button1->height() + Memo1->height() + 100;
    resize(w, h);
}

void TErrorShowWindow::btnShowDetailsClick()
{
    FDetailFlag = !FDetailFlag;
    if (FDetailFlag) {
        int h = (DetailLineCount() + 1) * FTextHeight + 20;
        if (h > 300) {
            h = 300;
            Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        } else {
            Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        Memo1->resize(Memo1->width(), h);
        Memo1->setVisible(true);
        resize(width(), h + 150);
        btnShowDetails->setText(QStringLiteral("<< Кратко"));
    } else {
        Memo1->setVisible(false);
        resize(width(), 150);
        btnShowDetails->setText(QStringLiteral("Подробно >>"));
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
        // The window closes also when the record fails.
        qCWarning(lcKvFoundation).noquote() << "Error not written to the audit log:" << CurrentExceptionMessage();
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

void ShowException(const QString& AError, const std::exception& E)
{
    try {
        TErrorShowWindow window;
        window.ShowException(AError, E);
    } catch (...) {
        qCCritical(lcKvFoundation).noquote() << "Error window failed (" << CurrentExceptionMessage() << ") for the error:"
                                     << MaskSecrets(AError) << MaskSecrets(ExceptionMessage(E));
    }
}
