// The audit recorder and its day files, the MS Access log database (an SQLite file) and the
// loader of day files.
#include "Common/KvSpyLog.h"
#include "framework/testsupport/TestDialogService.h"
#include "Common/KvSpyLogDBAccess.h"
#include "Common/KvSpyLogDBFactory.h"
#include "SpyLogDBSuite.h"
#include "fixtures/AccessFixtures.h"
#include "framework/db/access/AccessConverter.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "framework/core/LongOperation.h"
#include "framework/db/sql/SqlDriver.h"
#include "framework/testsupport/ManualClock.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// 15.01.2024 at hh:mm:ss.zzz
TDateTime At(int h, int m, int s, int ms, int day = 15)
{
    return EncodeDate(2024, 1, day) + (h * 3600000.0 + m * 60000.0 + s * 1000.0 + ms) / 86400000.0;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A day-file line of user A on 15.01.2024 in window 3, in code page 1251 with its line end.
QByteArray DayLine(const QString& action, const QString& run, const QString& data)
{
    return TCp1251::Encode(QStringList{action, QStringLiteral("15.01.2024"), QStringLiteral("10:00:00"), QStringLiteral("A"),
                                       QString(), QString(), run, QString(), QString(), QStringLiteral("3"), QString(), data}
                               .join(QLatin1Char('\t'))
                           + QStringLiteral("\r\n"));
}

QList<QStringList> SelectRows(TKvSpyLogDB* db, const QString& sql)
{
    auto* access = static_cast<TKvSpyLogDBAccess*>(db);
    ISqlConnection* c = access->DataModule()->Connection()->SqlConnection();
    auto st = c->CreateStatement();
    st->Prepare(sql);
    auto cursor = st->Open({});
    QList<QStringList> rows;
    QVariantList row;
    while (cursor->Fetch(row)) {
        QStringList text;
        for (const QVariant& v : row)
            text << v.toString();
        rows << text;
    }
    return rows;
}

} // namespace

class TestKvSpyLog : public QObject {
    Q_OBJECT

    QTemporaryDir* FDir = nullptr;
    QString Root() const { return FDir->path() + QLatin1Char('/'); }
    // The recorder's log folder ALog, configuration folder ACfg and the load's error file.
    void SetFolders(TKvSpyLog& ASpy, const QString& ALog, const QString& ACfg) const
    {
        ASpy.SetLogFilePath(ALog);
        ASpy.SetRemotePath(ACfg);
        ASpy.SetErrorFileName(Root() + QStringLiteral("ErrorLog.txt"));
    }

    TSpyLogDBSuite AccessSuite(const QString& folder)
    {
        TSpyLogDBSuite suite;
        suite.Create = [folder]() {
            QDir(folder).removeRecursively();
            auto* db = new TKvSpyLogDBAccess();
            db->SetRemotePath(folder);
            db->Connect(true);
            return db;
        };
        suite.Select = SelectRows;
        return suite;
    }

private slots:
    void init()
    {
        FDir = new QTemporaryDir();
        QVERIFY(FDir->isValid());
    }
    void cleanup()
    {
        delete FDir;
        FDir = nullptr;
    }

