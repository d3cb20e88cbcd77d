// The HTML export of a cube: the whole document of a small cube, merged header blocks, percent
// modes, the row offset of several facts, escaping of header texts, colours, and failures.
#include "CubeFixture.h"
#include "cube/CubeEngine.h"
#include "cube/CubeExport.h"
#include "cube/CubeSource.h"
#include "framework/text/Cp1251.h"
#include "framework/text/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct TExportCube {
    std::unique_ptr<TClientDataSet> Data;
    TCubeSource Source;
    TCubeEngine Engine;

    TExportCube(const QStringList& rows, const QStringList& cols, bool twoFacts = false)
        : Data(MakeCubeDataSet({{"A", ftString, "Регион"}, {"B", ftString, "Товар"}, {"V", ftFloat, "Сумма"},
                                {"Q", ftFloat, "Штук"}},
                               {{"Омск", "X", 1000.0, 1.0},
                                {"Омск", "Y", 234.5, 2.0},
                                {"Москва", "X", 5.0, 3.0},
                                {"<b>&", "Y", 0.0, 4.0}}))
    {
        Source.SetDataSet(Data.get());
        Source.Fields().AddField("A", cftDimension, "Регион");
        Source.Fields().AddField("B", cftDimension, "Товар");
        Source.Fields().AddField("V", cftCase, "Сумма");
        Source.Fields().AddField("Q", cftCase, "Штук");
        Engine.SetCubeSource(&Source);
        Engine.Cases().AddCase("V");
        if (twoFacts)
            Engine.Cases().AddCase("Q");
        for (const QString& r : rows)
            Engine.Rows().AddName(r);
        for (const QString& c : cols)
            Engine.Cols().AddName(c);
        Engine.SetActive(true);
    }
};

// The lines of the data table (after the second "<table").
QStringList TableLines(const QString& path)
{
    const QStringList all = ReadTextFile(path).split(QStringLiteral("\r\n"));
    int start = -1;
    for (int i = 0, seen = 0; i < all.size(); ++i)
        if (all[i].startsWith(QStringLiteral("<table")) && ++seen == 2)
            start = i + 1;
    return start < 0 ? QStringList() : all.mid(start, all.size() - start - 4);
}

} // namespace

