// The showcase configuration as a user works it: the administrator logs in through the login
// window, opens each window from the menu and drives its fields, switches and commands with keys
// and clicks on the real widgets; each result is read back where it is kept (the table, the file)
// and, where it shows, in the grid.
#include "framework/testsupport/TestSupport.h"
#include "WindowFixture.h"

#include "DialogKeys.h"
#include "GridReading.h"
#include "RuntimeStart.h"
#include "ShowcaseCopy.h"
#include "Platform/ChartForm.h"
#include "Platform/CubeForm.h"
#include "Platform/GridForm.h"
#include "Platform/MasterDetailForm.h"
#include "Platform/PlanForm.h"
#include "Platform/KvPlatformSecurity.h"
#include "data/KvMetaFilter.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "foundation/search/TsSearch.h"
#include "framework/testsupport/ScreenShots.h"
#include "framework/testsupport/TestShell.h"
#include "reports/KvDBGrid.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

const QString kSource = QStringLiteral(KV_SOURCE_DIR);

// Picks the entry ACaption of the drop-down menu that the next blocking popup shows.
void PickFromNextPopup(const QString& ACaption)
{
    QTimer::singleShot(200, [ACaption] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            if (a->text() == ACaption) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        menu->close();
    });
}

// The texts of a grid's column ACaption, row by row (every row fetched).
QStringList ColumnTexts(TKvDBWeelGrid* AGrid, const QString& ACaption)
{
    const int col = GridColumn(AGrid, ACaption);
    QStringList texts;
    if (col < 0)
        return texts;
    QAbstractItemModel* m = AGrid->model();
    while (m->canFetchMore(QModelIndex()))
        m->fetchMore(QModelIndex());
    for (int r = 0; r < m->rowCount(); ++r)
        texts << m->index(r, col).data().toString();
    return texts;
}

// The chooser of a field in the record edit dialog (date, calculator, file, complex, window).
TKvDBComboEdit* Chooser(QDialog* ADialog, const char* AField)
{
    return ADialog->findChild<TKvDBComboEdit*>(QStringLiteral("edt") + QLatin1String(AField));
}

// The page of the edit dialog captioned ACaption made current by Ctrl+PageDown from the focused
// control, as the user turns the pages; false when it never comes.
bool TurnToPage(QDialog* ADialog, const QString& ACaption)
{
    auto* pages = ADialog->findChild<QTabWidget*>();
    if (!pages)
        return false;
    for (int i = 0; i < pages->count() && pages->tabText(pages->currentIndex()) != ACaption; ++i) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && ADialog->isAncestorOf(focus) ? focus : static_cast<QWidget*>(ADialog), Qt::Key_PageDown,
                        Qt::ControlModifier);
        Settle();
    }
    return pages->tabText(pages->currentIndex()) == ACaption;
}

// The test's dialog service, which can also stand aside while the user meets a known fault: the
// messages and error windows shown then are recorded and answered with OK (the fault shows one;
// once it is mended, the sound behaviour shows another, or none), the other dialogs answered as
// expected.
class TShowcaseDialogs : public TTestDialogService {
public:
    bool Recording = false;
    QStringList Recorded;

    void ShowError(const QString& ACaption, const QString& AMessage, const QStringList& AContext) override
    {
        if (Recording)
            Recorded << ACaption + QStringLiteral(": ") + AMessage;
        else
            TTestDialogService::ShowError(ACaption, AMessage, AContext);
    }
    int ExecModal(QDialog* ADialog) override
    {
        // A form nobody expects (there is no expectation left) is recorded and cancelled too.
        if (Recording && ADialog && ADialog->objectName() != QLatin1String("ErrorShowWindow") && Pending() == 0) {
            Recorded << QStringLiteral("modal: ") + ADialog->objectName();
            return mrCancel;
        }
        if (!Recording || !ADialog || ADialog->objectName() != QLatin1String("ErrorShowWindow"))
            return TTestDialogService::ExecModal(ADialog);
        QString text;
        for (const QLabel* label : ADialog->findChildren<QLabel*>())
            text += label->text() + QLatin1Char(' ');
        Recorded << text;
        return mrOk;
    }

protected:
    TModalResult DoMessageBox(const QString& ACaption, const QString& AText, TMsgDlgButtons AButtons, TMsgDlgType AType) override
    {
        if (!Recording)
            return TTestDialogService::DoMessageBox(ACaption, AText, AButtons, AType);
        Recorded << ACaption + QStringLiteral(": ") + AText;
        return mrOk;
    }
};

} // namespace

class TestShowcase : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestFolders> FFolders;
    std::unique_ptr<TShowcaseDialogs> FDialogs;
    TMainForm* FForm = nullptr;
    QString FCopy;

    QStringList Rows(const QString& ASql) const { return SqliteRows(FCopy + QStringLiteral("/data/orders.sqlite"), ASql); }

    TMainForm* Start()
    {
        ExpectLogin(*FDialogs, QStringLiteral("administrator"), QStringLiteral("admin"));
        return KvStartPlatformShown();
    }

    TKvWindow* ChooseFromMenu(const QString& AGroup, const QString& AItem) { return KvChooseFromMenu(FForm, AGroup, AItem); }

    TGridForm* OpenSuppliers()
    {
        return qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Поставщики")));
    }

    // The grid of a window's panel focused, on the row whose column ACaption shows AText.
    static TKvDBWeelGrid* OnRow(TKvDBGrid* APanel, const QString& ACaption, const QString& AText)
    {
        TKvDBWeelGrid* grid = FocusGrid(APanel);
        const int row = RowShowing(grid, ACaption, AText);
        if (row < 0)
            return nullptr;
        const int col = GridColumn(grid, ACaption);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, col)).center());
        Settle();
        return grid;
    }

