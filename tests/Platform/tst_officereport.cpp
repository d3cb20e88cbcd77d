// Word, Excel and Calc reports, the blank copy and the .doc document filler of a grid window's
// buttons in the running program, on a real headless LibreOffice (one session for the program,
// none left afterwards). The templates are made by the test (spreadsheets through the engine, text
// documents as RTF and converted); the outputs are read back through the engine.
#include "WindowFixture.h"

#include "Platform/GridForm.h"
#include "data/KvExtraLink.h"
#include "data/KvMetaData.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/KvIniFile.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/testsupport/TestShell.h"
#include "reports/KvBaseExport.h"
#include "reports/KvOpenOffice.h"
#include "reports/OfficeSession.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QtTest>

#include <memory>

using namespace KvOffice;

namespace {

const QString kNote = QString(300, QChar(0x044F)); // 300 times "я"

// Letters outside ASCII as RTF's \uN escapes.
QByteArray Rtf(const QString& AText)
{
    QByteArray out;
    for (QChar c : AText) {
        if (c.unicode() < 128)
            out += char(c.unicode());
        else
            out += "\\u" + QByteArray::number(int(c.unicode())) + "?";
    }
    return out;
}

QString RtfTemplate(bool ATable, bool AWithEnd = true)
{
    const QString end = AWithEnd ? QStringLiteral("[/ROLLTEXT.MainQuery]") : QString();
    QString body;
    if (ATable)
        body = QStringLiteral("\\trowd\\cellx3000\\cellx7000\\pard\\intbl Код\\cell Товар\\cell\\row\n"
                              "\\trowd\\cellx3000\\cellx7000\\pard\\intbl [ROLLTEXT.MainQuery][MainQuery.ID]\\cell "
                              "[MainQuery.NAME] [MainQuery.NOTE]\\cell\\row\n\\pard ")
            + end + QStringLiteral("Итого\\par\n");
    else
        body = QStringLiteral("\\pard [ROLLTEXT.MainQuery][GROUP.MainQuery]Группа [MainQuery.GRP]\\par\n"
                              "[/GROUP.MainQuery]Товар [MainQuery.ID]: [MainQuery.NAME] [MainQuery.NOTE]\\par\n")
            + end + QStringLiteral("\\par\n\\pard Итого\\par\n");
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n"
                          "{\\header\\pard Отчёт для [SpecialClientDataSet.WHO]\\par}\n"
                          "{\\footer\\pard [SpecialClientDataSet.WHO], конец\\par}\n"
                          "\\pard Прайс\\par\n")
        + body + QLatin1Char('}');
}

QByteArray Head(const QString& APath, int ACount)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.read(ACount) : QByteArray();
}

} // namespace

class TOfficeReportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TOfficeSession> FSession;
    std::unique_ptr<TPlatformFixture> FFx;
    std::unique_ptr<TTestDialogService> FDialogs;
    std::unique_ptr<TTestShell> FShell;
    QString FWindowFile;

    QString Config(const QString& AName) const { return FFx->Config + AName; }

    void WriteReport(TTypeReport AType, const QString& ATemplate, const QString& AOut)
    {
        TKvBaseExport r;
        r.SetTypeReport(AType);
        r.SetFileName(ATemplate);
        r.SetOutPath(AOut);
        r.EnabledQueryReplace = false;
        for (const char* tag : {"MainQuery|ID|[MainQuery.ID]||", "MainQuery|NAME|[MainQuery.NAME]||",
                                "MainQuery|PRICE|[MainQuery.PRICE]||", "MainQuery|MADE|[MainQuery.MADE]||",
                                "MainQuery|GRP|[MainQuery.GRP]||", "MainQuery|NOTE|[MainQuery.NOTE]||",
                                "SpecialClientDataSet|WHO|[SpecialClientDataSet.WHO]||"})
            r.Tags().AddTag(QString::fromUtf8(tag));
        r.SaveToFile(FWindowFile, QStringLiteral("BUTTON_ID1"));
    }

    TGridForm* OpenGoods()
    {
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Товары"));
        if (!a)
            return nullptr;
        a->trigger();
        auto* f = qobject_cast<TGridForm*>(FFx->Form->FindWindow(2));
        if (auto* link = f ? f->findChild<TKvExtraLink*>(QStringLiteral("KvExtraLink")) : nullptr)
            link->OutParameters().SetParametersText(
                KvLinkParameterLine({"WHO", "INFO", "", "", "=", "Иванов", ""}));
        return f;
    }

