#include "framework/db/firebird/IBDataSets.h"

#include "framework/core/FrameworkMessages.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/db/sql/SqlValues.h"

// ---------------------------------------------------------------------------------------------

TIBTransaction* TIBBinding::Transaction() const
{
    if (FTransaction)
        return FTransaction;
    return FDatabase ? FDatabase->DefaultTransaction() : nullptr;
}

void TIBBinding::SetTransaction(TIBTransaction* t, TDataSet* owner)
{
    if (owner && FTransaction)
        FTransaction->RemoveDataSet(owner);
    FTransaction = t;
    if (owner && t)
        t->AddDataSet(owner);
    if (t && !FDatabase)
        FDatabase = t->DefaultDatabase();
}

void TIBBinding::Forget(TDataSet* owner)
{
    if (FTransaction)
        FTransaction->RemoveDataSet(owner);
    if (FDatabase && FDatabase->DefaultTransaction())
        FDatabase->DefaultTransaction()->RemoveDataSet(owner);
}

TFbConnection* TIBBinding::Connection() const
{
    if (!FDatabase)
        throw EDatabaseError(msg::SqlNotConnected);
    return FDatabase->Connection();
}

TFbTransaction* TIBBinding::Handle() const
{
    TIBTransaction* t = Transaction();
    if (!t)
        throw EDatabaseError(msg::SqlTransactionNotActive);
    return t->Handle();
}

// ---------------------------------------------------------------------------------------------

bool TIBDataSet::InternalCanModify() const
{
    return !ReadOnly() && (!FInsertSQL.Text().trimmed().isEmpty() || !FModifySQL.Text().trimmed().isEmpty()
                           || !FDeleteSQL.Text().trimmed().isEmpty());
}

qint64 TIBDataSet::RunWithRecord(const QString& sql, const TRecordValues& oldRec, const TRecordValues& newRec,
                                 QVariantList* outputs)
{
    TParams params;
    const TParsedSql parsed = params.ParseSQL(sql);
    for (int i = 0; i < params.Count(); ++i) {
        TParam& p = params.Items(i);
        QString name = p.Name();
        const TRecordValues* rec = &newRec;
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) && FieldDefs().IndexOf(name) < 0) {
            name = name.mid(4);
            rec = &oldRec;
        }
        const int col = FieldDefs().IndexOf(name);
        if (col < 0)
            throw EDatabaseError(msg::FieldNotFound.arg(name), sql);
        const TFieldType t = FieldDefs()[col].DataType();
        p.SetDataType(t);
        p.SetValue(DriverValue(col < rec->size() ? rec->at(col) : QVariant(), t));
    }
    auto st = SqlConnection()->CreateStatement(SqlTransaction());
    st->Prepare(parsed.Sql);
    return st->Execute(params.BindValues(parsed), outputs);
}

TSqlColumns TIBDataSet::ReadRecord(const QString& sql, const TRecordValues& oldRec, const TRecordValues& newRec,
                                   QVariantList& out)
{
    out.clear();
    RunWithRecord(sql, oldRec, newRec, &out);
    if (out.isEmpty())
        return {};
    auto st = SqlConnection()->CreateStatement(SqlTransaction());
    TParams p;
    st->Prepare(p.ParseSQL(sql).Sql);
    return st->Describe();
}

void TIBDataSet::CheckUnchanged(const TRecordValues& oldRec)
{
    // The record as the server holds it now, read by the refresh statement: another workstation's
    // change since this set read it, or its deletion, stops the post instead of being written over.
    const QString refresh = FRefreshSQL.Text().trimmed();
    if (refresh.isEmpty())
        return;
    QVariantList out;
    const TSqlColumns cols = ReadRecord(refresh, oldRec, oldRec, out);
    if (out.isEmpty())
        throw EDatabaseError(msg::SqlRecordChanged, refresh, QString());
    for (int i = 0; i < cols.size() && i < out.size(); ++i) {
        const int col = FieldDefs().IndexOf(cols[i].Name);
        if (col < 0)
            continue;
        const TFieldType t = FieldDefs()[col].DataType();
        if (IsBlobType(t))
            continue; // a blob is read apart from its row; the other columns tell a change
        const QVariant was = col < oldRec.size() ? oldRec[col] : QVariant();
        const QVariant now = StoreValue(out[i], t);
        const bool wasNull = SqlValues::IsNull(was), nowNull = SqlValues::IsNull(now);
        if (wasNull != nowNull || (!wasNull && was != now))
            throw EDatabaseError(msg::SqlRecordChanged, refresh, QString());
    }
}

