#include "reports/KvBaseExportEdit.h"

#include "reports/KvWordReport.h"

#include "data/KvMetaSourceEdit.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/search/KvStringsDialog.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"
#include "framework/text/TextFile.h"
#include "reports/KvBaseExport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QStringList& TypeNames()
{
    static const QStringList names{QStringLiteral("Word"), QStringLiteral("Excel"), QStringLiteral("HTML"),
                                   QStringLiteral("TXT"), QStringLiteral("OpenOffice"), QStringLiteral("RTF")};
    return names;
}

bool Confirm(const QString& AText)
{
    return Dialogs().MessageBox(Application()->Title(), AText, mbOK | mbCancel, mtConfirmation) == mrOk;
}

// The four fields of a tag-string line, each closed by "|", trimmed (as a tag string is read).
QStringList TagFields(const QString& ALine)
{
    TTag tag(ALine);
    return {tag.MetaSourceName, tag.FieldName, tag.TagName, tag.Switch};
}
} // namespace

// ---- TfrmKvSwitches ----

TfrmKvSwitches::TfrmKvSwitches(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmKvSwitches"));
    setWindowTitle(QStringLiteral("Переключатели"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    speRecNo = new QSpinBox(this);
    speRecNo->setObjectName(QStringLiteral("speRecNo"));
    speRecNo->setRange(-1, 2000000000);
    edtCell = new QLineEdit(this);
    edtCell->setObjectName(QStringLiteral("edtCell"));
    speSheet = new QSpinBox(this);
    speSheet->setObjectName(QStringLiteral("speSheet"));
    speSheet->setRange(-1, 2000000000);
    chkNoTrim = new QCheckBox(QStringLiteral("Не обрезать строки"), this);
    chkNoTrim->setObjectName(QStringLiteral("chkNoTrim"));
    cbxFunction = new QComboBox(this);
    cbxFunction->setObjectName(QStringLiteral("cbxFunction"));
    cbxFunction->addItems(KV_BASE_FUNCTION_LIST());
    form->addRow(QStringLiteral("Экспорт записи №:"), speRecNo);
    form->addRow(QStringLiteral("Экспорт в ячейку:"), edtCell);
    form->addRow(QStringLiteral("Лист №"), speSheet);
    form->addRow(chkNoTrim);
    form->addRow(QStringLiteral("Функция:"), cbxFunction);
    layout->addLayout(form);
    KvComPanel1 = new TKvComPanel(this);
    KvComPanel1->SetShowBtnAll(false);
    layout->addWidget(KvComPanel1);
}

QString TfrmKvSwitches::SwitchText() const
{
    QString s;
    if (speSheet->value() != -1)
        s += QStringLiteral("SHEET %1; ").arg(speSheet->value());
    if (!edtCell->text().trimmed().isEmpty())
        s += QStringLiteral("CELL %1; ").arg(edtCell->text().trimmed());
    if (speRecNo->value() != -1)
        s += QStringLiteral("RECNO %1; ").arg(speRecNo->value());
    if (chkNoTrim->isChecked())
        s += QStringLiteral("NOTRIM; ");
    if (cbxFunction->currentIndex() > 0)
        s += cbxFunction->currentText() + QStringLiteral("; ");
    return s;
}

// ---- TfrmBaseExport ----

TfrmBaseExport::TfrmBaseExport(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmBaseExport"));
    setWindowTitle(QStringLiteral("Редактор экспорта"));
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl);
    PageControl->addTab(CreateGeneralPage(), QStringLiteral("Общие настройки"));
    PageControl->addTab(CreateFieldsPage(), QStringLiteral("Поля"));
    KvComPanel1 = new TKvComPanel(this);
    KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    KvComPanel1->OnOkClick = [this](QObject*) { done(mrOk); };
    KvComPanel1->OnCancelClick = [this](QObject*) { done(mrCancel); };
    layout->addWidget(KvComPanel1);
    ConnectSettings();
}

QAction* TfrmBaseExport::MakeAction(const QString& AName, const QString& ACaption, const QString& AHint,
                                    const QKeySequence& AKey, std::function<void()> AHandler)
{
    auto* a = new QAction(ACaption, this);
    a->setObjectName(AName);
    a->setToolTip(AHint);
    a->setStatusTip(AHint);
    if (!AKey.isEmpty()) {
        a->setShortcut(AKey);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(a, &QAction::triggered, this, [this, a, AHandler] { Run(a, AHandler); });
    addAction(a);
    return a;
}

// The page "Общие настройки": report kind and encoding, template, sources, accelerators.
QWidget* TfrmBaseExport::CreateGeneralPage()
{
    auto* general = new QWidget;
    auto* g = new QVBoxLayout(general);
    auto* top = new QHBoxLayout;
    cbxTypeReport = new QComboBox(general);
    cbxTypeReport->setObjectName(QStringLiteral("cbxTypeReport"));
    cbxTypeReport->addItems(TypeNames());
    cbxEncoding = new QComboBox(general);
    cbxEncoding->setObjectName(QStringLiteral("cbxEncoding"));
    cbxEncoding->addItems({QStringLiteral("ANSI"), QStringLiteral("UTF-8")});
    top->addWidget(new QLabel(QStringLiteral("Тип отчёта"), general));
    top->addWidget(cbxTypeReport);
    top->addWidget(new QLabel(QStringLiteral("Кодировка"), general));
    top->addWidget(cbxEncoding);
    auto* btnExport = new QPushButton(QStringLiteral("Экспорт"), general);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    auto* btnImport = new QPushButton(QStringLiteral("Импорт"), general);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    top->addWidget(btnExport);
    top->addWidget(btnImport);
    g->addLayout(top);
    // Values of a UTF-8 report are written as UTF-8 bytes: right for a text file read as UTF-8,
    // garbled in an RTF document, which has a code page of its own.
    lblEncodingHint = new QLabel(QStringLiteral("Кодировка UTF-8 — только для текстовых отчётов (TXT, HTML в UTF-8). "
                                                "Отчёты RTF заполняются в ANSI: в UTF-8 русские буквы в них искажаются."),
                                 general);
    lblEncodingHint->setObjectName(QStringLiteral("lblEncodingHint"));
    lblEncodingHint->setWordWrap(true);
    cbxEncoding->setToolTip(lblEncodingHint->text());
    g->addWidget(lblEncodingHint);

    auto* templ = new QGroupBox(QStringLiteral("Шаблон"), general);
    auto* t = new QVBoxLayout(templ);
    edtTemplate = new TKvComboEdit(templ);
    edtTemplate->setObjectName(QStringLiteral("edtTemplate"));
    edtTemplate->SetEditType(TKvComboEdit::etSimple);
    edtTemplate->SetCaption(QStringLiteral("Путь к шаблону"));
    edtNewFile = new TKvComboEdit(templ);
    edtNewFile->setObjectName(QStringLiteral("edtNewFile"));
    edtNewFile->SetEditType(TKvComboEdit::etSimple);
    edtNewFile->SetCaption(QStringLiteral("Путь к новому файлу"));
    t->addWidget(edtTemplate);
    t->addWidget(edtNewFile);
    auto* small = new QHBoxLayout;
    auto smallButton = [&](const QString& AName, const QString& AHint) {
        auto* b = new QToolButton(templ);
        b->setObjectName(AName);
        b->setToolTip(AHint);
        b->setText(QStringLiteral("…"));
        small->addWidget(b);
        return b;
    };
    QToolButton* btnCheckTemplate = smallButton(QStringLiteral("btnCheckTemplate"), QStringLiteral("Проверить путь"));
    QToolButton* btnCheckNewPath = smallButton(QStringLiteral("btnCheckNewPath"), QStringLiteral("Проверить путь"));
    QToolButton* btnOpenFile = smallButton(QStringLiteral("btnOpenFile"), QStringLiteral("Открыть файл"));
    small->addStretch();
    t->addLayout(small);
    g->addWidget(templ);

    auto* sources = new QGroupBox(QStringLiteral("Источники"), general);
    auto* s = new QVBoxLayout(sources);
    lbxExternal = new QListWidget(sources);
    lbxExternal->setObjectName(QStringLiteral("lbxExternal"));
    lbxExternal->setEnabled(false);
    lbxExternal->setMaximumHeight(60);
    s->addWidget(lbxExternal);
    auto* sourceBar = new QToolBar(sources);
    actSourceConfig = MakeAction(QStringLiteral("actSourceConfig"), QStringLiteral("Настроить"),
                             QStringLiteral("Настроить источник"), {}, [this] { SourceConfigExecute(); });
    actSourceAdd = MakeAction(QStringLiteral("actSourceAdd"), QStringLiteral("Добавить"), QStringLiteral("Добавить источник"),
                          {}, [this] { SourceAddExecute(); });
    actSourceDelete = MakeAction(QStringLiteral("actSourceDelete"), QStringLiteral("Удалить"),
                             QStringLiteral("Удалить источник"), {}, [this] { SourceDeleteExecute(); });
    actSourceRename = MakeAction(QStringLiteral("actSourceRename"), QStringLiteral("Переименовать"),
                             QStringLiteral("Переименоавть источник"), {}, [this] { SourceRenameExecute(); });
    actSourceSubordinate = MakeAction(QStringLiteral("actSourceSubordinate"), QStringLiteral("Подчинить"),
                                  QStringLiteral("Подчинить источник"), {}, [this] { SourceSubordinateExecute(); });
    actSourceRelease = MakeAction(QStringLiteral("actSourceRelease"), QStringLiteral("Освободить"),
                              QStringLiteral("Освободить источник"), {}, [this] { SourceReleaseExecute(); });
    for (QAction* a : {actSourceConfig, actSourceAdd, actSourceDelete, actSourceRename, actSourceSubordinate,
                       actSourceRelease})
        sourceBar->addAction(a);
    s->addWidget(sourceBar);
    grdSources = new QTableWidget(0, 2, sources);
    grdSources->setObjectName(QStringLiteral("grdSources"));
    grdSources->setHorizontalHeaderLabels({QStringLiteral("Источник"), QStringLiteral("Источник-мастер")});
    grdSources->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSources->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSources->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSources->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdSources->addActions(sourceBar->actions());
    s->addWidget(grdSources);
    g->addWidget(sources);

    auto* accel = new QGroupBox(QStringLiteral("Акселераторы"), general);
    auto* a = new QFormLayout(accel);
    edtSheets = new QLineEdit(accel);
    edtSheets->setObjectName(QStringLiteral("edtSheets"));
    a->addRow(QStringLiteral("Cтраницы"), edtSheets);
    auto check = [&](const QString& AName, const QString& ACaption) {
        auto* c = new QCheckBox(ACaption, accel);
        c->setObjectName(AName);
        a->addRow(c);
        return c;
    };
    chkCheckedTag = check(QStringLiteral("chkCheckedTag"), QStringLiteral("Пропуск не используемых тэгов"));
    chkNoQueryReplace = check(QStringLiteral("chkNoQueryReplace"), QStringLiteral("Не спрашивать замену файла отчёта"));
    chkVisible = check(QStringLiteral("chkVisible"), QStringLiteral("Отображать процесс"));
    chkDeleteGroup = check(QStringLiteral("chkDeleteGroup"), QStringLiteral("Удалять строки группировки"));
    chkDeleteGroup->setTristate(true);
    chkAskFileName = check(QStringLiteral("chkAskFileName"), QStringLiteral("Спрашивать имя файла для замены"));
    g->addWidget(accel);

    connect(btnCheckTemplate, &QToolButton::clicked, this, [this] { KvGuard([&] { CheckPath(true); }); });
    connect(btnCheckNewPath, &QToolButton::clicked, this, [this] { KvGuard([&] { CheckPath(false); }); });
    connect(btnOpenFile, &QToolButton::clicked, this, [this] { KvGuard([&] { OpenFileExecute(); }); });
    connect(btnImport, &QPushButton::clicked, this, [this] {
        KvGuard([&] {
            const QString file = Dialogs().OpenFileName(QStringLiteral("Ini files (*.ini)|*.ini"), QString(),
                                                        QStringLiteral("ini"), QStringLiteral("Импорт отчёта"));
            if (!file.isEmpty())
                ImportReport(file);
        });
    });
    connect(btnExport, &QPushButton::clicked, this, [this] {
        KvGuard([&] {
            const QString file = Dialogs().SaveFileName(QStringLiteral("Ini files (*.ini)|*.ini"), QString(),
                                                        QStringLiteral("ini"), QString(), QStringLiteral("Экспорт отчёта"));
            if (!file.isEmpty())
                ExportReport(file);
        });
    });
    return general;
}

// The page "Поля": the fields' commands and their table.
QWidget* TfrmBaseExport::CreateFieldsPage()
{
    auto* fields = new QWidget;
    auto* f = new QVBoxLayout(fields);
    auto* fieldBar = new QToolBar(fields);
    actWizard = MakeAction(QStringLiteral("actWizard"), QStringLiteral("Запустить мастер"), QStringLiteral("Запустить мастер"),
                       QKeySequence(Qt::Key_F10), [this] { WizardExecute(); });
    actFillFields = MakeAction(QStringLiteral("actFillFields"), QStringLiteral("Заполнить поля"),
                           QStringLiteral("Заполнить поля"), QKeySequence(Qt::Key_F5), [this] { FillFieldsExecute(); });
    actEraseFields = MakeAction(QStringLiteral("actEraseFields"), QStringLiteral("Очистить поля"),
                            QStringLiteral("Очистить поля"), QKeySequence(Qt::Key_F8), [this] { EraseFieldsExecute(); });
    actAddSourceTags = MakeAction(QStringLiteral("actAddSourceTags"), QStringLiteral("Добавить теги источника"),
                              QStringLiteral("Добавить тэги источника"), {}, [this] { AddSourceTagsExecute(); });
    actDeleteSourceTags = MakeAction(QStringLiteral("actDeleteSourceTags"), QStringLiteral("Удалить тэги источника"),
                                 QStringLiteral("Удалить тэги истоника"), {}, [this] { DeleteSourceTagsExecute(); });
    actImportFields = MakeAction(QStringLiteral("actImportFields"), QStringLiteral("Импортировать поля"),
                             QStringLiteral("Импортировать поля"), {}, [this] {
        const QString file = Dialogs().OpenFileName(QStringLiteral("Text files (*.txt)|*.txt"), QString(),
                                                    QStringLiteral("txt"), QStringLiteral("Импорт полей отчёта"));
        if (!file.isEmpty())
            ImportFields(file);
    });
    actExportFields = MakeAction(QStringLiteral("actExportFields"), QStringLiteral("Экспортировать поля"),
                             QStringLiteral("Экспортировать поля"), {}, [this] {
        const QString file = Dialogs().SaveFileName(QStringLiteral("Text files (*.txt)|*.txt"), QString(),
                                                    QStringLiteral("txt"), QString(), QStringLiteral("Экспорт полей отчёта"));
        if (!file.isEmpty())
            ExportFields(file);
    });
    actAddField = MakeAction(QStringLiteral("actAddField"), QStringLiteral("Добавить поле"), QStringLiteral("Добавить строку"),
                         QKeySequence(Qt::Key_Insert), [this] { AddRow({QString(), QString(), QString(), QString()}); });
    actAddFieldBySample = MakeAction(QStringLiteral("actAddFieldBySample"), QStringLiteral("Добавить поле по образцу"),
                                 QStringLiteral("Добавить поле по образцу"), {}, [this] {
        const int row = grdFields->currentRow();
        if (row >= 0)
            AddRow(Row(row), row);
    });
    actDeleteField = MakeAction(QStringLiteral("actDeleteField"), QStringLiteral("Удалить строку"),
                            QStringLiteral("Удалить колонку"), QKeySequence(Qt::Key_Delete), [this] { DeleteFieldExecute(); });
    actLineUp = MakeAction(QStringLiteral("actLineUp"), QStringLiteral("Строку вверх"), QStringLiteral("Строку вверх"),
                       QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { MoveLine(-1); });
    actLineDown = MakeAction(QStringLiteral("actLineDown"), QStringLiteral("Строку вниз"), QStringLiteral("Строку вниз"),
                         QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { MoveLine(1); });
    actEditTemplate = MakeAction(QStringLiteral("actEditTemplate"), QStringLiteral("Редактирование шаблона"),
                             QStringLiteral("Редактирование шаблона"), QKeySequence(Qt::CTRL | Qt::Key_N),
                             [this] { EditTemplateExecute(); });
    actInsertTag = MakeAction(QStringLiteral("actInsertTag"), QStringLiteral("Добавить поле"), QStringLiteral("Добавить поле"),
                          QKeySequence(Qt::Key_F2), [this] { InsertTagExecute(); });
    actRoll = MakeAction(QStringLiteral("actRoll"), QStringLiteral("Прокручивать"), QStringLiteral("Прокрутить"),
                     QKeySequence(Qt::CTRL | Qt::Key_R), [this] { RollExecute(false); });
    actGroup = MakeAction(QStringLiteral("actGroup"), QStringLiteral("Группировать"), QStringLiteral("Группировать"),
                      QKeySequence(Qt::CTRL | Qt::Key_G), [this] { RollExecute(true); });
    for (QAction* act : {actWizard, actFillFields, actEraseFields, actAddSourceTags, actDeleteSourceTags,
                         actImportFields, actExportFields, actAddField, actAddFieldBySample, actDeleteField,
                         actLineUp, actLineDown, actEditTemplate, actInsertTag, actRoll, actGroup})
        fieldBar->addAction(act);
    f->addWidget(fieldBar);
    grdFields = new QTableWidget(0, 4, fields);
    grdFields->setObjectName(QStringLiteral("grdFields"));
    grdFields->setHorizontalHeaderLabels(
        {QStringLiteral("Источник"), QStringLiteral("Поле"), QStringLiteral("Тег/Ячейка"), QStringLiteral("Переключатели")});
    grdFields->setContextMenuPolicy(Qt::ActionsContextMenu);
    grdFields->addActions(fieldBar->actions());
    // The ellipsis of a cell: double click on the field, tag and switch columns.
    connect(grdFields, &QTableWidget::cellDoubleClicked, this, [this](int, int AColumn) {
        if (AColumn >= 1)
            KvGuard([&] { FieldEllipsis(AColumn); });
    });
    f->addWidget(grdFields);

    return fields;
}

// Settings controls act on the copy at once.
void TfrmBaseExport::ConnectSettings()
{
    connect(cbxTypeReport, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int AIndex) {
        if (FPreparing || !BaseExport || AIndex < 0)
            return;
        BaseExport->SetTypeReport(TTypeReport(AIndex));
        UpdateTypeControls();
    });
    connect(cbxEncoding, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int AIndex) {
        if (!FPreparing && BaseExport)
            BaseExport->SetEncodingIndex(AIndex == 1 ? etUTF_8 : etANSI);
    });
    auto onCheck = [this](QCheckBox* ABox, std::function<void(bool)> ASet) {
        connect(ABox, &QCheckBox::stateChanged, this, [this, ABox, ASet] {
            if (!FPreparing && BaseExport)
                ASet(ABox->checkState() != Qt::Unchecked);
        });
    };
    onCheck(chkCheckedTag, [this](bool v) { BaseExport->CheckedTag = v; });
    onCheck(chkNoQueryReplace, [this](bool v) { BaseExport->EnabledQueryReplace = !v; });
    onCheck(chkVisible, [this](bool v) { BaseExport->SetVisibleExport(v); });
    onCheck(chkDeleteGroup, [this](bool v) { BaseExport->EnableDeleteGroup = v; });
    onCheck(chkAskFileName, [this](bool v) { BaseExport->EnabledFileNameReplaceDlg = v; });
    edtTemplate->OnChange = [this](QObject*) {
        if (!FPreparing)
            TemplatePathChanged(edtTemplate->Text());
    };
    edtNewFile->OnChange = [this](QObject*) {
        if (!FPreparing && BaseExport)
            BaseExport->SetOutPath(edtNewFile->Text());
    };
    auto chooseTemplate = [this](QObject*) {
        KvGuard([&] {
            const QString current = BaseExport ? BaseExport->FileName() : QString();
            const QString chosen = Dialogs().SaveFileName(QString(), ExtractFileDir(current), QString(), current);
            if (!chosen.isEmpty()) {
                edtTemplate->SetText(chosen);
                TemplatePathChanged(chosen);
            }
        });
    };
    edtTemplate->OnExecute = chooseTemplate;
    edtNewFile->OnExecute = chooseTemplate;
}

