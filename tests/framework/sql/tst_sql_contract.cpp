// One query contract, run unchanged on every back end: named parameters (repeated, dotted,
// quoted, Null), dates, 64-bit integers, Cyrillic text, open and exec, prepare once and run
// many times, transactions with commit, rollback and commit retaining, errors, a grid that shows
// and edits the rows, two workstations on one record, and (on a server) a lost connection that a
// reconnect mends.
#include "SqlTestBackends.h"

#include "framework/core/FrameworkMessages.h"
#include "framework/db/DataSource.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/sql/Params.h"
#include "framework/db/sql/SqlError.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/db/sql/SqlValues.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "PgTestDatabase.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/FormatSettings.h"
#include "framework/ui/DBGridDelegate.h"
#include "framework/ui/DBGridLink.h"
#include "framework/ui/DBGridModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace {

const QString kDdl = QStringLiteral(
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100), BIG BIGINT, D DATE, "
    "TS TIMESTAMP, AMOUNT DOUBLE PRECISION, NOTE VARCHAR(200))");

// Runs SQL with named parameters as the query classes do.
struct TRunner {
    ISqlConnection* Conn;
    ISqlTransaction* Tr;

    qint64 Exec(const QString& sql, TParams params = {})
    {
        const TParsedSql parsed = params.ParseSQL(sql, false);
        auto st = Conn->CreateStatement(Tr);
        st->Prepare(parsed.Sql);
        return st->Execute(params.BindValues(parsed));
    }
    QList<QVariantList> Rows(const QString& sql, TParams params = {})
    {
        const TParsedSql parsed = params.ParseSQL(sql, false);
        auto st = Conn->CreateStatement(Tr);
        st->Prepare(parsed.Sql);
        auto cur = st->Open(params.BindValues(parsed));
        QList<QVariantList> rows;
        QVariantList row;
        while (cur->Fetch(row))
            rows.append(row);
        return rows;
    }
    qint64 Count(const QString& where = QString())
    {
        const auto rows = Rows(QStringLiteral("SELECT COUNT(*) FROM T") + where);
        return rows.value(0).value(0).toLongLong();
    }
};

} // namespace

class TSqlContractTest : public QObject {
    Q_OBJECT
public:
    explicit TSqlContractTest(std::unique_ptr<TSqlTestBackend> backend) : FBackend(std::move(backend)) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void cellsReadInPlace_data() { valuesRoundTrip_data(); }
    void cellsReadInPlace();
    void repeatedAndDottedNames();
    void nullParameters();
    void openAndExec();
    void prepareOnceRunMany();
    void transactions();
    void commitRetaining();
    void textOutsideCodePage();
    void wrongSql();
    void refusalsInWords_data();
    void refusalsInWords();
    void tablePosts();
    void tableIndexChosenWhileOpen();
    void postConflictKeepsEdit();
    void twoWorkstationsOnOneRecord_data();
    void twoWorkstationsOnOneRecord();
    void postWaitsForLockAtMost();
    void queryParamsAndPackets();
    void masterDetailByParams();
    void gridShowsAndEditsRows();
    void tableWindow();
    void textOfAnExpression();
    void lostConnectionAndReconnect();
    void connectFailuresInWords_data();
    void connectFailuresInWords();
    void wholeNumbersKeepEveryDigit();
    void longDecimalsAreRefused();
    void procedureNames();

private:
    // Commits rows written through the driver so that the data-set connection sees them.
    void InsertCommitted(int from, int to);
    void CheckReady();
    TParams Row(int id, const QVariant& name = QVariant(), const QVariant& big = QVariant(),
                const QVariant& d = QVariant(), const QVariant& ts = QVariant(), const QVariant& amount = QVariant());
    qint64 Insert(TRunner& r, TParams p)
    {
        return r.Exec(QStringLiteral("INSERT INTO T (ID, NAME, BIG, D, TS, AMOUNT) VALUES (:ID, :NAME, :BIG, :D, :TS, :AMOUNT)"), p);
    }

    std::unique_ptr<TSqlTestBackend> FBackend;
    bool FReady = false;
    QString FWhy;
    std::unique_ptr<ISqlConnection> FConn;
    std::unique_ptr<ISqlTransaction> FTr;
};

void TSqlContractTest::initTestCase()
{
    qInfo("Back end: %s", qPrintable(FBackend->Name()));
    FReady = FBackend->Setup(FWhy);
    if (!FReady)
        return;
    auto c = FBackend->Connect();
    auto tr = c->CreateTransaction();
    tr->Start();
    TRunner{c.get(), tr.get()}.Exec(kDdl);
    tr->Commit();
}

void TSqlContractTest::CheckReady()
{
    if (FReady)
        return;
    if (!FBackend->NeedsServer() || qEnvironmentVariable("CI") == QLatin1String("true"))
        QFAIL(qPrintable(FBackend->Name() + QStringLiteral(" is not available: ") + FWhy));
    QSKIP(qPrintable(FBackend->Name() + QStringLiteral(" is not available: ") + FWhy));
}

void TSqlContractTest::init()
{
    CheckReady();
    FConn = FBackend->Connect();
    FTr = FConn->CreateTransaction();
    FTr->Start();
    TRunner{FConn.get(), FTr.get()}.Exec(QStringLiteral("DELETE FROM T"));
    FTr->Commit();
    FTr->Start();
}

void TSqlContractTest::cleanup()
{
    // A case that failed half-way must not leave its data-set transaction holding locks that
    // the next cases wait for.
    if (FReady && FBackend->Transactions().InTransaction())
        FBackend->Transactions().Rollback();
    if (FTr && FTr->InTransaction())
        FTr->Rollback();
    FTr.reset();
    FConn.reset();
}

void TSqlContractTest::cleanupTestCase()
{
    FBackend.reset();
}

TParams TSqlContractTest::Row(int id, const QVariant& name, const QVariant& big, const QVariant& d,
                              const QVariant& ts, const QVariant& amount)
{
    TParams p;
    p.CreateParam(ftInteger, QStringLiteral("ID")).SetAsInteger(id);
    p.CreateParam(ftString, QStringLiteral("NAME")).SetValue(name);
    p.CreateParam(ftLargeint, QStringLiteral("BIG")).SetValue(big);
    p.CreateParam(ftDate, QStringLiteral("D")).SetValue(d);
    p.CreateParam(ftDateTime, QStringLiteral("TS")).SetValue(ts);
    p.CreateParam(ftFloat, QStringLiteral("AMOUNT")).SetValue(amount);
    return p;
}

void TSqlContractTest::valuesRoundTrip_data()
{
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("big");
    QTest::addColumn<QVariant>("date");
    QTest::addColumn<QVariant>("stamp");
    QTest::addColumn<QVariant>("amount");
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC);
    QTest::newRow("cyrillic and a date") << QVariant(QStringLiteral("Ёлка «Ёжик» — №5, ъ"))
        << QVariant(qlonglong(42)) << QVariant(QDate(2024, 2, 29)) << QVariant(stamp) << QVariant(2.5);
    QTest::newRow("64-bit beyond a double") << QVariant(QStringLiteral("big"))
        << QVariant(qlonglong(9007199254740993LL)) << QVariant(QDate(1899, 12, 30))
        << QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)) << QVariant(-0.125);
    QTest::newRow("64-bit minimum") << QVariant(QStringLiteral("min"))
        << QVariant(qlonglong(-9223372036854775807LL)) << QVariant(QDate(1970, 1, 1))
        << QVariant(QDateTime(QDate(2000, 1, 1), QTime(12, 0, 1), Qt::UTC)) << QVariant(1e15);
    QTest::newRow("all null") << QVariant() << QVariant() << QVariant() << QVariant() << QVariant();
    QTest::newRow("empty text") << QVariant(QString(QLatin1String(""))) << QVariant(qlonglong(0))
        << QVariant() << QVariant() << QVariant(0.0);
}

