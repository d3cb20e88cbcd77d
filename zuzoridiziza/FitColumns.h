#pragma once
// The documentation program's tables show every column without scrolling sideways: each column is
// as wide as its title and its longest text, and the last one takes the room that is left; a text
// longer than that room wraps and its row grows. The table stays fitted when its rows are read
// anew and when it is resized.
class QTableView;
class TKvDBGrid;

enum class TFitColumns {
    All,     // every column to its texts, the last one to the rest
    LastOnly // the other columns keep their widths; the last one takes the rest
};

void KvFitColumns(QTableView* AView, TFitColumns AHow = TFitColumns::All);
void KvFitColumns(TKvDBGrid* AGrid, TFitColumns AHow = TFitColumns::All);

// The width of AView's shown columns, each as wide as its title and its longest text (the last one
// too, without wrapping).
int KvNaturalColumnsWidth(const QTableView* AView);
