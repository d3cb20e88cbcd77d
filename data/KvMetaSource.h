#pragma once
// TKvMetaSource: the configured data set of a window. It loads its definition from a section of a
// settings file, builds its data sets through the data technology of the definition (a query, a
// table with its reference tables and lookup fields, or both with an edit data set), opens them,
// follows a master, filters and sorts them, and runs the configured scripts of its events.
//
// Two parts work beside it and are reached through it: SQLPart() builds the SQL (the main query,
// sorting, the key filter, the reference and edit queries) and EditingPart() runs the edit
// lifecycle of the records (insert, edit, post, cancel, delete, automatic numbers). The modal
// views over the source's data are TKvMetaSourceViews (data/KvMetaSourceViews.h) and the editor
// of its definition KvEditMetaSource (data/KvMetaSourceEdit.h); the source shows no dialog of its
// own but the messages of DialogService.
//
// The parts are not friends: they work through the source's public face, chiefly the definition
// (MetaData(), MetaFields(), MetaTables(), SQL(), NamedFilters()), the technology (Technology(),
// GetInternalDataTechnology()), the data sets (DataSet(), EditDataSet(), TableDataSet(),
// TableOf(), MainTable()), the relations (MetaTableRelations()) and the operations they call back
// (DoSQLTextReplace, DoWithReconnect, RunWithReconnect, DoSetParameterValues, BuildCaptions,
// Commit, Rollback, RefreshDataSet, RefreshWithBookmark, ExecuteScript). Each part's header says
// what it writes; neither touches the source's private state.
#include "data/KvBoundValue.h"
#include "data/KvDataTechnology.h"
#include "data/KvMetaData.h"
#include "data/KvSQLDictionary.h"
#include "foundation/KvHostServices.h"
#include "foundation/controls/KvLookupSource.h"
#include "framework/db/DataSource.h"
#include "framework/text/StringList.h"

#include <QHash>
#include <QPointer>
#include <exception>

#include <functional>
#include <memory>

class TClientDataSet;
class TKvBDEDataTechnology;
class TKvADODataTechnology;
class TKvIBXDataTechnology;
class TKvEnvironment;
class TKvMetaSourceEditing;
class TKvMetaSourceSQL;
class TKvIniFile;
class TIBTransaction;
class TADOConnection;
class TSession;

using TKvExecuteScriptEvent = std::function<bool(QObject* Sender, const QString& AScriptName)>;
using TKvGetScriptEvent = std::function<bool(QObject* Sender, QString& AScriptName)>;
using TKvReplaceScriptTextEvent = std::function<QString(const QString& AText)>;
// Supplies a query parameter's value: AValue and ANullIfEmpty in and out; true when answered.
using TKvSetNamedParamStringValue =
    std::function<bool(QObject* Sender, const QString& AParamName, QString& AValue, bool& ANullIfEmpty)>;

class TKvMetaSource;

// The data source of a meta source's edit data set, which the record edit dialog's controls are
// bound to: through it a reference cell's fast choice finds the meta fields and the relation that
// take the chosen code.
class TKvMetaEditSource : public TDataSource, public IKvLookupSource {
    Q_OBJECT
public:
    explicit TKvMetaEditSource(TKvMetaSource* AMetaSource);
    TKvMetaSource* MetaSource() const { return FMetaSource; }
    // The configured names of the meta fields ("ALIAS.NAME"), in their order.
    QStringList MetaFieldNames() const override;
    // The main table's code field of the relation to table alias ATableName; raises "Не найдена
    // связь для таблицы: " + the alias without one.
    QString RelationFieldFrom(const QString& ATableName) const override;

private:
    TKvMetaSource* FMetaSource;
};

class TKvMetaSource : public TDataSource, public IKvTechnologyMetaData, public IKvScriptSource {
    Q_OBJECT
public:
    explicit TKvMetaSource(QObject* AOwner = nullptr);
    ~TKvMetaSource() override;

    // ---- Parts ----
    // The SQL the source builds: the main query, sorting, the key filter, the reference queries,
    // the edit texts of a QUERYTABLE source and the drop-down list's query.
    TKvMetaSourceSQL& SQLPart() { return *FSql; }
    const TKvMetaSourceSQL& SQLPart() const { return *FSql; }
    // The edit lifecycle of the records: the road of the record edit dialog and the grid.
    TKvMetaSourceEditing& EditingPart() { return *FEditing; }

