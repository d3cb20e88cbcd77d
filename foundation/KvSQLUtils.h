#pragma once
// Search conditions of the record search in the dialect of the data set's library.
#include <QString>

enum TSQLFindType { sftEqual, sftStarting, sftEnding, sftContaining, sftLike, sftSimilar };
enum TSQLDialect { sdAnsi89, sdAnsi92, sdFirebird };
enum TSQLLikePatternType { slpNone, slpStarting, slpEnding, slpContaining };

// 0 containing, 1 starting, 2 ending, anything else equal.
TSQLFindType decodeFindType(int ACondition);
// True for 1 ("Не учитывать регистр").
bool decodeCaseInsensetive(int ARegister);

QString KvSQLStringLiteral(const QString& AString);
QString KvMakeLikePattern(const QString& AExpr, TSQLLikePatternType ALikePatternType);
QString KvSQLUpperFunc(const QString& AExpr);
QString KvSQLLikeExpr(const QString& ALeftExpr, const QString& ARightExpr);
QString KvSQLStartWithExpr(const QString& ALeftExpr, const QString& ARightExpr);
QString KvSQLContainingExpr(const QString& ALeftExpr, const QString& ARightExpr);
QString KvSQLSimilarToExpr(const QString& ALeftExpr, const QString& ARightExpr);

// A condition comparing the column expression with a value written into the text as a literal.
// Wildcards that a person typed into a value searched by start, end or part are escaped.
QString KvSQLMakeFindExpr(const QString& AExpr, const QString& AValue, TSQLFindType AFindType, bool ACaseInsensitive,
                          TSQLDialect ASqlDialect);
// The same against the query parameter AParamName (IBX queries).
QString KvIBXSQLMakeFindExprWithParam(const QString& AExpr, const QString& AParamName, TSQLFindType AFindType,
                                      bool ACaseInsensitive);
