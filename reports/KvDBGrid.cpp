#include "reports/KvDBGrid.h"

#include "reports/KvDBGridSource.h"
#include "foundation/KvDataSetUtils.h"
#include "foundation/search/KvGridColorDlg.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvSQLUtils.h"
#include "foundation/KvUtils.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/core/Published.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/sql/CustomSQLDataSet.h"
#include "framework/text/FormatSettings.h"
#include "framework/platform/Paths.h"
#include "framework/ui/GridCharWidths.h"
#include "framework/ui/DBGridLink.h"
#include "reports/export/KvExportWizard.h"

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextDocument>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>

KV_PUBLISH(TKvDBGrid, RunFind);
KV_PUBLISH(TKvDBGrid, RunFindAgain);
KV_PUBLISH(TKvDBGrid, RunSort);
KV_PUBLISH(TKvDBGrid, RunNamedFilter);
KV_PUBLISH(TKvDBGrid, RunAddFindFilter);
KV_PUBLISH(TKvDBGrid, RunIns);
KV_PUBLISH(TKvDBGrid, RunMarkAll);
KV_PUBLISH(TKvDBGrid, RunUnMarkAll);
KV_PUBLISH(TKvDBGrid, RunHome);
KV_PUBLISH(TKvDBGrid, RunEnd);
KV_PUBLISH(TKvDBGrid, RunColor);
KV_PUBLISH(TKvDBGrid, RunShowPanel);
KV_PUBLISH(TKvDBGrid, RunExport);
KV_PUBLISH(TKvDBGrid, RunRefresh);
KV_PUBLISH(TKvDBGrid, Refresh);
KV_PUBLISH(TKvDBGrid, RunCopyCellToClipboard);
KV_PUBLISH(TKvDBGrid, RunCopyRecordToClipboard);
KV_PUBLISH(TKvDBGrid, RunCopyAllRecordsToClipboard);
KV_PUBLISH(TKvDBGrid, DataChange);
static const bool kvPublishedPrepare [[maybe_unused]] =
    KvPublish<TKvDBGrid>(QStringLiteral("Prepare"), &TKvDBGrid::PreparePublished);
static const bool kvPublishedFormButtons [[maybe_unused]] =
    KvPublish<TKvDBGrid>(QStringLiteral("FormButtons"), &TKvDBGrid::FormButtonsPublished);

const QString TKvDBGrid::kFindParamName = QStringLiteral("ULVO_FIND_VALUE");

namespace {

const QString kNoSort = QStringLiteral("Без сортировки.");
const QString kNoDataSet = QStringLiteral("Не открыт источник данных");

bool IsNumberType(TFieldType t)
{
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
    case ftLargeint: case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

QString StripAmpersand(QString s)
{
    const int p = s.indexOf(QLatin1Char('&'));
    if (p >= 0)
        s.remove(p, 1);
    return s;
}

} // namespace

// ---- switches ----

bool KvSwitchOn(const QString& ASwitches, const QString& ASwitch)
{
    const QString w = ASwitch.trimmed().toUpper();
    return !w.isEmpty() && ASwitches.trimmed().toUpper().contains(w);
}

QString KvSwitchValue(const QString& ASwitches, const QString& ASwitch)
{
    const QString w = ASwitch.trimmed().toUpper();
    const QString s = ASwitches.trimmed();
    const int p = s.toUpper().indexOf(w);
    if (w.isEmpty() || p < 0)
        return QString();
    QString rest = s.mid(p + w.size());
    const int e = rest.indexOf(QLatin1Char(';'));
    if (e >= 0)
        rest = rest.left(e);
    return rest.trimmed();
}

// ---- model ----

QVariant TKvDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::FontRole || role == Qt::ForegroundRole)) {
        TField* f = FieldAt(section);
        if (f) {
            if (role == Qt::FontRole && !BoldFieldName.isEmpty()
                && f->FieldName().compare(BoldFieldName, Qt::CaseInsensitive) == 0) {
                QFont font;
                font.setBold(true);
                return font;
            }
            if (role == Qt::ForegroundRole) {
                for (const QString& n : RedFieldNames)
                    if (f->FieldName().compare(n, Qt::CaseInsensitive) == 0)
                        return QColor(Qt::red);
            }
        }
    }
    return TDBGridModel::headerData(section, orientation, role);
}

QVariant TKvDBGridModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole && !CurrencyFieldNames.isEmpty() && index.isValid()) {
        TField* f = FieldAt(index.column());
        if (f && CurrencyFieldNames.contains(f->FieldName(), Qt::CaseInsensitive) && DataSet()) {
            const QVariant v = DataSet()->RecordValue(index.row(), f);
            if (v.isValid() && !v.isNull())
                return KvFormatFloatToString(v.toDouble(), 2); // right-aligned in 15 characters
        }
    }
    return TDBGridModel::data(index, role);
}

void TKvDBGridModel::HeaderChanged()
{
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// ---- inner grid ----

TKvDBWeelGrid::TKvDBWeelGrid(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("DBGrid"));
    FModel = new TKvDBGridModel(this);
    FModel->SetReadOnly(true);
    setModel(FModel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(true);
    // A title is bold only as the sort field's (the model's font); the current column's is not.
    horizontalHeader()->setHighlightSections(false);
    FLink = new TDBGridLink(this, FModel);
    // The link makes the cursor's row current (its slot runs first). When the rows were read anew
    // (the last record of a set fetched in packets) the scroll bar still has the old range then,
    // so the view is brought to the row again once the range fits the rows.
    connect(FModel, &TDBGridModel::CursorMoved, this, [this](int row) {
        if (row < 0 || row >= FModel->rowCount() || !isVisible())
            return;
        updateGeometries();
        scrollTo(FModel->index(row, qMax(0, currentIndex().column())));
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (FApplyingWidths)
            return;
        TField* f = FModel->FieldAt(logical);
        if (f) {
            // Kept in characters of the grid's own font, and in the pixels dragged while that
            // font stays: every later layout of the columns shows the border where it was left.
            const int chars = GridPixelsToChars(size, font());
            TGridDraggedWidths::Of(this)->Dragged(f->FieldName(), chars, size, font());
            const int column = FModel->Columns().IndexOf(f->FieldName());
            if (column >= 0)
                FModel->Columns()[column].SetWidth(chars);
            else
                f->SetDisplayWidth(chars);
        }
        if (OnSetColumnAttr)
            KvGuard([&] { OnSetColumnAttr(this); });
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int logical, int from, int to) {
        if (FMovingBack)
            return;
        KvGuard([&] { MoveColumn(logical, from, to); });
        if (OnColumnMoved)
            KvGuard([&] { OnColumnMoved(from, to); });
    });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { ApplyColumnWidths(); });
    for (auto signal : {&QHeaderView::sectionResized, &QHeaderView::sectionMoved})
        connect(horizontalHeader(), signal, this, [this] { SyncFixed(); });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { SyncFixed(); });
    connect(FModel, &QAbstractItemModel::columnsInserted, this, [this] { SyncFixed(); });
    connect(FModel, &QAbstractItemModel::columnsRemoved, this, [this] { SyncFixed(); });
    viewport()->installEventFilter(this);
}

TKvDBWeelGrid::~TKvDBWeelGrid() = default;

