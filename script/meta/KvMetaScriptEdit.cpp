// The script editor.
#include "script/meta/KvMetaScriptEdit.h"

#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/DialogService.h"
#include "script/KvScriptCalc.h"
#include "script/KvScriptFunc.h"
#include "script/meta/KvMetaScript.h"
#include "script/meta/KvMetaScriptTpl.h"
#include "script/meta/KvScriptFuncExt.h"
#include "script/meta/KvScriptHighlighter.h"
#include "framework/db/sql/SqlDriver.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QSplitter>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const char* const kSqlPage = "kvSqlPage"; // the page tag 100 of an SQL tab page

QPlainTextEdit* newEditor(QWidget* parent)
{
    auto* e = new QPlainTextEdit(parent);
    QFont f(QStringLiteral("Courier New"));
    f.setPointSize(9);
    e->setFont(f);
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
    return e;
}

bool isSqlPage(QWidget* page) { return page && page->property(kSqlPage).toBool(); }

// The rows an SQL tab run shows at most: a bigger result is cut, with a note in the caption.
constexpr int kMaxShownRows = 100000;

const bool kRegistered = (TKvMetaScript::SetEditorCall(KvRunMetaScriptEditor), true);

} // namespace

TfrmMetaScriptEditor::TfrmMetaScriptEditor(QWidget* AParent) : QDialog(AParent)
{
    Q_UNUSED(kRegistered);
    setObjectName(QStringLiteral("frmMetaScriptEditor"));
    setWindowTitle(QStringLiteral("Редактор скриптов"));
    resize(806, 500);
    auto* root = new QVBoxLayout(this);
    auto* split = new QSplitter(this);
    root->addWidget(split, 1);

    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar1 = new QToolBar(left);
    auto* bar2 = new QToolBar(left);
    leftLayout->addWidget(bar1);
    leftLayout->addWidget(bar2);
    trvMetaScript = new QTreeWidget(left);
    trvMetaScript->setObjectName(QStringLiteral("trvMetaScript"));
    trvMetaScript->setHeaderHidden(true);
    trvMetaScript->setRootIsDecorated(false);
    trvMetaScript->setSortingEnabled(true);
    trvMetaScript->sortByColumn(0, Qt::AscendingOrder);
    leftLayout->addWidget(trvMetaScript, 1);
    left->setMinimumWidth(193);

    pgcScript = new QTabWidget(split);
    pgcScript->setObjectName(QStringLiteral("pgcScript"));
    rchScriptText = newEditor(pgcScript);
    rchScriptText->setObjectName(QStringLiteral("rchScriptText"));
    pgcScript->addTab(rchScriptText, QStringLiteral("Pascal"));
    Colour(rchScriptText);
    memDescr = new QPlainTextEdit(pgcScript);
    memDescr->setObjectName(QStringLiteral("memDescr"));
    pgcScript->addTab(memDescr, QStringLiteral("Описание"));
    split->setStretchFactor(1, 1);

    auto action = [this](QToolBar* bar, const char* name, const QString& caption, void (TfrmMetaScriptEditor::*slot)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(caption);
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        if (bar)
            bar->addAction(a);
        addAction(a);
        return a;
    };
    action(bar1, "actAddScript", QStringLiteral("Добавить скрипт"), &TfrmMetaScriptEditor::AddScript);
    action(bar1, "actEditScriptName", QStringLiteral("Переименовать"), &TfrmMetaScriptEditor::EditScriptName);
    action(bar1, "actDeleteScript", QStringLiteral("Удалить скрипт"), &TfrmMetaScriptEditor::DeleteScript);
    bar1->addSeparator();
    action(bar1, "actSaveScript", QStringLiteral("Сохранить скрипт"), &TfrmMetaScriptEditor::SaveScript);
    action(bar2, "actAddSQLTab", QStringLiteral("Добавить закладку SQL"), &TfrmMetaScriptEditor::AddSQLTab);
    action(bar2, "actDeleteSQLTab", QStringLiteral("Удалить закладку SQL"), &TfrmMetaScriptEditor::DeleteSQLTab);
    action(bar2, "actEditSQLTab", QStringLiteral("Переименовать закладку SQL"), &TfrmMetaScriptEditor::EditSQLTab);
    QAction* preview = action(nullptr, "actPreview", QStringLiteral("Предпросмотр"), &TfrmMetaScriptEditor::RunPreviewScript);
    preview->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    QAction* run = action(nullptr, "actRun", QStringLiteral("Выполнить"), &TfrmMetaScriptEditor::RunCurrentPage);
    run->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    action(nullptr, "actInsTemplate", QStringLiteral("Вставить шаблон"), &TfrmMetaScriptEditor::RunInsTemplate)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    action(nullptr, "actInsFunction", QStringLiteral("Вставить функцию"), &TfrmMetaScriptEditor::RunInsFunction)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    action(nullptr, "actInsLinkParam", QStringLiteral("Вставить параметр связи"), &TfrmMetaScriptEditor::RunInsLinkParam)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmMetaScriptEditor::AcceptEditor);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(rchScriptText, &QPlainTextEdit::textChanged, this, [this] {
        if (!FLoading)
            FChanged = true;
        UpdateActions();
    });
    connect(memDescr, &QPlainTextEdit::textChanged, this, [this] {
        if (!FLoading)
            FChanged = true;
        UpdateActions();
    });
    connect(trvMetaScript, &QTreeWidget::currentItemChanged, this, &TfrmMetaScriptEditor::OnCurrentItemChanged);
    connect(trvMetaScript, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (FForChoose)
            AcceptEditor();
    });
    connect(pgcScript, &QTabWidget::currentChanged, this, [this] { UpdateActions(); });
}

