// The admin-mode button editing of the data windows, without the runtime: the button catalogue,
// the tree-and-options panel (blocking, in-place edit, dragging), the button editor over a data
// grid (activation, codes, insertion, clipboard, applying, standard group, set-up requests, roles)
// and the standard button sets dialog with its file.
#include "Cp1251Refusal.h"
#include "Common/CommonProcedures.h"
#include "Common/KvBitmapsBin.h"
#include "framework/ui/KvApplication.h"
#include "Platform/KvButtonConfigDescription.h"
#include "Platform/KvButtonsConfig.h"
#include "reports/KvDBGrid.h"
#include "Platform/KvStandardButtonsConfig.h"
#include "Platform/KvToolsConfig.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/KvIniFile.h"
#include "framework/testsupport/MouseDrag.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/ScreenShots.h"
#include "framework/testsupport/ShownText.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/QtDialogService.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyleFactory>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Fills a catalogue with (class, nickname, caption) entries.
void Fill(TKvButtonsConfigItems& AList, const QList<QStringList>& AEntries)
{
    for (const QStringList& e : AEntries) {
        TKvButtonConfigItem* item = AList.Add(e.at(0));
        item->SetNickName(e.at(1));
        item->SetCaption(e.value(2, e.at(1)));
        item->SetDescription(QStringLiteral("about ") + e.at(1));
        item->SetTag(AList.Count() - 1);
    }
}

// Selects the line of a strings dialog by its caption and presses OK.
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

QStringList Captions(const TKvContainer* AComponent)
{
    QStringList r;
    for (int i = 0; i < AComponent->Bill.Count(); ++i)
        r << AComponent->Bill.Items(i)->Caption;
    return r;
}

QStringList TreeTexts(const QTreeWidget* ATree)
{
    QStringList r;
    for (int i = 0; i < ATree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = ATree->topLevelItem(i);
        r << top->text(0);
        for (int j = 0; j < top->childCount(); ++j)
            r << QStringLiteral("  ") + top->child(j)->text(0);
    }
    return r;
}

// A two-level editor over the base panel: shows the base's tree rules.
class TTwoLevelEditor : public TKvToolsConfig {
public:
    using TKvToolsConfig::TKvToolsConfig;
    void MainTreeDblClick() override {}
    void MainTreeDrawItem(QTreeWidgetItem*, QStyleOptionViewItem&) override {}
    void MainTreeOnChange(QTreeWidgetItem*) override {}
    void MainTreeNodeAdded(QTreeWidgetItem*) override { ++Added; }
    void MainDescriptionFieldDblClick() override {}
    void MainTreeDeletion(QTreeWidgetItem*) override { ++Deleted; }
    int Added = 0;
    int Deleted = 0;
    int Rebuilds = 0;

protected:
    void FillData() override {}
    void PrepareOptionPanel() override
    {
        ++Rebuilds;
        new QLabel(QStringLiteral("field"), MainOptionPanel());
    }
    void PrepareActions() override
    {
        TKvToolsConfig::PrepareActions();
        AddAction(QStringLiteral("ActionOne"), QStringLiteral("One"), QString(), -1, QString());
    }
};

// The grid, the catalogue and the picture store an editor works on.
struct TEditorFixture {
    TEditorFixture()
    {
        Window.resize(800, 500);
        Grid = new TKvDBGrid(&Window);
        Fill(Switches, {{"ANYONE", "DEFAULT"}, {"ANYONE", "HIDE", "Скрытая"}, {"TKvDBGrid", "REQUEST"}});
        Fill(Procedures, {{"TKvDBCube", "Inner.Add", "Куб: добавить"},
                          {"ANYONE", "Inner.Add", "Добавить"},
                          {"TKvDBGrid", "Inner.Add", "Таблица: добавить"},
                          {"TKvDBGrid", "Inner.Edit", "Изменить"},
                          {"TKvDBGrid", "Component.RunSort", "Сортировка"},
                          {"TKvDBGrid", "Inner.GridWindow", "Таблица"},
                          {"TKvMenuConfig", "GridWindow", "Окно-таблица"}});
        Fill(Components, {{"TKvDBGrid", "Component", "Колонки"}, {"TKvDBCube", "Cube", "Куб"},
                          {"ANYONE", "DataSource", "Источник"}});
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::green);
        Pictures.AddPicture(QStringLiteral("ADD"), image);
        Pictures.AddPicture(QStringLiteral("EDIT"), image);
        Click = [this](QObject* s) { Clicked << s->property("Tag").toInt(); };
        const QStringList commands{QStringLiteral("Ins | Добавить | ADD | "), QStringLiteral(" | Изменить | EDIT | DEFAULT"),
                                   QStringLiteral(" | - |  | "), QStringLiteral(" | Скрытая | | HIDE")};
        const QStringList procs{QStringLiteral("Inner.Add"), QStringLiteral("Inner.Edit"), QString(),
                                QStringLiteral("Inner.GridWindow")};
        const int codes[] = {3, 7, 8, 5};
        for (int i = 0; i < commands.size(); ++i) {
            Grid->AddButton(commands.at(i), Click);
            TKvBillItem* item = Grid->Bill.Items(i);
            item->CodeButton = codes[i];
            item->ButtonProcedureName = procs.at(i);
            item->ButtonDescription = QStringLiteral("описание %1").arg(i);
        }
        Grid->Prepare();
    }

    std::unique_ptr<TKvButtonsConfig> Editor(bool AActivate = true)
    {
        auto editor = std::make_unique<TKvButtonsConfig>();
        editor->SetParent(&Window);
        editor->SetKvComponent(Grid);
        editor->ButtonProcedure = Click;
        editor->SetStandardButtons(Standard);
        editor->SetKvButtonsConfigSwitchesList(&Switches);
        editor->SetKvButtonsConfigProceduresList(&Procedures);
        editor->SetKvButtonsConfigComponentsList(&Components);
        editor->SetBitmapsBin(&Pictures);
        editor->CodeWindow = 12;
        editor->WindowCaption = QStringLiteral("Товары");
        if (AActivate)
            editor->SetActive(true);
        return editor;
    }

    // The window shown on the screen; false when it is not.
    bool Show()
    {
        Window.show();
        return QTest::qWaitForWindowExposed(&Window);
    }

    // The standard sets' form over the grid, with the fixture's pictures, switches and procedures
    // and the standard buttons AStandard.
    void Equip(TStandardButtonsConfigForm& AForm, const QStringList& AStandard)
    {
        AForm.SetKvComponent(Grid);
        AForm.SetBitmapsBin(&Pictures);
        AForm.SetKvButtonsConfigSwitchesList(&Switches);
        AForm.SetKvButtonsConfigProceduresList(&Procedures);
        AForm.SetStandardList(AStandard);
    }

    QWidget Window;
    TKvDBGrid* Grid = nullptr;
    TKvButtonsConfigItems Switches;
    TKvButtonsConfigItems Procedures;
    TKvButtonsConfigItems Components;
    TKvBitmapsBin Pictures;
    TNotifyEvent Click;
    QList<int> Clicked;
    QStringList Standard{QStringLiteral("Справочник=Ins | Добавить | ADD |  | Inner.Add | "),
                         QStringLiteral("Справочник= | Изменить | EDIT | DEFAULT | Inner.Edit | "),
                         QStringLiteral("Просмотр=F5 | Обновить | | | Inner.ReloadWindow | "),
                         QStringLiteral("Справочник= | Позже | | | | ")};
};

// Drags ANode onto ATarget with the mouse (the tree shown, both nodes in view).
void DragNode(QTreeWidget* ATree, QTreeWidgetItem* ANode, QTreeWidgetItem* ATarget)
{
    ATree->expandAll();
    QCoreApplication::processEvents();
    KvMouseDrag(ATree->viewport(), ATree->visualItemRect(ANode).center(), ATree->visualItemRect(ATarget).center());
}

QTreeWidgetItem* Node(TKvToolsConfig* AEditor, int AIndex)
{
    return AEditor->MainTree()->topLevelItem(AIndex);
}

// The editor's tree with the button AIndex current and the keyboard.
QTreeWidget* FocusNode(TKvToolsConfig* AEditor, int AIndex)
{
    QTreeWidget* tree = AEditor->MainTree();
    tree->setCurrentItem(Node(AEditor, AIndex));
    tree->setFocus();
    return tree;
}

// F2 on the tree: the caption's editor in place (null when none opened).
QLineEdit* EditInPlace(QTreeWidget* ATree)
{
    QTest::keyClick(ATree, Qt::Key_F2);
    return ATree->viewport()->findChild<QLineEdit*>();
}

QList<int> Codes(TKvButtonsConfig* AEditor)
{
    QList<int> r;
    for (int i = 0; i < AEditor->MainTree()->topLevelItemCount(); ++i)
        r << AEditor->Description(Node(AEditor, i))->Code;
    return r;
}

} // namespace

class TestButtonsConfig : public QObject {
    Q_OBJECT

private slots:
    // The standard buttons' option fields show their labels inside the option panel.
    void standardButtonsFormLabelsInside()
    {
        TStandardButtonsConfigForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QStringList found = KvShots::Misplaced(&form);
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        // The five fields at the left 74, 140 wide, one under the other.
        const char* names[] = {"edtName", "edtType", "edtPicture", "edtProcedure", "edtHotKey"};
        const int tops[] = {22, 54, 86, 118, 150};
        for (int i = 0; i < 5; ++i) {
            auto* field = KvChild<TKvComboEdit>(&form, names[i]);
            QCOMPARE(field->geometry(), QRect(74, tops[i], 140, field->height()));
            QVERIFY(field->Label()->isVisible());
        }
    }

