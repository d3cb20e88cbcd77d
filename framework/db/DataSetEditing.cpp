// TDataSet, editing: Edit, Insert, Append, Post, Cancel and Delete, the edit states and the record
// buffer they fill.
#include "framework/core/FrameworkMessages.h"
#include "framework/db/DataSet.h"
#include "framework/db/DataSet_p.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/DbCompare_p.h"

#include <algorithm>

// ---------------------------------------------------------------- checks and system writes

TSystemWrite::TSystemWrite(TDataSet* ADataSet) : FDataSet(ADataSet)
{
    if (FDataSet)
        ++TDataSetPrivate::get(FDataSet)->FSystemWrites;
}

TSystemWrite::~TSystemWrite()
{
    if (FDataSet)
        --TDataSetPrivate::get(FDataSet)->FSystemWrites;
}

void TDataSetPrivate::CheckCanModify() const
{
    if (!q->CanModify())
        DatabaseError(msg::DataSetReadOnly, q);
}

TRecordValues TDataSetPrivate::NewRecordValues() const
{
    return TRecordValues(FStore ? FStore->ColumnCount() : 0);
}

// ---------------------------------------------------------------- edit states

void TDataSet::Edit()
{
    CheckActive();
    if (d->FState == dsEdit || d->FState == dsInsert)
        return;
    if (d->FView.empty()) {
        Insert();
        return;
    }
    d->CheckCanModify();
    d->DoEvent(BeforeEdit);
    const TRecordId id = CurrentRecordId();
    d->FEditBuf = d->FStore->Values(id);
    d->FOldBuf = d->FEditBuf;
    if (QVector<QVariant>* calc = d->CalcValues(id))
        d->FEditCalc = *calc;
    else
        d->FEditCalc = QVector<QVariant>(d->FCalcCount);
    d->FModified = false;
    d->SetState(dsEdit);
    d->DoEvent(AfterEdit);
}

void TDataSet::Insert() { d->BeginInsert(false); }

void TDataSet::Append() { d->BeginInsert(true); }

void TDataSetPrivate::BeginInsert(bool append)
{
    q->CheckActive();
    q->CheckBrowseMode();
    CheckCanModify();
    DoEvent(q->BeforeInsert);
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
        if (q->OnNewRecord)
            q->OnNewRecord(q);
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
    q->DataEvent(deUpdateState);
    q->DataEvent(deDataSetChange);
    DoEvent(q->AfterInsert);
    DoAfterScroll();
}

void TDataSetPrivate::ApplyMasterValuesToNew()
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

void TDataSetPrivate::CheckRequiredFields()
{
    for (TField* f : FFields) {
        // Auto-increment keys are filled by the back end.
        if (f->FieldKind() != fkData || !f->Required() || f->ReadOnly() || f->FColumn < 0 || f->DataType() == ftAutoInc)
            continue;
        if (DbIsNull(FEditBuf.value(f->FColumn))) {
            f->FocusControl();
            EDatabaseError e(msg::FieldRequired.arg(f->DisplayName()));
            if (!q->objectName().isEmpty())
                e.AddContext(q->objectName());
            throw e;
        }
    }
}

void TDataSet::UpdateRecord()
{
    if (d->FState != dsEdit && d->FState != dsInsert)
        DatabaseError(msg::NotEditing, this);
    DataEvent(deUpdateRecord);
}

