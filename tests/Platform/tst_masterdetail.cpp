// The master-detail window in the running program over SQLite orders and their lines: a
// "MasterDetailWindow" menu row opens it, the detail grid follows the master's current record
// (the link fields kept in either definition), detail rows change through the edit dialog, the
// grids' arrangement (transpose, splitter dragged to the edge, saved keys), the role filter of the
// two button tables, the reopening of either grid's data after its user filter and the detail's drill-down.
#include "WindowFixture.h"

#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Platform/GridForm.h"
#include "Platform/KvDBGrid.h"
#include "Platform/MasterDetailForm.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaSource.h"
#include "foundation/KvIniFile.h"
#include "framework/db/DataSet.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestShell.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlQuery>
#ifdef KV_OFFICE_TESTS
#include "reports/OfficeSession.h"
#endif
#include <QtTest>

#include <memory>

class TestMasterDetail : public QObject {
    Q_OBJECT

    std::unique_ptr<TPlatformFixture> FFx;
    std::unique_ptr<TTestDialogService> FDialogs;
    QString FDataFile;

    void Exec(const QString& sql) { SqliteExec(FDataFile, sql); }
    QStringList Rows(const QString& sql) { return SqliteRows(FDataFile, sql); }

    // The window file: orders (master) and their lines (detail), linked ID -> ORDER_ID in the
    // section ALinkIn names ("DATASOURCE" or "DELTASOURCE").
    void WriteOrdersWindow(TConfigFolderBuilder& cfg, const QString& ALinkIn)
    {
        TConfigFile& f = cfg.File(QStringLiteral("parameters/md_orders.ini"));
        WriteButtons(f, QStringLiteral("BUTTONS"),
                     {{"Добавить", "Inner.Add", "", 1},
                      {"Изменить", "Inner.Edit", "DEFAULT", 2},
                      {"Расположение", "Inner.Transpose", "", 3},
                      {"В конец", "Component.RunEnd", "", 4}},
                     false);
        WriteButtons(f, QStringLiteral("BUTTONS_FOR_DETAIL"),
                     {{"Добавить строку", "Inner.Add", "", 5},
                      {"Изменить строку", "Inner.Edit", "DEFAULT", 6},
                      {"Удалить строку", "Inner.Delete", "", 7},
                      {"Строка", "Inner.GridWindow", "", 8},
                      {"Пустая", "", "", 9}},
                     false);
        // The link fields, in the section that keeps them.
        auto link = [&ALinkIn](TConfigFile& section, const char* name) -> TConfigFile& {
            if (ALinkIn == QLatin1String(name))
                section.Key("DETAIL_FIELDNAME_FROM", "ID").Key("DETAIL_FIELDNAME_TO", "ORDER_ID");
            return section;
        };
        link(f.Section("DATASOURCE"), "DATASOURCE")
            .Key("FIELD_COUNT", "2")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDSWITCH_Line_0", "KEY;")
            .Key("FIELDNAME_Line_1", "NUM")
            .Key("FIELDCAPTION_Line_1", "Номер")
            .Key("SQL_Lines", "1")
            .Key("SQL_Line_0", "SELECT ID, NUM FROM ORDERS ORDER BY ID")
            .Key("DATABASENAME", "ORDERS")
            .Key("DATATECHNOLOGY", "BDE_TYPE")
            .Key("DATATYPE", "QUERY")
            .Key("SOURCECAPTION", "Заказы")
            .Key("ENABLED", "1");
        link(f.Section("DELTASOURCE"), "DELTASOURCE")
            .Key("FIELD_COUNT", "4")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDSWITCH_Line_0", "KEY;")
            .Key("FIELDNAME_Line_1", "ORDER_ID")
            .Key("FIELDCAPTION_Line_1", "Заказ")
            .Key("FIELDNAME_Line_2", "NAME")
            .Key("FIELDCAPTION_Line_2", "Товар")
            .Key("FIELDNAME_Line_3", "QUANTITY")
            .Key("FIELDCAPTION_Line_3", "Количество")
            .Key("SQL_Lines", "1")
            .Key("SQL_Line_0", "SELECT ID, ORDER_ID, NAME, QUANTITY FROM ORDER_LINES ORDER BY ID")
            .Key("DATABASENAME", "ORDERS")
            .Key("DATATECHNOLOGY", "BDE_TYPE")
            .Key("DATATYPE", "QUERYTABLE")
            .Key("TABLE_CNT", "1")
            .Key("TABLEDATABASENAME_Line_0", "ORDERS")
            .Key("TABLENAME_Line_0", "ORDER_LINES")
            .Key("TABLEALIASNAME_Line_0", "ORDER_LINES")
            .Key("TABLEINDEXNAME_Line_0", "ID")
            .Key("EDITING", "1")
            .Key("SOURCECAPTION", "Строки")
            .Key("ENABLED", "1");
        // The detail line's drill-down: the line of that key.
        WriteLinkParam(f.Section("BUTTON_ID8").Key("WINDOW_ID", "4"), "LINE_ID", "FILTER", "ID", "ID");
        cfg.File(QStringLiteral("parameters/md_line.ini"))
            .Section("DATASOURCE")
            .Key("FIELD_COUNT", "2")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDNAME_Line_1", "NAME")
            .Key("FIELDCAPTION_Line_1", "Товар")
            .Key("SQL_Lines", "1")
            .Key("SQL_Line_0", "SELECT ID, NAME FROM ORDER_LINES WHERE ID = :LINE_ID")
            .Key("DATABASENAME", "ORDERS")
            .Key("DATATECHNOLOGY", "BDE_TYPE")
            .Key("DATATYPE", "QUERY")
            .Key("ENABLED", "1");
    }

