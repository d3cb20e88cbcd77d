#pragma once
// TKvFilterBuilder: narrows a data set by a list of conditions (field, operator, value), either by
// extending the data set's filter text or, where the set cannot take a filter text, record by
// record through OnFilterRecord.
#include "data/KvMetaData.h"
#include "framework/core/Component.h"
#include "framework/db/DataSet.h"

#include <QPointer>

#include <memory>
#include <vector>

enum TKvFilterType { sftAuto, sftString, sftCalculated };

class TKvFilterBuilder : public TComponent {
    Q_OBJECT
public:
    explicit TKvFilterBuilder(QObject* AOwner = nullptr);
    ~TKvFilterBuilder() override;

    // AOperator is one of KV_COMPARE_OPERATORS (exact); anything else, the empty text included,
    // raises "Invalid compare operatore \"%s\"". Returns the element's index.
    int AddFilter(const QString& AFieldName, const QString& AOperator, const QString& AValue,
                  TFieldType AFieldType = ftString);
    void ClearFilters() { FFilters.clear(); }
    int Count() const { return int(FFilters.size()); }
    const TKvFilterElement& Items(int AIndex) const { return *FFilters.at(size_t(AIndex)); }

    // The elements' expressions joined by " AND "; text, date and time values as quoted literals.
    QString MakeFilterExpression() const;
    void ApplyFilter();
    void ResetFilter();
    // The OnFilterRecord handler of the calculated mode: every element must accept the record.
    void FilterRecord(TDataSet* ADataSet, bool& Accept);

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* ADataSet);
    TKvFilterType FilterType() const { return FFilterType; }
    void SetFilterType(TKvFilterType AValue) { FFilterType = AValue; }

private:
    bool ElementAccepts(TDataSet* ADataSet, const TKvFilterElement& AElement) const;
    void Unhook();

    std::vector<std::unique_ptr<TKvFilterElement>> FFilters;
    QString FPreviousFilter;
    bool FPreviousFiltered = false;
    QPointer<TDataSet> FDataSet;
    TKvFilterType FFilterType = sftAuto;
    bool FHooked = false;
};
