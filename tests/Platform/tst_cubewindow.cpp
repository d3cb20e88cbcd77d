// The cube window over a SQLite data source: opened from its window file with its buttons, the
// cube laid out from the default copy or the user's own, the layout written back when the window
// goes, the saved-layout drop-down, named query parameters from the link, and a reload.
#include "Platform/ButtonTableFixture.h"
#include "Platform/ErrorWindowText.h"
#include "Platform/KvButtonsTimer.h"
#include "Platform/CubeForm.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvWindowKinds.h"
#include "Platform/KvWindowMetaSource.h"
#include "cube/CubeDimensions.h"
#include "cube/CubeEngine.h"
#include "cube/CubeGrid.h"
#include "cube/CubeGridCases.h"
#include "cube/CubeGridHeaders.h"
#include "cube/CubeSelectDimList.h"
#include "cube/KvDBCube.h"
#include "data/KvExtraLink.h"
#include "foundation/KvIniFile.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/testsupport/MouseDrag.h"

#include "data/MetaSourceFixture.h"

#include <QAction>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QDrag>
#include <QTimer>
#include <functional>
#include <QApplication>
#include <QListWidget>
#include <QWindow>
#include <QTreeWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

struct TCubeWindowFixture {
    TOrdersDatabase Db;
    QTemporaryDir Dir;
    QString File;

    // The cube reads the query of the sales (the link's parameter leaves out the sale of 1), or
    // with ATable the sales table itself.
    explicit TCubeWindowFixture(bool ATable = false)
    {
        Db.Exec(QStringLiteral("CREATE TABLE SALES (ID INTEGER NOT NULL PRIMARY KEY, REGION VARCHAR(20), "
                               "PRODUCT VARCHAR(20), AMOUNT DOUBLE PRECISION)"));
        for (const char* row : {"1, 'Москва', 'Чай', 10", "2, 'Омск', 'Чай', 4", "3, 'Москва', 'Кофе', 1",
                                "4, 'Тверь', 'Кофе', 100"})
            Db.Exec(QStringLiteral("INSERT INTO SALES VALUES (%1)").arg(QString::fromUtf8(row)));
        File = Dir.filePath(QStringLiteral("config/parameters/sales_cube.ini"));
        QDir().mkpath(QFileInfo(File).absolutePath());
        {
            TKvWindowMetaSource source;
            TKvMetaData& md = *source.MetaData();
            md.DataTechnology = dtBDE;
            md.DataType = ATable ? dtTable : dtQuery;
            md.DataBaseName = QStringLiteral("MAIN");
            if (ATable)
                md.MetaTables.AddMetaTable(QString(), QStringLiteral("SALES"), QString(), QString(), QString());
            else
                md.SQL.SetText(QStringLiteral("SELECT REGION, PRODUCT, AMOUNT FROM SALES WHERE AMOUNT >= :MINAMOUNT"));
            md.MetaFields.AddMetaField("REGION", "Регион", "CUBE_DIM", "", "");
            md.MetaFields.AddMetaField("PRODUCT", "Товар", "CUBE_DIM", "", "");
            md.MetaFields.AddMetaField("AMOUNT", "Сумма", "CUBE_SUM; CUBE_FORMAT 0.#;", "", "");
            TKvIniFile ini(File);
            source.SaveToIni(&ini, QStringLiteral("DATASOURCE"));
            WriteLink(&ini, QString());
            const QList<QStringList> buttons{
                {"Транспонировать", "CUBE_TRANSPOSE", "Ctrl+T", "Component.RunTranspose", "", "1"},
                {"Предпочтение", "CUBE_PREFER", "F9", "Component.RunPrefer", "", "2"},
                {"Обновить", "REFRESH", "F5", "Inner.ReloadWindow", "", "3"},
                {"Обновить куб", "GRID_REFRESH", "F11", "Component.RunRefresh", "", "4"}};
            WriteButtonTable(ini, buttons);
        }
    }

    // The link: one configured parameter named in lower case, asked for when ASwitch says so.
    static void WriteLink(TKvIniFile* AIni, const QString& ASwitch)
    {
        TKvExtraLink link;
        link.ExtraParameters().AddMetaParameter(QStringLiteral("minamount"), ptInfo, QString(), QString(),
                                                QStringLiteral("2"), ASwitch, snEqual);
        link.SaveToIni(AIni, QStringLiteral("EXTRA_LINK"));
    }

    // A window goes as the program lets it go (Free): its files are written first.
    struct TFreeWindow {
        void operator()(TKvWindow* AWindow) const { AWindow->Free(); }
    };
    std::unique_ptr<TCubeForm, TFreeWindow> Open(bool admin, const QString& user = QStringLiteral("user1"))
    {
        TKvWndowDescription d;
        d.rWindowID = 21;
        d.rCaption = QStringLiteral("Анализ - Куб продаж");
        d.rIniFilePath = File;
        std::unique_ptr<TCubeForm, TFreeWindow> form(new TCubeForm(nullptr, d));
        form->AdminRightOverride = admin;
        form->UserLocalDir = Dir.filePath(user);
        form->DefaultLocalDir = Dir.filePath(QStringLiteral("config/local"));
        form->resize(800, 600);
        form->InitWindow();
        return form;
    }
    static QStringList Rows(TCubeForm& f) { return f.Component->CubeEngine()->Rows().Names(); }
    static QStringList Cols(TCubeForm& f) { return f.Component->CubeEngine()->Cols().Names(); }
    static QAction* Button(TCubeForm& f, int code)
    {
        TKvBillItem* item = f.Component->Bill.FindByCodeButton(code);
        return item ? item->Action.data() : nullptr;
    }
    // The user's own layout: each field on the rows ("CUBE_HOR"), the columns ("CUBE_VER") or
    // neither ("CUBE_NONE").
    void WriteUserLayout(const QString& ARegion, const QString& AProduct)
    {
        QDir().mkpath(Dir.filePath("user1/parameters"));
        TKvIniFile ini(Dir.filePath("user1/parameters/sales_cube.ini"));
        ini.WriteString("COMPONENT", "REGION", ARegion);
        ini.WriteString("COMPONENT", "PRODUCT", AProduct);
    }
    // The user's two named layouts: "По товарам" (the goods on the columns) and "Крест" (the
    // regions on the columns, the goods on the rows).
    void WriteNamedLayouts()
    {
        TKvIniFile ini(Dir.filePath("user1/parameters/sales_cube.ini"));
        ini.WriteInteger("COMPONENT", "COMPONENTPREFERCOUNT", 2);
        ini.WriteString("COMPONENT", "COMPONENTPREFERNAME_0", "По товарам");
        ini.WriteStrings("COMPONENT", "COMPONENTHORIZONTAL_0", QStringList{"PRODUCT"});
        ini.WriteString("COMPONENT", "COMPONENTPREFERNAME_1", "Крест");
        ini.WriteStrings("COMPONENT", "COMPONENTHORIZONTAL_1", QStringList{"REGION"});
        ini.WriteStrings("COMPONENT", "COMPONENTVERTICAL_1", QStringList{"PRODUCT"});
    }
    // The window opened for the user and shown on the screen.
    std::unique_ptr<TCubeForm, TFreeWindow> Show()
    {
        auto form = Open(false);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the cube window was not shown");
        return form;
    }
    // The sections of a bar as the user reads them.
    static QStringList Texts(const TCubeDimensionBar* ABar)
    {
        QStringList texts;
        for (const THeaderSection& s : ABar->Sections())
            texts << s.Text;
        return texts;
    }
};