TfrmBaseExport::~TfrmBaseExport()
{
    delete FOpenTemplate;
}

void TfrmBaseExport::Run(QAction* AAction, const std::function<void()>& AHandler)
{
    Q_UNUSED(AAction);
    if (AHandler)
        KvGuard(AHandler, this);
}

// ---- Showing and applying ----

void TfrmBaseExport::Prepare()
{
    if (!BaseExport)
        return;
    FPreparing = true;
    PageControl->setCurrentIndex(0);
    edtTemplate->SetText(BaseExport->FileName());
    edtNewFile->SetText(BaseExport->OutPath());
    cbxEncoding->setCurrentIndex(int(BaseExport->EncodingIndex()));
    QStringList sheets;
    for (int i = 1; i < 256; ++i)
        if (BaseExport->ExportedSheets().test(size_t(i)))
            sheets << QString::number(i);
    edtSheets->setText(sheets.join(QLatin1Char(',')));
    chkDeleteGroup->setCheckState(BaseExport->EnableDeleteGroup ? Qt::Checked : Qt::Unchecked);
    chkNoQueryReplace->setChecked(!BaseExport->EnabledQueryReplace);
    chkCheckedTag->setChecked(BaseExport->CheckedTag);
    chkVisible->setChecked(BaseExport->VisibleExport());
    chkAskFileName->setChecked(BaseExport->EnabledFileNameReplaceDlg);
    const int type = int(BaseExport->TypeReport());
    cbxTypeReport->setCurrentIndex(type >= 0 && type < TypeNames().size() ? type : -1);
    UpdateTypeControls();
    FillExternal();
    FillSources();
    Tune();
    FPreparing = false;
}

