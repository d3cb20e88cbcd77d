#include "reports/KvReportWizard.h"
#include "framework/ui/PlainText.h"

#include "foundation/controls/KvComboEdit.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "framework/text/TextFile.h"
#include "reports/KvBaseExport.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kNone = QStringLiteral("<Нет>");

QToolButton* ActionButton(QWidget* AParent, QAction* AAction)
{
    auto* b = new QToolButton(AParent);
    b->setDefaultAction(AAction);
    return b;
}
} // namespace

TfrmKvReportWizard::TfrmKvReportWizard(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmKvReportWizard"));
    setWindowTitle(QStringLiteral("Мастер создания шаблона"));
    setFixedSize(540, 401);
    auto* layout = new QVBoxLayout(this);
    FUi.Pages = new QStackedWidget(this);
    FUi.Pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(FUi.Pages);
    auto action = [this](const QString& AName, const QString& AText, const QString& AHint,
                         void (TfrmKvReportWizard::*AHandler)()) {
        auto* a = new QAction(AText, this);
        a->setObjectName(AName);
        a->setToolTip(KvPlainToolTip(AHint));
        connect(a, &QAction::triggered, this, [this, AHandler] { KvGuard([&] { (this->*AHandler)(); }, this); });
        return a;
    };

    // First page: template and sources.
    FUi.tstMain = new QWidget;
    FUi.tstMain->setObjectName(QStringLiteral("tstMain"));
    auto* m = new QGridLayout(FUi.tstMain);
    FUi.edtTemplateFile = new TKvComboEdit(FUi.tstMain);
    FUi.edtTemplateFile->setObjectName(QStringLiteral("edtTemplateFile"));
    FUi.edtTemplateFile->SetEditType(TKvComboEdit::etFile);
    FUi.edtTemplateFile->SetSaveDialog(true); // the wizard makes the template
    FUi.edtTemplateFile->setFixedHeight(qMax(FUi.edtTemplateFile->Edit()->minimumSizeHint().height(),
                                             FUi.edtTemplateFile->findChild<QToolButton*>()->minimumSizeHint().height()));
    // The caption stands in the grid's first column, as the type list's does: a chooser's own
    // caption floats left of it, outside the page.
    auto* templateLabel = new QLabel(QStringLiteral("Файл шаблона"), FUi.tstMain);
    templateLabel->setBuddy(FUi.edtTemplateFile->Edit());
    m->addWidget(templateLabel, 0, 0);
    m->addWidget(FUi.edtTemplateFile, 0, 1, 1, 2);
    FUi.cbxTypeReport = new QComboBox(FUi.tstMain);
    FUi.cbxTypeReport->setObjectName(QStringLiteral("cbxTypeReport"));
    FUi.cbxTypeReport->addItems({QStringLiteral("Word"), QStringLiteral("Excel"), QStringLiteral("HTML"),
                                 QStringLiteral("TXT"), QStringLiteral("OpenOffice"), QStringLiteral("RTF")});
    m->addWidget(new QLabel(QStringLiteral("Тип отчёта"), FUi.tstMain), 1, 0);
    m->addWidget(FUi.cbxTypeReport, 1, 1, 1, 2);
    m->addWidget(new QLabel(QStringLiteral("Источники"), FUi.tstMain), 2, 0);
    m->addWidget(new QLabel(QStringLiteral("Экспортируемые источники"), FUi.tstMain), 2, 2);
    FUi.lbxSources = new QListWidget(FUi.tstMain);
    FUi.lbxSources->setObjectName(QStringLiteral("lbxSources"));
    FUi.lbxExportSources = new QListWidget(FUi.tstMain);
    FUi.lbxExportSources->setObjectName(QStringLiteral("lbxExportSources"));
    FUi.actAddExportAll = action(QStringLiteral("actAddExportAll"), QStringLiteral(">>"),
                                 QStringLiteral("Добавить всё"), &TfrmKvReportWizard::actAddExportAllExecute);
    FUi.actAddExport = action(QStringLiteral("actAddExport"), QStringLiteral(">"), QStringLiteral("Добавить"),
                              &TfrmKvReportWizard::actAddExportExecute);
    FUi.actDeleteExport = action(QStringLiteral("actDeleteExport"), QStringLiteral("<"), QStringLiteral("Удалить"),
                                 &TfrmKvReportWizard::actDeleteExportExecute);
    FUi.actDeleteExportAll = action(QStringLiteral("actDeleteExportAll"), QStringLiteral("<<"),
                                    QStringLiteral("Удалить всё"), &TfrmKvReportWizard::actDeleteExportAllExecute);
    auto* moves = new QVBoxLayout;
    for (QAction* a : {FUi.actAddExportAll, FUi.actAddExport, FUi.actDeleteExport, FUi.actDeleteExportAll})
        moves->addWidget(ActionButton(FUi.tstMain, a));
    m->addWidget(FUi.lbxSources, 3, 0);
    m->addLayout(moves, 3, 1);
    m->addWidget(FUi.lbxExportSources, 3, 2);
    FUi.Pages->addWidget(FUi.tstMain);

    // Fields of one source.
    FUi.tstExportFields = new QWidget;
    FUi.tstExportFields->setObjectName(QStringLiteral("tstExportFields"));
    auto* f = new QGridLayout(FUi.tstExportFields);
    FUi.lblSourceName = new QLabel(FUi.tstExportFields);
    FUi.lblSourceName->setTextFormat(Qt::PlainText);
    FUi.lblSourceName->setObjectName(QStringLiteral("lblSourceName"));
    f->addWidget(FUi.lblSourceName, 0, 0, 1, 3);
    f->addWidget(new QLabel(QStringLiteral("Поля"), FUi.tstExportFields), 1, 0);
    f->addWidget(new QLabel(QStringLiteral("Экспортируемые поля"), FUi.tstExportFields), 1, 2);
    FUi.lbxFields = new QListWidget(FUi.tstExportFields);
    FUi.lbxFields->setObjectName(QStringLiteral("lbxFields"));
    FUi.lbxExportFields = new QListWidget(FUi.tstExportFields);
    FUi.lbxExportFields->setObjectName(QStringLiteral("lbxExportFields"));
    FUi.actAddFieldsAll = action(QStringLiteral("actAddFieldsAll"), QStringLiteral(">>"),
                                 QStringLiteral("Добавить всё"), &TfrmKvReportWizard::actAddFieldsAllExecute);
    FUi.actAddField = action(QStringLiteral("actAddField"), QStringLiteral(">"), QStringLiteral("Добавить"),
                             &TfrmKvReportWizard::actAddFieldExecute);
    FUi.actDeleteField = action(QStringLiteral("actDeleteField"), QStringLiteral("<"), QStringLiteral("Удалить"),
                                &TfrmKvReportWizard::actDeleteFieldExecute);
    FUi.actDeleteFieldsAll = action(QStringLiteral("actDeleteFieldsAll"), QStringLiteral("<<"),
                                    QStringLiteral("Удалить всё"), &TfrmKvReportWizard::actDeleteFieldsAllExecute);
    auto* fieldMoves = new QVBoxLayout;
    for (QAction* a : {FUi.actAddFieldsAll, FUi.actAddField, FUi.actDeleteField, FUi.actDeleteFieldsAll})
        fieldMoves->addWidget(ActionButton(FUi.tstExportFields, a));
    f->addWidget(FUi.lbxFields, 2, 0);
    f->addLayout(fieldMoves, 2, 1);
    f->addWidget(FUi.lbxExportFields, 2, 2);
    FUi.cbxGroupField = new QComboBox(FUi.tstExportFields);
    FUi.cbxGroupField->setObjectName(QStringLiteral("cbxGroupField"));
    f->addWidget(new QLabel(QStringLiteral("Группировка по"), FUi.tstExportFields), 3, 0);
    f->addWidget(FUi.cbxGroupField, 3, 2);
    FUi.Pages->addWidget(FUi.tstExportFields);

    // Rolled sources.
    FUi.tstRollSources = new QWidget;
    FUi.tstRollSources->setObjectName(QStringLiteral("tstRollSources"));
    auto* r = new QVBoxLayout(FUi.tstRollSources);
    r->addWidget(new QLabel(QStringLiteral("Выбрать прокручиваемые истоники"), FUi.tstRollSources));
    FUi.clbRollSources = new QListWidget(FUi.tstRollSources);
    FUi.clbRollSources->setObjectName(QStringLiteral("clbRollSources"));
    r->addWidget(FUi.clbRollSources);
    FUi.Pages->addWidget(FUi.tstRollSources);

    auto* buttons = new QHBoxLayout;
    FUi.btnPrior = new QPushButton(QStringLiteral("<< Назад"), this);
    FUi.btnPrior->setObjectName(QStringLiteral("btnPrior"));
    FUi.btnNext = new QPushButton(QStringLiteral("Вперёд >>"), this);
    FUi.btnNext->setObjectName(QStringLiteral("btnNext"));
    FUi.btnOK = new QPushButton(QStringLiteral("Готово"), this);
    FUi.btnOK->setObjectName(QStringLiteral("btnOK"));
    FUi.btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    FUi.btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    for (QPushButton* b : {FUi.btnPrior, FUi.btnNext, FUi.btnOK, FUi.btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(FUi.btnPrior, &QPushButton::clicked, this, [this] { KvGuard([&] { btnPriorClick(); }, this); });
    connect(FUi.btnNext, &QPushButton::clicked, this, [this] { KvGuard([&] { btnNextClick(); }, this); });
    connect(FUi.btnOK, &QPushButton::clicked, this, [this] { KvGuard([&] { btnOKClick(); }, this); });
    connect(FUi.btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    FUi.edtTemplateFile->OnChange = [this](QObject*) { edtTemplateFileChange(); };
    connect(FUi.lbxSources, &QListWidget::itemDoubleClicked, FUi.actAddExport, &QAction::trigger);
    connect(FUi.lbxExportSources, &QListWidget::itemDoubleClicked, FUi.actDeleteExport, &QAction::trigger);
    connect(FUi.lbxFields, &QListWidget::itemDoubleClicked, FUi.actAddField, &QAction::trigger);
    connect(FUi.lbxExportFields, &QListWidget::itemDoubleClicked, FUi.actDeleteField, &QAction::trigger);
    connect(FUi.lbxSources, &QListWidget::currentRowChanged, this,
            [this](int ARow) { FUi.actAddExport->setEnabled(ARow >= 0); });
    connect(FUi.lbxExportSources, &QListWidget::currentRowChanged, this,
            [this](int ARow) { FUi.actDeleteExport->setEnabled(ARow >= 0); });
    connect(FUi.lbxFields, &QListWidget::currentRowChanged, this,
            [this](int ARow) { FUi.actAddField->setEnabled(ARow >= 0); });
    connect(FUi.lbxExportFields, &QListWidget::currentRowChanged, this,
            [this](int ARow) { FUi.actDeleteField->setEnabled(ARow >= 0); });
    connect(FUi.cbxGroupField, qOverload<int>(&QComboBox::activated), this, [this] { cbxGroupFieldChange(); });
    connect(FUi.clbRollSources, &QListWidget::itemChanged, this, [this] { clbRollSourcesClick(); });
}

TfrmKvReportWizard::~TfrmKvReportWizard() = default;

void TfrmKvReportWizard::SetBaseExport(TKvBaseExport* AValue)
{
    FBaseExport = AValue;
    FormShow();
}

void TfrmKvReportWizard::ShowPage(QWidget* APage)
{
    FUi.Pages->setCurrentWidget(APage);
    if (APage == FUi.tstMain) {
        FUi.btnPrior->setEnabled(false);
        FUi.btnOK->setEnabled(false);
        RebuildExportSources();
        FUi.btnNext->setEnabled(!FChosen.isEmpty());
    }
}

void TfrmKvReportWizard::SyncWizardList()
{
    if (!FBaseExport)
        return;
    TWizardSourcesList& list = FBaseExport->WizardSourcesList();
    list.Clear();
    for (const TExportSourceItem* item : FChosen)
        item->CopyInformationTo(list.Add());
}

void TfrmKvReportWizard::FormShow()
{
    FActiveSourceIndex = -1;
    FUi.Pages->setCurrentWidget(FUi.tstMain);
    FUi.btnPrior->setEnabled(false);
    FUi.btnOK->setEnabled(false);
    FUi.btnNext->setEnabled(false);
    FUi.btnCancel->setEnabled(true);
    FUi.actAddExport->setEnabled(false);
    FUi.actDeleteExport->setEnabled(false);
    FUi.actDeleteExportAll->setEnabled(false);
    FUi.lbxSources->clear();
    FAvailable.clear();
    FChosen.clear();
    FOwned.clear();
    if (FBaseExport) {
        FUi.edtTemplateFile->OnChange = nullptr;
        FUi.edtTemplateFile->SetText(FBaseExport->FileName());
        FUi.edtTemplateFile->OnChange = [this](QObject*) { edtTemplateFileChange(); };
        const int type = int(FBaseExport->TypeReport());
        FUi.cbxTypeReport->setCurrentIndex(type >= 0 && type < FUi.cbxTypeReport->count() ? type : -1);
        FBaseExport->WizardSourcesList().Clear();
        QStringList names;
        for (int i = 0; i < FBaseExport->ExternalDataSetList().Count(); ++i)
            names << FBaseExport->ExternalDataSetList().Names(i);
        for (int i = 0; i < FBaseExport->DataSourceList().Count(); ++i)
            names << FBaseExport->DataSourceList().Items(i)->Caption();
        for (const QString& name : names) {
            FOwned.push_back(std::make_unique<TExportSourceItem>());
            FOwned.back()->Name = name;
            FAvailable << FOwned.back().get();
            FUi.lbxSources->addItem(name);
        }
    }
    RebuildExportSources();
    FUi.actAddExportAll->setEnabled(FUi.lbxSources->count() > 0);
    FActiveSourceIndex = 0;
    if (FUi.lbxSources->count() > 0) {
        FUi.lbxSources->setCurrentRow(0);
        FUi.actAddExport->setEnabled(true);
    }
}

void TfrmKvReportWizard::RebuildExportSources()
{
    FUi.lbxExportSources->clear();
    for (const TExportSourceItem* item : FChosen)
        FUi.lbxExportSources->addItem(item->Name);
}

void TfrmKvReportWizard::UpdateNext()
{
    FUi.btnNext->setEnabled(!FUi.edtTemplateFile->Text().trimmed().isEmpty());
}

void TfrmKvReportWizard::actAddExportAllExecute()
{
    FChosen << FAvailable;
    FAvailable.clear();
    FUi.lbxSources->clear();
    RebuildExportSources();
    FUi.actAddExport->setEnabled(false);
    FUi.actAddExportAll->setEnabled(false);
    FUi.actDeleteExport->setEnabled(false);
    FUi.actDeleteExportAll->setEnabled(true);
    UpdateNext();
    if (FUi.lbxExportSources->count() > 0) {
        FUi.lbxExportSources->setCurrentRow(0);
        FUi.actDeleteExport->setEnabled(true);
    }
    SyncWizardList();
    edtTemplateFileChange(); // a name typed before any source was chosen is taken now
}

void TfrmKvReportWizard::actAddExportExecute()
{
    const int row = FUi.lbxSources->currentRow();
    if (row < 0 || row >= FAvailable.size())
        return;
    FChosen << FAvailable.takeAt(row);
    delete FUi.lbxSources->takeItem(row);
    RebuildExportSources();
    FUi.actDeleteExport->setEnabled(true);
    FUi.actDeleteExportAll->setEnabled(true);
    if (FUi.lbxSources->count() == 0) {
        FUi.actAddExport->setEnabled(false);
        FUi.actAddExportAll->setEnabled(false);
    }
    UpdateNext();
    FUi.lbxExportSources->setCurrentRow(FUi.lbxExportSources->count() - 1);
    if (FUi.lbxSources->count() > 0) {
        FUi.lbxSources->setCurrentRow(0);
        FUi.actAddExport->setEnabled(true);
    }
    SyncWizardList();
    edtTemplateFileChange(); // a name typed before any source was chosen is taken now
}

void TfrmKvReportWizard::actDeleteExportExecute()
{
    const int row = FUi.lbxExportSources->currentRow();
    if (row < 0 || row >= FChosen.size())
        return;
    TExportSourceItem* item = FChosen.takeAt(row);
    FAvailable << item;
    FUi.lbxSources->addItem(item->Name);
    RebuildExportSources();
    FUi.actAddExport->setEnabled(true);
    FUi.actAddExportAll->setEnabled(true);
    if (FChosen.isEmpty()) {
        FUi.actDeleteExport->setEnabled(false);
        FUi.actDeleteExportAll->setEnabled(false);
        FUi.btnNext->setEnabled(false);
    }
    FUi.lbxSources->setCurrentRow(FUi.lbxSources->count() - 1);
    if (FUi.lbxExportSources->count() > 0) {
        FUi.lbxExportSources->setCurrentRow(0);
        FUi.actDeleteExport->setEnabled(true);
    }
    SyncWizardList();
}

void TfrmKvReportWizard::actDeleteExportAllExecute()
{
    for (TExportSourceItem* item : FChosen) {
        FAvailable << item;
        FUi.lbxSources->addItem(item->Name);
    }
    FChosen.clear();
    RebuildExportSources();
    FUi.actAddExport->setEnabled(false);
    FUi.actAddExportAll->setEnabled(true);
    FUi.actDeleteExport->setEnabled(false);
    FUi.actDeleteExportAll->setEnabled(false);
    FUi.btnNext->setEnabled(false);
    if (FUi.lbxSources->count() > 0) {
        FUi.lbxSources->setCurrentRow(0);
        FUi.actAddExport->setEnabled(true);
    }
    SyncWizardList();
}

void TfrmKvReportWizard::edtTemplateFileChange()
{
    const QString name = FUi.edtTemplateFile->Text().trimmed();
    if (FChosen.isEmpty() || name.isEmpty() || !FBaseExport) {
        FUi.btnNext->setEnabled(false);
        return;
    }
    FBaseExport->SetFileName(name);
    const QString ext = ExtractFileExt(name);
    const struct {
        const char* Texts;
        TTypeReport Type;
    } table[] = {{".doc .docx .rtf", trWord}, {".xls .xlsx", trExcel}, {".htm .html", trHTML},
                 {".txt .xml", trTXT},        {".ods", trOpenOffice},   {".rtf", trRTF}};
    if (!ext.isEmpty())
        for (const auto& entry : table)
            if (QString::fromLatin1(entry.Texts).contains(ext))
                FBaseExport->SetTypeReport(entry.Type);
    FUi.cbxTypeReport->setCurrentIndex(int(FBaseExport->TypeReport()));
    FUi.btnNext->setEnabled(true);
}

TExportSourceItem* TfrmKvReportWizard::ActiveItem() const
{
    return FActiveSourceIndex >= 0 && FActiveSourceIndex < FChosen.size() ? FChosen.at(FActiveSourceIndex) : nullptr;
}

void TfrmKvReportWizard::FillExportFields()
{
    TExportSourceItem* item = ActiveItem();
    if (!item || !FBaseExport)
        return;
    FUi.lbxExportFields->clear();
    FUi.lbxExportFields->addItems(item->FieldsList);
    FUi.lblSourceName->setText(QStringLiteral("Истоник ") + item->Name);
    TDataSet* ds = FBaseExport->ExternalDataSetList().FindByName(item->Name);
    if (!ds) {
        if (TExtKvMetaSource* source = FBaseExport->DataSourceList().FindByName(item->Name)) {
            if (TExtKvMetaSource* master = source->MasterSource) {
                master->Prepare();
                if (master->DataSet())
                    KvGuard([&] { master->DataSet()->SetName(QStringLiteral("MasterDataSet_%1").arg(FActiveSourceIndex)); });
            }
            source->Prepare();
            ds = source->DataSet();
            if (ds)
                KvGuard([&] { ds->SetName(QStringLiteral("DataSet_%1").arg(FActiveSourceIndex)); });
        }
    }
    FUi.lbxFields->clear();
    FCaptionsList.clear();
    item->FieldCaptionList.clear();
    if (ds) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField* field = ds->Fields(i);
            if (!item->FieldsList.contains(field->FieldName())) {
                FUi.lbxFields->addItem(field->FieldName());
                FCaptionsList << field->DisplayName();
            }
        }
        for (const QString& chosen : item->FieldsList) {
            TField* field = ds->FindField(chosen);
            item->FieldCaptionList << (field ? field->DisplayName() : chosen);
        }
    }
    FillGroupField();
    EnableFieldActions();
    SyncWizardList();
}

void TfrmKvReportWizard::EnableFieldActions()
{
    const bool available = FUi.lbxFields->count() > 0;
    const bool chosen = FUi.lbxExportFields->count() > 0;
    if (available)
        FUi.lbxFields->setCurrentRow(0);
    if (chosen)
        FUi.lbxExportFields->setCurrentRow(0);
    FUi.actAddField->setEnabled(available);
    FUi.actAddFieldsAll->setEnabled(available);
    FUi.actDeleteField->setEnabled(chosen);
    FUi.actDeleteFieldsAll->setEnabled(chosen);
}

void TfrmKvReportWizard::FillGroupField()
{
    TExportSourceItem* item = ActiveItem();
    FUi.cbxGroupField->clear();
    FUi.cbxGroupField->addItem(kNone);
    if (!item)
        return;
    FUi.cbxGroupField->addItems(item->FieldsList);
    if (item->GroupField.isEmpty())
        FUi.cbxGroupField->setCurrentIndex(0);
    else if (item->FieldsList.contains(item->GroupField))
        FUi.cbxGroupField->setCurrentIndex(int(item->FieldsList.indexOf(item->GroupField)) + 1);
    else
        FUi.cbxGroupField->setCurrentIndex(-1); // the entry keeps its former group field
}

void TfrmKvReportWizard::cbxGroupFieldChange()
{
    if (TExportSourceItem* item = ActiveItem()) {
        item->GroupField = FUi.cbxGroupField->currentText() == kNone ? QString() : FUi.cbxGroupField->currentText();
        SyncWizardList();
    }
}

void TfrmKvReportWizard::actAddFieldsAllExecute()
{
    TExportSourceItem* item = ActiveItem();
    if (!item)
        return;
    for (int i = 0; i < FUi.lbxFields->count(); ++i) {
        item->FieldsList << FUi.lbxFields->item(i)->text();
        item->FieldCaptionList << FCaptionsList.value(i);
    }
    FUi.lbxFields->clear();
    FCaptionsList.clear();
    FUi.lbxExportFields->clear();
    FUi.lbxExportFields->addItems(item->FieldsList);
    EnableFieldActions();
    FillGroupField();
    SyncWizardList();
}

void TfrmKvReportWizard::actAddFieldExecute()
{
    TExportSourceItem* item = ActiveItem();
    const int row = FUi.lbxFields->currentRow();
    if (!item || row < 0)
        return;
    item->FieldsList << FUi.lbxFields->item(row)->text();
    item->FieldCaptionList << FCaptionsList.value(row);
    delete FUi.lbxFields->takeItem(row);
    FCaptionsList.removeAt(row);
    FUi.lbxExportFields->clear();
    FUi.lbxExportFields->addItems(item->FieldsList);
    EnableFieldActions();
    FillGroupField();
    SyncWizardList();
}

void TfrmKvReportWizard::actDeleteFieldExecute()
{
    TExportSourceItem* item = ActiveItem();
    const int row = FUi.lbxExportFields->currentRow();
    if (!item || row < 0 || row >= item->FieldsList.size())
        return;
    FUi.lbxFields->addItem(item->FieldsList.at(row));
    FCaptionsList << item->FieldCaptionList.value(row);
    item->FieldsList.removeAt(row);
    if (row < item->FieldCaptionList.size())
        item->FieldCaptionList.removeAt(row);
    FUi.lbxExportFields->clear();
    FUi.lbxExportFields->addItems(item->FieldsList);
    EnableFieldActions();
    FillGroupField();
    SyncWizardList();
}

void TfrmKvReportWizard::actDeleteFieldsAllExecute()
{
    TExportSourceItem* item = ActiveItem();
    if (!item)
        return;
    for (int i = 0; i < item->FieldsList.size(); ++i) {
        FUi.lbxFields->addItem(item->FieldsList.at(i));
        FCaptionsList << item->FieldCaptionList.value(i);
    }
    item->FieldsList.clear();
    item->FieldCaptionList.clear();
    FUi.lbxExportFields->clear();
    EnableFieldActions();
    FillGroupField();
    SyncWizardList();
}

void TfrmKvReportWizard::btnNextClick()
{
    if (FUi.Pages->currentWidget() == FUi.tstMain) {
        FActiveSourceIndex = 0;
        FillExportFields();
        FUi.Pages->setCurrentWidget(FUi.tstExportFields);
        FUi.btnNext->setEnabled(true);
        FUi.btnPrior->setEnabled(true);
        FUi.btnOK->setEnabled(false);
        return;
    }
    if (FUi.Pages->currentWidget() == FUi.tstExportFields) {
        ++FActiveSourceIndex;
        if (FActiveSourceIndex == FChosen.size()) {
            FUi.btnNext->setEnabled(false);
            FUi.btnOK->setEnabled(true);
            FUi.Pages->setCurrentWidget(FUi.tstRollSources);
            FUi.clbRollSources->blockSignals(true);
            FUi.clbRollSources->clear();
            for (const TExportSourceItem* item : FChosen) {
                auto* it = new QListWidgetItem(item->Name, FUi.clbRollSources);
                it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                it->setCheckState(item->RollChecked ? Qt::Checked : Qt::Unchecked);
            }
            FUi.clbRollSources->blockSignals(false);
        } else {
            FillExportFields();
            FUi.btnNext->setEnabled(true);
            FUi.btnOK->setEnabled(false);
        }
        FUi.btnPrior->setEnabled(true);
    }
}

void TfrmKvReportWizard::btnPriorClick()
{
    if (FUi.Pages->currentWidget() == FUi.tstExportFields) {
        const bool wasAbove = FActiveSourceIndex > 0;
        --FActiveSourceIndex;
        if (wasAbove) {
            FillExportFields();
            FUi.btnNext->setEnabled(true);
            FUi.btnPrior->setEnabled(true);
            FUi.btnOK->setEnabled(false);
        } else {
            FUi.btnOK->setEnabled(false);
            ShowPage(FUi.tstMain);
            FUi.btnNext->setEnabled(!FChosen.isEmpty());
        }
        return;
    }
    if (FUi.Pages->currentWidget() == FUi.tstRollSources) {
        FActiveSourceIndex = int(FChosen.size()) - 1;
        FillExportFields();
        FUi.btnNext->setEnabled(true);
        FUi.btnOK->setEnabled(false);
        FUi.Pages->setCurrentWidget(FUi.tstExportFields);
    }
}

void TfrmKvReportWizard::clbRollSourcesClick()
{
    for (int i = 0; i < FUi.clbRollSources->count() && i < FChosen.size(); ++i)
        FChosen.at(i)->RollChecked = FUi.clbRollSources->item(i)->checkState() == Qt::Checked;
    SyncWizardList();
}

void TfrmKvReportWizard::btnOKClick()
{
    // The template is written under the name in the edit; an existing file is replaced only when
    // the user says so (the question names it as it resolves). "Нет" keeps the wizard open.
    edtTemplateFileChange();
    if (FBaseExport && !FBaseExport->FileName().trimmed().isEmpty()) {
        const QString path = KvResolvePath(FBaseExport->PrepareFileName(FBaseExport->FileName()));
        if (QFileInfo::exists(path)
            && Dialogs().MessageBox(Application()->Title(),
                                    QStringLiteral("Файл %1 существует. Заменить его?").arg(path), mbYes | mbNo,
                                    mtConfirmation)
                   != mrYes)
            return;
    }
    done(mrOk);
}

void TfrmKvReportWizard::done(int AResult)
{
    SyncWizardList();
    QDialog::done(AResult);
}

// ---- The report's wizard ----

bool TKvBaseExport::RunWizard()
{
    TfrmKvReportWizard form;
    std::unique_ptr<TKvBaseExport> copy(new TKvBaseExport(this));
    CopyInformationTo(copy.get());
    form.SetBaseExport(copy.get());
    bool result = false;
    if (Dialogs().ExecModal(&form) == mrOk) {
        FTags.Clear();
        const TWizardSourcesList& items = copy->WizardSourcesList();
        for (int i = 0; i < items.Count(); ++i) {
            const TExportSourceItem* item = items.GetExportSource(i);
            for (const QString& field : item->FieldsList) {
                auto tag = std::make_unique<TTag>();
                tag->MetaSourceName = item->Name;
                tag->FieldName = field;
                tag->TagName = item->FieldTag(field);
                FTags.Add(std::move(tag));
            }
        }
        // The report takes the template name and type chosen in the wizard, so the editor and
        // the next run use the template just written.
        FFileName = copy->FileName();
        FTypeReport = copy->TypeReport();
        std::unique_ptr<TKvBaseExport> back(CreateReport());
        copy->CopyInformationTo(back.get());
        // What the file held before, for the report editor's "Отмена".
        TWrittenTemplate written;
        KvGuard([&] {
            written.Path = KvResolvePath(PrepareFileName(FFileName));
            QFile before(written.Path);
            written.Existed = before.exists();
            if (written.Existed && before.open(QIODevice::ReadOnly))
                written.Before = before.readAll();
        });
        back->CreateTemplate();
        if (!written.Path.isEmpty())
            FWizardWrites.push_back(written);
        result = true;
    }
    FWizardSourcesList.Clear();
    return result;
}

void TKvBaseExport::RestoreTemplates(const QVector<TWrittenTemplate>& AWrites)
{
    for (auto it = AWrites.crbegin(); it != AWrites.crend(); ++it) {
        if (it->Existed)
            WriteFileAtomic(it->Path, it->Before);
        else
            QFile::remove(it->Path);
    }
}
