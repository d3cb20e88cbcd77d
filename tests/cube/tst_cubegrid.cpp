// The cube grid over a small sales cube: value cells, totals and percentages read through the
// models, header grids, scrolling, dimension bars (moves, drops, refused rebuilds, value filters)
// and the cell detail.
#include "CubeFixture.h"
#include "cube/CubeDimensions.h"
#include "cube/CubeEngine.h"
#include "cube/CubeEngineViews.h"
#include "cube/CubeGrid.h"
#include "cube/CubeGridCases.h"
#include "cube/CubeGridHeaders.h"
#include "cube/CubeSelectDimList.h"
#include "cube/CubeSelector.h"
#include "cube/CubeSource.h"
#include "framework/core/Graphics.h"
#include "framework/testsupport/MouseDrag.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QDrag>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// Region x product, one summed fact V; regions on the rows, products on the columns.
struct TGridCube {
    std::unique_ptr<TClientDataSet> Data;
    TCubeSource Source;
    TCubeEngine Engine;
    TCubeGrid Grid;

    explicit TGridCube(const QStringList& rows = {"A"}, const QStringList& cols = {"B"})
        : Data(MakeCubeDataSet({{"A", ftString, "Регион"}, {"B", ftString, "Товар"}, {"C", ftString, "Склад"},
                                {"V", ftFloat, "Сумма"}},
                               {{"Омск", "X", "s1", 10.0},
                                {"Омск", "Y", "s1", -4.0},
                                {"Москва", "X", "s2", 5.0},
                                {"Москва", "Y", "s1", 20.0},
                                {"Тверь", "X", "s2", 0.0}}))
    {
        Source.SetDataSet(Data.get());
        Source.Fields().AddField("A", cftDimension, "Регион");
        Source.Fields().AddField("B", cftDimension, "Товар");
        Source.Fields().AddField("C", cftDimension, "Склад");
        Source.Fields().AddField("V", cftCase, "Сумма");
        Engine.SetCubeSource(&Source);
        Engine.Cases().AddCase("V")->SetDisplayFormat("0.##");
        for (const QString& r : rows)
            Engine.Rows().AddName(r);
        for (const QString& c : cols)
            Engine.Cols().AddName(c);
        Grid.resize(800, 400);
        Grid.SetCubeEngine(&Engine);
        Engine.SetActive(true);
        Grid.show();
    }

    // The value grid as lines of texts joined by "|".
    QStringList Values() const
    {
        QStringList lines;
        const TCubeGridCasesModel* m = Grid.Cases()->Model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList line;
            for (int c = 0; c < m->columnCount(); ++c)
                line << m->index(r, c).data().toString();
            lines << line.join('|');
        }
        return lines;
    }
    QStringList RowHeaderTexts(int col = 0) const
    {
        QStringList out;
        for (int r = 0; r < Grid.RowHeaders()->RowCount(); ++r)
            out << Grid.RowHeaders()->CellText(col, r);
        return out;
    }
    QStringList ColHeaderTexts(int row = 0) const
    {
        QStringList out;
        for (int c = 0; c < Grid.ColHeaders()->ColCount(); ++c)
            out << Grid.ColHeaders()->CellText(c, row);
        return out;
    }
    QStringList Labels(TCubeDimensionBar* bar) const
    {
        QStringList out;
        for (const THeaderSection& s : bar->Sections())
            out << s.Text;
        return out;
    }
    // A client point on the given third (0 left, 1 middle, 2 right) of a section.
    static QPoint On(TCubeDimensionBar* bar, int section, int third)
    {
        const THeaderSection& s = bar->Sections().at(section);
        const int x = third == 0 ? s.Left + 1 : third == 1 ? s.Left + s.Width / 2 : s.Right() - 2;
        return QPoint(x, 5);
    }
    // Drags section srcSection of from and drops it at the point of to.
    static void Drop(TCubeDimensionBar* from, int srcSection, TCubeDimensionBar* to, QPoint at)
    {
        from->SetDragCellNum(srcSection);
        to->DragDrop(from, at.x(), at.y());
    }
};

} // namespace

class TstCubeGrid : public QObject {
    Q_OBJECT
private slots:
    void valuesTotalsAndColours();
    void percentModes_data();
    void percentModes();
    void percentByRowOfSeveralFacts_data();
    void percentByRowOfSeveralFacts();
    void headersAndScrolling();
    void barsFollowTheEngine();
    void dropsOnBars_data();
    void dropsOnBars();
    void dropsOnBarsByMouse_data() { dropsOnBars_data(); }
    void dropsOnBarsByMouse();
    void dropThirds_data();
    void dropThirds();
    void dropsOnTheGrid();
    void refusedRearrangementIsTakenBack();
    void valueFilter();
    void filterButtonPressesAndPictures();
    void filterDialogRepaintsTheButtons();
    void sectionBordersShowTheSizingCursor();
    void dragCursorsShowWhereTheDimensionLands();
    void valueListStaysOnScreen_data();
    void valueListStaysOnScreen();
    void autoScaleShrinksSections();
    void cellDetail();
    void columnBordersAreDragged();
    void headersFollowToTheEnd_data();
    void headersFollowToTheEnd();
    void eventsOfTheParts();
    void rowBarWithoutColumnDimensions();
};

void TstCubeGrid::valuesTotalsAndColours()
{
    TGridCube cube;
    // Rows: Москва, Омск, Тверь, total; columns: X, Y, row total. Тверь has no Y record.
    QCOMPARE(cube.Values(), QStringList({"5|20|25", "10|-4|6", "0||0", "15|16|31"}));
    const TCubeGridCasesModel* m = cube.Grid.Cases()->Model();
    QCOMPARE(m->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), ColorToQColor(TColor(COLOR_NEGATIV)));
    QCOMPARE(m->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), ColorToQColor(TColor(COLOR_POSITIV)));
    const QColor total = ColorToQColor(clInfoBk, cube.Grid.Cases()->palette());
    QCOMPARE(m->index(3, 0).data(Qt::BackgroundRole).value<QColor>(), total);
    QCOMPARE(m->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), total);
    QVERIFY(m->index(0, 0).data(Qt::BackgroundRole).value<QColor>() != total);
    QCOMPARE(cube.Grid.Cases()->HintAt(0, 0), QString("Сумма = 5"));
    QCOMPARE(cube.Grid.Cases()->VisibleCaseCount(), 1);

    // Without an active engine everything shrinks to one empty cell.
    cube.Engine.Clear();
    QCOMPARE(cube.Values(), QStringList({""}));
    QCOMPARE(cube.Grid.Cases()->CellByType(0, 0, csmValues), 0.0);
}

