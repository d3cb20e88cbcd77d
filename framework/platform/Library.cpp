#include "framework/platform/Library.h"

#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/platform/SystemInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

namespace {

QMutex gLibMutex;
QString gLibraryFolder;

QHash<QString, QLibrary*>& Loaded()
{
    static QHash<QString, QLibrary*> libs; // never unloaded
    return libs;
}

} // namespace

QString TLibrary::LibraryFolder()
{
    QString folder = qEnvironmentVariable("KV_LIBRARY_PATH");
    if (folder.isEmpty()) {
        QMutexLocker lock(&gLibMutex);
        folder = gLibraryFolder;
    }
    if (folder.isEmpty())
        folder = SpecialFolder(sfProgramDir);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void TLibrary::SetLibraryFolder(const QString& folder)
{
    QMutexLocker lock(&gLibMutex);
    gLibraryFolder = folder;
}

TLibrary TLibrary::Load(const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || n.contains(QLatin1String(".."))
        || n.contains(QLatin1Char(':')))
        throw ELibraryError(msg::LibraryLoadError.arg(name, msg::LibraryNameRefused));
    QString stem = n;
    if (stem.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive) || stem.endsWith(QLatin1String(".so")))
        stem = stem.left(stem.lastIndexOf(QLatin1Char('.')));
    const QString folder = LibraryFolder();
    QStringList candidates{stem + QStringLiteral(".so"), QStringLiteral("lib") + stem + QStringLiteral(".so")};
    if (stem != stem.toLower())
        candidates << stem.toLower() + QStringLiteral(".so") << QStringLiteral("lib") + stem.toLower() + QStringLiteral(".so");

    QMutexLocker lock(&gLibMutex);
    for (const QString& c : candidates) {
        const QString path = folder + c;
        if (!QFileInfo(path).isFile())
            continue;
        if (QLibrary* lib = Loaded().value(path))
            return TLibrary(name, lib);
        auto lib = new QLibrary(path);
        if (!lib->load()) {
            const QString error = lib->errorString();
            delete lib;
            throw ELibraryError(msg::LibraryLoadError.arg(name, error));
        }
        Loaded().insert(path, lib);
        return TLibrary(name, lib);
    }
    throw ELibraryError(msg::LibraryLoadError.arg(name, msg::LibraryNotFound.arg(folder)));
}

void* TLibrary::TryFunction(const QString& name) const
{
    return reinterpret_cast<void*>(FLib->resolve(name.toLatin1().constData()));
}

void* TLibrary::Function(const QString& name) const
{
    void* f = TryFunction(name);
    if (!f)
        throw ELibraryError(msg::LibraryFunctionMissing.arg(FName, name));
    return f;
}

QString TLibrary::FileName() const { return FLib->fileName(); }
