#include "plugins/contract/KvPluginSql.h"

#include "data/KvExtraLink.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/sql/CustomSQLDataSet.h"
#include "framework/text/FormatSettings.h"

#include "framework/core/Exception.h"

#include <QHash>
#include <QRegularExpression>

namespace {

bool IsMacroName(const QString& AName)
{
    if (AName.trimmed().isEmpty())
        return false;
    for (const QChar c : AName)
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
            || c == QLatin1Char('\''))
            return false;
    return true;
}

class TBinder {
public:
    explicit TBinder(const TKvMacroLookup& ALookup) : FLookup(ALookup) {}

    QString Param(const QString& AName, const QVariant& AValue)
    {
        auto it = FNames.constFind(AName);
        if (it != FNames.constEnd())
            return QLatin1Char(':') + it.value();
        const QString p = QStringLiteral("KvMacro%1").arg(FResult.Params.size() + 1);
        FNames.insert(AName, p);
        FResult.Params.append({p, AValue});
        return QLatin1Char(':') + p;
    }

    // A literal's inner text with known names replaced by their text, apostrophes doubled.
    QString LiteralBody(const QString& ABody)
    {
        QString out;
        int i = 0;
        while (i < ABody.size()) {
            if (ABody[i] == QLatin1Char('[')) {
                const int close = ABody.indexOf(QLatin1Char(']'), i + 1);
                if (close > i) {
                    const QString name = ABody.mid(i + 1, close - i - 1);
                    QVariant value;
                    QString text;
                    if (IsMacroName(name) && FLookup(name, value, text)) {
                        out += QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
                        i = close + 1;
                        continue;
                    }
                }
            }
            out += ABody[i++];
        }
        return out;
    }

    TKvBoundSql Run(const QString& s)
    {
        const int n = s.size();
        int i = 0;
        QString& out = FResult.Sql;
        while (i < n) {
            const QChar c = s[i];
            const QChar next = i + 1 < n ? s[i + 1] : QChar();
            if (c == QLatin1Char('\'')) {
                int j = i + 1;
                QString body;
                while (j < n) {
                    if (s[j] == QLatin1Char('\'')) {
                        if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) {
                            body += QStringLiteral("''");
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    body += s[j++];
                }
                const bool closed = j < n;
                if (closed && body.size() > 2 && body.startsWith(QLatin1Char('[')) && body.endsWith(QLatin1Char(']'))) {
                    const QString name = body.mid(1, body.size() - 2);
                    QVariant value;
                    QString text;
                    if (IsMacroName(name) && FLookup(name, value, text)) {
                        out += Param(QStringLiteral("'") + name, text);
                        i = j + 1;
                        continue;
                    }
                }
                out += QLatin1Char('\'') + LiteralBody(body);
                if (closed)
                    out += QLatin1Char('\'');
                i = j + 1;
                continue;
            }
            if (c == QLatin1Char('"')) {
                int j = s.indexOf(QLatin1Char('"'), i + 1);
                j = j < 0 ? n : j + 1;
                out += s.mid(i, j - i);
                i = j;
                continue;
            }
            if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                int j = s.indexOf(QLatin1Char('\n'), i);
                j = j < 0 ? n : j;
                out += s.mid(i, j - i);
                i = j;
                continue;
            }
            if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                int j = s.indexOf(QStringLiteral("*/"), i + 2);
                j = j < 0 ? n : j + 2;
                out += s.mid(i, j - i);
                i = j;
                continue;
            }
            if (c == QLatin1Char('[')) {
                const int close = s.indexOf(QLatin1Char(']'), i + 1);
                if (close > i) {
                    const QString name = s.mid(i + 1, close - i - 1);
                    QVariant value;
                    QString text;
                    if (IsMacroName(name) && FLookup(name, value, text)) {
                        out += Param(name, value);
                        i = close + 1;
                        continue;
                    }
                }
            }
            out += c;
            ++i;
        }
        return FResult;
    }

private:
    const TKvMacroLookup& FLookup;
    TKvBoundSql FResult;
    QHash<QString, QString> FNames;
};

} // namespace

TKvBoundSql KvBindSqlMacros(const QString& ASql, const TKvMacroLookup& ALookup)
{
    TBinder binder(ALookup);
    return binder.Run(ASql);
}

TKvMacroLookup KvFilterLookup(const QStringList& AFilterLines)
{
    return [AFilterLines](const QString& AName, QVariant& AValue, QString& AText) {
        for (const QString& line : AFilterLines) {
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq <= 0 || line.left(eq) != AName)
                continue;
            // The host writes a value as SQL: a quoted literal, NULL, a number or a date.
            const QString value = line.mid(eq + 1);
            AValue = KvLinkParamValue(value);
            AText = KvLinkPlainText(value);
            return true;
        }
        return false;
    };
}

QVariant KvFieldParamValue(TField* AField)
{
    if (AField->IsNull())
        return QVariant();
    switch (AField->DataType()) {
    case ftDate:
        return DateTimeToQDateTime(AField->AsDateTime()).date();
    case ftTime:
        return DateTimeToQDateTime(AField->AsDateTime()).time();
    case ftDateTime:
        return DateTimeToQDateTime(AField->AsDateTime());
    default:
        return AField->Value();
    }
}

TKvMacroLookup KvFieldLookup(TDataSet* ADataSet)
{
    return [ADataSet](const QString& AName, QVariant& AValue, QString& AText) {
        if (!ADataSet || !ADataSet->Active())
            return false;
        for (int i = 0; i < ADataSet->FieldCount(); ++i) {
            TField* f = ADataSet->Fields(i);
            if (f->FieldName() != AName)
                continue;
            AValue = KvFieldParamValue(f);
            AText = f->AsString();
            return true;
        }
        return false;
    };
}

TKvMacroLookup KvChainLookup(const TKvMacroLookup& AFirst, const TKvMacroLookup& ASecond)
{
    return [AFirst, ASecond](const QString& AName, QVariant& AValue, QString& AText) {
        return AFirst(AName, AValue, AText) || ASecond(AName, AValue, AText);
    };
}

void KvApplyBoundSql(TCustomSQLDataSet* AQuery, const TKvBoundSql& ABound)
{
    AQuery->SetSQL(ABound.Sql);
    for (const auto& p : ABound.Params) {
        TParam& param = AQuery->ParamByName(p.first);
        if (p.second.isValid() && !p.second.isNull())
            param.SetValue(p.second);
        else
            param.Clear();
    }
}

bool KvPluginIsIdentifier(const QString& AName)
{
    static const QRegularExpression plain(QStringLiteral(
        "^[A-Za-z_\\x{0400}-\\x{04FF}][A-Za-z0-9_$\\x{0400}-\\x{04FF}]*(\\.[A-Za-z_\\x{0400}-\\x{04FF}][A-Za-z0-9_$\\x{0400}-\\x{04FF}]*)?$"));
    static const QRegularExpression quoted(QStringLiteral("^\"[^\"]+\"$"));
    return plain.match(AName).hasMatch() || quoted.match(AName).hasMatch();
}

QString KvPluginCheckIdentifier(const QString& AName, const QString& AWhat)
{
    const QString name = AName.trimmed();
    if (!KvPluginIsIdentifier(name))
        throw EKvException(QStringLiteral("Недопустимое имя %1: '%2'.").arg(AWhat, AName));
    return name;
}
