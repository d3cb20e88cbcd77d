#include "framework/text/TextFile.h"

#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/platform/SystemErrors.h"
#include "framework/text/Cp1251.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <unistd.h>

#include "framework/platform/FileReplace.h"

QString ReadTextFile(const QString& path, TTextEncoding encoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKvException(msg::FileReadError.arg(path, KvSystemErrorText(file.errorString())));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EKvException(msg::FileReadError.arg(path, KvSystemErrorText(file.errorString())));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    return encoding == teUtf8 ? QString::fromUtf8(bytes) : TCp1251::Decode(bytes);
}

QString ReadOutsideTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKvException(msg::FileReadError.arg(path, KvSystemErrorText(file.errorString())));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EKvException(msg::FileReadError.arg(path, KvSystemErrorText(file.errorString())));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? TCp1251::Decode(bytes) : text;
}

QString ToCrLf(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            out += QLatin1String("\r\n");
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

bool CommitSaveFile(QSaveFile& file, QString& error)
{
    // QSaveFile buffers small writes and its commit() renames even when the final flush failed,
    // which replaced a file with an empty one on a full disk: flush and check before committing.
    // A write the disk took only in part leaves Qt without a cause ("Unknown error"): the
    // system's own is taken then.
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const int cause = errno;
        error = cause != 0 ? KvSystemErrorText(cause) : KvSystemErrorText(file.errorString());
        file.cancelWriting(); // the temporary file goes with `file`; the old file is left as it was
        return false;
    }
    if (!file.commit()) {
        error = KvSystemErrorText(file.errorString());
        return false;
    }
    return true;
}

bool TryWriteFileAtomic(const QString& path, const QByteArray& bytes, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = KvWriteErrorCause(path, file.errorString());
        return false;
    }
    KvTakeRights(path, file.handle()); // the new version keeps the old one's mode and group
    // Written to the descriptor itself, so that a failure keeps the system's cause (a full disk).
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(file.handle(), data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = KvSystemErrorText(n < 0 ? errno : EIO);
            file.cancelWriting();
            return false;
        }
        data += n;
        left -= n;
    }
    if (::fsync(file.handle()) != 0) {
        error = KvSystemErrorText(errno);
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file, error);
}

void WriteFileAtomic(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!TryWriteFileAtomic(path, bytes, error))
        throw EKvException(msg::FileWriteError.arg(path, error));
}

void WriteTextFile(const QString& path, const QString& text, TTextEncoding encoding)
{
    const QString crlf = ToCrLf(text);
    // Encode first: a character the code page cannot hold stops before the file is touched.
    const QByteArray bytes = encoding == teUtf8 ? crlf.toUtf8() : TCp1251::Encode(crlf, path);
    WriteFileAtomic(path, bytes);
}
