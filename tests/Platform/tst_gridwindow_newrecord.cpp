// A new record added in a grid window through its edit dialog, on SQLite and on the Firebird test
// server, as the user adds it: the key a sequence gives and the server's defaults show in the
// dialog and are saved (a read-only key included), and a record outside the rows the window was
// called for is refused while that filter is checked. The table is read back after each OK.
#include "GridReading.h"
#include "WindowFixture.h"

#include "BdeTestDatabase.h"
#include "FbTestDatabase.h"
#include "Platform/GridForm.h"
#include "reports/KvDBGrid.h"

#include <QLineEdit>
#include <QtTest>

#include <memory>

class TestGridWindowNewRecord : public QObject {
    Q_OBJECT

    std::unique_ptr<TPlatformFixture> FFx;
    std::unique_ptr<TBdeTestDatabase> FDb;
    std::unique_ptr<TTestDialogService> FDialogs;
    bool FFirebird = false;

    QString Alias() const { return FFirebird ? QStringLiteral("FB") : QStringLiteral("ORDERS"); }
    QString Technology() const { return FFirebird ? QStringLiteral("IBX_TYPE") : QStringLiteral("BDE_TYPE"); }
    // The key a new record gets: the next value of the table's sequence on Firebird, the next
    // code on SQLite (which has no sequences).
    QString KeySwitches(const char* ASequence) const
    {
        return FFirebird ? QStringLiteral("KEY;READONLY;NEXTSEQ %1;").arg(QLatin1String(ASequence))
                         : QStringLiteral("KEY;READONLY;AUTOCODE;");
    }

    // The goods as a window of the data type AType, with its "Добавить" button and "Цены", which
    // opens the prices of the current good.
    void WriteGoodsWindow(TConfigFolderBuilder& ACfg, const QString& AFile, const QString& AType)
    {
        TConfigFile& f = ACfg.File(QStringLiteral("parameters/") + AFile);
        WriteButtons(f, QStringLiteral("BUTTONS"),
                     {{"Добавить", "Inner.Add", "", 1}, {"Цены", "Inner.GridWindow", "", 2}});
        WriteLinkParam(f.Section("BUTTON_ID2").Key("WINDOW_ID", "3"), "GOODS_ID", "FILTER", "ID", "GOODS_ID");
        f.Section("DATASOURCE")
            .Key("FIELD_COUNT", "4")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDORDER_Line_0", "1")
            .Key("FIELDSWITCH_Line_0", KeySwitches("S_GOODS"))
            .Key("FIELDNAME_Line_1", "NAME")
            .Key("FIELDCAPTION_Line_1", "Товар")
            .Key("FIELDORDER_Line_1", "1")
            .Key("FIELDNAME_Line_2", "UNIT")
            .Key("FIELDCAPTION_Line_2", "Ед. изм.")
            .Key("FIELDORDER_Line_2", "2")
            .Key("FIELDNAME_Line_3", "GROUP_NAME")
            .Key("FIELDCAPTION_Line_3", "Группа")
            .Key("FIELDORDER_Line_3", "2")
            .Key("SQL_Lines", "1")
            .Key("SQL_Line_0", "SELECT ID, NAME, UNIT, GROUP_NAME FROM GOODS ORDER BY ID")
            .Key("DATABASENAME", Alias())
            .Key("DATATECHNOLOGY", Technology())
            .Key("DATATYPE", AType)
            .Key("TABLE_CNT", "1")
            .Key("TABLEDATABASENAME_Line_0", Alias())
            .Key("TABLENAME_Line_0", "GOODS")
            .Key("TABLEALIASNAME_Line_0", "GOODS")
            .Key("TABLEINDEXNAME_Line_0", "ID")
            .Key("ENABLED", "1");
    }

