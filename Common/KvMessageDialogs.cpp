#include "Common/KvMessageDialogs.h"

#include "Common/KvMessageAdapter.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/platform/Shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// ---- compose ----

TfrmKvMessageSender::TfrmKvMessageSender(QWidget* AParent)
    : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("Отправка сообщений"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    FUi.cbxAimType = new QComboBox(this);
    FUi.cbxAimType->setObjectName(QStringLiteral("cbxAimType"));
    FUi.cbxAimType->addItems({QStringLiteral("Пользователь"), QStringLiteral("Группа"), QStringLiteral("Компьютер")});
    FUi.cbxAim = new QComboBox(this);
    FUi.cbxAim->setObjectName(QStringLiteral("cbxAim"));
    FUi.cbxAim->setEditable(true);
    FUi.chkSendAll = new QCheckBox(QStringLiteral("Отправить всем"), this);
    FUi.chkSendAll->setObjectName(QStringLiteral("chkSendAll"));
    FUi.mmMessage = new QPlainTextEdit(this);
    FUi.mmMessage->setObjectName(QStringLiteral("mmMessage"));
    FUi.mmMessage->installEventFilter(this);
    // Tab goes on to the next field; the message holds no tab characters.
    FUi.mmMessage->setTabChangesFocus(true);
    FUi.edtLink = new QLineEdit(this);
    FUi.edtLink->setObjectName(QStringLiteral("edtLink"));
    FUi.edtLink->setMaxLength(240);
    FUi.cbxImportance = new QComboBox(this);
    FUi.cbxImportance->setObjectName(QStringLiteral("cbxImportance"));
    FUi.cbxImportance->addItems({QStringLiteral("Очень низкая"), QStringLiteral("Низкая"), QStringLiteral("Средняя"),
                             QStringLiteral("Высокая"), QStringLiteral("Очень высокая")});
    FUi.cbxImportance->setCurrentIndex(2);
    FUi.cbxMessageType = new QComboBox(this);
    FUi.cbxMessageType->setObjectName(QStringLiteral("cbxMessageType"));
    form->addRow(QStringLiteral("Тип получателя"), FUi.cbxAimType);
    form->addRow(QStringLiteral("Получатель"), FUi.cbxAim);
    form->addRow(QString(), FUi.chkSendAll);
    form->addRow(QStringLiteral("Сообщение"), FUi.mmMessage);
    form->addRow(QStringLiteral("Ссылка"), FUi.edtLink);
    form->addRow(QStringLiteral("Важность"), FUi.cbxImportance);
    form->addRow(QStringLiteral("Тип сообщения"), FUi.cbxMessageType);
    layout->addLayout(form);
    FUi.ComPanel = new TKvComPanel(this);
    FUi.ComPanel->SetShowBtnAll(false);
    FUi.ComPanel->OnOkClick = [this](QObject*) { OkClick(); };
    layout->addWidget(FUi.ComPanel);
    // A fixed border: on X11 the window manager keeps a window's size only when its least and
    // greatest sizes are one.
    setFixedSize(415, 369);

    connect(FUi.cbxAimType, &QComboBox::currentIndexChanged, this, [this] { FillAims(); });
    connect(FUi.chkSendAll, &QCheckBox::toggled, this, [this](bool on) {
        FUi.cbxAim->setEnabled(!on);
        if (on)
            FUi.cbxAim->setEditText(QString());
    });
    // At most 255 characters of text.
    connect(FUi.mmMessage, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = FUi.mmMessage->toPlainText();
        if (text.size() > 255) {
            QSignalBlocker block(FUi.mmMessage);
            FUi.mmMessage->setPlainText(text.left(255));
            FUi.mmMessage->moveCursor(QTextCursor::End);
        }
    });
}

void TfrmKvMessageSender::showEvent(QShowEvent* AEvent)
{
    // Filled when first shown: shown again (after a message box), it keeps what the user chose.
    if (FFilled) {
        QDialog::showEvent(AEvent);
        return;
    }
    FFilled = true;
    FUi.cbxMessageType->clear();
    FUi.cbxMessageType->addItems({QStringLiteral("Информация"), QStringLiteral("Подсказка"), QStringLiteral("Предупреждение"),
                              QStringLiteral("Ошибка")});
    if (FAdminMode)
        FUi.cbxMessageType->addItem(QStringLiteral("Завершить работу"));
    FUi.cbxMessageType->setCurrentIndex(0);
    FillAims();
    QDialog::showEvent(AEvent);
}

