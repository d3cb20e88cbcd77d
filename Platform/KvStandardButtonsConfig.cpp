#include "Platform/KvStandardButtonsConfig.h"
#include "foundation/controls/KvCp1251Field.h"
#include "framework/ui/CellEditors.h"
#include "framework/ui/PlainText.h"

#include "Common/CommonProcedures.h"
#include "Common/KvBitmapsBin.h"
#include "Platform/KvButtonConfigDescription.h"
#include "Platform/KvToolsConfig.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvContainer.h"
#include "foundation/KvIniFile.h"
#include "foundation/search/KvShortCutDialog.h"
#include "foundation/search/KvStringsDialog.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Graphics.h"
#include "framework/core/MessageDefault.h"
#include "framework/text/Cp1251.h"
#include "framework/ui/ShortcutDispatcher.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int kLineRole = Qt::UserRole;
const int kGroupNameRole = Qt::UserRole + 2;
const int kHiddenRole = Qt::UserRole + 3; // the line's type is "HIDE"
const QString kSwitchHint = QStringLiteral("Расширенные возможности кнопки");
const QString kProcedureHint = QStringLiteral("Название процедуры, запускаемый при нажатии на кнопку");
const QString kPictureHint = QStringLiteral("Картинки на кнопке");
const QString kSep = QStringLiteral(" | ");

QString GroupOf(const QString& ALine)
{
    return ALine.section(QLatin1Char('='), 0, 0);
}

// The line without its first "group=".
QString TransferOf(const QString& ALine)
{
    const QString group = GroupOf(ALine);
    QString line = ALine;
    const int at = line.indexOf(group + QLatin1Char('='));
    if (at >= 0)
        line.remove(at, group.size() + 1);
    return line;
}

int Level(const QTreeWidgetItem* ANode)
{
    return ANode->parent() ? 1 : 0;
}

// A button of type "HIDE" is grey, silver while selected.
class TStandardTreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override
    {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        if (!AIndex.data(kHiddenRole).toBool())
            return;
        KvDrawEntryGreyed(*AOption);
    }
};

class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TKvStandardTree::TKvStandardTree(QWidget* AParent) : QTreeWidget(AParent) {}

