#pragma once
// The storage of users, roles and rights behind one interface: the security object, the
// configuration program and the documentation program talk to a back end only through it.
//
// Rights model: a user holds roles; a role is granted menu windows (the menu item's code,
// "ITEM_CODE") and buttons within a window ("ITEM_CODE", "BUTTON_CODE"). A user may open a window
// when any of the user's roles holds it, and use a button when any of them holds that button.
//
// A "list" result is a data set owned by the adapter, reused between calls; the caller never
// frees it. The operations without arguments return it not yet opened (the caller opens it);
// those with arguments return it open with the arguments bound. The caller closes it when done.
//
// Passwords: the stored form is a salted hash (KvPasswordHash). AddUser and ChangeUserPassword
// take the stored form; a legacy scrambled value given to them is stored as the hash of the
// password it holds, and a value that is neither is refused.
#include "framework/core/Component.h"

class TDataSet;

class TKvUlvoSecurityAdapter : public TComponent {
    Q_OBJECT
public:
    explicit TKvUlvoSecurityAdapter(QObject* owner = nullptr);
    ~TKvUlvoSecurityAdapter() override;

    // The configuration folder (with a trailing separator) and the alias of the connection that
    // holds the tables of a back end that needs one; both set before Prepare.
    const QString& RemotePath() const { return FRemotePath; }
    void SetRemotePath(const QString& value) { FRemotePath = value; }
    const QString& ConnectionAlias() const { return FConnectionAlias; }
    void SetConnectionAlias(const QString& value) { FConnectionAlias = value; }

    // 1-7: lists without arguments, returned unopened.
    virtual TDataSet* GetAllUsers() = 0;              // CODE, NAME, ENABLE, PASSWORD by name
    virtual TDataSet* GetActiveUsers() = 0;           // CODE, NAME, ENABLE of enabled users by name
    virtual TDataSet* GetAllUsersDoc() = 0;           // CODE, NAME, ENAB ("Да"/"Нет"), PASS
    virtual TDataSet* GetAllRoles() = 0;              // CODE, NAME by name
    virtual TDataSet* GetAllMatchUsers() = 0;         // CODE_USERS_DICT, CODE_ROLES_DICT, USER_NAME, ROLE_NAME
    virtual TDataSet* GetAllMatchMenuItems() = 0;     // CODE_ROLES_DICT, ITEM_CODE, ROLE_NAME
    virtual TDataSet* GetAllMatchWindowButtons() = 0; // CODE_ROLES_DICT, ITEM_CODE, BUTTON_CODE, ROLE_NAME
    // 8-9.
    virtual bool GetEnabled() = 0;
    bool Enabled() { return GetEnabled(); }
    virtual bool GetIsNeedLockWrite() = 0;
    bool IsNeedLockWrite() { return GetIsNeedLockWrite(); }
    // 10-15: binding, connection and the write transaction.
    virtual void Prepare() = 0;
    virtual void Connect(bool AWriteMode) = 0;
    // Closes the store; an open write transaction is rolled back.
    virtual void Disconnect() = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // 16: whether APassword opens the enabled user AUser (exact name); no such user raises
    // "Пользователь %s не найден в системе".
    virtual bool AuthUser(const QString& AUser, const QString& APassword) = 0;
    // 17-23: users.
    virtual TDataSet* GetUserById(int ACodeUser) = 0;
    virtual TDataSet* GetUserByName(const QString& AUserName) = 0;
    virtual int AddUser(const QString& AUserName, bool AEnable, const QString& APassword) = 0;
    virtual void RenameUser(int ACodeUser, const QString& ANewUserName) = 0;
    virtual void SetEnableUser(int ACodeUser, bool AEnable) = 0;
    virtual void ChangeUserPassword(int ACodeUser, const QString& ANewPassword) = 0;
    virtual void DeleteUser(int ACodeUser) = 0;
    // 24-31: roles.
    virtual TDataSet* GetUsersForRole(int ARoleId) = 0;
    virtual TDataSet* GetRolesForUser(int AUserId) = 0;
    virtual TDataSet* GetRolesAvailable(int AUserId) = 0;
    virtual TDataSet* GetRoleById(int ACodeRole) = 0;
    virtual TDataSet* GetRoleByName(const QString& ARoleName) = 0;
    virtual int AddRole(const QString& ARoleName) = 0;
    virtual void RenameRole(int ACodeRole, const QString& ANewRoleName) = 0;
    virtual void DeleteRole(int ACodeRole) = 0;
    // 32-38: roles of users.
    virtual bool IsEnableRoleForUser(int ACodeUser, int ACodeRole) = 0;
    virtual void GrantRoleToUser(int ACodeRole, int ACodeUser) = 0;
    virtual void GrantRoleToUserByNames(const QString& ARoleName, const QString& AUserName) = 0;
    virtual void RevokeRoleFromUser(int ACodeRole, int ACodeUser) = 0;
    virtual void GrantAllRolesToUser(int ACodeUser) = 0;
    virtual void RevokeAllRolesFromUser(int ACodeUser) = 0;
    virtual void RevokeRoleFromAllUsers(int ACodeRole) = 0;
    // 39-44: windows and buttons of roles.
    virtual void GrantWindowUsageToRole(int AWindowId, int ACodeRole) = 0;
    virtual void RevokeWindowUsageFromRole(int AWindowId, int ACodeRole) = 0;
    virtual void RevokeAllWindowsUsageForRole(int ACodeRole) = 0;
    virtual void GrantButtonUsageToRole(int AWindowId, int AButtonId, int ACodeRole) = 0;
    virtual void RevokeButtonUsageFromRole(int AWindowId, int AButtonId, int ACodeRole) = 0;
    virtual void RevokeAllButtonsUsageForRole(int ACodeRole) = 0;
    // 45-47: copies.
    virtual void CopyRolesForUser(int ACodeSourceUser, int ACodeDestUser, bool ADestRolesClear) = 0;
    virtual void CopyWindowsForRole(int ACodeSourceRole, int ACodeDestRole, bool ADestWindowsClear) = 0;
    virtual void CopyButtonsForRole(int ACodeSourceRole, int ACodeDestRole, bool ADestButtonsClear) = 0;
    // 48-56: what is granted.
    virtual TDataSet* GetMenuItems(int AUserId) = 0;
    virtual TDataSet* GetMenuItemsForRole(int ARoleId) = 0;
    virtual bool IsMenuItemEnableForRole(int ACodeItem, int ACodeRole) = 0;
    virtual TDataSet* GetMatchMenuItems() = 0; // returned open
    virtual TDataSet* GetButtons(int AUserId, int ACode_Item) = 0; // button codes in "CODE"
    virtual TDataSet* GetMatchButtonsForUser(int AUserId) = 0;
    virtual TDataSet* GetButtonsForRole(int ARoleId, int ACode_Item) = 0;
    virtual TDataSet* GetMatchButtonsForWindow(int ACode_Item) = 0;
    virtual TDataSet* GetRolesForWindow(int AWindowId) = 0;
    // 57-63: grants of one window or button to all roles.
    // The revokes of a window or a button from all roles remove the grants in force only: a grant
    // switched off (ENABLE 0, a flag only the MS Access store's grants carry) is no one's to see in
    // the role dialogs, and it stays as it is.
    virtual void RevokeUsageWindowFromAllRoles(int AWindowId) = 0;
    virtual void RevokeUsageAllButtonsByWindowFromAllRoles(int AWindowId) = 0;
    virtual void RevokeNonWindowButtonsFromAllRoles(int AWindowId) = 0;
    virtual void GrantWindowUsageToRoleByName(int AWindowId, const QString& ARoleName) = 0;
    virtual TDataSet* GetRolesForButton(int AWindowId, int AButtonId) = 0;
    virtual void RevokeUsageButtonFromAllRoles(int AWindowId, int AButtonId) = 0;
    virtual void GrantButtonUsageToRoleByName(int AWindowId, int AButtonId, const QString& ARoleName) = 0;
    // 64: removes every grant, role and user.
    virtual void EmptyRoles(const QString& AFilePath) = 0;

