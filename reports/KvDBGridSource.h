#pragma once
// What the data grid needs of a configured data source (the meta source of a window): its meta
// fields with their captions and switches, the key fields and key value, ordering by a field,
// named filters and the search condition of the query. A data source that implements it is
// treated as a meta source by the grid; any other data source is shown as a plain data set.
#include <QString>
#include <QStringList>
#include <QVariant>

class TDataSet;

class IKvDBGridSource {
public:
    virtual ~IKvDBGridSource() = default;

    // The data-set field names of the meta fields in configured order.
    virtual QStringList MetaFieldNames() const = 0;
    // Caption and switch string of the meta field of that data-set field (found without case);
    // false when the field has no meta field.
    virtual bool MetaFieldInfo(const QString& AFieldName, QString& ACaption, QString& ASwitches) const = 0;

    // The names of the "KEY" meta fields joined by ";".
    virtual QString GetKeyFields() const = 0;
    // The key fields' current values joined by "|"; SetKeyValue makes that record current.
    virtual QString GetKeyValue() const = 0;
    virtual void SetKeyValue(const QString& AValue) = 0;

    // Reloads the data keeping the current record.
    virtual void RefreshWithBookmark() = 0;
    // Orders by the data-set field at that position (from 0; 0 is no particular order) and reopens.
    virtual void OrderByFieldNumber(int AFieldNumber) = 0;
    // The source has prepared (opened) its data at least once.
    virtual bool PreparedFlag() const = 0;

    // The named filters in their order; applying one reopens the data with it ("" for none).
    virtual QStringList GetNamedFilters() const = 0;
    virtual void ApplyNamedFilter(const QString& AName) = 0;

    // The search condition of the query: ACondition goes between the query's INSERT LIKE markers
    // (empty removes it), the parameter AParamName gets AValue, and the data reopens. The
    // select-list expression of a field comes from the query text.
    virtual QString QueryText() const = 0;
    // False for a source that reads a table: its rows take no search condition.
    virtual bool IsQuerySource() const { return true; }
    virtual void SetFindCondition(const QString& ACondition, const QString& AParamName, const QVariant& AValue) = 0;
};

// Helpers over a switch string as the meta fields keep it.
// True when the trimmed upper-cased switch word occurs in the trimmed upper-cased switch string.
bool KvSwitchOn(const QString& ASwitches, const QString& ASwitch);
// The text after the first occurrence of the switch word up to the next ";", trimmed.
QString KvSwitchValue(const QString& ASwitches, const QString& ASwitch);
