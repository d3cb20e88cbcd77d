// The cube engine over client data sets: headers, aggregation with totals and subtotals, filters,
// date splits, header order, the source and its links, the views, progress and stop.
#include "cube/CubeEngine.h"
#include "cube/CubeEngineViews.h"
#include "cube/CubeHeaders.h"
#include "cube/CubeSource.h"
#include "framework/core/LongOperation.h"
#include "framework/testsupport/TestSupport.h"

#include "cube/CubeFixture.h"

#include <QTest>

namespace {

// The whole table of an engine, one line per row, cells joined by "|".
QStringList Table(const TCubeEngine& engine)
{
    QStringList lines;
    const TCubeEngineCells& cells = engine.CubeEngineCells();
    for (qint64 r = 0; r < cells.RowCount(); ++r) {
        QStringList line;
        for (qint64 c = 0; c < cells.ColCount(); ++c)
            line << cells.Cells(c, r).ValueStr;
        lines << line.join(QLatin1Char('|'));
    }
    return lines;
}

// A presentation that counts its refreshes.
class TCountingLink : public TCubeDataLink {
public:
    int Refreshes = 0;
    void Refresh() override { ++Refreshes; }
};

// A source over a data set with the given dimensions, dates and facts.
struct TCube {
    std::unique_ptr<TClientDataSet> Data;
    TCubeSource Source;
    TCubeEngine Engine;

    TCube(std::unique_ptr<TClientDataSet> data, const QStringList& dims, const QStringList& facts,
          const QStringList& dates = {}, const TDateSplit& split = TDateSplit::Default())
        : Data(std::move(data))
    {
        Source.SetDataSet(Data.get());
        for (const QString& d : dims)
            Source.Fields().AddField(d, cftDimension);
        for (const QString& d : dates)
            Source.Fields().AddField(d, cftDate)->SetDateSplit(split);
        for (const QString& f : facts)
            Source.Fields().AddField(f, cftCase);
        Engine.SetCubeSource(&Source);
    }
    TCubeCase* Fact(const QString& name, TAggregationType type = atSum)
    {
        TCubeCase* c = Engine.Cases().AddCase(name, type);
        c->SetDisplayFormat(QStringLiteral("0.##"));
        return c;
    }
};

std::unique_ptr<TClientDataSet> SalesData()
{
    return MakeCubeDataSet({{"A", ftString}, {"B", ftString}, {"V", ftFloat}},
                           {{"a1", "b1", 10.0}, {"a1", "b2", 5.0}, {"a2", "b1", 1.0}});
}

} // namespace

class TstCubeEngine : public QObject {
    Q_OBJECT

private slots:
    // ---- headers -------------------------------------------------------------------------
    void headerNumbersNodesByMixedRadix()
    {
        auto ds = MakeCubeDataSet({{"X", ftString}, {"Y", ftString}},
                                  {{"x0", "y0"}, {"x1", "y1"}, {"x2", "y2"}, {"x0", "y3"}});
        TCubeCacheBase cache;
        cache.LoadFromDataSet(ds.get(), {"X", "Y"}, {}, {});
        TCubeHeader h;
        h.SetCache(&cache);
        h.Dimensions() << "X" << "Y";
        h.Init();
        QCOMPARE(h.MaxCellNo(), qint64(15));
        QCOMPARE(h.CalcNodeNumbers({2, 3}), (std::vector<qint64>{15, 14, 13}));
        QVERIFY(h.IsResult(14));
        QVERIFY(h.IsResult(15));
        QVERIFY(!h.IsResult(13));
        QVERIFY(h.IsResult(4)); // the subtotal of x0

        std::vector<TCubeHeaderInfo> info = h.NodeContents(14);
        QCOMPARE(info.at(0).HeaderText, QStringLiteral("x2"));
        QCOMPARE(info.at(0).BegPos, qint64(10));
        QCOMPARE(info.at(0).EndPos, qint64(14));
        QCOMPARE(info.at(1).HeaderText, QStringLiteral("Итого"));
        info = h.NodeContents(15);
        QCOMPARE(info.at(0).HeaderText, QStringLiteral("Итого"));
        QCOMPARE(info.at(1).HeaderText, QString());
        info = h.NodeContents(6);
        QCOMPARE(info.at(0).HeaderText, QStringLiteral("x1"));
        QCOMPARE(info.at(1).HeaderText, QStringLiteral("y1"));
        KV_EXPECT_THROW(h.NodeContents(16), ECubeError, QStringLiteral("Индекс 16 вне диапазона"));
        KV_EXPECT_THROW(h.IsResult(-1), ECubeError, QStringLiteral("Индекс -1 вне диапазона"));

        TCubeHeader one;
        one.SetCache(&cache);
        one.Dimensions() << "Y";
        one.Init();
        QCOMPARE(one.MaxCellNo(), qint64(4));
        for (qint64 n = 0; n < 4; ++n)
            QVERIFY(!one.IsResult(n));
        TCubeHeader none;
        none.SetCache(&cache);
        none.Init();
        QCOMPARE(none.MaxCellNo(), qint64(1));

        TCubeHeader bad;
        bad.SetCache(&cache);
        bad.Dimensions() << "X" << "Z";
        KV_EXPECT_THROW(bad.Init(), ECubeError, QStringLiteral("Неверное имя поля Z"));
    }

