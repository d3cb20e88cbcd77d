#pragma once
// The log-database factory: creates the log database of the configured type on first use and
// keeps it until the configuration changes. The application object owns the factory and sets its
// folders, alias and type each time it loads a configuration.
#include "Common/KvSpyLogDB.h"
#include "framework/core/Component.h"

#include <QStringList>
#include <functional>

// Stored names of the log database types, indexed by TKvSpyLogDBType ("MSAceess" as stored).
const QStringList& SPY_LOG_DB_PLUGINS();

class TIBDatabase;
class TKvSpyLogDBFactory;

class TKvSpyLogDBFactory : public TComponent {
    Q_OBJECT
public:
    // Creates a back end of another type, owned by the factory (MS Access and Firebird are built in).
    using TCreator = std::function<TKvSpyLogDB*(TKvSpyLogDBFactory* AFactory)>;

    explicit TKvSpyLogDBFactory(QObject* owner = nullptr);
    ~TKvSpyLogDBFactory() override;

    // Frees the kept log database; the next use creates one for the new settings.
    virtual void ResetSpyLogDB();
    // Takes the configuration folder, the log folder, the connection alias and the type.
    void Configure(const QString& remotePath, const QString& logFilePath, const QString& alias, TKvSpyLogDBType type);
    // The kept log database, created on first use; nullptr for ldbNone.
    virtual TKvSpyLogDB* SpyLogDB();
    TKvSpyLogDB* GetSpyLogDB() { return SpyLogDB(); }
    // A new back end of DBType with the factory's settings (nullptr for ldbNone or a type whose
    // back end is not built in).
    virtual TKvSpyLogDB* CreateSpyLogDB();

    const QString& RemotePath() const { return FRemotePath; }
    void SetRemotePath(const QString& value) { FRemotePath = value; }
    const QString& LogFilePath() const { return FLogFilePath; }
    void SetLogFilePath(const QString& value) { FLogFilePath = value; }
    const QString& Alias() const { return FAlias; }
    const QString& DBAlias() const { return FAlias; }
    void SetDBAlias(const QString& value) { FAlias = value; }
    // The database file relative to the configuration folder; empty: the back end's own default.
    const QString& DBFileName() const { return FDBFileName; }
    void SetDBFileName(const QString& value) { FDBFileName = value; }
    TKvSpyLogDBType SpyLogDBType() const { return FType; }
    TKvSpyLogDBType DBType() const { return FType; }
    void SetDBType(TKvSpyLogDBType value) { FType = value; }

    // Fills the connection parameters of a Firebird log database from the connection of ADBAlias
    // in "aliases.ini" of RemotePath (by default through the loader the connection model installs).
    std::function<void(QObject* Sender, const QString& ADBAlias, TIBDatabase* ADatabase)> PrepareFirebirdConnection;

    static void RegisterBackEnd(TKvSpyLogDBType AType, TCreator ACreator);

private:
    QString FRemotePath;
    QString FLogFilePath;
    QString FAlias;
    QString FDBFileName;
    TKvSpyLogDBType FType = ldbNone;
    TKvSpyLogDB* FSpyLogDB = nullptr;
};
