// The window base and the data window base: placement limits, the design marker, the
// administrator's lock on a window file, the button role filter and many-buttons lists.
#include "PlatformFixture.h"

#include "Common/CommonProcedures.h"
#include "Platform/KvDataWindow.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaSource.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/TestDialogService.h"
#include "foundation/KvIniFile.h"
#include "framework/db/Field.h"
#include "framework/platform/FileLock.h"
#include "framework/testsupport/TestSupport.h"

#include <QMdiArea>
#include <QtTest>

namespace {
// A main window stand-in: the MDI area and the info panel's tabs.
class THost : public QWidget, public IKvWindowHost {
public:
    THost()
    {
        Area = new QMdiArea(this);
        Area->setGeometry(0, 0, 800, 600);
    }
    QMdiArea* MdiArea() const override { return Area; }
    void AddUniqueTab(const QString& c) override { Tabs.append(c); }
    void DeleteUniqueTab(const QString& c) override { Tabs.removeAll(c); }
    void SelectTab(const QString&) override {}
    QMdiArea* Area;
    QStringList Tabs;
};

// A data window that records the inner methods it runs.
class TRecordingWindow : public TKvDataWindow {
public:
    using TKvDataWindow::TKvDataWindow;
    void RunInternalMethod(const QString& cls, const QString& method, const QString& button, QObject*) override
    {
        Runs.append(cls + QLatin1Char('.') + method + QLatin1Char('@') + button);
    }
    QStringList Runs;
};
} // namespace

class TestKvDataWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TPlatformFixture> FFx;

    TKvWndowDescription Description(const QString& file, const QString& params = QString())
    {
        TKvWndowDescription d;
        d.rWindowID = 7;
        d.rCaption = QStringLiteral("Группа - Окно");
        d.rIniFilePath = file;
        d.rInitDataParams = params;
        return d;
    }

