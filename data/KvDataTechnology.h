#pragma once
// The data technology: the strategy through which a meta source makes, parameterizes and
// refreshes its data sets without knowing the data access library behind them. One subclass per
// library (BDE, ADO, IBX, client data sets) and a custom one that makes nothing.
//
// Every operation handed a data set of another library leaves it alone and gives the empty
// result (0, false, empty text, a cleared list).
#include "data/KvQueryBuilder.h"
#include "framework/core/Component.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class ISqlConnection;
class TCustomSQLDataSet;
class TDataSet;
class TStringList;

// The SQL texts of a QUERYTABLE source's edit data set.
struct TKvEditSQLTexts {
    QString Select, Refresh, Insert, Modify, Delete;
};

// What a technology can do and how it behaves, set by each technology as it is made; the meta
// source reads it in place of asking which technology it is.
struct TKvTechnologyBehaviour {
    // It makes tables and queries (the client and custom sources make none).
    bool MakesDataSets = false;
    // Its queries are SQL with parameters by name: the parameters are asked, the related tables
    // get captions, a new SQL text reads its parameters again.
    bool SqlQueries = false;
    // Its data sets are rows in memory: no drop lists by query; NEXTCODE counts over the rows.
    bool RowsInMemory = false;
    // A QUERYTABLE source edits through one editable set built from the edit SQL texts (not a
    // table of its own).
    bool EditsBySqlTexts = false;
    // A refresh asks the query's parameters again, the search's with them.
    bool RefreshAsksParameters = false;
    // A refresh gives the query its changed SQL text again and reads its parameters anew.
    bool RefreshReappliesChangedSql = false;
    // The NEXTNUMBER switch, and the NEXTCODE switch by a query.
    bool NextNumber = false;
    bool NextCodeByQuery = false;
};

// One configured table as the technology sees it.
struct TKvTechnologyTable {
    QString TableName;
    QString TableAlias;  // empty: the table name
    QString IndexName;   // "INDEXNAME": key fields joined by ";"
    QString Relation;    // "TABLERELATION": items "FIELD-ALIAS" joined by ";"
};

// What a technology reads of the meta source's definition. The meta source implements it.
class IKvTechnologyMetaData {
public:
    virtual ~IKvTechnologyMetaData() = default;
    // DATABASENAME: the connection alias.
    virtual QString TechnologyDataBaseName() const = 0;
    // The ADO connection string.
    virtual QString TechnologyConnectionString() const = 0;
    // "TABLE", "QUERY" or "QUERYTABLE".
    virtual QString TechnologyDataType() const = 0;
    // The configured tables in order; the last one is the main table.
    virtual QList<TKvTechnologyTable> TechnologyTables() const = 0;
    // The configured field names in order ("ALIAS.FIELD" for a field of a reference table).
    virtual QStringList TechnologyFieldNames() const = 0;
};

class TKvTableFieldInfo {
public:
    QString SchemaName;
    QString RelationName;
    QString FieldName;
    int Position = 0;
    bool IsNotNull = false;
    bool IsComputed = false;
    bool HasDefaultValue = false;
    QString DefaultExpr;
};

class TKvTableFieldInfoList {
public:
    int Count() const { return int(FItems.size()); }
    TKvTableFieldInfo* GetTableFieldInfo(int Index) const { return FItems.at(size_t(Index)).get(); }
    TKvTableFieldInfo* Items(int Index) const { return GetTableFieldInfo(Index); }
    TKvTableFieldInfo* Add();
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TKvTableFieldInfo>> FItems;
};

namespace KvTechnologyMsg {
inline const QString NoTables = QStringLiteral("Не указано ни одной таблицы для сборки запроса");
inline const QString ParamNotFound = QStringLiteral("Параметр %1 не найден");
inline const QString TableNotFound = QStringLiteral("Не найдена таблица: %1");
inline const QString NoDatabase = QStringLiteral("Нет соединения с базой данных");
inline const QString BdeNoNextSeq = QStringLiteral("Для базы данных %1 переключатель NEXTSEQVAL не поддерживается");
inline const QString AdoNoNextSeq = QStringLiteral("Для технологии ADO переключатель NEXTSEQVAL не поддерживается");
} // namespace KvTechnologyMsg

class TKvDataTechnology : public TComponent {
    Q_OBJECT
public:
    explicit TKvDataTechnology(QObject* AOwner = nullptr);
    ~TKvDataTechnology() override;

    // The owner of every data set made (the technology itself until the meta source sets its
    // window).
    QObject* DataSetOwner() const;
    void SetDataSetOwner(QObject* AValue) { FDataSetOwner = AValue; }
    IKvTechnologyMetaData* MetaData() const { return FMetaData; }
    void SetMetaData(IKvTechnologyMetaData* AValue) { FMetaData = AValue; }
    const TKvTechnologyBehaviour& Behaviour() const { return FBehaviour; }

    // The meta source's connection object (its database) before the technology makes anything;
    // one of another library raises "Не верный тип подключения. ..." where the technology needs
    // its own. The base takes none.
    virtual void BindConnection(QObject* AConnection);
    // The technology's connection made by AOwner (or, with AAlways, any) goes before the source
    // connects again, and a source left without one gets its own over AConnectionString once it
    // has connected. The base keeps no connection.
    virtual void ReleaseOwnConnection(QObject* AOwner, bool AAlways);
    virtual void EnsureOwnConnection(QObject* AOwner, const std::function<QString()>& AConnectionString);
    // The FETCHALL switch: every row of a query read at once, where the library reads on demand.
    virtual void FetchAllRows(TDataSet* ADataSet);
    // A prepare's last step: what the building left open is ended (the editable set's read).
    virtual void FinishPrepare(TDataSet* AEditDataSet);
    // The edit SQL texts into an editable set that takes them.
    virtual void SetEditSQLTexts(TDataSet* AEditDataSet, const TKvEditSQLTexts& ATexts);
    // The connection the configured scripts run on: AConnection is the source's own when the
    // script names none (else null), AAlias the alias to open. Null where scripts have none.
    virtual ISqlConnection* ScriptConnection(QObject* AConnection, const QString& AAlias);

