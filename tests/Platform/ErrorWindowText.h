#pragma once
// What an error window says in all, as its audit record keeps it: the main text, the reason and the
// details, with "\n" line breaks.
#include "foundation/controls/ErrorWindow.h"

#include <QDialog>
#include <QLabel>

inline QString KvErrorWindowText(QDialog* ADialog)
{
    auto* w = qobject_cast<TErrorShowWindow*>(ADialog);
    return w ? QString(w->Details()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : QString();
}

// What an error window shows without a click: its headline and, on the next line, the reason
// under it (when one is shown).
inline QString KvErrorWindowShows(QDialog* ADialog)
{
    auto* label = ADialog->findChild<QLabel*>(QStringLiteral("Label1"));
    auto* reason = ADialog->findChild<QLabel*>(QStringLiteral("lblReason"));
    QString shown = label ? label->text() : QString();
    if (reason && !reason->isHidden() && !reason->text().isEmpty())
        shown += QLatin1Char('\n') + reason->text();
    return shown;
}
