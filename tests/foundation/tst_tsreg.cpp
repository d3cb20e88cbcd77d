// The registry settings store kept in per-user ini files.
#include "foundation/TsReg.h"
#include "framework/core/Graphics.h"
#include "framework/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

class TstTsReg : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;

    TTsRegistry Search()
    {
        TTsRegistry r;
        r.PackageName = QStringLiteral("Common");
        r.AppName = QStringLiteral("Search");
        return r;
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", FDir.path().toUtf8());
    }

    void keysAndFiles()
    {
        TTsRegistry r = Search();
        QCOMPARE(r.GetPackagePathKey(), QStringLiteral("\\Software\\Tessarine\\Common"));
        QCOMPARE(r.GetAppPathKey(), QStringLiteral("\\Software\\Tessarine\\Common\\Search"));
        QCOMPARE(r.AppKeyFile(), FDir.path() + QStringLiteral("/Tessarine/Common/Search.ini"));
        QCOMPARE(r.HistoryMaxCount, 10);
        QCOMPARE(r.IconNum, QLatin1Char('1'));
        r.AppName = QStringLiteral("../x");
        QVERIFY(r.AppKeyFile().startsWith(FDir.path() + QStringLiteral("/Tessarine/Common/")));
        QVERIFY(!r.AppKeyFile().contains(QStringLiteral("/../")));
    }

    void valuesRoundTrip()
    {
        TTsRegistry r = Search();
        r.WriteString(QStringLiteral("LastValue"), QStringLiteral("Иванов 'И.И.'"));
        r.WriteInteger(QStringLiteral("Condition"), 3);
        r.WriteBool(QStringLiteral("CaseInsensitive"), true);
        TTsRegistry again = Search();
        QCOMPARE(again.ReadString(QStringLiteral("LastValue"), QString()), QStringLiteral("Иванов 'И.И.'"));
        QCOMPARE(again.ReadInteger(QStringLiteral("Condition"), 0), 3);
        QCOMPARE(again.ReadBool(QStringLiteral("CaseInsensitive"), false), true);
        QCOMPARE(again.ReadString(QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(again.ReadInteger(QStringLiteral("LastValue"), -1), -1);
    }

    // The key's file and the folders made for it are the user's alone, whatever the umask.
    void keyFileIsPrivateUnderAnyUmask()
    {
        TTsRegistry r;
        r.PackageName = QStringLiteral("Private");
        r.AppName = QStringLiteral("Export");
        const mode_t old = ::umask(0);
        r.WriteString(QStringLiteral("Format"), QStringLiteral("CSV"));
        ::umask(old);
        QCOMPARE(TTsRegistry(r).ReadString(QStringLiteral("Format"), QString()), QStringLiteral("CSV"));
        for (const QString& path : {r.AppKeyFile(), QFileInfo(r.AppKeyFile()).absolutePath()}) {
            struct stat st {};
            QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
            QVERIFY2((st.st_mode & 077) == 0, qPrintable(QStringLiteral("%1 %2").arg(path).arg(st.st_mode & 0777, 0, 8)));
        }
    }

    // The key is a file here: reads give the defaults and leave no empty file behind; the first
    // write makes it.
    void readsLeaveNoKeyBehind()
    {
        TTsRegistry r;
        r.PackageName = QStringLiteral("Common");
        r.AppName = QStringLiteral("Fresh");
        QVERIFY(!QFile::exists(r.AppKeyFile()));
        QCOMPARE(r.ReadBool(QStringLiteral("X"), true), true);
        QCOMPARE(r.ReadInteger(QStringLiteral("X"), 7), 7);
        QCOMPARE(r.ReadString(QStringLiteral("X"), QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY(!QFile::exists(r.AppKeyFile()));
        r.WriteInteger(QStringLiteral("X"), 8);
        QCOMPARE(r.ReadInteger(QStringLiteral("X"), 7), 8);
    }

    void namesAreRequired()
    {
        TTsRegistry r;
        r.PackageName = QStringLiteral("Common");
        KV_EXPECT_THROW(r.ReadString(QStringLiteral("X"), QString()), Exception,
                        QStringLiteral("Необходимо название приложения (AppName)!"));
        r.PackageName = QStringLiteral("  ");
        r.AppName = QStringLiteral("Search");
        KV_EXPECT_THROW(r.WriteInteger(QStringLiteral("X"), 1), Exception,
                        QStringLiteral("Необходимо название пакета (PackageName)!"));
        KV_EXPECT_THROW(r.ApplicationByExt(), Exception, QStringLiteral("Необходимо указать расширение (ExtName)!"));
    }

    void itemLists_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QStringList() << "()";
        QTest::newRow("plain") << QStringList({"Arial", "-16777208", "204"}) << "(Arial;-16777208;204)";
        QTest::newRow("quoted face") << QStringList({"MS Sans Serif", "1"}) << "(\"MS Sans Serif\";1)";
        QTest::newRow("inner quotes and semicolon") << QStringList({"a\"b;c", "2"}) << "(\"a\"\"b;c\";2)";
    }
    void itemLists()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QCOMPARE(TTsRegistry::CollectParams(items), text);
        QStringList parsed{QStringLiteral("old")};
        TTsRegistry::ParseParams(text, &parsed);
        QCOMPARE(parsed, items);
    }

    void parseParamsEdges()
    {
        QStringList l{QStringLiteral("keep")};
        TTsRegistry::ParseParams(QStringLiteral("no brackets"), &l);
        QCOMPARE(l, QStringList(QStringLiteral("keep")));
        TTsRegistry::ParseParams(QString(), &l);
        QCOMPARE(l, QStringList(QStringLiteral("keep")));
        TTsRegistry::ParseParams(QStringLiteral("(x)"), nullptr);
    }

    // Outside quotes a blank ends an item as ";" does; blanks before an item, and between an
    // item and its ";", make no item of their own.
    void parseParamsBlanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("blank between") << "(a b;c)" << QStringList({"a", "b", "c"});
        QTest::newRow("leading blanks") << "(  a b;  c)" << QStringList({"a", "b", "c"});
        QTest::newRow("blanks before the separator") << "(a  ;c)" << QStringList({"a", "c"});
        QTest::newRow("unquoted face name") << "(MS Sans Serif;-16777208;204;8;3)"
                                            << QStringList({"MS", "Sans", "Serif", "-16777208", "204", "8", "3"});
        QTest::newRow("quoted item, then a word") << "(\"a b\" c;d)" << QStringList({"a b", "c", "d"});
        QTest::newRow("empty between separators") << "(a;;c)" << QStringList({"a", "", "c"});
        QTest::newRow("separator at the end") << "(a;)" << QStringList({"a", ""});
        QTest::newRow("blanks only") << "(   )" << QStringList();
    }
    void parseParamsBlanks()
    {
        QFETCH(QString, text);
        QStringList parsed{QStringLiteral("old")};
        TTsRegistry::ParseParams(text, &parsed);
        QTEST(parsed, "items");
    }

    void fonts()
    {
        TFont f;
        f.Name = QStringLiteral("MS Sans Serif");
        f.Color = -16777208;
        f.Charset = 204;
        f.Size = 8;
        f.Style = fsBold | fsItalic;
        QCOMPARE(TTsRegistry::FontToString(f), QStringLiteral("(\"MS Sans Serif\";-16777208;204;8;3)"));
        TTsRegistry r = Search();
        r.SaveFont(QStringLiteral("Font"), f);
        TFont back;
        r.LoadFont(QStringLiteral("Font"), back);
        QVERIFY(back == f);

        // Two items: the face and the colour; the rest of the font stays.
        TFont partial;
        partial.Size = 14;
        partial.Charset = 0;
        TTsRegistry::StringToFont(QStringLiteral("(Arial;255)"), partial);
        QCOMPARE(partial.Name, QStringLiteral("Arial"));
        QCOMPARE(partial.Color, 255);
        QCOMPARE(partial.Size, 14);
        QCOMPARE(partial.Charset, 0);
        TTsRegistry::StringToFont(QStringLiteral("(Tahoma;x;1;2;3)"), partial);
        QCOMPARE(partial.Name, QStringLiteral("Tahoma"));
        QCOMPARE(partial.Color, 255);
        TFont untouched = partial;
        r.LoadFont(QStringLiteral("NoFont"), untouched);
        QVERIFY(untouched == partial);
    }

    void haveParam()
    {
        // The test runner's own arguments never hold such a switch.
        QVERIFY(!HaveParam(QStringLiteral("AUTOWRITELOC")));
        const QStringList args{QStringLiteral("/autowriteloc"), QStringLiteral("platform"), QStringLiteral("/autowriteloc")};
        QVERIFY(HaveParam(QStringLiteral("AUTOWRITELOC"), args));
        QVERIFY(!HaveParam(QStringLiteral("AUTOWRITE"), args));
        QVERIFY(!HaveParam(QStringLiteral("AUTOWRITELOC"), {QStringLiteral("/autowriteloc")})); // the program itself
    }
};

QTEST_GUILESS_MAIN(TstTsReg)
#include "tst_tsreg.moc"
