// The demo's cube window: the demo configuration over its SQLite orders opens "Куб продаж" from
// the menu; the cube holds the sales by customer with the order dates split by year, quarter and
// month, and its configured buttons transpose it and export it.
#include "Platform/CubeForm.h"
#include "Platform/MainForm.h"
#include "Platform/PlatformProgram.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "cube/CubeEngine.h"
#include "cube/CubeGrid.h"
#include "cube/KvDBCube.h"
#include "foundation/KvContainer.h"
#include "framework/core/Application.h"
#include "framework/db/bde/Session.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestShell.h"
#include "framework/text/TextFile.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QtTest>

#include <memory>

class TestCubeDemo : public QObject {
    Q_OBJECT

private slots:
    void salesCubeOpensFromTheMenu()
    {
        TTestFolders folders;
        const QString demo = folders.Root() + QStringLiteral("ulvo-demo");
        QProcess build;
        build.start(QStringLiteral("bash"), {QStringLiteral(KV_SOURCE_DIR) + QStringLiteral("/demo/build-demo.sh"), demo});
        QVERIFY(build.waitForFinished(60000));
        QVERIFY2(build.exitCode() == 0, build.readAllStandardError().constData());
        folders.SetEnv("KV_COMMON_APPDATA", demo + QStringLiteral("/workstation"));
        folders.SetEnv("KV_USER_APPDATA", demo + QStringLiteral("/workstation"));
        folders.SetEnv("KV_BDE_CONFIG", demo + QStringLiteral("/bde.ini"));
        folders.SetEnv("KV_DOCUMENTS", folders.Root());
        TTestDialogService dialogs;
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
        QVERIFY(form);
        form->resize(1024, 700);

        QAction* item = nullptr;
        for (QAction* top : form->menuBar()->actions())
            if (top->text() == QStringLiteral("Анализ") && top->menu())
                for (QAction* a : top->menu()->actions())
                    if (a->text() == QStringLiteral("Куб продаж"))
                        item = a;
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
        QVERIFY(ReadTextFile(file).contains(QStringLiteral("<td class=\"h\">Итого</td>")));
        QVERIFY(shell.Calls.isEmpty());

        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        form->close();
        delete form;
        delete gUlvoApp;
        gUlvoApp = nullptr;
        KvPlatformLogin() = nullptr;
    }
};

QTEST_MAIN(TestCubeDemo)
#include "tst_cubedemo.moc"
