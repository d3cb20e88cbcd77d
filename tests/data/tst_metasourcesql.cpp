// The SQL a meta source produces for typical window settings, text for text: the reference
// tables' queries, the edit texts of a QUERYTABLE source, the main query with a named filter,
// ORDER BY by field name and by column number (with and without the key fields), the key filter
// of the edit data set and the LIKE query of a "COMPLEX" cell. SQLite through BDE (SQL-89 texts)
// and the IBX technology's builder (SQL-92 texts) where no database is needed.
#include "MetaSourceFixture.h"
#include "data/KvMetaData.h"
#include "data/KvMetaSourceSQL.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QtTest>

namespace {

// The orders definition, with ORDERS's columns as meta fields and the given switches on ID / NAME.
void DefineOrders(TKvMetaSource& ms, TDataType type, const QString& idSwitch, const QString& nameSwitch)
{
    DefineOrdersTable(ms, type);
    ms.MetaFields().FindMetaField(QStringLiteral("ID"))->FieldSwitch = idSwitch;
    ms.MetaFields().FindMetaField(QStringLiteral("NAME"))->FieldSwitch = nameSwitch;
    ms.MetaFields().AddMetaField(QStringLiteral("ST.TITLE"), QStringLiteral("Регион"), QStringLiteral("SMALLREF"),
                                 QString(), QString());
}

} // namespace

class TMetaSourceSqlTest : public QObject {
    Q_OBJECT
private slots:
    void referenceTableQuery_data();
    void referenceTableQuery();
    void editTexts_data();
    void editTexts();
    void mainQueryWithNamedFilter_data();
    void mainQueryWithNamedFilter();
    void orderBy_data();
    void orderBy();
    void keyFilterOfTheEditSet_data();
    void keyFilterOfTheEditSet();
    void complexLikeQuery();
};

void TMetaSourceSqlTest::referenceTableQuery_data()
{
    QTest::addColumn<int>("technology");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<bool>("keyFilter");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bde customers by key") << int(dtBDE) << "CUST" << true << ""
                                          << "SELECT\r\n  CUST.ID,\r\n  CUST.NAME,\r\n  CUST.STATE_ID\r\nFROM\r\n  "
                                             "CUSTOMERS CUST\r\nWHERE\r\n    CUST.ID = :ID";
    QTest::newRow("bde customers ordered") << int(dtBDE) << "CUST" << false << "CUST.NAME"
                                           << "SELECT\r\n  CUST.ID,\r\n  CUST.NAME,\r\n  CUST.STATE_ID\r\nFROM\r\n  "
                                              "CUSTOMERS CUST\r\nORDER BY\r\n  CUST.NAME";
    QTest::newRow("bde states") << int(dtBDE) << "ST" << true << ""
                                << "SELECT\r\n  ST.ID,\r\n  ST.TITLE\r\nFROM\r\n  STATES ST\r\nWHERE\r\n    "
                                   "ST.ID = :ID";
    QTest::newRow("ibx customers by key") << int(dtIBX) << "CUST" << true << ""
                                          << "SELECT\r\n  CUST.ID,\r\n  CUST.NAME,\r\n  CUST.STATE_ID\r\nFROM\r\n  "
                                             "CUSTOMERS CUST\r\nWHERE\r\n    CUST.ID = :ID";
    QTest::newRow("ibx states ordered") << int(dtIBX) << "ST" << false << "ST.TITLE"
                                        << "SELECT\r\n  ST.ID,\r\n  ST.TITLE\r\nFROM\r\n  STATES ST\r\nORDER BY\r\n  "
                                           "ST.TITLE";
}

// The query of a reference table: its index field, the fields its relations start from and the
// meta fields that name it, each once, sorted.
void TMetaSourceSqlTest::referenceTableQuery()
{
    QFETCH(int, technology);
    QFETCH(QString, alias);
    QFETCH(bool, keyFilter);
    QFETCH(QString, order);
    QFETCH(QString, expected);
    TKvMetaSource ms;
    DefineOrders(ms, dtQueryTable, QStringLiteral("KEY"), QString());
    ms.MetaData()->DataTechnology = TDataTechnology(technology);
    ms.BuildRelations();
    QCOMPARE(ms.SQLPart().CollectSQLForTable(ms.MetaTables().FindByAlias(alias), keyFilter, order), expected);
}

