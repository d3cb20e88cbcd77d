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

bool TKvOpenOffice::Connect()
{
    FConnected = true;
    return true;
}

bool TKvOpenOffice::Disconnect()
{
    FConnected = false;
    return true;
}

bool TKvOpenOffice::OpenFile(const QString& AFileName)
{
    if (!FConnected) {
        Dialogs().ShowMessage(QStringLiteral("OpenOffice не подключен"));
        return false;
    }
    const QString path = KvResolvePath(AFileName);
    if (!QFileInfo(path).isFile()) {
        Dialogs().ShowMessage(QStringLiteral("Такого файла не существует: ") + AFileName);
        return false;
    }
    KvOffice::IEngine* engine = FOfficeVisibleExport ? KvOffice::EditEngine() : KvOffice::Engine();
    FDocument = engine->OpenSheet(path);
    SetFileName(AFileName);
    if (FOfficeVisibleExport)
        FDocument->Show();
    return true;
}

bool TKvOpenOffice::SaveAsFile(const QString& AFileName)
{
    if (!FDocument || !FDocument->IsOpen()) {
        Dialogs().ShowMessage(QStringLiteral("Нет документа"));
        return false;
    }
    FDocument->Store(KvResolvePath(AFileName));
    SetFileName(AFileName);
    return true;
}

void TKvOpenOffice::SetVisible(bool AValue)
{
    FVisible = AValue;
    if (!FDocument)
        return;
    if (AValue)
        FDocument->Show();
    else
        FDocument->Hide();
}

void TKvOpenOffice::StopExport(QObject* Sender)
{
    Q_UNUSED(Sender);
    FStop = true;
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
    Connect();
    // The window keeps the template's name in its settings and writes it back: opening the copy
    // must not make the copy the template of the next export.
    const QString templateName = FileName();
    OpenFile(blank);
    SetFileName(templateName);
}
