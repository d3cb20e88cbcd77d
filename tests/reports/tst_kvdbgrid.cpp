// The data grid over a configured query on SQLite and Firebird: marks and sums, search with
// filtering through a bound parameter, sorting, named filters, colour rules, layout files and
// the clipboard commands.
#include "reports/KvDBGrid.h"
#include "SqlTestBackends.h"
#include "TestGridSource.h"

#include "foundation/KvIniFile.h"
#include "framework/core/Published.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestFolders.h"
#include "reports/export/KvExportWizard.h"
#include "reports/office/KvFakeOffice.h"
#include "framework/testsupport/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QString kDdl = QStringLiteral(
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100), AMOUNT DOUBLE PRECISION)");
const QString kSql = QStringLiteral("SELECT ID, NAME, AMOUNT FROM T WHERE 1 = 1 ORDER BY ID");

struct TRow {
    int Id;
    QString Name;
    double Amount;
};
const QList<TRow> kRows = {
    {1, QStringLiteral("Smith"), 10.5},       {2, QStringLiteral("smith"), 20.25},
    {3, QStringLiteral("50%_off"), 5},        {4, QStringLiteral("Иванов"), -3},
    {5, QStringLiteral("O'Brien"), 1},        {6, QStringLiteral("500 off"), 2},
};

} // namespace

class TKvDBGridTest : public QObject {
    Q_OBJECT
public:
    explicit TKvDBGridTest(std::unique_ptr<TSqlTestBackend> backend) : FBackend(std::move(backend)) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void findCondition_data();
    void findCondition();
    void marksIgnoreLetterCase();
    void markAllTwiceKeepsSums();
    void insWithoutKeyFieldsWarns();
    void searchWithFilter_data();
    void searchWithFilter();
    void sortByCaption();
    void namedFilter();
    void colourRules();
    void currentRowKeepsItsColours();
    void layoutRoundTrip();
    void fixedColumnsStayWhileScrolling();
    void movedTitleOrderIsSaved();
    void onlyTheSortTitleIsBold_data();
    void onlyTheSortTitleIsBold();
    void fastPanelLooks();
    void copyMarkedRecords();
    void standardCommands();
    void commandsByName();
    void exportByCtrlE();
    void exportMakesItsFoldersPrivate_data();
    void exportMakesItsFoldersPrivate();
    void keysInTheGrid_data();
    void keysInTheGrid();
    void draggedBorderIsSaved();
    void fastPanelHeightIsKept();

private:
    void CheckReady();
    void OpenGrid(const QString& ASql);
    QList<int> Ids();

    std::unique_ptr<TSqlTestBackend> FBackend;
    bool FReady = false;
    QString FWhy;
    QTemporaryDir FDir;
    TCustomSQLDataSet* FQuery = nullptr;
    TTestGridSource* FSource = nullptr;
    TKvDBGrid* FGrid = nullptr;
};

void TKvDBGridTest::initTestCase()
{
    qInfo("Back end: %s", qPrintable(FBackend->Name()));
    FReady = FBackend->Setup(FWhy);
    if (!FReady)
        return;
    auto c = FBackend->Connect();
    auto tr = c->CreateTransaction();
    tr->Start();
    auto run = [&](const QString& sql, const QVariantList& values) {
        TParams p;
        const TParsedSql parsed = p.ParseSQL(sql, false);
        auto st = c->CreateStatement(tr.get());
        st->Prepare(parsed.Sql);
        st->Execute(values);
    };
    run(kDdl, {});
    tr->Commit();
    tr->Start();
    for (const TRow& r : kRows)
        run(QStringLiteral("INSERT INTO T (ID, NAME, AMOUNT) VALUES (?, ?, ?)"), {r.Id, r.Name, r.Amount});
    tr->Commit();
}

void TKvDBGridTest::CheckReady()
{
    if (FReady)
        return;
    if (!FBackend->NeedsServer() || qEnvironmentVariable("CI") == QLatin1String("true"))
        QFAIL(qPrintable(FBackend->Name() + QStringLiteral(" is not available: ") + FWhy));
    QSKIP(qPrintable(FBackend->Name() + QStringLiteral(" is not available: ") + FWhy));
}

void TKvDBGridTest::init()
{
    CheckReady();
    OpenGrid(kSql);
}

void TKvDBGridTest::OpenGrid(const QString& ASql)
{
    FQuery = FBackend->NewQuery(nullptr);
    FSource = new TTestGridSource(FQuery, ASql);
    FSource->Meta = {{QStringLiteral("ID"), QStringLiteral("Код"), QStringLiteral("KEY")},
                     {QStringLiteral("NAME"), QStringLiteral("Имя"), QString()},
                     {QStringLiteral("AMOUNT"), QStringLiteral("Сумма"), QStringLiteral("CUBE_SUM")}};
    FSource->Open();
    FGrid = new TKvDBGrid;
    FGrid->resize(600, 400);
    FGrid->SetDataSource(FSource);
    FGrid->FormButtons();
    FGrid->Prepare();
}

void TKvDBGridTest::cleanup()
{
    delete FGrid;
    FGrid = nullptr;
    delete FSource; // owns the query
    FSource = nullptr;
    FQuery = nullptr;
}

QList<int> TKvDBGridTest::Ids()
{
    QList<int> r;
    FQuery->First();
    while (!FQuery->Eof()) {
        r << FQuery->FieldByName(QStringLiteral("ID"))->AsInteger();
        FQuery->Next();
    }
    FQuery->First();
    return r;
}

