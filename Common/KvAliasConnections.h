#pragma once
// The connections of a configuration as the stores of this library see them: a list looked up
// by alias, each entry with its type, SQL dialect, connection object and Firebird parameters.
// The connection model ("aliases.ini", data/KvConnectionList.h) provides the real list and
// installs the loader below; this library does not depend on it.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TIBDatabase;

class IKvAliasConnection {
public:
    virtual ~IKvAliasConnection() = default;
    virtual QString Alias() const = 0;
    // "BDE", "ADO", "IBX", ...
    virtual QString ConnectionType() const = 0;
    // One of the SQL dialect names of a connection ("ANSI SQL-92", "Firebird 3.0", ...).
    virtual QString SQLDialect() const = 0;
    // Opens the connection when it is closed; a failure is reported by the connection model itself.
    virtual void Connect() = 0;
    // The library's connection object: TDatabase (BDE), TADOConnection (ADO), TIBDatabase (IBX);
    // null for any other type.
    virtual QObject* Connection() = 0;
    // Database name, character set, user and password copied into another Firebird database.
    virtual void SetIBDatabaseParameters(TIBDatabase* ADatabase) const = 0;
};

class IKvAliasConnections {
public:
    virtual ~IKvAliasConnections() = default;
    // The entry of the alias (without regard to case); null when there is none.
    virtual IKvAliasConnection* FindAlias(const QString& AAlias) = 0;
};

// Reads the section "ALIASES_INFO" of an "aliases.ini" into a list of its own.
using TKvAliasListLoader = std::function<std::unique_ptr<IKvAliasConnections>(const QString& AAliasesFile)>;

void KvSetAliasListLoader(TKvAliasListLoader ALoader);
bool KvAliasListLoaderInstalled();
// ARemotePath + "aliases.ini" read by the installed loader; EKvException when none is installed.
std::unique_ptr<IKvAliasConnections> KvLoadAliasList(const QString& ARemotePath);

// Binds a Firebird database to the connection of AAlias in the configuration folder: the
// connection must exist ("Соединение с именем %s не найдено") and be of type "IBX" (otherwise
// AWrongTypeText with the alias for %1); its parameters are copied into ADatabase.
void KvBindIBDatabaseToAlias(const QString& ARemotePath, const QString& AAlias, TIBDatabase* ADatabase,
                             const QString& AWrongTypeText);

inline const QString KvAliasNotFoundText = QStringLiteral("Соединение с именем %1 не найдено");
