#pragma once
// The data grid of the data windows: a command container holding a read-only grid over a data
// source (usually a window's meta source) with colour rules, marks with running sums, record
// search and search with filtering, sorting and named filters, a fast panel of chosen fields,
// clipboard copies, export and the column layout kept in a settings section. Every command is a
// published method, so a configured "Component.<Method>" button reaches it by name.
#include "foundation/controls/KvContainer.h"
#include "foundation/search/KvGridColor.h"
#include "foundation/search/TsSearch.h"
#include "framework/core/Component.h"
#include "framework/db/DataSource.h"
#include "framework/text/StringList.h"
#include "framework/ui/DBGridModel.h"

#include <QPointer>
#include <QTableView>
#include <functional>
#include <set>

class QSplitter;
class QWidget;
class TDBGridLink;
class TKvDBGrid;
class TKvIniFile;
class IKvDBGridSource;

using TKvShowMemoText = std::function<void(QObject* Sender, const QString& AText)>;

// The grid model of the data grid: the sort column's title is bold, filtered ones are red.
class TKvDBGridModel : public TDBGridModel {
    Q_OBJECT
public:
    using TDBGridModel::TDBGridModel;
    QString BoldFieldName;
    QStringList RedFieldNames;
    // Fields shown as money: two decimals with thousand separators.
    QStringList CurrencyFieldNames;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void HeaderChanged();
};

// The inner grid: a table view over the data set with the mouse wheel moving the cursor.
class TKvDBWeelGrid : public QTableView, public IKvLocateGrid {
    Q_OBJECT
public:
    explicit TKvDBWeelGrid(QWidget* parent = nullptr);
    ~TKvDBWeelGrid() override;

    TKvDBGridModel* Model() const { return FModel; }
    TDataSource* DataSource() const { return FModel->DataSource(); }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const { return FModel->DataSet(); }
    TDBGridColumns& Columns() { return FModel->Columns(); }

    // The selected column (model column), -1 for none.
    int SelectedIndex() const;
    void SetSelectedIndex(int column);
    TField* SelectedField() const;
    // The fixed columns, as the grid counts them with its indicator column: FixedCols() - 1 data
    // columns (the first ones in the order shown) stay at the left while the others scroll.
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int AValue);

    // Widths of the view's sections from the columns' character widths.
    void ApplyColumnWidths();
    // A section's width as shown, not taken as the column's width in characters (a layout fitted
    // to the room of the window rather than chosen by the user).
    void SetShownColumnWidth(int column, int width);

    TNotifyEvent OnSetColumnAttr;                                  // a column width changed
    std::function<void(int from, int to)> OnColumnMoved;
    std::function<bool(QKeyEvent* event)> OnKeyPressed; // true: handled
    TNotifyEvent OnDblClick;

    // IKvLocateGrid
    TDataSet* LocateDataSet() const override { return DataSet(); }
    QVector<TLocateColumn> LocateColumns() const override;
    int LocateSelectedColumn() const override { return SelectedIndex(); }
    QWidget* LocateWidget() const override { return const_cast<TKvDBWeelGrid*>(this); }

protected:
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;

public:
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    // The fixed columns are a second view over the same model and selection laid over the left
    // of this one; it shows only those columns and scrolls up and down with this view.
    void SyncFixed();
    // The width of the fixed data columns (0 without any).
    int FixedWidth() const;
    // A title dragged from visual place AFrom to ATo: the column (or field) it shows moves there.
    void MoveColumn(int ALogical, int AFrom, int ATo);
    TKvDBGridModel* FModel;
    TDBGridLink* FLink;
    bool FApplyingWidths = false;
    bool FMovingBack = false;
    int FFixedCols = 1;
    QTableView* FFixed = nullptr;
};

// Marks of records by their key fields, with running sums of the marked records.
class TMarks : public TComponent {
    Q_OBJECT
public:
    explicit TMarks(QObject* AOwner = nullptr);

    QStringList Fields; // key field names
    QStringList CalcFieldNames;
    QStringList CalcFieldCaptions;
    QStringList CalcFieldAgregateTypes;
    QStringList CalcFieldValues; // decimal text
    QList<bool> CalcFieldCurrency;
    bool NeedCalculate = false;
    TKvShowMemoText OnShowMemoText;
    QPointer<TDataSource> DataSource;
    TDataSet* DataSet() const { return DataSource ? DataSource->DataSet() : nullptr; }

    // The find string of the current record / of a fetched row: each key value as text and #13.
    QString FindString() const;
    QString RowFindString(int row) const;
    int Count() const { return int(FRecords.size()); }
    bool IsMarked(const QString& AFindString) const { return FRecords.count(AFindString) > 0; }

    bool GetMarkRecord() const;
    bool GetMarkRecordAt(int row) const;
    // Marks or unmarks the current record, updates the sums when the mark changed, then moves to
    // the next record.
    void SetMarkRecord(bool Value);
    virtual void MarkAll();
    virtual void UnMarkAll();
    void InitCalculations(IKvDBGridSource* AMeta);
    void MakeCalculations(bool Plus);
    void ResetCalculations();
    // The sums text: each summed field's caption, ": " and value, joined by a blank.
    QString SumsText() const;

private:
    // Find strings compare without regard to letter case.
    struct TCaseless {
        bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
    };
    std::set<QString, TCaseless> FRecords;
};

class TKvDBGrid : public TKvContainer {
    Q_OBJECT
public:
    explicit TKvDBGrid(QWidget* AOwner = nullptr);
    ~TKvDBGrid() override;