void TSqlContractTest::valuesRoundTrip()
{
    QFETCH(QVariant, name);
    QFETCH(QVariant, big);
    QFETCH(QVariant, date);
    QFETCH(QVariant, stamp);
    QFETCH(QVariant, amount);
    TRunner r{FConn.get(), FTr.get()};
    QCOMPARE(Insert(r, Row(1, name, big, date, stamp, amount)), qint64(1));
    TParams key;
    const auto rows = r.Rows(QStringLiteral("SELECT NAME, BIG, D, TS, AMOUNT FROM T WHERE ID = :ID"),
                             [] { TParams p; p.CreateParam(ftInteger, QStringLiteral("ID")).SetAsInteger(1); return p; }());
    QCOMPARE(rows.size(), 1);
    const QVariantList& row = rows.first();
    const QVariantList expected{name, big, date, stamp, amount};
    for (int i = 0; i < expected.size(); ++i) {
        if (SqlValues::IsNull(expected[i])) {
            QVERIFY2(SqlValues::IsNull(row[i]), qPrintable(QStringLiteral("column %1: %2").arg(i).arg(row[i].toString())));
            continue;
        }
        QVERIFY2(!SqlValues::IsNull(row[i]), qPrintable(QStringLiteral("column %1 is null").arg(i)));
        if (expected[i].metaType().id() == QMetaType::QDateTime)
            QCOMPARE(row[i].toDateTime(), expected[i].toDateTime());
        else if (expected[i].metaType().id() == QMetaType::QDate)
            QCOMPARE(row[i].toDate(), expected[i].toDate());
        else if (expected[i].metaType().id() == QMetaType::LongLong)
            QCOMPARE(row[i].toLongLong(), expected[i].toLongLong());
        else if (expected[i].metaType().id() == QMetaType::Double)
            QCOMPARE(row[i].toDouble(), expected[i].toDouble());
        else
            QCOMPARE(row[i].toString(), expected[i].toString());
    }
    // The value is found again through a parameter of its own type.
    if (!SqlValues::IsNull(big)) {
        TParams p;
        p.CreateParam(ftLargeint, QStringLiteral("B")).SetValue(big);
        QCOMPARE(r.Rows(QStringLiteral("SELECT ID FROM T WHERE BIG = :B"), p).size(), 1);
    }
    if (!SqlValues::IsNull(name) && !name.toString().isEmpty()) {
        TParams p;
        p.CreateParam(ftString, QStringLiteral("N")).SetValue(name);
        QCOMPARE(r.Rows(QStringLiteral("SELECT ID FROM T WHERE NAME = :N"), p).size(), 1);
    }
}

// Long walks (the export) read the cells of a data set in place, without a QVariant each: every
// cell read that way holds what Value() gives, on every back end.
void TSqlContractTest::cellsReadInPlace()
{
    QFETCH(QVariant, name);
    QFETCH(QVariant, big);
    QFETCH(QVariant, date);
    QFETCH(QVariant, stamp);
    QFETCH(QVariant, amount);
    TRunner r{FConn.get(), FTr.get()};
    Insert(r, Row(1, name, big, date, stamp, amount));
    Insert(r, Row(2, QStringLiteral("narrow text"), qlonglong(-7), QDate(2024, 12, 31)));
    FTr->Commit();
    QObject owner;
    TCustomSQLDataSet* q = FBackend->NewQuery(&owner);
    q->SetSQL(QStringLiteral("SELECT ID, NAME, BIG, D, TS, AMOUNT FROM T ORDER BY ID"));
    q->Open();
    int inPlace = 0;
    for (; !q->Eof(); q->Next()) {
        for (int i = 0; i < q->FieldCount(); ++i) {
            TField* f = q->Fields(i);
            TStoreCell cell;
            if (!q->CurrentCell(f, cell))
                continue;
            ++inPlace;
            const QVariant v = f->Value();
            const QString where = f->FieldName() + QStringLiteral(" of record ") + QString::number(q->RecNo());
            QVERIFY2(cell.Null == SqlValues::IsNull(v), qPrintable(where));
            if (cell.Null)
                continue;
            switch (cell.Kind) {
            case TValueKind::Int32:
            case TValueKind::Int64: QCOMPARE(cell.Int, v.toLongLong()); break;
            case TValueKind::Float:
            case TValueKind::DateTime: QCOMPARE(cell.Float, v.toDouble()); break;
            default:
                QCOMPARE(cell.Wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(cell.Data), qsizetype(cell.Size / 2))
                                   : QString::fromLatin1(cell.Data, qsizetype(cell.Size)),
                         v.toString());
            }
        }
    }
    QVERIFY(inPlace >= 2 * 5); // every column but an odd one is read in place
    q->Close();
    if (FBackend->Transactions().InTransaction())
        FBackend->Transactions().Rollback();
    FBackend->DropDataSetConnection();
}

void TSqlContractTest::repeatedAndDottedNames()
{
    TRunner r{FConn.get(), FTr.get()};
    TParams p;
    const TParsedSql parsed = p.ParseSQL(QStringLiteral(
        "INSERT INTO T (ID, BIG, NAME, NOTE) VALUES (:Master.ID, :master.id, :\"Имя поля\", ':NOT_A_PARAM')"));
    QCOMPARE(p.Count(), 2);
    QCOMPARE(parsed.Count(), 3);
    p.ParamByName(QStringLiteral("MASTER.ID")).SetAsInteger(7);
    p.ParamByName(QStringLiteral("Имя поля")).SetAsString(QStringLiteral("семь"));
    auto st = FConn->CreateStatement(FTr.get());
    st->Prepare(parsed.Sql);
    QCOMPARE(st->Execute(p.BindValues(parsed)), qint64(1));
    const auto rows = r.Rows(QStringLiteral("SELECT BIG, NAME, NOTE FROM T WHERE ID = :X AND BIG = :X -- :Y in a comment"),
                             [] { TParams q; q.CreateParam(ftInteger, QStringLiteral("X")).SetAsInteger(7); return q; }());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toLongLong(), 7LL);
    QCOMPARE(rows[0][1].toString(), QStringLiteral("семь"));
    QCOMPARE(rows[0][2].toString(), QStringLiteral(":NOT_A_PARAM"));
}

