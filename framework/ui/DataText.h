#pragma once
// A widget whose texts are values of the data rather than words of the program (a planning grid's
// column titles read from the database) says so; readers of the windows (the screenshot gallery's
// spelling) leave such texts alone, as they leave the values of cells and edits.
#include <QVariant>
#include <QWidget>

inline constexpr char KvDataTextProperty[] = "kvDataText";

// Marks AWidget and the widgets inside it as showing data.
inline void KvMarkDataText(QWidget* AWidget)
{
    AWidget->setProperty(KvDataTextProperty, true);
}

// True when AWidget, or a widget of its own window holding it, is marked as showing data.
inline bool KvShowsDataText(const QWidget* AWidget)
{
    for (const QWidget* w = AWidget; w; w = w->parentWidget()) {
        if (w->property(KvDataTextProperty).toBool())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}
