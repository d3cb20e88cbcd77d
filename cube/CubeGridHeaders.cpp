#include "cube/CubeGridHeaders.h"

#include "cube/CubeEngine.h"
#include "cube/CubeEngineViews.h"
#include "framework/core/Graphics.h"

#include "framework/ui/PlainText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <functional>

namespace {

// An icon drawn on a transparent 16 x 16 picture.
QPixmap Icon(const std::function<void(QPainter&)>& ADraw)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    ADraw(p);
    return pm;
}

// A letter sign of an aggregation on a coloured rounded square.
QPixmap Sign(const QColor& AColor, const QString& AText)
{
    return Icon([&](QPainter& p) {
        p.setPen(AColor.darker(150));
        p.setBrush(AColor);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(AText.size() > 1 ? 7 : 11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, AText);
    });
}

// A dark triangle pointing along a group continued from out of view.
QPixmap Arrow(const QPolygonF& APoints)
{
    return Icon([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x40, 0x40, 0x40));
        p.drawPolygon(APoints);
    });
}

class TCubeGridHeaderDelegate : public QStyledItemDelegate {
public:
    explicit TCubeGridHeaderDelegate(TCubeGridHeader* AOwner) : QStyledItemDelegate(AOwner), FOwner(AOwner) {}
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        APainter->save();
        FOwner->DrawCell(APainter, AOption.rect, AIndex.column(), AIndex.row());
        APainter->restore();
    }

private:
    TCubeGridHeader* FOwner;
};

} // namespace

const QList<QPixmap>& TCubeGridHeader::HeaderIcons()
{
    static const QList<QPixmap> icons = {
        Sign(QColor(0x1F, 0x5F, 0xBF), QString(QChar(0x03A3))), // ICONSUM
        Sign(QColor(0x2E, 0x8B, 0x57), QStringLiteral("min")),  // ICONMIN
        Sign(QColor(0xC0, 0x50, 0x20), QStringLiteral("max")),  // ICONMAX
        Sign(QColor(0x80, 0x40, 0xA0), QString(QChar(0x00D8))), // ICONAVG
        Sign(QColor(0x60, 0x60, 0x60), QStringLiteral("N")),    // ICONCOUNT
        Arrow(QPolygonF({QPointF(10, 3), QPointF(10, 13), QPointF(4, 8)})),  // DIMENSIONLEFT
        Arrow(QPolygonF({QPointF(3, 5), QPointF(13, 5), QPointF(8, 11)})),   // DIMENSIONBOTTOM
    };
    return icons;
}

TCubeGridHeaderModel::TCubeGridHeaderModel(TCubeGridHeader* AOwner) : QAbstractTableModel(AOwner), FOwner(AOwner) {}

int TCubeGridHeaderModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

int TCubeGridHeaderModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FCols; }

void TCubeGridHeaderModel::SetSize(int cols, int rows)
{
    beginResetModel();
    FCols = cols;
    FRows = rows;
    endResetModel();
}

QVariant TCubeGridHeaderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return FOwner->CellText(index.column(), index.row());
    case CubeIconRole:
        return FOwner->CellIcon(index.column(), index.row());
    case Qt::BackgroundRole:
        return ColorToQColor(clBtnFace, FOwner->palette());
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::ToolTipRole:
        return FOwner->AutoHint() ? QVariant(KvPlainToolTip(FOwner->HintAt(index.column(), index.row()))) : QVariant();
    default:
        return QVariant();
    }
}

TCubeGridHeader::TCubeGridHeader(QWidget* AParent) : QTableView(AParent), FModel(new TCubeGridHeaderModel(this))
{
    setModel(FModel);
    setItemDelegate(new TCubeGridHeaderDelegate(this));
    setShowGrid(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    SetDefaultRowHeight(20);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (OnColWidthChanged)
            OnColWidthChanged(this);
    });
}

bool TCubeGridHeader::Active() const { return FEngine && FEngine->Active(); }

void TCubeGridHeader::SetDefaultRowHeight(int v)
{
    FDefaultRowHeight = v;
    verticalHeader()->setDefaultSectionSize(v);
}

void TCubeGridHeader::SetTopRow(int v)
{
    if (v != TopRow())
        verticalScrollBar()->setValue(v);
}

void TCubeGridHeader::SetLeftCol(int v)
{
    if (v != LeftCol())
        horizontalScrollBar()->setValue(v);
}

void TCubeGridHeader::Refresh()
{
    if (!FModyfyMode)
        viewport()->update();
}

