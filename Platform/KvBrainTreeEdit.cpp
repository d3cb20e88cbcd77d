#include "Platform/KvBrainTreeEdit.h"

#include "Platform/KvBrainTree.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvStringGrid.h"
#include "framework/core/DialogService.h"
#include "framework/db/DataSet.h"
#include "framework/db/FieldDefs.h"
#include "framework/ui/TableFit.h"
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
    FUi.actShowFields = tools->addAction(QStringLiteral("Показать поля"), this, [this]() { ShowFields(); });
    FUi.actShowFields->setShortcut(QKeySequence(Qt::Key_F4));
    FUi.actPutField = tools->addAction(QStringLiteral("Проставить поле"), this, [this]() { PutField(); });
    FUi.actPutField->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    FUi.actRowUp = tools->addAction(QStringLiteral("Строку вверх"), this, [this]() { RowUp(); });
    FUi.actRowUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    FUi.actRowDown = tools->addAction(QStringLiteral("Строку вниз"), this, [this]() { RowDown(); });
    FUi.actRowDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    pageLayout->addWidget(tools);

    auto* middle = new QHBoxLayout;
    FUi.lstFields = new QListWidget(page);
    FUi.lstFields->setObjectName(QStringLiteral("lstFields"));
    FUi.lstFields->setContextMenuPolicy(Qt::ActionsContextMenu);
    FUi.lstFields->addActions({FUi.actShowFields, FUi.actPutField, FUi.actRowUp, FUi.actRowDown});
    connect(FUi.lstFields, &QListWidget::itemDoubleClicked, this, [this]() { PutField(); });
    middle->addWidget(FUi.lstFields, 1);

    auto* right = new QVBoxLayout;
    FUi.grdDimensions = new TKvStringGrid(page);
    FUi.grdDimensions->setObjectName(QStringLiteral("grdDimensions"));
    FUi.grdDimensions->setColumnCount(2);
    FUi.grdDimensions->setRowCount(4);
    FUi.grdDimensions->horizontalHeader()->hide();
    FUi.grdDimensions->verticalHeader()->hide();
    FUi.grdDimensions->setColumnWidth(0, 200);
    FUi.grdDimensions->setColumnWidth(1, 200);
    FUi.grdDimensions->verticalHeader()->setDefaultSectionSize(20);
    FUi.grdDimensions->SetCells(0, 0, QStringLiteral("Поле измерения"));
    FUi.grdDimensions->SetCells(1, 0, QStringLiteral("Поле кода измерения"));
    // Its four rows show whole: the table keeps their height, and the dialog widens for its two
    // columns (below).
    FUi.grdDimensions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FUi.grdDimensions->setMinimumHeight(FUi.grdDimensions->rowCount() *
                                               FUi.grdDimensions->verticalHeader()->defaultSectionSize() +
                                           2 * FUi.grdDimensions->frameWidth());
    right->addWidget(FUi.grdDimensions);

    auto* form = new QFormLayout;
    FUi.cbxDayType = new QComboBox(page);
    FUi.cbxDayType->setEditable(true);
    form->addRow(QStringLiteral("Поле типа дня"), FUi.cbxDayType);
    FUi.cbxFact = new QComboBox(page);
    FUi.cbxFact->setEditable(true);
    form->addRow(QStringLiteral("Поле значения"), FUi.cbxFact);
    FUi.edtDaysPerWeek = new QLineEdit(page);
    FUi.edtDaysPerWeek->setObjectName(QStringLiteral("edtDaysPerWeek"));
    form->addRow(QStringLiteral("Рабочих дней в неделе"), FUi.edtDaysPerWeek);
    right->addLayout(form);
    FUi.btnReport = new QPushButton(QStringLiteral("Настроить  отчет"), page);
    FUi.btnReport->setObjectName(QStringLiteral("btnReport"));
    connect(FUi.btnReport, &QPushButton::clicked, this, [this]() { EditReport(); });
    right->addWidget(FUi.btnReport);
    auto* totals = new QGroupBox(QStringLiteral("Итоги"), page);
    auto* totalsLayout = new QHBoxLayout(totals);
    FUi.chkRound = new QCheckBox(QStringLiteral("Округлять итоги"), totals);
    FUi.chkRound->setObjectName(QStringLiteral("chkRound"));
    FUi.edtPrecision = new QLineEdit(totals);
    FUi.edtPrecision->setObjectName(QStringLiteral("edtPrecision"));
    totalsLayout->addWidget(FUi.chkRound);
    totalsLayout->addWidget(FUi.edtPrecision);
    connect(FUi.chkRound, &QCheckBox::toggled, this, [this](bool on) { SetRoundTotals(on); });
    right->addWidget(totals);
    middle->addLayout(right, 2);
    pageLayout->addLayout(middle, 1);

    FUi.pnlButtons = new TKvComPanel(this);
    root->addWidget(FUi.pnlButtons);
    KvWidenToShowColumns(this, FUi.grdDimensions);
    PrepareDialog();
}

