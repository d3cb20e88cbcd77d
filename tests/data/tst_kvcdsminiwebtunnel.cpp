// The web tunnel against a small service on localhost: login, table list, metadata, records,
// changes, error answers, time limit and refused XML.
#include "TestHttpService.h"

#include "data/KvCDSDataTechnology.h"
#include "data/KvCDSMiniWebTunnel.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "data/KvCDSSession.h"
#include "data/KvCDSTable.h"
#include "data/KvSafeXml.h"
#include "data/KvXMLSAXLoader.h"
#include "framework/core/Application.h"
#include "framework/core/LongOperation.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/StringList.h"

#include <QTimer>

namespace {

const QByteArray Meta =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<table><fields>"
    "<field name=\"ID\" caption=\"ID\" precision=\"0\" index=\"0\" type=\"ftInteger\" size=\"4\" visible=\"1\"/>"
    "<field name=\"NAME\" caption=\"NAME\" precision=\"0\" index=\"1\" type=\"ftString\" size=\"40\"/>"
    "<field name=\"PRICE\" caption=\"PRICE\" precision=\"2\" index=\"2\" type=\"ftFloat\" size=\"8\"/>"
    "<field name=\"secret\" caption=\"HIDDEN_CAP\" precision=\"0\" index=\"3\" type=\"ftString\" size=\"5\" visible=\"0\" link=\"-1\"/>"
    "</fields></table>";

const QByteArray Records =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
    "<table name=\"GOODS\"><data record_count=\"3\" packet_size=\"-1\" file_name=\"\">"
    "<record ID=\"1\" NAME=\"\xD7\xE0\xE9\" PRICE=\"1.5\" HIDDEN_CAP=\"a\"/>"
    "<record ID=\"2\" NAME=\"#NULL\" PRICE=\"2,25\" HIDDEN_CAP=\"&amp;lt;b\"/>"
    "<record ID=\"3\" PRICE=\"#NULL\"/>"
    "</data></table>";

const QByteArray EntityDoc =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE table [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
    "<table name=\"T\"><data record_count=\"1\"><record ID=\"&x;\"/></data></table>";

void Define(TClientDataSet& ds)
{
    ds.FieldDefs().Add("ID", ftInteger);
    ds.FieldDefs().Add("NAME", ftString, 40);
    ds.FieldDefs().Add("PRICE", ftFloat);
    ds.FieldDefs().Add("HIDDEN_CAP", ftString, 5);
    ds.CreateDataSet();
}

// What the CDS technology reads of a meta source.
class TechMeta : public IKvTechnologyMetaData {
public:
    QString Database;
    QString TechnologyDataBaseName() const override { return Database; }
    QString TechnologyConnectionString() const override { return {}; }
    QString TechnologyDataType() const override { return QStringLiteral("TABLE"); }
    QList<TKvTechnologyTable> TechnologyTables() const override { return {}; }
    QStringList TechnologyFieldNames() const override { return {}; }
};

} // namespace

class TestKvCDSMiniWebTunnel : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestHttpService> FService;
    std::unique_ptr<TKvCDSMiniWebTunnel> FTunnel;

    void MakeTunnel(const QString& AParam)
    {
        FTunnel = std::make_unique<TKvCDSMiniWebTunnel>();
        FTunnel->SetSettings({QStringLiteral("ALIAS1"), QStringLiteral("user"), QStringLiteral("p\"w"), AParam,
                              QStringLiteral("proj")});
    }

    // The service's table GOODS through a server-mode database of the session.
    void OpenGoods(TKvCDSSession& ASession, TKvCDSTable& ATable)
    {
        TKvCDSDatabase* db = ASession.CreateDatabase("WEB");
        db->SetMode(cdsServer);
        db->SetTunnel(FTunnel.get());
        ATable.SetCurrentCDSSession(&ASession);
        ATable.SetDatabaseName("WEB");
        ATable.SetTableName("GOODS");
        ATable.CreateTable();
        ATable.Open();
    }

private slots:
    void init()
    {
        FService = std::make_unique<TTestHttpService>();
        MakeTunnel(FService->Param());
        FService->Answer("/svc/auth", "<session_id>  S-77 \n</session_id>");
    }
    void cleanup()
    {
        FTunnel.reset();
        FService.reset();
    }

