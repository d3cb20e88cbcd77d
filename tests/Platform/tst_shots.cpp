// The screenshot gallery of the runtime: each demo user logs in through the login window and opens
// every window the menu lets them open, the dialogs of its buttons, the environment panel and,
// for the administrator, the admin window, its editors and the button editors of the data windows.
// Each window is written as a PNG under $KV_SHOTS_DIR and its picture is checked: no blank window,
// text in every grid cell that has a value, no child widget outside its parent or over a sibling.
// Runs on a real X server with a window manager (scripts/with-display).
#include "DemoCopy.h"
#include "PlatformFixture.h"
#include "ShotDialogs.h"
#include "ShowcaseCopy.h"

#include "Common/KvSpyDrillDown.h"
#include "Common/KvSpyLog.h"
#include "Platform/AdminWindow.h"
#include "Platform/GridForm.h"
#include "Platform/KvButtonConfigDescription.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvContainerWindow.h"
#include "framework/testsupport/TestSupport.h"
#include "reports/KvDBGrid.h"
#include "Platform/KvEnvironmentPanel.h"
#include "Platform/KvMenuConfig.h"
#include "Platform/KvPlatformSecurity.h"
#include "Platform/MasterDetailForm.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "foundation/controls/KvContainer.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/db/bde/Session.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const QString kSource = QStringLiteral(KV_SOURCE_DIR);

// Menu commands that open no window of their own.
const QStringList kCommands = {QStringLiteral("Каскадом"),      QStringLiteral("Горизонтально"),
                               QStringLiteral("Вертикально"),    QStringLiteral("Закрыть все"),
                               QStringLiteral("Выход"),          QStringLiteral("Руководство"),
                               QStringLiteral("Свернуть все"),   QStringLiteral("Восстановить все"),
                               QStringLiteral("Поменять местами"), QStringLiteral("Открыть руководство")};

// Button procedures whose dialogs the gallery shows, and those that open another window.
const QStringList kDialogProcedures = {
    QStringLiteral("Inner.Add"),          QStringLiteral("Inner.Edit"),         QStringLiteral("Inner.SetUserFilter"),
    QStringLiteral("Component.RunFind"),  QStringLiteral("Component.RunSort"),  QStringLiteral("Component.RunExport"),
    QStringLiteral("Component.RunNamedFilter"), QStringLiteral("Inner.RecordHistory"),
    QStringLiteral("Inner.RecordDeleteHistory"), QStringLiteral("Inner.AddMaket"), QStringLiteral("Component.RunColor"),
    QStringLiteral("Component.RunAddFindFilter"),
    // The cube's selection, facts, chart and cell contents.
    QStringLiteral("Component.RunFilter"), QStringLiteral("Component.RunFacts"), QStringLiteral("Component.RunChart"),
    QStringLiteral("Component.RunDrillDown")};
// The grid's own commands that show dialogs.
const QStringList kGridDialogs = {QStringLiteral("Найти"), QStringLiteral("Экспорт"), QStringLiteral("Цвета")};
const QStringList kWindowProcedures = {QStringLiteral("Inner.GridWindow"), QStringLiteral("Inner.MasterDetailWindow"),
                                       QStringLiteral("Inner.ChartWindow"), QStringLiteral("Inner.CubeWindow")};

// Faults of the programs that are known and being mended elsewhere: for the user of the data row
// AUser, a fault line (picture or error) matching AFault is expected, for the reason given; the
// check fails again once the fault is gone, so that its entry is removed.
struct TKnownFault {
    const char* User;
    const char* Fault;
    const char* Reason;
};
// None is open now: a fault owned by a branch not yet landed goes here, e.g.
// {"manager", "Анализ-.*-window: the window is blank", "... (being mended on <branch>)"}.
const std::vector<TKnownFault> kKnownFaults = {};

} // namespace