void TCubeGridHeader::Refresh1()
{
    FModyfyMode = true;
    if (!Active()) {
        FInfoRows = 0;
        FModel->SetSize(1, 1);
        FModyfyMode = false;
        return;
    }
    const TCubeGridHeaders& headers = FEngine->CubeGridHeaders();
    const TCubeGridHeaderInfo info = FLayot == chlVertical ? headers.RowInfo() : headers.ColInfo();
    FInfoRows = info.RowCount;
    if (FLayot == chlVertical) {
        FModel->SetSize(info.ColCount, info.RowCount);
        const QFontMetrics fm(font());
        const int w = fm.horizontalAdvance(QStringLiteral("W"));
        const int total = fm.horizontalAdvance(CubeTexts().ScllResult + QStringLiteral("WW"));
        int sum = 0;
        for (int i = 0; i < info.ColCount; ++i) {
            const int width = i < headers.ColCount() ? qMax(qMin(headers.ColWidth(i) * w, w * 20), total) : total;
            setColumnWidth(i, width);
            sum += width;
        }
        setFixedWidth(sum + 2);
    } else {
        // The columns keep the widths they had (a border the user dragged stays); new ones take
        // the default width. The grid fills the room its panel gives it below the column bar.
        QList<int> widths;
        for (int i = 0; i < FModel->columnCount(); ++i)
            widths << columnWidth(i);
        FModel->SetSize(info.ColCount, info.RowCount + 1);
        for (int i = 0; i < info.ColCount && i < widths.size(); ++i)
            if (columnWidth(i) != widths.at(i))
                setColumnWidth(i, widths.at(i));
        for (int r = 0; r < info.RowCount; ++r)
            setRowHeight(r, FDefaultRowHeight);
        setRowHeight(info.RowCount, 1);
    }
    FModyfyMode = false;
}

int TCubeGridHeader::CaptionWidth(int ACol) const
{
    if (!Active() || FLayot != chlHorizontal || FInfoRows <= 0 || ACol < 0 || ACol >= ColCount())
        return 0;
    const TCubeGridHeaderCell cell = FEngine->CubeGridHeaders().ColCell(ACol, FInfoRows - 1);
    // The text starts after the icon's room and keeps a little room at the right border.
    return 16 + fontMetrics().horizontalAdvance(cell.HeaderString) + 6;
}

QString TCubeGridHeader::CellText(int ACol, int ARow) const
{
    if (!Active())
        return QString();
    const TCubeGridHeaders& headers = FEngine->CubeGridHeaders();
    if (FLayot == chlVertical) {
        if (ARow >= FInfoRows)
            return QString();
        const TCubeGridHeaderCell cell = headers.RowCell(ACol, ARow);
        return (cell.Borders & chbTop) || ARow == TopRow() ? cell.HeaderString : QString();
    }
    if (ARow >= FInfoRows)
        return QString();
    const TCubeGridHeaderCell cell = headers.ColCell(ACol, ARow);
    return (cell.Borders & chbLeft) || ACol == LeftCol() ? cell.HeaderString : QString();
}

int TCubeGridHeader::CellIcon(int ACol, int ARow) const
{
    if (!Active() || ARow >= FInfoRows)
        return -1;
    const TCubeGridHeaders& headers = FEngine->CubeGridHeaders();
    if (FLayot == chlVertical) {
        const TCubeGridHeaderCell cell = headers.RowCell(ACol, ARow);
        if (ARow == TopRow() && !(cell.Borders & chbTop))
            return 6;
        return cell.IconIndex;
    }
    const TCubeGridHeaderCell cell = headers.ColCell(ACol, ARow);
    if (ACol == LeftCol() && !(cell.Borders & chbLeft) && cell.IconIndex < 0)
        return 5;
    return cell.IconIndex;
}

