// A grid window over a web-service connection in the running program, with the service inside the
// test: the main window's stop button while the table loads, the refresh after an edit and the
// refresh when the service is gone.
#include "WindowFixture.h"

#include "DialogKeys.h"
#include "ErrorWindowText.h"
#include "GridReading.h"
#include "data/TestHttpService.h"
#include "Platform/GridForm.h"
#include "Platform/ChartForm.h"
#include "Platform/CubeForm.h"
#include "Platform/MasterDetailForm.h"
#include "cube/CubeEngine.h"
#include "cube/KvChartView.h"
#include "cube/KvDBCube.h"
#include "cube/KvDBChart.h"
#include "foundation/KvEncoding.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "reports/KvDBGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

namespace {

const QByteArray Meta =
    "<table><fields>"
    "<field name=\"ID\" caption=\"ID\" precision=\"0\" index=\"0\" type=\"ftInteger\"/>"
    "<field name=\"NAME\" caption=\"NAME\" precision=\"0\" index=\"1\" type=\"ftString\" size=\"40\"/>"
    "<field name=\"PRICE\" caption=\"PRICE\" precision=\"2\" index=\"2\" type=\"ftFloat\"/>"
    "</fields></table>";

// The goods as the service holds them: (ID, NAME, PRICE) rows.
QByteArray Goods(const QList<std::tuple<int, QString, QString>>& ARows)
{
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<table name=\"GOODS\"><data record_count=\""
                     + QByteArray::number(ARows.size()) + "\">";
    for (const auto& [id, name, price] : ARows)
        doc += "<record ID=\"" + QByteArray::number(id) + "\" NAME=\"" + name.toUtf8() + "\" PRICE=\""
               + price.toUtf8() + "\"/>";
    return doc + "</data></table>";
}

} // namespace


// The service's table GOODS as the data of the source being written (ADataType "TABLE" or
// "QUERY"), keyed by ID.
static void WebGoods(TConfigFile& ASource, const QString& ADataType)
{
    ASource.Key("DATABASENAME", "WEB")
        .Key("DATATECHNOLOGY", "CDE_TYPE")
        .Key("DATATYPE", ADataType)
        .Key("TABLE_CNT", "1")
        .Key("TABLEDATABASENAME_Line_0", "WEB")
        .Key("TABLENAME_Line_0", "GOODS")
        .Key("TABLEALIASNAME_Line_0", "GOODS")
        .Key("TABLEINDEXNAME_Line_0", "ID");
}

class TestWebWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestHttpService> FService;
    std::unique_ptr<TPlatformFixture> FFx;
    std::unique_ptr<TTestDialogService> FDialogs;

    int Selects() const { return FService->Count(QStringLiteral("/svc/dataset/select")); }

    TGridForm* OpenGoods()
    {
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Товары"));
        if (!a)
            return nullptr;
        a->trigger();
        return qobject_cast<TGridForm*>(FFx->Form->FindWindow(2));
    }

    // The names the grid shows, top to bottom.
    static QStringList Names(TKvDBWeelGrid* AGrid)
    {
        QStringList r;
        const int col = GridColumn(AGrid, QStringLiteral("Товар"));
        QAbstractItemModel* m = AGrid->model();
        while (m->canFetchMore(QModelIndex()))
            m->fetchMore(QModelIndex());
        for (int row = 0; col >= 0 && row < m->rowCount(); ++row)
            r << m->index(row, col).data().toString();
        return r;
    }

    // The goods window: a grid over the service's GOODS, read as a table or by a query.
    // Its link buttons open the good of the current row (a FILTER link on ID, or on NAME for
    // "Товар по имени") in the goods window 20, the master-detail window 10 and the query
    // window 21.
    static void WriteGoodsWindow(TConfigFolderBuilder& cfg, const QString& ADataType,
                                 const QString& AFile = QStringLiteral("goods.ini"))
    {
        TConfigFile& f = cfg.File(QStringLiteral("parameters/") + AFile);
        const QList<QStringList> buttons{{"Добавить", "Inner.Add", "", "", "1"},
                                         {"Изменить", "Inner.Edit", "DEFAULT", "", "2"},
                                         {"Удалить", "Inner.Delete", "", "", "3"},
                                         {"Обновить", "Inner.ReloadWindow", "", "F5", "4"},
                                         {"Перечитать", "Component.RunRefresh", "", "", "5"},
                                         {"Этот товар", "Inner.GridWindow", "", "", "6"},
                                         {"Этот товар с клиентами", "Inner.GridWindow", "", "", "7"},
                                         {"Этот товар по запросу", "Inner.GridWindow", "", "", "8"},
                                         {"Товар по имени", "Inner.GridWindow", "", "", "9"}};
        f.Section("BUTTONS").Key("RecordCount", QString::number(buttons.size()));
        for (int i = 0; i < buttons.size(); ++i)
            f.Section(QStringLiteral("BUTTONS_%1").arg(i))
                .Key("Caption", buttons[i][0])
                .Key("PicName", "")
                .Key("HotKey", buttons[i][3])
                .Key("ProcName", buttons[i][1])
                .Key("Type", buttons[i][2])
                .Key("Code", buttons[i][4])
                .Key("Description_Lines", "0")
                .Key("Parameters", "");
        WriteLinkParam(f.Section("BUTTON_ID6").Key("WINDOW_ID", "20"), "GOODS_ID", "FILTER", "ID", "ID");
        WriteLinkParam(f.Section("BUTTON_ID7").Key("WINDOW_ID", "10"), "GOODS_ID", "FILTER", "ID", "ID");
        WriteLinkParam(f.Section("BUTTON_ID8").Key("WINDOW_ID", "21"), "GOODS_ID", "FILTER", "ID", "ID");
        WriteLinkParam(f.Section("BUTTON_ID9").Key("WINDOW_ID", "20"), "GOODS_NAME", "FILTER", "NAME", "NAME");
        f.Section("DATASOURCE")
            .Key("FIELD_COUNT", "3")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDWIDTH_Line_0", "3")
            .Key("FIELDORDER_Line_0", "1")
            .Key("FIELDSWITCH_Line_0", "KEY;")
            .Key("FIELDNAME_Line_1", "NAME")
            .Key("FIELDCAPTION_Line_1", "Товар")
            .Key("FIELDWIDTH_Line_1", "10")
            .Key("FIELDORDER_Line_1", "1")
            .Key("FIELDSWITCH_Line_1", "")
            .Key("FIELDNAME_Line_2", "PRICE")
            .Key("FIELDCAPTION_Line_2", "Цена")
            .Key("FIELDWIDTH_Line_2", "3")
            .Key("FIELDORDER_Line_2", "2")
            .Key("FIELDSWITCH_Line_2", "")
            .Key("SOURCECAPTION", "Товары")
            .Key("ENABLED", "1");
        WebGoods(f, ADataType);
        if (ADataType == QLatin1String("QUERY"))
            f.Key("SQL_Lines", "1").Key("SQL_Line_0", "SELECT ID, NAME, PRICE FROM GOODS");
    }

    // The goods as a master-detail window: the service's GOODS (the master, its button the
    // editor) over the customers of the local database, linked by their codes.
    static void WriteGoodsMasterDetail(TConfigFolderBuilder& cfg)
    {
        TConfigFile& f = cfg.File(QStringLiteral("parameters/md_goods.ini"));
        WriteButtons(f, QStringLiteral("BUTTONS"),
                     {{"Изменить", "Inner.Edit", "DEFAULT", 2}, {"Обновить", "Component.RunRefresh", "", 4}}, false);
        WriteButtons(f, QStringLiteral("BUTTONS_FOR_DETAIL"), {{"Обновить строки", "Component.RunRefresh", "", 5}},
                     false);
        f.Section("DATASOURCE")
            .Key("FIELD_COUNT", "3")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDORDER_Line_0", "1")
            .Key("FIELDSWITCH_Line_0", "KEY;")
            .Key("FIELDNAME_Line_1", "NAME")
            .Key("FIELDCAPTION_Line_1", "Товар")
            .Key("FIELDORDER_Line_1", "1")
            .Key("FIELDNAME_Line_2", "PRICE")
            .Key("FIELDCAPTION_Line_2", "Цена")
            .Key("FIELDORDER_Line_2", "2")
            .Key("SOURCECAPTION", "Товары")
            .Key("ENABLED", "1");
        WebGoods(f, QStringLiteral("TABLE"));
        WriteCustomersSource(f.Section("DELTASOURCE").Key("DETAIL_FIELDNAME_FROM", "ID").Key("DETAIL_FIELDNAME_TO", "ID"),
                             QStringLiteral("SELECT ID, NAME FROM CUSTOMERS ORDER BY ID"))
            .Key("SOURCECAPTION", "Клиенты");
    }

    // The goods' prices as a chart or a cube (ASwitches: the code's and the price's), F5 the
    // window's reload.
    static void WriteGoodsChart(TConfigFolderBuilder& cfg, const QString& AFile, const QStringList& ASwitches)
    {
        TConfigFile& f = cfg.File(QStringLiteral("parameters/") + AFile);
        f.Section("BUTTONS").Key("RecordCount", "1");
        f.Section("BUTTONS_0")
            .Key("Caption", "Обновить")
            .Key("PicName", "")
            .Key("HotKey", "F5")
            .Key("ProcName", "Inner.ReloadWindow")
            .Key("Type", "")
            .Key("Code", "1")
            .Key("Description_Lines", "0")
            .Key("Parameters", "");
        f.Section("DATASOURCE")
            .Key("FIELD_COUNT", "2")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDSWITCH_Line_0", ASwitches[0])
            .Key("FIELDNAME_Line_1", "PRICE")
            .Key("FIELDCAPTION_Line_1", "Цена")
            .Key("FIELDSWITCH_Line_1", ASwitches[1])
            .Key("ENABLED", "1");
        WebGoods(f, QStringLiteral("TABLE"));
    }

    // The next error window: its whole text goes to AText, answered OK.
    void CatchError(QString& AText)
    {
        FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&AText](QDialog* d) {
            auto* label = d->findChild<QLabel*>(QStringLiteral("Label1"));
            AText = (label ? label->text() + QLatin1Char('\n') : QString()) + KvErrorWindowText(d);
            return int(mrOk);
        });
    }