void TMetaSourceSqlTest::editTexts_data()
{
    QTest::addColumn<QString>("idSwitch");
    QTest::addColumn<QString>("nameSwitch");
    QTest::addColumn<QStringList>("expected"); // select, refresh, insert, modify, delete
    const QString select = "SELECT\r\n  ORDERS.ID,\r\n  ORDERS.CUST_ID,\r\n  ORDERS.QTY,\r\n  ORDERS.NAME,\r\n  "
                           "ORDERS.PRICE\r\nFROM\r\n  ORDERS\r\nWHERE\r\n    ORDERS.ID = :ID";
    QTest::newRow("key") << "KEY" << ""
                         << QStringList{select, select,
                                        "INSERT INTO ORDERS(\r\n  ID,  CUST_ID,  QTY,  NAME,  PRICE\r\n)\r\nVALUES (\r\n  "
                                        ":ID,\r\n  :CUST_ID,\r\n  :QTY,\r\n  :NAME,\r\n  :PRICE\r\n)",
                                        "UPDATE ORDERS\r\nSET\r\n  CUST_ID = :CUST_ID,\r\n  QTY = :QTY,\r\n  NAME = :NAME,\r\n  "
                                        "PRICE = :PRICE\r\nWHERE\r\n  ID = :ID",
                                        "DELETE FROM ORDERS\r\nWHERE\r\n  ID = :ID"};
    QTest::newRow("read-only key, calculated name")
        << "KEY;READONLY" << "CALCULATED"
        << QStringList{select, select,
                       "INSERT INTO ORDERS(\r\n  CUST_ID,  QTY,  PRICE\r\n)\r\nVALUES (\r\n  :CUST_ID,\r\n  :QTY,\r\n  "
                       ":PRICE\r\n)",
                       "UPDATE ORDERS\r\nSET\r\n  CUST_ID = :CUST_ID,\r\n  QTY = :QTY,\r\n  PRICE = :PRICE\r\nWHERE\r\n  "
                       "ID = :ID",
                       "DELETE FROM ORDERS\r\nWHERE\r\n  ID = :ID"};
    const QString twoKeys = "SELECT\r\n  ORDERS.ID,\r\n  ORDERS.CUST_ID,\r\n  ORDERS.QTY,\r\n  ORDERS.NAME,\r\n  "
                            "ORDERS.PRICE\r\nFROM\r\n  ORDERS\r\nWHERE\r\n    ORDERS.ID = :ID AND \r\n  "
                            "ORDERS.NAME = :NAME";
    QTest::newRow("two keys, read-only name")
        << "KEY" << "KEY;READONLY"
        << QStringList{twoKeys, twoKeys,
                       "INSERT INTO ORDERS(\r\n  ID,  CUST_ID,  QTY,  PRICE\r\n)\r\nVALUES (\r\n  :ID,\r\n  "
                       ":CUST_ID,\r\n  :QTY,\r\n  :PRICE\r\n)",
                       "UPDATE ORDERS\r\nSET\r\n  CUST_ID = :CUST_ID,\r\n  QTY = :QTY,\r\n  PRICE = :PRICE\r\nWHERE\r\n  "
                       "ID = :ID AND \r\n  NAME = :NAME",
                       "DELETE FROM ORDERS\r\nWHERE\r\n  ID = :ID AND \r\n  NAME = :NAME"};
}

// The five texts of a QUERYTABLE source's edit data set: the main table's meta fields in the
// order of its columns, the KEY fields as the condition, read-only and calculated ones not written.
void TMetaSourceSqlTest::editTexts()
{
    QFETCH(QString, idSwitch);
    QFETCH(QString, nameSwitch);
    QFETCH(QStringList, expected);
    TOrdersDatabase db;
    TKvMetaSource ms;
    DefineOrders(ms, dtQueryTable, idSwitch, nameSwitch);
    ms.BuildRelations();
    const TKvEditSQLTexts texts = ms.SQLPart().CollectEditSQLTexts();
    QCOMPARE((QStringList{texts.Select, texts.Refresh, texts.Insert, texts.Modify, texts.Delete}), expected);
}

