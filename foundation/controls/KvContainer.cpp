#include "foundation/controls/KvContainer.h"
#include "framework/ui/PlainText.h"

#include "foundation/KvHostServices.h"
#include "foundation/controls/KvCommandPictures.h"
#include "framework/core/Application.h"

#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/core/ShortCut.h"
#include "framework/ui/ShortcutDispatcher.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <tuple>

const QString TKvContainer::ButtonLineString = QStringLiteral("  | -   | NONE   |           |");
const QString TKvContainer::MenuLineString = QStringLiteral("  | -   | NONE   | HIDE      |");

namespace {

// Reads the button string's columns one after another at "|", each trimmed; a column that is
// not there at all is reported by the count.
QStringList CutColumns(const QString& AText, int& ACount)
{
    QStringList result;
    const QStringList parts = AText.split(QLatin1Char('|'));
    ACount = int(parts.size());
    for (const QString& p : parts)
        result.append(p.trimmed());
    while (result.size() < 5)
        result.append(QString());
    return result;
}

const char* const TagProperty = "Tag";
// The caption a drop-down entry was given (its text doubles the "&").
const char* const DropDownCaptionProperty = "kvDropDownCaption";
// The hot key of a command as its button string names it ("Enter", "Ctrl+Del").
const char* const HotKeyProperty = "HotKeyText";

// The window's menu shows each command's hot key as the configuration names it, not by the
// toolkit's own key names ("Return" for Enter).
class TKvCommandMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem* AOption, const QAction* AAction) const override
    {
        QMenu::initStyleOption(AOption, AAction);
        const QString name = AAction ? AAction->property(HotKeyProperty).toString() : QString();
        const qsizetype tab = AOption->text.indexOf(QLatin1Char('\t'));
        if (name.isEmpty() || tab < 0 || AAction->shortcut().isEmpty() || AAction->text().contains(QLatin1Char('\t')))
            return;
        AOption->text = AOption->text.left(tab + 1) + name;
    }
};

// The tool bar's extension button lists only plain actions that did not fit, never buttons of
// their own, so it would stay empty and disabled: it gets the commands of the hidden buttons.
void FillExtensionMenu(QToolBar* AToolBar, TKvBill& ABill)
{
    auto* extension = AToolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"),
                                                       Qt::FindDirectChildrenOnly);
    QMenu* menu = extension ? extension->menu() : nullptr;
    if (!menu || menu->isVisible())
        return;
    for (QAction* a : menu->actions()) {
        if (a->parent() == menu)
            delete a; // a line of its own
        else
            menu->removeAction(a);
    }
    for (int i = 0; i < ABill.Count(); ++i) {
        TKvBillItem* item = ABill.Items(i);
        QWidget* widget = item->ToolBarItem ? AToolBar->widgetForAction(item->ToolBarItem) : nullptr;
        if (!widget || !widget->isHidden())
            continue;
        if (item->ToolBarItem->isSeparator()) {
            if (!menu->isEmpty() && !menu->actions().constLast()->isSeparator())
                menu->addSeparator();
        } else if (QAction* command = item->DropDown ? item->MenuItem.data() : item->Action.data()) {
            menu->addAction(command);
        }
    }
    if (!menu->isEmpty() && menu->actions().constLast()->isSeparator())
        delete menu->actions().constLast();
    extension->setEnabled(!menu->isEmpty());
}

// A tool bar that tells its owner when it has laid its buttons out (those that did not fit are
// then hidden and wait behind the extension button) and when it is shown or hidden.
class TKvToolBar : public QToolBar {
public:
    using QToolBar::QToolBar;
    std::function<void()> OnLaidOut;
    std::function<void()> OnVisibility;

protected:
    bool event(QEvent* AEvent) override
    {
        const bool result = QToolBar::event(AEvent);
        switch (AEvent->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
        case QEvent::Show:
        case QEvent::ActionAdded:
        case QEvent::ActionRemoved:
            if (OnLaidOut)
                OnLaidOut();
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (OnVisibility)
                OnVisibility();
            break;
        default:
            break;
        }
        return result;
    }
};

} // namespace

TKvButton TKvButton::FromString(const QString& AButtonString)
{
    int count = 0;
    const QStringList c = CutColumns(AButtonString, count);
    TKvButton b;
    b.rHotKey = c.at(0);
    b.rCaption = c.at(1);
    b.rPicName = c.at(2);
    b.rType = c.at(3);
    b.rProcName = c.at(4);
    b.rCode = -1;
    return b;
}

