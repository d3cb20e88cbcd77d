#include "Common/KvEnvironmentEdit.h"
#include "framework/ui/PlainText.h"

#include "Common/CommonProcedures.h"
#include "Common/KvEnvironment.h"
#include "foundation/controls/KvCp1251Field.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvStringsDialog.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/ui/CellEditors.h"
#include "framework/ui/TableFit.h"

#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QStringList kVarTypes{KvEnvVarType::Local, KvEnvVarType::Server, KvEnvVarType::Dynamic, KvEnvVarType::Restart};

// An editable combo box over a pick list that the grid can change (pick list separator ";").
class TPickListDelegate : public QStyledItemDelegate {
public:
    TPickListDelegate(QObject* parent, std::function<QStringList()> items)
        : QStyledItemDelegate(parent)
        , FItems(std::move(items))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(FItems());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    std::function<QStringList()> FItems;
};

// A cell typed in, or filled by its choice button "...".
class TChoiceDelegate : public QStyledItemDelegate {
public:
    TChoiceDelegate(QObject* parent, std::function<void(int row)> choose)
        : QStyledItemDelegate(parent)
        , FChoose(std::move(choose))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* box = new QWidget(parent);
        box->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QStringLiteral("edtChoice"));
        edit->setFrame(false);
        auto* button = new QToolButton(box);
        button->setObjectName(QStringLiteral("btnChoice"));
        button->setText(QStringLiteral("..."));
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        box->setFocusProxy(edit);
        const int row = index.row();
        auto* self = const_cast<TChoiceDelegate*>(this);
        QPointer<QAbstractItemView> view = qobject_cast<QAbstractItemView*>(parent->parentWidget());
        QObject::connect(button, &QToolButton::clicked, box, [self, box, row, view] {
            // What was typed goes to the cell first; the choice then replaces it.
            emit self->commitData(box);
            self->FChoose(row);
            emit self->closeEditor(box, QAbstractItemDelegate::NoHint);
            // The keyboard goes back to the cell: the editor the chooser left is gone, and the
            // next key would otherwise reach the dialog itself (Enter its OK).
            if (view)
                view->setFocus(Qt::OtherFocusReason);
        });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        editor->findChild<QLineEdit*>()->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, editor->findChild<QLineEdit*>()->text(), Qt::EditRole);
    }

private:
    std::function<void(int)> FChoose;
};

QString Cell(const QTableWidget* grid, int row, int col)
{
    const QTableWidgetItem* it = grid->item(row, col);
    return it ? it->text() : QString();
}

void SetCell(QTableWidget* grid, int row, int col, const QString& text, bool readOnly = false)
{
    auto* it = new QTableWidgetItem(text);
    if (readOnly) {
        it->setFlags(it->flags() & ~Qt::ItemIsEditable);
        it->setBackground(ColorToQColor(clBtnFace));
    }
    grid->setItem(row, col, it);
}

void SwapRows(QTableWidget* grid, int a, int b)
{
    for (int col = 0; col < grid->columnCount(); ++col) {
        QTableWidgetItem* ia = grid->takeItem(a, col);
        QTableWidgetItem* ib = grid->takeItem(b, col);
        grid->setItem(a, col, ib);
        grid->setItem(b, col, ia);
    }
    grid->setCurrentCell(b, grid->currentColumn() < 0 ? 0 : grid->currentColumn());
}

QTableWidget* NewGrid(QWidget* parent, const QString& name, const QStringList& captions, const QList<int>& widths)
{
    auto* grid = new QTableWidget(0, captions.size(), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(captions);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(20);
    // Each column as wide as its width in characters, and never narrower than its title.
    const int charWidth = grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < widths.size(); ++i)
        if (widths.at(i) > 0)
            grid->setColumnWidth(i, std::max(widths.at(i) * charWidth + 4, grid->horizontalHeader()->sectionSizeHint(i)));
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    return grid;
}

// Puts a grid's commands in the order of its pop-up menu; "-" stands for a separator.
void OrderPopup(QWidget* grid, const QObject* form, const QStringList& names)
{
    for (QAction* a : grid->actions())
        grid->removeAction(a);
    for (const QString& name : names) {
        if (name == QLatin1String("-")) {
            auto* separator = new QAction(grid);
            separator->setSeparator(true);
            grid->addAction(separator);
        } else if (auto* a = form->findChild<QAction*>(name, Qt::FindDirectChildrenOnly)) {
            grid->addAction(a);
        }
    }
}

} // namespace

