// The planning tree, grid and component over a small SQLite plan table: loading, the cells,
// the editing commands, saving in a transaction, the settings section and the RTF totals.
#include "Platform/KvBrainLocateManager.h"
#include "Platform/KvBrainTreeEdit.h"
#include "Platform/KvDBPlanGrid.h"
#include "foundation/KvIniFile.h"
#include "foundation/search/KvStringGrid.h"
#include "framework/core/Published.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Database.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/FormatSettings.h"
#include "reports/KvRTFExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QMap>
#include <QtTest>

#include <memory>

namespace {

struct TPlanRow {
    const char* Grp;
    const char* Item;
    const char* Day;
    double Fact;
    const char* DayType;
};

// Groups "Цех 1" (G1) and "Цех 2" (G2); items carry their group's prefix in their codes.
const TPlanRow kRows[] = {
    {"Цех 1", "Болт", "01.03.2025", 5, ""},
    {"Цех 1", "Гайка", "02.03.2025", 3, "REPAIR"},
    {"Цех 2", "Шайба", "01.03.2025", 0, "WEEKEND"},
    {"Цех 1", "Болт", "03.03.2025", 2.5, ""},
    {"Цех 1", "Болт", "2025-03-04", 9, ""},   // another date form: no row
    {"Цех 1", "Болт", "01.04.2025", 7, ""},   // outside the period: no row
};

QString Code(const QString& AText)
{
    if (AText == QStringLiteral("Цех 1")) return QStringLiteral("G1");
    if (AText == QStringLiteral("Цех 2")) return QStringLiteral("G2");
    if (AText == QStringLiteral("Болт")) return QStringLiteral("I1");
    if (AText == QStringLiteral("Гайка")) return QStringLiteral("I2");
    if (AText == QStringLiteral("Шайба")) return QStringLiteral("I3");
    return AText;
}

// A bold cell of the export's font as the RTF writer puts it.
QString Bold(const QString& AText)
{
    return QStringLiteral("\\b\\i0\\ul0\\strike0\\fs14\\cf1\\highlight0\\qc ") + AText + QStringLiteral("\\cell");
}

} // namespace

class TestPlanning : public QObject {
    Q_OBJECT
private:
    QTemporaryDir FDir;
    std::unique_ptr<TDatabase> FDb;
    std::unique_ptr<TTable> FTable;
    std::unique_ptr<TDataSource> FSource;
    std::unique_ptr<TKvDBPlanGrid> FPlan;

    void Fill(const QList<TPlanRow>& ARows)
    {
        FDb->Execute(QStringLiteral("DELETE FROM PLAN"));
        for (const TPlanRow& r : ARows)
            FDb->Execute(QStringLiteral("INSERT INTO PLAN VALUES ('%1','%2','%3','%4','%5','%6',%7,'%8')")
                             .arg(QString::fromUtf8(r.Grp), Code(QString::fromUtf8(r.Grp)), QString::fromUtf8(r.Item),
                                  Code(QString::fromUtf8(r.Item)), QString::fromUtf8(r.Day), QString::fromUtf8(r.Day))
                             .arg(r.Fact)
                             .arg(QString::fromUtf8(r.DayType)));
    }

    void Configure(TKvBrainTree* ATree)
    {
        ATree->ClearDimensions();
        ATree->AddDimension(QStringLiteral("GRP"), QStringLiteral("GRP_CODE"));
        ATree->AddDimension(QStringLiteral("ITEM"), QStringLiteral("ITEM_CODE"));
        ATree->AddDimension(QStringLiteral("DAY"), QStringLiteral("DAY_CODE"));
        ATree->FactFiledName = QStringLiteral("FACT");
        ATree->DayTypeFiledName = QStringLiteral("DAYTYPE");
    }

    // A plan over 01.03.2025 - 05.03.2025 loaded from the table.
    void LoadPlan()
    {
        FPlan = std::make_unique<TKvDBPlanGrid>();
        FPlan->resize(800, 400);
        FPlan->SetDataSource(FSource.get());
        Configure(FPlan->BrainTree());
        FPlan->DateFrom = EncodeDate(2025, 3, 1);
        FPlan->DateTo = EncodeDate(2025, 3, 5);
        FPlan->Prepare();
    }

    TKvBrainStringGrid* Grid() const { return FPlan->BrainGrid()->Grid(); }

    int ColumnOf(const QString& AItem) const
    {
        for (int c = 1; c < Grid()->ColCount(); ++c)
            if (Grid()->Cells(c, 0) == AItem)
                return c;
        return -1;
    }

