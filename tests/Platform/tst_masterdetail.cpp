// The master-detail window in the running program over SQLite orders and their lines: a
// "MasterDetailWindow" menu row opens it, the detail grid follows the master's current record
// (the link fields kept in either definition), detail rows change through the edit dialog, the
// grids' arrangement (transpose, splitter dragged to the edge, saved keys), the role filter of the
// two button tables, the reopening of either grid's data after its user filter and the detail's drill-down.
#include "WindowFixture.h"
#include "ErrorWindowText.h"
#include "GridReading.h"

#include "Common/KvBitmapsBin.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Common/UlvoUserProfile.h"
#include "Platform/GridForm.h"
#include "framework/testsupport/TestSupport.h"
#include "reports/KvDBGrid.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvGridPane.h"
#include "Platform/MasterDetailForm.h"
#include "Platform/KvDataWindow.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaSource.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "foundation/KvUtils.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "framework/db/DataSet.h"
#include "framework/platform/SystemInfo.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/ScreenInk.h"
#include "framework/testsupport/TestShell.h"
#include "reports/export/KvExportWizard.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidget>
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
                      {"В конец", "Component.RunEnd", "", 4},
                      {"Сортировка", "Component.RunSort", "", 11},
                      {"Отметить все", "Component.RunMarkAll", "", 14},
                      {"Провести", "Inner.RunStoredProc", "", 15}},
                     false);
        WriteButtons(f, QStringLiteral("BUTTONS_FOR_DETAIL"),
                     {{"Добавить строку", "Inner.Add", "", 5},
                      {"Изменить строку", "Inner.Edit", "DEFAULT", 6},
                      {"Удалить строку", "Inner.Delete", "", 7},
                      {"Строка", "Inner.GridWindow", "", 8},
                      {"Пустая", "", "", 9},
                      {"Обновить", "Component.RunRefresh", "", 10}},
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
        // The order's key goes into a log through a plain statement.
        f.Section("BUTTON_ID15")
            .Key("STORED_PROC_NAME", "ABS")
            .Key("STORED_PROC_DATABASE", "ORDERS")
            .Key("STORED_PROC_SCRIPTBEGIN", "INSERT INTO PROC_LOG SELECT")
            .Key("STORED_PROC_SCRIPTEND", "")
            .Key("STORED_PROC_PARAMETERS_Lines", "1")
            .Key("STORED_PROC_PARAMETERS_Line_0", "[ID]");
        // A configured script, for the source editor's script choosers.
        cfg.File(QStringLiteral("metascript.ini"))
            .Section("METASCRIPT")
            .Key("SCRIPT_COUNT", "1")
            .Key("SCRIPT0_NAME", "ORDER_TOTAL")
            .Key("SCRIPT0_TEXT", "Result := 1;")
            .Key("SCRIPT0_DESCR", "")
            .Key("SCRIPT0_TABCOUNT", "0");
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
                         QStringLiteral("md_line.ini"), 4, QStringLiteral("HIDE"), QString()},
                        {QStringLiteral("Документы"), QStringLiteral("Суммы"), QStringLiteral("GridWindow"),
                         QStringLiteral("md_sums.ini"), 12, QString(), QString()}});
        // Money as the product of a count and a price: the first row's product is a whole number.
        Exec(QStringLiteral("CREATE TABLE PRICED (ID INTEGER NOT NULL PRIMARY KEY, QUANTITY INTEGER, PRICE NUMERIC(15,2))"));
        Exec(QStringLiteral("INSERT INTO PRICED VALUES (1, 5, 400), (2, 5, 415.5), (3, 2, 0.25)"));
        cfg.File(QStringLiteral("parameters/md_sums.ini"))
            .Section("DATASOURCE")
            .Key("FIELD_COUNT", "2")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDSWITCH_Line_0", "KEY;")
            .Key("FIELDNAME_Line_1", "TOTAL")
            .Key("FIELDCAPTION_Line_1", "Сумма")
            .Key("FIELDSWITCH_Line_1", "FORMAT #,##0.00;")
            .Key("SQL_Lines", "1")
            .Key("SQL_Line_0", "SELECT ID, QUANTITY * PRICE AS TOTAL FROM PRICED ORDER BY ID")
            .Key("DATABASENAME", "ORDERS")
            .Key("DATATECHNOLOGY", "BDE_TYPE")
            .Key("DATATYPE", "QUERY")
            .Key("ENABLED", "1");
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
        TKvDBWeelGrid* grid = KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid;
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

    // The values of one field over the data set, in its order (moves the cursor back where it was).
    static QStringList Column(TDataSet* ds, const char* field)
    {
        QStringList r;
        const TBookmark mark = ds->Bookmark();
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(QString::fromLatin1(field))->AsString();
        ds->GotoBookmark(mark);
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
        QVERIFY(KvChild<TKvDBGrid>(f, "Component")->Bill.FindByCodeButton(3));
        QVERIFY(KvChild<TKvDBGrid>(f, "DetailDataView")->Bill.FindByCodeButton(7));
        QVERIFY(!KvChild<TKvDBGrid>(f, "Component")->Bill.FindByCodeButton(7));
        QCOMPARE(KvChild<TKvDBGrid>(f, "DetailDataView")->KeyFields(), QStringLiteral("ID"));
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

    void exportFromEitherGrid_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::newRow("master") << false;
        QTest::newRow("detail") << true;
    }
    // The export command of either grid opens the export wizard over that grid's columns and rows,
    // proposing the window's caption in the documents folder.
    void exportFromEitherGrid()
    {
        QFETCH(bool, detail);
        Start();
        FFx->Folders.SetEnv("XDG_CONFIG_HOME", FFx->Folders.Root() + QStringLiteral("config"));
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        f->DataSet()->First();
        TKvDBGrid* grid = KvChild<TKvDBGrid>(f, detail ? "DetailDataView" : "Component");
        QStringList offered;
        QString fileName;
        FDialogs->ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* w = static_cast<TfrmKvDataExport*>(d);
            KvChild<QTreeWidget>(w, "lvwFormat")->setFocus();
            QTest::keyClick(KvChild<QTreeWidget>(w, "lvwFormat"), Qt::Key_Home);
            for (int i = 0; i < int(xfASCII); ++i)
                QTest::keyClick(KvChild<QTreeWidget>(w, "lvwFormat"), Qt::Key_Down);
            for (int i = 0; i < KvChild<QTreeWidget>(w, "lvwFields")->topLevelItemCount(); ++i)
                offered << KvChild<QTreeWidget>(w, "lvwFields")->topLevelItem(i)->text(1);
            fileName = KvChild<QLineEdit>(w, "edtFileName")->text();
            QTest::mouseClick(KvChild<QPushButton>(w, "btnFinish"), Qt::LeftButton);
            return w->result();
        });
        // The grid's export command, as a configured "Component.RunExport" button calls it.
        KvRunNotifyEvent(grid, QStringLiteral("RunExport"), nullptr);
        FDialogs->VerifyAllUsed();
        QCOMPARE(QFileInfo(fileName).absolutePath(), QDir(SpecialFolder(sfDocuments)).absolutePath());
        QCOMPARE(QFileInfo(fileName).suffix(), QStringLiteral("csv"));
        QCOMPARE(QFileInfo(fileName).completeBaseName(), f->Caption());
        QFile file(fileName);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(fileName));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        if (detail) {
            QVERIFY2(offered.contains(QStringLiteral("NAME")), qPrintable(offered.join(',')));
            QCOMPARE(lines.size(), 3); // the captions and the two lines of the first order
            QVERIFY(lines.join('|').contains(QStringLiteral("Ручка")) && lines.join('|').contains(QStringLiteral("Бумага")));
        } else {
            QVERIFY2(offered.contains(QStringLiteral("NUM")), qPrintable(offered.join(',')));
            QCOMPARE(lines.size(), 4);
            QVERIFY(lines.join('|').contains(QStringLiteral("A-3")));
        }
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    }

    void sqlTextOfEitherSource_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QString>("table");
        QTest::newRow("master") << false << "FROM ORDERS ";
        QTest::newRow("detail") << true << "FROM ORDER_LINES ";
    }
    // The button editor's "SQLText" command shows the query of the grid it was given for.
    void sqlTextOfEitherSource()
    {
        QFETCH(bool, detail);
        QFETCH(QString, table);
        Start();
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QString shown;
        FDialogs->ExpectModal(QStringLiteral("frmKvMetaSourceSQL"), [&shown](QDialog* d) {
            shown = d->findChild<QPlainTextEdit*>(QStringLiteral("memSQL"))->toPlainText();
            return int(mrOk);
        });
        QVERIFY(f->RunRequestedProcedure(KvChild<TKvDBGrid>(f, detail ? "DetailDataView" : "Component"),
                                         QStringLiteral("SQLText"), QString(), -1));
        FDialogs->VerifyAllUsed();
        QVERIFY2(shown.contains(table), qPrintable(shown));
    }

    // A master whose lines come after several packets of other masters' lines shows them all,
    // when its row is clicked and after "Обновить" of the detail grid, and they are painted.
    void lateLinesOfAMasterAreShown()
    {
        Start();
        Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 160) "
             "INSERT INTO ORDER_LINES SELECT 100 + i, 1 + i % 2, 'Товар ' || i, i FROM n");
        Exec(QStringLiteral("INSERT INTO ORDER_LINES VALUES (500, 3, 'Поздний 1', 1), (501, 3, 'Поздний 2', 2), "
                            "(502, 3, 'Поздний 3', 3)"));
        FFx->Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(FFx->Form));
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        f->showMaximized();
        QCoreApplication::processEvents();
        TKvDBWeelGrid* master = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        TKvDBWeelGrid* lines = KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid;
        const QRect third = master->visualRect(master->model()->index(2, 0));
        QVERIFY(master->viewport()->rect().contains(third.center()));
        QTest::mouseClick(master->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsInteger(), 3);
        const QStringList late{"Поздний 1", "Поздний 2", "Поздний 3"};
        QTRY_COMPARE(DetailColumn(f, "Товар"), late);
        // The codes, then the names scrolled into view, are painted.
        QStringList blank = KvCellsWithoutInk(lines);
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join("; ")));
        lines->scrollTo(lines->model()->index(0, 2));
        blank = KvCellsWithoutInk(lines);
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join("; ")));
        // The detail grid's "Обновить" button reads the lines again.
        TKvBillItem* refresh = KvChild<TKvDBGrid>(f, "DetailDataView")->Bill.FindByCodeButton(10);
        QVERIFY(refresh && refresh->ToolButton);
        QTest::mouseClick(refresh->ToolButton.data(), Qt::LeftButton);
        QTRY_COMPARE(DetailColumn(f, "Товар"), late);
        blank = KvCellsWithoutInk(lines);
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join("; ")));
        // Back on the first order: all of its 82 lines, read as the grid scrolls.
        const QRect first = master->visualRect(master->model()->index(0, 0));
        QTest::mouseClick(master->viewport(), Qt::LeftButton, {}, first.center());
        QTRY_VERIFY(lines->model()->rowCount() > 0);
        lines->scrollToBottom();
        QTRY_COMPARE(lines->model()->rowCount(), 82);
    }

    // Sums of a count and a price keep their fractions and show in the field's FORMAT, painted.
    void moneyShowsItsFractions()
    {
        Start();
        FFx->Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(FFx->Form));
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Документы"), QStringLiteral("Суммы"));
        QVERIFY(a);
        a->trigger();
        auto* f = qobject_cast<TGridForm*>(FFx->Form->FindWindow(12));
        QVERIFY(f);
        TKvDBWeelGrid* grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        int column = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Сумма"))
                column = c;
        QVERIFY(column >= 0);
        QStringList sums;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            sums << grid->model()->index(row, column).data().toString();
        const QString nbsp(QChar(0x00A0));
        QCOMPARE(sums, QStringList({"2" + nbsp + "000,00", "2" + nbsp + "077,50", "0,50"}));
        const QStringList blank = KvCellsWithoutInk(grid);
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join("; ")));
    }

    // Sorting the master by a column from its drop-down: the master stands on a record and the
    // detail shows that record's lines at once, the grid's current row the same record.
    void detailFollowsASortedMaster_data()
    {
        QTest::addColumn<QString>("keySwitch");
        QTest::addColumn<bool>("queryTable");
        QTest::newRow("query with a key") << "KEY;" << false;
        QTest::newRow("query without a key") << "" << false;
        QTest::newRow("query and table, hidden key") << "KEY;HIDE;" << true;
    }
    void detailFollowsASortedMaster()
    {
        QFETCH(QString, keySwitch);
        QFETCH(bool, queryTable);
        Start();
        {
            TKvIniFile ini(FFx->Config + QStringLiteral("parameters/md_orders.ini"));
            ini.WriteString("DATASOURCE", "FIELDSWITCH_Line_0", keySwitch);
            if (queryTable) {
                ini.WriteString("DATASOURCE", "DATATYPE", "QUERYTABLE");
                ini.WriteString("DATASOURCE", "TABLE_CNT", "1");
                ini.WriteString("DATASOURCE", "TABLEDATABASENAME_Line_0", "ORDERS");
                ini.WriteString("DATASOURCE", "TABLENAME_Line_0", "ORDERS");
                ini.WriteString("DATASOURCE", "TABLEALIASNAME_Line_0", "ORDERS");
                ini.WriteString("DATASOURCE", "TABLEINDEXNAME_Line_0", "ID");
                ini.WriteString("DATASOURCE", "EDITING", "1");
            }
            ini.UpdateFile();
        }
        Exec(QStringLiteral("UPDATE ORDERS SET NUM = 'C' WHERE ID = 1"));
        Exec(QStringLiteral("UPDATE ORDERS SET NUM = 'A' WHERE ID = 3"));
        FFx->Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(FFx->Form));
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        TKvDBWeelGrid* master = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        QTest::mouseClick(master->viewport(), Qt::LeftButton, {},
                          master->visualRect(master->model()->index(1, 0)).center());
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsInteger(), 2);
        QCOMPARE(DetailColumn(f, "Товар"), QStringList({"Клей"}));
        TKvBillItem* sort = KvChild<TKvDBGrid>(f, "Component")->Bill.FindByCodeButton(11);
        QVERIFY(sort && sort->ToolButton && sort->ToolButton->menu());
        QAction* byNumber = nullptr;
        for (QAction* a : sort->ToolButton->menu()->actions())
            if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Номер"))
                byNumber = a;
        QVERIFY(byNumber);
        byNumber->trigger();
        QCoreApplication::processEvents();
        TDataSet* ds = f->DataSet();
        const int id = ds->FieldByName("ID")->AsInteger();
        const QStringList expected = id == 1 ? QStringList({"Ручка", "Бумага"})
                                     : id == 2 ? QStringList({"Клей"})
                                               : QStringList();
        QCOMPARE(DetailColumn(f, "Товар"), expected);
        QCOMPARE(master->currentIndex().row(), ds->RecNo() - 1);
        int numColumn = -1;
        for (int c = 0; c < master->model()->columnCount(); ++c)
            if (master->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Номер"))
                numColumn = c;
        QCOMPARE(master->model()->index(master->currentIndex().row(), numColumn).data().toString(),
                 ds->FieldByName("NUM")->AsString());
        QCOMPARE(Column(ds, "ID"), QStringList({"3", "2", "1"}));
    }

    // A detail that declines to prepare (switched off) ends the window's loading: the master is
    // not opened over lines that are not there, and the layout and timers are not read.
    void detailThatDoesNotPrepareEndsTheLoading()
    {
        Start();
        {
            TKvIniFile ini(FFx->Config + QStringLiteral("parameters/md_orders.ini"));
            ini.WriteString("DELTASOURCE", "ENABLED", "0");
            ini.UpdateFile();
        }
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QVERIFY(!f->DataSet() || !f->DataSet()->Active());
        QVERIFY(!f->DetailDataSet() || !f->DetailDataSet()->Active());
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->DBGrid->model()->rowCount(), 0);
    }

    // A refusal of the database (a line another table refers to) comes in the system's error
    // window in Russian, the driver's text among the details.
    void refusalShowsTheErrorWindow()
    {
        Start();
        Exec(QStringLiteral("CREATE TABLE LINE_NOTES (ID INTEGER PRIMARY KEY, LINE_ID INTEGER REFERENCES ORDER_LINES(ID))"));
        Exec(QStringLiteral("INSERT INTO LINE_NOTES VALUES (1, 11)"));
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 1));
        QVERIFY(f->DetailDataSet()->Locate("ID", 11));
        QString label, details;
        FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&](QDialog* d) {
            if (auto* l = d->findChild<QLabel*>(QStringLiteral("Label1")))
                label = l->text();
            if (auto* m = d->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
                details = m->toPlainText();
            return int(mrOk);
        });
        TKvBillItem* remove = KvChild<TKvDBGrid>(f, "DetailDataView")->Bill.FindByCodeButton(7);
        QVERIFY(remove && remove->ToolButton);
        QTest::mouseClick(remove->ToolButton.data(), Qt::LeftButton);
        FDialogs->VerifyAllUsed();
        QVERIFY2(!label.contains(QLatin1String("constraint"), Qt::CaseInsensitive), qPrintable(label));
        QVERIFY2(details.contains(QStringLiteral("Нарушена ссылочная целостность: запись связана с другими данными")),
                 qPrintable(details));
        QVERIFY2(details.contains(QLatin1String("FOREIGN KEY constraint failed")), qPrintable(details));
        QCOMPARE(Rows("SELECT COUNT(*) FROM ORDER_LINES WHERE ID = 11"), QStringList({"1"}));
    }

    void deletingALineEndsQuietly_data()
    {
        QTest::addColumn<bool>("newLine");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("manyLines");
        for (const bool many : {false, true}) {
            const char* lines = many ? ", among packets of other orders' lines" : "";
            QTest::addRow("an old line, the last%s", lines) << false << 1 << many;
            QTest::addRow("an old line, the first%s", lines) << false << 0 << many;
            QTest::addRow("a line just added%s", lines) << true << 2 << many;
        }
    }
    // The detail's "Удалить строку" on a line picked in the grid deletes that line without a word
    // and leaves the grid on a neighbouring line, the master where it was; also where the lines
    // are read in packets (more lines of other orders than one packet holds).
    void deletingALineEndsQuietly()
    {
        QFETCH(bool, newLine);
        QFETCH(int, row);
        QFETCH(bool, manyLines);
        Start();
        if (manyLines)
            Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
                 "INSERT INTO ORDER_LINES SELECT 100 + i, 2, 'Товар ' || i, i FROM n");
        FFx->Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(FFx->Form));
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        TKvDBWeelGrid* master = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        TKvDBWeelGrid* lines = KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid;
        QTest::mouseClick(master->viewport(), Qt::LeftButton, {}, master->visualRect(master->model()->index(0, 0)).center());
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsInteger(), 1);
        if (newLine) {
            FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
                TDataSet* ed = f->DetailMetaSource()->EditDataSet();
                ed->FieldByName("ID")->SetAsInteger(13);
                ed->FieldByName("NAME")->SetAsString(QStringLiteral("Скрепки"));
                d->done(mrOk);
                return d->result();
            });
            TKvBillItem* add = KvChild<TKvDBGrid>(f, "DetailDataView")->Bill.FindByCodeButton(5);
            QVERIFY(add && add->ToolButton);
            QTest::mouseClick(add->ToolButton.data(), Qt::LeftButton);
            QTRY_COMPARE(DetailColumn(f, "Товар"), QStringList({"Ручка", "Бумага", "Скрепки"}));
        }
        const QStringList before = DetailColumn(f, "Товар");
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->visualRect(lines->model()->index(row, 2)).center());
        const QString gone = f->DetailDataSet()->FieldByName("NAME")->AsString();
        QCOMPARE(gone, before.at(row));
        TKvBillItem* remove = KvChild<TKvDBGrid>(f, "DetailDataView")->Bill.FindByCodeButton(7);
        QVERIFY(remove && remove->ToolButton);
        QTest::mouseClick(remove->ToolButton.data(), Qt::LeftButton);
        FDialogs->VerifyAllUsed();
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM ORDER_LINES WHERE ORDER_ID = 1 AND NAME = '%1'").arg(gone)),
                 QStringList({"0"}));
        QStringList after = before;
        after.removeAt(row);
        QTRY_COMPARE(DetailColumn(f, "Товар"), after);
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsInteger(), 1);
        // The grid stands on the line that took the deleted one's place, or on the one before it.
        const QString current = f->DetailDataSet()->FieldByName("NAME")->AsString();
        QCOMPARE(current, after.at(qMin(row, int(after.size()) - 1)));
        QCOMPARE(lines->currentIndex().row(), f->DetailDataSet()->RecNo() - 1);
    }

    void detailRowsChangeThroughTheEditDialog()
    {
        Start();
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QVERIFY(f->DetailEditor());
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

    // A new line typed into the edit dialog of the detail grid, where the system fills the
    // read-only fields: the line's code (KEY;READONLY;AUTOCODE) and the master's key
    // (HIDE;READONLY) reach the table with what was typed.
    void newLineWithReadOnlyKeys()
    {
        Start();
        {
            TKvIniFile ini(FFx->Config + QStringLiteral("parameters/md_orders.ini"));
            ini.WriteString("DELTASOURCE", "FIELDSWITCH_Line_0", "KEY;READONLY;AUTOCODE;");
            ini.WriteString("DELTASOURCE", "FIELDSWITCH_Line_1", "HIDE;READONLY;");
            ini.WriteString("DELTASOURCE", "FIELDORDER_Line_0", "1");
            ini.WriteString("DELTASOURCE", "FIELDORDER_Line_2", "2");
            ini.WriteString("DELTASOURCE", "FIELDORDER_Line_3", "3");
            ini.UpdateFile();
        }
        FFx->Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(FFx->Form));
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        TKvDBWeelGrid* master = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        QTest::mouseClick(master->viewport(), Qt::LeftButton, {},
                          master->visualRect(master->model()->index(1, 0)).center());
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsInteger(), 2);
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("edtNAME"));
            auto* quantity = d->findChild<QLineEdit*>(QStringLiteral("edtQUANTITY"));
            auto* ok = d->findChild<QPushButton*>(QStringLiteral("btnOk"));
            if (!name || !quantity || !ok)
                return int(mrCancel);
            QTest::mouseClick(name, Qt::LeftButton);
            QTest::keyClicks(name, QStringLiteral("Clips"));
            QTest::mouseClick(quantity, Qt::LeftButton);
            QTest::keyClicks(quantity, QStringLiteral("100"));
            QTest::mouseClick(ok, Qt::LeftButton);
            return d->result();
        });
        TKvBillItem* add = KvChild<TKvDBGrid>(f, "DetailDataView")->Bill.FindByCodeButton(5);
        QVERIFY(add && add->ToolButton);
        QTest::mouseClick(add->ToolButton.data(), Qt::LeftButton);
        FDialogs->VerifyAllUsed();
        QCOMPARE(Rows("SELECT ID || ':' || ORDER_ID || ':' || NAME || ':' || QUANTITY FROM ORDER_LINES WHERE NAME = 'Clips'"),
                 QStringList({"22:2:Clips:100"}));
        QTRY_COMPARE(DetailColumn(f, "Товар"), QStringList({"Клей", "Clips"}));
    }

    // A modal pick from the master-detail window (the button of a detail line's field chosen
    // from a window) hands the called window the master's record and the field: the window's
    // OVERLAY parameters travel on, and one named like a field of the record takes the record's
    // value instead of travelling beside it, as from a grid window.
    void modalPickSendsTheMasterRecord()
    {
        Start();
        {
            TKvIniFile ini(FFx->Config + QStringLiteral("parameters/md_orders.ini"));
            ini.WriteString("DELTASOURCE", "FIELDORDER_Line_2", "1");
            ini.WriteString("DELTASOURCE", "FIELDSWITCH_Line_2", "WINDOW 12-ID;");
            ini.WriteString("EXTRA_LINK", "PARAM_COUNT", "2");
            const QStringList names{"NUM", "REGION"}, values{"X", "Север"};
            for (int i = 0; i < 2; ++i) {
                const QString n = QString::number(i);
                ini.WriteString("EXTRA_LINK", "PARAM_NAME_Line_" + n, names[i]);
                ini.WriteString("EXTRA_LINK", "PARAM_TYPE_Line_" + n, "OVERLAY");
                ini.WriteString("EXTRA_LINK", "PARAM_SIGN_Line_" + n, "=");
                ini.WriteString("EXTRA_LINK", "PARAM_VALUE_Line_" + n, values[i]);
            }
            ini.UpdateFile();
        }
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 2));
        TKvDBWeelGrid* detail = KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid;
        QTRY_VERIFY(detail->model()->rowCount() > 0);
        detail->setCurrentIndex(detail->model()->index(0, 2));
        QStringList received;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            auto* chooser = qobject_cast<TKvDBComboEdit*>(d->findChild<QWidget*>(QStringLiteral("edtNAME")));
            if (!chooser)
                return int(mrCancel);
            FDialogs->ExpectModal(QStringLiteral("GridForm"), [&](QDialog* c) {
                auto* called = c->findChild<TGridForm*>();
                auto* link = called ? called->findChild<TKvExtraLink*>(QStringLiteral("KvExtraLink")) : nullptr;
                if (!link)
                    return int(mrCancel);
                for (int i = 0; i < link->OutParameters().Count(); ++i)
                    received << link->OutParameters().Items(i)->ParamName + QLatin1Char('=')
                                    + link->OutParameters().Items(i)->ParamValue;
                return int(mrCancel);
            });
            QTest::mouseClick(chooser->Button(), Qt::LeftButton);
            return int(mrCancel);
        });
        Press(f, true, 6);
        FDialogs->VerifyAllUsed();
        for (const char* p : {"$SelectedFieldName$=NAME", "$SelectedFieldValue$=Клей", "ID=2", "NUM=A-2", "REGION=Север"})
            QVERIFY2(received.contains(QString::fromUtf8(p)), qPrintable(received.join(QStringLiteral(", "))));
        QCOMPARE(received.filter(QRegularExpression(QStringLiteral("^NUM="))).size(), 1);
    }

    // The profile's fast choice reaches the edit dialog of the detail grid: a letter typed into
    // a choice cell over a related table (the line's order, chosen by its number) starts the
    // search list instead of going into the field.
    void detailEditDialogTakesTheProfilesFastChoice()
    {
        Start();
        {
            TKvIniFile ini(FFx->Config + QStringLiteral("parameters/md_orders.ini"));
            const char* const keys[][2] = {
                {"FIELD_COUNT", "5"},
                {"FIELDNAME_Line_4", "O.NUM"},
                {"FIELDCAPTION_Line_4", "Заказ №"},
                {"FIELDORDER_Line_4", "1"},
                {"FIELDSWITCH_Line_4", "COMPLEX ID;"},
                {"SQL_Line_0", "SELECT L.ID, L.ORDER_ID, L.NAME, L.QUANTITY, O.NUM AS ONUM FROM ORDER_LINES L "
                               "JOIN ORDERS O ON O.ID = L.ORDER_ID ORDER BY L.ID"},
                {"TABLE_CNT", "2"},
                {"TABLEDATABASENAME_Line_0", "ORDERS"},
                {"TABLENAME_Line_0", "ORDERS"},
                {"TABLEALIASNAME_Line_0", "O"},
                {"TABLEINDEXNAME_Line_0", "ID"},
                {"TABLEDATABASENAME_Line_1", "ORDERS"},
                {"TABLENAME_Line_1", "ORDER_LINES"},
                {"TABLEALIASNAME_Line_1", "ORDER_LINES"},
                {"TABLEINDEXNAME_Line_1", "ID"},
                {"TABLERELATION_Line_1", "ORDER_ID-O"}};
            for (const auto& [key, value] : keys)
                ini.WriteString("DELTASOURCE", QString::fromUtf8(key), QString::fromUtf8(value));
            ini.UpdateFile();
        }
        FFx->Form->Profile()->FastChoose = true;
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 1));
        QVERIFY(f->DetailDataSet()->Locate("ID", 12));
        bool opened = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            [&] {
                QVERIFY(QTest::qWaitForWindowExposed(d));
                auto* chooser = qobject_cast<TKvDBComboEdit*>(KvChild<QWidget>(d, "edtONUM"));
                QVERIFY(chooser);
                auto* list = chooser->findChild<QComboBox*>();
                QVERIFY(list);
                chooser->DBEdit()->setFocus();
                QTest::keyClicks(chooser->DBEdit(), QStringLiteral("k"));
                QVERIFY(list->isVisible());
                QCOMPARE(list->currentText(), QStringLiteral("k"));
                opened = true;
            }();
            return int(mrCancel);
        });
        Press(f, true, 6);
        QVERIFY(opened);
        FDialogs->VerifyAllUsed();
    }

    // The profile's "Подписывать кнопки" shows the captions on the buttons of every data window:
    // of windows opened afterwards and, when the profile changes, of those already open.
    void buttonCaptionsFollowTheProfile()
    {
        Start();
        // "Добавить" and "Добавить строку" with a picture of the application's store.
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        gUlvoApp->BitmapsBin()->AddPicture(QStringLiteral("TEST_ADD"), picture);
        {
            TKvIniFile ini(FFx->Config + QStringLiteral("parameters/md_orders.ini"));
            ini.WriteString(QStringLiteral("BUTTONS_0"), QStringLiteral("PicName"), QStringLiteral("TEST_ADD"));
            ini.WriteString(QStringLiteral("BUTTONS_FOR_DETAIL_0"), QStringLiteral("PicName"), QStringLiteral("TEST_ADD"));
            ini.UpdateFile();
            // The grid window of the sums: one button with that picture.
            TKvIniFile sums(FFx->Config + QStringLiteral("parameters/md_sums.ini"));
            sums.WriteString(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), QStringLiteral("1"));
            for (const auto& [key, value] : {std::pair<const char*, const char*>{"Caption", "Обновить"},
                                             {"PicName", "TEST_ADD"},
                                             {"ProcName", "Inner.ReloadWindow"},
                                             {"Code", "1"}})
                sums.WriteString(QStringLiteral("BUTTONS_0"), QString::fromUtf8(key), QString::fromUtf8(value));
            sums.UpdateFile();
        }
        FFx->Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(FFx->Form));
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        // The first button of a grid's tool bar that has a picture: its caption beside the
        // picture when captions are on, the picture alone when off.
        auto findButton = [](TKvDBGrid* grid) -> QToolButton* {
            for (int i = 0; i < grid->Bill.Count(); ++i) {
                QToolButton* b = grid->Bill.Items(i)->ToolButton;
                if (b && b->isVisible() && b->defaultAction() && !b->defaultAction()->icon().isNull()
                    && !grid->Bill.Items(i)->Caption.isEmpty())
                    return b;
            }
            return nullptr;
        };
        auto captionShown = [&findButton](TKvDBGrid* grid) {
            QToolButton* b = findButton(grid);
            return b && b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon
                   && b->width() >= b->fontMetrics().horizontalAdvance(b->text()) + b->iconSize().width();
        };
        auto iconOnly = [&findButton](TKvDBGrid* grid) {
            QToolButton* b = findButton(grid);
            return b && b->toolButtonStyle() == Qt::ToolButtonIconOnly;
        };
        TKvDBGrid* master = KvChild<TKvDBGrid>(f, "Component");
        TKvDBGrid* lines = KvChild<TKvDBGrid>(f, "DetailDataView");
        // The bar lays its buttons out (and may move them between its rows) once the window is shown.
        QTRY_VERIFY(iconOnly(master) && iconOnly(lines));
        auto setCaptions = [this](bool on) {
            FDialogs->ExpectModal(QStringLiteral("frmUserProfile"), [on](QDialog* d) {
                d->show();
                auto* box = d->findChild<QCheckBox*>(QStringLiteral("chkShowButtonCaptions"));
                auto* ok = d->findChild<QPushButton*>(QStringLiteral("btnOk"));
                if (!box || !ok)
                    return int(mrCancel);
                if (box->isChecked() != on)
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                QTest::mouseClick(ok, Qt::LeftButton);
                return d->result();
            });
            FFx->Form->findChild<QAction*>(QStringLiteral("actIntefaceDlg"))->trigger();
            FDialogs->VerifyAllUsed();
            QCoreApplication::processEvents();
        };
        setCaptions(true);
        QTRY_VERIFY(captionShown(master) && captionShown(lines));
        QAction* sums = MenuAction(FFx->Form->menuBar(), QStringLiteral("Документы"), QStringLiteral("Суммы"));
        QVERIFY(sums);
        sums->trigger();
        auto* grid = qobject_cast<TGridForm*>(FFx->Form->FindWindow(12));
        QVERIFY(grid);
        QCoreApplication::processEvents();
        QTRY_VERIFY(captionShown(KvChild<TKvDBGrid>(grid, "Component")));
        setCaptions(false);
        QTRY_VERIFY(iconOnly(KvChild<TKvDBGrid>(grid, "Component")) && iconOnly(master) && iconOnly(lines));
    }

    // The profile's "Шрифт колонок" is the font of the cells of every data grid: of the grids
    // open when the profile changes (both grids here, the grid window of the sums) and of a grid
    // window opened afterwards; the rows take their height in it.
    void gridFontFollowsTheProfile()
    {
        Start();
        FFx->Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(FFx->Form));
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QAction* sums = MenuAction(FFx->Form->menuBar(), QStringLiteral("Документы"), QStringLiteral("Суммы"));
        QVERIFY(sums);
        sums->trigger();
        auto cells = [&] {
            QList<TKvDBWeelGrid*> grids{KvChild<TKvDBGrid>(f, "Component")->DBGrid,
                                        KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid};
            if (auto* grid = qobject_cast<TGridForm*>(FFx->Form->FindWindow(12)))
                grids << KvChild<TKvDBGrid>(grid, "Component")->DBGrid;
            return grids;
        };
        QCOMPARE(cells().size(), 3);
        const int rowBefore = cells().first()->verticalHeader()->defaultSectionSize();
        FDialogs->ExpectModal(QStringLiteral("frmUserProfile"), [](QDialog* d) {
            d->show();
            auto* font = d->findChild<QPushButton*>(QStringLiteral("btnGridFont"));
            auto* ok = d->findChild<QPushButton*>(QStringLiteral("btnOk"));
            if (!font || !ok)
                return int(mrCancel);
            QTest::mouseClick(font, Qt::LeftButton);
            QTest::mouseClick(ok, Qt::LeftButton);
            return d->result();
        });
        TFont chosen;
        chosen.Name = QStringLiteral("DejaVu Serif");
        chosen.Size = 20;
        FDialogs->ExpectFont(chosen);
        FFx->Form->findChild<QAction*>(QStringLiteral("actIntefaceDlg"))->trigger();
        FDialogs->VerifyAllUsed();
        for (TKvDBWeelGrid* grid : cells()) {
            QCOMPARE(grid->font().family(), QStringLiteral("DejaVu Serif"));
            QCOMPARE(grid->font().pointSize(), 20);
            QVERIFY(grid->verticalHeader()->defaultSectionSize() > rowBefore);
            QCOMPARE(grid->rowHeight(0), grid->verticalHeader()->defaultSectionSize());
        }
        // Opened anew, the grid window takes the font from the start.
        FFx->Form->FindWindow(12)->Free();
        sums->trigger();
        QCOMPARE(cells().size(), 3);
        QCOMPARE(cells().last()->font().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(cells().last()->font().pointSize(), 20);
    }

    // A library procedure run by a button of either grid is followed by a refresh: the rows it
    // wrote (here written beside it) show at once, in the orders and in the lines of the order.
    void libraryProcedureRefreshesTheWindow_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::newRow("orders' button") << false;
        QTest::newRow("lines' button") << true;
    }
    void libraryProcedureRefreshesTheWindow()
    {
        QFETCH(bool, detail);
        Start();
        {
            TKvIniFile ini(FFx->Config + QStringLiteral("parameters/md_orders.ini"));
            for (const auto& [section, caption, code] :
                 {std::make_tuple(QStringLiteral("BUTTONS"), QStringLiteral("Библиотека"), 16),
                  std::make_tuple(QStringLiteral("BUTTONS_FOR_DETAIL"), QStringLiteral("Библиотека строк"), 17)}) {
                const int n = ini.ReadInteger(section, QStringLiteral("RecordCount"), 0);
                const QString row = section + QStringLiteral("_%1").arg(n);
                ini.WriteString(row, QStringLiteral("Caption"), caption);
                ini.WriteString(row, QStringLiteral("ProcName"), QStringLiteral("testproc.Collect"));
                ini.WriteString(row, QStringLiteral("Type"), QString());
                ini.WriteString(row, QStringLiteral("HotKey"), QString());
                ini.WriteInteger(row, QStringLiteral("Code"), code);
                ini.WriteInteger(section, QStringLiteral("RecordCount"), n + 1);
            }
            ini.UpdateFile();
        }
        FFx->Form->show();
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
        TKvDBWeelGrid* orders = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        TKvDBWeelGrid* lines = KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid;
        QTRY_COMPARE(orders->model()->rowCount(), 3);
        QTRY_COMPARE(lines->model()->rowCount(), 2);
        // Another user's order and a line of the current order.
        Exec(QStringLiteral("INSERT INTO ORDERS VALUES (4, 'A-4')"));
        Exec(QStringLiteral("INSERT INTO ORDER_LINES VALUES (13, 1, 'Скрепки', 3)"));
        TKvDBGrid* grid = KvChild<TKvDBGrid>(f, detail ? "DetailDataView" : "Component");
        QToolButton* button = nullptr;
        for (int i = 0; i < grid->Bill.Count(); ++i)
            if (grid->Bill.Items(i)->Caption == (detail ? QStringLiteral("Библиотека строк") : QStringLiteral("Библиотека")))
                button = grid->Bill.Items(i)->ToolButton;
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!f->property("ProcResult").toString().isEmpty());
        QTRY_COMPARE(lines->model()->rowCount(), 3);
        QCOMPARE(DetailColumn(f, QStringLiteral("Товар")),
                 (QStringList{QStringLiteral("Ручка"), QStringLiteral("Бумага"), QStringLiteral("Скрепки")}));
        QTRY_COMPARE(orders->model()->rowCount(), 4);
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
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
        QCOMPARE(KvChild<QSplitter>(f, "sptHalfWindow")->orientation(), Qt::Horizontal);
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
        QCOMPARE(KvChild<QSplitter>(f, "sptHalfWindow")->orientation(), Qt::Vertical);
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

    void sourceEditorChoosesAScript_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::newRow("master") << false;
        QTest::newRow("detail") << true;
    }
    // The data-source editor of either grid: the button of a chooser on the page "Скрипты" opens
    // the configured scripts to choose from; the name chosen shows in the chooser, and OK keeps it
    // in that grid's source only.
    void sourceEditorChoosesAScript()
    {
        QFETCH(bool, detail);
        Start();
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QCoreApplication::processEvents();
        QString shown;
        bool chooserOpened = false;
        FDialogs->ExpectModal(QStringLiteral("TfrmMetaSourceColumn"), [&](QDialog* d) {
            d->show();
            auto* pages = KvChild<QTabWidget>(d, "pcMain");
            for (int i = 0; i < pages->count(); ++i)
                if (pages->tabText(i) == QStringLiteral("Скрипты"))
                    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
            auto* chooser = KvChild<TKvComboEdit>(d, "edtAfterOpen");
            if (!chooser->isVisible())
                return int(mrCancel);
            FDialogs->ExpectModal(QStringLiteral("frmMetaScriptEditor"), [&](QDialog* editor) {
                chooserOpened = true;
                auto* tree = KvChild<QTreeWidget>(editor, "trvMetaScript");
                const QList<QTreeWidgetItem*> found =
                    tree->findItems(QStringLiteral("ORDER_TOTAL"), Qt::MatchExactly | Qt::MatchRecursive);
                if (found.isEmpty())
                    return int(mrCancel);
                tree->setCurrentItem(found.first());
                return int(mrOk);
            });
            QTest::mouseClick(chooser->Button(), Qt::LeftButton);
            shown = chooser->Text();
            QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
            return d->result();
        });
        QVERIFY(f->RunRequestedProcedure(detail ? KvChild<TKvDBGrid>(f, "DetailDataView") : nullptr,
                                         QStringLiteral("DataSource"), QStringLiteral("EditComponent"), -1));
        FDialogs->VerifyAllUsed();
        QVERIFY(chooserOpened);
        QCOMPARE(shown, QStringLiteral("ORDER_TOTAL"));
        TKvMetaSource* meta = detail ? f->DetailMetaSource() : f->MetaSource();
        QCOMPARE(meta->MetaData()->AfterOpenScript, QStringLiteral("ORDER_TOTAL"));
        QCOMPARE((detail ? f->MetaSource() : f->DetailMetaSource())->MetaData()->AfterOpenScript, QString());
    }

    // In administrator mode each grid has its button editor under it, the two side by side: in
    // each editor the option fields and their "..." buttons stay whole and take the click (the
    // description and then the list of buttons give up room first), and the list takes its 200
    // pixels where it has the room.
    void buttonEditorsShowTheirLists()
    {
        Start();
        {
            TKvIniFile standard(FFx->Config + QStringLiteral("standard_buttons.ini"));
            standard.WriteString("BUTTONSCONFIG_SECTION", "STANDARD_BUTTONS_TKVDBGRID_Lines", "1");
            standard.WriteString("BUTTONSCONFIG_SECTION", "STANDARD_BUTTONS_TKVDBGRID", "");
            standard.WriteString("BUTTONSCONFIG_SECTION", "STANDARD_BUTTONS_TKVDBGRID_Line_0",
                                 "Справочник=F5 | Обновить | | | Inner.ReloadWindow | ");
            standard.UpdateFile();
        }
        FFx->Form->SetAdminMode(true);
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        auto fieldsWhole = [f] {
            for (const char* name : {"ButtonsConfigComponent", "ButtonsConfigDetailData"}) {
                auto* editor = KvChild<TKvButtonsConfig>(f, name);
                QVERIFY(editor && editor->isVisible());
                QVERIFY(editor->MainTree()->width() >= 20);
                for (auto* field : editor->MainOptionPanel()->findChildren<TKvComboEdit*>()) {
                    QCOMPARE(field->visibleRegion().boundingRect(), field->rect());
                    QToolButton* button = field->Button();
                    QCOMPARE(f->childAt(button->mapTo(f, button->rect().center())), button);
                }
            }
        };
        f->resize(880, 605);
        QCoreApplication::processEvents();
        QVERIFY2(KvChild<TKvButtonsConfig>(f, "ButtonsConfigComponent")->width() < 470,
                 qPrintable(QString::number(KvChild<TKvButtonsConfig>(f, "ButtonsConfigComponent")->width())));
        fieldsWhole();
        // A list with room keeps its 200 pixels; a narrow one gives up what the fields need.
        for (const char* name : {"ButtonsConfigComponent", "ButtonsConfigDetailData"}) {
            auto* editor = KvChild<TKvButtonsConfig>(f, name);
            const int room = editor->width() - 3 - editor->MainOptionPanel()->width() - 21;
            QCOMPARE(editor->MainTree()->width(), std::max(20, std::min(200, room)));
        }
    }

    // The splitter between the grids dragged with the mouse: the master takes the new width, and
    // the window closed by its frame and opened again shows it so.
    void draggedSplitterIsKeptAcrossReopening()
    {
        Start();
        FFx->Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(FFx->Form));
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        f->resize(800, 400);
        QCoreApplication::processEvents();
        auto drag = [](QSplitter* s, int pos) {
            QSplitterHandle* h = s->handle(1);
            const QPoint from = h->rect().center();
            const QPoint to = s->orientation() == Qt::Horizontal
                                  ? QPoint(pos - h->x() + from.x() - h->width() / 2, from.y())
                                  : QPoint(from.x(), pos - h->y() + from.y() - h->height() / 2);
            QTest::mousePress(h, Qt::LeftButton, {}, from);
            QTest::mouseMove(h, (from + to) / 2);
            QTest::mouseMove(h, to);
            QTest::mouseRelease(h, Qt::LeftButton, {}, to);
            QCoreApplication::processEvents();
        };
        QSplitter* s = KvChild<QSplitter>(f, "sptHalfWindow");
        const int half = f->MasterWidth();
        drag(s, 250);
        const int width = f->MasterWidth();
        QVERIFY2(qAbs(width - half) > 20, qPrintable(QStringLiteral("%1 from %2").arg(width).arg(half)));
        const QSize size = f->size();
        f->MdiFrame()->close();
        QTRY_VERIFY(!FFx->Form->FindWindow(10));
        f = Open();
        QVERIFY(f);
        f->resize(size);
        QCoreApplication::processEvents();
        QCOMPARE(f->GridsLayout(), loHorizontal);
        QVERIFY2(qAbs(f->MasterWidth() - width) <= 3, qPrintable(QStringLiteral("%1, was %2").arg(f->MasterWidth()).arg(width)));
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
        QCOMPARE(codes(KvChild<TKvDBGrid>(&f, "Component")), master);
        QCOMPARE(codes(KvChild<TKvDBGrid>(&f, "DetailDataView")), detail);
        gUlvoApp->Security()->SetSecurityType(estNone);
        gUlvoApp->Security()->SetUserCaption(QStringLiteral("administrator"));
    }

    // A stored-procedure button of either grid is written to the audit log with the values of
    // that grid's current record.
    void storedProcedurePressIsAuditedWithItsRecord()
    {
        Start();
        {
            TKvIniFile ini(FFx->Config + QStringLiteral("parameters/md_orders.ini"));
            for (const auto& [section, count, code] : {std::tuple{"BUTTONS", 5, 12}, std::tuple{"BUTTONS_FOR_DETAIL", 6, 13}}) {
                const QString row = QStringLiteral("%1_%2").arg(QLatin1String(section)).arg(count);
                ini.WriteInteger(QLatin1String(section), "RecordCount", count + 1);
                ini.WriteString(row, "Caption", "Провести");
                ini.WriteString(row, "PicName", "");
                ini.WriteString(row, "HotKey", "");
                ini.WriteString(row, "ProcName", "Inner.RunStoredProc");
                ini.WriteString(row, "Type", "");
                ini.WriteString(row, "Code", QString::number(code));
                ini.WriteString(row, "Description_Lines", "0");
            }
            ini.UpdateFile();
        }
        struct TEvents : QObject, IKvAuditSink {
            QList<TKvAuditEvent>* Out;
            TEvents(QList<TKvAuditEvent>* out, QObject* parent) : QObject(parent), Out(out) {}
            void AddEvent(const TKvAuditEvent& AEvent) override { Out->append(AEvent); }
            void SaveEventList() override {}
        };
        QList<TKvAuditEvent> events;
        const TKvAuditRecorderFactory saved = KvAuditRecorderFactory();
        KvSetAuditRecorderFactory([&events](TKvDataWindow* w) -> IKvAuditSink* { return new TEvents(&events, w); });
        TMasterDetailForm* f = Open();
        KvSetAuditRecorderFactory(saved);
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 1));
        events.clear();
        ExpectError(QStringLiteral("Ошибка запуска хранимой процедуры."));
        Press(f, false, 12);
        QVERIFY(!events.isEmpty());
        QCOMPARE(events.first().RunName, QStringLiteral("Inner.RunStoredProc"));
        QCOMPARE(events.first().WindowCode, 10);
        QVERIFY2(events.first().Data.startsWith(QStringLiteral("ID|Код=1$FD$NUM|Номер=")), qPrintable(events.first().Data));
        events.clear();
        ExpectError(QStringLiteral("Ошибка запуска хранимой процедуры."));
        Press(f, true, 13);
        QVERIFY(!events.isEmpty());
        QVERIFY2(events.first().Data.startsWith(QStringLiteral("ID|Код=")), qPrintable(events.first().Data));
        QVERIFY2(events.first().Data.contains(QStringLiteral("$FD$ORDER_ID|Заказ=1$FD$")), qPrintable(events.first().Data));
        FDialogs->VerifyAllUsed();
    }

    // A stored procedure over the master's marked orders: each marked order is run once, the
    // failing one's error is shown with the others, the progress counts them all, the master goes
    // back to the order it stood on and the marks go.
    void storedProcedureOverMarkedOrders()
    {
        Start();
        Exec(QStringLiteral("CREATE TABLE PROC_LOG (ORDER_ID INTEGER CHECK (ORDER_ID <> 2))"));
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        TKvDBGrid* master = KvChild<TKvDBGrid>(f, "Component");
        Press(f, false, 14);
        QCOMPARE(master->Marks->Count(), 3);
        QVERIFY(f->DataSet()->Locate("ID", 2));
        QString errors;
        FDialogs->ExpectModal("frmTextEditor", [&errors](QDialog* d) {
            errors = d->findChild<QPlainTextEdit*>("memText")->toPlainText().replace("\r\n", "\n").replace('\r', '\n');
            return int(mrCancel);
        });
        Press(f, false, 15);
        FDialogs->VerifyAllUsed();
        QCOMPARE(Rows(QStringLiteral("SELECT ORDER_ID FROM PROC_LOG ORDER BY ORDER_ID")), QStringList({"1", "3"}));
        QVERIFY2(errors.startsWith(QStringLiteral("ВОЗНИКЛИ ОШИБКИ \n") + QString(74, '-') + "\n"), qPrintable(errors));
        QCOMPARE(errors.count(QString(74, '-')), 2);
        auto* progress = FFx->Form->StatusBar()->findChild<QLabel*>("ProgressCaption");
        QVERIFY(progress);
        QCOMPARE(progress->text(), QStringLiteral("Обработка N 3 из 3"));
        QCOMPARE(master->Marks->Count(), 0);
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsInteger(), 2);
    }

    // A stored procedure that ran, after which the window cannot read its orders (the procedure
    // itself renamed their table): the user is told that the data cannot be shown, never that the
    // procedure failed, so that he does not run it again; one error window.
    void storedProcedureThatRanThenARefreshThatFails()
    {
        Start();
        {
            TKvIniFile ini(FFx->Config + QStringLiteral("parameters/md_orders.ini"));
            ini.WriteString("BUTTON_ID15", "STORED_PROC_SCRIPTBEGIN", "ALTER TABLE");
            ini.WriteString("BUTTON_ID15", "STORED_PROC_NAME", "ORDERS");
            ini.WriteString("BUTTON_ID15", "STORED_PROC_SCRIPTEND", "RENAME TO ORDERS_DONE");
            ini.WriteInteger("BUTTON_ID15", "STORED_PROC_PARAMETERS_Lines", 0);
            ini.UpdateFile();
        }
        TMasterDetailForm* f = Open();
        QVERIFY(f);
        QStringList told;
        FDialogs->ExpectModal("ErrorShowWindow", [&told](QDialog* d) {
            told << KvErrorWindowText(d);
            return int(mrOk);
        });
        QToolButton* button = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Провести"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(told.size(), 1);
        QCoreApplication::processEvents();
        FDialogs->VerifyAllUsed();
        QCOMPARE(FDialogs->Pending(), 0);
        QVERIFY2(told.first().startsWith(QStringLiteral("Ошибка при инициализации источника данных.")), qPrintable(told.first()));
        QVERIFY2(!told.first().contains(QStringLiteral("хранимой процедуры")), qPrintable(told.first()));
        QVERIFY2(told.first().contains(QStringLiteral("ORDERS")), qPrintable(told.first()));
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM ORDERS_DONE")), QStringList({"3"}));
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
        TKvDBGrid* grid = KvChild<TKvDBGrid>(f, detail ? "DetailDataView" : "Component");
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
        KV_VERIFY_OFFICE_STARTED();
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
        r.reset(); // a document goes before the engine whose session it uses
        QVERIFY2(text.contains(QStringLiteral("Заказ A-1: Бумага x 2")), qPrintable(text));
        TOfficeSession::EndAndCheck();
    }
#endif
};

QTEST_MAIN(TestMasterDetail)
#include "tst_masterdetail.moc"
