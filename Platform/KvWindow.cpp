#include "Platform/KvWindow.h"

#include "Common/UlvoApplication.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/ErrorWindow.h"
#include "framework/core/Logging.h"
#include "framework/core/LongOperation.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
const QString kLeft = QStringLiteral("WND__IDENT_LEFT");
const QString kTop = QStringLiteral("WND__IDENT_TOP");
const QString kWidth = QStringLiteral("WND__IDENT_WIDTH");
const QString kHeight = QStringLiteral("WND__IDENT_HEIGHT");
const QString kState = QStringLiteral("WND__IDENT_STATE");

// The MDI frame of a window. Qt hides a frame and shows it again while it maximises, minimises or
// restores it: those are no closing and no opening, and must neither save nor load the placement
// nor touch the window's tab.
class TKvMdiFrame : public QMdiSubWindow {
public:
    using QMdiSubWindow::QMdiSubWindow;
    bool StateChanging() const { return FStateChanging > 0; }

protected:
    void changeEvent(QEvent* AEvent) override
    {
        if (AEvent->type() != QEvent::WindowStateChange) {
            QMdiSubWindow::changeEvent(AEvent);
            return;
        }
        ++FStateChanging;
        QMdiSubWindow::changeEvent(AEvent);
        --FStateChanging;
    }

    void mousePressEvent(QMouseEvent* AEvent) override
    {
        // The title bar's buttons act on the part the frame last saw the pointer over. A question
        // its close asked (answered "Отмена") took the pointer away and back without a move: the
        // frame is told where the pointer is first, so that the next click on the close box
        // closes rather than doing nothing.
        if (AEvent->button() == Qt::LeftButton && parent()) {
            QMouseEvent move(QEvent::MouseMove, AEvent->position(), AEvent->scenePosition(), AEvent->globalPosition(),
                             Qt::NoButton, Qt::NoButton, AEvent->modifiers());
            QMdiSubWindow::mouseMoveEvent(&move);
        }
        QMdiSubWindow::mousePressEvent(AEvent);
    }

private:
    int FStateChanging = 0;
};
} // namespace

TKvWindow::TKvWindow(QObject* AOwner, int AId) : QWidget(nullptr), FOwner(AOwner), FTag(AId)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Reached by Tab, never by a click: a click on a part of the window that takes no keyboard (a
    // tool button, an option field's button, a label) leaves the keyboard with the control that
    // had it, which also gets it back after a dialog that button opens. Taking it by the click
    // would leave it with the window itself, where no command key of its controls reaches.
    setFocusPolicy(Qt::TabFocus);
    // The owner frees its windows it did not free before.
    if (AOwner)
        connect(AOwner, &QObject::destroyed, this, [this] {
            if (!FFrame)
                delete this;
        });
}

TKvWindow::~TKvWindow()
{
    // A frame that is being destroyed deletes this window as its child: the frame's list of
    // children has already let go of the window then, and the frame must not be called into.
    QObject* parentObject = parent();
    if (parentObject && !parentObject->children().contains(this))
        return;
    if (QMdiSubWindow* frame = MdiFrame(); frame && frame->widget() == this) {
        frame->removeEventFilter(this);
        frame->setWidget(nullptr);
        frame->deleteLater();
    }
}

QMdiSubWindow* TKvWindow::MdiFrame() const
{
    return qobject_cast<QMdiSubWindow*>(FFrame.data());
}

IKvWindowHost* TKvWindow::Host() const
{
    return dynamic_cast<IKvWindowHost*>(FOwner.data());
}

void TKvWindow::SetCaption(const QString& AValue)
{
    setWindowTitle(AValue);
    if (FFrame)
        FFrame->setWindowTitle(AValue);
}

QString TKvWindow::PlacementSection(int AId)
{
    return QStringLiteral("WND__SECSION") + QString::number(AId);
}

QString TKvWindow::PlacementFile()
{
    return gUlvoApp ? gUlvoApp->AppLocalDir() + QStringLiteral("parameters/common.ini") : QString();
}

bool TKvWindow::IsMdiChild() const
{
    const QMdiSubWindow* frame = MdiFrame();
    return frame && frame->widget() == this;
}

