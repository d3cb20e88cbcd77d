#include "reports/KvReportWizard.h"

#include "foundation/controls/KvComboEdit.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "reports/KvBaseExport.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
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
    resize(540, 401);
    auto* layout = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);
    layout->addWidget(Pages);
    auto action = [this](const QString& AName, const QString& AText, const QString& AHint,
                         void (TfrmKvReportWizard::*AHandler)()) {
        auto* a = new QAction(AText, this);
        a->setObjectName(AName);
        a->setToolTip(AHint);
        connect(a, &QAction::triggered, this, [this, AHandler] { KvGuard([&] { (this->*AHandler)(); }, this); });
        return a;
    };

    // First page: template and sources.
    tstMain = new QWidget;
    tstMain->setObjectName(QStringLiteral("tstMain"));
    auto* m = new QGridLayout(tstMain);
    edtTemplateFile = new TKvComboEdit(tstMain);
    edtTemplateFile->setObjectName(QStringLiteral("edtTemplateFile"));
    edtTemplateFile->SetEditType(TKvComboEdit::etFile);
    edtTemplateFile->SetCaption(QStringLiteral("Файл шаблона"));
    m->addWidget(edtTemplateFile, 0, 0, 1, 3);
    cbxTypeReport = new QComboBox(tstMain);
    cbxTypeReport->setObjectName(QStringLiteral("cbxTypeReport"));
    cbxTypeReport->addItems({QStringLiteral("Word"), QStringLiteral("Excel"), QStringLiteral("HTML"), QStringLiteral("TXT"),
                             QStringLiteral("OpenOffice"), QStringLiteral("RTF")});
    m->addWidget(new QLabel(QStringLiteral("Тип отчёта"), tstMain), 1, 0);
    m->addWidget(cbxTypeReport, 1, 1, 1, 2);
    m->addWidget(new QLabel(QStringLiteral("Источники"), tstMain), 2, 0);
    m->addWidget(new QLabel(QStringLiteral("Экспортируемые источники"), tstMain), 2, 2);
    lbxSources = new QListWidget(tstMain);
    lbxSources->setObjectName(QStringLiteral("lbxSources"));
    lbxExportSources = new QListWidget(tstMain);
    lbxExportSources->setObjectName(QStringLiteral("lbxExportSources"));
    actAddExportAll = action(QStringLiteral("actAddExportAll"), QStringLiteral(">>"), QStringLiteral("Добавить всё"),
                             &TfrmKvReportWizard::actAddExportAllExecute);
    actAddExport = action(QStringLiteral("actAddExport"), QStringLiteral(">"), QStringLiteral("Добавить"),
                          &TfrmKvReportWizard::actAddExportExecute);
    actDeleteExport = action(QStringLiteral("actDeleteExport"), QStringLiteral("<"), QStringLiteral("Удалить"),
                             &TfrmKvReportWizard::actDeleteExportExecute);
    actDeleteExportAll = action(QStringLiteral("actDeleteExportAll"), QStringLiteral("<<"), QStringLiteral("Удалить всё"),
                                &TfrmKvReportWizard::actDeleteExportAllExecute);
    auto* moves = new QVBoxLayout;
    for (QAction* a : {actAddExportAll, actAddExport, actDeleteExport, actDeleteExportAll})
        moves->addWidget(ActionButton(tstMain, a));
    m->addWidget(lbxSources, 3, 0);
    m->addLayout(moves, 3, 1);
    m->addWidget(lbxExportSources, 3, 2);
    Pages->addWidget(tstMain);

    // Fields of one source.
    tstExportFields = new QWidget;
    tstExportFields->setObjectName(QStringLiteral("tstExportFields"));
    auto* f = new QGridLayout(tstExportFields);
    lblSourceName = new QLabel(tstExportFields);
    lblSourceName->setObjectName(QStringLiteral("lblSourceName"));
    f->addWidget(lblSourceName, 0, 0, 1, 3);
    f->addWidget(new QLabel(QStringLiteral("Поля"), tstExportFields), 1, 0);
    f->addWidget(new QLabel(QStringLiteral("Экспортируемые поля"), tstExportFields), 1, 2);
    lbxFields = new QListWidget(tstExportFields);
    lbxFields->setObjectName(QStringLiteral("lbxFields"));
    lbxExportFields = new QListWidget(tstExportFields);
    lbxExportFields->setObjectName(QStringLiteral("lbxExportFields"));
    actAddFieldsAll = action(QStringLiteral("actAddFieldsAll"), QStringLiteral(">>"), QStringLiteral("Добавить всё"),
                             &TfrmKvReportWizard::actAddFieldsAllExecute);
    actAddField = action(QStringLiteral("actAddField"), QStringLiteral(">"), QStringLiteral("Добавить"),
                         &TfrmKvReportWizard::actAddFieldExecute);
    actDeleteField = action(QStringLiteral("actDeleteField"), QStringLiteral("<"), QStringLiteral("Удалить"),
                            &TfrmKvReportWizard::actDeleteFieldExecute);
    actDeleteFieldsAll = action(QStringLiteral("actDeleteFieldsAll"), QStringLiteral("<<"), QStringLiteral("Удалить всё"),
                                &TfrmKvReportWizard::actDeleteFieldsAllExecute);
    auto* fieldMoves = new QVBoxLayout;
    for (QAction* a : {actAddFieldsAll, actAddField, actDeleteField, actDeleteFieldsAll})
        fieldMoves->addWidget(ActionButton(tstExportFields, a));
    f->addWidget(lbxFields, 2, 0);
    f->addLayout(fieldMoves, 2, 1);
    f->addWidget(lbxExportFields, 2, 2);
    cbxGroupField = new QComboBox(tstExportFields);
    cbxGroupField->setObjectName(QStringLiteral("cbxGroupField"));
    f->addWidget(new QLabel(QStringLiteral("Группировка по"), tstExportFields), 3, 0);
    f->addWidget(cbxGroupField, 3, 2);
    Pages->addWidget(tstExportFields);

    // Rolled sources.
    tstRollSources = new QWidget;
    tstRollSources->setObjectName(QStringLiteral("tstRollSources"));
    auto* r = new QVBoxLayout(tstRollSources);
    r->addWidget(new QLabel(QStringLiteral("Выбрать прокручиваемые истоники"), tstRollSources));
    clbRollSources = new QListWidget(tstRollSources);
    clbRollSources->setObjectName(QStringLiteral("clbRollSources"));
    r->addWidget(clbRollSources);
    Pages->addWidget(tstRollSources);

    auto* buttons = new QHBoxLayout;
    btnPrior = new QPushButton(QStringLiteral("<< Назад"), this);
    btnPrior->setObjectName(QStringLiteral("btnPrior"));
    btnNext = new QPushButton(QStringLiteral("Вперёд >>"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnOK = new QPushButton(QStringLiteral("Готово"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    for (QPushButton* b : {btnPrior, btnNext, btnOK, btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(btnPrior, &QPushButton::clicked, this, [this] { KvGuard([&] { btnPriorClick(); }, this); });
    connect(btnNext, &QPushButton::clicked, this, [this] { KvGuard([&] { btnNextClick(); }, this); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    edtTemplateFile->OnChange = [this](QObject*) { edtTemplateFileChange(); };
    connect(lbxSources, &QListWidget::itemDoubleClicked, actAddExport, &QAction::trigger);
    connect(lbxExportSources, &QListWidget::itemDoubleClicked, actDeleteExport, &QAction::trigger);
    connect(lbxFields, &QListWidget::itemDoubleClicked, actAddField, &QAction::trigger);
    connect(lbxExportFields, &QListWidget::itemDoubleClicked, actDeleteField, &QAction::trigger);
    connect(lbxSources, &QListWidget::currentRowChanged, this, [this](int ARow) { actAddExport->setEnabled(ARow >= 0); });
    connect(lbxExportSources, &QListWidget::currentRowChanged, this,
            [this](int ARow) { actDeleteExport->setEnabled(ARow >= 0); });
    connect(lbxFields, &QListWidget::currentRowChanged, this, [this](int ARow) { actAddField->setEnabled(ARow >= 0); });
    connect(lbxExportFields, &QListWidget::currentRowChanged, this,
            [this](int ARow) { actDeleteField->setEnabled(ARow >= 0); });
    connect(cbxGroupField, qOverload<int>(&QComboBox::activated), this, [this] { cbxGroupFieldChange(); });
    connect(clbRollSources, &QListWidget::itemChanged, this, [this] { clbRollSourcesClick(); });
}

TfrmKvReportWizard::~TfrmKvReportWizard() = default;

void TfrmKvReportWizard::SetBaseExport(TKvBaseExport* AValue)
{
    FBaseExport = AValue;
    FormShow();
}

void TfrmKvReportWizard::ShowPage(QWidget* APage)
{
    Pages->setCurrentWidget(APage);
    if (APage == tstMain) {
        btnPrior->setEnabled(false);
        btnOK->setEnabled(false);
        RebuildExportSources();
        btnNext->setEnabled(!FChosen.isEmpty());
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
    Pages->setCurrentWidget(tstMain);
    btnPrior->setEnabled(false);
    btnOK->setEnabled(false);
    btnNext->setEnabled(false);
    btnCancel->setEnabled(true);
    actAddExport->setEnabled(false);
    actDeleteExport->setEnabled(false);
    actDeleteExportAll->setEnabled(false);
    lbxSources->clear();
    FAvailable.clear();
    FChosen.clear();
    FOwned.clear();
    if (FBaseExport) {
        edtTemplateFile->OnChange = nullptr;
        edtTemplateFile->SetText(FBaseExport->FileName());
        edtTemplateFile->OnChange = [this](QObject*) { edtTemplateFileChange(); };
        const int type = int(FBaseExport->TypeReport());
        cbxTypeReport->setCurrentIndex(type >= 0 && type < cbxTypeReport->count() ? type : -1);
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
            lbxSources->addItem(name);
        }
    }
    RebuildExportSources();
    actAddExportAll->setEnabled(lbxSources->count() > 0);
    FActiveSourceIndex = 0;
    if (lbxSources->count() > 0) {
        lbxSources->setCurrentRow(0);
        actAddExport->setEnabled(true);
    }
}

void TfrmKvReportWizard::RebuildExportSources()
{
    lbxExportSources->clear();
    for (const TExportSourceItem* item : FChosen)
        lbxExportSources->addItem(item->Name);
}

void TfrmKvReportWizard::UpdateNext()
{
    btnNext->setEnabled(!edtTemplateFile->Text().trimmed().isEmpty());
}

void TfrmKvReportWizard::actAddExportAllExecute()
{
    FChosen << FAvailable;
    FAvailable.clear();
    lbxSources->clear();
    RebuildExportSources();
    actAddExport->setEnabled(false);
    actAddExportAll->setEnabled(false);
    actDeleteExport->setEnabled(false);
    actDeleteExportAll->setEnabled(true);
    UpdateNext();
    if (lbxExportSources->count() > 0) {
        lbxExportSources->setCurrentRow(0);
        actDeleteExport->setEnabled(true);
    }
    SyncWizardList();
}

void TfrmKvReportWizard::actAddExportExecute()
{
    const int row = lbxSources->currentRow();
    if (row < 0 || row >= FAvailable.size())
        return;
    FChosen << FAvailable.takeAt(row);
    delete lbxSources->takeItem(row);
    RebuildExportSources();
    actDeleteExport->setEnabled(true);
    actDeleteExportAll->setEnabled(true);
    if (lbxSources->count() == 0) {
        actAddExport->setEnabled(false);
        actAddExportAll->setEnabled(false);
    }
    UpdateNext();
    lbxExportSources->setCurrentRow(lbxExportSources->count() - 1);
    if (lbxSources->count() > 0) {
        lbxSources->setCurrentRow(0);
        actAddExport->setEnabled(true);
    }
    SyncWizardList();
}

void TfrmKvReportWizard::actDeleteExportExecute()
{
    const int row = lbxExportSources->currentRow();
    if (row < 0 || row >= FChosen.size())
        return;
    TExportSourceItem* item = FChosen.takeAt(row);
    FAvailable << item;
    lbxSources->addItem(item->Name);
    RebuildExportSources();
    actAddExport->setEnabled(true);
    actAddExportAll->setEnabled(true);
    if (FChosen.isEmpty()) {
        actDeleteExport->setEnabled(false);
        actDeleteExportAll->setEnabled(false);
        btnNext->setEnabled(false);
    }
    lbxSources->setCurrentRow(lbxSources->count() - 1);
    if (lbxExportSources->count() > 0) {
        lbxExportSources->setCurrentRow(0);
        actDeleteExport->setEnabled(true);
    }
    SyncWizardList();
}

void TfrmKvReportWizard::actDeleteExportAllExecute()
{
    for (TExportSourceItem* item : FChosen) {
        FAvailable << item;
        lbxSources->addItem(item->Name);
    }
    FChosen.clear();
    RebuildExportSources();
    actAddExport->setEnabled(false);
    actAddExportAll->setEnabled(true);
    actDeleteExport->setEnabled(false);
    actDeleteExportAll->setEnabled(false);
    btnNext->setEnabled(false);
    if (lbxSources->count() > 0) {
        lbxSources->setCurrentRow(0);
        actAddExport->setEnabled(true);
    }
    SyncWizardList();
}

void TfrmKvReportWizard::edtTemplateFileChange()
{
    const QString name = edtTemplateFile->Text().trimmed();
    if (FChosen.isEmpty() || name.isEmpty() || !FBaseExport) {
        btnNext->setEnabled(false);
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
    cbxTypeReport->setCurrentIndex(int(FBaseExport->TypeReport()));
    btnNext->setEnabled(true);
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
    lbxExportFields->clear();
    lbxExportFields->addItems(item->FieldsList);
    lblSourceName->setText(QStringLiteral("Истоник ") + item->Name);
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
    lbxFields->clear();
    FCaptionsList.clear();
    item->FieldCaptionList.clear();
    if (ds) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField* field = ds->Fields(i);
            if (!item->FieldsList.contains(field->FieldName())) {
                lbxFields->addItem(field->FieldName());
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
    const bool available = lbxFields->count() > 0;
    const bool chosen = lbxExportFields->count() > 0;
    if (available)
        lbxFields->setCurrentRow(0);
    if (chosen)
        lbxExportFields->setCurrentRow(0);
    actAddField->setEnabled(available);
    actAddFieldsAll->setEnabled(available);
    actDeleteField->setEnabled(chosen);
    actDeleteFieldsAll->setEnabled(chosen);
}

void TfrmKvReportWizard::FillGroupField()
{
    TExportSourceItem* item = ActiveItem();
    cbxGroupField->clear();
    cbxGroupField->addItem(kNone);
    if (!item)
        return;
    cbxGroupField->addItems(item->FieldsList);
    if (item->GroupField.isEmpty())
        cbxGroupField->setCurrentIndex(0);
    else if (item->FieldsList.contains(item->GroupField))
        cbxGroupField->setCurrentIndex(int(item->FieldsList.indexOf(item->GroupField)) + 1);
    else
        cbxGroupField->setCurrentIndex(-1); // the entry keeps its former group field
}

void TfrmKvReportWizard::cbxGroupFieldChange()
{
    if (TExportSourceItem* item = ActiveItem()) {
        item->GroupField = cbxGroupField->currentText() == kNone ? QString() : cbxGroupField->currentText();
        SyncWizardList();
    }
}

void TfrmKvReportWizard::actAddFieldsAllExecute()
{
    TExportSourceItem* item = ActiveItem();
    if (!item)
        return;
    for (int i = 0; i < lbxFields->count(); ++i) {
        item->FieldsList << lbxFields->item(i)->text();
        item->FieldCaptionList << FCaptionsList.value(i);
    }
    lbxFields->clear();
    FCaptionsList.clear();
    lbxExportFields->clear();
    lbxExportFields->addItems(item->FieldsList);
    EnableFieldActions();
    FillGroupField();
    SyncWizardList();
}

void TfrmKvReportWizard::actAddFieldExecute()
{
    TExportSourceItem* item = ActiveItem();
    const int row = lbxFields->currentRow();
    if (!item || row < 0)
        return;
    item->FieldsList << lbxFields->item(row)->text();
    item->FieldCaptionList << FCaptionsList.value(row);
    delete lbxFields->takeItem(row);
    FCaptionsList.removeAt(row);
    lbxExportFields->clear();
    lbxExportFields->addItems(item->FieldsList);
    EnableFieldActions();
    FillGroupField();
    SyncWizardList();
}

void TfrmKvReportWizard::actDeleteFieldExecute()
{
    TExportSourceItem* item = ActiveItem();
    const int row = lbxExportFields->currentRow();
    if (!item || row < 0 || row >= item->FieldsList.size())
        return;
    lbxFields->addItem(item->FieldsList.at(row));
    FCaptionsList << item->FieldCaptionList.value(row);
    item->FieldsList.removeAt(row);
    if (row < item->FieldCaptionList.size())
        item->FieldCaptionList.removeAt(row);
    lbxExportFields->clear();
    lbxExportFields->addItems(item->FieldsList);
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
        lbxFields->addItem(item->FieldsList.at(i));
        FCaptionsList << item->FieldCaptionList.value(i);
    }
    item->FieldsList.clear();
    item->FieldCaptionList.clear();
    lbxExportFields->clear();
    EnableFieldActions();
    FillGroupField();
    SyncWizardList();
}

void TfrmKvReportWizard::btnNextClick()
{
    if (Pages->currentWidget() == tstMain) {
        FActiveSourceIndex = 0;
        FillExportFields();
        Pages->setCurrentWidget(tstExportFields);
        btnNext->setEnabled(true);
        btnPrior->setEnabled(true);
        btnOK->setEnabled(false);
        return;
    }
    if (Pages->currentWidget() == tstExportFields) {
        ++FActiveSourceIndex;
        if (FActiveSourceIndex == FChosen.size()) {
            btnNext->setEnabled(false);
            btnOK->setEnabled(true);
            Pages->setCurrentWidget(tstRollSources);
            clbRollSources->blockSignals(true);
            clbRollSources->clear();
            for (const TExportSourceItem* item : FChosen) {
                auto* it = new QListWidgetItem(item->Name, clbRollSources);
                it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                it->setCheckState(item->RollChecked ? Qt::Checked : Qt::Unchecked);
            }
            clbRollSources->blockSignals(false);
        } else {
            FillExportFields();
            btnNext->setEnabled(true);
            btnOK->setEnabled(false);
        }
        btnPrior->setEnabled(true);
    }
}

void TfrmKvReportWizard::btnPriorClick()
{
    if (Pages->currentWidget() == tstExportFields) {
        const bool wasAbove = FActiveSourceIndex > 0;
        --FActiveSourceIndex;
        if (wasAbove) {
            FillExportFields();
            btnNext->setEnabled(true);
            btnPrior->setEnabled(true);
            btnOK->setEnabled(false);
        } else {
            btnOK->setEnabled(false);
            ShowPage(tstMain);
            btnNext->setEnabled(!FChosen.isEmpty());
        }
        return;
    }
    if (Pages->currentWidget() == tstRollSources) {
        FActiveSourceIndex = int(FChosen.size()) - 1;
        FillExportFields();
        btnNext->setEnabled(true);
        btnOK->setEnabled(false);
        Pages->setCurrentWidget(tstExportFields);
    }
}

void TfrmKvReportWizard::clbRollSourcesClick()
{
    for (int i = 0; i < clbRollSources->count() && i < FChosen.size(); ++i)
        FChosen.at(i)->RollChecked = clbRollSources->item(i)->checkState() == Qt::Checked;
    SyncWizardList();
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
        back->CreateTemplate();
        result = true;
    }
    FWizardSourcesList.Clear();
    return result;
}
