// The screenshot gallery of the configuration program on the demo: the administrator logs in
// through the login window, every tab of the settings window is photographed, and so is each dialog
// its buttons open (connections, mail, the administrator password, the picture bin, the tune
// report). Pictures go to $KV_SHOTS_DIR and are checked like the runtime's.
#include "DemoCopy.h"
#include "framework/testsupport/TestSupport.h"
#include "ShotDialogs.h"

#include "Common/UlvoApplication.h"
#include "framework/testsupport/TestFolders.h"
#include "reports/KvDBGrid.h"
#include "rurad/KvCommandGrid.h"
#include "rurad/RuradProgram.h"
#include "rurad/UlvoConfiguration.h"

#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

class TestRuradShots : public QObject {
    Q_OBJECT

private slots:
    void gallery()
    {
        TTestFolders folders;
        QString error;
        const QString demo = KvBuildDemoCopy(folders, QStringLiteral(KV_SOURCE_DIR), &error);
        QVERIFY2(!demo.isEmpty(), qPrintable(error));

        TShotDialogs dialogs;
        dialogs.Prefix = QStringLiteral("rurad");
        dialogs.AnswerLogin(QStringLiteral("administrator"), QStringLiteral("admin"));
        delete gUlvoApp;
        gUlvoApp = nullptr;
        // As the program does: the dialogs' grids are the windows' data grid.
        KvSetCommandGridMaker([](QWidget* AParent, TDataSource* ASource) -> TKvContainer* {
            auto* grid = new TKvDBGrid(AParent);
            grid->SetDataSource(ASource);
            return grid;
        });
        std::unique_ptr<TfrmUlvoConfiguration> form(KvStartRurad());
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The buttons that open dialogs, by the tab they are on.
        const QStringList buttons = {QStringLiteral("btnConnection"), QStringLiteral("btnEmail"),
                                     QStringLiteral("btnChangeAdminPassword"), QStringLiteral("btnChangeBin"),
                                     QStringLiteral("btnReport"), QStringLiteral("btnPathVars")};
        auto* tabs = KvChild<QTabWidget>(form.get(), "pgcMain");
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            dialogs.Context = tabs->tabText(tab);
            dialogs.Shoot(form.get(), QStringLiteral("tab"));
            for (const QString& name : buttons) {
                auto* b = tabs->widget(tab)->findChild<QAbstractButton*>(name);
                if (!b || !b->isVisible() || !b->isEnabled())
                    continue;
                const QList<QWidget*> before = TShotDialogs::TopWindows();
                QTest::mouseClick(b, Qt::LeftButton);
                dialogs.ShootNewWindows(before, name);
            }
        }
        dialogs.Context.clear();
        form->close();
        form.reset();
        delete gUlvoApp;
        gUlvoApp = nullptr;
        QVERIFY2(dialogs.Errors.isEmpty(), qPrintable(dialogs.Errors.join(QLatin1Char('\n'))));
        const QStringList findings = dialogs.Findings();
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestRuradShots)
#include "tst_rurad_shots.moc"
