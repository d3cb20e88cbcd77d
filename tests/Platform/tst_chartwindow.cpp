// The chart window over a SQLite data source: opened from its window file with its buttons, the
// chart type from the window file winning over the user's view, the settings written when the
// window goes, the type drop-down, drill-downs with the picked point's and the visible range's
// values, named query parameters from the link, and a refused link dialog.
#include "Platform/ButtonTableFixture.h"
#include "Platform/ChartForm.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/KvWindowMetaSource.h"
#include "cube/KvDBChart.h"
#include "data/KvExtraLink.h"
#include "data/KvMetaLink.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvComboEdit.h"
#include "framework/testsupport/ShotReading.h"
#include "framework/testsupport/TestDialogService.h"

#include "data/MetaSourceFixture.h"
#include "RealDialogs.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QScatterSeries>
#include <QTableView>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QGraphicsTextItem>
#include <QTimer>

#include <array>
#include <QToolButton>

namespace {

struct TChartWindowFixture {
    TOrdersDatabase Db;
    QTemporaryDir Dir;
    QString File;

    TChartWindowFixture()
    {
        Db.Exec(QStringLiteral("CREATE TABLE SALES (ID INTEGER NOT NULL PRIMARY KEY, DAY INTEGER, "
                               "REGION VARCHAR(20), AMOUNT DOUBLE PRECISION)"));
        for (const char* row : {"1, 1, 'Москва', 10", "2, 2, 'Омск', 4", "3, 3, 'Москва', 1", "4, 4, 'Тверь', 100"})
            Db.Exec(QStringLiteral("INSERT INTO SALES VALUES (%1)").arg(QString::fromUtf8(row)));
        File = Dir.filePath(QStringLiteral("config/parameters/sales_chart.ini"));
        QDir().mkpath(QFileInfo(File).absolutePath());
        TKvWindowMetaSource source;
        TKvMetaData& md = *source.MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtQuery;
        md.DataBaseName = QStringLiteral("MAIN");
        md.SQL.SetText(
            QStringLiteral("SELECT DAY, REGION, AMOUNT FROM SALES WHERE AMOUNT >= :MINAMOUNT ORDER BY DAY"));
        md.MetaFields.AddMetaField("DAY", "День", "GRAPH_X;", "", "");
        md.MetaFields.AddMetaField("REGION", "Регион", "", "", "");
        md.MetaFields.AddMetaField("AMOUNT", "Сумма", "GRAPH_Y;", "", "");
        TKvIniFile ini(File);
        source.SaveToIni(&ini, QStringLiteral("DATASOURCE"));
        WriteLink(&ini, QString());
        const QList<QStringList> buttons{{"Тип", "CHART_TYPE", "Ctrl+T", "Component.RunGraphType", "", "1"},
                                         {"Легенда", "CHART_LEGEND", "Ctrl+L", "Component.RunLegend", "", "2"},
                                         {"Заказы", "GRID", "F3", "Inner.GridWindow", "", "3"},
                                         {"Без точки", "GRID", "F4", "Broken", "", "4"}};
        WriteButtonTable(ini, buttons);
        ini.WriteString("COMPONENT", "GRAPHTYPE", GraphTypeName(gtPoint));
        ini.WriteString("COMPONENT", "MARKTYPE", MarkTypeName(mtNone));
        // The drill-down passes the region of its record and the visible range of days.
        TKvMetaLink link;
        link.MetaParameters().AddMetaParameter("CITY", ptFilter, "REGION", "REGION", "=", "", "");
        link.MetaParameters().AddMetaParameter("DAY_FROM", ptFilter, "DAY", "DAY", ">=", "", "RANGE_BEGIN");
        link.MetaParameters().AddMetaParameter("DAY_TO", ptFilter, "DAY", "DAY", "<=", "", "RANGE_END");
        link.SaveToIni(&ini, QStringLiteral("BUTTON_ID3"));
    }

    // The link: one configured parameter named in lower case, asked for when ASwitch says so.
    static void WriteLink(TKvIniFile* AIni, const QString& ASwitch)
    {
        TKvExtraLink link;
        link.ExtraParameters().AddMetaParameter(QStringLiteral("minamount"), ptInfo, QString(), QString(),
                                                QStringLiteral("2"), ASwitch, snEqual);
        link.SaveToIni(AIni, QStringLiteral("EXTRA_LINK"));
    }

