// The plan window over a SQLite plan table: opened from its window file with its planning
// settings and buttons, the period from the link, a save through a button, the settings written
// back, and its kind registered for the openers.
#include "Platform/ButtonTableFixture.h"
#include "Platform/ErrorWindowText.h"
#include "Platform/KvDBPlanGrid.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/KvWindowMetaSource.h"
#include "Platform/PlanForm.h"
#include "data/KvExtraLink.h"
#include "foundation/KvIniFile.h"
#include "framework/testsupport/TestDialogService.h"

#include "data/MetaSourceFixture.h"

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Where the window's link finds the period 01.03.2025 to 31.03.2025: nowhere, among the
// parameters the window receives (the menu row's or the calling window's), or only among the
// parameters configured in its own link.
enum TPeriodFrom { pfNone, pfReceived, pfConfigured };

struct TPlanWindowFixture {
    TOrdersDatabase Db;
    QTemporaryDir Dir;
    QString File;
    QString Received;

    explicit TPlanWindowFixture(TPeriodFrom APeriod = pfReceived, const QString& ABegin = QStringLiteral("01.03.2025"))
    {
        Db.Exec(QStringLiteral("CREATE TABLE PLAN (GRP VARCHAR(20), GRP_CODE VARCHAR(10), ITEM VARCHAR(20), "
                               "ITEM_CODE VARCHAR(10), DAY VARCHAR(20), DAY_CODE VARCHAR(20), "
                               "FACT DOUBLE PRECISION, DAYTYPE VARCHAR(10))"));
        Db.Exec(QStringLiteral("INSERT INTO PLAN VALUES ('Цех', 'G', 'Болт', 'B', '02.03.2025', '02.03.2025', 4, '')"));
        File = Dir.filePath(QStringLiteral("config/parameters/plan.ini"));
        QDir().mkpath(QFileInfo(File).absolutePath());
        TKvWindowMetaSource source;
        TKvMetaData& md = *source.MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtTable;
        md.DataBaseName = QStringLiteral("MAIN");
        md.MetaTables.AddMetaTable(QString(), QStringLiteral("PLAN"), QString(), QString(), QString());
        TKvIniFile ini(File);
        source.SaveToIni(&ini, QStringLiteral("DATASOURCE"));
        TKvExtraLink link;
        TKvExtraParameters period;
        period.AddMetaParameter(QStringLiteral("b"), ptInfo, QString(), QString(), ABegin,
                                QStringLiteral("PLAN_BEGIN"), snEqual);
        period.AddMetaParameter(QStringLiteral("e"), ptInfo, QString(), QString(), QStringLiteral("31.03.2025"),
                                QStringLiteral("PLAN_END"), snEqual);
        if (APeriod == pfReceived)
            Received = period.ParametersText();
        if (APeriod == pfConfigured)
            link.ExtraParameters().SetParametersText(period.ParametersText());
        link.SaveToIni(&ini, QStringLiteral("EXTRA_LINK"));
        ini.WriteStrings(QStringLiteral("COMPONENT"), QStringLiteral("FIELDNAME"), QStringList{"GRP", "ITEM", "DAY"});
        ini.WriteStrings(QStringLiteral("COMPONENT"), QStringLiteral("CODEFIELDNAME"),
                         QStringList{"GRP_CODE", "ITEM_CODE", "DAY_CODE"});
        ini.WriteString(QStringLiteral("COMPONENT"), QStringLiteral("FACTFIELDNAME"), QStringLiteral("FACT"));
        ini.WriteString(QStringLiteral("COMPONENT"), QStringLiteral("DAYTYPEFIELDNAME"), QStringLiteral("DAYTYPE"));
        const QList<QStringList> buttons{{"Сохранить", "PLAN_SAVE", "Ctrl+S", "Component.RunSaveData", "", "1"},
                                         {"Ничего", "NONE", "", "Inner.NoSuchMethod", "", "2"},
                                         {"Без точки", "NONE", "", "RunSaveData", "", "3"}};
        WriteButtonTable(ini, buttons);
    }

    std::unique_ptr<TPlanForm> Open()
    {
        TKvWndowDescription d;
        d.rWindowID = 31;
        d.rCaption = QStringLiteral("План");
        d.rIniFilePath = File;
        d.rInitDataParams = Received;
        auto form = std::make_unique<TPlanForm>(nullptr, d);
        form->AdminRightOverride = false;
        form->UserLocalDir = Dir.filePath(QStringLiteral("user"));
        form->InitWindow();
        return form;
    }

