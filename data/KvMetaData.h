#pragma once
// The definition of a meta source: where its data comes from (technology, alias, SQL text or
// tables), the configured fields with their switch strings, the named filters and the scripts of
// its events; and its section format in a settings file.
#include "foundation/KvConst.h"
#include "framework/core/Component.h"
#include "framework/db/FieldDefs.h"
#include "framework/text/StringList.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TKvIniFile;
class TDataSet;

// ---- Ini words of the enumerations (compared exactly, case included) ----
// Unknown words read as dtCustom, dtTable, ftFilter and aiNone.
TDataTechnology KvStringToDataTechnology(const QString& AText);
QString KvDataTechnologyToString(TDataTechnology AValue); // dtWebService is written "CUSTOM_TYPE"
TDataType KvStringToDataType(const QString& AText);
QString KvDataTypeToString(TDataType AValue);
TFilterType KvStringToFilterType(const QString& AText);
QString KvFilterTypeToString(TFilterType AValue);
TKvGoAfterInsert KvStringToGoAfterInsert(const QString& AText);
QString KvGoAfterInsertToString(TKvGoAfterInsert AValue);

// ---- Switch strings of the meta fields ----
// True when the trimmed, upper-cased switch occurs anywhere in the trimmed, upper-cased string.
bool KvMetaSwitchOn(const QString& ASwitchString, const QString& ASwitch);
// The text after the switch word, in its written case, up to the first ";", trimmed; empty when
// the switch does not occur.
QString KvMetaSwitchValue(const QString& ASwitchString, const QString& ASwitch);

// The component name of a data set built for a table or query: blanks and "$" become "_", the
// prefix goes in front, Cyrillic is spelled in Latin letters, quotes and dots are dropped.
QString MakeComponentName(const QString& APrefix, const QString& AName);

// One configured field.
class TKvMetaField {
public:
    QString FieldName;    // PRICE, or ALIAS.FIELD of a reference table
    QString FieldCaption;
    QString FieldWidth;   // characters; not a number: the grid takes 30
    QString FieldOrder;   // line in the edit dialog; positive puts the field there
    QString FieldSwitch;  // the switch string
    QString NewValue;     // not stored: the value the next insert writes

    void Assign(const TKvMetaField& ASource);
    // The name without its first ".": CUST.NAME is CUSTNAME.
    QString FieldNameSolid() const;
    QString ExtractTableName() const; // before the first "."; empty without one
    QString ExtractFieldName() const; // after the first "."; the whole name without one
    bool DotInName() const;
    bool SwitchOn(const QString& ASwitch) const { return KvMetaSwitchOn(FieldSwitch, ASwitch); }
    QString SwitchValue(const QString& ASwitch) const { return KvMetaSwitchValue(FieldSwitch, ASwitch); }
};

