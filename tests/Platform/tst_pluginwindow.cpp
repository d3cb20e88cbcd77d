// Plug-in windows from menu rows "library.procedure": the library "customwnd_" + library comes
// from the program's library folder only, its form is shown in a window of its own, a second
// call brings that window back, and a name reaching outside the folder is refused.
#include "PlatformFixture.h"

#include "Platform/CustomWindowForm.h"
#include "Platform/KvMenuDataSet.h"
#include "framework/testsupport/TestDialogService.h"

#include <QDialog>
#include <QLabel>
#include <QtTest>

class TestPluginWindow : public QObject {
    Q_OBJECT

    void RunRow(TMainForm* form, const QString& runType)
    {
        TKvMenuDataSet* menu = form->MainMenu();
        menu->Append();
        menu->FieldByName(QStringLiteral("Group"))->SetAsString(QStringLiteral("Библиотеки"));
        menu->FieldByName(QStringLiteral("Name"))->SetAsString(runType);
        menu->FieldByName(QStringLiteral("RunType"))->SetAsString(runType);
        menu->FieldByName(QStringLiteral("File"))->SetAsString(QStringLiteral("plugin.ini"));
        menu->Post();
        form->RunMenuProgram(form, ltCommon);
    }


private slots:
    void windowOfALibrary()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        const int before = form->MdiChildren().size();
        RunRow(form, QStringLiteral("testwnd.MakeWindow"));
        QCOMPARE(form->MdiChildren().size(), before + 1);
        auto* window = qobject_cast<TCustomWindowForm*>(form->MdiChildren().last());
        QVERIFY(window);
        QCOMPARE(window->Caption(), QStringLiteral("Библиотеки - testwnd.MakeWindow"));
        auto* label = window->findChild<QLabel*>(QStringLiteral("PluginLabel"));
        QVERIFY(label);
        QVERIFY(label->text().endsWith(QStringLiteral("parameters/plugin.ini")));
        // The same row again brings the open window to the front.
        form->RunMenuProgram(form, ltCommon);
        QCOMPARE(form->MdiChildren().size(), before + 1);
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    void refusedLibraries_data()
    {
        QTest::addColumn<QString>("runType");
        QTest::addColumn<QString>("error");
        QTest::newRow("outside the folder") << "x/../../testwnd.MakeWindow" << "dll не найдена: customwnd_x/.dll.";
        QTest::newRow("missing library") << "nosuch.MakeWindow" << "dll не найдена: customwnd_nosuch.dll.";
        QTest::newRow("missing procedure") << "testwnd.NoSuch" << "dll повреждена: customwnd_testwnd.dll.";
    }
    void refusedLibraries()
    {
        QFETCH(QString, runType);
        QFETCH(QString, error);
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        const int before = form->MdiChildren().size();
        QString shown;
        dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&shown](QDialog* d) {
            shown = d->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            return int(mrOk);
        });
        RunRow(form, runType);
        QCOMPARE(shown, error);
        QCOMPARE(form->MdiChildren().size(), before);
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }
};

QTEST_MAIN(TestPluginWindow)
#include "tst_pluginwindow.moc"
