// Search conditions per dialect, sort clauses, search markers and select lists.
#include "foundation/KvSQLUtils.h"
#include "foundation/KvUtils.h"
#include "framework/testsupport/TestSupport.h"

#include <QtTest>

class TstKvSqlUtils : public QObject {
    Q_OBJECT

private slots:
    void findExpr_data()
    {
        QTest::addColumn<int>("findType");
        QTest::addColumn<bool>("noCase");
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const int fb = sdFirebird, ansi = sdAnsi92, a89 = sdAnsi89;
        QTest::newRow("containing fb nocase") << int(sftContaining) << true << fb << "Иван" << "NAME CONTAINING 'Иван'";
        QTest::newRow("containing ansi nocase") << int(sftContaining) << true << ansi << "Иван" << "UPPER(NAME) LIKE '%ИВАН%'";
        QTest::newRow("containing ansi89 case") << int(sftContaining) << false << a89 << "ab" << "NAME LIKE '%ab%'";
        QTest::newRow("starting fb") << int(sftStarting) << false << fb << "ab" << "NAME STARTING WITH 'ab'";
        QTest::newRow("starting fb nocase") << int(sftStarting) << true << fb << "ab" << "UPPER(NAME) STARTING WITH 'AB'";
        QTest::newRow("starting ansi") << int(sftStarting) << false << ansi << "ab" << "NAME LIKE 'ab%'";
        QTest::newRow("ending fb") << int(sftEnding) << false << fb << "ab" << "NAME LIKE '%ab'";
        QTest::newRow("ending ansi nocase") << int(sftEnding) << true << ansi << "ab" << "UPPER(NAME) LIKE '%AB'";
        QTest::newRow("equal fb nocase") << int(sftEqual) << true << fb << "ab" << "UPPER(NAME) = 'AB'";
        QTest::newRow("equal ansi") << int(sftEqual) << false << ansi << "ab" << "NAME = 'ab'";
        QTest::newRow("like is the user's pattern") << int(sftLike) << false << ansi << "a%b_" << "NAME LIKE 'a%b_'";
        QTest::newRow("similar fb") << int(sftSimilar) << false << fb << "[ab]%" << "NAME SIMILAR TO '[ab]%'";
        QTest::newRow("similar ansi") << int(sftSimilar) << false << ansi << "a%" << "NAME LIKE 'a%'";
        QTest::newRow("apostrophe doubled") << int(sftEqual) << false << fb << "O'Hara" << "NAME = 'O''Hara'";
        QTest::newRow("apostrophe containing fb") << int(sftContaining) << false << fb << "'; DROP" << "NAME CONTAINING '''; DROP'";
        QTest::newRow("typed wildcards matched literally") << int(sftContaining) << false << ansi << "50%_x"
                                                           << "NAME LIKE '%50\\%\\_x%' ESCAPE '\\'";
        QTest::newRow("typed wildcard ending fb") << int(sftEnding) << false << fb << "%" << "NAME LIKE '%\\%' ESCAPE '\\'";
        QTest::newRow("outside enumeration") << 99 << false << fb << "x" << "";
    }
    void findExpr()
    {
        QFETCH(int, findType);
        QFETCH(bool, noCase);
        QFETCH(int, dialect);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(KvSQLMakeFindExpr(QStringLiteral("NAME"), value, static_cast<TSQLFindType>(findType), noCase,
                                   static_cast<TSQLDialect>(dialect)),
                 expected);
    }