private slots:
    void init()
    {
        FService = std::make_unique<TTestHttpService>();
        FService->Answer("/svc/auth", "<session_id>S-1</session_id>");
        FService->Answer("/svc/connection/viewTables", "<tables><table>GOODS</table></tables>");
        FService->Answer("/svc/dataset/getMetaData", Meta);
        FService->Answer("/svc/dataset/select", Goods({{1, "Чай", "1.5"}, {2, "Сахар", "2.25"}, {3, "Соль", "3"}}));
        FFx = std::make_unique<TPlatformFixture>();
        FFx->ExtraConnections = 1;
        FFx->AliasKeys = {{QStringLiteral("ALIAS_1"), QStringLiteral("WEB")},
                          {QStringLiteral("TYPE_1"), QStringLiteral("WEBSERVICE")},
                          {QStringLiteral("PARAM_1"), FService->Param()},
                          {QStringLiteral("LOGIN_1"), QStringLiteral("clerk")},
                          {QStringLiteral("PASSWORD_1"), KvEncoding::Encode(QStringLiteral("secret"))},
                          {QStringLiteral("PROJECT_1"), QStringLiteral("shop")},
                          {QStringLiteral("AUTOCREATEDB_1"), QStringLiteral("1")}};
        FFx->WriteStandard();
        TConfigFolderBuilder cfg(FFx->Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("Товары"), QStringLiteral("GridWindow"),
                         QStringLiteral("goods.ini"), 2, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Товары и клиенты"),
                         QStringLiteral("MasterDetailWindow"), QStringLiteral("md_goods.ini"), 10, QString(),
                         QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Цены"), QStringLiteral("ChartWindow"),
                         QStringLiteral("goods_chart.ini"), 11, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Куб цен"), QStringLiteral("CubeWindow"),
                         QStringLiteral("goods_cube.ini"), 12, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Товар"), QStringLiteral("GridWindow"),
                         QStringLiteral("goods_one.ini"), 20, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Товар по запросу"), QStringLiteral("GridWindow"),
                         QStringLiteral("goods_query.ini"), 21, QString(), QString()}});
        WriteGoodsChart(cfg, QStringLiteral("goods_chart.ini"), {"GRAPH_X;", "GRAPH_Y;"});
        WriteGoodsChart(cfg, QStringLiteral("goods_cube.ini"), {"CUBE_DIM", "CUBE_SUM;"});
        WriteGoodsWindow(cfg, QStringLiteral("TABLE"));
        WriteGoodsWindow(cfg, QStringLiteral("TABLE"), QStringLiteral("goods_one.ini"));
        WriteGoodsWindow(cfg, QStringLiteral("QUERY"), QStringLiteral("goods_query.ini"));
        WriteGoodsMasterDetail(cfg);
        cfg.Write();
        FDialogs = std::make_unique<TTestDialogService>();
        QVERIFY(FFx->Start());
        FFx->Form->show();
    }

    void cleanup()
    {
        FService->OnRequest = nullptr;
        CloseMainWindow(FFx.get(), FDialogs.get());
        FDialogs.reset();
        FFx.reset();
        FService.reset();
    }

    // Every refresh reads the table from the service again, the first one after an edit too:
    // what changed there (a name edited here, a price and a new row from elsewhere) shows.
    void refreshAfterAnEditReadsTheService_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("F5") << "F5";
        QTest::newRow("Обновить") << "Обновить";
        QTest::newRow("Перечитать (the grid's refresh)") << "Перечитать";
    }
    void refreshAfterAnEditReadsTheService()
    {
        QFETCH(QString, how);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        TKvDBWeelGrid* grid = FocusGrid(panel);
        QCOMPARE(Names(grid), QStringList({"Чай", "Сахар", "Соль"}));
        QCOMPARE(Selects(), 1);
        auto refresh = [&] {
            grid = FocusGrid(panel);
            if (how == QLatin1String("F5"))
                QTest::keyClick(grid, Qt::Key_F5);
            else
                QTest::mouseClick(ToolButton(panel, how), Qt::LeftButton);
        };

        // The first good renamed through its card (Enter on the grid, the name typed, OK).
        FService->Answer("/svc/dataset/update", Goods({{1, "Кофе", "1.5"}}));
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            if (!TypeInto(d, "NAME", QStringLiteral("Кофе")))
                return int(mrAbort);
            return ClickOk(d);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        FDialogs->VerifyAllUsed();
        QCOMPARE(FService->Count("/svc/dataset/update"), 1);
        QCOMPARE(FService->Last().Field("@NAME"), QStringLiteral("Кофе"));
        QCOMPARE(Names(grid), QStringList({"Кофе", "Сахар", "Соль"}));

        const int before = Selects();
        FService->Answer("/svc/dataset/select",
                         Goods({{1, "Кофе", "1.5"}, {2, "Сахар", "9.75"}, {3, "Соль", "3"}, {4, "Перец", "4"}}));
        refresh();
        QCOMPARE(Selects(), before + 1);
        QCOMPARE(Names(grid), QStringList({"Кофе", "Сахар", "Соль", "Перец"}));
        QVERIFY(RowShowing(grid, QStringLiteral("Цена"), QStringLiteral("9,75")) >= 0);

        // And the next one again.
        FService->Answer("/svc/dataset/select", Goods({{1, "Кофе", "1.5"}, {4, "Перец", "4"}}));
        refresh();
        QCOMPARE(Selects(), before + 2);
        QCOMPARE(Names(grid), QStringList({"Кофе", "Перец"}));
        FDialogs->VerifyAllUsed();
    }

    // The service gone, a refresh tells the user, and the rows it could not read are not shown
    // as if they were read; with the service back the next refresh shows its rows.
    void refreshWithTheServiceGoneIsTold_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("F5") << "F5";
        QTest::newRow("Перечитать (the grid's refresh)") << "Перечитать";
    }
    void refreshWithTheServiceGoneIsTold()
    {
        QFETCH(QString, how);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        auto refresh = [&] {
            TKvDBWeelGrid* grid = FocusGrid(panel);
            if (how == QLatin1String("F5"))
                QTest::keyClick(grid, Qt::Key_F5);
            else
                QTest::mouseClick(ToolButton(panel, how), Qt::LeftButton);
        };
        QCOMPARE(Names(panel->DBGrid), QStringList({"Чай", "Сахар", "Соль"}));
        FService->Answer("/svc/dataset/select", "", 503);
        QString shown;
        CatchError(shown);
        refresh();
        FDialogs->VerifyAllUsed();
        QVERIFY2(!shown.isEmpty(), "no error window");
        QCOMPARE(Names(panel->DBGrid), QStringList());
        QCOMPARE(panel->DBGrid->verticalHeader()->count(), 0); // no blank rows left where the old ones were

        FService->Answer("/svc/dataset/select", Goods({{5, "Мёд", "7"}}));
        refresh();
        FDialogs->VerifyAllUsed();
        QCOMPARE(Names(panel->DBGrid), QStringList({"Мёд"}));
    }

    // A load the service breaks off with its error after two records, at a refresh: the user
    // reads the service's error, and the grid shows the two records read before it.
    void loadFailingPartWayKeepsTheRecordsRead_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("F5") << "F5";
        QTest::newRow("Перечитать (the grid's refresh)") << "Перечитать";
    }
    void loadFailingPartWayKeepsTheRecordsRead()
    {
        QFETCH(QString, when);
        QByteArray broken = Goods({{1, "Чай", "1.5"}, {2, "Сахар", "2.25"}});
        broken.replace("</data></table>", "<error>Нет доступа к таблице</error></data></table>");
        broken.replace("record_count=\"2\"", "record_count=\"5\"");
        QString shown;
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QCOMPARE(Names(panel->DBGrid), QStringList({"Чай", "Сахар", "Соль"}));
        FService->Answer("/svc/dataset/select", broken);
        CatchError(shown);
        TKvDBWeelGrid* grid = FocusGrid(panel);
        if (when == QLatin1String("F5"))
            QTest::keyClick(grid, Qt::Key_F5);
        else
            QTest::mouseClick(ToolButton(panel, when), Qt::LeftButton);
        FDialogs->VerifyAllUsed();
        QVERIFY2(shown.contains(QStringLiteral("Нет доступа к таблице")), qPrintable(shown));
        QCOMPARE(Names(panel->DBGrid), QStringList({"Чай", "Сахар"}));
        QVERIFY(PaintedInGrid(panel->DBGrid, QStringLiteral("Товар"), QStringLiteral("Сахар")));
    }

    // The same break at the window's first opening from the menu: one error window names the
    // service's error, the window opens with the two records read before it (drawn, with the
    // source's column titles), and F5 reads the whole table once the service answers whole.
    void firstOpeningFailingPartWayKeepsTheRecordsRead_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("table") << "TABLE";
        QTest::newRow("query") << "QUERY";
    }
    void firstOpeningFailingPartWayKeepsTheRecordsRead()
    {
        QFETCH(QString, type);
        {
            TConfigFolderBuilder cfg(FFx->Config);
            WriteGoodsWindow(cfg, type);
            cfg.Write();
        }
        QByteArray broken = Goods({{1, "Чай", "1.5"}, {2, "Сахар", "2.25"}});
        broken.replace("</data></table>", "<error>Нет доступа к таблице</error></data></table>");
        broken.replace("record_count=\"2\"", "record_count=\"5\"");
        FService->Answer("/svc/dataset/select", broken);
        QString shown;
        CatchError(shown);
        TGridForm* f = OpenGoods();
        FDialogs->VerifyAllUsed();
        QCOMPARE(Selects(), 1);
        QVERIFY2(shown.contains(QStringLiteral("Нет доступа к таблице")), qPrintable(shown));
        QCOMPARE(shown.count(QStringLiteral("Нет доступа к таблице")), 1);
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QVERIFY(panel);
        QCOMPARE(Names(panel->DBGrid), QStringList({"Чай", "Сахар"}));
        QCOMPARE(panel->DBGrid->verticalHeader()->count(), 2);
        QVERIFY(PaintedInGrid(panel->DBGrid, QStringLiteral("Товар"), QStringLiteral("Сахар")));
        QVERIFY(RowShowing(panel->DBGrid, QStringLiteral("Цена"), QStringLiteral("2,25")) >= 0);
        QVERIFY(FFx->Form->StatusBar()->FProgressPanel->isHidden());

        FService->Answer("/svc/dataset/select", Goods({{1, "Чай", "1.5"}, {2, "Сахар", "2.25"}, {3, "Соль", "3"}}));
        QTest::keyClick(FocusGrid(panel), Qt::Key_F5);
        FDialogs->VerifyAllUsed();
        QCOMPARE(Selects(), 2);
        QCOMPARE(FService->Last().Field("type"), type == QLatin1String("QUERY") ? "sql" : "table");
        QCOMPARE(Names(panel->DBGrid), QStringList({"Чай", "Сахар", "Соль"}));
        QVERIFY(PaintedInGrid(panel->DBGrid, QStringLiteral("Товар"), QStringLiteral("Соль")));
    }

    // The stop button pressed while the first load reads the service's answer: the load ends at
    // the next record, the user reads that the table's load was cancelled, the window opens with
    // the records read before the stop, and F5 reads the table whole.
    void firstOpeningStoppedPartWayKeepsTheRecordsRead()
    {
        const int total = 60000; // enough that the bar shows records read before the end
        QList<std::tuple<int, QString, QString>> rows;
        for (int i = 1; i <= total; ++i)
            rows << std::make_tuple(i, QStringLiteral("Товар %1").arg(i), QStringLiteral("1"));
        FService->Answer("/svc/dataset/select", Goods(rows));
        TKvStatusBarProgress* bar = FFx->Form->StatusBar();
        // Stop is clicked as soon as the bar shows records read.
        int shownAtStop = -1;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, bar, [&] {
            if (bar->FProgressBar->value() <= 0 || !bar->FBtnStop->isVisible() || !bar->FBtnStop->isEnabled())
                return;
            watch.stop();
            shownAtStop = bar->FProgressBar->value();
            QTest::mouseClick(bar->FBtnStop, Qt::LeftButton);
        });
        FService->OnRequest = [&](const TTestHttpRequest& ARequest) {
            if (ARequest.Path == QLatin1String("/svc/dataset/select"))
                QTimer::singleShot(0, bar, [&] { watch.start(); });
        };
        QString shown;
        CatchError(shown);
        TGridForm* f = OpenGoods();
        FDialogs->VerifyAllUsed();
        watch.stop();
        FService->OnRequest = nullptr;
        QVERIFY2(shownAtStop > 0, "the load ended before the bar showed records read");
        QVERIFY2(shown.contains(QStringLiteral("Загрузка таблицы GOODS отменена")), qPrintable(shown));
        QCOMPARE(shown.count(QStringLiteral("отменена")), 1);
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        const QStringList names = Names(panel->DBGrid);
        QCOMPARE(names.size(), shownAtStop);
        QVERIFY(shownAtStop < total);
        QCOMPARE(names.first(), QStringLiteral("Товар 1"));
        QCOMPARE(names.last(), QStringLiteral("Товар %1").arg(shownAtStop));
        QVERIFY(PaintedInGrid(panel->DBGrid, QStringLiteral("Товар"), QStringLiteral("Товар 1")));
        QVERIFY(bar->FProgressPanel->isHidden());

        FService->Answer("/svc/dataset/select", Goods({{1, "Чай", "1.5"}, {2, "Сахар", "2.25"}}));
        QTest::keyClick(FocusGrid(panel), Qt::Key_F5);
        FDialogs->VerifyAllUsed();
        QCOMPARE(Names(panel->DBGrid), QStringList({"Чай", "Сахар"}));
    }

    // The stop button of the main window's status bar (or Esc in the window that opens) while
    // the service holds the table's load: the load ends, the user reads which table's load was
    // cancelled, the window opens with the rows read before the stop (none here), and its next
    // refresh loads it.
    void stopButtonCancelsTheLoad_data()
    {
        QTest::addColumn<bool>("esc");
        QTest::newRow("stop button") << false;
        QTest::newRow("Esc") << true;
    }
    void stopButtonCancelsTheLoad()
    {
        QFETCH(bool, esc);
        FService->Silent("/svc/dataset/select");
        TKvStatusBarProgress* bar = FFx->Form->StatusBar();
        QString caption;
        bool stopShown = false;
        FService->OnRequest = [&](const TTestHttpRequest& ARequest) {
            if (ARequest.Path != QLatin1String("/svc/dataset/select"))
                return;
            QTimer::singleShot(0, bar, [&] {
                caption = bar->FProgressCaptionPanel->text();
                stopShown = bar->FBtnStop->isVisible() && bar->FBtnStop->isEnabled();
                if (!esc)
                    QTest::mouseClick(bar->FBtnStop, Qt::LeftButton);
                else if (QWidget* focus = QApplication::focusWidget())
                    QTest::keyClick(focus, Qt::Key_Escape); // the grid of the window that opens
            });
        };
        QString shown;
        CatchError(shown);
        TGridForm* f = OpenGoods();
        FDialogs->VerifyAllUsed();
        QCOMPARE(Selects(), 1);
        QCOMPARE(caption, QStringLiteral("Загрузка таблицы GOODS"));
        QVERIFY(stopShown);
        QVERIFY2(shown.contains(QStringLiteral("Загрузка таблицы GOODS отменена")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("Операция прервана пользователем")), qPrintable(shown));
        QVERIFY(bar->FProgressPanel->isHidden());

        FService->OnRequest = nullptr;
        FService->Answer("/svc/dataset/select", Goods({{1, "Чай", "1.5"}}));
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QVERIFY(GridColumn(panel->DBGrid, QStringLiteral("Товар")) >= 0);
        QCOMPARE(panel->DBGrid->model()->rowCount(), 0);
        QTest::keyClick(FocusGrid(panel), Qt::Key_F5);
        FDialogs->VerifyAllUsed();
        QCOMPARE(Names(panel->DBGrid), QStringList({"Чай"}));
        // With no load running, Esc closes the window again.
        QPointer<TGridForm> window(f);
        QTest::keyClick(FocusGrid(panel), Qt::Key_Escape);
        QTRY_VERIFY(!window);
    }

    // A master-detail window whose master reads the service and whose first load breaks off
    // part-way: the rows read are shown, the record editor of a kept row shows its fields and
    // writes what is typed, and the detail follows the kept rows.
    void masterDetailFirstOpeningFailingPartWayEditsTheRowsRead()
    {
        QByteArray broken = Goods({{1, "Чай", "1.5"}, {2, "Сахар", "2.25"}});
        broken.replace("</data></table>", "<error>Нет доступа к таблице</error></data></table>");
        FService->Answer("/svc/dataset/select", broken);
        QString shown;
        CatchError(shown);
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Товары и клиенты"));
        QVERIFY(a);
        a->trigger();
        auto* f = qobject_cast<TMasterDetailForm*>(FFx->Form->FindWindow(10));
        FDialogs->VerifyAllUsed();
        QVERIFY2(shown.contains(QStringLiteral("Нет доступа к таблице")), qPrintable(shown));
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QVERIFY(panel);
        QCOMPARE(Names(panel->DBGrid), QStringList({"Чай", "Сахар"}));

        // The second good renamed through its card (Enter on its row, the name typed, OK).
        FService->Answer("/svc/dataset/update", Goods({{2, "Кофе", "2.25"}}));
        bool typed = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&typed](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            typed = TypeInto(d, "NAME", QStringLiteral("Кофе"));
            return typed ? ClickOk(d) : int(mrCancel);
        });
        TKvDBWeelGrid* grid = FocusGrid(panel);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
        FDialogs->VerifyAllUsed();
        QVERIFY2(typed, "the record editor shows no name to type into");
        QCOMPARE(FService->Count("/svc/dataset/update"), 1);
        QCOMPARE(FService->Last().Field("@NAME"), QStringLiteral("Кофе"));
        QCOMPARE(Names(panel->DBGrid), QStringList({"Чай", "Кофе"}));

        // The detail follows the kept rows: the first good's customer, none for the second.
        TKvDBWeelGrid* detail = KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid;
        QTest::keyClick(FocusGrid(panel), Qt::Key_Up);
        QTRY_VERIFY(RowShowing(detail, QStringLiteral("Клиент"), QStringLiteral("ООО «Ромашка»")) >= 0);
        QCOMPARE(detail->model()->rowCount(), 1);
        QTest::keyClick(FocusGrid(panel), Qt::Key_Down);
        QTRY_COMPARE(detail->model()->rowCount(), 0);
    }

    // A chart or a cube over the service whose first load breaks off part-way shows the prices
    // read (the chart's points, the cube's records), and its F5 shows the table whole.
    void analysisFirstOpeningFailingPartWayShowsTheRecordsRead_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("window");
        QTest::newRow("chart") << "Цены" << 11;
        QTest::newRow("cube") << "Куб цен" << 12;
    }
    void analysisFirstOpeningFailingPartWayShowsTheRecordsRead()
    {
        QFETCH(QString, item);
        QFETCH(int, window);
        QByteArray broken = Goods({{1, "Чай", "1.5"}, {2, "Сахар", "2.25"}});
        broken.replace("</data></table>", "<error>Нет доступа к таблице</error></data></table>");
        FService->Answer("/svc/dataset/select", broken);
        QString shown;
        CatchError(shown);
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), item);
        QVERIFY(a);
        a->trigger();
        QWidget* w = FFx->Form->FindWindow(window);
        FDialogs->VerifyAllUsed();
        QVERIFY2(shown.contains(QStringLiteral("Нет доступа к таблице")), qPrintable(shown));
        QCOMPARE(shown.count(QStringLiteral("Нет доступа к таблице")), 1);
        QVERIFY(w);
        auto* chart = qobject_cast<TChartForm*>(w);
        auto* cube = qobject_cast<TCubeForm*>(w);
        QVERIFY(chart || cube);
        // The prices the window shows: the chart's points, the cube's records.
        auto shows = [&]() -> QVector<double> {
            if (chart)
                return chart->Component->DBChart()->SeriesCount() ? chart->Component->DBChart()->Series(0)->Y
                                                                  : QVector<double>();
            return QVector<double>(cube->Component->CubeEngine()->RecordCount(), 0);
        };
        QCOMPARE(shows().size(), 2);
        if (chart)
            QCOMPARE(shows(), QVector<double>({1.5, 2.25}));

        FService->Answer("/svc/dataset/select", Goods({{1, "Чай", "1.5"}, {2, "Сахар", "2.25"}, {3, "Соль", "3"}}));
        QWidget* focus = chart ? static_cast<QWidget*>(chart->Component->DBChart())
                               : static_cast<QWidget*>(cube->Component->CubeGrid());
        focus->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        FDialogs->VerifyAllUsed();
        QTRY_COMPARE(shows().size(), 3);
        if (chart)
            QCOMPARE(shows(), QVector<double>({1.5, 2.25, 3}));
    }

    // A button of the goods window opens the good of its current row in another window over the
    // service (a FILTER link on ID or on the name): the called window shows that good only, its
    // refresh too, and a second call from another row moves it to that good.
    void linkFilterNarrowsTheCalledWindow_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("openFirst");
        QTest::newRow("grid window") << "Этот товар" << 20 << "";
        QTest::newRow("master-detail window") << "Этот товар с клиентами" << 10 << "";
        QTest::newRow("grid window, query") << "Этот товар по запросу" << 21 << "";
        QTest::newRow("grid window, by name") << "Товар по имени" << 20 << "";
        QTest::newRow("grid window open from the menu") << "Этот товар" << 20 << "Товар";
        QTest::newRow("master-detail window open from the menu") << "Этот товар с клиентами" << 10
                                                                 << "Товары и клиенты";
    }
    void linkFilterNarrowsTheCalledWindow()
    {
        QFETCH(QString, button);
        QFETCH(int, window);
        QFETCH(QString, openFirst);
        if (!openFirst.isEmpty()) {
            // The called window is open already, showing every good.
            QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), openFirst);
            QVERIFY(a);
            a->trigger();
            QWidget* w = FFx->Form->FindWindow(window);
            QVERIFY(w);
            QCOMPARE(Names(KvChild<TKvDBGrid>(w, "Component")->DBGrid), QStringList({"Чай", "Сахар", "Соль"}));
        }
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        TKvDBWeelGrid* grid = FocusGrid(panel);
        QCOMPARE(Names(grid), QStringList({"Чай", "Сахар", "Соль"}));
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::mouseClick(ToolButton(panel, button), Qt::LeftButton);
        QWidget* w = FFx->Form->FindWindow(window);
        QVERIFY(w);
        QVERIFY(w != f);
        auto* called = KvChild<TKvDBGrid>(w, "Component");
        QVERIFY(called);
        QTRY_COMPARE(Names(called->DBGrid), QStringList({"Сахар"}));
        FDialogs->VerifyAllUsed();

        // Another good from the calling window: the open window shows that one now.
        f->activateWindow();
        grid = FocusGrid(panel);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::mouseClick(ToolButton(panel, button), Qt::LeftButton);
        QCOMPARE(FFx->Form->FindWindow(window), w);
        QTRY_COMPARE(Names(called->DBGrid), QStringList({"Соль"}));
        // Its refresh keeps to the good it was opened for.
        FService->Answer("/svc/dataset/select", Goods({{1, "Чай", "1.5"}, {2, "Сахар", "2.25"}, {3, "Соль", "3.5"}}));
        QTest::mouseClick(ToolButton(called, QStringLiteral("Обновить")), Qt::LeftButton);
        QTRY_VERIFY(RowShowing(called->DBGrid, QStringLiteral("Цена"), QStringLiteral("3,5")) >= 0);
        QCOMPARE(Names(called->DBGrid), QStringList({"Соль"}));
        if (window != 10) {
            // The grid's own refresh in the called grid window too.
            QToolButton* reread = ToolButton(called, QStringLiteral("Перечитать"));
            QVERIFY(reread);
            FService->Answer("/svc/dataset/select", Goods({{1, "Чай", "1.5"}, {2, "Сахар", "2.25"}, {3, "Соль", "4.5"}}));
            QTest::mouseClick(reread, Qt::LeftButton);
            QTRY_VERIFY(RowShowing(called->DBGrid, QStringLiteral("Цена"), QStringLiteral("4,5")) >= 0);
            QCOMPARE(Names(called->DBGrid), QStringList({"Соль"}));
        }
        FDialogs->VerifyAllUsed();
    }

    // The master grid's refresh of the master-detail window reads the goods from the service
    // again and shows what the service holds now, after an edit there too.
    void masterDetailRefreshReadsTheService()
    {
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Товары и клиенты"));
        QVERIFY(a);
        a->trigger();
        auto* f = qobject_cast<TMasterDetailForm*>(FFx->Form->FindWindow(10));
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QVERIFY(panel);
        QCOMPARE(Names(panel->DBGrid), QStringList({"Чай", "Сахар", "Соль"}));
        const int before = Selects();
        FService->Answer("/svc/dataset/select", Goods({{1, "Чай", "1.5"}, {4, "Перец", "4"}}));
        QTest::mouseClick(ToolButton(panel, QStringLiteral("Обновить")), Qt::LeftButton);
        QTRY_COMPARE(Selects(), before + 1);
        QTRY_COMPARE(Names(panel->DBGrid), QStringList({"Чай", "Перец"}));

        // And after an edit through the record editor, the next refresh reads again.
        FService->Answer("/svc/dataset/update", Goods({{1, "Кофе", "1.5"}}));
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            return TypeInto(d, "NAME", QStringLiteral("Кофе")) ? ClickOk(d) : int(mrCancel);
        });
        QTest::keyClick(FocusGrid(panel), Qt::Key_Return);
        FDialogs->VerifyAllUsed();
        QCOMPARE(FService->Count("/svc/dataset/update"), 1);
        QCOMPARE(Names(panel->DBGrid), QStringList({"Кофе", "Перец"}));
        const int afterEdit = Selects();
        FService->Answer("/svc/dataset/select", Goods({{1, "Кофе", "1.5"}, {4, "Перец", "4"}, {5, "Мёд", "7"}}));
        // The program waits for the user again before the click.
        QCoreApplication::processEvents();
        QTest::mouseClick(ToolButton(panel, QStringLiteral("Обновить")), Qt::LeftButton);
        QTRY_COMPARE(Selects(), afterEdit + 1);
        QTRY_COMPARE(Names(panel->DBGrid), QStringList({"Кофе", "Перец", "Мёд"}));
        FDialogs->VerifyAllUsed();
    }
};

QTEST_MAIN(TestWebWindow)
#include "tst_webwindow.moc"
