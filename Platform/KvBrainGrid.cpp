#include "Platform/KvBrainGrid.h"
#include "framework/ui/PlainText.h"

#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Database.h"
#include "framework/text/FormatSettings.h"
#include "framework/ui/DBGridColumns.h"
#include "framework/ui/DataText.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kWeekEnd = QStringLiteral("WEEKEND");
const QString kRepair = QStringLiteral("REPAIR");

// Paints data cells with the plan colours, the text right-aligned, the current cell framed.
class TKvBrainCellDelegate : public QStyledItemDelegate {
public:
    TKvBrainCellDelegate(TKvBrainGrid* AGrid) : QStyledItemDelegate(AGrid), FGrid(AGrid) {}

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        const int col = AIndex.column() + 1;
        const int row = AIndex.row() + 1;
        const QRect r = AOption.rect;
        APainter->save();
        APainter->fillRect(r, ColorToQColor(FGrid->CellColor(col, row)));
        const QString text = AIndex.data().toString().trimmed();
        APainter->setPen(AOption.palette.color(QPalette::Text));
        const QRect textRect = r.adjusted(2, 2, -2, 0);
        APainter->drawText(textRect, Qt::AlignRight | Qt::AlignTop, text);
        if (AOption.state & QStyle::State_Selected) {
            APainter->setPen(ColorToQColor(clBlue));
            APainter->drawRect(r.adjusted(0, 0, -1, -1));
            APainter->drawRect(r.adjusted(1, 1, -2, -2));
        }
        APainter->restore();
    }

private:
    TKvBrainGrid* FGrid;
};

} // namespace

// ---- TKvBrainGroupCell ----

TKvBrainGroupCell::TKvBrainGroupCell(QWidget* AParent) : QFrame(AParent)
{
    setFrameShape(QFrame::NoFrame);
    FLabel = new QLabel(this);
    FLabel->setTextFormat(Qt::PlainText); // a group's caption from the data
    // One line in the strip, cut at the cell's edge where the group's columns are scrolled out.
    FLabel->setWordWrap(false);
    FLabel->move(4, 2);
}

void TKvBrainGroupCell::SetCaption(const QString& AValue)
{
    FCaption = AValue;
    FLabel->setText(AValue);
    setToolTip(KvPlainToolTip(AValue));
}

void TKvBrainGroupCell::ResizeLabel()
{
    FLabel->resize(std::max(0, width() - 4), std::max(0, height() - 2));
}

void TKvBrainGroupCell::resizeEvent(QResizeEvent* AEvent)
{
    QFrame::resizeEvent(AEvent);
    ResizeLabel();
}

void TKvBrainGroupCell::paintEvent(QPaintEvent* AEvent)
{
    QFrame::paintEvent(AEvent);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, 0, 0, height() - 1);                     // left
    p.drawLine(0, 0, width() - 1, 0);                      // top
    p.drawLine(0, height() - 1, width() - 1, height() - 1); // bottom
    if (Last)
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

// ---- TKvBrainStringGrid ----

TKvBrainStringGrid::TKvBrainStringGrid(QWidget* AParent) : QTableWidget(AParent)
{
    setFrameShape(QFrame::NoFrame);
    setCursor(Qt::PointingHandCursor);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    horizontalHeader()->setDefaultSectionSize(28);
    // The column titles are members of the plan's dimension, read from the database.
    KvMarkDataText(horizontalHeader());
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The fixed cells keep their plain captions for the current cell too: a bold day would not
    // fit the column measured by the plain text.
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TKvBrainStringGrid::TopLeftChanged);
    // A column the user widens or narrows moves the columns after it, and their group captions.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TKvBrainStringGrid::TopLeftChanged);
}

QString TKvBrainStringGrid::Cells(int ACol, int ARow) const
{
    if (ACol == 0 && ARow == 0)
        return QString();
    if (ARow == 0) {
        const QTableWidgetItem* it = horizontalHeaderItem(ACol - 1);
        return it ? it->text() : QString();
    }
    if (ACol == 0) {
        const QTableWidgetItem* it = verticalHeaderItem(ARow - 1);
        return it ? it->text() : QString();
    }
    const QTableWidgetItem* it = item(ARow - 1, ACol - 1);
    return it ? it->text() : QString();
}

