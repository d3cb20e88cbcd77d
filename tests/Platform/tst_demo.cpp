// The demo configuration: a fresh copy made by demo/build-demo.sh, the runtime started on it for
// each demo user, the menu each of them may see, and a screenshot of the main window.
#include "PlatformFixture.h"
#include "ErrorWindowText.h"
#include "DemoCopy.h"
#include "RealLoginWindows.h"

#include "Common/KvEnvironment.h"
#include "Platform/KvButtonConfigDescription.h"
#include "Platform/KvMenuConfig.h"
#include "Platform/KvQuickPanel.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/KvPlatformSecurity.h"
#include "Common/KvProgramStart.h"
#include "foundation/KvIniFile.h"
#include "framework/ui/QtDialogService.h"
#include "Platform/MasterDetailForm.h"
#include "reports/KvDBGrid.h"
#include "framework/core/Application.h"
#include "framework/platform/Paths.h"
#include "framework/text/Cp1251.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QElapsedTimer>
#include <QDir>
#include <QApplication>
#include <QTimer>
#include <QPushButton>
#include <QDialog>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QProcess>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {
const QString kSource = QStringLiteral(KV_SOURCE_DIR);
}

// The audit day files of the demo's log folder, read whole.
QString DayFiles()
{
    return KvDayFilesText(KvResolvePath(gUlvoApp->LogFilePath()));
}

class TestDemo : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestFolders> FFolders;
    QString FDemo;

    // Starts the runtime with a login that takes the user without asking.
    TMainForm* StartAs(const QString& user, const QString& password)
    {
        return StartWith(user, [user, password](TKvUlvoApplication* app) {
            app->Security()->SetUserCaption(user);
            app->Security()->SetUserPass(password);
            app->Security()->SetAllow_AdminMode(user == QLatin1String("administrator"));
            return true;
        });
    }

    TMainForm* StartWith(const QString& user, const TKvLoginStep& login)
    {
        KvPlatformLogin() = login;
        delete gUlvoApp;
        QElapsedTimer timer;
        timer.start();
        TMainForm* form = KvStartPlatform();
        QCoreApplication::processEvents();
        qInfo("start-up of %s: %lld ms", qPrintable(user), timer.elapsed());
        if (form)
            form->resize(1024, 700);
        return form;
    }

    void CloseForm(TMainForm* form)
    {
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        form->close();
        delete form;
        delete gUlvoApp;
    }

    // The orders window AWindow has the order lines below the orders, and in a window of a common
    // start size (900 pixels, the main window on a screen 1280 wide) their last column, "Сумма",
    // lies within the lines' grid.
    static void CheckWholeLines(TMasterDetailForm* AWindow)
    {
        QCOMPARE(AWindow->GridsLayout(), loVertical);
        AWindow->SetBounds(QRect(0, 0, 900, 500));
        QCoreApplication::processEvents();
        auto* lines = AWindow->findChild<TKvDBGrid*>(QStringLiteral("DetailDataView"));
        QVERIFY(lines);
        QTableView* grid = lines->DBGrid;
        QVERIFY(lines->width() >= AWindow->width() - 20);
        int last = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                last = c;
        QVERIFY(last >= 0);
        QCOMPARE(grid->model()->headerData(last, Qt::Horizontal).toString(), QStringLiteral("Сумма"));
        const int right = grid->columnViewportPosition(last) + grid->columnWidth(last);
        QVERIFY2(right <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("ends at %1 of %2 (window %3 x %4)")
                                .arg(right)
                                .arg(grid->viewport()->width())
                                .arg(AWindow->width())
                                .arg(AWindow->height())));
    }

