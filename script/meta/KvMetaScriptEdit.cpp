// The script editor.
#include "script/meta/KvMetaScriptEdit.h"
#include "framework/ui/PlainText.h"
#include "foundation/KvUtils.h"

#include "foundation/controls/KvCp1251Field.h"
#include "foundation/controls/KvUtilsUi.h"
#include "foundation/search/KvRichEdit.h"
#include "foundation/search/KvStringsDialog.h"
#include "framework/core/ShortCut.h"
#include "framework/core/DialogService.h"
#include "data/KvMetaSource.h"
#include "data/KvMetaSourceViews.h"
#include "script/KvScriptCalc.h"
#include "script/KvScriptFunc.h"
#include "script/meta/KvMetaScript.h"
#include "script/meta/KvMetaScriptTpl.h"
#include "script/meta/KvScriptFuncExt.h"
#include "script/meta/KvScriptHighlighter.h"
#include "framework/core/Exception.h"
#include "framework/db/sql/SqlDriver.h"
#include "framework/db/sql/TransactionCalls.h"
#include "framework/db/sql/TransactionGuard.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const char* const kSqlPage = "kvSqlPage"; // the page tag 100 of an SQL tab page

bool isSqlPage(QWidget* page) { return page && page->property(kSqlPage).toBool(); }

QFont editorFont()
{
    QFont f(QStringLiteral("Courier New"));
    f.setPointSize(9);
    return f;
}

TKvScriptHighlighter* highlighterOf(TKvRichEdit* AEditor)
{
    return AEditor ? AEditor->RichEdit()->document()->findChild<TKvScriptHighlighter*>() : nullptr;
}

// Some commands carry the same hot key (the common "Ctrl+F" of find and font, "Ctrl+O" of open
// and colouring, "Ctrl+E" of a variable and a link parameter). A key that two actions share
// would run neither, so it stays with the first of AOrder that has it and leaves the others
// (their buttons and menu items still run them).
void keepFirstHotKeys(const QList<TKvBillItem*>& AOrder)
{
    QList<QKeySequence> used;
    for (TKvBillItem* item : AOrder) {
        if (!item->Action || item->Action->shortcuts().isEmpty())
            continue;
        QList<QKeySequence> keys = item->Action->shortcuts();
        for (int i = keys.size() - 1; i >= 0; --i)
            if (used.contains(keys.at(i)))
                keys.removeAt(i);
        used << keys;
        item->Action->setShortcuts(keys);
    }
}

const bool kRegistered = (TKvMetaScript::SetEditorCall(KvRunMetaScriptEditor), true);

