// Finding and filtering in the grid window in the running program, on SQLite (a BDE alias) and on
// the Firebird test server (an IBX connection): the search binds the typed value, sorting, named
// filters, marks with sums and the user filter by field.
#include "GridWindowFixture.h"

#include "DialogKeys.h"
#include "GridReading.h"
#include "foundation/search/TsSearch.h"

#include <QRadioButton>
#include <QtTest>

class TestGridWindowSearch : public TGridWindowTest {
    Q_OBJECT

private slots:
    // The record search ("Найти") proposes the column the user's profile names: the one the user
    // stands on, or the first one.
    void searchProposesTheProfilesColumn_data()
    {
        QTest::addColumn<int>("findColumnType");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("SQLite current column") << int(fcSelected) << QStringLiteral("Цена");
        QTest::newRow("SQLite first column") << int(fcFirst) << QStringLiteral("Код");
    }
    void searchProposesTheProfilesColumn()
    {
        QFETCH(int, findColumnType);
        QFETCH(QString, proposed);
        FFx->Form->Profile()->FindColumnType = TFindColumnType(findColumnType);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        auto* grid = KvChild<TKvDBGrid>(f, "Component");
        grid->DBGrid->SetSelectedIndex(2);
        QString shown;
        FDialogs->ExpectModal(QStringLiteral("frmLocateDlg"), [&](QDialog* d) {
            shown = KvChild<QComboBox>(d, "cbxFieldList")->currentText();
            return int(mrCancel);
        });
        grid->RunFind(nullptr);
        FDialogs->VerifyAllUsed();
        QCOMPARE(shown, proposed);
    }

