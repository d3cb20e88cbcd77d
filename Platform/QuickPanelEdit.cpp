#include "Platform/QuickPanelEdit.h"
#include "framework/ui/PlainText.h"

#include "Common/KvBitmapsBin.h"
#include "Common/UlvoUserProfileEdit.h"
#include "Platform/ChooseMenuItem.h"
#include "data/KvMenuDataSet.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kCodeRole = Qt::UserRole;
constexpr int kPictureRole = Qt::UserRole + 1;
const QString kSeparatorText = QStringLiteral("Разделитель");

} // namespace

// ---- the tree ----

TKvQuickPanelTree::TKvQuickPanelTree(QWidget* AParent) : QTreeWidget(AParent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
}

void TKvQuickPanelTree::MoveNode(QTreeWidgetItem* ADragged, QTreeWidgetItem* ATarget)
{
    if (!ADragged || !ATarget || ADragged == ATarget)
        return;
    const int from = indexOfTopLevelItem(ADragged);
    const int to = indexOfTopLevelItem(ATarget);
    if (from < 0 || to < 0)
        return;
    if (to == from + 1) {
        // The target directly follows: it goes before the dragged node.
        takeTopLevelItem(to);
        insertTopLevelItem(from, ATarget);
    } else {
        takeTopLevelItem(from);
        insertTopLevelItem(indexOfTopLevelItem(ATarget), ADragged);
    }
    setCurrentItem(ADragged);
}

void TKvQuickPanelTree::dragMoveEvent(QDragMoveEvent* AEvent)
{
    AEvent->acceptProposedAction();
}

void TKvQuickPanelTree::dropEvent(QDropEvent* AEvent)
{
    AEvent->setDropAction(Qt::IgnoreAction);
    AEvent->accept();
    MoveNode(currentItem(), itemAt(AEvent->position().toPoint()));
}

// ---- the editor ----