TfrmMetaScriptEditor::~TfrmMetaScriptEditor() = default;

QAction* TfrmMetaScriptEditor::Action(const QString& AName) const { return findChild<QAction*>(AName); }

TScript* TfrmMetaScriptEditor::SelectedScript() const
{
    return FMetaScript && !FShownScript.isEmpty() ? FMetaScript->GetScriptByName(FShownScript) : nullptr;
}

QString TfrmMetaScriptEditor::SelectedScriptName() const
{
    QTreeWidgetItem* it = trvMetaScript->currentItem();
    return it ? it->text(0) : QString();
}

void TfrmMetaScriptEditor::Prepare()
{
    if (!FMetaScript) {
        Dialogs().ShowMessage(QStringLiteral("Не задан компонент."));
        return;
    }
    // The environment's variables are coloured in every editor.
    FVariableCrayons.CrayonsClear();
    if (IKvScriptEnvironment* env = FMetaScript->Environment())
        for (const QString& name : env->VariableNames())
            FVariableCrayons.AddVariable(name, env->VariableAction(name), QString(), QColor(255, 0, 0));
    for (TKvScriptHighlighter* h : findChildren<TKvScriptHighlighter*>())
        SetCrayons(h);
    RefillTree(QString());
    // The names and descriptions of every function a script can call.
    InstallScriptHostFunctions();
    TKvScriptCalc calc;
    SetFunctions(&calc);
    FFuncNames.clear();
    FFuncCaptions.clear();
    for (const auto& f : calc.Functions()) {
        FFuncNames << f->OrigName;
        FFuncCaptions << f->Descr;
    }
    FLoading = false;
    UpdateActions();
}

void TfrmMetaScriptEditor::InsertText(const QString& AText, QPlainTextEdit* AEditor)
{
    QTextCursor c = AEditor->textCursor();
    c.clearSelection();
    c.insertText(AText);
    AEditor->setTextCursor(c);
}

void TfrmMetaScriptEditor::RunInsTemplate()
{
    auto* editor = qobject_cast<QPlainTextEdit*>(pgcScript->currentWidget());
    if (!editor || editor == memDescr)
        return;
    TfrmTemplates form(this);
    form.SetMetaScript(FMetaScript);
    if (form.ShowTemplates(isSqlPage(editor) ? tlSQL : tlPascal) == mrOk)
        InsertText(form.GetResultString(), editor);
}

void TfrmMetaScriptEditor::RunInsLinkParam()
{
    auto* editor = qobject_cast<QPlainTextEdit*>(pgcScript->currentWidget());
    if (!editor || editor == memDescr)
        return;
    TfrmTemplates form(this);
    form.SetMetaScript(FMetaScript);
    if (form.ShowLinks() == mrOk)
        InsertText(form.GetResultString(), editor);
}