void TfrmBaseExport::UpdateTypeControls()
{
    const TTypeReport t = BaseExport ? BaseExport->TypeReport() : trWord;
    const bool sheets = t == trExcel || t == trOpenOffice;
    edtSheets->setEnabled(sheets);
    chkDeleteGroup->setEnabled(sheets);
}

void TfrmBaseExport::FillExternal()
{
    lbxExternal->clear();
    for (int i = 0; i < BaseExport->ExternalDataSetList().Count(); ++i)
        lbxExternal->addItem(BaseExport->ExternalDataSetList().Names(i));
}

void TfrmBaseExport::FillSources()
{
    grdSources->setRowCount(0);
    TKvExportDataSourceList& list = BaseExport->DataSourceList();
    for (int i = 0; i < list.Count(); ++i) {
        grdSources->insertRow(i);
        grdSources->setItem(i, 0, new QTableWidgetItem(list.Items(i)->Caption()));
        grdSources->setItem(i, 1, new QTableWidgetItem(list.Items(i)->MasterName));
    }
    if (list.Count() > 0)
        grdSources->setCurrentCell(0, 0);
}

void TfrmBaseExport::Tune()
{
    grdFields->setRowCount(0);
    for (int i = 0; i < BaseExport->Tags().Count(); ++i) {
        const TTag* tag = BaseExport->Tags().Tag(i);
        AddRow({tag->MetaSourceName, tag->FieldName, tag->TagName, tag->Switch});
    }
    if (grdFields->rowCount() > 0)
        grdFields->setCurrentCell(0, 0);
}

