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
// transaction that the caller starts and ends. While the write transaction is active the reads
// run in it too, so that a change is seen by the next read of the same session.
#include "Common/UlvoSecurityAdapter.h"

#include <QHash>
#include <QVariant>

class TIBDatabase;
class TIBTransaction;
class TIBQuery;
class TParams;

inline const QString KvFirebirdSecurityWrongTypeText =
    QStringLiteral("Тип соединения с именем %1 не подходит для плагина безопасности Firebird");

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

    TDataSet* GetAllUsers() override;
    TDataSet* GetActiveUsers() override;
    TDataSet* GetAllUsersDoc() override;
    TDataSet* GetAllRoles() override;
    TDataSet* GetAllMatchUsers() override;
    TDataSet* GetAllMatchMenuItems() override;
    TDataSet* GetAllMatchWindowButtons() override;
    bool GetEnabled() override { return !ConnectionAlias().isEmpty(); }
    bool GetIsNeedLockWrite() override { return false; }
    // Binds the database to the connection of ConnectionAlias: "Соединение с именем %s не
    // найдено", or the wrong-type text when the connection is not "IBX".
    void Prepare() override;
    void Connect(bool AWriteMode) override;
    void Disconnect() override;
    // The write transaction must not be active.
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool AuthUser(const QString& AUser, const QString& APassword) override;
    TDataSet* GetUserById(int ACodeUser) override;
    TDataSet* GetUserByName(const QString& AUserName) override;
    int AddUser(const QString& AUserName, bool AEnable, const QString& APassword) override;
    void RenameUser(int ACodeUser, const QString& ANewUserName) override;
    void SetEnableUser(int ACodeUser, bool AEnable) override;
    void ChangeUserPassword(int ACodeUser, const QString& ANewPassword) override;
    void DeleteUser(int ACodeUser) override;
    TDataSet* GetUsersForRole(int ARoleId) override;
    TDataSet* GetRolesForUser(int AUserId) override;
    TDataSet* GetRolesAvailable(int AUserId) override;
    TDataSet* GetRoleById(int ACodeRole) override;
    TDataSet* GetRoleByName(const QString& ARoleName) override;
    int AddRole(const QString& ARoleName) override;
    void RenameRole(int ACodeRole, const QString& ANewRoleName) override;
    void DeleteRole(int ACodeRole) override;
    bool IsEnableRoleForUser(int ACodeUser, int ACodeRole) override;
    void GrantRoleToUser(int ACodeRole, int ACodeUser) override;
    void GrantRoleToUserByNames(const QString& ARoleName, const QString& AUserName) override;
    void RevokeRoleFromUser(int ACodeRole, int ACodeUser) override;
    void GrantAllRolesToUser(int ACodeUser) override;
    void RevokeAllRolesFromUser(int ACodeUser) override;
    void RevokeRoleFromAllUsers(int ACodeRole) override;
    void GrantWindowUsageToRole(int AWindowId, int ACodeRole) override;
    void RevokeWindowUsageFromRole(int AWindowId, int ACodeRole) override;
    void RevokeAllWindowsUsageForRole(int ACodeRole) override;
    void GrantButtonUsageToRole(int AWindowId, int AButtonId, int ACodeRole) override;
    void RevokeButtonUsageFromRole(int AWindowId, int AButtonId, int ACodeRole) override;
    void RevokeAllButtonsUsageForRole(int ACodeRole) override;
    void CopyRolesForUser(int ACodeSourceUser, int ACodeDestUser, bool ADestRolesClear) override;
    void CopyWindowsForRole(int ACodeSourceRole, int ACodeDestRole, bool ADestWindowsClear) override;
    void CopyButtonsForRole(int ACodeSourceRole, int ACodeDestRole, bool ADestButtonsClear) override;
    TDataSet* GetMenuItems(int AUserId) override;
    TDataSet* GetMenuItemsForRole(int ARoleId) override;
    bool IsMenuItemEnableForRole(int ACodeItem, int ACodeRole) override;
    TDataSet* GetMatchMenuItems() override;
    TDataSet* GetButtons(int AUserId, int ACode_Item) override;
    TDataSet* GetMatchButtonsForUser(int AUserId) override;
    TDataSet* GetButtonsForRole(int ARoleId, int ACode_Item) override;
    TDataSet* GetMatchButtonsForWindow(int ACode_Item) override;
    TDataSet* GetRolesForWindow(int AWindowId) override;
    void RevokeUsageWindowFromAllRoles(int AWindowId) override;
    void RevokeUsageAllButtonsByWindowFromAllRoles(int AWindowId) override;
    void RevokeNonWindowButtonsFromAllRoles(int AWindowId) override;
    void GrantWindowUsageToRoleByName(int AWindowId, const QString& ARoleName) override;
    TDataSet* GetRolesForButton(int AWindowId, int AButtonId) override;
    void RevokeUsageButtonFromAllRoles(int AWindowId, int AButtonId) override;
    void GrantButtonUsageToRoleByName(int AWindowId, int AButtonId, const QString& ARoleName) override;
    // Deletes every grant, role and user in one transaction; a failure rolls back and raises.
    void EmptyRoles(const QString& AFilePath) override;

private:
    using TBinds = std::initializer_list<std::pair<const char*, QVariant>>;
    // The kept query of an operation, created with its statement on first use.
    TIBQuery* Query(int AOperation, const QString& ASql);
    // A reading query on the transaction reads use now.
    TIBQuery* ReadQuery(int AOperation, const QString& ASql);
    TIBQuery* OpenList(int AOperation, const QString& ASql, TBinds ABinds);
    void Exec(int AOperation, const QString& ASql, TBinds ABinds);
    bool RowExists(int AOperation, const QString& ASql, TBinds ABinds);
    int NextValue(int AOperation, const QString& ASql);
    static void Bind(TParams& AParams, TBinds ABinds);

    TIBDatabase* FConnection;
    TIBTransaction* FReadTransaction;
    TIBTransaction* FWriteTransaction;
    QHash<int, TIBQuery*> FQueries;
};
