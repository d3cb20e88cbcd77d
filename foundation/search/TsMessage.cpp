#include "foundation/search/TsMessage.h"
#include "framework/ui/PlainText.h"

#include "foundation/TsConst.h"
#include "framework/core/DialogService.h"
#include "framework/core/MarkedText.h"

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

void TTsMessageForm::reject()
{
    done(mrCancel);
}

void TTsMessageForm::ToggleDetails()
{
    if (!FUi.memDetails || !FUi.btnDetails)
        return;
    if (FUi.memDetails->isHidden()) {
        setFixedHeight(height() + 110);
        FUi.memDetails->show();
        FUi.btnDetails->setText(QStringLiteral("<< ") + kDetails);
    } else {
        FUi.memDetails->hide();
        setFixedHeight(height() - 110);
        FUi.btnDetails->setText(kDetails + QStringLiteral(" >>"));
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

    form->FUi.Image = new QLabel(form);
    form->FUi.Image->setObjectName(QStringLiteral("Image"));
    form->FUi.Image->setGeometry(10, 10, 32, 32);
    form->FUi.Image->setPixmap(form->style()->standardIcon(PixmapOf(AIconType)).pixmap(32, 32));

    form->FUi.lblMessage = new QLabel(form);
    form->FUi.lblMessage->setTextFormat(Qt::PlainText);
    form->FUi.lblMessage->setObjectName(QStringLiteral("lblMessage"));
    form->FUi.lblMessage->setWordWrap(true);
    // Texts as every message box shows them: a reason marked between "~" loses its markers.
    form->FUi.lblMessage->setText(AMessage.isEmpty() ? QStringLiteral("Сообщение")
                                                     : KvShownLines(KvShownMessageText(AMessage)));
    const int labelWidth = clientWidth - 52 - 10;
    const int labelHeight = qMax(form->FUi.lblMessage->heightForWidth(labelWidth), 1);
    form->FUi.lblMessage->setGeometry(52, 10, labelWidth, labelHeight);
    if (labelHeight < 32)
        form->FUi.lblMessage->move(52, 10 + qRound(16 - labelHeight / 2.0));

    const int buttons = AButtons == btOk ? 1 : 2;
    const bool details = !ADetails.isEmpty();
    // The buttons are 90 pixels wide, 10 apart; wider alike where a caption in the desktop's font
    // needs more ("Подробнее >>" either way round), so that none is cut.
    int width = 90;
    {
        QPushButton probe(form);
        QStringList captions{TsConst().btnOk, TsConst().btnCancel, TsConst().btnYes, TsConst().btnNo};
        if (details)
            captions << kDetails + QStringLiteral(" >>") << QStringLiteral("<< ") + kDetails;
        for (const QString& caption : captions) {
            probe.setText(caption);
            width = qMax(width, probe.sizeHint().width());
        }
    }
    const int step = width + 10;
    clientWidth = qMax(qMax(buttons * step + 110, 52 + labelWidth + 10), 270);
    const int top = qMax(form->FUi.lblMessage->geometry().bottom() + 1 + 15, 10 + 32 + 15);

    form->FUi.btnOk = new QPushButton(form);
    form->FUi.btnOk->setObjectName(QStringLiteral("btnOk"));
    form->FUi.btnOk->setDefault(true);
    if (buttons == 1) {
        form->FUi.btnOk->setGeometry(details ? clientWidth - 2 * step : qRound(clientWidth / 2.0 - width / 2.0), top,
                                     width, 25);
    } else {
        form->FUi.btnCancel = new QPushButton(form);
        form->FUi.btnCancel->setObjectName(QStringLiteral("btnCancel"));
        const int left = clientWidth - (details ? 2 * step : step);
        form->FUi.btnCancel->setGeometry(left, top, width, 25);
        form->FUi.btnOk->setGeometry(left - step, top, width, 25);
    }
    switch (AButtons) {
    case btOk:
        form->FUi.btnOk->setText(TsConst().btnOk);
        QObject::connect(form->FUi.btnOk, &QPushButton::clicked, form, [form] { form->done(mrOk); });
        break;
    case btOkCancel:
        form->FUi.btnOk->setText(TsConst().btnOk);
        form->FUi.btnCancel->setText(TsConst().btnCancel);
        QObject::connect(form->FUi.btnOk, &QPushButton::clicked, form, [form] { form->done(mrOk); });
        QObject::connect(form->FUi.btnCancel, &QPushButton::clicked, form, [form] { form->done(mrCancel); });
        break;
    case btYesNo:
        form->FUi.btnOk->setText(TsConst().btnYes);
        form->FUi.btnCancel->setText(TsConst().btnNo);
        QObject::connect(form->FUi.btnOk, &QPushButton::clicked, form, [form] { form->done(mrYes); });
        QObject::connect(form->FUi.btnCancel, &QPushButton::clicked, form, [form] { form->done(mrNo); });
        break;
    }
    int clientHeight = top + 25 + 10;
    if (details) {
        form->FUi.btnDetails = new QPushButton(kDetails + QStringLiteral(" >>"), form);
        form->FUi.btnDetails->setObjectName(QStringLiteral("btnDetails"));
        form->FUi.btnDetails->setAutoDefault(false);
        form->FUi.btnDetails->setGeometry(clientWidth - step, top, width, 25);
        form->FUi.memDetails = new QPlainTextEdit(form);
        form->FUi.memDetails->setObjectName(QStringLiteral("memDetails"));
        form->FUi.memDetails->setReadOnly(true);
        form->FUi.memDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The text area paints itself with the base colour: the button face goes there.
        QPalette face = form->FUi.memDetails->palette();
        face.setColor(QPalette::Base, face.color(QPalette::Button));
        form->FUi.memDetails->setPalette(face);
        form->FUi.memDetails->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        form->FUi.memDetails->setGeometry(10, clientHeight, clientWidth - 20, 100);
        form->FUi.memDetails->setPlainText(KvShownMessageText(ADetails));
        form->FUi.memDetails->hide();
        QObject::connect(form->FUi.btnDetails, &QPushButton::clicked, form, [form] { form->ToggleDetails(); });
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
