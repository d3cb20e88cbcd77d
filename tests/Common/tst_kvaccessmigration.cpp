// The MS Access files of a configuration folder: which ones are found (the stores, the data
// databases of ADO connections, other Access files inside the folder) and their conversion from
// the command line, with a damaged file among them and a stop in the middle.
#include "Common/KvAccessMigration.h"
#include "fixtures/AccessFixtures.h"
#include "foundation/KvIniFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestKvAccessMigration : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QTemporaryDir FOutside; // a data database outside the configuration folder
    QString Folder() const { return FDir.path() + QStringLiteral("/cfg/"); }
    QString DataFile() const { return FOutside.filePath(QStringLiteral("Склад.accdb")); }

    // A configuration as it comes from Windows: both stores in MS Access form, an ADO connection
    // to a database elsewhere, another Access file in a sub-folder, and files that are not
    // Access databases (an SQLite ".mdb", a kept original, a text file).
    void MakeConfiguration()
    {
        QDir(Folder()).removeRecursively();
        QFile::remove(DataFile() + QStringLiteral(".access"));
        QVERIFY(QDir().mkpath(Folder() + QStringLiteral("shadow")));
        QVERIFY(QDir().mkpath(Folder() + QStringLiteral("data")));
        QVERIFY(KvCopyAccessFixture(QStringLiteral("DateTestDatabase.mdb"), Folder() + QStringLiteral("ROLES.MDB")));
        QVERIFY(KvCopyAccessFixture(QStringLiteral("DateTestDatabase.mdb"), Folder() + QStringLiteral("shadow/log.mdb")));
        QVERIFY(KvCopyAccessFixture(QStringLiteral("nwind.mdb"), Folder() + QStringLiteral("data/archive.mdb")));
        QVERIFY(KvCopyAccessFixture(QStringLiteral("ASampleDatabase.accdb"), DataFile()));
        QVERIFY(KvCopyAccessFixture(QStringLiteral("DateTestDatabase.mdb"), Folder() + QStringLiteral("data/old.mdb.access")));
        {
            QFile sqlite(Folder() + QStringLiteral("data/messages.mdb"));
            QVERIFY(sqlite.open(QIODevice::WriteOnly));
            sqlite.write(QByteArray("SQLite format 3\0", 16) + QByteArray(1008, '\0'));
        }
        TKvIniFile ini(Folder() + QStringLiteral("aliases.ini"));
        ini.WriteInteger(QStringLiteral("ALIASES_INFO"), QStringLiteral("CONNECTION_COUNT"), 3);
        ini.WriteString(QStringLiteral("ALIASES_INFO"), QStringLiteral("TYPE_0"), QStringLiteral("BDE"));
        ini.WriteString(QStringLiteral("ALIASES_INFO"), QStringLiteral("PARAM_0"), QStringLiteral("MAIN"));
        ini.WriteString(QStringLiteral("ALIASES_INFO"), QStringLiteral("TYPE_1"), QStringLiteral("ADO"));
        ini.WriteString(QStringLiteral("ALIASES_INFO"), QStringLiteral("PARAM_1"),
                        QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1;Persist Security Info=False").arg(DataFile()));
        ini.WriteString(QStringLiteral("ALIASES_INFO"), QStringLiteral("TYPE_2"), QStringLiteral("ADO"));
        ini.WriteString(QStringLiteral("ALIASES_INFO"), QStringLiteral("PARAM_2"), QStringLiteral("Provider=MSDASQL;DSN=Store"));
        ini.UpdateFile();
    }

    static int Run(const QStringList& args, QString* out = nullptr)
    {
        QString text;
        const int status = KvAccessTool(args, text);
        if (out)
            *out = text;
        return status;
    }

private slots:
    void findsTheFilesOfTheConfiguration()
    {
        KV_NEED_ACCESS_FIXTURES();
        MakeConfiguration();
        const QList<TKvAccessFile> files = KvFindAccessFiles(Folder());
        QStringList names, formats;
        for (const TKvAccessFile& f : files) {
            names.append(QFileInfo(f.File).fileName());
            formats.append(f.Format);
        }
        // The stores first, then the ADO data, then the rest of the folder; each once.
        QCOMPARE(names, (QStringList{QStringLiteral("ROLES.MDB"), QStringLiteral("log.mdb"), QStringLiteral("Склад.accdb"),
                                     QStringLiteral("archive.mdb")}));
        QCOMPARE(formats, (QStringList{QStringLiteral("Jet 4"), QStringLiteral("Jet 4"), QStringLiteral("ACE 12"),
                                       QStringLiteral("Jet 3")}));
        QString out;
        QCOMPARE(Run({QStringLiteral("--list"), Folder()}, &out), 0);
        QCOMPARE(out.count(QLatin1Char('\n')), 4);
        QVERIFY(out.contains(DataFile() + QStringLiteral("\tACE 12\n")));
    }

    void convertsTheFolderOnceFromTheCommandLine()
    {
        KV_NEED_ACCESS_FIXTURES();
        MakeConfiguration();
        const QByteArray roles = KvFileHash(Folder() + QStringLiteral("ROLES.MDB"));
        QString out;
        QCOMPARE(Run({Folder()}, &out), 0);
        QCOMPARE(out.count(QStringLiteral("перенесено в SQLite")), 4);
        QVERIFY(out.contains(QStringLiteral("таблиц: 9, строк: ")));
        QCOMPARE(KvFileHash(Folder() + QStringLiteral("ROLES.MDB.access")), roles);
        QCOMPARE(KvFileHash(DataFile() + QStringLiteral(".access")), KvFileHash(KvAccessFixture(QStringLiteral("ASampleDatabase.accdb"))));
        QVERIFY(KvFindAccessFiles(Folder()).isEmpty());
        // Again: nothing to do and nothing changes.
        const QByteArray converted = KvFileHash(Folder() + QStringLiteral("ROLES.MDB"));
        QCOMPARE(Run({Folder()}, &out), 0);
        QVERIFY(out.contains(QStringLiteral("нет баз данных MS Access")));
        QCOMPARE(KvFileHash(Folder() + QStringLiteral("ROLES.MDB")), converted);
        QVERIFY(!QFileInfo::exists(Folder() + QStringLiteral("ROLES.MDB.access-2")));
        // A file named on the command line that is SQLite already.
        QCOMPARE(Run({Folder() + QStringLiteral("ROLES.MDB")}, &out), 0);
        QVERIFY(out.contains(QStringLiteral("уже в формате SQLite")));
    }

    void aDamagedFileIsReportedAndTheOthersGoOn()
    {
        KV_NEED_ACCESS_FIXTURES();
        MakeConfiguration();
        const QString log = Folder() + QStringLiteral("shadow/log.mdb");
        {
            QFile f(log);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(4096 * 3 + 100));
        }
        const QByteArray damaged = KvFileHash(log);
        QString out;
        QCOMPARE(Run({Folder()}, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("повреждённая или неполная")), qPrintable(out));
        QCOMPARE(out.count(QStringLiteral("перенесено в SQLite")), 3);
        QCOMPARE(KvFileHash(log), damaged);
        QVERIFY(!QFileInfo::exists(log + QStringLiteral(".access")));
    }

    void stopLeavesTheRestAsItWas()
    {
        KV_NEED_ACCESS_FIXTURES();
        MakeConfiguration();
        const QList<TKvAccessFile> files = KvFindAccessFiles(Folder());
        QList<QByteArray> before;
        for (const TKvAccessFile& f : files)
            before.append(KvFileHash(f.File));
        bool stopped = false;
        const auto outcomes = KvConvertAccessFiles(
            files, [](int file, int count, const TAccessConverter::TProgress&) { return file < 1; }, &stopped);
        QVERIFY(stopped);
        QCOMPARE(outcomes.size(), 2);
        QVERIFY(outcomes[0].Converted);
        QVERIFY(!outcomes[1].Converted);
        QVERIFY(outcomes[1].Error.contains(QStringLiteral("остановлен")));
        for (int i = 1; i < files.size(); ++i) {
            QCOMPARE(KvFileHash(files[i].File), before[i]);
            QVERIFY(!QFileInfo::exists(files[i].File + QStringLiteral(".access")));
        }
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("nothing") << QStringList() << 2;
        QTest::newRow("list without a folder") << QStringList{QStringLiteral("--list")} << 2;
        QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent/roles.mdb")} << 1;
    }
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QCOMPARE(Run(args), status);
    }
};

QTEST_GUILESS_MAIN(TestKvAccessMigration)
#include "tst_kvaccessmigration.moc"
