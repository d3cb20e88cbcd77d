#include "framework/db/sql/SqlParamParser.h"

#include "framework/db/sql/SqlError.h"
#include "framework/db/sql/SqlMessages.h"

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('.');
}

// Index just after a quoted run that starts at i with quote q ('' or "" inside).
qsizetype SkipQuoted(const QString& s, qsizetype i, QChar q)
{
    const qsizetype n = s.size();
    ++i;
    while (i < n) {
        if (s[i] == q) {
            if (i + 1 < n && s[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

} // namespace

TParsedSql TSqlParamParser::Parse(const QString& sql)
{
    TParsedSql result;
    QString& out = result.Sql;
    out.reserve(sql.size());
    bool named = false;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = SkipQuoted(sql, i, c);
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                end = n;
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('?')) {
            result.Positional = true;
            result.Names.append(QString());
            out += c;
            ++i;
        } else if (c == QLatin1Char(':') && i + 1 < n && sql[i + 1] == QLatin1Char('"')) {
            const qsizetype end = SkipQuoted(sql, i + 1, QLatin1Char('"'));
            QString name = sql.mid(i + 2, end - i - 3).replace(QLatin1String("\"\""), QLatin1String("\""));
            named = true;
            result.Names.append(name);
            out += QLatin1Char('?');
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < n && IsNameChar(sql[i + 1]) && sql[i + 1] != QLatin1Char('.')) {
            qsizetype end = i + 1;
            while (end < n && IsNameChar(sql[end]))
                ++end;
            while (end > i + 2 && sql[end - 1] == QLatin1Char('.'))
                --end; // a trailing dot ends the sentence, not the name
            named = true;
            result.Names.append(sql.mid(i + 1, end - i - 1));
            out += QLatin1Char('?');
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    if (named && result.Positional)
        throw ESqlError(msg::SqlMixedParams, sql, QString());
    return result;
}

QStringList TSqlParamParser::DistinctNames(const TParsedSql& parsed)
{
    QStringList names;
    for (const QString& name : parsed.Names) {
        if (name.isEmpty())
            continue;
        if (!names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    }
    return names;
}

QString TSqlParamParser::StripComments(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = SkipQuoted(sql, i, c);
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            out += QLatin1Char(' ');
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}
