#include "cube/CubeCache.h"

#include "foundation/TsConst.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/DataSet.h"
#include "framework/db/RecordStore.h"
#include "framework/text/FormatSettings.h"
#include "framework/text/TextCompare.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>

// ---------------------------------------------------------------------------------------------
// TCubeCacheStrCol

TCubeCacheStrCol::TCubeCacheStrCol(bool sorted) : FSorted(sorted) {}

void TCubeCacheStrCol::SetRecordCount(int count) { FValues.assign(size_t(qMax(count, 0)), -1); }

void TCubeCacheStrCol::CheckRecord(int Index) const
{
    if (Index < 0 || size_t(Index) >= FValues.size())
        CubeIndexError(Index);
}

int TCubeCacheStrCol::FindOrAdd(const QString& text)
{
    auto exact = FExact.constFind(text);
    if (exact != FExact.constEnd())
        return exact.value();
    const QString folded = text.toUpper();
    auto same = FFolded.constFind(folded);
    if (same != FFolded.constEnd()) {
        FExact.insert(text, same.value());
        return same.value();
    }
    const int pos = int(FUniq.size());
    if (FSorted && !FDirty && pos > 0 && KvCompareText(FUniq.back()->Value(), text) > 0)
        FDirty = true;
    auto value = std::make_unique<TCubeUniqValue>(text);
    value->SetNo(pos);
    FUniq.push_back(std::move(value));
    FExact.insert(text, pos);
    FFolded.insert(folded, pos);
    if (text.size() >= FMaxValueLenght)
        FMaxValueLenght = int(text.size()) + 1;
    return pos;
}

void TCubeCacheStrCol::Prefill(const QStringList& texts)
{
    for (const QString& t : texts)
        FindOrAdd(t);
}

void TCubeCacheStrCol::SetValue(int Index, const QString& Value)
{
    CheckRecord(Index);
    SetValueIndex(Index, FindOrAdd(Value));
}

QString TCubeCacheStrCol::Value(int Index) const
{
    if (Index < 0 || size_t(Index) >= FValues.size() || FValues[size_t(Index)] < 0)
        return {};
    return FUniq[size_t(FValues[size_t(Index)])]->Value();
}

const TCubeUniqValue* TCubeCacheStrCol::InternalValue(int Index) const
{
    if (Index < 0 || size_t(Index) >= FValues.size() || FValues[size_t(Index)] < 0)
        return nullptr;
    EnsureOrdered();
    return FUniq[size_t(FValues[size_t(Index)])].get();
}

const TCubeUniqValue* TCubeCacheStrCol::Unique(int i) const
{
    EnsureOrdered();
    if (i < 0 || size_t(i) >= FUniq.size())
        CubeIndexError(i);
    return FUniq[size_t(i)].get();
}

QStringList TCubeCacheStrCol::UniqueValues() const
{
    EnsureOrdered();
    QStringList list;
    list.reserve(int(FUniq.size()));
    for (const auto& u : FUniq)
        list << u->Value();
    return list;
}

int TCubeCacheStrCol::IndexOfValue(const QString& text) const
{
    EnsureOrdered();
    auto exact = FExact.constFind(text);
    if (exact != FExact.constEnd())
        return exact.value();
    return FFolded.value(text.toUpper(), -1);
}

void TCubeCacheStrCol::EnsureOrdered() const
{
    if (!FDirty)
        return;
    std::vector<int> order(FUniq.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return KvCompareText(FUniq[size_t(a)]->Value(), FUniq[size_t(b)]->Value()) < 0;
    });
    Reorder(order);
}

void TCubeCacheStrCol::Reorder(const std::vector<int>& order) const
{
    std::vector<int> oldToNew(FUniq.size(), -1);
    std::vector<std::unique_ptr<TCubeUniqValue>> uniq;
    uniq.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        oldToNew[size_t(order[i])] = int(i);
        uniq.push_back(std::move(FUniq[size_t(order[i])]));
        uniq.back()->SetNo(int(i));
    }
    FUniq = std::move(uniq);
    for (qint32& v : FValues)
        if (v >= 0)
            v = oldToNew[size_t(v)];
    const auto remap = [&](QHash<QString, int>& map) {
        for (auto it = map.begin(); it != map.end();) {
            const int n = oldToNew[size_t(it.value())];
            if (n < 0) {
                it = map.erase(it);
            } else {
                it.value() = n;
                ++it;
            }
        }
    };
    remap(FExact);
    remap(FFolded);
    FDirty = false;
}

