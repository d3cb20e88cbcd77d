// The 1C:Enterprise tunnel against a fake connector: connection string, tables, attributes, the
// type map, field names, references, reuse of the described query, filtering, read-only data.
#include "data/KvCDS1C83Tunnel.h"
#include "data/KvCDSSession.h"
#include "data/KvCDSTable.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/FormatSettings.h"
#include "framework/text/StringList.h"

#include <QDateTime>

namespace {

// A reference value of the fake infobase: not text, so the tunnel asks for its XML form.
struct FakeRef {
    QString Guid;
};

struct FakeInfobase {
    QString ConnectionString;
    QStringList Catalogs{"Товары", "Склады"};
    QStringList Documents{"Заказ"};
    QHash<QString, QStringList> Attributes{{"Справочник.Товары", {"Код", "Наименование", "Цена"}}};
    QList<TKv1CColumn> Columns;
    QList<QVariantList> Rows;
    QStringList Executed;
    int Released = 0;
    int FailAtRow = -1; // the cursor's Next at that row fails as the connector would
};

QVariant Type(const QString& AName) { return QVariant(AName); } // a type's text is its name here

class FakeSelection : public IKv1CSelection {
public:
    explicit FakeSelection(FakeInfobase* AIb) : FIb(AIb) {}
    bool Next() override
    {
        if (++FRow == FIb->FailAtRow)
            throw EKvException("Соединение с информационной базой разорвано");
        return FRow < FIb->Rows.size();
    }
    QVariant Get(int AIndex) override { return FIb->Rows.at(FRow).value(AIndex); }

private:
    FakeInfobase* FIb;
    int FRow = -1;
};

class FakeResult : public IKv1CQueryResult {
public:
    explicit FakeResult(FakeInfobase* AIb) : FIb(AIb) {}
    ~FakeResult() override { ++FIb->Released; }
    int ColumnCount() override { return FIb->Columns.size(); }
    TKv1CColumn Column(int AIndex) override { return FIb->Columns.at(AIndex); }
    std::shared_ptr<IKv1CSelection> Select() override { return std::make_shared<FakeSelection>(FIb); }

private:
    FakeInfobase* FIb;
};

class FakeQuery : public IKv1CQuery {
public:
    explicit FakeQuery(FakeInfobase* AIb) : FIb(AIb) {}
    void SetText(const QString& AText) override { FText = AText; }
    std::shared_ptr<IKv1CQueryResult> Execute() override
    {
        FIb->Executed << FText;
        return std::make_shared<FakeResult>(FIb);
    }

private:
    FakeInfobase* FIb;
    QString FText;
};

class FakeConnection : public IKv1CConnection {
public:
    explicit FakeConnection(FakeInfobase* AIb) : FIb(AIb) {}
    QStringList CatalogNames() override { return FIb->Catalogs; }
    QStringList DocumentNames() override { return FIb->Documents; }
    bool FindAttributes(const QString& AFullName, QStringList& AAttributes) override
    {
        if (!FIb->Attributes.contains(AFullName))
            return false;
        AAttributes = FIb->Attributes.value(AFullName);
        return true;
    }
    std::shared_ptr<IKv1CQuery> NewQuery() override { return std::make_shared<FakeQuery>(FIb); }
    QString String(const QVariant& AValue) override { return AValue.toString(); }
    QString XMLString(const QVariant& AValue) override
    {
        return AValue.canConvert<FakeRef>() ? "ref:" + AValue.value<FakeRef>().Guid : AValue.toString();
    }

private:
    FakeInfobase* FIb;
};

class FakeConnector : public IKv1CConnector {
public:
    explicit FakeConnector(FakeInfobase* AIb) : FIb(AIb) {}
    std::shared_ptr<IKv1CConnection> Connect(const QString& AConnectionString) override
    {
        FIb->ConnectionString = AConnectionString;
        if (AConnectionString.contains("wrong"))
            throw EKvException("Неверный путь к информационной базе; строка соединения: Pwd=\"secret\"");
        return std::make_shared<FakeConnection>(FIb);
    }

private:
    FakeInfobase* FIb;
};

} // namespace

Q_DECLARE_METATYPE(FakeRef)

class TestKvCDS1C83Tunnel : public QObject {
    Q_OBJECT

    FakeInfobase FIb;
    std::unique_ptr<TKvCDS1C83Tunnel> FTunnel;

    void Connect(const QString& AFolder = "C:\\Base\\Торговля")
    {
        FTunnel = std::make_unique<TKvCDS1C83Tunnel>();
        FTunnel->SetSettings({"ONE_C", "Иванов", "pa\"ss", AFolder, QString()});
        FTunnel->Connect();
    }

