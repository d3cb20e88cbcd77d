// Client-dataset sessions, databases, tables and queries over a recording tunnel.
#include "data/KvCDSCustomTunnel.h"
#include "data/KvCDSSession.h"
#include "data/KvCDSTable.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/StringList.h"

namespace {

// A tunnel serving one table "T" (ID, NAME) from memory and recording every call.
class RecordingTunnel : public TKvCDSCustomTunnel {
public:
    QStringList Calls;
    QList<QPair<int, QString>> Rows{{1, "a"}, {2, "b"}};
    int NextKey = 100;
    bool Connected = false;

    void Log(const QString& ACall) { Calls << DatabaseName() + ":" + ACall; }
    void ChangeTableData(TClientDataSet* ADataSet, const QString& ATableName, const QString& ACommand) override
    {
        Log(ACommand + " " + ATableName);
        if (ACommand == "insert") {
            ADataSet->FieldByName("ID")->SetAsInteger(NextKey);
            Rows.append({NextKey++, ADataSet->FieldByName("NAME")->AsString()});
        }
    }
    bool GetConnected() override { return Connected; }
    void Connect() override { Connected = true; }
    void Disconnect() override { Connected = false; }
    void GetTableNames(TStringList* AList) override
    {
        Log("tables");
        AList->Add("T");
    }
    void GetFieldNames(const QString&, TStringList* AList) override
    {
        AList->Clear();
        AList->Add("ID");
        AList->Add("NAME");
    }
    void InitTable(TClientDataSet* ADataSet, const QString& ATableName) override
    {
        Log("init " + ATableName);
        ADataSet->FieldDefs().Add("ID", ftInteger);
        ADataSet->FieldDefs().Add("NAME", ftString, 10);
        ADataSet->CreateDataSet();
    }
    void InitQuery(TClientDataSet* ADataSet, const QString& ASql) override
    {
        Log("initq " + ASql);
        ADataSet->FieldDefs().Clear();
        InitTable(ADataSet, "T");
    }
    void LoadTableData(TClientDataSet* ADataSet, const QString& ATableName) override
    {
        Log("load " + ATableName);
        for (const auto& r : Rows)
            ADataSet->AppendRecord({r.first, r.second});
    }
    void LoadQueryData(TClientDataSet* ADataSet, const QString& ASql) override
    {
        Log("loadq " + ASql);
        for (const auto& r : Rows)
            ADataSet->AppendRecord({r.first, r.second});
    }
};

} // namespace

class TestKvCDSSession : public QObject {
    Q_OBJECT
private slots:
    void sessionsAndDatabases()
    {
        QVERIFY(CDSSession());
        QCOMPARE(CDSSession()->SessionName(), QStringLiteral("DefaultSession"));
        QCOMPARE(CDSSessions()->GetSessionByName("DefaultSession"), CDSSession());
        QCOMPARE(CDSSessions()->GetSessionByName(""), nullptr);

        TKvCDSSession s1, s2;
        s1.SetSessionName("S1");
        QCOMPARE(CDSSessions()->GetSessionByName("S1"), &s1);
        QCOMPARE(CDSSessions()->GetSessionByName("s1"), nullptr); // exact name
        TKvCDSDatabase* a = s1.CreateDatabase("DB");
        QCOMPARE(a->DatabaseID(), 1u);
        QCOMPARE(s1.DatabaseID(), 2u);
        QVERIFY(s2.CreateDatabase("DB")); // another session may hold the same name
        KV_EXPECT_THROW(s1.CreateDatabase("DB"), EKvException, "База данных с именем DB уже существует");
        QVERIFY(s1.CreateDatabase("db")); // names with case
        QCOMPARE(s1.DatabaseCount(), 2);
        QCOMPARE(s1.GetDatabaseByName("DB"), a);
        QCOMPARE(s1.GetDatabase(5), nullptr);
        TStringList names;
        names.Add("x");
        s1.GetDatabaseNames(&names);
        QCOMPARE(names.Text(), QStringLiteral("DB\r\ndb\r\n"));

        a->SetModeText("SERVER");
        QCOMPARE(a->Mode(), cdsServer);
        a->SetModeText("other");
        QCOMPARE(a->Mode(), cdsServer);
        QCOMPARE(a->ModeText(), QStringLiteral("server"));
        a->SetFileFormatText("TXT");
        QCOMPARE(a->FileFormat(), cffTXT);
        a->SetFileFormatText("csv");
        QCOMPARE(a->FileFormatText(), QStringLiteral("XML"));

        QStringList changes;
        a->OnConnectionAliasChange = [&](const QString& AAlias, QObject*) { changes << AAlias; };
        a->SetConnectionAlias("WEB");
        a->SetConnectionAlias("WEB");
        QCOMPARE(changes, QStringList{"WEB"});
    }

    void connectionDatabaseOfATunnelConnection()
    {
        TKvCDSSession s;
        QObject desc1, desc2;
        TKvCDSDatabase* db = s.PrepareConnectionDatabase("WEB", &desc1);
        QVERIFY(db);
        QCOMPARE(db->DatabaseName(), QStringLiteral("WEB"));
        QCOMPARE(db->ConnectionAlias(), QStringLiteral("WEB"));
        QCOMPARE(db->ConnectionDescriptor(), &desc1);
        QCOMPARE(db->Mode(), cdsServer);
        QVERIFY(db->AutoCreateDatabase());
        QCOMPARE(s.PrepareConnectionDatabase("WEB", &desc1), db);     // prepared again: the same
        QCOMPARE(s.PrepareConnectionDatabase("WEB", &desc2), nullptr); // another connection's
        s.ReleaseConnectionDatabase("WEB", &desc2);
        QCOMPARE(s.DatabaseCount(), 1);
        s.RenameConnectionDatabase("WEB", "WEB2", &desc1);
        QCOMPARE(db->DatabaseName(), QStringLiteral("WEB2"));
        QCOMPARE(s.GetDatabaseByName("WEB"), nullptr);
        s.ReleaseConnectionDatabase("WEB2", &desc1);
        QCOMPARE(s.DatabaseCount(), 0);
        // A database made by hand is not freed by a connection.
        TKvCDSDatabase* own = s.CreateDatabase("MINE");
        own->SetConnectionDescriptor(&desc1);
        s.ReleaseConnectionDatabase("MINE", &desc1);
        QCOMPARE(s.DatabaseCount(), 1);
    }

