#include "framework/platform/Paths.h"
#include "framework/testsupport/ConfigFolderBuilder.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/StringList.h"

#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

static QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class TestConfigFolderBuilder : public QObject {
    Q_OBJECT
private slots:
    void writesCp1251WithCrLf()
    {
        QTemporaryDir dir;
        TConfigFolderBuilder cfg(dir.path());
        cfg.File("Remote.INI").Section("Main").Key("Caption", "Склад").Section("Empty");
        cfg.File("Forms/Клиенты.FRM").Text("a\nб").Bytes(QByteArray("\x00\xFF", 2));
        cfg.File("utf.txt").Utf8().Line("Я");
        const QString root = cfg.Write();
        QCOMPARE(Bytes(root + "Remote.INI"), QByteArray("[Main]\r\nCaption=\xD1\xEA\xEB\xE0\xE4\r\n\r\n[Empty]\r\n"));
        QCOMPARE(Bytes(root + "Forms/Клиенты.FRM"), QByteArray("a\r\n\xE1\x00\xFF", 6));
        QCOMPARE(Bytes(root + "utf.txt"), QByteArray("\xD0\xAF\r\n"));
        // The program finds the files whatever case it asks in.
        TStringList ini;
        ini.LoadFromFile(KvResolvePath(root + "remote.ini"));
        QCOMPARE(ini.Values("caption"), QStringLiteral("Склад"));
        cfg.File("bad.ini").Line("日本");
        KV_EXPECT_THROW(cfg.Write(), EEncodingError, QStringLiteral("U+65E5"));
    }

    void sqliteDatabase()
    {
        QTemporaryDir dir;
        TConfigFolderBuilder cfg(dir.path());
        cfg.SqliteDatabase("db/data.db", "CREATE TABLE T (ID INTEGER, NAME TEXT); INSERT INTO T VALUES (1, 'Иван');"
                                         "INSERT INTO T VALUES (2, 'a;b');");
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(cfg.PathOf("db/data.db")).constData(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM T", -1, &st, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(st, 0), 2);
        sqlite3_finalize(st);
        sqlite3_close(db);
        KV_EXPECT_THROW(cfg.SqliteDatabase("x.db", "CREATE TABL"), EKvException, QStringLiteral("sqlite x.db"));
    }
};

QTEST_GUILESS_MAIN(TestConfigFolderBuilder)
#include "tst_configfolderbuilder.moc"
