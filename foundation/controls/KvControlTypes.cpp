#include "foundation/controls/KvControlTypes.h"

#include "framework/core/ShortCut.h"
#include "framework/ui/Pictures.h"

#include <QApplication>

// Key names and pictures of the controls.
QKeySequence KvHotKeyToShortCut(const QString& AText)
{
    return TextToShortCut(AText);
}

QIcon KvPicture(const QString& AName)
{
    const QString name = AName.trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0)
        return {};
    const QPixmap picture = Picture(name);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

void KvBeep()
{
    QApplication::beep();
}

