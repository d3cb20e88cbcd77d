#include "FbTestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QUuid>
#include <cstdlib>

namespace {

QString gStartedInstance;

void StopStartedServer()
{
    if (gStartedInstance.isEmpty())
        return;
    QProcess::execute(QStringLiteral(KV_FB_SERVER_SCRIPT), {QStringLiteral("stop"), gStartedInstance});
    gStartedInstance.clear();
}

// Starts the server for a lone test run and takes over the variables it prints.
bool StartOwnServer(QString* why)
{
    static int state = 0; // 0 not tried, 1 started, 2 failed
    static QString failure;
    if (state == 0) {
        QProcess p;
        p.start(QStringLiteral(KV_FB_SERVER_SCRIPT), {QStringLiteral("start")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            failure = QStringLiteral("server.sh start failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
            state = 2;
        } else {
            for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
                QString l = line.trimmed();
                if (!l.startsWith(QLatin1String("export ")))
                    continue;
                l = l.mid(7);
                const int eq = l.indexOf(QLatin1Char('='));
                if (eq > 0)
                    qputenv(l.left(eq).toUtf8().constData(), l.mid(eq + 1).toUtf8());
            }
            gStartedInstance = qEnvironmentVariable("KV_TEST_FB_INSTANCE");
            std::atexit(StopStartedServer);
            state = 1;
        }
    }
    if (state == 2 && why)
        *why = failure;
    return state == 1;
}

} // namespace

bool TFbTestDatabase::ServerAvailable(QString* why)
{
    if (!qEnvironmentVariableIsEmpty("KV_TEST_FB_HOST"))
        return true;
    return StartOwnServer(why);
}

TFbTestDatabase::TFbTestDatabase(const QString& charset, const QString& lcCtype)
    : FCharset(charset), FLcCtype(lcCtype.isEmpty() ? charset : lcCtype)
{
    QString folder = qEnvironmentVariable("KV_TEST_FB_DATABASES");
    if (folder.isEmpty())
        folder = QDir::tempPath();
    FName = qEnvironmentVariable("KV_TEST_FB_HOST") + QLatin1Char(':') + folder + QLatin1Char('/')
            + QStringLiteral("kvtest_%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128));
    TFbConnection c(Params(FLcCtype));
    c.CreateDatabase(charset);
    c.Close();
}

TFbTestDatabase::~TFbTestDatabase()
{
    try {
        TFbConnection c(Params(FLcCtype));
        c.Open();
        c.DropDatabase();
    } catch (const std::exception& e) {
        qWarning("Could not drop the test database: %s", e.what());
    }
}

TFbConnectParams TFbTestDatabase::Params(const QString& lcCtype) const
{
    TFbConnectParams p;
    p.Database = FName;
    p.User = qEnvironmentVariable("KV_TEST_FB_USER", QStringLiteral("SYSDBA"));
    p.Password = qEnvironmentVariable("KV_TEST_FB_PASSWORD");
    p.Charset = lcCtype.isEmpty() ? FLcCtype : lcCtype;
    return p;
}

std::unique_ptr<TFbConnection> TFbTestDatabase::Connect(const QString& lcCtype) const
{
    auto c = std::make_unique<TFbConnection>(Params(lcCtype));
    c->Open();
    return c;
}

void TFbTestDatabase::Exec(const QString& sql) const
{
    auto c = Connect();
    auto tr = c->CreateTransaction({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("wait")});
    auto st = c->CreateStatement(tr.get());
    st->Prepare(sql);
    st->Execute({});
    tr->Commit();
}

QStringList TFbTestDatabase::Rows(const QString& sql) const
{
    auto c = Connect();
    auto t = c->CreateTransaction({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    t->Start();
    QStringList rows;
    {
        auto st = c->CreateStatement(t.get());
        st->Prepare(sql);
        auto cursor = st->Open({});
        QVariantList row;
        while (cursor->Fetch(row)) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            rows << cells.join(QLatin1Char('|'));
        }
    }
    t->Commit();
    return rows;
}