void TKvDBWeelGrid::SetFixedCols(int AValue)
{
    FFixedCols = qMax(1, AValue);
    if (FFixedCols > 1 && !FFixed) {
        FFixed = new QTableView(this);
        FFixed->setObjectName(QStringLiteral("FixedColumns"));
        FFixed->setModel(FModel);
        FFixed->setSelectionModel(selectionModel());
        FFixed->setItemDelegate(itemDelegate());
        FFixed->setEditTriggers(QAbstractItemView::NoEditTriggers);
        FFixed->setSelectionBehavior(selectionBehavior());
        FFixed->setSelectionMode(selectionMode());
        FFixed->setFocusPolicy(Qt::NoFocus);
        FFixed->setFrameShape(QFrame::NoFrame);
        FFixed->verticalHeader()->hide();
        FFixed->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        FFixed->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        FFixed->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // As over the scrolling columns, only the sort field's title is bold, never the current one's.
        FFixed->horizontalHeader()->setHighlightSections(false);
        FFixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FFixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FFixed->setVerticalScrollMode(verticalScrollMode());
        FFixed->setContextMenuPolicy(Qt::CustomContextMenu);
        FFixed->setPalette(palette());
        FFixed->setFont(font());
        connect(FFixed, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            emit customContextMenuRequested(viewport()->mapFromGlobal(FFixed->viewport()->mapToGlobal(p)));
        });
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, FFixed->verticalScrollBar(), &QAbstractSlider::setValue);
        connect(FFixed->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
        // Clicks, double clicks and the wheel over the fixed columns are the grid's own.
        FFixed->viewport()->installEventFilter(this);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    SyncFixed();
}

int TKvDBWeelGrid::FixedWidth() const
{
    if (!FFixed || FFixedCols <= 1)
        return 0;
    int width = 0;
    QHeaderView* header = horizontalHeader();
    for (int v = 0, shown = 0; v < header->count() && shown < FFixedCols - 1; ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical))
            continue;
        width += header->sectionSize(logical);
        ++shown;
    }
    return width;
}

void TKvDBWeelGrid::SyncFixed()
{
    if (!FFixed)
        return;
    const bool any = FFixedCols > 1 && FModel->columnCount() > 0;
    FFixed->setVisible(any);
    if (!any)
        return;
    QHeaderView* header = horizontalHeader();
    QHeaderView* fixed = FFixed->horizontalHeader();
    int shown = 0;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        const int at = fixed->visualIndex(logical);
        if (at != v && at >= 0)
            fixed->moveSection(at, v);
        const bool hidden = header->isSectionHidden(logical);
        FFixed->setColumnHidden(logical, hidden || shown >= FFixedCols - 1);
        if (!hidden)
            ++shown;
        FFixed->setColumnWidth(logical, header->sectionSize(logical));
    }
    fixed->setFixedHeight(header->height());
    FFixed->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), FixedWidth(),
                        viewport()->height() + header->height());
    FFixed->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TKvDBWeelGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    SyncFixed();
}

void TKvDBWeelGrid::updateGeometries()
{
    QTableView::updateGeometries();
    SyncFixed();
}

bool TKvDBWeelGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (FFixed && watched == viewport() && event->type() == QEvent::Paint)
        FFixed->viewport()->update();
    if (FFixed && watched == FFixed->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            setFocus();
            break;
        case QEvent::MouseButtonDblClick:
            if (OnDblClick)
                KvGuard([&] { OnDblClick(this); });
            return true;
        case QEvent::Wheel:
            wheelEvent(static_cast<QWheelEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// A fixed column never scrolls sideways into view; a scrolling one is brought out from under the
// fixed ones.
void TKvDBWeelGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int fixed = FixedWidth();
    if (!fixed || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    const int before = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (FFixed->isColumnHidden(index.column())) {
        const int left = visualRect(index).left();
        if (left < fixed)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - fixed);
    } else {
        horizontalScrollBar()->setValue(before);
    }
}

QModelIndex TKvDBWeelGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    const int fixed = FixedWidth();
    if (fixed && current.isValid() && FFixed->isColumnHidden(current.column())) {
        const int left = visualRect(current).left();
        if (left < fixed)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - fixed);
    }
    return current;
}

void TKvDBWeelGrid::MoveColumn(int logical, int from, int to)
{
    // The order the user sees is the order of the grid's columns (or of the data set's fields),
    // which the layout stores: the move goes there, and the header shows the model's order again.
    QHeaderView* header = horizontalHeader();
    const int beside = header->logicalIndex(to < from ? to + 1 : to - 1);
    FMovingBack = true;
    header->moveSection(to, from);
    FMovingBack = false;
    if (beside < 0 || beside == logical)
        return;
    TDBGridColumns& columns = FModel->Columns();
    if (columns.Count() > 0) {
        const TColumn* moved = FModel->ColumnAt(logical);
        const TColumn* next = FModel->ColumnAt(beside);
        const int a = moved ? columns.IndexOf(moved->FieldName()) : -1;
        const int b = next ? columns.IndexOf(next->FieldName()) : -1;
        if (a >= 0 && b >= 0) {
            columns.Move(a, b);
            FModel->ColumnsChanged();
        }
        return;
    }
    TField* moved = FModel->FieldAt(logical);
    TField* next = FModel->FieldAt(beside);
    // Before the field now after it (moved left), or after the one now before it (moved right).
    if (moved && next && moved->DataSet() == next->DataSet())
        moved->SetIndex(next->Index());
}

void TKvDBWeelGrid::SetDataSource(TDataSource* source)
{
    FModel->SetDataSource(source);
    ApplyColumnWidths();
}

void TKvDBWeelGrid::ApplyColumnWidths()
{
    TDataSet* ds = DataSet();
    if (!ds)
        return;
    FApplyingWidths = true;
    for (int c = 0; c < FModel->ColumnCount(); ++c) {
        const TColumn* col = FModel->ColumnAt(c);
        TField* f = FModel->FieldAt(c);
        int chars = col ? col->CharWidth(ds) : (f ? f->DisplayWidth() : 10);
        chars = qBound(1, chars, 80);
        int width = f ? TGridDraggedWidths::Of(this)->Pixels(f->FieldName(), chars, font()) : -1;
        if (width < 0) {
            width = GridCharsToPixels(chars, font());
            // A column given as many characters as its title has shows the whole title, also in
            // the bold of the current column, which the header draws highlighted.
            const QString title = FModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (!title.isEmpty() && chars >= title.size())
                width = qMax(width, HeaderTitlePixels(horizontalHeader(), title));
        }
        setColumnWidth(c, width);
    }
    FApplyingWidths = false;
}

void TKvDBWeelGrid::SetShownColumnWidth(int column, int width)
{
    const bool applying = FApplyingWidths;
    FApplyingWidths = true;
    setColumnWidth(column, width);
    FApplyingWidths = applying;
}

int TKvDBWeelGrid::SelectedIndex() const
{
    const QModelIndex i = currentIndex();
    if (i.isValid())
        return i.column();
    return FModel->ColumnCount() > 0 ? 0 : -1;
}

void TKvDBWeelGrid::SetSelectedIndex(int column)
{
    if (column < 0 || column >= FModel->ColumnCount())
        return;
    int row = FModel->CursorRow();
    if (row < 0)
        row = 0;
    if (row < FModel->rowCount())
        setCurrentIndex(FModel->index(row, column));
}