TfrmKvEnvironmentEdit::TfrmKvEnvironmentEdit(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKvEnvironmentEdit"));
    setWindowTitle(QStringLiteral("Настройка переменных"));
    resize(760, 420);
    auto* layout = new QVBoxLayout(this);
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("pcPages"));
    layout->addWidget(FPages);

    // Variables page.
    auto* varPage = new QWidget(FPages);
    auto* varLayout = new QVBoxLayout(varPage);
    auto* varBar = new QToolBar(varPage);
    varBar->setObjectName(QStringLiteral("tbVariables"));
    FVarGrid = NewGrid(varPage, QStringLiteral("grdVariables"),
                       {QStringLiteral("Название"), QStringLiteral("Действие"), QStringLiteral("Имя поля"),
                        QStringLiteral("Значение"), QStringLiteral("Тип"), QStringLiteral("Знач.по-умолчанию"),
                        QStringLiteral("Указано")},
                       {20, 20, 20, 12, 12, 10, 5});
    FVarGrid->setItemDelegateForColumn(vcActionName, new TPickListDelegate(FVarGrid, [this] {
        QStringList names;
        for (int r = 0; r < FActGrid->rowCount(); ++r)
            names << Cell(FActGrid, r, acName);
        return names;
    }));
    FVarGrid->setItemDelegateForColumn(vcType, new TPickListDelegate(FVarGrid, [] { return kVarTypes; }));
    varLayout->addWidget(varBar);
    varLayout->addWidget(FVarGrid);
    AddCommand(varBar, FVarGrid, "actVarUp", "Поднять переменную",
               "Поднять строку вверх | Строки меняются местами. Текущая становиться на место той, что расположена выше  ",
               "Ctrl+Up", &TfrmKvEnvironmentEdit::VarUp);
    AddCommand(varBar, FVarGrid, "actVarDown", "Опустить переменную",
               "Опустить строку вниз | Строки меняются местами. Текущая становиться на место той, что расположена ниже  ",
               "Ctrl+Down", &TfrmKvEnvironmentEdit::VarDown);
    varBar->addSeparator();
    AddCommand(varBar, FVarGrid, "actVarAdd", "Добавить переменную", "Добавить переменную", "Ins",
               &TfrmKvEnvironmentEdit::VarAdd);
    // The copy command has neither caption nor hint: its picture alone stands for it.
    AddCommand(varBar, nullptr, "actVarAddCopy", QString(), QString(), QString(), &TfrmKvEnvironmentEdit::VarAddCopy);
    AddCommand(varBar, FVarGrid, "actVarDelete", "Удалить переменную", "Удалить текущую строку", "Ctrl+Del",
               &TfrmKvEnvironmentEdit::VarDelete);
    AddCommand(varBar, FVarGrid, "actVarDeleteAll", "Удалить все строки", "Удалить все строки", "Ctrl+Alt+Del",
               &TfrmKvEnvironmentEdit::VarDeleteAll);
    varBar->addSeparator();
    AddCommand(varBar, FVarGrid, "actVarRead", "Прочитать переменную", "Попробовать заполнить переменную", "Ctrl+R",
               &TfrmKvEnvironmentEdit::VarRead);
    AddCommand(varBar, FVarGrid, "actVarRun", "Запустить переменную", "Попробовать переменную", "Ctrl+F9",
               &TfrmKvEnvironmentEdit::VarRun);
    FPages->addTab(varPage, QStringLiteral("Перемнные"));

    // Actions page.
    auto* actPage = new QWidget(FPages);
    auto* actLayout = new QVBoxLayout(actPage);
    auto* actBar = new QToolBar(actPage);
    actBar->setObjectName(QStringLiteral("tbActions"));
    FActGrid = NewGrid(actPage, QStringLiteral("grdActions"),
                       {QStringLiteral("Название"), QStringLiteral("Тип"), QStringLiteral("Выходные поля"),
                        QStringLiteral("Выходные значения"), QStringLiteral("Описание"), QStringLiteral("Список значений")},
                       {20, 20, 20, 10, 30, 0});
    FActGrid->setColumnHidden(acValueList, true);
    FActGrid->setItemDelegateForColumn(acType, new TChoiceDelegate(FActGrid, [this](int row) {
        KvGuard([this, row] { ChooseActionKind(row); }, this);
    }));
    FActGrid->installEventFilter(this);
    actLayout->addWidget(actBar);
    actLayout->addWidget(FActGrid);
    AddCommand(actBar, FActGrid, "actActUp", "Поднять вверх", "Поднять строку вверх", "Ctrl+Up",
               &TfrmKvEnvironmentEdit::ActUp);
    AddCommand(actBar, FActGrid, "actActDown", "Действие вниз", "Опустить строку вниз", "Ctrl+Down",
               &TfrmKvEnvironmentEdit::ActDown);
    actBar->addSeparator();
    AddCommand(actBar, FActGrid, "actActAdd", "Добавить действие", "Добавить действие", "Ins",
               &TfrmKvEnvironmentEdit::ActAdd);
    AddCommand(actBar, FActGrid, "actActValueList", "Список значений", "Показать список возможных занчений", "Ctrl+M",
               &TfrmKvEnvironmentEdit::ActValueList);
    AddCommand(actBar, FActGrid, "actActFill", "Заполнить внешние дейстия", "Заполнить действия", "Shift+Ins",
               &TfrmKvEnvironmentEdit::ActFill);
    actBar->addSeparator();
    AddCommand(actBar, FActGrid, "actActDelete", "Удалить действие", "Удалить строку", "Ctrl+Del",
               &TfrmKvEnvironmentEdit::ActDelete);
    AddCommand(actBar, FActGrid, "actActDeleteAll", "Удалить все действия", "Удалить все строки", "Ctrl+Alt+Del",
               &TfrmKvEnvironmentEdit::ActDeleteAll);
    actBar->addSeparator();
    AddCommand(actBar, FActGrid, "actActRun", "Запустить действие", "Попробовать действие", QString(),
               &TfrmKvEnvironmentEdit::ActRun);
    FPages->addTab(actPage, QStringLiteral("Действия"));
    OrderPopup(FVarGrid, this,
               {QStringLiteral("actVarUp"), QStringLiteral("actVarDown"), QStringLiteral("-"), QStringLiteral("actVarAdd"),
                QStringLiteral("actVarDelete"), QStringLiteral("actVarDeleteAll"), QStringLiteral("actVarRun"),
                QStringLiteral("actVarRead")});
    OrderPopup(FActGrid, this,
               {QStringLiteral("actActUp"), QStringLiteral("actActDown"), QStringLiteral("-"), QStringLiteral("actActAdd"),
                QStringLiteral("actActValueList"), QStringLiteral("actActFill"), QStringLiteral("-"),
                QStringLiteral("actActDelete"), QStringLiteral("actActDeleteAll"), QStringLiteral("actActRun")});

    connect(FPages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            KvGuard([this] { RefreshActionPickList(); });
    });
    layout->addWidget(new TKvComPanel(this));

    // As wide as the columns of either grid, within the screen.
    for (QTableWidget* grid : {FVarGrid, FActGrid})
        KvWidenToShowColumns(this, grid);
}

