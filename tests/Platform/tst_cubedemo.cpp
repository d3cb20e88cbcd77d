// The demo's cube and chart windows: the demo configuration over its SQLite orders opens "Куб
// продаж" from the menu; the cube holds the sales by customer with the order dates split by year,
// quarter and month, and its configured buttons transpose it and export it. "Продажи по датам"
// draws the sales and quantities by order date.
#include "DemoCopy.h"
#include "Platform/ChartForm.h"
#include "Platform/CubeForm.h"
#include "Platform/MainForm.h"
#include "Platform/PlatformProgram.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "cube/CubeEngine.h"
#include "cube/CubeSource.h"
#include "cube/CubeGrid.h"
#include "cube/CubeGridCases.h"
#include "cube/CubeGridHeaders.h"
#include "cube/CubeDimensions.h"
#include "cube/CubeSelectDimList.h"
#include "cube/KvChartView.h"
#include "cube/KvDBChart.h"
#include "cube/KvDBCube.h"
#include "foundation/controls/KvContainer.h"
#include "framework/core/Application.h"
#include "framework/db/bde/Session.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestShell.h"
#include "framework/text/FormatSettings.h"
#include "framework/text/TextFile.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QChart>
#include <QLegend>
#include <QtTest>

#include <cmath>
#include <memory>

class TestCubeDemo : public QObject {
    Q_OBJECT

private slots:
    void salesCubeOpensFromTheMenu()
    {
        TDemo demo;
        TMainForm* form = demo.Start();
        QVERIFY(form);
        TTestDialogService& dialogs = demo.Dialogs;
        TTestFolders& folders = demo.Folders;
        QAction* item = MenuItem(form, QStringLiteral("Куб продаж"));
        QVERIFY(item);
        item->trigger();
        auto* cube = qobject_cast<TCubeForm*>(form->FindWindow(21));
        QVERIFY(cube);
        TCubeEngine* engine = cube->Component->CubeEngine();
        QVERIFY(cube->Component->Active());
        QVERIFY(engine->RecordCount() > 0);
        QCOMPARE(engine->Rows().Names(), QStringList{"CUSTOMER"});
        QCOMPARE(engine->Cases().Count(), 2);
        QCOMPARE(engine->Cases().Items(1)->DisplayFormat(), QStringLiteral("#,##0.00"));
        QVERIFY(cube->Component->CubeSource()->Cache()->FindDimension(QStringLiteral("ORDER_DATE_AsMonth")));
        QCOMPARE(cube->Component->Bill.Count(), 12);

        // The month split on the columns, then the configured transpose button.
        engine->Cols().AddName(QStringLiteral("ORDER_DATE_AsMonth"));
        engine->Build();
        cube->Component->Bill.FindByCodeButton(1)->Action->trigger();
        QCOMPARE(engine->Rows().Names(), QStringList{"ORDER_DATE_AsMonth"});
        QCOMPARE(engine->Cols().Names(), QStringList{"CUSTOMER"});

        // The HTML export button writes the table under the window's caption.
        TTestShell shell;
        const QString file = folders.Root() + QStringLiteral("sales.htm");
        dialogs.ExpectFile(file).ExpectMessage(QStringLiteral("Открыть файл?"), mrCancel);
        cube->Component->Bill.FindByCodeButton(11)->Action->trigger();
        const QString html = ReadTextFile(file);
        QVERIFY(html.contains(QStringLiteral("<td class=\"h\">Итого</td>")));
        // Its title, in the head and above the table, is the window's caption.
        QVERIFY(cube->Caption().startsWith(QStringLiteral("Анализ - Куб продаж")));
        QVERIFY2(html.contains(QStringLiteral("<title>") + cube->Caption() + QStringLiteral("</title>")), qPrintable(html.left(400)));
        QVERIFY(shell.Calls.isEmpty());
        // The grand total of the sums keeps every line's fraction (the first lines' sums are whole
        // numbers).
        double total = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cubedemo"));
            db.setDatabaseName(folders.Root() + QStringLiteral("ulvo-demo/data/orders.sqlite"));
            QVERIFY(db.open());
            QSqlQuery q(QStringLiteral("SELECT SUM(L.QUANTITY * L.PRICE) FROM ORDER_LINES L "
                                       "JOIN ORDERS O ON O.ID = L.ORDER_ID WHERE O.STATE <> 'Отменён'"),
                        db);
            QVERIFY(q.next());
            total = q.value(0).toDouble();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cubedemo"));
        QVERIFY(total != std::floor(total));
        const QString expected = FormatFloat(QStringLiteral("0.00"), total);
        const QRegularExpression lastCell(QStringLiteral("<td class=\"r\">([^<]*)</td>\\s*</tr>\\s*</table>"));
        QCOMPARE(lastCell.match(html).captured(1), expected);

    }

