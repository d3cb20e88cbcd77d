#pragma once
// Trying out a connection from the configuration program: the connection is opened with a
// temporary object of its library (BDE alias, ADO string, Firebird database, data provider or
// tunnel) and closed again; a box tells "Подключение успешно" or "Подключение неудачно" (with
// the reason, passwords masked, as details).
#include <QString>

class TKvConnectionDescriptor;
class TKvConnectionList;

namespace KvConnectionTestMsg {
inline const QString Success = QStringLiteral("Подключение успешно");
inline const QString Failure = QStringLiteral("Подключение неудачно");
} // namespace KvConnectionTestMsg

// By type, compared with case: "BDE", "ADO", "IBX", "CORVEX", else a tunnel. ALogin and
// APassword are used for a connection of atUserName, the connection's own for atSharedName.
// Only an error of the BDE branch before its try (an alias the registry does not know) raises.
void KvTryConnect(TKvConnectionDescriptor* AConnection, const QString& ALogin, const QString& APassword);
void KvTryConnectBDE(TKvConnectionDescriptor* AConnection, const QString& ALogin, const QString& APassword);
void KvTryConnectADO(TKvConnectionDescriptor* AConnection, const QString& ALogin, const QString& APassword);
void KvTryConnectIBX(TKvConnectionDescriptor* AConnection, const QString& ALogin, const QString& APassword);
void KvTryConnectCorvex(TKvConnectionDescriptor* AConnection);
void KvTryConnectTunnel(TKvConnectionDescriptor* AConnection);
// The current connection of the list with the list's login and password; none does nothing.
void KvTryConnectCurrent(TKvConnectionList* AConnections);
