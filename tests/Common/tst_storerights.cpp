// The stores that hold the users' password hashes and the audit log are created for their owner
// and the configuration folder's group only: no one else on the machine may read them.
#include "Common/KvSpyLog.h"
#include "Common/UlvoSecurityMSAccess.h"
#include "framework/platform/PrivateFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <sys/stat.h>

using TCreate = std::function<void(const QString& path)>;
Q_DECLARE_METATYPE(TCreate)

class TestStoreRights : public QObject {
    Q_OBJECT
private slots:
    void createdForTheGroupOnly_data()
    {
        QTest::addColumn<TCreate>("create");
        QTest::newRow("roles store") << TCreate([](const QString& p) { TMSAccessSecurityAdapter::CreateDatabase(p); });
        QTest::newRow("audit day file") << TCreate([](const QString& p) { TKvSpyLog::AppendToLogFile(p, "event\r\n"); });
        QTest::newRow("any store file") << TCreate([](const QString& p) { QVERIFY(KvCreateStoreFile(p)); });
    }
    void createdForTheGroupOnly()
    {
        QFETCH(TCreate, create);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("store"));
        const mode_t old = ::umask(0002); // a umask that would leave the file readable by all
        create(path);
        ::umask(old);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0660));
        struct stat folder {};
        QCOMPARE(::stat(QFile::encodeName(dir.path()).constData(), &folder), 0);
        QCOMPARE(st.st_gid, folder.st_gid);
    }

    // An existing file keeps its rights and is not created again.
    void existingFileKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QVERIFY(!KvCreateStoreFile(path));
        QVERIFY(QFile::permissions(path) & QFile::ReadOther);
        QCOMPARE(f.size(), 1);
    }
};

QTEST_MAIN(TestStoreRights)
#include "tst_storerights.moc"