void TstCubeGrid::percentModes_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("by column") << int(csmPercentByCol)
                               << QStringList({"33,33%|125%|80,65%", "66,67%|-25%|19,35%", "0%||0%",
                                               "100%|100%|100%"});
    // Тверь's row total is 0: its percentages are 0.
    QTest::newRow("by row") << int(csmPercentByRow)
                            << QStringList({"20%|80%|100%", "166,67%|-66,67%|100%", "0%||0%",
                                            "48,39%|51,61%|100%"});
}

void TstCubeGrid::percentModes()
{
    QFETCH(int, method);
    QFETCH(QStringList, values);
    TGridCube cube;
    cube.Grid.SetCaseShowAs(TCubeGridCasesShowMethod(method));
    QCOMPARE(cube.Values(), values);
    cube.Grid.SetCaseShowAs(csmValues);
    QCOMPARE(cube.Values().first(), QString("5|20|25"));
}

// With several facts each column is divided by the row total of its own fact.
void TstCubeGrid::percentByRowOfSeveralFacts_data()
{
    QTest::addColumn<QList<int>>("facts"); // aggregations after the sum
    QTest::addColumn<QString>("moscow");
    // Москва: X 5, Y 20; sums 5, 20 (25); counts 1, 1 (2); maxima 5, 20 (20).
    QTest::newRow("sum, count") << QList<int>{atCount} << "20%|50%|80%|50%|100%|100%";
    QTest::newRow("sum, count, max") << QList<int>{atCount, atMax} << "20%|50%|25%|80%|50%|100%|100%|100%|100%";
}

void TstCubeGrid::percentByRowOfSeveralFacts()
{
    QFETCH(QList<int>, facts);
    QFETCH(QString, moscow);
    TGridCube cube;
    for (int a : facts)
        cube.Engine.Cases().AddCase("V", TAggregationType(a));
    cube.Engine.Build();
    QCOMPARE(cube.Grid.Cases()->VisibleCaseCount(), 1 + facts.size());
    cube.Grid.SetCaseShowAs(csmPercentByRow);
    QCOMPARE(cube.Values().first(), moscow);
}

void TstCubeGrid::headersAndScrolling()
{
    TGridCube cube({"A", "C"}, {"B"});
    // Row headers: region groups, each followed by its subtotal row; the group title only on the
    // first row of its group.
    const QStringList outer = cube.RowHeaderTexts(0);
    QCOMPARE(outer.first(), QString("Москва"));
    QCOMPARE(outer.at(1), QString());
    QCOMPARE(cube.ColHeaderTexts(0).mid(0, 2), QStringList({"X", "Y"}));
    QCOMPARE(cube.Grid.RowHeaders()->ColCount(), 2);
    QCOMPARE(cube.Grid.Cases()->RowCount(), cube.Grid.RowHeaders()->RowCount());

    // Scrolling the value grid scrolls the row headers; a group continued from above shows its
    // title and the "continued" icon on the first visible row.
    cube.Grid.resize(800, 120);
    QApplication::processEvents();
    cube.Grid.Cases()->verticalScrollBar()->setValue(1);
    QCOMPARE(cube.Grid.RowHeaders()->TopRow(), 1);
    QCOMPARE(cube.Grid.RowHeaders()->CellText(0, 1), QString("Москва"));
    QCOMPARE(cube.Grid.RowHeaders()->CellIcon(0, 1), 6);

    // The available bar disappears when every dimension is in use.
    QVERIFY(cube.Grid.AvailableDimensions()->height() == 0);
    cube.Engine.Rows().Clear();
    cube.Engine.Rows().AddName("A");
    cube.Engine.SetActive(true);
    QCOMPARE(cube.Grid.AvailableDimensions()->height(), cube.Grid.DefaultRowHeight());
}

void TstCubeGrid::barsFollowTheEngine()
{
    TGridCube cube;
    QCOMPARE(cube.Labels(cube.Grid.RowDimensions()), QStringList({"Регион"}));
    QCOMPARE(cube.Labels(cube.Grid.ColDimensions()), QStringList({"Товар"}));
    QCOMPARE(cube.Labels(cube.Grid.AvailableDimensions()), QStringList({"Склад"}));
    TCubeDimensionBar* bar = cube.Grid.ColDimensions();
    const QPoint p = TGridCube::On(bar, 0, 1);
    QCOMPARE(bar->GetSectionNo(p.x(), p.y()), 0);
    QCOMPARE(bar->GetSectionNo(-1, 5), -1);
    QCOMPARE(bar->GetDropPosition(TGridCube::On(bar, 0, 0).x(), 5), dpLeft);
    QCOMPARE(bar->GetDropPosition(p.x(), 5), dpCenter);
    QCOMPARE(bar->GetDropPosition(TGridCube::On(bar, 0, 2).x(), 5), dpRight);
    QVERIFY(bar->IsButtonEnter(bar->Sections().at(0).Right() - 12, 5));
    QVERIFY(!bar->IsButtonEnter(bar->Sections().at(0).Right() - 12, 0));
}

void TstCubeGrid::dropsOnBars_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("from"); // bar: R, C, U
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("target"); // -1: empty bar space
    QTest::addColumn<int>("third");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::addColumn<QStringList>("colsAfter");

    QTest::newRow("available before row") << QStringList{"A"} << "U" << 0 << "R" << 0 << 0
                                          << QStringList{"C", "A"} << QStringList{"B"};
    QTest::newRow("available after row") << QStringList{"A"} << "U" << 0 << "R" << 0 << 2
                                         << QStringList{"A", "C"} << QStringList{"B"};
    QTest::newRow("available swaps with row") << QStringList{"A"} << "U" << 0 << "R" << 0 << 1
                                              << QStringList{"C"} << QStringList{"B"};
    QTest::newRow("row appended to columns") << QStringList{"A", "C"} << "R" << 1 << "C" << -1 << 0
                                             << QStringList{"A"} << QStringList{"B", "C"};
    QTest::newRow("rows reordered") << QStringList{"A", "C"} << "R" << 1 << "R" << 0 << 0
                                    << QStringList{"C", "A"} << QStringList{"B"};
    QTest::newRow("row swapped with column") << QStringList{"A"} << "R" << 0 << "C" << 0 << 1
                                             << QStringList{"B"} << QStringList{"A"};
    QTest::newRow("row out of the cube") << QStringList{"A", "C"} << "R" << 0 << "U" << -1 << 0
                                         << QStringList{"C"} << QStringList{"B"};
}

