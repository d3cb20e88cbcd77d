#pragma once
// Names in square brackets in the SQL text of a plug-in's settings, filled in from the window's
// filter lines and current record. A value never becomes SQL text: "[NAME]" in the code of the
// statement, and a literal that holds nothing but "[NAME]" ('[NAME]'), become a bound parameter;
// inside a longer literal the value's text goes in with its apostrophes doubled. Names the
// lookup does not know, and names inside comments and quoted identifiers, stay as they stand.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

class TCustomSQLDataSet;
class TDataSet;
class TField;

struct TKvBoundSql {
    QString Sql;
    // Parameter name (without ":") and value, in first-use order.
    QList<QPair<QString, QVariant>> Params;
};

// The value of a name: true when known, with the typed value (bound in code) and its text
// (written into a longer literal, or bound for a literal of its own).
using TKvMacroLookup = std::function<bool(const QString& AName, QVariant& AValue, QString& AText)>;

TKvBoundSql KvBindSqlMacros(const QString& ASql, const TKvMacroLookup& ALookup);

// Lookups: the filter lines ("name=value", names as written, each value in the form the host
// writes it: a quoted literal, NULL, a number or a date) and the fields of a data set's current
// record (names as written); the first that knows a name answers.
TKvMacroLookup KvFilterLookup(const QStringList& AFilterLines);
TKvMacroLookup KvFieldLookup(TDataSet* ADataSet);
TKvMacroLookup KvChainLookup(const TKvMacroLookup& AFirst, const TKvMacroLookup& ASecond);
// A field's value as a parameter takes it: dates and times as QDate/QTime/QDateTime.
QVariant KvFieldParamValue(TField* AField);

// Puts the text into the query and binds the parameters.
void KvApplyBoundSql(TCustomSQLDataSet* AQuery, const TKvBoundSql& ABound);

// True for a table or field name from the settings that may go into SQL text as it stands:
// letters (Latin or Cyrillic), digits, "_" and "$", not starting with a digit, with at most one
// dotted prefix; or any name in double quotes without a double quote inside.
bool KvPluginIsIdentifier(const QString& AName);
// Raises EKvException "Недопустимое имя <AWhat>: '<AName>'." unless KvPluginIsIdentifier.
QString KvPluginCheckIdentifier(const QString& AName, const QString& AWhat);