    void localMode()
    {
        TKvCDSSession s;
        TKvCDSDatabase* db = s.CreateDatabase("LOCAL");
        TClientDataSet goods;
        goods.FieldDefs().Add("ID", ftInteger);
        goods.CreateDataSet();
        goods.AppendRecord({5});
        goods.AppendRecord({9});
        db->AddDataSet("Goods", &goods);
        QCOMPARE(db->GetDataSetByName("GOODS"), &goods);
        KV_EXPECT_THROW(db->GetDataSetByName("Other"), EKvException, "Таблица с именем Other не найдена");
        TStringList list;
        db->GetTableNames(&list);
        QCOMPARE(list.Text(), QStringLiteral("Goods\r\n"));
        db->GetFieldNames("goods", &list);
        QCOMPARE(list.Text(), QStringLiteral("ID\r\n"));

        TKvCDSTable t;
        t.SetCurrentCDSSession(&s);
        t.SetDatabaseName("LOCAL");
        t.SetTableName("goods");
        t.CreateTable();
        QCOMPARE(t.RecordCount(), 2);
        QCOMPARE(t.MaxFieldValue("ID").toInt(), 9);
        t.Append();
        t.FieldByName("ID")->SetAsInteger(11);
        t.Post(); // local: stays in memory
        QCOMPARE(goods.RecordCount(), 3);

        TKvCDSTable missing;
        missing.SetCurrentCDSSession(&s);
        missing.SetDatabaseName("NONE");
        KV_EXPECT_THROW(missing.CreateTable(), EKvException, "База данных с именем NONE не найдена");
        missing.SetDatabaseName("LOCAL");
        missing.SetTableName("nothing");
        KV_EXPECT_THROW(missing.CreateTable(), EKvException, "Таблица с именем nothing не найдена");
    }

    void serverTableLoadsOnEveryOpenAndSendsChangesOnce()
    {
        TKvCDSSession s;
        TKvCDSDatabase* db = s.CreateDatabase("SRV");
        db->SetMode(cdsServer);
        RecordingTunnel tunnel;
        db->SetTunnel(&tunnel);
        TStringList list;
        db->GetTableNames(&list);
        QCOMPARE(list.Text(), QStringLiteral("T\r\n"));

        TKvCDSTable t;
        t.SetCurrentCDSSession(&s);
        t.SetDatabaseName("SRV");
        t.SetTableName("T");
        QVERIFY(t.MaxFieldValue("ID").isNull());
        t.CreateTable();
        QVERIFY(!t.Active());
        t.Open();
        QCOMPARE(t.RecordCount(), 2);
        QCOMPARE(tunnel.Calls, QStringList({"SRV:tables", "SRV:init T", "SRV:load T"}));
        tunnel.Calls.clear();

        t.Append();
        t.FieldByName("NAME")->SetAsString("c");
        t.Post();
        QCOMPARE(tunnel.Calls, QStringList{"SRV:insert T"}); // loading sent nothing, the post once
        QCOMPARE(t.FieldByName("ID")->AsInteger(), 100);
        QCOMPARE(t.MaxFieldValue("ID").toInt(), 100);
        t.Refresh();
        QCOMPARE(tunnel.Calls.size(), 1);
        t.Edit();
        t.FieldByName("NAME")->SetAsString("d");
        t.Post();
        QCOMPARE(tunnel.Calls.last(), QStringLiteral("SRV:update T"));
        t.Delete();
        QCOMPARE(tunnel.Calls.last(), QStringLiteral("SRV:delete T"));

        t.Close();
        t.Open();
        QCOMPARE(tunnel.Calls.last(), QStringLiteral("SRV:load T"));
        QCOMPARE(t.RecordCount(), 3);

        // Without a tunnel a server table cannot lose its changes silently.
        db->SetTunnel(nullptr);
        t.Edit();
        t.FieldByName("NAME")->SetAsString("e");
        KV_EXPECT_THROW(t.Post(), EKvException, "Нет соединения с сервером для базы данных SRV");
        t.Cancel();
    }

    void serverQuery()
    {
        TKvCDSSession s;
        RecordingTunnel tunnel;
        TKvCDSQuery q;
        q.SetCDSSession(&s);
        q.SetDatabaseName("Q");
        q.SetSQL({"select *", "from T"});
        KV_EXPECT_THROW(q.Open(), EKvException, "База данных с именем Q не найдена");
        TKvCDSDatabase* db = s.CreateDatabase("Q");
        db->SetMode(cdsServer);
        db->SetTunnel(&tunnel);
        q.Open();
        QCOMPARE(q.RecordCount(), 2);
        QCOMPARE(tunnel.Calls, QStringList({"Q:initq select *\r\nfrom T", "Q:init T", "Q:loadq select *\r\nfrom T"}));
        QVERIFY(!q.CanModify());
        q.Refresh();
        QCOMPARE(tunnel.Calls.last(), QStringLiteral("Q:loadq select *\r\nfrom T"));
        q.SetSQL({"other"});
        QVERIFY(!q.Active());
    }
};

QTEST_MAIN(TestKvCDSSession)
#include "tst_kvcdssession.moc"
