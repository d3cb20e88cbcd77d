#include "framework/db/ado/AdoConnectionString.h"

#include "framework/db/DatabaseError.h"
#include "framework/db/access/AccessConverter.h"
#include "framework/db/sql/SqlMessages.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>

namespace {

QString Value(const QList<QPair<QString, QString>>& pairs, const QString& key)
{
    for (const auto& p : pairs)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return p.second;
    return QString();
}

bool Has(const QList<QPair<QString, QString>>& pairs, const QString& key)
{
    for (const auto& p : pairs)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

[[noreturn]] void Fail(const QString& message, const QString& text)
{
    EDatabaseError e(message);
    e.AddContext(MaskSecrets(text));
    throw e;
}

// OLE DB keys that mean nothing to an ODBC driver.
const QSet<QString>& OleDbKeys()
{
    static const QSet<QString> keys = {
        QStringLiteral("provider"), QStringLiteral("persist security info"), QStringLiteral("mode"),
        QStringLiteral("connect timeout"), QStringLiteral("extended properties"), QStringLiteral("locale identifier"),
        QStringLiteral("prompt"), QStringLiteral("application name"), QStringLiteral("workstation id"),
        QStringLiteral("general timeout"), QStringLiteral("ole db services"), QStringLiteral("integrated security"),
        QStringLiteral("data provider"), QStringLiteral("auto translate"), QStringLiteral("packet size"),
        QStringLiteral("use procedure for prepare"), QStringLiteral("current language"), QStringLiteral("network library"),
        QStringLiteral("initial file name"), QStringLiteral("bind flags"), QStringLiteral("lock owner"),
        QStringLiteral("asynchronous processing"), QStringLiteral("cursor location"), QStringLiteral("window handle"),
        QStringLiteral("file name"), QStringLiteral("protection level"), QStringLiteral("impersonation level"),
    };
    return keys;
}

QString OdbcValue(const QString& v)
{
    if (v.startsWith(QLatin1Char('{')) || (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('='))
                                           && v.trimmed() == v))
        return v;
    QString escaped = v;
    escaped.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

} // namespace

QList<QPair<QString, QString>> TAdoConnectionString::Parse(const QString& text)
{
    QList<QPair<QString, QString>> result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (text[i].isSpace() || text[i] == QLatin1Char(';')))
            ++i;
        if (i >= n)
            break;
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semi >= 0 && semi < eq))
            Fail(msg::AdoBadString.arg(MaskSecrets(text)), text);
        const QString key = text.mid(i, eq - i).trimmed();
        if (key.isEmpty())
            Fail(msg::AdoBadString.arg(MaskSecrets(text)), text);
        i = eq + 1;
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
        QString value;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            const QChar q = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == q) {
                    if (i + 1 < n && text[i + 1] == q) {
                        value += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed)
                Fail(msg::AdoBadString.arg(MaskSecrets(text)), text);
            while (i < n && text[i] != QLatin1Char(';'))
                ++i;
        } else if (i < n && text[i] == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), i);
            if (close < 0)
                Fail(msg::AdoBadString.arg(MaskSecrets(text)), text);
            value = text.mid(i, close - i + 1);
            i = close + 1;
            while (i < n && text[i] != QLatin1Char(';'))
                ++i;
        } else {
            const qsizetype end = semi < 0 ? n : semi;
            value = text.mid(i, end - i).trimmed();
            i = end;
        }
        result.append({key, value});
    }
    return result;
}

QString TAdoConnectionString::QuoteValue(const QString& value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\''))
        && !value.startsWith(QLatin1Char('{')) && value.trimmed() == value)
        return value;
    QString q = value;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString TAdoConnectionString::WithLogon(const QString& text, const QString& login, const QString& password)
{
    QStringList logon;
    if (!login.isEmpty())
        logon << QStringLiteral("User ID=") + QuoteValue(login);
    if (!password.isEmpty())
        logon << QStringLiteral("Password=") + QuoteValue(password);
    if (logon.isEmpty())
        return text;
    QString full = text;
    if (!full.trimmed().isEmpty() && !full.trimmed().endsWith(QLatin1Char(';')))
        full = full.trimmed() + QLatin1Char(';');
    return full + logon.join(QLatin1Char(';'));
}

TAdoConnectionString::TResult TAdoConnectionString::Translate(const QString& text)
{
    const auto pairs = Parse(text);
    if (pairs.isEmpty())
        Fail(msg::AdoBadString.arg(MaskSecrets(text)), text);
    const QString provider = Value(pairs, QStringLiteral("Provider")).trimmed();
    const QString fileName = Value(pairs, QStringLiteral("File Name"));
    if (!fileName.isEmpty())
        Fail(msg::AdoProvider.arg(provider.isEmpty() ? fileName : provider), text);
    const QString p = provider.toLower();

    TResult result;
    if (p.startsWith(QLatin1String("microsoft.jet.oledb.")) || p.startsWith(QLatin1String("microsoft.ace.oledb."))) {
        const QString ext = Value(pairs, QStringLiteral("Extended Properties"));
        if (ext.contains(QLatin1String("Excel"), Qt::CaseInsensitive))
            Fail(msg::AdoExcel, text);
        QString source = Value(pairs, QStringLiteral("Data Source")).trimmed();
        if (source.isEmpty())
            Fail(msg::AdoNoDataSource.arg(MaskSecrets(text)), text);
        if (source.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)
            || source.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            Fail(msg::AdoExcel, text);
        result.Target = atSQLite;
        result.AccessFile = TAccessConverter::IsAccessFile(source);
        result.Database = source;
        return result;
    }

    const bool msdasql = p.startsWith(QLatin1String("msdasql"));
    const bool odbcKeys = Has(pairs, QStringLiteral("DSN")) || Has(pairs, QStringLiteral("Driver"));
    if (!msdasql && !(provider.isEmpty() && odbcKeys)) {
        if (provider.isEmpty())
            Fail(msg::AdoNoDataSource.arg(MaskSecrets(text)), text);
        Fail(msg::AdoProvider.arg(provider), text);
    }

    QList<QPair<QString, QString>> odbc;
    auto add = [&odbc](const QString& key, const QString& value) {
        for (auto& e : odbc)
            if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
                e.second = value;
                return;
            }
        odbc.append({key, value});
    };
    // MSDASQL keeps the ODBC string in Extended Properties.
    const QString ext = Value(pairs, QStringLiteral("Extended Properties"));
    if (!ext.isEmpty())
        for (const auto& e : Parse(ext))
            add(e.first, e.second);
    for (const auto& e : pairs) {
        const QString k = e.first.toLower();
        if (k == QLatin1String("data source"))
            add(QStringLiteral("DSN"), e.second);
        else if (k == QLatin1String("initial catalog"))
            add(QStringLiteral("DATABASE"), e.second);
        else if (k == QLatin1String("user id"))
            add(QStringLiteral("UID"), e.second);
        else if (k == QLatin1String("password"))
            add(QStringLiteral("PWD"), e.second);
        else if (!OleDbKeys().contains(k) && !k.startsWith(QLatin1String("jet oledb:")))
            add(e.first, e.second);
    }
    if (!Has(odbc, QStringLiteral("DSN")) && !Has(odbc, QStringLiteral("Driver")))
        Fail(msg::AdoNoDataSource.arg(MaskSecrets(text)), text);
    QStringList parts;
    for (const auto& e : odbc)
        parts.append(e.first + QLatin1Char('=') + OdbcValue(e.second));
    result.Target = atODBC;
    result.Database = parts.join(QLatin1Char(';'));
    return result;
}
