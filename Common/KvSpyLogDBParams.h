#pragma once
// What the log databases share about their statements: the columns of a history row in the order
// the statements list them, and the binding of the parameters of the writing statements. The
// stores differ in the user column: "[USER]" with the parameter USER in MS Access, ULVO_USER in
// Firebird.
#include "framework/text/FormatSettings.h"

#include <QString>

class TCustomSQLDataSet;
class TDataSet;
class TKvLogEvent;

// "SELECT" and the columns of a history row, CODE first, one a line ("  " + APrefix + column),
// joined by commas and CR LF.
QString KvSpyLogHistorySelect(const QString& APrefix, const QString& AUserColumn);
// The insert of a history row (all columns but CODE) into ATable: the column list and the
// parameter list, one a line, joined by CR LF.
QString KvSpyLogHistoryInsert(const QString& ATable, const QString& AUserColumn, const QString& AUserParam);

// The parameters of the history insert from an event read from the day file ALogFileName; the
// picture is APicturePath + the event's picture path. Action name and remark are cut to 50
// characters.
void KvSpyLogBindEvent(TCustomSQLDataSet* AQuery, const QString& AUserParam, const QString& ALogFileName,
                       const QString& APicturePath, const TKvLogEvent& AEvent);
// The same from the current row of a data set with the event columns (the recorder's table
// layout, dates and times as text); a date or time that does not read leaves its parameter NULL.
void KvSpyLogBindEventRow(TCustomSQLDataSet* AQuery, const QString& AUserParam, TDataSet* ARow);
// The parameters of the field values insert.
void KvSpyLogBindFieldValues(TCustomSQLDataSet* AQuery, int ACodeHistory, const QString& AFieldNameFull,
                             const QString& AOldValue, const QString& ANewValue, const QString& AFieldName,
                             const QString& AFieldCaption);
// ADateBegin and ADateEnd as dates.
void KvSpyLogBindPeriod(TCustomSQLDataSet* AQuery, TDateTime ADateBegin, TDateTime ADateEnd);
