#include "Common/KvMessageDialogs.h"

#include "Common/KvMessageAdapter.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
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
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    resize(415, 369);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    cbxAimType = new QComboBox(this);
    cbxAimType->addItems({QStringLiteral("Пользователь"), QStringLiteral("Группа"), QStringLiteral("Компьютер")});
    cbxAim = new QComboBox(this);
    cbxAim->setEditable(true);
    chkSendAll = new QCheckBox(QStringLiteral("Отправить всем"), this);
    mmMessage = new QPlainTextEdit(this);
    mmMessage->installEventFilter(this);
    edtLink = new QLineEdit(this);
    edtLink->setMaxLength(240);
    cbxImportance = new QComboBox(this);
    cbxImportance->addItems({QStringLiteral("Очень низкая"), QStringLiteral("Низкая"), QStringLiteral("Средняя"),
                             QStringLiteral("Высокая"), QStringLiteral("Очень высокая")});
    cbxImportance->setCurrentIndex(2);
    cbxMessageType = new QComboBox(this);
    form->addRow(QStringLiteral("Тип получателя"), cbxAimType);
    form->addRow(QStringLiteral("Получатель"), cbxAim);
    form->addRow(QString(), chkSendAll);
    form->addRow(QStringLiteral("Сообщение"), mmMessage);
    form->addRow(QStringLiteral("Ссылка"), edtLink);
    form->addRow(QStringLiteral("Важность"), cbxImportance);
    form->addRow(QStringLiteral("Тип сообщения"), cbxMessageType);
    layout->addLayout(form);
    ComPanel = new TKvComPanel(this);
    ComPanel->SetShowBtnAll(false);
    layout->addWidget(ComPanel);

    connect(cbxAimType, &QComboBox::currentIndexChanged, this, [this] { FillAims(); });
    connect(chkSendAll, &QCheckBox::toggled, this, [this](bool on) {
        cbxAim->setEnabled(!on);
        if (on)
            cbxAim->setEditText(QString());
    });
    // At most 255 characters of text.
    connect(mmMessage, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = mmMessage->toPlainText();
        if (text.size() > 255) {
            QSignalBlocker block(mmMessage);
            mmMessage->setPlainText(text.left(255));
            mmMessage->moveCursor(QTextCursor::End);
        }
    });
}

void TfrmKvMessageSender::showEvent(QShowEvent* AEvent)
{
    cbxMessageType->clear();
    cbxMessageType->addItems({QStringLiteral("Информация"), QStringLiteral("Подсказка"), QStringLiteral("Предупреждение"),
                              QStringLiteral("Ошибка")});
    if (FAdminMode)
        cbxMessageType->addItem(QStringLiteral("Завершить работу"));
    cbxMessageType->setCurrentIndex(0);
    FillAims();
    QDialog::showEvent(AEvent);
}

void TfrmKvMessageSender::FillAims()
{
    const int kind = cbxAimType->currentIndex() + 1;
    const QStringList& names = kind == 2 ? FGroupList : kind == 3 ? FComputerList : FUserList;
    cbxAim->clear();
    cbxAim->addItems(names);
    cbxAim->setCurrentIndex(-1);
    cbxAim->setEditText(QString());
}

bool TfrmKvMessageSender::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == mmMessage && AEvent->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(AObject, AEvent);
}

QString TfrmKvMessageSender::Aim() const { return cbxAim->currentText(); }
int TfrmKvMessageSender::AimType() const { return cbxAimType->currentIndex() + 1; }
bool TfrmKvMessageSender::SendAllFlag() const { return chkSendAll->isChecked(); }
QString TfrmKvMessageSender::Link() const { return edtLink->text(); }
int TfrmKvMessageSender::Important() const { return cbxImportance->currentIndex() + 1; }

int TfrmKvMessageSender::MessageType() const
{
    const int type = cbxMessageType->currentIndex() + 1;
    // The shut-down type exists only for an administrator.
    return (type == 5 && !FAdminMode) ? 1 : type;
}

QString TfrmKvMessageSender::MessageText() const
{
    QString result;
    const QString text = mmMessage->toPlainText();
    if (text.isEmpty())
        return result;
    for (const QString& line : text.split(QLatin1Char('\n')))
        result += line + QStringLiteral("\r\n");
    return result;
}

