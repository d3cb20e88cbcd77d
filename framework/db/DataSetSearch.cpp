// TDataSet, search: filters, Locate and Lookup, the index and master-detail ranges.
#include "framework/core/FrameworkMessages.h"
#include "framework/db/DataSet.h"
#include "framework/db/DataSet_p.h"
#include "framework/db/DataSource.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/ComparedValue.h"
#include "framework/db/DbCompare_p.h"
#include "framework/db/FilterExpression.h"

#include <algorithm>

// ---------------------------------------------------------------- filters

const QString& TDataSet::Filter() const { return d->FFilterText; }

bool TDataSet::Filtered() const { return d->FFiltered; }

TFilterOptions TDataSet::FilterOptions() const { return d->FFilterOptions; }

std::unique_ptr<TFilterExpression> TDataSet::ParseFilter(const QString& text) const
{
    auto resolver = [this](const QString& name, TFilterExpression::FieldRef& ref) -> QString {
        TField* f = FindField(name);
        if (!f) {
            const int def = d->FStore ? d->FStore->FieldDefs().IndexOf(name) : -1;
            if (def < 0)
                return msg::FieldNotFound.arg(name);
            ref.column = def;
            ref.type = d->FStore->ColumnType(def);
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
    return TFilterExpression::Parse(text, resolver, d->FFilterOptions.testFlag(foCaseInsensitive),
                                    d->FFilterOptions.testFlag(foNoPartialCompare));
}

void TDataSetPrivate::ApplyFilterText(const QString& text, bool filtered, TFilterOptions options)
{
    if (!q->Active()) {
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
            expr = q->ParseFilter(text);
        } catch (...) {
            FFilterOptions = saved;
            throw;
        }
        FFilterOptions = saved;
    }
    q->CheckBrowseMode();
    const QString oldText = FFilterText;
    const bool oldFiltered = FFiltered;
    const TFilterOptions oldOptions = FFilterOptions;
    std::unique_ptr<TFilterExpression> oldExpr = std::move(FFilterExpr);
    FFilterText = text;
    FFiltered = filtered;
    FFilterOptions = options;
    FFilterExpr = std::move(expr);
    try {
        RebuildView(NoRecord);
        FillHiddenView();
    } catch (...) {
        // A record the filter cannot be worked out for (an overflow, a division by zero) refuses
        // the filter as a wrong text does: the view stays as it was.
        FFilterText = oldText;
        FFiltered = oldFiltered;
        FFilterOptions = oldOptions;
        FFilterExpr = std::move(oldExpr);
        RebuildView(NoRecord);
        throw;
    }
    FCurrent = FView.empty() ? -1 : 0;
    FBof = true;
    FEof = FView.empty();
    q->DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::SetFilter(const QString& text)
{
    if (text == d->FFilterText)
        return;
    d->ApplyFilterText(text, d->FFiltered, d->FFilterOptions);
}

void TDataSet::SetFiltered(bool v)
{
    if (v == d->FFiltered)
        return;
    d->ApplyFilterText(d->FFilterText, v, d->FFilterOptions);
}

void TDataSet::SetFilterOptions(TFilterOptions v)
{
    if (v == d->FFilterOptions)
        return;
    d->ApplyFilterText(d->FFilterText, d->FFiltered, v);
}

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& handler)
{
    OnFilterRecord = handler;
    if (Active() && d->FFiltered)
        d->ApplyFilterText(d->FFilterText, d->FFiltered, d->FFilterOptions);
}

bool TDataSet::FindFirst() { return d->FindRecord(0); }

bool TDataSet::FindNext() { return d->FindRecord(1); }

bool TDataSet::FindPrior() { return d->FindRecord(2); }

bool TDataSet::FindLast() { return d->FindRecord(3); }

// Searches the view for records that pass Filter and OnFilterRecord, while Filtered is off.
// dir: 0 first, 1 next, 2 prior, 3 last.
bool TDataSetPrivate::FindRecord(int dir)
{
    q->CheckBrowseMode();
    if (dir == 1 || dir == 3)
        FetchRows(-1);
    std::unique_ptr<TFilterExpression> expr;
    if (!FFilterText.trimmed().isEmpty())
        expr = q->ParseFilter(FFilterText);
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
        if (q->OnFilterRecord) {
            bool accept = true;
            TDataSetTempState temp(FTempStates, FTempData, FTempId, FTempCalc, dsFilter, nullptr, id, nullptr);
            q->OnFilterRecord(q, accept);
            if (!accept)
                continue;
        }
        q->SetRecNo(row + 1);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- Locate and Lookup

bool TDataSetPrivate::RecordMatches(TRecordId id, const QList<TField*>& fields, const QVariantList& values,
                             TLocateOptions options) const
{
    const bool ci = options.testFlag(loCaseInsensitive);
    for (int i = 0; i < fields.size(); ++i) {
        TField* f = fields[i];
        QVariant stored;
        if (f->FieldKind() == fkData)
            stored = FStore->Value(id, f->FColumn);
        else if (QVector<QVariant>* calc = const_cast<TDataSetPrivate*>(this)->CalcValues(id))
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

bool TDataSetPrivate::LocateRecord(const QString& keyFields, const QVariant& keyValues, TLocateOptions options,
                            int from, int& found)
{
    found = -1;
    q->CheckActive();
    const QList<TField*> fields = q->GetFieldList(keyFields);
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
            if (FAllFetched || FetchRows(MovePacket()) <= 0)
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
    if (!d->LocateRecord(keyFields, keyValues, options, 0, found))
        return false;
    d->ScrollTo(found);
    return true;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    CheckActive();
    int found;
    if (!d->LocateRecord(keyFields, keyValues, {}, 0, found))
        return {};
    const QList<TField*> fields = GetFieldList(resultFields);
    if (fields.size() == 1)
        return RecordValue(found + (d->FState == dsInsert && found >= d->FInsertRow ? 1 : 0), fields.first());
    QVariantList result;
    for (TField* f : fields)
        result << RecordValue(found + (d->FState == dsInsert && found >= d->FInsertRow ? 1 : 0), f);
    return result;
}

// FindKey and FindNearest: a binary search of the sorted view on its first index fields.
bool TDataSet::FindKey(const QVariantList& keyValues)
{
    CheckBrowseMode();
    if (d->FIndexKeys.empty())
        throw EDatabaseError(msg::NoIndexFields);
    QStringList names;
    QVariantList values;
    for (int i = 0; i < keyValues.size() && i < int(d->FIndexKeys.size()); ++i) {
        names << d->FIndexKeys[size_t(i)].field->FieldName();
        values << keyValues[i];
    }
    TLocateOptions options;
    if (!d->FIndexKeys.empty() && d->FIndexKeys.front().caseInsensitive)
        options |= loCaseInsensitive;
    return Locate(names.join(QLatin1Char(';')), values.size() == 1 ? values.first() : QVariant(values), options);
}

void TDataSet::FindNearest(const QVariantList& keyValues)
{
    CheckBrowseMode();
    if (d->FIndexKeys.empty())
        throw EDatabaseError(msg::NoIndexFields);
    d->FetchRows(-1);
    std::vector<QVariant> keys;
    for (int i = 0; i < keyValues.size() && i < int(d->FIndexKeys.size()); ++i)
        keys.push_back(d->FIndexKeys[size_t(i)].field->ConvertValue(keyValues[i]));
    auto less = [&](TRecordId id) {
        for (size_t i = 0; i < keys.size(); ++i) {
            const TIndexKey& k = d->FIndexKeys[i];
            const QVariant v = d->FStore->Value(id, k.field->FColumn);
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
    int lo = 0, hi = int(d->FView.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (less(d->FView[size_t(mid)]))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (d->FView.empty())
        return;
    SetRecNo(std::min(lo, int(d->FView.size()) - 1) + 1);
}

// ---------------------------------------------------------------- index

const QString& TDataSet::IndexFieldNames() const { return d->FIndexFieldNames; }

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
    if (d->FIndexFieldNames.trimmed().isEmpty())
        return {};
    return ParseIndexFieldNames(d->FIndexFieldNames);
}

void TDataSet::SetIndexFieldNames(const QString& v)
{
    if (!Active()) {
        d->FIndexFieldNames = v;
        return;
    }
    if (!v.trimmed().isEmpty())
        GetFieldList(v); // an unknown field raises before anything changes
    d->FIndexFieldNames = v;
    IndexChanged();
}

void TDataSet::IndexChanged()
{
    if (!Active())
        return;
    CheckBrowseMode();
    std::vector<TIndexKey> keys = InternalIndexKeys();
    const TRecordId cur = CurrentRecordId();
    d->FIndexKeys = std::move(keys);
    if (!d->FIndexKeys.empty())
        d->EnsureAllFetchedForSort();
    d->RebuildView(cur);
    const int idx = cur == NoRecord ? -1 : d->ViewIndexOf(cur);
    d->SetCurrentIndex(idx >= 0 ? idx : 0);
    d->FBof = d->FCurrent <= 0;
    d->FEof = d->FView.empty();
    DataEvent(deDataSetChange);
}

QList<TField*> TDataSet::IndexFields() const
{
    QList<TField*> list;
    for (const TIndexKey& k : d->FIndexKeys)
        list << k.field;
    if (list.isEmpty() && !d->FIndexFieldNames.isEmpty() && !Active())
        return {};
    return list;
}

// ---------------------------------------------------------------- master-detail

const QString& TDataSet::MasterFields() const { return d->FMasterFields; }

const QString& TDataSet::DetailFields() const { return d->FDetailFields; }

bool TDataSet::MasterRangeActive() const { return d->FRangeActive; }

TDataSource* TDataSet::MasterSource() const { return d->FMasterLink ? d->FMasterLink->DataSource() : nullptr; }

void TDataSet::SetMasterSource(TDataSource* source)
{
    // A chain of masters must not lead back here.
    for (TDataSource* s = source; s && s->DataSet(); s = s->DataSet()->MasterSource())
        if (s->DataSet() == this)
            throw EDatabaseError(msg::CircularDataLink);
    if (!d->FMasterLink)
        d->FMasterLink = new TMasterDataLink(this);
    d->FMasterLink->SetDataSource(source);
    d->MasterChangedInternal();
}

void TDataSet::SetMasterFields(const QString& v)
{
    d->FMasterFields = v;
    d->MasterChangedInternal();
}

void TDataSet::SetDetailFields(const QString& v)
{
    d->FDetailFields = v;
    d->MasterChangedInternal();
}

void TDataSetPrivate::MasterChangedInternal()
{
    if (!q->Active() || FState == dsOpening)
        return;
    if (FState == dsEdit || FState == dsInsert)
        q->CheckBrowseMode();
    q->MasterChanged();
}

void TDataSet::MasterChanged()
{
    TDataSet* master = d->FMasterLink ? d->FMasterLink->DataSet() : nullptr;
    const bool wasActive = d->FRangeActive;
    if (!master || d->FMasterFields.trimmed().isEmpty()) {
        d->FRangeActive = d->FRangeEmpty = false;
        d->FRangeFields.clear();
        d->FRangeValues.clear();
        if (!wasActive)
            return;
    } else {
        d->FRangeActive = true;
        d->FRangeEmpty = !master->Active() || master->State() == dsInsert || master->IsEmpty();
        d->FRangeValues.clear();
        d->FRangeFields.clear();
        if (!d->FRangeEmpty) {
            const QList<TField*> masterFields = master->GetFieldList(d->FMasterFields);
            QList<TField*> detailFields;
            if (!d->FDetailFields.trimmed().isEmpty()) {
                detailFields = GetFieldList(d->FDetailFields);
            } else if (!d->FIndexKeys.empty()) {
                for (size_t i = 0; i < d->FIndexKeys.size() && int(i) < masterFields.size(); ++i)
                    detailFields << d->FIndexKeys[i].field;
            } else {
                for (TField* mf : masterFields)
                    detailFields << FieldByName(mf->FieldName());
            }
            for (int i = 0; i < masterFields.size() && i < detailFields.size(); ++i) {
                d->FRangeFields << detailFields[i];
                QVariant v;
                if (!ConvertToFieldType(masterFields[i]->Value(), detailFields[i]->DataType(), v))
                    v = masterFields[i]->Value();
                d->FRangeValues << v;
            }
        }
    }
    d->RebuildView(NoRecord);
    d->FillHiddenView();
    d->FCurrent = d->FView.empty() ? -1 : 0;
    d->FBof = true;
    d->FEof = d->FView.empty();
    d->FCalcCache.clear();
    DataEvent(deDataSetChange);
    d->DoAfterScroll();
}
