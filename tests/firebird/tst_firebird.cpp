// Firebird specifics: transactions with their own parameters on one attachment, a nowait
// conflict, commit retaining with an open cursor, blobs, CHAR blanks, and a lost connection
// followed by a reconnect (on a private server instance that the test stops and starts).
#include "FbTestDatabase.h"

#include "framework/db/firebird/FbError.h"
#include "framework/db/firebird/IBDataSets.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/testsupport/TestSupport.h"

#include <QProcess>
#include <QtTest>
#include <ibase.h>

namespace {

QList<QVariantList> Rows(ISqlConnection& c, ISqlTransaction* tr, const QString& sql, const QVariantList& values = {})
{
    auto st = c.CreateStatement(tr);
    st->Prepare(sql);
    auto cur = st->Open(values);
    QList<QVariantList> rows;
    QVariantList row;
    while (cur->Fetch(row))
        rows.append(row);
    return rows;
}

qint64 Exec(ISqlConnection& c, ISqlTransaction* tr, const QString& sql, const QVariantList& values = {})
{
    auto st = c.CreateStatement(tr);
    st->Prepare(sql);
    return st->Execute(values);
}

const QStringList kReadCommitted{QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};

} // namespace

class TFirebirdTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void twoTransactionsOneAttachment();
    void nowaitConflict();
    void refusalsInWords_data();
    void refusalsInWords();
    void commitRetainingKeepsCursor();
    void hardCommitEndsEveryCursor();
    void transactionParameters_data();
    void transactionParameters();
    void blobsAndChar();
    void procedureOutputs();
    void unsupportedCharset();
    void connectFailuresInWords_data();
    void connectFailuresInWords();
    void lostConnectionAndReconnect();

private:
    std::unique_ptr<TFbTestDatabase> FDb;
};

void TFirebirdTest::initTestCase()
{
    KV_REQUIRE_FB_SERVER();
    FDb = std::make_unique<TFbTestDatabase>(QStringLiteral("WIN1251"));
    FDb->Exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                             "CODE CHAR(5), MEMO BLOB SUB_TYPE TEXT, DATA BLOB SUB_TYPE BINARY, PRICE NUMERIC(15,2))"));
    FDb->Exec(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'первая')"));
}

void TFirebirdTest::twoTransactionsOneAttachment()
{
    auto c = FDb->Connect();
    auto snapshot = c->CreateTransaction({QStringLiteral("concurrency"), QStringLiteral("read"), QStringLiteral("nowait")});
    auto writer = c->CreateTransaction(kReadCommitted);
    const auto before = Rows(*c, snapshot.get(), QStringLiteral("SELECT COUNT(*) FROM T"))[0][0].toLongLong();
    Exec(*c, writer.get(), QStringLiteral("INSERT INTO T (ID, NAME) VALUES (100, 'вторая')"));
    QVERIFY(snapshot->InTransaction());
    QVERIFY(writer->InTransaction());
    writer->Commit();
    // The snapshot does not see the commit; a read-committed one does.
    QCOMPARE(Rows(*c, snapshot.get(), QStringLiteral("SELECT COUNT(*) FROM T"))[0][0].toLongLong(), before);
    QCOMPARE(Rows(*c, writer.get(), QStringLiteral("SELECT COUNT(*) FROM T"))[0][0].toLongLong(), before + 1);
    // A read-only transaction refuses writes.
    KV_EXPECT_THROW(Exec(*c, snapshot.get(), QStringLiteral("UPDATE T SET NAME = 'x' WHERE ID = 1")), EFbError, QString());
    snapshot->Rollback();
    Exec(*c, writer.get(), QStringLiteral("DELETE FROM T WHERE ID = 100"));
    writer->Commit();
}

void TFirebirdTest::nowaitConflict()
{
    auto c = FDb->Connect();
    auto first = c->CreateTransaction(kReadCommitted);
    auto second = c->CreateTransaction(kReadCommitted);
    Exec(*c, first.get(), QStringLiteral("UPDATE T SET NAME = 'first' WHERE ID = 1"));
    try {
        Exec(*c, second.get(), QStringLiteral("UPDATE T SET NAME = 'second' WHERE ID = 1"));
        QFAIL("no conflict reported");
    } catch (const EFbError& e) {
        QCOMPARE(e.GdsCode(), long(isc_deadlock)); // "update conflicts with concurrent update" follows
        QVERIFY(!e.IsConnectionLost());
        QVERIFY2(e.Message().contains(QLatin1String("conflict"), Qt::CaseInsensitive), qPrintable(e.Message()));
        QVERIFY(e.Sql().contains(QLatin1String("'second'")));
        QVERIFY(e.SqlCode() < 0);
    }
    first->Rollback();
    second->Rollback();
}

