#pragma once
// What the runtime's windows read of the security object, in one place: the administrator flags,
// the security type and the role restraints of the current user.
#include <QStringList>

#include <optional>

class TKvUlvoSecurity;

// True when the configuration's users are restricted by roles and the current user is not the
// administrator (the menu and the buttons are then filtered).
bool KvRestrictedByRoles(const TKvUlvoSecurity* ASecurity);
// The window codes the current user's roles allow (one restraint per window).
QList<int> KvRestraintWindows(const TKvUlvoSecurity* ASecurity);
// The button codes allowed in a window: the last restraint of that window with a button list;
// none when there is no such restraint.
std::optional<QStringList> KvRestraintButtons(const TKvUlvoSecurity* ASecurity, int AWindowId);
// Makes AUser the current user without a password and loads that user's restraints.
void KvChangeUser(TKvUlvoSecurity* ASecurity, const QString& AUser);

// The computer a blocked editor names in its warning: the holder of the lock (AOwners, the first
// one given). Empty when this workstation holds every lock and the editor is blocked only because
// its user is not the administrator: no computer holds it, and none is named.
QString KvBlockingComputer(const QStringList& AOwners);
class TKvUlvoApplication;
// The login of the runtime: the login dialog of the application object; true when a user logged in.
bool KvDefaultLogin(TKvUlvoApplication* AApp);