void TKvBrainStringGrid::SetCells(int ACol, int ARow, const QString& AText)
{
    if (ACol == 0 && ARow == 0)
        return;
    if (ARow == 0)
        setHorizontalHeaderItem(ACol - 1, new QTableWidgetItem(AText));
    else if (ACol == 0)
        setVerticalHeaderItem(ARow - 1, new QTableWidgetItem(AText));
    else if (QTableWidgetItem* it = item(ARow - 1, ACol - 1))
        it->setText(AText);
    else
        setItem(ARow - 1, ACol - 1, new QTableWidgetItem(AText));
}

void TKvBrainStringGrid::SetCurrent(int ACol, int ARow)
{
    setCurrentCell(ARow - 1, ACol - 1);
}

int TKvBrainStringGrid::ColWidths(int ACol) const
{
    return ACol == 0 ? verticalHeader()->width() : columnWidth(ACol - 1);
}

void TKvBrainStringGrid::SetColWidths(int ACol, int AWidth)
{
    if (ACol == 0)
        verticalHeader()->setFixedWidth(AWidth);
    else
        setColumnWidth(ACol - 1, AWidth);
}

int TKvBrainStringGrid::LeftCol() const
{
    const int c = columnAt(0);
    return c < 0 ? 1 : c + 1;
}

int TKvBrainStringGrid::VisibleColCount() const
{
    // Fully visible columns from the left one on.
    const int left = LeftCol() - 1;
    const int width = viewport()->width();
    int n = 0;
    for (int c = left; c < columnCount(); ++c) {
        const int x = columnViewportPosition(c);
        if (x + columnWidth(c) > width)
            break;
        ++n;
    }
    return n;
}

void TKvBrainStringGrid::resizeEvent(QResizeEvent* AEvent)
{
    QTableWidget::resizeEvent(AEvent);
    emit TopLeftChanged();
}

// ---- TKvBrainGrid ----

TKvBrainGrid::TKvBrainGrid(QWidget* AParent) : QFrame(AParent)
{
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FGroupPanel = new QFrame(this);
    // The group captions scroll with the grid's columns: a caption may stand past the strip's edge.
    FGroupPanel->setProperty("kvScrolledStrip", true);
    FGroupPanel->setFixedHeight(18);
    FGroupPanel->setFrameShape(QFrame::NoFrame);
    FFirstCell = new QFrame(FGroupPanel);
    FFirstCell->setGeometry(0, 0, 100, 18);
    layout->addWidget(FGroupPanel);
    FGrid = new TKvBrainStringGrid(this);
    FGrid->setItemDelegate(new TKvBrainCellDelegate(this));
    FGrid->verticalHeader()->setFixedWidth(100);
    layout->addWidget(FGrid);
    connect(FGrid, &TKvBrainStringGrid::TopLeftChanged, this, [this]() { RunTopLeftChanged(); });
}

TKvBrainGrid::~TKvBrainGrid() = default;

void TKvBrainGrid::resizeEvent(QResizeEvent* AEvent)
{
    QFrame::resizeEvent(AEvent);
    RunTopLeftChanged();
}

void TKvBrainGrid::RunTopLeftChanged()
{
    if (FLoaded && !FTuning)
        TuneGroupCells();
}

TKvBrainRefer* TKvBrainGrid::DayRefer() const
{
    return FBrainTree && FBrainTree->Dimensions().Count() >= 3 ? FBrainTree->Dimensions().Refer(2) : nullptr;
}

void TKvBrainGrid::ClearGroupCells()
{
    for (TKvBrainGroupCell* cell : FGroupCells)
        delete cell;
    FGroupCells.clear();
}

