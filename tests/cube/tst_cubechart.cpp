// The cube chart over an engine: series and points of both orientations, the series limits, the
// pie of totals, the fact shown, the trend line, and the redraw after the cube changes.
#include "CubeFixture.h"
#include "cube/CubeChart.h"
#include "cube/CubeEngine.h"
#include "cube/CubeSource.h"

#include <QAbstractAxis>
#include <QAbstractSeries>
#include <QChart>
#include <QLegend>
#include <QTest>

namespace {

// Regions (rows) x months (columns) with two facts; ACols distinct column values, the second
// region's sums ATverScale times the month's number.
struct TChartCube {
    std::unique_ptr<TClientDataSet> Data;
    TCubeSource Source;
    TCubeEngine Engine;

    explicit TChartCube(int ACols = 3, double ATverScale = 10)
    {
        QList<QVariantList> rows;
        for (int c = 0; c < ACols; ++c) {
            rows << QVariantList{"Омск", QStringLiteral("m%1").arg(c, 2, 10, QLatin1Char('0')), double(c + 1), 1.0};
            rows << QVariantList{"Тверь", QStringLiteral("m%1").arg(c, 2, 10, QLatin1Char('0')), ATverScale * (c + 1), 2.0};
        }
        Data = MakeCubeDataSet({{"R", ftString}, {"M", ftString}, {"V", ftFloat}, {"Q", ftFloat}}, rows);
        Source.SetDataSet(Data.get());
        Source.Fields().AddField("R", cftDimension, "Регион");
        Source.Fields().AddField("M", cftDimension, "Месяц");
        Source.Fields().AddField("V", cftCase, "Сумма");
        Source.Fields().AddField("Q", cftCase, "Штук");
        Engine.SetCubeSource(&Source);
        Engine.Cases().AddCase("V");
        Engine.Cases().AddCase("Q");
        Engine.Rows().AddName("R");
        Engine.Cols().AddName("M");
        Engine.SetActive(true);
    }
};

QStringList Titles(const TCubeChart& c)
{
    QStringList t;
    for (int i = 0; i < c.SeriesCount(); ++i)
        t << c.Series(i)->Title;
    return t;
}

} // namespace

class TstCubeChart : public QObject {
    Q_OBJECT

private slots:
    void seriesOfBothSides()
    {
        TChartCube cube;
        TCubeChart chart;
        chart.SetCubeEngine(&cube.Engine); // draws at once
        // Columns as series: one bar series per month, points per region.
        QCOMPARE(Titles(chart), (QStringList{"m00", "m01", "m02"}));
        const TKvChartSeries* s = chart.Series(1);
        QCOMPARE(s->Kind, skBar);
        QCOMPARE(s->Labels, (QStringList{"Омск", "Тверь"}));
        QCOMPARE(s->Y, (QVector<double>{2, 20}));
        QCOMPARE(s->Color, clGreen);
        QCOMPARE(chart.LeftTitle(), QStringLiteral("Сумма"));

        chart.SetRowsAsSeries(true);
        QCOMPARE(Titles(chart), (QStringList{"Омск", "Тверь"}));
        QCOMPARE(chart.Series(1)->Y, (QVector<double>{10, 20, 30}));
        QCOMPARE(chart.Series(0)->Color, clRed);

        chart.SetCaseIndex(1);
        QCOMPARE(chart.LeftTitle(), QStringLiteral("Штук"));
        QCOMPARE(chart.Series(1)->Y, (QVector<double>{2, 2, 2}));
        chart.SetCaseIndex(7); // clamped to the last fact
        QCOMPARE(chart.CaseIndex(), 1);
    }

    void singleSeriesTakesTheDimensionCaption()
    {
        TChartCube cube(1);
        cube.Engine.Cols().Clear();
        cube.Engine.Build();
        TCubeChart chart;
        chart.SetCubeEngine(&cube.Engine);
        // No column dimension: one series; its title is the row dimension's caption.
        QCOMPARE(chart.SeriesCount(), 1);
        QCOMPARE(chart.Series(0)->Title, QStringLiteral("Регион"));
        QCOMPARE(chart.Series(0)->Y, (QVector<double>{1, 10}));
    }

