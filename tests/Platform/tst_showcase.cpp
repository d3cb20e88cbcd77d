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
#include "data/MenuFixture.h"
#include "Platform/ChartForm.h"
#include "Platform/KvButtonConfigDescription.h"
#include "cube/KvDBChart.h"
#include "framework/core/Published.h"
#include "Platform/CustomWindowForm.h"
#include "Platform/CubeForm.h"
#include "Platform/GridForm.h"
#include "Platform/MasterDetailForm.h"
#include "Platform/PlanForm.h"
#include "Platform/KvBrainGrid.h"
#include "Platform/KvBrainTree.h"
#include "Platform/KvDBPlanGrid.h"
#include "Platform/KvPlatformSecurity.h"
#include "Common/UlvoSecurityMSAccess.h"
#include "foundation/KvPasswordHash.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvButtonsTimer.h"
#include "ErrorWindowText.h"
#include "foundation/controls/KvComboEdit.h"
#include "data/KvDBEditDlg.h"
#include "data/KvMetaSource.h"
#include "data/KvMetaFilter.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "foundation/search/TsSearch.h"
#include "framework/testsupport/ScreenShots.h"
#include "framework/testsupport/TestShell.h"
#include "reports/KvDBGrid.h"

#include <QCalendarWidget>
#include <QChart>
#include <QFileInfo>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleOptionMenuItem>
#include <QTabBar>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QScrollBar>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

const QString kSource = QStringLiteral(KV_SOURCE_DIR);

// Picks the entry ACaption of the drop-down menu that the next blocking popup shows.
// The texts of the entries a menu paints (caption, a tab and the hot key), as the style is asked
// to draw them.
class TMenuTexts : public QProxyStyle {
public:
    QStringList Texts;
    void drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                     const QWidget* AWidget) const override
    {
        if (AElement == CE_MenuItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(AOption))
                const_cast<TMenuTexts*>(this)->Texts << item->text;
        QProxyStyle::drawControl(AElement, AOption, APainter, AWidget);
    }
};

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

// Opens the component editor ACaption from the drop-down list of the button editor's "Настроить
// компонент", with the mouse on the tool button's arrow.
void PickComponentEditor(QWidget* AEditor, const QString& ACaption)
{
    // The window maximized, so that the editor's tool bar shows all its buttons.
    for (QWidget* w = AEditor; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
            frame->showMaximized();
            Settle();
        }
    QToolButton* button = nullptr;
    for (QToolButton* b : AEditor->findChildren<QToolButton*>(QStringLiteral("ComponentsToolButton")))
        if (b->menu())
            button = b;
    QVERIFY2(button, qPrintable(QStringLiteral("%1 tool buttons, bar %2 wide")
                                    .arg(AEditor->findChildren<QToolButton*>(QStringLiteral("ComponentsToolButton")).size())
                                    .arg(AEditor->width())));
    PickFromNextPopup(ACaption);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
    Settle();
}

