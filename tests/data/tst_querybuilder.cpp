// The query builder's texts and the SELECT the data technologies assemble from a definition.
#include "data/KvBDEDataTechnology.h"
#include "data/KvDataTechnology.h"
#include "data/KvQueryBuilder.h"
#include "framework/testsupport/TestSupport.h"

#include <QtTest>

namespace {

// A definition as the meta source gives it.
class TFakeDefinition : public IKvTechnologyMetaData {
public:
    QString DataBaseName, ConnectionString, DataType = QStringLiteral("QUERY");
    QList<TKvTechnologyTable> Tables;
    QStringList Fields;
    QString TechnologyDataBaseName() const override { return DataBaseName; }
    QString TechnologyConnectionString() const override { return ConnectionString; }
    QString TechnologyDataType() const override { return DataType; }
    QList<TKvTechnologyTable> TechnologyTables() const override { return Tables; }
    QStringList TechnologyFieldNames() const override { return Fields; }
};

// An SQL-92 technology, as the Firebird one creates its builders.
class TSql92Technology : public TKvCustomDataTechnology {
public:
    TKvQueryBuilder* CreateQueryBuilder() override { return new TKvQueryBuilder(this, stSQL92); }
};

QString Crlf(const QString& text)
{
    QString t = text;
    return t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

} // namespace

class TQueryBuilderTest : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
    void failures();
    void collectSql_data();
    void collectSql();
    void collectSqlWithoutTables();
};

void TQueryBuilderTest::texts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("select without fields") << "select-empty" << "SELECT\n*\nFROM\n  T";
    QTest::newRow("alias equal to the name") << "select-same-alias" << "SELECT\n  ID\nFROM\n  T";
    QTest::newRow("select with all parts")
        << "select-full"
        << "SELECT\n  S.QTY AS QTY,\n  S.PRICE * S.QTY AS TOTAL\nFROM\n  SALES S\nWHERE\n    S.QTY > 0 AND \n  S.PRICE > 0\n"
           "GROUP BY\n  S.QTY\nHAVING\n  COUNT(*) > 1\nORDER BY\n  S.ID, S.QTY";
    QTest::newRow("sql-89 join") << "join-89"
                                 << "SELECT\n*\nFROM\n  SALES S,\n  GOODS G\nWHERE\n  G.ID = S.GOOD_ID";
    QTest::newRow("sql-89 join after a condition")
        << "join-89-where" << "SELECT\n*\nFROM\n  SALES S,\n  GOODS G\nWHERE\n    S.QTY > 0 AND\n  G.ID = S.GOOD_ID";
    QTest::newRow("sql-92 joins")
        << "join-92"
        << "SELECT\n*\nFROM\n  SALES S\n  JOIN GOODS G ON G.ID = S.GOOD_ID\n  LEFT JOIN UNITS U ON U.ID = G.UNIT_ID\n"
           "  CROSS JOIN CALENDAR";
    QTest::newRow("insert") << "insert" << "INSERT INTO T(\n  ID,  NAME\n)\nVALUES (\n  :ID,\n  :NAME\n)";
    QTest::newRow("insert from select") << "insert-select" << "INSERT INTO T(\n  ID\n)\nSELECT ID FROM U";
    QTest::newRow("update") << "update" << "UPDATE T\nSET\n  NAME = :NAME,\n  QTY = :QTY\nWHERE\n  ID = :OLD_ID";
    QTest::newRow("update without parts") << "update-empty" << "UPDATE T";
    QTest::newRow("delete") << "delete" << "DELETE FROM T\nWHERE\n  ID = :OLD_ID AND \n  VER = :OLD_VER";
    QTest::newRow("delete without condition") << "delete-empty" << "DELETE FROM T";
    QTest::newRow("brackets") << "brackets" << "UPDATE [T]\nSET\n  [NAME] = :NAME";
}

