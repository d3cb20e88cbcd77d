// The office engine on LibreOffice, through its C++ UNO API. Built into its own library
// (libkvoffice_uno.so), which KvOffice.cpp loads the first time a document is needed.
//
// A session: soffice.bin started with a private profile and a named pipe; the client connects with
// the URL resolver. A session that has died is started again by the next call. Hidden sessions
// load a copy of each file from the engine's own temporary folder, so that neither the file nor
// its folder is touched (LibreOffice writes lock files beside what it loads).
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/platform/PrivateFolder.h"
#include "framework/platform/Shell.h"
#include "framework/platform/SystemErrors.h"
#include "reports/office/KvOffice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QVector>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <limits>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/UnknownPropertyException.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/document/XActionLockable.hpp>
#include <com/sun/star/document/XEmbeddedScripts.hpp>
#include <com/sun/star/document/XEventsSupplier.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XDispatchHelper.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/script/XLibraryContainer.hpp>
#include <com/sun/star/script/XStorageBasedLibraryContainer.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/BorderLine.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/util/MalformedNumberFormatException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>
#include <com/sun/star/util/XSearchable.hpp>
#include <com/sun/star/util/XSearchDescriptor.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace KvOffice {
namespace {

QString Q(const rtl::OUString& A)
{
    return QString(reinterpret_cast<const QChar*>(A.getStr()), int(A.getLength()));
}

rtl::OUString U(const QString& A)
{
    return rtl::OUString(reinterpret_cast<const sal_Unicode*>(A.utf16()), sal_Int32(A.size()));
}

rtl::OUString Url(const QString& AFileName)
{
    return U(QUrl::fromLocalFile(QFileInfo(AFileName).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

css::beans::PropertyValue Prop(const char* AName, const Any& AValue)
{
    css::beans::PropertyValue p;
    p.Name = rtl::OUString::createFromAscii(AName);
    p.Value = AValue;
    return p;
}

// The session's files outside its profile. LibreOffice puts a pipe "name" at
// "/tmp/OSL_PIPE_<uid>_<name>"; a name with a folder in it puts it in that folder instead. Each
// session makes "/tmp/OSL_PIPE_<uid>_ulvo-<pid>-<random>/" with no rights for anyone else and
// names its pipe "ulvo-<pid>-<random>/s", so that no other user can guess, take or reach the
// pipe. The private copies of loaded files go to "session-<pid>-XXXXXX" in the user's private
// folder "ulvo-office-<uid>". What sessions of ended processes left is removed when the next
// session starts.
const char kPipeRoot[] = "/tmp";

QString PipeFolderPrefix()
{
    return QStringLiteral("OSL_PIPE_%1_ulvo-").arg(getuid());
}

bool ProcessLives(qint64 APid)
{
    return APid > 0 && APid <= std::numeric_limits<pid_t>::max() && (::kill(pid_t(APid), 0) == 0 || errno == EPERM);
}

// "<prefix><pid>-..." entries of AFolder owned by this user whose process has ended: removed.
void RemoveStaleSessions(const QString& AFolder, const QString& APrefix)
{
    static const QRegularExpression pid(QStringLiteral("^(\\d+)-"));
    const QDir dir(AFolder);
    for (const QString& name : dir.entryList({APrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QRegularExpressionMatch m = pid.match(name.mid(APrefix.size()));
        struct stat st {};
        const QString path = dir.filePath(name);
        if (!m.hasMatch() || ::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != getuid() || ProcessLives(m.captured(1).toLongLong()))
            continue;
        QDir(path).removeRecursively();
    }
}

// Puts the calling process (a session being started, between fork and exec: system calls only)
// into a network namespace of its own, which has no interface but a loopback that is down. A user
// without the right to do so gets it in a user namespace of its own where its ids map to
// themselves. Where neither is allowed the session runs as before.
void IsolateNetwork(const char* AUidMap, const char* AGidMap)
{
    if (::unshare(CLONE_NEWNET) == 0)
        return;
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return;
    auto put = [](const char* file, const char* text) {
        const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        (void)!::write(fd, text, std::strlen(text));
        ::close(fd);
    };
    put("/proc/self/setgroups", "deny");
    put("/proc/self/uid_map", AUidMap);
    put("/proc/self/gid_map", AGidMap);
}

// The inode of the listening socket bound at APath in the network namespace of the process
// APid, 0 when there is none.
quint64 ListeningSocket(const QString& APath, qint64 APid)
{
    QFile net(QStringLiteral("/proc/%1/net/unix").arg(APid));
    if (!net.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray path = QFile::encodeName(APath);
    for (const QByteArray& line : net.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // Num RefCount Protocol Flags Type St Inode Path; flags 00010000 is a listening socket.
        if (f.size() >= 8 && f[7] == path && f[3] == "00010000")
            return f[6].toULongLong();
    }
    return 0;
}

// True when the process APid holds the socket with inode AInode.
bool ProcessHoldsSocket(qint64 APid, quint64 AInode)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(APid);
    const QByteArray wanted = "socket:[" + QByteArray::number(AInode) + ']';
    for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char buf[64];
        const ssize_t n = ::readlink(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), buf, sizeof buf);
        if (n > 0 && QByteArray(buf, int(n)) == wanted)
            return true;
    }
    return false;
}

QString ProgramFolder();

// The installed office's version ("7.4"), as its registry declares it; empty when it cannot be read.
QByteArray OfficeSetupVersion()
{
    QFile xcd(ProgramFolder() + QStringLiteral("/../share/registry/main.xcd"));
    if (!xcd.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression value(QStringLiteral("<prop oor:name=\"ooSetupVersion\">\\s*<value>([0-9.]+)</value>"));
    const QRegularExpressionMatch m = value.match(QString::fromUtf8(xcd.readAll()));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

struct TProfileItem {
    const char* Path;
    const char* Name;
    const char* Type;
    const char* Value;
};

// Fuses the items into the profile's settings (registrymodifications.xcu), each replacing the
// line the profile had for it; AVersion also records the installed version as the last one
// started.
void FuseProfileSettings(const QString& AProfile, const QVector<TProfileItem>& AItems, bool AVersion)
{
    const QString file = AProfile + QStringLiteral("/user/registrymodifications.xcu");
    // The profile is the user's alone, whatever the program's umask.
    KvMakeUserFolder(AProfile + QStringLiteral("/user"));
    QByteArray xml;
    {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            xml = in.readAll();
    }
    const QByteArray end = "</oor:items>";
    if (!xml.contains(end))
        xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
              "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
              + end + "\n";
    QList<QByteArray> lines = xml.split('\n');
    QByteArray ours;
    for (const TProfileItem& item : AItems) {
        const QByteArray key = QByteArray("oor:path=\"") + item.Path + "\"><prop oor:name=\"" + item.Name + "\"";
        lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const QByteArray& l) { return l.contains(key); }),
                    lines.end());
        ours += QByteArray("<item ") + key + " oor:op=\"fuse\"><value>" + item.Value + "</value></prop></item>\n";
    }
    // The installed office does not change while the program runs: its registry is read once.
    static const QByteArray version = OfficeSetupVersion();
    if (AVersion && !version.isEmpty()) {
        const QByteArray key = "oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\"";
        lines.erase(std::remove_if(lines.begin(), lines.end(), [&](const QByteArray& l) { return l.contains(key); }),
                    lines.end());
        ours += "<item " + key + " oor:op=\"fuse\"><value>" + version + "</value></prop></item>\n";
    }
    xml = lines.join('\n');
    xml.insert(xml.lastIndexOf(end), ours);
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.write(xml);
    }
}

// The settings of the hidden sessions' profile that keep a template from reaching outside it:
// no macro runs, links of a document are never updated, and links to places that are not trusted
// (there are none) are not followed. The profile also records the installed version as the last
// one started: a headless LibreOffice never records it itself, and a profile without it makes every
// start run the office's graphics self-tests before it answers (many seconds on a busy machine).
void LockDownProfile(const QString& AProfile)
{
    FuseProfileSettings(AProfile,
                        {
                            {"/org.openoffice.Office.Common/Security/Scripting", "MacroSecurityLevel", "xs:int", "3"},
                            {"/org.openoffice.Office.Common/Security/Scripting", "DisableMacrosExecution", "xs:boolean", "true"},
                            {"/org.openoffice.Office.Common/Security/Scripting", "BlockUntrustedRefererLinks", "xs:boolean", "true"},
                            {"/org.openoffice.Office.Writer/Content/Update", "Link", "xs:int", "2"},
                            {"/org.openoffice.Office.Calc/Content/Update", "Link", "xs:int", "2"},
                            // The VBA code of Word and Excel files is neither loaded, nor run, nor written again.
                            {"/org.openoffice.Office.Writer/Filter/Import/VBA", "Load", "xs:boolean", "false"},
                            {"/org.openoffice.Office.Writer/Filter/Import/VBA", "Executable", "xs:boolean", "false"},
                            {"/org.openoffice.Office.Writer/Filter/Import/VBA", "Save", "xs:boolean", "false"},
                            {"/org.openoffice.Office.Calc/Filter/Import/VBA", "Load", "xs:boolean", "false"},
                            {"/org.openoffice.Office.Calc/Filter/Import/VBA", "Executable", "xs:boolean", "false"},
                            {"/org.openoffice.Office.Calc/Filter/Import/VBA", "Save", "xs:boolean", "false"},
                        },
                        true);
}

// The session in which templates are edited checks neither spelling nor grammar as the user
// types (the tags of a template are no words): set at every start, whatever the user switched on
// in it the time before.
void QuietEditingProfile(const QString& AProfile)
{
    FuseProfileSettings(AProfile,
                        {
                            {"/org.openoffice.Office.Linguistic/SpellChecking", "IsSpellAuto", "xs:boolean", "false"},
                            {"/org.openoffice.Office.Linguistic/GrammarChecking", "IsAutoCheck", "xs:boolean", "false"},
                        },
                        false);
}

// A desktop the programs show their windows on.
bool DesktopShown()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

QString ProgramFolder();

// LibreOffice shows windows through plug-ins of its own for the window systems; the headless
// packages bring none.
bool OfficeHasWindows()
{
    return !QDir(ProgramFolder()).entryList({QStringLiteral("libvclplug_*")}, QDir::Files).isEmpty();
}

QString ProgramFolder()
{
    const QString env = qEnvironmentVariable("KV_OFFICE_PROGRAM");
    return env.isEmpty() ? QStringLiteral("/usr/lib/libreoffice/program") : env;
}

class TSession;

// Runs a UNO call: its exceptions become EKvOfficeError; a lost connection marks the session dead.
template <typename F>
auto Guard(TSession* ASession, F AFunc) -> decltype(AFunc());

class TSession {
public:
    // The pipe's name is the session's own (see MakePipeFolder); APipe is not used.
    TSession(QString AProfile, QString APipe, bool AVisible)
        : FProfile(std::move(AProfile)), FVisible(AVisible)
    {
    }
    ~TSession() { Stop(); }

    bool Visible() const { return FVisible; }
    const QString& TempFolder()
    {
        // The private folder may have gone since (a cleaner of the temporary folder, another
        // KV_TEMP): a new one is made, never one that is no longer ours alone.
        if (FTemp && !KvIsPrivateFolder(FTempPath)) {
            FTemp->setAutoRemove(false); // what is there now is not ours to remove
            FTemp.reset();
            FTempPath.clear();
        }
        if (!FTemp) {
            const QString base = KvPrivateFolder(QStringLiteral("ulvo-office"));
            RemoveStaleSessions(base, QStringLiteral("session-"));
            FTemp = std::make_unique<QTemporaryDir>(
                base + QStringLiteral("session-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
            if (!FTemp->isValid())
                throw EKvOfficeError(QStringLiteral("Не удалось создать временную папку: %1").arg(KvSystemErrorText(FTemp->errorString())));
            FTempPath = FTemp->path();
        }
        return FTempPath;
    }

    Reference<css::frame::XDesktop2> Desktop()
    {
        Ensure();
        return FDesktop;
    }
    Reference<css::uno::XComponentContext> Context()
    {
        Ensure();
        return FRemote;
    }

    bool Alive()
    {
        if (!FDesktop.is() || !FProcess || FProcess->state() != QProcess::Running)
            return false;
        try {
            FDesktop->getCurrentFrame();
            return true;
        } catch (const css::uno::Exception&) {
            MarkDead();
            return false;
        }
    }

    void MarkDead()
    {
        FDesktop.clear();
        FRemote.clear();
        if (FProcess && FProcess->state() != QProcess::NotRunning) {
            FProcess->kill();
            FProcess->waitForFinished(5000);
        }
    }

    void Stop()
    {
        if (FDesktop.is()) {
            try {
                FDesktop->terminate();
            } catch (...) {
                // The office process is stopped next, whatever the office answers.
            }
        }
        FDesktop.clear();
        FRemote.clear();
        if (FProcess) {
            // In the visible session the user may first be asked whether to save an edited
            // template: it gets time to answer.
            if (FProcess->state() != QProcess::NotRunning && !FProcess->waitForFinished(FVisible ? 120000 : 10000)) {
                FProcess->kill();
                FProcess->waitForFinished(5000);
            }
            FProcess.reset();
        }
        RemovePipeFolder();
    }

    // The pipe's folder, its name as LibreOffice takes it, and the socket's path.
    const QString& PipeName() const { return FPipeName; }
    QString SocketPath() const { return FPipeFolder + QStringLiteral("/s"); }

private:
    // Makes the session's private pipe folder (see PipeFolderPrefix) and the pipe's name.
    void MakePipeFolder()
    {
        if (!FPipeFolder.isEmpty())
            return;
        RemoveStaleSessions(QString::fromLatin1(kPipeRoot), PipeFolderPrefix());
        for (int attempt = 0; attempt < 8; ++attempt) {
            const QString leaf = QStringLiteral("ulvo-%1-%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QString::fromLatin1(QByteArray::number(QRandomGenerator::system()->generate64(), 36)
                                                              + QByteArray::number(QRandomGenerator::system()->generate64(), 36)));
            const QString folder = QStringLiteral("%1/OSL_PIPE_%2_%3").arg(QString::fromLatin1(kPipeRoot)).arg(getuid()).arg(leaf);
            if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
                continue; // taken: another name
            struct stat st {};
            if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()
                || (st.st_mode & 077) != 0) {
                continue;
            }
            FPipeFolder = folder;
            FPipeName = leaf + QStringLiteral("/s");
            return;
        }
        throw EKvOfficeError(QStringLiteral("Не удалось создать канал связи с LibreOffice в папке %1").arg(QString::fromLatin1(kPipeRoot)));
    }

    void RemovePipeFolder()
    {
        if (FPipeFolder.isEmpty())
            return;
        QDir(FPipeFolder).removeRecursively();
        FPipeFolder.clear();
        FPipeName.clear();
    }

    // The pipe the client reached is the one our soffice.bin listens on.
    void CheckPeer()
    {
        const qint64 pid = FProcess ? FProcess->processId() : 0;
        const quint64 inode = pid > 0 ? ListeningSocket(SocketPath(), pid) : 0;
        if (!inode || !ProcessHoldsSocket(pid, inode))
            throw EKvOfficeError(QStringLiteral("Канал связи с LibreOffice (%1) принадлежит чужому процессу").arg(SocketPath()));
    }

    // How long a starting LibreOffice may take to answer: a minute, or KV_OFFICE_START_SECONDS
    // (a busy machine, the tests).
    static qint64 StartWaitMs()
    {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("KV_OFFICE_START_SECONDS", &ok);
        return ok && seconds > 0 ? qint64(seconds) * 1000 : 60000;
    }

    static Reference<css::uno::XComponentContext> Local()
    {
        static Reference<css::uno::XComponentContext> local;
        if (!local.is()) {
            const QString program = ProgramFolder();
            rtl::Bootstrap::set(U(QStringLiteral("URE_MORE_TYPES")),
                                Url(program + QStringLiteral("/types/offapi.rdb")));
            local = cppu::defaultBootstrap_InitialComponentContext(Url(program + QStringLiteral("/unorc")));
        }
        return local;
    }

    static QString RequireProgram()
    {
        const QString binary = ProgramFolder() + QStringLiteral("/soffice.bin");
        if (!QFileInfo(binary).isExecutable())
            throw EKvOfficeNotInstalled(QStringLiteral("LibreOffice не найден (%1). %2").arg(binary, InstallHint()));
        return binary;
    }

    void StartProcess()
    {
        const QString binary = RequireProgram();
        // A session that shows its documents on a desktop needs a LibreOffice with windows: the
        // headless packages have none, and such a session would end at once.
        if (FVisible && DesktopShown() && !OfficeHasWindows())
            throw EKvOfficeNotInstalled(QStringLiteral(
                "Шаблон открывается в окне LibreOffice, а установленный LibreOffice работает без окон. Установите "
                "пакеты libreoffice-writer и libreoffice-calc (они заменят libreoffice-core-nogui, "
                "libreoffice-writer-nogui и libreoffice-calc-nogui): sudo apt-get install libreoffice-writer "
                "libreoffice-calc"));
        KvMakeUserFolder(FProfile);
        if (FVisible)
            QuietEditingProfile(FProfile);
        else
            LockDownProfile(FProfile);
        QStringList args;
        if (!FVisible)
            args << QStringLiteral("--headless") << QStringLiteral("--invisible");
        args << QStringLiteral("--nologo") << QStringLiteral("--norestore") << QStringLiteral("--nodefault")
             << QStringLiteral("--nolockcheck")
             << QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(FProfile).toString(QUrl::FullyEncoded)
             << QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(FPipeName);
        FProcess = std::make_unique<QProcess>();
        FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess->setStandardOutputFile(QProcess::nullDevice());
        // The session ends with the program, also when the program is killed; what it creates is
        // the user's alone, whatever the program's umask. A hidden session fills templates from
        // outside: it runs in a network of its own with nothing in it, so that no linked image,
        // OLE or DDE link, WEBSERVICE or macro of a template reaches the network. (The visible
        // session edits templates with the user and keeps the desktop's connections.) Neither
        // gets the program's open descriptors: a database server's socket, a lock or a file the
        // program holds is none of the office's business.
        const bool isolate = !FVisible;
        char uidMap[64], gidMap[64];
        std::snprintf(uidMap, sizeof uidMap, "%u %u 1", unsigned(::getuid()), unsigned(::getuid()));
        std::snprintf(gidMap, sizeof gidMap, "%u %u 1", unsigned(::getgid()), unsigned(::getgid()));
        FProcess->setChildProcessModifier([isolate, uidMap, gidMap] {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::umask(077);
            KvCloseInheritedDescriptors();
            if (isolate)
                IsolateNetwork(uidMap, gidMap);
        });
        FProcess->start(binary, args);
        if (!FProcess->waitForStarted(10000))
            throw EKvOfficeError(QStringLiteral("Не удалось запустить LibreOffice: %1").arg(KvSystemErrorText(FProcess->errorString())));
    }

    void Ensure()
    {
        if (FDesktop.is() && FProcess && FProcess->state() == QProcess::Running)
            return;
        MarkDead();
        FProcess.reset();
        // A missing program is named as such before UNO's own bootstrap reads the program folder
        // and fails with a text of its own.
        RequireProgram();
        Reference<css::bridge::XUnoUrlResolver> resolver;
        try {
            resolver = css::bridge::UnoUrlResolver::create(Local());
        } catch (const css::uno::Exception& e) {
            throw EKvOfficeNotInstalled(QStringLiteral("Не удалось запустить среду UNO: %1. %2").arg(Q(e.Message), InstallHint()));
        }
        MakePipeFolder();
        StartProcess();
        const rtl::OUString url = U(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(FPipeName));
        QElapsedTimer timer;
        timer.start();
        int restarts = 0;
        QString last;
        const qint64 wait = StartWaitMs();
        while (timer.elapsed() < wait) {
            if (FProcess->state() == QProcess::NotRunning) {
                // A fresh profile makes LibreOffice restart itself once (exit code 81).
                if (FProcess->exitCode() == 81 && restarts++ < 3) {
                    StartProcess();
                    continue;
                }
                throw EKvOfficeError(QStringLiteral("LibreOffice завершился при запуске (код %1)").arg(FProcess->exitCode()));
            }
            try {
                Reference<css::uno::XInterface> x = resolver->resolve(url);
                Reference<css::uno::XComponentContext> ctx(x, UNO_QUERY);
                if (ctx.is()) {
                    CheckPeer();
                    FRemote = ctx;
                    FDesktop = css::frame::Desktop::create(ctx);
                    return;
                }
            } catch (const css::uno::Exception& e) {
                last = Q(e.Message);
            }
            FProcess->waitForFinished(100);
        }
        MarkDead();
        throw EKvOfficeError(QStringLiteral("Нет связи с LibreOffice за %1 с: %2").arg(wait / 1000).arg(last));
    }

    QString FProfile;
    QString FPipeFolder;
    QString FPipeName;
    bool FVisible;
    std::unique_ptr<QProcess> FProcess;
    std::unique_ptr<QTemporaryDir> FTemp;
    QString FTempPath;
    Reference<css::uno::XComponentContext> FRemote;
    Reference<css::frame::XDesktop2> FDesktop;
};

template <typename F>
auto Guard(TSession* ASession, F AFunc) -> decltype(AFunc())
{
    try {
        return AFunc();
    } catch (const css::lang::DisposedException& e) {
        ASession->MarkDead();
        throw EKvOfficeError(QStringLiteral("Сеанс LibreOffice прерван: %1").arg(Q(e.Message)));
    } catch (const css::uno::RuntimeException& e) {
        if (!ASession->Alive())
            throw EKvOfficeError(QStringLiteral("Сеанс LibreOffice прерван: %1").arg(Q(e.Message)));
        throw EKvOfficeError(QStringLiteral("Ошибка LibreOffice: %1").arg(Q(e.Message)));
    } catch (const css::uno::Exception& e) {
        throw EKvOfficeError(QStringLiteral("Ошибка LibreOffice: %1").arg(Q(e.Message)));
    }
}

Reference<css::util::XSearchDescriptor> Descriptor(const Reference<css::util::XSearchable>& ASearchable,
                                                    const QString& AText, bool ABySheetRows)
{
    Reference<css::util::XSearchDescriptor> d = ASearchable->createSearchDescriptor();
    d->setSearchString(U(AText));
    Reference<css::beans::XPropertySet> p(d, UNO_QUERY_THROW);
    p->setPropertyValue(U(QStringLiteral("SearchCaseSensitive")), Any(false));
    p->setPropertyValue(U(QStringLiteral("SearchRegularExpression")), Any(false));
    p->setPropertyValue(U(QStringLiteral("SearchWords")), Any(false));
    try {
        p->setPropertyValue(U(QStringLiteral("SearchWildcard")), Any(false));
    } catch (const css::uno::Exception&) {
    }
    if (ABySheetRows)
        p->setPropertyValue(U(QStringLiteral("SearchByRow")), Any(true));
    return d;
}

// One search descriptor per document: its fixed properties are set once, each search sets only
// its text (every property set is a call to the office process).
class TSearchCache {
public:
    Reference<css::util::XSearchDescriptor> Get(const Reference<css::util::XSearchable>& ASearchable,
                                                const QString& AText, bool ABySheetRows)
    {
        if (!FDescriptor.is())
            FDescriptor = Descriptor(ASearchable, AText, ABySheetRows);
        else
            FDescriptor->setSearchString(U(AText));
        return FDescriptor;
    }

private:
    Reference<css::util::XSearchDescriptor> FDescriptor;
};

// ---- Documents ----

class TUnoDocument {
public:
    TUnoDocument(TSession* ASession, Reference<css::lang::XComponent> AComponent, QString ATempCopy, TDocKind AKind)
        : S(ASession), FComponent(std::move(AComponent)), FTempCopy(std::move(ATempCopy)), FKind(AKind)
    {
    }
    virtual ~TUnoDocument()
    {
        // A hidden document is ours alone; a document being edited stays open for the user.
        if (!S->Visible())
            CloseDoc();
    }

    void StoreDoc(const QString& AFileName)
    {
        const TFilter filter = FilterFor(AFileName, FKind);
        const bool output = !S->Visible() || !FTempCopy.isEmpty();
        Guard(S, [&] {
            // What a hidden session writes is an output, and so is a run's private copy of a
            // template filled in the visible session: it carries no macro and no binding of a
            // macro to an event of the template (a document made from a template does not). A
            // document the user opened himself keeps its own.
            if (output)
                RemoveMacros();
            std::vector<css::beans::PropertyValue> props{
                Prop("FilterName", Any(U(filter.Name))), Prop("Overwrite", Any(true))};
            if (!filter.Options.isEmpty())
                props.push_back(Prop("FilterOptions", Any(U(filter.Options))));
            // Relative links are written against the file the document was read from, so that
            // the output keeps them as that file had them (not as seen from our private copy).
            if (!FBaseUrl.isEmpty())
                props.push_back(Prop("DocumentBaseURL", Any(U(FBaseUrl))));
            Reference<css::frame::XStorable>(FComponent, UNO_QUERY_THROW)
                ->storeToURL(Url(AFileName), Sequence<css::beans::PropertyValue>(props.data(), sal_Int32(props.size())));
        });
        // The office writes a template's Basic library into the output again when the template's
        // manifest lists the library's folders, emptied library or not: the written package
        // loses it here, whatever its manifest says.
        if (output)
            KvOffice::RemovePackageMacros(AFileName);
    }
    // Removes the document's Basic and dialog libraries and empties its event bindings.
    void RemoveMacros()
    {
        Reference<css::document::XEmbeddedScripts> scripts(FComponent, UNO_QUERY);
        if (scripts.is()) {
            for (const Reference<css::script::XLibraryContainer>& libraries :
                 {Reference<css::script::XLibraryContainer>(scripts->getBasicLibraries(), UNO_QUERY),
                  Reference<css::script::XLibraryContainer>(scripts->getDialogLibraries(), UNO_QUERY)}) {
                Reference<css::container::XNameAccess> names(libraries, UNO_QUERY);
                if (!libraries.is() || !names.is())
                    continue;
                const Sequence<rtl::OUString> all = names->getElementNames();
                for (const rtl::OUString& name : all) {
                    try {
                        libraries->removeLibrary(name);
                    } catch (const css::uno::Exception&) {
                        // A library that stays (Basic keeps "Standard" in some documents) is emptied.
                        libraries->loadLibrary(name);
                        Reference<css::container::XNameContainer> modules(names->getByName(name), UNO_QUERY_THROW);
                        const Sequence<rtl::OUString> inside = modules->getElementNames();
                        for (const rtl::OUString& module : inside)
                            modules->removeByName(module);
                    }
                }
            }
        }
        Reference<css::document::XEventsSupplier> supplier(FComponent, UNO_QUERY);
        if (supplier.is()) {
            Reference<css::container::XNameReplace> events = supplier->getEvents();
            const Sequence<rtl::OUString> all = events->getElementNames();
            for (const rtl::OUString& name : all)
                events->replaceByName(name, Any(Sequence<css::beans::PropertyValue>()));
        }
    }
    void CloseDoc()
    {
        if (FComponent.is()) {
            try {
                Reference<css::util::XCloseable> c(FComponent, UNO_QUERY);
                if (c.is())
                    c->close(true);
                else
                    FComponent->dispose();
            } catch (...) {
                qCWarning(lcKvReports).noquote() << "LibreOffice document not closed:" << CurrentExceptionMessage();
            }
            FComponent.clear();
        }
        if (!FTempCopy.isEmpty()) {
            QFile::remove(FTempCopy);
            FTempCopy.clear();
        }
    }
    void ShowDoc(bool AVisible = true)
    {
        Guard(S, [&] {
            Reference<css::frame::XModel> model(FComponent, UNO_QUERY_THROW);
            Reference<css::awt::XWindow> w = model->getCurrentController()->getFrame()->getContainerWindow();
            w->setVisible(AVisible);
            if (AVisible)
                w->setFocus();
        });
    }
    // A command acts on the document's window: the hidden session has none to act on (a view
    // command there, as ".uno:JumpToTable" while the views are locked, aborts the whole office),
    // so there it does nothing.
    void DispatchDoc(const QString& ACommand, const QVector<TPropertyValue>& AArgs)
    {
        if (!S->Visible())
            return;
        Guard(S, [&] {
            std::vector<css::beans::PropertyValue> args;
            for (const TPropertyValue& a : AArgs) {
                css::beans::PropertyValue p;
                p.Name = U(a.Name);
                switch (a.Value.typeId()) {
                case QMetaType::Bool:
                    p.Value <<= a.Value.toBool();
                    break;
                case QMetaType::Short:
                case QMetaType::UShort:
                    p.Value <<= sal_Int16(a.Value.toInt());
                    break;
                case QMetaType::Int:
                case QMetaType::UInt:
                    p.Value <<= sal_Int32(a.Value.toInt());
                    break;
                case QMetaType::Double:
                    p.Value <<= a.Value.toDouble();
                    break;
                default:
                    p.Value <<= U(a.Value.toString());
                    break;
                }
                args.push_back(p);
            }
            Reference<css::frame::XDispatchProvider> frame(Controller()->getFrame(), UNO_QUERY_THROW);
            Reference<css::frame::XDispatchHelper> helper = css::frame::DispatchHelper::create(S->Context());
            helper->executeDispatch(frame, U(ACommand), rtl::OUString(), 0,
                                    Sequence<css::beans::PropertyValue>(args.data(), sal_Int32(args.size())));
        });
    }
    // Views locked, and while filling no undo steps recorded and (spreadsheets) no row heights
    // adjusted after each change.
    void Lock(bool ALock)
    {
        Guard(S, [&] {
            Reference<css::frame::XModel> model(FComponent, UNO_QUERY_THROW);
            Reference<css::document::XActionLockable> actions(FComponent, UNO_QUERY);
            Reference<css::document::XUndoManagerSupplier> undo(FComponent, UNO_QUERY);
            if (ALock) {
                model->lockControllers();
                if (actions.is())
                    actions->addActionLock();
                if (undo.is())
                    undo->getUndoManager()->lock();
                FLocked = true;
            } else if (FLocked) {
                FLocked = false;
                if (undo.is() && undo->getUndoManager()->isLocked())
                    undo->getUndoManager()->unlock();
                if (actions.is() && actions->isActionLocked())
                    actions->removeActionLock();
                if (model->hasControllersLocked())
                    model->unlockControllers();
            }
        });
    }
    bool Open()
    {
        if (!FComponent.is())
            return false;
        try {
            Reference<css::frame::XModel> model(FComponent, UNO_QUERY_THROW);
            return model->getCurrentController().is();
        } catch (...) {
            return false;
        }
    }
    Reference<css::frame::XController> Controller()
    {
        Reference<css::frame::XController> c = Reference<css::frame::XModel>(FComponent, UNO_QUERY_THROW)->getCurrentController();
        if (!c.is())
            throw EKvOfficeError(QStringLiteral("У документа нет окна"));
        return c;
    }

    // The address of the file the document was read from (its relative links are seen from there).
    void SetBaseUrl(const QString& AUrl) { FBaseUrl = AUrl; }

protected:
    TSession* S;
    Reference<css::lang::XComponent> FComponent;
    QString FTempCopy;
    QString FBaseUrl;
    TDocKind FKind;
    bool FLocked = false;
};

class TUnoSheet : public ISheetDocument, public TUnoDocument {
public:
    TUnoSheet(TSession* ASession, Reference<css::lang::XComponent> AComponent, QString ATempCopy)
        : TUnoDocument(ASession, std::move(AComponent), std::move(ATempCopy), dkSheet)
    {
        Guard(S, [&] {
            FDoc.set(FComponent, UNO_QUERY_THROW);
            FSheets.set(FDoc->getSheets(), UNO_QUERY_THROW);
            SetSheet(0);
        });
    }

    void Store(const QString& AFileName) override { StoreDoc(AFileName); }
    void Close() override { CloseDoc(); }
    void Show() override { ShowDoc(); }
    void Hide() override { ShowDoc(false); }
    void Dispatch(const QString& ACommand, const QVector<TPropertyValue>& AArgs) override { DispatchDoc(ACommand, AArgs); }
    void LockControllers(bool ALock) override { Lock(ALock); }
    bool IsOpen() override { return Open(); }

    int SheetCount() override
    {
        return Guard(S, [&] { return int(FSheets->getCount()); });
    }
    void SetActiveSheet(int AIndex) override
    {
        Guard(S, [&] {
            if (AIndex < 0 || AIndex >= FSheets->getCount())
                throw EKvOfficeError(QStringLiteral("Нет листа %1").arg(AIndex + 1));
            SetSheet(AIndex);
            if (S->Visible()) {
                Reference<css::sheet::XSpreadsheetView> view(Controller(), UNO_QUERY);
                if (view.is())
                    view->setActiveSheet(FSheet);
            }
        });
    }
    int ActiveSheet() override { return FIndex; }
    bool FindFirst(const QString& AText, QPoint* ACell) override
    {
        return Guard(S, [&] {
            Reference<css::util::XSearchable> s(FSheet, UNO_QUERY_THROW);
            Reference<css::uno::XInterface> found = s->findFirst(FSearch.Get(s, AText, true));
            if (!found.is())
                return false;
            const css::table::CellRangeAddress a =
                Reference<css::sheet::XCellRangeAddressable>(found, UNO_QUERY_THROW)->getRangeAddress();
            *ACell = QPoint(a.StartColumn, a.StartRow);
            return true;
        });
    }
    QVector<QPoint> FindAll(const QString& AText, const TCellRect* AWithin) override
    {
        return Guard(S, [&] {
            Reference<css::util::XSearchable> s;
            if (AWithin)
                s.set(FSheet->getCellRangeByPosition(AWithin->Left, AWithin->Top, AWithin->Right, AWithin->Bottom),
                      UNO_QUERY_THROW);
            else
                s.set(FSheet, UNO_QUERY_THROW);
            QVector<QPoint> cells;
            Reference<css::container::XIndexAccess> all = s->findAll(FSearch.Get(s, AText, true));
            for (sal_Int32 i = 0; all.is() && i < all->getCount(); ++i) {
                const css::table::CellRangeAddress a =
                    Reference<css::sheet::XCellRangeAddressable>(all->getByIndex(i), UNO_QUERY_THROW)->getRangeAddress();
                for (sal_Int32 r = a.StartRow; r <= a.EndRow; ++r)
                    for (sal_Int32 c = a.StartColumn; c <= a.EndColumn; ++c)
                        cells << QPoint(c, r);
            }
            std::sort(cells.begin(), cells.end(), [](const QPoint& A, const QPoint& B) {
                return A.y() != B.y() ? A.y() < B.y() : A.x() < B.x();
            });
            return cells;
        });
    }
    QString CellText(int ACol, int ARow) override
    {
        return Guard(S, [&] { return Q(Reference<css::text::XText>(Cell(ACol, ARow), UNO_QUERY_THROW)->getString()); });
    }
    void SetCellText(int ACol, int ARow, const QString& AText) override
    {
        Guard(S, [&] { Reference<css::text::XText>(Cell(ACol, ARow), UNO_QUERY_THROW)->setString(U(AText)); });
    }
    void SetCellValue(int ACol, int ARow, double AValue, const QString& AFormat) override
    {
        Guard(S, [&] {
            Reference<css::table::XCell> cell = Cell(ACol, ARow);
            cell->setValue(AValue);
            if (!AFormat.isEmpty())
                Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)
                    ->setPropertyValue(U(QStringLiteral("NumberFormat")), Any(FormatKey(AFormat)));
        });
    }
    QVector<TCellContent> ReadCells(const TCellRect& ARange) override
    {
        return Guard(S, [&] {
            Reference<css::table::XCellRange> range =
                FSheet->getCellRangeByPosition(ARange.Left, ARange.Top, ARange.Right, ARange.Bottom);
            const Sequence<Sequence<Any>> data =
                Reference<css::sheet::XCellRangeData>(range, UNO_QUERY_THROW)->getDataArray();
            const int columns = ARange.Columns();
            QVector<TCellContent> cells(ARange.Rows() * columns);
            for (sal_Int32 r = 0; r < data.getLength(); ++r)
                for (sal_Int32 c = 0; c < data[r].getLength() && c < columns; ++c) {
                    TCellContent& cell = cells[r * columns + c];
                    rtl::OUString text;
                    if (data[r][c] >>= text)
                        cell.Text = Q(text);
                    else
                        cell.Number = data[r][c].getValueTypeClass() == css::uno::TypeClass_DOUBLE;
                }
            // Formula cells: their shown text is a result, not the template's.
            Reference<css::sheet::XSheetCellRanges> formulas =
                Reference<css::sheet::XCellRangesQuery>(range, UNO_QUERY_THROW)
                    ->queryContentCells(css::sheet::CellFlags::FORMULA);
            if (formulas.is()) {
                const Sequence<css::table::CellRangeAddress> areas = formulas->getRangeAddresses();
                for (const css::table::CellRangeAddress& a : areas)
                    for (sal_Int32 r = a.StartRow; r <= a.EndRow; ++r)
                        for (sal_Int32 c = a.StartColumn; c <= a.EndColumn; ++c)
                            if (ARange.Contains(c, r)) {
                                TCellContent& cell = cells[(r - ARange.Top) * columns + (c - ARange.Left)];
                                cell.Formula = true;
                                cell.Number = false;
                            }
            }
            return cells;
        });
    }
    bool CellIsNumber(int ACol, int ARow) override
    {
        return Guard(S, [&] { return Cell(ACol, ARow)->getType() == css::table::CellContentType_VALUE; });
    }
    bool IsFormula(int ACol, int ARow) override
    {
        return Guard(S, [&] { return Cell(ACol, ARow)->getType() == css::table::CellContentType_FORMULA; });
    }
    void InsertRows(int ARow, int ACount) override
    {
        Guard(S, [&] {
            Reference<css::table::XColumnRowRange>(FSheet, UNO_QUERY_THROW)->getRows()->insertByIndex(ARow, ACount);
        });
    }
    void RemoveRows(int ARow, int ACount) override
    {
        Guard(S, [&] {
            Reference<css::table::XColumnRowRange>(FSheet, UNO_QUERY_THROW)->getRows()->removeByIndex(ARow, ACount);
        });
    }
    void CopyRange(const TCellRect& ASource, int ACol, int ARow) override
    {
        Guard(S, [&] {
            css::table::CellAddress to;
            to.Sheet = sal_Int16(FIndex);
            to.Column = ACol;
            to.Row = ARow;
            css::table::CellRangeAddress from;
            from.Sheet = sal_Int16(FIndex);
            from.StartColumn = ASource.Left;
            from.StartRow = ASource.Top;
            from.EndColumn = ASource.Right;
            from.EndRow = ASource.Bottom;
            Reference<css::sheet::XCellRangeMovement>(FSheet, UNO_QUERY_THROW)->copyRange(to, from);
        });
    }
    void FormatCells(const TCellRect& ARange, const TCellFormat& AFormat) override
    {
        Guard(S, [&] {
            css::table::BorderLine line;
            line.Color = 0;
            line.InnerLineWidth = 0;
            line.OuterLineWidth = sal_Int16(AFormat.BorderWidth);
            line.LineDistance = 0;
            for (int r = ARange.Top; r <= ARange.Bottom; ++r)
                for (int c = ARange.Left; c <= ARange.Right; ++c) {
                    Reference<css::beans::XPropertySet> p(Cell(c, r), UNO_QUERY_THROW);
                    if (AFormat.Bold)
                        p->setPropertyValue(U(QStringLiteral("CharWeight")), Any(float(150)));
                    if (AFormat.Background >= 0)
                        p->setPropertyValue(U(QStringLiteral("CellBackColor")), Any(sal_Int32(AFormat.Background)));
                    if (AFormat.Borders)
                        for (const char* side : {"TopBorder", "LeftBorder", "BottomBorder", "RightBorder"})
                            p->setPropertyValue(rtl::OUString::createFromAscii(side), Any(line));
                }
        });
    }
    TCellRect Selection() override
    {
        return Guard(S, [&] {
            Reference<css::view::XSelectionSupplier> sel(Controller(), UNO_QUERY_THROW);
            Reference<css::sheet::XCellRangeAddressable> a(sel->getSelection(), UNO_QUERY);
            TCellRect rect;
            if (!a.is())
                return rect;
            const css::table::CellRangeAddress r = a->getRangeAddress();
            SetSheet(r.Sheet);
            rect.Left = r.StartColumn;
            rect.Top = r.StartRow;
            rect.Right = r.EndColumn;
            rect.Bottom = r.EndRow;
            return rect;
        });
    }
    QPoint ActiveCell() override
    {
        // The view's own account of itself, as the document's view settings keep it (hidden views
        // give it too): "zoom/zoom/breaks;active sheet;tw:width;" and then, per sheet, the cursor's
        // column and row first, separated by "/" (or "+" on large sheets).
        return Guard(S, [&] {
            QPoint cell(-1, -1);
            rtl::OUString data;
            if (!(Controller()->getViewData() >>= data))
                return cell;
            const QStringList parts = Q(data).split(QLatin1Char(';'));
            bool ok = false;
            const int active = parts.value(1).toInt(&ok);
            if (!ok || active < 0)
                return cell;
            const int first = parts.value(2).startsWith(QLatin1String("tw:")) ? 3 : 2;
            static const QRegularExpression separator(QStringLiteral("[/+]"));
            const QStringList sheet = parts.value(first + active).split(separator);
            bool okCol = false;
            bool okRow = false;
            const int col = sheet.value(0).toInt(&okCol);
            const int row = sheet.value(1).toInt(&okRow);
            if (okCol && okRow && col >= 0 && row >= 0)
                cell = QPoint(col, row);
            return cell;
        });
    }

private:
    void SetSheet(int AIndex)
    {
        FSheet.set(FSheets->getByIndex(AIndex), UNO_QUERY_THROW);
        FIndex = AIndex;
    }
    Reference<css::table::XCell> Cell(int ACol, int ARow) { return FSheet->getCellByPosition(ACol, ARow); }
    // The document's key of a number format given in the common notation, converted so that it
    // shows this system's separators (the Russian ones).
    sal_Int32 FormatKey(const QString& ACode)
    {
        const auto known = FFormatKeys.constFind(ACode);
        if (known != FFormatKeys.constEnd())
            return *known;
        Reference<css::util::XNumberFormats> formats =
            Reference<css::util::XNumberFormatsSupplier>(FDoc, UNO_QUERY_THROW)->getNumberFormats();
        css::lang::Locale common;
        common.Language = U(QStringLiteral("en"));
        common.Country = U(QStringLiteral("US"));
        css::lang::Locale shown;
        shown.Language = U(QStringLiteral("ru"));
        shown.Country = U(QStringLiteral("RU"));
        sal_Int32 key = -1;
        try {
            key = formats->addNewConverted(U(ACode), common, shown);
        } catch (const css::util::MalformedNumberFormatException&) {
            throw EKvOfficeError(QStringLiteral("Неверный формат числа: %1").arg(ACode));
        }
        FFormatKeys.insert(ACode, key);
        return key;
    }

    TSearchCache FSearch;
    QHash<QString, sal_Int32> FFormatKeys;
    Reference<css::sheet::XSpreadsheetDocument> FDoc;
    Reference<css::container::XIndexAccess> FSheets;
    Reference<css::sheet::XSpreadsheet> FSheet;
    int FIndex = 0;
};

struct TUnoRange : ITextRange {
    Reference<css::text::XTextRange> Range; // a stretch of text
    Reference<css::text::XTextTable> Table; // or rows of a table
    int FirstRow = -1;
    int LastRow = -1;
};

class TUnoText : public ITextDocument, public TUnoDocument {
public:
    TUnoText(TSession* ASession, Reference<css::lang::XComponent> AComponent, QString ATempCopy)
        : TUnoDocument(ASession, std::move(AComponent), std::move(ATempCopy), dkText)
    {
        Guard(S, [&] {
            FDoc.set(FComponent, UNO_QUERY_THROW);
            FBody = FDoc->getText();
        });
    }