TfrmQuickPanelEdit::TfrmQuickPanelEdit(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmQuickPanelEdit"));
    setWindowTitle(QStringLiteral("Настройка панели быстрого доступа"));
    resize(696, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto action = [this](const char* name, const QString& caption, const QString& hint, const QKeySequence& key) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(KvPlainToolTip(hint));
        a->setStatusTip(hint);
        if (!key.isEmpty())
            a->setShortcut(key);
        addAction(a);
        return a;
    };
    FUi.ChooseMenuItemAction = action("ChooseMenuItemAction", QStringLiteral("Пункт меню"),
                                      QStringLiteral("Выбрать ссылку на пункт меню"), QKeySequence(Qt::Key_F3));
    FUi.ChoosePictureAction = action("ChoosePictureAction", QStringLiteral("Картинка"),
                                     QStringLiteral("Выбрать картинку для кнопки"), QKeySequence(Qt::Key_F4));
    FUi.AddButtonAction =
        action("AddButton", QStringLiteral("Добавить"), QStringLiteral("Добавить кнопку"), QKeySequence(Qt::Key_F2));
    FUi.ActionAddDelimiter = action("ActionAddDelimiter", QStringLiteral("Добавить разделитель"),
                                    QStringLiteral("Добавить разделитель"), QKeySequence(Qt::CTRL | Qt::Key_F2));
    FUi.DellButon =
        action("DellButon", QStringLiteral("Удалить"), QStringLiteral("Удалить кнопку"), QKeySequence(Qt::Key_F8));
    FUi.actDragMode = action("actDragMode", QStringLiteral("Перетаскивание"),
                             QStringLiteral("Разрешить перетаскивать панель"), QKeySequence());
    FUi.actDragMode->setCheckable(true);
    FUi.actAlign = action("actAlign", QStringLiteral("Выравнивание"), QStringLiteral("Выравнивание"),
                          QKeySequence(Qt::CTRL | Qt::Key_T));
    FUi.actTop = action("actTop", QStringLiteral("Сверху"), QStringLiteral("Сверху"), QKeySequence());
    FUi.actRight = action("actRight", QStringLiteral("Справа"), QStringLiteral("Справа"), QKeySequence());
    FUi.actBottom = action("actBottom", QStringLiteral("Снизу "), QStringLiteral("Снизу "), QKeySequence());
    FUi.actLeft = action("actLeft", QStringLiteral("Слева"), QStringLiteral("Слева"), QKeySequence());
    for (QAction* a : {FUi.actTop, FUi.actRight, FUi.actBottom, FUi.actLeft})
        a->setCheckable(true);

    FUi.ToolBar = new QToolBar(this);
    FUi.ToolBar->setObjectName(QStringLiteral("ToolBar"));
    FUi.ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FUi.ToolBar->addActions({FUi.ChooseMenuItemAction, FUi.ChoosePictureAction, FUi.AddButtonAction,
                             FUi.ActionAddDelimiter, FUi.DellButon});
    FUi.ToolBar->addSeparator();
    FUi.ToolBar->addActions({FUi.actDragMode, FUi.actAlign});
    layout->addWidget(FUi.ToolBar);
    // Wide enough for every command of the tool bar, none behind its overflow arrow.
    resize(qMax(width(), FUi.ToolBar->sizeHint().width()), height());

    FUi.PopupMenu = new QMenu(this);
    FUi.PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    FUi.PopupMenu->addActions({FUi.ChooseMenuItemAction, FUi.ChoosePictureAction, FUi.AddButtonAction,
                               FUi.ActionAddDelimiter, FUi.DellButon});
    FUi.PopupMenu->addSeparator();
    FUi.PopupMenu->addAction(FUi.actDragMode);
    QMenu* placement = FUi.PopupMenu->addMenu(QStringLiteral("Расположение"));
    placement->addActions({FUi.actTop, FUi.actRight, FUi.actBottom, FUi.actLeft});

    FUi.TreeView = new TKvQuickPanelTree(this);
    FUi.TreeView->setObjectName(QStringLiteral("TreeView"));
    FUi.TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(FUi.TreeView, 1);
    FUi.ComPanel = new TKvComPanel(this);
    FUi.ComPanel->setObjectName(QStringLiteral("ComPanel"));
    layout->addWidget(FUi.ComPanel);

    KvConnect(FUi.TreeView, &QWidget::customContextMenuRequested, this,
              [this](const QPoint& p) { FUi.PopupMenu->popup(FUi.TreeView->viewport()->mapToGlobal(p)); });
    KvConnect(FUi.TreeView, &QTreeWidget::currentItemChanged, this, [this](auto&&...) { UpdateActions(); });
    KvConnect(FUi.ChooseMenuItemAction, &QAction::triggered, this, [this](bool) { ChooseMenuItem(); });
    KvConnect(FUi.ChoosePictureAction, &QAction::triggered, this, [this](bool) { ChoosePicture(); });
    KvConnect(FUi.AddButtonAction, &QAction::triggered, this, [this](bool) { AddButton(); });
    KvConnect(FUi.ActionAddDelimiter, &QAction::triggered, this, [this](bool) { AddDelimiter(); });
    KvConnect(FUi.DellButon, &QAction::triggered, this, [this](bool) { DeleteButton(); });
    KvConnect(FUi.actDragMode, &QAction::triggered, this, [this](bool) { ToggleDragMode(); });
    KvConnect(FUi.actAlign, &QAction::triggered, this, [this](bool) { RotateAlign(); });
    KvConnect(FUi.actTop, &QAction::triggered, this, [this](bool) { SetAlign(qaTop); });
    KvConnect(FUi.actRight, &QAction::triggered, this, [this](bool) { SetAlign(qaRight); });
    KvConnect(FUi.actBottom, &QAction::triggered, this, [this](bool) { SetAlign(qaBottom); });
    KvConnect(FUi.actLeft, &QAction::triggered, this, [this](bool) { SetAlign(qaLeft); });
    UpdateActions();
}

int TfrmQuickPanelEdit::NodeCode(const QTreeWidgetItem* ANode)
{
    return ANode ? ANode->data(0, kCodeRole).toInt() : -1;
}

