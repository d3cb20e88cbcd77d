// TDataSet: its life (open, close, refresh), the state, the hooks' defaults, the services for
// subclasses, changes made through a clone, and the controls and data links.
#include "framework/db/DataSet.h"

#include <exception>

#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/core/Logging.h"
#include "framework/db/DataSet_p.h"
#include "framework/db/DataSource.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/FilterExpression.h"

#include <QLoggingCategory>
#include <algorithm>
#include <atomic>

namespace {
std::atomic<quint64> gGeneration{0};
}

TDataSetPrivate::TDataSetPrivate(TDataSet* q) : q(q), FFieldDefs(q) {}

TDataSet::TDataSet(QObject* owner) : TComponent(owner), d(std::make_unique<TDataSetPrivate>(this)) {}

TDataSet::~TDataSet()
{
    // No events while dying: drop the hooks, then release the store and the links.
    BeforeClose = AfterClose = nullptr;
    if (d->FStore)
        d->FStore->RemoveListener(this);
    if (Active()) {
        try {
            InternalClose();
        } catch (...) {
            qCWarning(lcDb).noquote() << "Data set not closed cleanly when destroyed:" << CurrentExceptionMessage();
        }
        // Grids and editors let go of the rows before the set is gone.
        d->FState = dsInactive;
        d->FTempStates.clear();
        d->FView.clear();
        d->FDisableCount = 0;
        d->NotifyDataSources(deUpdateState, 0);
    }
    for (const auto& s : d->FDataSources)
        if (s)
            s->FDataSet = nullptr;
    delete d->FMasterLink;
    d->FMasterLink = nullptr;
    const auto fields = d->FFields;
    for (TField* f : fields)
        f->FDataSet = nullptr;
    d->FFields.clear();
}

// ---------------------------------------------------------------- state

bool TDataSet::Active() const { return d->FState != dsInactive; }

TDataSetState TDataSet::State() const { return d->FTempStates.empty() ? d->FState : d->FTempStates.back(); }

bool TDataSet::IsEmpty() const { return d->FView.empty() && d->FState != dsInsert; }

bool TDataSet::ReadOnly() const { return d->FReadOnly; }

void TDataSet::SetReadOnly(bool v) { d->FReadOnly = v; }

quint64 TDataSet::Generation() const { return d->FGeneration; }

bool TDataSet::CanModify() const { return !d->FReadOnly && InternalCanModify(); }

void TDataSet::CheckActive() const
{
    if (d->FState == dsInactive)
        DatabaseError(msg::DataSetClosed, this);
}

void TDataSet::CheckInactive() const
{
    if (d->FState != dsInactive)
        DatabaseError(msg::DataSetOpen, this);
}

void TDataSetPrivate::SetState(TDataSetState s)
{
    if (FState == s)
        return;
    FState = s;
    q->DataEvent(deUpdateState);
}

void TDataSetPrivate::DoEvent(const TDataSetNotifyEvent& e)
{
    if (e)
        e(q);
}

bool TDataSet::InCalcOrFilter() const
{
    const TDataSetState s = State();
    return s == dsCalcFields || s == dsFilter;
}

// ---------------------------------------------------------------- open and close

void TDataSet::SetActive(bool v)
{
    if (v)
        Open();
    else
        Close();
}

