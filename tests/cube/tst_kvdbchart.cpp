// The chart component over a small SQLite meta source: series from the field switches, colours,
// types, Gantt charts, picking points, the point and range filters, settings, and the commands that
// show records and open a record's file.
#include "cube/KvDBChart.h"
#include "foundation/KvIniFile.h"
#include "framework/testsupport/ShotReading.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestShell.h"
#include "framework/text/FormatSettings.h"

#include "data/MetaSourceFixture.h"
#include "RealDialogs.h"
#include "foundation/KvUtils.h"
#include "foundation/controls/KvComboEdit.h"
#include "framework/platform/Paths.h"

#include <QAction>
#include <QDialog>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QAbstractAxis>
#include <QAbstractSeries>
#include <QChart>
#include <QLegend>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <QValueAxis>
#include <QWindow>
#include <QApplication>

namespace {

struct TField4 {
    const char* Name;
    const char* Caption;
    const char* Switch;
};

struct TChartSource {
    TOrdersDatabase Db;
    QWidget Window;
    TKvMetaSource* Meta;
    TKvDBChart* Chart;

    explicit TChartSource(const QList<TField4>& fields)
    {
        Db.Exec(QStringLiteral("CREATE TABLE PTS (ID INTEGER NOT NULL PRIMARY KEY, DAY DATE, NAME VARCHAR(20), "
                               "A DOUBLE PRECISION, B DOUBLE PRECISION, DOC VARCHAR(80), FIN DATE, CLR INTEGER)"));
        for (const char* row : {"1, '2021-01-01', 'первый', 10, 1, '/tmp/a' || char(10) || 'b.txt', '2021-01-05', 255",
                                "2, '2021-01-02', 'второй', 20, 2, '', '2021-01-03', 65280",
                                "3, '2021-01-03', 'третий', 30, 3, NULL, '2021-01-09', 16711680"})
            Db.Exec(QStringLiteral("INSERT INTO PTS VALUES (%1)").arg(QString::fromUtf8(row)));
        Meta = new TKvMetaSource(&Window);
        TKvMetaData& md = *Meta->MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtQuery;
        md.DataBaseName = QStringLiteral("MAIN");
        md.SQL.SetText(QStringLiteral("SELECT ID, DAY, NAME, A, B, DOC, FIN, CLR FROM PTS ORDER BY ID"));
        for (const TField4& f : fields)
            md.MetaFields.AddMetaField(QString::fromUtf8(f.Name), QString::fromUtf8(f.Caption),
                                       QString::fromUtf8(f.Switch), "", "");
        Meta->Prepare();
        Chart = new TKvDBChart(&Window);
        Chart->SetMetaSource(Meta);
        Chart->resize(800, 400);
    }
    TKvChartView* View() const { return Chart->DBChart(); }
    QAction* Entry(const QString& picture, const QString& caption) const
    {
        for (int i = 0; i < Chart->Bill.Count(); ++i)
            if (Chart->Bill.Items(i)->BitmapName == picture)
                for (QAction* a : Chart->Bill.Items(i)->MenuItem->menu()->actions())
                    if (a->text() == caption)
                        return a;
        return nullptr;
    }
    int VisibleRecords() const
    {
        TDataSet* ds = Meta->DataSet();
        int n = 0;
        for (ds->First(); !ds->Eof(); ds->Next())
            ++n;
        return n;
    }
};

const QList<TField4> kTwoSeries{{"DAY", "День", "GRAPH_X"},
                                {"NAME", "Имя", "GRAPH_CAPTION; GRAPH_TITLE"},
                                {"A", "Сумма", "GRAPH_Y"},
                                {"B", "Штук", "GRAPH_Y"},
                                {"DOC", "Файл", "FILENAME"}};

// The texts the chart's scene shows (axis labels and titles), however they came there.
QStringList VisibleTexts(QGraphicsView* AView)
{
    QStringList texts;
    for (QGraphicsItem* item : AView->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            texts << text->toPlainText();
    return texts;
}

} // namespace

class TstKvDBChart : public QObject {
    Q_OBJECT

private slots:
    void seriesFromSwitches()
    {
        TChartSource s(kTwoSeries);
        s.Chart->FormButtons();
        s.Chart->Prepare();
        QVERIFY(s.Chart->Active());
        TKvChartView* v = s.View();
        QCOMPARE(v->SeriesCount(), 2);
        QCOMPARE(v->Series(0)->Title, QStringLiteral("Сумма"));
        QCOMPARE(v->Series(0)->Color, clBlue);
        QCOMPARE(v->Series(1)->Color, clGreen);
        QCOMPARE(v->Series(0)->Kind, skLine);
        QCOMPARE(v->Series(0)->LineWidth, 2);
        QCOMPARE(v->Series(0)->Y, (QVector<double>{10, 20, 30}));
        QCOMPARE(v->Series(1)->Labels, (QStringList{"первый", "второй", "третий"}));
        QVERIFY(v->Series(0)->XDateTime);
        QCOMPARE(v->Series(0)->X.first(), double(EncodeDate(2021, 1, 1)));
        QCOMPARE(v->BottomTitle(), QStringLiteral("День"));
        QCOMPARE(v->Title(), QStringLiteral("первый")); // the current record's value
        QVERIFY(!s.Chart->IsGuntt());
    }

