#include "Common/KvAliasConnections.h"

#include "framework/core/Exception.h"
#include "foundation/KvUtils.h"

namespace {

TKvAliasListLoader& Loader()
{
    static TKvAliasListLoader loader;
    return loader;
}

} // namespace

void KvSetAliasListLoader(TKvAliasListLoader ALoader)
{
    Loader() = std::move(ALoader);
}

bool KvAliasListLoaderInstalled()
{
    return bool(Loader());
}

std::unique_ptr<IKvAliasConnections> KvLoadAliasList(const QString& ARemotePath)
{
    if (!Loader())
        throw EKvException(QStringLiteral("Список соединений конфигурации недоступен в этой программе"));
    return Loader()(KvAddPathSlash(ARemotePath) + QStringLiteral("aliases.ini"));
}

void KvBindIBDatabaseToAlias(const QString& ARemotePath, const QString& AAlias, TIBDatabase* ADatabase,
                             const QString& AWrongTypeText)
{
    std::unique_ptr<IKvAliasConnections> list = KvLoadAliasList(ARemotePath);
    IKvAliasConnection* connection = list ? list->FindAlias(AAlias) : nullptr;
    if (!connection)
        throw EKvException(KvAliasNotFoundText.arg(AAlias));
    if (connection->ConnectionType() != QLatin1String("IBX"))
        throw EKvException(AWrongTypeText.arg(AAlias));
    connection->SetIBDatabaseParameters(ADatabase);
}
