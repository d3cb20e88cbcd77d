// The command container: button strings become tool bar, popup menu and actions.
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvContainer.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A picture store with two named pictures.
class TFakePictureStore : public IKvPictureStore {
public:
    QStringList Names = {QStringLiteral("FIND"), QStringLiteral("CLOSE")};
    int Count() const override { return Names.size(); }
    QString Name(int AIndex) const override { return Names.value(AIndex); }
    int IndexOf(const QString& AName) const override
    {
        for (int i = 0; i < Names.size(); ++i)
            if (Names.at(i).compare(AName, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QImage Image(int AIndex) const override
    {
        if (AIndex < 0 || AIndex >= Names.size())
            return {};
        QImage p(16, 16, QImage::Format_ARGB32);
        p.fill(AIndex == 0 ? Qt::red : Qt::blue);
        return p;
    }
};

QStringList ToolBarTexts(TKvContainer& c)
{
    QStringList r;
    QToolBar* bar = KvChild<QToolBar>(&c, "ToolBar");
    for (QAction* a : bar->actions()) {
        if (a->isSeparator())
            r << QStringLiteral("|");
        else if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
            r << b->text();
    }
    return r;
}

// A line shows as "|"; a line with a text of its own (which the menu would draw beside it) shows
// that text after the "|".
QStringList MenuTexts(QMenu* m)
{
    QStringList r;
    for (QAction* a : m->actions())
        r << (a->isSeparator() ? QStringLiteral("|") + a->text() : a->text());
    return r;
}

} // namespace

class TestKvContainer : public QObject {
    Q_OBJECT
private slots:
    void parsesColumns_data();
    void parsesColumns();
    void keepsEveryButtonString_data();
    void keepsEveryButtonString();
    void keyNames_data();
    void keyNames();
    void buildsControlsInListOrder();
    void preparingAgainBuildsTheControlsOnce();
    void hiddenCommandRunsByShortcut();
    void sharedKeyRunsTheFirstCommand();
    void toolBarWithoutVisibleCommandTakesNoRoom();
    void defaultCommandIsTheFirstMarked();
    void dropDownStepsThroughItsList();
    void dropDownSkipsSeparatorsAndHonoursNoSelect();
    void dropEntryIsCheckedByItsProcedure();
    void dropClickRefusesOtherSenders();
    void dashInADropListIsALine();
    void dropListCaptionsComeBackWhole_data();
    void dropListCaptionsComeBackWhole();
    void picturesFromResourcesAndStore();
    void clearButtonsEmptiesEverything();
    void commandWithoutProcedureSaysSo();
    void buttonRecordCutsFiveColumns();
    void modifiedAndDestroyEvents();
    void captionsAndButtonsLine();
    void buttonWithoutPictureShowsItsWholeCaption();
    void toolBarWrapsItsButtons_data();
    void toolBarWrapsItsButtons();
    void comPanelPlacesOk();
    void comPanelClosesDialogWithModalResults();
    void escapeClicksTheCancelButton();
};

void TestKvContainer::parsesColumns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("isDefault");
    QTest::newRow("padded") << " Ctrl+F       | Найти                    | GRID_FIND       |           |"
                            << "Найти" << "Ctrl+F" << "GRID_FIND" << false << false << false;
    QTest::newRow("default") << " Esc    | Закрыть   | CLOSE     | DEFAULT      |" << "Закрыть" << "Esc" << "CLOSE"
                             << false << false << true;
    QTest::newRow("menu line") << "  | -   | NONE   | HIDE      |" << "-" << "" << "NONE" << true << false << false;
    QTest::newRow("substrings") << "|A|NONE|UNCHECKED NODEFAULT UNHIDE|" << "A" << "" << "NONE" << true << true << true;
    QTest::newRow("lower case is no switch") << "|A|NONE|hide checked default|" << "A" << "" << "NONE" << false
                                             << false << false;
    QTest::newRow("five columns") << "F3|Поиск|FIND|AUTO|Inner.Find" << "Поиск" << "F3" << "FIND" << false << false
                                  << false;
    QTest::newRow("no closing bar") << "F3|Поиск|FIND|" << "Поиск" << "F3" << "FIND" << false << false << false;
}

void TestKvContainer::parsesColumns()
{
    QFETCH(QString, text);
    TKvBillItem item;
    item.SetButtonStr(text);
    QTEST(item.Caption, "caption");
    QTEST(item.ShortCut, "shortcut");
    QTEST(item.BitmapName, "picture");
    QTEST(item.ButtonHide, "hide");
    QTEST(item.Checked, "checked");
    QTEST(item.Default, "isDefault");
}

// Whatever a configured button string holds, the command is there: a key name that names no key
// gives it no shortcut, a missing column is empty.
void TestKvContainer::keepsEveryButtonString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("picture");
    QTest::newRow("unknown key") << "Ctrl+Frob|Поиск|FIND||" << "Поиск" << "FIND";
    QTest::newRow("F13") << "F13|Поиск|FIND||" << "Поиск" << "FIND";
    QTest::newRow("modifier without key") << "Ctrl+|Поиск|FIND||" << "Поиск" << "FIND";
    QTest::newRow("three columns") << "F3|Поиск|FIND" << "Поиск" << "FIND";
    QTest::newRow("two columns") << "F3|Поиск" << "Поиск" << "";
    QTest::newRow("empty caption") << "F3|   |FIND||" << "" << "FIND";
}

