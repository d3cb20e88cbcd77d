#pragma once
// The toolbox routines that work on data sets and grid columns: placeholders filled from fields,
// field lookups by name and caption, the filter test of one record, and the save and load lines
// of grid columns.
#include "framework/db/DataSet.h"
#include "framework/text/StringList.h"

class TDBGridModel;

// Fills "[NAME]" placeholders with the texts of the fields. Empty names are skipped, and with
// ACheck names without a field definition; with ACheck false a missing field raises. Each
// placeholder is replaced where it stands: a field text that itself holds "[...]" stays as it is.
QString KvReplaceStringFromDataSet(const QString& AString, TDataSet* ADataSet, bool ACheck);
// Replaces every "[" + ADataSetName + "." + field name + "]" (with case) by the field's text;
// AText unchanged when the set is missing or closed or AText holds no "[" + ADataSetName.
QString KvChangeTextFromDataSet(TDataSet* ADataSet, const QString& ADataSetName, const QString& AText);
// The texts of the named fields that exist, joined by AValuesDelemeter; names are cut from
// AFieldsStr at AFieldsDelemeter up to the first empty one.
QString KvGetManyValuesFromDataSet(TDataSet* ADataSet, const QString& AFieldsStr, QChar AFieldsDelemeter,
                                   QChar AValuesDelemeter);

// A field whose name equals AFieldName, both trimmed and upper-cased.
bool KvFieldExists(TDataSet* ADataSet, const QString& AFieldName);
// The first field whose display name equals ACaption exactly; nullptr when none.
TField* FieldByCaption(TDataSet* ADataSet, const QString& ACaption);
// The field name of the first grid column whose field's display name equals ACaption;
// "Поле не найдено." when none. Columns without a field are skipped.
QString FieldByGridCaption(const TDBGridModel* AGrid, const QString& ACaption);
// The field number (from 1) of that column's field; -1 when none.
int FieldNumberByGridCaption(const TDBGridModel* AGrid, const QString& ACaption);

// Whether the current record passes the data set's filter (text, flag and options), tested on a
// one-record copy, so the set itself does not move.
bool KvIsFilterOk(TDataSet* ADataSet);

// Grid-column lines: per field, in field order, "name TAB caption TAB width TAB order TAB Да|Нет".
// Widths are in characters, as the grid's columns keep them.
void KvSaveGridColumns(const TDBGridModel* AGrid, TStringList& AStrings);
void KvLoadGridColumns(TDBGridModel* AGrid, const TStringList& AStrings);