    void searchBindsTheValue_data()
    {
        QTest::addColumn<int>("condition");
        QTest::addColumn<int>("caseOption");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("ids");
        for (const char* b : {"SQLite", "Firebird"}) {
            QTest::addRow("%s percent", b) << 0 << 0 << "50%" << QStringList{"1"};
            QTest::addRow("%s underscore", b) << 0 << 0 << "_" << QStringList{"3"};
            QTest::addRow("%s quote, starting", b) << 1 << 0 << "O'B" << QStringList{"5"};
            QTest::addRow("%s equal", b) << 3 << 0 << "axb" << QStringList{"4"};
            QTest::addRow("%s without case", b) << 0 << 1 << "РуЧ" << QStringList{"6", "7"};
            QTest::addRow("%s injection", b) << 0 << 0 << "') OR 1=1 --" << QStringList{};
            QTest::addRow("%s empty", b) << 0 << 0 << "" << QStringList{"1", "2", "3", "4", "5", "6", "7"};
        }
    }
    void searchBindsTheValue()
    {
        QFETCH(int, condition);
        QFETCH(int, caseOption);
        QFETCH(QString, value);
        QFETCH(QStringList, ids);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        try {
            QVERIFY(KvChild<TKvDBGrid>(f, "Component")->InsertLikeSQL("NAME", "NAME", caseOption, condition, value));
            KvChild<TKvDBGrid>(f, "Component")->Refresh();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        TDataSet* ds = f->DataSet();
        QVERIFY(ds->Active());
        QCOMPARE(Column(ds, "ID"), ids);
        // The value never becomes part of the query text.
        auto* meta = dynamic_cast<TKvWindowMetaSource*>(f->MetaSource());
        if (value.size() > 1)
            QVERIFY(!meta->QueryText().contains(value));
    }

    // The search with filtering, chosen on the window's button and answered in its dialog as the
    // user does: "Учитывать регистр" finds the letters as typed and "Не учитывать регистр" in any
    // case, inside the text, from its start or at its end, with the same rows on every back end,
    // also where the Firebird connection has no character set (the server then upper-cases no
    // Cyrillic letter of the typed text).
    void searchWithFilteringHonoursItsOptions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("condition"); // 0 inside, 1 from the start, 2 at the end
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QStringList>("ids");
        for (const char* b : {"SQLite", "Firebird", "Firebird without a character set"}) {
            QTest::addRow("%s, inside, any case", b) << "рУч" << 0 << false << QStringList{"6", "7"};
            QTest::addRow("%s, inside, case", b) << "руч" << 0 << true << QStringList{"6"};
            QTest::addRow("%s, inside, upper case", b) << "РУЧ" << 0 << true << QStringList{"7"};
            QTest::addRow("%s, start, any case", b) << "руЧ" << 1 << false << QStringList{"6", "7"};
            QTest::addRow("%s, start, case", b) << "Руч" << 1 << true << QStringList{};
            QTest::addRow("%s, end, any case", b) << "чКа" << 2 << false << QStringList{"6", "7"};
            QTest::addRow("%s, end, case", b) << "чка" << 2 << true << QStringList{"6"};
            QTest::addRow("%s, Latin letters, any case", b) << "AXB" << 0 << false << QStringList{"4"};
            QTest::addRow("%s, Latin letters, case", b) << "AXB" << 0 << true << QStringList{};
            QTest::addRow("%s, wildcards typed, case", b) << "*" << 0 << true << QStringList{};
            QTest::addRow("%s, percent typed, case", b) << "0%" << 2 << true << QStringList{"1"};
        }
    }
    void searchWithFilteringHonoursItsOptions()
    {
        QFETCH(QString, typed);
        QFETCH(int, condition);
        QFETCH(bool, matchCase);
        QFETCH(QStringList, ids);
        {
            // The sort button of the goods becomes the search with filtering.
            TKvIniFile goods(FFx->Config + QStringLiteral("parameters/goods.ini"));
            QCOMPARE(goods.ReadString(QStringLiteral("BUTTONS_4"), QStringLiteral("ProcName"), QString()),
                     QStringLiteral("Component.RunSort"));
            goods.WriteString(QStringLiteral("BUTTONS_4"), QStringLiteral("Caption"), QStringLiteral("Поиск с фильтрацией"));
            goods.WriteString(QStringLiteral("BUTTONS_4"), QStringLiteral("ProcName"), QStringLiteral("Component.RunAddFindFilter"));
            goods.UpdateFile();
        }
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        FocusGrid(panel);
        QToolButton* button = ToolButton(panel, QStringLiteral("Поиск с фильтрацией"));
        QVERIFY(button);
        FDialogs->ExpectModal(QStringLiteral("frmLocateDlg"), [typed, condition, matchCase](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            auto* fields = KvChild<QComboBox>(d, "cbxFieldList");
            QLineEdit* text = KvChild<QComboBox>(d, "cbxSearchList")->lineEdit();
            const int name = fields->findText(QStringLiteral("Товар"));
            if (name < 0 || !text)
                return int(mrAbort);
            fields->setCurrentIndex(name);
            QTest::mouseClick(KvChild<TKvRadioGroup>(d, "rgrCondition")->Button(condition), Qt::LeftButton);
            QTest::mouseClick(KvChild<TKvRadioGroup>(d, "rgrRegister")->Button(matchCase ? 0 : 1), Qt::LeftButton);
            text->setFocus();
            text->selectAll();
            TypeText(text, typed);
            QTest::keyClick(text, Qt::Key_Return);
            d->hide();
            return d->result() ? d->result() : int(mrOk);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        TDataSet* ds = f->DataSet();
        QVERIFY(ds->Active());
        QStringList shown = Column(ds, "ID");
        shown.sort();
        QCOMPARE(shown, ids);
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->DBGrid->model()->rowCount(), ids.size());
    }

    // Named filters whose names hold ';', '&' or quotes are one entry each in the filter button's
    // list, and the entry chosen filters by its own condition.
    void namedFiltersWithSeparatorsInTheirNames()
    {
        {
            TKvIniFile ini(FFx->Config + QStringLiteral("parameters/goods.ini"));
            ini.WriteStrings("DATASOURCE", "FILTER_NAME",
                             {QStringLiteral("Дорогие"), QStringLiteral("Дорогие; от 300"), QStringLiteral("R&D \"x\"")});
            ini.WriteStrings("DATASOURCE", "FILTER_1_TEXT", {QStringLiteral("PRICE >= 300")});
            ini.WriteStrings("DATASOURCE", "FILTER_2_TEXT", {QStringLiteral("PRICE < 10")});
            ini.UpdateFile();
        }
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QToolButton* button = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Фильтры"));
        QVERIFY(button && button->menu());
        QStringList entries;
        QAction* chosen = nullptr;
        for (QAction* a : button->menu()->actions()) {
            if (a->isSeparator())
                continue;
            entries << KvDropDownCaption(a);
            QVERIFY2(QKeySequence::mnemonic(a->text()).isEmpty(), qPrintable(a->text()));
            if (KvDropDownCaption(a) == QStringLiteral("Дорогие; от 300"))
                chosen = a;
        }
        QCOMPARE(entries, QStringList({"Без фильтра", "Дорогие", "Дорогие; от 300", "R&D \"x\""}));
        QVERIFY(chosen);
        chosen->trigger();
        QCOMPARE(Column(f->DataSet(), "ID"), QStringList({"3", "4", "5"}));
    }

    void sortFilterAndMarks_data() { AddBackendRows(); }
    void sortFilterAndMarks()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        TDataSet* ds = f->DataSet();
        // Sorting by the price caption from the drop-down.
        QAction item(QStringLiteral("Цена"));
        KvChild<TKvDBGrid>(f, "Component")->RunSort(&item);
        QCOMPARE(Column(f->DataSet(), "ID"), QStringList({"6", "7", "1", "2", "3", "4", "5"}));
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->IndexFieldName(), QStringLiteral("PRICE"));
        // A named filter keeps the sort.
        QAction filter(QStringLiteral("Дорогие"));
        KvChild<TKvDBGrid>(f, "Component")->RunNamedFilter(&filter);
        ds = f->DataSet();
        QCOMPARE(Column(ds, "ID"), QStringList({"3", "4", "5"}));
        // Marks with the sum of the marked prices; marks compare keys exactly.
        QString memo;
        KvChild<TKvDBGrid>(f, "Component")->Marks->OnShowMemoText = [&memo](QObject*, const QString& t) { memo = t; };
        ds->First();
        Press(f, 7);
        Press(f, 7);
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->Marks->Count(), 2);
        QCOMPARE(memo, QStringLiteral("Цена: 700"));
        QAction none(QStringLiteral("Без фильтра"));
        KvChild<TKvDBGrid>(f, "Component")->RunNamedFilter(&none);
        QCOMPARE(Column(f->DataSet(), "ID").size(), 7);
    }

    void userFilterByField_data() { AddBackendRows(); }
    void userFilterByField()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        TDataSet* ds = f->DataSet();
        QVERIFY(ds->Locate("ID", 5));
        KvChild<TKvDBGrid>(f, "Component")->DBGrid->SetSelectedIndex(1);
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->DBGrid->SelectedField()->FieldName(), QStringLiteral("NAME"));
        Press(f, 10);
        QCOMPARE(Column(f->DataSet(), "ID"), QStringList({"5"}));
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsInteger(), 5);
        Press(f, 11);
        QCOMPARE(Column(f->DataSet(), "ID").size(), 7);
    }
};

QTEST_MAIN(TestGridWindowSearch)
#include "tst_gridwindow_search.moc"
