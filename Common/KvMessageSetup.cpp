#include "Common/KvMessageSetup.h"

#include "Common/KvMessageAdapter.h"
#include "Common/KvMessageReader.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "foundation/KvUtils.h"

bool KvStartMessages(TKvMessageAdapter* AAdapter, TKvMessageReader* AReader, IKvAliasConnections* AConnections,
                     const TKvUlvoApplication& AApp, TKvUlvoSecurity& ASecurity, const QString& AComputerName)
{
    if (!AAdapter || AApp.MessagePluginType == mptNone || AApp.MessageConnectionAlias.trimmed().isEmpty())
        return false;
    AAdapter->SetConnectionList(AConnections);
    AAdapter->SetConnectionAlias(AApp.MessageConnectionAlias);
    AAdapter->SetUser(ASecurity.UserCaption());
    AAdapter->SetComputerName(AComputerName.isEmpty() ? KvComputerName() : AComputerName);
    AAdapter->SetGroups(ASecurity.RolesAvailable());
    AAdapter->SetAdminMode(ASecurity.IsAdminUser() && ASecurity.Allow_AdminMode());
    AAdapter->Prepare();
    if (AReader) {
        AReader->SetAdapter(AAdapter);
        AReader->SetPeriod(unsigned(qMax(0, AApp.MessageReadPeriod)));
        AReader->Start();
    }
    return true;
}