void TDataSet::Post()
{
    CheckActive();
    if (d->FState != dsEdit && d->FState != dsInsert)
        return;
    UpdateRecord();
    d->DoEvent(BeforePost);
    d->CheckRequiredFields();
    const bool inserted = d->FState == dsInsert;
    TRecordValues newRec = d->FEditBuf;
    InternalPost(d->FOldBuf, newRec, inserted);
    // From here on the record is in the database: store it and move the cursor.
    TRecordId id;
    if (inserted) {
        int natural;
        if (d->FInsertRow < int(d->FView.size()))
            natural = d->FStore->NaturalPos(d->FView[size_t(d->FInsertRow)]);
        else if (!d->FView.empty() && d->FIndexKeys.empty() && d->FStore->NaturalPos(d->FView.back()) >= 0)
            natural = d->FStore->NaturalPos(d->FView.back()) + 1;
        else
            natural = d->FStore->Count();
        if (natural < 0)
            natural = d->FStore->Count();
        id = d->FStore->Insert(natural, newRec, this);
    } else {
        id = CurrentRecordId();
        d->FStore->Update(id, newRec, this);
    }
    d->FCalcCache.remove(id);
    d->FEditBuf.clear();
    d->FOldBuf.clear();
    d->FModified = false;
    d->FState = dsBrowse;
    int row;
    if (inserted) {
        row = d->FIndexKeys.empty() ? std::clamp(d->FInsertRow, 0, int(d->FView.size())) : d->SortedPosition(id);
        d->FView.insert(d->FView.begin() + row, id);
        d->FInsertRow = -1;
    } else {
        row = d->FCurrent;
        if (!d->FIndexKeys.empty()) {
            d->FView.erase(d->FView.begin() + row);
            row = d->SortedPosition(id);
            d->FView.insert(d->FView.begin() + row, id);
        }
    }
    if ((d->FRangeActive || d->FFiltered) && !d->RecordPasses(id)) {
        d->FView.erase(d->FView.begin() + row);
        d->FCurrent = std::min(row, int(d->FView.size()) - 1);
        d->FEof = row >= int(d->FView.size());
        d->FBof = d->FView.empty();
    } else {
        d->FCurrent = row;
        d->FBof = d->FEof = false;
    }
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    d->DoEvent(AfterPost);
}

void TDataSet::Cancel()
{
    CheckActive();
    if (d->FState != dsEdit && d->FState != dsInsert)
        return;
    d->DoEvent(BeforeCancel);
    const bool inserted = d->FState == dsInsert;
    d->FEditBuf.clear();
    d->FOldBuf.clear();
    d->FEditCalc = QVector<QVariant>(d->FCalcCount);
    d->FModified = false;
    d->FState = dsBrowse;
    if (inserted) {
        d->FInsertRow = -1;
        d->SetCurrentIndex(d->FInsertPrevCurrent);
        d->FBof = d->FCurrent <= 0;
        d->FEof = d->FView.empty();
    }
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    d->DoEvent(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    if (d->FState == dsInsert) {
        Cancel();
        return;
    }
    if (d->FView.empty())
        DatabaseError(msg::DataSetEmpty, this);
    d->CheckCanModify();
    if (d->FState == dsEdit) {
        d->FEditBuf.clear();
        d->FOldBuf.clear();
        d->FModified = false;
        d->FState = dsBrowse;
        DataEvent(deUpdateState);
    }
    d->DoEvent(BeforeDelete);
    d->DoBeforeScroll();
    const TRecordId id = CurrentRecordId();
    InternalDelete(d->FStore->Values(id));
    d->FStore->Remove(id, this);
    d->FCalcCache.remove(id);
    d->ViewRecordRemoved(d->FCurrent);
    DataEvent(deDataSetChange);
    d->DoEvent(AfterDelete);
    d->DoAfterScroll();
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (d->FState == dsEdit || d->FState == dsInsert) {
        UpdateRecord();
        if (d->FModified)
            Post();
        else
            Cancel();
    }
}

// ---------------------------------------------------------------- whole records

void TDataSet::SetFields(const QVariantList& values)
{
    for (int i = 0; i < values.size() && i < FieldCount(); ++i)
        Fields(i)->SetValue(values[i]);
}

namespace {

// The values of a record just begun, posted; a value or a post that fails leaves no half record.
void FillAndPost(TDataSet& ADataSet, const QVariantList& AValues)
{
    try {
        ADataSet.SetFields(AValues);
        ADataSet.Post();
    } catch (...) {
        ADataSet.Cancel();
        throw;
    }
}

} // namespace

void TDataSet::InsertRecord(const QVariantList& values)
{
    Insert();
    FillAndPost(*this, values);
}

void TDataSet::AppendRecord(const QVariantList& values)
{
    Append();
    FillAndPost(*this, values);
}

void TDataSet::ClearFields()
{
    if (d->FState != dsEdit && d->FState != dsInsert)
        DatabaseError(msg::NotEditing, this);
    for (TField* f : d->FFields)
        if (f->FieldKind() == fkData && !f->ReadOnly())
            f->SetValue(QVariant());
}

bool TDataSet::Modified() const { return d->FModified; }

TUpdateStatus TDataSet::UpdateStatus() const
{
    if (d->FState == dsInsert)
        return usInserted;
    const TRecordId id = CurrentRecordId();
    return id == NoRecord || !d->FStore ? usUnmodified : d->FStore->UpdateStatus(id);
}
