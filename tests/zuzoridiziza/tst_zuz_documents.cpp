// The documentation program's profiles, its system and roles documents (written and read back),
// a stopped document run and the information window.
#include "ZuzFixture.h"
#include "Cp1251Refusal.h"
#include "foundation/controls/KvCp1251Field.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/ui/KvApplication.h"

#include "Common/CommonProcedures.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurityAdapter.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/platform/Paths.h"
#include "foundation/KvPasswordHash.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "framework/core/Exception.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestShell.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/QtDialogService.h"
#include "framework/db/ClientDataSet.h"
#include "framework/text/Cp1251.h"
#include "reports/KvDBGrid.h"
#include "zuzoridiziza/Info.h"
#include "zuzoridiziza/MetaDataTree.h"
#include "zuzoridiziza/ProfileListEdit.h"
#include "zuzoridiziza/Profiles.h"

#include <QAction>
#include <QApplication>
#include <QMap>
#include <QMenu>
#include <functional>
#include <optional>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QStyleHints>
#include <QWheelEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QScrollBar>
#include "reports/KvDBGrid.h"
#include <QtTest>

#include <sys/stat.h>

namespace {
// The text of an RTF file: its \'hh letters decoded from code page 1251, control words left.
QString RtfText(const QString& AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray raw = f.readAll();
    QByteArray bytes;
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == '\'') {
            bytes.append(char(raw.mid(i + 2, 2).toInt(nullptr, 16)));
            i += 3;
        } else {
            bytes.append(raw[i]);
        }
    }
    return TCp1251::Decode(bytes);
}

// The part of a text from the last AFrom (a section heading comes after the contents that name
// it) to the next ATo.
QString Between(const QString& AText, const QString& AFrom, const QString& ATo)
{
    const int from = AText.lastIndexOf(AFrom);
    const int to = AText.indexOf(ATo, from + 1);
    return from < 0 ? QString() : AText.mid(from, to < 0 ? -1 : to - from);
}

// The header cells of an RTF file's tables (the shaded ones) as "ALIGNMENT TEXT": "qc Имя".
QStringList HeaderCells(const QString& AText)
{
    static const QRegularExpression cell(
        QStringLiteral("\\\\pard\\\\intbl\\\\cbpat\\d+[^ ]*\\\\highlight0\\\\(q[lcrj]) ([^\\\\]*)"));
    QStringList cells;
    for (auto it = cell.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        cells << m.captured(1) + QLatin1Char(' ') + m.captured(2);
    }
    return cells;
}

// The roles fixture: a grid window and a master-detail window, users and roles.
void WriteRolesFolder(TConfigFolderBuilder& ACfg)
{
    WriteMenu(ACfg, {{"Справочники", "Клиенты", "GridWindow", "a.ini", 1},
                        {"Документы", "Заказы", "MasterDetailWindow", "b.ini", 2},
                        {"Документы", "Потерянное", "GridWindow", "lost.ini", 3}});
    TConfigFile& a = ACfg.File("parameters/a.ini");
    ZuzWriteButtons(a, "BUTTONS",
                    {{"Добавить", "Inner.Add", 1, "", "ADD"}, {"Фильтр", "Inner.Filter", 2}, {"Печатать", "Inner.Print", 3},
                     {"-", "", 4}});
    ZuzWriteSource(a, "DATASOURCE", {"ID|Код|"});
    TConfigFile& b = ACfg.File("parameters/b.ini");
    ZuzWriteButtons(b, "BUTTONS", {{"Открыть", "Inner.Edit", 1}});
    // Each grid numbers its buttons from 1: the detail's "Строка" has the code of the master's "Открыть".
    ZuzWriteButtons(b, "BUTTONS_FOR_DETAIL", {{"Строка", "Inner.Add", 1}});
    ZuzWriteSource(b, "DATASOURCE", {"ID|Код|"});
    ZuzWriteSource(b, "DELTASOURCE", {"ORDER_ID|Заказ|"});
}

void FillRoles(TKvUlvoSecurityAdapter* s)
{
    const int alpha = s->AddUser("alpha", true, KvPasswordHash::Hash("secret-word"));
    const int beta = s->AddUser("beta", false, QString());
    const int gamma = s->AddUser("gamma", true, QString());
    const int manager = s->AddRole("Менеджер");
    const int guest = s->AddRole("Гость");
    s->GrantRoleToUser(manager, alpha);
    s->GrantRoleToUser(guest, alpha);
    s->GrantRoleToUser(manager, beta);
    s->GrantRoleToUser(guest, gamma);
    for (int button : {1, 2, 3})
        s->GrantButtonUsageToRoleByName(1, button, "Менеджер");
    s->GrantWindowUsageToRoleByName(1, "Менеджер");
    s->GrantWindowUsageToRoleByName(2, "Менеджер");
    // The store keeps a detail grid's button as the runtime's button editor grants it: its code
    // plus the detail base.
    s->GrantButtonUsageToRoleByName(2, 1, "Менеджер");
    s->GrantButtonUsageToRoleByName(2, KvStoredButtonCode(1, true), "Менеджер");
    s->GrantWindowUsageToRoleByName(3, "Менеджер");
    s->GrantButtonUsageToRoleByName(3, 1, "Менеджер");
    s->GrantWindowUsageToRoleByName(1, "Гость");
    s->GrantButtonUsageToRoleByName(1, 1, "Гость");
    // The guest has the master's "Открыть" of the orders, not the detail's "Строка".
    s->GrantWindowUsageToRoleByName(2, "Гость");
    s->GrantButtonUsageToRoleByName(2, 1, "Гость");
}

// The texts the main window's status bar shows while a document is written (read at every stop
// check of the run, which lets the window's events through).
struct TProgressWatch {
    explicit TProgressWatch(TfrmMetaDataTree* AForm)
    {
        auto* bar = qobject_cast<TKvStatusBarProgress*>(AForm->statusBar());
        Timer.setInterval(0);
        QObject::connect(&Timer, &QTimer::timeout, &Timer, [this, bar] {
            const QString caption = bar ? bar->FProgressCaptionPanel->text() : QString();
            if (!caption.isEmpty() && !Captions.contains(caption))
                Captions << caption;
        });
        Timer.start();
    }
    QTimer Timer;
    QStringList Captions;
};

// Answers the print dialog with OK on the profile it shows first, and then the file dialog with
// AFile where one is given.
void ExpectPrintDialog(TTestDialogService& ADialogs, const QString& AFile = QString())
{
    ADialogs.ExpectModal("frmProfileListEdit", [](QDialog* d) {
        auto* f = static_cast<TfrmProfileListEdit*>(d);
        KvChild<QPushButton>(KvChild<TKvComPanel>(f, "ComPanel"), "btnOk")->click();
        return int(QDialog::Accepted);
    });
    if (!AFile.isEmpty())
        ADialogs.ExpectFile(AFile);
}

// The user at the program's real modal windows while a command of the main window runs: each
// window whose object name (or class name) has an answer gets it once, when it has the keyboard.
struct TModalUser {
    using TAnswer = std::function<void(QWidget*)>;
    QMap<QString, TAnswer> Answers;
    QStringList Answered;
    QTimer Timer;
    TDialogService* Previous = InstalledDialogs();
    TQtDialogService Service;

    TModalUser()
    {
        SetDialogs(&Service);
        Timer.setInterval(20);
        QObject::connect(&Timer, &QTimer::timeout, &Timer, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && !QApplication::activeWindow())
                modal->activateWindow();
            QWidget* focus = QApplication::focusWidget();
            if (!modal || !focus || focus->window() != modal || modal->property("answered").toBool())
                return;
            QString name = modal->objectName();
            if (!Answers.contains(name))
                name = QString::fromLatin1(modal->metaObject()->className());
            if (!Answers.contains(name))
                return;
            modal->setProperty("answered", true);
            Answered << name;
            Answers.value(name)(modal);
        });
        Timer.start();
    }
    ~TModalUser()
    {
        Timer.stop();
        SetDialogs(Previous);
    }
    TModalUser(const TModalUser&) = delete;
    TModalUser& operator=(const TModalUser&) = delete;
};

// Chooses AItem of the main window's menu AMenu as a user does: a click on the menu's title,
// then Down until the item is lit, then Enter (the command runs before this returns).
bool ChooseFromMenu(TfrmMetaDataTree* AForm, const QString& AMenu, const QString& AItem)
{
    QMenuBar* bar = AForm->menuBar();
    QAction* title = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == AMenu)
            title = a;
    if (!title)
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu && !QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }))
        return false;
    for (int i = 0; i < menu->actions().size() && (!menu->activeAction() || menu->activeAction()->text() != AItem); ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    if (!menu->activeAction() || menu->activeAction()->text() != AItem)
        return false;
    QTest::keyClick(menu, Qt::Key_Return);
    return true;
}

// Selects a node of the main window's tree by a click on its text.
bool ClickNode(TfrmMetaDataTree* AForm, QTreeWidgetItem* AItem)
{
    QTreeWidget* tree = ZuzTree(AForm);
    if (!AItem)
        return false;
    tree->scrollToItem(AItem);
    QCoreApplication::processEvents();
    const QRect row = tree->visualItemRect(AItem);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()),
                      QGuiApplication::styleHints()->mouseDoubleClickInterval() + 10);
    return tree->currentItem() == AItem;
}

// The rows a grid of the main window shows, each as its cells joined by "|".
QStringList ShownRows(TfrmMetaDataTree* AForm, const char* AGrid)
{
    QAbstractItemModel* m = KvChild<TKvDBGrid>(AForm, AGrid)->DBGrid->model();
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// A store of many users and roles: "user01".."user43", "Роль 01".."Роль 30"; a user holds every
// role whose number gives the user's number's remainder by 3.
void FillManyUsers(TKvUlvoSecurityAdapter* s)
{
    QList<int> users;
    for (int u = 1; u <= 43; ++u)
        users << s->AddUser(QStringLiteral("user%1").arg(u, 2, 10, QLatin1Char('0')), true, QString());
    for (int r = 1; r <= 30; ++r) {
        const int role = s->AddRole(QStringLiteral("Роль %1").arg(r, 2, 10, QLatin1Char('0')));
        for (int u = 1; u <= 43; ++u)
            if (u % 3 == r % 3)
                s->GrantRoleToUser(role, users.at(u - 1));
    }
}
// The window over the roles folder with more users and roles than it holds, shown on the
// screen; null when it is not shown.
TfrmMetaDataTree* ShowManyUsers(TZuzWindow& AWindow)
{
    WriteRolesFolder(*AWindow.Cfg);
    TfrmMetaDataTree* form = AWindow.Load(FillManyUsers);
    form->show();
    return QTest::qWaitForWindowExposed(form) ? form : nullptr;
}

// The profile editor over AList, made ready and shown as the active window; false when it does
// not become active.
bool ShowProfileEditor(TfrmProfileListEdit& AEditor, TProfileList& AList)
{
    AEditor.SetProfileList(&AList);
    AEditor.PrepareForm();
    AEditor.show();
    AEditor.activateWindow();
    return QTest::qWaitForWindowActive(&AEditor);
}

} // namespace