    // As "Куб продаж" opens, its fact columns are wide enough for their captions and for every
    // value they show: "Количество" and "7 204 000,00" whole, with no border dragged.
    void factColumnsAreReadableAsTheCubeOpens()
    {
        TDemo demo;
        TMainForm* form = demo.Start();
        QVERIFY(form);
        QAction* item = MenuItem(form, QStringLiteral("Куб продаж"));
        QVERIFY(item);
        item->trigger();
        auto* cube = qobject_cast<TCubeForm*>(form->FindWindow(21));
        QVERIFY(cube);
        cube->BringToFront();
        QApplication::processEvents();
        TCubeGrid* grid = cube->Component->CubeGrid();
        TCubeGridCases* cases = grid->Cases();
        TCubeGridHeader* heads = grid->ColHeaders();
        QVERIFY(cases->ColCount() >= 2);
        QStringList cut;
        for (int c = 0; c < cases->ColCount(); ++c) {
            const int width = cases->columnWidth(c);
            if (heads->columnWidth(c) != width)
                cut << QStringLiteral("column %1: header %2, values %3").arg(c).arg(heads->columnWidth(c)).arg(width);
            const QString caption = heads->CellText(c, heads->RowCount() - 2);
            if (16 + heads->fontMetrics().horizontalAdvance(caption) + 4 > width)
                cut << caption;
            for (int r = 0; r < cases->RowCount(); ++r) {
                const QString text = cases->Model()->CellText(c, r);
                if (cases->fontMetrics().horizontalAdvance(text) + 6 > width)
                    cut << text;
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    }

    // "Куб продаж" read again by the window's reload (F5) and the cube's refresh (F11) looks as
    // before: the captions of the bars (the date splits' "Год (Дата)" among them) and over the
    // columns, the widths of the row sections and the value columns, the values in their format.
    void readingAgainKeepsWhatTheUserSees_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("reload F5") << int(Qt::Key_F5);
        QTest::newRow("refresh F11") << int(Qt::Key_F11);
    }
    void readingAgainKeepsWhatTheUserSees()
    {
        QFETCH(int, key);
        TDemo demo;
        TMainForm* form = demo.Start();
        QVERIFY(form);
        QAction* item = MenuItem(form, QStringLiteral("Куб продаж"));
        QVERIFY(item);
        item->trigger();
        auto* cube = qobject_cast<TCubeForm*>(form->FindWindow(21));
        QVERIFY(cube);
        cube->BringToFront();
        QApplication::processEvents();
        TCubeGrid* grid = cube->Component->CubeGrid();
        TCubeGridCases* cases = grid->Cases();
        TCubeGridHeader* heads = grid->ColHeaders();
        const auto seen = [&] {
            QStringList out;
            for (TCubeDimensionBar* bar : {grid->AvailableDimensions(), grid->RowDimensions(), grid->ColDimensions()})
                for (const THeaderSection& s : bar->Sections())
                    out << QStringLiteral("%1 %2").arg(s.Text).arg(s.Width);
            for (int r = 0; r < heads->RowCount() - 1; ++r)
                for (int c = 0; c < heads->ColCount(); ++c)
                    out << heads->CellText(c, r);
            for (int c = 0; c < cases->ColCount(); ++c) {
                out << QStringLiteral("column %1: %2 / %3").arg(c).arg(heads->columnWidth(c)).arg(cases->columnWidth(c));
                out << cases->Model()->CellText(c, cases->RowCount() - 1);
            }
            for (int r = 0; r < grid->RowHeaders()->RowCount(); ++r)
                out << grid->RowHeaders()->CellText(0, r);
            return out;
        };
        const QStringList before = seen();
        cases->setFocus();
        QTRY_VERIFY(QApplication::focusWidget() == cases);
        QTest::keyClick(cases, Qt::Key(key));
        QApplication::processEvents();
        QCOMPARE(seen(), before);
    }

    // Enter on a cell ("Содержимое") lists the cell's records with the plain values of the facts,
    // not in the grid's format of the totals ("1 134,00").
    void cellRecordsShowPlainValues()
    {
        TDemo demo;
        TMainForm* form = demo.Start();
        QVERIFY(form);
        QAction* item = MenuItem(form, QStringLiteral("Куб продаж"));
        QVERIFY(item);
        item->trigger();
        auto* cube = qobject_cast<TCubeForm*>(form->FindWindow(21));
        QVERIFY(cube);
        cube->BringToFront();
        QApplication::processEvents();
        TCubeGrid* grid = cube->Component->CubeGrid();
        TCubeGridCases* cases = grid->Cases();
        TCubeEngine* engine = cube->Component->CubeEngine();
        const TCubeCase* formatted = engine->Cases().Items(1);
        QCOMPARE(formatted->DisplayFormat(), QStringLiteral("#,##0.00"));
        const QString caption = cube->Component->CubeSource()->GetLabelByFieldName(formatted->FieldName());
        // The grand total's cell of that fact: the records of the whole cube.
        const QModelIndex cell = cases->Model()->index(cases->RowCount() - 1, cases->ColCount() - 1);
        QTest::mouseClick(cases->viewport(), Qt::LeftButton, {}, cases->visualRect(cell).center());
        QCOMPARE(cases->currentIndex(), cell);
        QStringList shown, plain;
        demo.Dialogs.ExpectModal(QStringLiteral("frmKvMetaSourceShow"), [&](QDialog* d) {
            auto* view = d->findChild<QTableView*>(QStringLiteral("grdView"));
            int column = -1;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                if (view->model()->headerData(c, Qt::Horizontal).toString() == caption)
                    column = c;
            TDataSet* records = grid->CellDetail();
            for (int r = 0; column >= 0 && r < view->model()->rowCount(); ++r)
                shown << view->model()->index(r, column).data().toString();
            records->First();
            while (!records->Eof()) {
                plain << FormatFloat(QStringLiteral("0.##########"), records->FieldByName(formatted->FieldName())->AsFloat());
                records->Next();
            }
            return int(mrOk);
        });
        QTest::keyClick(cases, Qt::Key_Return);
        demo.Dialogs.VerifyAllUsed();
        QVERIFY(shown.size() > 1);
        QCOMPARE(shown, plain);
    }

    // Dropped onto the row bar, "Год (Дата)" shows its caption whole beside its filter button; the
    // value list that a filter button opens is wide enough for the longest value (goods names).
    void dimensionTextsStandWhole()
    {
        TDemo demo;
        TMainForm* form = demo.Start();
        QVERIFY(form);
        QAction* item = MenuItem(form, QStringLiteral("Куб продаж"));
        QVERIFY(item);
        item->trigger();
        auto* cube = qobject_cast<TCubeForm*>(form->FindWindow(21));
        QVERIFY(cube);
        cube->BringToFront();
        QApplication::processEvents();
        TCubeGrid* grid = cube->Component->CubeGrid();
        TCubeDimensionBar* available = grid->AvailableDimensions();
        TCubeDimensionBar* rows = grid->RowDimensions();
        int year = -1;
        for (int i = 0; i < available->Sections().size(); ++i)
            if (available->Sections().at(i).Text == QStringLiteral("Год (Дата)"))
                year = i;
        QVERIFY(year >= 0);
        // The drop the window system delivers when the section is dragged to the bar's right end.
        available->SetDragCellNum(year);
        const THeaderSection& last = rows->Sections().constLast();
        rows->DragDrop(available, last.Right() - 3, 10);
        QApplication::processEvents();
        QCOMPARE(rows->Sections().constLast().Text, QStringLiteral("Год (Дата)"));
        QStringList cut;
        for (TCubeDimensionBar* bar : {rows, grid->ColDimensions(), available}) {
            const QFontMetrics metrics(bar->DimensionFont());
            for (int i = 0; i < bar->Sections().size(); ++i) {
                const THeaderSection s = bar->Sections().at(i);
                if (2 + metrics.horizontalAdvance(s.Text) + 21 > s.Width)
                    cut << QStringLiteral("%1 in %2 pixels").arg(s.Text).arg(s.Width);
                QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(s.Right() - 12, 10));
                TfrmCubeSelectDimList* list = TCubeDimensionBar::FiltrationWindow();
                QVERIFY2(list && list->isVisible(), qPrintable(s.Text));
                QListWidget* values = list->clbDimensions();
                for (int r = 0; r < values->count(); ++r)
                    if (values->sizeHintForIndex(values->model()->index(r, 0)).width() > values->viewport()->width())
                        cut << QStringLiteral("%1: %2").arg(s.Text, values->item(r)->text());
                list->btnCancel()->click();
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    }

    // A record is picked from a grid, never from a cube or a plan: a call of such a menu row for a
    // key value says that the window gives no data source, and no window stays open.
    void keyFromACubeOrPlanIsRefused_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("cube") << QStringLiteral("21");
        QTest::newRow("plan") << QStringLiteral("22");
    }
    void keyFromACubeOrPlanIsRefused()
    {
        QFETCH(QString, window);
        TDemo demo;
        TMainForm* form = demo.Start();
        QVERIFY(form);
        const int before = form->MdiChildren().size();
        TAskWindowRec ask;
        ask.Window = window;
        ask.KeyFieldName = QStringLiteral("CUSTOMER");
        ask.Accepted = false;
        QString shown;
        demo.Dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&shown](QDialog* d) {
            for (QLabel* l : d->findChildren<QLabel*>())
                shown += l->text() + QLatin1Char('\n');
            return int(mrOk);
        });
        const TAskWindowRec answer = form->CallModal(ask);
        demo.Dialogs.VerifyAllUsed();
        QVERIFY2(shown.contains(QStringLiteral("Источник данных не найден")), qPrintable(shown));
        QVERIFY(!answer.Accepted);
        QVERIFY(answer.Value.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(form->MdiChildren().size(), before);
    }