void TfrmMetaScriptEditor::RunInsFunction()
{
    if (pgcScript->currentWidget() != rchScriptText)
        return;
    QDialog pick(this);
    pick.setObjectName(QStringLiteral("dlgInsertFunction"));
    pick.setWindowTitle(QStringLiteral("Вставка функции"));
    pick.resize(700, 450);
    auto* layout = new QVBoxLayout(&pick);
    auto* list = new QListWidget(&pick);
    list->setObjectName(QStringLiteral("lstFunctions"));
    for (int i = 0; i < FFuncNames.size(); ++i)
        list->addItem(FFuncNames[i] + QStringLiteral("  -  ") + FFuncCaptions.value(i));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &pick);
    connect(buttons, &QDialogButtonBox::accepted, &pick, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &pick, &QDialog::reject);
    layout->addWidget(buttons);
    if (Dialogs().ExecModal(&pick) != mrOk || list->currentRow() < 0)
        return;
    InsertText(FFuncNames.value(list->currentRow()), rchScriptText);
}

void TfrmMetaScriptEditor::RefillTree(const QString& ASelect)
{
    FSwitching = true;
    trvMetaScript->clear();
    QTreeWidgetItem* select = nullptr;
    for (int i = 0; i < FMetaScript->ScriptCount(); ++i) {
        const QString& name = FMetaScript->Script(i)->Name();
        if (!FFilterBy.isEmpty() && name.compare(FFilterBy, Qt::CaseInsensitive) != 0)
            continue;
        auto* it = new QTreeWidgetItem(trvMetaScript, QStringList{name});
        if (!ASelect.isEmpty() && name.compare(ASelect, Qt::CaseInsensitive) == 0)
            select = it;
    }
    trvMetaScript->sortItems(0, Qt::AscendingOrder);
    if (!select && trvMetaScript->topLevelItemCount())
        select = trvMetaScript->topLevelItem(0);
    trvMetaScript->setCurrentItem(select);
    FSwitching = false;
    ShowScript(select ? FMetaScript->GetScriptByName(select->text(0)) : nullptr);
    EnableEditors();
}

void TfrmMetaScriptEditor::EnableEditors()
{
    bool any = FMetaScript && FMetaScript->ScriptCount() > 0;
    rchScriptText->setEnabled(any);
    memDescr->setEnabled(any);
    if (!any) {
        bool loading = FLoading;
        FLoading = true;
        rchScriptText->clear();
        memDescr->clear();
        FLoading = loading;
        FChanged = false;
    }
}

void TfrmMetaScriptEditor::PositionTo(const QString& AName)
{
    for (int i = 0; i < trvMetaScript->topLevelItemCount(); ++i)
        if (trvMetaScript->topLevelItem(i)->text(0).compare(AName, Qt::CaseInsensitive) == 0) {
            trvMetaScript->setCurrentItem(trvMetaScript->topLevelItem(i));
            return;
        }
}

void TfrmMetaScriptEditor::UpdateActions()
{
    if (!FMetaScript)
        return;
    bool any = FMetaScript->ScriptCount() > 0;
    Action(QStringLiteral("actSaveScript"))->setEnabled(FChanged);
    Action(QStringLiteral("actEditScriptName"))->setEnabled(any);
    Action(QStringLiteral("actAddSQLTab"))->setEnabled(any);
    Action(QStringLiteral("actDeleteScript"))->setEnabled(any && FFilterBy.isEmpty());
    Action(QStringLiteral("actAddScript"))->setEnabled(FFilterBy.isEmpty());
    bool tabPage = isSqlPage(pgcScript->currentWidget());
    Action(QStringLiteral("actEditSQLTab"))->setEnabled(tabPage);
    Action(QStringLiteral("actDeleteSQLTab"))->setEnabled(tabPage);
}

void TfrmMetaScriptEditor::SaveTabs(TScript* AScript)
{
    if (!AScript)
        return;
    AScript->ClearTabs();
    for (int i = 0; i < pgcScript->count(); ++i) {
        QWidget* page = pgcScript->widget(i);
        if (!isSqlPage(page))
            continue;
        auto t = std::make_unique<TSQLTab>(pgcScript->tabText(i));
        t->SetText(static_cast<QPlainTextEdit*>(page)->toPlainText());
        AScript->AddTab(std::move(t));
    }
}

