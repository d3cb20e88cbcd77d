// The info panel at the bottom of the main window: its settings section, the shown variables, the
// window tabs and admin mode; the internal messages over a message store in an SQLite file (the
// list, the shut-down message, every command with the reader held back, and their errors); and
// in the running program: the panel loaded at start-up, the profile switch, a variable changed
// from the menu, the admin window saving the layout, the hints and the message reader.
#include "PlatformFixture.h"
#include "ErrorWindowText.h"
#include "DialogKeys.h"

#include "Common/KvEnvironment.h"
#include "Common/KvMessage.h"
#include "Common/KvMessageAdapter.h"
#include "Common/KvMessageDialogs.h"
#include "Common/KvMessageReader.h"
#include "Platform/AdminWindow.h"
#include "Platform/GridForm.h"
#include "reports/KvDBGrid.h"
#include "Platform/KvEnvironmentPanel.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "foundation/search/KvChooseMultiString.h"
#include "foundation/KvIniFile.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/core/Application.h"

#include <QAction>
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

const QString kNoConnection = QStringLiteral("Не настроено соединение с базой данных сообщений");

const char* const kStoreDdl[] = {
    "CREATE TABLE ULVO_IMPORTANCE (CODE_IMPORTANCE INTEGER PRIMARY KEY, NAME VARCHAR(50))",
    "CREATE TABLE ULVO_MESSAGETYPE (CODE_MESSAGETYPE INTEGER PRIMARY KEY, NAME VARCHAR(35))",
    "CREATE TABLE ULVO_AIMTYPE (CODE_AIMTYPE INTEGER PRIMARY KEY, NAME VARCHAR(50))",
    "CREATE TABLE ULVO_MESSAGE (CODE_MESSAGE INTEGER PRIMARY KEY AUTOINCREMENT, CODE_IMPORTANCE INTEGER, "
    "CODE_AIMTYPE INTEGER, CODE_MESSAGETYPE INTEGER, BYDATE DATETIME DEFAULT 45306.5, ATEXT VARCHAR(255), "
    "SENDERNAME VARCHAR(63), COMPUTER VARCHAR(63), AIM VARCHAR(63), READFLAG INTEGER DEFAULT 0, "
    "REPORT_FILE VARCHAR(255), LINK VARCHAR(255))",
    "INSERT INTO ULVO_IMPORTANCE VALUES (3, 'Средняя')",
    "INSERT INTO ULVO_MESSAGETYPE VALUES (1, 'Информация')",
    "INSERT INTO ULVO_MESSAGETYPE VALUES (5, 'Завершить работу')",
    "INSERT INTO ULVO_AIMTYPE VALUES (1, 'Пользователь')",
    "INSERT INTO ULVO_AIMTYPE VALUES (2, 'Группа')",
    "INSERT INTO ULVO_AIMTYPE VALUES (3, 'Компьютер')"};

// Runs statements on an SQLite file and reads single-column rows back.
class TSqlite {
public:
    explicit TSqlite(const QString& AFile) : FFile(AFile) {}
    void Exec(const QString& ASql)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("envpanel"));
            db.setDatabaseName(FFile);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY2(q.exec(ASql), qPrintable(ASql));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("envpanel"));
    }
    QStringList Rows(const QString& ASql)
    {
        QStringList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("envpanel"));
            db.setDatabaseName(FFile);
            if (!db.open())
                return rows;
            QSqlQuery q(db);
            if (q.exec(ASql))
                while (q.next())
                    rows << q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("envpanel"));
        return rows;
    }

private:
    QString FFile;
};

// A message store in an SQLite file reached as a Jet database, the user's prepared facade and a
// reader over it (not started unless a test starts it).
struct TStore {
    QTemporaryDir Dir;
    QString File;
    std::unique_ptr<TSqlite> Sql;
    std::unique_ptr<TADOConnection> Connection;
    std::unique_ptr<TKvMessageAdapter> Adapter;
    std::unique_ptr<TKvMessageReader> Reader;

    explicit TStore(const QString& AUser = QStringLiteral("anna"))
    {
        File = Dir.filePath(QStringLiteral("messages.mdb"));
        Sql = std::make_unique<TSqlite>(File);
        for (const char* sql : kStoreDdl)
            Sql->Exec(QString::fromUtf8(sql));
        Connection = std::make_unique<TADOConnection>();
        Connection->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + File);
        Connection->Open();
        Adapter = MakeAdapter(AUser);
        Adapter->SetConnectionAlias(QStringLiteral("MSG"));
        Reader = std::make_unique<TKvMessageReader>();
        Reader->SetAdapter(Adapter.get());
    }
    ~TStore()
    {
        Reader.reset();
        Adapter.reset();
        Connection->Close();
    }
    std::unique_ptr<TKvMessageAdapter> MakeAdapter(const QString& AUser)
    {
        auto a = std::make_unique<TKvMessageAdapter>();
        a->SetConnection(Connection.get());
        a->SetSqlDialect(QStringLiteral("ANSI SQL-89"));
        a->SetUser(AUser);
        a->SetComputerName(QStringLiteral("WS-01"));
        a->SetGroup(QStringLiteral("Склад"));
        a->SetAdminMode(AUser == QLatin1String("administrator"));
        a->Prepare();
        return a;
    }
    // A message from AFrom to the user ATo.
    void Send(const QString& AFrom, const QString& ATo, const QString& AText, TMessageType AType = TMessageType::mtInfo)
    {
        std::unique_ptr<TKvMessageAdapter> a = MakeAdapter(AFrom);
        TKvMessage* m = a->CreateMessage();
        m->Text = AText;
        m->Code_Importance = 3;
        m->Code_MessageType = int(AType);
        a->SendMessageToUser(m, ATo);
    }
    // The texts of the stored messages to AAim with their read flags ("text:0").
    QStringList Stored(const QString& AAim = QStringLiteral("anna"))
    {
        return Sql->Rows(QStringLiteral("SELECT ATEXT || ':' || READFLAG FROM ULVO_MESSAGE WHERE AIM = '%1' "
                                        "ORDER BY CODE_MESSAGE").arg(AAim));
    }
};

QStringList Lines(const QListWidget* AList)
{
    QStringList result;
    for (int i = 0; i < AList->count(); ++i)
        result << AList->item(i)->text();
    return result;
}