void TKvDBGridTest::findCondition_data()
{
    QTest::addColumn<int>("caseOption");
    QTest::addColumn<int>("condition");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("param");
    const QString p = QStringLiteral("CAST(:ULVO_FIND_VALUE AS VARCHAR(8191))");
    QTest::newRow("containing") << 0 << 0 << QString("a%b") << QString("N LIKE ") + p + " ESCAPE '\\'" << QString("%a\\%b%");
    QTest::newRow("starting, no case") << 1 << 1 << QString("x_") << QString("UPPER(N) LIKE UPPER(") + p + ") ESCAPE '\\'" << QString("X\\_%");
    QTest::newRow("ending") << 0 << 2 << QString("a\\") << QString("N LIKE ") + p + " ESCAPE '\\'" << QString("%a\\\\");
    QTest::newRow("equal keeps the value") << 0 << 3 << QString("50%") << QString("N = ") + p << QString("50%");
    QTest::newRow("apostrophe stays a value") << 0 << 3 << QString("O'Brien") << QString("N = ") + p << QString("O'Brien");
    QTest::newRow("empty removes the condition") << 0 << 0 << QString("") << QString("") << QString("");
}

void TKvDBGridTest::findCondition()
{
    QFETCH(int, caseOption);
    QFETCH(int, condition);
    QFETCH(QString, value);
    QFETCH(QString, sql);
    QFETCH(QString, param);
    QString bound;
    QCOMPARE(TKvDBGrid::FindCondition(QStringLiteral("N"), TKvDBGrid::kFindParamName, caseOption, condition, value,
                                      bound),
             sql);
    QCOMPARE(bound, param);
}