void TfrmKvMessageSender::FillAims()
{
    const int kind = FUi.cbxAimType->currentIndex() + 1;
    const QStringList& names = kind == 2 ? FGroupList : kind == 3 ? FComputerList : FUserList;
    FUi.cbxAim->clear();
    FUi.cbxAim->addItems(names);
    FUi.cbxAim->setCurrentIndex(-1);
    FUi.cbxAim->setEditText(QString());
}

void TfrmKvMessageSender::OkClick()
{
    // A message for nobody is not sent: the recipient is asked for while the dialog is open.
    if (!SendAllFlag() && Aim().trimmed().isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Не указан получатель"));
        FUi.cbxAim->setFocus();
        return;
    }
    if (Send) {
        try {
            Send();
        } catch (const EAbort&) {
            return;
        } catch (const std::exception& e) {
            ShowException(QStringLiteral("Сообщение не отправлено."), e);
            return;
        }
        FSent = true;
    }
    done(mrOk);
}

bool TfrmKvMessageSender::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == FUi.mmMessage && AEvent->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(AObject, AEvent);
}

QString TfrmKvMessageSender::Aim() const { return FUi.cbxAim->currentText(); }
int TfrmKvMessageSender::AimType() const { return FUi.cbxAimType->currentIndex() + 1; }
bool TfrmKvMessageSender::SendAllFlag() const { return FUi.chkSendAll->isChecked(); }
QString TfrmKvMessageSender::Link() const { return FUi.edtLink->text(); }
int TfrmKvMessageSender::Important() const { return FUi.cbxImportance->currentIndex() + 1; }

int TfrmKvMessageSender::MessageType() const
{
    const int type = FUi.cbxMessageType->currentIndex() + 1;
    // The shut-down type exists only for an administrator.
    return (type == 5 && !FAdminMode) ? 1 : type;
}

QString TfrmKvMessageSender::MessageText() const
{
    QString result;
    const QString text = FUi.mmMessage->toPlainText();
    if (text.isEmpty())
        return result;
    // Each line the user wrote followed by CR LF; a text that ends with a line break has no empty
    // line after it.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    for (const QString& line : std::as_const(lines))
        result += line + QStringLiteral("\r\n");
    return result;
}

// ---- read ----