// The shown buttons of the messages column as the eye reads them: row by row, left to right.
QStringList MessageButtons(QWidget* APanel)
{
    QCoreApplication::processEvents();
    QList<QToolButton*> shown;
    for (QToolButton* b : KvChild<QWidget>(APanel, "pnlMessages")->findChildren<QToolButton*>())
        if (b->isVisibleTo(APanel))
            shown << b;
    std::sort(shown.begin(), shown.end(), [APanel](QToolButton* a, QToolButton* b) {
        const QPoint pa = a->mapTo(APanel, QPoint()), pb = b->mapTo(APanel, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList names;
    for (QToolButton* b : shown)
        names << b->objectName();
    return names;
}

// The list lines without their date prefix (which is checked once).
QStringList Texts(const QListWidget* AList)
{
    QStringList result;
    for (QString line : Lines(AList))
        result << line.remove(QRegularExpression(QStringLiteral("^\\[[^\\]]*\\] ")));
    return result;
}

void Select(TKvEnvironmentPanel& APanel, int ARow)
{
    KvChild<QListWidget>(&APanel, "Messages")->setCurrentRow(ARow);
    if (ARow >= 0)
        KvChild<QListWidget>(&APanel, "Messages")->item(ARow)->setSelected(true);
}

QAction* GridCommand(TKvDBGrid* AGrid, const QString& ACaption)
{
    for (int i = 0; i < AGrid->Bill.Count(); ++i)
        if (AGrid->Bill.Items(i)->Caption == ACaption)
            return AGrid->Bill.Items(i)->Action;
    return nullptr;
}

void Spin(int AMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < AMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A poll that only counts, for watching when the reader polls.
class TCountingPoll : public IKvMessagePoll {
public:
    std::atomic<int> Calls{0};
    bool PollUnread() override
    {
        ++Calls;
        return false;
    }
};

QAction* MenuAction(QMenuBar* ABar, const QString& AGroup, const QString& AItem)
{
    for (QAction* top : ABar->actions())
        if (top->text() == AGroup && top->menu())
            for (QAction* a : top->menu()->actions())
                if (a->text() == AItem)
                    return a;
    return nullptr;
}

} // namespace

class TestEnvPanel : public QObject {
    Q_OBJECT

private slots:
    // ---- settings, variables, tabs, admin mode ----

    void settingsSection_data()
    {
        QTest::addColumn<QString>("section"); // lines of the section; empty: no file
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("sizes"); // height, messages width, variables width
        QTest::newRow("no file") << QString() << QStringList() << QList<int>{70, 250, 250};
        QTest::newRow("all keys") << QStringLiteral("PANEL_VARNAME_Lines=2\nPANEL_VARNAME_Line_0=РЕГИОН\n"
                                                    "PANEL_VARNAME_Line_1=ГОД\nPANEL_HEIGHT=90\n"
                                                    "PANEL_MESSAGES_WIDTH=120\nPANEL_VARIABLES_WIDTH=180\n")
                                  << QStringList{"РЕГИОН", "ГОД"} << QList<int>{90, 120, 180};
        QTest::newRow("names only") << QStringLiteral("PANEL_VARNAME_Lines=1\nPANEL_VARNAME_Line_0=ГОД\n")
                                    << QStringList{"ГОД"} << QList<int>{70, 250, 250};
    }
    void settingsSection()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, sizes);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("remote.ini"));
        if (!section.isEmpty()) {
            TConfigFolderBuilder cfg(dir.path() + QLatin1Char('/'));
            TConfigFile& f = cfg.File(QStringLiteral("remote.ini"));
            f.Section(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG")).Key(QStringLiteral("AUTHORIZATION_PROGRAMM_TITLE"), QStringLiteral("Учёт"));
            f.Section(QStringLiteral("ENVIRONMENT_PANEL"));
            for (const QString& line : section.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                f.Key(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
            cfg.Write();
        }
        TKvEnvironmentPanel panel;
        panel.SetVariableNames({QStringLiteral("СТАРОЕ")});
        panel.LoadFromFile(file, QStringLiteral("ENVIRONMENT_PANEL"));
        QCOMPARE(panel.VariableNames(), section.isEmpty() ? QStringList{"СТАРОЕ"} : names);
        QCOMPARE((QList<int>{panel.PanelHeight(), panel.MessagesWidth(), panel.VariablesWidth()}), sizes);

        // Written back into the file and read by another panel; the file's other sections stay.
        panel.SetVariableNames(names);
        panel.SaveToFile(file, QStringLiteral("ENVIRONMENT_PANEL"));
        TKvEnvironmentPanel again;
        again.LoadFromFile(file, QStringLiteral("ENVIRONMENT_PANEL"));
        QCOMPARE(again.VariableNames(), names);
        QCOMPARE((QList<int>{again.PanelHeight(), again.MessagesWidth(), again.VariablesWidth()}), sizes);
        if (!section.isEmpty()) {
            TKvIniFile ini(file);
            QCOMPARE(ini.ReadString(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("AUTHORIZATION_PROGRAMM_TITLE"), QString()),
                     QStringLiteral("Учёт"));
        }
    }

    void showsTheChosenVariables()
    {
        TKvEnvironment env;
        env.Variables().AddVariable(QStringLiteral("ГОД"), QString(), QString(), QStringLiteral("2024"), QString(), QString(), true);
        env.Variables().AddVariable(QStringLiteral("РЕГИОН"), QString(), QString(), QStringLiteral("Север"), QString(), QString(), true);
        TKvEnvironmentPanel panel;
        panel.SetEnvironment(&env);
        panel.SetVariableNames({QStringLiteral("РЕГИОН"), QStringLiteral("ГОД")});
        panel.ShowVariables();
        QCOMPARE(Lines(KvChild<QListWidget>(&panel, "Variables")), QStringList({"Север", "2024"}));
        env.Variables().VariableByName(QStringLiteral("ГОД"))->VarValue = QStringLiteral("2025");
        panel.ShowVariables();
        QCOMPARE(Lines(KvChild<QListWidget>(&panel, "Variables")), QStringList({"Север", "2025"}));
        // A chosen name that is no variable.
        panel.SetVariableNames({QStringLiteral("ГОД"), QStringLiteral("НЕТ")});
        KV_EXPECT_THROW(panel.ShowVariables(), EKvEnvironmentError, QStringLiteral("Переменная не найдена НЕТ"));
        // An environment that is gone is forgotten.
        {
            auto gone = std::make_unique<TKvEnvironment>();
            panel.SetEnvironment(gone.get());
        }
        QVERIFY(!panel.Environment());
        panel.ShowVariables();
        QVERIFY(Lines(KvChild<QListWidget>(&panel, "Variables")).isEmpty());
    }

    void tabsByCaption()
    {
        TKvEnvironmentPanel panel;
        QStringList shown;
        panel.OnShowWindow = [&shown](const QString& c) { shown << c; };
        QObject w1, w2, w3;
        QVERIFY(panel.AddUniqueTab(QStringLiteral("Клиенты"), &w1));
        QVERIFY(panel.AddUniqueTab(QStringLiteral("Заказы"), &w2));
        // The same caption again: one tab, selected.
        panel.SelectTab(QStringLiteral("Клиенты"));
        QVERIFY(!panel.AddUniqueTab(QStringLiteral("Заказы"), &w3));
        QCOMPARE(panel.TabCaptions(), QStringList({"Клиенты", "Заказы"}));
        QCOMPARE(panel.CurrentTab(), QStringLiteral("Заказы"));
        QCOMPARE(panel.TabWindow(1), &w2);
        panel.SelectTab(QStringLiteral("нет такой"));
        QCOMPARE(panel.CurrentTab(), QStringLiteral("Заказы"));
        // Only the user's choice asks for a window.
        QVERIFY(shown.isEmpty());
        KvChild<QTabBar>(&panel, "TabSet")->setCurrentIndex(0);
        QCOMPARE(shown, QStringList({"Клиенты"}));
        // Closing one of two windows of a caption removes the tab.
        panel.DeleteUniqueTab(QStringLiteral("Заказы"));
        panel.DeleteUniqueTab(QStringLiteral("нет такой"));
        QCOMPARE(panel.TabCaptions(), QStringList({"Клиенты"}));
        QCOMPARE(panel.TabWindow(0), &w1);
        QCOMPARE(shown, QStringList({"Клиенты"}));
    }

    void adminModeAndLayoutChanges()
    {
        QWidget host;
        auto* panel = new TKvEnvironmentPanel(&host);
        host.resize(900, 200);
        host.show();
        // User mode: no splitters, no chooser column, and nothing counts as a change.
        QVERIFY(!KvChild<TKvPanelSplitter>(panel, "MessagesSplitter")->isVisibleTo(&host));
        QVERIFY(!KvChild<TKvPanelSplitter>(panel, "VariablesSplitter")->isVisibleTo(&host));
        QVERIFY(!KvChild<QWidget>(panel, "VariablesButtons")->isVisibleTo(&host));
        QVERIFY(!KvChild<QToolButton>(panel, "btnAll")->isVisibleTo(&host));
        panel->SetPanelHeight(100);
        QCoreApplication::processEvents();
        KvChild<TKvPanelSplitter>(panel, "MessagesSplitter")->MoveBy(30);
        QVERIFY(!panel->PanelChanged());

        QCOMPARE(MessageButtons(panel), QStringList({"btnSend", "btnDelete", "btnRefresh", "btnClear"}));
        panel->SetAdminMessages(true);
        QVERIFY(KvChild<QToolButton>(panel, "btnAll")->isVisibleTo(&host));
        // The administrator's "all messages" button stands fourth in the column.
        QCOMPARE(MessageButtons(panel), QStringList({"btnSend", "btnDelete", "btnRefresh", "btnAll", "btnClear"}));
        panel->SetAdminMode(true);
        QVERIFY(KvChild<TKvPanelSplitter>(panel, "MessagesSplitter")->isVisibleTo(&host));
        QVERIFY(KvChild<TKvPanelSplitter>(panel, "VariablesSplitter")->isVisibleTo(&host));
        QVERIFY(KvChild<QWidget>(panel, "VariablesButtons")->isVisibleTo(&host));
        const int width = panel->VariablesWidth();
        KvChild<TKvPanelSplitter>(panel, "VariablesSplitter")->MoveBy(-30);
        QVERIFY(panel->PanelChanged());
        QCOMPARE(panel->VariablesWidth(), width - 30);
        // A list never gets narrower than its minimum.
        KvChild<TKvPanelSplitter>(panel, "VariablesSplitter")->MoveBy(-1000);
        QCOMPARE(panel->VariablesWidth(), 40 + TKvEnvironmentPanel::ButtonColumnWidth);
        panel->SetPanelChanged(false);
        panel->SetPanelHeight(120);
        QCoreApplication::processEvents();
        QVERIFY(panel->PanelChanged());
        panel->SetAdminMode(false);
        QVERIFY(!KvChild<TKvPanelSplitter>(panel, "MessagesSplitter")->isVisibleTo(&host));
    }

    void chooseVariables()
    {
        TKvEnvironment env;
        for (const char* name : {"А", "Б", "В"})
            env.Variables().AddVariable(QString::fromUtf8(name), QString(), QString(), QString::fromUtf8(name) + QStringLiteral("1"),
                                        QString(), QString(), true);
        TKvEnvironmentPanel panel;
        panel.SetEnvironment(&env);
        panel.SetVariableNames({QStringLiteral("Б")});
        TTestDialogService dialogs;
        // Outside admin mode nothing opens.
        panel.ChooseVariables();
        panel.SetAdminMode(true);
        dialogs.ExpectModal(QStringLiteral("KvMultiStringDialog"), [](QDialog*) { return int(mrCancel); });
        panel.ChooseVariables();
        QCOMPARE(panel.VariableNames(), QStringList({"Б"}));
        QVERIFY(!panel.PanelChanged());
        QStringList offered;
        QString caption;
        dialogs.ExpectModal(QStringLiteral("KvMultiStringDialog"), [&](QDialog* d) {
            auto* dialog = static_cast<TKvMultiStringDialog*>(d);
            auto* available = KvChild<QListWidget>(d, "lbxFrom");
            caption = dialog->windowTitle();
            for (int i = 0; i < available->count(); ++i)
                offered << available->item(i)->text();
            available->setCurrentRow(available->count() - 1);
            dialog->MoveRight();
            return int(mrOk);
        });
        panel.ChooseVariables();
        dialogs.VerifyAllUsed();
        QCOMPARE(caption, QStringLiteral("Выбор списка"));
        QCOMPARE(offered, QStringList({"А", "В"}));
        QCOMPARE(panel.VariableNames(), QStringList({"Б", "В"}));
        QVERIFY(panel.PanelChanged());
        QCOMPARE(Lines(KvChild<QListWidget>(&panel, "Variables")), QStringList({"Б1", "В1"}));
    }

    // ---- messages ----

    void listsUnreadMessages()
    {
        TStore store;
        store.Send(QStringLiteral("boris"), QStringLiteral("anna"), QStringLiteral("  Отчёт готов  \r\nвторая строка\r\n"));
        store.Send(QStringLiteral("boris"), QStringLiteral("anna"), QStringLiteral("Привет"));
        store.Send(QStringLiteral("boris"), QStringLiteral("vera"), QStringLiteral("не ей"));
        TKvEnvironmentPanel panel;
        panel.SetMessageReader(store.Reader.get());
        QCOMPARE(panel.MessageAdapter(), store.Adapter.get());
        auto* messages = KvChild<QListWidget>(&panel, "Messages");
        auto* hint = KvChild<QPlainTextEdit>(&panel, "HintIfo");
        // The reader's notice fills the list.
        store.Adapter->CheckUnreadedMessages();
        store.Reader->DoNewMessages();
        QCOMPARE(Texts(messages), QStringList({"Отчёт готов", "Привет"}));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\[\\d\\d\\.\\d\\d\\.\\d{4}\\] Привет$")).match(Lines(messages)[1]).hasMatch(),
                 qPrintable(Lines(messages)[1]));
        QCOMPARE(panel.MessageCount(), 2);
        // A click shows the whole text; no selection empties the memo.
        Select(panel, 0);
        panel.RunMessageClick();
        QCOMPARE(hint->toPlainText(), QStringLiteral("  Отчёт готов  \nвторая строка\n"));
        messages->clearSelection();
        panel.RunMessageClick();
        QCOMPARE(hint->toPlainText(), QString());
        // A reader set later replaces the notice of the one before.
        TKvMessageReader other;
        panel.SetMessageReader(&other);
        QVERIFY(!store.Reader->OnNewMessages);
    }

    void shutdownMessage_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("obeyed");
        QTest::newRow("from the administrator") << "administrator" << true;
        QTest::newRow("from a user") << "boris" << false;
    }
    void shutdownMessage()
    {
        QFETCH(QString, sender);
        QFETCH(bool, obeyed);
        TStore store;
        store.Send(QStringLiteral("boris"), QStringLiteral("anna"), QStringLiteral("до"));
        // Only the administrator's facade sends this type: a user's one is written directly.
        store.Sql->Exec(QStringLiteral("INSERT INTO ULVO_MESSAGE (CODE_IMPORTANCE, CODE_AIMTYPE, CODE_MESSAGETYPE, ATEXT, "
                                       "SENDERNAME, COMPUTER, AIM) VALUES (3, 1, 5, 'Выход', '%1', 'host', 'anna')")
                            .arg(sender));
        store.Send(QStringLiteral("boris"), QStringLiteral("anna"), QStringLiteral("после"));
        TKvEnvironmentPanel panel;
        int terminated = 0;
        panel.OnTerminate = [&terminated] { ++terminated; };
        panel.SetMessageReader(store.Reader.get());
        panel.RunMessageRefresh();
        // The list is completed and the program told to end; the message stays unread until the
        // program's end marks it read, once however often it was read meanwhile.
        QCOMPARE(Texts(KvChild<QListWidget>(&panel, "Messages")), QStringList({"до", "Выход", "после"}));
        QCOMPARE(terminated, obeyed ? 1 : 0);
        QCOMPARE(store.Stored(), QStringList({"до:0", "Выход:0", "после:0"}));
        panel.RunMessageRefresh();
        QCOMPARE(terminated, obeyed ? 2 : 0);
        panel.MarkObeyedShutdownsRead();
        QCOMPARE(store.Stored(), QStringList({"до:0", obeyed ? "Выход:1" : "Выход:0", "после:0"}));
    }

    void commandsNeedTheMessageConnection_data()
    {
        QTest::addColumn<int>("command");
        const char* names[] = {"view", "send", "delete", "refresh", "mark all read", "all messages"};
        for (int i = 0; i < 6; ++i)
            QTest::newRow(names[i]) << i;
    }
    void commandsNeedTheMessageConnection()
    {
        QFETCH(int, command);
        const QList<void (TKvEnvironmentPanel::*)()> commands{
            &TKvEnvironmentPanel::RunMessageEdit,    &TKvEnvironmentPanel::RunMessageSend,
            &TKvEnvironmentPanel::RunMessageDelete,  &TKvEnvironmentPanel::RunMessageRefresh,
            &TKvEnvironmentPanel::RunClearMessages,  &TKvEnvironmentPanel::RunAllMessages};
        TStore store;
        store.Send(QStringLiteral("boris"), QStringLiteral("anna"), QStringLiteral("Привет"));
        TTestDialogService dialogs; // any dialog fails the test
        TKvEnvironmentPanel panel;
        // Without a reader, or a reader without an adapter, the commands do nothing.
        (panel.*commands[command])();
        TKvMessageReader bare;
        panel.SetMessageReader(&bare);
        (panel.*commands[command])();

        panel.SetMessageReader(store.Reader.get());
        store.Adapter->CheckUnreadedMessages();
        panel.ReadMessages();
        Select(panel, 0);
        store.Adapter->SetConnectionAlias(QString());
        KV_EXPECT_THROW((panel.*commands[command])(), EKvMessage, kNoConnection);
        QCOMPARE(Texts(KvChild<QListWidget>(&panel, "Messages")), QStringList({"Привет"}));
        QCOMPARE(store.Stored(), QStringList({"Привет:0"}));
        dialogs.VerifyAllUsed();
    }

    void markOneRead()
    {
        TStore store;
        for (const char* text : {"первое", "второе", "третье"})
            store.Send(QStringLiteral("boris"), QStringLiteral("anna"), QString::fromUtf8(text));
        TKvEnvironmentPanel panel;
        panel.SetMessageReader(store.Reader.get());
        TTestDialogService dialogs;
        // The question is the system's OK/Cancel box, captioned with the application's title.
        const QString title = Application()->Title();
        Application()->SetTitle(QStringLiteral("Канцтовары"));
        const auto restore = qScopeGuard([title] { Application()->SetTitle(title); });
        // Nothing listed (or nothing selected): nothing is asked.
        panel.RunMessageDelete();
        panel.RunMessageRefresh();
        Select(panel, -1);
        panel.RunMessageDelete();
        Select(panel, 1);
        dialogs.ExpectMessage(QStringLiteral("Канцтовары: Поменить сообщение прочитанным?"), mrCancel);
        panel.RunMessageDelete();
        QCOMPARE(panel.MessageCount(), 3);
        // A message arriving meanwhile does not move the mark onto another one.
        store.Sql->Exec(QStringLiteral("UPDATE ULVO_MESSAGE SET READFLAG = 1 WHERE ATEXT = 'первое'"));
        store.Adapter->CheckUnreadedMessages();
        Select(panel, 1);
        dialogs.ExpectMessage(QStringLiteral("Канцтовары: Поменить сообщение прочитанным?"), mrOk);
        panel.RunMessageDelete();
        dialogs.VerifyAllUsed();
        QCOMPARE(store.Stored(), QStringList({"первое:1", "второе:1", "третье:0"}));
        QCOMPARE(Texts(KvChild<QListWidget>(&panel, "Messages")), QStringList({"третье"}));
    }

    void markAllRead()
    {
        TStore store;
        store.Send(QStringLiteral("boris"), QStringLiteral("anna"), QStringLiteral("первое"));
        store.Send(QStringLiteral("boris"), QStringLiteral("anna"), QStringLiteral("второе"));
        store.Send(QStringLiteral("boris"), QStringLiteral("vera"), QStringLiteral("чужое"));
        TKvEnvironmentPanel panel;
        panel.SetMessageReader(store.Reader.get());
        panel.RunMessageRefresh();
        TTestDialogService dialogs;
        const QString title = Application()->Title();
        Application()->SetTitle(QStringLiteral("Канцтовары"));
        const auto restore = qScopeGuard([title] { Application()->SetTitle(title); });
        dialogs.ExpectMessage(QStringLiteral("Канцтовары: Пометить все сообщения прочитанными?"), mrCancel);
        panel.RunClearMessages();
        QCOMPARE(panel.MessageCount(), 2);
        dialogs.ExpectMessage(QStringLiteral("Канцтовары: Пометить все сообщения прочитанными?"), mrOk);
        panel.RunClearMessages();
        dialogs.VerifyAllUsed();
        QCOMPARE(panel.MessageCount(), 0);
        QCOMPARE(store.Stored(), QStringList({"первое:1", "второе:1"}));
        QCOMPARE(store.Stored(QStringLiteral("vera")), QStringList({"чужое:0"}));
    }

    void sendMessage_data()
    {
        QTest::addColumn<int>("aimType"); // combo index
        QTest::addColumn<QString>("aim");
        QTest::addColumn<bool>("toAll");
        QTest::addColumn<QStringList>("stored"); // AIM:CODE_AIMTYPE of the new rows
        QTest::newRow("user") << 0 << "vera" << false << QStringList{"vera:1"};
        QTest::newRow("group") << 1 << "Склад" << false << QStringList{"Склад:2"};
        QTest::newRow("computer") << 2 << "localhost" << false << QStringList{"localhost:3"};
        QTest::newRow("every user") << 0 << "" << true << QStringList{"boris:1", "vera:1"};
    }
    void sendMessage()
    {
        QFETCH(int, aimType);
        QFETCH(QString, aim);
        QFETCH(bool, toAll);
        QFETCH(QStringList, stored);
        TStore store;
        TKvEnvironmentPanel panel;
        panel.SetMessageReader(store.Reader.get());
        panel.SetRecipients({QStringLiteral("boris"), QStringLiteral("vera")}, {QStringLiteral("Склад")});
        TTestDialogService dialogs;
        QStringList computers;
        dialogs.ExpectModal(QStringLiteral("frmKvMessageSender"), [](QDialog*) { return int(mrCancel); });
        panel.RunMessageSend();
        QVERIFY(store.Sql->Rows(QStringLiteral("SELECT COUNT(*) FROM ULVO_MESSAGE")) == QStringList{"0"});
        dialogs.ExpectModal(QStringLiteral("frmKvMessageSender"), [&](QDialog* d) {
            auto* sender = static_cast<TfrmKvMessageSender*>(d);
            computers = sender->ComputerList();
            KvChild<QComboBox>(sender, "cbxAimType")->setCurrentIndex(aimType);
            KvChild<QComboBox>(sender, "cbxAim")->setEditText(aim);
            KvChild<QCheckBox>(sender, "chkSendAll")->setChecked(toAll);
            KvChild<QPlainTextEdit>(sender, "mmMessage")->setPlainText(QStringLiteral("Склад закрыт"));
            return int(mrOk);
        });
        panel.RunMessageSend();
        dialogs.VerifyAllUsed();
        QCOMPARE(computers, QStringList({"localhost"}));
        QCOMPARE(store.Sql->Rows(QStringLiteral("SELECT AIM || ':' || CODE_AIMTYPE FROM ULVO_MESSAGE ORDER BY AIM")), stored);
        QCOMPARE(store.Sql->Rows(QStringLiteral("SELECT DISTINCT SENDERNAME || ':' || ATEXT FROM ULVO_MESSAGE")),
                 QStringList({"anna:Склад закрыт\r\n"}));
    }

    // A store that refuses the message (another program holds the SQLite file): "Сообщение не
    // отправлено." with the reason, and the dialog stays as the user left it, recipient, its type,
    // the message type and the text; "Ок" once the store is free sends that very message. A
    // message with no recipient is refused while the dialog is open, and nothing is stored.
    void refusedMessageKeepsTheDialog()
    {
        TStore store;
        TKvEnvironmentPanel panel;
        panel.SetMessageReader(store.Reader.get());
        panel.SetRecipients({QStringLiteral("boris"), QStringLiteral("vera")}, {QStringLiteral("Бухгалтерия"), QStringLiteral("Склад")});
        const QString holder = QStringLiteral("holder");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
            db.setDatabaseName(store.File);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        auto cleanup = qScopeGuard([&] {
            QSqlQuery(QSqlDatabase::database(holder)).exec(QStringLiteral("ROLLBACK"));
            QSqlDatabase::removeDatabase(holder);
        });
        TTestDialogService dialogs;
        QStringList afterRefusal;
        bool stayedOpen = false;
        dialogs.ExpectModal(QStringLiteral("frmKvMessageSender"), [&](QDialog* d) {
            d->show();
            auto* aimType = KvChild<QComboBox>(d, "cbxAimType");
            auto* aim = KvChild<QComboBox>(d, "cbxAim");
            auto* type = KvChild<QComboBox>(d, "cbxMessageType");
            auto* text = KvChild<QPlainTextEdit>(d, "mmMessage");
            aimType->setFocus();
            QTest::keyClick(aimType, Qt::Key_Down); // "Группа"
            aim->setFocus();
            QTest::keyClick(aim, Qt::Key_Down);
            QTest::keyClick(aim, Qt::Key_Down); // "Склад"
            type->setFocus();
            QTest::keyClick(type, Qt::Key_Down);
            QTest::keyClick(type, Qt::Key_Down); // "Предупреждение"
            text->setFocus();
            TypeText(text, QStringLiteral("Склад закрыт"));
            ClickOk(d);
            stayedOpen = d->isVisible() && d->result() == 0;
            afterRefusal = QStringList{aimType->currentText(), aim->currentText(), type->currentText(), text->toPlainText()};
            QSqlQuery(QSqlDatabase::database(holder)).exec(QStringLiteral("ROLLBACK"));
            return ClickOk(d);
        });
        QString told;
        dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&told](QDialog* d) {
            told = KvErrorWindowText(d);
            return int(mrOk);
        });
        panel.RunMessageSend();
        dialogs.VerifyAllUsed();
        QVERIFY2(told.startsWith(QStringLiteral("Сообщение не отправлено.")), qPrintable(told));
        QVERIFY(stayedOpen);
        QCOMPARE(afterRefusal, (QStringList{"Группа", "Склад", "Предупреждение", "Склад закрыт"}));
        QCOMPARE(store.Sql->Rows(QStringLiteral("SELECT AIM || ':' || CODE_AIMTYPE || ':' || CODE_MESSAGETYPE || ':' || ATEXT "
                                                "FROM ULVO_MESSAGE")),
                 QStringList({"Склад:2:3:Склад закрыт\r\n"}));

        // No recipient: refused with the dialog open, then "Отмена" stores nothing.
        bool refusedOpen = false;
        dialogs.ExpectModal(QStringLiteral("frmKvMessageSender"), [&](QDialog* d) {
            d->show();
            auto* text = KvChild<QPlainTextEdit>(d, "mmMessage");
            text->setFocus();
            TypeText(text, QStringLiteral("Кому-нибудь"));
            ClickOk(d);
            refusedOpen = d->isVisible() && d->result() == 0 && text->toPlainText() == QStringLiteral("Кому-нибудь");
            QTest::mouseClick(KvChild<QPushButton>(d, "btnCancel"), Qt::LeftButton);
            return d->result();
        });
        dialogs.ExpectMessage(QStringLiteral("Не указан получатель"));
        panel.RunMessageSend();
        dialogs.VerifyAllUsed();
        QVERIFY(refusedOpen);
        QCOMPARE(store.Sql->Rows(QStringLiteral("SELECT COUNT(*) FROM ULVO_MESSAGE")), QStringList{"1"});
    }

    void viewMessage()
    {
        TStore store;
        store.Send(QStringLiteral("boris"), QStringLiteral("anna"), QStringLiteral("первое"));
        store.Send(QStringLiteral("boris"), QStringLiteral("anna"), QStringLiteral("второе"));
        TKvEnvironmentPanel panel;
        panel.SetMessageReader(store.Reader.get());
        panel.RunMessageRefresh();
        Select(panel, 1);
        TTestDialogService dialogs;
        QString shown;
        dialogs.ExpectModal(QStringLiteral("frmKvReadMessage"), [&shown](QDialog* d) {
            auto* read = static_cast<TfrmKvReadMessage*>(d);
            read->ShowCurrent();
            shown = KvChild<QPlainTextEdit>(read, "mmMessage")->toPlainText();
            KvChild<QCheckBox>(read, "cbxReadMessage")->setChecked(true);
            return int(mrCancel);
        });
        panel.RunMessageEdit();
        dialogs.VerifyAllUsed();
        QCOMPARE(shown, QStringLiteral("второе"));
        QCOMPARE(Texts(KvChild<QListWidget>(&panel, "Messages")), QStringList({"первое"}));
        QCOMPARE(store.Stored(), QStringList({"первое:0", "второе:1"}));
    }

    void allMessagesWindow()
    {
        TStore store;
        store.Send(QStringLiteral("boris"), QStringLiteral("anna"), QStringLiteral("первое"));
        store.Send(QStringLiteral("boris"), QStringLiteral("anna"), QStringLiteral("второе"));
        store.Send(QStringLiteral("boris"), QStringLiteral("vera"), QStringLiteral("чужое"));
        TKvEnvironmentPanel panel;
        panel.SetMessageReader(store.Reader.get());
        panel.RunMessageRefresh();
        TTestDialogService dialogs;
        int rows = -1;
        QString current;
        QStringList afterRead;
        QStringList storedAfterRead;
        int listedAfterRead = -1;
        int rowsAfterDelete = -1;
        int closed = -1;
        QStringList readTexts; // the read flag as the grid shows it, before and after "Прочитать"
        const auto readColumn = [](TKvDBGrid* AGrid) {
            QAbstractItemModel* m = AGrid->DBGrid->model();
            QStringList texts;
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Прочитано"))
                    for (int r = 0; r < m->rowCount(); ++r)
                        texts << m->index(r, c).data().toString();
            return texts.join(QLatin1Char('|'));
        };
        dialogs.ExpectModal(QStringLiteral("frmKvAllMessages"), [&](QDialog* d) {
            auto* grid = d->findChild<TKvDBGrid*>(QStringLiteral("grdMessages"));
            if (!grid)
                return int(mrCancel);
            TDataSet* ds = grid->DataSet();
            rows = ds->RecordCount();
            current = ds->FieldByName(KvMessageFields::Text)->AsString();
            readTexts << readColumn(grid);
            // Reading a read message again changes nothing.
            GridCommand(grid, QStringLiteral("Прочитать"))->trigger();
            GridCommand(grid, QStringLiteral("Прочитать"))->trigger();
            afterRead << ds->FieldByName(KvMessageFields::Text)->AsString()
                      << (ds->FieldByName(KvMessageFields::ReadFlag)->AsBoolean() ? "read" : "unread");
            storedAfterRead = store.Stored();
            readTexts << readColumn(grid);
            listedAfterRead = panel.MessageCount();
            GridCommand(grid, QStringLiteral("Удалить все"))->trigger();
            rowsAfterDelete = grid->DataSet() ? grid->DataSet()->RecordCount() : -1;
            GridCommand(grid, QStringLiteral("Закрыть"))->trigger();
            closed = d->result();
            return d->result();
        });
        panel.RunAllMessages();
        dialogs.VerifyAllUsed();
        QCOMPARE(rows, 2);
        QCOMPARE(afterRead, QStringList({current, "read"}));
        QCOMPARE(readTexts, QStringList({QStringLiteral("Нет|Нет"), QStringLiteral("Да|Нет")}));
        QCOMPARE(storedAfterRead, current == QStringLiteral("первое") ? QStringList({"первое:1", "второе:0"})
                                                                    : QStringList({"первое:0", "второе:1"}));
        QCOMPARE(listedAfterRead, 1);
        QCOMPARE(rowsAfterDelete, 0);
        QCOMPARE(closed, int(mrOk));
        QCOMPARE(panel.MessageCount(), 0);
        QVERIFY(store.Stored().isEmpty());
        QCOMPARE(store.Stored(QStringLiteral("vera")), QStringList({"чужое:0"}));
    }

    // The reader does not poll while a command uses the adapter, and polls again afterwards,
    // also when the command failed.
    void readerHeldDuringACommand_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("command ends") << false;
        QTest::newRow("command fails") << true;
    }
    void readerHeldDuringACommand()
    {
        QFETCH(bool, fails);
        TStore store;
        TCountingPoll poll;
        store.Reader->SetPeriod(1);
        store.Reader->SetPoll(&poll);
        store.Reader->Start();
        TKvEnvironmentPanel panel;
        panel.SetMessageReader(store.Reader.get());
        TTestDialogService dialogs;
        int during = -1;
        int before = -1;
        dialogs.ExpectModal(QStringLiteral("frmKvAllMessages"), [&](QDialog*) -> int {
            before = store.Reader->PollCount();
            Spin(1400);
            during = store.Reader->PollCount() - before;
            if (fails)
                throw EKvMessage(QStringLiteral("connection lost"));
            return int(mrOk);
        });
        if (fails)
            KV_EXPECT_THROW(panel.RunAllMessages(), EKvMessage, QStringLiteral("connection lost"));
        else
            panel.RunAllMessages();
        QCOMPARE(during, 0);
        QTRY_VERIFY_WITH_TIMEOUT(store.Reader->PollCount() > before, 3000);
        store.Reader.reset();
    }

    // ---- in the running program ----

    void loadedAtStartUp_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("shown") << true << QStringList{"РЕГИОН"} << QStringList{"Север"};
        QTest::newRow("hidden by the profile") << false << QStringList{"РЕГИОН"} << QStringList{"Север"};
        QTest::newRow("a variable that is gone") << true << QStringList{"РЕГИОН", "НЕТ"} << QStringList{"Север"};
    }
    void loadedAtStartUp()
    {
        QFETCH(bool, show);
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        TPlatformFixture fx;
        fx.WriteStandard();
        {
            TKvIniFile remote(fx.Config + QStringLiteral("remote.ini"));
            remote.WriteStrings(QStringLiteral("ENVIRONMENT_PANEL"), QStringLiteral("PANEL_VARNAME"), names);
            remote.WriteInteger(QStringLiteral("ENVIRONMENT_PANEL"), QStringLiteral("PANEL_HEIGHT"), 90);
            remote.UpdateFile();
            TKvIniFile ws(fx.Workstation);
            ws.WriteBool(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("SHOWENVPANEL"), show);
            ws.UpdateFile();
        }
        TTestDialogService dialogs;
        QString error;
        if (names.contains(QStringLiteral("НЕТ")))
            dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&error](QDialog* d) {
                error = KvErrorWindowText(d);
                return int(mrOk);
            });
        TMainForm* form = fx.Start(QStringLiteral("manager"));
        QVERIFY(form);
        dialogs.VerifyAllUsed();
        if (names.contains(QStringLiteral("НЕТ")))
            QVERIFY2(error.contains(QStringLiteral("Переменная не найдена НЕТ")), qPrintable(error));
        TKvEnvironmentPanel* panel = form->EnvPanel();
        QCOMPARE(panel->objectName(), QStringLiteral("pnlEnvPanel"));
        QCOMPARE(panel->VariableNames(), names);
        QCOMPARE(Lines(KvChild<QListWidget>(panel, "Variables")), values);
        QCOMPARE(panel->PanelHeight(), 90);
        QCOMPARE(panel->isVisibleTo(form), show);
        QCOMPARE(panel->Environment(), form->Environment());
        QVERIFY(!panel->AdminMode());
        // No message store: no reader and no administrator messages.
        QVERIFY(!panel->MessageReader());
        QVERIFY(!panel->AdminMessages());
        // The profile editor's switch shows or hides the panel.
        form->SetShowInfoPanel(!show);
        QCOMPARE(panel->isVisibleTo(form), !show);
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // A variable changed from the menu: the panel shows its new value and the window that uses it
    // reads its rows again.
    void variableChangedFromTheMenu()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TConfigFolderBuilder cfg(fx.Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("Клиенты до"), QStringLiteral("GridWindow"),
                         QStringLiteral("upto.ini"), 5, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Граница"), QStringLiteral("CALLVARMETHOD"),
                         QString(), 6, QString(), QStringLiteral("MAXID")}});
        cfg.File(QStringLiteral("parameters/upto.ini"))
            .Section(QStringLiteral("DATASOURCE"))
            .Key(QStringLiteral("FIELD_COUNT"), QStringLiteral("2"))
            .Key(QStringLiteral("FIELDNAME_Line_0"), QStringLiteral("ID"))
            .Key(QStringLiteral("FIELDCAPTION_Line_0"), QStringLiteral("Код"))
            .Key(QStringLiteral("FIELDSWITCH_Line_0"), QStringLiteral("KEY;"))
            .Key(QStringLiteral("FIELDNAME_Line_1"), QStringLiteral("NAME"))
            .Key(QStringLiteral("FIELDCAPTION_Line_1"), QStringLiteral("Клиент"))
            .Key(QStringLiteral("SQL_Lines"), QStringLiteral("1"))
            .Key(QStringLiteral("SQL_Line_0"), QStringLiteral("SELECT ID, NAME FROM CUSTOMERS WHERE ID <= :MAXID ORDER BY ID"))
            .Key(QStringLiteral("DATABASENAME"), QStringLiteral("ORDERS"))
            .Key(QStringLiteral("DATATECHNOLOGY"), QStringLiteral("BDE_TYPE"))
            .Key(QStringLiteral("DATATYPE"), QStringLiteral("QUERY"))
            .Key(QStringLiteral("ENABLED"), QStringLiteral("1"))
            .Section(QStringLiteral("EXTRA_LINK"))
            .Key(QStringLiteral("PARAM_COUNT"), QStringLiteral("1"))
            .Key(QStringLiteral("PARAM_NAME_Line_0"), QStringLiteral("MAXID"))
            .Key(QStringLiteral("PARAM_TYPE_Line_0"), QStringLiteral("INFO"))
            .Key(QStringLiteral("PARAM_FIELDFROM_Line_0"), QStringLiteral("MAXID"))
            .Key(QStringLiteral("PARAM_FIELDTO_Line_0"), QString())
            .Key(QStringLiteral("PARAM_SIGN_Line_0"), QStringLiteral("="))
            .Key(QStringLiteral("PARAM_VALUE_Line_0"), QString())
            .Key(QStringLiteral("PARAM_SWITCH_Line_0"), QStringLiteral("APP_VARIABLE;"));
        cfg.Write();
        TSqlite(fx.Config + QStringLiteral("data/orders.sqlite"))
            .Exec(QStringLiteral("INSERT INTO CUSTOMERS VALUES (2, 'Б'), (3, 'В')"));
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        TKvEnvironment* env = form->Environment();
        env->Actions().AddAction(QStringLiteral("Код не больше"), QStringLiteral("INPUTSTRING"), QStringLiteral("MAXID"),
                                 QStringLiteral("1"), QString());
        env->Variables().AddVariable(QStringLiteral("MAXID"), QStringLiteral("Код не больше"), QStringLiteral("MAXID"),
                                     QStringLiteral("1"), QString(), QString(), true);
        form->EnvPanel()->SetVariableNames({QStringLiteral("РЕГИОН"), QStringLiteral("MAXID")});
        form->EnvPanel()->ShowVariables();
        QCOMPARE(Lines(KvChild<QListWidget>(form->EnvPanel(), "Variables")),
                 QStringList({"Север", "1"}));
        MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты до"))->trigger();
        auto* grid = qobject_cast<TGridForm*>(form->FindWindow(5));
        QVERIFY(grid && grid->DataSet() && grid->DataSet()->Active());
        QCOMPARE(grid->DataSet()->RecordCount(), 1);

        dialogs.ExpectInput(QStringLiteral("Код не больше"), QStringLiteral("3"));
        MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Граница"))->trigger();
        dialogs.VerifyAllUsed();
        QCOMPARE(Lines(KvChild<QListWidget>(form->EnvPanel(), "Variables")),
                 QStringList({"Север", "3"}));
        QCOMPARE(grid->DataSet()->RecordCount(), 3);
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
        // The value the user gave is kept on the workstation.
        const TKvIniFile ini(fx.Workstation);
        QVERIFY2(ini.ReadStrings(QStringLiteral("ENVIRONMENT_ACT_VALUES_TEST"), QStringLiteral("ACTFIELDVALUES"))
                     .contains(QStringLiteral("3")),
                 qPrintable(ini.ReadStrings(QStringLiteral("ENVIRONMENT_ACT_VALUES_TEST"), QStringLiteral("ACTFIELDVALUES")).join(", ")));
    }

    // A window whose caption holds "&" has a tab showing the "&" (no shortcut), and a click on the
    // tab brings that window forward.
    void tabOfACaptionWithAmpersand()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TConfigFolderBuilder cfg(fx.Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("R&D"), QStringLiteral("GridWindow"),
                         QStringLiteral("customers.ini"), 5, QString(), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Клиенты"), QStringLiteral("GridWindow"),
                         QStringLiteral("customers.ini"), 6, QString(), QString()}});
        cfg.File(QStringLiteral("parameters/customers.ini"))
            .Section(QStringLiteral("DATASOURCE"))
            .Key(QStringLiteral("FIELD_COUNT"), QStringLiteral("1"))
            .Key(QStringLiteral("FIELDNAME_Line_0"), QStringLiteral("ID"))
            .Key(QStringLiteral("FIELDSWITCH_Line_0"), QStringLiteral("KEY;"))
            .Key(QStringLiteral("SQL_Lines"), QStringLiteral("1"))
            .Key(QStringLiteral("SQL_Line_0"), QStringLiteral("SELECT ID, NAME FROM CUSTOMERS ORDER BY ID"))
            .Key(QStringLiteral("DATABASENAME"), QStringLiteral("ORDERS"))
            .Key(QStringLiteral("DATATECHNOLOGY"), QStringLiteral("BDE_TYPE"))
            .Key(QStringLiteral("DATATYPE"), QStringLiteral("QUERY"))
            .Key(QStringLiteral("ENABLED"), QStringLiteral("1"));
        cfg.Write();
        {
            TKvIniFile ws(fx.Workstation);
            ws.WriteBool(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("SHOWENVPANEL"), true);
            ws.UpdateFile();
        }
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QAction* item = MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("R&D"));
        if (!item)
            item = MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("R&&D"));
        QVERIFY(item);
        item->trigger();
        MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты"))->trigger();
        auto* rd = form->FindWindow(5);
        QVERIFY(rd && form->FindWindow(6));
        QCOMPARE(form->WindowTabs(), QStringList({"Справочники - R&D", "Справочники - Клиенты"}));
        auto* tabs = KvChild<QTabBar>(form->EnvPanel(), "TabSet");
        QVERIFY(tabs->isVisible());
        QVERIFY2(QKeySequence::mnemonic(tabs->tabText(0)).isEmpty(), qPrintable(tabs->tabText(0)));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QTRY_COMPARE(static_cast<QObject*>(form->ActiveMdiChild()), static_cast<QObject*>(rd));
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // Variables filled by a pick in a window (two fields of the chosen record) and by a typed
    // text: a value holding "|" or quotes reaches the panel whole, the typed text with its outer
    // blanks too; each piece of the pick of two fields is trimmed. The pick opens on the record
    // chosen before.
    void variablesTakeHostileValuesWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::newRow("bar") << QStringLiteral("x|y") << QStringLiteral("a|b");
        QTest::newRow("blanks and quotes") << QStringLiteral(" 'q' \"w\" ") << QStringLiteral("  lead|trail  ");
        QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("|");
    }
    void variablesTakeHostileValuesWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        TPlatformFixture fx;
        fx.WriteStandard();
        TConfigFolderBuilder cfg(fx.Config);
        WriteMenu(cfg, {{QStringLiteral("Справочники"), QStringLiteral("Клиенты"), QStringLiteral("GridWindow"),
                         QStringLiteral("customers.ini"), 5, QStringLiteral("HIDE"), QString()},
                        {QStringLiteral("Справочники"), QStringLiteral("Клиент"), QStringLiteral("CALLVARMETHOD"),
                         QString(), 6, QString(), QStringLiteral("CNAME")},
                        {QStringLiteral("Справочники"), QStringLiteral("Текст"), QStringLiteral("CALLVARMETHOD"),
                         QString(), 7, QString(), QStringLiteral("TEXT")}});
        cfg.File(QStringLiteral("parameters/customers.ini"))
            .Section(QStringLiteral("DATASOURCE"))
            .Key(QStringLiteral("FIELD_COUNT"), QStringLiteral("2"))
            .Key(QStringLiteral("FIELDNAME_Line_0"), QStringLiteral("ID"))
            .Key(QStringLiteral("FIELDCAPTION_Line_0"), QStringLiteral("Код"))
            .Key(QStringLiteral("FIELDSWITCH_Line_0"), QStringLiteral("KEY;"))
            .Key(QStringLiteral("FIELDNAME_Line_1"), QStringLiteral("NAME"))
            .Key(QStringLiteral("FIELDCAPTION_Line_1"), QStringLiteral("Клиент"))
            .Key(QStringLiteral("SQL_Lines"), QStringLiteral("1"))
            .Key(QStringLiteral("SQL_Line_0"), QStringLiteral("SELECT ID, NAME FROM CUSTOMERS ORDER BY ID"))
            .Key(QStringLiteral("DATABASENAME"), QStringLiteral("ORDERS"))
            .Key(QStringLiteral("DATATECHNOLOGY"), QStringLiteral("BDE_TYPE"))
            .Key(QStringLiteral("DATATYPE"), QStringLiteral("QUERY"))
            .Key(QStringLiteral("ENABLED"), QStringLiteral("1"));
        cfg.Write();
        TSqlite(fx.Config + QStringLiteral("data/orders.sqlite"))
            .Exec(QStringLiteral("INSERT INTO CUSTOMERS VALUES (2, '%1'), (3, 'В')").arg(QString(name).replace('\'', "''")));
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        TKvEnvironment* env = form->Environment();
        env->Actions().AddAction(QStringLiteral("Выбор клиента"), QStringLiteral("WINDOW 5"), QStringLiteral("ID;NAME"),
                                 QString(), QString());
        env->Variables().AddVariable(QStringLiteral("CID"), QStringLiteral("Выбор клиента"), QStringLiteral("ID"),
                                     QString(), QString(), QString(), false);
        env->Variables().AddVariable(QStringLiteral("CNAME"), QStringLiteral("Выбор клиента"), QStringLiteral("NAME"),
                                     QString(), QString(), QString(), false);
        env->Actions().AddAction(QStringLiteral("Текст"), QStringLiteral("INPUTSTRING"), QStringLiteral("TEXT"),
                                 QString(), QString());
        env->Variables().AddVariable(QStringLiteral("TEXT"), QStringLiteral("Текст"), QStringLiteral("TEXT"),
                                     QString(), QString(), QString(), false);
        form->EnvPanel()->SetVariableNames({QStringLiteral("CID"), QStringLiteral("CNAME"), QStringLiteral("TEXT")});
        // The pick: the customer of code 2 chosen; then the pick again opens on it.
        for (int round = 0; round < 2; ++round) {
            QString shownOn;
            dialogs.ExpectModal(QStringLiteral("GridForm"), [&](QDialog* pick) {
                auto* customers = pick->findChild<TGridForm*>();
                if (!customers || !customers->DataSet())
                    return int(mrCancel);
                shownOn = customers->DataSet()->FieldByName("ID")->AsString();
                return customers->DataSet()->Locate("ID", 2) ? int(mrOk) : int(mrCancel);
            });
            MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиент"))->trigger();
            dialogs.VerifyAllUsed();
            if (round == 1)
                QCOMPARE(shownOn, QStringLiteral("2"));
            QCOMPARE(env->GetVariableValue(QStringLiteral("CID")), QStringLiteral("2"));
            QCOMPARE(env->GetVariableValue(QStringLiteral("CNAME")), name.trimmed());
        }
        dialogs.ExpectInput(QStringLiteral("Текст"), typed);
        MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Текст"))->trigger();
        dialogs.VerifyAllUsed();
        form->EnvPanel()->ShowVariables();
        QCOMPARE(Lines(KvChild<QListWidget>(form->EnvPanel(), "Variables")), QStringList({"2", name.trimmed(), typed}));
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // The admin window switches the panel into admin mode and saves a changed layout into
    // "remote.ini" when it closes; tabs bring their windows forward; hints reach the memo.
    void adminWindowTabsAndHints_data()
    {
        QTest::addColumn<bool>("change");
        QTest::newRow("layout changed") << true;
        QTest::newRow("nothing changed") << false;
    }
    void adminWindowTabsAndHints()
    {
        QFETCH(bool, change);
        TPlatformFixture fx;
        fx.WriteStandard();
        {
            TKvIniFile ws(fx.Workstation);
            ws.WriteBool(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("SHOWENVPANEL"), true);
            ws.UpdateFile();
        }
        {
            // The button editors that admin mode shows in the open windows.
            TConfigFolderBuilder cfg(fx.Config);
            cfg.File(QStringLiteral("standard_buttons.ini"))
                .Section(QStringLiteral("BUTTONSCONFIG_SECTION"))
                .Key(QStringLiteral("STANDARD_BUTTONS_TKVDBGRID_Lines"), QStringLiteral("1"))
                .Key(QStringLiteral("STANDARD_BUTTONS_TKVDBGRID"), QString())
                .Key(QStringLiteral("STANDARD_BUTTONS_TKVDBGRID_Line_0"),
                     QStringLiteral("Справочник=F5 | Обновить | | | Inner.ReloadWindow | "));
            cfg.Write();
        }
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        form->show();
        TKvEnvironmentPanel* panel = form->EnvPanel();
        MenuAction(form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Клиенты"))->trigger();
        TKvWindow* clients = form->FindWindow(1);
        QVERIFY(clients);

        form->actAdminWnd->trigger();
        TKvWindow* admin = form->FindWindow(KvAdminWindowId);
        QVERIFY(admin);
        QVERIFY(panel->AdminMode());
        QVERIFY(form->InfoPanelSplitter()->isVisibleTo(form));
        QVERIFY(KvChild<TKvPanelSplitter>(panel, "MessagesSplitter")->isVisibleTo(form));
        QCOMPARE(panel->CurrentTab(), KvAdminWindowCaption);
        QCOMPARE(panel->TabWindow(panel->TabCaptions().indexOf(KvAdminWindowCaption)), admin);

        // Choosing the other tab brings its window forward.
        form->MdiArea()->setActiveSubWindow(admin->MdiFrame());
        QCOMPARE(form->ActiveMdiChild(), admin);
        KvChild<QTabBar>(panel, "TabSet")->setCurrentIndex(panel->TabCaptions().indexOf(clients->InitialCaption()));
        QCOMPARE(form->ActiveMdiChild(), clients);

        // The long part of a hint, and a status tip of the program, go into the memo.
        form->ShowHint(QStringLiteral("Кратко|Подробная подсказка"));
        QCOMPARE(form->InfoMemoText(), QStringLiteral("Подробная подсказка"));
        QStatusTipEvent tip(QStringLiteral("Открыть окно администрирования"));
        QCoreApplication::sendEvent(form->menuBar(), &tip);
        QCOMPARE(form->InfoMemoText(), QStringLiteral("Открыть окно администрирования"));
        // The status bar keeps its own texts: a tip is not written over its progress caption.
        QCOMPARE(form->StatusBar()->currentMessage(), QString());

        // A menu save starts with its own caption, not the last load's.
        auto* progress = form->StatusBar()->findChild<QLabel*>(QStringLiteral("ProgressCaption"));
        QVERIFY(progress);
        QVERIFY2(progress->text().startsWith(QStringLiteral("Загрузка меню N")), qPrintable(progress->text()));
        auto* adminForm = qobject_cast<TAdminForm*>(admin);
        QVERIFY(adminForm);
        adminForm->KvMenuConfig1StartFormMenu(nullptr);
        QCOMPARE(progress->text(), QStringLiteral("Сохраннеие меню"));
        QCoreApplication::sendEvent(form->menuBar(), &tip);
        QCOMPARE(form->StatusBar()->currentMessage(), QString());
        adminForm->KvMenuConfig1EndFormMenu(nullptr);

        if (change) {
            KvChild<TKvPanelSplitter>(panel, "MessagesSplitter")->MoveBy(40);
            form->InfoPanelSplitter()->MoveBy(10);
        }
        const int width = panel->MessagesWidth();
        const int height = panel->PanelHeight();
        QCOMPARE(panel->PanelChanged(), change);
        form->actAdminWnd->trigger();
        QVERIFY(!form->FindWindow(KvAdminWindowId));
        QVERIFY(!panel->AdminMode());
        QVERIFY(!form->InfoPanelSplitter()->isVisibleTo(form));
        QVERIFY(!KvChild<TKvPanelSplitter>(panel, "MessagesSplitter")->isVisibleTo(form));
        QVERIFY(!panel->PanelChanged());
        TKvIniFile remote(fx.Config + QStringLiteral("remote.ini"));
        QCOMPARE(remote.SectionExists(QStringLiteral("ENVIRONMENT_PANEL")), change);
        if (change) {
            QCOMPARE(remote.ReadInteger(QStringLiteral("ENVIRONMENT_PANEL"), QStringLiteral("PANEL_MESSAGES_WIDTH"), 0), width);
            QCOMPARE(remote.ReadInteger(QStringLiteral("ENVIRONMENT_PANEL"), QStringLiteral("PANEL_HEIGHT"), 0), height);
            QCOMPARE(width, 290);
        }
        QVERIFY(!remote.ReadString(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("AUTHORIZATION_PROGRAMM_TITLE"), QString()).isEmpty());
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // With a message store configured the panel takes the reader and lists the user's messages.
    void messagesInTheRunningProgram()
    {
        TPlatformFixture fx;
        const QString file = fx.Folders.Root() + QStringLiteral("messages.mdb");
        TSqlite sql(file);
        for (const char* ddl : kStoreDdl)
            sql.Exec(QString::fromUtf8(ddl));
        sql.Exec(QStringLiteral("INSERT INTO ULVO_MESSAGE (CODE_IMPORTANCE, CODE_AIMTYPE, CODE_MESSAGETYPE, ATEXT, "
                                "SENDERNAME, COMPUTER, AIM) VALUES (3, 1, 1, 'Отчёт готов', 'manager', 'host', 'administrator')"));
        fx.ExtraConnections = 1;
        fx.AliasKeys = {{QStringLiteral("ALIAS_1"), QStringLiteral("MSG")},
                        {QStringLiteral("TYPE_1"), QStringLiteral("ADO")},
                        {QStringLiteral("PARAM_1"), QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file}};
        fx.WriteStandard();
        {
            TKvIniFile remote(fx.Config + QStringLiteral("remote.ini"));
            remote.WriteString(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("MESSAGE_PLUGIN_NAME"), QStringLiteral("Database"));
            remote.WriteString(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("MESSAGE_CONNECTION_ALIAS"), QStringLiteral("MSG"));
            remote.WriteInteger(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("MESSAGE_PERIOD"), 1);
            remote.UpdateFile();
        }
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        TKvEnvironmentPanel* panel = form->EnvPanel();
        QCOMPARE(panel->MessageReader(), form->MessageReader());
        QVERIFY(panel->AdminMessages());
        QTRY_COMPARE_WITH_TIMEOUT(Texts(KvChild<QListWidget>(panel, "Messages")), QStringList({"Отчёт готов"}), 5000);
        // In the main window of 1600 × 1000 the panel of the Part's 70 pixels shows the message
        // lines in the whole height of its list (no scroll bar under them), and a message longer
        // than the list is read whole in the hint area by a click on its line.
        const QString longText = QStringLiteral("Поставка от ООО «Бумажный двор» задерживается до пятницы: заказы 17 и 18 "
                                                "перенести на следующую неделю");
        sql.Exec(QStringLiteral("INSERT INTO ULVO_MESSAGE (CODE_IMPORTANCE, CODE_AIMTYPE, CODE_MESSAGETYPE, ATEXT, "
                                "SENDERNAME, COMPUTER, AIM) VALUES (3, 1, 1, '%1', 'manager', 'host', 'administrator')")
                     .arg(longText));
        form->SetShowInfoPanel(true);
        form->resize(1600, 1000);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto* list = KvChild<QListWidget>(panel, "Messages");
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, 8000);
        QCOMPARE(panel->height(), 70);
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        const QRect second = list->visualItemRect(list->item(1));
        // Lines of the list's whole height: three of them in the Part's panel.
        QVERIFY2(second.bottom() < list->viewport()->height() && list->viewport()->height() >= 3 * second.height(),
                 qPrintable(QStringLiteral("line %1..%2 in a list %3 high").arg(second.top()).arg(second.bottom())
                                .arg(list->viewport()->height())));
        // What the panel draws on the long line's rows: the text ends at the list box's own drawn
        // edge, and that edge stands between the cut text and the column of message buttons, so
        // no text seems to run on under the buttons.
        {
            const QImage drawn = panel->grab().toImage();
            const int buttonsX = KvChild<QToolButton>(panel, "btnSend")->parentWidget()->mapTo(panel, QPoint(0, 0)).x();
            const int windowGray = qGray(panel->palette().color(QPalette::Window).rgb());
            const QPoint lineAt = list->viewport()->mapTo(panel, second.topLeft());
            int lastText = -1;
            int lastEdge = -1;
            for (int y = lineAt.y(); y < lineAt.y() + second.height() && y < drawn.height(); ++y)
                for (int x = 0; x < buttonsX; ++x) {
                    const QColor c = drawn.pixelColor(x, y);
                    if (c.red() - std::max(c.green(), c.blue()) > 60)
                        lastText = std::max(lastText, x);
                    else if (qGray(c.rgb()) < windowGray - 20)
                        lastEdge = std::max(lastEdge, x);
                }
            QVERIFY(lastText >= 0);
            QVERIFY2(lastEdge > lastText,
                     qPrintable(QStringLiteral("text drawn up to x %1, no edge before the buttons at x %2")
                                    .arg(lastText).arg(buttonsX)));
        }
        // The long line is cut at the list's edge as a list box cuts it, nothing drawn in its
        // place: what the list shows is the start of what a list wide enough for it shows.
        const auto drawnLine = [list](int AWidth) {
            list->setFixedWidth(AWidth);
            QApplication::processEvents();
            const QRect line = list->visualItemRect(list->item(1));
            return list->viewport()->grab(QRect(0, line.top(), list->viewport()->width(), line.height())).toImage();
        };
        const int shownWidth = list->width();
        const QImage cut = drawnLine(shownWidth);
        const QImage whole = drawnLine(shownWidth + 600);
        list->setMinimumWidth(40);
        list->setMaximumWidth(QWIDGETSIZE_MAX);
        QVERIFY2(cut == whole.copy(0, 0, cut.width(), cut.height()),
                 qPrintable(QStringLiteral("the %1-pixel line differs from the start of the whole one").arg(shownWidth)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, second.center().y()));
        QCOMPARE(KvChild<QPlainTextEdit>(panel, "HintIfo")->toPlainText(), longText);
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }
};

QTEST_MAIN(TestEnvPanel)
#include "tst_envpanel.moc"
