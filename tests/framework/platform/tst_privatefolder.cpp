// Scratch folders of this user's own: made 0700, reused only when they are a real folder of this
// user that no one else may enter; a link or a folder others can reach that someone planted under
// the fixed name is never written through.
#include "framework/platform/PrivateFolder.h"
#include "framework/testsupport/TestFolders.h"

#include <QDir>
#include <QFile>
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
