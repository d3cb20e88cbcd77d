// The quick panel: its saved entries against the menu table (missing, hidden and disabled rows,
// separators at the edges), saving and loading again, the click of a button, the edge a drop
// docks to, the editor's tree (drag and drop, apply) reached through the user profile's editor,
// and the bar of the running main window kept in the workstation file.
#include "PlatformFixture.h"

#include "Common/KvBitmapsBin.h"
#include "Common/UlvoSecurity.h"
#include "Common/UlvoUserProfile.h"
#include "Common/UlvoUserProfileEdit.h"
#include "data/KvMenuDataSet.h"
#include "Platform/KvQuickPanel.h"
#include "Platform/QuickPanelEdit.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/testsupport/MouseDrag.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Clicks the OK button of a dialog's common button panel; the dialog's result.
int ClickPanelOk(QDialog* ADialog)
{
    auto* panel = ADialog->findChild<TKvComPanel*>();
    if (!panel)
        return mrAbort;
    QTest::mouseClick(KvChild<QPushButton>(panel, "btnOk"), Qt::LeftButton);
    return ADialog->result();
}

const QString kSection = QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG1");

// The bar's entries as codes (-1 for a separator).
QList<int> Codes(const TKvQuickPanel& bar, bool withActions = false)
{
    QList<int> r;
    for (QAction* a : bar.Buttons())
        if (withActions || !bar.IsActionButton(a))
            r << TKvQuickPanel::ButtonCode(a);
    return r;
}

} // namespace

class TestQuickPanel : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    TKvMenuDataSet FMenu;
    QString FFile;

    void WriteEntries(const QList<int>& codes)
    {
        QFile::remove(FFile);
        TKvIniFile ini(FFile);
        ini.WriteInteger(kSection, "COUNT", codes.size());
        for (int i = 0; i < codes.size(); ++i)
            ini.WriteInteger(kSection, "ITEM_CODE_" + QString::number(i), codes[i]);
        ini.UpdateFile();
    }

