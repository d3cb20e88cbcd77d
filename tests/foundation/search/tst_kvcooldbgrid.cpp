// The list grid of the settings editors: columns, pick lists, row operations.
#include "foundation/search/KvCoolDBGrid.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/DBGridColumns.h"
#include "framework/ui/DBGridModel.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QComboBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The grid of an environment editor: a name, a type chosen from a list, a list of flags and a
// hidden memo.
void Declare(TKvCoolDBGrid& grid)
{
    grid.ClearCols();
    grid.AddCol(QStringLiteral("NAME"), QStringLiteral("Имя"), 20, QString(), ctNone);
    grid.AddCol(QStringLiteral("TYPE"), QStringLiteral("Тип"), 15,
                QStringLiteral("APP_VARIABLE=Переменная приложения;USER=Пользователь;DATE;HOST=Компьютер;"),
                ctComplex);
    grid.AddCol(QStringLiteral("FLAGS"), QStringLiteral("Флаги"), 10, QStringLiteral("A; ;B"), ctComplexAdd);
    grid.AddCol(QStringLiteral("MEMO"), QStringLiteral("Текст"), 10, QString(), ctMemo);
    grid.Prepare();
}

QString Rows(TClientDataSet* ds)
{
    QStringList rows;
    const TBookmark keep = ds->Bookmark();
    for (ds->First(); !ds->Eof(); ds->Next())
        rows << ds->Fields(0)->AsString() + QLatin1Char('/') + ds->Fields(1)->AsString();
    if (!keep.isEmpty())
        ds->GotoBookmark(keep);
    return rows.join(QLatin1Char(' '));
}

void Fill(TKvCoolDBGrid& grid, const QStringList& names)
{
    for (const QString& n : names) {
        grid.DataSet()->Append();
        grid.DataSet()->Fields(0)->SetAsString(n);
        grid.DataSet()->Fields(1)->SetAsString(n.toUpper());
        grid.DataSet()->Post();
    }
}

} // namespace

class TestKvCoolDBGrid : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void columnsAndPickLists();
    void chooserReplacesOrAppends();
    void chooserByKeyAndCustomEditor();
    void shownCellsOfferTheirColumnsControl();
    void rowMoves_data();
    void rowMoves();
    void rowOperationsTakeTheOpenEditorFirst_data();
    void rowOperationsTakeTheOpenEditorFirst();
    void insertCopy();
    void deleteAndDeleteAll();
    void emptyGridDoesNothing();
    void columnsTakeTheirWidthsAndFitTheirTitles();
    void wideLastColumnShowsItsTitle();

private:
    TTestDialogService* FDialogs = nullptr;
};

void TestKvCoolDBGrid::init()
{
    FDialogs = new TTestDialogService;
}

void TestKvCoolDBGrid::cleanup()
{
    FDialogs->VerifyAllUsed();
    delete FDialogs;
}

void TestKvCoolDBGrid::columnsAndPickLists()
{
    TKvCoolDBGrid grid;
    // Columns of an earlier declaration do not survive ClearCols.
    grid.AddCol(QStringLiteral("OLD"), QStringLiteral("Старое"), 5, QStringLiteral("X;Y"), ctComplex);
    Declare(grid);
    TClientDataSet* ds = grid.DataSet();
    QVERIFY(ds->Active());
    QCOMPARE(ds->FieldCount(), 4);
    QCOMPARE(ds->Fields(0)->Size(), 100);
    QCOMPARE(ds->Fields(3)->DataType(), ftMemo);
    QVERIFY(!ds->Fields(3)->Visible());
    QCOMPARE(ds->Fields(1)->DisplayLabel(), QStringLiteral("Тип"));
    QCOMPARE(ds->Fields(1)->DisplayWidth(), 15);
    TDBGridModel* model = grid.GridModel();
    QCOMPARE(model->ColumnCount(), 3);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Тип"));
    QCOMPARE(model->ColumnAt(1)->PickList(),
             (QStringList{QStringLiteral("APP_VARIABLE=Переменная приложения"), QStringLiteral("USER=Пользователь"),
                          QStringLiteral("DATE"), QStringLiteral("HOST=Компьютер")}));
    QCOMPARE(model->ColumnAt(1)->ButtonStyle(), cbsEllipsis);
    QCOMPARE(model->ColumnAt(2)->PickList(), QStringList{QStringLiteral("A")});
    QCOMPARE(model->ColumnAt(0)->ButtonStyle(), cbsAuto);
    QCOMPARE(grid.ColumnType(1), ctComplex);
    QCOMPARE(grid.ColumnType(2), ctComplexAdd);
    QCOMPARE(grid.ColumnType(9), ctNone);
}