void TSqlContractTest::nullParameters()
{
    TRunner r{FConn.get(), FTr.get()};
    TParams p = Row(1, QStringLiteral("x"), qlonglong(5));
    Insert(r, p);
    // A parameter cleared to Null keeps its type and writes NULL.
    p.ParamByName(QStringLiteral("ID")).SetAsInteger(2);
    p.ParamByName(QStringLiteral("NAME")).Clear();
    p.ParamByName(QStringLiteral("BIG")).Clear();
    QCOMPARE(p.ParamByName(QStringLiteral("BIG")).DataType(), ftLargeint);
    Insert(r, p);
    QCOMPARE(r.Count(QStringLiteral(" WHERE NAME IS NULL AND BIG IS NULL")), qint64(1));
    // Null set through an untyped parameter.
    TParams u;
    u.CreateParam(ftUnknown, QStringLiteral("V"));
    u.CreateParam(ftUnknown, QStringLiteral("ID")).SetValue(1);
    r.Exec(QStringLiteral("UPDATE T SET NOTE = :V WHERE ID = :ID"), u);
    QCOMPARE(r.Count(QStringLiteral(" WHERE NOTE IS NULL")), qint64(2));
}

void TSqlContractTest::openAndExec()
{
    TRunner r{FConn.get(), FTr.get()};
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(Insert(r, Row(i, QStringLiteral("n%1").arg(i))), qint64(1));
    TParams p;
    p.CreateParam(ftString, QStringLiteral("N")).SetAsString(QStringLiteral("все"));
    QCOMPARE(r.Exec(QStringLiteral("UPDATE T SET NOTE = :N"), p), qint64(3));
    QCOMPARE(r.Exec(QStringLiteral("DELETE FROM T WHERE ID = 99")), qint64(0));
    const auto rows = r.Rows(QStringLiteral("SELECT ID, NOTE FROM T ORDER BY ID"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[2][1].toString(), QStringLiteral("все"));
    // Open of a statement that returns no rows.
    KV_EXPECT_THROW(r.Rows(QStringLiteral("UPDATE T SET NOTE = NULL WHERE ID = 0")), EDatabaseError, msg::SqlNoResultSet);
    // The cursor describes its columns by their declared types.
    auto st = FConn->CreateStatement(FTr.get());
    st->Prepare(QStringLiteral("SELECT ID, NAME, BIG, D, TS, AMOUNT FROM T"));
    QVERIFY(st->ReturnsRows());
    const TSqlColumns cols = st->Open({})->Columns();
    QCOMPARE(cols.size(), 6);
    QCOMPARE(cols[0].Name.toUpper(), QStringLiteral("ID"));
    QCOMPARE(cols[1].DataType, ftString);
    QCOMPARE(cols[1].Size, 100);
    QCOMPARE(cols[2].DataType, ftLargeint);
    QCOMPARE(cols[3].DataType, ftDate);
    QCOMPARE(cols[4].DataType, ftDateTime);
    QCOMPARE(cols[5].DataType, ftFloat);
}

void TSqlContractTest::prepareOnceRunMany()
{
    auto ins = FConn->CreateStatement(FTr.get());
    TParams p = Row(0);
    const TParsedSql parsed = p.ParseSQL(QStringLiteral("INSERT INTO T (ID, NAME, BIG) VALUES (:ID, :NAME, :BIG)"));
    ins->Prepare(parsed.Sql);
    for (int i = 1; i <= 200; ++i) {
        p.ParamByName(QStringLiteral("ID")).SetAsInteger(i);
        p.ParamByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("строка %1").arg(i));
        p.ParamByName(QStringLiteral("BIG")).SetAsLargeInt(qint64(i) << 40);
        QCOMPARE(ins->Execute(p.BindValues(parsed)), qint64(1));
        QVERIFY(ins->IsPrepared());
    }
    auto sel = FConn->CreateStatement(FTr.get());
    TParams q;
    const TParsedSql sp = q.ParseSQL(QStringLiteral("SELECT NAME FROM T WHERE BIG = :B"));
    sel->Prepare(sp.Sql);
    for (int i : {1, 100, 200}) {
        q.ParamByName(QStringLiteral("B")).SetAsLargeInt(qint64(i) << 40);
        auto cur = sel->Open(q.BindValues(sp));
        QVariantList row;
        QVERIFY(cur->Fetch(row));
        QCOMPARE(row[0].toString(), QStringLiteral("строка %1").arg(i));
        QVERIFY(!cur->Fetch(row));
    }
    TRunner r{FConn.get(), FTr.get()};
    QCOMPARE(r.Count(), qint64(200));
}

void TSqlContractTest::transactions()
{
    TRunner r{FConn.get(), FTr.get()};
    Insert(r, Row(1, QStringLiteral("rolled back")));
    FTr->Rollback();
    QVERIFY(!FTr->InTransaction());
    FTr->Start();
    QCOMPARE(r.Count(), qint64(0));
    Insert(r, Row(2, QStringLiteral("committed")));
    FTr->Commit();
    KV_EXPECT_THROW(FTr->Commit(), EDatabaseError, msg::SqlTransactionNotActive);
    FTr->Start();
    KV_EXPECT_THROW(FTr->Start(), EDatabaseError, msg::SqlTransactionActive);
    // Another connection sees the committed row only.
    auto other = FBackend->Connect();
    auto otherTr = other->CreateTransaction();
    otherTr->Start();
    const auto rows = TRunner{other.get(), otherTr.get()}.Rows(QStringLiteral("SELECT ID FROM T"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toInt(), 2);
    otherTr->Commit();
}

void TSqlContractTest::commitRetaining()
{
    TRunner r{FConn.get(), FTr.get()};
    Insert(r, Row(1, QStringLiteral("kept")));
    FTr->CommitRetaining();
    QVERIFY(FTr->InTransaction());
    Insert(r, Row(2, QStringLiteral("dropped")));
    FTr->Rollback();
    FTr->Start();
    const auto rows = r.Rows(QStringLiteral("SELECT ID FROM T"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toInt(), 1);
}

void TSqlContractTest::textOutsideCodePage()
{
    TRunner r{FConn.get(), FTr.get()};
    const QString text = QStringLiteral("галочка ✓ и иероглиф 漢");
    if (FBackend->Win1251Only()) {
        KV_EXPECT_THROW(Insert(r, Row(1, text)), EEncodingError, QStringLiteral("✓"));
        return;
    }
    Insert(r, Row(1, text));
    QCOMPARE(r.Rows(QStringLiteral("SELECT NAME FROM T")).value(0).value(0).toString(), text);
}

void TSqlContractTest::wrongSql()
{
    auto st = FConn->CreateStatement(FTr.get());
    try {
        st->Prepare(QStringLiteral("SELEKT * FROM T"));
        st->Open({});
        QFAIL("no error for wrong SQL");
    } catch (const EDatabaseError& e) {
        QVERIFY(!e.Message().isEmpty());
        QCOMPARE(e.Sql(), QStringLiteral("SELEKT * FROM T"));
    }
    TRunner r{FConn.get(), FTr.get()};
    KV_EXPECT_THROW(r.Rows(QStringLiteral("SELECT * FROM NO_SUCH_TABLE")), EDatabaseError, QString());
    TParams p;
    KV_EXPECT_THROW(p.ParseSQL(QStringLiteral("SELECT * FROM T WHERE ID = ? OR ID = :X")), ESqlError, msg::SqlMixedParams);
}

void TSqlContractTest::refusalsInWords_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("a referenced record deleted") << "DELETE FROM T WHERE ID = 1" << msg::SqlRefusedForeignKey;
    QTest::newRow("a key twice") << "INSERT INTO T (ID) VALUES (1)" << msg::SqlRefusedUnique;
    QTest::newRow("a required value left out") << "INSERT INTO R (ID, T_ID) VALUES (2, NULL)" << msg::SqlRefusedNotNull;
}

// A refusal of the database (a reference, a key, a required value) says why in the program's
// words, the same on every back end; the server's own words follow for the details.
void TSqlContractTest::refusalsInWords()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    if (FBackend->Name() == QLatin1String("ODBC") && message == msg::SqlRefusedForeignKey)
        QSKIP("SQLite's ODBC driver leaves references unchecked unless its data source asks for them");
    TRunner r{FConn.get(), FTr.get()};
    r.Exec(QStringLiteral("CREATE TABLE R (ID INTEGER NOT NULL PRIMARY KEY, T_ID INTEGER NOT NULL REFERENCES T (ID))"));
    FTr->Commit();
    auto drop = qScopeGuard([&] {
        if (FTr->InTransaction())
            FTr->Rollback();
        FTr->Start();
        TRunner{FConn.get(), FTr.get()}.Exec(QStringLiteral("DROP TABLE R"));
        FTr->Commit();
        FTr->Start();
    });
    FTr->Start();
    Insert(r, Row(1, QStringLiteral("первая")));
    r.Exec(QStringLiteral("INSERT INTO R (ID, T_ID) VALUES (1, 1)"));
    FTr->Commit();
    FTr->Start();
    try {
        r.Exec(sql);
        QFAIL("the statement ran");
    } catch (const EDatabaseError& e) {
        const QString words = message.section(QStringLiteral(" (%1)"), 0, 0);
        QVERIFY2(e.Message().startsWith(words), qPrintable(e.Message()));
        QVERIFY2(!e.ServerMessage().isEmpty() && e.Message().contains(e.ServerMessage()), qPrintable(e.Message()));
        QVERIFY2(!e.IsConnectionLost(), qPrintable(e.Message()));
    }
}

