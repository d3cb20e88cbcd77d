#include "framework/db/DataSet.h"

#include <QHash>

#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/core/Logging.h"
#include "framework/db/DataSet_p.h"
#include "framework/db/DataSource.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/DbCompare_p.h"
#include "framework/db/FilterExpression.h"
#include "framework/text/FormatSettings.h"

#include <QCollator>
#include <QLoggingCategory>
#include <algorithm>
#include <atomic>


namespace {
std::atomic<quint64> gGeneration{0};
}

TDataSet::TDataSet(QObject* owner) : TComponent(owner), FFieldDefs(this) {}

TDataSet::~TDataSet()
{
    // No events while dying: drop the hooks, then release the store and the links.
    BeforeClose = AfterClose = nullptr;
    if (FStore)
        FStore->RemoveListener(this);
    if (Active()) {
        try {
            InternalClose();
        } catch (...) {
            qCWarning(lcDb).noquote() << "Data set not closed cleanly when destroyed:" << CurrentExceptionMessage();
        }
        // Grids and editors let go of the rows before the set is gone.
        FState = dsInactive;
        FTempStates.clear();
        FView.clear();
        FDisableCount = 0;
        NotifyDataSources(deUpdateState, 0);
    }
    for (const auto& s : FDataSources)
        if (s)
            s->FDataSet = nullptr;
    delete FMasterLink;
    FMasterLink = nullptr;
    const auto fields = FFields;
    for (TField* f : fields)
        f->FDataSet = nullptr;
    FFields.clear();
}

// ---------------------------------------------------------------- state

TDataSetState TDataSet::State() const { return FTempStates.empty() ? FState : FTempStates.back(); }

bool TDataSet::IsEmpty() const { return FView.empty() && FState != dsInsert; }

bool TDataSet::CanModify() const { return !FReadOnly && InternalCanModify(); }

void TDataSet::CheckActive() const
{
    if (FState == dsInactive)
        DatabaseError(msg::DataSetClosed, this);
}

void TDataSet::CheckInactive() const
{
    if (FState != dsInactive)
        DatabaseError(msg::DataSetOpen, this);
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        DatabaseError(msg::DataSetReadOnly, this);
}

void TDataSet::SetState(TDataSetState s)
{
    if (FState == s)
        return;
    FState = s;
    DataEvent(deUpdateState);
}

void TDataSet::DoEvent(const TDataSetNotifyEvent& e)
{
    if (e)
        e(this);
}

void TDataSet::DoBeforeScroll() { DoEvent(BeforeScroll); }
void TDataSet::DoAfterScroll() { DoEvent(AfterScroll); }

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
    DoEvent(BeforeOpen);
    try {
        InternalOpen();
        if (!FStore) {
            if (FFieldDefs.IsEmpty())
                DatabaseError(msg::NoFieldDefs, this);
            FStore = std::make_shared<TRecordStore>(FFieldDefs);
        } else if (FFieldDefs.IsEmpty()) {
            FFieldDefs = FStore->FieldDefs();
        }
        FGeneration = ++gGeneration;
        CreateDefaultFields();
        BindFields();
        FStore->AddListener(this);
        FAllFetched = false;
        FView.clear();
        FCalcCache.clear();
        FState = dsOpening;
        FetchRows(FPacketRecords);
        FFilterExpr.reset();
        if (FFiltered && !FFilterText.trimmed().isEmpty())
            FFilterExpr = ParseFilter(FFilterText);
        FIndexKeys = InternalIndexKeys();
        if (!FIndexKeys.empty() && !InternalOrderedByIndex())
            EnsureAllFetchedForSort();
        if (FMasterLink && FMasterLink->DataSet() && !FMasterFields.isEmpty()) {
            FState = dsBrowse;
            MasterChanged();
        } else {
            RebuildView(NoRecord, !InternalOrderedByIndex());
        }
    } catch (...) {
        if (FStore)
            FStore->RemoveListener(this);
        try {
            InternalClose();
        } catch (...) {
            // The open's own error follows; a second one from the close would hide it.
        }
        FStore.reset();
        DestroyDefaultFields();
        for (TField* f : FFields)
            f->FColumn = f->FCalcSlot = -1;
        FView.clear();
        FState = dsInactive;
        throw;
    }
    FState = dsBrowse;
    FillHiddenView();
    FCurrent = FView.empty() ? -1 : 0;
    FBof = true;
    FEof = FView.empty();
    DataEvent(deUpdateState);
    DoEvent(AfterOpen);
    DoAfterScroll();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    DoEvent(BeforeClose);
    // A pending edit is discarded without Cancel events.
    FEditBuf.clear();
    FOldBuf.clear();
    FEditCalc.clear();
    FModified = false;
    FInsertRow = -1;
    FTempStates.clear();
    try {
        InternalClose();
    } catch (...) {
        qCWarning(lcDb) << "InternalClose failed while closing" << objectName();
    }
    if (FStore)
        FStore->RemoveListener(this);
    FStore.reset();
    FView.clear();
    FView.shrink_to_fit();
    FCalcCache.clear();
    FFilterExpr.reset();
    FIndexKeys.clear();
    FCurrent = -1;
    FBof = FEof = true;
    FRangeActive = FRangeEmpty = false;
    DestroyDefaultFields();
    for (TField* f : FFields) {
        f->FColumn = f->FCalcSlot = -1;
        f->RefreshLookupList();
    }
    FState = dsInactive;
    DataEvent(deUpdateState);
    DoEvent(AfterClose);
}