void TQueryBuilderTest::texts()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    TKvQueryBuilder b(nullptr, kind == QLatin1String("join-92") ? stSQL92 : stSQL89);
    b.SetMainTable(QStringLiteral("T"));
    QString sql;
    if (kind == QLatin1String("select-empty")) {
        sql = b.MakeSelectSQL();
    } else if (kind == QLatin1String("select-same-alias")) {
        b.SetMainTableAlias(QStringLiteral("T"));
        b.AddSelectField(QStringLiteral("ID"), QStringLiteral("ID"));
        sql = b.MakeSelectSQL();
    } else if (kind == QLatin1String("select-full")) {
        b.SetMainTable(QStringLiteral("SALES"));
        b.SetMainTableAlias(QStringLiteral("S"));
        b.AddSelectField(QStringLiteral("S.QTY"), QStringLiteral("QTY"));
        b.AddSelectField(QStringLiteral("S.PRICE * S.QTY"), QStringLiteral("TOTAL"));
        b.AddWhereCondition(QStringLiteral("S.QTY > 0"));
        b.AddWhereCondition(QStringLiteral("S.PRICE > 0"));
        b.SetGroupBySection(QStringLiteral("S.QTY"));
        b.SetHavingSection(QStringLiteral("COUNT(*) > 1"));
        b.AddOrderBy(QStringLiteral("S.ID"));
        b.AddOrderBy(QStringLiteral("S.QTY"));
        sql = b.MakeSelectSQL();
    } else if (kind.startsWith(QLatin1String("join"))) {
        b.SetMainTable(QStringLiteral("SALES"));
        b.SetMainTableAlias(QStringLiteral("S"));
        if (kind == QLatin1String("join-89-where"))
            b.AddWhereCondition(QStringLiteral("S.QTY > 0"));
        b.InnerJoin(QStringLiteral("GOODS"), QStringLiteral("G"), QStringLiteral("G.ID = S.GOOD_ID"));
        if (kind == QLatin1String("join-92")) {
            b.Join(QStringLiteral("UNITS"), QStringLiteral("U"), QStringLiteral("U.ID = G.UNIT_ID"), jtLeftOuter);
            b.Join(QStringLiteral("CALENDAR"), QStringLiteral("CALENDAR"), QString(), jtCross);
        }
        sql = b.MakeSelectSQL();
    } else if (kind == QLatin1String("insert")) {
        b.AddInsertColumnAndValue(QStringLiteral("ID"), QStringLiteral(":ID"));
        b.AddInsertColumnAndValue(QStringLiteral("NAME"), QStringLiteral(":NAME"));
        sql = b.MakeInsertSQL();
    } else if (kind == QLatin1String("insert-select")) {
        b.AddInsertColumn(QStringLiteral("ID"));
        b.SetInsertFromSection(QStringLiteral("SELECT ID FROM U"));
        sql = b.MakeInsertSQL();
    } else if (kind == QLatin1String("update")) {
        b.AddSetItem(QStringLiteral("NAME"), QStringLiteral(":NAME"));
        b.AddSetItem(QStringLiteral("QTY"), QStringLiteral(":QTY"));
        b.AddWhereCondition(QStringLiteral("ID = :OLD_ID"));
        sql = b.MakeUpdateSQL();
    } else if (kind == QLatin1String("update-empty")) {
        sql = b.MakeUpdateSQL();
    } else if (kind == QLatin1String("delete")) {
        b.AddWhereCondition(QStringLiteral("ID = :OLD_ID"));
        b.AddWhereCondition(QStringLiteral("VER = :OLD_VER"));
        sql = b.MakeDeleteSQL();
    } else if (kind == QLatin1String("delete-empty")) {
        sql = b.MakeDeleteSQL();
    } else if (kind == QLatin1String("brackets")) {
        b.SetSQLDict_Field_LeftBracket(QStringLiteral("["));
        b.SetSQLDict_Field_RightBracket(QStringLiteral("]"));
        b.AddSetItem(QStringLiteral("NAME"), QStringLiteral(":NAME"));
        sql = b.MakeUpdateSQL();
    }
    QCOMPARE(sql, Crlf(expected));
}