void TKvDBGridTest::marksIgnoreLetterCase()
{
    // Marks by NAME: "Smith" and "smith" are one mark.
    FGrid->SetKeyFields(QStringLiteral(" NAME ; "));
    QCOMPARE(FGrid->Marks->Fields, QStringList{QStringLiteral("NAME")});
    QStringList sums;
    FGrid->Marks->OnShowMemoText = [&](QObject*, const QString& t) { sums << t; };
    FQuery->First();
    FGrid->RunIns(nullptr);
    // Marking moves on, so the next Ins marks the next record, here one with the same mark.
    QCOMPARE(FQuery->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    QVERIFY(FGrid->Marks->GetMarkRecord());
    QVERIFY(FGrid->Marks->GetMarkRecordAt(0));
    QVERIFY(FGrid->Marks->GetMarkRecordAt(1));
    QVERIFY(!FGrid->Marks->GetMarkRecordAt(2));
    QCOMPARE(FGrid->Marks->Count(), 1);
    QCOMPARE(sums.last(), QStringLiteral("Сумма: 10,5"));
    QCOMPARE(FGrid->Marks->FindString(), QStringLiteral("smith\r"));

    // Two key fields: each value followed by #13.
    FGrid->SetKeyFields(QStringLiteral("ID;NAME"));
    QCOMPARE(FGrid->Marks->FindString(), QStringLiteral("2\rsmith\r"));

    // The marked row is painted in the selection colour.
    FGrid->SetKeyFields(QStringLiteral("NAME"));
    const TCellStyle marked = FGrid->CellStyle(0, FQuery->FieldByName(QStringLiteral("AMOUNT")));
    QCOMPARE(marked.Background, ColorToQColor(clSilver, FGrid->DBGrid->palette()));

    // Ins on "Smith" again takes the one mark away: neither row is marked and the sum is back.
    FQuery->First();
    FGrid->RunIns(nullptr);
    QCOMPARE(FGrid->Marks->Count(), 0);
    QVERIFY(!FGrid->Marks->GetMarkRecordAt(1));
    QCOMPARE(sums.last(), QStringLiteral("Сумма: 0"));
}

void TKvDBGridTest::markAllTwiceKeepsSums()
{
    QCOMPARE(FGrid->KeyFields(), QStringLiteral("ID"));
    FQuery->First();
    FQuery->Next();
    // The hourglass shows while the rows are marked, and goes with the marking.
    QList<Qt::CursorShape> cursors;
    FGrid->Marks->OnShowMemoText = [&cursors](QObject*, const QString&) {
        cursors << (QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor);
    };
    FGrid->RunMarkAll(nullptr);
    QVERIFY(!cursors.isEmpty());
    QCOMPARE(cursors.count(Qt::WaitCursor), cursors.size());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(FQuery->FieldByName(QStringLiteral("ID"))->AsInteger(), 2); // back at its place
    FGrid->RunMarkAll(nullptr);
    QCOMPARE(FGrid->Marks->Count(), kRows.size());
    QCOMPARE(FGrid->Marks->SumsText(), QStringLiteral("Сумма: 35,75"));
    FGrid->RunUnMarkAll(nullptr);
    QCOMPARE(FGrid->Marks->Count(), 0);
    QCOMPARE(FGrid->Marks->SumsText(), QStringLiteral("Сумма: 0"));
}

void TKvDBGridTest::insWithoutKeyFieldsWarns()
{
    TTestDialogService dialogs;
    FGrid->SetKeyFields(QString());
    dialogs.ExpectMessage(QStringLiteral("Для отметки необходимо указать ключевые поля."));
    FGrid->RunIns(nullptr);
    QCOMPARE(FGrid->Marks->Count(), 0);
}

void TKvDBGridTest::searchWithFilter_data()
{
    QTest::addColumn<int>("caseOption");
    QTest::addColumn<int>("condition");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("percent is a character") << 0 << 0 << QString("50%") << QList<int>{3};
    QTest::newRow("underscore is a character") << 0 << 0 << QString("%_") << QList<int>{3};
    QTest::newRow("apostrophe") << 0 << 1 << QString("O'B") << QList<int>{5};
    QTest::newRow("equal with case") << 0 << 3 << QString("smith") << QList<int>{2};
    QTest::newRow("equal without case") << 1 << 3 << QString("SMITH") << QList<int>{1, 2};
    QTest::newRow("cyrillic without case") << 1 << 0 << QString("ИВАН") << QList<int>{4};
    QTest::newRow("ending") << 0 << 2 << QString("off") << QList<int>{3, 6};
    QTest::newRow("empty shows every row") << 0 << 0 << QString("") << QList<int>{1, 2, 3, 4, 5, 6};
}

void TKvDBGridTest::searchWithFilter()
{
    QFETCH(int, caseOption);
    QFETCH(int, condition);
    QFETCH(QString, value);
    QFETCH(QList<int>, ids);
    QVERIFY(FGrid->InsertLikeSQL(QStringLiteral("NAME"), QStringLiteral("NAME"), caseOption, condition, value));
    QCOMPARE(Ids(), ids);
    QVERIFY(!FSource->CurrentSql().contains(value.isEmpty() ? QStringLiteral("\x01") : value));
    // A second search replaces the first.
    QVERIFY(FGrid->InsertLikeSQL(QStringLiteral("NAME"), QStringLiteral("NAME"), 0, 3, QStringLiteral("Smith")));
    QCOMPARE(Ids(), QList<int>{1});
}

void TKvDBGridTest::sortByCaption()
{
    QString items;
    for (int i = 0; i < FGrid->Bill.Count(); ++i)
        if (FGrid->Bill.Items(i)->Caption == QStringLiteral("Сортировка"))
            items = FGrid->Bill.Items(i)->SubMenuStr;
    QCOMPARE(items, QStringLiteral("Без сортировки.;-;Код;Имя;Сумма;"));
    QAction item(QStringLiteral("&Сумма"));
    FGrid->RunSort(&item);
    QCOMPARE(Ids(), (QList<int>{4, 5, 6, 3, 1, 2}));
    QCOMPARE(FGrid->IndexFieldName(), QStringLiteral("AMOUNT"));
    QCOMPARE(FGrid->IndexFieldNumber(), 2);
    QVERIFY(FGrid->DBGrid->Model()->headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!FGrid->DBGrid->Model()->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QAction none(QStringLiteral("Без сортировки."));
    FGrid->RunSort(&none);
    QCOMPARE(FGrid->IndexFieldName(), QString());
}

void TKvDBGridTest::namedFilter()
{
    FSource->NamedFilters.insert(QStringLiteral("Положительные"), QStringLiteral("AMOUNT > 0"));
    FQuery->First();
    FQuery->Next(); // ID 2 stays current
    QAction item(QStringLiteral("Положительные"));
    FGrid->RunNamedFilter(&item);
    QCOMPARE(FQuery->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    QCOMPARE(Ids(), (QList<int>{1, 2, 3, 5, 6}));
    QAction none(QStringLiteral("Без фильтра"));
    FGrid->RunNamedFilter(&none);
    QCOMPARE(Ids().size(), kRows.size());
}

void TKvDBGridTest::colourRules()
{
    FGrid->GridColor.AddColor(QStringLiteral("AMOUNT"), QStringLiteral("0"), snGreater, clYellow, clRed);
    FGrid->GridColor.AddColor(QStringLiteral("ID"), QStringLiteral("1"), snEqual, clAqua, clBlue)->WholeRow = true;
    FGrid->DBGrid->setCurrentIndex(FGrid->DBGrid->model()->index(1, 0));
    const QPalette pal = FGrid->DBGrid->palette();
    TField* amount = FQuery->FieldByName(QStringLiteral("AMOUNT"));
    TField* name = FQuery->FieldByName(QStringLiteral("NAME"));
    // The later rule wins on the first row.
    QCOMPARE(FGrid->CellStyle(0, amount).Background, ColorToQColor(clAqua, pal));
    QCOMPARE(FGrid->CellStyle(0, name).Foreground, ColorToQColor(clBlue, pal));
    // A field rule paints only its own column.
    QCOMPARE(FGrid->CellStyle(2, amount).Background, ColorToQColor(clYellow, pal));
    QVERIFY(!FGrid->CellStyle(2, name).Background.isValid());
    // Negative amounts do not match "> 0"; with ShowNegative they are red.
    QVERIFY(!FGrid->CellStyle(3, amount).Foreground.isValid());
    FGrid->ShowNegative = true;
    QCOMPARE(FGrid->CellStyle(3, amount).Foreground, ColorToQColor(clRed, pal));
    // The focused cell takes no rule colours.
    FGrid->DBGrid->setCurrentIndex(FGrid->DBGrid->model()->index(2, FGrid->DBGrid->Model()->ColumnOfField("AMOUNT")));
    QVERIFY(!FGrid->CellStyle(2, amount).Background.isValid());
}

// The wheel moves the cursor to the next record: on that row only the current cell is drawn as
// the current one, the other cells keep the colours of their rule and, once marked, of the mark.
void TKvDBGridTest::currentRowKeepsItsColours()
{
    FGrid->GridColor.AddColor(QStringLiteral("ID"), QStringLiteral("2"), snEqual, clAqua, clBlue)->WholeRow = true;
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid));
    TKvDBWeelGrid* view = FGrid->DBGrid;
    const int id = view->Model()->ColumnOfField(QStringLiteral("ID"));
    const int name = view->Model()->ColumnOfField(QStringLiteral("NAME"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, id)).center());
    QTRY_VERIFY(QApplication::focusWidget() == view);
    auto wheel = [view](int ADelta) {
        const QPoint at = view->viewport()->rect().center();
        QWheelEvent e(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &e);
    };
    // The colour drawn inside a cell as far right as it shows, away from its text.
    auto colourAt = [view](int ARow, int AColumn) {
        const QRect cell = view->visualRect(view->model()->index(ARow, AColumn));
        const int x = qMin(cell.right(), view->viewport()->width() - 1) - 3;
        return view->viewport()->grab().toImage().pixelColor(x, cell.center().y());
    };
    wheel(-120);
    QCOMPARE(FQuery->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    QCOMPARE(view->currentIndex(), view->model()->index(1, id));
    const QPalette pal = view->palette();
    QCOMPARE(colourAt(1, name), ColorToQColor(clAqua, pal));
    // Marked (Ins moves on to the next record), and back by the wheel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    QCOMPARE(FQuery->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    wheel(120);
    QCOMPARE(FQuery->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    QCOMPARE(colourAt(1, name), ColorToQColor(FGrid->ColorSelected, pal));
}

void TKvDBGridTest::layoutRoundTrip()
{
    const QString file = FDir.filePath(QStringLiteral("layout.ini"));
    FQuery->FieldByName(QStringLiteral("NAME"))->SetVisible(false);
    FQuery->FieldByName(QStringLiteral("AMOUNT"))->SetDisplayWidth(33);
    FQuery->FieldByName(QStringLiteral("AMOUNT"))->SetIndex(0);
    FGrid->GridColor.AddColor(QStringLiteral("ID"), QStringLiteral("2"), snEqual, clLime, clBlack);
    FGrid->SaveToFile(file, QStringLiteral("COMPONENT"));
    {
        TKvIniFile ini(file);
        QVERIFY(ini.ReadStrings(QStringLiteral("COMPONENT"), QStringLiteral("COLUMN_PROPERTIES")).size() == 3);
        QCOMPARE(ini.ReadStrings(QStringLiteral("COMPONENT"), QStringLiteral("GRID_COLOR_FIELD")),
                 QStringList{QStringLiteral("ID")});
    }
    // A fresh grid over a fresh source takes the layout; visibility then follows the meta fields:
    // HIDE hides a column whatever the file says, a meta field without it shows its column.
    cleanup();
    init();
    FSource->Meta[0].Switches = QStringLiteral("KEY;HIDE");
    FSource->Meta.removeAt(2); // AMOUNT without a meta field keeps the file's visibility
    FQuery->FieldByName(QStringLiteral("AMOUNT"))->SetVisible(false);
    FGrid->LoadFromFile(file, QStringLiteral("COMPONENT"));
    QVERIFY(FQuery->FieldByName(QStringLiteral("NAME"))->Visible());
    QVERIFY(!FQuery->FieldByName(QStringLiteral("ID"))->Visible());
    QVERIFY(FQuery->FieldByName(QStringLiteral("AMOUNT"))->Visible());
    QCOMPARE(FQuery->Fields(0)->FieldName(), QStringLiteral("AMOUNT"));
    QCOMPARE(FQuery->FieldByName(QStringLiteral("AMOUNT"))->DisplayWidth(), 33);
    QCOMPARE(FGrid->GridColor.Count(), 1);
    QCOMPARE(FGrid->DBGrid->Model()->ColumnCount(), 2);
}

// "Фиксировать колонок" of the colour settings keeps that many columns at the left: the user sets
// one, goes to the last column, and the first column still stands at the left of the grid.
void TKvDBGridTest::fixedColumnsStayWhileScrolling()
{
    FQuery->FieldByName(QStringLiteral("NAME"))->SetDisplayWidth(30);
    FQuery->FieldByName(QStringLiteral("AMOUNT"))->SetDisplayWidth(30);
    FGrid->DBGrid->ApplyColumnWidths();
    FGrid->resize(400, 300);
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid));
    FGrid->DBGrid->setFocus();
    FGrid->DBGrid->setCurrentIndex(FGrid->DBGrid->model()->index(0, 0));
    TTestDialogService dialogs;
    dialogs.ExpectModal(QStringLiteral("frmGridColor"), [](QDialog* d) {
        auto* fixed = KvChild<QLineEdit>(d, "edtFixedCols");
        fixed->selectAll();
        QTest::keyClicks(fixed, QStringLiteral("1"));
        QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
        return d->result();
    });
    QTRY_VERIFY(QApplication::focusWidget() == FGrid->DBGrid);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    dialogs.VerifyAllUsed();
    QCOMPARE(FGrid->GridColor.FixedCols(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QCOMPARE(FGrid->DBGrid->currentIndex().column(), 2);
    QVERIFY(FGrid->DBGrid->horizontalScrollBar()->value() > 0);
    // What stands at the grid's left is the first column, its cells and its title.
    QTableView* grid = FGrid->DBGrid;
    const QPoint cell(grid->verticalHeader()->width() + grid->frameWidth() + 3,
                      grid->horizontalHeader()->height() + grid->frameWidth() + 3);
    QWidget* shown = grid->childAt(cell);
    QVERIFY(shown);
    auto* view = qobject_cast<QTableView*>(shown->parentWidget());
    QVERIFY2(view && view != grid, qPrintable(shown->objectName()));
    QCOMPARE(view->indexAt(shown->mapFrom(grid, cell)).column(), 0);
    // The last column is shown whole right of the fixed one.
    const QRect last = grid->visualRect(grid->currentIndex());
    QVERIFY2(last.left() >= view->width() && last.right() <= grid->viewport()->width(),
             qPrintable(QStringLiteral("%1..%2 right of %3 in %4").arg(last.left()).arg(last.right()).arg(view->width()).arg(grid->viewport()->width())));
    // A click on the fixed column goes to its cell in the grid.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 0)).center());
    QCOMPARE(grid->currentIndex(), grid->model()->index(2, 0));
    QCOMPARE(FQuery->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    const QString file = FDir.filePath(QStringLiteral("fixed.ini"));
    FGrid->SaveToFile(file, QStringLiteral("COMPONENT"));
    TKvIniFile ini(file);
    QCOMPARE(ini.ReadInteger(QStringLiteral("COMPONENT"), QStringLiteral("GRID_COLOR_FIXEDCOLS"), -1), 1);
}

// The user drags the title "Имя" past the last column: the layout written keeps the order shown,
// and a fresh grid that reads it shows the same order with the column's width.
void TKvDBGridTest::movedTitleOrderIsSaved()
{
    const QString file = FDir.filePath(QStringLiteral("moved.ini"));
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid));
    QHeaderView* header = FGrid->DBGrid->horizontalHeader();
    TDBGridModel* model = FGrid->DBGrid->Model();
    auto shown = [&] {
        QStringList r;
        for (int v = 0; v < header->count(); ++v)
            r << model->FieldAt(header->logicalIndex(v))->FieldName();
        return r;
    };
    QCOMPARE(shown(), (QStringList{"ID", "NAME", "AMOUNT"}));
    const int name = model->ColumnOfField(QStringLiteral("NAME"));
    const int width = header->sectionSize(name);
    const int last = header->logicalIndex(header->count() - 1);
    const int y = header->height() / 2;
    const QPoint from(header->sectionViewportPosition(name) + header->sectionSize(name) / 2, y);
    const QPoint to(header->sectionViewportPosition(last) + header->sectionSize(last) - 3, y);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    for (int x = from.x() + 5; x < to.x(); x += 10)
        QTest::mouseMove(header->viewport(), QPoint(x, y));
    QTest::mouseMove(header->viewport(), to);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
    QTRY_COMPARE(shown(), (QStringList{"ID", "AMOUNT", "NAME"}));
    QVERIFY(FGrid->Modified());
    FGrid->SaveToFile(file, QStringLiteral("COMPONENT"));
    {
        TKvIniFile ini(file);
        QStringList orders;
        for (const QString& line : ini.ReadStrings(QStringLiteral("COMPONENT"), QStringLiteral("COLUMN_PROPERTIES"))) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            orders << parts.value(0) + QLatin1Char('=') + parts.value(3);
        }
        orders.sort();
        QCOMPARE(orders, (QStringList{"AMOUNT=1", "ID=0", "NAME=2"}));
    }
    cleanup();
    init();
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid));
    header = FGrid->DBGrid->horizontalHeader();
    model = FGrid->DBGrid->Model();
    FGrid->LoadFromFile(file, QStringLiteral("COMPONENT"));
    QCOMPARE(shown(), (QStringList{"ID", "AMOUNT", "NAME"}));
    QCOMPARE(header->sectionSize(model->ColumnOfField(QStringLiteral("NAME"))), width);
}