void TestKvContainer::keepsEveryButtonString()
{
    QFETCH(QString, text);
    QWidget window;
    auto* c = new TKvContainer(&window);
    int ran = 0;
    c->AddButton(QStringLiteral("|Первая|NONE||"), nullptr);
    c->AddButton(text, [&ran](QObject*) { ++ran; });
    c->Prepare();
    QCOMPARE(c->Bill.Count(), 2);
    TKvBillItem* item = c->Bill.Items(1);
    QTEST(item->Caption, "caption");
    QTEST(item->BitmapName, "picture");
    QVERIFY(item->ToolButton);
    // The command keeps its place on the tool bar and in the menu, and a click runs it.
    QCOMPARE(KvChild<QMenu>(c, "PopupMenu")->actions().size(), 2);
    QCOMPARE(item->Action->shortcut(), text.startsWith(QLatin1String("F3")) ? QKeySequence(Qt::Key_F3) : QKeySequence());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(item->ToolButton, Qt::LeftButton);
    QCOMPARE(ran, 1);
}

void TestKvContainer::keyNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("F3") << "F3" << QKeySequence(Qt::Key_F3);
    QTest::newRow("F12") << "F12" << QKeySequence(Qt::Key_F12);
    QTest::newRow("Esc") << "Esc" << QKeySequence(Qt::Key_Escape);
    QTest::newRow("Ins") << "Ins" << QKeySequence(Qt::Key_Insert);
    QTest::newRow("Del") << "Del" << QKeySequence(Qt::Key_Delete);
    QTest::newRow("BkSp") << "BkSp" << QKeySequence(Qt::Key_Backspace);
    QTest::newRow("PgDn") << "PgDn" << QKeySequence(Qt::Key_PageDown);
    QTest::newRow("Ctrl+F") << "Ctrl+F" << QKeySequence(Qt::CTRL | Qt::Key_F);
    QTest::newRow("Shift+Ctrl+A") << "Shift+Ctrl+A" << QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_A);
    QTest::newRow("lower case") << "ctrl+enter" << QKeySequence(Qt::CTRL | Qt::Key_Return);
    QTest::newRow("Alt+Del") << "Alt+Del" << QKeySequence(Qt::ALT | Qt::Key_Delete);
}

void TestKvContainer::keyNames()
{
    QFETCH(QString, text);
    TKvContainer c;
    c.AddButton(text + QStringLiteral("|Команда|NONE||"), nullptr);
    c.Prepare();
    QTEST(c.Bill.Items(0)->Action->shortcut(), "key");
}

// A container prepared again (a grid given another data source) shows its commands once, and
// each command still runs once.
void TestKvContainer::preparingAgainBuildsTheControlsOnce()
{
    TKvContainer c;
    int ran = 0;
    c.AddButton(QStringLiteral("F3|Найти|FIND||"), [&ran](QObject*) { ++ran; });
    c.AddButtonLine();
    c.AddButton(QStringLiteral("Esc|Закрыть|CLOSE||"), nullptr);
    c.Prepare();
    c.Prepare();
    QCOMPARE(ToolBarTexts(c), QStringList({"Найти", "|", "Закрыть"}));
    QCOMPARE(MenuTexts(KvChild<QMenu>(&c, "PopupMenu")), QStringList({"Найти", "|", "Закрыть"}));
    QCOMPARE(c.Actions().size(), 3);
    int buttons = 0;
    for (QToolButton* b : c.findChildren<QToolButton*>())
        buttons += b->defaultAction() ? 1 : 0;
    QCOMPARE(buttons, 2);
    c.Bill.Items(0)->ToolButton->click();
    QCOMPARE(ran, 1);
}

