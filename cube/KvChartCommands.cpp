#include "cube/KvChartCommands.h"

#include "foundation/KvUtils.h"
#include "foundation/controls/KvContainer.h"

#include <QAction>

QString ChosenCaption(QObject* Sender)
{
    auto* a = qobject_cast<QAction*>(Sender);
    if (!a)
        return QString();
    if (a->isCheckable())
        a->setChecked(true);
    return KvDropDownCaption(a);
}

void ShowOn(QObject* Sender, bool on)
{
    if (auto* a = qobject_cast<QAction*>(Sender)) {
        a->setCheckable(true);
        a->setChecked(on);
    }
}