void TKvWindow::SetMdiChild(bool AValue)
{
    if (AValue == IsMdiChild())
        return;
    if (AValue) {
        IKvWindowHost* host = Host();
        QMdiArea* area = host ? host->MdiArea() : nullptr;
        if (!area)
            return;
        const QRect wanted = geometry();
        auto* created = new TKvMdiFrame;
        created->setWidget(this);
        QMdiSubWindow* added = area->addSubWindow(created);
        FFrame = added;
        added->setAttribute(Qt::WA_DeleteOnClose, true);
        added->setWindowTitle(windowTitle());
        added->installEventFilter(this);
        connect(added, &QMdiSubWindow::aboutToActivate, this, [this] { FormActivate(); });
        added->move(wanted.topLeft());
        QWidget::setVisible(true);
        added->show(); // its saved placement applies here
        return;
    }
    QMdiSubWindow* frame = MdiFrame();
    if (frame->isVisible())
        frame->hide(); // saves the placement
    frame->removeEventFilter(this);
    FFrame = nullptr;
    frame->setWidget(nullptr); // the window leaves the frame and has no parent any more
    frame->deleteLater();
    QWidget::setVisible(false);
}

QRect TKvWindow::Bounds() const
{
    return FFrame ? FFrame->geometry() : geometry();
}

void TKvWindow::SetBounds(const QRect& ARect)
{
    if (FFrame)
        FFrame->setGeometry(ARect);
    else
        setGeometry(ARect);
}

