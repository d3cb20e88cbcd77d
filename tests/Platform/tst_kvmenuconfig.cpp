// The menu editor on its own: a menu table loaded from a "menu.ini" of a test folder, a picture
// store, the catalogue lists and the scripted dialogs. The tree it shows, where new items go, the
// window file names it hands out, the procedure chooser's effect on the file, the standard
// sections, deletions and file usage, copying window files, running items and saving back.
#include "PlatformFixture.h"

#include "Common/CommonProcedures.h"
#include "Common/KvBitmapsBin.h"
#include "Common/KvEnvironment.h"
#include "Platform/KvButtonConfigDescription.h"
#include "Platform/KvMenuConfig.h"
#include "data/KvExtraLink.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "data/KvMenuDataSet.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/KvIniFile.h"
#include "script/meta/KvMetaScript.h"
#include "framework/core/Exception.h"
#include "framework/testsupport/ConfigFolderBuilder.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

std::function<int(QDialog*)> Pick(const QString& ACaption)
{
    return [ACaption](QDialog* d) {
        auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        const auto found = tree->findItems(ACaption, Qt::MatchExactly);
        if (found.isEmpty())
            return int(mrCancel);
        tree->setCurrentItem(found.first());
        return int(mrOk);
    };
}

QByteArray ReadAll(const QString& AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& AFile, const QByteArray& ABytes)
{
    QDir().mkpath(QFileInfo(AFile).path());
    QFile f(AFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
}

// The rows of a saved menu: "group/name/code/run type/file".
QStringList IniRows(const QString& AFile)
{
    QStringList rows;
    const TKvIniFile ini(AFile);
    const int count = ini.ReadInteger(QStringLiteral("MAIN_MENU"), QStringLiteral("RecordCount"), 0);
    for (int i = 0; i < count; ++i) {
        const QString s = QStringLiteral("MAIN_MENU_%1").arg(i);
        rows << QStringList{ini.ReadString(s, QStringLiteral("Group"), QString()),
                            ini.ReadString(s, QStringLiteral("Name"), QString()),
                            ini.ReadString(s, QStringLiteral("Code"), QString()),
                            ini.ReadString(s, QStringLiteral("RunType"), QString()),
                            ini.ReadString(s, QStringLiteral("File"), QString())}
                    .join(QLatin1Char('/'));
    }
    return rows;
}

// The tree as "section: item, item".
QStringList Tree(const TKvMenuConfig* AEditor)
{
    QStringList result;
    QTreeWidget* tree = AEditor->MainTree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* section = tree->topLevelItem(i);
        QStringList items;
        for (int j = 0; j < section->childCount(); ++j)
            items << section->child(j)->text(0);
        result << section->text(0) + QStringLiteral(": ") + items.join(QStringLiteral(", "));
    }
    return result;
}

// A menu editor over a menu file of a test folder, as the admin window sets it up.
struct TEditorFixture {
    TTestFolders Folders;
    QString Config;
    QString MenuFile;
    QString Parameters;
    TKvMenuDataSet Table;
    TKvBitmapsBin Bin;
    TKvButtonsConfigItems Switches;
    TKvButtonsConfigItems Procedures;
    TKvEnvironment Environment;
    QMenuBar Bar;
    QWidget Host;
    TKvMenuConfig* Editor = nullptr;
    QList<std::pair<int, TKvMenuLaunchType>> Runs;

    explicit TEditorFixture(const QList<TFixtureMenuRow>& ARows)
    {
        Config = Folders.Root() + QStringLiteral("config/");
        Parameters = Config + QStringLiteral("parameters/");
        QDir().mkpath(Parameters);
        TConfigFolderBuilder cfg(Config);
        WriteMenu(cfg, ARows);
        cfg.Write();
        MenuFile = Config + QStringLiteral("menu.ini");
        Table.LoadFromFile(MenuFile, QStringLiteral("MAIN_MENU"));
        Table.SetHelpPath(Config + QStringLiteral("help/"));
        Table.RunMenuProgram = [this](QObject*, TKvMenuLaunchType ALaunch) {
            Runs.append({Table.Code(), ALaunch});
            return false;
        };
        Table.MakeMenu(&Bar);
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        Bin.AddPicture(QStringLiteral("MAIN_MENU_PIC_GridWindow"), picture);
        // Seven procedures: the first six are the window openers.
        const QList<std::pair<const char*, const char*>> procedures{
            {"GridWindow", "Таблица"},   {"MasterDetailWindow", "Две таблицы"}, {"ChartWindow", "Диаграмма"},
            {"ReportWindow", "Отчёт"},   {"PlanWindow", "План"},                {"CubeWindow", "Куб"},
            {"CALLVARMETHOD", "Переменная"}, {"CASCADE", "Каскадом"}};
        for (const auto& [nick, caption] : procedures) {
            TKvButtonConfigItem* item = Procedures.Add(KvMenuConfigClass);
            item->SetTag(Procedures.Count() - 1);
            item->SetNickName(QString::fromLatin1(nick));
            item->SetCaption(QString::fromUtf8(caption));
            item->SetDescription(QStringLiteral("описание"));
        }
        // An entry of another class is not offered.
        Procedures.Add(QStringLiteral("TKvDBGrid"))->SetNickName(QStringLiteral("Inner.Grid"));
        for (const auto& [nick, caption] : QList<std::pair<const char*, const char*>>{{"HIDE", "Скрытый"}, {"DISABLE", "Недоступный"}}) {
            TKvButtonConfigItem* item = Switches.Add(KvMenuConfigClass);
            item->SetTag(Switches.Count() - 1);
            item->SetNickName(QString::fromLatin1(nick));
            item->SetCaption(QString::fromUtf8(caption));
        }
        Host.resize(900, 500);
        Editor = new TKvMenuConfig();
        Editor->SetParent(&Host);
    }

