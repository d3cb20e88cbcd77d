#pragma once
// Host facts and the special folders, each redirectable by an environment variable read on every
// call (tests point them at temporary folders).
#include <QString>

enum TSpecialFolder {
    sfUserAppData,   // the user's XDG data folder; KV_USER_APPDATA
    sfCommonAppData, // the same folder unless KV_COMMON_APPDATA names a shared one
    sfDocuments,     // KV_DOCUMENTS
    sfTemp,          // KV_TEMP
    sfProgramDir,    // KV_APP_PATH, else the program's folder
};

// With a trailing "/".
QString SpecialFolder(TSpecialFolder folder);

// KV_HOSTNAME, else the machine's host name.
QString HostName();
// Bytes free for the user on the file system holding path; -1 when unknown.
qint64 FreeDiskSpace(const QString& path);
