#include "framework/platform/FileReplace.h"
#include "framework/platform/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String kScratchMark(".kvtmp-");

// ".<name>.kvtmp-<pid>-XXXXXX<suffix>": the name and the process.
const QRegularExpression& ScratchPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\.(.+)\\.kvtmp-(\\d+)-[A-Za-z0-9]{6}(\\.[^.]*)?$"));
    return re;
}

bool ProcessLives(qint64 APid)
{
    if (APid <= 0 || APid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(APid), 0) == 0 || errno == EPERM;
}

// The umask, read without changing it (umask(2) would change it for every thread).
mode_t Umask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
    }
    return 022;
}

// AMode less the umask, and for the group and for others no right that AFolder does not give
// them: none where they cannot pass through it, writing only where they may write it.
mode_t CappedMode(mode_t AMode, const QString& AFolder)
{
    mode_t mode = AMode & ~Umask();
    struct stat folder {};
    if (::stat(QFile::encodeName(AFolder.isEmpty() ? QStringLiteral(".") : AFolder).constData(), &folder) != 0)
        return mode & 0700; // a folder that cannot be looked at gives nothing away
    for (const int shift : {3, 0}) { // the group, then others
        const mode_t pass = mode_t(01) << shift, write = mode_t(02) << shift, all = mode_t(07) << shift;
        if (!(folder.st_mode & pass))
            mode &= ~all;
        else if (!(folder.st_mode & write))
            mode &= ~write;
    }
    return mode;
}

mode_t NewFileMode(const QString& ATarget)
{
    return CappedMode(0666, QFileInfo(ATarget).absolutePath());
}

} // namespace

QString KvScratchTemplate(const QString& ATarget, const QString& ASuffix)
{
    const QFileInfo info(ATarget);
    return info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + kScratchMark
                                       + QString::number(::getpid()) + QStringLiteral("-XXXXXX") + ASuffix);
}

QString KvScratchTarget(const QString& AScratch)
{
    const QFileInfo info(AScratch);
    const QRegularExpressionMatch m = ScratchPattern().match(info.fileName());
    return m.hasMatch() ? info.dir().filePath(m.captured(1)) : QString();
}

int KvRemoveStaleScratch(const QString& ATarget)
{
    const QFileInfo target(ATarget);
    const QDir dir = target.absoluteDir();
    int removed = 0;
    // A scratch name made from a scratch name (".<.name.kvtmp-…>.kvtmp-…", which earlier versions
    // made) belongs to the same target: each step of the name is followed back to it.
    const QStringList names = dir.entryList({QStringLiteral(".*") + kScratchMark + QLatin1Char('*')},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        QString step = name;
        bool living = false, ours = false;
        for (int depth = 0; depth < 8; ++depth) {
            const QRegularExpressionMatch m = ScratchPattern().match(step);
            if (!m.hasMatch())
                break;
            living = living || ProcessLives(m.captured(2).toLongLong());
            step = m.captured(1);
            if (step == target.fileName()) {
                ours = true;
                break;
            }
        }
        if (!ours || living)
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

unsigned KvNewFileMode(const QString& AFolder)
{
    return CappedMode(0666, AFolder);
}

unsigned KvNewFolderMode(const QString& AParent)
{
    return CappedMode(0777, AParent);
}

void KvFitNewFileRights(const QString& AFile)
{
    ::chmod(QFile::encodeName(AFile).constData(), NewFileMode(AFile));
}

void KvTakeRights(const QString& ATarget, int ANewFd)
{
    struct stat st {};
    if (::stat(QFile::encodeName(ATarget).constData(), &st) != 0) {
        ::fchmod(ANewFd, NewFileMode(ATarget));
        return;
    }
    // The group first: a change of group may clear the set-group bit that the mode then gives.
    struct stat mine {};
    if (::fstat(ANewFd, &mine) == 0 && mine.st_gid != st.st_gid)
        (void)!::fchown(ANewFd, uid_t(-1), st.st_gid); // refused where this user is not in the group
    ::fchmod(ANewFd, st.st_mode & 07777);
}

void KvTakeRights(const QString& ATarget, const QString& ANewFile)
{
    const int fd = ::open(QFile::encodeName(ANewFile).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    KvTakeRights(ATarget, fd);
    ::close(fd);
}

bool KvReplaceFile(const QString& ANewFile, const QString& ATarget, QString* AReason)
{
    KvTakeRights(ATarget, ANewFile);
    if (::rename(QFile::encodeName(ANewFile).constData(), QFile::encodeName(ATarget).constData()) != 0) {
        if (AReason)
            *AReason = KvSystemErrorText(errno);
        return false;
    }
    return true;
}

bool KvIsReadOnlyFile(const QString& ATarget)
{
    const QByteArray path = QFile::encodeName(ATarget);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    // root may write anything: the file's own write bits say what its owner meant.
    if (::geteuid() == 0)
        return (st.st_mode & 0222) == 0;
    return ::access(path.constData(), W_OK) != 0 && errno == EACCES;
}
