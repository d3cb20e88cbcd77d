// The grid's own commands in the demo, done as the user does them: the search with filtering of a
// configured button, the sort drop-down and the face of its button after a column has been moved
// or a layout loaded, the user filter's red titles, and the look-up lists of the order's edit
// dialog chosen with the arrow keys while closed. On the demo's data in SQLite and in Firebird;
// each result is read where the user sees it (the grid, its titles) and where it is kept.
#include "framework/testsupport/TestSupport.h"
#include "WindowFixture.h"

#include "DemoFirebird.h"
#include "DialogKeys.h"
#include "GridReading.h"
#include "RuntimeStart.h"
#include "Platform/GridForm.h"
#include "Platform/KvPlatformSecurity.h"
#include "Platform/MasterDetailForm.h"
#include "data/KvMetaFilter.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "foundation/controls/KvDBControls.h"
#include "foundation/search/TsSearch.h"
#include "reports/KvDBGrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include "TestParts.h"

namespace {

const QString kSource = QStringLiteral(KV_SOURCE_DIR);

// Picks the entry ACaption of the drop-down menu that the next blocking popup shows; AEntries,
// when given, receives the menu's entries ("-" for a separator).
void PickFromNextPopup(const QString& ACaption, QStringList* AEntries = nullptr)
{
    QTimer::singleShot(200, [ACaption, AEntries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (AEntries)
            for (QAction* a : menu->actions())
                *AEntries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        for (QAction* a : menu->actions())
            if (a->text() == ACaption) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        menu->close();
    });
}

// The texts of a grid column, top to bottom (every row fetched).
QStringList ColumnTexts(TKvDBWeelGrid* AGrid, const QString& ACaption)
{
    QStringList texts;
    const int col = GridColumn(AGrid, ACaption);
    if (col < 0)
        return {QStringLiteral("no column ") + ACaption};
    QAbstractItemModel* m = AGrid->model();
    while (m->canFetchMore(QModelIndex()))
        m->fetchMore(QModelIndex());
    for (int r = 0; r < m->rowCount(); ++r)
        texts << m->index(r, col).data().toString();
    return texts;
}

// The titles of the grid in the order shown, the hidden ones left out.
QStringList ShownTitles(TKvDBWeelGrid* AGrid)
{
    QStringList titles;
    QHeaderView* header = AGrid->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!AGrid->isColumnHidden(logical))
            titles << AGrid->model()->headerData(logical, Qt::Horizontal).toString();
    }
    return titles;
}

// The titles drawn bold (the column the rows are sorted by).
QStringList BoldTitles(TKvDBWeelGrid* AGrid)
{
    QStringList titles;
    for (int c = 0; c < AGrid->model()->columnCount(); ++c)
        if (!AGrid->isColumnHidden(c) && AGrid->model()->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>().bold())
            titles << AGrid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// The titles drawn red (the columns the user filter holds a value for).
QStringList RedTitles(TKvDBWeelGrid* AGrid)
{
    QStringList titles;
    for (int c = 0; c < AGrid->model()->columnCount(); ++c) {
        const QVariant colour = AGrid->model()->headerData(c, Qt::Horizontal, Qt::ForegroundRole);
        if (!AGrid->isColumnHidden(c) && colour.isValid() && colour.value<QColor>() == QColor(Qt::red))
            titles << AGrid->model()->headerData(c, Qt::Horizontal).toString();
    }
    return titles;
}

// Drags the title AFrom with the mouse and drops it on the title ATo.
void DragTitle(TKvDBWeelGrid* AGrid, const QString& AFrom, const QString& ATo)
{
    QHeaderView* header = AGrid->horizontalHeader();
    QWidget* port = header->viewport();
    const int from = GridColumn(AGrid, AFrom);
    const int to = GridColumn(AGrid, ATo);
    const int y = header->height() / 2;
    const QPoint start(header->sectionViewportPosition(from) + header->sectionSize(from) / 2, y);
    const QPoint end(header->sectionViewportPosition(to) + 4, y);
    QTest::mousePress(port, Qt::LeftButton, {}, start);
    QTest::mouseMove(port, start + QPoint(start.x() > end.x() ? -10 : 10, 0));
    QTest::mouseMove(port, (start + end) / 2);
    QTest::mouseMove(port, end);
    QTest::mouseRelease(port, Qt::LeftButton, {}, end);
    Settle();
}

} // namespace

