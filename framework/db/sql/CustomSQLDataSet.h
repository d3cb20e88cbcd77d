#pragma once
// The SQL data sets under the BDE, ADO and IBX classes.
//
// TCustomSQLDataSet runs SQL text with named parameters (TSqlParamParser/TParams), fetches rows
// on demand (PacketRecords, 50) and is read-only. TCustomSQLTable reads
// "SELECT * FROM t [WHERE range] [ORDER BY index]" and posts each change at once by the primary
// key (without one, by all non-blob columns). Subclasses say where the connection and the
// transaction come from.
#include "framework/db/DataSet.h"
#include "framework/db/sql/Params.h"
#include "framework/db/sql/SqlDriver.h"
#include "framework/text/StringList.h"

#include <QHash>
#include <exception>
#include <memory>
#include <vector>

class TDataSource;

class TCustomSQLDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TCustomSQLDataSet(QObject* owner = nullptr);
    ~TCustomSQLDataSet() override;

    // The SQL text; a change closes the set, unprepares and re-reads the parameters (values of
    // names that stay are kept).
    TStringList& SQL() { return FSQL; }
    QString SQLText() const { return FSQL.Text(); }
    void SetSQL(const QString& text) { FSQL.SetText(text); }
    TParams& Params() { return FParams; }
    TParam& ParamByName(const QString& name) { return FParams.ParamByName(name); }
    int ParamCount() const { return FParams.Count(); }
    // False for PSQL text (":x" there is a variable, not a parameter).
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool v);

    void Prepare();
    void Unprepare();
    bool Prepared() const { return FStatement && FStatement->IsPrepared(); }
    void SetPrepared(bool v) { v ? Prepare() : Unprepare(); }
    // Runs a statement that returns no rows.
    void ExecSQL();
    qint64 RowsAffected() const { return FRowsAffected; }

    // Parameters named like a field of this source's set take its values (master-detail by
    // parameters); the set re-opens when they change.
    TDataSource* DataSource() const { return MasterSource(); }
    void SetDataSource(TDataSource* source) { SetMasterSource(source); }

    // The connection and transaction in use (opened on demand).
    ISqlConnection* Connection() { return SqlConnection(); }

    // Calls a stored procedure with the input parameters in order ("EXECUTE PROCEDURE name(?,…)"
    // on Firebird, "{CALL name(?,…)}" on ODBC); outputs go to parameters named like them.
    static void ExecProcedure(ISqlConnection* connection, ISqlTransaction* transaction,
                              const QString& name, TParams& params);

protected:
    // Where the connection comes from: an open connection, or an exception.
    virtual ISqlConnection* SqlConnection() = 0;
    // The transaction statements run in (null: the connection's own).
    virtual ISqlTransaction* SqlTransaction() { return nullptr; }
    // A change was written (ExecSQL, post, delete); ok false when it failed. Connections that
    // commit on their own when no transaction was started do it here.
    virtual void WriteDone(bool ok) { Q_UNUSED(ok); }
    // The statement the set opens; tables build theirs.
    virtual QString SelectText() { return SQLText(); }
    // Values of the select's parameters beyond Params() (tables: range values).
    virtual QVariantList ExtraBindValues(const TParsedSql& parsed);

    void InternalOpen() override;
    int InternalFetch(int count) override;
    void InternalClose() override;
    void InternalRefresh() override;
    void InternalInitFieldDefs() override;
    bool InternalCanModify() const override { return false; }
    void MasterChanged() override;

    // Helpers for subclasses.
    void SQLChanged();
    ISqlStatement* PreparedStatement(); // the select, prepared for the current connection
    // A statement for other SQL (posts), cached by text for this connection.
    ISqlStatement* CachedStatement(const QString& sql);
    void DropStatements();
    void FillFieldDefs(const TSqlColumns& columns);
    QVariantList BindValuesFor(const TParsedSql& parsed);
    QVariant StoreValue(const QVariant& driverValue, TFieldType type) const;
    static QVariant DriverValue(const QVariant& storeValue, TFieldType type);
    // Master parameters from the data source's set; true when a value changed.
    bool ApplyMasterParams();
    const TSqlColumns& Columns() const { return FColumns; }
    TParsedSql& Parsed() { return FParsed; }