    void seriesLimits_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("series");
        QTest::addColumn<QString>("told");
        QTest::newRow("bars") << int(ctBars) << 20 << "20/50";
        QTest::newRow("lines") << int(ctLines) << 15 << "20/15";
        QTest::newRow("area") << int(ctArea) << 15 << "20/15";
        QTest::newRow("pie") << int(ctPie) << 1 << "";
    }
    void seriesLimits()
    {
        QFETCH(int, type);
        QFETCH(int, series);
        QFETCH(QString, told);
        TChartCube cube(20);
        TCubeChart chart;
        QString limit;
        chart.OnLimitSeries = [&limit](QObject*, int count, int max) { limit = QStringLiteral("%1/%2").arg(count).arg(max); };
        chart.SetChartType(TCubeChartType(type));
        chart.SetCubeEngine(&cube.Engine);
        QCOMPARE(chart.SeriesCount(), series);
        QCOMPARE(limit, told);
        if (type == ctPie) {
            // The pie holds the totals per region.
            QCOMPARE(chart.Series(0)->Kind, skPie);
            QCOMPARE(chart.Series(0)->Y, (QVector<double>{210, 2100}));
        }
    }

    void trendLine()
    {
        TChartCube cube(4); // Омск 1..4, Тверь 10..40: totals per month 11, 22, 33, 44
        TCubeChart chart;
        chart.SetRowsAsSeries(true);
        chart.SetCubeEngine(&cube.Engine);
        QCOMPARE(chart.SeriesCount(), 2);
        chart.SetTrendOrder(1);
        chart.SetTrendLevel(1);
        chart.SetShowTrend(true);
        QCOMPARE(chart.SeriesCount(), 3);
        const TKvChartSeries* trend = chart.Series(2);
        QCOMPARE(trend->Title, QStringLiteral("Тренд"));
        QCOMPARE(trend->Kind, skLine);
        QCOMPARE(trend->Labels, (QStringList{"m00", "m01", "m02", "m03"}));
        QVector<double> expected{16.5, 16.5, 38.5, 38.5};
        for (int i = 0; i < 4; ++i)
            QVERIFY(qAbs(trend->Y[i] - expected[i]) < 1e-9);
        QVERIFY(chart.LeftTitleTurned());

        // A new colour replaces the trend line and leaves the data series alone.
        const QVector<double> data = chart.Series(0)->Y;
        chart.SetTrendColor(clRed);
        QCOMPARE(chart.SeriesCount(), 3);
        QCOMPARE(chart.Series(2)->Color, clRed);
        QCOMPARE(chart.Series(0)->Y, data);

        // A failed smoothing (order 3 on four points) draws the line at 0.
        chart.SetTrendOrder(3);
        QCOMPARE(chart.Series(2)->Y, (QVector<double>{0, 0, 0, 0}));

        // A rebuild of the engine redraws the series and the trend.
        cube.Engine.Transpose();
        QCOMPARE(Titles(chart), (QStringList{"m00", "m01", "m02", "m03", "Тренд"}));

        // A pie never gets a trend line.
        chart.SetChartType(ctPie);
        QCOMPARE(chart.SeriesCount(), 1);
    }

    void trendRemovesTheFirstSeriesOfThatTitle()
    {
        TChartCube cube(2);
        TCubeChart chart;
        chart.SetCubeEngine(&cube.Engine);
        chart.Series(0)->Title = QStringLiteral("Тренд");
        chart.SetShowTrend(true); // order 0: fails, a flat line
        QCOMPARE(Titles(chart), (QStringList{"m01", "Тренд"}));
    }

    // Every series stands on the one value axis at the left, titled by the fact shown, however
    // small its values are beside the others'.
    void everySeriesOnTheLeftAxis_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("bars") << int(ctBars);
        QTest::newRow("lines") << int(ctLines);
        QTest::newRow("points") << int(ctPoints);
        QTest::newRow("area") << int(ctArea);
    }
    void everySeriesOnTheLeftAxis()
    {
        QFETCH(int, type);
        TChartCube cube(3, 10000);
        TCubeChart chart;
        chart.SetChartType(TCubeChartType(type));
        chart.SetRowsAsSeries(true); // Омск 1 ... 3 beside Тверь 10 000 ... 30 000
        chart.SetCubeEngine(&cube.Engine);
        QCOMPARE(Titles(chart), (QStringList{"Омск", "Тверь"}));
        const QList<QAbstractAxis*> values = chart.chart()->axes(Qt::Vertical);
        QCOMPARE(values.size(), 1);
        QCOMPARE(chart.chart()->axes(Qt::Vertical).first()->alignment(), Qt::AlignLeft);
        QCOMPARE(values.first()->titleText(), QStringLiteral("Сумма"));
        for (QAbstractSeries* drawn : chart.chart()->series())
            QCOMPARE(drawn->attachedAxes().count(values.first()), 1);
        QVERIFY(!chart.chart()->legend()->isVisible());
    }

    void redrawsAfterTheCubeChanges()
    {
        TChartCube cube;
        TCubeChart chart;
        int updates = 0;
        chart.AfterUpdate = [&updates](QObject*) { ++updates; };
        chart.SetCubeEngine(&cube.Engine);
        QCOMPARE(updates, 1);
        cube.Engine.SetLimitByDimension("M", {"m00"});
        cube.Engine.SetFiltered(true);
        cube.Engine.Build();
        QCOMPARE(updates, 2);
        QCOMPARE(Titles(chart), (QStringList{"m00"}));
        chart.SetAutoUpdate(false);
        cube.Engine.DropLimits();
        cube.Engine.Build();
        QCOMPARE(Titles(chart), (QStringList{"m00"}));
        chart.resize(400, 300);
        chart.show();
        QVERIFY(!chart.Picture().isNull());
    }
};

QTEST_MAIN(TstCubeChart)
#include "tst_cubechart.moc"