TfrmKvEnvironmentEdit::~TfrmKvEnvironmentEdit() = default;

QAction* TfrmKvEnvironmentEdit::AddCommand(QToolBar* bar, QWidget* owner, const QString& objectName,
                                           const QString& caption, const QString& hint, const QString& shortcut,
                                           void (TfrmKvEnvironmentEdit::*slot)())
{
    // The commands' pictures from the icon theme: the tool bars show the pictures (all the
    // commands fit), the grids' menus the captions.
    static const QHash<QString, QString> pictures = {
        {QStringLiteral("actVarUp"), QStringLiteral("go-up")},
        {QStringLiteral("actVarDown"), QStringLiteral("go-down")},
        {QStringLiteral("actVarAdd"), QStringLiteral("list-add")},
        {QStringLiteral("actVarAddCopy"), QStringLiteral("edit-copy")},
        {QStringLiteral("actVarDelete"), QStringLiteral("edit-delete")},
        {QStringLiteral("actVarDeleteAll"), QStringLiteral("edit-clear-all")},
        {QStringLiteral("actVarRead"), QStringLiteral("view-refresh")},
        {QStringLiteral("actVarRun"), QStringLiteral("system-run")},
        {QStringLiteral("actActUp"), QStringLiteral("go-up")},
        {QStringLiteral("actActDown"), QStringLiteral("go-down")},
        {QStringLiteral("actActAdd"), QStringLiteral("list-add")},
        {QStringLiteral("actActValueList"), QStringLiteral("view-list-details")},
        {QStringLiteral("actActFill"), QStringLiteral("document-import")},
        {QStringLiteral("actActDelete"), QStringLiteral("edit-delete")},
        {QStringLiteral("actActDeleteAll"), QStringLiteral("edit-clear-all")},
        {QStringLiteral("actActRun"), QStringLiteral("system-run")},
    };
    auto* action = new QAction(QIcon::fromTheme(pictures.value(objectName)), caption, this);
    action->setObjectName(objectName);
    const QString shortHint = hint.section(QLatin1Char('|'), 0, 0).trimmed();
    action->setToolTip(KvPlainToolTip(shortHint));
    action->setStatusTip(hint.contains(QLatin1Char('|')) ? hint.section(QLatin1Char('|'), 1) : shortHint);
    if (!shortcut.isEmpty()) {
        action->setShortcut(QKeySequence(shortcut));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // A command works on the rows as the user sees them: a cell still being edited goes in first.
    connect(action, &QAction::triggered, this, [this, slot] {
        KvCommitCellEditors(this);
        KvGuard([this, slot] { (this->*slot)(); }, this);
    });
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->addAction(action);
    if (owner)
        owner->addAction(action);
    return action;
}

QString TfrmKvEnvironmentEdit::ActionKindsText()
{
    return QStringLiteral(
        "YESNO=Задать простой вопрос Да/Нет;INPUTSTRING=Ввод строки;INPUTFILENAME=Выбрать файл;"
        "INPUTDIRECTORY=Выбрать папку;INPUTDATE=Указать дату;INPUTRANGEDLG=Ввести диапазон дат;"
        "INPUTLIST=Выбрать из списка;OUTVARIABLE=Внешняя переменная;WINDOW=Окно;"
        "HIDEWINDOW=Скрытое окно. HIDEWINDOW XXX, где XXX - имя окна;"
        "GETENVVAR=Значение переменной окружения Windows. GETENVVAR XXX, где XXX - имя переменной");
}

void TfrmKvEnvironmentEdit::ChooseActionKind(int row)
{
    if (row < 0 || row >= FActGrid->rowCount())
        return;
    QStringList lines = ActionKindsText().split(QLatin1Char(';'));
    TKvStringsDialog dialog(this);
    int index = -1;
    if (!dialog.ChooseString(index, lines, QStringLiteral("Выберите из списка")) || index < 0 || index >= lines.size())
        return;
    // After the dialog every line is its name.
    SetCell(FActGrid, row, acType, lines.at(index).trimmed());
}

bool TfrmKvEnvironmentEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FActGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::ControlModifier
            && FActGrid->currentColumn() == acType && FActGrid->editTriggers() != QAbstractItemView::NoEditTriggers) {
            KvGuard([this] { ChooseActionKind(FActGrid->currentRow()); }, this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmKvEnvironmentEdit::Prepare()
{
    PrepareChanges();
    FPages->setCurrentIndex(0);
}

void TfrmKvEnvironmentEdit::Apply()
{
    ApplyChanges();
}

void TfrmKvEnvironmentEdit::accept()
{
    // The environment is kept in a settings file: a cell its code page cannot hold is refused
    // while the editor is open.
    for (QTableWidget* grid : {FVarGrid, FActGrid})
        if (!KvAcceptCp1251Table(grid))
            return;
    QDialog::accept();
}

void TfrmKvEnvironmentEdit::FillVariableRow(int row, const QStringList& cells, bool detected)
{
    for (int col = 0; col < vcDetected; ++col)
        SetCell(FVarGrid, row, col, cells.value(col));
    SetCell(FVarGrid, row, vcDetected, detected ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), true);
}

void TfrmKvEnvironmentEdit::FillActionRow(int row, const QStringList& cells, const QStringList& valueList)
{
    for (int col = 0; col < acValueList; ++col)
        SetCell(FActGrid, row, col, cells.value(col));
    SetCell(FActGrid, row, acValueList, valueList.join(QLatin1Char('\n')));
}

void TfrmKvEnvironmentEdit::PrepareChanges()
{
    if (!Environment)
        return;
    Environment->Caption = windowTitle();
    const TKvEnvVariables& vars = Environment->Variables();
    FVarGrid->setRowCount(vars.Count());
    for (int i = 0; i < vars.Count(); ++i) {
        const TKvEnvVariable* v = vars.Items(i);
        FillVariableRow(i, {v->VarName, v->VarActionName, v->VarFieldName, v->VarValue, v->VarType, v->VarDefaultValue},
                        v->VarDetected);
    }
    const TKvEnvActions& acts = Environment->Actions();
    FActGrid->setRowCount(acts.Count());
    for (int i = 0; i < acts.Count(); ++i) {
        const TKvEnvAction* a = acts.Items(i);
        FillActionRow(i, {a->ActName, a->ActType, a->ActFieldNames, a->ActFieldValues, a->ActRemark}, a->ActValueList);
    }
}

void TfrmKvEnvironmentEdit::ApplyChanges()
{
    if (!Environment)
        return;
    TKvEnvVariables& vars = Environment->Variables();
    vars.Clear();
    for (int r = 0; r < FVarGrid->rowCount(); ++r) {
        QString field = Cell(FVarGrid, r, vcFieldName);
        QString type = Cell(FVarGrid, r, vcType);
        vars.AddVariable(Cell(FVarGrid, r, vcName), Cell(FVarGrid, r, vcActionName),
                         field.isEmpty() ? QStringLiteral("VALUE") : field, Cell(FVarGrid, r, vcValue),
                         type.isEmpty() ? KvEnvVarType::Local : type, Cell(FVarGrid, r, vcDefault),
                         Cell(FVarGrid, r, vcDetected) == QLatin1String("TRUE"));
    }
    TKvEnvActions& acts = Environment->Actions();
    acts.Clear();
    for (int r = 0; r < FActGrid->rowCount(); ++r) {
        const QString list = Cell(FActGrid, r, acValueList);
        const QStringList lines = list.isEmpty() ? QStringList() : list.split(QLatin1Char('\n'));
        const QString fields = Cell(FActGrid, r, acFieldNames);
        acts.AddAction(Cell(FActGrid, r, acName), Cell(FActGrid, r, acType),
                       fields.isEmpty() ? QStringLiteral("VALUE") : fields, Cell(FActGrid, r, acFieldValues),
                       Cell(FActGrid, r, acRemark), &lines);
    }
}

void TfrmKvEnvironmentEdit::RefreshActionPickList()
{
    // The delegate reads the action names when its editor opens; nothing is cached.
    FVarGrid->viewport()->update();
}

void TfrmKvEnvironmentEdit::SelectRowByName(QTableWidget* grid, const QString& name)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (Cell(grid, r, 0) == name) {
            grid->setCurrentCell(r, 0);
            return;
        }
}