void TKvStandardTree::dragMoveEvent(QDragMoveEvent* AEvent)
{
    QTreeWidget::dragMoveEvent(AEvent);
    if (AEvent->source() == this && CanDrop && CanDrop(itemAt(AEvent->position().toPoint())))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TKvStandardTree::dropEvent(QDropEvent* AEvent)
{
    QTreeWidgetItem* target = itemAt(AEvent->position().toPoint());
    if (AEvent->source() != this || !CanDrop || !CanDrop(target)) {
        AEvent->ignore();
        return;
    }
    KvGuard([&] { Drop(target); });
    // The form moved the node itself. An internal move offers the move alone, so any action but
    // "ignore" comes back to the view as a move, and the view would then remove the dragged node.
    AEvent->setDropAction(Qt::IgnoreAction);
    AEvent->accept();
}

TStandardButtonsConfigForm::TStandardButtonsConfigForm(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("StandardButtonsConfigForm"));
    setWindowTitle(QStringLiteral("Настройка стандартных кнопок"));
    resize(538, 315);
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout();
    layout->addLayout(body, 1);

    auto* left = new QVBoxLayout();
    FUi.ToolBar = new QToolBar(this);
    FUi.ToolBar->setIconSize(QSize(16, 16));
    left->addWidget(FUi.ToolBar);
    FUi.TreeView = new TKvStandardTree(this);
    FUi.TreeView->setObjectName(QStringLiteral("TreeView"));
    FUi.TreeView->setHeaderHidden(true);
    FUi.TreeView->setItemDelegate(new TStandardTreeDelegate(FUi.TreeView));
    FUi.TreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FUi.TreeView->setDragEnabled(true);
    FUi.TreeView->setAcceptDrops(true);
    FUi.TreeView->setDragDropMode(QAbstractItemView::InternalMove);
    FUi.TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    FUi.TreeView->setContextMenuPolicy(Qt::ActionsContextMenu);
    FUi.TreeView->CanDrop = [this](QTreeWidgetItem* t) { return CanDropOn(t); };
    FUi.TreeView->Drop = [this](QTreeWidgetItem* t) { DropOn(t); };
    left->addWidget(FUi.TreeView, 1);
    body->addLayout(left, 1);

    FUi.OptionPanel = new QWidget(this);
    FUi.OptionPanel->setObjectName(QStringLiteral("OptionPanel"));
    FUi.OptionPanel->setFixedWidth(224);
    struct TField {
        TKvComboEdit** Edit;
        const char* Name;
        const char* Caption;
        int Top;
        const char* Hint;
        const char* Picture;
        void (TStandardButtonsConfigForm::*Choose)();
    };
    const TField fields[] = {
        {&FUi.edtName, "edtName", "Название", 22, "Назвние кнопки", "ADMIN_EDIT_NAME",
         &TStandardButtonsConfigForm::ChooseName},
        {&FUi.edtType, "edtType", "Тип", 54, "Расширенные возможности кнопки", "ADMIN_BUTTON_SWITCH_SELECT",
         &TStandardButtonsConfigForm::ChooseType},
        {&FUi.edtPicture, "edtPicture", "Картинка", 86, "Картинки на кнопке", "ADMIN_BUTTON_PICTURE_SELECT",
         &TStandardButtonsConfigForm::ChoosePicture},
        {&FUi.edtProcedure, "edtProcedure", "Процедура", 118, "Название процедуры, запускаемый при нажатии на кнопку",
         "ADMIN_BUTTON_PROCEDURE_SELECT", &TStandardButtonsConfigForm::ChooseProcedure},
        {&FUi.edtHotKey, "edtHotKey", "Клавиша", 150, "Клавиша быстрого доступа", "ADMIN_BUTTON_HOTKEY_SELECT",
         &TStandardButtonsConfigForm::ChooseShortCut},
    };
    for (const TField& f : fields) {
        auto* edit = new TKvComboEdit(FUi.OptionPanel);
        edit->setObjectName(QString::fromLatin1(f.Name));
        edit->SetEditType(TKvComboEdit::etComplex);
        edit->SetCaption(QString::fromUtf8(f.Caption));
        edit->setToolTip(QString::fromUtf8(f.Hint));
        edit->Edit()->setReadOnly(true);
        edit->Edit()->setBackgroundRole(QPalette::Button);
        edit->Button()->setIcon(KvAdminPicture(QString::fromLatin1(f.Picture)));
        edit->setGeometry(74, f.Top, 140, 21);
        edit->setProperty("Tag", -1);
        auto choose = f.Choose;
        edit->OnExecute = [this, choose](QObject*) { (this->*choose)(); };
        *f.Edit = edit;
    }
    body->addWidget(FUi.OptionPanel);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    FUi.btnOk = new QPushButton(QStringLiteral("OK"), this);
    FUi.btnOk->setObjectName(QStringLiteral("btnOk"));
    FUi.btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    FUi.btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(FUi.btnOk);
    buttons->addWidget(FUi.btnCancel);
    layout->addLayout(buttons);
    connect(FUi.btnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(FUi.btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    struct TDef {
        const char* Name;
        const char* Caption;
        const char* Hint;
        const char* Picture;
        const char* Key;
        void (TStandardButtonsConfigForm::*Run)();
    };
    // "Добавить кнопку" shares F2 with "Редактировать": the key runs the first of them that is
    // enabled (the dispatcher below; Qt alone would run neither).
    const TDef defs[] = {
        {"ActionEdit", "Редактировать", "Изменить название кнопки или группы кнопок", "ADMIN_EDIT_NAME", "F2",
         &TStandardButtonsConfigForm::ExecuteEdit},
        {"ActionAddButton", "Добавить кнопку", "Добавить кнопку", "ADMIN_ADD", "F2",
         &TStandardButtonsConfigForm::ExecuteAddButton},
        {"ActionAddGroup", "Добавить группу", "Добавить группу", "ADMIN_GROUP", "Ctrl+F2",
         &TStandardButtonsConfigForm::ExecuteAddGroup},
        {"ActionAddDelimiter", "Добавить разделитель", "Добавить разделитель", "ADMIN_DELIMITER", "Shift+F2",
         &TStandardButtonsConfigForm::ExecuteAddDelimiter},
        {"ActionDelete", "Удалить", "Удалить", "ADMIN_DELL", "F8", &TStandardButtonsConfigForm::ExecuteDelete},
        {"ActionCopy", "Копировать", "Копировать", "ADMIN_COPY_TO_CLIPBOARD", "Ctrl+C",
         &TStandardButtonsConfigForm::ExecuteCopy},
        {"ActionPaste", "Вставить", "Вставить", "ADMIN_PASTE_FROM_CLIPBOARD", "Ctrl+V",
         &TStandardButtonsConfigForm::ExecutePaste},
        {"ActionCut", "Вырезать", "Вырезать кнопку", "ADMIN_BUTTON_CUT", "Ctrl+X", &TStandardButtonsConfigForm::ExecuteCut},
    };
    for (const TDef& d : defs) {
        auto* action = new QAction(KvAdminPicture(QString::fromLatin1(d.Picture)), QString::fromUtf8(d.Caption), this);
        action->setObjectName(QString::fromLatin1(d.Name));
        action->setToolTip(QString::fromUtf8(d.Hint));
        if (*d.Key)
            action->setShortcut(QKeySequence(QString::fromLatin1(d.Key)));
        auto run = d.Run;
        KvConnect(action, &QAction::triggered, this, [this, run](bool) { (this->*run)(); });
        addAction(action);
        FActions << action;
    }
    auto* keys = new TShortcutDispatcher(this);
    for (QAction* a : FActions)
        keys->Add(a);
    // Tool bar: edit | add button, add group, add delimiter, delete | copy, paste, cut.
    for (int i = 0; i < FActions.size(); ++i) {
        if (i == 1 || i == 5) {
            FUi.ToolBar->addSeparator();
            auto* line = new QAction(this);
            line->setSeparator(true);
            FUi.TreeView->addAction(line);
        }
        FUi.ToolBar->addAction(FActions.at(i));
        FUi.TreeView->addAction(FActions.at(i));
    }

    connect(FUi.TreeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnSelect(current); });
    connect(FUi.TreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (!item->parent())
            GroupRenamed(item);
    });
    connect(FUi.TreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (item && item->parent())
            done(mrOk);
    });
}