// A refusal of the server says why in words, the server's own text after it and kept as the
// server message; the first gds code stays the server's.
void TFirebirdTest::refusalsInWords_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::addColumn<long>("gds");
    QTest::newRow("reference") << "DELETE FROM T WHERE ID = -900" << msg::SqlRefusedForeignKey << long(isc_foreign_key);
    QTest::newRow("key") << "INSERT INTO T (ID) VALUES (1)" << msg::SqlRefusedUnique << long(isc_unique_key_violation);
    QTest::newRow("required") << "INSERT INTO T (ID, NAME) VALUES (NULL, 'x')" << msg::SqlRefusedNotNull
                              << long(isc_not_valid);
}

void TFirebirdTest::refusalsInWords()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    QFETCH(long, gds);
    if (!FDb->Rows(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'REF_T'")).size()) {
        FDb->Exec(QStringLiteral("CREATE TABLE REF_T (ID INTEGER NOT NULL PRIMARY KEY, T_ID INTEGER REFERENCES T(ID))"));
        FDb->Exec(QStringLiteral("INSERT INTO T (ID) VALUES (-900)"));
        FDb->Exec(QStringLiteral("INSERT INTO REF_T VALUES (1, -900)"));
    }
    auto c = FDb->Connect();
    auto tr = c->CreateTransaction(kReadCommitted);
    try {
        Exec(*c, tr.get(), sql);
        QFAIL("the server took it");
    } catch (const EFbError& e) {
        QVERIFY2(e.Message().startsWith(message.section(QStringLiteral("%1"), 0, 0)), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(e.ServerMessage()), qPrintable(e.Message()));
        QVERIFY(!e.ServerMessage().isEmpty());
        QCOMPARE(e.GdsCode(), gds);
    }
    tr->Rollback();
}

// A transaction's end (a hard commit here; a lost attachment's reconnect the same way) ends every
// cursor it has open, however many: none is left reading a result set that went with it.
void TFirebirdTest::hardCommitEndsEveryCursor()
{
    auto c = FDb->Connect();
    auto tr = c->CreateTransaction(kReadCommitted);
    for (int i = 20; i < 23; ++i)
        Exec(*c, tr.get(), QStringLiteral("INSERT INTO T (ID) VALUES (?)"), {i});
    std::vector<std::unique_ptr<ISqlStatement>> statements;
    std::vector<std::unique_ptr<ISqlCursor>> cursors;
    QVariantList row;
    for (int i = 0; i < 24; ++i) {
        statements.push_back(c->CreateStatement(tr.get()));
        statements.back()->Prepare(QStringLiteral("SELECT ID FROM T WHERE ID >= 20 ORDER BY ID"));
        cursors.push_back(statements.back()->Open({}));
        QVERIFY(cursors.back()->Fetch(row));
    }
    tr->Commit();
    for (size_t i = 0; i < cursors.size(); ++i) {
        bool more = true;
        try {
            more = cursors[i]->Fetch(row);
        } catch (const std::exception& e) {
            QFAIL(qPrintable(QStringLiteral("cursor %1 was left open: %2").arg(i).arg(QString::fromUtf8(e.what()))));
        }
        QVERIFY2(!more, qPrintable(QStringLiteral("cursor %1 was left open").arg(i)));
    }
    cursors.clear();
    auto tr2 = c->CreateTransaction(kReadCommitted);
    QCOMPARE(Exec(*c, tr2.get(), QStringLiteral("DELETE FROM T WHERE ID >= 20")), qint64(3));
    tr2->Commit();
}

