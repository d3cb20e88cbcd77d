// The cube component over a small SQLite meta source: the cube defined from the field switches,
// its grid, the saved layout, the commands (percentages, facts, filter, find, records of a cell,
// export read back, chart), named layouts, and the missing source.
#include "cube/CubeChart.h"
#include "cube/CubeEngineViews.h"
#include "cube/CubeGrid.h"
#include "cube/CubeGridCases.h"
#include "cube/KvDBCube.h"
#include "cube/KvDBCubeChart.h"
#include "foundation/KvIniFile.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/QtDialogService.h"
#include "framework/testsupport/TestShell.h"
#include "framework/text/TextFile.h"

#include "data/MetaSourceFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QChart>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Sales by region and product over three dates; the meta fields carry the cube switches.
struct TSalesCube {
    TOrdersDatabase Db;
    QWidget Window;
    TKvMetaSource* Meta;
    TKvDBCube* Cube;

    TSalesCube()
    {
        Db.Exec(QStringLiteral("CREATE TABLE SALES (ID INTEGER NOT NULL PRIMARY KEY, REGION VARCHAR(20), "
                               "PRODUCT VARCHAR(20), SOLD DATE, AMOUNT DOUBLE PRECISION, QTY INTEGER)"));
        for (const char* row : {"1, 'Москва', 'Чай', '2021-01-15', 10.5, 1", "2, 'Омск', 'Чай', '2021-02-20', 4, 2",
                                "3, 'Москва', 'Кофе', '2021-03-02', 1.25, 3", "4, 'Омск', 'Кофе', '2022-03-31', 2, 4",
                                "5, 'Тверь', 'Чай', '2022-01-01', 100, 5"})
            Db.Exec(QStringLiteral("INSERT INTO SALES VALUES (%1)").arg(QString::fromUtf8(row)));
        Meta = new TKvMetaSource(&Window);
        TKvMetaData& md = *Meta->MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtQuery;
        md.DataBaseName = QStringLiteral("MAIN");
        md.SQL.SetText(QStringLiteral("SELECT REGION, PRODUCT, SOLD, AMOUNT, QTY FROM SALES ORDER BY ID"));
        md.MetaFields.AddMetaField("REGION", "Регион", "CUBE_DIM", "", "");
        md.MetaFields.AddMetaField("PRODUCT", "Товар", "CUBE_DIM", "", "");
        md.MetaFields.AddMetaField("SOLD", "Дата", "CUBE_YEAR; CUBE_MONTH", "", "");
        md.MetaFields.AddMetaField("AMOUNT", "Сумма", "CUBE_SUM; CUBE_FORMAT 0.0;", "", "");
        md.MetaFields.AddMetaField("QTY", "Штук", "CUBE_SUM; CUBE_MAX", "", "");
        Meta->Prepare();
        Cube = new TKvDBCube(&Window);
        Cube->SetMetaSource(Meta);
        Window.resize(900, 500);
        Cube->resize(900, 500);
    }

    // Build, form the buttons and prepare, as the cube window does.
    void Open(const QString& iniFile = QString())
    {
        Cube->Build();
        if (!iniFile.isEmpty())
            Cube->LoadFromFile(iniFile, QStringLiteral("COMPONENT"));
        Cube->FormButtons();
        Cube->Prepare();
    }

    QStringList Values() const
    {
        QStringList lines;
        const TCubeGridCasesModel* m = Cube->CubeGrid()->Cases()->Model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList line;
            for (int c = 0; c < m->columnCount(); ++c)
                line << m->CellText(c, r);
            lines << line.join('|');
        }
        return lines;
    }
    QStringList Rows() const { return Cube->CubeEngine()->Rows().Names(); }
    QStringList Cols() const { return Cube->CubeEngine()->Cols().Names(); }
    TKvBillItem* Command(const QString& picture) const
    {
        for (int i = 0; i < Cube->Bill.Count(); ++i)
            if (Cube->Bill.Items(i)->BitmapName == picture)
                return Cube->Bill.Items(i);
        return nullptr;
    }
    // The drop-down entry with that caption of a command's popup sub-menu.
    static QAction* Entry(TKvBillItem* item, const QString& caption)
    {
        for (QAction* a : item->MenuItem->menu()->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
};

} // namespace

class TstKvDBCube : public QObject {
    Q_OBJECT