TStandardButtonsConfigForm::~TStandardButtonsConfigForm() = default;

QAction* TStandardButtonsConfigForm::Action(const QString& AName) const
{
    for (QAction* a : FActions)
        if (a->objectName() == AName)
            return a;
    return nullptr;
}

void TStandardButtonsConfigForm::SetBitmapsBin(TKvBitmapsBin* AValue)
{
    FBitmapsBin = AValue;
}

QString TStandardButtonsConfigForm::ComponentClass() const
{
    return FKvComponent ? QString::fromLatin1(FKvComponent->metaObject()->className()) : QString();
}

int TStandardButtonsConfigForm::LineIndex(const QTreeWidgetItem* ANode)
{
    return ANode ? ANode->data(0, kLineRole).toInt() : -1;
}

bool TStandardButtonsConfigForm::Run(const QString& AFileName, const QString& ASectionName, bool& AListChanged,
                                     QStringList& AButtons)
{
    const QString cls = QStringLiteral("TStandardButtonsConfigForm");
    if (!FKvComponent)
        throw EKvException(cls + QStringLiteral(": не задан компонент для настройки"));
    if (!FBitmapsBin)
        throw EKvException(cls + QStringLiteral(": не задан компонент с набором картинок"));
    if (FStandardList.isEmpty())
        throw EKvException(cls + QStringLiteral(": не загружены стандартные кнопки"));
    if (!FSwitches)
        throw EKvException(cls + QStringLiteral(": не задан набор переключателей"));
    if (!FProcedures)
        throw EKvException(cls + QStringLiteral(": не задан набор процедур"));
    AListChanged = false;
    FStandardListChanged = false;
    FSavedInDialog = false;
    FFileName = AFileName;
    FSectionName = ASectionName;
    ShowSets();
    if (Dialogs().ExecModal(this) != mrOk) {
        AListChanged = FStandardListChanged;
        return false;
    }
    AListChanged = true;
    if (QTreeWidgetItem* selected = SelectedNode()) {
        if (selected->parent())
            AButtons << TransferString(selected);
        else
            for (int i = 0; i < selected->childCount(); ++i)
                AButtons << TransferString(selected->child(i));
    }
    if (!FSavedInDialog)
        SaveList(); // a dialog service that answered for the dialog
    return true;
}

