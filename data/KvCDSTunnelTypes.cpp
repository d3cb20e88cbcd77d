// The tunnel types of the connection model: a "MINIWEB" connection opens a TKvCDSMiniWebTunnel,
// a "1C8.3" connection a TKvCDS1C83Tunnel, each made anew at every connect with the
// connection's alias, own login and password, parameter and project. Client-dataset databases
// in server mode reach the tunnel of their connection descriptor.
#include "data/KvCDS1C83Tunnel.h"
#include "data/KvCDSMiniWebTunnel.h"
#include "data/KvCDSSession.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"

namespace {

template <typename T>
TKvCDSCustomTunnel* MakeTunnel(TKvConnectionDescriptor* AConnection)
{
    auto* tunnel = new T();
    tunnel->SetConnection(AConnection);
    tunnel->SetSettings({AConnection->Alias(), AConnection->Login(), AConnection->Password(), AConnection->Param(),
                         AConnection->Project()});
    return tunnel;
}

[[maybe_unused]] const bool gRegistered = [] {
    TKvConnectionDescriptor::RegisterTunnelType(KvConnectionType::MINIWEB, &MakeTunnel<TKvCDSMiniWebTunnel>);
    TKvConnectionDescriptor::RegisterTunnelType(KvConnectionType::C1C83, &MakeTunnel<TKvCDS1C83Tunnel>);
    TKvCDSDatabase::TDescriptorAccess access;
    access.Tunnel = [](QObject* ADescriptor) -> TKvCDSCustomTunnel* {
        auto* d = qobject_cast<TKvCustomConnectionDescriptor*>(ADescriptor);
        return d ? d->Tunnel() : nullptr;
    };
    access.Connected = [](QObject* ADescriptor) {
        auto* d = qobject_cast<TKvCustomConnectionDescriptor*>(ADescriptor);
        return d && d->Connected();
    };
    access.Connect = [](QObject* ADescriptor) {
        if (auto* d = qobject_cast<TKvCustomConnectionDescriptor*>(ADescriptor))
            d->Connect();
    };
    TKvCDSDatabase::SetDescriptorAccess(access);
    TKvCDSSession::SetDescriptorLookup([](QObject* AList, const QString& AAlias) -> QObject* {
        auto* list = qobject_cast<TKvConnectionList*>(AList);
        return list ? list->GetDescriptorByAlias(AAlias) : nullptr;
    });
    return true;
}();

} // namespace