// The entries of a command's drop-down list as the menu shows them (empty for a line): "&&" shows
// one "&", a single "&" marks the next letter and is not shown.
QStringList ShownEntries(TKvBillItem* AItem)
{
    QStringList shown;
    for (QAction* a : AItem->ToolButton->menu()->actions()) {
        if (a->isSeparator()) {
            shown << QString();
            continue;
        }
        QString text = a->text();
        text.replace(QStringLiteral("&&"), QString(QChar(0x1)));
        text.remove(QLatin1Char('&'));
        text.replace(QChar(0x1), QLatin1Char('&'));
        shown << text;
    }
    return shown;
}

// Opens the command's drop-down list under its button and clicks the entry shown as ACaption.
bool ChooseEntry(TKvBillItem* AItem, const QString& ACaption)
{
    QMenu* menu = AItem->ToolButton->menu();
    const QStringList shown = ShownEntries(AItem);
    const int i = shown.indexOf(ACaption);
    if (i < 0 || shown.lastIndexOf(ACaption) != i)
        return false;
    QAction* entry = menu->actions().at(i);
    menu->popup(AItem->ToolButton->mapToGlobal(QPoint(0, AItem->ToolButton->height())));
    if (!QTest::qWaitForWindowExposed(menu))
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    return QTest::qWaitFor([menu] { return !menu->isVisible(); });
}

// A point of a bar's section: in its left (0), middle (1) or right (2) third, half-way down.
QPoint InSection(const TCubeDimensionBar* ABar, int ASection, int AThird)
{
    const THeaderSection& s = ABar->Sections().at(ASection);
    return QPoint(s.Left + s.Width * (2 * AThird + 1) / 6, ABar->height() / 2);
}

// The user drags along a bar with the mouse: the button pressed at AFrom, the pointer moved two
// pixels at a time straight to ATo, never leaving the bar (the bar starts its drag on the way and
// the window system's drag loop takes the rest of the way), the button let go at ATo.
void DragAlong(QWidget* ABar, QPoint AFrom, QPoint ATo)
{
    bool released = false;
    QPoint at = AFrom;
    const auto step = [&] {
        if (at == ATo)
            return false;
        at += QPoint(qBound(-2, ATo.x() - at.x(), 2), qBound(-2, ATo.y() - at.y(), 2));
        QTest::mouseMove(ABar, at);
        return true;
    };
    std::function<void()> inside = [&] {
        if (released)
            return;
        if (ABar->findChildren<QDrag*>().isEmpty()) {
            QTimer::singleShot(10, inside);
            return;
        }
        while (step()) {
        }
        QTest::mouseRelease(ABar, Qt::LeftButton, {}, ATo);
        released = true;
    };
    QTest::mousePress(ABar, Qt::LeftButton, {}, AFrom);
    QTimer::singleShot(10, inside);
    while (!released && step()) {
    }
    if (!released) {
        QTest::mouseRelease(ABar, Qt::LeftButton, {}, ATo);
        released = true;
    }
    QTest::qWait(20);
}

// The user drags the border at AEdge of a header ADelta pixels to the right, in steps of three.
void DragBorder(QWidget* AHeader, const QPoint& AEdge, int ADelta)
{
    QTest::mousePress(AHeader, Qt::LeftButton, {}, AEdge);
    for (int dx = 3; dx <= ADelta; dx += 3)
        QTest::mouseMove(AHeader, AEdge + QPoint(dx, 0));
    QTest::mouseRelease(AHeader, Qt::LeftButton, {}, AEdge + QPoint(ADelta, 0));
}

} // namespace

class TstCubeWindow : public QObject {
    Q_OBJECT

private slots:
    void kindIsRegistered()
    {
        const TKvWindowKind* kind = KvFindWindowKind(QStringLiteral("CubeWindow"));
        QVERIFY(kind);
        QVERIFY(!kind->StandIn);
        QVERIFY(!kind->PlaceNextToActive);
    }

    void opensBuildsAndRunsButtons()
    {
        TCubeWindowFixture fx;
        auto form = fx.Open(false);
        QVERIFY(form->InitedWindow());
        QVERIFY(form->Component->Active());
        QCOMPARE(TCubeWindowFixture::Rows(*form), QStringList{"REGION"});
        // The link's parameter (named in another case) limits the query: the row of 1 is left out.
        QCOMPARE(form->Component->CubeEngine()->RecordCount(), 3);
        QCOMPARE(form->Component->ExportFileName(), QStringLiteral("Анализ - Куб продаж"));
        QCOMPARE(form->Component->Bill.Count(), 4);
        // The saved-layout button is a drop-down with a separator and the save entry.
        TKvBillItem* prefer = form->Component->Bill.FindByCodeButton(2);
        QVERIFY(prefer->DropDown);
        QStringList entries;
        for (QAction* a : prefer->MenuItem->menu()->actions())
            entries << a->text();
        QVERIFY2(entries.endsWith(QStringLiteral("Сохранить...")), qPrintable(entries.join('|')));
        // A button runs the component's command by name.
        TCubeWindowFixture::Button(*form, 1)->trigger();
        QCOMPARE(TCubeWindowFixture::Cols(*form), QStringList{"REGION"});
        QVERIFY(TCubeWindowFixture::Rows(*form).isEmpty());
        QString value;
        bool nullIfEmpty = false;
        QVERIFY(form->DoSetNamedParamStringValue(nullptr, QStringLiteral("MinAmount"), value, nullIfEmpty));
        QCOMPARE(value, QStringLiteral("2"));
        QVERIFY(nullIfEmpty);
        QVERIFY(!form->DoSetNamedParamStringValue(nullptr, QStringLiteral("OTHER"), value, nullIfEmpty));
    }