void TestKvContainer::buildsControlsInListOrder()
{
    TKvContainer c;
    QStringList ran;
    auto proc = [&ran](const QString& name) { return [&ran, name](QObject*) { ran << name; }; };
    c.AddButton(QStringLiteral("F3|Найти|FIND||"), proc("find"));
    c.AddButtonLine();
    c.AddButton(QStringLiteral("|Только меню|NONE|HIDE|"), proc("menu"));
    c.AddMenuLine();
    c.AddButton(QStringLiteral("Esc|Закрыть|CLOSE|CHECKED|"), proc("close"));
    c.Prepare();

    QCOMPARE(ToolBarTexts(c), QStringList({"Найти", "|", "Закрыть"}));
    QCOMPARE(MenuTexts(KvChild<QMenu>(&c, "PopupMenu")),
             QStringList({"Найти", "|", "Только меню", "|", "Закрыть"}));
    // Codes: the first command has -1, then 0, 1, ...; tags follow them.
    for (int i = 0; i < c.Bill.Count(); ++i) {
        QCOMPARE(c.Bill.Items(i)->CodeButton, i - 1);
        QCOMPARE(c.Bill.Items(i)->Action->data().toInt(), i - 1);
    }
    QCOMPARE(c.Bill.FindByCodeButton(-1), c.Bill.Items(0));
    QCOMPARE(c.Bill.FindByCodeButton(3), c.Bill.Items(4));
    QVERIFY(!c.Bill.FindByCodeButton(7));
    // The actions are listed from the last command to the first.
    QCOMPARE(c.Actions().size(), 5);
    QCOMPARE(c.Actions().first()->text(), QStringLiteral("Закрыть"));
    QCOMPARE(c.Actions().last()->text(), QStringLiteral("Найти"));
    QVERIFY(c.Bill.Items(4)->Action->isChecked());
    QVERIFY(!c.Bill.Items(0)->Action->isChecked());
    QVERIFY(c.Bill.Items(2)->MenuItem);
    QVERIFY(!c.Bill.Items(2)->ToolButton);

    c.Bill.Items(0)->ToolButton->click();
    KvChild<QMenu>(&c, "PopupMenu")->actions().at(2)->trigger();
    QCOMPARE(ran, QStringList({"find", "menu"}));
}

