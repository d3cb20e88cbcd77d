#include "data/KvCDSTable.h"

#include "data/KvCDSSession.h"
#include "framework/core/Exception.h"

#include <QTimer>

namespace {

// The records of a buffer filled by a tunnel, as value lists in the order of ADefs.
QList<TRecordValues> ReadRecords(TClientDataSet& ABuffer, const TFieldDefs& ADefs)
{
    QList<TRecordValues> out;
    if (!ABuffer.Active())
        return out;
    QVector<TField*> map(ADefs.Count(), nullptr);
    for (int i = 0; i < ADefs.Count(); ++i)
        map[i] = ABuffer.FindField(ADefs[i].Name());
    ABuffer.SetFiltered(false);
    ABuffer.First();
    while (!ABuffer.Eof()) {
        TRecordValues values(ADefs.Count());
        for (int i = 0; i < ADefs.Count(); ++i)
            if (map[i])
                values[i] = map[i]->Value();
        out.append(values);
        ABuffer.Next();
    }
    return out;
}

// An empty buffer shaped like ADefs.
void PrepareBuffer(TClientDataSet& ABuffer, const TFieldDefs& ADefs)
{
    ABuffer.FieldDefs() = ADefs;
    ABuffer.CreateDataSet();
}

bool GreaterValue(const QVariant& A, const QVariant& B)
{
    bool okA = false, okB = false;
    const double a = A.toDouble(&okA);
    const double b = B.toDouble(&okB);
    if (okA && okB && A.typeId() != QMetaType::QString)
        return a > b;
    return A.toString() > B.toString();
}

QVariant MaxOver(TDataSet* ADataSet, const QString& AFieldName)
{
    TField* f = ADataSet->FieldByName(AFieldName);
    QVariant best;
    const int rows = ADataSet->ViewRowCount() - (ADataSet->IsInsertRow(ADataSet->CurrentRow()) ? 1 : 0);
    for (int row = 0; row < rows; ++row) {
        if (ADataSet->IsInsertRow(row))
            continue;
        const QVariant v = ADataSet->RecordValue(row, f);
        if (!v.isValid() || v.isNull())
            continue;
        if (!best.isValid() || GreaterValue(v, best))
            best = v;
    }
    return best;
}

} // namespace

// ---- TKvCDSTable ----

TKvCDSTable::TKvCDSTable(QObject* AOwner) : TClientDataSet(AOwner), FCDSSession(CDSSession()) {}

TKvCDSTable::~TKvCDSTable() { Close(); }

bool TKvCDSTable::ServerMode() const { return FDatabase && FDatabase->Mode() == cdsServer; }

TKvCDSDatabase* TKvCDSTable::FindDatabase()
{
    TKvCDSSession* session = FCDSSession ? FCDSSession.data() : CDSSession();
    TKvCDSDatabase* db = session->GetDatabaseByName(FDatabaseName);
    if (!db)
        throw EKvException(KvCDSMsg::DatabaseNotFound.arg(FDatabaseName));
    FDatabase = db;
    return db;
}

void TKvCDSTable::CreateTable()
{
    Close();
    TKvCDSDatabase* db = FindDatabase();
    if (db->Mode() == cdsLocal) {
        FDBDataset = db->GetDataSetByName(FTableName);
        if (!FDBDataset->Active())
            FDBDataset->Open();
        CloneCursor(FDBDataset, false);
        return;
    }
    TClientDataSet buffer;
    db->InitTable(&buffer, FTableName);
    FieldDefs() = buffer.FieldDefs();
}

void TKvCDSTable::InternalOpen()
{
    if (!FDatabase)
        FindDatabase();
    FNeedLoad = ServerMode();
    if (FNeedLoad && FieldDefs().IsEmpty()) {
        TClientDataSet buffer;
        FDatabase->InitTable(&buffer, FTableName);
        FieldDefs() = buffer.FieldDefs();
    }
    TClientDataSet::InternalOpen();
}

int TKvCDSTable::InternalFetch(int ACount)
{
    if (!FNeedLoad || !ServerMode())
        return TClientDataSet::InternalFetch(ACount);
    FNeedLoad = false;
    FLoadFlag = true;
    TClientDataSet buffer;
    try {
        PrepareBuffer(buffer, FieldDefs());
        FDatabase->LoadTableData(&buffer, FTableName);
    } catch (...) {
        // A load that fails part-way (the service's error after some records, a stop) leaves
        // the records read so far.
        for (const TRecordValues& r : ReadRecords(buffer, FieldDefs()))
            AppendRecordValues(r);
        FLoadFlag = false;
        throw;
    }
    const QList<TRecordValues> records = ReadRecords(buffer, FieldDefs());
    for (const TRecordValues& r : records)
        AppendRecordValues(r);
    const int count = int(records.size());
    FLoadFlag = false;
    return count;
}