    // A window goes as the program lets it go (Free): its files are written first.
    struct TFreeWindow {
        void operator()(TKvWindow* AWindow) const { AWindow->Free(); }
    };
    std::unique_ptr<TChartForm, TFreeWindow> Open(const QString& user = QStringLiteral("user1"))
    {
        TKvWndowDescription d;
        d.rWindowID = 20;
        d.rCaption = QStringLiteral("Анализ - Продажи");
        d.rIniFilePath = File;
        std::unique_ptr<TChartForm, TFreeWindow> form(new TChartForm(nullptr, d));
        form->UserLocalDir = Dir.filePath(user);
        form->resize(800, 600);
        form->InitWindow();
        return form;
    }
    QString UserCopy() const { return Dir.filePath(QStringLiteral("user1/parameters/sales_chart.ini")); }
    // The window's data source made anew: the query over SALES, its fields (name, caption,
    // switches), the chart type and the marks; the window asks for no parameters.
    void WriteSource(const QString& ASql, const QList<std::array<const char*, 3>>& AFields, TGraphType AType,
                     TMarkType AMarks)
    {
        TKvWindowMetaSource source;
        TKvMetaData& md = *source.MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtQuery;
        md.DataBaseName = QStringLiteral("MAIN");
        md.SQL.SetText(ASql);
        for (const auto& f : AFields)
            md.MetaFields.AddMetaField(f[0], QString::fromUtf8(f[1]), f[2], "", "");
        TKvIniFile ini(File);
        ini.EraseSection(QStringLiteral("DATASOURCE"));
        source.SaveToIni(&ini, QStringLiteral("DATASOURCE"));
        ini.EraseSection(QStringLiteral("EXTRA_LINK"));
        ini.WriteString("COMPONENT", "GRAPHTYPE", GraphTypeName(AType));
        ini.WriteString("COMPONENT", "MARKTYPE", MarkTypeName(AMarks));
        ini.UpdateFile();
    }
    // The suppliers' discounts as the showcase charts them: long names, drawn as AType with the
    // marks AMarks; the names field takes ANameSwitches. Returns the names.
    QStringList WriteSuppliers(TGraphType AType, TMarkType AMarks, const char* ANameSwitches)
    {
        const QStringList names{QStringLiteral("ООО «Бумажный двор»"), QStringLiteral("АО «Пишущие принадлежности»"),
                                QStringLiteral("ИП Орлов К. С."), QStringLiteral("ООО «Офис-Техника»")};
        for (int i = 0; i < names.size(); ++i)
            Db.Exec(QStringLiteral("UPDATE SALES SET REGION = '%1', AMOUNT = %2 WHERE ID = %3").arg(names.at(i)).arg(5 + i).arg(i + 1));
        WriteSource(QStringLiteral("SELECT DAY, REGION, AMOUNT FROM SALES ORDER BY DAY"),
                    {{"REGION", "Поставщик", ANameSwitches}, {"AMOUNT", "Скидка поставщика, %", "GRAPH_Y;"}}, AType, AMarks);
        return names;
    }
    // The user's own view of the chart: switches of its [COMPONENT] section ("3D", "LEGEND", "ANGEL").
    bool WriteUserView(const QList<QPair<const char*, bool>>& ASwitches) const
    {
        if (!QDir().mkpath(QFileInfo(UserCopy()).absolutePath()))
            return false;
        TKvIniFile ini(UserCopy());
        for (const auto& s : ASwitches)
            ini.WriteBool("COMPONENT", s.first, s.second);
        return true;
    }
    // The texts of the axis names as the chart holds them now.
    static QStringList AxisNamesOf(TKvChartView* AView)
    {
        QStringList names;
        for (QAbstractAxis* axis : AView->chart()->axes())
            if (auto* places = qobject_cast<QCategoryAxis*>(axis))
                names << places->categoriesLabels();
        return names;
    }
    // The window opened at ASize and shown.
    std::unique_ptr<TChartForm, TFreeWindow> OpenShown(const QSize& ASize)
    {
        auto form = Open();
        form->resize(ASize);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            form.reset();
        return form;
    }
    static QAction* Button(TChartForm& f, int code)
    {
        TKvBillItem* item = f.Component->Bill.FindByCodeButton(code);
        return item ? item->Action.data() : nullptr;
    }
    // The value of a parameter of a drill-down's parameter text (name, type, fields, sign, value,
    // switch: one line each, separated by tabs).
    static QString ParamValue(const QString& AText, const QString& AName)
    {
        for (const QString& line : AText.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
            if (line.section(QLatin1Char('\t'), 0, 0).trimmed() == AName)
                return line.section(QLatin1Char('\t'), 5, 5).trimmed();
        return QStringLiteral("<none>");
    }
};

} // namespace

class TstChartWindow : public QObject {
    Q_OBJECT

private slots:
    void kindIsRegistered()
    {
        const TKvWindowKind* kind = KvFindWindowKind(QStringLiteral("ChartWindow"));
        QVERIFY(kind);
        QVERIFY(!kind->StandIn);
        QVERIFY(!kind->PlaceNextToActive);
    }

    void opensDrawsAndRunsButtons()
    {
        TChartWindowFixture fx;
        auto form = fx.Open();
        QVERIFY(form->InitedWindow());
        QVERIFY(form->Component->Active());
        TKvChartView* view = form->Component->DBChart();
        QCOMPARE(view->SeriesCount(), 1);
        // The link's parameter (named in another case) limits the query: the day with 1 is left out.
        QCOMPARE(view->Series(0)->Y, (QVector<double>{10, 4, 100}));
        QCOMPARE(view->Series(0)->X, (QVector<double>{1, 2, 4}));
        QCOMPARE(view->Series(0)->Kind, skPoint);
        QCOMPARE(form->Component->Bill.Count(), 4);
        QString value;
        bool nullIfEmpty = false;
        QVERIFY(form->DoSetNamedParamStringValue(nullptr, QStringLiteral("MinAmount"), value, nullIfEmpty));
        QCOMPARE(value, QStringLiteral("2"));
        QVERIFY(nullIfEmpty);

        // The type button is a drop-down of the eight types; choosing one changes the chart.
        TKvBillItem* type = form->Component->Bill.FindByCodeButton(1);
        QVERIFY(type->DropDown);
        QStringList entries;
        for (QAction* a : type->MenuItem->menu()->actions())
            entries << a->text().remove(QLatin1Char('&'));
        QCOMPARE(entries.size(), 8);
        QCOMPARE(entries.value(2), QStringLiteral("Пирог"));
        type->MenuItem->menu()->actions().at(2)->trigger();
        QCOMPARE(form->Component->GraphType(), gtPie);

        // An ordinary button runs the chart's command by name.
        const bool legend = view->LegendVisible();
        TChartWindowFixture::Button(*form, 2)->trigger();
        QCOMPARE(view->LegendVisible(), !legend);

        // A procedure without its class word is reported.
        TTestDialogService dialogs;
        QString error;
        dialogs.ExpectModal("ErrorShowWindow", [&](QDialog* d) {
            error = d->windowTitle() + QLatin1Char('|');
            for (QWidget* w : d->findChildren<QWidget*>())
                error += w->property("text").toString() + w->property("plainText").toString();
            return int(mrOk);
        });
        TChartWindowFixture::Button(*form, 4)->trigger();
        QVERIFY2(error.contains(QStringLiteral("Метод не определен.")), qPrintable(error));
    }