void TDataSet::SetStore(std::shared_ptr<TRecordStore> store)
{
    if (FStore)
        FStore->RemoveListener(this);
    FStore = std::move(store);
    if (FStore) {
        FFieldDefs = FStore->FieldDefs();
        if (Active()) {
            FStore->AddListener(this);
            BindFields();
            FCalcCache.clear();
            RebuildView(NoRecord);
            FCurrent = FView.empty() ? -1 : 0;
            FBof = true;
            FEof = FView.empty();
            DataEvent(deDataSetChange);
        }
    }
}

int TDataSet::InternalFetch(int) { return 0; }

void TDataSet::InternalPost(const TRecordValues&, TRecordValues&, bool) {}

void TDataSet::InternalDelete(const TRecordValues&) {}

QStringList TDataSet::InternalKeyFields() const
{
    QStringList keys;
    for (TField* f : FFields)
        if (f->FieldKind() == fkData && f->ProviderFlags().testFlag(pfInKey))
            keys << f->FieldName();
    return keys;
}

TRecordId TDataSet::AppendRecordValues(const TRecordValues& values)
{
    TRecordValues converted = values;
    converted.resize(FStore->ColumnCount());
    for (int i = 0; i < converted.size(); ++i) {
        QVariant v;
        if (ConvertToFieldType(converted[i], FStore->ColumnType(i), v))
            converted[i] = v;
    }
    return FStore->Append(converted, this);
}

TRecordId TDataSet::AppendConvertedValues(const TRecordValues& values)
{
    return FStore->Append(values, this);
}

void TDataSet::ClearRecords()
{
    if (!FStore)
        return;
    FStore->Clear(this);
    FView.clear();
    FCurrent = -1;
    FAllFetched = false;
    FCalcCache.clear();
}

TRecordId TDataSet::CurrentRecordId() const
{
    if (FState == dsInsert || FCurrent < 0 || FCurrent >= int(FView.size()))
        return NoRecord;
    return FView[size_t(FCurrent)];
}

void TDataSet::SetCurrentRecordValues(const TRecordValues& values)
{
    const TRecordId id = CurrentRecordId();
    if (id == NoRecord)
        return;
    const bool log = FStore->LogChanges();
    FStore->SetLogChanges(false);
    FStore->Update(id, values, this);
    FStore->SetLogChanges(log);
    FCalcCache.remove(id);
    DataEvent(deRecordChange);
}

QVariant TDataSet::ColumnValue(int column) const
{
    if (FState == dsEdit || FState == dsInsert)
        return FEditBuf.value(column);
    const TRecordId id = CurrentRecordId();
    return id == NoRecord ? QVariant() : FStore->Value(id, column);
}

// ---------------------------------------------------------------- fields

void TDataSet::CheckFieldName(TField* f, const QString& name) const
{
    for (TField* other : FFields)
        if (other != f && other->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            throw EDatabaseError(msg::DuplicateFieldName.arg(name));
}

void TDataSet::AddField(TField* field)
{
    if (!field || field->FDataSet == this)
        return;
    if (field->FDataSet)
        field->FDataSet->RemoveField(field);
    CheckFieldName(field, field->FieldName());
    field->FDataSet = this;
    FFields.push_back(field);
    FieldListChanged();
}

void TDataSet::RemoveField(TField* field)
{
    const auto it = std::find(FFields.begin(), FFields.end(), field);
    if (it == FFields.end())
        return;
    FFields.erase(it);
    FDefaultFieldList.erase(std::remove(FDefaultFieldList.begin(), FDefaultFieldList.end(), field),
                            FDefaultFieldList.end());
    field->FDataSet = nullptr;
    field->FColumn = field->FCalcSlot = -1;
    FieldListChanged();
}

void TDataSet::FieldListChanged()
{
    FLayoutChanged = true;
    if (!Active() || FState == dsOpening)
        return;
    BindFields();
    FCalcCache.clear();
    if (FState == dsEdit || FState == dsInsert)
        CalculateEditBuffer();
    DataEvent(deLayoutChange);
}

void TDataSet::CreateDefaultFields()
{
    for (TField* f : FFields)
        if (f->FieldKind() == fkData)
            return;
    FDefaultFields = true;
    std::vector<TField*> made;
    for (int i = 0; i < FFieldDefs.Count(); ++i) {
        TField* f = FFieldDefs[i].CreateField(nullptr);
        f->setParent(this);
        f->FDataSet = this;
        made.push_back(f);
    }
    FFields.insert(FFields.begin(), made.begin(), made.end());
    FDefaultFieldList = made;
}

void TDataSet::DestroyDefaultFields()
{
    const auto list = FDefaultFieldList;
    FDefaultFieldList.clear();
    for (TField* f : list) {
        FFields.erase(std::remove(FFields.begin(), FFields.end(), f), FFields.end());
        f->FDataSet = nullptr;
        delete f;
    }
    FDefaultFields = false;
}

void TDataSet::BindFields()
{
    FCalcCount = 0;
    // The columns by name (without case, the first of a name), looked up once for all fields: a
    // search per field would make a wide data set cost the square of its width.
    QHash<QString, int> columns;
    if (FStore) {
        const TFieldDefs& defs = FStore->FieldDefs();
        columns.reserve(defs.Count());
        for (int i = defs.Count(); i-- > 0;)
            columns.insert(defs[i].Name().toCaseFolded(), i);
    }
    for (TField* f : FFields) {
        if (f->FieldKind() == fkData) {
            f->FCalcSlot = -1;
            f->FColumn = columns.value(f->FieldName().toCaseFolded(), -1);
            if (f->FColumn < 0)
                throw EDatabaseError(msg::FieldNotFound.arg(f->FieldName()));
        } else {
            f->FColumn = -1;
            f->FCalcSlot = FCalcCount++;
        }
    }
    if (FEditCalc.size() != FCalcCount)
        FEditCalc.resize(FCalcCount);
}

TField* TDataSet::FindField(const QString& name) const
{
    for (TField* f : FFields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f) {
        EDatabaseError e(msg::FieldNotFound.arg(name));
        if (!objectName().isEmpty())
            e.AddContext(objectName());
        throw e;
    }
    return f;
}

TField* TDataSet::FieldByNumber(int fieldNo) const
{
    for (TField* f : FFields)
        if (f->FieldNo() == fieldNo)
            return f;
    return nullptr;
}

QList<TField*> TDataSet::GetFieldList(const QString& names) const
{
    QList<TField*> list;
    const QStringList parts = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& p : parts)
        list << FieldByName(p.trimmed());
    return list;
}