void TMetaSourceSqlTest::mainQueryWithNamedFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << ""
                          << "SELECT ID, QTY FROM ORDERS WHERE CUST_ID = 1\r\n"
                             "/* INSERT NAMEDFILTER BEGIN */ /* INSERT NAMEDFILTER END */\r\nORDER BY ID\r\n";
    QTest::newRow("named") << "Крупные"
                           << "SELECT ID, QTY FROM ORDERS WHERE CUST_ID = 1\r\n"
                              "/* INSERT NAMEDFILTER BEGIN */ AND QTY >= 6 /* INSERT NAMEDFILTER END */\r\nORDER BY ID\r\n";
}

// The main query as it goes to the database: the lines of the definition, the named filter in
// force, then the window's macros.
void TMetaSourceSqlTest::mainQueryWithNamedFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    TOrdersDatabase db;
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    ms->MetaData()->DataTechnology = dtBDE;
    ms->MetaData()->DataBaseName = QStringLiteral("MAIN");
    ms->SQL().Add(QStringLiteral("SELECT ID, QTY FROM ORDERS WHERE CUST_ID = [CUST]"));
    ms->SQL().Add(QStringLiteral("/* INSERT NAMEDFILTER BEGIN */ /* INSERT NAMEDFILTER END */"));
    ms->SQL().Add(QStringLiteral("ORDER BY ID"));
    ms->NamedFilters().Add(QStringLiteral("Крупные"), QStringLiteral("QTY >= 6"));
    ms->OnSQLTextEvent = [](QObject*, const QString& sql) {
        QString s = sql;
        return s.replace(QStringLiteral("[CUST]"), QStringLiteral("1"));
    };
    ms->ApplyNamedFilter(filter);
    QVERIFY(ms->Prepare());
    QCOMPARE(ms->SQLPart().GetQuerySQL(ms->DataSet()), expected);
}

void TMetaSourceSqlTest::orderBy_data()
{
    QTest::addColumn<bool>("withKeys");
    QTest::addColumn<QString>("byName"); // empty: by the column number
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    const QString base = "SELECT ID, CUST_ID, QTY, NAME FROM ORDERS WHERE QTY > 0";
    QTest::newRow("name") << false << "QTY" << 0 << base + "  ORDER BY QTY\r\n";
    QTest::newRow("name with keys") << true << "QTY" << 0 << base + "  ORDER BY QTY, ID, NAME\r\n";
    QTest::newRow("number") << false << "" << 2 << base + "  ORDER BY 3\r\n";
    QTest::newRow("number with keys") << true << "" << 2 << base + "  ORDER BY 3, 1, 4\r\n";
    QTest::newRow("number -1 with keys") << true << "" << -1 << base + " \r\n";
    // A server that folds names (PostgreSQL) names the columns in lower case; the configuration's
    // key names still find them.
    const QString lower = "SELECT id, cust_id, qty, name FROM ORDERS WHERE QTY > 0";
    QTest::newRow("number with keys, names folded") << true << "" << 2 << lower + "  ORDER BY 3, 1, 4\r\n";
}

