// The BDE and ADO data technologies over SQLite: data sets on the connection of an alias,
// parameters, SQL text, catalog lists, sequences refused, and sets of another library left alone.
#include "data/KvADODataTechnology.h"
#include "data/KvBDEDataTechnology.h"
#include "data/KvConnectionList.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/ado/AdoDataSets.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Session.h"
#include "framework/testsupport/ConfigFolderBuilder.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/StringList.h"

#include <QtTest>

namespace {

class TDefinition : public IKvTechnologyMetaData {
public:
    QString DataBaseName, ConnectionString;
    QString TechnologyDataBaseName() const override { return DataBaseName; }
    QString TechnologyConnectionString() const override { return ConnectionString; }
    QString TechnologyDataType() const override { return QStringLiteral("QUERY"); }
    QList<TKvTechnologyTable> TechnologyTables() const override { return {}; }
    QStringList TechnologyFieldNames() const override { return {}; }
};

} // namespace

class TTechnologiesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void bdeOnTheConnectionOfAnAlias();
    void adoOnTheConnectionOfAnAlias();
    void customMakesNothing();

private:
    QTemporaryDir FDir;
    QString FRoot;
};

void TTechnologiesTest::initTestCase()
{
    QVERIFY(FDir.isValid());
    TConfigFolderBuilder cfg(FDir.path());
    cfg.SqliteDatabase(QStringLiteral("base.sqlite"),
                       QStringLiteral("CREATE TABLE GOODS (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), QTY INTEGER);"
                                      "INSERT INTO GOODS VALUES (1, 'Гвозди', 10);"
                                      "INSERT INTO GOODS VALUES (2, 'Шурупы', 5);"));
    FRoot = cfg.Write();
    QFile ini(FDir.filePath(QStringLiteral("bde.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[BASE]\r\nTYPE=STANDARD\r\nPATH=%1base.sqlite\r\n").arg(FRoot).toUtf8());
    ini.close();
    qputenv("KV_BDE_CONFIG", FDir.filePath(QStringLiteral("bde.ini")).toUtf8());
    Session().Reload();
}

void TTechnologiesTest::bdeOnTheConnectionOfAnAlias()
{
    TKvConnectionList list;
    auto* d = new TKvConnectionDescriptor();
    d->SetAlias(QStringLiteral("BASE"));
    d->SetActive(true);
    list.AddConnection(d);
    list.Connect();
    QVERIFY(d->Connected());

    TDefinition def;
    def.DataBaseName = QStringLiteral("BASE");
    QObject window;
    TKvBDEDataTechnology tech;
    tech.SetMetaData(&def);
    tech.SetDataSetOwner(&window);

    auto* query = qobject_cast<TQuery*>(tech.CreateQuery(QStringLiteral("SELECT * FROM GOODS WHERE QTY >= :MINQTY")));
    QVERIFY(query);
    QCOMPARE(query->parent(), &window);
    QCOMPARE(query->Database(), d->BDEDatabase());
    QCOMPARE(tech.GetParamCount(query), 1);
    TStringList names;
    tech.FillParamNames(query, &names);
    QCOMPARE(names.Count(), 1);
    QCOMPARE(names.Strings(0), QStringLiteral("MINQTY"));
    tech.SetParamValue(query, 0, 6);
    QCOMPARE(tech.GetParamByNameValueAsString(query, QStringLiteral("minqty")), QStringLiteral("6"));
    query->Open();
    QCOMPARE(query->RecordCount(), 1);
    tech.SetParamByNameString(query, QStringLiteral("MINQTY"), QStringLiteral("  "), false);
    QCOMPARE(tech.GetParamByNameValueAsString(query, QStringLiteral("MINQTY")), QStringLiteral("  "));
    tech.SetParamByNameString(query, QStringLiteral("MINQTY"), QStringLiteral("  "), true);
    QVERIFY(query->ParamByName(QStringLiteral("MINQTY")).IsNull());
    tech.SetParamByNameString(query, QStringLiteral("NOT_A_PARAM"), QStringLiteral("1"), false);
    KV_EXPECT_THROW(tech.GetParamByNameValueAsString(query, QStringLiteral("NOT_A_PARAM")), EDatabaseError,
                    QStringLiteral("Параметр NOT_A_PARAM не найден"));

    QVERIFY(!tech.SetQuerySQL(query, QStringLiteral("SELECT * FROM GOODS WHERE QTY >= :MINQTY")));
    QVERIFY(query->Prepared());
    QVERIFY(tech.SetQuerySQL(query, QStringLiteral("SELECT NAME FROM GOODS")));
    QCOMPARE(tech.GetQuerySQL(query).trimmed(), QStringLiteral("SELECT NAME FROM GOODS"));
    QCOMPARE(tech.GetParamCount(query), 0);

    auto* table = qobject_cast<TTable*>(tech.CreateTable(QStringLiteral("BASE"), QStringLiteral("GOODS")));
    QVERIFY(table);
    tech.SetTableIndex(QStringLiteral("NAME"), table);
    tech.SetReadonlyDataSet(table, true);
    QVERIFY(table->ReadOnly());
    table->Open();
    QCOMPARE(table->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Гвозди"));

    TStringList list2;
    tech.GetTableNames(&list2);
    QCOMPARE(list2.IndexOf(QStringLiteral("GOODS")) >= 0, true);
    tech.GetFieldNames(QStringLiteral("GOODS"), &list2);
    QCOMPARE(list2.Text(), QStringLiteral("ID\r\nNAME\r\nQTY\r\n"));
    TKvTableFieldInfoList infos;
    tech.FillFieldInfoList(QStringLiteral("GOODS"), &infos);
    QCOMPARE(infos.Count(), 3);
    QCOMPARE(infos.Items(2)->FieldName, QStringLiteral("QTY"));
    QCOMPARE(infos.Items(2)->Position, 2);
    QVERIFY(!infos.Items(2)->HasDefaultValue);

    KV_EXPECT_THROW(tech.GetNextSeqValue(query, QStringLiteral("S")), EDatabaseError,
                    QStringLiteral("Для базы данных STANDARD переключатель NEXTSEQVAL не поддерживается"));

    // An ADO query handed to the BDE technology is left alone.
    TADOQuery ado;
    ado.SetSQL(QStringLiteral("SELECT :A"));
    QCOMPARE(tech.GetParamCount(&ado), 0);
    QCOMPARE(tech.GetParamByNameValueAsString(&ado, QStringLiteral("A")), QString());
    QVERIFY(!tech.SetQuerySQL(&ado, QStringLiteral("SELECT 2")));
    QVERIFY(!tech.CreateEditDataSet());
    table->Close();
    query->Close();
    list.Disconnect();
}

void TTechnologiesTest::adoOnTheConnectionOfAnAlias()
{
    TKvConnectionList list;
    auto* d = new TKvConnectionDescriptor();
    d->SetAlias(QStringLiteral("ADO"));
    d->SetConnectionType(KvConnectionType::ADO);
    d->SetParam(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1base.sqlite").arg(FRoot));
    d->SetActive(true);
    list.AddConnection(d);
    list.Connect();
    QVERIFY(d->Connected());

    TDefinition def;
    TKvADODataTechnology tech;
    tech.SetMetaData(&def);
    tech.SetADOConnection(d->ADOConnection());
    auto* query = qobject_cast<TADOQuery*>(tech.CreateQuery(QStringLiteral("SELECT * FROM GOODS WHERE ID = :ID")));
    QVERIFY(query);
    QCOMPARE(query->parent(), &tech);
    tech.SetParamByNameValue(query, QStringLiteral("ID"), 2);
    query->Open();
    QCOMPARE(query->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Шурупы"));
    auto* table = qobject_cast<TADOTable*>(tech.CreateTable(QStringLiteral("ignored alias"), QStringLiteral("GOODS")));
    QVERIFY(table);
    QCOMPARE(table->Connection(), d->ADOConnection());
    QCOMPARE(table->TableName(), QStringLiteral("GOODS"));
    // The catalog comes through the alias's connection, or one made from the definition's string.
    TStringList names;
    tech.GetFieldNames(QStringLiteral("GOODS"), &names);
    QCOMPARE(names.Count(), 3);
    def.ConnectionString = d->Param();
    tech.GetTableNames(&names);
    QVERIFY(names.IndexOf(QStringLiteral("GOODS")) >= 0);
    KV_EXPECT_THROW(tech.GetNextSeqValue(query, QStringLiteral("S")), EDatabaseError,
                    QStringLiteral("Для технологии ADO переключатель NEXTSEQVAL не поддерживается"));
    query->Close();
    list.Disconnect();
}

void TTechnologiesTest::customMakesNothing()
{
    TKvCustomDataTechnology tech;
    QVERIFY(!tech.CreateTable(QStringLiteral("A"), QStringLiteral("T")));
    QVERIFY(!tech.CreateQuery(QStringLiteral("SELECT 1")));
    QVERIFY(!tech.CreateQueryWithSameTransaction(QStringLiteral("SELECT 1"), nullptr));
    QVERIFY(!tech.CreateEditDataSet());
    QCOMPARE(tech.GetNextSeqValue(nullptr, QStringLiteral("S")), 0);
    std::unique_ptr<TKvQueryBuilder> b(tech.CreateQueryBuilder());
    QCOMPARE(b->SQLStandard(), stSQL89);
}

QTEST_GUILESS_MAIN(TTechnologiesTest)
#include "tst_technologies.moc"