    // 1-4: new, closed data sets owned by DataSetOwner (null where the library has none).
    virtual TDataSet* CreateTable(const QString& ADatabaseName, const QString& ATableName) = 0;
    virtual TDataSet* CreateQuery(const QString& ASqlText) = 0;
    virtual TDataSet* CreateQueryWithSameTransaction(const QString& ASqlText, TDataSet* ADataSetMaket) = 0;
    virtual TDataSet* CreateEditDataSet() = 0;
    // 5-11: index and parameters.
    virtual void SetTableIndex(const QString& AIndexField, TDataSet* ADataSet);
    virtual void SetParamValue(TDataSet* ADataSet, int AParamIndex, const QVariant& AValue);
    virtual void SetParamByNameValue(TDataSet* ADataSet, const QString& AParamName, const QVariant& AValue);
    virtual QString GetParamByNameValueAsString(TDataSet* ADataSet, const QString& AParamName);
    // With ANullIfEmpty a value blank after trimming makes the parameter Null; otherwise the
    // text is set untrimmed.
    virtual void SetParamByNameString(TDataSet* ADataSet, const QString& AParamName, const QString& AParamValue,
                                      bool ANullIfEmpty);
    virtual int GetParamCount(TDataSet* ADataSet);
    virtual void FillParamNames(TDataSet* ADataSet, TStringList* AParamNames);
    // 12-15: catalog and sequences.
    virtual void GetFieldNames(const QString& ATableName, TStringList* AList);
    virtual void GetTableNames(TStringList* AList);
    virtual void FillFieldInfoList(const QString& ATableName, TKvTableFieldInfoList* AFieldInfoList);
    virtual qint64 GetNextSeqValue(TDataSet* ADataSet, const QString& ASequenceName);
    // 16-18: SQL text and read-only tables.
    virtual QString GetQuerySQL(TDataSet* ADataSet);
    // Closes the query and gives it the text; true when the text differed and was replaced.
    virtual bool SetQuerySQL(TDataSet* ADataSet, const QString& ASqlText);
    virtual void SetReadonlyDataSet(TDataSet* ADataSet, bool AReadOnly);
    // 19-20: field properties and server defaults.
    virtual void SetTableFieldProperties(TDataSet* ADataSet);
    virtual void SetDefaultTableFields(TDataSet* ADataSet);
    // 21-26: transactions.
    virtual void StartTransactionForDataSet(TDataSet* ADataSet);
    virtual void RollbackForDataSet(TDataSet* ADataSet);
    virtual void RestartTransactionForDataSet(TDataSet* ADataSet);
    virtual void StartTransaction();
    virtual void Commit();
    virtual void Rollback();
    // 27: a new builder owned by the technology.
    virtual TKvQueryBuilder* CreateQueryBuilder();
    // 28: the SELECT assembled from the definition's tables and fields.
    virtual QString CollectSQL();

    // A sequence or other name from the configuration, checked before it goes into SQL.
    static QString CheckIdentifier(const QString& AName);

protected:
    // The definition; EKvException when the meta source gave none.
    IKvTechnologyMetaData* Meta() const;
    TKvTechnologyBehaviour FBehaviour;

    // Parameter work shared by the SQL libraries, on a query of the technology's own class
    // (null: nothing). APrepare prepares the query first when it is not prepared.
    static void DoSetParamValue(TCustomSQLDataSet* AQuery, int AParamIndex, const QVariant& AValue);
    static void DoSetParamByNameValue(TCustomSQLDataSet* AQuery, const QString& AParamName, const QVariant& AValue);
    static QString DoGetParamByNameValueAsString(TCustomSQLDataSet* AQuery, const QString& AParamName);
    static void DoSetParamByNameString(TCustomSQLDataSet* AQuery, const QString& AParamName,
                                       const QString& AParamValue, bool ANullIfEmpty);
    static int DoGetParamCount(TCustomSQLDataSet* AQuery);
    static void DoFillParamNames(TCustomSQLDataSet* AQuery, TStringList* AParamNames, bool AClearValues);
    static bool DoSetQuerySQL(TCustomSQLDataSet* AQuery, const QString& ASqlText);
    static void PrepareIfNeeded(TCustomSQLDataSet* AQuery);

private:
    QPointer<QObject> FDataSetOwner;
    bool FOwnerIsSelf = true;
    IKvTechnologyMetaData* FMetaData = nullptr;
};

// The technology of custom, client and web-service sources: it makes nothing.
class TKvCustomDataTechnology : public TKvDataTechnology {
    Q_OBJECT
public:
    explicit TKvCustomDataTechnology(QObject* AOwner = nullptr) : TKvDataTechnology(AOwner) {}
    TDataSet* CreateTable(const QString&, const QString&) override { return nullptr; }
    TDataSet* CreateQuery(const QString&) override { return nullptr; }
    TDataSet* CreateQueryWithSameTransaction(const QString&, TDataSet*) override { return nullptr; }
    TDataSet* CreateEditDataSet() override { return nullptr; }
};