private slots:
    void initTestCase()
    {
        TConfigFolderBuilder cfg(FDir.path() + QStringLiteral("/cfg/"));
        WriteMenu(cfg, {{"Справочники", "Клиенты", "GridWindow", "", 5, "", ""},
                        {"Документы", "Заказы", "MasterDetailWindow", "", 7, "", ""},
                        {"Документы", "Скрытый", "GridWindow", "", 8, "HIDE", ""},
                        {"Документы", "Закрытый", "GridWindow", "", 9, "DISABLE", ""},
                        {"Документы", "Прочий", "GridWindow", "", 10, "hide", ""},
                        {"Сервис", "Без кода", "GridWindow", "", 11, "", ""}});
        cfg.Write();
        {
            // A row written without its "Code": no entry of the main window's commands is its.
            TKvIniFile menu(FDir.path() + QStringLiteral("/cfg/menu.ini"));
            QVERIFY(menu.ValueExists(QStringLiteral("MAIN_MENU_5"), QStringLiteral("Code")));
            menu.DeleteKey(QStringLiteral("MAIN_MENU_5"), QStringLiteral("Code"));
            menu.UpdateFile();
        }
        FMenu.LoadFromFile(FDir.path() + QStringLiteral("/cfg/menu.ini"), QStringLiteral("MAIN_MENU"));
        FFile = FDir.path() + QStringLiteral("/platform.ini");
    }

    void loadKeepsWhatTheMenuAllows_data()
    {
        QTest::addColumn<QList<int>>("saved");
        QTest::addColumn<QList<int>>("shown");
        QTest::newRow("edge separators dropped") << QList<int>{-1, 5, -1, 7, -1} << QList<int>{5, -1, 7};
        QTest::newRow("hidden row and the separator before it")
            << QList<int>{5, -1, 8, 7} << QList<int>{5, 7};
        QTest::newRow("disabled row") << QList<int>{9, 5} << QList<int>{5};
        QTest::newRow("switch in another case is no switch") << QList<int>{10} << QList<int>{10};
        QTest::newRow("missing row") << QList<int>{5, 99, 7} << QList<int>{5, 7};
        QTest::newRow("action buttons of an earlier save") << QList<int>{5, -1, 0, 0} << QList<int>{5, -1};
        QTest::newRow("nothing saved") << QList<int>{} << QList<int>{};
    }
    void loadKeepsWhatTheMenuAllows()
    {
        QFETCH(QList<int>, saved);
        QFETCH(QList<int>, shown);
        WriteEntries(saved);
        TKvQuickPanel bar;
        bar.SetMainMenu(&FMenu);
        bar.LoadFromFile(FFile, kSection);
        QCOMPARE(Codes(bar), shown);
        if (shown.contains(7)) {
            QAction* orders = bar.Buttons().at(shown.indexOf(7));
            QCOMPARE(orders->text(), QStringLiteral("Документы - Заказы"));
            QCOMPARE(orders->toolTip(), QStringLiteral("Документы - Заказы"));
        }
    }

    void saveAndLoadAgain()
    {
        QMainWindow form;
        auto* bar = new TKvQuickPanel(&form);
        form.addToolBar(bar);
        QAction settings(QStringLiteral("Настройка интерфейса"));
        QAction period(QStringLiteral("Диапазон дат"));
        bar->AddActionList = {&settings, &period};
        bar->SetMainMenu(&FMenu);
        bar->AddMenuButton(7, QStringLiteral("Документы - Заказы"), -1);
        bar->AddMenuButton(5, QStringLiteral("Справочники - Клиенты"), -1);
        bar->Prepare();
        // A separator before the actions, which are buttons of their own.
        QCOMPARE(Codes(*bar, true), QList<int>({7, 5, -1, 0, 0}));
        QCOMPARE(bar->ParentForm(), &form);
        bar->SetAlign(qaLeft);
        QCOMPARE(form.toolBarArea(bar), Qt::LeftToolBarArea);
        bar->SetDockable(true);
        QFile::remove(FFile);
        bar->SaveToFile(FFile, kSection);
        {
            TKvIniFile ini(FFile);
            QCOMPARE(ini.ReadInteger(kSection, "COUNT", 0), 5);
            QCOMPARE(ini.ReadInteger(kSection, "APP_QUICK_PANEL_LAYOUT", -1), 2);
            QCOMPARE(ini.ReadInteger(kSection, "ITEM_CODE_3", -1), 0);
            QVERIFY(ini.ReadBool(kSection, "DOCKABLE", false));
        }
        QMainWindow other;
        auto* again = new TKvQuickPanel(&other);
        other.addToolBar(again);
        again->SetMainMenu(&FMenu);
        again->AddActionList = {&settings, &period};
        again->LoadFromFile(FFile, kSection);
        // The actions' entries are dropped; the separator before them stays, so a prepared bar
        // saves the same entries again.
        QCOMPARE(Codes(*again), QList<int>({7, 5, -1}));
        again->Prepare();
        QCOMPARE(Codes(*again, true), QList<int>({7, 5, -1, 0, 0}));
        QCOMPARE(again->Align(), qaLeft);
        QCOMPARE(other.toolBarArea(again), Qt::LeftToolBarArea);
        QVERIFY(again->Dockable() && again->isMovable());
        // No file name: nothing is read or written.
        again->LoadFromFile(FDir.path() + QLatin1Char('/'), kSection);
        QCOMPARE(Codes(*again, true), QList<int>({7, 5, -1, 0, 0}));
    }

    void clickRunsTheMenuRow()
    {
        TKvQuickPanel bar;
        bar.SetMainMenu(&FMenu);
        QObject* sender = nullptr;
        TKvMenuLaunchType launch = ltDesign;
        FMenu.RunMenuProgram = [&](QObject* s, TKvMenuLaunchType t) {
            sender = s;
            launch = t;
            return true;
        };
        QAction* orders = bar.AddMenuButton(7, QStringLiteral("Документы - Заказы"), -1);
        bar.UserButtonClick(orders);
        QCOMPARE(sender, orders);
        QCOMPARE(launch, ltCommon);
        QCOMPARE(FMenu.Code(), 7);
        KV_EXPECT_THROW(bar.UserButtonClick(bar.AddMenuButton(8, "x", -1)), EKvException,
                        QStringLiteral("Пункт меню 'Документы-Скрытый' не доступен."));
        KV_EXPECT_THROW(bar.UserButtonClick(bar.AddMenuButton(9, "x", -1)), EKvException,
                        QStringLiteral("Пункт меню 'Документы-Закрытый' не доступен."));
        KV_EXPECT_THROW(bar.UserButtonClick(bar.AddMenuButton(42, "x", -1)), EKvException,
                        QStringLiteral("Пункт меню не найден"));
        FMenu.RunMenuProgram = nullptr;
    }

    void dropDocksAtTheNearestEdge_data()
    {
        QTest::addColumn<QPoint>("drop");
        QTest::addColumn<int>("align");
        // A form of 800 x 600: the quarter points at 200 and 600, the middle at 300.
        QTest::newRow("upper half between the quarters") << QPoint(400, 100) << int(qaTop);
        QTest::newRow("lower half between the quarters") << QPoint(400, 500) << int(qaBottom);
        QTest::newRow("left of the first quarter") << QPoint(100, 100) << int(qaLeft);
        QTest::newRow("right of the last quarter") << QPoint(700, 500) << int(qaRight);
        QTest::newRow("on a quarter point") << QPoint(200, 100) << int(qaRight);
        QTest::newRow("on the middle line") << QPoint(400, 300) << int(qaRight);
    }
    void dropDocksAtTheNearestEdge()
    {
        QFETCH(QPoint, drop);
        QFETCH(int, align);
        QCOMPARE(int(TKvQuickPanel::DockAlignAt(QSize(800, 600), drop.x(), drop.y())), align);
    }

    // The bar dragged by the mouse from its free end and dropped over the main window docks at
    // the edge the drop point gives, and the workstation file keeps that edge; a bar that may
    // not be dragged stays where it is.
    void dragDocksTheBarWhereItIsDropped()
    {
        QMainWindow form;
        form.resize(800, 600);
        auto* bar = new TKvQuickPanel(&form);
        form.addToolBar(Qt::TopToolBarArea, bar);
        bar->AddMenuButton(5, QStringLiteral("a"), -1);
        bar->Prepare();
        bar->SetDockable(true);
        bar->setVisible(true); // as the profile's quick-panel mode shows it
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto drag = [&](QPoint ADrop) {
            // The bar laid out along its edge first: its free end is where the user takes it.
            QTRY_VERIFY(bar->orientation() == Qt::Horizontal ? bar->width() > bar->height() : bar->height() > bar->width());
            const QPoint from = bar->orientation() == Qt::Horizontal ? QPoint(bar->width() - 4, bar->height() / 2)
                                                                      : QPoint(bar->width() / 2, bar->height() - 4);
            QVERIFY(!bar->childAt(from));
            const QPoint to = bar->mapFrom(&form, ADrop);
            QTest::mousePress(bar, Qt::LeftButton, {}, from);
            QTest::mouseMove(bar, from + QPoint(12, 12));
            QTest::mouseMove(bar, to);
            QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
        };
        const QList<std::pair<QPoint, TKvQuickPanelAlign>> drops{
            {QPoint(100, 150), qaLeft}, {QPoint(400, 450), qaBottom}, {QPoint(700, 450), qaRight}, {QPoint(400, 150), qaTop}};
        const QList<Qt::ToolBarArea> areas{Qt::LeftToolBarArea, Qt::BottomToolBarArea, Qt::RightToolBarArea,
                                           Qt::TopToolBarArea};
        for (int i = 0; i < drops.size(); ++i) {
            drag(drops[i].first);
            QCOMPARE(int(bar->Align()), int(drops[i].second));
            QCOMPARE(form.toolBarArea(bar), areas[i]);
            QVERIFY2(bar->isVisible(), qPrintable(QString::number(i)));
            if (i == 0) {
                QFile::remove(FFile);
                bar->SaveToFile(FFile, kSection);
                QCOMPARE(TKvIniFile(FFile).ReadInteger(kSection, "APP_QUICK_PANEL_LAYOUT", -1), int(qaLeft));
            }
        }
        bar->SetDockable(false);
        drag(QPoint(100, 150));
        QCOMPARE(int(bar->Align()), int(qaTop));
        QCOMPARE(form.toolBarArea(bar), Qt::TopToolBarArea);
    }

    void treeDragAndDrop()
    {
        TfrmQuickPanelEdit form;
        TKvQuickPanel bar;
        bar.AddMenuButton(5, "a", -1);
        bar.AddMenuButton(7, "b", -1);
        bar.AddMenuButton(10, "c", -1);
        form.SetQuickPanel(&bar);
        form.Tune();
        auto* tree = KvChild<TKvQuickPanelTree>(&form, "TreeView");
        auto codes = [tree]() {
            QList<int> r;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                r << TfrmQuickPanelEdit::NodeCode(tree->topLevelItem(i));
            return r;
        };
        // The target right after the dragged node goes before it; any other target takes the
        // dragged node before itself.
        tree->MoveNode(tree->topLevelItem(0), tree->topLevelItem(1));
        QCOMPARE(codes(), QList<int>({7, 5, 10}));
        tree->MoveNode(tree->topLevelItem(2), tree->topLevelItem(0));
        QCOMPARE(codes(), QList<int>({10, 7, 5}));
        tree->MoveNode(tree->topLevelItem(0), tree->topLevelItem(2));
        QCOMPARE(codes(), QList<int>({7, 10, 5}));
        // The edge actions: exactly one ticked; the rotation goes top, right, bottom, left.
        form.SetAlign(qaTop);
        form.RotateAlign();
        QCOMPARE(form.Align(), qaRight);
        QVERIFY(KvChild<QAction>(&form, "actRight")->isChecked() && !KvChild<QAction>(&form, "actTop")->isChecked());
        form.RotateAlign();
        form.RotateAlign();
        form.RotateAlign();
        QCOMPARE(form.Align(), qaTop);
    }

    // The editor's tree by the mouse: an entry dropped on the one right after it swaps with it, one
    // dropped on any other entry goes before it; no entry is lost.
    void treeDragByMouse()
    {
        if (!KvPlatformDrags())
            QSKIP("the platform carries no drags (run on Xvfb)");
        TfrmQuickPanelEdit form;
        TKvQuickPanel bar;
        bar.AddMenuButton(5, "a", -1);
        bar.AddMenuButton(7, "b", -1);
        bar.AddMenuButton(10, "c", -1);
        form.SetQuickPanel(&bar);
        form.Tune();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* tree = KvChild<TKvQuickPanelTree>(&form, "TreeView");
        auto codes = [tree]() {
            QList<int> r;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                r << TfrmQuickPanelEdit::NodeCode(tree->topLevelItem(i));
            return r;
        };
        auto drag = [tree](int from, int to) {
            KvMouseDrag(tree->viewport(), tree->visualItemRect(tree->topLevelItem(from)).center(),
                        tree->visualItemRect(tree->topLevelItem(to)).center());
        };
        drag(0, 1);
        QCOMPARE(codes(), QList<int>({7, 5, 10}));
        drag(2, 0);
        QCOMPARE(codes(), QList<int>({10, 7, 5}));
        drag(0, 2);
        QCOMPARE(codes(), QList<int>({7, 10, 5}));
    }

    // The editor opens showing every command of its tool bar as a button, none behind the
    // overflow arrow.
    void toolBarShowsEveryCommand()
    {
        TfrmQuickPanelEdit form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* bar = KvChild<QToolBar>(&form, "ToolBar");
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                continue;
            QWidget* button = bar->widgetForAction(a);
            QVERIFY2(button && button->isVisible(), qPrintable(a->text()));
            QVERIFY2(bar->rect().contains(button->geometry()), qPrintable(a->text()));
        }
        auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(!more || !more->isVisible());
    }

    // The profile editor's "Настройка": Cancel leaves the bar as it was even after the profile's
    // OK; OK with changes rebuilds it on the profile's OK only.
    void editThroughTheProfileEditor()
    {
        TTestDialogService dialogs;
        QMainWindow main;
        auto* bar = new TKvQuickPanel(&main);
        main.addToolBar(bar);
        bar->SetMainMenu(&FMenu);
        QAction settings(QStringLiteral("Настройка интерфейса"));
        bar->AddActionList = {&settings};
        bar->AddMenuButton(5, QStringLiteral("Справочники - Клиенты"), -1);
        bar->AddMenuButton(7, QStringLiteral("Документы - Заказы"), -1);
        bar->Prepare();
        TKvUlvoUserProfile profile;
        profile.QuickPanel = bar;
        profile.QuickPanelMode = true;
        {
            TfrmUserProfile editor;
            editor.Tune(&profile);
            dialogs.ExpectModal(QStringLiteral("frmQuickPanelEdit"), [](QDialog* d) {
                delete KvChild<TKvQuickPanelTree>(d, "TreeView")->topLevelItem(0);
                return int(mrCancel);
            });
            editor.EditQuickPanel();
            editor.Apply(&profile);
        }
        QCOMPARE(Codes(*bar, true), QList<int>({5, 7, -1, 0}));
        {
            TfrmUserProfile editor;
            editor.Tune(&profile);
            dialogs.ExpectModal(QStringLiteral("frmQuickPanelEdit"), [](QDialog* d) {
                auto* form = qobject_cast<TfrmQuickPanelEdit*>(d);
                auto* tree = KvChild<TKvQuickPanelTree>(form, "TreeView");
                // The action buttons and the trailing separator are no entries of the tree.
                if (tree->topLevelItemCount() != 3)
                    return int(mrAbort);
                tree->setCurrentItem(tree->topLevelItem(0));
                form->AddDelimiter();
                tree->MoveNode(tree->topLevelItem(3), tree->topLevelItem(1));
                form->SetAlign(qaBottom);
                form->ToggleDragMode();
                return int(mrOk);
            });
            editor.EditQuickPanel();
            QCOMPARE(Codes(*bar, true), QList<int>({5, 7, -1, 0}));
            editor.Apply(&profile);
        }
        dialogs.VerifyAllUsed();
        QCOMPARE(Codes(*bar, true), QList<int>({5, -1, 7, -1, 0}));
        QCOMPARE(main.toolBarArea(bar), Qt::BottomToolBarArea);
        QVERIFY(bar->Dockable());
        // A deleted entry asks first.
        TfrmQuickPanelEdit form;
        form.SetQuickPanel(bar);
        form.Tune();
        auto* tree = KvChild<TKvQuickPanelTree>(&form, "TreeView");
        tree->setCurrentItem(tree->topLevelItem(0));
        dialogs.ExpectMessage(QStringLiteral("Удалить кнопку 'Справочники - Клиенты'?"), mrNo);
        form.DeleteButton();
        QCOMPARE(tree->topLevelItemCount(), 4);
        dialogs.ExpectMessage(QStringLiteral("Удалить кнопку 'Справочники - Клиенты'?"), mrYes);
        form.DeleteButton();
        QCOMPARE(tree->topLevelItemCount(), 3);
        dialogs.VerifyAllUsed();
    }

    // The running main window: the bar is loaded for the user, shown by the profile, and saved at
    // close with the main window's actions at its end.
    void mainWindowKeepsTheBar()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        TKvQuickPanel* bar = form->QuickPanel();
        QVERIFY(bar);
        QCOMPARE(form->Profile()->QuickPanel, bar);
        QCOMPARE(bar->MainMenu(), form->MainMenu());
        // Nothing saved yet: only the main window's actions.
        QCOMPARE(Codes(*bar), QList<int>());
        QVERIFY(bar->IsActionButton(form->actIntefaceDlg));
        bar->ClearButtons();
        bar->AddMenuButton(1, QStringLiteral("Справочники - Клиенты"), -1);
        bar->Prepare();
        // The picture the store gives the main window's action.
        QPixmap picture(16, 16);
        picture.fill(Qt::darkBlue);
        form->actIntefaceDlg->setIcon(QIcon(picture));
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
        const QString section = QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG") + gUlvoApp->Security()->UserId();
        TKvIniFile ini(gUlvoApp->PlatformLocalFile());
        QCOMPARE(ini.ReadInteger(section, "ITEM_CODE_0", 0), 1);
        QCOMPARE(ini.ReadInteger(section, "ITEM_CODE_1", 0), -1);
        QCOMPARE(ini.ReadInteger(section, "COUNT", 0), 2 + 4);
    }
    // The bar's buttons are 23 pixels wide and 22 high, the main window's own actions too; with
    // captions ticked in "Настройка интерфейса" they stay 22 high and are as wide as the caption.
    void buttonsHaveTheBarsSize()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        TKvQuickPanel* bar = form->QuickPanel();
        bar->ClearButtons();
        bar->AddMenuButton(1, QStringLiteral("Справочники - Клиенты"), -1);
        bar->Prepare();
        // The picture the store gives the main window's action.
        QPixmap picture(16, 16);
        picture.fill(Qt::darkBlue);
        form->actIntefaceDlg->setIcon(QIcon(picture));
        bar->show();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto buttons = [bar] {
            QList<QToolButton*> r;
            for (QAction* a : bar->Buttons())
                if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)); b && a->isVisible())
                    r << b;
            return r;
        };
        QVERIFY(buttons().size() >= 2); // the menu row and the main window's actions
        // A button with a picture is 23 x 22; one without shows its caption whole (its only face),
        // never a cut piece of it.
        int pictured = 0;
        for (QToolButton* b : buttons()) {
            if (!b->icon().isNull()) {
                ++pictured;
                QTRY_COMPARE(b->size(), QSize(23, 22));
                continue;
            }
            QTRY_COMPARE(b->height(), 22);
            QTRY_VERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()), qPrintable(b->text()));
        }
        QVERIFY(pictured > 0);
        dialogs.ExpectModal(QStringLiteral("frmUserProfile"), [](QDialog* d) {
            auto* box = KvChild<QCheckBox>(d, "chkShowButtonCaptions");
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            return ClickPanelOk(d);
        });
        form->actIntefaceDlg->trigger();
        dialogs.VerifyAllUsed();
        for (QToolButton* b : buttons()) {
            QTRY_COMPARE(b->height(), 22);
            QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()), qPrintable(b->text()));
        }
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // A menu row whose name holds "&" ("Счета & акты") shows it on its button of the bar as
    // written, not read as a shortcut mark with two blanks in its place; its tooltip too.
    void ampersandShowsOnTheButton()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        {
            TConfigFolderBuilder cfg(fx.Config);
            WriteMenu(cfg, {{QStringLiteral("Документы"), QStringLiteral("Счета & акты"), QStringLiteral("GridWindow"),
                             QStringLiteral("bills.ini"), 11, QString(), QString()}});
            cfg.Write();
        }
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        const QString file = fx.Folders.Root() + QStringLiteral("quick.ini");
        {
            TKvIniFile ini(file);
            ini.WriteInteger(kSection, QStringLiteral("COUNT"), 1);
            ini.WriteInteger(kSection, QStringLiteral("ITEM_CODE_0"), 11);
            ini.UpdateFile();
        }
        TKvQuickPanel* bar = form->QuickPanel();
        bar->LoadFromFile(file, kSection);
        bar->Prepare();
        bar->show();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QToolButton* button = nullptr;
        for (QAction* a : bar->Buttons())
            if (TKvQuickPanel::ButtonCode(a) == 11)
                button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        QVERIFY(button);
        // The face's text as the button draws it: "&&" is one "&".
        QCOMPARE(button->text(), QStringLiteral("Документы - Счета && акты"));
        QCOMPARE(button->toolTip(), QStringLiteral("Документы - Счета & акты"));
        QTRY_VERIFY(button->width() >= button->fontMetrics().horizontalAdvance(QStringLiteral("Документы - Счета & акты")));
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
    }

    // A button that has no picture gets one: "Настройка интерфейса" on the bar, "Настройка",
    // the button clicked in the tree, F4, a picture clicked in the store and OK in every dialog;
    // the bar shows the picture and the workstation file keeps its name.
    void pictureForAButtonWithout()
    {
        TPlatformFixture fx;
        fx.WriteStandard();
        {
            // Pictures in a silver frame: a stored picture's top-left pixel is its transparent colour.
            TKvBitmapsBin store;
            QImage red(16, 16, QImage::Format_RGB32);
            red.fill(qRgb(0xC0, 0xC0, 0xC0));
            QImage green = red;
            for (int y = 2; y < 14; ++y)
                for (int x = 2; x < 14; ++x) {
                    red.setPixel(x, y, qRgb(255, 0, 0));
                    green.setPixel(x, y, qRgb(0, 160, 0));
                }
            store.AddPicture(QStringLiteral("красная"), red);
            store.AddPicture(QStringLiteral("зелёная"), green);
            store.SaveToFile(fx.Config + QStringLiteral("bitmap.bin"));
        }
        TTestDialogService dialogs;
        TMainForm* form = fx.Start();
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        TKvQuickPanel* bar = form->QuickPanel();
        bar->ClearButtons();
        bar->AddMenuButton(1, QStringLiteral("Справочники - Клиенты"), -1);
        bar->Prepare();
        // The picture the store gives the main window's action.
        QPixmap picture(16, 16);
        picture.fill(Qt::darkBlue);
        form->actIntefaceDlg->setIcon(QIcon(picture));
        bar->show();
        QString chosen;
        dialogs.ExpectModal(QStringLiteral("frmUserProfile"), [](QDialog* d) {
            d->show();
            QTest::mouseClick(KvChild<QPushButton>(d, "btnQuickPanel"), Qt::LeftButton);
            return ClickPanelOk(d);
        });
        dialogs.ExpectModal(QStringLiteral("frmQuickPanelEdit"), [](QDialog* d) {
            d->show();
            d->activateWindow();
            QApplication::setActiveWindow(d);
            auto* tree = KvChild<TKvQuickPanelTree>(d, "TreeView");
            // The button and the separator before the main window's commands.
            if (tree->topLevelItemCount() != 2)
                return int(mrAbort);
            // With a picture store every entry keeps room for a picture, so that the captions
            // stand in one column.
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                if (tree->topLevelItem(i)->icon(0).isNull())
                    return int(mrIgnore);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
            QTest::keyClick(tree, Qt::Key_F4);
            return ClickPanelOk(d);
        });
        dialogs.ExpectModal(QStringLiteral("BitmapsBinEdit"), [&chosen](QDialog* d) {
            d->show();
            auto* list = d->findChild<QListWidget*>(QStringLiteral("lvPictures"));
            const QList<QListWidgetItem*> items = list->findItems(QStringLiteral("зелёная"), Qt::MatchExactly);
            if (d->windowTitle() != QStringLiteral("Выбор картинки") || items.isEmpty())
                return int(mrAbort);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
            chosen = list->currentItem() ? list->currentItem()->text() : QString();
            return ClickPanelOk(d);
        });
        QWidget* settings = bar->widgetForAction(form->actIntefaceDlg);
        QVERIFY(settings);
        QTest::mouseClick(settings, Qt::LeftButton);
        dialogs.VerifyAllUsed();
        QCOMPARE(chosen, QStringLiteral("зелёная"));
        QCOMPARE(Codes(*bar), QList<int>({1, -1}));
        QCOMPARE(TKvQuickPanel::ButtonPicture(bar->Buttons().first()), 1);
        const QImage shown = bar->Buttons().first()->icon().pixmap(16, 16).toImage();
        QCOMPARE(QColor(shown.pixel(8, 8)), QColor(0, 160, 0));
        dialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        QVERIFY(fx.Close());
        const QString section = QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG") + gUlvoApp->Security()->UserId();
        TKvIniFile ini(gUlvoApp->PlatformLocalFile());
        QCOMPARE(ini.ReadInteger(section, "ITEM_CODE_0", 0), 1);
        QCOMPARE(ini.ReadString(section, "PIC_NAME_0", QString()), QStringLiteral("зелёная"));
    }
};

QTEST_MAIN(TestQuickPanel)
#include "tst_quickpanel.moc"
