// Every settings and data file writer on a disk that fills up mid-write: the write is reported
// and the old file stays as it was. The disk is made "full" for this process by a file size limit
// (RLIMIT_FSIZE), so write() fails with EFBIG exactly where a full disk answers ENOSPC; and, where
// the system allows a file system of a test's own, on a disk that is really full, where every
// writer names the cause in the same words.
#include "Common/KvBitmapsBin.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/bde/Session.h"
#include "fixtures/AccessFixtures.h"
#include "framework/db/access/AccessConverter.h"
#include "framework/text/TextFile.h"
#include "framework/testsupport/FullDisk.h"
#include "framework/testsupport/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <signal.h>
#include <sys/resource.h>

namespace {

// Files written while one is alive may not grow past `limit` bytes.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit r = FOld;
        r.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        signal(SIGXFSZ, FOldHandler);
    }

private:
    rlimit FOld{};
    sighandler_t FOldHandler = nullptr;
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using TWriter = std::function<void(const QString& path)>;

} // namespace

Q_DECLARE_METATYPE(TWriter)

class TestFullDisk : public QObject {
    Q_OBJECT
private slots:
    void writeFailsAndKeepsOldFile_data() { Writers(); }
    void fullDiskIsNamed_data()
    {
        Writers();
        // The conversion of an MS Access file writes a new SQLite database.
        QTest::newRow("TAccessConverter::ConvertFile") << TWriter([](const QString& p) {
            QFile::remove(p);
            TAccessConverter::ConvertFile(KvAccessFixture(QStringLiteral("DateTestDatabase.mdb")), p);
        });
    }

    void writeFailsAndKeepsOldFile()
    {
        QFETCH(TWriter, writer);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("target.dat"));
        const QByteArray old("old contents\r\n");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        bool raised = false;
        {
            TFileSizeLimit full(64);
            try {
                writer(path);
            } catch (const std::exception&) {
                raised = true;
            }
        }
        QVERIFY2(raised, "a failed write must be reported");
        QCOMPARE(ReadAll(path), old);
        // No temporary file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("target.dat")});

        // With room on the disk the same writer replaces the file.
        writer(path);
        QVERIFY(ReadAll(path) != old);
        QVERIFY(!ReadAll(path).isEmpty());
    }

    // On a disk with no room left each writer says so in the same words, names its file, keeps
    // the old one and leaves nothing beside it.
    void fullDiskIsNamed()
    {
        QFETCH(TWriter, writer);
        if (QByteArray(QTest::currentDataTag()).startsWith("TAccessConverter"))
            KV_NEED_ACCESS_FIXTURES();
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/target.dat");
        const QByteArray old("old contents\r\n");
        const TFullDiskRun run = KvRunOnFullDisk(
            folder,
            [&] {
                QFile f(path);
                if (f.open(QIODevice::WriteOnly))
                    f.write(old);
            },
            [&] {
                QString message = QStringLiteral("no error");
                try {
                    writer(path);
                } catch (const std::exception& e) {
                    message = KvDescribeException(e);
                }
                QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
                left.removeAll(QStringLiteral(".kv-filler"));
                const bool kept = !QFile::exists(path) || ReadAll(path) == old;
                return message + QLatin1Char('\n') + (kept ? QStringLiteral("kept") : QStringLiteral("changed")) + QLatin1Char('\n')
                       + left.join(QLatin1Char(' '));
            });
        if (!run.Ran)
            QSKIP(qPrintable(run.Why));
        const QStringList answer = run.Result.split(QLatin1Char('\n'));
        QCOMPARE(answer.size(), 3);
        QVERIFY2(answer[0].contains(QStringLiteral("Недостаточно места на диске")), qPrintable(answer[0]));
        QVERIFY2(answer[0].contains(QStringLiteral("full/target.dat")), qPrintable(answer[0])); // the file, not a temporary
        QCOMPARE(answer[1], QStringLiteral("kept"));
        QVERIFY2(answer[2].isEmpty() || answer[2] == QLatin1String("target.dat"), qPrintable(answer[2]));
        QCOMPARE(QString::fromUtf8(run.Stderr), QString());
    }

private:
    static void Writers()
    {
        QTest::addColumn<TWriter>("writer");
        // Each writer writes well under 16 KB (what QSaveFile keeps in its buffer until commit)
        // and well over the 64 bytes the disk still takes.
        QTest::newRow("WriteTextFile") << TWriter([](const QString& p) {
            WriteTextFile(p, QStringLiteral("[Раздел]\nКлюч=%1\n").arg(QString(500, QLatin1Char('x'))));
        });
        QTest::newRow("WriteFileAtomic") << TWriter([](const QString& p) { WriteFileAtomic(p, QByteArray(900, 'b')); });
        QTest::newRow("TKvIniFile::UpdateFile") << TWriter([](const QString& p) {
            TKvIniFile ini(p);
            for (int i = 0; i < 40; ++i)
                ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("Key%1").arg(i), QStringLiteral("value"));
            ini.UpdateFile();
        });
        QTest::newRow("TClientDataSet::SaveToFile") << TWriter([](const QString& p) {
            TClientDataSet ds;
            ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 100);
            ds.CreateDataSet();
            for (int i = 0; i < 20; ++i)
                ds.AppendRecord({QStringLiteral("Запись %1").arg(i)});
            ds.SaveToFile(p);
        });
        QTest::newRow("TSession::SaveConfigFile") << TWriter([](const QString& p) {
            qputenv("KV_BDE_CONFIG", QFile::encodeName(p));
            Session().Reload();
            for (int i = 0; i < 10; ++i)
                Session().AddAlias(QStringLiteral("ALIAS%1").arg(i), QStringLiteral("STANDARD"),
                                   {QStringLiteral("PATH=/srv/zentrel/data/%1").arg(i)});
            Session().SaveConfigFile();
        });
        QTest::newRow("TKvBitmapsBin::SaveToFile") << TWriter([](const QString& p) {
            TKvBitmapsBin bin;
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(Qt::red);
            bin.AddPicture(QStringLiteral("red"), image);
            bin.SaveToFile(p);
        });
        // A picture saved to a file (the chart's picture, the picture store's export).
        for (const char* format : {"BMP", "JPEG"})
            QTest::newRow(qPrintable(QStringLiteral("KvSaveImageFile %1").arg(QLatin1String(format))))
                << TWriter([format](const QString& p) {
                       QImage image(64, 64, QImage::Format_RGB32);
                       for (int y = 0; y < 64; ++y)
                           for (int x = 0; x < 64; ++x)
                               image.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 0xFF));
                       KvSaveImageFile(p, image, format, 90);
                   });
    }
};

QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