TKvButtonColumns TKvButtonColumns::Parse(const QString& AButtonString)
{
    // The columns are read one after another; a column the string lacks is empty. A hot key that
    // names no key gives the command no shortcut (the command itself stays): the log says so, for
    // the administrator who wrote it.
    int count = 0;
    const QStringList c = CutColumns(AButtonString, count);
    TKvButtonColumns r;
    r.HotKey = c.at(0);
    r.Caption = c.at(1);
    r.Picture = c.at(2);
    r.Switch = c.at(3);
    r.Procedure = c.at(4);
    if (!r.HotKey.isEmpty() && KvHotKeyToShortCut(r.HotKey).isEmpty())
        qCWarning(lcKvFoundation, "Button string '%s': unknown key '%s', the command has no shortcut",
                  qUtf8Printable(AButtonString), qUtf8Printable(r.HotKey));
    return r;
}

void TKvBillItem::SetButtonStr(const QString& AValue)
{
    if (AValue == FButtonStr && !FButtonStr.isEmpty())
        return;
    const TKvButtonColumns c = TKvButtonColumns::Parse(AValue);
    FButtonStr = AValue;
    ShortCut = c.HotKey;
    Caption = c.Caption;
    BitmapName = c.Picture;
    Switch = c.Switch;
    // The container's own switches are tested with regard to case.
    ButtonHide = Switch.contains(QLatin1String("HIDE"));
    Checked = Switch.contains(QLatin1String("CHECKED"));
    Default = Switch.contains(QLatin1String("DEFAULT"));
}

QString TKvBillItem::Hint() const
{
    return ButtonDescription.isEmpty() ? Caption : Caption + QLatin1Char('|') + ButtonDescription;
}

TKvBillItem* TKvBill::FindByCodeButton(int ACode) const
{
    for (const auto& item : FItems)
        if (item->CodeButton == ACode)
            return item.get();
    return nullptr;
}

TKvBillItem* TKvBill::Add(std::unique_ptr<TKvBillItem> AItem)
{
    FItems.push_back(std::move(AItem));
    return FItems.back().get();
}

namespace {
// Gives a tool-bar button its style and keeps it at least as wide as it wants to be: a tool bar
// short of room squeezes its buttons (cutting captions to their middles) unless they refuse, and
// then it moves the ones that do not fit behind its extension button. A command without a picture
// shows its caption even while captions are off.
void FitButton(QToolButton* AButton, Qt::ToolButtonStyle AStyle)
{
    const QAction* action = AButton->defaultAction();
    AButton->setToolButtonStyle(AStyle == Qt::ToolButtonIconOnly && action && action->icon().isNull()
                                    ? Qt::ToolButtonTextOnly
                                    : AStyle);
    AButton->setMinimumSize(23, 22);
    AButton->setMinimumWidth(qMax(23, AButton->sizeHint().width()));
}
} // namespace

TKvContainer::TKvContainer(QWidget* AOwner) : QFrame(AOwner)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    resize(width(), 200);
    FKeys = new TShortcutDispatcher(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    FUi.CaptionPanel = new QLabel(this);
    FUi.CaptionPanel->setTextFormat(Qt::PlainText); // the configured caption
    FUi.CaptionPanel->setObjectName(QStringLiteral("CaptionPanel"));
    FUi.CaptionPanel->setFixedHeight(22);
    FUi.CaptionPanel->setVisible(false);
    layout->addWidget(FUi.CaptionPanel);

    FUi.PopupMenu = new TKvCommandMenu(this);
    FUi.PopupMenu->setObjectName(QStringLiteral("PopupMenu"));

    FUi.ToolBar = NewToolBarRow(QStringLiteral("ToolBar"));
    static_cast<TKvToolBar*>(FUi.ToolBar)->OnVisibility = [this] { ShowToolBarRows(); };
    layout->addWidget(FUi.ToolBar);
    layout->addStretch(1);
}

TKvContainer::~TKvContainer()
{
    static_cast<TKvToolBar*>(FUi.ToolBar)->OnLaidOut = nullptr;
    static_cast<TKvToolBar*>(FUi.ToolBar)->OnVisibility = nullptr;
    for (QToolBar* row : FRows)
        static_cast<TKvToolBar*>(row)->OnLaidOut = nullptr;
    if (OnDestroy)
        OnDestroy(this);
    ClearButtons();
}