void TKvDBGridTest::onlyTheSortTitleIsBold_data()
{
    QTest::addColumn<int>("fixed");
    QTest::newRow("all columns scroll") << 0;
    QTest::newRow("the first column fixed") << 1;
}

// The cursor moving from column to column leaves the titles as they are: only the sort field's
// title is bold, also over the columns the colour settings keep at the left.
void TKvDBGridTest::onlyTheSortTitleIsBold()
{
    QFETCH(int, fixed);
    // Every column in view, so that the titles stay in their places.
    FQuery->FieldByName(QStringLiteral("NAME"))->SetDisplayWidth(10);
    FGrid->GridColor.SetFixedCols(fixed);
    FGrid->RunRefresh(nullptr);
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid));
    QTableView* view = FGrid->DBGrid;
    // The titles as drawn: the grid's own and those of the fixed columns laid over them.
    auto titles = [view] { return view->grab(QRect(0, 0, view->width(), view->horizontalHeader()->height())).toImage(); };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    const QImage first = titles();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(view->currentIndex().column(), 1);
    QVERIFY(titles() == first);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 2)).center());
    QVERIFY(titles() == first);
}

// The fast panel under the grid: an edit in bold blue on the button face, left-aligned; a memo the
// same but right-aligned and not bold.
void TKvDBGridTest::fastPanelLooks()
{
    // The key as a picture's file name: no such file, so the picture is hidden, and keeps its place.
    FSource->Meta[0].Switches = QStringLiteral("KEY;FASTPANEL;FILENAME");
    FSource->Meta[1].Switches = QStringLiteral("FASTPANEL");
    FSource->Meta[2].Switches = QStringLiteral("CUBE_SUM;FASTPANEL;MEMO");
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid));
    FGrid->DBGrid->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    auto* edit = FGrid->findChild<QLineEdit*>(QStringLiteral("Fast_NAME"));
    auto* memo = FGrid->findChild<QPlainTextEdit*>(QStringLiteral("Fast_AMOUNT"));
    QVERIFY(edit && memo);
    QTRY_VERIFY(memo->isVisible());
    const QColor face = ColorToQColor(clBtnFace, FGrid->palette());
    QCOMPARE(edit->palette().color(QPalette::Base), face);
    QCOMPARE(memo->viewport()->palette().color(QPalette::Base), face);
    QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::blue));
    QCOMPARE(memo->palette().color(QPalette::Text), QColor(Qt::blue));
    QVERIFY(edit->font().bold());
    QVERIFY(!memo->font().bold());
    QVERIFY(edit->alignment() & Qt::AlignLeft);
    QCOMPARE(memo->toPlainText(), QStringLiteral("10,5"));
    // Each of the three takes a third of the panel's width, the hidden picture's left blank.
    auto* picture = FGrid->findChild<QLabel*>(QStringLiteral("Fast_ID"));
    QVERIFY(picture && !picture->isVisible());
    const int third = FGrid->FastPanel()->width() / 3;
    QVERIFY2(qAbs(edit->width() - third) <= 2 && qAbs(memo->width() - third) <= 2,
             qPrintable(QStringLiteral("%1 and %2 of %3").arg(edit->width()).arg(memo->width()).arg(FGrid->FastPanel()->width())));
    QVERIFY(picture->x() < edit->x() && edit->x() < memo->x()); // in the order of the meta fields
    // The memo's text ends at its right edge.
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::EndOfLine);
    QVERIFY2(memo->cursorRect(end).x() > memo->viewport()->width() - 10,
             qPrintable(QStringLiteral("%1 of %2").arg(memo->cursorRect(end).x()).arg(memo->viewport()->width())));
}

