// Files written beside the file they replace: the new version keeps the old one's mode and group,
// a new file gets the mode the umask gives, and scratch files that killed runs left are found and
// removed while those of living processes stay.
#include "framework/platform/FileReplace.h"
#include "framework/text/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TWriter = std::function<void(const QString& target)>;

struct TRights {
    int Mode = -1;
    gid_t Group = gid_t(-1);
};

TRights RightsOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {int(st.st_mode & 07777), st.st_gid};
}

// A group other than the process's own that it may give its files: any for root, else one of its
// supplementary groups; -1 when there is none.
gid_t OtherGroup()
{
    if (::geteuid() == 0)
        return ::getegid() == 4242 ? 4243 : 4242;
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != ::getegid())
            return groups[i];
    return gid_t(-1);
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

Q_DECLARE_METATYPE(TWriter)

class TFileReplaceTest : public QObject {
    Q_OBJECT
private slots:
    void replaceKeepsModeAndGroup_data()
    {
        QTest::addColumn<TWriter>("writer");
        QTest::addColumn<int>("mode");
        const TWriter atomic = [](const QString& t) { WriteFileAtomic(t, "new"); };
        const TWriter replace = [](const QString& t) {
            Write(t + QStringLiteral(".new"), "new");
            QVERIFY(KvReplaceFile(t + QStringLiteral(".new"), t));
        };
        for (const int mode : {0660, 0664, 0640, 0600}) {
            QTest::addRow("settings file %o", mode) << atomic << mode;
            QTest::addRow("replaced file %o", mode) << replace << mode;
        }
    }
    // A store shared with the configuration's group (0660), an export shared 0664: the new
    // version is shared as the old one was.
    void replaceKeepsModeAndGroup()
    {
        QFETCH(TWriter, writer);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("roles.mdb"));
        Write(target, "old");
        QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(mode)) == 0);
        const gid_t group = OtherGroup();
        if (group != gid_t(-1))
            QVERIFY(::chown(QFile::encodeName(target).constData(), uid_t(-1), group) == 0);
        const TRights before = RightsOf(target);
        writer(target);
        QCOMPARE(QFile(target).size(), qint64(3));
        const TRights after = RightsOf(target);
        QCOMPARE(QString::number(after.Mode, 8), QString::number(before.Mode, 8));
        QCOMPARE(after.Group, before.Group);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("roles.mdb")});
    }

    // A file that did not exist gets 0666 less the umask, and no right its folder does not give:
    // in a private folder it is private whatever the umask (also 000), in a folder of a group it
    // is that group's. Written whole, replaced, or just created by the program.
    void newFileModeFollowsUmaskAndFolder_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("folder");
        QTest::addColumn<int>("mode");
        QTest::newRow("umask 027, open folder") << 027 << 0755 << 0640;
        QTest::newRow("umask 022, folder open to all") << 022 << 0777 << 0644;
        QTest::newRow("umask 000, private folder") << 0 << 0700 << 0600;
        QTest::newRow("umask 000, folder read by the group") << 0 << 0750 << 0640;
        QTest::newRow("umask 000, folder of the group") << 0 << 0770 << 0660;
        QTest::newRow("umask 000, open folder") << 0 << 0755 << 0644;
        QTest::newRow("umask 002, private folder") << 002 << 0700 << 0600;
    }
    void newFileModeFollowsUmaskAndFolder()
    {
        QFETCH(int, umask);
        QFETCH(int, folder);
        QFETCH(int, mode);
        QTemporaryDir dir;
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), mode_t(folder)) == 0);
        const mode_t old = ::umask(mode_t(umask));
        const QString target = dir.filePath(QStringLiteral("new.ini"));
        WriteFileAtomic(target, "x");
        Write(dir.filePath(QStringLiteral("scratch")), "y");
        QVERIFY(KvReplaceFile(dir.filePath(QStringLiteral("scratch")), dir.filePath(QStringLiteral("other.csv"))));
        Write(dir.filePath(QStringLiteral("made.log")), "z");
        KvFitNewFileRights(dir.filePath(QStringLiteral("made.log")));
        ::umask(old);
        for (const char* name : {"new.ini", "other.csv", "made.log"})
            QVERIFY2(RightsOf(dir.filePath(QLatin1String(name))).Mode == mode,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(RightsOf(dir.filePath(QLatin1String(name))).Mode, 0, 8)));
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0700) == 0);
    }

    // Scratch files are named after their target and process; those of ended processes of this
    // user go, the rest stay.
    void staleScratchFilesGo()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("data.csv"));
        const QString own = KvScratchTemplate(target, QStringLiteral(".part"));
        QVERIFY(own.startsWith(dir.filePath(QStringLiteral(".data.csv.kvtmp-%1-")).arg(::getpid())));
        QVERIFY(own.endsWith(QStringLiteral("XXXXXX.part")));
        QCOMPARE(KvScratchTarget(dir.filePath(QStringLiteral(".data.csv.kvtmp-12-abcDEF.part"))), target);
        QCOMPARE(KvScratchTarget(dir.filePath(QStringLiteral(".data.csv.abcDEF.part"))), QString());

        // Process 999999 is above Linux's usual pid_max: none that lives.
        const QStringList stale{QStringLiteral(".data.csv.kvtmp-999999-abcDEF.part"), QStringLiteral(".data.csv.kvtmp-999999-x1y2z3"),
                                // a scratch name made from a scratch name
                                QStringLiteral("..data.csv.kvtmp-999999-abcDEF.kvtmp-999999-x1y2z3")};
        const QStringList kept{QStringLiteral(".data.csv.kvtmp-%1-abcDEF.part").arg(::getpid()), // a living process
                               QStringLiteral("..data.csv.kvtmp-%1-abcDEF.kvtmp-999999-x1y2z3").arg(::getpid()),
                               QStringLiteral("..other.csv.kvtmp-999999-abcDEF.kvtmp-999999-x1y2z3"),
                               QStringLiteral(".other.csv.kvtmp-999999-abcDEF.part"),            // another target's
                               QStringLiteral(".data.csv.999999.part"),                           // not a scratch name
                               QStringLiteral("data.csv")};
        for (const QString& n : stale + kept)
            Write(dir.filePath(n), QByteArray());
        if (::geteuid() == 0) { // another user's stays too
            Write(dir.filePath(QStringLiteral(".data.csv.kvtmp-999998-abcDEF.part")), QByteArray());
            QVERIFY(::chown(QFile::encodeName(dir.filePath(QStringLiteral(".data.csv.kvtmp-999998-abcDEF.part"))).constData(), 65534, 65534) == 0);
        }
        QCOMPARE(KvRemoveStaleScratch(target), 3);
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral(".data.csv.kvtmp-999998-abcDEF.part"));
        QStringList expected = kept;
        expected.sort();
        left.sort();
        QCOMPARE(left, expected);
    }

    void readOnlyFiles()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath(QStringLiteral("out.rtf"));
        QVERIFY(!KvIsReadOnlyFile(f)); // a missing file can be written
        Write(f, "x");
        QVERIFY(!KvIsReadOnlyFile(f));
        QVERIFY(::chmod(QFile::encodeName(f).constData(), 0444) == 0);
        QVERIFY(KvIsReadOnlyFile(f));
    }
};

QTEST_GUILESS_MAIN(TFileReplaceTest)
#include "tst_filereplace.moc"