TField* TKvDBWeelGrid::SelectedField() const
{
    return FModel->FieldAt(SelectedIndex());
}

QVector<TLocateColumn> TKvDBWeelGrid::LocateColumns() const
{
    QVector<TLocateColumn> r;
    TDataSet* ds = DataSet();
    for (int c = 0; c < FModel->ColumnCount(); ++c) {
        TField* f = FModel->FieldAt(c);
        if (!f)
            continue;
        const TColumn* col = FModel->ColumnAt(c);
        r.append(TLocateColumn{col ? col->Caption(ds) : f->DisplayLabel(), f});
    }
    return r;
}

// A new font (the user's grid font) gives the rows their height in it, over the fixed columns too,
// and the columns their widths: the characters are turned into pixels in the font the grid shows,
// as every later refresh does.
void TKvDBWeelGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    if (FFixed) {
        FFixed->setFont(font());
        FFixed->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    }
    ApplyColumnWidths();
}

void TKvDBWeelGrid::wheelEvent(QWheelEvent* event)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) {
        QTableView::wheelEvent(event);
        return;
    }
    KvGuard([&] {
        if (event->angleDelta().y() < 0)
            ds->Next();
        else if (event->angleDelta().y() > 0)
            ds->Prior();
    });
    event->accept();
}

void TKvDBWeelGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    QTableView::mousePressEvent(event);
}

void TKvDBWeelGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (OnDblClick)
        KvGuard([&] { OnDblClick(this); });
}

void TKvDBWeelGrid::keyPressEvent(QKeyEvent* event)
{
    bool handled = false;
    if (OnKeyPressed)
        KvGuard([&] { handled = OnKeyPressed(event); });
    if (handled) {
        event->accept();
        return;
    }
    // Ctrl+End goes to the last record of the set, not of the rows fetched so far.
    TDataSet* ds = DataSet();
    if (event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier) && state() != EditingState && ds
        && ds->Active() && ds->State() == dsBrowse) {
        KvGuard([&] { ds->Last(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---- marks ----

TMarks::TMarks(QObject* AOwner) : TComponent(AOwner) {}

namespace {

// A key value as text, the same for the current record and for any fetched row.
QString KeyText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return FloatToStr(v.toDouble());
    return v.toString();
}

} // namespace

QString TMarks::FindString() const
{
    TDataSet* ds = DataSet();
    QString r;
    if (!ds)
        return r;
    for (const QString& name : Fields)
        r += KeyText(ds->FieldByName(name)->Value()) + QLatin1Char('\r');
    return r;
}

QString TMarks::RowFindString(int row) const
{
    TDataSet* ds = DataSet();
    QString r;
    if (!ds)
        return r;
    for (const QString& name : Fields)
        r += KeyText(ds->RecordValue(row, ds->FieldByName(name))) + QLatin1Char('\r');
    return r;
}

bool TMarks::GetMarkRecord() const
{
    try {
        TDataSet* ds = DataSet();
        if (FRecords.empty() || !ds || !ds->Active() || ds->IsEmpty() || Fields.isEmpty())
            return false;
        return IsMarked(FindString());
    } catch (...) {
        return false;
    }
}

bool TMarks::GetMarkRecordAt(int row) const
{
    try {
        TDataSet* ds = DataSet();
        if (FRecords.empty() || !ds || !ds->Active() || Fields.isEmpty())
            return false;
        return IsMarked(RowFindString(row));
    } catch (...) {
        return false;
    }
}

void TMarks::SetMarkRecord(bool Value)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const QString key = FindString();
    bool changed = false;
    if (Value)
        changed = FRecords.insert(key).second;
    else
        changed = FRecords.erase(key) > 0;
    if (changed)
        MakeCalculations(Value);
    ds->Next();
}

void TMarks::MarkAll()
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // A long table takes its time: the hourglass shows until the marks are set.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const TBookmark bookmark = ds->Bookmark();
    ds->DisableControls();
    try {
        ds->First();
        while (!ds->Eof())
            SetMarkRecord(true);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    if (ds->BookmarkValid(bookmark))
        ds->GotoBookmark(bookmark);
}

void TMarks::UnMarkAll()
{
    FRecords.clear();
    ResetCalculations();
}

void TMarks::InitCalculations(IKvDBGridSource* AMeta)
{
    CalcFieldNames.clear();
    CalcFieldCaptions.clear();
    CalcFieldAgregateTypes.clear();
    CalcFieldValues.clear();
    CalcFieldCurrency.clear();
    NeedCalculate = false;
    if (!AMeta)
        return;
    for (const QString& name : AMeta->MetaFieldNames()) {
        QString caption, switches;
        if (!AMeta->MetaFieldInfo(name, caption, switches) || !KvSwitchOn(switches, QStringLiteral("CUBE_SUM")))
            continue;
        CalcFieldNames.append(name);
        CalcFieldCaptions.append(caption);
        CalcFieldAgregateTypes.append(QStringLiteral("SUM"));
        CalcFieldValues.append(QStringLiteral("0"));
        CalcFieldCurrency.append(KvSwitchOn(switches, QStringLiteral("CURRENCY")));
        NeedCalculate = true;
    }
}

QString TMarks::SumsText() const
{
    QStringList parts;
    for (int i = 0; i < CalcFieldNames.size(); ++i) {
        const double v = StrToFloat(CalcFieldValues.at(i));
        const QString shown = CalcFieldCurrency.value(i) ? KvFormatFloatToString(v, 2).trimmed() : CalcFieldValues.at(i);
        parts.append(CalcFieldCaptions.at(i) + QStringLiteral(": ") + shown);
    }
    return parts.join(QLatin1Char(' '));
}

void TMarks::MakeCalculations(bool Plus)
{
    TDataSet* ds = DataSet();
    if (!NeedCalculate || !ds)
        return;
    for (int i = 0; i < CalcFieldNames.size(); ++i) {
        TField* f = ds->FindField(CalcFieldNames.at(i));
        if (!f)
            continue;
        double v = StrToFloat(CalcFieldValues.at(i));
        v += Plus ? f->AsFloat() : -f->AsFloat();
        // Sums of decimal values keep their cents exact.
        v = std::round(v * 1e6) / 1e6;
        CalcFieldValues[i] = FloatToStr(v);
    }
    if (OnShowMemoText)
        OnShowMemoText(this, SumsText());
}

void TMarks::ResetCalculations()
{
    for (QString& v : CalcFieldValues)
        v = QStringLiteral("0");
    if (OnShowMemoText)
        OnShowMemoText(this, QString());
}

namespace {

// The fast panel at its kept height: the grid takes what the panel leaves, and the panel keeps its
// height as the splitter grows.
void ShowFastPanelAt(QSplitter* ASplitter, QWidget* APanel, int AHeight)
{
    const int height = qMax(APanel->minimumHeight(), AHeight);
    ASplitter->setSizes({qMax(0, ASplitter->height() - ASplitter->handleWidth() - height), height});
}

} // namespace

// ---- grid ----

TKvDBGrid::TKvDBGrid(QWidget* AOwner) : TKvContainer(AOwner)
{
    setObjectName(QStringLiteral("Component"));
    SetShowButtonsLine(false);
    auto* lay = qobject_cast<QVBoxLayout*>(layout());
    // The container ends with a stretch: the grid takes its place.
    if (lay && lay->count() > 0) {
        QLayoutItem* last = lay->takeAt(lay->count() - 1);
        delete last;
    }
    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->setObjectName(QStringLiteral("FastPanelSplitter"));
    FSplitter->setHandleWidth(3);
    DBGrid = new TKvDBWeelGrid(FSplitter);
    DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowPopupMenu(DBGrid->viewport()->mapToGlobal(p)); });
    FFastPanel = new QWidget(FSplitter);
    FFastPanel->setObjectName(QStringLiteral("FastPanel"));
    FFastPanel->setMinimumHeight(20);
    new QHBoxLayout(FFastPanel);
    FFastPanel->layout()->setContentsMargins(0, 0, 0, 0);
    FFastPanel->layout()->setSpacing(0);
    FFastPanel->setVisible(false);
    FSplitter->setStretchFactor(0, 1);
    lay->addWidget(FSplitter, 1);
    // The bar above the fast panel dragged: the panel's height goes with the layout.
    connect(FSplitter, &QSplitter::splitterMoved, this, [this](int, int) {
        if (FFastPanel->isVisible())
            FFastPanelHeight = qMax(FFastPanel->minimumHeight(), FFastPanel->height());
    });

    Marks = new TMarks(this);
    Marks->setObjectName(QStringLiteral("Marks"));
    LocateManager = new TLocateManager(this);
    LocateManager->SetDBGrid(DBGrid);
    LocateManager->FindColumnType = FindColumnType;

    DBGrid->Model()->OnGetCellStyle = [this](int row, TField* field, TCellStyle& style) {
        DoCellStyle(row, field, style);
    };
    DBGrid->OnKeyPressed = [this](QKeyEvent* e) { return DoKeyPress(e); };
    DBGrid->OnColumnMoved = [this](int, int) { SetModified(true); };
    DBGrid->OnSetColumnAttr = [this](QObject*) {
        IKvDBGridSource* meta = MetaSource();
        if (!RefreshFlag && (!meta || meta->PreparedFlag()))
            SetModified(true);
    };
    // Marks and the current cell are painted from the model: repaint when the cursor moves.
    connect(DBGrid->Model(), &TDBGridModel::CursorMoved, DBGrid->viewport(), [this](int) {
        DBGrid->viewport()->update();
    });
}