    void layoutCopies()
    {
        TCubeWindowFixture fx;
        const QString defaultCopy = fx.Dir.filePath("config/local/sales_cube.ini");
        // The administrator's closing writes the default copy.
        {
            auto admin = fx.Open(true, "admin");
            admin->Component->RunTranspose(nullptr);
            admin->ReloadWindow(nullptr); // the layout survives the reload
            QCOMPARE(TCubeWindowFixture::Cols(*admin), QStringList{"REGION"});
        }
        QVERIFY(QFile::exists(defaultCopy));
        QCOMPARE(TKvIniFile(defaultCopy).ReadString("COMPONENT", "REGION", ""), QStringLiteral("CUBE_VER"));
        // A user without a copy of his own sees the default layout; his closing writes his copy.
        const QString userCopy = fx.Dir.filePath("user1/parameters/sales_cube.ini");
        {
            auto user = fx.Open(false);
            QCOMPARE(TCubeWindowFixture::Cols(*user), QStringList{"REGION"});
            user->Component->CubeEngine()->Cols().Clear();
            user->Component->CubeEngine()->Rows().Clear();
            user->Component->CubeEngine()->Rows().AddName("PRODUCT");
            user->Component->CubeEngine()->Build();
        }
        QVERIFY(QFile::exists(userCopy));
        // From then on his own copy is used.
        {
            auto user = fx.Open(false);
            QCOMPARE(TCubeWindowFixture::Rows(*user), QStringList{"PRODUCT"});
            QVERIFY(TCubeWindowFixture::Cols(*user).isEmpty());
            // A reload keeps the layout.
            user->ReloadWindow(nullptr);
            QCOMPARE(TCubeWindowFixture::Rows(*user), QStringList{"PRODUCT"});
            QVERIFY(user->Component->Active());
        }
        // The default copy was not touched by the user.
        QCOMPARE(TKvIniFile(defaultCopy).ReadString("COMPONENT", "REGION", ""), QStringLiteral("CUBE_VER"));
    }

    // An administrator and a user on one workstation share its copy of the window file: the
    // administrator's close leaves the input dialog's values there, and the user, who has no
    // layout of his own, still gets the default copy's.
    void administratorsCloseLeavesTheUserTheDefault()
    {
        TCubeWindowFixture fx;
        const QString shared = fx.Dir.filePath("shared/parameters/sales_cube.ini");
        {
            auto admin = fx.Open(true, "shared");
            admin->show();
            QVERIFY(QTest::qWaitForWindowExposed(admin.get()));
            QToolButton* transpose = admin->Component->Bill.FindByCodeButton(1)->ToolButton;
            QVERIFY(transpose);
            QTest::mouseClick(transpose, Qt::LeftButton);
            QCOMPARE(TCubeWindowFixture::Cols(*admin), QStringList{"REGION"});
        }
        QVERIFY(QFile::exists(shared));
        QVERIFY(!TKvIniFile(shared).SectionExists("COMPONENT"));
        {
            auto user = fx.Open(false, "shared");
            QCOMPARE(TCubeWindowFixture::Cols(*user), QStringList{"REGION"});
            QVERIFY(TCubeWindowFixture::Rows(*user).isEmpty());
        }
        QCOMPARE(TKvIniFile(shared).ReadString("COMPONENT", "REGION", ""), QStringLiteral("CUBE_VER"));
    }

    // The button editor's set-up of a many-buttons button chooses its buttons in "Выбор действий";
    // the chosen ones, in order, are added to its list.
    void manyButtonsAreSetUpInTheEditor()
    {
        TCubeWindowFixture fx;
        {
            TKvIniFile ini(fx.File);
            WriteButtonTable(ini, {{"Транспонировать", "CUBE_TRANSPOSE", "Ctrl+T", "Component.RunTranspose", "", "1"},
                                   {"Обновить", "REFRESH", "F5", "Inner.ReloadWindow", "", "3"},
                                   {"Цепочка", "", "", "Inner.RunManyButtons", "", "4"}});
        }
        auto form = fx.Open(true, "admin");
        // The editor hands a set-up it cannot do itself to the window, as for its selected line;
        // its own switch-on needs the main window's picture bin, which this window has none of.
        auto* editor = KvChild<TKvButtonsConfig>(form.get(), "KvButtonsConfig1");
        QVERIFY(editor->ParentRunMethod);
        TTestDialogService dialogs;
        QString title;
        QStringList offered;
        dialogs.ExpectModal("KvMultiStringDialog", [&](QDialog* d) {
            title = d->windowTitle();
            auto* from = KvChild<QListWidget>(d, "lbxFrom");
            for (int i = 0; i < from->count(); ++i)
                offered << from->item(i)->text();
            auto* chosen = KvChild<QListWidget>(d, "lbxTo");
            chosen->clear();
            chosen->addItems({"Обновить", "Транспонировать"});
            return int(mrOk);
        });
        QVERIFY(editor->ParentRunMethod(form->Component, QStringLiteral("Inner"), QStringLiteral("RunManyButtons"), 4));
        QCOMPARE(title, QStringLiteral("Выбор действий"));
        QCOMPARE(offered, QStringList({"Транспонировать", "Обновить", "Цепочка"}));
        QCOMPARE(form->LoadButtonParameters("BUTTON_ID4"), QStringLiteral("3|1"));
        QCOMPARE(dialogs.Pending(), 0);
    }