void TFirebirdTest::commitRetainingKeepsCursor()
{
    auto c = FDb->Connect();
    auto tr = c->CreateTransaction(kReadCommitted);
    for (int i = 10; i < 15; ++i)
        Exec(*c, tr.get(), QStringLiteral("INSERT INTO T (ID) VALUES (?)"), {i});
    auto st = c->CreateStatement(tr.get());
    st->Prepare(QStringLiteral("SELECT ID FROM T WHERE ID >= 10 ORDER BY ID"));
    auto cur = st->Open({});
    QVariantList row;
    QVERIFY(cur->Fetch(row));
    tr->CommitRetaining();
    QVERIFY(tr->InTransaction());
    int n = 1;
    while (cur->Fetch(row))
        ++n;
    QCOMPARE(n, 5);
    // A hard commit ends the cursors of its transaction with the rows they had.
    auto cur2 = st->Open({});
    QVERIFY(cur2->Fetch(row));
    tr->Commit();
    QVERIFY(!cur2->Fetch(row));
    auto tr2 = c->CreateTransaction(kReadCommitted);
    QCOMPARE(Exec(*c, tr2.get(), QStringLiteral("DELETE FROM T WHERE ID >= 10")), qint64(5));
    tr2->Commit();
}

void TFirebirdTest::transactionParameters_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("error");
    QTest::newRow("all known") << QStringList{"read_committed", "no_rec_version", "wait", "write"} << QString();
    QTest::newRow("isc prefix") << QStringList{"isc_tpb_consistency", "isc_tpb_read"} << QString();
    QTest::newRow("unknown") << QStringList{"read_committed", "autocommit"} << msg::FbUnknownTpb.arg("autocommit");
}

void TFirebirdTest::transactionParameters()
{
    QFETCH(QStringList, params);
    QFETCH(QString, error);
    auto c = FDb->Connect();
    if (!error.isEmpty()) {
        KV_EXPECT_THROW(c->CreateTransaction(params), EDatabaseError, error);
        return;
    }
    auto tr = c->CreateTransaction(params);
    QCOMPARE(Rows(*c, tr.get(), QStringLiteral("SELECT ID FROM T WHERE ID = 1")).size(), 1);
    tr->Commit();
}

void TFirebirdTest::blobsAndChar()
{
    auto c = FDb->Connect();
    auto tr = c->CreateTransaction(kReadCommitted);
    const QString memo = QStringLiteral("Строка текста № ").repeated(5000); // longer than a segment
    QByteArray data(100000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    Exec(*c, tr.get(), QStringLiteral("INSERT INTO T (ID, CODE, MEMO, DATA, PRICE) VALUES (?, ?, ?, ?, ?)"),
         {50, QStringLiteral("АБ"), memo, data, 12.34});
    const auto rows = Rows(*c, tr.get(), QStringLiteral("SELECT CODE, MEMO, DATA, PRICE FROM T WHERE ID = 50"));
    QCOMPARE(rows[0][0].toString(), QStringLiteral("АБ   ")); // CHAR keeps its blanks
    QCOMPARE(rows[0][1].toString(), memo);
    QCOMPARE(rows[0][2].toByteArray(), data);
    QCOMPARE(rows[0][3].toDouble(), 12.34);
    auto st = c->CreateStatement(tr.get());
    st->Prepare(QStringLiteral("SELECT CODE, MEMO, DATA, PRICE, NAME FROM T"));
    const TSqlColumns cols = st->Describe();
    QCOMPARE(cols[0].DataType, ftFixedChar);
    QCOMPARE(cols[0].Size, 5);
    QCOMPARE(cols[1].DataType, ftMemo);
    QCOMPARE(cols[2].DataType, ftBlob);
    QCOMPARE(cols[3].DataType, ftBCD);
    QCOMPARE(cols[3].Size, 2);
    QCOMPARE(cols[4].DataType, ftString);
    QCOMPARE(cols[4].Size, 40);
    tr->Rollback();
}

void TFirebirdTest::procedureOutputs()
{
    FDb->Exec(QStringLiteral("CREATE PROCEDURE TWICE (X INTEGER) RETURNS (Y INTEGER, S VARCHAR(20)) AS "
                             "BEGIN Y = X * 2; S = 'два'; END"));
    auto c = FDb->Connect();
    auto tr = c->CreateTransaction(kReadCommitted);
    auto st = c->CreateStatement(tr.get());
    st->Prepare(QStringLiteral("EXECUTE PROCEDURE TWICE(?)"));
    QVERIFY(st->ReturnsRows());
    QVariantList out;
    st->Execute({21}, &out);
    QCOMPARE(out.value(0).toInt(), 42);
    QCOMPARE(out.value(1).toString(), QStringLiteral("два"));
    // Opened, it gives one row.
    const auto rows = Rows(*c, tr.get(), QStringLiteral("EXECUTE PROCEDURE TWICE(?)"), {5});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toInt(), 10);
    tr->Commit();
}