void TIBDataSet::InternalPost(const TRecordValues& oldRec, TRecordValues& newRec, bool inserted)
{
    const QString sql = (inserted ? FInsertSQL : FModifySQL).Text().trimmed();
    if (sql.isEmpty())
        throw EDatabaseError(msg::DataSetReadOnly);
    if (!inserted)
        CheckUnchanged(oldRec);
    const qint64 affected = RunWithRecord(sql, oldRec, newRec);
    // An update that finds no row: the record is gone since it was read.
    if (!inserted && affected == 0)
        throw EDatabaseError(msg::SqlRecordChanged, sql, QString());
    const QString refresh = FRefreshSQL.Text().trimmed();
    if (!refresh.isEmpty()) {
        QVariantList out;
        const TSqlColumns cols = ReadRecord(refresh, oldRec, newRec, out);
        for (int i = 0; i < cols.size() && i < out.size(); ++i) {
            const int col = FieldDefs().IndexOf(cols[i].Name);
            if (col >= 0)
                newRec[col] = StoreValue(out[i], FieldDefs()[col].DataType());
        }
    }
}

void TIBDataSet::InternalDelete(const TRecordValues& rec)
{
    const QString sql = FDeleteSQL.Text().trimmed();
    if (sql.isEmpty())
        throw EDatabaseError(msg::DataSetReadOnly);
    if (RunWithRecord(sql, rec, rec) == 0)
        throw EDatabaseError(msg::SqlRecordChanged, sql, QString());
}

void TIBStoredProc::ExecProc()
{
    ExecProcedure(FBinding.Connection(), FBinding.Handle(), FProcName, Params());
}

// ---------------------------------------------------------------------------------------------

bool TIBXSQLVAR::IsNull() const { return SqlValues::IsNull(FValue); }

QString TIBXSQLVAR::AsString() const
{
    if (IsNull())
        return QString();
    switch (FValue.metaType().id()) {
    case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
        return SqlValues::IsoText(FValue);
    default:
        return FValue.toString();
    }
}

qint64 TIBXSQLVAR::AsInt64() const { return IsNull() ? 0 : FValue.toLongLong(); }
double TIBXSQLVAR::AsDouble() const { return IsNull() ? 0.0 : FValue.toDouble(); }
bool TIBXSQLVAR::AsBoolean() const { return IsNull() ? false : FValue.toBool(); }
QByteArray TIBXSQLVAR::AsBlob() const { return IsNull() ? QByteArray() : SqlValues::Coerce(FValue, ftBlob).toByteArray(); }

double TIBXSQLVAR::AsDateTime() const
{
    if (IsNull())
        return 0;
    switch (FValue.metaType().id()) {
    case QMetaType::QDate: return SqlValues::FromQDate(FValue.toDate());
    case QMetaType::QTime: return SqlValues::FromQTime(FValue.toTime());
    case QMetaType::QDateTime: return SqlValues::FromQDateTime(FValue.toDateTime());
    default: return FValue.toDouble();
    }
}

TIBSQL::TIBSQL(QObject* owner) : TComponent(owner)
{
    FSQL.OnChange = [this](QObject*) { SQLChanged(); };
}

TIBSQL::~TIBSQL()
{
    FCursor.reset();
    FStatement.reset();
}

void TIBSQL::SQLChanged()
{
    Close();
    FStatement.reset();
    const QString text = FSQL.Text();
    FParsed = FParamCheck ? FParams.ParseSQL(text) : TParsedSql{text, {}, false};
}

void TIBSQL::Prepare()
{
    TFbConnection* c = FBinding.Connection();
    if (!FStatement || FSerial != c->Serial()) {
        FCursor.reset();
        FStatement = c->CreateStatement(FBinding.Handle());
        FSerial = c->Serial();
    }
    if (!FStatement->IsPrepared())
        FStatement->Prepare(FParsed.Sql);
}

void TIBSQL::ExecQuery()
{
    Close();
    Prepare();
    const QVariantList values = FParamCheck ? FParams.BindValues(FParsed) : QVariantList();
    if (FStatement->ReturnsRows()) {
        FCursor = FStatement->Open(values);
        FColumns = FCursor->Columns();
        FBof = true;
        FEof = false;
        if (FGoToFirst)
            Next();
    } else {
        FColumns = FStatement->Describe();
        FRowsAffected = FStatement->Execute(values);
    }
}

bool TIBSQL::Next()
{
    if (!FCursor) {
        FEof = true;
        FHasRow = false;
        return false;
    }
    if (!FCursor->Fetch(FRow)) {
        FCursor.reset();
        FEof = true;
        FHasRow = false;
        return false;
    }
    FHasRow = true;
    FBof = false;
    return true;
}

void TIBSQL::Close()
{
    FCursor.reset();
    FRow.clear();
    FHasRow = false;
    FEof = true;
    FBof = true;
}

TIBXSQLVAR TIBSQL::Fields(int i) const
{
    if (i < 0 || i >= FColumns.size())
        throw EDatabaseError(msg::ListIndexError.arg(i));
    return TIBXSQLVAR(FColumns[i].Name, FColumns[i].DataType, FHasRow ? FRow.value(i) : QVariant());
}

TIBXSQLVAR TIBSQL::FieldByName(const QString& name) const
{
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return Fields(i);
    throw EDatabaseError(msg::FieldNotFound.arg(name));
}
