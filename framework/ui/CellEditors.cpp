#include "framework/ui/CellEditors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QList>
#include <QPointer>

namespace {
// The view's protected members that its own delegates reach, named for any view.
struct TViewAccess : QAbstractItemView {
    using QAbstractItemView::closeEditor;
    using QAbstractItemView::commitData;
    using QAbstractItemView::EditingState;
    using QAbstractItemView::state;
};
} // namespace

void KvCommitCellEditor(QAbstractItemView* AView)
{
    // Members of the base class named through the helper: the pointers are the base's own.
    constexpr auto state = &TViewAccess::state;
    constexpr auto commit = &TViewAccess::commitData;
    constexpr auto close = &TViewAccess::closeEditor;
    if (!AView || (AView->*state)() != TViewAccess::EditingState)
        return;
    // The editor the user types in (a composite editor's part has focus: its cell editor is the
    // viewport's child above it); without focus, every editor open in the viewport.
    QWidget* editor = QApplication::focusWidget();
    while (editor && editor->parentWidget() != AView->viewport())
        editor = editor->parentWidget();
    QList<QWidget*> editors;
    if (editor)
        editors << editor;
    else
        editors = AView->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* e : editors) {
        (AView->*commit)(e);
        (AView->*close)(e, QAbstractItemDelegate::NoHint);
    }
}

void KvCommitCellEditors(QWidget* AWindow)
{
    if (!AWindow)
        return;
    // A commit may change the rows (a data set's row posted); each view is taken while it lives.
    QList<QPointer<QAbstractItemView>> views;
    // Its own views only, not those of a window of its own it holds (a data window in a main
    // window's area counts as the main window's part).
    for (QAbstractItemView* view : AWindow->findChildren<QAbstractItemView*>())
        if (view->window() == AWindow->window())
            views << view;
    for (const QPointer<QAbstractItemView>& view : views)
        if (view)
            KvCommitCellEditor(view);
}