void TfrmBaseExport::Apply()
{
    if (!BaseExport)
        return;
    BaseExport->Tags().Clear();
    for (int r = 0; r < grdFields->rowCount(); ++r)
        BaseExport->Tags().AddTag(Row(r).join(QLatin1Char('|')) + QLatin1Char('|'));
    BaseExport->ExportedSheets().reset();
    const QString text = edtSheets->text();
    if (!text.trimmed().isEmpty()) {
        for (const QString& piece : text.split(QLatin1Char(','))) {
            bool ok = false;
            int n = piece.trimmed().toInt(&ok);
            if (!ok)
                n = 0;
            if (n >= 0 && n <= 255)
                BaseExport->ExportedSheets().set(size_t(n));
        }
    }
}

void TfrmBaseExport::done(int AResult)
{
    if (AResult == mrOk)
        Apply();
    if (BaseExport)
        BaseExport->SetFileName(edtTemplate->Text());
    delete FOpenTemplate;
    FOpenTemplate = nullptr;
    QDialog::done(AResult);
}

// ---- Rows ----

void TfrmBaseExport::AddRow(const QStringList& ACells, int AAt)
{
    const int row = AAt < 0 ? grdFields->rowCount() : AAt;
    grdFields->insertRow(row);
    for (int c = 0; c < 4; ++c)
        grdFields->setItem(row, c, new QTableWidgetItem(ACells.value(c)));
    grdFields->setCurrentCell(row, grdFields->currentColumn() < 0 ? 0 : grdFields->currentColumn());
}