void TstCubeGrid::dropsOnBars()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, from);
    QFETCH(int, section);
    QFETCH(QString, to);
    QFETCH(int, target);
    QFETCH(int, third);
    QFETCH(QStringList, rowsAfter);
    QFETCH(QStringList, colsAfter);
    TGridCube cube(rows);
    const auto bar = [&](const QString& k) {
        return k == "R" ? cube.Grid.RowDimensions() : k == "C" ? cube.Grid.ColDimensions()
                                                               : cube.Grid.AvailableDimensions();
    };
    TCubeDimensionBar* dst = bar(to);
    QVERIFY2(target < dst->Sections().size(), qPrintable(cube.Labels(dst).join(',')));
    const QPoint at = target < 0 ? QPoint(dst->width() - 1, 5) : TGridCube::On(dst, target, third);
    TGridCube::Drop(bar(from), section, dst, at);
    QCOMPARE(cube.Engine.Rows().Names(), rowsAfter);
    QCOMPARE(cube.Engine.Cols().Names(), colsAfter);
    QVERIFY(cube.Engine.Active());
    // The bars show the new arrangement.
    QCOMPARE(cube.Grid.RowDimensions()->FieldCount(), rowsAfter.size());
    QCOMPARE(cube.Grid.ColDimensions()->FieldCount(), colsAfter.size());
}

// The same drops made with the mouse: the section pressed, dragged over the target and released.
void TstCubeGrid::dropsOnBarsByMouse()
{
    if (!KvPlatformDrags())
        QSKIP("the platform carries no drags (run on Xvfb)");
    QFETCH(QStringList, rows);
    QFETCH(QString, from);
    QFETCH(int, section);
    QFETCH(QString, to);
    QFETCH(int, target);
    QFETCH(int, third);
    QFETCH(QStringList, rowsAfter);
    QFETCH(QStringList, colsAfter);
    TGridCube cube(rows);
    QVERIFY(QTest::qWaitForWindowExposed(&cube.Grid));
    const auto bar = [&](const QString& k) {
        return k == "R" ? cube.Grid.RowDimensions() : k == "C" ? cube.Grid.ColDimensions()
                                                               : cube.Grid.AvailableDimensions();
    };
    TCubeDimensionBar* src = bar(from);
    QWidget* dst = bar(to);
    // The bar's free room well inside its edge, where the pointer is over the bar itself.
    QPoint at = target < 0 ? QPoint(dst->width() - 8, dst->height() / 2) : TGridCube::On(bar(to), target, third);
    if (to == "U" && dst->height() == 0) {
        // With every dimension in the cube the bar of the others takes no room: the user takes a
        // dimension out of the cube over the corner above the row bar, which has room once the
        // column headers carry a row of fact captions.
        cube.Engine.Cases().AddCase("V", atCount);
        cube.Engine.Build();
        QApplication::processEvents();
        dst = cube.Grid.CornerPanel();
        at = QPoint(5, 5);
        QVERIFY2(!dst->childAt(at) && dst->rect().contains(at),
                 qPrintable(QStringLiteral("corner %1 x %2").arg(dst->width()).arg(dst->height())));
    }
    KvMouseDrag(src, TGridCube::On(src, section, 1), at, dst);
    QCOMPARE(cube.Engine.Rows().Names(), rowsAfter);
    QCOMPARE(cube.Engine.Cols().Names(), colsAfter);
    QVERIFY(cube.Engine.Active());
}

// Where on a section a drop lands: the first third (up to w div 3) before it, the middle on it,
// from w * 2 div 3 after it; the section's width is made not divisible by 3.
void TstCubeGrid::dropThirds_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("at"); // the offset from the section's left edge
    QTest::addColumn<int>("position");
    for (int w : {100, 101}) {
        const QString tag = QString::number(w) + QStringLiteral(" px, ");
        QTest::newRow(qPrintable(tag + "left edge")) << w << "0" << int(dpLeft);
        QTest::newRow(qPrintable(tag + "w/3")) << w << "w/3" << int(dpLeft);
        QTest::newRow(qPrintable(tag + "w/3 + 1")) << w << "w/3+1" << int(dpCenter);
        QTest::newRow(qPrintable(tag + "2w/3 - 1")) << w << "2w/3-1" << int(dpCenter);
        QTest::newRow(qPrintable(tag + "2w/3")) << w << "2w/3" << int(dpRight);
        QTest::newRow(qPrintable(tag + "right edge")) << w << "w-1" << int(dpRight);
    }
}

void TstCubeGrid::dropThirds()
{
    QFETCH(int, width);
    QFETCH(QString, at);
    QFETCH(int, position);
    TGridCube cube({"A", "C"});
    TCubeDimensionBar* bar = cube.Grid.RowDimensions();
    bar->ResizeSection(0, width);
    const THeaderSection& s = bar->Sections().at(0);
    QCOMPARE(s.Width, width);
    const QMap<QString, int> offsets{{"0", 0}, {"w/3", width / 3}, {"w/3+1", width / 3 + 1},
                                     {"2w/3-1", width * 2 / 3 - 1}, {"2w/3", width * 2 / 3}, {"w-1", width - 1}};
    QCOMPARE(int(bar->GetDropPosition(s.Left + offsets.value(at), 5)), position);
}