    // ---- Catalogue ----
    void catalogueRefusesBlankValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("blanks") << QStringLiteral("  ") << true;
        QTest::newRow("padded") << QStringLiteral(" X ") << false;
    }
    void catalogueRefusesBlankValues()
    {
        QFETCH(QString, value);
        QFETCH(bool, refused);
        TKvButtonsConfigItems list;
        if (refused) {
            KV_EXPECT_THROW(list.Add(value), EKvException, QStringLiteral("Процедура должна принадлежать классу."));
            TKvButtonConfigItem* item = list.Add(QStringLiteral("ANYONE"));
            KV_EXPECT_THROW(item->SetNickName(value), EKvException,
                            QStringLiteral("TKvButtonConfigItem: пустое значение недопустимо"));
        } else {
            TKvButtonConfigItem* item = list.Add(value);
            item->SetNickName(value);
            QCOMPARE(item->ClassBelong(), value);
            QCOMPARE(item->NickName(), value);
        }
    }

    void catalogueShowsTheFirstEntryThatApplies_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<int>("shown");
        QTest::newRow("ANYONE before the class") << "Inner.Add" << "TKvDBGrid" << false << 1;
        QTest::newRow("own class only") << "Inner.Edit" << "TKvDBGrid" << false << 3;
        QTest::newRow("another class's entry") << "Inner.Edit" << "TKvDBCube" << false << -1;
        QTest::newRow("menu rows skip ANYONE") << "Inner.Add" << "" << true << -1;
        QTest::newRow("menu rows take the menu class") << "GridWindow" << "" << true << 6;
        QTest::newRow("exact nickname") << "inner.add" << "TKvDBGrid" << false << -1;
    }
    void catalogueShowsTheFirstEntryThatApplies()
    {
        QFETCH(QString, nick);
        QFETCH(QString, cls);
        QFETCH(bool, menu);
        QFETCH(int, shown);
        TEditorFixture fx;
        QCOMPARE(fx.Procedures.FindShown(nick, cls, menu), shown);
    }

    void catalogueLoadsMethodNames()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("method_names.ini"));
        {
            TKvIniFile ini(file);
            ini.WriteString(QStringLiteral("PROCEDURES_TKvMenuConfig"), QStringLiteral("GridWindow"),
                            QStringLiteral("Таблица\tОкно-таблица"));
            ini.WriteString(QStringLiteral("PROCEDURES_ANYONE"), QStringLiteral("Inner.ReloadWindow"),
                            QStringLiteral("Обновить\tПеречитать\tданные"));
            ini.WriteString(QStringLiteral("SWITCHES_TKvDBGrid"), QStringLiteral("REQUEST"), QStringLiteral("без табуляции"));
            ini.WriteString(QStringLiteral("EDITORS_ANYONE"), QStringLiteral("DataSource"), QStringLiteral("Источник\t"));
            ini.WriteString(QStringLiteral("EDITORS_TKvDBGrid"), QStringLiteral("Component"), QStringLiteral("Колонки\t"));
        }
        TKvButtonsConfigItems components, switches, procedures;
        KvLoadButtonsCatalogue(file, components, switches, procedures);
        // Classes in their fixed order whatever the file's order; Tag = position.
        QCOMPARE(procedures.Count(), 2);
        QCOMPARE(procedures.Item(0)->NickName(), QStringLiteral("Inner.ReloadWindow"));
        QCOMPARE(procedures.Item(0)->Description(), QStringLiteral("Перечитать\tданные"));
        QCOMPARE(procedures.Item(1)->ClassBelong(), QStringLiteral("TKvMenuConfig"));
        QCOMPARE(procedures.Item(1)->Tag(), 1);
        QCOMPARE(switches.Item(0)->Caption(), QString());
        QCOMPARE(switches.Item(0)->Description(), QStringLiteral("без табуляции"));
        // The editors in the classes' order too: those of every window ("ANYONE") first, then the
        // component's own.
        QCOMPARE(components.Item(0)->Caption(), QStringLiteral("Источник"));
        QCOMPARE(components.Item(1)->Caption(), QStringLiteral("Колонки"));
        QCOMPARE(components.Item(1)->Tag(), 1);
        KV_EXPECT_THROW(components.Item(2), EKvException, QStringLiteral("TKvButtonsConfigItems: недопустимый индекс '2'"));
        KV_EXPECT_THROW(components.Item(-1), EKvException, QStringLiteral("недопустимый индекс '-1'"));
    }

    // ---- The panel ----
    void panelBlockingAndInPlaceEdit()
    {
        QWidget host;
        QWidget other;
        TTwoLevelEditor editor;
        editor.SetParent(&host);
        // Active needs the picture store.
        KV_EXPECT_THROW(editor.SetActive(true), EKvException, QStringLiteral(": не задан контейнер с картинками"));
        QVERIFY(!editor.Active());
        QTreeWidgetItem* item = editor.InsertNode(nullptr, -1, QStringLiteral("Пункт"));
        QTreeWidgetItem* line = editor.InsertNode(nullptr, -1, QStringLiteral("-"));
        QCOMPARE(editor.Added, 2);
        QVERIFY(!editor.MainTreeBeforeEdit(line));
        QVERIFY(!editor.Changed());
        QVERIFY(editor.MainTreeBeforeEdit(item));
        QVERIFY(editor.Changed());
        editor.SetChanged(false);
        editor.MainTreeWidthChange();
        QVERIFY(editor.Changed());

        editor.SetBlocked(true);
        QVERIFY(editor.WarningLabel());
        QCOMPARE(editor.WarningLabel()->text(), QStringLiteral("Конфигурирование заблокировано с компьютера "));
        for (QAction* a : editor.MainActionList())
            QVERIFY(!a->isEnabled());
        editor.ChangeAccess(true);
        QVERIFY(!editor.MainOptionPanel()->isEnabled());
        // The tree refuses in-place edits now.
        editor.MainTree()->editItem(item, 0);
        QVERIFY(!editor.MainTree()->findChild<QLineEdit*>());

        // A new parent rebuilds actions and option fields.
        const int rebuilds = editor.Rebuilds;
        editor.SetParent(&other);
        QCOMPARE(editor.Rebuilds, rebuilds + 1);
        QCOMPARE(editor.MainActionList().size(), 1);
        QCOMPARE(editor.MainOptionPanel()->findChildren<QLabel*>().size(), 1);
        editor.DeleteNode(item);
        QCOMPARE(editor.Deleted, 1);
    }

    void panelDragging_data()
    {
        // Tree: A(a1, a2, a3), B(b1), C. Selected node, drop target, accepted, texts after.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("after");
        const QStringList start{"A", "  a1", "  a2", "  a3", "B", "  b1", "C"};
        QTest::newRow("top onto child refused") << "A" << "b1" << false << start;
        QTest::newRow("child onto top refused") << "a1" << "B" << false << start;
        QTest::newRow("next sibling swaps") << "a1" << "a2" << true
                                           << QStringList{"A", "  a2", "  a1", "  a3", "B", "  b1", "C"};
        QTest::newRow("other node: before it") << "a3" << "a1" << true
                                              << QStringList{"A", "  a3", "  a1", "  a2", "B", "  b1", "C"};
        QTest::newRow("into another parent") << "a1" << "b1" << true
                                            << QStringList{"A", "  a2", "  a3", "B", "  a1", "  b1", "C"};
        QTest::newRow("top level swap") << "B" << "C" << true
                                       << QStringList{"A", "  a1", "  a2", "  a3", "C", "B", "  b1"};
    }
    // The tree stands 200 pixels wide at the left while the editor has room for it and the option
    // fields; the description gives way first, then the tree (down to its minimum), never the
    // fields: the master-detail window gives each of its two editors 441 pixels, and a narrowed
    // window less. Every "..." stays whole and takes the user's click; the splitter dragged to
    // the right stops where the fields begin.
    void optionFieldsStayWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1000;
        QTest::newRow("master-detail editor") << 441;
        QTest::newRow("narrowed") << 380;
    }
    void optionFieldsStayWhole()
    {
        QFETCH(int, width);
        TEditorFixture fx;
        QWidget host;
        auto editor = fx.Editor();
        auto* layout = new QHBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(editor.get());
        host.resize(width, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        editor->MainTree()->setCurrentItem(Node(editor.get(), 0));
        QTRY_COMPARE(editor->width(), width);
        const QList<TKvComboEdit*> fields{editor->FOptionProcedure, editor->FOptionSwitch,
                                          editor->FOptionShortCut, editor->FOptionPicture};
        auto fieldsWhole = [&] {
            for (TKvComboEdit* field : fields) {
                QCOMPARE(field->visibleRegion().boundingRect(), field->rect());
                QToolButton* button = field->Button();
                QCOMPARE(host.childAt(button->mapTo(&host, button->rect().center())), button);
            }
        };
        fieldsWhole();
        if (QTest::currentTestFailed())
            return;
        if (width >= 1000)
            QCOMPARE(editor->MainTree()->width(), 200);
        QVERIFY(editor->MainTree()->width() >= 20);
        // Widened, the tree takes its 200 pixels back; narrowed again, the fields stay whole.
        host.resize(1000, 300);
        QTRY_COMPARE(editor->width(), 1000);
        QCOMPARE(editor->MainTree()->width(), 200);
        host.resize(width, 300);
        QTRY_COMPARE(editor->width(), width);
        fieldsWhole();
        if (QTest::currentTestFailed())
            return;
        // The splitter dragged far to the right.
        auto* splitter = editor->findChild<QSplitter*>(QStringLiteral("MainSplitter"));
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint from = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        QTest::mouseMove(handle, from + QPoint(width, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(width, 0));
        fieldsWhole();
        if (QTest::currentTestFailed())
            return;
        // The user clicks the "..." of "Клавиша" where it stands: the hot-key dialog comes.
        TTestDialogService dialogs;
        QString title;
        dialogs.ExpectModal(QStringLiteral("ShortCutDialogForm"), [&](QDialog* d) {
            title = d->windowTitle();
            return int(mrCancel);
        });
        QToolButton* button = editor->FOptionShortCut->Button();
        QWidget* under = host.childAt(button->mapTo(&host, button->rect().center()));
        QVERIFY(under);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&host, button->mapTo(&host, button->rect().center())));
        QCOMPARE(title, QStringLiteral("Выбор горячей клавиши"));
        dialogs.VerifyAllUsed();
    }

    // The tree's rules by the mouse: the dragged node is pressed (and so selected), moved over the
    // target and released; a refused drop changes nothing, and no node is lost.
    void panelDragging()
    {
        if (!KvPlatformDrags())
            QSKIP("the platform carries no drags (run on Xvfb)");
        QFETCH(QString, selected);
        QFETCH(QString, target);
        QFETCH(bool, accepted);
        QFETCH(QStringList, after);
        QWidget host;
        host.resize(600, 400);
        TTwoLevelEditor editor;
        editor.SetParent(&host);
        editor.setGeometry(host.rect());
        QTreeWidgetItem* a = editor.InsertNode(nullptr, -1, QStringLiteral("A"));
        for (const char* t : {"a1", "a2", "a3"})
            editor.InsertNode(a, -1, QString::fromLatin1(t));
        QTreeWidgetItem* b = editor.InsertNode(nullptr, -1, QStringLiteral("B"));
        editor.InsertNode(b, -1, QStringLiteral("b1"));
        editor.InsertNode(nullptr, -1, QStringLiteral("C"));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto find = [&](const QString& t) {
            return editor.MainTree()->findItems(t, Qt::MatchExactly | Qt::MatchRecursive).first();
        };
        editor.SetChanged(false);
        DragNode(editor.MainTree(), find(selected), find(target));
        QCOMPARE(TreeTexts(editor.MainTree()), after);
        QCOMPARE(editor.Changed(), accepted);
        QCOMPARE(editor.Deleted, 0);
    }

    // The button editor's tree by the mouse: a button dragged onto the next one swaps with it, one
    // dragged onto another goes before it; applied, the component has every button in that order.
    void editorTreeDragging()
    {
        if (!KvPlatformDrags())
            QSKIP("the platform carries no drags (run on Xvfb)");
        TEditorFixture fx;
        auto editor = fx.Editor();
        editor->setGeometry(fx.Window.rect());
        QVERIFY(fx.Show());
        DragNode(editor->MainTree(), Node(editor.get(), 0), Node(editor.get(), 1));
        QCOMPARE(TreeTexts(editor->MainTree()), QStringList({"Изменить", "Добавить", "-", "Скрытая"}));
        DragNode(editor->MainTree(), Node(editor.get(), 3), Node(editor.get(), 0));
        QCOMPARE(TreeTexts(editor->MainTree()), QStringList({"Скрытая", "Изменить", "Добавить", "-"}));
        QVERIFY(editor->Changed());
        editor->Action("ActionBuildButtons")->trigger();
        QCOMPARE(Captions(fx.Grid), QStringList({"Скрытая", "Изменить", "Добавить", "-"}));
        QList<int> codes;
        for (int i = 0; i < fx.Grid->Bill.Count(); ++i)
            codes << fx.Grid->Bill.Items(i)->CodeButton;
        QCOMPARE(codes, QList<int>({5, 7, 3, 8}));
    }

    // ---- The button editor ----
    void activationChecks_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("pictures") << "pictures" << ": не задан контейнер с картинками";
        QTest::newRow("component") << "component" << ": не задан компонент для редактирования";
        // the standard file holds no set for the component's class
        QTest::newRow("standard set") << "standard" << ": не загружены стандартные кнопки";
        QTest::newRow("switches") << "switches" << ": не задан набор переключателей";
        QTest::newRow("procedures") << "procedures" << ": не задан набор процедур";
        QTest::newRow("components") << "components" << ": не задан набор компонентов";
        QTest::newRow("click") << "click" << ": не задано событие клика по кнопке";
    }
    void activationChecks()
    {
        QFETCH(QString, missing);
        QFETCH(QString, message);
        TEditorFixture fx;
        auto editor = fx.Editor(false);
        if (missing == "pictures") editor->SetBitmapsBin(nullptr);
        if (missing == "component") editor->SetKvComponent(nullptr);
        if (missing == "standard") editor->SetStandardButtons({});
        if (missing == "switches") editor->SetKvButtonsConfigSwitchesList(nullptr);
        if (missing == "procedures") editor->SetKvButtonsConfigProceduresList(nullptr);
        if (missing == "components") editor->SetKvButtonsConfigComponentsList(nullptr);
        if (missing == "click") editor->ButtonProcedure = nullptr;
        KV_EXPECT_THROW(editor->SetActive(true), EKvException, QStringLiteral("TKvButtonsConfig") + message);
        QVERIFY(!editor->Active());
        QCOMPARE(editor->MainTree()->topLevelItemCount(), 0);
    }

    // A button whose switch is exactly "HIDE" is drawn grey (0x808080), silver (0xC0C0C0) while
    // selected; a switch that holds more than that word is drawn as any other.
    void hiddenButtonsAreGrey_data()
    {
        QTest::addColumn<QString>("switches");
        QTest::addColumn<bool>("grey");
        QTest::newRow("HIDE") << "HIDE" << true;
        QTest::newRow("HIDE among others") << "HIDE;DEFAULT" << false;
        QTest::newRow("none") << "" << false;
    }
    void hiddenButtonsAreGrey()
    {
        QFETCH(QString, switches);
        QFETCH(bool, grey);
        TEditorFixture fx;
        auto editor = fx.Editor();
        QTreeWidgetItem* node = Node(editor.get(), 3);
        editor->Description(node)->Switch = switches;
        QStyleOptionViewItem option;
        option.palette.setColor(QPalette::Text, Qt::black);
        option.palette.setColor(QPalette::HighlightedText, Qt::white);
        editor->MainTreeDrawItem(node, option);
        QCOMPARE(option.palette.color(QPalette::Text), grey ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black));
        QCOMPARE(option.palette.color(QPalette::HighlightedText), grey ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white));
    }

    void fillsFromTheCommandsAndHandsOutNewCodes()
    {
        InstallIconTheme();
        TEditorFixture fx;
        auto editor = fx.Editor();
        QCOMPARE(TreeTexts(editor->MainTree()), QStringList({"Добавить", "Изменить", "-", "Скрытая"}));
        QCOMPARE(Codes(editor.get()), QList<int>({3, 7, 8, 5}));
        QCOMPARE(Node(editor.get(), 0)->data(0, Qt::UserRole + 1).toInt(), 0); // picture ADD
        QCOMPARE(Node(editor.get(), 3)->data(0, Qt::UserRole + 1).toInt(), -1);
        // Without a picture in the store, the command's own picture as its tool button shows it.
        QVERIFY(!Node(editor.get(), 3)->icon(0).isNull());
        QCOMPARE(Node(editor.get(), 3)->icon(0).name(), QStringLiteral("table"));
        // The selected node shows its options.
        editor->MainTree()->setCurrentItem(Node(editor.get(), 1));
        QCOMPARE(editor->FOptionProcedure->Text(), QStringLiteral("Изменить"));
        QCOMPARE(KvOptionTag(editor->FOptionProcedure), 3);
        QCOMPARE(editor->FOptionSwitch->Text(), QStringLiteral("DEFAULT"));
        QCOMPARE(editor->FOptionPicture->toolTip(), QStringLiteral("Картинки на кнопке\nEDIT"));
        QCOMPARE(editor->MainDescriptionField()->toPlainText(), QStringLiteral("описание 1"));
        QVERIFY(editor->MainOptionPanel()->isEnabled());
        // A delimiter: no options, no caption edit, but button roles.
        editor->MainTree()->setCurrentItem(Node(editor.get(), 2));
        QVERIFY(!editor->MainOptionPanel()->isEnabled());
        QVERIFY(!editor->Action("ActionEditButtonCaption")->isEnabled());
        QVERIFY(editor->Action("ActionSetButtonRoles")->isEnabled());
        QVERIFY(!editor->MainTreeBeforeEdit(Node(editor.get(), 2)));

        // Deleting the highest code never hands it out again.
        TTestDialogService dialogs;
        editor->MainTree()->setCurrentItem(Node(editor.get(), 2));
        dialogs.ExpectMessage(QStringLiteral("Удалить кнопку '-'?"), mrYes);
        editor->ExecuteDeleteButton();
        QVERIFY(editor->Changed());
        QVERIFY(editor->Action("ActionBuildButtons")->isEnabled());
        editor->MainTree()->setCurrentItem(nullptr);
        editor->ExecuteAddButton();
        QCOMPARE(TreeTexts(editor->MainTree()).last(), QStringLiteral("Новая кнопка"));
        // Filling left the highest code counter at 10 (each node raises it past the codes read).
        QCOMPARE(Codes(editor.get()).last(), 11);
        // With the last node selected, after it; otherwise right after the selection.
        editor->ExecuteAddDelimiter();
        QCOMPARE(Codes(editor.get()), QList<int>({3, 7, 5, 11, 12}));
        editor->MainTree()->setCurrentItem(Node(editor.get(), 0));
        editor->ExecuteAddButton();
        QCOMPARE(Codes(editor.get()), QList<int>({3, 13, 7, 5, 11, 12}));
        QCOMPARE(editor->MainTree()->currentItem(), Node(editor.get(), 1));
        // "Удалить все" asks, then empties the list.
        dialogs.ExpectMessage(QStringLiteral("Удалить все кнопки?"), mrNo);
        editor->ExecuteDeleteAllButtons();
        QCOMPARE(editor->MainTree()->topLevelItemCount(), 6);
        dialogs.ExpectMessage(QStringLiteral("Удалить все кнопки?"), mrYes);
        editor->ExecuteDeleteAllButtons();
        QCOMPARE(editor->MainTree()->topLevelItemCount(), 0);
        QVERIFY(!editor->MainOptionPanel()->isEnabled());
        editor->ExecuteAddButton();
        QCOMPARE(Codes(editor.get()), QList<int>({14}));
        dialogs.VerifyAllUsed();
    }

    void clipboardCopiesThroughTheCatalogue()
    {
        TEditorFixture fx;
        // "Скрытая" has a procedure the catalogue offers this class; a button whose procedure
        // the catalogue has not for this class copies an empty procedure.
        fx.Grid->Bill.Items(0)->ButtonProcedureName = QStringLiteral("Cube.Only");
        auto editor = fx.Editor();
        TTestDialogService dialogs;
        editor->MainTree()->setCurrentItem(Node(editor.get(), 0));
        editor->ExecuteCopyToClipboard();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("KV_BTN_STANDARD_Ins | Добавить | ADD |  |  | "));
        editor->MainTree()->setCurrentItem(Node(editor.get(), 3));
        editor->ExecuteCopyToClipboard();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("KV_BTN_STANDARD_ | Скрытая |  | HIDE | Inner.GridWindow | "));

        // Three lines pasted after the second of the buttons become buttons 3 to 5.
        QApplication::clipboard()->setText(QStringLiteral("KV_BTN_STANDARD_F2 | Раз | EDIT | | Inner.Edit | \r\n"
                                                          " | Два | | HIDE | | \r\n | Три | | | | \r\n"));
        editor->MainTree()->setCurrentItem(Node(editor.get(), 1));
        editor->SetChanged(false);
        editor->ExecutePasteFromClipboard();
        QVERIFY(editor->Changed());
        QCOMPARE(TreeTexts(editor->MainTree()),
                 QStringList({"Добавить", "Изменить", "Раз", "Два", "Три", "-", "Скрытая"}));
        QCOMPARE(Codes(editor.get()), QList<int>({3, 7, 11, 12, 13, 8, 5}));
        const TKvButtonDescription* raz = editor->Description(Node(editor.get(), 2));
        QCOMPARE(raz->Shortcut, QStringLiteral("F2"));
        QCOMPARE(raz->RunProcedure, QStringLiteral("Inner.Edit"));
        QCOMPARE(raz->Description, QString());
        QCOMPARE(Node(editor.get(), 2)->data(0, Qt::UserRole + 1).toInt(), 1);
        // A text without the prefix is ignored.
        QApplication::clipboard()->setText(QStringLiteral(" | Чужое | | | | "));
        editor->SetChanged(false);
        editor->ExecutePasteFromClipboard();
        QCOMPARE(editor->MainTree()->topLevelItemCount(), 7);
        QVERIFY(!editor->Changed());
        // Cut copies and marks the list changed even when the deletion is refused.
        editor->MainTree()->setCurrentItem(Node(editor.get(), 4));
        dialogs.ExpectMessage(QStringLiteral("Удалить кнопку 'Три'?"), mrNo);
        editor->ExecuteCutToClipboard();
        QVERIFY(editor->Changed());
        QCOMPARE(editor->MainTree()->topLevelItemCount(), 7);
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("| Три |")));
        dialogs.VerifyAllUsed();
    }

    // Resting the mouse on the procedure and the picture fields shows their hints: the fixed hint,
    // then, on a line of its own, the entry's description or the picture's name, as it stands.
    void hintsShowTheDescriptionOnItsOwnLine_data()
    {
        QTest::addColumn<QString>("description");
        QTest::newRow("words") << "about Inner.Edit";
        QTest::newRow("markup and ampersand") << "<b>жирно</b> & <i>наклонно";
    }
    void hintsShowTheDescriptionOnItsOwnLine()
    {
        QFETCH(QString, description);
        TEditorFixture fx;
        fx.Procedures.Item(3)->SetDescription(description); // "Изменить", the second button's
        auto editor = fx.Editor();
        QVERIFY(fx.Show());
        editor->MainTree()->setCurrentItem(Node(editor.get(), 1));
        QCOMPARE(KvToolTipShown(editor->FOptionProcedure),
                 QStringLiteral("Название процедуры, запускаемый при нажатии на кнопку\n") + description);
        QCOMPARE(KvToolTipShown(editor->FOptionPicture), QStringLiteral("Картинки на кнопке\nEDIT"));
    }

    void choosersSetTheSelectedButton()
    {
        TEditorFixture fx;
        auto editor = fx.Editor();
        TTestDialogService dialogs;
        editor->MainTree()->setCurrentItem(Node(editor.get(), 0));
        // The chooser offers the entries that apply, in list order; the current one preselected.
        QStringList offered;
        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), [&](QDialog* d) {
            auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                offered << tree->topLevelItem(i)->text(0);
            offered << QStringLiteral("current: ") + tree->currentItem()->text(0);
            return Pick(QStringLiteral("Сортировка"))(d);
        });
        editor->ChooseProcedure();
        QCOMPARE(offered, QStringList({"Добавить", "Таблица: добавить", "Изменить", "Сортировка", "Таблица",
                                       "current: Добавить"}));
        QCOMPARE(editor->Description(Node(editor.get(), 0))->RunProcedure, QStringLiteral("Component.RunSort"));
        QCOMPARE(editor->FOptionProcedure->Text(), QStringLiteral("Сортировка"));
        QCOMPARE(editor->FOptionProcedure->toolTip(),
                 QStringLiteral("Название процедуры, запускаемый при нажатии на кнопку\nabout Component.RunSort"));
        QVERIFY(editor->Changed());
        // Cancel changes nothing.
        editor->SetChanged(false);
        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog*) { return int(mrCancel); });
        editor->ChooseSwitch();
        QVERIFY(!editor->Changed());
        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), Pick(QStringLiteral("Скрытая")));
        editor->ChooseSwitch();
        QCOMPARE(editor->Description(Node(editor.get(), 0))->Switch, QStringLiteral("HIDE"));
        // The description editor.
        dialogs.ExpectModal(QStringLiteral("frmEditStrings"), [](QDialog* d) {
            d->findChild<QPlainTextEdit*>(QStringLiteral("Memo"))->setPlainText(QStringLiteral("новое"));
            return int(mrOk);
        });
        editor->ExecuteEditButtonDescription();
        QCOMPARE(editor->Description(Node(editor.get(), 0))->Description, QStringLiteral("новое"));
        QCOMPARE(editor->MainDescriptionField()->toPlainText(), QStringLiteral("новое"));
        dialogs.VerifyAllUsed();
    }

    void applyRebuildsTheCommands()
    {
        TEditorFixture fx;
        auto editor = fx.Editor();
        TTestDialogService dialogs;
        editor->MainTree()->setCurrentItem(Node(editor.get(), 3));
        editor->ExecuteAddButton();
        TKvButtonDescription* scale = editor->Description(Node(editor.get(), 4));
        scale->RunProcedure = QStringLiteral("Component.RunScale");
        editor->ExecuteAddButton();
        editor->Description(Node(editor.get(), 5))->RunProcedure = QStringLiteral("Component.RunSort");
        editor->Description(Node(editor.get(), 5))->Description = QStringLiteral("порядок");
        QVERIFY(editor->Action("ActionBuildButtons")->isEnabled());
        editor->Action("ActionBuildButtons")->trigger();
        QVERIFY(!editor->Changed());
        QVERIFY(!editor->Action("ActionBuildButtons")->isEnabled());
        QCOMPARE(Captions(fx.Grid), QStringList({"Добавить", "Изменить", "-", "Скрытая", "Новая кнопка", "Новая кнопка"}));
        const TKvBillItem* scaleItem = fx.Grid->Bill.Items(4);
        QVERIFY(scaleItem->DropDown || scaleItem->SubMenu);
        QCOMPARE(scaleItem->SubMenuItemIndex, 3);
        QVERIFY(scaleItem->SubMenuStr.startsWith(QStringLiteral("200 %;150 %;100 %;75 %")));
        const TKvBillItem* sortItem = fx.Grid->Bill.Items(5);
        QVERIFY(sortItem->SubMenuStr.startsWith(QStringLiteral("Без сортировки.;-;")));
        QCOMPARE(sortItem->ButtonDescription, QStringLiteral("порядок"));
        QCOMPARE(sortItem->ButtonProcedureName, QStringLiteral("Component.RunSort"));
        QCOMPARE(sortItem->CodeButton, editor->Description(Node(editor.get(), 5))->Code);
        QCOMPARE(fx.Grid->Bill.Items(3)->Switch, QStringLiteral("HIDE"));
        QCOMPARE(fx.Grid->Bill.Items(0)->ShortCut, QStringLiteral("Ins"));
        // The commands run the window's click handler with their codes.
        fx.Grid->Bill.Items(1)->Action->trigger();
        QCOMPARE(fx.Clicked, QList<int>({7}));

        // A button without a caption is still built: the container keeps every button string.
        const int count = fx.Grid->Bill.Count();
        Node(editor.get(), 4)->setText(0, QString());
        editor->ApplyButtons();
        QCOMPARE(fx.Grid->Bill.Count(), count);
    }

    // A caption typed in place and applied with the tool bar's "Применить" before Enter: the
    // button gets the typed caption and the editor counts as applied.
    void typedCaptionIsApplied()
    {
        TEditorFixture fx;
        auto editor = fx.Editor();
        QVERIFY(fx.Show());
        QTreeWidget* tree = FocusNode(editor.get(), 1);
        auto* inPlace = EditInPlace(tree);
        QVERIFY(inPlace);
        QTRY_VERIFY(QApplication::focusWidget() == inPlace);
        inPlace->selectAll();
        QTest::keyClicks(inPlace, QStringLiteral("Change"));
        QWidget* apply = editor->MainToolBar()->widgetForAction(editor->Action("ActionBuildButtons"));
        QVERIFY(apply && apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(Captions(fx.Grid), QStringList({"Добавить", "Change", "-", "Скрытая"}));
        QVERIFY(!editor->Changed());
        QCOMPARE(Node(editor.get(), 1)->text(0), QStringLiteral("Change"));
    }

    // A caption typed in place that the window file cannot hold ("✓") is refused at once, naming
    // the field, the button keeps its caption and the edit opens again on what was typed; the
    // mended caption is taken.
    void typedCaptionTheFileCannotHoldIsRefusedAtOnce()
    {
        TEditorFixture fx;
        auto editor = fx.Editor();
        QVERIFY(fx.Show());
        QTreeWidget* tree = FocusNode(editor.get(), 1);
        QString refused;
        TRealDialogs real;
        real.Then(KvReadAndPress(refused, QStringLiteral("ОК")));
        auto* inPlace = EditInPlace(tree);
        QVERIFY(inPlace);
        QTRY_VERIFY(QApplication::focusWidget() == inPlace);
        inPlace->selectAll();
        KvTypeText(inPlace, QStringLiteral("Готово ✓"));
        QTest::keyClick(inPlace, Qt::Key_Return);
        QCOMPARE(Node(editor.get(), 1)->text(0), QStringLiteral("Изменить"));
        QTRY_VERIFY(!refused.isEmpty());
        QVERIFY2(refused.contains(QStringLiteral("Поле «Название»: символ «✓» (U+2713) не представим в кодировке windows-1251")),
                 qPrintable(refused));
        // The edit is open again on the typed text, the character selected: typing replaces it.
        QLineEdit* again = nullptr;
        QTRY_VERIFY((again = qobject_cast<QLineEdit*>(tree->indexWidget(tree->currentIndex())))
                    && again->text() == QStringLiteral("Готово ✓"));
        QCOMPARE(again->selectedText(), QStringLiteral("✓"));
        QTest::keyClicks(again, QStringLiteral("!"));
        QTest::keyClick(again, Qt::Key_Return);
        QTRY_COMPARE(Node(editor.get(), 1)->text(0), QStringLiteral("Готово !"));
        QVERIFY2(real.Done(), qPrintable(real.Report()));
    }

    // Every command carries its key and hint as listed, and the popup menu shows the key beside it
    // ("Настроить компонент" hangs its editors under a submenu item of its own).
    void commandsKeysAndHints_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("hint");
        const char* rows[][3] = {
            {"ActionAddButton", "F3", "Добавить новую кнопку или выбрать из стандартных"},
            {"ActionAddStandardButtons", "Shift+F3", "Добавить стандартный набор кнопок"},
            {"ActionAddDelimiter", "Ctrl+F3", "Добавить разделитель"},
            {"ActionDeleteButton", "F8", "Удалить выделенную кнопку"},
            {"ActionDellAllButtons", "Ctrl+F8", "Удалить все кнопки компонента"},
            {"ActionCopyToClipboard", "Ctrl+C", "Копировать кнопку в буфер"},
            {"ActionPasteFromClipboard", "Ctrl+V", "Вставить кнопку из буфера"},
            {"ActionCutToClipBoard", "Ctrl+X", "Вырезать кнопку"},
            {"ActionEditButtonCaption", "F2", "Изменить название кнопки"},
            {"ActionEditButtonDescription", "Ctrl+F2", "Изменить описание для кнопки"},
            {"ActionFunctionConfig", "F10", "Вызвать редактор функции для кнопки"},
            {"ActionSetWindowRoles", "F4", "Указать роли для этого окна"},
            {"ActionSetButtonRoles", "Ctrl+F4", "Указать роли для кнопки"},
            {"ActionBuildButtons", "F10", "Расположить собранные кнопки на компоненте"},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]) << QString::fromUtf8(r[2]);
    }
    void commandsKeysAndHints()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(QString, hint);
        TEditorFixture fx;
        auto editor = fx.Editor();
        QAction* action = editor->Action(name);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(key));
        QCOMPARE(action->toolTip(), hint);
        QVERIFY(editor->MainPopupMenu()->actions().contains(action));
        QVERIFY(action->isShortcutVisibleInContextMenu());
    }

    // "Настроить кнопку" and "Применить" both carry F10: pressed in the tree, the key runs the
    // first of them that is enabled. On a changed button it sets the button up; on a new delimiter,
    // which has nothing to set up, it applies the buttons.
    void f10SetsUpOrApplies()
    {
        TEditorFixture fx;
        auto editor = fx.Editor();
        QStringList requests;
        editor->ParentRunMethod = [&](TKvContainer*, const QString& comp, const QString& method, int code) {
            requests << QStringLiteral("%1 %2 %3").arg(comp, method).arg(code);
            return true;
        };
        fx.Window.show();
        QVERIFY(QTest::qWaitForWindowActive(&fx.Window));
        QTreeWidget* tree = editor->MainTree();
        TTestDialogService dialogs;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(Node(editor.get(), 1)).center());
        QCOMPARE(QApplication::focusWidget(), tree);
        dialogs.ExpectModal(QStringLiteral("frmEditStrings"), [](QDialog* d) {
            KvChild<QPlainTextEdit>(d, "Memo")->setPlainText(QStringLiteral("новое описание"));
            return int(mrOk);
        });
        QTest::keyClick(tree, Qt::Key_F2, Qt::ControlModifier);
        QVERIFY(editor->Changed());
        QTest::keyClick(tree, Qt::Key_F10);
        QCOMPARE(requests, QStringList{QStringLiteral("Inner Edit 7")});
        QVERIFY(editor->Changed());

        QTest::keyClick(tree, Qt::Key_F3, Qt::ControlModifier);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("-"));
        QTest::keyClick(tree, Qt::Key_F10);
        QVERIFY(!editor->Changed());
        QCOMPARE(Captions(fx.Grid), QStringList({"Добавить", "Изменить", "-", "-", "Скрытая"}));
        QCOMPARE(fx.Grid->Bill.Items(1)->ButtonDescription, QStringLiteral("новое описание"));
        QCOMPARE(requests.size(), 1);
        dialogs.VerifyAllUsed();
    }

    // The description under the option fields has the face of a button, as the option fields do.
    void descriptionHasTheButtonFace()
    {
        TEditorFixture fx;
        auto editor = fx.Editor();
        QVERIFY(fx.Show());
        QPlainTextEdit* memo = editor->MainDescriptionField();
        QVERIFY(memo->isVisible() && memo->viewport()->width() > 10);
        const QImage shot = memo->viewport()->grab().toImage();
        const QColor face = fx.Window.palette().color(QPalette::Button);
        QVERIFY(face != fx.Window.palette().color(QPalette::Base));
        QCOMPARE(QColor(shot.pixel(shot.width() - 3, shot.height() - 3)), face);
    }

    void standardGroupAndSetUpRequests()
    {
        TEditorFixture fx;
        auto editor = fx.Editor();
        TTestDialogService dialogs;
        // The first group only, codes by line; the tree keeps its buttons.
        editor->BuildStandardButtons();
        QCOMPARE(Captions(fx.Grid), QStringList({"Добавить", "Изменить"}));
        QCOMPARE(fx.Grid->Bill.Items(1)->CodeButton, 1);
        QCOMPARE(fx.Grid->Bill.Items(1)->ButtonProcedureName, QStringLiteral("Inner.Edit"));
        QCOMPARE(editor->MainTree()->topLevelItemCount(), 4);
        editor->SetStandardButtons({});
        KV_EXPECT_THROW(editor->BuildStandardButtons(), EKvException, QStringLiteral(": не загружен стандартный набор кнопок"));

        // "Настроить кнопку": inner procedures go to the window.
        QStringList requests;
        bool handled = false;
        editor->ParentRunMethod = [&](TKvContainer* c, const QString& comp, const QString& method, int code) {
            requests << QStringLiteral("%1 %2 %3 %4").arg(c == fx.Grid).arg(comp, method).arg(code);
            return handled;
        };
        editor->MainTree()->setCurrentItem(Node(editor.get(), 3));
        KV_EXPECT_THROW(editor->ExecuteFunctionConfig(), EKvException, QStringLiteral("Конфигурирование не предусмотрено"));
        handled = true;
        editor->ExecuteFunctionConfig();
        QCOMPARE(requests, QStringList({"1 Inner GridWindow 5", "1 Inner GridWindow 5"}));
        // A library procedure needs the window file, then the library.
        editor->Description(Node(editor.get(), 3))->RunProcedure = QStringLiteral("Vantrel.MoveLinked");
        KV_EXPECT_THROW(editor->ExecuteFunctionConfig(), EKvException, QStringLiteral("Не определен файл конфигурации"));
        editor->IniFile = QStringLiteral("/tmp/window.ini");
        KV_EXPECT_THROW(editor->ExecuteFunctionConfig(), EKvException, QStringLiteral("dll не найдена: Vantrel.dll"));
        editor->Description(Node(editor.get(), 3))->RunProcedure = QStringLiteral("NoDot");
        KV_EXPECT_THROW(editor->ExecuteFunctionConfig(), EKvException, QStringLiteral("dll не найдена: .dll"));

        // The component editors of the grid's class and ANYONE, in list order.
        QMenu* menu = editor->ComponentsMenu();
        QVERIFY(menu);
        QStringList entries;
        for (QAction* a : menu->actions())
            entries << a->text();
        QCOMPARE(entries, QStringList({"Колонки", "Источник"}));
        QCOMPARE(editor->ComponentsItem()->menu()->actions().size(), 2);
        requests.clear();
        editor->ExecuteConfigComponent();
        menu->actions().at(1)->trigger();
        QCOMPARE(requests, QStringList({"1 Component EditComponent -1", "1 DataSource EditComponent -1"}));
        editor->ParentRunMethod = nullptr;
        KV_EXPECT_THROW(editor->OnEditComponentCall(0), EKvException,
                        QStringLiteral("TKvButtonsConfig: не задана процедура запуска настройки компонента"));
    }

    void rolesAskToApplyFirst()
    {
        TEditorFixture fx;
        auto editor = fx.Editor();
        TTestDialogService dialogs;
        QStringList granted;
        editor->OnGrantWindowRole = [&](QObject*, int w, const QString& c) {
            granted << QStringLiteral("window %1 %2").arg(w).arg(c);
            return true;
        };
        editor->OnGrantButtonRole = [&](QObject*, int w, int b, const QString& c) {
            granted << QStringLiteral("button %1 %2 %3").arg(w).arg(b).arg(c);
            return true;
        };
        editor->ExecuteSetWindowRoles();
        editor->MainTree()->setCurrentItem(Node(editor.get(), 1));
        editor->ExecuteAddButton();
        dialogs.ExpectMessage(QStringLiteral("Необходимо сохранить кнопки. Продолжить?"), mrCancel);
        editor->ExecuteSetButtonRoles();
        QVERIFY(editor->Changed());
        QCOMPARE(fx.Grid->Bill.Count(), 4);
        dialogs.ExpectMessage(QStringLiteral("Необходимо сохранить кнопки. Продолжить?"), mrOk);
        editor->ExecuteSetButtonRoles();
        QVERIFY(!editor->Changed());
        QCOMPARE(fx.Grid->Bill.Count(), 5);
        QCOMPARE(granted, QStringList({"window 12 Товары", "button 12 11 Новая кнопка"}));
        dialogs.VerifyAllUsed();
    }

    void blockedEditorDisablesEverything()
    {
        TEditorFixture fx;
        auto editor = fx.Editor(false);
        editor->SetIniFileOwneerName(QStringLiteral("WS-7"));
        editor->SetBlocked(true);
        editor->SetActive(true);
        QCOMPARE(editor->WarningLabel()->text(), QStringLiteral("Конфигурирование заблокировано с компьютера WS-7"));
        editor->MainTree()->setCurrentItem(Node(editor.get(), 0));
        for (QAction* a : editor->MainActionList())
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(!editor->ComponentsItem()->isEnabled());
        QVERIFY(!editor->MainOptionPanel()->isEnabled());
    }

    // ---- Standard sets ----
    void standardSetsDialog()
    {
        TEditorFixture fx;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("standard_buttons.ini"));
        TTestDialogService dialogs;
        auto form = std::make_unique<TStandardButtonsConfigForm>();
        KV_EXPECT_THROW(form->Run(file, "S", *std::make_unique<bool>(), *std::make_unique<QStringList>()), EKvException,
                        QStringLiteral("TStandardButtonsConfigForm: не задан компонент для настройки"));
        fx.Equip(*form, fx.Standard);
        bool changed = true;
        QStringList buttons;
        QStringList shown;
        // Split groups show as separate nodes; rename a group, drag a button across, add one.
        dialogs.ExpectModal(QStringLiteral("StandardButtonsConfigForm"), [&](QDialog* d) {
            auto* f = static_cast<TStandardButtonsConfigForm*>(d);
            auto* tree = KvChild<TKvStandardTree>(f, "TreeView");
            shown = TreeTexts(tree);
            QTreeWidgetItem* first = tree->topLevelItem(0);
            first->setText(0, QStringLiteral("Основные"));
            QTreeWidgetItem* edit = first->child(1);
            tree->setCurrentItem(edit);
            f->DropOn(tree->topLevelItem(1)->child(0));
            tree->setCurrentItem(tree->topLevelItem(1));
            f->ExecuteAddButton();
            f->ExecuteAddGroup();
            tree->setCurrentItem(tree->topLevelItem(1));
            return int(mrOk);
        });
        QVERIFY(form->Run(file, QStringLiteral("BUTTONSCONFIG_SECTION"), changed, buttons));
        QCOMPARE(shown, QStringList({"Справочник", "  Добавить", "  Изменить", "Просмотр", "  Обновить", "Справочник",
                                     "  Позже"}));
        QVERIFY(changed);
        // The chosen group's buttons; its lines carry the new group's name.
        QCOMPARE(buttons, QStringList({" | Изменить | EDIT | DEFAULT | Inner.Edit | ",
                                       "F5 | Обновить | | | Inner.ReloadWindow | ", "|Новая кнопка"}));
        const QStringList expected{"Основные=Ins | Добавить | ADD |  | Inner.Add | ",
                                   "Просмотр= | Изменить | EDIT | DEFAULT | Inner.Edit | ",
                                   "Просмотр=F5 | Обновить | | | Inner.ReloadWindow | ", "Просмотр=|Новая кнопка",
                                   // the renamed group's name reaches its later lines too
                                   "Основные= | Позже | | | | "};
        QCOMPARE(form->StandardList(), expected);
        // Written under the upper-case class; the editor reads it with the class as it is.
        {
            const TKvIniFile ini(file);
            QCOMPARE(ini.ReadStrings(QStringLiteral("BUTTONSCONFIG_SECTION"), QStringLiteral("STANDARD_BUTTONS_TKVDBGRID")),
                     expected);
        }
        auto editor = fx.Editor(false);
        editor->LoadFromFile(file, QStringLiteral("BUTTONSCONFIG_SECTION"));
        QCOMPARE(editor->StandardButtons(), expected);

        // Esc and Yes: saved, false, changed; delete keeps the other lines' positions right.
        dialogs.ExpectModal(QStringLiteral("StandardButtonsConfigForm"), [&](QDialog* d) {
            auto* f = static_cast<TStandardButtonsConfigForm*>(d);
            auto* tree = KvChild<TKvStandardTree>(f, "TreeView");
            tree->setCurrentItem(tree->topLevelItem(0)->child(0));
            dialogs.ExpectMessage(QStringLiteral("Удалить кнопку 'Добавить'?"), mrYes);
            f->ExecuteDelete();
            tree->setCurrentItem(tree->topLevelItem(1)->child(2));
            dialogs.ExpectInput(QStringLiteral("Введите название кнопки"), QStringLiteral("Печать"));
            f->ChooseName();
            dialogs.ExpectMessage(QStringLiteral("Сохранить изменения?"), mrCancel);
            f->reject();
            dialogs.ExpectMessage(QStringLiteral("Сохранить изменения?"), mrYes);
            f->reject();
            return int(mrCancel);
        });
        QVERIFY(!form->Run(file, QStringLiteral("BUTTONSCONFIG_SECTION"), changed, buttons));
        QVERIFY(changed);
        QCOMPARE(form->StandardList(),
                 QStringList({"Просмотр= | Изменить | EDIT | DEFAULT | Inner.Edit | ",
                              "Просмотр=F5 | Обновить | | | Inner.ReloadWindow | ",
                              "Просмотр= | Печать |  |  |  | ", "Основные= | Позже | | | | "}));
        // Without a selection the group commands refuse.
        KvChild<TKvStandardTree>(form.get(), "TreeView")->setCurrentItem(nullptr);
        KV_EXPECT_THROW(form->ExecuteAddButton(), EKvException, QStringLiteral("Не выбрана группа для кнопки"));
        KV_EXPECT_THROW(form->ExecuteCopy(), EKvException, QStringLiteral("Выделите кнопку или группу"));
        KV_EXPECT_THROW(form->ExecutePaste(), EKvException, QStringLiteral("Не выбрана группа"));
        dialogs.VerifyAllUsed();
    }

    // Saving the sets of one class leaves the rest of the file as it was written, byte for byte:
    // the other classes' lines with their trailing blanks, a comment, the file's UTF-8 and its
    // line ends, no line added at its end; the class's own unchanged lines keep their bytes too.
    void standardSetsSaveKeepsTheOtherLines()
    {
        TEditorFixture fx;
        TTestDialogService dialogs;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("standard_buttons.ini"));
        const QByteArray former = QStringLiteral(
            "; наборы кнопок\n"
            "[BUTTONSCONFIG_SECTION]\n"
            "STANDARD_BUTTONS_TKVDBGRID_Lines=2\n"
            "STANDARD_BUTTONS_TKVDBGRID=\n"
            "STANDARD_BUTTONS_TKVDBGRID_Line_0=Справочник=Ins | Добавить | ADD |  | Inner.Add | \n"
            "STANDARD_BUTTONS_TKVDBGRID_Line_1=Справочник=Enter | Изменить | EDIT | DEFAULT | Inner.Edit | \n"
            "STANDARD_BUTTONS_TKVDBCHART_Lines=1\n"
            "STANDARD_BUTTONS_TKVDBCHART=\n"
            "STANDARD_BUTTONS_TKVDBCHART_Line_0=График=F5 | Обновить | REFRESH |  | Inner.ReloadWindow | \n"
            "[OTHER]\n"
            "KEY=value \n").toUtf8();
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(former);
        }
        TStandardButtonsConfigForm form;
        fx.Equip(form, TKvIniFile(file).ReadStrings(QStringLiteral("BUTTONSCONFIG_SECTION"),
                                                     QStringLiteral("STANDARD_BUTTONS_TKVDBGRID")));
        dialogs.ExpectModal(QStringLiteral("StandardButtonsConfigForm"), [&](QDialog* d) {
            auto* f = static_cast<TStandardButtonsConfigForm*>(d);
            auto* tree = KvChild<TKvStandardTree>(f, "TreeView");
            tree->setCurrentItem(tree->topLevelItem(0));
            f->ExecuteAddButton();
            return int(mrOk);
        });
        bool changed = false;
        QStringList buttons;
        form.Run(file, QStringLiteral("BUTTONSCONFIG_SECTION"), changed, buttons);
        dialogs.VerifyAllUsed();
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray written = in.readAll();
        QList<QByteArray> lines = written.split('\n');
        QList<QByteArray> formerLines = former.split('\n');
        // The class's list: its count changed and a line came after its two, which stand as they were.
        QCOMPARE(lines.size(), formerLines.size() + 1);
        QCOMPARE(lines.at(2), QByteArray("STANDARD_BUTTONS_TKVDBGRID_Lines=3"));
        QCOMPARE(lines.mid(3, 3), formerLines.mid(3, 3));
        QVERIFY2(lines.at(6).startsWith("STANDARD_BUTTONS_TKVDBGRID_Line_2="), lines.at(6).constData());
        lines.removeAt(6);
        lines.removeAt(2);
        formerLines.removeAt(2);
        QCOMPARE(lines, formerLines);
        QCOMPARE(TKvIniFile(file).ReadStrings(QStringLiteral("BUTTONSCONFIG_SECTION"), QStringLiteral("STANDARD_BUTTONS_TKVDBGRID")),
                 form.StandardList());
    }

    // A group's new name still being typed in its place when the sets' window is closed by its
    // close box and "Сохранить изменения?" is answered "Да": the name is saved with the sets.
    void standardSetsTakeTheGroupNameBeingTyped()
    {
        TEditorFixture fx;
        TTestDialogService dialogs;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("standard_buttons.ini"));
        TStandardButtonsConfigForm form;
        fx.Equip(form, {QStringLiteral("Группа= | Первая | | | | ")});
        bool typing = false;
        dialogs.ExpectModal(QStringLiteral("StandardButtonsConfigForm"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            (void)QTest::qWaitForWindowExposed(d);
            auto* tree = KvChild<TKvStandardTree>(d, "TreeView");
            tree->setFocus();
            // A click on the chosen group opens its name once the time of a double click is over.
            const QPoint at = tree->visualItemRect(tree->topLevelItem(0)).center();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
            typing = QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }, 5000);
            if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
                editor->selectAll();
                KvTypeText(editor, QStringLiteral("Основные"));
            }
            dialogs.ExpectMessage(QStringLiteral("Сохранить изменения?"), mrYes);
            d->close();
            return d->result();
        });
        bool changed = false;
        QStringList buttons;
        form.Run(file, QStringLiteral("BUTTONSCONFIG_SECTION"), changed, buttons);
        dialogs.VerifyAllUsed();
        QVERIFY(typing);
        const QStringList expected{"Основные= | Первая | | | | "};
        QCOMPARE(form.StandardList(), expected);
        const TKvIniFile ini(file);
        QCOMPARE(ini.ReadStrings(QStringLiteral("BUTTONSCONFIG_SECTION"), QStringLiteral("STANDARD_BUTTONS_TKVDBGRID")), expected);
    }

    // "Добавить кнопку" carries F2 as "Редактировать" does (both show it); the key runs
    // "Редактировать" where it is enabled and "Добавить кнопку" on a delimiter, which has no name
    // to edit.
    void standardSetsF2EditsOrAdds()
    {
        TEditorFixture fx;
        TTestDialogService dialogs;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("standard_buttons.ini"));
        TStandardButtonsConfigForm form;
        fx.Equip(form, {QStringLiteral("Группа= | Первая | | | | "), QStringLiteral("Группа= | - | | | | ")});
        QList<QKeySequence> keys;
        QStringList shown;
        QWidget* focused = nullptr;
        dialogs.ExpectModal(QStringLiteral("StandardButtonsConfigForm"), [&](QDialog* d) {
            auto* f = static_cast<TStandardButtonsConfigForm*>(d);
            d->show();
            QApplication::setActiveWindow(d);
            (void)QTest::qWaitForWindowExposed(d);
            for (const char* name : {"ActionEdit", "ActionAddButton"})
                keys << f->Action(QString::fromLatin1(name))->shortcut();
            auto* tree = KvChild<TKvStandardTree>(f, "TreeView");
            QTreeWidgetItem* group = tree->topLevelItem(0);
            tree->setFocus();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(group->child(0)).center());
            focused = QApplication::focusWidget();
            if (focused != tree)
                return int(mrAbort);
            dialogs.ExpectInput(QStringLiteral("Введите название кнопки"), QStringLiteral("Вторая"));
            QTest::keyClick(focused, Qt::Key_F2);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(group->child(1)).center());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            shown = TreeTexts(tree);
            QTest::mouseClick(KvChild<QPushButton>(f, "btnOk"), Qt::LeftButton);
            return d->result();
        });
        bool changed = false;
        QStringList buttons;
        const bool taken = form.Run(file, QStringLiteral("BUTTONSCONFIG_SECTION"), changed, buttons);
        QVERIFY(focused);
        QVERIFY(taken);
        dialogs.VerifyAllUsed();
        QCOMPARE(keys, QList<QKeySequence>({QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_F2)}));
        QCOMPARE(shown, QStringList({"Группа", "  Вторая", "  -", "  Новая кнопка"}));
        const QStringList expected{"Группа= | Вторая |  |  |  | ", "Группа= | - | | | | ", "Группа=|Новая кнопка"};
        QCOMPARE(form.StandardList(), expected);
        const TKvIniFile ini(file);
        QCOMPARE(ini.ReadStrings(QStringLiteral("BUTTONSCONFIG_SECTION"), QStringLiteral("STANDARD_BUTTONS_TKVDBGRID")), expected);
    }

    // The sets' dialog refuses a group name the file cannot hold ("✓") at once, naming the field,
    // and opens the name again; a file that cannot be written keeps the dialog open with every
    // edit at OK; once the file can be written, OK saves and the chosen button is inserted.
    void standardSetsKeepTheDialogWhenTheFileCannotTakeThem()
    {
        TEditorFixture fx;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("standard_buttons.ini"));
        {
            TKvIniFile ini(file);
            ini.WriteString(QStringLiteral("OTHER"), QStringLiteral("KEY"), QStringLiteral("value"));
            ini.UpdateFile();
        }
        TImmutableFile locked(file);
        if (!locked.Locked)
            QSKIP("chattr is not available");
        TStandardButtonsConfigForm form;
        fx.Equip(form, {QStringLiteral("Группа= | Первая | | | | ")});
        QString refusedName, refusedFile;
        bool openAfterRefusal = false;
        QStringList shownAfterRefusal;
        TRealDialogs real;
        real.Then([&](QWidget* d) {
            auto* f = static_cast<TStandardButtonsConfigForm*>(d);
            auto* tree = KvChild<TKvStandardTree>(f, "TreeView");
            QTreeWidgetItem* group = tree->topLevelItem(0);
            tree->setFocus();
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(group).center());
            QTest::keyClick(tree, Qt::Key_F2);
            QLineEdit* inPlace = nullptr;
            if (!QTest::qWaitFor([&] { return (inPlace = tree->viewport()->findChild<QLineEdit*>()) != nullptr; }))
                return;
            inPlace->selectAll();
            KvTypeText(inPlace, QStringLiteral("Группа ✓"));
            QTest::keyClick(inPlace, Qt::Key_Return);
            // Refused: told, then the name opens again for the user to type.
            QLineEdit* again = nullptr;
            if (!QTest::qWaitFor([&] {
                    again = qobject_cast<QLineEdit*>(tree->indexWidget(tree->currentIndex()));
                    return !refusedName.isEmpty() && again && again->text() == QStringLiteral("Группа ✓");
                }))
                return;
            again->selectAll();
            KvTypeText(again, QStringLiteral("Группа 2"));
            QTest::keyClick(again, Qt::Key_Return);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(group->child(0)).center());
            QTest::mouseClick(KvChild<QPushButton>(f, "btnOk"), Qt::LeftButton);
            openAfterRefusal = f->isVisible();
            shownAfterRefusal = TreeTexts(tree);
            locked.Release();
            QTest::mouseClick(KvChild<QPushButton>(f, "btnOk"), Qt::LeftButton);
        });
        real.Then(KvReadAndPress(refusedName, QStringLiteral("ОК")));
        real.Then(KvReadAndPress(refusedFile, QStringLiteral("OK")));
        bool changed = false;
        QStringList buttons;
        const bool taken = form.Run(file, QStringLiteral("BUTTONSCONFIG_SECTION"), changed, buttons);
        QVERIFY2(real.Done(), qPrintable(real.Report()));
        QVERIFY2(refusedName.contains(QStringLiteral("Поле «Название группы»: символ «✓»")), qPrintable(refusedName));
        QVERIFY2(refusedFile.contains(QStringLiteral("Не удалось записать файл настроек")), qPrintable(refusedFile));
        QVERIFY(openAfterRefusal);
        QCOMPARE(shownAfterRefusal, QStringList({"Группа 2", "  Первая"}));
        QVERIFY(taken);
        QCOMPARE(buttons, QStringList({QStringLiteral(" | Первая | | | | ")}));
        const TKvIniFile ini(file);
        QCOMPARE(ini.ReadStrings(QStringLiteral("BUTTONSCONFIG_SECTION"), QStringLiteral("STANDARD_BUTTONS_TKVDBGRID")),
                 QStringList({QStringLiteral("Группа 2= | Первая | | | | ")}));
        QCOMPARE(ini.ReadString(QStringLiteral("OTHER"), QStringLiteral("KEY"), QString()), QStringLiteral("value"));
    }

    // Esc on the sets asks "Сохранить изменения?" in the real message box; Enter takes its default, No:
    // the form closes and nothing is written.
    // Dragging in the standard sets by the mouse, then OK with nothing chosen: the file holds every
    // line, in the new order, a button moved into another group under that group's name.
    void standardSetsDragging_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("group");  // the target's group node
        QTest::addColumn<int>("target"); // the target's place in it, -1 for the group itself
        QTest::addColumn<QStringList>("lines");
        const QString add = QStringLiteral("Ins | Добавить | ADD |  | Inner.Add | ");
        const QString edit = QStringLiteral(" | Изменить | EDIT | DEFAULT | Inner.Edit | ");
        const QString refresh = QStringLiteral("F5 | Обновить | | | Inner.ReloadWindow | ");
        const QString later = QStringLiteral(" | Позже | | | | ");
        const QString a = QStringLiteral("Справочник="), b = QStringLiteral("Просмотр=");
        QTest::newRow("onto the next: swap") << "Добавить" << 0 << 1
                                             << QStringList{a + edit, a + add, b + refresh, a + later};
        QTest::newRow("onto another group's button") << "Изменить" << 1 << 0
                                                     << QStringList{a + add, b + edit, b + refresh, a + later};
        QTest::newRow("into a later group") << "Добавить" << 2 << 0
                                            << QStringList{a + edit, b + refresh, a + add, a + later};
        QTest::newRow("onto a group: refused") << "Обновить" << 0 << -1
                                               << QStringList{a + add, a + edit, b + refresh, a + later};
    }
    void standardSetsDragging()
    {
        if (!KvPlatformDrags())
            QSKIP("the platform carries no drags (run on Xvfb)");
        QFETCH(QString, button);
        QFETCH(int, group);
        QFETCH(int, target);
        QFETCH(QStringList, lines);
        TEditorFixture fx;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("standard_buttons.ini"));
        TTestDialogService dialogs;
        TStandardButtonsConfigForm form;
        fx.Equip(form, fx.Standard);
        dialogs.ExpectModal(QStringLiteral("StandardButtonsConfigForm"), [&](QDialog* d) {
            d->show();
            if (!QTest::qWaitForWindowExposed(d))
                return int(mrCancel);
            auto* tree = KvChild<TKvStandardTree>(d, "TreeView");
            QTreeWidgetItem* dragged = tree->findItems(button, Qt::MatchExactly | Qt::MatchRecursive).value(0);
            QTreeWidgetItem* onto = tree->topLevelItem(group);
            if (target >= 0)
                onto = onto->child(target);
            DragNode(tree, dragged, onto);
            tree->setCurrentItem(nullptr);
            return int(mrOk);
        });
        bool changed = false;
        QStringList buttons;
        QVERIFY(form.Run(file, QStringLiteral("BUTTONSCONFIG_SECTION"), changed, buttons));
        dialogs.VerifyAllUsed();
        const TKvIniFile ini(file);
        QCOMPARE(ini.ReadStrings(QStringLiteral("BUTTONSCONFIG_SECTION"), QStringLiteral("STANDARD_BUTTONS_TKVDBGRID")),
                 lines);
    }

    void standardSetsEnterOnTheQuestionDoesNotSave()
    {
        TEditorFixture fx;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("standard_buttons.ini"));
        TQtDialogService real;
        TDialogService* previous = InstalledDialogs();
        SetDialogs(&real);
        TStandardButtonsConfigForm form;
        fx.Equip(form, fx.Standard);
        QStringList asked;
        bool pressing = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                asked << box->windowTitle() + QStringLiteral(" | ") + box->text();
                if (asked.size() == 1) {
                    QTest::keyClick(box, Qt::Key_Return);
                    return;
                }
                // The first answer kept the form open: leave through "Нет" so the test ends.
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QStringLiteral("Нет"))
                        b->click();
            } else if (modal == &form && form.isVisible() && !pressing) {
                // Pressed from its own event: the question runs a loop of its own, and a timer does
                // not fire again while its own handler still runs.
                pressing = true;
                QTimer::singleShot(0, &form, [&] {
                    QTest::keyClick(&form, Qt::Key_Escape);
                    pressing = false;
                });
            }
        });
        answer.start(20);
        bool changed = true;
        QStringList buttons;
        const bool result = form.Run(file, QStringLiteral("BUTTONSCONFIG_SECTION"), changed, buttons);
        answer.stop();
        SetDialogs(previous);
        QCOMPARE(asked, QStringList({"Запрос | Сохранить изменения?"}));
        QVERIFY(!result);
        QVERIFY(!changed);
        QVERIFY(!QFile::exists(file));
    }

    // A button of type "HIDE" is drawn grey, and silver (0xC0C0C0) while selected.
    void standardSetsDrawHiddenButtons()
    {
        TEditorFixture fx;
        TTestDialogService dialogs;
        TStandardButtonsConfigForm form;
        fx.Equip(form, {QStringLiteral("Группа= | Скрытая | | HIDE | | "), QStringLiteral("Группа= | Видимая | | | | ")});
        const auto count = [](const QImage& AImage, const QRect& ARow, QRgb AColor) {
            int n = 0;
            for (int y = ARow.top(); y <= ARow.bottom(); ++y)
                for (int x = ARow.left(); x <= ARow.right(); ++x)
                    n += (AImage.pixel(x, y) & 0xFFFFFF) == (AColor & 0xFFFFFF);
            return n;
        };
        const QRgb grey = qRgb(0x80, 0x80, 0x80);
        const QRgb silver = qRgb(0xC0, 0xC0, 0xC0);
        QList<int> hidden;
        QList<int> shown;
        const std::unique_ptr<QStyle> flat(QStyleFactory::create(QStringLiteral("Windows")));
        QVERIFY(flat);
        dialogs.ExpectModal(QStringLiteral("StandardButtonsConfigForm"), [&](QDialog* d) {
            d->show();
            if (!QTest::qWaitForWindowExposed(d))
                return int(mrCancel);
            auto* tree = KvChild<TKvStandardTree>(d, "TreeView");
            // Without smoothing, and over a flat selection, every pixel of a letter has the text's own colour.
            QFont font = tree->font();
            font.setStyleStrategy(QFont::NoAntialias);
            tree->setFont(font);
            tree->setStyle(flat.get());
            const QRect hiddenRow = tree->visualItemRect(tree->topLevelItem(0)->child(0));
            const QRect shownRow = tree->visualItemRect(tree->topLevelItem(0)->child(1));
            QImage image = tree->viewport()->grab().toImage();
            hidden << count(image, hiddenRow, grey) << count(image, hiddenRow, silver);
            shown << count(image, shownRow, grey) << count(image, shownRow, silver);
            tree->setCurrentItem(tree->topLevelItem(0)->child(0));
            image = tree->viewport()->grab().toImage();
            hidden << count(image, hiddenRow, grey) << count(image, hiddenRow, silver);
            tree->setCurrentItem(tree->topLevelItem(0)->child(1));
            image = tree->viewport()->grab().toImage();
            shown << count(image, shownRow, grey) << count(image, shownRow, silver);
            return int(mrOk);
        });
        bool changed = false;
        QStringList buttons;
        QTemporaryDir dir;
        form.Run(dir.filePath(QStringLiteral("standard_buttons.ini")), QStringLiteral("BUTTONSCONFIG_SECTION"), changed,
                 buttons);
        QCOMPARE(hidden.size(), 4);
        QVERIFY2(hidden.at(0) > 0 && hidden.at(1) == 0, "grey, not silver, when not selected");
        QVERIFY2(hidden.at(2) == 0 && hidden.at(3) > 0, "silver, not grey, while selected");
        QVERIFY2(shown.at(0) == 0 && shown.at(1) == 0 && shown.at(2) == 0 && shown.at(3) == 0, "others keep their colours");
    }

    void standardSetsIntoTheEditor()
    {
        // "Добавить группу" of the editor: the chosen group goes after the selection.
        TEditorFixture fx;
        auto editor = fx.Editor();
        TTestDialogService dialogs;
        QTemporaryDir dir;
        editor->LoadFromFile(dir.filePath(QStringLiteral("none.ini")), QStringLiteral("BUTTONSCONFIG_SECTION"));
        editor->SetStandardButtons(fx.Standard);
        editor->MainTree()->setCurrentItem(Node(editor.get(), 0));
        dialogs.ExpectModal(QStringLiteral("StandardButtonsConfigForm"), [](QDialog* d) {
            auto* tree = KvChild<TKvStandardTree>(d, "TreeView");
            tree->setCurrentItem(tree->topLevelItem(1));
            return int(mrOk);
        });
        editor->ExecuteAddStandardButtons();
        QCOMPARE(TreeTexts(editor->MainTree()), QStringList({"Добавить", "Обновить", "Изменить", "-", "Скрытая"}));
        QCOMPARE(editor->Description(Node(editor.get(), 1))->Shortcut, QStringLiteral("F5"));
        QCOMPARE(editor->Description(Node(editor.get(), 1))->RunProcedure, QStringLiteral("Inner.ReloadWindow"));
        QVERIFY(editor->Changed());
        dialogs.VerifyAllUsed();
    }
};

QTEST_MAIN(TestButtonsConfig)
#include "tst_buttonsconfig.moc"
