#pragma once
// The column cache of the cube: every record of a data set copied once into one text column per
// dimension (each value a reference to a list of distinct values, whose positions are the value
// numbers the headers and filters work with), one number column per fact, and for each date field
// its split columns (the date itself, year, quarter, month, week, day, weekday).
#include "cube/CubeCommon.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class TDataSet;

// One distinct value of a text column.
class TCubeUniqValue {
public:
    explicit TCubeUniqValue(const QString& value = QString()) : FValue(value) {}
    const QString& Value() const { return FValue; }
    // The value's position in its column's distinct-value list.
    int No() const { return FNo; }
    void SetNo(int v) { FNo = v; }
    bool Used() const { return FUsed; }
    void SetUsed(bool v) { FUsed = v; }

private:
    QString FValue;
    int FNo = 0;
    bool FUsed = false;
};

// A dimension column. A sorted column keeps its distinct values in the framework's text order
// (without case: values that differ only in case share one distinct value, spelled as the first
// record that brought it); an unsorted one keeps them in the order they were added.
class TCubeCacheStrCol {
public:
    explicit TCubeCacheStrCol(bool sorted = true);
    TCubeCacheStrCol(const TCubeCacheStrCol&) = delete;
    TCubeCacheStrCol& operator=(const TCubeCacheStrCol&) = delete;

    const QString& FieldName() const { return FName; }
    void SetFieldName(const QString& v) { FName = v; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    int RecordCount() const { return int(FValues.size()); }
    // A fresh per-record array of that size, every record without a value.
    void SetRecordCount(int count);
    int MaxValueLenght() const { return FMaxValueLenght; }
    void SetMaxValueLenght(int v) { FMaxValueLenght = v; }
    int Width() const { return FWidth; }
    void SetWidth(int v) { FWidth = v; }
    // The width the user gave the dimension's section: kept when the cache is loaded again.
    bool UserWidth() const { return FUserWidth; }
    void SetUserWidth(int v)
    {
        FWidth = v;
        FUserWidth = true;
    }
    bool Sorted() const { return FSorted; }

    // Finds or adds the distinct value and stores it for the record.
    void SetValue(int Index, const QString& Value);
    // The record's text; empty outside the records or without a value.
    QString Value(int Index) const;
    // The record's distinct value; nullptr outside the records or without a value.
    const TCubeUniqValue* InternalValue(int Index) const;
    // The record's value number (position in the distinct-value list); -1 without a value.
    int ValueNo(int Index) const
    {
        EnsureOrdered();
        return Index >= 0 && size_t(Index) < FValues.size() ? FValues[size_t(Index)] : -1;
    }
    // The per-record value numbers (for the engine's loops).
    const qint32* ValueNumbers() const
    {
        EnsureOrdered();
        return FValues.data();
    }

    // The distinct values in list order.
    int UniqueCount() const { return int(FUniq.size()); }
    const TCubeUniqValue* Unique(int i) const;
    QString UniqueText(int i) const { return Unique(i)->Value(); }
    QStringList UniqueValues() const;
    // The position of a distinct value equal to the text (without case for a sorted column); -1.
    int IndexOfValue(const QString& text) const;

    // Frees every distinct value that no record uses; numbers follow the positions again.
    void Pack();
    // Re-sorts the distinct values (the date column's own order).
    void CustomSort(const std::function<int(const QString& a, const QString& b)>& compare);

    // Loader services: the position of the distinct value of a text, added when missing, and
    // storing a known position for a record.
    int FindOrAdd(const QString& text);
    void SetValueIndex(int Index, int uniq)
    {
        FValues[size_t(Index)] = uniq;
        FUniq[size_t(uniq)]->SetUsed(true);
    }
    // Adds a distinct value without a record (the calendar lists of the date splits).
    void Prefill(const QStringList& texts);

private:
    void EnsureOrdered() const;
    void Reorder(const std::vector<int>& order) const; // order[i] = old position of new position i
    void CheckRecord(int Index) const;

    QString FName;
    QString FCaption;
    int FMaxValueLenght = 0;
    int FWidth = 0;
    bool FUserWidth = false;
    bool FSorted;
    mutable bool FDirty = false; // values added after the last sort
    mutable std::vector<std::unique_ptr<TCubeUniqValue>> FUniq;
    mutable std::vector<qint32> FValues;
    mutable QHash<QString, int> FExact;  // text as spelled -> position
    mutable QHash<QString, int> FFolded; // upper-cased text -> position (sorted columns)
};

// A fact column.
class TCubeCacheFltCol {
public:
    const QString& FieldName() const { return FName; }
    void SetFieldName(const QString& v) { FName = v; }
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }
    int RecordCount() const { return int(FValues.size()); }
    // That many zeros.
    void SetRecordCount(int count) { FValues.assign(size_t(qMax(count, 0)), 0.0); }
    // "Индекс %d вне диапазона" outside the records.
    double Value(int Index) const;
    void SetValue(int Index, double V);
    const double* Data() const { return FValues.data(); }

private:
    void CheckIndex(int Index) const;
    QString FName;
    QString FCaption;
    std::vector<double> FValues;
};