void TKvBrainGrid::Prepare()
{
    if (!FBrainTree) {
        Dialogs().ShowMessage(QStringLiteral("Не указано дерево."));
        return;
    }
    if (FBrainTree->Dimensions().Count() != 3)
        throw EKvException(QStringLiteral("Для плана нужны ровно три измерения (указано: %1).")
                               .arg(FBrainTree->Dimensions().Count()));
    FLoaded = false;
    FCells.clear();
    FColumnItems.clear();
    FGrid->clear();
    FGrid->setColumnCount(0);
    FGrid->setRowCount(0);
    ClearGroupCells();
    FormRows();
    BuildColumn();
    TuneColsToTextWidth();
    TuneWidthToTree();
    FLoaded = true;
    TuneGroupCells();
    MakeGridCells();
    FillGridCells();
}

void TKvBrainGrid::FormRows()
{
    const TKvBrainRefer* days = DayRefer();
    const int n = days ? int(days->size()) : 0;
    FGrid->setRowCount(n);
    for (int i = 0; i < n; ++i)
        FGrid->SetCells(0, i + 1, days->at(i));
}

void TKvBrainGrid::BuildColumn()
{
    TKvBrainTreeCell* root = FBrainTree->Root();
    if (!root)
        return;
    for (int g = 0; g < root->ChlidrenCount(); ++g) {
        TKvBrainTreeCell* group = root->Child(g);
        auto* cell = new TKvBrainGroupCell(FGroupPanel);
        cell->SetCaption(group->Caption);
        cell->hide();
        FGroupCells.push_back(cell);
        for (int i = 0; i < group->ChlidrenCount(); ++i) {
            TKvBrainTreeCell* itemNode = group->Child(i);
            const int col = FGrid->columnCount();
            FGrid->setColumnCount(col + 1);
            FGrid->SetCells(col + 1, 0, itemNode->Caption);
            FColumnItems.push_back(itemNode);
        }
    }
}

void TKvBrainGrid::TuneColsToTextWidth()
{
    const QFontMetrics fm(FGrid->font());
    int w0 = 0;
    for (int r = 1; r < FGrid->RowCount(); ++r)
        w0 = std::max(w0, fm.horizontalAdvance(FGrid->Cells(0, r)));
    w0 = std::max(w0 + 6, 50);
    FGrid->SetColWidths(0, w0);
    FFirstCell->setGeometry(0, 0, w0, FGroupPanel->height());
    for (int c = 1; c < FGrid->ColCount(); ++c)
        FGrid->SetColWidths(c, std::max(HeaderTitlePixels(FGrid->horizontalHeader(), FGrid->Cells(c, 0)), 50));
}

void TKvBrainGrid::TuneWidthToTree()
{
    for (int c = 1; c < FGrid->ColCount(); ++c)
        FColumnItems[size_t(c - 1)]->Width = FGrid->ColWidths(c);
}

void TKvBrainGrid::TuneGroupCells()
{
    FTuning = true;
    try {
        for (TKvBrainGroupCell* cell : FGroupCells) {
            cell->resize(0, FGroupPanel->height());
            cell->hide();
        }
        const int left = FGrid->LeftCol();
        int last = left + FGrid->VisibleColCount() - 1;
        if (last < FGrid->ColCount() - 1)
            ++last;
        // Each caption stands over its columns where the grid draws them: the left column may be
        // scrolled partly out of sight (the grid scrolled to its right end), and the strip's
        // captions then start where its visible part starts, never past the day column.
        const int origin = FFirstCell->width();
        TKvBrainGroupCell* current = nullptr;
        int from = 0;
        for (int c = left; c <= last && c < FGrid->ColCount(); ++c) {
            const TKvBrainTreeCell* itemNode = ColumnItem(c);
            const QString caption = itemNode && itemNode->Parent ? itemNode->Parent->Caption : QString();
            auto it = std::find_if(FGroupCells.begin(), FGroupCells.end(),
                                   [&](TKvBrainGroupCell* g) { return g->Caption() == caption; });
            if (it == FGroupCells.end())
                throw EKvException(QStringLiteral("Не найдена группа: ") + caption);
            const int start = origin + FGrid->columnViewportPosition(c - 1);
            const int end = start + FGrid->columnWidth(c - 1);
            TKvBrainGroupCell* cell = *it;
            if (cell != current) {
                current = cell;
                from = std::max(start, origin);
            }
            cell->setGeometry(from, 0, std::max(0, end - from), FGroupPanel->height());
            cell->show();
        }
    } catch (...) {
        FTuning = false;
        throw;
    }
    FTuning = false;
}

