#include "framework/ui/DBGridModel.h"
#include "framework/db/DatabaseError.h"

namespace {

// A cell style's answer to one of the style roles (Background, Foreground, Font).
QVariant StyleRoleValue(const TCellStyle& style, int role)
{
    if (role == Qt::BackgroundRole)
        return style.Background.isValid() ? QVariant(style.Background) : QVariant();
    if (role == Qt::ForegroundRole)
        return style.Foreground.isValid() ? QVariant(style.Foreground) : QVariant();
    return style.Font ? QVariant(*style.Font) : QVariant();
}

} // namespace

class TDBGridModel::Link : public TDataLink {
public:
    explicit Link(TDBGridModel* model) : FModel(model) {}

protected:
    void ActiveChanged() override { FModel->Reset(); }
    void DataSetChanged() override { FModel->SyncRows(true); }
    void LayoutChanged() override { FModel->Reset(); }
    void DataSetScrolled(int) override
    {
        FModel->SyncRows(false);
        FModel->CurrentRowChanged();
    }
    void RecordChanged(TField* field) override
    {
        Q_UNUSED(field);
        if (FModel->FHeld)
            return;
        const int row = FModel->CursorRow();
        if (row >= 0 && row < FModel->FRowCount && FModel->columnCount() > 0)
            emit FModel->dataChanged(FModel->index(row, 0), FModel->index(row, FModel->columnCount() - 1));
    }
    void EditingChanged() override { FModel->HeaderRowChanged(FModel->CursorRow()); }
    void SourceUpdateBegun() override { FModel->HoldUpdates(); }
    void SourceUpdateEnded() override { FModel->ReleaseUpdates(); }

private:
    TDBGridModel* FModel;
};

TDBGridModel::TDBGridModel(QObject* parent) : QAbstractTableModel(parent), FLink(std::make_unique<Link>(this))
{
    FColumns.OnChange = [this] { Reset(); };
}

TDBGridModel::~TDBGridModel()
{
    FColumns.OnChange = nullptr;
    FLink.reset();
}

TDataSource* TDBGridModel::DataSource() const { return FLink->DataSource(); }

void TDBGridModel::SetDataSource(TDataSource* source)
{
    FLink->SetDataSource(source);
    Reset();
}

TDataSet* TDBGridModel::DataSet() const
{
    TDataSet* ds = FLink->DataSet();
    return ds && ds->Active() ? ds : nullptr;
}

void TDBGridModel::RebuildColumns()
{
    FShown.clear();
    TDataSet* ds = DataSet();
    if (!ds)
        return;
    if (FColumns.Count() == 0) {
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Fields(i)->Visible())
                FShown.push_back({-1, ds->Fields(i)});
        return;
    }
    for (int i = 0; i < FColumns.Count(); ++i)
        if (FColumns[i].Visible())
            FShown.push_back({i, FColumns[i].Field(ds)});
}

void TDBGridModel::Reset()
{
    if (FInReset || FHeld)
        return;
    FInReset = true;
    beginResetModel();
    EndReset();
}

// Ends a reset begun by Reset or HoldUpdates: columns, row count and cursor from the data set.
void TDBGridModel::EndReset()
{
    FInReset = true;
    RebuildColumns();
    TDataSet* ds = DataSet();
    FRowCount = ds ? ds->ViewRowCount() : 0;
    FLastCursorRow = CursorRow();
    endResetModel();
    FInReset = false;
    emit CursorMoved(FLastCursorRow);
    // Views look for room to fetch more rows when they lay themselves out, which a reset makes
    // them do at once: while the set could still be changing (a held grid released, a detail read
    // anew). Once the events have run they look again, so rows of a later packet are asked for.
    if (DataSet() && !DataSet()->AllFetched())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (canFetchMore(QModelIndex())) {
                    FInReset = true; // no rows fetched while the layout change is in flight
                    emit layoutAboutToBeChanged();
                    emit layoutChanged();
                    FInReset = false;
                }
            },
            Qt::QueuedConnection);
}