    void Activate()
    {
        Editor->SetMenuDataSet(&Table);
        Editor->SetBitmapsBin(&Bin);
        Editor->SetKvMenuConfigSwitchesList(&Switches);
        Editor->SetKvMenuConfigProceduresList(&Procedures);
        Editor->SetEnvironment(&Environment);
        Editor->SetWindowParametersPath(Parameters);
        Editor->SetActive(true);
    }

    QTreeWidgetItem* Node(const QString& AText) const
    {
        const auto found = Editor->MainTree()->findItems(AText, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    TKvMenuItemDescription* Data(const QString& AText) const { return Editor->Description(Node(AText)); }
    void Select(const QString& AText) const { Editor->MainTree()->setCurrentItem(Node(AText)); }
};

TFixtureMenuRow Row(const char* AGroup, const char* AName, const char* ARunType, const char* AFile, int ACode,
                    const char* ASwitch = "", const char* AParameter = "")
{
    return {QString::fromUtf8(AGroup), QString::fromUtf8(AName),   QString::fromUtf8(ARunType), QString::fromUtf8(AFile),
            ACode,                     QString::fromUtf8(ASwitch), QString::fromUtf8(AParameter)};
}

const QList<TFixtureMenuRow> kMenu{
    Row("A", "x", "GridWindow", "x.ini", 3),
    Row("B", "y", "GridWindow", "y.ini", 7),
    Row("A", "z", "CALLVARMETHOD", "РЕГИОН", 5),
};

} // namespace

class TestKvMenuConfig : public QObject {
    Q_OBJECT

private slots:
    void activationNeedsEveryPart_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("pictures") << "pictures" << "TKvMenuConfig: не задан контейнер с картинками";
        QTest::newRow("menu") << "menu" << "TKvMenuConfig: не задан компонент меню";
        QTest::newRow("switches") << "switches" << "TKvMenuConfig: не задан набор переключателей";
        QTest::newRow("procedures") << "procedures" << "TKvMenuConfig: не задан набор процедур";
    }
    void activationNeedsEveryPart()
    {
        QFETCH(QString, missing);
        QFETCH(QString, message);
        TEditorFixture fx(kMenu);
        TKvMenuConfig* e = fx.Editor;
        e->SetMenuDataSet(missing == QLatin1String("menu") ? nullptr : &fx.Table);
        e->SetBitmapsBin(missing == QLatin1String("pictures") ? nullptr : &fx.Bin);
        e->SetKvMenuConfigSwitchesList(missing == QLatin1String("switches") ? nullptr : &fx.Switches);
        e->SetKvMenuConfigProceduresList(missing == QLatin1String("procedures") ? nullptr : &fx.Procedures);
        KV_EXPECT_THROW(e->SetActive(true), EKvException, message);
        QVERIFY(!e->Active());
        QCOMPARE(e->MainTree()->topLevelItemCount(), 0);
    }

    // A/x, B/y, A/z: three sections in table order, written back in the same order.
    void fillsSectionsInTableOrderAndSavesThemBack()
    {
        TEditorFixture fx(kMenu);
        fx.Activate();
        QCOMPARE(Tree(fx.Editor), QStringList({"A: x", "B: y", "A: z"}));
        // Each row's code counts, and adding its node one more.
        QCOMPARE(fx.Editor->MaxCode(), 9);
        // The variable of a CALLVARMETHOD row stored in its file column moves to the parameters.
        QCOMPARE(fx.Data(QStringLiteral("z"))->Parameters, QStringLiteral("РЕГИОН"));
        QCOMPARE(fx.Data(QStringLiteral("z"))->ParametersFile, QString());
        QVERIFY(!fx.Node(QStringLiteral("x"))->icon(0).isNull());
        QVERIFY(fx.Node(QStringLiteral("z"))->icon(0).isNull());
        QVERIFY(!fx.Editor->Changed());
        fx.Editor->SaveChanges();
        QCOMPARE(IniRows(fx.MenuFile), QStringList({"A/x/3/GridWindow/x.ini", "B/y/7/GridWindow/y.ini",
                                                    "A/z/5/CALLVARMETHOD/"}));
        const TKvIniFile ini(fx.MenuFile);
        QCOMPARE(ini.ReadString(QStringLiteral("MAIN_MENU_2"), QStringLiteral("Parameter"), QString()),
                 QStringLiteral("РЕГИОН"));
        QVERIFY(ini.ReadInteger(QStringLiteral("MAIN_MENU"), QStringLiteral("TreePanelWidth"), 0) > 0);
    }

    // The tree's width is kept in the menu file.
    void treeWidthRoundTrip()
    {
        TEditorFixture fx(kMenu);
        {
            TKvIniFile ini(fx.MenuFile);
            ini.WriteInteger(QStringLiteral("MAIN_MENU"), QStringLiteral("TreePanelWidth"), 250);
        }
        fx.Activate();
        fx.Editor->LoadSplitter();
        QCOMPARE(fx.Editor->TreeWidth(), 250);
        fx.Editor->SaveChanges();
        const TKvIniFile ini(fx.MenuFile);
        QCOMPARE(ini.ReadInteger(QStringLiteral("MAIN_MENU"), QStringLiteral("TreePanelWidth"), 0), 250);
        QCOMPARE(ini.ReadInteger(QStringLiteral("MAIN_MENU"), QStringLiteral("RecordCount"), 0), 3);
    }

