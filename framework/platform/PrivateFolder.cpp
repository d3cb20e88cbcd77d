#include "framework/platform/PrivateFolder.h"

#include "framework/core/Exception.h"
#include "framework/platform/SystemErrors.h"
#include "framework/platform/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString BaseFolder()
{
    if (!qEnvironmentVariableIsEmpty("KV_TEMP"))
        return SpecialFolder(sfTemp);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && KvIsPrivateFolder(runtime))
        return QDir(runtime).absolutePath() + QLatin1Char('/');
    return SpecialFolder(sfTemp);
}

} // namespace

bool KvIsPrivateFolder(const QString& APath)
{
    QString path = APath;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

QString KvPrivateFolder(const QString& AName)
{
    static QMutex mutex;
    static QHash<QString, QString> chosen; // name -> folder, once a fallback was needed
    const QMutexLocker lock(&mutex);
    const QString base = BaseFolder();
    KvMakeUserFolder(base);
    const QString folder = base + AName + QLatin1Char('-') + QString::number(::geteuid());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) == 0 || (errno == EEXIST && KvIsPrivateFolder(folder)))
        return folder + QLatin1Char('/');
    // The fixed name is taken by something that is not ours alone: a fresh folder of our own.
    const QString key = base + AName;
    const auto it = chosen.constFind(key);
    if (it != chosen.constEnd() && KvIsPrivateFolder(it.value()))
        return it.value() + QLatin1Char('/');
    QByteArray pattern = native + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw EKvException(QStringLiteral("Не удалось создать личную временную папку %1: %2")
                               .arg(folder, KvSystemErrorText(errno)));
    const QString fresh = QFile::decodeName(pattern);
    chosen.insert(key, fresh);
    return fresh + QLatin1Char('/');
}

bool KvMakeUserFolder(const QString& APath)
{
    if (APath.isEmpty())
        return false;
    const QString path = QDir::cleanPath(QDir(APath).absolutePath());
    // From the top down: each missing folder is made and given its mode, which mkdir(2) would
    // have cut by the umask (and a permissive umask must not widen).
    qsizetype from = 1;
    while (from <= path.size()) {
        qsizetype slash = path.indexOf(QLatin1Char('/'), from);
        if (slash < 0)
            slash = path.size();
        const QByteArray part = QFile::encodeName(path.left(slash));
        if (::mkdir(part.constData(), 0700) == 0)
            ::chmod(part.constData(), 0700);
        else if (errno != EEXIST)
            return false;
        from = slash + 1;
    }
    return QFileInfo(path).isDir();
}

QString KvTempFolder()
{
    const QString folder = SpecialFolder(sfTemp);
    if (!QFileInfo(folder).isDir() && !KvMakeUserFolder(folder))
        throw EKvException(QStringLiteral("Не удалось создать временную папку %1: %2")
                               .arg(QDir::toNativeSeparators(folder), KvSystemErrorText(errno)));
    return folder;
}

void KvPrepareQtSettingsFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty() || !KvMakeUserFolder(folder))
        return;
    const QByteArray file = QFile::encodeName(folder + QStringLiteral("/QtProject.conf"));
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

bool KvCreateStoreFile(const QString& APath)
{
    const QByteArray native = QFile::encodeName(APath);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0660);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        throw EKvException(QStringLiteral("Не удалось создать файл %1: %2").arg(APath, KvSystemErrorText(errno)));
    }
    // The folder's group (as a set-group-id folder would give it), and the mode whatever the umask.
    struct stat folder {};
    const QByteArray parent = QFile::encodeName(QFileInfo(APath).absolutePath());
    if (::stat(parent.constData(), &folder) == 0 && folder.st_gid != ::getegid()) {
        if (::fchown(fd, uid_t(-1), folder.st_gid) != 0) {
            // Not a member of that group: the file stays the owner's alone.
            ::fchmod(fd, 0600);
            ::close(fd);
            return true;
        }
    }
    ::fchmod(fd, 0660);
    ::close(fd);
    return true;
}
