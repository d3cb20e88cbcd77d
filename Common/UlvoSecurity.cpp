#include "Common/UlvoSecurity.h"

const QStringList& ULVO_SEQURITY_PLUGINS()
{
    static const QStringList names{QStringLiteral("MSAccess"), QStringLiteral("Firebird"), QStringLiteral("None")};
    return names;
}

TKvUlvoSecurity::TKvUlvoSecurity(QObject* owner)
    : TComponent(owner)
{
}

TKvUlvoSecurity::~TKvUlvoSecurity() = default;

QString TKvUlvoSecurity::GetUserId(const QString& userName) const
{
    const int i = FUserList.indexOf(userName);
    return i < 0 ? QString() : FUserCodes.value(i);
}

QString TKvUlvoSecurity::GetRoleId(const QString& roleName) const
{
    const int i = FRolesList.indexOf(roleName);
    return i < 0 ? QString() : FRolesCodeList.value(i);
}

void TKvUlvoSecurity::ResetSecurity()
{
}

void TKvUlvoSecurity::LoadRoles()
{
    if (FSecurityType == estNone) {
        FUserList = QStringList{QStringLiteral("пользователь")};
        FUserCodes = QStringList{QStringLiteral("1")};
        FRolesList.clear();
        FRolesCodeList.clear();
    }
}
