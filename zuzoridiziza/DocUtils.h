#pragma once
// The small in-memory tables of the documentation program: tables defined from a field list
// ("NAME|15|Имя|DESCRIPTION|100|Описание": name, size, caption per field) and filled
// from the configuration (links, tables and fields of a source, connections, standard buttons,
// the procedure catalogue, environment actions), the button table of a window file, and the copy
// routines between data sets. Every routine leaves the table it is given open.
#include <QString>
#include <QStringList>

class TClientDataSet;
class TDataSet;
class TKvConnectionList;
class TKvEnvironment;
class TKvExtraParameter;
class TKvExtraParameters;
class TKvIniClientDataSet;

// The component classes that name the sections of the button catalogue files.
const QStringList& ComponentClasses();

// The field lists in use.
extern const char* const KvFieldsConnections;
extern const char* const KvFieldsStandardButtons;
extern const char* const KvFieldsButtonProcedures;
extern const char* const KvFieldsMenuProcedures;
extern const char* const KvFieldsActions;
extern const char* const KvFieldsScripts;

// String fields from the field list (a size that is not a number gives 20), captions as labels.
void DefineTable(TClientDataSet* ADataSet, const QString& AFieldList);

// The fixed tables: links (NUMBER, NAME, TYPE, FIELDFROM, FIELDTO, SIGN, VALUE, SWITCH), tables
// (DATABASE, NAME, ALIAS, INDEX, RELATION) and fields (NAME, CAPTION, SWITCH).
void DefineLinksTable(TClientDataSet* ADataSet);
void DefineTablesTable(TClientDataSet* ADataSet);
void DefineFieldsTable(TClientDataSet* ADataSet);

void FillTablesTable(const QString& AFileName, const QString& ASection, TClientDataSet* ADataSet);
void FillFieldsTable(const QString& AFileName, const QString& ASection, TClientDataSet* ADataSet);
void FillLinksTable(const QString& AFileName, const QString& ASection, TClientDataSet* ADataSet);
void FillLinksTableFromText(const QString& AText, TClientDataSet* ADataSet);
void FillConnectionsTable(const TKvConnectionList* AConnectionList, TClientDataSet* ADataSet);
// From the configuration folder AConfigFolder (with a trailing separator).
void FillStandardButtonsTable(const QString& AConfigFolder, TClientDataSet* ADataSet);
void FillButtonProceduresTable(const QString& AConfigFolder, TClientDataSet* ADataSet);
void FillMenuProceduresTable(const QString& AConfigFolder, TClientDataSet* ADataSet);
void FillActionsTable(const TKvEnvironment* AEnvironment, TClientDataSet* ADataSet);

// "GridWindow" and "MasterDetailWindow" "TKvDBGrid", "CubeWindow" "TKvDBCube", "ChartWindow"
// "TKvDBChart", "ReportWindow" "TKvDBReport", "PlanWindow" "TKvDBPlanGrid"; else empty (exact).
QString RunTypeToComponentClass(const QString& ARunType);

// Code (integer), Caption, PicName, HotKey, ProcName, Type and, with AWithDescription, Description
// (memo) appended to the definitions; AActivate opens the table.
void DefineButtonFields(TKvIniClientDataSet* ADataSet, bool AActivate, bool AWithDescription);

// The structure of ASource into ADest (name, type, size, required); a client data set is created.
void KvCopyFieldDefs(TDataSet* ASource, TDataSet* ADest);
// The structure, then up to ACount rows (-1: all) as texts by field position.
void KvCopyRecords(TDataSet* ASource, TDataSet* ADest, int ACount);
// A list lent by the users-and-roles store, taken into ADest, which the caller owns: the fields
// with their captions, widths and visibility, and every record with its values. The store's list
// is closed afterwards: it is reused by the store's next call of the same kind, whoever makes it,
// so a window shows only its own copy and never the store's list itself.
void KvTakeStoreList(TDataSet* AList, TClientDataSet* ADest);

// "FILTER", "INFO", "SPECIAL", "OVERLAY"; the sign words of the link parameters.
QString GetParamTypeText(const TKvExtraParameter& AParameter);
QString GetParamSignText(const TKvExtraParameter& AParameter);