// ---- read ----

TfrmKvReadMessage::TfrmKvReadMessage(QWidget* AParent)
    : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("Сообщение"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    resize(401, 297);
    auto* layout = new QVBoxLayout(this);
    mmMessage = new QPlainTextEdit(this);
    mmMessage->setReadOnly(true);
    mmMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(mmMessage, 1);
    auto* linkRow = new QHBoxLayout();
    linkRow->addWidget(new QLabel(QStringLiteral("Ссылка:"), this));
    lblLink = new QLabel(this);
    lblLink->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    lblLink->setCursor(Qt::PointingHandCursor);
    lblLink->installEventFilter(this);
    linkRow->addWidget(lblLink, 1);
    layout->addLayout(linkRow);
    cbxReadMessage = new QCheckBox(QStringLiteral("Больше не показывать это сообщение"), this);
    layout->addWidget(cbxReadMessage);
    auto* buttons = new QHBoxLayout();
    btnPrior = new QPushButton(QStringLiteral("<<"), this);
    btnNext = new QPushButton(QStringLiteral(">>"), this);
    btnDetail = new QPushButton(QStringLiteral("Подробно"), this);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    for (QPushButton* b : {btnPrior, btnNext, btnDetail, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(btnNext, &QPushButton::clicked, this, [this] {
        if (TDataSet* ds = Messages()) {
            ds->Next();
            ShowCurrent();
            btnPrior->setEnabled(true);
        }
    });
    connect(btnPrior, &QPushButton::clicked, this, [this] {
        if (TDataSet* ds = Messages()) {
            ds->Prior();
            ShowCurrent();
            btnNext->setEnabled(true);
        }
    });
    connect(btnDetail, &QPushButton::clicked, this, [this] { OpenReport(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbxReadMessage, &QCheckBox::toggled, this, [this](bool on) { MarkRead(on); });
}

TDataSet* TfrmKvReadMessage::Messages() const
{
    return FMessageAdapter ? FMessageAdapter->GetUnreadedMessages() : nullptr;
}

void TfrmKvReadMessage::showEvent(QShowEvent* AEvent)
{
    ShowCurrent();
    btnPrior->setEnabled(false);
    QDialog::showEvent(AEvent);
}

void TfrmKvReadMessage::ShowCurrent()
{
    TDataSet* ds = Messages();
    if (!ds || ds->IsEmpty()) {
        mmMessage->clear();
        lblLink->clear();
        btnDetail->setEnabled(false);
        btnPrior->setEnabled(false);
        btnNext->setEnabled(false);
        cbxReadMessage->setEnabled(false);
        return;
    }
    mmMessage->setPlainText(ds->FieldByName(KvMessageFields::Text)->AsString());
    lblLink->setText(ds->FieldByName(KvMessageFields::Link)->AsString().trimmed());
    btnDetail->setEnabled(!ds->FieldByName(KvMessageFields::ReportFile)->AsString().trimmed().isEmpty());
    const int recNo = ds->RecNo();
    btnPrior->setEnabled(recNo > 1);
    btnNext->setEnabled(recNo < ds->RecordCount());
    const bool read = ds->FieldByName(KvMessageFields::ReadFlag)->AsBoolean();
    FShowing = true;
    cbxReadMessage->setChecked(read);
    cbxReadMessage->setEnabled(!read);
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
    cbxReadMessage->setEnabled(false);
}

void TfrmKvReadMessage::OpenLink()
{
    const QString link = lblLink->text().trimmed();
    if (link.isEmpty())
        return;
    try {
        if (KvIsOpenableUrl(link))
            Shell().OpenUrl(link);
        else
            Shell().OpenDocument(link);
    } catch (...) {
        Dialogs().MessageBox(Application()->Title(), CurrentExceptionMessage(), mbOK, mtWarning);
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
        Dialogs().MessageBox(Application()->Title(), CurrentExceptionMessage(), mbOK, mtWarning);
    }
}

bool TfrmKvReadMessage::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == lblLink && AEvent->type() == QEvent::MouseButtonRelease) {
        OpenLink();
        return true;
    }
    return QDialog::eventFilter(AObject, AEvent);
}
