#include "reports/KvOpenOffice.h"

#include "framework/core/DialogService.h"
#include "framework/platform/Paths.h"
#include "reports/office/KvOffice.h"

#include <QFile>
#include <QFileInfo>

TKvOpenOffice::TKvOpenOffice(QObject* AOwner) : TKvBaseExport(AOwner) {}

TKvOpenOffice::~TKvOpenOffice() = default;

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
    const QString blank = BlankFileName();
    const QString target = KvResolvePath(blank);
    // An existing copy is kept: the copy of the template then fails and the old one is opened.
    if (!QFileInfo::exists(target))
        QFile::copy(KvResolvePath(FileName()), target);
    KvOffice::IEngine* engine = FOfficeVisibleExport ? KvOffice::EditEngine() : KvOffice::Engine();
    if (!QFileInfo(target).isFile()) {
        Dialogs().ShowMessage(QStringLiteral("Такого файла не существует: ") + blank);
        return;
    }
    FDocument = engine->OpenSheet(target);
    if (FOfficeVisibleExport)
        FDocument->Show();
}
