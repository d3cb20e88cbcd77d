#include "Platform/KvToolsConfig.h"
#include "framework/ui/PlainText.h"

#include "Common/KvBitmapsBin.h"
#include "Platform/KvButtonConfigDescription.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvCp1251Field.h"
#include "foundation/search/KvStringsDialog.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Graphics.h"
#include "framework/text/Cp1251.h"
#include "framework/ui/ShortcutDispatcher.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

void KvDrawEntryGreyed(QStyleOptionViewItem& AOption)
{
    AOption.palette.setColor(QPalette::Text, ColorToQColor(clGray));
    AOption.palette.setColor(QPalette::HighlightedText, ColorToQColor(clSilver));
}

namespace {

// Lets the editor colour its nodes.
class TKvToolsDelegate : public QStyledItemDelegate {
public:
    TKvToolsDelegate(TKvToolsConfig* AEditor, TKvToolsTree* ATree)
        : QStyledItemDelegate(ATree), FEditor(AEditor), FTree(ATree)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override
    {
        QStyledItemDelegate::initStyleOption(AOption, AIndex);
        if (QTreeWidgetItem* node = FTree->ItemFromIndex(AIndex))
            FEditor->MainTreeDrawItem(node, *AOption);
    }

private:
    TKvToolsConfig* FEditor;
    TKvToolsTree* FTree;
};

} // namespace

// ---------------------------------------------------------------------------------------------

