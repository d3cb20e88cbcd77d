#include "framework/db/sql/CustomSQLDataSet.h"

#include "framework/db/RecordStore.h"

#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <utility>

#include "framework/core/FrameworkMessages.h"
#include "framework/core/Logging.h"
#include "framework/db/DataSource.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/LostConnection.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/db/sql/SqlValues.h"
#include "framework/text/FormatSettings.h"

#include <QRegularExpression>

namespace {

bool SameValue(const QVariant& a, const QVariant& b)
{
    const bool an = SqlValues::IsNull(a), bn = SqlValues::IsNull(b);
    if (an || bn)
        return an == bn;
    return a == b;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TCustomSQLDataSet::TCustomSQLDataSet(QObject* owner) : TDataSet(owner)
{
    SetPacketRecords(50); // about one screen of a grid
    FSQL.OnChange = [this](QObject*) { SQLChanged(); };
}

TCustomSQLDataSet::~TCustomSQLDataSet()
{
    FCursor.reset();
    FCache.clear();
    FStatement.reset();
}

void TCustomSQLDataSet::SetParamCheck(bool v)
{
    if (FParamCheck == v)
        return;
    FParamCheck = v;
    SQLChanged();
}

void TCustomSQLDataSet::SQLChanged()
{
    Close();
    FCursor.reset();
    FStatement.reset();
    FieldDefs().Clear();
    FParsedValid = false;
    const QString text = SQLText();
    if (FParamCheck) {
        FParsed = FParams.ParseSQL(text);
        FParsedValid = true;
    } else {
        FParams.Clear();
        FParsed = TParsedSql{text, {}, false};
        FParsedValid = true;
    }
}

void TCustomSQLDataSet::CheckConnection()
{
    ISqlConnection* c = SqlConnection();
    if (c->Serial() != FConnectionSerial) {
        FCursor.reset();
        FCache.clear();
        FStatement.reset();
        FConnectionSerial = c->Serial();
    }
}

ISqlStatement* TCustomSQLDataSet::PreparedStatement()
{
    CheckConnection();
    if (!FParsedValid) {
        const QString text = SelectText();
        FParsed = FParamCheck ? FParams.ParseSQL(text) : TParsedSql{text, {}, false};
        FParsedValid = true;
    }
    if (!FStatement) {
        FStatement = SqlConnection()->CreateStatement(SqlTransaction());
        FStatement->Prepare(FParsed.Sql);
    } else if (!FStatement->IsPrepared()) {
        FStatement->Prepare(FParsed.Sql);
    }
    return FStatement.get();
}

ISqlStatement* TCustomSQLDataSet::CachedStatement(const QString& sql)
{
    CheckConnection();
    auto it = FCache.find(sql);
    if (it != FCache.end())
        return it->get();
    std::shared_ptr<ISqlStatement> st(SqlConnection()->CreateStatement(SqlTransaction()).release());
    st->Prepare(sql);
    FCache.insert(sql, st);
    return st.get();
}

void TCustomSQLDataSet::DropStatements()
{
    FCursor.reset();
    FCache.clear();
    FStatement.reset();
}

void TCustomSQLDataSet::Prepare()
{
    PreparedStatement();
}

void TCustomSQLDataSet::Unprepare()
{
    Close();
    DropStatements();
}

QVariantList TCustomSQLDataSet::ExtraBindValues(const TParsedSql&)
{
    return {};
}

QVariantList TCustomSQLDataSet::BindValuesFor(const TParsedSql& parsed)
{
    if (!FParamCheck)
        return {};
    QVariantList values = FParams.BindValues(parsed);
    values += ExtraBindValues(parsed);
    return values;
}

bool TCustomSQLDataSet::ApplyMasterParams()
{
    TDataSource* src = MasterSource();
    TDataSet* master = src ? src->DataSet() : nullptr;
    if (!master || !master->Active() || !MasterFields().trimmed().isEmpty())
        return false;
    bool changed = false;
    for (int i = 0; i < FParams.Count(); ++i) {
        TParam& p = FParams.Items(i);
        TField* f = master->FindField(p.Name());
        if (!f)
            continue;
        QVariant v = master->IsEmpty() || master->State() == dsInsert ? QVariant() : f->Value();
        if (p.DataType() == ftUnknown)
            p.SetDataType(f->DataType());
        const QVariant before = p.Value();
        p.SetValue(v);
        if (!SameValue(before, p.Value()))
            changed = true;
    }
    return changed;
}

void TCustomSQLDataSet::MasterChanged()
{
    if (!MasterFields().trimmed().isEmpty()) {
        TDataSet::MasterChanged();
        return;
    }
    if (FReopening || !Active())
        return;
    if (ApplyMasterParams()) {
        FReopening = true;
        try {
            Close();
            Open();
        } catch (...) {
            FReopening = false;
            throw;
        }
        FReopening = false;
    }
}

void TCustomSQLDataSet::FillFieldDefs(const TSqlColumns& columns)
{
    FieldDefs().Clear();
    QSet<QString> used;
    for (const TSqlColumn& c : columns) {
        QString name = c.Name.isEmpty() ? QStringLiteral("COLUMN%1").arg(FieldDefs().Count() + 1) : c.Name;
        QString unique = name;
        for (int n = 1; used.contains(unique.toUpper()); ++n)
            unique = QStringLiteral("%1_%2").arg(name).arg(n);
        used.insert(unique.toUpper());
        TFieldType type = c.DataType == ftUnknown ? ftString : c.DataType;
        int size = c.Size;
        if ((type == ftString || type == ftFixedChar) && size <= 0)
            size = 255;
        TFieldDef& d = FieldDefs().Add(unique, type, size, c.Required && !c.AutoIncrement);
        d.SetPrecision(c.Precision);
    }
}

namespace {

// A value of the back end in the record store's form for a field of the type. A number that the
// field's integer type cannot hold is refused with the field named, never cut.
QVariant StoredValue(const QVariant& driverValue, TFieldType type, const QString& fieldName)
{
    if (SqlValues::IsNull(driverValue))
        return QVariant();
    QVariant result;
    if (ConvertToFieldType(driverValue, type, result))
        return result;
    // A whole number that the field's integer type cannot hold: refused, never cut to its low bits.
    const TValueKind kind = ValueKindOf(type);
    const int vt = driverValue.typeId();
    if ((kind == TValueKind::Int32 || kind == TValueKind::Int64)
        && (vt == QMetaType::LongLong || vt == QMetaType::ULongLong || vt == QMetaType::Int || vt == QMetaType::UInt
            || vt == QMetaType::Double)) {
        const bool narrow = kind == TValueKind::Int32;
        throw EDatabaseError(msg::FieldOutOfRange.arg(vt == QMetaType::Double ? FloatToStr(driverValue.toDouble())
                                                                              : driverValue.toString(),
                                                      fieldName,
                                                      QString::number(narrow ? std::numeric_limits<qint32>::min()
                                                                             : std::numeric_limits<qint64>::min()),
                                                      QString::number(narrow ? std::numeric_limits<qint32>::max()
                                                                             : std::numeric_limits<qint64>::max())));
    }
    return driverValue;
}

} // namespace

QVariant TCustomSQLDataSet::StoreValue(const QVariant& driverValue, TFieldType type) const
{
    return StoredValue(driverValue, type, QString());
}

QVariant TCustomSQLDataSet::DriverValue(const QVariant& storeValue, TFieldType type)
{
    if (SqlValues::IsNull(storeValue))
        return SqlValues::TypedNull(type);
    return SqlValues::Coerce(storeValue, type);
}

namespace {

bool SameTypes(const TFieldDefs& defs, const TSqlColumns& columns)
{
    for (int i = 0; i < defs.Count() && i < columns.size(); ++i)
        if (defs[i].DataType() != (columns[i].DataType == ftUnknown ? ftString : columns[i].DataType))
            return false;
    return true;
}

bool HasDataFields(const TDataSet* ds)
{
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (ds->Fields(i)->FieldKind() == fkData)
            return true;
    return false;
}

} // namespace

void TCustomSQLDataSet::InternalInitFieldDefs()
{
    ISqlStatement* st = PreparedStatement();
    FillFieldDefs(st->Describe());
}

void TCustomSQLDataSet::InternalOpen()
{
    ApplyMasterParams();
    ISqlStatement* st = PreparedStatement();
    FCursor = st->Open(BindValuesFor(FParsed));
    FCursorRows.clear();
    FColumns = FCursor->Columns();
    // Definitions described before any row was read (an undeclared column's type comes from the
    // rows) give way to the cursor's, unless fields of the set were made from them.
    if (FieldDefs().Count() != FColumns.size() || (!HasDataFields(this) && !SameTypes(FieldDefs(), FColumns)))
        FillFieldDefs(FColumns);
}

namespace {

// Puts a fetched row straight into the record store: values whose type already is the column's
// are written as they come, anything else goes through the data set's conversion.
class TStoreRowSink : public ISqlRowSink {
public:
    TStoreRowSink(TRecordStore& store, const TFieldDefs& defs,
                  std::function<QVariant(const QVariant&, TFieldType, const QString&)> convert)
        : FStore(store), FConvert(std::move(convert))
    {
        for (int i = 0; i < defs.Count(); ++i) {
            FTypes.push_back(defs[i].DataType());
            FKinds.push_back(ValueKindOf(defs[i].DataType()));
            FNames.push_back(defs[i].Name());
        }
    }
    // The record being filled; made on the first value of a row.
    TRecordId Row()
    {
        if (FRow == NoRecord)
            FRow = FStore.BeginRow();
        return FRow;
    }
    TRecordId Take()
    {
        const TRecordId id = Row();
        FRow = NoRecord;
        return id;
    }
    void Abandon()
    {
        if (FRow != NoRecord)
            FStore.AbandonRow(FRow);
        FRow = NoRecord;
    }

    void SetNull(int col) override
    {
        if (col < int(FKinds.size()))
            Row();
    }
    void SetInt64(int col, qint64 v) override
    {
        if (col >= int(FKinds.size()))
            return;
        const TValueKind k = FKinds[size_t(col)];
        if (k == TValueKind::Int64
            || (k == TValueKind::Int32 && v >= std::numeric_limits<qint32>::min()
                && v <= std::numeric_limits<qint32>::max()))
            FStore.SetInt64(Row(), col, v);
        else
            SetValue(col, QVariant(qlonglong(v)));
    }
    void SetDouble(int col, double v) override
    {
        if (col >= int(FKinds.size()))
            return;
        if (FKinds[size_t(col)] == TValueKind::Float)
            FStore.SetDouble(Row(), col, v);
        else
            SetValue(col, QVariant(v));
    }
    void SetUtf8(int col, const char* data, int size) override
    {
        if (col >= int(FKinds.size()))
            return;
        if (FKinds[size_t(col)] == TValueKind::String)
            FStore.SetUtf8(Row(), col, data, size_t(size));
        else
            SetValue(col, QVariant(QString::fromUtf8(data, size)));
    }
    void SetDate(int col, const QDate& d) override
    {
        if (col >= int(FKinds.size()))
            return;
        if (FKinds[size_t(col)] == TValueKind::DateTime)
            FStore.SetDouble(Row(), col, QDateToDateTime(d));
        else
            SetValue(col, QVariant(d));
    }
    void SetValue(int col, const QVariant& v) override
    {
        if (col >= int(FKinds.size()))
            return;
        const QVariant stored = FConvert(v, FTypes[size_t(col)], FNames[size_t(col)]);
        const TRecordId id = Row();
        if (stored.isValid() && !stored.isNull())
            FStore.SetValue(id, col, stored);
    }

private:
    TRecordStore& FStore;
    std::function<QVariant(const QVariant&, TFieldType, const QString&)> FConvert;
    std::vector<TFieldType> FTypes;
    std::vector<QString> FNames;
    std::vector<TValueKind> FKinds;
    TRecordId FRow = NoRecord;
};

} // namespace

int TCustomSQLDataSet::InternalFetch(int count)
{
    if (!Store())
        return 0;
    int fetched = 0;
    // A loss not made good yet is never an end of rows: every read says so, or reads on.
    if (FRowsChanged)
        std::rethrow_exception(FRowsChanged);
    if (FReadLost)
        ReadOnAfterLossOrTell();
    try {
        ReadRows(count, fetched);
    } catch (const std::exception& e) {
        // The rows not read yet went with a lost connection (a server that stopped, an attachment
        // made anew for another window): the reading goes on after the rows already read once the
        // connection is back, or the reader is told it cannot; never an end of rows.
        if (State() == dsOpening || FCursorRows.empty() || !KvIsLostConnection(e))
            throw;
        FReadLost = true;
        ReadOnAfterLossOrTell();
        ReadRows(count, fetched);
    }
    return fetched;
}

void TCustomSQLDataSet::ReadOnAfterLossOrTell()
{
    try {
        ReadOnAfterLoss();
    } catch (const std::exception& e) {
        // A server still away is asked again at the next read; rows found changed stay changed
        // until the user reads them anew.
        if (!KvIsLostConnection(e))
            FRowsChanged = std::current_exception();
        throw;
    }
    FReadLost = false;
}

void TCustomSQLDataSet::ReadRows(int count, int& fetched)
{
    // The rows read ahead at the last pause come first: they lie in the store already.
    fetched += Store()->EndHeldRows(count < 0 ? -1 : count - fetched, this);
    if ((count >= 0 && fetched >= count) || (!FCursor && !FAheadError))
        return;
    if (FAheadError) // a row read ahead failed: told where the reader reaches it
        std::rethrow_exception(std::exchange(FAheadError, nullptr));
    TStoreRowSink sink(*Store(), FieldDefs(),
                       [](const QVariant& v, TFieldType t, const QString& name) { return StoredValue(v, t, name); });
    try {
        while (count < 0 || fetched < count) {
            if (!FCursor->FetchInto(sink)) {
                sink.Abandon();
                FCursor.reset();
                break;
            }
            const TRecordId id = sink.Take();
            Store()->EndRow(id, this);
            FCursorRows.push_back(id);
            ++fetched;
        }
    } catch (...) {
        sink.Abandon();
        if (FCursor)
            FCursor->Pause(); // a row that failed holds nothing either
        throw;
    }
    if (!FCursor)
        return;
    // The rest is read when asked for, holding nothing until then; the rows the cursor wants read
    // first wait in the store.
    const int ahead = FCursor->ReadAhead();
    try {
        for (int held = 0; held < ahead; ++held) {
            if (!FCursor->FetchInto(sink)) {
                sink.Abandon();
                FCursor.reset();
                break;
            }
            const TRecordId id = sink.Take();
            Store()->HoldRow(id);
            FCursorRows.push_back(id);
        }
    } catch (...) {
        sink.Abandon();
        FAheadError = std::current_exception();
    }
    if (FCursor)
        FCursor->Pause();
}

void TCustomSQLDataSet::ReadOnAfterLoss()
{
    FCursor.reset();
    FAheadError = nullptr;
    // A server still away fails here, told as the lost connection it is.
    std::unique_ptr<ISqlCursor> cursor = PreparedStatement()->Open(BindValuesFor(FParsed));
    // The statement gives the rows read before first, the same as they were read (or as this set
    // changed them since), the ones it deleted left out; rows another user changed, added or
    // deleted meanwhile would put the rest out of place. Each row read again goes through the
    // store as a fetched row does, so that it compares as the row read before was stored.
    TStoreRowSink sink(*Store(), FieldDefs(),
                       [](const QVariant& v, TFieldType t, const QString& name) { return StoredValue(v, t, name); });
    for (const TRecordId id : FCursorRows) {
        if (!Store()->IsLive(id)) // deleted here since
            continue;
        if (!cursor->FetchInto(sink)) {
            sink.Abandon();
            throw EDatabaseError(msg::SqlRowsChangedAfterLoss);
        }
        const TRecordId again = sink.Take();
        const TRecordValues read = Store()->Values(again);
        Store()->AbandonRow(again);
        if (read != Store()->Values(id) && read != Store()->OriginalValues(id))
            throw EDatabaseError(msg::SqlRowsChangedAfterLoss);
    }
    FCursor = std::move(cursor);
}

void TCustomSQLDataSet::InternalClose()
{
    FCursor.reset();
    FCursorRows.clear();
    FAheadError = nullptr;
    FReadLost = false;
    FRowsChanged = nullptr;
}

void TCustomSQLDataSet::InternalRefresh()
{
    FCursor.reset();
    // The rows read so far go only once the new ones can be read: a refresh that fails (a lost
    // server) leaves the grid as it was, never a grid of rows that are gone.
    std::unique_ptr<ISqlCursor> cursor;
    try {
        ISqlStatement* st = PreparedStatement();
        cursor = st->Open(BindValuesFor(FParsed));
    } catch (const std::exception& e) {
        // The rows shown stay, and the reading after them is what a lost connection leaves: the
        // next read goes on after them or says why it cannot, never an end of rows.
        if (KvIsLostConnection(e) && !FCursorRows.empty())
            FReadLost = true;
        throw;
    }
    ClearRecords();
    FAheadError = nullptr;
    FReadLost = false;
    FRowsChanged = nullptr;
    FCursor = std::move(cursor);
    FCursorRows.clear();
    FColumns = FCursor->Columns();
}

void TCustomSQLDataSet::ExecSQL()
{
    ISqlStatement* st = PreparedStatement();
    bool ok = false;
    try {
        ApplyMasterParams();
        FRowsAffected = st->Execute(BindValuesFor(FParsed));
        ok = true;
    } catch (...) {
        WriteDone(false);
        throw;
    }
    WriteDone(ok);
}

// ---------------------------------------------------------------------------------------------

TCustomSQLTable::TCustomSQLTable(QObject* owner) : TCustomSQLDataSet(owner)
{
    SetParamCheck(false);
}

void TCustomSQLTable::SetTableName(const QString& name)
{
    Close();
    FTableName = name.trimmed();
    FKeyFields.clear();
    FReadOnlyColumnsRead = false;
    DropStatements();
    FieldDefs().Clear();
}

namespace {

// A table name that needs no quotes: a Latin or Cyrillic letter or "_", then letters, digits, "_"
// and "$", optionally followed by "." and a Latin name (the owner's prefix form).
bool IsPlainTableName(const QString& name)
{
    auto latin = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    auto cyrillic = [](char16_t c) { return c >= 0x0400 && c <= 0x04FF; };
    auto tail = [latin](char16_t c) { return latin(c) || (c >= u'0' && c <= u'9') || c == u'$'; };
    const qsizetype n = name.size();
    if (n == 0 || !(latin(name[0].unicode()) || cyrillic(name[0].unicode())))
        return false;
    qsizetype i = 1;
    for (; i < n && name[i] != QLatin1Char('.'); ++i)
        if (!tail(name[i].unicode()) && !cyrillic(name[i].unicode()))
            return false;
    if (i == n)
        return true;
    if (++i >= n || !latin(name[i].unicode()))
        return false;
    for (++i; i < n; ++i)
        if (!tail(name[i].unicode()))
            return false;
    return true;
}

} // namespace

QString TCustomSQLTable::QuotedTable()
{
    static const QRegularExpression quoted(QStringLiteral("^\"[^\"]+\"$|^\\[[^\\]]+\\]$"));
    if (FTableName.isEmpty())
        throw EDatabaseError(msg::SqlTableNameEmpty);
    if (IsPlainTableName(FTableName))
        return FTableName;
    if (quoted.match(FTableName).hasMatch()) {
        const QString inner = FTableName.mid(1, FTableName.size() - 2);
        return SqlConnection()->Traits().Quote(inner);
    }
    throw EDatabaseError(msg::SqlBadIdentifier.arg(FTableName));
}

QString TCustomSQLTable::Quote(const QString& column)
{
    return SqlConnection()->Traits().QuoteIfNeeded(column);
}

QString TCustomSQLTable::SelectText()
{
    if (FTableName.isEmpty())
        return QString();
    QString sql = QStringLiteral("SELECT * FROM ") + QuotedTable();
    // The master range as bound conditions.
    TDataSource* src = MasterSource();
    if (src && src->DataSet() && !MasterFields().trimmed().isEmpty()) {
        QStringList detail = DetailFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QStringList master = MasterFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (detail.isEmpty())
            detail = IndexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (detail.isEmpty())
            detail = master;
        QStringList conds;
        for (int i = 0; i < master.size() && i < detail.size(); ++i)
            conds.append(Quote(detail[i].trimmed()) + QStringLiteral(" = ?"));
        if (!conds.isEmpty())
            sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    }
    const QStringList order = IndexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (!order.isEmpty()) {
        QStringList cols;
        for (const QString& c : order)
            cols.append(Quote(c.trimmed()));
        sql += QStringLiteral(" ORDER BY ") + cols.join(QStringLiteral(", "));
    }
    return sql;
}

QVariantList TCustomSQLTable::ExtraBindValues(const TParsedSql&)
{
    return FRangeValues;
}

void TCustomSQLTable::InternalInitFieldDefs()
{
    Parsed() = TParsedSql{SelectText(), {}, false};
    DropStatements();
    TCustomSQLDataSet::InternalInitFieldDefs();
    if (FieldDefs().Count() > 0)
        return;
    // A driver that knows a statement's columns only once it has run (ODBC): the table's columns
    // come from a query that reads no row.
    std::unique_ptr<ISqlCursor> cursor =
        CachedStatement(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(QuotedTable()))->Open({});
    FillFieldDefs(cursor->Columns());
}

void TCustomSQLTable::InternalOpen()
{
    // The statement text depends on the index and the master: built anew at each open, and
    // prepared again when it differs from the last one or the schema may have changed.
    const QString text = SelectText();
    const bool reuse = Prepared() && Parsed().Sql == text && FPreparedSchema == SqlConnection()->SchemaVersion();
    Parsed() = TParsedSql{text, {}, false};
    FRangeValues.clear();
    TDataSource* src = MasterSource();
    TDataSet* master = src ? src->DataSet() : nullptr;
    if (master && !MasterFields().trimmed().isEmpty()) {
        const bool empty = !master->Active() || master->IsEmpty() || master->State() == dsInsert;
        for (const QString& m : MasterFields().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const TField* f = empty ? nullptr : master->FieldByName(m.trimmed());
            FRangeValues.append(f ? DriverValue(f->Value(), f->DataType()) : QVariant());
        }
    }
    if (!reuse)
        Unprepare();
    FPreparedSchema = SqlConnection()->SchemaVersion();
    if (FKeyFields.isEmpty())
        FKeyFields = SqlConnection()->PrimaryKey(FTableName.startsWith(QLatin1Char('"')) ? FTableName.mid(1, FTableName.size() - 2) : FTableName);
    FReadOnlyColumnsRead = false;
    ReadOnlyColumns();
    TCustomSQLDataSet::InternalOpen();
    // Key columns of the table for Refresh and the grid.
    for (int i = 0; i < FieldDefs().Count(); ++i)
        if (FKeyFields.contains(FieldDefs()[i].Name(), Qt::CaseInsensitive))
            FieldDefs()[i].SetInPrimaryKey(true);
}

const QStringList& TCustomSQLTable::ReadOnlyColumns()
{
    if (FReadOnlyColumnsRead)
        return FReadOnlyColumns;
    FReadOnlyColumns.clear();
    try {
        ISqlConnection* connection = SqlConnection();
        if (connection && connection->IsOpen()) {
            FReadOnlyColumns = connection->ReadOnlyColumns(
                FTableName.startsWith(QLatin1Char('"')) ? FTableName.mid(1, FTableName.size() - 2) : FTableName);
            FReadOnlyColumnsRead = true;
        }
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "The read-only columns of" << FTableName << "were not read:" << e.what();
        FReadOnlyColumnsRead = true;
    }
    return FReadOnlyColumns;
}

QStringList TCustomSQLTable::IndexedFields()
{
    try {
        ISqlConnection* connection = SqlConnection();
        if (!connection || !connection->IsOpen())
            return {};
        return connection->IndexedFields(FTableName.startsWith(QLatin1Char('"')) ? FTableName.mid(1, FTableName.size() - 2)
                                                                                : FTableName);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "The indexes of" << FTableName << "were not read:" << e.what();
        return {};
    }
}

void TCustomSQLTable::InternalRefresh()
{
    // The rows are read again in the order the index asks now: one chosen while the table was
    // open sorted the rows read so far, and the statement of the opening still reads the old one.
    const QString text = SelectText();
    if (Parsed().Sql != text) {
        Parsed() = TParsedSql{text, {}, false};
        DropStatements();
    }
    TCustomSQLDataSet::InternalRefresh();
}

void TCustomSQLTable::MasterChanged()
{
    if (MasterFields().trimmed().isEmpty() || !Active()) {
        TCustomSQLDataSet::MasterChanged();
        return;
    }
    TDataSet* master = MasterSource() ? MasterSource()->DataSet() : nullptr;
    QVariantList values;
    if (master) {
        const bool empty = !master->Active() || master->IsEmpty() || master->State() == dsInsert;
        for (const QString& m : MasterFields().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const TField* f = empty ? nullptr : master->FindField(m.trimmed());
            values.append(f ? DriverValue(f->Value(), f->DataType()) : QVariant());
        }
    }
    bool same = values.size() == FRangeValues.size();
    for (int i = 0; same && i < values.size(); ++i)
        same = SameValue(values[i], FRangeValues[i]);
    if (same) {
        TDataSet::MasterChanged();
        return;
    }
    Close();
    Open();
}

QString TCustomSQLTable::KeyCondition(const TRecordValues& rec, QVariantList& values)
{
    QStringList conds;
    auto add = [&](int i) {
        const TFieldDef& d = FieldDefs()[i];
        const QVariant v = i < rec.size() ? rec[i] : QVariant();
        if (SqlValues::IsNull(v)) {
            conds.append(Quote(d.Name()) + QStringLiteral(" IS NULL"));
        } else {
            conds.append(Quote(d.Name()) + QStringLiteral(" = ?"));
            values.append(DriverValue(v, d.DataType()));
        }
    };
    if (!FKeyFields.isEmpty()) {
        for (const QString& k : FKeyFields) {
            const int i = FieldDefs().IndexOf(k);
            if (i >= 0)
                add(i);
        }
    } else {
        for (int i = 0; i < FieldDefs().Count(); ++i) {
            const TFieldType t = FieldDefs()[i].DataType();
            if (!IsBlobType(t) && t != ftFloat) // floats do not compare exactly
                add(i);
        }
    }
    return conds.join(QStringLiteral(" AND "));
}

void TCustomSQLTable::InternalPost(const TRecordValues& oldRec, TRecordValues& newRec, bool inserted)
{
    ISqlConnection* conn = SqlConnection();
    const TBackendTraits& traits = conn->Traits();
    const int n = FieldDefs().Count();
    QString sql;
    QVariantList values;
    bool ok = false;
    try {
        if (inserted) {
            QStringList cols, marks;
            for (int i = 0; i < n; ++i) {
                if (FReadOnlyColumns.contains(FieldDefs()[i].Name(), Qt::CaseInsensitive))
                    continue;
                if (i < newRec.size() && !SqlValues::IsNull(newRec[i])) {
                    cols.append(Quote(FieldDefs()[i].Name()));
                    marks.append(QStringLiteral("?"));
                    values.append(DriverValue(newRec[i], FieldDefs()[i].DataType()));
                }
            }
            sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuotedTable())
                                 : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(QuotedTable(), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            // A column the server computes is shown with its value after the save.
            const bool readBack = FForcedRefresh || !FReadOnlyColumns.isEmpty();
            QStringList returning;
            if (readBack && traits.HasReturning)
                for (int i = 0; i < n; ++i)
                    if (!IsBlobType(FieldDefs()[i].DataType()))
                        returning.append(Quote(FieldDefs()[i].Name()));
            if (!returning.isEmpty())
                sql += QStringLiteral(" RETURNING ") + returning.join(QStringLiteral(", "));
            ISqlStatement* st = CachedStatement(sql);
            QVariantList out;
            const qint64 affected = st->Execute(values, returning.isEmpty() ? nullptr : &out);
            if (affected == 0)
                throw EDatabaseError(msg::SqlRecordChanged, sql, QString());
            if (!returning.isEmpty()) {
                int j = 0;
                for (int i = 0; i < n && j < out.size(); ++i)
                    if (!IsBlobType(FieldDefs()[i].DataType()))
                        newRec[i] = StoredValue(out[j++], FieldDefs()[i].DataType(), FieldDefs()[i].Name());
            }
            // SQLite fills an INTEGER PRIMARY KEY left Null.
            if (!traits.LastInsertIdSql.isEmpty() && FKeyFields.size() == 1) {
                const int k = FieldDefs().IndexOf(FKeyFields.first());
                if (k >= 0 && SqlValues::IsNull(newRec[k]) && IsNumericType(FieldDefs()[k].DataType())) {
                    QVariantList id;
                    CachedStatement(traits.LastInsertIdSql)->Execute({}, &id);
                    if (!id.isEmpty())
                        newRec[k] = StoredValue(id.first(), FieldDefs()[k].DataType(), FieldDefs()[k].Name());
                }
            }
            if (readBack && !traits.HasReturning)
                ReadBack(newRec, {});
        } else {
            QStringList sets;
            for (int i = 0; i < n; ++i) {
                const QVariant o = i < oldRec.size() ? oldRec[i] : QVariant();
                const QVariant v = i < newRec.size() ? newRec[i] : QVariant();
                if (!SameValue(o, v) && !FReadOnlyColumns.contains(FieldDefs()[i].Name(), Qt::CaseInsensitive)) {
                    sets.append(Quote(FieldDefs()[i].Name()) + QStringLiteral(" = ?"));
                    values.append(DriverValue(v, FieldDefs()[i].DataType()));
                }
            }
            if (sets.isEmpty()) {
                ok = true;
                WriteDone(true);
                return;
            }
        // The key condition and every other column's value as read ("c = ?", "c IS NULL"; floats
        // within rounding; binary blobs left out): an update finds no row once another changed it.
        auto readCondition = [&]() -> QString {
            QString where = KeyCondition(oldRec, values);
            if (FKeyFields.isEmpty())
                return where; // every comparable column is in the key condition already
            const QString driver = SqlConnection()->DriverName();
            const bool firebird = driver == QLatin1String("FIREBIRD");
            // SQLite keeps dates as text in more than one form: the form read is not always the stored one.
            const bool textDates = driver == QLatin1String("SQLITE");
            QStringList conds;
            for (int i = 0; i < FieldDefs().Count(); ++i) {
                const TFieldDef& d = FieldDefs()[i];
                if (FKeyFields.contains(d.Name(), Qt::CaseInsensitive))
                    continue;
                const TFieldType t = d.DataType();
                // Binary blobs are not compared; Firebird compares no blob with a parameter.
                if (t == ftBlob || t == ftGraphic || t == ftTypedBinary || t == ftBytes || t == ftVarBytes
                    || (firebird && IsBlobType(t)) || (textDates && IsDateTimeType(t)))
                    continue;
                const QVariant v = i < oldRec.size() ? oldRec[i] : QVariant();
                const QString col = Quote(d.Name());
                if (SqlValues::IsNull(v)) {
                    conds.append(col + QStringLiteral(" IS NULL"));
                } else if (t == ftFloat) {
                    // A float read back may differ from the stored one in its last digits (single
                    // precision columns): equal within a millionth of its size.
                    const double x = v.toDouble();
                    conds.append(QStringLiteral("ABS(%1 - ?) <= ?").arg(col));
                    values.append(x);
                    values.append(qMax(std::abs(x) * 1e-6, 1e-12));
                } else {
                    conds.append(col + QStringLiteral(" = ?"));
                    values.append(DriverValue(v, t));
                }
            }
            if (conds.isEmpty())
                return where;
            return where + QStringLiteral(" AND ") + conds.join(QStringLiteral(" AND "));
        };
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(QuotedTable(), sets.join(QStringLiteral(", ")));
            // The row must still hold what this set read: another workstation's change since then
            // leaves no row to update, and the post says so instead of overwriting it.
            sql += readCondition();
            const qint64 affected = CachedStatement(sql)->Execute(values);
            if (affected == 0)
                throw EDatabaseError(msg::SqlRecordChanged, sql, QString());
            if (FForcedRefresh || !FReadOnlyColumns.isEmpty())
                ReadBack(newRec, {});
        }
        ok = true;
    } catch (...) {
        WriteDone(false);
        throw;
    }
    WriteDone(ok);
}

void TCustomSQLTable::ReadBack(TRecordValues& newRec, const QVariantList&)
{
    QVariantList values;
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE ").arg(QuotedTable()) + KeyCondition(newRec, values);
    QVariantList row;
    auto st = CachedStatement(sql);
    auto cur = st->Open(values);
    if (cur->Fetch(row))
        for (int i = 0; i < FieldDefs().Count() && i < row.size(); ++i)
            newRec[i] = StoredValue(row[i], FieldDefs()[i].DataType(), FieldDefs()[i].Name());
}

void TCustomSQLTable::InternalDelete(const TRecordValues& rec)
{
    QVariantList values;
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE ").arg(QuotedTable()) + KeyCondition(rec, values);
    try {
        const qint64 affected = CachedStatement(sql)->Execute(values);
        if (affected == 0)
            throw EDatabaseError(msg::SqlRecordChanged, sql, QString());
    } catch (...) {
        WriteDone(false);
        throw;
    }
    WriteDone(true);
}

qint64 TCustomSQLTable::DeleteCurrentRows()
{
    CheckActive();
    QVariantList values;
    const QString condition = KeyCondition(Store()->Values(CurrentRecordId()), values);
    if (condition.isEmpty())
        throw EDatabaseError(msg::SqlRecordChanged, QStringLiteral("DELETE FROM ") + QuotedTable(), QString());
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE ").arg(QuotedTable()) + condition;
    qint64 affected = 0;
    try {
        affected = CachedStatement(sql)->Execute(values);
    } catch (...) {
        WriteDone(false);
        throw;
    }
    WriteDone(true);
    return affected;
}

bool TCustomSQLTable::Exists()
{
    const QString name = FTableName.startsWith(QLatin1Char('"')) ? FTableName.mid(1, FTableName.size() - 2) : FTableName;
    return SqlConnection()->GetTableNames().contains(name, Qt::CaseInsensitive);
}

void TCustomSQLTable::EmptyTable()
{
    const QString sql = QStringLiteral("DELETE FROM ") + QuotedTable();
    CachedStatement(sql)->Execute({});
    WriteDone(true);
    if (Active())
        Refresh();
}

void TCustomSQLDataSet::ExecProcedure(ISqlConnection* connection, ISqlTransaction* transaction,
                                      const QString& name, TParams& params)
{
    const TBackendTraits& traits = connection->Traits();
    if (!traits.HasProcedures)
        throw EDatabaseError(msg::SqlNoProcedures);
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$.]*$"));
    if (!ident.match(name.trimmed()).hasMatch())
        throw EDatabaseError(msg::SqlBadIdentifier.arg(name));
    QVariantList values;
    QStringList marks;
    for (int i = 0; i < params.Count(); ++i) {
        const TParam& p = params.Items(i);
        if (p.ParamType() == ptOutput || p.ParamType() == ptResult)
            continue;
        values.append(p.BindValue());
        marks.append(QStringLiteral("?"));
    }
    const QString sql = traits.CallTemplate.arg(name.trimmed(), marks.join(QStringLiteral(", ")));
    auto st = connection->CreateStatement(transaction);
    st->Prepare(marks.isEmpty() && traits.DriverName == QLatin1String("FIREBIRD")
                    ? QStringLiteral("EXECUTE PROCEDURE ") + name.trimmed() : sql);
    const TSqlColumns cols = st->Describe();
    QVariantList outputs;
    st->Execute(values, &outputs);
    for (int i = 0; i < cols.size() && i < outputs.size(); ++i) {
        TParam* p = params.FindParam(cols[i].Name);
        if (!p) {
            p = &params.CreateParam(cols[i].DataType, cols[i].Name);
            p->SetParamType(ptOutput);
        }
        p->SetValue(outputs[i]);
    }
}
