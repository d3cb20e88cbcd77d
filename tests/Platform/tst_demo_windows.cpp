// The runtime's windows on the demo configuration as a user meets them on the screen: the
// analysis windows paint their component with and without admin mode, a change of user closes the
// admin window and gives the quick panel of the new user, MDI windows keep their sizes when
// maximised and cascaded, the "Окна" menu lists the open windows, the environment panel names its
// variables and follows the windows with its tabs, and the login shows the configuration's title
// and picture. Each window is grabbed (a PNG in the test's folder) and its pixels checked.
#include "DemoCopy.h"
#include "ErrorWindowText.h"
#include "GridReading.h"
#include "Platform/KvWindowMetaSource.h"
#include "framework/db/DataSet.h"
#include "framework/db/DataSource.h"
#include "Platform/ButtonTableFixture.h"
#include "Platform/KvMenuConfig.h"
#include "Platform/AdminWindow.h"
#include "Common/KvProgramStart.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoLogin.h"
#include "Common/UlvoSecurity.h"
#include "Common/UlvoUserProfile.h"
#include "Platform/GridForm.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvContainerWindow.h"
#include "Platform/KvDataWindow.h"
#include "Platform/KvDBPlanGrid.h"
#include "Platform/KvEnvironmentPanel.h"
#include "Platform/KvQuickPanel.h"
#include "Platform/MainForm.h"
#include "Platform/PlanForm.h"
#include "Platform/PlatformProgram.h"
#include "reports/KvDBGrid.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvContainer.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/db/bde/Session.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/KvApplication.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/ui/DBGridColumns.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QStorageInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

// Distinct colours of the image inside ARect, on a grid of every third pixel.
int Colours(const QImage& AImage, const QRect& ARect)
{
    QSet<QRgb> colours;
    const QRect r = ARect.intersected(AImage.rect());
    for (int y = r.top(); y <= r.bottom(); y += 3)
        for (int x = r.left(); x <= r.right(); x += 3)
            colours.insert(AImage.pixel(x, y));
    return int(colours.size());
}

// The share of the image's pixels inside ARect (every third one) that differ from ABackground.
double Ink(const QImage& AImage, const QRect& ARect, QRgb ABackground)
{
    int all = 0;
    int ink = 0;
    const QRect r = ARect.intersected(AImage.rect());
    for (int y = r.top(); y <= r.bottom(); y += 3)
        for (int x = r.left(); x <= r.right(); x += 3) {
            ++all;
            ink += AImage.pixel(x, y) != ABackground;
        }
    return all ? double(ink) / all : 0;
}

// Saves a picture of AWidget beside the test for a look, and returns it.
QImage Shot(QWidget* AWidget, const QString& AName)
{
    QTest::qWait(20);
    const QImage image = AWidget->grab().toImage();
    image.save(QDir::currentPath() + QStringLiteral("/demo-") + AName + QStringLiteral(".png"));
    return image;
}

QAction* MenuAction(QMenuBar* ABar, const QString& AGroup, const QString& AItem)
{
    for (QAction* top : ABar->actions())
        if (top->text() == AGroup && top->menu())
            for (QAction* a : top->menu()->actions())
                if (a->text() == AItem)
                    return a;
    return nullptr;
}

// Chooses a menu item; false when the menu has no such item.
bool TriggerMenu(QMenuBar* ABar, const QString& AGroup, const QString& AItem)
{
    QAction* action = MenuAction(ABar, AGroup, AItem);
    if (!action)
        return false;
    action->trigger();
    return true;
}

QMenu* MenuGroup(QMenuBar* ABar, const QString& AGroup)
{
    for (QAction* top : ABar->actions())
        if (top->text() == AGroup)
            return top->menu();
    return nullptr;
}

// The demo is built once (demo/build-demo.sh) and kept aside; each test starts from a fresh copy
// of it in the same place, since its files name their folders.
std::unique_ptr<TTestFolders> gFolders;
QString gRoot;

bool BuildDemoOnce()
{
    gFolders = std::make_unique<TTestFolders>();
    QString error;
    gRoot = KvBuildDemoCopy(*gFolders, QStringLiteral(KV_SOURCE_DIR), &error);
    if (gRoot.isEmpty()) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    gFolders->SetEnv("KV_DOCUMENTS", gFolders->Root());
    return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), gRoot, gRoot + QStringLiteral(".built")}) == 0;
}

// A fresh copy of the demo and the runtime started on it for one user.
struct TDemo {
    std::unique_ptr<TTestDialogService> Dialogs = std::make_unique<TTestDialogService>();
    QString Root = gRoot;
    TMainForm* Form = nullptr;

    bool Build()
    {
        QDir(Root).removeRecursively();
        return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), Root + QStringLiteral(".built"), Root}) == 0;
    }

    QString Workstation() const { return Root + QStringLiteral("/workstation/zentrel/platform.ini"); }

    // The administrator (who may enter admin mode) logs in, or AUser with its password.
    TMainForm* Start(const QString& AUser = QString())
    {
        KvPlatformLogin() = [AUser](TKvUlvoApplication* app) {
            if (!AUser.isEmpty())
                return app->Security()->AuthUser(AUser, AUser);
            app->Security()->SetUserCaption(QStringLiteral("administrator"));
            app->Security()->SetUserPass(QStringLiteral("admin"));
            app->Security()->SetAllow_AdminMode(true);
            return true;
        };
        gUlvoApp = new TKvUlvoApplication(Application());
        gUlvoApp->Prepare();
        Session().Reload();
        Form = KvStartPlatform();
        if (!Form)
            return nullptr;
        Form->resize(1024, 700);
        Form->show();
        if (!QTest::qWaitForWindowExposed(Form))
            return nullptr;
        return Form;
    }

    ~TDemo()
    {
        if (Form) {
            Dialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
            Form->close();
            delete Form;
        }
        delete gUlvoApp;
        gUlvoApp = nullptr;
        KvPlatformLogin() = nullptr;
    }
};

QByteArray FileBytes(const QString& AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Clicks OK of a dialog's common button panel; the dialog's result.
int ClickPanelOk(QDialog* ADialog)
{
    auto* panel = ADialog->findChild<TKvComPanel*>();
    if (!panel)
        return mrAbort;
    ADialog->show();
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    return ADialog->result();
}

QStringList Lines(QListWidget* AList)
{
    QStringList lines;
    for (int i = 0; i < AList->count(); ++i)
        lines << AList->item(i)->text();
    return lines;
}

// The rows of a query on an SQLite file, each as its values joined by "|" (a null as NULL, a real
// number in its shortest form).
QStringList SqliteRows(const QString& AFile, const QString& ASql)
{
    QStringList r;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        db.setDatabaseName(AFile);
        if (db.open()) {
            QSqlQuery q(ASql, db);
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i) {
                    const QVariant v = q.value(i);
                    values << (v.isNull()                                  ? QStringLiteral("NULL")
                               : v.metaType().id() == QMetaType::Double ? QString::number(v.toDouble())
                                                                          : v.toString());
                }
                r << values.join(QLatin1Char('|'));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));
    return r;
}

// The purchase plan's records as "group|group code|item|item code|day|day code|fact|day type"
// lines (a null as NULL), in the order of item code and day.
QStringList PlanRows(const QString& ARoot)
{
    return SqliteRows(ARoot + QStringLiteral("/data/orders.sqlite"),
                      QStringLiteral("SELECT GRP, GRP_CODE, ITEM, ITEM_CODE, PLAN_DATE, PLAN_DATE_CODE, FACT, DAYTYPE "
                                     "FROM PURCHASE_PLAN ORDER BY ITEM_CODE, PLAN_DATE_CODE"));
}

// The button rights of the orders window (menu code 10) in the demo's roles store, as
// "role code|button code" lines in that order.
QStringList OrderButtonGrants(const QString& ARoot)
{
    return SqliteRows(ARoot + QStringLiteral("/config/roles.mdb"),
                      QStringLiteral("SELECT CODE_ROLES_DICT, BUTTON_CODE FROM MATCH_BUTTONS WHERE ITEM_CODE = 10 "
                                     "ORDER BY CODE_ROLES_DICT, BUTTON_CODE"));
}

// Another user's change to the demo's order database, made beside the running program.
bool ChangeOrders(const QString& ARoot, const QString& ASql)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("change"));
        db.setDatabaseName(ARoot + QStringLiteral("/data/orders.sqlite"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(ASql) && q.numRowsAffected() > 0;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("change"));
    return ok;
}

// The widths of a grid's columns as shown, in the model's order.
QList<int> ShownWidths(QTableView* AGrid)
{
    QList<int> widths;
    for (int c = 0; c < AGrid->model()->columnCount(); ++c)
        widths << AGrid->columnWidth(c);
    return widths;
}

// The right border of a grid's column AColumn dragged ADelta pixels with the mouse.
void DragBorder(QTableView* AGrid, int AColumn, int ADelta)
{
    QHeaderView* header = AGrid->horizontalHeader();
    const QPoint from(header->sectionViewportPosition(AColumn) + header->sectionSize(AColumn) - 1, header->height() / 2);
    QTest::mouseMove(header->viewport(), from);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    for (int x = 5; x < ADelta; x += 8)
        QTest::mouseMove(header->viewport(), from + QPoint(x, 0));
    QTest::mouseMove(header->viewport(), from + QPoint(ADelta, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, from + QPoint(ADelta, 0));
}

// Every source of the window file AFile reads its table (DATATYPE=TABLE) in place of its query.
bool ReadTables(const QString& AFile)
{
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = file.readAll();
    file.close();
    const QByteArray was = text;
    text.replace("DATATYPE=QUERYTABLE", "DATATYPE=TABLE");
    if (text == was || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(text) == text.size();
}

// The purchase plan opened from its menu item; null when no plan window opened.
TPlanForm* OpenPurchasePlan(TMainForm* AForm)
{
    MenuAction(AForm->menuBar(), QStringLiteral("Анализ"), QStringLiteral("План закупок"))->trigger();
    return qobject_cast<TPlanForm*>(AForm->FindWindow(22));
}

// A window's visible "Обновить" button; null when it shows none.
QToolButton* RefreshButton(QWidget* AWindow)
{
    QToolButton* refresh = nullptr;
    for (QToolButton* b : AWindow->findChildren<QToolButton*>())
        if (b->defaultAction() && b->defaultAction()->text() == QStringLiteral("Обновить") && b->isVisible())
            refresh = b;
    return refresh;
}

// The quantities the plan's grid shows, column by column, its captions left out.
QStringList PlanCells(TKvBrainStringGrid* AGrid)
{
    QStringList cells;
    for (int c = 1; c < AGrid->ColCount(); ++c)
        for (int r = 1; r < AGrid->RowCount(); ++r)
            cells << AGrid->Cells(c, r);
    return cells;
}

double PlanTotal(const QStringList& ARows)
{
    double total = 0;
    for (const QString& row : ARows)
        total += row.section(QLatin1Char('|'), 6, 6).toDouble();
    return total;
}

// A button appended to the table "BUTTONS" of the window file AFile: ACaption, code ACode, running
// the test library's procedure AProcedure ("Collect" notes what it was given on the window, "Fail"
// reports an error).
void AddLibraryButton(const QString& AFile, const QString& ACaption, int ACode,
                      const QString& AProcedure = QStringLiteral("Collect"))
{
    TKvIniFile ini(AFile);
    const int n = ini.ReadInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), 0);
    const QString row = QStringLiteral("BUTTONS_%1").arg(n);
    ini.WriteString(row, QStringLiteral("Caption"), ACaption);
    ini.WriteString(row, QStringLiteral("PicName"), QString());
    ini.WriteString(row, QStringLiteral("HotKey"), QString());
    ini.WriteString(row, QStringLiteral("ProcName"), QStringLiteral("testproc.") + AProcedure);
    ini.WriteString(row, QStringLiteral("Type"), QString());
    ini.WriteInteger(row, QStringLiteral("Code"), ACode);
    ini.WriteInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), n + 1);
    ini.UpdateFile();
}

// Another program holding the demo's store: BEGIN EXCLUSIVE in a connection of its own, from its
// making until Free() (or its end).
struct TStoreHolder {
    const QString Name = QStringLiteral("holder");
    bool Held = false;
    explicit TStoreHolder(const QString& ARoot)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        db.setDatabaseName(ARoot + QStringLiteral("/data/orders.sqlite"));
        Held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    bool Free()
    {
        const bool freed = QSqlQuery(QSqlDatabase::database(Name)).exec(QStringLiteral("ROLLBACK"));
        Held = false;
        return freed;
    }
    ~TStoreHolder()
    {
        if (Held)
            Free();
        QSqlDatabase::removeDatabase(Name);
    }
};

// The captions a status bar's progress panel shows each time it comes up.
struct TShownCaptions : QObject {
    TKvStatusBarProgress* Bar;
    QStringList Captions;
    explicit TShownCaptions(TKvStatusBarProgress* ABar) : Bar(ABar) { Bar->FProgressPanel->installEventFilter(this); }
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched == Bar->FProgressPanel && AEvent->type() == QEvent::Show)
            Captions << Bar->FProgressCaptionPanel->text();
        return false;
    }
};