void TDataSet::Open()
{
    if (Active())
        return;
    d->DoEvent(BeforeOpen);
    std::exception_ptr fetchFailure;
    try {
        InternalOpen();
        if (!d->FStore) {
            if (d->FFieldDefs.IsEmpty())
                DatabaseError(msg::NoFieldDefs, this);
            d->FStore = std::make_shared<TRecordStore>(d->FFieldDefs);
        } else if (d->FFieldDefs.IsEmpty()) {
            d->FFieldDefs = d->FStore->FieldDefs();
        }
        d->FGeneration = ++gGeneration;
        d->CreateDefaultFields();
        d->BindFields();
        d->FStore->AddListener(this);
        d->FAllFetched = false;
        d->FView.clear();
        d->FCalcCache.clear();
        d->FState = dsOpening;
        try {
            d->FetchRows(d->FPacketRecords);
        } catch (...) {
            // A back end that keeps what it read before a failure opens with those rows and
            // raises the failure once the set is open.
            if (!InternalOpenKeepsReadRows())
                throw;
            fetchFailure = std::current_exception();
            d->FAllFetched = true;
        }
        d->FFilterExpr.reset();
        if (d->FFiltered && !d->FFilterText.trimmed().isEmpty())
            d->FFilterExpr = ParseFilter(d->FFilterText);
        d->FIndexKeys = InternalIndexKeys();
        if (!d->FIndexKeys.empty() && !InternalOrderedByIndex())
            d->EnsureAllFetchedForSort();
        if (d->FMasterLink && d->FMasterLink->DataSet() && !d->FMasterFields.isEmpty()) {
            d->FState = dsBrowse;
            MasterChanged();
        } else {
            d->RebuildView(NoRecord, !InternalOrderedByIndex());
        }
    } catch (...) {
        if (d->FStore)
            d->FStore->RemoveListener(this);
        try {
            InternalClose();
        } catch (...) {
            // The open's own error follows; a second one from the close would hide it.
        }
        d->FStore.reset();
        d->DestroyDefaultFields();
        for (TField* f : d->FFields)
            f->FColumn = f->FCalcSlot = -1;
        d->FView.clear();
        d->FState = dsInactive;
        throw;
    }
    d->FState = dsBrowse;
    d->FillHiddenView();
    d->FCurrent = d->FView.empty() ? -1 : 0;
    d->FBof = true;
    d->FEof = d->FView.empty();
    DataEvent(deUpdateState);
    d->DoEvent(AfterOpen);
    d->DoAfterScroll();
    if (fetchFailure)
        std::rethrow_exception(fetchFailure);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    d->DoEvent(BeforeClose);
    // A pending edit is discarded without Cancel events.
    d->FEditBuf.clear();
    d->FOldBuf.clear();
    d->FEditCalc.clear();
    d->FModified = false;
    d->FInsertRow = -1;
    d->FTempStates.clear();
    try {
        InternalClose();
    } catch (...) {
        qCWarning(lcDb) << "InternalClose failed while closing" << objectName();
    }
    if (d->FStore)
        d->FStore->RemoveListener(this);
    d->FStore.reset();
    d->FView.clear();
    d->FView.shrink_to_fit();
    d->FCalcCache.clear();
    d->FFilterExpr.reset();
    d->FIndexKeys.clear();
    d->FCurrent = -1;
    d->FBof = d->FEof = true;
    d->FRangeActive = d->FRangeEmpty = false;
    d->DestroyDefaultFields();
    for (TField* f : d->FFields) {
        f->FColumn = f->FCalcSlot = -1;
        f->RefreshLookupList();
    }
    d->FState = dsInactive;
    DataEvent(deUpdateState);
    d->DoEvent(AfterClose);
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    d->DoEvent(BeforeRefresh);
    const QStringList keyNames = InternalKeyFields();
    QVariantList keyValues;
    QList<TField*> keyFields;
    for (const QString& n : keyNames)
        if (TField* f = FindField(n)) {
            keyFields << f;
            keyValues << f->Value();
        }
    const int recNo = RecNo();
    // The view's current row and ends, told to the grids.
    const auto showAt = [this](int AIndex) {
        d->SetCurrentIndex(AIndex);
        d->FBof = d->FCurrent <= 0;
        d->FEof = d->FView.empty();
        DataEvent(deDataSetChange);
    };
    try {
        InternalRefresh();
        d->FCalcCache.clear();
        for (TField* f : d->FFields)
            f->RefreshLookupList();
        if (!d->FAllFetched)
            d->FetchRows(d->FPacketRecords);
        if (!d->FIndexKeys.empty() && !InternalOrderedByIndex())
            d->EnsureAllFetchedForSort();
    } catch (...) {
        // The back end may have let its rows go before the read failed: the view and its grids show
        // the rows that are left, not lines of records that are gone.
        d->FCalcCache.clear();
        d->RebuildView(NoRecord, false);
        showAt(std::min(recNo, int(d->FView.size())) - 1);
        throw;
    }
    d->RebuildView(NoRecord, !InternalOrderedByIndex());
    d->FillHiddenView();
    int found = -1;
    if (!keyFields.isEmpty() && recNo > 0) {
        QStringList names;
        for (TField* f : keyFields)
            names << f->FieldName();
        d->LocateRecord(names.join(QLatin1Char(';')), keyValues.size() == 1 ? keyValues.first() : QVariant(keyValues),
                     {}, 0, found);
    }
    if (found < 0 && recNo > 0) {
        while (recNo > int(d->FView.size()) && !d->FAllFetched)
            d->FetchRows(d->MovePacket());
        found = std::min(recNo, int(d->FView.size())) - 1;
    }
    showAt(found);
    d->DoEvent(AfterRefresh);
}