// The information window's size: 825 x 519, on a screen too small for it as much as its frame
// leaves.
QSize ZuzInfoSize()
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    return QSize(825, 519).boundedTo(QSize(room.width() - 8, room.height() - 60));
}

class TestZuzDocuments : public QObject {
    Q_OBJECT

private slots:
    void profileFileRoundTrip()
    {
        TTestFolders folders;
        const QString file = folders.Root() + "zuzoridiziza.ini";
        TProfileList list;
        list.LoadFromFile(file, "PROFILES", 31, 12);
        QCOMPARE(list.Count(), 1);
        TProfile* d = list.Items(0);
        QCOMPARE(d->Name, KvDefaultProfileName);
        QCOMPARE(d->SysItems.size(), 30);
        QCOMPARE(d->SysItems.first(), QStringLiteral("1"));
        QCOMPARE(d->SysItems.last(), QStringLiteral("30"));
        QCOMPARE(d->RoleItems.size(), 11);
        QCOMPARE(d->ExcButtons.size(), 38);
        QCOMPARE(d->FileSystem, QStringLiteral("Документация по системе"));
        QVERIFY(d->PrintImages);
        QCOMPARE(QList<int>({d->MarginLeft, d->MarginRight, d->MarginTop, d->MarginBottom}), QList<int>({1300, 500, 500, 500}));

        TProfile* first = list.AddProfile("Полный");
        first->FileSystem = "/tmp/сис тема.rtf";
        first->SysItems = QStringList({"1", "7"});
        first->ExcButtons = QStringList({"Белый фон", "С пробелом внутри"});
        first->MarginLeft = 900;
        TProfile* second = list.AddProfile("Краткий");
        second->PrintImages = false;
        // A section the profiles do not use, with comments and blanks: it stays byte for byte.
        const QByteArray other =
            TCp1251::Encode(QStringLiteral("; заметка\r\n[OTHER]\r\n; не трогать\r\nKEEP = да \r\n\r\n"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(other);
        }
        list.SaveToFile(file, "PROFILES");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray saved = f.readAll();
            QVERIFY2(saved.startsWith(other), saved.constData());
        }
        {
            TKvIniFile ini(file);
            QCOMPARE(ini.ReadInteger("PROFILES", "COUNT", -1), 2);
            QCOMPARE(ini.ReadString("PROFILES_0", "NAME", ""), QStringLiteral("Полный"));
            QCOMPARE(ini.ReadString("PROFILES_1", "NAME", ""), QStringLiteral("Краткий"));
            QCOMPARE(ini.ReadString("PROFILES_1", "PRINT_IMAGES", ""), QStringLiteral("0"));
            QCOMPARE(ini.ReadString("PROFILES_0", "SYS_ITEMS_Lines", ""), QStringLiteral("2"));
            QCOMPARE(ini.ReadString("OTHER", "KEEP", ""), QStringLiteral("да"));
            QVERIFY(!ini.SectionExists("PROFILES_2"));
        }
        TProfileList back;
        back.LoadFromFile(file, "PROFILES", 31, 12);
        QCOMPARE(back.Count(), 3);
        QCOMPARE(back.Items(0)->Name, KvDefaultProfileName);
        QCOMPARE(back.Items(1)->FileSystem, first->FileSystem);
        QCOMPARE(back.Items(1)->SysItems, first->SysItems);
        QCOMPARE(back.Items(1)->ExcButtons, first->ExcButtons);
        QCOMPARE(back.Items(1)->MarginLeft, 900);
        QVERIFY(!back.Items(2)->PrintImages);
        QVERIFY(back.Exists("краткий"));
        // Missing keys take their defaults.
        {
            TKvIniFile ini(file);
            ini.WriteInteger("PROFILES", "COUNT", 3);
            ini.WriteString("PROFILES_2", "X", "1");
        }
        back.LoadFromFile(file, "PROFILES", 31, 12);
        TProfile* bare = back.Items(3);
        QCOMPARE(bare->Name, QStringLiteral("noname"));
        QVERIFY(bare->FileRoles.endsWith("Документация по ролям"));
        QVERIFY(bare->FileRoles.size() > QStringLiteral("Документация по ролям").size());
        QCOMPARE(bare->MarginLeft, 1300);
        QVERIFY(bare->PrintImages);
        QVERIFY(bare->SysItems.isEmpty());
    }

    void exclusionFilter()
    {
        TProfile p;
        QCOMPARE(TfrmProfileListEdit::BuildExcludeFilter(&p), QString());
        p.SetDefaults(31, 12);
        const QString filter = TfrmProfileListEdit::BuildExcludeFilter(&p);
        QVERIFY(filter.startsWith("Caption<>'Белый фон' AND Caption<>'В конец'"));
        QVERIFY(filter.endsWith("Caption<>'Экспорт в MS Word'"));
        QCOMPARE(filter.count("Caption<>"), 38);
    }

