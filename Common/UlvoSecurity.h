#pragma once
// The security object: the current user, the administrator flag, the users offered at login and
// the roles. This holds the state the application object needs; the storage back ends, the
// login check and the role restraints are added with the security subsystem.
#include "framework/core/Component.h"

#include <QStringList>

enum TKvUlvoSecurityType { estMSAccess = 0, estFirebird = 1, estNone = 2 };

// Stored names of the security types, indexed by TKvUlvoSecurityType.
const QStringList& ULVO_SEQURITY_PLUGINS();

class TKvUlvoSecurity : public TComponent {
    Q_OBJECT
public:
    explicit TKvUlvoSecurity(QObject* owner = nullptr);
    ~TKvUlvoSecurity() override;

    const QString& RemotePath() const { return FRemotePath; }
    void SetRemotePath(const QString& value) { FRemotePath = value; }
    TKvUlvoSecurityType SecurityType() const { return FSecurityType; }
    void SetSecurityType(TKvUlvoSecurityType value) { FSecurityType = value; }
    const QString& ConnectionAlias() const { return FConnectionAlias; }
    void SetConnectionAlias(const QString& value) { FConnectionAlias = value; }

    bool Allow_AdminMode() const { return FAllowAdminMode; }
    void SetAllow_AdminMode(bool value) { FAllowAdminMode = value; }
    const QString& UserId() const { return FUserId; }
    const QString& UserPass() const { return FUserPass; }
    void SetUserPass(const QString& value) { FUserPass = value; }
    const QString& UserCaption() const { return FUserCaption; }
    void SetUserCaption(const QString& value) { FUserCaption = value; }

    QStringList& RolesList() { return FRolesList; }
    QStringList& RolesCodeList() { return FRolesCodeList; }
    QStringList& RolesAvailable() { return FRolesAvailable; }
    QStringList& UserList() { return FUserList; }
    QStringList& UserCodes() { return FUserCodes; }
    // The names of the current user's roles joined by "," (the macro "[USER_ROLES]").
    QString UserRoles() const { return FRolesAvailable.join(QLatin1Char(',')); }
    bool IsAdminUser() const { return FUserCaption == QLatin1String("administrator"); }
    QString GetUserId(const QString& userName) const;
    QString GetRoleId(const QString& roleName) const;

    // Drops the storage adapter so that the next use creates a new one.
    virtual void ResetSecurity();
    // Fills the user list and all roles from the back end.
    virtual void LoadRoles();

private:
    QString FRemotePath;
    TKvUlvoSecurityType FSecurityType = estMSAccess;
    QString FConnectionAlias;
    bool FAllowAdminMode = false;
    QString FUserId;
    QString FUserPass;
    QString FUserCaption;
    QStringList FRolesList;
    QStringList FRolesCodeList;
    QStringList FRolesAvailable;
    QStringList FUserCodes;
    QStringList FUserList;
};