void TKvCDSTable::InternalPost(const TRecordValues& AOldRec, TRecordValues& ANewRec, bool AInserted)
{
    if (ServerMode() && !FLoadFlag) {
        if (AInserted)
            FDatabase->InsertTableData(this, FTableName);
        else
            FDatabase->UpdateTableData(this, FTableName);
        // The service may have filled in keys and defaults: they are read into the record.
        for (int i = 0; i < FieldCount(); ++i) {
            TField* f = Fields(i);
            if (f->FieldKind() != fkData)
                continue;
            const int column = FieldDefs().IndexOf(f->FieldName());
            if (column >= 0 && column < ANewRec.size())
                ANewRec[column] = f->Value();
        }
        // The refresh that the save brings right after the post keeps the record as the service
        // returned it. Once the program waits for the user again, every refresh reads the table
        // anew: a refresh the user asks for after an edit is never swallowed.
        FEnableRefresh = false;
        QTimer::singleShot(0, this, [this] { FEnableRefresh = true; });
    }
    TClientDataSet::InternalPost(AOldRec, ANewRec, AInserted);
}

void TKvCDSTable::InternalDelete(const TRecordValues& ARec)
{
    if (ServerMode() && !FLoadFlag)
        FDatabase->DeleteTableData(this, FTableName);
    TClientDataSet::InternalDelete(ARec);
}

void TKvCDSTable::InternalRefresh()
{
    if (!ServerMode())
        return TClientDataSet::InternalRefresh();
    if (!FEnableRefresh) {
        FEnableRefresh = true;
        return;
    }
    ClearRecords();
    FNeedLoad = true;
    SetAllFetched(false);
}

QVariant TKvCDSTable::MaxFieldValue(const QString& AFieldName)
{
    if (!ServerMode() && FDBDataset) {
        if (!FDBDataset->Active())
            FDBDataset->Open();
        return MaxOver(FDBDataset, AFieldName);
    }
    if (!Active())
        return QVariant();
    return MaxOver(this, AFieldName);
}

void TKvCDSTable::SetFilterText(const QString& AValue)
{
    if (Active() && Filtered()) {
        SetFiltered(false);
        SetFilter(AValue);
        SetFiltered(true);
    } else {
        SetFilter(AValue);
    }
}

// ---- TKvCDSQuery ----

TKvCDSQuery::TKvCDSQuery(QObject* AOwner) : TClientDataSet(AOwner), FCDSSession(CDSSession()) {}

TKvCDSQuery::~TKvCDSQuery() { Close(); }

bool TKvCDSQuery::ServerMode() const { return FDatabase && FDatabase->Mode() == cdsServer; }

void TKvCDSQuery::SetSQL(const QStringList& AValue)
{
    Close();
    FSQL = AValue;
}

void TKvCDSQuery::SetDatabaseName(const QString& AValue)
{
    if (AValue == FDatabaseName)
        return;
    FDatabaseName = AValue;
    TKvCDSSession* session = FCDSSession ? FCDSSession.data() : CDSSession();
    FDatabase = session->GetDatabaseByName(AValue);
}

void TKvCDSQuery::SetCDSSession(TKvCDSSession* AValue)
{
    FCDSSession = AValue;
    TKvCDSSession* session = FCDSSession ? FCDSSession.data() : CDSSession();
    FDatabase = session->GetDatabaseByName(FDatabaseName);
}

void TKvCDSQuery::SetFilterText(const QString& AValue)
{
    if (Active() && Filtered()) {
        SetFiltered(false);
        SetFilter(AValue);
        SetFiltered(true);
    } else {
        SetFilter(AValue);
    }
}

void TKvCDSQuery::InternalOpen()
{
    if (!FDatabase) {
        TKvCDSSession* session = FCDSSession ? FCDSSession.data() : CDSSession();
        FDatabase = session->GetDatabaseByName(FDatabaseName);
        if (!FDatabase)
            throw EKvException(KvCDSMsg::DatabaseNotFound.arg(FDatabaseName));
    }
    FNeedLoad = ServerMode();
    if (FNeedLoad && !FLoadFlag) {
        FLoadFlag = true;
        try {
            TClientDataSet buffer;
            FDatabase->InitQuery(&buffer, FSQL.join(QLatin1String("\r\n")));
            FieldDefs() = buffer.FieldDefs();
        } catch (...) {
            FLoadFlag = false;
            throw;
        }
        FLoadFlag = false;
    }
    TClientDataSet::InternalOpen();
}

int TKvCDSQuery::InternalFetch(int ACount)
{
    if (!FNeedLoad || !ServerMode())
        return TClientDataSet::InternalFetch(ACount);
    FNeedLoad = false;
    TClientDataSet buffer;
    try {
        PrepareBuffer(buffer, FieldDefs());
        FDatabase->LoadQueryData(&buffer, FSQL.join(QLatin1String("\r\n")));
    } catch (...) {
        // What was read before the failure stays, as for a table.
        for (const TRecordValues& r : ReadRecords(buffer, FieldDefs()))
            AppendRecordValues(r);
        throw;
    }
    const QList<TRecordValues> records = ReadRecords(buffer, FieldDefs());
    for (const TRecordValues& r : records)
        AppendRecordValues(r);
    return int(records.size());
}

void TKvCDSQuery::InternalRefresh()
{
    if (!ServerMode())
        return TClientDataSet::InternalRefresh();
    if (!FEnableRefresh) {
        FEnableRefresh = true;
        return;
    }
    ClearRecords();
    FNeedLoad = true;
    SetAllFetched(false);
}

bool TKvCDSQuery::InternalCanModify() const { return !ServerMode() && TClientDataSet::InternalCanModify(); }
