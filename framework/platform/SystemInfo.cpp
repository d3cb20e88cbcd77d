#include "framework/platform/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>

static QString WithSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

static QString FromEnv(const char* name, const QString& fallback)
{
    const QString v = qEnvironmentVariable(name);
    return WithSlash(v.isEmpty() ? fallback : v);
}

QString SpecialFolder(TSpecialFolder folder)
{
    switch (folder) {
    case sfUserAppData:
        // The user's application-data folder itself, as KV_USER_APPDATA names one: the programs
        // keep their files in its "zentrel/".
        return FromEnv("KV_USER_APPDATA", QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    case sfCommonAppData: {
        // A folder every user may write is unsafe: shared only when the administrator names one.
        const QString shared = qEnvironmentVariable("KV_COMMON_APPDATA");
        return shared.isEmpty() ? SpecialFolder(sfUserAppData) : WithSlash(shared);
    }
    case sfDocuments:
        return FromEnv("KV_DOCUMENTS", QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    case sfTemp:
        return FromEnv("KV_TEMP", QDir::tempPath());
    case sfProgramDir:
        return FromEnv("KV_APP_PATH",
                       QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath());
    }
    return QString();
}

QString HostName()
{
    const QString v = qEnvironmentVariable("KV_HOSTNAME");
    return v.isEmpty() ? QSysInfo::machineHostName() : v;
}

qint64 FreeDiskSpace(const QString& path)
{
    QStorageInfo info(path);
    if (!info.isValid())
        return -1;
    return info.bytesAvailable();
}