    // The stored plan as "group|item|day|fact|daytype" lines, sorted.
    QStringList Stored()
    {
        TQuery q;
        q.SetDatabase(FDb.get());
        q.SetSQL(QStringLiteral("SELECT GRP_CODE, ITEM_CODE, DAY_CODE, FACT, DAYTYPE FROM PLAN"));
        q.Open();
        QStringList lines;
        for (q.First(); !q.Eof(); q.Next())
            lines << QStringList{q.Fields(0)->AsString(), q.Fields(1)->AsString(), q.Fields(2)->AsString(),
                                 FloatToStr(q.Fields(3)->AsFloat()), q.Fields(4)->AsString()}
                         .join(QLatin1Char('|'));
        lines.sort();
        return lines;
    }

private slots:
    void init()
    {
        QVERIFY(FDir.isValid());
        QFile file(FDir.filePath(QStringLiteral("plan.db")));
        QVERIFY(file.open(QIODevice::WriteOnly)); // an empty file is an empty SQLite database
        file.close();
        FDb = std::make_unique<TDatabase>();
        FDb->SetDriverName(QStringLiteral("STANDARD"));
        FDb->Params().Add(QStringLiteral("PATH=") + FDir.filePath(QStringLiteral("plan.db")));
        FDb->Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS PLAN (GRP VARCHAR(40), GRP_CODE VARCHAR(10), "
                                    "ITEM VARCHAR(40), ITEM_CODE VARCHAR(10), DAY VARCHAR(20), DAY_CODE VARCHAR(20), "
                                    "FACT DOUBLE PRECISION, DAYTYPE VARCHAR(10))"));
        Fill(QList<TPlanRow>(std::begin(kRows), std::end(kRows)));
        FTable = std::make_unique<TTable>();
        FTable->SetDatabase(FDb.get());
        FTable->SetTableName(QStringLiteral("PLAN"));
        FSource = std::make_unique<TDataSource>();
        FSource->SetDataSet(FTable.get());
    }

    void cleanup()
    {
        FPlan.reset();
        FSource.reset();
        FTable.reset();
        FDb.reset();
        QFile::remove(FDir.filePath(QStringLiteral("plan.db")));
    }

    // ---- tree ----

    void treeKeepsFirstCodeInListAndLastRecordInNodes()
    {
        Fill({{"Цех 1", "Болт", "01.03.2025", 5, ""}, {"Цех 1", "Болт", "01.03.2025", 8, "REPAIR"}});
        FDb->Execute(QStringLiteral("UPDATE PLAN SET GRP_CODE='B' WHERE FACT=8"));
        TKvBrainTree tree;
        Configure(&tree);
        tree.SetDataSource(FSource.get());
        tree.LoadData();
        QCOMPARE(tree.Root()->ChlidrenCount(), 1);
        TKvBrainTreeCell* group = tree.Root()->Child(0);
        QCOMPARE(group->CodeValue, QStringLiteral("B"));
        QCOMPARE(tree.Dimensions().Refer(0)->CodeValue(0), QStringLiteral("G1"));
        TKvBrainTreeCell* leaf = group->Child(0)->Child(0);
        QVERIFY(leaf->LastLevel);
        QCOMPARE(leaf->Fact, 8.0);
        QCOMPARE(leaf->DayType, QStringLiteral("REPAIR"));
        QVERIFY(tree.Root()->FirstLevel);
    }

    void treeErrors()
    {
        TTestDialogService dialogs;
        TKvBrainTree tree;
        Configure(&tree);
        dialogs.ExpectMessage(QStringLiteral("Не указан источник."));
        tree.LoadData();
        QVERIFY(!tree.Root());
        tree.SetDataSource(FSource.get());
        tree.FactFiledName = QStringLiteral("NO_SUCH");
        QVERIFY_THROWS_EXCEPTION(std::exception, tree.LoadData());
    }

    void fillDays_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::addColumn<QStringList>("days");
        QTest::newRow("three days") << EncodeDate(2025, 3, 1) << EncodeDate(2025, 3, 3) + 0.75
                                    << QStringList{"01.03.2025", "02.03.2025", "03.03.2025"};
        QTest::newRow("end before start") << EncodeDate(2025, 3, 3) << EncodeDate(2025, 3, 1) << QStringList();
        QTest::newRow("one day") << EncodeDate(2025, 3, 1) + 0.5 << EncodeDate(2025, 3, 1) << QStringList{"01.03.2025"};
    }

    void fillDays()
    {
        QFETCH(double, first);
        QFETCH(double, last);
        QFETCH(QStringList, days);
        TKvBrainRefer refer;
        refer.AddValue(QStringLiteral("old"), QStringLiteral("x"));
        refer.FillDays(first, last, QStringLiteral("dd.mm.yyyy"));
        QCOMPARE(QStringList(refer), days);
        QCOMPARE(refer.Codes, days);
    }

    void settingsRoundTrip()
    {
        const QString file = FDir.filePath(QStringLiteral("window.ini"));
        TKvBrainTree tree;
        Configure(&tree);
        tree.DaysPerWeek = 6;
        tree.SumPrecision = 2;
        tree.SaveToFile(file, QStringLiteral("COMPONENT"));
        {
            TKvIniFile ini(file);
            QCOMPARE(ini.ReadString(QStringLiteral("COMPONENT"), QStringLiteral("FIELDNAME_Lines"), QString()),
                     QStringLiteral("3"));
            QCOMPARE(ini.ReadString(QStringLiteral("COMPONENT"), QStringLiteral("CODEFIELDNAME_Line_2"), QString()),
                     QStringLiteral("DAY_CODE"));
        }
        TKvBrainTree back;
        back.LoadFromFile(file, QStringLiteral("COMPONENT"));
        QCOMPARE(back.Dimensions().Count(), 3);
        QCOMPARE(back.Dimensions().Refer(1)->FieldName, QStringLiteral("ITEM"));
        QCOMPARE(back.Dimensions().Refer(1)->CodeFieldName, QStringLiteral("ITEM_CODE"));
        QCOMPARE(back.FactFiledName, QStringLiteral("FACT"));
        QCOMPARE(back.DayTypeFiledName, QStringLiteral("DAYTYPE"));
        QCOMPARE(back.DaysPerWeek, 6);
        QCOMPARE(back.SumPrecision, 2);

        // A missing section gives the defaults; a shorter code list is an error.
        TKvBrainTree empty;
        empty.LoadFromFile(file, QStringLiteral("NONE"));
        QCOMPARE(empty.Dimensions().Count(), 0);
        QCOMPARE(empty.DaysPerWeek, 5);
        QCOMPARE(empty.SumPrecision, -1);
        {
            TKvIniFile ini(file);
            ini.WriteInteger(QStringLiteral("COMPONENT"), QStringLiteral("CODEFIELDNAME_Lines"), 2);
        }
        QVERIFY_THROWS_EXCEPTION(EKvException, back.LoadFromFile(file, QStringLiteral("COMPONENT")));

        // A path without a file name writes nothing.
        tree.SaveToFile(FDir.path() + QLatin1Char('/'), QStringLiteral("COMPONENT"));
        QCOMPARE(QDir(FDir.path()).entryList(QDir::Files).size(), 2); // plan.db and window.ini
    }

    void editorAppliesTableAndRules()
    {
        TTestDialogService dialogs;
        TKvBrainTree tree;
        Configure(&tree);
        tree.SetDataSource(FSource.get());
        dialogs.ExpectModal(QStringLiteral("frmBrainTreeEdit"), [](QDialog* d) {
            auto* dlg = static_cast<TfrmBrainTreeEdit*>(d);
            dlg->ShowFields();
            if (KvChild<QListWidget>(dlg, "lstFields")->count() != 8)
                return int(mrCancel);
            KvChild<TKvStringGrid>(dlg, "grdDimensions")->setCurrentCell(1, 0);
            dlg->RowDown(); // GRP row below ITEM
            KvChild<QLineEdit>(dlg, "edtDaysPerWeek")->setText(QStringLiteral("x"));
            KvChild<QCheckBox>(dlg, "chkRound")->setChecked(true);
            KvChild<QLineEdit>(dlg, "edtPrecision")->setText(QStringLiteral("1"));
            return int(mrOk);
        });
        QVERIFY(tree.EditComponent());
        QCOMPARE(tree.Dimensions().Refer(0)->FieldName, QStringLiteral("ITEM"));
        QCOMPARE(tree.Dimensions().Refer(1)->FieldName, QStringLiteral("GRP"));
        QCOMPARE(tree.DaysPerWeek, 5);
        QCOMPARE(tree.SumPrecision, 1);

        // Unchecking rounding empties and greys the precision (-1); checking it again brings the
        // window colour and the text back. Cancel changes nothing.
        QStringList looks;
        dialogs.ExpectModal(QStringLiteral("frmBrainTreeEdit"), [&looks](QDialog* d) {
            auto* precision = KvChild<QLineEdit>(d, "edtPrecision");
            auto look = [&] {
                const QColor base = precision->palette().color(QPalette::Base);
                looks << QStringLiteral("%1 %2 %3")
                             .arg(precision->text(), precision->isEnabled() ? "on" : "off",
                                  base == precision->palette().color(QPalette::Button) ? "grey"
                                  : base == QApplication::palette().color(QPalette::Base) ? "window"
                                                                                          : base.name());
            };
            auto* round = KvChild<QCheckBox>(d, "chkRound");
            look();
            QTest::mouseClick(round, Qt::LeftButton);
            look();
            QTest::mouseClick(round, Qt::LeftButton);
            look();
            QTest::mouseClick(round, Qt::LeftButton);
            return int(mrOk);
        });
        QVERIFY(tree.EditComponent());
        QCOMPARE(looks, QStringList({"1 on window", " off grey", "1 on window"}));
        QCOMPARE(tree.SumPrecision, -1);
        dialogs.ExpectModal(QStringLiteral("frmBrainTreeEdit"), [](QDialog* d) {
            KvChild<QLineEdit>(d, "edtDaysPerWeek")->setText(QStringLiteral("3"));
            return int(mrCancel);
        });
        QVERIFY(!tree.EditComponent());
        QCOMPARE(tree.DaysPerWeek, 5);
    }

    // "Настроить  отчет" opens the RTF settings form; what its Ок confirms reaches the tree's report
    // with the planning dialog's OK, and the planning dialog's "Отмена" leaves the report as it was.
    void editorReportSettingsFollowTheDialog_data()
    {
        QTest::addColumn<int>("outer");
        QTest::addColumn<int>("marginTop");
        QTest::newRow("OK") << int(mrOk) << 4321;
        QTest::newRow("Отмена") << int(mrCancel) << 600;
    }
    void editorReportSettingsFollowTheDialog()
    {
        QFETCH(int, outer);
        QFETCH(int, marginTop);
        TTestDialogService dialogs;
        TKvBrainTree tree;
        Configure(&tree);
        tree.SetDataSource(FSource.get());
        QCOMPARE(tree.RTFExport()->Page().MarginTop, 600);
        QString shownAgain;
        dialogs.ExpectModal(QStringLiteral("frmBrainTreeEdit"), [&](QDialog* d) {
            auto* report = KvChild<QPushButton>(d, "btnReport");
            QTest::mouseClick(report, Qt::LeftButton);
            QTest::mouseClick(report, Qt::LeftButton);
            return outer;
        });
        auto okButton = [](QDialog* ADialog) {
            for (QPushButton* b : ADialog->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Ок"))
                    return b;
            return static_cast<QPushButton*>(nullptr);
        };
        dialogs.ExpectModal(QStringLiteral("FormRTFExportCfg"), [&](QDialog* d) {
            auto* top = KvChild<QLineEdit>(d, "LabeledEdit3");
            top->selectAll();
            QTest::keyClicks(top, "4321");
            QTest::mouseClick(okButton(d), Qt::LeftButton);
            return d->result();
        });
        // Shown again before the planning dialog closes, and dropped there with Cancel.
        dialogs.ExpectModal(QStringLiteral("FormRTFExportCfg"), [&](QDialog* d) {
            shownAgain = KvChild<QLineEdit>(d, "LabeledEdit3")->text();
            return int(mrCancel);
        });
        QCOMPARE(tree.EditComponent(), outer == mrOk);
        QCOMPARE(dialogs.Pending(), 0);
        QCOMPARE(shownAgain, QStringLiteral("4321"));
        QCOMPARE(tree.RTFExport()->Page().MarginTop, marginTop);
    }

    // The administrator moves a dimension's row by its keys: the row moves and the selection follows
    // it alone (the cell it left is not left selected); the ends stop the move.
    void editorMovesRowsByKeys()
    {
        TTestDialogService dialogs;
        TKvBrainTree tree;
        Configure(&tree);
        tree.SetDataSource(FSource.get());
        QStringList seen;
        dialogs.ExpectModal(QStringLiteral("frmBrainTreeEdit"), [&seen](QDialog* d) {
            d->show();
            if (!QTest::qWaitForWindowExposed(d))
                return int(mrCancel);
            auto* grid = KvChild<TKvStringGrid>(d, "grdDimensions");
            const auto state = [&] {
                QStringList cells;
                for (QTableWidgetItem* it : grid->selectedItems())
                    cells << it->text();
                seen << QStringLiteral("%1:%2 [%3]").arg(grid->currentRow()).arg(grid->Cells(0, 1), cells.join(','));
            };
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 0)).center());
            state();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
            state();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier); // the last row
            state();
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
            state();
            return int(mrCancel);
        });
        QVERIFY(!tree.EditComponent());
        QCOMPARE(seen, QStringList({"1:GRP [GRP]", "2:ITEM [GRP]", "3:ITEM [GRP]", "1:GRP [GRP]"}));
        QCOMPARE(tree.Dimensions().Refer(0)->FieldName, QStringLiteral("GRP")); // cancelled
    }

    // The dimensions' table shows its rows and both columns whole, without scrolling.
    void editorShowsItsDimensionsWhole()
    {
        TTestDialogService dialogs;
        TKvBrainTree tree;
        Configure(&tree);
        tree.SetDataSource(FSource.get());
        QString hidden = QStringLiteral("not shown");
        dialogs.ExpectModal(QStringLiteral("frmBrainTreeEdit"), [&](QDialog* d) {
            d->show();
            if (QTest::qWaitForWindowExposed(d)) {
                QCoreApplication::processEvents();
                auto* grid = KvChild<TKvStringGrid>(d, "grdDimensions");
                hidden = QStringLiteral("scrolls by %1 across and %2 down in %3x%4")
                             .arg(grid->horizontalScrollBar()->maximum())
                             .arg(grid->verticalScrollBar()->maximum())
                             .arg(grid->viewport()->width())
                             .arg(grid->viewport()->height());
                if (grid->horizontalScrollBar()->maximum() == 0 && grid->verticalScrollBar()->maximum() == 0)
                    hidden.clear();
            }
            return int(mrCancel);
        });
        QVERIFY(!tree.EditComponent());
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
    }

    // ---- grid ----

    void gridShowsPlanInPeriod()
    {
        LoadPlan();
        QCOMPARE(Grid()->RowCount(), 6);
        QCOMPARE(Grid()->Cells(0, 1), QStringLiteral("01.03.2025"));
        // group by group, items in order of first occurrence
        QCOMPARE(Grid()->ColCount(), 4);
        QCOMPARE(Grid()->Cells(1, 0), QStringLiteral("Болт"));
        QCOMPARE(Grid()->Cells(2, 0), QStringLiteral("Гайка"));
        QCOMPARE(Grid()->Cells(3, 0), QStringLiteral("Шайба"));
        const int bolt = 1;
        QCOMPARE(Grid()->Cells(bolt, 1), QStringLiteral("5"));
        QCOMPARE(Grid()->Cells(bolt, 3), FloatToStr(2.5));
        QCOMPARE(Grid()->Cells(bolt, 4), QString()); // "2025-03-04" has no row
        QCOMPARE(Grid()->Cells(2, 2), QStringLiteral("3"));
        QCOMPARE(Grid()->Cells(3, 1), QString()); // fact 0 shows blank
        QCOMPARE(FPlan->BrainGrid()->GridCell(3, 1)->DayType, QStringLiteral("WEEKEND"));
        QCOMPARE(FPlan->BrainGrid()->GridCell(2, 2)->DayType, QStringLiteral("REPAIR"));
        QCOMPARE(FPlan->BrainGrid()->GridCell(2, 5)->CodeValues,
                 (QStringList{"G1", "I2", "05.03.2025"}));
        QVERIFY(!FPlan->BrainGrid()->GridCell(0, 1));
        QVERIFY(!FPlan->BrainGrid()->GridCell(4, 1));
        // colours
        QCOMPARE(FPlan->BrainGrid()->CellColor(1, 1), TKvBrainGrid::FilledColor);
        QCOMPARE(FPlan->BrainGrid()->CellColor(1, 2), clWhite);
        QCOMPARE(FPlan->BrainGrid()->CellColor(3, 1), TKvBrainGrid::WeekEndColor);
        QCOMPARE(FPlan->BrainGrid()->CellColor(2, 2), TKvBrainGrid::RepairColor);
        QCOMPARE(FPlan->BrainGrid()->CellColor(0, 2), clBtnFace);
    }

    // The plan grid takes the whole room under the tool bar: no empty band below or above it.
    void gridFillsItsComponent()
    {
        LoadPlan();
        FPlan->resize(640, 480);
        FPlan->show();
        QVERIFY(QTest::qWaitForWindowExposed(FPlan.get()));
        const QRect grid = FPlan->BrainGrid()->geometry();
        QVERIFY2(grid.bottom() >= FPlan->height() - 4,
                 qPrintable(QStringLiteral("grid %1..%2 of %3").arg(grid.top()).arg(grid.bottom()).arg(FPlan->height())));
        QVERIFY(grid.height() > FPlan->height() / 2);
    }

    // The caption of the day and of the item of the cell the user clicks stay as they were: the
    // header is not set in bold for the current row and column, which would cut the day's date
    // off at the edge of a column as wide as the plain text.
    void currentCellKeepsItsCaptionsWhole()
    {
        LoadPlan();
        FPlan->show();
        QVERIFY(QTest::qWaitForWindowExposed(FPlan.get()));
        QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                          Grid()->visualRect(Grid()->model()->index(2, 0)).center());
        QCOMPARE(Grid()->Row(), 3);
        for (QHeaderView* header : {Grid()->verticalHeader(), Grid()->horizontalHeader()}) {
            // The header draws the current section in bold while it highlights sections.
            QFont font = header->font();
            font.setBold(header->highlightSections());
            const QString caption = header == Grid()->verticalHeader() ? Grid()->Cells(0, 3) : Grid()->Cells(1, 0);
            const int room = header == Grid()->verticalHeader() ? Grid()->ColWidths(0) : Grid()->ColWidths(1);
            QVERIFY2(QFontMetrics(font).horizontalAdvance(caption) + 6 <= room,
                     qPrintable(caption + QStringLiteral(" in %1 px").arg(room)));
        }
    }

    // Each group caption stands exactly over the columns of its group that the grid shows: at the
    // start, and scrolled to the right end, where the left column is partly out of sight.
    void groupStripSpansVisibleColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrolled");
        QTest::newRow("whole") << 800 << false;
        QTest::newRow("narrow, at the start") << 190 << false;
        QTest::newRow("narrow, at the right end") << 190 << true;
    }
    void groupStripSpansVisibleColumns()
    {
        QFETCH(int, width);
        QFETCH(bool, scrolled);
        LoadPlan();
        FPlan->resize(width, 300);
        FPlan->show();
        QVERIFY(QTest::qWaitForWindowExposed(FPlan.get()));
        const auto& groups = FPlan->BrainGrid()->GroupCells();
        QCOMPARE(int(groups.size()), 2);
        QCOMPARE(groups[0]->Caption(), QStringLiteral("Цех 1"));
        QCOMPARE(groups[0]->toolTip(), QStringLiteral("Цех 1"));
        QScrollBar* bar = Grid()->horizontalScrollBar();
        if (scrolled) {
            QVERIFY(bar->maximum() > 0);
            bar->setValue(bar->maximum());
            QVERIFY(Grid()->columnViewportPosition(Grid()->columnAt(0)) < 0); // partly out of sight
        }
        // Where each group's visible columns are drawn, in the strip's coordinates.
        const int origin = FPlan->BrainGrid()->FirstGroupCell()->width();
        QCOMPARE(origin, Grid()->verticalHeader()->width());
        const int right = origin + Grid()->viewport()->width();
        QMap<QString, QPair<int, int>> spans;
        for (int c = 1; c < Grid()->ColCount(); ++c) {
            const int from = std::max(origin, origin + Grid()->columnViewportPosition(c - 1));
            const int to = origin + Grid()->columnViewportPosition(c - 1) + Grid()->columnWidth(c - 1);
            if (to <= origin || from >= right)
                continue;
            const QString group = c <= 2 ? QStringLiteral("Цех 1") : QStringLiteral("Цех 2");
            auto it = spans.find(group);
            if (it == spans.end())
                spans.insert(group, {from, to});
            else
                it->second = to;
        }
        QVERIFY(!spans.isEmpty());
        for (TKvBrainGroupCell* g : groups) {
            if (!spans.contains(g->Caption())) {
                QVERIFY2(!g->isVisible() || g->width() == 0, qPrintable(g->Caption()));
                continue;
            }
            QVERIFY(g->isVisible());
            const QPair<int, int> drawn(g->x(), g->x() + g->width());
            QCOMPARE(drawn, spans.value(g->Caption()));
        }
    }

    void moveCells_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("result");
        QTest::newRow("blank into 5") << QString() << "5" << "5";
        QTest::newRow("3 into 5") << "3" << "5" << "8";
        QTest::newRow("-5 into 5") << "-5" << "5" << QString();
        QTest::newRow("text counts 0") << "abc" << "5" << "5";
    }

    void moveCells()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, result);
        LoadPlan();
        Grid()->SetCells(1, 2, source);
        Grid()->SetCells(1, 3, target);
        Grid()->SetCurrent(1, 2);
        FPlan->RunMoveDown(nullptr);
        QCOMPARE(Grid()->Cells(1, 3), result);
        QCOMPARE(Grid()->Cells(1, 2), QString());
        QCOMPARE(Grid()->Row(), 3);
        QVERIFY(FPlan->Modified());
    }

    void moveStopsAtEdges_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("dir");
        QTest::newRow("left from first column") << 1 << 1 << int(diLeft);
        QTest::newRow("right from last column") << 3 << 1 << int(diRight);
        QTest::newRow("up from first row") << 1 << 1 << int(diUp);
        QTest::newRow("down from last row") << 1 << 5 << int(diDown);
    }

    void moveStopsAtEdges()
    {
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(int, dir);
        LoadPlan();
        Grid()->SetCells(col, row, QStringLiteral("4"));
        Grid()->SetCurrent(col, row);
        FPlan->BrainGrid()->MoveCell(TDirection(dir));
        QCOMPARE(Grid()->Cells(col, row), QStringLiteral("4"));
        QCOMPARE(Grid()->Col(), col);
        QCOMPARE(Grid()->Row(), row);
    }

    void moveHalf()
    {
        LoadPlan();
        Grid()->SetCells(2, 4, QStringLiteral("7"));
        Grid()->SetCells(2, 5, QStringLiteral("100"));
        Grid()->SetCurrent(2, 4);
        FPlan->RunMoveHalf(nullptr);
        QCOMPARE(Grid()->Cells(2, 4), FloatToStr(3.5));
        QCOMPARE(Grid()->Cells(2, 5), FloatToStr(3.5));
        Grid()->SetCurrent(2, 5); // last row: nothing
        FPlan->RunMoveHalf(nullptr);
        QCOMPARE(Grid()->Cells(2, 5), FloatToStr(3.5));
        Grid()->SetCells(2, 1, QStringLiteral("x"));
        Grid()->SetCurrent(2, 1);
        FPlan->RunMoveHalf(nullptr);
        QCOMPARE(Grid()->Cells(2, 2), QStringLiteral("3"));
    }

    void weekEndAuto_data()
    {
        QTest::addColumn<int>("daysPerWeek");
        QTest::addColumn<QList<int>>("marked"); // day of March 2025
        // 1 March 2025 is a Saturday, 2 March a Sunday, 7 March a Friday; the week starts on Monday.
        QTest::newRow("7") << 7 << QList<int>{};
        QTest::newRow("6") << 6 << QList<int>{2};
        QTest::newRow("5") << 5 << QList<int>{1, 2};
    }

    void weekEndAuto()
    {
        QFETCH(int, daysPerWeek);
        QFETCH(QList<int>, marked);
        Fill({{"Цех 1", "Болт", "01.03.2025", 5, ""}});
        LoadPlan();
        FPlan->DateTo = EncodeDate(2025, 3, 7);
        FPlan->BrainTree()->DaysPerWeek = daysPerWeek;
        FPlan->Refresh();
        FPlan->RunWeekEndAuto(nullptr);
        for (int day = 1; day <= 7; ++day)
            QCOMPARE(FPlan->BrainGrid()->GridCell(1, day)->DayType,
                     marked.contains(day) ? QStringLiteral("WEEKEND") : QString());
    }

    void dayTypeCommands()
    {
        LoadPlan();
        Grid()->SetCurrent(1, 4);
        FPlan->RunRepair(nullptr);
        QCOMPARE(FPlan->BrainGrid()->GridCell(1, 4)->DayType, QStringLiteral("REPAIR"));
        QCOMPARE(FPlan->BrainGrid()->GridCell(2, 4)->DayType, QString());
        FPlan->RunWorkDayLine(nullptr);
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(FPlan->BrainGrid()->GridCell(c, 4)->DayType, QStringLiteral("WORKDAY"));
    }

    void checkCells()
    {
        LoadPlan();
        Grid()->SetCells(1, 2, QStringLiteral("   "));
        Grid()->SetCells(2, 3, FloatToStr(1.25));
        QVERIFY(FPlan->BrainGrid()->ScanCellsCheck());
        QCOMPARE(FPlan->BrainGrid()->GridCell(2, 3)->Fact, 1.25);
        Grid()->SetCells(3, 3, QStringLiteral("12x"));
        QVERIFY(!FPlan->BrainGrid()->ScanCellsCheck());
    }

    // ---- saving ----

    void saveReplacesPlan()
    {
        LoadPlan();
        Grid()->SetCells(1, 2, QStringLiteral("4"));      // new
        Grid()->SetCells(1, 1, QString());                // removed
        Grid()->SetCurrent(2, 5);
        FPlan->RunRepair(nullptr);                        // blank repair day: stored with 0
        Grid()->SetCurrent(1, 5);
        FPlan->RunWorkDay(nullptr);                       // blank work day: not stored
        Grid()->SetCells(3, 3, QStringLiteral("  "));     // spaces: stored with 0
        int writes = 0, max = 0;
        FPlan->OnProcess = [&](QObject*, int cur, int m, const QString& text) {
            if (text == QStringLiteral("Запись ячеек")) {
                ++writes;
                QCOMPARE(cur, writes);
                max = m;
            }
        };
        FPlan->BrainGrid()->OnGridWrite = FPlan->OnProcess;
        FPlan->RunSaveData(nullptr);
        QCOMPARE(writes, 15);
        QCOMPARE(max, 15);
        // The records of days the grid does not show (another date form, another period) stay.
        QCOMPARE(Stored(), (QStringList{"G1|I1|01.04.2025|7|", "G1|I1|02.03.2025|4|",
                                        "G1|I1|03.03.2025|" + FloatToStr(2.5) + "|", "G1|I1|2025-03-04|9|",
                                        "G1|I2|02.03.2025|3|REPAIR", "G1|I2|05.03.2025|0|REPAIR",
                                        "G2|I3|01.03.2025|0|WEEKEND", "G2|I3|03.03.2025|0|"}));
    }

    // A plan of more than a year: the records of every shown day are replaced, in the first months
    // as in the last, and the records of days it does not show stay.
    void saveOverALongPeriod()
    {
        FDb->Execute(QStringLiteral("INSERT INTO PLAN VALUES ('Цех 1','G1','Болт','I1','02.01.2024','02.01.2024',8,'')"));
        FPlan = std::make_unique<TKvDBPlanGrid>();
        FPlan->SetDataSource(FSource.get());
        Configure(FPlan->BrainTree());
        FPlan->DateFrom = EncodeDate(2024, 1, 1);
        FPlan->DateTo = EncodeDate(2025, 3, 31);
        FPlan->Prepare();
        QCOMPARE(Grid()->RowCount(), 456 + 1);
        const int bolt = ColumnOf(QStringLiteral("Болт"));
        QCOMPARE(Grid()->Cells(0, 2), QStringLiteral("02.01.2024"));
        QCOMPARE(Grid()->Cells(bolt, 2), QStringLiteral("8"));
        Grid()->SetCells(bolt, 2, QStringLiteral("9"));
        QCOMPARE(Grid()->Cells(0, 426), QStringLiteral("01.03.2025"));
        Grid()->SetCells(bolt, 426, QString());
        FPlan->RunSaveData(nullptr);
        const QStringList stored = Stored();
        QVERIFY(stored.contains(QStringLiteral("G1|I1|02.01.2024|9|")));
        QVERIFY(!stored.join(' ').contains(QStringLiteral("G1|I1|02.01.2024|8|")));
        QVERIFY(!stored.join(' ').contains(QStringLiteral("G1|I1|01.03.2025|")));
        QVERIFY(stored.contains(QStringLiteral("G1|I1|01.04.2025|7|")));
        QVERIFY(stored.contains(QStringLiteral("G1|I1|2025-03-04|9|")));
        QCOMPARE(stored.size(), 6);
    }

    void saveKeepsOtherFilters()
    {
        FTable->SetFilter(QStringLiteral("GRP_CODE = 'G2'"));
        FTable->SetFiltered(true);
        LoadPlan();
        QCOMPARE(Grid()->ColCount(), 2);
        Grid()->SetCells(1, 5, QStringLiteral("6"));
        FPlan->RunSaveData(nullptr);
        const QStringList stored = Stored();
        QVERIFY(stored.contains(QStringLiteral("G2|I3|05.03.2025|6|")));
        QVERIFY(stored.contains(QStringLiteral("G1|I1|01.03.2025|5|")));
        QCOMPARE(stored.size(), 7); // five G1 rows kept, two G2 rows written
    }

    void saveRefusesBadCells()
    {
        TTestDialogService dialogs;
        LoadPlan();
        const QStringList before = Stored();
        Grid()->SetCells(1, 2, QStringLiteral("много"));
        Grid()->SetCells(1, 5, QStringLiteral("1"));
        dialogs.ExpectMessage(QStringLiteral("Ошибка в данных.Сохраненте остановлено."));
        FPlan->RunSaveData(nullptr);
        QCOMPARE(Stored(), before);
    }

    void saveRollsBackOnError()
    {
        TTestDialogService dialogs;
        LoadPlan();
        const QStringList before = Stored();
        FPlan->BrainTree()->DayTypeFiledName = QStringLiteral("NO_SUCH"); // the first insert fails
        dialogs.ExpectMessage(QStringLiteral("NO_SUCH"));
        FPlan->RunSaveData(nullptr);
        QCOMPARE(Stored(), before);
        QCOMPARE(Grid()->Cells(1, 1), QStringLiteral("5")); // the edits stay
        QVERIFY(!FDb->InTransaction());
    }

    void saveRefusesNonTable()
    {
        TTestDialogService dialogs;
        TQuery query;
        query.SetDatabase(FDb.get());
        query.SetSQL(QStringLiteral("SELECT * FROM PLAN"));
        FSource->SetDataSet(&query);
        LoadPlan();
        const QStringList before = Stored();
        Grid()->SetCells(1, 2, QStringLiteral("4"));
        dialogs.ExpectMessage(QStringLiteral("Несовместимость типов источника. Нужен тип TTable."));
        FPlan->RunSaveData(nullptr);
        QCOMPARE(Stored(), before);
        FSource->SetDataSet(FTable.get());
    }

    // ---- component ----

    void noDimensionsLoadsNothing()
    {
        FPlan = std::make_unique<TKvDBPlanGrid>();
        FPlan->SetDataSource(FSource.get());
        FPlan->Prepare();
        QCOMPARE(Grid()->ColCount(), 1);
        QVERIFY(!FPlan->BrainTree()->Root());
    }

    void periodFromLink()
    {
        TKvExtraLink link;
        link.OutParameters().AddMetaParameter(QStringLiteral("from"), ptInfo, QString(), QString(),
                                              QStringLiteral("01.03.2025"), QStringLiteral(" plan_begin "), snEqual);
        link.OutParameters().AddMetaParameter(QStringLiteral("to"), ptInfo, QString(), QString(),
                                              QStringLiteral("31.03.2025"), QStringLiteral("PLAN_END"), snEqual);
        link.OutParameters().AddMetaParameter(QStringLiteral("f"), ptFilter, QString(), QString(),
                                              QStringLiteral("05.03.2025"), QStringLiteral("PLAN_END"), snEqual);
        LoadPlan();
        FPlan->SetExtraLink(&link);
        FPlan->Prepare();
        QCOMPARE(Grid()->RowCount(), 32);
        QCOMPARE(Grid()->Cells(0, 31), QStringLiteral("31.03.2025"));
        // Refresh keeps the period even when the link changes.
        link.OutParameters().Items(1)->ParamValue = QStringLiteral("10.03.2025");
        FPlan->RunRefresh(nullptr);
        QCOMPARE(Grid()->RowCount(), 32);
        link.OutParameters().Items(1)->ParamValue = QStringLiteral("not a date");
        QVERIFY_THROWS_EXCEPTION(EConvertError, FPlan->Prepare());
        FPlan->SetExtraLink(nullptr);
    }

    void progressAndPublishedCommands()
    {
        LoadPlan();
        int starts = 0, ends = 0, reads = 0;
        FPlan->OnStartProgress = [&](QObject*) { ++starts; };
        FPlan->OnEndProgress = [&](QObject*) { ++ends; };
        FPlan->OnProcess = [&](QObject*, int, int max, const QString& text) {
            if (text == QStringLiteral("Заполнение ячеек")) {
                ++reads;
                QCOMPARE(max, 6);
            }
        };
        FPlan->Prepare();
        QCOMPARE(starts, 1);
        QCOMPARE(ends, 1);
        QCOMPARE(reads, 6);
        const QStringList names{"RunSaveData", "RunWeekEnd", "RunMoveHalf", "RunExport", "RunRefresh", "EditComponent"};
        for (const QString& name : names)
            QVERIFY2(TPublished<void(QObject*)>::Has(&TKvDBPlanGrid::staticMetaObject, name), qPrintable(name));
        FPlan->FormButtons();
        QCOMPARE(FPlan->Bill.Count(), 24); // 17 commands, 7 separators
        QCOMPARE(FPlan->Bill.Items(0)->Caption, QStringLiteral("Найти"));
    }

    void configPathGivesReportsFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("global");
        QTest::newRow("backslash") << "C:\\cfg\\" << "C:\\cfg\\reports";
        QTest::newRow("no backslash") << "/cfg/parameters" << "/cfg/parameters\\reports";
    }

    void configPathGivesReportsFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, global);
        TKvDBPlanGrid plan;
        plan.SetConfigPath(path);
        TKvRTFExport expected;
        expected.SetGlobalPath(global);
        QCOMPARE(plan.BrainTree()->RTFExport()->GlobalPath(), expected.GlobalPath());
    }

    // ---- export ----

    void round_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("result");
        QTest::newRow("0: 2.5") << 0 << 2.5 << 2.0;
        QTest::newRow("0: 3.5") << 0 << 3.5 << 4.0;
        QTest::newRow("-1 keeps") << -1 << 2.5 << 2.5;
        QTest::newRow("1: 0.25") << 1 << 0.25 << 0.2;
        QTest::newRow("2") << 2 << 1.234 << 1.23;
    }

    void round()
    {
        QFETCH(int, precision);
        QFETCH(double, value);
        QFETCH(double, result);
        QCOMPARE(KvBrainRound(precision, value), result);
    }

    void exportTotals_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The row totals, the column totals and the grand total are bold cells.
        QTest::newRow("rounded") << 0 << QStringList{Bold("2"), Bold("4"), Bold("6")}
                                 << QStringList{Bold(FloatToStr(2.5)), Bold(FloatToStr(3.5))};
        QTest::newRow("unrounded") << -1 << QStringList{Bold(FloatToStr(2.5)), Bold(FloatToStr(3.5)), Bold("6")}
                                   << QStringList{Bold("2"), Bold("4")};
    }

    void exportTotals()
    {
        QFETCH(int, precision);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // Item captions that are numbers count nowhere.
        Fill({{"Цех 1", "100", "01.03.2025", 2.5, "WEEKEND"}, {"Цех 1", "200", "02.03.2025", 3.5, ""}});
        LoadPlan();
        FPlan->BrainTree()->SumPrecision = precision;
        FPlan->BuildExport();
        const QString rtf = FPlan->BrainTree()->RTFExport()->BuildRTF().join(QLatin1Char('\n'));
        for (const QString& text : present)
            QVERIFY2(rtf.contains(text), qPrintable(text));
        for (const QString& text : absent)
            QVERIFY2(!rtf.contains(text), qPrintable(text));
        QVERIFY(!rtf.contains(Bold(QStringLiteral("306"))));
        QVERIFY(rtf.contains(QStringLiteral("\\cbpat2"))); // the weekend cell is yellow
        QVERIFY(rtf.contains(TKvRTFExport::ConvertText(QStringLiteral("Итого"))));
        QVERIFY(rtf.contains(TKvRTFExport::ConvertText(QStringLiteral("Номенклатура"))));
    }

    // ---- search ----

    void accept_data()
    {
        QTest::addColumn<int>("condition");
        QTest::addColumn<int>("reg");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("inside") << 0 << 0 << "abab" << "ba" << true;
        QTest::newRow("from end, also occurring earlier") << 2 << 0 << "abab" << "ab" << true;
        QTest::newRow("from end, only earlier") << 2 << 0 << "abx" << "ab" << false;
        QTest::newRow("from end") << 2 << 0 << "abcd" << "cd" << true;
        QTest::newRow("from start") << 1 << 0 << "abab" << "ab" << true;
        QTest::newRow("whole, trimmed") << 3 << 0 << " Болт " << "Болт" << true;
        QTest::newRow("case kept") << 0 << 0 << "Болт" << "болт" << false;
        QTest::newRow("case ignored") << 0 << 1 << "Болт" << "болт" << true;
    }

    void accept()
    {
        QFETCH(int, condition);
        QFETCH(int, reg);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        TKvBrainLocateManager m;
        m.Condition = condition;
        m.Register = reg;
        QCOMPARE(m.Accept(caption, text), accepted);
    }

    void repeatedSearchMovesOn()
    {
        Fill({{"Цех 1", "Болт", "01.03.2025", 1, ""}, {"Цех 1", "Гайка", "01.03.2025", 1, ""},
              {"Цех 2", "Болт М6", "01.03.2025", 1, ""}});
        LoadPlan();
        TKvBrainLocateManager* m = FPlan->LocateManager();
        m->Condition = 1;
        m->Register = 1;
        m->SearchText = QStringLiteral("бол");
        QVERIFY(m->RunFind(true, nullptr));
        QCOMPARE(Grid()->Col(), 1);
        QVERIFY(m->RunFind(false, nullptr));
        QCOMPARE(Grid()->Col(), 3);
        QVERIFY(!m->RunFind(false, nullptr));
        QCOMPARE(Grid()->Col(), 3);
    }

    void findWithoutColumns()
    {
        TTestDialogService dialogs;
        FPlan = std::make_unique<TKvDBPlanGrid>();
        dialogs.ExpectMessage(QStringLiteral("Нет ни одного поля"));
        FPlan->RunFind(nullptr);
    }
};

QTEST_MAIN(TestPlanning)
#include "tst_planning.moc"
