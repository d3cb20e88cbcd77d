// The cube's dialogs opened offscreen and applied to an engine: the fact dialog (visibility and
// aggregation), the filter dialog (value lists, counts, the fact filter, a mistyped number) and the
// condition dialog (its conditions as a table, ticking modes and the remembered search texts).
#include "CubeFixture.h"
#include "cube/CubeAggType.h"
#include "cube/CubeEngine.h"
#include "cube/CubeEngineViews.h"
#include "cube/CubeSelector.h"
#include "cube/CubeSelectorDim.h"
#include "cube/CubeSource.h"
#include "foundation/TsReg.h"
#include "foundation/search/TsSearch.h"
#include "Common/UlvoApplication.h"
#include "framework/core/Application.h"
#include "framework/core/MessageCaption.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestShell.h"
#include "framework/testsupport/ShotReading.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/KvApplication.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// Ten cities (A), two products (B), two facts: V summed, Q averaged.
struct TDialogCube {
    std::unique_ptr<TClientDataSet> Data;
    TCubeSource Source;
    TCubeEngine Engine;

    TDialogCube()
    {
        QList<QVariantList> rows;
        for (int i = 0; i < 10; ++i)
            rows << QVariantList{QStringLiteral("c%1").arg(i), i % 2 ? "X" : "Y", double(i + 1), 2.0};
        Data = MakeCubeDataSet({{"A", ftString}, {"B", ftString}, {"V", ftFloat}, {"Q", ftFloat}}, rows);
        Source.SetDataSet(Data.get());
        Source.Fields().AddField("A", cftDimension, "Город");
        Source.Fields().AddField("B", cftDimension, "Товар");
        Source.Fields().AddField("V", cftCase, "Сумма");
        Source.Fields().AddField("Q", cftCase, "Штук");
        Engine.SetCubeSource(&Source);
        Engine.Cases().AddCase("V", atSum);
        Engine.Cases().AddCase("Q", atAvg);
        Engine.Rows().AddName("A");
        Engine.SetActive(true);
    }
    double GrandTotal(int used = 0)
    {
        const TCubeGridCells& c = Engine.CubeGridCells();
        return c.Cells(c.ColCount() - Engine.UsedCaseCount() + used, c.RowCount() - 1).Value;
    }
};

// A scripted form: the checks run inside; the result is the form's own.
template <class F>
std::function<int(QDialog*)> Form(F f)
{
    return [f](QDialog* d) {
        f(d);
        return d->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    };
}

int Ticked(QListWidget* l)
{
    int n = 0;
    for (int i = 0; i < l->count(); ++i)
        n += l->item(i)->checkState() == Qt::Checked;
    return n;
}

} // namespace

class TstCubeDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir FConfig;

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
        InstallIconTheme(); // the commands' pictures, as the programs have them
    }

    void factDialogUntickAllKeepsTheFirst()
    {
        TDialogCube cube;
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmCubeAggType", Form([](QDialog* d) {
            auto* f = static_cast<TfrmCubeAggType*>(d);
            f->show();
            QCOMPARE(f->ListView->count(), 2);
            QCOMPARE(f->ListView->item(0)->text(), QStringLiteral("Сумма"));
            QCOMPARE(f->ListView->item(1)->text(), QStringLiteral("Штук"));
            QCOMPARE(f->RowAggregation(1), atAvg);
            QVERIFY(f->ListView->item(0)->isSelected());
            for (int i = 0; i < 2; ++i)
                f->ListView->item(i)->setCheckState(Qt::Unchecked);
            f->findChild<QPushButton*>("btnOk")->click();
        }));
        TCubeAggDialog dlg;
        dlg.SetCubeEngine(&cube.Engine);
        QVERIFY(dlg.Execute());
        QCOMPARE(cube.Engine.UsedCaseCount(), 1);
        QCOMPARE(cube.Engine.UsedCase(0)->FieldName(), QStringLiteral("V"));
        QVERIFY(!cube.Engine.Cases().Items(1)->Visible());
    }

    void factDialogAggregationChoices()
    {
        TDialogCube cube;
        cube.Engine.Cases().Items(1)->SetAggregationType(atCount);
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmCubeAggType", Form([](QDialog* d) {
            auto* f = static_cast<TfrmCubeAggType*>(d);
            f->show();
            QCOMPARE(f->RadioGroup->ItemIndex(), int(atSum)); // row 0 selected
            // Two selected rows that differ: no aggregation shown.
            f->ListView->item(1)->setSelected(true);
            QCOMPARE(f->RadioGroup->ItemIndex(), -1);
            // Choosing one sets both.
            f->RadioGroup->Button(int(atMax))->click();
            QCOMPARE(f->RowAggregation(0), atMax);
            QCOMPARE(f->RowAggregation(1), atMax);
            // A double click steps an aggregation; after the count comes the sum.
            f->StepAggregation(1);
            QCOMPARE(f->RowAggregation(1), atAvg);
            f->StepAggregation(1);
            f->StepAggregation(1);
            QCOMPARE(f->RowAggregation(1), atSum);
            f->accept();
        }));
        TCubeAggDialog dlg;
        dlg.SetCubeEngine(&cube.Engine);
        QVERIFY(dlg.Execute());
        QCOMPARE(cube.Engine.Cases().Items(0)->AggregationType(), atMax);
        QCOMPARE(cube.Engine.Cases().Items(1)->AggregationType(), atSum);
        QCOMPARE(cube.GrandTotal(0), 10.0); // the largest V
        QCOMPARE(cube.GrandTotal(1), 20.0); // Q summed
    }

    void factDialogCancelAndNoFacts()
    {
        TDialogCube cube;
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmCubeAggType", Form([](QDialog* d) {
            auto* f = static_cast<TfrmCubeAggType*>(d);
            f->show();
            f->ListView->item(0)->setCheckState(Qt::Unchecked);
            f->reject();
        }));
        TCubeAggDialog dlg;
        dlg.SetCubeEngine(&cube.Engine);
        QVERIFY(!dlg.Execute());
        QVERIFY(cube.Engine.Cases().Items(0)->Visible());

        // Without facts the message box is captioned with the application's title.
        cube.Engine.Cases().Clear();
        SetMessageCaption(QStringLiteral("Склад и продажи")); // the application's title
        dialogs.ExpectMessage("Склад и продажи: Нет не одного факта для отображения");
        QVERIFY(!dlg.Execute());
        SetMessageCaption(QString());
        TCubeAggDialog none;
        QVERIFY(!none.Execute());
    }

    // The selector's list shows its column titles whole at the size it opens with.
    void selectorTitlesWhole()
    {
        TDialogCube cube;
        TTestDialogService dialogs;
        QStringList cut;
        dialogs.ExpectModal("frmCubeSelector", Form([&](QDialog* d) {
            d->show();
            if (!QTest::qWaitForWindowExposed(d))
                cut << "not shown";
            cut << KvShots::CutTexts(d);
            d->reject();
        }));
        TCubeSelectorDialog dlg;
        dlg.SetCubeEngine(&cube.Engine);
        QVERIFY(!dlg.Execute());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // At the size it opens with, the selector's tool bar shows a button for every command of a
    // dimension's value list, each clicked by the mouse: none hides behind the tool bar's extension.
    void selectorToolBarShowsEveryCommand()
    {
        TDialogCube cube;
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmCubeSelector", Form([&dialogs](QDialog* d) {
            auto* f = static_cast<TfrmCubeSelector*>(d);
            f->show();
            QVERIFY(QTest::qWaitForWindowExposed(f));
            QCOMPARE(f->size(), QSize(578, 354));
            auto* rows = KvChild<QTreeWidget>(f, "ListView");
            const QRect city = rows->visualItemRect(rows->topLevelItem(1));
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, city.center());
            auto* bar = KvChild<QToolBar>(f, "ToolBar");
            QVERIFY(bar->isVisible());
            QApplication::processEvents();
            const QRect inside = bar->rect();
            for (const char* name : {"actSelectAll", "actUnselectAll", "actInvertSelect", "actAdvancedMode"}) {
                QAction* action = KvChild<QAction>(f, name);
                QWidget* button = bar->widgetForAction(action);
                QVERIFY2(button && button->isVisible(), name);
                QVERIFY2(inside.contains(button->geometry()), name);
                QCOMPARE(button->toolTip(), action->text());
            }
            for (QWidget* extension : bar->findChildren<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
                QVERIFY(!extension->isVisible());
            // Each button does its command on the city list.
            QListWidget* list = f->CurrentCheckList();
            list->item(3)->setCheckState(Qt::Unchecked);
            auto click = [&](const char* name) {
                QTest::mouseClick(bar->widgetForAction(KvChild<QAction>(f, name)), Qt::LeftButton);
            };
            click("actInvertSelect");
            QCOMPARE(Ticked(list), 1);
            click("actSelectAll");
            QCOMPARE(Ticked(list), 10);
            click("actUnselectAll");
            QCOMPARE(Ticked(list), 0);
            bool conditionShown = false;
            dialogs.ExpectModal("frmCubeSelectorDim", Form([&conditionShown](QDialog* c) {
                c->show();
                conditionShown = c->windowTitle() == QStringLiteral("Измерение - Город");
                c->reject();
            }));
            click("actAdvancedMode");
            QVERIFY(conditionShown);
            QCOMPARE(rows->topLevelItem(1)->text(1), QStringLiteral("0"));
            f->reject();
        }));
        TCubeSelectorDialog dlg;
        dlg.SetCubeEngine(&cube.Engine);
        QVERIFY(!dlg.Execute());
        QCOMPARE(cube.Engine.DimensionFilters().Count(), 0);
    }

    void filterDialogValueLists()
    {
        TDialogCube cube;
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmCubeSelector", Form([](QDialog* d) {
            auto* f = static_cast<TfrmCubeSelector*>(d);
            f->show();
            QCOMPARE(KvChild<QTreeWidget>(f, "ListView")->topLevelItemCount(), 3);
            QCOMPARE(KvChild<QTreeWidget>(f, "ListView")->topLevelItem(0)->text(0), QStringLiteral("Факты"));
            QCOMPARE(KvChild<QTreeWidget>(f, "ListView")->topLevelItem(1)->text(0), QStringLiteral("Город"));
            QCOMPARE(
                KvChild<QTreeWidget>(f, "ListView")->topLevelItem(1)->data(0, TfrmCubeSelector::kStateRole).toInt(),
                int(TfrmCubeSelector::siAllTicked));
            QVERIFY(!KvChild<QToolBar>(f, "ToolBar")->isVisibleTo(f));
            f->SelectRow(1);
            QVERIFY(KvChild<QToolBar>(f, "ToolBar")->isVisibleTo(f));
            QListWidget* list = f->CurrentCheckList();
            QCOMPARE(list->count(), 10);
            for (int i : {0, 4, 9})
                list->item(i)->setCheckState(Qt::Unchecked);
            QTreeWidgetItem* row = KvChild<QTreeWidget>(f, "ListView")->topLevelItem(1);
            QCOMPARE(row->text(1), QStringLiteral("7"));
            QCOMPARE(row->text(2), QStringLiteral("10"));
            QCOMPARE(row->data(0, TfrmCubeSelector::kStateRole).toInt(), int(TfrmCubeSelector::siSomeUnticked));
            // Invert twice is no change; select all and unselect all act on the current list only.
            f->InvertSelect();
            QCOMPARE(Ticked(list), 3);
            f->InvertSelect();
            QCOMPARE(Ticked(list), 7);
            f->SelectRow(0);
            f->UnselectAll(); // the facts row: nothing happens
            QCOMPARE(Ticked(list), 7);
            QCOMPARE(Ticked(f->CheckList(2)), 2);
            f->accept();
        }));
        TCubeSelectorDialog dlg;
        dlg.SetCubeEngine(&cube.Engine);
        QVERIFY(dlg.Execute());
        QCOMPARE(cube.Engine.DimensionFilters().Count(), 1); // B, fully ticked, has none
        QCOMPARE(cube.Engine.DimensionFilters().Items(0)->FieldName(), QStringLiteral("A"));
        QCOMPARE(cube.Engine.DimensionFilters().Items(0)->AcceptValues().size(), 7);
        QVERIFY(cube.Engine.Filtered());
        QCOMPARE(cube.GrandTotal(), 55.0 - 1 - 5 - 10);

        // Opened again, the list shows the filter; a double click on the row ticks everything.
        dialogs.ExpectModal("frmCubeSelector", Form([](QDialog* d) {
            auto* f = static_cast<TfrmCubeSelector*>(d);
            f->show();
            QCOMPARE(Ticked(f->CheckList(1)), 7);
            auto* list = KvChild<QTreeWidget>(f, "ListView");
            emit list->itemDoubleClicked(list->topLevelItem(1), 0);
            QCOMPARE(Ticked(f->CheckList(1)), 10);
            emit list->itemDoubleClicked(list->topLevelItem(1), 0);
            QCOMPARE(Ticked(f->CheckList(1)), 0);
            f->reject();
        }));
        QVERIFY(!dlg.Execute());
        QCOMPARE(cube.Engine.DimensionFilters().Count(), 1);
        TCubeSelectorDialog none;
        QVERIFY(!none.Execute());
    }

    void filterDialogFactFilter()
    {
        TDialogCube cube;
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmCubeSelector", Form([](QDialog* d) {
            auto* f = static_cast<TfrmCubeSelector*>(d);
            f->show();
            QCOMPARE(KvChild<QComboBox>(f, "cbxDimension")->currentText(), QStringLiteral("(Не фильтровать)"));
            QVERIFY(!KvChild<QComboBox>(f, "cbxCase")->isEnabled());
            KvChild<QComboBox>(f, "cbxDimension")->setCurrentIndex(1);
            QVERIFY(KvChild<QComboBox>(f, "cbxCase")->isEnabled());
            QCOMPARE(
                KvChild<QTreeWidget>(f, "ListView")->topLevelItem(0)->data(0, TfrmCubeSelector::kStateRole).toInt(),
                int(TfrmCubeSelector::siFactsFiltered));
            KvChild<QComboBox>(f, "cbxFilterType")->setCurrentIndex(1); // Больше
            QVERIFY(!KvChild<QLineEdit>(f, "edtMax")->isVisibleTo(f));
            QCOMPARE(KvChild<QLabel>(f, "lblMin")->text(), QStringLiteral("Значение"));
            KvChild<QComboBox>(f, "cbxFilterType")->setCurrentIndex(0); // Интервал
            QVERIFY(KvChild<QLineEdit>(f, "edtMax")->isVisibleTo(f));
            QCOMPARE(KvChild<QLabel>(f, "lblMin")->text(), QStringLiteral("Начиная с"));
            QCOMPARE(KvChild<QLabel>(f, "lblMax")->text(), QStringLiteral("По"));
            KvChild<QComboBox>(f, "cbxFilterType")->setCurrentIndex(2); // Больше или равно
            KvChild<QLineEdit>(f, "edtMin")->setText(QStringLiteral("8"));
            f->accept();
        }));
        TCubeSelectorDialog dlg;
        dlg.SetCubeEngine(&cube.Engine);
        QVERIFY(dlg.Execute());
        const TCubeCaseFilter& cf = cube.Engine.CaseFilter();
        QCOMPARE(cf.DimensionName(), QStringLiteral("A"));
        QCOMPARE(cf.CaseName(), QStringLiteral("V"));
        QCOMPARE(cf.FilterType(), ftGreateOrEqual);
        QCOMPARE(cf.Min(), 8.0);
        QCOMPARE(cube.GrandTotal(), 8.0 + 9 + 10);

        // "(Не фильтровать)" switches the fact filter off.
        dialogs.ExpectModal("frmCubeSelector", Form([](QDialog* d) {
            auto* f = static_cast<TfrmCubeSelector*>(d);
            f->show();
            QCOMPARE(KvChild<QComboBox>(f, "cbxDimension")->currentIndex(), 1);
            QCOMPARE(KvChild<QComboBox>(f, "cbxFilterType")->currentIndex(), 2);
            KvChild<QComboBox>(f, "cbxDimension")->setCurrentIndex(0);
            f->accept();
        }));
        QVERIFY(dlg.Execute());
        QVERIFY(!cube.Engine.CaseFilter().Active());
        QCOMPARE(cube.GrandTotal(), 55.0);
    }

    void filterDialogMistypedNumberKeepsTheEngine()
    {
        TDialogCube cube;
        cube.Engine.SetLimitByDimension("B", {"X"});
        cube.Engine.Build();
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmCubeSelector", Form([&dialogs](QDialog* d) {
            auto* f = static_cast<TfrmCubeSelector*>(d);
            f->show();
            f->CheckList(1)->item(0)->setCheckState(Qt::Unchecked);
            KvChild<QComboBox>(f, "cbxDimension")->setCurrentIndex(1);
            KvChild<QLineEdit>(f, "edtMax")->setText(QStringLiteral("1x"));
            dialogs.ExpectMessage("недопустимое число");
            f->accept();
            QCOMPARE(f->result(), int(QDialog::Rejected)); // still open
        }));
        TCubeSelectorDialog dlg;
        dlg.SetCubeEngine(&cube.Engine);
        QVERIFY(!dlg.Execute());
        QCOMPARE(cube.Engine.DimensionFilters().Count(), 1);
        QCOMPARE(cube.Engine.DimensionFilters().Items(0)->FieldName(), QStringLiteral("B"));
        QVERIFY(!cube.Engine.CaseFilter().Active());
    }

    void conditionAccept_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("condition");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("contains empty") << "abc" << "" << int(cnInclude) << false << false;
        QTest::newRow("not contains empty") << "abc" << "" << int(cnNonInclude) << false << true;
        QTest::newRow("ends empty") << "abc" << "" << int(cdEnd) << false << true;
        QTest::newRow("begins without case") << "ABC" << "ab" << int(cnBegin) << false << true;
        QTest::newRow("begins elsewhere") << "cab" << "ab" << int(cnBegin) << false << false;
        QTest::newRow("begins with case") << "ABC" << "ab" << int(cnBegin) << true << false;
        QTest::newRow("not begins") << "cab" << "ab" << int(cnNonBegin) << false << true;
        QTest::newRow("equal cyrillic case") << "Омск" << "омск" << int(cnEqual) << false << true;
        QTest::newRow("not equal with case") << "Омск" << "омск" << int(cnNonEqual) << true << true;
        QTest::newRow("ends") << "Омск" << "СК" << int(cdEnd) << false << true;
        QTest::newRow("not ends") << "Москва" << "ск" << int(cdNonEnd) << false << true;
        QTest::newRow("contains") << "Москва" << "ск" << int(cnInclude) << false << true;
        QTest::newRow("ninth item") << "abc" << "a" << 8 << false << false;
        QTest::newRow("none chosen") << "abc" << "a" << -1 << false << false;
    }
    void conditionAccept()
    {
        QFETCH(QString, value);
        QFETCH(QString, search);
        QFETCH(int, condition);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, accepted);
        TfrmCubeSelectorDim dlg;
        QCOMPARE(dlg.Accept(value, search, condition, caseSensitive), accepted);
    }

    void conditionDialogTicks_data()
    {
        QTest::addColumn<int>("use");
        QTest::addColumn<QString>("ticks"); // x, y, z, X after OK; x and z ticked before
        QTest::newRow("select") << 0 << "1001";
        QTest::newRow("add") << 1 << "1011";
        QTest::newRow("untick") << 2 << "0010";
        QTest::newRow("no choice") << -1 << "1010";
    }
    void conditionDialogTicks()
    {
        QFETCH(int, use);
        QFETCH(QString, ticks);
        QListWidget list;
        for (const char* v : {"x", "y", "z", "X"}) {
            auto* item = new QListWidgetItem(QString::fromLatin1(v), &list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(list.count() % 2 ? Qt::Checked : Qt::Unchecked);
        }
        TfrmCubeSelectorDim dlg;
        dlg.SetCheckListBox(&list);
        dlg.SetDimensionLabel(QStringLiteral("Буква"));
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Измерение - Буква"));
        QCOMPARE(KvChild<QComboBox>(&dlg, "cbxCondition")->currentIndex(), -1);
        KvChild<QComboBox>(&dlg, "cbxCondition")->setCurrentIndex(cnEqual);
        KvChild<TKvRadioGroup>(&dlg, "rgrRegister")->SetItemIndex(1); // without case: "x" and "X"
        KvChild<TKvRadioGroup>(&dlg, "rgrUse")->SetItemIndex(use);
        KvChild<QComboBox>(&dlg, "cbxSearchList")->setEditText(QStringLiteral("x"));
        dlg.accept();
        QString got;
        for (int i = 0; i < list.count(); ++i)
            got += list.item(i)->checkState() == Qt::Checked ? '1' : '0';
        QCOMPARE(got, ticks);
    }

    void conditionDialogRemembersTwentyTexts()
    {
        TTsRegistry reg;
        reg.PackageName = QStringLiteral("CubeTest");
        reg.AppName = QStringLiteral("Selector");
        QListWidget list;
        for (int run = 0; run < 21; ++run) {
            TfrmCubeSelectorDim dlg;
            dlg.SetCheckListBox(&list);
            dlg.SetRegistry(&reg);
            dlg.show();
            if (run > 0) {
                QCOMPARE(KvChild<QComboBox>(&dlg, "cbxCondition")->currentIndex(), int(cnBegin));
                QCOMPARE(KvChild<QComboBox>(&dlg, "cbxSearchList")->currentText(), QStringLiteral("t%1").arg(run - 1));
            } else {
                QCOMPARE(KvChild<TKvRadioGroup>(&dlg, "rgrRegister")->ItemIndex(), 1); // the default when nothing is kept
            }
            KvChild<QComboBox>(&dlg, "cbxCondition")->setCurrentIndex(cnBegin);
            KvChild<QComboBox>(&dlg, "cbxSearchList")->setEditText(QStringLiteral("t%1").arg(run));
            dlg.accept();
        }
        QCOMPARE(reg.ReadInteger("SelectorDimListCount", 0), 20);
        QCOMPARE(reg.ReadString("SelectorDimList_0", ""), QStringLiteral("t20"));
        QCOMPARE(reg.ReadString("SelectorDimList_19", ""), QStringLiteral("t1")); // t0 dropped
        // The same text again moves to the top without a duplicate.
        TfrmCubeSelectorDim dlg;
        dlg.SetRegistry(&reg);
        dlg.show();
        KvChild<QComboBox>(&dlg, "cbxSearchList")->setEditText(QStringLiteral("t5"));
        dlg.accept();
        QCOMPARE(reg.ReadString("SelectorDimList_0", ""), QStringLiteral("t5"));
        QCOMPARE(reg.ReadString("SelectorDimList_1", ""), QStringLiteral("t20"));
        QCOMPARE(reg.ReadInteger("SelectorDimListCount", 0), 20);
    }

    void advancedModeFromTheFilterDialog()
    {
        TDialogCube cube;
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmCubeSelector", Form([&dialogs](QDialog* d) {
            auto* f = static_cast<TfrmCubeSelector*>(d);
            f->show();
            f->SelectRow(1);
            dialogs.ExpectModal("frmCubeSelectorDim", Form([](QDialog* c) {
                auto* dim = static_cast<TfrmCubeSelectorDim*>(c);
                dim->show();
                QCOMPARE(dim->windowTitle(), QStringLiteral("Измерение - Город"));
                KvChild<QComboBox>(dim, "cbxCondition")->setCurrentIndex(cnEqual);
                KvChild<TKvRadioGroup>(dim, "rgrUse")->SetItemIndex(2);
                KvChild<QComboBox>(dim, "cbxSearchList")->setEditText(QStringLiteral("c3"));
                dim->accept();
            }));
            KvChild<QAction>(f, "actAdvancedMode")->trigger();
            QCOMPARE(KvChild<QTreeWidget>(f, "ListView")->topLevelItem(1)->text(1), QStringLiteral("9"));
            f->accept();
        }));
        TCubeSelectorDialog dlg;
        dlg.SetCubeEngine(&cube.Engine);
        QVERIFY(dlg.Execute());
        QCOMPARE(cube.GrandTotal(), 55.0 - 4);
    }

    // F1 in each dialog opens the configuration's help at the dialog's topic: the facts 2176, the
    // selector 2175, the condition dialog 7030; a topic without a document of its own opens the
    // help file itself, as F1 in the main window does, and a missing help file is told.
    void f1OpensTheDialogsHelpTopic()
    {
        QTemporaryDir config;
        QDir(config.path()).mkpath(QStringLiteral("help"));
        const QString help = config.path() + QStringLiteral("/help/");
        for (const char* name : {"guide.html", "guide_2176.html", "guide_7030.html"}) {
            QFile f(help + QString::fromLatin1(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<html></html>");
        }
        gUlvoApp = new TKvUlvoApplication(Application());
        gUlvoApp->SetRemotePath(config.path() + QLatin1Char('/'));
        gUlvoApp->SetHelpFile(QStringLiteral("guide.html"));
        TTestShell shell;
        TDialogCube cube;
        TTestDialogService dialogs;
        auto pressF1 = [](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            [&] { QVERIFY(QTest::qWaitForWindowActive(d)); }();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_F1);
        };
        dialogs.ExpectModal("frmCubeAggType", Form([&](QDialog* d) {
            pressF1(d);
            d->reject();
        }));
        TCubeAggDialog facts;
        facts.SetCubeEngine(&cube.Engine);
        facts.Execute();
        dialogs.ExpectModal("frmCubeSelector", Form([&](QDialog* d) {
            pressF1(d);
            auto* f = static_cast<TfrmCubeSelector*>(d);
            f->SelectRow(1);
            dialogs.ExpectModal("frmCubeSelectorDim", Form([&](QDialog* c) {
                pressF1(c);
                c->reject();
            }));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_F3);
            d->reject();
        }));
        TCubeSelectorDialog selector;
        selector.SetCubeEngine(&cube.Engine);
        selector.Execute();
        QCOMPARE(dialogs.Pending(), 0);
        // A help file that is not there is told, named as it was looked for.
        gUlvoApp->SetHelpFile(QStringLiteral("lost.html"));
        dialogs.ExpectModal("frmCubeAggType", Form([&](QDialog* d) {
            pressF1(d);
            d->reject();
        }));
        dialogs.ExpectMessage(QStringLiteral("Файл не найден: ") + help + QStringLiteral("lost.html"));
        TCubeAggDialog lost;
        lost.SetCubeEngine(&cube.Engine);
        lost.Execute();
        QCOMPARE(dialogs.Pending(), 0);
        delete gUlvoApp;
        gUlvoApp = nullptr;
        QCOMPARE(shell.Calls, (QStringList{"document: " + help + "guide_2176.html", "document: " + help + "guide.html",
                                           "document: " + help + "guide_7030.html"}));
    }
};

QTEST_MAIN(TstCubeDialogs)
#include "tst_cubedialogs.moc"