void TCubeCacheStrCol::Pack()
{
    EnsureOrdered();
    std::vector<int> order;
    order.reserve(FUniq.size());
    for (size_t i = 0; i < FUniq.size(); ++i)
        if (FUniq[i]->Used())
            order.push_back(int(i));
    Reorder(order);
}

void TCubeCacheStrCol::CustomSort(const std::function<int(const QString&, const QString&)>& compare)
{
    EnsureOrdered();
    std::vector<int> order(FUniq.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compare(FUniq[size_t(a)]->Value(), FUniq[size_t(b)]->Value()) < 0;
    });
    Reorder(order);
    FSorted = false; // the custom order stays
}

// ---------------------------------------------------------------------------------------------
// TCubeCacheFltCol

void TCubeCacheFltCol::CheckIndex(int Index) const
{
    if (Index < 0 || size_t(Index) >= FValues.size())
        CubeIndexError(Index);
}

double TCubeCacheFltCol::Value(int Index) const
{
    CheckIndex(Index);
    return FValues[size_t(Index)];
}

void TCubeCacheFltCol::SetValue(int Index, double V)
{
    CheckIndex(Index);
    FValues[size_t(Index)] = V;
}

// ---------------------------------------------------------------------------------------------
// TCubeCacheDateCol

namespace {

const char* const kSplitSuffix[7] = {"", "_AsYear", "_AsQuarter", "_AsMonth", "_AsWeek", "_AsDay", "_AsWeekDay"};
// The order in which the splits join the dimension columns.
const int kSplitOrder[7] = {0, diYear, diQuarter, diMonth, diWeek, diDay, diWeekDay};

QString TwoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

TCubeCacheDateCol::TCubeCacheDateCol(PDateSplit SplitType)
{
    const TDateSplit split = SplitType ? *SplitType : TDateSplit::Default();
    const QString empty = CubeTexts().ScllEmptyField;
    FOwned[0] = std::make_unique<TCubeCacheStrCol>(true);
    for (int i = diYear; i <= diWeekDay; ++i) {
        if (!split.Has(TDateInterval(i)))
            continue;
        const bool calendar = i == diQuarter || i == diMonth || i == diWeekDay;
        FOwned[size_t(i)] = std::make_unique<TCubeCacheStrCol>(!calendar);
        if (i == diQuarter)
            FOwned[size_t(i)]->Prefill(QStringList{empty} + TsConst().QuarterNames);
        else if (i == diMonth)
            FOwned[size_t(i)]->Prefill(QStringList{empty} + TsConst().MonthNames);
        else if (i == diWeekDay)
            FOwned[size_t(i)]->Prefill(QStringList{empty} + TsConst().WeekDayNames);
    }
    for (size_t i = 0; i < 7; ++i)
        FCols[i] = FOwned[i].get();
}

TCubeCacheDateCol::~TCubeCacheDateCol() = default;

std::vector<TCubeCacheStrCol*> TCubeCacheDateCol::Columns() const
{
    std::vector<TCubeCacheStrCol*> cols;
    for (int i : kSplitOrder)
        if (FCols[size_t(i)])
            cols.push_back(FCols[size_t(i)]);
    return cols;
}

void TCubeCacheDateCol::SetName(const QString& v)
{
    FName = v;
    for (size_t i = 0; i < 7; ++i)
        if (FCols[i])
            FCols[i]->SetFieldName(v + QLatin1String(kSplitSuffix[i]));
}

void TCubeCacheDateCol::SetCaption(const QString& v)
{
    FCaption = v;
    for (size_t i = 0; i < 7; ++i)
        if (FCols[i])
            FCols[i]->SetCaption(i == 0 ? v : TsConst().DateIntervalNames.value(int(i)) + QStringLiteral(" (") + v + QLatin1Char(')'));
}

void TCubeCacheDateCol::SetRecordCount(int count)
{
    FRecordCount = count;
    for (auto* c : FCols)
        if (c)
            c->SetRecordCount(count);
}

const TCubeCacheDateCol::TSplitValues& TCubeCacheDateCol::EmptyValues()
{
    if (!FEmpty) {
        TSplitValues v;
        const QString empty = CubeTexts().ScllEmptyField;
        for (size_t i = 0; i < 7; ++i)
            v.Index[i] = FCols[i] ? FCols[i]->FindOrAdd(empty) : -1;
        FEmpty = v;
    }
    return *FEmpty;
}

TCubeCacheDateCol::TSplitValues TCubeCacheDateCol::SplitOf(int day, const QString& text)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(day, y, m, d);
    TSplitValues v;
    v.Index.fill(-1);
    const TTsConstTexts& names = TsConst();
    v.Index[0] = FCols[0]->FindOrAdd(text);
    if (FCols[diYear])
        v.Index[diYear] = FCols[diYear]->FindOrAdd(QString::number(y));
    if (FCols[diQuarter])
        v.Index[diQuarter] = FCols[diQuarter]->FindOrAdd(names.QuarterNames.value((m - 1) / 3));
    if (FCols[diMonth])
        v.Index[diMonth] = FCols[diMonth]->FindOrAdd(names.MonthNames.value(m - 1));
    if (FCols[diWeek])
        v.Index[diWeek] = FCols[diWeek]->FindOrAdd(TwoDigits(QDate(y, m, d).weekNumber()));
    if (FCols[diDay])
        v.Index[diDay] = FCols[diDay]->FindOrAdd(TwoDigits(d));
    if (FCols[diWeekDay])
        v.Index[diWeekDay] = FCols[diWeekDay]->FindOrAdd(names.WeekDayNames.value(DayOfWeek(day) - 1));
    return v;
}