void TSqlContractTest::InsertCommitted(int from, int to)
{
    TRunner r{FConn.get(), FTr.get()};
    for (int i = from; i <= to; ++i)
        Insert(r, Row(i, QStringLiteral("имя %1").arg(i), qlonglong(i) * 1000000000000LL));
    FTr->Commit();
}

void TSqlContractTest::tablePosts()
{
    FTr->Commit();
    QObject owner;
    {
        TTransactionGuard guard(FBackend->Transactions());
        TCustomSQLTable* t = FBackend->NewTable(&owner);
        t->SetTableName(QStringLiteral("T"));
        t->SetIndexFieldNames(QStringLiteral("ID"));
        t->Open();
        QCOMPARE(t->RecordCount(), 0);
        t->Append();
        t->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        t->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Ёлка"));
        t->FieldByName(QStringLiteral("BIG"))->SetAsLargeInt(9007199254740993LL);
        t->FieldByName(QStringLiteral("D"))->SetAsDateTime(SqlValues::FromQDate(QDate(2024, 2, 29)));
        t->Post();
        t->Append();
        t->FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
        t->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("второй"));
        t->Post();
        t->Append();
        t->FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
        t->Post(); // Null columns are left to the server
        t->First();
        t->Edit();
        t->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("изменён"));
        t->Post();
        QVERIFY(t->Locate(QStringLiteral("ID"), 2));
        t->Delete();
        QCOMPARE(t->RecordCount(), 2);
        guard.Commit();
    }
    FTr->Start();
    const auto rows = TRunner{FConn.get(), FTr.get()}.Rows(QStringLiteral("SELECT ID, NAME, BIG, D FROM T ORDER BY ID"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0][1].toString(), QStringLiteral("изменён"));
    QCOMPARE(rows[0][2].toLongLong(), 9007199254740993LL);
    QCOMPARE(rows[0][3].toDate(), QDate(2024, 2, 29));
    QCOMPARE(rows[1][0].toInt(), 3);
    QVERIFY(SqlValues::IsNull(rows[1][1]));
    FBackend->DropDataSetConnection();
}

void TSqlContractTest::postConflictKeepsEdit()
{
    InsertCommitted(1, 1);
    QObject owner;
    TCustomSQLTable* t = FBackend->NewTable(&owner);
    t->SetTableName(QStringLiteral("T"));
    t->Open();
    t->Edit();
    t->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("моя правка"));
    FTr->Start();
    TRunner{FConn.get(), FTr.get()}.Exec(QStringLiteral("DELETE FROM T"));
    FTr->Commit();
    KV_EXPECT_THROW(t->Post(), EDatabaseError, msg::SqlRecordChanged);
    QCOMPARE(t->State(), dsEdit);
    QCOMPARE(t->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("моя правка"));
    t->Cancel();
    t->Close();
    if (FBackend->Transactions().InTransaction())
        FBackend->Transactions().Rollback();
    FBackend->DropDataSetConnection();
}

void TSqlContractTest::twoWorkstationsOnOneRecord_data()
{
    QTest::addColumn<QString>("otherChange");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("otherValue");
    QTest::newRow("text") << QStringLiteral("UPDATE T SET NAME = 'первая правка' WHERE ID = 1") << QStringLiteral("NAME")
                          << QVariant(QStringLiteral("первая правка"));
    QTest::newRow("float") << QStringLiteral("UPDATE T SET AMOUNT = 12.75 WHERE ID = 1") << QStringLiteral("AMOUNT")
                           << QVariant(12.75);
    QTest::newRow("to null") << QStringLiteral("UPDATE T SET BIG = NULL WHERE ID = 1") << QStringLiteral("BIG")
                             << QVariant();
}

// The second workstation edits another column of the record that the first changed after both
// read it: its post is refused instead of writing over the first's change, and a reload lets
// it post its edit on top.
void TSqlContractTest::twoWorkstationsOnOneRecord()
{
    QFETCH(QString, otherChange);
    QFETCH(QString, column);
    QFETCH(QVariant, otherValue);
    TRunner r{FConn.get(), FTr.get()};
    Insert(r, Row(1, QStringLiteral("имя"), 5LL, QVariant(), QVariant(), 0.1));
    FTr->Commit();
    QObject owner;
    TCustomSQLTable* t = FBackend->NewTable(&owner);
    t->SetTableName(QStringLiteral("T"));
    t->Open();
    t->Edit();
    t->FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("вторая правка"));

    FTr->Start();
    QCOMPARE(r.Exec(otherChange), qint64(1));
    FTr->Commit();

    KV_EXPECT_THROW(t->Post(), EDatabaseError, msg::SqlRecordChanged);
    QCOMPARE(t->State(), dsEdit);
    QCOMPARE(t->FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("вторая правка"));
    // The refused post holds nothing: the other workstation reads the row while the edit is open
    // (the table's transaction stays, as the edit dialog keeps it for a reload).
    FTr->Start();
    auto rows = r.Rows(QStringLiteral("SELECT %1, NOTE FROM T").arg(column));
    FTr->Commit();
    QCOMPARE(rows.size(), 1);
    QVERIFY(SqlValues::IsNull(rows[0][1]));
    if (otherValue.isValid())
        QCOMPARE(rows[0][0].toString(), otherValue.toString());
    else
        QVERIFY(SqlValues::IsNull(rows[0][0]));

    // Reloaded, the record takes the edit and keeps the first workstation's change.
    t->Cancel();
    t->Refresh();
    t->Edit();
    t->FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("вторая правка"));
    t->Post();
    if (FBackend->Transactions().InTransaction())
        FBackend->Transactions().Commit();
    FTr->Start();
    rows = r.Rows(QStringLiteral("SELECT %1, NOTE FROM T").arg(column));
    QCOMPARE(rows[0][1].toString(), QStringLiteral("вторая правка"));
    if (otherValue.isValid())
        QCOMPARE(rows[0][0].toString(), otherValue.toString());
    t->Close();
    FBackend->DropDataSetConnection();
}