void TfrmMetaScriptEditor::RemoveSQLPages()
{
    for (int i = pgcScript->count() - 1; i >= 0; --i) {
        QWidget* page = pgcScript->widget(i);
        if (isSqlPage(page)) {
            pgcScript->removeTab(i);
            delete page;
        }
    }
}

void TfrmMetaScriptEditor::AddTabPage(const QString& AName, const QString& AText)
{
    QPlainTextEdit* e = newEditor(pgcScript);
    e->setProperty(kSqlPage, true);
    Colour(e);
    e->setPlainText(AText);
    pgcScript->addTab(e, AName);
}

void TfrmMetaScriptEditor::ShowScript(TScript* AScript)
{
    bool loading = FLoading;
    FLoading = true;
    RemoveSQLPages();
    FShownScript = AScript ? AScript->Name() : QString();
    rchScriptText->setPlainText(AScript ? AScript->Text() : QString());
    memDescr->setPlainText(AScript ? AScript->Description() : QString());
    if (AScript)
        for (int i = 0; i < AScript->TabCount(); ++i)
            AddTabPage(AScript->Tab(i)->Name(), AScript->Tab(i)->Text());
    FLoading = loading;
    FChanged = false;
    UpdateActions();
}

bool TfrmMetaScriptEditor::LeaveScript(TScript* AScript)
{
    if (!AScript)
        return true;
    SaveTabs(AScript);
    if (!FChanged)
        return true;
    TModalResult r = Dialogs().YesNoCancel(QStringLiteral("Сохранить изменения в скрипте '%1'?").arg(AScript->Name()));
    if (r == mrCancel)
        return false;
    if (r == mrYes)
        SaveScript();
    FChanged = false;
    return true;
}

void TfrmMetaScriptEditor::OnCurrentItemChanged(QTreeWidgetItem* ACurrent, QTreeWidgetItem* APrevious)
{
    if (FSwitching)
        return;
    if (!LeaveScript(SelectedScript())) {
        FSwitching = true;
        trvMetaScript->setCurrentItem(APrevious);
        FSwitching = false;
        return;
    }
    if (!ACurrent) {
        ShowScript(nullptr);
        return;
    }
    TScript* s = FMetaScript->GetScriptByName(ACurrent->text(0));
    if (!s)
        Dialogs().ShowMessage(QStringLiteral("Не найден скрипт '%1'.").arg(ACurrent->text(0)));
    ShowScript(s);
}

void TfrmMetaScriptEditor::SaveScript()
{
    TScript* s = SelectedScript();
    if (!s)
        return;
    s->SetText(rchScriptText->toPlainText());
    s->SetDescription(memDescr->toPlainText());
    FChanged = false;
    UpdateActions();
}

void TfrmMetaScriptEditor::AddScript()
{
    if (!FFilterBy.isEmpty())
        return;
    if (FChanged && SelectedScript()) {
        TModalResult r = Dialogs().YesNoCancel(QStringLiteral("Сохранить изменения в скрипте '%1'?").arg(FShownScript));
        if (r == mrCancel)
            return;
        if (r == mrYes)
            SaveScript();
        FChanged = false;
    }
    SaveTabs(SelectedScript());
    QString name = FMetaScript->GetNewScriptName();
    if (!Dialogs().InputQuery(QStringLiteral("Новый скрипт"), QStringLiteral("Имя скрипта"), name))
        return;
    auto script = std::make_unique<TScript>(name);
    QString added = script->Name();
    if (!FMetaScript->AddScript(std::move(script)))
        return;
    FChanged = false;
    RefillTree(added);
    trvMetaScript->setFocus();
}

void TfrmMetaScriptEditor::EditScriptName()
{
    TScript* s = SelectedScript();
    if (!s)
        return;
    QString name = s->Name();
    if (!Dialogs().InputQuery(QStringLiteral("Переименование"), QStringLiteral("Новое имя"), name))
        return;
    QString old = s->Name();
    if (!FMetaScript->RenameScript(old, name))
        return;
    FShownScript = s->Name();
    if (QTreeWidgetItem* it = trvMetaScript->currentItem())
        it->setText(0, s->Name());
    trvMetaScript->sortItems(0, Qt::AscendingOrder);
}

