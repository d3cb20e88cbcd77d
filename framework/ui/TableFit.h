#pragma once
// A window opens wide enough for the table it is built around: every column whole, beside the row
// headers and a vertical scroll bar, as far as the screen allows.
class QTableView;
class QWidget;

// The width AView needs to show all of its columns whole: its frame, its row headers (room for
// them is kept while it has no rows yet), the columns and a vertical scroll bar. AColumnsWidth is
// the columns' width to show; by default their present widths.
int KvTableWidthForColumns(const QTableView* AView, int AColumnsWidth = -1);

// The width AWindow (a top-level window laid out around AView) needs for AView to show columns
// AColumnsWidth wide (by default the columns' present widths) whole, within the available width
// of AWindow's screen.
int KvWindowWidthForColumns(QWidget* AWindow, QTableView* AView, int AColumnsWidth = -1);

// Widens AWindow so that AView shows all of its columns whole, within the available width of
// AWindow's screen; a window already wide enough keeps its size. Call it once the columns have
// their widths.
void KvWidenToShowColumns(QWidget* AWindow, QTableView* AView);