void TCubeCacheDateCol::Store(int Index, const TSplitValues& values)
{
    if (Index < 0 || Index >= FRecordCount)
        CubeIndexError(Index);
    for (size_t i = 0; i < 7; ++i)
        if (FCols[i])
            FCols[i]->SetValueIndex(Index, values.Index[i]);
}

void TCubeCacheDateCol::SetValue(int Index, const QString& Value)
{
    if (Value.isEmpty()) {
        Store(Index, EmptyValues());
        return;
    }
    auto it = FByText.constFind(Value);
    if (it == FByText.constEnd()) {
        const TDateTime date = StrToDate(Value);
        it = FByText.insert(Value, SplitOf(int(std::floor(date)), Value));
    }
    Store(Index, it.value());
}

void TCubeCacheDateCol::SetDate(int Index, TDateTime Value)
{
    const int day = int(std::floor(Value));
    auto it = FByDay.constFind(day);
    if (it == FByDay.constEnd())
        it = FByDay.insert(day, SplitOf(day, DateToStr(day)));
    Store(Index, it.value());
}

std::vector<std::unique_ptr<TCubeCacheStrCol>> TCubeCacheDateCol::TakeColumns()
{
    std::vector<std::unique_ptr<TCubeCacheStrCol>> cols;
    for (int i : kSplitOrder)
        if (FOwned[size_t(i)])
            cols.push_back(std::move(FOwned[size_t(i)]));
    return cols;
}

