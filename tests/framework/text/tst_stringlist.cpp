#include "framework/testsupport/TestSupport.h"
#include "framework/text/StringList.h"
#include "framework/text/TextCompare.h"
#include "framework/text/TextFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

static QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

static void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TestStringList : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("lf with final end") << "a\nb\n" << QStringList{"a", "b"};
        QTest::newRow("lone cr makes lines") << "a\r\rb" << QStringList{"a", "", "b"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("only a break") << "\r\n" << QStringList{""};
        QTest::newRow("blank lines kept") << "x\r\n\r\ny" << QStringList{"x", "", "y"};
        QTest::newRow("lf cr ends two lines") << "a\n\rb" << QStringList{"a", "", "b"};
        QTest::newRow("final lone cr") << "a\r" << QStringList{"a"};
        QTest::newRow("blank lines at the end") << "a\n\n\n" << QStringList{"a", "", ""};
    }
    void text()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        TStringList list;
        list.SetText(text);
        QCOMPARE(list.ToStringList(), lines);
        // Text ends every line with CR LF, and reads back the same.
        TStringList again;
        again.SetText(list.Text());
        QCOMPARE(again.ToStringList(), lines);
        QCOMPARE(TStringList(QStringList{"a", "b"}).Text(), QStringLiteral("a\r\nb\r\n"));
    }

    // The free function splits a text by the same rules as SetText.
    void splitLines_data() { text_data(); }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(SplitLines(text), lines);
    }

    void valuesAndNames()
    {
        TStringList list;
        list.SetText(QStringLiteral("Name=Иван\r\nage=5\r\nплain\r\nПуть=C:\\a=b"));
        QCOMPARE(list.Values("NAME"), QStringLiteral("Иван"));
        QCOMPARE(list.Values("путь"), QStringLiteral("C:\\a=b")); // only the first "=" separates
        QCOMPARE(list.Values("missing"), QString());
        QCOMPARE(list.Names(2), QString()); // a line without "=" has no name
        QCOMPARE(list.Names(3), QStringLiteral("Путь"));
        QCOMPARE(list.ValueFromIndex(1), QStringLiteral("5"));
        list.SetValues("AGE", "6");
        QCOMPARE(list.Strings(1), QStringLiteral("AGE=6")); // the line takes the name as given, in place
        list.SetValues("age", "");
        QCOMPARE(list.IndexOfName("age"), -1);
        list.SetValues("new", "x");
        QCOMPARE(list.Strings(list.Count() - 1), QStringLiteral("new=x"));
        list.SetCaseSensitive(true);
        QCOMPARE(list.Values("NAME"), QString());
    }

    void search()
    {
        TStringList list(QStringList{"Привет", "ёлка", "World"});
        QCOMPARE(list.IndexOf("ПРИВЕТ"), 0);
        QCOMPARE(list.IndexOf("ЁЛКА"), 1);
        QCOMPARE(list.IndexOf("елка"), -1); // ё is its own letter
        QCOMPARE(list.IndexOf("world"), 2);
        list.SetCaseSensitive(true);
        QCOMPARE(list.IndexOf("ПРИВЕТ"), -1);
        QCOMPARE(list.IndexOf("Привет"), 0);
    }

    void sorted_data()
    {
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<QStringList>("result");
        // The collator sorts ё with е (by the letters after it).
        const QStringList base{"Арбуз", "дом", "ёж", "Ель", "яблоко"};
        QTest::newRow("ignore") << int(dupIgnore) << base;
        QTest::newRow("accept") << int(dupAccept) << QStringList{"Арбуз", "дом", "ёж", "Ель", "ель", "яблоко"};
        QTest::newRow("error") << int(dupError) << QStringList{};
    }
    void sorted()
    {
        QFETCH(int, duplicates);
        QFETCH(QStringList, result);
        TStringList list;
        list.SetDuplicates(TDuplicates(duplicates));
        list.SetSorted(true);
        auto fill = [&] {
            for (const char* s : {"яблоко", "Арбуз", "ёж", "дом", "Ель", "ель"})
                list.Add(QString::fromUtf8(s));
        };
        if (duplicates == dupError) {
            KV_EXPECT_THROW(fill(), EKvException, QStringLiteral("Список не допускает дубликатов"));
            return;
        }
        fill();
        QCOMPARE(list.ToStringList(), result);
        int index = -1;
        QVERIFY(list.Find("ДОМ", index));
        QCOMPARE(index, 1);
        QVERIFY(!list.Find("жук", index));
        QCOMPARE(list.Strings(index - 1).toLower(), QStringLiteral("ель")); // where it would go
        QCOMPARE(list.IndexOf("ЯБЛОКО"), list.Count() - 1);
        KV_EXPECT_THROW(list.Insert(0, "x"), EKvException, QStringLiteral("сортированного списка"));
        KV_EXPECT_THROW(list.Exchange(0, 1), EKvException, QStringLiteral("сортированного списка"));
    }

    void sortingAnUnsortedList()
    {
        TStringList list(QStringList{"b", "B", "a", "Б", "б", "A"});
        list.SetCaseSensitive(true);
        list.SetSorted(true);
        QCOMPARE(list.Count(), 6); // case-sensitive: nothing is a duplicate
        QCOMPARE(list.IndexOf("B") - list.IndexOf("b"), 1);
        QCOMPARE(list.IndexOf("Б") - list.IndexOf("б"), 1);
        QCOMPARE(list.IndexOf("A") - list.IndexOf("a"), 1);
        QVERIFY(list.IndexOf("A") < list.IndexOf("b"));
        list.SetSorted(false);
        list.CustomSort([](const TStringList& l, int a, int b) { return l.Strings(b).compare(l.Strings(a)); });
        QCOMPARE(list.Strings(0), QStringLiteral("б"));
    }

    void commaText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("written"); // what CommaText gives back
        QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"} << "a,b,c";
        QTest::newRow("quoted with blanks") << "a, \"b c\" ,d" << QStringList{"a", "b c", "d"} << "a,\"b c\",d";
        QTest::newRow("blank separates") << "a b" << QStringList{"a", "b"} << "a,b";
        QTest::newRow("doubled quote") << "\"d\"\"e\"" << QStringList{"d\"e"} << "\"d\"\"e\"";
        QTest::newRow("trailing comma") << "a," << QStringList{"a", ""} << "a,";
        QTest::newRow("empty middle") << "a,,b" << QStringList{"a", "", "b"} << "a,,b";
        QTest::newRow("single empty item") << "\"\"" << QStringList{""} << "\"\"";
        QTest::newRow("cyrillic") << "Иван,\"Пётр Первый\"" << QStringList{"Иван", "Пётр Первый"} << "Иван,\"Пётр Первый\"";
        QTest::newRow("empty") << "" << QStringList{} << "";
    }
    void commaText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QFETCH(QString, written);
        TStringList list;
        list.SetCommaText(text);
        QCOMPARE(list.ToStringList(), items);
        QCOMPARE(list.CommaText(), written);
    }

    // Whatever the items hold, CommaText reads back as the same list (and so does a strict
    // DelimitedText with another delimiter and quote).
    void delimitedTextRoundTrips()
    {
        const QString alphabet = QString::fromUtf16(u"a ,\"\t\u044F;'\0", 9);
        QRandomGenerator rng(20240115);
        for (int round = 0; round < 3000; ++round) {
            QStringList items;
            const int count = rng.bounded(6);
            for (int i = 0; i < count; ++i) {
                QString item;
                const int len = rng.bounded(5);
                for (int j = 0; j < len; ++j)
                    item += alphabet.at(rng.bounded(alphabet.size()));
                items << item;
            }
            TStringList list(items);
            TStringList back;
            back.SetCommaText(list.CommaText());
            QVERIFY2(back.ToStringList() == items, qPrintable("CommaText " + list.CommaText()));

            list.SetDelimiter(QLatin1Char(';'));
            list.SetQuoteChar(QLatin1Char('\''));
            list.SetStrictDelimiter(rng.bounded(2) == 1);
            TStringList strict;
            strict.SetDelimiter(QLatin1Char(';'));
            strict.SetQuoteChar(QLatin1Char('\''));
            strict.SetStrictDelimiter(list.StrictDelimiter());
            strict.SetDelimitedText(list.DelimitedText());
            QVERIFY2(strict.ToStringList() == items, qPrintable("DelimitedText " + list.DelimitedText()));
        }
    }

    void delimitedText()
    {
        TStringList list;
        list.SetDelimiter(QLatin1Char(';'));
        list.SetStrictDelimiter(true);
        list.SetDelimitedText("a b;c;;\"x;y\"");
        QCOMPARE(list.ToStringList(), QStringList({"a b", "c", "", "x;y"}));
        QCOMPARE(list.DelimitedText(), QStringLiteral("a b;c;;\"x;y\""));
        // CommaText leaves the list's own delimiter alone.
        list.SetCommaText("1,2");
        QCOMPARE(list.Delimiter(), QLatin1Char(';'));
        QCOMPARE(list.DelimitedText(), QStringLiteral("1;2"));
    }

    void objects()
    {
        TStringList list;
        auto* keep = new QObject(this);
        auto* gone = new QObject;
        list.AddObject("keep", keep);
        list.AddObject("gone", gone);
        list.AddData("data", 42);
        QCOMPARE(list.IndexOfObject(gone), 1);
        delete gone;
        QCOMPARE(list.Objects(0), keep);
        QCOMPARE(list.Objects(1), nullptr); // a destroyed object is not left dangling
        QCOMPARE(list.Data(2).toInt(), 42);
        KV_EXPECT_THROW(list.Objects(3), EKvException, QStringLiteral("Индекс списка вне границ (3)"));
        KV_EXPECT_THROW(list.Delete(-1), EKvException, QStringLiteral("Индекс списка вне границ"));
    }

    void changeEvents()
    {
        TStringList list;
        int changes = 0;
        list.OnChange = [&](QObject*) { ++changes; };
        list.SetText("a\r\nb\r\nc");
        QCOMPARE(changes, 1);
        list.Add("d");
        list.Delete(0);
        QCOMPARE(changes, 3);
    }

    void filesThroughTheCodec()
    {
        QVERIFY(FDir.isValid());
        const QString path = FDir.filePath("list.txt");
        TStringList list(QStringList{"Привет", "мир"});
        list.SaveToFile(path);
        QCOMPARE(ReadBytes(path), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xEC\xE8\xF0\r\n"));
        TStringList back;
        back.LoadFromFile(path);
        QCOMPARE(back.ToStringList(), list.ToStringList());

        // A character the code page cannot hold: an error naming the file, the old file intact.
        TStringList bad(QStringList{"日本"});
        KV_EXPECT_THROW(bad.SaveToFile(path), EEncodingError, QStringLiteral("windows-1251"));
        QCOMPARE(ReadBytes(path), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xEC\xE8\xF0\r\n"));

        bad.SaveToFile(path, teUtf8);
        QCOMPARE(ReadBytes(path), QByteArray("\xE6\x97\xA5\xE6\x9C\xAC\r\n"));
    }

    void textFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("text");
        QTest::newRow("cp1251") << QByteArray("\xC0\xE1\r\n") << int(teCp1251) << QStringLiteral("Аб\r\n");
        QTest::newRow("utf8") << QByteArray("\xD0\x90\xD0\xB1") << int(teUtf8) << QStringLiteral("Аб");
        QTest::newRow("bom means utf8") << QByteArray("\xEF\xBB\xBF\xD0\x90") << int(teCp1251) << QStringLiteral("А");
        QTest::newRow("line ends kept") << QByteArray("a\nb\r") << int(teCp1251) << QStringLiteral("a\nb\r");
        QTest::newRow("nul byte") << QByteArray("a\0b", 3) << int(teCp1251) << QString::fromUtf16(u"a\0b", 3);
    }
    void textFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(QString, text);
        const QString path = FDir.filePath("in.txt");
        WriteBytes(path, bytes);
        QCOMPARE(ReadTextFile(path, TTextEncoding(encoding)), text);
    }

    void writeTextFile()
    {
        const QString path = FDir.filePath("out.txt");
        WriteTextFile(path, QStringLiteral("а\nб\r\nв\rг"));
        QCOMPARE(ReadBytes(path), QByteArray("\xE0\r\n\xE1\r\n\xE2\r\n\xE3"));
        KV_EXPECT_THROW(ReadTextFile(FDir.filePath("missing.txt")), EKvException, QStringLiteral("Не удалось прочитать файл"));
        KV_EXPECT_THROW(WriteTextFile(FDir.filePath("no/such/dir/x.txt"), "x"), EKvException,
                        QStringLiteral("Не удалось записать файл"));
    }

    void compareText_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("text"); // KvCompareText
        QTest::addColumn<int>("str");  // KvCompareStr
        QTest::newRow("case only") << "Ёлка" << "ёЛКА" << 0 << 1;
        QTest::newRow("alphabet not code order") << "абв" << "Где" << -1 << -1;
        QTest::newRow("yo sorts with ye") << "ёж" << "ель" << -1 << -1;
        QTest::newRow("yo differs from ye") << "ёлка" << "елка" << 1 << 1;
        QTest::newRow("yo before zhe") << "ёж" << "жук" << -1 << -1;
        QTest::newRow("equal") << "x" << "x" << 0 << 0;
        QTest::newRow("prefix first") << "дом" << "домик" << -1 << -1;
    }
    void compareText()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, text);
        QFETCH(int, str);
        QCOMPARE(KvCompareText(a, b), text);
        QCOMPARE(KvCompareText(b, a), -text);
        QCOMPARE(KvCompareStr(a, b) == 0, str == 0);
        if (str != 0 && text != 0)
            QCOMPARE(KvCompareStr(a, b), str);
        QCOMPARE(KvSameTextNoCase(a, b), text == 0);
    }
};

QTEST_GUILESS_MAIN(TestStringList)
#include "tst_stringlist.moc"
