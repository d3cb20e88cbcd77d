#include "reports/KvOpenDocument.h"

#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/core/Logging.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"

namespace {

// Why the shell did not open the document, without its lead "Не удалось открыть '<file>'": the
// notice names the file and says it was not opened already.
QString Reason(const QString& AMessage, const QString& APath)
{
    const QString lead = msg::DocumentOpenError.arg(APath);
    if (!AMessage.startsWith(lead))
        return AMessage;
    QString rest = AMessage.mid(lead.size()).trimmed();
    if (rest.startsWith(QLatin1Char(':')))
        rest = rest.mid(1).trimmed();
    return rest;
}

} // namespace

bool KvOpenSavedDocument(const QString& APath, const QString& ACaption)
{
    const QString path = KvResolvePath(APath);
    try {
        Shell().OpenDocument(path);
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcKvReports).noquote() << "Document saved, not opened:" << path << ExceptionMessage(e);
        const QString reason = Reason(ExceptionMessage(e), path);
        Dialogs().MessageBox(ACaption,
                             QStringLiteral("Документ сохранен в файл:\r%1\r\rОткрыть его не удалось").arg(path)
                                 + (reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason),
                             mbOK, mtWarning);
        return false;
    }
}

bool KvOpenExistingDocument(const QString& APath, const QString& ACaption)
{
    const QString path = KvResolvePath(APath);
    try {
        Shell().OpenDocument(path);
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcKvReports).noquote() << "Document kept, not opened:" << path << ExceptionMessage(e);
        const QString reason = Reason(ExceptionMessage(e), path);
        Dialogs().MessageBox(ACaption,
                             msg::DocumentOpenError.arg(path)
                                 + (reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason),
                             mbOK, mtWarning);
        return false;
    }
}