    void Start(const QString& ALinkIn = QStringLiteral("DELTASOURCE"))
    {
        FFx = std::make_unique<TPlatformFixture>();
        FFx->WriteStandard();
        FDataFile = FFx->Config + QStringLiteral("data/orders.sqlite");
        for (const char* sql :
             {"CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, NUM VARCHAR(20))",
              "INSERT INTO ORDERS VALUES (1, 'A-1')", "INSERT INTO ORDERS VALUES (2, 'A-2')",
              "INSERT INTO ORDERS VALUES (3, 'A-3')",
              "CREATE TABLE ORDER_LINES (ID INTEGER NOT NULL PRIMARY KEY, ORDER_ID INTEGER NOT NULL, "
              "NAME VARCHAR(60), QUANTITY INTEGER)",
              "INSERT INTO ORDER_LINES VALUES (11, 1, 'Ручка', 10)", "INSERT INTO ORDER_LINES VALUES (12, 1, 'Бумага', 2)",
              "INSERT INTO ORDER_LINES VALUES (21, 2, 'Клей', 5)"})
            Exec(QString::fromUtf8(sql));
        TConfigFolderBuilder cfg(FFx->Config);
        WriteMenu(cfg, {{QStringLiteral("Документы"), QStringLiteral("Заказы"), QStringLiteral("MasterDetailWindow"),
                         QStringLiteral("md_orders.ini"), 10, QString(), QString()},
                        {QStringLiteral("Документы"), QStringLiteral("Строка"), QStringLiteral("GridWindow"),
                         QStringLiteral("md_line.ini"), 4, QStringLiteral("HIDE"), QString()}});
        WriteOrdersWindow(cfg, ALinkIn);
        cfg.Write();
        FDialogs = std::make_unique<TTestDialogService>();
        QVERIFY(FFx->Start());
        FFx->Form->resize(1000, 700);
    }

    TMasterDetailForm* Open()
    {
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Документы"), QStringLiteral("Заказы"));
        if (!a)
            return nullptr;
        a->trigger();
        return qobject_cast<TMasterDetailForm*>(FFx->Form->FindWindow(10));
    }