void TstCubeGrid::dropsOnTheGrid()
{
    TGridCube cube({"A"}, {});
    TCubeDimensionBar* rowsBar = cube.Grid.RowDimensions();
    TCubeDimensionBar* unused = cube.Grid.AvailableDimensions();

    // A section dragged onto itself is refused; onto its neighbour third accepted.
    rowsBar->SetDragCellNum(0);
    QVERIFY(!rowsBar->DragOver(rowsBar, TGridCube::On(rowsBar, 0, 1).x(), 5));
    QVERIFY(unused->DragOver(rowsBar, TGridCube::On(unused, 0, 1).x(), 5));
    QCOMPARE(rowsBar->DragCursor(), int(crSwapDim));

    // The only row dimension stays while there is no column dimension.
    QVERIFY(cube.Grid.CornerDragOver(rowsBar));
    cube.Grid.CornerDragDrop(rowsBar);
    QCOMPARE(cube.Engine.Rows().Names(), QStringList{"A"});

    // The column headers take a dimension while the column side is empty.
    unused->SetDragCellNum(0); // "B"
    QVERIFY(cube.Grid.ColHeadersDragOver(unused));
    cube.Grid.ColHeadersDragDrop(unused);
    QCOMPARE(cube.Engine.Cols().Names(), QStringList{"B"});
    QVERIFY(!cube.Grid.ColHeadersDragOver(unused));
    unused->SetDragCellNum(0);
    cube.Grid.ColHeadersDragDrop(unused);
    QCOMPARE(cube.Engine.Cols().Names(), QStringList{"B"});
    QCOMPARE(cube.Engine.Rows().Names(), QStringList{"A"});

    // With a column dimension the last row dimension can leave.
    rowsBar->SetDragCellNum(0);
    cube.Grid.CornerDragDrop(rowsBar);
    QCOMPARE(cube.Engine.Rows().Names(), QStringList());
    QVERIFY(cube.Engine.Active());
}

void TstCubeGrid::refusedRearrangementIsTakenBack()
{
    TGridCube cube;
    cube.Engine.BeforeBuild = [&](QObject*) {
        if (cube.Engine.Cols().Names().contains("C"))
            throw ECubeError("refused");
    };
    TGridCube::Drop(cube.Grid.AvailableDimensions(), 0, cube.Grid.ColDimensions(),
                    TGridCube::On(cube.Grid.ColDimensions(), 0, 1));
    QCOMPARE(cube.Engine.Cols().Names(), QStringList{"B"});
    QCOMPARE(cube.Engine.Rows().Names(), QStringList{"A"});
    QVERIFY(cube.Engine.Active());
    QCOMPARE(cube.Values().last(), QString("15|16|31"));
}

