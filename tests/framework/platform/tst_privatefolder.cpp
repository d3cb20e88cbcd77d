// Scratch folders of this user's own: made 0700, reused only when they are a real folder of this
// user that no one else may enter; a link or a folder others can reach that someone planted under
// the fixed name is never written through.
#include "framework/platform/PrivateFolder.h"
#include "framework/testsupport/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestPrivateFolder : public QObject {
    Q_OBJECT
private slots:
    void madePrivate()
    {
        TTestFolders folders;
        const QString fixed = folders.Root() + QStringLiteral("temp/Vantrel-%1/").arg(::geteuid());
        const QString folder = KvPrivateFolder(QStringLiteral("Vantrel"));
        QCOMPARE(folder, fixed);
        QVERIFY(KvIsPrivateFolder(folder));
        QCOMPARE(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());
        // Used again as it is.
        QFile f(folder + QStringLiteral("kept.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(KvPrivateFolder(QStringLiteral("Vantrel")), fixed);
        QVERIFY(QFile::exists(fixed + QStringLiteral("kept.txt")));
    }

    // A folder of the user's own data is the user's alone whatever the umask (000 would give every
    // local user the right to plant files in it); a folder that exists is left as it is.
    void userFolderWhateverTheUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 000") << 0;
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 0177") << 0177;
    }
    void userFolderWhateverTheUmask()
    {
        QFETCH(int, mask);
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0755) == 0);
        const QString folder = shared + QStringLiteral("/data/zentrel/_local");
        const mode_t old = ::umask(mode_t(mask));
        const bool made = KvMakeUserFolder(folder);
        ::umask(old);
        QVERIFY(made);
        auto mode = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8) : QString();
        };
        for (const QString& f : {shared + QStringLiteral("/data"), shared + QStringLiteral("/data/zentrel"), folder})
            QCOMPARE(mode(f), QStringLiteral("700"));
        QCOMPARE(mode(shared), QStringLiteral("755"));
        QVERIFY(KvMakeUserFolder(folder)); // there already
        QFile plain(dir.filePath(QStringLiteral("file")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(!KvMakeUserFolder(dir.filePath(QStringLiteral("file"))));
    }

    void plantedNameNotUsed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to another folder") << "link";
        QTest::newRow("folder others may enter") << "open";
        QTest::newRow("file") << "file";
        QTest::newRow("folder of another user") << "other";
    }
    void plantedNameNotUsed()
    {
        QFETCH(QString, kind);
        TTestFolders folders;
        const QString fixed = folders.Root() + QStringLiteral("temp/Quillet-%1").arg(::geteuid());
        const QString victim = folders.Root() + QStringLiteral("victim");
        QDir().mkpath(victim);
        QDir().mkpath(folders.Root() + QStringLiteral("temp"));
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(victim, fixed));
        } else if (kind == QLatin1String("open")) {
            QVERIFY(QDir().mkpath(fixed));
            QVERIFY(::chmod(QFile::encodeName(fixed).constData(), 0777) == 0);
        } else if (kind == QLatin1String("file")) {
            QFile f(fixed);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            if (::geteuid() != 0)
                QSKIP("only the superuser can give a folder to another user");
            QVERIFY(QDir().mkpath(fixed));
            QVERIFY(::chmod(QFile::encodeName(fixed).constData(), 0700) == 0);
            QVERIFY(::chown(QFile::encodeName(fixed).constData(), 65534, 65534) == 0);
        }
        const QString folder = KvPrivateFolder(QStringLiteral("Quillet"));
        QVERIFY2(folder != fixed + QLatin1Char('/'), qPrintable(folder));
        QVERIFY(KvIsPrivateFolder(folder));
        QVERIFY(!QFileInfo(folder).isSymLink());
        // The same fresh folder for the rest of the process.
        QCOMPARE(KvPrivateFolder(QStringLiteral("Quillet")), folder);
        QVERIFY(QDir(victim).isEmpty());
    }
};

QTEST_MAIN(TestPrivateFolder)
#include "tst_privatefolder.moc"
