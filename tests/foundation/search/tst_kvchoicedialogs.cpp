// The small choice dialogs: strings, multiple strings and the hot-key dialog, by keyboard and mouse.
#include "foundation/search/KvChooseMultiString.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvShortCutDialog.h"
#include "foundation/search/KvStringsDialog.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/MouseDrag.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>

namespace {

QPoint ItemCenter(QTreeWidget* tree, int index)
{
    return tree->visualItemRect(tree->topLevelItem(index)).center();
}

QPoint ItemCenter(QListWidget* list, int index)
{
    return list->visualItemRect(list->item(index)).center();
}

// A double click as a user makes it: the first click selects, the second opens.
template <class TView>
void DoubleClick(TView* view, int index)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ItemCenter(view, index));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, ItemCenter(view, index));
}

// Shows a dialog the scripted service hands over, so that keys and mouse moves reach it as they
// would in its modal loop.
void ShowForInput(QDialog* d)
{
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    d->activateWindow();
}

// The mouse moving over a node (sent straight to the view, as the window system would).
void HoverOver(QTreeWidget* tree, int index)
{
    const QPoint pos = ItemCenter(tree, index);
    QMouseEvent move(QEvent::MouseMove, pos, tree->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
}

QStringList Items(QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

} // namespace

class TestKvChoiceDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void stringsChooseByMouse_data();
    void stringsChooseByMouse();
    void stringsChooseByKeyboard();
    void stringsCancelKeepsIndex();
    void stringsHintShortensLongDescription();
    void stringsHintTakesThePanelsHeight();
    void stringsOkHiddenWithoutChoose();
    void stringsEditDropsDescription();
    void stringsDeleteSelectsPrevious();
    void stringsActOnTheChosenOfTwoNamesakes_data();
    void stringsActOnTheChosenOfTwoNamesakes();
    void stringsWholeLinesKeepTheirEquals();

    void multiInitialLists();
    void multiMoves();
    void multiDragByMouse();
    void multiCancelKeepsList();

    void hotKey_data();
    void hotKey();
    void hotKeyWithoutKeyFails();
    void hotKeyDoubleClickChooses();

private:
    TTestDialogService* FDialogs = nullptr;
};

void TestKvChoiceDialogs::init()
{
    FDialogs = new TTestDialogService;
}

void TestKvChoiceDialogs::cleanup()
{
    FDialogs->VerifyAllUsed();
    delete FDialogs;
}

void TestKvChoiceDialogs::stringsChooseByMouse_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("click and OK") << false;
    QTest::newRow("double click") << true;
}

void TestKvChoiceDialogs::stringsChooseByMouse()
{
    QFETCH(bool, doubleClick);
    QStringList values{QStringLiteral("A=first"), QStringLiteral("B")};
    TKvStringsDialog dlg;
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [&](QDialog* d) {
        auto* s = static_cast<TKvStringsDialog*>(d);
        auto* tree = KvChild<QTreeWidget>(s, "TreeView1");
        [&] {
            QCOMPARE(s->windowTitle(), QStringLiteral("Выбор"));
            QCOMPARE(tree->topLevelItemCount(), 2);
            QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("A"));
            QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("B"));
        }();
        if (doubleClick) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, ItemCenter(tree, 1));
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, ItemCenter(tree, 1));
        } else {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, ItemCenter(tree, 1));
            QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(s, "ComPanel"), "btnOk"), Qt::LeftButton);
        }
        return s->result();
    });
    int index = 0;
    QVERIFY(dlg.ChooseString(index, values, QStringLiteral("Выбор")));
    QCOMPARE(index, 1);
    QCOMPARE(values, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

void TestKvChoiceDialogs::stringsChooseByKeyboard()
{
    QStringList values{QStringLiteral(" X =икс"), QStringLiteral("Y=игрек"), QStringLiteral("Z=зет")};
    TKvStringsDialog dlg;
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [&](QDialog* d) {
        auto* s = static_cast<TKvStringsDialog*>(d);
        auto* tree = KvChild<QTreeWidget>(s, "TreeView1");
        ShowForInput(s);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Return);
        return s->result();
    });
    int index = 0;
    QVERIFY(dlg.ChooseString(index, values, QStringLiteral("Выбор")));
    QCOMPARE(index, 2);
    QCOMPARE(values, (QStringList{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}));
}