private slots:
    void initTestCase()
    {
        FSession = std::make_unique<TOfficeSession>();
        KV_VERIFY_OFFICE_STARTED();
    }
    void cleanupTestCase()
    {
        TOfficeSession::EndAndCheck();
        FSession.reset();
    }

    void init()
    {
        FFx = std::make_unique<TPlatformFixture>();
        FFx->WriteStandard();
        for (const char* sql :
             {"CREATE TABLE GOODS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60), PRICE DOUBLE PRECISION, "
              "MADE DATE, GRP VARCHAR(20), NOTE VARCHAR(400))",
              "INSERT INTO GOODS VALUES (1, 'Ручка', 10.5, '2026-01-31', 'Канцтовары', NULL)",
              "INSERT INTO GOODS VALUES (2, 'Карандаш', 3, '2026-02-01', 'Канцтовары', '=1+1')",
              "INSERT INTO GOODS VALUES (3, 'Стол', 1115.55, '2025-12-31', 'Мебель', '904,20')"})
            SqliteExec(FixtureDatabase(*FFx), QString::fromUtf8(sql));
        SqliteExec(FixtureDatabase(*FFx), QStringLiteral("UPDATE GOODS SET NOTE = '%1' WHERE ID = 1").arg(kNote));
        TConfigFolderBuilder cfg(FFx->Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("Товары"), QStringLiteral("GridWindow"),
                         QStringLiteral("goods.ini"), 2, QString(), QString()}});
        TConfigFile& f = cfg.File(QStringLiteral("parameters/goods.ini"));
        f.Section("BUTTONS").Key("RecordCount", "3");
        const char* buttons[][3] = {{"Отчёт", "Inner.MakeBaseReport", "1"},
                                    {"Акт", "Inner.MSWordCut", "2"},
                                    {"Бланк", "Inner.ExportOpenOffice", "3"}};
        for (int i = 0; i < 3; ++i)
            f.Section(QStringLiteral("BUTTONS_%1").arg(i))
                .Key("Caption", QString::fromUtf8(buttons[i][0]))
                .Key("ProcName", buttons[i][1])
                .Key("Type", "")
                .Key("Code", buttons[i][2])
                .Key("Description_Lines", "0");
        TConfigFile& ds = f.Section("DATASOURCE");
        const QStringList fields{"ID", "NAME", "PRICE", "MADE", "GRP", "NOTE"};
        ds.Key("FIELD_COUNT", QString::number(fields.size()));
        for (int i = 0; i < fields.size(); ++i)
            ds.Key(QStringLiteral("FIELDNAME_Line_%1").arg(i), fields[i])
                .Key(QStringLiteral("FIELDCAPTION_Line_%1").arg(i), fields[i])
                .Key(QStringLiteral("FIELDSWITCH_Line_%1").arg(i),
                     i == 0 ? "KEY;" : fields[i] == QLatin1String("PRICE") ? "FORMAT #,##0.00;" : "");
        ds.Key("SQL_Lines", "1")
            .Key("SQL_Line_0", "SELECT ID, NAME, PRICE, MADE, GRP, NOTE FROM GOODS ORDER BY ID")
            .Key("DATABASENAME", "ORDERS")
            .Key("DATATECHNOLOGY", "BDE_TYPE")
            .Key("DATATYPE", "QUERY")
            .Key("ENABLED", "1");
        cfg.Write();
        QDir().mkpath(Config("out"));
        FWindowFile = Config("parameters/goods.ini");
        FDialogs = std::make_unique<TTestDialogService>();
        FShell = std::make_unique<TTestShell>();
        QVERIFY(FFx->Start());
    }

    void cleanup()
    {
        CloseMainWindow(FFx.get(), FDialogs.get());
        FDialogs.reset();
        FShell.reset();
        FFx.reset();
    }

    // An Excel (.xls, .xlsx) or Calc (.ods) template filled from the window's rows: a row per
    // record in the template's own format, number fields numeric and shown as the grid shows them
    // ("10,50" and "1 115,55" alike, so a sum takes every row), dates as dates shown as the grid
    // shows them, texts ("904,20" and "=1+1" too) as text, no marker or tag left.
    void spreadsheetReport_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("ext");
        QTest::newRow("Excel xls") << int(trExcel) << "xls";
        QTest::newRow("Excel xlsx") << int(trExcel) << "xlsx";
        QTest::newRow("Calc ods") << int(trOpenOffice) << "ods";
    }
    void spreadsheetReport()
    {
        QFETCH(int, type);
        QFETCH(QString, ext);
        const QString tpl = Config("templates/price." + ext);
        QDir().mkpath(Config("templates"));
        {
            std::unique_ptr<ISheetDocument> d = Engine()->NewSheet();
            d->SetCellText(0, 0, QStringLiteral("Прайс для [SpecialClientDataSet.WHO]"));
            const QStringList row{"[ROLLTEXT.MainQuery][MainQuery.ID]", "[MainQuery.NAME]", "[MainQuery.PRICE]",
                                  "[MainQuery.MADE]", "[MainQuery.NOTE][/ROLLTEXT.MainQuery]"};
            for (int c = 0; c < row.size(); ++c)
                d->SetCellText(c, 1, row[c]);
            d->SetCellText(0, 2, QStringLiteral("Итого"));
            d->Store(tpl);
            d->Close();
        }
        const QByteArray before = Head(tpl, 1 << 20);
        const QString out = Config("out/price." + ext);
        WriteReport(TTypeReport(type), tpl, out);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QStringList made;
        QStringList prices;
        for (f->DataSet()->First(); !f->DataSet()->Eof(); f->DataSet()->Next()) {
            made << f->DataSet()->FieldByName("MADE")->AsString();
            prices << f->DataSet()->FieldByName("PRICE")->DisplayText();
        }
        QCOMPARE(prices, QStringList({"10,50", "3,00", QString::fromUtf8("1\u00a0115,55")}));
        QVERIFY(f->DataSet()->Locate("ID", 2));
        Press(f, 1);
        FDialogs->VerifyAllUsed();
        QCOMPARE(FShell->Calls, QStringList{"document: " + out});
        QCOMPARE(Head(tpl, 1 << 20), before); // the template is not written

        std::unique_ptr<ISheetDocument> r = Engine()->OpenSheet(out);
        QCOMPARE(r->CellText(0, 0), QStringLiteral("Прайс для Иванов"));
        const QStringList names{"Ручка", "Карандаш", "Стол"};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(r->CellIsNumber(0, i + 1));
            QCOMPARE(r->CellText(0, i + 1), QString::number(i + 1));
            QCOMPARE(r->CellText(1, i + 1), names[i]);
            QVERIFY2(r->CellIsNumber(2, i + 1), qPrintable(prices[i]));
            QCOMPARE(r->CellText(2, i + 1), prices[i]);
            QCOMPARE(r->CellIsNumber(3, i + 1), !made[i].isEmpty());
            QCOMPARE(r->CellText(3, i + 1), made[i]);
        }
        QCOMPARE(r->CellText(4, 1), kNote);
        QCOMPARE(r->CellText(4, 2), QStringLiteral("=1+1"));
        QVERIFY(!r->IsFormula(4, 2));
        QCOMPARE(r->CellText(4, 3), QStringLiteral("904,20"));
        QVERIFY(!r->CellIsNumber(4, 3));
        QCOMPARE(r->CellText(0, 4), QStringLiteral("Итого"));
        QCOMPARE(r->FindAll(QStringLiteral("[")), QVector<QPoint>());
        r->Close();
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsInteger(), 2); // the window keeps its record
    }

    // A Word report from a .doc, .docx or .rtf template: three copies of the section in plain
    // and in table mode, a repeated group deleted, the header and footer filled, a 300-letter
    // value whole, Cyrillic intact; .doc and .rtf outputs in their formats.
    void wordReport_data()
    {
        QTest::addColumn<QString>("tplExt");
        QTest::addColumn<bool>("table");
        QTest::addColumn<QString>("outExt");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("doc, plain") << "doc" << false << "doc" << QByteArray("\xD0\xCF\x11\xE0", 4);
        QTest::newRow("docx, table") << "docx" << true << "docx" << QByteArray("PK");
        QTest::newRow("rtf, plain, as rtf") << "rtf" << false << "rtf" << QByteArray("{\\rtf");
        QTest::newRow("rtf, table, as doc") << "rtf" << true << "doc" << QByteArray("\xD0\xCF\x11\xE0", 4);
    }
    void wordReport()
    {
        QFETCH(QString, tplExt);
        QFETCH(bool, table);
        QFETCH(QString, outExt);
        QFETCH(QByteArray, magic);
        QDir().mkpath(Config("templates"));
        const QString rtf = Config("templates/act.rtf");
        {
            QFile file(rtf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Rtf(RtfTemplate(table)));
        }
        const QString tpl = Config("templates/act." + tplExt);
        if (tplExt != "rtf")
            ConvertFile(rtf, tpl);
        const QString out = Config("out/act." + outExt);
        WriteReport(trWord, tpl, out);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        Press(f, 1);
        FDialogs->VerifyAllUsed();
        QCOMPARE(FShell->Calls, QStringList{"document: " + out});
        QCOMPARE(Head(out, magic.size()), magic);

        std::unique_ptr<ITextDocument> r = Engine()->OpenText(out, false);
        for (const QString& name : {"Ручка", "Карандаш", "Стол"})
            QVERIFY2(r->Replace(nullptr, name, name) == 1, qPrintable(name));
        QCOMPARE(r->Replace(nullptr, kNote, kNote), 1);
        QVERIFY(!r->Find(QStringLiteral("ROLLTEXT")));
        QVERIFY(!r->Find(QStringLiteral("[MainQuery.")));
        QCOMPARE(r->ReplaceInHeaderFooter(QStringLiteral("Иванов"), QStringLiteral("Иванов")), 2);
        if (table) {
            TTextRange first = r->Find(QStringLiteral("Ручка"));
            TTextRange rows = r->TableRows(first, first);
            QVERIFY(rows);
            QVERIFY(r->Find(QStringLiteral("Стол"), r->TableRows(first, first, 3)));
        } else {
            QCOMPARE(r->Replace(nullptr, QStringLiteral("Товар "), QStringLiteral("Товар ")), 3);
            QCOMPARE(r->Replace(nullptr, QStringLiteral("Группа Канцтовары"), QStringLiteral("Группа Канцтовары")), 1);
            QCOMPARE(r->Replace(nullptr, QStringLiteral("Группа Мебель"), QStringLiteral("Группа Мебель")), 1);
            QVERIFY(!r->Find(QStringLiteral("GROUP")));
        }
        r->Close();
    }

    // A start marker without its end: the message names the end marker; nothing is written.
    void wordMissingEndMarker()
    {
        QDir().mkpath(Config("templates"));
        const QString tpl = Config("templates/bad.rtf");
        {
            QFile file(tpl);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Rtf(RtfTemplate(false, false)));
        }
        const QString out = Config("out/bad.doc");
        WriteReport(trWord, tpl, out);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        FDialogs->ExpectMessage(QStringLiteral("Завершаюший тэг [/ROLLTEXT.MainQuery] не найден"));
        Press(f, 1);
        FDialogs->VerifyAllUsed();
        QVERIFY(!QFile::exists(out));
        QCOMPARE(FShell->Calls, QStringList());
    }

    // The document filler on a binary .doc: the copy is a filled .doc, the source stays as it was.
    void fillerFillsDocFromTheGrid()
    {
        const QString source = Config("act.doc");
        {
            std::unique_ptr<ITextDocument> d = Engine()->NewText();
            d->AppendParagraph(QStringLiteral("Товар [MASTER.NAME] по [MASTER.PRICE], [DETAIL.ID]"));
            d->Store(source);
            d->Close();
        }
        const QByteArray before = Head(source, 1 << 20);
        {
            TKvIniFile ini(FWindowFile);
            ini.WriteString("BUTTON_ID2", "WORDCUT__FILENAME", source);
            ini.WriteString("BUTTON_ID2", "WORDCUT__DEST_DIR", Config("copies"));
            ini.UpdateFile();
        }
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 2));
        const QString copy = Config("copies/_0_act.doc");
        FDialogs->ExpectFile(copy);
        Press(f, 2);
        FDialogs->VerifyAllUsed();
        QCOMPARE(FShell->Calls, QStringList{"document: " + copy});
        QCOMPARE(Head(source, 1 << 20), before);
        QCOMPARE(Head(copy, 4), QByteArray("\xD0\xCF\x11\xE0", 4));
        std::unique_ptr<ITextDocument> r = Engine()->OpenText(copy, false);
        QVERIFY2(r->Text(nullptr).contains(QStringLiteral("Товар Карандаш по 3, [DETAIL.ID]")), qPrintable(r->Text(nullptr)));
        r->Close();
    }

    // "ExportOpenOffice": the template's copy beside the output path is opened by the office
    // engine (hidden: the service's own visibility flag is off); the desktop is not asked.
    void blankCopyOpens()
    {
        const QString tpl = Config("blank.xlsx");
        {
            std::unique_ptr<ISheetDocument> d = Engine()->NewSheet();
            d->SetCellText(0, 0, QStringLiteral("Бланк заказа"));
            d->Store(tpl);
            d->Close();
        }
        TKvBaseExport r;
        r.SetFileName(tpl);
        r.SetOutPath(Config("out/"));
        r.SaveToFile(FWindowFile, QStringLiteral("BUTTON_ID3"));
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        Press(f, 3);
        FDialogs->VerifyAllUsed();
        QCOMPARE(FShell->Calls, QStringList());
        QVERIFY(QFile::exists(Config("out/NEW_1.xlsx")));
        KvOffice::ISheetDocument* opened = KvChild<TKvOpenOffice>(f, "KvOpenOffice1")->Document();
        QVERIFY(opened && opened->IsOpen());
        QCOMPARE(opened->CellText(0, 0), QStringLiteral("Бланк заказа"));
    }

    // The blank copy's set-up: the report editor over the button's section; OK writes it, Cancel
    // leaves it as it was.
    void blankCopySetUp_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ok") << int(mrOk) << "new.ods";
        QTest::newRow("cancel") << int(mrCancel) << "old.ods";
    }
    void blankCopySetUp()
    {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        TKvBaseExport r;
        r.SetFileName(QStringLiteral("old.ods"));
        r.SaveToFile(FWindowFile, QStringLiteral("BUTTON_ID3"));
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        f->OnConfig = [](const QString&, const QString&, const QString&) { return true; };
        FDialogs->ExpectModal("frmBaseExport", [answer](QDialog* d) {
            auto* edit = d->findChild<TKvComboEdit*>("edtTemplate");
            if (!edit)
                return int(mrCancel);
            edit->SetText(QStringLiteral("new.ods"));
            return answer;
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "Inner", "ExportOpenOffice", 3));
        FDialogs->VerifyAllUsed();
        QCOMPARE(TKvIniFile(FWindowFile).ReadString("BUTTON_ID3", "FILENAME", QString()), stored);
        QCOMPARE(KvChild<TKvOpenOffice>(f, "KvOpenOffice1")->FileName(), stored);
    }
};

QTEST_MAIN(TOfficeReportTest)
#include "tst_officereport.moc"
