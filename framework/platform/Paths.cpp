#include "framework/platform/Paths.h"
#include "framework/platform/FileReplace.h"

#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/core/Logging.h"
#include "framework/platform/SystemInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace {

QMutex gPathMutex;
QString gRemotePath;

QString WithSlash(QString folder)
{
    if (!folder.isEmpty() && !IsPathDelimiter(folder.back()))
        folder += QLatin1Char('/');
    return folder;
}

struct TMapEntry {
    QString From; // "/"-separated, ends with "/"
    QString To;
};

// KV_PATH_MAP, read on every call so tests and sessions can change it.
QList<TMapEntry> PathMap()
{
    QList<TMapEntry> map;
    const QString text = qEnvironmentVariable("KV_PATH_MAP");
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        QString from = item.left(eq).trimmed();
        from.replace(QLatin1Char('\\'), QLatin1Char('/'));
        from = WithSlash(from);
        map.append(TMapEntry{from, WithSlash(item.mid(eq + 1).trimmed())});
    }
    std::stable_sort(map.begin(), map.end(),
                     [](const TMapEntry& a, const TMapEntry& b) { return a.From.size() > b.From.size(); });
    return map;
}

bool IsDriveOrShare(const QString& p) // "/"-separated
{
    if (p.size() >= 2 && p.at(1) == QLatin1Char(':') && p.at(0).isLetter())
        return true;
    return p.startsWith(QLatin1String("//"));
}

QString CollapseSeparators(const QString& p)
{
    QString out;
    out.reserve(p.size());
    for (QChar c : p) {
        if (c == QLatin1Char('/') && out.endsWith(QLatin1Char('/')))
            continue;
        out += c;
    }
    return out;
}

// Matches each component that does not exist against the folder's entries without case.
QString MatchComponents(const QString& path)
{
    if (QFileInfo::exists(path))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const bool trailing = path.endsWith(QLatin1Char('/')) && path.size() > 1;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QString();
    bool searching = true;
    for (int i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i);
        // Only while searching: a copy of the path built so far kept over the append below would
        // make each append copy the whole path (a path of many folders would take minutes).
        if (searching && part != QLatin1String(".") && part != QLatin1String("..")) {
            const QString base = current.isEmpty() ? QStringLiteral(".") : current;
            if (!QFileInfo::exists(base + QLatin1Char('/') + part)) {
                QStringList matches;
                const QStringList entries = QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                 | QDir::NoDotAndDotDot, QDir::Name);
                for (const QString& e : entries)
                    if (e.compare(part, Qt::CaseInsensitive) == 0)
                        matches << e;
                if (matches.isEmpty()) {
                    searching = false; // a new name: it and the rest stay as given
                } else {
                    if (matches.size() > 1)
                        qCWarning(lcKvPlatform).noquote()
                            << "several names match" << part << "in" << base << ":" << matches << "- taking"
                            << matches.first();
                    part = matches.first();
                }
            }
        }
        if (!current.isEmpty() && !current.endsWith(QLatin1Char('/')))
            current += QLatin1Char('/');
        current += part;
    }
    if (trailing)
        current += QLatin1Char('/');
    return current;
}

} // namespace