// The picture of a command that the picture store does not have: the icon theme's.
QIcon commandIcon(const QString& APicture, const QStyle* AStyle)
{
    static const QHash<QString, QString> kTheme = {
        {QStringLiteral("RICHEDIT_OPEN"), QStringLiteral("document-open")},
        {QStringLiteral("RICHEDIT_SAVE"), QStringLiteral("document-save")},
        {QStringLiteral("RICHEDIT_PREVIEW"), QStringLiteral("document-preview")},
        {QStringLiteral("RUN"), QStringLiteral("media-playback-start")},
        {QStringLiteral("actSaveScript"), QStringLiteral("document-save")},
        {QStringLiteral("GRID_FIND"), QStringLiteral("edit-find")},
        {QStringLiteral("GRID_FIND_AGAIN"), QStringLiteral("go-down-search")},
        {QStringLiteral("RICHEDIT_FONT"), QStringLiteral("font")},
        {QStringLiteral("RICHEDIT_FONTPLUS"), QStringLiteral("format-font-size-more")},
        {QStringLiteral("RICHEDIT_FONTMINUS"), QStringLiteral("format-font-size-less")},
        {QStringLiteral("RICHEDIT_PAINTED"), QStringLiteral("format-fill-color")},
        {QStringLiteral("RICHEDIT_REPAINT"), QStringLiteral("format-text-color")},
        {QStringLiteral("RICHEDIT_VARIABLE"), QStringLiteral("code-variable")},
        {QStringLiteral("TEMPLATE"), QStringLiteral("code-context")},
        {QStringLiteral("FUNCTION"), QStringLiteral("code-function")},
        {QStringLiteral("EXTRALINK"), QStringLiteral("insert-link")},
        {QStringLiteral("actAddScript"), QStringLiteral("list-add")},
        {QStringLiteral("actEditScriptName"), QStringLiteral("edit-rename")},
        {QStringLiteral("actDeleteScript"), QStringLiteral("edit-delete")},
        {QStringLiteral("actAddSQLTab"), QStringLiteral("tab-new")},
        {QStringLiteral("actDeleteSQLTab"), QStringLiteral("tab-close")},
        {QStringLiteral("actEditSQLTab"), QStringLiteral("document-edit")},
    };
    // Without the theme, the style's own for the file commands and the run.
    static const QHash<QString, QStyle::StandardPixmap> kStandard = {
        {QStringLiteral("RICHEDIT_OPEN"), QStyle::SP_DialogOpenButton},
        {QStringLiteral("RICHEDIT_SAVE"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("RICHEDIT_PREVIEW"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("RUN"), QStyle::SP_MediaPlay},
        {QStringLiteral("actSaveScript"), QStyle::SP_DialogSaveButton},
    };
    const QString name = kTheme.value(APicture);
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    if (kStandard.contains(APicture))
        return AStyle->standardIcon(kStandard.value(APicture));
    return {};
}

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
    rchScriptText = NewEditor(pgcScript, false);
    rchScriptText->setObjectName(QStringLiteral("rchScriptText"));
    pgcScript->addTab(rchScriptText, QStringLiteral("Pascal"));
    memDescr = new QPlainTextEdit(pgcScript);
    memDescr->setObjectName(QStringLiteral("memDescr"));
    pgcScript->addTab(memDescr, QStringLiteral("Описание"));
    // The description keeps its page, but the page's tab is not shown.
    pgcScript->setTabVisible(1, false);
    split->setStretchFactor(1, 1);
    split->setSizes({193, 613});

    auto action = [this](QToolBar* bar, const char* name, const QString& caption, void (TfrmMetaScriptEditor::*slot)()) {
        auto* a = new QAction(commandIcon(QString::fromLatin1(name), style()), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(KvPlainToolTip(caption));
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
    action(bar2, "actPreTranslate", QStringLiteral("Пре-трансляция"), &TfrmMetaScriptEditor::PreTranslate)->setVisible(false);
    action(bar2, "actAddSQLTab", QStringLiteral("Добавить закладку SQL"), &TfrmMetaScriptEditor::AddSQLTab);
    action(bar2, "actDeleteSQLTab", QStringLiteral("Удалить закладку SQL"), &TfrmMetaScriptEditor::DeleteSQLTab);
    action(bar2, "actEditSQLTab", QStringLiteral("Переименовать закладку SQL"), &TfrmMetaScriptEditor::EditSQLTab);
    bar2->addSeparator()->setVisible(false);
    action(bar2, "actEditLinks", QStringLiteral("Редактировать связи"), &TfrmMetaScriptEditor::EditLinks)->setVisible(false);
    // The pictures of the script commands are as large as those of the text's tool bar beside them.
    for (QToolBar* bar : {bar1, bar2}) {
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setIconSize(QSize(16, 16));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmMetaScriptEditor::AcceptEditor);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(rchScriptText->RichEdit(), &QTextEdit::textChanged, this, [this] {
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

QTextEdit* TfrmMetaScriptEditor::ScriptText() const { return rchScriptText->RichEdit(); }

TKvRichEdit* TfrmMetaScriptEditor::PageEditor(QWidget* APage) { return qobject_cast<TKvRichEdit*>(APage); }

TKvRichEdit* TfrmMetaScriptEditor::ActiveEditor() const { return PageEditor(pgcScript->currentWidget()); }

void TfrmMetaScriptEditor::Restyle(const std::function<void()>& ACommand)
{
    const bool loading = FLoading;
    FLoading = true;
    try {
        ACommand();
    } catch (...) {
        FLoading = loading;
        throw;
    }
    FLoading = loading;
}

void TfrmMetaScriptEditor::AddCrayons(TKvRichEdit* ARichEdit)
{
    ARichEdit->FixFont(editorFont());
    TKvCrayons& c = ARichEdit->Crayons();
    c.CrayonsClear();
    KvAddScriptCrayons(c);
    for (int i = 0; i < FVariableCrayons.Count(); ++i) {
        const TKvCrayon* v = FVariableCrayons.Items(i);
        c.AddVariable(v->CrayonName.mid(1, v->CrayonName.size() - 2), v->Value, v->Remark, v->Color);
    }
    // The text is coloured as it is typed, by its highlighter; the rich editor's own painting of
    // the text would be an edit of it.
    ARichEdit->SetPainted(false);
    if (TKvScriptHighlighter* h = highlighterOf(ARichEdit))
        SetCrayons(h);
    else
        SetCrayons(new TKvScriptHighlighter(ARichEdit->RichEdit()->document()));
}

void TfrmMetaScriptEditor::FormCommonButtons(TKvRichEdit* ARichEdit)
{
    QPointer<TKvRichEdit> e(ARichEdit);
    auto look = [this, e](void (TKvRichEdit::*ACommand)()) {
        return [this, e, ACommand](QObject*) {
            if (e)
                Restyle([&] { (e.data()->*ACommand)(); });
        };
    };
    ARichEdit->AddButton(QStringLiteral(" Ctrl+O       | Загрузить из файла   | RICHEDIT_OPEN      |            |"),
                         [e](QObject*) { if (e) e->RunOpenFile(); });
    // Writing the text to a file recolours it; the script is not edited by that.
    ARichEdit->AddButton(QStringLiteral(" Ctrl+S       | Сохранить в файл     | RICHEDIT_SAVE      |            |"),
                         look(&TKvRichEdit::RunSaveFile));
    ARichEdit->AddButtonLine();
    ARichEdit->AddButton(QStringLiteral(" Ctrl+F       | Найти                | GRID_FIND          |            |"),
                         [e](QObject*) { if (e) e->RunFind(); });
    ARichEdit->AddButton(QStringLiteral(" F3           | Продолжить поиск     | GRID_FIND_AGAIN    |            |"),
                         [e](QObject*) { if (e) e->RunFindAgain(); });
    ARichEdit->AddButtonLine();
    ARichEdit->AddButton(QStringLiteral(" Ctrl+F       | Шрифт текста         | RICHEDIT_FONT      |            |"),
                         look(&TKvRichEdit::RunFont));
    ARichEdit->AddButton(QStringLiteral(" Ctrl+Up      | Увеличить шрифт      | RICHEDIT_FONTPLUS  |            |"),
                         look(&TKvRichEdit::RunFontPlus));
    ARichEdit->AddButton(QStringLiteral(" Ctrl+Down    | Уменьшить шрифт      | RICHEDIT_FONTMINUS |            |"),
                         look(&TKvRichEdit::RunFontMinus));
    ARichEdit->AddButtonLine();
    // Colouring on and off, and colouring again: the highlighter's.
    ARichEdit->AddButton(QStringLiteral(" Ctrl+O       | Раскрашивать         | RICHEDIT_PAINTED   | CHECKED    |"),
                         [e](QObject* ASender) {
                             TKvScriptHighlighter* h = highlighterOf(e);
                             if (!h)
                                 return;
                             h->SetPainted(!h->Painted());
                             if (auto* a = qobject_cast<QAction*>(ASender))
                                 a->setChecked(h->Painted());
                         });
    ARichEdit->AddButton(QStringLiteral(" F11          | Раскрасить           | RICHEDIT_REPAINT   |            |"),
                         [this, e](QObject*) {
                             if (TKvScriptHighlighter* h = highlighterOf(e))
                                 Restyle([h] { h->rehighlight(); });
                         });
    ARichEdit->AddButtonLine();
    // The choice recolours the text whatever the answer: only a variable put in is an edit.
    ARichEdit->AddButton(QStringLiteral(" Ctrl+E       | Вставить переменную  | RICHEDIT_VARIABLE  |            |"),
                         [this, e](QObject*) {
                             if (!e)
                                 return;
                             const QString before = e->Text();
                             Restyle([&] { e->RunInsertVariable(); });
                             if (e && e.data() == rchScriptText && e->Text() != before) {
                                 FChanged = true;
                                 UpdateActions();
                             }
                         });
}

TKvRichEdit* TfrmMetaScriptEditor::NewEditor(QWidget* AParent, bool ASqlPage)
{
    auto* e = new TKvRichEdit(AParent);
    e->setFrameShape(QFrame::NoFrame);
    if (ASqlPage)
        e->setProperty(kSqlPage, true);
    AddCrayons(e);
    FormCommonButtons(e);
    const int common = e->Bill.Count();
    e->AddButton(QStringLiteral(" Ctrl+I | Вставить шаблон         | TEMPLATE         |  |"),
                 [this](QObject*) { RunInsTemplate(); });
    if (!ASqlPage)
        e->AddButton(QStringLiteral(" Ctrl+U | Вставить функцию        | FUNCTION         |  |"),
                     [this](QObject*) { RunInsFunction(); });
    e->AddButton(QStringLiteral(" Ctrl+E | Вставить параметр связи | EXTRALINK        |  |"),
                 [this](QObject*) { RunInsLinkParam(); });
    e->AddButtonLine();
    e->AddButton(QStringLiteral(" Ctrl+P | Предпросмотр            | RICHEDIT_PREVIEW |  |"),
                 [this](QObject*) { RunPreviewScript(); });
    e->AddButton(QStringLiteral(" Ctrl+R | Выполнить               | RUN              |  |"),
                 [this, ASqlPage](QObject*) {
                     if (ASqlPage)
                         RunExecuteSQL();
                     else
                         RunExecuteScript();
                 });
    e->Prepare();
    // Every command shows as a picture button, so that all of them fit the editor's width.
    for (int i = 0; i < e->Bill.Count(); ++i) {
        TKvBillItem* item = e->Bill.Items(i);
        if (!item->Action || item->Action->isSeparator())
            continue;
        if (item->Action->icon().isNull())
            item->Action->setIcon(commandIcon(item->BitmapName, style()));
        if (item->ToolButton && !item->Action->icon().isNull()) {
            item->ToolButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
            item->ToolButton->setMinimumWidth(23);
        }
    }
    // The editor's own commands keep their keys before the common ones.
    QList<TKvBillItem*> order;
    for (int i = common; i < e->Bill.Count(); ++i)
        order << e->Bill.Items(i);
    for (int i = 0; i < common; ++i)
        order << e->Bill.Items(i);
    keepFirstHotKeys(order);
    return e;
}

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
    for (TKvRichEdit* e : findChildren<TKvRichEdit*>())
        AddCrayons(e);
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

void TfrmMetaScriptEditor::InsertText(const QString& AText, QTextEdit* AEditor)
{
    QTextCursor c = AEditor->textCursor();
    c.clearSelection();
    c.insertText(AText);
    AEditor->setTextCursor(c);
    AEditor->setFocus();
}

void TfrmMetaScriptEditor::RunInsTemplate()
{
    TKvRichEdit* editor = ActiveEditor();
    if (!editor)
        return;
    TfrmTemplates form(this);
    form.SetMetaScript(FMetaScript);
    if (form.ShowTemplates(isSqlPage(editor) ? tlSQL : tlPascal) == mrOk)
        InsertText(form.GetResultString(), editor->RichEdit());
}

void TfrmMetaScriptEditor::RunInsLinkParam()
{
    TKvRichEdit* editor = ActiveEditor();
    if (!editor)
        return;
    TfrmTemplates form(this);
    form.SetMetaScript(FMetaScript);
    if (form.ShowLinks() == mrOk)
        InsertText(form.GetResultString(), editor->RichEdit());
}

void TfrmMetaScriptEditor::EditLinks()
{
    TfrmTemplates form(this);
    form.SetMetaScript(FMetaScript);
    form.ShowLinks();
}

void TfrmMetaScriptEditor::RunInsFunction()
{
    if (pgcScript->currentWidget() != rchScriptText)
        return;
    TKvStringsDialog pick(this);
    pick.setObjectName(QStringLiteral("dlgInsertFunction"));
    pick.resize(700, 450);
    QStringList lines;
    for (int i = 0; i < FFuncNames.size(); ++i)
    {
        // The entry shows name and description; its hint, the whole description.
        const QString description = FFuncCaptions.value(i);
        lines << FFuncNames[i] + QStringLiteral("  -  ") + QString(description).replace(QLatin1Char('='), QLatin1Char(' '))
                     + QLatin1Char('=') + description;
    }
    int index = 0;
    if (!pick.ChooseString(index, lines, QStringLiteral("Вставка функции")) || index < 0 || index >= FFuncNames.size())
        return;
    InsertText(FFuncNames.at(index), ScriptText());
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
        rchScriptText->SetText(QString());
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
        auto t = std::make_unique<TSQLTab>(SqlTabName(i));
        t->SetText(PageEditor(page)->Text());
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
    TKvRichEdit* e = NewEditor(pgcScript, true);
    e->SetText(AText);
    SetSqlTabName(pgcScript->addTab(e, QString()), AName);
}

// An SQL page's name is shown as typed ("&" is no shortcut) and kept as the tab's data, which the
// page is known by.
void TfrmMetaScriptEditor::SetSqlTabName(int AIndex, const QString& AName)
{
    pgcScript->setTabText(AIndex, KvNoMnemonic(AName));
    pgcScript->tabBar()->setTabData(AIndex, AName);
}

QString TfrmMetaScriptEditor::SqlTabName(int AIndex) const
{
    return pgcScript->tabBar()->tabData(AIndex).toString();
}

void TfrmMetaScriptEditor::ShowScript(TScript* AScript)
{
    bool loading = FLoading;
    FLoading = true;
    RemoveSQLPages();
    FShownScript = AScript ? AScript->Name() : QString();
    rchScriptText->SetText(AScript ? AScript->Text() : QString());
    memDescr->setPlainText(AScript ? AScript->Description() : QString());
    if (AScript)
        for (int i = 0; i < AScript->TabCount(); ++i)
            AddTabPage(AScript->Tab(i)->Name(), AScript->Tab(i)->Text());
    FLoading = loading;
    FChanged = false;
    UpdateActions();
}

bool TfrmMetaScriptEditor::CheckShownTexts(bool AWithText)
{
    for (int i = 0; i < pgcScript->count(); ++i) {
        QWidget* page = pgcScript->widget(i);
        if (!isSqlPage(page))
            continue;
        TKvRichEdit* editor = PageEditor(page);
        const QString text = editor->Text();
        if (KvCp1251FieldError(QString(), text).isEmpty())
            continue;
        pgcScript->setCurrentIndex(i);
        return KvAcceptCp1251Field(SqlTabName(i), text.split(QLatin1Char('\n')),
                                   editor->RichEdit());
    }
    if (!AWithText)
        return true;
    const QString text = rchScriptText->Text();
    if (!KvCp1251FieldError(QString(), text).isEmpty()) {
        pgcScript->setCurrentWidget(rchScriptText);
        return KvAcceptCp1251Field(QStringLiteral("Текст скрипта"), text.split(QLatin1Char('\n')),
                                   rchScriptText->RichEdit());
    }
    const QString description = memDescr->toPlainText();
    if (!KvCp1251FieldError(QString(), description).isEmpty()) {
        pgcScript->setCurrentWidget(memDescr);
        return KvAcceptCp1251Field(QStringLiteral("Описание"), description.split(QLatin1Char('\n')), memDescr);
    }
    return true;
}

bool TfrmMetaScriptEditor::LeaveScript(TScript* AScript)
{
    if (!AScript)
        return true;
    if (!CheckShownTexts(false))
        return false;
    SaveTabs(AScript);
    if (!FChanged)
        return true;
    TModalResult r = Dialogs().YesNoCancel(QStringLiteral("Сохранить изменения в скрипте '%1'?").arg(AScript->Name()));
    if (r == mrCancel)
        return false;
    if (r == mrYes && !CheckShownTexts(true))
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
        // A mouse press selects the clicked row after it has made it current: the kept script is
        // selected again once the press is over, so the tree shows the script the editor holds.
        const QString kept = APrevious ? APrevious->text(0) : QString();
        QTimer::singleShot(0, this, [this, kept] {
            const QList<QTreeWidgetItem*> found = trvMetaScript->findItems(kept, Qt::MatchFixedString);
            if (found.isEmpty() || kept.compare(FShownScript, Qt::CaseInsensitive) != 0)
                return;
            FSwitching = true;
            trvMetaScript->setCurrentItem(found.first());
            FSwitching = false;
        });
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
    s->SetText(rchScriptText->Text());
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
        if (r == mrYes && !CheckShownTexts(true))
            return;
        if (r == mrYes)
            SaveScript();
        FChanged = false;
    }
    if (!CheckShownTexts(false))
        return;
    SaveTabs(SelectedScript());
    QString name = FMetaScript->GetNewScriptName();
    do {
        if (!Dialogs().InputQuery(QStringLiteral("Новый скрипт"), QStringLiteral("Имя скрипта"), name))
            return;
    } while (!KvAcceptCp1251Field(QStringLiteral("Имя скрипта"), name));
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
    do {
        if (!Dialogs().InputQuery(QStringLiteral("Переименование"), QStringLiteral("Новое имя"), name))
            return;
    } while (!KvAcceptCp1251Field(QStringLiteral("Имя скрипта"), name));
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
    do {
        if (!Dialogs().InputQuery(QStringLiteral("Добавить закладку"), QStringLiteral("Имя закладки"), name))
            return;
    } while (!KvAcceptCp1251Field(QStringLiteral("Имя закладки"), name));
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
    QString name = SqlTabName(i);
    do {
        if (!Dialogs().InputQuery(QStringLiteral("Переименование"), QStringLiteral("Новое имя"), name))
            return;
    } while (!KvAcceptCp1251Field(QStringLiteral("Имя закладки"), name));
    if (!s->RenameTab(SqlTabName(i), name))
        return;
    SetSqlTabName(i, name.trimmed());
}

void TfrmMetaScriptEditor::DeleteSQLTab()
{
    TScript* s = SelectedScript();
    int i = pgcScript->currentIndex();
    if (!s || !isSqlPage(pgcScript->widget(i)))
        return;
    QString caption = SqlTabName(i);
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
    TKvRichEdit* editor = ActiveEditor();
    if (!editor)
        editor = rchScriptText;
    // An SQL page as it would run; a script with the values' own characters in its strings.
    FLastPreview = isSqlPage(editor) ? FMetaScript->ReplaceAllInSql(editor->Text(), s)
                                     : KvScriptPlainText(FMetaScript->ReplaceAll(editor->Text(), s));
    // The read-only rich text window (save, find, find again) in the editor's font and colours.
    QDialog view(this);
    view.setObjectName(QStringLiteral("frmRichText"));
    view.setWindowTitle(QStringLiteral("Предпросмотр"));
    auto* layout = new QVBoxLayout(&view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new TKvRichEdit(&view);
    text->setObjectName(QStringLiteral("rchPreview"));
    AddCrayons(text);
    text->FixFont(editor->DefaultFont());
    if (TKvScriptHighlighter* from = highlighterOf(editor))
        highlighterOf(text)->SetPainted(from->Painted());
    text->SetText(FLastPreview);
    text->RichEdit()->setReadOnly(true);
    text->FormReadOnlyButtons();
    text->Prepare();
    layout->addWidget(text, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &view);
    connect(buttons, &QDialogButtonBox::accepted, &view, &QDialog::accept);
    layout->addWidget(buttons);
    view.resize(700, 450);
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

void TfrmMetaScriptEditor::RunExecuteSQL()
{
    TScript* s = SelectedScript();
    TKvRichEdit* editor = ActiveEditor();
    if (!s || !isSqlPage(editor))
        return;
    SaveTabs(s);
    QString sql = FMetaScript->ReplaceAllInSql(editor->Text(), s);
    IKvScriptSource* source = FMetaScript->MetaSource();
    auto* meta = dynamic_cast<TKvMetaSource*>(source);
    if (!meta) {
        Dialogs().ShowMessage(QStringLiteral("Не указан источник: запрос выполняется на соединении окна, из которого открыт редактор."));
        return;
    }
    ISqlConnection* connection = source->ScriptConnection(QString());
    if (!connection) {
        Dialogs().ShowMessage(QStringLiteral("Технология данных источника не выполняет SQL."));
        return;
    }
    ++FDataSetPref;
    const QString noData = QStringLiteral("Запрос не возвращает данных.");
    std::unique_ptr<ISqlStatement> st;
    try {
        st = connection->CreateStatement(connection->DefaultTransaction());
        st->Prepare(sql);
        if (!st->ReturnsRows()) {
            // A statement without rows is carried out as the data set's opening would carry it
            // out, in a transaction of its own that commits, and then reported.
            st.reset();
            std::unique_ptr<ISqlTransaction> tr = connection->CreateTransaction();
            TTransactionCalls calls([&tr] { tr->Start(); }, [&tr] { tr->Commit(); }, [&tr] { tr->Rollback(); });
            TTransactionGuard transaction(calls);
            std::unique_ptr<ISqlStatement> run = connection->CreateStatement(tr.get());
            run->Prepare(sql);
            run->Execute({});
            run.reset();
            transaction.Commit();
            Dialogs().ShowMessage(noData);
            return;
        }
        // The statement gives rows: it is shown by a query source of the bound one.
        st.reset();
        KvShowSourceQuery(*meta, this, QStringLiteral("DS") + QString::number(FDataSetPref), sql);
    } catch (const Exception& e) {
        if (!e.Message().contains(QLatin1String("Error creating cursor"), Qt::CaseInsensitive))
            throw;
        Dialogs().ShowMessage(noData);
    }
}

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
    if (!CheckShownTexts(true))
        return;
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
