// SQLite statements on the sqlite3 library: one statement per text, schema changes seen by
// later statements, values in and out with their types, a cursor that lets go of its lock.
#include "framework/db/DatabaseError.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "framework/db/sql/SqlMessages.h"

#include <QtTest>

class TSqliteStatementTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(FDir.isValid());
        FFile = FDir.filePath(QStringLiteral("s%1.sqlite").arg(++FCount));
        FDb = std::make_unique<TQtSqlConnection>(TQtSqlConnection::skSQLite, FFile, true);
        FDb->Open();
        FDb->ExecDirect(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(20), D DATE, X DOUBLE)"));
    }
    void cleanup() { FDb.reset(); }

    void oneStatementPerText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "SELECT ID FROM T" << true;
        QTest::newRow("semicolon") << "SELECT ID FROM T;" << true;
        QTest::newRow("trailing comment") << "SELECT ID FROM T; -- done" << true;
        QTest::newRow("two statements") << "SELECT ID FROM T; DELETE FROM T" << false;
        QTest::newRow("empty") << "   " << false;
    }
    void oneStatementPerText()
    {
        QFETCH(QString, sql);
        QFETCH(bool, accepted);
        auto st = FDb->CreateStatement();
        bool ok = true;
        try {
            st->Prepare(sql);
        } catch (const EDatabaseError&) {
            ok = false;
        }
        QCOMPARE(ok, accepted);
    }

    void schemaChangesAreSeen()
    {
        QCOMPARE(FDb->TableColumns(QStringLiteral("T")).size(), 4);
        QCOMPARE(FDb->PrimaryKey(QStringLiteral("T")), QStringList{QStringLiteral("ID")});
        auto st = FDb->CreateStatement();
        st->Prepare(QStringLiteral("ALTER TABLE T ADD COLUMN NOTE TEXT"));
        st->Execute({});
        QCOMPARE(FDb->TableColumns(QStringLiteral("T")).size(), 5);
        auto sel = FDb->CreateStatement();
        sel->Prepare(QStringLiteral("SELECT * FROM T"));
        QCOMPARE(sel->Describe().size(), 5);
        QCOMPARE(sel->Describe().last().DataType, ftMemo);
    }

    void valuesRoundTrip()
    {
        auto ins = FDb->CreateStatement();
        ins->Prepare(QStringLiteral("INSERT INTO T (ID, NAME, D, X) VALUES (?, ?, ?, ?)"));
        QCOMPARE(ins->Execute({qlonglong(1), QStringLiteral("Ёлка 'в' лесу"), QDate(2024, 2, 29), 1.5}), qint64(1));
        QCOMPARE(ins->Execute({qlonglong(2), QVariant(), QVariant(), QVariant()}), qint64(1));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ins->Execute({qlonglong(3)})); // too few values
        auto sel = FDb->CreateStatement();
        sel->Prepare(QStringLiteral("SELECT ID, NAME, D, X FROM T WHERE ID >= ? ORDER BY ID"));
        auto cur = sel->Open({1});
        QVariantList row;
        QVERIFY(cur->Fetch(row));
        QCOMPARE(row[0].toLongLong(), 1LL);
        QCOMPARE(row[1].toString(), QStringLiteral("Ёлка 'в' лесу"));
        QCOMPARE(row[2].toDate(), QDate(2024, 2, 29));
        QCOMPARE(row[3].toDouble(), 1.5);
        QVERIFY(cur->Fetch(row));
        QVERIFY(row[1].isNull());
        QCOMPARE(row[2].metaType().id(), int(QMetaType::QDate)); // a null keeps its column's type
        QVERIFY(!cur->Fetch(row));
        QVERIFY(!cur->Fetch(row));
    }

    void closedCursorReleasesTheFile()
    {
        auto ins = FDb->CreateStatement();
        ins->Prepare(QStringLiteral("INSERT INTO T (ID) VALUES (?)"));
        for (int i = 1; i <= 5; ++i)
            ins->Execute({i});
        auto sel = FDb->CreateStatement();
        sel->Prepare(QStringLiteral("SELECT ID FROM T"));
        auto cur = sel->Open({});
        QVariantList row;
        QVERIFY(cur->Fetch(row));
        cur->Close();
        // Another connection may write at once: the reader holds no lock after Close.
        TQtSqlConnection other(TQtSqlConnection::skSQLite, FFile);
        other.Open();
        other.ExecDirect(QStringLiteral("PRAGMA busy_timeout=0"));
        other.ExecDirect(QStringLiteral("BEGIN EXCLUSIVE"));
        other.ExecDirect(QStringLiteral("COMMIT"));
    }

    void errorsNameTheServerText()
    {
        auto st = FDb->CreateStatement();
        try {
            st->Prepare(QStringLiteral("SELECT * FROM MISSING"));
            QFAIL("prepared a missing table");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(QLatin1String("no such table")), qPrintable(e.Message()));
        }
        // A failed run leaves the statement usable with other values.
        auto dup = FDb->CreateStatement();
        dup->Prepare(QStringLiteral("INSERT INTO T (ID) VALUES (?)"));
        dup->Execute({1});
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dup->Execute({1}));
        QCOMPARE(dup->Execute({2}), qint64(1));
    }

private:
    QTemporaryDir FDir;
    QString FFile;
    int FCount = 0;
    std::unique_ptr<TQtSqlConnection> FDb;
};

QTEST_GUILESS_MAIN(TSqliteStatementTest)
#include "tst_sqlite_statement.moc"