int TKvBrainGrid::CellIndex(int ACol, int ARow) const
{
    if (ACol < 1 || ARow < 1 || ACol >= FGrid->ColCount() || ARow >= FGrid->RowCount())
        return -1;
    return (ACol - 1) * (FGrid->RowCount() - 1) + (ARow - 1);
}

TKvBrainGridCell* TKvBrainGrid::GridCell(int ACol, int ARow) const
{
    const int i = CellIndex(ACol, ARow);
    return i < 0 || size_t(i) >= FCells.size() ? nullptr : FCells[size_t(i)].get();
}

TKvBrainTreeCell* TKvBrainGrid::ColumnItem(int ACol) const
{
    return ACol < 1 || size_t(ACol - 1) >= FColumnItems.size() ? nullptr : FColumnItems[size_t(ACol - 1)];
}

void TKvBrainGrid::MakeGridCells()
{
    FCells.clear();
    const TKvBrainRefer* days = DayRefer();
    const int cols = FGrid->ColCount();
    const int rows = FGrid->RowCount();
    FCells.reserve(size_t(std::max(0, (cols - 1) * (rows - 1))));
    for (int c = 1; c < cols; ++c) {
        const TKvBrainTreeCell* itemNode = ColumnItem(c);
        for (int r = 1; r < rows; ++r) {
            auto cell = std::make_unique<TKvBrainGridCell>();
            cell->CodeValues << itemNode->Parent->CodeValue << itemNode->CodeValue << days->CodeValue(r - 1);
            cell->CaptionValues << itemNode->Parent->Caption << itemNode->Caption << days->value(r - 1);
            FCells.push_back(std::move(cell));
        }
    }
}

