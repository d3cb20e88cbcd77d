#include "rurad/ChangeAdminPasswordUnit.h"

#include "Common/UlvoSecurity.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/core/DialogService.h"
#include "rurad/RuradSecurity.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit* PasswordEdit(QWidget* AParent, QVBoxLayout* ALayout, const QString& ACaption, const QString& AName)
{
    auto* label = new QLabel(ACaption, AParent);
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(AName);
    edit->setEchoMode(QLineEdit::Password);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(15);
    font.setBold(true);
    edit->setFont(font);
    label->setBuddy(edit);
    ALayout->addWidget(label);
    ALayout->addWidget(edit);
    return edit;
}

} // namespace

TChangeAdminPasswordForm::TChangeAdminPasswordForm(TKvUlvoSecurity* ASecurity, QWidget* AOwner)
    : QDialog(AOwner)
    , FSecurity(ASecurity)
{
    setObjectName(QStringLiteral("ChangeAdminPasswordForm"));
    setWindowTitle(QStringLiteral("Пароль администратора"));
    setFixedSize(280, 174);
    auto* layout = new QVBoxLayout(this);
    FUi.LabeledEdit1 = PasswordEdit(this, layout, QStringLiteral("Старый пароль"), QStringLiteral("LabeledEdit1"));
    FUi.LabeledEdit2 = PasswordEdit(this, layout, QStringLiteral("Новый пароль"), QStringLiteral("LabeledEdit2"));
    layout->addStretch();
    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    FUi.KvComPanel1->SetShowBtnAll(false);
    FUi.KvComPanel1->setMinimumHeight(36);
    FUi.KvComPanel1->OnOkClick = [this](QObject*) { KvComPanel1OkClick(); };
    layout->addWidget(FUi.KvComPanel1);
}

bool TChangeAdminPasswordForm::Execute()
{
    return Dialogs().ExecModal(this) == mrOk;
}

void TChangeAdminPasswordForm::KvComPanel1OkClick()
{
    setResult(mrNone);
    if (ChangePassword())
        done(mrOk);
}

bool TChangeAdminPasswordForm::ChangePassword()
{
    const QString oldPassword = FUi.LabeledEdit1->text();
    const QString newPassword = FUi.LabeledEdit2->text();
    if (newPassword.trimmed().isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Указан пуcтой пароль пароль"));
        return false;
    }
    if (!FSecurity->CompareAdminPassword(oldPassword)) {
        Dialogs().ShowMessage(QStringLiteral("Неправильно указан пароль"));
        return false;
    }
    if (!ChangeAdminPassword(FSecurity, oldPassword, newPassword))
        return false;
    Dialogs().ShowMessage(QStringLiteral("Смена пароля прошла успешно"));
    return true;
}
