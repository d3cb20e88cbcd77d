// Plug-in windows from menu rows "library.procedure": the library "customwnd_" + library comes
// from the program's library folder only, its form is shown in a window of its own, a second
// call brings that window back, and a name reaching outside the folder is refused.
#include "PlatformFixture.h"
#include "ErrorWindowText.h"

#include "Platform/CustomWindowForm.h"
#include "Platform/KvButtonConfigDescription.h"
#include "Platform/KvExternalProcedures.h"
#include "data/KvMenuDataSet.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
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

    // A window library listed by the catalogue opens under the name the catalogue gives it; a run
    // type that already names the library file's "customwnd_" opens it too.
    void catalogueNamesOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("runType"); // empty: the catalogue's name
        QTest::newRow("the catalogue's name") << QString();
        QTest::newRow("with the library prefix") << "customwnd_listed.ListedWindow";
    }
    void catalogueNamesOpenTheirWindows()
    {
        QFETCH(QString, runType);
        TKvButtonsConfigItems items;
        KvAssistExternalProcedures(items);
        QStringList menuEntries;
        for (int i = 0; i < items.Count(); ++i)
            if (items.Item(i)->AppliesToMenu())
                menuEntries << items.Item(i)->NickName();
        QCOMPARE(menuEntries, QStringList{QStringLiteral("listed.ListedWindow")});
        if (runType.isEmpty())
            runType = menuEntries.first();
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        RunRow(form, runType);
        auto* window = qobject_cast<TCustomWindowForm*>(form->ActiveMdiChild());
        QVERIFY(window);
        auto* label = window->findChild<QLabel*>(QStringLiteral("PluginLabel"));
        QVERIFY(label);
        QVERIFY(label->text().startsWith(QStringLiteral("Окно из каталога: ")));
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // The admin panel of a library window follows admin mode switched on or off after the window
    // opened, when the window is activated again; the library's form makes room for it.
    void adminPanelFollowsAdminMode()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        form->SetAdminMode(false);
        RunRow(form, QStringLiteral("testwnd.MakeWindow"));
        auto* window = qobject_cast<TCustomWindowForm*>(form->ActiveMdiChild());
        QVERIFY(window);
        RunRow(form, QStringLiteral("listed.ListedWindow"));
        auto* other = qobject_cast<TCustomWindowForm*>(form->ActiveMdiChild());
        QVERIFY(other && other != window);
        auto* adminPanel = KvChild<QWidget>(window, "AdminPanel");
        QVERIFY(!adminPanel->isVisible());
        for (bool admin : {true, false}) {
            form->SetAdminMode(admin);
            form->MdiArea()->setActiveSubWindow(other->MdiFrame());
            form->MdiArea()->setActiveSubWindow(window->MdiFrame());
            QCOMPARE(form->ActiveMdiChild(), window);
            QCOMPARE(adminPanel->isVisible(), admin);
            QCOMPARE(window->ChildWnd()->height(), window->height() - (admin ? adminPanel->height() : 0));
        }
        // Shown again, every text of the admin panel is whole: the caption, both buttons and the
        // note, each at its full height and inside the panel.
        form->SetAdminMode(true);
        form->MdiArea()->setActiveSubWindow(other->MdiFrame());
        form->MdiArea()->setActiveSubWindow(window->MdiFrame());
        QVERIFY(adminPanel->isVisible());
        QCoreApplication::processEvents();
        QStringList texts;
        for (QWidget* w : adminPanel->findChildren<QWidget*>()) {
            auto* label = qobject_cast<QLabel*>(w);
            auto* button = qobject_cast<QPushButton*>(w);
            if ((!label && !button) || !w->isVisible() || (label && label->text().isEmpty()))
                continue;
            texts << (label ? label->text() : button->text());
            const int needed = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
            const QRect inPanel(w->mapTo(adminPanel, QPoint(0, 0)), w->size());
            QVERIFY2(w->height() >= needed && adminPanel->rect().contains(inPanel),
                     qPrintable(texts.last() + QStringLiteral(": %1 of %2 pixels high at %3, the panel %4 high")
                                                   .arg(w->height()).arg(needed).arg(inPanel.top()).arg(adminPanel->height())));
        }
        QCOMPARE(texts.size(), 4);
        form->SetAdminMode(false);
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
        QString details;
        bool detailsOffered = false;
        dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&shown, &details, &detailsOffered](QDialog* d) {
            shown = d->findChild<QLabel*>(QStringLiteral("Label1"))->text();
            details = KvErrorWindowText(d);
            detailsOffered = !d->findChild<QWidget*>(QStringLiteral("btnShowDetails"))->isHidden();
            return int(mrOk);
        });
        RunRow(form, runType);
        QCOMPARE(shown, error);
        // A library that does not load is named alone; a missing procedure says which.
        if (error.startsWith(QStringLiteral("dll не найдена"))) {
            QVERIFY2(!detailsOffered, qPrintable(details));
        } else {
            QVERIFY2(details.endsWith(QStringLiteral("Процедура 'NoSuch' не найдена.")), qPrintable(details));
        }
        QCOMPARE(form->MdiChildren().size(), before);
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }
};

QTEST_MAIN(TestPluginWindow)
#include "tst_pluginwindow.moc"