int TfrmQuickPanelEdit::NodePicture(const QTreeWidgetItem* ANode)
{
    bool ok = false;
    const int index = ANode ? ANode->data(0, kPictureRole).toInt(&ok) : -1;
    return ok ? index : -1;
}

void TfrmQuickPanelEdit::SetNodePicture(QTreeWidgetItem* ANode, int APicture)
{
    ANode->setData(0, kPictureRole, APicture);
    if (FBitmapsBin && APicture >= 0 && APicture < FBitmapsBin->Count()) {
        ANode->setIcon(0, QIcon(FBitmapsBin->GetPixmap(APicture)));
    } else if (FBitmapsBin) {
        // Room for a picture all the same: the captions of the entries stand in one column.
        QPixmap blank(FBitmapsBin->PictureWidth(), FBitmapsBin->PictureHeight());
        blank.fill(Qt::transparent);
        ANode->setIcon(0, QIcon(blank));
    } else {
        ANode->setIcon(0, QIcon());
    }
}

QTreeWidgetItem* TfrmQuickPanelEdit::NewNode(const QString& AText, int ACode, int APicture)
{
    auto* node = new QTreeWidgetItem(QStringList{AText});
    node->setFlags((node->flags() | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled) & ~Qt::ItemIsEditable);
    node->setData(0, kCodeRole, ACode);
    SetNodePicture(node, APicture);
    FUi.TreeView->addTopLevelItem(node);
    return node;
}

void TfrmQuickPanelEdit::UpdateActions()
{
    QTreeWidgetItem* node = FUi.TreeView->currentItem();
    const bool entry = node && node->text(0) != kSeparatorText;
    FUi.ChooseMenuItemAction->setEnabled(entry);
    FUi.ChoosePictureAction->setEnabled(entry);
}

void TfrmQuickPanelEdit::SetAlign(TKvQuickPanelAlign AValue)
{
    FAlign = AValue;
    FUi.actTop->setChecked(AValue == qaTop);
    FUi.actRight->setChecked(AValue == qaRight);
    FUi.actBottom->setChecked(AValue == qaBottom);
    FUi.actLeft->setChecked(AValue == qaLeft);
}

void TfrmQuickPanelEdit::RotateAlign()
{
    switch (FAlign) {
    case qaTop:
        SetAlign(qaRight);
        break;
    case qaRight:
        SetAlign(qaBottom);
        break;
    case qaBottom:
        SetAlign(qaLeft);
        break;
    case qaLeft:
        SetAlign(qaTop);
        break;
    }
}

void TfrmQuickPanelEdit::ToggleDragMode()
{
    FDockable = !FDockable;
    FUi.actDragMode->setChecked(FDockable);
}

void TfrmQuickPanelEdit::Tune()
{
    FUi.TreeView->clear();
    if (!FQuickPanel)
        return;
    FBitmapsBin = FQuickPanel->BitmapsBin();
    for (QAction* button : FQuickPanel->Buttons()) {
        if (FQuickPanel->IsActionButton(button))
            continue;
        if (button->isSeparator())
            NewNode(kSeparatorText, -1, -1);
        else
            NewNode(button->text(), TKvQuickPanel::ButtonCode(button), TKvQuickPanel::ButtonPicture(button));
    }
    FDockable = FQuickPanel->Dockable();
    FUi.actDragMode->setChecked(FDockable);
    SetAlign(FQuickPanel->Align());
    UpdateActions();
}

bool TfrmQuickPanelEdit::RunEdit()
{
    if (FQuickPanel) {
        FMenu = FQuickPanel->MainMenu();
        FBitmapsBin = FQuickPanel->BitmapsBin();
        QPointer<TKvQuickPanel> bar(FQuickPanel);
        FButtonProcedrue = [bar](QObject* Sender) {
            if (bar)
                bar->UserButtonClick(Sender);
        };
    }
    return Dialogs().ExecModal(this) == mrOk;
}