    // The form in which a password goes into a store (see the header comment); raises
    // EKvException for a value that is neither a hash nor a scrambled password.
    static QString PasswordForStore(const QString& AValue);
    // Whether a typed password opens a stored one (a hash, or a legacy scrambled value). A user
    // whose stored password is empty is let in whatever is typed.
    static bool StoredPasswordMatches(const QString& AStored, const QString& ATyped);
    // "Пользователь %s не найден в системе".
    static QString UserNotFoundText(const QString& AUser);

    // One rule for the names of every store: a user's or a role's name belongs to one account
    // whatever its letter case (in every alphabet) and the blanks around it.
    static QString NameKey(const QString& AName);
    // Raises "<AWhat> '<name held>' уже есть" (or "<AWhat>: пустое имя") unless AName is free in
    // ANames, an open list of CODE and NAME; the row of AExceptCode (the one being renamed) aside.
    static void CheckNameFree(TDataSet* ANames, const QString& AWhat, const QString& AName, int AExceptCode = 0);
    // Raises when more than one row of ANames, an open list with NAME, bears AUser by that rule:
    // a login by such a name could open any of them.
    static void CheckSingleAccount(TDataSet* ANames, const QString& AUser);

private:
    QString FRemotePath;
    QString FConnectionAlias;
};