void TestKvContainer::hiddenCommandRunsByShortcut()
{
    QWidget form;
    auto* c = new TKvContainer(&form);
    int runs = 0;
    c->AddButton(QStringLiteral("Ctrl+K|Скрытая|NONE|HIDE|"), [&runs](QObject*) { ++runs; });
    c->Prepare();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    c->setFocus();
    QTest::keyClick(c, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(runs, 1);
    QVERIFY(!c->Bill.Items(0)->ToolButton);
}

// Two commands of one container with the same key: the key runs the first of them, once.
void TestKvContainer::sharedKeyRunsTheFirstCommand()
{
    QWidget form;
    auto* c = new TKvContainer(&form);
    QStringList ran;
    c->AddButton(QStringLiteral("Ctrl+D|Объем|NONE||"), [&ran](QObject*) { ran << "first"; });
    c->AddButton(QStringLiteral("Ctrl+D|Все данные|NONE||"), [&ran](QObject*) { ran << "second"; });
    c->Prepare();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    c->setFocus();
    QTest::keyClick(c, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(ran, QStringList({"first"}));
    // The second still runs from its button.
    c->Bill.Items(1)->ToolButton->click();
    QCOMPARE(ran, QStringList({"first", "second"}));
}

// A tool bar with no command to show takes no room, whether it is wanted or not; one with a
// command shows while it is wanted.
void TestKvContainer::toolBarWithoutVisibleCommandTakesNoRoom()
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* c = new TKvContainer(&form);
    layout->addWidget(c);
    c->AddButton(QStringLiteral("Ctrl+K|Скрытая|NONE|HIDE|"), nullptr);
    c->Prepare();
    form.resize(300, 200);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QToolBar* bar = KvChild<QToolBar>(c, "ToolBar");
    QVERIFY(!bar->isVisible());
    c->SetShowButtons(true);
    QVERIFY(!bar->isVisible());
    QVERIFY(c->ShowButtons());

    c->AddButton(QStringLiteral("|Найти|FIND||"), nullptr);
    c->Prepare();
    QVERIFY(bar->isVisible());
    c->SetShowButtons(false);
    QVERIFY(!bar->isVisible());
    c->SetShowButtons(true);
    QVERIFY(bar->isVisible());
    c->ClearButtons();
    QVERIFY(!bar->isVisible());
}

void TestKvContainer::defaultCommandIsTheFirstMarked()
{
    TKvContainer c;
    QString ran;
    c.AddButton(QStringLiteral("|Первая|NONE||"), [&ran](QObject*) { ran = "first"; });
    c.AddButton(QStringLiteral("|Вторая|NONE|DEFAULT|"), [&ran](QObject*) { ran = "second"; });
    c.AddButton(QStringLiteral("|Третья|NONE|DEFAULT|"), [&ran](QObject*) { ran = "third"; });
    c.Prepare();
    QVERIFY(c.DefaultProcedure());
    c.DefaultProcedure()(&c);
    QCOMPARE(ran, QStringLiteral("second"));
    QCOMPARE(c.Actions().at(c.DefaultAction())->text(), QStringLiteral("Вторая"));
    QCOMPARE(KvChild<QMenu>(&c, "PopupMenu")->defaultAction()->text(), QStringLiteral("Вторая"));
}

void TestKvContainer::dropDownStepsThroughItsList()
{
    TKvContainer c;
    QStringList senders;
    c.AddButton(QStringLiteral("|Обычная|NONE||"), nullptr);
    c.AddDropButton(QStringLiteral("|Вид|NONE||"), QStringLiteral("Таблица; Дерево ;Карточка"),
                    [&senders](QObject* s) { senders << qobject_cast<QAction*>(s)->text(); }, 1);
    c.Prepare();
    TKvBillItem* item = c.Bill.Items(1);
    QToolButton* button = item->ToolButton;
    QVERIFY(button && button->menu());
    QCOMPARE(MenuTexts(button->menu()), QStringList({"Таблица", "Дерево", "Карточка"}));
    QVERIFY(button->menu()->actions().at(1)->isChecked());
    // The popup menu carries the list as a sub-menu of radio entries, none of them checked.
    QCOMPARE(item->MenuItem->menu()->actions().size(), 3);
    for (QAction* a : item->MenuItem->menu()->actions())
        QVERIFY2(!a->isChecked(), qPrintable(a->text()));

    button->click(); // the button part: the entry after the checked one
    QCOMPARE(senders, QStringList({"Карточка"}));
    // Checking is left to the procedure: with the third entry checked the next click wraps.
    button->menu()->actions().at(2)->setChecked(true);
    c.ButtonDropClick(button);
    QCOMPARE(senders, QStringList({"Карточка", "Таблица"}));
    item->MenuItem->menu()->actions().at(0)->trigger();
    QCOMPARE(senders.last(), QStringLiteral("Таблица"));
}

void TestKvContainer::dropDownSkipsSeparatorsAndHonoursNoSelect()
{
    TKvContainer c;
    QStringList senders;
    auto record = [&senders](QObject* s) { senders << qobject_cast<QAction*>(s)->text(); };
    c.AddDropButton(QStringLiteral("|Список|NONE||"), QStringLiteral("А;-;Б"), record, 0);
    c.AddDropButton(QStringLiteral("|Без выбора|NONE|NOSELECT|"), QStringLiteral("А;Б"), record, 0);
    c.AddDropButton(QStringLiteral("|Разделители|NONE||"), QStringLiteral("-;-"), record, -1);
    c.Prepare();
    c.Bill.Items(0)->ToolButton->click();
    QCOMPARE(senders, QStringList({"Б"}));
    c.Bill.Items(1)->ToolButton->click();
    c.Bill.Items(2)->ToolButton->click();
    QCOMPARE(senders, QStringList({"Б"}));
}

// A sort or filter list "Без сортировки.;-;…": the "-" is drawn as a line in the drop-down and in
// the popup menu's sub-menu, the keys step over it, and the checked entry keeps its place.
// Captions written into a drop-down list with KvDropDownItems come back whole, one entry each,
// whatever they hold; the entry shows its "&" and the chosen entry names its caption as given.
void TestKvContainer::dropListCaptionsComeBackWhole_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("plain") << QStringList({"Один", "Два"});
    QTest::newRow("semicolons") << QStringList({"a;b", ";", "c;"});
    QTest::newRow("quotes") << QStringList({"\"a\"", "x \"y\" z", "\"", "\"\";\""});
    QTest::newRow("ampersands") << QStringList({"Чай & кофе", "&&", "&x"});
    QTest::newRow("lines and spaces") << QStringList({"-", " - ", " a", "b "});
}