// Runs AOnShow each time the buttons of a status bar's progress come up (as the user sees them).
struct TStopOnShow : QObject {
    TKvStatusBarProgress* Bar;
    std::function<void()> OnShow;
    TStopOnShow(TKvStatusBarProgress* ABar, std::function<void()> AOnShow) : Bar(ABar), OnShow(std::move(AOnShow))
    {
        Bar->FNavButtonPanel->installEventFilter(this);
    }
    ~TStopOnShow() override { Bar->FNavButtonPanel->removeEventFilter(this); }
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched == Bar->FNavButtonPanel && AEvent->type() == QEvent::Show)
            OnShow();
        return false;
    }
};

// The test library's folder for the lifetime of the value, the former one after it.
struct TTestLibraries {
    const QByteArray Former = qgetenv("KV_LIBRARY_PATH");
    TTestLibraries() { qputenv("KV_LIBRARY_PATH", QByteArrayLiteral(KV_TEST_DLL_DIR)); }
    ~TTestLibraries()
    {
        if (Former.isEmpty())
            qunsetenv("KV_LIBRARY_PATH");
        else
            qputenv("KV_LIBRARY_PATH", Former);
    }
};

} // namespace

class TestDemoWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(BuildDemoOnce()); }
    void cleanupTestCase() { gFolders.reset(); }

    // "Роли для кнопок" of the orders window's detail grid, as the administrator gives them in
    // admin mode: the store keeps the detail grid's button under its code plus 1000000, apart from
    // the master grid's button of the same code, and the dialog opened again reads them back.
    void detailGridButtonRolesGoUnderTheDetailCode()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start();
        QVERIFY(form);
        form->actAdminWnd->trigger();
        QVERIFY(form->AdminMode());
        QVERIFY(TriggerMenu(form->menuBar(), QStringLiteral("Документы"), QStringLiteral("Заказы")));
        QWidget* window = form->FindWindow(10);
        QVERIFY(window);
        auto* editor = KvChild<TKvButtonsConfig>(window, "ButtonsConfigDetailData");
        const auto search = editor->MainTree()->findItems(QStringLiteral("Поиск"), Qt::MatchExactly);
        QCOMPARE(search.size(), 1);
        editor->MainTree()->setCurrentItem(search.first());
        QAction* roles = editor->findChild<QAction*>(QStringLiteral("ActionSetButtonRoles"));
        QVERIFY(roles && roles->isEnabled());
        const QStringList before = OrderButtonGrants(demo.Root);
        QVERIFY2(before.contains(QStringLiteral("1|1000040")), qPrintable(before.join(QLatin1Char(' '))));

        // The manager's right to the lines' search taken away, then given back.
        QStringList chosen;
        auto move = [&chosen](const char* AButton) {
            return [&chosen, AButton](QDialog* d) {
                auto* to = KvChild<QListWidget>(d, "lbxTo");
                QStringList shown;
                for (int i = 0; i < to->count(); ++i)
                    shown << to->item(i)->text();
                chosen << shown.join(QLatin1Char(','));
                KvChild<QPushButton>(d, AButton)->click();
                return int(mrOk);
            };
        };
        demo.Dialogs->ExpectModal(QStringLiteral("KvMultiStringDialog"), move("btnAllLeft"));
        roles->trigger();
        QStringList without = before;
        without.removeAll(QStringLiteral("1|1000040"));
        QCOMPARE(OrderButtonGrants(demo.Root), without);
        demo.Dialogs->ExpectModal(QStringLiteral("KvMultiStringDialog"), move("btnAllRight"));
        roles->trigger();
        QCOMPARE(OrderButtonGrants(demo.Root), before);
        demo.Dialogs->VerifyAllUsed();
        QCOMPARE(chosen, (QStringList{QStringLiteral("Менеджер"), QString()}));
    }

    // A window opened while another program holds the demo's store (BEGIN EXCLUSIVE in a
    // connection of its own) tells the user so; once the store is free, the window's "Обновить"
    // shows its rows, without reopening the window. The demo's sources read queries; the same
    // windows are also tried over their tables (every source of the window file a TABLE).
    void windowWhoseOpeningFailedOpensOnRefresh_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("tableFile");
        QTest::newRow("customers (grid, reload)") << QStringLiteral("Справочники") << QStringLiteral("Клиенты") << 1 << QString();
        QTest::newRow("goods (grid, reload)") << QStringLiteral("Справочники") << QStringLiteral("Товары") << 2 << QString();
        QTest::newRow("orders (master-detail, the grid's refresh)") << QStringLiteral("Документы") << QStringLiteral("Заказы") << 10 << QString();
        QTest::newRow("customers over a table") << QStringLiteral("Справочники") << QStringLiteral("Клиенты") << 1
                                                << QStringLiteral("customers.ini");
        QTest::newRow("goods over a table, the grid's refresh")
            << QStringLiteral("Справочники") << QStringLiteral("Товары") << 2 << QStringLiteral("goods.ini");
        QTest::newRow("orders over tables") << QStringLiteral("Документы") << QStringLiteral("Заказы") << 10
                                            << QStringLiteral("orders.ini");
    }
    void windowWhoseOpeningFailedOpensOnRefresh()
    {
        QFETCH(QString, group);
        QFETCH(QString, item);
        QFETCH(int, code);
        QFETCH(QString, tableFile);
        TDemo demo;
        QVERIFY(demo.Build());
        if (!tableFile.isEmpty())
            QVERIFY(ReadTables(demo.Root + QStringLiteral("/config/parameters/") + tableFile));
        if (QByteArray(QTest::currentDataTag()).contains("the grid's refresh") && code != 10) {
            // "Обновить" runs the grid's own refresh, as F11 does in the showcase.
            TKvIniFile ini(demo.Root + QStringLiteral("/config/parameters/goods.ini"));
            QCOMPARE(ini.ReadString(QStringLiteral("BUTTONS_3"), QStringLiteral("Caption"), QString()), QStringLiteral("Обновить"));
            ini.WriteString(QStringLiteral("BUTTONS_3"), QStringLiteral("ProcName"), QStringLiteral("Component.RunRefresh"));
            ini.UpdateFile();
        }
        TMainForm* form = demo.Start(QStringLiteral("manager"));
        QVERIFY(form);
        // The orders open at start-up: closed first, to be opened again as the others are.
        if (QWidget* open = form->FindWindow(code)) {
            QPointer<QWidget> closed(open);
            if (auto* w = qobject_cast<TKvWindow*>(open); w && w->MdiFrame())
                w->MdiFrame()->close();
            else
                open->close();
            QTRY_VERIFY(!closed);
        }
        int errors = 0;
        QString told;
        {
            TStoreHolder holder(demo.Root);
            QVERIFY(holder.Held);
            // Told once: one error window naming the cause, no message after it.
            demo.Dialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&errors, &told](QDialog* d) {
                ++errors;
                told = KvErrorWindowText(d);
                return int(mrOk);
            });
            QVERIFY(TriggerMenu(form->menuBar(), group, item));
            QCoreApplication::processEvents();
            demo.Dialogs->VerifyAllUsed();
            QTest::qWait(100);
            QCOMPARE(demo.Dialogs->Pending(), 0);
            QCOMPARE(errors, 1);
            // "... источника данных." or, in a master-detail window, "... детализирующего источника данных."
            QVERIFY2(told.startsWith(QStringLiteral("Ошибка при инициализации ")), qPrintable(told));
            QVERIFY2(told.contains(QStringLiteral("database is locked")), qPrintable(told));
            // "Обновить" while the store is still held says so, once.
            QWidget* window = form->FindWindow(code);
            QVERIFY2(window, "the window stays open, empty");
            QToolButton* refresh = RefreshButton(KvChild<TKvDBGrid>(window, "Component"));
            QVERIFY(refresh);
            told.clear();
            demo.Dialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&errors, &told](QDialog* d) {
                ++errors;
                told = KvErrorWindowText(d);
                return int(mrOk);
            });
            QTest::mouseClick(refresh, Qt::LeftButton);
            QCoreApplication::processEvents();
            demo.Dialogs->VerifyAllUsed();
            QTest::qWait(100);
            QCOMPARE(demo.Dialogs->Pending(), 0);
            QCOMPARE(errors, 2);
            QVERIFY2(told.contains(QStringLiteral("database is locked")), qPrintable(told));
            QVERIFY(holder.Free());
        }
        QWidget* window = form->FindWindow(code);
        QVERIFY2(window, "the window stays open, empty");
        auto* panel = KvChild<TKvDBGrid>(window, "Component");
        QToolButton* refresh = RefreshButton(panel);
        QVERIFY(refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(demo.Dialogs->Pending(), 0);
        demo.Dialogs->VerifyAllUsed();
        QTRY_VERIFY(panel->DBGrid->model()->rowCount() > 0);
        QVERIFY(panel->DBGrid->model()->data(panel->DBGrid->model()->index(0, 1)).isValid());
    }

    // The orders window in admin mode: its source editor, opened from the button editor's
    // "Настроить компонент", closes on OK with nothing said (no two of its fields share a caption),
    // and the window file keeps the source's fields with their captions.
    void ordersSourceIsSavedOnOk()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start();
        QVERIFY(form);
        form->actAdminWnd->trigger();
        QVERIFY(form->AdminMode());
        // The orders opened at start-up, before admin mode, are opened again in it.
        if (TKvWindow* started = form->FindWindow(10)) {
            QPointer<QWidget> closed(started);
            started->MdiFrame()->close();
            QTRY_VERIFY(!closed);
        }
        QVERIFY(TriggerMenu(form->menuBar(), QStringLiteral("Документы"), QStringLiteral("Заказы")));
        TKvWindow* window = form->FindWindow(10);
        QVERIFY(window);
        // Room for the button editor's whole tool bar under each grid.
        form->resize(1900, 1000);
        window->MdiFrame()->showMaximized();
        QCoreApplication::processEvents();
        auto* editor = KvChild<TKvButtonsConfig>(window, "ButtonsConfigComponent");
        // "Источник данных" of the editor's "Настроить компонент" list.
        auto* components = editor->findChild<QMenu*>(QStringLiteral("ComponentsMenu"));
        QVERIFY(components);
        QAction* source = nullptr;
        for (QAction* a : components->actions())
            if (a->text() == QStringLiteral("Источник данных"))
                source = a;
        QVERIFY(source);
        int result = -1;
        demo.Dialogs->ExpectModal(QStringLiteral("TfrmMetaSourceColumn"), [&result](QDialog* d) {
            d->show();
            QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
            result = d->result();
            if (result == 0)
                d->done(mrCancel);
            return d->result();
        });
        source->trigger();
        QTRY_VERIFY(result != -1);
        demo.Dialogs->VerifyAllUsed();
        QCOMPARE(result, int(mrOk));
        QPointer<QWidget> closed(window);
        window->MdiFrame()->close();
        QTRY_VERIFY(!closed);
        TKvIniFile file(demo.Root + QStringLiteral("/config/parameters/orders.ini"));
        QStringList captions;
        for (int i = 0; i < file.ReadInteger(QStringLiteral("DATASOURCE"), QStringLiteral("FIELD_COUNT"), 0); ++i)
            captions << file.ReadString(QStringLiteral("DATASOURCE"), QStringLiteral("FIELDCAPTION_Line_%1").arg(i), QString());
        QCOMPARE(captions, QStringList({QStringLiteral("Код"), QStringLiteral("Номер"), QStringLiteral("Дата"),
                                        QStringLiteral("Код клиента"), QStringLiteral("Клиент"),
                                        QStringLiteral("Состояние"), QStringLiteral("Примечание")}));
    }

    // The cube and chart windows opened while another program holds the store tell it once and,
    // once the store is free, show their data after their "Обновить"; also over a table of their
    // rows (the plan reads its table in the demo).
    void analysisWindowWhoseOpeningFailedOpensOnRefresh_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("tableFile");
        QTest::addColumn<QString>("columns");
        QTest::newRow("cube") << QStringLiteral("Куб продаж") << 21 << QString() << QString();
        QTest::newRow("chart") << QStringLiteral("Продажи по датам") << 20 << QString() << QString();
        QTest::newRow("plan") << QStringLiteral("План закупок") << 22 << QString() << QString();
        QTest::newRow("cube over a table")
            << QStringLiteral("Куб продаж") << 21 << QStringLiteral("sales_cube.ini")
            << QStringLiteral("ORDER_DATE DATE, CUSTOMER VARCHAR(100), GOODS VARCHAR(100), GROUP_NAME VARCHAR(50), "
                              "QUANTITY NUMERIC(12, 3), TOTAL NUMERIC(12, 2)");
        QTest::newRow("chart over a table") << QStringLiteral("Продажи по датам") << 20 << QStringLiteral("sales_chart.ini")
                                            << QStringLiteral("ORDER_DATE DATE, TOTAL NUMERIC(12, 2), QUANTITY NUMERIC(12, 3)");
    }
    void analysisWindowWhoseOpeningFailedOpensOnRefresh()
    {
        QFETCH(QString, item);
        QFETCH(int, code);
        QFETCH(QString, tableFile);
        QFETCH(QString, columns);
        TDemo demo;
        QVERIFY(demo.Build());
        if (!tableFile.isEmpty()) {
            // A table holding the rows the window's query reads, and the window reading it.
            const QString file = demo.Root + QStringLiteral("/config/parameters/") + tableFile;
            TKvIniFile ini(file);
            const QString query = ini.ReadStrings(QStringLiteral("DATASOURCE"), QStringLiteral("SQL")).join(QLatin1Char(' '));
            ChangeOrders(demo.Root, QStringLiteral("CREATE TABLE WINDOW_ROWS (%1)").arg(columns));
            QVERIFY(ChangeOrders(demo.Root, QStringLiteral("INSERT INTO WINDOW_ROWS ") + query));
            ini.WriteString(QStringLiteral("DATASOURCE"), QStringLiteral("DATATYPE"), QStringLiteral("TABLE"));
            ini.WriteInteger(QStringLiteral("DATASOURCE"), QStringLiteral("TABLE_CNT"), 1);
            for (const auto& [key, value] : {std::pair{"TABLEDATABASENAME_Line_0", "ORDERS"},
                                             std::pair{"TABLENAME_Line_0", "WINDOW_ROWS"},
                                             std::pair{"TABLEALIASNAME_Line_0", "WINDOW_ROWS"},
                                             std::pair{"TABLEINDEXNAME_Line_0", ""},
                                             std::pair{"TABLERELATION_Line_0", ""}})
                ini.WriteString(QStringLiteral("DATASOURCE"), QString::fromLatin1(key), QString::fromLatin1(value));
            ini.UpdateFile();
        }
        TMainForm* form = demo.Start();
        QVERIFY(form);
        int errors = 0;
        {
            TStoreHolder holder(demo.Root);
            QVERIFY(holder.Held);
            demo.Dialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&errors](QDialog*) {
                ++errors;
                return int(mrOk);
            });
            QVERIFY(TriggerMenu(form->menuBar(), QStringLiteral("Анализ"), item));
            QCoreApplication::processEvents();
            demo.Dialogs->VerifyAllUsed();
            QVERIFY(holder.Free());
        }
        QCOMPARE(errors, 1);
        auto* window = qobject_cast<TKvContainerWindow*>(form->FindWindow(code));
        QVERIFY2(window, "the window stays open, empty");
        QToolButton* refresh = RefreshButton(window);
        QVERIFY(refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(demo.Dialogs->Pending(), 0);
        demo.Dialogs->VerifyAllUsed();
        TDataSet* ds = window->DataSource->DataSet();
        QVERIFY(ds);
        QTRY_VERIFY(ds->Active() && ds->RecordCount() > 0);
    }

    // While another program holds the store, a window that opens waits for it with the program
    // live: the wait shows on the status bar with its stop button, a click on that button stops
    // the wait, and the user is told once that the store is locked. Once the store is free, the
    // window's "Обновить" shows its rows.
    void waitForAHeldStoreIsStoppedByTheUser()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start();
        QVERIFY(form);
        for (QMdiSubWindow* frame : form->findChild<QMdiArea*>()->subWindowList()) {
            QPointer<QMdiSubWindow> closed(frame);
            frame->close();
            QTRY_VERIFY(!closed);
        }
        TKvStatusBarProgress* bar = form->StatusBar();
        QVERIFY(bar);
        QStringList told;
        QString caption;
        bool stopped = false;
        {
            TStoreHolder holder(demo.Root);
            QVERIFY(holder.Held);
            demo.Dialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&told](QDialog* d) {
                told << KvErrorWindowText(d);
                return int(mrOk);
            });
            // The user sees the stop button come up, reads the caption beside it and clicks it.
            TStopOnShow watch(bar, [&] {
                QMetaObject::invokeMethod(
                    bar,
                    [&] {
                        if (stopped || !bar->FBtnStop->isVisible())
                            return;
                        stopped = true;
                        caption = bar->FProgressCaptionPanel->text();
                        QTest::mouseClick(bar->FBtnStop, Qt::LeftButton);
                    },
                    Qt::QueuedConnection);
            });
            QVERIFY(TriggerMenu(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты")));
            QCoreApplication::processEvents();
            demo.Dialogs->VerifyAllUsed();
            QCOMPARE(demo.Dialogs->Pending(), 0);
            QVERIFY(holder.Free());
        }
        QVERIFY2(stopped, "the wait showed no stop button while it ran");
        QCOMPARE(caption, QStringLiteral("Ожидание базы данных..."));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("database is locked")), qPrintable(told.first()));
        QVERIFY(!bar->FProgressPanel->isVisible());
        QWidget* window = form->FindWindow(1);
        QVERIFY(window);
        auto* panel = KvChild<TKvDBGrid>(window, "Component");
        QTest::mouseClick(RefreshButton(panel), Qt::LeftButton);
        QCoreApplication::processEvents();
        QTRY_VERIFY(panel->DBGrid->model()->rowCount() > 0);
        QCOMPARE(demo.Dialogs->Pending(), 0);
    }

    // A window whose opening fails (another program holds the store) ends the main window's
    // progress and status as soon as the user has answered the error window: no "Загрузка..."
    // caption or bar is left saying the program is still at work.
    void failedOpeningEndsTheStatusAndProgress_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("item");
        QTest::newRow("plan") << QStringLiteral("Анализ") << QStringLiteral("План закупок");
        QTest::newRow("cube") << QStringLiteral("Анализ") << QStringLiteral("Куб продаж");
        QTest::newRow("chart") << QStringLiteral("Анализ") << QStringLiteral("Продажи по датам");
        QTest::newRow("grid") << QStringLiteral("Справочники") << QStringLiteral("Клиенты");
    }
    void failedOpeningEndsTheStatusAndProgress()
    {
        QFETCH(QString, group);
        QFETCH(QString, item);
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start();
        QVERIFY(form);
        TKvStatusBarProgress* bar = form->StatusBar();
        QVERIFY(bar);
        QVERIFY(!bar->FProgressPanel->isVisible());
        TShownCaptions shown(bar);
        {
            TStoreHolder holder(demo.Root);
            QVERIFY(holder.Held);
            demo.Dialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [](QDialog*) { return int(mrOk); });
            QVERIFY(TriggerMenu(form->menuBar(), group, item));
            QCoreApplication::processEvents();
            demo.Dialogs->VerifyAllUsed();
            // Read while the store is still held: nothing has run since the answer.
            QVERIFY2(!bar->FProgressPanel->isVisible(),
                     qPrintable(QStringLiteral("progress still shown: ") + bar->FProgressCaptionPanel->text()));
            QVERIFY(!bar->FProgressBar->isVisible());
            QVERIFY2(!bar->currentMessage().endsWith(QStringLiteral("...")), qPrintable(bar->currentMessage()));
            QVERIFY(holder.Free());
        }
        // The opening's own progress never came up under the caption of the menu's load at start-up.
        QVERIFY2(shown.Captions.filter(QStringLiteral("Загрузка меню")).isEmpty(),
                 qPrintable(shown.Captions.join(QLatin1Char('|'))));
    }

    // A grid that has read only its first rows reads more when the user scrolls down; with the
    // store held by another program that read fails, and the user is told in the program's error
    // window (the reason under it), as the opening's failure is told, once: a second scroll in the
    // same action only writes the log. Once the store is free, scrolling reads the rest.
    void halfReadGridToldOnceWhenItsFurtherRowsFail()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        QVERIFY(ChangeOrders(demo.Root, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n "
                                                        "WHERE i < 4000) INSERT INTO CUSTOMERS (ID, NAME, CITY) "
                                                        "SELECT i, 'Клиент ' || i, 'Город' FROM n")));
        // The program's error display, as the program installs it at its start.
        KvInstallErrorWindow();
        const auto uninstall = qScopeGuard([] {
            Application()->OnException = nullptr;
            SetDataReadErrorHandler(nullptr);
        });
        TMainForm* form = demo.Start();
        QVERIFY(form);
        QVERIFY(TriggerMenu(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты")));
        QWidget* window = form->FindWindow(1);
        QVERIFY(window);
        auto* panel = KvChild<TKvDBGrid>(window, "Component");
        TDataSet* ds = panel->DataSet();
        QVERIFY(ds && ds->Active());
        QTRY_VERIFY(panel->DBGrid->model()->rowCount() > 0);
        QCoreApplication::processEvents();
        QVERIFY2(!ds->AllFetched(), "the grid reads its rows in packets");
        const int read = panel->DBGrid->model()->rowCount();
        QScrollBar* scroll = panel->DBGrid->verticalScrollBar();
        QStringList told;
        {
            TStoreHolder holder(demo.Root);
            QVERIFY(holder.Held);
            demo.Dialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&told](QDialog* d) {
                told << KvErrorWindowText(d);
                return int(mrOk);
            });
            // The user takes the bar's handle and drags it to the end, back and to the end again,
            // in the one gesture.
            const QPoint handle(scroll->width() / 2, scroll->width() + 2);
            QTest::mousePress(scroll, Qt::LeftButton, {}, handle);
            scroll->triggerAction(QAbstractSlider::SliderToMaximum);
            QCoreApplication::processEvents();
            scroll->triggerAction(QAbstractSlider::SliderToMinimum);
            scroll->triggerAction(QAbstractSlider::SliderToMaximum);
            QCoreApplication::processEvents();
            QTest::mouseRelease(scroll, Qt::LeftButton, {}, handle);
            demo.Dialogs->VerifyAllUsed();
            QCOMPARE(demo.Dialogs->Pending(), 0);
            QVERIFY(holder.Free());
        }
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QStringLiteral("Ошибка при инициализации источника данных.")), qPrintable(told.first()));
        QVERIFY2(told.first().contains(QStringLiteral("database is locked")), qPrintable(told.first()));
        QCOMPARE(panel->DBGrid->model()->rowCount(), read);
        scroll->triggerAction(QAbstractSlider::SliderToMinimum);
        scroll->triggerAction(QAbstractSlider::SliderToMaximum);
        QTRY_VERIFY(panel->DBGrid->model()->rowCount() > read);
        QCOMPARE(demo.Dialogs->Pending(), 0);
    }

    // A library procedure run by a window's button, while another program holds the demo's store:
    // the window's refresh after it fails, and the user is told once, in the program's words with
    // the reason under them; the window stays, and once the store is free its "Обновить" shows
    // the rows. A procedure that fails itself is told in its own words, and no refresh after it
    // tells the held store a second time. Every kind of data window.
    void refreshAfterALibraryProcedureOnAHeldStore_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("failing");
        for (const bool failing : {false, true}) {
            const char* how = failing ? " (the procedure fails)" : "";
            QTest::addRow("grid%s", how) << QStringLiteral("Справочники") << QStringLiteral("Клиенты") << 1
                                         << QStringLiteral("customers.ini") << failing;
            QTest::addRow("master-detail%s", how) << QStringLiteral("Документы") << QStringLiteral("Заказы") << 10
                                                  << QStringLiteral("orders.ini") << failing;
            QTest::addRow("chart%s", how) << QStringLiteral("Анализ") << QStringLiteral("Продажи по датам") << 20
                                          << QStringLiteral("sales_chart.ini") << failing;
            QTest::addRow("cube%s", how) << QStringLiteral("Анализ") << QStringLiteral("Куб продаж") << 21
                                         << QStringLiteral("sales_cube.ini") << failing;
            QTest::addRow("plan%s", how) << QStringLiteral("Анализ") << QStringLiteral("План закупок") << 22
                                         << QStringLiteral("purchase_plan.ini") << failing;
        }
    }
    void refreshAfterALibraryProcedureOnAHeldStore()
    {
        QFETCH(QString, group);
        QFETCH(QString, item);
        QFETCH(int, code);
        QFETCH(QString, file);
        QFETCH(bool, failing);
        TTestLibraries libraries;
        TDemo demo;
        QVERIFY(demo.Build());
        AddLibraryButton(demo.Root + QStringLiteral("/config/parameters/") + file, QStringLiteral("Пересчитать"), 90,
                         failing ? QStringLiteral("Fail") : QStringLiteral("Collect"));
        TMainForm* form = demo.Start();
        QVERIFY(form);
        // Only the window under test is open: the windows of the start close first.
        for (QMdiSubWindow* frame : form->findChild<QMdiArea*>()->subWindowList()) {
            QPointer<QMdiSubWindow> closed(frame);
            frame->close();
            QTRY_VERIFY(!closed);
        }
        QAction* open = MenuAction(form->menuBar(), group, item);
        QVERIFY(open);
        open->trigger();
        QCoreApplication::processEvents();
        auto* window = qobject_cast<TKvDataWindow*>(form->FindWindow(code));
        QVERIFY(window);
        TKvContainer* component = WindowComponent(window);
        const auto rows = [window] { return RowsShown(window); };
        QTRY_VERIFY(rows() > 0);
        const int shown = rows();
        // The master-detail window's lines of the current order.
        auto* detail = window->findChild<TKvDBGrid*>(QStringLiteral("DetailDataView"));
        const auto lines = [detail] { return detail ? detail->DBGrid->model()->rowCount() : 0; };
        const int linesShown = lines();
        QVERIFY(!detail || linesShown > 0);
        // The grids have read all their rows before the store is held: no packet read later by
        // itself meets the held store, only what the button does.
        for (TKvDBGrid* grid : window->findChildren<TKvDBGrid*>()) {
            QAbstractItemModel* model = grid->DBGrid->model();
            while (model->canFetchMore(QModelIndex()))
                model->fetchMore(QModelIndex());
        }

        QStringList told;
        {
            TStoreHolder holder(demo.Root);
            QVERIFY(holder.Held);
            demo.Dialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&told](QDialog* d) {
                told << KvErrorWindowShows(d);
                return int(mrOk);
            });
            const bool pressed = PressCommand(component, QStringLiteral("Пересчитать"));
            QCoreApplication::processEvents();
            // The grids' later reads (their views fetch more rows on a timer) meet the held store too.
            QTest::qWait(200);
            QVERIFY(holder.Free());
            QVERIFY(pressed);
        }
        demo.Dialogs->VerifyAllUsed();
        QCOMPARE(told.size(), 1);
        if (failing) {
            QVERIFY2(told.first().startsWith(QStringLiteral("Не удалось выгрузить.")), qPrintable(told.first()));
        } else {
            QVERIFY2(!window->property("ProcResult").toString().isEmpty(), "the procedure ran");
            QVERIFY2(told.first().startsWith(QStringLiteral("Ошибка при инициализации источника данных.\n")), qPrintable(told.first()));
            QVERIFY2(told.first().contains(QStringLiteral("database is locked")), qPrintable(told.first()));
        }
        QCOMPARE(demo.Dialogs->Pending(), 0);

        // The window stays usable: its "Обновить" shows the rows again, with nothing said.
        QVERIFY(form->FindWindow(code) == window);
        QVERIFY(PressCommand(component, QStringLiteral("Обновить")));
        QCoreApplication::processEvents();
        demo.Dialogs->VerifyAllUsed();
        QCOMPARE(demo.Dialogs->Pending(), 0);
        QTRY_COMPARE(rows(), shown);
        QTRY_COMPARE(lines(), linesShown);
    }

    // The cube, chart and plan windows paint their component for a user (the manager, or the
    // administrator outside admin mode) and in admin mode, with the button editor under it in
    // admin mode only, and open without any message.
    void analysisWindowsArePainted_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("admin");
        for (bool admin : {false, true}) {
            const char* mode = admin ? "admin" : "user";
            QTest::addRow("cube %s", mode) << QStringLiteral("Куб продаж") << 21 << QString() << admin;
            QTest::addRow("chart %s", mode) << QStringLiteral("Продажи по датам") << 20 << QString() << admin;
            QTest::addRow("plan %s", mode) << QStringLiteral("План закупок") << 22 << QString() << admin;
        }
        // The manager may open the cube and the chart, not the plan.
        QTest::addRow("cube manager") << QStringLiteral("Куб продаж") << 21 << QStringLiteral("manager") << false;
        QTest::addRow("chart manager") << QStringLiteral("Продажи по датам") << 20 << QStringLiteral("manager") << false;
    }
    void analysisWindowsArePainted()
    {
        QFETCH(QString, item);
        QFETCH(int, code);
        QFETCH(QString, user);
        QFETCH(bool, admin);
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start(user);
        QVERIFY(form);
        if (admin) {
            form->actAdminWnd->trigger();
            QVERIFY(form->AdminMode());
        }
        QVERIFY(TriggerMenu(form->menuBar(), QStringLiteral("Анализ"), item));
        auto* window = qobject_cast<TKvContainerWindow*>(form->FindWindow(code));
        QVERIFY(window);
        window->BringToFront();
        window->MdiFrame()->resize(800, 520);
        QCoreApplication::processEvents();
        const QImage shot = Shot(window, QStringLiteral("%1-%2").arg(code).arg(admin ? "admin" : user.isEmpty() ? "user" : user));
        TKvContainer* component = window->Container();
        QVERIFY(component->isVisibleTo(window));
        QCOMPARE(window->KvButtonsConfig1->isVisibleTo(window), admin);
        // The component takes the window but for the editor's 200 pixels in admin mode.
        QVERIFY2(component->height() > window->height() - (admin ? 300 : 80),
                 qPrintable(QStringLiteral("%1 of %2").arg(component->height()).arg(window->height())));
        // Something is drawn over the component's area: more than the window's plain background.
        const QRect area(component->mapTo(window, QPoint(0, 0)), component->size());
        const double ink = Ink(shot, area, window->palette().color(QPalette::Window).rgb());
        QVERIFY2(Colours(shot, area) > 2 && ink > 0.02,
                 qPrintable(QStringLiteral("%1 colours, ink %2").arg(Colours(shot, area)).arg(ink)));
        // In admin mode the editor is active over the component's buttons.
        if (admin)
            QVERIFY(window->KvButtonsConfig1->Active());
        // Whoever may open an analysis window has its commands on its bar (or behind its
        // extension arrow): the cube's chart and saved views, the chart's type.
        for (int button : code == 21 ? QList<int>{6, 9} : code == 20 ? QList<int>{11} : QList<int>{}) {
            const TKvBillItem* item = component->Bill.FindByCodeButton(button);
            QVERIFY2(item && !item->ButtonHide && item->ToolBarItem && item->ToolBarItem->isVisible(),
                     qPrintable(QStringLiteral("button %1").arg(button)));
        }
        QCOMPARE(demo.Dialogs->Pending(), 0);
    }

    // The purchase plan's menu row hands the window its period (received "PLAN_BEGIN" and "PLAN_END"
    // info parameters): the plan shows the days 03.03.2025 to 16.03.2025.
    void purchasePlanOpensOnItsPeriod()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start(QString());
        QVERIFY(form);
        QVERIFY(TriggerMenu(form->menuBar(), QStringLiteral("Анализ"), QStringLiteral("План закупок")));
        auto* plan = qobject_cast<TPlanForm*>(form->FindWindow(22));
        QVERIFY(plan);
        TKvBrainStringGrid* grid = plan->Component->BrainGrid()->Grid();
        QCOMPARE(grid->RowCount(), 15);
        QCOMPARE(grid->Cells(0, 1), QStringLiteral("03.03.2025"));
        QCOMPARE(grid->Cells(0, 14), QStringLiteral("16.03.2025"));
        QCOMPARE(demo.Dialogs->Pending(), 0);
    }

    // The user types 42 into an empty cell of the purchase plan and saves with Ctrl+S: the plan
    // table gains that one record, names and codes of its group, item and day filled, and every
    // other record stays as it was, names included (the demo keeps names and codes in separate
    // columns).
    void purchasePlanSaveKeepsTheNames()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start(QString());
        QVERIFY(form);
        const QString sql = QStringLiteral("SELECT GRP, GRP_CODE, ITEM, ITEM_CODE, PLAN_DATE, PLAN_DATE_CODE, FACT, DAYTYPE "
                                           "FROM PURCHASE_PLAN ORDER BY ITEM_CODE, PLAN_DATE_CODE");
        auto rows = [&] {
            QStringList r;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plan"));
                db.setDatabaseName(demo.Root + QStringLiteral("/data/orders.sqlite"));
                if (db.open()) {
                    QSqlQuery q(sql, db);
                    while (q.next()) {
                        QStringList values;
                        for (int i = 0; i < 8; ++i)
                            values << (i == 6 ? QString::number(q.value(i).toDouble()) : q.value(i).toString());
                        r << values.join(QLatin1Char('|'));
                    }
                }
            }
            QSqlDatabase::removeDatabase(QStringLiteral("plan"));
            return r;
        };
        const QStringList before = rows();
        QCOMPARE(before.size(), 60);
        auto* plan = OpenPurchasePlan(form);
        QVERIFY(plan);
        TKvBrainStringGrid* grid = plan->Component->BrainGrid()->Grid();
        // The first item's cell of 12.03.2025, empty so far.
        QCOMPARE(grid->Cells(0, 10), QStringLiteral("12.03.2025"));
        QCOMPARE(grid->Cells(1, 10), QString());
        const QString item = grid->Cells(1, 0);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(9, 0)).center());
        QVERIFY2(QApplication::focusWidget() == grid,
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()));
        // The first key opens the cell's editor and goes into it, the next goes to the editor.
        for (char c : {'4', '2'})
            QTest::keyClick(QApplication::focusWidget(), c);
        // Enter closes the editor; the cell takes its text once the queued commit has run.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(grid->Cells(1, 10), QStringLiteral("42"));
        QTRY_VERIFY(QApplication::focusWidget() == grid);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(demo.Dialogs->Pending(), 0);
        const QStringList after = rows();
        QStringList added = after;
        for (const QString& row : before)
            QVERIFY2(added.removeOne(row), qPrintable(QStringLiteral("lost or changed: ") + row));
        QCOMPARE(added.size(), 1);
        const QStringList value = added.first().split(QLatin1Char('|'));
        QCOMPARE(value.at(2), item);
        QVERIFY(!value.at(0).isEmpty());
        QCOMPARE(value.at(0), value.at(1)); // the demo's group code is its name
        QCOMPARE(value.mid(4), (QStringList{"12.03.2025", "12.03.2025", "42", ""}));

        // Closed and opened again, the plan reads its records back by their names: the typed
        // quantity stands in its cell, and the table is as the save left it.
        QPointer<TPlanForm> closed(plan);
        plan->MdiFrame()->close();
        QTRY_VERIFY(!closed);
        plan = OpenPurchasePlan(form);
        QVERIFY(plan);
        grid = plan->Component->BrainGrid()->Grid();
        QCOMPARE(grid->Cells(0, 10), QStringLiteral("12.03.2025"));
        QCOMPARE(grid->Cells(1, 0), item);
        QCOMPARE(grid->Cells(1, 10), QStringLiteral("42"));
        QCOMPARE(rows(), after);
        QCOMPARE(demo.Dialogs->Pending(), 0);
    }

    // The purchase plan with the component's move and refresh commands on buttons of its own: the
    // user moves two quantities into their neighbours by keys and saves; "Обновить" (F11) then
    // shows the saved plan, not the records read when the window opened, and a second save writes
    // the same table again. A quantity changed in the table beside the program shows after the
    // window's reload (F5) and the next save keeps it.
    void purchasePlanSaveRefreshSave()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        {
            TKvIniFile ini(demo.Root + QStringLiteral("/config/parameters/purchase_plan.ini"));
            WriteButtonTable(ini, {{"Обновить", "REFRESH", "F5", "Inner.ReloadWindow", "", "10"},
                                   {"Сохранить", "PLAN_SAVE", "Ctrl+S", "Component.RunSaveData", "", "11"},
                                   {"Перенос влево", "PLAN_MOVE_LEFT", "Ctrl+Left", "Component.RunMoveLeft", "", "12"},
                                   {"Перенос внез", "PLAN_MOVE_DOWN", "Ctrl+Down", "Component.RunMoveDown", "", "13"},
                                   {"Обновить план", "GRID_REFRESH", "F11", "Component.RunRefresh", "", "14"}});
        }
        TMainForm* form = demo.Start(QString());
        QVERIFY(form);
        const QStringList before = PlanRows(demo.Root);
        QCOMPARE(before.size(), 60);
        auto* plan = OpenPurchasePlan(form);
        QVERIFY(plan);
        TKvBrainStringGrid* grid = plan->Component->BrainGrid()->Grid();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        auto key = [&](int AKey, Qt::KeyboardModifiers AModifiers = {}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(AKey), AModifiers);
        };
        auto clickCell = [&](int ACol, int ARow) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(ARow - 1, ACol - 1)).center());
            QTRY_VERIFY(QApplication::focusWidget() == grid);
        };
        auto shown = [&] { return PlanCells(grid); };
        const QString a = grid->Cells(1, 1), b = grid->Cells(1, 2), c = grid->Cells(1, 3), d = grid->Cells(2, 3);
        QVERIFY(!a.isEmpty() && !b.isEmpty() && !c.isEmpty() && !d.isEmpty());
        clickCell(1, 1);
        key(Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(grid->Cells(1, 1), QString());
        QCOMPARE(grid->Cells(1, 2), QString::number(a.toDouble() + b.toDouble()));
        clickCell(2, 3);
        key(Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(grid->Cells(2, 3), QString());
        QCOMPARE(grid->Cells(1, 3), QString::number(c.toDouble() + d.toDouble()));
        const QStringList moved = shown();
        key(Qt::Key_S, Qt::ControlModifier);
        const QStringList saved = PlanRows(demo.Root);
        QCOMPARE(saved.size(), 58);
        QCOMPARE(PlanTotal(saved), PlanTotal(before));

        key(Qt::Key_F11);
        QCOMPARE(shown(), moved);
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(PlanRows(demo.Root), saved);

        // Another user sets 66 on the first item's 06.03.2025.
        QCOMPARE(grid->Cells(0, 4), QStringLiteral("06.03.2025"));
        QVERIFY(grid->Cells(1, 4) != QStringLiteral("66"));
        QVERIFY(ChangeOrders(demo.Root, QStringLiteral("UPDATE PURCHASE_PLAN SET FACT = 66 WHERE ITEM = '%1' "
                                                       "AND PLAN_DATE = '06.03.2025'")
                                            .arg(grid->Cells(1, 0))));
        clickCell(1, 1);
        key(Qt::Key_F5);
        QTRY_COMPARE(grid->Cells(1, 4), QStringLiteral("66"));
        QTRY_VERIFY(QApplication::focusWidget() == grid);
        key(Qt::Key_S, Qt::ControlModifier);
        const QStringList last = PlanRows(demo.Root);
        QCOMPARE(last.size(), 58);
        QCOMPARE(last.filter(QStringLiteral("|06.03.2025|06.03.2025|66|")).size(), 1);
        QCOMPARE(demo.Dialogs->Pending(), 0);
    }

    // The window's rows chosen by a filter in the data sets' own language (a null compared with
    // "=", a text ending in "*" as its beginning), as a menu's or drill-down's link gives it: a save
    // replaces exactly the records the window shows, the saved ones stay in its rows with the
    // nulls they had, and saving again after a refresh writes nothing twice.
    void purchasePlanSaveKeepsTheWindowsFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("item");
        QTest::newRow("null") << "GRP = NULL" << "Без группы";
        QTest::newRow("beginning") << "GRP = 'Бум*'" << "Бумага А4, 500 листов";
    }
    void purchasePlanSaveKeepsTheWindowsFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, item);
        TDemo demo;
        QVERIFY(demo.Build());
        QVERIFY(ChangeOrders(demo.Root, QStringLiteral("INSERT INTO PURCHASE_PLAN VALUES "
                                                       "(NULL, NULL, 'Без группы', 'N1', '04.03.2025', '04.03.2025', 3, ''), "
                                                       "(NULL, NULL, 'Без группы', 'N1', '05.03.2025', '05.03.2025', 4, '')")));
        {
            TKvIniFile menu(demo.Root + QStringLiteral("/config/menu.ini"));
            const QString parameters = menu.ReadString(QStringLiteral("MAIN_MENU_11"), QStringLiteral("Parameter"), QString());
            QVERIFY(parameters.contains(QStringLiteral("PLAN_END")));
            menu.WriteString(QStringLiteral("MAIN_MENU_11"), QStringLiteral("Parameter"),
                             parameters + QStringLiteral("PLAN_ROWS<TAB_0015>FILTER<TAB_0015><TAB_0015><TAB_0015>=<TAB_0015>"
                                                         "<TAB_0015>ANYFILTER ") + filter + QStringLiteral("<TAB_0015>"));
            TKvIniFile ini(demo.Root + QStringLiteral("/config/parameters/purchase_plan.ini"));
            WriteButtonTable(ini, {{"Сохранить", "PLAN_SAVE", "Ctrl+S", "Component.RunSaveData", "", "11"},
                                   {"Обновить план", "GRID_REFRESH", "F11", "Component.RunRefresh", "", "14"}});
        }
        TMainForm* form = demo.Start(QString());
        QVERIFY(form);
        const QStringList before = PlanRows(demo.Root);
        QCOMPARE(before.size(), 62);
        auto* plan = OpenPurchasePlan(form);
        QVERIFY(plan);
        TKvBrainStringGrid* grid = plan->Component->BrainGrid()->Grid();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        auto shown = [&] { return PlanCells(grid); };
        int column = 0;
        for (int c = 1; c < grid->ColCount(); ++c)
            if (grid->Cells(c, 0) == item)
                column = c;
        QVERIFY(column > 0);
        QVERIFY(grid->ColCount() < 12); // the filter's rows only
        QVERIFY(!grid->Cells(column, 2).isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(1, column - 1)).center());
        QTRY_VERIFY(QApplication::focusWidget() == grid);
        const QStringList loaded = shown();
        for (int round = 0; round < 2; ++round) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(demo.Dialogs->Pending(), 0);
            const QStringList saved = PlanRows(demo.Root);
            QCOMPARE(saved.size(), before.size());
            QCOMPARE(PlanTotal(saved), PlanTotal(before));
            // The group the rows had: a null stays null.
            QCOMPARE(saved.filter(QStringLiteral("NULL|NULL|Без группы|N1|")).size(), 2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
            QCOMPARE(shown(), loaded);
        }
    }

    // A quantity typed into a cell and not yet confirmed by Enter: the save key ends the edit and
    // saves the typed quantity with the plan, as the grid shows it.
    void purchasePlanSaveEndsTheEdit()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start(QString());
        QVERIFY(form);
        auto* plan = OpenPurchasePlan(form);
        QVERIFY(plan);
        TKvBrainStringGrid* grid = plan->Component->BrainGrid()->Grid();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(grid->Cells(0, 10), QStringLiteral("12.03.2025"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(9, 0)).center());
        QTRY_VERIFY(QApplication::focusWidget() == grid);
        for (char c : {'4', '2'})
            QTest::keyClick(QApplication::focusWidget(), c);
        QVERIFY(QApplication::focusWidget() != grid); // the cell's editor
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(grid->Cells(1, 10), QStringLiteral("42"));
        QCOMPARE(PlanRows(demo.Root).filter(QStringLiteral("|12.03.2025|12.03.2025|42|")).size(), 1);
        QCOMPARE(demo.Dialogs->Pending(), 0);
    }

    // The purchase plan's group captions stand exactly over the columns the grid shows: when the
    // user goes with End to the last column (the grid scrolled to its right end, its left column
    // partly out of sight) and when he widens a column by dragging its border.
    void purchasePlanGroupStripFollowsTheColumns()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start(QString());
        QVERIFY(form);
        auto* plan = OpenPurchasePlan(form);
        QVERIFY(plan);
        TKvBrainGrid* brain = plan->Component->BrainGrid();
        TKvBrainStringGrid* grid = brain->Grid();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        // Where the strip should show each group: over its columns inside the grid's view.
        auto check = [&]() -> QString {
            const int origin = brain->FirstGroupCell()->width();
            const int right = origin + grid->viewport()->width();
            QMap<QString, QPair<int, int>> spans;
            for (int c = 1; c < grid->ColCount(); ++c) {
                const int start = origin + grid->columnViewportPosition(c - 1);
                const int end = start + grid->columnWidth(c - 1);
                if (end <= origin || start >= right)
                    continue;
                const QString group = brain->ColumnItem(c)->Parent->Caption;
                auto it = spans.find(group);
                if (it == spans.end())
                    spans.insert(group, {std::max(start, origin), end});
                else
                    it->second = end;
            }
            QStringList wrong;
            for (TKvBrainGroupCell* g : brain->GroupCells()) {
                const bool shown = g->isVisible() && g->width() > 0;
                if (shown != spans.contains(g->Caption()) ||
                    (shown && QPair<int, int>(g->x(), g->x() + g->width()) != spans.value(g->Caption())))
                    wrong << QStringLiteral("%1 at %2..%3").arg(g->Caption()).arg(g->x()).arg(g->x() + g->width());
            }
            return wrong.join(QStringLiteral("; "));
        };
        QCOMPARE(check(), QString());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        QTRY_VERIFY(QApplication::focusWidget() == grid);
        QTest::keyClick(grid, Qt::Key_End);
        QTRY_COMPARE(grid->currentColumn(), grid->columnCount() - 1);
        QVERIFY(grid->horizontalScrollBar()->value() > 0);
        QTRY_COMPARE(check(), QString());
        Shot(plan->MdiFrame(), QStringLiteral("plan-right-end"));
        // The border between the last two columns, dragged 40 pixels to the right.
        QHeaderView* header = grid->horizontalHeader();
        const int last = grid->columnCount() - 1;
        const int border = header->sectionViewportPosition(last - 1) + header->sectionSize(last - 1) - 1;
        const int before = header->sectionSize(last - 1);
        const QPoint at(border, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(header->viewport(), at + QPoint(20, 0));
        QTest::mouseMove(header->viewport(), at + QPoint(40, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, at + QPoint(40, 0));
        QTRY_VERIFY(header->sectionSize(last - 1) > before);
        QTRY_COMPARE(check(), QString());
        QCOMPARE(demo.Dialogs->Pending(), 0);
    }

    // With the admin window open (changes saved), the cube, chart and plan windows write their button
    // tables back on closing in the seven columns of their own, without the grid window's
    // "Parameters"; the cube and chart keep a ".~ini" copy of the file first, the plan none.
    // With the admin window open (changes saved), the cube, chart and plan windows closed without a
    // change leave their files as they were, with no copy; a button added and confirmed with "Да"
    // is written back in the seven columns of their own, without the grid window's "Parameters",
    // after a ".~ini" copy of the file (the cube and chart; the plan makes none).
    void containerWindowsWriteTheirButtonTables_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("backup");
        QTest::newRow("cube") << QStringLiteral("Куб продаж") << 21 << QStringLiteral("sales_cube") << true;
        QTest::newRow("chart") << QStringLiteral("Продажи по датам") << 20 << QStringLiteral("sales_chart") << true;
        QTest::newRow("plan") << QStringLiteral("План закупок") << 22 << QStringLiteral("purchase_plan") << false;
    }
    void containerWindowsWriteTheirButtonTables()
    {
        QFETCH(QString, item);
        QFETCH(int, code);
        QFETCH(QString, file);
        QFETCH(bool, backup);
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start(QString());
        QVERIFY(form);
        const QString path = demo.Root + QStringLiteral("/config/parameters/") + file + QStringLiteral(".ini");
        const QString copy = demo.Root + QStringLiteral("/config/parameters/") + file + QStringLiteral(".~ini");
        // The rows of the button table as the settings file reads them, and whether any row holds
        // a "Parameters" key.
        const QStringList columns{"Caption", "PicName", "HotKey", "ProcName", "Type", "Code", "Description"};
        auto buttonRows = [&](bool* AParameters) {
            const TKvIniFile ini(path);
            QStringList rows;
            const int count = ini.ReadInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), 0);
            for (int i = 0; i < count; ++i) {
                const QString section = QStringLiteral("BUTTONS_%1").arg(i);
                QStringList values;
                for (const QString& c : columns)
                    values << ini.ReadString(section, c, QString());
                rows << values.join(QLatin1Char('|'));
                if (ini.ValueExists(section, QStringLiteral("Parameters")))
                    *AParameters = true;
            }
            return rows;
        };
        bool had = false;
        const QStringList before = buttonRows(&had);
        QVERIFY(!before.isEmpty());
        const QByteArray bytes = FileBytes(path);
        form->actAdminWnd->trigger();
        for (const bool change : {false, true}) {
            MenuAction(form->menuBar(), QStringLiteral("Анализ"), item)->trigger();
            auto* window = qobject_cast<TKvContainerWindow*>(form->FindWindow(code));
            QVERIFY(window);
            if (change) {
                TKvButtonsConfig* editor = window->KvButtonsConfig1;
                editor->MainTree()->setCurrentItem(editor->MainTree()->topLevelItem(editor->MainTree()->topLevelItemCount() - 1));
                editor->ExecuteAddButton();
                demo.Dialogs->ExpectMessage(QStringLiteral("Сохранить настройку кнопок?"), mrYes);
                // The plan's settings as their editor leaves them: they go into the file too.
                if (auto* plan = qobject_cast<TPlanForm*>(window))
                    plan->Component->BrainTree()->DaysPerWeek = 6;
            }
            QPointer<TKvContainerWindow> closed(window);
            window->MdiFrame()->close();
            QTRY_VERIFY(!closed);
            QCOMPARE(demo.Dialogs->Pending(), 0);
            if (!change) {
                // Nothing was changed: the file is as it was, the plan's own settings too, and no
                // copy of it was made.
                QCOMPARE(FileBytes(path), bytes);
                bool left = false;
                QCOMPARE(buttonRows(&left), before);
                QCOMPARE(left, had);
                QVERIFY(!QFile::exists(copy));
                continue;
            }
            // Every row as before and the new one, and no "Parameters" key left.
            bool left = false;
            const QStringList after = buttonRows(&left);
            QCOMPARE(after.mid(0, before.size()), before);
            QCOMPARE(after.size(), before.size() + 1);
            QVERIFY(!left);
            if (code == 22) {
                const TKvIniFile ini(path);
                QCOMPARE(ini.ReadInteger(QStringLiteral("COMPONENT"), QStringLiteral("DAYSPERWEEK"), 0), 6);
                // The report folder goes into the shared file in the form every workstation
                // resolves, not as this machine's path.
                QCOMPARE(ini.ReadString(QStringLiteral("COMPONENT"), QStringLiteral("RTF__GLOBAL_PATH"), QString()),
                         QStringLiteral("%REMOTE_PATH%parameters\\reports"));
            }
            QCOMPARE(QFile::exists(copy), backup);
            if (backup)
                QCOMPARE(FileBytes(copy), bytes);
        }
    }

    // With the profile's grid font (DejaVu Serif 14) a grid opens with its columns as wide as
    // their characters in that font and keeps every width through F5; a border the user drags
    // moves that column only, stays where it was left through F5 and comes back there when the
    // window is opened again. The customers' grid, the orders and their lines.
    void columnWidthsFollowTheGridsFont_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("grid");
        QTest::newRow("customers") << QStringLiteral("Справочники") << QStringLiteral("Клиенты") << 1
                                   << QStringLiteral("Component");
        QTest::newRow("orders") << QStringLiteral("Документы") << QStringLiteral("Заказы") << 10
                                << QStringLiteral("Component");
        QTest::newRow("order lines") << QStringLiteral("Документы") << QStringLiteral("Заказы") << 10
                                     << QStringLiteral("DetailDataView");
    }
    void columnWidthsFollowTheGridsFont()
    {
        QFETCH(QString, group);
        QFETCH(QString, item);
        QFETCH(int, code);
        QFETCH(QString, grid);
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start(QString());
        QVERIFY(form);
        TFont font;
        font.Name = QStringLiteral("DejaVu Serif");
        font.Size = 14;
        form->Profile()->GridFont = font;
        QPointer<TKvWindow> window;
        auto open = [&] {
            if (TKvWindow* old = form->FindWindow(code)) {
                QPointer<TKvWindow> closing(old);
                old->MdiFrame()->close();
                QTRY_VERIFY(!closing);
            }
            MenuAction(form->menuBar(), group, item)->trigger();
            window = form->FindWindow(code);
            QVERIFY(window);
            window->MdiFrame()->showMaximized();
            QCoreApplication::processEvents();
        };
        auto shown = [&]() -> TKvDBWeelGrid* { return KvChild<TKvDBGrid>(window, qPrintable(grid))->DBGrid; };
        auto refresh = [&] {
            TKvDBWeelGrid* master = KvChild<TKvDBGrid>(window, "Component")->DBGrid;
            QTest::mouseClick(master->viewport(), Qt::LeftButton, {}, master->visualRect(master->model()->index(0, 0)).center());
            QTRY_VERIFY(master->hasFocus());
            QTest::keyClick(master, Qt::Key_F5);
            QCoreApplication::processEvents();
        };
        open();
        QVERIFY(window);
        QTRY_VERIFY(shown()->isVisible() && shown()->model()->rowCount() > 0);
        QCOMPARE(shown()->font().family(), QStringLiteral("DejaVu Serif"));
        const QList<int> opened = ShownWidths(shown());
        QVERIFY(opened.size() >= 3);
        // Each column at least as wide as its characters in the grid's font.
        for (int c = 0; c < opened.size(); ++c) {
            const TColumn* column = shown()->Model()->ColumnAt(c);
            TField* field = shown()->Model()->FieldAt(c);
            const int chars = qBound(1, column ? column->CharWidth(shown()->DataSet()) : field->DisplayWidth(), 80);
            QVERIFY2(opened.at(c) >= GridCharsToPixels(chars, shown()->font()),
                     qPrintable(QStringLiteral("column %1: %2 for %3 characters").arg(c).arg(opened.at(c)).arg(chars)));
        }
        refresh();
        QCOMPARE(ShownWidths(shown()), opened);
        // The second column's border dragged 37 pixels to the right.
        DragBorder(shown(), 1, 37);
        const QList<int> dragged = ShownWidths(shown());
        QVERIFY2(dragged.at(1) >= opened.at(1) + 30, qPrintable(QStringLiteral("%1 from %2").arg(dragged.at(1)).arg(opened.at(1))));
        for (int c = 0; c < opened.size(); ++c)
            if (c != 1)
                QCOMPARE(dragged.at(c), opened.at(c));
        refresh();
        QCOMPARE(ShownWidths(shown()), dragged);
        // A sort chosen from the grid's "Сортировка" lays the columns out again from the layout
        // it keeps: the widths stay too.
        TKvDBGrid* component = KvChild<TKvDBGrid>(window, qPrintable(grid));
        QToolButton* sort = nullptr;
        for (int i = 0; i < component->Bill.Count(); ++i)
            if (component->Bill.Items(i)->Caption == QStringLiteral("Сортировка"))
                sort = component->Bill.Items(i)->ToolButton;
        QVERIFY(sort && sort->menu());
        QString sorted;
        QTimer::singleShot(200, [&sorted] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // The first column's entry after the line.
            const QList<QAction*> entries = menu->actions();
            for (int i = 0; i + 1 < entries.size(); ++i)
                if (entries.at(i)->isSeparator()) {
                    sorted = entries.at(i + 1)->text();
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entries.at(i + 1)).center());
                    return;
                }
            menu->close();
        });
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(sort->width() - 4, sort->height() / 2));
        QTRY_VERIFY(!sorted.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(ShownWidths(shown()), dragged);
        // Opened again: the layout kept in characters of the grid's font, the dragged border
        // within half a character of where it was left.
        open();
        QTRY_VERIFY(shown()->isVisible() && shown()->model()->rowCount() > 0);
        const QList<int> again = ShownWidths(shown());
        const int half = shown()->fontMetrics().horizontalAdvance(QLatin1Char('0')) / 2 + 1;
        QCOMPARE(again.size(), dragged.size());
        for (int c = 0; c < again.size(); ++c)
            QVERIFY2(qAbs(again.at(c) - dragged.at(c)) <= (c == 1 ? half : 0),
                     qPrintable(QStringLiteral("column %1: %2 after %3").arg(c).arg(again.at(c)).arg(dragged.at(c))));
        QCOMPARE(demo.Dialogs->Pending(), 0);
    }

    // The customers' "Отбор": the "-" the window file lists among the named filters is the list's
    // line, never an entry; the button part steps over it from the filter before it to the one
    // after it, which takes the check mark and leaves its customers.
    void namedFiltersKeepTheirLine()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start(QString());
        QVERIFY(form);
        MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты"))->trigger();
        TKvWindow* window = form->FindWindow(1);
        QVERIFY(window);
        window->MdiFrame()->showMaximized();
        auto* grid = KvChild<TKvDBGrid>(window, "Component");
        QToolButton* filters = nullptr;
        for (int i = 0; i < grid->Bill.Count(); ++i)
            if (grid->Bill.Items(i)->Caption == QStringLiteral("Отбор"))
                filters = grid->Bill.Items(i)->ToolButton;
        QVERIFY(filters && filters->menu());
        const QString line = QStringLiteral("(линия)");
        QStringList entries;
        bool picked = false;
        QTimer::singleShot(200, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                entries << (a->isSeparator() ? line : a->text());
            for (QAction* a : menu->actions())
                if (a->text() == QStringLiteral("Урал и Поволжье")) {
                    picked = true;
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            menu->close();
        });
        QTest::mouseClick(filters, Qt::LeftButton, {}, QPoint(filters->width() - 4, filters->height() / 2));
        QTRY_VERIFY(picked);
        QCoreApplication::processEvents();
        QCOMPARE(entries, (QStringList{QStringLiteral("Без фильтра"), line, QStringLiteral("Северо-Запад"),
                                       QStringLiteral("Центр"), QStringLiteral("Урал и Поволжье"), line,
                                       QStringLiteral("Без почты")}));
        auto checked = [filters] {
            for (QAction* a : filters->menu()->actions())
                if (a->isChecked())
                    return a->text();
            return QString();
        };
        QTRY_COMPARE(checked(), QStringLiteral("Урал и Поволжье"));
        const int urals = grid->DBGrid->model()->rowCount();
        QTest::mouseClick(filters, Qt::LeftButton, {}, QPoint(6, filters->height() / 2));
        QTRY_COMPARE(checked(), QStringLiteral("Без почты"));
        // "Без почты" is a filter of its own: not the whole list an empty filter would leave.
        const int all = SqliteRows(demo.Root + QStringLiteral("/data/orders.sqlite"),
                                   QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS")).value(0).toInt();
        QVERIFY(urals > 0);
        QVERIFY2(grid->DBGrid->model()->rowCount() < all,
                 qPrintable(QStringLiteral("%1 of %2").arg(grid->DBGrid->model()->rowCount()).arg(all)));
    }

    // In admin mode the lines' button editor offers the lines' own timer: "Таймер кнопок
    // подчинённой таблицы" opens "Настройка таймера" over the lines' buttons, not the orders'.
    void detailTimerIsSetUpFromTheLines()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start();
        QVERIFY(form);
        form->actAdminWnd->trigger();
        QVERIFY(form->AdminMode());
        MenuAction(form->menuBar(), QStringLiteral("Документы"), QStringLiteral("Заказы"))->trigger();
        TKvWindow* window = form->FindWindow(10);
        QVERIFY(window);
        window->MdiFrame()->showMaximized();
        QCoreApplication::processEvents();
        auto* editor = KvChild<TKvButtonsConfig>(window, "ButtonsConfigDetailData");
        QToolButton* button = nullptr;
        for (QToolButton* b : editor->findChildren<QToolButton*>(QStringLiteral("ComponentsToolButton")))
            if (b->menu())
                button = b;
        QVERIFY(button);
        const QString caption = QStringLiteral("Таймер кнопок подчинённой таблицы");
        QStringList offered, functions;
        demo.Dialogs->ExpectModal(QStringLiteral("FormKvButtonsTimerConfig"), [&functions](QDialog* d) {
            auto* box = KvChild<QComboBox>(d, "cbButtons");
            for (int i = 0; i < box->count(); ++i)
                functions << box->itemText(i);
            return int(mrCancel);
        });
        QTimer::singleShot(200, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                offered << a->text();
            for (QAction* a : menu->actions())
                if (a->text() == caption) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            menu->close();
        });
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
        QTRY_VERIFY(!offered.isEmpty());
        QVERIFY2(offered.contains(caption), qPrintable(offered.join(QLatin1Char('|'))));
        QTRY_COMPARE(demo.Dialogs->Pending(), 0);
        // The lines' buttons ("Поиск" among them), without the orders' own "Обновить" and "Фильтр".
        QVERIFY2(functions.contains(QStringLiteral("Поиск")) && !functions.contains(QStringLiteral("Обновить")) &&
                     !functions.contains(QStringLiteral("Фильтр")),
                 qPrintable(functions.join(QLatin1Char('|'))));
    }

    // The customers in admin mode: after a change, "Применить" of the button editor builds the
    // commands again, and "Отбор" keeps the list of the source's named filters it opened with.
    void applyKeepsTheNamedFilters()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start(QString());
        QVERIFY(form);
        form->actAdminWnd->trigger();
        QVERIFY(form->AdminMode());
        MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты"))->trigger();
        auto* window = qobject_cast<TGridForm*>(form->FindWindow(1));
        QVERIFY(window);
        auto* grid = KvChild<TKvDBGrid>(window, "Component");
        auto items = [grid] {
            for (int i = 0; i < grid->Bill.Count(); ++i)
                if (grid->Bill.Items(i)->Caption == QStringLiteral("Отбор"))
                    return grid->Bill.Items(i)->SubMenuStr;
            return QStringLiteral("no button");
        };
        const QString before = items();
        QVERIFY2(before.startsWith(QStringLiteral("Без фильтра;-;Северо-Запад")), qPrintable(before));
        auto* editor = window->findChild<TKvButtonsConfig*>(QStringLiteral("KvButtonsConfig1"));
        QVERIFY(editor && editor->isVisible());
        QTreeWidget* tree = editor->MainTree();
        QTreeWidgetItem* last = tree->topLevelItem(tree->topLevelItemCount() - 1);
        tree->scrollToItem(last);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(last).center());
        QCOMPARE(tree->currentItem(), last);
        auto toolButton = [editor](const char* AAction) {
            return qobject_cast<QToolButton*>(
                editor->MainToolBar()->widgetForAction(editor->Action(QString::fromLatin1(AAction))));
        };
        QToolButton* delimiter = toolButton("ActionAddDelimiter");
        QVERIFY(delimiter && delimiter->isEnabled());
        QTest::mouseClick(delimiter, Qt::LeftButton);
        QVERIFY(editor->Changed());
        QToolButton* apply = toolButton("ActionBuildButtons");
        QVERIFY(apply && apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(!editor->Changed());
        QCOMPARE(items(), before);
        QPointer<TGridForm> closed(window);
        window->MdiFrame()->close();
        QTRY_VERIFY(!closed);
    }

    // The orders (a master-detail window, open from the start) closed in admin mode without a
    // change leave their window file as it was, with no copy.
    void masterDetailClosedUnchangedInAdminMode()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start(QString());
        QVERIFY(form);
        const QString path = demo.Root + QStringLiteral("/config/parameters/orders.ini");
        const QByteArray bytes = FileBytes(path);
        form->actAdminWnd->trigger();
        QVERIFY(form->AdminMode());
        TKvWindow* window = form->FindWindow(10);
        if (!window) {
            MenuAction(form->menuBar(), QStringLiteral("Документы"), QStringLiteral("Заказы"))->trigger();
            window = form->FindWindow(10);
        }
        QVERIFY(window);
        QPointer<TKvWindow> closed(window);
        window->MdiFrame()->close();
        QTRY_VERIFY(!closed);
        QCOMPARE(demo.Dialogs->Pending(), 0);
        QCOMPARE(FileBytes(path), bytes);
        QVERIFY(!QFile::exists(demo.Root + QStringLiteral("/config/parameters/orders.~ini")));
    }

    // The orders' button edit answered "Да" at the program's end while their window file cannot be
    // written (immutable): told before anything closes, "Нет" keeps the program open with every
    // window and the edit; once the file can be written, the next end writes it.
    void masterDetailEditKeptWhenItsFileCannotBeWrittenAtTheEnd()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start(QString());
        QVERIFY(form);
        const QString path = demo.Root + QStringLiteral("/config/parameters/orders.ini");
        const int buttons = TKvIniFile(path).ReadInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), 0);
        form->actAdminWnd->trigger();
        QVERIFY(form->AdminMode());
        // Chosen from the menu, the orders come forward (or open) with their button editors.
        MenuAction(form->menuBar(), QStringLiteral("Документы"), QStringLiteral("Заказы"))->trigger();
        QPointer<TKvWindow> window = form->FindWindow(10);
        QVERIFY(window);
        auto* editor = window->findChild<TKvButtonsConfig*>(QStringLiteral("ButtonsConfigComponent"));
        QTRY_VERIFY(editor && editor->isVisible() && editor->Active());
        QTreeWidget* tree = editor->MainTree();
        QTreeWidgetItem* last = tree->topLevelItem(tree->topLevelItemCount() - 1);
        tree->scrollToItem(last);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(last).center());
        auto* delimiter = qobject_cast<QToolButton*>(
            editor->MainToolBar()->widgetForAction(editor->Action(QStringLiteral("ActionAddDelimiter"))));
        QVERIFY(delimiter);
        QTest::mouseClick(delimiter, Qt::LeftButton);
        QVERIFY(editor->Changed());
        const QByteArray bytes = FileBytes(path);
        const auto chattr = [&](const char* AFlag) {
            return QProcess::execute(QStringLiteral("chattr"), {QString::fromLatin1(AFlag), path}) == 0;
        };
        if (!chattr("+i"))
            QSKIP("this system lets no file be made immutable to the test");
        auto unlock = qScopeGuard([&] { chattr("-i"); });

        demo.Dialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        demo.Dialogs->ExpectMessage(QStringLiteral("Сохранить настройку кнопок?"), mrYes);
        demo.Dialogs->ExpectMessage(QStringLiteral("Закрыть окно без сохранения настроек?"), mrNo);
        QVERIFY(!form->close());
        QCOMPARE(demo.Dialogs->Pending(), 0);
        QVERIFY(form->isVisible());
        QVERIFY(window && !window->Released() && window->IsMdiChild());
        QVERIFY(form->FindWindow(KvAdminWindowId));
        QCOMPARE(FileBytes(path), bytes);
        // The edit is still there, applied.
        QCOMPARE(editor->MainTree()->topLevelItemCount(), buttons + 1);
        QVERIFY(!editor->Changed());

        unlock.dismiss();
        QVERIFY(chattr("-i"));
        demo.Dialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(form->close());
        QCOMPARE(demo.Dialogs->Pending(), 0);
        delete form;
        demo.Form = nullptr;
        QCOMPARE(TKvIniFile(path).ReadInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), 0), buttons + 1);
    }

    // "Крупные заказы" in admin mode: an added button refused with "Нет" to "Сохранить настройку
    // кнопок?" leaves the window file as it was (no timer section of defaults, no copy); "Да"
    // writes the button and keeps the copy of the file before it, still without a timer section.
    void closingInAdminModeWritesOnlyWhatWasConfirmed()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start(QString());
        QVERIFY(form);
        const QString path = demo.Root + QStringLiteral("/config/parameters/big_orders.ini");
        const QString copy = demo.Root + QStringLiteral("/config/parameters/big_orders.~ini");
        const QByteArray bytes = FileBytes(path);
        QVERIFY(!bytes.contains("[KV_TIMER]"));
        form->actAdminWnd->trigger();
        QVERIFY(form->AdminMode());
        for (const TModalResult answer : {mrNo, mrYes}) {
            demo.Dialogs->ExpectModal(QStringLiteral("DataInputWindow"), [](QDialog* d) { return ClickPanelOk(d); });
            MenuAction(form->menuBar(), QStringLiteral("Документы"), QStringLiteral("Крупные заказы"))->trigger();
            auto* window = qobject_cast<TKvWindow*>(form->FindWindow(13));
            QVERIFY(window);
            auto* editor = window->findChild<TKvButtonsConfig*>(QStringLiteral("KvButtonsConfig1"));
            QVERIFY(editor && editor->Active());
            editor->MainTree()->setCurrentItem(editor->MainTree()->topLevelItem(0));
            editor->ExecuteAddButton();
            QVERIFY(editor->Changed());
            QPointer<TKvWindow> closed(window);
            demo.Dialogs->ExpectMessage(QStringLiteral("Сохранить настройку кнопок?"), answer);
            window->MdiFrame()->close();
            QTRY_VERIFY(!closed);
            QCOMPARE(demo.Dialogs->Pending(), 0);
            const QByteArray now = FileBytes(path);
            QVERIFY(!now.contains("[KV_TIMER]"));
            if (answer == mrNo) {
                QCOMPARE(now, bytes);
                QVERIFY(!QFile::exists(copy));
            } else {
                const TKvIniFile ini(path);
                QCOMPARE(ini.ReadInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), 0), 15);
                QCOMPARE(FileBytes(copy), bytes);
            }
        }
    }

    // The administrator, with the admin window open, changes to the manager: the admin window
    // closes, the quick panel shows the manager's items instead of the administrator's, and each
    // of its buttons opens its window.
    void changeOfUserClosesTheAdminWindowAndSwapsTheQuickPanel()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        {
            // The administrator's quick panel holds the purchase plan, which the manager may not open.
            TKvIniFile ini(demo.Workstation());
            const QString s = QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG");
            ini.WriteInteger(s, QStringLiteral("COUNT"), 2);
            ini.WriteInteger(s, QStringLiteral("ITEM_CODE_0"), 22);
            ini.WriteInteger(s, QStringLiteral("ITEM_CODE_1"), 21);
            ini.UpdateFile();
        }
        TMainForm* form = demo.Start();
        QVERIFY(form);
        auto codes = [form]() {
            QList<int> result;
            for (QAction* a : form->QuickPanel()->Buttons())
                if (!form->QuickPanel()->IsActionButton(a) && !a->isSeparator())
                    result << TKvQuickPanel::ButtonCode(a);
            return result;
        };
        QCOMPARE(codes(), QList<int>({22, 21}));
        form->actAdminWnd->trigger();
        QVERIFY(form->AdminMode());
        demo.Dialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog* d) {
            auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
            const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("manager"), Qt::MatchExactly);
            if (found.isEmpty())
                return int(mrCancel);
            tree->setCurrentItem(found.first());
            return int(mrOk);
        });
        // The manager's buttons load with their progress on the status bar (22 windows: shown at
        // the 10th and the 20th).
        auto* bar = form->StatusBar()->findChild<QProgressBar*>();
        QVERIFY(bar);
        QStringList progress;
        const auto watch = connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
            QStringList captions;
            for (const QLabel* label : form->StatusBar()->findChildren<QLabel*>())
                if (label->text().startsWith(QStringLiteral("Загрузка меню")))
                    captions << label->text();
            progress << QStringLiteral("%1/%2 %3").arg(value).arg(bar->maximum()).arg(captions.join(QLatin1Char('|')));
        });
        form->actChangeUser->trigger();
        disconnect(watch);
        QVERIFY2(progress.filter(QStringLiteral("10/22")).size() == 1
                     && progress.contains(QStringLiteral("20/22 Загрузка меню")),
                 qPrintable(progress.join(QStringLiteral(", "))));
        QCOMPARE(demo.Dialogs->Pending(), 0);
        QCOMPARE(gUlvoApp->Security()->UserCaption(), QStringLiteral("manager"));
        QVERIFY(!form->AdminMode());
        QStringList captions;
        for (TKvWindow* w : form->MdiChildren())
            captions << w->Caption();
        QVERIFY2(!captions.contains(QStringLiteral("Администрирование")), qPrintable(captions.join(", ")));
        QCOMPARE(codes(), QList<int>({10, 1, 2}));
        // The manager presses every button of the bar: each opens its window, no message.
        form->QuickPanel()->show();
        for (QAction* a : form->QuickPanel()->Buttons()) {
            if (form->QuickPanel()->IsActionButton(a) || a->isSeparator())
                continue;
            QWidget* button = form->QuickPanel()->widgetForAction(a);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY2(form->FindWindow(TKvQuickPanel::ButtonCode(a)), qPrintable(a->text()));
        }
        Shot(form, QStringLiteral("changed-user"));
        // The administrator's own bar was kept for the next time.
        TKvIniFile ini(demo.Workstation());
        QCOMPARE(ini.ReadInteger(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("ITEM_CODE_0"), -1), 22);
    }

    // A user starts and ends the program five times without changing the quick panel: the stored
    // panel stays as it was, the entries this user may not run now (the purchase plan for the
    // manager) included.
    void quickPanelStoredAlikeAtEveryExit_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("administrator") << QString() << QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG")
                                       << QList<int>({10, -1, 1, 2, 22, -1});
        QTest::newRow("manager") << QStringLiteral("manager") << QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG1")
                                 << QList<int>({10, -1, 1, 2, -1});
    }
    void quickPanelStoredAlikeAtEveryExit()
    {
        QFETCH(QString, user);
        QFETCH(QString, section);
        QFETCH(QList<int>, shown);
        TDemo demo;
        QVERIFY(demo.Build());
        {
            TKvIniFile ini(demo.Workstation());
            ini.WriteInteger(section, QStringLiteral("COUNT"), 5);
            ini.WriteInteger(section, QStringLiteral("ITEM_CODE_4"), 22);
            ini.UpdateFile();
        }
        auto panel = [&demo, &section] {
            const TKvIniFile ini(demo.Workstation());
            QStringList keys;
            // The panel's own keys: the user's profile shares the administrator's section.
            static const QRegularExpression own(
                QStringLiteral("^(APP_QUICK_PANEL_LAYOUT|COUNT|ITEM_CODE_\\d+|PIC_NAME_\\d+|DOCKABLE)$"));
            for (const QString& key : ini.ReadSection(section))
                if (own.match(key).hasMatch())
                    keys << key + QLatin1Char('=') + ini.ReadString(section, key, QString());
            return keys;
        };
        const QStringList before = panel();
        for (int run = 0; run < 5; ++run) {
            TMainForm* form = demo.Start(user);
            QVERIFY(form);
            QList<int> codes;
            for (QAction* a : form->QuickPanel()->Buttons())
                if (!form->QuickPanel()->IsActionButton(a))
                    codes << TKvQuickPanel::ButtonCode(a);
            QCOMPARE(codes, shown);
            demo.Dialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
            form->close();
            delete form;
            demo.Form = nullptr;
            delete gUlvoApp;
            gUlvoApp = nullptr;
            QCOMPARE(panel(), before);
        }
    }

    // "Свободное место" of the status bar is the free room of the disk the audit log is written
    // to: a log folder on a disk of its own (a memory file system) shows that disk's room.
    void freeSpaceOfTheLogDisk()
    {
        const QStorageInfo memory(QStringLiteral("/dev/shm"));
        if (!memory.isValid() || memory.rootPath() == QStorageInfo(gRoot).rootPath())
            QSKIP("no disk of its own for the log folder");
        QTemporaryDir logs(QStringLiteral("/dev/shm/kvlog-XXXXXX"));
        QVERIFY(logs.isValid());
        TDemo demo;
        QVERIFY(demo.Build());
        {
            TKvIniFile remote(demo.Root + QStringLiteral("/config/remote.ini"));
            remote.WriteString(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("LOGFILE_PATH"),
                               logs.path() + QLatin1Char('/'));
            remote.UpdateFile();
        }
        TMainForm* form = demo.Start();
        QVERIFY(form);
        QString shown;
        for (const QLabel* label : form->statusBar()->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Свободное место: ")))
                shown = label->text();
        QVERIFY2(shown.endsWith(QStringLiteral(" Mb")), qPrintable(shown));
        const qint64 number = shown.mid(17).chopped(3).toLongLong();
        const qint64 room = qRound64(double(QStorageInfo(logs.path()).bytesAvailable()) / 1048576.0);
        QVERIFY2(qAbs(number - room) <= 2, qPrintable(QStringLiteral("%1, the log disk has %2 Mb").arg(shown).arg(room)));
    }

    // The change of user offers the users and then "administrator", the list standing on the
    // first entry when the present user is none of the users. It is the administrator's alone:
    // working as the viewer, the command is gone from the quick panel (and the main pop-up menu),
    // and run all the same it asks nothing and the viewer stays. The viewer's admin window is blocked
    // without a computer's name: none holds the configuration.
    void changeOfUserIsTheAdministrators()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start();
        QVERIFY(form);
        form->QuickPanel()->show();
        QStringList preselected, offered;
        demo.Dialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [&](QDialog* d) {
            auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
            preselected << (tree->currentItem() ? tree->currentItem()->text(0) : QString());
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                offered << tree->topLevelItem(i)->text(0);
            const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("viewer"), Qt::MatchExactly);
            if (found.isEmpty())
                return int(mrCancel);
            tree->setCurrentItem(found.first());
            return int(mrOk);
        });
        auto* button = qobject_cast<QToolButton*>(form->QuickPanel()->widgetForAction(form->actChangeUser));
        QVERIFY(button && button->isVisibleTo(form->QuickPanel()));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(demo.Dialogs->Pending(), 0);
        QVERIFY2(!offered.isEmpty() && offered.last() == QStringLiteral("administrator"), qPrintable(offered.join(", ")));
        QCOMPARE(preselected, QStringList{offered.first()});
        QCOMPARE(gUlvoApp->Security()->UserCaption(), QStringLiteral("viewer"));

        QVERIFY(!form->actChangeUser->isVisible());
        QVERIFY(!button->isVisibleTo(form->QuickPanel()));
        // Its key or a script runs it all the same: no list of users, and the viewer stays.
        const int shown = int(demo.Dialogs->Shown().size());
        form->actChangeUser->trigger();
        QCOMPARE(int(demo.Dialogs->Shown().size()), shown);
        QCOMPARE(gUlvoApp->Security()->UserCaption(), QStringLiteral("viewer"));
        QVERIFY(!gUlvoApp->Security()->IsAdminUser());

        form->actAdminWnd->trigger();
        auto* admin = qobject_cast<TAdminForm*>(form->FindWindow(KvAdminWindowId));
        QVERIFY(admin);
        QVERIFY(admin->KvMenuConfig1->Blocked());
        QCOMPARE(admin->KvMenuConfig1->WarningLabel()->text(), QStringLiteral("Конфигурирование заблокировано с компьютера "));
        form->actAdminWnd->trigger();
        QVERIFY(!form->AdminMode());
    }

    // The roles store held by another program (an exclusive transaction of another connection):
    // the change from the administrator to the manager fails with one message and leaves the
    // administrator with the administrator's menu, rights and command; the profile's OK afterwards,
    // the store free again, builds that same menu.
    void changeOfUserOverAHeldRolesStore()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start();
        QVERIFY(form);
        const auto menu = [form] {
            QStringList items;
            for (QAction* group : form->menuBar()->actions())
                if (group->menu())
                    for (QAction* item : group->menu()->actions())
                        items << group->text() + QStringLiteral(" - ") + item->text();
            return items;
        };
        const QStringList before = menu();
        QVERIFY(before.contains(QStringLiteral("Анализ - План закупок")));
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(demo.Root + QStringLiteral("/config/roles.mdb"));
            QVERIFY(holder.open());
            QSqlQuery hold(holder);
            QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            demo.Dialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog* d) {
                auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
                const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("manager"), Qt::MatchExactly);
                if (found.isEmpty())
                    return int(mrCancel);
                tree->setCurrentItem(found.first());
                return int(mrOk);
            });
            demo.Dialogs->ExpectMessage(QStringLiteral("database is locked"));
            const int shown = int(demo.Dialogs->Shown().size());
            form->actChangeUser->trigger();
            QCOMPARE(demo.Dialogs->Pending(), 0);
            // The list of users, then one message.
            QCOMPARE(int(demo.Dialogs->Shown().size()), shown + 2);
            QCOMPARE(gUlvoApp->Security()->UserCaption(), QStringLiteral("administrator"));
            QVERIFY(gUlvoApp->Security()->IsAdminUser());
            QVERIFY(gUlvoApp->Security()->RolesRestraint().empty());
            QCOMPARE(menu(), before);
            QVERIFY(form->actChangeUser->isVisible());
            QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        demo.Dialogs->ExpectModal(QStringLiteral("frmUserProfile"), [](QDialog*) { return int(mrOk); });
        form->actIntefaceDlg->trigger();
        QCOMPARE(demo.Dialogs->Pending(), 0);
        QCOMPARE(menu(), before);
    }

    // A window maximised fills the area and keeps its tab; restored, it has its former size
    // again. "Каскадом" leaves every window big enough to work in, and that size is what the
    // window reopens with. The "Окна" menu lists the open windows and brings the chosen one
    // forward; the tabs of the environment panel follow the windows.
    void mdiWindowsKeepTheirSizesAndAreListed()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start();
        QVERIFY(form);
        form->SetShowInfoPanel(true);
        MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты"))->trigger();
        TKvWindow* orders = form->FindWindow(10);
        TKvWindow* customers = form->FindWindow(1);
        QVERIFY(orders && customers);
        QMdiArea* area = form->MdiArea();
        TKvEnvironmentPanel* panel = form->EnvPanel();
        const QStringList tabs{orders->InitialCaption(), customers->InitialCaption()};
        QCOMPARE(panel->TabCaptions(), tabs);

        // Maximise and restore as the frame's buttons do.
        QMdiSubWindow* frame = customers->MdiFrame();
        frame->setGeometry(30, 20, 600, 400);
        QCoreApplication::processEvents();
        frame->showMaximized();
        QCoreApplication::processEvents();
        QCOMPARE(frame->size(), area->viewport()->size());
        QCOMPARE(panel->TabCaptions(), tabs);
        Shot(form, QStringLiteral("maximised"));
        frame->showNormal();
        QCoreApplication::processEvents();
        QCOMPARE(frame->geometry(), QRect(30, 20, 600, 400));
        QCOMPARE(panel->TabCaptions(), tabs);

        // Cascade from the menu.
        QAction* cascade = MenuAction(form->menuBar(), QStringLiteral("Окна"), QStringLiteral("Каскадом"));
        QVERIFY(cascade);
        cascade->trigger();
        QCoreApplication::processEvents();
        const QSize client = area->viewport()->size();
        for (TKvWindow* w : {orders, customers}) {
            const QRect r = w->MdiFrame()->geometry();
            QVERIFY2(r.width() >= client.width() * 2 / 3 && r.height() >= client.height() * 2 / 3,
                     qPrintable(QStringLiteral("%1: %2x%3 of %4x%5").arg(w->Caption()).arg(r.width()).arg(r.height())
                                    .arg(client.width()).arg(client.height())));
            QVERIFY(area->rect().contains(r.translated(area->viewport()->pos())));
        }
        QVERIFY(orders->MdiFrame()->geometry().topLeft() != customers->MdiFrame()->geometry().topLeft());
        const QImage shot = Shot(form, QStringLiteral("cascade"));
        QVERIFY(Colours(shot, customers->MdiFrame()->geometry().translated(area->mapTo(form, area->viewport()->pos()))) > 8);
        // The size is saved with the window and comes back when it opens again.
        const QSize cascaded = customers->MdiFrame()->size();
        customers->Close();
        QCoreApplication::processEvents();
        QCOMPARE(panel->TabCaptions(), QStringList{orders->InitialCaption()});
        MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты"))->trigger();
        customers = form->FindWindow(1);
        QVERIFY(customers);
        QCOMPARE(customers->MdiFrame()->size(), cascaded);
        QCOMPARE(panel->TabCaptions(), tabs);

        // The "Окна" menu: its commands, then the open windows, the active one checked.
        QMenu* windows = MenuGroup(form->menuBar(), QStringLiteral("Окна"));
        QVERIFY(windows);
        windows->popup(form->mapToGlobal(QPoint(100, 30)));
        QVERIFY(QTest::qWaitForWindowExposed(windows));
        QStringList entries;
        QAction* ordersEntry = nullptr;
        for (QAction* a : windows->actions()) {
            if (a->isSeparator())
                continue;
            entries << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
            if (a->text().endsWith(orders->Caption()))
                ordersEntry = a;
        }
        Shot(windows, QStringLiteral("windows-menu"));
        QCOMPARE(entries, QStringList({"Каскадом", "Горизонтально", "Вертикально", "Закрыть все",
                                       "&1 " + orders->Caption(), "&2 " + customers->Caption() + " *"}));
        QVERIFY(ordersEntry);
        QTest::mouseClick(windows, Qt::LeftButton, {}, windows->actionGeometry(ordersEntry).center());
        QTRY_COMPARE(form->ActiveMdiChild(), orders);
        QCOMPARE(panel->CurrentTab(), orders->InitialCaption());
        // "Горизонтально" stacks the windows, each as wide as the area; "Вертикально" puts them
        // side by side, each as high as the area.
        MenuAction(form->menuBar(), QStringLiteral("Окна"), QStringLiteral("Горизонтально"))->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(orders->MdiFrame()->geometry(), QRect(0, 0, client.width(), client.height() / 2));
        QCOMPARE(customers->MdiFrame()->geometry(),
                 QRect(0, client.height() / 2, client.width(), client.height() - client.height() / 2));
        MenuAction(form->menuBar(), QStringLiteral("Окна"), QStringLiteral("Вертикально"))->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(orders->MdiFrame()->geometry(), QRect(0, 0, client.width() / 2, client.height()));
        QCOMPARE(customers->MdiFrame()->geometry().height(), client.height());
        Shot(form, QStringLiteral("tiled"));
        // A minimised window keeps its tab; every window closed, no tab is left.
        customers->SetWindowState(wsMinimized);
        QCoreApplication::processEvents();
        QCOMPARE(panel->TabCaptions(), tabs);
        form->CLOSE_ALL(nullptr, QString());
        QCoreApplication::processEvents();
        QCOMPARE(panel->TabCaptions(), QStringList());
    }

    // With captions on the buttons (the user's profile), the customers' window maximised in a main
    // window 1,600 pixels wide shows every command of its tool bar, "История удалений" among them,
    // whole on its rows, none behind an extension button.
    void captionedToolBarShowsEveryCommand()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start();
        QVERIFY(form);
        form->Profile()->ShowButtonCaptions = true;
        form->resize(1600, 1000);
        MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты"))->trigger();
        TKvWindow* customers = form->FindWindow(1);
        QVERIFY(customers);
        customers->MdiFrame()->showMaximized();
        QCoreApplication::processEvents();
        auto* component = customers->findChild<TKvContainer*>();
        QVERIFY(component && component->ShowCaptions());
        QStringList hidden;
        bool deletions = false;
        for (int i = 0; i < component->Bill.Count(); ++i) {
            const TKvBillItem* item = component->Bill.Items(i);
            QToolButton* b = item->ToolButton;
            if (!b)
                continue;
            deletions = deletions || item->Caption == QStringLiteral("История удалений");
            const QRect r(b->mapTo(customers, QPoint(0, 0)), b->size());
            if (!b->isVisible() || !customers->rect().contains(r))
                hidden << item->Caption;
        }
        QVERIFY(deletions);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
    }

    // The environment panel shows the value of each chosen variable; its name is the line's tool tip.
    void environmentPanelShowsItsVariables()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start();
        QVERIFY(form);
        form->SetShowInfoPanel(true);
        QCOMPARE(Lines(KvChild<QListWidget>(form->EnvPanel(), "Variables")), QStringList{"Северо-Запад"});
        QCOMPARE(KvChild<QListWidget>(form->EnvPanel(), "Variables")->item(0)->toolTip(), QStringLiteral("РЕГИОН"));
        const QImage shot = Shot(KvChild<QListWidget>(form->EnvPanel(), "Variables"), QStringLiteral("variables"));
        QVERIFY(Colours(shot, shot.rect()) > 2);
    }

    // The administrator's environment panel: the five message buttons stand one above the other in
    // one column of 16 pixels on the right of the message list, each whole on the panel; the
    // all-messages window ("Все сообщения") shows its commands with their pictures.
    void messageButtonsAndTheAllMessagesWindow()
    {
        InstallIconTheme(); // the commands' pictures, as the programs have them
        TDemo demo;
        QVERIFY(demo.Build());
        TMainForm* form = demo.Start();
        QVERIFY(form);
        form->SetShowInfoPanel(true);
        QCoreApplication::processEvents();
        TKvEnvironmentPanel* panel = form->EnvPanel();
        QWidget* messages = KvChild<QWidget>(panel, "pnlMessages");
        QListWidget* list = KvChild<QListWidget>(panel, "Messages");
        QStringList placed;
        int top = -1;
        for (const char* name : {"btnSend", "btnDelete", "btnRefresh", "btnAll", "btnClear"}) {
            auto* b = KvChild<QToolButton>(panel, name);
            QVERIFY2(b->isVisible(), name);
            const QRect r(b->mapTo(panel, QPoint(0, 0)), b->size());
            const int listRight = list->mapTo(panel, QPoint(list->width(), 0)).x();
            if (r.size() != QSize(16, 16) || r.left() != listRight || r.top() <= top || !panel->rect().contains(r)
                || !messages->rect().contains(QRect(b->mapTo(messages, QPoint(0, 0)), b->size())))
                placed << QStringLiteral("%1 at %2,%3 %4x%5 (list ends at %6)")
                              .arg(QLatin1String(name)).arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height()).arg(listRight);
            top = r.top();
        }
        QVERIFY2(placed.isEmpty(), qPrintable(placed.join(QLatin1Char('\n'))));
        Shot(panel, QStringLiteral("message-buttons"));

        QStringList textOnly;
        demo.Dialogs->ExpectModal(QStringLiteral("frmKvAllMessages"), [&textOnly](QDialog* d) {
            d->show();
            (void)QTest::qWaitForWindowExposed(d);
            auto* grid = d->findChild<TKvDBGrid*>(QStringLiteral("grdMessages"));
            if (!grid)
                return int(mrCancel);
            Shot(d, QStringLiteral("all-messages"));
            for (int i = 0; i < grid->Bill.Count(); ++i) {
                const TKvBillItem* item = grid->Bill.Items(i);
                if (item->Caption == QLatin1String("-"))
                    continue;
                QToolButton* b = item->ToolButton;
                if (b && b->isVisible() && (b->icon().isNull() || b->toolButtonStyle() == Qt::ToolButtonTextOnly))
                    textOnly << item->Caption;
            }
            return int(mrCancel);
        });
        QTest::mouseClick(KvChild<QToolButton>(panel, "btnAll"), Qt::LeftButton);
        demo.Dialogs->VerifyAllUsed();
        QVERIFY2(textOnly.isEmpty(), qPrintable(textOnly.join(QStringLiteral(", "))));
    }

    // The login of the demo: the configuration's title and version as they stand (the main window
    // fills in the region), and the configuration's picture in the picture area.
    void loginShowsTitleAndPicture()
    {
        TDemo demo;
        QVERIFY(demo.Build());
        auto app = std::make_unique<TKvUlvoApplication>(Application());
        app->Prepare();
        TfrmUlvoLogin login;
        login.SetUlvoApplication(app.get());
        login.Prepare(true);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        const QImage shot = Shot(&login, QStringLiteral("login"));
        QCOMPARE(KvChild<QLabel>(&login, "pnlCaption")->text(),
                 QStringLiteral("Канцтовары: учёт заказов [РЕГИОН] 1.0"));
        const QWidget* image = KvChild<QWidget>(&login, "imgPicture");
        QVERIFY(image->isVisible());
        const QRect picture(image->mapTo(&login, QPoint(0, 0)), image->size());
        QVERIFY2(Colours(shot, picture) > 8, qPrintable(QStringLiteral("%1 colours").arg(Colours(shot, picture))));
        login.hide();
    }
};

QTEST_MAIN(TestDemoWindows)
#include "tst_demo_windows.moc"