void TKvDBGridTest::copyMarkedRecords()
{
    FQuery->First();
    FGrid->RunIns(nullptr); // 1
    FGrid->RunIns(nullptr); // 2
    FQuery->Next();
    FGrid->RunIns(nullptr); // 4
    FGrid->RunCopyRecordToClipboard(nullptr);
    const QString text = QGuiApplication::clipboard()->text();
    const QStringList rows = text.split(QLatin1Char('\r'));
    QCOMPARE(rows.size(), 3);
    QVERIFY(rows.at(0).startsWith(QStringLiteral("1\tSmith\t")));
    QVERIFY(rows.at(2).startsWith(QStringLiteral("4\tИванов\t")));
    QCOMPARE(FGrid->Marks->Count(), 0);
    QVERIFY(FQuery->Eof());
}

void TKvDBGridTest::standardCommands()
{
    QStringList captions;
    for (int i = 0; i < FGrid->Bill.Count(); ++i)
        captions << FGrid->Bill.Items(i)->Caption;
    QCOMPARE(captions, (QStringList{"Найти", "Продолжить поиск", "Сортировка", "-", "-", "Выделить", "Выбрать все",
                                    "Снять отметки", "Перейти в начало", "Перейти в конец", "-", "Цвета",
                                    "Показать/Спрятать панель", "Экспорт", "Обновить"}));
    // A grid over a closed set offers no sortable column.
    TKvDBGrid other;
    TDataSource empty;
    other.SetDataSource(&empty);
    other.FormButtons();
    QCOMPARE(other.Bill.Items(2)->SubMenuStr, QStringLiteral("Без сортировки.;-;"));
    QCOMPARE(other.Bill.Count(), 11); // no marking commands without key fields
    KV_EXPECT_THROW(other.RunEnd(nullptr), EKvException, "Не открыт источник данных");
}

