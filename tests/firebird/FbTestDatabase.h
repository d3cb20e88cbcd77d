#pragma once
// Fresh Firebird databases on the test server that tests/firebird/server.sh starts.
// Without KV_TEST_FB_HOST a lone test starts the server itself and stops it at exit.
#include "framework/db/firebird/FbConnection.h"

#include <QString>
#include <QStringList>

class TFbTestDatabase {
public:
    // True when a server is reachable; why gets the reason when not.
    static bool ServerAvailable(QString* why = nullptr);

    // Creates a database with the given default character set; lcCtype is the connection
    // character set of Params() (default: the same as the database's).
    explicit TFbTestDatabase(const QString& charset = QStringLiteral("WIN1251"), const QString& lcCtype = QString());
    ~TFbTestDatabase();
    TFbTestDatabase(const TFbTestDatabase&) = delete;
    TFbTestDatabase& operator=(const TFbTestDatabase&) = delete;

    // "host/port:path"
    const QString& DatabaseName() const { return FName; }
    TFbConnectParams Params(const QString& lcCtype = QString()) const;
    // An open connection (owned by the caller).
    std::unique_ptr<TFbConnection> Connect(const QString& lcCtype = QString()) const;
    // Runs DDL or DML in its own transaction and commits.
    void Exec(const QString& sql) const;
    // The rows of a query in a read-only transaction, each as "a|b|..." with NULL as "<null>".
    QStringList Rows(const QString& sql) const;

private:
    QString FName;
    QString FCharset;
    QString FLcCtype;
};

// Skips a test when the Firebird server is missing, except under CI=true where it fails.
#define KV_REQUIRE_FB_SERVER()                                                                   \
    do {                                                                                         \
        QString kvWhy;                                                                           \
        if (!TFbTestDatabase::ServerAvailable(&kvWhy)) {                                         \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                             \
                QFAIL(qPrintable(QStringLiteral("Firebird test server missing: ") + kvWhy));     \
            QSKIP(qPrintable(QStringLiteral("Firebird test server missing: ") + kvWhy));         \
        }                                                                                        \
    } while (false)
