// The admin window in the running program: the admin command opens and closes it, it switches
// admin mode, its menu editor edits the configuration's "menu.ini" and the main menu, closing it
// saves the edited environment and asks about the menu, every close attempt is recorded, and the
// editor is blocked for another computer's lock or a user who is not the administrator.
#include "PlatformFixture.h"

#include "Common/CommonProcedures.h"
#include "Common/KvEnvironment.h"
#include "Common/UlvoSecurity.h"
#include "Common/UlvoUserProfile.h"
#include "Platform/AdminWindow.h"
#include "Platform/KvMenuConfig.h"
#include "data/KvMenuDataSet.h"
#include "foundation/controls/KvComboEdit.h"
#include "script/meta/KvMetaScript.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

QStringList Tree(const TKvMenuConfig* AEditor)
{
    QStringList result;
    QTreeWidget* tree = AEditor->MainTree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* section = tree->topLevelItem(i);
        QStringList items;
        for (int j = 0; j < section->childCount(); ++j)
            items << section->child(j)->text(0);
        result << section->text(0) + QStringLiteral(": ") + items.join(QStringLiteral(", "));
    }
    return result;
}

QTreeWidgetItem* Node(const TKvMenuConfig* AEditor, const QString& AText)
{
    const auto found = AEditor->MainTree()->findItems(AText, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The audit lines of the log folder that name ARunName.
int LoggedEvents(const QString& AFolder, const QString& ARunName)
{
    int count = 0;
    for (const QFileInfo& file : QDir(AFolder).entryInfoList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile f(file.filePath());
        if (f.open(QIODevice::ReadOnly))
            count += f.readAll().count(ARunName.toLatin1());
    }
    return count;
}

} // namespace

class TestAdminWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TPlatformFixture> FFx;
    std::unique_ptr<TTestDialogService> FDialogs;

    TMainForm* Main() const { return FFx->Form; }
    TAdminForm* Admin() const { return qobject_cast<TAdminForm*>(Main()->FindWindow(KvAdminWindowId)); }
    QString MenuFile() const { return FFx->Config + QStringLiteral("menu.ini"); }

    void Start(const QString& AUser = QStringLiteral("administrator"))
    {
        FFx->WriteStandard();
        TConfigFolderBuilder cfg(FFx->Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("Клиенты"), QStringLiteral("GridWindow"),
                         QStringLiteral("Clients.ini"), 1, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Товары"), QStringLiteral("GridWindow"),
                         QStringLiteral("goods.ini"), 2, QStringLiteral("DISABLE"), QString()},
                        {QStringLiteral("Окна"), QStringLiteral("Закрыть все"), QStringLiteral("CLOSE_ALL"), QString(),
                         30, QString(), QString()}});
        cfg.File(QStringLiteral("method_names.ini"))
            .Section("PROCEDURES_TKvMenuConfig")
            .Key("GridWindow", "Таблица\tОкно-таблица")
            .Key("CLOSE_ALL", "Закрыть все окна\tКоманда")
            .Section("SWITCHES_TKvMenuConfig")
            .Key("HIDE", "Скрытый\tНе показывать в меню");
        cfg.Write();
        FDialogs = std::make_unique<TTestDialogService>();
        QVERIFY(FFx->Start(AUser));
        // The test workstation holds the configuration lock.
        QCOMPARE(gFileOwnerName, QString());
    }

    void Toggle() { Main()->actAdminWnd->trigger(); }