void TQueryBuilderTest::failures()
{
    TKvQueryBuilder noMain;
    KV_EXPECT_THROW(noMain.MakeSelectSQL(), EKvException, KvQueryBuilderMsg::NoMainTable);
    KV_EXPECT_THROW(noMain.InnerJoin(QStringLiteral("G"), QString(), QStringLiteral("1 = 1")), EKvException,
                    KvQueryBuilderMsg::NoMainTable);

    TKvQueryBuilder sql92(nullptr, stSQL92);
    sql92.SetMainTable(QStringLiteral("T"));
    KV_EXPECT_THROW(sql92.Join(QStringLiteral("U"), QString(), QString(), jtLeftOuter), EKvException,
                    QStringLiteral("Соединение LEFT JOIN требует условие связи"));
    // A cross join needs no condition; SQL-89 takes a join without one as a plain table.
    sql92.Join(QStringLiteral("U"), QString(), QString(), jtCross);
    TKvQueryBuilder sql89;
    sql89.SetMainTable(QStringLiteral("T"));
    sql89.InnerJoin(QStringLiteral("U"), QString(), QString());
    QCOMPARE(sql89.MakeSelectSQL(), Crlf(QStringLiteral("SELECT\n*\nFROM\n  T,\n  U")));
}

void TQueryBuilderTest::collectSql_data()
{
    QTest::addColumn<bool>("sql92");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sql-89")
        << false << "ID"
        << "SELECT\n  S.QTY AS QTY,\n  G.NAME AS GNAME\nFROM\n  SALES S,\n  GOODS G\nWHERE\n  G.ID = S.GOOD_ID\n"
           "ORDER BY\n  S.ID";
    QTest::newRow("sql-92 with two index fields")
        << true << "ID; DOC_DATE"
        << "SELECT\n  S.QTY AS QTY,\n  G.NAME AS GNAME\nFROM\n  SALES S\n  JOIN GOODS G ON G.ID = S.GOOD_ID\n"
           "ORDER BY\n  S.ID, S.DOC_DATE";
}

void TQueryBuilderTest::collectSql()
{
    QFETCH(bool, sql92);
    QFETCH(QString, index);
    QFETCH(QString, expected);
    TFakeDefinition def;
    def.Tables << TKvTechnologyTable{QStringLiteral("GOODS"), QStringLiteral("G"), QStringLiteral("ID"), QString()}
               << TKvTechnologyTable{QStringLiteral("SALES"), QStringLiteral("S"), index, QStringLiteral("GOOD_ID-G")};
    def.Fields << QStringLiteral("QTY") << QStringLiteral("G.NAME");
    std::unique_ptr<TKvDataTechnology> tech;
    if (sql92)
        tech = std::make_unique<TSql92Technology>();
    else
        tech = std::make_unique<TKvBDEDataTechnology>();
    tech->SetMetaData(&def);
    QCOMPARE(tech->CollectSQL(), Crlf(expected));
    QCOMPARE(tech->children().size(), 0); // the builder is freed
}

void TQueryBuilderTest::collectSqlWithoutTables()
{
    TFakeDefinition def;
    TKvCustomDataTechnology tech;
    tech.SetMetaData(&def);
    KV_EXPECT_THROW(tech.CollectSQL(), EKvException, KvTechnologyMsg::NoTables);
    def.Tables << TKvTechnologyTable{QStringLiteral("SALES"), QString(), QString(), QStringLiteral("GOOD_ID-X")};
    KV_EXPECT_THROW(tech.CollectSQL(), EKvException, QStringLiteral("Не найдена таблица: X"));
}

QTEST_GUILESS_MAIN(TQueryBuilderTest)
#include "tst_querybuilder.moc"