    // The prices of one good (a QUERYTABLE source that checks its filter), whose good the user
    // types by its code.
    void WritePricesWindow(TConfigFolderBuilder& ACfg)
    {
        TConfigFile& f = ACfg.File(QStringLiteral("parameters/prices.ini"));
        WriteButtons(f, QStringLiteral("BUTTONS"), {{"Добавить", "Inner.Add", "", 1}});
        f.Section("DATASOURCE")
            .Key("FIELD_COUNT", "3")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDSWITCH_Line_0", KeySwitches("S_PRICES") + QStringLiteral("HIDE;"))
            .Key("FIELDNAME_Line_1", "GOODS_ID")
            .Key("FIELDCAPTION_Line_1", "Код товара")
            .Key("FIELDORDER_Line_1", "1")
            .Key("FIELDNAME_Line_2", "PRICE")
            .Key("FIELDCAPTION_Line_2", "Цена")
            .Key("FIELDORDER_Line_2", "1")
            .Key("SQL_Lines", "1")
            .Key("SQL_Line_0", "SELECT ID, GOODS_ID, PRICE FROM PRICES ORDER BY ID")
            .Key("DATABASENAME", Alias())
            .Key("DATATECHNOLOGY", Technology())
            .Key("DATATYPE", "QUERYTABLE")
            .Key("CHECKFILTER", "1")
            .Key("TABLE_CNT", "1")
            .Key("TABLEDATABASENAME_Line_0", Alias())
            .Key("TABLENAME_Line_0", "PRICES")
            .Key("TABLEALIASNAME_Line_0", "PRICES")
            .Key("TABLEINDEXNAME_Line_0", "ID")
            .Key("ENABLED", "1");
    }

    TGridForm* Open(const QString& AItem, int ACode)
    {
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), AItem);
        if (!a)
            return nullptr;
        a->trigger();
        Settle();
        return qobject_cast<TGridForm*>(FFx->Form->FindWindow(ACode));
    }

    static void Click(TGridForm* AWindow, const QString& AButton)
    {
        QToolButton* b = ToolButton(KvChild<TKvDBGrid>(AWindow, "Component"), AButton);
        QVERIFY2(b, qPrintable(AButton));
        QTest::mouseClick(b, Qt::LeftButton);
        Settle();
    }