    void requestUrl_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("url");
        QTest::newRow("no port") << "host/svc" << "http://host:80/svc/auth";
        QTest::newRow("port") << "host:8081/svc" << "http://host:8081/svc/auth";
        QTest::newRow("trailing slash") << "host:8081/svc/" << "http://host:8081/svc/auth";
        QTest::newRow("bad port") << "host:abc/svc" << "http://host:80/svc/auth";
        QTest::newRow("no path") << " host " << "http://host:80/auth";
        QTest::newRow("http kept plain") << "http://host/a/b" << "http://host:80/a/b/auth";
        QTest::newRow("https kept") << "HTTPS://host/svc" << "https://host:443/svc/auth";
        QTest::newRow("https port") << "https://host:8443/svc" << "https://host:8443/svc/auth";
    }
    void requestUrl()
    {
        QFETCH(QString, param);
        QFETCH(QString, url);
        MakeTunnel(param);
        QCOMPARE(FTunnel->RequestUrl("auth").toString(), url);
    }

    void loginKeepsSessionAndSendsItLater()
    {
        QVERIFY(!FTunnel->Connected());
        FTunnel->Connect();
        QVERIFY(FTunnel->Connected());
        QCOMPARE(FTunnel->SessionId(), QStringLiteral("S-77"));
        const TTestHttpRequest& auth = FService->Last();
        QCOMPARE(auth.Names(), QStringList({"format", "project", "user", "password"}));
        QCOMPARE(auth.Field("user"), QStringLiteral("user"));
        QCOMPARE(auth.Field("password"), QStringLiteral("p\"w"));
        QCOMPARE(auth.Field("project"), QStringLiteral("proj"));

        FService->Answer("/svc/connection/viewTables", "<tables><table>GOODS</table><table> ORDERS </table></tables>");
        TStringList list;
        list.Add("kept");
        FTunnel->GetTableNames(&list);
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list[1], QStringLiteral("GOODS"));
        QCOMPARE(list[2], QStringLiteral("ORDERS"));
        const TTestHttpRequest& tables = FService->Last();
        QCOMPARE(tables.Names(), QStringList({"session_id", "format", "project", "alias"}));
        QCOMPARE(tables.Field("session_id"), QStringLiteral("S-77"));
        QCOMPARE(tables.Field("alias"), QStringLiteral("ALIAS1")); // no database name: the alias
        FTunnel->SetDatabaseName("DB1");
        FTunnel->GetTableNames(&list);
        QCOMPARE(FService->Last().Field("alias"), QStringLiteral("DB1"));

        FTunnel->Disconnect();
        QVERIFY(!FTunnel->Connected());
    }

    void loginFailures_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("error root") << QByteArray("<error>Неверный пароль</error>") << 200 << "Неверный пароль";
        QTest::newRow("empty") << QByteArray(" \r\n ") << 200 << "Не удалось подключиться к серверу";
        QTest::newRow("error status with error doc") << QByteArray("<error>Нет проекта</error>") << 500 << "Нет проекта";
        QTest::newRow("error status") << QByteArray("oops") << 500 << "Error";
    }
    void loginFailures()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, message);
        FService->Answer("/svc/auth", answer, status);
        KV_EXPECT_THROW(FTunnel->Connect(), EKvException, message);
        QVERIFY(!FTunnel->Connected());
    }

    // An error element's text is the failure's message as it stands, an empty one too.
    void errorElementTextIsTheMessage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("login, empty") << "/svc/auth" << QByteArray("<error/>");
        QTest::newRow("login, blanks") << "/svc/auth" << QByteArray("<error>  </error>");
        QTest::newRow("metadata, empty") << "/svc/dataset/getMetaData" << QByteArray("<error></error>");
        QTest::newRow("records, empty") << "/svc/dataset/select" << QByteArray("<table name=\"T\"><error></error></table>");
        QTest::newRow("records, text") << "/svc/dataset/select" << QByteArray("<table name=\"T\"><error> Нет прав </error></table>");
    }
    void errorElementTextIsTheMessage()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        FService->Answer(path, answer);
        TClientDataSet ds;
        Define(ds);
        QString message = QStringLiteral("<none>");
        try {
            if (path.endsWith("auth"))
                FTunnel->Connect();
            else if (path.endsWith("getMetaData"))
                FTunnel->InitTable(&ds, "T");
            else
                FTunnel->LoadTableData(&ds, "T");
        } catch (const EKvException& e) {
            message = e.Message();
        }
        const QString text = QString::fromUtf8(answer).contains("Нет прав") ? QStringLiteral("Нет прав") : QString();
        QCOMPARE(message, text);
    }

    // The answer's body however the service frames it.
    void answerFraming_data()
    {
        QTest::addColumn<QByteArray>("reply");
        const QByteArray doc = "<session_id>S-9</session_id>";
        QTest::newRow("length") << ("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(doc.size()) + "\r\n\r\n" + doc);
        QTest::newRow("chunks") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                              "5\r\n<sess\r\n17;x=1\r\nion_id>S-9</session_id>\r\n0\r\n\r\n");
        QTest::newRow("to the close") << ("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n" + doc);
        QTest::newRow("interim answer first") << ("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\ncontent-length: "
                                                  + QByteArray::number(doc.size()) + "\r\n\r\n" + doc);
    }
    void answerFraming()
    {
        QFETCH(QByteArray, reply);
        FService->RawAnswer("/svc/auth", reply);
        FTunnel->Connect();
        QCOMPARE(FTunnel->SessionId(), QStringLiteral("S-9"));
    }

    void unreachableServiceRaises()
    {
        MakeTunnel(QStringLiteral("127.0.0.1:1/svc"));
        KV_EXPECT_THROW(FTunnel->Connect(), EKvException, "");
        QVERIFY(!FTunnel->Connected());
    }

    void silentServiceTimesOut()
    {
        FService->Silent("/svc/auth");
        FTunnel->SetTimeout(300);
        KV_EXPECT_THROW(FTunnel->Connect(), EKvException, "не ответил");
    }

    void metadataDefinesFields()
    {
        FService->Answer("/svc/dataset/getMetaData", Meta);
        TClientDataSet ds;
        FTunnel->InitTable(&ds, "GOODS");
        const TTestHttpRequest& req = FService->Last();
        QCOMPARE(req.Names(), QStringList({"session_id", "format", "project", "alias", "type", "table"}));
        QCOMPARE(req.Field("type"), QStringLiteral("table"));
        QCOMPARE(req.Field("table"), QStringLiteral("GOODS"));
        QVERIFY(ds.Active());
        QCOMPARE(ds.FieldDefs().Count(), 4);
        QCOMPARE(ds.FieldByName("ID")->DataType(), ftInteger);
        QCOMPARE(ds.FieldDefs()[0].Size(), 0); // size read for strings only
        QCOMPARE(ds.FieldDefs()[1].Size(), 40);
        QCOMPARE(ds.FieldDefs()[2].Precision(), 2);
        QCOMPARE(ds.FieldDefs()[3].Name(), QStringLiteral("HIDDEN_CAP")); // caption names the field
        QCOMPARE(ds.FieldDefs()[3].Attributes(), TFieldAttributes(faHiddenCol | faLink));

        TStringList names;
        FTunnel->GetFieldNames("GOODS", &names);
        QCOMPARE(names.Text(), QStringLiteral("ID\r\nNAME\r\nPRICE\r\nHIDDEN_CAP\r\n"));

        FTunnel->InitQuery(&ds, "select 1");
        QCOMPARE(FService->Last().Field("type"), QStringLiteral("sql"));
        QCOMPARE(FService->Last().Field("sql"), QStringLiteral("select 1"));
        QCOMPARE(ds.FieldDefs().Count(), 4); // a query replaces the definitions
    }

    void metadataNeedsItsAttributes()
    {
        FService->Answer("/svc/dataset/getMetaData",
                         "<table><fields><field name=\"A\" caption=\"A\" index=\"0\" type=\"ftString\"/></fields></table>");
        TClientDataSet ds;
        KV_EXPECT_THROW(FTunnel->InitTable(&ds, "T"), EConvertError, "precision");
        FService->Answer("/svc/dataset/getMetaData",
                         "<table><fields><field name=\"A\" caption=\"A\" precision=\"x\" index=\"0\" type=\"ftString\"/></fields></table>");
        KV_EXPECT_THROW(FTunnel->InitTable(&ds, "T"), EConvertError, "precision");
    }

    // "index" is the position of a definition: C, B, A with indexes 2, 1, 0 become A, B, C, in a
    // metadata answer and in a records document; definitions without one keep their order.
    void fieldDefinitionsFollowTheirIndex_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("expected");
        const QString cba = "<field name=\"C\" caption=\"C\" precision=\"0\" index=\"2\" type=\"ftString\" size=\"5\"/>"
                            "<field name=\"B\" caption=\"B\" precision=\"0\" index=\"1\" type=\"ftInteger\"/>"
                            "<field name=\"A\" caption=\"A\" precision=\"0\" index=\"0\" type=\"ftString\" size=\"7\"/>";
        QTest::newRow("reversed") << cba << "A:7 B:0 C:5";
        QTest::newRow("shuffled")
            << "<field name=\"B\" caption=\"\" precision=\"0\" index=\"1\" type=\"ftInteger\"/>"
               "<field name=\"C\" caption=\"\" precision=\"0\" index=\"2\" type=\"ftString\" size=\"5\"/>"
               "<field name=\"A\" caption=\"\" precision=\"0\" index=\"0\" type=\"ftString\" size=\"7\"/>"
            << "A:7 B:0 C:5";
        QTest::newRow("equal indexes keep their order")
            << "<field name=\"Y\" caption=\"Y\" precision=\"0\" index=\"0\" type=\"ftString\" size=\"2\"/>"
               "<field name=\"X\" caption=\"X\" precision=\"0\" index=\"0\" type=\"ftString\" size=\"3\"/>"
            << "Y:2 X:3";
    }
    void fieldDefinitionsFollowTheirIndex()
    {
        QFETCH(QString, fields);
        QFETCH(QString, expected);
        auto shape = [](const TClientDataSet& ds) {
            QStringList r;
            for (int i = 0; i < ds.FieldDefs().Count(); ++i)
                r << ds.FieldDefs()[i].Name() + ':' + QString::number(ds.FieldDefs()[i].Size());
            return r.join(' ');
        };
        FService->Answer("/svc/dataset/getMetaData", "<table><fields>" + fields.toUtf8() + "</fields></table>");
        TClientDataSet meta;
        FTunnel->InitTable(&meta, "T");
        QCOMPARE(shape(meta), expected);

        TClientDataSet ds;
        TKvXMLSAXLoader loader;
        loader.SetDataSet(&ds);
        loader.LoadDataFromString("<table name=\"T\"><fields>" + fields + "</fields><data record_count=\"1\">"
                                  "<record A=\"a\" C=\"c\" X=\"x\" Y=\"y\"/></data></table>", true);
        QCOMPARE(shape(ds), expected);
        QCOMPARE(ds.Fields(0)->AsString(), QString(expected.at(0)).toLower());
    }

    void selectReadsNullsAndBothSeparators()
    {
        FService->Answer("/svc/dataset/select", Records);
        TClientDataSet ds;
        Define(ds);
        FTunnel->LoadTableData(&ds, "GOODS");
        QCOMPARE(FService->Last().Field("table"), QStringLiteral("GOODS"));
        QCOMPARE(ds.RecordCount(), 3);
        ds.First();
        QCOMPARE(ds.FieldByName("NAME")->AsString(), QStringLiteral("Чай")); // windows-1251 answer
        QCOMPARE(ds.FieldByName("PRICE")->AsFloat(), 1.5);
        QCOMPARE(ds.FieldByName("PRICE")->DisplayWidth(), 25);
        ds.Next();
        QVERIFY(ds.FieldByName("NAME")->IsNull());
        QCOMPARE(ds.FieldByName("PRICE")->AsFloat(), 2.25);
        QCOMPARE(ds.FieldByName("HIDDEN_CAP")->AsString(), QStringLiteral("<b")); // decoded twice
        ds.Next();
        QVERIFY(ds.FieldByName("PRICE")->IsNull());
        QCOMPARE(ds.FieldByName("NAME")->AsString(), QString()); // a missing attribute reads empty

        FTunnel->LoadQueryData(&ds, "select * from GOODS");
        QCOMPARE(FService->Last().Field("type"), QStringLiteral("sql"));
        QCOMPARE(ds.RecordCount(), 6); // appended
    }

    void recordsDocumentDefinesFieldsAndHonoursFileName()
    {
        TClientDataSet ds;
        TKvXMLSAXLoader loader;
        loader.SetDataSet(&ds);
        loader.LoadDataFromString(
            "<table name=\"T\"><fields><field name=\"A\" type=\"ftString\" size=\"7\" required=\"-1\"/>"
            "<field name=\"B\" caption=\"BB\" type=\"ftInteger\" size=\"x\"/></fields>"
            "<data record_count=\"2\"><record A=\"1\" BB=\"5\"/><record A=\"2\"/></data></table>",
            true);
        QCOMPARE(loader.TableName(), QStringLiteral("T"));
        QCOMPARE(loader.RecordCount(), 2);
        QCOMPARE(ds.FieldDefs()[0].Size(), 7);
        QVERIFY(ds.FieldDefs()[0].Required());
        QCOMPARE(ds.FieldDefs()[1].Name(), QStringLiteral("BB"));
        QCOMPARE(ds.RecordCount(), 2);
        QVERIFY(ds.Locate("BB", 5));

        TKvXMLSAXLoader outside;
        outside.SetDataSet(&ds);
        outside.LoadDataFromString("<table><data record_count=\"9\" file_name=\"x.xml\"><record A=\"3\"/></data></table>", true);
        QCOMPARE(ds.RecordCount(), 2);
        QCOMPARE(outside.InnerFileName(), QStringLiteral("x.xml"));
    }

    void loadCancelAndErrorElement()
    {
        TClientDataSet ds;
        Define(ds);
        TKvXMLSAXLoader loader;
        loader.SetDataSet(&ds);
        int asked = 0;
        loader.OnLoadCancel = [&](bool& ACancel) { ACancel = ++asked == 2; };
        KV_EXPECT_THROW(loader.LoadDataFromBytes(Records, true), EKvParseCancel, "Загрузка таблицы GOODS отменена");
        QCOMPARE(ds.RecordCount(), 1); // what was read stays

        FService->Answer("/svc/dataset/select",
                         "<table name=\"T\"><data><record ID=\"9\"/></data><error>Нет доступа к таблице</error></table>");
        KV_EXPECT_THROW(FTunnel->LoadTableData(&ds, "T"), EKvException, "Нет доступа к таблице");
        FService->Answer("/svc/dataset/getMetaData", "<error>Таблица не найдена</error>");
        KV_EXPECT_THROW(FTunnel->InitTable(&ds, "T"), EKvException, "Таблица не найдена");
    }

    void emptyAnswerToEveryRequest_data()
    {
        QTest::addColumn<int>("call");
        for (int i = 0; i < 5; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }
    void emptyAnswerToEveryRequest()
    {
        QFETCH(int, call);
        const QStringList paths{"connection/viewTables", "dataset/getMetaData", "dataset/select", "dataset/delete",
                                "dataset/insert"};
        FService->Answer("/svc/" + paths[call], "  \n\t ");
        TClientDataSet ds;
        Define(ds);
        ds.Append();
        ds.FieldByName("ID")->SetAsInteger(1);
        TStringList list;
        std::function<void()> calls[] = {
            [&] { FTunnel->GetTableNames(&list); }, [&] { FTunnel->InitTable(&ds, "T"); },
            [&] { FTunnel->LoadTableData(&ds, "T"); }, [&] { FTunnel->DeleteTableData(&ds, "T"); },
            [&] { FTunnel->InsertTableData(&ds, "T"); }};
        KV_EXPECT_THROW(calls[call](), EKvException, "Не удалось подключиться к серверу");
    }

    void externalEntityRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("login") << "auth";
        QTest::newRow("metadata") << "dataset/getMetaData";
        QTest::newRow("records") << "dataset/select";
    }
    void externalEntityRefused()
    {
        QFETCH(QString, path);
        FService->Answer("/svc/" + path, EntityDoc);
        TClientDataSet ds;
        Define(ds);
        if (path == "auth")
            KV_EXPECT_THROW(FTunnel->Connect(), EKvException, KvXmlEntityRefused);
        else if (path == "dataset/select")
            KV_EXPECT_THROW(FTunnel->LoadTableData(&ds, "T"), EKvException, KvXmlEntityRefused);
        else
            KV_EXPECT_THROW(FTunnel->InitTable(&ds, "T"), EKvException, KvXmlEntityRefused);
        QCOMPARE(ds.RecordCount(), 0);
        // An entity used without a declaration is refused too.
        TKvXMLSAXLoader loader;
        loader.SetDataSet(&ds);
        KV_EXPECT_THROW(loader.LoadDataFromString("<table><data><record ID=\"&x;\"/></data></table>", true),
                        EKvException, KvXmlEntityRefused);
    }

    // A hostile answer nested 400,000 deep (2.8 MB) is refused with a message instead of
    // overflowing the stack; a deep tree is freed without recursion.
    void deeplyNestedAnswerRefused()
    {
        const int depth = 400000;
        const QByteArray deep = QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
        FService->Answer("/svc/auth", deep);
        KV_EXPECT_THROW(FTunnel->Connect(), EKvException, "вложен глубже 256 уровней");
        // Just within the limit is still read.
        const QByteArray fits = QByteArray("<a>").repeated(KvXmlMaxDepth) + QByteArray("</a>").repeated(KvXmlMaxDepth);
        QCOMPARE(KvXmlParse(fits)->Name, QStringLiteral("a"));
        {
            auto root = std::make_unique<TKvXmlElement>();
            TKvXmlElement* last = root.get();
            for (int i = 0; i < 1000000; ++i) {
                last->Children.push_back(std::make_unique<TKvXmlElement>());
                last = last->Children.back().get();
            }
        }
    }

    // Through the client-dataset table in server mode: an insert reads back the key the service
    // assigned; a null field is not sent, an empty string is; the refresh after a post does not
    // reload; a failed post stays in edit.
    void tableInsertReadsBackServerKey()
    {
        FService->Answer("/svc/dataset/getMetaData", Meta);
        FService->Answer("/svc/dataset/select", Records);
        FService->Answer("/svc/dataset/insert",
                         "<table name=\"GOODS\"><data record_count=\"1\"><record ID=\"42\" NAME=\"\" PRICE=\"7.5\" HIDDEN_CAP=\"#NULL\"/></data></table>");
        FService->Answer("/svc/dataset/delete", "<ok/>");
        TKvCDSSession session;
        TKvCDSTable table;
        OpenGoods(session, table);
        QCOMPARE(table.RecordCount(), 3);
        QCOMPARE(FService->Count("/svc/dataset/select"), 1);
        QCOMPARE(FService->Last().Field("alias"), QStringLiteral("WEB"));

        table.Append();
        table.FieldByName("NAME")->SetAsString("");
        table.FieldByName("PRICE")->SetAsFloat(7.5);
        table.Post();
        const TTestHttpRequest& insert = FService->Last();
        QCOMPARE(insert.Path, QStringLiteral("/svc/dataset/insert"));
        QCOMPARE(insert.Names(), QStringList({"session_id", "format", "project", "alias", "type", "fetchRow", "table",
                                              "@NAME", "@PRICE"}));
        QCOMPARE(insert.Field("@NAME"), QString());
        QCOMPARE(insert.Field("@PRICE"), QStringLiteral("7,5"));
        QCOMPARE(table.FieldByName("ID")->AsInteger(), 42);
        QCOMPARE(table.RecordCount(), 4);
        table.Refresh(); // skipped once after a post
        QCOMPARE(FService->Count("/svc/dataset/select"), 1);
        QVERIFY(table.Locate("ID", 42));
        table.Refresh();
        QCOMPARE(FService->Count("/svc/dataset/select"), 2);
        QCOMPARE(table.RecordCount(), 3); // the service's list again

        table.Close();
        QCOMPARE(table.FieldDefs().Count(), 4);
        table.Open();
        QCOMPARE(FService->Count("/svc/dataset/select"), 3);

        FService->Answer("/svc/dataset/update", "<error>Запись заблокирована</error>");
        table.First();
        table.Edit();
        table.FieldByName("NAME")->SetAsString("new");
        KV_EXPECT_THROW(table.Post(), EKvException, "Запись заблокирована");
        QCOMPARE(table.State(), dsEdit);
        table.Cancel();
        QCOMPARE(table.FieldByName("NAME")->AsString(), QStringLiteral("Чай"));

        table.Delete();
        QCOMPARE(FService->Last().Path, QStringLiteral("/svc/dataset/delete"));
        QCOMPARE(FService->Last().Field("@ID"), QStringLiteral("1"));
        QCOMPARE(table.RecordCount(), 2);
        FService->Answer("/svc/dataset/delete", "<error>Нельзя удалить</error>");
        KV_EXPECT_THROW(table.Delete(), EKvException, "Нельзя удалить");
        QCOMPARE(table.RecordCount(), 2);
    }

    // A service that drops the connection without answering a change gets the change once, and
    // the post fails with the connection's reason, leaving the record in edit.
    void changeIsSentOnce_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("insert") << "insert";
        QTest::newRow("update") << "update";
        QTest::newRow("delete") << "delete";
    }
    void changeIsSentOnce()
    {
        QFETCH(QString, command);
        FService->Answer("/svc/dataset/getMetaData", Meta);
        FService->Answer("/svc/dataset/select", Records);
        const QString path = "/svc/dataset/" + command;
        FService->Drop(path);
        TKvCDSSession session;
        TKvCDSTable table;
        OpenGoods(session, table);
        if (command == "delete") {
            KV_EXPECT_THROW(table.Delete(), EKvException, "");
            QCOMPARE(table.RecordCount(), 3);
        } else {
            if (command == "insert")
                table.Append();
            else
                table.Edit();
            table.FieldByName("NAME")->SetAsString("Кофе");
            KV_EXPECT_THROW(table.Post(), EKvException, "");
            QVERIFY(table.State() == dsInsert || table.State() == dsEdit);
        }
        // Nothing is sent again later either.
        QTest::qWait(300);
        QCOMPARE(FService->Count(path), 1);
    }

    // A "MINIWEB" connection of the connection list keeps a server-mode database of its alias;
    // a meta source's technology opens a table of it, which connects through the web tunnel.
    void connectionOpensThroughTheWebTunnel()
    {
        FService->Answer("/svc/dataset/getMetaData", Meta);
        FService->Answer("/svc/dataset/select", Records);
        FService->Answer("/svc/connection/viewTables", "<tables><table>GOODS</table></tables>");
        QStringList shown;
        Application()->OnException = [&](QObject*, const std::exception& e) { shown << QString::fromUtf8(e.what()); };
        {
            TKvConnectionList list;
            auto* d = new TKvConnectionDescriptor();
            d->SetAlias("WEBSHOP");
            d->SetConnectionType("WEBSERVICE");
            d->SetParam("http://" + FService->Param());
            d->SetLogin("clerk");
            d->SetPassword("secret");
            d->SetProject("shop");
            d->SetAutoCreateDatabase(true);
            d->SetActive(true);
            list.AddConnection(d);
            TKvCDSDatabase* db = CDSSession()->GetDatabaseByName("WEBSHOP");
            QVERIFY(db);
            QCOMPARE(db->Mode(), cdsServer);
            QVERIFY(!d->Connected());

            QObject metaSource;
            TechMeta meta;
            meta.Database = "WEBSHOP";
            TKvCDSDataTechnology tech(&metaSource);
            tech.SetMetaData(&meta);
            TStringList tables;
            tech.GetTableNames(&tables); // connects first
            QVERIFY(d->Connected());
            QVERIFY(qobject_cast<TKvCDSMiniWebTunnel*>(d->Tunnel()));
            QCOMPARE(FService->Requests.first().Path, QStringLiteral("/svc/auth"));
            QCOMPARE(FService->Requests.first().Field("user"), QStringLiteral("clerk"));
            QCOMPARE(tables.Text(), QStringLiteral("GOODS\r\n"));

            TDataSet* table = tech.CreateTable("WEBSHOP", "GOODS");
            QCOMPARE(table->parent(), &metaSource);
            table->Open();
            QCOMPARE(table->RecordCount(), 3);
            QCOMPARE(FService->Last().Field("alias"), QStringLiteral("WEBSHOP"));
            QCOMPARE(FService->Last().Field("project"), QStringLiteral("shop"));
            KV_EXPECT_THROW(tech.GetNextSeqValue(table, "G"), EKvException,
                            "Для технологии CDS переключатель NEXTSEQVAL не поддерживается");

            TDataSet* query = tech.CreateQuery("select *\r\nfrom GOODS");
            QCOMPARE(tech.GetQuerySQL(query), QStringLiteral("select *\r\nfrom GOODS"));
            query->Open();
            QCOMPARE(FService->Last().Field("sql"), QStringLiteral("select *\r\nfrom GOODS"));
            QVERIFY(!tech.SetQuerySQL(query, "select 2"));
            QVERIFY(!query->Active());
            QCOMPARE(tech.GetQuerySQL(query), QStringLiteral("select 2"));
            list.Disconnect();
        }
        // The connection's database goes with the connection.
        QVERIFY(!CDSSession()->GetDatabaseByName("WEBSHOP"));
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
        Application()->OnException = nullptr;
    }

    void stopRequestEndsTheWait()
    {
        FService->Silent("/svc/auth");
        TLongOperation op;
        QTimer::singleShot(100, [&] { op.Interrupt(); });
        KV_EXPECT_THROW(FTunnel->Connect(), EOperationInterrupted, "");
    }
};

QTEST_MAIN(TestKvCDSMiniWebTunnel)
#include "tst_kvcdsminiwebtunnel.moc"