    void salesChartOpensFromTheMenu()
    {
        TDemo demo;
        TMainForm* form = demo.Start();
        QVERIFY(form);
        QAction* item = MenuItem(form, QStringLiteral("Продажи по датам"));
        QVERIFY(item);
        item->trigger();
        auto* chart = qobject_cast<TChartForm*>(form->FindWindow(20));
        QVERIFY(chart);
        QVERIFY(chart->Component->Active());
        // Two series, amounts and quantities, over the nine dates of the orders not cancelled;
        // the window file draws bars.
        TKvChartView* view = chart->Component->DBChart();
        QCOMPARE(view->SeriesCount(), 2);
        QCOMPARE(view->Series(0)->Title, QStringLiteral("Сумма"));
        QCOMPARE(view->Series(1)->Title, QStringLiteral("Количество"));
        QCOMPARE(view->Series(0)->Count(), 9);
        QCOMPARE(view->Series(0)->Kind, skBar);
        QCOMPARE(view->Series(0)->Y.value(0), 20 * 389.0 + 100 * 18.5);
        QCOMPARE(view->Series(1)->Y.value(0), 120.0);
        // The quantities lie low beside the sums on the one value axis: every bar carries its
        // value as a mark ("120" over the first date's quantity).
        for (int s = 0; s < 2; ++s) {
            QVERIFY(view->Series(s)->MarksVisible);
            QCOMPARE(view->Series(s)->MarksStyle, msValue);
        }
        QCOMPARE(view->Series(1)->MarkText(0), QStringLiteral("120"));
        QCOMPARE(chart->Component->Bill.Count(), 4);
        // A user without a view of his own opens the chart without its legend, whatever the
        // window file's keys; the configured legend button brings it and takes it away.
        QVERIFY(!view->LegendVisible());
        QVERIFY(!view->chart()->legend()->isVisible());
        QCOMPARE(view->BottomLabelsAngle(), 90);
        TKvBillItem* legend = chart->Component->Bill.FindByCodeButton(13);
        QVERIFY(legend && legend->Action);
        QCOMPARE(legend->Caption, QStringLiteral("Легенда"));
        chart->BringToFront();
        QApplication::processEvents();
        QToolButton* press = nullptr;
        for (QToolButton* b : chart->findChildren<QToolButton*>())
            if (b->defaultAction() == legend->Action && b->isVisible())
                press = b;
        QVERIFY(press);
        QTest::mouseClick(press, Qt::LeftButton);
        QVERIFY(view->chart()->legend()->isVisible());
        QTest::mouseClick(press, Qt::LeftButton);
        QVERIFY(!view->chart()->legend()->isVisible());
        // The configured type list turns the bars into lines.
        TKvBillItem* type = chart->Component->Bill.FindByCodeButton(11);
        QVERIFY(type && type->DropDown);
        for (QAction* a : type->MenuItem->menu()->actions())
            if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Линия"))
                a->trigger();
        QCOMPARE(view->Series(0)->Kind, skFastLine);
    }

private:
    struct TDemo {
        TTestFolders Folders;
        TTestDialogService Dialogs;
        TMainForm* Form = nullptr;