// The data source rebuilds: the view's reset begins now and every change until the release is
// taken in one. The model shows nothing in between.
void TDBGridModel::HoldUpdates()
{
    if (FHeld || FInReset)
        return;
    FHeld = true;
    beginResetModel();
    FShown.clear();
    FRowCount = 0;
    FLastCursorRow = -1;
}

void TDBGridModel::ReleaseUpdates()
{
    if (!FHeld)
        return;
    FHeld = false;
    EndReset();
}

// Brings the row count in line with the data set: rows fetched at the end are inserted; any other
// change of the row count resets (resetOnChange) or is applied at the end.
void TDBGridModel::SyncRows(bool resetOnChange)
{
    if (FHeld)
        return;
    TDataSet* ds = DataSet();
    const int n = ds ? ds->ViewRowCount() : 0;
    if (n != FRowCount && resetOnChange) {
        Reset();
        return;
    }
    // Views answering the row signals may ask for more rows: not while these are in flight.
    const bool wasBusy = FInReset;
    FInReset = true;
    if (n > FRowCount) {
        beginInsertRows(QModelIndex(), FRowCount, n - 1);
        FRowCount = n;
        endInsertRows();
    } else if (n < FRowCount) {
        beginRemoveRows(QModelIndex(), n, FRowCount - 1);
        FRowCount = n;
        endRemoveRows();
    }
    FInReset = wasBusy;
    if (resetOnChange && FRowCount > 0 && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(FRowCount - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, FRowCount - 1);
    }
    CurrentRowChanged();
}

void TDBGridModel::HeaderRowChanged(int row)
{
    if (!FHeld && row >= 0 && row < FRowCount)
        emit headerDataChanged(Qt::Vertical, row, row);
}

void TDBGridModel::CurrentRowChanged()
{
    if (FHeld)
        return;
    const int row = CursorRow();
    if (row == FLastCursorRow)
        return;
    const int old = FLastCursorRow;
    FLastCursorRow = row;
    HeaderRowChanged(old);
    HeaderRowChanged(row);
    emit CursorMoved(row);
}

int TDBGridModel::CursorRow() const
{
    TDataSet* ds = DataSet();
    return ds ? ds->CurrentRow() : -1;
}

TField* TDBGridModel::FieldAt(int column) const
{
    return column >= 0 && column < int(FShown.size()) ? FShown[size_t(column)].field.data() : nullptr;
}

const TColumn* TDBGridModel::ColumnAt(int column) const
{
    if (column < 0 || column >= int(FShown.size()) || FShown[size_t(column)].column < 0)
        return nullptr;
    return &const_cast<TDBGridColumns&>(FColumns).Items(FShown[size_t(column)].column);
}

int TDBGridModel::ColumnOfField(const QString& fieldName) const
{
    for (size_t i = 0; i < FShown.size(); ++i)
        if (FShown[i].field && FShown[i].field->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TDBGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRowCount; }

int TDBGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FShown.size()); }

QVariant TDBGridModel::data(const QModelIndex& index, int role) const
{
    TDataSet* ds = DataSet();
    if (!ds || !index.isValid() || index.row() >= FRowCount || index.row() >= ds->ViewRowCount())
        return {};
    TField* field = FieldAt(index.column());
    if (!field)
        return {};
    try {
        switch (role) {
        case Qt::DisplayRole:
            return QVariant(ds->RecordDisplayText(index.row(), field));
        case Qt::EditRole:
            if (index.row() == ds->CurrentRow())
                return field->EditText();
            return field->EditText(ds->RecordValue(index.row(), field));
        case Qt::TextAlignmentRole:
            switch (field->Alignment()) {
            case taRightJustify: return int(Qt::AlignRight | Qt::AlignVCenter);
            case taCenter: return int(Qt::AlignCenter);
            default: return int(Qt::AlignLeft | Qt::AlignVCenter);
            }
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole: {
            return StyleRoleValue(CellStyle(index), role);
        }
        default:
            return {};
        }
    } catch (const std::exception& e) {
        HandleDataLinkError(e);
        return {};
    }
}

void TDBGridModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const
{
    std::optional<TCellStyle> style;
    for (QModelRoleData& roleData : roleDataSpan) {
        const int role = roleData.role();
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole && role != Qt::FontRole) {
            roleData.setData(data(index, role));
            continue;
        }
        if (!style) {
            style.emplace();
            if (index.isValid() && index.row() < FRowCount && DataSet() && index.row() < DataSet()->ViewRowCount()) {
                try {
                    *style = CellStyle(index);
                } catch (const std::exception& e) {
                    HandleDataLinkError(e);
                }
            }
        }
        roleData.setData(StyleRoleValue(*style, role));
    }
}

TCellStyle TDBGridModel::CellStyle(const QModelIndex& index) const
{
    TCellStyle style;
    TField* field = FieldAt(index.column());
    if (!field || !DataSet())
        return style;
    if (const TColumn* column = ColumnAt(index.column())) {
        style.Background = column->Color();
        if (column->HasFont())
            style.Font = column->Font();
    }
    if (OnGetCellStyle)
        OnGetCellStyle(index.row(), field, style);
    return style;
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= int(FShown.size()))
            return {};
        if (const TColumn* c = ColumnAt(section))
            return c->Caption(DataSet());
        TField* f = FieldAt(section);
        return f ? f->DisplayLabel() : QVariant();
    }
    TDataSet* ds = DataSet();
    if (!ds || section != ds->CurrentRow())
        return QString();
    switch (ds->State()) {
    case dsEdit: return QStringLiteral("✎");
    case dsInsert: return QStringLiteral("*");
    default: return QStringLiteral("▶");
    }
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    TDataSet* ds = DataSet();
    TField* field = FieldAt(index.column());
    const TColumn* column = ColumnAt(index.column());
    const bool editing = ds && (ds->State() == dsEdit || ds->State() == dsInsert);
    if (ds && field && !FReadOnly && !(column && column->ReadOnly()) && !field->ReadOnly() && ds->CanModify()
        && (editing || (DataSource() && DataSource()->AutoEdit())) && field->FieldKind() == fkData)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDBGridModel::MoveCursorTo(int row)
{
    TDataSet* ds = DataSet();
    if (!ds)
        return false;
    if (row == ds->CurrentRow())
        return true;
    try {
        ds->MoveBy(row - ds->CurrentRow());
    } catch (const std::exception& e) {
        HandleDataLinkError(e);
        emit CursorMoved(CursorRow());
        return false;
    }
    return ds->CurrentRow() == row;
}

bool TDBGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // An editor hands its text back when it closes, also when the cursor was moved from code
    // meanwhile and the text is the cell's own: that is no edit, and the cursor must not be
    // pulled back to the editor's row (a walk through the rows would skip one).
    if (data(index, Qt::EditRole).toString() == value.toString())
        return true;
    TDataSet* ds = DataSet();
    TField* field = FieldAt(index.column());
    if (!MoveCursorTo(index.row()))
        return false;
    try {
        if (ds->State() == dsBrowse)
            DataSource()->Edit();
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            return false;
        field->SetText(value.toString());
    } catch (const std::exception& e) {
        HandleDataLinkError(e);
        return false;
    }
    return true;
}

bool TDBGridModel::canFetchMore(const QModelIndex& parent) const
{
    TDataSet* ds = DataSet();
    return !parent.isValid() && !FInReset && !FHeld && ds && !ds->AllFetched();
}

void TDBGridModel::fetchMore(const QModelIndex& parent)
{
    TDataSet* ds = DataSet();
    if (parent.isValid() || FInReset || FHeld || !ds || ds->AllFetched())
        return;
    try {
        ds->FetchMore(ds->PacketRecords() > 0 ? ds->PacketRecords() : 100);
    } catch (const std::exception& e) {
        HandleDataReadError(e);
    }
    SyncRows(false);
}
