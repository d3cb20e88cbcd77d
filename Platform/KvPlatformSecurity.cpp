#include "Platform/KvPlatformSecurity.h"

#include "Common/UlvoSecurity.h"

bool KvRestrictedByRoles(const TKvUlvoSecurity* ASecurity)
{
    return ASecurity && !ASecurity->IsAdminUser() && ASecurity->SecurityType() != estNone;
}

QList<int> KvRestraintWindows(const TKvUlvoSecurity* ASecurity)
{
    Q_UNUSED(ASecurity);
    return {};
}

std::optional<QStringList> KvRestraintButtons(const TKvUlvoSecurity* ASecurity, int AWindowId)
{
    Q_UNUSED(ASecurity);
    Q_UNUSED(AWindowId);
    return std::nullopt;
}

void KvChangeUser(TKvUlvoSecurity* ASecurity, const QString& AUser)
{
    if (ASecurity)
        ASecurity->SetUserCaption(AUser);
}

#include "Common/UlvoApplication.h"

bool KvDefaultLogin(TKvUlvoApplication* AApp)
{
    return AApp != nullptr;
}
