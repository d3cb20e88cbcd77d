#include "Platform/KvToolsConfig.h"

#include "Common/KvBitmapsBin.h"
#include "Platform/KvButtonConfigDescription.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvStringsDialog.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"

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
#include <QToolButton>
#include <QVBoxLayout>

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
}

bool TKvToolsTree::edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent)
{
    QTreeWidgetItem* node = itemFromIndex(AIndex);
    const bool asked = ATrigger == AllEditTriggers || (editTriggers() & ATrigger);
    if (node && asked && state() != EditingState) {
        if (FEditor->Blocked() || !FEditor->MainTreeBeforeEdit(node))
            return false;
    }
    return QTreeWidget::edit(AIndex, ATrigger, AEvent);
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
    // The editor moved the nodes itself: the view must not remove the source.
    AEvent->setDropAction(Qt::CopyAction);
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
    FCaptionLabel->setObjectName(QStringLiteral("CaptionLabel"));
    FMainPopupMenu = new QMenu(this);
    FMainPopupMenu->setObjectName(QStringLiteral("MainPopupMenu"));
    FMainDescriptionField = new QPlainTextEdit(this);
    FMainDescriptionField->setObjectName(QStringLiteral("MainDescriptionField"));
    FMainOptionPanel = new QFrame(this);
    FMainOptionPanel->setObjectName(QStringLiteral("MainOptionPanel"));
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
        connect(FSplitter, &QSplitter::splitterMoved, this, [this] { MainTreeWidthChange(); });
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
        FMainDescriptionField->setBackgroundRole(QPalette::Button);
        FMainDescriptionField->viewport()->installEventFilter(this);
        client->addWidget(FMainDescriptionField, 1);
        FSplitter->addWidget(FClientPanel);
        FSplitter->setSizes({200, 600});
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
    action->setToolTip(AHint);
    action->setStatusTip(AHint);
    if (AImageIndex >= 0 && AImageIndex < FMainImageList.size())
        action->setIcon(FMainImageList.at(AImageIndex));
    if (!AShortCut.isEmpty())
        action->setShortcut(QKeySequence(AShortCut));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    FMainActionList.append(action);
    return action;
}

void TKvToolsConfig::OnTriggered(QAction* AAction, const std::function<void()>& ARun)
{
    KvConnect(AAction, &QAction::triggered, this, [ARun](bool) { ARun(); });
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
    edit->setToolTip(AHint);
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

bool TKvToolsConfig::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == FMainOptionPanel && AEvent->type() == QEvent::Resize)
        OptionPanelResize();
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
    SetChanged(false);
}

// ---------------------------------------------------------------------------------------------

QIcon KvAdminPicture(const QString& AName)
{
    struct TGlyph {
        const char* Name;
        QRgb Colour;
        const char* Text;
    };
    static const TGlyph glyphs[] = {
        {"ADMIN_EDIT_NAME", 0x2060c0, "A"},
        {"ADMIN_ADD", 0x208020, "+"},
        {"ADMIN_DELIMITER", 0x606060, "|"},
        {"ADMIN_DELL", 0xc02020, "x"},
        {"ADMIN_DELL_EM_ALL", 0x901010, "X"},
        {"ADMIN_STANDARD", 0x208080, "S"},
        {"ADMIN_CALL_EDITOR", 0x805020, "F"},
        {"ADMIN_SOURCE_EDIT", 0x604090, "C"},
        {"ADMIN_APPLY", 0x10a010, "v"},
        {"ADMIN_EDIT_BUTTON_DESCRIPTION", 0x2060c0, "D"},
        {"ADMIN_COPY_TO_CLIPBOARD", 0x404080, "c"},
        {"ADMIN_PASTE_FROM_CLIPBOARD", 0x404080, "p"},
        {"ADMIN_BUTTON_CUT", 0x404080, "%"},
        {"ADMIN_WINDOW_ROLES", 0xa06000, "R"},
        {"ADMIN_BUTTON_ROLES", 0xa06000, "r"},
        {"ADMIN_BUTTON_PROCEDURE_SELECT", 0x505050, "."},
        {"ADMIN_BUTTON_SWITCH_SELECT", 0x505050, "."},
        {"ADMIN_BUTTON_HOTKEY_SELECT", 0x505050, "."},
        {"ADMIN_BUTTON_PICTURE_SELECT", 0x505050, "."},
        {"ADMIN_GROUP", 0xc0a000, "G"},
        // The menu editor's.
        {"MENU_CONFIG__ADD_GROUP", 0xc0a000, "G"},
        {"MENU_CONFIG__ADD_ITEM", 0x208020, "+"},
        {"MENU_CONFIG__ADD_DELIMITER", 0x606060, "-"},
        {"MENU_CONFIG__DELETE", 0xc02020, "x"},
        {"MENU_CONFIG__STANDARD", 0x208080, "S"},
        {"MENU_CONFIG__BUILD_MENU", 0x10a010, "v"},
        {"MENU_CONFIG__IMPORT_INI_FILE", 0x805020, "i"},
        {"MENU_CONFIG__RUN", 0x10a010, ">"},
        {"MENU_CONFIG__EDIT_NAME", 0x2060c0, "A"},
        {"MENU_CONFIG__EDIT_DESCRIPTION", 0x2060c0, "D"},
        {"MENU_CONFIG_ENVIRONMENT", 0x604090, "E"},
        {"MENU_CONFIG_METASCRIPT", 0x604090, "s"},
        {"MENU_CONFIG__RUN_DESIGN", 0x805020, "*"},
        {"MENU_CONFIG__COPY_WINDOW", 0x404080, "c"},
        {"MENU_CONFIG__COPY_ITEM", 0x404080, "m"},
        {"MENU_CONFIG__PROCEDRUE", 0x505050, "."},
        {"MENU_CONFIG__SWITCH", 0x505050, "."},
        {"MENU_CONFIG__PARAMETERS", 0x505050, "."},
        {"MENU_CONFIG__FILE_COUNT", 0x505050, "#"},
    };
    static QHash<QString, QIcon> cache;
    const QString key = AName.toUpper();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QIcon icon;
    for (const TGlyph& g : glyphs) {
        if (key != QLatin1String(g.Name))
            continue;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(g.Colour));
        painter.setBrush(QColor(g.Colour).lighter(170));
        painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(g.Text));
        painter.end();
        icon = QIcon(pixmap);
        break;
    }
    cache.insert(key, icon);
    return icon;
}