QVariant TDataSet::FieldValues(const QString& names) const
{
    const QList<TField*> fields = GetFieldList(names);
    if (fields.size() == 1)
        return fields.first()->Value();
    QVariantList values;
    for (TField* f : fields)
        values << f->Value();
    return values;
}

void TDataSet::SetFieldValues(const QString& names, const QVariant& values)
{
    const QList<TField*> fields = GetFieldList(names);
    if (fields.size() == 1) {
        fields.first()->SetValue(values);
        return;
    }
    const QVariantList list = values.toList();
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->SetValue(list.value(i));
}

bool TDataSet::CurrentCell(const TField* f, TStoreCell& cell) const
{
    if (f->FFieldKind != fkData || f->FColumn < 0 || f->FDataSet != this || !FStore || State() != dsBrowse
        || FTempBrowseId != NoRecord)
        return false;
    const TRecordId id = CurrentRecordId();
    if (id == NoRecord)
        return false;
    return FStore->ReadCell(id, f->FColumn, cell);
}

bool TDataSet::RecordCell(int row, const TField* f, TStoreCell& cell) const
{
    if (!f || f->FFieldKind != fkData || f->FColumn < 0 || f->FDataSet != this || !FStore || State() != dsBrowse)
        return false;
    if (row < 0 || size_t(row) >= FView.size())
        return false;
    return FStore->ReadCell(FView[size_t(row)], f->FColumn, cell);
}

QVariant TDataSet::GetFieldValue(const TField* f) const
{
    const TDataSetState st = State();
    if (f->FFieldKind == fkData) {
        const int col = f->FColumn;
        if (col < 0 || !FStore)
            return {};
        switch (st) {
        case dsCalcFields:
        case dsFilter:
            if (FTempData)
                return FTempData->value(col);
            return FTempId == NoRecord ? QVariant() : FStore->Value(FTempId, col);
        case dsEdit:
        case dsInsert:
            return FEditBuf.value(col);
        case dsBrowse:
        case dsOldValue:
        case dsCurValue: {
            const TRecordId id = FTempBrowseId != NoRecord ? FTempBrowseId : CurrentRecordId();
            return id == NoRecord ? QVariant() : FStore->Value(id, col);
        }
        default:
            return {};
        }
    }
    const int slot = f->FCalcSlot;
    if (slot < 0)
        return {};
    switch (st) {
    case dsFilter:
        return {};
    case dsCalcFields:
        return FTempCalc ? FTempCalc->value(slot) : QVariant();
    case dsEdit:
    case dsInsert:
        return FEditCalc.value(slot);
    case dsBrowse: {
        const TRecordId id = FTempBrowseId != NoRecord ? FTempBrowseId : CurrentRecordId();
        if (id == NoRecord)
            return {};
        QVector<QVariant>* calc = const_cast<TDataSet*>(this)->CalcValues(id);
        return calc ? calc->value(slot) : QVariant();
    }
    default:
        return {};
    }
}

QVariant TDataSet::GetFieldOldValue(const TField* f) const
{
    if (f->FFieldKind != fkData || f->FColumn < 0)
        return {};
    if (FState == dsEdit || FState == dsInsert)
        return FOldBuf.value(f->FColumn);
    const TRecordId id = CurrentRecordId();
    return id == NoRecord ? QVariant() : FStore->Value(id, f->FColumn);
}

void TDataSet::SetFieldValue(TField* f, const QVariant& v)
{
    const TDataSetState st = State();
    if (f->FFieldKind != fkData) {
        if (f->FCalcSlot < 0)
            return;
        if (st == dsCalcFields) {
            if (FTempCalc)
                (*FTempCalc)[f->FCalcSlot] = v;
            return;
        }
        if (st != dsEdit && st != dsInsert)
            DatabaseError(msg::NotEditing, this);
        FEditCalc[f->FCalcSlot] = v;
        if (!FInNewRecord)
            DataEvent(deFieldChange, reinterpret_cast<qintptr>(f));
        return;
    }
    if (st == dsCalcFields)
        throw EDatabaseError(msg::FieldReadOnly.arg(f->DisplayName()));
    if (st != dsEdit && st != dsInsert)
        DatabaseError(msg::NotEditing, this);
    if (f->ReadOnly() && FSystemWrites == 0)
        throw EDatabaseError(msg::FieldReadOnly.arg(f->DisplayName()));
    const int col = f->FColumn;
    if (col < 0)
        return;
    const QVariant old = FEditBuf[col];
    FEditBuf[col] = v;
    if (f->OnValidate) {
        try {
            f->OnValidate(f);
        } catch (...) {
            FEditBuf[col] = old;
            throw;
        }
    }
    FModified = true;
    if (f->OnChange)
        f->OnChange(f);
    if (FAutoCalcFields && HasCalcFields())
        CalculateEditBuffer();
    if (!FInNewRecord)
        DataEvent(deFieldChange, reinterpret_cast<qintptr>(f));
}

// ---------------------------------------------------------------- calculation