void TFirebirdTest::unsupportedCharset()
{
    TFbConnectParams p = FDb->Params();
    p.Charset = QStringLiteral("KOI8R");
    KV_EXPECT_THROW(TFbConnection{p}, EDatabaseError, msg::FbUnsupportedCharset.arg("KOI8R"));
}

// A connection the server refuses says why in Russian first, as the reason the error window
// shows; the server's own words follow on the next line.
void TFirebirdTest::connectFailuresInWords_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("server");
    QTest::newRow("wrong password") << "password" << msg::SqlConnectLogin << "user name and password";
    QTest::newRow("no such database") << "database" << msg::SqlConnectNoDatabase << "I/O error";
    QTest::newRow("a path of another system") << "windows path" << msg::SqlConnectNoDatabase << "unavailable database";
    QTest::newRow("no server on the port") << "port" << msg::SqlConnectNoServer << "network request";
}

void TFirebirdTest::connectFailuresInWords()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(QString, server);
    TFbConnectParams p = FDb->Params();
    if (fault == QLatin1String("password"))
        p.Password += QStringLiteral("x");
    else if (fault == QLatin1String("database"))
        p.Database += QStringLiteral(".missing");
    else if (fault == QLatin1String("windows path"))
        p.Database = p.Database.left(p.Database.indexOf(QLatin1Char(':')) + 1) + QStringLiteral("C:\\data\\orders.fdb");
    else
        p.Database = QStringLiteral("127.0.0.1/1:") + p.Database.mid(p.Database.indexOf(QLatin1Char(':')) + 1);
    TFbConnection c(p);
    try {
        c.Open();
        QFAIL("the connection opened");
    } catch (const EFbError& e) {
        const QString head = QStringLiteral("~") + msg::SqlCannotConnect.arg(p.Database) + QStringLiteral(": ") + reason
                             + QStringLiteral("~\n");
        QVERIFY2(e.Message().startsWith(head), qPrintable(e.Message()));
        QVERIFY2(e.Message().mid(head.size()).contains(server, Qt::CaseInsensitive), qPrintable(e.Message()));
    }
}

