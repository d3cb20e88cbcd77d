// A data set over a 1,000,000-row SQLite table opens with one packet and fetches more on
// demand, never every row.
#include "SqliteBigTable.h"

#include "framework/db/bde/BdeDataSets.h"

#include <QElapsedTimer>
#include <QtTest>

class TSqlGridTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensWithoutReadingEveryRow_data();
    void opensWithoutReadingEveryRow();

private:
    QTemporaryDir FDir;
    QString FFile;
};

void TSqlGridTest::initTestCase()
{
    QVERIFY(FDir.isValid());
    FFile = FDir.filePath(QStringLiteral("big.sqlite"));
    QVERIFY(MakeSqliteBigTable(FFile, 1000000));
}

void TSqlGridTest::opensWithoutReadingEveryRow_data()
{
    QTest::addColumn<bool>("table");
    QTest::newRow("table") << true;
    QTest::newRow("query") << false;
}

void TSqlGridTest::opensWithoutReadingEveryRow()
{
    QFETCH(bool, table);
    TDatabase db;
    db.SetDriverName(QStringLiteral("STANDARD"));
    db.Params().Add(QStringLiteral("PATH=") + FFile);
    std::unique_ptr<TCustomSQLDataSet> ds;
    if (table) {
        auto* t = new TTable;
        t->SetDatabase(&db);
        t->SetTableName(QStringLiteral("T"));
        t->SetIndexFieldNames(QStringLiteral("ID")); // ORDER BY on the server, not a sort of all rows
        ds.reset(t);
    } else {
        auto* q = new TQuery;
        q->SetDatabase(&db);
        q->SetSQL(QStringLiteral("SELECT * FROM T"));
        ds.reset(q);
    }
    QElapsedTimer timer;
    timer.start();
    ds->Open();
    QCOMPARE(ds->RecordCount(), 100);
    QVERIFY(!ds->AllFetched());
    QCOMPARE(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Строка номер 1"));
    QCOMPARE(ds->FetchMore(100), 100);
    QCOMPARE(ds->RecordCount(), 200);
    QCOMPARE(ds->RecordValue(199, ds->FieldByName(QStringLiteral("ID"))).toInt(), 200);
    qInfo("Opened and read two packets in %lld ms", timer.elapsed());
    ds->Close();
}

QTEST_GUILESS_MAIN(TSqlGridTest)
#include "tst_sql_grid.moc"
