// Internal messages: the SQL dialects, the message store on Firebird (through the facade and the
// connection list of a configuration), the polling reader and the two dialogs.
#include "Common/KvMessageAdapter.h"
#include "Common/KvMessageDialogs.h"
#include "Common/KvMessageReader.h"
#include "Common/KvMessageSetup.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "FbStoreScripts.h"
#include "data/KvAliasConnectionList.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestShell.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/FormatSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWindow>
#include <QLayout>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <ctime>

namespace {

// One database per READFLAG kind for the whole run: Boolean (Firebird 3.0) and integer (others).
const TFbTestDatabase& Db(bool ABoolean)
{
    static std::unique_ptr<TFbTestDatabase> dbs[2];
    auto& db = dbs[ABoolean ? 1 : 0];
    if (!db) {
        db = std::make_unique<TFbTestDatabase>();
        KvRunFbScript(*db, ABoolean ? QStringLiteral("firebird-messages.sql") : QStringLiteral("firebird2-messages.sql"));
    }
    return *db;
}

bool IsBoolean(const QString& ADialect) { return ADialect == QLatin1String("Firebird 3.0"); }

// A configuration folder whose "aliases.ini" names the message database, and a prepared facade.
struct TMessages {
    QTemporaryDir Dir;
    std::unique_ptr<TKvConnectionListAliases> Aliases;
    TKvMessageAdapter Adapter;

    explicit TMessages(const QString& ADialect, const QString& AUser = QStringLiteral("anna"))
    {
        const TFbTestDatabase& db = Db(IsBoolean(ADialect));
        db.Exec(QStringLiteral("DELETE FROM ULVO_MESSAGE"));
        const QString folder = Dir.path() + QLatin1Char('/');
        KvWriteFbAlias(folder, QStringLiteral("MSG"), db, QStringLiteral("IBX"), ADialect);
        Aliases = TKvConnectionListAliases::FromFile(folder + QStringLiteral("aliases.ini"));
        Adapter.SetConnectionList(Aliases.get());
        Adapter.SetConnectionAlias(QStringLiteral("msg"));
        Adapter.SetUser(AUser);
        Adapter.SetComputerName(QStringLiteral("WS-01"));
        Adapter.SetGroup(QStringLiteral("Склад"));
        Adapter.Prepare();
    }
    TKvMessage* Message(const QString& AText, int AType = int(TMessageType::mtInfo))
    {
        TKvMessage* m = Adapter.CreateMessage();
        m->Text = AText;
        m->Code_Importance = 3;
        m->Code_MessageType = AType;
        return m;
    }
    QStringList Column(TDataSet* ADataSet, const QString& AField)
    {
        QStringList result;
        for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next())
            result << ADataSet->FieldByName(AField)->AsString();
        ADataSet->First();
        return result;
    }
    QStringList Unread()
    {
        Adapter.CheckUnreadedMessages();
        return Column(Adapter.GetUnreadedMessages(), QStringLiteral("Text"));
    }
};

// A poll that answers as told and counts its calls, from the polling thread.
class TFakePoll : public IKvMessagePoll {
public:
    std::atomic<bool> Unread{false};
    std::atomic<bool> Fail{false};
    std::atomic<int> Calls{0};
    bool PollUnread() override
    {
        ++Calls;
        if (Fail)
            throw EKvMessage(QStringLiteral("database unreachable"));
        return Unread;
    }
};

// A store file made by the demo's own script.
bool MakeDemoStore(const QString& AFile)
{
    QFile script(QStringLiteral(KV_COMMON_SQL_DIR "/../../demo/sql/messages.sql"));
    if (!script.open(QIODevice::ReadOnly))
        return false;
    TQtSqlConnection db(TQtSqlConnection::skSQLite, AFile, true);
    db.Open();
    QString text = QString::fromUtf8(script.readAll());
    text.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    for (const QString& sql : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!sql.trimmed().isEmpty())
            db.ExecDirect(sql.trimmed());
    db.Close();
    return true;
}

// A message store in an SQLite file reached as the ADO (Jet) store, and its facade for "anna".
struct TAdoStore {
    QTemporaryDir Dir;
    QString File;
    TADOConnection Connection;
    TKvMessageAdapter Adapter;

    explicit TAdoStore(const QString& AFileName) : File(Dir.filePath(AFileName)) {}
    void Open(const QString& ADialect)
    {
        Connection.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + File);
        Connection.Open();
        Adapter.SetConnection(&Connection);
        Adapter.SetSqlDialect(ADialect);
        Adapter.SetUser(QStringLiteral("anna"));
        Adapter.Prepare();
    }
    // The demo's store (its own script), opened in its dialect.
    bool OpenDemoStore()
    {
        if (!MakeDemoStore(File))
            return false;
        Open(QStringLiteral("ANSI SQL-92"));
        return true;
    }
};

