#pragma once
// Folders for scratch files that only this user can reach. A fixed name in a shared temporary
// folder lets another user of the machine plant a link or read what is written there; these
// folders are private (mode 0700), checked to be this user's own real folder, and never followed
// through a link.
#include <QString>

// "<base>/<name>-<uid>/" (with a trailing "/"), created when missing. The base is KV_TEMP when it is
// set, else XDG_RUNTIME_DIR, else the temporary folder. An existing folder of that name is used only
// when it is a real folder (not a link) owned by this user that no one else may enter; otherwise a
// fresh private folder is made beside it for the rest of the process. EKvException when no private
// folder can be made.
QString KvPrivateFolder(const QString& AName);

// Creates the folder APath of this user's own data (settings, logs, scratch) with the folders above
// it that are missing, each readable and writable by this user alone (0700) whatever the umask;
// folders that exist already are left as they are. False when APath is not a folder at the end.
bool KvMakeUserFolder(const QString& APath);

// The folder of scratch files (KV_TEMP when it is set, else the system's temporary folder), with a
// trailing "/". A KV_TEMP folder that is not there yet is made, this user's alone. EKvException
// naming the folder when it cannot be made.
QString KvTempFolder();

// The Qt settings file that Qt's own dialogs (the file dialog) write into the user's XDG config
// folder, made beforehand as this user's own (0600, in a folder made 0700 when missing), since Qt
// would make both with whatever rights the umask leaves. Nothing is changed where it exists.
void KvPrepareQtSettingsFile();

// True when APath is a real folder (not a link) owned by this user with no rights for anyone else.
bool KvIsPrivateFolder(const QString& APath);

// Creates the file of a shared store (the roles store, the audit log) when it is missing, readable
// and writable by its owner and the group of its folder only (0660, the folder's group), so that
// the workstations of the configuration's group share it and nobody else reads it. True when it
// was created; false when it existed already. EKvException when it cannot be created.
bool KvCreateStoreFile(const QString& APath);
