// What the cube and the charts paint, read from offscreen grabs of the real widgets: the header
// grids' icons, borders and group bands; value cells that show their whole text; the cube and the
// chart filling their component below the tool bar; bars named along their axis, every series on
// the one value axis at the left, and no series drawn in white. KV_GRAB_DIR=<folder> keeps the pictures.
#include "CubeFixture.h"
#include "cube/CubeChart.h"
#include "cube/CubeEngine.h"
#include "cube/CubeGrid.h"
#include "cube/CubeGridCases.h"
#include "cube/CubeGridHeaders.h"
#include "cube/CubeSource.h"
#include "cube/KvDBChart.h"
#include "cube/KvDBCube.h"
#include "data/MetaSourceFixture.h"
#include "framework/core/Graphics.h"
#include "framework/testsupport/ShownText.h"
#include "framework/testsupport/TestSupport.h"

#include <QAction>
#include <QBarSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QCategoryAxis>
#include <QChart>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QValueAxis>

namespace {

QImage Grab(QWidget* w, const QString& name)
{
    QApplication::processEvents();
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString dir = qEnvironmentVariable("KV_GRAB_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    return image;
}

bool Near(QRgb a, QColor b, int tolerance = 40)
{
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Pixels of the colour inside the rectangle.
int Count(const QImage& image, const QRect& r, const QColor& c, int tolerance = 40)
{
    int n = 0;
    const QRect box = r.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += Near(image.pixel(x, y), c, tolerance);
    return n;
}

bool Dark(QRgb p) { return qGray(p) < 110; }

// The leftmost and rightmost columns holding dark pixels inside the rectangle (-1 when none).
QPair<int, int> InkSpan(const QImage& image, const QRect& r)
{
    int lo = -1, hi = -1;
    const QRect box = r.intersected(image.rect());
    for (int x = box.left(); x <= box.right(); ++x)
        for (int y = box.top(); y <= box.bottom(); ++y)
            if (Dark(image.pixel(x, y))) {
                if (lo < 0)
                    lo = x;
                hi = x;
                break;
            }
    return {lo, hi};
}

// A vertical line of dark pixels at x over the rows of the rectangle.
bool VerticalLine(const QImage& image, int x, const QRect& r)
{
    for (int y = r.top() + 2; y <= r.bottom() - 2; ++y)
        if (!Dark(image.pixel(x, y)))
            return false;
    return true;
}

// Region x warehouse x product; V summed and counted.
struct TPaintCube {
    std::unique_ptr<TClientDataSet> Data;
    TCubeSource Source;
    TCubeEngine Engine;
    TCubeGrid Grid;

    explicit TPaintCube(double big = 9609.5, const QString& ACaseCaption = QStringLiteral("Сумма"))
    {
        Data = MakeCubeDataSet({{"A", ftString, "Регион"}, {"B", ftString, "Склад"}, {"C", ftString, "Товар"},
                                {"V", ftFloat, "Сумма"}},
                               {{"Омск", "Центральный склад", "X", big},
                                {"Омск", "Центральный склад", "Y", 2.0},
                                {"Москва", "Центральный склад", "X", 5.0},
                                {"Москва", "Южный", "Y", 20.0},
                                {"Тверь", "Южный", "X", 1.0},
                                {"Тверь", "Южный", "Y", 3.0}});
        Source.SetDataSet(Data.get());
        Source.Fields().AddField("A", cftDimension, "Регион");
        Source.Fields().AddField("B", cftDimension, "Склад");
        Source.Fields().AddField("C", cftDimension, "Товар");
        Source.Fields().AddField("V", cftCase, ACaseCaption);
        Engine.SetCubeSource(&Source);
        Engine.Cases().AddCase("V")->SetDisplayFormat("#,##0.00");
        Engine.Cases().AddCase("V", atCount);
        Engine.Rows().AddName("A");
        Engine.Cols().AddName("B");
        Engine.Cols().AddName("C");
        Grid.resize(900, 300);
        Grid.SetCubeEngine(&Engine);
        Engine.SetActive(true);
        Grid.show();
    }
};

// The grid at its new size once the window system has answered: a window manager may first hand
// back the size it had before.
bool Settled(QWidget* AGrid, QSize ASize)
{
    if (!QTest::qWaitFor([&] { return AGrid->size() == ASize; }, 5000))
        return false;
    QTest::qWait(200);
    return QTest::qWaitFor([&] { return AGrid->size() == ASize; }, 5000);
}

} // namespace

class TstCubePaint : public QObject {
    Q_OBJECT
private slots:
    // Column headers: every fact caption carries the icon of its aggregation; a group's title is
    // written once from its first column over its whole band, with no border inside the band and
    // one at its end; a band continued from the left shows the "continued" icon and its title.
    void columnHeaders()
    {
        TPaintCube cube;
        TCubeGridHeader* h = cube.Grid.ColHeaders();
        const QImage image = Grab(h, QStringLiteral("col-headers"));
        const int rowH = h->rowHeight(0);
        auto cellRect = [&](int col, int row) {
            return QRect(h->columnViewportPosition(col), h->rowViewportPosition(row), h->columnWidth(col), rowH);
        };
        // Row 2 holds the facts: columns 0 and 1 are the sum and the count of X in the first warehouse.
        const QRect sum = cellRect(0, 2), count = cellRect(1, 2);
        QVERIFY2(Count(image, QRect(sum.left(), sum.top() + 2, 16, 16), QColor(0x1F, 0x5F, 0xBF)) > 40, "sum icon");
        QCOMPARE(Count(image, QRect(count.left(), count.top() + 2, 16, 16), QColor(0x1F, 0x5F, 0xBF)), 0);
        QVERIFY2(Count(image, QRect(count.left(), count.top() + 2, 16, 16), QColor(0x60, 0x60, 0x60), 20) > 40,
                 "count icon");
        // Row 0: "Центральный склад" spans six columns (X, Y and their total, two facts each).
        const QRect first = cellRect(0, 0), last = cellRect(5, 0);
        const QString title = QStringLiteral("Центральный склад");
        QVERIFY(h->fontMetrics().horizontalAdvance(title) + 16 > first.width()); // it cannot fit one column
        const auto ink = InkSpan(image, QRect(first.left() + 16, first.top() + 3, last.right() - first.left() - 16,
                                              rowH - 6));
        QVERIFY2(ink.first >= first.left() + 16 && ink.first <= first.left() + 18, qPrintable(QString::number(ink.first)));
        QVERIFY2(ink.second - ink.first >= h->fontMetrics().horizontalAdvance(title) - 4,
                 qPrintable(QStringLiteral("title ink %1..%2").arg(ink.first).arg(ink.second)));
        for (int c = 1; c <= 5; ++c)
            QVERIFY2(!VerticalLine(image, cellRect(c, 0).left(), cellRect(c, 0)), qPrintable(QString::number(c)));
        QVERIFY(VerticalLine(image, last.right(), last) || VerticalLine(image, cellRect(6, 0).left(), last));
        // Scrolled right by two columns: the band goes on from the left with its icon and title.
        // On a desktop the window manager's answer to the new size comes later: the headers keep
        // in step with the values whenever it is laid out.
        cube.Grid.resize(500, 300);
        QApplication::processEvents();
        cube.Grid.Cases()->horizontalScrollBar()->setValue(2);
        QCOMPARE(cube.Grid.Cases()->LeftCol(), 2);
        QCOMPARE(h->LeftCol(), 2);
        const QImage scrolled = Grab(h, QStringLiteral("col-headers-scrolled"));
        QCOMPARE(cube.Grid.Cases()->LeftCol(), 2);
        QCOMPARE(h->LeftCol(), 2);
        QCOMPARE(h->columnViewportPosition(2), 0);
        const QRect cont = cellRect(2, 0);
        QVERIFY2(Count(scrolled, QRect(cont.left(), cont.top() + 2, 16, 16), QColor(0x40, 0x40, 0x40), 20) > 10,
                 "continued icon");
        QVERIFY(InkSpan(scrolled, QRect(cont.left() + 16, cont.top() + 3, cont.width() - 17, rowH - 6)).first >= 0);
    }

    // End in the value grid goes to the last column and shows the last columns whole, the first of
    // them too: the column headers show it from its left edge, with the "continued" picture of
    // each band that goes on from the left. The same after a new size of the grid.
    void endShowsTheFirstColumnWhole()
    {
        TPaintCube cube;
        cube.Grid.resize(500, 300);
        QVERIFY(Settled(&cube.Grid, QSize(500, 300)));
        TCubeGridCases* cases = cube.Grid.Cases();
        QTRY_VERIFY(cases->horizontalScrollBar()->maximum() > 0);
        cases->setFocus();
        cases->SetCol(0);
        QTest::keyClick(cases, Qt::Key_End);
        QCOMPARE(cases->Col(), cases->ColCount() - 1);
        TCubeGridHeader* h = cube.Grid.ColHeaders();
        const auto check = [&](const QString& AName) {
            const QImage image = Grab(h, AName);
            const int left = cases->LeftCol();
            QVERIFY(left > 0);
            QCOMPARE(cases->columnViewportPosition(left), 0);
            QCOMPARE(h->LeftCol(), left);
            QCOMPARE(h->columnViewportPosition(left), 0);
            // The last column is in view, whole.
            const int last = cases->ColCount() - 1;
            QVERIFY(cases->columnViewportPosition(last) + cases->columnWidth(last) <= cases->viewport()->width());
            int continued = 0;
            for (int row = 0; row < h->RowCount() - 1; ++row) {
                if (h->CellIcon(left, row) != 5)
                    continue;
                ++continued;
                QVERIFY2(Count(image, QRect(0, h->rowViewportPosition(row) + 2, 16, 16), QColor(0x40, 0x40, 0x40), 20) > 10,
                         qPrintable(QStringLiteral("continued icon in row %1").arg(row)));
            }
            QVERIFY(continued > 0);
        };
        check(QStringLiteral("col-headers-end"));
        cube.Grid.resize(560, 300);
        QVERIFY(Settled(&cube.Grid, QSize(560, 300)));
        QTest::keyClick(cases, Qt::Key_End);
        check(QStringLiteral("col-headers-end-wider"));
    }

    // The hints of the value cells and of the headers show the captions as they are written:
    // markup and "&" as typed.
    void hintsShowTheirTextsAsTyped()
    {
        const QString caption = QStringLiteral("<b>Сумма</b> &amp; <i>НДС</i>");
        TPaintCube cube(9609.5, caption);
        cube.Grid.SetAutoHint(true);
        QVERIFY(QTest::qWaitForWindowExposed(&cube.Grid));
        TCubeGridCases* cases = cube.Grid.Cases();
        const QPoint cell(cases->columnViewportPosition(0) + 5, cases->rowViewportPosition(0) + 5);
        const QString value = KvToolTipShown(cases->viewport(), cell);
        QVERIFY2(value.startsWith(caption + QStringLiteral(" = ")), qPrintable(value));
        TCubeGridHeader* h = cube.Grid.ColHeaders();
        const int factRow = h->RowCount() - 2;
        const QString header = KvToolTipShown(h->viewport(), QPoint(h->columnViewportPosition(0) + 20,
                                                                     h->rowViewportPosition(factRow) + 5));
        QCOMPARE(header, caption);
    }

    // A group title that spans several columns is written whole over them: where it crosses a
    // column edge no letter is cut by a gap ("мастерск и е" for "мастерские"). Each column of the
    // band shows the ink the title leaves there when it is written once over the joined band.
    void groupTitleIsWholeOverItsColumns_data()
    {
        QTest::addColumn<int>("colWidth");
        QTest::newRow("default width") << 60;
        QTest::newRow("narrow columns") << 23;
        QTest::newRow("odd widths") << 37;
    }
    void groupTitleIsWholeOverItsColumns()
    {
        QFETCH(int, colWidth);
        TPaintCube cube;
        TCubeGridHeader* h = cube.Grid.ColHeaders();
        for (int c = 0; c < h->ColCount(); ++c)
            h->setColumnWidth(c, colWidth + c % 3);
        QApplication::processEvents();
        const QImage image = Grab(h, QStringLiteral("col-headers-title-%1").arg(colWidth));
        // Row 0: "Центральный склад" over columns 0..5.
        const int rowH = h->rowHeight(0);
        const int left = h->columnViewportPosition(0), top = h->rowViewportPosition(0);
        const int right = h->columnViewportPosition(5) + h->columnWidth(5) - 1;
        QImage once(image.size(), QImage::Format_RGB32);
        once.fill(Qt::white);
        {
            QPainter p(&once);
            p.setFont(h->font());
            p.setPen(Qt::black);
            p.setClipRect(QRect(QPoint(left, top), QPoint(right - 1, top + rowH - 1)));
            p.drawText(QRect(QPoint(left + 16, top + 4), QPoint(right - 1, top + rowH - 1)), Qt::AlignLeft | Qt::AlignTop,
                       QStringLiteral("Центральный склад"));
        }
        auto ink = [&](const QImage& im, int x) {
            for (int y = top + 1; y < top + rowH - 1; ++y)
                if (Dark(im.pixel(x, y)))
                    return true;
            return false;
        };
        QStringList cut;
        int inked = 0;
        for (int x = left + 16; x < right - 1; ++x) {
            inked += ink(once, x);
            if (ink(once, x) != ink(image, x))
                cut << QString::number(x);
        }
        QVERIFY(inked > 40);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("columns of the title differ at x = ") + cut.join(u' ')));
    }