// An index chosen while the table is open orders its rows, and a refresh reads them again in
// that order (not in the order of the opening's statement).
void TSqlContractTest::tableIndexChosenWhileOpen()
{
    TRunner r{FConn.get(), FTr.get()};
    Insert(r, Row(1, QStringLiteral("в")));
    Insert(r, Row(2, QStringLiteral("б")));
    Insert(r, Row(3, QStringLiteral("а")));
    FTr->Commit();
    QObject owner;
    TTransactionGuard guard(FBackend->Transactions());
    TCustomSQLTable* t = FBackend->NewTable(&owner);
    t->SetTableName(QStringLiteral("T"));
    t->SetIndexFieldNames(QStringLiteral("ID"));
    t->Open();
    const auto ids = [t] {
        QStringList r;
        for (t->First(); !t->Eof(); t->Next())
            r << t->FieldByName(QStringLiteral("ID"))->AsString();
        return r;
    };
    QCOMPARE(ids(), QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    t->SetIndexFieldNames(QStringLiteral("NAME"));
    QCOMPARE(ids(), QStringList({QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    t->Refresh();
    QCOMPARE(ids(), QStringList({QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    t->SetIndexFieldNames(QStringLiteral("ID"));
    t->Refresh();
    QCOMPARE(ids(), QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    t->Close();
}

// A post meets a row that another workstation's open transaction has changed: it gives up after
// the lock timeout (1 s here) and says why; the other's change stays. (The holding transaction is
// this test's own and ends only after the post: a post that waited for it would never return.)
void TSqlContractTest::postWaitsForLockAtMost()
{
    if (!FBackend->NeedsServer())
        QSKIP("a file database locks the whole file, not the row");
    InsertCommitted(1, 1);
    QObject owner;
    TCustomSQLTable* t = FBackend->NewTable(&owner);
    t->SetTableName(QStringLiteral("T"));
    t->Open();
    t->Edit();
    t->FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("вторая правка"));

    FTr->Start();
    TRunner r{FConn.get(), FTr.get()};
    QCOMPARE(r.Exec(QStringLiteral("UPDATE T SET NAME = 'держит' WHERE ID = 1")), qint64(1));

    try {
        t->Post();
        QFAIL("the post wrote over a row another transaction holds");
    } catch (const EDatabaseError& e) {
        if (FBackend->Name().startsWith(QLatin1String("Firebird"))) {
            QVERIFY2(e.Message().startsWith(msg::SqlRecordChanged), qPrintable(e.Message()));
            QVERIFY2(e.ServerMessage().contains(QLatin1String("update conflicts with concurrent update")),
                     qPrintable(e.ServerMessage()));
        } else {
            QVERIFY2(e.Message().startsWith(msg::SqlRecordLocked.section(QLatin1Char(':'), 0, 0)), qPrintable(e.Message()));
        }
    }
    QCOMPARE(t->State(), dsEdit);
    QCOMPARE(t->FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("вторая правка"));
    // The user gives up the edit; the failed transaction ends (on Firebird that closes the table).
    t->Cancel();
    if (FBackend->Transactions().InTransaction())
        FBackend->Transactions().Rollback();
    FTr->Commit();
    FTr->Start();
    const auto rows = r.Rows(QStringLiteral("SELECT NAME, NOTE FROM T"));
    QCOMPARE(rows[0][0].toString(), QStringLiteral("держит"));
    QVERIFY(SqlValues::IsNull(rows[0][1]));
    t->Close();
    FBackend->DropDataSetConnection();
}

void TSqlContractTest::queryParamsAndPackets()
{
    InsertCommitted(1, 250);
    QObject owner;
    TCustomSQLDataSet* q = FBackend->NewQuery(&owner);
    q->SetSQL(QStringLiteral("SELECT ID, NAME, BIG FROM T WHERE ID >= :LOW ORDER BY ID"));
    q->ParamByName(QStringLiteral("low")).SetAsInteger(2);
    q->Open();
    QCOMPARE(q->RecordCount(), q->PacketRecords()); // one packet, not every row
    QVERIFY(q->PacketRecords() < 249);
    QVERIFY(!q->AllFetched());
    QCOMPARE(q->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("имя 2"));
    q->Last();
    QCOMPARE(q->RecordCount(), 249);
    QCOMPARE(q->FieldByName(QStringLiteral("BIG"))->AsLargeInt(), 250000000000000LL);
    KV_EXPECT_THROW(q->Edit(), EDatabaseError, msg::DataSetReadOnly);
    // A new text keeps the values of the names that stay.
    q->SetSQL(QStringLiteral("SELECT COUNT(*) AS N FROM T WHERE ID >= :low AND ID < :HIGH"));
    QVERIFY(!q->Active());
    QCOMPARE(q->ParamByName(QStringLiteral("LOW")).AsInteger(), 2);
    q->ParamByName(QStringLiteral("HIGH")).SetAsInteger(10);
    q->Open();
    QCOMPARE(q->Fields(0)->AsInteger(), 8);
    q->Close();
    // Prepared once, run with other values.
    q->Prepare();
    QVERIFY(q->Prepared());
    q->ParamByName(QStringLiteral("HIGH")).SetAsInteger(20);
    q->Open();
    QCOMPARE(q->Fields(0)->AsInteger(), 18);
    q->Close();
    if (FBackend->Transactions().InTransaction())
        FBackend->Transactions().Rollback();
    FBackend->DropDataSetConnection();
}

void TSqlContractTest::masterDetailByParams()
{
    InsertCommitted(1, 3);
    QObject owner;
    TCustomSQLDataSet* master = FBackend->NewQuery(&owner);
    master->SetSQL(QStringLiteral("SELECT ID FROM T ORDER BY ID"));
    TDataSource src;
    src.SetDataSet(master);
    TCustomSQLDataSet* detail = FBackend->NewQuery(&owner);
    detail->SetSQL(QStringLiteral("SELECT NAME FROM T WHERE ID = :ID"));
    detail->SetDataSource(&src);
    master->Open();
    detail->Open();
    QCOMPARE(detail->Fields(0)->AsString(), QStringLiteral("имя 1"));
    master->Next();
    QCOMPARE(detail->Fields(0)->AsString(), QStringLiteral("имя 2"));
    master->Last();
    QCOMPARE(detail->Fields(0)->AsString(), QStringLiteral("имя 3"));
    detail->Close();
    master->Close();
    if (FBackend->Transactions().InTransaction())
        FBackend->Transactions().Rollback();
    FBackend->DropDataSetConnection();
}

void TSqlContractTest::gridShowsAndEditsRows()
{
    InsertCommitted(1, 3);
    QObject owner;
    TCustomSQLTable* t = FBackend->NewTable(&owner);
    // Whatever happens, nothing of the edit stays open for the next test.
    auto cleanup = qScopeGuard([&] {
        if (t->Active() && t->State() != dsBrowse)
            t->Cancel();
        t->Close();
        if (FBackend->Transactions().InTransaction())
            FBackend->Transactions().Rollback();
        FBackend->DropDataSetConnection();
    });
    t->SetTableName(QStringLiteral("T"));
    t->SetIndexFieldNames(QStringLiteral("ID"));
    std::optional<TTransactionGuard> guard;
    guard.emplace(FBackend->Transactions());
    t->Open();
    TDataSource src;
    src.SetDataSet(t);
    TDBGridModel model;
    model.SetDataSource(&src);
    QTableView view;
    TDBGridLink link(&view, &model);
    TDBGridDelegate delegate(&model);
    view.setItemDelegate(&delegate);
    view.resize(640, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(model.rowCount(), 3);
    const int nameColumn = model.ColumnOfField(QStringLiteral("NAME"));
    QVERIFY(nameColumn >= 0);
    QCOMPARE(model.data(model.index(1, nameColumn)).toString(), QStringLiteral("имя 2"));
    // The cell is painted: its rectangle holds ink of the text colour.
    const QRect cell = view.visualRect(model.index(1, nameColumn));
    const QImage shot = view.viewport()->grab(cell).toImage();
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128)
                ++ink;
    QVERIFY2(ink > 10, "the name cell is blank");

    // An edit typed into the grid reaches the database when the row is left.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(t->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    QTest::keyClick(view.viewport(), Qt::Key_F2);
    auto* editor = view.viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("имя 2"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("typed in the grid"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(t->State(), dsEdit); // the delegate commits after the editor saw the key
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(0, nameColumn)).center());
    QCOMPARE(t->State(), dsBrowse);
    guard->Commit();
    guard.reset();
    t->Close();
    FTr->Start();
    const auto rows = TRunner{FConn.get(), FTr.get()}.Rows(QStringLiteral("SELECT NAME FROM T WHERE ID = 2"));
    QCOMPARE(rows.value(0).value(0).toString(), QStringLiteral("typed in the grid"));
    FBackend->DropDataSetConnection();
}

// A table window's data sets: the column definitions are read before the tables open, the
// window's fields are made from them by the names its configuration spells (upper case and
// unquoted, which PostgreSQL keeps in lower case), and a detail table follows its master through
// a filter on those names. The rows show, edits post, and a refresh reads them back.
void TSqlContractTest::tableWindow()
{
    InsertCommitted(1, 3);
    QObject owner;
    TCustomSQLTable* master = FBackend->NewTable(&owner);
    TCustomSQLTable* detail = FBackend->NewTable(&owner);
    auto cleanup = qScopeGuard([&] {
        for (TCustomSQLTable* t : {detail, master}) {
            if (t->Active() && t->State() != dsBrowse)
                t->Cancel();
            t->Close();
        }
        if (FBackend->Transactions().InTransaction())
            FBackend->Transactions().Rollback();
        FBackend->DropDataSetConnection();
    });
    for (TCustomSQLTable* t : {master, detail}) {
        t->SetTableName(QStringLiteral("T"));
        t->SetIndexFieldNames(QStringLiteral("ID"));
    }
    const QList<QPair<TCustomSQLTable*, QStringList>> fields = {
        {master, {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("BIG")}},
        {detail, {QStringLiteral("ID"), QStringLiteral("NOTE")}}};
    for (const auto& [t, names] : fields) {
        t->FieldDefs().Update();
        for (const QString& name : names)
            t->FieldDefs().Find(name)->CreateField(t);
    }
    TTransactionGuard guard(FBackend->Transactions());
    master->Open();
    detail->Open();
    QCOMPARE(master->FieldCount(), 3);
    QCOMPARE(master->RecordCount(), 3);
    QCOMPARE(master->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("имя 1"));
    QCOMPARE(master->FieldByName(QStringLiteral("BIG"))->AsLargeInt(), 1000000000000LL);
    master->Next();
    detail->SetFilter(QStringLiteral("ID = '%1'").arg(master->FieldByName(QStringLiteral("ID"))->AsString()));
    detail->SetFiltered(true);
    QCOMPARE(detail->RecordCount(), 1);
    QCOMPARE(detail->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    detail->Edit();
    detail->FieldByName(QStringLiteral("NOTE"))->SetAsString(QStringLiteral("примечание"));
    detail->Post();
    // The row changed through the detail: the master reads it again before its own edit.
    master->Refresh();
    QVERIFY(master->Locate(QStringLiteral("ID"), 2));
    master->Edit();
    master->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("правка"));
    master->Post();
    master->Refresh();
    QVERIFY(master->Locate(QStringLiteral("ID"), 2));
    QCOMPARE(master->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("правка"));
    QCOMPARE(detail->FieldByName(QStringLiteral("NOTE"))->AsString(), QStringLiteral("примечание"));
    guard.Commit();
}


// A computed text column (a CASE of short literals: PostgreSQL's unbounded text, Firebird's
// CHAR padded with blanks) shows its value in a grid, and filters and look-ups find the value
// without the padding.
void TSqlContractTest::textOfAnExpression()
{
    InsertCommitted(1, 3);
    QObject owner;
    TCustomSQLDataSet* q = FBackend->NewQuery(&owner);
    auto cleanup = qScopeGuard([&] {
        q->Close();
        if (FBackend->Transactions().InTransaction())
            FBackend->Transactions().Rollback();
        FBackend->DropDataSetConnection();
    });
    q->SetSQL(QStringLiteral("SELECT ID, CASE WHEN ID = 2 THEN 'Да' ELSE 'Нет' END AS PAID FROM T ORDER BY ID"));
    q->Open();
    TField* paid = q->FieldByName(QStringLiteral("PAID"));
    QVERIFY2(paid->DataType() != ftMemo, qPrintable(FieldTypeName(paid->DataType())));
    TDataSource src;
    src.SetDataSet(q);
    TDBGridModel model;
    model.SetDataSource(&src);
    const int column = model.ColumnOfField(QStringLiteral("PAID"));
    QVERIFY(column >= 0);
    QCOMPARE(model.data(model.index(1, column)).toString().trimmed(), QStringLiteral("Да"));
    QCOMPARE(model.data(model.index(0, column)).toString().trimmed(), QStringLiteral("Нет"));

    // A column named in the statement keeps the letters the statement writes on every server
    // (PostgreSQL folds an unquoted name to lower case), so a macro of that name finds its value.
    QCOMPARE(paid->FieldName(), QStringLiteral("PAID"));
    QCOMPARE(q->Fields(0)->FieldName(), QStringLiteral("ID"));

    QVERIFY(q->Locate(QStringLiteral("PAID"), QStringLiteral("Да")));
    QCOMPARE(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    q->SetFilter(QStringLiteral("PAID = 'Да'"));
    q->SetFiltered(true);
    QCOMPARE(q->RecordCount(), 1);
    QCOMPARE(q->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    q->SetFiltered(false);
}

void TSqlContractTest::lostConnectionAndReconnect()
{
    // A server of the test's own: stopping the shared one would break the other tests.
    std::unique_ptr<TSqlTestBackend> own = FBackend->WithPrivateServer();
    if (!own)
        QSKIP("this back end has no server to lose");
    QString why;
    QVERIFY2(own->Setup(why), qPrintable(why));
    auto c = own->Connect();
    auto tr = c->CreateTransaction();
    tr->Start();
    TRunner r{c.get(), tr.get()};
    r.Exec(kDdl);
    tr->Commit();
    tr->Start();
    Insert(r, Row(1, QStringLiteral("до обрыва")));
    tr->Commit();
    tr->Start();
    QCOMPARE(r.Count(), qint64(1));
    tr->Commit();

    QVERIFY(own->KillServer());
    bool lost = false;
    try {
        tr->Start();
        r.Count();
    } catch (const EDatabaseError& e) {
        lost = e.IsConnectionLost();
        QVERIFY2(lost, qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(msg::SqlConnectionLost), qPrintable(e.Message()));
    }
    QVERIFY(lost);
    QVERIFY(!tr->InTransaction());
    QVERIFY(own->ResumeServer());
    // A reconnect mends it; nothing committed was lost.
    tr.reset();
    c->Close();
    c->Open();
    tr = c->CreateTransaction();
    tr->Start();
    QCOMPARE((TRunner{c.get(), tr.get()}.Count()), qint64(1));
    tr->Commit();
    tr.reset();
    c.reset();

    // The data-set connection (ADO over ODBC) that lost its server reconnects too.
    QObject owner;
    TCustomSQLDataSet* q = own->NewQuery(&owner);
    q->SetSQL(QStringLiteral("SELECT COUNT(*) AS N FROM T"));
    q->Open();
    QCOMPARE(q->Fields(0)->AsInteger(), 1);
    q->Close();
    QVERIFY(own->KillServer());
    QVERIFY(own->ResumeServer());
    bool dataSetLost = false;
    try {
        q->Open();
    } catch (const EDatabaseError& e) {
        dataSetLost = e.IsConnectionLost();
        QVERIFY2(dataSetLost, qPrintable(e.Message()));
    }
    QVERIFY(dataSetLost);
    auto* ado = dynamic_cast<TADOConnection*>(&own->Transactions());
    QVERIFY(ado);
    ado->Reconnect();
    q->Open();
    QCOMPARE(q->Fields(0)->AsInteger(), 1);
    q->Close();

    // Without a reconnect asked for, a connection known to be lost connects anew at its next
    // use; while the server is away that use says so in the program's words.
    QVERIFY(own->KillServer());
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            q->Open();
            QFAIL("no error while the server is away");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.IsConnectionLost(), qPrintable(e.Message()));
            QVERIFY2(e.Message().startsWith(msg::SqlConnectionLost), qPrintable(e.Message()));
        }
    }
    QVERIFY(own->ResumeServer());
    q->Open();
    QCOMPARE(q->Fields(0)->AsInteger(), 1);
    q->Close();
    own->DropDataSetConnection();
}

// A connection PostgreSQL refuses says why in Russian first, marked as the reason; libpq's own
// words follow on the next line.
void TSqlContractTest::connectFailuresInWords_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("wrong password") << "password" << msg::SqlConnectLogin;
    QTest::newRow("no such database") << "database" << msg::SqlConnectNoDatabase;
    QTest::newRow("no server on the port") << "port" << msg::SqlConnectNoServer;
}

void TSqlContractTest::connectFailuresInWords()
{
    if (!FBackend->Name().startsWith(QLatin1String("PostgreSQL")))
        QSKIP("the reasons of a refused connection are checked on the server back ends");
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    TPgServer server;
    QString why;
    QVERIFY2(TPgServer::Shared(server, &why), qPrintable(why));
    QString database = QStringLiteral("postgres");
    if (fault == QLatin1String("password"))
        server.Password += QStringLiteral("x");
    else if (fault == QLatin1String("database"))
        database = QStringLiteral("kv_no_such_database");
    else
        server.Port = QStringLiteral("1");
    TQtSqlConnection c(TQtSqlConnection::skODBC, server.ConnectionString(database));
    try {
        c.Open();
        QFAIL("the connection opened");
    } catch (const EDatabaseError& e) {
        const QString head = QStringLiteral("~") + msg::SqlCannotConnect.arg(QString()).section(QLatin1Char('\''), 0, 0);
        QVERIFY2(e.Message().startsWith(head), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(QStringLiteral(": ") + reason + QStringLiteral("~\n")), qPrintable(e.Message()));
        QVERIFY2(!e.Message().contains(server.Password), "the password is not shown");
    }
}

// A whole number reaches the user as it is stored: through the query's fields, their text with
// and without a display format, a filter, and a post of the table window found by such a key.
// SQLite keeps 64 bits in every INTEGER column, its INTEGER PRIMARY KEY included.
void TSqlContractTest::wholeNumbersKeepEveryDigit()
{
    const bool sqlite = FBackend->Name() == QLatin1String("SQLite") || FBackend->Name() == QLatin1String("ODBC");
    const qint64 key = sqlite ? Q_INT64_C(1234567890123456) : Q_INT64_C(2147483647);
    const qint64 big = Q_INT64_C(9007199254740993);
    TRunner r{FConn.get(), FTr.get()};
    for (int sign : {1, -1}) {
        TParams p;
        p.CreateParam(ftLargeint, QStringLiteral("ID")).SetAsLargeInt(sign * key);
        p.CreateParam(ftString, QStringLiteral("NAME")).SetAsString(QStringLiteral("n"));
        p.CreateParam(ftLargeint, QStringLiteral("BIG")).SetAsLargeInt(sign * big);
        QCOMPARE(r.Exec(QStringLiteral("INSERT INTO T (ID, NAME, BIG) VALUES (:ID, :NAME, :BIG)"), p), qint64(1));
    }
    FTr->Commit();
    QObject owner;
    TCustomSQLDataSet* q = FBackend->NewQuery(&owner);
    q->SetSQL(QStringLiteral("SELECT ID, BIG FROM T ORDER BY ID DESC"));
    q->Open();
    TField* id = q->FieldByName(QStringLiteral("ID"));
    TField* b = q->FieldByName(QStringLiteral("BIG"));
    QCOMPARE(id->AsLargeInt(), key);
    QCOMPARE(id->Value().toLongLong(), key);
    QCOMPARE(id->DisplayText(), QString::number(key));
    QCOMPARE(b->AsLargeInt(), big);
    QCOMPARE(b->AsString(), QStringLiteral("9007199254740993"));
    QCOMPARE(b->DisplayText(), QStringLiteral("9007199254740993"));
    b->SetDisplayFormat(QStringLiteral(",0"));
    const QString sep = FormatSettings().ThousandSeparator;
    QCOMPARE(b->DisplayText(), QStringLiteral("9 007 199 254 740 993").replace(QLatin1Char(' '), sep));
    q->Last();
    QCOMPARE(b->DisplayText(), QStringLiteral("-9 007 199 254 740 993").replace(QLatin1Char(' '), sep));
    QCOMPARE(id->AsString(), QString::number(-key));

    // A filter compares the whole numbers exactly, against whole numbers and fractions alike.
    const QList<QPair<QString, int>> filters{
        {QStringLiteral("BIG = 9007199254740993"), 1},
        {QStringLiteral("BIG = 9007199254740992"), 0},
        {QStringLiteral("BIG > 9007199254740992.0"), 1},
        {QStringLiteral("BIG = -9007199254740993"), 1},
        {QStringLiteral("ID = %1").arg(key), 1},
        {QStringLiteral("ID <> 22222*442"), 2},
        {QStringLiteral("BIG * 1000 > 0"), 1},
    };
    for (const auto& [text, rows] : filters) {
        q->SetFilter(text);
        q->SetFiltered(true);
        int n = 0;
        for (q->First(); !q->Eof(); q->Next())
            ++n;
        QVERIFY2(n == rows, qPrintable(QStringLiteral("%1: %2 rows").arg(text).arg(n)));
    }
    q->Close();
    // A closed query leaves the data-set transaction it started running (Firebird's data sets
    // do); the guard below would then leave that one to its owner and commit nothing.
    if (FBackend->Transactions().InTransaction())
        FBackend->Transactions().Rollback();

    // The table window finds the record by its key and posts it.
    QObject tableOwner;
    {
        TTransactionGuard guard(FBackend->Transactions());
        TCustomSQLTable* t = FBackend->NewTable(&tableOwner);
        t->SetTableName(QStringLiteral("T"));
        t->SetIndexFieldNames(QStringLiteral("ID"));
        t->Open();
        QVERIFY(t->Locate(QStringLiteral("ID"), qlonglong(key)));
        QCOMPARE(t->FieldByName(QStringLiteral("BIG"))->AsLargeInt(), big);
        t->Edit();
        t->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("изменён"));
        t->Post();
        guard.Commit();
    }
    FTr->Start();
    TParams k;
    k.CreateParam(ftLargeint, QStringLiteral("ID")).SetAsLargeInt(key);
    const auto rows = TRunner{FConn.get(), FTr.get()}.Rows(QStringLiteral("SELECT NAME, BIG FROM T WHERE ID = :ID"), k);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("изменён"));
    QCOMPARE(rows[0][1].toLongLong(), big);
    FBackend->DropDataSetConnection();
}

// A server's decimal of more digits than a fraction holds is refused with the field named, never
// shown rounded; one of 15 digits reads as it is stored. (SQLite itself keeps decimals as fractions.)
void TSqlContractTest::longDecimalsAreRefused()
{
    if (FBackend->Name() == QLatin1String("SQLite") || FBackend->Name() == QLatin1String("ODBC"))
        QSKIP("SQLite keeps decimals as fractions");
    TRunner r{FConn.get(), FTr.get()};
    r.Exec(QStringLiteral("CREATE TABLE DECIMALS (ID INTEGER NOT NULL PRIMARY KEY, AMOUNT NUMERIC(18,2))"));
    FTr->Commit();
    FTr->Start();
    r.Exec(QStringLiteral("INSERT INTO DECIMALS (ID, AMOUNT) VALUES (1, 1234567890123.45)"));
    r.Exec(QStringLiteral("INSERT INTO DECIMALS (ID, AMOUNT) VALUES (2, 1234567890123456.78)"));
    FTr->Commit();
    QObject owner;
    TCustomSQLDataSet* q = FBackend->NewQuery(&owner);
    q->SetSQL(QStringLiteral("SELECT ID, AMOUNT FROM DECIMALS WHERE ID = 1"));
    q->Open();
    QCOMPARE(q->FieldByName(QStringLiteral("AMOUNT"))->AsString(), QStringLiteral("1234567890123,45"));
    q->Close();
    q->SetSQL(QStringLiteral("SELECT ID, AMOUNT FROM DECIMALS ORDER BY ID"));
    try {
        q->Open();
        q->Last();
        QFAIL("a decimal of 18 digits was read");
    } catch (const EDatabaseError& e) {
        QVERIFY2(e.Message().contains(QStringLiteral("больше 15 значащих цифр"))
                     && e.Message().contains(QStringLiteral("AMOUNT"), Qt::CaseInsensitive),
                 qPrintable(e.Message()));
    }
    q->Close();
    FBackend->DropDataSetConnection();
}

// The stored procedures a database keeps are listed by name, through the connection and through
// the data sets' ADO connection: Firebird's and PostgreSQL's; SQLite keeps none.
void TSqlContractTest::procedureNames()
{
    const QString name = FBackend->Name();
    const bool firebird = name.startsWith(QLatin1String("Firebird"));
    const bool postgres = name.startsWith(QLatin1String("PostgreSQL"));
    if (firebird || postgres) {
        auto st = FConn->CreateStatement(FTr.get());
        st->Prepare(firebird ? QStringLiteral("CREATE PROCEDURE KV_RENAME (A INTEGER) AS BEGIN "
                                              "UPDATE T SET NAME = 'x' WHERE ID = :A; END")
                             : QStringLiteral("CREATE PROCEDURE KV_RENAME (A INTEGER) LANGUAGE SQL AS "
                                              "$$ UPDATE T SET NAME = 'x' WHERE ID = A $$"));
        st->Execute({});
        FTr->Commit();
        FTr->Start();
    }
    auto drop = qScopeGuard([&] {
        if (!firebird && !postgres)
            return;
        if (FTr->InTransaction())
            FTr->Rollback();
        FTr->Start();
        auto st = FConn->CreateStatement(FTr.get());
        st->Prepare(QStringLiteral("DROP PROCEDURE KV_RENAME"));
        st->Execute({});
        FTr->Commit();
        FTr->Start();
    });
    auto listed = [](const QStringList& names) {
        return names.contains(QStringLiteral("KV_RENAME"), Qt::CaseInsensitive);
    };
    const QStringList names = FConn->GetProcedureNames();
    QCOMPARE(listed(names), firebird || postgres);
    if (!firebird && !postgres)
        QVERIFY2(names.isEmpty(), qPrintable(names.join(QLatin1Char(','))));
    if (auto* ado = dynamic_cast<TADOConnection*>(&FBackend->Transactions())) {
        QCOMPARE(listed(ado->GetProcedureNames()), postgres);
        FBackend->DropDataSetConnection();
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qputenv("KV_LOCK_TIMEOUT", "1");
    int failures = 0;
    {
        std::vector<std::unique_ptr<TSqlTestBackend>> backends;
        backends.push_back(MakeSqliteBackend());
        backends.push_back(MakeOdbcBackend());
        backends.push_back(MakePostgresOdbcBackend());
        backends.push_back(MakeFirebirdBackend(QStringLiteral("WIN1251")));
        backends.push_back(MakeFirebirdBackend(QStringLiteral("UTF8")));
        const QString only = qEnvironmentVariable("KV_SQL_BACKEND");
        for (auto& b : backends) {
            if (!only.isEmpty() && !b->Name().startsWith(only, Qt::CaseInsensitive))
                continue;
            TSqlContractTest test(std::move(b));
            failures += QTest::qExec(&test, argc, argv);
        }
    }
    return failures;
}

#include "tst_sql_contract.moc"
