#pragma once
// The BDE alias registry. Aliases live in an ini file in code page 1251 ("KV_BDE_CONFIG", else
// the user's application-data folder + "zentrel/bde.ini"), one section per alias with the BDE
// keys "TYPE" (STANDARD, INTRBASE, ODBC), "PATH", "SERVER NAME", "USER NAME", "ODBC DSN".
// A password is never stored: it comes from the database's own Params.
#include "framework/db/sql/SqlDriver.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TDatabase;

class TSession {
public:
    ~TSession();
    // The alias file in use.
    static QString ConfigFileName();

    bool ConfigFileExists() const;
    QStringList GetAliasNames();
    // "NAME=VALUE" lines; EDatabaseError "Не найден алиас %1" for an unknown alias.
    QStringList GetAliasParams(const QString& alias);
    // "STANDARD", "INTRBASE", "ODBC" as written in the file.
    QString GetAliasDriverName(const QString& alias);
    bool IsAlias(const QString& alias);

    // As in BDE these change this process's aliases; SaveConfigFile writes them.
    void AddAlias(const QString& alias, const QString& driver, const QStringList& params);
    void ModifyAlias(const QString& alias, const QStringList& params);
    void DeleteAlias(const QString& alias);
    void SaveConfigFile();
    // Forgets the aliases in memory; the file is read again on next use.
    void Reload();

    // A connection (not yet open) for an alias. params are the database's Params
    // ("USER NAME=", "PASSWORD=", "LC_CTYPE="): the password comes from them only.
    std::unique_ptr<ISqlConnection> CreateConnection(const QString& alias, const QStringList& params = {});
    // The same for a driver named directly ("STANDARD", "INTRBASE", "ODBC") with alias keys in
    // aliasValues ("PATH=...", "SERVER NAME=...").
    static std::unique_ptr<ISqlConnection> CreateDriverConnection(const QString& driver, const QStringList& aliasValues,
                                                                  const QStringList& params);

    // Databases by their DatabaseName: registered TDatabase components, else an implicit one
    // made for an alias of that name. EDatabaseError "Не найден алиас %1" otherwise.
    TDatabase* OpenDatabase(const QString& name);
    TDatabase* FindDatabase(const QString& name) const;
    void RegisterDatabase(TDatabase* db);
    void UnregisterDatabase(TDatabase* db);
    // Closes and frees the implicit databases.
    void DropImplicitDatabases();
    // Closes every database of the session, registered and implicit: each ends its transaction
    // (rolled back) and its connection, but stays, so that whatever points at it (data sets by
    // name or directly, their owners) keeps a valid object that opens again on its next use.
    // Every database is tried; the first failure is raised after the last.
    void Close();

private:
    struct TAlias {
        QString Name;
        QList<QPair<QString, QString>> Values;
    };
    void Load();
    TAlias* Find(const QString& alias);
    TAlias& Get(const QString& alias);
    static QString ValueOf(const TAlias& a, const QString& key);

    bool FLoaded = false;
    QList<TAlias> FAliases;
    QList<TDatabase*> FDatabases;
    QList<TDatabase*> FImplicit;
};

TSession& Session();