void TDataSet::SetStore(std::shared_ptr<TRecordStore> store)
{
    if (d->FStore)
        d->FStore->RemoveListener(this);
    d->FStore = std::move(store);
    if (d->FStore) {
        d->FFieldDefs = d->FStore->FieldDefs();
        if (Active()) {
            d->FStore->AddListener(this);
            d->BindFields();
            d->FCalcCache.clear();
            d->RebuildView(NoRecord);
            d->FCurrent = d->FView.empty() ? -1 : 0;
            d->FBof = true;
            d->FEof = d->FView.empty();
            DataEvent(deDataSetChange);
        }
    }
}

// ---------------------------------------------------------------- hooks and services for subclasses

TRecordStore* TDataSet::Store() const { return d->FStore.get(); }

std::shared_ptr<TRecordStore> TDataSet::SharedStore() const { return d->FStore; }

int TDataSet::InternalFetch(int) { return 0; }

void TDataSet::InternalPost(const TRecordValues&, TRecordValues&, bool) {}

void TDataSet::InternalDelete(const TRecordValues&) {}

QStringList TDataSet::InternalKeyFields() const
{
    QStringList keys;
    for (TField* f : d->FFields)
        if (f->FieldKind() == fkData && f->ProviderFlags().testFlag(pfInKey))
            keys << f->FieldName();
    return keys;
}

TRecordId TDataSet::AppendRecordValues(const TRecordValues& values)
{
    TRecordValues converted = values;
    converted.resize(d->FStore->ColumnCount());
    for (int i = 0; i < converted.size(); ++i) {
        QVariant v;
        if (ConvertToFieldType(converted[i], d->FStore->ColumnType(i), v))
            converted[i] = v;
    }
    return d->FStore->Append(converted, this);
}

TRecordId TDataSet::AppendConvertedValues(const TRecordValues& values)
{
    return d->FStore->Append(values, this);
}

void TDataSet::ClearRecords()
{
    if (!d->FStore)
        return;
    d->FStore->Clear(this);
    d->FView.clear();
    d->FCurrent = -1;
    d->FAllFetched = false;
    d->FCalcCache.clear();
}

void TDataSet::SetCurrentRecordValues(const TRecordValues& values)
{
    const TRecordId id = CurrentRecordId();
    if (id == NoRecord)
        return;
    const bool log = d->FStore->LogChanges();
    d->FStore->SetLogChanges(false);
    d->FStore->Update(id, values, this);
    d->FStore->SetLogChanges(log);
    d->FCalcCache.remove(id);
    DataEvent(deRecordChange);
}

// ---------------------------------------------------------------- clones

void TDataSet::StoreRecordInserted(TRecordId id)
{
    if (!Active() || d->FState == dsOpening)
        return;
    if (!d->RecordPasses(id))
        return;
    const TRecordId cur = CurrentRecordId();
    if (!d->FIndexKeys.empty()) {
        d->FView.insert(d->FView.begin() + d->SortedPosition(id), id);
    } else {
        d->RebuildView(cur);
    }
    if (cur != NoRecord)
        d->FCurrent = d->ViewIndexOf(cur);
    else if (d->FState != dsInsert)
        d->SetCurrentIndex(0);
    if (d->FState == dsBrowse && !d->FView.empty()) {
        d->FBof = d->FCurrent == 0 && d->FBof;
        d->FEof = d->FEof && d->FCurrent == int(d->FView.size()) - 1;
    }
    DataEvent(deDataSetChange);
}