    void nextColor_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("colour");
        const QList<QPair<int, TColor>> cases{{1, clBlue},   {2, clGreen}, {3, clRed},     {4, clTeal},
                                              {5, clMaroon}, {6, clPurple}, {7, clNavy},   {8, clOlive},
                                              {9, clBlack},  {10, clFuchsia}, {11, clBlue}, {13, clRed},
                                              {20, clFuchsia}, {21, clBlue}, {0, clBlue},  {-3, clBlue}};
        for (const auto& c : cases)
            QTest::newRow(qPrintable(QString::number(c.first))) << c.first << int(c.second);
    }
    void nextColor()
    {
        QFETCH(int, index);
        QFETCH(int, colour);
        QCOMPARE(int(TKvDBChart::NextColor(index)), colour);
    }

    void ownTypesAndColours()
    {
        TChartSource s({{"A", "Сумма", "GRAPH_Y; GRAPH_TYPE 6"},
                        {"B", "Штук", "GRAPH_Y; GRAPH_TYPE 1; GRAPH_COLOR 255"},
                        {"A", "Ещё", "GRAPH_Y; GRAPH_TYPE x"}});
        s.Chart->SetGraphType(gtBar);
        TKvChartView* v = s.View();
        QCOMPARE(v->Series(0)->Kind, skBar); // 6 keeps the chart's type
        QCOMPARE(v->Series(1)->Kind, skPie);
        QCOMPARE(v->Series(1)->Color, clRed);
        QCOMPARE(v->Series(2)->Kind, skBar);
        QCOMPARE(v->Series(2)->Color, clRed); // NextColor(3)
        // Without a GRAPH_X field the bottom title is empty and the points stand at their places.
        QVERIFY(v->BottomTitle().isEmpty());
        QVERIFY(v->Series(0)->X.isEmpty());
    }

    void ganttCharts()
    {
        TChartSource s({{"DAY", "Начало", "GRAPH_START"},
                        {"FIN", "Конец", "GRAPH_END"},
                        {"NAME", "Имя", "GRAPH_CAPTION"},
                        {"CLR", "Цвет", "GRAPH_COLOR"},
                        {"ID", "Строка", "GRAPH_Y"}});
        TKvDBChart* c = s.Chart;
        c->SetGraphType(gtBar); // a saved type gives way to the Gantt chart on Prepare
        c->Prepare();
        QCOMPARE(c->GraphType(), gtGantt);
        const TKvChartSeries* g = s.View()->Series(0);
        QCOMPARE(s.View()->SeriesCount(), 1);
        QCOMPARE(g->Kind, skGantt);
        QCOMPARE(g->XEnd.value(2), double(EncodeDate(2021, 1, 9)));
        QCOMPARE(g->PointColor(1), TColor(65280));
        QCOMPARE(g->Labels.value(2), QStringLiteral("третий"));

        // "Отрезки" on a source without start and end still builds one Gantt series.
        TChartSource plain(kTwoSeries);
        plain.Chart->FormButtons();
        plain.Chart->Prepare();
        plain.Entry("CHART_TYPE", "Отрезки")->trigger();
        QCOMPARE(plain.Chart->GraphType(), gtGantt);
        QCOMPARE(plain.View()->SeriesCount(), 1);
        QVERIFY(plain.View()->Series(0)->XSource.isEmpty());
        QVERIFY(plain.Chart->Modified());
    }

    void pickingAndPointFilter()
    {
        TChartSource s(kTwoSeries);
        s.Chart->FormButtons();
        s.Chart->Prepare();
        s.Chart->SetGraphType(gtBar);
        TKvChartView* v = s.View();
        TKvChartSeries* a = v->Series(0);
        s.Chart->ChartClickSeries(a, 1);
        QCOMPARE(a->Tag, 1);
        QCOMPARE(a->PointColor(1), TColor(8421504));
        // A second point restores the first one's colour.
        TKvChartSeries* b = v->Series(1);
        s.Chart->ChartClickSeries(b, 2);
        QCOMPARE(a->PointColor(1), clBlue);
        QCOMPARE(a->Tag, -1);
        QCOMPARE(s.Chart->SelectedSeries(), b);

        s.Chart->ChartClickSeries(a, 1);
        const bool filtered = s.Meta->DataSet()->Filtered();
        TTestDialogService dialogs;
        int rows = -1;
        dialogs.ExpectModal("frmKvMetaSourceShow", [&rows](QDialog* d) {
            rows = d->findChild<QTableView*>("grdView")->model()->rowCount();
            return int(mrOk);
        });
        s.Chart->ExecuteDefaultAction(nullptr); // the records of the picked point
        QCOMPARE(rows, 1);
        QCOMPARE(s.Meta->DataSet()->Filtered(), filtered);
        QVERIFY(s.Meta->DataSet()->Filter().isEmpty());
        QCOMPARE(s.VisibleRecords(), 3);
    }