void TCubeGridHeader::DrawCell(QPainter* APainter, const QRect& ARect, int ACol, int ARow) const
{
    APainter->fillRect(ARect, ColorToQColor(clBtnFace, palette()));
    if (!Active() || ARow >= FInfoRows)
        return;
    const TCubeGridHeaders& headers = FEngine->CubeGridHeaders();
    const bool vertical = FLayot == chlVertical;
    if ((vertical ? headers.RowInfo() : headers.ColInfo()).ColCount < 1 || FInfoRows < 1)
        return;
    TCubeGridHeaderCell cell = vertical ? headers.RowCell(ACol, ARow) : headers.ColCell(ACol, ARow);
    QRect box = ARect; // where the text and the icon go
    QPoint textAt;
    bool showText = true;
    if (vertical) {
        if (ARow == TopRow() && !(cell.Borders & chbTop)) {
            cell.IconIndex = 6;
            cell.Borders |= chbTop;
        }
        showText = bool(cell.Borders & chbTop);
        textAt = QPoint(ARect.left() + 16, ARect.top() + 2);
    } else {
        if (ACol == LeftCol() && !(cell.Borders & chbLeft)) {
            cell.Borders |= chbLeft;
            if (cell.IconIndex < 0)
                cell.IconIndex = 5;
        }
        // The group starts at the nearest column to the left with a left border (the first
        // visible column counts as one); its title is written from there over the whole band.
        int start = ACol;
        while (start > 0 && start > LeftCol() && !(headers.ColCell(start, ARow).Borders & chbLeft))
            --start;
        box = QRect(QPoint(columnViewportPosition(start), ARect.top()), ARect.bottomRight());
        textAt = QPoint(box.left() + 16, ARect.top() + 4);
        cell.Borders |= chbLeft;
        if (start != ACol) {
            // Inside the band: its title and icon belong to the band's first column.
            const TCubeGridHeaderCell first = headers.ColCell(start, ARow);
            cell.IconIndex = start == LeftCol() && !(first.Borders & chbLeft) && first.IconIndex < 0 ? 5 : first.IconIndex;
            cell.Borders.setFlag(chbLeft, false);
        }
    }
    const bool lastCol = ACol == ColCount() - 1;
    if (lastCol)
        cell.Borders |= chbRight;
    APainter->setClipRect(ARect);
    if (showText && !cell.HeaderString.isEmpty()) {
        APainter->setPen(Qt::black);
        APainter->setFont(font());
        // Up to the cell's last pixel: each cell of a band paints its whole share of the title, so
        // the title reads whole across the columns' edges.
        APainter->drawText(QRect(textAt, QPoint(box.right(), ARect.bottom())), Qt::AlignLeft | Qt::AlignTop,
                           cell.HeaderString);
    }
    if (cell.IconIndex >= 0 && cell.IconIndex < HeaderIcons().size())
        APainter->drawPixmap(box.left(), box.top() + 2, HeaderIcons().at(cell.IconIndex));
    APainter->setPen(Qt::black);
    if (cell.Borders & chbTop)
        APainter->drawLine(ARect.left(), ARect.top(), ARect.right(), ARect.top());
    if (cell.Borders & chbLeft)
        APainter->drawLine(ARect.left(), ARect.top(), ARect.left(), ARect.bottom());
    if (cell.Borders & chbBottom)
        APainter->drawLine(ARect.left(), ARect.bottom(), ARect.right(), ARect.bottom());
    if (cell.Borders & chbRight)
        APainter->drawLine(ARect.right(), ARect.top(), ARect.right(), ARect.bottom());
    APainter->setClipping(false);
}

QString TCubeGridHeader::HintAt(int ACol, int ARow) const
{
    if (!Active() || ARow >= FInfoRows || ACol < 0 || ARow < 0 || ACol >= ColCount())
        return QString();
    const TCubeGridHeaders& headers = FEngine->CubeGridHeaders();
    return FLayot == chlVertical ? headers.RowCell(ACol, ARow).HeaderString : headers.ColCell(ACol, ARow).HeaderString;
}

void TCubeGridHeader::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (!FModyfyMode)
        viewport()->update();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TCubeGridHeader::updateGeometries()
{
    QTableView::updateGeometries();
    // A new size may have moved the view on its own: the grid puts it back in step with the values.
    if (!FModyfyMode && OnTopLeftChanged)
        OnTopLeftChanged(this);
}

int TCubeGridHeader::SizingColumnAt(int x) const
{
    if (!Active())
        return -1;
    return TCubeColumnSizer::BorderAt(this, ColCount(), x);
}

void TCubeGridHeader::mousePressEvent(QMouseEvent* e)
{
    const int x = e->position().toPoint().x();
    const int col = e->button() == Qt::LeftButton ? SizingColumnAt(x) : -1;
    if (col >= 0) {
        FSizer.Start(this, col, x);
        e->accept();
        return;
    }
    QTableView::mousePressEvent(e);
}

void TCubeGridHeader::mouseReleaseEvent(QMouseEvent* e)
{
    if (FSizer.Active()) {
        FSizer.Stop();
        if (SizingColumnAt(e->position().toPoint().x()) < 0)
            viewport()->unsetCursor();
        e->accept();
        return;
    }
    QTableView::mouseReleaseEvent(e);
}

bool TCubeGridHeader::viewportEvent(QEvent* e)
{
    // The pointer leaving the grid ends a half-done sizing.
    if (e->type() == QEvent::Leave) {
        FSizer.Stop();
        viewport()->unsetCursor();
        viewport()->update();
    }
    return QTableView::viewportEvent(e);
}

void TCubeGridHeader::mouseMoveEvent(QMouseEvent* e)
{
    const int x = e->position().toPoint().x();
    if (FSizer.Active()) {
        if (e->buttons() & Qt::LeftButton) {
            const int col = FSizer.Column();
            const int width = FSizer.WidthAt(this, x);
            if (FLayot == chlVertical) {
                if (width != columnWidth(col) && OnColumnSized)
                    OnColumnSized(col, width);
                e->accept();
                return;
            }
            FUserSized.insert(col);
            if (width != columnWidth(col))
                setColumnWidth(col, width);
            e->accept();
            return;
        }
        FSizer.Stop();
    }
    if (SizingColumnAt(x) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
    QTableView::mouseMoveEvent(e);
    if (FAutoHint && parentWidget()) {
        const QModelIndex i = indexAt(e->position().toPoint());
        parentWidget()->setToolTip(i.isValid() ? KvPlainToolTip(HintAt(i.column(), i.row())) : QString());
    }
}
