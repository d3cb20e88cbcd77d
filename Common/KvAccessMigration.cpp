#include "Common/KvAccessMigration.h"

#include "Common/UlvoSecurityMSAccess.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Exception.h"
#include "framework/db/ado/AdoConnectionString.h"
#include "framework/platform/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace {

const QStringList kAccessPatterns = {QStringLiteral("*.mdb"), QStringLiteral("*.mde"), QStringLiteral("*.accdb"),
                                     QStringLiteral("*.accde")};

QString Resolved(const QString& APath)
{
    try {
        return KvResolvePath(APath);
    } catch (const EKvException&) {
        return QString();
    }
}

// The data sources of the ADO connections of "aliases.ini" that use the Jet or ACE provider.
QStringList AdoDataFiles(const QString& AFolder)
{
    QStringList files;
    const QString aliases = Resolved(AFolder + QStringLiteral("aliases.ini"));
    if (aliases.isEmpty() || !QFileInfo(aliases).isFile())
        return files;
    TKvIniFile ini(aliases);
    const QString section = QStringLiteral("ALIASES_INFO");
    const int count = ini.ReadInteger(section, QStringLiteral("CONNECTION_COUNT"), 0);
    for (int n = 0; n < count; ++n) {
        if (ini.ReadString(section, QStringLiteral("TYPE_%1").arg(n), QString()).compare(QLatin1String("ADO"), Qt::CaseInsensitive) != 0)
            continue;
        try {
            const auto r = TAdoConnectionString::Translate(ini.ReadString(section, QStringLiteral("PARAM_%1").arg(n), QString()));
            if (r.Target == TAdoConnectionString::atSQLite)
                files.append(Resolved(r.Database));
        } catch (const EKvException&) {
            // a string the connection itself will refuse when it opens
        }
    }
    return files;
}

QString Native(const QString& APath) { return QDir::toNativeSeparators(APath); }

} // namespace

QList<TKvAccessFile> KvFindAccessFiles(const QString& AFolder)
{
    QString folder = QDir::fromNativeSeparators(AFolder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QStringList candidates{Resolved(folder + KvRolesFileName), Resolved(folder + QStringLiteral("shadow/log.mdb"))};
    candidates += AdoDataFiles(folder);
    const QString root = Resolved(folder);
    if (!root.isEmpty()) {
        QStringList inside;
        QDirIterator it(root, kAccessPatterns, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            inside.append(it.next());
        inside.sort();
        candidates += inside;
    }
    QList<TKvAccessFile> result;
    QSet<QString> seen;
    for (const QString& c : candidates) {
        if (c.isEmpty())
            continue;
        const QString canonical = QFileInfo(c).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical))
            continue;
        seen.insert(canonical);
        const QString format = TAccessConverter::FormatName(c);
        if (!format.isEmpty())
            result.append({c, format});
    }
    return result;
}

QList<TKvAccessOutcome> KvConvertAccessFiles(const QList<TKvAccessFile>& AFiles, const TKvAccessProgress& AProgress,
                                             bool* AStopped)
{
    QList<TKvAccessOutcome> outcomes;
    bool stopped = false;
    for (int i = 0; i < AFiles.size() && !stopped; ++i) {
        TKvAccessOutcome o;
        o.File = AFiles[i].File;
        try {
            const auto r = TAccessConverter::ConvertInPlace(o.File, [&](const TAccessConverter::TProgress& p) {
                if (AProgress && !AProgress(i, int(AFiles.size()), p)) {
                    stopped = true;
                    return false;
                }
                return true;
            });
            o.Converted = r.Converted;
            o.KeptAs = r.KeptAs;
            o.Tables = r.Tables;
            o.Rows = r.Rows;
        } catch (const EKvException& e) {
            o.Error = e.Message();
        }
        outcomes.append(o);
    }
    if (AStopped)
        *AStopped = stopped;
    return outcomes;
}

int KvAccessTool(const QStringList& AArgs, QString& AOutput)
{
    const QString usage = QStringLiteral("usage: ulvo-access FOLDER | --list FOLDER | FILE...\n");
    if (AArgs.isEmpty() || (AArgs.first() == QLatin1String("--list") && AArgs.size() != 2)) {
        AOutput = usage;
        return 2;
    }
    QList<TKvAccessFile> files;
    if (AArgs.first() == QLatin1String("--list") || (AArgs.size() == 1 && QFileInfo(AArgs.first()).isDir())) {
        const QString folder = AArgs.last();
        if (!QFileInfo(folder).isDir()) {
            AOutput = QStringLiteral("Папка '%1' не найдена\n").arg(Native(folder));
            return 1;
        }
        files = KvFindAccessFiles(folder);
        if (AArgs.first() == QLatin1String("--list")) {
            for (const TKvAccessFile& f : files)
                AOutput += QStringLiteral("%1\t%2\n").arg(Native(f.File), f.Format);
            return 0;
        }
        if (files.isEmpty()) {
            AOutput = QStringLiteral("В папке '%1' нет баз данных MS Access\n").arg(Native(folder));
            return 0;
        }
    } else {
        for (const QString& a : AArgs) {
            if (!QFileInfo(a).isFile()) {
                AOutput += QStringLiteral("Файл '%1' не найден\n").arg(Native(a));
                return 1;
            }
            files.append({a, TAccessConverter::FormatName(a)});
        }
    }
    int status = 0;
    for (const TKvAccessOutcome& o : KvConvertAccessFiles(files)) {
        if (!o.Error.isEmpty()) {
            AOutput += o.Error + QLatin1Char('\n');
            status = 1;
        } else if (!o.Converted) {
            AOutput += QStringLiteral("%1: уже в формате SQLite\n").arg(Native(o.File));
        } else {
            AOutput += QStringLiteral("%1: перенесено в SQLite (таблиц: %2, строк: %3), оригинал: %4\n")
                           .arg(Native(o.File))
                           .arg(o.Tables.size())
                           .arg(o.Rows)
                           .arg(Native(o.KeptAs));
        }
    }
    return status;
}
