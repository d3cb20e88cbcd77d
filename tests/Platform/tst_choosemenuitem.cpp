// The menu-item chooser "Выбор пункта меню": the tree of the menu's groups and items (separators
// never, items of other run types and inaccessible items only when asked), the item chosen by a
// double click or OK, and how the items are drawn.
#include "data/MenuFixture.h"

#include "Common/KvBitmapsBin.h"
#include "Platform/ChooseMenuItem.h"
#include "data/KvMenuDataSet.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The tree as text: each group node with its items, an inaccessible item in brackets.
QStringList TreeText(QTreeWidget* ATree)
{
    QStringList result;
    for (int i = 0; i < ATree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* group = ATree->topLevelItem(i);
        QStringList items;
        for (int j = 0; j < group->childCount(); ++j) {
            QTreeWidgetItem* item = group->child(j);
            items << (TChooseMenuItem::NodeAccessible(item) ? item->text(0) : QLatin1Char('[') + item->text(0) + QLatin1Char(']'));
        }
        result << group->text(0) + QStringLiteral(": ") + items.join(QStringLiteral(", "));
    }
    return result;
}

QTreeWidget* Tree(QDialog* ADialog)
{
    return KvChild<QTreeWidget>(ADialog, "TreeView");
}

QTreeWidgetItem* Item(QTreeWidget* ATree, const QString& AText)
{
    const auto found = ATree->findItems(AText, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The lightest grey level in the rectangle (the least of a pixel's red, green and blue, at its
// highest): the caption's letters on a coloured selection.
int LightestGrey(const QImage& AImage, const QRect& ARect)
{
    int lightest = 0;
    for (int y = ARect.top(); y <= ARect.bottom(); ++y)
        for (int x = ARect.left(); x <= ARect.right(); ++x) {
            const QColor c = AImage.pixelColor(x, y);
            lightest = qMax(lightest, qMin(c.red(), qMin(c.green(), c.blue())));
        }
    return lightest;
}

// Whether some pixel of the rectangle is grey (equal red, green and blue) between the levels.
bool HasGrey(const QImage& AImage, const QRect& ARect, int AFrom, int ATo)
{
    for (int y = ARect.top(); y <= ARect.bottom(); ++y)
        for (int x = ARect.left(); x <= ARect.right(); ++x) {
            const QColor c = AImage.pixelColor(x, y);
            if (qAbs(c.red() - c.green()) < 8 && qAbs(c.green() - c.blue()) < 8 && c.red() >= AFrom && c.red() <= ATo)
                return true;
        }
    return false;
}

} // namespace

class TestChooseMenuItem : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    TKvMenuDataSet FMenu;
    TKvBitmapsBin FPictures;

private slots:
    void initTestCase()
    {
        TConfigFolderBuilder cfg(FDir.path() + QStringLiteral("/cfg/"));
        WriteMenu(cfg, {{"Справочники", "Клиенты", "GridWindow", "", 1, "", ""},
                        {"Справочники", "-", "", "", 2, "", ""},
                        {"Справочники", "Цены", "GridWindow", "", 3, "HIDE", ""},
                        {"Документы", "Заказы", "MasterDetailWindow", "", 4, "", ""},
                        {"Документы", "Архив", "Grid", "", 5, "DISABLE", ""},
                        {"Окна", "Каскадом", "CASCADE", "", 6, "", ""},
                        {"Справочники", "Единицы", "GridWindow", "", 7, "", ""},
                        {"Справка", "-", "", "", 8, "", ""}});
        cfg.Write();
        FMenu.LoadFromFile(FDir.path() + QStringLiteral("/cfg/menu.ini"), QStringLiteral("MAIN_MENU"));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        FPictures.AddPicture(QStringLiteral("MAIN_MENU_PIC_GridWindow"), picture);
        FMenu.SetBitmapsBin(&FPictures);
    }

    // A group met again later in the table starts a second node; a group left without items
    // goes (also the last one, whose only row is a separator).
    void treeOfTheRows_data()
    {
        QTest::addColumn<QString>("runTypes");
        QTest::addColumn<bool>("inaccessible");
        QTest::addColumn<QStringList>("tree");
        QTest::newRow("every run type, accessible only")
            << QString() << false
            << QStringList{"Справочники: Клиенты", "Документы: Заказы", "Окна: Каскадом", "Справочники: Единицы"};
        QTest::newRow("inaccessible in brackets")
            << QString() << true
            << QStringList{"Справочники: Клиенты, [Цены]", "Документы: Заказы, [Архив]", "Окна: Каскадом",
                           "Справочники: Единицы"};
        // "Grid" occurs inside the text of the run types asked for.
        QTest::newRow("run types of windows")
            << QStringLiteral("GridWindow;MasterDetailWindow") << true
            << QStringList{"Справочники: Клиенты, [Цены]", "Документы: Заказы, [Архив]", "Справочники: Единицы"};
    }
    void treeOfTheRows()
    {
        QFETCH(QString, runTypes);
        QFETCH(bool, inaccessible);
        QFETCH(QStringList, tree);
        TTestDialogService dialogs;
        QStringList shown;
        dialogs.ExpectModal(QStringLiteral("ChooseMenuItem"), [&shown](QDialog* d) {
            shown = TreeText(Tree(d));
            return int(mrCancel);
        });
        int code = 4;
        QVERIFY(!TChooseMenuItem::Choose(code, &FMenu, runTypes, inaccessible));
        QCOMPARE(shown, tree);
        QCOMPARE(code, 4);
        dialogs.VerifyAllUsed();
    }

    // The current item is selected at the start; a double click on a group chooses nothing, on an
    // item it chooses that item.
    void doubleClickChoosesAnItem()
    {
        TTestDialogService dialogs;
        dialogs.ExpectModal(QStringLiteral("ChooseMenuItem"), [](QDialog* d) {
            d->show();
            if (!QTest::qWaitForWindowExposed(d))
                return int(mrAbort);
            QTreeWidget* tree = Tree(d);
            if (tree->currentItem() != Item(tree, QStringLiteral("Заказы")))
                return int(mrAbort);
            // A double click is a click and a second press, as the mouse gives them.
            auto doubleClick = [tree](const QString& AText) {
                const QPoint at = tree->visualItemRect(Item(tree, AText)).center();
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
            };
            doubleClick(QStringLiteral("Окна"));
            if (d->result() != 0)
                return int(mrIgnore);
            doubleClick(QStringLiteral("Единицы"));
            return d->result();
        });
        int code = 4;
        const bool chosen = TChooseMenuItem::Choose(code, &FMenu, QString(), true);
        dialogs.VerifyAllUsed();
        QVERIFY(chosen);
        QCOMPARE(code, 7);
        dialogs.VerifyAllUsed();
    }

    // An inaccessible item is grey, and silver while it is selected, so that the selection does
    // not make it look like any other item; the captions of a group stand in one column whether
    // or not the store has a picture for the item's run type.
    void itemsAsTheyAreDrawn()
    {
        TTestDialogService dialogs;
        QStringList faults;
        dialogs.ExpectModal(QStringLiteral("ChooseMenuItem"), [&faults](QDialog* d) {
            d->show();
            QTreeWidget* tree = Tree(d);
            tree->setFocus();
            QTreeWidgetItem* closed = Item(tree, QStringLiteral("Цены"));
            QTreeWidgetItem* open = Item(tree, QStringLiteral("Заказы"));
            tree->setCurrentItem(closed);
            QCoreApplication::processEvents();
            const QImage image = tree->viewport()->grab().toImage();
            // The caption's part of the row: right of its picture.
            QRect selected = tree->visualItemRect(closed);
            selected.setLeft(selected.left() + 20);
            const int letters = LightestGrey(image, selected);
            if (letters > 215)
                faults << QStringLiteral("selected inaccessible item in the selection's white (%1)").arg(letters);
            else if (letters < 150)
                faults << QStringLiteral("selected inaccessible item not silver (%1)").arg(letters);
            if (!HasGrey(image, tree->visualItemRect(Item(tree, QStringLiteral("Архив"))), 100, 190))
                faults << QStringLiteral("inaccessible item not grey");
            // "Заказы" has no picture in the store, "Клиенты" has one.
            if (open->icon(0).isNull())
                faults << QStringLiteral("an item without a picture has no room for one");
            return int(mrCancel);
        });
        int code = -1;
        TChooseMenuItem::Choose(code, &FMenu, QString(), true);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        dialogs.VerifyAllUsed();
    }
};

QTEST_MAIN(TestChooseMenuItem)
#include "tst_choosemenuitem.moc"
