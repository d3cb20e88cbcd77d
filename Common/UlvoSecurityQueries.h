#pragma once
// How the security stores run their kept statements: each operation of the storage interface
// keeps one query, keyed by the operation's slot number, and binds its arguments by name (codes
// as integers, names and passwords as strings).
#include <QVariant>

#include <initializer_list>
#include <utility>

class TCustomSQLDataSet;
class TDataSet;
class TParams;

// Slot numbers of the storage interface's operations, the keys of the kept queries.
enum TKvSecurityOp {
    opAllUsers = 1, opActiveUsers, opAllUsersDoc, opAllRoles, opAllMatchUsers, opAllMatchMenuItems,
    opAllMatchWindowButtons,
    opAuthUser = 16, opUserById, opUserByName, opAddUser, opRenameUser, opSetEnableUser, opChangeUserPassword,
    opDeleteUser, opUsersForRole, opRolesForUser, opRolesAvailable, opRoleById, opRoleByName, opAddRole, opRenameRole,
    opDeleteRole, opIsEnableRoleForUser, opGrantRoleToUser, opGrantRoleToUserByNames, opRevokeRoleFromUser,
    opGrantAllRolesToUser, opRevokeAllRolesFromUser, opRevokeRoleFromAllUsers, opGrantWindow, opRevokeWindow,
    opRevokeAllWindows, opGrantButton, opRevokeButton, opRevokeAllButtons, opCopyRoles, opCopyWindows, opCopyButtons,
    opMenuItems, opMenuItemsForRole, opIsMenuItemEnableForRole, opMatchMenuItems, opButtons, opMatchButtonsForUser,
    opButtonsForRole, opMatchButtonsForWindow, opRolesForWindow, opRevokeWindowFromAll, opRevokeWindowButtonsFromAll,
    opRevokeNonWindowButtons, opGrantWindowByName, opRolesForButton, opRevokeButtonFromAll, opGrantButtonByName,
};

// The arguments of a statement: parameter name and value.
using TKvSecurityBinds = std::initializer_list<std::pair<const char*, QVariant>>;

// Binds each argument: an int as an integer, any other value as a string.
void KvSecurityBind(TParams& AParams, TKvSecurityBinds ABinds);
// A list with arguments: closed when open, prepared, bound and opened.
void KvSecurityOpen(TCustomSQLDataSet* AQuery, TKvSecurityBinds ABinds);
// A command: prepared, bound and run.
void KvSecurityExec(TCustomSQLDataSet* AQuery, TKvSecurityBinds ABinds);
// Whether the first row of an open "... AS ENABLE" list holds 1 (no row or NULL: false); the
// list is closed.
bool KvSecurityEnableIsOne(TDataSet* AList);
// The captions of the CODE and NAME columns of a user or role list.
void KvSecurityCodeNameLabels(TDataSet* AList);