    // The texts of one column of the detail grid as shown (the column by its title).
    static QStringList DetailColumn(TMasterDetailForm* f, const QString& caption)
    {
        QStringList r;
        TKvDBWeelGrid* grid = f->DetailDataView->DBGrid;
        int column = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
                column = c;
        if (column < 0)
            return {QStringLiteral("no column ") + caption};
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            r << grid->model()->index(row, column).data().toString();
        return r;
    }

    static void Press(TMasterDetailForm* f, bool detail, int code)
    {
        QObject sender;
        sender.setProperty("Tag", code);
        if (detail)
            f->OnDetailDataButtonClick(&sender);
        else
            f->OnComponentButtonClick(&sender);
    }

    void ExpectError(const QString& AText) { ExpectErrorWindow(*FDialogs, AText); }

private slots:
    void cleanup()
    {
        CloseMainWindow(FFx.get(), FDialogs.get());
        FDialogs.reset();
        FFx.reset();
    }

    void detailFollowsTheMaster_data()
    {
        QTest::addColumn<QString>("linkIn");
        QTest::newRow("link in the master's definition") << "DATASOURCE";
        QTest::newRow("link in the detail's definition") << "DELTASOURCE";
    }
    void detailFollowsTheMaster()
    {
        QFETCH(QString, linkIn);
        Start(linkIn);
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QVERIFY(f->IsMdiChild());
        TDataSet* ds = f->DataSet();
        QVERIFY(ds && ds->Active());
        QVERIFY(f->DetailDataSet() && f->DetailDataSet()->Active());
        // Both grids carry their own buttons and key fields.
        QVERIFY(f->Component->Bill.FindByCodeButton(3));
        QVERIFY(f->DetailDataView->Bill.FindByCodeButton(7));
        QVERIFY(!f->Component->Bill.FindByCodeButton(7));
        QCOMPARE(f->DetailDataView->KeyFields(), QStringLiteral("ID"));
        ds->First();
        QCOMPARE(DetailColumn(f, "Товар"), QStringList({"Ручка", "Бумага"}));
        ds->Next();
        QCOMPARE(DetailColumn(f, "Товар"), QStringList({"Клей"}));
        ds->Next();
        QCOMPARE(DetailColumn(f, "Товар"), QStringList());
        // A master button (Component.RunEnd) moves the master; the detail follows.
        ds->First();
        Press(f, false, 4);
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 3);
        QCOMPARE(DetailColumn(f, "Товар"), QStringList());
        // The window file keeps the link where it was.
        FDialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(FFx->Close());
        TKvIniFile ini(FFx->Config + QStringLiteral("parameters/md_orders.ini"));
        const QString other = linkIn == QLatin1String("DATASOURCE") ? QStringLiteral("DELTASOURCE")
                                                                     : QStringLiteral("DATASOURCE");
        QCOMPARE(ini.ReadString(linkIn, "DETAIL_FIELDNAME_TO", ""), QStringLiteral("ORDER_ID"));
        QCOMPARE(ini.ReadString(other, "DETAIL_FIELDNAME_TO", ""), QString());
    }

    void detailRowsChangeThroughTheEditDialog()
    {
        Start();
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QVERIFY(f->KvDBEditDlg2);
        TDataSet* ds = f->DataSet();
        QVERIFY(ds->Locate("ID", 1));
        TKvMetaSource* detail = f->DetailMetaSource();
        QVERIFY(f->DetailDataSet()->Locate("ID", 12));
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            detail->EditDataSet()->FieldByName("QUANTITY")->SetAsInteger(7);
            d->done(mrOk);
            return d->result();
        });
        Press(f, true, 6);
        QCOMPARE(Rows("SELECT QUANTITY FROM ORDER_LINES WHERE ID = 12"), QStringList({"7"}));
        QCOMPARE(f->DetailDataSet()->FieldByName("ID")->AsInteger(), 12);
        QCOMPARE(DetailColumn(f, "Количество"), QStringList({"10", "7"}));
        // A new line of the second order takes that order's key.
        QVERIFY(ds->Locate("ID", 2));
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            TDataSet* ed = detail->EditDataSet();
            ed->FieldByName("ID")->SetAsInteger(22);
            ed->FieldByName("NAME")->SetAsString(QStringLiteral("Скрепки"));
            ed->FieldByName("QUANTITY")->SetAsInteger(100);
            d->done(mrOk);
            return d->result();
        });
        Press(f, true, 5);
        QCOMPARE(Rows("SELECT ORDER_ID || ':' || NAME FROM ORDER_LINES WHERE ID = 22"), QStringList({"2:Скрепки"}));
        QCOMPARE(DetailColumn(f, "Товар"), QStringList({"Клей", "Скрепки"}));
        // The master's rows are untouched and it still stands on the second order.
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 2);
        QCOMPARE(Rows("SELECT COUNT(*) FROM ORDERS"), QStringList({"3"}));
        FDialogs->VerifyAllUsed();
    }

    void arrangementOfTheGrids()
    {
        Start();
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        f->resize(800, 400);
        QCoreApplication::processEvents();
        QCOMPARE(f->GridsLayout(), loHorizontal);
        QCOMPARE(f->sptHalfWindow->orientation(), Qt::Horizontal);
        QVERIFY(qAbs(f->MasterWidth() - f->width() / 2) <= 2);
        // "Transpose" twice returns to the first arrangement with the master at half the width.
        Press(f, false, 3);
        QCOMPARE(f->GridsLayout(), loVertical);
        QVERIFY(qAbs(f->MasterHeight() - f->height() / 2) <= 2);
        Press(f, false, 3);
        QCOMPARE(f->GridsLayout(), loHorizontal);
        QVERIFY(qAbs(f->MasterWidth() - f->width() / 2) <= 2);
        // The splitter dragged near the left edge puts the grids one above the other.
        f->sptHalfWindowMoved(5);
        QCOMPARE(f->GridsLayout(), loVertical);
        QCOMPARE(f->sptHalfWindow->orientation(), Qt::Vertical);
        QVERIFY(qAbs(f->MasterHeight() - f->height() / 2) <= 2);
        // A drag that stays away from the edge keeps the arrangement and the new size.
        f->sptHalfWindowMoved(120);
        QCOMPARE(f->GridsLayout(), loVertical);
        // The arrangement goes with the layout into the user's copy and the placement file.
        f->SaveGrid(nullptr);
        TKvIniFile user(f->UserCopyFile());
        QCOMPARE(user.ReadString("COMPONENT", "WND_ADV__IDENT_GRIDS_LAYOUT", ""), QStringLiteral("GRIDS_VERTICAL"));
        QVERIFY(user.SectionExists("COMPONENT_DETAIL"));
    }

    void savedArrangementIsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("layout");
        QTest::newRow("side by side") << "GRIDS_HORIZONTAL" << int(loHorizontal);
        QTest::newRow("one above the other") << "GRIDS_VERTICAL" << int(loVertical);
        QTest::newRow("unknown text") << "SIDEWAYS" << int(loVertical);
        QTest::newRow("missing") << "" << int(loHorizontal);
    }
    void savedArrangementIsRead()
    {
        QFETCH(QString, text);
        QFETCH(int, layout);
        Start();
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        const QString file = FFx->Folders.Root() + QStringLiteral("layout.ini");
        {
            TKvIniFile ini(file);
            ini.WriteString("W", "X", "1");
            if (!text.isEmpty())
                ini.WriteString("W", "WND_ADV__IDENT_GRIDS_LAYOUT", text);
            ini.WriteInteger("W", "WND_ADV__IDENT_MASTER_HEIGHT", 150);
        }
        TKvIniFile ini(file);
        f->LoadLocationWindow(&ini, "W");
        QCOMPARE(int(f->GridsLayout()), layout);
        if (layout == loVertical) {
            QCoreApplication::processEvents();
            QVERIFY2(qAbs(f->MasterHeight() - 150) <= 2, qPrintable(QString::number(f->MasterHeight())));
        }
    }

    void rolesFilterBothTables_data()
    {
        QTest::addColumn<QStringList>("restraints");
        QTest::addColumn<QList<int>>("master");
        QTest::addColumn<QList<int>>("detail");
        QTest::newRow("master and detail codes") << QStringList{"3", "1000005"} << QList<int>{3} << QList<int>{5};
        QTest::newRow("master code only") << QStringList{"3"} << QList<int>{3} << QList<int>{};
        QTest::newRow("detail codes only") << QStringList{"1000006", "1000007"} << QList<int>{}
                                           << QList<int>{6, 7};
        QTest::newRow("no list") << QStringList{} << QList<int>{} << QList<int>{};
    }
    void rolesFilterBothTables()
    {
        QFETCH(QStringList, restraints);
        QFETCH(QList<int>, master);
        QFETCH(QList<int>, detail);
        Start();
        gUlvoApp->Security()->SetUserCaption(QStringLiteral("manager"));
        gUlvoApp->Security()->SetSecurityType(estMSAccess);
        TKvWndowDescription d;
        d.rWindowID = 10;
        d.rCaption = QStringLiteral("Документы - Заказы");
        d.rIniFilePath = FFx->Config + QStringLiteral("parameters/md_orders.ini");
        if (!restraints.isEmpty())
            d.rRestraints = restraints;
        TMasterDetailForm f(nullptr, d);
        f.InitWindow();
        auto codes = [](TKvDBGrid* grid) {
            QList<int> r;
            for (int i = 0; i < grid->Bill.Count(); ++i)
                r << grid->Bill.Items(i)->CodeButton;
            return r;
        };
        QCOMPARE(codes(f.Component), master);
        QCOMPARE(codes(f.DetailDataView), detail);
        gUlvoApp->Security()->SetSecurityType(estNone);
        gUlvoApp->Security()->SetUserCaption(QStringLiteral("administrator"));
    }

    void detailDrillDown()
    {
        Start();
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        // On the order without lines: nothing to pass on.
        QVERIFY(f->DataSet()->Locate("ID", 3));
        ExpectError(QStringLiteral("Данные отсутствуют."));
        Press(f, true, 8);
        FDialogs->VerifyAllUsed();
        QVERIFY(!FFx->Form->FindWindow(4));
        // On a line: the target opens with that line's key.
        QVERIFY(f->DataSet()->Locate("ID", 1));
        QVERIFY(f->DetailDataSet()->Locate("ID", 12));
        Press(f, true, 8);
        auto* line = qobject_cast<TGridForm*>(FFx->Form->FindWindow(4));
        QVERIFY(line);
        QVERIFY(line->DataSet() && line->DataSet()->Active());
        QCOMPARE(line->DataSet()->FieldByName("NAME")->AsString(), QStringLiteral("Бумага"));
        // A button without a procedure says so.
        ExpectError(QStringLiteral("Метод не определен."));
        Press(f, true, 9);
        FDialogs->VerifyAllUsed();
    }

    // Taking the user filter off reopens the data of either grid that a new query text left
    // closed (the grid itself shows no data while it is closed).
    void userFilterReopensEitherGrid_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::addColumn<int>("rows");
        QTest::newRow("master") << false << 3;
        QTest::newRow("detail") << true << 2;
    }
    void userFilterReopensEitherGrid()
    {
        QFETCH(bool, detail);
        QFETCH(int, rows);
        Start();
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 1));
        auto data = [f, detail] { return detail ? f->DetailDataSet() : f->DataSet(); };
        TKvDBGrid* grid = detail ? f->DetailDataView : f->Component;
        data()->Close();
        QCOMPARE(grid->DBGrid->model()->rowCount(), 0);
        // The query has no place for a filter: the window says so and opens it unchanged.
        FDialogs->ExpectMessage(QStringLiteral("Не найдены теги вставки фильтров"));
        f->UnSetUserFilter(grid);
        FDialogs->VerifyAllUsed();
        QVERIFY(data() && data()->Active());
        QCOMPARE(grid->DBGrid->model()->rowCount(), rows);
    }

    // A detail button "MSWordCut" fills the document with the current order and its current line.
    void wordCutTakesMasterAndDetail()
    {
        Start();
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 1));
        QVERIFY(f->DetailDataSet()->Locate("ID", 12));
        const QString document = FFx->Config + QStringLiteral("act.rtf");
        {
            QFile file(document);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\\rtf1 [MASTER.NUM] [DETAIL.NAME] [DETAIL.QUANTITY]}");
        }
        {
            TKvIniFile ini(f->IniFilePath());
            ini.WriteString("BUTTON_ID30", "WORDCUT__FILENAME", document);
            ini.WriteString("BUTTON_ID30", "WORDCUT__DEST_DIR", FFx->Config + QStringLiteral("copies"));
            ini.UpdateFile();
        }
        TTestShell shell;
        const QString copy = FFx->Config + QStringLiteral("copies/_0_act.rtf");
        FDialogs->ExpectFile(copy);
        f->RunInternalMethodForDetailData("Inner", "MSWordCut", "BUTTON_ID30", nullptr);
        FDialogs->VerifyAllUsed();
        QCOMPARE(shell.Calls, QStringList{QStringLiteral("document: ") + copy});
        QFile filled(copy);
        QVERIFY(filled.open(QIODevice::ReadOnly));
        QCOMPARE(filled.readAll(),
                 QByteArray("{\\rtf1 {A-1} {\\uc1 \\u1041?\\u1091?\\u1084?\\u1072?\\u1075?\\u1072?} {2}}"));
    }

