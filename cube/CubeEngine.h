#pragma once
// TCubeEngine: the client-side OLAP cube. Over a cube source whose column cache holds every record
// of a data set, and the dimensions of the column side and the row side and the facts, it selects
// the records that pass its filters, aggregates every fact of every record into the cell of the
// record's values and into every subtotal and total cell along both sides, and tells the linked
// presentations to refresh. The data set is never read during a build: all work is on the cache.
// Long builds report progress and can be stopped (TLongOperation; EOperationInterrupted).
#include "cube/CubeCommon.h"
#include "cube/CubeEngineMatrix.h"
#include "cube/CubeHeaders.h"
#include "cube/CubeSource.h"
#include "framework/core/Component.h"

#include <memory>
#include <vector>

class TCubeEngine;
class TCubeGridCells;
class TCubeGridHeaders;
class TCubeEngineCells;
class TCubeChartInfo;

// A presentation's link to an engine; the grid and the chart implement Refresh.
class TCubeDataLink {
public:
    explicit TCubeDataLink(QObject* AOwner = nullptr) : FOwner(AOwner) {}
    virtual ~TCubeDataLink();
    TCubeDataLink(const TCubeDataLink&) = delete;
    TCubeDataLink& operator=(const TCubeDataLink&) = delete;

    TCubeEngine* CubeEngine() const { return FCubeEngine; }
    // Leaves the old engine's presentations and joins the new one's (which refreshes it).
    void SetCubeEngine(TCubeEngine* v);
    QObject* Owner() const { return FOwner; }
    virtual void Refresh() = 0;

private:
    friend class TCubeEngine;
    TCubeEngine* FCubeEngine = nullptr;
    QObject* FOwner;
};

// The field lists of the dimension bars: the dimensions on the rows, on the columns, and the
// cache's other dimensions.
class TCubeFields {
public:
    explicit TCubeFields(TCubeEngine* AOwner) : FOwner(AOwner) {}
    TCubeSourceFields& RowFields() { return FRowFields; }
    TCubeSourceFields& ColFields() { return FColFields; }
    TCubeSourceFields& Fields() { return FFields; }
    void Init();
    void Clear();

private:
    TCubeEngine* FOwner;
    TCubeSourceFields FRowFields;
    TCubeSourceFields FColFields;
    TCubeSourceFields FFields;
};

class TCubeEngine : public TComponent {
    Q_OBJECT
public:
    explicit TCubeEngine(QObject* AOwner = nullptr);
    ~TCubeEngine() override;

    TCubeSource* CubeSource() const { return FCubeSourceLink->CubeSource(); }
    void SetCubeSource(TCubeSource* v) { FCubeSourceLink->SetCubeSource(v); }
    TCubeDimensions& Cols() { return FCols; }
    TCubeDimensions& Rows() { return FRows; }
    TCubeCases& Cases() { return FCases; }
    const TCubeDimensions& Cols() const { return FCols; }
    const TCubeDimensions& Rows() const { return FRows; }
    const TCubeCases& Cases() const { return FCases; }

    bool Active() const { return FActive; }
    // True builds, false clears; a failed build refreshes the presentations and passes on.
    void SetActive(bool v);
    bool HideEmptyRows() const { return FHideEmptyRows; }
    void SetHideEmptyRows(bool v);
    bool HideEmptyCols() const { return FHideEmptyCols; }
    void SetHideEmptyCols(bool v);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool v) { FFiltered = v; }
    TCubeFields& CubeFields() { return FCubeFields; }

    // The visible facts in the order of Cases, and their numbers among all facts.
    int UsedCaseCount() const { return int(FUsedCases.size()); }
    TCubeCase* UsedCase(int i) const { return FCases.Items(FUsedCases.at(size_t(i))); }
    int UsedCaseIndex(int i) const { return FUsedCases.at(size_t(i)); }

    TCubeGridCells& CubeGridCells() const { return *FCubeGridCells; }
    TCubeGridHeaders& CubeGridHeaders() const { return *FCubeGridHeaders; }
    TCubeEngineCells& CubeEngineCells() const { return *FCubeEngineCells; }
    TCubeChartInfo& CubeChartInfo() const { return *FCubeChartInfo; }

    TCubeDimensionFilters& DimensionFilters() { return FDimensionFilters; }
    TCubeCaseFilter& CaseFilter() { return FCaseFilter; }
    TCubeEngineMatrix& Matrix() { return FMatrix; }
    const TCubeEngineMatrix& Matrix() const { return FMatrix; }
    const TCubeHeader& ColHeaders() const { return FColHeaders; }
    const TCubeHeader& RowHeaders() const { return FRowHeaders; }
    // The records that passed the filters at the last build, ascending.
    int RecordCount() const { return FRecordCount; }
    int RecordTable(int i) const { return FRecordTable.at(size_t(i)); }
    // The cache records of a cell (column node, row node), ascending.
    std::vector<int> CellRecords(qint64 ACol, qint64 ARow) const;

    // The component is being read: Active only stores its value until Loaded.
    void BeginLoading() { FLoading = true; }
    bool Loading() const { return FLoading; }
    void Loaded();

    void AddPresentation(TCubeDataLink* Link);
    void RemovePresentation(TCubeDataLink* Link);
    void RefreshPresentation();

    void Build();
    void Clear();
    void InitCases();
    void BuildCases();
    // The filter of the dimension is reused (exact name) or added; its values copied and sorted.
    void SetLimitByDimension(const QString& FieldName, const QStringList& AcceptValues);
    void DropLimits();
    // The two sides change places, each keeping its order; then builds.
    void Transpose();

    TNotifyEvent AfterBuild;
    TNotifyEvent BeforeBuild;
    TNotifyEvent OnRefreshPresentation;
    // Progress of a build (Sender, current, maximum, message), and the window whose long operation
    // it joins (nullptr: the application's).
    TCubeProgressEvent OnProgress;
    QObject* ProgressWindow = nullptr;

private:
    friend class TCubeFields;
    void ResetCells();
    void InitBuild();
    void Limits(TCubeProgress& progress);
    void Load(TCubeProgress& progress);

    std::unique_ptr<TCubeSourceDataLink> FCubeSourceLink;
    TCubeDimensions FCols;
    TCubeCases FCases;
    TCubeDimensions FRows;
    bool FActive = false;
    bool FLoading = false;
    TCubeFields FCubeFields;
    bool FHideEmptyRows = true;
    bool FHideEmptyCols = true;
    std::vector<int> FUsedCases;
    std::unique_ptr<TCubeGridCells> FCubeGridCells;
    std::unique_ptr<TCubeGridHeaders> FCubeGridHeaders;
    std::unique_ptr<TCubeEngineCells> FCubeEngineCells;
    std::unique_ptr<TCubeChartInfo> FCubeChartInfo;
    std::vector<int> FRecordTable;
    int FRecordCount = 0;
    TCubeDimensionFilters FDimensionFilters;
    bool FFiltered = false;
    TCubeCaseFilter FCaseFilter;
    TCubeEngineMatrix FMatrix;
    TCubeHeader FColHeaders;
    TCubeHeader FRowHeaders;
    std::vector<TCubeCacheStrCol*> FColsDimensions;
    std::vector<TCubeCacheStrCol*> FRowsDimensions;
    std::vector<TCubeDataLink*> FPresentationList;
};