    // A button press is written to the audit log with the window's code and initial caption.
    void buttonPressIsAuditedWithTheWindow()
    {
        struct TEvents : QObject, IKvAuditSink {
            QList<TKvAuditEvent>* Out;
            TEvents(QList<TKvAuditEvent>* out, QObject* parent) : QObject(parent), Out(out) {}
            void AddEvent(const TKvAuditEvent& AEvent) override { Out->append(AEvent); }
            void SaveEventList() override {}
        };
        QList<TKvAuditEvent> events;
        const TKvAuditRecorderFactory saved = KvAuditRecorderFactory();
        KvSetAuditRecorderFactory([&events](TKvDataWindow* w) -> IKvAuditSink* { return new TEvents(&events, w); });
        TCubeWindowFixture fx;
        auto form = fx.Open(false);
        KvSetAuditRecorderFactory(saved);
        events.clear();
        TCubeWindowFixture::Button(*form, 1)->trigger();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().Action, QStringLiteral("Транспонировать"));
        QCOMPARE(events.first().RunName, QStringLiteral("Component.RunTranspose"));
        QCOMPARE(events.first().WindowCode, 21);
        QCOMPARE(events.first().InitialCaption, form->InitialCaption());
        QVERIFY(!events.first().InitialCaption.isEmpty());
        QCOMPARE(events.first().Data, QString());
    }

    // A timer configured to press a button the window does not have: the press goes on with no
    // procedure and ends in "Метод не определен." (the cube window, unlike the grid window, does
    // not stop silently).
    void timerPressOfAMissingButtonIsReported()
    {
        TCubeWindowFixture fx;
        {
            TKvIniFile ini(fx.File);
            ini.WriteInteger(QStringLiteral("KV_TIMER"), QStringLiteral("KVTIMER_TIMERBUTTON"), 99);
            ini.UpdateFile();
        }
        auto form = fx.Open(false);
        QCOMPARE(form->ButtonsTimer->TimerButton(), 99);
        TTestDialogService dialogs;
        QString error;
        dialogs.ExpectModal("ErrorShowWindow", [&error](QDialog* d) {
            error = KvErrorWindowText(d);
            return int(mrOk);
        });
        form->ButtonsTimer->LaunchButtonProc();
        dialogs.VerifyAllUsed();
        QVERIFY2(error.contains(QStringLiteral("Метод не определен.")) && error.contains(QStringLiteral("Имя метода: ''")),
                 qPrintable(error));
        // A pressed button of its own still runs.
        TCubeWindowFixture::Button(*form, 1)->trigger();
        QCOMPARE(TCubeWindowFixture::Cols(*form), QStringList{"REGION"});
    }

    // The value list of a dimension, opened by its filter button in the window that has
    // "Содержимое" on Enter: Enter and keypad Enter apply the ticks, Esc cancels them, and the
    // window's command does not run (it would show the cell's records).
    void valueListKeysBeforeTheWindowsCommands_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("applied");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
    }
    void valueListKeysBeforeTheWindowsCommands()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, applied);
        TCubeWindowFixture fx;
        {
            TKvIniFile ini(fx.File);
            WriteButtonTable(ini, {{"Содержимое", "CUBE_DRILLDOWN", "Return", "Component.RunDrillDown", "", "1"},
                                   {"Транспонировать", "CUBE_TRANSPOSE", "Ctrl+T", "Component.RunTranspose", "", "2"}});
        }
        TTestDialogService dialogs; // the cell's records would come as an unexpected window
        auto form = fx.Open(false);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        TCubeEngine* engine = form->Component->CubeEngine();
        TCubeDimensionBar* bar = form->Component->CubeGrid()->RowDimensions();
        form->Component->CubeGrid()->setFocus();
        // The filter button at the right end of the first section, pressed as the window system
        // delivers the press.
        const THeaderSection& section = bar->Sections().at(0);
        const QPoint button(section.Right() - 14, bar->height() / 2);
        QWindow* window = bar->window()->windowHandle();
        const QPoint at = window->mapFromGlobal(bar->mapToGlobal(button));
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        TfrmCubeSelectDimList* list = TCubeDimensionBar::FiltrationWindow();
        QTRY_VERIFY(list && list->isVisible());
        QCOMPARE(list->CheckedValues(), QStringList({"Москва", "Омск", "Тверь"}));
        // Space unticks the current value, as in any check list.
        QTRY_VERIFY(QApplication::focusWidget() == list->clbDimensions());
        list->clbDimensions()->setCurrentRow(1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(list->CheckedValues(), QStringList({"Москва", "Тверь"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!list->isVisible());
        dialogs.VerifyAllUsed();
        QCOMPARE(engine->DimensionFilters().Count(), applied ? 1 : 0);
        QCOMPARE(bar->ButtonImageIndex(0), applied ? 2 : 0);
    }

    // A sale added to the table beside the program shows after the window's reload (F5) and after
    // the cube's "Обновить" (F11), over a query and over the table itself: both read the records
    // again, not the ones read when the window opened.
    void reloadAndRefreshShowTheTableAsItIsNow_data()
    {
        QTest::addColumn<bool>("table");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("before");
        QTest::newRow("query, reload") << false << int(Qt::Key_F5) << 3;
        QTest::newRow("query, refresh") << false << int(Qt::Key_F11) << 3;
        QTest::newRow("table, reload") << true << int(Qt::Key_F5) << 4;
        QTest::newRow("table, refresh") << true << int(Qt::Key_F11) << 4;
    }
    void reloadAndRefreshShowTheTableAsItIsNow()
    {
        QFETCH(bool, table);
        QFETCH(int, key);
        QFETCH(int, before);
        TCubeWindowFixture fx{table};
        auto form = fx.Open(false);
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->Component->CubeGrid()->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(form->Component->CubeEngine()->RecordCount(), before);
        fx.Db.Exec(QStringLiteral("INSERT INTO SALES VALUES (5, 'Пермь', 'Чай', 7)"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTRY_COMPARE(form->Component->CubeEngine()->RecordCount(), before + 1);
        QCOMPARE(TCubeWindowFixture::Rows(*form), QStringList{"REGION"});
    }

    // A saved layout that names none of the fields (here only the folder of the last export)
    // empties both sides of the cube.
    void layoutNamingNoFieldEmptiesBothSides()
    {
        TCubeWindowFixture fx;
        QVERIFY(QDir().mkpath(fx.Dir.filePath("user1/parameters")));
        {
            TKvIniFile ini(fx.Dir.filePath("user1/parameters/sales_cube.ini"));
            ini.WriteString("COMPONENT", "CUBE_EXPORTDIR", fx.Dir.path());
        }
        auto form = fx.Open(false);
        QVERIFY(form->Component->Active());
        QVERIFY(TCubeWindowFixture::Rows(*form).isEmpty());
        QVERIFY(TCubeWindowFixture::Cols(*form).isEmpty());
        QCOMPARE(form->Component->ExportDir(), fx.Dir.path());
    }

    // The saved-layout drop-down opens with its first entry ticked; a click on
    // the button's face steps to the next entry and applies that layout, which is then the ticked one.
    void savedLayoutDropDownTicksTheFirst()
    {
        TCubeWindowFixture fx;
        QVERIFY(QDir().mkpath(fx.Dir.filePath("user1/parameters")));
        fx.WriteUserLayout("CUBE_HOR", "CUBE_NONE");
        fx.WriteNamedLayouts();
        auto form = fx.Open(false);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        TKvBillItem* prefer = form->Component->Bill.FindByCodeButton(2);
        QVERIFY(prefer && prefer->ToolButton && prefer->ToolButton->menu());
        QStringList entries, checked;
        for (QAction* a : prefer->ToolButton->menu()->actions()) {
            entries << a->text();
            if (a->isChecked())
                checked << a->text();
        }
        QCOMPARE(entries.first(), QStringLiteral("По товарам"));
        QCOMPARE(checked, QStringList{QStringLiteral("По товарам")});
        QCOMPARE(TCubeWindowFixture::Rows(*form), QStringList{"REGION"});
        QTest::mouseClick(prefer->ToolButton, Qt::LeftButton, {}, QPoint(4, prefer->ToolButton->height() / 2));
        QTRY_COMPARE(TCubeWindowFixture::Cols(*form), QStringList{"PRODUCT"});
        QCOMPARE(TCubeWindowFixture::Rows(*form), QStringList{"REGION"});
        checked.clear();
        for (QAction* a : prefer->ToolButton->menu()->actions())
            if (a->isChecked())
                checked << a->text();
        QCOMPARE(checked, QStringList{QStringLiteral("Крест")});
    }

    // The component's methods that are no commands are reached by a configured button by name
    // ("Component.Build" ...): the button pressed in the window runs the method, with no error box.
    // The three that name a saved layout take the name from the button's caption.
    void nonCommandMethodsRunFromAButton_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("after"); // rows / columns / the layout "Крест" / the layout names
        // The user's layout: the goods on the rows, the regions on the columns.
        QTest::newRow("Build") << "Build" << "Заново" << "REGION / - / REGION|PRODUCT / По товарам;Крест";
        QTest::newRow("Tune") << "Tune" << "Собрать" << "PRODUCT / REGION / REGION|PRODUCT / По товарам;Крест";
        QTest::newRow("Prepare") << "Prepare" << "Готовить" << "PRODUCT / REGION / REGION|PRODUCT / По товарам;Крест";
        QTest::newRow("IsCubeReady") << "IsCubeReady" << "Готов?" << "PRODUCT / REGION / REGION|PRODUCT / По товарам;Крест";
        QTest::newRow("KeepPreferItem") << "KeepPreferItem" << "Крест" << "PRODUCT / REGION / PRODUCT|REGION / По товарам;Крест";
        QTest::newRow("SharePreferItem") << "SharePreferItem" << "&Крест" << "REGION / PRODUCT / REGION|PRODUCT / По товарам;Крест";
        QTest::newRow("DeletePreferItem") << "DeletePreferItem" << "Крест" << "PRODUCT / REGION / - / По товарам";
    }
    void nonCommandMethodsRunFromAButton()
    {
        QFETCH(QString, method);
        QFETCH(QString, caption);
        QFETCH(QString, after);
        TCubeWindowFixture fx;
        {
            TKvIniFile ini(fx.File);
            WriteButtonTable(ini, {{"Транспонировать", "CUBE_TRANSPOSE", "Ctrl+T", "Component.RunTranspose", "", "1"},
                                   {caption, "GRID_REFRESH", "", "Component." + method, "", "5"}});
        }
        QVERIFY(QDir().mkpath(fx.Dir.filePath("user1/parameters")));
        fx.WriteUserLayout("CUBE_VER", "CUBE_HOR");
        fx.WriteNamedLayouts();
        TTestDialogService dialogs; // an error box would fail the test
        auto form = fx.Show();
        TKvDBCube* cube = form->Component;
        QCOMPARE(TCubeWindowFixture::Rows(*form), QStringList{"PRODUCT"});
        if (method == QLatin1String("Tune"))
            cube->CubeEngine()->SetActive(false);
        TKvBillItem* item = cube->Bill.FindByCodeButton(5);
        QVERIFY(item && item->ToolButton);
        QTest::mouseClick(item->ToolButton, Qt::LeftButton);
        QTest::qWait(50);
        const auto names = [](const QStringList& AList) { return AList.isEmpty() ? QStringLiteral("-") : AList.join('|'); };
        QString layout = QStringLiteral("-");
        for (int i = 0; i < cube->PreferList().Count(); ++i)
            if (TKvPreferItem* p = cube->PreferList().Items(i); p && p->PreferName() == QStringLiteral("Крест"))
                layout = names(p->PreferHorizontal()) + QLatin1Char('|') + names(p->PreferVertical());
        QCOMPARE(names(TCubeWindowFixture::Rows(*form)) + " / " + names(TCubeWindowFixture::Cols(*form)) + " / " + layout
                     + " / " + cube->KnowPreferItems(),
                 after);
        if (method == QLatin1String("Tune"))
            QVERIFY(cube->CubeEngine()->Active());
        // The window's buttons are there once each, and still run.
        QTRY_COMPARE(cube->Bill.Count(), 2);
        QVERIFY(cube->Bill.FindByCodeButton(5)->ToolButton);
        TCubeWindowFixture::Button(*form, 1)->trigger();
        dialogs.VerifyAllUsed();
    }

    // A dimension dragged along its own bar, the pointer never leaving the bar, lands where the
    // pointer lets it go: before the section over its left third, in its place over the middle,
    // after it over the right third; a slip inside the section it was pressed on changes nothing.
    // Row bar and column bar alike, in the window the user works in.
    void dragAlongItsOwnBar_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<int>("target"); // the section let go over; -1: a slip inside the pressed one
        QTest::addColumn<int>("third");
        QTest::addColumn<QStringList>("after");
        const QStringList same{"REGION", "PRODUCT"};
        const QStringList swapped{"PRODUCT", "REGION"};
        for (bool rows : {true, false}) {
            const QString bar = rows ? QStringLiteral("row bar, ") : QStringLiteral("column bar, ");
            QTest::newRow(qPrintable(bar + "before the next")) << rows << 1 << 0 << same;
            QTest::newRow(qPrintable(bar + "onto the next")) << rows << 1 << 1 << swapped;
            QTest::newRow(qPrintable(bar + "after the next")) << rows << 1 << 2 << swapped;
            QTest::newRow(qPrintable(bar + "slip in its own section")) << rows << -1 << 0 << same;
        }
    }
    void dragAlongItsOwnBar()
    {
        if (!KvPlatformDrags())
            QSKIP("the platform carries no drags (run on Xvfb)");
        QFETCH(bool, rows);
        QFETCH(int, target);
        QFETCH(int, third);
        QFETCH(QStringList, after);
        TCubeWindowFixture fx;
        const QString side = rows ? QStringLiteral("CUBE_HOR") : QStringLiteral("CUBE_VER");
        fx.WriteUserLayout(side, side);
        auto form = fx.Show();
        TCubeGrid* grid = form->Component->CubeGrid();
        TCubeDimensionBar* bar = rows ? grid->RowDimensions() : grid->ColDimensions();
        QCOMPARE(TCubeWindowFixture::Texts(bar), QStringList({"Регион", "Товар"}));
        const THeaderSection first = bar->Sections().at(0);
        const QPoint from(first.Left + 6, bar->height() / 2);
        // The slip: as far as the section lets the pointer go, 15 pixels at least.
        const QPoint to = target < 0 ? QPoint(first.Left + qMax(21, qMin(first.Width - 6, 86)), from.y())
                                     : InSection(bar, target, third);
        QVERIFY(target >= 0 || bar->GetSectionNo(to.x(), to.y()) == 0);
        DragAlong(bar, from, to);
        QTRY_COMPARE(rows ? TCubeWindowFixture::Rows(*form) : TCubeWindowFixture::Cols(*form), after);
        QVERIFY((rows ? TCubeWindowFixture::Cols(*form) : TCubeWindowFixture::Rows(*form)).isEmpty());
        QStringList captions;
        for (const QString& name : after)
            captions << (name == QLatin1String("REGION") ? QStringLiteral("Регион") : QStringLiteral("Товар"));
        QCOMPARE(TCubeWindowFixture::Texts(bar), captions);
    }

    // A layout saved under a name holding ";", "&", a double quote, or the "-" of a line, is one
    // entry of the "Предпочтение" list, shown as typed: right after the save and when the window is
    // opened again. Chosen, it puts its arrangement back.
    void layoutNamesComeBackWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("semicolon") << QStringLiteral("Регион; товар");
        QTest::newRow("ampersand") << QStringLiteral("Чай & кофе");
        QTest::newRow("quotes") << QStringLiteral("\"Крест\" ;\"");
        QTest::newRow("dash") << QStringLiteral("-");
    }
    void layoutNamesComeBackWhole()
    {
        QFETCH(QString, name);
        TCubeWindowFixture fx;
        fx.WriteUserLayout("CUBE_HOR", "CUBE_VER");
        TTestDialogService dialogs;
        const QStringList expected{name, QString(), QStringLiteral("Сохранить...")};
        {
            auto form = fx.Show();
            TKvBillItem* prefer = form->Component->Bill.FindByCodeButton(2);
            QVERIFY(prefer && prefer->ToolButton && prefer->ToolButton->menu());
            dialogs.ExpectModal("KvStringsDialog", [&dialogs, name](QDialog* d) {
                dialogs.ExpectInput("Введите", name);
                KvChild<QAction>(d, "actAdd")->trigger();
                return int(mrOk);
            });
            QVERIFY(ChooseEntry(prefer, QStringLiteral("Сохранить...")));
            dialogs.VerifyAllUsed();
            QCOMPARE(ShownEntries(prefer), expected);
        }
        auto form = fx.Show();
        TKvBillItem* prefer = form->Component->Bill.FindByCodeButton(2);
        QVERIFY(prefer && prefer->ToolButton);
        QCOMPARE(ShownEntries(prefer), expected);
        TCubeWindowFixture::Button(*form, 1)->trigger(); // transposed
        QCOMPARE(TCubeWindowFixture::Rows(*form), QStringList{"PRODUCT"});
        QVERIFY(ChooseEntry(prefer, name));
        QTRY_COMPARE(TCubeWindowFixture::Rows(*form), QStringList{"REGION"});
        QCOMPARE(TCubeWindowFixture::Cols(*form), QStringList{"PRODUCT"});
    }

    // With a value list open, a click on another section's filter button opens that section's
    // list (the click closes the open one on its way); a click on the open list's own button only
    // closes it. Clicked by the X server's own pointer, as a user clicks, time after time.
    void filterButtonOfAnotherSectionOpensItsList()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("clicked with xdotool on an X server");
        TCubeWindowFixture fx;
        fx.WriteUserLayout("CUBE_HOR", "CUBE_HOR");
        auto form = fx.Show();
        // An X server without a window manager activates no window: the pointer's clicks reach
        // the window under it all the same.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        TCubeDimensionBar* bar = form->Component->CubeGrid()->RowDimensions();
        const auto click = [bar](int ASection) {
            const THeaderSection& s = bar->Sections().at(ASection);
            const QPoint at = bar->mapToGlobal(QPoint(s.Right() - 14, bar->height() / 2));
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                         QString::number(at.y()), QStringLiteral("click"),
                                                         QStringLiteral("1")});
        };
        const auto listOf = [](int ASection) {
            TfrmCubeSelectDimList* list = TCubeDimensionBar::FiltrationWindow();
            return list && list->isVisible() && list->Index() == ASection;
        };
        QStringList missed;
        for (int round = 0; round < 5; ++round) {
            click(0);
            if (!QTest::qWaitFor([&] { return listOf(0); }, 3000))
                missed << QStringLiteral("round %1: the first list").arg(round);
            QTest::qWait(100);
            click(1);
            if (!QTest::qWaitFor([&] { return listOf(1); }, 3000))
                missed << QStringLiteral("round %1: the other section's list").arg(round);
            // The user's pause before clicking the same button again (not a double click).
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            click(1);
            (void)QTest::qWaitFor([] { return !TCubeDimensionBar::FiltrationWindow()->isVisible(); }, 3000);
            if (TCubeDimensionBar::FiltrationWindow()->isVisible())
                missed << QStringLiteral("round %1: its own button left the list open").arg(round);
            QTest::qWait(QApplication::doubleClickInterval() + 100);
        }
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral("; "))));
    }

    // The filter button under the pointer shows its hover picture; once its value list closes with
    // OK, the pointer resting on the list's place below the bar, the button shows its plain picture
    // again at once. On an X server the pointer is the server's own (xdotool), as a user moves it.
    void filterButtonLeavesItsHoverWhenTheListCloses()
    {
        TCubeWindowFixture fx;
        fx.WriteUserLayout("CUBE_HOR", "CUBE_HOR");
        auto form = fx.Show();
        TCubeDimensionBar* bar = form->Component->CubeGrid()->RowDimensions();
        const bool server = QGuiApplication::platformName() == QLatin1String("xcb")
                            && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
        const auto point = [server](QWidget* AWidget, QPoint AAt, bool AClick) {
            if (!server) {
                QTest::mouseMove(AWidget, AAt);
                if (AClick)
                    QTest::mouseClick(AWidget, Qt::LeftButton, {}, AAt);
                return;
            }
            const QPoint at = AWidget->mapToGlobal(AAt);
            QStringList args{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
            if (AClick)
                args << QStringLiteral("click") << QStringLiteral("1");
            QProcess::execute(QStringLiteral("xdotool"), args);
        };
        // The white frame of the hover picture, drawn round the button's 16 x 16 box on the blue
        // of the section (its lines blend with the blue: they show as pixels with red in them).
        const auto framed = [bar] {
            const QImage shot = bar->grab().toImage();
            const THeaderSection& s = bar->Sections().at(0);
            const QRect box(s.Left + s.Width - 21, 1, 16, 16);
            int white = 0;
            for (int x = box.left(); x <= box.right(); ++x)
                for (int y = box.top(); y <= box.bottom(); ++y)
                    if ((x == box.left() || x == box.right() || y == box.top() || y == box.bottom())
                        && qRed(shot.pixel(x, y)) > 60)
                        ++white;
            return white;
        };
        QCOMPARE(framed(), 0);
        const THeaderSection s = bar->Sections().at(0);
        const QPoint button(s.Right() - 14, bar->height() / 2);
        point(bar, button - QPoint(30, 0), false);
        point(bar, button, false);
        QTRY_VERIFY2(framed() > 30, "the hover picture under the pointer");
        point(bar, button, true);
        QTRY_VERIFY(TCubeDimensionBar::FiltrationWindow() && TCubeDimensionBar::FiltrationWindow()->isVisible());
        TfrmCubeSelectDimList* list = TCubeDimensionBar::FiltrationWindow();
        auto* ok = list->findChild<QToolButton*>(QStringLiteral("btnOk"));
        QVERIFY(ok);
        point(ok, ok->rect().center(), false);
        point(ok, ok->rect().center(), true);
        QTRY_VERIFY(!list->isVisible());
        QTest::qWait(100);
        QCOMPARE(framed(), 0);
    }

    // The border between two value columns is dragged in the value grid itself: the column takes
    // the width, and its header above takes it too.
    void valueColumnSizedByItsBorder()
    {
        TCubeWindowFixture fx;
        fx.WriteUserLayout("CUBE_HOR", "CUBE_VER");
        auto form = fx.Show();
        TCubeGrid* grid = form->Component->CubeGrid();
        TCubeGridCases* cases = grid->Cases();
        QWidget* view = cases->viewport();
        const int before = cases->columnWidth(0);
        const QPoint border(cases->columnViewportPosition(0) + before - 1,
                            cases->rowViewportPosition(0) + cases->rowHeight(0) / 2);
        QTest::mouseMove(view, border - QPoint(20, 0));
        QVERIFY(view->cursor().shape() != Qt::SplitHCursor);
        QTest::mouseMove(view, border);
        QCOMPARE(view->cursor().shape(), Qt::SplitHCursor);
        DragBorder(view, border, 30);
        QCOMPARE(cases->columnWidth(0), before + 30);
        QCOMPARE(grid->ColHeaders()->columnWidth(0), before + 30);
        // Narrowed the same way.
        const QPoint moved = border + QPoint(30, 0);
        QTest::mousePress(view, Qt::LeftButton, {}, moved);
        for (int dx = 3; dx <= 45; dx += 3)
            QTest::mouseMove(view, moved - QPoint(dx, 0));
        QTest::mouseRelease(view, Qt::LeftButton, {}, moved - QPoint(45, 0));
        QCOMPARE(cases->columnWidth(0), before - 15);
        QCOMPARE(grid->ColHeaders()->columnWidth(0), before - 15);
    }

    // The value grid frames its cells with black lines, between the columns and between the rows.
    void valueCellsAreFramedInBlack()
    {
        TCubeWindowFixture fx;
        fx.WriteUserLayout("CUBE_HOR", "CUBE_VER");
        auto form = fx.Show();
        TCubeGridCases* cases = form->Component->CubeGrid()->Cases();
        const QImage shot = cases->viewport()->grab().toImage();
        const auto black = [&shot](int x, int y) { return qGray(shot.pixel(x, y)) < 60; };
        QStringList grey;
        for (int c = 1; c < cases->ColCount(); ++c)
            for (int r = 0; r < cases->RowCount(); ++r) {
                const int x = cases->columnViewportPosition(c);
                const int y = cases->rowViewportPosition(r) + cases->rowHeight(r) / 2;
                if (!black(x, y) && !black(x - 1, y))
                    grey << QStringLiteral("between columns %1 and %2, row %3").arg(c - 1).arg(c).arg(r);
            }
        for (int r = 1; r < cases->RowCount(); ++r) {
            const int x = cases->columnViewportPosition(0) + cases->columnWidth(0) / 2;
            const int y = cases->rowViewportPosition(r);
            if (!black(x, y) && !black(x, y - 1))
                grey << QStringLiteral("between rows %1 and %2").arg(r - 1).arg(r);
        }
        QVERIFY2(grey.isEmpty(), qPrintable(grey.join(QStringLiteral("; "))));
    }

    // The cube read again, by the window's reload (F5), the cube's refresh (F11) or a saved layout
    // of the same arrangement chosen from "Предпочтение", looks as before: the captions of the
    // bars and over the columns, the widths the user dragged (a row section, a value column) and
    // the values in their format.
    void readingAgainKeepsWhatTheUserSees_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("reload F5") << QStringLiteral("F5");
        QTest::newRow("refresh F11") << QStringLiteral("F11");
        QTest::newRow("saved layout") << QStringLiteral("layout");
    }
    void readingAgainKeepsWhatTheUserSees()
    {
        QFETCH(QString, how);
        TCubeWindowFixture fx;
        // The cube's own arrangement (F11 returns to it): the regions on the rows.
        fx.WriteUserLayout("CUBE_HOR", "CUBE_NONE");
        {
            TKvIniFile ini(fx.Dir.filePath("user1/parameters/sales_cube.ini"));
            ini.WriteInteger("COMPONENT", "COMPONENTPREFERCOUNT", 1);
            ini.WriteString("COMPONENT", "COMPONENTPREFERNAME_0", "По регионам");
            ini.WriteStrings("COMPONENT", "COMPONENTHORIZONTAL_0", QStringList{"REGION"});
        }
        auto form = fx.Show();
        TCubeGrid* grid = form->Component->CubeGrid();
        TCubeDimensionBar* rows = grid->RowDimensions();
        TCubeGridCases* cases = grid->Cases();
        // The user widens the row section and the first value column by their borders.
        const THeaderSection section = rows->Sections().at(0);
        const QPoint edge(section.Right() - 2, rows->height() / 2);
        DragBorder(rows, edge, 24);
        TCubeGridHeader* heads = grid->ColHeaders();
        const QPoint border(heads->columnViewportPosition(0) + heads->columnWidth(0) - 1, heads->viewport()->height() - 3);
        DragBorder(heads->viewport(), border, 30);
        const auto seen = [&] {
            QStringList out;
            for (TCubeDimensionBar* bar : {grid->AvailableDimensions(), rows, grid->ColDimensions()})
                out << TCubeWindowFixture::Texts(bar).join('|');
            for (const THeaderSection& s : rows->Sections())
                out << QStringLiteral("row section %1").arg(s.Width);
            out << QStringLiteral("row headers %1").arg(grid->RowHeaders()->columnWidth(0));
            for (int r = 0; r < heads->RowCount() - 1; ++r)
                for (int c = 0; c < heads->ColCount(); ++c)
                    out << heads->CellText(c, r);
            for (int c = 0; c < cases->ColCount(); ++c) {
                out << QStringLiteral("column %1: %2 / %3").arg(c).arg(heads->columnWidth(c)).arg(cases->columnWidth(c));
                for (int r = 0; r < cases->RowCount(); ++r)
                    out << cases->Model()->CellText(c, r);
            }
            return out;
        };
        const QStringList before = seen();
        QVERIFY2(before.contains(QStringLiteral("row section %1").arg(section.Width + 24)), qPrintable(before.join('\n')));
        if (how == QLatin1String("layout")) {
            TKvBillItem* prefer = form->Component->Bill.FindByCodeButton(2);
            QVERIFY(prefer && prefer->ToolButton);
            QVERIFY(ChooseEntry(prefer, QStringLiteral("По регионам")));
        } else {
            grid->setFocus();
            QTRY_VERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), how == QLatin1String("F5") ? Qt::Key_F5 : Qt::Key_F11);
        }
        QApplication::processEvents();
        const QStringList after = seen();
        QCOMPARE(after, before);
    }

    // "Обновить" (F11) returns the cube to one row dimension and reads the records again: the
    // width the user dragged on that dimension's section stays.
    void refreshKeepsADraggedRowWidth()
    {
        TCubeWindowFixture fx;
        fx.WriteUserLayout("CUBE_HOR", "CUBE_HOR");
        auto form = fx.Show();
        TCubeDimensionBar* rows = form->Component->CubeGrid()->RowDimensions();
        QCOMPARE(TCubeWindowFixture::Texts(rows), QStringList({"Регион", "Товар"}));
        const THeaderSection section = rows->Sections().at(0);
        const QPoint edge(section.Right() - 2, rows->height() / 2);
        DragBorder(rows, edge, 24);
        QCOMPARE(rows->Sections().at(0).Width, section.Width + 24);
        form->Component->CubeGrid()->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        QTRY_COMPARE(TCubeWindowFixture::Texts(rows), QStringList{"Регион"});
        QCOMPARE(rows->Sections().at(0).Width, section.Width + 24);
        QCOMPARE(form->Component->CubeGrid()->RowHeaders()->columnWidth(0), section.Width + 24);
    }

    // The border of a row header column is dragged in the row headers themselves: the column, its
    // section of the row bar and the row headers' room take the width (the values move with it),
    // and "Обновить" keeps it.
    void rowHeaderColumnSizedByItsBorder()
    {
        TCubeWindowFixture fx;
        fx.WriteUserLayout("CUBE_HOR", "CUBE_HOR");
        auto form = fx.Show();
        TCubeGrid* grid = form->Component->CubeGrid();
        TCubeGridHeader* headers = grid->RowHeaders();
        QWidget* view = headers->viewport();
        const int before = headers->columnWidth(0);
        const int valuesAt = grid->Cases()->x();
        const QPoint border(headers->columnViewportPosition(0) + before - 1,
                            headers->rowViewportPosition(0) + headers->rowHeight(0) / 2);
        QTest::mouseMove(view, border - QPoint(20, 0));
        QVERIFY(view->cursor().shape() != Qt::SplitHCursor);
        QTest::mouseMove(view, border);
        QVERIFY2(view->cursor().shape() == Qt::SplitHCursor,
                 qPrintable(QStringLiteral("border %1 of %2, sizing %3").arg(border.x()).arg(view->width()).arg(headers->SizingColumnAt(border.x()))));
        DragBorder(view, border, 30);
        QCOMPARE(headers->columnWidth(0), before + 30);
        QCOMPARE(grid->RowDimensions()->Sections().at(0).Width, before + 30);
        QTRY_COMPARE(grid->Cases()->x(), valuesAt + 30);
        grid->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        QTRY_COMPARE(headers->columnWidth(0), before + 30);
    }

    // Column sizing is the value grid's only option: Tab does not step to the next cell.
    void tabLeavesTheValueCellAsItIs()
    {
        TCubeWindowFixture fx;
        fx.WriteUserLayout("CUBE_HOR", "CUBE_VER");
        auto form = fx.Show();
        TCubeGridCases* cases = form->Component->CubeGrid()->Cases();
        cases->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(cases));
        cases->SetRow(0);
        cases->SetCol(0);
        QTest::keyClick(cases, Qt::Key_Tab);
        QCOMPARE(cases->Col(), 0);
        QCOMPARE(cases->Row(), 0);
    }

    // The dimension font is the grid's own font: the values and the headers are written in it.
    // The value cell's text has the ink of that font's rendering of it, not of the plain one.
    void valuesAreWrittenInTheDimensionFont()
    {
        TCubeWindowFixture fx;
        fx.WriteUserLayout("CUBE_HOR", "CUBE_VER");
        auto form = fx.Show();
        TCubeGrid* grid = form->Component->CubeGrid();
        QFont font = grid->DimensionFont();
        font.setPixelSize(15);
        font.setItalic(true);
        grid->SetDimensionFont(font);
        QApplication::processEvents();
        TCubeGridCases* cases = grid->Cases();
        // The total of the first row: the widest text of the row.
        const int col = cases->ColCount() - 1;
        const QString text = cases->Model()->CellText(col, 0);
        QVERIFY(!text.isEmpty());
        const QRect cell(cases->columnViewportPosition(col), cases->rowViewportPosition(0), cases->columnWidth(col),
                         cases->rowHeight(0));
        QVERIFY(cell.right() < cases->viewport()->width());
        const QImage shot = cases->viewport()->grab().toImage();
        // The ink's width in the cell, inside its black frame.
        const auto inkWidth = [](const QImage& AImage, const QRect& ABox) {
            int lo = -1, hi = -1;
            for (int x = ABox.left(); x <= ABox.right(); ++x)
                for (int y = ABox.top(); y <= ABox.bottom(); ++y)
                    if (qGray(AImage.pixel(x, y)) < 110) {
                        lo = lo < 0 ? x : lo;
                        hi = x;
                        break;
                    }
            return lo < 0 ? 0 : hi - lo + 1;
        };
        const auto rendered = [&text](const QFont& AFont) {
            QImage image(200, 40, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setFont(AFont);
            p.setPen(Qt::black);
            p.drawText(QRect(10, 5, 180, 30), Qt::AlignLeft | Qt::AlignVCenter, text);
            return image;
        };
        const int drawn = inkWidth(shot, cell.adjusted(2, 2, -2, -2));
        const int inFont = inkWidth(rendered(font), QRect(0, 0, 200, 40));
        const int plain = inkWidth(rendered(QApplication::font()), QRect(0, 0, 200, 40));
        QVERIFY2(std::abs(drawn - inFont) <= 1 && std::abs(drawn - plain) > 1,
                 qPrintable(QStringLiteral("%1 drawn, %2 in the dimension font, %3 plain").arg(drawn).arg(inFont).arg(plain)));
        QCOMPARE(grid->RowHeaders()->font(), font);
        QCOMPARE(grid->ColHeaders()->font(), font);
    }

    void refusedLinkDialogWritesNoLayout()
    {
        TCubeWindowFixture fx;
        {
            TKvIniFile ini(fx.File);
            TCubeWindowFixture::WriteLink(&ini, QStringLiteral("INPUT_STRING"));
        }
        TTestDialogService dialogs;
        dialogs.ExpectModal("DataInputWindow", [](QDialog*) { return int(mrCancel); });
        auto form = fx.Open(false);
        QVERIFY(form->Cancel());
        QVERIFY(!form->Component->Active());
        form.reset();
        QVERIFY(!TKvIniFile(fx.Dir.filePath("user1/parameters/sales_cube.ini")).SectionExists("COMPONENT"));
    }
};

QTEST_MAIN(TstCubeWindow)
#include "tst_cubewindow.moc"
