#include "cube/CubeSelectDimList.h"

#include "cube/CubeResizer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmCubeSelectDimList::TfrmCubeSelectDimList(QWidget* AOwner)
    : QWidget(AOwner, Qt::Tool | Qt::FramelessWindowHint)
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

bool TfrmCubeSelectDimList::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FModalResult = mrCancel;
    else if (e->type() == QEvent::WindowDeactivate && isVisible())
        Finish(FModalResult);
    return QWidget::event(e);
}

void TfrmCubeSelectDimList::keyPressEvent(QKeyEvent* e)
{
    if (!HandleKey(e))
        QWidget::keyPressEvent(e);
}

bool TfrmCubeSelectDimList::eventFilter(QObject* o, QEvent* e)
{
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