    void findExprWithParam_data()
    {
        QTest::addColumn<int>("findType");
        QTest::addColumn<bool>("noCase");
        QTest::addColumn<QString>("expected");
        const QString p = QStringLiteral("CAST (:ULVO_FIND_VALUE AS VARCHAR(8191))");
        QTest::newRow("containing") << int(sftContaining) << true << "NAME CONTAINING " + p;
        QTest::newRow("equal nocase") << int(sftEqual) << true << "UPPER(NAME) = UPPER(" + p + ")";
        QTest::newRow("starting") << int(sftStarting) << false << "NAME STARTING WITH " + p;
        QTest::newRow("ending") << int(sftEnding) << false << "NAME LIKE '%' || " + p;
        QTest::newRow("ending nocase") << int(sftEnding) << true << "UPPER(NAME) LIKE '%' || UPPER(" + p + ")";
        QTest::newRow("like") << int(sftLike) << false << "NAME LIKE " + p;
        QTest::newRow("similar") << int(sftSimilar) << false << "NAME SIMILAR TO " + p;
    }
    void findExprWithParam()
    {
        QFETCH(int, findType);
        QFETCH(bool, noCase);
        QFETCH(QString, expected);
        QCOMPARE(KvIBXSQLMakeFindExprWithParam(QStringLiteral("NAME"), QStringLiteral("ULVO_FIND_VALUE"),
                                               static_cast<TSQLFindType>(findType), noCase),
                 expected);
    }

    void dialogChoices()
    {
        QCOMPARE(decodeFindType(0), sftContaining);
        QCOMPARE(decodeFindType(1), sftStarting);
        QCOMPARE(decodeFindType(2), sftEnding);
        QCOMPARE(decodeFindType(3), sftEqual);
        QCOMPARE(decodeFindType(-1), sftEqual);
        QVERIFY(decodeCaseInsensetive(1));
        QVERIFY(!decodeCaseInsensetive(0));
        QCOMPARE(KvMakeLikePattern(QStringLiteral("x"), slpNone), QStringLiteral("x"));
        QCOMPARE(KvMakeLikePattern(QStringLiteral("x"), slpEnding), QStringLiteral("%x"));
    }

