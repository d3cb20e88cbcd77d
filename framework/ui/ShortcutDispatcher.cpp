#include "framework/ui/ShortcutDispatcher.h"

#include "framework/core/Application.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TShortcutDispatcher::TShortcutDispatcher(QWidget* form) : QObject(form), FForm(form)
{
    form->installEventFilter(this);
    qApp->installEventFilter(this);
}

TShortcutDispatcher::~TShortcutDispatcher()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void TShortcutDispatcher::Add(QAction* action)
{
    for (const auto& a : FActions)
        if (a == action)
            return;
    FActions.append(action);
}

QAction* TShortcutDispatcher::Claimed(const QKeySequence& key) const
{
    QAction* first = nullptr;
    int bound = 0;
    for (const auto& a : FActions) {
        if (!a || !a->shortcuts().contains(key))
            continue;
        ++bound;
        if (!first && a->isEnabled())
            first = a;
    }
    return bound >= 2 ? first : nullptr;
}

QAction* TShortcutDispatcher::OverHolder(const QKeySequence& key) const
{
    QAction* own = nullptr;
    for (const auto& a : FActions)
        if (a && a->isEnabled() && a->shortcuts().contains(key)) {
            own = a;
            break;
        }
    if (!own || !FForm)
        return nullptr;
    for (QWidget* w = FForm->parentWidget(); w; w = w->parentWidget())
        for (QAction* other : w->actions())
            if (other != own && other->isEnabled() && other->shortcuts().contains(key))
                return own;
    return nullptr;
}

bool TShortcutDispatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && FSwallowKey) {
        auto ke = static_cast<QKeyEvent*>(event);
        if (ke->keyCombination().toCombined() == FSwallowKey) {
            FSwallowKey = 0;
            return true;
        }
        FSwallowKey = 0;
        return false;
    }
    if (event->type() != QEvent::ShortcutOverride || watched != FForm)
        return false;
    auto ke = static_cast<QKeyEvent*>(event);
    const QKeySequence key(ke->keyCombination());
    QAction* action = Claimed(key);
    if (!action)
        action = OverHolder(key);
    if (!action)
        return false;
    ke->accept();
    FSwallowKey = ke->keyCombination().toCombined();
    QPointer<QAction> guard(action);
    KvGuard([&] { guard->trigger(); });
    return true;
}
