#pragma once
// Macros in SQL text: "[NAME]" replaced by a value. Text that comes from the configuration (SQL
// tabs, dictionary terms) goes in as it is; values that come from records, links, dialogs or
// environment variables follow the value rules of SQL:
// - inside a quoted literal the value's apostrophes are doubled;
// - outside one the value must be a number, NULL, a date "dd.mm.yyyy" or a well-formed quoted
//   literal (a decimal comma is written as a point), else EKvSqlMacroError names the macro;
// - inside a comment or a quoted identifier a value that could end it is refused.
#include "framework/core/Exception.h"

#include <QString>

#include <functional>

class TDataSet;

class EKvSqlMacroError : public EKvException {
public:
    using EKvException::EKvException;
};

// Where a macro stands in the SQL text.
enum TKvSqlContext { scCode, scLiteral, scIdentifier, scLineComment, scBlockComment };

// The context at every position of the text: the scanner the macro replacement uses.
class TKvSqlScanner {
public:
    explicit TKvSqlScanner(const QString& AText) : FText(AText) {}
    // The context of the character at APosition (positions must grow from call to call).
    TKvSqlContext ContextAt(int APosition);

private:
    const QString& FText;
    int FPos = 0;
    TKvSqlContext FContext = scCode;
};

// True for a number (point or comma decimal), NULL, a date "dd.mm.yyyy" or a quoted literal.
bool KvIsSqlBareValue(const QString& AValue);
// The text that replaces the macro AName holding AValue in a given context (rules above).
QString KvSqlMacroValue(const QString& AName, const QString& AValue, TKvSqlContext AContext);

// One macro lookup: true when AName is known, with its value; AIsText marks configuration text.
// AContext says where the macro stands (a Null value is NULL in code and empty in a literal).
using TKvSqlMacroLookup =
    std::function<bool(const QString& AName, TKvSqlContext AContext, QString& AValue, bool& AIsText)>;
// Replaces every "[NAME]" that the lookup knows; unknown brackets stay as they stand. Replaced
// text is not searched again.
QString KvReplaceSqlMacros(const QString& ASql, const TKvSqlMacroLookup& ALookup);
// "[FIELD]" by the text of that field of the data set's current record, by the value rules; a
// Null value is NULL outside a literal. Names without a field stay as they stand.
QString KvReplaceSqlFromDataSet(const QString& ASql, TDataSet* ADataSet);