void TestKvChoiceDialogs::stringsCancelKeepsIndex()
{
    QStringList values{QStringLiteral("A=1"), QStringLiteral("B")};
    TKvStringsDialog dlg;
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [&](QDialog* d) {
        auto* s = static_cast<TKvStringsDialog*>(d);
        QTest::keyClick(KvChild<QTreeWidget>(s, "TreeView1"), Qt::Key_Escape);
        return s->result();
    });
    int index = 5;
    QVERIFY(!dlg.ChooseString(index, values, QString()));
    QCOMPARE(index, 5);
    // Lines without "=" got one; descriptions stay when nothing was chosen.
    QCOMPARE(values, (QStringList{QStringLiteral("A=1"), QStringLiteral("B=")}));
}

void TestKvChoiceDialogs::stringsHintShortensLongDescription()
{
    const QString longText = QStringLiteral("Описание из 25 символов!!");
    QCOMPARE(longText.size(), 25);
    QStringList values{QStringLiteral("A=") + longText, QStringLiteral("B=коротко")};
    TKvStringsDialog dlg;
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [&](QDialog* d) {
        auto* s = static_cast<TKvStringsDialog*>(d);
        auto* tree = KvChild<QTreeWidget>(s, "TreeView1");
        ShowForInput(s);
        HoverOver(tree, 0);
        [&] {
            QCOMPARE(KvChild<QPlainTextEdit>(s, "memHint")->toPlainText(), longText);
            QCOMPARE(tree->toolTip(), longText.left(20) + QStringLiteral("..."));
        }();
        HoverOver(tree, 1);
        [&] {
            QCOMPARE(KvChild<QPlainTextEdit>(s, "memHint")->toPlainText(), QStringLiteral("коротко"));
            QCOMPARE(tree->toolTip(), QStringLiteral("коротко"));
        }();
        return int(mrCancel);
    });
    int index = -1;
    QVERIFY(!dlg.ChooseString(index, values, QString()));
}

// The description beside the buttons has the panel's whole height and no scroll bars: a
// procedure's description shows as many lines as the panel holds.
void TestKvChoiceDialogs::stringsHintTakesThePanelsHeight()
{
    const QString longText = QStringLiteral("Открывает окно заказов рабочего периода с отбором по менеджеру и "
                                            "по состоянию заказа, с итогами по сумме и количеству");
    QStringList values{QStringLiteral("OPEN_ORDERS=") + longText, QStringLiteral("B=коротко")};
    TKvStringsDialog dlg;
    QRect hintRect, panelRect;
    bool scrollBar = true;
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [&](QDialog* d) {
        auto* s = static_cast<TKvStringsDialog*>(d);
        ShowForInput(s);
        HoverOver(KvChild<QTreeWidget>(s, "TreeView1"), 0);
        auto* hint = KvChild<QPlainTextEdit>(s, "memHint");
        // The memo lays its text out when events are handled, as the pointer's next move does.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        hintRect = hint->geometry();
        panelRect = hint->parentWidget()->rect();
        scrollBar = hint->verticalScrollBar()->isVisible() || hint->horizontalScrollBar()->isVisible();
        return int(mrCancel);
    });
    int index = -1;
    QVERIFY(!dlg.ChooseString(index, values, QStringLiteral("Выбор процедуры")));
    QVERIFY(!scrollBar);
    QVERIFY2(hintRect.top() <= panelRect.top() + 6 && hintRect.bottom() >= panelRect.bottom() - 6,
             qPrintable(QStringLiteral("%1 in %2").arg(hintRect.height()).arg(panelRect.height())));
}