void TfrmMetaScriptEditor::DeleteScript()
{
    TScript* s = SelectedScript();
    if (!s || !FFilterBy.isEmpty())
        return;
    if (!YesNo(QStringLiteral("Удалить скрипт '%1'?").arg(s->Name())))
        return;
    QString name = s->Name();
    if (!FMetaScript->DeleteScript(name))
        return;
    FShownScript.clear();
    FChanged = false;
    RefillTree(QString());
    if (FMetaScript->ScriptCount() == 0)
        RemoveSQLPages();
}

void TfrmMetaScriptEditor::AddSQLTab()
{
    TScript* s = SelectedScript();
    if (!s) {
        Dialogs().ShowMessage(QStringLiteral("Не найден скрипт '%1'.").arg(SelectedScriptName()));
        return;
    }
    QString name;
    if (!Dialogs().InputQuery(QStringLiteral("Добавить закладку"), QStringLiteral("Имя закладки"), name))
        return;
    SaveTabs(s);
    TSQLTab* t = s->AddTab(name);
    if (!t)
        return;
    AddTabPage(t->Name(), QString());
    pgcScript->setCurrentIndex(pgcScript->count() - 1);
}

void TfrmMetaScriptEditor::EditSQLTab()
{
    TScript* s = SelectedScript();
    int i = pgcScript->currentIndex();
    if (!s || !isSqlPage(pgcScript->widget(i)))
        return;
    SaveTabs(s);
    QString name = pgcScript->tabText(i);
    if (!Dialogs().InputQuery(QStringLiteral("Переименование"), QStringLiteral("Новое имя"), name))
        return;
    if (!s->RenameTab(pgcScript->tabText(i), name))
        return;
    pgcScript->setTabText(i, name.trimmed());
}

void TfrmMetaScriptEditor::DeleteSQLTab()
{
    TScript* s = SelectedScript();
    int i = pgcScript->currentIndex();
    if (!s || !isSqlPage(pgcScript->widget(i)))
        return;
    QString caption = pgcScript->tabText(i);
    if (!YesNo(QStringLiteral("Удалить закладку '%1'?").arg(caption)))
        return;
    SaveTabs(s);
    if (!s->DeleteTab(caption))
        return;
    QWidget* page = pgcScript->widget(i);
    pgcScript->removeTab(i);
    delete page;
}

void TfrmMetaScriptEditor::RunPreviewScript()
{
    TScript* s = SelectedScript();
    if (!s)
        return;
    SaveTabs(s);
    auto* editor = qobject_cast<QPlainTextEdit*>(pgcScript->currentWidget());
    if (!editor || editor == memDescr)
        editor = rchScriptText;
    FLastPreview = FMetaScript->ReplaceAll(editor->toPlainText(), s);
    QDialog view(this);
    view.setWindowTitle(QStringLiteral("Предпросмотр"));
    auto* layout = new QVBoxLayout(&view);
    QPlainTextEdit* text = newEditor(&view);
    text->setObjectName(QStringLiteral("rchPreview"));
    SetCrayons(new TKvScriptHighlighter(text->document()));
    text->setReadOnly(true);
    text->setPlainText(FLastPreview);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &view);
    connect(buttons, &QDialogButtonBox::accepted, &view, &QDialog::accept);
    layout->addWidget(buttons);
    view.resize(600, 400);
    Dialogs().ExecModal(&view);
}

void TfrmMetaScriptEditor::RunExecuteScript()
{
    TScript* s = SelectedScript();
    if (!s)
        return;
    if (FChanged) {
        TModalResult r = Dialogs().YesNoCancel(QStringLiteral("Сохранить изменения в скрипте '%1'?").arg(s->Name()));
        if (r == mrCancel)
            return;
        if (r == mrYes)
            SaveScript();
        else
            ShowScript(s);
    }
    SaveTabs(s);
    FMetaScript->ExecuteScript(s->Name());
}

void TfrmMetaScriptEditor::RunCurrentPage()
{
    if (isSqlPage(pgcScript->currentWidget()))
        RunExecuteSQL();
    else
        RunExecuteScript();
}