class TestShots : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestFolders> FFolders;
    QString FDemo;
    // The showcase configuration's copy (demo/showcase), pictured by its administrator.
    QString FShowcase;
    // Whether the button editor's own dialogs have been photographed in this gallery.
    bool FButtonEditorShown = false;

    // The MDI windows now open.
    static QList<TKvWindow*> Windows(TMainForm* AForm)
    {
        QList<TKvWindow*> result;
        for (TKvWindow* w : AForm->MdiChildren())
            if (!w->Released())
                result << w;
        return result;
    }

    // The configuration of the demo copy, file by file: an ini file as its entries with a value
    // ("[section] key=value", a button's spaces as they read back), any other file as it is. Left
    // out: the audit log (the gallery writes and loads it), the runtime's state (the workstation's
    // and the users' settings, the window files' backups, the access check) and the roles store,
    // which Cancel in the roles dialogs writes back with the roles it read.
    static QMap<QString, QByteArray> DemoFiles(const QString& ARoot)
    {
        static const QRegularExpression state(
            QStringLiteral("^(workstation/|config/shadow/|config/local/)|/log/|\\.~ini$|^config/roles\\.mdb$|\\.access$"),
            QRegularExpression::CaseInsensitiveOption);
        QMap<QString, QByteArray> files;
        const QDir root(ARoot);
        QDirIterator it(ARoot, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = root.relativeFilePath(path);
            if (state.match(name).hasMatch())
                continue;
            if (name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive)) {
                const TKvIniFile ini(path);
                for (const QString& section : ini.ReadSections())
                    for (const QString& key : ini.ReadSection(section)) {
                        QString value = ini.ReadString(section, key, QString());
                        value.replace(QStringLiteral("<SPACE_0032>"), QStringLiteral(" "));
                        if (!value.isEmpty())
                            files.insert(name + QStringLiteral(" [") + section + QStringLiteral("] ") + key, value.toUtf8());
                    }
                continue;
            }
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                files.insert(name, file.readAll());
        }
        return files;
    }

    // Shows an MDI window over the whole MDI area and photographs it with its frame.
    static void ShootWindow(TShotDialogs& ADialogs, TMainForm* AForm, TKvWindow* AWindow, const QString& APart)
    {
        QWidget* shown = AWindow;
        if (QMdiSubWindow* frame = AWindow->MdiFrame()) {
            frame->showNormal();
            frame->setGeometry(AForm->MdiArea()->viewport()->rect());
            AForm->MdiArea()->setActiveSubWindow(frame);
            shown = frame;
        }
        ADialogs.Shoot(shown, APart);
    }

    // The button panels of a data window: the grid's, the detail's of a master-detail window, a chart's,
    // cube's or plan's.
    static QList<TKvContainer*> Panels(TKvWindow* AWindow)
    {
        QList<TKvContainer*> panels;
        if (auto* grid = qobject_cast<TGridForm*>(AWindow))
            panels << KvChild<TKvDBGrid>(grid, "Component");
        else if (auto* md = qobject_cast<TMasterDetailForm*>(AWindow))
            panels << KvChild<TKvDBGrid>(md, "Component") << KvChild<TKvDBGrid>(md, "DetailDataView");
        else if (auto* container = qobject_cast<TKvContainerWindow*>(AWindow))
            panels << container->Container();
        panels.removeAll(nullptr);
        return panels;
    }

    // Presses the window's buttons that show dialogs or open other windows, and photographs what
    // they show.
    void ShootButtons(TShotDialogs& ADialogs, TMainForm* AForm, TKvWindow* AWindow)
    {
        for (TKvContainer* panel : Panels(AWindow)) {
            for (int i = 0; i < panel->Bill.Count(); ++i) {
                TKvBillItem* item = panel->Bill.Items(i);
                if (!item->Action || !item->Action->isEnabled())
                    continue;
                const QString proc = item->ButtonProcedureName;
                if (kDialogProcedures.contains(proc) || (proc.isEmpty() && kGridDialogs.contains(item->Caption))) {
                    item->Action->trigger();
                    QCoreApplication::processEvents();
                } else if (kWindowProcedures.contains(proc)) {
                    const QList<TKvWindow*> before = Windows(AForm);
                    item->Action->trigger();
                    QCoreApplication::processEvents();
                    for (TKvWindow* w : Windows(AForm))
                        if (!before.contains(w)) {
                            ShootWindow(ADialogs, AForm, w, item->Caption);
                            w->Close();
                        }
                    if (QMdiSubWindow* frame = AWindow->MdiFrame())
                        AForm->MdiArea()->setActiveSubWindow(frame);
                }
            }
        }
    }

    // Presses the chooser button of the option field AName of an editor's option panel.
    static void Choose(TShotDialogs& ADialogs, QWidget* AEditor, const QString& AContext, const char* AName)
    {
        auto* field = AEditor->findChild<TKvComboEdit*>(QString::fromLatin1(AName));
        if (!field || !field->Button() || !field->Button()->isEnabled()) {
            ADialogs.Faults << ADialogs.Prefix + QStringLiteral(": no option field ") + QString::fromLatin1(AName) +
                                   QStringLiteral(" to choose in ") + AContext;
            return;
        }
        ADialogs.Context = AContext + QLatin1Char('-') +
                           QString::fromLatin1(AName).remove(QRegularExpression(QStringLiteral("^F(Options?)?")));
        const QList<QWidget*> before = TShotDialogs::TopWindows();
        QTest::mouseClick(field->Button(), Qt::LeftButton);
        ADialogs.ShootNewWindows(before, QString(), true);
    }

    // Triggers the editor's action AName (one that opens a dialog), photographing what it shows.
    static void Run(TShotDialogs& ADialogs, TKvToolsConfig* AEditor, const QString& AContext, const char* AName)
    {
        QAction* a = AEditor->Action(QString::fromLatin1(AName));
        if (!a || !a->isEnabled()) {
            ADialogs.Faults << ADialogs.Prefix + QStringLiteral(": the command ") + QString::fromLatin1(AName) +
                                   QStringLiteral(" is not offered in ") + AContext;
            return;
        }
        ADialogs.Context = AContext + QLatin1Char('-') + QString::fromLatin1(AName).mid(6);
        const QList<QWidget*> before = TShotDialogs::TopWindows();
        a->trigger();
        ADialogs.ShootNewWindows(before, QString(), true);
    }

    // The editors of the admin mode: those the button editor offers for the window's components
    // (the grid's columns, data source, parameters; a chart's, cube's or plan's own settings) and
    // the one of its first window-opening button's procedure; in the first window, once in the
    // gallery, the rest of the button editor's dialogs and the set-up of each kind of procedure
    // that has one.
    void ShootButtonEditors(TShotDialogs& ADialogs, TKvWindow* AWindow)
    {
        auto* config = AWindow->findChild<TKvButtonsConfig*>();
        if (!config || !config->isVisibleTo(AWindow)) {
            ADialogs.Faults << ADialogs.Prefix + QStringLiteral(": no button editor in admin mode in ") + AWindow->Caption();
            return;
        }
        if (auto* menu = config->findChild<QMenu*>(QStringLiteral("ComponentsMenu")))
            for (QAction* a : menu->actions()) {
                ADialogs.Context = AWindow->Caption() + QStringLiteral("-") + a->text();
                const QList<QWidget*> before = TShotDialogs::TopWindows();
                a->trigger();
                ADialogs.ShootNewWindows(before, QString(), true);
            }
        QTreeWidget* tree = config->MainTree();
        // The set-up of the first button whose procedure has one (a drill-down's link).
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            TKvButtonDescription* d = config->Description(*it);
            if (!d || !kWindowProcedures.contains(d->RunProcedure))
                continue;
            tree->setCurrentItem(*it);
            ADialogs.Context = AWindow->Caption() + QStringLiteral("-button");
            config->Action(QStringLiteral("ActionFunctionConfig"))->trigger();
            QCoreApplication::processEvents();
            break;
        }
        if (FButtonEditorShown || !qobject_cast<TGridForm*>(AWindow) || tree->topLevelItemCount() == 0)
            return;
        FButtonEditorShown = true;
        const QString context = QStringLiteral("buttons");
        tree->setCurrentItem(tree->topLevelItem(0));
        for (const char* name : {"ActionSetWindowRoles", "ActionSetButtonRoles", "ActionEditButtonDescription",
                                 "ActionAddStandardButtons"})
            Run(ADialogs, config, context, name);
        for (const char* name : {"FOptionPROCEDURE", "FOptionSWITCH", "FOptionHOTKEY", "FOptionPICTURE"})
            Choose(ADialogs, config, context, name);
        // Each kind of procedure with a set-up of its own, given to the first button for the
        // moment (the editor's tree only; nothing is applied or saved).
        TKvButtonDescription* d = config->Description(tree->topLevelItem(0));
        const QString kept = d->RunProcedure;
        for (const char* proc : {"Inner.RunStoredProc", "Inner.MSWordCut", "Inner.MakeBaseReport",
                                 "Inner.ExportOpenOffice", "Inner.CallVariable", "Inner.RunManyButtons",
                                 "inserting.ExportData", "Quillet.ImportData"}) {
            d->RunProcedure = QString::fromLatin1(proc);
            Run(ADialogs, config, context + QLatin1Char('-') + QString::fromLatin1(proc), "ActionFunctionConfig");
        }
        d->RunProcedure = kept;
        ADialogs.Context.clear();
    }

    // The admin window and the editors of its menu editor.
    void ShootAdmin(TShotDialogs& ADialogs, TMainForm* AForm)
    {
        AForm->actAdminWnd->trigger();
        auto* admin = qobject_cast<TAdminForm*>(AForm->FindWindow(KvAdminWindowId));
        if (!admin) {
            ADialogs.Faults << QStringLiteral("administrator: the admin window does not open");
            return;
        }
        ADialogs.Context.clear();
        ShootWindow(ADialogs, AForm, admin, QStringLiteral("admin"));
        TKvMenuConfig* editor = admin->KvMenuConfig1;
        if (QTreeWidget* tree = editor->MainTree())
            for (QTreeWidgetItem* item : tree->findItems(QStringLiteral("Клиенты"), Qt::MatchRecursive))
                tree->setCurrentItem(item);
        for (const char* name : {"ActionRunEnvironment", "ActionRunMetaScript", "ActionRunGrantWindowRoles",
                                 "ActionEditDescription", "ActionRunCopyFormMenuItem"})
            Run(ADialogs, editor, QStringLiteral("admin"), name);
        // The choosers of the item's procedure, availability, parameters (the window's link) and
        // the items using its window file.
        for (const char* name : {"FOptionsProcedure", "FOptionSwitch", "FOptionParam", "FFileUsing"})
            Choose(ADialogs, editor, QStringLiteral("admin"), name);
        // The item's window opened for its set-up.
        {
            const QList<TKvWindow*> before = Windows(AForm);
            ADialogs.Context = QStringLiteral("admin-RunProcedureDesign");
            editor->Action(QStringLiteral("ActionRunProcedureDesign"))->trigger();
            QCoreApplication::processEvents();
            for (TKvWindow* w : Windows(AForm))
                if (!before.contains(w)) {
                    ShootWindow(ADialogs, AForm, w, QStringLiteral("window"));
                    w->Close();
                    QCoreApplication::processEvents();
                }
        }
        ADialogs.Context.clear();
    }