QVector<QVariant>* TDataSet::CalcValues(TRecordId id)
{
    if (!HasCalcFields() || id == NoRecord)
        return nullptr;
    auto it = FCalcCache.find(id);
    if (it != FCalcCache.end())
        return &it.value();
    QVector<QVariant> calc;
    CalculateRecord(nullptr, id, calc);
    it = FCalcCache.insert(id, calc);
    return &it.value();
}

void TDataSet::CalculateRecord(const TRecordValues* data, TRecordId id, QVector<QVariant>& calc)
{
    calc.fill(QVariant(), FCalcCount);
    TDataSetTempState temp(FTempStates, FTempData, FTempId, FTempCalc, dsCalcFields, data, id, &calc);
    const TRecordId savedBrowse = FTempBrowseId;
    FTempBrowseId = NoRecord;
    try {
        for (TField* f : FFields) {
            if (f->FieldKind() != fkLookup || f->FCalcSlot < 0)
                continue;
            QVariant keys;
            const QStringList names = f->KeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            if (names.size() == 1) {
                TField* k = FindField(names.first().trimmed());
                keys = k ? k->Value() : QVariant();
            } else if (!names.isEmpty()) {
                QVariantList list;
                for (const QString& n : names) {
                    TField* k = FindField(n.trimmed());
                    list << (k ? k->Value() : QVariant());
                }
                keys = list;
            }
            calc[f->FCalcSlot] = f->LookupValue(keys);
        }
        if (OnCalcFields)
            OnCalcFields(this);
    } catch (...) {
        FTempBrowseId = savedBrowse;
        throw;
    }
    FTempBrowseId = savedBrowse;
}

void TDataSet::CalculateEditBuffer()
{
    if (!HasCalcFields())
        return;
    CalculateRecord(&FEditBuf, NoRecord, FEditCalc);
}