void TStandardButtonsConfigForm::done(int AResult)
{
    // A group's name still being typed is part of the sets, on OK and on the close question alike.
    KvCommitCellEditors(this);
    bool save = AResult == mrOk;
    if (AResult != mrOk) {
        const TModalResult answer = MessageBoxWithDefault(QStringLiteral("Запрос"), QStringLiteral("Сохранить изменения?"),
                                                          mbYes | mbNo | mbCancel, mtConfirmation, mbNo);
        if (answer == mrCancel || answer == mrNone)
            return;
        save = answer == mrYes;
    }
    // The sets are saved while the dialog is open: a file that cannot be written keeps it open with
    // every edit, OK and "Да" alike.
    if (save) {
        try {
            SaveList();
        } catch (const std::exception& e) {
            Application()->HandleException(e, this);
            return;
        }
        FStandardListChanged = true;
        FSavedInDialog = true;
    }
    QDialog::done(AResult);
}

void TStandardButtonsConfigForm::ShowSets()
{
    FUi.OptionPanel->setEnabled(false);
    ClearFields();
    const QSignalBlocker blocker(FUi.TreeView);
    FUi.TreeView->clear();
    QTreeWidgetItem* group = nullptr;
    QString previous;
    for (int i = 0; i < FStandardList.size(); ++i) {
        const QString line = FStandardList.at(i);
        const QString name = GroupOf(line);
        if (!group || name != previous) {
            group = new QTreeWidgetItem(FUi.TreeView, QStringList{name});
            group->setData(0, kLineRole, -1);
            group->setData(0, kGroupNameRole, name);
            group->setFlags(group->flags() | Qt::ItemIsEditable);
            MarkNode(group);
            previous = name;
        }
        const TKvButton b = TKvButton::FromString(TransferOf(line));
        auto* node = new QTreeWidgetItem(group, QStringList{b.rCaption});
        node->setData(0, kLineRole, i);
        node->setFlags(node->flags() & ~Qt::ItemIsEditable);
        ShowPicture(node, b.rPicName);
        MarkNode(node);
    }
    FUi.TreeView->expandAll();
    FUi.TreeView->setCurrentItem(nullptr);
}

void TStandardButtonsConfigForm::MarkNode(QTreeWidgetItem* ANode)
{
    QFont font = ANode->font(0);
    font.setBold(!ANode->parent());
    ANode->setFont(0, font);
    const int line = LineIndex(ANode);
    const bool hide = line >= 0 && line < FStandardList.size() &&
                      TKvButton::FromString(TransferOf(FStandardList.at(line))).rType == QLatin1String("HIDE");
    ANode->setData(0, kHiddenRole, hide);
}

void TStandardButtonsConfigForm::ShowPicture(QTreeWidgetItem* ANode, const QString& APicture)
{
    const int index = FBitmapsBin && !APicture.isEmpty() ? FBitmapsBin->IndexOf(APicture) : -1;
    ANode->setIcon(0, index >= 0 ? QIcon(FBitmapsBin->GetPixmap(index)) : QIcon());
}

QString TStandardButtonsConfigForm::TransferString(const QTreeWidgetItem* AButton) const
{
    const int line = LineIndex(AButton);
    return line >= 0 && line < FStandardList.size() ? TransferOf(FStandardList.at(line)) : QString();
}

void TStandardButtonsConfigForm::ClearFields()
{
    for (TKvComboEdit* e : {FUi.edtName, FUi.edtPicture, FUi.edtHotKey})
        e->SetText(QString());
    FUi.edtPicture->setToolTip(kPictureHint);
    KvClearOptionEntry(FUi.edtType, kSwitchHint);
    KvClearOptionEntry(FUi.edtProcedure, kProcedureHint);
}

void TStandardButtonsConfigForm::OnSelect(QTreeWidgetItem* ANode)
{
    QAction* edit = Action(QStringLiteral("ActionEdit"));
    ClearFields();
    if (!ANode || !ANode->parent()) {
        FUi.OptionPanel->setEnabled(false);
        edit->setEnabled(true);
        return;
    }
    if (ANode->text(0) == QLatin1String("-")) {
        FUi.OptionPanel->setEnabled(false);
        edit->setEnabled(false);
        return;
    }
    TWaitCursor wait;
    edit->setEnabled(true);
    FUi.OptionPanel->setEnabled(true);
    const TKvButton b = TKvButton::FromString(TransferString(ANode));
    FUi.edtName->SetText(b.rCaption);
    FUi.edtPicture->SetText(b.rPicName);
    FUi.edtPicture->setToolTip(KvPlainToolTip(kPictureHint + QLatin1Char('\r') + b.rPicName));
    FUi.edtHotKey->SetText(b.rHotKey);
    KvShowOptionEntry(FUi.edtType, kSwitchHint, FSwitches, b.rType, ComponentClass());
    KvShowOptionEntry(FUi.edtProcedure, kProcedureHint, FProcedures, b.rProcName, ComponentClass());
}