void TKvDBGridTest::commandsByName()
{
    // A configured "Component.RunEnd" button reaches the grid by name, without case.
    KvRunNotifyEvent(FGrid, QStringLiteral("runend"), nullptr);
    QCOMPARE(FQuery->FieldByName(QStringLiteral("ID"))->AsInteger(), 6);
    KV_EXPECT_THROW(KvRunNotifyEvent(FGrid, QStringLiteral("NoSuchCommand"), nullptr), EKvException,
                    "Метод не найден.");
    QVERIFY(TPublished<void(QObject*)>::Has(&TKvDBGrid::staticMetaObject, QStringLiteral("Prepare")));
}

// Ctrl+E in the grid opens the export wizard over the grid's columns, proposing the window's name
// in the documents folder; the records go out and the grid stays on its record.
void TKvDBGridTest::exportByCtrlE()
{
    // A computed text column: Firebird pads its CHAR value with blanks ('Да ' beside 'Нет'); the
    // file holds the values without the padding, as the grid shows them.
    cleanup();
    OpenGrid(QStringLiteral("SELECT ID, NAME, AMOUNT, CASE WHEN ID = 4 THEN 'Да' ELSE 'Нет' END AS PAID "
                            "FROM T WHERE 1 = 1 ORDER BY ID"));
    TTestFolders folders;
    folders.SetEnv("XDG_CONFIG_HOME", folders.Root() + QStringLiteral("config"));
    TTestDialogService dialogs;
    SetDialogs(&dialogs);
    FGrid->ExportFileName = QStringLiteral("Клиенты");
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid));
    FQuery->First();
    FQuery->Next();
    QStringList offered;
    dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
        auto* f = static_cast<TfrmKvDataExport*>(d);
        KvChild<QTreeWidget>(f, "lvwFormat")->setFocus();
        QTest::keyClick(KvChild<QTreeWidget>(f, "lvwFormat"), Qt::Key_Home);
        for (int i = 0; i < int(xfASCII); ++i)
            QTest::keyClick(KvChild<QTreeWidget>(f, "lvwFormat"), Qt::Key_Down);
        const auto* fields = KvChild<QTreeWidget>(f, "lvwFields");
        for (int i = 0; i < fields->topLevelItemCount(); ++i)
            offered << fields->topLevelItem(i)->text(0) + QLatin1Char('=') + fields->topLevelItem(i)->text(1);
        QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
        return f->result();
    });
    FGrid->DBGrid->setFocus();
    QTest::keyClick(FGrid->DBGrid, Qt::Key_E, Qt::ControlModifier);
    SetDialogs(nullptr);
    dialogs.VerifyAllUsed();
    QCOMPARE(offered, (QStringList{"Код=ID", "Имя=NAME", "Сумма=AMOUNT", "PAID=PAID"}));
    QFile file(folders.Root() + QStringLiteral("documents/Клиенты.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), kRows.size() + 1);
    QCOMPARE(lines.first(), QStringLiteral("\"Код\";\"Имя\";\"Сумма\";\"PAID\""));
    QCOMPARE(lines.at(4), QStringLiteral("4;\"Иванов\";-3;\"Да\""));
    QCOMPARE(lines.at(5), QStringLiteral("5;\"O'Brien\";1;\"Нет\""));
    QCOMPARE(FQuery->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
}

// Whatever the umask (000 here), the folders an export makes are the user's alone and the file is
// not writable by others: the documents folder the wizard proposes and the scratch folder that
// KV_TEMP names, neither there yet; the scratch folder is made, not blamed on the file chosen.
void TKvDBGridTest::exportMakesItsFoldersPrivate_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("Excel (.xls, through the office engine)") << int(xfExcel) << QStringLiteral("Клиенты.xls");
    QTest::newRow("Excel 2007") << int(xfExcel2007) << QStringLiteral("Клиенты.xlsx");
    QTest::newRow("OpenDocument Spreadsheet") << int(xfODS) << QStringLiteral("Клиенты.ods");
}

void TKvDBGridTest::exportMakesItsFoldersPrivate()
{
    QFETCH(int, format);
    QFETCH(QString, name);
    TTestFolders folders;
    folders.SetEnv("XDG_CONFIG_HOME", folders.Root() + QStringLiteral("config"));
    const QString documents = folders.Root() + QStringLiteral("home/Документы");
    const QString scratch = folders.Root() + QStringLiteral("scratch/tmp");
    folders.SetEnv("KV_DOCUMENTS", documents);
    folders.SetEnv("KV_TEMP", scratch);
    KvOffice::TFakeEngine engine, visible;
    KvOffice::SetEngines(&engine, &visible);
    auto engines = qScopeGuard([] { KvOffice::ResetEngines(); });
    const mode_t mask = ::umask(0);
    auto restoreMask = qScopeGuard([mask] { ::umask(mask); });
    TTestDialogService dialogs;
    SetDialogs(&dialogs);
    FGrid->ExportFileName = QStringLiteral("Клиенты");
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid));
    QString proposed;
    dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
        auto* f = static_cast<TfrmKvDataExport*>(d);
        KvChild<QTreeWidget>(f, "lvwFormat")->setFocus();
        QTest::keyClick(KvChild<QTreeWidget>(f, "lvwFormat"), Qt::Key_Home);
        for (int i = 0; i < format; ++i)
            QTest::keyClick(KvChild<QTreeWidget>(f, "lvwFormat"), Qt::Key_Down);
        proposed = KvChild<QLineEdit>(f, "edtFileName")->text();
        QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
        return f->result();
    });
    FGrid->DBGrid->setFocus();
    QTest::keyClick(FGrid->DBGrid, Qt::Key_E, Qt::ControlModifier);
    SetDialogs(nullptr);
    dialogs.VerifyAllUsed();
    QCOMPARE(QDir::cleanPath(proposed), documents + QLatin1Char('/') + name);
    auto mode = [](const QString& APath) {
        struct stat st {};
        return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8) : QStringLiteral("none");
    };
    QCOMPARE(mode(documents), QStringLiteral("700"));
    QCOMPARE(mode(documents + QLatin1Char('/') + name), QStringLiteral("600"));
    QCOMPARE(mode(scratch), QStringLiteral("700"));
    QCOMPARE(QDir(scratch).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The grid's keys as the user presses them in the grid that has the focus: each moves the cursor
// or changes the marks as its command says, and none is taken by the cell.
void TKvDBGridTest::keysInTheGrid_data()
{
    QTest::addColumn<QList<int>>("keys"); // key, modifiers, key, modifiers, ...
    QTest::addColumn<int>("id");          // the record the cursor stands on afterwards
    QTest::addColumn<int>("marks");
    const int ctrl = int(Qt::ControlModifier);
    const int shiftCtrl = int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ins marks and moves on") << QList<int>{Qt::Key_Insert, 0, Qt::Key_Insert, 0} << 3 << 2;
    QTest::newRow("Ins again unmarks") << QList<int>{Qt::Key_Insert, 0, Qt::Key_Up, 0, Qt::Key_Insert, 0} << 2 << 0;
    QTest::newRow("Ctrl+A marks all") << QList<int>{Qt::Key_A, ctrl} << 1 << 6;
    QTest::newRow("Shift+Ctrl+A clears") << QList<int>{Qt::Key_A, ctrl, Qt::Key_A, shiftCtrl} << 1 << 0;
    QTest::newRow("Ctrl+End") << QList<int>{Qt::Key_End, ctrl} << 6 << 0;
    QTest::newRow("Ctrl+End, then Ctrl+Home") << QList<int>{Qt::Key_End, ctrl, Qt::Key_Home, ctrl} << 1 << 0;
    QTest::newRow("F11 keeps the record") << QList<int>{Qt::Key_Down, 0, Qt::Key_Down, 0, Qt::Key_F11, 0} << 3 << 0;
}

void TKvDBGridTest::keysInTheGrid()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, id);
    QFETCH(int, marks);
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid));
    QTest::mouseClick(FGrid->DBGrid->viewport(), Qt::LeftButton, {},
                      FGrid->DBGrid->visualRect(FGrid->DBGrid->model()->index(0, 1)).center());
    QTRY_VERIFY(QApplication::focusWidget() == FGrid->DBGrid);
    for (int i = 0; i + 1 < keys.size(); i += 2) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, Qt::Key(keys.at(i)), Qt::KeyboardModifiers(keys.at(i + 1)));
    }
    QTRY_COMPARE(FQuery->FieldByName(QStringLiteral("ID"))->AsInteger(), id);
    QCOMPARE(FGrid->Marks->Count(), marks);
    // The grid shows the cursor where the data set stands.
    const QModelIndex cur = FGrid->DBGrid->currentIndex();
    QCOMPARE(FGrid->DBGrid->model()->index(cur.row(), 0).data().toInt(), id);
}

