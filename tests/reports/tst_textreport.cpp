// Runs of the text and RTF back ends: tags, roll, group and NOTNULL sections over an in-memory
// data set and over meta sources on an SQLite orders database (master and detail sources), stops,
// errors, encodings, pictures and template creation.
#include "ReportFixture.h"

#include "data/MetaSourceFixture.h"
#include "framework/core/Application.h"
#include "framework/db/Field.h"
#include "framework/testsupport/ManualClock.h"
#include "framework/testsupport/TestSupport.h"
#include "reports/KvBaseExport.h"
#include "reports/KvTextReport.h"

#include <QImage>
#include <QtTest>

namespace {
// A report of type ATYPE over the template text, output "out" + extension in the fixture's folder.
struct TRun {
    TRun(TReportFixture& AFx, const QString& ATemplate, TTypeReport AType = trTXT, const QString& AExt = ".txt")
        : Fx(AFx)
    {
        Report.SetTypeReport(AType);
        Report.SetFileName(Fx.WriteTemplate("template" + AExt, ATemplate));
        Report.SetOutPath(Fx.Path("out" + AExt));
        Report.OnEndExport = [this](QObject*) { ++Ends; };
        Report.OnRecordExport = [this](QObject*, int ACurrent, int AMax, const QString& AText) {
            Progress << QStringLiteral("%1/%2 %3").arg(ACurrent).arg(AMax).arg(AText);
        };
    }
    QString Output() const { return Fx.ReadText(Out()); }
    QString Out() const { return "out" + ExtractFileExt(Report.OutPath()); }
    static QString ExtractFileExt(const QString& APath) { return APath.mid(APath.lastIndexOf('.')); }

    TReportFixture& Fx;
    TKvBaseExport Report;
    int Ends = 0;
    QStringList Progress;
};

// Customers (master, by ID) and their orders (detail).
void DefineCustomers(TExtKvMetaSource* ASource, const QString& AWhere = QString())
{
    TKvMetaData& md = *ASource->MetaData();
    md.DataTechnology = dtBDE;
    md.DataType = dtQuery;
    md.DataBaseName = "MAIN";
    md.SQL.SetText("SELECT ID, NAME FROM CUSTOMERS " + AWhere + " ORDER BY ID");
    md.MetaFields.AddMetaField("ID", "", "", "", "");
    md.MetaFields.AddMetaField("NAME", "", "", "", "");
}

} // namespace

class TTextReportTest : public QObject {
    Q_OBJECT
private slots:
    void rollGroupAndNotNullOverAnInMemoryDataSet()
    {
        TReportFixture fx;
        TClientDataSet ds;
        FillInvoices(ds);
        ds.Next(); // the caller's current record is the second one
        TRun run(fx,
                 "Счета на [inv.NUM]:\r\n"
                 "[ROLLTEXT.inv][GROUP.inv]== [inv.CLIENT] ==\r\n[/GROUP.inv]"
                 "[inv.NUM]; [inv.SUM][NOTNULL] ([inv.NOTE])[/NOTNULL]\r\n[/ROLLTEXT.inv]"
                 "[NOTNULL]  \r\n [/NOTNULL]Итого: [INV.sum]");
        run.Report.Tags().AddTag("inv|NUM|[inv.NUM]||");
        run.Report.Tags().AddTag("inv|CLIENT|[inv.CLIENT]||");
        run.Report.Tags().AddTag("inv|SUM|[inv.SUM]||");
        run.Report.Tags().AddTag("inv|NOTE|[inv.NOTE]||");
        run.Report.Tags().AddTag("inv|NOTE|[first.NOTE]|RECNO 1|"); // empty
        run.Report.Tags().AddTag("Inv|NUM|[Inv.NUM]||"); // other case: another source, never filled
        run.Report.AddExternalDataSet("inv", &ds);
        run.Report.MakeReport();
        // Tags outside the roll take the caller's current record, which stays current; tag texts
        // match without regard to case.
        QCOMPARE(run.Output(), QString("Счета на 2:\r\n"
                                       "== Альфа ==\r\n1; 10,5 ()\r\n"
                                       "2; 20 (срочно)\r\n"
                                       "== Бета {x}\\y ==\r\n3; 30 ()\r\n"
                                       "Итого: 20"));
        QCOMPARE(ds.RecNo(), 2);
        QCOMPARE(run.Ends, 1);
        QVERIFY(!run.Report.Active());
        QCOMPARE(run.Progress, (QStringList{"1/3 Экспорт источника inv", "2/3 Экспорт источника inv",
                                            "3/3 Экспорт источника inv", "0/1 Экспорт источника ",
                                            "0/0 Сохранение файла", "0/0 Открытие файла", "0/0 Готово"}));
        QCOMPARE(fx.ShellRecorder.Calls, QStringList{"document: " + fx.Path("out.txt")});
        QCOMPARE(fx.Files(), (QStringList{"out.txt", "template.txt"}));
    }

