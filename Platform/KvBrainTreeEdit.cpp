#include "Platform/KvBrainTreeEdit.h"

#include "Platform/KvBrainTree.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvStringGrid.h"
#include "framework/core/DialogService.h"
#include "framework/db/DataSet.h"
#include "framework/db/FieldDefs.h"
#include "reports/KvRTFExport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

TfrmBrainTreeEdit::TfrmBrainTreeEdit(TKvBrainTree* ATree, QWidget* AParent) : QDialog(AParent), FTree(ATree)
{
    setObjectName(QStringLiteral("frmBrainTreeEdit"));
    setWindowTitle(QStringLiteral("frmBrainTreeEdit"));
    resize(627, 383);
    auto* root = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    root->addWidget(tabs, 1);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("Поля"));
    auto* pageLayout = new QVBoxLayout(page);

    auto* tools = new QToolBar(page);
    actShowFields = tools->addAction(QStringLiteral("Показать поля"), this, [this]() { ShowFields(); });
    actShowFields->setShortcut(QKeySequence(Qt::Key_F4));
    actPutField = tools->addAction(QStringLiteral("Проставить поле"), this, [this]() { PutField(); });
    actPutField->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    actRowUp = tools->addAction(QStringLiteral("Строку вверх"), this, [this]() { RowUp(); });
    actRowUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    actRowDown = tools->addAction(QStringLiteral("Строку вниз"), this, [this]() { RowDown(); });
    actRowDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    pageLayout->addWidget(tools);

    auto* middle = new QHBoxLayout;
    lstFields = new QListWidget(page);
    lstFields->setContextMenuPolicy(Qt::ActionsContextMenu);
    lstFields->addActions({actShowFields, actPutField, actRowUp, actRowDown});
    connect(lstFields, &QListWidget::itemDoubleClicked, this, [this]() { PutField(); });
    middle->addWidget(lstFields, 1);

    auto* right = new QVBoxLayout;
    grdDimensions = new TKvStringGrid(page);
    grdDimensions->setColumnCount(2);
    grdDimensions->setRowCount(4);
    grdDimensions->horizontalHeader()->hide();
    grdDimensions->verticalHeader()->hide();
    grdDimensions->setColumnWidth(0, 200);
    grdDimensions->setColumnWidth(1, 200);
    grdDimensions->verticalHeader()->setDefaultSectionSize(20);
    grdDimensions->SetCells(0, 0, QStringLiteral("Поле измерения"));
    grdDimensions->SetCells(1, 0, QStringLiteral("Поле кода измерения"));
    for (int c = 0; c < 2; ++c)
        if (QTableWidgetItem* it = grdDimensions->item(0, c))
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    right->addWidget(grdDimensions);

    auto* form = new QFormLayout;
    cbxDayType = new QComboBox(page);
    cbxDayType->setEditable(true);
    form->addRow(QStringLiteral("Поле типа дня"), cbxDayType);
    cbxFact = new QComboBox(page);
    cbxFact->setEditable(true);
    form->addRow(QStringLiteral("Поле значения"), cbxFact);
    edtDaysPerWeek = new QLineEdit(page);
    form->addRow(QStringLiteral("Рабочих дней в неделе"), edtDaysPerWeek);
    right->addLayout(form);
    btnReport = new QPushButton(QStringLiteral("Настроить  отчет"), page);
    connect(btnReport, &QPushButton::clicked, this, [this]() { FTree->RTFExport()->EditComponent(); });
    right->addWidget(btnReport);
    auto* totals = new QGroupBox(QStringLiteral("Итоги"), page);
    auto* totalsLayout = new QHBoxLayout(totals);
    chkRound = new QCheckBox(QStringLiteral("Округлять итоги"), totals);
    edtPrecision = new QLineEdit(totals);
    totalsLayout->addWidget(chkRound);
    totalsLayout->addWidget(edtPrecision);
    connect(chkRound, &QCheckBox::toggled, this, [this](bool on) { SetRoundTotals(on); });
    right->addWidget(totals);
    middle->addLayout(right, 2);
    pageLayout->addLayout(middle, 1);

    pnlButtons = new TKvComPanel(this);
    root->addWidget(pnlButtons);
    PrepareDialog();
}