    // ATable reads the catalogue "Справочник.Товары" through the tunnel, in server mode.
    void ServeGoods(TKvCDSSession& ASession, TKvCDSTable& ATable)
    {
        TKvCDSDatabase* db = ASession.CreateDatabase("1C");
        db->SetMode(cdsServer);
        db->SetTunnel(FTunnel.get());
        ATable.SetCurrentCDSSession(&ASession);
        ATable.SetDatabaseName("1C");
        ATable.SetTableName("Справочник.Товары");
    }

private slots:
    void init()
    {
        FIb = FakeInfobase();
        TKvCDS1C83Tunnel::SetConnectorFactory([this] { return std::make_unique<FakeConnector>(&FIb); });
    }
    void cleanup()
    {
        FTunnel.reset();
        TKvCDS1C83Tunnel::SetConnectorFactory({});
    }

    void noConnectorOnThisSystem()
    {
        TKvCDS1C83Tunnel::SetConnectorFactory({});
        TKvCDS1C83Tunnel tunnel;
        KV_EXPECT_THROW(tunnel.Connect(), EKvException, "V83.ComConnector");
        KV_EXPECT_THROW(tunnel.Connect(), EKvException, "недоступна в этой системе");
        QVERIFY(!tunnel.Connected());
    }

    void connectionString()
    {
        Connect();
        QVERIFY(FTunnel->Connected());
        QCOMPARE(FIb.ConnectionString, QStringLiteral("File=\"C:\\Base\\Торговля\";Usr=\"Иванов\";Pwd=\"pa\"\"ss\""));
        FTunnel->Disconnect();
        QVERIFY(!FTunnel->Connected());
        // The connector's own message, with the password masked.
        FTunnel = std::make_unique<TKvCDS1C83Tunnel>();
        FTunnel->SetSettings({"ONE_C", "u", "p", "wrong", QString()});
        try {
            FTunnel->Connect();
            QFAIL("no failure");
        } catch (const EKvException& e) {
            QVERIFY(e.Message().contains("Неверный путь"));
            QVERIFY(!e.Message().contains("secret"));
        }
        QVERIFY(!FTunnel->Connected());
    }

    void tableAndFieldNames()
    {
        Connect();
        TStringList list;
        list.Add("old");
        FTunnel->GetTableNames(&list);
        QCOMPARE(list.Text(), QStringLiteral("Справочник.Товары\r\nСправочник.Склады\r\nДокумент.Заказ\r\n"));
        FTunnel->GetFieldNames("Справочник.Товары", &list);
        QCOMPARE(list.Text(), QStringLiteral("Код\r\nНаименование\r\nЦена\r\n"));
        FTunnel->GetFieldNames("Справочник.Нет", &list);
        QCOMPARE(list.Count(), 0);
    }

