#include "cube/CubeSelectDimList.h"

#include "cube/CubeResizer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>
#include <QEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmCubeSelectDimList::TfrmCubeSelectDimList(QWidget* AOwner)
    : QWidget(AOwner, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmCubeSelectDimList"));
    resize(142, 189);
    setMinimumSize(150, 75);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("clbDimensions"));
    layout->addWidget(FList, 1);
    FList->installEventFilter(this);
    auto* bar = new QToolBar(this);
    bar->setFixedHeight(22);
    bar->setIconSize(QSize(16, 16));
    const auto addButton = [&](const QString& name, const QString& text, const QString& hint,
                               std::function<void()> run) {
        auto* b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [run] { run(); });
        bar->addWidget(b);
        return b;
    };
    addButton(QStringLiteral("btnSelectAll"), QStringLiteral("+"), QStringLiteral("Выбрать все"),
              [this] { actSelectAll(); });
    addButton(QStringLiteral("btnClearAll"), QStringLiteral("-"), QStringLiteral("Отменить все"),
              [this] { actClearAll(); });
    addButton(QStringLiteral("btnInversion"), QStringLiteral("*"), QStringLiteral("Инверсия отметок"),
              [this] { actInversion(); });
    bar->addSeparator();
    FOk = addButton(QStringLiteral("btnOk"), QStringLiteral("OK"), QStringLiteral("Применить "),
                    [this] { Finish(mrOk); });
    FCancel = addButton(QStringLiteral("btnCancel"), QStringLiteral("X"), QStringLiteral("Отмена"),
                        [this] { Finish(mrCancel); });
    layout->addWidget(bar);
    FSizer = new TCubeResizer(this);
    FSizer->SetTriangleWindow(true);
}

void TfrmCubeSelectDimList::SetValues(const QStringList& values)
{
    FList->clear();
    for (const QString& v : values) {
        auto* item = new QListWidgetItem(v, FList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

int TfrmCubeSelectDimList::Count() const { return FList->count(); }

void TfrmCubeSelectDimList::SetChecked(int i, bool v)
{
    FList->item(i)->setCheckState(v ? Qt::Checked : Qt::Unchecked);
}

bool TfrmCubeSelectDimList::Checked(int i) const { return FList->item(i)->checkState() == Qt::Checked; }

QStringList TfrmCubeSelectDimList::CheckedValues() const
{
    QStringList out;
    for (int i = 0; i < Count(); ++i)
        if (Checked(i))
            out << FList->item(i)->text();
    return out;
}

void TfrmCubeSelectDimList::actSelectAll()
{
    for (int i = 0; i < Count(); ++i)
        SetChecked(i, true);
}

void TfrmCubeSelectDimList::actClearAll()
{
    for (int i = 0; i < Count(); ++i)
        SetChecked(i, false);
}

void TfrmCubeSelectDimList::actInversion()
{
    for (int i = 0; i < Count(); ++i)
        SetChecked(i, !Checked(i));
}

void TfrmCubeSelectDimList::Finish(TModalResult result)
{
    if (FClosing)
        return;
    FClosing = true;
    FModalResult = result;
    if (FOnFinish)
        FOnFinish();
    else
        hide();
    FClosing = false;
}

void TfrmCubeSelectDimList::showEvent(QShowEvent* e)
{
    FModalResult = mrCancel;
    setAttribute(Qt::WA_NoMouseReplay, false);
    QWidget::showEvent(e);
}

void TfrmCubeSelectDimList::closeEvent(QCloseEvent* e)
{
    // Closed from outside (a press elsewhere): the list is done, as by its cancel button.
    if (isVisible() && !FClosing)
        Finish(FModalResult);
    QWidget::closeEvent(e);
}

void TfrmCubeSelectDimList::mousePressEvent(QMouseEvent* e)
{
    if (rect().contains(e->position().toPoint())) {
        QWidget::mousePressEvent(e);
        return;
    }
    // A press outside closes the list. It then reaches what it was made on, as if the list had
    // not been there, except on the filter button that opened the list: there it only closes it
    // (it would open the list again). The list passes the press on itself, the same way whatever
    // the window system does with presses that close a pop-up.
    e->accept();
    const QPoint global = e->globalPosition().toPoint();
    const bool ownButton = FIsOwnButton && FIsOwnButton(global);
    setAttribute(Qt::WA_NoMouseReplay, true);
    close();
    if (ownButton)
        return;
    QWidget* under = QApplication::widgetAt(global);
    QWindow* window = under && under->window() != this ? under->window()->windowHandle() : nullptr;
    if (!window)
        return;
    // Handed on at once, before the release of the same click that the window system may have
    // queued already: a press that came after its own release would open another section's
    // list only to lose it again.
    const QPointF local = window->mapFromGlobal(global);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, e->globalPosition(), e->button(), e->buttons(),
                      e->modifiers(), e->pointingDevice());
    QCoreApplication::sendEvent(window, &press);
}

void TfrmCubeSelectDimList::keyPressEvent(QKeyEvent* e)
{
    if (!HandleKey(e))
        QWidget::keyPressEvent(e);
}

bool TfrmCubeSelectDimList::event(QEvent* e)
{
    // The list is a child of its bar, so the window's commands (Enter is "Содержимое") would take
    // the keys meant for the list: while it is open, every key is the list's.
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

bool TfrmCubeSelectDimList::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(e)))
        return true;
    return QWidget::eventFilter(o, e);
}

bool TfrmCubeSelectDimList::HandleKey(QKeyEvent* e)
{
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Finish(mrOk);
        return true;
    case Qt::Key_Escape:
        Finish(mrCancel);
        return true;
    case Qt::Key_Asterisk:
        if (keypad) {
            actInversion();
            return true;
        }
        break;
    case Qt::Key_Plus:
        if (keypad) {
            actSelectAll();
            return true;
        }
        break;
    case Qt::Key_Minus:
        if (keypad) {
            actClearAll();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