    void Store(const QString& AFileName) override { StoreDoc(AFileName); }
    void Close() override { CloseDoc(); }
    void Show() override { ShowDoc(); }
    void Hide() override { ShowDoc(false); }
    void Dispatch(const QString& ACommand, const QVector<TPropertyValue>& AArgs) override { DispatchDoc(ACommand, AArgs); }
    void LockControllers(bool ALock) override { Lock(ALock); }
    bool IsOpen() override { return Open(); }

    TTextRange Find(const QString& AText, const TTextRange& AWithin) override
    {
        return Guard(S, [&]() -> TTextRange {
            Reference<css::util::XSearchable> s(FDoc, UNO_QUERY_THROW);
            auto within = std::static_pointer_cast<TUnoRange>(AWithin);
            if (!within) {
                Reference<css::util::XSearchDescriptor> d = FSearch.Get(s, AText, false);
                Reference<css::text::XTextRange> r(s->findFirst(d), UNO_QUERY);
                // The body first: a header or a footer is not part of a section.
                while (r.is() && !InBody(r))
                    r.set(s->findNext(r, d), UNO_QUERY);
                return r.is() ? Wrap(r) : nullptr;
            }
            Reference<css::container::XIndexAccess> all = s->findAll(FSearch.Get(s, AText, false));
            for (sal_Int32 i = 0; all.is() && i < all->getCount(); ++i) {
                Reference<css::text::XTextRange> r(all->getByIndex(i), UNO_QUERY_THROW);
                if (Contains(*within, r))
                    return Wrap(r);
            }
            return nullptr;
        });
    }
    TTextRange Span(const TTextRange& AFrom, const TTextRange& ATo) override
    {
        return Guard(S, [&]() -> TTextRange {
            auto from = std::static_pointer_cast<TUnoRange>(AFrom);
            auto to = std::static_pointer_cast<TUnoRange>(ATo);
            Reference<css::text::XTextRange> start = from->Range->getStart(), end = to->Range->getEnd();
            Reference<css::text::XText> text = from->Range->getText();
            int row = -1;
            const Reference<css::text::XTextTable> startTable = TableOf(from->Range, &row);
            if (startTable.is() && TableOf(to->Range, &row) != startTable) {
                // From a table's cell to a place after the table: a range of the body cannot begin
                // in a table, so it begins at the end of the paragraph before it; the office copies
                // such a range from the start's row on, as a word processor does.
                if (TableOf(to->Range, &row).is())
                    throw EKvOfficeError(QStringLiteral("Раздел начинается в одной таблице, а кончается в другой"));
                Reference<css::text::XTextRange> before = ParagraphBefore(startTable);
                start = before.is() ? before->getEnd() : FBody->getStart();
                text = FBody;
            }
            Reference<css::text::XTextCursor> c = text->createTextCursorByRange(start);
            c->gotoRange(end, true);
            return Wrap(Reference<css::text::XTextRange>(c, UNO_QUERY_THROW));
        });
    }
    TTextRange TableRows(const TTextRange& AStart, const TTextRange& AEnd, int ARowCount) override
    {
        return Guard(S, [&]() -> TTextRange {
            auto start = std::static_pointer_cast<TUnoRange>(AStart);
            auto end = std::static_pointer_cast<TUnoRange>(AEnd);
            int row = -1;
            Reference<css::text::XTextTable> table = TableOf(start->Range, &row);
            if (!table.is())
                return nullptr;
            auto r = std::make_shared<TUnoRange>();
            r->Table = table;
            r->FirstRow = row;
            int endRow = -1;
            Reference<css::text::XTextTable> endTable = TableOf(end->Range, &endRow);
            const int lastRow = int(table->getRows()->getCount()) - 1;
            if (ARowCount > 0)
                r->LastRow = std::min(row + ARowCount - 1, lastRow);
            else
                r->LastRow = endTable == table ? std::max(endRow, row) : lastRow;
            return r;
        });
    }
    int TableCount(const TTextRange& AStart, const TTextRange& AEnd) override
    {
        return Guard(S, [&] {
            Reference<css::text::XTextRange> start = std::static_pointer_cast<TUnoRange>(AStart)->Range;
            Reference<css::text::XTextRange> end = std::static_pointer_cast<TUnoRange>(AEnd)->Range;
            int row = -1;
            const Reference<css::text::XTextTable> startTable = TableOf(start, &row);
            const Reference<css::text::XTextTable> endTable = TableOf(end, &row);
            Reference<css::text::XTextRangeCompare> cmp(FBody, UNO_QUERY_THROW);
            Reference<css::container::XIndexAccess> tables(
                Reference<css::text::XTextTablesSupplier>(FDoc, UNO_QUERY_THROW)->getTextTables(), UNO_QUERY_THROW);
            int n = 0;
            for (sal_Int32 i = 0; i < tables->getCount(); ++i) {
                Reference<css::text::XTextTable> table(tables->getByIndex(i), UNO_QUERY_THROW);
                if (table == startTable || table == endTable) {
                    ++n;
                    continue;
                }
                Reference<css::text::XTextRange> anchor = Reference<css::text::XTextContent>(table, UNO_QUERY_THROW)->getAnchor();
                if (!anchor.is() || !InText(FBody, anchor))
                    continue; // a table inside another one, or in a header or a footer
                if (cmp->compareRegionStarts(start, anchor) >= 0 && cmp->compareRegionStarts(anchor, end) >= 0)
                    ++n;
            }
            return n;
        });
    }
    int RowCount(const TTextRange& ARows) override
    {
        auto r = std::static_pointer_cast<TUnoRange>(ARows);
        return r->LastRow - r->FirstRow + 1;
    }
    bool InTable(const TTextRange& ARows, const TTextRange& AEnd) override
    {
        return Guard(S, [&] {
            int row = -1;
            return TableOf(std::static_pointer_cast<TUnoRange>(AEnd)->Range, &row)
                   == std::static_pointer_cast<TUnoRange>(ARows)->Table;
        });
    }
    QString Text(const TTextRange& ARange) override
    {
        return Guard(S, [&] {
            auto r = std::static_pointer_cast<TUnoRange>(ARange);
            if (!r)
                return Q(FBody->getString());
            if (!r->Table.is())
                return Q(r->Range->getString());
            QString text;
            for (const Reference<css::text::XText>& cell : RowCells(*r))
                text += Q(cell->getString()) + QLatin1Char('\t');
            return text;
        });
    }
    int Replace(const TTextRange& ARange, const QString& AFind, const QString& AWith) override
    {
        if (AFind.isEmpty())
            return 0;
        return Guard(S, [&] {
            auto within = std::static_pointer_cast<TUnoRange>(ARange);
            Reference<css::util::XSearchable> s(FDoc, UNO_QUERY_THROW);
            Reference<css::container::XIndexAccess> all = s->findAll(FSearch.Get(s, AFind, false));
            std::vector<Reference<css::text::XTextRange>> hits;
            for (sal_Int32 i = 0; all.is() && i < all->getCount(); ++i) {
                Reference<css::text::XTextRange> r(all->getByIndex(i), UNO_QUERY_THROW);
                if (within ? Contains(*within, r) : InBody(r))
                    hits.push_back(r);
            }
            const rtl::OUString with = U(AWith);
            for (const auto& r : hits)
                r->setString(with);
            return int(hits.size());
        });
    }
    int ReplaceInHeaderFooter(const QString& AFind, const QString& AWith) override
    {
        if (AFind.isEmpty())
            return 0;
        return Guard(S, [&] {
            Reference<css::beans::XPropertySet> start(FBody->getStart(), UNO_QUERY_THROW);
            rtl::OUString styleName;
            start->getPropertyValue(U(QStringLiteral("PageStyleName"))) >>= styleName;
            Reference<css::style::XStyleFamiliesSupplier> families(FDoc, UNO_QUERY_THROW);
            Reference<css::container::XNameAccess> pages(
                families->getStyleFamilies()->getByName(U(QStringLiteral("PageStyles"))), UNO_QUERY_THROW);
            Reference<css::beans::XPropertySet> style(pages->getByName(styleName), UNO_QUERY_THROW);
            int n = 0;
            for (const char* part : {"Header", "Footer"}) {
                bool on = false;
                style->getPropertyValue(rtl::OUString::createFromAscii(part) + "IsOn") >>= on;
                if (!on)
                    continue;
                Reference<css::text::XText> text(style->getPropertyValue(rtl::OUString::createFromAscii(part) + "Text"),
                                                 UNO_QUERY);
                if (text.is())
                    n += ReplaceInText(text, AFind, AWith);
            }
            return n;
        });
    }
    void CopyAfter(const TTextRange& ARange) override
    {
        Guard(S, [&] {
            auto r = std::static_pointer_cast<TUnoRange>(ARange);
            if (r->Table.is()) {
                const int count = r->LastRow - r->FirstRow + 1;
                // New rows take the whole format of the row they are inserted before, the rule of
                // their height included ("at least", which the rows' own properties cannot set: they
                // know only automatic or exact). So the copy goes in before the section, formatted
                // as the section's first row, and gets the section's contents; the section, its
                // copy and the rows around them read the same as with a copy after it.
                r->Table->getRows()->insertByIndex(r->FirstRow, count);
                TUnoRange copy;
                copy.Table = r->Table;
                copy.FirstRow = r->FirstRow;
                copy.LastRow = r->LastRow;
                TUnoRange original;
                original.Table = r->Table;
                original.FirstRow = r->FirstRow + count;
                original.LastRow = r->LastRow + count;
                const std::vector<Reference<css::text::XText>> source = RowCells(original);
                const std::vector<Reference<css::text::XText>> target = RowCells(copy);
                // The further rows of a section of several take their own row's properties, the
                // rule of their height included: a row's "SizeType" tells "at least" from "exact"
                // (its "IsAutoHeight" knows only automatic or exact). Where the office has no
                // such property, the height is copied only where it reads otherwise than the
                // first row's, whose rule the new rows have.
                Reference<css::container::XIndexAccess> rows(r->Table->getRows(), UNO_QUERY_THROW);
                const Any first = rows->getByIndex(original.FirstRow);
                for (int k = 1; k < count; ++k) {
                    const Any from = rows->getByIndex(original.FirstRow + k);
                    const Any to = rows->getByIndex(copy.FirstRow + k);
                    if (CopyHeightRule(from, to))
                        CopyProperties(from, to, kRowPropertiesButHeight);
                    else
                        CopyProperties(from, to, SameHeight(first, from) ? kRowPropertiesButHeight : kRowProperties);
                }
                // The contents through the office's own copy and paste, so that their formatting
                // (fonts, paragraphs, pictures) follows, as in a copy of text.
                Reference<css::frame::XController> controller = Controller();
                Reference<css::view::XSelectionSupplier> selection(controller, UNO_QUERY_THROW);
                Reference<css::datatransfer::XTransferableSupplier> transfer(controller, UNO_QUERY_THROW);
                Reference<css::text::XTextViewCursor> cursor =
                    Reference<css::text::XTextViewCursorSupplier>(controller, UNO_QUERY_THROW)->getViewCursor();
                for (size_t i = 0; i < source.size() && i < target.size(); ++i) {
                    CopyProperties(Any(source[i]), Any(target[i]), kCellProperties);
                    if (source[i]->getString().isEmpty())
                        continue;
                    Reference<css::text::XTextCursor> whole = source[i]->createTextCursor();
                    whole->gotoStart(false);
                    whole->gotoEnd(true);
                    selection->select(Any(Reference<css::text::XTextRange>(whole, UNO_QUERY_THROW)));
                    Reference<css::datatransfer::XTransferable> content = transfer->getTransferable();
                    cursor->gotoRange(target[i]->getStart(), false);
                    transfer->insertTransferable(content);
                }
                return;
            }
            // The office's own copy and paste, so that formatting, tables and pictures follow.
            Reference<css::frame::XController> controller = Controller();
            Reference<css::view::XSelectionSupplier>(controller, UNO_QUERY_THROW)->select(Any(r->Range));
            Reference<css::datatransfer::XTransferableSupplier> transfer(controller, UNO_QUERY_THROW);
            Reference<css::datatransfer::XTransferable> content = transfer->getTransferable();
            Reference<css::text::XTextViewCursor> cursor =
                Reference<css::text::XTextViewCursorSupplier>(controller, UNO_QUERY_THROW)->getViewCursor();
            cursor->gotoRange(r->Range->getEnd(), false);
            transfer->insertTransferable(content);
        });
    }
    void Delete(const TTextRange& ARange) override
    {
        Guard(S, [&] {
            auto r = std::static_pointer_cast<TUnoRange>(ARange);
            if (r->Table.is())
                r->Table->getRows()->removeByIndex(r->FirstRow, r->LastRow - r->FirstRow + 1);
            else
                r->Range->setString(rtl::OUString());
        });
    }
    void AppendParagraph(const QString& AText) override
    {
        Guard(S, [&] {
            if (FStarted)
                FBody->insertControlCharacter(FBody->getEnd(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
            FStarted = true;
            FBody->insertString(FBody->getEnd(), U(AText), false);
        });
    }
    void AppendTable(const QVector<QStringList>& ARows) override
    {
        if (ARows.isEmpty() || ARows.first().isEmpty())
            return;
        Guard(S, [&] {
            const int columns = int(ARows.first().size());
            Reference<css::text::XTextTable> table(
                Reference<css::lang::XMultiServiceFactory>(FDoc, UNO_QUERY_THROW)
                    ->createInstance(U(QStringLiteral("com.sun.star.text.TextTable"))),
                UNO_QUERY_THROW);
            table->initialize(sal_Int32(ARows.size()), columns);
            if (FStarted)
                FBody->insertControlCharacter(FBody->getEnd(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
            FBody->insertTextContent(FBody->getEnd(), Reference<css::text::XTextContent>(table, UNO_QUERY_THROW), false);
            FStarted = false; // the paragraph after the table takes the next line
            Reference<css::table::XCellRange> cells(table, UNO_QUERY_THROW);
            for (int r = 0; r < ARows.size(); ++r)
                for (int c = 0; c < columns && c < ARows[r].size(); ++c) {
                    Reference<css::table::XCell> cell = cells->getCellByPosition(c, r);
                    Reference<css::text::XText> text(cell, UNO_QUERY_THROW);
                    text->setString(U(ARows[r][c]));
                    if (r == 0) {
                        Reference<css::beans::XPropertySet>(cell, UNO_QUERY_THROW)
                            ->setPropertyValue(U(QStringLiteral("BackColor")), Any(sal_Int32(0xFFFF00)));
                        Reference<css::text::XTextCursor> cur = text->createTextCursor();
                        cur->gotoEnd(true);
                        Reference<css::beans::XPropertySet>(cur, UNO_QUERY_THROW)
                            ->setPropertyValue(U(QStringLiteral("CharWeight")), Any(float(150)));
                    }
                }
        });
    }
    void InsertAtSelection(const QString& ABefore, const QString& AAfter) override
    {
        Guard(S, [&] {
            Reference<css::text::XTextViewCursor> cursor =
                Reference<css::text::XTextViewCursorSupplier>(Controller(), UNO_QUERY_THROW)->getViewCursor();
            Reference<css::text::XText> text = cursor->getText();
            Reference<css::text::XTextRange> start = cursor->getStart();
            Reference<css::text::XTextRange> end = cursor->getEnd();
            if (!AAfter.isEmpty())
                text->insertString(end, U(AAfter), false);
            if (!ABefore.isEmpty())
                text->insertString(start, U(ABefore), false);
        });
    }

private:
    // What a copied row and a copied cell take over from the one they copy.
    static inline const char* const kRowProperties[] = {"Height", "IsAutoHeight", "BackColor", "BackTransparent",
                                                        "IsSplitAllowed", nullptr};
    static inline const char* const kRowPropertiesButHeight[] = {"BackColor", "BackTransparent", "IsSplitAllowed",
                                                                 nullptr};
    // Two rows whose height and automatic height read alike.
    static bool SameHeight(const Any& A, const Any& B)
    {
        Reference<css::beans::XPropertySet> a(A, UNO_QUERY);
        Reference<css::beans::XPropertySet> b(B, UNO_QUERY);
        if (!a.is() || !b.is())
            return false;
        try {
            for (const char* name : {"Height", "IsAutoHeight"}) {
                const rtl::OUString n = rtl::OUString::createFromAscii(name);
                if (a->getPropertyValue(n) != b->getPropertyValue(n))
                    return false;
            }
            return true;
        } catch (const css::uno::Exception&) {
            return false;
        }
    }
    // The height of a row and its rule ("SizeType": automatic, exact or at least) given to another
    // row; false when the rows have no such property.
    static bool CopyHeightRule(const Any& AFrom, const Any& ATo)
    {
        Reference<css::beans::XPropertySet> from(AFrom, UNO_QUERY);
        Reference<css::beans::XPropertySet> to(ATo, UNO_QUERY);
        if (!from.is() || !to.is())
            return false;
        const rtl::OUString sizeType = U(QStringLiteral("SizeType"));
        const rtl::OUString height = U(QStringLiteral("Height"));
        try {
            const Any rule = from->getPropertyValue(sizeType);
            const Any value = from->getPropertyValue(height);
            to->setPropertyValue(height, value);
            to->setPropertyValue(sizeType, rule);
            return true;
        } catch (const css::uno::Exception&) {
            return false;
        }
    }
    static inline const char* const kCellProperties[] = {
        "BackColor",          "BackTransparent",     "LeftBorder",          "RightBorder",
        "TopBorder",          "BottomBorder",        "LeftBorderDistance",  "RightBorderDistance",
        "TopBorderDistance",  "BottomBorderDistance", "VertOrient",         nullptr};
    static void CopyProperties(const Any& AFrom, const Any& ATo, const char* const* ANames)
    {
        Reference<css::beans::XPropertySet> from(AFrom, UNO_QUERY);
        Reference<css::beans::XPropertySet> to(ATo, UNO_QUERY);
        if (!from.is() || !to.is())
            return;
        for (const char* const* name = ANames; *name; ++name) {
            try {
                const rtl::OUString n = rtl::OUString::createFromAscii(*name);
                to->setPropertyValue(n, from->getPropertyValue(n));
            } catch (const css::uno::Exception&) {
                // a property this kind of row or cell does not have
            }
        }
    }

    TTextRange Wrap(const Reference<css::text::XTextRange>& ARange)
    {
        auto r = std::make_shared<TUnoRange>();
        r->Range = ARange;
        return r;
    }

    // The table a range lies in (directly in a cell), with the cell's row.
    Reference<css::text::XTextTable> TableOf(const Reference<css::text::XTextRange>& ARange, int* ARow)
    {
        Reference<css::beans::XPropertySet> p(ARange, UNO_QUERY);
        if (!p.is())
            return nullptr;
        Reference<css::text::XTextTable> table;
        try {
            p->getPropertyValue(U(QStringLiteral("TextTable"))) >>= table;
            if (!table.is())
                return nullptr;
            Reference<css::beans::XPropertySet> cell;
            p->getPropertyValue(U(QStringLiteral("Cell"))) >>= cell;
            rtl::OUString name;
            if (cell.is())
                cell->getPropertyValue(U(QStringLiteral("CellName"))) >>= name;
            int col = 0;
            if (!ParseCellName(Q(name), &col, ARow))
                *ARow = 0;
        } catch (const css::beans::UnknownPropertyException&) {
            return nullptr;
        }
        return table;
    }

    std::vector<Reference<css::text::XText>> RowCells(const TUnoRange& ARows)
    {
        std::vector<Reference<css::text::XText>> cells;
        Reference<css::table::XCellRange> range(ARows.Table, UNO_QUERY_THROW);
        const int columns = int(ARows.Table->getColumns()->getCount());
        for (int r = ARows.FirstRow; r <= ARows.LastRow; ++r)
            for (int c = 0; c < columns; ++c) {
                try {
                    cells.push_back(Reference<css::text::XText>(range->getCellByPosition(c, r), UNO_QUERY_THROW));
                } catch (const css::lang::IndexOutOfBoundsException&) {
                    break; // a row with merged cells has fewer
                }
            }
        return cells;
    }

    // Whether ARange lies in AText (the comparison refuses a range of another text).
    static bool InText(const Reference<css::text::XText>& AText, const Reference<css::text::XTextRange>& ARange,
                       const Reference<css::text::XTextRange>& AOuter = nullptr)
    {
        Reference<css::text::XTextRangeCompare> cmp(AText, UNO_QUERY_THROW);
        try {
            if (!AOuter.is()) {
                cmp->compareRegionStarts(AText->getStart(), ARange);
                return true;
            }
            return cmp->compareRegionStarts(AOuter, ARange) >= 0 && cmp->compareRegionEnds(AOuter, ARange) <= 0;
        } catch (const css::lang::IllegalArgumentException&) {
            return false;
        }
    }

    // The paragraph of the body right before ATable; null when the table comes first.
    Reference<css::text::XTextRange> ParagraphBefore(const Reference<css::text::XTextTable>& ATable)
    {
        Reference<css::container::XEnumeration> all =
            Reference<css::container::XEnumerationAccess>(FBody, UNO_QUERY_THROW)->createEnumeration();
        Reference<css::text::XTextRange> last;
        while (all->hasMoreElements()) {
            const Any element = all->nextElement();
            Reference<css::text::XTextTable> table(element, UNO_QUERY);
            if (table.is()) {
                if (table == ATable)
                    return last;
                continue;
            }
            Reference<css::text::XTextRange> paragraph(element, UNO_QUERY);
            if (paragraph.is())
                last = paragraph;
        }
        return nullptr;
    }

    // Where a range stands in the text of AText: itself, or the anchor of the table holding it.
    Reference<css::text::XTextRange> Lift(const Reference<css::text::XText>& AText,
                                          const Reference<css::text::XTextRange>& ARange)
    {
        Reference<css::text::XTextRange> probe = ARange;
        for (int depth = 0; depth < 8 && probe.is(); ++depth) {
            if (InText(AText, probe))
                return probe;
            int row = -1;
            Reference<css::text::XTextTable> table = TableOf(probe, &row);
            if (!table.is())
                return nullptr;
            probe = Reference<css::text::XTextContent>(table, UNO_QUERY_THROW)->getAnchor();
        }
        return nullptr;
    }

    // Whether a found range lies in the body (directly or in a table of the body).
    bool InBody(const Reference<css::text::XTextRange>& ARange) { return Lift(FBody, ARange).is(); }

    bool Contains(const TUnoRange& AOuter, const Reference<css::text::XTextRange>& ARange)
    {
        if (AOuter.Table.is()) {
            int row = -1;
            return TableOf(ARange, &row) == AOuter.Table && row >= AOuter.FirstRow && row <= AOuter.LastRow;
        }
        Reference<css::text::XText> text = AOuter.Range->getText();
        Reference<css::text::XTextRange> probe = Lift(text, ARange);
        return probe.is() && InText(text, probe, AOuter.Range);
    }

    int ReplaceInText(const Reference<css::text::XText>& AText, const QString& AFind, const QString& AWith)
    {
        const QString whole = Q(AText->getString());
        // The cursor moves by characters: a pair of surrogates (a character beyond the first
        // plane, as a sealed value's) is one step.
        const auto steps = [](QStringView AText) {
            int n = 0;
            for (qsizetype i = 0; i < AText.size(); ++i, ++n)
                if (AText.at(i).isHighSurrogate() && i + 1 < AText.size() && AText.at(i + 1).isLowSurrogate())
                    ++i;
            return n;
        };
        QVector<int> at;
        for (qsizetype p = whole.indexOf(AFind, 0, Qt::CaseInsensitive); p >= 0;
             p = whole.indexOf(AFind, p + AFind.size(), Qt::CaseInsensitive))
            at << int(p);
        const int length = steps(AFind);
        int n = 0;
        for (int i = int(at.size()) - 1; i >= 0; --i) {
            Reference<css::text::XTextCursor> c = AText->createTextCursor();
            c->gotoStart(false);
            for (int left = steps(QStringView(whole).left(at[i])); left > 0; left -= 30000)
                c->goRight(sal_Int16(std::min(left, 30000)), false);
            for (int left = length; left > 0; left -= 30000)
                c->goRight(sal_Int16(std::min(left, 30000)), true);
            c->setString(U(AWith));
            ++n;
        }
        return n;
    }
    TSearchCache FSearch;
    Reference<css::text::XTextDocument> FDoc;
    Reference<css::text::XText> FBody;
    bool FStarted = false;
};

// ---- Engine ----

class TUnoEngine : public IEngine {
public:
    TUnoEngine(const QString& AProfile, const QString& APipe, bool AVisible) : FSession(AProfile, APipe, AVisible) {}
    ~TUnoEngine() override { FSession.Stop(); }

    std::unique_ptr<ISheetDocument> OpenSheet(const QString& AFileName) override { return Sheet(AFileName, false); }
    std::unique_ptr<ISheetDocument> OpenSheetCopy(const QString& AFileName) override { return Sheet(AFileName, true); }
    std::unique_ptr<ITextDocument> OpenText(const QString& AFileName, bool AAsTemplate) override
    {
        return Text(AFileName, AAsTemplate, false);
    }
    std::unique_ptr<ITextDocument> OpenTextCopy(const QString& AFileName) override { return Text(AFileName, true, true); }
    std::unique_ptr<ISheetDocument> Sheet(const QString& AFileName, bool ACopy)
    {
        QString temp;
        Reference<css::lang::XComponent> c = Load(AFileName, false, &temp, false, TFilter(), ACopy);
        if (!Reference<css::sheet::XSpreadsheetDocument>(c, UNO_QUERY).is()) {
            CloseComponent(c, temp);
            throw EKvOfficeError(QStringLiteral("Файл %1 не является электронной таблицей").arg(AFileName));
        }
        auto d = std::make_unique<TUnoSheet>(&FSession, c, temp);
        d->SetBaseUrl(BaseUrl(AFileName));
        return d;
    }
    std::unique_ptr<ITextDocument> Text(const QString& AFileName, bool AAsTemplate, bool ACopy)
    {
        QString temp;
        Reference<css::lang::XComponent> c = Load(AFileName, AAsTemplate, &temp, false, TFilter(), ACopy);
        if (!Reference<css::text::XTextDocument>(c, UNO_QUERY).is()) {
            CloseComponent(c, temp);
            throw EKvOfficeError(QStringLiteral("Файл %1 не является текстовым документом").arg(AFileName));
        }
        auto d = std::make_unique<TUnoText>(&FSession, c, temp);
        d->SetBaseUrl(BaseUrl(AFileName));
        return d;
    }
    std::unique_ptr<ISheetDocument> NewSheet() override
    {
        return std::make_unique<TUnoSheet>(&FSession, LoadUrl(U(QStringLiteral("private:factory/scalc")), false), QString());
    }
    std::unique_ptr<ITextDocument> NewText() override
    {
        return std::make_unique<TUnoText>(&FSession, LoadUrl(U(QStringLiteral("private:factory/swriter")), false), QString());
    }
    void Convert(const QString& ASource, const QString& ATarget) override
    {
        QString temp;
        Reference<css::lang::XComponent> c =
            Load(ASource, false, &temp, true, ImportFilterFor(ASource, TargetKind(ATarget)));
        const bool sheet = Reference<css::sheet::XSpreadsheetDocument>(c, UNO_QUERY).is();
        // A source the office reads as the other kind (a text under a spreadsheet's name) is told
        // as what it is not, naming it; not as a format its scratch copy cannot be stored in.
        try {
            FilterFor(ATarget, sheet ? dkSheet : dkText);
        } catch (const EKvOfficeError&) {
            CloseComponent(c, temp);
            throw EKvOfficeError((TargetKind(ATarget) == dkSheet ? QStringLiteral("Файл %1 не является электронной таблицей")
                                                                 : QStringLiteral("Файл %1 не является текстовым документом"))
                                     .arg(ASource));
        }
        TUnoDocument doc(&FSession, c, temp, sheet ? dkSheet : dkText);
        doc.SetBaseUrl(BaseUrl(ASource));
        doc.StoreDoc(ATarget);
        doc.CloseDoc();
    }
    bool Alive() override { return FSession.Alive(); }
    void Shutdown() override { FSession.Stop(); }

private:
    static QString BaseUrl(const QString& AFileName)
    {
        return QUrl::fromLocalFile(QFileInfo(AFileName).absoluteFilePath()).toString(QUrl::FullyEncoded);
    }

    // ACopy: a private copy also in the visible session (a run's document shown while it fills).
    Reference<css::lang::XComponent> Load(const QString& AFileName, bool AAsTemplate, QString* ATemp,
                                          bool AAlwaysHidden = false, const TFilter& AFilter = TFilter(),
                                          bool ACopy = false)
    {
        const QString path = QFileInfo(AFileName).absoluteFilePath();
        if (!QFileInfo(path).isFile())
            throw EKvOfficeError(QStringLiteral("Файл %1 не найден").arg(AFileName));
        QString load = path;
        const bool hidden = AAlwaysHidden || !FSession.Visible();
        const bool copy = hidden || ACopy;
        if (copy) {
            // A private copy: LibreOffice leaves its lock file beside what it loads.
            const QString folder = FSession.TempFolder();
            load = folder + QStringLiteral("/%1-%2").arg(++FCopies).arg(QFileInfo(path).fileName());
            QFile::remove(load);
            if (!QFile::copy(path, load))
                throw EKvOfficeError(QStringLiteral("Не удалось прочитать файл %1").arg(AFileName));
            QFile(load).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            *ATemp = load;
        }
        try {
            // A hidden document is loaded from its private copy as that file, not as a new
            // untitled document based on it: LibreOffice follows the links of a document without
            // a name from anywhere, but those of a named one only from trusted places (there are
            // none in the hidden sessions' profile). The copy is thrown away after all, so the
            // template is never written either way.
            // Its relative links are read as seen from the original's folder, not from the copy's.
            return LoadUrl(Url(load), copy ? false : AAsTemplate, AAlwaysHidden, AFilter, BaseUrl(path));
        } catch (const EKvOfficeNotInstalled&) {
            if (copy)
                QFile::remove(load);
            throw;
        } catch (const EKvOfficeError& e) {
            if (!copy)
                throw;
            QFile::remove(load);
            // The private copy is the engine's own affair: the office's reason names the file the
            // caller gave, never the copy in the session's temporary folder.
            QString why = e.Message();
            for (const QString& form : {Q(Url(load)), QUrl::fromLocalFile(load).toString(), load})
                why.replace(form, AFileName);
            throw EKvOfficeError(why);
        } catch (...) {
            if (copy)
                QFile::remove(load);
            throw;
        }
    }

    Reference<css::lang::XComponent> LoadUrl(const rtl::OUString& AUrl, bool AAsTemplate, bool AAlwaysHidden = false,
                                             const TFilter& AFilter = TFilter(), const QString& ABaseUrl = QString())
    {
        Reference<css::frame::XDesktop2> desktop = FSession.Desktop();
        return Guard(&FSession, [&] {
            std::vector<css::beans::PropertyValue> props{
                Prop("Hidden", Any(AAlwaysHidden || !FSession.Visible())),
                Prop("MacroExecutionMode", Any(sal_Int16(0))), // never run macros
                Prop("UpdateDocMode", Any(sal_Int16(0))),      // no link updates
                Prop("ReadOnly", Any(false))};
            if (AAsTemplate)
                props.push_back(Prop("AsTemplate", Any(true)));
            if (!AFilter.Name.isEmpty())
                props.push_back(Prop("FilterName", Any(U(AFilter.Name))));
            if (!AFilter.Options.isEmpty())
                props.push_back(Prop("FilterOptions", Any(U(AFilter.Options))));
            if (!ABaseUrl.isEmpty())
                props.push_back(Prop("DocumentBaseURL", Any(U(ABaseUrl))));
            Reference<css::lang::XComponent> c = desktop->loadComponentFromURL(
                AUrl, U(QStringLiteral("_blank")), 0,
                Sequence<css::beans::PropertyValue>(props.data(), sal_Int32(props.size())));
            if (!c.is())
                throw EKvOfficeError(QStringLiteral("LibreOffice не смог открыть документ %1").arg(Q(AUrl)));
            return c;
        });
    }

    static void CloseComponent(const Reference<css::lang::XComponent>& AComponent, const QString& ATemp)
    {
        try {
            Reference<css::util::XCloseable>(AComponent, UNO_QUERY_THROW)->close(true);
        } catch (...) {
            qCWarning(lcKvReports).noquote() << "LibreOffice document not closed:" << CurrentExceptionMessage();
        }
        if (!ATemp.isEmpty())
            QFile::remove(ATemp);
    }

    TSession FSession;
    int FCopies = 0;
};

} // namespace
} // namespace KvOffice

extern "C" __attribute__((visibility("default"))) KvOffice::IEngine*
KvOfficeCreateUnoEngine(const QString* AProfileDir, const QString* APipeName, bool AVisible, QString* AError)
{
    try {
        return new KvOffice::TUnoEngine(*AProfileDir, *APipeName, AVisible);
    } catch (const std::exception& e) {
        if (AError)
            *AError = QString::fromUtf8(e.what());
    }
    return nullptr;
}
