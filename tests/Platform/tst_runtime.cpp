// The runtime end to end on a fixture configuration: start-up with the login answered, the menu
// built from "menu.ini" (HIDE, DISABLE, separators, empty groups), the "AUTO" rows run once,
// windows opened from menu rows and reused, placement saved and restored, and the close with its
// question and the workstation keys, profile and environment it writes.
#include "PlatformFixture.h"
#include "WindowFixture.h"
#include "Platform/KvEnvironmentPanel.h"

#include "Common/KvEnvironment.h"
#include "Common/UlvoSecurity.h"
#include "Common/UlvoUserProfile.h"
#include "Common/UlvoApplication.h"
#include "Common/KvMessageReader.h"
#include "data/KvExtraLink.h"
#include "script/meta/KvMetaScript.h"
#include "data/KvMenuDataSet.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/MasterDetailForm.h"
#include "FbTestDatabase.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "foundation/KvEncoding.h"
#include "foundation/KvIniFile.h"
#include "framework/platform/FileLock.h"
#include "framework/text/Cp1251.h"
#include "Common/CommonProcedures.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestShell.h"
#include "framework/testsupport/TestSupport.h"
#include "ErrorWindowText.h"
#include "RealDialogs.h"
#include "framework/testsupport/ShownText.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {
// The configuration's script store holding the one script AName.
void WriteOneScript(TConfigFolderBuilder& ACfg, const char* AName, const char* AText)
{
    ACfg.File(QStringLiteral("metascript.ini"))
        .Section("METASCRIPT")
        .Key("SCRIPT_COUNT", "1")
        .Key("SCRIPT0_NAME", AName)
        .Key("SCRIPT0_TEXT", QString::fromUtf8(AText))
        .Key("SCRIPT0_DESCR", "")
        .Key("SCRIPT0_TABCOUNT", "0");
}

