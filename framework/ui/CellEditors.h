#pragma once
// What the user types into a grid's cell editor is the grid's only once the editor gives it to its
// cell (Enter, Tab, a click elsewhere in the grid). An answer or a command that reads the grid takes
// the cells as the user sees them: it commits any editor still open first.
class QAbstractItemView;
class QWidget;

// Takes the text of the cell editor open in AView into its cell and closes the editor, so that an
// operation on the rows works on the rows as the user sees them (nothing when no editor is open).
void KvCommitCellEditor(QAbstractItemView* AView);

// The same for every grid and list in AWindow (a dialog, or a window inside the main window; its
// pages behind others included): the dialog's OK, a command of the window or its close reads them next.
void KvCommitCellEditors(QWidget* AWindow);