    TKvDBWeelGrid* DBGrid = nullptr;
    TLocateManager* LocateManager = nullptr;
    TMarks* Marks = nullptr;
    TGridColor GridColor;
    TStringList ColumnVisible;
    bool ShowNegative = false;
    TColor ColorNegative = clRed;
    TColor ColorSelected = clSilver;
    int SelectedIndex = -1;
    bool RefreshFlag = false;
    TFindColumnType FindColumnType = fcLast;
    QString ExportFileName;
    TKvShowMemoText OnShowMemoText;
    std::function<QString(const QString&)> OnReplaceVariables;
    // Draws over a cell that is not focused after its colours are set (row, field, style).
    std::function<void(int row, TField* field, TCellStyle& style)> OnCustomDraw;
    // Export of the grid's data set; when not set, "Экспорт" shows the export wizard.
    std::function<void(TKvDBGrid* grid)> OnExport;

    TDataSource* DataSource() const { return DBGrid->DataSource(); }
    void SetDataSource(TDataSource* ADataSource);
    TDataSet* DataSet() const { return DBGrid->DataSet(); }
    // The data source as a meta source, or null.
    IKvDBGridSource* MetaSource() const;

    QString KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString& AValue);
    QString IndexFieldName() const { return FIndexFieldName; }
    void SetIndexFieldName(const QString& AValue);
    int IndexFieldNumber() const { return FIndexFieldNumber; }
    void SetIndexFieldNumber(int AValue);
    bool ShowFastPanel() const { return FShowFastPanel; }
    void SetShowFastPanel(bool AValue);
    QWidget* FastPanel() const { return FFastPanel; }

    void Prepare() override;
    void FormButtons() override;
    void SetModified(bool AValue) override;

    // Commands (published).
    void RunFind(QObject* Sender);
    void RunFindAgain(QObject* Sender);
    void RunSort(QObject* Sender);
    void RunNamedFilter(QObject* Sender);
    void RunAddFindFilter(QObject* Sender);
    void RunIns(QObject* Sender);
    void RunMarkAll(QObject* Sender);
    void RunUnMarkAll(QObject* Sender);
    void RunHome(QObject* Sender);
    void RunEnd(QObject* Sender);
    void RunColor(QObject* Sender);
    void RunShowPanel(QObject* Sender);
    void RunExport(QObject* Sender);
    void RunRefresh(QObject* Sender);
    // Keeps the colour settings' number of fixed columns at the grid's left (none when it is
    // above the number of columns).
    void ApplyFixedCols();
    void Refresh(QObject* Sender = nullptr);
    void RunCopyCellToClipboard(QObject* Sender);
    void RunCopyRecordToClipboard(QObject* Sender);
    void RunCopyAllRecordsToClipboard(QObject* Sender);
    void DataChange(QObject* Sender);
    void PreparePublished(QObject* Sender) { Prepare(); Q_UNUSED(Sender); }
    void FormButtonsPublished(QObject* Sender) { FormButtons(); Q_UNUSED(Sender); }

    QString CollectRowToString() const;
    // The sortable columns' captions, each followed by ";".
    QString KnowIndexFieldCaptions() const;
    void SaveColumnsToMemory();
    void LoadColumnsFromMemory();
    void SaveToFile(const QString& AFileName, const QString& ASection);
    void LoadFromFile(const QString& AFileName, const QString& ASection);
    virtual void SaveToIni(TKvIniFile* AIniFile, const QString& ASection);
    virtual void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    // The search condition of the query: field FieldName by its select-list expression, case
    // option 1 = without case, condition 0 containing, 1 starting, 2 ending, 3 equal; the value is
    // always a bound parameter with LIKE wildcards escaped.
    bool InsertLikeSQL(const QString& FieldName, const QString& Expr, int CaseOption, int Condition,
                       const QString& Value);
    // The condition text InsertLikeSQL puts into the query and the parameter value it binds;
    // ALikeIgnoresCase for a back end whose LIKE folds letter case (SQLite).
    static QString FindCondition(const QString& AExpr, const QString& AParamName, int CaseOption, int Condition,
                                 const QString& AValue, QString& AParamValue, bool ALikeIgnoresCase = false);
    void ExecuteDefaultAction();
    void AddFastPanelField(const QString& FieldName, int Kind, int MetaFieldIndex);
    // The colours of one cell (view row, field) as drawn.
    TCellStyle CellStyle(int row, TField* field) const;
    // The column titles coloured: filtered fields red, others black.
    void PaintColumns(const QStringList& AFilteredFields);

    static const QString kFindParamName; // "ULVO_FIND_VALUE"

protected:
    void DoCellStyle(int row, TField* field, TCellStyle& style) const;
    bool DoKeyPress(QKeyEvent* event);

private:
    void RequireDataSet() const;
    bool DataSetOpen() const;
    QString ItemCaption(QObject* Sender) const;
    // The number the meta source orders by for the field: its place in the data set's own
    // fields from 0 (-1 for a field the data set does not read).
    static int SortFieldNumber(const TField* AField);

    QString FKeyFields;
    QString FIndexFieldName;
    int FIndexFieldNumber = 0;
    bool FShowFastPanel = false;
    QWidget* FFastPanel = nullptr;
    QSplitter* FSplitter = nullptr;
    int FFastPanelHeight = 20;
    // The data source's own change handler (a master's detail link), kept and called first.
    QPointer<TDataSource> FHookedSource;
    TDataChangeEvent FSourceDataChange;
};