private slots:
    void init()
    {
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        FFirebird = tag.startsWith(QLatin1String("Firebird"));
        FFx = std::make_unique<TPlatformFixture>();
        if (FFirebird) {
            KV_REQUIRE_FB_SERVER();
            FDb = MakeBdeTestDatabase(QStringLiteral("Firebird"));
            UseFirebirdAlias(*FFx, FDb->Fb()->DatabaseName());
        }
        FFx->WriteStandard();
        if (!FDb)
            FDb = MakeBdeTestDatabase(QStringLiteral("SQLite"), FFx->Config + QStringLiteral("data/orders.sqlite"));
        FDb->Exec(QStringList{
            "CREATE TABLE GOODS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60) NOT NULL, "
            "UNIT VARCHAR(10) DEFAULT 'шт', GROUP_NAME VARCHAR(30) DEFAULT 'Прочее' NOT NULL)",
            "INSERT INTO GOODS VALUES (1, 'Ручка', 'шт', 'Канцелярия')",
            "INSERT INTO GOODS VALUES (2, 'Бумага', 'пачка', 'Канцелярия')",
            "CREATE TABLE PRICES (ID INTEGER NOT NULL PRIMARY KEY, GOODS_ID INTEGER NOT NULL, PRICE DOUBLE PRECISION)",
            "INSERT INTO PRICES VALUES (1, 1, 10)", "INSERT INTO PRICES VALUES (2, 2, 250)"});
        if (FFirebird)
            FDb->Exec(QStringList{"CREATE SEQUENCE S_GOODS", "ALTER SEQUENCE S_GOODS RESTART WITH 1000",
                                  "CREATE SEQUENCE S_PRICES", "ALTER SEQUENCE S_PRICES RESTART WITH 100"});
        TConfigFolderBuilder cfg(FFx->Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("Товары"), QStringLiteral("GridWindow"),
                         QStringLiteral("goods.ini"), 1, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Товары (таблица)"), QStringLiteral("GridWindow"),
                         QStringLiteral("goods_table.ini"), 2, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Цены"), QStringLiteral("GridWindow"),
                         QStringLiteral("prices.ini"), 3, QStringLiteral("HIDE"), QString()}});
        WriteGoodsWindow(cfg, QStringLiteral("goods.ini"), QStringLiteral("QUERYTABLE"));
        WriteGoodsWindow(cfg, QStringLiteral("goods_table.ini"), QStringLiteral("TABLE"));
        WritePricesWindow(cfg);
        cfg.Write();
        FDialogs = std::make_unique<TTestDialogService>();
        QVERIFY(FFx->Start());
        FFx->Form->show();
    }

    void cleanup()
    {
        CloseMainWindow(FFx.get(), FDialogs.get());
        FDialogs.reset();
        FFx.reset();
        FDb.reset();
    }

    // A new good gets its key from the sequence (read-only in the dialog) and the unit and group
    // the table gives by default; the user types the name only, and the record is saved with all
    // of them, in a window over a query and its table as in one over the table alone.
    void keyAndDefaultsOfANewRecord_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("code");
        QTest::newRow("Firebird QUERYTABLE") << QStringLiteral("Товары") << 1;
        QTest::newRow("Firebird TABLE") << QStringLiteral("Товары (таблица)") << 2;
    }
    void keyAndDefaultsOfANewRecord()
    {
        QFETCH(QString, item);
        QFETCH(int, code);
        TGridForm* f = Open(item, code);
        QVERIFY(f);
        QString key, unit, group;
        bool keyReadOnly = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QLineEdit* id = FieldEdit(d, "ID");
            if (!id || !FieldEdit(d, "UNIT") || !FieldEdit(d, "GROUP_NAME"))
                return int(mrAbort);
            key = id->text();
            keyReadOnly = id->isReadOnly();
            unit = FieldEdit(d, "UNIT")->text();
            group = FieldEdit(d, "GROUP_NAME")->text();
            if (!TypeInto(d, "NAME", QStringLiteral("Клей")))
                return int(mrAbort);
            return ClickOk(d);
        });
        Click(f, QStringLiteral("Добавить"));
        FDialogs->VerifyAllUsed();
        QCOMPARE(key, QStringLiteral("1001"));
        QVERIFY(keyReadOnly);
        QCOMPARE(unit, QStringLiteral("шт"));
        QCOMPARE(group, QStringLiteral("Прочее"));
        QCOMPARE(FDb->Rows(QStringLiteral("SELECT ID FROM GOODS WHERE NAME = 'Клей'")), QStringList{QStringLiteral("1001")});
        QCOMPARE(FDb->Rows(QStringLiteral("SELECT UNIT FROM GOODS WHERE NAME = 'Клей'")), QStringList{QStringLiteral("шт")});
        QCOMPARE(FDb->Rows(QStringLiteral("SELECT GROUP_NAME FROM GOODS WHERE NAME = 'Клей'")),
                 QStringList{QStringLiteral("Прочее")});
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Товар"), QStringLiteral("Клей")));
    }

    // The prices called for one good: a new price typed for another good is refused with the
    // filter's message and the dialog stays; typed for the good called, it is saved.
    void newRecordOutsideTheCalledRowsIsRefused_data() { AddBackendRows(); }
    void newRecordOutsideTheCalledRowsIsRefused()
    {
        TGridForm* goods = Open(QStringLiteral("Товары"), 1);
        QVERIFY(goods);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(goods, "Component"));
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Товар"), QStringLiteral("Ручка")), 1));
        Click(goods, QStringLiteral("Цены"));
        auto* prices = qobject_cast<TGridForm*>(FFx->Form->FindWindow(3));
        QVERIFY(prices);
        QCOMPARE(KvChild<TKvDBGrid>(prices, "Component")->DBGrid->model()->rowCount(), 1);
        QString proposed;
        bool refused = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            if (!FieldEdit(d, "GOODS_ID"))
                return int(mrAbort);
            proposed = FieldEdit(d, "GOODS_ID")->text();
            TypeInto(d, "GOODS_ID", QStringLiteral("2"));
            TypeInto(d, "PRICE", QStringLiteral("12,5"));
            FDialogs->ExpectMessage(QStringLiteral("Не выполняется условие фильтрации. Исправте данные."));
            ClickOk(d);
            refused = d->isVisible() && d->result() != mrOk;
            TypeInto(d, "GOODS_ID", QStringLiteral("1"));
            return ClickOk(d);
        });
        Click(prices, QStringLiteral("Добавить"));
        FDialogs->VerifyAllUsed();
        QCOMPARE(proposed, QStringLiteral("1"));
        QVERIFY(refused);
        QCOMPARE(FDb->Rows(QStringLiteral("SELECT GOODS_ID FROM PRICES ORDER BY ID")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")}));
        QCOMPARE(FDb->Rows(QStringLiteral("SELECT PRICE FROM PRICES WHERE PRICE = 12.5")).size(), 1);
    }
};

QTEST_MAIN(TestGridWindowNewRecord)
#include "tst_gridwindow_newrecord.moc"
