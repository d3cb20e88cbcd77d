#include "reports/KvMSWordCutEdit.h"

#include "foundation/controls/KvCp1251Field.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "reports/KvMSWordCut.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFormTKvMSWordCutCGF* FormTKvMSWordCutCGF = nullptr;

TFormTKvMSWordCutCGF::TFormTKvMSWordCutCGF(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("FormTKvMSWordCutCGF"));
    setWindowTitle(QStringLiteral("Настройка"));
    setMinimumSize(421, 142);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* client = new QWidget(this);
    layout->addWidget(client, 1);

    // Each caption on the left of its chooser, right-aligned, as wide as its text needs.
    auto* grid = new QGridLayout(client);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(6);
    FUi.Label1 = new QLabel(QStringLiteral("Документ-источник"), client);
    FUi.Label1->setObjectName(QStringLiteral("Label1"));
    FUi.Label2 = new QLabel(QStringLiteral("Каталог для сохранения"), client);
    FUi.Label2->setObjectName(QStringLiteral("Label2"));
    auto chooser = [client](const QString& AName, TKvComboEdit::TEditType AType) {
        auto* e = new TKvComboEdit(client);
        e->setObjectName(AName);
        e->SetEditType(AType);
        e->setMinimumWidth(241);
        e->setFixedHeight(21);
        return e;
    };
    FUi.KvComboEdit1 = chooser(QStringLiteral("KvComboEdit1"), TKvComboEdit::etFile);
    FUi.KvComboEdit2 = chooser(QStringLiteral("KvComboEdit2"), TKvComboEdit::etDirectory);
    int row = 0;
    for (auto [label, edit] : {std::pair{FUi.Label1, FUi.KvComboEdit1}, std::pair{FUi.Label2, FUi.KvComboEdit2}}) {
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    grid->setRowStretch(row, 1);
    FUi.Label1->setBuddy(FUi.KvComboEdit1->Edit());
    FUi.Label2->setBuddy(FUi.KvComboEdit2->Edit());

    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    FUi.KvComPanel1->SetShowBtnAll(false);
    FUi.KvComPanel1->OnOkClick = [this](QObject* Sender) { KvComPanel1OkClick(Sender); };
    FUi.KvComPanel1->OnCancelClick = [this](QObject* Sender) { KvComPanel1CancelClick(Sender); };
    layout->addWidget(FUi.KvComPanel1);
}

void TFormTKvMSWordCutCGF::KvComPanel1OkClick(QObject*)
{
    // The paths go into the window file: a name its code page cannot hold is refused here.
    if (!KvAcceptCp1251Field(QStringLiteral("Документ-источник"), FUi.KvComboEdit1->Text(), FUi.KvComboEdit1->Edit()) ||
        !KvAcceptCp1251Field(QStringLiteral("Каталог для сохранения"), FUi.KvComboEdit2->Text(),
                             FUi.KvComboEdit2->Edit()))
        return;
    // Saved from here: a window file that cannot take the paths keeps the form open with them.
    if (FSave) {
        try {
            FSave(FUi.KvComboEdit1->Text(), FUi.KvComboEdit2->Text());
        } catch (const std::exception& e) {
            Application()->HandleException(e, this);
            return;
        }
        FSaved = true;
    }
    done(mrOk);
}

void TFormTKvMSWordCutCGF::KvComPanel1CancelClick(QObject*)
{
    done(mrCancel);
}

bool TFormTKvMSWordCutCGF::ShowMe(TKvMSWordCut* AComponent, const std::function<void()>& ASave)
{
    if (!AComponent)
        throw EKvException(QStringLiteral("Не определен компонент для конфигурирования."));
    TFormTKvMSWordCutCGF form;
    FormTKvMSWordCutCGF = &form;
    struct TClear {
        ~TClear() { FormTKvMSWordCutCGF = nullptr; }
    } clear;
    form.FUi.KvComboEdit1->SetText(AComponent->Document());
    form.FUi.KvComboEdit2->SetText(AComponent->TempDir());
    auto take = [AComponent](const QString& ADocument, const QString& AFolder) {
        AComponent->SetDocument(ADocument);
        AComponent->SetTempDir(AFolder);
    };
    if (ASave)
        form.FSave = [AComponent, &ASave, take](const QString& ADocument, const QString& AFolder) {
            const QString document = AComponent->Document();
            const QString folder = AComponent->TempDir();
            take(ADocument, AFolder);
            try {
                ASave();
            } catch (...) {
                take(document, folder); // the filler keeps what the file still holds
                throw;
            }
        };
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    take(form.FUi.KvComboEdit1->Text(), form.FUi.KvComboEdit2->Text());
    if (ASave && !form.FSaved)
        ASave(); // a dialog service that answered for the form
    return true;
}

// ---- The filler's settings ----

bool TKvMSWordCut::Config(const std::function<void()>& ASave)
{
    return TFormTKvMSWordCutCGF::ShowMe(this, ASave);
}