    // The stored plan as "day code=fact" lines, in the order of the day codes.
    QStringList Stored()
    {
        TQuery q;
        q.SetDatabase(&Db.Db);
        q.SetSQL(QStringLiteral("SELECT DAY_CODE, FACT FROM PLAN ORDER BY DAY_CODE"));
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << q.Fields(0)->AsString() + QLatin1Char('=') + q.Fields(1)->AsString();
        return rows;
    }

    static QAction* Button(TPlanForm& f, int code)
    {
        TKvBillItem* item = f.Component->Bill.FindByCodeButton(code);
        return item ? item->Action.data() : nullptr;
    }
};

} // namespace

class TstPlanWindow : public QObject {
    Q_OBJECT

private slots:
    void kindIsRegistered()
    {
        const TKvWindowKind* kind = KvFindWindowKind(QStringLiteral("PlanWindow"));
        QVERIFY(kind);
        QVERIFY(!kind->PlaceNextToActive);
    }

    void opensWithPeriodFromLinkAndSavesThroughButton()
    {
        TPlanWindowFixture fx;
        auto form = fx.Open();
        QVERIFY(form->InitedWindow());
        TKvBrainStringGrid* grid = form->Component->BrainGrid()->Grid();
        QCOMPARE(grid->RowCount(), 32);
        QCOMPARE(grid->Cells(1, 0), QStringLiteral("Болт"));
        QCOMPARE(grid->Cells(1, 2), QStringLiteral("4"));
        QCOMPARE(form->Component->Bill.Count(), 3);
        grid->SetCells(1, 3, QStringLiteral("6"));
        TPlanWindowFixture::Button(*form, 1)->trigger();
        QCOMPARE(fx.Stored(), (QStringList{"02.03.2025=4", "03.03.2025=6"}));
    }

    // Only received parameters set the period: without them, or with the period only among the
    // link's configured parameters, the component keeps its own.
    void withoutReceivedPeriodShowsTheFormsPeriod_data()
    {
        QTest::addColumn<int>("from");
        QTest::newRow("none") << int(pfNone);
        QTest::newRow("configured only") << int(pfConfigured);
    }
    void withoutReceivedPeriodShowsTheFormsPeriod()
    {
        QFETCH(int, from);
        TPlanWindowFixture fx{TPeriodFrom(from)};
        auto form = fx.Open();
        TKvBrainStringGrid* grid = form->Component->BrainGrid()->Grid();
        QCOMPARE(grid->RowCount(), 32);
        QCOMPARE(grid->Cells(0, 1), QStringLiteral("12.09.2005"));
        QCOMPARE(grid->Cells(0, 31), QStringLiteral("12.10.2005"));
    }

    // A window on a period that holds none of the stored plan (the form's own 2005 period, as a
    // drill-down without a period opens it) saves its own plan and leaves the stored one of March
    // 2025 as it was.
    void saveKeepsThePlanOfOtherPeriods()
    {
        TPlanWindowFixture fx{pfNone};
        auto form = fx.Open();
        TKvBrainStringGrid* grid = form->Component->BrainGrid()->Grid();
        QCOMPARE(grid->Cells(0, 1), QStringLiteral("12.09.2005"));
        grid->SetCells(1, 1, QStringLiteral("7"));
        TPlanWindowFixture::Button(*form, 1)->trigger();
        QCOMPARE(fx.Stored(), (QStringList{"02.03.2025=4", "12.09.2005=7"}));
    }

