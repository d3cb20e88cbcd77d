#pragma once
// TDBGridModel: a table model over a data source for the QTableView grids.
//
// Rows are the data set's fetched view (its index, filter and range decide the order, never a
// proxy model), so the rows shown are the rows the cursor walks. fetchMore takes PacketRecords
// more rows, so a large table opens with one packet. The model keeps its own row count and brings
// it in line with the data set on each data event, so the row signals stay consistent. While its
// data source rebuilds (TDataSource::BeginUpdate) the model holds its changes and the view sees
// one reset at the end, so a reopened data set keeps the view's columns.
#include "framework/db/DataSource.h"
#include "framework/ui/DBGridColumns.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <functional>
#include <memory>
#include <optional>

// What OnGetCellStyle may change for one cell.
struct TCellStyle {
    QColor Background; // invalid: the grid's own
    QColor Foreground;
    std::optional<QFont> Font;
};

class TDBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDBGridModel(QObject* parent = nullptr);
    ~TDBGridModel() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    TDBGridColumns& Columns() { return FColumns; }
    // Re-reads the columns after their properties changed (adding and deleting does it itself).
    void ColumnsChanged() { Reset(); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }

    // The field and column shown in a model column (nullptr / the implicit column when none).
    TField* FieldAt(int column) const;
    const TColumn* ColumnAt(int column) const;
    int ColumnCount() const { return int(FShown.size()); }
    int ColumnOfField(const QString& fieldName) const; // -1 when not shown
    // The view row of the cursor (-1 when the set is closed or empty).
    int CursorRow() const;
    // The colours and font of a cell: its column's, then OnGetCellStyle's (the style roles of data()).
    TCellStyle CellStyle(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // As data() for each role, with the cell style worked out once for its three roles.
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Colours and font of a cell.
    std::function<void(int row, TField* field, TCellStyle& style)> OnGetCellStyle;

signals:
    // The cursor moved to another row (or the rows were reset); the grid link selects it.
    void CursorMoved(int row);

private:
    class Link;
    friend class Link;
    void RebuildColumns();
    void SyncRows(bool resetOnChange);
    void Reset();
    void EndReset();
    void HoldUpdates();
    void ReleaseUpdates();
    void CurrentRowChanged();
    void HeaderRowChanged(int row);
    bool MoveCursorTo(int row);

    std::unique_ptr<Link> FLink;
    TDBGridColumns FColumns;
    TColumn FImplicit;
    struct Shown {
        int column; // index in FColumns, -1 for a visible field without columns
        QPointer<TField> field;
    };
    std::vector<Shown> FShown;
    int FRowCount = 0;
    int FLastCursorRow = -1;
    bool FReadOnly = false;
    bool FInReset = false; // a reset or row change is being signalled
    bool FHeld = false;    // inside a reset held while the data source rebuilds
};
