// The string grid's row moves.
#include "foundation/search/KvStringGrid.h"

#include <QtTest>

class TestKvStringGrid : public QObject {
    Q_OBJECT
private slots:
    void moves_data();
    void moves();
};

void TestKvStringGrid::moves_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("rows");    // first column of rows 1..3 after the move
    QTest::addColumn<int>("newCurrent");
    QTest::newRow("down from the first") << 1 << true << QStringLiteral("b,a,c") << 2;
    QTest::newRow("down from the middle") << 2 << true << QStringLiteral("a,c,b") << 3;
    QTest::newRow("down on the last") << 3 << true << QStringLiteral("a,b,c") << 3;
    QTest::newRow("up from the last") << 3 << false << QStringLiteral("a,c,b") << 2;
    QTest::newRow("up on row 1 keeps the title") << 1 << false << QStringLiteral("a,b,c") << 1;
    QTest::newRow("up on the title row") << 0 << false << QStringLiteral("a,b,c") << 0;
}

void TestKvStringGrid::moves()
{
    QFETCH(int, current);
    QFETCH(bool, down);
    QFETCH(QString, rows);
    QFETCH(int, newCurrent);
    TKvStringGrid grid;
    grid.setColumnCount(2);
    grid.setRowCount(4);
    grid.SetCells(0, 0, QStringLiteral("Имя"));
    grid.SetCells(1, 0, QStringLiteral("Значение"));
    const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    for (int r = 1; r <= 3; ++r) {
        grid.SetCells(0, r, names[r - 1]);
        grid.SetCells(1, r, names[r - 1].toUpper());
    }
    grid.setCurrentCell(current, 1);
    if (down)
        grid.MoveLineDown();
    else
        grid.MoveLineUp();
    QStringList got;
    for (int r = 1; r <= 3; ++r) {
        QCOMPARE(grid.Cells(1, r), grid.Cells(0, r).toUpper()); // whole rows move
        got << grid.Cells(0, r);
    }
    QCOMPARE(got.join(QLatin1Char(',')), rows);
    QCOMPARE(grid.Row(), newCurrent);
    QCOMPARE(grid.Cells(0, 0), QStringLiteral("Имя"));
}

QTEST_MAIN(TestKvStringGrid)
#include "tst_kvstringgrid.moc"