    // A button "Component.EditComponent" opens the chart's settings ("Настройка графика"): the
    // outside program chosen with OK is in the window file once the window has gone; Cancel
    // leaves the file's program as it was.
    void settingsButtonSetsTheOutsideProgram_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void settingsButtonSetsTheOutsideProgram()
    {
        QFETCH(bool, ok);
        TChartWindowFixture fx;
        {
            TKvIniFile ini(fx.File);
            WriteButtonTable(ini, {{"Настройка графика", "CONFIGURE", "Ctrl+F9", "Component.EditComponent", "", "5"}});
            ini.WriteString("COMPONENT", "API_PROGRAM", QStringLiteral("viewer"));
            ini.UpdateFile();
        }
        {
            auto form = fx.Open();
            TTestDialogService dialogs;
            QString shown;
            dialogs.ExpectModal(QStringLiteral("frmChartEdit"), [&](QDialog* d) {
                auto* program = d->findChild<TKvComboEdit*>(QStringLiteral("cedAPIProgram"));
                shown = d->windowTitle() + QLatin1Char('|') + program->Text();
                program->SetText(QStringLiteral("%REMOTE_PATH%tools\\показ"));
                return ok ? int(mrOk) : int(mrCancel);
            });
            TChartWindowFixture::Button(*form, 5)->trigger();
            dialogs.VerifyAllUsed();
            QCOMPARE(shown, QStringLiteral("Настройка графика|viewer"));
        }
        TKvIniFile ini(fx.File);
        QCOMPARE(ini.ReadString("COMPONENT", "API_PROGRAM", QString()),
                 ok ? QStringLiteral("%REMOTE_PATH%tools\\показ") : QStringLiteral("viewer"));
    }

    // Without a copy of his own the user sees the chart's own view: 3D, axes, vertical labels, no
    // legend, no spreading; closing keeps that view in his copy as it stood.
    // The window file's section holds only the chart's type, marks and program: keys of a view
    // written there do not reach a user who has no copy.
    void firstViewWithoutUserCopy()
    {
        TChartWindowFixture fx;
        QVERIFY(!QFile::exists(fx.UserCopy()));
        {
            TKvIniFile ini(fx.File);
            ini.WriteBool("COMPONENT", "LEGEND", true);
            ini.WriteBool("COMPONENT", "ANGEL", false);
            ini.WriteBool("COMPONENT", "3D", false);
            ini.UpdateFile();
        }
        {
            auto form = fx.Open();
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            TKvChartView* view = form->Component->DBChart();
            QVERIFY(view->View3D());
            QVERIFY(view->AxisVisible());
            QVERIFY(form->Component->Angel());
            QVERIFY(!view->LegendVisible());
            QVERIFY(!form->Component->ScalingX() && !form->Component->ScalingY());
            // On the screen: no legend, the day numbers standing upright under the axis.
            QVERIFY(!view->chart()->legend()->isVisible());
            const QList<QAbstractAxis*> bottom = view->chart()->axes(Qt::Horizontal);
            QVERIFY(!bottom.isEmpty());
            QCOMPARE(qAbs(bottom.first()->labelsAngle()), 90);
        }
        TKvIniFile copy(fx.UserCopy());
        for (const char* key : {"3D", "AXIS", "ANGEL"})
            QVERIFY2(copy.ReadBool("COMPONENT", key, false), key);
        for (const char* key : {"LEGEND", "SCALEX", "SCALEY"})
            QVERIFY2(!copy.ReadBool("COMPONENT", key, true), key);
    }

    // The check marks of the type and marks lists follow the type and marks in force: the window
    // file's (over the user's copy) when the window opens, then each one the user chooses, from
    // the button's list or from the pop-up menu.
    void typeListsFollowTheTypeInForce()
    {
        TChartWindowFixture fx;
        {
            TKvIniFile ini(fx.File);
            WriteButtonTable(ini, {{"Тип", "CHART_TYPE", "Ctrl+T", "Component.RunGraphType", "", "1"},
                                   {"Метки", "CHART_MARK", "Ctrl+M", "Component.RunMarkType", "", "2"}});
            ini.WriteString("COMPONENT", "GRAPHTYPE", QStringLiteral("Блок"));
            ini.WriteString("COMPONENT", "MARKTYPE", QStringLiteral("Значение"));
            ini.UpdateFile();
            QDir().mkpath(QFileInfo(fx.UserCopy()).absolutePath());
            TKvIniFile copy(fx.UserCopy());
            copy.WriteInteger("COMPONENT", "TYPE", int(gtPie));
            copy.WriteInteger("COMPONENT", "MARK", int(mtPercent));
            copy.UpdateFile();
        }
        auto form = fx.Open();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->Component->GraphType(), gtBar);
        QCOMPARE(form->Component->MarkType(), mtValue);
        TKvBillItem* type = form->Component->Bill.FindByCodeButton(1);
        TKvBillItem* marks = form->Component->Bill.FindByCodeButton(2);
        QVERIFY(type && type->ToolButton && marks && marks->ToolButton);
        auto checkedIn = [](QMenu* AMenu) {
            QStringList checked;
            for (QAction* a : AMenu->actions())
                if (a->isChecked())
                    checked << a->text().remove(QLatin1Char('&'));
            return checked.join(u',');
        };
        // Opens the button's list with the mouse on its arrow, reads the checked entry and
        // chooses AChoose (or closes the list with Esc).
        auto dropDown = [&](QToolButton* AButton, const QString& AChoose) {
            QString checked = QStringLiteral("<not opened>");
            QTimer::singleShot(0, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                checked = checkedIn(menu);
                for (QAction* a : menu->actions())
                    if (!AChoose.isEmpty() && a->text().remove(QLatin1Char('&')) == AChoose) {
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                        return;
                    }
                QTest::keyClick(menu, Qt::Key_Escape);
            });
            QTest::mouseClick(AButton, Qt::LeftButton, {}, QPoint(AButton->width() - 3, AButton->height() / 2));
            QApplication::processEvents();
            return checked;
        };
        // The pop-up menu's entries carry no mark until one is chosen there.
        QCOMPARE(dropDown(type->ToolButton, QString()), QStringLiteral("Блок"));
        QCOMPARE(checkedIn(type->MenuItem->menu()), QString());
        QCOMPARE(dropDown(marks->ToolButton, QString()), QStringLiteral("Значение"));
        QCOMPARE(checkedIn(marks->MenuItem->menu()), QString());

