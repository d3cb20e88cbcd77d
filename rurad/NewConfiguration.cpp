#include "rurad/NewConfiguration.h"

#include "Common/KvSpyLogDBAccess.h"
#include "Common/RemoteSet.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurityMSAccess.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"
#include "framework/db/access/AccessConverter.h"
#include "framework/platform/Paths.h"
#include "rurad/RuradSecurity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace {

QString AsFolder(QString APath)
{
    if (!APath.endsWith(QLatin1Char('/')) && !APath.endsWith(QLatin1Char('\\')))
        APath += QLatin1Char('/');
    return KvAddPathSlash(KvResolvePath(APath));
}

// The source file when it exists (name matched without case), empty otherwise.
QString ExistingFile(const QString& APath)
{
    try {
        const QString resolved = KvResolvePath(APath);
        return QFileInfo(resolved).isFile() ? resolved : QString();
    } catch (const EKvException&) {
        return QString();
    }
}

// Copies when the source exists and the target does not. A store still in MS Access form is
// written as its SQLite conversion: the new configuration gets no copy of the old MS Access file.
void CopyIfMissing(const QString& ASource, const QString& ATarget)
{
    const QString source = ExistingFile(ASource);
    if (source.isEmpty() || QFileInfo::exists(ATarget))
        return;
    QDir().mkpath(QFileInfo(ATarget).absolutePath());
    if (TAccessConverter::IsAccessFile(source))
        TAccessConverter::ConvertFile(source, ATarget);
    else
        QFile::copy(source, ATarget);
}

} // namespace

bool KvIsEmptyFolder(const QString& AFolder)
{
    const QDir dir(KvResolvePath(AFolder));
    return dir.exists() && dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

void CompactAccessDatabase(const QString& AFileName, const QString& APassword, int ASecondsToWait)
{
    Q_UNUSED(APassword); // SQLite stores carry no database password
    Q_UNUSED(ASecondsToWait); // compaction runs in-process and is finished when the call returns
    const QString file = KvResolvePath(AFileName);
    // The copy holds what the store holds (the users' hashes): in a folder of this user's own,
    // under a name no one can foresee.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return;
    const QString temp = scratch.filePath(QStringLiteral("compact_") + QFileInfo(file).fileName());
    const QString name = QStringLiteral("kv_compact_") + QUuid::createUuid().toString(QUuid::Id128);
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("VACUUM INTO ?"));
            q.addBindValue(temp);
            done = q.exec();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!done || !QFileInfo::exists(temp)) {
        QFile::remove(temp);
        return;
    }
    // The compacted copy replaces the file only when it could be put in place whole.
    const QString staged = file + QStringLiteral(".compact");
    QFile::remove(staged);
    if (QFile::copy(temp, staged)) {
        // The compacted store keeps the rights of the one it replaces.
        QFile::setPermissions(staged, QFile::permissions(file));
        QFile::remove(file);
        QFile::rename(staged, file);
    }
}

void CreateNewApplication(const QString& ASource, const QString& ATarget, const QImage& ADefaultPicture,
                          const QString& AMessageFile, const QString& ARolesDbPassword)
{
    const QString source = AsFolder(ASource);
    const QString target = AsFolder(ATarget);
    for (const char* folder : {"help", "local", "parameters", "shadow", "log"})
        QDir().mkpath(target + QLatin1String(folder));

    CopyIfMissing(source + QStringLiteral("default.ico"), target + QStringLiteral("default.ico"));
    CopyIfMissing(source + QStringLiteral("bitmap.bin"), target + QStringLiteral("bitmap.bin"));
    if (!AMessageFile.isEmpty())
        CopyIfMissing(AMessageFile, target + QStringLiteral("messages.mdb"));
    for (const char* name : {"method_names.ini", "roles.mdb", "standard_buttons.ini", "shadow/log.mdb",
                             "shadow/profile.report", "shadow/shadow.ini", "help/platform.hlp", "help/platform.gid",
                             "help/platform.cnt"})
        CopyIfMissing(source + QLatin1String(name), target + QLatin1String(name));

    ADefaultPicture.save(target + QStringLiteral("bitmap.bmp"), "BMP");

    const QString roles = target + KvRolesFileName;
    if (QFileInfo::exists(roles)) {
        TMSAccessSecurityAdapter adapter;
        adapter.SetRemotePath(target);
        adapter.SetDatabasePassword(ARolesDbPassword);
        adapter.EmptyRoles(roles);
        CompactAccessDatabase(roles, ARolesDbPassword, 1);
    }
    const QString log = target + QStringLiteral("shadow/log.mdb");
    if (QFileInfo::exists(log)) {
        TKvSpyLogDBAccess logDb;
        logDb.SetRemotePath(target);
        logDb.Connect(true);
        try {
            logDb.EmptyDatabase();
        } catch (...) {
            logDb.Disconnect();
            throw;
        }
        logDb.Disconnect();
        CompactAccessDatabase(log, QString(), 1);
    }
}

void AddNewLink(const QString& AFileName, const QString& AName, const QString& APath)
{
    TfrmRemoteSet form;
    form.Prepare(AFileName);
    form.AppendRow(AName, APath);
    form.SaveToFile(AFileName);
}

QString KvNewConfigAdminPasswordSetting(TKvUlvoApplication* AApp)
{
    TKvIniFile ini(AApp->PlatformLocalFile());
    const QString value = ini.ReadString(KvConfigSection, QStringLiteral("NEW_CONFIG_ADMIN_PASSWORD"), QString());
    return value.isEmpty() ? KvNewConfigAdminPassword : value;
}

void RuradCreateNewConfiguration(TKvUlvoApplication* AApp, const QString& ATarget, const QImage& ADefaultPicture)
{
    CreateNewApplication(AApp->RemotePath(), ATarget, ADefaultPicture, AApp->MessageFileName(),
                         AApp->Security()->RolesDbPassword());
    CreateNewPassword(AsFolder(ATarget), KvNewConfigAdminPasswordSetting(AApp));
    AddNewLink(AApp->PlatformLocalFile(), QStringLiteral("ULVO Platform"), ATarget);
}