void TDataSet::RecalcAll()
{
    FCalcCache.clear();
    for (TField* f : FFields)
        f->RefreshLookupList();
    if (FState == dsEdit || FState == dsInsert)
        CalculateEditBuffer();
    DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------- view

bool TDataSet::RecordPasses(TRecordId id)
{
    if (FRangeActive) {
        if (FRangeEmpty)
            return false;
        for (int i = 0; i < FRangeFields.size(); ++i) {
            const int col = FRangeFields[i]->FColumn;
            if (col < 0 || FStore->CompareValue(id, col, FRangeValues.value(i), false) != 0)
                return false;
        }
    }
    if (!FFiltered)
        return true;
    if (FFilterExpr && !FFilterExpr->Matches(*FStore, id))
        return false;
    if (OnFilterRecord) {
        bool accept = true;
        TDataSetTempState temp(FTempStates, FTempData, FTempId, FTempCalc, dsFilter, nullptr, id, nullptr);
        OnFilterRecord(this, accept);
        return accept;
    }
    return true;
}

void TDataSet::RebuildView(TRecordId keep, bool sort)
{
    Q_UNUSED(keep);
    FView.clear();
    const auto& order = FStore->Order();
    const bool filtering = FRangeActive || FFiltered;
    if (!filtering) {
        FView.assign(order.begin(), order.end());
    } else {
        for (TRecordId id : order)
            if (RecordPasses(id))
                FView.push_back(id);
    }
    if (sort && !FIndexKeys.empty())
        SortView();
}

bool TDataSet::ViewLess(TRecordId a, TRecordId b) const
{
    for (const TIndexKey& k : FIndexKeys) {
        if (!k.field || k.field->FColumn < 0)
            continue;
        int c = FStore->Compare(a, b, k.field->FColumn, k.caseInsensitive, true);
        if (k.descending)
            c = -c;
        if (c)
            return c < 0;
    }
    return false;
}

void TDataSet::SortView()
{
    if (FView.size() < 2)
        return;
    // Precomputed collation keys make big sorts fast; numbers compare in the store.
    struct KeyColumn {
        int column;
        bool descending;
        bool text;
        std::vector<QCollatorSortKey> keys;
        std::vector<bool> nulls;
    };
    std::vector<KeyColumn> cols;
    for (const TIndexKey& k : FIndexKeys) {
        if (!k.field || k.field->FColumn < 0)
            continue;
        const TValueKind kind = ValueKindOf(FStore->ColumnType(k.field->FColumn));
        KeyColumn kc{k.field->FColumn, k.descending, kind == TValueKind::String, {}, {}};
        if (kc.text) {
            const QCollator& coll = DbCollator(k.caseInsensitive);
            kc.keys.reserve(FView.size());
            kc.nulls.reserve(FView.size());
            for (TRecordId id : FView) {
                const QVariant v = FStore->Value(id, kc.column);
                kc.nulls.push_back(!v.isValid());
                kc.keys.push_back(coll.sortKey(v.toString()));
            }
        }
        cols.push_back(std::move(kc));
    }
    std::vector<quint32> perm(FView.size());
    for (quint32 i = 0; i < perm.size(); ++i)
        perm[i] = i;
    std::stable_sort(perm.begin(), perm.end(), [&](quint32 x, quint32 y) {
        for (const KeyColumn& kc : cols) {
            int c;
            if (kc.text) {
                const bool nx = kc.nulls[x], ny = kc.nulls[y];
                if (nx || ny)
                    c = nx == ny ? 0 : (nx ? -1 : 1);
                else
                    c = kc.keys[x].compare(kc.keys[y]);
            } else {
                c = FStore->Compare(FView[x], FView[y], kc.column, false, false);
            }
            if (kc.descending)
                c = -c;
            if (c)
                return c < 0;
        }
        return false;
    });
    std::vector<TRecordId> sorted(FView.size());
    for (size_t i = 0; i < perm.size(); ++i)
        sorted[i] = FView[perm[i]];
    FView.swap(sorted);
}

int TDataSet::ViewIndexOf(TRecordId id) const
{
    const auto it = std::find(FView.begin(), FView.end(), id);
    return it == FView.end() ? -1 : int(it - FView.begin());
}

int TDataSet::SortedPosition(TRecordId id) const
{
    const auto it = std::upper_bound(FView.begin(), FView.end(), id,
                                     [this](TRecordId a, TRecordId b) { return ViewLess(a, b); });
    return int(it - FView.begin());
}

bool TDataSet::ViewHidesRows() const
{
    return (FRangeActive || FFiltered) && !(FRangeActive && FRangeEmpty);
}

int TDataSet::FetchRows(int count)
{
    int added = FetchPacket(count);
    // A filter or a range never hides rows that were not read yet: a packet that brought no
    // visible row is followed by the next one.
    while (added == 0 && count > 0 && FState != dsOpening && ViewHidesRows() && !FAllFetched)
        added = FetchPacket(count);
    return added;
}

void TDataSet::FillHiddenView()
{
    if (FView.empty() && FState != dsOpening && ViewHidesRows() && !FAllFetched)
        FetchRows(FPacketRecords > 0 ? FPacketRecords : 100);
}

int TDataSet::FetchPacket(int count)
{
    if (FAllFetched || !FStore)
        return 0;
    const int before = FStore->Count();
    const int got = InternalFetch(count);
    if (count < 0 || got < count || got <= 0)
        FAllFetched = true;
    const auto& order = FStore->Order();
    const int added = int(order.size()) - before;
    if (added <= 0)
        return 0;
    if (FState == dsOpening)
        return added; // the view is built after the first packet
    const size_t viewBefore = FView.size();
    for (size_t i = size_t(before); i < order.size(); ++i)
        if (!(FRangeActive || FFiltered) || RecordPasses(order[i]))
            FView.push_back(order[i]);
    if (!FIndexKeys.empty() && !InternalOrderedByIndex()) {
        const TRecordId cur = CurrentRecordId();
        SortView();
        if (cur != NoRecord)
            FCurrent = ViewIndexOf(cur);
    }
    return int(FView.size() - viewBefore);
}

int TDataSet::FetchMore(int count)
{
    if (!Active() || FAllFetched)
        return 0;
    const int before = int(FView.size());
    FetchRows(count);
    const int added = int(FView.size()) - before;
    if (added > 0 && FEof && FCurrent == before - 1)
        FEof = false;
    return added;
}

void TDataSet::EnsureAllFetchedForSort()
{
    if (!FAllFetched)
        FetchRows(-1);
}

void TDataSet::Resync()
{
    CheckActive();
    const TRecordId cur = CurrentRecordId();
    RebuildView(cur);
    const int idx = cur == NoRecord ? -1 : ViewIndexOf(cur);
    SetCurrentIndex(idx >= 0 ? idx : std::min(std::max(FCurrent, 0), int(FView.size()) - 1));
    DataEvent(deDataSetChange);
}

void TDataSet::SetCurrentIndex(int index)
{
    FCurrent = FView.empty() ? -1 : std::clamp(index, 0, int(FView.size()) - 1);
    if (FView.empty())
        FBof = FEof = true;
}

// ---------------------------------------------------------------- cursor

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    FCurrent = FView.empty() ? -1 : 0;
    FBof = true;
    FEof = FView.empty();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    FetchRows(-1);
    FCurrent = int(FView.size()) - 1;
    FEof = true;
    FBof = FView.empty();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    int moved = 0;
    DoBeforeScroll();
    if (distance > 0 && !FEof) {
        FBof = false;
        while (distance > 0) {
            if (FCurrent + 1 >= int(FView.size())) {
                if (!FAllFetched)
                    FetchRows(FPacketRecords > 0 ? FPacketRecords : 100);
                if (FCurrent + 1 >= int(FView.size())) {
                    FEof = true;
                    break;
                }
            }
            ++FCurrent;
            ++moved;
            --distance;
        }
    } else if (distance < 0 && !FBof) {
        FEof = false;
        while (distance < 0) {
            if (FCurrent <= 0) {
                FBof = true;
                break;
            }
            --FCurrent;
            --moved;
            ++distance;
        }
    }
    if (FView.empty())
        FBof = FEof = true;
    if (moved != 0)
        DataEvent(deDataSetScroll, moved);
    DoAfterScroll();
    return moved;
}

int TDataSet::RecNo() const
{
    if (FState == dsInsert)
        return FInsertRow + 1;
    return FCurrent < 0 ? 0 : FCurrent + 1;
}

void TDataSet::SetRecNo(int v)
{
    CheckBrowseMode();
    while (v > int(FView.size()) && !FAllFetched)
        FetchRows(FPacketRecords > 0 ? FPacketRecords : 100);
    if (FView.empty())
        return;
    const int target = std::clamp(v, 1, int(FView.size())) - 1;
    if (target == FCurrent)
        return;
    DoBeforeScroll();
    const int distance = target - FCurrent;
    FCurrent = target;
    FBof = FEof = false;
    DataEvent(deDataSetScroll, distance);
    DoAfterScroll();
}

int TDataSet::RecordCount() const
{
    if (!Active())
        return 0;
    return int(FView.size());
}

int TDataSet::CurrentRow() const
{
    if (FState == dsInsert)
        return FInsertRow;
    return FCurrent;
}

int TDataSet::ViewRowCount() const { return int(FView.size()) + (FState == dsInsert ? 1 : 0); }

bool TDataSet::IsInsertRow(int row) const { return FState == dsInsert && row == FInsertRow; }

// ---------------------------------------------------------------- editing

