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
class TParams;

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

    TDataSet* GetAllUsers() override;
    TDataSet* GetActiveUsers() override;
    TDataSet* GetAllUsersDoc() override;
    TDataSet* GetAllRoles() override;
    TDataSet* GetAllMatchUsers() override;
    TDataSet* GetAllMatchMenuItems() override;
    TDataSet* GetAllMatchWindowButtons() override;
    bool GetEnabled() override;
    bool GetIsNeedLockWrite() override { return true; }
    void Prepare() override {}
    void Connect(bool AWriteMode) override;
    void Disconnect() override;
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
    void EmptyRoles(const QString& AFilePath) override;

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
    static void Bind(TParams& AParams, TBinds ABinds);

    TADOConnection* FConnection;
    QHash<int, TADOQuery*> FQueries;
    QString FDatabasePassword = KvDefaultRolesDbPassword;
};