void TfrmBrainTreeEdit::PrepareDialog()
{
    for (int r = 1; r <= 3; ++r) {
        const bool has = r - 1 < FTree->Dimensions().Count();
        grdDimensions->SetCells(0, r, has ? FTree->Dimensions().Refer(r - 1)->FieldName : QString());
        grdDimensions->SetCells(1, r, has ? FTree->Dimensions().Refer(r - 1)->CodeFieldName : QString());
    }
    cbxDayType->setEditText(FTree->DayTypeFiledName);
    cbxFact->setEditText(FTree->FactFiledName);
    edtDaysPerWeek->setText(QString::number(FTree->DaysPerWeek));
    edtPrecision->setText(QString::number(FTree->SumPrecision));
    const bool round = FTree->SumPrecision != -1;
    chkRound->blockSignals(true);
    chkRound->setChecked(round);
    chkRound->blockSignals(false);
    SetRoundTotals(round);
    FRememberedPrecision.clear();
}

void TfrmBrainTreeEdit::SetRoundTotals(bool AChecked)
{
    if (!AChecked) {
        FRememberedPrecision = edtPrecision->text();
        edtPrecision->clear();
        edtPrecision->setEnabled(false);
    } else {
        edtPrecision->setEnabled(true);
        edtPrecision->setText(FRememberedPrecision.trimmed() == QLatin1String("-1") ? QString() : FRememberedPrecision);
    }
}

void TfrmBrainTreeEdit::ShowFields()
{
    TDataSet* ds = FTree->DataSet();
    if (!ds)
        return;
    if (!ds->Active())
        ds->Open();
    QStringList names;
    for (int i = 0; i < ds->FieldDefs().Count(); ++i)
        names.append(ds->FieldDefs().Items(i).Name());
    lstFields->clear();
    lstFields->addItems(names);
    const QString day = cbxDayType->currentText();
    const QString fact = cbxFact->currentText();
    cbxDayType->clear();
    cbxDayType->addItems(names);
    cbxDayType->setEditText(day);
    cbxFact->clear();
    cbxFact->addItems(names);
    cbxFact->setEditText(fact);
}

void TfrmBrainTreeEdit::PutField()
{
    QListWidgetItem* selected = lstFields->currentItem();
    if (!selected)
        return;
    const int row = grdDimensions->currentRow();
    const int col = grdDimensions->currentColumn();
    if (row < 1 || col < 0)
        return;
    grdDimensions->SetCells(col, row, selected->text());
}

void TfrmBrainTreeEdit::RowUp()
{
    grdDimensions->MoveLineUp();
}

void TfrmBrainTreeEdit::RowDown()
{
    grdDimensions->MoveLineDown();
}

void TfrmBrainTreeEdit::ApplyToTree()
{
    FTree->ClearDimensions();
    for (int r = 1; r <= 3; ++r)
        FTree->AddDimension(grdDimensions->Cells(0, r).trimmed(), grdDimensions->Cells(1, r).trimmed());
    FTree->DayTypeFiledName = cbxDayType->currentText().trimmed();
    FTree->FactFiledName = cbxFact->currentText().trimmed();
    bool ok = false;
    const int days = edtDaysPerWeek->text().trimmed().toInt(&ok);
    FTree->DaysPerWeek = ok ? days : 5;
    const int precision = edtPrecision->text().trimmed().toInt(&ok);
    FTree->SumPrecision = ok ? precision : -1;
}

// The tree's dialog is deleted here, where it is a whole type: the tree's own unit does not include
// the dialog that includes the tree.
void TKvBrainTree::TEditorDelete::operator()(TfrmBrainTreeEdit* AEditor) const
{
    delete AEditor;
}

bool TKvBrainTree::EditComponent()
{
    if (!FEditor)
        FEditor.reset(new TfrmBrainTreeEdit(this));
    FEditor->PrepareDialog();
    if (Dialogs().ExecModal(FEditor.get()) != mrOk)
        return false;
    FEditor->ApplyToTree();
    return true;
}