TKvDBGrid::~TKvDBGrid()
{
    // Links into the data source go before the source may go.
    DBGrid->Model()->OnGetCellStyle = nullptr;
}

void TKvDBGrid::SetDataSource(TDataSource* ADataSource)
{
    DBGrid->SetDataSource(ADataSource);
    Marks->DataSource = ADataSource;
}

IKvDBGridSource* TKvDBGrid::MetaSource() const
{
    return dynamic_cast<IKvDBGridSource*>(DataSource());
}

bool TKvDBGrid::DataSetOpen() const
{
    TDataSet* ds = DataSet();
    return ds && ds->Active();
}

void TKvDBGrid::RequireDataSet() const
{
    if (!DataSet())
        throw EKvException(kNoDataSet);
}

void TKvDBGrid::SetKeyFields(const QString& AValue)
{
    FKeyFields = AValue;
    Marks->Fields.clear();
    for (const QString& part : AValue.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            Marks->Fields.append(part.trimmed());
}

void TKvDBGrid::SetIndexFieldName(const QString& AValue)
{
    FIndexFieldName = AValue;
}

void TKvDBGrid::SetIndexFieldNumber(int AValue)
{
    FIndexFieldNumber = AValue;
    IKvDBGridSource* meta = MetaSource();
    if (!meta)
        return;
    meta->OrderByFieldNumber(AValue);
}

void TKvDBGrid::SetModified(bool AValue)
{
    TKvContainer::SetModified(AValue);
}

void TKvDBGrid::Prepare()
{
    TKvContainer::Prepare();
    if (!DataSource())
        return;
    LocateManager->FindColumnType = FindColumnType;
    Marks->DataSource = DataSource();
    IKvDBGridSource* meta = MetaSource();
    Marks->InitCalculations(meta);
    Marks->OnShowMemoText = OnShowMemoText;
    DBGrid->OnDblClick = [this](QObject*) { ExecuteDefaultAction(); };
    DBGrid->Model()->CurrencyFieldNames.clear();
    if (meta) {
        SetKeyFields(meta->GetKeyFields());
        for (const QString& name : meta->MetaFieldNames()) {
            QString caption, switches;
            if (meta->MetaFieldInfo(name, caption, switches) && KvSwitchOn(switches, QStringLiteral("CURRENCY")))
                DBGrid->Model()->CurrencyFieldNames << name;
        }
    }
    if (GridColor.FocusColumn() < DBGrid->Model()->ColumnCount())
        DBGrid->SetSelectedIndex(GridColor.FocusColumn());
    ApplyFixedCols();
}

void TKvDBGrid::FormButtons()
{
    auto bind = [this](void (TKvDBGrid::*m)(QObject*)) {
        QPointer<TKvDBGrid> self(this);
        return TNotifyEvent([self, m](QObject* s) {
            if (self)
                (self.data()->*m)(s);
        });
    };
    AddButton(QStringLiteral(" Ctrl+F       | Найти                    | GRID_FIND       |           |"),
              bind(&TKvDBGrid::RunFind));
    AddButton(QStringLiteral(" F3           | Продолжить поиск         | GRID_FIND_AGAIN |           |"),
              bind(&TKvDBGrid::RunFindAgain));
    AddDropButton(QStringLiteral("              | Сортировка               | GRID_SORT       |           |"),
                  kNoSort + QStringLiteral(";-;") + KnowIndexFieldCaptions(), bind(&TKvDBGrid::RunSort), 0);
    AddButtonLine();
    IKvDBGridSource* meta = MetaSource();
    if (meta && !meta->GetKeyFields().isEmpty()) {
        AddMenuLine();
        AddButton(QStringLiteral(" Ins          | Выделить                 | NONE            | HIDE      |"),
                  bind(&TKvDBGrid::RunIns));
        AddButton(QStringLiteral(" Ctrl+A       | Выбрать все              | NONE            | HIDE      |"),
                  bind(&TKvDBGrid::RunMarkAll));
        AddButton(QStringLiteral(" Shift+Ctrl+A | Снять отметки            | NONE            | HIDE      |"),
                  bind(&TKvDBGrid::RunUnMarkAll));
    }
    AddButton(QStringLiteral(" Ctrl+Home    | Перейти в начало         | GRID_HOME       |           |"),
              bind(&TKvDBGrid::RunHome));
    AddButton(QStringLiteral(" Ctrl+End     | Перейти в конец          | GRID_END        |           |"),
              bind(&TKvDBGrid::RunEnd));
    AddButtonLine();
    AddButton(QStringLiteral(" Ctrl+O       | Цвета                    | GRID_COLOR      | HIDE      |"),
              bind(&TKvDBGrid::RunColor));
    AddButton(QStringLiteral(" Ctrl+P       | Показать/Спрятать панель | NONE            | HIDE       |"),
              bind(&TKvDBGrid::RunShowPanel));
    AddButton(QStringLiteral(" Ctrl+E       | Экспорт                  | GRID_EXPORT     |           |"),
              bind(&TKvDBGrid::RunExport));
    AddButton(QStringLiteral(" F11          | Обновить                 | GRID_REFRESH    |           |"),
              bind(&TKvDBGrid::RunRefresh));
}

// ---- drawing ----

TCellStyle TKvDBGrid::CellStyle(int row, TField* field) const
{
    TCellStyle style;
    DoCellStyle(row, field, style);
    return style;
}

void TKvDBGrid::DoCellStyle(int row, TField* field, TCellStyle& style) const
{
    TDataSet* ds = DataSet();
    if (!ds || !field)
        return;
    const QModelIndex cur = DBGrid->currentIndex();
    const int column = DBGrid->Model()->ColumnOfField(field->FieldName());
    const bool focused = cur.isValid() && cur.row() == row && cur.column() == column;
    const QPalette pal = DBGrid->palette();
    if (!focused) {
        TColor font = clNone, back = clNone;
        if (GridColor.CellColors(ds, row, field->FieldName(), font, back)) {
            if (back != clNone)
                style.Background = ColorToQColor(back, pal);
            if (font != clNone)
                style.Foreground = ColorToQColor(font, pal);
        }
    }
    if (Marks->GetMarkRecordAt(row)) {
        if (focused) {
            style.Background = pal.color(QPalette::Highlight);
            style.Foreground = pal.color(QPalette::HighlightedText);
        } else {
            style.Background = ColorToQColor(ColorSelected, pal);
            style.Foreground = ColorToQColor(clBtnText, pal);
        }
    }
    if (!focused && OnCustomDraw)
        OnCustomDraw(row, field, style);
    if (ShowNegative && IsNumberType(field->DataType())) {
        const QVariant v = ds->RecordValue(row, field);
        if (v.isValid() && !v.isNull() && v.toDouble() < 0)
            style.Foreground = ColorToQColor(ColorNegative, pal);
    }
}

// ---- keys ----

bool TKvDBGrid::DoKeyPress(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        for (int i = 0; i < Bill.Count(); ++i)
            if (Bill.Items(i)->Default) {
                ExecuteDefaultAction();
                return true;
            }
        return false;
    }
    const QString text = event->text();
    if (text.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = text.at(0);
    const bool latin = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    // Code page 1251's letters (codes from 192) are the Cyrillic А..я and Ё/ё.
    const bool cyrillic = (c.unicode() >= 0x0410 && c.unicode() <= 0x044F) || c.unicode() == 0x0401 || c.unicode() == 0x0451;
    if (c.isDigit() || latin || cyrillic) {
        if (DataSetOpen())
            LocateManager->Find(true, c);
        return true;
    }
    return false;
}

void TKvDBGrid::ExecuteDefaultAction()
{
    TriggerDefaultAction();
}

// ---- commands ----

void TKvDBGrid::RunFind(QObject*)
{
    if (!LocateManager) {
        Dialogs().ShowMessage(QStringLiteral("Поиск невозможен: отсутствуют данные."));
        return;
    }
    LocateManager->Find(false, QChar());
}

void TKvDBGrid::RunFindAgain(QObject*)
{
    if (!LocateManager) {
        Dialogs().ShowMessage(QStringLiteral("Поиск невозможен: отсутствуют данные."));
        return;
    }
    LocateManager->FindAgain();
}

QString TKvDBGrid::ItemCaption(QObject* Sender) const
{
    if (auto* a = qobject_cast<QAction*>(Sender))
        return KvDropDownCaption(a);
    if (Sender)
        return StripAmpersand(Sender->property("text").toString());
    return QString();
}

QString TKvDBGrid::KnowIndexFieldCaptions() const
{
    QString r;
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return r;
    IKvDBGridSource* meta = MetaSource();
    // A BDE table sorts by its indexes: the columns that make one of them alone.
    auto* table = qobject_cast<TTable*>(ds);
    const QStringList indexed = table ? table->IndexedFields() : QStringList();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields(i);
        // The grid's columns only: a hidden field would sort with no title turning bold, and the
        // face of the sort button, stepping through the list, would land on it unseen.
        if (!f->Visible())
            continue;
        if (table) {
            if (f->FieldKind() == fkData && indexed.contains(f->FieldName(), Qt::CaseInsensitive))
                r += KvDropDownItem(f->DisplayName()) + QLatin1Char(';');
        } else if (f->FieldKind() == fkData) {
            r += KvDropDownItem(f->DisplayName()) + QLatin1Char(';');
        } else if ((f->FieldKind() == fkCalculated || f->FieldKind() == fkLookup) && meta) {
            QString caption, switches;
            if (meta->MetaFieldInfo(f->FieldName(), caption, switches) && KvSwitchOn(switches, QStringLiteral("SORTBY")))
                r += KvDropDownItem(f->DisplayName()) + QLatin1Char(';');
        }
    }
    return r;
}

