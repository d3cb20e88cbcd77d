#include "PgTestDatabase.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cstdlib>

namespace {

const QString kScript = QStringLiteral(KV_PG_SERVER_SCRIPT);

// Starts a server; its "export NAME=VALUE" lines, or an empty map with the reason.
QHash<QString, QString> StartServer(QString* why)
{
    QHash<QString, QString> env;
    QProcess p;
    p.start(kScript, {QStringLiteral("start")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        if (why)
            *why = QStringLiteral("server.sh start failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return env;
    }
    for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        QString l = line.trimmed();
        if (!l.startsWith(QLatin1String("export ")))
            continue;
        l = l.mid(7);
        const int eq = l.indexOf(QLatin1Char('='));
        if (eq > 0)
            env.insert(l.left(eq), l.mid(eq + 1));
    }
    return env;
}

TPgServer FromValues(const std::function<QString(const char*)>& value)
{
    TPgServer s;
    s.Host = value("KV_TEST_PG_HOST");
    s.Port = value("KV_TEST_PG_PORT");
    s.User = value("KV_TEST_PG_USER");
    s.Password = value("KV_TEST_PG_PASSWORD");
    s.Instance = value("KV_TEST_PG_INSTANCE");
    return s;
}

QString gSharedInstance;

void StopSharedServer()
{
    if (!gSharedInstance.isEmpty())
        QProcess::execute(kScript, {QStringLiteral("stop"), gSharedInstance});
    gSharedInstance.clear();
}

// Runs one statement outside a transaction on the server's "postgres" database.
bool ExecOnServer(const TPgServer& server, const QString& sql, QString* why = nullptr)
{
    const QString name = QStringLiteral("kv_pg_admin_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(server.ConnectionString(QStringLiteral("postgres")));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && why)
                *why = q.lastError().text();
            db.close();
        } else if (why) {
            *why = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

QString TPgServer::DriverLibrary()
{
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so", "/usr/lib/aarch64-linux-gnu/odbc/psqlodbcw.so"})
        if (QFileInfo::exists(QLatin1String(path)))
            return QLatin1String(path);
    return QString();
}

bool TPgServer::Shared(TPgServer& AServer, QString* why)
{
    if (DriverLibrary().isEmpty()) {
        if (why)
            *why = QStringLiteral("odbc-postgresql is not installed");
        return false;
    }
    static int state = 0; // 0 not tried, 1 ready, 2 failed
    static QString failure;
    if (state == 0) {
        if (qEnvironmentVariableIsEmpty("KV_TEST_PG_HOST")) {
            const auto env = StartServer(&failure);
            if (env.isEmpty()) {
                state = 2;
            } else {
                for (auto it = env.begin(); it != env.end(); ++it)
                    qputenv(it.key().toUtf8().constData(), it.value().toUtf8());
                gSharedInstance = env.value(QStringLiteral("KV_TEST_PG_INSTANCE"));
                std::atexit(StopSharedServer);
                state = 1;
            }
        } else {
            state = 1;
        }
    }
    if (state == 2) {
        if (why)
            *why = failure;
        return false;
    }
    AServer = FromValues([](const char* name) { return qEnvironmentVariable(name); });
    return true;
}

std::unique_ptr<TPgServer, void (*)(TPgServer*)> TPgServer::StartPrivate(QString* why)
{
    auto stop = [](TPgServer* s) {
        if (s && !s->Instance.isEmpty())
            QProcess::execute(kScript, {QStringLiteral("stop"), s->Instance});
        delete s;
    };
    std::unique_ptr<TPgServer, void (*)(TPgServer*)> result(nullptr, stop);
    if (DriverLibrary().isEmpty()) {
        if (why)
            *why = QStringLiteral("odbc-postgresql is not installed");
        return result;
    }
    const auto env = StartServer(why);
    if (env.isEmpty())
        return result;
    result.reset(new TPgServer(FromValues([&env](const char* name) { return env.value(QLatin1String(name)); })));
    return result;
}

QString TPgServer::ConnectionString(const QString& database) const
{
    return QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;UID=%4;PWD=%5")
        .arg(Host, Port, database, User, Password);
}

bool TPgServer::Kill() const
{
    return !Instance.isEmpty() && QProcess::execute(kScript, {QStringLiteral("kill"), Instance}) == 0;
}

bool TPgServer::Resume() const
{
    return !Instance.isEmpty() && QProcess::execute(kScript, {QStringLiteral("resume"), Instance}) == 0;
}

TPgTestDatabase::TPgTestDatabase(const TPgServer& AServer)
    : FServer(AServer), FName(QStringLiteral("kvtest_") + QUuid::createUuid().toString(QUuid::Id128))
{
    FValid = ExecOnServer(FServer, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8'").arg(FName), &FError);
}

TPgTestDatabase::~TPgTestDatabase()
{
    if (FValid)
        ExecOnServer(FServer, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(FName));
}
