#pragma once
// A widget whose texts are values of the data rather than words of the program says so; readers
// of the windows (the screenshot gallery's spelling) leave such texts alone, as they leave the
// values of cells and edits. A widget shows data wholly (a planning grid's column titles read from
// the database) or in parts (a status line or caption naming a node, a user or a path of the
// configuration among the program's own words).
#include <QStringList>
#include <QVariant>
#include <QWidget>

inline constexpr char KvDataTextProperty[] = "kvDataText";

// Marks AWidget and the widgets inside it as showing data.
inline void KvMarkDataText(QWidget* AWidget)
{
    AWidget->setProperty(KvDataTextProperty, true);
}

// Marks the parts of AWidget's own text that are data; an empty list takes the mark back.
inline void KvMarkDataParts(QWidget* AWidget, const QStringList& AParts)
{
    AWidget->setProperty(KvDataTextProperty, AParts.isEmpty() ? QVariant() : QVariant(AParts));
}

// True when AWidget, or a widget of its own window holding it, is marked as showing data wholly.
inline bool KvShowsDataText(const QWidget* AWidget)
{
    for (const QWidget* w = AWidget; w; w = w->parentWidget()) {
        const QVariant mark = w->property(KvDataTextProperty);
        if (mark.typeId() == QMetaType::Bool && mark.toBool())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

// The parts of AWidget's own text marked as data.
inline QStringList KvDataTextParts(const QWidget* AWidget)
{
    const QVariant mark = AWidget->property(KvDataTextProperty);
    return mark.typeId() == QMetaType::QStringList ? mark.toStringList() : QStringList();
}