void TestKvContainer::dropListCaptionsComeBackWhole()
{
    QFETCH(QStringList, captions);
    QWidget window;
    auto* c = new TKvContainer(&window);
    QStringList chosen;
    c->AddDropButton(QStringLiteral("|Список|NONE||"), KvDropDownItems(captions) + QStringLiteral(";-;Ещё"),
                     [&chosen](QObject* s) { chosen << KvDropDownCaption(s); }, -1);
    c->Prepare();
    QMenu* drop = c->Bill.Items(0)->ToolButton->menu();
    const QList<QAction*> entries = drop->actions();
    QCOMPARE(entries.size(), captions.size() + 2);
    QVERIFY(entries.at(captions.size())->isSeparator());
    for (int i = 0; i < captions.size(); ++i) {
        QString shown = entries.at(i)->text();
        shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
        QCOMPARE(shown, captions.at(i));
        entries.at(i)->trigger();
    }
    QCOMPARE(chosen, captions);
}

void TestKvContainer::dashInADropListIsALine()
{
    QWidget window;
    window.resize(300, 200);
    auto* c = new TKvContainer(&window);
    c->resize(300, 200);
    QStringList senders;
    c->AddDropButton(QStringLiteral("|Сортировка|NONE||"), QStringLiteral("Без сортировки.;-;Имя;Город"),
                     [&senders](QObject* s) { senders << qobject_cast<QAction*>(s)->text(); }, 2);
    c->Prepare();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TKvBillItem* item = c->Bill.Items(0);
    QMenu* drop = item->ToolButton->menu();
    QCOMPARE(MenuTexts(drop), QStringList({"Без сортировки.", "|", "Имя", "Город"}));
    QCOMPARE(MenuTexts(item->MenuItem->menu()), QStringList({"Без сортировки.", "|", "Имя", "Город"}));
    QVERIFY(drop->actions().at(2)->isChecked());

    // The user opens the list and goes one down from the first entry: the next name, not "-".
    drop->popup(item->ToolButton->mapToGlobal(QPoint(0, item->ToolButton->height())));
    QVERIFY(QTest::qWaitForWindowExposed(drop));
    drop->setActiveAction(drop->actions().at(0));
    QTest::keyClick(drop, Qt::Key_Down);
    QTest::keyClick(drop, Qt::Key_Return);
    QTRY_COMPARE(senders, QStringList({"Имя"}));
    // The line is painted as a line: its row holds no text, so it is far thinner than an entry.
    const QRect line = drop->actionGeometry(drop->actions().at(1));
    const QRect entry = drop->actionGeometry(drop->actions().at(2));
    QVERIFY2(line.height() * 2 < entry.height(), qPrintable(QStringLiteral("%1 vs %2").arg(line.height()).arg(entry.height())));
}

