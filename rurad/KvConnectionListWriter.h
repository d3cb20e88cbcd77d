#pragma once
// What the configuration program adds to the connection model: copies of a connection and of a
// whole list, the list of connection types and aliases, and the files it writes after the
// connection dialog: "aliases.ini" (section "ALIASES_INFO" with the dictionaries) and the BDE
// alias summary "INSTALL_ALIAS_INFO" of the workstation's platform.ini and of "remote.ini".
#include "data/KvConnectionDescriptor.h"
#include "foundation/KvConst.h"

#include <QString>
#include <QStringList>

class TKvConnectionList;
class TStringList;

inline const QString KvInstallAliasSection = QStringLiteral("INSTALL_ALIAS_INFO");

// Every setting of ASource into AAcceptor: flags, alias and type (through their setters),
// login, password, parameter, project, character set, dialect, authorisation, the four scripts,
// the handlers, sessions and environment, and the dictionary's terms with its presets file.
// Null on either side does nothing.
void KvCopyConnectionDescriptor(const TKvConnectionDescriptor* ASource, TKvConnectionDescriptor* AAcceptor);
// AAcceptor becomes an independent copy of ASource (its own descriptors). Null does nothing.
void KvCopyConnectionList(const TKvConnectionList* ASource, TKvConnectionList* AAcceptor);

// "Под общим именем", "Под именем пользователя", empty for any other value.
QString KvGetAuthTypeStr(TAuthorizationType AType);
// "BDE", "ADO", "IBX", "CORVEX", "MINIWEB", "1C8.3"; the list is cleared first. Null does nothing.
void KvFillConnectionTypes(TStringList* AList);
// Every alias in list order; the list is cleared first. Null does nothing.
void KvGetConnectionAliases(const TKvConnectionList* AConnections, TStringList* AList);

// From the alias registry: the driver, and the values of the parameter lines that contain
// "SERVER NAME=", "USER NAME=", "PATH=", "DEFAULT DRIVER=" (a later line wins). Raises for an
// alias the registry does not know.
TAliasInfo KvGetAliasInfo(const QString& AAlias);
// Erases the section and writes "count" and, per alias i, "name_i", "driver_i", "server_i",
// "user_i", "path_i", "default_i" as they stand (no escape tokens). A failure of one alias leaves
// its remaining keys out; a failure to write the file raises. With AFolder, a path that lies
// inside that folder is written relative to it ("data\orders.gdb"), so the folder can move.
void KvWriteAliasList(const QString& AFileName, const QString& ASection, const QStringList& AAliases,
                      const QString& AFolder = QString());
// The aliases of the connections of type exactly "BDE" through KvWriteAliasList.
void KvSaveInstallAliasInfo(const TKvConnectionList* AConnections, const QString& AFileName,
                            const QString& ASection = KvInstallAliasSection, const QString& AFolder = QString());

// What the settings window does after the connection list dialog was confirmed, in this order:
// ARemotePath + "aliases.ini" section "ALIASES_INFO", then "INSTALL_ALIAS_INFO" of
// APlatformLocalFile and of ARemotePath + "remote.ini" (there with the paths inside the
// configuration folder relative to it). Errors reach the caller.
void KvSaveConnectionFiles(const TKvConnectionList* AConnections, const QString& ARemotePath,
                           const QString& APlatformLocalFile);