// Chooses AItem of the main menu's group AGroup from the keyboard, as the user does without the
// mouse: Alt pressed and let go where the keyboard is, Right along the menu bar to the group,
// Down to open it and along its items, Enter. False when the keys never reach the item.
bool ChooseByKeys(TMainForm* AForm, const QString& AGroup, const QString& AItem)
{
    QMenuBar* bar = AForm->menuBar();
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != AForm)
        focus = AForm;
    QTest::keyPress(focus, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(focus, Qt::Key_Alt);
    for (int i = 0; i < bar->actions().size() && (!bar->activeAction() || bar->activeAction()->text() != AGroup); ++i)
        QTest::keyClick(bar, Qt::Key_Right);
    QAction* group = bar->activeAction();
    if (!group || group->text() != AGroup || !group->menu())
        return false;
    QMenu* menu = group->menu();
    QTest::keyClick(bar, Qt::Key_Down);
    Settle();
    if (!menu->isVisible())
        return false;
    for (int i = 0; i < menu->actions().size() && (!menu->activeAction() || menu->activeAction()->text() != AItem); ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    if (!menu->activeAction() || menu->activeAction()->text() != AItem) {
        menu->close();
        return false;
    }
    QTest::keyClick(menu, Qt::Key_Return);
    Settle();
    return true;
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

// The page of the edit dialog captioned ACaption made current by a click on its tab.
bool ClickPage(QDialog* ADialog, const QString& ACaption)
{
    auto* pages = ADialog->findChild<QTabWidget*>();
    QTabBar* bar = pages ? pages->tabBar() : nullptr;
    if (!bar)
        return false;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == ACaption)
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
    Settle();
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
    // The journal of the price list's scripts.
    QStringList Journal(const QString& ASql) const
    {
        return SqliteRows(FCopy + QStringLiteral("/data/log/journal.sqlite"), ASql);
    }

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

    // A pick window shown as the modal AModal: a double click on the row whose column ACaption
    // shows AText takes it. The modal's result, mrAbort when there is no such row.
    static int PickByDoubleClick(QDialog* AModal, const QString& ACaption, const QString& AText)
    {
        AModal->show();
        auto* pick = AModal->findChild<TGridForm*>();
        if (!pick)
            return int(mrAbort);
        TKvDBWeelGrid* g = FocusGrid(KvChild<TKvDBGrid>(pick, "Component"));
        const int row = RowShowing(g, ACaption, AText);
        if (row < 0)
            return int(mrAbort);
        const QPoint at = g->visualRect(g->model()->index(row, GridColumn(g, ACaption))).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        return AModal->result();
    }

    // "Поиск с вводом в поле выбора" ticked in "Настройка интерфейса" and accepted with OK.
    bool SwitchOnFastChoose()
    {
        FDialogs->ExpectModal(QStringLiteral("frmUserProfile"), [](QDialog* d) {
            d->show();
            auto* box = d->findChild<QCheckBox*>(QStringLiteral("chkFastChoose"));
            if (!box || box->isChecked())
                return int(mrAbort);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            return box->isChecked() ? ClickOk(d) : int(mrAbort);
        });
        QAction* settings = MenuAction(FForm->menuBar(), QStringLiteral("Сервис"), QStringLiteral("Настройка интерфейса"));
        if (!settings)
            return false;
        settings->trigger();
        Settle();
        return FDialogs->Pending() == 0;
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
            {QStringLiteral("Справочники"), QStringLiteral("Прайс-лист"), &TGridForm::staticMetaObject},
            {QStringLiteral("Справочники"), QStringLiteral("Цены от 100 руб."), &TGridForm::staticMetaObject},
            {QStringLiteral("Документы"), QStringLiteral("Заказы"), &TMasterDetailForm::staticMetaObject},
            {QStringLiteral("Документы"), QStringLiteral("Заказы с выбором клиента"), &TMasterDetailForm::staticMetaObject},
            {QStringLiteral("Документы"), QStringLiteral("Заказы по датам"), &TGridForm::staticMetaObject},
            {QStringLiteral("Документы"), QStringLiteral("Цены по таймеру"), &TGridForm::staticMetaObject},
            {QStringLiteral("Анализ"), QStringLiteral("Продажи по датам"), &TChartForm::staticMetaObject},
            {QStringLiteral("Анализ"), QStringLiteral("Скидки поставщиков"), &TChartForm::staticMetaObject},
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

    // The demo's users log in to the showcase and get the rows their roles allow: a row switched
    // off stays shown and cannot be chosen, a group without a row of theirs is not shown.
    void menuOfTheDemoUsers_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("manager") << QStringLiteral("manager")
                                 << QStringList{QStringLiteral("Справочники: Клиенты, -"),
                                                QStringLiteral("Документы: Заказы, !Архив заказов"),
                                                QStringLiteral("Анализ: Продажи по датам, Куб продаж"),
                                                QStringLiteral("Сервис: Рабочий период, Настройка интерфейса, Регион работы"),
                                                QStringLiteral("Окна: Каскадом, Горизонтально, Вертикально, Закрыть все"),
                                                QStringLiteral("Справка: Руководство, О программе, -, Выход")};
        QTest::newRow("viewer") << QStringLiteral("viewer")
                                << QStringList{QStringLiteral("Справочники: Клиенты"),
                                               QStringLiteral("Сервис: Рабочий период, Настройка интерфейса"),
                                               QStringLiteral("Окна: Закрыть все"),
                                               QStringLiteral("Справка: О программе, Выход")};
    }
    void menuOfTheDemoUsers()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, menu);
        ExpectLogin(*FDialogs, user, user);
        FForm = KvStartPlatformShown();
        QVERIFY(FForm);
        QCOMPARE(MenuCaptions(FForm->menuBar()), menu);
        // The units open at the start only for who may open them.
        QVERIFY(FForm->MdiChildren().isEmpty());
    }

    // A role given only the two "Удалить" of "Заказы с выбором клиента": the lines' timer, set to
    // "Обновить строки", which the role took away, presses nothing and says nothing however often
    // it ticks; the two buttons the role gives are the window's buttons.
    void timerOfAButtonTheRoleTookAway()
    {
        try {
            TMSAccessSecurityAdapter store;
            store.SetRemotePath(FCopy + QStringLiteral("/config/"));
            store.Connect(true);
            const int role = store.AddRole(QStringLiteral("Удаление заказов"));
            store.GrantWindowUsageToRole(62, role);
            store.GrantButtonUsageToRole(62, 3, role);
            store.GrantButtonUsageToRole(62, 1000023, role);
            const int user = store.AddUser(QStringLiteral("deleter"), true, KvPasswordHash::Hash(QStringLiteral("deleter"), 10));
            store.GrantRoleToUser(role, user);
            store.Disconnect();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        {
            // The lines' timer ticks often, so that the test sees many ticks.
            TKvIniFile ini(FCopy + QStringLiteral("/config/parameters/orders_choose.ini"));
            QCOMPARE(ini.ReadInteger(QStringLiteral("KV_TIMER_DETAIL"), QStringLiteral("KVTIMER_TIMERBUTTON"), -1), 44);
            ini.WriteInteger(QStringLiteral("KV_TIMER_DETAIL"), QStringLiteral("KVTIMER_INTERVAL"), 100);
            ini.UpdateFile();
        }
        ExpectLogin(*FDialogs, QStringLiteral("deleter"), QStringLiteral("deleter"));
        FForm = KvStartPlatformShown();
        QVERIFY(FForm);
        FDialogs->Recording = true;
        auto* f = qobject_cast<TMasterDetailForm*>(
            ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы с выбором клиента")));
        QVERIFY(f);
        for (const char* grid : {"Component", "DetailDataView"}) {
            QStringList captions;
            const TKvBill& bill = f->findChild<TKvDBGrid*>(QString::fromLatin1(grid))->Bill;
            for (int i = 0; i < bill.Count(); ++i)
                captions << bill.Items(i)->Caption;
            QCOMPARE(captions, QStringList{QStringLiteral("Удалить")});
        }
        TKvButtonsTimer* lines = nullptr;
        for (TKvButtonsTimer* t : f->findChildren<TKvButtonsTimer*>())
            if (t->TimerButton() == 44)
                lines = t;
        QVERIFY(lines && lines->Timer()->isActive());
        QSignalSpy ticks(lines->Timer(), &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 5, 30000);
        Settle();
        QCOMPARE(FDialogs->Recorded, QStringList());
        FDialogs->Recording = false;
    }

    // The window commands of the menu "Окна", chosen from the keyboard: all windows minimised,
    // brought back to the normal state, each taking the place and size of the next (the last the
    // first's), and closed, each leaving its placement in the user's file; "Сервис → Открыть
    // руководство" hands the configuration's help file to the desktop.
    void windowCommandsFromTheKeyboard()
    {
        FForm = Start();
        QVERIFY(FForm);
        QVERIFY(OpenSuppliers());
        QVERIFY(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Клиенты")));
        // The units (opened at the start), the suppliers, the customers.
        const QList<TKvWindow*> windows = FForm->MdiChildren();
        QCOMPARE(windows.size(), 3);
        auto states = [&windows] {
            QList<int> r;
            for (TKvWindow* w : windows)
                r << int(w->WindowState());
            return r;
        };

        QVERIFY(ChooseByKeys(FForm, QStringLiteral("Окна"), QStringLiteral("Свернуть все")));
        QCOMPARE(states(), QList<int>({wsMinimized, wsMinimized, wsMinimized}));
        windows[1]->SetWindowState(wsMaximized);
        QVERIFY(ChooseByKeys(FForm, QStringLiteral("Окна"), QStringLiteral("Восстановить все")));
        QCOMPARE(states(), QList<int>({wsNormal, wsNormal, wsNormal}));

        windows[0]->SetBounds(QRect(0, 0, 500, 300));
        windows[1]->SetBounds(QRect(40, 40, 520, 320));
        windows[2]->SetBounds(QRect(80, 80, 540, 340));
        QVERIFY(ChooseByKeys(FForm, QStringLiteral("Окна"), QStringLiteral("Поменять местами")));
        QCOMPARE(windows[0]->Bounds(), QRect(40, 40, 520, 320));
        QCOMPARE(windows[1]->Bounds(), QRect(80, 80, 540, 340));
        QCOMPARE(windows[2]->Bounds(), QRect(0, 0, 500, 300));

        QVERIFY(ChooseByKeys(FForm, QStringLiteral("Окна"), QStringLiteral("Закрыть все")));
        QVERIFY(FForm->MdiChildren().isEmpty());
        const TKvIniFile placements(TKvWindow::PlacementFile());
        for (const auto& [code, left] : {std::pair{61, 40}, {60, 80}, {1, 0}}) {
            const QString section = TKvWindow::PlacementSection(code);
            QCOMPARE(placements.ReadInteger(section, QStringLiteral("WND__IDENT_LEFT"), -1), left);
            QCOMPARE(placements.ReadString(section, QStringLiteral("WND__IDENT_STATE"), QString()), QStringLiteral("NORMAL"));
        }

        TTestShell shell;
        QVERIFY(ChooseByKeys(FForm, QStringLiteral("Сервис"), QStringLiteral("Открыть руководство")));
        QCOMPARE(shell.Calls, QStringList{QStringLiteral("document: ") + FCopy + QStringLiteral("/config/help/demo.html")});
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

    // The supplier's card is tall enough for each of its pages: every field of "Основное", "Связь"
    // and "Договор" stands whole in its page, with no scroll bar ("Файл логотипа" last).
    void cardPagesShowTheirFieldsWhole()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QStringList cut;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            Settle();
            auto* tabs = d->findChild<QTabWidget*>();
            if (!tabs)
                return int(mrAbort);
            for (const QString& page : {QStringLiteral("Основное"), QStringLiteral("Связь"), QStringLiteral("Договор")}) {
                if (!TurnToPage(d, page))
                    return int(mrAbort);
                QWidget* sheet = tabs->currentWidget();
                for (auto* area : sheet->findChildren<QScrollArea*>())
                    if (area->verticalScrollBar()->isVisible() || area->horizontalScrollBar()->isVisible())
                        cut << page + QStringLiteral(": scroll bar");
                for (QWidget* edit : sheet->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^edt")))) {
                    if (!edit->isVisibleTo(sheet))
                        continue;
                    const QRect r(edit->mapTo(sheet, QPoint(0, 0)), edit->size());
                    if (!sheet->rect().contains(r))
                        cut << page + QStringLiteral(": ") + edit->objectName();
                }
            }
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(d), Qt::Key_Escape);
            return d->result();
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
    }

    // A required field left empty keeps the card open with the field named and focused, whether
    // the user never touched it (a new card) or emptied its text (a supplier's card), and whether
    // OK is clicked or Enter pressed on another page: the card turns back to the field's page and
    // the next key typed lands in the field. Escape then leaves nothing behind. A field that is
    // not required takes the emptied text as it is.
    void requiredFieldKeepsTheCardOpen_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("page"); // turned to before OK (empty: OK on the first page)
        QTest::addColumn<bool>("click");   // the page's tab clicked, not turned to by keys
        QTest::addColumn<bool>("enter");   // Enter in the focused control, not a click on OK
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        const QString required = QStringLiteral("Не указано поле: Поставщик");
        const QString orlov = QStringLiteral("ИП Орлов К. С.|'Дилер'");
        QTest::newRow("new card, name untouched") << false << QString() << QString() << false << false << required
                                                  << QStringLiteral("4");
        QTest::newRow("name emptied") << true << QStringLiteral("NAME") << QString() << false << false << required
                                      << orlov;
        QTest::newRow("name emptied, OK on another page")
            << true << QStringLiteral("NAME") << QStringLiteral("Договор") << false << false << required << orlov;
        QTest::newRow("name emptied, Enter on another page")
            << true << QStringLiteral("NAME") << QStringLiteral("Договор") << false << true << required << orlov;
        QTest::newRow("name emptied, Enter after a click on another page's tab")
            << true << QStringLiteral("NAME") << QStringLiteral("Договор") << true << true << required << orlov;
        QTest::newRow("new card, OK on another page")
            << false << QString() << QStringLiteral("Связь") << false << false << required << QStringLiteral("4");
        QTest::newRow("kind emptied, not required") << true << QStringLiteral("KIND") << QString() << false << false
                                                    << QString() << QStringLiteral("ИП Орлов К. С.|''");
    }
    void requiredFieldKeepsTheCardOpen()
    {
        QFETCH(bool, existing);
        QFETCH(QString, field);
        QFETCH(QString, page);
        QFETCH(bool, click);
        QFETCH(bool, enter);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        TKvDBWeelGrid* grid = existing ? OnRow(panel, QStringLiteral("Поставщик"), QStringLiteral("ИП Орлов К. С."))
                                       : FocusGrid(panel);
        QVERIFY(grid);
        bool stayed = false;
        QString focused, shownPage, typed;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            if (!field.isEmpty() && !TypeInto(d, field.toLatin1().constData(), QString()))
                return int(mrAbort);
            if (!page.isEmpty() && !(click ? ClickPage(d, page) : TurnToPage(d, page)))
                return int(mrAbort);
            if (!message.isEmpty())
                FDialogs->ExpectMessage(message);
            int result = mrNone;
            if (enter) {
                QWidget* focus = QApplication::focusWidget();
                if (!focus || !d->isAncestorOf(focus))
                    return int(mrAbort);
                QTest::keyClick(focus, Qt::Key_Return);
                Settle();
                result = d->result();
            } else {
                result = ClickOk(d);
            }
            stayed = d->isVisible();
            if (!stayed)
                return result;
            auto* tabs = d->findChild<QTabWidget*>();
            shownPage = tabs ? tabs->tabText(tabs->currentIndex()) : QString();
            if (QWidget* w = QApplication::focusWidget())
                for (QWidget* p = w; p && p != d; p = p->parentWidget())
                    if (p->objectName().startsWith(QLatin1String("edt")))
                        focused = p->objectName();
            // The next key typed goes where the focus is: into the field named.
            if (QWidget* w = QApplication::focusWidget())
                TypeText(w, QStringLiteral("Я"));
            if (QLineEdit* name = FieldEdit(d, "NAME"))
                typed = name->text();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
            return d->result() ? d->result() : int(mrCancel);
        });
        QTest::keyClick(grid, existing ? Qt::Key_Return : Qt::Key_Insert);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(stayed, !message.isEmpty());
        if (stayed) {
            QCOMPARE(shownPage, QStringLiteral("Основное"));
            QCOMPARE(focused, QStringLiteral("edtNAME"));
            QCOMPARE(typed, QStringLiteral("Я"));
        }
        QCOMPARE(Rows(existing ? QStringLiteral("SELECT COALESCE(NAME, 'NULL') || '|' || COALESCE(QUOTE(KIND), 'NULL') "
                                                "FROM SUPPLIERS WHERE ID = 3")
                               : QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")),
                 QStringList{stored});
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
            // A double click on the customer takes it.
            FDialogs->ExpectModal(QStringLiteral("GridForm"), [](QDialog* c) {
                return PickByDoubleClick(c, QStringLiteral("Город"), QStringLiteral("Псков"));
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
        QApplication::setActiveWindow(FForm);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(FForm));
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

    // "С конца строки" finds the supplier whose phone ends with the value, also when the value
    // occurs earlier in it ("+7 843 200-10-20" ends with "20"); a phone that only holds it is passed.
    void findFromTheEndOfTheText()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(0, GridColumn(grid, QStringLiteral("Поставщик"))));
        for (const QString& value : {QStringLiteral("20"), QStringLiteral("300")}) {
            FDialogs->ExpectModal(QStringLiteral("frmLocateDlg"), [value](QDialog* d) {
                auto* dlg = static_cast<TfrmLocateDlg*>(d);
                d->show();
                QApplication::setActiveWindow(d);
                auto* fields = KvChild<QComboBox>(dlg, "cbxFieldList");
                QLineEdit* text = KvChild<QComboBox>(dlg, "cbxSearchList")->lineEdit();
                const int phone = fields->findText(QStringLiteral("Телефон"));
                if (phone < 0 || !text)
                    return int(mrAbort);
                fields->setCurrentIndex(phone);
                emit fields->activated(phone);
                QTest::mouseClick(KvChild<TKvRadioGroup>(dlg, "rgrCondition")->Button(2), Qt::LeftButton);
                text->setFocus();
                text->selectAll();
                TypeText(text, value);
                QTest::keyClick(text, Qt::Key_Return);
                d->hide();
                return dlg->result() ? dlg->result() : int(mrOk);
            });
            if (value == QLatin1String("300"))
                FDialogs->ExpectMessage(QStringLiteral("Искомая строка Телефон = '300' не найдена"));
            QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
            Settle();
            FDialogs->VerifyAllUsed();
            QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("PHONE"))->AsString(), QStringLiteral("+7 843 200-10-20"));
            // The keyboard is the main window's again once the search dialog has gone.
            grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
            QApplication::setActiveWindow(FForm);
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(FForm));
        }
    }

    // A window whose source failed while opening (its link's filter refused) and is closed keeps
    // the saved view it never read: the colour rules of the suppliers stay in the default copy.
    void failedOpeningKeepsTheSavedView()
    {
        const QString local = FCopy + QStringLiteral("/config/local/suppliers.ini");
        const QString rules = TKvIniFile(local).ReadString(QStringLiteral("COMPONENT"), QStringLiteral("GRID_COLOR_FIELD_Lines"), QString());
        {
            TKvIniFile ini(FCopy + QStringLiteral("/config/parameters/suppliers.ini"));
            const char* const keys[][2] = {{"PARAM_COUNT", "1"},        {"PARAM_NAME_Line_0", "P1"},
                                           {"PARAM_TYPE_Line_0", "FILTER"}, {"PARAM_FIELDFROM_Line_0", "РЕГИОН"},
                                           {"PARAM_FIELDTO_Line_0", ""},   {"PARAM_SIGN_Line_0", "="},
                                           {"PARAM_VALUE_Line_0", ""},     {"PARAM_SWITCH_Line_0", "IFEMPTY"}};
            for (const auto& k : keys)
                ini.WriteString(QStringLiteral("EXTRA_LINK"), QString::fromUtf8(k[0]), QString::fromUtf8(k[1]));
            ini.UpdateFile();
        }
        FForm = Start();
        QVERIFY(FForm);
        QString error;
        FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&error](QDialog* d) {
            error = KvChild<QLabel>(d, "Label1")->text();
            return int(mrOk);
        });
        TGridForm* f = OpenSuppliers();
        FDialogs->VerifyAllUsed();
        QCOMPARE(error, QStringLiteral("Ошибка при инициализации источника данных."));
        QVERIFY(f);
        f->close();
        Settle();
        QVERIFY(!rules.isEmpty() && rules != QLatin1String("0"));
        QCOMPARE(TKvIniFile(local).ReadString(QStringLiteral("COMPONENT"), QStringLiteral("GRID_COLOR_FIELD_Lines"), QString()), rules);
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
            // "Внутри строки": the dialog offers the condition of the search before.
            QTest::mouseClick(KvChild<TKvRadioGroup>(dlg, "rgrCondition")->Button(0), Qt::LeftButton);
            // The value remembered from the search before is replaced.
            text->setFocus();
            text->selectAll();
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
            QTest::mouseClick(KvChild<QPushButton>(d, "btnCancel"), Qt::LeftButton);
            return d->result();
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

    void buttonKeyRunsInTheFocusedWindow_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("a click on its title bar") << QStringLiteral("title");
        QTest::newRow("the window list") << QStringLiteral("list");
        QTest::newRow("a click into its grid") << QStringLiteral("grid");
    }

    // Three windows whose buttons share Ctrl+2: the archive's "Передать на сервер", the orders
    // by dates' hidden "Продажи по датам" and the contacts' "Открыть сайт". Each brought to the
    // front in turn as the user does, the key pressed where the keyboard is runs the button of
    // that window, and no other window's, also when pressed again after the button ran.
    void buttonKeyRunsInTheFocusedWindow()
    {
        QFETCH(QString, way);
        TTestShell shell;
        FForm = Start();
        QVERIFY(FForm);
        auto* contacts = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Контакты поставщиков")));
        QVERIFY(contacts);
        FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [](QDialog* d) { return ClickOk(d); });
        auto* dates = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы по датам")));
        QVERIFY(dates);
        auto* archive = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Библиотеки"), QStringLiteral("Архив товаров")));
        QVERIFY(archive);
        FDialogs->VerifyAllUsed();
        QMdiArea* area = FForm->findChild<QMdiArea*>();
        QVERIFY(area);
        const auto charts = [this] {
            int n = 0;
            for (TKvWindow* w : FForm->MdiChildren())
                n += qobject_cast<TChartForm*>(w) ? 1 : 0;
            return n;
        };
        const auto bringUp = [&](TGridForm* AWindow) {
            QMdiSubWindow* frame = AWindow->MdiFrame();
            if (way == QLatin1String("grid")) {
                TKvDBWeelGrid* grid = KvChild<TKvDBGrid>(AWindow, "Component")->DBGrid;
                frame->raise();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            } else if (way == QLatin1String("title")) {
                // A point of the title bar that no other window covers and no title button holds.
                const int height = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
                for (int x = 4; x < frame->width() - 4; x += 4) {
                    const QPoint at = frame->mapTo(area->viewport(), QPoint(x, height / 2));
                    if (area->viewport()->childAt(at) == frame) {
                        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(x, height / 2));
                        break;
                    }
                }
            } else {
                QMenuBar* bar = FForm->menuBar();
                QAction* group = nullptr;
                for (QAction* a : bar->actions())
                    if (a->text() == QStringLiteral("Окна"))
                        group = a;
                if (!group)
                    return;
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(group).center());
                Settle();
                QMenu* menu = group->menu();
                for (QAction* a : menu->actions())
                    if (a->text().endsWith(QLatin1Char(' ') + AWindow->Caption())) {
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                        break;
                    }
                if (menu->isVisible())
                    menu->close();
            }
            Settle();
        };
        // The windows open one over another: cascaded, each shows its title bar.
        if (way == QLatin1String("title"))
            ChooseFromMenu(QStringLiteral("Окна"), QStringLiteral("Каскадом"));
        for (TGridForm* w : {archive, dates, contacts, archive}) {
            bringUp(w);
            QCOMPARE(FForm->ActiveMdiChild(), w);
            // The key again where the keyboard is: a button that ran (its library's progress
            // window disabled the main window meanwhile) leaves the keyboard in its window. The
            // chart the orders' button opens comes to the front itself.
            for (int press = 0; press < (w == dates ? 1 : 2); ++press) {
                QWidget* focus = QApplication::focusWidget();
                QVERIFY2(focus && w->isAncestorOf(focus), qPrintable(focus ? focus->objectName() : QStringLiteral("nothing")));
                const int chartsBefore = charts();
                const int callsBefore = shell.Calls.size();
                QString error;
                if (w == archive)
                    FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&error](QDialog* d) {
                        error = KvChild<QLabel>(d, "Label1")->text();
                        return int(mrOk);
                    });
                QTest::keyClick(focus, Qt::Key_2, Qt::ControlModifier);
                Settle();
                FDialogs->VerifyAllUsed();
                QCOMPARE(error, w == archive ? QStringLiteral("Ошибка импорта данных.") : QString());
                QCOMPARE(charts(), chartsBefore + (w == dates ? 1 : 0));
                QCOMPARE(shell.Calls.size(), callsBefore + (w == contacts ? 1 : 0));
            }
        }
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

    // A new supplier's contacts: the card's second page takes the logo from the file dialog, and
    // OK copies the file into the configuration's logos folder under the supplier's new code
    // (FILENAME with a pattern, FILEPATH) and writes who saved it (BEFOREOK with a variable); the
    // grid stands on the new supplier (POSITION, GOAFTERINSERT INSERTED). Cancel copies nothing.
    void newContactCopiesItsLogo()
    {
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        const QString source = outside.filePath(QStringLiteral("эмблема.png"));
        QVERIFY(QFile::copy(kSource + QStringLiteral("/demo/showcase/config/logos/образец.png"), source));
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Контакты поставщиков")));
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        const QString logos = FCopy + QStringLiteral("/config/logos/");
        QStringList pages;
        // Cancel, then OK.
        for (const bool ok : {false, true}) {
            FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
                d->show();
                QApplication::setActiveWindow(d);
                Settle();
                auto* tabs = d->findChild<QTabWidget*>();
                if (!tabs)
                    return int(mrAbort);
                pages.clear();
                for (int i = 0; i < tabs->count(); ++i)
                    pages << tabs->tabText(i);
                if (!TypeInto(d, "NAME", QStringLiteral("ООО «Новый логотип»")) || !TurnToPage(d, QStringLiteral("Файл")))
                    return int(mrAbort);
                TKvDBComboEdit* logo = Chooser(d, "LOGO");
                if (!logo)
                    return int(mrAbort);
                FDialogs->ExpectFile(source);
                QTest::mouseClick(logo->Button(), Qt::LeftButton);
                Settle();
                if (!ok) {
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(d), Qt::Key_Escape);
                    return d->result();
                }
                return ClickOk(d);
            });
            QTest::keyClick(FocusGrid(panel), Qt::Key_Insert);
            Settle();
            FDialogs->VerifyAllUsed();
            QCOMPARE(pages, QStringList({QStringLiteral("Основное"), QStringLiteral("Файл")}));
            if (!ok) {
                QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")), QStringList{QStringLiteral("4")});
                QCOMPARE(QDir(logos).entryList(QDir::Files), QStringList{QStringLiteral("образец.png")});
            }
        }
        QCOMPARE(Rows(QStringLiteral("SELECT ID || '|' || LOGO || '|' || CHECKED FROM SUPPLIERS WHERE NAME = 'ООО «Новый логотип»'")),
                 QStringList{QStringLiteral("5|%REMOTE_PATH%logos/логотип_5.png|administrator")});
        QFile copied(logos + QStringLiteral("логотип_5.png"));
        QFile original(source);
        QVERIFY(copied.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), original.readAll());
        QCOMPARE(f->DataSet()->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("ООО «Новый логотип»"));
        // The logo opens from its new place.
        TTestShell shell;
        QTest::keyClick(FocusGrid(panel), Qt::Key_3, Qt::ControlModifier);
        Settle();
        QCOMPARE(shell.Calls.size(), 1);
        QVERIFY2(shell.Calls.first().contains(QStringLiteral("логотип_5.png")), qPrintable(shell.Calls.first()));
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

    // "Правка цен" opens the price list of the supplier's goods: the table of prices with the goods
    // as its reference table, filtered by the link's parameter and captioned with the goods. A new
    // price takes the goods from the link and, from the script before the insert, the goods' last
    // price; the scripts of the source's events write their journal as they run.
    void priceListFromTheSupplier()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = OnRow(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Поставщик"),
                                    QStringLiteral("ООО «Бумажный двор»"));
        QVERIFY(grid);
        QTest::keyClick(grid, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
        Settle();
        auto* prices = qobject_cast<TGridForm*>(FForm->FindWindow(68));
        QVERIFY(prices);
        QCOMPARE(prices->Caption(), QStringLiteral("Справочники - Прайс-лист: Бумага А4, 500 листов (Северо-Запад)"));
        auto* panel = KvChild<TKvDBGrid>(prices, "Component");
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Товар")),
                 QStringList({QStringLiteral("Бумага А4, 500 листов"), QStringLiteral("Бумага А4, 500 листов")}));
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Ед.")), QStringList({QStringLiteral("пачка"), QStringLiteral("пачка")}));
        QCOMPARE(Journal(QStringLiteral("SELECT EVENT || '|' || GOODS_ID FROM PRICE_EVENTS")), QStringList{QStringLiteral("AFTEROPEN|1")});

        // The card of the new price shows the link's goods in its look-up list and the goods' unit
        // beside it, as the grid's row does, and the price by its format.
        QString offered;
        QStringList goodsShown;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QLineEdit* price = FieldEdit(d, "PRICE");
            auto* goods = d->findChild<QComboBox*>(QStringLiteral("edtGOODSNAME"));
            QLineEdit* unit = FieldEdit(d, "GOODSUNIT");
            if (!price || !goods || !unit)
                return int(mrAbort);
            offered = price->text();
            goodsShown << goods->currentText() << unit->text();
            return TypeInto(d, "DATE_FROM", QStringLiteral("01.11.2025")) ? ClickOk(d) : int(mrAbort);
        });
        QTest::keyClick(FocusGrid(panel), Qt::Key_Insert);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(goodsShown, QStringList({QStringLiteral("Бумага А4, 500 листов"), QStringLiteral("пачка")}));
        QCOMPARE(offered, QStringLiteral("415,50"));
        // The date typed into the card, a change of a field while it shows.
        QVERIFY(Journal(QStringLiteral("SELECT COUNT(*) FROM PRICE_EVENTS WHERE EVENT = 'ONCHANGE' AND GOODS_ID = '1'"))
                    .value(0)
                    .toInt()
                > 0);
        QCOMPARE(Rows(QStringLiteral("SELECT GOODS_ID || '|' || PRICE FROM PRICES WHERE DATE_FROM = '2025-11-01'")),
                 QStringList{QStringLiteral("1|415.5")});
        QCOMPARE(Journal(QStringLiteral("SELECT EVENT || '|' || GOODS_ID FROM PRICE_EVENTS WHERE EVENT <> 'ONCHANGE' ORDER BY ID")),
                 QStringList({QStringLiteral("AFTEROPEN|1"), QStringLiteral("BEFOREINSERT|1"), QStringLiteral("AFTEROK|1")}));
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Действует с")),
                 QStringList({QStringLiteral("01.01.2025"), QStringLiteral("01.06.2025"), QStringLiteral("01.11.2025")}));
        QCOMPARE(panel->DBGrid->currentIndex().row(), 2);
    }

    // The prices from 100 roubles, a menu item whose parameter filters the price list: a new
    // price below it is refused by the filter check (CHECKFILTER) and the card stays open. The
    // scripts of the source refuse what they must: in the whole price list a price of 0 keeps the
    // card open with the script's message and Cancel leaves the price as it was; the only price of
    // a goods is not deleted; a price of a goods that has another one is, with both delete
    // scripts run.
    void priceScriptsRefuse()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* expensive = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Цены от 100 руб.")));
        QVERIFY(expensive);
        QCOMPARE(expensive->Caption(), QStringLiteral("Справочники - Цены от 100 руб.: все товары (Северо-Запад)"));
        auto* panel = KvChild<TKvDBGrid>(expensive, "Component");
        QCOMPARE(panel->DBGrid->model()->rowCount(), 8);
        TKvDBWeelGrid* grid = OnRow(panel, QStringLiteral("Товар"), QStringLiteral("Степлер № 24/6"));
        QVERIFY(grid);
        // The card stays open with the message, and OK or Cancel pressed after it end it.
        const auto refused = [this](const char* AField, const QString& AValue, const QString& AMessage, bool& AStayed) {
            FDialogs->ExpectModal(QStringLiteral("EditDlg"), [this, AField, AValue, AMessage, &AStayed](QDialog* d) {
                d->show();
                FDialogs->ExpectMessage(AMessage);
                if (!TypeInto(d, AField, AValue) || ClickOk(d) == mrOk)
                    return int(mrAbort);
                AStayed = d->isVisible();
                QTest::mouseClick(KvChild<QPushButton>(d->findChild<TKvComPanel*>(), "btnCancel"), Qt::LeftButton);
                return int(mrCancel);
            });
        };
        bool stayed = false;
        refused("PRICE", QStringLiteral("50"), QStringLiteral("Не выполняется условие фильтрации"), stayed);
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(stayed);
        QCOMPARE(Rows(QStringLiteral("SELECT PRICE FROM PRICES WHERE GOODS_ID = 9")), QStringList{QStringLiteral("310")});

        auto* prices = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Прайс-лист")));
        QVERIFY(prices && prices != expensive);
        QCOMPARE(prices->Caption(), QStringLiteral("Справочники - Прайс-лист: все товары (Северо-Запад)"));
        panel = KvChild<TKvDBGrid>(prices, "Component");
        QCOMPARE(panel->DBGrid->model()->rowCount(), 14);
        grid = OnRow(panel, QStringLiteral("Товар"), QStringLiteral("Степлер № 24/6"));
        QVERIFY(grid);
        stayed = false;
        refused("PRICE", QStringLiteral("0"), QStringLiteral("Цена должна быть больше нуля"), stayed);
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(stayed);
        QCOMPARE(Rows(QStringLiteral("SELECT PRICE FROM PRICES WHERE GOODS_ID = 9")), QStringList{QStringLiteral("310")});
        QCOMPARE(Journal(QStringLiteral("SELECT COUNT(*) FROM PRICE_EVENTS WHERE EVENT = 'AFTEROK'")), QStringList{QStringLiteral("0")});
        QCOMPARE(Journal(QStringLiteral("SELECT EVENT || '|' || GOODS_ID FROM PRICE_EVENTS WHERE EVENT = 'BEFOREEDIT'")),
                 QStringList({QStringLiteral("BEFOREEDIT|9"), QStringLiteral("BEFOREEDIT|9")}));

        grid = OnRow(panel, QStringLiteral("Товар"), QStringLiteral("Степлер № 24/6"));
        QVERIFY(grid);
        QString error;
        FDialogs->ExpectMessage(QStringLiteral("Удалить запись?"), mrOk);
        FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&error](QDialog* d) {
            for (const QLabel* label : d->findChildren<QLabel*>())
                error += label->text() + QLatin1Char(' ');
            return int(mrOk);
        });
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(error.contains(QStringLiteral("Единственную цену товара удалить нельзя")), qPrintable(error));
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM PRICES WHERE GOODS_ID = 9")), QStringList{QStringLiteral("1")});

        grid = OnRow(panel, QStringLiteral("Действует с"), QStringLiteral("01.09.2025"));
        QVERIFY(grid);
        FDialogs->ExpectMessage(QStringLiteral("Удалить запись?"), mrOk);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(Rows(QStringLiteral("SELECT DATE_FROM FROM PRICES WHERE GOODS_ID = 12")), QStringList{QStringLiteral("2025-01-01")});
        QCOMPARE(Journal(QStringLiteral("SELECT EVENT || '|' || GOODS_ID FROM PRICE_EVENTS WHERE EVENT LIKE '%DELETE' ORDER BY ID"))
                     .value(0),
                 QStringLiteral("BEFOREDELETE|12"));
        QCOMPARE(Journal(QStringLiteral("SELECT EVENT FROM PRICE_EVENTS WHERE EVENT LIKE '%DELETE' ORDER BY ID")),
                 QStringList({QStringLiteral("BEFOREDELETE"), QStringLiteral("AFTERDELETE")}));
        QCOMPARE(panel->DBGrid->model()->rowCount(), 13);
    }

    // A table's rows follow the column chosen in the sort drop-down, as a query's do.
    void tableSortedByAColumn()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TGridForm*>(FForm->FindWindow(61));
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        FocusGrid(panel);
        QToolButton* sort = ToolButton(panel, QStringLiteral("Сортировка"));
        QVERIFY(sort);
        PickFromNextPopup(QStringLiteral("Коэффициент"));
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(sort->width() - 4, sort->height() / 2));
        Settle();
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Коэффициент")),
                 QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("500")}));
        PickFromNextPopup(QStringLiteral("Наименование"));
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(sort->width() - 4, sort->height() / 2));
        Settle();
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Наименование")),
                 QStringList({QStringLiteral("Пачка"), QStringLiteral("Упаковка"), QStringLiteral("Штука")}));
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM UNITS")), QStringList{QStringLiteral("3")});
    }

    // The filter window opened from a grid window is 50 pixels a cell, its button panel and 50
    // more high and 385 wide; a taller one is cut to 80 % of the screen and is 400 wide. The record
    // card is its first page's rows, the button panel and 120 pixels high.
    void filterWindowAndCardTakeTheirSizes_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("card");
        QTest::newRow("price list") << QStringLiteral("Прайс-лист") << false;
        QTest::newRow("suppliers") << QStringLiteral("Поставщики") << true;
    }
    void filterWindowAndCardTakeTheirSizes()
    {
        QFETCH(QString, window);
        QFETCH(bool, card);
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), window));
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QSize size, expected;
        FDialogs->ExpectModal(QStringLiteral("frmKvMetaFilter"), [&](QDialog* d) {
            d->show();
            auto* buttons = d->findChild<TKvComPanel*>();
            const int cells = int(d->findChildren<TKvFilterCell*>().size());
            if (!buttons || cells == 0)
                return int(mrAbort);
            size = d->size();
            const int height = 50 * cells + buttons->height() + 50;
            const int limit = screen.height() * 8 / 10;
            expected = height > limit ? QSize(400, limit) : QSize(385, height);
            return int(mrCancel);
        });
        QTest::keyClick(FocusGrid(panel), Qt::Key_L, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(size, expected);
        if (!card)
            return;
        int height = -1, expectedHeight = 0;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            auto* buttons = d->findChild<TKvComPanel*>();
            auto* tabs = d->findChild<QTabWidget*>();
            auto* first = tabs ? qobject_cast<TKvDBTabSheet*>(tabs->widget(0)) : nullptr;
            if (!buttons || !first)
                return int(mrAbort);
            height = d->height();
            expectedHeight = qMin(first->SheetHeight() + buttons->height() + 120, qRound(screen.height() * 0.8));
            return int(mrCancel);
        });
        QTest::keyClick(FocusGrid(panel), Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(height, expectedHeight);
    }

    // In the filter window the keys of a reference cell open its choice list, but Esc and Enter
    // stay the window's: Esc cancels it, Enter takes it.
    void referenceCellLeavesEscAndEnterToTheWindow()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* prices = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Прайс-лист")));
        QVERIFY(prices);
        auto* panel = KvChild<TKvDBGrid>(prices, "Component");
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            QString focused;
            int result = mrNone;
            FDialogs->ExpectModal(QStringLiteral("frmKvMetaFilter"), [&](QDialog* d) {
                d->show();
                d->activateWindow();
                if (!QTest::qWaitForWindowActive(d))
                    return int(mrAbort);
                const TKvFilterCell* first = d->findChildren<TKvFilterCell*>().value(0);
                if (!first || QApplication::focusWidget() != first->ComboEdit()->DBEdit())
                    return int(mrAbort);
                focused = first->Caption();
                QTest::keyClick(QApplication::focusWidget(), key);
                result = d->result();
                return result;
            });
            QTest::keyClick(FocusGrid(panel), Qt::Key_L, Qt::ControlModifier);
            Settle();
            FDialogs->VerifyAllUsed();
            QCOMPARE(focused, QStringLiteral("Товар"));
            QCOMPARE(result, int(key == Qt::Key_Escape ? mrCancel : mrOk));
            QCOMPARE(panel->DBGrid->model()->rowCount(), 14);
        }
    }

    // Filtering by one field after another: the second filter adds to the first, and the title of
    // the column filtered last is the red one.
    void filterByFieldAfterFilterByField()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* prices = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Прайс-лист")));
        QVERIFY(prices);
        auto* panel = KvChild<TKvDBGrid>(prices, "Component");
        TKvDBWeelGrid* grid = OnRow(panel, QStringLiteral("Действует с"), QStringLiteral("01.06.2025"));
        QVERIFY(grid);
        QTest::keyClick(grid, Qt::Key_K, Qt::ControlModifier);
        Settle();
        QCOMPARE(RedTitles(panel->DBGrid), QStringList{QStringLiteral("Действует с")});
        grid = OnRow(panel, QStringLiteral("Товар"), QStringLiteral("Бумага А4, 500 листов"));
        QVERIFY(grid);
        QTest::keyClick(grid, Qt::Key_K, Qt::ControlModifier);
        Settle();
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Цена, руб.")), QStringList{QStringLiteral("415,50")});
        QCOMPARE(RedTitles(panel->DBGrid), QStringList{QStringLiteral("Товар")});
        QToolButton* unfilter = ToolButton(panel, QStringLiteral("Снять фильтр"));
        QVERIFY(unfilter);
        QTest::mouseClick(unfilter, Qt::LeftButton);
        Settle();
        QCOMPARE(RedTitles(panel->DBGrid), QStringList());
        QCOMPARE(panel->DBGrid->model()->rowCount(), 14);
    }

    // The supplier's main article filtered by the cell (Ctrl+K): the user filter (Ctrl+L) shows it
    // in its reference cell, and that cell's chooser opens on it.
    void filterChooserOpensOnTheValueFilteredByField()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        TKvDBWeelGrid* grid = OnRow(panel, QStringLiteral("Основной товар"), QStringLiteral("Калькулятор настольный"));
        QVERIFY(grid);
        QTest::keyClick(grid, Qt::Key_K, Qt::ControlModifier);
        Settle();
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Основной товар")), QStringList{QStringLiteral("Калькулятор настольный")});
        QString cellText, chooserRow;
        FDialogs->ExpectModal(QStringLiteral("frmKvMetaFilter"), [&](QDialog* d) {
            d->show();
            TKvFilterCell* cell = nullptr;
            for (TKvFilterCell* c : d->findChildren<TKvFilterCell*>())
                if (c->Caption() == QStringLiteral("Основной товар"))
                    cell = c;
            if (!cell)
                return int(mrAbort);
            cellText = cell->ComboEdit()->DBEdit()->text();
            FDialogs->ExpectModal(QStringLiteral("frmKvMetaSourceChoose"), [&](QDialog* c) {
                auto* view = c->findChild<QTableView*>(QStringLiteral("grdView"));
                if (!view)
                    return int(mrAbort);
                const int row = view->currentIndex().row();
                chooserRow = QStringLiteral("|");
                for (int col = 0; col < view->model()->columnCount(); ++col)
                    chooserRow += view->model()->index(row, col).data().toString() + QLatin1Char('|');
                return int(mrCancel);
            });
            QTest::mouseClick(cell->ComboEdit()->Button(), Qt::LeftButton);
            Settle();
            return int(mrCancel);
        });
        QTest::keyClick(FocusGrid(panel), Qt::Key_L, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(cellText, QStringLiteral("Калькулятор настольный"));
        QVERIFY2(chooserRow.contains(QStringLiteral("|Калькулятор настольный|")), qPrintable(chooserRow));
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
                return FilterBy(d, QStringLiteral("Вид"), QStringLiteral("Производитель"));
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
        QVERIFY(SwitchOnFastChoose());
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

    // With fast choose on, the supplier's "Город" (a field chosen from a window, with no table of
    // its own to look names up in) takes what is typed as its text: no error, on typing or on
    // leaving the field; its button still opens the window. The complex "Основной товар" of the same
    // card keeps its list of matches.
    void fastChooseInAFieldChosenFromAWindow()
    {
        FForm = Start();
        QVERIFY(FForm);
        QVERIFY(SwitchOnFastChoose());
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = OnRow(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Поставщик"),
                                    QStringLiteral("АО «Пишущие принадлежности»"));
        QVERIFY(grid);
        bool cityListShown = true, goodsListShown = false;
        QString typed;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            TKvDBComboEdit* city = Chooser(d, "CITY");
            TKvDBComboEdit* goods = Chooser(d, "GOODSNAME");
            if (!city || !goods)
                return int(mrAbort);
            city->DBEdit()->setFocus();
            city->DBEdit()->selectAll();
            TypeText(city->DBEdit(), QStringLiteral("Кострома"));
            Settle();
            cityListShown = city->DropList()->isVisible();
            typed = city->DBEdit()->text();
            // Leaving the field for the goods, where a letter opens the list of matches.
            goods->DBEdit()->setFocus();
            Settle();
            TypeText(goods->DBEdit(), QStringLiteral("К"));
            Settle();
            goodsListShown = goods->DropList()->isVisible();
            if (goodsListShown)
                QTest::keyClick(goods->DropList(), Qt::Key_Return, Qt::ShiftModifier);
            Settle();
            return ClickOk(d);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(!cityListShown);
        QCOMPARE(typed, QStringLiteral("Кострома"));
        QVERIFY(goodsListShown);
        QCOMPARE(Rows(QStringLiteral("SELECT CITY FROM SUPPLIERS WHERE ID = 2")), QStringList{QStringLiteral("Кострома")});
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
        QString customerBefore, customerPicked;
        FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            QList<QFrame*> cells;
            for (QFrame* cell : d->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^Cell\\d+$"))))
                cells << cell;
            QLineEdit* from = nullptr;
            QLineEdit* to = nullptr;
            QSpinBox* counter = nullptr;
            TKvComboEdit* customer = nullptr;
            QLineEdit* phone = nullptr;
            for (QFrame* cell : cells) {
                auto* label = cell->findChild<QLabel*>(QStringLiteral("Label"));
                const QString text = label ? label->text() : QString();
                labels << text;
                if (text == QStringLiteral("Клиент"))
                    customer = cell->findChild<TKvComboEdit*>(QStringLiteral("Window"));
                if (text == QStringLiteral("Телефон"))
                    phone = cell->findChild<QLineEdit*>(QStringLiteral("MaskEdit"));
                QWidget* date = cell->findChild<QWidget*>(QStringLiteral("Date"));
                if (text == QStringLiteral("С") && date && date->isVisibleTo(cell))
                    from = date->findChild<QLineEdit*>();
                if (text == QStringLiteral("ПО") && date && date->isVisibleTo(cell))
                    to = date->findChild<QLineEdit*>();
                if (text == QStringLiteral("СТРОК"))
                    counter = cell->findChild<QSpinBox*>();
            }
            if (!from || !to || !counter || !customer || !phone)
                return int(mrAbort);
            // The pick window of the customer: nobody picked yet shows IFEMPTY's text; the
            // customer double-clicked in the customers' window is shown by its name.
            customerBefore = customer->Text();
            FDialogs->ExpectModal(QStringLiteral("GridForm"), [](QDialog* c) {
                return PickByDoubleClick(c, QStringLiteral("Клиент"), QStringLiteral("Школа № 17"));
            });
            QTest::mouseClick(customer->Button(), Qt::LeftButton);
            Settle();
            customerPicked = customer->Text();
            for (auto [edit, value] : {std::pair{from, QStringLiteral("01.02.2025")}, std::pair{to, QStringLiteral("31.03.2025")}}) {
                edit->setFocus();
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                TypeText(edit, value);
            }
            counter->setFocus();
            QTest::keyClick(counter, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(counter, QStringLiteral("2"));
            // The phone half typed: its placeholders are shown, never given as its value.
            phone->setFocus();
            QTest::keyClick(phone, Qt::Key_Home);
            QTest::keyClicks(phone, QStringLiteral("91234"));
            if (phone->displayText() != QStringLiteral("+7 912 34_ __ __"))
                return int(mrAbort);
            return ClickOk(d);
        });
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы по датам")));
        QVERIFY(f);
        FDialogs->VerifyAllUsed();
        QCOMPARE(labels.size(), 10);
        QCOMPARE(customerBefore, QStringLiteral("Все клиенты"));
        QCOMPARE(customerPicked, QStringLiteral("Школа № 17"));
        QCOMPARE(f->Caption(), QStringLiteral("Документы - Заказы по датам: с 01.02.2025 по 31.03.2025"));
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        // The customer's one order of those two months, of two lines.
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Номер")), QStringList{QStringLiteral("З-0003")});

        // Enter: the order's lines.
        TKvDBWeelGrid* grid = OnRow(panel, QStringLiteral("Номер"), QStringLiteral("З-0003"));
        QVERIFY(grid);
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        auto* lines = qobject_cast<TGridForm*>(FForm->FindWindow(64));
        QVERIFY(lines);
        QVERIFY2(lines->Caption().endsWith(QStringLiteral("З-0003")), qPrintable(lines->Caption()));
        QCOMPARE(KvChild<TKvDBGrid>(lines, "Component")->DBGrid->model()->rowCount(), 2);

        // Closed, the window keeps the values of its parameter dialog in the user's copy: the
        // customer by its key, with the name it was shown by.
        QVERIFY(f->Close());
        Settle();
        TKvIniFile copy(gUlvoApp->AppLocalDir() + QStringLiteral("parameters/orders_dates.ini"));
        const QString section = QStringLiteral("DATA_INPUTDIALOG");
        const int at = int(copy.ReadStrings(section, QStringLiteral("LAST_CAPTION")).indexOf(QStringLiteral("Клиент")));
        QVERIFY(at >= 0);
        QCOMPARE(copy.ReadStrings(section, QStringLiteral("LAST_VALUES")).value(at), QStringLiteral("5"));
        QCOMPARE(copy.ReadStrings(section, QStringLiteral("LAST_DISPLAY_STR")).value(at), QStringLiteral("Школа № 17"));
        QCOMPARE(copy.ReadStrings(section, QStringLiteral("LAST_WINDOW_NAME")).value(at), QStringLiteral("1"));
        // The phone as typed, an untyped place a blank.
        const int phoneAt = int(copy.ReadStrings(section, QStringLiteral("LAST_CAPTION")).indexOf(QStringLiteral("Телефон")));
        QVERIFY(phoneAt >= 0);
        const QString phone = copy.ReadStrings(section, QStringLiteral("LAST_VALUES")).value(phoneAt);
        QVERIFY2(!phone.contains(QLatin1Char('_')), qPrintable(phone));
        QCOMPARE(phone.trimmed(), QStringLiteral("+7 912 34"));
    }

    // The query's own parameters narrow its orders as the dialog asks: a state from the list, a
    // word of the remark, a least sum (the demo's orders of 2025 are ten).
    void queryFiltersByItsParameters_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("state") << QStringLiteral("Состояние") << QStringLiteral("В работе")
                               << QStringList{QStringLiteral("З-0007"), QStringLiteral("З-0008")};
        QTest::newRow("remark") << QStringLiteral("Отметка") << QStringLiteral("Счёт")
                                << QStringList{QStringLiteral("З-0007")};
        QTest::newRow("least sum") << QStringLiteral("Сумма от") << QStringLiteral("16000,5")
                                   << QStringList{QStringLiteral("З-0003")};
    }
    void queryFiltersByItsParameters()
    {
        QFETCH(QString, parameter);
        QFETCH(QString, value);
        FForm = Start();
        QVERIFY(FForm);
        bool typed = false;
        FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            for (QFrame* cell : d->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^Cell\\d+$")))) {
                auto* label = cell->findChild<QLabel*>(QStringLiteral("Label"));
                if (!label || label->text() != parameter)
                    continue;
                if (auto* list = cell->findChild<QComboBox*>(QStringLiteral("ComboBox")); list && list->isVisibleTo(cell)) {
                    list->setFocus();
                    for (int i = 0; i < list->count() && list->currentText() != value; ++i)
                        QTest::keyClick(list, Qt::Key_Down);
                    typed = list->currentText() == value;
                } else if (auto* edit = cell->findChild<QLineEdit*>(QStringLiteral("Edit")); edit && edit->isVisibleTo(cell)) {
                    edit->setFocus();
                    edit->selectAll();
                    QTest::keyClick(edit, Qt::Key_Delete);
                    TypeText(edit, value);
                    typed = edit->text() == value;
                }
            }
            return ClickOk(d);
        });
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы по датам")));
        QVERIFY(f);
        FDialogs->VerifyAllUsed();
        QVERIFY(typed);
        QTEST(ColumnTexts(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Номер")), "numbers");
    }

    // Escape in the customers' window picked from the parameter dialog ends the pick whole: the
    // pick window goes, the customer stays as it was, and the dialog goes on to open the orders.
    void escapeLeavesTheParameterPick()
    {
        FForm = Start();
        QVERIFY(FForm);
        QString customerAfter;
        bool pickEnded = false;
        FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            TKvComboEdit* customer = nullptr;
            for (QFrame* cell : d->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^Cell\\d+$")))) {
                auto* label = cell->findChild<QLabel*>(QStringLiteral("Label"));
                if (label && label->text() == QStringLiteral("Клиент"))
                    customer = cell->findChild<TKvComboEdit*>(QStringLiteral("Window"));
            }
            if (!customer)
                return int(mrAbort);
            FDialogs->ExpectModal(QStringLiteral("GridForm"), [&](QDialog* c) {
                c->show();
                QApplication::setActiveWindow(c);
                auto* pick = c->findChild<TGridForm*>();
                TKvDBWeelGrid* g = pick ? OnRow(KvChild<TKvDBGrid>(pick, "Component"), QStringLiteral("Клиент"),
                                                QStringLiteral("Школа № 17"))
                                        : nullptr;
                if (!g)
                    return int(mrAbort);
                QTest::keyClick(g, Qt::Key_Escape);
                pickEnded = !c->isVisible() && pick->isVisibleTo(c);
                return c->result();
            });
            QTest::mouseDClick(customer->Edit(), Qt::LeftButton);
            Settle();
            customerAfter = customer->Text();
            return ClickOk(d);
        });
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы по датам")));
        QVERIFY(f);
        FDialogs->VerifyAllUsed();
        QVERIFY(pickEnded);
        QCOMPARE(customerAfter, QStringLiteral("Все клиенты"));
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->DBGrid->model()->rowCount(), 10);
    }

    // The query window's drill-downs into the other kinds of window, by their hot keys (the chart,
    // cube and plan ones are hidden buttons): the order with its lines, the sales chart, the cube
    // and the plan.
    void queryWindowOpensEveryKind()
    {
        FForm = Start();
        QVERIFY(FForm);
        FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [](QDialog* d) { return ClickOk(d); });
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы по датам")));
        QVERIFY(f);
        FDialogs->VerifyAllUsed();
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        // Hidden from the tool bar, offered in the window's menu with their hot keys.
        QVERIFY(ToolButton(panel, QStringLiteral("Заказ")));
        for (const QString& hidden : {QStringLiteral("Продажи по датам"), QStringLiteral("Куб продаж"), QStringLiteral("План закупок")})
            QVERIFY2(!ToolButton(panel, hidden), qPrintable(hidden));
        QVERIFY(OnRow(panel, QStringLiteral("Номер"), QStringLiteral("З-0004")));
        QTest::keyClick(FocusGrid(panel), Qt::Key_1, Qt::ControlModifier);
        Settle();
        auto* order = qobject_cast<TMasterDetailForm*>(FForm->FindWindow(62));
        QVERIFY(order);
        QCOMPARE(ColumnTexts(KvChild<TKvDBGrid>(order, "Component")->DBGrid, QStringLiteral("Номер")), QStringList{QStringLiteral("З-0004")});
        const struct {
            Qt::Key Key;
            int Code;
        } kinds[] = {{Qt::Key_2, 20}, {Qt::Key_3, 21}, {Qt::Key_4, 22}};
        for (const auto& kind : kinds) {
            f->BringToFront();
            Settle();
            QTest::keyClick(FocusGrid(panel), kind.Key, Qt::ControlModifier);
            Settle();
            QVERIFY2(FForm->FindWindow(kind.Code), qPrintable(QString::number(kind.Code)));
        }
        QVERIFY(qobject_cast<TChartForm*>(FForm->FindWindow(20)));
        QVERIFY(qobject_cast<TCubeForm*>(FForm->FindWindow(21)));
        QVERIFY(qobject_cast<TPlanForm*>(FForm->FindWindow(22)));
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
            return FilterBy(d, QStringLiteral("Дата"), QStringLiteral("11.02.2025"));
        });
        QTest::keyClick(FocusGrid(panel), Qt::Key_L, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Номер")), QStringList{QStringLiteral("З-0002")});
    }

    // A link filter that cannot be worked out for the rows: the window says so, naming the field
    // and the position, and shows none of the rows the filter was to keep out.
    void linkFilterThatCannotBeWorkedOut_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("overflow") << QStringLiteral("ID = -9223372036854775807 - 2");
        QTest::newRow("division by zero") << QStringLiteral("ID / 0 = 1");
    }
    void linkFilterThatCannotBeWorkedOut()
    {
        QFETCH(QString, filter);
        QFile menu(FCopy + QStringLiteral("/config/menu.ini"));
        QVERIFY(menu.open(QIODevice::ReadOnly));
        QByteArray text = menu.readAll();
        menu.close();
        QVERIFY(text.contains("ANYFILTER PRICE >= 100"));
        text.replace("ANYFILTER PRICE >= 100", "ANYFILTER " + filter.toLatin1());
        QVERIFY(menu.open(QIODevice::WriteOnly | QIODevice::Truncate));
        menu.write(text);
        menu.close();
        FForm = Start();
        QVERIFY(FForm);
        FDialogs->Recording = true;
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Цены от 100 руб.")));
        Settle();
        FDialogs->Recording = false;
        QVERIFY(f);
        const QString shown = FDialogs->Recorded.join(QLatin1Char('|'));
        QVERIFY2(shown.contains(QStringLiteral("Ошибка в выражении фильтра (позиция")) && shown.contains(QStringLiteral("(поле 'ID')")),
                 qPrintable(shown));
        QCOMPARE(KvChild<TKvDBGrid>(f, "Component")->DBGrid->model()->rowCount(), 0);
    }

    // After "Обновить" asked for other dates, the export (Ctrl+E) proposes the window's caption as
    // it is now, not the one of the first dates.
    void exportProposesTheCaptionOfTheReload()
    {
        FForm = Start();
        QVERIFY(FForm);
        FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [](QDialog* d) { return ClickOk(d); });
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы по датам")));
        QVERIFY(f);
        FDialogs->VerifyAllUsed();
        const QString first = f->Caption();
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            int typed = 0;
            for (QFrame* cell : d->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^Cell\\d+$")))) {
                auto* label = cell->findChild<QLabel*>(QStringLiteral("Label"));
                QWidget* date = cell->findChild<QWidget*>(QStringLiteral("Date"));
                QLineEdit* edit = date && date->isVisibleTo(cell) ? date->findChild<QLineEdit*>() : nullptr;
                if (!label || !edit || (label->text() != QStringLiteral("С") && label->text() != QStringLiteral("ПО")))
                    continue;
                edit->setFocus();
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                TypeText(edit, label->text() == QStringLiteral("С") ? QStringLiteral("01.02.2025") : QStringLiteral("28.02.2025"));
                ++typed;
            }
            return typed == 2 ? ClickOk(d) : int(mrAbort);
        });
        QTest::keyClick(FocusGrid(panel), Qt::Key_F5);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(f->Caption(), QStringLiteral("Документы - Заказы по датам: с 01.02.2025 по 28.02.2025"));
        QVERIFY(first != f->Caption());
        QString proposed;
        FDialogs->ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            proposed = KvChild<QLineEdit>(d, "edtFileName")->text();
            return int(mrCancel);
        });
        QTest::keyClick(FocusGrid(panel), Qt::Key_E, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(proposed.contains(QStringLiteral("с 01.02.2025 по 28.02.2025")), qPrintable(proposed));
    }

    // A value another workstation changed shows after the window's own "Обновить", in every kind
    // of window: a table with its reference table (the goods' unit beside the price), the same
    // under a filter of its menu item, a table refreshed by the grid's command, a query over a
    // table, and both grids of a master-detail window, by the master's refresh and by the lines'
    // own button. Until then the window shows the old value.
    void refreshShowsWhatChangedElsewhere_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");      // the window file whose "Обновить" is given ...
        QTest::addColumn<QString>("procedure"); // ... this procedure (empty: as configured)
        QTest::addColumn<QString>("button");    // clicked in place of F5 in the master grid
        QTest::addColumn<bool>("lines");        // the value is read in the lines' grid
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("shown");
        const QString books = QStringLiteral("Справочники"), documents = QStringLiteral("Документы");
        const QString prices = QStringLiteral("Прайс-лист"), orders = QStringLiteral("Заказы с выбором клиента");
        const QString price = QStringLiteral("UPDATE PRICES SET PRICE = 777.77 WHERE ID = 1");
        const QString quantity = QStringLiteral("UPDATE ORDER_LINES SET QUANTITY = 77 WHERE ID = 18");
        QTest::newRow("a table: a price") << books << prices << QString() << QString() << QString() << false << price
                                          << QStringLiteral("Цена, руб.") << QStringLiteral("777,77");
        QTest::newRow("a table: its reference table")
            << books << prices << QString() << QString() << QString() << false
            << QStringLiteral("UPDATE GOODS SET UNIT = 'коробка' WHERE ID = 1") << QStringLiteral("Ед.") << QStringLiteral("коробка");
        QTest::newRow("a table under its menu item's filter")
            << books << QStringLiteral("Цены от 100 руб.") << QString() << QString() << QString() << false << price
            << QStringLiteral("Цена, руб.") << QStringLiteral("777,77");
        QTest::newRow("a table, the grid's refresh")
            << books << prices << QStringLiteral("price_edit.ini") << QStringLiteral("Component.RunRefresh") << QString() << false
            << price << QStringLiteral("Цена, руб.") << QStringLiteral("777,77");
        QTest::newRow("a table of string keys, the grid's refresh")
            << books << QStringLiteral("Единицы измерения") << QString() << QString() << QString() << false
            << QStringLiteral("UPDATE UNITS SET NAME = 'Пачка бумаги' WHERE CODE = 'пачка'") << QStringLiteral("Наименование")
            << QStringLiteral("Пачка бумаги");
        QTest::newRow("a query over a table") << books << QStringLiteral("Поставщики") << QString() << QString() << QString() << false
                                              << QStringLiteral("UPDATE SUPPLIERS SET CITY = 'Вологда' WHERE ID = 1")
                                              << QStringLiteral("Город") << QStringLiteral("Вологда");
        QTest::newRow("master-detail: the master") << documents << orders << QString() << QString() << QString() << false
                                                   << QStringLiteral("UPDATE ORDERS SET REMARK = 'Срочно' WHERE ID = 10")
                                                   << QStringLiteral("Примечание") << QStringLiteral("Срочно");
        QTest::newRow("master-detail: the lines, the master's refresh")
            << documents << orders << QString() << QString() << QString() << true << quantity << QStringLiteral("Количество")
            << QStringLiteral("77");
        QTest::newRow("master-detail: the lines, their own button")
            << documents << orders << QString() << QString() << QStringLiteral("Обновить строки") << true << quantity
            << QStringLiteral("Количество") << QStringLiteral("77");
    }

    void refreshShowsWhatChangedElsewhere()
    {
        QFETCH(QString, group);
        QFETCH(QString, item);
        QFETCH(QString, file);
        QFETCH(QString, procedure);
        QFETCH(QString, button);
        QFETCH(bool, lines);
        QFETCH(QString, sql);
        QFETCH(QString, column);
        QFETCH(QString, shown);
        if (!procedure.isEmpty())
            QVERIFY(KvSetRefreshProcedure(FCopy + QStringLiteral("/config/parameters/") + file, procedure));
        // The lines' timer would refresh them by itself.
        KvStopButtonTimers(FCopy + QStringLiteral("/config/parameters/orders_choose.ini"));
        FForm = Start();
        QVERIFY(FForm);
        TKvWindow* w = ChooseFromMenu(group, item);
        QVERIFY(w);
        auto* master = KvChild<TKvDBGrid>(w, "Component");
        auto* detail = w->findChild<TKvDBGrid*>(QStringLiteral("DetailDataView"));
        if (detail)
            QVERIFY(OnRow(master, QStringLiteral("Номер"), QStringLiteral("З-0010")));
        TKvDBGrid* read = lines ? detail : master;
        QVERIFY(read);
        QVERIFY(!ColumnTexts(read->DBGrid, column).isEmpty());
        SqliteExec(FCopy + QStringLiteral("/data/orders.sqlite"), sql);
        QVERIFY(!ColumnTexts(read->DBGrid, column).contains(shown));
        if (button.isEmpty()) {
            QTest::keyClick(FocusGrid(master), Qt::Key_F5);
        } else {
            QToolButton* b = ToolButton(read, button);
            QVERIFY(b);
            QTest::mouseClick(b, Qt::LeftButton);
        }
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(ColumnTexts(read->DBGrid, column).contains(shown), qPrintable(ColumnTexts(read->DBGrid, column).join(QLatin1Char('|'))));
        QVERIFY(PaintedInGrid(read->DBGrid, column, shown));
    }

    // The button timer presses "Обновить" by itself: a price added meanwhile shows, and one changed. The window's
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
        // A price changed meanwhile shows its new value as well.
        SqliteExec(FCopy + QStringLiteral("/data/orders.sqlite"), QStringLiteral("UPDATE PRICES SET PRICE = 777.77 WHERE ID = 1"));
        QTRY_COMPARE_WITH_TIMEOUT(KvChild<TKvDBGrid>(f, "Component")->DBGrid->model()->rowCount(), 15, 30000);
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Действует с"), QStringLiteral("01.12.2025")));
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Цена, руб."), QStringLiteral("777,77")));
    }

    // The detail's button timer (KV_TIMER_DETAIL) presses "Обновить строки" of the order lines
    // by itself: a line another workstation adds to the current order shows.
    void detailTimerRefreshesTheLines()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы с выбором клиента")));
        QVERIFY(f);
        TKvDBWeelGrid* master = OnRow(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Номер"), QStringLiteral("З-0010"));
        QVERIFY(master);
        auto* detail = KvChild<TKvDBGrid>(f, "DetailDataView");
        QCOMPARE(ColumnTexts(detail->DBGrid, QStringLiteral("Товар")).size(), 2);
        SqliteExec(FCopy + QStringLiteral("/data/orders.sqlite"), QStringLiteral("INSERT INTO ORDER_LINES VALUES (4100, 10, 7, 5, 189)"));
        QTRY_COMPARE_WITH_TIMEOUT(KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid->model()->rowCount(), 3, 30000);
        QVERIFY(PaintedInGrid(detail->DBGrid, QStringLiteral("Товар"), QStringLiteral("Папка-регистратор 75 мм")));
        // The master stays on its order.
        QCOMPARE(ColumnTexts(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Номер"))
                     .value(KvChild<TKvDBGrid>(f, "Component")->DBGrid->currentIndex().row()),
                 QStringLiteral("З-0010"));
    }

    // A tick of the lines' timer that comes while a new line's card is open leaves the card's
    // record alone: the goods and the quantity typed before the tick are saved as typed.
    void detailTimerWaitsForTheOpenCard()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы с выбором клиента")));
        QVERIFY(f);
        QVERIFY(OnRow(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Номер"), QStringLiteral("З-0010")));
        auto* timer = f->findChild<TKvButtonsTimer*>(QStringLiteral("ButtonsTimerDetail"));
        QVERIFY(timer && timer->Timer()->isActive());
        QToolButton* addLine = ToolButton(KvChild<TKvDBGrid>(f, "DetailDataView"), QStringLiteral("Добавить"));
        QVERIFY(addLine);
        const QString folder = QStringLiteral("Папка-регистратор 75 мм");
        bool ticked = false;
        QString picked;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->setWindowModality(Qt::ApplicationModal);
            d->show();
            QApplication::setActiveWindow(d);
            auto* goods = d->findChild<QComboBox*>(QStringLiteral("edtGOODSNAME"));
            if (!goods)
                return int(mrAbort);
            QTest::mouseClick(goods, Qt::LeftButton);
            Settle();
            QAbstractItemView* list = goods->view();
            if (!list->isVisible())
                return int(mrAbort);
            TypeText(list, folder);
            QTest::keyClick(list, Qt::Key_Return);
            Settle();
            picked = goods->currentText();
            if (!TypeInto(d, "QUANTITY", QStringLiteral("6")))
                return int(mrAbort);
            // The timer fires while the card is open.
            QSignalSpy tick(timer->Timer(), &QTimer::timeout);
            ticked = tick.wait(30000);
            Settle();
            return ClickOk(d);
        });
        QTest::mouseClick(addLine, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(ticked);
        QCOMPARE(picked, folder);
        QCOMPARE(Rows(QStringLiteral("SELECT CAST(QUANTITY AS INTEGER) FROM ORDER_LINES WHERE ORDER_ID = 10 AND GOODS_ID = 7")),
                 QStringList{QStringLiteral("6")});
        // The timer goes on refreshing once the card is closed.
        SqliteExec(FCopy + QStringLiteral("/data/orders.sqlite"), QStringLiteral("INSERT INTO ORDER_LINES VALUES (4100, 10, 8, 5, 189)"));
        QTRY_COMPARE_WITH_TIMEOUT(KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid->model()->rowCount(), 4, 30000);
    }

    // The suppliers' menu (a right click on the grid) names each command's hot key as the window's
    // buttons do: "Изменить" with Enter, not with the toolkit's "Return".
    void menuNamesTheHotKeys()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QVERIFY(grid);
        const QPoint at = grid->visualRect(grid->model()->index(0, GridColumn(grid, QStringLiteral("Поставщик")))).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &click);
        Settle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        TMenuTexts drawn;
        menu->setStyle(&drawn);
        (void)menu->grab();
        menu->setStyle(nullptr);
        menu->close();
        for (const QString& entry : {QStringLiteral("Добавить\tIns"), QStringLiteral("Изменить\tEnter"),
                                     QStringLiteral("Удалить\tCtrl+Del"), QStringLiteral("Поиск с фильтрацией\tCtrl+Shift+F")})
            QVERIFY2(drawn.Texts.contains(entry), qPrintable(drawn.Texts.join(QLatin1Char('|'))));
    }

    // The region chosen from "Сервис → Регион работы" or with the suppliers' hidden button "Регион"
    // (taken from the window's menu) shows in the main window's title at once.
    void regionShowsInTheTitle_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("menu") << false;
        QTest::newRow("window's button") << true;
    }
    void regionShowsInTheTitle()
    {
        QFETCH(bool, byButton);
        FForm = Start();
        QVERIFY(FForm);
        QVERIFY2(FForm->windowTitle().contains(QStringLiteral("Северо-Запад")), qPrintable(FForm->windowTitle()));
        TGridForm* f = byButton ? OpenSuppliers() : nullptr;
        QVERIFY(!byButton || f);
        FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog* d) {
            return ChooseString(d, QStringLiteral("Урал"));
        });
        if (byButton) {
            TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
            const QPoint at = grid->visualRect(grid->model()->index(0, GridColumn(grid, QStringLiteral("Поставщик")))).center();
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
            QApplication::sendEvent(grid->viewport(), &click);
            Settle();
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction* region = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == QStringLiteral("Регион"))
                    region = a;
            QVERIFY(region);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(region).center());
        } else {
            ChooseFromMenu(QStringLiteral("Сервис"), QStringLiteral("Регион работы"));
        }
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(FForm->windowTitle().contains(QStringLiteral("Урал")), qPrintable(FForm->windowTitle()));
        QVERIFY2(!FForm->windowTitle().contains(QStringLiteral("Северо-Запад")), qPrintable(FForm->windowTitle()));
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
        bool pickEnded = false;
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
                // The key ended the pick: its window is gone whole, not left blank.
                pickEnded = !c->isVisible() && pick->isVisibleTo(c);
                return c->result();
            });
            QTest::mouseClick(cityEdit->Button(), Qt::LeftButton);
            Settle();
            return ClickOk(d);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(pickEnded);
        // The key opened nothing of the picked window's own.
        QCOMPARE(FDialogs->Recorded, QStringList());
        QCOMPARE(Rows(QStringLiteral("SELECT CITY FROM SUPPLIERS WHERE ID = 3")), QStringList{city});
    }

    // "Библиотеки → Окно параметров" opens the form of the showcase's window library in a window
    // captioned by the menu's group and item, showing the window's parameter file and the note kept
    // in it; the item again brings the same window back.
    void pluginWindowFromTheMenu()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* window = qobject_cast<TCustomWindowForm*>(ChooseFromMenu(QStringLiteral("Библиотеки"), QStringLiteral("Окно параметров")));
        QVERIFY(window);
        QCOMPARE(window->Caption(), QStringLiteral("Библиотеки - Окно параметров"));
        const QString file = FCopy + QStringLiteral("/config/parameters/plugin_window.ini");
        QCOMPARE(KvChild<QLineEdit>(window, "edtFileName")->text(), file);
        QCOMPARE(KvChild<QLabel>(window, "lblNote")->text(), TKvIniFile(file).ReadString(QStringLiteral("SHOWCASE_WINDOW"), QStringLiteral("NOTE"), QString()));
        auto* tree = KvChild<QTreeWidget>(window, "tvParameters");
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("[SHOWCASE_WINDOW]"));
        QVERIFY(window->ChildWnd()->isVisible());
        QVERIFY(!KvChild<QWidget>(window, "AdminPanel")->isVisible());
        const int open = FForm->MdiChildren().size();
        QCOMPARE(ChooseFromMenu(QStringLiteral("Библиотеки"), QStringLiteral("Окно параметров")), window);
        QCOMPARE(FForm->MdiChildren().size(), open);
    }

    // With the admin window open the library window shows its admin panel: "Настроить окно" runs
    // the library's set-up, whose note OK writes into the window's parameter file and Cancel
    // leaves alone; "Закрыть окно" closes the window, and the window opened again shows the note.
    void pluginWindowSetUp()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* window = qobject_cast<TCustomWindowForm*>(ChooseFromMenu(QStringLiteral("Библиотеки"), QStringLiteral("Окно параметров")));
        QVERIFY(window);
        QToolButton* adminButton = nullptr;
        for (QToolBar* bar : FForm->findChildren<QToolBar*>())
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(FForm->actAdminWnd)); b && b->isVisible())
                adminButton = b;
        QVERIFY(adminButton);
        QTest::mouseClick(adminButton, Qt::LeftButton);
        Settle();
        QVERIFY(FForm->AdminMode());
        // Back to the library window by a click on its form.
        auto* tree = KvChild<QTreeWidget>(window, "tvParameters");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        Settle();
        QCOMPARE(FForm->ActiveMdiChild(), window);
        auto* adminPanel = KvChild<QWidget>(window, "AdminPanel");
        QVERIFY(adminPanel->isVisible());
        QCOMPARE(window->ChildWnd()->height(), window->height() - adminPanel->height());
        QPushButton* setUp = nullptr;
        QPushButton* close = nullptr;
        for (QPushButton* b : adminPanel->findChildren<QPushButton*>())
            (b->text() == QStringLiteral("Настроить окно") ? setUp : close) = b;
        QVERIFY(setUp && close && close->text() == QStringLiteral("Закрыть окно"));
        const QString file = FCopy + QStringLiteral("/config/parameters/plugin_window.ini");
        auto readFile = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = readFile();
        const QString note = QStringLiteral("Заметка, заданная настройкой");
        for (const bool ok : {false, true}) {
            QString shown;
            FDialogs->ExpectModal(QStringLiteral("frmShowcaseWindowConfig"), [&](QDialog* d) {
                d->show();
                auto* edit = KvChild<QLineEdit>(d, "edtNote");
                shown = edit->text();
                edit->setFocus();
                edit->selectAll();
                TypeText(edit, note);
                if (ok)
                    return ClickOk(d);
                QTest::mouseClick(KvChild<QPushButton>(d, "btnCancel"), Qt::LeftButton);
                return d->result();
            });
            QTest::mouseClick(setUp, Qt::LeftButton);
            Settle();
            FDialogs->VerifyAllUsed();
            // The dialog shows the note the file holds (Cancel the first time left it).
            QCOMPARE(shown, QStringLiteral("Эту заметку окно берёт из своего файла параметров; её меняет кнопка «Настроить окно»."));
            if (!ok)
                QCOMPARE(readFile(), before);
        }
        const TKvIniFile ini(file);
        QCOMPARE(ini.ReadString(QStringLiteral("SHOWCASE_WINDOW"), QStringLiteral("NOTE"), QString()), note);
        QCOMPARE(ini.ReadString(QStringLiteral("SHOWCASE_WINDOW"), QStringLiteral("TITLE"), QString()),
                 QStringLiteral("Окно библиотеки customwnd_showcase: файл параметров, который ему передан"));
        QPointer<TCustomWindowForm> closed(window);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!closed);
        window = qobject_cast<TCustomWindowForm*>(ChooseFromMenu(QStringLiteral("Библиотеки"), QStringLiteral("Окно параметров")));
        QVERIFY(window);
        QCOMPARE(KvChild<QLabel>(window, "lblNote")->text(), note);
    }

    // The archive's buttons run a procedure of each plug-in library of the program's library
    // folder: inserting copies the goods not yet archived (its settings in the window file) and the
    // grid shows them, and pressed again it finds nothing more to copy; Vantrel's step asks a
    // server that is not there, and the error window shows the library's report; Quillet asks for
    // the scanner's file, and cancelled, nothing changes.
    void buttonProceduresOfTheLibraries()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Библиотеки"), QStringLiteral("Архив товаров")));
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Товар")), QStringList{QStringLiteral("Бумага А4, 500 листов")});
        const QString goods = QStringLiteral("SELECT ID || '|' || NAME || '|' || UNIT FROM GOODS ORDER BY ID");
        const QString archive = QStringLiteral("SELECT ID || '|' || NAME || '|' || UNIT FROM GOODS_ARCHIVE ORDER BY ID");
        for (int press = 0; press < 2; ++press) {
            QTest::keyClick(FocusGrid(panel), Qt::Key_1, Qt::ControlModifier);
            Settle();
            FDialogs->VerifyAllUsed();
            QCOMPARE(Rows(archive), Rows(goods));
        }
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM GOODS_ARCHIVE")), QStringList{QStringLiteral("12")});
        QCOMPARE(Rows(QStringLiteral("SELECT NOTE FROM GOODS_ARCHIVE WHERE ID = 1")), QStringList{QStringLiteral("Первая запись архива")});
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Товар")).size(), 12);
        const QString all = QStringLiteral("SELECT ID || '|' || NAME || '|' || UNIT || '|' || COALESCE(NOTE, '') FROM GOODS_ARCHIVE ORDER BY ID");
        const QStringList kept = Rows(all);

        QString shown, details;
        FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&](QDialog* d) {
            shown = KvChild<QLabel>(d, "Label1")->text();
            details = KvErrorWindowText(d);
            return int(mrOk);
        });
        QTest::mouseClick(ToolButton(panel, QStringLiteral("Передать на сервер")), Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(shown, QStringLiteral("Ошибка импорта данных."));
        QVERIFY2(details.contains(QStringLiteral("Ошибка при получении данных.")) &&
                     details.contains(QStringLiteral("1. Неверно указан адрес соединения.")),
                 qPrintable(details));
        QCOMPARE(Rows(all), kept);

        FDialogs->ExpectFile(QString());
        QTest::mouseClick(ToolButton(panel, QStringLiteral("Со сканера")), Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(Rows(all), kept);
        QCOMPARE(ColumnTexts(panel->DBGrid, QStringLiteral("Товар")).size(), 12);
    }

    // Every command the chart publishes is named in the catalogue for the chart, and the
    // suppliers' discount chart has a button for each of them.
    void chartWindowReachesEveryChartCommand()
    {
        TKvButtonsConfigItems components, switches, procedures;
        KvLoadButtonsCatalogue(FCopy + QStringLiteral("/config/method_names.ini"), components, switches, procedures);
        const TKvIniFile window(FCopy + QStringLiteral("/config/parameters/suppliers_chart.ini"));
        QStringList buttons;
        for (int b = 0; b < window.ReadInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), 0); ++b)
            buttons << window.ReadString(QStringLiteral("BUTTONS_%1").arg(b), QStringLiteral("ProcName"), QString());
        QStringList missing;
        for (const QString& name : TPublished<void(QObject*)>::Names(&TKvDBChart::staticMetaObject)) {
            const QString proc = QStringLiteral("Component.") + name;
            if (procedures.FindShown(proc, QStringLiteral("TKvDBChart")) < 0)
                missing << proc + QStringLiteral(": not in the catalogue");
            if (!buttons.contains(proc))
                missing << proc + QStringLiteral(": no button");
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // The purchase plan offers every command of the plan grid on a button of its own, each named
    // in the catalogue (so that the button editor shows its procedure); the grid's settings are
    // reached in admin mode by the button editor's "Настроить компонент".
    void planWindowReachesEveryPlanCommand()
    {
        TKvButtonsConfigItems components, switches, procedures;
        KvLoadButtonsCatalogue(FCopy + QStringLiteral("/config/method_names.ini"), components, switches, procedures);
        const TKvIniFile window(FCopy + QStringLiteral("/config/parameters/purchase_plan.ini"));
        QStringList buttons;
        for (int b = 0; b < window.ReadInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), 0); ++b)
            buttons << window.ReadString(QStringLiteral("BUTTONS_%1").arg(b), QStringLiteral("ProcName"), QString());
        QStringList missing;
        for (const QString& name : TPublished<void(QObject*)>::Names(&TKvDBPlanGrid::staticMetaObject)) {
            if (name == QStringLiteral("EditComponent"))
                continue;
            const QString proc = QStringLiteral("Component.") + name;
            if (procedures.FindShown(proc, QStringLiteral("TKvDBPlanGrid")) < 0)
                missing << proc + QStringLiteral(": not in the catalogue");
            if (!buttons.contains(proc))
                missing << proc + QStringLiteral(": no button");
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // The plan's day types, weekend marking, moves and halving from the window's keys and tool
    // bar: each cell's day type and quantity read back in the grid, and after "Сохранить" the day
    // types in the table. Ctrl+F4, the frame's close key too, marks a repair and leaves the window
    // open; Ctrl+W, which no command holds, closes it.
    void planCommandsFromKeysAndButtons()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* plan = qobject_cast<TPlanForm*>(ChooseFromMenu(QStringLiteral("Анализ"), QStringLiteral("План закупок")));
        QVERIFY(plan);
        plan->MdiFrame()->showMaximized();
        Settle();
        TKvBrainGrid* brain = plan->Component->BrainGrid();
        TKvBrainStringGrid* grid = brain->Grid();
        QVERIFY(grid->ColCount() > 3);
        QCOMPARE(grid->RowCount(), 15); // the caption row and 03.03.2025 .. 16.03.2025
        auto clickCell = [&](int ACol, int ARow) {
            grid->scrollTo(grid->model()->index(ARow - 1, ACol - 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(ARow - 1, ACol - 1)).center());
            QTRY_VERIFY(QApplication::focusWidget() == grid);
            QCOMPARE(grid->Col(), ACol);
            QCOMPARE(grid->Row(), ARow);
        };
        auto key = [&](Qt::Key AKey, Qt::KeyboardModifiers AModifiers) {
            QTest::keyClick(QApplication::focusWidget(), AKey, AModifiers);
            Settle();
        };
        auto press = [&](const QString& ACaption) {
            QToolButton* button = nullptr;
            for (int i = 0; i < plan->Component->Bill.Count(); ++i)
                if (plan->Component->Bill.Items(i)->Caption == ACaption)
                    button = plan->Component->Bill.Items(i)->ToolButton;
            QVERIFY2(button && button->isVisible(), qPrintable(ACaption));
            QTest::mouseClick(button, Qt::LeftButton);
            Settle();
        };
        auto dayType = [&](int ACol, int ARow) {
            TKvBrainGridCell* cell = brain->GridCell(ACol, ARow);
            return cell ? cell->DayType : QStringLiteral("<no cell>");
        };

        // The current cell's day type, by the keys.
        const struct {
            Qt::Key Key;
            QString DayType;
        } days[] = {{Qt::Key_F2, QStringLiteral("WEEKEND")}, {Qt::Key_F4, QStringLiteral("REPAIR")},
                    {Qt::Key_F3, QStringLiteral("WORKDAY")}, {Qt::Key_F4, QStringLiteral("REPAIR")}};
        clickCell(1, 1);
        QPointer<TPlanForm> open(plan);
        for (const auto& day : days) {
            key(day.Key, Qt::ControlModifier);
            QVERIFY(open);
            QCOMPARE(dayType(1, 1), day.DayType);
            QCOMPARE(dayType(2, 1), QString());
        }
        // The whole row, by its button: a repair row on 04.03.2025.
        clickCell(2, 2);
        press(QStringLiteral("Ремонты строка"));
        for (int c = 1; c < grid->ColCount(); ++c)
            QCOMPARE(dayType(c, 2), QStringLiteral("REPAIR"));
        QCOMPARE(dayType(1, 3), QString());
        // The weekends of every row, by their button: the days past the working days of a week
        // that starts on Monday (with the plan's five, Saturdays and Sundays), every item.
        press(QStringLiteral("Проставить все выходные"));
        const int working = plan->Component->BrainTree()->DaysPerWeek;
        QCOMPARE(working, 5);
        for (int r = 3; r < grid->RowCount(); ++r) {
            const QDate date = QDate::fromString(grid->Cells(0, r), QStringLiteral("dd.MM.yyyy"));
            QVERIFY2(date.isValid(), qPrintable(grid->Cells(0, r)));
            const QString expected = date.dayOfWeek() > working ? QStringLiteral("WEEKEND") : QString();
            for (int c = 1; c < grid->ColCount(); ++c)
                QVERIFY2(dayType(c, r) == expected, qPrintable(grid->Cells(0, r) + QStringLiteral(": ") + dayType(c, r)));
        }
        QCOMPARE(dayType(1, 1), QStringLiteral("REPAIR"));

        // A move to the right adds the quantity to the neighbour's; the halving leaves half of it
        // and gives the other half to the next day.
        int row = 0;
        for (int r = 3; r < grid->RowCount() - 1 && !row; ++r)
            if (!grid->Cells(1, r).isEmpty() && !grid->Cells(2, r).isEmpty())
                row = r;
        QVERIFY(row > 0);
        // Quantities as the cells show them, with a decimal comma.
        auto quantity = [&](int ACol, int ARow) {
            bool ok = false;
            const double value = QString(grid->Cells(ACol, ARow)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            return ok ? value : -1.0;
        };
        const double a = quantity(1, row), b = quantity(2, row);
        QVERIFY(a > 0 && b > 0);
        clickCell(1, row);
        key(Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(grid->Cells(1, row), QString());
        QCOMPARE(quantity(2, row), a + b);
        QCOMPARE(grid->Col(), 2);
        key(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(quantity(2, row), (a + b) / 2);
        QCOMPARE(quantity(2, row + 1), (a + b) / 2);

        // Saved, the day types stand in the table beside the quantities.
        const QString item = grid->Cells(1, 0);
        QVERIFY(!grid->Cells(1, 1).isEmpty());
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Rows(QStringLiteral("SELECT DAYTYPE FROM PURCHASE_PLAN WHERE ITEM = '%1' AND PLAN_DATE = '03.03.2025'").arg(item)),
                 QStringList{QStringLiteral("REPAIR")});
        QVERIFY(open);
        // A close key no command of the window holds closes it.
        key(Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!open);
    }

    // Admin mode on the discount chart: the button editor's "Настроить компонент" lists the editors
    // of every window first (F9 opens the first of them, the data source's) and the chart's own
    // "Настройка графика" after them; chosen from the list it opens the chart's settings, where
    // the outside program is chosen; a click on the bar of the supplier
    // with a logo and "Внешняя программа" (Ctrl+O) open the logo, named by %REMOTE_PATH% in the
    // table, with that program; the window file keeps the program when the window closes.
    void chartSettingsFromTheButtonEditor()
    {
        TTestShell shell;
        FForm = Start();
        QVERIFY(FForm);
        FForm->actAdminWnd->trigger();
        QVERIFY(FForm->AdminMode());
        auto* f = qobject_cast<TChartForm*>(ChooseFromMenu(QStringLiteral("Анализ"), QStringLiteral("Скидки поставщиков")));
        QVERIFY(f);
        auto* editor = f->findChild<TKvButtonsConfig*>();
        QVERIFY(editor && editor->isVisible());
        QString title;
        FDialogs->ExpectModal(QStringLiteral("frmChartEdit"), [&title](QDialog* d) {
            title = d->windowTitle();
            KvChild<TKvComboEdit>(d, "cedAPIProgram")->SetText(QStringLiteral("viewer"));
            return int(mrOk);
        });
        QMenu* list = nullptr;
        for (QToolButton* b : editor->findChildren<QToolButton*>(QStringLiteral("ComponentsToolButton")))
            if (b->menu())
                list = b->menu();
        QVERIFY(list);
        QStringList editors;
        for (QAction* a : list->actions())
            editors << a->text();
        QCOMPARE(editors, (QStringList{QStringLiteral("Источник данных"), QStringLiteral("Параметры окна"),
                                       QStringLiteral("Текст запроса"), QStringLiteral("Таймер кнопок"),
                                       QStringLiteral("Настройка графика")}));
        PickComponentEditor(editor, QStringLiteral("Настройка графика"));
        FDialogs->VerifyAllUsed();
        QCOMPARE(title, QStringLiteral("Настройка графика"));
        TKvChartView* view = f->Component->DBChart();
        QChart* chart = view->chart();
        QCOMPARE(view->Series(0)->Title, QStringLiteral("Скидка, %"));
        // The fourth supplier's discount: the first bar of the fourth place.
        const double share = 0.8 / view->SeriesCount();
        const QPointF bar = chart->mapToPosition(QPointF(3 - 0.4 + share / 2, view->Series(0)->Y[3] / 2),
                                                 chart->series().first());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(chart->mapToScene(bar)));
        Settle();
        QCOMPARE(f->Component->SelectedSeries(), view->Series(0));
        QCOMPARE(view->Series(0)->Tag, 3);
        // KV_GRAB_DIR=<folder> keeps the picture of the window with the picked bar.
        if (const QString dir = qEnvironmentVariable("KV_GRAB_DIR"); !dir.isEmpty())
            f->grab().save(dir + QStringLiteral("/showcase-suppliers-chart.png"));
        QToolButton* open = nullptr;
        for (QToolButton* b : f->Component->findChildren<QToolButton*>())
            if (b->isVisible() && b->defaultAction() && b->defaultAction()->text() == QStringLiteral("Внешняя программа"))
                open = b;
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        Settle();
        const QString logo = FCopy + QStringLiteral("/config/logo.bmp");
        QVERIFY(QFileInfo::exists(logo));
        QCOMPARE(shell.Calls, QStringList{QStringLiteral("start: viewer|") + QFileInfo(logo).absoluteFilePath()});
        f->close();
        Settle();
        const TKvIniFile ini(FCopy + QStringLiteral("/config/parameters/suppliers_chart.ini"));
        QCOMPARE(ini.ReadString(QStringLiteral("COMPONENT"), QStringLiteral("API_PROGRAM"), QString()), QStringLiteral("viewer"));
    }

    // Admin mode: the archive's button editor names each library's procedure as the library
    // folder's scan lists it, and "Настроить кнопку" (F10) on the copying button opens the
    // library's options with the settings of the window file; Cancel leaves the file as it was,
    // OK writes the same settings, which the window keeps when it closes.
    void buttonEditorSetsUpALibraryButton()
    {
        FForm = Start();
        QVERIFY(FForm);
        FForm->actAdminWnd->trigger();
        QVERIFY(FForm->AdminMode());
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Библиотеки"), QStringLiteral("Архив товаров")));
        QVERIFY(f);
        auto* editor = f->findChild<TKvButtonsConfig*>();
        QVERIFY(editor && editor->isVisible());
        QTreeWidget* tree = editor->MainTree();
        auto* procedure = KvChild<TKvComboEdit>(editor, "FOptionPROCEDURE");
        auto select = [&](const QString& ACaption) {
            const QList<QTreeWidgetItem*> found = tree->findItems(ACaption, Qt::MatchExactly | Qt::MatchRecursive);
            if (found.isEmpty())
                return false;
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
            Settle();
            return tree->currentItem() == found.first();
        };
        const QList<QPair<QString, QString>> buttons{
            {QStringLiteral("Взять из товаров"), QStringLiteral("inserting.ExportData")},
            {QStringLiteral("Передать на сервер"), QStringLiteral("Vantrel.MoveLinked")},
            {QStringLiteral("Со сканера"), QStringLiteral("Quillet.ImportData")},
        };
        for (const auto& b : buttons) {
            QVERIFY2(select(b.first), qPrintable(b.first));
            QCOMPARE(procedure->Text(), QStringLiteral("Внешняя процедура '") + b.second + QLatin1Char('\''));
        }
        const QString file = FCopy + QStringLiteral("/config/parameters/goods_archive.ini");
        auto settings = [&file] {
            const TKvIniFile ini(file);
            QStringList lines;
            for (const QString& key : ini.ReadSection(QStringLiteral("BUTTON_ID40")))
                lines << key + QLatin1Char('=') + ini.ReadString(QStringLiteral("BUTTON_ID40"), key, QString());
            return lines;
        };
        const QStringList before = settings();
        QVERIFY(before.contains(QStringLiteral("PROD__EXP_TABLENAME=GOODS_ARCHIVE")));
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        raw.close();
        QVERIFY(select(QStringLiteral("Взять из товаров")));
        QByteArray afterOk;
        for (const bool ok : {false, true, true}) {
            QString alias, query;
            FDialogs->ExpectModal(QStringLiteral("FormOptions"), [&](QDialog* d) {
                d->show();
                alias = KvChild<QComboBox>(d, "ComboBox1")->currentText();
                query = KvChild<QPlainTextEdit>(d, "Memo1")->toPlainText();
                if (ok)
                    return ClickOk(d);
                QTest::mouseClick(KvChild<QPushButton>(d, "btnCancel"), Qt::LeftButton);
                return d->result();
            });
            QTest::keyClick(tree, Qt::Key_F10);
            Settle();
            FDialogs->VerifyAllUsed();
            QCOMPARE(alias, QStringLiteral("ORDERS"));
            QCOMPARE(query, QStringLiteral("SELECT ID, NAME, UNIT FROM GOODS\nWHERE ID NOT IN (SELECT ID FROM GOODS_ARCHIVE) ORDER BY ID"));
            // Cancel leaves the file as it was; OK on the same settings, saved again, writes the
            // bytes of the save before (no line is added at each save).
            QVERIFY(raw.open(QIODevice::ReadOnly));
            const QByteArray now = raw.readAll();
            raw.close();
            if (!ok || !afterOk.isEmpty())
                QCOMPARE(now, ok ? afterOk : bytes);
            if (ok)
                afterOk = now;
        }
        QCOMPARE(settings(), before);
        // The exchange button's step editor shows the window file's step; it has no cancel, so an
        // edit left with Esc is saved into the file.
        QVERIFY(select(QStringLiteral("Передать на сервер")));
        QString keyField;
        FDialogs->ExpectModal(QStringLiteral("OptionsForm"), [&](QDialog* d) {
            d->show();
            keyField = KvChild<QLineEdit>(d, "MasterKeyField")->text();
            auto* table = KvChild<QLineEdit>(d, "ExportTable");
            table->setFocus();
            QTest::keyClicks(table, QStringLiteral("ARCHIVE_COPY"));
            QTest::keyClick(table, Qt::Key_Escape);
            return d->result();
        });
        QTest::keyClick(tree, Qt::Key_F10);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(keyField, QStringLiteral("ID"));
        QCOMPARE(TKvIniFile(file).ReadString(QStringLiteral("АРХИВ"), QStringLiteral("EXPORT_TABLE"), QString()),
                 QStringLiteral("ARCHIVE_COPY"));
        QPointer<TGridForm> closed(f);
        f->MdiFrame()->close();
        QTRY_VERIFY(!closed);
        QCOMPARE(settings(), before);
    }

    // Admin mode on the orders by dates, opened with a remark typed into its parameter dialog:
    // every editor of the button editor's "Настроить компонент" list, left with Esc, writes
    // nothing; the window file stays byte for byte as it was, also after the window is closed.
    void componentEditorsLeftWithEscWriteNothing_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("link") << QStringLiteral("Параметры окна") << QStringLiteral("frmExtraLinkEdit");
        QTest::newRow("data source") << QStringLiteral("Источник данных") << QStringLiteral("TfrmMetaSourceColumn");
        QTest::newRow("timer") << QStringLiteral("Таймер кнопок") << QStringLiteral("FormKvButtonsTimerConfig");
        // "Настроить кнопку" (F10) on "Строки заказа": the window link dialog, and in it the link's
        // parameters ("Настроить ссылку"), each left with Esc.
        QTest::newRow("button set-up") << QString() << QStringLiteral("ConfigInnerProcForm");
    }
    void componentEditorsLeftWithEscWriteNothing()
    {
        QFETCH(QString, editor);
        QFETCH(QString, dialog);
        FForm = Start();
        QVERIFY(FForm);
        FForm->actAdminWnd->trigger();
        QVERIFY(FForm->AdminMode());
        const QString file = FCopy + QStringLiteral("/config/parameters/orders_dates.ini");
        auto bytes = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = bytes();
        QVERIFY(!before.isEmpty());
        FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            for (QFrame* cell : d->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^Cell\\d+$")))) {
                auto* label = cell->findChild<QLabel*>(QStringLiteral("Label"));
                auto* edit = cell->findChild<QLineEdit*>(QStringLiteral("Edit"));
                if (label && label->text() == QStringLiteral("Отметка") && edit) {
                    edit->setFocus();
                    TypeText(edit, QStringLiteral("Счёт"));
                }
            }
            return ClickOk(d);
        });
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы по датам")));
        QVERIFY(f);
        auto* buttons = f->findChild<TKvButtonsConfig*>();
        QVERIFY(buttons && buttons->isVisible());
        // Esc where the keyboard is; an editor open in a cell takes the first one.
        const auto escape = [](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            for (int i = 0; i < 3 && d->result() == 0; ++i) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus && d->isAncestorOf(focus) ? focus : d, Qt::Key_Escape);
            }
            return d->result();
        };
        int shown = 0;
        FDialogs->ExpectModal(dialog, [&](QDialog* d) {
            ++shown;
            if (editor.isEmpty()) {
                FDialogs->ExpectModal(QStringLiteral("frmMetaLinkEdit"), [&](QDialog* link) {
                    ++shown;
                    return escape(link);
                });
                d->show();
                QTest::mouseClick(KvChild<QPushButton>(d, "Button1"), Qt::LeftButton);
            }
            return escape(d);
        });
        if (editor.isEmpty()) {
            QTreeWidget* tree = buttons->MainTree();
            const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("Строки заказа"), Qt::MatchExactly);
            QVERIFY(!found.isEmpty());
            tree->scrollToItem(found.first());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
            QTest::keyClick(tree, Qt::Key_F10);
            Settle();
        } else {
            PickComponentEditor(buttons, editor);
        }
        FDialogs->VerifyAllUsed();
        QCOMPARE(shown, editor.isEmpty() ? 2 : 1);
        QCOMPARE(bytes(), before);
        QPointer<TGridForm> closed(f);
        f->MdiFrame()->close();
        QTRY_VERIFY(!closed);
        QCOMPARE(bytes(), before);
    }

    // Admin mode on the prices by the timer: a description given to a button (Ctrl+F2, typed, OK)
    // and applied with "Применить" is in the window file once the window closes.
    void descriptionAloneIsWritten()
    {
        FForm = Start();
        QVERIFY(FForm);
        FForm->actAdminWnd->trigger();
        QVERIFY(FForm->AdminMode());
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Цены по таймеру")));
        QVERIFY(f);
        auto* editor = f->findChild<TKvButtonsConfig*>();
        QVERIFY(editor && editor->isVisible());
        QTreeWidget* tree = editor->MainTree();
        QVERIFY(tree->topLevelItemCount() > 0);
        QTreeWidgetItem* first = tree->topLevelItem(0);
        tree->scrollToItem(first);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(first).center());
        Settle();
        QCOMPARE(tree->currentItem(), first);
        const QString caption = first->text(0);
        FDialogs->ExpectModal(QStringLiteral("frmEditStrings"), [](QDialog* d) {
            d->show();
            auto* memo = KvChild<QPlainTextEdit>(d, "Memo");
            memo->setFocus();
            TypeText(memo, QStringLiteral("Цены каждые полминуты"));
            return ClickOk(d);
        });
        QTest::keyClick(tree, Qt::Key_F2, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        auto* apply = qobject_cast<QToolButton*>(editor->MainToolBar()->widgetForAction(editor->Action(QStringLiteral("ActionBuildButtons"))));
        QVERIFY(apply && apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        Settle();
        QVERIFY(!editor->Changed());
        QPointer<TGridForm> closed(f);
        f->MdiFrame()->close();
        QTRY_VERIFY(!closed);
        const TKvIniFile ini(FCopy + QStringLiteral("/config/parameters/prices_timer.ini"));
        QCOMPARE(ini.ReadString(QStringLiteral("BUTTONS_0"), QStringLiteral("Caption"), QString()), caption);
        QCOMPARE(ini.ReadStrings(QStringLiteral("BUTTONS_0"), QStringLiteral("Description")),
                 QStringList{QStringLiteral("Цены каждые полминуты")});
    }

    // Admin mode: the picture chooser of a button opens with no picture chosen; Enter there, or OK,
    // with nothing picked leaves the button's picture as it was.
    void pictureChooserWithoutAPickKeepsThePicture()
    {
        FForm = Start();
        QVERIFY(FForm);
        FForm->actAdminWnd->trigger();
        QVERIFY(FForm->AdminMode());
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Цены по таймеру")));
        QVERIFY(f);
        auto* editor = f->findChild<TKvButtonsConfig*>();
        QVERIFY(editor);
        QTreeWidget* tree = editor->MainTree();
        QTreeWidgetItem* first = tree->topLevelItem(0);
        tree->scrollToItem(first);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(first).center());
        Settle();
        auto* picture = KvChild<TKvComboEdit>(editor, "FOptionPICTURE");
        const QString before = picture->Text();
        int selected = -1;
        FDialogs->ExpectModal(QStringLiteral("BitmapsBinEdit"), [&selected](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            auto* list = KvChild<QListWidget>(d, "lvPictures");
            list->setFocus();
            selected = int(list->selectedItems().size());
            QTest::keyClick(list, Qt::Key_Return);
            if (d->result() == 0)
                return ClickOk(d);
            return d->result();
        });
        QTest::mouseClick(picture->Button(), Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(selected, 0);
        QCOMPARE(picture->Text(), before);
        QVERIFY(!editor->Changed());
    }

    // Admin mode: the customers' window picked from a supplier's "Город" shows its button editor,
    // as the windows of the main window's area do.
    void pickWindowShowsItsButtonEditorInAdminMode()
    {
        FForm = Start();
        QVERIFY(FForm);
        FForm->actAdminWnd->trigger();
        QVERIFY(FForm->AdminMode());
        TGridForm* f = OpenSuppliers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = OnRow(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Поставщик"),
                                    QStringLiteral("АО «Пишущие принадлежности»"));
        QVERIFY(grid);
        bool editorShown = false, pickShown = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            TKvDBComboEdit* city = Chooser(d, "CITY");
            if (!city)
                return int(mrAbort);
            FDialogs->ExpectModal(QStringLiteral("GridForm"), [&](QDialog* c) {
                c->show();
                pickShown = true;
                auto* editor = c->findChild<TKvButtonsConfig*>();
                editorShown = editor && editor->isVisible() && editor->Active();
                QTest::keyClick(c, Qt::Key_Escape);
                return c->result();
            });
            QTest::mouseClick(city->Button(), Qt::LeftButton);
            Settle();
            QTest::mouseClick(KvChild<QPushButton>(d, "btnCancel"), Qt::LeftButton);
            return d->result();
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(pickShown);
        QVERIFY(editorShown);
    }

    // The archive's note has INSERTONLY: the card offers it on a new record and on a stored one
    // alike, and OK writes it both times (the switch has no effect).
    void insertOnlyNoteHasNoEffect()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Библиотеки"), QStringLiteral("Архив товаров")));
        QVERIFY(f);
        auto* panel = KvChild<TKvDBGrid>(f, "Component");
        bool editable = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QLineEdit* note = FieldEdit(d, "NOTE");
            editable = note && note->isEnabled() && !note->isReadOnly();
            return TypeInto(d, "NAME", QStringLiteral("Линейка 30 см")) &&
                           TypeInto(d, "NOTE", QStringLiteral("Новая запись"))
                       ? ClickOk(d)
                       : int(mrAbort);
        });
        QTest::keyClick(FocusGrid(panel), Qt::Key_Insert);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(editable);
        QCOMPARE(Rows(QStringLiteral("SELECT ID || '|' || NAME || '|' || NOTE FROM GOODS_ARCHIVE WHERE ID > 1")),
                 QStringList{QStringLiteral("2|Линейка 30 см|Новая запись")});
        TKvDBWeelGrid* grid = OnRow(panel, QStringLiteral("Товар"), QStringLiteral("Бумага А4, 500 листов"));
        QVERIFY(grid);
        editable = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QLineEdit* note = FieldEdit(d, "NOTE");
            editable = note && note->isEnabled() && !note->isReadOnly();
            return TypeInto(d, "NOTE", QStringLiteral("Изменено")) ? ClickOk(d) : int(mrAbort);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(editable);
        QCOMPARE(Rows(QStringLiteral("SELECT NOTE FROM GOODS_ARCHIVE WHERE ID = 1")), QStringList{QStringLiteral("Изменено")});
    }

    // The demo's script ORDER_TOTAL on the orders' note: its button in the card of a large order
    // (the lines' sum over 10 000) writes "Крупный заказ", which OK saves; in the card of a small
    // order it leaves the note as it was.
    void orderTotalMarksALargeOrder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("remark");
        QTest::newRow("large") << QStringLiteral("З-0003") << QStringLiteral("Крупный заказ");
        QTest::newRow("small") << QStringLiteral("З-0002") << QStringLiteral("Доставка до склада");
    }
    void orderTotalMarksALargeOrder()
    {
        QFETCH(QString, order);
        QFETCH(QString, remark);
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы")));
        QVERIFY(f);
        TKvDBWeelGrid* master = OnRow(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Номер"), order);
        QVERIFY(master);
        QString shown;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            TKvDBComboEdit* note = Chooser(d, "REMARK");
            if (!note || !note->Button() || !note->Button()->isVisible())
                return int(mrAbort);
            FDialogs->Recording = true;
            QTest::mouseClick(note->Button(), Qt::LeftButton);
            Settle();
            FDialogs->Recording = false;
            shown = FieldEdit(d, "REMARK")->text();
            return ClickOk(d);
        });
        QTest::keyClick(master, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(FDialogs->Recorded, QStringList());
        QCOMPARE(shown, remark);
        QCOMPARE(Rows(QStringLiteral("SELECT REMARK FROM ORDERS WHERE NUM = '%1'").arg(order)), QStringList{remark});
    }

    // The note's script made long (it marks the note, works for half a minute, then writes the
    // order's number and note): Esc pressed in the card while it runs closes the card as
    // cancelled and ends the script there; nothing it would write after the Esc is written.
    void cancelledCardEndsItsScript()
    {
        QCOMPARE(ReplaceScriptText(FCopy + QStringLiteral("/config/metascript.ini"), 0, QStringLiteral("ORDER_TOTAL"),
                                   QStringLiteral("FIELD.REMARK := 'Считается';<RETURN_0013>T := Now;<RETURN_0013>I := 0;<RETURN_0013>"
                                                  "WHILE Now - T < 0.0003 DO<RETURN_0013>  I := I + 1;<RETURN_0013>"
                                                  "FIELD.NUM := 'З-9999';<RETURN_0013>FIELD.REMARK := 'Записано скриптом'")),
                 QStringLiteral("ORDER_TOTAL"));
        const QStringList before = Rows(QStringLiteral("SELECT NUM || '|' || IFNULL(REMARK, '') FROM ORDERS ORDER BY ID"));
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TMasterDetailForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы")));
        QVERIFY(f);
        TKvDBWeelGrid* master = OnRow(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Номер"), QStringLiteral("З-0003"));
        QVERIFY(master);
        QString seen;
        bool escaped = false, hidden = false;
        int result = -1;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            TKvDBComboEdit* note = Chooser(d, "REMARK");
            if (!note || !note->Button() || !note->Button()->isVisible())
                return int(mrAbort);
            // Esc as soon as the running script has marked the note.
            QTimer watch;
            watch.setInterval(5);
            connect(&watch, &QTimer::timeout, d, [&] {
                QLineEdit* edit = FieldEdit(d, "REMARK");
                if (escaped || !edit || edit->text() != QStringLiteral("Считается"))
                    return;
                seen = edit->text();
                escaped = true;
                watch.stop();
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus && d->isAncestorOf(focus) ? focus : static_cast<QWidget*>(d), Qt::Key_Escape);
            });
            watch.start();
            QTest::mouseClick(note->Button(), Qt::LeftButton);
            watch.stop();
            hidden = !d->isVisible();
            result = d->result();
            return d->result() ? d->result() : int(mrCancel);
        });
        QTest::keyClick(master, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(seen, QStringLiteral("Считается"));
        QVERIFY(escaped);
        QVERIFY(hidden);
        QCOMPARE(result, int(mrCancel));
        QCOMPARE(Rows(QStringLiteral("SELECT NUM || '|' || IFNULL(REMARK, '') FROM ORDERS ORDER BY ID")), before);
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Номер"), QStringLiteral("З-0003")));
    }
};

QTEST_MAIN(TestShowcase)
#include "tst_showcase.moc"
