#include "zuzoridiziza/FitColumns.h"

#include "framework/ui/DBGridColumns.h"
#include "reports/KvDBGrid.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {
// Rows measured for a column's width; the documentation's tables are far shorter.
constexpr int kMeasuredRows = 2000;

// The visible columns in the order they are shown.
QList<int> ShownColumns(const QTableView* AView)
{
    QList<int> shown;
    const QHeaderView* header = AView->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            shown << logical;
    }
    return shown;
}

// The room a cell's text loses to the cell's margins and grid line.
int TextMargins(const QTableView* AView)
{
    return 2 * (AView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, AView) + 1) + 2;
}

QString CellText(const QAbstractItemModel* AModel, int ARow, int AColumn)
{
    return AModel->data(AModel->index(ARow, AColumn), Qt::DisplayRole).toString();
}

// The widest line of a text.
int TextPixels(const QFontMetrics& AMetrics, const QString& AText)
{
    int widest = 0;
    for (const QString& line : AText.split(QLatin1Char('\n')))
        widest = std::max(widest, AMetrics.horizontalAdvance(line));
    return widest;
}

int TitlePixels(const QTableView* AView, int AColumn)
{
    const QString title = AView->model()->headerData(AColumn, Qt::Horizontal, Qt::DisplayRole).toString();
    return title.isEmpty() ? 0 : HeaderTitlePixels(AView->horizontalHeader(), title);
}

// A column as wide as its title and its longest text.
int NaturalWidth(const QTableView* AView, int AColumn)
{
    const QAbstractItemModel* model = AView->model();
    const QFontMetrics metrics(AView->font());
    int widest = 0;
    for (int r = 0, rows = std::min(model->rowCount(), kMeasuredRows); r < rows; ++r)
        widest = std::max(widest, TextPixels(metrics, CellText(model, r, AColumn)));
    return std::max({TitlePixels(AView, AColumn), widest + TextMargins(AView), 24});
}

// Sets a width as shown; a data grid does not take it for the field's width in characters.
void SetWidth(QTableView* AView, int AColumn, int AWidth)
{
    if (auto* grid = qobject_cast<TKvDBWeelGrid*>(AView))
        grid->SetShownColumnWidth(AColumn, AWidth);
    else
        AView->setColumnWidth(AColumn, AWidth);
}

class TColumnFitter : public QObject {
public:
    TColumnFitter(QTableView* AView, TFitColumns AHow) : QObject(AView), FView(AView), FHow(AHow)
    {
        setObjectName(QStringLiteral("ColumnFitter"));
        AView->viewport()->installEventFilter(this);
        // A table being destroyed loses its viewport before its model, which still reports being
        // emptied: nothing is fitted from then on.
        connect(AView->viewport(), &QObject::destroyed, this, [this] { FView = nullptr; });
        QAbstractItemModel* model = AView->model();
        // After the grid's own widths from the fields' character widths.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { Fit(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { Fit(); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { Fit(); });
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { Fit(); });
        connect(AView->horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this] { Fit(); });
    }

    void Fit()
    {
        if (FFitting || !FView || !FView->model())
            return;
        FFitting = true;
        // Rows grown by wrapping may bring a vertical scroll bar, which narrows the room.
        for (int pass = 0; pass < 3 && FView; ++pass) {
            const int before = FView->viewport()->width();
            FitOnce();
            if (!FView || FView->viewport()->width() == before)
                break;
        }
        FFitting = false;
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (FView && AWatched == FView->viewport()) {
            if (AEvent->type() == QEvent::Resize)
                Fit();
            // A table prepared while its page was hidden learns its final width only once the
            // page is laid out after showing (its row headers and scroll bars placed): fitted
            // again when that is done.
            if (AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::Show)
                FitLater();
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    void FitLater()
    {
        if (FFitPending)
            return;
        FFitPending = true;
        QTimer::singleShot(0, this, [this] {
            FFitPending = false;
            Fit();
        });
    }

    void FitOnce()
    {
        const QList<int> shown = ShownColumns(FView);
        if (shown.isEmpty())
            return;
        const int last = shown.last();
        int others = 0;
        for (int c : shown) {
            if (c == last)
                continue;
            if (FHow == TFitColumns::All)
                SetWidth(FView, c, NaturalWidth(FView, c));
            others += FView->columnWidth(c);
        }
        const int room = FView->viewport()->width() - others;
        SetWidth(FView, last, std::max(room, std::max(TitlePixels(FView, last), 60)));
        WrapLastColumn(last);
    }

    // A row whose text in the last column is longer than the column grows to show it wrapped;
    // the others keep the grid's own height.
    void WrapLastColumn(int ALast)
    {
        QAbstractItemModel* model = FView->model();
        const QFontMetrics metrics(FView->font());
        const int room = FView->columnWidth(ALast) - TextMargins(FView);
        const int standard = FView->verticalHeader()->defaultSectionSize();
        FView->setWordWrap(true);
        for (int r = 0, rows = std::min(model->rowCount(), kMeasuredRows); r < rows; ++r) {
            const QString text = CellText(model, r, ALast);
            if (TextPixels(metrics, text) > room || text.contains(QLatin1Char('\n'))) {
                FView->resizeRowToContents(r);
                if (FView->rowHeight(r) < standard)
                    FView->setRowHeight(r, standard);
            } else if (FView->rowHeight(r) != standard) {
                FView->setRowHeight(r, standard);
            }
        }
    }

    QPointer<QTableView> FView;
    TFitColumns FHow;
    bool FFitting = false;
    bool FFitPending = false;
};
} // namespace

void KvFitColumns(QTableView* AView, TFitColumns AHow)
{
    if (!AView)
        return;
    QObject* kept = AView->findChild<QObject*>(QStringLiteral("ColumnFitter"), Qt::FindDirectChildrenOnly);
    auto* fitter = kept ? static_cast<TColumnFitter*>(kept) : new TColumnFitter(AView, AHow);
    fitter->Fit();
}

void KvFitColumns(TKvDBGrid* AGrid, TFitColumns AHow)
{
    if (AGrid)
        KvFitColumns(AGrid->DBGrid, AHow);
}

int KvNaturalColumnsWidth(const QTableView* AView)
{
    int width = 0;
    for (int c : ShownColumns(AView))
        width += NaturalWidth(AView, c);
    return width;
}