    void order_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("replace") << "SELECT * FROM T ORDER BY A" << "B, C" << "SELECT * FROM T  ORDER BY B, C";
        QTest::newRow("lower case clause") << "select * from t order by a" << "B" << "select * from t  ORDER BY B";
        QTest::newRow("remove only") << "SELECT * FROM T ORDER BY A" << "" << "SELECT * FROM T ";
        // A blank sort name (a cleared sort) removes the clause, never leaves "ORDER BY" with nothing after it.
        QTest::newRow("blank name removes") << "SELECT * FROM T ORDER BY A" << "  " << "SELECT * FROM T ";
        QTest::newRow("append") << "SELECT * FROM T" << "A" << "SELECT * FROM T ORDER BY A";
    }
    void order()
    {
        QFETCH(QString, sql);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QCOMPARE(MakeSQLOrder(sql, field), expected);
    }

    void orderByNumber()
    {
        QCOMPARE(MakeSQLOrderByNumber(QStringLiteral("SELECT A, B, C FROM T order by 1"), 2),
                 QStringLiteral("SELECT A, B, C FROM T  ORDER BY 3"));
        QCOMPARE(MakeSQLOrderByNumber(QStringLiteral("SELECT A FROM T ORDER BY 1"), 0), QStringLiteral("SELECT A FROM T "));
        QCOMPARE(MakeSQLOrderByNumber(QStringLiteral("SELECT A FROM T"), -1), QStringLiteral("SELECT A FROM T"));
    }

    void insertBeforeOrderBy_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("group by first") << "SELECT A FROM T WHERE 1=1 GROUP BY A ORDER BY A"
                                        << "SELECT A FROM T WHERE 1=1 <X>GROUP BY A ORDER BY A";
        QTest::newRow("order by") << "SELECT A FROM T ORDER BY A" << "SELECT A FROM T <X>ORDER BY A";
        // Lower-case clauses are found as well; appending after them would break the query.
        QTest::newRow("lower case") << "select a from t order by a" << "select a from t <X>order by a";
        QTest::newRow("at end") << "SELECT A FROM T" << "SELECT A FROM T<X>";
    }
    void insertBeforeOrderBy()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(KvInsertBeforeOrderBy(sql, QStringLiteral("<X>")), expected);
    }

    void replaceSqlLike()
    {
        const QString base = QStringLiteral("SELECT A FROM T WHERE 1=1 GROUP BY A");
        const QString once = KvReplaceSQLLike(base, QStringLiteral("A LIKE 'x%'"));
        QCOMPARE(once, QStringLiteral("SELECT A FROM T WHERE 1=1  /* INSERT LIKE BEGIN */ AND A LIKE 'x%' "
                                      "/* INSERT LIKE END */GROUP BY A"));
        const QString twice = KvReplaceSQLLike(once, QStringLiteral("A = 'y'"));
        QCOMPARE(twice, QStringLiteral("SELECT A FROM T WHERE 1=1  /* INSERT LIKE BEGIN */ AND A = 'y' "
                                       "/* INSERT LIKE END */GROUP BY A"));
        QCOMPARE(KvReplaceSQLLike(twice, QString()),
                 QStringLiteral("SELECT A FROM T WHERE 1=1  /* INSERT LIKE BEGIN */ /* INSERT LIKE END */GROUP BY A"));
        // Lower-case SQL keeps its sort clause last.
        QCOMPARE(KvReplaceSQLLike(QStringLiteral("select a from t where 1=1 order by a"), QStringLiteral("a = 1")),
                 QStringLiteral("select a from t where 1=1  /* INSERT LIKE BEGIN */ AND a = 1 /* INSERT LIKE END */order by a"));
        QCOMPARE(KvReplaceSQLLike(QStringLiteral("SELECT A FROM T WHERE 1=1"), QString()),
                 QStringLiteral("SELECT A FROM T WHERE 1=1 /* INSERT LIKE BEGIN */ /* INSERT LIKE END */"));
    }

    void findFieldFromSql_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first column") << "SELECT C.NAME AS CNAME, C.ID AS ID FROM C" << "CNAME" << " C.NAME";
        QTest::newRow("middle column") << "SELECT C.ID, UPPER(C.NAME) AS UNAME, C.X FROM C" << "UNAME" << "UPPER(C.NAME)";
        QTest::newRow("last column") << "SELECT C.ID, C.X AS LAST FROM C" << "LAST" << "C.X";
        QTest::newRow("expression with comma") << "SELECT ID, COALESCE(A, B) AS AB FROM T" << "AB" << "B)";
        QTest::newRow("not aliased") << "SELECT ID FROM T" << "ID" << "ID";
        QTest::newRow("lower case") << "select c.name as cname, c.id from c" << "CNAME" << " c.name";
        QTest::newRow("alias prefix of another") << "SELECT A AS NAMES, B AS NAME FROM T" << "NAME" << "B";
        QTest::newRow("joined column keeps its table") << "SELECT S.ID, S.NAME, G.NAME AS GOODSNAME FROM S JOIN G ON G.ID = S.G"
                                                      << "NAME" << "S.NAME";
        QTest::newRow("joined column last") << "SELECT S.ID, G.NAME AS GN, S.NAME\nFROM S JOIN G ON G.ID = S.G" << "NAME" << "S.NAME";
        QTest::newRow("qualified name only in where") << "SELECT NAME FROM S WHERE S.NAME, 1" << "NAME" << "NAME";
        QTest::newRow("longer name is another column") << "SELECT S.NAMES, S.NAME FROM S" << "NAME" << "S.NAME";
    }
    void findFieldFromSql()
    {
        QFETCH(QString, sql);
        QFETCH(QString, alias);
        QFETCH(QString, expected);
        QCOMPARE(KvFindFieldFromSQL(sql, alias), expected);
    }

    void plainColumnsAndQuotes()
    {
        QVERIFY(KvIsSQLFieldNotSimple(QStringLiteral(" C.NAME ")));
        QVERIFY(!KvIsSQLFieldNotSimple(QStringLiteral("UPPER(C.NAME)")));
        QVERIFY(!KvIsSQLFieldNotSimple(QStringLiteral("A || B")));
        QVERIFY(!KvIsSQLFieldNotSimple(QStringLiteral("B)")));
        QCOMPARE(KvReplaceQuotationMark(QStringLiteral("it's 'x'")), QStringLiteral("it''s ''x''"));
        QCOMPARE(KvSQLStringLiteral(QStringLiteral("a'b")), QStringLiteral("'a''b'"));
    }
};

QTEST_GUILESS_MAIN(TstKvSqlUtils)
#include "tst_kvsqlutils.moc"