QStringList TfrmBaseExport::Row(int ARow) const
{
    QStringList cells;
    for (int c = 0; c < 4; ++c) {
        const QTableWidgetItem* item = grdFields->item(ARow, c);
        cells << (item ? item->text() : QString());
    }
    return cells;
}

QString TfrmBaseExport::CurrentSource() const
{
    const int row = grdFields->currentRow();
    return row < 0 ? QString() : Row(row).at(0);
}

bool TfrmBaseExport::RecordExists(const QString& SourceName, const QString& FieldName) const
{
    for (int r = 0; r < grdFields->rowCount(); ++r) {
        const QStringList cells = Row(r);
        if (cells.at(0) == SourceName && cells.at(1) == FieldName)
            return true;
    }
    return false;
}

void TfrmBaseExport::AppendFieldsOf(const QString& AName, TDataSet* ADataSet)
{
    if (!ADataSet)
        return;
    for (int i = 0; i < ADataSet->FieldCount(); ++i) {
        const QString field = ADataSet->Fields(i)->FieldName();
        if (!RecordExists(AName, field))
            AddRow({AName, field, QStringLiteral("[%1.%2]").arg(AName, field), QString()});
    }
}

TDataSet* TfrmBaseExport::PrepareSourceForFields(int AIndex, const QString& ANamePrefix)
{
    TExtKvMetaSource* source = BaseExport->DataSourceList().Items(AIndex);
    auto name = [](TDataSet* ADataSet, const QString& AName) {
        if (!ADataSet)
            return;
        try {
            ADataSet->SetName(AName);
        } catch (const EKvException&) {
            // A name taken by another set of the owner: the set keeps its own.
        }
    };
    if (source->IsDetail()) {
        source->MetaData()->DetailFilterType = ftQueryParam;
        if (TExtKvMetaSource* master = source->MasterSource) {
            master->Prepare();
            name(master->DataSet(), QStringLiteral("Master_%1").arg(ANamePrefix));
        }
        source->Prepare();
        name(source->DataSet(), QStringLiteral("Detail_%1").arg(ANamePrefix));
    } else {
        source->Prepare();
        name(source->DataSet(), QStringLiteral("Source_%1").arg(ANamePrefix));
    }
    return source->DataSet();
}