    // ---- Definition ----
    TKvMetaData* MetaData() const { return FMetaData; }
    void SetMetaData(const TKvMetaData* AMetaData);
    QString Caption() const;
    QString DataBaseName() const;
    TDataTechnology DataTechnology() const;
    TDataType DataType() const;
    TKvMetaFields& MetaFields() const;
    TKvMetaTables& MetaTables() const;
    TKvMetaNamedFilters& NamedFilters() const;
    TStringList& SQL() const;

    // The section (the definition and "ENABLED").
    virtual void LoadFromFile(const QString& AFileName, const QString& ASection);
    virtual void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    // Nothing when the file name has no file part; otherwise the section is erased and written.
    virtual void SaveToFile(const QString& AFileName, const QString& ASection);
    virtual void SaveToIni(TKvIniFile* AIniFile, const QString& ASection);

    // ---- Connection ----
    // The connection object the source works through (a TIBDatabase for IBX, a TADOConnection for
    // ADO, a TDatabase for BDE); set by the OnDBConnect handler.
    QObject* Connection() const { return FConnection; }
    void SetConnection(QObject* AConnection) { FConnection = AConnection; }
    TKvSQLDictionary* SQLDictionary() const { return FSQLDictionary; }
    void SetSQLDictionary(TKvSQLDictionary* ADictionary) { FSQLDictionary = ADictionary; }
    // The environment whose variables DoSQLTextReplace puts into SQL, by the SQL value rules.
    TKvEnvironment* Environment() const;
    void SetEnvironment(TKvEnvironment* AEnvironment);
    TIBTransaction* IBTransaction() const;
    void SetIBTransaction(TIBTransaction* ATransaction);
    TADOConnection* ADOConnection() const;
    void SetADOConnection(TADOConnection* AConnection);
    // The technology of the source's kind, bound to its connection (raises when the connection
    // is of another library).
    TKvDataTechnology* GetInternalDataTechnology();
    // The technology of the source's kind, as it describes itself.
    TKvDataTechnology* Technology() const;

    // ---- Building and opening ----
    bool Prepare();
    bool CheckMetaSource(bool AShowMessage);
    void MakeQuery();
    void MakeTable();
    TClientDataSet* MakeClient();
    void BuildRelations();
    void BuildFields();
    // A meta field for every field definition of the main data set that has none (name as caption,
    // dialog lines in pairs); "Не инициализирован набор данных." without a main data set.
    void AddFields();
    void AddRelatedFields();
    void BuildIndexes();
    void BuildCaptions();
    void BuildDataSetCaptions(TDataSet* ADataSet);
    void BuildRelatedTablesCaptions();
    void MakeCaclFieldsRequired();
    void PlaceReferenceFields(TDataSet* ADataSet);
    // Opens the configured tables; the failure of a table that opened with the records read
    // before its load failed is returned (the first one), the others opening all the same.
    std::exception_ptr OpenRelatedTables();
    void CloseRelatedTables();
    void RefreshTables();
    void MetaSourceClear();
    TKvMetaTable* MainTable() const;
    TDataSet* FindDataSetByName(const QString& ADataSetName) const;
    TDataSet* DataSetByName(const QString& ADataSetName) const;
    // The data set of a configured table (by its alias), nullptr before building.
    TDataSet* TableDataSet(const TKvMetaTable* ATable) const;
    // The configured table of a related table's field ("ALIAS.FIELD"), nullptr for a field of
    // the main table or an unknown alias.
    TKvMetaTable* TableOf(const TKvMetaField* AField) const;
    bool Prepared() const { return FPreparedFlag; }
    TDataSet* EditDataSet() const { return FEditDataSet; }
    TKvMetaEditSource* EditSource() const { return FEditSource; }
    QString DataSetPrefix() const { return FDataSetPrefix; }
    void SetDataSetPrefix(const QString& APrefix) { FDataSetPrefix = APrefix; }
    TClientDataSet* ClientDataSet() const;
    void SetClientDataSet(TClientDataSet* ADataSet);
    TKvMetaTableRelations& MetaTableRelations() { return FMetaTableRelations; }
    const TKvMetaTableRelations& MetaTableRelations() const { return FMetaTableRelations; }
    void SetMetaTableRelations(const TKvMetaTableRelations& ARelations) { FMetaTableRelations.Assign(ARelations); }
    bool RecalcFields() const { return FRecalcFields; }
    void SetRecalcFields(bool AValue) { FRecalcFields = AValue; }

