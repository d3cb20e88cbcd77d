#include "foundation/KvSQLUtils.h"

#include "foundation/KvUtils.h"

namespace {

bool HasLikeWildcards(const QString& s)
{
    return s.contains(QLatin1Char('%')) || s.contains(QLatin1Char('_')) || s.contains(QLatin1Char('\\'));
}

QString EscapeLike(const QString& s)
{
    QString r;
    r.reserve(s.size() + 4);
    for (const QChar c : s) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

// E LIKE pattern, where the value part of the pattern is matched literally: the value is what the
// user typed to find, and a "%" or "_" in it taken as a wildcard would find records that do not
// hold the typed text.
QString LiteralLike(const QString& e, const QString& value, TSQLLikePatternType type)
{
    if (!HasLikeWildcards(value))
        return KvSQLLikeExpr(e, KvSQLStringLiteral(KvMakeLikePattern(value, type)));
    return KvSQLLikeExpr(e, KvSQLStringLiteral(KvMakeLikePattern(EscapeLike(value), type))) + QStringLiteral(" ESCAPE '\\'");
}

} // namespace

TSQLFindType decodeFindType(int ACondition)
{
    switch (ACondition) {
    case 0: return sftContaining;
    case 1: return sftStarting;
    case 2: return sftEnding;
    default: return sftEqual;
    }
}

bool decodeCaseInsensetive(int ARegister)
{
    return ARegister == 1;
}

QString KvSQLStringLiteral(const QString& AString)
{
    return QLatin1Char('\'') + KvReplaceQuotationMark(AString) + QLatin1Char('\'');
}

QString KvMakeLikePattern(const QString& AExpr, TSQLLikePatternType ALikePatternType)
{
    switch (ALikePatternType) {
    case slpStarting: return AExpr + QLatin1Char('%');
    case slpEnding: return QLatin1Char('%') + AExpr;
    case slpContaining: return QLatin1Char('%') + AExpr + QLatin1Char('%');
    case slpNone: break;
    }
    return AExpr;
}

QString KvSQLUpperFunc(const QString& AExpr)
{
    return QStringLiteral("UPPER(") + AExpr + QLatin1Char(')');
}

QString KvSQLLikeExpr(const QString& ALeftExpr, const QString& ARightExpr)
{
    return ALeftExpr + QStringLiteral(" LIKE ") + ARightExpr;
}

QString KvSQLStartWithExpr(const QString& ALeftExpr, const QString& ARightExpr)
{
    return ALeftExpr + QStringLiteral(" STARTING WITH ") + ARightExpr;
}

QString KvSQLContainingExpr(const QString& ALeftExpr, const QString& ARightExpr)
{
    return ALeftExpr + QStringLiteral(" CONTAINING ") + ARightExpr;
}

QString KvSQLSimilarToExpr(const QString& ALeftExpr, const QString& ARightExpr)
{
    return ALeftExpr + QStringLiteral(" SIMILAR TO ") + ARightExpr;
}

QString KvSQLMakeFindExpr(const QString& AExpr, const QString& AValue, TSQLFindType AFindType, bool ACaseInsensitive,
                          TSQLDialect ASqlDialect)
{
    const QString e = ACaseInsensitive ? KvSQLUpperFunc(AExpr) : AExpr;
    const QString v = ACaseInsensitive ? KvUpperCase(AValue) : AValue;
    const bool firebird = ASqlDialect == sdFirebird;
    switch (AFindType) {
    case sftContaining:
        if (firebird)
            return KvSQLContainingExpr(AExpr, KvSQLStringLiteral(AValue));
        return LiteralLike(e, v, slpContaining);
    case sftStarting:
        if (firebird)
            return KvSQLStartWithExpr(e, KvSQLStringLiteral(v));
        return LiteralLike(e, v, slpStarting);
    case sftEnding:
        return LiteralLike(e, v, slpEnding);
    case sftEqual:
        return e + QStringLiteral(" = ") + KvSQLStringLiteral(v);
    case sftLike:
        return KvSQLLikeExpr(e, KvSQLStringLiteral(v));
    case sftSimilar:
        if (firebird)
            return KvSQLSimilarToExpr(e, KvSQLStringLiteral(v));
        return KvSQLLikeExpr(e, KvSQLStringLiteral(v));
    }
    return QString();
}

QString KvIBXSQLMakeFindExprWithParam(const QString& AExpr, const QString& AParamName, TSQLFindType AFindType,
                                      bool ACaseInsensitive)
{
    const QString p = QStringLiteral("CAST (:") + AParamName + QStringLiteral(" AS VARCHAR(8191))");
    if (AFindType == sftContaining)
        return KvSQLContainingExpr(AExpr, p);
    const QString e = ACaseInsensitive ? KvSQLUpperFunc(AExpr) : AExpr;
    const QString pp = ACaseInsensitive ? KvSQLUpperFunc(p) : p;
    switch (AFindType) {
    case sftEqual: return e + QStringLiteral(" = ") + pp;
    case sftStarting: return KvSQLStartWithExpr(e, pp);
    case sftEnding: return KvSQLLikeExpr(e, QStringLiteral("'%' || ") + pp);
    case sftLike: return KvSQLLikeExpr(e, pp);
    case sftSimilar: return KvSQLSimilarToExpr(e, pp);
    case sftContaining: break;
    }
    return QString();
}
