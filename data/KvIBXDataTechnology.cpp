#include "data/KvIBXDataTechnology.h"

#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/db/DatabaseError.h"
#include "framework/text/StringList.h"

#include <QRegularExpression>

namespace {

const QStringList kReadParams = {QStringLiteral("read"), QStringLiteral("read_committed"),
                                 QStringLiteral("rec_version"), QStringLiteral("nowait")};

// Commits a statement's own transaction whatever happened: it only read, and after a failed read
// the read's error is the one to report, so a failed commit is logged.
void CommitQuietly(TIBTransaction* t)
{
    try {
        if (t && t->InTransaction())
            t->Commit();
    } catch (const std::exception& e) {
        qCWarning(lcFirebird).noquote() << "Read transaction not committed:" << ExceptionMessage(e);
    }
}

QString AliasName(const QString& field)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
    if (plain.match(field).hasMatch())
        return field;
    QString q = field;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

TKvIBXDataTechnology::TKvIBXDataTechnology(QObject* AOwner) : TKvDataTechnology(AOwner)
{
    FBehaviour.MakesDataSets = true;
    FBehaviour.SqlQueries = true;
    FBehaviour.EditsBySqlTexts = true;
    FBehaviour.RefreshAsksParameters = true;
    FBehaviour.RefreshReappliesChangedSql = true;
    FBehaviour.NextNumber = true;
}

void TKvIBXDataTechnology::BindConnection(QObject* AConnection)
{
    TIBDatabase* db = nullptr;
    if (AConnection) {
        db = qobject_cast<TIBDatabase*>(AConnection);
        if (!db)
            throw EKvException(QStringLiteral("Не верный тип подключения. Ожидался IBX"));
    }
    SetIBDatabase(db);
}

void TKvIBXDataTechnology::FetchAllRows(TDataSet* ADataSet)
{
    if (qobject_cast<TIBQuery*>(ADataSet))
        ADataSet->FetchMore(-1);
}

void TKvIBXDataTechnology::FinishPrepare(TDataSet* AEditDataSet)
{
    if (auto* ed = qobject_cast<TIBDataSet*>(AEditDataSet))
        if (ed->Transaction() && ed->Transaction()->InTransaction())
            ed->Transaction()->Rollback();
}

void TKvIBXDataTechnology::SetEditSQLTexts(TDataSet* AEditDataSet, const TKvEditSQLTexts& ATexts)
{
    auto* ed = qobject_cast<TIBDataSet*>(AEditDataSet);
    if (!ed)
        return;
    ed->SelectSQL().SetText(ATexts.Select);
    ed->RefreshSQL().SetText(ATexts.Refresh);
    ed->InsertSQL().SetText(ATexts.Insert);
    ed->ModifySQL().SetText(ATexts.Modify);
    ed->DeleteSQL().SetText(ATexts.Delete);
}

ISqlConnection* TKvIBXDataTechnology::ScriptConnection(QObject* AConnection, const QString&)
{
    auto* db = qobject_cast<TIBDatabase*>(AConnection);
    return db ? db->Connection() : nullptr;
}

TKvIBXDataTechnology::~TKvIBXDataTechnology()
{
    if (FIBTableTransaction && FIBTableTransaction->InTransaction()) {
        try {
            FIBTableTransaction->Rollback();
        } catch (const std::exception& e) {
            qCWarning(lcFirebird).noquote() << "Table transaction not rolled back:" << ExceptionMessage(e);
        }
    }
}

QString TKvIBXDataTechnology::FieldInfoSQL()
{
    return QStringLiteral(
        "SELECT TRIM(TRAILING FROM R.RDB$FIELD_NAME) AS FIELD_NAME, R.RDB$FIELD_POSITION AS FIELD_POSITION,\r\n"
        "CASE WHEN F.RDB$COMPUTED_BLR IS NOT NULL THEN 1 ELSE 0 END AS IS_COMPUTED,\r\n"
        "CASE WHEN COALESCE(R.RDB$DEFAULT_VALUE, F.RDB$DEFAULT_VALUE) IS NOT NULL THEN 1 ELSE 0 END AS HAS_DEFAULT,\r\n"
        "CASE WHEN COALESCE(F.RDB$NULL_FLAG, R.RDB$NULL_FLAG) = 1 THEN 1 ELSE 0 END AS IS_NOTNULL,\r\n"
        "CASE WHEN R.RDB$DEFAULT_VALUE IS NOT NULL AND CHAR_LENGTH(R.RDB$DEFAULT_VALUE) <= 255 "
        "THEN SUBSTRING(CAST(R.RDB$DEFAULT_SOURCE AS VARCHAR(255)) FROM 9)\r\n"
        "WHEN R.RDB$DEFAULT_VALUE IS NULL AND F.RDB$DEFAULT_VALUE IS NOT NULL AND CHAR_LENGTH(F.RDB$DEFAULT_VALUE) <= 255 "
        "THEN SUBSTRING(CAST(F.RDB$DEFAULT_SOURCE AS VARCHAR(255)) FROM 9)\r\n"
        "ELSE NULL END AS DEFAULT_EXPR\r\n"
        "FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON R.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME\r\n"
        "WHERE R.RDB$RELATION_NAME = :RELATION_NAME ORDER BY R.RDB$FIELD_POSITION");
}

TIBDatabase* TKvIBXDataTechnology::CheckDatabase() const
{
    if (!FIBDatabase)
        throw EDatabaseError(KvTechnologyMsg::NoDatabase);
    return FIBDatabase;
}

TIBTransaction* TKvIBXDataTechnology::TableTransaction()
{
    if (FIBTransaction)
        return FIBTransaction;
    if (!FIBTableTransaction) {
        FIBTableTransaction = new TIBTransaction(this);
        FIBTableTransaction->SetDefaultAction(taRollback);
        FIBTableTransaction->Params().SetText(QStringLiteral("read_committed\r\nrec_version\r\nnowait"));
    }
    if (FIBTableTransaction->DefaultDatabase() != FIBDatabase && !FIBTableTransaction->InTransaction())
        FIBTableTransaction->SetDefaultDatabase(FIBDatabase);
    return FIBTableTransaction;
}

TIBTransaction* TKvIBXDataTechnology::NewReadTransaction(QObject* AOwner)
{
    auto* t = new TIBTransaction(AOwner);
    t->SetDefaultAction(taRollback);
    t->Params().SetText(kReadParams.join(QStringLiteral("\r\n")));
    t->SetDefaultDatabase(FIBDatabase);
    return t;
}

bool TKvIBXDataTechnology::IsIBXDataSet(TDataSet* ADataSet)
{
    return qobject_cast<TIBTable*>(ADataSet) || qobject_cast<TIBQuery*>(ADataSet) || qobject_cast<TIBDataSet*>(ADataSet);
}

TIBTransaction* TKvIBXDataTechnology::TransactionOf(TDataSet* ADataSet)
{
    if (auto* t = qobject_cast<TIBTable*>(ADataSet))
        return t->Transaction();
    if (auto* q = qobject_cast<TIBQuery*>(ADataSet))
        return q->Transaction();
    if (auto* d = qobject_cast<TIBDataSet*>(ADataSet))
        return d->Transaction();
    return nullptr;
}

// ---- Data sets ------------------------------------------------------------------------------

TDataSet* TKvIBXDataTechnology::CreateTable(const QString&, const QString& ATableName)
{
    TIBDatabase* db = CheckDatabase();
    auto* table = new TIBTable(DataSetOwner());
    table->SetDatabase(db);
    table->SetTransaction(TableTransaction());
    table->SetTableName(ATableName);
    table->SetForcedRefresh(true);
    return table;
}

TDataSet* TKvIBXDataTechnology::CreateQuery(const QString& ASqlText)
{
    TIBDatabase* db = CheckDatabase();
    auto* query = new TKvIBQuery(DataSetOwner());
    query->SetDatabase(db);
    if (FIBTransaction) {
        query->SetTransaction(FIBTransaction);
    } else {
        TIBTransaction* t = NewReadTransaction(query);
        query->SetTransaction(t);
        t->StartTransaction();
    }
    query->SetSQL(ASqlText);
    return query;
}

TDataSet* TKvIBXDataTechnology::CreateQueryWithSameTransaction(const QString& ASqlText, TDataSet* ADataSetMaket)
{
    TIBDatabase* db = CheckDatabase();
    auto* query = new TKvIBQuery(DataSetOwner());
    query->SetDatabase(db);
    if (IsIBXDataSet(ADataSetMaket))
        query->SetTransaction(TransactionOf(ADataSetMaket));
    query->SetSQL(ASqlText);
    return query;
}

TDataSet* TKvIBXDataTechnology::CreateEditDataSet()
{
    TIBDatabase* db = CheckDatabase();
    auto* set = new TIBDataSet(DataSetOwner());
    set->SetDatabase(db);
    set->SetTransaction(TableTransaction());
    return set;
}

void TKvIBXDataTechnology::SetTableIndex(const QString& AIndexField, TDataSet* ADataSet)
{
    if (auto* table = qobject_cast<TIBTable*>(ADataSet))
        table->SetIndexFieldNames(AIndexField);
}

// ---- Parameters -----------------------------------------------------------------------------

void TKvIBXDataTechnology::SetParamValue(TDataSet* ADataSet, int AParamIndex, const QVariant& AValue)
{
    DoSetParamValue(qobject_cast<TKvIBQuery*>(ADataSet), AParamIndex, AValue);
}

void TKvIBXDataTechnology::SetParamByNameValue(TDataSet* ADataSet, const QString& AParamName, const QVariant& AValue)
{
    DoSetParamByNameValue(qobject_cast<TKvIBQuery*>(ADataSet), AParamName, AValue);
}

QString TKvIBXDataTechnology::GetParamByNameValueAsString(TDataSet* ADataSet, const QString& AParamName)
{
    return DoGetParamByNameValueAsString(qobject_cast<TKvIBQuery*>(ADataSet), AParamName);
}

void TKvIBXDataTechnology::SetParamByNameString(TDataSet* ADataSet, const QString& AParamName,
                                                const QString& AParamValue, bool ANullIfEmpty)
{
    DoSetParamByNameString(qobject_cast<TKvIBQuery*>(ADataSet), AParamName, AParamValue, ANullIfEmpty);
}

int TKvIBXDataTechnology::GetParamCount(TDataSet* ADataSet)
{
    return DoGetParamCount(qobject_cast<TKvIBQuery*>(ADataSet));
}

void TKvIBXDataTechnology::FillParamNames(TDataSet* ADataSet, TStringList* AParamNames)
{
    DoFillParamNames(qobject_cast<TKvIBQuery*>(ADataSet), AParamNames, true);
}

// ---- Catalog --------------------------------------------------------------------------------

void TKvIBXDataTechnology::GetFieldNames(const QString& ATableName, TStringList* AList)
{
    if (!AList)
        return;
    AList->Clear();
    if (FIBDatabase)
        AList->AddStrings(FIBDatabase->GetFieldNames(ATableName));
}

void TKvIBXDataTechnology::GetTableNames(TStringList* AList)
{
    if (!AList)
        return;
    AList->Clear();
    if (FIBDatabase)
        AList->AddStrings(FIBDatabase->GetTableNames(false));
}

QList<TKvIBXDataTechnology::TFieldInfoRow> TKvIBXDataTechnology::ReadFieldInfo(const QString& ATableName)
{
    TIBDatabase* db = CheckDatabase();
    if (!FFieldInfoQuery) {
        FFieldInfoQuery = new TIBSQL(this);
        FFieldInfoQuery->SQL().SetText(FieldInfoSQL());
    }
    TIBTransaction* t = FFieldInfoQuery->Transaction();
    if (FFieldInfoQuery->Database() != db || !t || t->parent() != FFieldInfoQuery) {
        FFieldInfoQuery->SetDatabase(db);
        delete (t && t->parent() == FFieldInfoQuery ? t : nullptr);
        FFieldInfoQuery->SetTransaction(NewReadTransaction(FFieldInfoQuery));
        t = FFieldInfoQuery->Transaction();
    }
    QList<TFieldInfoRow> rows;
    try {
        if (!t->InTransaction())
            t->StartTransaction();
        if (!FFieldInfoQuery->Prepared())
            FFieldInfoQuery->Prepare();
        FFieldInfoQuery->ParamByName(QStringLiteral("RELATION_NAME")).SetAsString(ATableName);
        FFieldInfoQuery->ExecQuery();
        while (!FFieldInfoQuery->Eof()) {
            TFieldInfoRow r;
            r.FieldName = FFieldInfoQuery->FieldByName(QStringLiteral("FIELD_NAME")).AsString();
            r.Position = FFieldInfoQuery->FieldByName(QStringLiteral("FIELD_POSITION")).AsInteger();
            r.IsComputed = FFieldInfoQuery->FieldByName(QStringLiteral("IS_COMPUTED")).AsInteger() == 1;
            r.HasDefault = FFieldInfoQuery->FieldByName(QStringLiteral("HAS_DEFAULT")).AsInteger() == 1;
            r.IsNotNull = FFieldInfoQuery->FieldByName(QStringLiteral("IS_NOTNULL")).AsInteger() == 1;
            const TIBXSQLVAR expr = FFieldInfoQuery->FieldByName(QStringLiteral("DEFAULT_EXPR"));
            r.DefaultExprNull = expr.IsNull();
            r.DefaultExpr = expr.AsString().trimmed();
            rows.append(r);
            FFieldInfoQuery->Next();
        }
        FFieldInfoQuery->Close();
    } catch (...) {
        FFieldInfoQuery->Close();
        CommitQuietly(t);
        throw;
    }
    CommitQuietly(t);
    return rows;
}

void TKvIBXDataTechnology::FillFieldInfoList(const QString& ATableName, TKvTableFieldInfoList* AFieldInfoList)
{
    if (!AFieldInfoList)
        return;
    AFieldInfoList->Clear();
    for (const TFieldInfoRow& r : ReadFieldInfo(ATableName)) {
        TKvTableFieldInfo* info = AFieldInfoList->Add();
        info->RelationName = ATableName;
        info->FieldName = r.FieldName;
        info->Position = r.Position;
        info->IsNotNull = r.IsNotNull;
        info->IsComputed = r.IsComputed;
        info->HasDefaultValue = r.HasDefault;
        info->DefaultExpr = r.DefaultExprNull ? QString() : r.DefaultExpr;
    }
}

QString TKvIBXDataTechnology::DefaultQueryKey(TDataSet* ADataSet)
{
    const QString name = ADataSet->Name().isEmpty()
                             ? QStringLiteral("0x%1").arg(quintptr(ADataSet), 0, 16)
                             : ADataSet->Name();
    return name + QStringLiteral("IBDefaultQuery");
}

TIBSQL* TKvIBXDataTechnology::DefaultQuery(TDataSet* ADataSet) const
{
    return ADataSet ? FDefaultQueries.value(DefaultQueryKey(ADataSet)) : nullptr;
}

void TKvIBXDataTechnology::SetTableFieldProperties(TDataSet* ADataSet)
{
    // A table set names its table; the editable set of a QUERYTABLE source edits the source's
    // main table, the last one configured.
    QString tableName;
    auto* table = qobject_cast<TCustomSQLDataSet*>(ADataSet);
    if (auto* t = qobject_cast<TIBTable*>(ADataSet))
        tableName = t->TableName();
    else if (qobject_cast<TIBDataSet*>(ADataSet) && MetaData() && !MetaData()->TechnologyTables().isEmpty())
        tableName = MetaData()->TechnologyTables().last().TableName;
    if (!table || tableName.trimmed().isEmpty())
        return;
    QStringList defaults;
    for (const TFieldInfoRow& r : ReadFieldInfo(tableName.trimmed())) {
        // A column the set has no field for gets one from the set's own description of it,
        // hidden: its server default and its being required reach the record all the same.
        TField* field = table->FindField(r.FieldName);
        if (!field) {
            const int def = table->FieldDefs().IndexOf(r.FieldName);
            if (def < 0)
                continue; // a set that does not describe the column cannot hold it
            field = table->FieldDefs().Items(def).CreateField(table);
            field->SetVisible(false);
        }
        if (r.HasDefault) {
            field->SetDefaultExpression(r.DefaultExpr);
            if (!r.DefaultExprNull && !r.DefaultExpr.isEmpty())
                defaults << r.DefaultExpr + QStringLiteral(" AS ") + AliasName(r.FieldName);
        }
        field->SetRequired(r.IsNotNull && !r.HasDefault);
        // A computed column keeps the server's value: read-only, never written. It stays a field
        // of the record: a calculated field of this set holds a value of the set's own making
        // apart from the record, and would show the server's value empty.
        if (r.IsComputed)
            field->SetReadOnly(true);
    }
    if (defaults.isEmpty())
        return;
    const QString key = DefaultQueryKey(table);
    if (TIBSQL* existing = FDefaultQueries.value(key)) {
        existing->Close();
        existing->SQL().SetText(existing->SQL().Text()); // unprepared, the text stays
        return;
    }
    auto* query = new TIBSQL(this);
    query->SetDatabase(FIBDatabase);
    query->SetTransaction(NewReadTransaction(query));
    query->SQL().SetText(QStringLiteral("SELECT ") + defaults.join(QStringLiteral(", ")) + QStringLiteral(" FROM RDB$DATABASE"));
    FDefaultQueries.insert(key, query);
}

void TKvIBXDataTechnology::SetDefaultTableFields(TDataSet* ADataSet)
{
    if (!IsIBXDataSet(ADataSet) || ADataSet->State() != dsInsert)
        return;
    TIBSQL* query = DefaultQuery(ADataSet);
    if (!query)
        return;
    TIBTransaction* t = query->Transaction();
    try {
        if (t && !t->InTransaction())
            t->StartTransaction();
        if (!query->Prepared())
            query->Prepare();
        query->SetGoToFirstRecordOnExecute(true);
        query->ExecQuery();
        if (!query->Eof()) {
            for (int i = 0; i < query->FieldCount(); ++i) {
                const TIBXSQLVAR column = query->Fields(i);
                if (TField* field = ADataSet->FindField(column.Name()))
                    field->SetValue(column.Value());
            }
        }
        query->Close();
    } catch (...) {
        query->Close();
        CommitQuietly(t);
        throw;
    }
    CommitQuietly(t);
}

qint64 TKvIBXDataTechnology::GetNextSeqValue(TDataSet* ADataSet, const QString& ASequenceName)
{
    if (!qobject_cast<TIBTable*>(ADataSet) && !qobject_cast<TIBQuery*>(ADataSet))
        return 0;
    const QString name = CheckIdentifier(ASequenceName);
    const QString key = QStringLiteral("qryNextSequence") + name;
    TIBSQL* query = FSequenceQueries.value(key);
    if (!query) {
        query = new TIBSQL(this);
        query->SQL().SetText(QStringLiteral("SELECT NEXT VALUE FOR ") + name + QStringLiteral(" FROM RDB$DATABASE"));
        FSequenceQueries.insert(key, query);
    }
    TIBTransaction* t = TransactionOf(ADataSet);
    if (query->Database() != FIBDatabase.data())
        query->SetDatabase(CheckDatabase());
    if (query->Transaction() != t)
        query->SetTransaction(t);
    if (!query->Prepared())
        query->Prepare();
    query->ExecQuery();
    const qint64 value = query->Fields(0).AsInt64();
    query->Close();
    return value;
}

QString TKvIBXDataTechnology::GetQuerySQL(TDataSet* ADataSet)
{
    auto* query = qobject_cast<TIBQuery*>(ADataSet);
    return query ? query->SQL().Text() : QString();
}

bool TKvIBXDataTechnology::SetQuerySQL(TDataSet* ADataSet, const QString& ASqlText)
{
    return DoSetQuerySQL(qobject_cast<TKvIBQuery*>(ADataSet), ASqlText);
}

void TKvIBXDataTechnology::SetReadonlyDataSet(TDataSet* ADataSet, bool AReadOnly)
{
    if (auto* table = qobject_cast<TIBTable*>(ADataSet))
        table->SetReadOnly(AReadOnly);
}

// ---- Transactions ---------------------------------------------------------------------------

void TKvIBXDataTechnology::StartTransactionForDataSet(TDataSet* ADataSet)
{
    if (FIBTableTransaction && !FIBTableTransaction->InTransaction() && IsIBXDataSet(ADataSet)
        && TransactionOf(ADataSet) == FIBTableTransaction)
        FIBTableTransaction->StartTransaction();
}

void TKvIBXDataTechnology::RollbackForDataSet(TDataSet* ADataSet)
{
    if (!IsIBXDataSet(ADataSet))
        return;
    TIBTransaction* t = TransactionOf(ADataSet);
    if (t && t != FIBTransaction && t->InTransaction())
        t->Rollback();
}

void TKvIBXDataTechnology::RestartTransactionForDataSet(TDataSet* ADataSet)
{
    if (FIBTransaction)
        return;
    auto* query = qobject_cast<TIBQuery*>(ADataSet);
    if (!query)
        return;
    TIBTransaction* t = query->Transaction();
    if (t && t->InTransaction()) {
        t->Commit();
        t->StartTransaction();
    }
}

void TKvIBXDataTechnology::StartTransaction()
{
    if (FIBTableTransaction && !FIBTableTransaction->InTransaction())
        FIBTableTransaction->StartTransaction();
}

void TKvIBXDataTechnology::Commit()
{
    if (FIBTransaction && FIBTransaction->InTransaction())
        FIBTransaction->Commit();
    if (FIBTableTransaction && FIBTableTransaction->InTransaction()) {
        if (MetaData() && MetaData()->TechnologyDataType().compare(QLatin1String("QUERYTABLE"), Qt::CaseInsensitive) == 0)
            FIBTableTransaction->Commit();
        else
            FIBTableTransaction->CommitRetaining();
    }
}

void TKvIBXDataTechnology::Rollback()
{
    if (FIBTransaction && FIBTransaction->InTransaction())
        FIBTransaction->Rollback();
    if (FIBTableTransaction && FIBTableTransaction->InTransaction()) {
        if (MetaData() && MetaData()->TechnologyDataType().compare(QLatin1String("QUERYTABLE"), Qt::CaseInsensitive) == 0)
            FIBTableTransaction->Rollback();
        else
            FIBTableTransaction->RollbackRetaining();
    }
}

TKvQueryBuilder* TKvIBXDataTechnology::CreateQueryBuilder()
{
    return new TKvQueryBuilder(this, stSQL92);
}