// ---- Field commands ----

void TfrmBaseExport::FillFieldsExecute()
{
    if (!Confirm(QStringLiteral("Вы действительно хотите заполнить поля?")))
        return;
    TKvExportDataSetList& ext = BaseExport->ExternalDataSetList();
    for (int i = 0; i < ext.Count(); ++i) {
        TDataSet* ds = ext.Items(i);
        if (ds && ds->Active())
            AppendFieldsOf(ext.Names(i), ds);
    }
    for (int i = 0; i < BaseExport->DataSourceList().Count(); ++i)
        AppendFieldsOf(BaseExport->DataSourceList().Items(i)->Caption(), PrepareSourceForFields(i, QString::number(i)));
    if (grdFields->rowCount() > 0)
        grdFields->setCurrentCell(0, 0);
}

void TfrmBaseExport::EraseFieldsExecute()
{
    if (Confirm(QStringLiteral("Вы действительно хотите очистить поля?")))
        grdFields->setRowCount(0);
}

QString TfrmBaseExport::ChooseString(const QString& ACaption, const QStringList& AItems, const QString& ACurrent,
                                     bool* AOk)
{
    QStringList values = AItems;
    int index = qMax(0, int(AItems.indexOf(ACurrent)));
    TKvStringsDialog dialog(this);
    *AOk = dialog.ChooseString(index, values, ACaption) && index >= 0 && index < AItems.size();
    return *AOk ? AItems.at(index) : QString();
}

void TfrmBaseExport::AddSourceTagsExecute()
{
    QStringList names;
    TKvExportDataSetList& ext = BaseExport->ExternalDataSetList();
    for (int i = 0; i < ext.Count(); ++i)
        names << ext.Names(i);
    const int externalCount = int(names.size());
    for (int i = 0; i < BaseExport->DataSourceList().Count(); ++i)
        names << BaseExport->DataSourceList().Items(i)->Caption();
    if (names.isEmpty())
        return;
    bool ok = false;
    const QString chosen = ChooseString(QStringLiteral("Добавление полей источника"), names, names.first(), &ok);
    if (!ok)
        return;
    const int line = int(names.indexOf(chosen));
    if (line >= externalCount) {
        const int index = BaseExport->DataSourceList().IndexOf(BaseExport->DataSourceList().FindByName(chosen));
        AppendFieldsOf(chosen, PrepareSourceForFields(index, QString::number(line)));
    } else if (TDataSet* ds = ext.Items(line); ds && ds->Active()) {
        AppendFieldsOf(chosen, ds);
    }
}

void TfrmBaseExport::DeleteSourceTagsExecute()
{
    if (PageControl->currentIndex() != 1)
        return;
    const QString source = CurrentSource();
    if (source.isEmpty())
        return;
    if (!Confirm(QStringLiteral("Вы действительно хотите удалить все теги источника %1").arg(source)))
        return;
    for (int r = grdFields->rowCount() - 1; r >= 0; --r)
        if (Row(r).at(0) == source)
            grdFields->removeRow(r);
}

void TfrmBaseExport::DeleteFieldExecute()
{
    if (PageControl->currentIndex() != 1 || grdFields->currentRow() < 0)
        return;
    if (Confirm(QStringLiteral("Вы действительно хотите удалить поле?")))
        grdFields->removeRow(grdFields->currentRow());
}

void TfrmBaseExport::MoveLine(int ADelta)
{
    const int row = grdFields->currentRow();
    const int other = row + ADelta;
    if (row < 0 || other < 0 || other >= grdFields->rowCount())
        return;
    const QStringList a = Row(row);
    const QStringList b = Row(other);
    for (int c = 0; c < 4; ++c) {
        grdFields->item(row, c)->setText(b.at(c));
        grdFields->item(other, c)->setText(a.at(c));
    }
    grdFields->setCurrentCell(other, grdFields->currentColumn());
}

void TfrmBaseExport::ImportFields(const QString& AFileName)
{
    const QStringList lines = ReadTextFile(KvResolvePath(AFileName)).split(QStringLiteral("\r\n"));
    for (const QString& line : lines)
        if (!line.isEmpty())
            AddRow(TagFields(line));
}

