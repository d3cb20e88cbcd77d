// Common services of the main window: the built-in variables the windows' links read, the
// working-period dialog (OK saves the period for the configuration, Cancel saves nothing) and the
// user profile's quick-panel switch, which takes effect at once.
#include "PlatformFixture.h"
#include "WindowFixture.h"
#include "RealDialogs.h"

#include "Platform/GridForm.h"
#include "Platform/MasterDetailForm.h"
#include "Platform/KvDBPlanGrid.h"
#include "Platform/PlanForm.h"
#include "data/KvExtraLink.h"
#include "Platform/KvQuickPanel.h"
#include "framework/db/Field.h"
#include "foundation/controls/KvComboEdit.h"
#include "framework/core/Exception.h"
#include "framework/testsupport/TestSupport.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvRangeDlg.h"
#include "foundation/controls/KvRangeDlgEdit.h"
#include "framework/testsupport/TestDialogService.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStatusBar>
#include <QToolButton>
#include <QRadioButton>
#include <QtTest>

class TestMainServices : public QObject {
    Q_OBJECT

private slots:
    // "HOST" in any case is the computer name (the fixture names it "testhost"); "hostname" is no
    // built-in and goes to the environment, which does not know it.
    void builtInVariables_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("host") << "host" << "testhost";
        QTest::newRow("Host") << "Host" << "testhost";
        QTest::newRow("HOST") << "HOST" << "testhost";
        QTest::newRow("hostname") << "hostname" << "! Переменная не найдена hostname";
        QTest::newRow("user caption") << "UserCaption" << "administrator";
    }
    void builtInVariables()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        QString got;
        try {
            got = form->_get_enviroment_variable(name);
        } catch (const EKvException& e) {
            got = QStringLiteral("! ") + e.Message();
        }
        QCOMPARE(got, value);
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // A right button pressed on the free area of the main window pops its menu up under the mouse.
    void rightButtonOnTheAreaPopsTheMenu()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        QWidget* area = form->MdiArea()->viewport();
        // The orders window opens at the area's top left: the free area is right of it.
        for (QMdiSubWindow* w : form->MdiArea()->subWindowList())
            w->setGeometry(0, 0, 200, 150);
        const QPoint at(260, 200);
        QVERIFY(!area->childAt(at));
        QTest::mousePress(area, Qt::RightButton, {}, at);
        QTRY_VERIFY(form->popMain->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), form->popMain);
        QCOMPARE(form->popMain->pos(), area->mapToGlobal(at));
        form->popMain->close();
        QTest::mouseRelease(area, Qt::RightButton, {}, at);
        QTest::mouseClick(area, Qt::LeftButton, {}, at);
        QVERIFY(!form->popMain->isVisible());
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // A right button pressed inside a window is the window's, also when the window does nothing
    // with it (a chart with its own menu lets the press go on): the main window's menu stays shut.
    void rightButtonInAWindowLeavesTheMenuShut()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        auto* inner = new QWidget;
        QMdiSubWindow* frame = form->MdiArea()->addSubWindow(inner);
        frame->setGeometry(0, 0, 300, 200);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QPoint at = inner->rect().center();
        QTest::mousePress(inner, Qt::RightButton, {}, at);
        QTest::qWait(50);
        QVERIFY(!form->popMain->isVisible());
        QTest::mouseRelease(inner, Qt::RightButton, {}, at);
        frame->close();
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // The period chosen in the dialog: OK writes it to the workstation file's section of this
    // configuration and the status bar shows it; Cancel writes nothing and keeps it. A workstation
    // file that cannot be written (immutable) is told at OK, and the period holds for this run.
    void workingPeriod_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("immutable");
        QTest::newRow("OK") << true << false;
        QTest::newRow("Cancel") << false << false;
        QTest::newRow("OK, the workstation file immutable") << true << true;
    }
    void workingPeriod()
    {
        QFETCH(bool, ok);
        QFETCH(bool, immutable);
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        const QString section = QStringLiteral("RANGE_DLG_") + gUlvoApp->RemoteId();
        const QString before = form->RangeDialog()->RangeStr();
        const QString workstation = gUlvoApp->PlatformLocalFile();
        const auto chattr = [&](const char* AFlag) {
            return QProcess::execute(QStringLiteral("chattr"), {QString::fromLatin1(AFlag), workstation}) == 0;
        };
        const QByteArray stored = [&] {
            QFile f(workstation);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        if (immutable && !chattr("+i"))
            QSKIP("this system lets no file be made immutable to the test");
        auto unlock = qScopeGuard([&] {
            if (immutable)
                chattr("-i");
        });
        dialogs.ExpectModal(QStringLiteral("frmRangeDialog"), [ok](QDialog* d) {
            auto* form = static_cast<TfrmRangeDialog*>(d);
            KvChild<QRadioButton>(form, "rbAny")->click();
            KvChild<TKvComboEdit>(form, "cbeDateBegin")->SetText(QStringLiteral("01.03.2025"));
            KvChild<TKvComboEdit>(form, "cbeDateEnd")->SetText(QStringLiteral("30.04.2025"));
            return int(ok ? mrOk : mrCancel);
        });
        if (immutable)
            ExpectErrorWindow(dialogs, QStringLiteral("Диапазон дат не сохранён."));
        form->findChild<QAction*>(QStringLiteral("actDateDlg"))->trigger();
        dialogs.VerifyAllUsed();
        const TKvIniFile ini(workstation);
        const bool written = ok && !immutable;
        QCOMPARE(ini.ReadString(section, QStringLiteral("DATEBEGIN"), QString()), written ? QStringLiteral("01.03.2025") : QString());
        QCOMPARE(ini.ReadString(section, QStringLiteral("DATEEND"), QString()), written ? QStringLiteral("30.04.2025") : QString());
        if (immutable) {
            QFile f(workstation);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), stored);
            unlock.dismiss();
            QVERIFY(chattr("-i"));
        }
        QCOMPARE(form->_get_enviroment_variable(QStringLiteral("DATEBEGIN")),
                 ok ? QStringLiteral("01.03.2025") : form->RangeDialog()->DateBegin());
        const QString shown = form->RangeDialog()->RangeStr();
        QCOMPARE(shown == before, !ok);
        QVERIFY(form->statusBar()->findChildren<QLabel*>().size() > 1);
        bool inStatus = false;
        for (QLabel* l : form->statusBar()->findChildren<QLabel*>())
            inStatus = inStatus || l->text() == shown;
        QVERIFY2(inStatus, qPrintable(shown));
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // A period kept as a preset of the reporting year whose dates are not the preset's (written by
    // hand, or by another program): the dialog opens on the kept type, "Отчетный", with the preset's
    // own dates, and Enter (OK) keeps it a preset.
    void workingPeriodOpensOnItsType()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        {
            TKvIniFile ini(fx.Workstation);
            const QString section = QStringLiteral("RANGE_DLG_TEST");
            ini.WriteString(section, QStringLiteral("DATEBEGIN"), QStringLiteral("05.12.2025"));
            ini.WriteString(section, QStringLiteral("DATEEND"), QStringLiteral("20.12.2025"));
            ini.WriteInteger(section, QStringLiteral("YEAR"), 2025);
            ini.WriteString(section, QStringLiteral("RANGETYPE"), QStringLiteral("DEFAULT"));
            ini.WriteString(section, QStringLiteral("ITEMINDEX_VALUE"), QStringLiteral("MARCH"));
            ini.UpdateFile();
        }
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        QCOMPARE(gUlvoApp->RemoteId(), QStringLiteral("TEST"));
        QStringList seen;
        dialogs.ExpectModal(QStringLiteral("frmRangeDialog"), [&seen](QDialog* d) {
            d->show();
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d))
                return int(mrAbort);
            seen << (KvChild<QRadioButton>(d, "rbDefault")->isChecked() ? QStringLiteral("Отчетный")
                                                                         : QStringLiteral("Произвольный"))
                 << KvChild<QComboBox>(d, "cbxPeriod")->currentText()
                 << KvChild<TKvComboEdit>(d, "cbeDateBegin")->Text() << KvChild<TKvComboEdit>(d, "cbeDateEnd")->Text();
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return);
            return d->result();
        });
        form->findChild<QAction*>(QStringLiteral("actDateDlg"))->trigger();
        dialogs.VerifyAllUsed();
        QCOMPARE(seen, (QStringList{QStringLiteral("Отчетный"), QStringLiteral("Март"), QStringLiteral("01.03.2025"),
                                    QStringLiteral("31.03.2025")}));
        const TKvIniFile ini(gUlvoApp->PlatformLocalFile());
        const QString section = QStringLiteral("RANGE_DLG_TEST");
        QCOMPARE(ini.ReadString(section, QStringLiteral("RANGETYPE"), QString()), QStringLiteral("DEFAULT"));
        QCOMPARE(ini.ReadString(section, QStringLiteral("ITEMINDEX_VALUE"), QString()), QStringLiteral("MARCH"));
        QCOMPARE(ini.ReadString(section, QStringLiteral("DATEBEGIN"), QString()), QStringLiteral("01.03.2025"));
        QCOMPARE(ini.ReadString(section, QStringLiteral("DATEEND"), QString()), QStringLiteral("31.03.2025"));
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // The calendar of the period's begin, the real one, opened as the user opens it: a right click
    // on the free area, "Диапазон дат", the begin date's button. The 15th is clicked and the
    // calendar ended with Esc, Enter, "Ок" or "Отмена", or the day is double-clicked; "Ок" of the
    // period dialog then saves what the begin date shows: the day taken, or the old one.
    void workingPeriodCalendar_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("keeps");
        QTest::newRow("Esc") << "Esc" << false;
        QTest::newRow("Enter") << "Enter" << true;
        QTest::newRow("Ок") << "Ок" << true;
        QTest::newRow("Отмена") << "Отмена" << false;
        QTest::newRow("double click") << "double click" << true;
    }
    void workingPeriodCalendar()
    {
        QFETCH(QString, ending);
        QFETCH(bool, keeps);
        TPlatformFixture fx;
        fx.WriteStandard();
        const QString section = QStringLiteral("RANGE_DLG_TEST");
        {
            TKvIniFile ini(fx.Workstation);
            ini.WriteString(section, QStringLiteral("DATEBEGIN"), QStringLiteral("05.12.2025"));
            ini.WriteString(section, QStringLiteral("DATEEND"), QStringLiteral("20.12.2025"));
            ini.WriteInteger(section, QStringLiteral("YEAR"), 2025);
            ini.WriteString(section, QStringLiteral("RANGETYPE"), QStringLiteral("ANY"));
            ini.UpdateFile();
        }
        TTestDialogService standIn;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        {
            TRealDialogs dialogs;
            const TRealDialogs::TStep end = ending == QLatin1String("Esc")     ? TRealDialogs::Key(Qt::Key_Escape)
                                            : ending == QLatin1String("Enter") ? TRealDialogs::Key(Qt::Key_Return)
                                                                               : TRealDialogs::Press(ending);
            dialogs
                .Then([](QWidget* ADialog) {
                    QWidget* button = KvChild<TKvComboEdit>(ADialog, "cbeDateBegin")->Button();
                    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                })
                .Then(ending == QLatin1String("double click")
                          ? TRealDialogs::DoubleClickRow(QStringLiteral("15"))
                          : TRealDialogs::Both(TRealDialogs::ClickRow(QStringLiteral("15")), end))
                .Then(TRealDialogs::Press(QStringLiteral("Ок")));
            // The free area: right of and below the window the configuration opens.
            QWidget* area = form->MdiArea()->viewport();
            const QPoint at = area->rect().bottomRight() - QPoint(10, 10);
            QVERIFY(!area->childAt(at));
            QTest::mousePress(area, Qt::RightButton, {}, at);
            QMenu* menu = form->popMain;
            QTRY_VERIFY(menu->isVisible());
            auto* command = form->findChild<QAction*>(QStringLiteral("actDateDlg"));
            QCOMPARE(command->text(), QStringLiteral("Диапазон дат"));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(command).center());
            QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
            QCOMPARE(dialogs.Titles.size(), 3);
        }
        const TKvIniFile ini(gUlvoApp->PlatformLocalFile());
        QCOMPARE(ini.ReadString(section, QStringLiteral("DATEBEGIN"), QString()),
                 keeps ? QStringLiteral("15.12.2025") : QStringLiteral("05.12.2025"));
        QCOMPARE(ini.ReadString(section, QStringLiteral("DATEEND"), QString()), QStringLiteral("20.12.2025"));
        standIn.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // A window whose link reads the period's begin reloads after the dialog, also after Cancel,
    // when the period differs from what it used (here changed behind the dialog's back).
    void workingPeriodReloadsWindows()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TConfigFolderBuilder cfg(fx.Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("Клиенты"), QStringLiteral("GridWindow"),
                         QStringLiteral("since.ini"), 1, QString(), QString()}});
        TConfigFile& f = cfg.File(QStringLiteral("parameters/since.ini"));
        f.Section("DATASOURCE")
            .Key("FIELD_COUNT", "3")
            .Key("FIELDNAME_Line_0", "ID")
            .Key("FIELDCAPTION_Line_0", "Код")
            .Key("FIELDSWITCH_Line_0", "KEY;")
            .Key("FIELDNAME_Line_1", "NAME")
            .Key("FIELDCAPTION_Line_1", "Клиент")
            .Key("FIELDNAME_Line_2", "SINCE")
            .Key("FIELDCAPTION_Line_2", "С")
            .Key("SQL_Lines", "1")
            .Key("SQL_Line_0", "SELECT ID, NAME, :SINCE AS SINCE FROM CUSTOMERS ORDER BY ID")
            .Key("DATABASENAME", "ORDERS")
            .Key("DATATECHNOLOGY", "BDE_TYPE")
            .Key("DATATYPE", "QUERY")
            .Key("ENABLED", "1");
        WriteLinkParam(f.Section("EXTRA_LINK"), "SINCE", "INFO", "DATEBEGIN", "", "APP_VARIABLE;");
        cfg.Write();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        QVERIFY(TriggerMenu(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты")));
        auto* window = qobject_cast<TGridForm*>(form->FindWindow(1));
        QVERIFY(window && window->DataSet() && window->DataSet()->Active());
        auto since = [window]() -> QString {
            try {
                return window->DataSet()->FieldByName(QStringLiteral("SINCE"))->AsString();
            } catch (const std::exception& e) {
                return QStringLiteral("! ") + QString::fromUtf8(e.what());
            }
        };
        // The begin goes into the query as a date (SQLite gives it back in ISO form).
        auto iso = [](const QString& ADate) { return QDate::fromString(ADate, QStringLiteral("dd.MM.yyyy")).toString(Qt::ISODate); };
        QCOMPARE(since(), iso(form->RangeDialog()->DateBegin()));
        form->RangeDialog()->SetDateBegin(QStringLiteral("01.01.2020"));
        dialogs.ExpectModal(QStringLiteral("frmRangeDialog"), [](QDialog*) { return int(mrCancel); });
        form->findChild<QAction*>(QStringLiteral("actDateDlg"))->trigger();
        dialogs.VerifyAllUsed();
        QTRY_COMPARE(since(), QStringLiteral("2020-01-01"));
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // Every window kind whose link reads the period's begin takes the new begin after the
    // working-period dialog: its link reads the variable again and the window reloads.
    void workingPeriodReachesEveryKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("className");
        QTest::newRow("grid") << "GridWindow" << "TGridForm";
        QTest::newRow("master-detail") << "MasterDetailWindow" << "TMasterDetailForm";
        QTest::newRow("chart") << "ChartWindow" << "TChartForm";
        QTest::newRow("cube") << "CubeWindow" << "TCubeForm";
        QTest::newRow("plan") << "PlanWindow" << "TPlanForm";
    }
    void workingPeriodReachesEveryKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, className);
        TPlatformFixture fx;
        fx.WriteStandard();
        TConfigFolderBuilder cfg(fx.Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("Клиенты"), kind, QStringLiteral("since.ini"), 1,
                         QString(), QString()}});
        TConfigFile& f = cfg.File(QStringLiteral("parameters/since.ini"));
        // The plan needs three dimensions (group, item, day) and a fact.
        const char* plan = "SELECT 'Цех' AS GRP, 'G' AS GRP_CODE, NAME AS ITEM, ID AS ITEM_CODE, '02.03.2025' AS DAY, "
                           "'02.03.2025' AS DAY_CODE, 4 AS FACT, '' AS DAYTYPE FROM CUSTOMERS";
        if (kind == QLatin1String("PlanWindow"))
            f.Section("COMPONENT")
                .Key("FIELDNAME_Lines", "3")
                .Key("FIELDNAME_Line_0", "GRP")
                .Key("FIELDNAME_Line_1", "ITEM")
                .Key("FIELDNAME_Line_2", "DAY")
                .Key("CODEFIELDNAME_Lines", "3")
                .Key("CODEFIELDNAME_Line_0", "GRP_CODE")
                .Key("CODEFIELDNAME_Line_1", "ITEM_CODE")
                .Key("CODEFIELDNAME_Line_2", "DAY_CODE")
                .Key("FACTFIELDNAME", "FACT")
                .Key("DAYTYPEFIELDNAME", "DAYTYPE");
        for (const char* section : {"DATASOURCE", "DELTASOURCE"})
            WriteCustomersSource(f.Section(section), QString::fromUtf8(kind == QLatin1String("PlanWindow")
                                                                           ? plan
                                                                           : "SELECT ID, NAME FROM CUSTOMERS ORDER BY ID"));
        WriteLinkParam(f.Section("EXTRA_LINK"), "SINCE", "INFO", "DATEBEGIN", "", "APP_VARIABLE;")
            .Key("CAPTION_TEMPLATE", "с [SINCE]");
        cfg.Write();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        QVERIFY(TriggerMenu(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты")));
        TKvWindow* window = form->FindWindow(1);
        QVERIFY(window);
        QCOMPARE(QString::fromLatin1(window->metaObject()->className()), className);
        auto* data = qobject_cast<TKvDataWindow*>(window);
        QVERIFY(data && data->ExtraLink());
        auto since = [data] {
            QString value;
            data->ExtraLink()->FindValue(QStringLiteral("SINCE"), value);
            return value;
        };
        QCOMPARE(since(), form->RangeDialog()->DateBegin());
        if (auto* plan = qobject_cast<TPlanForm*>(window))
            QCOMPARE(plan->Component->BrainGrid()->Grid()->Cells(1, 0), QStringLiteral("ООО «Ромашка»"));
        form->RangeDialog()->SetDateBegin(QStringLiteral("01.01.2020"));
        dialogs.ExpectModal(QStringLiteral("frmRangeDialog"), [](QDialog*) { return int(mrCancel); });
        form->findChild<QAction*>(QStringLiteral("actDateDlg"))->trigger();
        dialogs.VerifyAllUsed();
        QCOMPARE(since(), QStringLiteral("01.01.2020"));
        if (kind == QLatin1String("GridWindow") || kind == QLatin1String("MasterDetailWindow"))
            QVERIFY2(window->Caption().contains(QStringLiteral("с 01.01.2020")), qPrintable(window->Caption()));
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // Switching the quick panel off in the profile editor hides it at once; Cancel changes nothing.
    void profileHidesTheQuickPanel_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << int(mrOk);
        QTest::newRow("Cancel") << int(mrCancel);
    }
    void profileHidesTheQuickPanel()
    {
        QFETCH(int, answer);
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        form->resize(900, 600);
        QApplication::processEvents();
        QVERIFY(form->QuickPanel()->isVisible());
        const QRect area = form->QuickPanel()->geometry();
        dialogs.ExpectModal(QStringLiteral("frmUserProfile"), [answer](QDialog* d) {
            auto* box = d->findChild<QCheckBox*>(QStringLiteral("chkQuickPanelMode"));
            box->setChecked(false);
            return answer;
        });
        form->findChild<QAction*>(QStringLiteral("actIntefaceDlg"))->trigger();
        dialogs.VerifyAllUsed();
        QApplication::processEvents();
        QCOMPARE(form->QuickPanel()->isVisible(), answer != mrOk);
        // What took the panel's place on the screen is not the panel.
        QCOMPARE(form->childAt(area.center()) == form->QuickPanel() || form->QuickPanel()->isAncestorOf(form->childAt(area.center())),
                 answer != mrOk);
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
        // Every exit stores the profile: the one the user accepted, or after Cancel the one it had.
        const TKvIniFile ini(fx.Workstation);
        const QString section = QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG");
        QVERIFY(ini.ValueExists(section, QStringLiteral("QUICKPANELMODE")));
        QCOMPARE(ini.ReadBool(section, QStringLiteral("QUICKPANELMODE"), answer != mrOk), answer != mrOk);
    }
};

QTEST_MAIN(TestMainServices)
#include "tst_mainservices.moc"