// The user picks an entry of the drop-down list: the procedure runs with it, and the entry is
// checked only when the procedure checks it.
void TestKvContainer::dropEntryIsCheckedByItsProcedure()
{
    QWidget window;
    window.resize(300, 200);
    auto* c = new TKvContainer(&window);
    c->resize(300, 200);
    QStringList senders;
    bool check = false;
    c->AddDropButton(QStringLiteral("|Вид|NONE||"), QStringLiteral("Таблица;Дерево;Карточка"),
                     [&](QObject* s) {
                         auto* a = qobject_cast<QAction*>(s);
                         senders << a->text();
                         if (check)
                             a->setChecked(true);
                     },
                     0);
    c->Prepare();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TKvBillItem* item = c->Bill.Items(0);
    QMenu* drop = item->ToolButton->menu();
    auto checked = [drop] {
        QStringList r;
        for (QAction* a : drop->actions())
            if (a->isChecked())
                r << a->text();
        return r;
    };
    auto pick = [&](int AIndex) {
        drop->popup(item->ToolButton->mapToGlobal(QPoint(0, item->ToolButton->height())));
        QVERIFY(QTest::qWaitForWindowExposed(drop));
        QTest::mouseClick(drop, Qt::LeftButton, {}, drop->actionGeometry(drop->actions().at(AIndex)).center());
    };
    pick(2);
    QTRY_COMPARE(senders, QStringList({"Карточка"}));
    QCOMPARE(checked(), QStringList({"Таблица"}));
    // The button part steps on from the entry still checked.
    item->ToolButton->click();
    QCOMPARE(senders.last(), QStringLiteral("Дерево"));
    QCOMPARE(checked(), QStringList({"Таблица"}));
    check = true;
    pick(2);
    QTRY_COMPARE(senders.size(), 3);
    QCOMPARE(checked(), QStringList({"Карточка"}));
    // The popup menu's sub-menu keeps its own check marks: the drop-down's choice does not show
    // there, nor the sub-menu's in the drop-down; its entries too are checked only by the procedure.
    check = false;
    QMenu* sub = item->MenuItem->menu();
    auto subChecked = [sub] {
        QStringList r;
        for (QAction* a : sub->actions())
            if (a->isChecked())
                r << a->text();
        return r;
    };
    QVERIFY(subChecked().isEmpty());
    QMenu* popup = KvChild<QMenu>(c, "PopupMenu");
    popup->popup(window.mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    popup->setActiveAction(item->MenuItem);
    QTest::keyClick(popup, Qt::Key_Right);
    QVERIFY(QTest::qWaitForWindowExposed(sub));
    QTest::keyClick(sub, Qt::Key_Return);
    QTRY_COMPARE(senders.size(), 4);
    QVERIFY(subChecked().isEmpty());
    QCOMPARE(checked(), QStringList({"Карточка"}));
    check = true;
    popup->popup(window.mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    popup->setActiveAction(item->MenuItem);
    QTest::keyClick(popup, Qt::Key_Right);
    QVERIFY(QTest::qWaitForWindowExposed(sub));
    sub->setActiveAction(sub->actions().at(1));
    QTest::keyClick(sub, Qt::Key_Return);
    QTRY_COMPARE(senders.size(), 5);
    QCOMPARE(senders.last(), QStringLiteral("Дерево"));
    QCOMPARE(subChecked(), QStringList({"Дерево"}));
    QCOMPARE(checked(), QStringList({"Карточка"}));
    // The button's step through the list goes on from the drop-down's own mark.
    check = false;
    item->ToolButton->click();
    QCOMPARE(senders.last(), QStringLiteral("Таблица"));
    QCOMPARE(subChecked(), QStringList({"Дерево"}));
}

void TestKvContainer::dropClickRefusesOtherSenders()
{
    TKvContainer c;
    c.AddButton(QStringLiteral("|Обычная|NONE||"), nullptr);
    c.Prepare();
    KV_EXPECT_THROW(c.ButtonDropClick(c.Bill.Items(0)->ToolButton), EKvException, "Ошибка вызова");
    KV_EXPECT_THROW(c.ButtonDropClick(nullptr), EKvException, "Ошибка вызова");
}

void TestKvContainer::picturesFromResourcesAndStore()
{
    {
        TKvContainer c;
        c.AddButton(QStringLiteral("|Без картинки|||"), nullptr);
        c.AddButton(QStringLiteral("|Найти|FIND||"), nullptr);
        c.Prepare();
        // A command without a picture name shows the picture of the command after it.
        QVERIFY(!c.Bill.Items(1)->Action->icon().isNull());
        QCOMPARE(c.Bill.Items(0)->Action->icon().cacheKey(), c.Bill.Items(1)->Action->icon().cacheKey());
        QCOMPARE(c.ImageCount(), 1);
    }
    TFakePictureStore store;
    TKvContainer c;
    c.SetBitmapsBin(&store);
    c.AddButton(QStringLiteral("|Закрыть|close||"), nullptr);
    c.AddButton(QStringLiteral("|Нет такой|MISSING||"), nullptr);
    c.Prepare();
    const QImage img = c.Bill.Items(0)->Action->icon().pixmap(16, 16).toImage();
    QCOMPARE(img.pixelColor(8, 8), QColor(Qt::blue));
    QVERIFY(c.Bill.Items(1)->Action->icon().isNull());
    QCOMPARE(c.ImageCount(), 0);
}

void TestKvContainer::clearButtonsEmptiesEverything()
{
    TKvContainer c;
    c.AddButton(QStringLiteral("|Раз|FIND||"), nullptr);
    c.AddDropButton(QStringLiteral("|Два|NONE||"), QStringLiteral("а;б"), nullptr, 0);
    c.Prepare();
    QPointer<QAction> action = c.Actions().first();
    c.ClearButtons();
    QVERIFY(!action);
    QCOMPARE(c.Bill.Count(), 0);
    QVERIFY(KvChild<QToolBar>(&c, "ToolBar")->actions().isEmpty());
    QVERIFY(KvChild<QMenu>(&c, "PopupMenu")->actions().isEmpty());
    QCOMPARE(c.ImageCount(), 0);
    // The next command starts at -1 again.
    c.AddButton(QStringLiteral("|Снова|NONE||"), nullptr);
    QCOMPARE(c.Bill.Items(0)->CodeButton, -1);
}

void TestKvContainer::commandWithoutProcedureSaysSo()
{
    TTestDialogService dialogs;
    dialogs.ExpectMessage(QStringLiteral("Метод  не найден."));
    TKvContainer c;
    c.AddButton(QStringLiteral("|Пустая|NONE||"), nullptr);
    c.Prepare();
    c.Bill.Items(0)->Action->trigger();
    QCOMPARE(dialogs.Pending(), 0);
}

void TestKvContainer::buttonRecordCutsFiveColumns()
{
    const TKvButton b = TKvButton::FromString(QStringLiteral(" F5 | Обновить | REFRESH | AUTO | Inner.Refresh "));
    QCOMPARE(b.rHotKey, QStringLiteral("F5"));
    QCOMPARE(b.rCaption, QStringLiteral("Обновить"));
    QCOMPARE(b.rPicName, QStringLiteral("REFRESH"));
    QCOMPARE(b.rType, QStringLiteral("AUTO"));
    QCOMPARE(b.rProcName, QStringLiteral("Inner.Refresh"));
    QCOMPARE(b.rCode, -1);
}

void TestKvContainer::modifiedAndDestroyEvents()
{
    int modified = 0;
    int destroyed = 0;
    auto* c = new TKvContainer;
    c->OnModified = [&modified, c](QObject* s) {
        QCOMPARE(s, c);
        ++modified;
    };
    c->OnDestroy = [&destroyed](QObject*) { ++destroyed; };
    c->SetModified(true);
    c->SetModified(true); // unchanged: no second event
    c->SetModified(false);
    QCOMPARE(modified, 1);
    QVERIFY(!c->Modified());
    delete c;
    QCOMPARE(destroyed, 1);
}

void TestKvContainer::captionsAndButtonsLine()
{
    TKvContainer c;
    c.AddButton(QStringLiteral("|Найти|FIND||"), nullptr);
    c.Prepare();
    QVERIFY(KvChild<QLabel>(&c, "CaptionPanel")->isHidden());
    c.SetComponentCaption(QStringLiteral("Документы"));
    QVERIFY(!KvChild<QLabel>(&c, "CaptionPanel")->isHidden());
    QCOMPARE(c.ComponentCaption(), QStringLiteral("Документы"));
    c.SetComponentCaption(QString());
    QVERIFY(KvChild<QLabel>(&c, "CaptionPanel")->isHidden());
    QVERIFY(!c.ShowCaptions());
    c.SetShowCaptions(true);
    QCOMPARE(c.Bill.Items(0)->ToolButton->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    c.SetShowButtons(false);
    QVERIFY(!c.ShowButtons());
    c.SetShowButtonsLine(true);
    QVERIFY(c.ShowButtonsLine());
}

// With captions off a command without a picture still shows its caption whole: a tool bar short
// of room puts the buttons that do not fit on a row of their own under it, never squeezed.
void TestKvContainer::buttonWithoutPictureShowsItsWholeCaption()
{
    TKvContainer c;
    const QStringList captions = {QStringLiteral("Транспонировать"), QStringLiteral("Отображать факты"),
                                  QStringLiteral("Продолжить поиск"), QStringLiteral("Экспорт в HTML")};
    for (const QString& caption : captions)
        c.AddButton(QLatin1Char('|') + caption + QStringLiteral("|X||"), nullptr);
    c.Prepare();
    c.SetShowCaptions(false);
    c.resize(260, 120);
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    for (int i = 0; i < captions.size(); ++i) {
        QToolButton* b = c.Bill.Items(i)->ToolButton;
        QVERIFY(b);
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextOnly);
        QTRY_VERIFY2(b->isVisible(), qPrintable(captions.at(i)));
        QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(captions.at(i)),
                 qPrintable(QStringLiteral("%1: %2 px").arg(captions.at(i)).arg(b->width())));
    }
    c.SetShowCaptions(true);
    QCOMPARE(c.Bill.Items(0)->ToolButton->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

// The buttons that do not fit the bar's width wrap onto further rows under it, in their order, each
// whole inside the component and pressed where it stands; the rows go again when there is room.
void TestKvContainer::toolBarWrapsItsButtons_data()
{
    QTest::addColumn<bool>("captions");
    QTest::newRow("pictures") << false;
    QTest::newRow("captions") << true;
}
void TestKvContainer::toolBarWrapsItsButtons()
{
    QFETCH(bool, captions);
    TKvContainer c;
    QStringList ran;
    QStringList all;
    for (int i = 0; i < 14; ++i)
        all << QStringLiteral("Команда номер %1").arg(i + 1);
    for (const QString& caption : all)
        c.AddButton(QLatin1Char('|') + caption + QStringLiteral("|X||"), [&ran, caption](QObject*) { ran << caption; });
    c.AddButtonLine();
    c.AddDropButton(QStringLiteral("|Сортировка|X||"), QStringLiteral("По коду;По имени"), nullptr, 0);
    c.Prepare();
    c.SetShowCaptions(captions);
    c.resize(300, 400);
    c.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    QStringList hidden;
    int rows = 0, lastTop = -1;
    QPoint lastPos(-1, -1);
    for (int i = 0; i < c.Bill.Count(); ++i) {
        QToolButton* b = c.Bill.Items(i)->ToolButton;
        if (!b)
            continue;
        const QRect r(b->mapTo(&c, QPoint(0, 0)), b->size());
        if (!b->isVisible() || !c.rect().contains(r))
            hidden << c.Bill.Items(i)->Caption;
        const QPoint at = r.topLeft();
        if (at.y() != lastTop) {
            ++rows;
            QVERIFY2(at.y() > lastTop, qPrintable(c.Bill.Items(i)->Caption));
            lastTop = at.y();
        } else {
            QVERIFY2(at.x() > lastPos.x(), qPrintable(c.Bill.Items(i)->Caption)); // in their order
        }
        lastPos = at;
    }
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
    QVERIFY(rows > 1);
    for (auto* extension : c.findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        QVERIFY(!extension->isVisible());
    QTest::mouseClick(c.Bill.Items(all.size() - 1)->ToolButton, Qt::LeftButton);
    QCOMPARE(ran, QStringList{all.last()});
    // Room for every button: one row.
    c.resize(4000, 400);
    QTRY_COMPARE(c.Bill.Items(0)->ToolButton->mapTo(&c, QPoint(0, 0)).y(),
                 c.Bill.Items(all.size() - 1)->ToolButton->mapTo(&c, QPoint(0, 0)).y());
}

void TestKvContainer::comPanelPlacesOk()
{
    TKvComPanel p;
    QCOMPARE(p.height(), 37);
    QCOMPARE(KvChild<QPushButton>(&p, "btnOk")->x(), 85);
    QVERIFY(KvChild<QPushButton>(&p, "btnAll")->isHidden());
    p.SetShowBtnCancel(false);
    QCOMPARE(KvChild<QPushButton>(&p, "btnOk")->x(), 165);
    p.SetShowBtnCancel(true);
    QCOMPARE(KvChild<QPushButton>(&p, "btnOk")->x(), 85);
}

void TestKvContainer::comPanelClosesDialogWithModalResults()
{
    QDialog d;
    auto* p = new TKvComPanel(&d);
    p->SetShowBtnAll(true);
    for (auto [name, result] : {std::pair{"btnOk", 1}, {"btnCancel", 2}, {"btnAll", 8}}) {
        QPushButton* button = KvChild<QPushButton>(p, name);
        d.setResult(0);
        button->click();
        QCOMPARE(d.result(), result);
    }
    int clicks = 0;
    p->OnOkClick = [&clicks](QObject*) { ++clicks; };
    d.setResult(0);
    KvChild<QPushButton>(p, "btnOk")->click();
    QCOMPARE(clicks, 1);
    QCOMPARE(d.result(), 0);
}

// Esc in a dialog with the button row is a click on "Отмена": the dialog's own cancel handler
// runs (here it keeps the dialog open); without a handler the dialog closes with Cancel.
void TestKvContainer::escapeClicksTheCancelButton()
{
    QDialog d;
    auto* layout = new QVBoxLayout(&d);
    auto* edit = new QLineEdit(&d);
    layout->addWidget(edit);
    auto* p = new TKvComPanel(&d);
    layout->addWidget(p);
    int cancels = 0;
    p->OnCancelClick = [&cancels](QObject*) { ++cancels; };
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    edit->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() == edit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(cancels, 1);
    QVERIFY(d.isVisible());
    // A hidden Cancel button is not clicked.
    p->SetShowBtnCancel(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(cancels, 1);
    p->SetShowBtnCancel(true);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    p->OnCancelClick = nullptr;
    edit->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() == edit);
    d.setResult(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(mrCancel));
}

QTEST_MAIN(TestKvContainer)
#include "tst_kvcontainer.moc"
