#pragma once
// Creates and fills the store of users and roles of a configuration folder from a script or a
// test. Commands (names and passwords as given; passwords are stored as salted hashes):
//   FOLDER create                           an empty "roles.mdb"
//   FOLDER add-user NAME [PASSWORD] [--disabled]   never "administrator", who is no stored user
//   FOLDER add-role NAME
//   FOLDER grant-role ROLE USER
//   FOLDER grant-window ROLE WINDOW_ID
//   FOLDER grant-button ROLE WINDOW_ID BUTTON_ID
//   FOLDER admin-password PASSWORD          the administrator's password in "remote.ini"
//   FOLDER list                             users with their roles, roles with their grants
// Answers 0 on success, 1 on an error (its text in AOutput), 2 on a usage error.
#include <QString>
#include <QStringList>

int KvRolesTool(const QStringList& AArgs, QString& AOutput);