class TstCubeExport : public QObject {
    Q_OBJECT

private slots:
    void wholeDocument()
    {
        QTemporaryDir dir;
        TExportCube cube({"A"}, {"B"});
        TCubeExport exp;
        exp.SetCubeEngine(&cube.Engine);
        exp.SetTitle(QStringLiteral("Продажи"));
        exp.SetFileName(dir.filePath(QStringLiteral("cube.xls")));
        QVERIFY(exp.Execute());
        const QByteArray raw = [&] {
            QFile f(exp.FileName());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QVERIFY(raw.endsWith("</html>\r\n"));
        QVERIFY(raw.contains(TCp1251::Encode(QStringLiteral("Продажи")))); // written in code page 1251
        const QString expected = QStringLiteral(
            "<html>\r\n"
            "<meta content=\"text/html; charset=windows-1251\" http-equiv=Content-Type>\r\n"
            "<title>Продажи</title>\r\n"
            "<style type=\"text/css\">\r\n"
            " .h{background-color: #C0C0C0; color: #000000; text-align: left;}\r\n"
            " .r{background-color: #%1; color: #000000; text-align: right;}\r\n"
            " .c{background-color: #%2; color: #000000; text-align: right;}\r\n"
            "</style>\r\n"
            "<body>\r\n"
            "<table border=0 CELLPADDING=2 CELLSPACING=0>\r\n"
            "<tr>\r\n"
            "<td border=0>\r\n"
            "Продажи\r\n"
            "</td>\r\n"
            "</tr>\r\n"
            "</table>\r\n"
            "<table border=1 CELLPADDING=2 CELLSPACING=0>\r\n")
                                     .arg(TCubeExport::HtmlColor(clInfoBk), TCubeExport::HtmlColor(clWindow));
        QVERIFY2(ReadTextFile(exp.FileName()).startsWith(expected), qPrintable(ReadTextFile(exp.FileName())));
        QCOMPARE(TableLines(exp.FileName()),
                 (QStringList{
                     " <tr>",
                     "  <td class=\"h\">&nbsp;</td>",
                     "  <td class=\"h\">X</td>",
                     "  <td class=\"h\">Y</td>",
                     "  <td class=\"h\">Итого</td>",
                     " </tr>",
                     " <tr>",
                     "  <td class=\"h\">&lt;b&gt;&amp;</td>",
                     "  <td class=\"c\">0</td>",
                     "  <td class=\"c\">0</td>",
                     "  <td class=\"r\">0</td>",
                     " </tr>",
                     " <tr>",
                     "  <td class=\"h\">Москва</td>",
                     "  <td class=\"c\">5,00</td>",
                     "  <td class=\"c\">0</td>",
                     "  <td class=\"r\">5,00</td>",
                     " </tr>",
                     " <tr>",
                     "  <td class=\"h\">Омск</td>",
                     "  <td class=\"c\">1000,00</td>",
                     "  <td class=\"c\">234,50</td>",
                     "  <td class=\"r\">1234,50</td>",
                     " </tr>",
                     " <tr>",
                     "  <td class=\"h\">Итого</td>",
                     "  <td class=\"r\">1005,00</td>",
                     "  <td class=\"r\">234,50</td>",
                     "  <td class=\"r\">1239,50</td>",
                     " </tr>",
                 }));
    }

    void percentModes_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QStringList>("omskRow");
        QTest::newRow("values") << int(csmValues) << QStringList{"1000,00", "234,50", "1234,50"};
        QTest::newRow("by column") << int(csmPercentByCol) << QStringList{"99,50", "100,00", "99,60"};
        QTest::newRow("by row") << int(csmPercentByRow) << QStringList{"81,00", "19,00", "100,00"};
    }
    void percentModes()
    {
        QFETCH(int, method);
        QFETCH(QStringList, omskRow);
        QTemporaryDir dir;
        TExportCube cube({"A"}, {"B"});
        TCubeExport exp;
        exp.SetCubeEngine(&cube.Engine);
        exp.SetCaseShowAs(TCubeGridCasesShowMethod(method));
        exp.SetFileName(dir.filePath(QStringLiteral("p.htm")));
        QVERIFY(exp.Execute());
        const QStringList lines = TableLines(exp.FileName());
        const int at = lines.indexOf(QStringLiteral("  <td class=\"h\">Омск</td>"));
        QVERIFY(at > 0);
        QStringList got;
        for (int i = 1; i <= 3; ++i)
            got << lines[at + i].section('>', 1).section('<', 0, 0);
        QCOMPARE(got, omskRow);
        // A zero value stays "0" in every mode.
        const int tag = lines.indexOf(QStringLiteral("  <td class=\"h\">&lt;b&gt;&amp;</td>"));
        QCOMPARE(lines[tag + 1], QStringLiteral("  <td class=\"c\">0</td>"));
    }

    // Values with more than 15 digits before the point are written by their 15 significant digits
    // and the exponent; up to 15 digits keep their two decimals.
    void largeValues()
    {
        QTemporaryDir dir;
        auto data = MakeCubeDataSet({{"A", ftString, "Регион"}, {"V", ftFloat, "Сумма"}},
                                    {{"a", 999999999999999.0}, {"b", 1E15}, {"c", 1234567890123456789.0}, {"d", -2.5E16}});
        TCubeSource source;
        source.SetDataSet(data.get());
        source.Fields().AddField("A", cftDimension, "Регион");
        source.Fields().AddField("V", cftCase, "Сумма");
        TCubeEngine engine;
        engine.SetCubeSource(&source);
        engine.Cases().AddCase("V");
        engine.Rows().AddName("A");
        engine.SetActive(true);
        TCubeExport exp;
        exp.SetCubeEngine(&engine);
        exp.SetFileName(dir.filePath(QStringLiteral("big.htm")));
        QVERIFY(exp.Execute());
        const QStringList lines = TableLines(exp.FileName());
        const QStringList expected{"999999999999999,00", "1E15", "1,23456789012346E18", "-2,5E16"};
        for (int i = 0; i < expected.size(); ++i) {
            const int at = lines.indexOf(QStringLiteral("  <td class=\"h\">%1</td>").arg(QChar(u'a' + i)));
            QVERIFY(at >= 0);
            QCOMPARE(lines.value(at + 1).section('>', 1).section('<', 0, 0), expected.at(i));
        }
    }

