#pragma once
// Fresh PostgreSQL databases, reached through unixODBC and psqlODBC, on the private servers that
// tests/postgresql/server.sh starts. The shared server of a test run is named by KV_TEST_PG_*;
// without it a lone test starts one itself and stops it at exit. A test that stops a server
// (lost connections) starts one of its own.
#include <QString>

#include <memory>

struct TPgServer {
    QString Host, Port, User, Password, Instance;

    // The shared server (started for a lone test when KV_TEST_PG_HOST is not set); false with
    // the reason when there is none.
    static bool Shared(TPgServer& AServer, QString* why = nullptr);
    // A server of the caller's own, stopped when the object goes.
    static std::unique_ptr<TPgServer, void (*)(TPgServer*)> StartPrivate(QString* why = nullptr);
    // The psqlODBC driver library, empty when odbc-postgresql is not installed.
    static QString DriverLibrary();

    // "Driver={PostgreSQL Unicode};Server=...;Port=...;Database=...;UID=...;PWD=..."
    QString ConnectionString(const QString& database) const;
    // Stops the server at once (connections break) and starts it again.
    bool Kill() const;
    bool Resume() const;
};

class TPgTestDatabase {
public:
    // Creates a database with a unique name (UTF8) on the server. Needs the ODBC set-up of
    // TOdbcTestEnv (the driver "PostgreSQL Unicode").
    explicit TPgTestDatabase(const TPgServer& AServer);
    ~TPgTestDatabase();
    TPgTestDatabase(const TPgTestDatabase&) = delete;
    TPgTestDatabase& operator=(const TPgTestDatabase&) = delete;

    bool IsValid() const { return FValid; }
    const QString& Error() const { return FError; }
    const QString& Name() const { return FName; }
    QString ConnectionString() const { return FServer.ConnectionString(FName); }

private:
    TPgServer FServer;
    QString FName;
    bool FValid = false;
    QString FError;
};