void TKvContainer::SetBitmapsBin(IKvPictureStore* AValue)
{
    FBitmapsBin = AValue;
}

void TKvContainer::AddButton(const QString& AButtonString, TNotifyEvent AProcedure)
{
    AddCommonButton(AButtonString, QString(), std::move(AProcedure), -1);
}

void TKvContainer::AddDropButton(const QString& AButtonString, const QString& AMenuItems, TNotifyEvent AProcedure,
                                 int ASelectedItem)
{
    AddCommonButton(AButtonString, AMenuItems, std::move(AProcedure), ASelectedItem);
}

TKvBillItem* TKvContainer::AddCommonButton(const QString& AButtonString, const QString& AMenuItems,
                                           TNotifyEvent AProcedure, int ASelectedItem)
{
    auto item = std::make_unique<TKvBillItem>();
    item->SetButtonStr(AButtonString);
    item->ButtonProcedure = std::move(AProcedure);
    item->DropDown = !AMenuItems.isEmpty();
    item->SubMenuStr = AMenuItems;
    item->SubMenuItemIndex = ASelectedItem;
    item->CodeButton = Bill.Count() - 1;
    return Bill.Add(std::move(item));
}

void TKvContainer::AddButtonLine()
{
    AddButton(ButtonLineString, nullptr);
}

void TKvContainer::AddMenuLine()
{
    AddButton(MenuLineString, nullptr);
}

void TKvContainer::SetModified(bool AValue)
{
    if (AValue == FModified)
        return;
    FModified = AValue;
    if (AValue)
        DoModify();
}

void TKvContainer::DoModify()
{
    FModified = true;
    if (OnModified)
        OnModified(this);
}

void TKvContainer::ClearControls()
{
    for (QToolBar* row : FRows)
        row->clear();
    FRowOfEntry.clear();
    if (FUi.ToolBar)
        FUi.ToolBar->clear();
    if (FUi.PopupMenu)
        FUi.PopupMenu->clear();
    for (int i = FOwnMenus.size() - 1; i >= 0; --i)
        delete FOwnMenus.at(i);
    FOwnMenus.clear();
    for (int i = FActionList.size() - 1; i >= 0; --i)
        delete FActionList.at(i);
    FActionList.clear();
    if (!FBitmapsBin)
        FImageList.clear();
    FDefaultAction = -1;
}

void TKvContainer::ClearButtons()
{
    ClearControls();
    Bill.Clear();
    if (FUi.ToolBar)
        UpdateToolBar();
}

