#include "foundation/KvConst.h"

QString FilterTypeToString(TFilterType AType)
{
    switch (AType) {
    case ftQueryString: return QStringLiteral("DETAIL_FILTERTYPE_QUERYSTRING");
    case ftQueryParam: return QStringLiteral("DETAIL_FILTERTYPE_QUERYPARAM");
    case ftFilter: break;
    }
    return QStringLiteral("DETAIL_FILTERTYPE_FILTER");
}

TFilterType StringToFilterType(const QString& AText)
{
    if (AText == QLatin1String("DETAIL_FILTERTYPE_QUERYSTRING"))
        return ftQueryString;
    if (AText == QLatin1String("DETAIL_FILTERTYPE_QUERYPARAM"))
        return ftQueryParam;
    return ftFilter;
}

const QStringList& KvTextSparators()
{
    static const QStringList list{
        QStringLiteral(" "), QStringLiteral(":"), QStringLiteral(";"), QStringLiteral("."), QStringLiteral(","),
        QStringLiteral("="), QStringLiteral("("), QStringLiteral(")"), QStringLiteral("["), QStringLiteral("]"),
        QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("'"),
        QStringLiteral("\""), QStringLiteral("\n"), QStringLiteral("\r")};
    return list;
}

bool KvIsTextSeparator(QChar c)
{
    static const QString chars = QStringLiteral(" :;.,=()[]<>+-'\"\n\r");
    return chars.contains(c);
}