class TestDemoGridCommands : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestFolders> FFolders;
    std::unique_ptr<TFbTestDatabase> FFb;
    std::unique_ptr<TTestDialogService> FDialogs;
    TMainForm* FForm = nullptr;
    QString FDemo;

    // The first column of a query's rows, from the demo's database.
    QStringList Rows(const QString& ASql) const
    {
        if (FFb)
            return FFb->Rows(ASql);
        return SqliteRows(FDemo + QStringLiteral("/data/orders.sqlite"), ASql);
    }

    TMainForm* Start(const QString& AUser)
    {
        ExpectLogin(*FDialogs, AUser, AUser);
        return KvStartPlatformShown();
    }

    TKvWindow* ChooseFromMenu(const QString& AGroup, const QString& AItem) { return KvChooseFromMenu(FForm, AGroup, AItem); }

    TGridForm* OpenCustomers()
    {
        return qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Клиенты")));
    }

    TKvDBWeelGrid* CustomersGrid(TGridForm* AForm) const { return KvChild<TKvDBGrid>(AForm, "Component")->DBGrid; }

    // Expects the search with filtering: the column AColumn chosen in its list, AText typed, Enter.
    void ExpectFindFilter(const QString& AColumn, const QString& AText, QString* ATitle = nullptr)
    {
        FDialogs->ExpectModal(QStringLiteral("frmLocateDlg"), [AColumn, AText, ATitle](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            if (ATitle)
                *ATitle = d->windowTitle();
            auto* fields = KvChild<QComboBox>(d, "cbxFieldList");
            QLineEdit* text = KvChild<QComboBox>(d, "cbxSearchList")->lineEdit();
            fields->setFocus();
            // The column chosen with the arrow keys, as from the keyboard.
            QTest::keyClick(fields, Qt::Key_Home);
            for (int i = 0; i < fields->count() && fields->currentText() != AColumn; ++i)
                QTest::keyClick(fields, Qt::Key_Down);
            if (fields->currentText() != AColumn || !text)
                return int(mrAbort);
            text->setFocus();
            text->selectAll();
            TypeText(text, AText);
            QTest::keyClick(text, Qt::Key_Return);
            d->hide();
            return d->result() ? d->result() : int(mrOk);
        });
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("backend");
        if (KvTestRowWanted("SQLite"))
            QTest::newRow("SQLite") << QStringLiteral("SQLite");
        if (KvTestRowWanted("Firebird"))
            QTest::newRow("Firebird") << QStringLiteral("Firebird");
    }

    void init()
    {
        QFETCH_GLOBAL(QString, backend);
        FFolders = std::make_unique<TTestFolders>();
        if (backend == QLatin1String("Firebird")) {
            KV_REQUIRE_FB_SERVER();
            FFb = UseDemoFirebird(*FFolders, kSource);
        }
        QString error;
        FDemo = KvBuildDemoCopy(*FFolders, kSource, &error, FFb ? FFb->DatabaseName() : QString());
        QVERIFY2(!FDemo.isEmpty(), qPrintable(error));
        // The copy's customers have the search with filtering on the button that searches in the
        // demo (its code is the one the roles grant).
        TKvIniFile customers(FDemo + QStringLiteral("/config/parameters/customers.ini"));
        QCOMPARE(customers.ReadString(QStringLiteral("BUTTONS_6"), QStringLiteral("ProcName"), QString()),
                 QStringLiteral("Component.RunFind"));
        customers.WriteString(QStringLiteral("BUTTONS_6"), QStringLiteral("Caption"), QStringLiteral("Поиск с фильтрацией"));
        customers.WriteString(QStringLiteral("BUTTONS_6"), QStringLiteral("ProcName"), QStringLiteral("Component.RunAddFindFilter"));
        customers.UpdateFile();
        KvPlatformLogin() = [](TKvUlvoApplication* app) { return KvDefaultLogin(app); };
        FDialogs = std::make_unique<TTestDialogService>();
    }

    void cleanup()
    {
        if (FForm) {
            FDialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
            FForm->close();
            delete FForm;
            FForm = nullptr;
        }
        delete gUlvoApp;
        gUlvoApp = nullptr;
        if (FDialogs)
            FDialogs->VerifyAllUsed();
        FDialogs.reset();
        FFolders.reset();
        FFb.reset();
    }

    // The search with filtering on a plain column of the query leaves the rows holding the text,
    // sorted by that column; the message that the column cannot be filtered is not shown.
    void filterByValue_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("name") << QStringLiteral("Клиент") << QStringLiteral("ООО") << QStringLiteral("NAME");
        QTest::newRow("mail") << QStringLiteral("Почта") << QStringLiteral("@mail") << QStringLiteral("EMAIL");
    }
    void filterByValue()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, field);
        FForm = Start(QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QToolButton* button = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Поиск с фильтрацией"));
        QVERIFY(button);
        QString title;
        ExpectFindFilter(column, text, &title);
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(title, QStringLiteral("Поиск с фильтрацией"));
        const QStringList expected =
            Rows(QStringLiteral("SELECT %1 FROM CUSTOMERS WHERE %1 LIKE '%%2%' ORDER BY %1").arg(field, text));
        QVERIFY(!expected.isEmpty());
        TKvDBWeelGrid* grid = CustomersGrid(f);
        QCOMPARE(ColumnTexts(grid, column), expected);
        QCOMPARE(BoldTitles(grid), QStringList{column});
        QVERIFY(PaintedInGrid(grid, column, expected.first()));
    }

    // A title dragged to another place, and the layout the window keeps for the next opening: the
    // sort drop-down orders the rows by the column chosen, and the search with filtering by the
    // column searched, whatever place they are shown at.
    void sortAfterAColumnIsMoved()
    {
        FForm = Start(QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const QStringList titles{QStringLiteral("Клиент"), QStringLiteral("Город"), QStringLiteral("Телефон"),
                                 QStringLiteral("Почта")};
        QCOMPARE(ShownTitles(grid), titles);
        DragTitle(grid, QStringLiteral("Почта"), QStringLiteral("Клиент"));
        grid = CustomersGrid(f);
        const QStringList moved{QStringLiteral("Почта"), QStringLiteral("Клиент"), QStringLiteral("Город"),
                                QStringLiteral("Телефон")};
        QCOMPARE(ShownTitles(grid), moved);

        auto sortBy = [&](const QString& ACaption) {
            QToolButton* sort = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Сортировка"));
            QVERIFY(sort);
            PickFromNextPopup(ACaption);
            QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(sort->width() - 4, sort->height() / 2));
            Settle();
        };
        sortBy(QStringLiteral("Город"));
        grid = CustomersGrid(f);
        QCOMPARE(BoldTitles(grid), QStringList{QStringLiteral("Город")});
        QCOMPARE(ColumnTexts(grid, QStringLiteral("Город")), Rows(QStringLiteral("SELECT CITY FROM CUSTOMERS ORDER BY CITY")));

        // Closed with Esc, the window keeps its layout for the next opening.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && f->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_Escape);
        Settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f = OpenCustomers();
        QVERIFY(f);
        grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QCOMPARE(ShownTitles(grid), moved);
        sortBy(QStringLiteral("Телефон"));
        grid = CustomersGrid(f);
        QCOMPARE(BoldTitles(grid), QStringList{QStringLiteral("Телефон")});
        QCOMPARE(ColumnTexts(grid, QStringLiteral("Телефон")),
                 Rows(QStringLiteral("SELECT COALESCE(PHONE, '') FROM CUSTOMERS ORDER BY PHONE")));

        // The search with filtering sorts by the column searched.
        QToolButton* button = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Поиск с фильтрацией"));
        QVERIFY(button);
        ExpectFindFilter(QStringLiteral("Город"), QStringLiteral("а"));
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        grid = CustomersGrid(f);
        QCOMPARE(BoldTitles(grid), QStringList{QStringLiteral("Город")});
        QCOMPARE(ColumnTexts(grid, QStringLiteral("Город")),
                 Rows(QStringLiteral("SELECT CITY FROM CUSTOMERS WHERE CITY LIKE '%а%' ORDER BY CITY")));
    }

    // The face of the sort button steps through the sortable columns, each one a column the grid
    // shows: its title turns bold and the rows come in its order. The drop-down offers no hidden
    // column.
    void sortButtonFaceShowsItsColumn()
    {
        FForm = Start(QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QToolButton* sort = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Сортировка"));
        QVERIFY(sort);
        QStringList entries;
        PickFromNextPopup(QString(), &entries);
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(sort->width() - 4, sort->height() / 2));
        Settle();
        QCOMPARE(entries, QStringList({QStringLiteral("Без сортировки."), QStringLiteral("-"), QStringLiteral("Клиент"),
                                       QStringLiteral("Город"), QStringLiteral("Телефон"), QStringLiteral("Почта")}));
        for (const auto& [title, field] : {std::pair{QStringLiteral("Клиент"), QStringLiteral("NAME")},
                                           std::pair{QStringLiteral("Город"), QStringLiteral("CITY")}}) {
            QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(4, sort->height() / 2));
            Settle();
            TKvDBWeelGrid* grid = CustomersGrid(f);
            QCOMPARE(BoldTitles(grid), QStringList{title});
            QCOMPARE(ColumnTexts(grid, title), Rows(QStringLiteral("SELECT %1 FROM CUSTOMERS ORDER BY %1").arg(field)));
        }
    }

    // A column whose SORTBY switch names another field: the sort drop-down orders the rows by that
    // field, and the title the user chose turns bold, also when the field named is a hidden column.
    void sortBySwitchBoldsTheChosenTitle_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("a shown column") << QStringLiteral("NAME");
        QTest::newRow("a hidden column") << QStringLiteral("ID");
    }
    void sortBySwitchBoldsTheChosenTitle()
    {
        QFETCH(QString, target);
        {
            TKvIniFile customers(FDemo + QStringLiteral("/config/parameters/customers.ini"));
            QCOMPARE(customers.ReadString(QStringLiteral("DATASOURCE"), QStringLiteral("FIELDNAME_Line_2"), QString()),
                     QStringLiteral("CITY"));
            customers.WriteString(QStringLiteral("DATASOURCE"), QStringLiteral("FIELDSWITCH_Line_2"),
                                  QStringLiteral("SORTBY ") + target + QLatin1Char(';'));
            customers.UpdateFile();
        }
        FForm = Start(QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QToolButton* sort = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Сортировка"));
        QVERIFY(sort);
        PickFromNextPopup(QStringLiteral("Город"));
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(sort->width() - 4, sort->height() / 2));
        Settle();
        TKvDBWeelGrid* grid = CustomersGrid(f);
        QCOMPARE(BoldTitles(grid), QStringList{QStringLiteral("Город")});
        if (target == QLatin1String("NAME"))
            QCOMPARE(ColumnTexts(grid, QStringLiteral("Клиент")), Rows(QStringLiteral("SELECT NAME FROM CUSTOMERS ORDER BY NAME")));
    }

    // The search with filtering over a source that reads its table: the user is told the column
    // cannot be filtered, and the rows, their order and the titles stay as they were.
    void findFilterOnATableSourceIsRefused()
    {
        {
            TKvIniFile customers(FDemo + QStringLiteral("/config/parameters/customers.ini"));
            customers.WriteString(QStringLiteral("DATASOURCE"), QStringLiteral("DATATYPE"), QStringLiteral("TABLE"));
            customers.UpdateFile();
        }
        FForm = Start(QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        TKvDBWeelGrid* grid = CustomersGrid(f);
        const QStringList cities = ColumnTexts(grid, QStringLiteral("Город"));
        const QStringList bold = BoldTitles(grid);
        QVERIFY(cities.size() > 3);
        QToolButton* button = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Поиск с фильтрацией"));
        QVERIFY(button);
        ExpectFindFilter(QStringLiteral("Город"), QStringLiteral("а"));
        FDialogs->ExpectMessage(QStringLiteral("Фильтрация по этому полю не предумотрена."));
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        grid = CustomersGrid(f);
        QCOMPARE(ColumnTexts(grid, QStringLiteral("Город")), cities);
        QCOMPARE(BoldTitles(grid), bold);
    }

    // "Фильтр по полю" after the user filter: the rows hold both values, and only the title of the
    // column filtered by its cell is red.
    void filterByFieldPaintsTheSelectedTitle()
    {
        {
            TKvIniFile customers(FDemo + QStringLiteral("/config/parameters/customers.ini"));
            QCOMPARE(customers.ReadString(QStringLiteral("BUTTONS_11"), QStringLiteral("Caption"), QString()),
                     QStringLiteral("Снять отметки"));
            customers.WriteString(QStringLiteral("BUTTONS_11"), QStringLiteral("Caption"), QStringLiteral("Фильтр по полю"));
            customers.WriteString(QStringLiteral("BUTTONS_11"), QStringLiteral("ProcName"), QStringLiteral("Inner.SetUserFilterByField"));
            customers.UpdateFile();
        }
        FForm = Start(QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        FDialogs->ExpectModal(QStringLiteral("frmKvMetaFilter"), [](QDialog* d) {
            d->show();
            for (TKvFilterCell* c : d->findChildren<TKvFilterCell*>())
                if (c->Caption() == QStringLiteral("Город")) {
                    QLineEdit* e = c->ComboEdit()->DBEdit();
                    e->setFocus();
                    TypeText(e, QStringLiteral("Казань"));
                    return ClickOk(d);
                }
            return int(mrAbort);
        });
        QTest::mouseClick(ToolButton(panel, QStringLiteral("Фильтр")), Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(RedTitles(CustomersGrid(f)), QStringList{QStringLiteral("Город")});
        TKvDBWeelGrid* grid = FocusGrid(panel);
        QCOMPARE(grid->model()->rowCount(), 1);
        const QString name = grid->model()->index(0, GridColumn(grid, QStringLiteral("Клиент"))).data().toString();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(0, GridColumn(grid, QStringLiteral("Клиент")))).center());
        Settle();
        QTest::mouseClick(ToolButton(panel, QStringLiteral("Фильтр по полю")), Qt::LeftButton);
        Settle();
        grid = CustomersGrid(f);
        QCOMPARE(ColumnTexts(grid, QStringLiteral("Клиент")), QStringList{name});
        QCOMPARE(RedTitles(grid), QStringList{QStringLiteral("Клиент")});
    }

    // A city typed into the user filter turns the title of its column red; the value emptied in
    // the filter, every customer comes back and no title stays red.
    void userFilterEmptiedLeavesNoRedTitle()
    {
        FForm = Start(QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        const int all = CustomersGrid(f)->model()->rowCount();
        auto filterCity = [&](const QString& AText) {
            FDialogs->ExpectModal(QStringLiteral("frmKvMetaFilter"), [AText](QDialog* d) {
                d->show();
                for (TKvFilterCell* c : d->findChildren<TKvFilterCell*>())
                    if (c->Caption() == QStringLiteral("Город")) {
                        QLineEdit* e = c->ComboEdit()->DBEdit();
                        e->setFocus();
                        e->selectAll();
                        QTest::keyClick(e, Qt::Key_Delete);
                        TypeText(e, AText);
                        return ClickOk(d);
                    }
                return int(mrAbort);
            });
            QToolButton* filter = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Фильтр"));
            QVERIFY(filter);
            QTest::mouseClick(filter, Qt::LeftButton);
            Settle();
            FDialogs->VerifyAllUsed();
        };
        filterCity(QStringLiteral("Казань"));
        QCOMPARE(CustomersGrid(f)->model()->rowCount(), 1);
        QCOMPARE(RedTitles(CustomersGrid(f)), QStringList{QStringLiteral("Город")});
        filterCity(QString());
        QCOMPARE(CustomersGrid(f)->model()->rowCount(), all);
        QCOMPARE(RedTitles(CustomersGrid(f)), QStringList());
    }

    // "Добавить" in the customers' window, whose source says "Оставаться на текущей": the new
    // customer is stored and the grid stays on the row the user stood on, not on the first one.
    void addingStaysOnTheCurrentRow()
    {
        FForm = Start(QStringLiteral("manager"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const QStringList names = ColumnTexts(grid, QStringLiteral("Клиент"));
        QVERIFY(names.size() >= 3);
        const QString standing = names.at(2);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(2, GridColumn(grid, QStringLiteral("Клиент")))).center());
        Settle();
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("NAME"))->AsString(), standing);
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            return TypeInto(d, "NAME", QStringLiteral("Аааа новый клиент")) ? ClickOk(d) : int(mrAbort);
        });
        QToolButton* add = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Добавить"));
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS WHERE NAME = 'Аааа новый клиент'")), QStringList{"1"});
        grid = CustomersGrid(f);
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("NAME"))->AsString(), standing);
        QCOMPARE(grid->currentIndex().row(), RowShowing(grid, QStringLiteral("Клиент"), standing));
    }

    // In the order's edit dialog a closed look-up list chosen with the arrow keys changes the
    // record's key with its text: "Клиент" of an order, "Товар" of a new line, which then takes
    // the goods' latest price. Both are kept as shown.
    void closedLookUpListTakesTheKey()
    {
        FForm = Start(QStringLiteral("manager"));
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(FForm->FindWindow(10));
        QVERIFY(f);
        TKvDBWeelGrid* master = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const int row = RowShowing(master, QStringLiteral("Номер"), QStringLiteral("З-0002"));
        QVERIFY(row >= 0);
        QTest::mouseClick(master->viewport(), Qt::LeftButton, {}, master->visualRect(master->model()->index(row, 1)).center());
        Settle();
        const QString customerOf = QStringLiteral(
            "SELECT C.NAME FROM ORDERS O JOIN CUSTOMERS C ON C.ID = O.CUSTOMER_ID WHERE O.NUM = 'З-0002'");
        const QString before = Rows(customerOf).value(0);
        QVERIFY(!before.isEmpty());
        QString shown;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            auto* customer = d->findChild<QComboBox*>(QStringLiteral("edtCUSTOMERSNAME"));
            if (!customer || customer->currentText() != before)
                return int(mrAbort);
            // From the first field, Tab goes on to the customer.
            for (int i = 0; i < 5 && QApplication::focusWidget() != customer; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() != customer)
                return int(mrAbort);
            // The order's customer comes first by name: Down shows the next one.
            QTest::keyClick(customer, Qt::Key_Down);
            Settle();
            if (customer->view()->isVisible())
                return int(mrAbort);
            shown = customer->currentText();
            return ClickOk(d);
        });
        QToolButton* edit = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Изменить"));
        QVERIFY(edit);
        QTest::mouseClick(edit, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown != before);
        QCOMPARE(Rows(customerOf), QStringList{shown});
        master = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        QCOMPARE(master->model()->index(RowShowing(master, QStringLiteral("Номер"), QStringLiteral("З-0002")),
                                        GridColumn(master, QStringLiteral("Клиент"))).data().toString(),
                 shown);

        // A new line of the order: Down in the closed goods list.
        FocusGrid(KvChild<TKvDBGrid>(f, "DetailDataView"));
        const QString lines = QStringLiteral("SELECT COUNT(*) FROM ORDER_LINES");
        const int linesBefore = Rows(lines).value(0).toInt();
        QString goods, price;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            auto* list = d->findChild<QComboBox*>(QStringLiteral("edtGOODSNAME"));
            if (!list || QApplication::focusWidget() != list)
                return int(mrAbort);
            QTest::keyClick(list, Qt::Key_Down);
            Settle();
            if (list->view()->isVisible())
                return int(mrAbort);
            goods = list->currentText();
            price = FieldEdit(d, "PRICE")->text();
            return TypeInto(d, "QUANTITY", QStringLiteral("3")) ? ClickOk(d) : int(mrAbort);
        });
        QToolButton* addLine = ToolButton(KvChild<TKvDBGrid>(f, "DetailDataView"), QStringLiteral("Добавить"));
        QVERIFY(addLine);
        QTest::mouseClick(addLine, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(!goods.isEmpty());
        QCOMPARE(Rows(lines).value(0).toInt(), linesBefore + 1);
        const QString latest = QStringLiteral("SELECT CAST(P.PRICE * 100 AS INTEGER) FROM PRICES P JOIN GOODS G "
                                              "ON G.ID = P.GOODS_ID WHERE G.NAME = '%1' ORDER BY P.DATE_FROM DESC")
                                   .arg(goods);
        const QString cents = Rows(latest).value(0);
        QVERIFY2(!cents.isEmpty(), qPrintable(goods));
        QCOMPARE(Rows(QStringLiteral("SELECT G.NAME || '|' || CAST(L.PRICE * 100 AS INTEGER) || '|' || "
                                     "CAST(L.QUANTITY AS INTEGER) FROM ORDER_LINES L JOIN GOODS G ON G.ID = L.GOODS_ID "
                                     "JOIN ORDERS O ON O.ID = L.ORDER_ID WHERE O.NUM = 'З-0002' ORDER BY L.ID DESC")).value(0),
                 goods + QLatin1Char('|') + cents + QStringLiteral("|3"));
        QVERIFY2(!price.startsWith(QLatin1Char('-')), qPrintable(price));
    }
};

KV_TEST_MAIN_IN_PARTS(TestDemoGridCommands)
#include "tst_demo_gridcommands.moc"