void TKvContainer::PrepareButtons()
{
    // A second preparation builds the controls afresh in place of those of the first, never
    // beside them.
    ClearControls();
    FUi.ToolBar->setVisible(false);
    FDefaultProcedure = nullptr;

    struct Built {
        QAction* action = nullptr;
    };
    std::vector<Built> built(size_t(Bill.Count()));

    // A key that two commands carry runs the first of them in list order; Qt would run neither
    // (an ambiguous shortcut), so the later commands go without that key.
    std::vector<QList<QKeySequence>> keys(size_t(Bill.Count()));
    {
        QList<QKeySequence> taken;
        for (int i = 0; i < Bill.Count(); ++i)
            for (const QKeySequence& key : ShortCutKeys(KvHotKeyToShortCut(Bill.Items(i)->ShortCut)))
                if (!key.isEmpty() && !taken.contains(key)) {
                    taken << key;
                    keys[size_t(i)] << key;
                }
    }

    // From the last command to the first, as the actions are listed; the controls are placed in
    // list order afterwards.
    for (int i = Bill.Count() - 1; i >= 0; --i) {
        TKvBillItem* item = Bill.Items(i);
        QIcon icon;
        if (!FBitmapsBin) {
            if (!item->BitmapName.isEmpty())
                FImageList.append(KvPicture(item->BitmapName));
            // A command without a picture name shows the picture added just before it.
            if (!FImageList.isEmpty())
                icon = FImageList.last();
        } else {
            const int index = FBitmapsBin->IndexOf(item->BitmapName);
            const QImage image = index >= 0 ? FBitmapsBin->Image(index) : QImage();
            if (!image.isNull())
                icon = QIcon(QPixmap::fromImage(image));
            // A name the configuration's store lacks is one of the program's own pictures.
            else
                icon = KvPicture(item->BitmapName);
        }
        // A command the configuration gives no picture has the icon theme's: the one the window
        // chose for it, or its procedure's.
        if (icon.isNull() && !item->ThemePicture.isEmpty())
            icon = QIcon::fromTheme(item->ThemePicture);
        if (icon.isNull())
            icon = KvCommandPicture(item->ButtonProcedureName);
        // A line is "-" in the button string; its action has no text, which a menu would draw
        // beside the line.
        const bool line = item->Caption == QLatin1String("-");
        auto* action = new QAction(icon, line ? QString() : item->Caption, this);
        action->setObjectName(QStringLiteral("act%1").arg(i));
        action->setSeparator(line);
        // The tool button's face shows the configured caption as written: an "&" is no shortcut.
        if (!line)
            action->setIconText(KvNoMnemonic(item->Caption));
        action->setCheckable(item->Checked);
        action->setChecked(item->Checked);
        action->setShortcuts(keys[size_t(i)]);
        if (!keys[size_t(i)].isEmpty())
            action->setProperty(HotKeyProperty, item->ShortCut.trimmed());
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setToolTip(KvPlainToolTip(item->Caption));
        action->setStatusTip(item->ButtonDescription);
        action->setData(item->CodeButton);
        action->setProperty(TagProperty, item->CodeButton);
        const TNotifyEvent proc = item->ButtonProcedure;
        QPointer<TKvContainer> self(this);
        KvConnect(action, &QAction::triggered, this, [self, proc, action](bool) {
            if (self)
                self->RunProc(proc, action);
        });
        addAction(action); // the shortcut works also without a tool button
        FKeys->Add(action);
        FActionList.append(action);
        item->Action = action;
        built[size_t(i)].action = action;
        if (item->Default) {
            FDefaultProcedure = item->ButtonProcedure;
            FDefaultAction = FActionList.size() - 1;
        }
    }

    for (int i = 0; i < Bill.Count(); ++i) {
        TKvBillItem* item = Bill.Items(i);
        QAction* action = built[size_t(i)].action;
        item->ToolButton = nullptr;
        item->ToolBarItem = nullptr;
        if (!item->ButtonHide) {
            if (action->isSeparator()) {
                item->ToolBarItem = FUi.ToolBar->addSeparator();
                item->ToolBarItem->setProperty(TagProperty, item->CodeButton);
            } else {
                auto* button = new QToolButton(FUi.ToolBar);
                button->setObjectName(QStringLiteral("btn%1").arg(i));
                button->setAutoRaise(true);
                button->setProperty(TagProperty, item->CodeButton);
                button->setDefaultAction(action);
                FitButton(button, FUi.ToolBar->toolButtonStyle());
                item->ToolBarItem = FUi.ToolBar->addWidget(button);
                item->ToolButton = button;
            }
        }
        if (item->DropDown && !item->ButtonHide) {
            auto* sub = new QMenu(item->Caption);
            FOwnMenus.append(sub);
            sub->menuAction()->setProperty(TagProperty, item->CodeButton);
            FUi.PopupMenu->addMenu(sub);
            item->MenuItem = sub->menuAction();
            MakeDropDown(item, sub);
        } else {
            FUi.PopupMenu->addAction(action);
            item->MenuItem = action;
        }
        if (item->Default && !FUi.PopupMenu->defaultAction())
            FUi.PopupMenu->setDefaultAction(item->MenuItem);
    }
    UpdateToolBar();
}

void TKvContainer::UpdateToolBar()
{
    bool any = false;
    for (int i = 0; i < Bill.Count() && !any; ++i)
        any = Bill.Items(i)->ToolButton != nullptr;
    // A script that showed or hid the bar (an after-open script runs before the buttons are
    // built) has the last word over the buttons.
    const QVariant script = FUi.ToolBar->property(KvScriptVisibleProperty);
    FUi.ToolBar->setVisible(FShowButtons && any && (!script.isValid() || script.toBool()));
    WrapToolBar();
}

// ---- Rows of the tool bar ----
// The tool bar wraps: the buttons that do not fit the component's width go on further rows under
// it, in their order, and the bar grows by the rows' height (never behind an extension button
// while the component is wide enough for one button).