void TDataSet::StoreRecordRemoved(TRecordId id)
{
    if (!Active() || d->FState == dsOpening)
        return;
    d->FCalcCache.remove(id);
    const int index = d->ViewIndexOf(id);
    if (index < 0)
        return;
    if (d->FState == dsEdit && index == d->FCurrent) {
        d->FEditBuf.clear();
        d->FOldBuf.clear();
        d->FModified = false;
        d->FState = dsBrowse;
        DataEvent(deUpdateState);
    }
    if (d->FState == dsInsert) {
        d->FView.erase(d->FView.begin() + index);
        if (index < d->FInsertRow)
            --d->FInsertRow;
        if (index < d->FInsertPrevCurrent)
            --d->FInsertPrevCurrent;
    } else {
        d->ViewRecordRemoved(index);
    }
    DataEvent(deDataSetChange);
}

void TDataSet::StoreRecordChanged(TRecordId id)
{
    if (!Active() || d->FState == dsOpening)
        return;
    d->FCalcCache.remove(id);
    const int index = d->ViewIndexOf(id);
    const bool passes = d->RecordPasses(id);
    if (index >= 0 && !passes) {
        StoreRecordRemoved(id);
        return;
    }
    if (index < 0 && passes) {
        StoreRecordInserted(id);
        return;
    }
    if (index >= 0 && !d->FIndexKeys.empty() && d->FState == dsBrowse) {
        const TRecordId cur = CurrentRecordId();
        d->FView.erase(d->FView.begin() + index);
        d->FView.insert(d->FView.begin() + d->SortedPosition(id), id);
        d->FCurrent = d->ViewIndexOf(cur);
    }
    DataEvent(index == d->FCurrent ? deRecordChange : deDataSetChange);
}

void TDataSet::StoreReset()
{
    if (!Active() || d->FState == dsOpening)
        return;
    if (d->FState == dsEdit || d->FState == dsInsert) {
        d->FEditBuf.clear();
        d->FOldBuf.clear();
        d->FModified = false;
        d->FInsertRow = -1;
        d->FState = dsBrowse;
        DataEvent(deUpdateState);
    }
    const TRecordId cur = CurrentRecordId();
    d->FCalcCache.clear();
    d->RebuildView(cur);
    const int idx = cur == NoRecord ? -1 : d->ViewIndexOf(cur);
    d->SetCurrentIndex(idx >= 0 ? idx : 0);
    d->FBof = d->FCurrent <= 0;
    d->FEof = d->FView.empty();
    DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------- controls and links

bool TDataSet::ControlsDisabled() const { return d->FDisableCount > 0; }

void TDataSet::DisableControls()
{
    if (d->FDisableCount++ == 0) {
        d->FDisabledState = d->FState;
        d->FLayoutChanged = false;
    }
}

void TDataSet::EnableControls()
{
    if (d->FDisableCount == 0)
        return;
    if (--d->FDisableCount > 0)
        return;
    if (d->FState != d->FDisabledState)
        DataEvent(deUpdateState);
    DataEvent(d->FLayoutChanged ? deLayoutChange : deDataSetChange);
    d->FLayoutChanged = false;
}

void TDataSet::DataEvent(TDataEvent event, qintptr info)
{
    if (event == deLayoutChange || event == deFieldListChange)
        d->FLayoutChanged = true;
    if (d->FDisableCount > 0)
        return;
    d->NotifyDataSources(event, info);
    if (event == deLayoutChange && d->FDisableCount == 0)
        d->FLayoutChanged = false;
}

void TDataSetPrivate::NotifyDataSources(TDataEvent event, qintptr info)
{
    const auto sources = FDataSources;
    for (const auto& s : sources)
        if (s)
            s->NotifyLinks(event, info);
}

size_t TDataSet::ViewMemoryUsage() const
{
    size_t s = d->FView.capacity() * sizeof(TRecordId);
    for (auto it = d->FCalcCache.cbegin(); it != d->FCalcCache.cend(); ++it)
        s += sizeof(TRecordId) + sizeof(QVector<QVariant>) + size_t(it.value().size()) * sizeof(QVariant) + 16;
    return s;
}

QList<TDataSource*> TDataSet::DataSources() const
{
    QList<TDataSource*> list;
    for (const auto& s : d->FDataSources)
        if (s)
            list << s.data();
    return list;
}
