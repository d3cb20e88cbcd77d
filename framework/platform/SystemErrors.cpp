#include "framework/platform/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

const QList<std::pair<int, const char*>>& Causes()
{
    static const QList<std::pair<int, const char*>> causes = {
        {EACCES, "нет доступа"},
        {EPERM, "действие не разрешено"},
        {ENOENT, "нет такого файла или папки"},
        {EEXIST, "файл уже существует"},
        {ENOTDIR, "часть пути не является папкой"},
        {EISDIR, "это папка, а не файл"},
        // A full disk and a used-up quota are the same to the user: the file does not fit.
        {ENOSPC, "Недостаточно места на диске"},
        {EDQUOT, "Недостаточно места на диске"},
        {EROFS, "диск доступен только для чтения"},
        {EBUSY, "файл или устройство заняты"},
        {ETXTBSY, "файл занят"},
        {EMFILE, "открыто слишком много файлов"},
        {ENFILE, "открыто слишком много файлов"},
        {ENAMETOOLONG, "слишком длинное имя файла"},
        {ELOOP, "слишком много символических ссылок в пути"},
        {EIO, "ошибка ввода-вывода"},
        {EAGAIN, "ресурс временно недоступен"},
        {EWOULDBLOCK, "ресурс временно недоступен"},
        {EINVAL, "недопустимый аргумент"},
        {ENOMEM, "недостаточно памяти"},
        {EFBIG, "файл слишком велик"},
        {EXDEV, "файл нельзя переместить на другой диск"},
        {ENOTEMPTY, "папка не пуста"},
        {ECONNREFUSED, "в соединении отказано"},
        {ECONNRESET, "соединение разорвано"},
        {ETIMEDOUT, "время ожидания истекло"},
        {EHOSTUNREACH, "узел недоступен"},
        {ENETUNREACH, "сеть недоступна"},
        {EPIPE, "соединение закрыто"},
    };
    return causes;
}

// Texts of Qt's own for causes it names without the system.
const QList<std::pair<const char*, const char*>>& QtTexts()
{
    static const QList<std::pair<const char*, const char*>> texts = {
        {"Unknown error", "неизвестная ошибка"},
        {"No file engine available", "файл недоступен"},
        {"No file engine available or engine does not support UnMapExtension", "файл недоступен"},
        {"Device not open", "файл не открыт"},
        {"Destination file exists", "файл уже существует"},
        {"Cannot open for output", "не удалось открыть файл для записи"},
        {"Cannot create for output", "не удалось создать файл"},
        {"Cannot open for input", "не удалось открыть файл"},
        {"Failure to write block", "не удалось записать данные"},
        {"Partial write", "данные записаны не полностью"},
        {"Connection refused", "в соединении отказано"},
        {"Remote host closed", "сервер закрыл соединение"},
        {"Host not found", "сервер не найден"},
        {"Socket operation timed out", "время ожидания истекло"},
        {"Network unreachable", "сеть недоступна"},
        {"Operation canceled", "действие отменено"},
        {"Process failed to start", "программа не запустилась"},
        {"Process crashed", "программа завершилась аварийно"},
    };
    return texts;
}

} // namespace

QString KvSystemErrorText(int AErrno)
{
    for (const auto& [code, text] : Causes())
        if (code == AErrno)
            return QString::fromUtf8(text);
    return QStringLiteral("системная ошибка %1").arg(AErrno);
}

bool KvDiskIsFull(const QString& APath)
{
    QString path = QFileInfo(APath).absoluteFilePath();
    while (!path.isEmpty() && !QFileInfo::exists(path) && path != QLatin1String("/"))
        path = QFileInfo(path).absolutePath();
    struct statvfs fs {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &fs) != 0 || fs.f_blocks == 0)
        return false;
    // root may take the blocks kept for it too.
    return (::geteuid() == 0 ? fs.f_bfree : fs.f_bavail) == 0;
}

namespace {

// The nearest folder at or above APath that exists.
QString ExistingFolder(const QString& APath)
{
    QString path = QFileInfo(APath).absoluteFilePath();
    while (!path.isEmpty() && !QFileInfo(path).isDir() && path != QLatin1String("/"))
        path = QFileInfo(path).absolutePath();
    return path;
}

} // namespace

QString KvReadOnlyFolder(const QString& AFile)
{
    const QString folder = ExistingFolder(QFileInfo(AFile).absolutePath());
    struct statvfs fs {};
    if (folder.isEmpty() || ::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return QString();
    return (fs.f_flag & ST_RDONLY) != 0 ? QDir::toNativeSeparators(folder) : QString();
}

QString KvWriteErrorCause(const QString& AFile, const QString& AReason)
{
    // A folder whose file system is read-only: the folder is named, not the file (a library says
    // of the file that is there that it is protected against writing). First, as such a file
    // system (a CD) shows no free block either.
    const QString folder = KvReadOnlyFolder(AFile);
    if (!folder.isEmpty())
        return QStringLiteral("папка %1 на диске, доступном только для чтения").arg(folder);
    if (KvDiskIsFull(AFile))
        return KvSystemErrorText(ENOSPC);
    return KvSystemErrorText(AReason);
}

QString KvSystemErrorText(const QString& AText)
{
    const QString text = AText.trimmed();
    // A library's longer text that names a full disk ("Write error: No space left on device").
    for (const int full : {ENOSPC, EDQUOT})
        if (text.contains(QString::fromLocal8Bit(std::strerror(full)), Qt::CaseInsensitive))
            return KvSystemErrorText(full);
    for (const auto& [code, words] : Causes())
        if (text.compare(QString::fromLocal8Bit(std::strerror(code)), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(words);
    for (const auto& [english, words] : QtTexts())
        if (text.compare(QLatin1String(english), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(words);
    return AText;
}