int TKvDBGrid::SortFieldNumber(const TField* AField)
{
    // The field's place in what the data set reads (the query's select list), from 0: where the
    // grid shows the column (after a move or a loaded layout) is no concern of the order.
    return AField && AField->FieldNo() > 0 ? AField->FieldNo() - 1 : -1;
}

void TKvDBGrid::RunSort(QObject* Sender)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // The clicked column's title turns bold; its SORTBY switch only names what orders the rows.
    const QString clicked = ItemCaption(Sender);
    QString caption = clicked;
    if (auto* a = qobject_cast<QAction*>(Sender)) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    IKvDBGridSource* meta = MetaSource();
    if (meta) {
        // A calculated column sorts by the field its SORTBY switch names.
        for (const QString& name : meta->MetaFieldNames()) {
            QString c, switches;
            if (meta->MetaFieldInfo(name, c, switches) && c == caption && KvSwitchOn(switches, QStringLiteral("SORTBY"))) {
                const QString target = KvSwitchValue(switches, QStringLiteral("SORTBY"));
                if (TField* tf = ds->FindField(target))
                    caption = tf->DisplayName();
                break;
            }
        }
    }
    const QString keyValue = meta ? meta->GetKeyValue() : QString();
    const TBookmark bookmark = ds->Bookmark();
    SaveColumnsToMemory();
    if (caption == kNoSort) {
        SetIndexFieldName(QString());
    } else {
        TField* f = FieldByCaption(ds, caption);
        TField* shown = caption == clicked ? f : FieldByCaption(ds, clicked);
        SetIndexFieldName(shown ? shown->FieldName() : QString());
        if (f) {
            if (meta) {
                const int number = SortFieldNumber(f);
                if (number >= 0)
                    SetIndexFieldNumber(number);
            } else {
                // A plain data set sorts its own view.
                ds->SetIndexFieldNames(f->FieldName());
            }
        }
    }
    Refresh();
    if (meta && !keyValue.isEmpty())
        meta->SetKeyValue(keyValue);
    else if (ds->Active() && !ds->IsEmpty() && ds->BookmarkValid(bookmark))
        ds->GotoBookmark(bookmark);
    LoadColumnsFromMemory();
}

