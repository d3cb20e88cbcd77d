#include "framework/platform/FileLock.h"

#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/platform/SystemErrors.h"
#include "framework/text/Cp1251.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

static bool SetLock(int fd, short type)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool TFileLock::TryLock(const QString& path, const QString& content)
{
    Unlock();
    const QByteArray bytes = TCp1251::Encode(content, path);
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw EKvException(msg::FileLockError.arg(path, KvSystemErrorText(errno)));
    if (!SetLock(fd, F_WRLCK)) {
        const int err = errno;
        ::close(fd);
        if (err == EAGAIN || err == EACCES)
            return false;
        throw EKvException(msg::FileLockError.arg(path, KvSystemErrorText(err)));
    }
    if (::ftruncate(fd, 0) == 0) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
            if (n <= 0)
                break;
            done += n;
        }
    }
    FFd = fd;
    FPath = path;
    return true;
}

void TFileLock::Unlock()
{
    if (FFd < 0)
        return;
    SetLock(FFd, F_UNLCK);
    ::close(FFd);
    FFd = -1;
    FPath.clear();
}

QString TFileLock::ReadHolder(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return TCp1251::Decode(f.readAll());
}

bool TFileLock::IsLocked(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool locked = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}