void TestKvCoolDBGrid::chooserReplacesOrAppends()
{
    TKvCoolDBGrid grid;
    Declare(grid);
    Fill(grid, {QStringLiteral("x")});
    grid.SetCurrentColumn(1);
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog* d) {
        auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
        [&] {
            QCOMPARE(d->windowTitle(), QStringLiteral("Выберите из списка"));
            QCOMPARE(tree->topLevelItemCount(), 5); // the empty piece after the last ";" too
        }();
        tree->setCurrentItem(tree->topLevelItem(0));
        return int(mrOk);
    });
    grid.RunColumnEditor();
    QCOMPARE(grid.DataSet()->Fields(1)->AsString(), QStringLiteral("APP_VARIABLE"));
    QCOMPARE(grid.DataSet()->State(), dsBrowse);

    grid.DataSet()->Edit();
    grid.DataSet()->Fields(2)->SetAsString(QStringLiteral("A"));
    grid.DataSet()->Post();
    grid.SetCurrentColumn(2);
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog* d) {
        auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
        [&] { QCOMPARE(tree->topLevelItemCount(), 3); }(); // "A", " ", "B": all pieces
        tree->setCurrentItem(tree->topLevelItem(2));
        return int(mrOk);
    });
    grid.RunColumnEditor();
    QCOMPARE(grid.DataSet()->Fields(2)->AsString(), QStringLiteral("A;B"));

    // Cancel changes nothing; a plain column has no chooser.
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog*) { return int(mrCancel); });
    grid.RunColumnEditor();
    QCOMPARE(grid.DataSet()->Fields(2)->AsString(), QStringLiteral("A;B"));
    grid.SetCurrentColumn(0);
    grid.RunColumnEditor();
}

void TestKvCoolDBGrid::chooserByKeyAndCustomEditor()
{
    TKvCoolDBGrid grid;
    Declare(grid);
    Fill(grid, {QStringLiteral("x")});
    grid.SetAdditionSeparator(QLatin1Char(','));
    grid.SetCurrentColumn(2);
    grid.DataSet()->Edit();
    grid.DataSet()->Fields(2)->SetAsString(QStringLiteral("A"));
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog* d) {
        auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
        tree->setCurrentItem(tree->topLevelItem(0));
        return int(mrOk);
    });
    QTest::keyClick(&grid, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(grid.DataSet()->Fields(2)->AsString(), QStringLiteral("A,A"));
    QCOMPARE(grid.DataSet()->State(), dsBrowse);

    int calls = 0;
    grid.OnColumnEditor = [&](QObject* sender) {
        ++calls;
        QCOMPARE(sender, static_cast<QObject*>(&grid));
    };
    QTest::keyClick(&grid, Qt::Key_Enter, Qt::ControlModifier);
    grid.SetCurrentColumn(0);
    grid.RunColumnEditor(); // the custom editor takes every column
    QCOMPARE(calls, 2);
}

