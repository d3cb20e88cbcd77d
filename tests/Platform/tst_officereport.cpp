// Word, Excel and Calc reports, the blank copy and the .doc document filler of a grid window's
// buttons in the running program, on a real headless LibreOffice (one session for the program,
// none left afterwards). The templates are made by the test (spreadsheets through the engine, text
// documents as RTF and converted); the outputs are read back through the engine.
#include "WindowFixture.h"
#include "ErrorWindowText.h"
#include "GridReading.h"
#include "RealDialogs.h"
#include "ZipFiles.h"

#include "Platform/GridForm.h"
#include "data/KvExtraLink.h"
#include "data/KvMetaData.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "reports/KvDBGrid.h"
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
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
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

// The Word template of a price list: a roll section of the window's rows (a table row, or text
// with a group of MainQuery.GRP), the received parameter WHO in the header and the footer, and
// AExtra at the end of each record's line.
QString RtfTemplate(bool ATable, bool AWithEnd = true, const QString& AExtra = QStringLiteral("[MainQuery.NOTE]"))
{
    const QString end = AWithEnd ? QStringLiteral("[/ROLLTEXT.MainQuery]") : QString();
    QString body;
    if (ATable)
        body = QStringLiteral("\\trowd\\cellx3000\\cellx7000\\pard\\intbl Код\\cell Товар\\cell\\row\n"
                              "\\trowd\\cellx3000\\cellx7000\\pard\\intbl [ROLLTEXT.MainQuery][MainQuery.ID]\\cell "
                              "[MainQuery.NAME] ")
            + AExtra + QStringLiteral("\\cell\\row\n\\pard ")
            + end + QStringLiteral("Итого\\par\n");
    else
        body = QStringLiteral("\\pard [ROLLTEXT.MainQuery][GROUP.MainQuery]Группа [MainQuery.GRP]\\par\n"
                              "[/GROUP.MainQuery]Товар [MainQuery.ID]: [MainQuery.NAME] ")
            + AExtra + QStringLiteral("\\par\n") + end + QStringLiteral("\\par\n\\pard Итого\\par\n");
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

// A spreadsheet template: row by row from the first, the texts of its cells from the first column
// (an empty text leaves the cell empty).
void WriteSheetTemplate(const QString& APath, const QVector<QStringList>& ARows)
{
    QDir().mkpath(QFileInfo(APath).path());
    std::unique_ptr<ISheetDocument> d = Engine()->NewSheet();
    for (int row = 0; row < ARows.size(); ++row)
        for (int col = 0; col < ARows[row].size(); ++col)
            if (!ARows[row][col].isEmpty())
                d->SetCellText(col, row, ARows[row][col]);
    d->Store(APath);
    d->Close();
}

// A step at a real message box or window: its texts are read, then it is answered.
TRealDialogs::TStep Read(QString& AText, TRealDialogs::TStep AAnswer)
{
    return [&AText, AAnswer](QWidget* ADialog) {
        if (auto* error = qobject_cast<QDialog*>(ADialog); error && !KvErrorWindowText(error).isEmpty())
            AText += KvErrorWindowText(error);
        else
            for (QLabel* l : ADialog->findChildren<QLabel*>())
                if (l->isVisible())
                    AText += l->text() + QLatin1Char(' ');
        AAnswer(ADialog);
    };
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

    // The goods window, with the received parameter WHO.
    TGridForm* OpenGoods(const QString& AWho = QStringLiteral("Иванов"))
    {
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Товары"));
        if (!a)
            return nullptr;
        a->trigger();
        auto* f = qobject_cast<TGridForm*>(FFx->Form->FindWindow(2));
        if (auto* link = f ? f->findChild<TKvExtraLink*>(QStringLiteral("KvExtraLink")) : nullptr)
            link->OutParameters().SetParametersText(
                KvLinkParameterLine({"WHO", "INFO", "", "", "=", AWho, ""}));
        return f;
    }

    // The spreadsheet kinds of report as rows of a data table: its type and its file's extension.
    static void SheetKinds()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("ext");
        QTest::newRow("Excel xls") << int(trExcel) << "xls";
        QTest::newRow("Calc ods") << int(trOpenOffice) << "ods";
    }

    // Names and groups of the goods that hold the markers of a roll section and of a group, one
    // of each kind; the first two goods stay in one group.
    void GoodsHoldingMarkers()
    {
        for (const char* sql : {"UPDATE GOODS SET NAME = '[/ROLLTEXT.MainQuery] Müller ✓' WHERE ID = 1",
                                "UPDATE GOODS SET NAME = '[GROUP.MainQuery]' WHERE ID = 2",
                                "UPDATE GOODS SET NAME = '[ROLLTEXT.MainQuery] ✓', GRP = '[/GROUP.MainQuery] Мебель' "
                                "WHERE ID = 3"})
            SqliteExec(FixtureDatabase(*FFx), QString::fromUtf8(sql));
    }

    // The window's configured button as the user clicks it on its tool bar.
    static void Click(TGridForm* AForm, const QString& ACaption)
    {
        QToolButton* button = ToolButton(KvChild<TKvDBGrid>(AForm, "Component"), ACaption);
        QVERIFY2(button, qPrintable(ACaption));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The goods window whose "Бланк" copies ATemplate into the folder "out".
    TGridForm* OpenGoodsWithBlank(const QString& ATemplate)
    {
        TKvBaseExport r;
        r.SetFileName(ATemplate);
        r.SetOutPath(Config("out/"));
        r.SaveToFile(FWindowFile, QStringLiteral("BUTTON_ID3"));
        return OpenGoods();
    }

    // The window's button ACaption clicked; the one window it shows is read into AText and
    // closed with Esc.
    static void ClickAndReadTheOneWindow(TGridForm* AForm, const QString& ACaption, QString& AText)
    {
        TRealDialogs dialogs;
        dialogs.Then(Read(AText, TRealDialogs::Key(Qt::Key_Escape)));
        Click(AForm, ACaption);
        QTRY_VERIFY_WITH_TIMEOUT(dialogs.Done() && !QApplication::activeModalWidget(), 60000);
        QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
        QCOMPARE(dialogs.Titles.size(), 1);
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
        WriteSheetTemplate(tpl, {{"Прайс для [SpecialClientDataSet.WHO]"},
                                 {"[ROLLTEXT.MainQuery][MainQuery.ID]", "[MainQuery.NAME]", "[MainQuery.PRICE]",
                                  "[MainQuery.MADE]", "[MainQuery.NOTE][/ROLLTEXT.MainQuery]"},
                                 {"Итого"}});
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
        TGridForm* f = OpenGoodsWithBlank(tpl);
        QVERIFY(f);
        Click(f, QStringLiteral("Бланк"));
        FDialogs->VerifyAllUsed();
        QCOMPARE(FShell->Calls, QStringList());
        // The copy is NEW_1.ods, an OpenDocument spreadsheet, whatever the template's format.
        QVERIFY(!QFile::exists(Config("out/NEW_1.xlsx")));
        QVERIFY(QDir(Config("out")).entryList({"NEW_1.*"}, QDir::Files) == QStringList{"NEW_1.ods"});
        QVERIFY(Head(Config("out/NEW_1.ods"), 100).contains("application/vnd.oasis.opendocument.spreadsheet"));
        KvOffice::ISheetDocument* opened = KvChild<TKvOpenOffice>(f, "KvOpenOffice1")->Document();
        QVERIFY(opened && opened->IsOpen());
        QCOMPARE(opened->CellText(0, 0), QStringLiteral("Бланк заказа"));
    }

    // "Бланк" where no office program is there (the office's program folder leads nowhere): the
    // window tells that LibreOffice is missing under "Ошибка замены полей в документе.", never
    // that the copy is not there; no copy is made. Also with a copy made before.
    void blankWithoutOfficeSaysSo_data()
    {
        QTest::addColumn<bool>("copyThere");
        QTest::newRow("first copy") << false;
        QTest::newRow("copy made before") << true;
    }
    void blankWithoutOfficeSaysSo()
    {
        QFETCH(bool, copyThere);
        const QString tpl = Config("blank.ods");
        {
            std::unique_ptr<ISheetDocument> d = Engine()->NewSheet();
            d->SetCellText(0, 0, QStringLiteral("Бланк заказа"));
            d->Store(tpl);
            if (copyThere)
                d->Store(Config("out/NEW_1.ods"));
            d->Close();
        }
        TGridForm* f = OpenGoodsWithBlank(tpl);
        QVERIFY(f);
        // The office of this process ends, and the next one would start from a folder without it.
        KvOffice::Shutdown();
        qputenv("KV_OFFICE_PROGRAM", QFile::encodeName(Config("no-office")));
        const auto restore = qScopeGuard([] {
            qunsetenv("KV_OFFICE_PROGRAM");
            KvOffice::Shutdown();
        });
        QString told;
        ClickAndReadTheOneWindow(f, QStringLiteral("Бланк"), told);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(told.startsWith(QStringLiteral("Ошибка замены полей в документе.")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("LibreOffice")) && told.contains(QStringLiteral("Установите LibreOffice")),
                 qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("Такого файла не существует")), qPrintable(told));
        QCOMPARE(QFile::exists(Config("out/NEW_1.ods")), copyThere);
        QCOMPARE(QDir(Config("out")).entryList(QDir::Files | QDir::Hidden).size(), copyThere ? 1 : 0);
        QCOMPARE(FShell->Calls, QStringList());
    }

    // "Бланк" from a template the office reads as no spreadsheet (a text under a spreadsheet's
    // name, a text document): the window names the template and what it is not, never a scratch
    // file of the copy or a format "not supported"; no copy is left.
    void blankFromATemplateThatIsNoSpreadsheet_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain text named .ods") << "blank.ods";
        QTest::newRow("text document") << "blank.odt";
    }
    void blankFromATemplateThatIsNoSpreadsheet()
    {
        QFETCH(QString, name);
        const QString tpl = Config(name);
        if (name.endsWith(QLatin1String(".odt"))) {
            std::unique_ptr<ITextDocument> d = Engine()->NewText();
            d->Store(tpl);
            d->Close();
        } else {
            QFile file(tpl);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Бланк заказа\n");
        }
        TGridForm* f = OpenGoodsWithBlank(tpl);
        QVERIFY(f);
        QString told;
        ClickAndReadTheOneWindow(f, QStringLiteral("Бланк"), told);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(told.startsWith(QStringLiteral("Ошибка замены полей в документе.")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("Файл %1 не является электронной таблицей").arg(tpl)), qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("kvtmp")) && !told.contains(QStringLiteral("не поддерживается")),
                 qPrintable(told));
        QCOMPARE(QDir(Config("out")).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(FShell->Calls, QStringList());
    }

    // The card ("Акт", the document filler) from a Word template whose word/document.xml is not
    // well-formed XML: refused and told, naming the template; no copy is left, nothing is opened.
    void cardFromMalformedTemplateIsRefused()
    {
        const QString source = Config("card.docx");
        const QByteArray body("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                              "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                              "<w:body><w:p><w:r><w:t>Товар [MASTER.NAME]</w:r></w:t></w:p></w:body></w:document>");
        QVERIFY(KvWriteZip(source, {{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
                                  {"word/document.xml", body}}));
        {
            TKvIniFile ini(FWindowFile);
            ini.WriteString("BUTTON_ID2", "WORDCUT__FILENAME", source);
            ini.WriteString("BUTTON_ID2", "WORDCUT__DEST_DIR", Config("copies"));
            ini.UpdateFile();
        }
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QString told;
        {
            TRealDialogs dialogs;
            dialogs.Then(TRealDialogs::PressRole(QDialogButtonBox::AcceptRole))
                .Then(Read(told, TRealDialogs::Key(Qt::Key_Escape)));
            Click(f, QStringLiteral("Акт"));
            QTRY_VERIFY_WITH_TIMEOUT(dialogs.Done() && !QApplication::activeModalWidget(), 30000);
            QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
            QCOMPARE(dialogs.Titles.size(), 2);
        }
        QVERIFY2(told.contains(QStringLiteral("Ошибка при открытии документа")) && told.contains(source), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("повреждён")) && told.contains(QStringLiteral("word/document.xml")),
                 qPrintable(told));
        QCOMPARE(QDir(Config("copies")).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(FShell->Calls, QStringList());
    }

    // A Word report whose record section is two table rows, each with its own rule of height
    // (exact, at least): every copy of each row keeps its row's rule and height.
    void wordSectionRowsKeepTheirHeightRule_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("exact, then at least") << -600 << 900;
        QTest::newRow("at least, then exact") << 900 << -600;
        QTest::newRow("at least, at least higher") << 400 << 900;
    }
    void wordSectionRowsKeepTheirHeightRule()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QDir().mkpath(Config("templates"));
        const QString tpl = Config("templates/rows.rtf");
        {
            const QString body =
                QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n\\pard Прайс\\par\n"
                               "\\trowd\\trrh%1\\cellx3000\\cellx7000\\pard\\intbl [ROLLTEXT.MainQuery][MainQuery.ID]\\cell "
                               "[MainQuery.NAME]\\cell\\row\n"
                               "\\trowd\\trrh%2\\cellx3000\\cellx7000\\pard\\intbl Цена\\cell [MainQuery.PRICE]\\cell\\row\n"
                               "\\pard [/ROLLTEXT.MainQuery]Итого\\par\n}")
                    .arg(first)
                    .arg(second);
            QFile file(tpl);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Rtf(body));
        }
        const QString out = Config("out/rows.rtf");
        WriteReport(trWord, tpl, out);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        Click(f, QStringLiteral("Отчёт"));
        QTRY_COMPARE_WITH_TIMEOUT(FShell->Calls, QStringList{"document: " + out}, 60000);
        FDialogs->VerifyAllUsed();
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString rtf = QString::fromLatin1(file.readAll());
        QList<int> heights;
        const QRegularExpression rowHeight(QStringLiteral("\\\\trrh(-?\\d+)"));
        for (auto it = rowHeight.globalMatch(rtf); it.hasNext();)
            heights << it.next().captured(1).toInt();
        // One \trrh per row of the table: the section's two rows, three times.
        QCOMPARE(heights.size(), 6);
        for (int i = 0; i < heights.size(); ++i) {
            const int expected = i % 2 == 0 ? first : second;
            QVERIFY2((heights[i] < 0) == (expected < 0) && qAbs(qAbs(heights[i]) - qAbs(expected)) <= 2,
                     qPrintable(QStringLiteral("row %1: %2, expected %3").arg(i).arg(heights[i]).arg(expected)));
        }
    }

    // Excel and Calc reports: a value that holds another tag's text (of the same record, or of the
    // received parameters filled after the roll) is written as it is, never filled as a tag.
    void sheetValueHoldingATagStaysData_data() { SheetKinds(); }
    void sheetValueHoldingATagStaysData()
    {
        QFETCH(int, type);
        QFETCH(QString, ext);
        SqliteExec(FixtureDatabase(*FFx), QStringLiteral("UPDATE GOODS SET NAME = '[MainQuery.PRICE] Müller ✓' WHERE ID = 1"));
        SqliteExec(FixtureDatabase(*FFx), QStringLiteral("UPDATE GOODS SET NAME = '[SpecialClientDataSet.WHO] ✓' WHERE ID = 2"));
        const QString tpl = Config("templates/values." + ext);
        WriteSheetTemplate(tpl, {{"Прайс для [SpecialClientDataSet.WHO]"},
                                 {"[ROLLTEXT.MainQuery][MainQuery.ID]", "[MainQuery.NAME]",
                                  "[MainQuery.PRICE][/ROLLTEXT.MainQuery]"}});
        const QString out = Config("out/values." + ext);
        WriteReport(TTypeReport(type), tpl, out);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        Click(f, QStringLiteral("Отчёт"));
        QTRY_COMPARE_WITH_TIMEOUT(FShell->Calls, QStringList{"document: " + out}, 60000);
        FDialogs->VerifyAllUsed();
        std::unique_ptr<ISheetDocument> r = Engine()->OpenSheet(out);
        QCOMPARE(r->CellText(0, 0), QStringLiteral("Прайс для Иванов"));
        QCOMPARE(r->CellText(1, 1), QStringLiteral("[MainQuery.PRICE] Müller ✓"));
        QCOMPARE(r->CellText(2, 1), QStringLiteral("10,50"));
        QCOMPARE(r->CellText(1, 2), QStringLiteral("[SpecialClientDataSet.WHO] ✓"));
        QCOMPARE(r->CellText(1, 3), QStringLiteral("Стол"));
        r->Close();
    }

    // A Word report: a value that holds another tag's text (of the same record, of the received
    // parameters in the header, or met again by the pass over the window's tags after the roll) is
    // written as it is.
    void wordValueHoldingATagStaysData()
    {
        SqliteExec(FixtureDatabase(*FFx), QStringLiteral("UPDATE GOODS SET NAME = '[MainQuery.PRICE] Müller ✓' WHERE ID = 1"));
        SqliteExec(FixtureDatabase(*FFx),
                   QStringLiteral("UPDATE GOODS SET NAME = '[SpecialClientDataSet.WHO] [MainQuery.ID] ✓' WHERE ID = 2"));
        QDir().mkpath(Config("templates"));
        const QString tpl = Config("templates/values.rtf");
        {
            QFile file(tpl);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Rtf(QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n"
                                          "{\\header\\pard Для [SpecialClientDataSet.WHO]\\par}\n"
                                          "\\pard [ROLLTEXT.MainQuery]Товар [MainQuery.ID]: [MainQuery.NAME] по [MainQuery.PRICE]\\par\n"
                                          "[/ROLLTEXT.MainQuery]\\pard Выбран [MainQuery.ID]\\par\n}")));
        }
        const QString out = Config("out/values.odt");
        WriteReport(trWord, tpl, out);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 3));
        Click(f, QStringLiteral("Отчёт"));
        QTRY_COMPARE_WITH_TIMEOUT(FShell->Calls, QStringList{"document: " + out}, 60000);
        FDialogs->VerifyAllUsed();
        std::unique_ptr<ITextDocument> r = Engine()->OpenText(out, false);
        const QString text = r->Text(nullptr);
        QVERIFY2(text.contains(QStringLiteral("Товар 1: [MainQuery.PRICE] Müller ✓ по 10,50")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Товар 2: [SpecialClientDataSet.WHO] [MainQuery.ID] ✓ по 3,00")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Товар 3: Стол по")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Выбран 3")), qPrintable(text));
        QCOMPARE(r->ReplaceInHeaderFooter(QStringLiteral("Для Иванов"), QStringLiteral("Для Иванов")), 1);
        r->Close();
    }

    // Excel and Calc reports: values that hold a roll section's or a group's markers never open,
    // close or split a section or a group. Each record gives its row, a group row stands where the
    // group changes, the row after the section stays in place, and every value reads as typed;
    // so does a received parameter written into the section before its rows are copied.
    void sheetValueHoldingAMarkerStaysData_data() { SheetKinds(); }
    void sheetValueHoldingAMarkerStaysData()
    {
        QFETCH(int, type);
        QFETCH(QString, ext);
        GoodsHoldingMarkers();
        const QString who = QStringLiteral("[MainQuery.NAME] [/ROLLTEXT.MainQuery] Müller ✓");
        const QString tpl = Config("templates/markers." + ext);
        WriteSheetTemplate(tpl, {{"Прайс для [SpecialClientDataSet.WHO]"},
                                 {"[ROLLTEXT.MainQuery][GROUP.MainQuery]Группа [MainQuery.GRP][/GROUP.MainQuery]"},
                                 {"[MainQuery.ID]", "[MainQuery.NAME]", "[SpecialClientDataSet.WHO][/ROLLTEXT.MainQuery]"},
                                 {"Итого"}});
        const QString out = Config("out/markers." + ext);
        WriteReport(TTypeReport(type), tpl, out);
        TGridForm* f = OpenGoods(who);
        QVERIFY(f);
        Click(f, QStringLiteral("Отчёт"));
        QTRY_COMPARE_WITH_TIMEOUT(FShell->Calls, QStringList{"document: " + out}, 60000);
        FDialogs->VerifyAllUsed();
        std::unique_ptr<ISheetDocument> r = Engine()->OpenSheet(out);
        QStringList rows;
        for (int row = 0; row < 9; ++row)
            rows << QStringList{r->CellText(0, row), r->CellText(1, row), r->CellText(2, row)}.join(QLatin1Char('|'));
        r->Close();
        QCOMPARE(rows, QStringList({"Прайс для " + who + "||", "Группа Канцтовары||",
                                    "1|[/ROLLTEXT.MainQuery] Müller ✓|" + who, "2|[GROUP.MainQuery]|" + who,
                                    "Группа [/GROUP.MainQuery] Мебель||", "3|[ROLLTEXT.MainQuery] ✓|" + who,
                                    "Итого||", "||", "||"}));
    }

    // A Word report (plain section with a group, or a table section): values that hold a roll
    // section's or a group's markers never open, close or split a section or a group, and a
    // received parameter written into the section stays as typed in every copy of it. The
    // document reads as the records give it: one line per record, a group line where the group
    // changes, the line after the section in place.
    void wordValueHoldingAMarkerStaysData_data()
    {
        QTest::addColumn<bool>("table");
        QTest::addColumn<QString>("outExt");
        QTest::newRow("plain, odt") << false << "odt";
        QTest::newRow("plain, doc") << false << "doc";
        QTest::newRow("table, docx") << true << "docx";
    }
    void wordValueHoldingAMarkerStaysData()
    {
        QFETCH(bool, table);
        QFETCH(QString, outExt);
        GoodsHoldingMarkers();
        const QString who = QStringLiteral("[MainQuery.ID] [/ROLLTEXT.MainQuery] Müller ✓");
        QDir().mkpath(Config("templates"));
        const QString tpl = Config("templates/markers.rtf");
        {
            QFile file(tpl);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Rtf(RtfTemplate(table, true, QStringLiteral("для [SpecialClientDataSet.WHO]"))));
        }
        const QString out = Config("out/markers." + outExt);
        WriteReport(trWord, tpl, out);
        TGridForm* f = OpenGoods(who);
        QVERIFY(f);
        Click(f, QStringLiteral("Отчёт"));
        QTRY_COMPARE_WITH_TIMEOUT(FShell->Calls, QStringList{"document: " + out}, 60000);
        FDialogs->VerifyAllUsed();
        {
            std::unique_ptr<ITextDocument> r = Engine()->OpenText(out, false);
            QCOMPARE(r->ReplaceInHeaderFooter("Отчёт для " + who, "Отчёт для " + who), 1);
            QCOMPARE(r->ReplaceInHeaderFooter(who + ", конец", who + ", конец"), 1);
            r->Close();
        }
        // The document as text, a table's cells one to a line.
        const QString text = Config("out/markers.txt");
        ConvertFile(out, text);
        QFile file(text);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                                    Qt::SkipEmptyParts);
        for (QString& line : lines)
            line = line.trimmed().remove(QChar(0xFEFF));
        lines.removeAll(QString());
        const QStringList expected =
            table ? QStringList{"Прайс", "Код", "Товар",
                                "1", "[/ROLLTEXT.MainQuery] Müller ✓ для " + who,
                                "2", "[GROUP.MainQuery] для " + who,
                                "3", "[ROLLTEXT.MainQuery] ✓ для " + who, "Итого"}
                  : QStringList{"Прайс", "Группа Канцтовары", "Товар 1: [/ROLLTEXT.MainQuery] Müller ✓ для " + who,
                                "Товар 2: [GROUP.MainQuery] для " + who, "Группа [/GROUP.MainQuery] Мебель",
                                "Товар 3: [ROLLTEXT.MainQuery] ✓ для " + who, "Итого"};
        QCOMPARE(lines, expected);
    }

    // A sheet report over more rows than the window has read: the status bar's progress runs to
    // the data set's whole size from its first step, not to the rows read so far.
    void sheetProgressRunsToTheWholeSize()
    {
        const int total = 400;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
            db.setDatabaseName(FixtureDatabase(*FFx));
            QVERIFY(db.open());
            db.transaction();
            QSqlQuery q(db);
            for (int id = 4; id <= total; ++id)
                QVERIFY(q.exec(QStringLiteral("INSERT INTO GOODS (ID, NAME, PRICE) VALUES (%1, 'Товар %1', %1)").arg(id)));
            db.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
        const QString tpl = Config("templates/many.ods");
        WriteSheetTemplate(tpl, {{"[ROLLTEXT.MainQuery][MainQuery.ID]", "[MainQuery.NAME][/ROLLTEXT.MainQuery]"}});
        const QString out = Config("out/many.ods");
        WriteReport(trOpenOffice, tpl, out);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QVERIFY2(f->DataSet()->RecordCount() < total, "the window reads its rows in pages");
        QProgressBar* bar = FFx->Form->StatusBar()->FProgressBar;
        QLabel* caption = FFx->Form->StatusBar()->FProgressCaptionPanel;
        QVERIFY(bar && caption);
        QList<QPair<int, int>> seen; // value, maximum
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (bar->isVisible() && caption->text().contains(QStringLiteral("Экспорт источника MainQuery")))
                seen << qMakePair(bar->value(), bar->maximum());
        });
        sampler.start(10);
        Click(f, QStringLiteral("Отчёт"));
        QTRY_COMPARE_WITH_TIMEOUT(FShell->Calls, QStringList{"document: " + out}, 240000);
        sampler.stop();
        FDialogs->VerifyAllUsed();
        QVERIFY(!seen.isEmpty());
        for (const auto& s : seen)
            QVERIFY2(s.second == total, qPrintable(QStringLiteral("%1 of %2").arg(s.first).arg(s.second)));
        QVERIFY2(seen.first().first < total / 2, qPrintable(QString::number(seen.first().first)));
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