    // The SQL of a query source as it goes to the database: the named filter, then the macros.
    virtual QString DoSQLTextReplace(const QString& ASql);
    bool DoWithReconnect(TDataSet* ADataSet, TKvRecconectType AAction);
    // Opens ADataSet as DoWithReconnect does. A set whose load fails part-way may open with the
    // records it read before the failure (a web tunnel's table or query): it stays open with them
    // and the failure is returned, for the caller to raise once it has finished with the open set
    // (its captions built). Any other failure raises at once.
    std::exception_ptr OpenKeepingReadRows(TDataSet* ADataSet);
    // Runs AAction; when it meets a lost connection, the connection is mended (OnDBReconnect when
    // bound; else the connection attaches anew at its next use) and AAction runs once more. A
    // connection that stays lost is told as "Соединение с базой данных потеряно".
    void RunWithReconnect(const std::function<void()>& AAction);
    void GetTableNames(TStringList* AList);
    void GetFieldNames(const QString& ATableName, TStringList* AList);
    qint64 GetNextSeqValue(const QString& ASequenceName);
    void Commit();
    void Rollback();
    QString GetConnectionString() const;
    void FillStandardConnectionList();
    // The connections the source's alias is looked up in ("ALIAS | TECHNOLOGY | connection string"
    // lines): the standard list at creation, the configuration's where a window hands it over.
    QStringList ConnectionList() const { return FConnectionList.ToStringList(); }
    void SetConnectionList(const QStringList& AList);
    void GetConnectionAliasNames(TStringList* AList, const QString& ATechnology) const;

    // ---- Query parameters ----
    int GetQueryParamCount();
    void FillQueryParamNames(TStringList* AParamNames);
    void SetQueryParamByNameString(const QString& AParamName, const QString& AParamValue, bool ANullIfEmpty);
    void InternalFillQueryParamNames();
    void DoSetParameterValues();
    const TStringList& ParameterNames() const { return FParameterNames; }
    QString FindParamName() const { return FFindParamName; }
    void SetFindParamName(const QString& AValue) { FFindParamName = AValue; }
    QString FindParamValue() const { return FFindParamValue; }
    void SetFindParamValue(const QString& AValue) { FFindParamValue = AValue; }
    // The values of the user filter's parameters in the query's text: they are set, typed,
    // wherever the query's parameters are set, and asked of no handler.
    const TKvBoundValues& UserFilterValues() const { return FUserFilterValues; }
    void SetUserFilterValues(const TKvBoundValues& AValues);

    // ---- Re-opening ----
    void RefreshDataSet();
    void RefreshWithBookmark();
    void RefreshSQLInQuery();

    // ---- Master-detail ----
    TKvMetaSource* DetailSource() const { return FDetailSource; }
    void SetDetailSource(TKvMetaSource* ADetail) { FDetailSource = ADetail; }
    void RunDetailFilter(QObject* Sender, TField* Field);
    void AfterInsertDetail(TDataSet* ADataSet);
    bool LocateDetail(const QString& AField, const QVariant& AValue);
    void ReplaceItemNewValue(const QString& AName, const QString& AValue);

    // ---- Filters ----
    // Makes a named filter the one in force for the next Prepare.
    void ApplyNamedFilter(const QString& AFilterName) { FNamedFilterName = AFilterName; }
    QString NamedFilterName() const { return FNamedFilterName; }
    QString UserFilter() const { return FUserFilter; }
    void SetUserFilter(const QString& AValue);
    QString Filter() const { return FFilter; }
    void SetFilter(const QString& AValue) { FFilter = AValue; }

    // ---- Captions (sorting itself is SQLPart()'s) ----
    QString FindFildNameByCaption(const QString& ACaption) const;
    QString ResortCaption(const QString& ACaption) const;

    // ---- Scripts ----
    // OnBeforeExecuteScript, then OnExecuteScriptEvent with the name (when set).
    bool ExecuteScript(const QString& AScriptName);
    void DoBeforeExecuteScript();
    // ReplaceFieldValues: "[SOLID]" by the edit data set's field text, quotes doubled (or written
    // as "<QUOTE_0027>" with AEncode).
    QString ReplaceFieldValues(const QString& AText, bool AEncode) const;

    // ---- Keys ----
    QString GetKeyValue() const;
    void SetKeyValue(const QString& AValue);
    QString GetKeyFields() const;
    QString GetKeyValueInEditDataSet() const;

    // ---- Reference values ----
    // The drop-down list of a reference cell: AItems gets the texts, AKeyCodes the key codes.
    bool FillDropList(const QString& AFieldName, const QString& ATypedText, QStringList& AItems,
                      QStringList& AKeyCodes);