    void addItemGoesToTheSelectedPlace_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("tree");
        QTest::newRow("section: first in it") << "B" << QStringList({"A: x", "B: Новый пункт, y", "A: z"});
        QTest::newRow("last item: last in its section") << "y" << QStringList({"A: x", "B: y, Новый пункт", "A: z"});
        QTest::newRow("item: right after it") << "x" << QStringList({"A: x, Новый пункт", "B: y", "A: z"});
        QTest::newRow("nothing: no item") << "" << QStringList({"A: x", "B: y", "A: z"});
    }
    void addItemGoesToTheSelectedPlace()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, tree);
        TEditorFixture fx(kMenu);
        fx.Activate();
        if (!selected.isEmpty())
            fx.Select(selected);
        fx.Editor->Action(QStringLiteral("ActionAddItem"))->trigger();
        QCOMPARE(Tree(fx.Editor), tree);
        // The menu is changed even when nothing was added.
        QVERIFY(fx.Editor->Changed());
        QVERIFY(fx.Editor->Action(QStringLiteral("ActionSave"))->isEnabled());
        if (selected.isEmpty())
            return;
        const TKvMenuItemDescription* d = fx.Data(QStringLiteral("Новый пункт"));
        QCOMPARE(d->Code, 10);
        QCOMPARE(d->RunProcedure, QStringLiteral("GridWindow"));
        QCOMPARE(d->ParametersFile, QStringLiteral("window_config_0.ini"));
        QCOMPARE(d->FileUsing, 1);
        QCOMPARE(fx.Editor->SelectedNode(), fx.Node(QStringLiteral("Новый пункт")));
        // The option fields show the new item.
        QCOMPARE(fx.Editor->FOptionCode->text(), QStringLiteral("10"));
        QCOMPARE(fx.Editor->FOptionsProcedure->Text(), QStringLiteral("Таблица"));
        QCOMPARE(fx.Editor->FOptionFile->Text(), QStringLiteral("window_config_0.ini"));
    }

    void delimitersAndSections()
    {
        TEditorFixture fx(kMenu);
        fx.Activate();
        // "Добавить раздел" with nothing selected adds no section.
        const QStringList shown = Tree(fx.Editor);
        fx.Editor->MainTree()->setCurrentItem(nullptr);
        QAction* addGroup = fx.Editor->Action(QStringLiteral("ActionAddGroup"));
        QVERIFY(addGroup && addGroup->isEnabled());
        addGroup->trigger();
        QCOMPARE(Tree(fx.Editor), shown);
        fx.Select(QStringLiteral("x"));
        fx.Editor->ExecuteAddDelimiter();
        QCOMPARE(fx.Data(QStringLiteral("-"))->Code, 10);
        // A delimiter has no options and cannot be renamed.
        QVERIFY(!fx.Editor->MainOptionPanel()->isEnabled());
        QVERIFY(!fx.Editor->Action(QStringLiteral("ActionEditName"))->isEnabled());
        QVERIFY(!fx.Editor->Action(QStringLiteral("ActionRunProcedure"))->isEnabled());
        // A new section goes after the selected item's section; it takes no code.
        fx.Editor->ExecuteAddGroup();
        QCOMPARE(Tree(fx.Editor), QStringList({"A: x, -", "Новый раздел: ", "B: y", "A: z"}));
        QCOMPARE(fx.Editor->MaxCode(), 10);
        QVERIFY(fx.Editor->Action(QStringLiteral("ActionEditName"))->isEnabled());
        QVERIFY(!fx.Editor->Action(QStringLiteral("ActionEditDescription"))->isEnabled());
        fx.Select(QStringLiteral("A"));
        fx.Editor->ExecuteAddGroup();
        QCOMPARE(Tree(fx.Editor).at(1), QStringLiteral("Новый раздел: "));
        // A section without items is not written.
        fx.Editor->SaveChanges();
        QCOMPARE(IniRows(fx.MenuFile), QStringList({"A/x/3/GridWindow/x.ini", "A/-/10//", "B/y/7/GridWindow/y.ini",
                                                    "A/z/5/CALLVARMETHOD/"}));
    }

    // New window items take the smallest free file name; a leftover file of that name goes, the
    // file of a deleted item stays until its name is handed out again.
    void windowFileNames()
    {
        TEditorFixture fx({Row("A", "x", "GridWindow", "window_config_1.ini", 1)});
        WriteBytes(fx.Parameters + QStringLiteral("window_config_0.ini"), "[OLD]\r\n");
        WriteBytes(fx.Parameters + QStringLiteral("window_config_1.ini"), "[X]\r\n");
        fx.Activate();
        fx.Select(QStringLiteral("x"));
        fx.Editor->ExecuteAddItem();
        QCOMPARE(fx.Editor->Description(fx.Editor->SelectedNode())->ParametersFile, QStringLiteral("window_config_0.ini"));
        QVERIFY(!QFile::exists(fx.Parameters + QStringLiteral("window_config_0.ini")));
        QVERIFY(QFile::exists(fx.Parameters + QStringLiteral("window_config_1.ini")));
        fx.Editor->SelectedNode()->setText(0, QStringLiteral("first"));
        fx.Editor->ExecuteAddItem();
        QCOMPARE(fx.Editor->Description(fx.Editor->SelectedNode())->ParametersFile, QStringLiteral("window_config_2.ini"));

        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Удалить пункт меню 'x'?"), mrYes);
        fx.Select(QStringLiteral("x"));
        fx.Editor->ExecuteDelete();
        QVERIFY(QFile::exists(fx.Parameters + QStringLiteral("window_config_1.ini")));
        fx.Editor->ExecuteAddItem();
        QCOMPARE(fx.Editor->Description(fx.Editor->SelectedNode())->ParametersFile, QStringLiteral("window_config_1.ini"));
        QVERIFY(!QFile::exists(fx.Parameters + QStringLiteral("window_config_1.ini")));
    }

    // The procedure chooser offers the menu's procedures; a procedure past the six window openers
    // clears a file when the procedure changed, an opener keeps a file or gets a new one.
    void procedureChooserAndTheWindowFile()
    {
        TEditorFixture fx({Row("A", "x", "GridWindow", "x.ini", 1), Row("A", "c", "CASCADE", "", 2)});
        fx.Activate();
        TTestDialogService dialogs;
        QStringList offered;
        fx.Select(QStringLiteral("x"));
        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), [&offered](QDialog* d) {
            auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                offered << tree->topLevelItem(i)->text(0);
            offered << QStringLiteral("current: ") + tree->currentItem()->text(0);
            return Pick(QStringLiteral("Две таблицы"))(d);
        });
        fx.Editor->ChooseProcedure();
        QCOMPARE(offered, QStringList({"Таблица", "Две таблицы", "Диаграмма", "Отчёт", "План", "Куб", "Переменная",
                                       "Каскадом", "current: Таблица"}));
        QCOMPARE(fx.Data(QStringLiteral("x"))->RunProcedure, QStringLiteral("MasterDetailWindow"));
        QCOMPARE(fx.Data(QStringLiteral("x"))->ParametersFile, QStringLiteral("x.ini"));
        QVERIFY(fx.Editor->Changed());

        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), Pick(QStringLiteral("Переменная")));
        fx.Editor->ChooseProcedure();
        QCOMPARE(fx.Data(QStringLiteral("x"))->RunProcedure, QStringLiteral("CALLVARMETHOD"));
        QCOMPARE(fx.Data(QStringLiteral("x"))->ParametersFile, QString());
        QCOMPARE(fx.Editor->FOptionFile->Text(), QString());

        fx.Select(QStringLiteral("c"));
        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), Pick(QStringLiteral("Куб")));
        fx.Editor->ChooseProcedure();
        QCOMPARE(fx.Data(QStringLiteral("c"))->ParametersFile, QStringLiteral("window_config_0.ini"));
        // A cancelled choice changes nothing.
        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog*) { return int(mrCancel); });
        fx.Editor->ChooseProcedure();
        QCOMPARE(fx.Data(QStringLiteral("c"))->RunProcedure, QStringLiteral("CubeWindow"));

        // The switch chooser.
        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), Pick(QStringLiteral("Недоступный")));
        fx.Editor->ChooseSwitch();
        QCOMPARE(fx.Data(QStringLiteral("c"))->Switch, QStringLiteral("DISABLE"));
        QCOMPARE(fx.Editor->FOptionSwitch->Text(), QStringLiteral("Недоступный"));
    }

    void standardSectionsAreAddedOnce()
    {
        TEditorFixture fx({Row("Окно", "Каскадом", "CASCADE", "", 1), Row("Прочее", "Справка", "HELP", "", 2)});
        fx.Activate();
        fx.Editor->ExecuteAddStandardMenu();
        const QStringList once = Tree(fx.Editor);
        QCOMPARE(once, QStringList({"Окно: Каскадом, Упорядочить окна, Выстроить по горизонтали, Выстроить по вертикали, "
                                    "Поменять окна местами, Свернуть все окна, Восстановить все окна, Закрыть все окна",
                                    "Прочее: Справка", "Файл: Выход", "Помощь: Справка, О прграмме"}));
        QCOMPARE(fx.Data(QStringLiteral("Выход"))->RunProcedure, QStringLiteral("QUIT"));
        QCOMPARE(fx.Data(QStringLiteral("О прграмме"))->Code, 13);
        QVERIFY(fx.Editor->Changed());
        fx.Editor->ExecuteAddStandardMenu();
        QCOMPARE(Tree(fx.Editor), once);
    }

    // Two items on one file show the usage in red; deleting a section deletes its items and
    // counts again.
    void deletingASectionRecountsTheFileUsage()
    {
        TEditorFixture fx({Row("A", "x", "GridWindow", "x.ini", 1), Row("B", "y", "GridWindow", "y.ini", 2),
                           Row("B", "w", "CASCADE", "", 3)});
        fx.Activate();
        TTestDialogService dialogs;
        // The file chooser puts y on x's file.
        fx.Select(QStringLiteral("y"));
        dialogs.ExpectFile(fx.Parameters + QStringLiteral("x.ini"));
        fx.Editor->ChooseParametersFile();
        QCOMPARE(fx.Data(QStringLiteral("y"))->ParametersFile, QStringLiteral("x.ini"));
        QCOMPARE(fx.Data(QStringLiteral("x"))->FileUsing, 2);
        QCOMPARE(fx.Data(QStringLiteral("w"))->FileUsing, 0);
        QCOMPARE(fx.Editor->FFileUsing->Text(), QStringLiteral("Всего: 2"));
        QCOMPARE(fx.Editor->FFileUsing->Edit()->palette().color(QPalette::Text), QColor(Qt::red));
        QVERIFY(fx.Editor->FFileUsing->Edit()->font().bold());
        // The usage chooser goes to the other item of the file.
        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), Pick(QStringLiteral("x")));
        fx.Editor->ChooseFileUsing();
        QCOMPARE(fx.Editor->SelectedNode(), fx.Node(QStringLiteral("x")));

        fx.Select(QStringLiteral("B"));
        dialogs.ExpectMessage(QStringLiteral("Удалить группу меню 'B'?"), mrNo);
        fx.Editor->ExecuteDelete();
        QCOMPARE(Tree(fx.Editor).size(), 2);
        dialogs.ExpectMessage(QStringLiteral("Удалить группу меню 'B'?"), mrYes);
        fx.Editor->ExecuteDelete();
        QCOMPARE(Tree(fx.Editor), QStringList({"A: x"}));
        QCOMPARE(fx.Data(QStringLiteral("x"))->FileUsing, 1);
        fx.Select(QStringLiteral("x"));
        QCOMPARE(fx.Editor->FFileUsing->Text(), QStringLiteral("Всего: 1"));
        QCOMPARE(fx.Editor->FFileUsing->Edit()->palette().color(QPalette::Text), QColor(Qt::black));
    }

    void hiddenAndDisabledItemsAreGrey_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("grey");
        QTest::newRow("HIDE") << "h" << true;
        QTest::newRow("DISABLE") << "d" << true;
        QTest::newRow("HIDE among others") << "m" << false;
        QTest::newRow("none") << "n" << false;
    }
    void hiddenAndDisabledItemsAreGrey()
    {
        QFETCH(QString, item);
        QFETCH(bool, grey);
        TEditorFixture fx({Row("A", "h", "GridWindow", "", 1, "HIDE"), Row("A", "d", "GridWindow", "", 2, "DISABLE"),
                           Row("A", "m", "GridWindow", "", 3, "HIDE;AUTO"), Row("A", "n", "GridWindow", "", 4)});
        fx.Activate();
        QStyleOptionViewItem option;
        option.palette.setColor(QPalette::Text, Qt::black);
        fx.Editor->MainTreeDrawItem(fx.Node(item), option);
        QCOMPARE(option.palette.color(QPalette::Text) == QColor(0x80, 0x80, 0x80), grey);
        QCOMPARE(option.palette.color(QPalette::HighlightedText) == QColor(0xc0, 0xc0, 0xc0), grey);
        QStyleOptionViewItem section;
        fx.Editor->MainTreeDrawItem(fx.Node(QStringLiteral("A")), section);
        QVERIFY(section.font.bold());
    }

    // Renaming, moving across sections and deleting, then saving: the file, the table and the
    // main menu built from it.
    void editAndSaveRebuildsTheMenu()
    {
        TEditorFixture fx({Row("A", "x", "GridWindow", "x.ini", 1), Row("A", "-", "", "", 2),
                           Row("B", "y", "GridWindow", "y.ini", 3), Row("B", "w", "CASCADE", "", 4)});
        fx.Activate();
        int starts = 0, ends = 0;
        fx.Editor->StartFormMenu = [&starts](QObject*) { ++starts; };
        fx.Editor->EndFormMenu = [&ends](QObject*) { ++ends; };
        QTreeWidgetItem* x = fx.Node(QStringLiteral("x"));
        QVERIFY(fx.Editor->MainTreeBeforeEdit(x));
        x->setText(0, QStringLiteral("икс"));
        QVERIFY(!fx.Editor->MainTreeBeforeEdit(fx.Node(QStringLiteral("-"))));
        fx.Node(QStringLiteral("B"))->setText(0, QStringLiteral("Бэ"));
        // w is dragged onto x: it goes before x, into section A.
        fx.Select(QStringLiteral("w"));
        QVERIFY(fx.Editor->MainTreeDragOver(fx.Node(QStringLiteral("икс"))));
        QVERIFY(!fx.Editor->MainTreeDragOver(fx.Node(QStringLiteral("A"))));
        fx.Editor->MainTreeDragDrop(fx.Node(QStringLiteral("икс")));
        QCOMPARE(Tree(fx.Editor), QStringList({"A: w, икс, -", "Бэ: y"}));
        TTestDialogService dialogs;
        fx.Select(QStringLiteral("-"));
        dialogs.ExpectMessage(QStringLiteral("Удалить пункт меню '-'?"), mrYes);
        fx.Editor->ExecuteDelete();
        QVERIFY(fx.Editor->Changed());
        fx.Editor->Action(QStringLiteral("ActionSave"))->trigger();
        QVERIFY(!fx.Editor->Changed());
        QVERIFY(!fx.Editor->Action(QStringLiteral("ActionSave"))->isEnabled());
        QCOMPARE(starts, 1);
        QCOMPARE(ends, 1);
        QCOMPARE(IniRows(fx.MenuFile),
                 QStringList({"A/w/4/CASCADE/", "A/икс/1/GridWindow/x.ini", "Бэ/y/3/GridWindow/y.ini"}));
        QCOMPARE(MenuCaptions(&fx.Bar), QStringList({"A: w, икс", "Бэ: y"}));
        QCOMPARE(fx.Table.RecordCount(), 3);
        // Loaded again, the editor shows what was saved.
        TKvMenuDataSet again;
        again.LoadFromFile(fx.MenuFile, QStringLiteral("MAIN_MENU"));
        fx.Editor->SetMenuDataSet(&again);
        fx.Editor->SetActive(true);
        QCOMPARE(Tree(fx.Editor), QStringList({"A: w, икс", "Бэ: y"}));
    }

    // A role filter left on the table neither hides rows from the editor nor drops them on saving.
    void filteredTableKeepsEveryRow()
    {
        TEditorFixture fx(kMenu);
        fx.Table.SetFilter(QStringLiteral("Code=3"));
        fx.Table.SetFiltered(true);
        QCOMPARE(fx.Table.RecordCount(), 1);
        fx.Activate();
        QCOMPARE(Tree(fx.Editor), QStringList({"A: x", "B: y", "A: z"}));
        fx.Editor->SaveChanges();
        QCOMPARE(IniRows(fx.MenuFile).size(), 3);
        QVERIFY(fx.Table.Filtered());
        QCOMPARE(fx.Table.RecordCount(), 1);
    }

    void copyWindowFiles()
    {
        TEditorFixture fx({Row("A", "x", "GridWindow", "x.ini", 1), Row("A", "y", "GridWindow", "y.ini", 2),
                           Row("A", "n", "GridWindow", "", 3), Row("A", "u", "GridWindow", "../outside.ini", 4)});
        WriteBytes(fx.Parameters + QStringLiteral("x.ini"), "[X]\r\nA=1\r\n");
        WriteBytes(fx.Parameters + QStringLiteral("y.ini"), "[Y]\r\n");
        WriteBytes(fx.Parameters + QStringLiteral("y.report"), "old report");
        WriteBytes(fx.Folders.Root() + QStringLiteral("other.ini"), "[OTHER]\r\n");
        WriteBytes(fx.Folders.Root() + QStringLiteral("other.report"), "other report");
        fx.Activate();
        TTestDialogService dialogs;
        // From a file: the text and the report companion, then the message.
        fx.Select(QStringLiteral("y"));
        dialogs.ExpectFile(fx.Folders.Root() + QStringLiteral("other.ini"));
        dialogs.ExpectMessage(QStringLiteral("Файл 'y.ini' изменен"));
        fx.Editor->Action(QStringLiteral("ActionRunCopyFormIni"))->trigger();
        QCOMPARE(ReadAll(fx.Parameters + QStringLiteral("y.ini")), QByteArray("[OTHER]\r\n"));
        QCOMPARE(ReadAll(fx.Parameters + QStringLiteral("y.report")), QByteArray("other report"));
        QVERIFY(!fx.Editor->Changed());
        // From another item: x has no companion, so y's goes.
        fx.Editor->OnChooseMenuItem = [](QObject*, int& ACode, const QString& AMethod) {
            if (AMethod != QLatin1String("GridWindow") || ACode != -1)
                return false;
            ACode = 1;
            return true;
        };
        fx.Editor->ExecuteCopyFromMenuItem();
        QCOMPARE(ReadAll(fx.Parameters + QStringLiteral("y.ini")), QByteArray("[X]\r\nA=1\r\n"));
        QVERIFY(!QFile::exists(fx.Parameters + QStringLiteral("y.report")));
        // Onto an item without a file, from a missing file, out of the folder: nothing is written.
        fx.Select(QStringLiteral("n"));
        dialogs.ExpectFile(fx.Parameters + QStringLiteral("x.ini"));
        KV_EXPECT_THROW(fx.Editor->ExecuteCopyFromIni(), EKvException, "Не задан файл настроек");
        fx.Select(QStringLiteral("y"));
        dialogs.ExpectFile(fx.Parameters + QStringLiteral("missing.ini"));
        KV_EXPECT_THROW(fx.Editor->ExecuteCopyFromIni(), EKvException, "missing.ini");
        QCOMPARE(ReadAll(fx.Parameters + QStringLiteral("y.ini")), QByteArray("[X]\r\nA=1\r\n"));
        fx.Select(QStringLiteral("u"));
        dialogs.ExpectFile(fx.Parameters + QStringLiteral("x.ini"));
        KV_EXPECT_THROW(fx.Editor->ExecuteCopyFromIni(), EKvException, "вне каталога");
        QVERIFY(!QFile::exists(fx.Config + QStringLiteral("outside.ini")));
    }

    // Running an item of a changed menu asks to save it first; Cancel runs nothing.
    void runningAChangedMenuAsksToSave()
    {
        TEditorFixture fx(kMenu);
        fx.Activate();
        TTestDialogService dialogs;
        fx.Select(QStringLiteral("y"));
        fx.Editor->Action(QStringLiteral("ActionRunProcedure"))->trigger();
        QCOMPARE(fx.Runs, (QList<std::pair<int, TKvMenuLaunchType>>{{7, ltCommon}}));
        fx.Node(QStringLiteral("y"))->setText(0, QStringLiteral("игрек"));
        fx.Editor->SetChanged(true);
        dialogs.ExpectMessage(QStringLiteral("Сохранить меню?"), mrCancel);
        fx.Editor->ExecuteRunProcedureDesign();
        QCOMPARE(fx.Runs.size(), 1);
        QVERIFY(fx.Editor->Changed());
        dialogs.ExpectMessage(QStringLiteral("Сохранить меню?"), mrOk);
        fx.Editor->ExecuteRunProcedureDesign();
        QCOMPARE(fx.Runs.last(), (std::pair<int, TKvMenuLaunchType>{7, ltDesign}));
        QVERIFY(!fx.Editor->Changed());
        QVERIFY(IniRows(fx.MenuFile).contains(QStringLiteral("B/игрек/7/GridWindow/y.ini")));
    }

    void rolesDescriptionAndCallParameters()
    {
        TEditorFixture fx({Row("A", "v", "CALLVARMETHOD", "", 1, "", "B"), Row("A", "d", "CALLDATERANGE", "", 2, "", "x"),
                           Row("A", "h", "HELP", "", 3)});
        for (const char* name : {"A", "B", "C"})
            fx.Environment.Variables().AddVariable(QString::fromLatin1(name), QString(), QString(), QString(),
                                                   KvEnvVarType::Local, QString(), false);
        fx.Activate();
        TTestDialogService dialogs;
        QList<std::pair<int, QString>> grants;
        fx.Editor->OnGrantWindowRole = [&grants](QObject*, int AId, const QString& ACaption) {
            grants.append({AId, ACaption});
            return true;
        };
        fx.Select(QStringLiteral("v"));
        QVERIFY(fx.Editor->Action(QStringLiteral("ActionRunGrantWindowRoles"))->isEnabled());
        fx.Editor->Action(QStringLiteral("ActionRunGrantWindowRoles"))->trigger();
        QCOMPARE(grants, (QList<std::pair<int, QString>>{{1, QStringLiteral("v")}}));
        // The variable chooser preselects the item's variable.
        QString current;
        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), [&current](QDialog* d) {
            current = d->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->currentItem()->text(0);
            return Pick(QStringLiteral("C"))(d);
        });
        fx.Editor->ChooseParameters();
        QCOMPARE(current, QStringLiteral("B"));
        QCOMPARE(fx.Data(QStringLiteral("v"))->Parameters, QStringLiteral("C"));
        QCOMPARE(fx.Editor->FOptionParam->Text(), QStringLiteral("C"));
        // The description editor.
        dialogs.ExpectModal(QStringLiteral("frmEditStrings"), [](QDialog* d) {
            d->findChild<QPlainTextEdit*>(QStringLiteral("Memo"))->setPlainText(QStringLiteral("текст"));
            return int(mrOk);
        });
        fx.Editor->ExecuteEditDescription();
        QCOMPARE(fx.Data(QStringLiteral("v"))->Description, QStringLiteral("текст"));
        QCOMPARE(fx.Editor->MainDescriptionField()->toPlainText(), QStringLiteral("текст"));
        fx.Select(QStringLiteral("d"));
        fx.Editor->ChooseParameters();
        QCOMPARE(fx.Data(QStringLiteral("d"))->Parameters, QString());
        // A help item in a folder without help files.
        fx.Editor->SetChanged(false);
        fx.Select(QStringLiteral("h"));
        dialogs.ExpectMessage(QStringLiteral("нет ни одного файла помощи"));
        fx.Editor->ChooseParametersFile();
        QVERIFY(!fx.Editor->Changed());
        WriteBytes(fx.Config + QStringLiteral("help/guide.hlp"), "help");
        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), Pick(QStringLiteral("guide.hlp")));
        fx.Editor->ChooseParametersFile();
        QCOMPARE(fx.Data(QStringLiteral("h"))->ParametersFile, QStringLiteral("guide.hlp"));
    }

    // The parameters of a window item are edited in the link editor: a switch chosen with the
    // ellipsis button of "Переключатели" is written into the item's parameter text as its word,
    // which the called window's link reads back.
    void windowItemParametersTakeTheSwitchWord()
    {
        TEditorFixture fx(kMenu);
        fx.Activate();
        fx.Host.show();
        TTestDialogService dialogs;
        fx.Select(QStringLiteral("x"));
        bool button = false;
        dialogs.ExpectModal(QStringLiteral("frmMetaLinkEdit"), [&](QDialog* d) {
            d->show();
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d))
                return int(mrCancel);
            auto* grid = d->findChild<TKvCoolDBGrid*>(QStringLiteral("grdParams"));
            if (!grid)
                return int(mrCancel);
            QTest::keyClick(grid, Qt::Key_F2, Qt::ShiftModifier); // "Добавить строку"
            int column = -1;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Переключатели"))
                    column = c;
            const QModelIndex cell = grid->model()->index(0, column);
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            QWidget* editor = QApplication::focusWidget();
            while (editor && editor->parentWidget() != grid->viewport())
                editor = editor->parentWidget();
            QToolButton* ellipsis = editor ? editor->findChild<QToolButton*>() : nullptr;
            button = ellipsis && ellipsis->isVisible();
            if (!button)
                return int(mrCancel);
            dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), Pick(QStringLiteral("PLAN_END")));
            QTest::mouseClick(ellipsis, Qt::LeftButton);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
            return d->result();
        });
        fx.Editor->ChooseParameters();
        dialogs.VerifyAllUsed();
        QVERIFY(button);
        TKvExtraLink link;
        link.OutParameters().SetParametersText(fx.Data(QStringLiteral("x"))->Parameters);
        QCOMPARE(link.OutParameters().Count(), 1);
        QCOMPARE(link.OutParameters().Items(0)->ParamSwitch, QStringLiteral("PLAN_END"));
        QVERIFY(fx.Editor->Changed());
    }

    // A blocked editor shows the warning, offers no command and never becomes changed.
    void blockedEditor()
    {
        TEditorFixture fx(kMenu);
        fx.Editor->SetIniFileOwneerName(QStringLiteral("WS-7"));
        fx.Editor->SetBlocked(true);
        fx.Activate();
        QVERIFY(fx.Editor->WarningLabel());
        QCOMPARE(fx.Editor->WarningLabel()->text(), QStringLiteral("Конфигурирование заблокировано с компьютера WS-7"));
        fx.Select(QStringLiteral("x"));
        for (QAction* action : fx.Editor->MainActionList())
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        QVERIFY(!fx.Editor->MainOptionPanel()->isEnabled());
        fx.Editor->SetChanged(true);
        QVERIFY(!fx.Editor->Changed());
    }

    void environmentEditorMarksTheEditor()
    {
        TEditorFixture fx(kMenu);
        fx.Activate();
        TTestDialogService dialogs;
        dialogs.ExpectModal(QStringLiteral("frmKvEnvironmentEdit"), [](QDialog* d) {
            QTest::mouseClick(KvChild<QPushButton>(d, "btnCancel"), Qt::LeftButton);
            return d->result();
        });
        fx.Editor->Action(QStringLiteral("ActionRunEnvironment"))->trigger();
        QVERIFY(!fx.Editor->EnvironmentChanged());
        QVERIFY(!fx.Editor->Changed());
        dialogs.ExpectModal(QStringLiteral("frmKvEnvironmentEdit"), [](QDialog* d) {
            QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
            return d->result();
        });
        fx.Editor->Action(QStringLiteral("ActionRunEnvironment"))->trigger();
        QVERIFY(fx.Editor->EnvironmentChanged());
        QVERIFY(fx.Editor->Changed());
        QCOMPARE(fx.Environment.Options, TKvEnvironmentOptions(eoListEdit));
    }

    // Every command carries its key and hint as listed, and the popup menu shows the key beside it.
    void commandsKeysAndHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("hint");
        const char* rows[][3] = {
            {"ActionEditName", "F2", "Изменить имя пункта или раздела меню"},
            {"ActionEditDescription", "F3", "Изменить описание для пункта меню"},
            {"ActionAddItem", "Ctrl+F2", "Добавиь пункт меню"},
            {"ActionAddDelimiter", "Alt+F2", "Добавиь разделитель"},
            {"ActionAddGroup", "Shift+F2", "Добавиь раздел меню"},
            {"ActionAddStandardMenu", "Ctrl+Shift+F2", "Добавиь стандартные разделы"},
            {"ActionDelete", "F8", "Удалить пункт или раздел меню"},
            {"ActionRunProcedure", "F5", "Выполнить процедуру пункта меню"},
            {"ActionRunProcedureDesign", "Ctrl+F8", "Вызвать в режиме настройки"},
            {"ActionRunCopyFormMenuItem", "Ctrl+F10", "Скопировать из настройки пункта меню"},
            {"ActionRunCopyFormIni", "Ctrl+F9", "Скопировать из файла настройки"},
            {"ActionRunEnvironment", "Ctrl+F9", "Вызвать редактор переменных окружения"},
            {"ActionRunMetaScript", "Ctrl+F10", "Вызвать редактор скриптов"},
            {"ActionRunGrantWindowRoles", "Ctrl+F4", "Настроить роли для доступ к окну "},
            {"ActionSave", "F12", "Сохранить меню"},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]) << QString::fromUtf8(r[2]);
    }
    void commandsKeysAndHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(QString, hint);
        TEditorFixture fx(kMenu);
        fx.Activate();
        QAction* action = fx.Editor->Action(name);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(key));
        QCOMPARE(action->toolTip(), hint);
        QVERIFY(fx.Editor->MainPopupMenu()->actions().contains(action));
        QVERIFY(action->isShortcutVisibleInContextMenu());
    }

    // Ctrl+F9 and Ctrl+F10 each belong to two commands: pressed in the tree, the key runs the first
    // of the two that is enabled; the copying commands need an item, so on a section the keys open
    // the environment and the scripts.
    void sharedKeysRunTheFirstEnabledCommand()
    {
        TEditorFixture fx(kMenu);
        TKvMetaScript scripts;
        fx.Editor->SetMetaScript(&scripts);
        fx.Activate();
        QStringList chosen;
        fx.Editor->OnChooseMenuItem = [&chosen](QObject*, int&, const QString& AMethod) {
            chosen << AMethod;
            return false;
        };
        fx.Host.show();
        QVERIFY(QTest::qWaitForWindowActive(&fx.Host));
        QTreeWidget* tree = fx.Editor->MainTree();
        auto click = [tree](QTreeWidgetItem* ANode) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(ANode).center());
        };
        TTestDialogService dialogs;
        click(fx.Node(QStringLiteral("y")));
        QCOMPARE(QApplication::focusWidget(), tree);
        dialogs.ExpectFile(QString());
        QTest::keyClick(tree, Qt::Key_F9, Qt::ControlModifier);
        dialogs.VerifyAllUsed();
        QTest::keyClick(tree, Qt::Key_F10, Qt::ControlModifier);
        QCOMPARE(chosen, QStringList{QStringLiteral("GridWindow")});

        click(fx.Node(QStringLiteral("B")));
        dialogs.ExpectModal(QStringLiteral("frmKvEnvironmentEdit"), [](QDialog* d) {
            QTest::mouseClick(KvChild<QPushButton>(d, "btnCancel"), Qt::LeftButton);
            return d->result();
        });
        QTest::keyClick(tree, Qt::Key_F9, Qt::ControlModifier);
        dialogs.ExpectModal(QStringLiteral("frmMetaScriptEditor"), [](QDialog*) { return int(mrCancel); });
        QTest::keyClick(tree, Qt::Key_F10, Qt::ControlModifier);
        dialogs.VerifyAllUsed();
        QCOMPARE(chosen.size(), 1);
    }
};

QTEST_MAIN(TestKvMenuConfig)
#include "tst_kvmenuconfig.moc"