void TfrmQuickPanelEdit::Apply()
{
    if (!FQuickPanel)
        return;
    FQuickPanel->ClearButtons();
    const int count = FUi.TreeView->topLevelItemCount();
    // The nodes from the last to the first, each before those already there: in tree order.
    QList<QTreeWidgetItem*> kept;
    for (int i = count - 1; i >= 0; --i) {
        QTreeWidgetItem* node = FUi.TreeView->topLevelItem(i);
        if (NodeCode(node) == -1 && (i == 0 || i == count - 1))
            continue;
        kept.prepend(node);
    }
    for (QTreeWidgetItem* node : kept) {
        if (NodeCode(node) == -1)
            FQuickPanel->AddSeparatorButton();
        else
            FQuickPanel->AddMenuButton(NodeCode(node), node->text(0), NodePicture(node), FButtonProcedrue);
    }
    FQuickPanel->SetAlign(FAlign);
    FQuickPanel->SetDockable(FDockable);
    FQuickPanel->Prepare();
}

void TfrmQuickPanelEdit::AddButton()
{
    QTreeWidgetItem* node = NewNode(QString(), 0, -1);
    FUi.TreeView->setCurrentItem(node);
    if (!ChooseMenuItem())
        delete node;
}

bool TfrmQuickPanelEdit::ChooseMenuItem()
{
    QTreeWidgetItem* node = FUi.TreeView->currentItem();
    if (!node || !FMenu)
        return false;
    int code = NodeCode(node);
    if (!TChooseMenuItem::Choose(code, FMenu, QString(), false, this))
        return false;
    if (!FMenu->LocateCode(code))
        return false;
    node->setData(0, kCodeRole, code);
    node->setText(0, FMenu->Group() + QStringLiteral(" - ") + FMenu->Name());
    SetNodePicture(node, FBitmapsBin ? FBitmapsBin->GetIndexByName(QStringLiteral("MAIN_MENU_PIC_") + FMenu->RunType())
                                     : -1);
    UpdateActions();
    return true;
}

void TfrmQuickPanelEdit::ChoosePicture()
{
    QTreeWidgetItem* node = FUi.TreeView->currentItem();
    if (!node || !FBitmapsBin)
        return;
    // A button without a picture starts the choice with no name.
    QString name = FBitmapsBin->Name(NodePicture(node));
    if (FBitmapsBin->ChoosePicture(name))
        SetNodePicture(node, FBitmapsBin->GetIndexByName(name));
}

void TfrmQuickPanelEdit::AddDelimiter()
{
    NewNode(kSeparatorText, -1, -1);
}

void TfrmQuickPanelEdit::DeleteButton()
{
    QTreeWidgetItem* node = FUi.TreeView->currentItem();
    if (!node)
        return;
    if (Dialogs().MessageBox(windowTitle(), QStringLiteral("Удалить кнопку '") + node->text(0) + QStringLiteral("'?"),
                             mbYes | mbNo, mtConfirmation) == mrYes)
        delete node;
    UpdateActions();
}

// ---- the profile editor's seam ----

namespace {

class TQuickPanelEditorAdapter : public TKvQuickPanelEditor {
public:
    TQuickPanelEditorAdapter(TKvQuickPanel* APanel, QWidget* AParent) : FForm(new TfrmQuickPanelEdit(AParent))
    {
        FForm->SetQuickPanel(APanel);
        FForm->Tune();
    }
    ~TQuickPanelEditorAdapter() override { delete FForm.data(); }
    bool Execute() override { return FForm && FForm->RunEdit(); }
    void Apply() override
    {
        if (FForm)
            FForm->Apply();
    }

private:
    QPointer<TfrmQuickPanelEdit> FForm;
};

const bool kvQuickPanelEditorRegistered [[maybe_unused]] = [] {
    KvSetQuickPanelEditorFactory([](QObject* APanel, QWidget* AParent) -> std::unique_ptr<TKvQuickPanelEditor> {
        auto* panel = qobject_cast<TKvQuickPanel*>(APanel);
        if (!panel)
            return nullptr;
        return std::make_unique<TQuickPanelEditorAdapter>(panel, AParent);
    });
    return true;
}();

} // namespace