    void buttonsWithoutTargets()
    {
        TPlanWindowFixture fx;
        auto form = fx.Open();
        TTestDialogService dialogs;
        TPlanWindowFixture::Button(*form, 2)->trigger(); // an inner method outside the table: nothing
        dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [](QDialog*) { return int(mrOk); });
        TPlanWindowFixture::Button(*form, 3)->trigger();
    }

    // A reload button whose reload fails (here the planning settings name a field the plan table
    // lacks) reports the failure in its own error window; the window stays open.
    void reloadButtonReportsItsFailure()
    {
        TPlanWindowFixture fx;
        {
            TKvIniFile ini(fx.File);
            WriteButtonTable(ini, {{"Обновить", "REFRESH", "F5", "Inner.ReloadWindow", "", "1"}});
        }
        auto form = fx.Open();
        QVERIFY(form->InitedWindow());
        {
            TKvIniFile ini(fx.File);
            ini.WriteString(QStringLiteral("COMPONENT"), QStringLiteral("FACTFIELDNAME"), QStringLiteral("NO_SUCH"));
            ini.UpdateFile();
        }
        TTestDialogService dialogs;
        QString error;
        dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&error](QDialog* d) {
            error = KvErrorWindowText(d);
            return int(mrOk);
        });
        TPlanWindowFixture::Button(*form, 1)->trigger();
        dialogs.VerifyAllUsed();
        QVERIFY2(error.contains(QStringLiteral("Ошибка при запуске метода.")) && error.contains(QStringLiteral("NO_SUCH")),
                 qPrintable(error));
        QVERIFY(form->InitedWindow());
    }

    // A group caption wider than its columns stands in one line in the strip, cut at its edge,
    // not wrapped into lines that the strip's height cuts.
    void groupCaptionStandsInOneLine()
    {
        TPlanWindowFixture fx;
        fx.Db.Exec(QStringLiteral("UPDATE PLAN SET GRP = 'Папки и скоросшиватели для бумаг'"));
        auto form = fx.Open();
        form->resize(600, 400);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        TKvBrainGroupCell* cell = nullptr;
        for (TKvBrainGroupCell* c : form->findChildren<TKvBrainGroupCell*>())
            if (c->isVisible())
                cell = c;
        QVERIFY(cell);
        QCOMPARE(cell->Caption(), QStringLiteral("Папки и скоросшиватели для бумаг"));
        QLabel* label = cell->Label();
        QVERIFY(label->fontMetrics().horizontalAdvance(cell->Caption()) > label->width());
        // The rows of the label that hold ink come in one band: one line of text.
        const QImage image = label->grab().toImage();
        const QColor background = label->palette().color(QPalette::Window);
        int bands = 0;
        bool inked = false;
        for (int y = 0; y < image.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < image.width() && !ink; ++x)
                ink = qAbs(image.pixelColor(x, y).lightness() - background.lightness()) > 60;
            if (ink && !inked)
                ++bands;
            inked = ink;
        }
        QCOMPARE(bands, 1);
    }

    // A received PLAN_BEGIN that is no date is told at the opening and again at every refresh,
    // by the component's "Обновить" and by the window's reload: the window never falls back to
    // its form's 2005 period, and its "Сохранить" writes nothing.
    void periodThatIsNoDateIsToldAtEveryRefresh()
    {
        TPlanWindowFixture fx{pfReceived, QStringLiteral("32.13.2025")};
        {
            TKvIniFile ini(fx.File);
            WriteButtonTable(ini, {{"Сохранить", "PLAN_SAVE", "Ctrl+S", "Component.RunSaveData", "", "1"},
                                   {"Обновить", "REFRESH", "F11", "Component.RunRefresh", "", "2"},
                                   {"Перечитать", "REFRESH", "F5", "Inner.ReloadWindow", "", "3"}});
        }
        TTestDialogService dialogs;
        QStringList told;
        const auto note = [&told](QDialog* d) {
            told << KvErrorWindowText(d);
            return int(mrOk);
        };
        dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), note);
        auto form = fx.Open();
        dialogs.VerifyAllUsed();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("32.13.2025")), qPrintable(told.first()));
        TKvBrainStringGrid* grid = form->Component->BrainGrid()->Grid();
        const auto days = [grid] {
            QStringList r;
            for (int row = 1; row < grid->RowCount(); ++row)
                r << grid->Cells(0, row);
            return r;
        };
        QVERIFY(days().filter(QStringLiteral("2005")).isEmpty());
        // The refresh and the window's reload tell the error under their method's headline, the
        // save as the program's errors are told: once each.
        for (int code : {2, 3, 1}) {
            told.clear();
            if (code != 1)
                dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), note);
            else
                dialogs.ExpectMessage(QStringLiteral("32.13.2025"));
            TPlanWindowFixture::Button(*form, code)->trigger();
            dialogs.VerifyAllUsed();
            QCOMPARE(dialogs.Pending(), 0);
            if (code != 1) {
                QCOMPARE(told.size(), 1);
                QVERIFY2(told.first().contains(QStringLiteral("32.13.2025")), qPrintable(told.first()));
            }
            QVERIFY2(days().filter(QStringLiteral("2005")).isEmpty(), qPrintable(days().join(QLatin1Char(' '))));
        }
        QCOMPARE(fx.Stored(), QStringList{"02.03.2025=4"});
    }
};

QTEST_MAIN(TstPlanWindow)
#include "tst_planwindow.moc"