// The configured fields in configured order.
class TKvMetaFields {
public:
    int Count() const { return int(FItems.size()); }
    TKvMetaField* GetMetaField(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    TKvMetaField* operator[](int AIndex) const { return GetMetaField(AIndex); }
    void Clear() { FItems.clear(); }
    void Delete(int AIndex) { FItems.erase(FItems.begin() + AIndex); }
    void Move(int AFrom, int ATo);
    void Assign(const TKvMetaFields& ASource);

    // A caption empty after trimming becomes the field name.
    TKvMetaField* AddMetaField(const QString& AFieldName, const QString& AFieldCaption, const QString& AFieldSwitch,
                               const QString& AFieldOrder, const QString& AFieldWidth);
    // Names compared trimmed and upper-cased, the field's side by its solid name.
    TKvMetaField* FindMetaField(const QString& AFieldName) const;
    bool IsMetaFieldExists(const QString& AFieldName) const { return FindMetaField(AFieldName) != nullptr; }
    // Raises "Не найдено поле: " + name.
    TKvMetaField* MetaFieldByName(const QString& AFieldName) const;
    // Exact caption comparison.
    TKvMetaField* FindByCaption(const QString& AFieldCaption) const;

    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const;

private:
    std::vector<std::unique_ptr<TKvMetaField>> FItems;
};

// One configured table; the last of the list is the main table.
class TKvMetaTable {
public:
    QString TableDatabaseName;    // empty: the source's DATABASENAME
    QString TableName;
    QString TableAliasName;       // empty: the table name
    QString TableIndexFieldName;  // key field
    QString TableRelation;        // FIELD-ALIAS;FIELD-ALIAS
    QString GetTableAliasName() const { return TableAliasName.isEmpty() ? TableName : TableAliasName; }
};

class TKvMetaTables {
public:
    int Count() const { return int(FItems.size()); }
    TKvMetaTable* GetMetaTable(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    TKvMetaTable* operator[](int AIndex) const { return GetMetaTable(AIndex); }
    void Clear() { FItems.clear(); }
    void Delete(int AIndex) { FItems.erase(FItems.begin() + AIndex); }
    void Move(int AFrom, int ATo);
    void Assign(const TKvMetaTables& ASource);
    TKvMetaTable* AddMetaTable(const QString& ATableDatabaseName, const QString& ATableName,
                               const QString& ATableRelation, const QString& ATableIndexFieldName,
                               const QString& ATableAliasName);
    // Trimmed, upper-cased name against each alias (or name); raises "Не найдена таблица: %s".
    TKvMetaTable* TableByAlias(const QString& ATableName) const;
    TKvMetaTable* FindByAlias(const QString& ATableName) const;

    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const;

private:
    std::vector<std::unique_ptr<TKvMetaTable>> FItems;
};

// A relation derived from a table's relation text.
class TKvMetaTableRelation {
public:
    QString TableName_From;
    QString FieldName_From;
    QString TableName_To;
    QString FieldName_To;
    TRelationType RelationType = rtFilter;
};

class TKvMetaTableRelations {
public:
    int Count() const { return int(FItems.size()); }
    TKvMetaTableRelation* Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    void Clear() { FItems.clear(); }
    void Assign(const TKvMetaTableRelations& ASource);
    TKvMetaTableRelation* AddRelation(const QString& ATableName_From, const QString& AFieldName_From,
                                      const QString& AFieldName_To, const QString& ATableName_To);
    // The relation whose TableName_To equals the name (trimmed, upper-cased on both sides);
    // raises "Не найдена связь для таблицы: " + name.
    TKvMetaTableRelation* RelationByTableName(const QString& ATableName) const;
    TKvMetaTableRelation* FindByTableName(const QString& ATableName) const;

private:
    std::vector<std::unique_ptr<TKvMetaTableRelation>> FItems;
};

class TKvMetaNamedFilter {
public:
    QString FilterName;
    QString FilterText;
};

class TKvMetaNamedFilters {
public:
    int Count() const { return int(FItems.size()); }
    TKvMetaNamedFilter* GetItem(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    void Clear() { FItems.clear(); }
    void Delete(int AIndex) { FItems.erase(FItems.begin() + AIndex); }
    void Assign(const TKvMetaNamedFilters& ASource);
    TKvMetaNamedFilter* Add(const QString& AFilterName, const QString& AFilterText);
    void FillNames(TStringList* AList) const;
    // Exact name comparison; empty text when there is none.
    QString GetFilterByName(const QString& AFilterName) const;
    // Between "/* INSERT NAMEDFILTER BEGIN */" and "/* INSERT NAMEDFILTER END */" (tags kept):
    // "AND " + the filter's text, or nothing; a text without both tags stays as it is.
    QString BuildSQLNamedFilter(const QString& ASqlText, const QString& AFilterName) const;

    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const;

private:
    std::vector<std::unique_ptr<TKvMetaNamedFilter>> FItems;
};

extern const char* const KvNamedFilterBeginTag; // "/* INSERT NAMEDFILTER BEGIN */"
extern const char* const KvNamedFilterEndTag;   // "/* INSERT NAMEDFILTER END */"

// One condition of the filter builder.
enum TCompareOperator {
    coNone, coEqual, coNotEqual, coLess, coLessOrEqual, coLarger, coLargerOrEqual, coIsNull, coIsNotNull
};
// "", "=", "<>", "<", "<=", ">", ">=", "IS NULL", "IS NOT NULL".
extern const QStringList KV_COMPARE_OPERATORS;

class TKvFilterElement {
public:
    QString FieldName;
    TCompareOperator CompareOperator = coNone;
    QString Value;
    TFieldType FieldType = ftString;
};

// The definition of a meta source.
class TKvMetaData : public TComponent {
    Q_OBJECT
public:
    explicit TKvMetaData(QObject* AOwner = nullptr);

    void Assign(const TKvMetaData& ASource);

    QString Caption;               // "SOURCECAPTION"
    QString DataBaseName;          // "DATABASENAME"
    QString Path;                  // "PATH"
    QString ConnectionString;      // "ConnectionString"
    TDataTechnology DataTechnology = dtCustom;
    TDataType DataType = dtQuery;
    QString DetailFieldNameTo;
    QString DetailFieldNameFrom;
    TFilterType DetailFilterType = ftFilter;
    bool RefreshAfterPost = false;
    TKvGoAfterInsert GoAfterInsert = aiNone;
    bool CheckFilter = true;
    bool Editing = false;
    bool FetchAllFlag = false;
    bool SortWithPrimaryKey = false;
    TKvMetaTables MetaTables;
    TStringList SQL;
    TKvMetaFields MetaFields;
    QString AfterOpenScript, BeforeEditScript, AfterEditScript, BeforeInsertScript, AfterInsertScript,
        BeforeDeleteScript, AfterDeleteScript, OnChangeScript;
    TKvMetaNamedFilters NamedFilters;

    QString DataTechnologyName() const { return KvDataTechnologyToString(DataTechnology); }
    void SetDataTechnologyName(const QString& AValue) { DataTechnology = KvStringToDataTechnology(AValue); }

    // The fields as one text: " name \t caption \t width \t order \t switch \t" per field,
    // fields separated by #15.
    QString GetFieldsText() const;
    void SetFieldsText(const QString& AText);

    // The section without "ENABLED"; loading clears the lists first.
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const;
};
