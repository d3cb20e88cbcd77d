#pragma once
// A file the program under test cannot delete, also when the tests run as root: the file gets the
// immutable attribute (chattr) as root, otherwise its folder loses its write permission. Released
// when the object goes. Locked is false where neither can be done (the test skips then).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include "framework/text/Cp1251.h"

#include <unistd.h>

struct TUndeletableFile {
    explicit TUndeletableFile(const QString& AFile) : File(AFile), Folder(QFileInfo(AFile).absolutePath())
    {
        QDir().mkpath(Folder);
        QFile f(File);
        if (!f.open(QIODevice::WriteOnly) || f.write("report") != 6)
            return;
        f.close();
        if (::geteuid() == 0) {
            QProcess chattr;
            chattr.start(QStringLiteral("chattr"), {QStringLiteral("+i"), File});
            Locked = chattr.waitForFinished() && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
            Immutable = Locked;
        } else {
            FPermissions = QFile::permissions(Folder);
            Locked = QFile::setPermissions(Folder, QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    ~TUndeletableFile()
    {
        if (Immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), File});
        else if (Locked)
            QFile::setPermissions(Folder, FPermissions);
    }
    TUndeletableFile(const TUndeletableFile&) = delete;
    TUndeletableFile& operator=(const TUndeletableFile&) = delete;

    QString File;
    QString Folder;
    bool Locked = false;

private:
    bool Immutable = false;
    QFileDevice::Permissions FPermissions;
};

// The day files of a local log folder, read as one text.
inline QString KvReadDayLogs(const QString& AFolder)
{
    QString log;
    const QDir folder(AFolder);
    for (const QString& name : folder.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile day(folder.filePath(name));
        if (day.open(QIODevice::ReadOnly))
            log += TCp1251::Decode(day.readAll());
    }
    return log;
}
