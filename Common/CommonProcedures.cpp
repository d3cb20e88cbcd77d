#include "Common/CommonProcedures.h"

#include "foundation/KvUtils.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/text/Cp1251.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QString gFileOwnerName;

namespace {

const QString kUnknownHost = QStringLiteral("Компьютер не определен");
const QString kLockSection = QStringLiteral("ADMIN__SECTION_ACCESS_NAME");
const QString kLockIdent = QStringLiteral("ADMIN__IDENT_ACCESS_NAME");
const QString kButtonsPrefix = QStringLiteral("KV_BTN_STANDARD_");

} // namespace

TKvAccessHandle::TKvAccessHandle(int fd, const QString& fileName)
    : FFd(fd)
    , FFileName(fileName)
{
}

TKvAccessHandle::~TKvAccessHandle()
{
    if (FFd >= 0)
        ::close(FFd); // closing the open file description releases its lock
}

QString ReadAccessHolder(const QString& AAccessFile)
{
    QFile f(AAccessFile);
    if (!f.open(QIODevice::ReadOnly))
        return kUnknownHost;
    const QStringList lines = TCp1251::Decode(f.read(4096)).split(QLatin1Char('\n'));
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

QString CheckUlvoAccess(const QString& AAccessFile, std::unique_ptr<TKvAccessHandle>& AFileHandle)
{
    QString host = KvGetComputerNetName();
    if (host.isEmpty())
        host = kUnknownHost;

    const QByteArray path = QFile::encodeName(AAccessFile);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Not writable here: someone else's file; report who holds it.
        if (errno == EACCES || errno == EROFS)
            return ReadAccessHolder(AAccessFile);
        throw EKvException(QStringLiteral("Не удалось открыть файл блокировки '%1': %2")
                               .arg(AAccessFile, QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EAGAIN || err == EACCES)
            return ReadAccessHolder(AAccessFile);
        throw EKvException(QStringLiteral("Не удалось заблокировать файл '%1': %2")
                               .arg(AAccessFile, QString::fromLocal8Bit(std::strerror(err))));
    }
    const QByteArray content = TCp1251::Encode(
        QStringLiteral("[%1]\r\n%2=%3\r\n\r\n").arg(kLockSection, kLockIdent, host), AAccessFile);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, content.constData(), size_t(content.size()), 0) != content.size()) {
        const int err = errno;
        ::close(fd);
        throw EKvException(QStringLiteral("Не удалось записать файл блокировки '%1': %2")
                               .arg(AAccessFile, QString::fromLocal8Bit(std::strerror(err))));
    }
    AFileHandle.reset(new TKvAccessHandle(fd, AAccessFile));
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
    QString path = qEnvironmentVariable("KV_APP_PATH");
    if (path.isEmpty() && QCoreApplication::instance())
        path = QCoreApplication::applicationDirPath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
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
    Dialogs().MessageBox(ACaption, AMessage, mbOK, type);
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