void TstCubeGrid::valueFilter()
{
    TGridCube cube;
    TCubeDimensionBar* bar = cube.Grid.RowDimensions();
    bar->DoFiltration(0);
    TfrmCubeSelectDimList* list = TCubeDimensionBar::FiltrationWindow();
    QVERIFY(list && list->isVisible());
    QCOMPARE(list->Count(), 3);
    QCOMPARE(list->CheckedValues(), QStringList({"Москва", "Омск", "Тверь"}));
    QVERIFY(list->width() >= 150);

    // Cancel changes nothing.
    list->SetChecked(1, false);
    list->btnCancel()->click();
    QVERIFY(!list->isVisible());
    QCOMPARE(cube.Engine.DimensionFilters().Count(), 0);

    // OK without Омск: the rows and totals follow.
    bar->DoFiltration(0);
    list = TCubeDimensionBar::FiltrationWindow();
    list->SetChecked(1, false);
    list->btnOk()->click();
    QCOMPARE(cube.Values(), QStringList({"5|20|25", "0||0", "5|20|25"}));
    QCOMPARE(bar->ButtonImageIndex(0), 2);

    // The list remembers the filter; keypad + ticks all, Enter applies: the filter goes.
    bar->DoFiltration(0);
    list = TCubeDimensionBar::FiltrationWindow();
    QCOMPARE(list->CheckedValues(), QStringList({"Москва", "Тверь"}));
    QTest::keyClick(list->clbDimensions(), Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(list->clbDimensions(), Qt::Key_Return);
    QCOMPARE(cube.Engine.DimensionFilters().Count(), 0);
    QCOMPARE(cube.Values().last(), QString("15|16|31"));
    QCOMPARE(bar->ButtonImageIndex(0), 0);

    // Keypad * inverts, Esc cancels.
    bar->DoFiltration(0);
    list = TCubeDimensionBar::FiltrationWindow();
    QTest::keyClick(list->clbDimensions(), Qt::Key_Asterisk, Qt::KeypadModifier);
    QCOMPARE(list->CheckedValues(), QStringList());
    QTest::keyClick(list->clbDimensions(), Qt::Key_Escape);
    QCOMPARE(cube.Engine.DimensionFilters().Count(), 0);
}

namespace {

// A click of the left button as the window system delivers it: through the widget's window, so
// that an open pop-up sees it first.
void WindowClick(QWidget* AWidget, QPoint AAt)
{
    QWindow* window = AWidget->window()->windowHandle();
    const QPoint at = window->mapFromGlobal(AWidget->mapToGlobal(AAt));
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

// The section whose value list shows, -1 when none does.
int ShownList()
{
    TfrmCubeSelectDimList* list = TCubeDimensionBar::FiltrationWindow();
    return list && list->isVisible() ? list->Index() : -1;
}

} // namespace

// A press on the filter button of the open list closes it and opens nothing, however long after
// its opening it comes; the next press opens it again. Another section's button opens that
// section's list; a press elsewhere closes the list and reaches what it was made on.
void TstCubeGrid::filterButtonPressesAndPictures()
{
    TGridCube cube({"A"}, {"B", "C"});
    QVERIFY(QTest::qWaitForWindowExposed(&cube.Grid));
    TCubeDimensionBar* bar = cube.Grid.ColDimensions();
    const auto button = [&](int section) { return QPoint(bar->Sections().at(section).Right() - 12, 5); };
    WindowClick(bar, button(0));
    QCOMPARE(ShownList(), 0);
    for (int i = 0; i < 3; ++i) {
        WindowClick(bar, button(0));
        QCOMPARE(ShownList(), -1);
        WindowClick(bar, button(0));
        QCOMPARE(ShownList(), 0);
    }
    WindowClick(bar, button(1));
    QCOMPARE(ShownList(), 1);
    // (The value cell below the first section, clear of the list.)
    TCubeGridCases* cases = cube.Grid.Cases();
    cases->setCurrentIndex(cases->Model()->index(0, 1));
    WindowClick(cases->viewport(), QPoint(cases->columnViewportPosition(0) + 5, cases->rowViewportPosition(2) + 5));
    QCOMPARE(ShownList(), -1);
    QCOMPARE(cases->Col(), 0);
    QCOMPARE(cases->Row(), 2);
    QCOMPARE(cube.Engine.DimensionFilters().Count(), 0);
    // A list closed by a press elsewhere opens with the next press on its button.
    WindowClick(bar, button(1));
    QCOMPARE(ShownList(), 1);
    TCubeDimensionBar::FiltrationWindow()->btnCancel()->click();
    QCOMPARE(ShownList(), -1);

    // Hovering the button of a filtered dimension shows the filtered hover picture.
    cube.Engine.SetLimitByDimension("B", {"X"});
    cube.Engine.SetActive(true);
    QTest::mouseMove(bar, button(0));
    QCOMPARE(bar->ButtonImageIndex(0), 3);
    QCOMPARE(bar->ButtonImageIndex(1), 0);
    QCOMPARE(bar->toolTip(), QString("Товар (1 из 2)"));
}

// After OK in the filter dialog the filter buttons on the screen show the filters at once, not
// once the pointer has passed over them: what the screen shows is what the bar paints now.
void TstCubeGrid::filterDialogRepaintsTheButtons()
{
    TGridCube cube({"A"}, {"B"});
    QVERIFY(QTest::qWaitForWindowExposed(&cube.Grid));
    TCubeDimensionBar* bar = cube.Grid.ColDimensions();
    const THeaderSection section = bar->Sections().at(0);
    const QRect box(section.Right() - 21, 1, 19, bar->height() - 2);
    auto onScreen = [&] {
        QApplication::processEvents();
        const QPoint at = bar->mapTo(bar->window(), box.topLeft());
        return cube.Grid.screen()
            ->grabWindow(bar->window()->winId(), at.x(), at.y(), box.width(), box.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    auto painted = [&] { return bar->grab(box).toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage before = onScreen();
    QVERIFY(!before.isNull());
    QCOMPARE(before, painted());
    TTestDialogService dialogs;
    dialogs.ExpectModal("frmCubeSelector", [](QDialog* d) {
        auto* f = static_cast<TfrmCubeSelector*>(d);
        f->show();
        if (!QTest::qWaitForWindowExposed(f))
            return int(mrCancel);
        // Товар, the second dimension: Space on its first value unticks it.
        auto* rows = KvChild<QTreeWidget>(f, "ListView");
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->topLevelItem(2)).center());
        QListWidget* values = f->CurrentCheckList();
        values->setFocus();
        values->setCurrentRow(0);
        QTest::keyClick(values, Qt::Key_Space);
        QTest::mouseClick(KvChild<QPushButton>(f, "btnOk"), Qt::LeftButton);
        return d->result();
    });
    TCubeSelectorDialog dlg;
    dlg.SetCubeEngine(&cube.Engine);
    QVERIFY(dlg.Execute());
    QCOMPARE(dialogs.Pending(), 0);
    QCOMPARE(cube.Engine.DimensionFilters().Count(), 1);
    QCOMPARE(bar->ButtonImageIndex(0), 2);
    const QImage after = onScreen();
    QVERIFY(after != before);
    QCOMPARE(after, painted());
}

// The border of a row-bar section shows the sizing pointer and drags the section's width; inside
// a section, and on the column bar whose sections keep their widths, the pointer stays plain.
void TstCubeGrid::sectionBordersShowTheSizingCursor()
{
    TGridCube cube({"A", "C"}, {"B"});
    QVERIFY(QTest::qWaitForWindowExposed(&cube.Grid));
    TCubeDimensionBar* rows = cube.Grid.RowDimensions();
    const THeaderSection first = rows->Sections().at(0);
    QTest::mouseMove(rows, QPoint(first.Left + first.Width / 2, 10));
    QVERIFY(rows->cursor().shape() != Qt::SplitHCursor);
    const QPoint border(first.Right() - 2, 10);
    QTest::mouseMove(rows, border);
    QCOMPARE(rows->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(rows, Qt::LeftButton, {}, border);
    QTest::mouseMove(rows, border + QPoint(12, 0));
    QTest::mouseMove(rows, border + QPoint(25, 0));
    QTest::mouseRelease(rows, Qt::LeftButton, {}, border + QPoint(25, 0));
    QCOMPARE(rows->Sections().at(0).Width, first.Width + 25);
    QTest::mouseMove(rows, QPoint(rows->Sections().at(1).Left + rows->Sections().at(1).Width / 2, 10));
    QVERIFY(rows->cursor().shape() != Qt::SplitHCursor);
    TCubeDimensionBar* cols = cube.Grid.ColDimensions();
    QTest::mouseMove(cols, QPoint(cols->Sections().at(0).Right() - 2, 10));
    QVERIFY(cols->cursor().shape() != Qt::SplitHCursor);
}

// While a dimension is dragged over a section the pointer shows where it lands: before the
// section over its left third, in its place over the middle, after it over the right third.
void TstCubeGrid::dragCursorsShowWhereTheDimensionLands()
{
    if (!KvPlatformDrags())
        QSKIP("the platform carries no drags (run on Xvfb)");
    TGridCube cube({"A"}, {"B", "C"});
    QVERIFY(QTest::qWaitForWindowExposed(&cube.Grid));
    TCubeDimensionBar* rows = cube.Grid.RowDimensions();
    TCubeDimensionBar* cols = cube.Grid.ColDimensions();
    auto pointer = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        if (!c || c->pixmap().isNull())
            return QStringLiteral("other");
        const QImage shown = c->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        for (const auto& [cursor, name] : {std::pair{int(crLeftDim), "before"}, std::pair{int(crSwapDim), "swap"},
                                           std::pair{int(crRightDim), "after"}})
            if (shown == CubeDimensionCursorPicture(cursor).toImage().convertToFormat(QImage::Format_ARGB32))
                return QString::fromLatin1(name);
        return QStringLiteral("other");
    };
    const QPoint from = TGridCube::On(rows, 0, 1);
    QStringList seen;
    bool released = false;
    std::function<void()> inside = [&] {
        if (cube.Grid.findChildren<QDrag*>().isEmpty()) {
            QTimer::singleShot(10, inside);
            return;
        }
        for (int third : {0, 1, 2, 1}) {
            const QPoint at = TGridCube::On(cols, 1, third);
            QTest::mouseMove(cols, at + QPoint(0, 2));
            QTest::mouseMove(cols, at);
            seen << pointer();
        }
        // Released where the pointer says "swap", the dimension takes the section's place.
        QTest::mouseRelease(cols, Qt::LeftButton, {}, TGridCube::On(cols, 1, 1));
        released = true;
    };
    QTimer::singleShot(10, inside);
    QTest::mousePress(rows, Qt::LeftButton, {}, from);
    const int distance = QApplication::startDragDistance();
    for (int i = 1; i <= 3 && !released; ++i)
        QTest::mouseMove(rows, from + QPoint(0, distance / 2 * i + 1));
    QTRY_VERIFY_WITH_TIMEOUT(released, 10000);
    QCOMPARE(seen, (QStringList{"before", "swap", "after", "swap"}));
    QCOMPARE(cube.Engine.Rows().Names(), QStringList{"C"});
    QCOMPARE(cube.Engine.Cols().Names(), (QStringList{"B", "A"}));
}

// The user moves the window to the screen's right edge, where only the first row dimension's section
// still shows, and clicks its filter button: the list lies whole on the screen next to the bar, at the
// section's left or, with no room there, against the screen's right edge; under the bar, or above it
// when the window stands low on the screen. On a desktop the window manager answers the move later
// (and may shift the window by its frame): the user clicks where the button shows once the window
// stands still there, and looks at the list where the X server shows it.
void TstCubeGrid::valueListStaysOnScreen_data()
{
    QTest::addColumn<bool>("low");
    QTest::newRow("top of the screen") << false;
    QTest::newRow("bottom of the screen") << true;
}

void TstCubeGrid::valueListStaysOnScreen()
{
    QFETCH(bool, low);
    TGridCube cube;
    QVERIFY(QTest::qWaitForWindowExposed(&cube.Grid));
    TCubeDimensionBar* bar = cube.Grid.RowDimensions();
    const THeaderSection s = bar->Sections().at(0);
    const QRect screen = cube.Grid.screen()->geometry();
    const QPoint barAt = bar->mapTo(&cube.Grid, QPoint(s.Right(), 0));
    // Low: the bar's bottom 40 pixels above the screen's, less than the list's height.
    cube.Grid.move(screen.right() + 1 - barAt.x() - 10, low ? screen.bottom() + 1 - 40 - barAt.y() - bar->height() : 0);
    const QPoint button(s.Right() - 14, bar->height() / 2);
    QTRY_VERIFY_WITH_TIMEOUT(cube.Grid.x() > screen.center().x() && (cube.Grid.y() > screen.center().y()) == low
                                 && screen.contains(bar->mapToGlobal(button))
                                 && cube.Grid.windowHandle()->geometry().topLeft() == cube.Grid.geometry().topLeft(),
                             10000);
    QTest::mouseClick(bar, Qt::LeftButton, {}, button);
    TfrmCubeSelectDimList* list = TCubeDimensionBar::FiltrationWindow();
    QVERIFY(list);
    QTRY_VERIFY(list->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(list));
    const QPoint under = bar->mapToGlobal(QPoint(s.Left, bar->height()));
    const QRect shown = list->windowHandle()->geometry();
    QVERIFY2(screen.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y())
                                                   .arg(shown.width()).arg(shown.height())));
    QVERIFY(shown.width() >= 150);
    if (low)
        QCOMPARE(shown.bottom() + 1, bar->mapToGlobal(QPoint(0, 0)).y());
    else
        QCOMPARE(shown.top(), under.y());
    QCOMPARE(shown.left(), qMin(under.x(), screen.right() + 1 - shown.width()));
    QCOMPARE(shown.right(), screen.right()); // the section's 150 pixels are not there
    QTest::mouseClick(list->btnCancel(), Qt::LeftButton);
    QTRY_VERIFY(!list->isVisible());
}

void TstCubeGrid::autoScaleShrinksSections()
{
    TGridCube cube({"A"}, {"B", "C"});
    TCubeDimensionBar* bar = cube.Grid.ColDimensions();
    const int w0 = bar->CalcSectionWidth(0);
    const int w1 = bar->CalcSectionWidth(1);
    // Narrower than natural: proportional; wider: natural widths.
    bar->setFixedWidth((w0 + w1) / 2);
    bar->ScaleSections();
    QVERIFY(qAbs(bar->Sections().at(0).Width - w0 / 2) <= 1);
    QVERIFY(qAbs(bar->Sections().at(1).Width - w1 / 2) <= 1);
    bar->setFixedWidth((w0 + w1) * 3);
    bar->ScaleSections();
    QCOMPARE(bar->Sections().at(0).Width, w0);
    QCOMPARE(bar->Sections().at(1).Width, w1);
    QCOMPARE(bar->Sections().at(1).Left, w0);
}

void TstCubeGrid::cellDetail()
{
    TGridCube cube;
    QList<int> percents;
    QStringList captions;
    cube.Grid.OnPercentCellDetail = [&](QObject*, int p, const QString& caption) {
        percents << p;
        captions << caption;
    };
    // Омск, row total: two records.
    cube.Grid.Cases()->setCurrentIndex(cube.Grid.Cases()->Model()->index(1, 2));
    cube.Grid.DoCellDetail();
    TClientDataSet* d = cube.Grid.CellDetail();
    QCOMPARE(d->objectName(), QString("Cell_Detail"));
    QCOMPARE(d->RecordCount(), 2);
    QCOMPARE(d->FieldByName("A")->AsString(), QString("Омск"));
    QCOMPARE(d->FieldByName("A")->DisplayLabel(), QString("Регион"));
    QCOMPARE(d->FieldByName("V")->AsFloat(), 10.0);
    QCOMPARE(percents, QList<int>({0, 50}));
    QCOMPARE(captions.first(), QString("Детализация ячейки"));

    // An empty cell gives an empty data set; ClearDetail empties it.
    cube.Grid.Cases()->setCurrentIndex(cube.Grid.Cases()->Model()->index(2, 1));
    cube.Grid.DoCellDetail();
    QCOMPARE(d->RecordCount(), 0);
    cube.Grid.Cases()->setCurrentIndex(cube.Grid.Cases()->Model()->index(3, 2));
    cube.Grid.DoCellDetail();
    QCOMPARE(d->RecordCount(), 5);
    cube.Grid.ClearDetail();
    QCOMPARE(d->RecordCount(), 0);
}

namespace {

// The user drags the right border of column ACol of the column headers by ADx pixels.
void DragBorder(TCubeGridHeader* AHeaders, int ACol, int ADx)
{
    QWidget* vp = AHeaders->viewport();
    const QPoint at(AHeaders->columnViewportPosition(ACol) + AHeaders->columnWidth(ACol) - 1, vp->height() / 2);
    QTest::mouseMove(vp, at);
    QCOMPARE(vp->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(vp, Qt::LeftButton, {}, at);
    QTest::mouseMove(vp, at + QPoint(ADx / 2, 0));
    QTest::mouseMove(vp, at + QPoint(ADx, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, at + QPoint(ADx, 0));
}

// The row headers stand beside their value rows and the column headers over their value
// columns, the last ones whole.
QString HeadersOffValues(const TCubeGrid& grid)
{
    const TCubeGridHeader* cols = grid.ColHeaders();
    const TCubeGridHeader* rows = grid.RowHeaders();
    const TCubeGridCases* cases = grid.Cases();
    if (cols->LeftCol() != cases->LeftCol())
        return QStringLiteral("left column %1 over %2").arg(cols->LeftCol()).arg(cases->LeftCol());
    if (rows->TopRow() != cases->TopRow())
        return QStringLiteral("top row %1 beside %2").arg(rows->TopRow()).arg(cases->TopRow());
    for (int c = cases->LeftCol(); c < cases->ColCount(); ++c)
        if (cols->columnViewportPosition(c) != cases->columnViewportPosition(c) || cols->columnWidth(c) != cases->columnWidth(c))
            return QStringLiteral("column %1 at %2 over %3").arg(c).arg(cols->columnViewportPosition(c)).arg(cases->columnViewportPosition(c));
    for (int r = cases->TopRow(); r < cases->RowCount(); ++r)
        if (rows->rowViewportPosition(r) != cases->rowViewportPosition(r))
            return QStringLiteral("row %1 at %2 beside %3").arg(r).arg(rows->rowViewportPosition(r)).arg(cases->rowViewportPosition(r));
    const int last = cases->ColCount() - 1;
    if (cases->columnViewportPosition(last) + cases->columnWidth(last) <= cases->viewport()->width()
        && cols->columnViewportPosition(last) + cols->columnWidth(last) > cols->viewport()->width())
        return QStringLiteral("last column header cut");
    return QString();
}

// Regions x (product, warehouse): many narrow value columns in a small window with both scroll bars.
struct TWideCube {
    std::unique_ptr<TClientDataSet> Data;
    TCubeSource Source;
    TCubeEngine Engine;
    TCubeGrid Grid;
    explicit TWideCube(int AWidth)
    {
        QList<QVariantList> rows;
        for (int p = 0; p < 6; ++p)
            for (const char* region : {"Омск", "Тверь", "Москва", "Псков", "Тула"})
                rows << QVariantList{QString::fromUtf8(region), QStringLiteral("Товар %1").arg(p), QStringLiteral("s%1").arg(p % 2),
                                     2737.5 + p, 1.0};
        Data = MakeCubeDataSet({{"R", ftString, "Регион"}, {"P", ftString, "Товар"}, {"S", ftString, "Склад"},
                                {"V", ftFloat, "Сумма"}, {"Q", ftFloat, "Количество"}},
                               rows);
        Source.SetDataSet(Data.get());
        Source.Fields().AddField("R", cftDimension, "Регион");
        Source.Fields().AddField("P", cftDimension, "Товар");
        Source.Fields().AddField("S", cftDimension, "Склад");
        Source.Fields().AddField("V", cftCase, "Сумма");
        Source.Fields().AddField("Q", cftCase, "Количество");
        Engine.SetCubeSource(&Source);
        Engine.Cases().AddCase("Q")->SetDisplayFormat("0");
        Engine.Cases().AddCase("V")->SetDisplayFormat("# ##0.00");
        Engine.Rows().AddName("R");
        Engine.Cols().AddName("P");
        Grid.resize(AWidth, 190);
        Grid.SetCubeEngine(&Engine);
        Engine.SetActive(true);
        Grid.show();
    }
};

} // namespace

// Value columns start at the default width; the user sizes a column by dragging its border in the
// column headers, and the values under it follow; a rebuild keeps the width.
void TstCubeGrid::columnBordersAreDragged()
{
    TGridCube cube({"A"}, {"B", "C"});
    QVERIFY(QTest::qWaitForWindowExposed(&cube.Grid));
    TCubeGridHeader* heads = cube.Grid.ColHeaders();
    TCubeGridCases* cases = cube.Grid.Cases();
    QCOMPARE(cube.Grid.DefaultColWidth(), 60);
    QVERIFY(cases->ColCount() > 3);
    // The default width, or the width the captions need in the grid's (dimension) font.
    for (int c = 0; c < cases->ColCount(); ++c) {
        QVERIFY(heads->columnWidth(c) >= 60);
        QCOMPARE(cases->columnWidth(c), heads->columnWidth(c));
    }
    const int w = heads->columnWidth(0);
    const int w1 = heads->columnWidth(1);
    DragBorder(heads, 1, 37);
    QCOMPARE(heads->columnWidth(1), w1 + 37);
    QCOMPARE(cases->columnWidth(1), w1 + 37);
    QCOMPARE(cases->columnWidth(0), w);
    DragBorder(heads, 0, -20);
    QCOMPARE(cases->columnWidth(0), w - 20);
    QCOMPARE(cases->columnViewportPosition(1), heads->columnViewportPosition(1));
    // Away from a border the pointer is the plain one and a press sizes nothing.
    const QPoint inside(heads->columnViewportPosition(1) + 30, heads->viewport()->height() / 2);
    QTest::mouseMove(heads->viewport(), inside);
    QVERIFY(heads->viewport()->cursor().shape() != Qt::SplitHCursor);
    QTest::mousePress(heads->viewport(), Qt::LeftButton, {}, inside);
    QTest::mouseMove(heads->viewport(), inside + QPoint(20, 0));
    QTest::mouseRelease(heads->viewport(), Qt::LeftButton, {}, inside + QPoint(20, 0));
    QCOMPARE(cases->columnWidth(1), w1 + 37);
    // The cube built again keeps the widths.
    cube.Engine.Build();
    QCOMPARE(heads->columnWidth(1), w1 + 37);
    QCOMPARE(cases->columnWidth(1), w1 + 37);
    QCOMPARE(cases->columnWidth(0), w - 20);
}

// Scrolled to the last column and row with the keys of the focused value grid, the headers stand
// over and beside their values, the last column's headers whole.
void TstCubeGrid::headersFollowToTheEnd_data()
{
    QTest::addColumn<int>("width");
    for (int w = 400; w <= 460; w += 12)
        QTest::newRow(qPrintable(QString::number(w))) << w;
}

void TstCubeGrid::headersFollowToTheEnd()
{
    QFETCH(int, width);
    TWideCube cube(width);
    QVERIFY(QTest::qWaitForWindowExposed(&cube.Grid));
    QApplication::setActiveWindow(&cube.Grid);
    cube.Grid.setFocus();
    QCOMPARE(QApplication::focusWidget(), cube.Grid.Cases());
    QVERIFY(cube.Grid.Cases()->horizontalScrollBar()->isVisible());
    QVERIFY(cube.Grid.Cases()->verticalScrollBar()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    QCOMPARE(cube.Grid.Cases()->Col(), cube.Grid.Cases()->ColCount() - 1);
    QCOMPARE(cube.Grid.Cases()->Row(), cube.Grid.Cases()->RowCount() - 1);
    QVERIFY(cube.Grid.Cases()->LeftCol() > 0);
    QVERIFY2(HeadersOffValues(cube.Grid).isEmpty(), qPrintable(HeadersOffValues(cube.Grid)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    QCOMPARE(cube.Grid.Cases()->LeftCol(), 0);
    QVERIFY2(HeadersOffValues(cube.Grid).isEmpty(), qPrintable(HeadersOffValues(cube.Grid)));
}

// Clicks, pointer moves and typed keys reach the handlers with the part they happened in; the
// focus given to the grid goes to the value grid.
void TstCubeGrid::eventsOfTheParts()
{
    TGridCube cube({"A"}, {"B"});
    QVERIFY(QTest::qWaitForWindowExposed(&cube.Grid));
    QStringList clicks, moves, keys;
    cube.Grid.SetOnClick([&](QObject* s) { clicks << s->objectName(); });
    cube.Grid.SetOnMouseMove([&](QObject* s, Qt::KeyboardModifiers, int x, int y) {
        moves << QStringLiteral("%1 %2,%3").arg(s->objectName()).arg(x).arg(y);
    });
    cube.Grid.SetOnKeyPress([&](QObject* s, QChar& key) {
        keys << s->objectName() + QLatin1Char(' ') + key;
        if (key == QLatin1Char('x'))
            key = QChar();
    });
    TCubeGridCases* cases = cube.Grid.Cases();
    const QPoint cell(cases->columnViewportPosition(1) + 5, cases->rowViewportPosition(1) + 5);
    QTest::mouseMove(cases->viewport(), cell);
    QCOMPARE(moves.value(0), QStringLiteral("Cases %1,%2").arg(cell.x()).arg(cell.y()));
    QTest::mouseClick(cases->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseClick(cube.Grid.RowHeaders()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(cube.Grid.ColHeaders()->viewport(), Qt::LeftButton, {}, QPoint(30, 5));
    QTest::mouseClick(cube.Grid.ColDimensions(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(cube.Grid.AvailableDimensions(), Qt::LeftButton, {}, QPoint(5, 5));
    // The corner above the row bar is the corner panel itself.
    QVERIFY(cube.Grid.CornerPanel()->height() > cube.Grid.RowDimensions()->height());
    QTest::mouseClick(cube.Grid.CornerPanel(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(cube.Grid.CornerPanel(), QPoint(6, 7));
    QCOMPARE(clicks, (QStringList{"Cases", "RowHeaders", "ColHeaders", "ColDimensions", "AvailableDimensions", "pnlLeftTopFrame"}));
    QCOMPARE(moves.last(), QStringLiteral("pnlLeftTopFrame 6,7"));

    QApplication::setActiveWindow(&cube.Grid);
    cube.Grid.setFocus();
    QCOMPARE(QApplication::focusWidget(), cases);
    cases->setCurrentIndex(cases->Model()->index(0, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(cases->Col(), 1);
    QCOMPARE(keys, (QStringList{"Cases a"}));
}

// With one fact and no column dimension the frame above the row headers keeps the row bar whole:
// the user reaches its sections and their filter buttons, and moves a row dimension off it.
void TstCubeGrid::rowBarWithoutColumnDimensions()
{
    TGridCube cube({"A", "C"}, {});
    QVERIFY(QTest::qWaitForWindowExposed(&cube.Grid));
    TCubeDimensionBar* rows = cube.Grid.RowDimensions();
    QCOMPARE(cube.Labels(rows), (QStringList{"Регион", "Склад"}));
    QCOMPARE(rows->height(), 20);
    QCOMPARE(cube.Grid.TopFrame()->height(), 20);
    for (int i = 0; i < 2; ++i) {
        const THeaderSection& s = rows->Sections().at(i);
        const QPoint centre = rows->mapTo(&cube.Grid, QPoint(s.Left + s.Width / 2, 10));
        QCOMPARE(cube.Grid.childAt(centre), rows);
    }
    // Its filter button opens the value list.
    const THeaderSection& first = rows->Sections().at(0);
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(first.Right() - 12, 10));
    QVERIFY(TCubeDimensionBar::FiltrationWindow() && TCubeDimensionBar::FiltrationWindow()->isVisible());
    TCubeDimensionBar::FiltrationWindow()->hide();

    // Dropped on the available bar, "Склад" leaves the cube; the bar keeps its room.
    cube.Drop(rows, 1, cube.Grid.AvailableDimensions(), QPoint(cube.Grid.AvailableDimensions()->width() - 10, 10));
    QCOMPARE(cube.Engine.Rows().Names(), QStringList{"A"});
    QCOMPARE(cube.Labels(rows), QStringList{"Регион"});
    QCOMPARE(rows->height(), 20);
}

QTEST_MAIN(TstCubeGrid)
#include "tst_cubegrid.moc"