namespace {

// The data set of the grid's source, also while it is closed (the grid's model lets a closed one go).
TDataSet* SourceDataSet(const TKvDBGrid* AGrid)
{
    if (TDataSet* ds = AGrid->DataSet())
        return ds;
    return AGrid->DataSource() ? AGrid->DataSource()->DataSet() : nullptr;
}

} // namespace

void TKvDBGrid::RunNamedFilter(QObject* Sender)
{
    TDataSet* ds = SourceDataSet(this);
    if (!ds || (!ds->Active() && !MetaSource()))
        return;
    const QString caption = ItemCaption(Sender);
    if (auto* a = qobject_cast<QAction*>(Sender)) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    IKvDBGridSource* meta = MetaSource();
    if (!meta)
        return;
    const QString keyValue = meta->GetKeyValue();
    SaveColumnsToMemory();
    meta->ApplyNamedFilter(caption == QStringLiteral("Без фильтра") ? QString() : caption);
    if (FIndexFieldNumber > 0)
        SetIndexFieldNumber(FIndexFieldNumber);
    Refresh();
    ds = DataSet();
    if (ds && ds->Active() && !ds->IsEmpty() && !keyValue.isEmpty())
        meta->SetKeyValue(keyValue);
    LoadColumnsFromMemory();
}

QString TKvDBGrid::FindCondition(const QString& AExpr, const QString& AParamName, int CaseOption, int Condition,
                                 const QString& AValue, QString& AParamValue, bool ALikeIgnoresCase)
{
    AParamValue.clear();
    if (AValue.isEmpty())
        return QString();
    const bool noCase = CaseOption == 1;
    // Without regard to case the typed text is upper-cased here as well: a server whose
    // connection has no character set upper-cases no letter outside ASCII.
    const QString value = noCase ? AValue.toUpper() : AValue;
    const QString param = QStringLiteral("CAST(:%1 AS VARCHAR(8191))").arg(AParamName);
    const QString left = noCase ? QStringLiteral("UPPER(%1)").arg(AExpr) : AExpr;
    const QString right = noCase ? QStringLiteral("UPPER(%1)").arg(param) : param;
    if (Condition < 0 || Condition > 2) {
        AParamValue = value;
        return left + QStringLiteral(" = ") + right;
    }
    if (!noCase && ALikeIgnoresCase) {
        // A LIKE that folds letter case (SQLite's): GLOB compares them as typed, its wildcards
        // in brackets.
        QString pattern;
        for (const QChar c : value) {
            if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
                pattern += QLatin1Char('[') + QString(c) + QLatin1Char(']');
            else
                pattern += c;
        }
        switch (Condition) {
        case 0: AParamValue = QLatin1Char('*') + pattern + QLatin1Char('*'); break;
        case 1: AParamValue = pattern + QLatin1Char('*'); break;
        default: AParamValue = QLatin1Char('*') + pattern; break;
        }
        return AExpr + QStringLiteral(" GLOB ") + param;
    }
    QString escaped;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    switch (Condition) {
    case 0: AParamValue = QLatin1Char('%') + escaped + QLatin1Char('%'); break;
    case 1: AParamValue = escaped + QLatin1Char('%'); break;
    default: AParamValue = QLatin1Char('%') + escaped; break;
    }
    return left + QStringLiteral(" LIKE ") + right + QStringLiteral(" ESCAPE '\\'");
}