TRecordValues TDataSet::NewRecordValues() const
{
    return TRecordValues(FStore ? FStore->ColumnCount() : 0);
}

void TDataSet::Edit()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert)
        return;
    if (FView.empty()) {
        Insert();
        return;
    }
    CheckCanModify();
    DoEvent(BeforeEdit);
    const TRecordId id = CurrentRecordId();
    FEditBuf = FStore->Values(id);
    FOldBuf = FEditBuf;
    if (QVector<QVariant>* calc = CalcValues(id))
        FEditCalc = *calc;
    else
        FEditCalc = QVector<QVariant>(FCalcCount);
    FModified = false;
    SetState(dsEdit);
    DoEvent(AfterEdit);
}

void TDataSet::Insert() { BeginInsert(false); }
void TDataSet::Append() { BeginInsert(true); }

void TDataSet::BeginInsert(bool append)
{
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    DoEvent(BeforeInsert);
    DoBeforeScroll();
    if (append)
        FetchRows(-1);
    FInsertPrevCurrent = FCurrent;
    FInsertRow = append ? int(FView.size()) : std::max(FCurrent, 0);
    FEditBuf = NewRecordValues();
    FOldBuf = FEditBuf;
    FEditCalc = QVector<QVariant>(FCalcCount);
    ApplyMasterValuesToNew();
    FState = dsInsert;
    FInNewRecord = true;
    try {
        if (OnNewRecord)
            OnNewRecord(this);
        CalculateEditBuffer();
    } catch (...) {
        FInNewRecord = false;
        FState = dsBrowse;
        FInsertRow = -1;
        FEditBuf.clear();
        throw;
    }
    FInNewRecord = false;
    FModified = false;
    FBof = false;
    FEof = append;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    DoEvent(AfterInsert);
    DoAfterScroll();
}

void TDataSet::ApplyMasterValuesToNew()
{
    if (!FRangeActive || FRangeEmpty)
        return;
    for (int i = 0; i < FRangeFields.size(); ++i) {
        const int col = FRangeFields[i]->FColumn;
        if (col >= 0 && col < FEditBuf.size()) {
            QVariant v;
            if (ConvertToFieldType(FRangeValues.value(i), FStore->ColumnType(col), v))
                FEditBuf[col] = v;
        }
    }
}

void TDataSet::CheckRequiredFields()
{
    for (TField* f : FFields) {
        // Auto-increment keys are filled by the back end.
        if (f->FieldKind() != fkData || !f->Required() || f->ReadOnly() || f->FColumn < 0 || f->DataType() == ftAutoInc)
            continue;
        if (DbIsNull(FEditBuf.value(f->FColumn))) {
            f->FocusControl();
            EDatabaseError e(msg::FieldRequired.arg(f->DisplayName()));
            if (!objectName().isEmpty())
                e.AddContext(objectName());
            throw e;
        }
    }
}

void TDataSet::UpdateRecord()
{
    if (FState != dsEdit && FState != dsInsert)
        DatabaseError(msg::NotEditing, this);
    DataEvent(deUpdateRecord);
}

void TDataSet::Post()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    UpdateRecord();
    DoEvent(BeforePost);
    CheckRequiredFields();
    const bool inserted = FState == dsInsert;
    TRecordValues newRec = FEditBuf;
    InternalPost(FOldBuf, newRec, inserted);
    // From here on the record is in the database: store it and move the cursor.
    TRecordId id;
    if (inserted) {
        int natural;
        if (FInsertRow < int(FView.size()))
            natural = FStore->NaturalPos(FView[size_t(FInsertRow)]);
        else if (!FView.empty() && FIndexKeys.empty() && FStore->NaturalPos(FView.back()) >= 0)
            natural = FStore->NaturalPos(FView.back()) + 1;
        else
            natural = FStore->Count();
        if (natural < 0)
            natural = FStore->Count();
        id = FStore->Insert(natural, newRec, this);
    } else {
        id = CurrentRecordId();
        FStore->Update(id, newRec, this);
    }
    FCalcCache.remove(id);
    FEditBuf.clear();
    FOldBuf.clear();
    FModified = false;
    FState = dsBrowse;
    int row;
    if (inserted) {
        row = FIndexKeys.empty() ? std::clamp(FInsertRow, 0, int(FView.size())) : SortedPosition(id);
        FView.insert(FView.begin() + row, id);
        FInsertRow = -1;
    } else {
        row = FCurrent;
        if (!FIndexKeys.empty()) {
            FView.erase(FView.begin() + row);
            row = SortedPosition(id);
            FView.insert(FView.begin() + row, id);
        }
    }
    if ((FRangeActive || FFiltered) && !RecordPasses(id)) {
        FView.erase(FView.begin() + row);
        FCurrent = std::min(row, int(FView.size()) - 1);
        FEof = row >= int(FView.size());
        FBof = FView.empty();
    } else {
        FCurrent = row;
        FBof = FEof = false;
    }
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    DoEvent(AfterPost);
}

void TDataSet::Cancel()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    DoEvent(BeforeCancel);
    const bool inserted = FState == dsInsert;
    FEditBuf.clear();
    FOldBuf.clear();
    FEditCalc = QVector<QVariant>(FCalcCount);
    FModified = false;
    FState = dsBrowse;
    if (inserted) {
        FInsertRow = -1;
        SetCurrentIndex(FInsertPrevCurrent);
        FBof = FCurrent <= 0;
        FEof = FView.empty();
    }
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    DoEvent(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FView.empty())
        DatabaseError(msg::DataSetEmpty, this);
    CheckCanModify();
    if (FState == dsEdit) {
        FEditBuf.clear();
        FOldBuf.clear();
        FModified = false;
        FState = dsBrowse;
        DataEvent(deUpdateState);
    }
    DoEvent(BeforeDelete);
    DoBeforeScroll();
    const TRecordId id = CurrentRecordId();
    InternalDelete(FStore->Values(id));
    FStore->Remove(id, this);
    FCalcCache.remove(id);
    ViewRecordRemoved(FCurrent);
    DataEvent(deDataSetChange);
    DoEvent(AfterDelete);
    DoAfterScroll();
}

