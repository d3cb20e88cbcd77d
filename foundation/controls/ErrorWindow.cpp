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

void TErrorShowWindow::resizeEvent(QResizeEvent* AEvent)
{
    QDialog::resizeEvent(AEvent);
    FUi.pnlButtons->setGeometry(0, height() - 41, width(), 41);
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
    FUi.Label1->setText(ExtractMainErrorMessage(AAdvancedError, AError));
    FDetailFlag = false;
    FUi.btnShowDetails->setVisible(!AAdvancedError.isEmpty());
    FDetails = AError + CrLf + CrLf + AAdvancedError;
    if (AInfoContext) {
        FDetails += CrLf + CrLf;
        for (const QString& line : *AInfoContext)
            FDetails += line + CrLf;
    }
    QString shown = FDetails;
    shown.replace(CrLf, QStringLiteral("\n"));
    FUi.Memo1->setPlainText(shown);
    const QRect r = QFontMetrics(FUi.Memo1->font()).boundingRect(QStringLiteral("D"));
    FTextHeight = r.height() > 0 ? r.height() : 16;
    FUi.Memo1->setVisible(false);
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
    const int w = FUi.Memo1->x() + FUi.Memo1->width() + 20;
    const int h = FUi.Button1->y() + FUi.Button1->height() + FUi.Memo1->height() + 100;
    resize(w, h);
}

void TErrorShowWindow::btnShowDetailsClick()
{
    FDetailFlag = !FDetailFlag;
    if (FDetailFlag) {
        int h = (DetailLineCount() + 1) * FTextHeight + 20;
        if (h > 300) {
            h = 300;
            FUi.Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        } else {
            FUi.Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        FUi.Memo1->resize(FUi.Memo1->width(), h);
        FUi.Memo1->setVisible(true);
        resize(width(), h + 150);
        FUi.btnShowDetails->setText(QStringLiteral("<< Кратко"));
    } else {
        FUi.Memo1->setVisible(false);
        resize(width(), 150);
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