namespace {

// The driver the rows come from ("FIREBIRD", "SQLITE", ...), whatever the data technology;
// empty without a connection now (the search's own reopening tells why).
QString DriverOf(TDataSet* ADataSet)
{
    auto* query = qobject_cast<TCustomSQLDataSet*>(ADataSet);
    if (!query)
        return QString();
    try {
        ISqlConnection* connection = query->Connection();
        return connection ? connection->DriverName() : QString();
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace

bool TKvDBGrid::InsertLikeSQL(const QString& FieldName, const QString& Expr, int CaseOption, int Condition,
                              const QString& Value)
{
    TDataSet* ds = DataSet();
    if (!ds)
        return false;
    QString expr = Expr;
    IKvDBGridSource* meta = MetaSource();
    if (meta) {
        QString caption, switches;
        if (meta->MetaFieldInfo(FieldName, caption, switches) && KvSwitchOn(switches, QStringLiteral("FINDEXPR"))) {
            const QString v = KvSwitchValue(switches, QStringLiteral("FINDEXPR"));
            if (!v.isEmpty())
                expr = v;
        }
    }
    QString paramValue;
    QString condition;
    const QString driver = DriverOf(ds);
    if (Condition == 0 && CaseOption == 1 && !Value.isEmpty() && driver == QLatin1String("FIREBIRD")) {
        // Firebird's CONTAINING ignores letter case itself (also where the connection's character
        // set leaves UPPER the column's Cyrillic letters) and knows no wildcards.
        condition = expr + QStringLiteral(" CONTAINING CAST(:%1 AS VARCHAR(8191))").arg(kFindParamName);
        paramValue = Value;
    } else {
        condition = FindCondition(expr, kFindParamName, CaseOption, Condition, Value, paramValue,
                                  driver == QLatin1String("SQLITE"));
    }
    if (meta) {
        meta->SetFindCondition(condition, kFindParamName, condition.isEmpty() ? QVariant() : QVariant(paramValue));
        return true;
    }
    auto* query = qobject_cast<TCustomSQLDataSet*>(ds);
    if (!query || qobject_cast<TCustomSQLTable*>(ds))
        return true;
    const bool wasActive = query->Active();
    query->Close();
    query->SetSQL(KvReplaceSQLLike(query->SQLText(), condition));
    if (!condition.isEmpty())
        query->ParamByName(kFindParamName).SetValue(paramValue);
    if (wasActive)
        query->Open();
    return true;
}

void TKvDBGrid::RunAddFindFilter(QObject*)
{
    TDataSet* ds = DataSet();
    if (!ds)
        return;
    TfrmLocateDlg dlg(this);
    dlg.setWindowTitle(QStringLiteral("Поиск с фильтрацией"));
    dlg.SetDBGrid(DBGrid);
    dlg.SetEditFont(LocateManager->EditFont());
    const QVector<TLocateColumn> columns = DBGrid->LocateColumns();
    if (FindColumnType == fcSelected) {
        if (TField* f = DBGrid->SelectedField())
            dlg.SetFieldName(f->DisplayLabel());
    } else if (FindColumnType == fcFirst && !columns.isEmpty()) {
        dlg.SetFieldName(columns.first().Caption);
    }
    LocateManager->LoadSearch(&dlg);
    struct TAfter {
        TKvDBGrid* G;
        TfrmLocateDlg* D;
        TDataSet* S;
        ~TAfter()
        {
            try {
                G->LocateManager->SaveSearch(D);
            } catch (...) {
                qCWarning(lcKvReports).noquote() << "Search history not saved:" << CurrentExceptionMessage();
            }
            while (S->ControlsDisabled())
                S->EnableControls();
        }
    } after{this, &dlg, ds};
    if (Dialogs().ExecModal(&dlg) != mrOk)
        return;
    const QString value = dlg.SearchText().trimmed();
    const QString caption = dlg.FieldText().trimmed();
    LocateManager->Register = dlg.Register();
    LocateManager->Condition = dlg.Condition();
    IKvDBGridSource* meta = MetaSource();
    auto* query = qobject_cast<TCustomSQLDataSet*>(ds);
    if (!meta && (!query || qobject_cast<TCustomSQLTable*>(ds)))
        return;
    // A table's rows take no condition: the user is told, and the rows and their order stay.
    if (meta && !meta->IsQuerySource()) {
        Dialogs().ShowMessage(QStringLiteral("Фильтрация по этому полю не предумотрена."));
        return;
    }
    SaveColumnsToMemory();
    TField* f = FieldByCaption(ds, caption);
    if (!f) {
        Dialogs().ShowMessage(QStringLiteral("Фильтрация по этому полю не предумотрена."));
        return;
    }
    const QString sql = meta ? meta->QueryText() : query->SQLText();
    // Only a plain column of the select list (a name, no expression) can take the condition.
    const QString expr = KvFindFieldFromSQL(sql, f->FieldName());
    if (!KvIsSQLFieldNotSimple(expr)) {
        Dialogs().ShowMessage(QStringLiteral("Фильтрация по этому полю не предумотрена."));
        return;
    }
    const QString fieldName = f->FieldName();
    InsertLikeSQL(fieldName, expr, LocateManager->Register, LocateManager->Condition, value);
    Refresh();
    ds = DataSet();
    if (ds && ds->Active()) {
        if (TField* sf = ds->FindField(fieldName)) {
            SetIndexFieldName(fieldName);
            if (meta && SortFieldNumber(sf) >= 0)
                SetIndexFieldNumber(SortFieldNumber(sf));
        }
    }
    Refresh();
    LoadColumnsFromMemory();
}

void TKvDBGrid::RunIns(QObject*)
{
    if (FKeyFields.isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Для отметки необходимо указать ключевые поля."));
        return;
    }
    Marks->SetMarkRecord(!Marks->GetMarkRecord());
    DBGrid->viewport()->update();
}

void TKvDBGrid::RunMarkAll(QObject*)
{
    Marks->MarkAll();
    DBGrid->viewport()->update();
}

void TKvDBGrid::RunUnMarkAll(QObject*)
{
    Marks->UnMarkAll();
    DBGrid->viewport()->update();
}

void TKvDBGrid::RunHome(QObject*)
{
    RequireDataSet();
    DataSet()->First();
}

void TKvDBGrid::RunEnd(QObject*)
{
    RequireDataSet();
    DataSet()->Last();
}

void TKvDBGrid::RunColor(QObject*)
{
    TDataSet* ds = DataSet();
    if (!ds) {
        Dialogs().ShowMessage(QStringLiteral("Не указан источник."));
        return;
    }
    QVector<TField*> fields;
    for (int i = 0; i < ds->FieldCount(); ++i)
        fields.append(ds->Fields(i));
    TGridColor copy(GridColor);
    TfrmGridColor dlg(fields, &copy, this);
    dlg.setWindowTitle(QStringLiteral("Настройка цветов"));
    if (Dialogs().ExecModal(&dlg) == mrOk) {
        GridColor = copy;
        RunRefresh(nullptr);
    }
    SetModified(true);
}

void TKvDBGrid::RunShowPanel(QObject*)
{
    SetShowFastPanel(!FShowFastPanel);
    DataChange(nullptr);
    SetModified(true);
}

void TKvDBGrid::RunExport(QObject*)
{
    RequireDataSet();
    if (OnExport) {
        OnExport(this);
        return;
    }
    // The export wizard over the inner grid: the user's documents folder, the window's name.
    TKvExportWizard wizard;
    wizard.SetDBGrid(DBGrid);
    wizard.SetDefaultDir(KvDocumentsFolder());
    wizard.SetFileName(ExportFileName);
    wizard.Execute();
}

void TKvDBGrid::Refresh(QObject*)
{
    TDataSet* ds = SourceDataSet(this);
    // A source's data set left closed (its reopening met a lost connection) opens again.
    if (IKvDBGridSource* meta = ds ? MetaSource() : nullptr)
        meta->RefreshWithBookmark();
    else if (ds && ds->Active())
        ds->Refresh();
    DBGrid->Model()->BoldFieldName = FIndexFieldName;
    DBGrid->Model()->HeaderChanged();
}

void TKvDBGrid::RunRefresh(QObject*)
{
    TDataSet* ds = SourceDataSet(this);
    if (!ds || (!ds->Active() && !MetaSource()))
        return;
    RefreshFlag = true;
    try {
        SaveColumnsToMemory();
        Refresh();
        LoadColumnsFromMemory();
    } catch (...) {
        RefreshFlag = false;
        throw;
    }
    RefreshFlag = false;
    ApplyFixedCols();
    DBGrid->viewport()->update();
}

void TKvDBGrid::ApplyFixedCols()
{
    const int count = DBGrid->Model()->ColumnCount();
    if (count > 0 && GridColor.FixedCols() >= 0 && GridColor.FixedCols() <= count)
        DBGrid->SetFixedCols(GridColor.FixedCols() + 1);
}

QString TKvDBGrid::CollectRowToString() const
{
    TDataSet* ds = DataSet();
    QStringList parts;
    if (!ds)
        return QString();
    for (int c = 0; c < DBGrid->Model()->ColumnCount(); ++c) {
        TField* f = DBGrid->Model()->FieldAt(c);
        parts.append(f ? f->AsString() : QString());
    }
    return parts.join(QLatin1Char('\t'));
}

void TKvDBGrid::RunCopyCellToClipboard(QObject*)
{
    if (!DataSetOpen() || DBGrid->Model()->ColumnCount() == 0)
        return;
    if (TField* f = DBGrid->SelectedField())
        QGuiApplication::clipboard()->setText(f->AsString());
}

void TKvDBGrid::RunCopyRecordToClipboard(QObject*)
{
    TDataSet* ds = DataSet();
    if (!DataSetOpen() || DBGrid->Model()->ColumnCount() == 0)
        return;
    QString text;
    if (Marks->Count() == 0) {
        text = CollectRowToString();
    } else {
        QStringList rows;
        ds->DisableControls();
        try {
            ds->First();
            while (!ds->Eof()) {
                if (Marks->GetMarkRecord())
                    rows.append(CollectRowToString());
                ds->Next();
            }
        } catch (...) {
            ds->EnableControls();
            throw;
        }
        ds->EnableControls();
        text = rows.join(QLatin1Char('\r'));
        Marks->UnMarkAll();
        DBGrid->viewport()->update();
    }
    QGuiApplication::clipboard()->setText(text);
}

void TKvDBGrid::RunCopyAllRecordsToClipboard(QObject*)
{
    TDataSet* ds = DataSet();
    if (!DataSetOpen() || DBGrid->Model()->ColumnCount() == 0)
        return;
    QStringList rows;
    ds->DisableControls();
    try {
        ds->First();
        while (!ds->Eof()) {
            rows.append(CollectRowToString());
            ds->Next();
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    QGuiApplication::clipboard()->setText(rows.join(QLatin1Char('\r')));
}

// ---- layout ----

void TKvDBGrid::SaveColumnsToMemory()
{
    if (!DataSet())
        return;
    KvSaveGridColumns(DBGrid->Model(), ColumnVisible);
    SelectedIndex = DBGrid->SelectedIndex();
}

void TKvDBGrid::LoadColumnsFromMemory()
{
    if (!DataSet() || ColumnVisible.Count() == 0)
        return;
    KvLoadGridColumns(DBGrid->Model(), ColumnVisible);
    DBGrid->ApplyColumnWidths();
    if (SelectedIndex >= 0 && SelectedIndex < DBGrid->Model()->ColumnCount())
        DBGrid->SetSelectedIndex(SelectedIndex);
}

void TKvDBGrid::SaveToIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (DataSetOpen()) {
        SaveColumnsToMemory();
        AIniFile->WriteStrings(ASection, QStringLiteral("COLUMN_PROPERTIES"), &ColumnVisible);
        AIniFile->WriteInteger(ASection, QStringLiteral("FASTPANEL_HEIGHT"), FFastPanelHeight);
        AIniFile->WriteBool(ASection, QStringLiteral("FASTPANEL_VISIBLE"), FShowFastPanel);
    }
    GridColor.SaveToIni(AIniFile, ASection);
}

void TKvDBGrid::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    FFastPanelHeight = AIniFile->ReadInteger(ASection, QStringLiteral("FASTPANEL_HEIGHT"), 20);
    SetShowFastPanel(AIniFile->ReadBool(ASection, QStringLiteral("FASTPANEL_VISIBLE"), false));
    AIniFile->ReadFillStrings(ASection, QStringLiteral("COLUMN_PROPERTIES"), &ColumnVisible);
    TDataSet* ds = DataSet();
    if (ds) {
        LoadColumnsFromMemory();
        if (IKvDBGridSource* meta = MetaSource()) {
            for (int i = 0; i < ds->FieldCount(); ++i) {
                TField* f = ds->Fields(i);
                QString caption, switches;
                if (!meta->MetaFieldInfo(f->FieldName(), caption, switches))
                    continue;
                f->SetVisible(!KvSwitchOn(switches, QStringLiteral("HIDE")));
                f->SetDisplayLabel(caption);
            }
        }
    }
    GridColor.LoadFromIni(AIniFile, ASection);
}

void TKvDBGrid::SaveToFile(const QString& AFileName, const QString& ASection)
{
    QFile::setPermissions(AFileName, QFile::permissions(AFileName) | QFileDevice::WriteOwner);
    TKvIniFile ini(AFileName);
    SaveToIni(&ini, ASection);
    ini.UpdateFile();
}

void TKvDBGrid::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    LoadFromIni(&ini, ASection);
}

void TKvDBGrid::PaintColumns(const QStringList& AFilteredFields)
{
    DBGrid->Model()->RedFieldNames = AFilteredFields;
    DBGrid->Model()->HeaderChanged();
}

// ---- fast panel ----

void TKvDBGrid::SetShowFastPanel(bool AValue)
{
    if (!DataSource())
        return;
    FShowFastPanel = AValue;
    FFastPanel->setVisible(AValue);
    if (!AValue)
        return;
    ShowFastPanelAt(FSplitter, FFastPanel, FFastPanelHeight);
    IKvDBGridSource* meta = MetaSource();
    if (!meta)
        return;
    const QList<QWidget*> old = FFastPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : old)
        delete w;
    const QStringList names = meta->MetaFieldNames();
    for (int i = 0; i < names.size(); ++i) {
        QString caption, switches;
        if (!meta->MetaFieldInfo(names.at(i), caption, switches) || !KvSwitchOn(switches, QStringLiteral("FASTPANEL")))
            continue;
        const int kind = KvSwitchOn(switches, QStringLiteral("FILENAME")) ? 2
                         : KvSwitchOn(switches, QStringLiteral("MEMO")) ? 1
                                                                         : 0;
        AddFastPanelField(names.at(i), kind, i);
    }
    QPointer<TKvDBGrid> self(this);
    TDataSource* source = DataSource();
    if (FHookedSource != source) {
        FHookedSource = source;
        FSourceDataChange = source->OnDataChange;
    }
    source->OnDataChange = [self, previous = FSourceDataChange](QObject* Sender, TField* Field) {
        if (previous)
            previous(Sender, Field);
        if (self)
            self->DataChange(nullptr);
    };
    DataChange(nullptr);
}

void TKvDBGrid::AddFastPanelField(const QString& FieldName, int Kind, int MetaFieldIndex)
{
    QWidget* w = nullptr;
    if (Kind == 2) {
        auto* l = new QLabel(FFastPanel);
        l->setScaledContents(false);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Its share of the panel whatever the picture's size, also while hidden.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setRetainSizeWhenHidden(true);
        l->setSizePolicy(policy);
        l->setProperty("MetaFieldIndex", MetaFieldIndex);
        w = l;
    } else if (Kind == 1) {
        auto* m = new QPlainTextEdit(FFastPanel);
        m->setReadOnly(true);
        m->setFrameShape(QFrame::NoFrame);
        QTextOption option = m->document()->defaultTextOption();
        option.setAlignment(Qt::AlignRight);
        m->document()->setDefaultTextOption(option);
        w = m;
    } else {
        auto* e = new QLineEdit(FFastPanel);
        e->setReadOnly(true);
        e->setFrame(false);
        e->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QFont f = e->font();
        f.setBold(true);
        e->setFont(f);
        w = e;
    }
    // Edits and memos alike: blue text on the button face.
    if (Kind != 2) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, ColorToQColor(clBtnFace, pal));
        pal.setColor(QPalette::Text, QColor(Qt::blue));
        w->setPalette(pal);
    }
    w->setObjectName(QStringLiteral("Fast_") + FieldName);
    w->setProperty("FieldName", FieldName);
    w->setProperty("Kind", Kind);
    // The controls share the panel's width equally.
    static_cast<QHBoxLayout*>(FFastPanel->layout())->addWidget(w, 1);
}