void TfrmBaseExport::ExportFields(const QString& AFileName)
{
    QStringList lines;
    for (int r = 0; r < grdFields->rowCount(); ++r)
        lines << Row(r).join(QLatin1Char('|')) + QLatin1Char('|');
    WriteTextFile(KvResolvePath(AFileName), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void TfrmBaseExport::FieldEllipsis(int AColumn)
{
    const int row = grdFields->currentRow();
    if (row < 0)
        return;
    QStringList cells = Row(row);
    if (AColumn == 1) {
        QStringList names;
        if (TDataSet* ds = BaseExport->ExternalDataSetList().FindByName(cells.at(0))) {
            for (int i = 0; i < ds->FieldCount(); ++i)
                names << ds->Fields(i)->FieldName();
        } else if (TExtKvMetaSource* s = BaseExport->DataSourceList().FindByName(cells.at(0))) {
            for (int i = 0; i < s->MetaFields().Count(); ++i)
                names << s->MetaFields().GetMetaField(i)->FieldName;
        }
        if (names.isEmpty())
            return;
        bool ok = false;
        const QString chosen = ChooseString(QStringLiteral("Выбор поля"), names, cells.at(1), &ok);
        if (ok)
            grdFields->item(row, 1)->setText(chosen);
    } else if (AColumn == 2) {
        grdFields->item(row, 2)->setText(QStringLiteral("[%1.%2]").arg(cells.at(0), cells.at(1)));
    } else if (AColumn == 3) {
        TTag tag(cells.join(QLatin1Char('|')) + QLatin1Char('|'));
        TfrmKvSwitches dialog(this);
        dialog.edtCell->setText(tag.Cell);
        dialog.speRecNo->setValue(tag.RecNo);
        dialog.speSheet->setValue(tag.Sheet);
        dialog.chkNoTrim->setChecked(!tag.Trimed());
        dialog.cbxFunction->setCurrentIndex(int(tag.FunctionIndex));
        const TTypeReport t = BaseExport->TypeReport();
        const bool cells = t == trExcel || t == trOpenOffice;
        dialog.edtCell->setEnabled(cells);
        dialog.speSheet->setEnabled(cells);
        if (Dialogs().ExecModal(&dialog) == mrOk)
            grdFields->item(row, 3)->setText(dialog.SwitchText());
    }
}

// ---- Template commands ----

void TfrmBaseExport::CheckTemplateOpen() const
{
    if (!FOpenTemplate)
        throw EKvNotOpenTemplate(QStringLiteral("Не открыт шаблон для редактирования"));
}

void TfrmBaseExport::EditTemplateExecute()
{
    delete FOpenTemplate;
    FOpenTemplate = nullptr;
    // RTF templates are edited in the word processor, like Word ones.
    FOpenTemplate = BaseExport->TypeReport() == trRTF ? new TKvWordReport(BaseExport) : BaseExport->CreateReport();
    BaseExport->CopyInformationTo(FOpenTemplate);
    BaseExport->SetActive(true);
    FOpenTemplate->SetActive(true);
    FOpenTemplate->OpenEditTemplate();
    FOpenTemplate->Show();
}

void TfrmBaseExport::InsertTagExecute()
{
    CheckTemplateOpen();
    const int row = grdFields->currentRow();
    const QString tag = row < 0 ? QString() : Row(row).at(2);
    if (!tag.isEmpty())
        FOpenTemplate->InsertTag(tag);
}

void TfrmBaseExport::RollExecute(bool AGroup)
{
    CheckTemplateOpen();
    const QString source = CurrentSource();
    if (source.isEmpty())
        return;
    if (AGroup)
        FOpenTemplate->InsertRollTags(TKvBaseExport::GroupStart(source), TKvBaseExport::GroupEnd(source));
    else
        FOpenTemplate->InsertRollTags(TKvBaseExport::RollStart(source), TKvBaseExport::RollEnd(source));
}

void TfrmBaseExport::WizardExecute()
{
    if (!BaseExport->RunWizard())
        return;
    FPreparing = true;
    edtTemplate->SetText(BaseExport->FileName());
    cbxTypeReport->setCurrentIndex(int(BaseExport->TypeReport()));
    FPreparing = false;
    UpdateTypeControls();
    Tune();
}

void TfrmBaseExport::TemplatePathChanged(const QString& AText)
{
    if (!BaseExport)
        return;
    BaseExport->SetFileName(AText);
    const QString ext = ExtractFileExt(AText);
    if (ext.isEmpty())
        return;
    const struct {
        const char* Texts;
        TTypeReport Type;
    } table[] = {{".doc .docx .rtf", trWord}, {".xls .xlsx", trExcel}, {".htm .html", trHTML},
                 {".txt .xml", trTXT},        {".ods", trOpenOffice},   {".rtf", trRTF}};
    for (const auto& entry : table)
        if (QString::fromLatin1(entry.Texts).contains(ext))
            BaseExport->SetTypeReport(entry.Type);
    const bool preparing = FPreparing;
    FPreparing = true;
    cbxTypeReport->setCurrentIndex(int(BaseExport->TypeReport()));
    FPreparing = preparing;
    UpdateTypeControls();
}

void TfrmBaseExport::CheckPath(bool ATemplate)
{
    const QString path = ATemplate ? BaseExport->FileName() : BaseExport->OutPath();
    Dialogs().MessageBox(Application()->Title(), BaseExport->DoParamReplace(path), mbOK, mtInformation);
}

void TfrmBaseExport::OpenFileExecute()
{
    const TTypeReport t = BaseExport->TypeReport();
    if (t == trHTML || t == trTXT) {
        const QString name = BaseExport->DoParamReplace(BaseExport->FileName());
        if (!QFileInfo(KvResolvePath(name)).isFile())
            throw EKvTemplateNotFound(QStringLiteral("Файл шаблона %1 не найден").arg(name));
        Shell().OpenDocument(KvResolvePath(name));
        return;
    }
    EditTemplateExecute();
}

void TfrmBaseExport::ImportReport(const QString& AFileName)
{
    BaseExport->LoadFromFile(AFileName, QStringLiteral("BASEEXPORT"));
    Prepare();
}

void TfrmBaseExport::ExportReport(const QString& AFileName)
{
    BaseExport->SaveToFile(AFileName, QStringLiteral("BASEEXPORT"));
}

// ---- Source commands ----

void TfrmBaseExport::SourceConfigExecute()
{
    const int row = grdSources->currentRow();
    if (row < 0)
        return;
    if (TExtKvMetaSource* s = BaseExport->DataSourceList().FindByName(grdSources->item(row, 0)->text()))
        KvEditMetaSource(*s);
}

void TfrmBaseExport::SourceAddExecute()
{
    QString name = QStringLiteral("Source_%1").arg(BaseExport->DataSourceList().Count());
    if (!Dialogs().InputQuery(QStringLiteral("Новый источник"), QStringLiteral("Имя источника"), name))
        return;
    TExtKvMetaSource* source = BaseExport->AddMetaSource(name);
    BaseExport->AddDataSet(name, source->DataSet());
    const int row = grdSources->rowCount();
    grdSources->insertRow(row);
    grdSources->setItem(row, 0, new QTableWidgetItem(name));
    grdSources->setItem(row, 1, new QTableWidgetItem(QString()));
    grdSources->setCurrentCell(row, 0);
}

void TfrmBaseExport::SourceDeleteExecute()
{
    const int row = grdSources->currentRow();
    if (row < 0)
        return;
    const QString name = grdSources->item(row, 0)->text();
    if (!Confirm(QStringLiteral("Вы действительно хотите удалить источник %1?").arg(name)))
        return;
    TKvExportDataSourceList& list = BaseExport->DataSourceList();
    TExtKvMetaSource* source = list.FindByName(name);
    // Its details are released: a link never points at a source that is gone.
    for (int i = 0; i < list.Count(); ++i) {
        TExtKvMetaSource* s = list.Items(i);
        if (s != source && (s->MasterSource == source || s->MasterName == name)) {
            s->MasterSource = nullptr;
            s->MasterName.clear();
        }
    }
    if (source)
        list.Delete(list.IndexOf(source));
    const int entry = BaseExport->DataSetList().IndexOf(name);
    if (entry >= 0)
        BaseExport->DataSetList().Delete(entry);
    FillSources();
    if (grdSources->rowCount() > 0)
        grdSources->setCurrentCell(qMin(row, grdSources->rowCount() - 1), 0);
}

void TfrmBaseExport::SourceRenameExecute()
{
    const int row = grdSources->currentRow();
    if (row < 0)
        return;
    const QString old = grdSources->item(row, 0)->text();
    QString name = old;
    if (!Dialogs().InputQuery(QStringLiteral("Переименовать источник"), QStringLiteral("Имя источника"), name))
        return;
    if (name.isEmpty())
        throw EKvEmptySourceName(QStringLiteral("Имя источника не может быть пустой строкой"));
    TKvExportDataSourceList& list = BaseExport->DataSourceList();
    TExtKvMetaSource* source = list.FindByName(old);
    TExtKvMetaSource* other = list.FindByName(name);
    if (other && other != source)
        throw EKvDuplicateSourceName(QStringLiteral("Дублирование имени источника"));
    if (!source)
        return;
    source->SetCaption(name);
    // The details follow their master's new name, so the link survives saving.
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i)->MasterName == old)
            list.Items(i)->MasterName = name;
    FillSources();
    grdSources->setCurrentCell(row, 0);
}

