// The RTF document writer: text escaping, tables with widths and merges, pictures, the assembled
// document with its title and footer, the settings keys and the errors.
#include "ReportFixture.h"

#include "foundation/KvIniFile.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"
#include "reports/KvRTFExport.h"

#include <QImage>
#include <QRegularExpression>
#include <QtTest>

class TRtfExportTest : public QObject {
    Q_OBJECT
private slots:
    void textIsEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rtf");
        QTest::newRow("braces, backslash, CR") << "a{b}\\c\r" << "a\\{b\\}\\\\c\\par";
        // A blank ends the word only where the next letter would lengthen it.
        QTest::newRow("CR before a Latin letter") << "one\rtwo" << "one\\par two";
        QTest::newRow("CR before a digit") << "1\r2" << "1\\par 2";
        QTest::newRow("CR before a blank") << "a\r b" << "a\\par  b";
        QTest::newRow("CR before a Cyrillic letter") << "раз\rдва" << "раз\\parдва";
        QTest::newRow("CR LF") << "one\r\ntwo" << "one\\par\ntwo";
        QTest::newRow("LF alone") << "one\ntwo" << "one\\par two";
        QTest::newRow("Cyrillic in code page 1251") << "Ёжик" << "Ёжик";
        QTest::newRow("tab and no-break space") << "a\tb\u00A0c" << "a\tb\u00A0c";
        QTest::newRow("control character") << "a\x01" "b" << "ab";
        QTest::newRow("outside the code page") << "✓" << "\\u10003?";
    }
    void textIsEscaped()
    {
        QFETCH(QString, text);
        QTEST(TKvRTFExport::ConvertText(text), "rtf");
    }

    void paragraphsUseTheFontAndColourTables()
    {
        TKvRTFExport w;
        w.StrWrite("x");
        w.FontCurrent().Name = "Times New Roman";
        w.FontCurrent().Size = 7;
        w.FontCurrent().Style = TFontStyles(fsBold) | fsUnderline;
        w.FontCurrent().Color = clRed;
        w.SetAlignCurrent(raCenter);
        w.StrWriteLn("Итог");
        w.PageBreak();
        QCOMPARE(w.Body(), (QStringList{"\\f0\\b0\\i0\\ul0\\strike0\\fs24\\cf1\\highlight2\\ql x",
                                        "\\f1\\b\\i0\\ul\\strike0\\fs14\\cf3\\highlight2\\qc Итог",
                                        "\\par", "\\pard\\page"}));
        const QStringList doc = w.BuildRTF();
        QCOMPARE(doc.mid(0, 4),
                 (QStringList{"{\\rtf1\\ansi\\ansicpg1251", "\\paperw11906\\paperh16836\\margl1300\\margr600\\margt600\\margb600",
                              "{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}{\\f1\\fnil\\fcharset204 Times New Roman;}}",
                              "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue255;\\red255\\green0\\blue0;}"}));
        QCOMPARE(doc.last(), QString("}"));
        // The letters stand as themselves: the document's code page writes them as its bytes.
        for (const QString& line : doc)
            QVERIFY2(TCp1251::CanEncode(line), qPrintable(line));
    }

    // Every colour word of a document names an entry of its colour table (0 is "none"): a number
    // outside it is drawn by word processors as black, so a table of such cells reads as black boxes.
    void colourWordsNameTableEntries()
    {
        TKvRTFExport w;
        w.StrWriteLn("до");
        w.BeginTable(3, 2, false, raLeft);
        w.DefineColumn(0, 1000);
        w.DefineColumn(1, 1000);
        w.DefineColumn(2, 1000);
        w.DefineCell(0, 0, "шапка", clYellow, nullptr, {});
        w.DefineCell(1, 0, "без цвета", -1, nullptr, {});
        w.DefineCell(0, 1, "x", -1, nullptr, {});
        w.EndTable(); // cells (2, 0), (1, 1) and (2, 1) were never defined
        const QString doc = w.BuildRTF().join("\n");
        const QRegularExpression table("\\{\\\\colortbl;([^}]*)\\}");
        const QRegularExpressionMatch m = table.match(doc);
        QVERIFY(m.hasMatch());
        const int entries = int(m.captured(1).count(';'));
        QRegularExpressionMatchIterator words = QRegularExpression("\\\\(highlight|cf|cbpat|cb)(-?\\d+)").globalMatch(doc);
        int cells = 0;
        while (words.hasNext()) {
            const QRegularExpressionMatch word = words.next();
            const int n = word.captured(2).toInt();
            QVERIFY2(n >= 0 && n <= entries, qPrintable(word.captured(0) + " of " + QString::number(entries)));
            cells += word.captured(1) == QLatin1String("highlight");
        }
        QCOMPARE(cells, 7); // the paragraph and six cells
        // A cell without a colour asks for no highlight.
        QVERIFY(doc.contains("\\highlight0\\ql без"));
    }

    void tables()
    {
        TKvRTFExport w;
        w.BeginTable(3, 2, false, raCenter);
        w.DefineColumn(0, 500);
        w.DefineColumn(1, 0);
        w.DefineColumn(2, 1000);
        w.DefineCell(1, 0, "{Б}", clYellow, nullptr, cbHiddenTop | cbHiddenLeft);
        w.MergeHorz(1, 0, 2);
        w.MergeVert(2, 0, 1);
        w.EndTable();
        QCOMPARE(w.Body().size(), 2);
        const QString undefined = "\\clbrdrl\\brdrth \\clbrdrr\\brdrth \\clbrdrt\\brdrth \\clbrdrb\\brdrth";
        QCOMPARE(w.Body().at(0),
                 "\\trowd\\trqc\\trgaph0\\trleft36\r\n" + undefined + "\\cellx500\r\n"
                     + "\\clbrdrb\\brdrth \\clbrdrr\\brdrth\\cellx500\r\n"
                     + "\\clvmgf" + undefined + "\\cellx1500\r\n"
                     + "\\pard\\intbl\\highlight0\\ql \\cell"
                     + "\\pard\\intbl\\cbpat1\\f0\\b0\\i0\\ul0\\strike0\\fs24\\cf2\\highlight0\\ql \\{Б\\}\\cell"
                     + "\\pard\\intbl\\highlight0\\ql \\cell\\row\\pard");
        QVERIFY(w.Body().at(1).startsWith("\\trowd\\trqc\\trgaph0\\trleft36\r\n\\clmgf" + undefined + "\\cellx500\r\n\\clmrg"
                                          + undefined + "\\cellx500\r\n\\clvmrg\\clmrg" + undefined + "\\cellx1500\r\n"));
        QVERIFY(!w.TableMode());
        QVERIFY(w.TBLAutoSize());
        // The merges do not carry over to the next table.
        w.BeginTable(3, 2, true, raCenter);
        w.EndTable();
        QVERIFY(!w.Body().at(2).contains("\\clm") && !w.Body().at(3).contains("\\clv"));

        // Auto size: right edges 100 apart, whatever the widths; an empty table adds nothing.
        TKvRTFExport a;
        a.BeginTable(2, 1, true, raCenter);
        a.DefineColumn(0, 5000);
        a.EndTable();
        QVERIFY(a.Body().at(0).startsWith("\\trowd\\trqc\\trgaph0\\trleft36\\trautofit1\r\n"));
        QVERIFY(a.Body().at(0).contains("\\cellx100\r\n") && a.Body().at(0).contains("\\cellx200\r\n"));
        a.BeginTable(2, 0, true, raLeft);
        a.EndTable();
        QCOMPARE(a.Body().size(), 1);

        // Rows grown one by one.
        TKvRTFExport g;
        g.BeginTable(3, 0, true, raLeft);
        QCOMPARE(g.AddRow(5), 0);
        QCOMPARE(g.TBLColsCount(), 5);
        g.DefineCell(4, g.TBLRowsCount() - 1, "x", -1, nullptr, {});
        g.EndTable();
        QVERIFY(g.Body().at(0).contains("\\cellx500\r\n"));
    }

    void errors_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("end without begin") << 0 << "Вызову метода EndTable должен предшествовать";
        QTest::newRow("begin twice") << 1 << "Построение таблицы должно заканчиваться вызовом метода EndTable.";
        QTest::newRow("column outside a table") << 2 << "BeginTable...EndTable";
        QTest::newRow("negative width") << 3 << "Недопустимое значение для ширины столбца: -1";
        QTest::newRow("column index") << 4 << "Допустимый диапазон: [0, 1].";
        QTest::newRow("cell row") << 5 << "Недопустимое значение для индекса строки: 2";
        QTest::newRow("cell row range") << 5 << "\rИндекс должен лежать впределах: [0, 1].";
        QTest::newRow("cell column range") << 12 << "Недопустимое значение для индекса столбца: 2\rИндекс должен лежать впределах: [0, 1].";
        QTest::newRow("text inside a table") << 6 << "Компонент находится в режиме построения таблицы.";
        QTest::newRow("width missing") << 7 << "ширина всех столбцов (DefineColumn).";
        QTest::newRow("assembly inside a table") << 8 << "Необходимо сначала закончить работу с таблицей";
        QTest::newRow("merge not ascending") << 9 << "[1, 1]";
        QTest::newRow("no output name") << 10 << "Не задано имя выходного файля (поле OutPutFile).";
        QTest::newRow("settings without a file") << 11 << "Не определен файл для сохранения параметров";
    }
    void errors()
    {
        QFETCH(int, step);
        QFETCH(QString, message);
        TKvRTFExport w;
        if (step != 0 && step != 2 && step != 10 && step != 11)
            w.BeginTable(2, 2, false, raLeft);
        auto run = [&] {
            switch (step) {
            case 0: w.EndTable(); break;
            case 1: w.BeginTable(1, 1, true, raLeft); break;
            case 2: w.DefineColumn(0, 10); break;
            case 3: w.DefineColumn(0, -1); break;
            case 4: w.DefineColumn(2, 10); break;
            case 5: w.DefineCell(0, 2, "x", -1, nullptr, {}); break;
            case 6: w.StrWriteLn("x"); break;
            case 7: w.DefineColumn(0, 10); w.EndTable(); break;
            case 8: w.BuildRTF(); break;
            case 9: w.MergeHorz(0, 1, 1); break;
            case 10: w.SaveRTFToFile(false, false); break;
            case 11: w.SaveToFile("", "S"); break;
            case 12: w.DefineCell(2, 0, "x", -1, nullptr, {}); break;
            }
        };
        KV_EXPECT_THROW(run(), ERTFExportError, message);
        try {
            run();
        } catch (const ERTFExportError& e) {
            QVERIFY(e.Message().startsWith("RTF - экспорт.\r"));
        } catch (...) {
        }
        // Nothing was written by a refused call.
        if (step == 6)
            QVERIFY(w.Body().isEmpty());
    }

    void savedDocumentWithTitleAndFooter()
    {
        TReportFixture fx;
        fx.WriteTemplate("title.rtf", "{\\rtf1\\ansi{\\colortbl;\\red1\\green2\\blue3;}Акт [NUM] от "
                                      "EXTRACT_DAY_NUM([DATE]) EXTRACT_MONTH_STR_UPPER([DATE]) EXTRACT_YEAR_NUM(x) }\r\n");
        fx.WriteTemplate("footer.rtf", "{\\rtf1 junk\\pard Подпись EXTRACT_YEAR_NUM(01.01.2020 }");
        TClientDataSet data;
        data.FieldDefs().Add("NUM", ftInteger);
        data.FieldDefs().Add("DATE", ftString, 20);
        data.CreateDataSet();
        data.AppendRecord({12, "15.03.2021"});
        TKvRTFExport w;
        w.SetOuterData(&data);
        w.SetTitlePath("/elsewhere/title.rtf");
        w.SetFooterPath("footer.rtf");
        w.SetGlobalPath(fx.Path("") + "/");
        QCOMPARE(w.GlobalPath(), fx.Dir.path());
        w.StrWrite("тело");
        w.SaveRTFToFile(fx.Path("doc.doc"), true);
        QVERIFY(!fx.Exists("doc.doc"));
        const QString text = fx.ReadText("doc.rtf");
        QVERIFY2(text.startsWith("{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue255;}"
                                 "{\\colortbl;\\red1\\green2\\blue3;}Акт 12 от 15 МАРТ  \r\\paperw11906"),
                 qPrintable(text));
        QVERIFY(text.contains("тело\r\n\\pard Подпись EXTRACT_YEAR_NUM(01.01.2020 \r\n}\r\n}\r\n"));
        QCOMPARE(fx.ShellRecorder.Calls, QStringList{"document: " + fx.Path("doc.rtf")});
        // A missing title names the file.
        w.SetTitlePath("none.rtf");
        KV_EXPECT_THROW(w.SaveRTFToFile(fx.Path("x"), false), ERTFExportError,
                        "Не найден файл с содержимым заголовка документа:\r" + fx.Dir.path() + "\\none.rtf");
        // The dialog overload: a cancelled dialog saves nothing.
        w.SetTitlePath(QString());
        w.SetOutPutFile("out");
        fx.Dialogs.ExpectFile(QString());
        w.SaveRTFToFile(true, false);
        QVERIFY(!fx.Exists("out.rtf"));
        w.SaveRTFToFile(false, false);
        QVERIFY(fx.Exists("out.rtf"));
        // A desktop that cannot open the written document: the save stands, and the user learns
        // where the file is and why it did not open.
        // The desktop's words come once: its lead "Не удалось открыть '…'" says again what the
        // notice says, so only its reason follows.
        for (const auto& [failure, said] :
             {std::pair<QString, QString>("Не удалось открыть '" + fx.Path("shown.rtf") + "'", "Открыть его не удалось."),
              {"Не удалось открыть '" + fx.Path("shown.rtf") + "': не установлена программа для файлов этого типа",
               "Открыть его не удалось: не установлена программа для файлов этого типа"},
              {"Файл '" + fx.Path("shown.rtf") + "' не найден",
               "Открыть его не удалось: Файл '" + fx.Path("shown.rtf") + "' не найден"}}) {
            fx.ShellRecorder.OpenFailure = failure;
            fx.Dialogs.ExpectMessage("Документ сохранен в файл");
            w.SaveRTFToFile(fx.Path("shown"), true);
            QVERIFY(fx.Exists("shown.rtf"));
            const QString notice = fx.Dialogs.Shown().last();
            QVERIFY2(notice.contains("Документ сохранен в файл:\r" + fx.Path("shown.rtf") + "\r\r" + said)
                         && notice.count("открыть", Qt::CaseInsensitive) == 1,
                     qPrintable(notice));
        }
        fx.ShellRecorder.OpenFailure.clear();
    }

    // Values of the outer data go into the title and the footer escaped like any other text: a
    // brace or a backslash in a value cannot end the document's groups or start a control word.
    void outerValuesAreEscaped()
    {
        TReportFixture fx;
        fx.WriteTemplate("title.rtf", "{\\rtf1\\ansi{\\colortbl;}Кому: [NAME]}\r\n");
        fx.WriteTemplate("footer.rtf", "{\\rtf1\\pard Подпись: [NAME]}");
        TClientDataSet data;
        data.FieldDefs().Add("NAME", ftString, 40);
        data.CreateDataSet();
        data.AppendRecord({"ООО {Ромашка}\\par\r2"});
        TKvRTFExport w;
        w.SetOuterData(&data);
        w.SetTitlePath("title.rtf");
        w.SetFooterPath("footer.rtf");
        w.SetGlobalPath(fx.Path("") + "/");
        w.StrWrite("тело");
        w.SaveRTFToFile(fx.Path("doc.rtf"), false);
        const QString text = fx.ReadText("doc.rtf");
        const QString escaped = TKvRTFExport::ConvertText("ООО {Ромашка}\\par\r2");
        QCOMPARE(text.count(escaped), 2);
        QVERIFY(!text.contains("{Ромашка}"));
    }

    void pictureGroup()
    {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString group = TKvRTFExport::BitmapToRtf(image);
        const QStringList lines = group.split("\r\n");
        QCOMPARE(lines.at(0), QString("{\\pict\\wmetafile8\\picw79\\pich53 \\picbmp\\picbpp4"));
        // A 3 x 2 24-bit bitmap: 54 bytes of headers and two rows of 12 bytes: 78 bytes, S = 46.
        QCOMPARE(lines.at(1), QString("010009000003" "52000000" "0000" "2E000000"
                                      "0000050000000b0200000000050000000c02" "0200" "0300"
                                      "05000000090200000000050000000102ffffff000400000007010300" "2E000000"
                                      "430f2000cc000000" "0200" "0300" "00000000" "0200" "0300" "00000000"));
        QCOMPARE(lines.at(2).size(), 128); // 64 bytes a line
        QCOMPARE(lines.last(), QString());
        QVERIFY(group.endsWith("030000000000}\\par\r\n"));

        TKvRTFExport w;
        w.SetAlignCurrent(raCenter);
        w.InsertBitmap(image);
        QCOMPARE(w.Body().at(0), QString("\\qc"));
        QCOMPARE(w.Body().at(1), group);
    }

    void settingsKeys()
    {
        TReportFixture fx;
        const QString file = fx.Path("w.ini");
        TKvRTFExport w;
        w.Page().SetPageOrientation(poAlbum);
        w.Page().MarginLeft = 100;
        w.SetMaxColumnWidth(700);
        w.SetOutPutFile("План");
        w.SetTBLAutoSize(false);
        w.SaveToFile(file, "COMPONENT");
        {
            TKvIniFile ini(file);
            QCOMPARE(ini.ReadString("COMPONENT", "RTF__PAGE_ORIENTATION", ""), QString("poAlbum"));
            ini.WriteString("OTHER", "RTF__PAGE_ORIENTATION", "  POALBUM ");
            ini.WriteInteger("OTHER", "RTF__PAGE_WIDTH", 1);
            ini.WriteInteger("THIRD", "RTF__PAGE_WIDTH", 2000);
            ini.UpdateFile();
        }
        TKvRTFExport r;
        r.SetGlobalPath("/keep");
        r.LoadFromFile(file, "COMPONENT");
        QCOMPARE(r.Page().PageOrientation(), poAlbum);
        QCOMPARE(r.Page().PageWidth(), 16838);
        QCOMPARE(r.Page().MarginLeft, 100);
        QCOMPARE(r.MaxColumnWidth(), 700);
        QCOMPARE(r.OutPutFile(), QString("План"));
        QVERIFY(!r.TBLAutoSize());
        QCOMPARE(r.GlobalPath(), QString("/keep")); // an empty stored folder keeps the current one
        r.LoadFromFile(file, "OTHER");
        QCOMPARE(r.Page().PageWidth(), 16838);
        QCOMPARE(r.Page().PageHeight(), 11906);
        r.LoadFromFile(file, "THIRD");
        QCOMPARE(r.Page().PageOrientation(), poCustom);
        QCOMPARE(r.Page().PageWidth(), 2000);
        QCOMPARE(r.Page().MarginRight, 500); // the default when read
        r.LoadFromFile(fx.Path("missing.ini"), "THIRD");
        QCOMPARE(r.Page().PageWidth(), 2000);
    }

    void textWidth()
    {
        TKvRTFExport w;
        TFont font;
        font.Name = "Arial";
        font.Size = 10;
        const int wide = w.GetRTFTextLen("Широкий текст колонки", font);
        QVERIFY(wide > w.GetRTFTextLen("Ш", font));
        QCOMPARE(wide % 15, 0);
        w.SetMaxColumnWidth(500);
        QCOMPARE(w.GetRTFTextLen("Широкий текст колонки", font), 500);
    }

    void builtInFunctions()
    {
        TKvRTFExport w;
        QStringList names;
        w.GetBuildInFuncs(&names);
        QCOMPARE(names.size(), 5);
        QCOMPARE(w.GetDescrBuildInFunc("EXTRACT_DAY_NUM"),
                 QString("Вытаскивает номер дня из даты\rНа входе: 1 параметр (TDateTime)\rНа выходе: номер дня (integer)"));
        QCOMPARE(w.ProcessBuildInFuncs("a EXTRACT_MONTH_NUM(15.03.2021) EXTRACT_DAY_NUM(zz) EXTRACT_MONTH_STR(01.12.2020)"),
                 QString("a 3  Декабрь"));
    }
};

QTEST_MAIN(TRtfExportTest)
#include "tst_rtfexport.moc"
