// The settings file: text form, escapes, value forms, lists, counters, lifecycle and damaged files.
#include "foundation/KvIniFile.h"
#include "framework/core/Graphics.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"
#include "framework/text/FormatSettings.h"
#include "framework/text/StringList.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Cp(const QString& text)
{
    return TCp1251::Encode(text);
}

} // namespace

class TstKvIniFile : public QObject {
    Q_OBJECT

private:
    QTemporaryDir FDir;
    QString Path(const QString& name) const { return FDir.filePath(name); }

private slots:
    // A canonical file is written back byte for byte: CR LF, an empty line after each
    // section, key order, escape tokens, Cyrillic text.
    void canonicalFileRoundTrips()
    {
        const QString text = QStringLiteral(
            "[DATASOURCE]\r\n"
            "Caption=Справочник<SPACE_0032>контрагентов\r\n"
            "SQL=SELECT<SPACE_0032>*<RETURN_0013>FROM<SPACE_0032>CLIENTS<RETURN_0013>WHERE<SPACE_0032>NAME<SPACE_0032>="
            "<SPACE_0032><QUOTE_0027>Иванов<QUOTE_0027>\r\n"
            "Hint=<SPACE_0032><SPACE_0032>отступ<TAB_0015>и<SPACE_0032><QUOTE_0022>кавычки<QUOTE_0022>\r\n"
            "Count=12\r\n"
            "\r\n"
            "[Пустая]\r\n"
            "\r\n"
            "[LIST]\r\n"
            "Items_Lines=2\r\n"
            "Items=\r\n"
            "Items_Line_0=первая\r\n"
            "Items_Line_1=вторая<SPACE_0032>строка\r\n"
            "\r\n");
        const QString path = Path(QStringLiteral("canonical.ini"));
        WriteBytes(path, Cp(text));
        {
            TKvIniFile ini(path);
            QCOMPARE(ini.ReadString(QStringLiteral("DATASOURCE"), QStringLiteral("SQL"), QString()),
                     QStringLiteral("SELECT *\r\nFROM CLIENTS\r\nWHERE NAME = 'Иванов'"));
            QCOMPARE(ini.ReadString(QStringLiteral("datasource"), QStringLiteral("hint"), QString()),
                     QStringLiteral("  отступ\tи \"кавычки\""));
            QCOMPARE(ini.ReadStrings(QStringLiteral("LIST"), QStringLiteral("Items")),
                     QStringList({QStringLiteral("первая"), QStringLiteral("вторая строка")}));
            // Rewriting every value with what it read changes nothing in the file.
            ini.WriteString(QStringLiteral("DATASOURCE"), QStringLiteral("SQL"),
                            ini.ReadString(QStringLiteral("DATASOURCE"), QStringLiteral("SQL"), QString()));
            ini.WriteInteger(QStringLiteral("DATASOURCE"), QStringLiteral("Count"), 12);
            QVERIFY(ini.Updating());
        }
        QCOMPARE(ReadBytes(path), Cp(text));
    }

    // Writing through the API produces the documented text.
    void writesDocumentedText()
    {
        TKvIniFile ini(QString{});
        ini.WriteString(QStringLiteral("A"), QStringLiteral("Name"), QStringLiteral("два слова"));
        ini.WriteString(QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("A"), QStringLiteral("Other"), QStringLiteral(" край "));
        ini.WriteString(QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("иначе")); // replaced in place
        ini.WriteBool(QStringLiteral("B"), QStringLiteral("Flag"), true);
        QCOMPARE(ini.ImageText(), QStringLiteral("[A]\r\nName=иначе\r\nOther=<SPACE_0032>край<SPACE_0032>\r\n\r\n"
                                                 "[B]\r\nX=1\r\nFlag=1\r\n\r\n"));
    }