#ifdef KV_OFFICE_TESTS
    // A binary .doc document: converted through LibreOffice, filled with the current order and
    // its current line, converted back into the copy; the source stays as it was.
    void wordCutFillsDocDocuments()
    {
        Start();
        TOfficeSession session(false);
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 1));
        QVERIFY(f->DetailDataSet()->Locate("ID", 12));
        const QString document = FFx->Config + QStringLiteral("act.doc");
        {
            std::unique_ptr<KvOffice::ITextDocument> d = KvOffice::Engine()->NewText();
            d->AppendParagraph(QStringLiteral("Заказ [MASTER.NUM]: [DETAIL.NAME] x [DETAIL.QUANTITY]"));
            d->Store(document);
            d->Close();
        }
        QFile source(document);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray before = source.readAll();
        source.close();
        {
            TKvIniFile ini(f->IniFilePath());
            ini.WriteString("BUTTON_ID30", "WORDCUT__FILENAME", document);
            ini.WriteString("BUTTON_ID30", "WORDCUT__DEST_DIR", FFx->Config + QStringLiteral("copies"));
            ini.UpdateFile();
        }
        TTestShell shell;
        const QString copy = FFx->Config + QStringLiteral("copies/_0_act.doc");
        FDialogs->ExpectFile(copy);
        f->RunInternalMethodForDetailData("Inner", "MSWordCut", "BUTTON_ID30", nullptr);
        FDialogs->VerifyAllUsed();
        QCOMPARE(shell.Calls, QStringList{QStringLiteral("document: ") + copy});
        QVERIFY(source.open(QIODevice::ReadOnly));
        QCOMPARE(source.readAll(), before);
        std::unique_ptr<KvOffice::ITextDocument> r = KvOffice::Engine()->OpenText(copy, false);
        const QString text = r->Text(nullptr);
        r->Close();
        QVERIFY2(text.contains(QStringLiteral("Заказ A-1: Бумага x 2")), qPrintable(text));
        TOfficeSession::EndAndCheck();
    }
#endif
};

QTEST_MAIN(TestMasterDetail)
#include "tst_masterdetail.moc"