void TfrmBrainTreeEdit::PrepareDialog()
{
    for (int r = 1; r <= 3; ++r) {
        const bool has = r - 1 < FTree->Dimensions().Count();
        FUi.grdDimensions->SetCells(0, r, has ? FTree->Dimensions().Refer(r - 1)->FieldName : QString());
        FUi.grdDimensions->SetCells(1, r, has ? FTree->Dimensions().Refer(r - 1)->CodeFieldName : QString());
    }
    FUi.cbxDayType->setEditText(FTree->DayTypeFiledName);
    FUi.cbxFact->setEditText(FTree->FactFiledName);
    FUi.edtDaysPerWeek->setText(QString::number(FTree->DaysPerWeek));
    FUi.edtPrecision->setText(QString::number(FTree->SumPrecision));
    const bool round = FTree->SumPrecision != -1;
    FUi.chkRound->blockSignals(true);
    FUi.chkRound->setChecked(round);
    FUi.chkRound->blockSignals(false);
    FReport.reset();
    // The rule starts from the tree's own precision: restoring an older remembered text here
    // would empty the edit and lose the precision on OK.
    FRememberedPrecision = FUi.edtPrecision->text();
    SetRoundTotals(round);
    FRememberedPrecision.clear();
}

void TfrmBrainTreeEdit::SetRoundTotals(bool AChecked)
{
    if (!AChecked) {
        FRememberedPrecision = FUi.edtPrecision->text();
        FUi.edtPrecision->clear();
        FUi.edtPrecision->setEnabled(false);
    } else {
        FUi.edtPrecision->setEnabled(true);
        const bool none = FRememberedPrecision.trimmed() == QLatin1String("-1");
        FUi.edtPrecision->setText(none ? QString() : FRememberedPrecision);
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
    FUi.lstFields->clear();
    FUi.lstFields->addItems(names);
    const QString day = FUi.cbxDayType->currentText();
    const QString fact = FUi.cbxFact->currentText();
    FUi.cbxDayType->clear();
    FUi.cbxDayType->addItems(names);
    FUi.cbxDayType->setEditText(day);
    FUi.cbxFact->clear();
    FUi.cbxFact->addItems(names);
    FUi.cbxFact->setEditText(fact);
}

void TfrmBrainTreeEdit::PutField()
{
    QListWidgetItem* selected = FUi.lstFields->currentItem();
    if (!selected)
        return;
    const int row = FUi.grdDimensions->currentRow();
    const int col = FUi.grdDimensions->currentColumn();
    if (row < 1 || col < 0)
        return;
    FUi.grdDimensions->SetCells(col, row, selected->text());
}

void TfrmBrainTreeEdit::RowUp()
{
    FUi.grdDimensions->MoveLineUp();
}

void TfrmBrainTreeEdit::RowDown()
{
    FUi.grdDimensions->MoveLineDown();
}

TfrmBrainTreeEdit::~TfrmBrainTreeEdit() = default;

namespace {
const QString kReportSection = QStringLiteral("REPORT");
}

void TfrmBrainTreeEdit::EditReport()
{
    // The settings form edits a writer of its own, started from what this dialog holds: its Ок
    // keeps the settings here, and this dialog's "Отмена" leaves the tree's report as it was.
    TKvRTFExport writer(this);
    writer.SetOuterData(FTree->RTFExport()->OuterData());
    if (!FReport) {
        TKvIniFile current{QString()};
        FTree->RTFExport()->SaveToIni(current, kReportSection);
        writer.LoadFromIni(current, kReportSection);
    } else {
        writer.LoadFromIni(*FReport, kReportSection);
    }
    if (!writer.EditComponent())
        return;
    if (!FReport)
        FReport = std::make_unique<TKvIniFile>(QString());
    writer.SaveToIni(*FReport, kReportSection);
}

void TfrmBrainTreeEdit::ApplyToTree()
{
    if (FReport)
        FTree->RTFExport()->LoadFromIni(*FReport, kReportSection);
    FTree->ClearDimensions();
    for (int r = 1; r <= 3; ++r)
        FTree->AddDimension(FUi.grdDimensions->Cells(0, r).trimmed(), FUi.grdDimensions->Cells(1, r).trimmed());
    FTree->DayTypeFiledName = FUi.cbxDayType->currentText().trimmed();
    FTree->FactFiledName = FUi.cbxFact->currentText().trimmed();
    bool ok = false;
    const int days = FUi.edtDaysPerWeek->text().trimmed().toInt(&ok);
    FTree->DaysPerWeek = ok ? days : 5;
    const int precision = FUi.edtPrecision->text().trimmed().toInt(&ok);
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