// ---- variables ----

void TfrmKvEnvironmentEdit::VarUp()
{
    const int r = FVarGrid->currentRow();
    if (r > 0)
        SwapRows(FVarGrid, r, r - 1);
}

void TfrmKvEnvironmentEdit::VarDown()
{
    const int r = FVarGrid->currentRow();
    if (r >= 0 && r + 1 < FVarGrid->rowCount())
        SwapRows(FVarGrid, r, r + 1);
}

void TfrmKvEnvironmentEdit::VarAdd()
{
    const int r = FVarGrid->rowCount();
    FVarGrid->insertRow(r);
    FillVariableRow(r, {}, false);
    FVarGrid->setCurrentCell(r, 0);
}

void TfrmKvEnvironmentEdit::VarAddCopy()
{
    const int r = FVarGrid->currentRow();
    if (r < 0)
        return;
    QStringList cells;
    for (int col = 0; col < vcDetected; ++col)
        cells << Cell(FVarGrid, r, col);
    cells[vcName].clear();
    const bool detected = Cell(FVarGrid, r, vcDetected) == QLatin1String("TRUE");
    FVarGrid->insertRow(r);
    FillVariableRow(r, cells, detected);
    FVarGrid->setCurrentCell(r, 0);
}

void TfrmKvEnvironmentEdit::VarDelete()
{
    const int r = FVarGrid->currentRow();
    if (r >= 0 && KvAskOkCancel(QStringLiteral("Удалить текущую строку?")))
        FVarGrid->removeRow(r);
}

