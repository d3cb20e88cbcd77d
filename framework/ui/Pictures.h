#pragma once
// Pictures and cursors from the Qt resources: ":/kv/pictures/NAME.png" and
// ":/kv/cursors/NAME_x_y.png" (x, y the hot spot); names without case. A missing name gives an
// empty pixmap (the default cursor) and one warning.
#include <QCursor>
#include <QPixmap>
#include <QString>

QPixmap Picture(const QString& name);
QCursor Cursor(const QString& name);
bool HasPicture(const QString& name);