private:
    void CheckConnection();
    // Reads up to count rows (count < 0: all) on from the cursor; fetched counts them.
    void ReadRows(int count, int& fetched);
    // After a lost connection: runs the statement again and stands after the rows read so far;
    // throws when the server is still away or those rows are no longer the same.
    void ReadOnAfterLoss();
    // ReadOnAfterLoss, keeping what a failure means for the next read.
    void ReadOnAfterLossOrTell();

    TStringList FSQL;
    TParams FParams;
    TParsedSql FParsed;
    bool FParsedValid = false;
    bool FParamCheck = true;
    quint64 FConnectionSerial = 0;
    std::unique_ptr<ISqlStatement> FStatement;
    std::unique_ptr<ISqlCursor> FCursor;
    std::exception_ptr FAheadError; // a row read ahead failed; thrown when the reader reaches it
    // The reading lost its connection and has not gone on since: each read tries again (a
    // server still away is told again) and, once the rows read before are found changed, tells
    // that until a refresh or a close.
    bool FReadLost = false;
    std::exception_ptr FRowsChanged;
    std::vector<TRecordId> FCursorRows; // the rows the cursor gave, in its order
    QHash<QString, std::shared_ptr<ISqlStatement>> FCache;
    TSqlColumns FColumns;
    qint64 FRowsAffected = -1;
    bool FReopening = false;
};

class TCustomSQLTable : public TCustomSQLDataSet {
    Q_OBJECT
public:
    explicit TCustomSQLTable(QObject* owner = nullptr);

    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& name);
    // Reads the record back after each post (Firebird by RETURNING; SQLite fills an
    // autoincrement key in any case).
    bool ForcedRefresh() const { return FForcedRefresh; }
    void SetForcedRefresh(bool v) { FForcedRefresh = v; }
    bool Exists();
    void EmptyTable();
    // Deletes from the table every row holding the current record's values (found as a post finds
    // it: by the key, or by every comparable column of a table without one), however many there
    // are, none included; the open view keeps its records. Returns the number of rows deleted.
    qint64 DeleteCurrentRows();
    // The columns that make one of the table's indexes alone (empty when the table cannot be
    // asked: no connection, or the back end's catalogue fails).
    QStringList IndexedFields();
    // The columns the catalogue keeps from writing (computed, generated), read at the open or
    // at the first call before it (none when the catalogue cannot be asked): never written, and
    // read back after each post.
    const QStringList& ReadOnlyColumns();

protected:
    QString SelectText() override;
    QVariantList ExtraBindValues(const TParsedSql& parsed) override;
    void InternalOpen() override;
    void InternalRefresh() override;
    // Describes the table's statement (the text depends on the table name, index and master).
    void InternalInitFieldDefs() override;
    void InternalPost(const TRecordValues& oldRec, TRecordValues& newRec, bool inserted) override;
    void InternalDelete(const TRecordValues& rec) override;
    bool InternalCanModify() const override { return !ReadOnly(); }
    QStringList InternalKeyFields() const override { return FKeyFields; }
    bool InternalOrderedByIndex() const override { return !IndexFieldNames().trimmed().isEmpty(); }
    void MasterChanged() override;

private:
    QString QuotedTable();
    QString Quote(const QString& column);
    // WHERE by the key (old values): "a = ? AND b IS NULL ..." and its values.
    QString KeyCondition(const TRecordValues& rec, QVariantList& values);
    void ReadBack(TRecordValues& newRec, const QVariantList& keyValuesAfter);

    QString FTableName;
    bool FForcedRefresh = false;
    QStringList FKeyFields;
    QStringList FReadOnlyColumns;
    bool FReadOnlyColumnsRead = false;
    quint64 FPreparedSchema = 0;
    QVariantList FRangeValues;
};
