#include "reports/KvOpenDocument.h"

#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"

bool KvOpenSavedDocument(const QString& APath, const QString& ACaption)
{
    const QString path = KvResolvePath(APath);
    try {
        Shell().OpenDocument(path);
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcKvReports).noquote() << "Document saved, not opened:" << path << ExceptionMessage(e);
        Dialogs().MessageBox(ACaption,
                             QStringLiteral("Документ сохранен в файл:\r%1\r\rОткрыть его не удалось: %2")
                                 .arg(path, ExceptionMessage(e)),
                             mbOK, mtWarning);
        return false;
    }
}