void TKvDBGrid::DataChange(QObject*)
{
    TDataSet* ds = DataSet();
    if (!FShowFastPanel || !ds)
        return;
    IKvDBGridSource* meta = MetaSource();
    for (QWidget* w : FFastPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString name = w->property("FieldName").toString();
        TField* f = ds->Active() ? ds->FindField(name) : nullptr;
        const QString text = f ? f->AsString() : QString();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(text);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->setPlainText(text);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            QString file = text;
            QString caption, switches;
            if (meta && meta->MetaFieldInfo(name, caption, switches) && KvSwitchOn(switches, QStringLiteral("FILEPATH"))) {
                const QString folder = KvSwitchValue(switches, QStringLiteral("FILEPATH"));
                file = IncludeTrailingPathDelimiter(folder) + ExtractFileName(file);
            }
            if (OnReplaceVariables)
                file = OnReplaceVariables(file);
            const QString path = KvResolvePath(file);
            const QString ext = QFileInfo(path).suffix().toUpper();
            static const QStringList kExts{QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("PNG"),
                                           QStringLiteral("GIF"), QStringLiteral("BMP")};
            QPixmap pix;
            if (!file.isEmpty() && QFileInfo::exists(path) && kExts.contains(ext) && pix.load(path)) {
                l->setPixmap(pix.scaledToHeight(qMax(16, FFastPanel->height()), Qt::SmoothTransformation));
                l->setVisible(true);
            } else {
                l->clear();
                l->setVisible(false);
            }
        }
    }
}