private slots:
    void initTestCase()
    {
        FFolders = std::make_unique<TTestFolders>();
        QString error;
        FShowcase = KvBuildShowcaseCopy(*FFolders, kSource, &error);
        QVERIFY2(!FShowcase.isEmpty(), qPrintable(error));
        FDemo = KvBuildDemoCopy(*FFolders, kSource, &error);
        QVERIFY2(!FDemo.isEmpty(), qPrintable(error));
        // The manager's day file, in the demo's copy and in the showcase's: a customer's city
        // changed and a customer deleted, for the history windows once their button loads it.
        for (const QString& copy : {FDemo, FShowcase}) {
            QWidget form;
            form.setWindowTitle(QStringLiteral("Справочники - Клиенты"));
            form.resize(200, 100);
            TKvSpyLog log;
            log.SetLogFilePath(copy + QStringLiteral("/config/log/"));
            log.SetKeepImage(false);
            const QString user = QStringLiteral("manager");
            const QString before = QStringLiteral("ID|Код=3$FD$NAME|Клиент=АО «Уральские мастерские»$FD$CITY|Город=Пермь");
            const QString after = QStringLiteral("ID|Код=3$FD$NAME|Клиент=АО «Уральские мастерские»$FD$CITY|Город=Екатеринбург");
            log.AddEvent(user, QStringLiteral("Изменить"), QStringLiteral("Inner.Edit"), &form, 1, {}, {}, {});
            log.AddEvent(user, QStringLiteral("Начать редактирование"), QStringLiteral("Dialog.Execute"), &form, 1, {}, before, {});
            log.AddEvent(user, QStringLiteral("Завершить редактирование"), QStringLiteral("Dialog.Execute"), &form, 1, {}, after, {});
            log.AddEvent(user, QStringLiteral("Удаление"), QStringLiteral("Inner.Delete"), &form, 1, {},
                         QStringLiteral("ID|Код=9$FD$NAME|Клиент=ООО «Однодневка»$FD$CITY|Город=Торжок"), {});
            log.SaveEventList();
        }
        // What the real file dialogs list in the user's documents, where they start: a folder, and
        // files of the kinds a user keeps there.
        const QString documents = FFolders->Root() + QStringLiteral("documents/");
        QVERIFY(QDir().mkpath(documents + QStringLiteral("Архив")));
        for (const auto& [name, size] : {std::pair{QStringLiteral("Договор поставки №17.docx"), 18530},
                                         std::pair{QStringLiteral("Прайс-лист на декабрь.xlsx"), 7342},
                                         std::pair{QStringLiteral("Заметки к выгрузке.txt"), 561}}) {
            QFile file(documents + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(size, 'x'));
        }
        KvPlatformLogin() = [](TKvUlvoApplication* app) { return KvDefaultLogin(app); };
    }

    void cleanupTestCase() { FFolders.reset(); }

    void gallery_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("showcase");
        QTest::newRow("administrator") << "administrator" << "admin" << false;
        QTest::newRow("manager") << "manager" << "manager" << false;
        QTest::newRow("viewer") << "viewer" << "viewer" << false;
        // The showcase's windows, which its administrator alone may open all of.
        QTest::newRow("showcase") << "administrator" << "admin" << true;
    }

    void gallery()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, showcase);
        const QString copy = showcase ? FShowcase : FDemo;
        for (const char* name : {"KV_COMMON_APPDATA", "KV_USER_APPDATA"})
            FFolders->SetEnv(name, copy + QStringLiteral("/workstation"));
        FFolders->SetEnv("KV_BDE_CONFIG", copy + QStringLiteral("/bde.ini"));
        TShotDialogs dialogs;
        dialogs.Prefix = showcase ? QStringLiteral("showcase") : user;
        dialogs.AnswerLogin(user, password);
        // The program's own file and folder dialogs, the first of each kind the gestures below meet.
        dialogs.RealFileDialogs = true;
        // The administrator sets the configuration's path from the login window first: "Добавить" in
        // the paths' window asks for the folder in the folder dialog; both are cancelled.
        if (user == QLatin1String("administrator") && !showcase) {
            const auto login = dialogs.Handlers.value(QStringLiteral("frmUlvoLogin"));
            dialogs.Handlers.insert(QStringLiteral("frmUlvoLogin"), [login, &dialogs](QDialog* d) {
                auto* remote = d->findChild<QToolButton*>(QStringLiteral("btnRemote"));
                if (remote && remote->isVisible() && remote->isEnabled())
                    QTest::mouseClick(remote, Qt::LeftButton);
                else
                    dialogs.Faults << QStringLiteral("administrator: no button to set the configuration's path in the login window");
                return login(d);
            });
            dialogs.Handlers.insert(QStringLiteral("frmRemoteSet"), [&dialogs](QDialog* d) {
                d->show();
                QCoreApplication::processEvents();
                QToolButton* add = nullptr;
                for (auto* b : d->findChildren<QToolButton*>())
                    if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("actAdd"))
                        add = b;
                if (add && add->isVisible() && add->isEnabled())
                    QTest::mouseClick(add, Qt::LeftButton);
                if (!dialogs.FileDialogsShown.contains(QStringLiteral("SelectFolder")))
                    dialogs.Faults << QStringLiteral("administrator: \"Добавить\" of the paths showed no folder dialog");
                return int(mrCancel);
            });
        }
        // A window's parameters asked at its opening: the proposed values are taken.
        dialogs.Handlers.insert(QStringLiteral("DataInputWindow"), [](QDialog* d) {
            auto* panel = d->findChild<TKvComPanel*>();
            if (!panel)
                return int(mrCancel);
            QTest::mouseClick(KvChild<QPushButton>(panel, "btnOk"), Qt::LeftButton);
            return d->result();
        });
        // The data-source editor: besides its first page, the page "Скрипты" with its choosers.
        dialogs.Handlers.insert(QStringLiteral("TfrmMetaSourceColumn"), [&dialogs](QDialog* d) {
            d->show();
            QCoreApplication::processEvents();
            auto* pages = d->findChild<QTabWidget*>(QStringLiteral("pcMain"));
            if (pages)
                for (int i = 0; i < pages->count(); ++i)
                    if (pages->tabText(i) == QStringLiteral("Скрипты")) {
                        pages->setCurrentIndex(i);
                        QCoreApplication::processEvents();
                        dialogs.Shoot(d, QStringLiteral("TfrmMetaSourceColumn-") + pages->tabText(i));
                    }
            // Once, "Импорт" of its first page, whose file is chosen in the save dialog.
            if (!dialogs.FileDialogsShown.contains(QStringLiteral("SaveFile")))
                for (auto* b : d->findChildren<QToolButton*>()) {
                    if (!b->defaultAction() || b->defaultAction()->text() != QStringLiteral("Импорт"))
                        continue;
                    for (int i = 0; pages && i < pages->count(); ++i)
                        if (pages->widget(i)->isAncestorOf(b))
                            pages->setCurrentIndex(i);
                    QCoreApplication::processEvents();
                    QTest::mouseClick(b, Qt::LeftButton);
                    if (!dialogs.FileDialogsShown.contains(QStringLiteral("SaveFile")))
                        dialogs.Faults << dialogs.Prefix + QStringLiteral(": \"Импорт\" of the data source showed no file dialog");
                    break;
                }
            return int(mrCancel);
        });
        // The showcase's record edit dialogs: every page, and what each chooser of a field opens (the
        // choice windows, the date dialog, the calculator, the file dialog), all cancelled.
        if (showcase)
            dialogs.Handlers.insert(QStringLiteral("EditDlg"), [&dialogs](QDialog* d) {
                d->show();
                QCoreApplication::processEvents();
                auto* pages = d->findChild<QTabWidget*>();
                for (int i = 0; pages && i < pages->count(); ++i) {
                    pages->setCurrentIndex(i);
                    QCoreApplication::processEvents();
                    if (i > 0)
                        dialogs.Shoot(d, QStringLiteral("EditDlg-") + pages->tabText(i));
                    for (TKvDBComboEdit* chooser : pages->widget(i)->findChildren<TKvDBComboEdit*>()) {
                        if (!chooser->Button() || !chooser->Button()->isVisible() || !chooser->Button()->isEnabled() ||
                            chooser->EditType() == TKvDBComboEdit::etScript)
                            continue;
                        const QList<QWidget*> before = TShotDialogs::TopWindows();
                        QTest::mouseClick(chooser->Button(), Qt::LeftButton);
                        QCoreApplication::processEvents();
                        dialogs.ShootNewWindows(before, chooser->objectName());
                    }
                }
                return int(mrCancel);
            });
        const QMap<QString, QByteArray> demoBefore = DemoFiles(copy);
        delete gUlvoApp;
        gUlvoApp = nullptr;
        Session().Reload();
        TMainForm* form = KvStartPlatform();
        QVERIFY2(form, qPrintable(dialogs.Messages.join(QLatin1Char('\n'))));
        form->showNormal();
        form->setGeometry(0, 0, 1280, 900);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        dialogs.Context.clear();
        dialogs.Shoot(form, QStringLiteral("main"));
        // The environment panel, as the interface settings switch it on.
        if (!form->ShowInfoPanel())
            form->SetShowInfoPanel(true);
        if (form->EnvPanel()) {
            dialogs.Shoot(form, QStringLiteral("main-envpanel"));
            dialogs.Shoot(form->EnvPanel(), QStringLiteral("envpanel"));
        }

        const bool admin = user == QLatin1String("administrator");
        // The administrator loads the day files into the log database from the history window
        // (all of them): the window is photographed again with what it then lists.
        if (admin)
            dialogs.Handlers.insert(QStringLiteral("frmSpyDrillDown"), [&dialogs](QDialog* d) {
                auto* form = static_cast<TfrmSpyDrillDown*>(d);
                d->show();
                if (auto* load = KvChild<TKvContainer>(form, "ButtonPanel")->Bill.Items(6)->ToolButton.data())
                    QTest::mouseClick(load, Qt::LeftButton);
                QCoreApplication::processEvents();
                if (dialogs.Context.contains(QStringLiteral("Клиенты")) &&
                    KvChild<QTableView>(form, "grdMaster")->model()->rowCount() == 0)
                    dialogs.Faults << dialogs.Prefix + QStringLiteral(": the history lists nothing after loading in ") +
                                          dialogs.Context;
                KvChild<QTableView>(form, "grdMaster")->selectRow(0);
                QCoreApplication::processEvents();
                dialogs.Shoot(d, QStringLiteral("frmSpyDrillDown-loaded"));
                return int(mrCancel);
            });
        dialogs.Handlers.insert(QStringLiteral("frmShadowLoad"), [](QDialog* d) {
            auto* all = d->findChild<QRadioButton*>(QStringLiteral("rbAll"));
            auto* panel = d->findChild<TKvComPanel*>();
            if (!all || !panel)
                return int(mrCancel);
            QTest::mouseClick(all, Qt::LeftButton);
            QTest::mouseClick(KvChild<QPushButton>(panel, "btnOk"), Qt::LeftButton);
            return d->result();
        });
        if (admin)
            ShootAdmin(dialogs, form);

        // Every menu item the user may choose.
        for (QAction* group : form->menuBar()->actions()) {
            if (!group->menu())
                continue;
            for (QAction* item : group->menu()->actions()) {
                if (item->isSeparator() || !item->isEnabled() || !item->isVisible() || kCommands.contains(item->text()))
                    continue;
                const QList<TKvWindow*> before = Windows(form);
                dialogs.Context = group->text() + QLatin1Char('-') + item->text();
                item->trigger();
                QCoreApplication::processEvents();
                // The window the item opened (the one already open for an item that opens at start-up).
                TKvWindow* window = nullptr;
                for (TKvWindow* w : Windows(form))
                    if (!before.contains(w) || w->InitialCaption().endsWith(item->text()))
                        window = w;
                if (!window)
                    continue;
                ShootWindow(dialogs, form, window, QStringLiteral("window"));
                ShootButtons(dialogs, form, window);
                if (admin && window->findChild<TKvButtonsConfig*>())
                    ShootButtonEditors(dialogs, window);
                dialogs.Context.clear();
                window->Close();
                QCoreApplication::processEvents();
            }
        }
        dialogs.Context.clear();
        if (admin && form->FindWindow(KvAdminWindowId))
            form->actAdminWnd->trigger();
        form->close();
        delete form;
        delete gUlvoApp;
        gUlvoApp = nullptr;

        // Every dialog was cancelled: what the demo copy held is as it was (an administrator's
        // window writes its settings back on closing, so an ini file may gain entries).
        const QMap<QString, QByteArray> demoAfter = DemoFiles(copy);
        for (auto it = demoBefore.cbegin(); it != demoBefore.cend(); ++it)
            if (!demoAfter.contains(it.key()))
                dialogs.Faults << QStringLiteral("%1: the demo copy's %2 is gone").arg(user, it.key());
            else if (demoAfter.value(it.key()) != it.value())
                dialogs.Faults << QStringLiteral("%1: the demo copy's %2 changed to '%3'")
                                      .arg(user, it.key(), QString::fromUtf8(demoAfter.value(it.key()).left(80)));
        qInfo("%s: %lld pictures", qPrintable(user), qint64(dialogs.Pictures.size()));
        for (const QString& m : dialogs.Messages)
            qInfo("message: %s", qPrintable(m));
        // Every fault is written to the log; those of a known fault are expected, the rest fail the
        // test together.
        QStringList unexpected = dialogs.Errors + dialogs.Findings();
        for (const QString& f : unexpected)
            qWarning("%s", qPrintable(f));
        for (const TKnownFault& k : kKnownFaults) {
            if (!k.User || !QRegularExpression(QString::fromUtf8(k.User)).match(user).hasMatch())
                continue;
            const QRegularExpression fault(QString::fromUtf8(k.Fault));
            QStringList seen;
            for (const QString& f : unexpected)
                if (fault.match(f).hasMatch())
                    seen << f;
            for (const QString& f : seen)
                unexpected.removeAll(f);
            QEXPECT_FAIL("", k.Reason, Continue);
            QVERIFY2(seen.isEmpty(), qPrintable(seen.join(QLatin1Char('\n'))));
        }
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestShots)
#include "tst_shots.moc"