void TStandardButtonsConfigForm::RebuildLine()
{
    QTreeWidgetItem* node = SelectedNode();
    const int line = LineIndex(node);
    if (!node || !node->parent() || line < 0 || line >= FStandardList.size())
        return;
    FStandardList[line] = node->parent()->text(0) + QLatin1Char('=') + FUi.edtHotKey->Text() + kSep +
                          FUi.edtName->Text() + kSep + FUi.edtPicture->Text() + kSep +
                          (FSwitches ? FSwitches->NickNameAt(KvOptionTag(FUi.edtType)) : QString()) + kSep +
                          (FProcedures ? FProcedures->NickNameAt(KvOptionTag(FUi.edtProcedure)) : QString()) + kSep;
    const QSignalBlocker blocker(FUi.TreeView);
    node->setText(0, FUi.edtName->Text());
    MarkNode(node);
}

// ---- Choosers -------------------------------------------------------------------------------

void TStandardButtonsConfigForm::ChooseName()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node || !node->parent())
        return;
    QString value = FUi.edtName->Text();
    do {
        if (!Dialogs().InputQuery(QStringLiteral("Название кнопки"), QStringLiteral("Введите название кнопки"), value))
            return;
    } while (!KvAcceptCp1251Field(QStringLiteral("Название кнопки"), value));
    FUi.edtName->SetText(value);
    RebuildLine();
}

void TStandardButtonsConfigForm::ChooseType()
{
    QString nick;
    if (!SelectedNode() || !SelectedNode()->parent())
        return;
    if (KvChooseOptionEntry(FUi.edtType, kSwitchHint, FSwitches, ComponentClass(), false,
                            [this](int& i, QStringList& l) {
                                TKvStringsDialog dialog(this);
                                return dialog.ChooseString(i, l, QStringLiteral("Выбор переключателей"));
                            },
                            nick)) {
        RebuildLine();
        FUi.TreeView->viewport()->update();
    }
}

void TStandardButtonsConfigForm::ChooseProcedure()
{
    QString nick;
    if (!SelectedNode() || !SelectedNode()->parent())
        return;
    if (KvChooseOptionEntry(FUi.edtProcedure, kProcedureHint, FProcedures, ComponentClass(), false,
                            [this](int& i, QStringList& l) {
                                TKvStringsDialog dialog(this);
                                return dialog.ChooseString(i, l, QStringLiteral("Выбор процедуры"));
                            },
                            nick))
        RebuildLine();
}

void TStandardButtonsConfigForm::ChoosePicture()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node || !node->parent() || !FBitmapsBin)
        return;
    QString name = FUi.edtPicture->Text();
    if (!FBitmapsBin->ChoosePicture(name) || name.isEmpty())
        return;
    FUi.edtPicture->SetText(name);
    FUi.edtPicture->setToolTip(KvPlainToolTip(kPictureHint + QLatin1Char('\r') + name));
    RebuildLine();
    ShowPicture(node, name);
}

void TStandardButtonsConfigForm::ChooseShortCut()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node || !node->parent())
        return;
    TShortCutDialogForm dialog(this);
    QString text = FUi.edtHotKey->Text();
    if (!dialog.Choose(text))
        return;
    FUi.edtHotKey->SetText(text);
    RebuildLine();
}

// ---- Commands -------------------------------------------------------------------------------

void TStandardButtonsConfigForm::ExecuteEdit()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node)
        return;
    if (node->parent())
        ChooseName();
    else
        FUi.TreeView->editItem(node, 0);
}

