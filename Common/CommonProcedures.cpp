#include "Common/CommonProcedures.h"

#include "foundation/KvUtils.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/platform/FileLock.h"
#include "framework/platform/Paths.h"
#include "framework/text/Cp1251.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>


QString gFileOwnerName;

namespace {

const QString kUnknownHost = QStringLiteral("Компьютер не определен");
const QString kLockSection = QStringLiteral("ADMIN__SECTION_ACCESS_NAME");
const QString kLockIdent = QStringLiteral("ADMIN__IDENT_ACCESS_NAME");
const QString kButtonsPrefix = QStringLiteral("KV_BTN_STANDARD_");

} // namespace

QString ReadAccessHolder(const QString& AAccessFile)
{
    const QStringList lines = TFileLock::ReadHolder(AAccessFile).split(QLatin1Char('\n'));
    bool inSection = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(kLockSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(kLockIdent, Qt::CaseInsensitive) == 0) {
            const QString host = line.mid(eq + 1).trimmed();
            return host.isEmpty() ? kUnknownHost : host;
        }
    }
    return kUnknownHost;
}

QString CheckUlvoAccess(const QString& AAccessFile, std::unique_ptr<TFileLock>& AFileHandle)
{
    QString host = KvGetComputerNetName();
    if (host.isEmpty())
        host = kUnknownHost;
    auto lock = std::make_unique<TFileLock>();
    bool locked = false;
    try {
        locked = lock->TryLock(AAccessFile, QStringLiteral("[%1]\r\n%2=%3\r\n\r\n").arg(kLockSection, kLockIdent, host));
    } catch (const EKvException&) {
        locked = false; // the file cannot be written: report whoever it names
    }
    if (!locked)
        return ReadAccessHolder(AAccessFile);
    AFileHandle = std::move(lock);
    return QString();
}

QString KvWindowAccessFile(const QString& AParameterFile)
{
    QString s = AParameterFile;
    const int i = s.indexOf(QLatin1String(".ini"));
    if (i >= 0)
        s.replace(i, 4, QStringLiteral(".access"));
    return s;
}

QString KvConfigAccessFile(const QString& ARemotePath)
{
    QString folder = ARemotePath;
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder + QStringLiteral("/tmp_access_check_file.access");
}

QString ApplicationPath()
{
    return KvAppPath();
}

bool KvAskOkCancel(const QString& AText)
{
    return Dialogs().MessageBox(Application()->Title(), AText, mbOK | mbCancel, mtConfirmation) == mrOk;
}

void _message(const QString& ACaption, const QString& AMessage, int AIcon)
{
    // The Windows style flags: 0x10 stop, 0x20 question, 0x30 exclamation, 0x40 information.
    TMsgDlgType type = mtInformation;
    switch (AIcon & 0xF0) {
    case 0x10:
        type = mtError;
        break;
    case 0x20:
        type = mtConfirmation;
        break;
    case 0x30:
        type = mtWarning;
        break;
    default:
        break;
    }
    // The low four bits choose the buttons: 1 OK and Cancel, 2 Abort, Retry and Ignore, 3 Yes, No
    // and Cancel, 4 Yes and No, 5 Retry and Cancel; anything else OK alone.
    TMsgDlgButtons buttons = mbOK;
    switch (AIcon & 0x0F) {
    case 1:
        buttons = mbOK | mbCancel;
        break;
    case 2:
        buttons = mbAbort | mbRetry | mbIgnore;
        break;
    case 3:
        buttons = mbYes | mbNo | mbCancel;
        break;
    case 4:
        buttons = mbYes | mbNo;
        break;
    case 5:
        buttons = mbRetry | mbCancel;
        break;
    default:
        break;
    }
    Dialogs().MessageBox(ACaption, AMessage, buttons, type);
}

bool KvExtractButtonsBuffer(const QString& AText, QString& AButtons)
{
    const int i = AText.indexOf(kButtonsPrefix);
    if (i < 0)
        return false;
    AButtons = AText;
    AButtons.remove(i, kButtonsPrefix.size());
    return true;
}

void _set_buffer(const QString& AButtons)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->clipboard()->setText(kButtonsPrefix + AButtons);
}

bool _get_buffer(QString& AButtons)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && KvExtractButtonsBuffer(app->clipboard()->text(), AButtons);
}

bool TRoleRestraint::AddButton(int AButtonID)
{
    if (AButtonID < 0)
        return false;
    const QString code = QString::number(AButtonID);
    auto it = std::lower_bound(FButtons.begin(), FButtons.end(), code);
    if (it == FButtons.end() || *it != code)
        FButtons.insert(it, code);
    return true;
}