        TMainForm* Start()
        {
            TTestFolders& folders = Folders;
            QString error;
            if (KvBuildDemoCopy(folders, QStringLiteral(KV_SOURCE_DIR), &error).isEmpty()) {
                qWarning("%s", qPrintable(error));
                return nullptr;
            }
            folders.SetEnv("KV_DOCUMENTS", folders.Root());
            KvPlatformLogin() = [](TKvUlvoApplication* app) {
                app->Security()->SetUserCaption(QStringLiteral("administrator"));
                app->Security()->SetUserPass(QStringLiteral("admin"));
                app->Security()->SetAllow_AdminMode(true);
                return true;
            };
            gUlvoApp = new TKvUlvoApplication(Application());
            gUlvoApp->Prepare();
            Session().Reload();
            TMainForm* form = KvStartPlatform();
            Form = form;
            if (form)
                form->resize(1024, 700);
            return form;
        }

        ~TDemo()
        {
            if (Form) {
                Dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
                Form->close();
                delete Form;
            }
            delete gUlvoApp;
            gUlvoApp = nullptr;
            KvPlatformLogin() = nullptr;
        }
    };

    static QAction* MenuItem(TMainForm* AForm, const QString& ACaption)
    {
        for (QAction* top : AForm->menuBar()->actions())
            if (top->text() == QStringLiteral("Анализ") && top->menu())
                for (QAction* a : top->menu()->actions())
                    if (a->text() == ACaption)
                        return a;
        return nullptr;
    }
};

QTEST_MAIN(TestCubeDemo)
#include "tst_cubedemo.moc"