private slots:
    void init()
    {
        FFx = std::make_unique<TPlatformFixture>();
        FFx->WriteStandard();
        gUlvoApp = new TKvUlvoApplication();
        gUlvoApp->Prepare();
        gFileOwnerName.clear();
    }
    void cleanup()
    {
        delete gUlvoApp;
        FFx.reset();
    }

    void placementIsPulledIntoTheClientArea_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("first opening") << "" << QRect(0, 0, 600, 400);
        QTest::newRow("negative left and top") << "L=-30;T=-5;W=300;H=200" << QRect(0, 0, 300, 200);
        QTest::newRow("too wide and too high") << "L=700;T=500;W=300;H=300" << QRect(700, 500, 80, 70);
    }
    void placementIsPulledIntoTheClientArea()
    {
        QFETCH(QString, keys);
        QFETCH(QRect, bounds);
        {
            TKvIniFile ini(TKvWindow::PlacementFile());
            const QString s = TKvWindow::PlacementSection(7);
            for (const QString& kv : keys.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString k = kv.section(QLatin1Char('='), 0, 0);
                const QString name = k == QLatin1String("L")   ? QStringLiteral("WND__IDENT_LEFT")
                                     : k == QLatin1String("T") ? QStringLiteral("WND__IDENT_TOP")
                                     : k == QLatin1String("W") ? QStringLiteral("WND__IDENT_WIDTH")
                                                               : QStringLiteral("WND__IDENT_HEIGHT");
                ini.WriteString(s, name, kv.section(QLatin1Char('='), 1));
            }
        }
        THost host;
        host.resize(800, 600);
        host.show();
        host.Area->resize(800, 600);
        auto* w = new TKvWindow(&host, 7);
        w->SetMdiChild(true);
        QCOMPARE(w->Bounds(), bounds);
        w->Free();
    }

    void modalWindowKeepsNoPlacement()
    {
        THost host;
        auto* w = new TKvWindow(&host, 8);
        w->show();
        w->hide();
        delete w;
        TKvIniFile ini(TKvWindow::PlacementFile());
        QVERIFY(!ini.SectionExists(TKvWindow::PlacementSection(8)));
    }

    void designMarkerIsTakenOut()
    {
        TKvDataWindow w(nullptr, Description(QString(), QStringLiteral("a_show_design_window_b_show_design_window_")));
        w.InitWindow();
        QCOMPARE(w.LaunchType(), ltDesign);
        QCOMPARE(w.DataParameters(), QStringLiteral("ab_show_design_window_"));
        QCOMPARE(w.InitialCaption(), QStringLiteral("Группа - Окно"));
    }

    void administratorLocksTheWindowFile()
    {
        const QString file = FFx->Config + QStringLiteral("parameters/orders.ini");
        gUlvoApp->Security()->SetUserCaption(QStringLiteral("administrator"));
        gUlvoApp->Security()->SetAllow_AdminMode(true);
        QString lock;
        {
            TKvDataWindow w(nullptr, Description(file));
            w.InitWindow();
            lock = w.LockFileName();
            QCOMPARE(lock, FFx->Config + QStringLiteral("parameters/orders.access"));
            QVERIFY(w.HoldsLock());
            QVERIFY(!w.Blocked());
            QVERIFY(w.BlockedFileOwner().isEmpty());
            // A second window of the same file sees the holder.
            TKvDataWindow other(nullptr, Description(file));
            other.InitWindow();
            QVERIFY(!other.HoldsLock());
            QVERIFY(!other.BlockedFileOwner().isEmpty());
        }
        // The holder let its lock go and left the file: another program that locks it now holds
        // the one lock file there is, and the next window sees that holder.
        QVERIFY(QFile::exists(lock));
        QVERIFY(!TFileLock::IsLocked(lock));
        TFileLock another;
        QVERIFY(another.TryLock(lock, QStringLiteral("[ADMIN__SECTION_ACCESS_NAME]\r\nADMIN__IDENT_ACCESS_NAME=otherhost\r\n")));
        {
            TKvDataWindow next(nullptr, Description(file));
            next.InitWindow();
            QVERIFY(!next.HoldsLock());
            QCOMPARE(next.BlockedFileOwner(), QStringLiteral("otherhost"));
        }
        QVERIFY(QFile::exists(lock));
        QVERIFY(TFileLock::IsLocked(lock));
    }

    void blockedWindowKeepsItsLock()
    {
        const QString file = FFx->Config + QStringLiteral("parameters/orders.ini");
        gUlvoApp->Security()->SetUserCaption(QStringLiteral("administrator"));
        gUlvoApp->Security()->SetAllow_AdminMode(true);
        gFileOwnerName = QStringLiteral("otherhost");
        {
            TKvDataWindow w(nullptr, Description(file));
            w.InitWindow();
            QVERIFY(w.Blocked());
            QVERIFY(w.HoldsLock());
        }
        gFileOwnerName.clear();
        QVERIFY(QFile::exists(FFx->Config + QStringLiteral("parameters/orders.access")));
    }

    void userWithoutAdminModeTouchesNoLock()
    {
        const QString file = FFx->Config + QStringLiteral("parameters/orders.ini");
        gUlvoApp->Security()->SetUserCaption(QStringLiteral("manager"));
        TKvDataWindow w(nullptr, Description(file));
        w.InitWindow();
        QVERIFY(w.LockFileName().isEmpty());
        QVERIFY(!QFile::exists(FFx->Config + QStringLiteral("parameters/orders.access")));
    }

    void buttonFilter_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("hasList");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QList<int>>("visible");
        QTest::newRow("administrator sees all") << "administrator" << false << QStringList() << QList<int>{1, 2, 3};
        QTest::newRow("restricted user without list sees none") << "manager" << false << QStringList() << QList<int>{};
        QTest::newRow("restricted user with empty list sees none") << "manager" << true << QStringList() << QList<int>{};
        QTest::newRow("restricted user sees the listed codes") << "manager" << true << QStringList{"1", "3"}
                                                               << QList<int>{1, 3};
    }
    void buttonFilter()
    {
        QFETCH(QString, user);
        QFETCH(bool, hasList);
        QFETCH(QStringList, allowed);
        QFETCH(QList<int>, visible);
        gUlvoApp->Security()->SetUserCaption(user);
        gUlvoApp->Security()->SetSecurityType(estMSAccess);
        TKvWndowDescription d = Description(QString());
        if (hasList)
            d.rRestraints = allowed;
        TKvDataWindow w(nullptr, d);
        TKvIniClientDataSet buttons;
        buttons.FieldDefs().Add(QStringLiteral("Code"), ftInteger);
        buttons.CreateDataSet();
        for (int code : {1, 2, 3}) {
            buttons.Append();
            buttons.FieldByName(QStringLiteral("Code"))->SetAsInteger(code);
            buttons.Post();
        }
        w.FilterButtons(&buttons);
        QList<int> seen;
        for (buttons.First(); !buttons.Eof(); buttons.Next())
            seen.append(buttons.FieldByName(QStringLiteral("Code"))->AsInteger());
        QCOMPARE(seen, visible);
    }

    void manyButtonsRunInOrderAndStopAtText()
    {
        const QString file = FFx->Config + QStringLiteral("parameters/orders.ini");
        TRecordingWindow w(nullptr, Description(file));
        w.SaveButtonParameters(QStringLiteral("BUTTON_ID9"), QStringLiteral("3|x|5"));
        TKvIniClientDataSet buttons;
        buttons.FieldDefs().Add(QStringLiteral("Code"), ftInteger);
        buttons.FieldDefs().Add(QStringLiteral("ProcName"), ftString, 100);
        buttons.CreateDataSet();
        for (const auto& [code, proc] : {std::pair{3, "Inner.Add"}, std::pair{5, "Component.RunFind"}}) {
            buttons.Append();
            buttons.FieldByName(QStringLiteral("Code"))->SetAsInteger(code);
            buttons.FieldByName(QStringLiteral("ProcName"))->SetAsString(QString::fromLatin1(proc));
            buttons.Post();
        }
        KV_EXPECT_THROW(w.RunManyButtons(&buttons, QStringLiteral("BUTTON_ID9"), rmInternal), EConvertError,
                        QStringLiteral("'x' — неверное целое число"));
        QCOMPARE(w.Runs, QStringList{QStringLiteral("Inner.Add@BUTTON_ID3")});
    }

    // A many-buttons list that names its own button, or another many-buttons button that names
    // it back, runs each of the other buttons once and never comes round to itself again.
    void manyButtonsNeverRunThemselves()
    {
        const QString file = FFx->Config + QStringLiteral("parameters/orders.ini");
        struct TLoopingWindow : TRecordingWindow {
            using TRecordingWindow::TRecordingWindow;
            TKvIniClientDataSet* Buttons = nullptr;
            void RunInternalMethod(const QString& cls, const QString& method, const QString& button, QObject* s) override
            {
                TRecordingWindow::RunInternalMethod(cls, method, button, s);
                if (method == QLatin1String("RunManyButtons"))
                    RunManyButtons(Buttons, button, rmInternal);
            }
        } w(nullptr, Description(file));
        TKvIniClientDataSet buttons;
        w.Buttons = &buttons;
        buttons.FieldDefs().Add(QStringLiteral("Code"), ftInteger);
        buttons.FieldDefs().Add(QStringLiteral("ProcName"), ftString, 100);
        buttons.CreateDataSet();
        for (const auto& [code, proc] :
             {std::pair{3, "Inner.Add"}, std::pair{4, "Inner.RunManyButtons"}, std::pair{9, "Inner.RunManyButtons"}}) {
            buttons.Append();
            buttons.FieldByName(QStringLiteral("Code"))->SetAsInteger(code);
            buttons.FieldByName(QStringLiteral("ProcName"))->SetAsString(QString::fromLatin1(proc));
            buttons.Post();
        }
        w.SaveButtonParameters(QStringLiteral("BUTTON_ID9"), QStringLiteral("3|9|4"));
        w.SaveButtonParameters(QStringLiteral("BUTTON_ID4"), QStringLiteral("9|3"));
        w.RunManyButtons(&buttons, QStringLiteral("BUTTON_ID9"), rmInternal);
        QCOMPARE(w.Runs, (QStringList{QStringLiteral("Inner.Add@BUTTON_ID3"), QStringLiteral("Inner.RunManyButtons@BUTTON_ID4"),
                                      QStringLiteral("Inner.Add@BUTTON_ID3")}));
        // Once it has run, the button runs again the next time.
        w.Runs.clear();
        w.RunManyButtons(&buttons, QStringLiteral("BUTTON_ID4"), rmInternal);
        QCOMPARE(w.Runs, (QStringList{QStringLiteral("Inner.RunManyButtons@BUTTON_ID9"), QStringLiteral("Inner.Add@BUTTON_ID3"),
                                      QStringLiteral("Inner.Add@BUTTON_ID3")}));
    }

    // The record's key for the history: the first "KEY" field, else every "POSITION" field in
    // order, else the first field; the values are the current record's, joined by "|".
    void recordHistoryKey_data()
    {
        QTest::addColumn<QStringList>("switches"); // of the fields A, B, C
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("values");
        QTest::newRow("KEY wins over POSITION") << QStringList{"POSITION;", "KEY;HIDE;", "KEY;POSITION;"} << "B" << "b1";
        QTest::newRow("POSITION fields in order") << QStringList{"POSITION;", "", "HIDE;POSITION;"} << "A;C" << "7|c1";
        QTest::newRow("the first field") << QStringList{"", "HIDE;", ""} << "A" << "7";
    }
    void recordHistoryKey()
    {
        QFETCH(QStringList, switches);
        QFETCH(QString, names);
        QFETCH(QString, values);
        TClientDataSet data;
        data.FieldDefs().Add(QStringLiteral("A"), ftInteger);
        data.FieldDefs().Add(QStringLiteral("B"), ftString, 10);
        data.FieldDefs().Add(QStringLiteral("C"), ftString, 10);
        data.CreateDataSet();
        data.AppendRecord({7, QStringLiteral("b1"), QStringLiteral("c1")});
        TKvMetaSource source;
        const QStringList fields{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        for (int i = 0; i < fields.size(); ++i)
            source.MetaFields().AddMetaField(fields[i], fields[i], switches[i], QStringLiteral("1"), QStringLiteral("10"));
        source.SetDataSet(&data);
        QCOMPARE(TKvDataWindow::GetKeyFieldNames(&source), names);
        QCOMPARE(TKvDataWindow::GetKeyFieldValues(&source), values);
    }

    // Without a log database both histories only say so; with one, the record history refuses a
    // missing data set, a closed one and an empty one, each with its own text.
    void recordHistoryChecksItsSource()
    {
        TTestDialogService dialogs;
        const QString none = QStringLiteral("Плагин анализа журналов None не поддерживает данную функцию");
        dialogs.ExpectMessage(none).ExpectMessage(none);
        TKvDataWindow::ShowRecordHistory(nullptr, 1);
        TKvDataWindow::ShowRecordDeleteHistory(nullptr, 1);
        dialogs.VerifyAllUsed();

        gUlvoApp->SpyLogDBPluginType = ldbMSAccess;
        TKvMetaSource source;
        source.MetaFields().AddMetaField(QStringLiteral("ID"), QStringLiteral("Код"), QStringLiteral("KEY;"),
                                         QStringLiteral("1"), QStringLiteral("6"));
        KV_EXPECT_THROW(TKvDataWindow::ShowRecordHistory(nullptr, 1), EKvException, QStringLiteral("Нет источника данных"));
        KV_EXPECT_THROW(TKvDataWindow::ShowRecordHistory(&source, 1), EKvException, QStringLiteral("Нет источника данных"));
        TClientDataSet data;
        data.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        data.CreateDataSet();
        source.SetDataSet(&data);
        KV_EXPECT_THROW(TKvDataWindow::ShowRecordHistory(&source, 1), EKvException,
                        QStringLiteral("Нет записей для просмотра истории изменений."));
        data.Close();
        KV_EXPECT_THROW(TKvDataWindow::ShowRecordHistory(&source, 1), EKvException, QStringLiteral("Источник закрыт"));
    }
};

QTEST_MAIN(TestKvDataWindow)
#include "tst_kvdatawindow.moc"
