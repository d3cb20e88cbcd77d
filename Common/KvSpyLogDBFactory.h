#pragma once
// The log-database factory: gives the audit log database of the configured type. This holds its
// settings; the MS Access and Firebird log databases are added with the audit subsystem.
#include "framework/core/Component.h"

enum TKvSpyLogDBType { ldbNone = 0, ldbMSAccess = 1, ldbFirebird = 2 };

// Stored names of the log database types, indexed by TKvSpyLogDBType ("MSAceess" as stored).
const QStringList& SPY_LOG_DB_PLUGINS();

class TKvSpyLogDB;

class TKvSpyLogDBFactory : public TComponent {
    Q_OBJECT
public:
    explicit TKvSpyLogDBFactory(QObject* owner = nullptr);
    ~TKvSpyLogDBFactory() override;

    // Drops the log database so that the next use creates one for the new settings.
    virtual void ResetSpyLogDB();
    // Takes the configuration folder, the log folder, the connection alias and the type.
    void Configure(const QString& remotePath, const QString& logFilePath, const QString& alias, TKvSpyLogDBType type);
    // The log database; nullptr for ldbNone (and until the back ends exist).
    virtual TKvSpyLogDB* SpyLogDB();

    const QString& RemotePath() const { return FRemotePath; }
    const QString& LogFilePath() const { return FLogFilePath; }
    const QString& Alias() const { return FAlias; }
    TKvSpyLogDBType SpyLogDBType() const { return FType; }

private:
    QString FRemotePath;
    QString FLogFilePath;
    QString FAlias;
    TKvSpyLogDBType FType = ldbNone;
};