// The declarations of the operations in a store that implements them all, but for 8-10 (whether
// it can be used, needs the lock, and binding), which the store declares itself.
#define KV_SECURITY_STORE_OPERATIONS                                                                      \
    TDataSet* GetAllUsers() override;                                                                     \
    TDataSet* GetActiveUsers() override;                                                                  \
    TDataSet* GetAllUsersDoc() override;                                                                  \
    TDataSet* GetAllRoles() override;                                                                     \
    TDataSet* GetAllMatchUsers() override;                                                                \
    TDataSet* GetAllMatchMenuItems() override;                                                            \
    TDataSet* GetAllMatchWindowButtons() override;                                                        \
    void Connect(bool AWriteMode) override;                                                               \
    void Disconnect() override;                                                                           \
    void StartTransaction() override;                                                                     \
    void Commit() override;                                                                               \
    void Rollback() override;                                                                             \
    bool AuthUser(const QString& AUser, const QString& APassword) override;                               \
    TDataSet* GetUserById(int ACodeUser) override;                                                        \
    TDataSet* GetUserByName(const QString& AUserName) override;                                           \
    int AddUser(const QString& AUserName, bool AEnable, const QString& APassword) override;               \
    void RenameUser(int ACodeUser, const QString& ANewUserName) override;                                 \
    void SetEnableUser(int ACodeUser, bool AEnable) override;                                             \
    void ChangeUserPassword(int ACodeUser, const QString& ANewPassword) override;                         \
    void DeleteUser(int ACodeUser) override;                                                              \
    TDataSet* GetUsersForRole(int ARoleId) override;                                                      \
    TDataSet* GetRolesForUser(int AUserId) override;                                                      \
    TDataSet* GetRolesAvailable(int AUserId) override;                                                    \
    TDataSet* GetRoleById(int ACodeRole) override;                                                        \
    TDataSet* GetRoleByName(const QString& ARoleName) override;                                           \
    int AddRole(const QString& ARoleName) override;                                                       \
    void RenameRole(int ACodeRole, const QString& ANewRoleName) override;                                 \
    void DeleteRole(int ACodeRole) override;                                                              \
    bool IsEnableRoleForUser(int ACodeUser, int ACodeRole) override;                                      \
    void GrantRoleToUser(int ACodeRole, int ACodeUser) override;                                          \
    void GrantRoleToUserByNames(const QString& ARoleName, const QString& AUserName) override;              \
    void RevokeRoleFromUser(int ACodeRole, int ACodeUser) override;                                       \
    void GrantAllRolesToUser(int ACodeUser) override;                                                     \
    void RevokeAllRolesFromUser(int ACodeUser) override;                                                  \
    void RevokeRoleFromAllUsers(int ACodeRole) override;                                                  \
    void GrantWindowUsageToRole(int AWindowId, int ACodeRole) override;                                   \
    void RevokeWindowUsageFromRole(int AWindowId, int ACodeRole) override;                                \
    void RevokeAllWindowsUsageForRole(int ACodeRole) override;                                            \
    void GrantButtonUsageToRole(int AWindowId, int AButtonId, int ACodeRole) override;                    \
    void RevokeButtonUsageFromRole(int AWindowId, int AButtonId, int ACodeRole) override;                 \
    void RevokeAllButtonsUsageForRole(int ACodeRole) override;                                            \
    void CopyRolesForUser(int ACodeSourceUser, int ACodeDestUser, bool ADestRolesClear) override;         \
    void CopyWindowsForRole(int ACodeSourceRole, int ACodeDestRole, bool ADestWindowsClear) override;     \
    void CopyButtonsForRole(int ACodeSourceRole, int ACodeDestRole, bool ADestButtonsClear) override;     \
    TDataSet* GetMenuItems(int AUserId) override;                                                         \
    TDataSet* GetMenuItemsForRole(int ARoleId) override;                                                  \
    bool IsMenuItemEnableForRole(int ACodeItem, int ACodeRole) override;                                  \
    TDataSet* GetMatchMenuItems() override;                                                               \
    TDataSet* GetButtons(int AUserId, int ACode_Item) override;                                           \
    TDataSet* GetMatchButtonsForUser(int AUserId) override;                                               \
    TDataSet* GetButtonsForRole(int ARoleId, int ACode_Item) override;                                    \
    TDataSet* GetMatchButtonsForWindow(int ACode_Item) override;                                          \
    TDataSet* GetRolesForWindow(int AWindowId) override;                                                  \
    void RevokeUsageWindowFromAllRoles(int AWindowId) override;                                           \
    void RevokeUsageAllButtonsByWindowFromAllRoles(int AWindowId) override;                               \
    void RevokeNonWindowButtonsFromAllRoles(int AWindowId) override;                                      \
    void GrantWindowUsageToRoleByName(int AWindowId, const QString& ARoleName) override;                  \
    TDataSet* GetRolesForButton(int AWindowId, int AButtonId) override;                                   \
    void RevokeUsageButtonFromAllRoles(int AWindowId, int AButtonId) override;                            \
    void GrantButtonUsageToRoleByName(int AWindowId, int AButtonId, const QString& ARoleName) override;   \
    void EmptyRoles(const QString& AFilePath) override;