void TestKvChoiceDialogs::stringsOkHiddenWithoutChoose()
{
    QStringList values{QStringLiteral("A")};
    TKvStringsDialog dlg;
    dlg.SetOptions(moAdd);
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [&](QDialog* d) {
        auto* s = static_cast<TKvStringsDialog*>(d);
        auto* tree = KvChild<QTreeWidget>(s, "TreeView1");
        [&] {
            QVERIFY(KvChild<QPushButton>(KvChild<TKvComPanel>(s, "ComPanel"), "btnOk")->isHidden());
            QVERIFY(KvChild<QAction>(s, "actAdd")->isEnabled());
            QVERIFY(!KvChild<QAction>(s, "actChoose")->isEnabled());
        }();
        // A double click does not choose without moChoose.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, ItemCenter(tree, 0));
        return s->result();
    });
    int index = 0;
    QVERIFY(!dlg.ChooseString(index, values, QString()));
}

void TestKvChoiceDialogs::stringsEditDropsDescription()
{
    QStringList values{QStringLiteral("A=first"), QStringLiteral("B=second")};
    TKvStringsDialog dlg;
    dlg.SetOptions(moChoose | moEdit);
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [&](QDialog* d) {
        auto* s = static_cast<TKvStringsDialog*>(d);
        auto* tree = KvChild<QTreeWidget>(s, "TreeView1");
        FDialogs->ExpectInput(QStringLiteral("Редактирование"), QStringLiteral("C"));
        KvChild<QAction>(s, "actEdit")->trigger();
        [&] {
            QCOMPARE(values, (QStringList{QStringLiteral("A=first"), QStringLiteral("C=")}));
            QCOMPARE(tree->currentItem()->text(0), QStringLiteral("C"));
        }();
        return int(mrOk);
    });
    int index = 1;
    QVERIFY(dlg.ChooseString(index, values, QString()));
    QCOMPARE(index, 1);
    QCOMPARE(values, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
}

// Values taken whole: "=" is part of the value when shown, edited, added and returned.
void TestKvChoiceDialogs::stringsWholeLinesKeepTheirEquals()
{
    QStringList values{QStringLiteral("a=1"), QStringLiteral("b")};
    TKvStringsDialog dlg;
    dlg.SetWholeLines(true);
    dlg.SetOptions(moChoose | moEdit | moAdd);
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [&](QDialog* d) {
        auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
        [&] { QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("a=1")); }();
        FDialogs->ExpectInput(QStringLiteral("Редактирование"), QStringLiteral("b=2"));
        tree->setCurrentItem(tree->topLevelItem(1));
        KvChild<QAction>(d, "actEdit")->trigger();
        FDialogs->ExpectInput(QStringLiteral("Добавление"), QStringLiteral("c=3"));
        KvChild<QAction>(d, "actAdd")->trigger();
        return int(mrOk);
    });
    int index = 0;
    QVERIFY(dlg.ChooseString(index, values, QString()));
    QCOMPARE(index, 2);
    QCOMPARE(values, (QStringList{QStringLiteral("a=1"), QStringLiteral("b=2"), QStringLiteral("c=3")}));
}

void TestKvChoiceDialogs::stringsDeleteSelectsPrevious()
{
    QStringList values{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    TKvStringsDialog dlg;
    dlg.SetOptions(moChoose | moDelete | moAdd);
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [&](QDialog* d) {
        auto* s = static_cast<TKvStringsDialog*>(d);
        auto* tree = KvChild<QTreeWidget>(s, "TreeView1");
        FDialogs->ExpectMessage(QStringLiteral("Удалить B"), mrOk);
        FDialogs->ExpectInput(QStringLiteral("Добавление"), QStringLiteral("D"));
        KvChild<QAction>(s, "actDelete")->trigger();
        [&] { QCOMPARE(tree->currentItem()->text(0), QStringLiteral("A")); }();
        KvChild<QAction>(s, "actAdd")->trigger();
        [&] { QCOMPARE(tree->currentItem()->text(0), QStringLiteral("D")); }();
        return int(mrOk);
    });
    int index = 1;
    QVERIFY(dlg.ChooseString(index, values, QString()));
    QCOMPARE(index, 2);
    QCOMPARE(values, (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
}

// Two lines of one name (two saved cube layouts called alike): "Удалить" and "Изменить" on the
// second one act on that line, the first stays as it was, and each line keeps its origin.
void TestKvChoiceDialogs::stringsActOnTheChosenOfTwoNamesakes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QList<int>>("origins");
    QTest::newRow("delete") << QStringLiteral("actDelete")
                            << QStringList{QStringLiteral("X=first"), QStringLiteral("Y=other")}
                            << QList<int>{0, 2};
    QTest::newRow("edit") << QStringLiteral("actEdit")
                          << QStringList{QStringLiteral("X=first"), QStringLiteral("Z="), QStringLiteral("Y=other")}
                          << QList<int>{0, 1, 2};
}

void TestKvChoiceDialogs::stringsActOnTheChosenOfTwoNamesakes()
{
    QFETCH(QString, action);
    QStringList values{QStringLiteral("X=first"), QStringLiteral("X=second"), QStringLiteral("Y=other")};
    TKvStringsDialog dlg;
    dlg.SetOptions(TKvModifyOptions(moEdit) | moDelete);
    FDialogs->ExpectModal(QStringLiteral("KvStringsDialog"), [&](QDialog* d) {
        auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
        d->show();
        tree->setFocus();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(1)).center());
        if (action == QLatin1String("actDelete"))
            FDialogs->ExpectMessage(QStringLiteral("Удалить X"), mrOk);
        else
            FDialogs->ExpectInput(QStringLiteral("Редактирование"), QStringLiteral("Z"));
        KvChild<QAction>(d, action.toLatin1().constData())->trigger();
        return int(mrCancel);
    });
    int index = -1;
    dlg.ChooseString(index, values, QString());
    QTEST(values, "values");
    QTEST(dlg.LineOrigins(), "origins");
}