void TStandardButtonsConfigForm::GroupRenamed(QTreeWidgetItem* AGroup)
{
    const QString oldName = AGroup->data(0, kGroupNameRole).toString();
    const QString newName = AGroup->text(0);
    if (oldName == newName)
        return;
    // A name the settings file cannot hold is refused at once: the group keeps its name and the
    // user types it again.
    if (!KvCp1251FieldError(QString(), newName).isEmpty()) {
        {
            const QSignalBlocker blocker(FUi.TreeView);
            AGroup->setText(0, oldName);
        }
        // Told once the in-place editor has gone; then the name opens again with what was typed.
        QTimer::singleShot(0, this, [this, group = AGroup, newName] {
            KvAcceptCp1251Field(QStringLiteral("Название группы"), newName);
            if (FUi.TreeView->indexOfTopLevelItem(group) < 0)
                return;
            FUi.TreeView->setCurrentItem(group);
            FUi.TreeView->editItem(group, 0);
            if (auto* line = qobject_cast<QLineEdit*>(FUi.TreeView->indexWidget(FUi.TreeView->currentIndex()))) {
                qsizetype bad = 0;
                TCp1251::CanEncode(newName, &bad);
                line->setText(newName);
                line->setSelection(int(bad), 1);
            }
        });
        return;
    }
    for (QString& line : FStandardList)
        if (GroupOf(line) == oldName)
            line.replace(line.indexOf(oldName), oldName.size(), newName);
    const QSignalBlocker blocker(FUi.TreeView);
    AGroup->setData(0, kGroupNameRole, newName);
}

QTreeWidgetItem* TStandardButtonsConfigForm::TargetGroup() const
{
    QTreeWidgetItem* node = SelectedNode();
    return node ? (node->parent() ? node->parent() : node) : nullptr;
}

QTreeWidgetItem* TStandardButtonsConfigForm::AddButtonNode(QTreeWidgetItem* AGroup, const QString& ALine)
{
    FStandardList << ALine;
    const TKvButton b = TKvButton::FromString(TransferOf(ALine));
    const QSignalBlocker blocker(FUi.TreeView);
    auto* node = new QTreeWidgetItem(AGroup, QStringList{b.rCaption});
    node->setData(0, kLineRole, FStandardList.size() - 1);
    node->setFlags(node->flags() & ~Qt::ItemIsEditable);
    ShowPicture(node, b.rPicName);
    MarkNode(node);
    AGroup->setExpanded(true);
    return node;
}

void TStandardButtonsConfigForm::ExecuteAddButton()
{
    QTreeWidgetItem* group = TargetGroup();
    if (!group)
        throw EKvException(QStringLiteral("Не выбрана группа для кнопки"));
    AddButtonNode(group, group->text(0) + QStringLiteral("=|Новая кнопка"));
}

void TStandardButtonsConfigForm::ExecuteAddDelimiter()
{
    QTreeWidgetItem* group = TargetGroup();
    if (!group)
        throw EKvException(QStringLiteral("Не выбрана группа для кнопки"));
    AddButtonNode(group, group->text(0) + QStringLiteral("=|-"));
}

void TStandardButtonsConfigForm::ExecuteAddGroup()
{
    const QSignalBlocker blocker(FUi.TreeView);
    auto* group = new QTreeWidgetItem(FUi.TreeView, QStringList{QStringLiteral("Новая группа")});
    group->setData(0, kLineRole, -1);
    group->setData(0, kGroupNameRole, group->text(0));
    group->setFlags(group->flags() | Qt::ItemIsEditable);
    MarkNode(group);
}

void TStandardButtonsConfigForm::RemoveButton(QTreeWidgetItem* AButton)
{
    const int line = LineIndex(AButton);
    if (line >= 0 && line < FStandardList.size()) {
        FStandardList.removeAt(line);
        for (int g = 0; g < FUi.TreeView->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = FUi.TreeView->topLevelItem(g);
            for (int i = 0; i < group->childCount(); ++i) {
                QTreeWidgetItem* node = group->child(i);
                if (LineIndex(node) > line)
                    node->setData(0, kLineRole, LineIndex(node) - 1);
            }
        }
    }
    delete AButton;
}

void TStandardButtonsConfigForm::ExecuteDelete()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node)
        return;
    const QString question = node->parent()
                                 ? QStringLiteral("Удалить кнопку '") + node->text(0) + QStringLiteral("'?")
                                 : QStringLiteral("Удалить группу кнопок '") + node->text(0) + QStringLiteral("'?");
    if (Dialogs().MessageBox(QStringLiteral("Запрос"), question, mbYes | mbNo, mtConfirmation) != mrYes)
        return;
    TWaitCursor wait;
    const QSignalBlocker blocker(FUi.TreeView);
    if (node->parent()) {
        RemoveButton(node);
    } else {
        while (node->childCount() > 0)
            RemoveButton(node->child(0));
        delete node;
    }
    OnSelect(SelectedNode());
}