TfrmKvReadMessage::TfrmKvReadMessage(QWidget* AParent)
    : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("Сообщение"));
    auto* layout = new QVBoxLayout(this);
    FUi.mmMessage = new QPlainTextEdit(this);
    FUi.mmMessage->setObjectName(QStringLiteral("mmMessage"));
    FUi.mmMessage->setReadOnly(true);
    FUi.mmMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(FUi.mmMessage, 1);
    auto* linkRow = new QHBoxLayout();
    linkRow->addWidget(new QLabel(QStringLiteral("Ссылка:"), this));
    FUi.lblLink = new QLabel(this);
    FUi.lblLink->setTextFormat(Qt::PlainText);
    FUi.lblLink->setObjectName(QStringLiteral("lblLink"));
    FUi.lblLink->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    FUi.lblLink->setCursor(Qt::PointingHandCursor);
    FUi.lblLink->installEventFilter(this);
    linkRow->addWidget(FUi.lblLink, 1);
    layout->addLayout(linkRow);
    FUi.cbxReadMessage = new QCheckBox(QStringLiteral("Больше не показывать это сообщение"), this);
    FUi.cbxReadMessage->setObjectName(QStringLiteral("cbxReadMessage"));
    layout->addWidget(FUi.cbxReadMessage);
    auto* buttons = new QHBoxLayout();
    FUi.btnPrior = new QPushButton(QStringLiteral("<<"), this);
    FUi.btnPrior->setObjectName(QStringLiteral("btnPrior"));
    FUi.btnNext = new QPushButton(QStringLiteral(">>"), this);
    FUi.btnNext->setObjectName(QStringLiteral("btnNext"));
    FUi.btnDetail = new QPushButton(QStringLiteral("Подробно"), this);
    FUi.btnDetail->setObjectName(QStringLiteral("btnDetail"));
    FUi.btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    FUi.btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {FUi.btnPrior, FUi.btnNext, FUi.btnDetail, FUi.btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    setFixedSize(401, 297); // a fixed border, as the compose dialog's

    connect(FUi.btnNext, &QPushButton::clicked, this, [this] {
        if (TDataSet* ds = Messages()) {
            ds->Next();
            ShowCurrent();
            FUi.btnPrior->setEnabled(true);
        }
    });
    connect(FUi.btnPrior, &QPushButton::clicked, this, [this] {
        if (TDataSet* ds = Messages()) {
            ds->Prior();
            ShowCurrent();
            FUi.btnNext->setEnabled(true);
        }
    });
    connect(FUi.btnDetail, &QPushButton::clicked, this, [this] { OpenReport(); });
    connect(FUi.btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(FUi.cbxReadMessage, &QCheckBox::toggled, this, [this](bool on) { MarkRead(on); });
}

TDataSet* TfrmKvReadMessage::Messages() const
{
    return FMessageAdapter ? FMessageAdapter->GetUnreadedMessages() : nullptr;
}

void TfrmKvReadMessage::showEvent(QShowEvent* AEvent)
{
    ShowCurrent();
    FUi.btnPrior->setEnabled(false);
    QDialog::showEvent(AEvent);
}

void TfrmKvReadMessage::ShowCurrent()
{
    TDataSet* ds = Messages();
    if (!ds || ds->IsEmpty()) {
        FUi.mmMessage->clear();
        FUi.lblLink->clear();
        FUi.btnDetail->setEnabled(false);
        FUi.btnPrior->setEnabled(false);
        FUi.btnNext->setEnabled(false);
        FUi.cbxReadMessage->setEnabled(false);
        return;
    }
    FUi.mmMessage->setPlainText(ds->FieldByName(KvMessageFields::Text)->AsString());
    FUi.lblLink->setText(ds->FieldByName(KvMessageFields::Link)->AsString().trimmed());
    FUi.btnDetail->setEnabled(!ds->FieldByName(KvMessageFields::ReportFile)->AsString().trimmed().isEmpty());
    const int recNo = ds->RecNo();
    FUi.btnPrior->setEnabled(recNo > 1);
    FUi.btnNext->setEnabled(recNo < ds->RecordCount());
    const bool read = ds->FieldByName(KvMessageFields::ReadFlag)->AsBoolean();
    FShowing = true;
    FUi.cbxReadMessage->setChecked(read);
    FUi.cbxReadMessage->setEnabled(!read);
    FShowing = false;
}

void TfrmKvReadMessage::MarkRead(bool AChecked)
{
    TDataSet* ds = Messages();
    if (FShowing || !AChecked || !ds || ds->IsEmpty())
        return;
    FMessageAdapter->ReadMessage(ds->FieldByName(KvMessageFields::Code_Message)->AsInteger());
    ds->Edit();
    ds->FieldByName(KvMessageFields::ReadFlag)->SetAsBoolean(true);
    ds->Post();
    FUi.cbxReadMessage->setEnabled(false);
}

void TfrmKvReadMessage::OpenLink()
{
    const QString link = FUi.lblLink->text().trimmed();
    if (link.isEmpty())
        return;
    try {
        if (KvIsOpenableUrl(link))
            Shell().OpenUrl(link);
        else
            Shell().OpenDocument(link);
    } catch (...) {
        // A link that cannot be opened gives no message, so reading goes on; the log keeps why.
        qCWarning(lcKvCommon) << "message link not opened:" << link << CurrentExceptionMessage();
    }
}

void TfrmKvReadMessage::OpenReport()
{
    TDataSet* ds = Messages();
    const QString file = ds ? ds->FieldByName(KvMessageFields::ReportFile)->AsString().trimmed() : QString();
    if (file.isEmpty())
        return;
    try {
        Shell().OpenDocument(file);
    } catch (...) {
        // Likewise a report file that cannot be opened.
        qCWarning(lcKvCommon) << "message report not opened:" << file << CurrentExceptionMessage();
    }
}

bool TfrmKvReadMessage::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == FUi.lblLink && AEvent->type() == QEvent::MouseButtonRelease) {
        OpenLink();
        return true;
    }
    return QDialog::eventFilter(AObject, AEvent);
}