QToolBar* TKvContainer::NewToolBarRow(const QString& AName)
{
    auto* bar = new TKvToolBar(this);
    bar->setObjectName(AName);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(FUi.ToolBar ? FUi.ToolBar->toolButtonStyle() : Qt::ToolButtonIconOnly);
    bar->setStyleSheet(FUi.ToolBar ? FUi.ToolBar->styleSheet() : QString());
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this,
            [this, bar](const QPoint& p) { FUi.PopupMenu->popup(bar->mapToGlobal(p)); });
    bar->OnLaidOut = [this, bar] { FillExtensionMenu(bar, Bill); };
    return bar;
}

QList<QToolBar*> TKvContainer::ToolBarRows() const
{
    QList<QToolBar*> rows{FUi.ToolBar};
    rows += FRows;
    return rows;
}

// The widths of the tool-bar entries in command order, and the bar's margins and spacing.
QList<int> TKvContainer::EntryWidths(QList<QAction*>& AEntries, int& AMargins, int& ASpacing) const
{
    const QStyle* st = FUi.ToolBar->style();
    AMargins = 2 * (st->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, FUi.ToolBar)
                    + st->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, FUi.ToolBar));
    ASpacing = st->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, FUi.ToolBar);
    const int line = st->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, nullptr, FUi.ToolBar);
    QList<int> widths;
    for (int i = 0; i < Bill.Count(); ++i) {
        TKvBillItem* item = Bill.Items(i);
        if (!item->ToolBarItem)
            continue;
        AEntries << item->ToolBarItem;
        if (QToolButton* b = item->ToolButton)
            widths << qMax(b->minimumWidth(), b->sizeHint().width());
        else
            widths << line;
    }
    return widths;
}

void TKvContainer::WrapToolBar()
{
    if (FWrapping || !FUi.ToolBar)
        return;
    FWrapping = true;
    QList<QAction*> entries;
    int margins = 0, spacing = 0;
    const QList<int> widths = EntryWidths(entries, margins, spacing);
    const QMargins outer = layout() ? layout()->contentsMargins() : QMargins();
    // A few pixels are kept free, so that the bar never needs its extension button.
    const int room = contentsRect().width() - outer.left() - outer.right() - 4;
    QList<int> rowOf;
    int row = 0;
    int used = margins;
    bool empty = true;
    for (int i = 0; i < entries.size(); ++i) {
        const int need = (empty ? 0 : spacing) + widths.at(i);
        if (!empty && used + need > room) {
            ++row;
            used = margins;
            empty = true;
        }
        // A line does not begin a row.
        if (empty && entries.at(i)->isSeparator()) {
            rowOf << -1;
            continue;
        }
        used += (empty ? 0 : spacing) + widths.at(i);
        empty = false;
        rowOf << row;
    }
    if (rowOf != FRowOfEntry) {
        for (QToolBar* bar : ToolBarRows())
            for (QAction* a : bar->actions())
                if (entries.contains(a))
                    bar->removeAction(a);
        auto* box = qobject_cast<QBoxLayout*>(layout());
        while (FRows.size() < row) {
            QToolBar* bar = NewToolBarRow(QStringLiteral("ToolBar%1").arg(FRows.size() + 2));
            if (box)
                box->insertWidget(box->indexOf(FUi.ToolBar) + 1 + int(FRows.size()), bar);
            FRows << bar;
        }
        for (int i = 0; i < entries.size(); ++i)
            if (rowOf.at(i) >= 0)
                ToolBarRows().at(rowOf.at(i))->addAction(entries.at(i));
        FRowOfEntry = rowOf;
    }
    FWrapping = false;
    ShowToolBarRows();
}

void TKvContainer::ShowToolBarRows()
{
    const bool shown = FUi.ToolBar && !FUi.ToolBar->isHidden();
    for (QToolBar* bar : FRows)
        bar->setVisible(shown && !bar->actions().isEmpty());
}

void TKvContainer::resizeEvent(QResizeEvent* AEvent)
{
    QFrame::resizeEvent(AEvent);
    WrapToolBar();
}

