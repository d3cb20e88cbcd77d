#pragma once
// The BDE data technology: TTable and TQuery on the BDE alias registry (SQLite, Firebird or ODBC
// behind an alias). Sequences only on an INTRBASE alias.
#include "data/KvDataTechnology.h"

class TSession;
class TQuery;
class TTable;

class TKvBDEDataTechnology : public TKvDataTechnology {
    Q_OBJECT
public:
    explicit TKvBDEDataTechnology(QObject* AOwner = nullptr);

    // The process's alias registry; kept as a setting for callers that name one.
    TSession* BDESession() const { return FBDESession; }
    void SetBDESession(TSession* AValue);

    TDataSet* CreateTable(const QString& ADatabaseName, const QString& ATableName) override;
    TDataSet* CreateQuery(const QString& ASqlText) override;
    TDataSet* CreateQueryWithSameTransaction(const QString& ASqlText, TDataSet* ADataSetMaket) override;
    TDataSet* CreateEditDataSet() override { return nullptr; }
    void SetTableIndex(const QString& AIndexField, TDataSet* ADataSet) override;
    void SetParamValue(TDataSet* ADataSet, int AParamIndex, const QVariant& AValue) override;
    void SetParamByNameValue(TDataSet* ADataSet, const QString& AParamName, const QVariant& AValue) override;
    QString GetParamByNameValueAsString(TDataSet* ADataSet, const QString& AParamName) override;
    void SetParamByNameString(TDataSet* ADataSet, const QString& AParamName, const QString& AParamValue,
                              bool ANullIfEmpty) override;
    int GetParamCount(TDataSet* ADataSet) override;
    void FillParamNames(TDataSet* ADataSet, TStringList* AParamNames) override;
    void GetFieldNames(const QString& ATableName, TStringList* AList) override;
    void GetTableNames(TStringList* AList) override;
    // Only on an alias whose driver is "INTRBASE"; the value is read as a 64-bit integer.
    qint64 GetNextSeqValue(TDataSet* ADataSet, const QString& ASequenceName) override;
    QString GetQuerySQL(TDataSet* ADataSet) override;
    bool SetQuerySQL(TDataSet* ADataSet, const QString& ASqlText) override;
    void SetReadonlyDataSet(TDataSet* ADataSet, bool AReadOnly) override;
    // The alias's database of the process's registry, opened.
    ISqlConnection* ScriptConnection(QObject* AConnection, const QString& AAlias) override;

private:
    TSession* FBDESession = nullptr;
};