void TestKvChoiceDialogs::multiInitialLists()
{
    const QStringList from{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    QStringList to{QStringLiteral("Y"), QStringLiteral("Q")};
    TKvMultiStringDialog dlg;
    FDialogs->ExpectModal(QStringLiteral("KvMultiStringDialog"), [&](QDialog* d) {
        auto* m = static_cast<TKvMultiStringDialog*>(d);
        auto* available = KvChild<QListWidget>(m, "lbxFrom");
        auto* chosen = KvChild<QListWidget>(m, "lbxTo");
        [&] {
            QCOMPARE(m->windowTitle(), QStringLiteral("Роли"));
            QCOMPARE(KvChild<QLabel>(m, "lblFrom")->text(), QStringLiteral("Все"));
            QCOMPARE(KvChild<QLabel>(m, "lblTo")->text(), QStringLiteral("Выбранные"));
            QCOMPARE(Items(available), (QStringList{QStringLiteral("X"), QStringLiteral("Z")}));
            QCOMPARE(Items(chosen), (QStringList{QStringLiteral("Y"), QStringLiteral("Q")}));
            QCOMPARE(available->currentRow(), 0);
        }();
        return int(mrOk);
    });
    QVERIFY(dlg.ChooseMultiString(from, to, QStringLiteral("Роли"), QStringLiteral("Все"), QStringLiteral("Выбранные")));
    // An entry missing from the available list stays chosen.
    QCOMPARE(to, (QStringList{QStringLiteral("Y"), QStringLiteral("Q")}));
}

// Entries dragged by the mouse between the two lists move across, one at a time; a drop inside its
// own list changes nothing; no entry is lost or doubled.
void TestKvChoiceDialogs::multiDragByMouse()
{
    if (!KvPlatformDrags())
        QSKIP("the platform carries no drags (run on Xvfb)");
    const QStringList from{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    QStringList to;
    TKvMultiStringDialog dlg;
    QStringList seen;
    FDialogs->ExpectModal(QStringLiteral("KvMultiStringDialog"), [&](QDialog* d) {
        d->show();
        if (!QTest::qWaitForWindowExposed(d))
            return int(mrCancel);
        auto* available = KvChild<QListWidget>(d, "lbxFrom");
        auto* chosen = KvChild<QListWidget>(d, "lbxTo");
        auto drag = [](QListWidget* a, int row, QListWidget* b) {
            const QPoint at = b->count() ? b->visualItemRect(b->item(0)).center() : QPoint(20, 10);
            KvMouseDrag(a->viewport(), a->visualItemRect(a->item(row)).center(), at, b->viewport());
        };
        drag(available, 1, chosen); // Y across
        seen << Items(available).join(QLatin1Char(',')) + QLatin1Char('|') + Items(chosen).join(QLatin1Char(','));
        drag(available, 0, available); // X onto its own list
        seen << Items(available).join(QLatin1Char(',')) + QLatin1Char('|') + Items(chosen).join(QLatin1Char(','));
        drag(chosen, 0, available); // Y back
        seen << Items(available).join(QLatin1Char(',')) + QLatin1Char('|') + Items(chosen).join(QLatin1Char(','));
        drag(available, 2, chosen); // Z across
        return int(mrOk);
    });
    QVERIFY(dlg.ChooseMultiString(from, to, QString(), QString(), QString()));
    QCOMPARE(seen, (QStringList{"X,Z|Y", "X,Z|Y", "X,Y,Z|"}));
    QCOMPARE(to, QStringList{QStringLiteral("Z")});
}

void TestKvChoiceDialogs::multiMoves()
{
    const QStringList from{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    QStringList to{QStringLiteral("Y")};
    TKvMultiStringDialog dlg;
    FDialogs->ExpectModal(QStringLiteral("KvMultiStringDialog"), [&](QDialog* d) {
        auto* m = static_cast<TKvMultiStringDialog*>(d);
        auto* available = KvChild<QListWidget>(m, "lbxFrom");
        auto* chosen = KvChild<QListWidget>(m, "lbxTo");
        ShowForInput(m);
        // "<" on Y puts it back between X and Z.
        QTest::mouseClick(chosen->viewport(), Qt::LeftButton, {}, ItemCenter(chosen, 0));
        QTest::mouseClick(KvChild<QPushButton>(m, "btnLeft"), Qt::LeftButton);
        [&] {
            QCOMPARE(Items(available), from);
            QVERIFY(Items(chosen).isEmpty());
        }();
        // Double click on Z moves it; the available list keeps its last entry selected.
        DoubleClick(available, 2);
        [&] {
            QCOMPARE(Items(chosen), QStringList{QStringLiteral("Z")});
            QCOMPARE(available->currentRow(), 1);
        }();
        // ">" on the selected Y.
        QTest::mouseClick(KvChild<QPushButton>(m, "btnRight"), Qt::LeftButton);
        [&] { QCOMPARE(Items(chosen), (QStringList{QStringLiteral("Z"), QStringLiteral("Y")})); }();
        // ">>" then "<<" then ">>".
        QTest::mouseClick(KvChild<QPushButton>(m, "btnAllRight"), Qt::LeftButton);
        [&] {
            QCOMPARE(Items(chosen), (QStringList{QStringLiteral("Z"), QStringLiteral("Y"), QStringLiteral("X")}));
            QCOMPARE(chosen->currentRow(), 0);
        }();
        QTest::mouseClick(KvChild<QPushButton>(m, "btnAllLeft"), Qt::LeftButton);
        [&] {
            QCOMPARE(Items(available), from);
            QCOMPARE(available->currentRow(), 0);
        }();
        // Keyboard: select Y in the chosen list after moving Z and Y; Enter takes OK.
        DoubleClick(available, 2);
        DoubleClick(available, 0);
        QTest::keyClick(chosen, Qt::Key_Return);
        return m->result();
    });
    QVERIFY(dlg.ChooseMultiString(from, to, QString(), QString(), QString()));
    QCOMPARE(to, (QStringList{QStringLiteral("Z"), QStringLiteral("X")}));
}

void TestKvChoiceDialogs::multiCancelKeepsList()
{
    const QStringList from{QStringLiteral("X"), QStringLiteral("Y")};
    QStringList to{QStringLiteral("Y")};
    TKvMultiStringDialog dlg;
    FDialogs->ExpectModal(QStringLiteral("KvMultiStringDialog"), [&](QDialog* d) {
        auto* m = static_cast<TKvMultiStringDialog*>(d);
        m->MoveAllRight();
        QTest::keyClick(KvChild<QListWidget>(m, "lbxFrom"), Qt::Key_Escape);
        return m->result();
    });
    QVERIFY(!dlg.ChooseMultiString(from, to, QString(), QString(), QString()));
    QCOMPARE(to, QStringList{QStringLiteral("Y")});
}

void TestKvChoiceDialogs::hotKey_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("checks"); // c a s
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("result");
    QTest::newRow("ctrl shift f5") << QStringLiteral("ctrl+shift+f5") << QStringLiteral("c.s") << QStringLiteral("F5")
                                   << QStringLiteral("CTRL+SHIFT+F5");
    QTest::newRow("order is fixed") << QStringLiteral("SHIFT+ALT+A") << QStringLiteral(".as") << QStringLiteral("A")
                                    << QStringLiteral("ALT+SHIFT+A");
    QTest::newRow("plain key") << QStringLiteral("pgdown") << QStringLiteral("...") << QStringLiteral("PGDOWN")
                               << QStringLiteral("PGDOWN");
    QTest::newRow("digit zero") << QStringLiteral("Ctrl+0") << QStringLiteral("c..") << QStringLiteral("0")
                                << QStringLiteral("CTRL+0");
}

void TestKvChoiceDialogs::hotKey()
{
    QFETCH(QString, given);
    QFETCH(QString, checks);
    QFETCH(QString, selected);
    QFETCH(QString, result);
    TShortCutDialogForm dlg;
    FDialogs->ExpectModal(QStringLiteral("ShortCutDialogForm"), [&](QDialog* d) {
        auto* f = static_cast<TShortCutDialogForm*>(d);
        [&] {
            QCOMPARE(KvChild<QCheckBox>(f, "chbCtrl")->isChecked(), checks[0] == QLatin1Char('c'));
            QCOMPARE(KvChild<QCheckBox>(f, "chbAlt")->isChecked(), checks[1] == QLatin1Char('a'));
            QCOMPARE(KvChild<QCheckBox>(f, "chbShift")->isChecked(), checks[2] == QLatin1Char('s'));
            QCOMPARE(KvChild<QListWidget>(f, "ListBox1")->currentItem()->text(), selected);
        }();
        QTest::mouseClick(KvChild<QPushButton>(f, "btnOk"), Qt::LeftButton);
        return f->result();
    });
    QString text = given;
    QVERIFY(dlg.Choose(text));
    QCOMPARE(text, result);
}

void TestKvChoiceDialogs::hotKeyWithoutKeyFails()
{
    TShortCutDialogForm dlg;
    FDialogs->ExpectModal(QStringLiteral("ShortCutDialogForm"), [&](QDialog* d) {
        auto* f = static_cast<TShortCutDialogForm*>(d);
        [&] {
            QVERIFY(KvChild<QCheckBox>(f, "chbCtrl")->isChecked());
            QVERIFY(KvChild<QListWidget>(f, "ListBox1")->selectedItems().isEmpty());
        }();
        return int(mrOk);
    });
    QString text = QStringLiteral("Ctrl+Что-то");
    KV_EXPECT_THROW(dlg.Choose(text), EKvException, QStringLiteral("Не определена клавиша"));
    QCOMPARE(text, QStringLiteral("Ctrl+Что-то"));
}

void TestKvChoiceDialogs::hotKeyDoubleClickChooses()
{
    TShortCutDialogForm dlg;
    FDialogs->ExpectModal(QStringLiteral("ShortCutDialogForm"), [&](QDialog* d) {
        auto* f = static_cast<TShortCutDialogForm*>(d);
        QTest::mouseClick(KvChild<QCheckBox>(f, "chbAlt"), Qt::LeftButton);
        const int row = TShortCutDialogForm::KeyNames().indexOf(QStringLiteral("HOME"));
        KvChild<QListWidget>(f, "ListBox1")->scrollToItem(KvChild<QListWidget>(f, "ListBox1")->item(row));
        QTest::mouseClick(KvChild<QListWidget>(f, "ListBox1")->viewport(), Qt::LeftButton, {}, ItemCenter(KvChild<QListWidget>(f, "ListBox1"), row));
        QTest::mouseDClick(KvChild<QListWidget>(f, "ListBox1")->viewport(), Qt::LeftButton, {}, ItemCenter(KvChild<QListWidget>(f, "ListBox1"), row));
        return f->result();
    });
    QString text;
    QVERIFY(dlg.Choose(text));
    QCOMPARE(text, QStringLiteral("ALT+HOME"));
}

QTEST_MAIN(TestKvChoiceDialogs)
#include "tst_kvchoicedialogs.moc"