// A query source's ORDER BY: by a field name or a column number, the key fields after it when
// the definition sorts with the primary key; the query re-opens sorted.
void TMetaSourceSqlTest::orderBy()
{
    QFETCH(bool, withKeys);
    QFETCH(QString, byName);
    QFETCH(int, number);
    QFETCH(QString, expected);
    TOrdersDatabase db;
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    ms->MetaData()->DataTechnology = dtBDE;
    ms->MetaData()->DataBaseName = QStringLiteral("MAIN");
    ms->MetaData()->SortWithPrimaryKey = withKeys;
    ms->SQL().SetText(QString(expected).section(QLatin1String("  ORDER BY"), 0, 0).trimmed() + QStringLiteral(" ORDER BY ID"));
    ms->MetaFields().AddMetaField(QStringLiteral("ID"), QString(), QStringLiteral("KEY"), QString(), QString());
    ms->MetaFields().AddMetaField(QStringLiteral("NAME"), QString(), QStringLiteral("KEY"), QString(), QString());
    QVERIFY(ms->Prepare());
    if (byName.isEmpty())
        ms->SQLPart().OrderByFieldNumber(number);
    else
        ms->SQLPart().OrderByFieldName(byName);
    QCOMPARE(ms->SQLPart().GetQuerySQL(ms->DataSet()), expected);
    QVERIFY(ms->DataSet()->Active());
}

void TMetaSourceSqlTest::keyFilterOfTheEditSet_data()
{
    QTest::addColumn<QString>("idSwitch");
    QTest::addColumn<QString>("nameSwitch");
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("expected"); // empty: no key field, the message shows
    QTest::newRow("number key") << "KEY" << "" << 3 << "ID = 3";
    QTest::newRow("text key with a quote") << "" << "KEY" << 1 << "NAME = 'O''Neil'";
    QTest::newRow("two keys") << "KEY" << "KEY" << 2 << "ID = 2 AND NAME = 'Smith'";
    QTest::newRow("null key") << "KEY" << "KEY" << 5 << "ID = 5 AND NAME = NULL";
    QTest::newRow("no key") << "" << "" << 1 << "";
}

// The filter that puts the edit data set on the shown record: each KEY field as a literal.
void TMetaSourceSqlTest::keyFilterOfTheEditSet()
{
    QFETCH(QString, idSwitch);
    QFETCH(QString, nameSwitch);
    QFETCH(int, record);
    QFETCH(QString, expected);
    TOrdersDatabase db;
    db.Exec(QStringLiteral("INSERT INTO ORDERS VALUES (5, 2, 1, NULL, 5)"));
    TTestDialogService dialogs;
    QObject window;
    auto* ms = new TKvMetaSource(&window);
    DefineOrdersTable(*ms, dtTable);
    ms->MetaFields().FindMetaField(QStringLiteral("ID"))->FieldSwitch = idSwitch;
    ms->MetaFields().FindMetaField(QStringLiteral("NAME"))->FieldSwitch = nameSwitch;
    QVERIFY(ms->Prepare());
    QVERIFY(ms->DataSet()->Locate(QStringLiteral("ID"), record));
    if (expected.isEmpty())
        dialogs.ExpectMessage(QStringLiteral("Не найдено ни одного ключевого поля."));
    ms->SQLPart().SetFilterToTable();
    dialogs.VerifyAllUsed();
    QCOMPARE(ms->EditDataSet()->Filter(), expected);
}

// The LIKE query of a "COMPLEX" cell over its reference table.
void TMetaSourceSqlTest::complexLikeQuery()
{
    TKvMetaSource ms;
    DefineOrders(ms, dtTable, QStringLiteral("KEY"), QString());
    ms.BuildRelations();
    QCOMPARE(ms.SQLPart().CollectComplexLikeSQL(QStringLiteral("CUSTNAME")),
             QString("SELECT ID AS CUST_ID, NAME AS CUSTNAME FROM CUSTOMERS WHERE NAME LIKE'%[CUSTNAME]%' "
                     "ORDER BY NAME"));
    QCOMPARE(ms.SQLPart().CollectComplexLikeSQL(QStringLiteral("STTITLE")),
             QString("SELECT ID AS STATE_ID, TITLE AS STTITLE FROM STATES WHERE TITLE LIKE'%[STTITLE]%' "
                     "ORDER BY TITLE"));
    KV_EXPECT_THROW(ms.SQLPart().CollectComplexLikeSQL(QStringLiteral("NOPE")), EKvException, "Не найдено поле: NOPE");
}

QTEST_MAIN(TMetaSourceSqlTest)
#include "tst_metasourcesql.moc"
