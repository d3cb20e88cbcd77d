// TDataSet: filters, Locate and Lookup, bookmarks, the index and master-detail ranges.
#include "framework/core/FrameworkMessages.h"
#include "framework/db/DataSet.h"
#include "framework/db/DataSet_p.h"
#include "framework/db/DataSource.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/ComparedValue.h"
#include "framework/db/DbCompare_p.h"
#include "framework/db/FilterExpression.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>

// ---------------------------------------------------------------- filters

std::unique_ptr<TFilterExpression> TDataSet::ParseFilter(const QString& text) const
{
    auto resolver = [this](const QString& name, TFilterExpression::FieldRef& ref) -> QString {
        TField* f = FindField(name);
        if (!f) {
            const int def = FStore ? FStore->FieldDefs().IndexOf(name) : -1;
            if (def < 0)
                return msg::FieldNotFound.arg(name);
            ref.column = def;
            ref.type = FStore->ColumnType(def);
            return {};
        }
        if (f->FieldKind() != fkData)
            return msg::FilterFieldNotData.arg(name);
        if (f->FColumn < 0)
            return msg::FieldNotFound.arg(name);
        ref.column = f->FColumn;
        ref.type = f->DataType();
        return {};
    };
    return TFilterExpression::Parse(text, resolver, FFilterOptions.testFlag(foCaseInsensitive),
                                    FFilterOptions.testFlag(foNoPartialCompare));
}

void TDataSet::ApplyFilterText(const QString& text, bool filtered, TFilterOptions options)
{
    if (!Active()) {
        FFilterText = text;
        FFiltered = filtered;
        FFilterOptions = options;
        return;
    }
    // Parse first: an error changes nothing.
    std::unique_ptr<TFilterExpression> expr;
    if (filtered && !text.trimmed().isEmpty()) {
        const TFilterOptions saved = FFilterOptions;
        FFilterOptions = options;
        try {
            expr = ParseFilter(text);
        } catch (...) {
            FFilterOptions = saved;
            throw;
        }
        FFilterOptions = saved;
    }
    CheckBrowseMode();
    FFilterText = text;
    FFiltered = filtered;
    FFilterOptions = options;
    FFilterExpr = std::move(expr);
    RebuildView(NoRecord);
    FillHiddenView();
    FCurrent = FView.empty() ? -1 : 0;
    FBof = true;
    FEof = FView.empty();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::SetFilter(const QString& text)
{
    if (text == FFilterText)
        return;
    ApplyFilterText(text, FFiltered, FFilterOptions);
}

void TDataSet::SetFiltered(bool v)
{
    if (v == FFiltered)
        return;
    ApplyFilterText(FFilterText, v, FFilterOptions);
}

void TDataSet::SetFilterOptions(TFilterOptions v)
{
    if (v == FFilterOptions)
        return;
    ApplyFilterText(FFilterText, FFiltered, v);
}

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& handler)
{
    OnFilterRecord = handler;
    if (Active() && FFiltered)
        ApplyFilterText(FFilterText, FFiltered, FFilterOptions);
}

bool TDataSet::FindFirst() { return FindRecord(0); }
bool TDataSet::FindNext() { return FindRecord(1); }
bool TDataSet::FindPrior() { return FindRecord(2); }
bool TDataSet::FindLast() { return FindRecord(3); }