TKvToolsTree::TKvToolsTree(TKvToolsConfig* AEditor) : QTreeWidget(AEditor), FEditor(AEditor)
{
    setObjectName(QStringLiteral("MainTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemChanged, this, &TKvToolsTree::NameChanged);
}

void TKvToolsTree::NameChanged(QTreeWidgetItem* ANode, int AColumn)
{
    if (AColumn != 0 || ANode != FNamedNode)
        return;
    const QString typed = ANode->text(0);
    qsizetype bad = 0;
    if (TCp1251::CanEncode(typed, &bad)) {
        FNamedNode = nullptr;
        return;
    }
    {
        const QSignalBlocker blocker(this);
        ANode->setText(0, FNameBefore);
    }
    // Told once the in-place editor has gone; then the edit opens again with what was typed.
    QTimer::singleShot(0, this, [this, ANode, typed, bad] {
        KvAcceptCp1251Field(QStringLiteral("Название"), typed);
        bool alive = false;
        for (QTreeWidgetItemIterator it(this); *it && !alive; ++it)
            alive = *it == ANode;
        if (!alive)
            return;
        setCurrentItem(ANode);
        editItem(ANode, 0);
        if (auto* line = qobject_cast<QLineEdit*>(indexWidget(indexFromItem(ANode, 0)))) {
            line->setText(typed);
            line->setSelection(int(bad), 1);
        }
    });
}

bool TKvToolsTree::edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent)
{
    QTreeWidgetItem* node = itemFromIndex(AIndex);
    const bool asked = ATrigger == AllEditTriggers || (editTriggers() & ATrigger);
    if (node && asked && state() != EditingState) {
        if (FEditor->Blocked() || !FEditor->MainTreeBeforeEdit(node))
            return false;
    }
    const bool started = QTreeWidget::edit(AIndex, ATrigger, AEvent);
    if (started && node && AIndex.column() == 0) {
        FNamedNode = node;
        FNameBefore = node->text(0);
    }
    return started;
}

void TKvToolsTree::CommitEdit()
{
    if (state() != EditingState)
        return;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TKvToolsTree::dragMoveEvent(QDragMoveEvent* AEvent)
{
    QTreeWidget::dragMoveEvent(AEvent);
    if (AEvent->source() != this || FEditor->Blocked()) {
        AEvent->ignore();
        return;
    }
    if (FEditor->MainTreeDragOver(itemAt(AEvent->position().toPoint())))
        AEvent->acceptProposedAction();
    else
        AEvent->ignore();
}

void TKvToolsTree::dropEvent(QDropEvent* AEvent)
{
    if (AEvent->source() != this || FEditor->Blocked()) {
        AEvent->ignore();
        return;
    }
    QTreeWidgetItem* target = itemAt(AEvent->position().toPoint());
    if (!FEditor->MainTreeDragOver(target)) {
        AEvent->ignore();
        return;
    }
    FEditor->MainTreeDragDrop(target);
    // The editor moved the nodes itself. An internal move offers the move alone, so any action but
    // "ignore" comes back to the view as a move, and the view would then remove the dragged node.
    AEvent->setDropAction(Qt::IgnoreAction);
    AEvent->accept();
}

void TKvToolsTree::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    QTreeWidget::mouseDoubleClickEvent(AEvent);
    FEditor->MainTreeDblClick();
}

// ---------------------------------------------------------------------------------------------

TKvToolsConfig::TKvToolsConfig(QWidget* AOwner) : QFrame(AOwner)
{
    setFrameShape(QFrame::NoFrame);
    FMainTree = new TKvToolsTree(this);
    FMainToolBar = new QToolBar(this);
    FMainToolBar->setObjectName(QStringLiteral("MainToolBar"));
    FCaptionLabel = new QLabel(this);
    FCaptionLabel->setTextFormat(Qt::PlainText);
    FCaptionLabel->setObjectName(QStringLiteral("CaptionLabel"));
    FMainPopupMenu = new QMenu(this);
    FMainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
    FMainDescriptionField = new QPlainTextEdit(this);
    FMainDescriptionField->setObjectName(QStringLiteral("MainDescriptionField"));
    FMainOptionPanel = new QFrame(this);
    FMainOptionPanel->setObjectName(QStringLiteral("MainOptionPanel"));
    // Two commands may carry one key: it runs the first of them in the list that is enabled.
    FKeys = new TShortcutDispatcher(this);
    FMainTree->hide();
    FMainToolBar->hide();
    FCaptionLabel->hide();
    FMainDescriptionField->hide();
    FMainOptionPanel->hide();
}

TKvToolsConfig::~TKvToolsConfig()
{
    // The subclass's node data goes before the tree.
    FMainTree->blockSignals(true);
}

QString TKvToolsConfig::ClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

void TKvToolsConfig::SetParent(QWidget* AParent)
{
    setParent(AParent);
    if (AParent)
        PrepareInterface();
}

void TKvToolsConfig::SetBlocked(bool AValue)
{
    FBlocked = AValue;
    if (AValue)
        MakeWarning(QStringLiteral("Конфигурирование заблокировано с компьютера ") + FIniFileOwnerName);
}

void TKvToolsConfig::SetChanged(bool AValue)
{
    FChanged = AValue;
}

void TKvToolsConfig::SetBitmapsBin(TKvBitmapsBin* AValue)
{
    FBitmapsBin = AValue;
    if (AValue)
        FMainTree->setIconSize(QSize(AValue->PictureWidth(), AValue->PictureHeight()));
}

void TKvToolsConfig::SetActive(bool AValue)
{
    if (AValue && !FBitmapsBin)
        throw EKvException(ClassName() + QStringLiteral(": не задан контейнер с картинками"));
    FActive = AValue;
}

QString TKvToolsConfig::Caption() const
{
    return FCaptionLabel->text();
}

void TKvToolsConfig::SetCaption(const QString& AValue)
{
    FCaptionLabel->setText(AValue);
}

void TKvToolsConfig::ChangeAccess(bool AAccess)
{
    FMainOptionPanel->setEnabled(AAccess && !FBlocked);
}

void TKvToolsConfig::ClearOptionsFields()
{
    FMainDescriptionField->clear();
}

void TKvToolsConfig::MakeWarning(const QString& AWarningText)
{
    QWidget* parent = FMainOptionPanel->parentWidget();
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("WarningPanel"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(FMainOptionPanel->geometry());
    FWarningLabel = new QLabel(AWarningText, panel);
    FWarningLabel->setObjectName(QStringLiteral("WarningLabel"));
    FWarningLabel->setAlignment(Qt::AlignCenter);
    FWarningLabel->setWordWrap(true);
    FWarningLabel->setAutoFillBackground(true);
    FWarningLabel->setStyleSheet(QStringLiteral("background-color: red; color: white; font-weight: bold;"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(FWarningLabel);
    panel->show();
    panel->raise();
    for (QAction* action : FMainActionList)
        action->setEnabled(false);
    FMainTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FMainOptionPanel->setEnabled(false);
}

void TKvToolsConfig::PrepareInterface()
{
    if (!FLaidOut) {
        FLaidOut = true;
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        FMainToolBar->setIconSize(QSize(16, 16));
        FMainToolBar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(FMainToolBar, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { FMainPopupMenu->popup(FMainToolBar->mapToGlobal(p)); });
        layout->addWidget(FMainToolBar);

        FSplitter = new QSplitter(Qt::Horizontal, this);
        FSplitter->setObjectName(QStringLiteral("MainSplitter"));
        FSplitter->setHandleWidth(3);
        FSplitter->setChildrenCollapsible(false);
        connect(FSplitter, &QSplitter::splitterMoved, this, [this] {
            FTreeWidth = FMainTree->width();
            MainTreeWidthChange();
        });
        layout->addWidget(FSplitter, 1);

        FMainTree->setParent(FSplitter);
        FMainTree->setMinimumWidth(20);
        FMainTree->setRootIsDecorated(true);
        FMainTree->setSelectionBehavior(QAbstractItemView::SelectRows);
        FMainTree->setDragEnabled(true);
        FMainTree->setAcceptDrops(true);
        FMainTree->setDragDropMode(QAbstractItemView::InternalMove);
        FMainTree->setDefaultDropAction(Qt::MoveAction);
        FMainTree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        FMainTree->setContextMenuPolicy(Qt::CustomContextMenu);
        FMainTree->setItemDelegate(new TKvToolsDelegate(this, FMainTree));
        connect(FMainTree, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { FMainPopupMenu->popup(FMainTree->viewport()->mapToGlobal(p)); });
        connect(FMainTree, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem* current, QTreeWidgetItem*) { MainTreeOnChange(current); });
        FSplitter->addWidget(FMainTree);

        FClientPanel = new QWidget(FSplitter);
        FClientPanel->setObjectName(QStringLiteral("ClientPanel"));
        auto* client = new QHBoxLayout(FClientPanel);
        client->setContentsMargins(0, 0, 0, 0);
        client->setSpacing(0);
        FOptionHolder = new QWidget(FClientPanel);
        FOptionHolder->setObjectName(QStringLiteral("OptionHolder"));
        FOptionHolder->setFixedWidth(270);
        FMainOptionPanel->setParent(FOptionHolder);
        FMainOptionPanel->setFrameShape(QFrame::Panel);
        FMainOptionPanel->setFrameShadow(QFrame::Raised);
        FMainOptionPanel->setGeometry(10, 0, 230, 150);
        FMainOptionPanel->installEventFilter(this);
        FCaptionLabel->setParent(FOptionHolder);
        FCaptionLabel->setGeometry(10, 155, 230, 20);
        client->addWidget(FOptionHolder);
        FMainDescriptionField->setParent(FClientPanel);
        FMainDescriptionField->setReadOnly(true);
        // The text area paints with the base colour: the button face goes there.
        QPalette face = FMainDescriptionField->palette();
        face.setColor(QPalette::Base, face.color(QPalette::Button));
        FMainDescriptionField->setPalette(face);
        FMainDescriptionField->viewport()->installEventFilter(this);
        FMainDescriptionField->setMinimumWidth(1);
        client->addWidget(FMainDescriptionField, 1);
        FSplitter->addWidget(FClientPanel);
        // The tree keeps its width, 200 pixels until the user drags the splitter, while there is
        // room for it and the option fields; the description gives way first, then the tree down
        // to its minimum, and the option fields with their buttons stay whole (the master-detail
        // window's two editors share one panel; the splitter stops where the fields begin).
        FSplitter->setStretchFactor(0, 0);
        FSplitter->setStretchFactor(1, 1);
        FSplitter->setSizes({200, 600});
        FSplitter->installEventFilter(this);
        FMainTree->installEventFilter(this);
        for (QWidget* w : QList<QWidget*>{FMainTree, FMainToolBar, FCaptionLabel, FMainDescriptionField,
                                           FMainOptionPanel})
            w->show();
    }
    PrepareMainImageList();
    PrepareActions();
    PrepareTools();
    // The option fields are laid out again.
    for (QWidget* child : FMainOptionPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    PrepareOptionPanel();
    OptionPanelResize();
}

void TKvToolsConfig::PrepareTools()
{
    FMainToolBar->clear();
    FMainPopupMenu->clear();
}

void TKvToolsConfig::PrepareActions()
{
    for (QAction* action : FMainActionList)
        delete action;
    FMainActionList.clear();
}

void TKvToolsConfig::PrepareMainImageList()
{
    FMainImageList.clear();
}

QAction* TKvToolsConfig::AddAction(const QString& AName, const QString& ACaption, const QString& AHint,
                                   int AImageIndex, const QString& AShortCut)
{
    auto* action = new QAction(ACaption, this);
    action->setObjectName(AName);
    if (ACaption == QLatin1String("-"))
        action->setSeparator(true);
    action->setToolTip(KvPlainToolTip(AHint));
    action->setStatusTip(AHint);
    if (AImageIndex >= 0 && AImageIndex < FMainImageList.size())
        action->setIcon(FMainImageList.at(AImageIndex));
    if (!AShortCut.isEmpty())
        action->setShortcut(QKeySequence(AShortCut));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    FMainActionList.append(action);
    FKeys->Add(action);
    return action;
}

void TKvToolsConfig::OnTriggered(QAction* AAction, const std::function<void()>& ARun)
{
    // A tool button takes no focus and a key of the editor reaches it from inside the in-place
    // edit: the typed name is taken first, else saving or applying would write the old one and
    // the edit would end later, after the editor counted as saved.
    KvConnect(AAction, &QAction::triggered, this, [this, ARun](bool) {
        FMainTree->CommitEdit();
        ARun();
    });
}

void TKvToolsConfig::DisableActionsWhileBlocked()
{
    if (Blocked())
        for (QAction* action : FMainActionList)
            action->setEnabled(false);
}

void TKvToolsConfig::PlaceActions(const std::function<bool(QAction*)>& APlace)
{
    for (QAction* action : FMainActionList) {
        if (action->isSeparator()) {
            FMainToolBar->addSeparator();
            FMainPopupMenu->addSeparator();
            continue;
        }
        if (APlace && APlace(action))
            continue;
        FMainToolBar->addAction(action);
        FMainPopupMenu->addAction(action);
    }
}

void TKvToolsConfig::AddPictures(std::initializer_list<const char*> ANames)
{
    for (const char* name : ANames)
        FMainImageList.append(KvAdminPicture(QString::fromLatin1(name)));
}

TKvComboEdit* TKvToolsConfig::AddOptionField(const QString& AName, int ATop, const QString& ACaption,
                                             const QString& AHint, const QString& APicture,
                                             const std::function<void()>& AChoose)
{
    auto* edit = new TKvComboEdit(FMainOptionPanel);
    edit->setObjectName(AName);
    edit->SetEditType(TKvComboEdit::etComplex);
    edit->SetCaption(ACaption);
    edit->setToolTip(KvPlainToolTip(AHint));
    edit->Edit()->setReadOnly(true);
    edit->Edit()->setBackgroundRole(QPalette::Button);
    edit->Button()->setIcon(KvAdminPicture(APicture));
    edit->setGeometry(130, ATop, 160, 21);
    KvSetOptionTag(edit, -1);
    edit->OnExecute = [AChoose](QObject*) { AChoose(); };
    edit->show();
    return edit;
}

QTreeWidgetItem* TKvToolsConfig::SelectedNode() const
{
    return FMainTree->currentItem();
}

QAction* TKvToolsConfig::Action(const QString& AName) const
{
    for (QAction* action : FMainActionList)
        if (action->objectName() == AName)
            return action;
    return nullptr;
}

void TKvToolsConfig::SetTreeWidth(int AWidth)
{
    FTreeWidth = std::max(AWidth, FMainTree ? FMainTree->minimumWidth() : 0);
    if (FSplitter) {
        const QList<int> sizes = FSplitter->sizes();
        const int total = std::max(sizes.value(0) + sizes.value(1), FTreeWidth + 300);
        FSplitter->setSizes({FTreeWidth, total - FTreeWidth});
    }
}

bool TKvToolsConfig::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == FMainOptionPanel && AEvent->type() == QEvent::Resize)
        OptionPanelResize();
    if (FSplitter && AEvent->type() == QEvent::Resize) {
        const int fields = FClientPanel->minimumSizeHint().width();
        const int total = FSplitter->width() - FSplitter->handleWidth();
        if (AObject == FMainTree && total - FMainTree->width() > fields)
            FTreeWidth = FMainTree->width();
        if (AObject == FSplitter) {
            const int tree = std::max(FMainTree->minimumWidth(), std::min(FTreeWidth, total - fields));
            if (tree != FMainTree->width() && total > tree)
                FSplitter->setSizes({tree, total - tree});
        }
    }
    if (AObject == FMainDescriptionField->viewport() && AEvent->type() == QEvent::MouseButtonDblClick) {
        MainDescriptionFieldDblClick();
        return true;
    }
    return QFrame::eventFilter(AObject, AEvent);
}

bool TKvToolsConfig::Request(const QString& ARequest)
{
    return Dialogs().MessageBox(QStringLiteral("Запрос"), ARequest, mbYes | mbNo, mtConfirmation) == mrYes;
}

bool TKvToolsConfig::EditStrings(QString& AText)
{
    QDialog form(window());
    form.setObjectName(QStringLiteral("frmEditStrings"));
    form.setWindowTitle(QStringLiteral("Редактирование"));
    form.resize(400, 300);
    auto* layout = new QVBoxLayout(&form);
    auto* memo = new QPlainTextEdit(&form);
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setPlainText(AText);
    layout->addWidget(memo, 1);
    auto* panel = new TKvComPanel(&form);
    layout->addWidget(panel);
    // A text the configuration file cannot hold is refused while the editor is open.
    panel->OnOkClick = [&form, memo](QObject*) {
        if (KvAcceptCp1251Field(QStringLiteral("Описание"), memo->toPlainText().split(QLatin1Char('\n')), memo))
            form.done(mrOk);
    };
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    AText = memo->toPlainText();
    return true;
}

bool TKvToolsConfig::ChooseString(int& AIndex, QStringList& AValues, const QString& ACaption)
{
    TKvStringsDialog dialog(this);
    return dialog.ChooseString(AIndex, AValues, ACaption);
}

void TKvToolsConfig::MainTreeWidthChange()
{
    SetChanged(true);
}

void TKvToolsConfig::OptionPanelResize()
{
    if (!FOptionHolder)
        return;
    FOptionHolder->setFixedWidth(FMainOptionPanel->width() + 20);
    // The caption stands under the option panel, however tall the panel grew, and the holder keeps
    // room for both.
    FCaptionLabel->setGeometry(10, FMainOptionPanel->geometry().bottom() + 6, FMainOptionPanel->width(), 20);
    FOptionHolder->setMinimumHeight(FCaptionLabel->geometry().bottom() + 1);
}

QTreeWidgetItem* TKvToolsConfig::InsertNode(QTreeWidgetItem* AParent, int AIndex, const QString& AText)
{
    auto* node = new QTreeWidgetItem(QStringList{AText});
    node->setFlags(node->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    if (AParent) {
        if (AIndex < 0 || AIndex > AParent->childCount())
            AIndex = AParent->childCount();
        AParent->insertChild(AIndex, node);
    } else {
        if (AIndex < 0 || AIndex > FMainTree->topLevelItemCount())
            AIndex = FMainTree->topLevelItemCount();
        FMainTree->insertTopLevelItem(AIndex, node);
    }
    MainTreeNodeAdded(node);
    return node;
}

void TKvToolsConfig::DeleteNode(QTreeWidgetItem* ANode)
{
    if (!ANode)
        return;
    while (ANode->childCount() > 0)
        DeleteNode(ANode->child(ANode->childCount() - 1));
    MainTreeDeletion(ANode);
    delete ANode;
}

void TKvToolsConfig::ClearTree()
{
    while (FMainTree->topLevelItemCount() > 0)
        DeleteNode(FMainTree->topLevelItem(FMainTree->topLevelItemCount() - 1));
}

int TKvToolsConfig::NodeIndex(QTreeWidgetItem* ANode)
{
    if (!ANode)
        return -1;
    if (QTreeWidgetItem* parent = ANode->parent())
        return parent->indexOfChild(ANode);
    return ANode->treeWidget() ? ANode->treeWidget()->indexOfTopLevelItem(ANode) : -1;
}

void TKvToolsConfig::MoveNodeBefore(QTreeWidgetItem* ANode, QTreeWidgetItem* ABefore)
{
    if (!ANode || !ABefore || ANode == ABefore)
        return;
    const bool blocked = FMainTree->blockSignals(true);
    QTreeWidgetItem* current = FMainTree->currentItem();
    if (QTreeWidgetItem* parent = ANode->parent())
        parent->takeChild(parent->indexOfChild(ANode));
    else
        FMainTree->takeTopLevelItem(FMainTree->indexOfTopLevelItem(ANode));
    const int index = NodeIndex(ABefore);
    if (QTreeWidgetItem* parent = ABefore->parent())
        parent->insertChild(index, ANode);
    else
        FMainTree->insertTopLevelItem(index, ANode);
    FMainTree->setCurrentItem(current);
    FMainTree->blockSignals(blocked);
}

bool TKvToolsConfig::MainTreeBeforeEdit(QTreeWidgetItem* ANode)
{
    if (ANode->text(0) == QLatin1String("-"))
        return false;
    SetChanged(true);
    return true;
}

static int NodeLevel(QTreeWidgetItem* ANode)
{
    int level = 0;
    for (QTreeWidgetItem* p = ANode->parent(); p; p = p->parent())
        ++level;
    return level;
}

bool TKvToolsConfig::MainTreeDragOver(QTreeWidgetItem* ATarget)
{
    QTreeWidgetItem* selected = FMainTree->currentItem();
    return !(ATarget && selected && NodeLevel(ATarget) != NodeLevel(selected));
}

void TKvToolsConfig::MainTreeDragDrop(QTreeWidgetItem* ATarget)
{
    QTreeWidgetItem* selected = FMainTree->currentItem();
    if (!ATarget || !selected || ATarget == selected)
        return;
    if (NodeIndex(ATarget) == NodeIndex(selected) + 1)
        MoveNodeBefore(ATarget, selected);
    else
        MoveNodeBefore(selected, ATarget);
    SetChanged(true);
}

void TKvToolsConfig::SaveChanges()
{
    FMainTree->CommitEdit();
    SetChanged(false);
}

// ---------------------------------------------------------------------------------------------

QIcon KvAdminPicture(const QString& AName)
{
    // Each command of the editors by its picture name, and the icon theme's picture for it.
    static const QHash<QString, QString> pictures = {
        {QStringLiteral("ADMIN_EDIT_NAME"), QStringLiteral("edit-rename")},
        {QStringLiteral("ADMIN_ADD"), QStringLiteral("list-add")},
        {QStringLiteral("ADMIN_DELIMITER"), QStringLiteral("insert-horizontal-rule")},
        {QStringLiteral("ADMIN_DELL"), QStringLiteral("edit-delete")},
        {QStringLiteral("ADMIN_DELL_EM_ALL"), QStringLiteral("edit-clear-all")},
        {QStringLiteral("ADMIN_STANDARD"), QStringLiteral("view-list-text")},
        {QStringLiteral("ADMIN_CALL_EDITOR"), QStringLiteral("document-edit")},
        {QStringLiteral("ADMIN_SOURCE_EDIT"), QStringLiteral("format-text-code")},
        {QStringLiteral("ADMIN_APPLY"), QStringLiteral("dialog-ok-apply")},
        {QStringLiteral("ADMIN_EDIT_BUTTON_DESCRIPTION"), QStringLiteral("document-properties")},
        {QStringLiteral("ADMIN_COPY_TO_CLIPBOARD"), QStringLiteral("edit-copy")},
        {QStringLiteral("ADMIN_PASTE_FROM_CLIPBOARD"), QStringLiteral("edit-paste")},
        {QStringLiteral("ADMIN_BUTTON_CUT"), QStringLiteral("edit-cut")},
        {QStringLiteral("ADMIN_WINDOW_ROLES"), QStringLiteral("user-group-properties")},
        {QStringLiteral("ADMIN_BUTTON_ROLES"), QStringLiteral("user-properties")},
        {QStringLiteral("ADMIN_BUTTON_PROCEDURE_SELECT"), QStringLiteral("overflow-menu")},
        {QStringLiteral("ADMIN_BUTTON_SWITCH_SELECT"), QStringLiteral("overflow-menu")},
        {QStringLiteral("ADMIN_BUTTON_HOTKEY_SELECT"), QStringLiteral("overflow-menu")},
        {QStringLiteral("ADMIN_BUTTON_PICTURE_SELECT"), QStringLiteral("overflow-menu")},
        {QStringLiteral("ADMIN_GROUP"), QStringLiteral("folder")},
        // The menu editor's.
        {QStringLiteral("MENU_CONFIG__ADD_GROUP"), QStringLiteral("folder-new")},
        {QStringLiteral("MENU_CONFIG__ADD_ITEM"), QStringLiteral("list-add")},
        {QStringLiteral("MENU_CONFIG__ADD_DELIMITER"), QStringLiteral("insert-horizontal-rule")},
        {QStringLiteral("MENU_CONFIG__DELETE"), QStringLiteral("edit-delete")},
        {QStringLiteral("MENU_CONFIG__STANDARD"), QStringLiteral("view-list-text")},
        {QStringLiteral("MENU_CONFIG__BUILD_MENU"), QStringLiteral("run-build")},
        {QStringLiteral("MENU_CONFIG__IMPORT_INI_FILE"), QStringLiteral("document-import")},
        {QStringLiteral("MENU_CONFIG__RUN"), QStringLiteral("media-playback-start")},
        {QStringLiteral("MENU_CONFIG__EDIT_NAME"), QStringLiteral("edit-rename")},
        {QStringLiteral("MENU_CONFIG__EDIT_DESCRIPTION"), QStringLiteral("document-properties")},
        {QStringLiteral("MENU_CONFIG_ENVIRONMENT"), QStringLiteral("code-context")},
        {QStringLiteral("MENU_CONFIG_METASCRIPT"), QStringLiteral("text-x-script")},
        {QStringLiteral("MENU_CONFIG__RUN_DESIGN"), QStringLiteral("configure")},
        {QStringLiteral("MENU_CONFIG__COPY_WINDOW"), QStringLiteral("window-duplicate")},
        {QStringLiteral("MENU_CONFIG__COPY_ITEM"), QStringLiteral("edit-duplicate")},
        {QStringLiteral("MENU_CONFIG__PROCEDRUE"), QStringLiteral("overflow-menu")},
        {QStringLiteral("MENU_CONFIG__SWITCH"), QStringLiteral("overflow-menu")},
        {QStringLiteral("MENU_CONFIG__PARAMETERS"), QStringLiteral("overflow-menu")},
        {QStringLiteral("MENU_CONFIG__FILE_COUNT"), QStringLiteral("document-multiple")},
    };
    const QString name = pictures.value(AName.toUpper());
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}