    void typeMap_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<int>("fieldType");
        QTest::newRow("string") << QStringList{"Строка"} << int(ftString);
        QTest::newRow("boolean") << QStringList{"Булево"} << int(ftBoolean);
        QTest::newRow("date") << QStringList{"Дата"} << int(ftTimeStamp);
        QTest::newRow("number") << QStringList{"Число"} << int(ftFloat);
        QTest::newRow("result") << QStringList{"Результат запроса"} << int(ftBlob);
        QTest::newRow("reference") << QStringList{"Справочник ссылка: Товары"} << int(ftString);
        QTest::newRow("null then number") << QStringList{"Null", "Число", "Строка"} << int(ftFloat);
        QTest::newRow("only null") << QStringList{"Null"} << int(ftUnknown);
        QTest::newRow("no type") << QStringList{} << int(ftUnknown);
    }
    void typeMap()
    {
        QFETCH(QStringList, types);
        QFETCH(int, fieldType);
        QVariantList t;
        for (const QString& s : types)
            t << Type(s);
        FIb.Columns = {{"Первая", 10, {Type("Строка")}}, {"Поле", 12, t}};
        Connect();
        TClientDataSet ds;
        FTunnel->InitQuery(&ds, "ВЫБРАТЬ 1");
        QCOMPARE(FIb.Executed, QStringList{"ВЫБРАТЬ 1"});
        if (fieldType == ftUnknown) {
            QCOMPARE(ds.FieldDefs().Count(), 1);
            return;
        }
        QCOMPARE(ds.FieldDefs().Count(), 2);
        QCOMPARE(int(ds.FieldDefs()[1].DataType()), fieldType);
        QCOMPARE(ds.FieldDefs()[1].Size(), fieldType == ftString ? 12 : 0);
    }

    void fieldNamesCountSkippedColumns()
    {
        const QString long30 = QString(30, QChar(u'Я'));
        const QString long28 = QString(28, QChar(u'Ж'));
        FIb.Columns = {{"A", 5, {Type("Строка")}},
                       {"Пусто", 5, {Type("Null")}},
                       {"C", 5, {Type("Число")}},
                       {long28, 5, {Type("Число")}},
                       {long30, 5, {Type("Строка")}}};
        Connect();
        TClientDataSet ds;
        FTunnel->InitQuery(&ds, "q");
        QCOMPARE(ds.FieldDefs().Count(), 4);
        QCOMPARE(ds.FieldDefs()[2].Name(), long28);
        QCOMPARE(ds.FieldDefs()[3].Name(), QString(28, QChar(u'Я')) + "_5");
        QCOMPARE(TKvCDS1C83Tunnel::FieldNameOf(QString(29, 'x'), 2), QString(28, 'x') + "_2");
    }

    void recordsWithReferencesThroughTheTable()
    {
        FIb.Columns = {{"Ссылка", 36, {Type("Справочник ссылка: Товары")}},
                       {"Наименование", 20, {Type("Строка")}},
                       {"Пометка", 0, {Type("Булево")}},
                       {"Дата", 0, {Type("Дата")}},
                       {"Цена", 0, {Type("Null"), Type("Число")}},
                       {"Состав", 0, {Type("Результат запроса")}}};
        FIb.Rows = {{QVariant::fromValue(FakeRef{"0001"}), "Чай", true, QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC),
                     12.5, QVariant("nested")},
                    {QVariant::fromValue(FakeRef{"0002"}), QVariant(), false, QVariant(), QVariant(), QVariant()}};
        Connect();
        TKvCDSSession session;
        TKvCDSTable table;
        ServeGoods(session, table);
        table.SetFilter("Цена > 1");
        table.SetFiltered(true);
        table.CreateTable();
        QCOMPARE(FIb.Executed, QStringList{"select * from Справочник.Товары"});
        table.Open();
        QCOMPARE(FIb.Executed.size(), 1); // the described query is used for the first load
        QVERIFY(table.Filtered());
        QCOMPARE(table.RecordCount(), 1);
        QCOMPARE(table.FieldByName("Ссылка")->AsString(), QStringLiteral("ref:0001"));
        QCOMPARE(table.FieldByName("Наименование")->AsString(), QStringLiteral("Чай"));
        QCOMPARE(table.FieldByName("Пометка")->DataType(), ftBoolean);
        QCOMPARE(table.FieldByName("Дата")->AsDateTime(), EncodeDate(2024, 3, 1) + 10.0 / 24);
        QCOMPARE(table.FieldByName("Цена")->AsFloat(), 12.5);
        QVERIFY(table.FieldByName("Состав")->IsNull()); // blobs stay empty
        table.SetFiltered(false);
        QCOMPARE(table.RecordCount(), 2);

        table.Close();
        table.Open();
        QCOMPARE(FIb.Executed.size(), 2); // the second open runs the statement again
        QCOMPARE(table.RecordCount(), 2);

        // Read-only: a post is refused loudly and nothing is sent.
        table.Edit();
        table.FieldByName("Наименование")->SetAsString("Кофе");
        KV_EXPECT_THROW(table.Post(), EKvException, "только для чтения");
        table.Cancel();
        table.Append();
        KV_EXPECT_THROW(table.Post(), EKvException, "только для чтения");
        table.Cancel();
        KV_EXPECT_THROW(table.Delete(), EKvException, "только для чтения");
        QCOMPARE(table.RecordCount(), 2);
        QCOMPARE(FIb.Rows[0][1].toString(), QStringLiteral("Чай"));
    }

    // A load the connector breaks off after two rows: the table opens with the two rows read, and
    // the open raises the connector's error; the next open reads the table whole.
    void tableOpenFailingPartWayKeepsTheRowsRead()
    {
        FIb.Columns = {{"Наименование", 20, {Type("Строка")}}};
        FIb.Rows = {{"Чай"}, {"Сахар"}, {"Соль"}};
        FIb.FailAtRow = 2;
        Connect();
        TKvCDSSession session;
        TKvCDSTable table;
        ServeGoods(session, table);
        table.CreateTable();
        KV_EXPECT_THROW(table.Open(), EKvException, "разорвано");
        QVERIFY(table.Active());
        QCOMPARE(table.RecordCount(), 2);
        table.First();
        QCOMPARE(table.FieldByName("Наименование")->AsString(), QStringLiteral("Чай"));
        table.Last();
        QCOMPARE(table.FieldByName("Наименование")->AsString(), QStringLiteral("Сахар"));
        QCOMPARE(FIb.Released, FIb.Executed.size()); // the query is released after the failure too

        FIb.FailAtRow = -1;
        table.Close();
        table.Open();
        QCOMPARE(table.RecordCount(), 3);
    }

    void filteredDataSetIsFilledUnfiltered()
    {
        FIb.Columns = {{"N", 0, {Type("Число")}}};
        FIb.Rows = {{1.0}, {2.0}, {3.0}};
        Connect();
        TClientDataSet ds;
        ds.SetFilter("N > 1");
        ds.SetFiltered(true);
        FTunnel->InitQuery(&ds, "q");
        QVERIFY(!ds.Filtered());
        FTunnel->LoadQueryData(&ds, "q");
        QVERIFY(ds.Filtered());
        QCOMPARE(ds.RecordCount(), 2);
        QCOMPARE(FIb.Executed.size(), 1);
        QVERIFY(FIb.Released >= 1); // the result is released after the load
    }
};

QTEST_MAIN(TestKvCDS1C83Tunnel)
#include "tst_kvcds1c83tunnel.moc"