// An empty help page "help/guide.html" in the fixture's configuration folder.
void WriteHelpPage(const TPlatformFixture& AFx)
{
    QDir().mkpath(AFx.Config + QStringLiteral("help"));
    QFile page(AFx.Config + QStringLiteral("help/guide.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
}

QStringList FbRows(const TFbTestDatabase& fb, const QString& sql)
{
    auto c = fb.Connect();
    auto t = c->CreateTransaction({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    t->Start();
    QStringList rows;
    {
        auto st = c->CreateStatement(t.get());
        st->Prepare(sql);
        auto cursor = st->Open({});
        QVariantList row;
        while (cursor->Fetch(row))
            rows << row.value(0).toString();
    }
    t->Commit();
    return rows;
}
} // namespace

class TestRuntime : public QObject {
    Q_OBJECT

private slots:
    void startBuildsMenuAndRunsAutoRows()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        QCOMPARE(MenuCaptions(form->menuBar()),
                 QStringList({QStringLiteral("Справочники: Клиенты, !Товары, -"),
                              QStringLiteral("Документы: Заказы, Счета"), QStringLiteral("Окна: Закрыть все, Каскадом")}));
        // The "AUTO" row opened its window once; "auto" in another case did not run.
        const QList<TKvWindow*> children = form->MdiChildren();
        QCOMPARE(children.size(), 1);
        QCOMPARE(children[0]->Tag(), 10);
        QCOMPARE(children[0]->Caption(), QStringLiteral("Документы - Заказы"));
        auto* orders = qobject_cast<TMasterDetailForm*>(children[0]);
        QVERIFY(orders);
        QCOMPARE(orders->IniFilePath(), fx.Config + QStringLiteral("parameters/orders.ini"));
        // The title takes the first occurrence of an environment variable only.
        QCOMPARE(form->windowTitle(), QStringLiteral("Учёт заказов Север [РЕГИОН] 1.0"));
        // Named links of the configured scripts are window links.
        IKvScriptLink* link = form->MetaScript()->AddLink(QStringLiteral("lnkFilter"));
        QVERIFY(dynamic_cast<TKvExtraLink*>(link));
        form->MetaScript()->DeleteLink(QStringLiteral("lnkFilter"));
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
        // The window's opening went into the audit log's day file.
        QStringList lines;
        for (const QFileInfo& f : QDir(fx.Config + QStringLiteral("log")).entryInfoList(QDir::Files)) {
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly))
                lines += TCp1251::Decode(file.readAll()).split(QStringLiteral("\r\n"));
        }
        QVERIFY2(lines.filter(QStringLiteral("ShowWindow")).size() == 1, qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(!lines.filter(QStringLiteral("ShowWindow")).first().contains(QStringLiteral("\t10\t")));
    }

    void windowOpensOnceAndKeepsItsPlacement()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        QAction* clients = MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты"));
        QVERIFY(clients);
        clients->trigger();
        QCOMPARE(form->MdiChildren().size(), 2);
        TKvWindow* w = form->FindWindow(1);
        QVERIFY(w);
        // The mixed-case file name of the menu row is found.
        QCOMPARE(w->IniFilePath(), fx.Config + QStringLiteral("parameters/CLIENTS.INI"));
        QVERIFY(form->WindowTabs().contains(QStringLiteral("Справочники - Клиенты")));
        // A second call brings the same window back.
        clients->trigger();
        QCOMPARE(form->MdiChildren().size(), 2);
        QCOMPARE(form->FindWindow(1), w);

        w->SetBounds(QRect(35, 25, 400, 300));
        w->Close();
        QCOMPARE(form->MdiChildren().size(), 1);
        QVERIFY(!form->WindowTabs().contains(QStringLiteral("Справочники - Клиенты")));
        {
            TKvIniFile ini(fx.LocalDir + QStringLiteral("parameters/common.ini"));
            QCOMPARE(ini.ReadInteger(QStringLiteral("WND__SECSION1"), QStringLiteral("WND__IDENT_LEFT"), -1), 35);
            QCOMPARE(ini.ReadInteger(QStringLiteral("WND__SECSION1"), QStringLiteral("WND__IDENT_TOP"), -1), 25);
            QCOMPARE(ini.ReadInteger(QStringLiteral("WND__SECSION1"), QStringLiteral("WND__IDENT_WIDTH"), -1), 400);
            QCOMPARE(ini.ReadString(QStringLiteral("WND__SECSION1"), QStringLiteral("WND__IDENT_STATE"), QString()),
                     QStringLiteral("NORMAL"));
        }
        clients->trigger();
        w = form->FindWindow(1);
        QVERIFY(w);
        QCOMPARE(w->Bounds(), QRect(35, 25, 400, 300));

        // A maximised window keeps the bounds of its normal state.
        w->SetWindowState(wsMaximized);
        w->Close();
        clients->trigger();
        w = form->FindWindow(1);
        QCOMPARE(w->WindowState(), wsMaximized);
        w->SetWindowState(wsNormal);
        QCOMPARE(w->Bounds(), QRect(35, 25, 400, 300));

        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    void repeatedCallWithCloseOnCallOpensANewWindow()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        QAction* clients = MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты"));
        clients->trigger();
        QPointer<TKvWindow> first = form->FindWindow(1);
        static_cast<TKvDataWindow*>(first.data())->SetDataParameters(QStringLiteral("old"));
        clients->trigger();
        QCOMPARE(form->FindWindow(1), first.data());
        QCOMPARE(static_cast<TKvDataWindow*>(first.data())->DataParameters(), QString());
        form->Profile()->CloseWindowOnCall = true;
        clients->trigger();
        QVERIFY(first && first->Released());
        QVERIFY(form->FindWindow(1) && form->FindWindow(1) != first.data());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QCOMPARE(form->MdiChildren().size(), 2);
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    void designLaunchMarksOpenersOnly()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        form->MainMenu()->ClickMenuItemDesign(1);
        auto* w = qobject_cast<TKvDataWindow*>(form->FindWindow(1));
        QVERIFY(w);
        QCOMPARE(w->LaunchType(), ltDesign);
        QCOMPARE(w->DataParameters(), QString());
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    void closeAskedAndRefused()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrNo);
        QVERIFY(!fx.Close());
        QCOMPARE(form->MdiChildren().size(), 1);
        {
            TKvIniFile ini(fx.Workstation);
            QVERIFY(!ini.ValueExists(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("LASTDATE")));
        }
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
        TKvIniFile ini(fx.Workstation);
        QCOMPARE(ini.ReadString(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("ULVO Platform"), QString()),
                 QStringLiteral("2.153"));
        QVERIFY(!ini.ReadString(QStringLiteral("APPLICATION_VERSION"), QStringLiteral("LASTDATE"), QString()).isEmpty());
        // The info panel's height was not changed: its default is not stored.
        QVERIFY(!ini.ValueExists(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("APPLICATION_HINT_INFO_HEIGHT")));
        // The profile, loaded once at the start, is saved at the close although its editor was never
        // opened in this run; the environment's values, never changed, are not written.
        QVERIFY(ini.SectionExists(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG")));
        for (const char* key : {"GRIDFONT_FontName", "COLFINDTYPE", "QUICKPANELMODE", "SHOWENVPANEL"})
            QVERIFY2(ini.ValueExists(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QString::fromLatin1(key)), key);
        QVERIFY(!ini.SectionExists(QStringLiteral("ENVIRONMENT_VALUES_TEST")));
    }

    // A height the info panel was given in the run is stored at exit.
    void changedInfoPanelHeightIsStored()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        form->SetShowInfoPanel(true);
        form->EnvPanel()->SetPanelHeight(120);
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
        const TKvIniFile ini(fx.Workstation);
        QCOMPARE(ini.ReadInteger(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("APPLICATION_HINT_INFO_HEIGHT"), -1),
                 120);
    }

    void closeAllFreesTheWindowsItNames()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты"))->trigger();
        MenuAction(form->menuBar(), QStringLiteral("Документы"), QStringLiteral("Счета"))->trigger();
        QCOMPARE(form->MdiChildren().size(), 3);
        // A window that goes to the cache when closed leaves the MDI children and stays; the
        // others are freed, each once.
        QPointer<TKvWindow> keeper = form->FindWindow(1);
        QPointer<TKvWindow> first = form->FindWindow(10);
        QPointer<TKvWindow> last = form->FindWindow(11);
        keeper->OnClose = [form](TKvWindow* w, TCloseAction& action) {
            form->CashWindow(qobject_cast<TKvDataWindow*>(w));
            action = caNone;
        };
        MenuAction(form->menuBar(), QStringLiteral("Окна"), QStringLiteral("Закрыть все"))->trigger();
        QVERIFY(keeper);
        QVERIFY(!first);
        QVERIFY(!last);
        QCOMPARE(form->CashedWindow(), keeper.data());
        QCOMPARE(form->MdiChildren().size(), 0);
        QVERIFY(!keeper->isVisible());
        // The next call of its row brings the cached window back.
        keeper->OnClose = nullptr;
        MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты"))->trigger();
        QCOMPARE(form->MdiChildren(), QList<TKvWindow*>{keeper.data()});
        QVERIFY(!form->CashedWindow());
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    void connectionsOpenWithTheUserAndCloseAtTheEnd()
    {
        KV_REQUIRE_FB_SERVER();
        TFbTestDatabase fb;
        fb.Exec(QStringLiteral("CREATE TABLE LOG (WHAT VARCHAR(40))"));
        TPlatformFixture fx;
        fx.ExtraConnections = 1;
        fx.AliasKeys = {{QStringLiteral("ALIAS_1"), QStringLiteral("FB")},
                        {QStringLiteral("TYPE_1"), QStringLiteral("IBX")},
                        {QStringLiteral("PARAM_1"), fb.DatabaseName()},
                        {QStringLiteral("LOGIN_1"), qEnvironmentVariable("KV_TEST_FB_USER", QStringLiteral("SYSDBA"))},
                        {QStringLiteral("PASSWORD_1"), KvEncoding::Encode(qEnvironmentVariable("KV_TEST_FB_PASSWORD"))},
                        {QStringLiteral("START_SCRIPT_1"), QStringLiteral("INSERT INTO LOG VALUES ('start [USER_NAME]')")},
                        {QStringLiteral("FINISH_SCRIPT_1"), QStringLiteral("INSERT INTO LOG VALUES ('finish')")}};
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        TKvConnectionDescriptor* orders = form->Connector()->GetDescriptorByAlias(QStringLiteral("ORDERS"));
        TKvConnectionDescriptor* firebird = form->Connector()->GetDescriptorByAlias(QStringLiteral("FB"));
        QVERIFY(orders && firebird);
        QVERIFY(orders->Connected());
        QVERIFY(firebird->Connected());
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
        const QStringList expected{QStringLiteral("start administrator"), QStringLiteral("finish")};
        QCOMPARE(SqliteRows(fx.Config + QStringLiteral("data/orders.sqlite"), QStringLiteral("SELECT WHAT FROM LOG")),
                 expected);
        QCOMPARE(FbRows(fb, QStringLiteral("SELECT WHAT FROM LOG")), expected);
    }

    // Internal messages start with the configuration: the reader polls the store of the named alias
    // and tells of unread messages; a store that cannot be reached is reported and the work goes on.
    void messagesStartWithTheConfiguration_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<bool>("reads");
        QTest::newRow("store") << "MSG" << true;
        QTest::newRow("unknown alias") << "NOWHERE" << false;
    }
    void messagesStartWithTheConfiguration()
    {
        QFETCH(QString, alias);
        QFETCH(bool, reads);
        TPlatformFixture fx;
        const QString store = fx.Folders.Root() + QStringLiteral("messages.mdb");
        {
            TConfigFolderBuilder db(fx.Folders.Root());
            db.SqliteDatabase(QStringLiteral("messages.mdb"),
                              QStringLiteral(
                                  "CREATE TABLE ULVO_IMPORTANCE (CODE_IMPORTANCE INTEGER PRIMARY KEY, NAME VARCHAR(50));"
                                  "CREATE TABLE ULVO_MESSAGETYPE (CODE_MESSAGETYPE INTEGER PRIMARY KEY, NAME VARCHAR(35));"
                                  "CREATE TABLE ULVO_AIMTYPE (CODE_AIMTYPE INTEGER PRIMARY KEY, NAME VARCHAR(50));"
                                  "CREATE TABLE ULVO_MESSAGE (CODE_MESSAGE INTEGER PRIMARY KEY AUTOINCREMENT, "
                                  "CODE_IMPORTANCE INTEGER, CODE_AIMTYPE INTEGER, CODE_MESSAGETYPE INTEGER, "
                                  "BYDATE DATETIME DEFAULT 45306.5, ATEXT VARCHAR(255), SENDERNAME VARCHAR(63), "
                                  "COMPUTER VARCHAR(63), AIM VARCHAR(63), READFLAG INTEGER DEFAULT 0, "
                                  "REPORT_FILE VARCHAR(255), LINK VARCHAR(255));"
                                  "INSERT INTO ULVO_IMPORTANCE VALUES (3, 'Средняя');"
                                  "INSERT INTO ULVO_MESSAGETYPE VALUES (1, 'Информация');"
                                  "INSERT INTO ULVO_AIMTYPE VALUES (1, 'Пользователь');"
                                  "INSERT INTO ULVO_MESSAGE (CODE_IMPORTANCE, CODE_AIMTYPE, CODE_MESSAGETYPE, ATEXT, "
                                  "SENDERNAME, COMPUTER, AIM) VALUES (3, 1, 1, 'Отчёт готов', 'manager', 'host', "
                                  "'administrator');"));
            db.Write();
        }
        fx.ExtraConnections = 1;
        fx.AliasKeys = {{QStringLiteral("ALIAS_1"), QStringLiteral("MSG")},
                        {QStringLiteral("TYPE_1"), QStringLiteral("ADO")},
                        {QStringLiteral("PARAM_1"), QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + store}};
        fx.WriteStandard();
        {
            TKvIniFile remote(fx.Config + QStringLiteral("remote.ini"));
            remote.WriteString(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("MESSAGE_PLUGIN_NAME"),
                               QStringLiteral("Database"));
            remote.WriteString(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("MESSAGE_CONNECTION_ALIAS"), alias);
            remote.WriteInteger(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("MESSAGE_PERIOD"), 1);
            remote.UpdateFile();
        }
        TTestDialogService dialogs;
        QString shown;
        if (!reads)
            dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&shown](QDialog* d) {
                shown = d->findChild<QLabel*>(QStringLiteral("Label1"))->text();
                return mrOk;
            });
        TMainForm* form = fx.Start();
        QVERIFY(form);
        QVERIFY(form->MessageReader());
        QCOMPARE(form->MessageReader()->Started(), reads);
        if (reads) {
            int notices = 0;
            form->MessageReader()->OnNewMessages = [&notices](QObject*) { ++notices; };
            QTRY_VERIFY_WITH_TIMEOUT(notices > 0, 5000);
        } else {
            QVERIFY2(shown.contains(QStringLiteral("Внутренние сообщения недоступны")), qPrintable(shown));
        }
        dialogs.VerifyAllUsed();
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // The menu is the administrator's configuration: a window file it names outside the
    // configuration folder, through parent folders or a link, is opened there without a word, and
    // closing the window leaves it as it was.
    void windowFileOutsideTheConfigurationOpens_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("parent folders") << "..\\..\\outside\\x.ini";
        QTest::newRow("parent folders, slashes") << "../../outside/x.ini";
        QTest::newRow("link out of the folder") << "link/x.ini";
    }
    void windowFileOutsideTheConfigurationOpens()
    {
        QFETCH(QString, file);
        TPlatformFixture fx;
        fx.WriteStandard();
        const QString outside = fx.Folders.Root() + QStringLiteral("outside/");
        TConfigFolderBuilder out(outside);
        out.File(QStringLiteral("x.ini")).Section(QStringLiteral("DATASOURCE")).Key(QStringLiteral("DATABASENAME"), QStringLiteral("ORDERS"));
        out.Write();
        QVERIFY(QFile::link(outside, fx.Config + QStringLiteral("parameters/link")));
        TConfigFolderBuilder cfg(fx.Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("Чужой"), QStringLiteral("GridWindow"), file, 77,
                         QString(), QString()}});
        cfg.Write();
        const QByteArray before = [&outside] {
            QFile f(outside + QStringLiteral("x.ini"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        QAction* item = nullptr;
        for (QAction* top : form->menuBar()->actions())
            if (top->text() == QStringLiteral("Справочники") && top->menu())
                for (QAction* a : top->menu()->actions())
                    if (a->text() == QStringLiteral("Чужой"))
                        item = a;
        QVERIFY(item);
        item->trigger();
        dialogs.VerifyAllUsed();
        TKvWindow* window = form->FindWindow(77);
        QVERIFY(window);
        QCOMPARE(QFileInfo(window->IniFilePath()).canonicalFilePath(), QFileInfo(outside + QStringLiteral("x.ini")).canonicalFilePath());
        QVERIFY(window->Close());
        QFile f(outside + QStringLiteral("x.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // Every grid window is named "GridForm": a window's script reaches its own window first. With
    // two grid windows open, the second hides its own tool bar from its after-open script, and
    // the first keeps its tool bar.
    void scriptReachesItsOwnWindow()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TConfigFolderBuilder cfg(fx.Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("Клиенты"), QStringLiteral("GridWindow"),
                         QStringLiteral("first.ini"), 1, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Без панели"), QStringLiteral("GridWindow"),
                         QStringLiteral("second.ini"), 2, QString(), QString()}});
        for (const QString& name : {QStringLiteral("first"), QStringLiteral("second")}) {
            TConfigFile& f = cfg.File(QStringLiteral("parameters/") + name + QStringLiteral(".ini"));
            WriteCustomersSource(f.Section("DATASOURCE"), QStringLiteral("SELECT ID, NAME FROM CUSTOMERS"))
                .Key("AFTEROPEN_SCRIPT", name == QLatin1String("second") ? "HIDE_BAR" : "");
            WriteButtons(f, QStringLiteral("BUTTONS"), {{QStringLiteral("Обновить"), QStringLiteral("Inner.ReloadWindow"), QString(), 1}});
        }
        WriteOneScript(cfg, "HIDE_BAR", "SetControlVisibility('GridForm', 'ToolBar', 0);");
        cfg.Write();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start(QStringLiteral("manager"));
        QVERIFY(form);
        form->show();
        const auto open = [form](const QString& AItem) {
            for (QAction* top : form->menuBar()->actions())
                if (top->text() == QStringLiteral("Справочники") && top->menu())
                    for (QAction* a : top->menu()->actions())
                        if (a->text() == AItem)
                            a->trigger();
            QCoreApplication::processEvents();
        };
        open(QStringLiteral("Клиенты"));
        TKvWindow* first = form->FindWindow(1);
        QVERIFY(first);
        QToolBar* firstBar = first->findChild<QToolBar*>(QStringLiteral("ToolBar"));
        QVERIFY(firstBar && firstBar->isVisibleTo(first));
        open(QStringLiteral("Без панели"));
        TKvWindow* second = form->FindWindow(2);
        QVERIFY(second);
        dialogs.VerifyAllUsed();
        QToolBar* secondBar = second->findChild<QToolBar*>(QStringLiteral("ToolBar"));
        QVERIFY(secondBar);
        QVERIFY(!secondBar->isVisibleTo(second));
        QVERIFY(firstBar->isVisibleTo(first));
        // Activated again and again, each window keeps its own state.
        first->BringToFront();
        second->BringToFront();
        QCoreApplication::processEvents();
        QVERIFY(!secondBar->isVisibleTo(second));
        QVERIFY(firstBar->isVisibleTo(first));
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // A script's own "~" are its words: the real message box of its ShowMessage and of its YesNo
    // show them as written, and the error window of its RaiseException shows the program's
    // headline with the script's text under it, tildes and all.
    void scriptTextsKeepTheirTildes()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TConfigFolderBuilder cfg(fx.Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("Клиенты"), QStringLiteral("GridWindow"),
                         QStringLiteral("tildes.ini"), 1, QString(), QString()}});
        WriteCustomersSource(cfg.File(QStringLiteral("parameters/tildes.ini")).Section("DATASOURCE"),
                             QStringLiteral("SELECT ID, NAME FROM CUSTOMERS"))
            .Key("AFTEROPEN_SCRIPT", "TILDES");
        WriteOneScript(cfg, "TILDES",
                       "ShowMessage('Итог: ~a~ и ~b~'); IF YesNo('Дальше ~c~?') THEN RaiseException('Стоп: ~x~ здесь');");
        cfg.Write();
        TTestDialogService closing;
        TMainForm* form = fx.Start(QStringLiteral("manager"));
        QVERIFY(form);
        form->show();
        QStringList boxes;
        QString headline, reason;
        {
            TRealDialogs dialogs;
            auto box = [&boxes](QWidget* d) {
                if (auto* label = d->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                    boxes << KvLabelShows(label);
            };
            dialogs.Then(TRealDialogs::Both(box, TRealDialogs::PressRole(QDialogButtonBox::AcceptRole)))
                .Then(TRealDialogs::Both(box, TRealDialogs::PressRole(QDialogButtonBox::AcceptRole)))
                .Then([&](QWidget* d) {
                    headline = KvChild<QLabel>(d, "Label1")->text();
                    auto* why = KvChild<QLabel>(d, "lblReason");
                    reason = why->isHidden() ? QString() : why->text();
                    TRealDialogs::Press(QStringLiteral("OK"))(d);
                });
            for (QAction* top : form->menuBar()->actions())
                if (top->text() == QStringLiteral("Справочники") && top->menu())
                    for (QAction* a : top->menu()->actions())
                        if (a->text() == QStringLiteral("Клиенты"))
                            a->trigger();
            QTRY_VERIFY2_WITH_TIMEOUT(dialogs.Done(), qPrintable(dialogs.Report()), 20000);
        }
        QCOMPARE(boxes, (QStringList{QStringLiteral("Итог: ~a~ и ~b~"), QStringLiteral("Дальше ~c~?")}));
        QVERIFY2(!headline.contains(QLatin1Char('~')) && !headline.isEmpty(), qPrintable(headline));
        QCOMPARE(reason, QStringLiteral("Стоп: ~x~ здесь"));
        closing.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // Giving a window's or a button's roles is the administrator's: anyone else gets a message and
    // neither the role chooser nor the store is reached.
    void onlyTheAdministratorGrantsRoles()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start(QStringLiteral("manager"));
        QVERIFY(form);
        QVERIFY(!gUlvoApp->Security()->Allow_AdminMode());
        gUlvoApp->Security()->SetSecurityType(estMSAccess);
        dialogs.ExpectMessage(QStringLiteral("Назначать роли может только администратор"));
        QVERIFY(!form->GrantWindowRoles(form, 1, QStringLiteral("Клиенты")));
        dialogs.ExpectMessage(QStringLiteral("Назначать роли может только администратор"));
        QVERIFY(!form->GrantButtonRoles(form, 1, 2, QStringLiteral("Печать")));
        dialogs.VerifyAllUsed();
        gUlvoApp->Security()->SetSecurityType(estNone);
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // An administrator's exit writes the configuration's shared files only while holding the
    // configuration's lock, and only what changed on this workstation: another administrator's
    // save made meanwhile is not undone.
    void adminExitWritesOnlyChangesUnderTheLock_data()
    {
        QTest::addColumn<bool>("otherHoldsLock");
        QTest::addColumn<bool>("changeHere");
        QTest::newRow("another holds the lock") << true << true;
        QTest::newRow("nothing changed") << false << false;
        QTest::newRow("changed here") << false << true;
    }
    void adminExitWritesOnlyChangesUnderTheLock()
    {
        QFETCH(bool, otherHoldsLock);
        QFETCH(bool, changeHere);
        TPlatformFixture fx;
        fx.WriteStandard();
        {
            TKvIniFile env(fx.Config + QStringLiteral("envvar.ini"));
            env.WriteString(QStringLiteral("ENVIRONMENT"), QStringLiteral("VAR_TYPE_Line_0"), KvEnvVarType::Server);
        }
        TFileLock other;
        if (otherHoldsLock)
            QVERIFY(other.TryLock(KvConfigAccessFile(fx.Config), QStringLiteral("[ACCESS]\r\nHOST=other\r\n")));
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        // Another workstation saves the shared files while this one runs.
        const QByteArray theirs("[ENVIRONMENT_VALUES]\r\nTHEIRS=1\r\n\r\n[METASCRIPT]\r\nTHEIRS=1\r\n\r\n");
        for (const char* name : {"envval.ini", "metascript.ini"}) {
            QFile f(fx.Config + QString::fromLatin1(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(theirs);
        }
        if (changeHere)
            form->Environment()->Variables().VariableByName(QStringLiteral("РЕГИОН"))->VarValue = QStringLiteral("Юг");
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
        auto bytes = [&](const char* name) {
            QFile f(fx.Config + QString::fromLatin1(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QCOMPARE(bytes("metascript.ini"), theirs); // nothing of the scripts changed here
        if (changeHere && !otherHoldsLock) {
            TKvIniFile values(fx.Config + QStringLiteral("envval.ini"));
            QCOMPARE(values.ReadStrings(QStringLiteral("ENVIRONMENT_VALUES"), QStringLiteral("FORCE_VARVALUE")), QStringList{QStringLiteral("Юг")});
        } else {
            QCOMPARE(bytes("envval.ini"), theirs);
        }
    }

    void unknownRunTypeShowsError()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        form->MainMenu()->Append();
        form->MainMenu()->FieldByName(QStringLiteral("RunType"))->SetAsString(QStringLiteral("NoSuchWindow"));
        form->MainMenu()->Post();
        QString shown;
        dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&](QDialog* d) {
            shown = d->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            return mrOk;
        });
        form->RunMenuProgram(form, ltCommon);
        QCOMPARE(shown, QStringLiteral("Метод 'NoSuchWindow' не найден."));
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // A drill-down whose target fails names the main window's method it ran, then the failure.
    void drillDownFailureNamesTheMethod()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        WriteHelpPage(fx);
        form->MainMenu()->Append();
        form->MainMenu()->FieldByName(QStringLiteral("Group"))->SetAsString(QStringLiteral("Справка"));
        form->MainMenu()->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Руководство"));
        form->MainMenu()->FieldByName(QStringLiteral("RunType"))->SetAsString(QStringLiteral("HELP"));
        form->MainMenu()->FieldByName(QStringLiteral("File"))->SetAsString(QStringLiteral("guide.html"));
        form->MainMenu()->Post();
        const int code = form->MainMenu()->FieldByName(QStringLiteral("Code"))->AsInteger();
        const QString windowFile = fx.Config + QStringLiteral("parameters/drill.ini");
        {
            TKvIniFile ini(windowFile);
            ini.WriteInteger(QStringLiteral("BUTTON_ID1"), QStringLiteral("WINDOW_ID"), code);
            ini.UpdateFile();
        }
        TTestShell shell;
        shell.OpenFailure = QStringLiteral("Нет программы для просмотра");
        QString shown, details;
        dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&](QDialog* d) {
            shown = d->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            details = KvErrorWindowText(d).replace(QLatin1Char('\r'), QLatin1Char('\n'));
            return mrOk;
        });
        form->RunProcByName(QStringLiteral("HELP"), QString(), windowFile, QStringLiteral("BUTTON_ID1"));
        dialogs.VerifyAllUsed();
        QCOMPARE(shown, QStringLiteral("Ошибка при запуске метода."));
        QVERIFY2(details.contains(QStringLiteral("Имя метода: TMainForm.HELP\nНет программы для просмотра")),
                 qPrintable(details));
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // F1 on the main window opens the application's help file: the configured name in the
    // configuration's "help" folder, or the whole path a "%REMOTE_PATH%" in the name makes; a help
    // file that is not there is reported, named as it was looked for.
    void f1OpensTheHelpFileOrTellsItIsMissing_data()
    {
        QTest::addColumn<QString>("helpFile");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("path"); // under the configuration folder
        QTest::newRow("there") << QStringLiteral("guide.html") << true << QStringLiteral("help/guide.html");
        QTest::newRow("missing") << QStringLiteral("lost.html") << false << QStringLiteral("help/lost.html");
        QTest::newRow("with the folder macro") << QStringLiteral("%REMOTE_PATH%help/guide.html") << true
                                               << QStringLiteral("help/guide.html");
        QTest::newRow("with the folder macro, missing") << QStringLiteral("%REMOTE_PATH%guide.html") << false
                                                        << QStringLiteral("guide.html");
    }
    void f1OpensTheHelpFileOrTellsItIsMissing()
    {
        QFETCH(QString, helpFile);
        QFETCH(bool, opened);
        QFETCH(QString, path);
        TPlatformFixture fx;
        fx.WriteStandard();
        WriteHelpPage(fx);
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        gUlvoApp->SetHelpFile(helpFile);
        TTestShell shell;
        if (!opened)
            dialogs.ExpectMessage(QStringLiteral("Файл не найден: "));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_F1);
        if (opened) {
            QCOMPARE(shell.Calls, QStringList{QStringLiteral("document: ") + fx.Config + path});
        } else {
            dialogs.VerifyAllUsed();
            QVERIFY(shell.Calls.isEmpty());
            QVERIFY(!dialogs.Shown().isEmpty());
            const QString told = dialogs.Shown().last();
            QVERIFY2(told.endsWith(QStringLiteral("Файл не найден: ") + fx.Config + path), qPrintable(told));
        }
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // A menu item that runs a file the configuration names with "%REMOTE_PATH%": when the file is
    // missing, the message names it as it resolves, with the parameters it was to be given.
    void missingShellFileNamedResolved_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shown");
        QTest::newRow("program alone") << QStringLiteral("%REMOTE_PATH%tools\\calc.sh") << QStringLiteral("tools/calc.sh");
        QTest::newRow("with parameters") << QStringLiteral("%REMOTE_PATH%tools\\calc.sh -x 5")
                                         << QStringLiteral("tools/calc.sh -x 5");
        QTest::newRow("quoted, with a parameter") << QStringLiteral("\"%REMOTE_PATH%my tools\\calc.sh\" \"a b\"")
                                                  << QStringLiteral("my tools/calc.sh \"a b\"");
    }
    void missingShellFileNamedResolved()
    {
        QFETCH(QString, file);
        QFETCH(QString, shown);
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        form->MainMenu()->Append();
        form->MainMenu()->FieldByName(QStringLiteral("Group"))->SetAsString(QStringLiteral("Сервис"));
        form->MainMenu()->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Программа"));
        form->MainMenu()->FieldByName(QStringLiteral("RunType"))->SetAsString(QStringLiteral("CALLSHELLFILE"));
        form->MainMenu()->FieldByName(QStringLiteral("File"))->SetAsString(file);
        form->MainMenu()->Post();
        form->MainMenu()->MakeMenu(form->menuBar());
        QAction* item = MenuAction(form->menuBar(), QStringLiteral("Сервис"), QStringLiteral("Программа"));
        QVERIFY(item);
        dialogs.ExpectMessage(QStringLiteral("Файл не найден: ") + QDir(fx.Config).filePath(shown));
        item->trigger();
        dialogs.VerifyAllUsed();
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }
};

QTEST_MAIN(TestRuntime)
#include "tst_runtime.moc"