private slots:
    void initTestCase()
    {
        FFolders = std::make_unique<TTestFolders>();
        QString error;
        FDemo = KvBuildDemoCopy(*FFolders, kSource, &error);
        QVERIFY2(!FDemo.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase()
    {
        KvPlatformLogin() = nullptr;
        FFolders.reset();
    }

    // The orders window as the demo opens it: the order lines below the orders, so that the lines'
    // grid has the window's whole width; in a window of a common start size (900 pixels, the main
    // window on a screen 1280 wide) their last column, "Сумма", lies within the grid, not past the
    // window's edge as it did side by side. It runs first, on the demo as built: the windows the
    // later tests close keep their placements (those of windows never shown on a screen).
    void ordersWindowShowsWholeLines()
    {
        TMainForm* form = StartWith(QStringLiteral("manager"), [](TKvUlvoApplication* app) {
            return app->Security()->AuthUser(QStringLiteral("manager"), QStringLiteral("manager"));
        });
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCoreApplication::processEvents();
        // The window the desktop opens at start-up ("AUTO").
        QCOMPARE(form->MdiChildren().size(), 1);
        auto* f = qobject_cast<TMasterDetailForm*>(form->MdiChildren().first());
        QVERIFY(f);
        QCOMPARE(f->Caption(), QStringLiteral("Документы - Заказы"));
        CheckWholeLines(f);
        CloseForm(form);
    }

    // A user copy of the orders window that holds the input dialog's last values but no grid
    // layout (an administrator's session on the workstation leaves such a copy: it reads the shared
    // default copy) does not stand for a layout: the manager still meets the lines below the orders.
    void ordersWindowKeepsItsLayoutBesideInputValues()
    {
        const QString copy = FDemo + QStringLiteral("/workstation/zentrel/DEMO_local/parameters/orders.ini");
        QFile::remove(copy);
        {
            QFile f(copy);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[DATA_INPUTDIALOG]\r\nLAST_CAPTION_Lines=0\r\nLAST_CAPTION=\r\nLAST_VALUES_Lines=0\r\n"
                    "LAST_VALUES=\r\n");
        }
        TMainForm* form = StartWith(QStringLiteral("manager"), [](TKvUlvoApplication* app) {
            return app->Security()->AuthUser(QStringLiteral("manager"), QStringLiteral("manager"));
        });
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCoreApplication::processEvents();
        QCOMPARE(form->MdiChildren().size(), 1);
        auto* f = qobject_cast<TMasterDetailForm*>(form->MdiChildren().first());
        QVERIFY(f);
        CheckWholeLines(f);
        CloseForm(form);
    }

    void administratorSeesEverything()
    {
        TMainForm* form = StartAs(QStringLiteral("administrator"), QStringLiteral("admin"));
        QVERIFY(form);
        QCOMPARE(MenuCaptions(form->menuBar()),
                 QStringList({QStringLiteral("Справочники: Клиенты, Товары, Прайс-лист, -"),
                              QStringLiteral("Документы: Заказы, Заказы за период, Крупные заказы, Архив заказов"),
                              QStringLiteral("Анализ: Продажи по датам, Куб продаж, План закупок"),
                              QStringLiteral("Сервис: Рабочий период, Настройка интерфейса, Регион работы"),
                              QStringLiteral("Окна: Каскадом, Горизонтально, Вертикально, Закрыть все"),
                              QStringLiteral("Справка: Руководство, О программе, -, Выход")}));
        QCOMPARE(form->windowTitle(), QStringLiteral("Канцтовары: учёт заказов Северо-Запад 1.0"));
        // The orders window opens at start-up ("AUTO").
        QCOMPARE(form->MdiChildren().size(), 1);
        QCOMPARE(form->MdiChildren()[0]->Caption(), QStringLiteral("Документы - Заказы"));
        // The quick panel of the workstation: orders, then customers and goods, then the main
        // window's own commands.
        TKvQuickPanel* bar = form->QuickPanel();
        QVERIFY(bar && bar->isVisible());
        QList<int> codes;
        QStringList captions;
        for (QAction* a : bar->Buttons())
            if (!bar->IsActionButton(a)) {
                codes << TKvQuickPanel::ButtonCode(a);
                captions << a->text();
            }
        QCOMPARE(codes, QList<int>({10, -1, 1, 2, -1}));
        QCOMPARE(captions.first(), QStringLiteral("Документы - Заказы"));
        QVERIFY(bar->IsActionButton(form->actIntefaceDlg));
        // The menu editor's choosers: its first six procedures are the window openers (the ones
        // given a parameter file), and a menu row's switches are those the menu understands.
        QStringList lines;
        QList<int> tags;
        TKvButtonsConfigItems* procedures = form->GetButtonsConfigProceduresList();
        procedures->ChooserLines(QString(), true, lines, tags);
        QVERIFY(tags.size() > 6);
        for (int i = 0; i < tags.size(); ++i)
            QVERIFY2(TKvMenuConfig::IsWindowMethod(procedures->NickNameAt(tags[i])) == (i < 6),
                     qPrintable(procedures->NickNameAt(tags[i])));
        TKvButtonsConfigItems* switches = form->GetButtonsConfigSwitchesList();
        switches->ChooserLines(QString(), true, lines, tags);
        QStringList menuSwitches;
        for (int tag : tags)
            menuSwitches << switches->NickNameAt(tag);
        QCOMPARE(menuSwitches, QStringList({"HIDE", "DISABLE", "AUTO"}));
        CloseForm(form);
    }

    // The demo's users log in against its roles store; their roles decide the menu.
    void usersSeeWhatTheirRolesAllow_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("manager") << "manager" << "manager"
                                 << QStringList({QStringLiteral("Продажи по датам"), QStringLiteral("Заказы")})
                                 << QStringList({QStringLiteral("План закупок")});
        QTest::newRow("viewer") << "viewer" << "viewer" << QStringList({QStringLiteral("Клиенты")})
                                << QStringList({QStringLiteral("Анализ:"), QStringLiteral("План закупок")});
    }
    void usersSeeWhatTheirRolesAllow()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TMainForm* form = StartWith(user, [user, password](TKvUlvoApplication* app) {
            return app->Security()->AuthUser(user, password);
        });
        QVERIFY(form);
        const QString menu = MenuCaptions(form->menuBar()).join(QLatin1Char('\n'));
        for (const QString& item : present)
            QVERIFY2(menu.contains(item), qPrintable(menu));
        for (const QString& item : absent)
            QVERIFY2(!menu.contains(item), qPrintable(menu));
        CloseForm(form);
    }

    // A restart of the menu registers the user's roles again only when the configuration names an
    // extra role: a right granted meanwhile shows then, and not before.
    void extraRoleReloadsTheRoles()
    {
        TMainForm* form = StartWith(QStringLiteral("viewer"), [](TKvUlvoApplication* app) {
            return app->Security()->AuthUser(QStringLiteral("viewer"), QStringLiteral("viewer"));
        });
        QVERIFY(form);
        const QString store = FDemo + QStringLiteral("/config/roles.mdb");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grant"));
            db.setDatabaseName(store);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("INSERT INTO MATCH_ITEMS (CODE_ROLES_DICT, ITEM_CODE) VALUES (2, 20)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO MATCH_ITEMS (CODE_ROLES_DICT, ITEM_CODE) VALUES (2, 21)")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("grant"));
        form->RestartMenu();
        QVERIFY(!MenuCaptions(form->menuBar()).join(QLatin1Char('\n')).contains(QStringLiteral("Продажи по датам")));
        form->Environment()->Variables().AddVariable(QStringLiteral("USER_EXTRAROLE"), QString(), QString(),
                                                     QStringLiteral("Наблюдатель"), QString(), QString(), false);
        form->RestartMenu();
        const QString menu = MenuCaptions(form->menuBar()).join(QLatin1Char('\n'));
        QVERIFY2(menu.contains(QStringLiteral("Продажи по датам")), qPrintable(menu));
        CloseForm(form);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grant"));
            db.setDatabaseName(store);
            QVERIFY(db.open());
            QSqlQuery(QStringLiteral("DELETE FROM MATCH_ITEMS WHERE CODE_ROLES_DICT = 2 AND ITEM_CODE IN (20, 21)"), db);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("grant"));
    }

    void switchedOffUserCannotLogIn()
    {
        delete gUlvoApp;
        gUlvoApp = new TKvUlvoApplication(Application());
        gUlvoApp->Prepare();
        KV_EXPECT_THROW(gUlvoApp->Security()->AuthUser(QStringLiteral("intern"), QStringLiteral("viewer")), Exception,
                        QString());
        KV_EXPECT_THROW(gUlvoApp->Security()->AuthUser(QStringLiteral("manager"), QStringLiteral("wrong")), Exception,
                        QStringLiteral("Неправильно указан пароль"));
        delete gUlvoApp;
        gUlvoApp = nullptr;
    }

    // A refused login's error window, answered with OK, is written into the audit log (the day file
    // of the log folder, with no user yet), as every error window is: once for one answer.
    void refusedLoginIsRecorded()
    {
        delete gUlvoApp;
        gUlvoApp = new TKvUlvoApplication(Application());
        gUlvoApp->Prepare();
        const int before = int(DayFiles().count(QStringLiteral("Неправильно указан пароль")));
        delete gUlvoApp;
        gUlvoApp = nullptr;
        TMainForm* form = nullptr;
        int logins = 0;
        QString shown;
        {
            TRealLoginWindows windows(QStringLiteral("manager"), QStringLiteral("wrong"));
            form = StartWith(QStringLiteral("manager"), [](TKvUlvoApplication* app) { return KvDefaultLogin(app); });
            logins = windows.Logins;
            shown = windows.Shown;
            QCOMPARE(windows.Errors, 1);
        }
        QVERIFY(!form);
        QCOMPARE(logins, 2);
        QVERIFY2(shown.contains(QStringLiteral("Неправильно указан пароль")), qPrintable(shown));
        const QString recorded = DayFiles();
        QVERIFY2(recorded.contains(QStringLiteral("Application.Error")), qPrintable(recorded.right(2000)));
        QCOMPARE(int(recorded.count(QStringLiteral("Неправильно указан пароль"))), before + 1);
        delete gUlvoApp;
        gUlvoApp = nullptr;
    }

    // A failure while the program starts (here a connection's start script that the database
    // refuses) is shown in the error window when the start ends, and its OK writes it into the
    // audit log with the user who logged in; the program starts without it.
    void startFailureIsRecorded()
    {
        const QString aliases = FDemo + QStringLiteral("/config/aliases.ini");
        QFile file(aliases);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        file.close();
        {
            TKvIniFile ini(aliases);
            ini.WriteString(QStringLiteral("ALIASES_INFO"), QStringLiteral("START_SCRIPT_0"),
                            QStringLiteral("UPDATE NO_SUCH_TABLE_AT_START SET A = 1"));
            ini.UpdateFile();
        }
        TMainForm* form = nullptr;
        QString shown;
        {
            TRealLoginWindows windows{QString(), QString()};
            form = StartAs(QStringLiteral("manager"), QStringLiteral("manager"));
            shown = windows.Shown;
            QCOMPARE(windows.Errors, 1);
        }
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(saved);
        file.close();
        QVERIFY(form);
        QVERIFY2(shown.contains(QStringLiteral("NO_SUCH_TABLE_AT_START")), qPrintable(shown));
        const QString recorded = DayFiles();
        const int at = int(recorded.lastIndexOf(QStringLiteral("NO_SUCH_TABLE_AT_START")));
        QVERIFY2(at >= 0, qPrintable(recorded.right(2000)));
        const int line = int(recorded.lastIndexOf(QStringLiteral("Application.Error"), at));
        QVERIFY2(line >= 0, qPrintable(recorded.right(2000)));
        CloseForm(form);
    }

    // "О программе" shows the window of the about library of the program's library folder, with
    // the title, the about text and the login picture; without the library, its error.
    void aboutShowsTheLibraryWindow()
    {
        TMainForm* form = StartAs(QStringLiteral("administrator"), QStringLiteral("admin"));
        QVERIFY(form);
        QAction* about = nullptr;
        for (QAction* top : form->menuBar()->actions())
            if (top->text() == QStringLiteral("Справка"))
                for (QAction* a : top->menu()->actions())
                    if (a->text() == QStringLiteral("О программе"))
                        about = a;
        QVERIFY(about);
        QString shown;
        {
            // The program's library folder, as the program's start sets it.
            qputenv("KV_LIBRARY_PATH", (QCoreApplication::applicationDirPath() + QStringLiteral("/dll")).toUtf8());
            TTestDialogService dialogs;
            dialogs.ExpectModal(QStringLiteral("frmAbout"), [&](QDialog* d) {
                auto* picture = d->findChild<QLabel*>(QStringLiteral("imgPicture"));
                shown = d->findChild<QLabel*>(QStringLiteral("lblCaption"))->text() + QLatin1Char('|')
                        + d->findChild<QPlainTextEdit*>(QStringLiteral("memAbout"))->toPlainText()
                        + (picture && !picture->pixmap().isNull() ? QStringLiteral("|picture") : QString());
                return int(mrOk);
            });
            about->trigger();
            qunsetenv("KV_LIBRARY_PATH");
        }
        // The caption and version stand as configured (as on the login window); the text's variables are replaced.
        QVERIFY2(shown.startsWith(QStringLiteral("Канцтовары: учёт заказов [РЕГИОН] 1.0|"
                                                 "Демонстрационная конфигурация «Канцтовары».\n")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("\nРегион: Северо-Запад\n\nULVO Platform 2.153\nUVLO Metadata version: 2.153\n")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("\nUser: administrator\n")) && shown.endsWith(QStringLiteral("|picture")),
                 qPrintable(shown));
        {
            QTemporaryDir empty;
            TTestDialogService dialogs;
            qputenv("KV_LIBRARY_PATH", empty.path().toUtf8());
            QString error;
            dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&](QDialog* d) {
                for (QLabel* l : d->findChildren<QLabel*>())
                    error += l->text() + QLatin1Char('\n');
                for (QPlainTextEdit* t : d->findChildren<QPlainTextEdit*>())
                    error += t->toPlainText() + QLatin1Char('\n');
                return int(mrOk);
            });
            about->trigger();
            qunsetenv("KV_LIBRARY_PATH");
            QVERIFY2(error.contains(QStringLiteral("Модуль отсутствует или поврежден:"))
                         && error.contains(empty.path() + QStringLiteral("/about.so")),
                     qPrintable(error));
        }
        CloseForm(form);
    }

    // "Руководство" on a workstation where nothing opens HTML pages: the command's failure as the
    // runtime reports any command's, its details saying what is missing.
    void helpWithoutAProgramForHtml()
    {
        if (QGuiApplication::platformName() != QLatin1String("offscreen") &&
            !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
            QSKIP("this desktop may open the page in a browser");
        TMainForm* form = StartAs(QStringLiteral("administrator"), QStringLiteral("admin"));
        QVERIFY(form);
        QAction* help = nullptr;
        for (QAction* top : form->menuBar()->actions())
            if (top->text() == QStringLiteral("Справка"))
                for (QAction* a : top->menu()->actions())
                    if (a->text() == QStringLiteral("Руководство"))
                        help = a;
        QVERIFY(help);
        QString labels, details;
        {
            TTestDialogService dialogs;
            dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&](QDialog* d) {
                for (QLabel* l : d->findChildren<QLabel*>())
                    labels += l->text() + QLatin1Char('\n');
                details = KvErrorWindowText(d);
                return int(mrOk);
            });
            help->trigger();
        }
        QVERIFY2(labels.contains(QStringLiteral("Произошла криттическая ошибка при запуске метода 'HELP'")), qPrintable(labels));
        QVERIFY2(details.contains(QStringLiteral("demo.html")) &&
                     details.contains(QStringLiteral("не установлена программа для просмотра страниц HTML")),
                 qPrintable(details));
        CloseForm(form);
    }

    // The button editor shows each button's procedure by its caption from the demo's catalogue
    // "method_names.ini" (the report buttons' "Inner.MakeBaseReport" among them): every button of
    // every window the demo's menu opens, master and detail, is named there for the window's
    // component, so that no "Процедура" field stays empty.
    void everyButtonProcedureIsInTheCatalogue()
    {
        const QString config = FDemo + QStringLiteral("/config/");
        TKvButtonsConfigItems components, switches, procedures;
        KvLoadButtonsCatalogue(config + QStringLiteral("method_names.ini"), components, switches, procedures);
        const QHash<QString, QString> componentOf{{QStringLiteral("GridWindow"), QStringLiteral("TKvDBGrid")},
                                                  {QStringLiteral("MasterDetailWindow"), QStringLiteral("TKvDBGrid")},
                                                  {QStringLiteral("CubeWindow"), QStringLiteral("TKvDBCube")},
                                                  {QStringLiteral("ChartWindow"), QStringLiteral("TKvDBChart")},
                                                  {QStringLiteral("PlanWindow"), QStringLiteral("TKvDBPlanGrid")}};
        const TKvIniFile menu(config + QStringLiteral("menu.ini"));
        QStringList missing;
        int buttons = 0;
        const int rows = menu.ReadInteger(QStringLiteral("MAIN_MENU"), QStringLiteral("RecordCount"), 0);
        for (int i = 0; i < rows; ++i) {
            const QString row = QStringLiteral("MAIN_MENU_%1").arg(i);
            const QString component = componentOf.value(menu.ReadString(row, QStringLiteral("RunType"), QString()));
            const QString file = menu.ReadString(row, QStringLiteral("File"), QString());
            if (component.isEmpty() || file.isEmpty())
                continue;
            const TKvIniFile window(config + QStringLiteral("parameters/") + file);
            for (const QString table : {QStringLiteral("BUTTONS"), QStringLiteral("BUTTONS_FOR_DETAIL")}) {
                const int count = window.ReadInteger(table, QStringLiteral("RecordCount"), 0);
                for (int b = 0; b < count; ++b) {
                    const QString section = table + QStringLiteral("_%1").arg(b);
                    const QString proc = window.ReadString(section, QStringLiteral("ProcName"), QString());
                    ++buttons;
                    if (procedures.FindShown(proc, component) < 0)
                        missing << file + QStringLiteral(": ") + window.ReadString(section, QStringLiteral("Caption"), QString())
                                       + QStringLiteral(" (") + proc + QLatin1Char(')');
                }
            }
        }
        QVERIFY(buttons > 50);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // The orders window comes back as it was left, whatever tiling it was closed in: tiled with the
    // customers and the goods ("Окна" → "Горизонтально"), closed by "Закрыть все", the program
    // left and started again, it opens in its strip with both panes shown, and maximised both
    // still show; left maximised, after the next start it covers the whole area from its top.
    void ordersWindowComesBackAsLeftAfterTiling()
    {
        const TKvLoginStep manager = [](TKvUlvoApplication* app) {
            return app->Security()->AuthUser(QStringLiteral("manager"), QStringLiteral("manager"));
        };
        const auto runMenu = [](TMainForm* AForm, const QString& AGroup, const QString& AItem) {
            for (QAction* group : AForm->menuBar()->actions())
                if (group->menu() && group->text().remove(QLatin1Char('&')) == AGroup)
                    for (QAction* item : group->menu()->actions())
                        if (item->text().remove(QLatin1Char('&')) == AItem) {
                            item->trigger();
                            QCoreApplication::processEvents();
                            return true;
                        }
            return false;
        };
        const auto orders = [](TMainForm* AForm) -> TMasterDetailForm* {
            for (TKvWindow* w : AForm->MdiChildren())
                if (auto* f = qobject_cast<TMasterDetailForm*>(w))
                    return f;
            return nullptr;
        };
        // Both panes have room in the window: the orders and their lines.
        const auto bothPanes = [](TMasterDetailForm* AWindow) {
            QCoreApplication::processEvents();
            auto* master = AWindow->findChild<TKvDBGrid*>(QStringLiteral("Component"));
            auto* lines = AWindow->findChild<TKvDBGrid*>(QStringLiteral("DetailDataView"));
            const bool shown = master && lines && master->isVisible() && lines->isVisible() && master->height() > 40 &&
                               lines->height() > 40;
            if (!shown)
                qWarning("orders %d, lines %d in a window of %d x %d", master ? master->height() : -1,
                         lines ? lines->height() : -1, AWindow->width(), AWindow->height());
            return shown;
        };

        TMainForm* form = StartWith(QStringLiteral("manager"), manager);
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(runMenu(form, QStringLiteral("Справочники"), QStringLiteral("Клиенты")));
        QVERIFY(runMenu(form, QStringLiteral("Справочники"), QStringLiteral("Товары")));
        QCOMPARE(form->MdiChildren().size(), 3);
        QVERIFY(runMenu(form, QStringLiteral("Окна"), QStringLiteral("Горизонтально")));
        TMasterDetailForm* f = orders(form);
        QVERIFY(f);
        const QRect tiled = f->Bounds();
        QVERIFY(tiled.height() < form->MdiArea()->viewport()->height() / 2);
        QVERIFY(runMenu(form, QStringLiteral("Окна"), QStringLiteral("Закрыть все")));
        QCOMPARE(form->MdiChildren().size(), 0);
        CloseForm(form);

        form = StartWith(QStringLiteral("manager"), manager);
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        f = orders(form);
        QVERIFY(f);
        QCOMPARE(f->WindowState(), wsNormal);
        QVERIFY(bothPanes(f));
        f->SetWindowState(wsMaximized);
        QVERIFY(bothPanes(f));
        CloseForm(form);

        form = StartWith(QStringLiteral("manager"), manager);
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        f = orders(form);
        QVERIFY(f);
        QCOMPARE(f->WindowState(), wsMaximized);
        QCoreApplication::processEvents();
        QCOMPARE(f->Bounds().topLeft(), QPoint(0, 0));
        QVERIFY(bothPanes(f));
        // Restored, it takes the strip it was left in.
        f->SetWindowState(wsNormal);
        QCoreApplication::processEvents();
        QCOMPARE(f->Bounds().top(), tiled.top());
        QVERIFY(bothPanes(f));
        CloseForm(form);
    }

    void screenshotShowsTheMenu()
    {
        TMainForm* form = StartAs(QStringLiteral("administrator"), QStringLiteral("admin"));
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTest::qWait(50);
        const QImage shot = form->grab().toImage();
        const QString file = QDir::currentPath() + QStringLiteral("/demo-main-window.png");
        shot.save(file);
        QVERIFY(!shot.isNull());
        // The menu bar is drawn: its strip is not one flat colour.
        const QRect bar = form->menuBar()->geometry();
        QVERIFY(bar.height() > 0);
        QSet<QRgb> colours;
        for (int x = bar.left(); x < bar.left() + 400 && x < shot.width(); ++x)
            colours.insert(shot.pixel(x, bar.center().y()));
        QVERIFY2(colours.size() > 2, qPrintable(file));
        QCOMPARE(form->menuBar()->actions().size(), 6);
        CloseForm(form);
    }
};

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
