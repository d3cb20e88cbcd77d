// The button timer on its own: settings in an ini section, presses through the handler, the
// set-up dialog.
#include "Platform/KvButtonsTimer.h"
#include "foundation/controls/KvContainer.h"
#include "foundation/KvIniFile.h"
#include "framework/core/DialogService.h"
#include "framework/testsupport/TestDialogService.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestKvButtonsTimer : public QObject {
    Q_OBJECT
private slots:
    void createdDefaults()
    {
        TKvButtonsTimer t;
        QCOMPARE(t.Interval(), 5000);
        QCOMPARE(t.TimerButton(), -1);
        QCOMPARE(t.Action()->property("Tag").toInt(), -1);
        QVERIFY(t.Active());
        QVERIFY(t.EnabledRun());
        QVERIFY(!t.ChangedSettings());
        QVERIFY(t.Timer()->isActive());
    }

    void loadsSection_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("active");
        QTest::newRow("missing") << QStringList() << 5000 << -1 << true;
        QTest::newRow("values") << QStringList({"KVTIMER_INTERVAL=2000", "KVTIMER_TIMERBUTTON=7", "KVTIMER_ACTIVE=false"})
                                << 2000 << 7 << false;
        QTest::newRow("not numbers") << QStringList({"KVTIMER_INTERVAL=abc", "KVTIMER_TIMERBUTTON=x"}) << 5000 << -1
                                     << true;
        QTest::newRow("active trimmed") << QStringList({"KVTIMER_ACTIVE= true "}) << 5000 << -1 << true;
        QTest::newRow("active case counts") << QStringList({"KVTIMER_ACTIVE=True"}) << 5000 << -1 << false;
        QTest::newRow("active other") << QStringList({"KVTIMER_ACTIVE=1"}) << 5000 << -1 << false;
    }
    void loadsSection()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, interval);
        QFETCH(int, button);
        QFETCH(bool, active);
        QTemporaryDir dir;
        const QString file = dir.filePath("w.ini");
        {
            TKvIniFile ini(file);
            ini.WriteString("OTHER", "KVTIMER_INTERVAL", "1");
            for (const QString& line : lines)
                ini.WriteString("KV_TIMER", line.section('=', 0, 0), line.section('=', 1));
            ini.UpdateFile();
        }
        TKvButtonsTimer t;
        t.SetInterval(100); // a change to be cleared by the load
        t.LoadFromFile(file, "KV_TIMER");
        QCOMPARE(t.Interval(), interval);
        QCOMPARE(t.TimerButton(), button);
        QCOMPARE(t.Action()->property("Tag").toInt(), button);
        QCOMPARE(t.Active(), active);
        QCOMPARE(t.Timer()->isActive(), active);
        QVERIFY(!t.ChangedSettings());
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("w.ini");
        // No file: nothing loads; no name: nothing is written.
        TKvButtonsTimer t;
        t.LoadFromFile(file, "KV_TIMER");
        t.LoadFromFile(QString(), "KV_TIMER");
        QCOMPARE(t.Interval(), 5000);
        t.SaveToFile(QString(), "KV_TIMER");
        QVERIFY(!QFile::exists(file));
        {
            TKvIniFile ini(file);
            ini.WriteString("KV_TIMER", "STALE", "1");
            ini.UpdateFile();
        }
        QFile::setPermissions(file, QFile::ReadOwner); // read-only: writing clears the attribute
        t.SetInterval(1500);
        t.SetTimerButton(4);
        t.SetActive(false);
        QVERIFY(t.ChangedSettings());
        t.SaveToFile(file, "KV_TIMER");
        TKvIniFile ini(file);
        QCOMPARE(ini.ReadSection("KV_TIMER"), QStringList({"KVTIMER_INTERVAL", "KVTIMER_TIMERBUTTON", "KVTIMER_ACTIVE"}));
        QCOMPARE(ini.ReadString("KV_TIMER", "KVTIMER_ACTIVE", ""), QStringLiteral("false"));
        TKvButtonsTimer back;
        back.LoadFromFile(file, "KV_TIMER");
        QCOMPARE(back.Interval(), 1500);
        QCOMPARE(back.TimerButton(), 4);
        QVERIFY(!back.Active());
    }

    // Ticks press the configured button with the action as Sender; no button, no handler, switched
    // off, inactive or a zero interval: nothing.
    void presses()
    {
        TKvButtonsTimer t;
        QList<int> pressed;
        t.ButtonProcedure = [&pressed](QObject* s) { pressed << s->property("Tag").toInt(); };
        t.SetInterval(20);
        QTest::qWait(80);
        QVERIFY(pressed.isEmpty()); // button -1
        t.SetTimerButton(3);
        QTRY_VERIFY(pressed.size() >= 2);
        QCOMPARE(pressed.first(), 3);
        t.SetEnabled(false);
        QTest::qWait(30);
        pressed.clear();
        QTest::qWait(80);
        QVERIFY(pressed.isEmpty());
        QVERIFY(t.Timer()->isActive());
        t.SetEnabled(true);
        QTRY_VERIFY(!pressed.isEmpty());
        t.SetActive(false);
        pressed.clear();
        QTest::qWait(80);
        QVERIFY(pressed.isEmpty());
        t.SetActive(true);
        t.SetInterval(0);
        QTest::qWait(50);
        QVERIFY(pressed.isEmpty());
        QVERIFY(!t.Timer()->isActive());
        // A handler that fails does not stop the timer.
        t.ButtonProcedure = [&pressed](QObject*) {
            pressed << 0;
            throw std::runtime_error("press failed");
        };
        t.SetInterval(20);
        QTRY_VERIFY(pressed.size() >= 2);
    }

    void setupDialog()
    {
        TTestDialogService dialogs;
        TKvContainer container;
        container.AddButton("|Обновить||||", nullptr);
        container.AddButton("|Печать||||", nullptr);
        container.Bill.Items(0)->CodeButton = 10;
        container.Bill.Items(1)->CodeButton = 20;
        TKvButtonsTimer t;
        t.SetKvComponent(&container);
        t.SetInterval(2600);
        t.SetTimerButton(20);
        // Shown: the commands with the current one selected, seconds rounded, the activity.
        dialogs.ExpectModal("FormKvButtonsTimerConfig", [](QDialog* d) {
            auto* combo = d->findChild<QComboBox*>("cbButtons");
            auto* edit = d->findChild<QLineEdit*>("edInterval");
            if (combo->count() != 2 || combo->itemText(0) != QStringLiteral("Обновить") || combo->currentIndex() != 1)
                return int(mrNone);
            if (edit->text() != "3" || !d->findChild<QCheckBox*>("chbActive")->isChecked())
                return int(mrNone);
            // Only digits reach the edit; Backspace is dropped too.
            edit->clear();
            QTest::keyClicks(edit, "2a-");
            QTest::keyClick(edit, Qt::Key_Backspace);
            combo->setCurrentIndex(0);
            d->findChild<QCheckBox*>("chbActive")->setChecked(false);
            d->findChild<QPushButton*>("btnOk")->click();
            return d->result();
        });
        QVERIFY(t.EditComponent());
        QCOMPARE(t.Interval(), 2000);
        QCOMPARE(t.TimerButton(), 10);
        QVERIFY(!t.Active());
        // An empty interval keeps the old one; Cancel changes nothing.
        dialogs.ExpectModal("FormKvButtonsTimerConfig", [](QDialog* d) {
            d->findChild<QLineEdit*>("edInterval")->clear();
            d->findChild<QPushButton*>("btnOk")->click();
            return d->result();
        });
        QVERIFY(t.EditComponent());
        QCOMPARE(t.Interval(), 2000);
        dialogs.ExpectModal("FormKvButtonsTimerConfig", [](QDialog* d) {
            d->findChild<QLineEdit*>("edInterval")->setText("9");
            d->findChild<QPushButton*>("btnCancel")->click();
            return d->result();
        });
        QVERIFY(!t.EditComponent());
        QCOMPARE(t.Interval(), 2000);
        dialogs.VerifyAllUsed();
    }

    void runProc()
    {
        TTestDialogService dialogs;
        TKvButtonsTimer t;
        QObject* got = nullptr;
        t.RunProc([&got](QObject* s) { got = s; }, &t);
        QCOMPARE(got, &t);
        dialogs.ExpectMessage(QStringLiteral("Метод  не найден."), mrOk);
        t.RunProc(nullptr, &t);
        dialogs.VerifyAllUsed();
    }
};

QTEST_MAIN(TestKvButtonsTimer)
#include "tst_kvbuttonstimer.moc"