    void profileEditor()
    {
        // The programs' icon theme, as they start.
        InstallIconTheme();
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        TProfileList list;
        TfrmProfileListEdit editor(form);
        editor.SetProfileList(&list);
        QCOMPARE(editor.windowTitle(), QStringLiteral("Security."));
        // The profile's and the trees' commands are pictures with their captions as hints, so the
        // form keeps its own width, 489, unless its page tabs need more.
        for (QToolBar* bar : editor.findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (!a->isSeparator()) {
                    QVERIFY2(!a->icon().isNull(), qPrintable(a->text()));
                    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                    QVERIFY(button);
                    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
                    QVERIFY(!button->toolTip().isEmpty());
                }
        const int tabs = KvChild<QTabWidget>(&editor, "pgcProfile")->tabBar()->sizeHint().width() + 24;
        QCOMPARE(editor.size(), QSize(std::max(489, tabs), 496));
        QCOMPARE(editor.SystemNodeCount(), 31);
        QCOMPARE(editor.RolesNodeCount(), 12);
        list.LoadFromFile(w.Folders.Root() + "p.ini", "PROFILES", 31, 12);
        editor.PrepareForm();
        // The button filter: every caption once, sorted, the default profile's exclusions marked.
        QStringList captions;
        for (QTreeWidgetItem* n : TfrmProfileListEdit::TreeNodes(KvChild<QTreeWidget>(&editor, "trvButtons")))
            captions << n->text(0) + (TfrmProfileListEdit::NodeState(n) ? "-" : "+");
        QCOMPARE(captions, QStringList({"Добавить+", "Открыть+", "Печатать+", "Строка+", "Фильтр-"}));
        // The default profile is read-only.
        QCOMPARE(editor.CurrentProfile()->Name, KvDefaultProfileName);
        QVERIFY(!KvChild<QAction>(&editor, "actEditProfile")->isEnabled());
        QVERIFY(!KvChild<QAction>(&editor, "actDelProfile")->isEnabled());
        QVERIFY(!KvChild<QPushButton>(&editor, "btnSetDefaultTunes")->isEnabled());
        QVERIFY(KvChild<QAction>(&editor, "actAddProfile")->isEnabled());
        // A name that differs only in letter case is refused; a new profile starts as stated.
        {
            TTestDialogService dialogs;
            dialogs.ExpectInput("Имя профиля", "  ")
                .ExpectMessage("Имя не задано.")
                .ExpectInput("Имя профиля", "<по умолчанию>")
                .ExpectMessage("Уже есть профиль с именем <по умолчанию>")
                .ExpectInput("Имя профиля", "Мой");
            KvChild<QAction>(&editor, "actAddProfile")->trigger();
        }
        QCOMPARE(editor.CurrentProfile()->Name, QStringLiteral("Мой"));
        QVERIFY(KvChild<QAction>(&editor, "actDelProfile")->isEnabled());
        KvChild<QLineEdit>(&editor, "edtMarginLeft")->clear();
        KvChild<QLineEdit>(&editor, "edtMarginTop")->clear();
        editor.KvComPanel1OkClick();
        TProfile* mine = list.FindByName("мой");
        QCOMPARE(mine->MarginLeft, 1300);
        QCOMPARE(mine->MarginTop, 500);
        QVERIFY(!mine->PrintImages);
        QVERIFY(mine->ExcButtons.isEmpty());
        QCOMPARE(mine->SysItems.size(), 30);
        QVERIFY(mine->FileSystem.endsWith("/Документация по системе"));
        // Excluding a section in the tree reaches the profile when the form is stored.
        auto* systemTree = KvChild<QTreeWidget>(&editor, "trvSystem");
        systemTree->setCurrentItem(TfrmProfileListEdit::NodeByNumber(systemTree, 28));
        editor.ToggleSelected(systemTree);
        editor.StoreProfile();
        QVERIFY(!mine->SysItems.contains("28"));
        // Cancel on the delete question changes nothing; OK deletes and shows the first entry.
        {
            TTestDialogService dialogs;
            dialogs.ExpectMessage("Удалить профиль?", mrCancel);
            KvChild<QAction>(&editor, "actDelProfile")->trigger();
        }
        QCOMPARE(KvChild<QComboBox>(&editor, "cbxProfiles")->currentText(), QStringLiteral("Мой"));
        QCOMPARE(list.Count(), 2);
        {
            TTestDialogService dialogs;
            dialogs.ExpectMessage("Удалить профиль?", mrOk);
            KvChild<QAction>(&editor, "actDelProfile")->trigger();
        }
        QCOMPARE(KvChild<QComboBox>(&editor, "cbxProfiles")->currentIndex(), 0);
        QCOMPARE(editor.CurrentProfile()->Name, KvDefaultProfileName);
        QCOMPARE(list.Count(), 1);
    }

    // The trees under the mouse and the keys: a plain click leaves one node selected, a right
    // click or a click with Ctrl keeps the selection for the pop-up menu; F7 opens every node and
    // F8 closes all but the root. The default profile shows its edits grey.
    void profileEditorTreesUnderTheMouse()
    {
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        TProfileList list;
        list.LoadFromFile(QString(), "PROFILES", 31, 12);
        TfrmProfileListEdit editor(form);
        QVERIFY(ShowProfileEditor(editor, list));
        const QColor face = editor.palette().color(QPalette::Button);
        for (const char* name : {"edtMarginTop", "edtMarginLeft", "edtMarginRight", "edtMarginBottom"})
            QCOMPARE(KvChild<QLineEdit>(&editor, name)->palette().color(QPalette::Active, QPalette::Base), face);
        for (const char* name : {"edtFileSystem", "edtFileRoles"})
            QCOMPARE(KvChild<TKvComboEdit>(&editor, name)->Edit()->palette().color(QPalette::Active, QPalette::Base),
                     face);
        {
            TTestDialogService dialogs;
            dialogs.ExpectInput("Имя профиля", "Свой");
            KvChild<QAction>(&editor, "actAddProfile")->trigger();
        }
        QVERIFY(KvChild<QLineEdit>(&editor, "edtMarginTop")->palette().color(QPalette::Active, QPalette::Base) != face);

        auto* tabs = KvChild<QTabWidget>(&editor, "pgcProfile");
        auto* tree = KvChild<QTreeWidget>(&editor, "trvSystem");
        tabs->setCurrentWidget(tree->parentWidget());
        tree->setFocus();
        QTRY_VERIFY(tree->hasFocus());
        QTest::keyClick(tree, Qt::Key_F7);
        for (QTreeWidgetItem* n : TfrmProfileListEdit::TreeNodes(tree))
            QVERIFY(n->childCount() == 0 || n->isExpanded());
        QTest::keyClick(tree, Qt::Key_F8);
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        QVERIFY(!TfrmProfileListEdit::NodeByNumber(tree, 1)->isExpanded());
        auto pointOf = [tree](int ANumber) {
            return tree->visualItemRect(TfrmProfileListEdit::NodeByNumber(tree, ANumber)).center();
        };
        auto selected = [tree] {
            QList<int> numbers;
            const QList<QTreeWidgetItem*> nodes = TfrmProfileListEdit::TreeNodes(tree);
            for (int i = 0; i < nodes.size(); ++i)
                if (nodes[i]->isSelected())
                    numbers << i;
            return numbers;
        };
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, pointOf(1));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf(6));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf(7));
        QCOMPARE(selected(), QList<int>({1, 6, 7}));
        for (int number : {6, 15}) {
            QTest::mousePress(tree->viewport(), Qt::RightButton, {}, pointOf(number));
            QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, pointOf(number));
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            QCOMPARE(selected(), QList<int>({1, 6, 7}));
        }
        // The pop-up menu's commands act on the selection, not on the node last pressed with the
        // right button: "Включить/выключить" switches the selected node (the one last clicked),
        // "Выключить выделенные" every selected node.
        auto state = [tree](int ANumber) {
            return TfrmProfileListEdit::NodeState(TfrmProfileListEdit::NodeByNumber(tree, ANumber));
        };
        QMap<int, int> before;
        for (int number : {1, 6, 7, 15})
            before[number] = state(number);
        auto* menu = KvChild<QMenu>(tree, "trvSystemMenu");
        QAction* toggle = menu->actions().at(0);
        QCOMPARE(toggle->text(), QStringLiteral("Включить/выключить"));
        QTest::mousePress(tree->viewport(), Qt::RightButton, {}, pointOf(15));
        // The window system follows a right press with the pop-up request.
        QContextMenuEvent request(QContextMenuEvent::Mouse, pointOf(15), tree->viewport()->mapToGlobal(pointOf(15)));
        QApplication::sendEvent(tree->viewport(), &request);
        QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, pointOf(15));
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(toggle).center());
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(state(7), 1 - before[7]);
        for (int number : {1, 6, 15})
            QCOMPARE(state(number), before[number]);
        QCOMPARE(selected(), QList<int>({1, 6, 7}));
        // Space the same, with the keyboard on the selected node.
        tree->setFocus();
        QTRY_VERIFY(tree->hasFocus());
        QTest::keyClick(tree, Qt::Key_Space);
        for (int number : {1, 6, 7, 15})
            QCOMPARE(state(number), before[number]);
        KvChild<QMenu>(tree, "trvSystemMenu")->actions().at(2)->trigger();
        for (int number : {1, 6, 7})
            QCOMPARE(TfrmProfileListEdit::NodeState(TfrmProfileListEdit::NodeByNumber(tree, number)), 1);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, pointOf(6));
        QCOMPARE(selected(), QList<int>({6}));
        // A double click toggles the node.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, pointOf(6));
        QCOMPARE(TfrmProfileListEdit::NodeState(TfrmProfileListEdit::NodeByNumber(tree, 6)), 0);
    }

    // A click on a node, on its state picture as on its text, selects it and switches nothing; a
    // double click switches it, as Space does the selected node; the root, which has no state,
    // stays as it is.
    void profileEditorClickSelectsDoubleClickSwitches_data()
    {
        QTest::addColumn<QString>("treeName");
        QTest::newRow("system") << QStringLiteral("trvSystem");
        QTest::newRow("roles") << QStringLiteral("trvRoles");
    }
    void profileEditorClickSelectsDoubleClickSwitches()
    {
        QFETCH(QString, treeName);
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        TProfileList list;
        list.LoadFromFile(QString(), "PROFILES", 31, 12);
        TfrmProfileListEdit editor(form);
        QVERIFY(ShowProfileEditor(editor, list));
        {
            TTestDialogService dialogs;
            dialogs.ExpectInput("Имя профиля", "Свой");
            KvChild<QAction>(&editor, "actAddProfile")->trigger();
        }
        auto* tree = KvChild<QTreeWidget>(&editor, qPrintable(treeName));
        KvChild<QTabWidget>(&editor, "pgcProfile")->setCurrentWidget(tree->parentWidget());
        tree->setFocus();
        QTRY_VERIFY(tree->hasFocus());
        QTest::keyClick(tree, Qt::Key_F7);
        // The state picture in front of the node's text.
        const int picture = tree->iconSize().isValid() ? tree->iconSize().width()
                                                       : tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
        const auto boxOf = [&](QTreeWidgetItem* ANode) {
            const QRect r = tree->visualItemRect(ANode);
            return QPoint(r.left() + 3 + picture / 2, r.center().y());
        };
        const auto textOf = [&](QTreeWidgetItem* ANode) {
            const QRect r = tree->visualItemRect(ANode);
            return QPoint(r.left() + picture + 20, r.center().y());
        };
        QTreeWidgetItem* node = TfrmProfileListEdit::NodeByNumber(tree, 2);
        QTreeWidgetItem* other = TfrmProfileListEdit::NodeByNumber(tree, 3);
        const int before = TfrmProfileListEdit::NodeState(node);
        QVERIFY(before >= 0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, boxOf(node));
        QCOMPARE(TfrmProfileListEdit::NodeState(node), before);
        QCOMPARE(tree->currentItem(), node);
        QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem*>{node});
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, boxOf(node));
        QCOMPARE(TfrmProfileListEdit::NodeState(node), 1 - before);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, textOf(node));
        QCOMPARE(TfrmProfileListEdit::NodeState(node), before);
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(TfrmProfileListEdit::NodeState(node), 1 - before);
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(TfrmProfileListEdit::NodeState(node), before);
        // The text selects; Space then acts on the node selected.
        const int otherBefore = TfrmProfileListEdit::NodeState(other);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, textOf(other));
        QCOMPARE(tree->currentItem(), other);
        QCOMPARE(TfrmProfileListEdit::NodeState(other), otherBefore);
        QCOMPARE(TfrmProfileListEdit::NodeState(node), before);
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(TfrmProfileListEdit::NodeState(other), 1 - otherBefore);
        // The root has no state.
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, textOf(root));
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(TfrmProfileListEdit::NodeState(root), -1);
    }

    // The editor as its user meets it: F12 on a section tree opens the document settings, which the
    // editor's OK writes to the profile file, F5 asks for the document, the trees have their pop-up menus (the
    // two keyed commands are not shown there), the file edits choose their file, and a new
    // profile takes its sorted place in the chooser.
    void profileEditorKeysAndMenus()
    {
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        QVERIFY(!form->ProfileFileName().isEmpty());
        // The profile file of this window's user starts afresh, in a folder that exists.
        QFile::remove(form->ProfileFileName());
        QVERIFY(QDir().mkpath(QFileInfo(form->ProfileFileName()).absolutePath()));
        TProfileList list;
        list.LoadFromFile(form->ProfileFileName(), "PROFILES", 31, 12);
        TfrmProfileListEdit editor(form);
        QVERIFY(ShowProfileEditor(editor, list));
        auto* tabs = KvChild<QTabWidget>(&editor, "pgcProfile");
        struct TKeyCase {
            const char* Tree;
            const char* Section;
            const char* Question;
        };
        for (const TKeyCase& c : {TKeyCase{"trvSystem", "DOC__SYSTEM", "Подготовить документацию по системе?"},
                                  TKeyCase{"trvRoles", "DOC__ROLES", "Подготовить документацию по ролям?"}}) {
            auto* tree = KvChild<QTreeWidget>(&editor, c.Tree);
            tabs->setCurrentWidget(tree->parentWidget());
            tree->setFocus();
            QTRY_VERIFY(tree->hasFocus());
            {
                TTestDialogService dialogs;
                dialogs.ExpectModal("FormRTFExportCfg", [](QDialog*) { return int(mrOk); });
                QTest::keyClick(tree, Qt::Key_F12);
                dialogs.VerifyAllUsed();
            }
            // Kept by the editor until its OK.
            QVERIFY2(!TKvIniFile(form->ProfileFileName()).SectionExists(c.Section), c.Section);
            {
                TTestDialogService dialogs;
                dialogs.ExpectMessage(c.Question, mrCancel);
                QTest::keyClick(tree, Qt::Key_F5);
                dialogs.VerifyAllUsed();
            }
            QVERIFY(editor.isVisible());
            // The pop-up menu: the tree commands, the keyed ones not shown.
            emit tree->customContextMenuRequested(tree->viewport()->rect().center());
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QStringList shown;
            for (QAction* a : menu->actions())
                if (a->isVisible())
                    shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
            menu->close();
            QCOMPARE(shown, (QStringList{"Включить/выключить", "Включить выделенные", "Выключить выделенные",
                                         "Распахнуть все", "Свернуть все", "-", "-"}));
        }
        // The system page's document command keeps its own hint.
        QCOMPARE(KvChild<QAction>(&editor, "trvSystemDocument")->toolTip(),
                 QStringLiteral("Подготовить Документация по настройке системы"));
        QCOMPARE(KvChild<QAction>(&editor, "trvRolesDocument")->text(),
                 QStringLiteral("Подготовить документацию по настройке ролей"));
        auto* buttons = KvChild<QTreeWidget>(&editor, "trvButtons");
        tabs->setCurrentWidget(buttons->parentWidget());
        emit buttons->customContextMenuRequested(buttons->viewport()->rect().center());
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList shown;
        for (QAction* a : menu->actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        menu->close();
        QCOMPARE(shown, (QStringList{"Включить/выключить", "-", "Включить выделенные", "Выключить выделенные"}));

        // New profiles take their sorted places; the file edit's button chooses the file.
        {
            TTestDialogService dialogs;
            dialogs.ExpectInput("Имя профиля", "Яблоко");
            KvChild<QAction>(&editor, "actAddProfile")->trigger();
            dialogs.ExpectInput("Имя профиля", "абрикос");
            KvChild<QAction>(&editor, "actAddProfile")->trigger();
        }
        auto* chooser = KvChild<QComboBox>(&editor, "cbxProfiles");
        QStringList names;
        for (int i = 0; i < chooser->count(); ++i)
            names << chooser->itemText(i);
        QCOMPARE(names, (QStringList{"<По умолчанию>", "абрикос", "Яблоко"}));
        QCOMPARE(chooser->currentText(), QStringLiteral("абрикос"));
        QCOMPARE(editor.CurrentProfile()->Name, QStringLiteral("абрикос"));
        tabs->setCurrentIndex(0);
        const QString chosen = w.Folders.Root() + "docs/system.rtf";
        {
            TTestDialogService dialogs;
            dialogs.ExpectFile(chosen);
            QTest::mouseClick(KvChild<TKvComboEdit>(&editor, "edtFileSystem")->Button(), Qt::LeftButton);
            dialogs.VerifyAllUsed();
        }
        editor.KvComPanel1OkClick();
        QCOMPARE(list.FindByName("абрикос")->FileSystem, chosen);
        for (const char* section : {"DOC__SYSTEM", "DOC__ROLES"})
            QVERIFY2(TKvIniFile(form->ProfileFileName()).SectionExists(section), section);
    }

    // The system document of the demo with the default profile, written and read back.
    void systemDocumentOfTheDemo()
    {
        TTestFolders folders;
        const QString demo = ZuzPrepareDemo(folders);
        QVERIFY(!demo.isEmpty());
        {
            // A menu row switched off, to see how the document names it.
            TKvIniFile menu(demo + "/config/menu.ini");
            menu.WriteString("MAIN_MENU_6", "Switches", "DISABLE");
            menu.UpdateFile();
        }
        const QString out = folders.Root() + "system.rtf";
        {
            TTestDialogService dialogs;
            TTestShell shell;
            TfrmMetaDataTree form;
            form.actRefreshTreeExecute();
            ExpectPrintDialog(dialogs, out);
            form.PrintDocument(0);
            QCOMPARE(shell.Calls, QStringList({"document: " + out}));
        }
        delete gUlvoApp;
        gUlvoApp = nullptr;
        const QString text = RtfText(out);
        QVERIFY(text.startsWith("{\\rtf1"));
        for (const char* part :
             {"Канцтовары", "Содержание", "Общие настройки системы", "Алиасы (жирным выделены активные)", "ORDERS",
              "Переменные окружения", "РЕГИОН", "Разделы главного меню", "Подменю GridWindow", "customers.ini",
              "Невидим", "Недоступен", "Полный список подменю", "Настройки окон", "Справочники - Клиенты",
              "Параметры источника", "(Детализирующий)", "Текст запроса", "Функции (кнопки)", "Общий перечень функций",
              "Подключаемые модули", "dll\\", "Описание меню", "Список клиентов", "Описание кнопок"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // The default profile leaves "Фильтр" out of both function tables.
        const QString functions = Between(text, "Общий перечень функций", "Подключаемые модули");
        QVERIFY(!functions.isEmpty());
        QVERIFY(!functions.contains("Фильтр"));
        QVERIFY(functions.contains("Снять фильтр"));
        // The archive window is described with its data source.
        QVERIFY(Between(text, "Настройки окон", "Функции (кнопки)").contains("Документы - Архив заказов"));
    }

    // A small folder through the print action: every table's header is centred, a group that
    // comes back after another is listed again under the main menu's sections, an IBX source names its technology, and the status
    // bar counts the functions section as the sixth of nine.
    void systemDocumentOfASmallFolder()
    {
        TZuzWindow w;
        WriteMenu(*w.Cfg, {{"Альфа", "Первое", "GridWindow", "one.ini", 1},
                           {"Альфа", "Второе", "GridWindow", "two.ini", 2},
                           {"Бета", "Третье", "GridWindow", "two.ini", 3},
                           {"Альфа", "Четвёртое", "GridWindow", "two.ini", 4},
                           {"Гамма", "Пятое", "GridWindow", "ado.ini", 5}});
        // An ADO source with a connection string of its own: the document writes that string.
        w.Cfg->File("parameters/ado.ini")
            .Section("DATASOURCE")
            .Key("DATATECHNOLOGY", "ADO_TYPE")
            .Key("DATATYPE", "TABLE")
            .Key("DATABASENAME", "SKLAD")
            .Key("ConnectionString", "Provider=MSDASQL.1;Data Source=Склад")
            .Key("FIELD_COUNT", "0")
            .Key("TABLE_CNT", "0");
        w.Cfg->File("parameters/one.ini")
            .Section("DATASOURCE")
            .Key("DATATECHNOLOGY", "IBX_TYPE")
            .Key("DATATYPE", "TABLE")
            .Key("DATABASENAME", "ORDERS")
            .Key("FIELD_COUNT", "0")
            .Key("TABLE_CNT", "0");
        ZuzWriteSource(w.Cfg->File("parameters/two.ini"), "DATASOURCE", {"ID|Код|"});
        TfrmMetaDataTree* form = w.Load();
        const QString out = w.Folders.Root() + "system.rtf";
        TProgressWatch watch(form);
        {
            TTestDialogService dialogs;
            TTestShell shell;
            ExpectPrintDialog(dialogs, out);
            KvChild<QAction>(form, "actPrnDocSystem")->trigger();
            QCOMPARE(dialogs.Pending(), 0);
        }
        const QStringList captions = watch.Captions;
        QVERIFY2(captions.contains("Функции (кнопки) (6 из 9)"), qPrintable(captions.join(" | ")));
        QVERIFY2(captions.contains("Разделы главного меню (4 из 9)"), qPrintable(captions.join(" | ")));
        const QString text = RtfText(out);
        // Every table's header is centred, those of the tables by run type included.
        const QStringList headers = HeaderCells(text);
        QVERIFY(headers.contains(QStringLiteral("qc Файл параметров")));
        QCOMPARE(headers.filter(QRegularExpression(QStringLiteral("^q[^c]"))), QStringList());
        const QString groups = Between(text, "Разделы главного меню", "Подменю GridWindow");
        QCOMPARE(groups.count("Альфа"), 2);
        QCOMPARE(groups.count("Бета"), 1);
        QVERIFY(groups.indexOf("Альфа") < groups.indexOf("Бета"));
        QVERIFY(groups.lastIndexOf("Альфа") > groups.indexOf("Бета"));
        const QString first = Between(text, "1. Альфа - Первое", "2. Альфа - Второе");
        const QString technology = Between(first, "Тип доступа к данным", "Алиас для BDE");
        QVERIFY2(technology.contains("IBX"), qPrintable(technology));
        QVERIFY(Between(text, "2. Альфа - Второе", "3. Бета").contains("BDE"));
        const QString ado = Between(Between(text, "5. Гамма - Пятое", "Поля"), "Строка соединения для ADO", "Тип источника");
        QVERIFY2(ado.contains("Provider=MSDASQL.1;Data Source=Склад"), qPrintable(ado));
        // The letters stand in the file as the code page's bytes, as the Windows writer put them,
        // with no \'hh escape.
        QFile raw(out);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QString bytes = TCp1251::Decode(raw.readAll());
        QVERIFY(bytes.contains(QStringLiteral("Разделы главного меню")));
        QVERIFY(!bytes.contains(QStringLiteral("\\'")));
    }

    // While a document is written, its progress covers the node path of the status bar: the bar
    // shows over the progress panel what the panel alone shows, no letter of the path between, and
    // the panel is as tall as the bar, so no line of the path shows under it.
    void progressCoversTheNodePath()
    {
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTreeWidget* tree = ZuzTree(form);
        QTreeWidgetItem* menu = tree->topLevelItem(0)->child(0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(menu).center());
        auto* bar = qobject_cast<TKvStatusBarProgress*>(form->statusBar());
        bool pathShown = false;
        for (QLabel* label : bar->findChildren<QLabel*>())
            pathShown = pathShown || (label->isVisible() && label->text().contains("МЕНЮ"));
        QVERIFY(pathShown);
        QLabel* path = nullptr;
        for (QLabel* label : bar->findChildren<QLabel*>())
            if (label->isVisible() && label->text().contains("МЕНЮ"))
                path = label;
        QImage seen;
        QImage panel;
        QRect panelRect;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            if (seen.isNull() && bar->FProgressPanel->isVisible() && !bar->FProgressCaptionPanel->text().isEmpty()) {
                seen = bar->grab(bar->FProgressPanel->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
                panel = bar->FProgressPanel->grab().toImage().convertToFormat(QImage::Format_RGB32);
                panelRect = bar->FProgressPanel->geometry();
            }
        });
        timer.start();
        {
            TTestDialogService dialogs;
            TTestShell shell;
            ExpectPrintDialog(dialogs, w.Folders.Root() + "system.rtf");
            KvChild<QAction>(form, "actPrnDocSystem")->trigger();
            QCOMPARE(dialogs.Pending(), 0);
        }
        QVERIFY(!seen.isNull());
        QVERIFY(seen == panel);
        // The panel covers the bar from top to bottom: no line of the path shows under it.
        QVERIFY(path);
        QVERIFY2(panelRect.top() <= path->geometry().top() && panelRect.bottom() >= path->geometry().bottom(),
                 qPrintable(QStringLiteral("panel %1..%2, path %3..%4")
                                .arg(panelRect.top())
                                .arg(panelRect.bottom())
                                .arg(path->geometry().top())
                                .arg(path->geometry().bottom())));
    }

    // A new profile puts its documents in the user's documents folder (the program's folder is not
    // the user's to write in); the save dialog starts there too, with the name the user typed
    // proposed, and writes where the user then says.
    void newProfileSavesWhereTheUserSays()
    {
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        QFile::remove(form->ProfileFileName());
        QVERIFY(QDir().mkpath(QFileInfo(form->ProfileFileName()).absolutePath()));
        const QString chosen = w.Folders.Root() + "docs";
        QVERIFY(QDir().mkpath(chosen));
        QString proposed;
        TTestDialogService dialogs;
        TTestShell shell;
        dialogs.ExpectModal("frmProfileListEdit", [&](QDialog* d) {
            auto* editor = static_cast<TfrmProfileListEdit*>(d);
            KvChild<QAction>(editor, "actAddProfile")->trigger();
            auto* file = KvChild<TKvComboEdit>(editor, "edtFileSystem");
            proposed = file->Text();
            file->Edit()->setFocus();
            file->Edit()->selectAll();
            QTest::keyClicks(file->Edit(), chosen + "/Opisanie");
            KvChild<QAction>(editor, "trvSystemDocument")->trigger();
            return editor->result();
        });
        dialogs.ExpectInput("Имя профиля", "Мой");
        dialogs.ExpectMessage("Подготовить документацию по системе?", mrOk);
        dialogs.ExpectFile(chosen + "/Opisanie.rtf");
        KvChild<QAction>(form, "actDocTune")->trigger();
        QCOMPARE(dialogs.Pending(), 0);
        QCOMPARE(proposed, IncludeTrailingPathDelimiter(KvDocumentsFolder()) + "Документация по системе");
        QCOMPARE(dialogs.SaveFolder, KvDocumentsFolder());
        QCOMPARE(dialogs.SaveName, QStringLiteral("Opisanie"));
        QVERIFY(QFile::exists(chosen + "/Opisanie.rtf"));
    }

    // A profile name or a file name the profile file cannot hold, or a profile file that cannot be
    // written, is refused at the editor's OK while the editor stays open with every change: the
    // user is told the field, mends it and the profile is saved.
    void profileTheFileCannotHoldKeepsTheEditor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("immutable");
        QTest::addColumn<QString>("told");
        QTest::newRow("name") << QStringLiteral("Мой ✓") << QString() << false << QStringLiteral("Поле «Имя профиля»: символ «✓»");
        QTest::newRow("file") << QStringLiteral("Мой") << QStringLiteral("Müller") << false
                              << QStringLiteral("Поле «Имя файла документации по системе»: символ «ü»");
        QTest::newRow("read-only file") << QStringLiteral("Мой") << QString() << true << QString();
    }
    void profileTheFileCannotHoldKeepsTheEditor()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(bool, immutable);
        QFETCH(QString, told);
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        const QString profiles = form->ProfileFileName();
        QFile::remove(profiles);
        QVERIFY(QDir().mkpath(QFileInfo(profiles).absolutePath()));
        std::optional<TImmutableFile> locked;
        if (told.isEmpty())
            told = QFileInfo(profiles).fileName();
        if (immutable) {
            locked.emplace(profiles);
            if (!locked->Locked)
                QSKIP("chattr is not available");
        }
        const QString kept = w.Folders.Root() + "docs/kept";
        QString shown;
        bool openAfterRefusal = false;
        bool focusOnField = false;
        QString fileAfterRefusal;
        TRealDialogs real;
        real.Then([&](QWidget* d) {
            auto* editor = static_cast<TfrmProfileListEdit*>(d);
            KvChild<QAction>(editor, "actAddProfile")->trigger();
            auto* fileEdit = KvChild<TKvComboEdit>(editor, "edtFileSystem")->Edit();
            QTest::mouseClick(fileEdit, Qt::LeftButton, {}, fileEdit->rect().center());
            QTest::keyClick(fileEdit, Qt::Key_A, Qt::ControlModifier);
            KvTypeText(fileEdit, kept + file);
            auto* ok = KvChild<QPushButton>(KvChild<TKvComPanel>(editor, "ComPanel"), "btnOk");
            if (!file.isEmpty() || immutable) {
                QTest::mouseClick(ok, Qt::LeftButton);
                openAfterRefusal = editor->isVisible();
                focusOnField = KvWaitForFocus(fileEdit);
                fileAfterRefusal = fileEdit->text();
                QTest::keyClick(fileEdit, Qt::Key_A, Qt::ControlModifier);
                KvTypeText(fileEdit, kept);
                if (locked)
                    locked->Release();
            }
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        real.Then(KvTypeAndEnter(name));
        if (!KvCp1251FieldError(QString(), name).isEmpty()) {
            real.Then(KvReadAndPress(shown, msg::ButtonOk));
            real.Then(KvTypeAndEnter(QStringLiteral("Мой")));
        } else {
            real.Then(KvReadAndPress(shown, immutable ? QStringLiteral("OK") : msg::ButtonOk));
        }
        KvChild<QAction>(form, "actDocTune")->trigger();
        QVERIFY2(real.Done(), qPrintable(real.Report()));
        QVERIFY2(shown.contains(told), qPrintable(shown));
        if (!file.isEmpty() || immutable) {
            QVERIFY(openAfterRefusal);
            QCOMPARE(fileAfterRefusal, kept + file);
        }
        if (!file.isEmpty())
            QVERIFY(focusOnField);
        TProfileList list;
        TfrmProfileListEdit editor(form);
        list.LoadFromFile(profiles, QStringLiteral("PROFILES"), editor.SystemNodeCount(), editor.RolesNodeCount());
        const TProfile* mine = list.FindByName(QStringLiteral("Мой"));
        QVERIFY(mine);
        QCOMPARE(mine->FileSystem, kept);
    }

    // The editor's answers as its user gives them, through "Профили": a declined delete changes
    // nothing (the chosen profile and its typed margin stay); the document settings confirmed with
    // the settings form's Ок are kept by the editor, shown again by F12 and written by its OK only,
    // its "Отмена" leaving the profile file byte for byte; that write keeps the sections the
    // profiles do not use as they were, comments and spacing included.
    void profileEditorAnswers()
    {
        // The programs' icon theme, as they start: the profile's commands are pictures.
        InstallIconTheme();
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        const QString profiles = form->ProfileFileName();
        QVERIFY(QDir().mkpath(QFileInfo(profiles).absolutePath()));
        const QByteArray other = TCp1251::Encode(QStringLiteral("; профили пользователя\r\n[ЧУЖАЯ]\r\n"
                                                                "; не трогать\r\nA = 1 \r\n\r\n"));
        {
            QFile f(profiles);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(other);
        }
        auto bytes = [&profiles] {
            QFile f(profiles);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        auto button = [](QWidget* ADialog, const char* AName) {
            return KvChild<QPushButton>(KvChild<TKvComPanel>(ADialog, "ComPanel"), AName);
        };
        auto pressF12 = [](TfrmProfileListEdit* AEditor) {
            auto* tree = KvChild<QTreeWidget>(AEditor, "trvSystem");
            KvChild<QTabWidget>(AEditor, "pgcProfile")->setCurrentWidget(tree->parentWidget());
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualItemRect(tree->topLevelItem(0)).center());
            [&] { QVERIFY(KvWaitForFocus(tree)); }();
            QTest::keyClick(tree, Qt::Key_F12);
        };
        auto topMargin = [](QWidget* ADialog) { return ADialog->findChild<QLineEdit*>(QStringLiteral("LabeledEdit3")); };
        QString question, chosenAfterDecline, marginAfterDecline, shownFirst, shownAgain;
        QSize size;
        int tabsWidth = 0;
        {
            TRealDialogs real;
            real.Then([&](QWidget* d) {
                auto* editor = static_cast<TfrmProfileListEdit*>(d);
                size = editor->size();
                tabsWidth = KvChild<QTabWidget>(editor, "pgcProfile")->tabBar()->sizeHint().width() + 24;
                KvChild<QAction>(editor, "actAddProfile")->trigger();
                auto* margin = KvChild<QLineEdit>(editor, "edtMarginTop");
                QTest::mouseClick(margin, Qt::LeftButton, {}, margin->rect().center());
                QTest::keyClick(margin, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(margin, "777");
                KvChild<QAction>(editor, "actDelProfile")->trigger();
                chosenAfterDecline = KvChild<QComboBox>(editor, "cbxProfiles")->currentText();
                marginAfterDecline = margin->text();
                pressF12(editor);
                QTest::mouseClick(button(editor, "btnCancel"), Qt::LeftButton);
            });
            real.Then(KvTypeAndEnter(QStringLiteral("Мой")));
            real.Then(KvReadAndPress(question, msg::ButtonCancel));
            real.Then(TRealDialogs::Both(TRealDialogs::TypeInto(topMargin, "4321"), TRealDialogs::Press("Ок")));
            KvChild<QAction>(form, "actDocTune")->trigger();
            QVERIFY2(real.Done(), qPrintable(real.Report()));
        }
        QVERIFY2(question.contains(QStringLiteral("Удалить профиль?")), qPrintable(question));
        QCOMPARE(chosenAfterDecline, QStringLiteral("Мой"));
        QCOMPARE(marginAfterDecline, QStringLiteral("777"));
        QCOMPARE(bytes(), other);
        // The form's own size on screen: never taller, wider only for its page tabs' texts.
        QCOMPARE(size, QSize(std::max(489, tabsWidth), 496));
        {
            TRealDialogs real;
            real.Then([&](QWidget* d) {
                auto* editor = static_cast<TfrmProfileListEdit*>(d);
                pressF12(editor);
                pressF12(editor);
                QTest::mouseClick(button(editor, "btnOk"), Qt::LeftButton);
            });
            real.Then([&](QWidget* d) {
                shownFirst = topMargin(d)->text();
                TRealDialogs::TypeInto(topMargin, "4321")(d);
                TRealDialogs::Press("Ок")(d);
            });
            real.Then([&](QWidget* d) {
                shownAgain = topMargin(d)->text();
                TRealDialogs::Press("Отмена")(d);
            });
            KvChild<QAction>(form, "actDocTune")->trigger();
            QVERIFY2(real.Done(), qPrintable(real.Report()));
        }
        QCOMPARE(shownFirst, QStringLiteral("500"));
        QCOMPARE(shownAgain, QStringLiteral("4321"));
        const QByteArray after = bytes();
        QVERIFY2(after.startsWith(other), after.constData());
        TKvIniFile ini(profiles);
        QCOMPARE(ini.ReadInteger("DOC__SYSTEM", "RTF__MARGIN_TOP", 0), 4321);
        QCOMPARE(ini.ReadInteger("PROFILES", "COUNT", -1), 0);
        QVERIFY(!ini.SectionExists("DOC__ROLES"));
        // A profile file that cannot be written: the editor's OK tells it and the editor stays
        // open; its "Отмена" then leaves the file as it was.
        const QByteArray before = bytes();
        TImmutableFile locked(profiles);
        if (!locked.Locked)
            QSKIP("chattr is not available");
        QString told;
        bool openAfterRefusal = false;
        {
            TRealDialogs real;
            real.Then([&](QWidget* d) {
                auto* editor = static_cast<TfrmProfileListEdit*>(d);
                pressF12(editor);
                QTest::mouseClick(button(editor, "btnOk"), Qt::LeftButton);
                openAfterRefusal = editor->isVisible();
                locked.Release();
                QTest::mouseClick(button(editor, "btnCancel"), Qt::LeftButton);
            });
            real.Then(TRealDialogs::Both(TRealDialogs::TypeInto(topMargin, "999"), TRealDialogs::Press("Ок")));
            real.Then(KvReadAndPress(told, QStringLiteral("OK")));
            KvChild<QAction>(form, "actDocTune")->trigger();
            QVERIFY2(real.Done(), qPrintable(real.Report()));
        }
        QVERIFY2(told.contains(QStringLiteral("Ошиибка при сохранении.")), qPrintable(told));
        QVERIFY(openAfterRefusal);
        QCOMPARE(bytes(), before);
    }

    // Whatever the umask (000 here), what the program makes for the user is the user's: the
    // documents folder a new profile proposes and the document written there, and Qt's own file
    // dialog's settings file with the XDG config folder, neither there before.
    void documentsAndDialogSettingsArePrivate()
    {
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        const QString documents = w.Folders.Root() + "home/Документы";
        w.Folders.SetEnv("KV_DOCUMENTS", documents);
        // Where Qt keeps its dialogs' settings: a config folder of the tests (Qt keeps the first it
        // was given in this process), never the user's own, nor the configuration's folder.
        w.Folders.SetEnv("XDG_CONFIG_HOME", w.Folders.Root() + "xdg");
        const QString settings = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
        const QString config = QFileInfo(settings).absolutePath();
        QVERIFY2(config.startsWith(QDir::tempPath()) || config.contains("/test-config/"), qPrintable(config));
        QVERIFY(QDir(config).removeRecursively());
        auto removeConfig = qScopeGuard([config] { QDir(config).removeRecursively(); });
        TfrmMetaDataTree* form = w.Load();
        QFile::remove(form->ProfileFileName());
        QVERIFY(QDir().mkpath(QFileInfo(form->ProfileFileName()).absolutePath()));
        const mode_t mask = ::umask(0);
        auto restoreMask = qScopeGuard([mask] { ::umask(mask); });
        // The save question is Qt's own file dialog, answered with Enter on the name it proposes.
        struct TRealSave : TTestDialogService {
            QString SaveFileName(const QString& filter, const QString& folder, const QString& defaultExt,
                                 const QString& fileName, const QString& caption) override
            {
                return TQtDialogService().SaveFileName(filter, folder, defaultExt, fileName, caption);
            }
        } dialogs;
        TTestShell shell;
        QStringList seen;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&seen] {
            if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                seen << files->directory().absolutePath() + QStringLiteral(" | ") + (name ? name->text() : QString());
                if (name)
                    QTest::keyClick(name, Qt::Key_Return);
                else
                    files->reject();
            }
        });
        answer.start(20);
        dialogs.ExpectModal("frmProfileListEdit", [&](QDialog* d) {
            auto* editor = static_cast<TfrmProfileListEdit*>(d);
            KvChild<QAction>(editor, "actAddProfile")->trigger();
            KvChild<QAction>(editor, "trvSystemDocument")->trigger();
            return editor->result();
        });
        dialogs.ExpectInput("Имя профиля", "Мой");
        dialogs.ExpectMessage("Подготовить документацию по системе?", mrOk);
        KvChild<QAction>(form, "actDocTune")->trigger();
        answer.stop();
        QCOMPARE(dialogs.Pending(), 0);
        QCOMPARE(seen, QStringList{documents + " | Документация по системе"});
        const QString out = documents + "/Документация по системе.rtf";
        QVERIFY(QFile::exists(out));
        auto mode = [](const QString& APath) {
            struct stat st {};
            return ::stat(QFile::encodeName(APath).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8)
                                                                            : QStringLiteral("none");
        };
        QCOMPARE(mode(documents), QStringLiteral("700"));
        QCOMPARE(mode(out), QStringLiteral("600"));
        QCOMPARE(mode(config), QStringLiteral("700"));
        QCOMPARE(mode(settings), QStringLiteral("600"));
        QFile kept(settings);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY2(kept.readAll().contains("FileDialog"), qPrintable(settings));
    }

    // "Установить по умолчанию" leaves bare file names; the file edit's button then opens the save
    // dialog in the user's documents, not in the folder the program was started from. (After the
    // test above: Qt's file dialog keeps the settings folder of its first use in the process.)
    void bareFileNameBrowsesInTheDocuments()
    {
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        const QString documents = w.Folders.Root() + "home/Документы";
        QVERIFY(QDir().mkpath(documents));
        w.Folders.SetEnv("KV_DOCUMENTS", documents);
        const QString started = w.Folders.Root() + "started";
        QVERIFY(QDir().mkpath(started));
        const QString current = QDir::currentPath();
        QVERIFY(QDir::setCurrent(started));
        auto restore = qScopeGuard([current] { QDir::setCurrent(current); });
        TfrmMetaDataTree* form = w.Load();
        QVERIFY(QDir().mkpath(QFileInfo(form->ProfileFileName()).absolutePath()));
        QString question, bare, folder, name;
        TRealDialogs real;
        real.Then([&](QWidget* d) {
            auto* editor = static_cast<TfrmProfileListEdit*>(d);
            KvChild<QAction>(editor, "actAddProfile")->trigger();
            QTest::mouseClick(KvChild<QPushButton>(editor, "btnSetDefaultTunes"), Qt::LeftButton);
            auto* file = KvChild<TKvComboEdit>(editor, "edtFileSystem");
            bare = file->Text();
            QTest::mouseClick(file->Button(), Qt::LeftButton);
            QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(editor, "ComPanel"), "btnCancel"),
                              Qt::LeftButton);
        });
        real.Then(KvTypeAndEnter(QStringLiteral("Мой")));
        real.Then(KvReadAndPress(question, msg::ButtonOk));
        real.Then([&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            QVERIFY(dialog);
            folder = dialog->directory().absolutePath();
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name = edit->text();
            dialog->reject();
        });
        KvChild<QAction>(form, "actDocTune")->trigger();
        QVERIFY2(real.Done(), qPrintable(real.Report()));
        QVERIFY2(question.contains(QStringLiteral("Установить для текущего профиля настройки по умолчанию?")),
                 qPrintable(question));
        QCOMPARE(bare, QStringLiteral("Документация по системе"));
        QCOMPARE(folder, documents);
        QCOMPARE(name, bare);
    }

    // "О программе" shows the demo's title as the runtime does: its variable holds its value.
    void aboutNamesTheTitleWithItsVariables()
    {
        TTestFolders folders;
        QVERIFY(!ZuzPrepareDemo(folders).isEmpty());
        QString caption;
        {
            TTestDialogService dialogs;
            TfrmMetaDataTree form;
            form.actRefreshTreeExecute();
            dialogs.ExpectModal("frmAbout", [&caption](QDialog* d) {
                caption = KvChild<QLabel>(d, "lblCaption")->text();
                return int(mrOk);
            });
            KvChild<QAction>(&form, "actAbout")->trigger();
        }
        delete gUlvoApp;
        gUlvoApp = nullptr;
        QCOMPARE(caption, QStringLiteral("Канцтовары: учёт заказов Северо-Запад 1.0"));
    }

    // The system document printed from the main window's action on a desktop that cannot open
    // it: the file is written, the user is told it was not opened (nothing escapes the action);
    // a document that cannot be written is reported by the action, too.
    void printActionReportsWhatHappened()
    {
        TTestFolders folders;
        const QString demo = ZuzPrepareDemo(folders);
        QVERIFY(!demo.isEmpty());
        const QString out = folders.Root() + "system.rtf";
        {
            TTestDialogService dialogs;
            TTestShell shell;
            shell.OpenFailure = "Не удалось открыть '" + out + "'";
            TfrmMetaDataTree form;
            form.actRefreshTreeExecute();
            ExpectPrintDialog(dialogs, out);
            dialogs.ExpectMessage("Документ сохранен в файл");
            KvChild<QAction>(&form, "actPrnDocSystem")->trigger();
            QCOMPARE(dialogs.Pending(), 0);
            QVERIFY(QFileInfo::exists(out));
            QVERIFY(!dialogs.Shown().last().contains("Ошибка"));
            // A folder that does not exist: the save error is shown.
            ExpectPrintDialog(dialogs, folders.Root() + "no/such/folder/system.rtf");
            dialogs.ExpectMessage("Ошибка сохранения документа в файл");
            KvChild<QAction>(&form, "actPrnDocSystem")->trigger();
            QCOMPARE(dialogs.Pending(), 0);
        }
        delete gUlvoApp;
        gUlvoApp = nullptr;
    }

    // The roles document of the demo from the main window's action: the manager's role and the
    // manager's own table list the lines' buttons of "Заказы" that the store grants under their
    // codes plus 1000000; the viewer, who has none of them, gets none.
    void demoRolesDocumentListsTheDetailButtons()
    {
        TTestFolders folders;
        const QString demo = ZuzPrepareDemo(folders);
        QVERIFY(!demo.isEmpty());
        const QString out = folders.Root() + "roles.rtf";
        {
            TTestDialogService dialogs;
            TTestShell shell;
            TfrmMetaDataTree form;
            form.actRefreshTreeExecute();
            ExpectPrintDialog(dialogs, out);
            KvChild<QAction>(&form, "actPrnDocRoles")->trigger();
            QCOMPARE(dialogs.Pending(), 0);
        }
        delete gUlvoApp;
        gUlvoApp = nullptr;
        const QString text = RtfText(out);
        const QString descriptions = Between(text, "Описание ролей", "Перечень пользователей");
        const QString manager = Between(descriptions, "Менеджер", "Наблюдатель");
        const QString viewer = descriptions.mid(descriptions.lastIndexOf("Наблюдатель"));
        for (const char* caption : {"Добавить (детализирующий)", "Изменить (детализирующий)", "Удалить (детализирующий)",
                                    "История изменений (детализирующий)"})
            QVERIFY2(manager.contains(QString::fromUtf8(caption)), caption);
        QVERIFY(!viewer.contains("детализирующий"));
        const QString users = text.mid(text.lastIndexOf("Пункты меню и функции пользователей"));
        const QString managerRows = Between(users, "manager", "viewer");
        for (const char* caption : {"(Детализирующий)Добавить", "(Детализирующий)Изменить", "(Детализирующий)Удалить"})
            QVERIFY2(managerRows.contains(QString::fromUtf8(caption)), caption);
    }

    // "Подготовить документацию по системе" in the editor with the default profile chosen: the
    // list is saved without the default profile, and the document is written with it.
    void editorAsksForTheSystemDocument()
    {
        TTestFolders folders;
        const QString demo = ZuzPrepareDemo(folders);
        QVERIFY(!demo.isEmpty());
        const QString out = folders.Root() + "by-editor.rtf";
        QString profileFile;
        {
            TTestDialogService dialogs;
            TTestShell shell;
            TfrmMetaDataTree form;
            form.actRefreshTreeExecute();
            profileFile = form.ProfileFileName();
            QVERIFY(profileFile.startsWith(demo));
            dialogs.ExpectModal("frmProfileListEdit", [&](QDialog* d) {
                auto* editor = static_cast<TfrmProfileListEdit*>(d);
                editor->AskForDocument(0);
                return editor->result();
            });
            dialogs.ExpectMessage("Подготовить документацию по системе?", mrOk);
            dialogs.ExpectFile(out);
            KvChild<QAction>(&form, "actDocTune")->trigger();
        }
        delete gUlvoApp;
        gUlvoApp = nullptr;
        TKvIniFile ini(profileFile);
        QCOMPARE(ini.ReadInteger("PROFILES", "COUNT", -1), 0);
        const QString text = RtfText(out);
        QVERIFY(text.contains("Общий перечень функций"));
        QVERIFY(!Between(text, "Общий перечень функций", "Подключаемые модули").contains("Фильтр"));
    }

    void missingLibraryFolderEndsTheRun()
    {
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        w.Folders.SetEnv("KV_LIBRARY_PATH", w.Folders.Root() + "no-such-dll/");
        TProfileList list;
        list.LoadFromFile(QString(), "PROFILES", 31, 12);
        TfrmProfileListEdit editor(form);
        editor.SetProfileList(&list);
        editor.SetCurrentProfile(list.Items(0));
        TTestDialogService dialogs;
        KV_EXPECT_THROW(editor.PrintSystemDoc(), EKvException, "Не найден каталог с подключаемыми модулями:");
    }

    // A stop confirmed during a run ends it without a file; the next run goes to its end.
    void stoppedRunLeavesNoDocument()
    {
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        TfrmMetaDataTree* form = w.Load();
        const QString out = w.Folders.Root() + "system.rtf";
        {
            TTestDialogService dialogs;
            TTestShell shell;
            ExpectPrintDialog(dialogs);
            dialogs.ExpectMessage("Прервать процесс?", mrOk);
            QTimer::singleShot(0, form, [form] {
                qobject_cast<TKvStatusBarProgress*>(form->statusBar())->FBtnStop->click();
            });
            form->PrintDocument(0);
            QVERIFY(gInterrupted);
            QVERIFY(!QFile::exists(out));
            QVERIFY(shell.Calls.isEmpty());
        }
        QVERIFY(KvChild<QAction>(form, "actDocTune")->isEnabled());
        {
            TTestDialogService dialogs;
            TTestShell shell;
            ExpectPrintDialog(dialogs, out);
            form->PrintDocument(0);
            QVERIFY(QFile::exists(out));
        }
    }

    // The roles document: users, roles and what each active user may use.
    void rolesDocument()
    {
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        TfrmMetaDataTree* form = w.Load(FillRoles);
        const QString out = w.Folders.Root() + "roles.rtf";
        TProgressWatch watch(form);
        {
            TTestDialogService dialogs;
            TTestShell shell;
            ExpectPrintDialog(dialogs, out);
            form->PrintDocument(1);
        }
        QVERIFY2(watch.Captions.contains("Роли пользователей (6 из 7)"), qPrintable(watch.Captions.join(" | ")));
        const QString text = RtfText(out);
        // The contents page lists the five sections before the first of them begins.
        int at = text.indexOf("Содержание");
        for (const char* line : {"Перечень ролей", "Описание ролей", "Перечень пользователей", "Роли пользователей",
                                 "Пункты меню и функции пользователей", "Перечень ролей"}) {
            at = text.indexOf(QString::fromUtf8(line), at + 1);
            QVERIFY2(at > 0, line);
        }
        QVERIFY(!text.contains("secret-word"));
        QVERIFY(!text.contains("pbkdf2"));
        const QString roleList = Between(text, "Перечень ролей", "Описание ролей");
        const QString descriptions = Between(text, "Описание ролей", "Перечень пользователей");
        const QString userList = Between(text, "Перечень пользователей", "Роли пользователей");
        const QString userRoles = Between(text, "Роли пользователей", "Пункты меню и функции пользователей");
        const QString userFunctions = text.mid(text.lastIndexOf("Пункты меню и функции пользователей"));
        for (const char* part : {"Менеджер", "Гость"})
            QVERIFY2(roleList.contains(QString::fromUtf8(part)), part);
        QVERIFY(descriptions.contains("Справочники - Клиенты"));
        // Each role's own grid: the detail's button by its stored code, the master's by its own.
        const QString guest = Between(descriptions, "Гость", "Менеджер");
        const QString manager = descriptions.mid(descriptions.indexOf("Менеджер"));
        QVERIFY(guest.contains("Открыть") && !guest.contains("Строка"));
        QVERIFY(manager.contains("Открыть") && manager.contains("Строка (детализирующий)"));
        QVERIFY(!descriptions.contains("Фильтр"));
        QVERIFY(descriptions.contains("Печатать"));
        QVERIFY(!descriptions.contains("Потерянное"));
        QVERIFY(userList.contains("alpha") && userList.contains("Есть"));
        QVERIFY(userList.contains("beta") && userList.contains("Выключен"));
        QCOMPARE(userList.count("Нет"), 2);
        QVERIFY(userRoles.contains("beta"));
        QVERIFY(userFunctions.contains("alpha"));
        QVERIFY(userFunctions.contains("gamma"));
        QVERIFY(!userFunctions.contains("beta"));
        // alpha (both roles) has both buttons of code 1 of the orders, one row each; gamma (the
        // guest) the master's only.
        const QString alphaRows = Between(userFunctions, "alpha", "gamma");
        const QString gammaRows = userFunctions.mid(userFunctions.indexOf("gamma"));
        QCOMPARE(alphaRows.count("(Детализирующий)Строка"), 1);
        QCOMPARE(alphaRows.count("(Детализирующий)Открыть"), 1);
        QVERIFY(gammaRows.contains("(Детализирующий)Открыть"));
        QVERIFY(!gammaRows.contains("Строка"));
        // alpha has "Добавить" of window 1 through both roles: one row.
        QCOMPARE(Between(userFunctions, "alpha", "gamma").count("Добавить"), 1);
    }

    // The roles document opened by a word processor: LibreOffice renders its pages with dark ink
    // only for text and borders (a cell highlight outside the colour table drew every cell's text
    // as a black box). Runs where LibreOffice and pdftoppm are installed.
    void rolesDocumentRendersWithoutBlackCells()
    {
        const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        const QString toPng = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (office.isEmpty() || toPng.isEmpty())
            QSKIP("LibreOffice (soffice) or pdftoppm is not installed");
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        TfrmMetaDataTree* form = w.Load(FillRoles);
        const QString out = w.Folders.Root() + "roles.rtf";
        {
            TTestDialogService dialogs;
            TTestShell shell;
            ExpectPrintDialog(dialogs, out);
            form->PrintDocument(1);
        }
        const QString dir = w.Folders.Root();
        QProcess convert;
        convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + dir + QStringLiteral("lo-profile"),
                               QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                               QStringLiteral("--outdir"), dir, out});
        QVERIFY(convert.waitForFinished(120000));
        QVERIFY2(QFile::exists(dir + "roles.pdf"), convert.readAllStandardError().constData());
        QProcess render;
        render.start(toPng, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-l"),
                             QStringLiteral("6"), dir + "roles.pdf", dir + "page"});
        QVERIFY(render.waitForFinished(60000));
        const QStringList pages = QDir(dir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
        QVERIFY(pages.size() >= 2); // the title page and the tables
        for (const QString& name : pages) {
            const QImage page(dir + name);
            QVERIFY(!page.isNull());
            if (const QString keep = qEnvironmentVariable("KV_GRAB_DIR"); !keep.isEmpty())
                page.save(QDir(keep).filePath(QStringLiteral("roles-") + name));
            // Text and borders are thin: no solid dark block of 4 x 10 pixels anywhere.
            auto dark = [&page](int x, int y) { return qGray(page.pixel(x, y)) < 80; };
            QPoint box(-1, -1);
            for (int y = 0; y + 4 <= page.height() && box.x() < 0; ++y)
                for (int x = 0; x + 10 <= page.width() && box.x() < 0; ++x) {
                    bool solid = true;
                    for (int dy = 0; dy < 4 && solid; ++dy)
                        for (int dx = 0; dx < 10 && solid; ++dx)
                            solid = dark(x + dx, y + dy);
                    if (solid)
                        box = QPoint(x, y);
                }
            QVERIFY2(box.x() < 0, qPrintable(QStringLiteral("%1: a dark box at %2, %3").arg(name).arg(box.x()).arg(box.y())));
        }
    }

    // Roles by users, and transposing twice gives the first layout back.
    void rolesAndUsersGrid()
    {
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        TfrmMetaDataTree* form = w.Load(FillRoles);
        TfrmInfo info(form);
        TTestDialogService dialogs;
        QStringList cells;
        QSize size;
        // The header row and the header column with the cells, as the user reads them.
        auto read = [&](QTableWidget* g) {
            auto text = [](const QTableWidgetItem* AItem) { return AItem ? AItem->text() : QString(); };
            QStringList line{QString()};
            for (int col = 0; col < g->columnCount(); ++col)
                line << text(g->horizontalHeaderItem(col));
            QStringList r{line.join('|')};
            for (int row = 0; row < g->rowCount(); ++row) {
                line = QStringList{text(g->verticalHeaderItem(row))};
                for (int col = 0; col < g->columnCount(); ++col)
                    line << text(g->item(row, col));
                r << line.join('|');
            }
            return r;
        };
        dialogs.ExpectModal("frmInfo", [&](QDialog* d) {
            cells = read(KvChild<QTableWidget>(&info, "RolesGrid"));
            size = d->size();
            return int(QDialog::Accepted);
        });
        info.ShowRolesAndUsers();
        // The window's own size, however small the grid (within a smaller screen).
        QCOMPARE(size, ZuzInfoSize());
        // Roles and users in the order of the tree (by name).
        QCOMPARE(cells, QStringList({"|alpha|beta|gamma", "Гость|+||+", "Менеджер|+|+|"}));
        auto* grid = KvChild<QTableWidget>(&info, "RolesGrid");
        auto* transpose = KvChild<QToolButton>(&info, "tbtnTransposeRoles");
        QCOMPARE(grid->horizontalHeader()->height(), 120);
        QCOMPARE(grid->verticalHeader()->width(), 150);
        transpose->click();
        QCOMPARE(read(grid).first(), QStringLiteral("|Гость|Менеджер"));
        QCOMPARE(grid->verticalHeader()->width(), 120);
        QCOMPARE(grid->horizontalHeader()->height(), 150);
        transpose->click();
        QCOMPARE(read(grid), cells);
        QCOMPARE(grid->horizontalHeader()->height(), 120);
        QCOMPARE(grid->verticalHeader()->width(), 150);
    }

    // With more users and roles than the window holds, the header row (the users) and the header
    // column (the roles) stay in view while the marks scroll under them: by End and Ctrl+End on
    // the grid, and by the wheel.
    void rolesGridKeepsItsHeadersInView()
    {
        TZuzWindow w;
        TfrmMetaDataTree* form = ShowManyUsers(w);
        QVERIFY(form);
        TModalUser user;
        QStringList failures;
        auto check = [&failures](bool AOk, const QString& AWhat) {
            if (!AOk)
                failures << AWhat;
        };
        user.Answers.insert(QStringLiteral("frmInfo"), [&](QWidget* d) {
            auto* grid = KvChild<QTableWidget>(d, "RolesGrid");
            check(QTest::qWaitForWindowExposed(d), QStringLiteral("shown"));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
            check(QApplication::focusWidget() == grid, QStringLiteral("the grid has the keyboard"));
            // The header column lies left of the cells, the header row above them.
            const QPoint cells = grid->viewport()->mapTo(grid, QPoint(0, 0));
            const QRect roles(0, cells.y(), cells.x(), grid->viewport()->height());
            const QRect users(cells.x(), 0, grid->viewport()->width(), cells.y());
            const QRect marks(cells, grid->viewport()->size());
            check(roles.width() >= 140 && users.height() >= 110, QStringLiteral("headers"));
            auto shot = [grid](const QRect& APart) { return grid->grab().toImage().copy(APart); };
            auto inked = [](const QImage& AImage) {
                for (int y = 0; y < AImage.height(); ++y)
                    for (int x = 0; x < AImage.width(); ++x)
                        if (qGray(AImage.pixel(x, y)) < 100)
                            return true;
                return false;
            };
            const QImage rolesAtStart = shot(roles);
            const QImage marksAtStart = shot(marks);
            check(inked(rolesAtStart) && inked(shot(users)), QStringLiteral("names written"));
            QTest::keyClick(grid, Qt::Key_End); // to the last user
            check(grid->horizontalScrollBar()->value() > 0, QStringLiteral("End scrolls to the right"));
            check(shot(marks) != marksAtStart, QStringLiteral("End shows other marks"));
            check(shot(roles) == rolesAtStart, QStringLiteral("the role names stay after End"));
            const QImage usersAtRight = shot(users);
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier); // to the last role
            check(grid->verticalScrollBar()->value() > 0, QStringLiteral("Ctrl+End scrolls down"));
            check(shot(users) == usersAtRight, QStringLiteral("the user names stay after Ctrl+End"));
            check(shot(roles) != rolesAtStart, QStringLiteral("the later roles come into view"));
            QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
            check(shot(roles) == rolesAtStart, QStringLiteral("Ctrl+Home back at the first role"));
            const QImage usersAtStart = shot(users);
            const QPoint over = marks.center() - cells;
            QWheelEvent wheel(over, grid->viewport()->mapToGlobal(over), QPoint(), QPoint(0, -360), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid->viewport(), &wheel);
            check(grid->verticalScrollBar()->value() > 0, QStringLiteral("the wheel scrolls down"));
            check(shot(users) == usersAtStart, QStringLiteral("the user names stay under the wheel"));
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        QVERIFY(ClickNode(form, form->UsersNode()));
        QVERIFY(ChooseFromMenu(form, QStringLiteral("Информация"), QStringLiteral("Роли и пользователи")));
        QCOMPARE(user.Answered, QStringList{QStringLiteral("frmInfo")});
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
    }

    // The users' names in the header row run upwards in the grid's own font (in Arial): each
    // name is as tall on the screen as the grid's font writes it, not a smaller copy.
    void rolesGridHeaderRowWritesInTheGridsFont()
    {
        TZuzWindow w;
        TfrmMetaDataTree* form = ShowManyUsers(w);
        QVERIFY(form);
        TModalUser user;
        QStringList heights;
        user.Answers.insert(QStringLiteral("frmInfo"), [&](QWidget* d) {
            auto* grid = KvChild<QTableWidget>(d, "RolesGrid");
            QTest::qWaitForWindowExposed(d);
            QHeaderView* header = grid->horizontalHeader();
            const QImage shot = header->grab().toImage();
            QFont font = grid->font();
            font.setFamily(QStringLiteral("Arial"));
            const QFontMetrics metrics(font);
            for (int col : {0, 1}) {
                const int left = header->sectionViewportPosition(col);
                int top = -1, bottom = -1;
                for (int y = 0; y < shot.height() - 1; ++y)
                    for (int x = left + 1; x < left + header->sectionSize(col) - 1; ++x)
                        if (qGray(shot.pixel(x, y)) < 100) {
                            if (top < 0)
                                top = y;
                            bottom = y;
                        }
                const QString name = grid->horizontalHeaderItem(col)->text();
                const int inked = top < 0 ? 0 : bottom - top + 1;
                const int wanted = metrics.horizontalAdvance(name);
                if (inked < wanted - 4 || inked > wanted + 1)
                    heights << QStringLiteral("%1: %2 px, the font writes %3").arg(name).arg(inked).arg(wanted);
            }
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        QVERIFY(ClickNode(form, form->UsersNode()));
        QVERIFY(ChooseFromMenu(form, QStringLiteral("Информация"), QStringLiteral("Роли и пользователи")));
        QCOMPARE(user.Answered, QStringList{QStringLiteral("frmInfo")});
        QVERIFY2(heights.isEmpty(), qPrintable(heights.join(QStringLiteral("; "))));
    }

    // What the main window shows of the users-and-roles store (all users, all roles, a user's
    // roles, a role's users) is still there after the information window "Роли и пользователи"
    // and after a roles document, which read the same lists of the store.
    void mainWindowListsStayAfterOtherReaders_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("windows"); // the windows the command shows, answered in turn
        struct TShown {
            const char* Node;
            const char* Grid;
            QStringList Rows;
        };
        const QList<TShown> shown = {
            {"ПОЛЬЗОВАТЕЛИ/alpha", "grdDetailData", {"Гость", "Менеджер"}},
            {"РОЛИ/Менеджер", "grdDetailData", {"alpha", "beta"}},
            {"ПОЛЬЗОВАТЕЛИ", "grdList", {"alpha", "beta", "gamma"}},
            {"РОЛИ", "grdList", {"Гость", "Менеджер"}},
        };
        for (const TShown& s : shown) {
            QTest::addRow("%s, information window", s.Node)
                << QString::fromUtf8(s.Node) << QString::fromLatin1(s.Grid) << s.Rows << QStringLiteral("Информация")
                << QStringLiteral("Роли и пользователи") << QStringList{QStringLiteral("frmInfo")};
            QTest::addRow("%s, roles document", s.Node)
                << QString::fromUtf8(s.Node) << QString::fromLatin1(s.Grid) << s.Rows << QStringLiteral("Документация")
                << QStringLiteral("Печать документации по ролям")
                << QStringList({QStringLiteral("frmProfileListEdit"), QStringLiteral("QFileDialog")});
            QTest::addRow("%s, refresh", s.Node) << QString::fromUtf8(s.Node) << QString::fromLatin1(s.Grid) << s.Rows
                                                 << QStringLiteral("Действия") << QStringLiteral("Обновить") << QStringList();
        }
    }
    void mainWindowListsStayAfterOtherReaders()
    {
        QFETCH(QString, node);
        QFETCH(QString, grid);
        QFETCH(QStringList, rows);
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QStringList, windows);
        TZuzWindow w;
        WriteRolesFolder(*w.Cfg);
        TfrmMetaDataTree* form = w.Load(FillRoles);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QByteArray gridName = grid.toLatin1();
        // The names the grid shows, one per row (the name is a row's only text among its cells).
        auto names = [&] {
            QStringList found;
            for (const QString& row : ShownRows(form, gridName.constData()))
                for (const QString& name : rows)
                    if (row.split(QLatin1Char('|')).contains(name))
                        found << name;
            return found;
        };
        QVERIFY(ClickNode(form, ZuzNode(form, node)));
        QCOMPARE(names(), rows);
        const QString out = w.Folders.Root() + "roles.rtf";
        TTestShell shell; // the word processor that opens the document
        TModalUser user;
        user.Answers.insert(QStringLiteral("frmInfo"), [](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
        user.Answers.insert(QStringLiteral("frmProfileListEdit"), [](QWidget* d) {
            auto* ok = KvChild<QPushButton>(KvChild<TKvComPanel>(d, "ComPanel"), "btnOk");
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        user.Answers.insert(QStringLiteral("QFileDialog"), [out](QWidget*) {
            QWidget* name = QApplication::focusWidget();
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, out);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QVERIFY(ChooseFromMenu(form, menu, item));
        QCOMPARE(user.Answered, windows);
        if (windows.contains(QStringLiteral("QFileDialog")))
            QVERIFY(QFileInfo(out).size() > 0);
        if (ZuzTree(form)->currentItem() == ZuzNode(form, node))
            QCOMPARE(names(), rows);
        // And the node chosen again shows the same.
        QVERIFY(ClickNode(form, form->RootNode()));
        QVERIFY(ClickNode(form, ZuzNode(form, node)));
        QCOMPARE(names(), rows);
    }

    // The menu's procedures show all their columns without scrolling sideways, none cut.
    void menuTableShowsAllItsColumns()
    {
        TZuzWindow w;
        TfrmMetaDataTree* form = w.Load();
        TTestDialogService dialogs;
        int hidden = -1;
        int columns = 0;
        dialogs.ExpectModal("frmInfo", [&](QDialog* d) {
            d->show();
            if (QTest::qWaitForWindowExposed(d)) {
                QTableView* grid = KvChild<TKvDBGrid>(d, "grdInfo")->DBGrid;
                columns = grid->model()->columnCount();
                hidden = grid->horizontalScrollBar()->maximum();
            }
            return int(QDialog::Accepted);
        });
        KvChild<QAction>(form, "actAvailableMenu")->trigger();
        QCOMPARE(columns, 3);
        QCOMPARE(hidden, 0);
    }

    // Each information table shows every column and every text whole in a window that fits the
    // screen: no scrolling sideways, a description too long for the screen wraps in a taller row.
    void infoTablesShowEverythingWhole_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("standard buttons") << "actStandartButtons";
        QTest::newRow("button procedures") << "actAvailableButtons";
        QTest::newRow("menu procedures") << "actAvailableMenu";
        QTest::newRow("variable actions") << "actAvailableActions";
    }
    void infoTablesShowEverythingWhole()
    {
        QFETCH(QString, action);
        TZuzWindow w;
        // An action's name longer than the smallest window.
        ZuzWriteVariables(*w.Cfg, {{"V", "Выбор региона, с которым работает менеджер отдела продаж", "INPUTLIST"}});
        TfrmMetaDataTree* form = w.Load();
        TTestDialogService dialogs;
        QString hidden = QStringLiteral("not shown");
        QRect shown;
        int tallest = 0, oneLine = 0;
        dialogs.ExpectModal("frmInfo", [&](QDialog* d) {
            d->show();
            if (QTest::qWaitForWindowExposed(d)) {
                QCoreApplication::processEvents();
                QTableView* table = KvChild<TKvDBGrid>(d, "grdInfo")->DBGrid;
                hidden = ZuzTableHides(table);
                shown = d->frameGeometry();
                for (int r = 0; r < table->model()->rowCount(); ++r)
                    tallest = std::max(tallest, table->rowHeight(r));
                oneLine = table->verticalHeader()->defaultSectionSize();
            }
            return int(QDialog::Accepted);
        });
        KvChild<QAction>(form, action.toLatin1().constData())->trigger();
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Where the screen leaves room, the window widens rather than wrapping its texts.
        if (shown.width() < screen.width() - 40)
            QVERIFY2(tallest <= oneLine, qPrintable(QStringLiteral("a row %1 px tall in a window %2 px wide")
                                                        .arg(tallest).arg(shown.width())));
        QVERIFY2(shown.width() <= screen.width() && shown.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
    }

    void tableViews()
    {
        TZuzWindow w;
        ZuzWriteVariables(*w.Cfg, {{"V", "Выбор", "INPUTLIST"}});
        TfrmMetaDataTree* form = w.Load();
        TTestDialogService dialogs;
        QString caption;
        int rows = -1;
        QSize size;
        dialogs.ExpectModal("frmInfo", [&](QDialog* d) {
            caption = d->windowTitle();
            rows = KvChild<TClientDataSet>(d, "cdsInfo")->RecordCount();
            size = d->size();
            return int(QDialog::Accepted);
        });
        KvChild<QAction>(form, "actAvailableActions")->trigger();
        QCOMPARE(caption, QStringLiteral("Действия для переменных, доступные в системе"));
        QCOMPARE(rows, 1);
        // A table narrower than the window leaves the window its own size.
        QCOMPARE(size, ZuzInfoSize());
    }
};

QTEST_MAIN(TestZuzDocuments)
#include "tst_zuz_documents.moc"