    void headerRefusesTooManyNodes()
    {
        QList<QVariantList> rows;
        for (int i = 0; i < 300; ++i)
            rows << QVariantList{i, i, i, i};
        auto ds = MakeCubeDataSet({{"D1", ftInteger}, {"D2", ftInteger}, {"D3", ftInteger}, {"D4", ftInteger}}, rows);
        TCubeCacheBase cache;
        cache.LoadFromDataSet(ds.get(), {"D1", "D2", "D3", "D4"}, {}, {});
        TCubeHeader h;
        h.SetCache(&cache);
        h.Dimensions() << "D1" << "D2" << "D3";
        h.Init(); // 300^3 and the subtotals stay below the limit
        h.Dimensions() << "D4";
        KV_EXPECT_THROW(h.Init(), ECubeError, QStringLiteral("Слишком много открытых измерений"));
    }

    // ---- aggregation ---------------------------------------------------------------------
    void aggregationWithTotals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("table");
        // Records (a1,b1,10) (a1,b2,5) (a2,b1,1) (a1,b1,4); columns A, rows B.
        QTest::newRow("sum") << int(atSum) << QStringList{"|a1|a2|Итого", "b1|14|1|15", "b2|5||5", "Итого|19|1|20"};
        QTest::newRow("count") << int(atCount) << QStringList{"|a1|a2|Итого", "b1|2|1|3", "b2|1||1", "Итого|3|1|4"};
        QTest::newRow("min") << int(atMin) << QStringList{"|a1|a2|Итого", "b1|4|1|1", "b2|5||5", "Итого|4|1|1"};
        QTest::newRow("max") << int(atMax) << QStringList{"|a1|a2|Итого", "b1|10|1|10", "b2|5||5", "Итого|10|1|10"};
        QTest::newRow("average") << int(atAvg)
                                 << QStringList{"|a1|a2|Итого", "b1|7|1|5", "b2|5||5", "Итого|6,33|1|5"};
    }
    void aggregationWithTotals()
    {
        QFETCH(int, type);
        auto ds = MakeCubeDataSet({{"A", ftString}, {"B", ftString}, {"V", ftFloat}},
                                  {{"a1", "b1", 10.0}, {"a1", "b2", 5.0}, {"a2", "b1", 1.0}, {"a1", "b1", 4.0}});
        TCube cube(std::move(ds), {"A", "B"}, {"V"});
        cube.Engine.Cols().AddName("A");
        cube.Engine.Rows().AddName("B");
        cube.Fact("V", TAggregationType(type));
        cube.Engine.SetActive(true);
        QTEST(Table(cube.Engine), "table");
        // Empty cells have no records and no element.
        const TCubeCell empty = cube.Engine.CubeGridCells().Cells(1, 1);
        QVERIFY(empty.CellType.testFlag(ctEmpty));
        QVERIFY(!empty.Element);
        QCOMPARE(empty.Value, 0.0);
        QVERIFY(!empty.CellType.testFlag(ctResult));
        QVERIFY(!cube.Engine.CubeGridCells().Cells(0, 0).CellType.testFlag(ctResult));
        QVERIFY(cube.Engine.CubeGridCells().Cells(2, 0).CellType.testFlag(ctResult)); // the total column
        QVERIFY(cube.Engine.CubeGridCells().Cells(0, 2).CellType.testFlag(ctResult)); // the total row
    }

    void subtotalsOfNestedDimensions()
    {
        auto ds = MakeCubeDataSet({{"R", ftString}, {"S", ftString}, {"C", ftString}, {"V", ftInteger}},
                                  {{"r1", "s1", "c1", 1}, {"r1", "s2", "c1", 2}, {"r2", "s1", "c2", 4}, {"r1", "s1", "c2", 8}});
        TCube cube(std::move(ds), {"R", "S", "C"}, {"V"});
        cube.Engine.Rows().AddName("R");
        cube.Engine.Rows().AddName("S");
        cube.Engine.Cols().AddName("C");
        cube.Fact("V");
        cube.Engine.SetActive(true);
        QCOMPARE(Table(cube.Engine), (QStringList{"||c1|c2|Итого",
                                                  "r1|s1|1|8|9",
                                                  "r1|s2|2||2",
                                                  "r1|Итого|3|8|11",
                                                  "r2|s1||4|4",
                                                  "r2|Итого||4|4",
                                                  "Итого||3|12|15"}));
        // Showing empty rows: every node of the side, the empty s2 row of r2 included.
        cube.Engine.SetHideEmptyRows(false);
        cube.Engine.Build();
        QCOMPARE(cube.Engine.CubeGridCells().RowCount(), qint64(7));
        QCOMPARE(Table(cube.Engine).at(5), QStringLiteral("r2|s2|||"));
        // The records of a subtotal cell come back from the cache.
        const TCubeCell cell = cube.Engine.CubeGridCells().Cells(2, 2); // total column, row r1/Итого
        QCOMPARE(cell.Value, 11.0);
        QCOMPARE(cell.Element->Records(), (std::vector<int>{0, 1, 3}));
    }

    void sideWithoutDimensionsShowsOneTotal()
    {
        TCube cube(SalesData(), {"A", "B"}, {"V"});
        cube.Engine.Rows().AddName("B");
        cube.Fact("V");
        cube.Engine.SetActive(true);
        QCOMPARE(cube.Engine.CubeGridCells().ColCount(), qint64(1));
        QCOMPARE(Table(cube.Engine), (QStringList{"b1|11", "b2|5", "Итого|16"}));
        cube.Engine.Rows().Clear();
        cube.Engine.Build();
        QCOMPARE(Table(cube.Engine), QStringList{"16"});
    }

    void headersFollowTheCacheOrder()
    {
        auto ds = MakeCubeDataSet({{"N", ftString}, {"V", ftInteger}},
                                  {{"Яблоко", 1}, {"арбуз", 2}, {"b", 3}, {"A", 4}, {"a", 5}, {QVariant(), 6}});
        TCube cube(std::move(ds), {"N"}, {"V"});
        cube.Engine.Rows().AddName("N");
        cube.Fact("V");
        cube.Engine.SetActive(true);
        // The system's Russian collation: Cyrillic before Latin, case ignored.
        QCOMPARE(Table(cube.Engine), (QStringList{"<...>|6", "арбуз|2", "Яблоко|1", "A|9", "b|3", "Итого|21"}));
    }

    // Every cell of a cube over random records against a plain count of the records it covers.
    void cellsMatchAPlainAggregation_data()
    {
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<bool>("hideEmpty");
        QTest::newRow("all records, empty rows hidden") << false << true;
        QTest::newRow("filtered, empty rows shown") << true << false;
    }
    void cellsMatchAPlainAggregation()
    {
        QFETCH(bool, filtered);
        QFETCH(bool, hideEmpty);
        quint32 seed = 7;
        const auto next = [&seed](int n) {
            seed = seed * 1664525u + 1013904223u;
            return int((seed >> 8) % quint32(n));
        };
        QList<QVariantList> rows;
        for (int i = 0; i < 400; ++i) {
            const int a = next(5);
            rows << QVariantList{a == 4 ? QVariant() : QVariant(QStringLiteral("a%1").arg(a)),
                                 QStringLiteral("b%1").arg(next(3)), QStringLiteral("c%1").arg(next(6)),
                                 double(next(1000) - 300) / 4};
        }
        TCube cube(MakeCubeDataSet({{"A", ftString}, {"B", ftString}, {"C", ftString}, {"V", ftFloat}}, rows),
                   {"A", "B", "C"}, {"V"});
        TCubeEngine& e = cube.Engine;
        e.Rows().AddName("A");
        e.Rows().AddName("B");
        e.Cols().AddName("C");
        for (TAggregationType t : {atSum, atMin, atMax, atAvg, atCount})
            e.Cases().AddCase("V", t);
        e.SetHideEmptyRows(hideEmpty);
        e.SetFiltered(filtered);
        e.SetLimitByDimension("C", {"c0", "c2", "c5"});
        e.SetActive(true);

        const auto accepted = [&](const QVariantList& r) {
            const QString c = r.at(2).toString();
            return !filtered || c == "c0" || c == "c2" || c == "c5";
        };
        const auto covers = [](const std::vector<TCubeHeaderInfo>& info, const QStringList& values) {
            for (size_t level = 0; level < info.size(); ++level) {
                const QString& text = info[level].HeaderText;
                if (text == QStringLiteral("Итого"))
                    return true;
                if (text != values.at(int(level)))
                    return false;
            }
            return true;
        };
        const TCubeGridCells& grid = e.CubeGridCells();
        QCOMPARE(grid.CaseCount(), 5);
        int checked = 0;
        for (qint64 row = 0; row < grid.RowCount(); ++row) {
            const auto rowInfo = e.RowHeaders().NodeContents(e.Matrix().GetRowNo(row));
            for (qint64 col = 0; col < grid.ColCount() / 5; ++col) {
                const auto colInfo = e.ColHeaders().NodeContents(e.Matrix().GetColNo(col));
                double sum = 0, mn = 0, mx = 0;
                int count = 0;
                for (const QVariantList& r : rows) {
                    const QString a = r.at(0).isNull() ? QStringLiteral("<...>") : r.at(0).toString();
                    if (!accepted(r) || !covers(rowInfo, {a, r.at(1).toString()}) || !covers(colInfo, {r.at(2).toString()}))
                        continue;
                    const double v = r.at(3).toDouble();
                    mn = count == 0 ? v : qMin(mn, v);
                    mx = count == 0 ? v : qMax(mx, v);
                    sum += v;
                    ++count;
                }
                const double expected[5] = {sum, mn, mx, count ? sum / count : 0.0, double(count)};
                for (int k = 0; k < 5; ++k) {
                    const TCubeCell cell = grid.Cells(col * 5 + k, row);
                    QCOMPARE(cell.CellType.testFlag(ctEmpty), count == 0);
                    QVERIFY2(qFuzzyCompare(1.0 + cell.Value, 1.0 + expected[k]),
                             qPrintable(QStringLiteral("row %1 col %2 fact %3: %4 <> %5")
                                            .arg(row).arg(col).arg(k).arg(cell.Value).arg(expected[k])));
                    ++checked;
                }
            }
        }
        // Rows: 5 values of A (one empty), 3 of B, their subtotals and the total.
        QCOMPARE(grid.RowCount(), qint64(hideEmpty ? 5 * 4 + 1 : 5 * 4 + 1));
        QCOMPARE(grid.ColCount() / 5, qint64(filtered ? 4 : 7));
        QVERIFY(checked > 0);
    }

    // ---- filters -------------------------------------------------------------------------
    void filters_data()
    {
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QStringList>("accept");
        QTest::addColumn<int>("caseAggregation");
        QTest::addColumn<int>("caseFilter");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max"); // ftInterval only
        QTest::addColumn<QString>("columns");
        QTest::addColumn<double>("total");
        const int off = -1;
        QTest::newRow("no filter") << true << QStringList() << off << off << 0.0 << 0.0 << "|a1|a2|Итого" << 16.0;
        QTest::newRow("a1 only") << true << QStringList{"A1"} << off << off << 0.0 << 0.0 << "|a1|Итого" << 15.0;
        QTest::newRow("a1 only, not filtered") << false << QStringList{"a1"} << off << off << 0.0 << 0.0 << "|a1|a2|Итого" << 16.0;
        QTest::newRow("nothing accepted") << true << QStringList{"zz"} << off << off << 0.0 << 0.0 << "" << 0.0;
        QTest::newRow("sum above 10") << true << QStringList() << int(atSum) << int(ftGreate) << 10.0 << 0.0 << "|a1|Итого" << 15.0;
        QTest::newRow("average below 5") << true << QStringList() << int(atAvg) << int(ftLess) << 5.0 << 0.0 << "|a2|Итого" << 1.0;
        QTest::newRow("count equal 2") << true << QStringList() << int(atCount) << int(ftEqual) << 2.0 << 0.0 << "|a1|Итого" << 15.0;
        QTest::newRow("min at most 1") << true << QStringList() << int(atMin) << int(ftLessOrEqual) << 1.0 << 0.0 << "|a2|Итого" << 1.0;
        QTest::newRow("max at least 10") << true << QStringList() << int(atMax) << int(ftGreateOrEqual) << 10.0 << 0.0 << "|a1|Итого" << 15.0;
        QTest::newRow("top n keeps all") << true << QStringList() << int(atSum) << int(ftTopN) << 100.0 << 0.0 << "|a1|a2|Итого" << 16.0;
        // At the bounds: a1 sums to 15 (10 then 5: min 5, max 10), a2 to 1.
        QTest::newRow("sum above a1's sum") << true << QStringList() << int(atSum) << int(ftGreate) << 15.0 << 0.0 << "" << 0.0;
        QTest::newRow("sum above a2's sum") << true << QStringList() << int(atSum) << int(ftGreate) << 1.0 << 0.0 << "|a1|Итого" << 15.0;
        QTest::newRow("sum at least a1's sum") << true << QStringList() << int(atSum) << int(ftGreateOrEqual) << 15.0 << 0.0 << "|a1|Итого" << 15.0;
        QTest::newRow("sum at least a2's sum") << true << QStringList() << int(atSum) << int(ftGreateOrEqual) << 1.0 << 0.0 << "|a1|a2|Итого" << 16.0;
        QTest::newRow("interval from a1's sum") << true << QStringList() << int(atSum) << int(ftInterval) << 15.0 << 20.0 << "|a1|Итого" << 15.0;
        QTest::newRow("interval up to a2's sum") << true << QStringList() << int(atSum) << int(ftInterval) << 0.0 << 1.0 << "|a2|Итого" << 1.0;
        QTest::newRow("interval of one value") << true << QStringList() << int(atSum) << int(ftInterval) << 1.0 << 1.0 << "|a2|Итого" << 1.0;
        QTest::newRow("interval between") << true << QStringList() << int(atSum) << int(ftInterval) << 1.5 << 14.5 << "" << 0.0;
        // The smallest and the largest value of a1 decide differently.
        QTest::newRow("min below 6") << true << QStringList() << int(atMin) << int(ftLess) << 6.0 << 0.0 << "|a1|a2|Итого" << 16.0;
        QTest::newRow("max below 6") << true << QStringList() << int(atMax) << int(ftLess) << 6.0 << 0.0 << "|a2|Итого" << 1.0;
        QTest::newRow("min at least 10") << true << QStringList() << int(atMin) << int(ftGreateOrEqual) << 10.0 << 0.0 << "" << 0.0;
        QTest::newRow("max at most 5") << true << QStringList() << int(atMax) << int(ftLessOrEqual) << 5.0 << 0.0 << "|a2|Итого" << 1.0;
        QTest::newRow("fact filter, not filtered") << false << QStringList() << int(atSum) << int(ftGreate) << 10.0 << 0.0 << "|a1|a2|Итого" << 16.0;
    }
    void filters()
    {
        QFETCH(bool, filtered);
        QFETCH(QStringList, accept);
        QFETCH(int, caseAggregation);
        QFETCH(int, caseFilter);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(QString, columns);
        QFETCH(double, total);
        TCube cube(SalesData(), {"A", "B"}, {"V"});
        cube.Engine.Cols().AddName("A");
        cube.Engine.Rows().AddName("B");
        cube.Fact("V");
        cube.Engine.SetFiltered(filtered);
        if (!accept.isEmpty())
            cube.Engine.SetLimitByDimension("A", accept);
        if (caseFilter >= 0) {
            TCubeCaseFilter& f = cube.Engine.CaseFilter();
            f.SetDimensionName("A");
            f.SetCaseName("V");
            f.SetAggregationType(TAggregationType(caseAggregation));
            f.SetFilterType(TCubeCaseFilterType(caseFilter));
            f.SetMin(min);
            f.SetMax(max);
        }
        cube.Engine.SetActive(true);
        const QStringList table = Table(cube.Engine);
        QCOMPARE(table.value(0), columns);
        const TCubeHeader& cols = cube.Engine.ColHeaders();
        const TCubeHeader& rows = cube.Engine.RowHeaders();
        const TCubeEngineMatrixElement* grand = cube.Engine.Matrix().FindElement(cols.MaxCellNo(), rows.MaxCellNo());
        QCOMPARE(grand ? grand->Sum(0) : 0.0, total);
    }

    void filterNamesAndDropLimits()
    {
        TCube cube(SalesData(), {"A", "B"}, {"V"});
        cube.Engine.Rows().AddName("B");
        cube.Fact("V");
        cube.Engine.SetFiltered(true);
        cube.Engine.SetLimitByDimension("A", {"a2"});
        cube.Engine.SetLimitByDimension("A", {"a1"}); // the same filter, new values
        QCOMPARE(cube.Engine.DimensionFilters().Count(), 1);
        cube.Engine.SetLimitByDimension("a", {"nothing"}); // not a dimension name: no part
        cube.Engine.SetActive(true);
        QCOMPARE(Table(cube.Engine).last(), QStringLiteral("Итого|15"));
        QCOMPARE(cube.Engine.DimensionFilters().Items(0)->FieldNo(), 0);
        QCOMPARE(cube.Engine.DimensionFilters().Items(1)->FieldNo(), -1);

        cube.Engine.CaseFilter().SetDimensionName("NOPE");
        cube.Engine.CaseFilter().SetCaseName("V");
        KV_EXPECT_THROW(cube.Engine.Build(), EKvException, QStringLiteral("Неверное имя поля NOPE"));
        QVERIFY(!cube.Engine.Active());
        cube.Engine.DropLimits();
        QCOMPARE(cube.Engine.DimensionFilters().Count(), 0);
        QVERIFY(!cube.Engine.CaseFilter().Active());
        QVERIFY(cube.Engine.Filtered());
        cube.Engine.Build();
        QCOMPARE(Table(cube.Engine).last(), QStringLiteral("Итого|16"));
    }

    // ---- date splits ---------------------------------------------------------------------
    void dateSplitsAsDimensions()
    {
        auto ds = MakeCubeDataSet({{"D", ftDateTime}, {"V", ftFloat}},
                                  {{Day(2021, 11, 3), 1.0},
                                   {Day(2020, 2, 10), 2.0},
                                   {Day(2021, 2, 11), 4.0},
                                   {QVariant(), 8.0},
                                   {QVariant(EncodeDate(2021, 1, 1) + 0.75), 16.0}});
        TCube cube(std::move(ds), {}, {"V"}, {"D"},
                   TDateSplit{diYear, diQuarter, diMonth, diWeek, diDay, diWeekDay});
        cube.Fact("V");
        TCubeEngine& e = cube.Engine;
        const auto rowsBy = [&](const QString& name) {
            e.Rows().Clear();
            e.Rows().AddName(name);
            e.Build();
            return Table(e);
        };
        QCOMPARE(rowsBy("D_AsYear"), (QStringList{"<...>|8", "2020|2", "2021|21", "Итого|31"}));
        QCOMPARE(rowsBy("D_AsQuarter"), (QStringList{"<...>|8", "1 кв.|22", "4 кв.|1", "Итого|31"}));
        QCOMPARE(rowsBy("D_AsMonth"), (QStringList{"<...>|8", "Январь|16", "Февраль|6", "Ноябрь|1", "Итого|31"}));
        QCOMPARE(rowsBy("D_AsDay"), (QStringList{"<...>|8", "01|16", "03|1", "10|2", "11|4", "Итого|31"}));
        QCOMPARE(rowsBy("D_AsWeek"), (QStringList{"<...>|8", "06|4", "07|2", "44|1", "53|16", "Итого|31"}));
        QCOMPARE(rowsBy("D_AsWeekDay"), (QStringList{"<...>|8", "Пн.|2", "Ср.|1", "Чт.|4", "Пт.|16", "Итого|31"}));
        QCOMPARE(rowsBy("D"), (QStringList{"<...>|8", "10.02.2020|2", "01.01.2021|16", "11.02.2021|4", "03.11.2021|1", "Итого|31"}));
        // Year outside, month inside.
        e.Rows().Clear();
        e.Rows().AddName("D_AsYear");
        e.Rows().AddName("D_AsMonth");
        e.Build();
        QCOMPARE(Table(e), (QStringList{"<...>|<...>|8", "<...>|Итого|8", "2020|Февраль|2", "2020|Итого|2",
                                        "2021|Январь|16", "2021|Февраль|4", "2021|Ноябрь|1", "2021|Итого|21",
                                        "Итого||31"}));
        QCOMPARE(cube.Source.GetLabelByFieldName("D_AsMonth"), QStringLiteral("Месяц (D)"));
    }

    // ---- sides ---------------------------------------------------------------------------
    void transposeSwapsTheSides()
    {
        auto ds = MakeCubeDataSet({{"A", ftString}, {"B", ftString}, {"C", ftString}, {"V", ftInteger}},
                                  {{"a", "b", "c", 1}});
        TCube cube(std::move(ds), {"A", "B", "C"}, {"V"});
        cube.Engine.Cols().AddName("A");
        cube.Engine.Cols().AddName("B");
        cube.Engine.Rows().AddName("C");
        cube.Fact("V");
        cube.Engine.Transpose();
        QCOMPARE(cube.Engine.Cols().Names(), QStringList{"C"});
        QCOMPARE(cube.Engine.Rows().Names(), (QStringList{"A", "B"}));
        QVERIFY(cube.Engine.Active());
        QCOMPARE(cube.Engine.CubeFields().RowFields().Count(), 2);
        QCOMPARE(cube.Engine.CubeFields().ColFields().Items(0)->FieldName(), QStringLiteral("C"));
        QCOMPARE(cube.Engine.CubeFields().Fields().Count(), 0);
    }

    void buildFailuresLeaveTheEngineInactive()
    {
        TCubeEngine lonely;
        KV_EXPECT_THROW(lonely.SetActive(true), ECubeError, QStringLiteral("Не подключен источник данных куба"));
        QVERIFY(!lonely.Active());

        TCube cube(SalesData(), {"A", "B"}, {"V"});
        cube.Engine.Rows().AddName("B");
        cube.Fact("V");
        cube.Engine.SetActive(true);
        QVERIFY(cube.Engine.Active());
        cube.Engine.Rows().AddName("MISSING");
        KV_EXPECT_THROW(cube.Engine.SetActive(true), ECubeError, QStringLiteral("Неверное имя поля MISSING"));
        QVERIFY(!cube.Engine.Active());
        QCOMPARE(cube.Engine.CubeGridCells().RowCount(), qint64(0));
        QCOMPARE(cube.Engine.CubeEngineCells().RowCount(), qint64(0));

        cube.Engine.Rows().Delete(1);
        cube.Fact("NOFACT");
        KV_EXPECT_THROW(cube.Engine.Build(), ECubeError, QStringLiteral("Неверное имя поля NOFACT"));
        QVERIFY(!cube.Engine.Active());

        TCubeSource empty;
        TCubeEngine engine;
        engine.SetCubeSource(&empty);
        KV_EXPECT_THROW(engine.Build(), ECubeError, QStringLiteral("Не указан набор данных для построения куба"));
        QVERIFY(!empty.Active());
    }

    // ---- source and links ----------------------------------------------------------------
    void sourceFieldLabelFollowsTheName()
    {
        TCubeSourceFields fields;
        TCubeSourceField* f = fields.Add();
        f->SetFieldName("SUM");
        QCOMPARE(f->DisplayLabel(), QStringLiteral("SUM"));
        f->SetFieldName("TOTAL");
        QCOMPARE(f->DisplayLabel(), QStringLiteral("TOTAL"));
        f->SetDisplayLabel("Сумма");
        f->SetFieldName("AMOUNT");
        QCOMPARE(f->DisplayLabel(), QStringLiteral("Сумма"));
        QCOMPARE(fields.FieldIndexByLabel("Сумма"), 0);
        QCOMPARE(fields.FieldIndexByLabel("сумма"), -1);
    }

    void sourceSwitchesEnginesOff()
    {
        TCube cube(SalesData(), {"A", "B"}, {"V"});
        cube.Engine.Rows().AddName("A");
        cube.Fact("V");
        TCubeEngine second;
        second.SetCubeSource(&cube.Source);
        second.Cols().AddName("B");
        second.Cases().AddCase("V");
        cube.Engine.SetActive(true);
        second.SetActive(true);
        QVERIFY(cube.Source.Active());
        QCOMPARE(cube.Source.FieldDefs().Count(), 3);
        QCOMPARE(cube.Source.FieldDefs().Items(2).DataType(), ftFloat);

        // Reloading an active source replaces the cache the engines read: they go inactive.
        cube.Data->AppendRecord({"a3", "b1", 100.0});
        cube.Source.SetActive(true);
        QVERIFY(!cube.Engine.Active());
        QVERIFY(!second.Active());
        QCOMPARE(cube.Source.Cache()->RecordCount(), 4);
        cube.Engine.Build();
        QCOMPARE(Table(cube.Engine).last(), QStringLiteral("Итого|116"));

        cube.Source.SetActive(false);
        QVERIFY(!cube.Engine.Active());
        QCOMPARE(cube.Source.Cache()->RecordCount(), 0);
        // The engine loads an inactive source itself.
        cube.Engine.Build();
        QVERIFY(cube.Source.Active());
    }

    void presentationsAreRefreshed()
    {
        TCountingLink link;
        {
            TCube cube(SalesData(), {"A", "B"}, {"V"});
            cube.Engine.Rows().AddName("A");
            cube.Fact("V");
            int notified = 0;
            cube.Engine.OnRefreshPresentation = [&](QObject*) { ++notified; };
            link.SetCubeEngine(&cube.Engine);
            QCOMPARE(link.Refreshes, 1);
            cube.Engine.SetActive(true);
            QCOMPARE(link.Refreshes, 2);
            cube.Engine.Cases().Items(0)->SetVisible(false);
            cube.Engine.BuildCases();
            QCOMPARE(link.Refreshes, 3);
            QCOMPARE(cube.Engine.CubeGridCells().ColCount(), qint64(0));
            cube.Engine.SetActive(false);
            QCOMPARE(link.Refreshes, 4);
            QCOMPARE(notified, 3);
            {
                TCountingLink shortLived;
                shortLived.SetCubeEngine(&cube.Engine);
            } // removes itself
            cube.Engine.RefreshPresentation();
            QCOMPARE(link.Refreshes, 5);
        }
        QCOMPARE(link.CubeEngine(), nullptr); // the engine let go of its presentations
    }

    void streamedEngineBuildsWhenLoaded()
    {
        TCube cube(SalesData(), {"A", "B"}, {"V"});
        cube.Engine.Rows().AddName("A");
        cube.Fact("V");
        TCountingLink link;
        cube.Engine.BeginLoading();
        link.SetCubeEngine(&cube.Engine);
        cube.Engine.SetActive(true);
        QCOMPARE(link.Refreshes, 0);
        QVERIFY(!cube.Source.Active());
        cube.Engine.Loaded();
        QVERIFY(cube.Engine.Active());
        QVERIFY(link.Refreshes >= 1);

        cube.Engine.BeginLoading();
        cube.Engine.Rows().AddName("MISSING");
        cube.Engine.SetActive(true);
        cube.Engine.Loaded(); // the failure is swallowed
        QVERIFY(!cube.Engine.Active());
    }

    // ---- views ---------------------------------------------------------------------------
    void gridViewsWithTwoFacts()
    {
        auto ds = MakeCubeDataSet({{"A", ftString}, {"V", ftFloat}, {"W", ftFloat}},
                                  {{"a1", 1.0, 2.0}, {"a2", 3.0, 4.0}});
        TCube cube(std::move(ds), {"A"}, {"V", "W"});
        cube.Source.Fields().Items(1)->SetDisplayLabel("Сумма");
        cube.Engine.Cols().AddName("A");
        cube.Fact("V");
        cube.Fact("W", atCount)->SetDisplayFormat(QString(40, QLatin1Char('0')));
        cube.Engine.SetActive(true);
        const TCubeGridCells& grid = cube.Engine.CubeGridCells();
        QCOMPARE(grid.ColCount(), qint64(6)); // three visible columns, two facts
        const TCubeCell cell = grid.Cells(2, 0);
        QCOMPARE(cell.Value, 3.0);                 // the second column's first fact
        QCOMPARE(cell.DisplayLabel, QStringLiteral("Сумма"));
        QCOMPARE(cell.Aligment, taRightJustify);
        QCOMPARE(grid.Cells(3, 0).Format.size(), 32); // cut to 32 characters
        QCOMPARE(grid.Cells(3, 0).ValueStr, QString(31, QLatin1Char('0')) + QLatin1Char('1'));
        QVERIFY(grid.Cells(4, 0).CellType.testFlag(ctResult));
        QVERIFY(grid.Cells(6, 0).CellType == TCellType()); // outside: empty, all borders
        QCOMPARE(grid.Cells(6, 0).Border, TCubeHeaderBorder(chbLeft | chbRight | chbTop | chbBottom));

        const TCubeGridHeaders& headers = cube.Engine.CubeGridHeaders();
        QCOMPARE(headers.ColInfo().RowCount, 2); // one dimension row and the fact captions
        const TCubeGridHeaderCell caption = headers.ColCell(3, 1);
        QCOMPARE(caption.HeaderString, QStringLiteral("W"));
        QCOMPARE(caption.IconIndex, int(atCount));
        // The two fact columns of a1 form one band: left border on the first, right on the last.
        const TCubeGridHeaderCell first = headers.ColCell(0, 0);
        const TCubeGridHeaderCell second = headers.ColCell(1, 0);
        QCOMPARE(first.HeaderString, QStringLiteral("a1"));
        QCOMPARE(first.Borders, TCubeHeaderBorder(chbLeft | chbTop | chbBottom));
        QCOMPARE(second.Borders, TCubeHeaderBorder(chbRight | chbTop | chbBottom));
        const TCubeGridHeaderCell total = headers.ColCell(5, 0);
        QCOMPARE(total.HeaderString, QStringLiteral("Итого"));
        QVERIFY(total.CellType.testFlag(ctResult));
        QCOMPARE(total.Borders, TCubeHeaderBorder(chbTop | chbRight));

        QCOMPARE(Table(cube.Engine), (QStringList{"a1|a1|a2|a2|Итого|Итого", "Сумма|W|Сумма|W|Сумма|W",
                                                  "1|" + QString(31, '0') + "1|3|" + QString(31, '0') + "1|4|" + QString(31, '0') + "2"}));
        KV_EXPECT_THROW(cube.Engine.CubeEngineCells().Cells(6, 0), ECubeError, QStringLiteral("Индекс 6 вне диапазона"));
    }

    void columnHeaderBandsOfNestedDimensions_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("borders");
        QTest::addColumn<bool>("result");
        // Columns (A, B) with two facts: a1/b1, a1/Итого, a2/b1, a2/Итого, Итого; two grid columns each.
        const int l = chbLeft, r = chbRight, t = chbTop, b = chbBottom;
        QTest::newRow("a1 starts the band") << 0 << 0 << "a1" << (l | t | b) << false;
        QTest::newRow("a1 inside the band") << 2 << 0 << "a1" << (t | b) << true;
        QTest::newRow("a1 ends the band") << 3 << 0 << "a1" << (r | t | b) << true;
        QTest::newRow("subtotal caption") << 2 << 1 << "Итого" << (l | t) << true;
        QTest::newRow("subtotal caption, last fact") << 3 << 1 << "Итого" << (r | t) << true;
        QTest::newRow("grand total") << 8 << 0 << "Итого" << (l | t) << true;
        QTest::newRow("below the grand total, first fact") << 8 << 1 << "" << l << true;
        QTest::newRow("below the grand total, last column") << 9 << 1 << "" << r << true;
    }
    void columnHeaderBandsOfNestedDimensions()
    {
        QFETCH(int, col);
        QFETCH(int, level);
        QFETCH(int, borders);
        auto ds = MakeCubeDataSet({{"A", ftString}, {"B", ftString}, {"V", ftInteger}}, {{"a1", "b1", 1}, {"a2", "b1", 2}});
        TCube cube(std::move(ds), {"A", "B"}, {"V"});
        cube.Engine.Cols().AddName("A");
        cube.Engine.Cols().AddName("B");
        cube.Fact("V");
        cube.Fact("V", atCount);
        cube.Engine.SetActive(true);
        QCOMPARE(cube.Engine.CubeGridHeaders().ColCount(), qint64(10));
        const TCubeGridHeaderCell cell = cube.Engine.CubeGridHeaders().ColCell(col, level);
        QTEST(cell.HeaderString, "text");
        QCOMPARE(int(cell.Borders), borders);
        QTEST(cell.CellType.testFlag(ctResult), "result");
    }

    void rowHeaderCellsAndWidths()
    {
        auto ds = MakeCubeDataSet({{"R", ftString}, {"S", ftString}, {"V", ftInteger}},
                                  {{"r1", "long value", 1}, {"r1", "s2", 2}});
        TCube cube(std::move(ds), {"R", "S"}, {"V"});
        cube.Engine.Rows().AddName("R");
        cube.Engine.Rows().AddName("S");
        cube.Fact("V");
        cube.Engine.SetActive(true);
        const TCubeGridHeaders& h = cube.Engine.CubeGridHeaders();
        QCOMPARE(h.ColInfo().RowCount, 0);
        QCOMPARE(h.RowInfo().ColCount, 2);
        QCOMPARE(h.ColWidth(1), 11);
        QCOMPARE(h.ColWidth(2), 0);
        // r1 spans rows 0..2: top border on the first, bottom on the last.
        QCOMPARE(h.RowCell(0, 0).Borders, TCubeHeaderBorder(chbLeft | chbRight | chbTop));
        QCOMPARE(h.RowCell(0, 2).Borders, TCubeHeaderBorder(chbLeft | chbRight | chbBottom));
        const TCubeGridHeaderCell sub = h.RowCell(1, 2);
        QCOMPARE(sub.HeaderString, QStringLiteral("Итого"));
        QVERIFY(sub.CellType.testFlag(ctResult));
        const TCubeGridHeaderCell grandInner = h.RowCell(1, 3);
        QCOMPARE(grandInner.HeaderString, QString());
        QCOMPARE(grandInner.Borders, TCubeHeaderBorder(chbTop | chbBottom));
        // The whole table: the corner above nothing, the header column's right border.
        QCOMPARE(cube.Engine.CubeEngineCells().Cells(1, 0).Border & chbRight, chbRight);
    }

    void chartSeriesAndPoints()
    {
        auto ds = MakeCubeDataSet({{"A", ftString}, {"B", ftString}, {"C", ftString}, {"V", ftInteger}},
                                  {{"a1", "b1", "c1", 1}, {"a1", "b2", "c2", 2}, {"a2", "b1", "c1", 4}});
        TCube cube(std::move(ds), {"A", "B", "C"}, {"V"});
        cube.Engine.Rows().AddName("A");
        cube.Engine.Rows().AddName("B");
        cube.Engine.Cols().AddName("C");
        cube.Fact("V");
        cube.Engine.SetActive(true);
        const TCubeChartInfo& chart = cube.Engine.CubeChartInfo();
        QCOMPARE(chart.SeriesCount(), 2);
        QCOMPARE(chart.SeriesNames(0), QStringLiteral("a1"));
        QCOMPARE(chart.SeriesNames(1), QStringLiteral("a2"));
        QCOMPARE(chart.SeriesNames(2), QString());
        QCOMPARE(chart.PointsCount(), 2);
        QCOMPARE(chart.PointsNames(1), QStringLiteral("c2"));
        QCOMPARE(chart.Points(0, 0, 0), 1.0);  // a1 at c1
        QCOMPARE(chart.Points(1, 1, 0), 0.0);  // a2 at c2: no cell
        QCOMPARE(chart.Points(0, 1, 5), 2.0);  // a fact number past the last is the last
        QCOMPARE(chart.GetRowPoint(0, 0), 3.0); // a1 over all columns
        QCOMPARE(chart.GetColPoint(0, 0), 5.0); // c1 over all rows
        QCOMPARE(chart.CaseNames(3), QStringLiteral("V"));

        cube.Engine.Rows().Clear();
        cube.Engine.Build();
        QCOMPARE(chart.SeriesCount(), 1);
        QCOMPARE(chart.SeriesNames(0), QString());
        QCOMPARE(chart.GetRowPoint(0, 0), 7.0);
        cube.Engine.Cases().Clear();
        cube.Engine.Build();
        QCOMPARE(chart.CaseNames(0), QString());
        QCOMPARE(chart.Points(0, 0, 0), 0.0);
    }

    // ---- long builds ---------------------------------------------------------------------
    void longBuildReportsProgressAndStops()
    {
        QList<QVariantList> rows;
        for (int i = 0; i < 20000; ++i)
            rows << QVariantList{QStringLiteral("k%1").arg(i % 7), double(i)};
        TCube cube(MakeCubeDataSet({{"K", ftString}, {"V", ftFloat}}, rows), {"K"}, {"V"});
        cube.Engine.Rows().AddName("K");
        cube.Fact("V");
        qint64 lastMax = 0;
        int loadSteps = 0;
        cube.Source.OnProgress = [&](QObject*, qint64, qint64, const QString&) { ++loadSteps; };
        cube.Engine.OnProgress = [&](QObject* sender, qint64, qint64 max, const QString&) {
            QCOMPARE(sender, &cube.Engine);
            lastMax = max;
        };
        cube.Engine.SetActive(true);
        QVERIFY(loadSteps > 1);
        QCOMPARE(lastMax, qint64(20000));
        QCOMPARE(Table(cube.Engine).last(), QStringLiteral("Итого|199990000"));

        // The user stops the build: the engine stays inactive and shows nothing.
        cube.Engine.OnProgress = [](QObject*, qint64, qint64, const QString&) {
            TLongOperation::Running(nullptr)->Interrupt();
        };
        KV_EXPECT_THROW(cube.Engine.Build(), EOperationInterrupted, QString());
        QVERIFY(!cube.Engine.Active());
        QCOMPARE(cube.Engine.CubeGridCells().RowCount(), qint64(0));
        QVERIFY(!TLongOperation::IsRunning(nullptr));
    }
};

QTEST_GUILESS_MAIN(TstCubeEngine)
#include "tst_cubeengine.moc"