// Searches the view for records that pass Filter and OnFilterRecord, while Filtered is off.
// dir: 0 first, 1 next, 2 prior, 3 last.
bool TDataSet::FindRecord(int dir)
{
    CheckBrowseMode();
    if (dir == 1 || dir == 3)
        FetchRows(-1);
    std::unique_ptr<TFilterExpression> expr;
    if (!FFilterText.trimmed().isEmpty())
        expr = ParseFilter(FFilterText);
    const int count = int(FView.size());
    int start = 0, step = 1;
    switch (dir) {
    case 0: start = 0; step = 1; break;
    case 1: start = FCurrent + 1; step = 1; break;
    case 2: start = FCurrent - 1; step = -1; break;
    default: start = count - 1; step = -1; break;
    }
    for (int row = start; row >= 0 && row < count; row += step) {
        const TRecordId id = FView[size_t(row)];
        if (expr && !expr->Matches(*FStore, id))
            continue;
        if (OnFilterRecord) {
            bool accept = true;
            TDataSetTempState temp(FTempStates, FTempData, FTempId, FTempCalc, dsFilter, nullptr, id, nullptr);
            OnFilterRecord(this, accept);
            if (!accept)
                continue;
        }
        SetRecNo(row + 1);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- Locate and Lookup

bool TDataSet::RecordMatches(TRecordId id, const QList<TField*>& fields, const QVariantList& values,
                             TLocateOptions options) const
{
    const bool ci = options.testFlag(loCaseInsensitive);
    for (int i = 0; i < fields.size(); ++i) {
        TField* f = fields[i];
        QVariant stored;
        if (f->FieldKind() == fkData)
            stored = FStore->Value(id, f->FColumn);
        else if (QVector<QVariant>* calc = const_cast<TDataSet*>(this)->CalcValues(id))
            stored = calc->value(f->FCalcSlot);
        stored = ComparedValue(stored, f->DataType());
        const QVariant& wanted = values[i];
        const bool sn = DbIsNull(stored), wn = DbIsNull(wanted);
        if (sn || wn) {
            if (sn != wn)
                return false;
            continue;
        }
        if (stored.typeId() == QMetaType::QString) {
            const QString s = stored.toString();
            const QString w = wanted.toString();
            const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (options.testFlag(loPartialKey) ? !s.startsWith(w, cs) : s.compare(w, cs) != 0)
                return false;
            continue;
        }
        if (DbCompareVariants(stored, wanted, ci) != 0)
            return false;
    }
    return true;
}

bool TDataSet::LocateRecord(const QString& keyFields, const QVariant& keyValues, TLocateOptions options,
                            int from, int& found)
{
    found = -1;
    CheckActive();
    const QList<TField*> fields = GetFieldList(keyFields);
    QVariantList raw;
    if (fields.size() == 1)
        raw << (keyValues.typeId() == QMetaType::QVariantList && keyValues.toList().size() == 1
                    ? keyValues.toList().first()
                    : keyValues);
    else
        raw = keyValues.toList();
    if (raw.size() != fields.size())
        throw EDatabaseError(msg::FieldCountMismatch.arg(raw.size()).arg(fields.size()));
    QVariantList values;
    for (int i = 0; i < fields.size(); ++i) {
        TField* f = fields[i];
        if (IsStringType(f->DataType()) || f->DataType() == ftMemo || f->DataType() == ftFmtMemo)
            values << (DbIsNull(raw[i]) ? QVariant() : ComparedValue(raw[i].toString(), f->DataType()));
        else
            values << f->ConvertValue(raw[i]);
    }
    for (int row = from;; ++row) {
        if (row >= int(FView.size())) {
            if (FAllFetched || FetchRows(FPacketRecords > 0 ? FPacketRecords : 100) <= 0)
                if (row >= int(FView.size()))
                    return false;
            if (row >= int(FView.size()))
                continue;
        }
        if (RecordMatches(FView[size_t(row)], fields, values, options)) {
            found = row;
            return true;
        }
    }
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    int found;
    if (!LocateRecord(keyFields, keyValues, options, 0, found))
        return false;
    DoBeforeScroll();
    const int distance = found - FCurrent;
    FCurrent = found;
    FBof = FEof = false;
    DataEvent(deDataSetScroll, distance);
    DoAfterScroll();
    return true;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    CheckActive();
    int found;
    if (!LocateRecord(keyFields, keyValues, {}, 0, found))
        return {};
    const QList<TField*> fields = GetFieldList(resultFields);
    if (fields.size() == 1)
        return RecordValue(found + (FState == dsInsert && found >= FInsertRow ? 1 : 0), fields.first());
    QVariantList result;
    for (TField* f : fields)
        result << RecordValue(found + (FState == dsInsert && found >= FInsertRow ? 1 : 0), f);
    return result;
}

// FindKey and FindNearest: a binary search of the sorted view on its first index fields.
bool TDataSet::FindKey(const QVariantList& keyValues)
{
    CheckBrowseMode();
    if (FIndexKeys.empty())
        throw EDatabaseError(msg::NoIndexFields);
    QStringList names;
    QVariantList values;
    for (int i = 0; i < keyValues.size() && i < int(FIndexKeys.size()); ++i) {
        names << FIndexKeys[size_t(i)].field->FieldName();
        values << keyValues[i];
    }
    TLocateOptions options;
    if (!FIndexKeys.empty() && FIndexKeys.front().caseInsensitive)
        options |= loCaseInsensitive;
    return Locate(names.join(QLatin1Char(';')), values.size() == 1 ? values.first() : QVariant(values), options);
}

void TDataSet::FindNearest(const QVariantList& keyValues)
{
    CheckBrowseMode();
    if (FIndexKeys.empty())
        throw EDatabaseError(msg::NoIndexFields);
    FetchRows(-1);
    std::vector<QVariant> keys;
    for (int i = 0; i < keyValues.size() && i < int(FIndexKeys.size()); ++i)
        keys.push_back(FIndexKeys[size_t(i)].field->ConvertValue(keyValues[i]));
    auto less = [&](TRecordId id) {
        for (size_t i = 0; i < keys.size(); ++i) {
            const TIndexKey& k = FIndexKeys[i];
            const QVariant v = FStore->Value(id, k.field->FColumn);
            int c;
            if (v.typeId() == QMetaType::QString && keys[i].typeId() == QMetaType::QString)
                c = DbCompareStrings(v.toString(), keys[i].toString(), k.caseInsensitive, true);
            else
                c = DbCompareVariants(v, keys[i], k.caseInsensitive);
            if (k.descending)
                c = -c;
            if (c)
                return c < 0;
        }
        return false;
    };
    int lo = 0, hi = int(FView.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (less(FView[size_t(mid)]))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (FView.empty())
        return;
    SetRecNo(std::min(lo, int(FView.size()) - 1) + 1);
}

// ---------------------------------------------------------------- bookmarks

namespace {
struct BookmarkData {
    quint32 id = NoRecord;
    qint32 pos = -1;
    quint64 generation = 0;
};

TBookmark EncodeBookmark(const BookmarkData& b)
{
    TBookmark data;
    QDataStream s(&data, QIODevice::WriteOnly);
    s << b.id << b.pos << b.generation;
    return data;
}

bool DecodeBookmark(const TBookmark& data, BookmarkData& b)
{
    if (data.size() != 16)
        return false;
    QDataStream s(data);
    s >> b.id >> b.pos >> b.generation;
    return s.status() == QDataStream::Ok;
}
} // namespace

TBookmark TDataSet::Bookmark() const
{
    const TRecordId id = CurrentRecordId();
    if (!Active() || id == NoRecord)
        return {};
    return EncodeBookmark({id, FCurrent, FGeneration});
}

bool TDataSet::BookmarkValid(const TBookmark& b) const
{
    BookmarkData d;
    if (!Active() || !DecodeBookmark(b, d))
        return false;
    if (d.generation == FGeneration)
        return FStore->IsLive(d.id) && ViewIndexOf(d.id) >= 0;
    return d.pos >= 0 && (d.pos < int(FView.size()) || !FAllFetched);
}

void TDataSet::GotoBookmark(const TBookmark& b)
{
    CheckBrowseMode();
    BookmarkData d;
    int index = -1;
    if (DecodeBookmark(b, d)) {
        if (d.generation == FGeneration) {
            index = FStore->IsLive(d.id) ? ViewIndexOf(d.id) : -1;
        } else if (d.pos >= 0) {
            while (d.pos >= int(FView.size()) && !FAllFetched)
                FetchRows(FPacketRecords > 0 ? FPacketRecords : 100);
            index = d.pos < int(FView.size()) ? d.pos : -1;
        }
    }
    if (index < 0)
        DatabaseError(msg::RecordNotFound, this);
    DoBeforeScroll();
    const int distance = index - FCurrent;
    FCurrent = index;
    FBof = FEof = false;
    DataEvent(deDataSetScroll, distance);
    DoAfterScroll();
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const
{
    BookmarkData x, y;
    const bool vx = DecodeBookmark(a, x), vy = DecodeBookmark(b, y);
    if (!vx || !vy)
        return vx == vy ? 0 : (vx ? 1 : -1);
    int px = x.generation == FGeneration ? ViewIndexOf(x.id) : x.pos;
    int py = y.generation == FGeneration ? ViewIndexOf(y.id) : y.pos;
    if (px < 0)
        px = x.pos;
    if (py < 0)
        py = y.pos;
    return px < py ? -1 : (px > py ? 1 : 0);
}

// ---------------------------------------------------------------- index

std::vector<TIndexKey> TDataSet::ParseIndexFieldNames(const QString& names, bool descending,
                                                      bool caseInsensitive) const
{
    std::vector<TIndexKey> keys;
    for (TField* f : GetFieldList(names))
        keys.push_back({f, descending, caseInsensitive});
    return keys;
}

std::vector<TIndexKey> TDataSet::InternalIndexKeys() const
{
    if (FIndexFieldNames.trimmed().isEmpty())
        return {};
    return ParseIndexFieldNames(FIndexFieldNames);
}

void TDataSet::SetIndexFieldNames(const QString& v)
{
    if (!Active()) {
        FIndexFieldNames = v;
        return;
    }
    if (!v.trimmed().isEmpty())
        GetFieldList(v); // an unknown field raises before anything changes
    FIndexFieldNames = v;
    IndexChanged();
}

void TDataSet::IndexChanged()
{
    if (!Active())
        return;
    CheckBrowseMode();
    std::vector<TIndexKey> keys = InternalIndexKeys();
    const TRecordId cur = CurrentRecordId();
    FIndexKeys = std::move(keys);
    if (!FIndexKeys.empty())
        EnsureAllFetchedForSort();
    RebuildView(cur);
    const int idx = cur == NoRecord ? -1 : ViewIndexOf(cur);
    SetCurrentIndex(idx >= 0 ? idx : 0);
    FBof = FCurrent <= 0;
    FEof = FView.empty();
    DataEvent(deDataSetChange);
}

QList<TField*> TDataSet::IndexFields() const
{
    QList<TField*> list;
    for (const TIndexKey& k : FIndexKeys)
        list << k.field;
    if (list.isEmpty() && !FIndexFieldNames.isEmpty() && !Active())
        return {};
    return list;
}

// ---------------------------------------------------------------- master-detail

TDataSource* TDataSet::MasterSource() const { return FMasterLink ? FMasterLink->DataSource() : nullptr; }

void TDataSet::SetMasterSource(TDataSource* source)
{
    // A chain of masters must not lead back here.
    for (TDataSource* s = source; s && s->DataSet(); s = s->DataSet()->MasterSource())
        if (s->DataSet() == this)
            throw EDatabaseError(msg::CircularDataLink);
    if (!FMasterLink)
        FMasterLink = new TMasterDataLink(this);
    FMasterLink->SetDataSource(source);
    MasterChangedInternal();
}

void TDataSet::SetMasterFields(const QString& v)
{
    FMasterFields = v;
    MasterChangedInternal();
}

void TDataSet::SetDetailFields(const QString& v)
{
    FDetailFields = v;
    MasterChangedInternal();
}

void TDataSet::MasterChangedInternal()
{
    if (!Active() || FState == dsOpening)
        return;
    if (FState == dsEdit || FState == dsInsert)
        CheckBrowseMode();
    MasterChanged();
}

void TDataSet::MasterChanged()
{
    TDataSet* master = FMasterLink ? FMasterLink->DataSet() : nullptr;
    const bool wasActive = FRangeActive;
    if (!master || FMasterFields.trimmed().isEmpty()) {
        FRangeActive = FRangeEmpty = false;
        FRangeFields.clear();
        FRangeValues.clear();
        if (!wasActive)
            return;
    } else {
        FRangeActive = true;
        FRangeEmpty = !master->Active() || master->State() == dsInsert || master->IsEmpty();
        FRangeValues.clear();
        FRangeFields.clear();
        if (!FRangeEmpty) {
            const QList<TField*> masterFields = master->GetFieldList(FMasterFields);
            QList<TField*> detailFields;
            if (!FDetailFields.trimmed().isEmpty()) {
                detailFields = GetFieldList(FDetailFields);
            } else if (!FIndexKeys.empty()) {
                for (size_t i = 0; i < FIndexKeys.size() && int(i) < masterFields.size(); ++i)
                    detailFields << FIndexKeys[i].field;
            } else {
                for (TField* mf : masterFields)
                    detailFields << FieldByName(mf->FieldName());
            }
            for (int i = 0; i < masterFields.size() && i < detailFields.size(); ++i) {
                FRangeFields << detailFields[i];
                QVariant v;
                if (!ConvertToFieldType(masterFields[i]->Value(), detailFields[i]->DataType(), v))
                    v = masterFields[i]->Value();
                FRangeValues << v;
            }
        }
    }
    RebuildView(NoRecord);
    FillHiddenView();
    FCurrent = FView.empty() ? -1 : 0;
    FBof = true;
    FEof = FView.empty();
    FCalcCache.clear();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}
