#include "plugins/Vantrel/KvVantrelIniFile.h"

#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/platform/Paths.h"

#include <QFile>
#include <QFileInfo>

QString TKvVantrelIniFile::Prepared(const QString& AFileName)
{
    // The empty file goes where the name leads on this workstation (%REMOTE_PATH%, a mapped
    // drive); a name that leads nowhere raises before anything is created.
    const QString path = KvResolvePath(AFileName);
    if (!path.isEmpty() && !QFileInfo::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) // a failure is ignored: the file then reads as empty
            f.close();
    }
    return AFileName;
}

TKvVantrelIniFile::TKvVantrelIniFile(const QString& AFileName) : TKvIniFile(Prepared(AFileName))
{
    SetSafeSaving(true);
    SetFastSaving(true);
}

TKvVantrelIniFile::~TKvVantrelIniFile()
{
    if (!Updating())
        return;
    try {
        if (QFileInfo::exists(KvResolvePath(FileName())))
            UpdateFile();
    } catch (...) {
        qCWarning(lcKvPlugins).noquote() << "Exchange settings not saved:" << CurrentExceptionMessage();
    }
    ClearUpdated(); // the base class writes nothing more
}