private slots:
    // The copy is built once and kept aside; each test starts on a fresh copy of it in the same
    // place (the copy's files name their own paths).
    void initTestCase()
    {
        FFolders = std::make_unique<TTestFolders>();
        QString error;
        FCopy = KvBuildShowcaseCopy(*FFolders, kSource, &error);
        QVERIFY2(!FCopy.isEmpty(), qPrintable(error));
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), FCopy, FCopy + QStringLiteral(".kept")}), 0);
        KvPlatformLogin() = [](TKvUlvoApplication* app) { return KvDefaultLogin(app); };
    }

    void cleanupTestCase() { FFolders.reset(); }

    void init()
    {
        QVERIFY(QDir(FCopy).removeRecursively());
        QCOMPARE(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), FCopy + QStringLiteral(".kept"), FCopy}), 0);
        FDialogs = std::make_unique<TShowcaseDialogs>();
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
    }

    // Every item of the menu opens its kind of window; the units open by themselves at start-up,
    // the hidden items are not offered and the switched-off one cannot be chosen.
    void everyMenuItemOpensItsWindow()
    {
        FForm = Start();
        QVERIFY(FForm);
        QVERIFY(qobject_cast<TGridForm*>(FForm->FindWindow(61)));
        struct TItem {
            QString Group, Name;
            const QMetaObject* Kind;
        };
        const TItem items[] = {
            {QStringLiteral("Справочники"), QStringLiteral("Поставщики"), &TGridForm::staticMetaObject},
            {QStringLiteral("Справочники"), QStringLiteral("Клиенты"), &TGridForm::staticMetaObject},
            {QStringLiteral("Справочники"), QStringLiteral("Единицы измерения"), &TGridForm::staticMetaObject},
            {QStringLiteral("Документы"), QStringLiteral("Заказы"), &TMasterDetailForm::staticMetaObject},
            {QStringLiteral("Документы"), QStringLiteral("Заказы с выбором клиента"), &TMasterDetailForm::staticMetaObject},
            {QStringLiteral("Документы"), QStringLiteral("Заказы по датам"), &TGridForm::staticMetaObject},
            {QStringLiteral("Документы"), QStringLiteral("Цены по таймеру"), &TGridForm::staticMetaObject},
            {QStringLiteral("Анализ"), QStringLiteral("Продажи по датам"), &TChartForm::staticMetaObject},
            {QStringLiteral("Анализ"), QStringLiteral("Куб продаж"), &TCubeForm::staticMetaObject},
            {QStringLiteral("Анализ"), QStringLiteral("План закупок"), &TPlanForm::staticMetaObject},
        };
        for (const TItem& item : items) {
            if (item.Name == QStringLiteral("Заказы по датам"))
                FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [](QDialog* d) {
                    d->show();
                    return ClickOk(d);
                });
            TKvWindow* w = ChooseFromMenu(item.Group, item.Name);
            QVERIFY2(w, qPrintable(item.Name));
            QVERIFY2(w->metaObject()->inherits(item.Kind), qPrintable(item.Name + QStringLiteral(": ") + w->metaObject()->className()));
            FDialogs->VerifyAllUsed();
        }
        QCOMPARE(MenuAction(FForm->menuBar(), QStringLiteral("Документы"), QStringLiteral("Строки заказа")), nullptr);
        QCOMPARE(MenuAction(FForm->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Журнал изменений цен")), nullptr);
        QAction* archive = MenuAction(FForm->menuBar(), QStringLiteral("Документы"), QStringLiteral("Архив заказов"));
        QVERIFY(archive);
        QVERIFY(!archive->isEnabled());
    }

    // A new supplier: the card opens on its first page with the defaults of the switches (a kind
    // from DEFAULT in the open list, the box ticked, the discount and the rating, today's contract
    // date), the name typed, the mail on the second page reached by Ctrl+PageDown, the notes on the
    // third; OK keeps them all, with the key and the contract number counted and the mark AFTEROK
    // writes.
    void newSupplierTakesEverySwitch()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QStringList pages, shown;
        bool ticked = false, focusOnName = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            Settle();
            auto* tabs = d->findChild<QTabWidget*>();
            if (!tabs)
                return int(mrAbort);
            for (int i = 0; i < tabs->count(); ++i)
                pages << tabs->tabText(i);
            QLineEdit* name = FieldEdit(d, "NAME");
            focusOnName = name && QApplication::focusWidget() == name;
            auto* kind = d->findChild<QComboBox*>(QStringLiteral("edtKIND"));
            auto* active = d->findChild<QCheckBox*>(QStringLiteral("edtACTIVE"));
            if (!kind || !active || !name)
                return int(mrAbort);
            shown << kind->currentText() << FieldEdit(d, "DISCOUNT")->text() << FieldEdit(d, "RATING")->text()
                  << FieldEdit(d, "CONTRACT_DATE")->text();
            ticked = active->isChecked();
            TypeText(name, QStringLiteral("ООО «Новый поставщик»"));
            if (!TurnToPage(d, QStringLiteral("Связь")))
                return int(mrAbort);
            if (!TypeInto(d, "EMAIL", QStringLiteral("new@supplier.ru")))
                return int(mrAbort);
            if (!TurnToPage(d, QStringLiteral("Договор")))
                return int(mrAbort);
            auto* notes = d->findChild<QWidget*>(QStringLiteral("edtNOTES"));
            if (!notes)
                return int(mrAbort);
            notes->setFocus();
            TypeText(notes, QStringLiteral("Первая строка"));
            QTest::keyClick(notes, Qt::Key_Return);
            TypeText(notes, QStringLiteral("Вторая строка"));
            return ClickOk(d);
        });
        QTest::keyClick(grid, Qt::Key_Insert);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(pages, QStringList({QStringLiteral("Основное"), QStringLiteral("Связь"), QStringLiteral("Договор")}));
        QVERIFY(focusOnName);
        QCOMPARE(shown.value(0), QStringLiteral("Дилер"));
        QVERIFY2(shown.value(1).startsWith(QStringLiteral("5")), qPrintable(shown.join(QLatin1Char('|'))));
        QCOMPARE(shown.value(2), QStringLiteral("0"));
        QCOMPARE(shown.value(3), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        QVERIFY(ticked);
        QCOMPARE(Rows(QStringLiteral("SELECT ID || '|' || KIND || '|' || ACTIVE || '|' || CAST(DISCOUNT AS INTEGER) || '|' || "
                                     "RATING || '|' || CONTRACT_DATE || '|' || CONTRACT_NO || '|' || EMAIL || '|' || CHECKED "
                                     "FROM SUPPLIERS WHERE NAME = 'ООО «Новый поставщик»'")),
                 QStringList{QStringLiteral("5|Дилер|Да|5|0|%1|1|new@supplier.ru|Проверен")
                                 .arg(QDate::currentDate().toString(Qt::ISODate))});
        QCOMPARE(Rows(QStringLiteral("SELECT REPLACE(REPLACE(NOTES, char(13), ''), char(10), '/') FROM SUPPLIERS WHERE ID = 5")),
                 QStringList{QStringLiteral("Первая строка/Вторая строка")});
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Поставщик"),
                              QStringLiteral("ООО «Новый поставщик»")));
    }

    // A required field left empty keeps the card open with the field named; Escape then leaves
    // nothing behind.
    void requiredFieldKeepsTheCardOpen()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        bool stayed = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            FDialogs->ExpectMessage(QStringLiteral("Не указано поле: Поставщик"));
            ClickOk(d);
            stayed = d->isVisible();
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result() ? d->result() : int(mrCancel);
        });
        QTest::keyClick(grid, Qt::Key_Insert);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(stayed);
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")), QStringList{QStringLiteral("4")});
    }

    // The open list takes a kind typed in, the box ticked writes "Да", the date dialog's day goes
    // into the contract date, the calculator's result into the discount, and a time typed into the
    // date-and-time field is kept.
    void cardControlsWriteTheirValues()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = OnRow(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Поставщик"), QStringLiteral("ИП Орлов К. С."));
        QVERIFY(grid);
        QString calculated;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            auto* kind = d->findChild<QComboBox*>(QStringLiteral("edtKIND"));
            auto* active = d->findChild<QCheckBox*>(QStringLiteral("edtACTIVE"));
            if (!kind || !active || !kind->isEditable())
                return int(mrAbort);
            kind->setFocus();
            kind->lineEdit()->selectAll();
            TypeText(kind->lineEdit(), QStringLiteral("Агент"));
            QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(8, active->height() / 2));
            if (!TurnToPage(d, QStringLiteral("Договор")))
                return int(mrAbort);
            // The contract date from the date dialog: the day after the one shown, taken with Enter.
            TKvDBComboEdit* date = Chooser(d, "CONTRACT_DATE");
            if (!date)
                return int(mrAbort);
            FDialogs->ExpectModal(QStringLiteral("frmCalendar"), [](QDialog* c) {
                c->show();
                QApplication::setActiveWindow(c);
                auto* calendar = c->findChild<QCalendarWidget*>(QStringLiteral("Calendar"));
                if (!calendar)
                    return int(mrAbort);
                calendar->setFocus();
                QWidget* days = calendar->focusProxy() ? calendar->focusProxy() : static_cast<QWidget*>(calendar);
                QTest::keyClick(days, Qt::Key_Right);
                QTest::keyClick(days, Qt::Key_Return);
                return c->result();
            });
            QTest::mouseClick(date->Button(), Qt::LeftButton);
            Settle();
            TKvDBComboEdit* discount = Chooser(d, "DISCOUNT");
            if (!discount)
                return int(mrAbort);
            QTest::mouseClick(discount->Button(), Qt::LeftButton);
            Settle();
            auto* calc = discount->findChild<TfrmCalculator*>();
            if (!calc || !calc->isVisible())
                return int(mrAbort);
            for (const QChar c : QStringLiteral("12/4"))
                QTest::keyClick(calc, c.toLatin1());
            QTest::keyClick(calc, Qt::Key_Return);
            QTest::keyClick(calc, Qt::Key_Return);
            Settle();
            calculated = discount->DBEdit()->text();
            if (!TurnToPage(d, QStringLiteral("Связь")))
                return int(mrAbort);
            if (!TypeInto(d, "LAST_CALL", QStringLiteral("05.03.2025 14:45")))
                return int(mrAbort);
            return ClickOk(d);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(calculated.startsWith(QStringLiteral("3")), qPrintable(calculated));
        QCOMPARE(Rows(QStringLiteral("SELECT KIND || '|' || ACTIVE || '|' || CAST(DISCOUNT AS INTEGER) || '|' || LAST_CALL || '|' || "
                                     "CONTRACT_DATE FROM SUPPLIERS WHERE ID = 3")),
                 QStringList{QStringLiteral("Агент|Да|3|2025-03-05 14:45:00|2025-06-02")});
    }

    // The main goods are chosen from the reference in its choice window (the complex field's
    // button), and the reset button clears them; the city comes from the customers' window.
    void choosersTakeTheirValues()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = OnRow(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Поставщик"),
                                    QStringLiteral("АО «Пишущие принадлежности»"));
        QVERIFY(grid);
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            TKvDBComboEdit* goods = Chooser(d, "GOODSNAME");
            TKvDBComboEdit* city = Chooser(d, "CITY");
            if (!goods || !city)
                return int(mrAbort);
            FDialogs->ExpectModal(QStringLiteral("frmKvMetaSourceChoose"), [](QDialog* c) {
                c->show();
                auto* view = c->findChild<QTableView*>(QStringLiteral("grdView"));
                if (!view)
                    return int(mrAbort);
                for (int r = 0; r < view->model()->rowCount(); ++r)
                    for (int col = 0; col < view->model()->columnCount(); ++col)
                        if (view->model()->index(r, col).data().toString() == QStringLiteral("Калькулятор настольный")) {
                            // A double click on the entry takes it.
                            const QPoint at = view->visualRect(view->model()->index(r, col)).center();
                            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
                            return c->result();
                        }
                return int(mrAbort);
            });
            QTest::mouseClick(goods->Button(), Qt::LeftButton);
            Settle();
            FDialogs->ExpectModal(QStringLiteral("GridForm"), [](QDialog* c) {
                c->show();
                auto* pick = c->findChild<TGridForm*>();
                if (!pick)
                    return int(mrAbort);
                TKvDBWeelGrid* g = FocusGrid(KvChild<TKvDBGrid>(pick, "Component"));
                const int row = RowShowing(g, QStringLiteral("Город"), QStringLiteral("Псков"));
                if (row < 0)
                    return int(mrAbort);
                // A double click on the customer takes it.
                const QPoint at = g->visualRect(g->model()->index(row, GridColumn(g, QStringLiteral("Город")))).center();
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
                return c->result();
            });
            QTest::mouseClick(city->Button(), Qt::LeftButton);
            Settle();
            return ClickOk(d);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(Rows(QStringLiteral("SELECT GOODS_ID || '|' || CITY FROM SUPPLIERS WHERE ID = 2")),
                 QStringList{QStringLiteral("11|Псков")});
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Основной товар"),
                              QStringLiteral("Калькулятор настольный")));

        // The reset button of the goods clears them.
        grid = OnRow(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Поставщик"), QStringLiteral("АО «Пишущие принадлежности»"));
        QVERIFY(grid);
        bool resetShown = false;
        QString shownBefore, shownAfter;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            TKvDBComboEdit* goods = Chooser(d, "GOODSNAME");
            if (!goods)
                return int(mrAbort);
            resetShown = goods->ResetButton() && goods->ResetButton()->isVisible();
            if (!resetShown)
                return int(mrAbort);
            shownBefore = goods->DBEdit()->text();
            QTest::mouseClick(goods->ResetButton(), Qt::LeftButton);
            Settle();
            // The card shows what OK will write: no goods.
            shownAfter = goods->DBEdit()->text();
            return ClickOk(d);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(resetShown);
        QCOMPARE(shownBefore, QStringLiteral("Калькулятор настольный"));
        QCOMPARE(shownAfter, QString());
        QCOMPARE(Rows(QStringLiteral("SELECT COALESCE(GOODS_ID, 'нет') FROM SUPPLIERS WHERE ID = 2")), QStringList{QStringLiteral("нет")});
    }

    // Find (Ctrl+F) moves to the first supplier whose name holds the text, find again (F3) to
    // the next, and the many-buttons command (refresh, then find again) to the one after.
    void findAndFindAgain()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(0, GridColumn(grid, QStringLiteral("Поставщик"))));
        FDialogs->ExpectModal(QStringLiteral("frmLocateDlg"), [](QDialog* d) {
            auto* dlg = static_cast<TfrmLocateDlg*>(d);
            d->show();
            QApplication::setActiveWindow(d);
            auto* fields = KvChild<QComboBox>(dlg, "cbxFieldList");
            QLineEdit* text = KvChild<QComboBox>(dlg, "cbxSearchList")->lineEdit();
            const int name = fields->findText(QStringLiteral("Поставщик"));
            if (name < 0 || !text)
                return int(mrAbort);
            fields->setCurrentIndex(name);
            text->setFocus();
            TypeText(text, QStringLiteral("ООО"));
            QTest::keyClick(text, Qt::Key_Return);
            d->hide();
            return dlg->result() ? dlg->result() : int(mrOk);
        });
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("ООО «Бумажный двор»"));
        // The keyboard is the main window's again once the search dialog has gone.
        grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QVERIFY(QTest::qWaitForWindowActive(FForm));
        QTest::keyClick(grid, Qt::Key_F3);
        Settle();
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("ООО «Офис-Техника»"));
        // Ctrl+F3 refreshes and finds again from there: round to the first match.
        grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(0, GridColumn(grid, QStringLiteral("Поставщик"))));
        QTest::keyClick(grid, Qt::Key_F3, Qt::ControlModifier);
        Settle();
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("ООО «Бумажный двор»"));
    }

    // "Поиск с фильтрацией" (Ctrl+Shift+F) leaves the suppliers whose name holds the text.
    void findWithFiltering()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(0, GridColumn(grid, QStringLiteral("Поставщик"))));
        QString caption;
        FDialogs->ExpectModal(QStringLiteral("frmLocateDlg"), [&caption](QDialog* d) {
            auto* dlg = static_cast<TfrmLocateDlg*>(d);
            d->show();
            QApplication::setActiveWindow(d);
            caption = d->windowTitle();
            auto* fields = KvChild<QComboBox>(dlg, "cbxFieldList");
            QLineEdit* text = KvChild<QComboBox>(dlg, "cbxSearchList")->lineEdit();
            const int name = fields->findText(QStringLiteral("Поставщик"));
            if (name < 0 || !text)
                return int(mrAbort);
            fields->setCurrentIndex(name);
            text->setFocus();
            TypeText(text, QStringLiteral("ООО"));
            QTest::keyClick(text, Qt::Key_Return);
            d->hide();
            return dlg->result() ? dlg->result() : int(mrOk);
        });
        FDialogs->Recording = true;
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        Settle();
        FDialogs->Recording = false;
        FDialogs->VerifyAllUsed();
        QCOMPARE(caption, QStringLiteral("Поиск с фильтрацией"));
        qInfo("shown: %s", qPrintable(FDialogs->Recorded.join(QLatin1Char('|'))));
        QCOMPARE(ColumnTexts(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Поставщик")),
                 QStringList({QStringLiteral("ООО «Бумажный двор»"), QStringLiteral("ООО «Офис-Техника»")}));
    }

    // The filter by the current cell's value (Ctrl+K) leaves the suppliers of that kind; "Снять
    // фильтр" shows them all again; the named filter chosen from "Отбор" leaves the makers; the
    // sort drop-down orders by the city.
    void filtersAndSort()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        TKvDBWeelGrid* grid = OnRow(panel, QStringLiteral("Вид"), QStringLiteral("Дистрибьютор"));
        QVERIFY(grid);
        QTest::keyClick(grid, Qt::Key_K, Qt::ControlModifier);
        Settle();
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Вид")),
                 QStringList({QStringLiteral("Дистрибьютор"), QStringLiteral("Дистрибьютор")}));
        QToolButton* unfilter = ToolButton(panel, QStringLiteral("Снять фильтр"));
        QVERIFY(unfilter);
        QTest::mouseClick(unfilter, Qt::LeftButton);
        Settle();
        QCOMPARE(panel->DBGrid->model()->rowCount(), 4);

        QToolButton* named = ToolButton(panel, QStringLiteral("Отбор"));
        QVERIFY(named);
        PickFromNextPopup(QStringLiteral("Производители"));
        QTest::mouseClick(named, Qt::LeftButton, {}, QPoint(named->width() - 4, named->height() / 2));
        Settle();
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Поставщик")), QStringList{QStringLiteral("ООО «Бумажный двор»")});
        PickFromNextPopup(QStringLiteral("Без фильтра"));
        QTest::mouseClick(named, Qt::LeftButton, {}, QPoint(named->width() - 4, named->height() / 2));
        Settle();
        QCOMPARE(panel->DBGrid->model()->rowCount(), 4);

        QToolButton* sort = ToolButton(panel, QStringLiteral("Сортировка"));
        QVERIFY(sort);
        PickFromNextPopup(QStringLiteral("Город"));
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(sort->width() - 4, sort->height() / 2));
        Settle();
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Город")),
                 QStringList({QStringLiteral("Архангельск"), QStringLiteral("Казань"), QStringLiteral("Самара"),
                              QStringLiteral("Тверь")}));
    }

    // With a column moved by its header, the sort drop-down still sorts by the column chosen.
    void sortAfterAColumnIsMoved()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        TKvDBWeelGrid* grid = FocusGrid(panel);
        QHeaderView* header = grid->horizontalHeader();
        const int city = GridColumn(grid, QStringLiteral("Город"));
        const int name = GridColumn(grid, QStringLiteral("Поставщик"));
        QVERIFY(city >= 0 && name >= 0);
        // The city's title dragged to the left of the name's.
        const QPoint from(header->sectionViewportPosition(city) + header->sectionSize(city) / 2, header->height() / 2);
        const QPoint to(header->sectionViewportPosition(name) + 3, header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 10; ++i) {
            QMouseEvent move(QEvent::MouseMove, from + (to - from) * i / 10, header->viewport()->mapToGlobal(from + (to - from) * i / 10),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(header->viewport(), &move);
        }
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
        Settle();
        // The grid takes the moved column into its own order.
        QVERIFY2(GridColumn(grid, QStringLiteral("Город")) < GridColumn(grid, QStringLiteral("Поставщик")), "the column moved");
        QToolButton* sort = ToolButton(panel, QStringLiteral("Сортировка"));
        QVERIFY(sort);
        PickFromNextPopup(QStringLiteral("Город"));
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(sort->width() - 4, sort->height() / 2));
        Settle();
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Город")),
                 QStringList({QStringLiteral("Архангельск"), QStringLiteral("Казань"), QStringLiteral("Самара"),
                              QStringLiteral("Тверь")}));
    }

    // The default layout's colour rules paint the maker's row; Ctrl+O, pressed as soon as the
    // window has come up from the menu, shows them in the colour dialog.
    void colourRulesPaintTheRows()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        Settle();
        QStringList rules;
        FDialogs->ExpectModal(QStringLiteral("frmGridColor"), [&rules](QDialog* d) {
            auto* list = d->findChild<QListWidget*>(QStringLiteral("lbxRules"));
            if (list)
                for (int i = 0; i < list->count(); ++i)
                    rules << list->item(i)->text();
            return int(mrCancel);
        });
        QWidget* keyboard = QApplication::focusWidget();
        QVERIFY(keyboard);
        QTest::keyClick(keyboard, Qt::Key_O, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(rules, (QStringList{QStringLiteral("Вид"), QStringLiteral("Работает")}));
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        // Away from the maker's row: a focused row takes no rule's colours.
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Вид"), QStringLiteral("Дилер")), 1));
        Settle();
        const int row = RowShowing(grid, QStringLiteral("Вид"), QStringLiteral("Производитель"));
        QVERIFY(row >= 0);
        const QImage shot = KvShots::Grab(f);
        const QRect cell = grid->visualRect(grid->model()->index(row, GridColumn(grid, QStringLiteral("Город"))));
        const QPoint corner = grid->viewport()->mapTo(f, cell.topLeft() + QPoint(2, 2));
        QCOMPARE(shot.pixelColor(corner), QColor(0xFF, 0xFF, 0xCC));
    }

    // Marks (Ctrl+M, Ctrl+Shift+M for all) and the copies to the clipboard: a cell, the marked
    // rows, the whole table.
    void marksAndClipboard()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        TKvDBWeelGrid* grid = OnRow(panel, QStringLiteral("Город"), QStringLiteral("Тверь"));
        QVERIFY(grid);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        Settle();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Тверь"));
        grid = OnRow(panel, QStringLiteral("Поставщик"), QStringLiteral("АО «Пишущие принадлежности»"));
        QTest::keyClick(grid, Qt::Key_M, Qt::ControlModifier);
        grid = OnRow(panel, QStringLiteral("Поставщик"), QStringLiteral("ООО «Офис-Техника»"));
        QTest::keyClick(grid, Qt::Key_M, Qt::ControlModifier);
        Settle();
        QTest::keyClick(FocusGrid(panel), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        Settle();
        const QStringList marked = QGuiApplication::clipboard()->text().split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
        QCOMPARE(marked.size(), 2);
        QVERIFY(marked.value(0).contains(QStringLiteral("АО «Пишущие принадлежности»")));
        QVERIFY(marked.value(1).contains(QStringLiteral("ООО «Офис-Техника»")));
        QTest::keyClick(FocusGrid(panel), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        Settle();
        QCOMPARE(QGuiApplication::clipboard()->text().split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts).size(), 4);
    }

    // The field commands of the suppliers' contacts (a plain table, whose record the commands
    // read): mail and site to the desktop, the menu item the record names opened, a supplier
    // without a logo told so.
    void fieldCommands()
    {
        TTestShell shell;
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Контакты поставщиков")));
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QVERIFY(OnRow(panel, QStringLiteral("Поставщик"), QStringLiteral("ООО «Бумажный двор»")));
        for (const QString& caption : {QStringLiteral("Написать письмо"), QStringLiteral("Открыть сайт")}) {
            QToolButton* button = ToolButton(panel, caption);
            QVERIFY2(button, qPrintable(caption));
            QTest::mouseClick(button, Qt::LeftButton);
            Settle();
        }
        QCOMPARE(shell.Calls, QStringList({QStringLiteral("url: mailto:sales@bumdvor.ru"), QStringLiteral("url: https://bumdvor.ru")}));
        FDialogs->ExpectMessage(QStringLiteral("Не указан путь к файлу."));
        QTest::keyClick(FocusGrid(panel), Qt::Key_3, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QTest::keyClick(FocusGrid(panel), Qt::Key_4, Qt::ControlModifier);
        Settle();
        QVERIFY(qobject_cast<TGridForm*>(FForm->FindWindow(1)));
    }

    // The drill-down button opens the price log of the supplier's main goods, captioned with them.
    void drillDownToThePriceLog()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QVERIFY(OnRow(panel, QStringLiteral("Поставщик"), QStringLiteral("ООО «Бумажный двор»")));
        QToolButton* prices = ToolButton(panel, QStringLiteral("Цены товара"));
        QVERIFY(prices);
        QTest::mouseClick(prices, Qt::LeftButton);
        Settle();
        auto* log = qobject_cast<TGridForm*>(FForm->FindWindow(67));
        QVERIFY(log);
        QCOMPARE(log->Caption(), QStringLiteral("Справочники - Цены товара: Бумага А4, 500 листов"));
        QCOMPARE(KvChild<TKvDBGrid>(log, "Component")->DBGrid->model()->rowCount(), 2);
    }

    // "Сохранить вид" asks first (its button is of the asking kind): refused nothing is written,
    // agreed the user's copy of the layout is.
    void askingButton()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QToolButton* save = ToolButton(panel, QStringLiteral("Сохранить вид"));
        QVERIFY(save);
        const QString copy = gUlvoApp->AppLocalDir() + QStringLiteral("parameters/suppliers.ini");
        QFile::remove(copy);
        FDialogs->ExpectMessage(QStringLiteral("Сохранить вид?"), mrNo);
        QTest::mouseClick(save, Qt::LeftButton);
        Settle();
        QVERIFY(!QFile::exists(copy));
        FDialogs->ExpectMessage(QStringLiteral("Сохранить вид?"), mrYes);
        QTest::mouseClick(save, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(TKvIniFile(copy).SectionExists(QStringLiteral("COMPONENT")));
    }

    // A copy of the current supplier (Shift+Ins) takes its values but a key of its own, and the
    // DEFAULT values of a new record (the kind) over the copied ones; Ctrl+Del deletes it after
    // the question.
    void copyAndDelete()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        TKvDBWeelGrid* grid = OnRow(panel, QStringLiteral("Поставщик"), QStringLiteral("ООО «Офис-Техника»"));
        QVERIFY(grid);
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [](QDialog* d) {
            d->show();
            return TypeInto(d, "NAME", QStringLiteral("ООО «Офис-Техника 2»")) ? ClickOk(d) : int(mrAbort);
        });
        QTest::keyClick(grid, Qt::Key_Insert, Qt::ShiftModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(Rows(QStringLiteral("SELECT ID || '|' || KIND || '|' || CITY || '|' || GOODS_ID FROM SUPPLIERS "
                                     "WHERE NAME = 'ООО «Офис-Техника 2»'")),
                 QStringList{QStringLiteral("5|Дилер|Самара|11")});
        grid = OnRow(panel, QStringLiteral("Поставщик"), QStringLiteral("ООО «Офис-Техника 2»"));
        QVERIFY(grid);
        FDialogs->ExpectMessage(QStringLiteral("Удалить запись?"), mrOk);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        Settle();
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")), QStringList{QStringLiteral("4")});
        QCOMPARE(RowShowing(panel->DBGrid, QStringLiteral("Поставщик"), QStringLiteral("ООО «Офис-Техника 2»")), -1);
    }

    // With the makers shown, by the user filter or by the named filter, a new supplier of another
    // kind is refused: the card stays open with the filter's message.
    void newRecordCheckedAgainstTheFilter_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("user filter") << false;
        QTest::newRow("named filter") << true;
    }
    void newRecordCheckedAgainstTheFilter()
    {
        QFETCH(bool, named);
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        if (named) {
            QToolButton* choice = ToolButton(panel, QStringLiteral("Отбор"));
            QVERIFY(choice);
            PickFromNextPopup(QStringLiteral("Производители"));
            QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(choice->width() - 4, choice->height() / 2));
            Settle();
        } else {
            FDialogs->ExpectModal(QStringLiteral("frmKvMetaFilter"), [](QDialog* d) {
                d->show();
                bool typed = false;
                for (TKvFilterCell* c : d->findChildren<TKvFilterCell*>())
                    if (c->Caption() == QStringLiteral("Вид")) {
                        QLineEdit* e = c->ComboEdit()->DBEdit();
                        e->setFocus();
                        TypeText(e, QStringLiteral("Производитель"));
                        typed = true;
                    }
                return typed ? ClickOk(d) : int(mrAbort);
            });
            QTest::keyClick(FocusGrid(panel), Qt::Key_L, Qt::ControlModifier);
            Settle();
            FDialogs->VerifyAllUsed();
        }
        QCOMPARE(panel->DBGrid->model()->rowCount(), 1);
        bool stayed = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            if (!TypeInto(d, "NAME", QStringLiteral("ИП Вне отбора")))
                return int(mrAbort);
            FDialogs->Recording = true;
            ClickOk(d);
            FDialogs->Recording = false;
            stayed = d->isVisible();
            if (stayed)
                QTest::keyClick(d, Qt::Key_Escape);
            return d->result() ? d->result() : int(mrCancel);
        });
        QTest::keyClick(FocusGrid(panel), Qt::Key_Insert);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(stayed && FDialogs->Recorded.join(QLatin1Char(' ')).contains(QStringLiteral("Не выполняется условие фильтрации")),
                 qPrintable(FDialogs->Recorded.join(QLatin1Char('|'))));
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS WHERE NAME = 'ИП Вне отбора'")), QStringList{QStringLiteral("0")});
    }

    // The units, a plain table: a new unit asks the question of its factor on OK; No keeps the
    // factor typed, Yes writes the one of the question; the grid goes to the last row.
    void unitsAskTheirQuestion()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TGridForm*>(FForm->FindWindow(61));
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        struct TCase {
            QString Code, Name, Factor;
            TModalResult Answer;
            QString Kept;
        };
        const TCase cases[] = {
            {QStringLiteral("кор"), QStringLiteral("Коробка"), QStringLiteral("24"), mrNo, QStringLiteral("24")},
            {QStringLiteral("пар"), QStringLiteral("Пара"), QStringLiteral("2"), mrYes, QStringLiteral("1")},
        };
        for (const TCase& c : cases) {
            FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
                d->show();
                FDialogs->ExpectMessage(QStringLiteral("Считать единицу штучной (коэффициент 1)?"), c.Answer);
                return TypeInto(d, "CODE", c.Code) && TypeInto(d, "NAME", c.Name) && TypeInto(d, "FACTOR", c.Factor)
                           ? ClickOk(d)
                           : int(mrAbort);
            });
            QTest::keyClick(FocusGrid(panel), Qt::Key_Insert);
            Settle();
            FDialogs->VerifyAllUsed();
            QCOMPARE(Rows(QStringLiteral("SELECT NAME || '|' || FACTOR FROM UNITS WHERE CODE = '%1'").arg(c.Code)),
                     QStringList{c.Name + QLatin1Char('|') + c.Kept});
            QCOMPARE(panel->DBGrid->currentIndex().row(), panel->DBGrid->model()->rowCount() - 1);
        }
    }

    // The orders whose customer is chosen from the reference: the choice window of the complex
    // field sets the customer's code, the script button numbers the order, and the grids change
    // their arrangement.
    void orderCustomerFromTheChoiceWindow()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы с выбором клиента")));
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QString number;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            TKvDBComboEdit* customer = Chooser(d, "CUSTOMERSNAME");
            TKvDBComboEdit* num = Chooser(d, "NUM");
            if (!customer || !num)
                return int(mrAbort);
            QTest::mouseClick(num->Button(), Qt::LeftButton);
            Settle();
            number = num->DBEdit()->text();
            FDialogs->ExpectModal(QStringLiteral("frmKvMetaSourceChoose"), [](QDialog* c) {
                c->show();
                auto* view = c->findChild<QTableView*>(QStringLiteral("grdView"));
                if (!view)
                    return int(mrAbort);
                for (int r = 0; r < view->model()->rowCount(); ++r)
                    for (int col = 0; col < view->model()->columnCount(); ++col)
                        if (view->model()->index(r, col).data().toString() == QStringLiteral("Школа № 17")) {
                            // A double click on the entry takes it.
                            const QPoint at = view->visualRect(view->model()->index(r, col)).center();
                            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
                            return c->result();
                        }
                return int(mrAbort);
            });
            QTest::mouseClick(customer->Button(), Qt::LeftButton);
            Settle();
            return ClickOk(d);
        });
        QTest::keyClick(FocusGrid(panel), Qt::Key_Insert);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(number, QStringLiteral("З-400"));
        QCOMPARE(Rows(QStringLiteral("SELECT NUM || '|' || CUSTOMER_ID || '|' || STATE || '|' || ORDER_DATE FROM ORDERS WHERE ID = 400")),
                 QStringList{QStringLiteral("З-400|5|Новый|%1").arg(QDate::currentDate().toString(Qt::ISODate))});
        const TKvMDUGridsLayout before = f->GridsLayout();
        QTest::keyClick(FocusGrid(panel), Qt::Key_T, Qt::ControlModifier);
        Settle();
        QVERIFY(f->GridsLayout() != before);
    }

    // With "Поиск с вводом в поле выбора" switched on in the interface settings, typing the
    // customer's name in the complex field opens the list of matches; the one taken is kept.
    void fastChooseTakesTheCustomer()
    {
        FForm = Start();
        QVERIFY(FForm);
        FDialogs->ExpectModal(QStringLiteral("frmUserProfile"), [](QDialog* d) {
            d->show();
            auto* box = d->findChild<QCheckBox*>(QStringLiteral("chkFastChoose"));
            if (!box || box->isChecked())
                return int(mrAbort);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            return box->isChecked() ? ClickOk(d) : int(mrAbort);
        });
        QAction* settings = MenuAction(FForm->menuBar(), QStringLiteral("Сервис"), QStringLiteral("Настройка интерфейса"));
        QVERIFY(settings);
        settings->trigger();
        Settle();
        FDialogs->VerifyAllUsed();
        auto* f = qobject_cast<TMasterDetailForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы с выбором клиента")));
        QVERIFY(f);
        TKvDBWeelGrid* grid = OnRow(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Номер"), QStringLiteral("З-0002"));
        QVERIFY(grid);
        QString shown;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            TKvDBComboEdit* customer = Chooser(d, "CUSTOMERSNAME");
            if (!customer)
                return int(mrAbort);
            customer->DBEdit()->setFocus();
            TypeText(customer->DBEdit(), QStringLiteral("Ш"));
            Settle();
            TKvDropList* list = customer->DropList();
            if (!list->isVisible())
                return int(mrAbort);
            TypeText(list->lineEdit() ? static_cast<QWidget*>(list->lineEdit()) : list, QStringLiteral("кол"));
            QTest::keyClick(list, Qt::Key_Return, Qt::AltModifier);
            Settle();
            shown = customer->DBEdit()->text();
            return ClickOk(d);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(shown, QStringLiteral("Школа № 17"));
        QCOMPARE(Rows(QStringLiteral("SELECT CUSTOMER_ID FROM ORDERS WHERE NUM = 'З-0002'")), QStringList{QStringLiteral("5")});
    }

    // The closed look-up list of the demo's orders: the order's customer comes first by name, so Up
    // keeps it; Down shows the next one, and the order keeps the one shown.
    void closedLookUpListTakesTheKey()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы")));
        QVERIFY(f);
        TKvDBWeelGrid* grid = OnRow(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Номер"), QStringLiteral("З-0002"));
        QVERIFY(grid);
        QString shown;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            auto* customer = d->findChild<QComboBox*>(QStringLiteral("edtCUSTOMERSNAME"));
            if (!customer)
                return int(mrAbort);
            customer->setFocus();
            QTest::keyClick(customer, Qt::Key_Up);
            Settle();
            if (customer->currentText() != QStringLiteral("АО «Уральские мастерские»"))
                return int(mrAbort);
            QTest::keyClick(customer, Qt::Key_Down);
            Settle();
            if (customer->view()->isVisible())
                return int(mrAbort);
            shown = customer->currentText();
            return ClickOk(d);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(!shown.isEmpty());
        QVERIFY(shown != QStringLiteral("АО «Уральские мастерские»"));
        QCOMPARE(Rows(QStringLiteral("SELECT C.NAME FROM ORDERS O JOIN CUSTOMERS C ON C.ID = O.CUSTOMER_ID WHERE O.NUM = 'З-0002'")),
                 QStringList{shown});
    }

    // The orders by dates ask for their period and the least number of lines in the parameter
    // dialog; Enter on an order opens its lines; the user filter by a date leaves that day's order.
    void queryWindowWithItsParameters()
    {
        FForm = Start();
        QVERIFY(FForm);
        QStringList labels;
        FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [&labels](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            QList<QFrame*> cells;
            for (QFrame* cell : d->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^Cell\\d+$"))))
                cells << cell;
            QLineEdit* from = nullptr;
            QLineEdit* to = nullptr;
            QSpinBox* counter = nullptr;
            for (QFrame* cell : cells) {
                auto* label = cell->findChild<QLabel*>(QStringLiteral("Label"));
                const QString text = label ? label->text() : QString();
                labels << text;
                QWidget* date = cell->findChild<QWidget*>(QStringLiteral("Date"));
                if (text == QStringLiteral("С") && date && date->isVisibleTo(cell))
                    from = date->findChild<QLineEdit*>();
                if (text == QStringLiteral("ПО") && date && date->isVisibleTo(cell))
                    to = date->findChild<QLineEdit*>();
                if (text == QStringLiteral("СТРОК"))
                    counter = cell->findChild<QSpinBox*>();
            }
            if (!from || !to || !counter)
                return int(mrAbort);
            for (auto [edit, value] : {std::pair{from, QStringLiteral("01.02.2025")}, std::pair{to, QStringLiteral("28.02.2025")}}) {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                TypeText(edit, value);
            }
            counter->setFocus();
            QTest::keyClick(counter, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(counter, QStringLiteral("3"));
            return ClickOk(d);
        });
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы по датам")));
        QVERIFY(f);
        FDialogs->VerifyAllUsed();
        QCOMPARE(labels.size(), 10);
        QCOMPARE(f->Caption(), QStringLiteral("Документы - Заказы по датам: с 01.02.2025 по 28.02.2025"));
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Номер")), QStringList{QStringLiteral("З-0002")});

        // Enter: the order's lines.
        TKvDBWeelGrid* grid = OnRow(panel, QStringLiteral("Номер"), QStringLiteral("З-0002"));
        QVERIFY(grid);
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        auto* lines = qobject_cast<TGridForm*>(FForm->FindWindow(64));
        QVERIFY(lines);
        QVERIFY2(lines->Caption().endsWith(QStringLiteral("З-0002")), qPrintable(lines->Caption()));
        QCOMPARE(KvChild<TKvDBGrid>(lines, "Component")->DBGrid->model()->rowCount(), 3);
    }

    // The user filter of the query window by a date: the order of that day stays.
    void userFilterByADate()
    {
        FForm = Start();
        QVERIFY(FForm);
        FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [](QDialog* d) {
            d->show();
            return ClickOk(d);
        });
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы по датам")));
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QCOMPARE(panel->DBGrid->model()->rowCount(), 10);
        FDialogs->ExpectModal(QStringLiteral("frmKvMetaFilter"), [](QDialog* d) {
            d->show();
            bool typed = false;
            for (TKvFilterCell* c : d->findChildren<TKvFilterCell*>())
                if (c->Caption() == QStringLiteral("Дата")) {
                    QLineEdit* e = c->ComboEdit()->DBEdit();
                    e->setFocus();
                    TypeText(e, QStringLiteral("11.02.2025"));
                    typed = true;
                }
            return typed ? ClickOk(d) : int(mrAbort);
        });
        QTest::keyClick(FocusGrid(panel), Qt::Key_L, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Номер")), QStringList{QStringLiteral("З-0002")});
    }

    // The button timer presses "Обновить" by itself: a price added meanwhile shows. The window's
    // AUTO button was pressed once at its opening.
    void timerRefreshesThePrices()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Цены по таймеру")));
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QCOMPARE(panel->DBGrid->model()->rowCount(), 14);
        // Its AUTO button went to the oldest prices when the window opened.
        QCOMPARE(panel->DBGrid->currentIndex().row(), 13);
        SqliteExec(FCopy + QStringLiteral("/data/orders.sqlite"), QStringLiteral("INSERT INTO PRICES VALUES (15, 5, '2025-12-01', 13.50)"));
        QTRY_COMPARE_WITH_TIMEOUT(KvChild<TKvDBGrid>(f, "Component")->DBGrid->model()->rowCount(), 15, 30000);
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Действует с"), QStringLiteral("01.12.2025")));
    }

    // The lower panel (Ctrl+P) shows the current supplier's notes, and the logo of a supplier whose
    // logo file is there; Ctrl+End and Ctrl+Home go to the last and the first supplier.
    void lowerPanelAndMoves()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        TKvDBWeelGrid* grid = OnRow(panel, QStringLiteral("Поставщик"), QStringLiteral("ООО «Бумажный двор»"));
        QVERIFY(grid);
        QTest::keyClick(grid, Qt::Key_P, Qt::ControlModifier);
        Settle();
        QVERIFY(panel->FastPanel() && panel->FastPanel()->isVisible());
        QStringList texts;
        for (QPlainTextEdit* e : panel->FastPanel()->findChildren<QPlainTextEdit*>())
            texts << e->toPlainText();
        for (QTextEdit* e : panel->FastPanel()->findChildren<QTextEdit*>())
            texts << e->toPlainText();
        QVERIFY2(texts.contains(QStringLiteral("Поставляет бумагу А4 и А3.")), qPrintable(texts.join(QLatin1Char('|'))));
        auto* logo = panel->FastPanel()->findChild<QLabel*>(QStringLiteral("Fast_LOGO"));
        QVERIFY(logo);
        QVERIFY(!logo->isVisible()); // no logo file named
        QTest::keyClick(FocusGrid(panel), Qt::Key_End, Qt::ControlModifier);
        Settle();
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("ООО «Офис-Техника»"));
        QVERIFY(logo->isVisible());
        QVERIFY(!logo->pixmap().isNull());
        QTest::keyClick(FocusGrid(panel), Qt::Key_Home, Qt::ControlModifier);
        Settle();
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("АО «Пишущие принадлежности»"));
    }

    // The orders' drill-down buttons open the sales chart and the sales cube.
    void chartAndCubeFromTheOrders()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы с выбором клиента")));
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QVERIFY(OnRow(panel, QStringLiteral("Номер"), QStringLiteral("З-0004")));
        QToolButton* chart = ToolButton(panel, QStringLiteral("Продажи клиента"));
        QToolButton* cube = ToolButton(panel, QStringLiteral("Куб продаж"));
        QVERIFY(chart && cube);
        QTest::mouseClick(chart, Qt::LeftButton);
        Settle();
        QVERIFY(qobject_cast<TChartForm*>(FForm->FindWindow(20)));
        f->BringToFront();
        Settle();
        QTest::mouseClick(cube, Qt::LeftButton);
        Settle();
        QVERIFY(qobject_cast<TCubeForm*>(FForm->FindWindow(21)));
    }

    // Enter in a pick window takes the record there, as the double click does, although the
    // picked window's "Изменить" carries Enter as its hot key; Escape leaves the field as it was.
    void enterTakesThePickedRecord_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("city");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << QStringLiteral("Псков");
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << QStringLiteral("Псков");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << QStringLiteral("Тверь");
    }

    void enterTakesThePickedRecord()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, city);
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = OnRow(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Поставщик"), QStringLiteral("ИП Орлов К. С."));
        QVERIFY(grid);
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            TKvDBComboEdit* cityEdit = Chooser(d, "CITY");
            if (!cityEdit)
                return int(mrAbort);
            FDialogs->ExpectModal(QStringLiteral("GridForm"), [&](QDialog* c) {
                c->show();
                QApplication::setActiveWindow(c);
                auto* pick = c->findChild<TGridForm*>();
                TKvDBWeelGrid* g = pick ? OnRow(KvChild<TKvDBGrid>(pick, "Component"), QStringLiteral("Город"), QStringLiteral("Псков")) : nullptr;
                if (!g)
                    return int(mrAbort);
                FDialogs->Recording = true;
                QTest::keyClick(g, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                FDialogs->Recording = false;
                return c->result();
            });
            QTest::mouseClick(cityEdit->Button(), Qt::LeftButton);
            Settle();
            return ClickOk(d);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        // The key opened nothing of the picked window's own.
        QCOMPARE(FDialogs->Recorded, QStringList());
        QCOMPARE(Rows(QStringLiteral("SELECT CITY FROM SUPPLIERS WHERE ID = 3")), QStringList{city});
    }
};

QTEST_MAIN(TestShowcase)
#include "tst_showcase.moc"
