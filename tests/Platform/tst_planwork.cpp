// The demo's purchase plan ("Анализ → План закупок") and its chart in the running program, as the
// administrator uses them with keys and clicks on the real widgets and the program's real dialogs:
// the weekends of a five-day week, a save the store's lock stops, a window whose data cannot be
// shown, typed cells at a refresh, at the window's close and at the program's end, the close box
// after "Отмена", and window settings that cannot be written.
#include "DialogKeys.h"
#include "ErrorWindowText.h"
#include "RealDialogs.h"
#include "RuntimeStart.h"
#include "WindowFixture.h"

#include "DemoCopy.h"
#include "Common/UlvoSecurity.h"
#include "Platform/AdminWindow.h"
#include "Platform/ChartForm.h"
#include "Platform/KvMenuConfig.h"
#include "Platform/KvQuickPanel.h"
#include "Platform/KvDBPlanGrid.h"
#include "Platform/PlanForm.h"
#include "cube/KvDBChart.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/ErrorWindow.h"
#include "framework/core/Graphics.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyleOptionTitleBar>
#include <QtTest>

#include <memory>

namespace {

const QString kSource = QStringLiteral(KV_SOURCE_DIR);

// The text a message box or an error window shows (its title, main text and reason).
QString Shown(QWidget* ADialog)
{
    if (auto* error = qobject_cast<TErrorShowWindow*>(ADialog))
        return KvErrorWindowText(error);
    QStringList texts{ADialog->windowTitle()};
    for (const QLabel* label : ADialog->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

// A dialog's step: its text noted in AShown, then the button of that text pressed ("OK": the
// box's OK, whichever letters its button is written in).
TRealDialogs::TStep Answer(QStringList* AShown, const QString& AButton)
{
    return [AShown, AButton](QWidget* d) {
        AShown->append(Shown(d));
        if (AButton == QLatin1String("OK") && !TRealDialogs::Button(d, AButton))
            TRealDialogs::Press(QStringLiteral("ОК"))(d);
        else
            TRealDialogs::Press(AButton)(d);
    };
}

// The middle of the close box of an MDI frame's title bar, in the frame's coordinates.
QPoint CloseBox(QMdiSubWindow* AFrame)
{
    QStyleOptionTitleBar option;
    option.initFrom(AFrame);
    option.text = AFrame->windowTitle();
    option.titleBarFlags = AFrame->windowFlags();
    option.titleBarState = int(AFrame->windowState());
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const int border = AFrame->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, AFrame);
    const int height = AFrame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, AFrame);
    option.rect = QRect(border, border, AFrame->width() - 2 * border, height);
    return AFrame->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, AFrame).center();
}

} // namespace

class TestPlanWork : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestFolders> FFolders;
    std::unique_ptr<TRealDialogs> FDialogs;
    TMainForm* FForm = nullptr;
    QString FDemo;

    QString Orders() const { return FDemo + QStringLiteral("/data/orders.sqlite"); }
    QString PlanFile() const { return FDemo + QStringLiteral("/config/parameters/purchase_plan.ini"); }

    bool Start()
    {
        KvPlatformLogin() = [](TKvUlvoApplication* app) {
            return app->Security()->AuthUser(QStringLiteral("administrator"), QStringLiteral("admin"));
        };
        FForm = KvStartPlatformShown();
        return FForm != nullptr;
    }

    TPlanForm* OpenPlan()
    {
        return qobject_cast<TPlanForm*>(KvChooseFromMenu(FForm, QStringLiteral("Анализ"), QStringLiteral("План закупок")));
    }

    static TKvBrainStringGrid* Grid(TPlanForm* APlan) { return APlan->Component->BrainGrid()->Grid(); }

    // Clicks the plan's cell (column, row of the grid, 1-based as the plan counts them) and types
    // AText into it, ended with Enter when AEnter.
    static void TypeIntoCell(TPlanForm* APlan, int ACol, int ARow, const QString& AText, bool AEnter = true)
    {
        TKvBrainStringGrid* grid = Grid(APlan);
        const QModelIndex cell = grid->model()->index(ARow - 1, ACol - 1);
        QVERIFY(cell.isValid());
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        Settle();
        TypeText(QApplication::focusWidget(), AText);
        if (AEnter)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Settle();
    }

    // The stored facts of a plan day, as "item=fact".
    QStringList Stored(const QString& ADay) const
    {
        return SqliteRows(Orders(), QStringLiteral("SELECT ITEM || '=' || printf('%g', FACT) FROM PURCHASE_PLAN "
                                                   "WHERE PLAN_DATE_CODE = '%1' AND FACT <> 0 ORDER BY ITEM").arg(ADay));
    }

    // The program's window active and the keyboard in the plan's grid, as after a click on it.
    void ToGrid(TPlanForm* APlan)
    {
        FForm->activateWindow();
        QApplication::setActiveWindow(FForm);
        Grid(APlan)->setFocus(Qt::MouseFocusReason);
        Settle();
    }

    // Closes the program by its close box, every question answered "Да" or, for typed work,
    // "Нет"; the dialogs are checked.
    void CloseProgram()
    {
        if (!FForm)
            return;
        QStringList shown;
        FDialogs->Then(Answer(&shown, QStringLiteral("Да")));
        FForm->close();
        QTRY_VERIFY_WITH_TIMEOUT(FDialogs->Done(), 20000);
        delete FForm;
        FForm = nullptr;
    }

