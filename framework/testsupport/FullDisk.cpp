#include "framework/testsupport/FullDisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(int fd)
{
    QByteArray out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, n);
    return out;
}

bool Put(const char* file, const QByteArray& text)
{
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Writes a file until the disk takes no more, down to single bytes; then gives back ALeaveFree
// bytes of it.
void Fill(const QByteArray& folder, qint64 ALeaveFree)
{
    const QByteArray path = folder + "/.kv-filler";
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'f');
    for (size_t size = size_t(block.size()); size > 0; size /= 2)
        while (::write(fd, block.constData(), size) > 0) {
        }
    if (ALeaveFree > 0) {
        const off_t end = ::lseek(fd, 0, SEEK_END);
        (void)!::ftruncate(fd, end > ALeaveFree ? end - off_t(ALeaveFree) : 0);
    }
    ::close(fd);
}

} // namespace

TFullDiskRun KvRunOnFullDisk(const QString& AFolder, const std::function<void()>& APrepare,
                             const std::function<QString()>& AWork, qint64 ALeaveFree)
{
    TFullDiskRun run;
    int answer[2], errors[2];
    if (::pipe2(answer, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0) {
        run.Why = QStringLiteral("no pipe");
        return run;
    }
    const QByteArray folder = QFile::encodeName(AFolder);
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(answer[0]);
        ::close(errors[0]);
        auto say = [&](const QByteArray& text, int code) {
            (void)!::write(answer[1], text.constData(), size_t(text.size()));
            ::_exit(code);
        };
        if (::geteuid() != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !Put("/proc/self/setgroups", "deny")
                || !Put("/proc/self/uid_map", QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1")
                || !Put("/proc/self/gid_map", QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1"))
                say(QByteArray("no user namespace: ") + std::strerror(errno), 2);
        } else if (::unshare(CLONE_NEWNS) != 0) {
            say(QByteArray("no mount namespace: ") + std::strerror(errno), 2);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("kvfull", folder.constData(), "tmpfs", 0, "size=64k,mode=0700") != 0)
            say(QByteArray("no tmpfs: ") + std::strerror(errno), 2);
        QString result;
        try {
            if (APrepare)
                APrepare();
            Fill(folder, ALeaveFree);
            ::fflush(stderr);
            ::dup2(errors[1], 2);
            result = AWork();
            ::fflush(stderr);
        } catch (const std::exception& e) {
            result = QStringLiteral("unexpected exception: ") + QString::fromUtf8(e.what());
        }
        say(result.toUtf8(), 0);
    }
    ::close(answer[1]);
    ::close(errors[1]);
    const QByteArray out = ReadAll(answer[0]);
    run.Stderr = ReadAll(errors[0]);
    ::close(answer[0]);
    ::close(errors[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.Why = pid < 0 ? QStringLiteral("no child process") : QString::fromUtf8(out);
        return run;
    }
    run.Ran = true;
    run.Result = QString::fromUtf8(out);
    return run;
}
