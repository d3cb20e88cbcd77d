#pragma once
// TKvMetaSourceSQL: the SQL a meta source builds. The main query's text (the named filter, then
// the macros), ORDER BY by a field name or a column number, the key filter that puts the edit
// data set on the shown record, the queries of the reference tables, the edit texts of a
// QUERYTABLE source and the drop-down list's query. It works on the source it belongs to, through
// the source's public face (see data/KvMetaSource.h), and is reached as TKvMetaSource::SQLPart().
//
// State: it reads the definition, the relations and the data sets of the source; it writes the
// SQL texts of the main data set (sorting) and of the edit data set (the edit texts), the edit
// data set's key filter, and its own flag of a re-sorted text and the SQL dictionary's brackets.
#include "framework/db/FieldDefs.h"

#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;
class TField;
class TKvMetaSource;
class TKvMetaTable;
struct TKvEditSQLTexts;

class TKvMetaSourceSQL {
public:
    explicit TKvMetaSourceSQL(TKvMetaSource& ASource) : FSource(ASource) {}
    TKvMetaSourceSQL(const TKvMetaSourceSQL&) = delete;
    TKvMetaSourceSQL& operator=(const TKvMetaSourceSQL&) = delete;

    // ---- The main query ----
    // The definition's SQL with the named filter in force, through the source's macros.
    QString MainQuerySQL(const QString& ANamedFilterName);
    // The definition's SQL through the source's macros (no named filter).
    QString DefinitionSQL();
    QString CollectSQL();
    QString GetQuerySQL(TDataSet* ADataSet);

    // ---- Sorting ----
    void OrderByFieldName(const QString& AFieldName);
    void OrderByFieldNumber(int AFieldNumber);
    // The query's text was re-sorted since it was last read back (IBX re-reads its parameters).
    bool SQLChanged() const { return FChangeSQLFlag; }
    void ResetSQLChanged() { FChangeSQLFlag = false; }
    int FieldNumberByName(const QString& AFieldName) const;
    int FieldNumberByCaption(const QString& ACaption) const;
    // The meta fields with "KEY", by their solid names.
    QStringList KeyFieldNames() const;

    // ---- Filters ----
    // The edit data set filtered to the shown record by its KEY fields.
    void SetFilterToTable();
    // A filter on a field as the SQL dictionary brackets it: "<[>name<]>=literal".
    QString FieldFilter(const QString& AFieldName, const QString& ALiteral) const;
    void GatherSQLDictionary();

    // ---- Reference queries ----
    QString CollectComplexLikeSQL(const QString& AFieldName) const;
    // The query of a reference cell's drop-down list: "DROPSQL" or the LIKE query, the typed text
    // put in as a value, the macros and the record's values.
    QString DropListSQL(const QString& AFieldName, const QString& ATypedText);
    void CollectFieldNamesForTable(const TKvMetaTable* AMetaTable, QStringList& AFieldNames) const;
    QString CollectSQLForTable(const TKvMetaTable* AMetaTable, bool AUseFilterByKeyField, const QString& AOrderByExpr);
    void CollectFieldNamesForMainTable(QStringList& AFieldNames) const;
    // The five texts (select, refresh, insert, modify, delete) of a QUERYTABLE source's edit data
    // set over the main table; raises "Нет полей с переключателем KEY" without a KEY field.
    TKvEditSQLTexts CollectEditSQLTexts();
    // Gives those texts to the edit data set through the technology.
    void CollectSQLForMainTable();

    // ---- The SQL text rules of the meta source ----
    // A text literal: in quotes, its quotes doubled.
    static QString QuotedText(const QString& AValue);
    // Table, field and sequence names from the configuration that go into SQL built here.
    static void CheckIdentifier(const QString& AName);
    // Names compare trimmed and without case.
    static bool SameName(const QString& A, const QString& B);
    static bool IsTextFieldType(TFieldType AType);
    static bool IsDateType(TFieldType AType);

private:
    // Re-opens a sorted query with its parameters and captions.
    void ReopenSorted(TDataSet* AMain, const QString& ASql);
    // The column number (1-based) of the main data set's first field that matches; -1 for none.
    int FieldNumber(const std::function<bool(const TField*)>& AMatch) const;

    TKvMetaSource& FSource;
    bool FChangeSQLFlag = false;
    QString FFieldLeftBracket, FFieldRightBracket, FFieldAsPostfix;
};