void TFirebirdTest::lostConnectionAndReconnect()
{
    // A private server: stopping the shared one would break the other tests.
    const QString script = QStringLiteral(KV_FB_SERVER_SCRIPT);
    QProcess start;
    start.start(script, {QStringLiteral("start")});
    QVERIFY(start.waitForFinished(60000));
    QCOMPARE(start.exitCode(), 0);
    QHash<QString, QString> env;
    for (const QString& line : QString::fromLocal8Bit(start.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString l = line.trimmed().mid(7);
        const int eq = l.indexOf(QLatin1Char('='));
        if (eq > 0)
            env.insert(l.left(eq), l.mid(eq + 1));
    }
    const QString instance = env.value(QStringLiteral("KV_TEST_FB_INSTANCE"));
    QVERIFY(!instance.isEmpty());
    auto stopServer = qScopeGuard([&] { QProcess::execute(script, {QStringLiteral("stop"), instance}); });

    TFbConnectParams p;
    p.Database = env.value(QStringLiteral("KV_TEST_FB_HOST")) + QLatin1Char(':') + env.value(QStringLiteral("KV_TEST_FB_DATABASES"))
                 + QStringLiteral("/lost.fdb");
    p.User = env.value(QStringLiteral("KV_TEST_FB_USER"));
    p.Password = env.value(QStringLiteral("KV_TEST_FB_PASSWORD"));
    TFbConnection c(p);
    c.CreateDatabase(QStringLiteral("WIN1251"));
    {
        auto ddl = c.CreateTransaction(kReadCommitted);
        Exec(c, ddl.get(), QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"));
        ddl->Commit();
    }
    auto tr = c.CreateTransaction(kReadCommitted);
    auto ins = c.CreateStatement(tr.get());
    ins->Prepare(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)"));
    ins->Execute({1, QStringLiteral("до обрыва")});

    QCOMPARE(QProcess::execute(script, {QStringLiteral("kill"), instance}), 0);
    try {
        ins->Execute({2, QStringLiteral("во время")});
        QFAIL("no error after the server stopped");
    } catch (const EFbError& e) {
        QVERIFY2(e.IsConnectionLost(), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(QLatin1String("network"), Qt::CaseInsensitive)
                     || e.Message().contains(QLatin1String("connection"), Qt::CaseInsensitive),
                 qPrintable(e.Message()));
    }
    QVERIFY(c.IsConnectionLost());
    // While the server is down a reconnect fails clearly and changes nothing.
    KV_EXPECT_THROW(c.Reconnect(), EFbError, QString());

    QCOMPARE(QProcess::execute(script, {QStringLiteral("resume"), instance}), 0);
    c.Reconnect();
    QVERIFY(!c.IsConnectionLost());
    QVERIFY(tr->InTransaction()); // started again with its parameters
    ins->Execute({2, QStringLiteral("после")}); // prepared again on use
    tr->Commit();
    auto check = c.CreateTransaction(kReadCommitted);
    const auto rows = Rows(c, check.get(), QStringLiteral("SELECT ID, NAME FROM T ORDER BY ID"));
    QCOMPARE(rows.size(), 1); // the row before the loss was never committed
    QCOMPARE(rows[0][1].toString(), QStringLiteral("после"));
    check->Commit();

    // The same through the data sets: the edit survives the loss and Post repeats after Reconnect.
    TIBDatabase db;
    db.SetDatabaseName(p.Database);
    db.Params().Add(QStringLiteral("user_name=") + p.User);
    db.Params().Add(QStringLiteral("password=") + p.Password);
    TIBTransaction itr;
    itr.Params().SetText(QStringLiteral("read_committed\nrec_version\nnowait"));
    itr.SetDefaultDatabase(&db);
    TIBTable table;
    table.SetDatabase(&db);
    table.SetTableName(QStringLiteral("T"));
    table.Open();
    table.Edit();
    table.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("не потеряется"));
    QCOMPARE(QProcess::execute(script, {QStringLiteral("kill"), instance}), 0);
    try {
        table.Post();
        QFAIL("no error after the server stopped");
    } catch (const EDatabaseError& e) {
        QVERIFY2(e.IsConnectionLost(), qPrintable(e.Message()));
        QVERIFY(!e.Message().contains(p.Password));
    }
    QCOMPARE(table.State(), dsEdit);
    QCOMPARE(table.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("не потеряется"));
    QVERIFY(db.IsConnectionLost());
    QCOMPARE(QProcess::execute(script, {QStringLiteral("resume"), instance}), 0);
    db.Reconnect();
    table.Post();
    QCOMPARE(table.State(), dsBrowse);
    itr.Commit();
    QVERIFY(!table.Active()); // a hard commit closes the sets of its transaction
    c.Reconnect(); // the first connection lost its attachment too
    auto after = c.CreateTransaction(kReadCommitted);
    QCOMPARE(Rows(c, after.get(), QStringLiteral("SELECT NAME FROM T"))[0][0].toString(), QStringLiteral("не потеряется"));
    after->Commit();

    // A reconnect that failed while the server was down leaves the connection closed; a later use
    // that opens it itself (as a data set's database does) finds its running transaction again.
    auto again = c.CreateTransaction(kReadCommitted);
    auto add = c.CreateStatement(again.get());
    add->Prepare(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)"));
    add->Execute({3, QStringLiteral("до второго обрыва")});
    QCOMPARE(QProcess::execute(script, {QStringLiteral("kill"), instance}), 0);
    KV_EXPECT_THROW(add->Execute({4, QStringLiteral("во время")}), EFbError, QString());
    KV_EXPECT_THROW(c.Reconnect(), EFbError, QString());
    QCOMPARE(QProcess::execute(script, {QStringLiteral("resume"), instance}), 0);
    c.Open();
    QVERIFY(!c.IsConnectionLost());
    add->Execute({4, QStringLiteral("после второго")});
    again->Commit();
    auto last = c.CreateTransaction(kReadCommitted);
    QCOMPARE(Rows(c, last.get(), QStringLiteral("SELECT NAME FROM T WHERE ID > 2")).size(), 1);
    last->Commit();
    db.Close();
    c.DropDatabase();
}

QTEST_GUILESS_MAIN(TFirebirdTest)
#include "tst_firebird.moc"