    void escapes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("plain") << "abc" << "abc" << "abc";
        QTest::newRow("two words") << "a b" << "a<SPACE_0032>b" << "a b";
        QTest::newRow("outer blanks") << "  x  " << "<SPACE_0032><SPACE_0032>x<SPACE_0032><SPACE_0032>" << "  x  ";
        QTest::newRow("apostrophe") << "O'Hara" << "O<QUOTE_0027>Hara" << "O'Hara";
        QTest::newRow("double quote") << "\"q\"" << "<QUOTE_0022>q<QUOTE_0022>" << "\"q\"";
        QTest::newRow("tab") << "a\tb" << "a<TAB_0015>b" << "a\tb";
        QTest::newRow("crlf") << "a\r\nb" << "a<RETURN_0013>b" << "a\r\nb";
        // A lone line break would split the stored line; it is kept as a line break.
        QTest::newRow("lone lf") << "a\nb" << "a<RETURN_0013>b" << "a\r\nb";
        QTest::newRow("lone cr") << "a\rb" << "a<RETURN_0013>b" << "a\r\nb";
        QTest::newRow("token as text") << "<TAB_0015>" << "<TAB_0015>" << "\t";
        QTest::newRow("equals sign") << "a=b" << "a=b" << "a=b";
        QTest::newRow("empty") << "" << "" << "";
    }
    void escapes()
    {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(QString, readBack);
        const QString path = Path(QStringLiteral("escape.ini"));
        QFile::remove(path);
        {
            TKvIniFile ini(path);
            ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), value);
            QCOMPARE(ini.ReadSectionValues(QStringLiteral("S")), QStringList(QStringLiteral("K=") + stored));
        }
        TKvIniFile again(path);
        QCOMPARE(again.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("?")), readBack);
    }

    void defaultsAreUnescapedOnlyByReadString()
    {
        TKvIniFile ini(QString{});
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a<SPACE_0032>b")),
                 QStringLiteral("a b"));
        const QStringList lines{QStringLiteral("Name=x<SPACE_0032>y"), QStringLiteral("N=1")};
        QCOMPARE(TKvIniFile::ReadStringFromStrings(lines, QStringLiteral("name"), QString()), QStringLiteral("x y"));
        QCOMPARE(TKvIniFile::ReadStringFromStrings(lines, QStringLiteral("Name"), QString(), false),
                 QStringLiteral("x<SPACE_0032>y"));
        QCOMPARE(TKvIniFile::ReadStringFromStrings(lines, QStringLiteral("Nam"), QStringLiteral("d<SPACE_0032>")),
                 QStringLiteral("d<SPACE_0032>"));
        QCOMPARE(TKvIniFile::ReadIntegerFromStrings(lines, QStringLiteral("N"), 7), 1);
        QCOMPARE(TKvIniFile::ReadBoolFromStrings(lines, QStringLiteral("Missing"), true), true);
    }

    void integers_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "42" << 42;
        QTest::newRow("negative colour") << "-16777208" << -16777208;
        QTest::newRow("0x") << "0x1F" << 31;
        QTest::newRow("0X") << "0XfF" << 255;
        QTest::newRow("dollar") << "$10" << 16;
        QTest::newRow("hex full word") << "0xFFFFFFFF" << -1;
        QTest::newRow("prefix only") << "0x" << -99;
        QTest::newRow("text") << "abc" << -99;
        QTest::newRow("trailing text") << "12ab" << -99;
        QTest::newRow("empty") << "" << -99;
        QTest::newRow("max") << "2147483647" << 2147483647;
        QTest::newRow("min") << "-2147483648" << int(-2147483647 - 1);
        QTest::newRow("overflow") << "2147483648" << -99;
        QTest::newRow("hex overflow") << "0x100000000" << -99;
        QTest::newRow("float") << "1.5" << -99;
    }
    void integers()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        TKvIniFile ini(QString{});
        ini.WriteString(QStringLiteral("S"), QStringLiteral("I"), stored);
        QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("I"), -99), expected);
    }

    void booleansAndBinary()
    {
        TKvIniFile ini(QString{});
        ini.WriteBool(QStringLiteral("S"), QStringLiteral("T"), true);
        ini.WriteBool(QStringLiteral("S"), QStringLiteral("F"), false);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("Five"), QStringLiteral("5"));
        ini.WriteString(QStringLiteral("S"), QStringLiteral("Bad"), QStringLiteral("yes"));
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("T"), QString()), QStringLiteral("1"));
        QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("F"), true), false);
        QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Five"), false), true);
        QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Bad"), true), true);
        QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("Bad"), false), false);

        const QByteArray blob("\x00\x01\xAB\xFF", 4);
        ini.WriteBinaryStream(QStringLiteral("S"), QStringLiteral("Blob"), blob);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("Blob"), QString()), QStringLiteral("0001ABFF"));
        QCOMPARE(ini.ReadBinaryStream(QStringLiteral("S"), QStringLiteral("Blob")), blob);
    }

    void numbersAndDates()
    {
        TKvIniFile ini(QString{});
        ini.WriteFloat(QStringLiteral("S"), QStringLiteral("F"), 1.5);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("F"), QString()), QStringLiteral("1,5"));
        QCOMPARE(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("F"), 0), 1.5);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("Bad"), QStringLiteral("x1"));
        QCOMPARE(ini.ReadFloat(QStringLiteral("S"), QStringLiteral("Bad"), 7.0), 7.0);
        const TDateTime d = EncodeDate(2024, 3, 15);
        ini.WriteDate(QStringLiteral("S"), QStringLiteral("D"), d);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("D"), QString()), QStringLiteral("15.03.2024"));
        QCOMPARE(ini.ReadDate(QStringLiteral("S"), QStringLiteral("D"), 0), d);
        QCOMPARE(ini.ReadDate(QStringLiteral("S"), QStringLiteral("Bad"), -1), -1.0);
        const TDateTime dt = d + EncodeTime(10, 30, 0, 0);
        ini.WriteDateTime(QStringLiteral("S"), QStringLiteral("DT"), dt);
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("DT"), QString()), QStringLiteral("15.03.2024 10:30:00"));
        QVERIFY(qAbs(ini.ReadDateTime(QStringLiteral("S"), QStringLiteral("DT"), 0) - dt) < 1e-8);
        ini.WriteTime(QStringLiteral("S"), QStringLiteral("T"), EncodeTime(8, 5, 9, 0));
        QVERIFY(qAbs(ini.ReadTime(QStringLiteral("S"), QStringLiteral("T"), 0) - EncodeTime(8, 5, 9, 0)) < 1e-8);
        QCOMPARE(ini.ReadTime(QStringLiteral("S"), QStringLiteral("Bad"), 0.25), 0.25);
    }

    void stringListForms()
    {
        TKvIniFile ini(Path(QStringLiteral("forms.ini")));
        TStringList src(QStringList({QStringLiteral("a b"), QStringLiteral("c")}));
        ini.WriteStrings(QStringLiteral("S"), QStringLiteral("L"), &src, QStringLiteral("d"));
        TStringList dst(QStringList({QStringLiteral("old")}));
        ini.ReadFillStrings(QStringLiteral("S"), QStringLiteral("L"), &dst);
        QCOMPARE(dst.ToStringList(), src.ToStringList());
        ini.ReadFillStrings(QStringLiteral("S"), QStringLiteral("L"), nullptr);
        TStringList values;
        ini.ReadSectionValues(QStringLiteral("S"), &values);
        QCOMPARE(TKvIniFile::ReadStringFromStrings(&values, QStringLiteral("L_Line_0"), QString()), QStringLiteral("a b"));
        QCOMPARE(TKvIniFile::ReadIntegerFromStrings(&values, QStringLiteral("L_Lines"), 0), 2);
        QCOMPARE(TKvIniFile::ReadStringFromStrings(static_cast<const TStringList*>(nullptr), QStringLiteral("x"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    void fonts()
    {
        TKvIniFile ini(QString{});
        TFont f;
        f.Name = QStringLiteral("Times New Roman");
        f.Size = 12;
        f.Color = -16777208;
        f.Style = fsBold | fsUnderline;
        ini.WriteFont(QStringLiteral("S"), QStringLiteral("Grid"), f);
        QCOMPARE(ini.ReadSectionValues(QStringLiteral("S")),
                 QStringList({QStringLiteral("Grid_FontName=Times<SPACE_0032>New<SPACE_0032>Roman"),
                              QStringLiteral("Grid_FontStyle=fsbold,fsUnderLine,"), QStringLiteral("Grid_FontSize=12"),
                              QStringLiteral("Grid_FontColor=-16777208")}));
        TFont def;
        const TFont back = ini.ReadFont(QStringLiteral("S"), QStringLiteral("Grid"), def);
        QCOMPARE(back.Name, f.Name);
        QCOMPARE(back.Size, 12);
        QCOMPARE(back.Color, -16777208);
        QVERIFY(back.Style == (fsBold | fsUnderline));

        // No style stored over a bold default stays bold: styles are only added.
        ini.WriteFont(QStringLiteral("S"), QStringLiteral("Plain"), TFont());
        QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("Plain_FontStyle"), QStringLiteral("?")), QString());
        TFont bold;
        bold.Style = fsBold;
        QVERIFY(ini.ReadFont(QStringLiteral("S"), QStringLiteral("Plain"), bold).Style.testFlag(fsBold));
        // Style words compare with case; missing keys keep the font's own values.
        ini.WriteString(QStringLiteral("S"), QStringLiteral("Odd_FontStyle"), QStringLiteral("FSBOLD,fsitalic,"));
        TFont mine;
        mine.Size = 20;
        ini.ReadFillFont(QStringLiteral("S"), QStringLiteral("Odd"), &mine);
        QVERIFY(mine.Style == fsItalic);
        QCOMPARE(mine.Size, 20);
        ini.ReadFillFont(QStringLiteral("S"), QStringLiteral("Odd"), nullptr);
    }

    void lists()
    {
        TKvIniFile ini(Path(QStringLiteral("lists.ini")));
        // An empty list with a default: the count and the default key only.
        ini.WriteStrings(QStringLiteral("E"), QStringLiteral("L"), QStringList(), QStringLiteral("def"));
        QCOMPARE(ini.ReadSectionValues(QStringLiteral("E")), QStringList({QStringLiteral("L_Lines=0"), QStringLiteral("L=def")}));
        QVERIFY(ini.ReadStrings(QStringLiteral("E"), QStringLiteral("L")).isEmpty());

        // A missing line key reads as the default value.
        ini.WriteStrings(QStringLiteral("M"), QStringLiteral("L"),
                         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c d")}, QStringLiteral("по умолчанию"));
        ini.DeleteKey(QStringLiteral("M"), QStringLiteral("L_Line_1"));
        QCOMPARE(ini.ReadStrings(QStringLiteral("M"), QStringLiteral("l")),
                 QStringList({QStringLiteral("a"), QStringLiteral("по умолчанию"), QStringLiteral("c d")}));

        // A shorter list over a longer one leaves the old line keys; readers ignore them.
        ini.WriteStrings(QStringLiteral("O"), QStringLiteral("L"),
                         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
        ini.WriteStrings(QStringLiteral("O"), QStringLiteral("L"), {QStringLiteral("x"), QStringLiteral("y")});
        QVERIFY(ini.ValueExists(QStringLiteral("O"), QStringLiteral("L_Line_4")));
        QCOMPARE(ini.ReadStrings(QStringLiteral("O"), QStringLiteral("L")), QStringList({QStringLiteral("x"), QStringLiteral("y")}));
        QCOMPARE(ini.ReadSection(QStringLiteral("O")).first(), QStringLiteral("L_Lines"));

        // Without fast saving the old line keys go first.
        ini.SetFastSaving(false);
        ini.WriteStrings(QStringLiteral("O"), QStringLiteral("L"), {QStringLiteral("z")});
        QVERIFY(!ini.ValueExists(QStringLiteral("O"), QStringLiteral("L_Line_4")));
        QCOMPARE(ini.ReadStrings(QStringLiteral("O"), QStringLiteral("L")), QStringList(QStringLiteral("z")));
    }

    void damagedListCounts()
    {
        TKvIniFile ini(QString{});
        ini.WriteString(QStringLiteral("S"), QStringLiteral("L_Lines"), QStringLiteral("2000000000"));
        ini.WriteString(QStringLiteral("S"), QStringLiteral("L_Line_3"), QStringLiteral("x"));
        const QStringList l = ini.ReadStrings(QStringLiteral("S"), QStringLiteral("L"));
        QVERIFY(l.size() <= 1000000);
        QCOMPARE(l.at(3), QStringLiteral("x"));
        ini.WriteString(QStringLiteral("S"), QStringLiteral("L_Lines"), QStringLiteral("-3"));
        QVERIFY(ini.ReadStrings(QStringLiteral("S"), QStringLiteral("L")).isEmpty());
    }

    void listsNeedAFileName()
    {
        TKvIniFile ini(QString{});
        ini.WriteStrings(QStringLiteral("S"), QStringLiteral("L"), {QStringLiteral("a")});
        QVERIFY(!ini.Updating());
        QVERIFY(ini.ReadSections().isEmpty());
    }

    void generator()
    {
        TKvIniFile ini(QString{});
        QCOMPARE(ini.GetGenerator(QStringLiteral("G"), QStringLiteral("N")), 1);
        QCOMPARE(ini.ReadInteger(QStringLiteral("G"), QStringLiteral("N"), 0), 2);
        QCOMPARE(ini.GetGenerator(QStringLiteral("G"), QStringLiteral("n")), 2);
        QCOMPARE(ini.ReadString(QStringLiteral("G"), QStringLiteral("N"), QString()), QStringLiteral("3"));
    }

    // Reading rules of the text form.
    void parsing()
    {
        const QString path = Path(QStringLiteral("parse.ini"));
        WriteBytes(path, Cp(QStringLiteral("  [ Секция ]  \r\n"
                                           "; comment\r\n"
                                           "\tKey  =  value with blanks \t\r\n"
                                           "key=second wins not\r\n"
                                           "no equals sign here\r\n"
                                           "\n"
                                           "Empty=\r\n"
                                           "[секция]\r\n"
                                           "Late=1\r\n"
                                           "[Other]\n"
                                           "A=1")));
        TKvIniFile ini(path);
        QCOMPARE(ini.ReadSections(), QStringList({QStringLiteral("Секция"), QStringLiteral("секция"), QStringLiteral("Other")}));
        QCOMPARE(ini.ReadString(QStringLiteral("СЕКЦИЯ"), QStringLiteral("KEY"), QString()), QStringLiteral("value with blanks"));
        QCOMPARE(ini.ReadSection(QStringLiteral("секция")),
                 QStringList({QStringLiteral("Key"), QStringLiteral("key"), QStringLiteral("Empty")}));
        QCOMPARE(ini.ReadSectionValues(QStringLiteral("Секция")).at(2), QStringLiteral("no equals sign here"));
        QVERIFY(ini.ValueExists(QStringLiteral("Секция"), QStringLiteral("Empty")));
        QVERIFY(!ini.ValueExists(QStringLiteral("Секция"), QStringLiteral("Late"))); // the first section of a name wins
        QCOMPARE(ini.ReadInteger(QStringLiteral("Other"), QStringLiteral("A"), 0), 1);
        // Deleting the first of two entries of one ident uncovers the second.
        ini.DeleteKey(QStringLiteral("Секция"), QStringLiteral("KEY"));
        QCOMPARE(ini.ReadString(QStringLiteral("Секция"), QStringLiteral("Key"), QString()), QStringLiteral("second wins not"));
        ini.EraseSection(QStringLiteral("СЕКЦИЯ"));
        QCOMPARE(ini.ReadInteger(QStringLiteral("Секция"), QStringLiteral("Late"), 0), 1);
        QVERIFY(!ini.SectionExists(QStringLiteral("missing")));
        ini.WriteString(QStringLiteral("New"), QStringLiteral("K"), QStringLiteral("v"));
        QCOMPARE(ini.ReadSections().last(), QStringLiteral("New"));
    }

    // A file opened to keep what it does not change: the sections nothing wrote to or deleted from
    // go back byte for byte (comments, blanks around "=", LF line ends, a last line without its
    // end), the changed ones in the written form; a file read as UTF-8 is written anew whole.
    void keepsUntouchedSections_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("write");  // "SECTION.KEY=VALUE", or "-SECTION.KEY" to delete
        QTest::addColumn<QByteArray>("after");
        const QByteArray other = Cp(QStringLiteral("; заметка\r\n[Чужая]\r\n; не трогать\r\nA = 1 \r\n\r\n"));
        QTest::newRow("a new section after untouched ones")
            << other << "NEW.K=v" << other + "[NEW]\r\nK=v\r\n\r\n";
        QTest::newRow("a changed section between untouched ones")
            << QByteArray("[A]\n;c\nX = 1\n[B]\nY=2\n[C]\n ; c\nZ =3")
            << "B.Y=5" << QByteArray("[A]\n;c\nX = 1\n[B]\r\nY=5\r\n\r\n[C]\n ; c\nZ =3\r\n");
        QTest::newRow("a deleted key changes its section")
            << QByteArray("[A]\r\n; c\r\nX = 1\r\nY=2\r\n[B]\r\n;keep\r\n")
            << "-A.Y" << QByteArray("[A]\r\nX=1\r\n\r\n[B]\r\n;keep\r\n");
        QTest::newRow("lines before the first section without an end")
            << QByteArray("; only a comment") << "A.K=1" << QByteArray("; only a comment\r\n[A]\r\nK=1\r\n\r\n");
        QTest::newRow("utf-8 is written anew")
            << QStringLiteral("; заметка\r\n[Чужая]\r\nA = 1\r\n").toUtf8() << "NEW.K=v"
            << Cp(QStringLiteral("[Чужая]\r\nA=1\r\n\r\n[NEW]\r\nK=v\r\n\r\n"));
    }
    void keepsUntouchedSections()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, write);
        QFETCH(QByteArray, after);
        const QString path = Path(QStringLiteral("keep.ini"));
        WriteBytes(path, before);
        {
            TKvIniFile ini(path, true);
            const bool erase = write.startsWith(QLatin1Char('-'));
            const QString key = erase ? write.mid(1) : write.section(QLatin1Char('='), 0, 0);
            if (erase)
                ini.DeleteKey(key.section(QLatin1Char('.'), 0, 0), key.section(QLatin1Char('.'), 1));
            else
                ini.WriteString(key.section(QLatin1Char('.'), 0, 0), key.section(QLatin1Char('.'), 1),
                                write.section(QLatin1Char('='), 1));
            ini.UpdateFile();
        }
        QCOMPARE(ReadBytes(path), after);
        // Without the wish the file is written in its written form, as ever.
        WriteBytes(path, before);
        {
            TKvIniFile ini(path);
            ini.WriteString(QStringLiteral("NEW"), QStringLiteral("K"), QStringLiteral("v"));
        }
        QVERIFY(!ReadBytes(path).contains(";"));
    }

    // A small section is searched line by line, a large one through an index of its idents: both
    // answer alike, around the size where the one becomes the other, as entries come and go.
    void sectionsOfEverySize_data()
    {
        QTest::addColumn<int>("fillers");
        for (int n : {0, 15, 16, 17, 40})
            QTest::addRow("%d other entries", n) << n;
    }

    void sectionsOfEverySize()
    {
        QFETCH(int, fillers);
        const QString path = Path(QStringLiteral("sizes.ini"));
        QByteArray text("[S]\r\nKey=first\r\n");
        for (int i = 0; i < fillers; ++i)
            text += "F" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
        text += "L_Lines=2\r\nl_line_1=b\r\nkey=second\r\nПоле=ё\r\n";
        WriteBytes(path, text);
        TKvIniFile ini(path);
        const QString s = QStringLiteral("s");
        QCOMPARE(ini.ReadString(s, QStringLiteral("KEY"), QString()), QStringLiteral("first"));
        QCOMPARE(ini.ReadString(s, QStringLiteral("поле"), QString()), QStringLiteral("ё"));
        QCOMPARE(ini.ReadStrings(s, QStringLiteral("l")), QStringList({QString(), QStringLiteral("b")}));
        if (fillers > 0)
            QCOMPARE(ini.ReadInteger(s, QStringLiteral("f%1").arg(fillers - 1), -1), fillers - 1);
        // Deleting the first of two entries of one ident uncovers the second, then none is left.
        ini.DeleteKey(s, QStringLiteral("Key"));
        QCOMPARE(ini.ReadString(s, QStringLiteral("KEY"), QString()), QStringLiteral("second"));
        ini.DeleteKey(s, QStringLiteral("Key"));
        QVERIFY(!ini.ValueExists(s, QStringLiteral("key")));
        // Entries written later are found, and an existing one is changed in its place.
        for (int i = 0; i < 20; ++i)
            ini.WriteInteger(s, QStringLiteral("New%1").arg(i), i);
        ini.WriteString(s, QStringLiteral("l_LINES"), QStringLiteral("1"));
        QCOMPARE(ini.ReadInteger(s, QStringLiteral("NEW19"), -1), 19);
        QCOMPARE(ini.ReadSection(s).count(QStringLiteral("L_Lines")), 1);
        QCOMPARE(ini.ReadString(s, QStringLiteral("L_Lines"), QString()), QStringLiteral("1"));
        // A section counts while it holds an entry.
        for (const QString& ident : ini.ReadSection(s))
            ini.DeleteKey(s, ident);
        QVERIFY(!ini.SectionExists(s));
        ini.WriteString(s, QStringLiteral("Again"), QStringLiteral("1"));
        QVERIFY(ini.SectionExists(s));
        QCOMPARE(ini.ReadSection(s), QStringList(QStringLiteral("Again")));
    }

    // A stored Windows-style name reaches the mapped file, matched without case.
    void storedWindowsNames()
    {
        QDir(FDir.path()).mkpath(QStringLiteral("c/Config"));
        WriteBytes(Path(QStringLiteral("c/Config/platform.ini")), QByteArray("[S]\r\nK=1\r\n"));
        qputenv("KV_PATH_MAP", (QStringLiteral("C:\\=") + FDir.path() + QStringLiteral("/c/")).toUtf8());
        {
            TKvIniFile ini(QStringLiteral("C:\\CONFIG\\Platform.INI"));
            QCOMPARE(ini.FileName(), QStringLiteral("C:\\CONFIG\\Platform.INI"));
            QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 0), 1);
            ini.WriteInteger(QStringLiteral("S"), QStringLiteral("K"), 2);
        }
        QCOMPARE(ReadBytes(Path(QStringLiteral("c/Config/platform.ini"))), QByteArray("[S]\r\nK=2\r\n\r\n"));
        KV_EXPECT_THROW(TKvIniFile(QStringLiteral("Q:\\x.ini")), EKvException, QStringLiteral("недоступен"));
        qunsetenv("KV_PATH_MAP");
    }

    void lifecycle()
    {
        const QString path = Path(QStringLiteral("life.ini"));
        QFile::remove(path);
        { TKvIniFile ini(path); QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d")); }
        QVERIFY(!QFile::exists(path));
        { TKvIniFile ini(path); ini.WriteInteger(QStringLiteral("S"), QStringLiteral("K"), 5); }
        QCOMPARE(ReadBytes(path), QByteArray("[S]\r\nK=5\r\n\r\n"));
        // A file that is only read is not touched.
        WriteBytes(path, QByteArray("[S]\nK = 5\n"));
        { TKvIniFile ini(path); QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 0), 5); }
        QCOMPARE(ReadBytes(path), QByteArray("[S]\nK = 5\n"));
        // An erase or delete counts as a change even when nothing was there.
        { TKvIniFile ini(path); ini.DeleteKey(QStringLiteral("S"), QStringLiteral("none")); QVERIFY(ini.Updating()); }
        QCOMPARE(ReadBytes(path), QByteArray("[S]\r\nK=5\r\n\r\n"));
    }

    // A settings file on a file system mounted read-only: the refusal names its folder and the
    // read-only disk, never the file as protected against writing; the file stays as it was.
    void readOnlyFileSystemNamesTheFolder()
    {
        const QString mount = Path(QStringLiteral("ro"));
        QVERIFY(QDir().mkpath(mount));
        auto run = [](const QStringList& AArgs) { return QProcess::execute(QStringLiteral("mount"), AArgs) == 0; };
        if (!run({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), QStringLiteral("size=1m"),
                  QStringLiteral("tmpfs"), mount}))
            QSKIP("a file system cannot be mounted here");
        auto unmount = qScopeGuard([&mount] { QProcess::execute(QStringLiteral("umount"), {mount}); });
        const QString path = mount + QStringLiteral("/menu.ini");
        WriteBytes(path, QByteArray("[S]\r\nK=old\r\n\r\n"));
        QVERIFY(run({QStringLiteral("-o"), QStringLiteral("remount,ro"), mount}));
        TKvIniFile ini(path);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new"));
        QString said;
        try {
            ini.UpdateFile();
        } catch (const EKvException& e) {
            said = e.Message();
        }
        QCOMPARE(said, QStringLiteral("Не удалось записать файл настроек %1: папка %2 на диске, доступном только для чтения")
                           .arg(path, QDir::toNativeSeparators(mount)));
        QCOMPARE(ReadBytes(path), QByteArray("[S]\r\nK=old\r\n\r\n"));
    }

    void failedWriteRaisesAndKeepsOldFile()
    {
        const QString blocker = Path(QStringLiteral("blocker"));
        WriteBytes(blocker, QByteArray("x"));
        const QString path = blocker + QStringLiteral("/sub.ini"); // a file where a folder should be
        {
            TKvIniFile ini(path);
            ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
            KV_EXPECT_THROW(ini.UpdateFile(), EKvException, QStringLiteral("Не удалось записать файл настроек"));
            QVERIFY(ini.Updating());
        } // the destructor's own attempt fails quietly
        QCOMPARE(ReadBytes(blocker), QByteArray("x"));

        const QString kept = Path(QStringLiteral("kept.ini"));
        WriteBytes(kept, QByteArray("[S]\r\nK=old\r\n\r\n"));
        {
            TKvIniFile ini(kept);
            KV_EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("日本")),
                            EEncodingError, QStringLiteral("windows-1251"));
            KV_EXPECT_THROW(ini.WriteStrings(QStringLiteral("S"), QStringLiteral("L"), {QStringLiteral("ok"), QStringLiteral("☺")}),
                            EEncodingError, QStringLiteral("windows-1251"));
            QVERIFY(!ini.ValueExists(QStringLiteral("S"), QStringLiteral("L_Lines"))); // nothing of the list was stored
            KV_EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("a=b"), QStringLiteral("1")),
                            EKvException, QStringLiteral("a=b"));
            KV_EXPECT_THROW(ini.WriteString(QStringLiteral("S\r\n[X]"), QStringLiteral("a"), QStringLiteral("1")),
                            EKvException, QStringLiteral("секции"));
        }
        QCOMPARE(ReadBytes(kept), QByteArray("[S]\r\nK=old\r\n\r\n"));
    }

    // A writer left by an exception (a later value refused) writes none of its changes: a file is
    // never left half rewritten.
    void abandonedWriterWritesNothing()
    {
        const QString path = Path(QStringLiteral("abandoned.ini"));
        WriteBytes(path, QByteArray("[S]\r\nK=old\r\n\r\n"));
        try {
            TKvIniFile ini(path);
            ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new"));
            ini.WriteString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("日本"));
            QFAIL("a letter outside code page 1251 was taken");
        } catch (const EEncodingError&) {
        }
        QCOMPARE(ReadBytes(path), QByteArray("[S]\r\nK=old\r\n\r\n"));
    }

    // Damaged files read without a crash and lose nothing on the next save.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("truncated") << QByteArray("[S]\r\nA=1\r\nB=tw") << QByteArray("[S]\r\nA=1\r\nB=tw\r\nZ=1\r\n\r\n");
        QTest::newRow("truncated section") << QByteArray("[S]\r\nA=1\r\n[T") << QByteArray("[S]\r\nA=1\r\n[T\r\nZ=1\r\n\r\n");
        QTest::newRow("nul byte") << QByteArray("[S]\r\nA=a\0b\r\n", 12) << QByteArray("[S]\r\nA=a\0b\r\nZ=1\r\n\r\n", 19);
        QTest::newRow("not cp1251 text") << QByteArray("[S]\r\nA=\x98\xff\xc0\xe9\r\n")
                                         << QByteArray("[S]\r\nA=\x98\xff\xc0\xe9\r\nZ=1\r\n\r\n");
        // UTF-8 text is read as such and written back in the code page of settings files.
        QTest::newRow("utf-8 bytes") << QByteArray("[S]\r\nA=\xd0\x96\r\n") << QByteArray("[S]\r\nA=\xc6\r\nZ=1\r\n\r\n");
        QTest::newRow("key without section") << QByteArray("Orphan=1\r\n[S]\r\nA=1\r\n")
                                             << QByteArray("Orphan=1\r\n[S]\r\nA=1\r\nZ=1\r\n\r\n");
        QTest::newRow("empty brackets") << QByteArray("[]\r\nA=1\r\n") << QByteArray("[]\r\nA=1\r\n\r\n[S]\r\nZ=1\r\n\r\n");
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, saved);
        const QString path = Path(QStringLiteral("damaged.ini"));
        WriteBytes(path, bytes);
        {
            TKvIniFile ini(path);
            ini.WriteInteger(QStringLiteral("S"), QStringLiteral("Z"), 1);
        }
        QCOMPARE(ReadBytes(path), saved);
    }

    // A file an editor saved as UTF-8, with or without the byte order mark, reads as written: the
    // mark does not swallow the first section and the Russian text is not garbled.
    void utf8Files_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("value");
        const QString text = QStringLiteral("[Main]\r\nName=Значение\r\n[Second]\r\nB=2\r\n");
        QTest::newRow("cp1251") << Cp(text) << QStringLiteral("Значение");
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << QStringLiteral("Значение");
        QTest::newRow("utf-8") << text.toUtf8() << QStringLiteral("Значение");
        // Code page 1251 bytes that happen to decode as UTF-8 without a Cyrillic letter stay 1251.
        QTest::newRow("cp1251 looking like utf-8") << QByteArray("[Main]\r\nName=\xC2\xA8\r\n[Second]\r\n") << QStringLiteral("ВЁ");
    }
    void utf8Files()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, value);
        const QString path = Path(QStringLiteral("utf8.ini"));
        WriteBytes(path, bytes);
        TKvIniFile ini(path);
        QCOMPARE(ini.ReadSections(), QStringList({QStringLiteral("Main"), QStringLiteral("Second")}));
        QCOMPARE(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Name"), QString()), value);
    }

    void longSingleLine()
    {
        const QString path = Path(QStringLiteral("long.ini"));
        QByteArray bytes("[S]\r\nA=");
        bytes.append(QByteArray(8 * 1024 * 1024, '\xe0'));
        WriteBytes(path, bytes);
        {
            TKvIniFile ini(path);
            QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), QString()).size(), 8 * 1024 * 1024);
            ini.WriteInteger(QStringLiteral("S"), QStringLiteral("B"), 2);
        }
        const QByteArray after = ReadBytes(path);
        QCOMPARE(after.size(), bytes.size() + 2 + 5 + 2);
        QVERIFY(after.startsWith(bytes));
    }
};

QTEST_GUILESS_MAIN(TstKvIniFile)
#include "tst_kvinifile.moc"