        // Chosen from the button's list: the chart and the button's list show the new type.
        dropDown(type->ToolButton, QStringLiteral("Область"));
        QCOMPARE(form->Component->GraphType(), gtArea);
        QCOMPARE(dropDown(type->ToolButton, QString()), QStringLiteral("Область"));
        QCOMPARE(checkedIn(type->MenuItem->menu()), QString());
        // Chosen from the pop-up menu: the entry chosen is marked, and the button's list follows
        // the type in force.
        for (QAction* a : type->MenuItem->menu()->actions())
            if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Точка"))
                a->trigger();
        QCOMPARE(form->Component->GraphType(), gtPoint);
        QCOMPARE(dropDown(type->ToolButton, QString()), QStringLiteral("Точка"));
        QCOMPARE(checkedIn(type->MenuItem->menu()), QStringLiteral("Точка"));
        dropDown(marks->ToolButton, QStringLiteral("Без меток"));
        QCOMPARE(form->Component->MarkType(), mtNone);
        QCOMPARE(checkedIn(marks->MenuItem->menu()), QString());

        // The user's copy alone (a window file without a type) leaves the window file's default
        // in force, and the list says so.
        form.reset();
        QCOMPARE(TKvIniFile(fx.File).ReadString("COMPONENT", "GRAPHTYPE", ""), QStringLiteral("Точка"));
        QCOMPARE(TKvIniFile(fx.UserCopy()).ReadInteger("COMPONENT", "TYPE", -1), int(gtPoint));
        {
            TKvIniFile ini(fx.File);
            ini.DeleteKey("COMPONENT", "GRAPHTYPE");
            ini.UpdateFile();
        }
        form = fx.Open();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->Component->GraphType(), gtLine);
        type = form->Component->Bill.FindByCodeButton(1);
        QCOMPARE(dropDown(type->ToolButton, QString()), QStringLiteral("Полоса"));
        QCOMPARE(checkedIn(type->MenuItem->menu()), QString());
    }

    void settingsSavedAndTypeFromWindowFileWins()
    {
        TChartWindowFixture fx;
        {
            auto form = fx.Open();
            form->Component->SetGraphType(gtPie);
            form->Component->DBChart()->SetLegendVisible(true);
        }
        // An ordinary user's type change goes to the window file; his view to his copy.
        QCOMPARE(TKvIniFile(fx.File).ReadString("COMPONENT", "GRAPHTYPE", ""), GraphTypeName(gtPie));
        QVERIFY(TKvIniFile(fx.UserCopy()).ReadBool("COMPONENT", "LEGEND", false));
        // The user's view keeps its legend, and the window file's type wins over the view's own.
        {
            TKvIniFile ini(fx.File);
            ini.WriteString("COMPONENT", "GRAPHTYPE", GraphTypeName(gtArea));
            ini.UpdateFile();
        }
        auto form = fx.Open();
        QCOMPARE(form->Component->GraphType(), gtArea);
        QCOMPARE(form->Component->DBChart()->Series(0)->Kind, skArea);
        QVERIFY(form->Component->DBChart()->LegendVisible());
    }

    void drillDownPassesPointAndRange()
    {
        TChartWindowFixture fx;
        auto form = fx.Open();
        QString passed, proc;
        form->OnRunProcByName = [&](const QString& AProc, const QString& AParameters, const QString&,
                                    const QString& AButtonID) {
            proc = AProc;
            passed = AParameters;
            QCOMPARE(AButtonID, QStringLiteral("BUTTON_ID3"));
        };
        TDataSet* ds = form->DataSet();
        ds->First(); // day 1, Москва
        // Without a picked point the current record gives its values.
        TChartWindowFixture::Button(*form, 3)->trigger();
        QCOMPARE(TChartWindowFixture::ParamValue(passed, "CITY"), QStringLiteral("'Москва'"));
        // The picked point (day 4, Тверь) gives its record's region, not the current record's.
        form->Component->ChartClickSeries(form->Component->DBChart()->Series(0), 2);
        TChartWindowFixture::Button(*form, 3)->trigger();
        QCOMPARE(proc, QStringLiteral("GridWindow"));
        QCOMPARE(TChartWindowFixture::ParamValue(passed, "CITY"), QStringLiteral("'Тверь'"));
        // Without a range the range parameters come from the first and last records shown.
        QCOMPARE(TChartWindowFixture::ParamValue(passed, "DAY_FROM"), QStringLiteral("1"));
        QCOMPARE(TChartWindowFixture::ParamValue(passed, "DAY_TO"), QStringLiteral("4"));
        // A narrowed bottom axis narrows them.
        form->Component->DBChart()->SetBottomRange(1.5, 3);
        TChartWindowFixture::Button(*form, 3)->trigger();
        QCOMPARE(TChartWindowFixture::ParamValue(passed, "DAY_FROM"), QStringLiteral("2"));
        QCOMPARE(TChartWindowFixture::ParamValue(passed, "DAY_TO"), QStringLiteral("2"));
        // The filters are gone again.
        QVERIFY(ds->Filter().isEmpty());
        QCOMPARE(ds->RecordCount(), 3);
    }

    // A double click on a bar in the window shows the records of that bar (the default command
    // "Данные по фрагменту"), under the source's captions; after "Обновить" (F11) the records,
    // those of a bar and all of them, still show under the captions.
    void doubleClickShowsThePointsRecordsUnderTheirCaptions()
    {
        TChartWindowFixture fx;
        {
            TKvIniFile ini(fx.File);
            WriteButtonTable(ini, {{"Обновить", "GRID_REFRESH", "F11", "Component.RunRefresh", "", "1"},
                                   {"Все данные", "CUBE_DRILLDOWN", "Ctrl+Shift+D", "Component.RunShowData", "", "2"},
                                   {"Данные по фрагменту", "CHART_POINTDATA", "Ctrl+Shift+P",
                                    "Component.RunShowPointData", "DEFAULT", "3"}});
            ini.WriteString("COMPONENT", "GRAPHTYPE", GraphTypeName(gtBar));
            ini.UpdateFile();
        }
        auto form = fx.Open();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        TKvChartView* view = form->Component->DBChart();
        TTestDialogService dialogs;
        QStringList shown;
        const auto expectRecords = [&] {
            dialogs.ExpectModal(QStringLiteral("frmKvMetaSourceShow"), [&](QDialog* d) {
                auto* grid = d->findChild<QTableView*>(QStringLiteral("grdView"));
                QStringList titles;
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    titles << grid->model()->headerData(c, Qt::Horizontal).toString();
                shown << titles.join(u',') + QStringLiteral(" x%1").arg(grid->model()->rowCount());
                return int(mrOk);
            });
        };
        // The middle of the bar of day 4 (the third bar, 100), where the user points.
        const auto barCentre = [view](int AIndex) {
            QAbstractSeries* bars = nullptr;
            for (QAbstractSeries* s : view->chart()->series())
                if (s->type() == QAbstractSeries::SeriesTypeBar)
                    bars = s;
            const double value = view->Series(0)->Y.value(AIndex);
            return view->mapFromScene(view->chart()->mapToPosition(QPointF(AIndex, value / 2), bars));
        };
        // A double click as the mouse gives it: press, release, the second press, release.
        const auto doubleClick = [view](const QPoint& AAt) {
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, AAt);
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, AAt);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, AAt);
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, AAt);
        };
        expectRecords();
        doubleClick(barCentre(2));
        QTRY_COMPARE(shown, QStringList{QStringLiteral("День,Регион,Сумма x1")});

        view->setFocus();
        QTest::keyClick(view, Qt::Key_F11);
        expectRecords();
        doubleClick(barCentre(2));
        QTRY_COMPARE(shown.size(), 2);
        QCOMPARE(shown.last(), QStringLiteral("День,Регион,Сумма x1"));
        expectRecords();
        QToolButton* all = nullptr;
        for (QToolButton* b : form->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction() == TChartWindowFixture::Button(*form, 2))
                all = b;
        QVERIFY(all);
        QTest::mouseClick(all, Qt::LeftButton);
        QTRY_COMPARE(shown.size(), 3);
        QCOMPARE(shown.last(), QStringLiteral("День,Регион,Сумма x3"));
        dialogs.VerifyAllUsed();
    }

    // How the series are drawn: marks on white; in a bar chart a field drawn as points has small
    // circles with a white rim, and in a line chart a field drawn as bars is outlined in its own
    // colour; values carry their thousands as the axis does.
    void seriesOfAnotherTypeAndMarksAsDrawn()
    {
        TChartWindowFixture fx;
        fx.Db.Exec(QStringLiteral("UPDATE SALES SET AMOUNT = 7219299.5 WHERE ID = 4"));
        const auto writeSource = [&](TGraphType AChartType, const char* ASecondSwitch) {
            fx.WriteSource(QStringLiteral("SELECT DAY, AMOUNT, AMOUNT / 2 AS HALF FROM SALES ORDER BY DAY"),
                           {{"DAY", "День", "GRAPH_X;"}, {"AMOUNT", "Сумма", "GRAPH_Y;"}, {"HALF", "Половина", ASecondSwitch}},
                           AChartType, mtValue);
        };
        const auto marks = [](TKvChartView* AView) {
            QStringList texts;
            for (QGraphicsItem* item : AView->scene()->items())
                if (auto* box = dynamic_cast<QGraphicsRectItem*>(item); box && box->zValue() == 100) {
                    if (box->brush().color() != QColor(Qt::white))
                        return QStringList{QStringLiteral("ground ") + box->brush().color().name()};
                    for (QGraphicsItem* child : box->childItems())
                        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(child))
                            texts << text->text();
                }
            return texts;
        };

        writeSource(gtBar, "GRAPH_Y; GRAPH_TYPE 5;");
        {
            auto form = fx.Open();
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            TKvChartView* view = form->Component->DBChart();
            QScatterSeries* points = nullptr;
            for (QAbstractSeries* s : view->chart()->series())
                if (auto* p = qobject_cast<QScatterSeries*>(s))
                    points = p;
            QVERIFY(points);
            QCOMPARE(points->markerShape(), QScatterSeries::MarkerShapeCircle);
            QCOMPARE(points->markerSize(), 2.0);
            QCOMPARE(points->borderColor(), QColor(Qt::white));
            const QStringList texts = marks(view);
            QVERIFY2(texts.contains(QStringLiteral("7\u00A0219\u00A0299,5")), qPrintable(texts.join('|')));
        }
        writeSource(gtLine, "GRAPH_Y; GRAPH_TYPE 3;");
        {
            auto form = fx.Open();
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            TKvChartView* view = form->Component->DBChart();
            QBarSet* set = nullptr;
            for (QAbstractSeries* s : view->chart()->series())
                if (auto* b = qobject_cast<QAbstractBarSeries*>(s))
                    set = b->barSets().value(0);
            QVERIFY(set);
            QCOMPARE(set->borderColor(), set->color());
            QVERIFY(!marks(view).isEmpty());
            QVERIFY2(!marks(view).first().startsWith(QStringLiteral("ground")), qPrintable(marks(view).first()));
        }
    }

    // Texts from the data and the configuration are drawn as they are typed, never as formatting:
    // the title (GRAPH_TITLE), the names along the bottom, the legend, the axis title and the pie's
    // labels. Read from the chart's own text items: each shows the literal text, in one plain face.
    void textsFromTheDataAreDrawnAsTyped_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("bars") << int(gtBar);
        QTest::newRow("pie") << int(gtPie);
        QTest::newRow("line") << int(gtLine);
    }
    void textsFromTheDataAreDrawnAsTyped()
    {
        QFETCH(int, type);
        TChartWindowFixture fx;
        const QStringList regions{QStringLiteral("<b>Омск</b>"), QStringLiteral("Тверь &amp; Ржев"),
                                  QStringLiteral("А<br>Б"), QStringLiteral("<i>Москва")};
        for (int i = 0; i < regions.size(); ++i) {
            QString quoted = regions.at(i);
            quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
            fx.Db.Exec(QStringLiteral("UPDATE SALES SET REGION = '%1', AMOUNT = %2 WHERE ID = %3").arg(quoted).arg(10 * (i + 1)).arg(i + 1));
        }
        const QString amount = QStringLiteral("<i>Сумма</i> &amp; Co");
        const QString day = QStringLiteral("<b>День</b>");
        const QByteArray dayCaption = day.toUtf8(), amountCaption = amount.toUtf8();
        fx.WriteSource(QStringLiteral("SELECT DAY, REGION, AMOUNT FROM SALES ORDER BY DAY"),
                       {{"DAY", dayCaption.constData(), type == gtLine ? "GRAPH_X;" : ""},
                        {"REGION", "Регион", "GRAPH_CAPTION; GRAPH_TITLE;"},
                        {"AMOUNT", amountCaption.constData(), "GRAPH_Y;"}},
                       TGraphType(type), mtLabel);
        // The user's view: the legend shown, the chart flat.
        QVERIFY(fx.WriteUserView({{"LEGEND", true}, {"3D", false}}));
        auto form = fx.OpenShown({1000, 700});
        QVERIFY(form);
        TKvChartView* view = form->Component->DBChart();
        QStringList shown, formatted;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QApplication::processEvents();
                shown.clear();
                formatted.clear();
                for (QGraphicsItem* item : view->scene()->items()) {
                    auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                    if (!text || !text->isVisible() || text->toPlainText().trimmed().isEmpty())
                        continue;
                    QString plain = text->toPlainText();
                    // A name the chart laid out in lines reads as one line.
                    plain.replace(QChar(0x2028), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QChar(0x200B));
                    shown << plain;
                    // A tag taken for formatting leaves a bold or italic piece in the text drawn.
                    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next())
                        for (auto f = b.begin(); !f.atEnd(); ++f)
                            if (f.fragment().charFormat().fontWeight() > QFont::Normal || f.fragment().charFormat().fontItalic())
                                formatted << plain;
                }
                return shown.contains(regions.first());
            }(),
            5000);
        QVERIFY2(formatted.isEmpty(), qPrintable(formatted.join(QStringLiteral(" | "))));
        QStringList wanted = regions; // the names along the bottom, or the pie's labels
        wanted << amount;             // the legend of the series (of the bars, the line)
        if (type == gtPie)
            wanted = regions;         // the pie's legend names its pieces
        if (type == gtLine)
            wanted = {amount, day};   // the line names its points by the days: the legend, the axis title
        wanted << regions.first();    // the title: the current record's value
        for (const QString& w : wanted)
            QVERIFY2(shown.contains(w), qPrintable(w + QStringLiteral(" not among: ") + shown.join(QStringLiteral(" | "))));
    }

    // Long names along the axis of the points (the suppliers' names) are drawn whole inside the
    // chart: turned along the bottom, flat in lines, beside lying bars; in lines where one line has
    // no room; never cut at the chart's edge. Only where even the chart's whole height (width) has
    // no room for a name is it shortened, at its end with "…". Read from the label items as the axis
    // lays them out, and from the picture along the chart's edges.
    void longNamesAlongTheBottomAreWhole_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("depth");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<bool>("whole");
        QTest::newRow("turned, wide") << int(gtBar) << QSize(1200, 600) << false << true << true;
        // The chart as the gallery shows it, the button editor under it.
        QTest::newRow("turned, gallery") << int(gtBar) << QSize(1280, 480) << true << true << true;
        QTest::newRow("turned, narrow") << int(gtBar) << QSize(700, 600) << true << true << true;
        QTest::newRow("turned, low") << int(gtBar) << QSize(900, 360) << true << true << true;
        QTest::newRow("turned, small") << int(gtBar) << QSize(420, 240) << true << true << false;
        QTest::newRow("flat, in lines") << int(gtBar) << QSize(700, 600) << false << false << true;
        QTest::newRow("flat, low") << int(gtBar) << QSize(700, 200) << false << false << true;
        QTest::newRow("flat, small") << int(gtBar) << QSize(380, 220) << false << false << false;
        QTest::newRow("lying, wide") << int(gtHorizBar) << QSize(900, 600) << false << false << true;
        QTest::newRow("lying, narrow") << int(gtHorizBar) << QSize(460, 400) << true << false << true;
        QTest::newRow("lying, small") << int(gtHorizBar) << QSize(300, 220) << false << false << false;
        QTest::newRow("line, turned") << int(gtLine) << QSize(1280, 480) << false << true << true;
        QTest::newRow("area, flat") << int(gtArea) << QSize(700, 400) << false << false << true;
        QTest::newRow("points, turned, small") << int(gtPoint) << QSize(420, 240) << false << true << false;
    }
    void longNamesAlongTheBottomAreWhole()
    {
        QFETCH(int, type);
        QFETCH(QSize, size);
        QFETCH(bool, depth);
        QFETCH(bool, turned);
        QFETCH(bool, whole);
        TChartWindowFixture fx;
        const QStringList names = fx.WriteSuppliers(TGraphType(type), mtValue, "GRAPH_CAPTION;");
        QVERIFY(fx.WriteUserView({{"3D", depth}, {"ANGEL", turned}}));
        // The window opened at another size and then sized as the user drags it: the names are
        // fitted again to the room they have now, more or less than before.
        auto form = fx.OpenShown(size.height() > 400 ? QSize(500, 300) : QSize(1000, 700));
        QVERIFY(form);
        TKvChartView* view = form->Component->DBChart();
        QTRY_VERIFY(!TChartWindowFixture::AxisNamesOf(view).isEmpty());
        form->resize(size);
        QTRY_COMPARE(form->size(), size);
        // Each name's label as drawn: its text (lines joined) and the rectangle of its text in the
        // chart's widget.
        QMap<QString, QRectF> drawn;
        QString report;
        const auto read = [&] {
            QApplication::processEvents();
            drawn.clear();
            report.clear();
            QMap<QString, QRectF> items;
            for (QGraphicsItem* item : view->scene()->items()) {
                auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                if (!text || !text->isVisible())
                    continue;
                QString plain = text->toPlainText();
                plain = plain.replace(QChar(0x2028), QLatin1Char(' ')).remove(QChar(0x200B)).simplified();
                const qreal m = text->document()->documentMargin();
                items.insert(plain, view->mapFromScene(text->mapRectToScene(text->boundingRect().adjusted(m, m, -m, -m)))
                                        .boundingRect());
            }
            for (const QString& n : names)
                for (auto it = items.cbegin(); it != items.cend(); ++it) {
                    // Shortened only at its end, "…" in place of what is left out.
                    const QString begin = it.key().endsWith(QChar(0x2026)) ? it.key().chopped(1).trimmed() : QString();
                    if (it.key() == n || (!whole && begin.size() > 1 && n.startsWith(begin)))
                        drawn.insert(n, it.value());
                }
            report = QStringList(items.keys()).join(QStringLiteral(" | "));
            return drawn.size() == names.size();
        };
        QTRY_VERIFY2(read(), qPrintable(report));
        // KV_GRAB_DIR=<folder> keeps the picture of the chart.
        if (const QString dir = qEnvironmentVariable("KV_GRAB_DIR"); !dir.isEmpty())
            form->grab().save(dir + QStringLiteral("/long-names-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        const QRectF widget = QRectF(view->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        for (auto it = drawn.cbegin(); it != drawn.cend(); ++it) {
            const QRectF r = it.value();
            QVERIFY2(widget.contains(r), qPrintable(QStringLiteral("'%1' at %2,%3 %4x%5 outside the chart's %6x%7")
                                                        .arg(it.key()).arg(r.left()).arg(r.top()).arg(r.width())
                                                        .arg(r.height()).arg(view->width()).arg(view->height())));
            for (auto other = std::next(it); other != drawn.cend(); ++other)
                QVERIFY2(!r.adjusted(1, 1, -1, -1).intersects(other.value()),
                         qPrintable(QStringLiteral("'%1' over '%2'").arg(it.key(), other.key())));
        }
        // The picture along the edge the names run to (the bottom, the left beside lying bars):
        // no ink of a name's text there, darker than the ground of that edge elsewhere.
        const QImage picture = view->grab().toImage();
        const bool lying = type == gtHorizBar;
        const int edge = lying ? 0 : picture.height() - 1;
        const auto at = [&](int along) { return qGray(lying ? picture.pixel(edge, along) : picture.pixel(along, edge)); };
        const int length = lying ? picture.height() : picture.width();
        const auto spanOf = [&](const QRectF& r) { return lying ? qMakePair(r.top(), r.bottom()) : qMakePair(r.left(), r.right()); };
        int ground = 0;
        for (int p = 0; p < length; ++p) {
            bool under = false;
            for (const QRectF& r : std::as_const(drawn))
                under = under || (p >= spanOf(r).first - 2 && p <= spanOf(r).second + 2);
            if (!under)
                ground = qMax(ground, 255 - at(p));
        }
        for (auto it = drawn.cbegin(); it != drawn.cend(); ++it)
            for (int p = qMax(0, int(spanOf(it.value()).first)); p <= qMin(length - 1, int(spanOf(it.value()).second)); ++p)
                QVERIFY2(255 - at(p) <= ground + 40, qPrintable(QStringLiteral("ink of '%1' at the chart's edge, %2 px along")
                                                                      .arg(it.key()).arg(p)));
    }

    // Every text the chart draws (the title, the names along the axis, the legend, the pie's
    // labels, the marks) lies whole inside the chart's widget, at the gallery's size and at a
    // small one: read by the gallery's own check of a chart's texts, from the items as the chart
    // laid them out.
    void chartTextsStayInsideTheChart_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("marks");
        QTest::newRow("bars, gallery") << int(gtBar) << QSize(1280, 480) << int(mtValue);
        QTest::newRow("bars, small") << int(gtBar) << QSize(420, 260) << int(mtValue);
        QTest::newRow("lying bars, small") << int(gtHorizBar) << QSize(420, 260) << int(mtValue);
        QTest::newRow("pie, gallery") << int(gtPie) << QSize(1280, 480) << int(mtLabel);
        QTest::newRow("pie, small") << int(gtPie) << QSize(420, 260) << int(mtLabel);
        QTest::newRow("lines, small") << int(gtLine) << QSize(420, 260) << int(mtLabel);
        QTest::newRow("points, small") << int(gtPoint) << QSize(420, 260) << int(mtLabel);
        QTest::newRow("area, small") << int(gtArea) << QSize(420, 260) << int(mtValue);
    }
    void chartTextsStayInsideTheChart()
    {
        QFETCH(int, type);
        QFETCH(QSize, size);
        QFETCH(int, marks);
        TChartWindowFixture fx;
        fx.WriteSuppliers(TGraphType(type), TMarkType(marks), "GRAPH_CAPTION; GRAPH_TITLE;");
        QVERIFY(fx.WriteUserView({{"3D", true}, {"ANGEL", true}, {"LEGEND", true}}));
        auto form = fx.OpenShown(size);
        QVERIFY(form);
        QStringList cut;
        const auto inside = [&] {
            QApplication::processEvents();
            cut.clear();
            for (const QString& f : KvShots::CutTexts(form.get()))
                if (f.contains(QStringLiteral("ChartView")))
                    cut << f;
            return cut.isEmpty();
        };
        QTRY_VERIFY2(inside(), qPrintable(cut.join(QLatin1Char('\n'))));
        if (const QString dir = qEnvironmentVariable("KV_GRAB_DIR"); !dir.isEmpty())
            form->grab().save(dir + QStringLiteral("/texts-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
    }

    // The highest bar's mark stands over the bar's top, inside the plot, also where the axis would
    // end at that very value (100); a lying bar's mark beside its end; in depth above the bar's top face.
    void highestMarkStandsOverItsBar_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("depth");
        QTest::newRow("bars") << int(gtBar) << false;
        QTest::newRow("bars in depth") << int(gtBar) << true;
        QTest::newRow("lying bars") << int(gtHorizBar) << false;
        QTest::newRow("negative bars") << int(gtBar) << false;
        QTest::newRow("negative bars in depth") << int(gtBar) << true;
    }
    void highestMarkStandsOverItsBar()
    {
        QFETCH(int, type);
        QFETCH(bool, depth);
        const bool negative = QByteArray(QTest::currentDataTag()).startsWith("negative");
        TChartWindowFixture fx;
        for (int i = 1; i <= 4; ++i)
            fx.Db.Exec(QStringLiteral("UPDATE SALES SET AMOUNT = %1 WHERE ID = %2").arg((negative ? -25 : 25) * i).arg(i));
        fx.WriteSource(QStringLiteral("SELECT DAY, REGION, AMOUNT FROM SALES ORDER BY DAY"),
                       {{"REGION", "Регион", "GRAPH_CAPTION;"}, {"AMOUNT", "Сумма", "GRAPH_Y;"}}, TGraphType(type), mtValue);
        // The user's view: in depth or flat.
        QVERIFY(fx.WriteUserView({{"3D", depth}}));
        auto form = fx.OpenShown({900, 600});
        QVERIFY(form);
        TKvChartView* view = form->Component->DBChart();
        QChart* chart = view->chart();
        QAbstractSeries* bars = chart->series().value(0);
        QVERIFY(bars);
        const bool lying = type == gtHorizBar;
        QApplication::processEvents();
        // The mark of the highest bar (its text "100"), against the end of that bar.
        QString report;
        const auto placed = [&] {
                QApplication::processEvents();
                const QRectF plot = chart->plotArea();
                for (QGraphicsItem* item : chart->childItems()) {
                    auto* box = dynamic_cast<QGraphicsRectItem*>(item);
                    if (!box || box->zValue() != 100 || !box->isVisible())
                        continue;
                    QString text;
                    for (QGraphicsItem* child : box->childItems())
                        if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(child))
                            text = t->text();
                    if (text != (negative ? QStringLiteral("-100") : QStringLiteral("100")))
                        continue;
                    const QRectF r = box->mapRectToItem(chart, box->rect());
                    const QPointF end = chart->mapToPosition(lying ? QPointF(negative ? -100 : 100, 3) : QPointF(3, negative ? -100 : 100), bars);
                    const double top = end.y() - (depth ? TKvChartView::kDepth : 0);
                    const bool clear = lying ? r.left() >= end.x() : negative ? r.top() >= end.y() : r.bottom() <= top;
                    const bool inside = plot.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r);
                    report = QStringLiteral("mark %1,%2 %3x%4, bar end %5,%6, plot %7..%8")
                                 .arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height()).arg(end.x()).arg(end.y())
                                 .arg(plot.top()).arg(plot.bottom());
                    return clear && inside;
                }
                report = QStringLiteral("no mark of the highest bar");
                for (QGraphicsItem* item : chart->childItems())
                    if (auto* box = dynamic_cast<QGraphicsRectItem*>(item); box && box->zValue() == 100)
                        for (QGraphicsItem* child : box->childItems())
                            if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(child))
                                report += QLatin1Char(' ') + t->text() + (box->isVisible() ? "" : "(hidden)");
                return false;
        };
        QTRY_VERIFY2(placed(), qPrintable(report));
    }

    // "Сохранить картинку" opens the file dialog with the picture types named as the chart names
    // them.
    void savePictureDialogNamesItsTypes()
    {
        TChartWindowFixture fx;
        {
            TKvIniFile ini(fx.File);
            WriteButtonTable(ini, {{"Сохранить картинку", "SAVE", "Ctrl+S", "Component.RunSaveToBitmapFile", "", "1"}});
            ini.UpdateFile();
        }
        auto form = fx.Open();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        TRealDialogs dialogs;
        QStringList types;
        dialogs.Then([&types](QWidget* ADialog) {
            if (auto* combo = ADialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
                for (int i = 0; i < combo->count(); ++i)
                    types << combo->itemText(i);
            if (auto* d = qobject_cast<QDialog*>(ADialog))
                d->reject();
        });
        QToolButton* save = nullptr;
        for (QToolButton* b : form->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction() == TChartWindowFixture::Button(*form, 1))
                save = b;
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
        QCOMPARE(types, (QStringList{QStringLiteral("Сжатые файлы изображений ( jpg )"),
                                     QStringLiteral("Стандартные файлы изобажений ( bmp )")}));
    }

    void refusedLinkDialogCancelsTheWindow()
    {
        TChartWindowFixture fx;
        {
            TKvIniFile ini(fx.File);
            TChartWindowFixture::WriteLink(&ini, QStringLiteral("INPUT_STRING"));
        }
        TTestDialogService dialogs;
        dialogs.ExpectModal("DataInputWindow", [](QDialog*) { return int(mrCancel); });
        auto form = fx.Open();
        QVERIFY(form->Cancel());
        QVERIFY(!form->Component->Active());
        QVERIFY(!form->DataSet() || !form->DataSet()->Active());
    }

    // A library procedure of a button is followed by the chart reading its data again: a sale
    // written beside it shows at once, without F5.
    void libraryProcedureRefreshesTheChart()
    {
        TChartWindowFixture fx;
        {
            TKvIniFile ini(fx.File);
            WriteButtonTable(ini, {{"Библиотека", "LIBRARY", "F6", "testproc.Collect", "", "1"}});
        }
        auto form = fx.Open();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        TKvChartView* view = form->Component->DBChart();
        QCOMPARE(view->Series(0)->Y, (QVector<double>{10, 4, 100}));
        fx.Db.Exec(QStringLiteral("INSERT INTO SALES VALUES (5, 5, 'Пермь', 7)"));
        view->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QTRY_VERIFY(!form->property("ProcResult").toString().isEmpty());
        QTRY_COMPARE(view->Series(0)->Y, (QVector<double>{10, 4, 100, 7}));
    }

    // A chart over the sales table itself: a sale added to the table beside the program shows
    // after the window's reload (F5), the table reading its records again as a query opens again.
    void reloadShowsTheTableAsItIsNow()
    {
        TChartWindowFixture fx;
        {
            TKvWindowMetaSource source;
            TKvMetaData& md = *source.MetaData();
            md.DataTechnology = dtBDE;
            md.DataType = dtTable;
            md.DataBaseName = QStringLiteral("MAIN");
            md.MetaTables.AddMetaTable(QString(), QStringLiteral("SALES"), QString(), QString(), QString());
            md.MetaFields.AddMetaField("DAY", "День", "GRAPH_X;", "", "");
            md.MetaFields.AddMetaField("AMOUNT", "Сумма", "GRAPH_Y;", "", "");
            TKvIniFile ini(fx.File);
            ini.EraseSection(QStringLiteral("DATASOURCE"));
            source.SaveToIni(&ini, QStringLiteral("DATASOURCE"));
            WriteButtonTable(ini, {{"Обновить", "REFRESH", "F5", "Inner.ReloadWindow", "", "1"}});
        }
        auto form = fx.Open();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        TKvChartView* view = form->Component->DBChart();
        QCOMPARE(view->Series(0)->Y.size(), 4);
        fx.Db.Exec(QStringLiteral("INSERT INTO SALES VALUES (5, 5, 'Пермь', 7)"));
        view->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QTRY_COMPARE(view->Series(0)->Y.size(), 5);
        QVERIFY(view->Series(0)->Y.contains(7));
    }
};

QTEST_MAIN(TstChartWindow)
#include "tst_chartwindow.moc"
