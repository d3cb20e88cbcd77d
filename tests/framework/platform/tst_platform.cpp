#include "framework/platform/FileLock.h"
#include "framework/platform/Library.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"
#include "framework/platform/SystemInfo.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestShell.h"
#include "framework/testsupport/TestSupport.h"
#include "Growth.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Sets an environment variable for one scope.
struct TEnvVar {
    QByteArray Name;
    QByteArray Old;
    bool Had;
    TEnvVar(const char* name, const QString& value) : Name(name), Old(qgetenv(name)), Had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~TEnvVar()
    {
        if (Had)
            qputenv(Name, Old);
        else
            qunsetenv(Name);
    }
};

static void Touch(const QString& path, const QByteArray& bytes = QByteArray())
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TestPlatform : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString FRoot; // FDir with a trailing "/"

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FRoot = FDir.path() + '/';
        // A configuration as it comes from Windows: mixed case everywhere.
        Touch(FRoot + "Config/Remote.INI");
        Touch(FRoot + "Config/Forms/Клиенты.frm");
        Touch(FRoot + "Config/dup/A.txt");
        Touch(FRoot + "Config/dup/a.TXT");
        Touch(FRoot + "app/ulvo.ini");
        Touch(FRoot + "srv/c/Data/base.fdb");
        Touch(FRoot + "mnt/docs/Отчёт.doc");
    }

    void resolvePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("resolved"); // "ROOT/" stands for the temporary folder; "!" an error
        QTest::newRow("case-insensitive components") << "ROOT/config/remote.ini" << "ROOT/Config/Remote.INI";
        QTest::newRow("cyrillic case") << "ROOT/CONFIG/FORMS/КЛИЕНТЫ.FRM" << "ROOT/Config/Forms/Клиенты.frm";
        QTest::newRow("backslashes") << "ROOT/config\\forms\\клиенты.frm" << "ROOT/Config/Forms/Клиенты.frm";
        QTest::newRow("doubled separators") << "ROOT//Config\\\\Remote.INI" << "ROOT/Config/Remote.INI";
        QTest::newRow("new file keeps its name") << "ROOT/config/New.ini" << "ROOT/Config/New.ini";
        QTest::newRow("new folder keeps the rest") << "ROOT/config/NewDir/X.ini" << "ROOT/Config/NewDir/X.ini";
        QTest::newRow("several matches: first sorted") << "ROOT/config/dup/a.txt" << "ROOT/Config/dup/A.txt";
        QTest::newRow("remote path") << "%REMOTE_PATH%forms\\клиенты.frm" << "ROOT/Config/Forms/Клиенты.frm";
        QTest::newRow("remote path with separator") << "%Remote_Path%\\Remote.ini" << "ROOT/Config/Remote.INI";
        QTest::newRow("app path") << "%APP_PATH%ULVO.INI" << "ROOT/app/ulvo.ini";
        QTest::newRow("mapped drive") << "c:\\data\\BASE.FDB" << "ROOT/srv/c/Data/base.fdb";
        QTest::newRow("mapped share, longest first") << "\\\\FS\\Docs\\отчёт.doc" << "ROOT/mnt/docs/Отчёт.doc";
        QTest::newRow("unmapped drive") << "D:\\x.txt" << "!";
        QTest::newRow("unmapped share") << "\\\\other\\x" << "!";
        QTest::newRow("trailing separator kept") << "ROOT/config\\" << "ROOT/Config/";
        QTest::newRow("empty") << "" << "";
    }
    void resolvePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, resolved);
        TEnvVar map("KV_PATH_MAP", QStringLiteral("C:\\=%1srv/c/;\\\\fs\\=%1mnt/;\\\\fs\\docs\\=%1mnt/docs/").arg(FRoot));
        TEnvVar app("KV_APP_PATH", FRoot + "app");
        SetKvRemotePath(FRoot + "Config");
        path.replace("ROOT/", FRoot);
        resolved.replace("ROOT/", FRoot);
        if (resolved == "!")
            KV_EXPECT_THROW(KvResolvePath(path), EKvException,
                            QStringLiteral("Путь '%1' недоступен на этой рабочей станции").arg(path));
        else
            QCOMPARE(KvResolvePath(path), resolved);
        SetKvRemotePath(QString());
    }

    void storedPath()
    {
        TEnvVar map("KV_PATH_MAP", QStringLiteral("C:\\=%1srv/c/").arg(FRoot));
        QCOMPARE(ToStoredPath(FRoot + "srv/c/Data/base.fdb"), QStringLiteral("C:\\Data\\base.fdb"));
        QCOMPARE(ToStoredPath(FRoot + "srv/c/Data"), QStringLiteral("C:\\Data\\")); // an existing folder
        QCOMPARE(ToStoredPath("/opt/x/"), QStringLiteral("\\opt\\x\\"));
        QCOMPARE(ToStoredPath("rel/file.txt"), QStringLiteral("rel\\file.txt"));
        // Resolving the stored form gives the file back.
        QCOMPARE(KvResolvePath(ToStoredPath(FRoot + "srv/c/Data/base.fdb")), FRoot + "srv/c/Data/base.fdb");
    }

    void longPathResolvesInLinearTime()
    {
        // A stored path of many components (a damaged or hostile file) resolves in work linear in
        // its length: the folders after the first missing one are taken as given, without copying
        // the path built so far for each of them. Twice the components, twice the bytes.
        TEnvVar map("KV_PATH_MAP", QStringLiteral("C:\\=%1").arg(FRoot));
        auto stored = [](int AComponents) {
            QString path = QStringLiteral("C:\\");
            for (int i = 0; i < AComponents; ++i)
                path += QStringLiteral("d%1\\").arg(i);
            return path;
        };
        const QString path = stored(20000);
        QCOMPARE(KvResolvePath(path), FRoot + QString(path).mid(3).replace(QLatin1Char('\\'), QLatin1Char('/')));
        QHash<int, QString> paths{{20000, path}, {40000, stored(40000)}};
        const double growth = KvAllocationGrowth([&](int n) { (void)KvResolvePath(paths.value(n)); }, 20000);
        QVERIFY2(growth < 3, qPrintable(KvGrowthText(growth)));
    }

    void pathHelpers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<QString>("fileDir");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("changed"); // ChangeFileExt(path, ".bak")
        QTest::newRow("windows") << "C:\\a\\b.txt" << "C:\\a\\" << "C:\\a" << "b.txt" << ".txt" << "C:\\a\\b.bak";
        QTest::newRow("linux") << "/a/b.tar.gz" << "/a/" << "/a" << "b.tar.gz" << ".gz" << "/a/b.tar.bak";
        QTest::newRow("mixed") << "x/y\\z.ini" << "x/y\\" << "x/y" << "z.ini" << ".ini" << "x/y\\z.bak";
        QTest::newRow("dot in folder only") << "a.b\\c" << "a.b\\" << "a.b" << "c" << "" << "a.b\\c.bak";
        QTest::newRow("no folder") << "file" << "" << "" << "file" << "" << "file.bak";
        QTest::newRow("drive root") << "C:\\x.txt" << "C:\\" << "C:\\" << "x.txt" << ".txt" << "C:\\x.bak";
        QTest::newRow("drive without separator") << "C:x.txt" << "C:" << "C:" << "x.txt" << ".txt" << "C:x.bak";
        QTest::newRow("hidden file") << "/home/.profile" << "/home/" << "/home" << ".profile" << ".profile" << "/home/.bak";
    }
    void pathHelpers()
    {
        QFETCH(QString, path);
        QFETCH(QString, filePath);
        QFETCH(QString, fileDir);
        QFETCH(QString, fileName);
        QFETCH(QString, ext);
        QFETCH(QString, changed);
        QCOMPARE(ExtractFilePath(path), filePath);
        QCOMPARE(ExtractFileDir(path), fileDir);
        QCOMPARE(ExtractFileName(path), fileName);
        QCOMPARE(ExtractFileExt(path), ext);
        QCOMPARE(ChangeFileExt(path, ".bak"), changed);
    }

    void delimitersAndDrives()
    {
        QCOMPARE(IncludeTrailingPathDelimiter("C:\\a"), QStringLiteral("C:\\a\\"));
        QCOMPARE(IncludeTrailingPathDelimiter("/a"), QStringLiteral("/a/"));
        QCOMPARE(IncludeTrailingPathDelimiter("/a/"), QStringLiteral("/a/"));
        QCOMPARE(IncludeTrailingPathDelimiter(""), QStringLiteral("/"));
        QCOMPARE(ExcludeTrailingPathDelimiter("C:\\a\\"), QStringLiteral("C:\\a"));
        QCOMPARE(ExcludeTrailingPathDelimiter("/"), QStringLiteral("/"));
        QCOMPARE(ExtractFileDrive("\\\\srv\\share\\dir\\f"), QStringLiteral("\\\\srv\\share"));
        QCOMPARE(ExtractFileDrive("d:\\x"), QStringLiteral("d:"));
        QCOMPARE(ExtractFileDrive("/x"), QString());
        QVERIFY(IsAbsolutePath("/x") && IsAbsolutePath("C:\\x") && !IsAbsolutePath("x\\y"));
        QCOMPARE(ExtractFileNameWithoutExt("C:\\dir\\Report.2024.xls"), QStringLiteral("Report.2024"));
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "Иванов И.И." << "Иванов И.И.";
        QTest::newRow("separators") << "../../etc/passwd" << ".._.._etc_passwd";
        QTest::newRow("backslash and drive") << "C:\\x" << "C__x";
        QTest::newRow("dots only") << ".." << "_";
        QTest::newRow("control") << QString("a\nb\tc") << "a_b_c";
        QTest::newRow("empty") << "" << "_";
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(KvSafeFileName(name), safe);
        QVERIFY(KvPathIsInside(FRoot + "out/" + KvSafeFileName(name), FRoot + "out"));
    }

    void pathInside()
    {
        QVERIFY(KvPathIsInside("/a/b/c", "/a/b"));
        QVERIFY(!KvPathIsInside("/a/b/../c", "/a/b"));
        QVERIFY(!KvPathIsInside("/a/bc", "/a/b"));
        QVERIFY(!KvPathIsInside("/a/b", "/a/b"));
        QVERIFY(KvPathIsInside("x/y", "/a/b")); // relative to the folder
    }

    void specialFolders_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<QByteArray>("variable");
        QTest::newRow("user") << int(sfUserAppData) << QByteArray("KV_USER_APPDATA");
        QTest::newRow("common") << int(sfCommonAppData) << QByteArray("KV_COMMON_APPDATA");
        QTest::newRow("documents") << int(sfDocuments) << QByteArray("KV_DOCUMENTS");
        QTest::newRow("temp") << int(sfTemp) << QByteArray("KV_TEMP");
        QTest::newRow("program") << int(sfProgramDir) << QByteArray("KV_APP_PATH");
    }
    void specialFolders()
    {
        QFETCH(int, folder);
        QFETCH(QByteArray, variable);
        {
            TEnvVar v(variable.constData(), FRoot + "redirected");
            QCOMPARE(SpecialFolder(TSpecialFolder(folder)), FRoot + "redirected/");
        }
        qunsetenv(variable.constData());
        const QString plain = SpecialFolder(TSpecialFolder(folder));
        QVERIFY(plain.endsWith('/'));
        QVERIFY(plain != FRoot + "redirected/");
    }

    void commonFolderDefaultsToUser()
    {
        TEnvVar user("KV_USER_APPDATA", FRoot + "user");
        qunsetenv("KV_COMMON_APPDATA");
        QCOMPARE(SpecialFolder(sfCommonAppData), FRoot + "user/");
        qunsetenv("KV_USER_APPDATA");
        QCOMPARE(SpecialFolder(sfUserAppData),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/'));
    }

    void testFolders()
    {
        QString root;
        {
            TTestFolders folders;
            root = folders.Root();
            QCOMPARE(SpecialFolder(sfUserAppData), root + "user/");
            QCOMPARE(SpecialFolder(sfCommonAppData), root + "common/");
            QCOMPARE(SpecialFolder(sfDocuments), root + "documents/");
            QCOMPARE(SpecialFolder(sfTemp), root + "temp/");
            QVERIFY(QFileInfo(root + "temp").isDir());
            QVERIFY(SpecialFolder(sfProgramDir) != root + "app/");
            // The last-used values (record search, export wizard) are the test's own too: another
            // test's search text is never offered.
            QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), root + "config");
            QVERIFY(QFileInfo(root + "config").isDir());
        }
        QVERIFY(!SpecialFolder(sfUserAppData).startsWith(root));
        QVERIFY(!QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).startsWith(root));
        QVERIFY(!qEnvironmentVariableIsSet("KV_TEMP"));
    }

    void hostAndDisk()
    {
        {
            TEnvVar host("KV_HOSTNAME", "WS-07");
            QCOMPARE(HostName(), QStringLiteral("WS-07"));
        }
        QVERIFY(!HostName().isEmpty());
        QVERIFY(FreeDiskSpace(FRoot) > 0);
        QCOMPARE(FreeDiskSpace(FRoot + "no/such/folder"), qint64(-1));
    }

    void urlsAndCommands_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("http") << "http://example.org/a?b=1" << true;
        QTest::newRow("https upper") << "HTTPS://example.org" << true;
        QTest::newRow("mailto") << "mailto:info@example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("plain path") << "/usr/bin/xterm" << false;
        QTest::newRow("no host") << "http://" << false;
        QTest::newRow("empty mailto") << "mailto:" << false;
    }
    void urlsAndCommands()
    {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        QCOMPARE(KvIsOpenableUrl(url), openable);
        TTestShell shell;
        if (openable) {
            Shell().OpenUrl(url);
            QCOMPARE(shell.Calls, QStringList{"url: " + url});
        } else {
            KV_EXPECT_THROW(Shell().OpenUrl(url), EKvException, QStringLiteral("допускаются только http, https и mailto"));
        }
    }

    void shellRecorder()
    {
        TTestShell shell;
        shell.ExitCodes["convert"] = 3;
        Shell().StartProcess("editor \"C:\\My Docs\\a b.txt\" --line=3; rm -rf /");
        QCOMPARE(Shell().RunAndWait("convert in.doc out.pdf"), 3);
        QCOMPARE(shell.Calls, QStringList({"start: editor|C:\\My Docs\\a b.txt|--line=3;|rm|-rf|/",
                                           "run: convert|in.doc|out.pdf"}));
    }

    void desktopRunAndWait()
    {
        // The real shell: no shell interpretation of ";" and quotes, the exit code comes back.
        QCOMPARE(Shell().RunAndWait("sh -c \"exit 7\""), 7);
        QCOMPARE(Shell().RunAndWait("true ; false"), 0); // "; false" are arguments of true
        KV_EXPECT_THROW(Shell().RunAndWait("/no/such/program"), EKvException, QStringLiteral("Не удалось запустить"));
        KV_EXPECT_THROW(Shell().StartProcess("   "), EKvException, QStringLiteral("пустая командная строка"));
        KV_EXPECT_THROW(Shell().StartProcess("/no/such/program"), EKvException, QStringLiteral("Не удалось запустить"));
        KV_EXPECT_THROW(Shell().StartProcess("no-such-program-anywhere"), EKvException, QStringLiteral("Не удалось запустить"));
        KV_EXPECT_THROW(Shell().OpenDocument(FRoot + "missing.doc"), EKvException, QStringLiteral("не найден"));
    }

    // A program the system starts (waited for or not, or the desktop's opener) gets none of its
    // open descriptors: here a file and a listening socket opened without close-on-exec, as a
    // database client's may be.
    void startedProgramsReachNoDescriptors()
    {
        const QString marker = FRoot + "held-open.txt";
        Touch(marker, "x");
        const int file = ::open(QFile::encodeName(marker).constData(), O_RDONLY);
        QVERIFY(file >= 3);
        const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(sock >= 3);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QVERIFY(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(sock, 1) == 0);
        const auto cleanup = qScopeGuard([&] {
            ::close(file);
            ::close(sock);
        });
        char link[64] = {};
        QVERIFY(::readlink(QStringLiteral("/proc/self/fd/%1").arg(sock).toLatin1().constData(), link, sizeof link - 1) > 0);
        const QString socketName = QString::fromLatin1(link);
        QVERIFY2(socketName.startsWith("socket:["), link);
        // The listing is written whole before it takes its name.
        const auto listing = [&](const QString& AOut) {
            return "sh -c \"ls -l /proc/self/fd/ > " + FRoot + AOut + ".part && mv " + FRoot + AOut + ".part " + FRoot
                   + AOut + "\"";
        };
        QCOMPARE(Shell().RunAndWait(listing("waited.txt")), 0);
        Shell().StartProcess(listing("detached.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(FRoot + "detached.txt"), 30000);
        for (const char* name : {"waited.txt", "detached.txt"}) {
            QFile f(FRoot + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString seen = QString::fromLocal8Bit(f.readAll());
            QVERIFY2(seen.contains("/proc/"), qPrintable(seen)); // ls's own look at the folder
            QVERIFY2(!seen.contains(marker) && !seen.contains(socketName), qPrintable(seen));
        }
        // The desktop's opener is started by Qt, out of reach of a child modifier: opening a
        // document (here refused: no desktop) marks what the program holds close-on-exec first.
        QVERIFY(!(::fcntl(file, F_GETFD) & FD_CLOEXEC));
        QVERIFY_THROWS_EXCEPTION(EKvException, Shell().OpenDocument(marker));
        QVERIFY(::fcntl(file, F_GETFD) & FD_CLOEXEC);
        QVERIFY(::fcntl(sock, F_GETFD) & FD_CLOEXEC);
    }

    // A desktop with no program for the document (here none at all: this test has no desktop, so
    // nothing is ever started) says so in the error, naming HTML pages for a help page.
    void documentWithoutAProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("help page") << "demo.html" << ": не установлена программа для просмотра страниц HTML";
        QTest::newRow("old page") << "old.HTM" << ": не установлена программа для просмотра страниц HTML";
        QTest::newRow("other") << "report.rtf" << ": не установлена программа для файлов этого типа";
    }
    void documentWithoutAProgram()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        SetShell(nullptr);
        Touch(FRoot + name, "<html></html>");
        KV_EXPECT_THROW(Shell().OpenDocument(FRoot + name), EKvException,
                        QStringLiteral("Не удалось открыть '") + FRoot + name + QLatin1Char('\'') + reason);
    }

    void libraries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error"); // empty: loads
        QTest::newRow("dll name") << "plugin.dll" << "";
        QTest::newRow("lib prefix") << "Helper.DLL" << "";
        QTest::newRow("plain") << "plugin" << "";
        QTest::newRow("separator") << "sub/plugin.dll" << "имя библиотеки должно быть без пути";
        QTest::newRow("backslash") << "..\\plugin.dll" << "имя библиотеки должно быть без пути";
        QTest::newRow("dots") << "..plugin" << "имя библиотеки должно быть без пути";
        QTest::newRow("missing") << "absent.dll" << "файл не найден в папке";
        QTest::newRow("not a library") << "broken.dll" << "Не удалось загрузить библиотеку broken.dll";
    }
    void libraries()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        // Real shared objects: the C library under two names, and a text file pretending.
        const QString libDir = FRoot + "lib/";
        QDir().mkpath(libDir);
        const QString libc = QStringLiteral("/lib/x86_64-linux-gnu/libc.so.6");
        if (!QFile::exists(libc))
            QSKIP("no libc.so.6 at the expected place");
        QFile::copy(libc, libDir + "plugin.so");
        QFile::copy(libc, libDir + "libhelper.so");
        Touch(libDir + "broken.so", "not an ELF file");
        TEnvVar folder("KV_LIBRARY_PATH", libDir);
        if (!error.isEmpty()) {
            KV_EXPECT_THROW(TLibrary::Load(name), ELibraryError, error);
            return;
        }
        const TLibrary lib = TLibrary::Load(name);
        auto strlenFn = lib.Function<size_t (*)(const char*)>("strlen");
        QCOMPARE(strlenFn("abc"), size_t(3));
        QVERIFY(!lib.TryFunction("no_such_function"));
        KV_EXPECT_THROW(lib.Function("no_such_function"), ELibraryError,
                        QStringLiteral("В библиотеке %1 нет функции no_such_function").arg(name));
    }

    void fileLock()
    {
        const QString path = FRoot + "edit.lck";
        TFileLock first;
        QVERIFY(!TFileLock::IsLocked(path));
        QVERIFY(first.TryLock(path, "Иванов, WS-07"));
        QVERIFY(TFileLock::IsLocked(path));
        QCOMPARE(TFileLock::ReadHolder(path), QStringLiteral("Иванов, WS-07"));
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QCOMPARE(raw.readAll(), QByteArray("\xC8\xE2\xE0\xED\xEE\xE2, WS-07")); // code page 1251

        // A second holder, even in this process, is refused and the content stays.
        TFileLock second;
        QVERIFY(!second.TryLock(path, "Петров"));
        QCOMPARE(TFileLock::ReadHolder(path), QStringLiteral("Иванов, WS-07"));

        first.Unlock();
        QVERIFY(!TFileLock::IsLocked(path));
        QVERIFY(second.TryLock(path, "Петров"));
        QCOMPARE(TFileLock::ReadHolder(path), QStringLiteral("Петров")); // shorter content: no leftovers
        KV_EXPECT_THROW(second.TryLock(FRoot + "no/such/dir/x.lck", "x"), EKvException,
                        QStringLiteral("Не удалось открыть файл блокировки"));
        QVERIFY(!second.Locked()); // a failed TryLock released the old lock first
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