private slots:
    void init() { FFx = std::make_unique<TPlatformFixture>(); }

    void cleanup()
    {
        if (FFx && FFx->Form) {
            FDialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
            FFx->Close();
        }
        if (FDialogs)
            FDialogs->VerifyAllUsed();
        FDialogs.reset();
        FFx.reset();
        gFileOwnerName.clear();
    }

    // The command opens the window in admin mode and its second use closes it; the save-changes
    // flag stays set for the rest of the run.
    void commandTogglesTheWindowAndAdminMode()
    {
        Start();
        QVERIFY(Main()->actAdminWnd->isVisible());
        QVERIFY(!Main()->AdminMode());
        Toggle();
        TAdminForm* admin = Admin();
        QVERIFY(admin);
        QCOMPARE(admin->Caption(), QStringLiteral("Администрирование"));
        QVERIFY(admin->IsMdiChild());
        QVERIFY(Main()->AdminMode());
        QVERIFY(Main()->SaveChanges());
        QVERIFY(Main()->actAdminWnd->isChecked());
        QVERIFY(Main()->WindowTabs().contains(QStringLiteral("Администрирование")));
        TKvMenuConfig* editor = admin->KvMenuConfig1;
        QVERIFY(editor->Active());
        QVERIFY(!editor->Blocked());
        QCOMPARE(editor->MenuDataSet(), Main()->MainMenu());
        QCOMPARE(Tree(editor), QStringList({"Справочники: Клиенты, Товары", "Окна: Закрыть все"}));
        QCOMPARE(editor->WindowParametersPath(), FFx->Config + QStringLiteral("parameters/"));
        // The catalogue of "method_names.ini" names the items' procedures.
        editor->MainTree()->setCurrentItem(Node(editor, QStringLiteral("Закрыть все")));
        QCOMPARE(editor->FOptionsProcedure->Text(), QStringLiteral("Закрыть все окна"));

        Toggle();
        QVERIFY(!Admin());
        QVERIFY(!Main()->AdminMode());
        QVERIFY(Main()->SaveChanges());
        QVERIFY(!Main()->actAdminWnd->isChecked());
        // "Закрыть все" leaves the admin window open.
        Toggle();
        Main()->CLOSE_ALL(nullptr, QString());
        QVERIFY(Admin());
        // With the profile's close-on-call option the second press closes it and opens a new one.
        Main()->Profile()->CloseWindowOnCall = true;
        QPointer<TAdminForm> first = Admin();
        Toggle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(Admin());
        QVERIFY(Main()->AdminMode());
        QVERIFY(Main()->actAdminWnd->isChecked());
        QCOMPARE(Main()->MdiChildren().size(), 1);
        Main()->Profile()->CloseWindowOnCall = false;
        Toggle();
        QVERIFY(!Admin());
    }

    // The menu tree stands 320 pixels wide as the window opens, so that the names of the menu
    // items show whole beside their pictures.
    void menuTreeTakesItsWidth()
    {
        Start();
        Toggle();
        TAdminForm* admin = Admin();
        QVERIFY(admin);
        admin->BringToFront();
        QVERIFY(QTest::qWaitForWindowExposed(Main()));
        QTreeWidget* tree = admin->KvMenuConfig1->MainTree();
        QVERIFY(tree->isVisible());
        QTRY_COMPARE(tree->width(), 320);
        Toggle();
    }

    // Edits made in the window reach "menu.ini" and the main menu when the administrator agrees on
    // closing, and show again when the window opens the next time.
    void editedMenuIsSavedOnClose()
    {
        Start();
        Toggle();
        TKvMenuConfig* editor = Admin()->KvMenuConfig1;
        editor->MainTree()->setCurrentItem(Node(editor, QStringLiteral("Клиенты")));
        editor->Action(QStringLiteral("ActionAddItem"))->trigger();
        editor->SelectedNode()->setText(0, QStringLiteral("Поставщики"));
        editor->MainTree()->setCurrentItem(Node(editor, QStringLiteral("Товары")));
        FDialogs->ExpectMessage(QStringLiteral("Удалить пункт меню 'Товары'?"), mrYes);
        editor->Action(QStringLiteral("ActionDelete"))->trigger();
        QCOMPARE(Tree(editor), QStringList({"Справочники: Клиенты, Поставщики", "Окна: Закрыть все"}));

        FDialogs->ExpectMessage(QStringLiteral("Сохранить изменения в меню?"), mrYes);
        QVERIFY(Admin()->Close());
        QVERIFY(!Admin());
        QVERIFY(!Main()->AdminMode());
        QCOMPARE(MenuCaptions(Main()->menuBar()), QStringList({"Справочники: Клиенты, Поставщики", "Окна: Закрыть все"}));
        const TKvIniFile ini(MenuFile());
        QCOMPARE(ini.ReadInteger(QStringLiteral("MAIN_MENU"), QStringLiteral("RecordCount"), 0), 3);
        QCOMPARE(ini.ReadString(QStringLiteral("MAIN_MENU_1"), QStringLiteral("Name"), QString()),
                 QStringLiteral("Поставщики"));
        QCOMPARE(ini.ReadString(QStringLiteral("MAIN_MENU_1"), QStringLiteral("Code"), QString()), QStringLiteral("32"));
        QCOMPARE(ini.ReadString(QStringLiteral("MAIN_MENU_1"), QStringLiteral("File"), QString()),
                 QStringLiteral("window_config_0.ini"));
        // The main window reloads the file and the editor shows it again.
        Main()->RestartMenu();
        Toggle();
        QCOMPARE(Tree(Admin()->KvMenuConfig1), QStringList({"Справочники: Клиенты, Поставщики", "Окна: Закрыть все"}));
        Toggle();
    }

    // Saving the menu shows its caption in the status bar's second panel and clears the panel
    // when it is done.
    void savingClearsTheSecondPanel()
    {
        Start();
        QLabel* panel = Main()->StatusPanel(1);
        QVERIFY(panel);
        QVERIFY(!panel->text().trimmed().isEmpty()); // the working period
        Toggle();
        TKvMenuConfig* editor = Admin()->KvMenuConfig1;
        editor->MainTree()->setCurrentItem(Node(editor, QStringLiteral("Клиенты")));
        editor->Action(QStringLiteral("ActionAddItem"))->trigger();
        QStringList shown;
        editor->StartFormMenu = [panel, &shown, start = editor->StartFormMenu](QObject* ASender) {
            start(ASender);
            shown << panel->text();
        };
        QWidget* save = editor->MainToolBar()->widgetForAction(editor->Action(QStringLiteral("ActionSave")));
        QVERIFY(save && save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(shown, QStringList{QStringLiteral(" Сохранение меню...")});
        QCOMPARE(panel->text(), QString());
        QVERIFY(!editor->Changed());
        Toggle();
    }

    // "Скопировать из пункта меню" asks the main window's item chooser, which offers the items of
    // the same procedure; the window file is found without regard to case.
    void copyFromAnotherItem()
    {
        Start();
        Toggle();
        TKvMenuConfig* editor = Admin()->KvMenuConfig1;
        editor->MainTree()->setCurrentItem(Node(editor, QStringLiteral("Товары")));
        QStringList offered;
        FDialogs->ExpectModal(QStringLiteral("ChooseMenuItem"), [&offered](QDialog* d) {
            auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("TreeView"));
            const auto all = tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
            for (QTreeWidgetItem* item : all)
                offered << item->text(0);
            tree->setCurrentItem(tree->findItems(QStringLiteral("Клиенты"), Qt::MatchExactly | Qt::MatchRecursive).first());
            return int(mrOk);
        });
        editor->Action(QStringLiteral("ActionRunCopyFormMenuItem"))->trigger();
        QCOMPARE(offered, QStringList({"Справочники", "Клиенты", "Товары"}));
        const TKvIniFile goods(FFx->Config + QStringLiteral("parameters/goods.ini"));
        QCOMPARE(goods.ReadString(QStringLiteral("DATASOURCE"), QStringLiteral("DATABASENAME"), QString()),
                 QStringLiteral("ORDERS"));
        QVERIFY(!editor->Changed());
        Toggle();
    }

    // Cancel keeps the window open in admin mode, but the environment is saved already; each close
    // attempt is recorded, a cancelled end of the program too. No leaves the menu as it was.
    void cancelKeepsTheWindowOpen()
    {
        Start();
        Toggle();
        TKvMenuConfig* editor = Admin()->KvMenuConfig1;
        const QByteArray menuBefore = [this] {
            QFile f(MenuFile());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        FDialogs->ExpectModal(QStringLiteral("frmKvEnvironmentEdit"), [](QDialog* d) {
            QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
            return d->result();
        });
        editor->Action(QStringLiteral("ActionRunEnvironment"))->trigger();
        Main()->Environment()->Variables().AddVariable(QStringLiteral("НОВАЯ"), QString(), QString(), QStringLiteral("1"),
                                                       KvEnvVarType::Local, QString(), false);
        editor->MainTree()->setCurrentItem(Node(editor, QStringLiteral("Товары")));
        editor->ExecuteAddDelimiter();
        QVERIFY(editor->MenuChanged());

        FDialogs->ExpectMessage(QStringLiteral("Сохранить изменения в меню?"), mrCancel);
        QVERIFY(!Admin()->Close());
        QVERIFY(Admin());
        QVERIFY(Main()->AdminMode());
        QVERIFY(!editor->EnvironmentChanged());
        const TKvIniFile env(FFx->Config + QStringLiteral("envvar.ini"));
        QVERIFY(env.ReadString(QStringLiteral("ENVIRONMENT"), QStringLiteral("VARNAME_Line_1"), QString()) ==
                QStringLiteral("НОВАЯ"));
        const QString log = FFx->Config + QStringLiteral("log/");
        QCOMPARE(LoggedEvents(log, QStringLiteral("Menu.Save")), 1);
        // The program's end cancelled at the same question is a close attempt too.
        FDialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        FDialogs->ExpectMessage(QStringLiteral("Сохранить изменения в меню?"), mrCancel);
        QVERIFY(!Main()->close());
        QVERIFY(Admin());
        QVERIFY(Main()->AdminMode());
        QCOMPARE(LoggedEvents(log, QStringLiteral("Menu.Save")), 2);

        FDialogs->ExpectMessage(QStringLiteral("Сохранить изменения в меню?"), mrNo);
        QVERIFY(Admin()->Close());
        QVERIFY(!Admin());
        QVERIFY(!Main()->AdminMode());
        QCOMPARE(LoggedEvents(log, QStringLiteral("Menu.Save")), 3);
        QFile f(MenuFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), menuBefore);
    }

    // A menu that cannot be written comes out of the close as the framework's error, under the
    // program's own heading; the window stays open in admin mode with the edit.
    void failedMenuWriteIsTheFrameworksError()
    {
        Start();
        Toggle();
        TKvMenuConfig* editor = Admin()->KvMenuConfig1;
        Main()->show();
        QVERIFY(QTest::qWaitForWindowExposed(Main()));
        QApplication::setActiveWindow(Main());
        QTreeWidget* tree = editor->MainTree();
        QTreeWidgetItem* goods = Node(editor, QStringLiteral("Товары"));
        QVERIFY(goods);
        tree->setCurrentItem(goods);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F2);
        auto* inPlace = tree->viewport()->findChild<QLineEdit*>();
        QVERIFY(inPlace);
        inPlace->selectAll();
        QTest::keyClicks(inPlace, QStringLiteral("Goods"));
        QTest::keyClick(inPlace, Qt::Key_Return);
        QVERIFY(editor->MenuChanged());
        // The menu file's place is taken by a folder: writing it fails.
        QVERIFY(QFile::remove(MenuFile()));
        QVERIFY(QDir().mkpath(MenuFile() + QStringLiteral("/taken")));

        FDialogs->ExpectMessage(QStringLiteral("Сохранить изменения в меню?"), mrYes);
        FDialogs->ExpectMessage(QStringLiteral("menu.ini"));
        QVERIFY(!Admin()->Close());
        FDialogs->VerifyAllUsed();
        const QString error = FDialogs->Shown().last();
        QVERIFY2(error.startsWith(Application()->Title() + QStringLiteral(": ")), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("Ошибка при сохранении меню")), qPrintable(error));
        QVERIFY(Admin());
        QVERIFY(Main()->AdminMode());
        QVERIFY(Node(Admin()->KvMenuConfig1, QStringLiteral("Goods")));

        // The file can be written again: the next close saves the edit.
        QVERIFY(QDir(MenuFile()).removeRecursively());
        FDialogs->ExpectMessage(QStringLiteral("Сохранить изменения в меню?"), mrYes);
        QVERIFY(Admin()->Close());
        QVERIFY(!Main()->AdminMode());
        const TKvIniFile ini(MenuFile());
        QStringList names;
        for (int i = 0; i < ini.ReadInteger(QStringLiteral("MAIN_MENU"), QStringLiteral("RecordCount"), 0); ++i)
            names << ini.ReadString(QStringLiteral("MAIN_MENU_%1").arg(i), QStringLiteral("Name"), QString());
        QVERIFY2(names.contains(QStringLiteral("Goods")) && !names.contains(QStringLiteral("Товары")), qPrintable(names.join(", ")));
    }

    // The administrator renames an item in place and, without Enter, saves with F12 or the tool
    // bar's "Сохранить": the typed name is what "menu.ini" gets, and closing then asks nothing.
    void typedNameIsSaved_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F12") << true;
        QTest::newRow("tool button") << false;
    }
    void typedNameIsSaved()
    {
        QFETCH(bool, byKey);
        Start();
        Toggle();
        TKvMenuConfig* editor = Admin()->KvMenuConfig1;
        Main()->show();
        QVERIFY(QTest::qWaitForWindowExposed(Main()));
        QApplication::setActiveWindow(Main());
        QTreeWidget* tree = editor->MainTree();
        tree->expandAll();
        QCoreApplication::processEvents();
        tree->setCurrentItem(Node(editor, QStringLiteral("Клиенты")));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F2);
        auto* inPlace = tree->viewport()->findChild<QLineEdit*>();
        QVERIFY(inPlace);
        QTRY_VERIFY(QApplication::focusWidget() == inPlace);
        inPlace->selectAll();
        QTest::keyClicks(inPlace, QStringLiteral("Clients"));
        if (byKey) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
        } else {
            QWidget* button = editor->MainToolBar()->widgetForAction(editor->Action(QStringLiteral("ActionSave")));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        const TKvIniFile ini(MenuFile());
        QStringList names;
        for (int i = 0; i < ini.ReadInteger(QStringLiteral("MAIN_MENU"), QStringLiteral("RecordCount"), 0); ++i)
            names << ini.ReadString(QStringLiteral("MAIN_MENU_%1").arg(i), QStringLiteral("Name"), QString());
        QCOMPARE(names, QStringList({"Clients", "Товары", "Закрыть все"}));
        QVERIFY(!editor->Changed());
        QVERIFY(Admin()->Close());
        QVERIFY(!Main()->AdminMode());
    }

    // Editing only the environment and the scripts saves them and asks nothing about the menu.
    void storesOnlyCloseWithoutAQuestion()
    {
        Start();
        Toggle();
        TKvMenuConfig* editor = Admin()->KvMenuConfig1;
        FDialogs->ExpectModal(QStringLiteral("frmKvEnvironmentEdit"), [](QDialog* d) {
            QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
            return d->result();
        });
        editor->Action(QStringLiteral("ActionRunEnvironment"))->trigger();
        Main()->Environment()->Variables().AddVariable(QStringLiteral("ДРУГАЯ"), QString(), QString(), QString(),
                                                       KvEnvVarType::Local, QString(), false);
        FDialogs->ExpectModal(QStringLiteral("frmMetaScriptEditor"), [](QDialog*) { return int(mrOk); });
        editor->Action(QStringLiteral("ActionRunMetaScript"))->trigger();
        QVERIFY(editor->MetaScriptChanged());
        auto script = std::make_unique<TScript>(QStringLiteral("CHECK_ONE"));
        script->SetText(QStringLiteral("X := 1;"));
        QVERIFY(Main()->MetaScript()->AddScript(std::move(script)));
        QVERIFY(editor->Changed());
        QVERIFY(!editor->MenuChanged());
        QVERIFY(Admin()->Close());
        const TKvIniFile scripts(FFx->Config + QStringLiteral("metascript.ini"));
        QCOMPARE(scripts.ReadString(QStringLiteral("METASCRIPT"), QStringLiteral("SCRIPT0_NAME"), QString()),
                 QStringLiteral("CHECK_ONE"));
        QVERIFY(!Admin());
        const TKvIniFile env(FFx->Config + QStringLiteral("envvar.ini"));
        QCOMPARE(env.ReadString(QStringLiteral("ENVIRONMENT"), QStringLiteral("VARNAME_Line_1"), QString()),
                 QStringLiteral("ДРУГАЯ"));
    }

    // Another computer's lock, or a user who may administer but is not "administrator", blocks
    // the editor with the red warning.
    void blockedEditor_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("warning");
        QTest::newRow("lock of another computer") << "WS-7" << "administrator"
                                                  << "Конфигурирование заблокировано с компьютера WS-7";
        // This workstation holds the lock: no computer holds it, and none is named.
        QTest::newRow("not the administrator") << "" << "manager" << "Конфигурирование заблокировано с компьютера ";
    }
    void blockedEditor()
    {
        QFETCH(QString, owner);
        QFETCH(QString, user);
        QFETCH(QString, warning);
        Start();
        gFileOwnerName = owner;
        gUlvoApp->Security()->SetUserCaption(user);
        Toggle();
        TKvMenuConfig* editor = Admin()->KvMenuConfig1;
        QVERIFY(editor->Blocked());
        QVERIFY(editor->WarningLabel());
        QCOMPARE(editor->WarningLabel()->text(), warning);
        QVERIFY(!editor->Action(QStringLiteral("ActionAddItem"))->isEnabled());
        // The window still closes, without a question.
        Toggle();
        QVERIFY(!Admin());
        QVERIFY(!Main()->AdminMode());
        gUlvoApp->Security()->SetUserCaption(QStringLiteral("administrator"));
    }

    // The main window closing with the admin window open still saves what was edited.
    void closingTheProgramRunsTheCloseSteps()
    {
        Start();
        Toggle();
        TKvMenuConfig* editor = Admin()->KvMenuConfig1;
        editor->MainTree()->setCurrentItem(Node(editor, QStringLiteral("Окна")));
        editor->ExecuteAddDelimiter();
        FDialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        FDialogs->ExpectMessage(QStringLiteral("Сохранить изменения в меню?"), mrYes);
        QVERIFY(FFx->Close());
        const TKvIniFile ini(MenuFile());
        QCOMPARE(ini.ReadInteger(QStringLiteral("MAIN_MENU"), QStringLiteral("RecordCount"), 0), 4);
        QCOMPARE(ini.ReadString(QStringLiteral("MAIN_MENU_2"), QStringLiteral("Name"), QString()), QStringLiteral("-"));
    }
};

QTEST_MAIN(TestAdminWindow)
#include "tst_adminwindow.moc"