    QTemporaryDir FConfig;

private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8()); }

    void cubeFromFieldSwitches()
    {
        TSalesCube s;
        s.Cube->Build();
        QCOMPARE(s.Rows(), QStringList{"REGION"});
        QVERIFY(s.Cols().isEmpty());
        const TCubeSourceFields& f = s.Cube->CubeSource()->Fields();
        QCOMPARE(f.Count(), 5);
        QCOMPARE(f.Items(1)->FieldName(), QStringLiteral("PRODUCT"));
        QCOMPARE(f.Items(1)->FieldType(), cftDimension);
        QCOMPARE(f.Items(2)->FieldType(), cftDate);
        QVERIFY(f.Items(2)->DateSplit() == (TDateSplit{diYear, diMonth}));
        QCOMPARE(f.Items(3)->DisplayLabel(), QStringLiteral("Сумма"));
        TCubeCases& cases = s.Cube->CubeEngine()->Cases();
        QCOMPARE(cases.Count(), 2);
        QCOMPARE(cases.Items(0)->DisplayFormat(), QStringLiteral("0.0"));
        QCOMPARE(cases.Items(0)->AggregationType(), atSum);
        QCOMPARE(cases.Items(1)->DisplayFormat(), QStringLiteral(",0.00"));
        QCOMPARE(cases.Items(1)->AggregationType(), atMax); // the last switch present wins
        QVERIFY(!s.Cube->Active());

        s.Cube->FormButtons();
        s.Cube->Prepare();
        QVERIFY(s.Cube->Active());
        QVERIFY(s.Cube->IsCubeReady());
        QCOMPARE(s.Values(), (QStringList{"11,8|3,00", "6,0|4,00", "100,0|5,00", "117,8|5,00"}));
        QCOMPARE(s.Command("CUBE_DRILLDOWN")->Default, true);
        QCOMPARE(s.Cube->Bill.Items(0)->ButtonProcedureName, QStringLiteral("RunTranspose"));
    }

    void layoutSavedAndLoaded()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("window.ini");
        {
            TSalesCube s;
            s.Open();
            TCubeEngine* e = s.Cube->CubeEngine();
            e->Rows().Clear();
            e->Rows().AddName("PRODUCT");
            e->Rows().AddName("REGION");
            e->Cols().AddName("SOLD_AsYear");
            e->Cases().Items(1)->SetVisible(false);
            s.Cube->SetExportDir(dir.path());
            s.Cube->SaveToFile(ini, "COMPONENT");
        }
        TKvIniFile file(ini);
        QCOMPARE(file.ReadString("COMPONENT", "REGION", ""), QStringLiteral("CUBE_HOR"));
        QCOMPARE(file.ReadString("COMPONENT", "SOLD", ""), QStringLiteral("CUBE_NONE"));
        QCOMPARE(file.ReadString("COMPONENT", "SOLD_AsYear", ""), QStringLiteral("CUBE_VER")); // written, not restored
        QCOMPARE(file.ReadString("COMPONENT", "CUBE_CASE_QTY", ""), QStringLiteral("0"));

        TSalesCube s;
        s.Open(ini);
        // The sides take the order of the source fields.
        QCOMPARE(s.Rows(), (QStringList{"REGION", "PRODUCT"}));
        QVERIFY(s.Cols().isEmpty());
        QVERIFY(!s.Cube->CubeEngine()->Cases().Items(1)->Visible());
        QCOMPARE(s.Cube->ExportDir(), dir.path());

        // A section without a fact's key leaves it visible; one that names no field empties both
        // sides.
        TKvIniFile other(dir.filePath("other.ini"));
        other.WriteString("COMPONENT", "PRODUCT", "CUBE_VER");
        s.Cube->Build();
        s.Cube->LoadFromIni(&other, "COMPONENT");
        QVERIFY(s.Rows().isEmpty());
        QCOMPARE(s.Cols(), QStringList{"PRODUCT"});
        QVERIFY(s.Cube->CubeEngine()->Cases().Items(1)->Visible());
        s.Cube->Build();
        QCOMPARE(s.Rows(), QStringList{"REGION"});
        s.Cube->LoadFromIni(&other, "EMPTY");
        QVERIFY(s.Rows().isEmpty());
        QVERIFY(s.Cols().isEmpty());
    }

    void transposeAndPercent()
    {
        TSalesCube s;
        s.Open();
        s.Cube->CubeEngine()->Cases().Items(1)->SetVisible(false);
        s.Cube->CubeEngine()->Build();
        s.Cube->RunTranspose(nullptr);
        QVERIFY(s.Cube->Modified());
        QCOMPARE(s.Cols(), QStringList{"REGION"});
        QCOMPARE(s.Values(), (QStringList{"", "11,8|6,0|100,0|117,8"}).mid(1));
        s.Cube->RunTranspose(nullptr);
        // Values, percent by row, percent by column, values again.
        const QStringList plain = s.Values();
        s.Cube->RunPercent(nullptr);
        QCOMPARE(s.Cube->CubeGrid()->CaseShowAs(), csmPercentByRow);
        s.Cube->RunPercent(nullptr);
        QCOMPARE(s.Cube->CubeGrid()->CaseShowAs(), csmPercentByCol);
        QCOMPARE(s.Values().first(), QStringLiteral("9,98%"));
        s.Cube->RunPercent(nullptr);
        QCOMPARE(s.Cube->CubeGrid()->CaseShowAs(), csmValues);
        QCOMPARE(s.Values(), plain);
    }

    void factsAndFilterCommands()
    {
        TSalesCube s;
        s.Open();
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmCubeAggType", [](QDialog* d) {
            d->show();
            d->findChild<QListWidget*>("ListView")->item(1)->setCheckState(Qt::Unchecked);
            d->accept();
            return int(mrOk);
        });
        s.Cube->RunFacts(nullptr);
        QVERIFY(s.Cube->Modified());
        QCOMPARE(s.Values(), (QStringList{"11,8", "6,0", "100,0", "117,8"}));
        dialogs.ExpectModal("frmCubeSelector", [](QDialog* d) {
            d->show();
            auto* list = d->findChild<QListWidget*>("clb_REGION");
            list->item(2)->setCheckState(Qt::Unchecked); // Тверь
            d->accept();
            return int(mrOk);
        });
        s.Cube->RunFilter(nullptr);
        QCOMPARE(s.Values(), (QStringList{"11,8", "6,0", "17,8"}));
        // Refresh restores the default layout and keeps the engine's filters.
        s.Cube->CubeEngine()->Cols().AddName("PRODUCT");
        s.Cube->RunRefresh(nullptr);
        QVERIFY(s.Cols().isEmpty());
        QCOMPARE(s.Values().size(), 3);
    }

    void findInRowHeaders()
    {
        TSalesCube s;
        s.Open();
        TTestDialogService dialogs;
        auto search = [&dialogs](const QString& text, int condition) {
            dialogs.ExpectModal("frmLocateDlg", [text, condition](QDialog* d) {
                auto* dlg = static_cast<TfrmLocateDlg*>(d);
                [&] { QCOMPARE(KvChild<QComboBox>(dlg, "cbxFieldList")->currentText(), QStringLiteral("Регион")); }();
                KvChild<QComboBox>(dlg, "cbxSearchList")->setEditText(text);
                KvChild<TKvRadioGroup>(dlg, "rgrCondition")->SetItemIndex(condition);
                KvChild<TKvRadioGroup>(dlg, "rgrRegister")->SetItemIndex(1);
                return int(mrOk);
            });
        };
        // "С конца строки" with ск: Омск, not Москва.
        search(QStringLiteral("ск"), 2);
        s.Cube->RunFind(nullptr);
        QCOMPARE(s.Cube->CubeGrid()->Row(), 1);
        // From the top again, "Внутри строки" stops at Москва; F3 goes on to Омск, then nothing.
        search(QStringLiteral("СК"), 0);
        s.Cube->RunFind(nullptr);
        QCOMPARE(s.Cube->CubeGrid()->Row(), 0);
        s.Cube->RunFindAgain(nullptr);
        QCOMPARE(s.Cube->CubeGrid()->Row(), 1);
        dialogs.ExpectMessage("Не найдено: Регион");
        s.Cube->RunFindAgain(nullptr);
        QCOMPARE(s.Cube->CubeGrid()->Row(), 1);
        // Without row dimensions there is nothing to search.
        s.Cube->CubeEngine()->Transpose();
        dialogs.ExpectMessage("Нет ни одного поля по которому может производться поиск");
        s.Cube->RunFind(nullptr);
    }

    void recordsOfACell()
    {
        TSalesCube s;
        s.Open();
        s.Cube->CubeGrid()->SetRow(1); // Омск
        TTestDialogService dialogs;
        int rows = -1;
        dialogs.ExpectModal("frmKvMetaSourceShow", [&rows](QDialog* d) {
            rows = d->findChild<QTableView*>("grdView")->model()->rowCount();
            return int(mrOk);
        });
        s.Cube->ExecuteDefaultAction(nullptr); // the default command
        QCOMPARE(rows, 2);
    }

    void exportReadBack()
    {
        TSalesCube s;
        s.Open();
        QTemporaryDir dir;
        s.Cube->SetExportDir(dir.path());
        s.Cube->SetExportFileName(QStringLiteral("Продажи/по регионам"));
        s.Cube->SetTitle(QStringLiteral("Продажи <2021>"));
        TTestDialogService dialogs;
        TTestShell shell;
        const QString file = dir.filePath("sales.xls");
        dialogs.ExpectFile(file).ExpectMessage("Открыть файл?", mrOk);
        s.Cube->RunExportExcel(nullptr);
        QCOMPARE(dialogs.Shown().value(0), QStringLiteral("save: Excel (*.xls) | *.xls"));
        const QString html = ReadTextFile(file);
        QVERIFY(html.contains("<title>Продажи &lt;2021&gt;</title>"));
        QVERIFY2(html.contains("  <td class=\"h\">Омск</td>\r\n  <td class=\"r\">6,00</td>"), qPrintable(html));
        QCOMPARE(shell.Calls, QStringList{"document: " + file});
        QCOMPARE(s.Cube->ExportDir(), dir.path());

        dialogs.ExpectFile(dir.filePath("no/such/folder/x.htm")).ExpectMessage("Не удалось экспортировать файл.");
        s.Cube->RunExportHTML(nullptr);
        // The failure names the file and the system's reason.
        const QString failure = dialogs.Shown().last();
        QVERIFY2(failure.contains(dir.filePath("no/such/folder/x.htm")) && failure.contains("нет такого файла или папки"),
                 qPrintable(failure));
        // ... in plain words: the "~" that mark the reason for the error window are not shown.
        QVERIFY2(!failure.contains(QLatin1Char('~')), qPrintable(failure));
        QCOMPARE(s.Cube->ExportDir(), dir.path());
        // A cancelled save dialog writes nothing.
        dialogs.ExpectFile(QString());
        s.Cube->RunExportWord(nullptr);
    }

    // Enter on a cell shows its records with the facts' plain values: neither the fact's own format
    // ("0.0") nor the default one (",0.00") of the grid's totals.
    void recordsOfACellShowPlainValues()
    {
        TSalesCube s;
        s.Open();
        s.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.Window));
        QApplication::setActiveWindow(&s.Window);
        s.Cube->CubeGrid()->setFocus();
        s.Cube->CubeGrid()->SetRow(1); // Омск: Чай 4 of 2 pieces, Кофе 2 of 4
        TTestDialogService dialogs;
        QStringList shown;
        dialogs.ExpectModal("frmKvMetaSourceShow", [&shown](QDialog* d) {
            const QAbstractItemModel* m = d->findChild<QTableView*>("grdView")->model();
            for (int c = 0; c < m->columnCount(); ++c) {
                const QString title = m->headerData(c, Qt::Horizontal).toString();
                QStringList column{title};
                for (int r = 0; r < m->rowCount(); ++r)
                    column << m->index(r, c).data().toString();
                shown << column.join(u' ');
            }
            return int(mrOk);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(dialogs.Pending(), 0);
        QVERIFY2(shown.contains("Сумма 4 2") && shown.contains("Штук 2 4"), qPrintable(shown.join(" | ")));
    }

    // The first export of a user whose documents folder does not exist yet, through the program's
    // own dialogs, started from the root folder: the save dialog proposes the file in the
    // documents folder of the folder service, and accepting it writes the file there.
    void firstExportGoesToTheDocumentsFolder()
    {
        TTestFolders folders;
        const QString documents = folders.Root() + QStringLiteral("home/Документы/");
        folders.SetEnv("KV_DOCUMENTS", documents);
        const QString oldCurrent = QDir::currentPath();
        QDir::setCurrent(QStringLiteral("/"));
        TSalesCube s;
        s.Open();
        s.Cube->SetExportFileName(QStringLiteral("Продажи"));
        TQtDialogService real;
        TDialogService* previous = InstalledDialogs();
        SetDialogs(&real);
        TTestShell shell;
        QStringList seen;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&seen] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                seen << QStringLiteral("dialog: ") + files->directory().absolutePath() + QStringLiteral(" | ")
                            + (name ? name->text() : QString());
                if (name)
                    QTest::keyClick(name, Qt::Key_Return);
                else
                    files->reject();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen << QStringLiteral("message: ") + box->text();
                box->escapeButton() ? box->escapeButton()->click() : box->reject();
            }
        });
        answer.start(50);
        s.Cube->RunExportExcel(nullptr);
        answer.stop();
        SetDialogs(previous);
        QDir::setCurrent(oldCurrent);
        QCOMPARE(seen.value(0), QStringLiteral("dialog: ") + QDir::cleanPath(documents) + QStringLiteral(" | Продажи.xls"));
        QCOMPARE(seen.value(1), QStringLiteral("message: Открыть файл?"));
        QVERIFY(QFileInfo::exists(documents + QStringLiteral("Продажи.xls")));
        QCOMPARE(s.Cube->ExportDir(), QDir::cleanPath(documents));
    }

    void chartFollowsTheCube()
    {
        TSalesCube s;
        s.Open();
        s.Cube->CubeEngine()->Cols().AddName("PRODUCT");
        s.Cube->CubeEngine()->Build();
        TTestDialogService dialogs;
        dialogs.ExpectModal("frmCubeChart", [&s](QDialog* d) {
            auto* comp = d->findChild<TKvDBCubeChart*>();
            TCubeChart* chart = comp->CubeChart();
            auto titles = [chart] {
                QStringList t;
                for (int i = 0; i < chart->SeriesCount(); ++i)
                    t << chart->Series(i)->Title;
                return t;
            };
            [&] {
                QCOMPARE(titles(), (QStringList{"Кофе", "Чай"}));
                QCOMPARE(chart->Series(1)->Y, (QVector<double>{10.5, 4, 100}));
                // A change of the cube redraws the chart.
                s.Cube->RunTranspose(nullptr);
                QCOMPARE(titles(), (QStringList{"Москва", "Омск", "Тверь"}));
                // The type list: a pie of the totals, then bars again.
                TKvBillItem* type = nullptr;
                TKvBillItem* marks = nullptr;
                TKvBillItem* facts = nullptr;
                for (int i = 0; i < comp->Bill.Count(); ++i) {
                    if (comp->Bill.Items(i)->BitmapName == "CHART_TYPE")
                        type = comp->Bill.Items(i);
                    if (comp->Bill.Items(i)->BitmapName == "CHART_MARK")
                        marks = comp->Bill.Items(i);
                    if (comp->Bill.Items(i)->BitmapName == "CUBE_FACTS")
                        facts = comp->Bill.Items(i);
                }
                TSalesCube::Entry(type, "Пирог")->trigger();
                QCOMPARE(chart->SeriesCount(), 1);
                QCOMPARE(chart->Series(0)->Kind, skPie);
                TSalesCube::Entry(type, "Блок")->trigger();
                QCOMPARE(chart->SeriesCount(), 3);
                TSalesCube::Entry(marks, "Процент")->trigger();
                QVERIFY(chart->Series(0)->MarksVisible);
                QCOMPARE(chart->Series(0)->MarksStyle, msPercent);
                comp->RunTranspose(nullptr); // redrawn without marks
                QVERIFY(!chart->Series(0)->MarksVisible);
                TSalesCube::Entry(facts, "Штук")->trigger();
                QCOMPARE(chart->CaseIndex(), 1);
                // White background twice returns the first colour.
                const TColor first = chart->Color();
                comp->RunWhite(nullptr);
                QCOMPARE(chart->Color(), clWhite);
                comp->RunWhite(nullptr);
                QCOMPARE(chart->Color(), first);
            }();
            // The close command ends the window.
            for (int i = 0; i < comp->Bill.Count(); ++i)
                if (comp->Bill.Items(i)->BitmapName == "CLOSE")
                    comp->Bill.Items(i)->Action->trigger();
            return d->result();
        });
        s.Cube->RunChart(nullptr);
        QCOMPARE(dialogs.Pending(), 0);
    }

    // The lists of the chart's pop-up menu show their choice from the start, as the tool buttons'
    // lists do: the bars, no marks, no legend, the first fact; a choice in either list shows in
    // both.
    void chartListsShowTheirChoice()
    {
        TSalesCube s;
        s.Open();
        TTestDialogService dialogs;
        QStringList popup, tools, afterPie;
        dialogs.ExpectModal("frmCubeChart", [&](QDialog* d) {
            auto* comp = d->findChild<TKvDBCubeChart*>();
            auto checked = [](QMenu* AMenu) {
                QString r;
                for (QAction* a : AMenu->actions())
                    if (a->isChecked())
                        r += (r.isEmpty() ? QString() : QStringLiteral(", ")) + a->text();
                return r;
            };
            TKvBillItem* type = nullptr;
            for (int i = 0; i < comp->Bill.Count(); ++i) {
                TKvBillItem* item = comp->Bill.Items(i);
                if (!item->DropDown)
                    continue;
                popup << item->Caption + QStringLiteral(": ") + checked(item->MenuItem->menu());
                tools << item->Caption + QStringLiteral(": ") + checked(item->ToolButton->menu());
                if (item->BitmapName == "CHART_TYPE")
                    type = item;
            }
            if (type) {
                TSalesCube::Entry(type, "Пирог")->trigger();
                afterPie << checked(type->MenuItem->menu()) << checked(type->ToolButton->menu());
            }
            return int(mrOk);
        });
        s.Cube->RunChart(nullptr);
        QCOMPARE(dialogs.Pending(), 0);
        // The button lists show their first entries chosen; the pop-up menu's entries are not
        // checked until one of them is chosen there.
        QCOMPARE(tools, (QStringList{"Тип графика: Блок", "Метки: Без меток", "Легенда: Без легенды", "Выбор факта: Сумма"}));
        QCOMPARE(popup, (QStringList{"Тип графика: ", "Метки: ", "Легенда: ", "Выбор факта: "}));
        QCOMPARE(afterPie, (QStringList{"Пирог", "Блок"}));
    }

    // Every command of the cube and of its chart shows its picture on the tool bar, none its
    // caption instead: the program's icon theme has one for each picture name.
    void toolBarsShowPictures()
    {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
        QIcon::setThemeName(QStringLiteral("breeze")); // as the program sets it at start
        TSalesCube s;
        s.Open();
        s.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.Window));
        const auto withoutPicture = [](QWidget* AParent) {
            QStringList texts;
            for (QToolButton* b : AParent->findChildren<QToolButton*>()) {
                const bool command = b->defaultAction() ? !b->defaultAction()->isSeparator() : b->menu() != nullptr;
                if (command && b->icon().isNull() && (!b->defaultAction() || b->defaultAction()->icon().isNull()))
                    texts << b->text();
            }
            return texts;
        };
        QCOMPARE(withoutPicture(s.Cube), QStringList());
        TTestDialogService dialogs;
        QStringList chartTexts{QStringLiteral("<not opened>")};
        dialogs.ExpectModal("frmCubeChart", [&](QDialog* d) {
            d->show();
            chartTexts = withoutPicture(d);
            d->hide();
            return int(mrOk);
        });
        QToolButton* chart = nullptr;
        for (QToolButton* b : s.Cube->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction() == s.Command(QStringLiteral("CUBE_CHART"))->Action)
                chart = b;
        QVERIFY(chart);
        QTest::mouseClick(chart, Qt::LeftButton);
        QCOMPARE(dialogs.Pending(), 0);
        QCOMPARE(chartTexts, QStringList());
    }

    // "Объем" shows what the chart draws: checked while the chart is drawn in volume, and each
    // press on its tool button turns both the volume and the mark.
    void volumeMarkFollowsTheChart()
    {
        TSalesCube s;
        s.Open();
        TTestDialogService dialogs;
        QStringList states;
        dialogs.ExpectModal("frmCubeChart", [&states](QDialog* d) {
            d->show();
            [&] { QVERIFY(QTest::qWaitForWindowExposed(d)); }();
            auto* comp = d->findChild<TKvDBCubeChart*>();
            TCubeChart* chart = comp->CubeChart();
            QAction* volume = nullptr;
            for (int i = 0; i < comp->Bill.Count(); ++i)
                if (comp->Bill.Items(i)->BitmapName == "CHART_3D")
                    volume = comp->Bill.Items(i)->Action;
            QToolButton* button = nullptr;
            for (QToolButton* b : d->findChildren<QToolButton*>())
                if (b->defaultAction() == volume && b->isVisible())
                    button = b;
            auto state = [&] {
                return QStringLiteral("%1 %2 %3")
                    .arg(volume->isChecked() ? "checked" : "unchecked", chart->View3D() ? "3D" : "flat",
                         chart->chart()->isDropShadowEnabled() ? "shadow" : "no shadow");
            };
            states << state();
            if (button) {
                QTest::mouseClick(button, Qt::LeftButton);
                states << state();
                QTest::mouseClick(button, Qt::LeftButton);
                states << state();
            }
            d->hide();
            return int(mrOk);
        });
        s.Cube->RunChart(nullptr);
        QCOMPARE(dialogs.Pending(), 0);
        QCOMPARE(states, (QStringList{"checked 3D shadow", "unchecked flat no shadow", "checked 3D shadow"}));
    }

    // The marks chosen in "Метки" are drawn on bars, lines, areas and points alike: one text a
    // point in the plot area, by the chosen style; "Без меток" takes them away.
    void chartMarksAreDrawn_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QStringList>("texts"); // the series "Чай": Москва, Омск, Тверь
        for (const char* type : {"Блок", "Полоса", "Область", "Точка"}) {
            const QString t = QString::fromUtf8(type);
            QTest::newRow(qPrintable(t + " Процент")) << t << QStringLiteral("Процент") << QStringList{"9,17%", "3,49%", "87,34%"};
            QTest::newRow(qPrintable(t + " Значение")) << t << QStringLiteral("Значение") << QStringList{"10,5", "4", "100"};
            QTest::newRow(qPrintable(t + " Подпись")) << t << QStringLiteral("Подпись") << QStringList{"Москва", "Омск", "Тверь"};
        }
    }
    void chartMarksAreDrawn()
    {
        QFETCH(QString, type);
        QFETCH(QString, marks);
        QFETCH(QStringList, texts);
        TSalesCube s;
        s.Open();
        s.Cube->CubeEngine()->Cols().AddName("PRODUCT");
        s.Cube->CubeEngine()->Build();
        TTestDialogService dialogs;
        QStringList drawn, after;
        dialogs.ExpectModal("frmCubeChart", [&](QDialog* d) {
            d->show();
            [&] { QVERIFY(QTest::qWaitForWindowExposed(d)); }();
            auto* comp = d->findChild<TKvDBCubeChart*>();
            TCubeChart* chart = comp->CubeChart();
            TKvBillItem* typeList = nullptr;
            TKvBillItem* markList = nullptr;
            for (int i = 0; i < comp->Bill.Count(); ++i) {
                if (comp->Bill.Items(i)->BitmapName == "CHART_TYPE")
                    typeList = comp->Bill.Items(i);
                if (comp->Bill.Items(i)->BitmapName == "CHART_MARK")
                    markList = comp->Bill.Items(i);
            }
            // The texts drawn inside the plot area.
            auto inPlot = [chart] {
                QApplication::processEvents();
                QStringList out;
                const QRectF plot = chart->chart()->mapToScene(chart->chart()->plotArea()).boundingRect();
                for (QGraphicsItem* item : chart->scene()->items()) {
                    QString text;
                    if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item))
                        text = t->text();
                    else if (auto* t = dynamic_cast<QGraphicsTextItem*>(item))
                        text = t->toPlainText();
                    if (!text.isEmpty() && item->isVisible() && plot.contains(item->sceneBoundingRect().center()))
                        out << text;
                }
                return out;
            };
            TSalesCube::Entry(typeList, type)->trigger();
            TSalesCube::Entry(markList, marks)->trigger();
            drawn = inPlot();
            // KV_GRAB_DIR=<folder> keeps the picture of the chart with its marks.
            if (const QString dir = qEnvironmentVariable("KV_GRAB_DIR"); !dir.isEmpty())
                d->grab().save(dir + QStringLiteral("/marks-%1-%2.png").arg(type, marks));
            TSalesCube::Entry(markList, QStringLiteral("Без меток"))->trigger();
            after = inPlot();
            d->hide();
            return int(mrOk);
        });
        s.Cube->RunChart(nullptr);
        QCOMPARE(dialogs.Pending(), 0);
        for (const QString& t : texts)
            QVERIFY2(drawn.contains(t), qPrintable(t + QStringLiteral(" not among ") + drawn.join(QStringLiteral(" | "))));
        for (const QString& t : texts)
            QVERIFY2(!after.contains(t), qPrintable(t));
    }

    void namedLayouts()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("window.ini");
        TSalesCube s;
        s.Open();
        TKvBillItem* prefer = s.Command("CUBE_PREFER");
        QVERIFY(prefer);
        s.Cube->CubeEngine()->Cols().AddName("PRODUCT");
        s.Cube->CubeEngine()->Build();
        TTestDialogService dialogs;
        dialogs.ExpectModal("KvStringsDialog", [&dialogs](QDialog* d) {
            dialogs.ExpectInput("Введите", "Q");
            KvChild<QAction>(d, "actAdd")->trigger();
            return int(mrOk);
        });
        TSalesCube::Entry(prefer, "Сохранить...")->trigger();
        QCOMPARE(s.Cube->KnowPreferItems(), QStringLiteral("Q"));
        QVERIFY(TSalesCube::Entry(prefer, "Q")); // the list shows it before the separator
        QCOMPARE(s.Cube->PreferList().Items(0)->PreferVertical(), QStringList{"PRODUCT"});

        // Back to the default layout, then the layout by its name.
        s.Cube->RunRefresh(nullptr);
        QVERIFY(s.Cols().isEmpty());
        TSalesCube::Entry(prefer, "Q")->trigger();
        QCOMPARE(s.Cols(), QStringList{"PRODUCT"});
        QVERIFY(s.Cube->CubeEngine()->Active());

        s.Cube->SaveToFile(ini, "COMPONENT");
        TKvIniFile file(ini);
        QCOMPARE(file.ReadInteger("COMPONENT", "COMPONENTPREFERCOUNT", 0), 1);
        TSalesCube again;
        again.Open(ini);
        again.Cube->LoadFromFile(ini, "COMPONENT");
        QCOMPARE(again.Cube->KnowPreferItems(), QStringLiteral("Q")); // loaded twice, still one
    }

    // One dialog deletes a layout and adds another: every layout left keeps its own arrangement,
    // and a rename keeps the layout's arrangement under its new name.
    void namedLayoutsEditedInOneDialog()
    {
        TSalesCube s;
        s.Open();
        TKvBillItem* prefer = s.Command("CUBE_PREFER");
        QVERIFY(prefer);
        TTestDialogService dialogs;
        const auto saveAs = [&](const QString& name) {
            dialogs.ExpectModal("KvStringsDialog", [&dialogs, name](QDialog* d) {
                dialogs.ExpectInput("Введите", name);
                KvChild<QAction>(d, "actAdd")->trigger();
                return int(mrOk);
            });
            TSalesCube::Entry(prefer, "Сохранить...")->trigger();
        };
        const auto select = [](QDialog* d, const QString& name) {
            auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
            const auto found = tree->findItems(name, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            tree->setCurrentItem(found.first());
            found.first()->setSelected(true);
        };
        s.Cube->CubeEngine()->Cols().AddName("PRODUCT");
        s.Cube->CubeEngine()->Build();
        saveAs("A");
        s.Cube->CubeEngine()->Cols().Clear();
        s.Cube->CubeEngine()->Rows().Clear();
        s.Cube->CubeEngine()->Rows().AddName("PRODUCT");
        s.Cube->CubeEngine()->Build();
        saveAs("B");
        QCOMPARE(s.Cube->KnowPreferItems(), QStringLiteral("A;B"));

        // Delete A, add C and choose it: B keeps its rows, C takes the current arrangement.
        s.Cube->CubeEngine()->Rows().Clear();
        s.Cube->CubeEngine()->Build();
        dialogs.ExpectModal("KvStringsDialog", [&](QDialog* d) {
            select(d, "A");
            dialogs.ExpectMessage("Удалить A", mrOk);
            KvChild<QAction>(d, "actDelete")->trigger();
            dialogs.ExpectInput("Введите", "C");
            KvChild<QAction>(d, "actAdd")->trigger();
            return int(mrOk);
        });
        TSalesCube::Entry(prefer, "Сохранить...")->trigger();
        QCOMPARE(s.Cube->KnowPreferItems(), QStringLiteral("B;C"));
        TKvPreferItem* b = s.Cube->PreferList().Items(0);
        TKvPreferItem* c = s.Cube->PreferList().Items(1);
        QCOMPARE(b->PreferName(), QStringLiteral("B"));
        QCOMPARE(b->PreferHorizontal(), QStringList{"PRODUCT"});
        QCOMPARE(b->PreferVertical(), QStringList());
        QCOMPARE(c->PreferName(), QStringLiteral("C"));
        QCOMPARE(c->PreferHorizontal(), QStringList());
        QCOMPARE(c->PreferVertical(), QStringList());

        // Rename B to B2 and choose C: B2 is B's layout.
        dialogs.ExpectModal("KvStringsDialog", [&](QDialog* d) {
            select(d, "B");
            dialogs.ExpectInput("Введите", "B2");
            KvChild<QAction>(d, "actEdit")->trigger();
            select(d, "C");
            return int(mrOk);
        });
        TSalesCube::Entry(prefer, "Сохранить...")->trigger();
        QCOMPARE(s.Cube->KnowPreferItems(), QStringLiteral("B2;C"));
        QCOMPARE(s.Cube->PreferList().Items(0)->PreferHorizontal(), QStringList{"PRODUCT"});
        QCOMPARE(dialogs.Pending(), 0);
    }

    void withoutSource()
    {
        QWidget window;
        TKvDBCube cube(&window);
        TTestDialogService dialogs;
        dialogs.ExpectMessage("Не указан источник.");
        cube.Build();
        cube.FormButtons();
        cube.Prepare();
        QVERIFY(!cube.Active());
        QVERIFY(!cube.IsCubeReady());
        cube.RunPercent(nullptr);
        cube.RunFilter(nullptr);
        cube.RunChart(nullptr);
        cube.RunDrillDown(nullptr);
        QCOMPARE(cube.CubeGrid()->CaseShowAs(), csmValues);
        // The meta source going away is forgotten.
        TSalesCube s;
        s.Cube->Build();
        delete s.Meta;
        QVERIFY(!s.Cube->MetaSource());
        QVERIFY(!s.Cube->IsCubeReady());
    }
};

QTEST_MAIN(TstKvDBCube)
#include "tst_kvdbcube.moc"
