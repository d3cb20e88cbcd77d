#pragma once
// Puts the internal messages of a configuration to work, as the main window does after the login:
// with a message back end and an alias, the facade gets the alias, the user, the workstation,
// the user's roles as groups and the administrator flag, is prepared, and the reader polls it
// every MessageReadPeriod seconds.
#include <QString>

class IKvAliasConnections;
class TKvMessageAdapter;
class TKvMessageReader;
class TKvUlvoApplication;
class TKvUlvoSecurity;

// False (nothing done) when the configuration has no message back end or no alias; the facade's
// errors (an unknown alias, a connection of no library) are raised.
bool KvStartMessages(TKvMessageAdapter* AAdapter, TKvMessageReader* AReader, IKvAliasConnections* AConnections,
                     const TKvUlvoApplication& AApp, TKvUlvoSecurity& ASecurity,
                     const QString& AComputerName = QString());
