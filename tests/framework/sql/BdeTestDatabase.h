#pragma once
// A database for the tests that run the same cases on SQLite and on the Firebird test server
// through the BDE: made empty, filled by SQL, read back through connections of its own, and
// registered with the BDE under a database name that meta sources and windows name.
#include "framework/db/bde/Database.h"

#include <QString>
#include <QStringList>
#include <memory>

class TFbTestDatabase;

class TBdeTestDatabase {
public:
    virtual ~TBdeTestDatabase();
    // "SQLite" or "Firebird"
    virtual QString Name() const = 0;
    // Runs DDL or DML through a connection of its own and commits; a failure throws.
    virtual void Exec(const QString& ASql) = 0;
    void Exec(const QStringList& AStatements);
    // The first column of a query's rows through a connection of its own (committed data only),
    // NULL as "<null>"; a failing query on SQLite gives its error text as the one row.
    virtual QStringList Rows(const QString& ASql) = 0;
    // The first column of the first row read through a BDE database of its own, "<none>" without
    // a row.
    QString Scalar(const QString& ASql);
    // Points ADb at the database under the name AName (driver and parameters, not connected).
    virtual void Connect(TDatabase& ADb, const QString& AName) = 0;
    // The BDE database registered as AName at the first call (later calls give the same one);
    // it is closed before the database goes.
    TDatabase& Db(const QString& AName = QStringLiteral("MAIN"));
    // The server's database; nullptr on SQLite.
    virtual TFbTestDatabase* Fb() { return nullptr; }

protected:
    // Closes the registered BDE database (a back end's destructor calls it first).
    void DropDb() { FDb.reset(); }

private:
    std::unique_ptr<TDatabase> FDb;
};

// "SQLite": ASqliteFile, or an empty file in a temporary folder of its own; "Firebird": a fresh
// WIN1251 database on the test server (check KV_REQUIRE_FB_SERVER first).
std::unique_ptr<TBdeTestDatabase> MakeBdeTestDatabase(const QString& ABackend, const QString& ASqliteFile = QString());