// The user drags the right border of the title "Имя" wider: the layout written holds the new
// width, and a fresh grid that reads it shows the column that wide.
void TKvDBGridTest::draggedBorderIsSaved()
{
    const QString file = FDir.filePath(QStringLiteral("border.ini"));
    // The column's right border within the grid's width.
    FQuery->FieldByName(QStringLiteral("NAME"))->SetDisplayWidth(10);
    FGrid->DBGrid->ApplyColumnWidths();
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid));
    QHeaderView* header = FGrid->DBGrid->horizontalHeader();
    const int name = FGrid->DBGrid->Model()->ColumnOfField(QStringLiteral("NAME"));
    const int before = header->sectionSize(name);
    const int y = header->height() / 2;
    const QPoint from(header->sectionViewportPosition(name) + before - 1, y);
    const QPoint to = from + QPoint(60, 0);
    QTest::mouseMove(header->viewport(), from);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    for (int x = from.x() + 5; x < to.x(); x += 10)
        QTest::mouseMove(header->viewport(), QPoint(x, y));
    QTest::mouseMove(header->viewport(), to);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
    QTRY_VERIFY2(header->sectionSize(name) >= before + 30,
                 qPrintable(QStringLiteral("%1 from %2").arg(header->sectionSize(name)).arg(before)));
    const int after = header->sectionSize(name);
    QVERIFY(FGrid->Modified());
    FGrid->SaveToFile(file, QStringLiteral("COMPONENT"));
    cleanup();
    init();
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid));
    FGrid->LoadFromFile(file, QStringLiteral("COMPONENT"));
    header = FGrid->DBGrid->horizontalHeader();
    const int shown = header->sectionSize(FGrid->DBGrid->Model()->ColumnOfField(QStringLiteral("NAME")));
    // The width goes to the file in characters: the column comes back within one character.
    QVERIFY2(qAbs(shown - after) <= header->fontMetrics().horizontalAdvance(QLatin1Char('0')),
             qPrintable(QStringLiteral("%1 after %2").arg(shown).arg(after)));
}

