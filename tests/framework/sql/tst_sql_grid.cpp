// A data set over a 1,000,000-row SQLite table opens with one packet and fetches more on
// demand, never every row.
#include "SqliteBigTable.h"

#include "framework/db/DataSource.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/ui/DBGridModel.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QTableView>
#include <QtTest>

class TSqlGridTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensWithoutReadingEveryRow_data();
    void opensWithoutReadingEveryRow();
    void gridShowsFirstRowsThenGoesToTheEnd();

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
    const int packet = ds->PacketRecords();
    QVERIFY(packet > 0);
    QCOMPARE(ds->RecordCount(), packet);
    QVERIFY(!ds->AllFetched());
    QCOMPARE(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    QCOMPARE(ds->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Строка номер 1"));
    QCOMPARE(ds->FetchMore(100), 100);
    QCOMPARE(ds->RecordCount(), packet + 100);
    QCOMPARE(ds->RecordValue(packet + 99, ds->FieldByName(QStringLiteral("ID"))).toInt(), packet + 100);
    qInfo("Opened and read two packets in %lld ms", timer.elapsed());
    ds->Close();
}

// The grid model over the big table: a shown view reads about a packet, the model stays
// consistent (checked by Qt's model tester) while rows arrive, and moving the cursor to the
// last row brings the whole table in.
void TSqlGridTest::gridShowsFirstRowsThenGoesToTheEnd()
{
    TDatabase db;
    db.SetDriverName(QStringLiteral("STANDARD"));
    db.Params().Add(QStringLiteral("PATH=") + FFile);
    TTable table;
    table.SetDatabase(&db);
    table.SetTableName(QStringLiteral("T"));
    table.SetIndexFieldNames(QStringLiteral("ID"));
    TDataSource source;
    source.SetDataSet(&table);
    TDBGridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.SetDataSource(&source);

    QTableView view;
    view.resize(800, 600);
    view.setModel(&model);
    QElapsedTimer timer;
    timer.start();
    table.Open();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    qInfo("First rows shown in %lld ms", timer.elapsed());

    QVERIFY(!table.AllFetched());
    QVERIFY(model.rowCount() <= 300);
    QCOMPARE(model.data(model.index(0, model.ColumnOfField(QStringLiteral("ID")))).toString(), QStringLiteral("1"));
    QCOMPARE(model.data(model.index(1, model.ColumnOfField(QStringLiteral("NAME")))).toString(),
             QStringLiteral("Строка номер 2"));

    timer.restart();
    table.Last();
    QCoreApplication::processEvents();
    qInfo("Moved to the last row in %lld ms", timer.elapsed());
    QVERIFY(table.AllFetched());
    QCOMPARE(model.rowCount(), 1000000);
    QCOMPARE(model.CursorRow(), 999999);
    QCOMPARE(table.FieldByName(QStringLiteral("ID"))->AsInteger(), 1000000);
    table.Close();
    QCOMPARE(model.rowCount(), 0);
}

QTEST_MAIN(TSqlGridTest)
#include "tst_sql_grid.moc"