void TfrmMetaScriptEditor::RunExecuteSQL()
{
    TScript* s = SelectedScript();
    auto* editor = qobject_cast<QPlainTextEdit*>(pgcScript->currentWidget());
    if (!s || !isSqlPage(editor))
        return;
    SaveTabs(s);
    QString sql = FMetaScript->ReplaceAll(editor->toPlainText(), s);
    IKvScriptSource* source = FMetaScript->MetaSource();
    if (!source) {
        Dialogs().ShowMessage(QStringLiteral("Не указан источник: запрос выполняется на соединении окна, из которого открыт редактор."));
        return;
    }
    ISqlConnection* connection = source->ScriptConnection(QString());
    if (!connection) {
        Dialogs().ShowMessage(QStringLiteral("Технология данных источника не выполняет SQL."));
        return;
    }
    ++FDataSetPref;
    std::unique_ptr<ISqlStatement> st = connection->CreateStatement(connection->DefaultTransaction());
    st->Prepare(sql);
    // Only a query is run: a statement that changes data is not carried out from the editor.
    if (!st->ReturnsRows()) {
        Dialogs().ShowMessage(QStringLiteral("Запрос не возвращает данных."));
        return;
    }
    std::unique_ptr<ISqlCursor> cursor = st->Open({});
    QDialog view(this);
    view.setObjectName(QStringLiteral("frmSQLResult"));
    view.resize(700, 450);
    auto* layout = new QVBoxLayout(&view);
    auto* grid = new QTableWidget(&view);
    grid->setObjectName(QStringLiteral("grdSQLResult"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const TSqlColumns& columns = cursor->Columns();
    grid->setColumnCount(int(columns.size()));
    QStringList headers;
    for (const TSqlColumn& c : columns)
        headers << c.Name;
    grid->setHorizontalHeaderLabels(headers);
    QVariantList row;
    int rows = 0;
    bool cut = false;
    while (cursor->Fetch(row)) {
        if (rows == kMaxShownRows) {
            cut = true;
            break;
        }
        grid->insertRow(rows);
        for (int i = 0; i < row.size() && i < grid->columnCount(); ++i)
            grid->setItem(rows, i, new QTableWidgetItem(row[i].isNull() ? QString() : row[i].toString()));
        ++rows;
    }
    cursor->Close();
    view.setWindowTitle(QStringLiteral("DS%1").arg(FDataSetPref)
                        + (cut ? QStringLiteral(" (показаны первые %1 строк)").arg(kMaxShownRows) : QString()));
    layout->addWidget(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &view);
    connect(buttons, &QDialogButtonBox::rejected, &view, &QDialog::reject);
    layout->addWidget(buttons);
    FLastResult = grid;
    Dialogs().ExecModal(&view);
    FLastResult = nullptr;
}

void TfrmMetaScriptEditor::Colour(QPlainTextEdit* AEditor) { SetCrayons(new TKvScriptHighlighter(AEditor->document())); }

void TfrmMetaScriptEditor::SetCrayons(TKvScriptHighlighter* AHighlighter)
{
    TKvCrayons& c = AHighlighter->Crayons();
    c.CrayonsClear();
    KvAddScriptCrayons(c);
    for (int i = 0; i < FVariableCrayons.Count(); ++i) {
        const TKvCrayon* v = FVariableCrayons.Items(i);
        c.AddVariable(v->CrayonName.mid(1, v->CrayonName.size() - 2), v->Value, v->Remark, v->Color);
    }
    AHighlighter->rehighlight();
}

void TfrmMetaScriptEditor::AcceptEditor()
{
    TScript* s = SelectedScript();
    SaveTabs(s);
    if (FChanged)
        SaveScript();
    accept();
}

bool KvRunMetaScriptEditor(TKvMetaScript* ACopy, QString& AScriptName, bool AChoose, bool AFilter)
{
    TfrmMetaScriptEditor form;
    form.SetMetaScript(ACopy);
    form.SetForChoose(AChoose);
    if (AChoose && AFilter)
        form.SetFilterBy(AScriptName);
    form.Prepare();
    if (!AScriptName.isEmpty())
        form.PositionTo(AScriptName);
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    if (AChoose && !form.SelectedScriptName().isEmpty())
        AScriptName = form.SelectedScriptName();
    return true;
}
