#include "foundation/search/TsMessage.h"

#include "framework/core/DialogService.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

QPointer<TTsMessageForm> frmMessageForm;

namespace {

const QString kDetails = QStringLiteral("Подробнее");

QStyle::StandardPixmap PixmapOf(TIconType type)
{
    switch (type) {
    case itInformation: return QStyle::SP_MessageBoxInformation;
    case itWarning: return QStyle::SP_MessageBoxWarning;
    case itError: return QStyle::SP_MessageBoxCritical;
    case itQuestion: return QStyle::SP_MessageBoxQuestion;
    case itWindows: return QStyle::SP_DesktopIcon;
    default: return QStyle::SP_TitleBarMenuButton;
    }
}

} // namespace

TTsMessageForm::TTsMessageForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMessageForm"));
}

void TTsMessageForm::ToggleDetails()
{
    if (!memDetails || !btnDetails)
        return;
    if (memDetails->isHidden()) {
        setFixedHeight(height() + 110);
        memDetails->show();
        btnDetails->setText(QStringLiteral("<< ") + kDetails);
    } else {
        memDetails->hide();
        setFixedHeight(height() - 110);
        btnDetails->setText(kDetails + QStringLiteral(" >>"));
    }
}

TTsMessageForm* CreateFormReport(const QString& AMessage, const QString& ACaption, const QString& ADetails,
                                 TIconType AIconType, TButtonType AButtons)
{
    auto* form = new TTsMessageForm(QApplication::activeWindow());
    form->setWindowTitle(ACaption.isEmpty() ? QStringLiteral("Сообщение") : ACaption);
    form->setLayoutDirection(QGuiApplication::layoutDirection());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    int clientWidth = desktop.width() / 2;

    form->Image = new QLabel(form);
    form->Image->setObjectName(QStringLiteral("Image"));
    form->Image->setGeometry(10, 10, 32, 32);
    form->Image->setPixmap(form->style()->standardIcon(PixmapOf(AIconType)).pixmap(32, 32));

    form->lblMessage = new QLabel(form);
    form->lblMessage->setObjectName(QStringLiteral("lblMessage"));
    form->lblMessage->setWordWrap(true);
    form->lblMessage->setText(AMessage.isEmpty() ? QStringLiteral("Сообщение") : AMessage);
    const int labelWidth = clientWidth - 52 - 10;
    const int labelHeight = qMax(form->lblMessage->heightForWidth(labelWidth), 1);
    form->lblMessage->setGeometry(52, 10, labelWidth, labelHeight);
    if (labelHeight < 32)
        form->lblMessage->move(52, 10 + qRound(16 - labelHeight / 2.0));

    const int buttons = AButtons == btOk ? 1 : 2;
    clientWidth = qMax(qMax(buttons * 100 + 110, 52 + labelWidth + 10), 270);
    const bool details = !ADetails.isEmpty();
    const int top = qMax(form->lblMessage->geometry().bottom() + 1 + 15, 10 + 32 + 15);

    form->btnOk = new QPushButton(form);
    form->btnOk->setObjectName(QStringLiteral("btnOk"));
    form->btnOk->setDefault(true);
    if (buttons == 1) {
        form->btnOk->setGeometry(details ? clientWidth - 200 : qRound(clientWidth / 2.0 - 45), top, 90, 25);
    } else {
        form->btnCancel = new QPushButton(form);
        form->btnCancel->setObjectName(QStringLiteral("btnCancel"));
        const int left = clientWidth - (details ? 200 : 100);
        form->btnCancel->setGeometry(left, top, 90, 25);
        form->btnOk->setGeometry(left - 100, top, 90, 25);
    }
    switch (AButtons) {
    case btOk:
        form->btnOk->setText(QStringLiteral("Ок"));
        QObject::connect(form->btnOk, &QPushButton::clicked, form, [form] { form->done(mrOk); });
        break;
    case btOkCancel:
        form->btnOk->setText(QStringLiteral("Ок"));
        form->btnCancel->setText(QStringLiteral("Отмена"));
        QObject::connect(form->btnOk, &QPushButton::clicked, form, [form] { form->done(mrOk); });
        QObject::connect(form->btnCancel, &QPushButton::clicked, form, [form] { form->done(mrCancel); });
        break;
    case btYesNo:
        form->btnOk->setText(QStringLiteral("Да"));
        form->btnCancel->setText(QStringLiteral("Нет"));
        QObject::connect(form->btnOk, &QPushButton::clicked, form, [form] { form->done(mrYes); });
        QObject::connect(form->btnCancel, &QPushButton::clicked, form, [form] { form->done(mrNo); });
        break;
    }
    int clientHeight = top + 25 + 10;
    if (details) {
        form->btnDetails = new QPushButton(kDetails + QStringLiteral(" >>"), form);
        form->btnDetails->setObjectName(QStringLiteral("btnDetails"));
        form->btnDetails->setAutoDefault(false);
        form->btnDetails->setGeometry(clientWidth - 90 - 10, top, 90, 25);
        form->memDetails = new QPlainTextEdit(form);
        form->memDetails->setObjectName(QStringLiteral("memDetails"));
        form->memDetails->setReadOnly(true);
        form->memDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        form->memDetails->setBackgroundRole(QPalette::Button);
        form->memDetails->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        form->memDetails->setGeometry(10, clientHeight, clientWidth - 20, 100);
        form->memDetails->setPlainText(ADetails);
        form->memDetails->hide();
        QObject::connect(form->btnDetails, &QPushButton::clicked, form, [form] { form->ToggleDetails(); });
    }
    form->setFixedSize(clientWidth, clientHeight);
    form->move(desktop.center() - QPoint(clientWidth / 2, clientHeight / 2));
    frmMessageForm = form;
    return form;
}

void ShowMessageReport(const QString& AMessage, const QString& ACaption, const QString& ADetails,
                       TIconType AIconType)
{
    std::unique_ptr<TTsMessageForm> form(CreateFormReport(AMessage, ACaption, ADetails, AIconType, btOk));
    Dialogs().ExecModal(form.get());
}

void ShowErrorReport(const QString& AMessage, const QString& ACaption, const QString& AErrorText)
{
    const QString error = QStringLiteral("Ошибка");
    ShowMessageReport(AMessage.isEmpty() ? error : AMessage, ACaption.isEmpty() ? error : ACaption, AErrorText,
                      itError);
}