void TKvBrainGrid::FillGridCells()
{
    TDataSet* ds = FBrainTree->DataSet();
    TKvBrainTreeCell* root = FBrainTree->Root();
    if (!ds || !root)
        return;
    QHash<QString, int> rowOf;
    for (int r = FGrid->RowCount() - 1; r >= 1; --r)
        rowOf.insert(FGrid->Cells(0, r), r);
    QHash<const TKvBrainTreeCell*, int> colOf;
    for (int c = 1; c < FGrid->ColCount(); ++c)
        colOf.insert(ColumnItem(c), c);
    const TKvBrainDimensions& dims = FBrainTree->Dimensions();

    ds->DisableControls();
    try {
        const int total = ds->RecordCount();
        int number = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ++number;
            TKvBrainTreeCell* group = root->FindChild(ds->FieldByName(dims.Refer(0)->FieldName)->AsString());
            TKvBrainTreeCell* itemNode =
                group ? group->FindChild(ds->FieldByName(dims.Refer(1)->FieldName)->AsString()) : nullptr;
            TKvBrainTreeCell* leaf =
                itemNode ? itemNode->FindChild(ds->FieldByName(dims.Refer(2)->FieldName)->AsString()) : nullptr;
            if (leaf) {
                const int col = colOf.value(itemNode, -1);
                const int row = rowOf.value(leaf->Caption, -1);
                if (col > 0 && row > 0) {
                    FGrid->SetCells(col, row, leaf->Fact == 0 ? QString() : FloatToStr(leaf->Fact));
                    GridCell(col, row)->DayType = leaf->DayType;
                }
            }
            if (OnGridRead)
                OnGridRead(this, number, std::max(total, number), QStringLiteral("Заполнение ячеек"));
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

bool TKvBrainGrid::ScanCellsCheck()
{
    bool ok = true;
    for (int c = 1; c < FGrid->ColCount(); ++c) {
        for (int r = 1; r < FGrid->RowCount(); ++r) {
            const QString text = FGrid->Cells(c, r).trimmed();
            TKvBrainGridCell* cell = GridCell(c, r);
            if (text.isEmpty()) {
                cell->Fact = 0;
                continue;
            }
            double value = 0;
            if (TryStrToFloat(text, value))
                cell->Fact = value;
            else
                ok = false;
        }
    }
    return ok;
}

bool TKvBrainGrid::DeletePlan()
{
    auto* table = FBrainTree ? qobject_cast<TTable*>(FBrainTree->DataSet()) : nullptr;
    if (!table) {
        Dialogs().ShowMessage(QStringLiteral("Несовместимость типов источника. Нужен тип TTable."));
        return false;
    }
    // The plan the grid shows is replaced, no other: the records the table's data set selects
    // (its filter, range and master, in the data set's own terms: a null compared with "=", a text
    // ending in "*") whose day is one of the grid's days (read by the day's name, as the grid is
    // filled). The records of other periods and other filters stay; a grid without days removes
    // nothing.
    const TKvBrainRefer* days = DayRefer();
    if (!days || days->isEmpty())
        return true;
    const QString dayFieldName = days->FieldName.isEmpty() ? days->CodeFieldName : days->FieldName;
    const QSet<QString> dayNames(days->begin(), days->end());
    // What the table holds now, within the save's transaction: records another user or the
    // last save changed since the grid was filled are replaced as well.
    if (table->Active())
        table->Refresh();
    else
        table->Open();
    TField* dayField = table->FieldByName(dayFieldName);
    table->DisableControls();
    try {
        for (table->First(); !table->Eof(); table->Next())
            if (dayNames.contains(dayField->AsString()))
                table->DeleteCurrentRows();
    } catch (...) {
        table->EnableControls();
        throw;
    }
    table->EnableControls();
    return true;
}

void TKvBrainGrid::ScanCellsWrite()
{
    // Nothing is inserted when the old plan could not be removed: the plan would be doubled.
    if (!DeletePlan())
        return;
    TDataSet* ds = FBrainTree->DataSet();
    const int cols = FGrid->ColCount();
    const int rows = FGrid->RowCount();
    const int total = std::max(0, (cols - 1) * (rows - 1));
    int position = 0;
    for (int c = 1; c < cols; ++c) {
        for (int r = 1; r < rows; ++r) {
            const TKvBrainGridCell* cell = GridCell(c, r);
            if (!FGrid->Cells(c, r).isEmpty() || cell->DayType == kWeekEnd || cell->DayType == kRepair)
                WriteCell(ds, c, r);
            ++position;
            if (OnGridWrite)
                OnGridWrite(this, position, total, QStringLiteral("Запись ячеек"));
        }
    }
}

void TKvBrainGrid::WriteCell(TDataSet* ADataSet, int ACol, int ARow)
{
    const TKvBrainGridCell* cell = GridCell(ACol, ARow);
    const TKvBrainDimensions& dims = FBrainTree->Dimensions();
    ADataSet->Insert();
    try {
        // A dimension whose names are kept apart from its codes gets its name too: the plan is
        // read back by the names, and a record without them would fall out of the grid.
        // A null name or code (the plan's record held a null there) is written back as a null:
        // the record stays among those the window's filter selects.
        const auto put = [ADataSet](const QString& AFieldName, const QString& AValue) {
            TField* field = ADataSet->FieldByName(AFieldName);
            if (AValue.isNull())
                field->Clear();
            else
                field->SetAsString(AValue);
        };
        for (int i = 0; i < dims.Count(); ++i) {
            const TKvBrainRefer* refer = dims.Refer(i);
            if (!refer->FieldName.isEmpty() && refer->FieldName.compare(refer->CodeFieldName, Qt::CaseInsensitive) != 0)
                put(refer->FieldName, cell->CaptionValues.value(i));
        }
        for (int i = 0; i < dims.Count(); ++i)
            put(dims.Refer(i)->CodeFieldName, cell->CodeValues.value(i));
        double fact = 0;
        const QString text = FGrid->Cells(ACol, ARow).trimmed();
        if (!text.isEmpty() && !TryStrToFloat(text, fact))
            fact = cell->Fact;
        ADataSet->FieldByName(FBrainTree->FactFiledName)->SetAsFloat(fact);
        ADataSet->FieldByName(FBrainTree->DayTypeFiledName)->SetAsString(cell->DayType);
        ADataSet->Post();
    } catch (...) {
        ADataSet->Cancel();
        throw;
    }
}

TColor TKvBrainGrid::CellColor(int ACol, int ARow) const
{
    if (ACol < 1 || ARow < 1)
        return clBtnFace;
    if (FLoaded) {
        if (const TKvBrainGridCell* cell = GridCell(ACol, ARow)) {
            if (cell->DayType == kRepair)
                return RepairColor;
            if (cell->DayType == kWeekEnd)
                return WeekEndColor;
        }
    }
    return FGrid->Cells(ACol, ARow).trimmed().isEmpty() ? clWhite : FilledColor;
}

void TKvBrainGrid::RepaintGrid()
{
    FGrid->viewport()->update();
}

void TKvBrainGrid::PointDay(const QString& ADayType)
{
    if (TKvBrainGridCell* cell = GridCell(FGrid->Col(), FGrid->Row()))
        cell->DayType = ADayType;
    FGrid->viewport()->update();
}

void TKvBrainGrid::PointAllDays(const QString& ADayType)
{
    const int r = FGrid->Row();
    for (int c = 1; c < FGrid->ColCount(); ++c)
        if (TKvBrainGridCell* cell = GridCell(c, r))
            cell->DayType = ADayType;
    RepaintGrid();
}

void TKvBrainGrid::PointWeekEndAuto()
{
    const int daysPerWeek = FBrainTree ? FBrainTree->DaysPerWeek : 5;
    const TKvBrainRefer* days = DayRefer();
    for (int r = 1; r < FGrid->RowCount(); ++r) {
        TDateTime day = 0;
        if (!days || !TryStrToDate(days->value(r - 1), day))
            continue;
        // The week starts on Monday: with five working days Saturday and Sunday are the weekend.
        const int dayOfWeek = DayOfWeek(day) == 1 ? 7 : DayOfWeek(day) - 1;
        if (dayOfWeek <= daysPerWeek)
            continue;
        for (int c = 1; c < FGrid->ColCount(); ++c)
            if (TKvBrainGridCell* cell = GridCell(c, r))
                cell->DayType = kWeekEnd;
    }
    RepaintGrid();
}

void TKvBrainGrid::JoinCells(int ASourceCol, int ASourceRow, int ATargetCol, int ATargetRow)
{
    const double a = StrToFloatDef(FGrid->Cells(ASourceCol, ASourceRow).trimmed(), 0);
    const double b = StrToFloatDef(FGrid->Cells(ATargetCol, ATargetRow).trimmed(), 0);
    const double sum = a + b;
    FGrid->SetCells(ATargetCol, ATargetRow, sum == 0 ? QString() : FloatToStr(sum));
    FGrid->SetCells(ASourceCol, ASourceRow, QString());
    FGrid->SetCurrent(ATargetCol, ATargetRow);
}

void TKvBrainGrid::MoveCell(TDirection ADirection)
{
    const int c = FGrid->Col();
    const int r = FGrid->Row();
    if (c >= 1 && r >= 1) {
        switch (ADirection) {
        case diLeft:
            if (c >= 2)
                JoinCells(c, r, c - 1, r);
            break;
        case diRight:
            if (c <= FGrid->ColCount() - 2)
                JoinCells(c, r, c + 1, r);
            break;
        case diUp:
            if (r >= 2)
                JoinCells(c, r, c, r - 1);
            break;
        case diDown:
            if (r <= FGrid->RowCount() - 2)
                JoinCells(c, r, c, r + 1);
            break;
        }
    }
    RepaintGrid();
}

void TKvBrainGrid::MoveHalfCell(TDirection ADirection)
{
    const int c = FGrid->Col();
    const int r = FGrid->Row();
    if (ADirection == diDown && c >= 1 && r >= 1 && r <= FGrid->RowCount() - 2) {
        double value = 0;
        if (TryStrToFloat(FGrid->Cells(c, r).trimmed(), value)) {
            const QString half = FloatToStr(value / 2);
            FGrid->SetCells(c, r, half);
            FGrid->SetCells(c, r + 1, half);
        }
    }
    RepaintGrid();
}
