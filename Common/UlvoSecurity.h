#pragma once
// The security object: checks a login, holds the current user, the administrator flag, the users
// offered at login, all roles, the current user's roles and the role restraints that say, per menu
// window, which buttons the user may use. It reaches users, roles and grants only through the
// storage interface TKvUlvoSecurityAdapter. The administrator is not stored there: the name
// "administrator" is checked against the password of "remote.ini".
#include "Common/CommonProcedures.h"
#include "framework/core/Component.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TKvUlvoSecurityAdapter;

enum TKvUlvoSecurityType { estMSAccess = 0, estFirebird = 1, estNone = 2 };

// Stored names of the security types, indexed by TKvUlvoSecurityType.
const QStringList& ULVO_SEQURITY_PLUGINS();

inline const QString KvAdminUserName = QStringLiteral("administrator");

// A user name or password that code page 1251 cannot hold is refused, AWhat naming it: the login
// refuses it, so a store never takes one.
void KvCheckSecurityText(const QString& AText, const QString& AWhat);

// Progress of loading the restraints: sender, windows done, windows in all, message.
using TKvLoadProgressEvent = std::function<void(QObject* Sender, int ACurrent, int AMax, const QString& AMessage)>;
// Makes the storage adapter of a security type.
using TKvSecurityAdapterFactory = std::function<TKvUlvoSecurityAdapter*(QObject* AOwner)>;

class TKvUlvoSecurity : public TComponent {
    Q_OBJECT
public:
    explicit TKvUlvoSecurity(QObject* owner = nullptr);
    ~TKvUlvoSecurity() override;

    const QString& RemotePath() const { return FRemotePath; }
    void SetRemotePath(const QString& value) { FRemotePath = value; }
    TKvUlvoSecurityType SecurityType() const { return FSecurityType; }
    // Raises "Невозможно сменить плагин безопасности после его использования" when an adapter
    // exists and the type differs.
    void SetSecurityType(TKvUlvoSecurityType value);
    const QString& ConnectionAlias() const { return FConnectionAlias; }
    void SetConnectionAlias(const QString& value) { FConnectionAlias = value; }
    // The database password of the MS Access store (a setting of the configuration).
    const QString& RolesDbPassword() const { return FRolesDbPassword; }
    void SetRolesDbPassword(const QString& value) { FRolesDbPassword = value; }

    // The adapter of the security type, created and prepared on first use; null for estNone.
    TKvUlvoSecurityAdapter* SecurityAdapter();
    // Uses an adapter made elsewhere (not owned); null goes back to the type's own.
    void SetSecurityAdapter(TKvUlvoSecurityAdapter* AAdapter);
    // Drops the adapter so that the next use creates a new one.
    virtual void ResetSecurity();
    // The adapter of another back end (the MS Access store is built in).
    static void RegisterAdapterFactory(TKvUlvoSecurityType AType, TKvSecurityAdapterFactory AFactory);

    TKvLoadProgressEvent OnLoadButton;

    bool Allow_AdminMode() const { return FAllowAdminMode; }
    void SetAllow_AdminMode(bool value) { FAllowAdminMode = value; }
    const QString& UserId() const { return FUserId; }
    const QString& UserPass() const { return FUserPass; }
    void SetUserPass(const QString& value) { FUserPass = value; }
    const QString& UserCaption() const { return FUserCaption; }
    void SetUserCaption(const QString& value) { FUserCaption = value; }
    // Who acts now, for the records of what happens: the name of a login being tried (also a
    // refused one) until a login succeeds, otherwise the current user. Before a login the current
    // user is only the login saved on the workstation, which may be another person's.
    const QString& ActingUser() const { return FTriedUser.isEmpty() ? FUserCaption : FTriedUser; }

    QStringList& RolesList() { return FRolesList; }
    QStringList& RolesCodeList() { return FRolesCodeList; }
    QStringList& RolesAvailable() { return FRolesAvailable; }
    QStringList& UserList() { return FUserList; }
    QStringList& UserCodes() { return FUserCodes; }
    const QStringList& UserList() const { return FUserList; }
    const QStringList& RolesList() const { return FRolesList; }
    // The names of the current user's roles joined by "," (the macro "[USER_ROLES]").
    QString UserRoles() const { return FRolesAvailable.join(QLatin1Char(',')); }
    bool IsAdminUser() const { return FUserCaption == KvAdminUserName; }
    QString GetUserId(const QString& userName) const;
    QString GetRoleId(const QString& roleName) const;

    // One restraint per window the current user may open.
    const std::vector<std::unique_ptr<TRoleRestraint>>& RolesRestraint() const { return FRolesRestraint; }
    const TRoleRestraint* FindRestraint(int AWindowId) const;
    // Whether the current user may open the window / use its button (the administrator may all).
    bool IsWindowAllowed(int AWindowId) const;
    bool IsButtonAllowed(int AWindowId, int AButtonId) const;

    // Fills the user list and all roles from the back end.
    virtual void LoadRoles();
    // The login check; raises on every failure.
    bool AuthUser(const QString& AUser, const QString& APassword);
    // The administrator password of "remote.ini" against a typed one.
    bool CompareAdminPassword(const QString& APassword);
    // Loads the user's roles and rebuilds the restraints.
    void RegisterRoles(int AUserId);
    // Makes AUser the current user without a password check; only in admin mode.
    void ChangeUser(const QString& AUser);

    void FillRolesForWindow(QStringList& AList, int AWindowId);
    void FillRolesForButton(QStringList& AList, int AWindowId, int AButtonId);
    // Grants the window (button) to exactly the named roles, in one transaction.
    void DefineRolesForWindow(const QStringList& AList, int AWindowId, const QString& ACaption);
    void DefineRolesForButton(const QStringList& AList, int AWindowId, int AButtonId, const QString& ACaption);

    // Writes the administrator password of a configuration folder as a salted hash.
    static void SetAdminPassword(const QString& ARemotePath, const QString& APassword);

private:
    void SetUser(const QString& AUser, const QString& APassword);
    void ClearRoles();

    QString FRemotePath;
    TKvUlvoSecurityType FSecurityType = estMSAccess;
    QString FConnectionAlias;
    QString FRolesDbPassword;
    TKvUlvoSecurityAdapter* FAdapter = nullptr;
    bool FOwnsAdapter = false;
    bool FAllowAdminMode = false;
    QString FUserId;
    QString FUserPass;
    QString FUserCaption;
    QString FTriedUser;
    QStringList FRolesList;
    QStringList FRolesCodeList;
    QStringList FRolesAvailable;
    std::vector<std::unique_ptr<TRoleRestraint>> FRolesRestraint;
    QStringList FUserCodes;
    QStringList FUserList;
};