    void mergedBlocksAndSeveralFacts()
    {
        // Two facts: the product blocks span two columns, the fact captions take one header row,
        // and the data rows start one row lower.
        QTemporaryDir dir;
        TExportCube cube({"A"}, {"B"}, true);
        TCubeExport exp;
        exp.SetCubeEngine(&cube.Engine);
        exp.SetFileName(dir.filePath(QStringLiteral("f.doc")));
        int rows = 0;
        exp.OnExportRow = [&rows](QObject*) { ++rows; };
        QVERIFY(exp.Execute());
        const QStringList lines = TableLines(exp.FileName());
        QCOMPARE(rows, 6); // two header rows, three regions, the totals
        QCOMPARE(lines.mid(0, 6), (QStringList{" <tr>", "  <td ROWSPAN=2 class=\"h\">&nbsp;</td>",
                                               "  <td COLSPAN=2 class=\"h\">X</td>",
                                               "  <td COLSPAN=2 class=\"h\">Y</td>",
                                               "  <td COLSPAN=2 class=\"h\">Итого</td>", " </tr>"}));
        QCOMPARE(lines.mid(6, 8), (QStringList{" <tr>", "  <td class=\"h\">Сумма</td>", "  <td class=\"h\">Штук</td>",
                                               "  <td class=\"h\">Сумма</td>", "  <td class=\"h\">Штук</td>",
                                               "  <td class=\"h\">Сумма</td>", "  <td class=\"h\">Штук</td>",
                                               " </tr>"}));
        const int omsk = lines.indexOf(QStringLiteral("  <td class=\"h\">Омск</td>"));
        QCOMPARE(lines.mid(omsk + 1, 6),
                 (QStringList{"  <td class=\"c\">1000,00</td>", "  <td class=\"c\">1,00</td>",
                              "  <td class=\"c\">234,50</td>", "  <td class=\"c\">2,00</td>",
                              "  <td class=\"r\">1234,50</td>", "  <td class=\"r\">3,00</td>"}));
    }

    void nestedRowsSpanTheirGroup()
    {
        QTemporaryDir dir;
        TExportCube cube({"A", "B"}, {});
        TCubeExport exp;
        exp.SetCubeEngine(&cube.Engine);
        exp.SetFileName(dir.filePath(QStringLiteral("n.htm")));
        QVERIFY(exp.Execute());
        const QStringList lines = TableLines(exp.FileName());
        // Омск has X, Y and its subtotal: one cell three rows high; its subtotal row spans the
        // two header columns.
        QVERIFY2(lines.contains(QStringLiteral("  <td ROWSPAN=3 class=\"h\">Омск</td>")), qPrintable(lines.join('\n')));
        QVERIFY(lines.contains(QStringLiteral("  <td COLSPAN=2 class=\"h\">Итого</td>")));
    }

    void lineBuilders()
    {
        QCOMPARE(TCubeExport::HtmlColor(clRed), QStringLiteral("FF0000"));
        QCOMPARE(TCubeExport::HtmlColor(clBlue), QStringLiteral("0000FF"));
        QCOMPARE(TCubeExport::HtmlColor(0xC0C0C0), QStringLiteral("C0C0C0"));
        QCOMPARE(TCubeExport::StyleLine(1, "x", clRed, clWhite, true, taCenter),
                 QStringLiteral(" .x{background-color: #FF0000; color: #FFFFFF; font-weight: bold; text-align: center;}"));
        QCOMPARE(TCubeExport::TagLine(2, "tr", true), QStringLiteral("  </tr>"));
        QCOMPARE(TCubeExport::CellLine(0, QString(), "a"), QStringLiteral("<td>a</td>"));
        QCOMPARE(TCubeExport::Escape(QStringLiteral("a\"<&>€ю✓")), QStringLiteral("a&quot;&lt;&amp;&gt;€ю&#10003;"));
    }

    void failures()
    {
        QTemporaryDir dir;
        // Without an engine: false, and neither event fires.
        {
            TCubeExport exp;
            int events = 0;
            exp.BeforeExport = [&events](QObject*) { ++events; };
            exp.AfterExport = [&events](QObject*) { ++events; };
            exp.SetFileName(dir.filePath(QStringLiteral("none.htm")));
            QVERIFY(!exp.Execute());
            QCOMPARE(events, 0);
            QVERIFY(!QFile::exists(exp.FileName()));
        }
        // An unwritable place: false, AfterExport still fires, the earlier file stays whole.
        {
            TExportCube cube({"A"}, {"B"});
            TCubeExport exp;
            exp.SetCubeEngine(&cube.Engine);
            exp.SetFileName(dir.filePath(QStringLiteral("missing/folder/x.htm")));
            bool after = false;
            exp.AfterExport = [&after](QObject*) { after = true; };
            QVERIFY(!exp.Execute());
            QVERIFY(after);
        }
        // An engine freed before the export is forgotten.
        {
            TCubeExport exp;
            auto cube = std::make_unique<TExportCube>(QStringList{"A"}, QStringList{});
            exp.SetCubeEngine(&cube->Engine);
            cube.reset();
            QVERIFY(!exp.Execute());
        }
    }
};

QTEST_MAIN(TstCubeExport)
#include "tst_cubeexport.moc"