void TfrmBaseExport::SourceSubordinateExecute()
{
    const int row = grdSources->currentRow();
    if (row < 0)
        return;
    TKvExportDataSourceList& list = BaseExport->DataSourceList();
    TExtKvMetaSource* source = list.FindByName(grdSources->item(row, 0)->text());
    if (!source)
        return;
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i) != source)
            names << list.Items(i)->Caption();
    if (names.isEmpty())
        return;
    bool ok = false;
    const QString chosen = ChooseString(QStringLiteral("Выбор главного источника"), names, source->MasterName, &ok);
    if (!ok)
        return;
    source->MasterSource = list.FindByName(chosen);
    source->MasterName = chosen;
    source->OnReplaceSQL = BaseExport->SqlReplaceEvent();
    grdSources->item(row, 1)->setText(chosen);
}

void TfrmBaseExport::SourceReleaseExecute()
{
    const int row = grdSources->currentRow();
    if (row < 0)
        return;
    if (TExtKvMetaSource* source = BaseExport->DataSourceList().FindByName(grdSources->item(row, 0)->text())) {
        source->MasterSource = nullptr;
        source->MasterName.clear();
    }
    grdSources->item(row, 1)->setText(QString());
}

// ---- The report's editor ----

bool TKvBaseExport::EditComponent()
{
    TfrmBaseExport form;
    std::unique_ptr<TKvBaseExport> copy(new TKvBaseExport(this));
    CopyInformationTo(copy.get());
    form.BaseExport = copy.get();
    form.Prepare();
    const bool ok = Dialogs().ExecModal(&form) == mrOk;
    if (ok)
        copy->CopyInformationTo(this);
    return ok;
}
