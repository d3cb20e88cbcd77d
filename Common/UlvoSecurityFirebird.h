#pragma once
// The store of users, roles and rights in tables of a Firebird database (ULVO_USERS_DICT,
// ULVO_ROLES_DICT, ULVO_MATCH_USERS, ULVO_MATCH_ITEMS, ULVO_MATCH_BUTTONS and the sequences
// SEQ_ULVO_USERS_DICT, SEQ_ULVO_ROLES_DICT; Common/sql/firebird-security.sql creates them). The
// database is the one of the connection ConnectionAlias in "aliases.ini" of RemotePath.
//
// Grants carry no enable flag: every row grants. Grants by code and the copies never double a
// row (MERGE); grants by role name are plain inserts, run by the security object after it has
// revoked the window or button from all roles. Codes of new users and roles come from the
// sequences.
//
// Two transactions: reads run in a read-only read-committed transaction, changes in the write
// transaction that the caller starts and ends. The write transaction never starts by itself: a
// change while it is idle is refused (KvFirebirdSecurityNoTransactionText) and nothing is written.
// While the caller's write transaction is active the reads run in it too, so that a change is seen
// by the next read of the same session (as in every store); a list is bound to its transaction
// when it is opened, not when it is handed out, so a list opened after Commit or Rollback reads in
// the read transaction.
#include "Common/UlvoSecurityAdapter.h"

#include <QHash>
#include <QVariant>

class TIBDatabase;
class TIBTransaction;
class TIBQuery;

inline const QString KvFirebirdSecurityWrongTypeText =
    QStringLiteral("Тип соединения с именем %1 не подходит для плагина безопасности Firebird");
inline const QString KvFirebirdSecurityNoTransactionText =
    QStringLiteral("Изменение пользователей и ролей возможно только в транзакции записи: транзакция не начата");

class TFirebirdSecurityAdapter : public TKvUlvoSecurityAdapter {
    Q_OBJECT
public:
    explicit TFirebirdSecurityAdapter(QObject* owner = nullptr);
    ~TFirebirdSecurityAdapter() override;

    TIBDatabase* Connection() const { return FConnection; }
    TIBTransaction* ReadTransaction() const { return FReadTransaction; }
    TIBTransaction* WriteTransaction() const { return FWriteTransaction; }

    // The next codes of the two sequences (in the write transaction).
    int NextUserId();
    int NextRoleId();

    // StartTransaction: the write transaction must not be active. EmptyRoles deletes every grant,
    // role and user in one transaction: the caller's write transaction when it is active (the
    // caller commits or rolls back the deletions with its other changes), else one of its own,
    // committed; a failure rolls its own back and raises.
    KV_SECURITY_STORE_OPERATIONS
    bool GetEnabled() override { return !ConnectionAlias().isEmpty(); }
    bool GetIsNeedLockWrite() override { return false; }
    // Binds the database to the connection of ConnectionAlias: "Соединение с именем %s не
    // найдено", or the wrong-type text when the connection is not "IBX".
    void Prepare() override;

private:
    using TBinds = std::initializer_list<std::pair<const char*, QVariant>>;
    // The kept query of an operation, created with its statement on first use.
    TIBQuery* Query(int AOperation, const QString& ASql);
    // The kept query of a change, on the write transaction; raises the no-transaction text when
    // the caller has not started it.
    TIBQuery* WriteQuery(int AOperation, const QString& ASql);
    void RequireWriteTransaction() const;
    // A reading query; each time it is opened it runs in the transaction reads use then.
    TIBQuery* ReadQuery(int AOperation, const QString& ASql);
    void BindRead(TIBQuery* AQuery);
    TIBQuery* OpenList(int AOperation, const QString& ASql, TBinds ABinds);
    void Exec(int AOperation, const QString& ASql, TBinds ABinds);
    bool RowExists(int AOperation, const QString& ASql, TBinds ABinds);
    int NextValue(int AOperation, const QString& ASql);
    // Raises unless AName is free among the users (AUsers) or the roles, AExceptCode's row aside.
    void CheckName(bool AUsers, const QString& AWhat, const QString& AName, int AExceptCode = 0);
    // A copy: its statement is prepared first, then the destination's grants are cleared when
    // AClear (by ARevokeAll with ADest), then it runs with the two codes.
    void CopyGrants(int AOperation, const QString& ASql, bool AClear, void (TFirebirdSecurityAdapter::*ARevokeAll)(int),
                    TBinds ABinds, int ADest);

    TIBDatabase* FConnection;
    TIBTransaction* FReadTransaction;
    TIBTransaction* FWriteTransaction;
    QHash<int, TIBQuery*> FQueries;
};
