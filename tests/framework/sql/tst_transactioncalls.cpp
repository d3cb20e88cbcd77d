// The transaction guard over a store's own start, commit and rollback calls: what it calls when
// the work ends well, when it fails, when the commit fails and when the rollback fails too.
#include "framework/core/Exception.h"
#include "framework/db/sql/TransactionCalls.h"

#include <QtTest>

class TestTransactionCalls : public QObject {
    Q_OBJECT
private slots:
    void guard_data();
    void guard();
};

void TestTransactionCalls::guard_data()
{
    QTest::addColumn<bool>("workFails");
    QTest::addColumn<bool>("commitFails");
    QTest::addColumn<bool>("rollbackFails");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("error");
    QTest::newRow("work done") << false << false << false << QStringList{"start", "work", "commit"} << "";
    QTest::newRow("work fails") << true << false << false << QStringList{"start", "work", "rollback"} << "work";
    QTest::newRow("commit fails") << false << true << false << QStringList{"start", "work", "commit", "rollback"}
                                  << "commit";
    // The work's own error is the one raised; the failed rollback is only logged.
    QTest::newRow("rollback fails too") << true << false << true << QStringList{"start", "work", "rollback"} << "work";
}

void TestTransactionCalls::guard()
{
    QFETCH(bool, workFails);
    QFETCH(bool, commitFails);
    QFETCH(bool, rollbackFails);
    QStringList calls;
    TTransactionCalls control(
        [&] { calls << "start"; },
        [&] {
            calls << "commit";
            if (commitFails)
                throw Exception("commit");
        },
        [&] {
            calls << "rollback";
            if (rollbackFails)
                throw Exception("rollback");
        });
    QString error;
    try {
        TTransactionGuard transaction(control);
        calls << "work";
        if (workFails)
            throw Exception("work");
        transaction.Commit();
    } catch (const Exception& e) {
        error = e.Message();
    }
    QTEST(calls, "calls");
    QTEST(error, "error");
    QVERIFY(!control.InTransaction());
}

QTEST_GUILESS_MAIN(TestTransactionCalls)
#include "tst_transactioncalls.moc"
