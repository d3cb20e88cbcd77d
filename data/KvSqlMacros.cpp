#include "data/KvSqlMacros.h"

#include "framework/db/DataSet.h"

#include <QRegularExpression>

TKvSqlContext TKvSqlScanner::ContextAt(int APosition)
{
    while (FPos < APosition && FPos < FText.size()) {
        const QChar c = FText.at(FPos);
        const QChar next = FPos + 1 < FText.size() ? FText.at(FPos + 1) : QChar();
        switch (FContext) {
        case scCode:
            if (c == QLatin1Char('\''))
                FContext = scLiteral;
            else if (c == QLatin1Char('"'))
                FContext = scIdentifier;
            else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                FContext = scLineComment;
                ++FPos;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                FContext = scBlockComment;
                ++FPos;
            }
            break;
        case scLiteral:
            if (c == QLatin1Char('\''))
                FContext = scCode; // a doubled quote closes and opens again
            break;
        case scIdentifier:
            if (c == QLatin1Char('"'))
                FContext = scCode;
            break;
        case scLineComment:
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                FContext = scCode;
            break;
        case scBlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                FContext = scCode;
                ++FPos;
            }
            break;
        }
        ++FPos;
    }
    return FContext;
}

bool KvIsSqlBareValue(const QString& AValue)
{
    static const QRegularExpression number(QStringLiteral("^\\s*-?\\d+([.,]\\d+)?\\s*$"));
    static const QRegularExpression date(QStringLiteral("^\\s*\\d{1,2}\\.\\d{1,2}\\.\\d{4}\\s*$"));
    static const QRegularExpression quoted(QStringLiteral("^\\s*'([^']|'')*'\\s*$"));
    return number.match(AValue).hasMatch() || date.match(AValue).hasMatch() || quoted.match(AValue).hasMatch()
           || AValue.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

QString KvSqlMacroValue(const QString& AName, const QString& AValue, TKvSqlContext AContext)
{
    auto refuse = [&]() -> EKvSqlMacroError {
        return EKvSqlMacroError(QStringLiteral("Значение макроса [%1] нельзя подставить в текст SQL: ожидается "
                                               "число, дата, NULL или строка в кавычках")
                                    .arg(AName));
    };
    switch (AContext) {
    case scLiteral: {
        QString v = AValue;
        v.replace(QLatin1Char('\''), QStringLiteral("''"));
        return v;
    }
    case scIdentifier:
        if (AValue.contains(QLatin1Char('"')))
            throw refuse();
        return AValue;
    case scLineComment:
        if (AValue.contains(QLatin1Char('\n')) || AValue.contains(QLatin1Char('\r')))
            throw refuse();
        return AValue;
    case scBlockComment:
        if (AValue.contains(QLatin1String("*/")))
            throw refuse();
        return AValue;
    case scCode:
        break;
    }
    if (!KvIsSqlBareValue(AValue))
        throw refuse();
    static const QRegularExpression commaNumber(QStringLiteral("^(\\s*-?\\d+),(\\d+\\s*)$"));
    const QRegularExpressionMatch m = commaNumber.match(AValue);
    if (m.hasMatch())
        return m.captured(1) + QLatin1Char('.') + m.captured(2);
    return AValue;
}

QString KvReplaceSqlMacros(const QString& ASql, const TKvSqlMacroLookup& ALookup)
{
    if (!ALookup)
        return ASql;
    TKvSqlScanner scanner(ASql);
    QString out;
    int i = 0;
    while (i < ASql.size()) {
        const int open = int(ASql.indexOf(QLatin1Char('['), i));
        if (open < 0)
            break;
        const int close = int(ASql.indexOf(QLatin1Char(']'), open + 1));
        if (close < 0)
            break;
        out += ASql.mid(i, open - i);
        const QString name = ASql.mid(open + 1, close - open - 1);
        QString value;
        bool isText = false;
        const TKvSqlContext context = scanner.ContextAt(open);
        if (!name.contains(QLatin1Char('[')) && ALookup(name, context, value, isText)) {
            out += isText ? value : KvSqlMacroValue(name, value, context);
            i = close + 1;
        } else {
            out += QLatin1Char('[');
            i = open + 1;
        }
    }
    out += ASql.mid(i);
    return out;
}

QString KvReplaceSqlFromDataSet(const QString& ASql, TDataSet* ADataSet)
{
    if (!ADataSet || !ADataSet->Active())
        return ASql;
    return KvReplaceSqlMacros(
        ASql, [ADataSet](const QString& AName, TKvSqlContext AContext, QString& AValue, bool& AIsText) {
            const QString name = AName.trimmed();
            if (name.isEmpty())
                return false;
            TField* f = ADataSet->FindField(name);
            if (!f)
                return false;
            AIsText = false;
            if (f->IsNull())
                AValue = AContext == scCode ? QStringLiteral("NULL") : QString();
            else
                AValue = f->AsString();
            return true;
        });
}