// The split columns of one date field.
class TCubeCacheDateCol {
public:
    // The splits of the set, or year, quarter, month, day and weekday without one; the date
    // itself is always a column.
    explicit TCubeCacheDateCol(PDateSplit SplitType = nullptr);
    ~TCubeCacheDateCol();
    TCubeCacheDateCol(const TCubeCacheDateCol&) = delete;
    TCubeCacheDateCol& operator=(const TCubeCacheDateCol&) = delete;

    TCubeCacheStrCol* AsNone() const { return FCols[0]; }
    TCubeCacheStrCol* AsYear() const { return FCols[diYear]; }
    TCubeCacheStrCol* AsQuarter() const { return FCols[diQuarter]; }
    TCubeCacheStrCol* AsMonth() const { return FCols[diMonth]; }
    TCubeCacheStrCol* AsWeek() const { return FCols[diWeek]; }
    TCubeCacheStrCol* AsDay() const { return FCols[diDay]; }
    TCubeCacheStrCol* AsWeekDay() const { return FCols[diWeekDay]; }
    // The columns present in the order AsNone, AsYear, AsQuarter, AsMonth, AsWeek, AsDay, AsWeekDay.
    std::vector<TCubeCacheStrCol*> Columns() const;

    const QString& Name() const { return FName; }
    // The date column gets the name, each split the name followed by "_AsYear", "_AsQuarter" ...
    void SetName(const QString& v);
    const QString& Caption() const { return FCaption; }
    // The date column gets the caption, each split "interval name (caption)".
    void SetCaption(const QString& v);
    int RecordCount() const { return FRecordCount; }
    void SetRecordCount(int count);

    // An empty text gives "<...>" in every column; any other text is read as a date
    // (EConvertError when it is none) and split.
    void SetValue(int Index, const QString& Value);
    // The same for a date value (its day; the time is dropped).
    void SetDate(int Index, TDateTime Value);

    // Hands the columns to the cache, which frees them from then on.
    std::vector<std::unique_ptr<TCubeCacheStrCol>> TakeColumns();

private:
    struct TSplitValues {
        std::array<qint32, 7> Index{};
    };
    TSplitValues SplitOf(int day, const QString& text);
    void Store(int Index, const TSplitValues& values);
    const TSplitValues& EmptyValues();

    std::array<TCubeCacheStrCol*, 7> FCols{}; // 0: the date itself; then by TDateInterval
    std::array<std::unique_ptr<TCubeCacheStrCol>, 7> FOwned;
    int FRecordCount = 0;
    QString FName;
    QString FCaption;
    QHash<QString, TSplitValues> FByText;
    QHash<int, TSplitValues> FByDay;
    std::optional<TSplitValues> FEmpty;
};

// The order of the date column's distinct values: "<...>" first, then by date.
int SortDate(const QString& a, const QString& b);

// The cache.
class TCubeCacheBase {
public:
    TCubeCacheBase();
    ~TCubeCacheBase();
    TCubeCacheBase(const TCubeCacheBase&) = delete;
    TCubeCacheBase& operator=(const TCubeCacheBase&) = delete;

    const QStringList& CaseNames() const { return FCaseNames; }
    // Split names included after loading.
    const QStringList& DimensionNames() const { return FDimensionNames; }
    const QStringList& DateNames() const { return FDateNames; }
    int RecordCount() const { return FRecordCount; }

    int DimensionCount() const { return int(FDimensionCache.size()); }
    int CaseCount() const { return int(FCaseCache.size()); }
    TCubeCacheStrCol* DimensionCol(int Index) const;
    TCubeCacheFltCol* CaseCol(int Index) const;
    // The position of a name among the dimension and fact names (without case); -1.
    int DimensionIndex(const QString& name) const;
    int CaseIndex(const QString& name) const;
    TCubeCacheStrCol* FindDimension(const QString& name) const;
    TCubeCacheFltCol* FindCase(const QString& name) const;

    // Frees the columns and makes new, empty ones from the name lists.
    void InitCaches();
    // Frees every column and empties the name lists.
    void Clear();

    // Reads every record of the data set once. ADimensions, ADates and ACases name its fields,
    // the three caption lists give their captions entry by entry (empty: the field's label),
    // ADateSplits the split of each date (missing or nullptr: the default splits).
    void LoadFromDataSet(TDataSet* ADataset, const QStringList& ADimensions, const QStringList& ADates,
                         const QStringList& ACases, const QStringList& ADimensionsNames = {},
                         const QStringList& ADatesNames = {}, const QStringList& ACasesNames = {},
                         const std::vector<PDateSplit>& ADateSplits = {}, TCubeProgress* AProgress = nullptr);

private:
    void FreeColumns();

    std::vector<std::unique_ptr<TCubeCacheFltCol>> FCaseCache;
    std::vector<TCubeCacheStrCol*> FDimensionCache;
    std::vector<std::unique_ptr<TCubeCacheDateCol>> FDateCache;
    std::vector<std::unique_ptr<TCubeCacheStrCol>> FOwnedCols; // every dimension column
    QStringList FCaseNames;
    QStringList FDimensionNames;
    QStringList FDateNames;
    std::vector<std::optional<TDateSplit>> FDateSplits;
    int FRecordCount = 0;
};
