#include "Platform/KvQuickPanel.h"
#include "framework/ui/PlainText.h"

#include "Common/KvBitmapsBin.h"
#include "data/KvMenuDataSet.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/core/Exception.h"
#include "framework/platform/Paths.h"

#include <QAction>
#include <QApplication>
#include <QActionEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <QMainWindow>

#include <algorithm>
#include <cmath>

namespace {

const char* const kTag = "Tag";
const char* const kPicture = "ImageIndex";
constexpr int kSeparatorWidth = 8;
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;

Qt::ToolBarArea AreaOf(TKvQuickPanelAlign AAlign)
{
    switch (AAlign) {
    case qaBottom:
        return Qt::BottomToolBarArea;
    case qaLeft:
        return Qt::LeftToolBarArea;
    case qaRight:
        return Qt::RightToolBarArea;
    case qaTop:
        break;
    }
    return Qt::TopToolBarArea;
}

} // namespace

TKvQuickPanel::TKvQuickPanel(QWidget* AOwner) : QToolBar(AOwner)
{
    setObjectName(QStringLiteral("QuickPanel"));
    setWindowTitle(QStringLiteral("Панель быстрого доступа"));
    setFloatable(false);
    setMovable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

TKvQuickPanel::~TKvQuickPanel() = default;

void TKvQuickPanel::SetDockable(bool AValue)
{
    FChanged = FChanged || AValue != FDockable;
    FDockable = AValue;
    setMovable(AValue);
}

void TKvQuickPanel::SetAlign(TKvQuickPanelAlign AValue)
{
    FChanged = FChanged || AValue != FAlign;
    FAlign = AValue;
    ApplyAlign();
}

void TKvQuickPanel::ApplyAlign()
{
    auto* form = FParentForm ? FParentForm.data() : qobject_cast<QMainWindow*>(parentWidget());
    if (!form)
        return;
    const bool visible = isVisibleTo(form);
    form->addToolBar(AreaOf(FAlign), this);
    setVisible(visible);
}

void TKvQuickPanel::SetShowCaptions(bool AValue)
{
    setToolButtonStyle(AValue ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    for (QAction* a : actions())
        SizeButton(a);
}

void TKvQuickPanel::SizeButton(QAction* AButton)
{
    auto* button = qobject_cast<QToolButton*>(widgetForAction(AButton));
    if (!button)
        return;
    // A button without a picture has its caption for its only face: it shows it whole (a bar
    // of 23-pixel buttons would cut it to its last letters), in the bar's height.
    if (toolButtonStyle() == Qt::ToolButtonIconOnly && !AButton->icon().isNull()) {
        button->setFixedSize(kButtonWidth, kButtonHeight);
        return;
    }
    button->setFixedHeight(kButtonHeight);
    button->setMinimumWidth(kButtonWidth);
    button->setMaximumWidth(QWIDGETSIZE_MAX);
}

void TKvQuickPanel::actionEvent(QActionEvent* AEvent)
{
    QToolBar::actionEvent(AEvent);
    // A picture given or taken away after the button was made changes its size too.
    if (AEvent->type() == QEvent::ActionAdded || AEvent->type() == QEvent::ActionChanged)
        SizeButton(AEvent->action());
}

int TKvQuickPanel::ButtonCode(const QAction* AButton)
{
    if (!AButton)
        return 0;
    if (AButton->isSeparator())
        return -1;
    bool ok = false;
    const int code = AButton->property(kTag).toInt(&ok);
    return ok ? code : 0;
}

int TKvQuickPanel::ButtonPicture(const QAction* AButton)
{
    bool ok = false;
    const int index = AButton ? AButton->property(kPicture).toInt(&ok) : -1;
    return ok ? index : -1;
}

bool TKvQuickPanel::IsActionButton(const QAction* AButton) const
{
    for (const QPointer<QAction>& a : FActionButtons)
        if (a == AButton)
            return true;
    return false;
}

QAction* TKvQuickPanel::AddMenuButton(int ACode, const QString& ACaption, int APicture, const TNotifyEvent& AClick)
{
    auto* button = new QAction(ACaption, this);
    // The face shows the menu row's name as written: an "&" in it is no shortcut mark (the
    // action's own text stays the name, which the panel's editor reads back).
    button->setIconText(KvNoMnemonic(ACaption));
    button->setToolTip(KvPlainToolTip(ACaption));
    button->setProperty(kTag, ACode);
    button->setProperty(kPicture, APicture);
    if (FBitmapsBin && APicture >= 0 && APicture < FBitmapsBin->Count())
        button->setIcon(QIcon(FBitmapsBin->GetPixmap(APicture)));
    QPointer<TKvQuickPanel> self(this);
    KvConnect(button, &QAction::triggered, this, [self, button, AClick](bool) {
        if (AClick)
            AClick(button);
        else if (self)
            self->UserButtonClick(button);
    });
    addAction(button);
    FChanged = true;
    return button;
}

QAction* TKvQuickPanel::AddSeparatorButton()
{
    QAction* separator = addSeparator();
    separator->setProperty(kTag, -1);
    separator->setProperty("Width", kSeparatorWidth);
    FChanged = true;
    return separator;
}

void TKvQuickPanel::ClearButtons()
{
    const QList<QAction*> all = actions();
    for (int i = all.size() - 1; i >= 0; --i) {
        QAction* a = all.at(i);
        removeAction(a);
        if (!IsActionButton(a) && a->parent() == this)
            delete a;
    }
    FActionButtons.clear();
    FChanged = true;
}

void TKvQuickPanel::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    if (ExtractFileName(AFileName).isEmpty())
        return;
    TKvIniFile ini(AFileName);
    const int layout = ini.ReadInteger(ASection, QStringLiteral("APP_QUICK_PANEL_LAYOUT"), 0);
    if (layout >= qaTop && layout <= qaRight)
        SetAlign(TKvQuickPanelAlign(layout));
    ClearButtons();
    const int count = ini.ReadInteger(ASection, QStringLiteral("COUNT"), 0);
    struct TEntry {
        int Code;
        QString Caption;
        int Picture;
    };
    QList<TEntry> kept; // from the last entry to the first
    for (int i = count - 1; i >= 0; --i) {
        const int code = ini.ReadInteger(ASection, QStringLiteral("ITEM_CODE_") + QString::number(i), -1);
        // Code 0 is an entry of the main window's own commands, which Prepare adds anew: never a
        // menu row's, also where a row written without its "Code" reads as 0.
        if (code == 0)
            continue;
        QString caption;
        if (code != -1) {
            if (!FMainMenu || !FMainMenu->LocateCode(code))
                continue;
            caption = FMainMenu->Group() + QStringLiteral(" - ") + FMainMenu->Name();
        }
        // A separator goes by the row found for the entry after it.
        const QString switches = FMainMenu ? FMainMenu->Switches() : QString();
        if (switches == QLatin1String("HIDE") || switches == QLatin1String("DISABLE"))
            continue;
        if (code == -1 && (i == 0 || i == count - 1))
            continue;
        const QString picture = ini.ReadString(ASection, QStringLiteral("PIC_NAME_") + QString::number(i), QString());
        kept.append({code, caption, FBitmapsBin && !picture.isEmpty() ? FBitmapsBin->GetIndexByName(picture) : -1});
    }
    for (int i = kept.size() - 1; i >= 0; --i) {
        if (kept[i].Code == -1)
            AddSeparatorButton();
        else
            AddMenuButton(kept[i].Code, kept[i].Caption, kept[i].Picture);
    }
    SetDockable(ini.ReadBool(ASection, QStringLiteral("DOCKABLE"), false));
    // What was read is no change: entries dropped for rows this user may not run stay stored.
    FChanged = false;
}

void TKvQuickPanel::SaveToFile(const QString& AFileName, const QString& ASection)
{
    if (ExtractFileName(AFileName).isEmpty())
        return;
    TKvIniFile ini(AFileName);
    ini.WriteInteger(ASection, QStringLiteral("APP_QUICK_PANEL_LAYOUT"), int(FAlign));
    const QList<QAction*> buttons = actions();
    ini.WriteInteger(ASection, QStringLiteral("COUNT"), buttons.size());
    for (int i = 0; i < buttons.size(); ++i) {
        const int picture = ButtonPicture(buttons[i]);
        ini.WriteInteger(ASection, QStringLiteral("ITEM_CODE_") + QString::number(i), ButtonCode(buttons[i]));
        ini.WriteString(ASection, QStringLiteral("PIC_NAME_") + QString::number(i),
                        FBitmapsBin && picture >= 0 ? FBitmapsBin->GetName(picture) : QString());
    }
    ini.WriteBool(ASection, QStringLiteral("DOCKABLE"), FDockable);
    ini.UpdateFile();
    FChanged = false;
}

void TKvQuickPanel::Prepare()
{
    // The separator and the commands it adds are the bar's own, no change of the user's.
    const bool changed = FChanged;
    const bool visible = isVisible();
    const QList<QAction*> buttons = actions();
    if (!buttons.isEmpty() && !buttons.last()->isSeparator())
        AddSeparatorButton();
    for (QAction* action : AddActionList) {
        if (!action)
            continue;
        addAction(action);
        FActionButtons.append(action);
    }
    setVisible(visible);
    FParentForm = qobject_cast<QMainWindow*>(parentWidget());
    FChanged = changed;
}

void TKvQuickPanel::UserButtonClick(QObject* Sender)
{
    const int code = ButtonCode(qobject_cast<QAction*>(Sender));
    if (!FMainMenu || !FMainMenu->LocateCode(code))
        throw EKvException(QStringLiteral("Пункт меню не найден"));
    const QString switches = FMainMenu->Switches();
    if (switches == QLatin1String("HIDE") || switches == QLatin1String("DISABLE"))
        throw EKvException(QStringLiteral("Пункт меню '") + FMainMenu->Group() + QLatin1Char('-') + FMainMenu->Name() +
                           QStringLiteral("' не доступен."));
    if (FMainMenu->RunMenuProgram)
        FMainMenu->RunMenuProgram(Sender, ltCommon);
}

TKvQuickPanelAlign TKvQuickPanel::DockAlignAt(const QSize& AFormSize, int X, int Y)
{
    const int margin = int(std::ceil(AFormSize.width() / 4.0));
    const int middle = int(std::ceil(AFormSize.height() / 2.0));
    const bool between = margin < X && X < AFormSize.width() - margin;
    if (Y < middle && between)
        return qaTop;
    if (middle < Y && between)
        return qaBottom;
    if (X < margin)
        return qaLeft;
    return qaRight;
}

void TKvQuickPanel::EndDock(int X, int Y)
{
    if (FDragging)
        QGuiApplication::restoreOverrideCursor();
    FDragPressed = false;
    FDragging = false;
    auto* form = FParentForm ? FParentForm.data() : qobject_cast<QMainWindow*>(parentWidget());
    if (!form)
        return;
    SetAlign(DockAlignAt(form->size(), X, Y));
}

void TKvQuickPanel::StartDock()
{
    FDragging = true;
    QGuiApplication::setOverrideCursor(Qt::SizeAllCursor);
}

QPoint TKvQuickPanel::DockPoint(const QPoint& ABarPoint) const
{
    auto* form = FParentForm ? FParentForm.data() : qobject_cast<QMainWindow*>(parentWidget());
    if (!form)
        return ABarPoint;
    // The drag keeps to the form shrunk by 10 pixels at the left and right, 20 at the top and 30
    // at the bottom. The desktop gives a program no way to hold the pointer inside a rectangle,
    // so the drop point is held there instead: the bar docks as if the pointer had been kept in.
    const QPoint p = mapTo(form, ABarPoint);
    return QPoint(std::clamp(p.x(), 10, std::max(10, form->width() - 10)),
                  std::clamp(p.y(), 20, std::max(20, form->height() - 30)));
}

bool TKvQuickPanel::event(QEvent* AEvent)
{
    // The bar's own drag: the toolbar's built-in move would only snap it to the nearest toolbar
    // area and leave the saved edge behind.
    const QEvent::Type type = AEvent->type();
    if (FDockable && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        const QPoint pos = mouse->position().toPoint();
        if (type == QEvent::MouseButtonPress) {
            if (mouse->button() != Qt::LeftButton)
                return QToolBar::event(AEvent);
            FDragPressed = true;
            FDragging = false;
            FDragStart = pos;
            return true;
        }
        if (!FDragPressed)
            return QToolBar::event(AEvent);
        if (type == QEvent::MouseMove) {
            if (!FDragging && (pos - FDragStart).manhattanLength() >= QApplication::startDragDistance())
                StartDock();
            return true;
        }
        if (mouse->button() != Qt::LeftButton)
            return true;
        if (!FDragging) {
            FDragPressed = false;
            return true;
        }
        const QPoint drop = DockPoint(pos);
        EndDock(drop.x(), drop.y());
        return true;
    }
    return QToolBar::event(AEvent);
}
