#pragma once
// The Firebird data technology (IBX): tables, queries and the editable data set of QUERYTABLE
// sources on one TIBDatabase, with real transactions, field properties from the catalog, server
// defaults for new records and sequences.
//
// Transactions: tables and the editable set use the outside transaction when one is set, else the
// technology's table transaction (read committed, record versions, no wait); a query from
// CreateQuery gets a read-only read-committed transaction of its own, started at once.
#include "data/KvDataTechnology.h"
#include "framework/db/firebird/IBDataSets.h"

#include <QHash>
#include <QPointer>

// The query class of the meta sources: its parameters all take Null.
class TKvIBQuery : public TIBQuery {
    Q_OBJECT
public:
    explicit TKvIBQuery(QObject* AOwner = nullptr) : TIBQuery(AOwner) {}
    TParams& SQLParams() { return Params(); }
};

class TKvIBXDataTechnology : public TKvDataTechnology {
    Q_OBJECT
public:
    explicit TKvIBXDataTechnology(QObject* AOwner = nullptr);
    // Rolls the table transaction back when it is active.
    ~TKvIBXDataTechnology() override;

    TIBDatabase* IBDatabase() const { return FIBDatabase; }
    void SetIBDatabase(TIBDatabase* AValue) { FIBDatabase = AValue; }
    // The outside transaction that every data set then shares (null: none).
    TIBTransaction* IBTransaction() const { return FIBTransaction; }
    void SetIBTransaction(TIBTransaction* AValue) { FIBTransaction = AValue; }
    // The technology's table transaction (null until the first table or editable set).
    TIBTransaction* IBTableTransaction() const { return FIBTableTransaction; }
    TIBSQL* FieldInfoQuery() const { return FFieldInfoQuery; }

    TDataSet* CreateTable(const QString& ADatabaseName, const QString& ATableName) override;
    TDataSet* CreateQuery(const QString& ASqlText) override;
    TDataSet* CreateQueryWithSameTransaction(const QString& ASqlText, TDataSet* ADataSetMaket) override;
    TDataSet* CreateEditDataSet() override;
    void SetTableIndex(const QString& AIndexField, TDataSet* ADataSet) override;
    void SetParamValue(TDataSet* ADataSet, int AParamIndex, const QVariant& AValue) override;
    void SetParamByNameValue(TDataSet* ADataSet, const QString& AParamName, const QVariant& AValue) override;
    QString GetParamByNameValueAsString(TDataSet* ADataSet, const QString& AParamName) override;
    void SetParamByNameString(TDataSet* ADataSet, const QString& AParamName, const QString& AParamValue,
                              bool ANullIfEmpty) override;
    int GetParamCount(TDataSet* ADataSet) override;
    // Names in order; every parameter's value is cleared to Null.
    void FillParamNames(TDataSet* ADataSet, TStringList* AParamNames) override;
    void GetFieldNames(const QString& ATableName, TStringList* AList) override;
    void GetTableNames(TStringList* AList) override;
    // One entry per column in position order, from the catalog.
    void FillFieldInfoList(const QString& ATableName, TKvTableFieldInfoList* AFieldInfoList) override;
    // For a table or query: the next value read in the set's own transaction (64 bits); any
    // other set gives 0. One prepared statement per sequence name.
    qint64 GetNextSeqValue(TDataSet* ADataSet, const QString& ASequenceName) override;
    QString GetQuerySQL(TDataSet* ADataSet) override;
    bool SetQuerySQL(TDataSet* ADataSet, const QString& ASqlText) override;
    void SetReadonlyDataSet(TDataSet* ADataSet, bool AReadOnly) override;
    // Defaults, required flags and computed (read-only) columns of a table's fields; prepares
    // the set's default query.
    void SetTableFieldProperties(TDataSet* ADataSet) override;
    // While the set inserts: the server's default values into the new record.
    void SetDefaultTableFields(TDataSet* ADataSet) override;
    void StartTransactionForDataSet(TDataSet* ADataSet) override;
    void RollbackForDataSet(TDataSet* ADataSet) override;
    void RestartTransactionForDataSet(TDataSet* ADataSet) override;
    void StartTransaction() override;
    // The outside transaction, then the table transaction: a full commit for QUERYTABLE, a
    // commit that keeps it open (commit retaining) for the other data types.
    void Commit() override;
    void Rollback() override;
    TKvQueryBuilder* CreateQueryBuilder() override;
    // The source's connection must be a TIBDatabase ("Не верный тип подключения. Ожидался IBX").
    void BindConnection(QObject* AConnection) override;
    // Queries read on demand: FETCHALL reads the rest.
    void FetchAllRows(TDataSet* ADataSet) override;
    // The editable set's transaction, in which the building read, rolls back.
    void FinishPrepare(TDataSet* AEditDataSet) override;
    void SetEditSQLTexts(TDataSet* AEditDataSet, const TKvEditSQLTexts& ATexts) override;
    // The source's own database only.
    ISqlConnection* ScriptConnection(QObject* AConnection, const QString& AAlias) override;

    // The catalog statement (column defaults before domain defaults).
    static QString FieldInfoSQL();
    // The default query kept for a data set, null when there is none.
    TIBSQL* DefaultQuery(TDataSet* ADataSet) const;

private:
    struct TFieldInfoRow {
        QString FieldName;
        int Position = 0;
        bool IsComputed = false;
        bool HasDefault = false;
        bool IsNotNull = false;
        QString DefaultExpr;
        bool DefaultExprNull = true;
    };
    TIBDatabase* CheckDatabase() const;
    TIBTransaction* TableTransaction();
    TIBTransaction* NewReadTransaction(QObject* AOwner);
    QList<TFieldInfoRow> ReadFieldInfo(const QString& ATableName);
    static TIBTransaction* TransactionOf(TDataSet* ADataSet);
    static bool IsIBXDataSet(TDataSet* ADataSet);
    static QString DefaultQueryKey(TDataSet* ADataSet);

    QPointer<TIBDatabase> FIBDatabase;
    QPointer<TIBTransaction> FIBTransaction;
    TIBTransaction* FIBTableTransaction = nullptr;
    TIBSQL* FFieldInfoQuery = nullptr;
    QHash<QString, TIBSQL*> FDefaultQueries;
    QHash<QString, TIBSQL*> FSequenceQueries;
};