private slots:
    void init()
    {
        QString error;
        FDemo = KvFreshDemoCopy(FFolders, kSource, &error);
        QVERIFY2(!FDemo.isEmpty(), qPrintable(error));
        FDialogs = std::make_unique<TRealDialogs>();
    }

    void cleanup()
    {
        if (FForm) {
            // Steps a failed test left refer to what it held: a fresh user answers the end.
            FDialogs.reset();
            FDialogs = std::make_unique<TRealDialogs>();
            // Whatever a failed test left typed is dropped.
            FDialogs->Then(TRealDialogs::Press(QStringLiteral("Да")));
            for (int i = 0; i < 4; ++i)
                FDialogs->Then([](QWidget* d) {
                    if (!TRealDialogs::Button(d, QStringLiteral("Нет")))
                        TRealDialogs::Press(TRealDialogs::Button(d, QStringLiteral("OK")) ? QStringLiteral("OK") : QStringLiteral("ОК"))(d);
                    else
                        TRealDialogs::Press(QStringLiteral("Нет"))(d);
                });
            FForm->close();
            Settle();
            delete FForm;
            FForm = nullptr;
        }
        FDialogs.reset();
        delete gUlvoApp;
        gUlvoApp = nullptr;
        FFolders.reset();
    }

    // "Проставить все выходные" (Shift+F5) of a five-day week marks Saturday and Sunday, the days
    // after the fifth of a week that starts on Monday; the save stores them as weekends.
    void weekEndsAreSaturdayAndSunday()
    {
        {
            TKvIniFile plan(PlanFile());
            plan.WriteInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), 3);
            const QString row = QStringLiteral("BUTTONS_2");
            plan.WriteString(row, QStringLiteral("Caption"), QStringLiteral("Проставить все выходные"));
            plan.WriteString(row, QStringLiteral("PicName"), QStringLiteral("PLAN_WEEKEND_ALL"));
            plan.WriteString(row, QStringLiteral("HotKey"), QStringLiteral("Shift+F5"));
            plan.WriteString(row, QStringLiteral("ProcName"), QStringLiteral("Component.RunWeekEndAuto"));
            plan.WriteString(row, QStringLiteral("Type"), QString());
            plan.WriteString(row, QStringLiteral("Code"), QStringLiteral("12"));
            plan.UpdateFile();
        }
        QVERIFY(Start());
        TPlanForm* plan = OpenPlan();
        QVERIFY(plan);
        TKvBrainStringGrid* grid = Grid(plan);
        QCOMPARE(grid->Cells(0, 6), QStringLiteral("08.03.2025")); // a Saturday
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 0)).center());
        QTest::keyClick(grid, Qt::Key_F5, Qt::ShiftModifier);
        Settle();
        QCOMPARE(plan->Component->BrainGrid()->GridCell(1, 6)->DayType, QStringLiteral("WEEKEND"));
        // What the grid paints: the weekend colour on the Saturdays and Sundays only.
        const QImage painted = grid->viewport()->grab().toImage();
        const QColor weekend = ColorToQColor(plan->Component->BrainGrid()->WeekEndColor);
        QStringList marked;
        for (int r = 1; r < grid->RowCount(); ++r) {
            const QRect cell = grid->visualRect(grid->model()->index(r - 1, 0));
            if (!cell.isValid() || cell.bottom() >= painted.height())
                continue;
            if (QColor(painted.pixel(cell.left() + 3, cell.bottom() - 2)) == weekend)
                marked << grid->Cells(0, r);
        }
        QCOMPARE(marked, (QStringList{"08.03.2025", "09.03.2025", "15.03.2025", "16.03.2025"}));
        QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
        Settle();
        QCOMPARE(SqliteRows(Orders(), QStringLiteral("SELECT DISTINCT PLAN_DATE_CODE FROM PURCHASE_PLAN "
                                                    "WHERE DAYTYPE = 'WEEKEND' ORDER BY PLAN_DATE_CODE")),
                 (QStringList{"08.03.2025", "09.03.2025", "15.03.2025", "16.03.2025"}));
        QVERIFY2(FDialogs->Done(), qPrintable(FDialogs->Report()));
        CloseProgram();
    }

    // A save that another program's lock on the store stops rolls back and is told once; the
    // typed cell stays, and once the store is free the next save stores it.
    void lockedStoreSaveIsToldOnce()
    {
        QVERIFY(Start());
        TPlanForm* plan = OpenPlan();
        QVERIFY(plan);
        const QString item = Grid(plan)->Cells(1, 0);
        QVERIFY(!item.isEmpty());
        const QStringList before = SqliteRows(Orders(), QStringLiteral("SELECT COUNT(*) || '/' || SUM(FACT) FROM PURCHASE_PLAN"));
        TypeIntoCell(plan, 1, 8, QStringLiteral("7")); // 10.03.2025
        if (QTest::currentTestFailed())
            return;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(Orders());
            QVERIFY(other.open());
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QStringList shown;
            FDialogs->Then(Answer(&shown, QStringLiteral("OK")));
            QTest::keyClick(Grid(plan), Qt::Key_S, Qt::ControlModifier);
            Settle();
            QTRY_VERIFY_WITH_TIMEOUT(FDialogs->Done(), 60000);
            // Nothing more comes once the first is answered.
            QTest::qWait(500);
            QVERIFY2(FDialogs->Done(), qPrintable(FDialogs->Report()));
            QCOMPARE(shown.size(), 1);
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QCOMPARE(SqliteRows(Orders(), QStringLiteral("SELECT COUNT(*) || '/' || SUM(FACT) FROM PURCHASE_PLAN")), before);
        QCOMPARE(Grid(plan)->Cells(1, 8), QStringLiteral("7"));
        ToGrid(plan);
        QTest::keyClick(Grid(plan), Qt::Key_S, Qt::ControlModifier);
        Settle();
        QCOMPARE(Stored(QStringLiteral("10.03.2025")), QStringList{item + QStringLiteral("=7")});
        QVERIFY2(FDialogs->Done(), qPrintable(FDialogs->Report()));
        CloseProgram();
    }

    // A plan window whose period is no date, or whose fact field the table lacks, says so once as
    // it opens; it opens with its buttons, and its grid stays empty.
    void dataThatCannotBeShownIsToldOnce_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("period") << "PERIOD" << "32.13.2025" << "32.13.2025";
        QTest::newRow("fact field") << "FACTFIELDNAME" << "NO_SUCH" << "NO_SUCH";
    }
    void dataThatCannotBeShownIsToldOnce()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, reason);
        if (key == QLatin1String("PERIOD")) {
            TKvIniFile menu(FDemo + QStringLiteral("/config/menu.ini"));
            const QString row = QStringLiteral("MAIN_MENU_11");
            QCOMPARE(menu.ReadString(row, QStringLiteral("Name"), QString()), QStringLiteral("План закупок"));
            QString parameter = menu.ReadString(row, QStringLiteral("Parameter"), QString());
            QVERIFY(parameter.contains(QStringLiteral("03.03.2025")));
            menu.WriteString(row, QStringLiteral("Parameter"), parameter.replace(QStringLiteral("03.03.2025"), value));
            menu.UpdateFile();
        } else {
            TKvIniFile plan(PlanFile());
            plan.WriteString(QStringLiteral("COMPONENT"), key, value);
            plan.UpdateFile();
        }
        QVERIFY(Start());
        QStringList shown;
        FDialogs->Then(Answer(&shown, QStringLiteral("OK")));
        TPlanForm* plan = OpenPlan();
        QVERIFY(plan);
        QTRY_VERIFY_WITH_TIMEOUT(FDialogs->Done(), 20000);
        QTest::qWait(300);
        QVERIFY2(FDialogs->Done(), qPrintable(FDialogs->Report()));
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("Ошибка при инициализации источника данных.")), qPrintable(shown.first()));
        QVERIFY2(shown.first().contains(reason), qPrintable(shown.first()));
        QVERIFY(plan->InitedWindow());
        QCOMPARE(plan->Component->Bill.Count(), 2);
        QCOMPARE(Grid(plan)->columnCount(), 0);
        CloseProgram();
    }

    // The same kind in a cube window: a dimension its data lack is told once as it opens, and the
    // window opens with its buttons.
    void cubeThatCannotBeBuiltIsToldOnce()
    {
        {
            TKvIniFile cube(FDemo + QStringLiteral("/config/parameters/sales_cube.ini"));
            QCOMPARE(cube.ReadString(QStringLiteral("DATASOURCE"), QStringLiteral("FIELDNAME_Line_3"), QString()),
                     QStringLiteral("GROUP_NAME"));
            cube.WriteString(QStringLiteral("DATASOURCE"), QStringLiteral("FIELDNAME_Line_3"), QStringLiteral("NO_SUCH"));
            cube.UpdateFile();
        }
        QVERIFY(Start());
        QStringList shown;
        FDialogs->Then(Answer(&shown, QStringLiteral("OK")));
        TKvWindow* cube = KvChooseFromMenu(FForm, QStringLiteral("Анализ"), QStringLiteral("Куб продаж"));
        QVERIFY(cube);
        QTRY_VERIFY_WITH_TIMEOUT(FDialogs->Done(), 20000);
        QTest::qWait(300);
        QVERIFY2(FDialogs->Done(), qPrintable(FDialogs->Report()));
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("Ошибка при инициализации источника данных.")) &&
                     shown.first().contains(QStringLiteral("NO_SUCH")),
                 qPrintable(shown.first()));
        CloseProgram();
    }

    // A value typed into a window's input dialog that the user cancelled is not offered at the
    // next opening: the dialog shows what was last confirmed.
    void cancelledInputIsNotOfferedAgain()
    {
        QVERIFY(Start());
        QString first, again;
        FDialogs->Then([&first](QWidget* d) {
            auto* counter = d->findChild<QAbstractSpinBox*>();
            QVERIFY(counter);
            first = counter->text();
            QTest::mouseClick(counter, Qt::LeftButton, {}, counter->rect().center());
            QTest::keyClick(counter, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(counter, QStringLiteral("77"));
            QCOMPARE(counter->text(), QStringLiteral("77"));
            TRealDialogs::Press(QStringLiteral("Отмена"))(d);
        });
        KvChooseFromMenu(FForm, QStringLiteral("Документы"), QStringLiteral("Крупные заказы"));
        QVERIFY2(QTest::qWaitFor([this] { return FDialogs->Done(); }, 20000), qPrintable(FDialogs->Report()));
        FDialogs->Then([&again](QWidget* d) {
            auto* counter = d->findChild<QAbstractSpinBox*>();
            QVERIFY(counter);
            again = counter->text();
            TRealDialogs::Press(QStringLiteral("Отмена"))(d);
        });
        KvChooseFromMenu(FForm, QStringLiteral("Документы"), QStringLiteral("Крупные заказы"));
        QVERIFY2(QTest::qWaitFor([this] { return FDialogs->Done(); }, 20000), qPrintable(FDialogs->Report()));
        QVERIFY(first != QStringLiteral("77"));
        QCOMPARE(again, first);
        CloseProgram();
    }

    // Typed plan cells are asked about wherever they would be dropped: F5 (the window's reload),
    // the refresh after a library procedure run by a button's hot key, the window's close box,
    // the program's close box, "Окна → Закрыть все", the change of user and the restart that a
    // variable of the restart type asks ("Сервис → Регион работы"). "Да" saves and goes on, "Нет"
    // drops and goes on, "Отмена" keeps the window (and the program) with the typed cell, and
    // stops the whole step: the user, the region and the other windows stay as they were.
    void typedCellsAreAskedAbout_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("answer");
        for (const char* gesture : {"F5", "procedure", "window", "program", "close all", "change of user", "restart"})
            for (const char* answer : {"Да", "Нет", "Отмена"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(gesture), QString::fromUtf8(answer))))
                    << QString::fromLatin1(gesture) << QString::fromUtf8(answer);
    }
    void typedCellsAreAskedAbout()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, answer);
        if (gesture == QLatin1String("procedure")) {
            // A button running the test library's procedure, on Ctrl+F9.
            TKvIniFile ini(FDemo + QStringLiteral("/config/parameters/purchase_plan.ini"));
            const int n = ini.ReadInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), 0);
            const QString row = QStringLiteral("BUTTONS_%1").arg(n);
            ini.WriteString(row, QStringLiteral("Caption"), QStringLiteral("Пересчитать"));
            ini.WriteString(row, QStringLiteral("HotKey"), QStringLiteral("Ctrl+F9"));
            ini.WriteString(row, QStringLiteral("ProcName"), QStringLiteral("testproc.Collect"));
            ini.WriteInteger(row, QStringLiteral("Code"), 90);
            ini.WriteInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), n + 1);
            ini.UpdateFile();
        }
        if (gesture == QLatin1String("restart")) {
            TKvIniFile vars(FDemo + QStringLiteral("/config/envvar.ini"));
            QCOMPARE(vars.ReadString(QStringLiteral("ENVIRONMENT"), QStringLiteral("VARNAME_Line_0"), QString()),
                     QStringLiteral("РЕГИОН"));
            vars.WriteString(QStringLiteral("ENVIRONMENT"), QStringLiteral("VAR_TYPE_Line_0"), QStringLiteral("Рестаровая"));
            vars.UpdateFile();
        }
        QVERIFY(Start());
        // Another window, open before the plan: a step stopped at the plan does not reach it.
        QPointer<TKvWindow> customers = KvChooseFromMenu(FForm, QStringLiteral("Справочники"), QStringLiteral("Клиенты"));
        QVERIFY(customers);
        const QString region = FForm->_get_enviroment_variable(QStringLiteral("РЕГИОН"));
        QPointer<TPlanForm> plan = OpenPlan();
        QVERIFY(plan);
        const bool whole = gesture == QLatin1String("close all") || gesture == QLatin1String("change of user")
                           || gesture == QLatin1String("restart");
        // And one opened after it, with nothing to ask: the windows are asked before any of them
        // closes, so "Отмена" to the plan keeps this one too.
        QPointer<TKvWindow> goods;
        if (whole) {
            goods = KvChooseFromMenu(FForm, QStringLiteral("Справочники"), QStringLiteral("Товары"));
            QVERIFY(goods);
        }
        const QString item = Grid(plan)->Cells(1, 0);
        TypeIntoCell(plan, 1, 8, QStringLiteral("7"), answer != QStringLiteral("Нет")); // unconfirmed on one path
        if (QTest::currentTestFailed())
            return;
        QStringList shown;
        if (gesture == QLatin1String("program"))
            FDialogs->Then(Answer(&shown, QStringLiteral("Да"))); // "Закрыть приложение?"
        if (gesture == QLatin1String("change of user"))
            FDialogs->Then(TRealDialogs::Both(TRealDialogs::ClickRow(QStringLiteral("manager")), TRealDialogs::Press(QStringLiteral("Ок"))));
        if (gesture == QLatin1String("restart"))
            FDialogs->Then(TRealDialogs::Both(TRealDialogs::ClickRow(QStringLiteral("Урал")), TRealDialogs::Press(QStringLiteral("Ок"))));
        FDialogs->Then(Answer(&shown, answer));
        if (gesture == QLatin1String("F5")) {
            QTest::keyClick(Grid(plan), Qt::Key_F5);
        } else if (gesture == QLatin1String("procedure")) {
            QTest::keyClick(Grid(plan), Qt::Key_F9, Qt::ControlModifier);
        } else if (gesture == QLatin1String("window")) {
            QMdiSubWindow* frame = plan->MdiFrame();
            const QPoint box = CloseBox(frame);
            QTest::mouseMove(frame, box);
            QTest::mouseClick(frame, Qt::LeftButton, {}, box);
        } else if (gesture == QLatin1String("close all")) {
            KvChooseFromMenu(FForm, QStringLiteral("Окна"), QStringLiteral("Закрыть все"));
        } else if (gesture == QLatin1String("change of user")) {
            FForm->QuickPanel()->show();
            QWidget* button = FForm->QuickPanel()->widgetForAction(FForm->actChangeUser);
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (gesture == QLatin1String("restart")) {
            KvChooseFromMenu(FForm, QStringLiteral("Сервис"), QStringLiteral("Регион работы"));
        } else {
            FForm->close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(FDialogs->Done(), 20000);
        Settle();
        QVERIFY2(FDialogs->Done(), qPrintable(FDialogs->Report()));
        QVERIFY2(shown.last().contains(QStringLiteral("Сохранить изменения?")), qPrintable(shown.join(QStringLiteral(" | "))));
        QVERIFY2(shown.last().contains(QStringLiteral("План закупок")), qPrintable(shown.last()));
        const bool saved = answer == QStringLiteral("Да");
        const bool kept = answer == QStringLiteral("Отмена");
        QCOMPARE(Stored(QStringLiteral("10.03.2025")), saved ? QStringList{item + QStringLiteral("=7")} : QStringList());
        if (gesture == QLatin1String("program")) {
            QCOMPARE(FForm->isVisible(), kept);
            if (!kept) {
                delete FForm;
                FForm = nullptr;
                return;
            }
        } else {
            QCOMPARE(bool(plan) && !plan->Released(), kept || gesture == QLatin1String("F5") || gesture == QLatin1String("procedure"));
        }
        if (whole) {
            QCOMPARE(bool(customers) && !customers->Released(), kept);
            QCOMPARE(bool(goods) && !goods->Released(), kept);
            QCOMPARE(gUlvoApp->Security()->UserCaption(),
                     gesture == QLatin1String("change of user") && !kept ? QStringLiteral("manager") : QStringLiteral("administrator"));
            QCOMPARE(FForm->_get_enviroment_variable(QStringLiteral("РЕГИОН")),
                     gesture == QLatin1String("restart") && !kept ? QStringLiteral("Урал") : region);
        }
        if (plan && !plan->Released())
            QCOMPARE(Grid(plan)->Cells(1, 8), kept || saved ? QStringLiteral("7") : QString());
        if (gesture == QLatin1String("procedure"))
            QVERIFY2(!plan->property("ProcResult").toString().isEmpty(), "the procedure ran");
        if (kept) {
            // Asked again at the end; dropped this time.
            FDialogs->Then(Answer(&shown, QStringLiteral("Да")));
            FDialogs->Then(Answer(&shown, QStringLiteral("Нет")));
            FForm->close();
            QTRY_VERIFY_WITH_TIMEOUT(FDialogs->Done(), 20000);
            QVERIFY(!FForm->isVisible());
            delete FForm;
            FForm = nullptr;
            QCOMPARE(Stored(QStringLiteral("10.03.2025")), QStringList());
            return;
        }
        CloseProgram();
    }

    // An end nobody can answer (what a signal or a shut-down message runs): nothing is asked, the
    // typed cells are dropped, and one line of the log names the window and what it dropped.
    void endWithNobodyToAskLogsWhatIsDropped()
    {
        QVERIFY(Start());
        QPointer<TPlanForm> plan = OpenPlan();
        QVERIFY(plan);
        TypeIntoCell(plan, 1, 8, QStringLiteral("7"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("nobody to ask; unsaved work dropped: \"[^\"]*План закупок[^\"]*\": the typed plan cells$")));
        FForm->CloseWithoutQuestion();
        Settle();
        QVERIFY2(FDialogs->Done(), qPrintable(FDialogs->Report()));
        QVERIFY(!FForm->isVisible());
        delete FForm;
        FForm = nullptr;
        QCOMPARE(Stored(QStringLiteral("10.03.2025")), QStringList());
    }

    // After "Отмена" to the close question, the next click on the window's close box (the
    // pointer not moved) asks again.
    void closeBoxAfterCancelAsksAgain()
    {
        QVERIFY(Start());
        QPointer<TPlanForm> plan = OpenPlan();
        QVERIFY(plan);
        TypeIntoCell(plan, 1, 8, QStringLiteral("7"));
        QMdiSubWindow* frame = plan->MdiFrame();
        const QPoint box = CloseBox(frame);
        QStringList shown;
        FDialogs->Then(Answer(&shown, QStringLiteral("Отмена")));
        QTest::mouseMove(frame, box);
        QTest::mouseClick(frame, Qt::LeftButton, {}, box);
        QTRY_VERIFY_WITH_TIMEOUT(FDialogs->Done(), 20000);
        Settle();
        QVERIFY(plan && !plan->Released());
        FDialogs->Then(Answer(&shown, QStringLiteral("Нет")));
        QTest::mouseClick(frame, Qt::LeftButton, {}, box);
        QTRY_VERIFY_WITH_TIMEOUT(FDialogs->Done(), 20000);
        QCOMPARE(shown.size(), 2);
        QTRY_VERIFY(!plan || plan->Released());
        CloseProgram();
    }

    // The admin window's menu edits at the program's end: "Сохранить изменения в меню?" with
    // "Отмена" keeps the program open with the edits; its own close box, clicked again after
    // "Отмена" without the pointer moving, asks again; "Нет" closes it with the menu as it was.
    void menuEditsAtTheProgramsEnd()
    {
        const QString menuFile = FDemo + QStringLiteral("/config/menu.ini");
        auto menuBytes = [&] {
            QFile f(menuFile);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = menuBytes();
        QVERIFY(Start());
        FForm->actAdminWnd->trigger();
        Settle();
        QPointer<TAdminForm> admin = qobject_cast<TAdminForm*>(FForm->FindWindow(KvAdminWindowId));
        QVERIFY(admin);
        TKvMenuConfig* editor = admin->KvMenuConfig1;
        const auto found = editor->MainTree()->findItems(QStringLiteral("Клиенты"), Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY(!found.isEmpty());
        editor->MainTree()->setCurrentItem(found.first());
        editor->ExecuteAddDelimiter();
        QVERIFY(editor->MenuChanged());

        QStringList shown;
        FDialogs->Then(Answer(&shown, QStringLiteral("Да")));
        FDialogs->Then(Answer(&shown, QStringLiteral("Отмена")));
        FForm->close();
        QTRY_VERIFY_WITH_TIMEOUT(FDialogs->Done(), 20000);
        Settle();
        QVERIFY2(FDialogs->Done(), qPrintable(FDialogs->Report()));
        QVERIFY2(shown.last().contains(QStringLiteral("Сохранить изменения в меню?")), qPrintable(shown.join(u'|')));
        QVERIFY(FForm->isVisible());
        QVERIFY(admin && FForm->AdminMode() && editor->MenuChanged());
        QCOMPARE(menuBytes(), before);

        QMdiSubWindow* frame = admin->MdiFrame();
        QVERIFY(frame);
        const QPoint box = CloseBox(frame);
        FDialogs->Then(Answer(&shown, QStringLiteral("Отмена")));
        QTest::mouseMove(frame, box);
        QTest::mouseClick(frame, Qt::LeftButton, {}, box);
        QTRY_VERIFY_WITH_TIMEOUT(FDialogs->Done(), 20000);
        Settle();
        QVERIFY(admin && FForm->AdminMode());
        FDialogs->Then(Answer(&shown, QStringLiteral("Нет")));
        QTest::mouseClick(frame, Qt::LeftButton, {}, box);
        QTRY_VERIFY_WITH_TIMEOUT(FDialogs->Done(), 20000);
        QCOMPARE(shown.size(), 4);
        QVERIFY2(shown.at(3).contains(QStringLiteral("Сохранить изменения в меню?")), qPrintable(shown.at(3)));
        QTRY_VERIFY(!FForm->AdminMode());
        QCOMPARE(menuBytes(), before);
        CloseProgram();
    }

    // A chart window whose file cannot be written (immutable): its changed chart type is told at
    // the window's close, "Нет" keeps the window open, "Да" closes it without a second message;
    // at the program's end the same question, where "Нет" keeps the program open.
    void chartSettingsThatCannotBeWrittenAreTold()
    {
        const QString file = FDemo + QStringLiteral("/config/parameters/sales_chart.ini");
        auto chattr = [&](const char* AFlag) {
            return QProcess::execute(QStringLiteral("chattr"), {QString::fromLatin1(AFlag), file}) == 0;
        };
        QVERIFY(Start());
        auto open = [&] {
            return qobject_cast<TChartForm*>(KvChooseFromMenu(FForm, QStringLiteral("Анализ"), QStringLiteral("Продажи по датам")));
        };
        // The chart type chosen from the button's list, with the mouse.
        auto choose = [](TChartForm* AChart, const QString& AType) {
            TKvBillItem* type = AChart->Component->Bill.FindByCodeButton(11);
            QVERIFY(type && type->ToolButton);
            QTimer::singleShot(0, [AType] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                for (QAction* a : menu->actions())
                    if (a->text().remove(QLatin1Char('&')) == AType) {
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                        return;
                    }
                QTest::keyClick(menu, Qt::Key_Escape);
            });
            QToolButton* button = type->ToolButton;
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
            Settle();
        };
        QPointer<TChartForm> chart = open();
        QVERIFY(chart);
        const TGraphType was = chart->Component->GraphType();
        choose(chart, QStringLiteral("Область"));
        QVERIFY(chart->Component->GraphType() != was);
        const QByteArray before = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        if (!chattr("+i"))
            QSKIP("this system lets no file be made immutable to the test");
        const auto unlock = qScopeGuard([&] { chattr("-i"); });
        QStringList shown;
        QMdiSubWindow* frame = chart->MdiFrame();
        const QPoint box = CloseBox(frame);
        FDialogs->Then(Answer(&shown, QStringLiteral("Нет")));
        QTest::mouseMove(frame, box);
        QTest::mouseClick(frame, Qt::LeftButton, {}, box);
        QTRY_VERIFY_WITH_TIMEOUT(FDialogs->Done(), 20000);
        Settle();
        QVERIFY2(FDialogs->Done(), qPrintable(FDialogs->Report()));
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("Настройки окна не сохранены")) &&
                     shown.first().contains(QStringLiteral("Закрыть окно без сохранения настроек?")),
                 qPrintable(shown.first()));
        QVERIFY(chart && !chart->Released() && chart->isVisible());
        FDialogs->Then(Answer(&shown, QStringLiteral("Да")));
        QTest::mouseClick(frame, Qt::LeftButton, {}, box);
        QTRY_VERIFY_WITH_TIMEOUT(FDialogs->Done(), 20000);
        QTRY_VERIFY(!chart || chart->Released());
        QTest::qWait(300);
        QVERIFY2(FDialogs->Done(), qPrintable(FDialogs->Report()));
        QCOMPARE(shown.size(), 2);

        // At the program's end: asked as at the window's close, before anything closes; "Нет"
        // keeps the program open with the window, "Да" ends it without a second message.
        chart = open();
        QVERIFY(chart);
        choose(chart, QStringLiteral("Точка"));
        for (const QString& answer : {QStringLiteral("Нет"), QStringLiteral("Да")}) {
            FDialogs->Then(Answer(&shown, QStringLiteral("Да")));
            FDialogs->Then(Answer(&shown, answer));
            FForm->close();
            QTRY_VERIFY_WITH_TIMEOUT(FDialogs->Done(), 20000);
            QTest::qWait(300);
            QVERIFY2(FDialogs->Done(), qPrintable(FDialogs->Report()));
            QCOMPARE(shown.size(), answer == QStringLiteral("Нет") ? 4 : 6);
            QVERIFY2(shown.last().contains(QStringLiteral("Настройки окна не сохранены")) &&
                         shown.last().contains(QStringLiteral("Закрыть окно без сохранения настроек?")),
                     qPrintable(shown.last()));
            QCOMPARE(FForm->isVisible(), answer == QStringLiteral("Нет"));
            if (answer == QStringLiteral("Нет"))
                QVERIFY(chart && !chart->Released() && chart->IsMdiChild());
        }
        delete FForm;
        FForm = nullptr;
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
};

QTEST_MAIN(TestPlanWork)
#include "tst_planwork.moc"
