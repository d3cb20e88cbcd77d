// The menu table: loading "menu.ini", the groups in the order of their first row, the main menu
// built from the rows (HIDE, DISABLE, separators, empty groups, the role filter), the look-up of
// a row by code or by group and name, new rows, and saving.
#include "data/MenuFixture.h"

#include "data/KvMenuDataSet.h"
#include "foundation/KvIniFile.h"
#include "framework/db/Field.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

class TestKvMenuDataSet : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    QString LoadedMenu(TKvMenuDataSet& menu, const QList<TFixtureMenuRow>& rows)
    {
        const QString root = FDir.path() + QStringLiteral("/cfg%1/").arg(++FCount);
        TConfigFolderBuilder cfg(root);
        WriteMenu(cfg, rows);
        cfg.Write();
        menu.LoadFromFile(root + QStringLiteral("menu.ini"), QStringLiteral("MAIN_MENU"));
        return root + QStringLiteral("menu.ini");
    }
    int FCount = 0;

private slots:
    void groupsAndMenu()
    {
        TKvMenuDataSet menu;
        LoadedMenu(menu, {{"A", "a1", "GridWindow", "", 1, "", ""},
                          {"B", "b1", "GridWindow", "", 2, "HIDE", ""},
                          {"A", "-", "", "", 3, "", ""},
                          {"A", "a2", "CASCADE", "", 4, "DISABLE", ""},
                          {"C", "c1", "GridWindow", "", 5, "", ""},
                          {"A", "a3", "GridWindow", "", 6, "Disable", ""}});
        menu.CollectGroup();
        QCOMPARE(menu.Groups(), QStringList({"A", "B", "C"}));
        QMenuBar bar;
        menu.MakeMenu(&bar);
        // B holds only hidden rows and leaves the menu; switches compare with the whole value.
        QCOMPARE(MenuCaptions(&bar), QStringList({"A: a1, -, !a2, a3", "C: c1"}));
        // Rebuilding replaces the items, and the menus of the groups go with them.
        menu.MakeMenu(&bar);
        menu.MakeMenu(&bar);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bar.actions().size(), 2);
        QCOMPARE(bar.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    }

    void roleFilterLimitsTheMenu()
    {
        TKvMenuDataSet menu;
        LoadedMenu(menu, {{"A", "a1", "GridWindow", "", 1, "", ""},
                          {"A", "a2", "GridWindow", "", 2, "", ""},
                          {"B", "b1", "GridWindow", "", 3, "", ""}});
        menu.SetFilter(QStringLiteral("Code=2 OR Code=3"));
        menu.SetFiltered(true);
        QMenuBar bar;
        menu.MakeMenu(&bar);
        QCOMPARE(MenuCaptions(&bar), QStringList({"A: a2", "B: b1"}));
        QVERIFY(!menu.LocateCode(1));
        menu.SetFilter(QStringLiteral("Code=NULL"));
        menu.MakeMenu(&bar);
        QVERIFY(bar.actions().isEmpty());
    }

    // The menu read again under a user's role filter (a change of user): the rows the filter
    // hides keep their places, so that the unfiltered table (the admin window's tree, a save)
    // has them in the file's order.
    void reloadUnderTheRoleFilterKeepsTheOrder()
    {
        TKvMenuDataSet menu;
        const QList<TFixtureMenuRow> rows{{"A", "a1", "GridWindow", "", 1, "", ""},
                                          {"A", "a2", "GridWindow", "", 2, "", ""},
                                          {"B", "b1", "GridWindow", "", 3, "", ""},
                                          {"B", "b2", "GridWindow", "", 4, "", ""}};
        LoadedMenu(menu, rows);
        menu.SetFilter(QStringLiteral("Code=1 OR Code=3 OR Code=4"));
        menu.SetFiltered(true);
        menu.ClearData();
        LoadedMenu(menu, rows);
        QVERIFY(menu.Filtered());
        QCOMPARE(menu.RecordCount(), 3);
        menu.SetFiltered(false);
        QStringList order;
        for (int row = 0; row < menu.RecordCount(); ++row)
            order << menu.RecordValue(row, menu.FieldByName(QStringLiteral("Name"))).toString();
        QCOMPARE(order, QStringList({"a1", "a2", "b1", "b2"}));
    }

    void menuWindowId_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("code");
        QTest::newRow("number without a row") << "12" << 12;
        QTest::newRow("group and name, any case") << "документы.ЗАКАЗЫ" << 7;
        QTest::newRow("name with a dot") << "Документы.Заказы.Архив" << 8;
        QTest::newRow("negative number is a name") << "-1" << -1;
        QTest::newRow("no group") << "Заказы" << -1;
        QTest::newRow("unknown") << "Документы.Счета" << -1;
    }
    void menuWindowId()
    {
        QFETCH(QString, window);
        QFETCH(int, code);
        TKvMenuDataSet menu;
        LoadedMenu(menu, {{"Документы", "Заказы", "GridWindow", "", 7, "", ""},
                          {"Документы", "Заказы.Архив", "GridWindow", "", 8, "", ""}});
        QCOMPARE(menu.MenuWindowId(window), code);
    }

    void clickRunsTheRow()
    {
        TKvMenuDataSet menu;
        LoadedMenu(menu, {{"A", "a1", "GridWindow", "", 5, "", "p1"}, {"A", "a2", "QUIT", "", 6, "", ""}});
        QStringList runs;
        menu.RunMenuProgram = [&](QObject* sender, TKvMenuLaunchType type) {
            runs.append(QStringLiteral("%1 %2 %3").arg(menu.RunType()).arg(type).arg(sender == &menu));
            return true;
        };
        QMenuBar bar;
        menu.MakeMenu(&bar);
        bar.actions()[0]->menu()->actions()[1]->trigger();
        menu.ClickMenuItemDesign(5);
        menu.ClickMenuItem(99); // no such row: nothing
        QCOMPARE(runs, QStringList({"QUIT 0 1", "GridWindow 1 1"}));
        QCOMPARE(menu.Parameter(), QStringLiteral("p1"));
    }

    // Every "-" row draws its separator line, also the last one of a group whose following
    // rows are hidden.
    void separatorLastInItsGroupIsDrawn()
    {
        TKvMenuDataSet menu;
        LoadedMenu(menu, {{"A", "a1", "GridWindow", "", 1, "", ""},
                          {"A", "-", "", "", 2, "", ""},
                          {"A", "a3", "GridWindow", "", 3, "HIDE", ""}});
        QMenuBar bar;
        menu.MakeMenu(&bar);
        QMenu* group = bar.actions()[0]->menu();
        QCOMPARE(group->actions().size(), 2);
        QVERIFY(group->actions()[1]->isSeparator());
        group->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(group));
        QVERIFY(!group->actionGeometry(group->actions()[1]).isEmpty());
        group->close();
    }

    void newRowTakesNextCodeAndGroup()
    {
        TKvMenuDataSet menu;
        LoadedMenu(menu, {{"A", "a1", "", "", 4, "", ""}, {"B", "b1", "", "", 9, "", ""}});
        menu.First();
        menu.Append();
        QCOMPARE(menu.Code(), 10);
        QCOMPARE(menu.Group(), QStringLiteral("A"));
        menu.Cancel();
    }

    void largeFileLoadsAndSaveErasesOldRows()
    {
        QList<TFixtureMenuRow> rows;
        for (int i = 0; i < 300; ++i)
            rows.append({"G", QStringLiteral("n%1").arg(i), "GridWindow", "", i + 1, "", ""});
        TKvMenuDataSet menu;
        const QString file = LoadedMenu(menu, rows);
        QCOMPARE(menu.RecordCount(), 300);
        while (menu.RecordCount() > 10) {
            menu.Last();
            menu.Delete();
        }
        menu.SaveToFile(file, QStringLiteral("MAIN_MENU"));
        TKvIniFile ini(file);
        QCOMPARE(ini.ReadInteger(QStringLiteral("MAIN_MENU"), QStringLiteral("RecordCount"), 0), 10);
        QVERIFY(ini.SectionExists(QStringLiteral("MAIN_MENU_9")));
        QVERIFY(!ini.SectionExists(QStringLiteral("MAIN_MENU_10")));
        QVERIFY(!ini.SectionExists(QStringLiteral("MAIN_MENU_255")));
        QCOMPARE(ini.ReadString(QStringLiteral("MAIN_MENU_0"), QStringLiteral("Description_Lines"), QString()),
                 QStringLiteral("0"));
    }
};

QTEST_MAIN(TestKvMenuDataSet)
#include "tst_kvmenudataset.moc"