// The cell editors as a click opens them: a column of a complex kind shows its ellipsis button
// (never a drop-down of its lines), which opens the chooser and takes the word; a column that adds
// appends the choice after what was typed; Ctrl+Enter in the open editor acts as the button; a
// plain column with a pick list drops its items down.
void TestKvCoolDBGrid::shownCellsOfferTheirColumnsControl()
{
    TKvCoolDBGrid grid;
    grid.ClearCols();
    grid.AddCol(QStringLiteral("NAME"), QStringLiteral("Имя"), 10, QString(), ctNone);
    grid.AddCol(QStringLiteral("TYPE"), QStringLiteral("Тип"), 10,
                QStringLiteral("APP_VARIABLE=Переменная приложения;USER=Пользователь"), ctComplex);
    grid.AddCol(QStringLiteral("FLAGS"), QStringLiteral("Флаги"), 10, QStringLiteral("X=Первый;Y=Второй"), ctComplexAdd);
    grid.AddCol(QStringLiteral("KIND"), QStringLiteral("Вид"), 10, QStringLiteral("SQL;MODE;"), ctSmall);
    grid.Prepare();
    Fill(grid, {QStringLiteral("x")});
    grid.resize(700, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    auto openCell = [&](int column) -> QWidget* {
        const QModelIndex cell = grid.model()->index(0, column);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
        // A click on the current cell opens its editor once the time of a double click is over.
        QTest::qWaitFor([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && grid.viewport()->isAncestorOf(focus);
        }, 5000);
        QWidget* editor = QApplication::focusWidget();
        while (editor && editor->parentWidget() != grid.viewport())
            editor = editor->parentWidget();
        return editor;
    };
    auto pick = [this](const QString& AName) {
        FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [AName](QDialog* d) {
            auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
            const auto found = tree->findItems(AName, Qt::MatchExactly);
            if (found.isEmpty())
                return int(mrCancel);
            tree->setCurrentItem(found.first());
            return int(mrOk);
        });
    };
    auto ellipsisOf = [](QWidget* editor) { return editor ? editor->findChild<QToolButton*>() : nullptr; };

    // A replacing column: the button, no drop-down; the chosen word only.
    QWidget* editor = openCell(1);
    QVERIFY(editor);
    QVERIFY(!qobject_cast<QComboBox*>(editor) && !editor->findChild<QComboBox*>());
    QToolButton* button = ellipsisOf(editor);
    QVERIFY(button && button->isVisible());
    pick(QStringLiteral("USER"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    FDialogs->VerifyAllUsed();
    QCOMPARE(grid.DataSet()->FieldByName(QStringLiteral("TYPE"))->AsString(), QStringLiteral("USER"));
    QCOMPARE(grid.model()->index(0, 1).data().toString(), QStringLiteral("USER"));

    // An adding column: what was typed, the separator and the choice.
    editor = openCell(2);
    QVERIFY(editor);
    QWidget* typing = QApplication::focusWidget();
    QTest::keyClicks(typing, QStringLiteral("A"));
    pick(QStringLiteral("Y"));
    QTest::mouseClick(ellipsisOf(editor), Qt::LeftButton);
    QCoreApplication::processEvents();
    FDialogs->VerifyAllUsed();
    QCOMPARE(grid.DataSet()->FieldByName(QStringLiteral("FLAGS"))->AsString(), QStringLiteral("A;Y"));
    QCOMPARE(grid.DataSet()->State(), dsBrowse);

    // Ctrl+Enter in the open editor is the button.
    editor = openCell(2);
    QVERIFY(editor);
    pick(QStringLiteral("X"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    FDialogs->VerifyAllUsed();
    QCOMPARE(grid.DataSet()->FieldByName(QStringLiteral("FLAGS"))->AsString(), QStringLiteral("A;Y;X"));
    // Leaving the cell keeps the chosen value: no older text of an editor comes back.
    openCell(0);
    QCOMPARE(grid.DataSet()->FieldByName(QStringLiteral("FLAGS"))->AsString(), QStringLiteral("A;Y;X"));

    // A plain column with a pick list drops its items down.
    editor = openCell(3);
    auto* combo = qobject_cast<QComboBox*>(editor);
    QVERIFY(combo);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, (QStringList{QStringLiteral("SQL"), QStringLiteral("MODE")}));
    QVERIFY(!ellipsisOf(editor));
}

void TestKvCoolDBGrid::rowMoves_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("recNo");
    QTest::newRow("down from the second") << 2 << true << QStringLiteral("a/A c/C b/B") << 3;
    QTest::newRow("down on the last") << 3 << true << QStringLiteral("a/A b/B c/C") << 3;
    QTest::newRow("up from the second") << 2 << false << QStringLiteral("b/B a/A c/C") << 1;
    QTest::newRow("up on the first") << 1 << false << QStringLiteral("a/A b/B c/C") << 1;
}

void TestKvCoolDBGrid::rowMoves()
{
    QFETCH(int, current);
    QFETCH(bool, down);
    QFETCH(QString, rows);
    QFETCH(int, recNo);
    TKvCoolDBGrid grid;
    Declare(grid);
    Fill(grid, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    grid.DataSet()->SetRecNo(current);
    if (down)
        grid.MoveLineDown();
    else
        grid.MoveLineUp();
    QCOMPARE(Rows(grid.DataSet()), rows);
    QCOMPARE(grid.DataSet()->RecNo(), recNo);
    QCOMPARE(grid.DataSet()->State(), dsBrowse);
}

// A row operation on the shown grid while a cell is being edited (the grid edits the cell that
// becomes current): what was typed goes into its own row first, and nothing of another row is
// lost or doubled.
void TestKvCoolDBGrid::rowOperationsTakeTheOpenEditorFirst_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("typing");
    QTest::addColumn<QString>("rows");
    QTest::newRow("down") << "down" << true << QStringLiteral("b/B x/A c/C");
    QTest::newRow("up") << "up" << true << QStringLiteral("x/A b/B c/C");
    QTest::newRow("delete") << "delete" << true << QStringLiteral("b/B c/C");
    QTest::newRow("down, nothing typed") << "down" << false << QStringLiteral("b/B a/A c/C");
}

void TestKvCoolDBGrid::rowOperationsTakeTheOpenEditorFirst()
{
    QFETCH(QString, operation);
    QFETCH(bool, typing);
    QFETCH(QString, rows);
    TKvCoolDBGrid grid;
    Declare(grid);
    Fill(grid, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    const QModelIndex cell = grid.model()->index(0, 0);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != &grid);
    if (typing) {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("x"));
    }
    if (operation == QLatin1String("down"))
        grid.MoveLineDown();
    else if (operation == QLatin1String("up"))
        grid.MoveLineUp();
    else
        grid.DeleteLine();
    // Read as the user sees them: a shown grid keeps the data set on its current row.
    QStringList shown;
    for (int r = 0; r < grid.model()->rowCount(); ++r)
        shown << grid.model()->index(r, 0).data().toString() + QLatin1Char('/') + grid.model()->index(r, 1).data().toString();
    QCOMPARE(shown.join(QLatin1Char(' ')), rows);
    QCOMPARE(grid.DataSet()->State(), dsBrowse);
}

void TestKvCoolDBGrid::insertCopy()
{
    TKvCoolDBGrid grid;
    Declare(grid);
    Fill(grid, {QStringLiteral("a"), QStringLiteral("b")});
    grid.DataSet()->Last();
    grid.DataSet()->Edit();
    grid.DataSet()->Fields(3)->SetAsString(QStringLiteral("длинный текст"));
    grid.DataSet()->Post();
    grid.AddMaketLine();
    QCOMPARE(Rows(grid.DataSet()), QStringLiteral("a/A b/B b/B"));
    QCOMPARE(grid.DataSet()->RecNo(), 2); // the copy, before the row it copies
    QCOMPARE(grid.DataSet()->Fields(3)->AsString(), QStringLiteral("длинный текст"));
    QCOMPARE(grid.DataSet()->State(), dsBrowse);
    grid.AddLine();
    QCOMPARE(grid.DataSet()->RecordCount(), 4);
    QCOMPARE(grid.DataSet()->RecNo(), 4);
    QVERIFY(grid.DataSet()->Fields(0)->IsNull());
}

void TestKvCoolDBGrid::deleteAndDeleteAll()
{
    TKvCoolDBGrid grid;
    Declare(grid);
    Fill(grid, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    grid.DataSet()->SetRecNo(2);
    grid.DeleteLine();
    QCOMPARE(Rows(grid.DataSet()), QStringLiteral("a/A c/C d/D"));
    QCOMPARE(grid.DataSet()->Fields(0)->AsString(), QStringLiteral("c"));
    // Delete all removes the rows before the current one too.
    grid.DataSet()->Last();
    grid.DeleteAll();
    QCOMPARE(grid.DataSet()->RecordCount(), 0);
    QVERIFY(grid.DataSet()->IsEmpty());
}

void TestKvCoolDBGrid::emptyGridDoesNothing()
{
    TKvCoolDBGrid grid;
    Declare(grid);
    grid.DeleteLine();
    grid.DeleteAll();
    grid.MoveLineDown();
    grid.MoveLineUp();
    QVERIFY(grid.DataSet()->IsEmpty());
    // A copy of the (empty) current row is still a row.
    grid.AddMaketLine();
    QCOMPARE(grid.DataSet()->RecordCount(), 1);
    QCOMPARE(grid.DataSet()->State(), dsBrowse);
    for (int i = 0; i < grid.DataSet()->FieldCount(); ++i)
        QCOMPARE(grid.DataSet()->Fields(i)->AsString(), QString());
    grid.DeleteAll();
    Fill(grid, {QStringLiteral("only")});
    grid.MoveLineDown();
    grid.MoveLineUp();
    QCOMPARE(Rows(grid.DataSet()), QStringLiteral("only/ONLY"));
}

// A column is as wide as its width in characters, and a narrower width still shows its whole
// title (a list grid's titles are the program's, such as "Поле извлечния" in 14 characters).
void TestKvCoolDBGrid::columnsTakeTheirWidthsAndFitTheirTitles()
{
    TKvCoolDBGrid grid;
    grid.ClearCols();
    grid.AddCol(QStringLiteral("WIDE"), QStringLiteral("Имя"), 30, QString(), ctNone);
    grid.AddCol(QStringLiteral("NARROW"), QStringLiteral("Переключатели и поля извлечения"), 3, QString(), ctNone);
    grid.Prepare();
    grid.resize(600, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.columnWidth(0), GridCharsToPixels(30, grid.font()));
    const QFontMetrics metrics(grid.horizontalHeader()->font());
    QVERIFY2(grid.columnWidth(1) > metrics.horizontalAdvance(QStringLiteral("Переключатели и поля извлечения")),
             qPrintable(QString::number(grid.columnWidth(1))));
    // Another declaration sizes its columns afresh.
    grid.ClearCols();
    grid.AddCol(QStringLiteral("ONE"), QStringLiteral("Знак"), 12, QString(), ctNone);
    grid.Prepare();
    QCOMPARE(grid.columnWidth(0), GridCharsToPixels(12, grid.font()));
}

// A last column wider than the room left for it shows its title where it starts, not in its
// middle beyond the grid's edge.
void TestKvCoolDBGrid::wideLastColumnShowsItsTitle()
{
    TKvCoolDBGrid grid;
    grid.ClearCols();
    grid.AddCol(QStringLiteral("NAME"), QStringLiteral("Подпись"), 15, QString(), ctNone);
    grid.AddCol(QStringLiteral("SWITCH"), QStringLiteral("Переключатели"), 60, QString(), ctNone);
    grid.Prepare();
    grid.resize(grid.columnWidth(0) + 200, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView* header = grid.horizontalHeader();
    const int start = header->sectionViewportPosition(1);
    const QFontMetrics metrics(header->font());
    QVERIFY(start + metrics.horizontalAdvance(QStringLiteral("Переключатели")) + 8 < header->width());
    // Dark ink of the title within the part of the section that shows.
    const QImage image = header->grab().toImage();
    int ink = 0;
    for (int x = start + 3; x < std::min(image.width(), start + metrics.horizontalAdvance(QStringLiteral("Переключатели")) + 6); ++x)
        for (int y = 2; y < image.height() - 2; ++y)
            if (qGray(image.pixel(x, y)) < 110)
                ++ink;
    QVERIFY2(ink > 40, qPrintable(QString::number(ink)));
}

QTEST_MAIN(TestKvCoolDBGrid)
#include "tst_kvcooldbgrid.moc"
