#pragma once
// The store of users, roles and rights in "roles.mdb" of the configuration folder. On this system
// the file is an SQLite database with the tables USERS_DICT, ROLES_DICT, MATCH_USERS, MATCH_ITEMS
// and MATCH_BUTTONS, opened through the ADO layer as a Jet data source. Each operation keeps one
// query of its own, created on first use. Unlike the Jet store, the write transaction is real: a
// change that fails half-way is rolled back.
#include "Common/UlvoSecurityAdapter.h"

#include <QHash>

class TADOConnection;
class TADOQuery;

// The database password of the roles connection string (a setting of the configuration; SQLite
// does not use it).
inline const QString KvDefaultRolesDbPassword = QStringLiteral("QmRtWx417");
inline const QString KvRolesFileName = QStringLiteral("roles.mdb");

class TMSAccessSecurityAdapter : public TKvUlvoSecurityAdapter {
    Q_OBJECT
public:
    explicit TMSAccessSecurityAdapter(QObject* owner = nullptr);
    ~TMSAccessSecurityAdapter() override;

    const QString& DatabasePassword() const { return FDatabasePassword; }
    void SetDatabasePassword(const QString& value) { FDatabasePassword = value; }
    TADOConnection* Connection() const { return FConnection; }
    // The ADO connection string of a roles database file.
    QString RolesConnectionString(const QString& AFile) const;
    // RemotePath + "roles.mdb", found without regard to case.
    QString RolesFile() const;

    // Creates an empty roles database with the five tables (an existing file is refused).
    static void CreateDatabase(const QString& AFile);

    KV_SECURITY_STORE_OPERATIONS
    bool GetEnabled() override;
    bool GetIsNeedLockWrite() override { return true; }
    void Prepare() override {}

private:
    using TBinds = std::initializer_list<std::pair<const char*, QVariant>>;
    // The query of an operation, created on its first use with its statement.
    TADOQuery* Query(int AOperation, const QString& ASql);
    // A list with arguments: closed, bound and opened.
    TADOQuery* OpenList(int AOperation, const QString& ASql, TBinds ABinds);
    // A command: bound and executed.
    void Exec(int AOperation, const QString& ASql, TBinds ABinds);
    // The first row's ENABLE of a MAX(ENABLE) query is 1.
    bool MaxEnableIsOne(int AOperation, const QString& ASql, TBinds ABinds);
    void EnsureConnectionString();
    // A user's or role's new name (ATable USERS_DICT or ROLES_DICT, AWhat "Пользователь" or
    // "Роль"): refused when blank or when another row than AExceptCode has it, letter case aside.
    void CheckName(const QString& ATable, const QString& AWhat, const QString& AName, int AExceptCode = 0);

    TADOConnection* FConnection;
    QHash<int, TADOQuery*> FQueries;
    QString FDatabasePassword = KvDefaultRolesDbPassword;
};