void TfrmKvEnvironmentEdit::VarDeleteAll()
{
    if (FVarGrid->rowCount() > 0 && KvAskOkCancel(QStringLiteral("Удалить все строки?")))
        FVarGrid->setRowCount(0);
}

void TfrmKvEnvironmentEdit::VarRun()
{
    const int r = FVarGrid->currentRow();
    ApplyChanges();
    const QString name = r < 0 ? QString() : Cell(FVarGrid, r, vcName);
    if (name.isEmpty())
        return;
    Environment->CallVariable(name);
    PrepareChanges();
    SelectRowByName(FVarGrid, name);
}

void TfrmKvEnvironmentEdit::VarRead()
{
    const int r = FVarGrid->currentRow();
    const QString name = r < 0 ? QString() : Cell(FVarGrid, r, vcName);
    if (name.isEmpty())
        return;
    ApplyChanges();
    const QString value = Environment->GetVariableValue(name);
    PrepareChanges();
    SelectRowByName(FVarGrid, name);
    Dialogs().ShowMessage(value);
}

// ---- actions ----

void TfrmKvEnvironmentEdit::ActUp()
{
    const int r = FActGrid->currentRow();
    if (r > 0)
        SwapRows(FActGrid, r, r - 1);
}

void TfrmKvEnvironmentEdit::ActDown()
{
    const int r = FActGrid->currentRow();
    if (r >= 0 && r + 1 < FActGrid->rowCount())
        SwapRows(FActGrid, r, r + 1);
}

