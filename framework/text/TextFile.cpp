#include "framework/text/TextFile.h"

#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/text/Cp1251.h"

#include <QFile>
#include <QSaveFile>

QString ReadTextFile(const QString& path, TTextEncoding encoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKvException(msg::FileReadError.arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EKvException(msg::FileReadError.arg(path, file.errorString()));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    return encoding == teUtf8 ? QString::fromUtf8(bytes) : TCp1251::Decode(bytes);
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

void WriteFileAtomic(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EKvException(msg::FileWriteError.arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        throw EKvException(msg::FileWriteError.arg(path, error));
    }
    if (!file.commit())
        throw EKvException(msg::FileWriteError.arg(path, file.errorString()));
}

void WriteTextFile(const QString& path, const QString& text, TTextEncoding encoding)
{
    const QString crlf = ToCrLf(text);
    // Encode first: a character the code page cannot hold stops before the file is touched.
    const QByteArray bytes = encoding == teUtf8 ? crlf.toUtf8() : TCp1251::Encode(crlf, path);
    WriteFileAtomic(path, bytes);
}
