#include "reports/KvOpenOffice.h"
#include "reports/KvOpenDocument.h"

#include "framework/core/Application.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"
#include "reports/KvOfficeReport.h"

#include <QFile>
#include <QFileInfo>

TKvOpenOffice::TKvOpenOffice(QObject* AOwner) : TKvBaseExport(AOwner) {}

QString TKvOpenOffice::BlankFileName() const
{
    QString ext = ExtractFileExt(FileName());
    if (ext.isEmpty())
        ext = QStringLiteral(".ods");
    return OutPath() + QStringLiteral("NEW_1") + ext;
}

void TKvOpenOffice::ExportToBlank()
{
    if (FileName().isEmpty() || OutPath() == QLatin1String("\\"))
        return;
    const QString target = KvResolvePath(BlankFileName());
    if (!QFileInfo::exists(target)) {
        const QString source = KvResolvePath(FileName());
        if (!QFileInfo(source).isFile())
            throw EKvTemplateNotFound(QStringLiteral("Файл шаблона %1 не найден").arg(FileName()));
        if (!QFile::copy(source, target))
            throw EKvException(QStringLiteral("Не удалось скопировать файл %1 в %2").arg(FileName(), BlankFileName()));
    }
    if (TKvOfficeReport::OnShowOutput())
        TKvOfficeReport::OnShowOutput()(target);
    else
        KvOpenSavedDocument(target, Application()->Title());
}