bool IsPathDelimiter(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

QString KvAppPath() { return WithSlash(SpecialFolder(sfProgramDir)); }

QString KvRemotePath()
{
    QMutexLocker lock(&gPathMutex);
    return gRemotePath;
}

void SetKvRemotePath(const QString& folder)
{
    QMutexLocker lock(&gPathMutex);
    gRemotePath = WithSlash(folder);
}

QString KvResolvePath(const QString& path)
{
    if (path.isEmpty())
        return path;
    QString p = path;
    static const QRegularExpression appRe(QStringLiteral("%APP_PATH%"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression remoteRe(QStringLiteral("%REMOTE_PATH%"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (p.contains(QLatin1Char('%'))) {
        p.replace(appRe, KvAppPath());
        p.replace(remoteRe, KvRemotePath());
    }
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (IsDriveOrShare(p)) {
        bool mapped = false;
        for (const TMapEntry& e : PathMap()) {
            if (p.startsWith(e.From, Qt::CaseInsensitive)
                || (p.compare(e.From.left(e.From.size() - 1), Qt::CaseInsensitive) == 0)) {
                p = e.To + p.mid(e.From.size());
                mapped = true;
                break;
            }
        }
        if (!mapped)
            throw EKvException(msg::PathUnavailable.arg(path));
    }
    p = CollapseSeparators(p);
    return MatchComponents(p);
}

QString ToStoredPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    bool folder = p.endsWith(QLatin1Char('/'));
    if (!folder && p.startsWith(QLatin1Char('/')) && QFileInfo(p).isDir())
        folder = true;
    // Back through the path map: the longest Linux prefix first.
    QList<TMapEntry> map = PathMap();
    std::stable_sort(map.begin(), map.end(),
                     [](const TMapEntry& a, const TMapEntry& b) { return a.To.size() > b.To.size(); });
    for (const TMapEntry& e : map)
        if (p.startsWith(e.To) || p == e.To.left(e.To.size() - 1)) {
            p = e.From + p.mid(e.To.size());
            break;
        }
    if (folder)
        p = WithSlash(p);
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return p;
}

static qsizetype LastDelimiter(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (IsPathDelimiter(path.at(i)) || (i == 1 && path.at(1) == QLatin1Char(':')))
            return i;
    return -1;
}

QString ExtractFilePath(const QString& path) { return path.left(LastDelimiter(path) + 1); }

QString ExtractFileDir(const QString& path)
{
    QString dir = path.left(LastDelimiter(path) + 1);
    // Keep the root ("/", "C:\") as it is.
    if (dir.size() > 1 && IsPathDelimiter(dir.back()) && !(dir.size() == 3 && dir.at(1) == QLatin1Char(':')))
        dir.chop(1);
    return dir;
}

QString ExtractFileName(const QString& path) { return path.mid(LastDelimiter(path) + 1); }

QString ExtractFileExt(const QString& path)
{
    const qsizetype start = LastDelimiter(path) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= start ? path.mid(dot) : QString();
}

QString ChangeFileExt(const QString& path, const QString& ext)
{
    const qsizetype start = LastDelimiter(path) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot >= start ? path.left(dot) : path) + ext;
}

QString ExtractFileNameWithoutExt(const QString& path) { return ChangeFileExt(ExtractFileName(path), QString()); }

QString IncludeTrailingPathDelimiter(const QString& path)
{
    if (!path.isEmpty() && IsPathDelimiter(path.back()))
        return path;
    const bool windows = path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('/'));
    return path + (windows ? QLatin1Char('\\') : QLatin1Char('/'));
}

QString ExcludeTrailingPathDelimiter(const QString& path)
{
    if (path.size() > 1 && IsPathDelimiter(path.back()))
        return path.left(path.size() - 1);
    return path;
}

QString ExtractFileDrive(const QString& path)
{
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter())
        return path.left(2);
    if (path.size() > 2 && IsPathDelimiter(path.at(0)) && IsPathDelimiter(path.at(1))) {
        // "\\server\share"
        int seps = 0;
        for (qsizetype i = 2; i < path.size(); ++i)
            if (IsPathDelimiter(path.at(i)) && ++seps == 2)
                return path.left(i);
        return path;
    }
    return QString();
}

bool IsAbsolutePath(const QString& path)
{
    return (!path.isEmpty() && IsPathDelimiter(path.at(0))) || !ExtractFileDrive(path).isEmpty();
}

bool FileExists(const QString& path)
{
    try {
        return QFileInfo(KvResolvePath(path)).isFile();
    } catch (const EKvException&) {
        return false;
    }
}

bool DirectoryExists(const QString& path)
{
    try {
        return QFileInfo(KvResolvePath(path)).isDir();
    } catch (const EKvException&) {
        return false;
    }
}

bool ForceDirectories(const QString& path)
{
    // Each missing folder from the top down, with no right its parent does not give (mkdir(2)
    // would give what the umask leaves, all of it under umask 000).
    const QString resolved = QDir::cleanPath(QDir().absoluteFilePath(KvResolvePath(path)));
    const QStringList parts = resolved.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folder;
    for (const QString& part : parts) {
        const QString parent = folder.isEmpty() ? QStringLiteral("/") : folder;
        folder += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(folder);
        if (::mkdir(native.constData(), 0700) == 0)
            ::chmod(native.constData(), mode_t(KvNewFolderMode(parent)));
        else if (errno != EEXIST)
            return false;
    }
    return QFileInfo(resolved).isDir();
}

bool DeleteFile(const QString& path)
{
    try {
        return QFile::remove(KvResolvePath(path));
    } catch (const EKvException&) {
        return false;
    }
}

bool RenameFile(const QString& from, const QString& to)
{
    return QFile::rename(KvResolvePath(from), KvResolvePath(to));
}

QString KvSafeFileName(const QString& name)
{
    QString out;
    for (QChar c : name) {
        if (IsPathDelimiter(c) || c.unicode() < 0x20 || c == QChar(0x7F) || c == QLatin1Char(':'))
            out += QLatin1Char('_');
        else
            out += c;
    }
    out = out.trimmed();
    // Only dots ("." , "..") would name a folder.
    if (out.isEmpty() || std::all_of(out.begin(), out.end(), [](QChar c) { return c == QLatin1Char('.'); }))
        return QStringLiteral("_");
    return out;
}

bool KvPathIsInside(const QString& path, const QString& folder)
{
    const QString p = QDir::cleanPath(QDir(folder).absoluteFilePath(path));
    const QString f = QDir::cleanPath(QDir(folder).absolutePath());
    return p.startsWith(f + QLatin1Char('/'));
}