    // A set of events gives exactly these bytes: twelve TAB-separated fields in code page 1251,
    // CR LF, the picture path from user, date, time and milliseconds; TAB, CR and LF in a field
    // are written as "&#number;", a CR LF pair of the remark one blank.
    void dayFileBytes()
    {
        TManualClock clock(At(10, 30, 0, 0));
        const QString log = Root() + QStringLiteral("log/");
        QDir().mkpath(log);
        {
            TKvSpyLog spy;
            spy.SetComputer(QStringLiteral("WS-01"));
            spy.SetLogFilePath(log);
            spy.SetKeepImage(false);
            spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Удаление"), QStringLiteral("Inner.Delete"), nullptr, 7,
                         QStringLiteral("Склады"), QStringLiteral("ID|Код=5$FD$NAME|Имя=Склад"), QString());
            clock.SetNow(At(10, 30, 1, 500));
            spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Act\tion"), QStringLiteral("ShowWindow"), nullptr, -1,
                         QString(), QStringLiteral("a\nb"), QStringLiteral("line1\r\nline2\nx\ty"));
            QVERIFY(!QFile::exists(log + QStringLiteral("15012024 Иванов.log"))); // still buffered
        }
        const QByteArray expected = TCp1251::Encode(
            QStringLiteral("Удаление\t15.01.2024\t10:30:00\tИванов\t\tWS-01\tInner.Delete\tИванов\\20240115 103000 000.jpg\t"
                           "\t7\tСклады\tID|Код=5$FD$NAME|Имя=Склад\r\n"
                           "Act&#9;ion\t15.01.2024\t10:30:01\tИванов\t\tWS-01\tShowWindow\tИванов\\20240115 103001 500.jpg\t"
                           "line1 line2&#10;x&#9;y\t-1\t\ta&#10;b\r\n"));
        QCOMPARE(ReadAll(log + QStringLiteral("15012024 Иванов.log")), expected);
        // Without screenshots no picture folder is made.
        QVERIFY(!QFileInfo::exists(log + QStringLiteral("Иванов")));
    }

    // Whatever a field holds comes back from its day-file line as it was given: letters code page
    // 1251 lacks, line breaks, TABs and a text that looks like the written form itself.
    void fieldsComeBackAsGiven_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("letters cp1251 lacks") << QStringLiteral("Müller ✓") << QStringLiteral("M&#252;ller &#10003;");
        QTest::newRow("outside the basic plane") << QStringLiteral("a\U0001F600b") << QStringLiteral("a&#128512;b");
        QTest::newRow("line break and TAB") << QStringLiteral("Тверь\nРжев\tx") << QStringLiteral("Тверь&#10;Ржев&#9;x");
        QTest::newRow("the written form typed") << QStringLiteral("&#10; & #") << QStringLiteral("&#38;#10; & #");
        QTest::newRow("plain") << QStringLiteral("O'Brien & Co") << QStringLiteral("O'Brien & Co");
    }
    void fieldsComeBackAsGiven()
    {
        QFETCH(QString, value);
        TKvLogEvent event;
        event.ActionName = value;
        event.User = QStringLiteral("Иванов");
        event.Remark = value;
        event.FormInitCaption = value;
        event.Data = QStringLiteral("NAME|Имя=") + value;
        const QString line = event.ToString();
        QVERIFY(TCp1251::CanEncode(line));
        QCOMPARE(TKvLogEvent::FieldCount(line.chopped(2)), 12);
        QTEST(line.section(QLatin1Char('\t'), 0, 0), "written");
        TKvLogEvent read;
        read.ParseString(line.chopped(2));
        QCOMPARE(read.ActionName, value.trimmed());
        QCOMPARE(read.Remark, value.trimmed());
        QCOMPARE(read.FormInitCaption, value.trimmed());
        QCOMPARE(read.Data, QStringLiteral("NAME|Имя=") + value);
    }

    // A line read back gives the fields; a date, time or window code that does not parse falls
    // back to today, the present time and -1.
    void parseString_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("data");
        QTest::newRow("complete") << QStringLiteral("A\t16.01.2024\t09:08:07\tU\tF\tC\tR\tP\tRm\t12\tI\tX|x=1")
                                  << QStringLiteral("16.01.2024") << QStringLiteral("09:08:07") << 12 << QStringLiteral("X|x=1");
        QTest::newRow("bad values") << QStringLiteral("A\tзавтра\tполдень\tU\tF\tC\tR\tP\tRm\tсемь\tI\t")
                                    << QStringLiteral("15.01.2024") << QStringLiteral("10:30:00") << -1 << QString();
    }
    void parseString()
    {
        QFETCH(QString, line);
        TManualClock clock(At(10, 30, 0, 0));
        TKvLogEvent e;
        e.ParseString(line);
        QCOMPARE(e.ActionName, QStringLiteral("A"));
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(int, window);
        QFETCH(QString, data);
        QCOMPARE(DateToStr(e.ByDate), date);
        QCOMPARE(TimeToStr(e.ByTime), time);
        QCOMPARE(e.CodeWindow, window);
        QCOMPARE(e.Data, data);
        QCOMPARE(e.User, QStringLiteral("U"));
        QCOMPARE(e.PicFileName, QStringLiteral("P"));
        QCOMPARE(e.Remark, QStringLiteral("Rm"));
        QCOMPARE(e.FormInitCaption, QStringLiteral("I"));
        // What the writer makes the reader takes back.
        TKvLogEvent back;
        QString written = e.ToString();
        written.chop(2);
        back.ParseString(written);
        QCOMPARE(back.ToString(), e.ToString());
    }

    // The buffer is written when it reaches MaxEventsCount (once the program's loop has control
    // again), at once with ForceWrite, and when the recorder goes.
    void bufferSize_data()
    {
        QTest::addColumn<int>("maxEvents");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("writtenAfterTwo");
        QTest::newRow("default 30") << 30 << false << 0;
        QTest::newRow("two") << 2 << false << 2;
        QTest::newRow("zero") << 0 << false << 2;
        QTest::newRow("one") << 1 << false << 2;
        QTest::newRow("force") << 30 << true << 2;
    }
    void bufferSize()
    {
        QFETCH(int, maxEvents);
        QFETCH(bool, force);
        QFETCH(int, writtenAfterTwo);
        TManualClock clock(At(10, 0, 0, 0));
        const QString log = Root() + QStringLiteral("log/");
        QDir().mkpath(log);
        const QString file = log + QStringLiteral("15012024 U.log");
        auto lines = [&]() { return ReadAll(file).count("\r\n"); };
        {
            TKvSpyLog spy;
            spy.SetLogFilePath(log);
            spy.SetKeepImage(false);
            spy.SetMaxEventsCount(maxEvents);
            spy.SetForceWrite(force);
            spy.AddEvent(QStringLiteral("U"), QStringLiteral("a"), QStringLiteral("r"), nullptr, 1, {}, {}, {});
            spy.AddEvent(QStringLiteral("U"), QStringLiteral("b"), QStringLiteral("r"), nullptr, 1, {}, {}, {});
            QTRY_COMPARE(lines(), writtenAfterTwo);
            spy.AddEvent(QStringLiteral("U"), QStringLiteral("c"), QStringLiteral("r"), nullptr, 1, {}, {}, {});
        }
        QCOMPARE(lines(), 3);
    }

    // Two windows, each with its own buffering recorder, and an error written at once (the
    // program's error recorder forces its write): the user's day file lists all of them in the
    // order they happened, whichever recorder writes first.
    void dayFileInTimeOrderAcrossRecorders()
    {
        TManualClock clock(At(9, 0, 0, 0));
        const QString log = Root() + QStringLiteral("log/");
        QDir().mkpath(log);
        auto recorder = [&log](int AMax) {
            auto spy = std::make_unique<TKvSpyLog>();
            spy->SetLogFilePath(log);
            spy->SetKeepImage(false);
            spy->SetMaxEventsCount(AMax);
            return spy;
        };
        auto orders = recorder(30);
        auto goods = recorder(30);
        int second = 0;
        auto add = [&](TKvSpyLog* ASpy, const char* AAction) {
            clock.SetNow(At(9, 0, ++second, 0));
            ASpy->AddEvent(QStringLiteral("U"), QString::fromUtf8(AAction), QStringLiteral("r"), nullptr, 1, {}, {}, {});
        };
        add(orders.get(), "1 заказы открыты");
        add(goods.get(), "2 товары открыты");
        add(orders.get(), "3 заказ изменён");
        {
            auto error = recorder(30);
            error->SetForceWrite(true);
            add(error.get(), "4 ошибка");
        }
        add(goods.get(), "5 товар удалён");
        goods.reset(); // the goods window closes first
        add(orders.get(), "6 заказы закрыты");
        orders.reset();
        QStringList actions;
        for (const QString& line : TCp1251::Decode(ReadAll(log + QStringLiteral("15012024 U.log"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            actions << line.section(QLatin1Char('\t'), 0, 0);
        QCOMPARE(actions, QStringList({"1 заказы открыты", "2 товары открыты", "3 заказ изменён", "4 ошибка",
                                       "5 товар удалён", "6 заказы закрыты"}));
    }

    // An edit's three events (the button, the dialog opened, the dialog closed) stay together in
    // the day file, the loader's and the record history's rule, whatever happens while the dialog
    // is open: an error written at once, a timer's button of another window or of the same one.
    void editStaysTogether_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QStringList>("order");
        const QString b = QStringLiteral("Изменить"), o = QStringLiteral("Начать редактирование"),
                      c = QStringLiteral("Завершить редактирование");
        QTest::newRow("error written at once") << "error" << QStringList{"Ошибка", b, o, c};
        QTest::newRow("timer of another window") << "other" << QStringList{b, o, c, "Обновить"};
        QTest::newRow("timer of the same window") << "same" << QStringList{b, o, c, "Обновить"};
    }
    void editStaysTogether()
    {
        QFETCH(QString, between);
        QFETCH(QStringList, order);
        TManualClock clock(At(9, 0, 0, 0));
        const QString log = Root() + QStringLiteral("log/");
        QDir().mkpath(log);
        auto recorder = [&log]() {
            auto spy = std::make_unique<TKvSpyLog>();
            spy->SetLogFilePath(log);
            spy->SetKeepImage(false);
            return spy;
        };
        auto orders = recorder();
        auto goods = recorder();
        int second = 0;
        auto add = [&](TKvSpyLog* ASpy, const QString& AAction, const QString& ARunName, QWidget* AForm = nullptr) {
            clock.SetNow(At(9, 0, ++second, 0));
            ASpy->AddEvent(QStringLiteral("U"), AAction, ARunName, AForm, 1, {}, QStringLiteral("ID|Код=1"), {});
        };
        // The edit dialog stays shown from its opening to its closing event.
        QDialog dialog;
        dialog.show();
        add(orders.get(), QStringLiteral("Изменить"), QStringLiteral("Inner.Edit"));
        add(orders.get(), QStringLiteral("Начать редактирование"), QStringLiteral("Dialog.Execute"), &dialog);
        if (between == QLatin1String("error")) {
            auto error = recorder();
            error->SetForceWrite(true);
            add(error.get(), QStringLiteral("Ошибка"), QStringLiteral("Application.Error"));
        } else {
            add(between == QLatin1String("same") ? orders.get() : goods.get(), QStringLiteral("Обновить"),
                QStringLiteral("Component.RunRefresh"));
        }
        add(orders.get(), QStringLiteral("Завершить редактирование"), QStringLiteral("Dialog.Execute"), &dialog);
        dialog.hide();
        orders.reset();
        goods.reset();
        QStringList actions;
        for (const QString& line : TCp1251::Decode(ReadAll(log + QStringLiteral("15012024 U.log"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            actions << line.section(QLatin1Char('\t'), 0, 0);
        QCOMPARE(actions, order);
    }

    // An edit dialog ended without its closing event (cancelled, or gone with its window) holds
    // nothing back: a flush writes the window's events up to the last one taken.
    void endedEditHoldsNothingBack_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("dialog hidden") << false;
        QTest::newRow("dialog destroyed") << true;
    }
    void endedEditHoldsNothingBack()
    {
        QFETCH(bool, destroyed);
        TManualClock clock(At(9, 0, 0, 0));
        const QString log = Root() + QStringLiteral("log/");
        QDir().mkpath(log);
        TKvSpyLog spy;
        spy.SetLogFilePath(log);
        spy.SetKeepImage(false);
        auto dialog = std::make_unique<QDialog>();
        dialog->show();
        int second = 0;
        auto add = [&](const QString& AAction, const QString& ARunName, QWidget* AForm = nullptr) {
            clock.SetNow(At(9, 0, ++second, 0));
            spy.AddEvent(QStringLiteral("U"), AAction, ARunName, AForm, 1, {}, QStringLiteral("ID|Код=1"), {});
        };
        add(QStringLiteral("Изменить"), QStringLiteral("Inner.Edit"));
        add(QStringLiteral("Начать редактирование"), QStringLiteral("Dialog.Execute"), dialog.get());
        // While it is shown, the flush keeps the edit back.
        spy.SaveEventList();
        QVERIFY(!QFile::exists(log + QStringLiteral("15012024 U.log")));
        if (destroyed)
            dialog.reset();
        else
            dialog->hide();
        add(QStringLiteral("Удаление"), QStringLiteral("Inner.Delete"));
        spy.SaveEventList();
        QStringList actions;
        for (const QString& line : TCp1251::Decode(ReadAll(log + QStringLiteral("15012024 U.log"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            actions << line.section(QLatin1Char('\t'), 0, 0);
        QCOMPARE(actions, QStringList({"Изменить", "Начать редактирование", "Удаление"}));
    }

    // An event recorded just before midnight and written after it goes to the file of its own day.
    void eventBeforeMidnight()
    {
        TManualClock clock(At(23, 59, 59, 900));
        const QString log = Root() + QStringLiteral("log/");
        QDir().mkpath(log);
        TKvSpyLog spy;
        spy.SetLogFilePath(log);
        spy.SetKeepImage(false);
        spy.AddEvent(QStringLiteral("U"), QStringLiteral("a"), QStringLiteral("r"), nullptr, 1, {}, {}, {});
        clock.SetNow(At(0, 0, 0, 200, 16));
        spy.SaveEventList();
        QVERIFY(QFile::exists(log + QStringLiteral("15012024 U.log")));
        QVERIFY(!QFile::exists(log + QStringLiteral("16012024 U.log")));
        QVERIFY(ReadAll(log + QStringLiteral("15012024 U.log")).contains("U\\20240115 235959 900.jpg"));
    }

    // The screenshot of a form: its client area with the caption band burnt in, as JPEG under the
    // user's folder; two events in one millisecond share the picture path. A shown form is copied
    // from its window's pixels, a hidden one painted anew.
    void screenshot_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("hidden form") << false;
        QTest::newRow("shown form") << true;
    }
    void screenshot()
    {
        QFETCH(bool, shown);
        TManualClock clock(At(10, 30, 0, 0));
        const QString log = Root() + QStringLiteral("log/");
        QDir().mkpath(log);
        QWidget form;
        form.setWindowTitle(QStringLiteral("Окно склада"));
        form.resize(320, 200);
        form.setStyleSheet(QStringLiteral("background: white"));
        if (shown) {
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(TKvSpyLog::FormImage(&form).size(), QSize(320, 200));
        }
        {
            TKvSpyLog spy;
            spy.SetLogFilePath(log);
            spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Печать"), QStringLiteral("Inner.Print"), &form, 4, {}, {}, {});
            spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Печать"), QStringLiteral("Inner.Print"), &form, 4, {}, {}, {});
        }
        QImage shot(log + QStringLiteral("Иванов/20240115 103000 000.jpg"), "JPEG");
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), QSize(320, 260));
        // The band is black with white text; the form above it stays white.
        QVERIFY(qGray(shot.pixel(300, 255)) < 40);
        QVERIFY(qGray(shot.pixel(160, 100)) > 200);
        bool text = false;
        for (int x = 0; x < 200 && !text; ++x)
            for (int y = 200; y < 215 && !text; ++y)
                text = qGray(shot.pixel(x, y)) > 180;
        QVERIFY(text);
        QCOMPARE(QDir(log + QStringLiteral("Иванов")).entryList(QDir::Files).size(), 1);
        const QByteArray day = ReadAll(log + QStringLiteral("15012024 Иванов.log"));
        QCOMPARE(day.count("\r\n"), 2);
        QVERIFY(day.contains(TCp1251::Encode(QStringLiteral("\tОкно склада\t"))));
    }

    // A picture that cannot be written takes its line with it: the log folder's day file names no
    // picture that is not there. The event goes to the local folder whole, and the user is told
    // once that the log folder takes no events; without a local folder, each time.
    void pictureBeforeItsLine()
    {
        TManualClock clock(At(10, 30, 0, 0));
        const QString log = Root() + QStringLiteral("log/");
        const QString local = Root() + QStringLiteral("local/log/");
        QDir().mkpath(log);
        WriteBytes(log + QStringLiteral("Иванов"), "no folder"); // the pictures' folder cannot be made
        QWidget form;
        form.resize(60, 40);
        TKvSpyLog spy;
        spy.SetLogFilePath(log);
        spy.SetLogFilePathLocal(local);
        spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Печать"), QStringLiteral("Inner.Print"), &form, 4, {}, {}, {});
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Событие не записано в папку журнала"));
        spy.SaveEventList(); // the action goes on; the user is told once it has run
        QCoreApplication::processEvents();
        dialogs.VerifyAllUsed();
        QVERIFY(!QFile::exists(log + QStringLiteral("15012024 Иванов.log")));
        QCOMPARE(ReadAll(local + QStringLiteral("15012024 Иванов.log")).count("\r\n"), 1);
        QVERIFY(QFileInfo(local + QStringLiteral("Иванов/20240115 103000 000.jpg")).isFile());

        clock.SetNow(At(10, 31, 0, 0));
        spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Печать"), QStringLiteral("Inner.Print"), &form, 4, {}, {}, {});
        spy.SaveEventList(); // told already
        QCoreApplication::processEvents();
        QVERIFY(!QFile::exists(log + QStringLiteral("15012024 Иванов.log")));
        QCOMPARE(ReadAll(local + QStringLiteral("15012024 Иванов.log")).count("\r\n"), 2);

        TKvSpyLog alone;
        alone.SetLogFilePath(log);
        alone.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Печать"), QStringLiteral("Inner.Print"), &form, 4, {}, {}, {});
        KV_EXPECT_THROW(alone.SaveEventList(), EKvException, QStringLiteral("Событие не записано в журнал"));
        QVERIFY(!QFile::exists(log + QStringLiteral("15012024 Иванов.log")));
    }

    // A user name is one safe name component in the day file's and the picture's names.
    void unsafeUserName()
    {
        TManualClock clock(At(10, 30, 0, 0));
        const QString log = Root() + QStringLiteral("log/");
        QDir().mkpath(log);
        QWidget form;
        form.resize(50, 50);
        {
            TKvSpyLog spy;
            spy.SetLogFilePath(log);
            spy.AddEvent(QStringLiteral("../../evil"), QStringLiteral("a"), QStringLiteral("r"), &form, 1, {}, {}, {});
        }
        const QStringList entries = QDir(log).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY2(entries.size() == 2, qPrintable(entries.join(QLatin1Char('|'))));
        QVERIFY(QFileInfo(log + QStringLiteral("15012024 .._.._evil.log")).isFile());
        QVERIFY(QFileInfo(log + QStringLiteral(".._.._evil/20240115 103000 000.jpg")).isFile());
        QCOMPARE(QDir(Root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("log")});
    }

    // When the log folder fails, the failing event and every later event of the batch go to the
    // local folder as well, while the log folder is still tried for each.
    void fallbackToLocal()
    {
        TManualClock clock(At(10, 0, 0, 0));
        const QString log = Root() + QStringLiteral("log/");
        const QString local = Root() + QStringLiteral("local/log/");
        QDir().mkpath(log);
        // The day file of "B" cannot be opened: a folder stands in its place.
        QDir().mkpath(log + QStringLiteral("15012024 B.log"));
        TKvSpyLog spy;
        spy.SetLogFilePath(log);
        spy.SetLogFilePathLocal(local);
        spy.SetKeepImage(false);
        QStringList saved;
        spy.OnEventSave = [&](QObject*, int cur, int max, const QString& text) {
            saved << QStringLiteral("%1/%2 %3").arg(cur).arg(max).arg(text);
        };
        spy.AddEvent(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("r"), nullptr, 1, {}, {}, {});
        spy.AddEvent(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("r"), nullptr, 1, {}, {}, {});
        spy.AddEvent(QStringLiteral("A"), QStringLiteral("3"), QStringLiteral("r"), nullptr, 1, {}, {}, {});
        // The user is told that the log folder failed.
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Событие не записано в папку журнала"));
        spy.SaveEventList();
        QCoreApplication::processEvents();
        dialogs.VerifyAllUsed();
        QCOMPARE(spy.LogEvents().Count(), 0);
        QCOMPARE(ReadAll(log + QStringLiteral("15012024 A.log")).count("\r\n"), 2);
        QCOMPARE(ReadAll(local + QStringLiteral("15012024 A.log")).count("\r\n"), 1);
        QVERIFY(ReadAll(local + QStringLiteral("15012024 A.log")).startsWith("3\t"));
        QCOMPARE(ReadAll(local + QStringLiteral("15012024 B.log")).count("\r\n"), 1);
        QCOMPARE(saved, (QStringList{QStringLiteral("0/2 Сохранение события "), QStringLiteral("1/2 Сохранение события "),
                                     QStringLiteral("2/2 Сохранение события ")}));
    }

    // A log folder that cannot be written at all sends every event to the local folder; with
    // WriteLogLocal a local copy is written anyway; a failing local write raises after the buffer
    // was emptied.
    void unwritableLogFolder()
    {
        TManualClock clock(At(10, 0, 0, 0));
        WriteBytes(Root() + QStringLiteral("file"), "x");
        const QString local = Root() + QStringLiteral("local/log/");
        TKvSpyLog spy;
        spy.SetLogFilePath(Root() + QStringLiteral("file/log/"));
        spy.SetLogFilePathLocal(local);
        spy.SetKeepImage(false);
        spy.AddEvent(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("r"), nullptr, 1, {}, {}, {});
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("локальную папку"));
        spy.SaveEventList();
        QCoreApplication::processEvents();
        dialogs.VerifyAllUsed();
        QCOMPARE(ReadAll(local + QStringLiteral("15012024 A.log")).count("\r\n"), 1);

        const QString log = Root() + QStringLiteral("log/");
        QDir().mkpath(log);
        spy.SetLogFilePath(log);
        spy.SetWriteLogLocal(true);
        spy.AddEvent(QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("r"), nullptr, 1, {}, {}, {});
        spy.SaveEventList();
        QCOMPARE(ReadAll(log + QStringLiteral("15012024 A.log")).count("\r\n"), 1);
        QCOMPARE(ReadAll(local + QStringLiteral("15012024 A.log")).count("\r\n"), 2);

        spy.SetLogFilePath(Root() + QStringLiteral("file/log/"));
        spy.SetLogFilePathLocal(Root() + QStringLiteral("file/local/"));
        spy.AddEvent(QStringLiteral("A"), QStringLiteral("3"), QStringLiteral("r"), nullptr, 1, {}, {}, {});
        KV_EXPECT_THROW(spy.SaveEventList(), EKvException, QStringLiteral("журнала"));
        QCOMPARE(spy.LogEvents().Count(), 0);
    }

    // A line cut short by a crash gets its line end before the next line is appended, so the
    // next line stays whole; the loader skips the cut line and reports it.
    void cutLine()
    {
        TManualClock clock(At(10, 0, 0, 0));
        const QString log = Root() + QStringLiteral("log/");
        QDir().mkpath(log);
        const QString file = log + QStringLiteral("15012024 A.log");
        WriteBytes(file, "Cut\t15.01.2024\t09:");
        TKvSpyLog spy;
        spy.SetLogFilePath(log);
        spy.SetKeepImage(false);
        spy.SetForceWrite(true);
        spy.AddEvent(QStringLiteral("A"), QStringLiteral("Whole"), QStringLiteral("r"), nullptr, 1, {}, {}, {});
        QVERIFY(ReadAll(file).startsWith("Cut\t15.01.2024\t09:\r\nWhole\t"));
        // A second cut line at the end of the file.
        QFile f(file);
        QVERIFY(f.open(QIODevice::Append));
        f.write("Half\t15.01.2024\t10:00:00\tA\t\tWS");
        f.close();

        std::unique_ptr<TKvSpyLogDBAccess> db(new TKvSpyLogDBAccess());
        db->SetRemotePath(Root() + QStringLiteral("cfg/"));
        db->Connect(true);
        QStringList errors;
        spy.LoadLogFileToDatabase(file, db.get(), &errors);
        const auto rows = SelectRows(db.get(), QStringLiteral("SELECT ACTIONNAME FROM HISTORY"));
        QCOMPARE(rows, (QList<QStringList>{{QStringLiteral("Whole")}}));
        QCOMPARE(errors.size(), 8);
        QCOMPARE(errors[0], QString());
        QVERIFY(errors[1].endsWith(QStringLiteral("   Ошибка загрузки файла: ") + file));
        QCOMPARE(errors[2], QStringLiteral("Строка 1: Cut\t15.01.2024\t09:"));
        QCOMPARE(errors[3], QStringLiteral("Сообщение: Неполная строка журнала: полей 3 из 12"));
        QCOMPARE(errors[6], QStringLiteral("Строка 3: Half\t15.01.2024\t10:00:00\tA\t\tWS"));
        QCOMPARE(errors[7], QStringLiteral("Сообщение: Неполная строка журнала: нет конца строки"));
        db->Disconnect();
    }

    // A load with a bad line writes the error file with its heading; a range error loads nothing.
    void errorFile()
    {
        TManualClock clock(At(10, 0, 0, 0));
        const QString log = Root() + QStringLiteral("log/");
        QDir().mkpath(log);
        WriteBytes(log + QStringLiteral("15012024 A.log"), "short line\r\n");
        TKvSpyLogDBAccess db;
        db.SetRemotePath(Root() + QStringLiteral("cfg/"));
        TKvSpyLog spy;
        spy.SetLogFilePath(log);
        spy.SetRemotePath(Root() + QStringLiteral("cfg/"));
        const QString errorFile = Root() + QStringLiteral("ErrorLog.txt");
        spy.SetErrorFileName(errorFile);
        spy.SaveToDBDirect(&db, 0, 0);
        const QStringList lines = TCp1251::Decode(ReadAll(errorFile)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines[0], QStringLiteral("====================== ЗАГРУЗКА 15.01.2024 ======================"));
        QCOMPARE(lines[3], QStringLiteral("Строка 1: short line"));
        // method_names.ini is missing as well.
        QVERIFY(lines.contains(QStringLiteral("Ошибка загрузки списка имен методов: ")));
        QVERIFY(!db.DataModule()->Connection()->Connected());

        QFile::remove(errorFile);
        spy.SaveToDBDirect(&db, EncodeDate(2024, 1, 16), EncodeDate(2024, 1, 15));
        const QStringList range = TCp1251::Decode(ReadAll(errorFile)).split(QStringLiteral("\r\n"));
        QCOMPARE(range.mid(1, 2), (QStringList{QString(), QStringLiteral("Неправильно указан диапазон дат загрузки.")}));
        QCOMPARE(range.size(), 4);
    }

    // Stopping during the second day of a period loads no file of the third day and decodes
    // nothing; the method names are still loaded.
    void interruptLoad()
    {
        TManualClock clock(At(10, 0, 0, 0));
        const QString log = Root() + QStringLiteral("log/");
        const QString cfg = Root() + QStringLiteral("cfg/");
        QDir().mkpath(log);
        QDir().mkpath(cfg);
        auto line = [](const QString& date, const QString& run, const QString& action) {
            return TCp1251::Encode(QStringList{action, date, QStringLiteral("10:00:00"), QStringLiteral("A"), QString(), QString(),
                                               run, QString(), QString(), QStringLiteral("1"), QString(), QStringLiteral("ID|Код=1")}
                                       .join(QLatin1Char('\t'))
                                   + QStringLiteral("\r\n"));
        };
        WriteBytes(log + QStringLiteral("15012024 A.log"), line(QStringLiteral("15.01.2024"), QStringLiteral("Inner.Delete"), QStringLiteral("Удаление")));
        WriteBytes(log + QStringLiteral("16012024 A.log"), line(QStringLiteral("16.01.2024"), QStringLiteral("Inner.Delete"), QStringLiteral("Удаление")));
        WriteBytes(log + QStringLiteral("16012024 B.log"), line(QStringLiteral("16.01.2024"), QStringLiteral("Inner.Delete"), QStringLiteral("Удаление")));
        WriteBytes(log + QStringLiteral("17012024 A.log"), line(QStringLiteral("17.01.2024"), QStringLiteral("Inner.Delete"), QStringLiteral("Удаление")));
        WriteBytes(cfg + QStringLiteral("method_names.ini"), "Inner.Delete=X\r\n");

        TKvSpyLogDBAccess db;
        db.SetRemotePath(cfg);
        TKvSpyLog spy;
        SetFolders(spy, log, cfg);
        QStringList progress;
        spy.OnEventLoadFile = [&](QObject*, int cur, int max, const QString& text) {
            progress << QStringLiteral("%1/%2 %3").arg(cur).arg(max).arg(text);
            if (text.contains(QStringLiteral("16012024 A")))
                TLongOperation::RequestStop(spy.LoadWindow());
        };
        spy.SaveToDBDirect(&db, EncodeDate(2024, 1, 15), EncodeDate(2024, 1, 17));
        QCOMPARE(progress, (QStringList{QStringLiteral("1/3 Загрузка файла:  15012024 A.log"),
                                        QStringLiteral("2/3 Загрузка файла:  16012024 A.log")}));
        QVERIFY(spy.InterruptLoad());
        db.Connect(false);
        QCOMPARE(SelectRows(&db, QStringLiteral("SELECT COUNT(*) FROM HISTORY")).first().first(), QStringLiteral("2"));
        QCOMPARE(SelectRows(&db, QStringLiteral("SELECT COUNT(*) FROM FIELDVALUES")).first().first(), QStringLiteral("0"));
        QCOMPARE(SelectRows(&db, QStringLiteral("SELECT NAME_RUS FROM METHOD_NAMES")).first().first(), QStringLiteral("X"));
        db.Disconnect();
    }

    // The program killed while it decodes the fourth of five edits: the store keeps all the
    // events, and the field values of the three edits decoded before, each whole.
    void killedWhileDecoding()
    {
        TManualClock clock(At(10, 0, 0, 0, 20));
        const QString log = Root() + QStringLiteral("log/");
        const QString cfg = Root() + QStringLiteral("cfg/");
        QDir().mkpath(log);
        QByteArray bytes;
        for (int i = 0; i < 5; ++i) {
            bytes += DayLine(QStringLiteral("Изменить"), QStringLiteral("Inner.Edit"), QString());
            bytes += DayLine(QStringLiteral("Начать редактирование"), QStringLiteral("Dialog.Execute"),
                          QStringLiteral("ID|Код=%1$FD$NAME|Имя=было %1").arg(i));
            bytes += DayLine(QStringLiteral("Завершить редактирование"), QStringLiteral("Dialog.Execute"),
                          QStringLiteral("ID|Код=%1$FD$NAME|Имя=стало %1").arg(i));
        }
        WriteBytes(log + QStringLiteral("15012024 A.log"), bytes);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            TKvSpyLogDBAccess db;
            db.SetRemotePath(cfg);
            TKvSpyLog spy;
            SetFolders(spy, log, cfg);
            spy.OnEventLoadFile = [](QObject*, int row, int, const QString& text) {
                if (row == 3 && text.startsWith(QStringLiteral("Редактирование записей")))
                    raise(SIGKILL);
            };
            spy.SaveToDBDirect(&db, 0, 0);
            _exit(3); // not killed: the decoding did not reach the fourth edit
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        TKvSpyLogDBAccess db;
        db.SetRemotePath(cfg);
        db.Connect(false);
        QCOMPARE(SelectRows(&db, QStringLiteral("SELECT COUNT(*) FROM HISTORY")).first().first(), QStringLiteral("15"));
        QCOMPARE(SelectRows(&db, QStringLiteral("SELECT F.FIELDNAME, F.OLDVALUE, F.NEWVALUE FROM FIELDVALUES F JOIN HISTORY H "
                                                "ON H.CODE = F.CODE_HISTORY WHERE H.RUNNAME = 'Inner.Edit' "
                                                "ORDER BY H.CODE, F.FIELDNAME")),
                 (QList<QStringList>{{"ID", "0", "0"}, {"NAME", "было 0", "стало 0"},
                                     {"ID", "1", "1"}, {"NAME", "было 1", "стало 1"},
                                     {"ID", "2", "2"}, {"NAME", "было 2", "стало 2"}}));
        db.Disconnect();
    }

    // More edits than one packet of rows: the decoding reads on while it writes.
    void manyEdits()
    {
        TManualClock clock(At(10, 0, 0, 0, 20));
        const QString log = Root() + QStringLiteral("log/");
        QDir().mkpath(log);
        QByteArray bytes;
        for (int i = 0; i < 150; ++i) {
            bytes += DayLine(QStringLiteral("Изменить"), QStringLiteral("Inner.Edit"), QString());
            bytes += DayLine(QStringLiteral("Начать редактирование"), QStringLiteral("Dialog.Execute"), QStringLiteral("ID|Код=%1").arg(i));
            bytes += DayLine(QStringLiteral("Завершить редактирование"), QStringLiteral("Dialog.Execute"), QStringLiteral("ID|Код=%1").arg(i + 1));
        }
        WriteBytes(log + QStringLiteral("15012024 A.log"), bytes);
        TKvSpyLogDBAccess db;
        db.SetRemotePath(Root() + QStringLiteral("cfg/"));
        TKvSpyLog spy;
        spy.SetLogFilePath(log);
        spy.SetRemotePath(Root() + QStringLiteral("cfg/"));
        spy.SetErrorFileName(Root() + QStringLiteral("ErrorLog.txt"));
        spy.SaveToDBDirect(&db, 0, 0);
        db.Connect(false);
        QCOMPARE(SelectRows(&db, QStringLiteral("SELECT COUNT(*), MIN(OLDVALUE), MAX(NEWVALUE) FROM FIELDVALUES F JOIN HISTORY H "
                                                "ON H.CODE = F.CODE_HISTORY WHERE H.RUNNAME = 'Inner.Edit'"))
                     .first(),
                 (QStringList{QStringLiteral("150"), QStringLiteral("0"), QStringLiteral("99")}));
        db.Disconnect();
    }

    // The back-end contract on the MS Access store.
    void accessContract()
    {
        TManualClock clock(At(10, 0, 0, 0));
        TSpyLogDBSuite suite = AccessSuite(Root() + QStringLiteral("cfg/"));
        suite.WriteEventAndPeriods();
        if (QTest::currentTestFailed())
            return;
        suite.EditingResult();
        if (QTest::currentTestFailed())
            return;
        suite.FieldValuesAndMethods();
        if (QTest::currentTestFailed())
            return;
        suite.CopyEvents();
    }
    // A store made when the view of edits checked the opening event alone: the next writing
    // connection gives it the view of today, and an edit with no button is not taken.
    void accessStoreOfTheFormerView()
    {
        TManualClock clock(At(10, 0, 0, 0));
        const QString folder = Root() + QStringLiteral("cfg/");
        {
            TKvSpyLogDBAccess made;
            made.SetRemotePath(folder);
            made.Connect(true);
            made.Disconnect();
        }
        {
            TQtSqlConnection c(TQtSqlConnection::skSQLite, folder + QStringLiteral("shadow/log.mdb"));
            c.Open();
            c.ExecDirect(QStringLiteral("DROP VIEW EDITING_RESULT"));
            c.ExecDirect(QStringLiteral("CREATE VIEW EDITING_RESULT AS SELECT H.* FROM HISTORY H "
                                        "WHERE H.RUNNAME = 'Dialog.Execute' AND H.ACTIONNAME = 'Завершить редактирование' "
                                        "AND EXISTS (SELECT 1 FROM HISTORY B WHERE B.CODE = H.CODE - 1 "
                                        "AND B.RUNNAME = 'Dialog.Execute' AND B.ACTIONNAME = 'Начать редактирование' "
                                        "AND B.CODEWINDOW = H.CODEWINDOW)"));
            c.Close();
        }
        TKvSpyLogDBAccess db;
        db.SetRemotePath(folder);
        db.Connect(true);
        TKvLogEvent e;
        const TDateTime day = EncodeDate(2024, 1, 15);
        db.WriteEvent(QString(), *TSpyLogDBSuite::MakeEvent(e, QStringLiteral("Изменить"), QStringLiteral("Inner.Edit"), day, 3, QString()));
        db.WriteEvent(QString(), *TSpyLogDBSuite::MakeEvent(e, QStringLiteral("Начать редактирование"),
                                                            QStringLiteral("Dialog.Execute"), day, 3, QStringLiteral("A|a=1")));
        db.WriteEvent(QString(), *TSpyLogDBSuite::MakeEvent(e, QStringLiteral("Завершить редактирование"),
                                                            QStringLiteral("Dialog.Execute"), day, 3, QStringLiteral("A|a=2")));
        db.WriteEvent(QString(), *TSpyLogDBSuite::MakeEvent(e, QStringLiteral("Начать редактирование"),
                                                            QStringLiteral("Dialog.Execute"), day, 3, QStringLiteral("A|a=2")));
        db.WriteEvent(QString(), *TSpyLogDBSuite::MakeEvent(e, QStringLiteral("Завершить редактирование"),
                                                            QStringLiteral("Dialog.Execute"), day, 3, QStringLiteral("A|a=3")));
        QCOMPARE(db.GetEditingCount(0, 0), 1);
        db.Disconnect();
    }

    // A "shadow\log.mdb" brought from Windows is an MS Access file: the first writing connection
    // converts it by the same path (the original kept beside it), adds the log tables, and the
    // store works as on a file it made itself.
    void accessFileBroughtFromWindows()
    {
        KV_NEED_ACCESS_FIXTURES();
        TManualClock clock(At(10, 0, 0, 0));
        const QString folder = Root() + QStringLiteral("cfg/");
        const QString file = folder + QStringLiteral("shadow/log.mdb");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("shadow")));
        QVERIFY(KvCopyAccessFixture(QStringLiteral("nwind.mdb"), file));
        const QByteArray original = KvFileHash(file);
        TSpyLogDBSuite suite;
        suite.Create = [folder]() {
            auto* db = new TKvSpyLogDBAccess();
            db->SetRemotePath(folder);
            db->Connect(true);
            return db;
        };
        suite.Select = SelectRows;
        suite.WriteEventAndPeriods();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(KvFileHash(file + QStringLiteral(".access")), original);
        QVERIFY(!TAccessConverter::IsAccessFile(file));
        TKvSpyLogDBAccess db;
        db.SetRemotePath(folder);
        db.Connect(false);
        QCOMPARE(SelectRows(&db, QStringLiteral("SELECT COUNT(*) FROM Orders")).first(), QStringList{QStringLiteral("830")});
        db.Disconnect();
    }
    void accessLoader()
    {
        TManualClock clock(At(10, 0, 0, 0, 20));
        TSpyLogDBSuite suite = AccessSuite(Root() + QStringLiteral("cfg/"));
        suite.Create = [this]() {
            auto* db = new TKvSpyLogDBAccess();
            db->SetRemotePath(Root() + QStringLiteral("cfg/"));
            db->Connect(true);
            return db;
        };
        suite.LoadAndDecode(Root());
    }

    // The MS Access store: its connection strings, the file made by a writing connection and
    // refused to a reading one, the operations it leaves to the history window.
    void accessStore()
    {
        TKvSpyLogDBFactory factory;
        QCOMPARE(factory.SpyLogDB(), nullptr);
        factory.Configure(Root() + QStringLiteral("cfg/"), Root() + QStringLiteral("log/"), QString(), ldbMSAccess);
        TKvSpyLogDB* db = factory.SpyLogDB();
        QVERIFY(db);
        QCOMPARE(factory.SpyLogDB(), db);
        QCOMPARE(db->LogDBType(), ldbMSAccess);
        QCOMPARE(db->LogFilePath(), Root() + QStringLiteral("log/"));
        const QString file = Root() + QStringLiteral("cfg/shadow/log.mdb");
        QCOMPARE(db->GetConnectionString(true), QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file
                                                    + QStringLiteral(";Mode=ReadWrite;Persist Security Info=False"));
        QCOMPARE(db->GetConnectionString(false), QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file
                                                     + QStringLiteral(";Persist Security Info=False"));
        KV_EXPECT_THROW(db->Connect(false), EKvException, QStringLiteral("не найден"));
        db->Connect(true);
        QVERIFY(QFile::exists(file));
        db->Disconnect();
        db->Connect(false);
        db->Disconnect();
        QCOMPARE(db->GetWindowAddOrEditHistory(1, QStringLiteral("ID"), QStringLiteral("1")), nullptr);
        QCOMPARE(db->GetWindowDeleteHistory(1), nullptr);
        QCOMPARE(db->GetWinRecordEditValuesDataSet(), nullptr);
        factory.ResetSpyLogDB();
        factory.Configure(QString(), QString(), QString(), ldbFirebird);
        QCOMPARE(factory.SpyLogDB()->LogDBType(), ldbFirebird); // built in as well
    }
};

QTEST_MAIN(TestKvSpyLog)
#include "tst_kvspylog.moc"
