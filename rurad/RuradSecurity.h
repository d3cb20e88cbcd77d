#pragma once
// What the configuration program does with the security objects beyond the runtime's needs: the
// administrator password of a configuration folder, and the move of users, roles and rights from
// the configuration's "roles.mdb" into the Firebird store of the chosen alias.
#include "framework/core/Exception.h"

#include <QString>

class TKvUlvoSecurity;
class TKvUlvoSecurityAdapter;

// When the old password opens the stored one (CompareAdminPassword), stores the new one (as typed,
// not trimmed) in "remote.ini" of the security object's folder and answers true; otherwise writes
// nothing and answers false. The password is stored as a salted hash.
bool ChangeAdminPassword(TKvUlvoSecurity* ASecurity, const QString& AOldPassword, const QString& ANewPassword);
// The administrator password of a new configuration folder (AFolder with a trailing separator).
void CreateNewPassword(const QString& AFolder, const QString& APassword);

// Empties the store of the security object's adapter (the MS Access store: the file APath, or
// "roles.mdb" of the configuration folder when APath is empty; the Firebird store ignores it).
void EmptyRoles(TKvUlvoSecurity* ASecurity, const QString& APath);
// Replaces the content of the Firebird store of the security object by the configuration's
// "roles.mdb", in one transaction: a move that fails leaves the store as it was. Refuses before changing anything: for the security types "None" and "MSAccess",
// without "roles.mdb" and without an alias. A move that fails raises EMigrationFailed.
void MigrationFromMSAccess(TKvUlvoSecurity* ASecurity);

// A move that failed: its message says so in the program's words ("Миграция не выполнена: ..."),
// its context holds what the store or the server answered.
class EMigrationFailed : public EKvException {
public:
    using EKvException::EKvException;
};

// Copies users, roles, user roles, window rights and button rights from ASource into ATarget in
// one write transaction of ATarget (rolled back on any error), after emptying ATarget in the same
// transaction when AReplace. Users and roles get the target's own codes; rights are joined by
// names. A user is enabled only when its ENABLE is 1.
void CopyDatabaseFromOtherSecurity(TKvUlvoSecurityAdapter* ATarget, TKvUlvoSecurityAdapter* ASource,
                                   bool AReplace = false);
void CopyUsersFromOtherSecurity(TKvUlvoSecurityAdapter* ATarget, TKvUlvoSecurityAdapter* ASource);
void CopyRolesFromOtherSecurity(TKvUlvoSecurityAdapter* ATarget, TKvUlvoSecurityAdapter* ASource);
void CopyMatchUsersFromOtherSecurity(TKvUlvoSecurityAdapter* ATarget, TKvUlvoSecurityAdapter* ASource);
void CopyGrantsUsageWindowsFromOtherSecurity(TKvUlvoSecurityAdapter* ATarget, TKvUlvoSecurityAdapter* ASource);
void CopyGrantsUsageButtonsFromOtherSecurity(TKvUlvoSecurityAdapter* ATarget, TKvUlvoSecurityAdapter* ASource);
