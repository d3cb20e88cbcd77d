// The runtime asked to end by a signal (SIGTERM as at the end of a desktop session or from a
// service manager, SIGINT, SIGHUP): it ends as its own exit does, without a user to answer its
// question: the open windows save their placement and the user's copy of their files, the
// workstation file gets its exit entries, and the process ends by itself. Also after the Firebird
// client library has been at work, and with a question of the program's open. The connections'
// finish scripts run before the connections close, on Firebird as on SQLite.
#include "DemoFirebird.h"
#include "PgTestDatabase.h"
#include "SqlTestBackends.h"

#include "foundation/KvIniFile.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/text/Cp1251.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {
const QString kSource = QStringLiteral(KV_SOURCE_DIR);
const QString kProgram = QStringLiteral(KV_SESSION_PROGRAM);
} // namespace

class TestProgramEnd : public QObject {
    Q_OBJECT
    std::unique_ptr<TOdbcTestEnv> FOdbc;
    int FDataSources = 0;

private slots:
    void signalEndsTheProgramAsItsExit_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("onFirebird");
        QTest::newRow("SIGTERM") << int(SIGTERM) << QStringList() << false;
        QTest::newRow("SIGTERM after the Firebird client") << int(SIGTERM) << QStringList{QStringLiteral("--firebird")} << false;
        QTest::newRow("SIGTERM with the close question open")
            << int(SIGTERM) << QStringList{QStringLiteral("--firebird"), QStringLiteral("--ask")} << false;
        QTest::newRow("SIGINT") << int(SIGINT) << QStringList() << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << QStringList() << false;
        QTest::newRow("SIGTERM, the data on Firebird") << int(SIGTERM) << QStringList() << true;
        QTest::newRow("SIGINT, the data on Firebird") << int(SIGINT) << QStringList() << true;
    }
    void signalEndsTheProgramAsItsExit()
    {
        QFETCH(int, signal);
        QFETCH(QStringList, arguments);
        QFETCH(bool, onFirebird);
        TTestFolders folders;
        std::unique_ptr<TFbTestDatabase> fb;
        if (onFirebird) {
            KV_REQUIRE_FB_SERVER();
            fb = UseDemoFirebird(folders, kSource);
        }
        QString error;
        const QString demo = KvBuildDemoCopy(folders, kSource, &error, fb ? fb->DatabaseName() : QString());
        QVERIFY2(!demo.isEmpty(), qPrintable(error));
        // The orders' connection notes the end of the user's work in its finish script.
        const QString exitLog = QStringLiteral("CREATE TABLE EXIT_LOG (WHO VARCHAR(60))");
        if (fb) {
            fb->Exec(exitLog);
        } else {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("programend"));
            db.setDatabaseName(demo + QStringLiteral("/data/orders.sqlite"));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(exitLog));
        }
        {
            TKvIniFile aliases(demo + QStringLiteral("/config/aliases.ini"));
            QCOMPARE(aliases.ReadString(QStringLiteral("ALIASES_INFO"), QStringLiteral("ALIAS_0"), QString()),
                     QStringLiteral("ORDERS"));
            aliases.WriteString(QStringLiteral("ALIASES_INFO"), QStringLiteral("FINISH_SCRIPT_0"),
                                QStringLiteral("INSERT INTO EXIT_LOG (WHO) VALUES ('[USER_NAME]')"));
            aliases.UpdateFile();
        }
        const QString workstation = demo + QStringLiteral("/workstation/zentrel/platform.ini");
        const QString placements = demo + QStringLiteral("/workstation/zentrel/DEMO_local/parameters/common.ini");
        const QString userCopy = demo + QStringLiteral("/workstation/zentrel/DEMO_local/parameters/orders.ini");
        QFile::remove(placements);
        QFile::remove(userCopy);
        {
            TKvIniFile ini(workstation);
            ini.DeleteKey(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("LASTDATE"));
            ini.UpdateFile();
        }

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_TEST_LOGIN"), QStringLiteral("manager:manager"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(kProgram, arguments);
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QByteArray out;
        while (!out.contains("started\n") && program.state() == QProcess::Running)
            if (program.waitForReadyRead(120000))
                out += program.readAllStandardOutput();
        QVERIFY2(out.contains("started\n"), program.readAllStandardError().constData());

        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        const bool ended = program.waitForFinished(120000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, "the program went on running");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        // The exit's own writing, whole.
        const TKvIniFile ini(workstation);
        QVERIFY(!ini.ReadString(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("LASTDATE"), QString()).isEmpty());
        QCOMPARE(ini.ReadString(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("ULVO Platform"), QString()),
                 QStringLiteral("2.153"));
        // The orders window the manager's start opens: its placement and its layout.
        const TKvIniFile common(placements);
        QCOMPARE(common.ReadString(QStringLiteral("WND__SECSION10"), QStringLiteral("WND__IDENT_STATE"), QString()),
                 QStringLiteral("NORMAL"));
        const TKvIniFile copy(userCopy);
        QVERIFY(copy.SectionExists(QStringLiteral("COMPONENT")));
        QVERIFY(copy.SectionExists(QStringLiteral("COMPONENT_DETAIL")));
        // Its opening is in the audit log.
        QString log;
        const QDir logFolder(demo + QStringLiteral("/config/log"));
        for (const QString& name : logFolder.entryList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile day(logFolder.filePath(name));
            if (day.open(QIODevice::ReadOnly))
                log += TCp1251::Decode(day.readAll());
        }
        QVERIFY2(log.contains(QStringLiteral("ShowWindow")), qPrintable(log));
        // The finish script's row.
        QStringList exits;
        if (fb) {
            exits = fb->Rows(QStringLiteral("SELECT WHO FROM EXIT_LOG"));
        } else {
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("programend")));
            QVERIFY(q.exec(QStringLiteral("SELECT WHO FROM EXIT_LOG")));
            while (q.next())
                exits << q.value(0).toString();
        }
        QCOMPARE(exits, QStringList{QStringLiteral("manager")});
        QVERIFY2(!program.readAllStandardError().contains("connection shutdown"), "the server's connection was shut down");
    }

    // A shut-down message from the administrator ends the running program as its own exit does,
    // without its question "Закрыть приложение?": the workstation file gets its exit entries, the
    // finish script runs, the process ends by itself; the message is marked read as it ends.
    void shutdownMessageEndsTheProgramAsItsExit()
    {
        TTestFolders folders;
        QString error;
        const QString demo = KvBuildDemoCopy(folders, kSource, &error);
        QVERIFY2(!demo.isEmpty(), qPrintable(error));
        {
            // The reader looks for new messages every second.
            TKvIniFile remote(demo + QStringLiteral("/config/remote.ini"));
            remote.WriteInteger(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("MESSAGE_PERIOD"), 1);
            remote.UpdateFile();
            TKvIniFile aliases(demo + QStringLiteral("/config/aliases.ini"));
            aliases.WriteString(QStringLiteral("ALIASES_INFO"), QStringLiteral("FINISH_SCRIPT_0"),
                                QStringLiteral("INSERT INTO EXIT_LOG (WHO) VALUES ('[USER_NAME]')"));
            aliases.UpdateFile();
        }
        QSqlDatabase orders = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("programend"));
        orders.setDatabaseName(demo + QStringLiteral("/data/orders.sqlite"));
        QVERIFY(orders.open());
        QVERIFY(QSqlQuery(orders).exec(QStringLiteral("CREATE TABLE EXIT_LOG (WHO VARCHAR(60))")));
        const QString workstation = demo + QStringLiteral("/workstation/zentrel/platform.ini");
        {
            TKvIniFile ini(workstation);
            ini.DeleteKey(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("LASTDATE"));
            ini.UpdateFile();
        }

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_TEST_LOGIN"), QStringLiteral("manager:manager"));
        program.setProcessEnvironment(env);
        program.start(kProgram, QStringList());
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QByteArray out;
        while (!out.contains("started\n") && program.state() == QProcess::Running)
            if (program.waitForReadyRead(120000))
                out += program.readAllStandardOutput();
        QVERIFY2(out.contains("started\n"), program.readAllStandardError().constData());

        // The administrator's message to the manager, as the compose dialog stores it.
        QSqlDatabase messages = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("programend-messages"));
        messages.setDatabaseName(demo + QStringLiteral("/data/messages.sqlite"));
        QVERIFY(messages.open());
        QVERIFY(QSqlQuery(messages).exec(QStringLiteral(
            "INSERT INTO ULVO_MESSAGE (CODE_IMPORTANCE, CODE_AIMTYPE, CODE_MESSAGETYPE, ATEXT, SENDERNAME, COMPUTER, AIM) "
            "VALUES (3, 1, 5, 'Завершите работу', 'administrator', 'localhost', 'manager')")));

        const bool ended = program.waitForFinished(120000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, "the program went on running");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const TKvIniFile ini(workstation);
        QVERIFY(!ini.ReadString(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("LASTDATE"), QString()).isEmpty());
        QSqlQuery exits(orders);
        QVERIFY(exits.exec(QStringLiteral("SELECT WHO FROM EXIT_LOG")));
        QVERIFY(exits.next());
        QCOMPARE(exits.value(0).toString(), QStringLiteral("manager"));
        QSqlQuery read(messages);
        QVERIFY(read.exec(QStringLiteral("SELECT READFLAG FROM ULVO_MESSAGE WHERE CODE_MESSAGETYPE = 5")));
        QVERIFY(read.next());
        QCOMPARE(read.value(0).toInt(), 1);
    }

    // Without folders of the program's own named, the workstation's files are those of the user's
    // XDG data folder's "zentrel/": the program starts on them and its exit writes there.
    void workstationFilesInTheXdgDataFolder()
    {
        TTestFolders folders;
        QString error;
        const QString demo = KvBuildDemoCopy(folders, kSource, &error);
        QVERIFY2(!demo.isEmpty(), qPrintable(error));
        const QString workstation = demo + QStringLiteral("/workstation/zentrel/platform.ini");
        {
            TKvIniFile ini(workstation);
            ini.DeleteKey(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("LASTDATE"));
            ini.UpdateFile();
        }
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("KV_USER_APPDATA"));
        env.remove(QStringLiteral("KV_COMMON_APPDATA"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), demo + QStringLiteral("/workstation"));
        env.insert(QStringLiteral("KV_TEST_LOGIN"), QStringLiteral("manager:manager"));
        program.setProcessEnvironment(env);
        program.start(kProgram, QStringList());
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QByteArray out;
        while (!out.contains("started\n") && program.state() == QProcess::Running)
            if (program.waitForReadyRead(120000))
                out += program.readAllStandardOutput();
        QVERIFY2(out.contains("started\n"), program.readAllStandardError().constData());
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        const bool ended = program.waitForFinished(120000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, "the program went on running");
        QCOMPARE(program.exitCode(), 0);
        const TKvIniFile ini(workstation);
        QVERIFY(!ini.ReadString(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("LASTDATE"), QString()).isEmpty());
        QVERIFY(!QFileInfo::exists(demo + QStringLiteral("/workstation/zentrel/zentrel")));
    }

    // "Закрыть приложение?" answered "Да" while a step of the exit fails: the user is told what
    // failed, the steps after it still run (the finish script notes the user's end), and the
    // program closes, at the first try.
    void failingExitStepStillEndsTheProgram_data()
    {
        QTest::addColumn<QString>("locked");
        QTest::addColumn<QString>("finishScript");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("noted");
        QTest::newRow("workstation folder read-only")
            << QStringLiteral("folder") << QStringLiteral("INSERT INTO EXIT_LOG (WHO) VALUES ('[USER_NAME]')")
            << QStringLiteral("Не удалось записать файл настроек ") << true;
        QTest::newRow("workstation file immutable")
            << QStringLiteral("file") << QStringLiteral("INSERT INTO EXIT_LOG (WHO) VALUES ('[USER_NAME]')")
            << QStringLiteral("Не удалось записать файл настроек ") << true;
        QTest::newRow("finish script fails")
            << QString() << QStringLiteral("INSERT INTO NO_SUCH_TABLE (WHO) VALUES ('[USER_NAME]')")
            << QStringLiteral("NO_SUCH_TABLE") << false;
    }
    void failingExitStepStillEndsTheProgram()
    {
        QFETCH(QString, locked);
        const bool readOnlyWorkstation = !locked.isEmpty();
        QFETCH(QString, finishScript);
        QFETCH(QString, told);
        QFETCH(bool, noted);
        TTestFolders folders;
        QString error;
        const QString demo = KvBuildDemoCopy(folders, kSource, &error);
        QVERIFY2(!demo.isEmpty(), qPrintable(error));
        {
            TKvIniFile aliases(demo + QStringLiteral("/config/aliases.ini"));
            aliases.WriteString(QStringLiteral("ALIASES_INFO"), QStringLiteral("FINISH_SCRIPT_0"), finishScript);
            aliases.UpdateFile();
        }
        QSqlDatabase orders = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("programend"));
        orders.setDatabaseName(demo + QStringLiteral("/data/orders.sqlite"));
        QVERIFY(orders.open());
        QVERIFY(QSqlQuery(orders).exec(QStringLiteral("CREATE TABLE EXIT_LOG (WHO VARCHAR(60))")));
        const QString workstationFolder = demo + QStringLiteral("/workstation/zentrel");
        const QString workstation = workstationFolder + QStringLiteral("/platform.ini");
        {
            TKvIniFile ini(workstation);
            ini.DeleteKey(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("LASTDATE"));
            ini.UpdateFile();
        }
        const QByteArray workstationBefore = [&] {
            QFile f(workstation);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_TEST_LOGIN"), QStringLiteral("manager:manager"));
        program.setProcessEnvironment(env);
        program.start(kProgram, {QStringLiteral("--close")});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QByteArray out;
        while (!out.contains("started\n") && program.state() == QProcess::Running)
            if (program.waitForReadyRead(120000))
                out += program.readAllStandardOutput();
        QVERIFY2(out.contains("started\n"), program.readAllStandardError().constData());

        // The workstation folder (or its file) becomes read-only, even to the system's administrator.
        auto chattr = [&](const char* flag) {
            const QString target = locked == QLatin1String("file") ? workstation : workstationFolder;
            return QProcess::execute(QStringLiteral("chattr"), {QString::fromLatin1(flag), target}) == 0;
        };
        const bool made = readOnlyWorkstation && chattr("+i");
        const auto unlock = qScopeGuard([&] {
            if (made)
                chattr("-i");
        });
        if (readOnlyWorkstation && !made) {
            program.kill();
            program.waitForFinished();
            QSKIP("this system lets no folder be made read-only to the test");
        }

        // The close button of the main window; every box is answered as the user answers it.
        program.write("close\n");
        const bool ended = program.waitForFinished(120000);
        out += program.readAllStandardOutput();
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, qPrintable(QStringLiteral("the program went on running; it showed:\n") + QString::fromUtf8(out)));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString shown = QString::fromUtf8(out);
        QVERIFY2(shown.contains(QStringLiteral("box: Закрыть приложение?")), qPrintable(shown));
        QVERIFY2(shown.contains(told), qPrintable(shown));
        // One failure, one window, however many steps it stops.
        QVERIFY2(shown.count(told) == 1, qPrintable(shown));
        if (readOnlyWorkstation)
            QVERIFY2(shown.contains(workstation), qPrintable(shown));
        QCOMPARE(shown.count(QStringLiteral("Закрыть приложение?")), 1);

        const TKvIniFile ini(workstation);
        if (readOnlyWorkstation) {
            QFile f(workstation);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), workstationBefore);
        } else {
            QVERIFY(!ini.ReadString(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("LASTDATE"), QString()).isEmpty());
        }
        QSqlQuery exits(orders);
        QVERIFY(exits.exec(QStringLiteral("SELECT WHO FROM EXIT_LOG")));
        QStringList who;
        while (exits.next())
            who << exits.value(0).toString();
        QCOMPARE(who, noted ? QStringList{QStringLiteral("manager")} : QStringList());
    }

    // The connections' finish scripts when a server was lost while the program ran: restarted,
    // its connection is made anew and the end is noted there (by a signal or by "Да"); still
    // down, its failure is told, and the next connection's finish script (SQLite, reachable)
    // still notes the end.
    void finishScriptsAfterALostServer_data()
    {
        QTest::addColumn<bool>("resumed");
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("restarted, SIGTERM") << true << true;
        QTest::newRow("restarted, Да") << true << false;
        QTest::newRow("down, Да") << false << false;
        QTest::newRow("down, SIGTERM") << false << true;
    }
    void finishScriptsAfterALostServer()
    {
        QFETCH(bool, resumed);
        QFETCH(bool, bySignal);
        // One ODBC set-up for the whole run, and a data source of its own for each case: the
        // driver manager keeps what it read.
        if (!FOdbc)
            FOdbc = std::make_unique<TOdbcTestEnv>();
        TOdbcTestEnv& odbc = *FOdbc;
        QVERIFY(odbc.IsValid());
        const QString dsn = QStringLiteral("UlvoEnd%1").arg(++FDataSources);
        if (TPgServer::DriverLibrary().isEmpty())
            QSKIP("psqlODBC (odbc-postgresql) is not installed");
        QString why;
        auto server = TPgServer::StartPrivate(&why);
        QVERIFY2(server, qPrintable(why));
        TPgTestDatabase pg(*server);
        QVERIFY2(pg.IsValid(), qPrintable(pg.Error()));
        auto pgRows = [&](const QString& ASql, QString* AError = nullptr) {
            QStringList rows;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("programend-pg"));
                db.setDatabaseName(pg.ConnectionString());
                if (!db.open()) {
                    if (AError)
                        *AError = db.lastError().text();
                } else {
                    QSqlQuery q(db);
                    if (!q.exec(ASql) && AError)
                        *AError = q.lastError().text();
                    while (q.next())
                        rows << q.value(0).toString();
                }
            }
            QSqlDatabase::removeDatabase(QStringLiteral("programend-pg"));
            return rows;
        };
        QString error;
        pgRows(QStringLiteral("CREATE TABLE EXIT_LOG (WHO VARCHAR(60))"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        {
            QFile ini(odbc.Folder() + QStringLiteral("/odbc.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(QStringLiteral("[%6]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\nDatabase=%3\n"
                                     "Username=%4\nPassword=%5\n")
                          .arg(server->Host, server->Port, pg.Name(), server->User, server->Password, dsn)
                          .toUtf8());
        }

        TTestFolders folders;
        const QString demo = KvBuildDemoCopy(folders, kSource, &error);
        QVERIFY2(!demo.isEmpty(), qPrintable(error));
        const QString archive = demo + QStringLiteral("/data/archive.sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("programend"));
            db.setDatabaseName(archive);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE EXIT_LOG (WHO VARCHAR(60))")));
        }
        {
            QFile bde(demo + QStringLiteral("/bde.ini"));
            QVERIFY(bde.open(QIODevice::Append));
            bde.write(QStringLiteral("[PGLOG]\r\nTYPE=ODBC\r\nODBC DSN=%2\r\n[ARCHIVE]\r\nTYPE=STANDARD\r\nPATH=%1\r\n")
                          .arg(archive, dsn)
                          .toUtf8());
        }
        {
            // The server's connection first, the archive after it, each noting the user's end.
            TKvIniFile aliases(demo + QStringLiteral("/config/aliases.ini"));
            const QString s = QStringLiteral("ALIASES_INFO");
            const int n = aliases.ReadInteger(s, QStringLiteral("CONNECTION_COUNT"), 0);
            aliases.WriteInteger(s, QStringLiteral("CONNECTION_COUNT"), n + 2);
            int i = n;
            for (const char* alias : {"PGLOG", "ARCHIVE"}) {
                const QString k = QString::number(i++);
                aliases.WriteString(s, QStringLiteral("ALIAS_") + k, QString::fromLatin1(alias));
                aliases.WriteString(s, QStringLiteral("TYPE_") + k, QStringLiteral("BDE"));
                aliases.WriteString(s, QStringLiteral("CHARSET_") + k, QStringLiteral("WIN1251"));
                aliases.WriteString(s, QStringLiteral("SQLDIALECT_") + k, QStringLiteral("ANSI SQL-92"));
                aliases.WriteBool(s, QStringLiteral("ACTIVE_") + k, true);
                aliases.WriteString(s, QStringLiteral("FINISH_SCRIPT_") + k,
                                    QStringLiteral("INSERT INTO EXIT_LOG (WHO) VALUES ('[USER_NAME]')"));
            }
            aliases.UpdateFile();
        }

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_TEST_LOGIN"), QStringLiteral("manager:manager"));
        program.setProcessEnvironment(env);
        program.start(kProgram, bySignal ? QStringList() : QStringList{QStringLiteral("--close")});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        QByteArray out;
        while (!out.contains("started\n") && program.state() == QProcess::Running)
            if (program.waitForReadyRead(120000))
                out += program.readAllStandardOutput();
        QVERIFY2(out.contains("started\n"), program.readAllStandardError().constData());

        QVERIFY(server->Kill());
        if (resumed)
            QVERIFY(server->Resume());
        if (bySignal)
            QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        else
            program.write("close\n");
        const bool ended = program.waitForFinished(120000);
        out += program.readAllStandardOutput();
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        const QString shown = QString::fromUtf8(out);
        QVERIFY2(ended, qPrintable(QStringLiteral("the program went on running; it showed:\n") + shown));
        QCOMPARE(program.exitCode(), 0);
        if (!resumed)
            QVERIFY(server->Resume());
        QSqlQuery archived(QSqlDatabase::database(QStringLiteral("programend")));
        QVERIFY(archived.exec(QStringLiteral("SELECT WHO FROM EXIT_LOG")));
        QStringList who;
        while (archived.next())
            who << archived.value(0).toString();
        QCOMPARE(who, QStringList{QStringLiteral("manager")});
        error.clear();
        QCOMPARE(pgRows(QStringLiteral("SELECT WHO FROM EXIT_LOG"), &error),
                 resumed ? QStringList{QStringLiteral("manager")} : QStringList());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        if (!bySignal) {
            // "Закрыть приложение?", and, with the server down, the finish script's failure.
            QCOMPARE(shown.count(QStringLiteral("box: ")), resumed ? 1 : 2);
        } else if (!resumed) {
            // Nobody is there to read the failure's window, which the end closes: the log names it.
            const QString log = QString::fromUtf8(program.readAllStandardError());
            QVERIFY2(log.contains(QStringLiteral("Ошибка при выполнении приложения.")) && log.contains(dsn),
                     qPrintable(log));
        }
    }

    void cleanup()
    {
        for (const QString& name : {QStringLiteral("programend"), QStringLiteral("programend-messages")})
            if (QSqlDatabase::contains(name))
                QSqlDatabase::removeDatabase(name);
    }
};

QTEST_MAIN(TestProgramEnd)
#include "tst_programend.moc"