// The user shows the fast panel with Ctrl+P and drags the bar above it up: the layout written
// holds the panel's new height, and a fresh grid that reads it shows the panel that high.
void TKvDBGridTest::fastPanelHeightIsKept()
{
    const QString file = FDir.filePath(QStringLiteral("panel.ini"));
    FSource->Meta[1].Switches = QStringLiteral("FASTPANEL");
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid));
    FGrid->DBGrid->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    QTRY_VERIFY(FGrid->FastPanel()->isVisible());
    auto* splitter = KvChild<QSplitter>(FGrid, "FastPanelSplitter");
    QSplitterHandle* handle = splitter->handle(1);
    const int before = FGrid->FastPanel()->height();
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from - QPoint(0, 30));
    QTest::mouseMove(handle, from - QPoint(0, 60));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from - QPoint(0, 60));
    QTRY_VERIFY2(FGrid->FastPanel()->height() >= before + 30,
                 qPrintable(QStringLiteral("%1 from %2").arg(FGrid->FastPanel()->height()).arg(before)));
    const int height = FGrid->FastPanel()->height();
    FGrid->SaveToFile(file, QStringLiteral("COMPONENT"));
    QCOMPARE(TKvIniFile(file).ReadInteger(QStringLiteral("COMPONENT"), QStringLiteral("FASTPANEL_HEIGHT"), -1), height);
    cleanup();
    init();
    FSource->Meta[1].Switches = QStringLiteral("FASTPANEL");
    FGrid->show();
    QVERIFY(QTest::qWaitForWindowExposed(FGrid));
    FGrid->LoadFromFile(file, QStringLiteral("COMPONENT"));
    QTRY_VERIFY(FGrid->FastPanel()->isVisible());
    QTRY_COMPARE(FGrid->FastPanel()->height(), height);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int status = 0;
    for (auto make : {+[] { return MakeSqliteBackend(); },
                      +[] { return MakeFirebirdBackend(QStringLiteral("WIN1251")); }}) {
        TKvDBGridTest test(make());
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_kvdbgrid.moc"