    void rollEdgeCases_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty data set") << "<[ROLLTEXT.inv]#[inv.NUM] [/ROLLTEXT.inv]>" << true << "<# >";
        QTest::newRow("second block keeps its markers")
            << "[ROLLTEXT.inv][inv.NUM][/ROLLTEXT.inv]|[ROLLTEXT.inv]x[/ROLLTEXT.inv]" << false
            << "123|[ROLLTEXT.inv]x[/ROLLTEXT.inv]";
        QTest::newRow("end marker missing") << "[ROLLTEXT.inv][inv.NUM]" << false << "[ROLLTEXT.inv]2";
        QTest::newRow("empty block") << "[ROLLTEXT.inv][/ROLLTEXT.inv]/[inv.NUM]" << false << "/2";
        QTest::newRow("markers compared exactly") << "[rolltext.inv][inv.NUM][/rolltext.inv]" << false
                                                  << "[rolltext.inv]2[/rolltext.inv]";
        // A NOTNULL part inside another: each loses its markers, the blank inner one is dropped.
        QTest::newRow("notnull inside notnull") << "[NOTNULL]a[NOTNULL]b[inv.NOTE][/NOTNULL][/NOTNULL]" << false
                                                << "abсрочно";
        QTest::newRow("blank notnull inside notnull")
            << "<[NOTNULL]Итого: [NOTNULL] [first.NOTE] [/NOTNULL][/NOTNULL]>" << false << "<Итого: >";
    }
    void rollEdgeCases()
    {
        QFETCH(QString, templateText);
        QFETCH(bool, empty);
        TReportFixture fx;
        TClientDataSet ds;
        FillInvoices(ds);
        if (empty)
            ds.EmptyDataSet();
        else
            ds.Next();
        TRun run(fx, templateText);
        run.Report.Tags().AddTag("inv|NUM|[inv.NUM]||");
        run.Report.Tags().AddTag("inv|NOTE|[inv.NOTE]||");
        run.Report.Tags().AddTag("inv|NOTE|[first.NOTE]|RECNO 1|"); // empty
        run.Report.AddExternalDataSet("inv", &ds);
        run.Report.MakeReport();
        QTEST(run.Output(), "expected");
    }

    // A value completes no marker or tag begun in the template just before its place, and one
    // holding a marker or a tag's text is written as typed, wherever the roll puts it (the first
    // place of the section follows the text before the block, or the record before).
    void valuesNeverCompleteAMarker_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("notnull begun before the value")
            << "[ROLLTEXT.v]([NOT[v.V] x[/NOTNULL])[/ROLLTEXT.v]" << "([NOTNULL] x[/NOTNULL])([NOTNULL]] x[/NOTNULL])";
        QTest::newRow("value first in the section")
            << "[NOT[ROLLTEXT.v][v.V] x[/NOTNULL]|[/ROLLTEXT.v]" << "[NOTNULL] x[/NOTNULL]|NULL]] x[/NOTNULL]|";
        QTest::newRow("tag begun before the value") << "[ROLLTEXT.v][v.[v.V]; [/ROLLTEXT.v]" << "[v.NULL]; [v.NULL]]; ";
    }
    void valuesNeverCompleteAMarker()
    {
        QFETCH(QString, templateText);
        TReportFixture fx;
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("V"), ftString, 20);
        ds.CreateDataSet();
        ds.AppendRecord({QStringLiteral("NULL]")});
        ds.AppendRecord({QStringLiteral("NULL]]")});
        ds.First();
        TRun run(fx, templateText);
        run.Report.Tags().AddTag("v|V|[v.V]||");
        run.Report.Tags().AddTag("v|V|[v.NULL]||");
        run.Report.AddExternalDataSet("v", &ds);
        run.Report.MakeReport();
        QTEST(run.Output(), "expected");
    }

    void htmlValuesAreText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("HTML") << int(trHTML) << "<p>&lt;b&gt;A&amp;B &quot;x&quot;&lt;/b&gt;</p>";
        QTest::newRow("TXT") << int(trTXT) << "<p><b>A&B \"x\"</b></p>";
    }
    void htmlValuesAreText()
    {
        QFETCH(int, type);
        TReportFixture fx;
        TClientDataSet ds;
        ds.FieldDefs().Add("T", ftString, 40);
        ds.CreateDataSet();
        ds.AppendRecord({QString("<b>A&B \"x\"</b>")});
        TRun run(fx, "<p>[d.T]</p>", TTypeReport(type), ".html");
        run.Report.Tags().AddTag("d|T|[d.T]||");
        run.Report.AddExternalDataSet("d", &ds);
        run.Report.MakeReport();
        QTEST(run.Output(), "expected");
    }

    // A number field's value is its text as the window shows it: its display format, a money
    // field's two decimals, the digits of a field without a format; HTML, text and RTF alike.
    void numbersAsTheWindowShowsThem_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("expected");
        const QString nbsp(QChar(0x00A0));
        QTest::newRow("HTML") << int(trHTML) << ".html" << "9" + nbsp + "630,00|28" + nbsp + "457,00|12,5|7|007";
        QTest::newRow("TXT") << int(trTXT) << ".txt" << "9" + nbsp + "630,00|28" + nbsp + "457,00|12,5|7|007";
        // Every byte from 128 as \'hh, the no-break space of the thousands too.
        QTest::newRow("RTF") << int(trRTF) << ".rtf" << "9\\'A0630,00|28\\'A0457,00|12,5|7|007";
    }
    void numbersAsTheWindowShowsThem()
    {
        QFETCH(int, type);
        QFETCH(QString, ext);
        QFETCH(QString, expected);
        TReportFixture fx;
        TClientDataSet ds;
        ds.FieldDefs().Add("M", ftFloat);
        ds.FieldDefs().Add("C", ftCurrency);
        ds.FieldDefs().Add("F", ftFloat);
        ds.FieldDefs().Add("N", ftInteger);
        ds.FieldDefs().Add("Z", ftInteger);
        ds.CreateDataSet();
        ds.FieldByName("M")->SetDisplayFormat("#,##0.00");
        ds.FieldByName("Z")->SetDisplayFormat("000");
        ds.AppendRecord({9630.0, 28457.0, 12.5, 7, 7});
        ds.First();
        QCOMPARE(ds.FieldByName("M")->DisplayText(), "9" + QString(QChar(0x00A0)) + "630,00"); // the grid's
        TRun run(fx, "[d.M]|[d.C]|[d.F]|[d.N]|[d.Z]", TTypeReport(type), ext);
        for (const char* f : {"M", "C", "F", "N", "Z"})
            run.Report.Tags().AddTag(QStringLiteral("d|%1|[d.%1]||").arg(QLatin1String(f)));
        run.Report.AddExternalDataSet("d", &ds);
        run.Report.MakeReport();
        QCOMPARE(run.Output(), expected);
    }

    void utf8EncodingWritesUtf8Bytes()
    {
        TReportFixture fx;
        TClientDataSet ds;
        FillInvoices(ds);
        TRun run(fx, "<[inv.CLIENT]>", trHTML, ".html");
        run.Report.SetEncodingIndex(etUTF_8);
        run.Report.Tags().AddTag("inv|CLIENT|[inv.CLIENT]||");
        run.Report.AddExternalDataSet("inv", &ds);
        run.Report.MakeReport();
        QCOMPARE(fx.ReadBytes("out.html"), QByteArray("<") + QString("Альфа").toUtf8() + QByteArray(">"));
    }

    void aStoppedRunSavesNothing()
    {
        TReportFixture fx;
        fx.WriteTemplate("out.txt", "previous result");
        TClientDataSet ds;
        FillInvoices(ds);
        TRun run(fx, "[ROLLTEXT.inv][inv.NUM][/ROLLTEXT.inv]");
        run.Report.Tags().AddTag("inv|NUM|[inv.NUM]||");
        run.Report.AddExternalDataSet("inv", &ds);
        // The stop button is pressed while the second record is filled: the handler runs inside
        // the events the run processes, which it runs every 50 ms; each record takes 100 ms here.
        TManualClock clock;
        run.Report.OnRecordExport = [&](QObject*, int ACurrent, int, const QString& AText) {
            clock.Advance(100);
            if (ACurrent == 1 && AText.startsWith("Экспорт источника"))
                QMetaObject::invokeMethod(&run.Report, [&] { run.Report.StopExport(nullptr); }, Qt::QueuedConnection);
        };
        run.Report.MakeReport();
        QCOMPARE(fx.ReadText("out.txt"), QString("previous result"));
        QCOMPARE(run.Ends, 1);
        QVERIFY(!run.Report.Active());
        QVERIFY(fx.ShellRecorder.Calls.isEmpty());
        QCOMPARE(fx.Files(), (QStringList{"out.txt", "template.txt"}));
    }

    void errorsOfTheRunAreShownAndNothingIsSaved()
    {
        TReportFixture fx;
        TClientDataSet ds;
        FillInvoices(ds);
        {
            // A tag naming a field the data set lacks.
            fx.Dialogs.ExpectMessage("Поле 'NOPE' не найдено");
            TRun run(fx, "[inv.NOPE]");
            run.Report.Tags().AddTag("inv|NOPE|[inv.NOPE]||");
            run.Report.AddExternalDataSet("inv", &ds);
            run.Report.MakeReport();
            QVERIFY(!fx.Exists("out.txt"));
            QCOMPARE(run.Ends, 1);
            QVERIFY(fx.Dialogs.Shown().last().contains("NOPE"));
        }
        {
            // The template is missing.
            TRun run(fx, "x");
            run.Report.SetFileName(fx.Path("gone.txt"));
            fx.Dialogs.ExpectMessage("gone.txt не найден").ExpectMessage("gone.txt не найден");
            run.Report.MakeReport();
            QVERIFY(fx.Dialogs.Shown().last().contains(QStringLiteral("Файл шаблона %1 не найден").arg(fx.Path("gone.txt"))));
            QVERIFY(!fx.Exists("out.txt"));
            // An older output of the same name is not opened as if it were the result.
            fx.WriteTemplate("out.txt", "old");
            run.Report.MakeReport();
            QVERIFY(fx.ShellRecorder.Calls.isEmpty());
            fx.Dialogs.VerifyAllUsed();
        }
    }

    void rtfValuesAreEscaped()
    {
        TReportFixture fx;
        TClientDataSet ds;
        ds.FieldDefs().Add("T", ftString, 60);
        ds.CreateDataSet();
        ds.AppendRecord({QString("Ёж {1}\\\r\nдва\nтри")});
        TRun run(fx, "{\\rtf1\\ansi [d.T]\\par}", trRTF, ".rtf");
        run.Report.Tags().AddTag("d|T|[d.T]||");
        run.Report.AddExternalDataSet("d", &ds);
        run.Report.MakeReport();
        QCOMPARE(run.Output(), QString("{\\rtf1\\ansi \\'A8\\'E6 \\{1\\}\\\\{\\par}\\'E4\\'E2\\'E0{\\par}\\'F2\\'F0\\'E8\\par}"));
        QCOMPARE(TKvRTFReport::EncodeRTF(QString::fromUtf8("€✓")), QString("\\'88\\u10003?"));
    }

    // Word keeps the letters of an RTF template as \'hh escapes: a tag with a Cyrillic source name
    // is found there, and the template's own letters come out as escapes again.
    void rtfTemplateWithEscapedLetters()
    {
        TReportFixture fx;
        TClientDataSet ds;
        ds.FieldDefs().Add("T", ftString, 20);
        ds.CreateDataSet();
        ds.AppendRecord({QString("Ёж")});
        ds.AppendRecord({QString("Уж")});
        ds.First();
        TRun run(fx, "", trRTF, ".rtf");
        fx.WriteBytes("template.rtf", "{\\rtf1\\ansi\\ansicpg1251 \\'c8\\'f2\\'ee\\'e3: [\\'d1\\'f7.T] \\\\'e0 "
                                      "{\\*\\bin3 \\'ff}[ROLLTEXT.\\'d1\\'f7]([\\'d1\\'f7.T])[/ROLLTEXT.\\'d1\\'f7]}");
        run.Report.Tags().AddTag("Сч|T|[Сч.T]||");
        run.Report.AddExternalDataSet("Сч", &ds);
        run.Report.MakeReport();
        QCOMPARE(fx.ReadBytes("out.rtf"), QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'c8\\'f2\\'ee\\'e3: \\'A8\\'E6 \\\\'e0 "
                                                     "{\\*\\bin3 \\'ff}(\\'A8\\'E6)(\\'D3\\'E6)}"));
        QCOMPARE(TKvRTFReport::EncodeHighLetters(TKvRTFReport::DecodeHighEscapes("a\\'e0\\'41b")), QString("a\\'e0\\'41b"));
    }

    // A metafile goes into an RTF document as it is, after its placeable header, sized by that
    // header or by the tag's switches; a file that holds no metafile leaves the tag empty.
    void rtfMetafiles_data()
    {
        QTest::addColumn<bool>("placeable");
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QString>("size"); // empty: no picture
        QTest::newRow("own size") << true << "PIC" << "\\picw2540\\pich1270\\picwgoal1440\\pichgoal720";
        QTest::newRow("width only") << true << "PIC; PIC_WIDTH 48" << "\\picw1270\\pich635\\picwgoal720\\pichgoal360";
        QTest::newRow("both") << true << "PIC; PIC_WIDTH 48; PIC_HEIGHT 96" << "\\picw1270\\pich2540\\picwgoal720\\pichgoal1440";
        QTest::newRow("no placeable header") << false << "PIC" << "\\picw2540\\pich2540\\picwgoal1440\\pichgoal1440";
    }
    void rtfMetafiles()
    {
        QFETCH(bool, placeable);
        QFETCH(QString, switches);
        QFETCH(QString, size);
        // The metafile: its header (memory type, 9 words, version 3, 12 words in all, the largest
        // record 3 words) and the end record.
        const QByteArray metafile = QByteArray::fromHex("0100090000030c0000000000030000000000" "030000000000");
        // The placeable header: key, handle, box 0,0 - 1440,720, 1440 units an inch, reserved, checksum.
        const QByteArray header = QByteArray::fromHex("d7cdc69a" "0000" "00000000a005d002" "a005" "00000000" "0000");
        QCOMPARE(header.size(), 22);
        TReportFixture fx;
        fx.WriteBytes("p.wmf", placeable ? header + metafile : metafile);
        fx.WriteBytes("bad.wmf", "not a metafile at all");
        TClientDataSet ds;
        ds.FieldDefs().Add("F", ftString, 200);
        ds.FieldDefs().Add("G", ftString, 200);
        ds.CreateDataSet();
        ds.AppendRecord({fx.Path("p.wmf"), fx.Path("bad.wmf")});
        TRun run(fx, "{\\rtf1 <[d.F]>[d.G]}", trRTF, ".rtf");
        run.Report.Tags().AddTag("d|F|[d.F]|" + switches + "|");
        run.Report.Tags().AddTag("d|G|[d.G]|PIC|");
        run.Report.AddExternalDataSet("d", &ds);
        run.Report.MakeReport();
        QCOMPARE(run.Output(), "{\\rtf1 <{\\pict\\wmetafile8" + size + " \r\n" + QString::fromLatin1(metafile.toHex())
                                   + "}\\par\r\n>}");
    }

    void rtfPictures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QString>("size"); // the picture's own size in the group, empty: no picture
        QTest::newRow("bmp own size") << "p.bmp" << "PIC" << "\\picw5294\\pich1323";
        QTest::newRow("width only") << "p.bmp" << "PIC; PIC_WIDTH 100" << "\\picw2647\\pich662";
        QTest::newRow("JPG in capitals") << "p.JPG" << "PIC; PIC_HEIGHT 10" << "\\picw1059\\pich265";
        QTest::newRow("png is not loaded") << "p.png" << "PIC" << "";
        QTest::newRow("missing file") << "none.bmp" << "PIC" << "";
    }
    void rtfPictures()
    {
        QFETCH(QString, file);
        QFETCH(QString, switches);
        QFETCH(QString, size);
        TReportFixture fx;
        QImage image(200, 50, QImage::Format_RGB32);
        image.fill(Qt::red);
        if (file != "none.bmp")
            QVERIFY(image.save(fx.Path(file), file.endsWith("png") ? "PNG" : file.endsWith("bmp") ? "BMP" : "JPG"));
        TClientDataSet ds;
        ds.FieldDefs().Add("F", ftString, 200);
        ds.CreateDataSet();
        ds.AppendRecord({fx.Path(file)});
        TRun run(fx, "{\\rtf1 <[d.F]>}", trRTF, ".rtf");
        run.Report.Tags().AddTag("d|F|[d.F]|" + switches + "|");
        run.Report.AddExternalDataSet("d", &ds);
        run.Report.MakeReport();
        const QString out = run.Output();
        if (size.isEmpty()) {
            QCOMPARE(out, QString("{\\rtf1 <>}"));
            return;
        }
        QVERIFY(out.startsWith("{\\rtf1 <{\\pict\\wmetafile8" + size + " \\picbmp\\picbpp4\r\n010009000003"));
        QVERIFY(out.endsWith("030000000000}\\par\r\n>}"));
        QVERIFY(run.Progress.join('\n').contains("Экспорт картинки 100%"));
    }

    // Meta sources on SQLite: a master rolled per customer with its orders rolled inside, once
    // through a master macro of the SQL text and once through a named parameter; a source
    // without a roll section is filled once from its first record.
    void masterDetailOverSqlite_data()
    {
        QTest::addColumn<QString>("detailSql");
        QTest::newRow("macro") << "SELECT ID, QTY, NAME FROM ORDERS WHERE CUST_ID = [Cust.ID] ORDER BY ID";
        QTest::newRow("parameter") << "SELECT ID, QTY, NAME FROM ORDERS WHERE CUST_ID = :Cust.ID ORDER BY ID";
        QTest::newRow("macro in a literal") << "SELECT ID, QTY, NAME FROM ORDERS WHERE CAST(CUST_ID AS TEXT) = "
                                               "'[Cust.ID]' ORDER BY ID";
    }
    void masterDetailOverSqlite()
    {
        QFETCH(QString, detailSql);
        TOrdersDatabase db;
        TReportFixture fx;
        TRun run(fx, "Первый: [First.NAME]\r\n"
                     "[ROLLTEXT.Cust]* [Cust.NAME] ([OrdFirst.NAME] первый, [Ord.NAME] нет)\r\n"
                     "[ROLLTEXT.Ord]  - [Ord.ID] x[Ord.QTY] [Ord.NAME]\r\n[/ROLLTEXT.Ord][/ROLLTEXT.Cust]");
        for (const char* t : {"Cust|NAME|[Cust.NAME]||", "Ord|ID|[Ord.ID]||", "Ord|QTY|[Ord.QTY]||",
                              "Ord|NAME|[Ord.NAME]||", "First|NAME|[First.NAME]||", "OrdFirst|NAME|[OrdFirst.NAME]||"})
            run.Report.Tags().AddTag(t);
        DefineCustomers(run.Report.AddMetaSource("Cust"));
        TExtKvMetaSource* ord = run.Report.AddMetaSource("Ord");
        DefineQuery(*ord, detailSql);
        ord->MasterName = "Cust";
        DefineCustomers(run.Report.AddMetaSource("First"), "WHERE ID > 1");
        // A detail without a roll section of its own: its first record inside each master copy.
        TExtKvMetaSource* firstOrder = run.Report.AddMetaSource("OrdFirst");
        DefineQuery(*firstOrder, "SELECT NAME FROM ORDERS WHERE CUST_ID = [Cust.ID] ORDER BY ID DESC");
        firstOrder->MasterName = "Cust";
        // Through the settings file, as the window loads it.
        run.Report.SaveToFile(fx.Path("w.ini"), "BUTTON_ID1");
        run.Report.LoadFromFile(fx.Path("w.ini"), "BUTTON_ID1");
        run.Report.MakeReport();
        QCOMPARE(fx.Dialogs.Shown(), QStringList());
        QCOMPARE(run.Output(), QString("Первый: Петров\r\n"
                                       "* Иванов (Smith первый, [Ord.NAME] нет)\r\n  - 1 x5 O'Neil\r\n  - 2 x5 Smith\r\n"
                                       "* Петров (O'Neil первый, [Ord.NAME] нет)\r\n  - 3 x7 O'Neil\r\n"
                                       "* Сидоров (O'Neil первый, [Ord.NAME] нет)\r\n  - 4 x5 O'Neil\r\n"));
        QVERIFY(run.Progress.contains("0/0 Подготовка источника Cust"));
        // The configured report's own sources are never opened by a run.
        QVERIFY(!run.Report.DataSourceList().Items(0)->Prepared());
    }

    // Three levels: regions, their customers, the customers' orders; the innermost roll is filled
    // inside each copy of the middle one, in text and in RTF templates alike.
    void detailOfADetail_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::newRow("text") << int(trTXT) << ".txt" << "" << "";
        QTest::newRow("RTF") << int(trRTF) << ".rtf" << "{\\rtf1 " << "}";
    }
    void detailOfADetail()
    {
        QFETCH(int, type);
        QFETCH(QString, ext);
        QFETCH(QString, head);
        QFETCH(QString, tail);
        TOrdersDatabase db;
        TReportFixture fx;
        TRun run(fx, head + "[ROLLTEXT.St]# [St.ID]\r\n[ROLLTEXT.Cust]* [Cust.ID]\r\n"
                            "[ROLLTEXT.Ord]  - [Ord.ID] [Ord.NAME]\r\n[/ROLLTEXT.Ord][/ROLLTEXT.Cust][/ROLLTEXT.St]" + tail,
                 TTypeReport(type), ext);
        for (const char* t : {"St|ID|[St.ID]||", "Cust|ID|[Cust.ID]||", "Ord|ID|[Ord.ID]||", "Ord|NAME|[Ord.NAME]||"})
            run.Report.Tags().AddTag(t);
        TExtKvMetaSource* states = run.Report.AddMetaSource("St");
        DefineQuery(*states, "SELECT ID FROM STATES ORDER BY ID");
        TExtKvMetaSource* customers = run.Report.AddMetaSource("Cust");
        DefineQuery(*customers, "SELECT ID FROM CUSTOMERS WHERE STATE_ID = :St.ID ORDER BY ID");
        customers->MasterName = "St";
        TExtKvMetaSource* orders = run.Report.AddMetaSource("Ord");
        DefineQuery(*orders, "SELECT ID, NAME FROM ORDERS WHERE CUST_ID = [Cust.ID] ORDER BY ID");
        orders->MasterName = "Cust";
        run.Report.SaveToFile(fx.Path("w.ini"), "BUTTON_ID1");
        run.Report.LoadFromFile(fx.Path("w.ini"), "BUTTON_ID1");
        run.Report.MakeReport();
        QCOMPARE(fx.Dialogs.Shown(), QStringList());
        QCOMPARE(run.Output(), head + "# 1\r\n* 1\r\n  - 1 O'Neil\r\n  - 2 Smith\r\n* 3\r\n  - 4 O'Neil\r\n"
                                      "# 2\r\n* 2\r\n  - 3 O'Neil\r\n" + tail);
    }

    void templateFromTheWizardSelection()
    {
        TReportFixture fx;
        TKvTextReport back;
        back.SetFileName(fx.Path("new.txt"));
        back.AddMetaSource("Head");
        back.AddMetaSource("Lines")->MasterName = "Head";
        back.DataSourceList().Items(1)->MasterSource = back.DataSourceList().Items(0);
        TExportSourceItem* head = back.WizardSourcesList().Add();
        head->Name = "Head";
        head->FieldsList = QStringList{"NUM", "DATE"};
        head->FieldCaptionList = QStringList{"Номер", "Дата"};
        head->GroupField = "DATE";
        TExportSourceItem* lines = back.WizardSourcesList().Add();
        lines->Name = "Lines";
        lines->RollChecked = true;
        lines->FieldsList = QStringList{"NAME", "QTY"};
        lines->FieldCaptionList = QStringList{"Товар", "Кол-во"};
        lines->GroupField = "NAME"; // a detail's table has no group markers
        back.CreateTemplate();
        QCOMPARE(fx.ReadText("new.txt"), QString("Номер: [Head.NUM]\r\n"
                                                 "[GROUP.Head]Дата: [Head.DATE][/GROUP.Head]\r\n"
                                                 "\r\nТовар\t\tКол-во\t\t\r\n"
                                                 "[ROLLTEXT.Lines][Lines.NAME]\t\t[Lines.QTY]\r\n"
                                                 "[/ROLLTEXT.Lines]\r\n"));
        QCOMPARE(fx.ShellRecorder.Calls, QStringList{"document: " + fx.Path("new.txt")});
    }
};

QTEST_MAIN(TTextReportTest)
#include "tst_textreport.moc"