    // What the configured scripts reach of the source.
    QObject* ScriptLifetime() override;
    TDataSet* ScriptDataSet() override { return FEditDataSet; }
    TDataTechnology ScriptTechnology() const override { return DataTechnology(); }
    ISqlConnection* ScriptConnection(const QString& AAlias) override;
    QString ReplaceScriptText(const QString& AText) override;
    // Hooks OnExecuteScriptEvent and OnGetScriptEvent to the host (null: unhooks them).
    void SetScriptHost(IKvScriptHost* AHost) override;

    // What the data technologies read of the definition.
    QString TechnologyDataBaseName() const override { return DataBaseName(); }
    QString TechnologyConnectionString() const override;
    QString TechnologyDataType() const override { return KvDataTypeToString(DataType()); }
    QList<TKvTechnologyTable> TechnologyTables() const override;
    QStringList TechnologyFieldNames() const override;

    void CopyInformationTo(TKvMetaSource* AAcceptor) const;
    TStringList& VariablesList() { return FVariablesList; }

    // ---- Events ----
    TKvExecuteScriptEvent OnExecuteScriptEvent;
    TKvGetScriptEvent OnGetScriptEvent;
    TKvReplaceScriptTextEvent OnReplaceScriptTextEvent;
    TNotifyEvent OnBeforeExecuteScript;
    TKvSetNamedParamStringValue OnSetNamedParamStringValue;
    TMacroReplaceEvent OnSQLTextEvent;
    TNotifyEvent OnBeforePrepare, OnAfterPrepare;
    TNotifyEvent OnBeforeRefreshDetail, OnAfterRefreshDetail;
    TNotifyEvent OnSave;
    TFindDataSetByName OnFindDataSetByName;
    TDBConnectEvent OnDBConnect, OnDBReconnect;
    TKvChooseMenuItem OnChooseMenuItem;

    // The OnCalcFields of the edit data set (reference values by relation, cached by key).
    void CalcFields(TDataSet* ADataSet);

private:
    TDataSet* CalcDataSet() const;
    QString TableDatabaseName(const TKvMetaTable* ATable) const;
    bool IsDbTechnology() const;
    void TrackDataSet(TDataSet* ADataSet);
    TField* MakeFieldFromDef(TDataSet* ADataSet, const QString& AName, bool AVisible);
    void MakeSameField(TDataSet* ADataSetFrom, TDataSet* ADataSetTo, const QString& AFieldName,
                       const QString& ATableName);
    void AskParameters(TDataSet* ADataSet, bool AFindParam);
    bool IsUserFilterParam(const QString& AName) const;
    void ApplyUserFilterValues();
    void ClearReferenceCache() { FReferenceCache.clear(); }

    TKvMetaData* FMetaData = nullptr;
    TKvBDEDataTechnology* FBDEDataTechnology = nullptr;
    TKvADODataTechnology* FADODataTechnology = nullptr;
    TKvIBXDataTechnology* FIBXDataTechnology = nullptr;
    TKvDataTechnology* FCDSDataTechnology = nullptr;
    TKvDataTechnology* FCustomDataTechnology = nullptr;
    TStringList FParameterNames;
    QString FFindParamName, FFindParamValue;
    TKvBoundValues FUserFilterValues;
    TKvMetaTableRelations FMetaTableRelations;
    QPointer<TKvMetaSource> FDetailSource;
    QString FFilter;
    QPointer<TClientDataSet> FClientDataSet;
    TStringList FConnectionList;
    bool FRecalcFields = true;
    QString FUserFilter, FLastFilter;
    bool FUserFilterSet = false;
    QString FNamedFilterName;
    QPointer<TDataSet> FEditDataSet;
    TKvMetaEditSource* FEditSource = nullptr;
    TStringList FVariablesList;
    bool FPreparedFlag = false;
    QString FDataSetPrefix;
    QPointer<TKvSQLDictionary> FSQLDictionary;
    QPointer<QObject> FConnection;
    QPointer<QObject> FEnvironment;
    bool FInsideADOManipulation = false;
    QList<QPointer<TDataSet>> FBuilt; // the tables and reference queries of the build
    // Reference values by relation and key: alias -> key text -> field -> value.
    QHash<QString, QHash<QString, QHash<QString, QVariant>>> FReferenceCache;
    std::unique_ptr<TKvMetaSourceSQL> FSql;
    std::unique_ptr<TKvMetaSourceEditing> FEditing;
};
