#pragma once
// The DDL scripts of the Firebird stores (Common/sql) run on a test database: statements end with
// ";" (or the terminator of "SET TERM"), comment lines and COMMIT are skipped.
#include "firebird/FbTestDatabase.h"

#include <QFile>
#include <QStringList>

#ifndef KV_COMMON_SQL_DIR
#error "KV_COMMON_SQL_DIR must name Common/sql"
#endif

inline QStringList KvSplitFbScript(const QString& AText)
{
    QStringList result;
    QString term = QStringLiteral(";");
    QString current;
    for (const QString& raw : AText.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (current.isEmpty() && (line.isEmpty() || line.startsWith(QLatin1String("--"))))
            continue;
        if (line.startsWith(QLatin1String("SET TERM "), Qt::CaseInsensitive)) {
            term = line.mid(9).section(QLatin1Char(' '), 0, 0).trimmed();
            continue;
        }
        current += raw + QLatin1Char('\n');
        if (line.endsWith(term)) {
            current = current.trimmed();
            current.chop(term.size());
            current = current.trimmed();
            if (current.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) != 0)
                result << current;
            current.clear();
        }
    }
    return result;
}

inline void KvRunFbScript(const TFbTestDatabase& ADb, const QString& AName)
{
    QFile f(QStringLiteral(KV_COMMON_SQL_DIR "/") + AName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing script " + AName.toStdString());
    for (const QString& sql : KvSplitFbScript(QString::fromUtf8(f.readAll())))
        ADb.Exec(sql);
}

#include "foundation/KvEncoding.h"
#include "foundation/KvIniFile.h"

// An "aliases.ini" in AFolder with one connection to the test database.
inline void KvWriteFbAlias(const QString& AFolder, const QString& AAlias, const TFbTestDatabase& ADb,
                           const QString& AType = QStringLiteral("IBX"),
                           const QString& ADialect = QStringLiteral("Firebird 3.0"))
{
    const TFbConnectParams p = ADb.Params();
    TKvIniFile ini(AFolder + QStringLiteral("aliases.ini"));
    const QString s = QStringLiteral("ALIASES_INFO");
    ini.WriteInteger(s, QStringLiteral("CONNECTION_COUNT"), 1);
    ini.WriteString(s, QStringLiteral("ALIAS_0"), AAlias);
    ini.WriteString(s, QStringLiteral("LOGIN_0"), p.User);
    ini.WriteString(s, QStringLiteral("PASSWORD_0"), KvEncoding::Encode(p.Password));
    ini.WriteString(s, QStringLiteral("TYPE_0"), AType);
    ini.WriteString(s, QStringLiteral("PARAM_0"), ADb.DatabaseName());
    ini.WriteString(s, QStringLiteral("CHARSET_0"), p.Charset);
    ini.WriteString(s, QStringLiteral("SQLDIALECT_0"), ADialect);
    ini.WriteBool(s, QStringLiteral("ACTIVE_0"), false);
    ini.UpdateFile();
}