void TStandardButtonsConfigForm::ExecuteCopy()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node)
        throw EKvException(QStringLiteral("Выделите кнопку или группу"));
    if (node->parent()) {
        _set_buffer(TransferString(node));
        return;
    }
    QString text;
    for (int i = 0; i < node->childCount(); ++i)
        text += TransferString(node->child(i)) + QLatin1Char('\r');
    _set_buffer(text);
}

void TStandardButtonsConfigForm::ExecutePaste()
{
    QTreeWidgetItem* group = TargetGroup();
    if (!group)
        throw EKvException(QStringLiteral("Не выбрана группа"));
    QString text;
    if (!_get_buffer(text))
        return;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            AddButtonNode(group, group->text(0) + QLatin1Char('=') + line);
}

void TStandardButtonsConfigForm::ExecuteCut()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!node)
        return;
    ExecuteCopy();
    const QSignalBlocker blocker(FUi.TreeView);
    if (node->parent()) {
        RemoveButton(node);
    } else {
        while (node->childCount() > 0)
            RemoveButton(node->child(0));
        delete node;
    }
    OnSelect(SelectedNode());
}

// ---- Dragging -------------------------------------------------------------------------------

bool TStandardButtonsConfigForm::CanDropOn(QTreeWidgetItem* ATarget) const
{
    QTreeWidgetItem* selected = SelectedNode();
    return ATarget && selected && Level(ATarget) == Level(selected);
}

void TStandardButtonsConfigForm::DropOn(QTreeWidgetItem* ATarget)
{
    QTreeWidgetItem* selected = SelectedNode();
    if (!CanDropOn(ATarget) || ATarget == selected)
        return;
    auto indexOf = [this](QTreeWidgetItem* n) {
        return n->parent() ? n->parent()->indexOfChild(n) : FUi.TreeView->indexOfTopLevelItem(n);
    };
    auto take = [this](QTreeWidgetItem* n) {
        if (n->parent())
            n->parent()->takeChild(n->parent()->indexOfChild(n));
        else
            FUi.TreeView->takeTopLevelItem(FUi.TreeView->indexOfTopLevelItem(n));
    };
    auto insertBefore = [this, &indexOf](QTreeWidgetItem* n, QTreeWidgetItem* before) {
        const int at = indexOf(before);
        if (before->parent())
            before->parent()->insertChild(at, n);
        else
            FUi.TreeView->insertTopLevelItem(at, n);
    };
    const QSignalBlocker blocker(FUi.TreeView);
    const bool expanded = selected->isExpanded();
    if (ATarget->parent() == selected->parent() && indexOf(ATarget) == indexOf(selected) + 1) {
        take(ATarget);
        insertBefore(ATarget, selected);
    } else {
        take(selected);
        insertBefore(selected, ATarget);
    }
    selected->setExpanded(expanded);
    FUi.TreeView->setCurrentItem(selected);
    // A button in another group takes that group's name in its line.
    if (selected->parent()) {
        const int line = LineIndex(selected);
        const QString newGroup = selected->parent()->text(0);
        if (line >= 0 && line < FStandardList.size()) {
            QString text = FStandardList.at(line);
            const QString oldGroup = GroupOf(text);
            if (oldGroup != newGroup) {
                text.replace(text.indexOf(oldGroup), oldGroup.size(), newGroup);
                FStandardList[line] = text;
            }
        }
    }
}

// ---- Saving ---------------------------------------------------------------------------------

void TStandardButtonsConfigForm::SaveList()
{
    TWaitCursor wait;
    QStringList lines;
    QList<QTreeWidgetItem*> nodes;
    for (int g = 0; g < FUi.TreeView->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = FUi.TreeView->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem* node = group->child(i);
            const int line = LineIndex(node);
            if (line >= 0 && line < FStandardList.size()) {
                lines << FStandardList.at(line);
                nodes << node;
            }
        }
    }
    // Only this class's lines change: the other classes' sets and the rest of the file stay as
    // they are written.
    TKvIniFile::WriteStringsInPlace(FFileName, FSectionName, QStringLiteral("STANDARD_BUTTONS_") + ComponentClass().toUpper(),
                                    lines);
    FStandardList = lines;
    for (int i = 0; i < nodes.size(); ++i)
        nodes.at(i)->setData(0, kLineRole, i);
}
