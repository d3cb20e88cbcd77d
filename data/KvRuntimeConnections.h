#pragma once
// The connection list as the runtime sets it up: the main window's environment, connections
// restored after a lost network, the command line's "DATABASE" switches, and the built-in macros
// "[USER_NAME]", "[USER_ROLES]", "[HOST]", "[ULVOVERSION]" in connection parameters (as text),
// bound script values (as text) and script texts (by the SQL value rules: doubled apostrophes
// inside a literal, only numbers, NULL, dates or quoted literals outside one).
//
//   TKvConnectionList list;
//   KvSetupRuntimeConnectionList(&list, environment, gUlvoApp);
//   KvPrepareAliases(&list, gUlvoApp, password);   // load, connect, start scripts
//   ... list.GetDescriptorByAlias(alias) ...
//   list.ExecFinishScript(); list.Disconnect();
#include <QList>
#include <QPair>
#include <QString>

class TKvConnectionList;
class TKvEnvironment;
class TKvUlvoApplication;

// Name (without brackets) and value of each built-in macro, in replacement order.
QList<QPair<QString, QString>> KvBuiltInMacroValues(const TKvUlvoApplication* AApp);
// The built-in macros of an SQL text by the SQL value rules; EKvEnvironmentError names a macro
// whose value cannot stand where it is.
QString KvReplaceBuiltInMacrosInSql(const QString& ASql, const QList<QPair<QString, QString>>& AValues);
// Clears the list's macro names and adds the four with their captions; passes the application's
// RestoreConnections on.
void KvFillConnectionListVariables(TKvConnectionList* AList, const TKvUlvoApplication* AApp);
// The runtime's set-up of the list (before loading).
void KvSetupRuntimeConnectionList(TKvConnectionList* AList, TKvEnvironment* AEnvironment, TKvUlvoApplication* AApp);
// Loads "aliases.ini" of the configuration folder, hands over "dictionary.ini", the user's caption
// and password, connects and runs the start scripts (a start-script failure raises). A connection
// that does not open raises after the start scripts of those that did.
void KvPrepareAliases(TKvConnectionList* AList, TKvUlvoApplication* AApp, const QString& APassword);