TWindowState TKvWindow::WindowState() const
{
    const Qt::WindowStates s = FFrame ? FFrame->windowState() : windowState();
    if (s & Qt::WindowMinimized)
        return wsMinimized;
    if (s & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

void TKvWindow::SetWindowState(TWindowState AState)
{
    QWidget* w = FFrame ? FFrame.data() : this;
    switch (AState) {
    case wsMaximized:
        w->showMaximized();
        break;
    case wsMinimized:
        w->showMinimized();
        break;
    case wsNormal:
        if (w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
            w->showNormal();
        break;
    }
}

void TKvWindow::BringToFront()
{
    if (FFrame) {
        FFrame->show();
        FFrame->raise();
        QMdiSubWindow* frame = MdiFrame();
        if (QMdiArea* area = frame ? frame->mdiArea() : nullptr)
            area->setActiveSubWindow(frame);
    } else {
        show();
        raise();
    }
}

bool TKvWindow::Close()
{
    // Shown for a pick, the window goes with its dialog: the pick ends as cancelled.
    if (FModalDialog) {
        SetModalResult(mrCancel);
        return true;
    }
    if (FFrame)
        return FFrame->close();
    return close();
}

void TKvWindow::Free()
{
    if (FFreeing)
        return;
    FFreeing = true;
    if (FFrame) {
        QWidget* frame = FFrame;
        if (frame->isVisible())
            frame->hide();
        BeforeFree();
        frame->removeEventFilter(this);
        FFrame = nullptr;
        delete frame; // frees this window with it
        return;
    }
    BeforeFree();
    delete this;
}

namespace {
// A window shown for a pick shows the columns of its grids whole and about fifteen rows, within
// the screen.
QSize ModalPickSize(QWidget* AWindow, const QSize& AHint)
{
    QSize size = AHint;
    for (QTableView* grid : AWindow->findChildren<QTableView*>()) {
        const QAbstractItemModel* model = grid->model();
        if (!model || !grid->isVisibleTo(AWindow))
            continue;
        int columns = grid->verticalHeader()->isHidden() ? 0 : grid->verticalHeader()->sizeHint().width();
        for (int c = 0; c < model->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                columns += grid->columnWidth(c);
        // The grid's frame and scroll bar, and what stands around the grid in the window.
        const QPoint at = grid->mapTo(AWindow, QPoint(0, 0));
        const int around = qMax(0, AWindow->width() - grid->width()) + qMax(8, at.x());
        const int width = columns + 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width() + around;
        const int rows = grid->horizontalHeader()->sizeHint().height() + 15 * grid->verticalHeader()->defaultSectionSize()
                         + grid->horizontalScrollBar()->sizeHint().height() + 2 * grid->frameWidth();
        size = size.expandedTo(QSize(width, rows + at.y() + 8));
    }
    if (const QScreen* screen = AWindow->screen() ? AWindow->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        size = size.boundedTo(QSize(area.width(), area.height() * 8 / 10));
    }
    return size;
}
} // namespace

int TKvWindow::ShowModal()
{
    QDialog dialog(FOwner ? qobject_cast<QWidget*>(FOwner.data()) : nullptr);
    dialog.setObjectName(objectName());
    dialog.setWindowTitle(windowTitle());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(this);
    QWidget::setVisible(true);
    layout->activate();
    // Shown modally (a pick), the window shows its button editors in admin mode as it does in the
    // main window's area.
    ShowAdminTools();
    dialog.resize(ModalPickSize(this, dialog.sizeHint()));
    FModalDialog = &dialog;
    FModalResult = 0;
    const int result = Dialogs().ExecModal(&dialog);
    FModalDialog = nullptr;
    layout->removeWidget(this);
    setParent(nullptr);
    if (FModalResult == 0)
        FModalResult = result;
    return FModalResult;
}

void TKvWindow::SetModalResult(int AResult)
{
    FModalResult = AResult;
    if (FModalDialog)
        FModalDialog->done(AResult);
}

namespace {
// A window that does not fit the client area is cut to it.
QRect CutToClient(const QRect& ABounds, const QSize& AClient)
{
    QRect r = ABounds;
    if (r.left() + r.width() > AClient.width())
        r.setWidth(AClient.width() - r.left() - 20);
    if (r.top() + r.height() > AClient.height())
        r.setHeight(AClient.height() - r.top() - 30);
    return r;
}
} // namespace

void TKvWindow::FollowArea(const QSize& AClient)
{
    if (!FSavedBounds.isValid() || WindowState() != wsNormal)
        return;
    if (Bounds() != FCutBounds) {
        // The user moved or sized the frame: that is the placement now.
        FSavedBounds = QRect();
        FCutBounds = QRect();
        return;
    }
    const QRect cut = CutToClient(FSavedBounds, AClient);
    // The frame only grows back towards its saved bounds; a smaller area leaves it as it is.
    if (cut.width() < FCutBounds.width() || cut.height() < FCutBounds.height() || cut == FCutBounds)
        return;
    FCutBounds = cut;
    SetBounds(cut);
    if (cut == FSavedBounds) {
        FSavedBounds = QRect();
        FCutBounds = QRect();
    }
}

void TKvWindow::LoadLocationWindow(TKvIniFile* AIniFile, const QString& ASection)
{
    QMdiSubWindow* frame = MdiFrame();
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    const QSize client = area ? area->viewport()->size() : QSize(800, 600);
    const int defWidth = std::max(client.width() - 200, 500);
    const int defHeight = std::max(client.height() - 200, 400);
    int left = AIniFile->ReadInteger(ASection, kLeft, 0);
    int top = AIniFile->ReadInteger(ASection, kTop, 0);
    int width = AIniFile->ReadInteger(ASection, kWidth, defWidth);
    int height = AIniFile->ReadInteger(ASection, kHeight, defHeight);
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    const QRect saved(left, top, width, height);
    const QRect bounds = CutToClient(saved, client);
    if (bounds != saved && area) {
        FSavedBounds = saved;
        FCutBounds = bounds;
        area->viewport()->installEventFilter(this);
    } else {
        FSavedBounds = QRect();
        FCutBounds = QRect();
    }
    const QString state = AIniFile->ReadString(ASection, kState, QStringLiteral("NORMAL"));
    const TWindowState wanted = state == QLatin1String("MAXIMIZED")   ? wsMaximized
                                : state == QLatin1String("MINIMIZED") ? wsMinimized
                                                                      : wsNormal;
    // While its frame is being shown the frame cannot change its state yet, and the area may
    // have maximised it already (a new window follows a maximised one): bounds set on a
    // maximised frame would shrink it and be lost for the normal state. Both follow the showing.
    if (FShowing) {
        FPendingBounds = bounds;
        FPendingState = wanted;
        if (WindowState() == wsNormal)
            SetBounds(bounds);
        return;
    }
    // Bounds set on a maximised frame would move it from the area's corner (it showed from the
    // saved top down): they are the normal state's, set in that state.
    const TWindowState current = WindowState();
    if (current != wsNormal)
        SetWindowState(wsNormal);
    SetBounds(bounds);
    const TWindowState final = wanted != wsNormal ? wanted : current;
    if (final != wsNormal)
        SetWindowState(final);
}

void TKvWindow::SaveLocationWindow(TKvIniFile* AIniFile, const QString& ASection)
{
    const TWindowState state = WindowState();
    // A minimised frame's bounds are its icon's: keep the bounds of the normal state.
    if (state == wsNormal) {
        // A frame left as the area cut it keeps the bounds that were saved.
        const QRect r = FSavedBounds.isValid() && Bounds() == FCutBounds ? FSavedBounds : Bounds();
        AIniFile->WriteInteger(ASection, kLeft, r.left());
        AIniFile->WriteInteger(ASection, kTop, r.top());
        AIniFile->WriteInteger(ASection, kWidth, r.width());
        AIniFile->WriteInteger(ASection, kHeight, r.height());
    }
    AIniFile->WriteString(ASection, kState,
                          state == wsMaximized   ? QStringLiteral("MAXIMIZED")
                          : state == wsMinimized ? QStringLiteral("MINIMIZED")
                                                 : QStringLiteral("NORMAL"));
}

void TKvWindow::WindowShown()
{
    if (!IsMdiChild())
        return;
    // Every shown window has its tab, whichever way it came back (the hide took it away).
    if (IKvWindowHost* host = Host(); host && !FInitialCaption.isEmpty())
        host->AddUniqueTab(FInitialCaption);
    const QString file = PlacementFile();
    if (file.isEmpty())
        return;
    TKvIniFile ini(file);
    LoadLocationWindow(&ini, PlacementSection(FTag));
}

void TKvWindow::WindowHidden()
{
    if (!FFrame)
        return;
    const QString file = PlacementFile();
    if (!file.isEmpty()) {
        // A placement file that cannot be written is told, once while it stays so (at the
        // program's end every window would tell the same).
        static bool told = false;
        try {
            TKvIniFile ini(file);
            SaveLocationWindow(&ini, PlacementSection(FTag));
            ini.UpdateFile();
            told = false;
        } catch (const std::exception& e) {
            if (!told) {
                told = true;
                ShowException(QStringLiteral("Настройки окна не сохранены."), e);
            } else {
                qCWarning(lcKvRuntime, "Window %d: its placement was not written: %s", FTag, e.what());
            }
        }
    }
    if (IKvWindowHost* host = Host())
        host->DeleteUniqueTab(FInitialCaption);
}

void TKvWindow::FormActivate()
{
    if (!IsMdiChild())
        return;
    if (IKvWindowHost* host = Host())
        host->SelectTab(FInitialCaption);
}

void TKvWindow::FormClose(TCloseAction& Action)
{
    if (OnClose)
        OnClose(this, Action);
}

bool TKvWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && FFrame) {
        const QMdiSubWindow* frame = MdiFrame();
        if (frame && frame->mdiArea() && watched == frame->mdiArea()->viewport()) {
            FollowArea(static_cast<QResizeEvent*>(event)->size());
            return QWidget::eventFilter(watched, event);
        }
    }
    const auto* frame = dynamic_cast<const TKvMdiFrame*>(FFrame.data());
    if (watched == FFrame && !event->spontaneous() && !(frame && frame->StateChanging())) {
        if (event->type() == QEvent::Show) {
            FPendingBounds = QRect();
            FPendingState = wsNormal;
            FShowing = true;
            WindowShown();
            FShowing = false;
        } else if (event->type() == QEvent::ShowToParent && FPendingBounds.isValid()) {
            // Sent once the frame is shown: the saved placement is taken now. A frame the area
            // maximised keeps that state, over the saved normal bounds.
            const QRect bounds = FPendingBounds;
            const TWindowState current = WindowState();
            const TWindowState state = current != wsNormal ? current : FPendingState;
            FPendingBounds = QRect();
            FPendingState = wsNormal;
            if (current != wsNormal) {
                SetWindowState(wsNormal);
                SetBounds(bounds);
            }
            if (state != wsNormal)
                SetWindowState(state);
        } else if (event->type() == QEvent::Hide) {
            WindowHidden();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TKvWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Close();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !IsMdiChild()) {
        SetModalResult(mrOk);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TKvWindow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A window that comes up or comes to the front gives the keyboard to its first control that
    // takes both clicks and Tab (its grid, its first edit): kept by the window itself, the keys of
    // its commands would reach nothing. Tab and Backtab may still stop on the window.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        return;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w))
            break;
        if ((w->focusPolicy() & Qt::StrongFocus) == Qt::StrongFocus && w->isVisible() && w->isEnabled()
            && !w->focusProxy()) {
            w->setFocus(event->reason());
            return;
        }
    }
}

void TKvWindow::closeEvent(QCloseEvent* event)
{
    // Asked to close while a load or another long operation runs (Esc, the close box): the
    // operation is asked to stop and the window stays. Freed now, from inside the operation's
    // wait, it would be gone under the load that reads into its data sets.
    if (TLongOperation::RequestStop(this) || TLongOperation::RequestStop(nullptr)) {
        event->ignore();
        return;
    }
    if (FModalDialog) {
        // Not hidden inside its dialog, which would stay blank in its loop: the pick ends.
        event->ignore();
        SetModalResult(mrCancel);
        return;
    }
    TCloseAction action = caFree;
    FormClose(action);
    switch (action) {
    case caNone:
        event->ignore();
        return;
    case caHide:
    case caMinimize:
        event->ignore();
        if (FFrame) {
            if (action == caHide)
                FFrame->hide();
            else
                FFrame->showMinimized();
        } else {
            hide();
        }
        return;
    case caFree:
        event->accept();
        FReleased = true;
        if (!FFrame)
            deleteLater();
        return;
    }
}