int SortDate(const QString& a, const QString& b)
{
    const QString& empty = CubeTexts().ScllEmptyField;
    const bool ea = a == empty;
    const bool eb = b == empty;
    if (ea || eb)
        return ea == eb ? 0 : (ea ? -1 : 1);
    TDateTime da = 0, db = 0;
    // Texts that are no dates (a non-date field's odd values) keep the text order among themselves.
    const bool oka = TryStrToDate(a, da);
    const bool okb = TryStrToDate(b, db);
    if (!oka || !okb)
        return oka == okb ? KvCompareText(a, b) : (oka ? 1 : -1);
    const double diff = std::round(da - db);
    return diff < 0 ? -1 : (diff > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// TCubeCacheBase

TCubeCacheBase::TCubeCacheBase() = default;
TCubeCacheBase::~TCubeCacheBase() = default;

TCubeCacheStrCol* TCubeCacheBase::DimensionCol(int Index) const
{
    if (Index < 0 || size_t(Index) >= FDimensionCache.size())
        CubeIndexError(Index);
    return FDimensionCache[size_t(Index)];
}

TCubeCacheFltCol* TCubeCacheBase::CaseCol(int Index) const
{
    if (Index < 0 || size_t(Index) >= FCaseCache.size())
        CubeIndexError(Index);
    return FCaseCache[size_t(Index)].get();
}

namespace {
int IndexWithoutCase(const QStringList& list, const QString& name)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

int TCubeCacheBase::DimensionIndex(const QString& name) const
{
    const int i = IndexWithoutCase(FDimensionNames, name);
    return i < int(FDimensionCache.size()) ? i : -1;
}

int TCubeCacheBase::CaseIndex(const QString& name) const
{
    const int i = IndexWithoutCase(FCaseNames, name);
    return i < int(FCaseCache.size()) ? i : -1;
}

TCubeCacheStrCol* TCubeCacheBase::FindDimension(const QString& name) const
{
    const int i = DimensionIndex(name);
    return i < 0 ? nullptr : FDimensionCache[size_t(i)];
}

TCubeCacheFltCol* TCubeCacheBase::FindCase(const QString& name) const
{
    const int i = CaseIndex(name);
    return i < 0 ? nullptr : FCaseCache[size_t(i)].get();
}

void TCubeCacheBase::FreeColumns()
{
    FDimensionCache.clear();
    FDateCache.clear();
    FOwnedCols.clear();
    FCaseCache.clear();
}

void TCubeCacheBase::InitCaches()
{
    FreeColumns();
    for (const QString& name : FDimensionNames) {
        FOwnedCols.push_back(std::make_unique<TCubeCacheStrCol>(true));
        FOwnedCols.back()->SetFieldName(name);
        FDimensionCache.push_back(FOwnedCols.back().get());
    }
    for (int i = 0; i < FDateNames.size(); ++i) {
        const std::optional<TDateSplit>& split = FDateSplits.at(size_t(i));
        FDateCache.push_back(std::make_unique<TCubeCacheDateCol>(split ? &*split : nullptr));
        FDateCache.back()->SetName(FDateNames.at(i));
    }
    for (const QString& name : FCaseNames) {
        FCaseCache.push_back(std::make_unique<TCubeCacheFltCol>());
        FCaseCache.back()->SetFieldName(name);
    }
}

void TCubeCacheBase::Clear()
{
    FreeColumns();
    FCaseNames.clear();
    FDimensionNames.clear();
    FDateNames.clear();
    FDateSplits.clear();
    FRecordCount = 0;
    InitCaches();
}

namespace {

// Re-enables the data set's controls however the load ends.
class TControlsGuard {
public:
    explicit TControlsGuard(TDataSet* ds) : FDataSet(ds) { FDataSet->DisableControls(); }
    ~TControlsGuard()
    {
        try {
            FDataSet->EnableControls();
        } catch (...) {
            qCWarning(lcKvCube).noquote() << "Controls of the cube's data set not enabled again:"
                                        << CurrentExceptionMessage();
        }
    }

private:
    TDataSet* FDataSet;
};

bool IsDateType(TFieldType t) { return t == ftDate || t == ftDateTime || t == ftTimeStamp; }

QString FieldText(TField* f, const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return f->FormatValue(v, false);
}

// The value positions of one dimension column by the stored form of its values: a text by its
// bytes as the records hold them, a number by its bits. A value is read into a text (and matched
// against the column's distinct values) only the first time its stored form is seen.
class TDimensionReader {
public:
    TDimensionReader(TDataSet* ADataSet, TField* AField, TCubeCacheStrCol* ACol, const QString& AEmpty)
        : FDataSet(ADataSet), FField(AField), FCol(ACol), FEmpty(AEmpty)
    {
    }

    int Read(int ARow)
    {
        TStoreCell cell;
        if (!FDataSet->RecordCell(ARow, FField, cell))
            return ByText(FieldText(FField, FDataSet->RecordValue(ARow, FField)));
        if (cell.Null) {
            if (FNull < 0)
                FNull = ByText(FieldText(FField, FDataSet->RecordValue(ARow, FField)));
            return FNull;
        }
        switch (cell.Kind) {
        case TValueKind::String: {
            auto& map = cell.Wide ? FWide : FNarrow;
            const std::string_view key(cell.Data, cell.Size);
            auto it = map.find(key);
            if (it != map.end())
                return it->second;
            const QString text = cell.Wide ? QString(reinterpret_cast<const QChar*>(cell.Data), qsizetype(cell.Size / 2))
                                           : QString::fromLatin1(cell.Data, qsizetype(cell.Size));
            const int pos = ByText(text);
            map.emplace(key, pos);
            return pos;
        }
        case TValueKind::Int32:
        case TValueKind::Int64:
        case TValueKind::Float:
        case TValueKind::DateTime: {
            quint64 bits = 0;
            if (cell.Kind == TValueKind::Float || cell.Kind == TValueKind::DateTime)
                std::memcpy(&bits, &cell.Float, sizeof bits);
            else
                bits = quint64(cell.Int);
            auto it = FNumbers.find(bits);
            if (it != FNumbers.end())
                return it->second;
            const int pos = ByText(FieldText(FField, FDataSet->RecordValue(ARow, FField)));
            FNumbers.emplace(bits, pos);
            return pos;
        }
        default:
            return ByText(FieldText(FField, FDataSet->RecordValue(ARow, FField)));
        }
    }

private:
    int ByText(const QString& AText) { return FCol->FindOrAdd(AText.isEmpty() ? FEmpty : AText); }

    TDataSet* FDataSet;
    TField* FField;
    TCubeCacheStrCol* FCol;
    const QString& FEmpty;
    int FNull = -1;
    // The keys point into the records, which the load does not change.
    std::unordered_map<std::string_view, int> FNarrow;
    std::unordered_map<std::string_view, int> FWide;
    std::unordered_map<quint64, int> FNumbers;
};

// A fact as a number: straight from a number cell, else as the value reads.
double FactValue(TDataSet* ADataSet, int ARow, TField* AField)
{
    TStoreCell cell;
    if (ADataSet->RecordCell(ARow, AField, cell)) {
        if (cell.Null)
            return 0;
        if (cell.Kind == TValueKind::Float)
            return cell.Float;
        if (cell.Kind == TValueKind::Int32 || cell.Kind == TValueKind::Int64)
            return double(cell.Int);
    }
    const QVariant v = ADataSet->RecordValue(ARow, AField);
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        return t.isEmpty() ? 0 : StrToFloat(t);
    }
    if (v.isValid() && !v.isNull())
        return v.toDouble();
    return 0;
}

} // namespace

void TCubeCacheBase::LoadFromDataSet(TDataSet* ADataset, const QStringList& ADimensions, const QStringList& ADates,
                                     const QStringList& ACases, const QStringList& ADimensionsNames,
                                     const QStringList& ADatesNames, const QStringList& ACasesNames,
                                     const std::vector<PDateSplit>& ADateSplits, TCubeProgress* AProgress)
{
    Q_ASSERT(ADataset);
    TControlsGuard guard(ADataset);
    int count = 0;
    if (ADataset->Active()) {
        ADataset->Last();
        count = ADataset->RecordCount();
        ADataset->First();
    }
    FRecordCount = count;

    FCaseNames = ACases;
    FDimensionNames = ADimensions;
    FDateNames = ADates;
    FDateSplits.clear();
    for (int i = 0; i < ADates.size(); ++i) {
        const PDateSplit s = size_t(i) < ADateSplits.size() ? ADateSplits[size_t(i)] : nullptr;
        FDateSplits.push_back(s ? std::optional<TDateSplit>(*s) : std::nullopt);
    }
    InitCaches();

    // The fields (the data set's lookup error for a name it does not hold).
    std::vector<TField*> caseFields, dimFields, dateFields;
    for (const QString& n : FCaseNames)
        caseFields.push_back(ADataset->FieldByName(n));
    for (const QString& n : FDimensionNames)
        dimFields.push_back(ADataset->FieldByName(n));
    for (const QString& n : FDateNames)
        dateFields.push_back(ADataset->FieldByName(n));

    for (size_t i = 0; i < FCaseCache.size(); ++i) {
        FCaseCache[i]->SetRecordCount(count);
        const QString caption = ACasesNames.value(int(i));
        FCaseCache[i]->SetCaption(caption.isEmpty() ? caseFields[i]->DisplayName() : caption);
    }
    for (size_t i = 0; i < FDimensionCache.size(); ++i) {
        FDimensionCache[i]->SetRecordCount(count);
        const QString caption = ADimensionsNames.value(int(i));
        FDimensionCache[i]->SetCaption(caption.isEmpty() ? dimFields[i]->DisplayLabel() : caption);
    }
    for (size_t i = 0; i < FDateCache.size(); ++i) {
        FDateCache[i]->SetRecordCount(count);
        const QString caption = ADatesNames.value(int(i));
        FDateCache[i]->SetCaption(caption.isEmpty() ? dateFields[i]->DisplayLabel() : caption);
    }

    const QString empty = CubeTexts().ScllEmptyField;
    std::vector<bool> dateTyped;
    for (TField* f : dateFields)
        dateTyped.push_back(IsDateType(f->DataType()));
    std::vector<TDimensionReader> dimReaders;
    dimReaders.reserve(dimFields.size());
    for (size_t i = 0; i < dimFields.size(); ++i)
        dimReaders.emplace_back(ADataset, dimFields[i], FDimensionCache[i], empty);
    TStoreCell cell;
    for (int rec = 0; rec < count; ++rec) {
        if (AProgress)
            AProgress->Step(rec, count);
        for (size_t i = 0; i < dimFields.size(); ++i)
            FDimensionCache[i]->SetValueIndex(rec, dimReaders[i].Read(rec));
        for (size_t i = 0; i < dateFields.size(); ++i) {
            if (dateTyped[i] && ADataset->RecordCell(rec, dateFields[i], cell)
                && (cell.Kind == TValueKind::DateTime || cell.Kind == TValueKind::Float)) {
                if (cell.Null)
                    FDateCache[i]->SetValue(rec, QString());
                else
                    FDateCache[i]->SetDate(rec, cell.Float);
                continue;
            }
            const QVariant v = ADataset->RecordValue(rec, dateFields[i]);
            if (dateTyped[i]) {
                if (v.isNull() || !v.isValid())
                    FDateCache[i]->SetValue(rec, QString());
                else
                    FDateCache[i]->SetDate(rec, v.toDouble());
            } else {
                FDateCache[i]->SetValue(rec, FieldText(dateFields[i], v));
            }
        }
        for (size_t i = 0; i < caseFields.size(); ++i)
            FCaseCache[i]->SetValue(rec, FactValue(ADataset, rec, caseFields[i]));
    }
    ADataset->First();

    // The split columns join the dimension columns, date by date.
    for (auto& date : FDateCache) {
        TCubeCacheStrCol* asNone = date->AsNone();
        for (auto& col : date->TakeColumns()) {
            FDimensionCache.push_back(col.get());
            FDimensionNames.append(col->FieldName());
            FOwnedCols.push_back(std::move(col));
        }
        asNone->CustomSort(&SortDate);
        if (date->AsQuarter())
            date->AsQuarter()->SetMaxValueLenght(5);
        if (date->AsMonth())
            date->AsMonth()->SetMaxValueLenght(8);
        if (date->AsWeek())
            date->AsWeek()->SetMaxValueLenght(2);
        if (date->AsDay())
            date->AsDay()->SetMaxValueLenght(2);
        if (date->AsWeekDay())
            date->AsWeekDay()->SetMaxValueLenght(5);
    }
    for (TCubeCacheStrCol* col : FDimensionCache)
        col->Pack();
}
