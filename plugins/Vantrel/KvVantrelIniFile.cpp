#include "plugins/Vantrel/KvVantrelIniFile.h"

#include "framework/core/Exception.h"
#include "framework/core/Logging.h"

#include <QFile>
#include <QFileInfo>

QString TKvVantrelIniFile::Prepared(const QString& AFileName)
{
    if (!AFileName.isEmpty() && !QFileInfo::exists(AFileName)) {
        QFile f(AFileName);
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
    if (QFileInfo::exists(FileName())) {
        try {
            UpdateFile();
        } catch (...) {
            qCWarning(lcKvPlugins).noquote() << "Exchange settings not saved:" << CurrentExceptionMessage();
        }
    }
    ClearUpdated(); // the base class writes nothing more
}
