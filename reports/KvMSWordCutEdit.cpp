#include "reports/KvMSWordCutEdit.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "reports/KvMSWordCut.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFormTKvMSWordCutCGF* FormTKvMSWordCutCGF = nullptr;

TFormTKvMSWordCutCGF::TFormTKvMSWordCutCGF(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("FormTKvMSWordCutCGF"));
    setWindowTitle(QStringLiteral("Настройка"));
    setFixedSize(421, 142);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* client = new QWidget(this);
    layout->addWidget(client, 1);

    Label1 = new QLabel(QStringLiteral("Документ-источник"), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(37, 16);
    Label2 = new QLabel(QStringLiteral("Каталог для сохранения"), client);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(13, 44);
    auto chooser = [client](const QString& AName, TKvComboEdit::TEditType AType, int ATop) {
        auto* e = new TKvComboEdit(client);
        e->setObjectName(AName);
        e->SetEditType(AType);
        e->setGeometry(141, ATop, 241, 21);
        return e;
    };
    KvComboEdit1 = chooser(QStringLiteral("KvComboEdit1"), TKvComboEdit::etFile, 12);
    KvComboEdit2 = chooser(QStringLiteral("KvComboEdit2"), TKvComboEdit::etDirectory, 40);
    Label1->setBuddy(KvComboEdit1->Edit());
    Label2->setBuddy(KvComboEdit2->Edit());

    KvComPanel1 = new TKvComPanel(this);
    KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    KvComPanel1->SetShowBtnAll(false);
    KvComPanel1->OnOkClick = [this](QObject* Sender) { KvComPanel1OkClick(Sender); };
    KvComPanel1->OnCancelClick = [this](QObject* Sender) { KvComPanel1CancelClick(Sender); };
    layout->addWidget(KvComPanel1);
}

void TFormTKvMSWordCutCGF::KvComPanel1OkClick(QObject*)
{
    done(mrOk);
}

void TFormTKvMSWordCutCGF::KvComPanel1CancelClick(QObject*)
{
    done(mrCancel);
}

bool TFormTKvMSWordCutCGF::ShowMe(TKvMSWordCut* AComponent)
{
    if (!AComponent)
        throw EKvException(QStringLiteral("Не определен компонент для конфигурирования."));
    TFormTKvMSWordCutCGF form;
    FormTKvMSWordCutCGF = &form;
    struct TClear {
        ~TClear() { FormTKvMSWordCutCGF = nullptr; }
    } clear;
    form.KvComboEdit1->SetText(AComponent->Document());
    form.KvComboEdit2->SetText(AComponent->TempDir());
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    AComponent->SetDocument(form.KvComboEdit1->Text());
    AComponent->SetTempDir(form.KvComboEdit2->Text());
    return true;
}

// The filler's command that shows this form, defined with the form: the filler's unit does not
// include the form that includes it.
bool TKvMSWordCut::Config()
{
    return TFormTKvMSWordCutCGF::ShowMe(this);
}
