#pragma once
// What an error window says in all, as its audit record keeps it: the main text, the reason and the
// details, with "\n" line breaks.
#include "foundation/controls/ErrorWindow.h"

#include <QDialog>

inline QString KvErrorWindowText(QDialog* ADialog)
{
    auto* w = qobject_cast<TErrorShowWindow*>(ADialog);
    return w ? QString(w->Details()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : QString();
}
