#include "BdeTestDatabase.h"

#include "FbTestDatabase.h"
#include "framework/db/bde/BdeDataSets.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <stdexcept>

TBdeTestDatabase::~TBdeTestDatabase() = default;

void TBdeTestDatabase::Exec(const QStringList& AStatements)
{
    for (const QString& sql : AStatements)
        Exec(sql);
}

QString TBdeTestDatabase::Scalar(const QString& ASql)
{
    TDatabase other;
    Connect(other, QStringLiteral("CHECK"));
    TQuery q;
    q.SetDatabase(&other);
    q.SetSQL(ASql);
    q.Open();
    const QString v = q.Eof() ? QStringLiteral("<none>") : q.Fields(0)->AsString();
    q.Close();
    other.Close();
    return v;
}

TDatabase& TBdeTestDatabase::Db(const QString& AName)
{
    if (!FDb) {
        FDb = std::make_unique<TDatabase>();
        Connect(*FDb, AName);
    }
    return *FDb;
}

namespace {

class TSqliteDatabase : public TBdeTestDatabase {
public:
    explicit TSqliteDatabase(const QString& AFile) : FFile(AFile)
    {
        if (FFile.isEmpty()) {
            FFile = FDir.filePath(QStringLiteral("test.sqlite"));
            QFile f(FFile);
            f.open(QIODevice::WriteOnly);
        }
    }
    ~TSqliteDatabase() override { DropDb(); }
    QString Name() const override { return QStringLiteral("SQLite"); }
    void Exec(const QString& ASql) override
    {
        QString error;
        Run([&](QSqlQuery& q) {
            if (!q.exec(ASql))
                error = q.lastError().text();
        });
        if (!error.isEmpty())
            throw std::runtime_error(qPrintable(ASql + QStringLiteral(": ") + error));
    }
    QStringList Rows(const QString& ASql) override
    {
        QStringList rows;
        Run([&](QSqlQuery& q) {
            if (!q.exec(ASql))
                rows << q.lastError().text();
            while (q.next())
                rows << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        });
        return rows;
    }
    void Connect(TDatabase& ADb, const QString& AName) override
    {
        ADb.SetDatabaseName(AName);
        ADb.SetDriverName(QStringLiteral("STANDARD"));
        ADb.Params().Add(QStringLiteral("PATH=") + FFile);
    }

private:
    template <class F> void Run(F AWork)
    {
        const QString name = QStringLiteral("kv-test-sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(FFile);
            if (!db.open())
                throw std::runtime_error(qPrintable(FFile + QStringLiteral(": ") + db.lastError().text()));
            QSqlQuery q(db);
            AWork(q);
        }
        QSqlDatabase::removeDatabase(name);
    }

    QTemporaryDir FDir;
    QString FFile;
};

class TFirebirdDatabase : public TBdeTestDatabase {
public:
    ~TFirebirdDatabase() override { DropDb(); } // before the database is dropped
    QString Name() const override { return QStringLiteral("Firebird"); }
    void Exec(const QString& ASql) override { FFb.Exec(ASql); }
    QStringList Rows(const QString& ASql) override
    {
        QStringList rows;
        for (const QString& r : FFb.Rows(ASql))
            rows << r.section(QLatin1Char('|'), 0, 0);
        return rows;
    }
    void Connect(TDatabase& ADb, const QString& AName) override
    {
        const TFbConnectParams p = FFb.Params();
        ADb.SetDatabaseName(AName);
        ADb.SetDriverName(QStringLiteral("INTRBASE"));
        ADb.Params().Add(QStringLiteral("SERVER NAME=") + FFb.DatabaseName());
        ADb.Params().Add(QStringLiteral("USER NAME=") + p.User);
        ADb.Params().Add(QStringLiteral("PASSWORD=") + p.Password);
        ADb.Params().Add(QStringLiteral("lc_ctype=") + p.Charset);
    }
    TFbTestDatabase* Fb() override { return &FFb; }

private:
    TFbTestDatabase FFb;
};

} // namespace

std::unique_ptr<TBdeTestDatabase> MakeBdeTestDatabase(const QString& ABackend, const QString& ASqliteFile)
{
    if (ABackend.startsWith(QLatin1String("Firebird")))
        return std::make_unique<TFirebirdDatabase>();
    return std::make_unique<TSqliteDatabase>(ASqliteFile);
}
