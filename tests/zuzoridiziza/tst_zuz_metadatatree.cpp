// The documentation program's configuration tree: building it from a configuration folder, the
// references between items, and what the window shows for a node.
#include "ZuzFixture.h"
#include "Common/UndeletableFile.h"
#include "foundation/KvIniFile.h"
#include "framework/text/Cp1251.h"
#include "zuzoridiziza/ZuzProgram.h"
#include "Common/UlvoSecurity.h"

#include "Common/UlvoApplication.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/testsupport/TestDialogService.h"
#include "zuzoridiziza/MetaDataTree.h"
#include "reports/KvDBGrid.h"
#include "data/KvMenuDataSet.h"
#include "foundation/controls/KvCommandPictures.h"
#include "framework/ui/KvApplication.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QScrollBar>
#include <QTableView>
#include <QImage>
#include <QTabWidget>
#include <QLineEdit>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QDirIterator>
#include <QStyleHints>
#include <QTableWidget>
#include <QtTest>

#include <optional>

namespace {
// The own records of a node as "kind|ident|description".
QStringList OwnRecords(TfrmMetaDataTree* AForm, const QString& APath)
{
    QStringList result;
    QTreeWidgetItem* node = ZuzNode(AForm, APath);
    if (!node)
        return {QStringLiteral("<no node ") + APath + QLatin1Char('>')};
    const TNodeData* d = TfrmMetaDataTree::NodeData(node);
    for (int i = 0; i < d->DependenceCount(); ++i) {
        const TDependence* r = d->GetDependence(i);
        if (r->FNode == node)
            result << QStringLiteral("%1|%2|%3").arg(r->FKind).arg(r->FIdent, r->FDescription);
    }
    return result;
}

QStringList Rows(TDataSet* ADataSet, const QStringList& AFields)
{
    QStringList rows;
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
        QStringList cells;
        for (const QString& f : AFields)
            cells << ADataSet->FieldByName(f)->AsString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The table a grid of the window shows.
TDataSet* GridData(const QObject* AForm, const char* AGridName)
{
    return KvChild<TKvDBGrid>(AForm, AGridName)->DataSet();
}

// Every file below a folder with its bytes, to see that nothing was written.
QMap<QString, QByteArray> FolderFiles(const QString& AFolder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

// The texts of a table's cells, a row a line ("a|b|c").
QStringList ViewRows(const QAbstractItemView* AView)
{
    QStringList rows;
    const QAbstractItemModel* m = AView->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The standard fixture: a grid window with buttons and links, a master-detail window, a command,
// a missing window file, an empty group; variables, scripts and connections that refer to each
// other.
void WriteStandard(TConfigFolderBuilder& ACfg)
{
    WriteMenu(ACfg, {{QStringLiteral("Справочники"), QStringLiteral("Клиенты"), QStringLiteral("GridWindow"),
                         QStringLiteral("clients.ini"), 1, QString(), QString(), QStringLiteral("Список клиентов")},
                        {QStringLiteral("Справочники"), QStringLiteral("Заказы"), QStringLiteral("MasterDetailWindow"),
                         QStringLiteral("orders.ini"), 2, QStringLiteral("HIDE")},
                        {QStringLiteral("Справочники"), QStringLiteral("Калькулятор"), QStringLiteral("CALCULATOR"),
                         QString(), 3},
                        {QStringLiteral("Справочники"), QStringLiteral("Потерянное"), QStringLiteral("GridWindow"),
                         QStringLiteral("lost.ini"), 4},
                        {QStringLiteral("Пустая"), QStringLiteral("-"), QString(), QString(), 5},
                        {QStringLiteral("Справочники"), QStringLiteral("Скрытое"), QStringLiteral("GridWindow"),
                         QStringLiteral("clients.ini"), 6, QStringLiteral("DISABLE")}});
    TConfigFile& clients = ACfg.File(QStringLiteral("parameters/clients.ini"));
    ZuzWriteButtons(clients, QStringLiteral("BUTTONS"),
                    {{QStringLiteral("Добавить"), QStringLiteral("Inner.Add"), 1, QStringLiteral("Ins")},
                     {QStringLiteral("Заказы клиента"), QStringLiteral("Inner.GridWindow"), 5, QStringLiteral("F3")},
                     {QStringLiteral("-"), QString(), 7},
                     {QStringLiteral("Пересчёт"), QStringLiteral("Inner.RunStoredProc"), 6, QStringLiteral("F3")},
                     {QStringLiteral("В никуда"), QStringLiteral("Inner.GridWindow"), 8},
                     {QStringLiteral("Без окна"), QStringLiteral("Inner.CubeWindow"), 9}});
    clients.Section(QStringLiteral("BUTTON_ID5")).Key(QStringLiteral("WINDOW_ID"), QStringLiteral("2"));
    clients.Section(QStringLiteral("BUTTON_ID8")).Key(QStringLiteral("WINDOW_ID"), QStringLiteral("77"));
    ZuzWriteLinks(clients, QStringLiteral("BUTTON_ID6"),
                  {{QStringLiteral("P1"), QStringLiteral("FILTER"), QStringLiteral("ID"), QStringLiteral("ID"),
                    QStringLiteral("="), QString(), QStringLiteral("INPUT_WINDOW 1")},
                   {QStringLiteral("P2"), QStringLiteral("INFO"), QStringLiteral("регион"), QString(), QStringLiteral("="),
                    QString(), QStringLiteral("APP_VARIABLE")}});
    ZuzWriteSource(clients, QStringLiteral("DATASOURCE"),
                   {QStringLiteral("ID|Код|KEY"), QStringLiteral("NAME|Имя|WINDOW 2;[РЕГИОН]"),
                    QStringLiteral("CITY|Город|")},
                   {}, {QStringLiteral("SELECT * FROM CLIENTS"), QStringLiteral("WHERE REGION = '[РЕГИОН]'")},
                   {QStringLiteral("AFTEROPEN_SCRIPT=GREETING"), QStringLiteral("ONCHANGE_SCRIPT=GREETING")});
    ZuzWriteLinks(clients, QStringLiteral("EXTRA_LINK"),
                  {{QString(), QStringLiteral("OVERLAY"), QStringLiteral("A"), QStringLiteral("B"),
                    QStringLiteral("Внутри слева"), QStringLiteral("1"), QString()}});
    TConfigFile& orders = ACfg.File(QStringLiteral("parameters/orders.ini"));
    ZuzWriteButtons(orders, QStringLiteral("BUTTONS"), {{QStringLiteral("Клиент"), QStringLiteral("Inner.GridWindow"), 1}});
    orders.Section(QStringLiteral("BUTTON_ID1")).Key(QStringLiteral("WINDOW_ID"), QStringLiteral("1"));
    ZuzWriteButtons(orders, QStringLiteral("BUTTONS_FOR_DETAIL"), {{QStringLiteral("Строка"), QStringLiteral("Inner.Add"), 1}});
    ZuzWriteSource(orders, QStringLiteral("DATASOURCE"), {QStringLiteral("ID|Код|")}, {QStringLiteral("ORDERS|O")});
    ZuzWriteSource(orders, QStringLiteral("DELTASOURCE"), {QStringLiteral("ORDER_ID|Заказ|")});
    ACfg.File(QStringLiteral("parameters/orphan.ini")).Section(QStringLiteral("BUTTONS")).Key(QStringLiteral("RecordCount"), QStringLiteral("0"));
    ZuzWriteVariables(ACfg, {{QStringLiteral("РЕГИОН"), QStringLiteral("Выбор региона"), QStringLiteral("INPUTLIST")},
                             {QStringLiteral("КЛИЕНТ"), QStringLiteral("Выбор клиента"), QStringLiteral("WINDOW 1")},
                             {QStringLiteral("СКРЫТО"), QStringLiteral("Скрытый выбор"), QStringLiteral("HIDEWINDOW12")},
                             {QStringLiteral("НИКТО"), QStringLiteral("Малое"), QStringLiteral("window 1")},
                             {QStringLiteral("ПОДКЛ"), QString(), QString()}});
    ZuzWriteScripts(ACfg, {QStringLiteral("GREETING|Приветствие|TEXT := 'Привет';"),
                           QStringLiteral("UNUSED|Никому не нужен|X := 1;")});
    ZuzWriteAliases(ACfg, {QStringLiteral("MAIN|FIREBIRD|1|SET ROLE [ПОДКЛ]||masterkey"), QStringLiteral("SPARE|ADO|0||COMMIT")});
}
} // namespace

// The documentation window over a copy of the demo with its tree read; the window, then the
// dialog service, then the application object the window made go when it goes, whatever the test's
// outcome.
class TDemoTree {
public:
    TDemoTree() : FDemo(ZuzPrepareDemo(FFolders))
    {
        if (FDemo.isEmpty())
            return;
        FDialogs.emplace();
        FForm.emplace();
        FForm->actRefreshTreeExecute();
    }
    ~TDemoTree()
    {
        FForm.reset();
        FDialogs.reset();
        delete gUlvoApp;
        gUlvoApp = nullptr;
    }
    bool Ready() const { return FForm.has_value(); }
    TfrmMetaDataTree& Form() { return *FForm; }
    TTestDialogService& Dialogs() { return *FDialogs; }
    // Shows the window at AWidth x AHeight; true once it is on the screen.
    bool Show(int AWidth, int AHeight)
    {
        FForm->showNormal();
        FForm->resize(AWidth, AHeight);
        return QTest::qWaitForWindowExposed(&*FForm);
    }

private:
    TTestFolders FFolders;
    QString FDemo;
    std::optional<TTestDialogService> FDialogs;
    std::optional<TfrmMetaDataTree> FForm;
};

class TestZuzMetaDataTree : public QObject {
    Q_OBJECT

private slots:
    // The documentation program records what its application object records into the user's
    // local log: a copied report it cannot delete at the start is told and written there.
    void undeletableReportIsInTheLocalLog()
    {
        TTestFolders folders;
        const QString demo = ZuzPrepareDemo(folders);
        QVERIFY(!demo.isEmpty());
        {
            TKvIniFile remote(demo + QStringLiteral("/config/remote.ini"));
            remote.WriteBool(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("REPORTS_COPYFILES"), true);
            remote.UpdateFile();
        }
        const QString local = gUlvoApp->AppLocalDir();
        delete gUlvoApp;
        gUlvoApp = nullptr;
        QDir(local + QStringLiteral("log")).removeRecursively();
        TUndeletableFile report(local + QStringLiteral("parameters/orders.report"));
        if (!report.Locked)
            QSKIP("no file here can be made undeletable");
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Не могу удалить файл"));
        const TKvLoginStep login = KvZuzLogin();
        KvZuzLogin() = [](TKvUlvoApplication* AApp) {
            AApp->Security()->SetUserCaption(QStringLiteral("administrator"));
            return true;
        };
        std::unique_ptr<TfrmMetaDataTree> form(KvStartZuzoridiziza());
        KvZuzLogin() = login;
        QVERIFY(form);
        dialogs.VerifyAllUsed();
        QString log = KvReadDayLogs(local + QStringLiteral("log"));
        QVERIFY2(log.contains(QStringLiteral("Ulvo Application Error")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Не могу удалить один или несколько файлов *.report")), qPrintable(log));
    }

    void buildsTheTreeFromTheFolder()
    {
        TZuzWindow w;
        WriteStandard(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        QVERIFY(form->TreeLoaded());
        QCOMPARE(ZuzChildTexts(form->RootNode()),
                 QStringList({"МЕНЮ", "ПЕРЕМЕННЫЕ", "СКРИПТЫ", "РОЛИ", "ПОЛЬЗОВАТЕЛИ", "ПОДКЛЮЧЕНИЯ"}));
        QCOMPARE(ZuzChildTexts(form->MenuNode()), QStringList({"Справочники", "Пустая"}));
        QCOMPARE(ZuzChildTexts(ZuzNode(form, "МЕНЮ/Справочники")),
                 QStringList({"Клиенты", "Заказы", "Калькулятор", "Потерянное", "Скрытое"}));
        QCOMPARE(ZuzChildTexts(ZuzNode(form, "МЕНЮ/Пустая")), QStringList());
        QCOMPARE(ZuzChildTexts(ZuzNode(form, "МЕНЮ/Справочники/Клиенты")),
                 QStringList({"Парметры запуска", "Кнопки", "Источник", "Связи"}));
        QCOMPARE(ZuzChildTexts(ZuzNode(form, "МЕНЮ/Справочники/Заказы")),
                 QStringList({"Парметры запуска", "Кнопки", "Кнопки детализирующего окна", "Источник",
                              "Детализирующий источник", "Связи"}));
        QCOMPARE(ZuzChildTexts(ZuzNode(form, "МЕНЮ/Справочники/Калькулятор")), QStringList());
        const QStringList lost = ZuzChildTexts(ZuzNode(form, "МЕНЮ/Справочники/Потерянное"));
        QCOMPARE(lost.size(), 1);
        QVERIFY(lost[0].startsWith("Файл не найден: ") && lost[0].endsWith("parameters/lost.ini"));
        // Separators are not buttons; the window file read twice gives each item its subtree.
        QCOMPARE(ZuzChildTexts(ZuzNode(form, "МЕНЮ/Справочники/Клиенты/Кнопки")),
                 QStringList({"Добавить", "Заказы клиента", "Пересчёт", "В никуда", "Без окна"}));
        QCOMPARE(ZuzChildTexts(ZuzNode(form, "МЕНЮ/Справочники/Скрытое/Кнопки")).size(), 5);
        QCOMPARE(ZuzChildTexts(ZuzNode(form, "МЕНЮ/Справочники/Клиенты/Источник")),
                 QStringList({"Таблицы", "Поля", "SQL"}));
        QCOMPARE(ZuzChildTexts(ZuzNode(form, "МЕНЮ/Справочники/Клиенты/Источник/Поля")),
                 QStringList({"ID", "NAME", "CITY"}));
        QCOMPARE(ZuzChildTexts(ZuzNode(form, "МЕНЮ/Справочники/Заказы/Источник/Таблицы")), QStringList({"ORDERS"}));
        QCOMPARE(ZuzChildTexts(ZuzNode(form, "МЕНЮ/Справочники/Клиенты/Связи")), QStringList({"<без имени>"}));
        QCOMPARE(ZuzChildTexts(form->VarsNode()), QStringList({"РЕГИОН", "КЛИЕНТ", "СКРЫТО", "НИКТО", "ПОДКЛ"}));
        QCOMPARE(ZuzChildTexts(form->ScriptsNode()), QStringList({"GREETING", "UNUSED"}));
        QCOMPARE(ZuzChildTexts(form->ConnectionsNode()), QStringList({"MAIN", "SPARE"}));
        // Security type none: no roles and users, and the roles actions stay off.
        QCOMPARE(form->RolesNode()->childCount(), 0);
        QVERIFY(!KvChild<QAction>(form, "actRolesAndUsers")->isEnabled());
        QVERIFY(!KvChild<QAction>(form, "actPrnDocRoles")->isEnabled());
        QVERIFY(KvChild<QAction>(form, "actSearch")->isEnabled());
        QVERIFY(form->RootNode()->text(0).startsWith("МЕТАДАННЫЕ - "));
        // Button values.
        const TNodeData* toWindow = TfrmMetaDataTree::NodeData(ZuzNode(form, "МЕНЮ/Справочники/Клиенты/Кнопки/Заказы клиента"));
        QCOMPARE(toWindow->FWindowId, 2);
        QCOMPARE(toWindow->FCode, 5);
        QCOMPARE(TfrmMetaDataTree::NodeData(ZuzNode(form, "МЕНЮ/Справочники/Клиенты/Кнопки/Без окна"))->FWindowId, -1);
        const TNodeData* link = TfrmMetaDataTree::NodeData(ZuzNode(form, "МЕНЮ/Справочники/Клиенты/Связи/<без имени>"));
        QCOMPARE(link->FRunType, QStringLiteral("OVERLAY"));
        QCOMPARE(link->FSign, QStringLiteral("Внутри слева"));
    }

    void emptyMenuLeavesEveryBranchEmpty()
    {
        TZuzWindow w;
        ZuzWriteVariables(*w.Cfg, {{QStringLiteral("X"), QString(), QString()}});
        ZuzWriteScripts(*w.Cfg, {QStringLiteral("S|d|t")});
        TfrmMetaDataTree* form = w.Load();
        for (QTreeWidgetItem* folder : {form->MenuNode(), form->VarsNode(), form->ScriptsNode(), form->ConnectionsNode()})
            QCOMPARE(folder->childCount(), 0);
    }

    void missingFilesAreReportedAndTheRestLoads()
    {
        TTestFolders folders;
        TConfigFolderBuilder cfg(folders.Root() + QStringLiteral("config"));
        WriteMenu(cfg, {{QStringLiteral("Г"), QStringLiteral("Окно"), QStringLiteral("CALCULATOR"), QString(), 1}});
        const QString root = cfg.Write();
        TZuzApp app(root);
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Ошибка при загрузке картинок. Файл не найден: ") + root + "bitmap.bin")
            .ExpectMessage(QStringLiteral("Ошибка при загрузке переменных. Файл не найден: ") + root + "envvar.ini")
            .ExpectMessage(QStringLiteral("Ошибка при загрузке скриптов. Файл не найден: ") + root + "metascript.ini");
        TfrmMetaDataTree form;
        form.actRefreshTreeExecute();
        QCOMPARE(ZuzChildTexts(ZuzNode(&form, "МЕНЮ/Г")), QStringList({"Окно"}));
    }

    // "Обновить" after the menu file went: the message names it, and the tree shows no menu,
    // neither the one loaded before nor any other part of it; the file back, the menu is back.
    void refreshAfterTheMenuWentShowsNoMenu()
    {
        TZuzWindow w;
        WriteStandard(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QVERIFY(form->MenuNode()->childCount() > 0);
        const QString menu = w.Folders.Root() + QStringLiteral("config/menu.ini");
        QVERIFY(QFile::rename(menu, menu + QStringLiteral(".away")));
        QToolButton* refresh = nullptr;
        for (QToolBar* bar : form->findChildren<QToolBar*>())
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(KvChild<QAction>(form, "actRefreshTree"))))
                refresh = b;
        QVERIFY(refresh);
        {
            TTestDialogService dialogs;
            dialogs.ExpectMessage(QStringLiteral("Ошибка при загрузке меню. Файл не найден: ") + menu);
            QTest::mouseClick(refresh, Qt::LeftButton);
            dialogs.VerifyAllUsed();
        }
        QCOMPARE(ZuzChildTexts(form->MenuNode()), QStringList());
        QVERIFY(QFile::rename(menu + QStringLiteral(".away"), menu));
        {
            TTestDialogService dialogs;
            QTest::mouseClick(refresh, Qt::LeftButton);
        }
        QVERIFY(form->MenuNode()->childCount() > 0);
    }

    // The references each item makes (its own records, in order).
    void recordsOfTheItems_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("window button") << "МЕНЮ/Справочники/Клиенты/Кнопки/Заказы клиента"
                                       << QStringList({"14|2|Справочники - Заказы"});
        QTest::newRow("button to a missing window")
            << "МЕНЮ/Справочники/Клиенты/Кнопки/В никуда" << QStringList({"14|77|ОКНО НЕ НАЙДЕНО!"});
        QTest::newRow("window button without WINDOW_ID") << "МЕНЮ/Справочники/Клиенты/Кнопки/Без окна" << QStringList();
        QTest::newRow("stored procedure links")
            << "МЕНЮ/Справочники/Клиенты/Кнопки/Пересчёт"
            << QStringList({"14|1|Справочники - Клиенты", "4|регион|Выбор региона"});
        QTest::newRow("field switch: window and variable")
            << "МЕНЮ/Справочники/Клиенты/Источник/Поля/NAME"
            << QStringList({"14|2|Справочники - Заказы", "4|РЕГИОН|Выбор региона"});
        // A source records its scripts; the connection it works on is no reference of it.
        QTest::newRow("source scripts") << "МЕНЮ/Справочники/Клиенты/Источник"
                                        << QStringList({"8|GREETING|Открытие", "8|GREETING|Изменение"});
        QTest::newRow("variable WINDOW 1") << "ПЕРЕМЕННЫЕ/КЛИЕНТ" << QStringList({"14|1|Справочники - Клиенты"});
        QTest::newRow("variable HIDEWINDOW12") << "ПЕРЕМЕННЫЕ/СКРЫТО" << QStringList({"14|12|ОКНО НЕ НАЙДЕНО!"});
        QTest::newRow("lower-case window word") << "ПЕРЕМЕННЫЕ/НИКТО" << QStringList();
        QTest::newRow("connection script") << "ПОДКЛЮЧЕНИЯ/MAIN" << QStringList({"4|ПОДКЛ|"});
    }
    void recordsOfTheItems()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, records);
        TZuzWindow w;
        WriteStandard(*w.Cfg);
        QCOMPARE(OwnRecords(w.Load(), path), records);
    }

    void recordsRollUpToTheRoot()
    {
        TZuzWindow w;
        WriteStandard(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        int own = 0;
        for (QTreeWidgetItem* node : form->AllNodes()) {
            const TNodeData* d = TfrmMetaDataTree::NodeData(node);
            for (int i = 0; i < d->DependenceCount(); ++i)
                own += d->GetDependence(i)->FNode == node ? 1 : 0;
        }
        QCOMPARE(TfrmMetaDataTree::NodeData(form->RootNode())->DependenceCount(), own);
        // A node's list: its own records first, then those of its subtree in tree order.
        const TNodeData* window = TfrmMetaDataTree::NodeData(ZuzNode(form, "МЕНЮ/Справочники/Клиенты"));
        QCOMPARE(window->GetDependence(0)->FIdent, QStringLiteral("2"));
    }

    // Who refers to an item, as the dependencies page shows it.
    void referencesToAnItem_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("window from two windows and a variable")
            << "МЕНЮ/Справочники/Клиенты"
            << QStringList({"Окно|1|Справочники - Клиенты", "Окно|2|Справочники - Заказы",
                            "Окно|6|Справочники - Скрытое", "Переменная|КЛИЕНТ|Выбор клиента"});
        QTest::newRow("variable named only by a connection script")
            << "ПЕРЕМЕННЫЕ/ПОДКЛ" << QStringList({"Подключение|MAIN|MAIN"});
        QTest::newRow("script") << "СКРИПТЫ/GREETING"
                                << QStringList({"Окно|1|Справочники - Клиенты", "Окно|1|Справочники - Клиенты",
                                                "Окно|6|Справочники - Скрытое", "Окно|6|Справочники - Скрытое"});
        QTest::newRow("variable in other letter case is not the variable")
            << "ПЕРЕМЕННЫЕ/РЕГИОН"
            << QStringList({"Окно|1|Справочники - Клиенты", "Окно|6|Справочники - Скрытое"});
        QTest::newRow("a folder has no key") << "МЕНЮ/Справочники" << QStringList();
    }
    void referencesToAnItem()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, rows);
        TZuzWindow w;
        WriteStandard(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        ZuzTree(form)->setCurrentItem(ZuzNode(form, path));
        QCOMPARE(Rows(GridData(form, "grdDeps"), {"TYPE", "IDENT", "DESCR"}), rows);
    }

    // A variable that the program's title, its about text or its environment panel names lists
    // them among what depends on it, as the diagnostics count them as its uses.
    void variablesOfTheProgramListWhatUsesThem_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("title and windows") << "ПЕРЕМЕННЫЕ/РЕГИОН"
                                           << QStringList({"Программа|Заголовок программы|Учёт [регион]",
                                                           "Окно|1|Справочники - Клиенты", "Окно|6|Справочники - Скрытое"});
        QTest::newRow("about text only") << "ПЕРЕМЕННЫЕ/НИКТО"
                                         << QStringList({"Программа|О программе|Отдел: [НИКТО]"});
        QTest::newRow("panel and a connection")
            << "ПЕРЕМЕННЫЕ/ПОДКЛ" << QStringList({"Программа|Панель окружения|подкл", "Подключение|MAIN|MAIN"});
    }
    void variablesOfTheProgramListWhatUsesThem()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, rows);
        TZuzWindow w;
        WriteStandard(*w.Cfg);
        w.Cfg->File("remote.ini")
            .Section("AUTHORIZATION_PROGRAMM_CONFIG")
            .Key("AUTHORIZATION_PROGRAMM_TITLE", "Учёт [регион]")
            .Key("ABOUT__DESCRIPTION_Lines", "2")
            .Key("ABOUT__DESCRIPTION", "")
            .Key("ABOUT__DESCRIPTION_Line_0", "Демо")
            .Key("ABOUT__DESCRIPTION_Line_1", "Отдел: [НИКТО]")
            .Section("ENVIRONMENT_PANEL")
            .Key("PANEL_VARNAME_Lines", "1")
            .Key("PANEL_VARNAME", "")
            .Key("PANEL_VARNAME_Line_0", "подкл");
        TfrmMetaDataTree* form = w.Load();
        QTreeWidgetItem* node = ZuzNode(form, path);
        QVERIFY(form->IsReferenced(node));
        ZuzTree(form)->setCurrentItem(node);
        QCOMPARE(Rows(GridData(form, "grdDeps"), {"TYPE", "IDENT", "DESCR"}), rows);
        // The kind and the name of what uses the variable show whole in their columns.
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTableView* view = KvChild<TKvDBGrid>(form, "grdDeps")->DBGrid;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            for (int c : {0, 1}) {
                const QString text = view->model()->index(r, c).data().toString();
                QVERIFY2(view->fontMetrics().horizontalAdvance(text) + 6 <= view->columnWidth(c),
                         qPrintable(QStringLiteral("%1 in %2 px").arg(text).arg(view->columnWidth(c))));
            }
    }

    // What the property page shows for a node.
    void propertiesOfANode_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("menu item") << "МЕНЮ/Справочники/Клиенты"
                                   << QStringList({"Процедура=GridWindow", "Доступность=", "Параметры=clients.ini",
                                                   "Код пункта=1", "Описание=Список клиентов"});
        QTest::newRow("field") << "МЕНЮ/Справочники/Клиенты/Источник/Поля/NAME"
                               << QStringList({"Имя=NAME", "Подпись=Имя", "Переключатели=WINDOW 2;[РЕГИОН]"});
        QTest::newRow("connection password is masked")
            << "ПОДКЛЮЧЕНИЯ/MAIN"
            << QStringList({"Активность=Да", "Алиас=MAIN", "Тип=FIREBIRD", "Логин=SYSDBA", "Пароль=********", "Параметры=",
                            "Тип авторизаци=Под общим именем"});
        QTest::newRow("source") << "МЕНЮ/Справочники/Заказы/Источник"
                                << QStringList({"Доступ к данным=BDE", "Алиас=ORDERS", "Путь к данным=",
                                                "Тип источника=Запрос и таблица", "Фильтрация=Фильтр",
                                                "Поле в ведущей таблице=", "Поле в детализированной=",
                                                "Редактирование в таблице=Нет", "Проверять фильтр=Да",
                                                "Обновлять источник=Нет", "После добавления=Оставаться на текущей"});
    }
    void propertiesOfANode()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, rows);
        TZuzWindow w;
        WriteStandard(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        ZuzTree(form)->setCurrentItem(ZuzNode(form, path));
        QCOMPARE(form->PropertyRows(), rows);
    }

    // Menu items switched off are drawn grey: "HIDE" in any letter case, "DISABLE" only as
    // written; other items keep the tree's colour.
    void switchedOffItemsAreGrey()
    {
        TZuzWindow w;
        WriteMenu(*w.Cfg, {{"Г", "Скрыт", "Inner.Close", "", 1, "hide"},
                           {"Г", "СкрытТоже", "Inner.Close", "", 2, "NOHIDE;X"},
                           {"Г", "Выключен", "Inner.Close", "", 3, "DISABLE"},
                           {"Г", "Строчными", "Inner.Close", "", 4, "disable"},
                           {"Г", "Обычный", "Inner.Close", "", 5, ""}});
        TfrmMetaDataTree* form = w.Load();
        const QColor grey(0x80, 0x80, 0x80);
        for (const auto& [name, shaded] : QList<std::pair<QString, bool>>{
                 {"Скрыт", true}, {"СкрытТоже", true}, {"Выключен", true}, {"Строчными", false}, {"Обычный", false}}) {
            QTreeWidgetItem* node = ZuzNode(form, "МЕНЮ/Г/" + name);
            QVERIFY2(node, qPrintable(name));
            QVERIFY2((node->foreground(0).color() == grey) == shaded, qPrintable(name));
        }
    }

    // The root, the menu folder and a missing window file have nothing to show; a menu group
    // lists its rows.
    void nodesWithoutProperties()
    {
        TZuzWindow w;
        WriteStandard(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        auto* pages = KvChild<QStackedWidget>(form, "pgcProperties");
        QWidget* none = KvChild<QWidget>(form, "tbsNone");
        QTreeWidgetItem* lost = ZuzNode(form, "МЕНЮ/Справочники/Потерянное");
        QVERIFY(lost && lost->childCount() == 1);
        for (QTreeWidgetItem* node : {ZuzTree(form)->topLevelItem(0), ZuzNode(form, "МЕНЮ/Справочники"),
                                      ZuzNode(form, "МЕНЮ"), lost->child(0)}) {
            QVERIFY(node);
            ZuzTree(form)->setCurrentItem(node);
            QCOMPARE(pages->currentWidget() == none, node != ZuzNode(form, "МЕНЮ/Справочники"));
        }
    }

    void connectionScriptsText_data()
    {
        QTest::addColumn<QString>("connections");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << "A|ADO|0||" << "Нет скриптов";
        QTest::newRow("end only") << "A|ADO|0||COMMIT" << "Скрипт до отключения:\nCOMMIT";
        QTest::newRow("both") << "A|ADO|0|BEGIN|END"
                              << "Скрипт после подключения:\nBEGIN\n" + QString(100, '-') +
                                     "\n\nСкрипт до отключения:\nEND";
    }
    void connectionScriptsText()
    {
        QFETCH(QString, connections);
        QFETCH(QString, text);
        TZuzWindow w;
        WriteMenu(*w.Cfg, {{"Г", "О", "CALCULATOR", QString(), 1}});
        ZuzWriteAliases(*w.Cfg, {connections});
        TfrmMetaDataTree* form = w.Load();
        ZuzTree(form)->setCurrentItem(ZuzNode(form, "ПОДКЛЮЧЕНИЯ/A"));
        QCOMPARE(KvChild<QPlainTextEdit>(form, "memText")->toPlainText(), text);
    }

    // The page of a node's raw values: kept out of sight, filled with every selection.
    void rawValuesPage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("deps");
        QTest::newRow("window button")
            << "МЕНЮ/Справочники/Клиенты/Кнопки/Заказы клиента"
            << QStringList({"edtName=", "edtCaption=", "edtSwitch=", "edtCode=5", "edtFile=",
                            "edtRunType=Inner.GridWindow", "edtIndex=", "edtAlias=", "edtRelation=",
                            "edtNodeType=22", "edtIsDetail=False", "edtFBtnWndCode=2"})
            << "14 | 2 | Окно | Справочники - Заказы";
        QTest::newRow("stored procedure, two records")
            << "МЕНЮ/Справочники/Клиенты/Кнопки/Пересчёт"
            << QStringList({"edtName=", "edtCaption=", "edtSwitch=", "edtCode=6", "edtFile=",
                            "edtRunType=Inner.RunStoredProc", "edtIndex=", "edtAlias=", "edtRelation=",
                            "edtNodeType=22", "edtIsDetail=False", "edtFBtnWndCode=0"})
            << "14 | 1 | Окно | Справочники - Клиенты\n4 | регион | Переменная | Выбор региона";
        QTest::newRow("field of the detail source")
            << "МЕНЮ/Справочники/Заказы/Детализирующий источник/Поля/ORDER_ID"
            << QStringList({"edtName=ORDER_ID", "edtCaption=Заказ", "edtSwitch=", "edtCode=-1", "edtFile=",
                            "edtRunType=", "edtIndex=", "edtAlias=", "edtRelation=", "edtNodeType=19",
                            "edtIsDetail=True", "edtFBtnWndCode=0"})
            << "";
        QTest::newRow("table")
            << "МЕНЮ/Справочники/Заказы/Источник/Таблицы/ORDERS"
            << QStringList({"edtName=ORDERS", "edtCaption=", "edtSwitch=", "edtCode=-1", "edtFile=",
                            "edtRunType=", "edtIndex=", "edtAlias=O", "edtRelation=", "edtNodeType=17",
                            "edtIsDetail=False", "edtFBtnWndCode=0"})
            << "";
        QTest::newRow("menu item, with the records of its subtree")
            << "МЕНЮ/Справочники/Заказы"
            << QStringList({"edtName=", "edtCaption=", "edtSwitch=HIDE", "edtCode=2", "edtFile=orders.ini",
                            "edtRunType=MasterDetailWindow", "edtIndex=", "edtAlias=", "edtRelation=",
                            "edtNodeType=14", "edtIsDetail=False", "edtFBtnWndCode=0"})
            << "14 | 1 | Окно | Справочники - Клиенты";
    }
    void rawValuesPage()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, edits);
        QFETCH(QString, deps);
        TZuzWindow w;
        WriteStandard(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        auto* pages = KvChild<QTabWidget>(form, "pgcNodeInfo");
        QWidget* debug = KvChild<QWidget>(form, "tbsDebug");
        QVERIFY(pages->indexOf(debug) >= 0);
        QVERIFY(!pages->isTabVisible(pages->indexOf(debug)));
        // Another node first, so that every edit is seen to be written again.
        ZuzTree(form)->setCurrentItem(ZuzNode(form, "ПОДКЛЮЧЕНИЯ/MAIN"));
        ZuzTree(form)->setCurrentItem(ZuzNode(form, path));
        QStringList shown;
        for (const QString& e : edits) {
            const QString name = e.section(QLatin1Char('='), 0, 0);
            shown << name + QLatin1Char('=') + KvChild<QLineEdit>(form, qPrintable(name))->text();
        }
        QCOMPARE(shown, edits);
        QCOMPARE(KvChild<QPlainTextEdit>(form, "memDeps")->toPlainText(), deps);
    }

    // The hidden menu "Вид" holds the tree's refresh; the other menus are seen in their order.
    void hiddenViewMenu()
    {
        TZuzWindow w;
        WriteStandard(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        QStringList menus;
        QAction* view = nullptr;
        for (QAction* a : form->menuBar()->actions()) {
            menus << a->text() + (a->isVisible() ? QString() : QStringLiteral(" (скрыто)"));
            if (a->text() == QStringLiteral("Вид"))
                view = a;
        }
        QCOMPARE(menus, QStringList({"Файл", "Действия", "Информация", "Документация", "Вид (скрыто)", "Помощь"}));
        QMenu* viewMenu = nullptr;
        for (QMenu* m : form->menuBar()->findChildren<QMenu*>())
            if (m->menuAction() == view)
                viewMenu = m;
        QVERIFY(viewMenu);
        const QList<QAction*> items = viewMenu->actions();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->text(), QStringLiteral("Обновить"));
        QCOMPARE(items.first()->objectName(), QStringLiteral("actRefreshTree"));
    }

    void windowButtonPageLeadsToTheWindow()
    {
        TZuzWindow w;
        WriteStandard(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        ZuzTree(form)->setCurrentItem(ZuzNode(form, "МЕНЮ/Справочники/Клиенты/Кнопки/Без окна"));
        auto* windowName = KvChild<QLineEdit>(form, "edtBtnWndName");
        QCOMPARE(KvChild<QLineEdit>(form, "edtBtnWndCode")->text(), QString());
        QCOMPARE(windowName->text(), QStringLiteral("ОКНО НЕ НАЙДЕНО!"));
        form->btnGoToItemClick();
        QCOMPARE(ZuzTree(form)->currentItem()->text(0), QStringLiteral("Без окна"));
        ZuzTree(form)->setCurrentItem(ZuzNode(form, "МЕНЮ/Справочники/Клиенты/Кнопки/Заказы клиента"));
        QCOMPARE(windowName->text(), QStringLiteral("Справочники - Заказы"));
        form->btnGoToItemClick();
        QCOMPARE(ZuzTree(form)->currentItem(), ZuzNode(form, "МЕНЮ/Справочники/Заказы"));
    }

    // The variables folder shows the environment's editor with its variables and actions, an
    // inner window's button the link editor with its parameters; both only to be read: their
    // tool bars and buttons are gone, their commands off, and no key, click or double click in
    // their grids changes a row, closes the editor or reaches a file.
    void embeddedEditorsOnlyShow()
    {
        TZuzWindow w;
        // The button's section with its parameters first: the standard fixture adds its window.
        ZuzWriteLinks(w.Cfg->File(QStringLiteral("parameters/clients.ini")), QStringLiteral("BUTTON_ID5"),
                      {{QStringLiteral("КЛИЕНТ"), QStringLiteral("FILTER"), QStringLiteral("ID"),
                        QStringLiteral("CLIENT_ID"), QStringLiteral("="), QString(), QStringLiteral("NOT_EMPTY")},
                       {QStringLiteral("ГОРОД"), QStringLiteral("INFO"), QStringLiteral("CITY"), QString(),
                        QStringLiteral("="), QStringLiteral("Москва"), QString()}})
            .Key(QStringLiteral("WINDOW_ID"), QStringLiteral("2"));
        WriteStandard(*w.Cfg);
        TTestDialogService dialogs;
        TfrmMetaDataTree* form = w.Load();
        form->showNormal();
        form->resize(1200, 800);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QMap<QString, QByteArray> before = FolderFiles(w.Cfg->Root());
        QVERIFY(!before.isEmpty());
        QTreeWidget* tree = ZuzTree(form);
        auto click = [&](QTreeWidgetItem* AItem) {
            QVERIFY(AItem);
            for (QTreeWidgetItem* p = AItem->parent(); p; p = p->parent())
                p->setExpanded(true);
            tree->scrollToItem(AItem);
            QCoreApplication::processEvents();
            // On the node's text, near its start: a deep node's middle may lie beyond a narrow tree.
            const QRect row = tree->visualItemRect(AItem);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()),
                              QGuiApplication::styleHints()->mouseDoubleClickInterval() + 10);
            QCOMPARE(tree->currentItem(), AItem);
        };
        // Keys and clicks a user tries on a grid: into its first cell, a double click, typing,
        // the editors' commands and the keys that close a dialog.
        auto tryToEdit = [&](QAbstractItemView* AGrid, int AColumn) {
            const QRect cell = AGrid->visualRect(AGrid->model()->index(0, AColumn));
            QTest::mouseClick(AGrid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(AGrid->viewport(), Qt::LeftButton, {}, cell.center());
            QCoreApplication::processEvents();
            const QList<std::pair<int, Qt::KeyboardModifiers>> keys = {
                {Qt::Key_Z, Qt::NoModifier},          {Qt::Key_F2, Qt::NoModifier},
                {Qt::Key_Insert, Qt::NoModifier},     {Qt::Key_Insert, Qt::ShiftModifier},
                {Qt::Key_F2, Qt::ShiftModifier},      {Qt::Key_F8, Qt::NoModifier},
                {Qt::Key_F8, Qt::ShiftModifier},      {Qt::Key_Delete, Qt::ControlModifier},
                {Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier},
                {Qt::Key_Down, Qt::ControlModifier},  {Qt::Key_Up, Qt::ControlModifier},
                {Qt::Key_R, Qt::ControlModifier},     {Qt::Key_F9, Qt::ControlModifier},
                {Qt::Key_M, Qt::ControlModifier},     {Qt::Key_Return, Qt::ControlModifier},
                {Qt::Key_Return, Qt::NoModifier},     {Qt::Key_Escape, Qt::NoModifier}};
            for (const auto& [key, modifiers] : keys) {
                QWidget* focus = QApplication::focusWidget();
                QVERIFY(focus);
                QTest::keyClick(focus, Qt::Key(key), modifiers);
            }
            QCoreApplication::processEvents();
        };

        // The variables folder.
        click(form->VarsNode());
        auto* env = form->findChild<QDialog*>(QStringLiteral("frmKvEnvironmentEdit"));
        QVERIFY(env);
        QVERIFY(env->isVisible());
        QCOMPARE(KvChild<QStackedWidget>(form, "pgcProperties")->currentWidget()->isAncestorOf(env), true);
        auto* envPages = env->findChild<QTabWidget*>(QStringLiteral("pcPages"));
        QVERIFY(envPages);
        QCOMPARE(envPages->currentIndex(), 0);
        QCOMPARE(envPages->tabText(0), QStringLiteral("Перемнные"));
        QCOMPARE(envPages->tabText(1), QStringLiteral("Действия"));
        auto* vars = env->findChild<QTableWidget*>(QStringLiteral("grdVariables"));
        auto* acts = env->findChild<QTableWidget*>(QStringLiteral("grdActions"));
        QVERIFY(vars && acts);
        const QStringList varRows = ViewRows(vars);
        QCOMPARE(varRows.size(), 5);
        QVERIFY2(varRows.first().startsWith(QStringLiteral("РЕГИОН|Выбор региона|РЕГИОН|")), qPrintable(varRows.first()));
        for (QToolBar* bar : env->findChildren<QToolBar*>())
            QVERIFY2(!bar->isVisible(), qPrintable(bar->objectName()));
        for (TKvComPanel* panel : env->findChildren<TKvComPanel*>())
            QVERIFY(!panel->isVisible());
        // The commands, also those of the grids' pop-up menus.
        for (QAction* a : env->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly) + vars->actions() + acts->actions())
            QVERIFY2(a->isSeparator() || !a->isEnabled(), qPrintable(a->objectName()));
        tryToEdit(vars, 0);
        QVERIFY(env->isVisible());
        QCOMPARE(ViewRows(vars), varRows);
        QTest::mouseClick(envPages->tabBar(), Qt::LeftButton, {}, envPages->tabBar()->tabRect(1).center());
        QCOMPARE(envPages->currentIndex(), 1);
        const QStringList actRows = ViewRows(acts);
        QVERIFY2(actRows.filter(QRegularExpression(QStringLiteral("^Выбор клиента\\|WINDOW 1\\|КЛИЕНТ\\|"))).size() == 1,
                 qPrintable(actRows.join('\n')));
        tryToEdit(acts, 1);
        QVERIFY(env->isVisible());
        QCOMPARE(ViewRows(acts), actRows);
        // Shown again, the folder starts on the variables.
        click(form->ScriptsNode());
        click(form->VarsNode());
        QCOMPARE(envPages->currentIndex(), 0);

        // A button that opens a window: its link parameters in the link editor.
        click(ZuzNode(form, "МЕНЮ/Справочники/Клиенты/Кнопки/Заказы клиента"));
        auto* link = form->findChild<QDialog*>(QStringLiteral("frmMetaLinkEdit"));
        QVERIFY(link);
        QVERIFY(link->isVisible());
        auto* params = link->findChild<QTableView*>(QStringLiteral("grdParams"));
        QVERIFY(params);
        const QStringList paramRows = ViewRows(params);
        QCOMPARE(paramRows, QStringList({"КЛИЕНТ|FILTER|ID|CLIENT_ID|=||NOT_EMPTY", "ГОРОД|INFO|CITY||=|Москва|"}));
        QCOMPARE(KvChild<QLineEdit>(form, "edtBtnWndCode")->text(), QStringLiteral("2"));
        QCOMPARE(KvChild<QLineEdit>(form, "edtBtnWndName")->text(), QStringLiteral("Справочники - Заказы"));
        for (QToolBar* bar : link->findChildren<QToolBar*>())
            QVERIFY2(!bar->isVisible(), qPrintable(bar->objectName()));
        for (TKvComPanel* panel : link->findChildren<TKvComPanel*>())
            QVERIFY(!panel->isVisible());
        for (QAction* a : link->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly) + params->actions())
            QVERIFY2(a->isSeparator() || !a->isEnabled(), qPrintable(a->objectName()));
        tryToEdit(params, 0);
        tryToEdit(params, 6);
        QVERIFY(link->isVisible());
        QCOMPARE(ViewRows(params), paramRows);
        // Another button of the kind shows its own parameters (none).
        click(ZuzNode(form, "МЕНЮ/Справочники/Клиенты/Кнопки/В никуда"));
        QVERIFY(ViewRows(params).isEmpty());

        QCOMPARE(dialogs.Shown(), QStringList());
        QCOMPARE(FolderFiles(w.Cfg->Root()), before);
    }

    // What the window shows on the demo, as a user finds it: the menu folder lists the menu, a
    // connection's dependency grids stand under their captions, a list grid keeps one set of
    // buttons however often it is shown, and the settings report gives the format version the
    // configuration was written in.
    void demoNodesOnTheScreen()
    {
        TDemoTree demo;
        QVERIFY(demo.Ready());
        TfrmMetaDataTree& form = demo.Form();
        QVERIFY(demo.Show(1100, 750));
        // Selects a node with a click on its row.
        QTreeWidget* tree = ZuzTree(&form);
        auto click = [&](QTreeWidgetItem* AItem) {
            QVERIFY(AItem);
            for (QTreeWidgetItem* p = AItem->parent(); p; p = p->parent())
                p->setExpanded(true);
            tree->scrollToItem(AItem);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(AItem).center());
            QCOMPARE(tree->currentItem(), AItem);
        };
        auto* list = KvChild<TKvDBGrid>(&form, "grdList");
        // The menu folder has nothing of its own to show; a group lists its rows.
        click(form.MenuNode());
        QCOMPARE(KvChild<QStackedWidget>(&form, "pgcProperties")->currentWidget(), KvChild<QWidget>(&form, "tbsNone"));
        click(ZuzNode(&form, "МЕНЮ/Справочники"));
        QCOMPARE(KvChild<QStackedWidget>(&form, "pgcProperties")->currentWidget(), list);
        TKvMenuDataSet menu;
        menu.LoadFromFile(form.GetMenuFileName(), QStringLiteral("MAIN_MENU"));
        int groupRows = 0;
        for (menu.First(); !menu.Eof(); menu.Next())
            groupRows += menu.Group() == QStringLiteral("Справочники") ? 1 : 0;
        QVERIFY(groupRows > 0);
        QCOMPARE(list->DataSet()->RecordCount(), groupRows);

        // The list grid shown for several nodes: each command once on its tool bar.
        click(form.ScriptsNode());
        // A script's whole name, also when it is longer than fifteen letters.
        QVERIFY2(Rows(list->DataSet(), {"NAME"}).contains(QStringLiteral("NEW_ORDER_NUMBER")),
                 qPrintable(Rows(list->DataSet(), {"NAME"}).join(QLatin1Char('\n'))));
        // A description whole, also when it is longer than a hundred letters.
        QVERIFY2(Rows(list->DataSet(), {"NAME", "DESCRIPTION"})
                     .contains(QStringLiteral("LINE_PRICE|Цена строки заказа по прайс-листу: выбор товара ставит цену -1, "
                                              "скрипт заменяет её последней ценой товара")),
                 qPrintable(Rows(list->DataSet(), {"NAME", "DESCRIPTION"}).join(QLatin1Char('\n'))));
        // The bar and the rows it wraps onto, once it has laid its buttons out.
        const QWidget* owner = KvChild<QToolBar>(list, "ToolBar")->parentWidget();
        auto barButtons = [owner] {
            QStringList names;
            for (const QToolBar* bar : owner->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
                for (QToolButton* b : bar->findChildren<QToolButton*>())
                    if (b->isVisibleTo(bar) && b->defaultAction())
                        names << b->defaultAction()->text();
            return names;
        };
        QTRY_VERIFY(!barButtons().isEmpty());
        const QStringList buttons = barButtons();
        QCOMPARE(QSet<QString>(buttons.begin(), buttons.end()).size(), buttons.size());

        // A connection: the grids under their captions. Its scripts name no variable and nothing
        // records a reference to a connection, so both stay empty; a window that works on it does
        // not list it either.
        click(ZuzNode(&form, "ПОДКЛЮЧЕНИЯ/ORDERS"));
        KvChild<QTabWidget>(&form, "pgcNodeInfo")
            ->setCurrentWidget(KvChild<QWidget>(&form, "tbsDependens"));
        QCOMPARE(form.findChild<QLabel*>("lblDeps")->text(), QStringLiteral("Элементы, зависимые от выбранного"));
        QCOMPARE(form.findChild<QLabel*>("lblDeps2")->text(), QStringLiteral("Элементы, от которых зависит выбранный элемент"));
        const QRect dependents = KvChild<TKvDBGrid>(&form, "grdDeps")->geometry();
        QVERIFY(form.findChild<QLabel*>("lblDeps")->geometry().top() < dependents.top());
        QVERIFY(dependents.bottom() < form.findChild<QLabel*>("lblDeps2")->geometry().top());
        QVERIFY(form.findChild<QLabel*>("lblDeps2")->geometry().bottom() < KvChild<TKvDBGrid>(&form, "grdDeps2")->geometry().top());
        QCOMPARE(Rows(GridData(&form, "grdDeps"), {"TYPE", "IDENT"}), QStringList());
        QCOMPARE(Rows(GridData(&form, "grdDeps2"), {"TYPE", "IDENT"}), QStringList());
        click(ZuzNode(&form, "МЕНЮ/Справочники/Клиенты"));
        const QStringList uses = Rows(GridData(&form, "grdDeps2"), {"TYPE", "IDENT"});
        QVERIFY2(uses.filter(QStringLiteral("Подключение")).isEmpty(), qPrintable(uses.join(QLatin1Char('\n'))));

        // A user's roles below its properties, those of a switched-off user too, also after a
        // role's users were shown there.
        for (const auto& [user, role] : {std::pair<const char*, const char*>{"intern", "Наблюдатель"},
                                         std::pair<const char*, const char*>{"manager", "Менеджер"}}) {
            click(form.RolesNode()->child(0));
            click(form.UsersNode());
            click(ZuzNode(&form, QStringLiteral("ПОЛЬЗОВАТЕЛИ/") + QString::fromUtf8(user)));
            QAbstractItemModel* m = KvChild<TKvDBGrid>(&form, "grdDetailData")->DBGrid->model();
            QStringList shown;
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    shown << m->index(r, c).data().toString();
            QVERIFY2(shown.contains(QString::fromUtf8(role)),
                     qPrintable(QString::fromUtf8(user) + QStringLiteral(": ") + shown.join(QLatin1Char('|'))));
        }

        QString report;
        demo.Dialogs().ExpectModal(QStringLiteral("frmTuneReport"), [&](QDialog* d) {
            report = d->findChild<QPlainTextEdit*>() ? d->findChild<QPlainTextEdit*>()->toPlainText() : QString();
            return int(mrOk);
        });
        KvChild<QAction>(&form, "actTuneReport")->trigger();
        QVERIFY2(report.contains(QStringLiteral("Версия формата метаданных: 2.153")), qPrintable(report));
    }

    // On a 1280 x 800 screen every table of the window shows its columns and texts whole: no
    // scrolling sideways to reach a column, a long text wraps in a taller row.
    void demoTablesShowEverythingWhole()
    {
        TDemoTree demo;
        QVERIFY(demo.Ready());
        TfrmMetaDataTree& form = demo.Form();
        QVERIFY(demo.Show(1280, 760));
        QTreeWidget* tree = ZuzTree(&form);
        auto* pages = KvChild<QTabWidget>(&form, "pgcNodeInfo");
        const QList<std::pair<QString, QStringList>> cases = {
            {QStringLiteral("МЕНЮ/Справочники"), {"grdList"}},
            {QStringLiteral("ПЕРЕМЕННЫЕ"), {"grdVariables"}},
            {QStringLiteral("СКРИПТЫ"), {"grdList"}},
            {QStringLiteral("РОЛИ"), {"grdList"}},
            {QStringLiteral("ПОЛЬЗОВАТЕЛИ/manager"), {"vleProps", "grdDetailData"}},
            {QStringLiteral("ПОДКЛЮЧЕНИЯ"), {"grdList"}},
            {QStringLiteral("МЕНЮ/Справочники/Клиенты"), {"vleProps"}},
            {QStringLiteral("МЕНЮ/Справочники/Клиенты/Кнопки"), {"grdList"}},
            {QStringLiteral("МЕНЮ/Справочники/Клиенты/Источник/Таблицы"), {"grdList"}},
            {QStringLiteral("МЕНЮ/Справочники/Клиенты/Источник/Поля"), {"grdList"}},
            {QStringLiteral("МЕНЮ/Справочники/Клиенты/Источник"), {"vleProps"}},
            {QStringLiteral("МЕНЮ/Справочники/Прайс-лист/Кнопки/Журнал изменений"), {"vleProps", "grdParams"}},
        };
        for (const auto& [path, grids] : cases) {
            QTreeWidgetItem* node = path.contains(QLatin1Char('/')) ? ZuzNode(&form, path) : nullptr;
            if (!node)
                for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
                    if (tree->topLevelItem(0)->child(i)->text(0) == path)
                        node = tree->topLevelItem(0)->child(i);
            QVERIFY2(node, qPrintable(path));
            pages->setCurrentIndex(0);
            tree->setCurrentItem(node);
            QCoreApplication::processEvents();
            for (const QString& name : grids) {
                QTableView* view = form.findChild<QTableView*>(name);
                if (auto* grid = qobject_cast<TKvDBGrid*>(form.findChild<QWidget*>(name)))
                    view = grid->DBGrid;
                QVERIFY2(view && view->isVisible(), qPrintable(path + QLatin1Char(' ') + name));
                const QString hidden = ZuzTableHides(view);
                QVERIFY2(hidden.isEmpty(), qPrintable(path + QStringLiteral(": ") + hidden));
            }
            // What the node depends on and what depends on it.
            pages->setCurrentWidget(KvChild<QWidget>(&form, "tbsDependens"));
            QCoreApplication::processEvents();
            for (const char* name : {"grdDeps", "grdDeps2"}) {
                const QString hidden = ZuzTableHides(KvChild<TKvDBGrid>(&form, name)->DBGrid);
                QVERIFY2(hidden.isEmpty(), qPrintable(path + QStringLiteral(": ") + hidden));
            }
        }
        // The environment's actions, on the editor's second page.
        pages->setCurrentIndex(0);
        tree->setCurrentItem(form.VarsNode());
        auto* envPages = form.findChild<QTabWidget*>(QStringLiteral("pcPages"));
        QVERIFY(envPages);
        envPages->setCurrentIndex(1);
        QCoreApplication::processEvents();
        const QString hidden = ZuzTableHides(form.findChild<QTableView*>(QStringLiteral("grdActions")));
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
    }

    // The link editor of a window's button, on the first page with properties the user opens (so
    // laid out only when it shows, as in the maximised window at start): its columns fill the
    // grid's width, with no scroll bar sideways; the same after the window changes its size.
    void linkGridFillsItsWidth()
    {
        TDemoTree demo;
        QVERIFY(demo.Ready());
        TfrmMetaDataTree& form = demo.Form();
        QVERIFY(demo.Show(1280, 1000));
        QTreeWidget* tree = ZuzTree(&form);
        QTreeWidgetItem* button = ZuzNode(&form, "МЕНЮ/Справочники/Прайс-лист/Кнопки/Журнал изменений");
        QVERIFY(button);
        for (QTreeWidgetItem* p = button->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->scrollToItem(button);
        const QRect row = tree->visualItemRect(button);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()));
        QCOMPARE(tree->currentItem(), button);
        auto* params = form.findChild<QTableView*>(QStringLiteral("grdParams"));
        QVERIFY(params);
        QTRY_VERIFY(params->isVisible());
        const QHeaderView* header = params->horizontalHeader();
        for (int width : {1280, 1150, 1280}) {
            form.resize(width, 1000);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QCOMPARE(ZuzTableHides(params), QString());
            QCOMPARE(header->length(), params->viewport()->width());
        }
    }

    // Nodes without a picture of their own line up with their siblings: their texts start at the
    // same place and their rows are as high.
    void nodesWithoutPictureLineUp()
    {
        TDemoTree demo;
        QVERIFY(demo.Ready());
        TfrmMetaDataTree& form = demo.Form();
        QVERIFY(demo.Show(1280, 760));
        QTreeWidget* tree = ZuzTree(&form);
        // Where the black ink of a row's text starts (pictures are coloured).
        auto textStart = [&](QTreeWidgetItem* AItem) {
            for (QTreeWidgetItem* p = AItem->parent(); p; p = p->parent())
                p->setExpanded(true);
            tree->scrollToItem(AItem);
            QCoreApplication::processEvents();
            const QRect row = tree->visualItemRect(AItem);
            const QImage image = tree->viewport()->grab(row).toImage();
            for (int x = 0; x < image.width(); ++x)
                for (int y = 0; y < image.height(); ++y) {
                    const QColor c = image.pixelColor(x, y);
                    if (std::max({c.red(), c.green(), c.blue()}) < 90)
                        return row.left() + x;
                }
            return -1;
        };
        // A button with a picture of its own and one without, one below the other.
        QTreeWidgetItem* a = ZuzNode(&form, QStringLiteral("МЕНЮ/Справочники/Клиенты/Кнопки/Добавить"));
        QTreeWidgetItem* b = ZuzNode(&form, QStringLiteral("МЕНЮ/Справочники/Клиенты/Кнопки/Поиск"));
        QVERIFY(a && b);
        QCOMPARE(tree->visualItemRect(b).height(), tree->visualItemRect(a).height());
        QCOMPARE(textStart(b), textStart(a));
    }

    // The configuration's caption at the root shows whole beside the tree's scroll bar, with the
    // whole tree open, without scrolling sideways (a longer caption further down may scroll).
    void rootCaptionShowsWhole()
    {
        TDemoTree demo;
        QVERIFY(demo.Ready());
        TfrmMetaDataTree& form = demo.Form();
        QVERIFY(demo.Show(1280, 760));
        QTreeWidget* tree = ZuzTree(&form);
        tree->expandAll();
        tree->scrollToTop();
        QCoreApplication::processEvents();
        QVERIFY(tree->verticalScrollBar()->isVisible());
        QTreeWidgetItem* root = tree->topLevelItem(0);
        const int text = tree->fontMetrics().horizontalAdvance(root->text(0));
        const QRect row = tree->visualItemRect(root);
        QVERIFY2(row.left() + 16 + text <= tree->viewport()->width(),
                 qPrintable(QStringLiteral("%1 px of text from %2 in %3 px").arg(text).arg(row.left() + 16)
                                .arg(tree->viewport()->width())));
    }

    // A window's buttons in the tree carry the pictures the runtime draws on them: the demo's
    // picture store has none of their names, so the icon theme's of each procedure.
    void buttonsShowTheRuntimesPictures()
    {
        InstallIconTheme();
        if (KvCommandPicture(QStringLiteral("Inner.Add")).isNull())
            QSKIP("no icon theme with the commands' pictures here");
        TDemoTree demo;
        QVERIFY(demo.Ready());
        QTreeWidgetItem* buttons = ZuzNode(&demo.Form(), "МЕНЮ/Справочники/Клиенты/Кнопки");
        QVERIFY(buttons && buttons->childCount() > 0);
        int drawn = 0;
        for (int i = 0; i < buttons->childCount(); ++i) {
            const QString caption = buttons->child(i)->text(0);
            const QImage shown = buttons->child(i)->icon(0).pixmap(16, 16).toImage();
            bool ink = false;
            for (int y = 0; y < shown.height() && !ink; ++y)
                for (int x = 0; x < shown.width() && !ink; ++x)
                    ink = qAlpha(shown.pixel(x, y)) > 0;
            if (caption == QStringLiteral("Добавить") || caption == QStringLiteral("Удалить"))
                QVERIFY2(ink, qPrintable(caption));
            drawn += ink ? 1 : 0;
        }
        QVERIFY(drawn >= 2);
    }

    // The demo configuration loads without a message, with its roles and users from its store.
    void demoConfiguration()
    {
        TDemoTree demo;
        QVERIFY(demo.Ready());
        TfrmMetaDataTree& form = demo.Form();
        QCOMPARE(ZuzChildTexts(form.MenuNode()),
                 QStringList({"Справочники", "Документы", "Анализ", "Сервис", "Окна", "Справка"}));
        QCOMPARE(ZuzChildTexts(form.RolesNode()).size(), 2);
        QVERIFY(ZuzChildTexts(form.UsersNode()).contains("manager"));
        QCOMPARE(ZuzChildTexts(form.VarsNode()), QStringList({"РЕГИОН", "МЕНЕДЖЕР"}));
        QCOMPARE(ZuzChildTexts(form.ConnectionsNode()), QStringList({"ORDERS", "MESSAGES"}));
        // Every window the demo's menu names is shipped, the archive of 2024 included.
        const QStringList archive = ZuzChildTexts(ZuzNode(&form, "МЕНЮ/Документы/Архив заказов"));
        QVERIFY2(archive.contains("Кнопки") && archive.contains("Источник"), qPrintable(archive.join(", ")));
        QVERIFY(KvChild<QAction>(&form, "actPrnDocRoles")->isEnabled());
        ZuzTree(&form)->setCurrentItem(ZuzNode(&form, "ПОЛЬЗОВАТЕЛИ/manager"));
        QVERIFY(form.PropertyRows().contains("Пароль=********"));
        QVERIFY2(form.PropertyRows().contains("Включен=Да"), qPrintable(form.PropertyRows().join(",")));
    }
};

QTEST_MAIN(TestZuzMetaDataTree)
#include "tst_zuz_metadatatree.moc"