void TKvContainer::MakeDropDown(TKvBillItem* AItem, QMenu* AMenuItem)
{
    QToolButton* button = AItem->ToolButton;
    if (!button)
        return;
    auto* drop = new QMenu(button);
    drop->setObjectName(QStringLiteral("DropMenu"));
    auto* group = new QActionGroup(drop);
    auto* subGroup = new QActionGroup(AMenuItem);
    // Choosing an entry runs the command's procedure with the entry; whether the entry becomes the
    // checked one is the procedure's to say. A checkable entry of a menu checks itself when it is
    // clicked, so the list's state from before the click is put back before the procedure runs.
    auto keep = [](QMenu* AMenu, QActionGroup* AGroup) {
        auto before = std::make_shared<QPointer<QAction>>();
        QObject::connect(AMenu, &QMenu::aboutToShow, AGroup, [AGroup, before] { *before = AGroup->checkedAction(); });
        return before;
    };
    const auto dropBefore = keep(drop, group);
    const auto subBefore = keep(AMenuItem, subGroup);
    int index = 0;
    QPointer<TKvContainer> self(this);
    const TNotifyEvent proc = AItem->ButtonProcedure;
    for (const TKvDropDownEntry& part : KvSplitDropDown(AItem->SubMenuStr)) {
        // "-" parts the list: a line, never an entry to choose (it keeps its place in the count).
        if (part.Line) {
            drop->addSeparator();
            AMenuItem->addSeparator();
            ++index;
            continue;
        }
        // The caption is shown as it stands: an "&" in it is no shortcut mark.
        const QString caption = part.Caption;
        const QString shown = KvNoMnemonic(caption);
        QAction* entry = drop->addAction(shown);
        entry->setProperty(DropDownCaptionProperty, caption);
        entry->setCheckable(true);
        entry->setChecked(index == AItem->SubMenuItemIndex);
        entry->setProperty(TagProperty, AItem->CodeButton);
        group->addAction(entry);
        // The pop-up menu's entry starts unchecked; like the button's, it is checked only by the
        // procedure it runs.
        QAction* subEntry = AMenuItem->addAction(shown);
        subEntry->setProperty(DropDownCaptionProperty, caption);
        subEntry->setCheckable(true);
        subEntry->setProperty(TagProperty, AItem->CodeButton);
        subGroup->addAction(subEntry);
        for (auto [a, g, before] : {std::make_tuple(entry, group, dropBefore), std::make_tuple(subEntry, subGroup, subBefore)})
            KvConnect(a, &QAction::triggered, this, [self, proc, a = a, g = g, before = before](bool) {
                for (QAction* other : g->actions())
                    if (other != *before)
                        other->setChecked(false);
                if (*before)
                    (*before)->setChecked(true);
                if (self)
                    self->RunProc(proc, a);
                *before = g->checkedAction();
            });
        ++index;
    }
    *dropBefore = group->checkedAction();
    *subBefore = subGroup->checkedAction();
    // The button part steps through the list instead of running the action.
    button->setDefaultAction(nullptr);
    QAction* action = AItem->Action;
    button->setIcon(action->icon());
    button->setText(action->iconText());
    button->setToolTip(action->toolTip());
    button->setMenu(drop);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    KvConnect(button, &QToolButton::clicked, this, [self, button](bool) {
        if (self)
            self->ButtonDropClick(button);
    });
}

void TKvContainer::RunProc(const TNotifyEvent& AProc, QObject* Sender)
{
    if (AProc)
        AProc(Sender);
    else
        Dialogs().MessageBox(Application()->Title(), QStringLiteral("Метод  не найден."), mbOK, mtError);
}

void TKvContainer::ButtonDropClick(QObject* Sender)
{
    auto* button = qobject_cast<QToolButton*>(Sender);
    if (!button || !button->menu() || button->popupMode() != QToolButton::MenuButtonPopup)
        throw EKvException(QStringLiteral("Ошибка вызова"));
    const QList<QAction*> entries = button->menu()->actions();
    const int count = entries.size();
    if (count == 0)
        return;
    int checked = -1;
    for (int i = 0; i < count; ++i)
        if (entries.at(i)->isChecked()) {
            checked = i;
            break;
        }
    int next = checked;
    QAction* chosen = nullptr;
    for (int step = 0; step < count; ++step) {
        next = (next + 1) % count;
        if (!entries.at(next)->isSeparator() && entries.at(next)->text() != QLatin1String("-")) {
            chosen = entries.at(next);
            break;
        }
    }
    if (!chosen)
        return;
    const TKvBillItem* item = Bill.FindByCodeButton(button->property(TagProperty).toInt());
    // The entry's click handler runs with the entry as Sender; the list is left as it stands.
    if (item && item->Switch != QLatin1String("NOSELECT"))
        RunProc(item->ButtonProcedure, chosen);
}

void TKvContainer::SetShowButtons(bool AValue)
{
    FShowButtons = AValue;
    UpdateToolBar();
}

