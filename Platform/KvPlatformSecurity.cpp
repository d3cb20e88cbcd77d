#include "Platform/KvPlatformSecurity.h"

#include "Common/CommonProcedures.h"
#include "Common/UlvoSecurity.h"

bool KvRestrictedByRoles(const TKvUlvoSecurity* ASecurity)
{
    return ASecurity && !ASecurity->IsAdminUser() && ASecurity->SecurityType() != estNone;
}

QList<int> KvRestraintWindows(const TKvUlvoSecurity* ASecurity)
{
    QList<int> result;
    if (!ASecurity)
        return result;
    for (const auto& restraint : ASecurity->RolesRestraint())
        result.append(restraint->WindowID);
    return result;
}

std::optional<QStringList> KvRestraintButtons(const TKvUlvoSecurity* ASecurity, int AWindowId)
{
    const TRoleRestraint* restraint = ASecurity ? ASecurity->FindRestraint(AWindowId) : nullptr;
    if (!restraint)
        return std::nullopt;
    return restraint->Buttons();
}

QString KvBlockingComputer(const QStringList& AOwners)
{
    for (const QString& owner : AOwners)
        if (!owner.isEmpty())
            return owner;
    return QString();
}

void KvChangeUser(TKvUlvoSecurity* ASecurity, const QString& AUser)
{
    if (ASecurity)
        ASecurity->ChangeUser(AUser);
}

#include "Common/UlvoLogin.h"

bool KvDefaultLogin(TKvUlvoApplication* AApp)
{
    return AApp && KvLoginApp(*AApp, false);
}