    void rangeFilterWithDates()
    {
        TChartSource s(kTwoSeries);
        s.Chart->Prepare();
        s.View()->SetBottomRange(EncodeDate(2021, 1, 2), EncodeDate(2021, 1, 3));
        s.View()->SetLeftRange(0, 100);
        const bool filtered = s.Meta->DataSet()->Filtered();
        s.Chart->FilterForRange();
        const QString text = s.Meta->DataSet()->Filter();
        const QString from = "'" + DateToStr(EncodeDate(2021, 1, 2)) + "'";
        QVERIFY2(text.startsWith("DAY >= " + from + " AND DAY <= '"), qPrintable(text));
        QVERIFY(text.contains(" AND A >= 0 AND A <= 100 AND B >= 0 AND B <= 100"));
        QCOMPARE(s.Meta->DataSet()->Filtered(), filtered); // the filtered state is the caller's
        s.Chart->UnFilterForRange();
        QVERIFY(s.Meta->DataSet()->Filter().isEmpty());
    }

    // Bars stand at their positions whatever their X values; the range filter still speaks of
    // the X values of the bars in view.
    void rangeFilterOnBars_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("xField");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("records");
        const QString d2 = "'" + DateToStr(EncodeDate(2021, 1, 2)) + "'";
        const QString d3 = "'" + DateToStr(EncodeDate(2021, 1, 3)) + "'";
        QTest::newRow("whole chart, dates") << int(gtBar) << "DAY" << -1.0 << -1.0 << QString() << 3;
        QTest::newRow("last two bars, dates") << int(gtBar) << "DAY" << 0.6 << 2.4 << "DAY >= " + d2 + " AND DAY <= " + d3 << 2;
        QTest::newRow("middle bar, numbers") << int(gtBar) << "ID" << 0.5 << 1.5 << "ID >= 2 AND ID <= 2" << 1;
        QTest::newRow("no bar in view") << int(gtBar) << "ID" << 3.2 << 5.0 << "ID >= 4 AND ID <= 3" << 0;
        // Horizontal bars stand along the left axis; the bottom one carries the values.
        QTest::newRow("horizontal, middle bar") << int(gtHorizBar) << "ID" << 0.5 << 1.5 << "ID >= 2 AND ID <= 2" << 1;
    }
    void rangeFilterOnBars()
    {
        QFETCH(int, type);
        QFETCH(QString, xField);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QString, condition);
        QFETCH(int, records);
        const QByteArray x = xField.toLatin1();
        TChartSource s({{x.constData(), "X", "GRAPH_X"}, {"NAME", "Имя", "GRAPH_CAPTION"}, {"A", "Сумма", "GRAPH_Y"}});
        s.Chart->Prepare();
        s.Chart->SetGraphType(TGraphType(type));
        const bool horizontal = type == gtHorizBar;
        QCOMPARE(s.View()->Series(0)->Kind, horizontal ? skHorizBar : skBar);
        if (horizontal) {
            s.View()->SetLeftRange(from, to);
            s.View()->SetBottomRange(0, 100);
        } else {
            if (from >= 0)
                s.View()->SetBottomRange(from, to);
            s.View()->SetLeftRange(0, 100);
        }
        s.Chart->FilterForRange();
        const QString text = s.Meta->DataSet()->Filter();
        if (!condition.isEmpty())
            QVERIFY2(text.startsWith(condition + " AND A >= 0"), qPrintable(text));
        s.Meta->DataSet()->SetFiltered(true);
        QCOMPARE(s.VisibleRecords(), records);
        s.Chart->UnFilterForRange();
        QCOMPARE(s.VisibleRecords(), 3);
    }

    void settings()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("chart.ini");
        {
            TChartSource s(kTwoSeries);
            s.Chart->SetAPIProgram("viewer --x");
            s.Chart->SetGraphType(gtHorizBar);
            s.Chart->SetMarkType(mtPercent);
            s.Chart->SaveToFile(file, "COMPONENT");
            s.Chart->SaveToFile(dir.path() + "/", "COMPONENT"); // no file part: nothing
        }
        TKvIniFile ini(file);
        QCOMPARE(ini.ReadString("COMPONENT", "GRAPHTYPE", ""), QStringLiteral("Горизонтальный блок"));
        QCOMPARE(ini.ReadString("COMPONENT", "MARKTYPE", ""), QStringLiteral("Процент"));
        TChartSource s(kTwoSeries);
        s.Chart->LoadFromFile(file, "COMPONENT");
        QCOMPARE(s.Chart->GraphType(), gtHorizBar);
        QCOMPARE(s.Chart->MarkType(), mtPercent);
        QCOMPARE(s.Chart->APIProgram(), QStringLiteral("viewer --x"));
        QVERIFY(s.View()->Series(0)->MarksVisible);
        // An unknown type name leaves the line chart.
        ini.WriteString("COMPONENT", "GRAPHTYPE", "Спираль");
        s.Chart->LoadFromIni(&ini, "COMPONENT");
        QCOMPARE(s.Chart->GraphType(), gtLine);

        // A user file without keys: 3D, axes, vertical labels, no legend, no spreading.
        s.Chart->LoadUserTuneFromFile(dir.filePath("none.ini"), "COMPONENT");
        QVERIFY(s.View()->View3D());
        QVERIFY(s.View()->AxisVisible());
        QVERIFY(s.Chart->Angel());
        QVERIFY(!s.View()->LegendVisible());
        QVERIFY(!s.Chart->ScalingX() && !s.Chart->ScalingY());
        QCOMPARE(s.Chart->GraphType(), gtPie); // "TYPE" 1, stored without a rebuild
        s.Chart->RunWhite(nullptr);
        s.Chart->SetScaleX(true);
        s.Chart->SaveUserTuneToFile(dir.filePath("user.ini"), "COMPONENT");
        TKvIniFile user(dir.filePath("user.ini"));
        QCOMPARE(user.ReadString("COMPONENT", "WHITE", ""), QStringLiteral("1"));
        QCOMPARE(user.ReadString("COMPONENT", "SCALEX", ""), QStringLiteral("1"));
        QCOMPARE(user.ReadString("COMPONENT", "TYPE", ""), QStringLiteral("1"));
    }

    void scaleAndToggles()
    {
        TChartSource s(kTwoSeries);
        s.Chart->FormButtons();
        s.Chart->Prepare();
        s.Chart->RunScaleX(nullptr);
        QVERIFY(s.Chart->ScalingX());
        QVERIFY(s.Chart->ScrollHorPanel()->isVisibleTo(s.Chart));
        QCOMPARE(s.View()->BottomMax() - s.View()->BottomMin(), s.View()->width() / 20.0);
        s.Chart->RunScaleX(nullptr);
        QVERIFY(!s.Chart->ScrollHorPanel()->isVisibleTo(s.Chart));
        const bool angle = s.Chart->Angel();
        s.Chart->RunAngel(nullptr);
        QCOMPARE(s.Chart->Angel(), !angle);
        const QString first = s.View()->Series(0)->Title;
        s.Chart->RunBack(nullptr);
        QCOMPARE(s.View()->Series(1)->Title, first);
    }

    // A drag with the right button pans the chart along with the mouse in both directions; along
    // Y only while X is spread evenly (its scroll bar moves it), along X only while Y is, not at
    // all while both are. The drag never opens the context menu, so its release runs no entry; a
    // right click that does not move opens the menu.
    void panningWithTheRightButton_data()
    {
        QTest::addColumn<bool>("scaleX");
        QTest::addColumn<bool>("scaleY");
        QTest::newRow("free") << false << false;
        QTest::newRow("X spread") << true << false;
        QTest::newRow("Y spread") << false << true;
        QTest::newRow("both spread") << true << true;
    }
    void panningWithTheRightButton()
    {
        QFETCH(bool, scaleX);
        QFETCH(bool, scaleY);
        TChartSource s(kTwoSeries);
        s.Chart->FormButtons();
        s.Chart->Prepare();
        s.Window.resize(800, 400);
        s.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.Window));
        if (scaleX)
            s.Chart->RunScaleX(nullptr);
        if (scaleY)
            s.Chart->RunScaleY(nullptr);
        QCoreApplication::processEvents();
        const bool depth = s.View()->View3D();
        const double bottom = s.View()->BottomMin();
        const double left = s.View()->LeftMin();
        QWindow* window = s.Window.windowHandle();
        QWidget* viewport = s.View()->viewport();
        const QPoint from = viewport->mapTo(&s.Window, viewport->rect().center());
        QTest::mousePress(window, Qt::RightButton, {}, from);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(window, from + QPoint(10 * step, 8 * step));
        QTest::mouseRelease(window, Qt::RightButton, {}, from + QPoint(80, 64));
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(s.View()->View3D(), depth);
        // Dragged to the right, the drawing shows lower X values; dragged down, higher Y values.
        QCOMPARE(s.View()->BottomMin() < bottom, !scaleX);
        QCOMPARE(s.View()->LeftMin() > left, !scaleY);
        if (scaleX)
            QCOMPARE(s.View()->BottomMin(), bottom);
        if (scaleY)
            QCOMPARE(s.View()->LeftMin(), left);

        // A click without a move: the menu, and nothing runs.
        QTest::mouseClick(window, Qt::RightButton, {}, from);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QApplication::activePopupWidget()->close();
        QCOMPARE(s.View()->View3D(), depth);
    }

    // Sums by date with a far smaller count beside them (the count on a value axis of its own):
    // one frame of axes however often the chart is drawn again.
    void twoScalesDrawOneSetOfAxes()
    {
        TChartSource s(kTwoSeries);
        s.Db.Exec(QStringLiteral("UPDATE PTS SET A = A * 1000"));
        s.Chart->FormButtons();
        s.Chart->Prepare(); // drawn at its first size
        s.Window.resize(900, 500);
        s.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.Window));
        QStringList texts;
        for (const QSize size : {QSize(900, 500), QSize(700, 450), QSize(900, 500)}) {
            s.Chart->resize(size);
            s.Chart->BuildGraph();
            QCoreApplication::processEvents();
            // The bottom axis's title once, and as many texts each time.
            const QStringList now = VisibleTexts(s.View());
            QCOMPARE(now.count(QStringLiteral("День")), 1);
            if (!texts.isEmpty())
                QCOMPARE(now.size(), texts.size());
            texts = now;
            QCOMPARE(KvShots::ChartsDrawnTwice(&s.Window), QStringList());
        }
    }

    // Series of any size stand on the one value axis at the left, whatever the type; the legend
    // shows only when the user asks for it (and the next drawing keeps the choice).
    void seriesOfAnySizeShareTheLeftAxis_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("lines") << int(gtLine);
        QTest::newRow("bars") << int(gtBar);
        QTest::newRow("points") << int(gtPoint);
        QTest::newRow("area") << int(gtArea);
    }
    void seriesOfAnySizeShareTheLeftAxis()
    {
        QFETCH(int, type);
        TChartSource s(kTwoSeries);
        s.Db.Exec(QStringLiteral("UPDATE PTS SET A = A * 1000")); // 10 000 ... 30 000 beside 1 ... 3
        s.Meta->DataSet()->Close();
        s.Meta->DataSet()->Open();
        s.Chart->FormButtons();
        s.Chart->Prepare();
        s.Chart->SetGraphType(TGraphType(type));
        QCOMPARE(s.View()->SeriesCount(), 2);
        QChart* chart = s.View()->chart();
        const QList<QAbstractAxis*> values = chart->axes(Qt::Vertical);
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.first()->alignment(), Qt::AlignLeft);
        QCOMPARE(values.first()->titleText(), QString());
        for (QAbstractSeries* drawn : chart->series())
            QCOMPARE(drawn->attachedAxes().count(values.first()), 1);
        // The axis spans the values of both series: the small ones are not left under its minimum.
        auto* axis = qobject_cast<QValueAxis*>(values.first());
        QVERIFY(axis);
        QVERIFY2(axis->min() <= 1 && axis->max() >= 30000,
                 qPrintable(QStringLiteral("%1 ... %2").arg(axis->min()).arg(axis->max())));
        QVERIFY(!s.View()->LegendVisible());
        QVERIFY(!chart->legend()->isVisible());
        s.Chart->RunLegend(nullptr);
        s.Chart->BuildGraph();
        QVERIFY(s.View()->LegendVisible());
        QVERIFY(s.View()->chart()->legend()->isVisible());
    }

    // The value marks stay at their bars when an axis is spread evenly ("Равномерно по X",
    // "Равномерно по Y") and the bars move: beside the end of a lying bar, over a standing one; a
    // bar moved out of view takes its mark along.
    // An axis spread evenly stays spread when the chart is built again: after another type, a
    // refresh, and when the window reads its file after the user's view (which spread it).
    void spreadingKeptAcrossRebuilds_data()
    {
        QTest::addColumn<QString>("rebuild");
        QTest::newRow("another type") << QStringLiteral("type");
        QTest::newRow("refresh") << QStringLiteral("refresh");
        QTest::newRow("window file after the user's view") << QStringLiteral("files");
    }
    void spreadingKeptAcrossRebuilds()
    {
        QFETCH(QString, rebuild);
        TChartSource s(kTwoSeries);
        s.Window.resize(800, 400);
        s.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.Window));
        s.Chart->FormButtons();
        s.Chart->Prepare();
        s.Chart->SetGraphType(gtBar);
        QApplication::processEvents();
        TKvChartView* view = s.View();
        // One unit of the axis for 20 pixels of the chart as it stands (the scroll bars take room).
        const auto span = [view] { return view->width() / 20.0; };
        QTemporaryDir dir;
        if (rebuild == QLatin1String("files")) {
            const QString file = dir.filePath(QStringLiteral("chart.ini"));
            {
                TKvIniFile ini(file);
                ini.WriteBool(QStringLiteral("COMPONENT"), QStringLiteral("SCALEX"), true);
                ini.WriteBool(QStringLiteral("COMPONENT"), QStringLiteral("SCALEY"), true);
                ini.WriteString(QStringLiteral("COMPONENT"), QStringLiteral("GRAPHTYPE"), QStringLiteral("Блок"));
            }
            s.Chart->LoadUserTuneFromFile(file, QStringLiteral("COMPONENT"));
            s.Chart->LoadFromFile(file, QStringLiteral("COMPONENT"));
        } else {
            KvRunNotifyEvent(s.Chart, QStringLiteral("RunScaleX"), nullptr);
            KvRunNotifyEvent(s.Chart, QStringLiteral("RunScaleY"), nullptr);
            QApplication::processEvents();
            QCOMPARE(view->BottomMax() - view->BottomMin(), span());
            if (rebuild == QLatin1String("type"))
                s.Chart->SetGraphType(gtLine);
            else
                KvRunNotifyEvent(s.Chart, QStringLiteral("RunRefresh"), nullptr);
        }
        QApplication::processEvents();
        QCOMPARE(view->BottomMax() - view->BottomMin(), span());
        QCOMPARE(view->LeftMax() - view->LeftMin(), view->height() / 20.0);
    }

    void marksFollowTheSpreadAxes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("alongX");
        QTest::addColumn<bool>("xValues");
        QTest::newRow("lying bars, Y spread") << int(gtHorizBar) << false << true;
        QTest::newRow("standing bars, Y spread") << int(gtBar) << false << true;
        QTest::newRow("standing bars, X spread") << int(gtBar) << true << true;
        QTest::newRow("lines, X spread") << int(gtLine) << true << true;
        // Points named by their labels alone spread and scroll as well.
        QTest::newRow("named lying bars, Y spread") << int(gtHorizBar) << false << false;
        QTest::newRow("named bars, X spread") << int(gtBar) << true << false;
        QTest::newRow("named lines, X spread") << int(gtLine) << true << false;
    }
    void marksFollowTheSpreadAxes()
    {
        QFETCH(int, type);
        QFETCH(bool, alongX);
        QFETCH(bool, xValues);
        QList<TField4> fields{{"NAME", "Имя", "GRAPH_CAPTION"}, {"A", "Сумма", "GRAPH_Y"}};
        if (xValues)
            fields.prepend({"ID", "Номер", "GRAPH_X"});
        TChartSource s(fields);
        s.Window.resize(800, 400);
        s.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.Window));
        s.Chart->FormButtons();
        s.Chart->Prepare();
        s.Chart->SetGraphType(TGraphType(type));
        s.Chart->SetMarkType(mtValue);
        QApplication::processEvents();
        QChart* chart = s.View()->chart();
        QAbstractSeries* drawn = chart->series().first();
        const bool lying = type == gtHorizBar;
        const bool bars = type == gtBar || lying;
        // Each mark box against the end of its point (the values 10, 20 and 30).
        auto misplaced = [&] {
            QApplication::processEvents();
            QStringList out;
            int shown = 0;
            const QRectF plot = chart->plotArea();
            for (QGraphicsItem* item : chart->childItems()) {
                auto* box = dynamic_cast<QGraphicsRectItem*>(item);
                QGraphicsSimpleTextItem* text = nullptr;
                for (QGraphicsItem* child : box ? box->childItems() : QList<QGraphicsItem*>())
                    text = text ? text : dynamic_cast<QGraphicsSimpleTextItem*>(child);
                if (!text)
                    continue;
                const double value = text->text().toDouble();
                const int i = int(value / 10) - 1;
                // Bars and named points stand at their positions 0, 1, 2; lines at their X values 1, 2, 3.
                const double at = bars || !xValues ? i : i + 1;
                const QPointF end = chart->mapToPosition(lying ? QPointF(value, at) : QPointF(at, value), drawn);
                const bool inView = lying ? end.y() >= plot.top() && end.y() <= plot.bottom()
                                          : end.x() >= plot.left() && end.x() <= plot.right();
                const QRectF r = box->mapRectToParent(box->rect());
                if (!inView) {
                    if (box->isVisible())
                        out << text->text() + QStringLiteral(": shown for a point out of view");
                    continue;
                }
                ++shown;
                // The box spans its point along the points (one at the plot's edge is kept inside).
                const bool spans = lying ? r.top() <= end.y() + 1 && end.y() - 1 <= r.bottom()
                                         : r.left() <= end.x() + 1 && end.x() - 1 <= r.right();
                if (!box->isVisible() || !spans)
                    out << QStringLiteral("%1: its box %2 ... %3 misses its point at %4")
                               .arg(text->text())
                               .arg(lying ? r.top() : r.left())
                               .arg(lying ? r.bottom() : r.right())
                               .arg(lying ? end.y() : end.x());
            }
            if (shown == 0)
                out << QStringLiteral("no mark in view");
            return out;
        };
        {
            const QStringList wrong = misplaced();
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        }
        // The point of 20 moves as its axis is spread.
        const auto second = [&] {
            const QPointF p = chart->mapToPosition(lying ? QPointF(20, 1) : QPointF(bars || !xValues ? 1 : 2, 20),
                                                   chart->series().first());
            return alongX ? p.x() : p.y();
        };
        const double before = second();
        if (alongX)
            s.Chart->RunScaleX(nullptr);
        else
            s.Chart->RunScaleY(nullptr);
        QVERIFY2(std::fabs(second() - before) > 5, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(second())));
        {
            const QStringList wrong = misplaced();
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        }
        // The scroll bar moves the axis on: the marks go along.
        QScrollBar* bar = alongX ? s.Chart->ScrollBarHor() : s.Chart->ScrollBarVert();
        bar->setValue(alongX ? bar->maximum() / 50 : bar->maximum() - bar->maximum() / 50);
        {
            const QStringList wrong = misplaced();
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        }
        if (!bars)
            return;
        // Off again: back to the whole chart.
        if (alongX)
            s.Chart->RunScaleX(nullptr);
        else
            s.Chart->RunScaleY(nullptr);
        {
            const QStringList wrong = misplaced();
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        }
    }

    // Saving the picture over a file that is there asks once, with the chart's own question;
    // Esc (Cancel) leaves the file as it was, Enter (OK) writes the picture over it.
    void savingOverAFileAsksOnce_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void savingOverAFileAsksOnce()
    {
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("chart.jpg"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        TChartSource s(kTwoSeries);
        s.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.Window));
        s.Chart->FormButtons();
        s.Chart->Prepare();
        TRealDialogs dialogs;
        dialogs
            .Then(TRealDialogs::Both(TRealDialogs::TypeInto([](QWidget* d) { return d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }, file),
                                     TRealDialogs::Key(Qt::Key_Return)))
            .Then(TRealDialogs::Key(replace ? Qt::Key_Return : Qt::Key_Escape));
        s.Chart->RunSaveToBitmapFile(nullptr);
        QTRY_VERIFY2_WITH_TIMEOUT(dialogs.Done(), qPrintable(dialogs.Report()), 20000);
        QCOMPARE(dialogs.Titles.size(), 2);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (replace)
            QVERIFY(bytes.startsWith("\xFF\xD8")); // a JPEG now
        else
            QCOMPARE(bytes, QByteArray("old"));
    }

    // The chart's settings ("Настройка графика") open by name, as a button "Component.EditComponent"
    // and the button editor's component editor call them: OK takes the outside program, Cancel
    // leaves it.
    void settingsOpenByName()
    {
        TChartSource s(kTwoSeries);
        s.Chart->SetAPIProgram(QStringLiteral("viewer"));
        TTestDialogService dialogs;
        for (const bool ok : {false, true}) {
            QString caption, page, chooser;
            dialogs.ExpectModal(QStringLiteral("frmChartEdit"), [&](QDialog* d) {
                caption = d->windowTitle();
                page = d->findChild<QTabWidget*>()->tabText(0);
                auto* edit = d->findChild<TKvComboEdit*>(QStringLiteral("cedAPIProgram"));
                chooser = edit->Text();
                edit->SetText(QStringLiteral("%REMOTE_PATH%bin\\viewer --page"));
                return ok ? int(mrOk) : int(mrCancel);
            });
            KvRunNotifyEvent(s.Chart, QStringLiteral("EditComponent"), nullptr);
            dialogs.VerifyAllUsed();
            QCOMPARE(caption, QStringLiteral("Настройка графика"));
            QCOMPARE(page, QStringLiteral("Печать"));
            QCOMPARE(chooser, QStringLiteral("viewer"));
            QCOMPARE(s.Chart->APIProgram(), ok ? QStringLiteral("%REMOTE_PATH%bin\\viewer --page") : QStringLiteral("viewer"));
            if (!ok)
                s.Chart->SetAPIProgram(QStringLiteral("viewer"));
        }
        QVERIFY(s.Chart->Modified());
    }

    // The real dialog, ended from the keyboard: Enter takes the program typed, Esc leaves the
    // one there was.
    void settingsEndedByKeys_data()
    {
        QTest::addColumn<bool>("enter");
        QTest::newRow("Enter") << true;
        QTest::newRow("Esc") << false;
    }
    void settingsEndedByKeys()
    {
        QFETCH(bool, enter);
        TChartSource s(kTwoSeries);
        s.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.Window));
        s.Chart->SetAPIProgram(QStringLiteral("viewer"));
        TRealDialogs dialogs;
        dialogs.Then(TRealDialogs::Both(
            TRealDialogs::TypeInto([](QWidget* d) { return d->findChild<TKvComboEdit*>(QStringLiteral("cedAPIProgram"))->Edit(); },
                                   QStringLiteral("xdg-open")),
            TRealDialogs::Key(enter ? Qt::Key_Return : Qt::Key_Escape)));
        KvRunNotifyEvent(s.Chart, QStringLiteral("EditComponent"), nullptr);
        QTRY_VERIFY2_WITH_TIMEOUT(dialogs.Done(), qPrintable(dialogs.Report()), 20000);
        QCOMPARE(dialogs.Titles, QStringList{QStringLiteral("Настройка графика")});
        QCOMPARE(s.Chart->APIProgram(), enter ? QStringLiteral("xdg-open") : QStringLiteral("viewer"));
    }

    void openFileOfThePickedRecord()
    {
        TChartSource s(kTwoSeries);
        s.Chart->SetGraphType(gtBar);
        TTestDialogService dialogs;
        TTestShell shell;
        dialogs.ExpectMessage("Не выбран фрагмент графика.");
        s.Chart->RunOpenFile(nullptr);
        s.Chart->ChartClickSeries(s.View()->Series(0), 0);
        dialogs.ExpectMessage("Не указана внешняя программа обработки.");
        s.Chart->RunOpenFile(nullptr);
        s.Chart->SetAPIProgram("viewer --x");
        s.Chart->RunOpenFile(nullptr);
        // The record's file name, a line break in it included, is one argument.
        QCOMPARE(shell.Calls, QStringList{"start: viewer|--x|/tmp/a\nb.txt"});
        s.Chart->ChartClickSeries(s.View()->Series(0), 1); // an empty file name
        dialogs.ExpectMessage("Не указан путь к файлу.");
        s.Chart->RunOpenFile(nullptr);
        QVERIFY(s.Meta->DataSet()->Filter().isEmpty());
        // A file and a program written with the configuration's macros reach the program as this
        // workstation names them.
        QTemporaryDir remote;
        SetKvRemotePath(remote.path() + QLatin1Char('/'));
        s.Db.Exec(QStringLiteral("UPDATE PTS SET DOC = '%REMOTE_PATH%logos\\logo.bmp' WHERE ID = 3"));
        s.Meta->DataSet()->Close();
        s.Meta->DataSet()->Open();
        s.Chart->BuildGraph();
        s.Chart->ChartClickSeries(s.View()->Series(0), 2);
        s.Chart->SetAPIProgram(QStringLiteral("%REMOTE_PATH%bin\\viewer --x"));
        shell.Calls.clear();
        s.Chart->RunOpenFile(nullptr);
        QCOMPARE(shell.Calls, QStringList{"start: " + remote.path() + "/bin/viewer|--x|" + remote.path() + "/logos/logo.bmp"});
        SetKvRemotePath(QString());
    }

    // The program picked with the settings' file chooser is started as the chooser named it: a
    // space in its folder's name does not cut the program's path in two; under the configuration's
    // folder it is started there too.
    void openFileWithTheProgramPicked()
    {
        QTemporaryDir remote;
        QVERIFY(QDir(remote.path()).mkpath(QStringLiteral("My Viewer")));
        const QString program = remote.path() + QStringLiteral("/My Viewer/view");
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        SetKvRemotePath(remote.path() + QLatin1Char('/'));
        TChartSource s(kTwoSeries);
        s.Chart->SetGraphType(gtBar);
        TTestDialogService dialogs;
        TTestShell shell;
        s.Chart->ChartClickSeries(s.View()->Series(0), 0);
        for (const QString& text : {QString(), QStringLiteral("%REMOTE_PATH%My Viewer\\view")}) {
            dialogs.ExpectModal(QStringLiteral("frmChartEdit"), [&](QDialog* d) {
                auto* chooser = d->findChild<TKvComboEdit*>(QStringLiteral("cedAPIProgram"));
                if (text.isEmpty()) {
                    dialogs.ExpectFile(program);
                    QTest::mouseClick(chooser->Button(), Qt::LeftButton);
                } else {
                    chooser->SetText(text);
                }
                return int(mrOk);
            });
            KvRunNotifyEvent(s.Chart, QStringLiteral("EditComponent"), nullptr);
            dialogs.VerifyAllUsed();
            shell.Calls.clear();
            s.Chart->RunOpenFile(nullptr);
            QCOMPARE(shell.Calls, QStringList{"start: " + program + "|/tmp/a\nb.txt"});
        }
        SetKvRemotePath(QString());
    }
};

QTEST_MAIN(TstKvDBChart)
#include "tst_kvdbchart.moc"