    // Row headers: the group continued from above shows the "continued" icon and its title on the
    // first visible row; the next rows of the group show no text.
    void rowHeaders()
    {
        TPaintCube cube;
        cube.Engine.Rows().AddName("B");
        cube.Engine.Cols().Clear();
        cube.Engine.Cols().AddName("C");
        cube.Engine.Build();
        cube.Grid.resize(900, 150);
        QVERIFY(Settled(&cube.Grid, QSize(900, 150)));
        cube.Grid.Cases()->verticalScrollBar()->setValue(1);
        TCubeGridHeader* h = cube.Grid.RowHeaders();
        QCOMPARE(h->TopRow(), 1);
        const QImage image = Grab(h, QStringLiteral("row-headers"));
        const QRect top(h->columnViewportPosition(0), h->rowViewportPosition(1), h->columnWidth(0), h->rowHeight(1));
        QVERIFY2(Count(image, QRect(top.left(), top.top() + 2, 16, 16), QColor(0x40, 0x40, 0x40), 20) > 10,
                 "continued icon");
        QVERIFY(InkSpan(image, QRect(top.left() + 16, top.top() + 2, top.width() - 18, top.height() - 4)).first >= 0);
    }

    // A value cell shows its whole formatted value: "9 609,50" is not cut to "9 609,…".
    void valuesAreNotCut_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("thousands") << 9609.5;
        QTest::newRow("millions") << 12345678.25;
    }
    void valuesAreNotCut()
    {
        QFETCH(double, value);
        TPaintCube cube(value);
        TCubeGridCases* cases = cube.Grid.Cases();
        QVERIFY(QTest::qWaitForWindowExposed(&cube.Grid));
        // A column too narrow for its values is made wide enough by dragging its header's border.
        const int need = cases->fontMetrics().horizontalAdvance(cases->Model()->CellText(0, cases->RowCount() - 1)) + 12;
        if (cases->columnWidth(0) < need) {
            TCubeGridHeader* heads = cube.Grid.ColHeaders();
            QWidget* vp = heads->viewport();
            const QPoint at(heads->columnWidth(0) - 1, vp->height() - 8);
            QTest::mousePress(vp, Qt::LeftButton, {}, at);
            QTest::mouseMove(vp, at + QPoint(need - heads->columnWidth(0), 0));
            QTest::mouseRelease(vp, Qt::LeftButton, {}, at + QPoint(need - heads->columnWidth(0), 0));
            QCOMPARE(cases->columnWidth(0), need);
        }
        const QImage image = Grab(cases, QStringLiteral("cases"));
        // Row 1 is Омск, column 0 the sum of X in the central warehouse; the totals too.
        for (const QPoint& cell : {QPoint(0, 1), QPoint(0, cases->RowCount() - 1)}) {
            const QString text = cases->Model()->CellText(cell.x(), cell.y());
            QVERIFY(!text.isEmpty());
            const QRect r(cases->columnViewportPosition(cell.x()), cases->rowViewportPosition(cell.y()),
                          cases->columnWidth(cell.x()), cases->rowHeight(cell.y()));
            const auto ink = InkSpan(image, r.adjusted(2, 2, -2, -2));
            const int advance = cases->fontMetrics().horizontalAdvance(text);
            QVERIFY2(ink.first >= 0 && ink.second - ink.first + 1 >= advance - 3,
                     qPrintable(QStringLiteral("%1: ink %2..%3, text %4 px").arg(text).arg(ink.first).arg(ink.second).arg(advance)));
        }
        // The column headers have the same widths.
        QCOMPARE(cube.Grid.ColHeaders()->columnWidth(0), cases->columnWidth(0));
    }

    // A value too wide for its cell is not shortened to "12 345…": it starts at the cell's left edge
    // and is cut at its right one, so its first digits read as written. Each column of the cell
    // shows the ink the whole text leaves there when it is written from the same place.
    void wideValuesAreClippedAtTheEdge()
    {
        TPaintCube cube(12345678.25);
        TCubeGridCases* cases = cube.Grid.Cases();
        QVERIFY(QTest::qWaitForWindowExposed(&cube.Grid));
        // The cube opens with the column wide enough; the user drags its border to the left.
        const int whole = cases->fontMetrics().horizontalAdvance(cases->Model()->CellText(0, cases->RowCount() - 1));
        QVERIFY(cases->columnWidth(0) > whole);
        TCubeGridHeader* heads = cube.Grid.ColHeaders();
        QWidget* vp = heads->viewport();
        const QPoint at(heads->columnWidth(0) - 1, vp->height() - 8);
        const QPoint to(at.x() - (cases->columnWidth(0) - whole / 2), at.y());
        QTest::mousePress(vp, Qt::LeftButton, {}, at);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        QCOMPARE(cases->columnWidth(0), whole / 2);
        const QImage image = Grab(cases, QStringLiteral("cases-clipped"));
        for (const QPoint& cell : {QPoint(0, 1), QPoint(0, cases->RowCount() - 1)}) {
            const QString text = cases->Model()->CellText(cell.x(), cell.y());
            const QRect r(cases->columnViewportPosition(cell.x()), cases->rowViewportPosition(cell.y()),
                          cases->columnWidth(cell.x()), cases->rowHeight(cell.y()));
            QVERIFY2(cases->fontMetrics().horizontalAdvance(text) > r.width(), qPrintable(text));
            const QRect inside = r.adjusted(1, 1, -2, -1);
            const int first = InkSpan(image, inside).first;
            QVERIFY2(first >= r.left() && first <= r.left() + 6, qPrintable(QStringLiteral("%1 starts at %2 in %3")
                                                                                  .arg(text).arg(first).arg(r.left())));
            // The whole text written once, its first ink where the cell's is.
            QImage whole(r.width() + 400, r.height(), QImage::Format_RGB32);
            whole.fill(Qt::white);
            {
                QPainter p(&whole);
                p.setFont(cases->font());
                p.setPen(Qt::black);
                p.drawText(QRect(20, 0, whole.width() - 20, whole.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
            }
            const int wholeFirst = InkSpan(whole, whole.rect()).first;
            auto ink = [](const QImage& im, int x, int top, int bottom) {
                for (int y = top; y <= bottom; ++y)
                    if (Dark(im.pixel(x, y)))
                        return true;
                return false;
            };
            QStringList differ;
            for (int x = first; x <= inside.right(); ++x)
                if (ink(image, x, inside.top(), inside.bottom()) != ink(whole, wholeFirst + x - first, 0, whole.height() - 1))
                    differ << QString::number(x - r.left());
            QVERIFY2(differ.size() <= 1, qPrintable(text + QStringLiteral(": the cell's columns differ from the text at ")
                                                    + differ.join(u' ')));
        }
    }

    // The cube component: the grid takes all the room under the tool bar, nothing grey above it.
    void cubeFillsItsComponent()
    {
        TOrdersDatabase db;
        db.Exec(QStringLiteral("CREATE TABLE SALES (REGION VARCHAR(20), PRODUCT VARCHAR(20), AMOUNT DOUBLE PRECISION)"));
        db.Exec(QStringLiteral("INSERT INTO SALES VALUES ('Омск', 'Чай', 10.5)"));
        db.Exec(QStringLiteral("INSERT INTO SALES VALUES ('Тверь', 'Кофе', 4)"));
        QWidget window;
        auto* meta = new TKvMetaSource(&window);
        TKvMetaData& md = *meta->MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtQuery;
        md.DataBaseName = QStringLiteral("MAIN");
        md.SQL.SetText(QStringLiteral("SELECT REGION, PRODUCT, AMOUNT FROM SALES"));
        md.MetaFields.AddMetaField("REGION", "Регион", "CUBE_DIM", "", "");
        md.MetaFields.AddMetaField("PRODUCT", "Товар", "CUBE_DIM", "", "");
        md.MetaFields.AddMetaField("AMOUNT", "Сумма", "CUBE_SUM", "", "");
        meta->Prepare();
        auto* cube = new TKvDBCube(&window);
        cube->SetMetaSource(meta);
        cube->setGeometry(0, 0, 900, 700);
        window.resize(900, 700);
        window.show();
        cube->Build();
        cube->FormButtons();
        cube->Prepare();
        QApplication::processEvents();
        const QImage image = Grab(cube, QStringLiteral("cube-component"));
        // Under the tool bar, or under the last row its buttons wrapped onto.
        int below = cube->contentsRect().top();
        for (const QToolBar* bar : cube->findChildren<QToolBar*>(QRegularExpression(QStringLiteral("^ToolBar\\d*$"))))
            if (bar->isVisible())
                below = qMax(below, bar->geometry().bottom());
        QCOMPARE(cube->CubeGrid()->y(), below + 1);
        QVERIFY2(cube->CubeGrid()->height() >= cube->height() - below - 4, qPrintable(QString::number(cube->CubeGrid()->height())));
        // The value grid's white starts within a few rows of header height under the tool bar.
        int firstWhite = -1;
        const int x = cube->CubeGrid()->RowHeaders()->width() + 30;
        for (int y = below + 1; y < image.height() && firstWhite < 0; ++y)
            if (Near(image.pixel(x, y), Qt::white, 6))
                firstWhite = y;
        QVERIFY2(firstWhite > 0 && firstWhite < below + 120, qPrintable(QString::number(firstWhite)));
    }

    // The chart component over nine dates: the plot takes most of the height; the bars are named
    // by their dates along the bottom; the quantities, far smaller than the amounts, stand on the
    // same value axis at the left as low bars beside the tall ones.
    void chartLayout()
    {
        TOrdersDatabase db;
        db.Exec(QStringLiteral("CREATE TABLE SALES (DAY DATE, AMOUNT DOUBLE PRECISION, QTY INTEGER)"));
        for (int d = 1; d <= 9; ++d)
            db.Exec(QStringLiteral("INSERT INTO SALES VALUES ('2025-03-%1', %2, %3)")
                        .arg(d, 2, 10, QLatin1Char('0'))
                        .arg(1000.0 * d + 500)
                        .arg(10 * d));
        QWidget window;
        auto* meta = new TKvMetaSource(&window);
        TKvMetaData& md = *meta->MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtQuery;
        md.DataBaseName = QStringLiteral("MAIN");
        md.SQL.SetText(QStringLiteral("SELECT DAY, AMOUNT, QTY FROM SALES ORDER BY DAY"));
        md.MetaFields.AddMetaField("DAY", "День", "GRAPH_X", "", "");
        md.MetaFields.AddMetaField("AMOUNT", "Сумма", "GRAPH_Y", "", "");
        md.MetaFields.AddMetaField("QTY", "Количество", "GRAPH_Y", "", "");
        meta->Prepare();
        auto* chart = new TKvDBChart(&window);
        chart->SetMetaSource(meta);
        chart->setGeometry(0, 0, 900, 600);
        window.resize(900, 600);
        window.show();
        chart->Prepare();
        chart->SetGraphType(gtBar);
        TKvChartView* view = chart->DBChart();
        QCOMPARE(view->SeriesCount(), 2);
        QApplication::processEvents();
        const QImage image = Grab(view, QStringLiteral("chart"));
        // The view fills the component below its tool bar and the plot most of the view.
        QVERIFY2(view->height() >= chart->height() - KvChild<QToolBar>(chart, "ToolBar")->height() - 40,
                 qPrintable(QString::number(view->height())));
        const QRectF plot = view->chart()->plotArea();
        QVERIFY2(plot.height() >= 0.6 * view->height(), qPrintable(QString::number(plot.height())));
        // The bottom axis names the dates, not positions -0.5 ... 8.5.
        QCategoryAxis* bottom = nullptr;
        for (QAbstractAxis* a : view->chart()->axes(Qt::Horizontal))
            bottom = bottom ? bottom : qobject_cast<QCategoryAxis*>(a);
        QVERIFY(bottom);
        QCOMPARE(bottom->categoriesLabels().size(), 9);
        QCOMPARE(bottom->categoriesLabels().first(), DateToStr(EncodeDate(2025, 3, 1)));
        // One value axis, at the left: the amounts reach over half the plot, the quantities stay low.
        const QList<QAbstractAxis*> valueAxes = view->chart()->axes(Qt::Vertical);
        QCOMPARE(valueAxes.size(), 1);
        QCOMPARE(valueAxes.first()->alignment(), Qt::AlignLeft);
        const QRect plotRect = plot.toRect();
        int reach[2];
        for (int i = 0; i < 2; ++i) {
            const QColor c = ColorToQColor(view->Series(i)->Color);
            int top = plotRect.bottom();
            for (int y = plotRect.top(); y <= plotRect.bottom() && top == plotRect.bottom(); ++y)
                if (Count(image, QRect(plotRect.left(), y, plotRect.width(), 1), c, 30) > 0)
                    top = y;
            reach[i] = plotRect.bottom() - top;
        }
        QVERIFY2(reach[0] >= plotRect.height() / 2, qPrintable(QString::number(reach[0])));
        QVERIFY2(reach[1] < plotRect.height() / 10, qPrintable(QString::number(reach[1])));
    }

    // "Объем" draws the chart in depth: each bar a box with its top and side shaded from its
    // colour, each line and area a ribbon going back, the pie a rim under it; pressed again, the
    // chart is flat and none of these is drawn.
    void volumeDrawsTheChartInDepth_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("bars") << int(gtBar);
        QTest::newRow("lying bars") << int(gtHorizBar);
        QTest::newRow("lines") << int(gtLine);
        QTest::newRow("area") << int(gtArea);
        QTest::newRow("pie") << int(gtPie);
        QTest::newRow("points") << int(gtPoint);
    }
    void volumeDrawsTheChartInDepth()
    {
        QFETCH(int, type);
        TOrdersDatabase db;
        db.Exec(QStringLiteral("CREATE TABLE SALES (NAME VARCHAR(20), AMOUNT DOUBLE PRECISION)"));
        // The middle points level: a face between them stands clear of the line drawn in front.
        const int values[] = {10, 50, 50, 50, 50, 90};
        for (int d = 0; d < 6; ++d)
            db.Exec(QStringLiteral("INSERT INTO SALES VALUES ('n%1', %2)").arg(d).arg(values[d]));
        QWidget window;
        auto* meta = new TKvMetaSource(&window);
        TKvMetaData& md = *meta->MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtQuery;
        md.DataBaseName = QStringLiteral("MAIN");
        md.SQL.SetText(QStringLiteral("SELECT NAME, AMOUNT FROM SALES ORDER BY NAME"));
        md.MetaFields.AddMetaField("NAME", "Имя", "GRAPH_CAPTION", "", "");
        md.MetaFields.AddMetaField("AMOUNT", "Сумма", "GRAPH_Y", "", "");
        meta->Prepare();
        auto* chart = new TKvDBChart(&window);
        chart->SetMetaSource(meta);
        chart->setGeometry(0, 0, 900, 600);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        chart->FormButtons();
        chart->Prepare();
        chart->SetGraphType(TGraphType(type));
        TKvChartView* view = chart->DBChart();
        QAction* volume = nullptr;
        for (int i = 0; i < chart->Bill.Count(); ++i)
            if (chart->Bill.Items(i)->ButtonProcedureName == QLatin1String("RunChange3D"))
                volume = chart->Bill.Items(i)->Action;
        QVERIFY(volume);
        const double d = TKvChartView::kDepth;
        // Where a face of the depth shows, and in what colour, as the chart stands now.
        struct TProbe {
            QRect Box;
            QColor Colour;
            QString What;
        };
        auto probes = [&] {
            QApplication::processEvents();
            QList<TProbe> out;
            QChart* c = view->chart();
            QAbstractSeries* drawn = c->series().first();
            const auto pixel = [&](const QPointF& p) { return view->mapFromScene(c->mapToScene(p)); };
            const auto box = [&](const QPointF& p, int half) { return QRect(pixel(p) - QPoint(half, half), QSize(2 * half + 1, 2 * half + 1)); };
            const QColor colour = ColorToQColor(view->Series(0)->Color);
            const QPointF back(d / 2, -d / 2);
            if (type == gtBar || type == gtHorizBar) {
                // The third bar: its front, then a point in its top and one in its side.
                const double y = view->Series(0)->Y[2];
                const QRectF front = (type == gtBar ? QRectF(c->mapToPosition(QPointF(1.6, 0), drawn), c->mapToPosition(QPointF(2.4, y), drawn))
                                                    : QRectF(c->mapToPosition(QPointF(0, 1.6), drawn), c->mapToPosition(QPointF(y, 2.4), drawn)))
                                         .normalized();
                out << TProbe{box(QPointF(front.center().x(), front.top()) + back, 1), colour.darker(115), QStringLiteral("top")}
                    << TProbe{box(QPointF(front.right(), front.center().y()) + back, 1), colour.darker(150), QStringLiteral("side")};
            } else if (type == gtLine || type == gtArea) {
                const QPointF a = c->mapToPosition(QPointF(2, view->Series(0)->Y[2]), drawn);
                const QPointF b = c->mapToPosition(QPointF(3, view->Series(0)->Y[3]), drawn);
                out << TProbe{box((a + b) / 2 + QPointF(0, -d / 2), 1), colour.lighter(130), QStringLiteral("ribbon")};
            } else if (type == gtPoint) {
                const QPointF p = c->mapToPosition(QPointF(2, view->Series(0)->Y[2]), drawn);
                out << TProbe{box(p + QPointF(0, -4) + back, 1), colour.darker(115), QStringLiteral("top")};
            } else {
                // Under the bottom of the pie: the rim of the slice that holds the bottom.
                auto* pie = qobject_cast<QPieSeries*>(drawn);
                const QRectF plot = c->plotArea();
                const double radius = pie->pieSize() * qMin(plot.width(), plot.height()) / 2;
                QColor slice;
                for (QPieSlice* s : pie->slices())
                    if (s->startAngle() <= 180 && s->startAngle() + s->angleSpan() > 180)
                        slice = s->brush().color();
                out << TProbe{box(plot.center() + QPointF(0, radius + d / 2), 1), slice.darker(150), QStringLiteral("rim")};
            }
            return out;
        };
        auto seen = [&](const QString& AName) {
            const QImage image = Grab(view, AName);
            QStringList out;
            for (const TProbe& p : probes())
                if (Count(image, p.Box, p.Colour, 24) >= 3)
                    out << p.What;
            return out;
        };
        QVERIFY(!view->View3D());
        const QStringList flat = seen(QStringLiteral("flat-%1").arg(type));
        volume->trigger();
        QVERIFY(view->View3D());
        QVERIFY(volume->isChecked());
        QStringList all;
        for (const TProbe& p : probes())
            all << p.What;
        QCOMPARE(seen(QStringLiteral("volume-%1").arg(type)), all);
        QCOMPARE(flat, QStringList());
        volume->trigger();
        QVERIFY(!view->View3D());
        QCOMPARE(seen(QStringLiteral("flat-again-%1").arg(type)), QStringList());
        // The depth is drawn again with every new drawing.
        volume->trigger();
        chart->BuildGraph();
        QCOMPARE(seen(QStringLiteral("rebuilt-%1").arg(type)), all);
    }

    // The cube chart draws no series in white on its white plot, and keeps the 3D choice when it
    // is transposed or its type changes.
    void cubeChartColoursAndView3D()
    {
        QList<QVariantList> rows;
        for (int r = 0; r < 6; ++r)
            rows << QVariantList{QStringLiteral("r%1").arg(r), QStringLiteral("c"), double(r + 1)};
        auto data = MakeCubeDataSet({{"R", ftString}, {"M", ftString}, {"V", ftFloat}}, rows);
        TCubeSource source;
        source.SetDataSet(data.get());
        source.Fields().AddField("R", cftDimension, "Ряд");
        source.Fields().AddField("M", cftDimension, "Месяц");
        source.Fields().AddField("V", cftCase, "Сумма");
        TCubeEngine engine;
        engine.SetCubeSource(&source);
        engine.Cases().AddCase("V");
        engine.Rows().AddName("R");
        engine.Cols().AddName("M");
        engine.SetActive(true);
        TCubeChart chart;
        chart.resize(800, 500);
        chart.SetRowsAsSeries(true);
        chart.SetCubeEngine(&engine);
        chart.show();
        QCOMPARE(chart.SeriesCount(), 6);
        const QImage image = Grab(&chart, QStringLiteral("cube-chart"));
        const QRect plot = chart.chart()->plotArea().toRect();
        for (int i = 0; i < chart.SeriesCount(); ++i) {
            const QColor c = ColorToQColor(chart.Series(i)->Color);
            QVERIFY2(c != QColor(Qt::white), qPrintable(QString::number(i)));
            QVERIFY2(Count(image, plot, c, 10) > 20, qPrintable(QStringLiteral("series %1 not seen").arg(i)));
        }
        chart.SetView3D(true);
        chart.SetRowsAsSeries(false);
        QVERIFY(chart.View3D());
        chart.SetChartType(ctLines);
        QVERIFY(chart.View3D());
        chart.SetView3D(false);
        chart.SetChartType(ctBars);
        QVERIFY(!chart.View3D());
    }

    // Customer names too long for their place along the bottom axis are not cut with "…" while
    // their words fit on lines of their own: each name is drawn whole, in lines; a name turned
    // upright by "Ррасположение подписи" stands on one line.
    void axisNamesWrapInsteadOfBeingCut_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("bars") << int(ctBars);
        QTest::newRow("lines") << int(ctLines);
    }
    void axisNamesWrapInsteadOfBeingCut()
    {
        QFETCH(int, type);
        const QStringList names{"АО «Уральские машины»", "ООО «Северная звезда»", "ИП Кузнецов & сыновья",
                                "ЗАО «Волжский трубный завод»", "ООО «Бумага и книги»", "АО «Тульские самовары»",
                                "ООО «Канцелярский мир»", "ПАО «Дальневосточный порт»"};
        QList<QVariantList> rows;
        for (int r = 0; r < names.size(); ++r)
            rows << QVariantList{names.at(r), QStringLiteral("2025"), double(100 * (r + 1))};
        auto data = MakeCubeDataSet({{"R", ftString}, {"M", ftString}, {"V", ftFloat}}, rows);
        TCubeSource source;
        source.SetDataSet(data.get());
        source.Fields().AddField("R", cftDimension, "Клиент");
        source.Fields().AddField("M", cftDimension, "Год");
        source.Fields().AddField("V", cftCase, "Сумма");
        TCubeEngine engine;
        engine.SetCubeSource(&source);
        engine.Cases().AddCase("V");
        engine.Rows().AddName("R");
        engine.Cols().AddName("M");
        engine.SetActive(true);
        TCubeChart chart;
        chart.resize(1400, 700);
        chart.SetChartType(TCubeChartType(type));
        chart.SetCubeEngine(&engine);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        // The texts drawn under the plot area, as one line each.
        auto axisTexts = [&chart] {
            QApplication::processEvents();
            QStringList out;
            const QRectF plot = chart.chart()->mapToScene(chart.chart()->plotArea()).boundingRect();
            for (QGraphicsItem* item : chart.scene()->items()) {
                auto* t = dynamic_cast<QGraphicsTextItem*>(item);
                if (t && t->isVisible() && t->sceneBoundingRect().top() >= plot.bottom() - 1
                    && !t->toPlainText().trimmed().isEmpty())
                    out << t->toPlainText().replace(QChar(0x2028), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '))
                               .remove(QChar(0x200B)).simplified();
            }
            return out;
        };
        const QStringList shown = axisTexts();
        for (const QString& name : names)
            QVERIFY2(shown.contains(name), qPrintable(name + QStringLiteral(" not among ") + shown.join(QStringLiteral(" | "))));
        Grab(&chart, QStringLiteral("axis-names-%1").arg(type));
        chart.SetBottomLabelsAngle(90);
        QApplication::processEvents();
        const QStringList turned = axisTexts();
        for (const QString& name : names)
            QVERIFY2(turned.contains(name), qPrintable(name + QStringLiteral(" turned: ") + turned.join(QStringLiteral(" | "))));
        // With the legend below ("Внизу") in a lower chart the turned names stay inside the chart and
        // clear of the legend: each name's text as drawn, against the legend as drawn.
        chart.SetLegendAlignment(Qt::AlignBottom);
        chart.SetLegendVisible(true);
        chart.resize(1000, 420);
        QString report;
        const auto clear = [&] {
            QApplication::processEvents();
            report.clear();
            const QRectF legend = chart.mapFromScene(chart.chart()->legend()->sceneBoundingRect()).boundingRect();
            const QRectF widget = QRectF(chart.rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
            int seen = 0;
            for (QGraphicsItem* item : chart.scene()->items()) {
                auto* t = dynamic_cast<QGraphicsTextItem*>(item);
                if (!t || !t->isVisible() || t->toPlainText().trimmed().isEmpty())
                    continue;
                const QRectF r = chart.mapFromScene(t->sceneBoundingRect()).boundingRect();
                if (legend.contains(r))
                    continue; // the legend's own entries
                const QString text = t->toPlainText().replace(QChar(0x2028), QLatin1Char(' ')).remove(QChar(0x200B)).simplified();
                bool name = false;
                for (const QString& n : names)
                    name = name || n == text || (text.endsWith(QChar(0x2026)) && n.startsWith(text.chopped(1).trimmed()));
                if (!name)
                    continue;
                ++seen;
                if (!widget.contains(r) || r.intersects(legend))
                    report += QStringLiteral("'%1' at %2,%3 %4x%5 (legend from %6) ").arg(text).arg(r.left()).arg(r.top())
                                  .arg(r.width()).arg(r.height()).arg(legend.top());
            }
            if (seen < names.size())
                report += QStringLiteral("%1 names of %2 drawn").arg(seen).arg(names.size());
            return report.isEmpty();
        };
        QTRY_VERIFY2(clear(), qPrintable(report));
    }
};

QTEST_MAIN(TstCubePaint)
#include "tst_cubepaint.moc"
