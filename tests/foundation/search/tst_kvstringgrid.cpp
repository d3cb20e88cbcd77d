// The string grid's row moves.
#include "foundation/search/KvStringGrid.h"

#include <QtTest>

class TestKvStringGrid : public QObject {
    Q_OBJECT
private slots:
    void moves_data();
    void moves();
    void titleRowIsFixed();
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
    QTest::newRow("the title row is never current") << 0 << false << QStringLiteral("a,b,c") << -1;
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

// The user clicks a title and types: the current cell stays where it was and the title is as
// written; the keys up from row 1 stay on row 1.
void TestKvStringGrid::titleRowIsFixed()
{
    TKvStringGrid grid;
    grid.setColumnCount(2);
    grid.setRowCount(3);
    grid.resize(300, 120);
    grid.SetCells(0, 0, QStringLiteral("Поле измерения"));
    grid.SetCells(0, 1, QStringLiteral("a"));
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    grid.setCurrentCell(1, 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(0, 0)).center());
    QCOMPARE(grid.currentRow(), 1);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(0, 1)).center());
    QTest::keyClicks(grid.viewport(), QStringLiteral("x"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(grid.Cells(0, 0), QStringLiteral("Поле измерения"));
    QCOMPARE(grid.Cells(1, 0), QString());
    grid.setCurrentCell(1, 0);
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(grid.currentRow(), 1);
    // Drawn as a title, in the buttons' colour.
    QCOMPARE(grid.item(0, 0)->background().color(), grid.palette().button().color());
}

QTEST_MAIN(TestKvStringGrid)
#include "tst_kvstringgrid.moc"