bool TKvContainer::ShowCaptions() const
{
    return FUi.ToolBar->toolButtonStyle() != Qt::ToolButtonIconOnly;
}

void TKvContainer::SetShowCaptions(bool AValue)
{
    const Qt::ToolButtonStyle style = AValue ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    for (QToolBar* bar : ToolBarRows()) {
        bar->setToolButtonStyle(style);
        for (QToolButton* b : bar->findChildren<QToolButton*>())
            FitButton(b, style);
    }
    WrapToolBar();
}

void TKvContainer::SetShowButtonsLine(bool AValue)
{
    if (AValue == FShowButtonsLine)
        return;
    FShowButtonsLine = AValue;
    for (QToolBar* bar : ToolBarRows())
        bar->setStyleSheet(AValue ? QStringLiteral("QToolBar { border-bottom: 1px solid palette(mid); }") : QString());
}

QString TKvContainer::ComponentCaption() const
{
    return FUi.CaptionPanel->text();
}

void TKvContainer::SetComponentCaption(const QString& AValue)
{
    FUi.CaptionPanel->setText(AValue);
    FUi.CaptionPanel->setVisible(!AValue.isEmpty());
}

void TKvContainer::Prepare()
{
    PrepareButtons();
    if (!FUi.CaptionPanel->text().isEmpty())
        FUi.CaptionPanel->raise();
}

int TKvContainer::ButtonsWidth() const
{
    // All the buttons on one row.
    QList<QAction*> entries;
    int margins = 0, spacing = 0;
    const QList<int> widths = EntryWidths(entries, margins, spacing);
    int width = margins;
    for (int i = 0; i < widths.size(); ++i)
        width += (i == 0 ? 0 : spacing) + widths.at(i);
    return qMax(width, FUi.ToolBar->sizeHint().width());
}

void TKvContainer::ShowPopupMenu(const QPoint& AGlobalPos)
{
    FUi.PopupMenu->popup(AGlobalPos);
}

void TKvContainer::TriggerDefaultAction()
{
    if (FDefaultAction < 0 || FDefaultAction >= FActionList.size())
        return;
    try {
        FActionList.at(FDefaultAction)->trigger();
    } catch (...) {
        // The default command's errors are ignored, as for a double click on any command.
    }
}

QString KvDropDownItem(const QString& ACaption)
{
    if (!ACaption.contains(QLatin1Char(';')) && !ACaption.contains(QLatin1Char('"'))
        && ACaption != QLatin1String("-") && ACaption.trimmed() == ACaption)
        return ACaption;
    QString quoted = ACaption;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString KvDropDownItems(const QStringList& ACaptions)
{
    QStringList items;
    for (const QString& c : ACaptions)
        items << KvDropDownItem(c);
    return items.join(QLatin1Char(';'));
}

QList<TKvDropDownEntry> KvSplitDropDown(const QString& AText)
{
    QList<TKvDropDownEntry> entries;
    int i = 0;
    const int n = int(AText.size());
    while (i < n) {
        int start = i;
        while (start < n && AText.at(start).isSpace())
            ++start;
        TKvDropDownEntry entry;
        if (start < n && AText.at(start) == QLatin1Char('"')) {
            // A caption in quotes: up to the quote that is not doubled, then on to the next ";".
            int k = start + 1;
            for (; k < n; ++k) {
                if (AText.at(k) != QLatin1Char('"'))
                    entry.Caption += AText.at(k);
                else if (k + 1 < n && AText.at(k + 1) == QLatin1Char('"'))
                    entry.Caption += AText.at(k++);
                else
                    break;
            }
            const int p = AText.indexOf(QLatin1Char(';'), k);
            i = p < 0 ? n : p + 1;
        } else {
            const int p = AText.indexOf(QLatin1Char(';'), i);
            entry.Caption = (p < 0 ? AText.mid(i) : AText.mid(i, p - i)).trimmed();
            entry.Line = entry.Caption == QLatin1String("-");
            i = p < 0 ? n : p + 1;
        }
        entries << entry;
    }
    return entries;
}

QString KvDropDownCaption(QObject* ASender)
{
    auto* a = qobject_cast<QAction*>(ASender);
    if (!a)
        return QString();
    const QVariant given = a->property(DropDownCaptionProperty);
    if (given.isValid())
        return given.toString();
    QString text = a->text();
    const int amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        text.remove(amp, 1);
    return text;
}
