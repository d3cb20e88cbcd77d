// The login dialog and the configuration list, offscreen: the users offered, the login through the
// dialog, the choice and the list of configurations, the lock of "/REMOTE", and the start-up entry.
#include "Common/RemoteSet.h"
#include "framework/testsupport/ShownText.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoLogin.h"
#include "Common/UlvoSecurityMSAccess.h"
#include "Common/KvCommandLine.h"
#include "Common/KvEnvironment.h"
#include "Common/KvAuditRecorder.h"
#include "Common/KvProgramStart.h"
#include "foundation/controls/ErrorWindow.h"
#include "framework/platform/Paths.h"
#include "framework/text/Cp1251.h"
#include "framework/ui/QtDialogService.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "foundation/KvPasswordHash.h"
#include "framework/core/Application.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/KeyboardLayout.h"
#include "framework/ui/KvApplication.h"
#include "RealLoginWindows.h"
#include "XPointer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>
#include <QHash>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

namespace {

// A configuration folder with a title, a log folder, the administrator password "root" and users
// whose passwords are their names with "-pw". Cheap hashes keep the test quick.
QString MakeConfig(const QString& folder, const QString& title, const QStringList& users)
{
    QDir().mkpath(folder + QStringLiteral("/log"));
    {
        TKvIniFile ini(folder + QStringLiteral("/remote.ini"));
        ini.WriteString(KvConfigSection, QStringLiteral("AUTHORIZATION_PROGRAMM_TITLE"), title);
        ini.WriteString(QStringLiteral("ZENTREL_ADMIN_SECSION"), QStringLiteral("ZENTREL_ADMIN_PASSWORD"),
                        KvPasswordHash::Hash(QStringLiteral("root"), 10));
        ini.UpdateFile();
    }
    TMSAccessSecurityAdapter::CreateDatabase(folder + QStringLiteral("/roles.mdb"));
    TMSAccessSecurityAdapter store;
    store.SetRemotePath(folder + QLatin1Char('/'));
    store.Connect(true);
    for (const QString& u : users)
        store.AddUser(u, true, KvPasswordHash::Hash(u + QStringLiteral("-pw"), 10));
    store.Disconnect();
    return folder;
}

} // namespace

class TestUlvoLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestFolders> FFolders;
    QString FCfgA, FCfgB;

    QString Common() const { return FFolders->Root() + QStringLiteral("common/zentrel/platform.ini"); }

    // The workstation file: the known configurations and the chosen one.
    void WritePlatformIni(const QStringList& names, const QStringList& paths, const QStringList& ids,
                          const QString& chosen, const QString& chosenId)
    {
        QDir().mkpath(FFolders->Root() + QStringLiteral("common/zentrel"));
        TKvIniFile ini(Common());
        ini.WriteStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_APPS"), names);
        ini.WriteStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_PATHS"), paths);
        ini.WriteStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_ID"), ids);
        ini.WriteString(KvConfigSection, QStringLiteral("APPLICATION_PATH_REMOTE_CFG"), chosen);
        ini.WriteString(KvConfigSection, QStringLiteral("APPLICATION_PATH_REMOTE_ID"), chosenId);
        ini.UpdateFile();
    }

    std::unique_ptr<TKvUlvoApplication> NewApp(const QString& commandLine = QString())
    {
        auto app = std::make_unique<TKvUlvoApplication>();
        app->UlvoCommandLine()->SetParamLine(commandLine);
        app->Prepare();
        app->SetProgrammName(KvUlvoProgramName);
        return app;
    }

    std::unique_ptr<TfrmUlvoLogin> NewDialog(TKvUlvoApplication* app, bool adminOnly = false)
    {
        auto dlg = std::make_unique<TfrmUlvoLogin>();
        dlg->SetAdminOnly(adminOnly);
        dlg->SetUlvoApplication(app);
        dlg->Prepare(true);
        return dlg;
    }

    static QStringList Items(QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

private slots:
    void init()
    {
        FFolders = std::make_unique<TTestFolders>(true);
        FCfgA = MakeConfig(FFolders->Root() + QStringLiteral("cfgA"), QStringLiteral("Склад"),
                           {QStringLiteral("manager"), QStringLiteral("viewer")});
        FCfgB = MakeConfig(FFolders->Root() + QStringLiteral("cfgB"), QStringLiteral("Касса"), {QStringLiteral("cashier")});
        WritePlatformIni({QStringLiteral("Склад"), QStringLiteral("Касса")}, {FCfgA, FCfgB},
                         {QStringLiteral("1"), QStringLiteral("2")}, FCfgA, QStringLiteral("1"));
    }
    void cleanup() { FFolders.reset(); }


    void userListEndsWithAdministrator()
    {
        auto app = NewApp();
        auto dlg = NewDialog(app.get());
        QCOMPARE(Items(KvChild<QComboBox>(dlg.get(), "cbUser")),
                 (QStringList{QStringLiteral("manager"), QStringLiteral("viewer"), QStringLiteral("administrator")}));
        QVERIFY(KvChild<QComboBox>(dlg.get(), "cbUser")->isEnabled());
        QCOMPARE(Items(KvChild<QComboBox>(dlg.get(), "cbRemote")),
                 (QStringList{QStringLiteral("Склад"), QStringLiteral("Касса")}));
        QCOMPARE(KvChild<QComboBox>(dlg.get(), "cbRemote")->currentText(), QStringLiteral("Склад"));
        QVERIFY(KvChild<QLabel>(dlg.get(), "pnlCaption")->text().contains(QStringLiteral("Склад")));
        QCOMPARE(KvChild<QLabel>(dlg.get(), "lblVersion")->text(), KvUlvoProgramName + QStringLiteral(" 1"));

        auto admin = NewDialog(app.get(), true);
        QCOMPARE(Items(KvChild<QComboBox>(admin.get(), "cbUser")), QStringList{QStringLiteral("administrator")});
        QCOMPARE(KvChild<QComboBox>(admin.get(), "cbUser")->currentText(), QStringLiteral("administrator"));
        QVERIFY(!KvChild<QComboBox>(admin.get(), "cbUser")->isEnabled());
    }

    // The layout button switches the X keyboard between its English and Russian groups and shows
    // the layout in force; where the desktop has one layout only, the button shows that one and
    // has nothing to switch to. Run on an X display (the test's second run).
    void layoutButtonSwitchesTheKeyboard()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the keyboard's layouts are those of an X display");
        auto layouts = [](const QString& ALayouts) {
            return QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), ALayouts}) == 0;
        };
        if (!layouts(QStringLiteral("us,ru")))
            QSKIP("setxkbmap is missing");
        auto app = NewApp();
        auto dlg = NewDialog(app.get());
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        auto* button = KvChild<QToolButton>(dlg.get(), "btnLanguage");
        QTRY_COMPARE(KvKeyboardLayouts(), (QStringList{QStringLiteral("us"), QStringLiteral("ru")}));
        QCOMPARE(KvKeyboardGroup(), 0);
        QTRY_COMPARE(button->text(), QStringLiteral("EN"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(KvKeyboardGroup(), 1);
        QTRY_COMPARE(button->text(), QStringLiteral("RU"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(KvKeyboardGroup(), 0);
        QTRY_COMPARE(button->text(), QStringLiteral("EN"));
        // One layout only: it is shown, and a click changes nothing.
        QVERIFY(layouts(QStringLiteral("ru")));
        QTRY_COMPARE(button->text(), QStringLiteral("RU"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(300);
        QCOMPARE(KvKeyboardGroup(), 0);
        QCOMPARE(button->text(), QStringLiteral("RU"));
        QVERIFY(layouts(QStringLiteral("us")));
    }

    // The title is the configuration's caption and version as they stand: a "[NAME]" in it is
    // not a variable's value here, even when the configuration has that variable.
    void titleIsTheCaptionAsItStands()
    {
        {
            TKvEnvironment env;
            env.Variables().AddVariable(QStringLiteral("РЕГИОН"), QString(), QStringLiteral("VALUE"),
                                        QStringLiteral("Северо-Запад"), KvEnvVarType::Server, QString(), true);
            env.SaveToFile(FCfgA + QStringLiteral("/envvar.ini"), QStringLiteral("ENVIRONMENT"));
            env.SaveVariablesToFile(FCfgA + QStringLiteral("/envval.ini"), QStringLiteral("ENVIRONMENT_VALUES"),
                                    KvEnvVarType::Server);
            TKvIniFile ini(FCfgA + QStringLiteral("/remote.ini"));
            ini.WriteString(KvConfigSection, QStringLiteral("AUTHORIZATION_PROGRAMM_TITLE"),
                            QStringLiteral("Склад [РЕГИОН]"));
            ini.UpdateFile();
        }
        auto app = NewApp();
        TKvEnvironment loaded;
        app->LoadEnvironment(&loaded);
        QCOMPARE(KvReplaceVariableMacros(QStringLiteral("[РЕГИОН]"), &loaded, false), QStringLiteral("Северо-Запад"));
        auto dlg = NewDialog(app.get());
        QCOMPARE(KvChild<QLabel>(dlg.get(), "pnlCaption")->text(), app->CaptionAndVersion());
        QVERIFY2(app->CaptionAndVersion().startsWith(QStringLiteral("Склад [РЕГИОН]")), qPrintable(app->CaptionAndVersion()));
    }

    // A title holding markup or "&" shows as it stands on the login window's caption.
    void titleShowsMarkupAsItStands()
    {
        {
            TKvIniFile ini(FCfgA + QStringLiteral("/remote.ini"));
            ini.WriteString(KvConfigSection, QStringLiteral("AUTHORIZATION_PROGRAMM_TITLE"),
                            QStringLiteral("<b>Склад</b> & <i>Ко"));
            ini.UpdateFile();
        }
        auto app = NewApp();
        auto dlg = NewDialog(app.get());
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        const QString shown = KvLabelShows(KvChild<QLabel>(dlg.get(), "pnlCaption"));
        QVERIFY2(shown.startsWith(QStringLiteral("<b>Склад</b> & <i>Ко")), qPrintable(shown));
    }

    // The title shows whole, whatever its font: a slanted last letter, a large size, or a title
    // wider than the screen, which wraps. Nothing of its ink touches the caption's edges (text
    // that runs out of the caption is cut there).
    void titleShowsWhole_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("size");
        QTest::newRow("regular") << "Arial" << "" << 18;
        QTest::newRow("bold italic serif") << "DejaVu Serif" << "[fsbold,fsitalic]" << 18;
        QTest::newRow("large bold") << "URW Bookman" << "[fsbold]" << 30;
        QTest::newRow("italic") << "Arial" << "[fsitalic]" << 30;
        QTest::newRow("wider than the screen") << "DejaVu Sans" << "[fsbold]" << 72;
    }
    void titleShowsWhole()
    {
        QFETCH(QString, family);
        QFETCH(QString, style);
        QFETCH(int, size);
        {
            TKvIniFile ini(FCfgA + QStringLiteral("/remote.ini"));
            ini.WriteString(KvConfigSection, QStringLiteral("AUTHORIZATION_PROGRAMM_TITLE"),
                            QStringLiteral("Канцтовары: учёт заказов Северо-Запад 1.0"));
            ini.WriteString(KvConfigSection, QStringLiteral("AUTHORIZATION_TITLE_FONT_FontName"), family);
            ini.WriteString(KvConfigSection, QStringLiteral("AUTHORIZATION_TITLE_FONT_FontStyle"), style);
            ini.WriteInteger(KvConfigSection, QStringLiteral("AUTHORIZATION_TITLE_FONT_FontSize"), size);
            ini.UpdateFile();
        }
        auto app = NewApp();
        auto dlg = NewDialog(app.get());
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        auto* caption = KvChild<QLabel>(dlg.get(), "pnlCaption");
        QVERIFY2(caption->text().endsWith(QStringLiteral("1.0")), qPrintable(caption->text()));
        const QRect screen = dlg->screen()->availableGeometry();
        QVERIFY2(dlg->width() <= screen.width(), qPrintable(QStringLiteral("%1 of %2").arg(dlg->width()).arg(screen.width())));

        // The ink: every pixel that differs from the caption's commonest colour, its background.
        const QImage image = caption->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        QRgb background = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(background))
                background = it.key();
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background)
                    ink |= QRect(x, y, 1, 1);
        const QRect inner = image.rect().adjusted(1, 1, -2, -2);
        QVERIFY2(inner.contains(ink), qPrintable(QStringLiteral("ink %1,%2..%3,%4 in %5x%6")
                                                     .arg(ink.left()).arg(ink.top()).arg(ink.right()).arg(ink.bottom())
                                                     .arg(image.width()).arg(image.height())));
    }

    // Each list drops down at its field, also on an X desktop with a window manager (the test's
    // second run), where the frameless dialog stands in the middle of the screen.
    void listsDropDownAtTheirFields()
    {
        auto app = NewApp();
        auto dlg = NewDialog(app.get());
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        QTest::qWait(100); // the window manager's placement
        for (QComboBox* box : {KvChild<QComboBox>(dlg.get(), "cbUser"), KvChild<QComboBox>(dlg.get(), "cbRemote")}) {
            box->showPopup();
            QWidget* popup = box->view()->window();
            QTRY_VERIFY(popup->isVisible());
            const QRect field(dlg->geometry().topLeft() + box->mapTo(dlg.get(), QPoint(0, 0)), box->size());
            const QRect list = popup->geometry();
            const bool below = qAbs(list.top() - field.bottom()) <= 3;
            const bool above = qAbs(list.bottom() - field.top()) <= 3;
            const bool over = list.contains(field.center()); // a style that opens the list over its field
            QVERIFY2(qAbs(list.left() - field.left()) <= 3 && (below || above || over),
                     qPrintable(QStringLiteral("%1: field %2,%3 %4x%5, list %6,%7 %8x%9")
                                    .arg(box->objectName()).arg(field.x()).arg(field.y()).arg(field.width())
                                    .arg(field.height()).arg(list.x()).arg(list.y()).arg(list.width()).arg(list.height())));
            box->hidePopup();
        }
    }

    // The freshly shown dialog, on an X desktop with a window manager (the test's second run),
    // under the server's own pointer, shown modally as the program shows it and shown as a plain
    // window: a right click on the caption or the panel opens the popup menu at the pointer, and
    // the first drag by the caption moves the dialog as far as the pointer went, as later drags do.
    void popupAndDragFollowThePointer_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modal") << true;
        QTest::newRow("shown") << false;
    }
    void popupAndDragFollowThePointer()
    {
        QFETCH(bool, modal);
        if (!KvXPointer::HasXTest())
            QSKIP("the pointer of an X server with XTEST");
        auto app = NewApp();
        auto dlg = NewDialog(app.get());
        QStringList faults;
        auto steps = [&] {
            auto at = [&](QWidget* AWidget, QPoint APoint) {
                return KvXPointer::ScreenPosition(dlg->winId()) + AWidget->mapTo(dlg.get(), APoint);
            };
            auto check = [&](bool AOk, const QString& AWhat) {
                if (!AOk)
                    faults << AWhat;
            };
            (void)QTest::qWaitForWindowExposed(dlg.get());
            QTest::qWait(200); // the window manager's placement
            auto* popup = dlg->findChild<QMenu*>();
            for (const char* name : {"pnlCaption", "pnlMain"}) {
                auto* w = KvChild<QWidget>(dlg.get(), name);
                const QPoint pointer = at(w, QPoint(w->width() / 3, w->height() / 2));
                KvXPointer::MoveTo(pointer);
                KvXPointer::Press(3);
                KvXPointer::Release(3);
                // However busy the machine, the menu comes once the click has been handled.
                (void)QTest::qWaitFor([&] {
                    return popup->isVisible() && (popup->geometry().topLeft() - pointer).manhattanLength() <= 4;
                }, 5000);
                const QRect menu = popup->geometry();
                check(popup->isVisible() && (menu.topLeft() - pointer).manhattanLength() <= 4,
                      QStringLiteral("%1: pointer %2,%3, menu %4,%5").arg(QString::fromLatin1(name))
                          .arg(pointer.x()).arg(pointer.y()).arg(menu.x()).arg(menu.y()));
                popup->close();
                QTest::qWait(100);
            }
            auto* caption = KvChild<QWidget>(dlg.get(), "pnlCaption");
            for (const QPoint by : {QPoint(-100, 0), QPoint(60, 40)}) {
                const QPoint before = KvXPointer::ScreenPosition(dlg->winId());
                const QPoint from = at(caption, QPoint(caption->width() / 2, caption->height() / 2));
                KvXPointer::Drag(from, from + by, [&] { return KvXPointer::ScreenPosition(dlg->winId()); });
                // The dialog follows once the pointer's moves have been handled, later on a busy machine.
                (void)QTest::qWaitFor([&] {
                    return (KvXPointer::ScreenPosition(dlg->winId()) - before - by).manhattanLength() <= 2;
                }, 5000);
                const QPoint after = KvXPointer::ScreenPosition(dlg->winId());
                check((after - before - by).manhattanLength() <= 2,
                      QStringLiteral("drag by %1,%2: %3,%4 to %5,%6").arg(by.x()).arg(by.y()).arg(before.x())
                          .arg(before.y()).arg(after.x()).arg(after.y()));
            }
            dlg->reject();
        };
        if (modal) {
            QTimer::singleShot(0, dlg.get(), steps);
            dlg->exec();
        } else {
            dlg->show();
            steps();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The three picture buttons show pictures of the icon theme, the layout button its layout
    // beside its picture.
    void pictureButtonsShowPictures()
    {
        InstallIconTheme(); // as the programs do at their start
        auto app = NewApp();
        auto dlg = NewDialog(app.get());
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        for (const char* name : {"btnRemote", "btnReport", "btnLanguage"}) {
            auto* button = KvChild<QToolButton>(dlg.get(), name);
            QVERIFY2(!button->icon().isNull(), name);
            QVERIFY2(!button->icon().pixmap(16, 16).isNull(), name);
            QVERIFY2(button->toolButtonStyle() != Qt::ToolButtonTextOnly, name);
            QVERIFY2(!button->toolTip().isEmpty(), name);
        }
        QCOMPARE(KvChild<QToolButton>(dlg.get(), "btnRemote")->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(KvChild<QToolButton>(dlg.get(), "btnReport")->toolButtonStyle(), Qt::ToolButtonIconOnly);
        auto* layout = KvChild<QToolButton>(dlg.get(), "btnLanguage");
        QCOMPARE(layout->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QCOMPARE(layout->text(), KvKeyboardLayoutName());
    }

    void loginThroughTheDialog()
    {
        auto app = NewApp();
        TTestDialogService dialogs;
        dialogs.ExpectModal(QStringLiteral("frmUlvoLogin"), [](QDialog* d) {
            auto* dlg = static_cast<TfrmUlvoLogin*>(d);
            KvChild<QComboBox>(dlg, "cbUser")->setEditText(QStringLiteral("manager"));
            KvChild<QLineEdit>(dlg, "edtPassword")->setText(QStringLiteral("wrong"));
            KvChild<QPushButton>(dlg, "btnOk")->click();
            if (dlg->result() != 0)
                return dlg->result(); // a wrong password must leave the dialog open
            KvChild<QLineEdit>(dlg, "edtPassword")->setText(QStringLiteral("MANAGER-PW"));
            KvChild<QCheckBox>(dlg, "chkRemember")->setChecked(true);
            QTest::keyClick(KvChild<QLineEdit>(dlg, "edtPassword"), Qt::Key_Return);
            return dlg->result();
        });
        dialogs.ExpectMessage(QStringLiteral("Неправильно указан пароль"));
        QVERIFY(KvLoginApp(*app, false));
        dialogs.VerifyAllUsed();
        QCOMPARE(app->Security()->UserCaption(), QStringLiteral("manager"));

        // The remembered login is offered next time, from the user's own file.
        auto again = NewApp();
        auto dlg = NewDialog(again.get());
        QCOMPARE(KvChild<QComboBox>(dlg.get(), "cbUser")->currentText(), QStringLiteral("manager"));
        QCOMPARE(KvChild<QLineEdit>(dlg.get(), "edtPassword")->text(), QStringLiteral("MANAGER-PW"));
        QVERIFY(KvChild<QCheckBox>(dlg.get(), "chkRemember")->isChecked());
        QVERIFY(!QFile::exists(Common()) || !TKvIniFile(Common()).ValueExists(KvConfigSection, QStringLiteral("USER_PASSWORD")));
    }

    // A workstation folder that cannot be written (immutable, even to the system's administrator)
    // keeps nobody out: the user logs in, told once that the name could not be remembered.
    void unwritableWorkstationFolderLetsTheUserIn()
    {
        auto app = NewApp();
        const QString folder = QFileInfo(app->LoginFile()).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        const auto chattr = [&](const char* AFlag) {
            return QProcess::execute(QStringLiteral("chattr"), {QString::fromLatin1(AFlag), folder}) == 0;
        };
        if (!chattr("+i"))
            QSKIP("this system lets no folder be made read-only to the test");
        const auto unlock = qScopeGuard([&] { chattr("-i"); });
        TTestDialogService dialogs;
        dialogs.ExpectModal(QStringLiteral("frmUlvoLogin"), [](QDialog* d) {
            KvChild<QComboBox>(d, "cbUser")->setEditText(QStringLiteral("manager"));
            KvChild<QLineEdit>(d, "edtPassword")->setText(QStringLiteral("manager-pw"));
            KvChild<QPushButton>(d, "btnOk")->click();
            return d->result();
        });
        QString told;
        dialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [&told](QDialog* d) {
            told = KvChild<QLabel>(d, "Label1")->text();
            return int(mrOk);
        });
        QVERIFY(KvLoginApp(*app, false));
        dialogs.VerifyAllUsed();
        QCOMPARE(app->Security()->UserCaption(), QStringLiteral("manager"));
        QCOMPARE(told, QStringLiteral("Не удалось запомнить имя пользователя."));
    }

    // A refused login is told in the real error window; its OK writes it once into the day file of
    // the configuration's log folder, under the security object's user caption (before a login
    // succeeds, the workstation's saved login), not the name typed; Escape then ends the login.
    void refusedLoginIsRecorded_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << QStringLiteral("manager") << QStringLiteral("wrong")
                                        << QStringLiteral("Неправильно указан пароль");
        QTest::newRow("disabled user typed by hand")
            << QStringLiteral("intern") << QStringLiteral("intern-pw")
            << QStringLiteral("Пользователь intern не найден в системе");
        QTest::newRow("administrator") << QStringLiteral("administrator") << QStringLiteral("wrong")
                                       << QStringLiteral("Неправильный пароль администратора");
    }
    void refusedLoginIsRecorded()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        {
            TMSAccessSecurityAdapter store;
            store.SetRemotePath(FCfgA + QLatin1Char('/'));
            store.Connect(true);
            store.AddUser(QStringLiteral("intern"), false, KvPasswordHash::Hash(QStringLiteral("intern-pw"), 10));
            store.Disconnect();
        }
        NewApp()->SaveUser(QStringLiteral("viewer"), QStringLiteral("viewer-pw"), true);
        auto app = NewApp();
        KvInstallAuditRecorder(app.get());
        bool loggedIn = false;
        int logins = 0;
        int errors = 0;
        QString shown;
        {
            TRealLoginWindows windows(user, password);
            loggedIn = KvLoginApp(*app, false);
            logins = windows.Logins;
            errors = windows.Errors;
            shown = windows.Shown;
        }
        QVERIFY(!loggedIn);
        QCOMPARE(logins, 2);
        QCOMPARE(errors, 1);
        QVERIFY2(shown.contains(message), qPrintable(shown));
        const QString recorded = KvDayFilesText(KvResolvePath(app->LogFilePath()));
        QCOMPARE(int(recorded.count(QStringLiteral("\tApplication.Error\t"))), 1);
        QVERIFY2(recorded.startsWith(QStringLiteral("Сообщение об ошибке\t")), qPrintable(recorded));
        QVERIFY2(recorded.contains(message), qPrintable(recorded));
        QCOMPARE(recorded.section(QLatin1Char('\t'), 3, 3), QStringLiteral("viewer"));
    }

    // The saved password goes with the saved user only: the administrator-only login (the
    // configuration program's) of a workstation whose saved login is the manager's starts with an
    // empty password, and in the runtime's login choosing another user empties it; a password the
    // user typed stays whatever name is chosen after it.
    void savedPasswordGoesOnlyWithItsUser()
    {
        NewApp()->SaveUser(QStringLiteral("manager"), QStringLiteral("manager-pw"), true);
        auto app = NewApp();
        auto admin = NewDialog(app.get(), true);
        QCOMPARE(KvChild<QComboBox>(admin.get(), "cbUser")->currentText(), QStringLiteral("administrator"));
        QCOMPARE(KvChild<QLineEdit>(admin.get(), "edtPassword")->text(), QString());

        auto dlg = NewDialog(app.get());
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        auto* user = KvChild<QComboBox>(dlg.get(), "cbUser");
        auto* password = KvChild<QLineEdit>(dlg.get(), "edtPassword");
        QCOMPARE(user->currentText(), QStringLiteral("manager"));
        QCOMPARE(password->text(), QStringLiteral("manager-pw"));
        user->setFocus();
        QTest::keyClick(user, Qt::Key_Down);
        QCOMPARE(user->currentText(), QStringLiteral("viewer"));
        QCOMPARE(password->text(), QString());
        QTest::keyClick(user, Qt::Key_Up);
        QCOMPARE(user->currentText(), QStringLiteral("manager"));
        QCOMPARE(password->text(), QString());
        QTest::keyClicks(password, QStringLiteral("typed"));
        QTest::keyClick(user, Qt::Key_Down);
        QCOMPARE(password->text(), QStringLiteral("typed"));

        // The administrator's own saved login is offered whole.
        NewApp()->SaveUser(QStringLiteral("administrator"), QStringLiteral("root"), true);
        auto again = NewApp();
        auto admin2 = NewDialog(again.get(), true);
        QCOMPARE(KvChild<QLineEdit>(admin2.get(), "edtPassword")->text(), QStringLiteral("root"));
    }

    void cancelEndsTheLogin()
    {
        auto app = NewApp();
        TTestDialogService dialogs;
        dialogs.ExpectModal(QStringLiteral("frmUlvoLogin"), [](QDialog* d) {
            KvChild<QPushButton>(d, "btnCancel")->click();
            return d->result();
        });
        QVERIFY(!KvLoginApp(*app, false));
    }

    void choosingAConfigurationSwitchesToIt()
    {
        // Two entries of one name: the later one is taken.
        WritePlatformIni({QStringLiteral("Касса"), QStringLiteral("Склад"), QStringLiteral("Касса")},
                         {FCfgA, FCfgA, FCfgB}, {QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("2")}, FCfgA,
                         QStringLiteral("1"));
        auto app = NewApp();
        auto dlg = NewDialog(app.get());
        QCOMPARE(KvChild<QComboBox>(dlg.get(), "cbRemote")->currentIndex(), 1);
        KvChild<QComboBox>(dlg.get(), "cbRemote")->setCurrentIndex(0);
        QCOMPARE(app->RemoteId(), QStringLiteral("2"));
        QCOMPARE(Items(KvChild<QComboBox>(dlg.get(), "cbUser")),
                 (QStringList{QStringLiteral("cashier"), QStringLiteral("administrator")}));
        QVERIFY(KvChild<QLabel>(dlg.get(), "pnlCaption")->text().contains(QStringLiteral("Касса")));
        // The choice stays in the workstation file even when the login is then cancelled.
        dlg->reject();
        TKvIniFile ini(Common());
        QCOMPARE(ini.ReadString(KvConfigSection, QStringLiteral("APPLICATION_PATH_REMOTE_CFG"), QString()), FCfgB);
        QCOMPARE(ini.ReadString(KvConfigSection, QStringLiteral("APPLICATION_PATH_REMOTE_ID"), QString()), QStringLiteral("2"));
    }

    void remoteSwitchLocksTheConfigurationControls()
    {
        auto app = NewApp(QStringLiteral("/REMOTE REMOTEPATH=") + FCfgB);
        QVERIFY(!app->AbleChangeRemote);
        auto dlg = NewDialog(app.get());
        QVERIFY(!KvChild<QComboBox>(dlg.get(), "cbRemote")->isEnabled());
        QVERIFY(!KvChild<QToolButton>(dlg.get(), "btnRemote")->isEnabled());
        QVERIFY(!KvChild<QAction>(dlg.get(), "actSetRemote")->isEnabled());
        QCOMPARE(Items(KvChild<QComboBox>(dlg.get(), "cbUser")),
                 (QStringList{QStringLiteral("cashier"), QStringLiteral("administrator")}));

        auto free = NewApp();
        auto dlg2 = NewDialog(free.get());
        QVERIFY(KvChild<QComboBox>(dlg2.get(), "cbRemote")->isEnabled());
        QVERIFY(KvChild<QToolButton>(dlg2.get(), "btnRemote")->isEnabled());
    }

    // A control the login window switches off looks switched off, though the configuration
    // colours the edit boxes and the letters: under /REMOTE the configuration box and its button,
    // in the administrator-only login the user box. Each is drawn otherwise than an edit box of
    // the same colours that is on.
    void switchedOffControlsLookSwitchedOff()
    {
        auto dominant = [](QWidget* AWidget) {
            const QImage shot = AWidget->grab().toImage();
            QHash<QRgb, int> counts;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    ++counts[shot.pixel(x, y)];
            QRgb best = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (it.value() > counts.value(best))
                    best = it.key();
            return QColor(best).name();
        };
        auto app = NewApp(QStringLiteral("/REMOTE REMOTEPATH=") + FCfgB);
        auto dlg = NewDialog(app.get());
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        auto* remote = KvChild<QComboBox>(dlg.get(), "cbRemote");
        auto* user = KvChild<QComboBox>(dlg.get(), "cbUser");
        QVERIFY(!remote->isEnabled() && user->isEnabled());
        QVERIFY2(dominant(remote) != dominant(user), qPrintable(dominant(remote)));
        auto* button = KvChild<QToolButton>(dlg.get(), "btnRemote");
        const QImage off = button->grab().toImage();
        button->setEnabled(true);
        QVERIFY(off != button->grab().toImage());

        auto admin = NewApp();
        auto adminOnly = NewDialog(admin.get(), true);
        adminOnly->show();
        QVERIFY(QTest::qWaitForWindowExposed(adminOnly.get()));
        auto* adminUser = KvChild<QComboBox>(adminOnly.get(), "cbUser");
        QVERIFY(!adminUser->isEnabled());
        QVERIFY2(dominant(adminUser) != dominant(KvChild<QLineEdit>(adminOnly.get(), "edtPassword")),
                 qPrintable(dominant(adminUser)));
    }

    void configurationListGainsIdentifiersFromTheCounter()
    {
        WritePlatformIni({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {FCfgA, FCfgB, FCfgA},
                         {QStringLiteral("5")}, FCfgA, QStringLiteral("5"));
        TfrmRemoteSet form;
        form.Prepare(Common());
        QCOMPARE(form.RowCount(), 3);
        QCOMPARE(form.Row(0), (QStringList{QStringLiteral("a"), FCfgA, QStringLiteral("5")}));
        QCOMPARE(form.Row(1).at(2), QStringLiteral("1"));
        QCOMPARE(form.Row(2).at(2), QStringLiteral("2"));
        TKvIniFile ini(Common());
        QCOMPARE(ini.ReadInteger(KvConfigSection, QStringLiteral("REMOTEID"), 0), 3);
    }

    void configurationListAddsAndCancels()
    {
        TTestDialogService dialogs;
        TfrmRemoteSet form;
        form.Prepare(Common());
        QCOMPARE(form.RowCount(), 2);

        // Adding: the folder's title becomes the name; on OK the row gets the next identifier.
        const QString third = MakeConfig(FFolders->Root() + QStringLiteral("cfgC"), QStringLiteral("Третья"), {});
        dialogs.ExpectFile(third);
        KvChild<QAction>(&form, "actAdd")->trigger();
        QCOMPARE(form.RowCount(), 3);
        QCOMPARE(form.Row(2).mid(0, 2), (QStringList{QStringLiteral("Третья"), third}));

        // Cancelling the folder choice of a new row removes it.
        dialogs.ExpectFile(QString());
        KvChild<QAction>(&form, "actAdd")->trigger();
        QCOMPARE(form.RowCount(), 3);

        // A folder without "remote.ini" is reported and taken with an empty name.
        const QString empty = FFolders->Root() + QStringLiteral("empty");
        QDir().mkpath(empty);
        dialogs.ExpectFile(empty);
        dialogs.ExpectMessage(QStringLiteral("Каталог конфигурирования указан неверно."));
        KvChild<QAction>(&form, "actAdd")->trigger();
        QCOMPARE(form.Row(3).mid(0, 2), (QStringList{QString(), empty}));

        dialogs.ExpectMessage(QStringLiteral("Удалить текущую строку?"), mrOk);
        KvChild<QAction>(&form, "actDelete")->trigger();
        QCOMPARE(form.RowCount(), 3);

        KvChild<TKvCoolDBGrid>(&form, "grdRemote")->DataSet()->SetRecNo(3);
        form.done(mrOk);
        dialogs.VerifyAllUsed();
        QCOMPARE(form.SelectedRemoteName(), QStringLiteral("Третья"));
        TKvIniFile ini(Common());
        QCOMPARE(ini.ReadStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_APPS")),
                 (QStringList{QStringLiteral("Склад"), QStringLiteral("Касса"), QStringLiteral("Третья")}));
        QCOMPARE(ini.ReadStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_ID")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")}));
    }

    // The keys of the configuration list on the shown window: Insert adds a row through the folder
    // choice, Ctrl+Down moves the current row down, Ctrl+Delete asks before it deletes.
    void configurationListKeys()
    {
        TTestDialogService dialogs;
        TfrmRemoteSet form;
        form.Prepare(Common());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* grid = KvChild<TKvCoolDBGrid>(&form, "grdRemote");
        grid->setFocus();
        const QString third = MakeConfig(FFolders->Root() + QStringLiteral("cfgK"), QStringLiteral("Третья"), {});
        dialogs.ExpectFile(third);
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(form.RowCount(), 3);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        QTest::keyClick(grid, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(form.Row(1).at(0), QStringLiteral("Склад"));
        dialogs.ExpectMessage(QStringLiteral("Удалить текущую строку?"), mrCancel);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        dialogs.VerifyAllUsed();
        QCOMPARE(form.RowCount(), 3);
    }

    // The shown list has room for its whole tool bar: every command stands on it as a button,
    // none behind the tool bar's extension button.
    void configurationListShowsEveryCommand()
    {
        TTestDialogService dialogs;
        TfrmRemoteSet form;
        form.Prepare(Common());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* bar = KvChild<QToolBar>(&form, "tbMain");
        QStringList hidden;
        for (QAction* action : bar->actions()) {
            if (action->isSeparator())
                continue;
            QWidget* button = bar->widgetForAction(action);
            if (!button || !button->isVisible() || !bar->rect().contains(button->geometry()))
                hidden << action->text();
        }
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
    }

    // Ctrl+O while the folder cell is being edited: the chosen folder and its title stay in the
    // row, not the text the editor held.
    void configurationListFolderChoiceDuringAnEdit()
    {
        TTestDialogService dialogs;
        TfrmRemoteSet form;
        form.Prepare(Common());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* grid = KvChild<TKvCoolDBGrid>(&form, "grdRemote");
        const QModelIndex cell = grid->model()->index(0, 1);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        const QString other = MakeConfig(FFolders->Root() + QStringLiteral("cfgO"), QStringLiteral("Другая"), {});
        dialogs.ExpectFile(other);
        QTest::keyClick(editor, Qt::Key_O, Qt::ControlModifier);
        dialogs.VerifyAllUsed();
        grid->setFocus(); // the editor, if one were left open, would write its text now
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("Другая"));
        QCOMPARE(grid->model()->index(0, 1).data().toString(), other);
    }

    // OK while the cell editor of the second row stands open: every configuration is written,
    // in its order, and none is edited.
    void configurationListSavedPastAnOpenEditor()
    {
        WritePlatformIni({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, {FCfgA, FCfgB, FCfgA},
                         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, FCfgA, QStringLiteral("3"));
        TfrmRemoteSet form;
        form.Prepare(Common());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* grid = KvChild<TKvCoolDBGrid>(&form, "grdRemote");
        grid->setFocus();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
        QCOMPARE(grid->DataSet()->RecNo(), 2);
        QVERIFY(QApplication::focusWidget() != grid); // the cell's editor
        form.done(mrOk);
        TKvIniFile ini(Common());
        QCOMPARE(ini.ReadStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_APPS")),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(ini.ReadStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_ID")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    }

    // After a row is deleted by its key, the editor that opens in the row now current covers its
    // own cell and no more, even for a name longer than the cell: the path beside it stays in sight.
    void configurationListEditorCoversItsCellAfterADelete()
    {
        const QString longName = QStringLiteral("Очень длинное название конфигурации склада номер один и два");
        WritePlatformIni({QStringLiteral("a"), QStringLiteral("b"), longName}, {FCfgA, FCfgB, FCfgA},
                         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, FCfgA, QStringLiteral("3"));
        TTestDialogService dialogs;
        TfrmRemoteSet form;
        form.Prepare(Common());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* grid = KvChild<TKvCoolDBGrid>(&form, "grdRemote");
        grid->setFocus();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
        dialogs.ExpectMessage(QStringLiteral("Удалить текущую строку?"), mrOk);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
        dialogs.VerifyAllUsed();
        QCOMPARE(form.RowCount(), 2);
        QCOMPARE(grid->currentIndex().data().toString(), longName);
        const QRect cell = grid->visualRect(grid->currentIndex());
        QList<QWidget*> shown;
        for (QWidget* w : grid->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                shown << w;
        QCOMPARE(shown.size(), 1);
        const QRect editor = shown.first()->geometry();
        QVERIFY2(cell.contains(editor), qPrintable(QStringLiteral("cell %1..%2, editor %3..%4")
                                                       .arg(cell.left()).arg(cell.right())
                                                       .arg(editor.left()).arg(editor.right())));
        form.done(mrOk);
        TKvIniFile ini(Common());
        QCOMPARE(ini.ReadStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_APPS")),
                 (QStringList{QStringLiteral("a"), longName}));
        QCOMPARE(ini.ReadStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_ID")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    }

    // A double click on a row closes the list with OK and chooses that row, on a cell whose
    // editor is not open yet and inside the cell's open editor alike (the editable grid takes the
    // click first); what was typed in the editor is kept.
    void configurationListClosesOnADoubleClick_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("name of another row") << 1 << 0 << QString() << QStringLiteral("Касса");
        QTest::newRow("folder of another row") << 1 << 1 << QString() << QStringLiteral("Касса");
        QTest::newRow("name being edited") << 0 << 0 << QStringLiteral("Sklad 2") << QStringLiteral("Sklad 2");
    }
    void configurationListClosesOnADoubleClick()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        TTestDialogService dialogs;
        TfrmRemoteSet form;
        form.Prepare(Common());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* grid = KvChild<TKvCoolDBGrid>(&form, "grdRemote");
        grid->setFocus();
        const QPoint cell = grid->visualRect(grid->model()->index(row, column)).center();
        QWindow* window = form.windowHandle();
        const QPoint at = window->mapFromGlobal(grid->viewport()->mapToGlobal(cell));
        if (!typed.isEmpty()) {
            QTest::mouseClick(window, Qt::LeftButton, {}, at); // the current cell: its editor opens
            QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            editor->selectAll();
            QTest::keyClicks(editor, typed);
        }
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(mrOk));
        QCOMPARE(form.SelectedRemoteName(), chosen);
        TKvIniFile ini(Common());
        const QStringList names = ini.ReadStrings(KvConfigSection, QStringLiteral("APPLICATION_REMOTE_APPS"));
        QCOMPARE(names.value(row), chosen);
        QCOMPARE(names.size(), 2);
    }

    void configurationListInsertsTheProgramFolderVariable()
    {
        TTestDialogService dialogs;
        TfrmRemoteSet form;
        form.Prepare(Common());
        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), [](QDialog*) { return int(mrOk); });
        KvChild<QAction>(&form, "actInsertVariable")->trigger();
        QCOMPARE(form.Row(0).at(1), QStringLiteral("%APP_PATH%") + FCfgA);
    }

    void startUpEndsCleanlyOnABrokenStore_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("damaged") << QByteArray(3000, 'z') << QStringLiteral("");
        QTest::newRow("MS Access file") << QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(3000, '\0')
                                        << QStringLiteral("MS Access");
    }

    void startUpEndsCleanlyOnABrokenStore()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        {
            QFile f(FCfgA + QStringLiteral("/roles.mdb"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        TTestDialogService dialogs;
        dialogs.ExpectMessage(error);
        TKvUlvoApplication app;
        QVERIFY(!KvPrepareAndLogin(app, KvUlvoProgramName));
        dialogs.VerifyAllUsed();
    }

    void startUpWithAMissingStore()
    {
        QFile::remove(FCfgA + QStringLiteral("/roles.mdb"));
        TTestDialogService dialogs;
        dialogs.ExpectModal(QStringLiteral("frmUlvoLogin"), [](QDialog* d) {
            auto* dlg = static_cast<TfrmUlvoLogin*>(d);
            KvChild<QComboBox>(dlg, "cbUser")->setEditText(QStringLiteral("manager"));
            KvChild<QLineEdit>(dlg, "edtPassword")->setText(QStringLiteral("manager-pw"));
            KvChild<QPushButton>(dlg, "btnOk")->click();
            if (dlg->result() != 0)
                return dlg->result();
            KvChild<QPushButton>(dlg, "btnCancel")->click();
            return dlg->result();
        });
        dialogs.ExpectMessage(QStringLiteral("не найден"));
        TKvUlvoApplication app;
        QVERIFY(!KvPrepareAndLogin(app, KvUlvoProgramName));
        dialogs.VerifyAllUsed();
    }

    void startUpLogsInAndChecksTheLogFolder()
    {
        TTestDialogService dialogs;
        auto loginAsAdmin = [](QDialog* d) {
            auto* dlg = static_cast<TfrmUlvoLogin*>(d);
            KvChild<QComboBox>(dlg, "cbUser")->setEditText(QStringLiteral("administrator"));
            KvChild<QLineEdit>(dlg, "edtPassword")->setText(QStringLiteral("ROOT"));
            KvChild<QPushButton>(dlg, "btnOk")->click();
            return dlg->result();
        };
        dialogs.ExpectModal(QStringLiteral("frmUlvoLogin"), loginAsAdmin);
        {
            TKvUlvoApplication app;
            QVERIFY(KvPrepareAndLogin(app, KvUlvoProgramName));
            QVERIFY(app.Security()->Allow_AdminMode());
            QCOMPARE(app.ProgrammName(), KvUlvoProgramName);
        }
        QDir(FCfgA + QStringLiteral("/log")).removeRecursively();
        dialogs.ExpectModal(QStringLiteral("frmUlvoLogin"), loginAsAdmin);
        dialogs.ExpectMessage(QStringLiteral("Путь к лог-файлам указан неправильно."));
        TKvUlvoApplication app;
        QVERIFY(!KvPrepareAndLogin(app, KvUlvoProgramName));
        dialogs.VerifyAllUsed();
    }

    // The keys of the shown dialog: in the configuration list Shift+Enter shows the report and
    // Ctrl+Enter the list of configurations; Esc cancels the login.
    void keysOfTheConfigurationChoice()
    {
        auto app = NewApp();
        auto dlg = NewDialog(app.get());
        TTestDialogService dialogs;
        dlg->show();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        // The password is where the typing goes first.
        QCOMPARE(QApplication::focusWidget(), KvChild<QLineEdit>(dlg.get(), "edtPassword"));
        auto* remote = KvChild<QComboBox>(dlg.get(), "cbRemote");
        remote->setFocus();
        dialogs.ExpectModal(QStringLiteral("frmTextEditor"), [](QDialog*) { return int(mrCancel); });
        QTest::keyClick(remote, Qt::Key_Return, Qt::ShiftModifier);
        dialogs.ExpectModal(QStringLiteral("frmRemoteSet"), [](QDialog*) { return int(mrCancel); });
        QTest::keyClick(remote, Qt::Key_Return, Qt::ControlModifier);
        dialogs.VerifyAllUsed();
        QVERIFY(dlg->isVisible());
        QTest::keyClick(remote, Qt::Key_Escape);
        QVERIFY(dlg->result() != int(mrOk));
        QVERIFY(!dlg->isVisible());
    }

    // Enter in the password edit logs in; Ctrl+Enter is the configuration list's key and, where
    // the configuration may not change, does nothing: no login is tried with what was typed.
    void ctrlEnterInThePasswordTriesNoLogin()
    {
        auto app = NewApp(QStringLiteral("/REMOTE REMOTEPATH=") + FCfgB);
        auto dlg = NewDialog(app.get());
        TTestDialogService dialogs;
        dlg->show();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        auto* password = KvChild<QLineEdit>(dlg.get(), "edtPassword");
        QCOMPARE(QApplication::focusWidget(), password);
        KvChild<QComboBox>(dlg.get(), "cbUser")->setEditText(QStringLiteral("administrator"));
        password->clear();
        QTest::keyClicks(password, QStringLiteral("wrong"));
        QTest::keyClick(password, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(password, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        dialogs.VerifyAllUsed();
        QVERIFY(dlg->isVisible());
        dialogs.ExpectMessage(QStringLiteral("Неправильный пароль администратора"));
        QTest::keyClick(password, Qt::Key_Return);
        dialogs.VerifyAllUsed();
        QVERIFY(dlg->isVisible());
    }

    void settingsReportIsShownReadOnly()
    {
        auto app = NewApp();
        auto dlg = NewDialog(app.get());
        TTestDialogService dialogs;
        QString shown;
        QString caption;
        dialogs.ExpectModal(QStringLiteral("frmTextEditor"), [&](QDialog* d) {
            shown = d->findChild<QPlainTextEdit*>()->toPlainText();
            caption = d->windowTitle();
            return int(mrCancel);
        });
        KvChild<QAction>(dlg.get(), "actShowReport")->trigger();
        QCOMPARE(caption, QStringLiteral("Отчет о настройках"));
        QVERIFY(shown.contains(QStringLiteral("Список пользователей")));
        QVERIFY(shown.contains(QStringLiteral("  manager")));
    }
};

QTEST_MAIN(TestUlvoLogin)
#include "tst_ulvologin.moc"