void Spin(int AMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < AMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

class TestKvMessages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { KvInstallAliasListLoader(); }

    // ---- dialects ----

    void dialects_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("unreadTest");
        QTest::addColumn<QString>("readSet");
        QTest::newRow("89") << "ANSI SQL-89" << "TKvMessageAnsi89SQLDialect" << "  AND (MSG.READFLAG = 0)" << "SET READFLAG = 1";
        QTest::newRow("92") << "ANSI SQL-92" << "TKvMessageAnsi92SQLDialect" << "WHERE MSG.READFLAG = 0" << "SET READFLAG = 1";
        QTest::newRow("fb2") << "Firebird 2.x" << "TKvMessageFirebird2SQLDialect" << "WHERE MSG.READFLAG = 0" << "SET READFLAG = 1";
        QTest::newRow("fb3") << "Firebird 3.0" << "TKvMessageFirebird3SQLDialect" << "WHERE MSG.READFLAG IS FALSE" << "SET READFLAG = TRUE";
        QTest::newRow("access") << "MS Access" << "TKvMessageMSAccessSQLDialect" << "WHERE MSG.READFLAG = FALSE" << "SET READFLAG = TRUE";
        QTest::newRow("other case") << "firebird 3.0" << "TKvMessageAnsi92SQLDialect" << "WHERE MSG.READFLAG = 0" << "SET READFLAG = 1";
        QTest::newRow("empty") << "" << "TKvMessageAnsi92SQLDialect" << "WHERE MSG.READFLAG = 0" << "SET READFLAG = 1";
    }
    void dialects()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, unreadTest);
        QFETCH(QString, readSet);
        std::unique_ptr<TKvMessageSQLDialect> d(TKvMessageSQLDialect::Create(name));
        QCOMPARE(QString::fromLatin1(d->metaObject()->className()), className);
        const QStringList unread = d->SqlUnreadedMessages().split(QStringLiteral("\r\n"));
        QVERIFY(unread.contains(unreadTest));
        QCOMPARE(unread.last(), QStringLiteral("ORDER BY MSG.BYDATE"));
        QCOMPARE(d->SqlAllMessages().split(QStringLiteral("\r\n")).last(), QStringLiteral("ORDER BY MSG.BYDATE DESC"));
        QVERIFY(!d->SqlAllMessages().contains(unreadTest.mid(unreadTest.indexOf(QLatin1String("MSG.READFLAG")))));
        QCOMPARE(d->SqlReadMessage().split(QStringLiteral("\r\n")).value(1), readSet);
        QVERIFY(d->SqlReadAllMessages().contains(readSet));
        QVERIFY(d->SqlSendMessage().startsWith(QStringLiteral("INSERT INTO ULVO_MESSAGE (\r\n")));
        QVERIFY(!d->SqlSendMessage().endsWith(QLatin1Char('\n')));
        QVERIFY(d->SqlDeleteMessages().startsWith(QStringLiteral("DELETE FROM ULVO_MESSAGE\r\nWHERE")));
        for (const QString& sql : {d->SqlAllMessages(), d->SqlUnreadedMessages(), d->SqlReadAllMessages(), d->SqlDeleteMessages()})
            for (const char* p : {":AUSERNAME", ":AGROUPNAME", ":ACOMPUTERNAME"})
                QVERIFY2(sql.contains(QLatin1String(p)), p);
    }

    // ---- the store on Firebird ----

    void store_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::newRow("Firebird 3.0") << "Firebird 3.0";
        QTest::newRow("Firebird 2.x") << "Firebird 2.x";
        QTest::newRow("ANSI SQL-89") << "ANSI SQL-89";
    }
    void store()
    {
        KV_REQUIRE_FB_SERVER();
        QFETCH(QString, dialect);
        TMessages m(dialect);
        QVERIFY(m.Unread().isEmpty());
        QVERIFY(m.Adapter.GetUnreadedMessages()->IsEmpty());

        // Three recipients, three rows that differ only in the recipient.
        TKvMessage* msg = m.Message(QStringLiteral("Привет"));
        m.Adapter.SendMessageToUserList(msg, {QStringLiteral("anna"), QStringLiteral("boris"), QStringLiteral("vera")});
        QCOMPARE(msg->Aim, QStringLiteral("vera"));
        const TFbTestDatabase& db = Db(IsBoolean(dialect));
        QCOMPARE(db.Rows(QStringLiteral("SELECT AIM, SENDERNAME, COMPUTER, CODE_AIMTYPE, ATEXT, LINK, REPORT_FILE "
                                        "FROM ULVO_MESSAGE ORDER BY AIM")),
                 (QStringList{QStringLiteral("anna|anna|WS-01|1|Привет|<null>|<null>"),
                              QStringLiteral("boris|anna|WS-01|1|Привет|<null>|<null>"),
                              QStringLiteral("vera|anna|WS-01|1|Привет|<null>|<null>")}));

        // A failure on the third recipient leaves none of the three.
        bool failed = false;
        try {
            m.Adapter.SendMessageToUserList(m.Message(QStringLiteral("lost")),
                                            {QStringLiteral("anna"), QStringLiteral("boris"), QString(100, QLatin1Char('x'))});
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(db.Rows(QStringLiteral("SELECT COUNT(*) FROM ULVO_MESSAGE")), QStringList{QStringLiteral("3")});

        // Unread messages of this user, group and computer, oldest first.
        db.Exec(QStringLiteral("DELETE FROM ULVO_MESSAGE"));
        const QString insert = QStringLiteral("INSERT INTO ULVO_MESSAGE (CODE_IMPORTANCE, CODE_AIMTYPE, CODE_MESSAGETYPE, "
                                              "BYDATE, ATEXT, SENDERNAME, AIM, LINK, REPORT_FILE) VALUES (3, %1, 1, '%2', "
                                              "'%3', 'boris', '%4', %5, %6)");
        db.Exec(insert.arg(1).arg(QStringLiteral("2024-01-15 10:00:02"), QStringLiteral("second"), QStringLiteral("anna"),
                              QStringLiteral("'https://example.org/a'"), QStringLiteral("'/srv/a.pdf'")));
        db.Exec(insert.arg(2).arg(QStringLiteral("2024-01-15 10:00:01"), QStringLiteral("first"), QStringLiteral("Склад"),
                              QStringLiteral("NULL"), QStringLiteral("NULL")));
        db.Exec(insert.arg(3).arg(QStringLiteral("2024-01-15 10:00:03"), QStringLiteral("third"), QStringLiteral("WS-01"),
                              QStringLiteral("NULL"), QStringLiteral("NULL")));
        db.Exec(insert.arg(1).arg(QStringLiteral("2024-01-15 10:00:00"), QStringLiteral("not mine"), QStringLiteral("boris"),
                              QStringLiteral("NULL"), QStringLiteral("NULL")));
        db.Exec(insert.arg(3).arg(QStringLiteral("2024-01-15 10:00:00"), QStringLiteral("other computer"), QStringLiteral("WS-02"),
                              QStringLiteral("NULL"), QStringLiteral("NULL")));
        QCOMPARE(m.Unread(), (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
        TDataSet* unread = m.Adapter.GetUnreadedMessages();
        QCOMPARE(unread->RecNo(), 1);
        unread->Next();
        TKvMessage read;
        TKvCustomMessageAdapter::FillMessageFromDataSet(&read, unread);
        QCOMPARE(read.Link, QStringLiteral("https://example.org/a"));
        QCOMPARE(read.ReportFile, QStringLiteral("/srv/a.pdf"));
        QCOMPARE(read.AimType, QStringLiteral("Пользователь"));
        QCOMPARE(read.Importance, QStringLiteral("Средняя"));
        QCOMPARE(read.MessageType, QStringLiteral("Информация"));
        QVERIFY(!read.ReadFlag);
        unread->First();
        QCOMPARE(unread->FieldByName(QStringLiteral("Link"))->AsString(), QString());

        // Read one: gone from the unread, kept in all with its flag; all newest first.
        m.Adapter.ReadMessage(read.Code_Message);
        QCOMPARE(m.Unread(), (QStringList{QStringLiteral("first"), QStringLiteral("third")}));
        std::unique_ptr<TDataSet> all(m.Adapter.GetAllMessages());
        QCOMPARE(m.Column(all.get(), QStringLiteral("Text")),
                 (QStringList{QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")}));
        all->First();
        QVERIFY(!all->FieldByName(QStringLiteral("ReadFlag"))->AsBoolean());
        all->Next();
        QVERIFY(all->FieldByName(QStringLiteral("ReadFlag"))->AsBoolean());

        // Read all, then delete all: the other recipients' messages stay.
        m.Adapter.ReadAllMessages();
        QVERIFY(m.Unread().isEmpty());
        m.Adapter.DeleteAllMessages();
        QCOMPARE(db.Rows(QStringLiteral("SELECT ATEXT FROM ULVO_MESSAGE ORDER BY ATEXT")),
                 (QStringList{QStringLiteral("not mine"), QStringLiteral("other computer")}));
    }

    // Messages to a group and to a computer reach the workstations that match them.
    void groupsAndComputers()
    {
        KV_REQUIRE_FB_SERVER();
        TMessages sender(QStringLiteral("Firebird 3.0"), QStringLiteral("boris"));
        sender.Adapter.SendMessageToGroupList(sender.Message(QStringLiteral("to the store")),
                                              {QStringLiteral("Склад"), QStringLiteral("Бухгалтерия")});
        sender.Adapter.SendMessageToComputer(sender.Message(QStringLiteral("to WS-01")), QStringLiteral("WS-01"));
        sender.Adapter.SendMessageToComputer(sender.Message(QStringLiteral("to WS-09")), QStringLiteral("WS-09"));
        TKvMessageAdapter reader;
        reader.SetConnectionList(sender.Aliases.get());
        reader.SetConnectionAlias(QStringLiteral("MSG"));
        reader.SetUser(QStringLiteral("anna"));
        reader.SetComputerName(QStringLiteral("WS-01"));
        reader.SetGroup(QStringLiteral("Склад"));
        reader.Prepare();
        reader.CheckUnreadedMessages();
        QStringList texts = sender.Column(reader.GetUnreadedMessages(), QStringLiteral("Text"));
        texts.sort();
        QCOMPARE(texts, (QStringList{QStringLiteral("to WS-01"), QStringLiteral("to the store")}));
        reader.SetGroup(QString());
        reader.CheckUnreadedMessages();
        QCOMPARE(sender.Column(reader.GetUnreadedMessages(), QStringLiteral("Text")), QStringList{QStringLiteral("to WS-01")});

        // A user with several roles reads the messages of each, every message once, oldest first.
        const TFbTestDatabase& db = Db(true);
        db.Exec(QStringLiteral("UPDATE ULVO_MESSAGE SET BYDATE = '2024-01-15 10:00:00' WHERE AIM = 'Бухгалтерия'"));
        db.Exec(QStringLiteral("UPDATE ULVO_MESSAGE SET BYDATE = '2024-01-15 11:00:00' WHERE AIM = 'WS-01'"));
        db.Exec(QStringLiteral("UPDATE ULVO_MESSAGE SET BYDATE = '2024-01-15 12:00:00' WHERE AIM = 'Склад'"));
        reader.SetGroups({QStringLiteral("Склад"), QStringLiteral("Бухгалтерия")});
        QCOMPARE(reader.AdapterImp()->Groups(), (QStringList{QStringLiteral("Склад"), QStringLiteral("Бухгалтерия")}));
        reader.CheckUnreadedMessages();
        TDataSet* unread = reader.GetUnreadedMessages();
        QCOMPARE(sender.Column(unread, QStringLiteral("Aim")),
                 (QStringList{QStringLiteral("Бухгалтерия"), QStringLiteral("WS-01"), QStringLiteral("Склад")}));
        std::unique_ptr<TDataSet> all(reader.GetAllMessages());
        QCOMPARE(sender.Column(all.get(), QStringLiteral("Aim")),
                 (QStringList{QStringLiteral("Склад"), QStringLiteral("WS-01"), QStringLiteral("Бухгалтерия")}));
        reader.ReadAllMessages();
        reader.CheckUnreadedMessages();
        QVERIFY(reader.GetUnreadedMessages()->IsEmpty());
        reader.DeleteAllMessages();
        QCOMPARE(db.Rows(QStringLiteral("SELECT AIM FROM ULVO_MESSAGE")), QStringList{QStringLiteral("WS-09")});
    }

    // The configuration's message settings put the facade and the reader to work after the login.
    void startFromTheConfiguration()
    {
        KV_REQUIRE_FB_SERVER();
        TMessages sender(QStringLiteral("Firebird 3.0"), QStringLiteral("boris"));
        sender.Adapter.SendMessageToGroup(sender.Message(QStringLiteral("to the store")), QStringLiteral("Склад"));
        TKvUlvoApplication app;
        TKvUlvoSecurity security;
        security.SetUserCaption(QStringLiteral("anna"));
        security.RolesAvailable() << QStringLiteral("Склад");
        TKvMessageAdapter adapter;
        TKvMessageReader reader;
        QVERIFY(!KvStartMessages(&adapter, &reader, sender.Aliases.get(), app, security));
        app.MessagePluginType = mptDatabase;
        QVERIFY(!KvStartMessages(&adapter, &reader, sender.Aliases.get(), app, security));
        app.MessageConnectionAlias = QStringLiteral("MSG");
        app.MessageReadPeriod = 1;
        int notices = 0;
        reader.OnNewMessages = [&](QObject*) { ++notices; };
        QVERIFY(KvStartMessages(&adapter, &reader, sender.Aliases.get(), app, security, QStringLiteral("WS-05")));
        QVERIFY(adapter.Prepared());
        QVERIFY(!adapter.AdminMode());
        QCOMPARE(adapter.User(), QStringLiteral("anna"));
        QCOMPARE(adapter.ComputerName(), QStringLiteral("WS-05"));
        QVERIFY(reader.Started());
        Spin(1500);
        QCOMPARE(notices, 1);
        TKvMessageReaderPause pause(&reader);
        QCOMPARE(sender.Column(adapter.GetUnreadedMessages(), QStringLiteral("Text")), QStringList{QStringLiteral("to the store")});
    }

    // Only an administrator sends a shut-down message, and only such a message is obeyed.
    void shutdownMessages()
    {
        KV_REQUIRE_FB_SERVER();
        TMessages m(QStringLiteral("Firebird 3.0"), QStringLiteral("anna"));
        KV_EXPECT_THROW(m.Adapter.SendMessageToUser(m.Message(QStringLiteral("off"), int(TMessageType::mtShutdown)), QStringLiteral("boris")),
                        EKvMessage, QStringLiteral("Сообщение о завершении работы может отправить только администратор"));
        m.Adapter.SetAdminMode(true);
        m.Adapter.SetUser(QStringLiteral("administrator"));
        m.Adapter.SendMessageToUser(m.Message(QStringLiteral("off"), int(TMessageType::mtShutdown)), QStringLiteral("anna"));
        m.Adapter.SetUser(QStringLiteral("anna"));
        m.Adapter.CheckUnreadedMessages();
        TKvMessage got;
        TKvCustomMessageAdapter::FillMessageFromDataSet(&got, m.Adapter.GetUnreadedMessages());
        QVERIFY(KvMayObeyShutdown(got));
        got.Sender = QStringLiteral("anna");
        QVERIFY(!KvMayObeyShutdown(got));
        got.Sender = QStringLiteral("administrator");
        got.Code_MessageType = int(TMessageType::mtInfo);
        QVERIFY(!KvMayObeyShutdown(got));
    }

    // The ADO store over a Jet file (an SQLite database here), statements committed one by one.
    void adoStore()
    {
        TAdoStore store(QStringLiteral("messages.mdb"));
        {
            TQtSqlConnection db(TQtSqlConnection::skSQLite, store.File, true);
            db.Open();
            for (const char* sql :
                 {"CREATE TABLE ULVO_IMPORTANCE (CODE_IMPORTANCE INTEGER PRIMARY KEY, NAME VARCHAR(50))",
                  "CREATE TABLE ULVO_MESSAGETYPE (CODE_MESSAGETYPE INTEGER PRIMARY KEY, NAME VARCHAR(35))",
                  "CREATE TABLE ULVO_AIMTYPE (CODE_AIMTYPE INTEGER PRIMARY KEY, NAME VARCHAR(50))",
                  "CREATE TABLE ULVO_MESSAGE (CODE_MESSAGE INTEGER PRIMARY KEY AUTOINCREMENT, CODE_IMPORTANCE INTEGER, "
                  "CODE_AIMTYPE INTEGER, CODE_MESSAGETYPE INTEGER, BYDATE DATETIME DEFAULT 45306.5, ATEXT VARCHAR(255), "
                  "SENDERNAME VARCHAR(63), COMPUTER VARCHAR(63), AIM VARCHAR(63), READFLAG INTEGER DEFAULT 0, "
                  "REPORT_FILE VARCHAR(255), LINK VARCHAR(255))",
                  "INSERT INTO ULVO_IMPORTANCE VALUES (3, 'Средняя')", "INSERT INTO ULVO_MESSAGETYPE VALUES (1, 'Информация')",
                  "INSERT INTO ULVO_AIMTYPE VALUES (1, 'Пользователь')"})
                db.ExecDirect(QString::fromUtf8(sql));
            db.Close();
        }
        store.Open(QStringLiteral("ANSI SQL-89"));
        TKvMessageAdapter& a = store.Adapter;
        QVERIFY(qobject_cast<TKvADOMessageAdapter*>(a.AdapterImp()));
        TKvMessage* m = a.CreateMessage();
        m->Text = QStringLiteral("Привет");
        m->Code_Importance = 3;
        m->Code_MessageType = 1;
        a.SendMessageToUserList(m, {QStringLiteral("anna"), QStringLiteral("boris")});
        a.CheckUnreadedMessages();
        TDataSet* unread = a.GetUnreadedMessages();
        QCOMPARE(unread->RecordCount(), 1);
        QCOMPARE(unread->FieldByName(QStringLiteral("Text"))->AsString(), QStringLiteral("Привет"));
        QCOMPARE(unread->FieldByName(QStringLiteral("Sender"))->AsString(), QStringLiteral("anna"));
        a.ReadMessage(unread->FieldByName(QStringLiteral("Code_Message"))->AsInteger());
        a.CheckUnreadedMessages();
        QVERIFY(a.GetUnreadedMessages()->IsEmpty());
        a.DeleteAllMessages();
        std::unique_ptr<TDataSet> all(a.GetAllMessages());
        QVERIFY(all->IsEmpty());
        store.Connection.Close();
    }

    // The demo's message store (demo/sql/messages.sql on SQLite): a link and a file name as long as
    // the compose dialog takes come back whole, and the time of sending is the sender's clock, not
    // UTC, also where the two differ.
    void demoStoreKeepsLinksWholeAndLocalTime()
    {
        const QByteArray oldTz = qgetenv("TZ");
        qputenv("TZ", "Asia/Vladivostok"); // ten hours east of UTC all the year
        tzset();
        auto restore = qScopeGuard([&] {
            if (oldTz.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", oldTz);
            tzset();
        });
        TAdoStore store(QStringLiteral("messages.sqlite"));
        QVERIFY(store.OpenDemoStore());
        TKvMessageAdapter& a = store.Adapter;
        TKvMessage* m = a.CreateMessage();
        m->Text = QStringLiteral("Отчёт готов");
        m->Code_Importance = 3;
        m->Code_MessageType = 1;
        const QString link = QStringLiteral("https://example.org/") + QString(220, QLatin1Char('a'));
        const QString report = QStringLiteral("/srv/reports/") + QString(200, QChar(0x0436)) + QStringLiteral(".pdf");
        QCOMPARE(link.size(), 240);
        m->Link = link;
        m->ReportFile = report;
        const TDateTime before = QDateTimeToDateTime(QDateTime::currentDateTime());
        a.SendMessageToUser(m, QStringLiteral("anna"));
        a.CheckUnreadedMessages();
        TDataSet* unread = a.GetUnreadedMessages();
        QCOMPARE(unread->RecordCount(), 1);
        TKvMessage read;
        TKvCustomMessageAdapter::FillMessageFromDataSet(&read, unread);
        QCOMPARE(read.Link, link);
        QCOMPARE(read.ReportFile, report);
        // Sent just now by the local clock (ten hours from UTC): within an hour of it.
        QVERIFY2(qAbs(read.Date - before) < 1.0 / 24, qPrintable(QStringLiteral("%1 / %2").arg(read.Date).arg(before)));
        // A message stored with an empty sender (another program's) is read with the others, not
        // refused with every later one.
        {
            TQtSqlConnection db(TQtSqlConnection::skSQLite, store.File, false);
            db.Open();
            db.ExecDirect(QStringLiteral("INSERT INTO ULVO_MESSAGE (CODE_IMPORTANCE, CODE_AIMTYPE, CODE_MESSAGETYPE, "
                                         "ATEXT, SENDERNAME, AIM) VALUES (3, 1, 1, 'Без отправителя', '', 'anna')"));
            db.Close();
        }
        a.CheckUnreadedMessages();
        unread = a.GetUnreadedMessages();
        QStringList texts;
        for (unread->First(); !unread->Eof(); unread->Next())
            texts << unread->FieldByName(QStringLiteral("Text"))->AsString() + QLatin1Char('|')
                         + unread->FieldByName(QStringLiteral("Sender"))->AsString();
        QCOMPARE(texts, (QStringList{QStringLiteral("Отчёт готов|anna"), QStringLiteral("Без отправителя|")}));
        store.Connection.Close();
    }

    void facadeErrors()
    {
        TKvMessageAdapter a;
        KV_EXPECT_THROW(a.CheckUnreadedMessages(), EKvMessage, KvMessageText::NotPrepared);
        KV_EXPECT_THROW(a.CreateMessage(), EKvMessage, KvMessageText::NotPrepared);
        KV_EXPECT_THROW(a.Prepare(), EKvMessage, KvMessageText::NoFactory);
        QVERIFY(!a.Prepared());
        QObject notAConnection;
        a.SetConnection(&notAConnection);
        KV_EXPECT_THROW(a.Prepare(), EKvMessage, KvMessageText::NoFactory);

        QTemporaryDir dir;
        auto aliases = TKvConnectionListAliases::FromFile(dir.filePath(QStringLiteral("aliases.ini")));
        a.SetConnectionList(aliases.get());
        a.SetConnectionAlias(QStringLiteral("MSG"));
        KV_EXPECT_THROW(a.Prepare(), EKvMessage, QStringLiteral("MessageAdapter error. Connection with alias \"MSG\" not found"));

        TKvIBXMessageAdapter ibx;
        KV_EXPECT_THROW(ibx.SetConnection(&notAConnection), EKvMessage, KvMessageText::InvalidConnection);
    }

    void preparedFacadeKeepsItsConnection()
    {
        KV_REQUIRE_FB_SERVER();
        TMessages m(QStringLiteral("Firebird 2.x"));
        QVERIFY(qobject_cast<TKvIBXMessageAdapter*>(m.Adapter.AdapterImp()));
        QCOMPARE(m.Adapter.AdapterImp()->SqlDialect(), QStringLiteral("Firebird 2.x"));
        KV_EXPECT_THROW(m.Adapter.SetConnection(nullptr), EKvMessage, KvMessageText::ConnectionFixed);
        m.Adapter.Prepare(); // nothing happens
        m.Adapter.SetUser(QStringLiteral("boris"));
        QCOMPARE(m.Adapter.AdapterImp()->User(), QStringLiteral("boris"));
    }

    // ---- the reader ----

    void readerNoticesOncePerPeriodWhileUnread()
    {
        TFakePoll poll;
        poll.Unread = true;
        TKvMessageReader reader;
        reader.SetPoll(&poll);
        reader.SetPeriod(0);
        QCOMPARE(reader.Period(), TKvMessageReader::MinPeriod);
        int notices = 0;
        reader.OnNewMessages = [&](QObject* sender) {
            QCOMPARE(sender, &reader);
            QCOMPARE(QThread::currentThread(), qApp->thread());
            ++notices;
        };
        reader.Start();
        reader.Start();
        Spin(2500);
        QCOMPARE(notices, 2);
        QCOMPARE(poll.Calls.load(), 2);
        poll.Unread = false;
        Spin(1000);
        QCOMPARE(notices, 2);
        QCOMPARE(poll.Calls.load(), 3);
    }

    void readerReportsAFailedPollAndGoesOn()
    {
        TFakePoll poll;
        poll.Fail = true;
        TKvMessageReader reader;
        reader.SetPoll(&poll);
        reader.SetPeriod(1);
        QStringList errors;
        reader.OnPollError = [&](QObject*, const QString& text) { errors << text; };
        reader.Start();
        Spin(2500);
        QCOMPARE(errors, (QStringList{QStringLiteral("database unreachable"), QStringLiteral("database unreachable")}));
        QVERIFY(reader.Started());
    }

    // The store's server restarts: the automatic check tells each failed poll, reconnects on
    // its own once the server answers, and a message sent after the restart arrives.
    void messageAfterAServerRestart()
    {
        KV_REQUIRE_FB_SERVER();
        const QString script = QStringLiteral(KV_FB_SERVER_SCRIPT);
        QProcess start;
        start.start(script, {QStringLiteral("start")});
        QVERIFY(start.waitForFinished(120000));
        QCOMPARE(start.exitCode(), 0);
        // The test's own server stands in for the shared one while the test runs.
        QHash<QByteArray, QByteArray> saved;
        QString instance;
        for (const QString& line : QString::fromLocal8Bit(start.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QString l = line.trimmed().mid(7);
            const int eq = l.indexOf(QLatin1Char('='));
            if (eq <= 0)
                continue;
            const QByteArray name = l.left(eq).toLatin1();
            saved.insert(name, qgetenv(name.constData()));
            qputenv(name.constData(), l.mid(eq + 1).toLocal8Bit());
            if (name == "KV_TEST_FB_INSTANCE")
                instance = l.mid(eq + 1);
        }
        QVERIFY(!instance.isEmpty());
        auto restore = qScopeGuard([&] {
            QProcess::execute(script, {QStringLiteral("stop"), instance});
            for (auto it = saved.cbegin(); it != saved.cend(); ++it)
                qputenv(it.key().constData(), it.value());
        });
        auto db = std::make_unique<TFbTestDatabase>();
        auto dropDb = qScopeGuard([&] {
            QProcess::execute(script, {QStringLiteral("resume"), instance});
            db.reset();
        });
        KvRunFbScript(*db, QStringLiteral("firebird-messages.sql"));
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        KvWriteFbAlias(folder, QStringLiteral("MSG"), *db, QStringLiteral("IBX"), QStringLiteral("Firebird 3.0"));
        auto aliases = TKvConnectionListAliases::FromFile(folder + QStringLiteral("aliases.ini"));
        TKvMessageAdapter adapter;
        adapter.SetConnectionList(aliases.get());
        adapter.SetConnectionAlias(QStringLiteral("msg"));
        adapter.SetUser(QStringLiteral("anna"));
        adapter.SetComputerName(QStringLiteral("WS-01"));
        adapter.Prepare();
        TKvMessageReader reader;
        reader.SetAdapter(&adapter);
        reader.SetPeriod(1);
        QStringList errors;
        int notices = 0;
        reader.OnPollError = [&](QObject*, const QString& text) { errors << text; };
        reader.OnNewMessages = [&](QObject*) { ++notices; };
        reader.Start();
        Spin(1500);
        QVERIFY(errors.isEmpty());

        QCOMPARE(QProcess::execute(script, {QStringLiteral("kill"), instance}), 0);
        Spin(2500);
        QVERIFY2(!errors.isEmpty(), "a failed check is told");
        QVERIFY2(errors.first().contains(QStringLiteral("Соединение с базой данных потеряно")), qPrintable(errors.first()));
        QCOMPARE(QProcess::execute(script, {QStringLiteral("resume"), instance}), 0);
        Spin(1500);
        const int failures = errors.size();

        // Another workstation sends after the restart; the check finds it without a restart.
        {
            auto senderAliases = TKvConnectionListAliases::FromFile(folder + QStringLiteral("aliases.ini"));
            TKvMessageAdapter sender;
            sender.SetConnectionList(senderAliases.get());
            sender.SetConnectionAlias(QStringLiteral("msg"));
            sender.SetUser(QStringLiteral("boris"));
            sender.Prepare();
            TKvMessage* m = sender.CreateMessage();
            m->Text = QStringLiteral("после перезапуска");
            m->Code_Importance = 3;
            m->Code_MessageType = int(TMessageType::mtInfo);
            sender.SendMessageToUser(m, QStringLiteral("anna"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(notices > 0, 5000);
        QCOMPARE(errors.size(), failures);
        TKvMessageReaderPause pause(&reader);
        TDataSet* unread = adapter.GetUnreadedMessages();
        QVERIFY(unread && !unread->IsEmpty());
        QCOMPARE(unread->FieldByName(QStringLiteral("Text"))->AsString(), QStringLiteral("после перезапуска"));
    }

    void suspendedReaderDoesNotPoll()
    {
        TFakePoll poll;
        TKvMessageReader reader;
        reader.SetPoll(&poll);
        reader.SetPeriod(1);
        reader.Suspend(); // no thread yet: nothing
        reader.Resume();
        reader.Start();
        {
            TKvMessageReaderPause pause(&reader);
            Spin(1500);
            QCOMPARE(poll.Calls.load(), 0);
        }
        Spin(300);
        QCOMPARE(poll.Calls.load(), 1);
    }

    void destroyingTheReaderDoesNotWait_data()
    {
        QTest::addColumn<bool>("handOver");
        QTest::newRow("while it waits") << false;
        QTest::newRow("while a notice is pending") << true;
    }
    void destroyingTheReaderDoesNotWait()
    {
        QFETCH(bool, handOver);
        TFakePoll poll;
        poll.Unread = true;
        // Waiting for the reader's period (an hour while it waits) or for the interface thread,
        // which is this one, would never end: the destructor returns only if it waits for neither.
        auto* reader = new TKvMessageReader();
        reader->SetPoll(&poll);
        reader->SetPeriod(handOver ? 1 : 3600);
        int notices = 0;
        reader->OnNewMessages = [&](QObject*) { ++notices; };
        reader->Start();
        if (handOver) {
            // The poll runs after a period and then waits for the interface thread (no events
            // are processed here, so the notice stays pending).
            for (int i = 0; i < 600 && poll.Calls.load() < 1; ++i)
                QThread::msleep(100);
            QCOMPARE(poll.Calls.load(), 1);
        } else {
            QThread::msleep(100);
        }
        delete reader;
        Spin(50);
        QCOMPARE(notices, 0);
    }

    static void SendToAnna(TKvMessageAdapter& AAdapter, const QString& AText)
    {
        TKvMessage* m = AAdapter.CreateMessage();
        m->Text = AText;
        m->Code_Importance = 3;
        m->Code_MessageType = 1;
        AAdapter.SendMessageToUser(m, QStringLiteral("anna"));
    }

    // The reader as the program runs it, on the facade of a message store: the check runs on the
    // interface thread, where a notice's handler reads the facade; an interface thread kept busy
    // over several periods gets one check afterwards, not one for every period it missed; a
    // message read ends the notices; a reader destroyed while its check waits for the interface
    // thread ends without it.
    void readerOnTheFacade()
    {
        TAdoStore store(QStringLiteral("messages.sqlite"));
        QVERIFY(store.OpenDemoStore());
        TKvMessageAdapter& a = store.Adapter;
        SendToAnna(a, QStringLiteral("Склад закрыт"));

        auto* reader = new TKvMessageReader();
        reader->SetAdapter(&a);
        reader->SetPeriod(1);
        int notices = 0;
        QStringList read;
        reader->OnNewMessages = [&](QObject*) {
            QCOMPARE(QThread::currentThread(), qApp->thread());
            ++notices;
            TDataSet* unread = a.GetUnreadedMessages();
            read << unread->FieldByName(QStringLiteral("Text"))->AsString();
        };
        reader->Start();
        QTRY_VERIFY_WITH_TIMEOUT(notices > 0, 10000);
        QCOMPARE(read.first(), QStringLiteral("Склад закрыт"));

        // The interface thread busy for four periods (a long statement of the server's).
        QThread::sleep(4);
        const int before = notices;
        QCoreApplication::processEvents();
        QVERIFY2(notices - before <= 1, qPrintable(QString::number(notices - before)));

        {
            TKvMessageReaderPause pause(reader);
            a.ReadAllMessages();
        }
        QCoreApplication::processEvents();
        const int afterRead = notices;
        const int polls = reader->PollCount();
        QTRY_VERIFY_WITH_TIMEOUT(reader->PollCount() >= polls + 2, 10000);
        QCoreApplication::processEvents();
        QCOMPARE(notices, afterRead);

        // A new message; the check comes and waits for this thread, which is not listening.
        SendToAnna(a, QStringLiteral("Склад открыт"));
        const int waiting = reader->PollCount();
        for (int i = 0; i < 600 && reader->PollCount() <= waiting; ++i)
            QThread::msleep(50);
        QVERIFY(reader->PollCount() > waiting);
        delete reader;
        QCoreApplication::processEvents();
        QCOMPARE(notices, afterRead);
        store.Connection.Close();
    }

    // The message store locked by another program (a second connection holding BEGIN EXCLUSIVE on
    // its file): the poll waits for the lock on its own thread, and the interface thread goes on
    // with its events meanwhile (its timer fires while the poll is inside the store); the failed
    // poll is told on the interface thread, and once the store is free the next poll tells the
    // message, one notice at a time.
    void pollWaitsOnItsOwnThread()
    {
        TAdoStore store(QStringLiteral("messages.sqlite"));
        QVERIFY(store.OpenDemoStore());
        TKvMessageAdapter& a = store.Adapter;
        SendToAnna(a, QStringLiteral("Склад закрыт"));

        TQtSqlConnection other(TQtSqlConnection::skSQLite, store.File, false);
        other.Open();
        other.ExecDirect(QStringLiteral("BEGIN EXCLUSIVE"));
        auto* reader = new TKvMessageReader();
        reader->SetAdapter(&a);
        reader->SetPeriod(1);
        QStringList errors, read;
        int notices = 0;
        reader->OnPollError = [&](QObject*, const QString& AMessage) {
            QCOMPARE(QThread::currentThread(), qApp->thread());
            errors << AMessage;
        };
        reader->OnNewMessages = [&](QObject*) {
            QCOMPARE(QThread::currentThread(), qApp->thread());
            ++notices;
            read << a.GetUnreadedMessages()->FieldByName(QStringLiteral("Text"))->AsString();
        };
        int ticksWhilePolling = 0;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (reader->Polling())
                ++ticksWhilePolling;
        });
        timer.start();
        reader->Start();
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 60000);
        QVERIFY2(ticksWhilePolling > 0, "the interface thread handled no event while the poll waited for the store");
        QCOMPARE(notices, 0);
        other.ExecDirect(QStringLiteral("ROLLBACK"));
        QTRY_VERIFY_WITH_TIMEOUT(notices > 0, 60000);
        QCOMPARE(read.first(), QStringLiteral("Склад закрыт"));
        delete reader;
        other.Close();
        store.Connection.Close();
    }

    // ---- dialogs ----

    void composeDialog_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("types");
        QTest::newRow("administrator") << true << 5;
        QTest::newRow("user") << false << 4;
    }
    void composeDialog()
    {
        QFETCH(bool, admin);
        QFETCH(int, types);
        TfrmKvMessageSender dlg;
        dlg.UserList() << QStringLiteral("anna") << QStringLiteral("boris");
        dlg.GroupList() << QStringLiteral("Склад");
        dlg.ComputerList() << QStringLiteral("localhost");
        dlg.SetAdminMode(admin);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* aimType = KvChild<QComboBox>(&dlg, "cbxAimType");
        auto* aim = KvChild<QComboBox>(&dlg, "cbxAim");
        auto* sendAll = KvChild<QCheckBox>(&dlg, "chkSendAll");
        auto* text = KvChild<QPlainTextEdit>(&dlg, "mmMessage");
        auto* messageType = KvChild<QComboBox>(&dlg, "cbxMessageType");
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Отправка сообщений"));
        QCOMPARE(messageType->count(), types);
        QCOMPARE(messageType->itemText(types - 1), admin ? QStringLiteral("Завершить работу") : QStringLiteral("Ошибка"));
        QCOMPARE(dlg.Important(), 3);
        QCOMPARE(aim->count(), 2);
        aim->setEditText(QStringLiteral("boris"));
        aimType->setCurrentIndex(1);
        QCOMPARE(dlg.AimType(), 2);
        QCOMPARE(dlg.Aim(), QString());
        QCOMPARE(aim->itemText(0), QStringLiteral("Склад"));
        QTest::keyClicks(aim->lineEdit(), QStringLiteral("Shop"));
        QCOMPARE(dlg.Aim(), QStringLiteral("Shop"));
        sendAll->click();
        QVERIFY(!aim->isEnabled());
        QCOMPARE(dlg.Aim(), QString());
        QVERIFY(dlg.SendAllFlag());
        sendAll->click();
        QVERIFY(aim->isEnabled());
        text->setPlainText(QStringLiteral("Строка 1\nСтрока 2"));
        QCOMPARE(dlg.MessageText(), QStringLiteral("Строка 1\r\nСтрока 2\r\n"));
        // Typed, with Enter after each line: the same two lines, no empty third one.
        text->clear();
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("Line 1"));
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, QStringLiteral("Line 2"));
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(dlg.MessageText(), QStringLiteral("Line 1\r\nLine 2\r\n"));
        text->setPlainText(QString(300, QLatin1Char('a')));
        QCOMPARE(text->toPlainText().size(), 255);
        // Tab in the message goes on to the link, as in the other fields, and leaves the text as
        // it was.
        text->setPlainText(QStringLiteral("Текст"));
        text->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), KvChild<QLineEdit>(&dlg, "edtLink"));
        QCOMPARE(text->toPlainText(), QStringLiteral("Текст"));
        messageType->setCurrentIndex(types - 1);
        QCOMPARE(dlg.MessageType(), types);
        QCOMPARE(KvChild<QLineEdit>(&dlg, "edtLink")->maxLength(), 240);
        aim->setEditText(QStringLiteral("Shop"));
        KvChild<QPushButton>(&dlg, "btnOk")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));

        TfrmKvMessageSender esc;
        esc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&esc));
        auto* escText = KvChild<QPlainTextEdit>(&esc, "mmMessage");
        escText->setFocus();
        QTest::keyClick(escText, Qt::Key_Escape);
        QCOMPARE(esc.result(), int(QDialog::Rejected));
        QVERIFY(!esc.isVisible());
    }

    // Both dialogs have a fixed border: the window asks the window manager for one size, the
    // dialog's own, and its fields fit it.
    void dialogsKeepTheirSize_data()
    {
        QTest::addColumn<bool>("compose");
        QTest::addColumn<QSize>("size");
        QTest::newRow("compose") << true << QSize(415, 369);
        QTest::newRow("read") << false << QSize(401, 297);
    }
    void dialogsKeepTheirSize()
    {
        QFETCH(bool, compose);
        QFETCH(QSize, size);
        std::unique_ptr<QDialog> dlg;
        if (compose)
            dlg = std::make_unique<TfrmKvMessageSender>();
        else
            dlg = std::make_unique<TfrmKvReadMessage>();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        QCOMPARE(dlg->size(), size);
        QCOMPARE(dlg->windowHandle()->minimumSize(), size);
        QCOMPARE(dlg->windowHandle()->maximumSize(), size);
        const QSize needed = dlg->layout()->minimumSize();
        QVERIFY2(needed.width() <= size.width() && needed.height() <= size.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(needed.width()).arg(needed.height())));
    }

    void readDialog()
    {
        KV_REQUIRE_FB_SERVER();
        TMessages m(QStringLiteral("Firebird 3.0"));
        const TFbTestDatabase& db = Db(true);
        for (int i = 1; i <= 5; ++i)
            db.Exec(QStringLiteral("INSERT INTO ULVO_MESSAGE (CODE_IMPORTANCE, CODE_AIMTYPE, CODE_MESSAGETYPE, BYDATE, ATEXT, "
                                   "SENDERNAME, AIM, LINK, REPORT_FILE) VALUES (3, 1, 1, '2024-01-15 10:00:0%1', 'm%1', 'boris', "
                                   "'anna', %2, %3)")
                        .arg(i)
                        .arg(i == 3 ? QStringLiteral("' https://example.org/x '") : QStringLiteral("NULL"),
                             i == 3 ? QStringLiteral("'/srv/r.pdf'") : QStringLiteral("NULL")));
        m.Adapter.CheckUnreadedMessages();
        TDataSet* unread = m.Adapter.GetUnreadedMessages();
        unread->SetRecNo(3);
        TTestShell shell;
        TfrmKvReadMessage dlg;
        dlg.SetMessageAdapter(&m.Adapter);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* text = KvChild<QPlainTextEdit>(&dlg, "mmMessage");
        auto* link = KvChild<QLabel>(&dlg, "lblLink");
        auto* read = KvChild<QCheckBox>(&dlg, "cbxReadMessage");
        auto* prior = KvChild<QPushButton>(&dlg, "btnPrior");
        auto* next = KvChild<QPushButton>(&dlg, "btnNext");
        auto* detail = KvChild<QPushButton>(&dlg, "btnDetail");
        QCOMPARE(text->toPlainText(), QStringLiteral("m3"));
        QCOMPARE(link->text(), QStringLiteral("https://example.org/x"));
        QVERIFY(!prior->isEnabled());
        QVERIFY(next->isEnabled());
        QVERIFY(detail->isEnabled());
        QTest::mouseClick(link, Qt::LeftButton);
        detail->click();
        QCOMPARE(shell.Calls, (QStringList{QStringLiteral("url: https://example.org/x"), QStringLiteral("document: /srv/r.pdf")}));

        read->click();
        QVERIFY(!read->isEnabled());
        QCOMPARE(db.Rows(QStringLiteral("SELECT ATEXT FROM ULVO_MESSAGE WHERE READFLAG")), QStringList{QStringLiteral("m3")});

        next->click();
        QCOMPARE(text->toPlainText(), QStringLiteral("m4"));
        QVERIFY(prior->isEnabled());
        QVERIFY(!detail->isEnabled());
        QVERIFY(link->text().isEmpty());
        QVERIFY(!read->isChecked());
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(shell.Calls.size(), 2);
        next->click();
        QVERIFY(!next->isEnabled());
        prior->click();
        prior->click();
        QCOMPARE(text->toPlainText(), QStringLiteral("m3"));
        QVERIFY(read->isChecked());
        QVERIFY(!read->isEnabled());
        // A link or a report the desktop cannot open gives no message; the dialog stays as it was.
        {
            TTestDialogService dialogs;
            shell.OpenFailure = QStringLiteral("Нет программы для файла");
            detail->click();
            QTest::mouseClick(link, Qt::LeftButton);
            QCOMPARE(dialogs.Shown(), QStringList());
            QVERIFY(dlg.isVisible());
            QCOMPARE(text->toPlainText(), QStringLiteral("m3"));
            shell.OpenFailure.clear();
        }
        KvChild<QPushButton>(&dlg, "btnClose")->click();
        QVERIFY(!dlg.isVisible());
    }
};

QTEST_MAIN(TestKvMessages)
#include "tst_kvmessages.moc"