void TfrmKvEnvironmentEdit::ActAdd()
{
    const int r = FActGrid->rowCount();
    FActGrid->insertRow(r);
    FillActionRow(r, {}, {});
    FActGrid->setCurrentCell(r, 0);
}

void TfrmKvEnvironmentEdit::ActValueList()
{
    const int r = FActGrid->currentRow();
    if (r < 0 || !Environment)
        return;
    IKvEnvironmentUi* ui = Environment->Ui();
    if (!ui)
        return;
    const QString text = Cell(FActGrid, r, acValueList);
    QStringList list = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    int index = list.isEmpty() ? -1 : 0;
    if (ui->ChooseFromList(Cell(FActGrid, r, acName), list, index, true) == IKvEnvironmentUi::lrChosen && index >= 0
        && index < list.size()) {
        SetCell(FActGrid, r, acValueList, list.join(QLatin1Char('\n')));
        SetCell(FActGrid, r, acFieldValues, list.at(index));
    }
}

void TfrmKvEnvironmentEdit::ActFill()
{
    if (!Environment)
        return;
    for (const QString& line : Environment->OutActions()) {
        const QStringList parts = line.split(QLatin1Char('|'));
        const QString name = parts.value(0).trimmed();
        bool exists = false;
        for (int r = 0; r < FActGrid->rowCount() && !exists; ++r)
            exists = Cell(FActGrid, r, acName) == name;
        if (exists)
            continue;
        const int r = FActGrid->rowCount();
        FActGrid->insertRow(r);
        FillActionRow(r,
                      {name, parts.value(1).trimmed(), parts.value(2).trimmed(), parts.value(3).trimmed(),
                       QStringList(parts.mid(4)).join(QLatin1Char('|')).trimmed()},
                      {});
    }
}

void TfrmKvEnvironmentEdit::ActDelete()
{
    const int r = FActGrid->currentRow();
    if (r >= 0 && KvAskOkCancel(QStringLiteral("Удалить текущую строку?")))
        FActGrid->removeRow(r);
}

void TfrmKvEnvironmentEdit::ActDeleteAll()
{
    if (FActGrid->rowCount() > 0 && KvAskOkCancel(QStringLiteral("Удалить все строки?")))
        FActGrid->setRowCount(0);
}

void TfrmKvEnvironmentEdit::ActRun()
{
    const int r = FActGrid->currentRow();
    ApplyChanges();
    const QString name = r < 0 ? QString() : Cell(FActGrid, r, acName);
    if (name.isEmpty())
        return;
    Environment->CallAction(name, QString(), QString());
    PrepareChanges();
    SelectRowByName(FActGrid, name);
}

// ---- the environment's entry ----

bool TKvEnvironment::EditComponent()
{
    TKvEnvironment copy;
    CopyInformationTo(&copy);
    TfrmKvEnvironmentEdit form;
    form.Environment = &copy;
    form.Prepare();
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    form.Apply();
    copy.CopyInformationTo(this);
    return true;
}