// The cursor after a row left the view: the row that followed, else the new last row (Eof).
void TDataSet::ViewRecordRemoved(int index)
{
    FView.erase(FView.begin() + index);
    if (index < FCurrent) {
        --FCurrent;
        return;
    }
    if (index > FCurrent)
        return;
    if (index >= int(FView.size()) && !FAllFetched)
        FetchRows(FPacketRecords > 0 ? FPacketRecords : 100);
    if (FView.empty()) {
        FCurrent = -1;
        FBof = FEof = true;
    } else if (index >= int(FView.size())) {
        FCurrent = int(FView.size()) - 1;
        FEof = true;
        FBof = false;
    } else {
        FCurrent = index;
        FBof = FEof = false;
    }
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (FState == dsEdit || FState == dsInsert) {
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    DoEvent(BeforeRefresh);
    const QStringList keyNames = InternalKeyFields();
    QVariantList keyValues;
    QList<TField*> keyFields;
    for (const QString& n : keyNames)
        if (TField* f = FindField(n)) {
            keyFields << f;
            keyValues << f->Value();
        }
    const int recNo = RecNo();
    InternalRefresh();
    FCalcCache.clear();
    for (TField* f : FFields)
        f->RefreshLookupList();
    if (!FAllFetched)
        FetchRows(FPacketRecords);
    if (!FIndexKeys.empty() && !InternalOrderedByIndex())
        EnsureAllFetchedForSort();
    RebuildView(NoRecord, !InternalOrderedByIndex());
    FillHiddenView();
    int found = -1;
    if (!keyFields.isEmpty() && recNo > 0) {
        QStringList names;
        for (TField* f : keyFields)
            names << f->FieldName();
        LocateRecord(names.join(QLatin1Char(';')), keyValues.size() == 1 ? keyValues.first() : QVariant(keyValues),
                     {}, 0, found);
    }
    if (found < 0 && recNo > 0) {
        while (recNo > int(FView.size()) && !FAllFetched)
            FetchRows(FPacketRecords > 0 ? FPacketRecords : 100);
        found = std::min(recNo, int(FView.size())) - 1;
    }
    SetCurrentIndex(found);
    FBof = FCurrent <= 0;
    FEof = FView.empty();
    DataEvent(deDataSetChange);
    DoEvent(AfterRefresh);
}

void TDataSet::SetFields(const QVariantList& values)
{
    for (int i = 0; i < values.size() && i < FieldCount(); ++i)
        Fields(i)->SetValue(values[i]);
}

void TDataSet::InsertRecord(const QVariantList& values)
{
    Insert();
    try {
        SetFields(values);
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

void TDataSet::AppendRecord(const QVariantList& values)
{
    Append();
    try {
        SetFields(values);
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

void TDataSet::ClearFields()
{
    if (FState != dsEdit && FState != dsInsert)
        DatabaseError(msg::NotEditing, this);
    for (TField* f : FFields)
        if (f->FieldKind() == fkData && !f->ReadOnly())
            f->SetValue(QVariant());
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    if (FState == dsInsert)
        return usInserted;
    const TRecordId id = CurrentRecordId();
    return id == NoRecord || !FStore ? usUnmodified : FStore->UpdateStatus(id);
}

// ---------------------------------------------------------------- grid service

QVariant TDataSet::RecordValue(int row, TField* field)
{
    if (!Active() || !field || field->FDataSet != this)
        return {};
    if (row == CurrentRow() && (FState == dsEdit || FState == dsInsert))
        return field->Value();
    const int index = FState == dsInsert && row > FInsertRow ? row - 1 : row;
    if (index < 0 || index >= int(FView.size()))
        return {};
    const TRecordId id = FView[size_t(index)];
    if (field->FieldKind() == fkData)
        return field->FColumn < 0 ? QVariant() : FStore->Value(id, field->FColumn);
    QVector<QVariant>* calc = CalcValues(id);
    return calc ? calc->value(field->FCalcSlot) : QVariant();
}

QString TDataSet::RecordDisplayText(int row, TField* field)
{
    if (!Active() || !field || field->FDataSet != this)
        return {};
    if (row == CurrentRow())
        return field->DisplayText();
    const int index = FState == dsInsert && row > FInsertRow ? row - 1 : row;
    if (index < 0 || index >= int(FView.size()))
        return {};
    // A stored field without a text handler: straight from the store.
    if (!field->OnGetText && field->FFieldKind == fkData && field->FColumn >= 0 && FStore) {
        const TRecordId id = FView[size_t(index)];
        const int col = field->FColumn;
        if (FStore->IsNull(id, col))
            return {};
        if (field->FDataType == ftMemo || field->FDataType == ftFmtMemo)
            return QStringLiteral("(MEMO)");
        // The common plain formats without a value object in between.
        const TValueKind kind = ValueKindOf(field->FDataType);
        if (field->FDisplayFormat.isEmpty() && kind == ValueKindOf(FStore->ColumnType(col))) {
            switch (kind) {
            case TValueKind::Int32:
            case TValueKind::Int64:
                return QString::number(FStore->IntValue(id, col));
            case TValueKind::Float:
                if (!field->Currency())
                    return FloatToStr(FStore->FloatValue(id, col));
                break;
            case TValueKind::DateTime:
                if (field->FDataType == ftDate)
                    return DateToStr(FStore->FloatValue(id, col));
                break;
            case TValueKind::String:
                return FStore->StringValue(id, col);
            default:
                break;
            }
        }
        return field->FormatValue(FStore->Value(id, col), true);
    }
    // Read the row as if it were current, for OnGetText handlers.
    TDataSetTempState temp(FTempStates, FTempData, FTempId, FTempCalc, dsBrowse, nullptr, NoRecord, nullptr);
    const TRecordId saved = FTempBrowseId;
    FTempBrowseId = FView[size_t(index)];
    QString text;
    try {
        text = field->DisplayText();
    } catch (...) {
        FTempBrowseId = saved;
        throw;
    }
    FTempBrowseId = saved;
    return text;
}

TUpdateStatus TDataSet::RecordUpdateStatus(int row) const
{
    if (IsInsertRow(row))
        return usInserted;
    const int index = FState == dsInsert && row > FInsertRow ? row - 1 : row;
    if (index < 0 || index >= int(FView.size()))
        return usUnmodified;
    return FStore->UpdateStatus(FView[size_t(index)]);
}

// ---------------------------------------------------------------- clones

void TDataSet::StoreRecordInserted(TRecordId id)
{
    if (!Active() || FState == dsOpening)
        return;
    if (!RecordPasses(id))
        return;
    const TRecordId cur = CurrentRecordId();
    if (!FIndexKeys.empty()) {
        FView.insert(FView.begin() + SortedPosition(id), id);
    } else {
        RebuildView(cur);
    }
    if (cur != NoRecord)
        FCurrent = ViewIndexOf(cur);
    else if (FState != dsInsert)
        SetCurrentIndex(0);
    if (FState == dsBrowse && !FView.empty()) {
        FBof = FCurrent == 0 && FBof;
        FEof = FEof && FCurrent == int(FView.size()) - 1;
    }
    DataEvent(deDataSetChange);
}

void TDataSet::StoreRecordRemoved(TRecordId id)
{
    if (!Active() || FState == dsOpening)
        return;
    FCalcCache.remove(id);
    const int index = ViewIndexOf(id);
    if (index < 0)
        return;
    if (FState == dsEdit && index == FCurrent) {
        FEditBuf.clear();
        FOldBuf.clear();
        FModified = false;
        FState = dsBrowse;
        DataEvent(deUpdateState);
    }
    if (FState == dsInsert) {
        FView.erase(FView.begin() + index);
        if (index < FInsertRow)
            --FInsertRow;
        if (index < FInsertPrevCurrent)
            --FInsertPrevCurrent;
    } else {
        ViewRecordRemoved(index);
    }
    DataEvent(deDataSetChange);
}

void TDataSet::StoreRecordChanged(TRecordId id)
{
    if (!Active() || FState == dsOpening)
        return;
    FCalcCache.remove(id);
    const int index = ViewIndexOf(id);
    const bool passes = RecordPasses(id);
    if (index >= 0 && !passes) {
        StoreRecordRemoved(id);
        return;
    }
    if (index < 0 && passes) {
        StoreRecordInserted(id);
        return;
    }
    if (index >= 0 && !FIndexKeys.empty() && FState == dsBrowse) {
        const TRecordId cur = CurrentRecordId();
        FView.erase(FView.begin() + index);
        FView.insert(FView.begin() + SortedPosition(id), id);
        FCurrent = ViewIndexOf(cur);
    }
    DataEvent(index == FCurrent ? deRecordChange : deDataSetChange);
}

void TDataSet::StoreReset()
{
    if (!Active() || FState == dsOpening)
        return;
    if (FState == dsEdit || FState == dsInsert) {
        FEditBuf.clear();
        FOldBuf.clear();
        FModified = false;
        FInsertRow = -1;
        FState = dsBrowse;
        DataEvent(deUpdateState);
    }
    const TRecordId cur = CurrentRecordId();
    FCalcCache.clear();
    RebuildView(cur);
    const int idx = cur == NoRecord ? -1 : ViewIndexOf(cur);
    SetCurrentIndex(idx >= 0 ? idx : 0);
    FBof = FCurrent <= 0;
    FEof = FView.empty();
    DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------- controls and links

void TDataSet::DisableControls()
{
    if (FDisableCount++ == 0) {
        FDisabledState = FState;
        FLayoutChanged = false;
    }
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount > 0)
        return;
    if (FState != FDisabledState)
        DataEvent(deUpdateState);
    DataEvent(FLayoutChanged ? deLayoutChange : deDataSetChange);
    FLayoutChanged = false;
}

void TDataSet::DataEvent(TDataEvent event, qintptr info)
{
    if (event == deLayoutChange || event == deFieldListChange)
        FLayoutChanged = true;
    if (FDisableCount > 0)
        return;
    NotifyDataSources(event, info);
    if (event == deLayoutChange && FDisableCount == 0)
        FLayoutChanged = false;
}

void TDataSet::NotifyDataSources(TDataEvent event, qintptr info)
{
    const auto sources = FDataSources;
    for (const auto& s : sources)
        if (s)
            s->NotifyLinks(event, info);
}

size_t TDataSet::ViewMemoryUsage() const
{
    size_t s = FView.capacity() * sizeof(TRecordId);
    for (auto it = FCalcCache.cbegin(); it != FCalcCache.cend(); ++it)
        s += sizeof(TRecordId) + sizeof(QVector<QVariant>) + size_t(it.value().size()) * sizeof(QVariant) + 16;
    return s;
}

QList<TDataSource*> TDataSet::DataSources() const
{
    QList<TDataSource*> list;
    for (const auto& s : FDataSources)
        if (s)
            list << s.data();
    return list;
}
