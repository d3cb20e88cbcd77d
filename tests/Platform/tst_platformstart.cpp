// The runtime started on an X display with a window manager, as a user starts it: the main window
// is maximised by the window manager after the start-up windows opened, and those windows keep
// the placement the user left them in.
#include "framework/testsupport/TestSupport.h"

#include "DialogKeys.h"
#include "ShowcaseCopy.h"
#include "Common/UlvoApplication.h"
#include "Platform/KvPlatformSecurity.h"
#include "Platform/KvWindow.h"
#include "Platform/MainForm.h"
#include "Platform/PlatformProgram.h"
#include "foundation/KvIniFile.h"
#include "framework/db/bde/Session.h"

#include <QDir>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {
const QString kSource = QStringLiteral(KV_SOURCE_DIR);
// The units, opened by their menu row at the start.
constexpr int kUnits = 61;
const QString kSection = QStringLiteral("WND__SECSION61");
} // namespace

class TestPlatformStart : public QObject {
    Q_OBJECT

    std::unique_ptr<TTestFolders> FFolders;
    QString FCopy;

    QString PlacementFile() const
    {
        return FCopy + QStringLiteral("/workstation/zentrel/DEMO_local/parameters/common.ini");
    }

    // The runtime started by the administrator, once the window manager has maximised its main
    // window; nullptr when the start failed.
    TMainForm* Start(TTestDialogService& ADialogs)
    {
        delete gUlvoApp;
        gUlvoApp = nullptr;
        Session().Reload();
        ExpectLogin(ADialogs, QStringLiteral("administrator"), QStringLiteral("admin"));
        TMainForm* form = KvStartPlatform();
        if (form)
            (void)QTest::qWaitForWindowExposed(form);
        return form;
    }

    // The window manager has maximised the main window: it is larger than its first size, the
    // screen's less 200.
    static bool Maximised(TMainForm* AForm)
    {
        return AForm->isMaximized() && AForm->height() > AForm->screen()->availableSize().height() - 200;
    }

    static QMdiArea* Area(TMainForm* AForm) { return AForm->findChild<QMdiArea*>(); }

    // The main window closed by the user, who answers yes.
    static void CloseProgram(TTestDialogService& ADialogs, TMainForm* AForm)
    {
        ADialogs.ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        AForm->close();
        delete AForm;
        delete gUlvoApp;
        gUlvoApp = nullptr;
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the window manager's maximising is seen on an X display only");
        FFolders = std::make_unique<TTestFolders>();
        QString error;
        FCopy = KvBuildShowcaseCopy(*FFolders, kSource, &error);
        QVERIFY2(!FCopy.isEmpty(), qPrintable(error));
        KvPlatformLogin() = [](TKvUlvoApplication* app) { return KvDefaultLogin(app); };
    }

    void cleanupTestCase() { FFolders.reset(); }

    // A window opened at the start with a saved size larger than the main window's first client
    // area shows at that size when it fits the maximised main window, cut to that window's area
    // when it does not; either way what was saved stays saved, run after run.
    void startUpWindowKeepsItsSavedSize_data()
    {
        QTest::addColumn<int>("beyond");
        QTest::newRow("within the maximised area") << -10;
        QTest::newRow("beyond the maximised area") << 100;
    }
    void startUpWindowKeepsItsSavedSize()
    {
        QFETCH(int, beyond);
        QSize final;
        {
            TTestDialogService dialogs;
            TMainForm* form = Start(dialogs);
            QVERIFY(form);
            QCOMPARE(gUlvoApp->AppLocalDir() + QStringLiteral("parameters/common.ini"), PlacementFile());
            QTRY_VERIFY(Maximised(form));
            final = Area(form)->viewport()->size();
            QVERIFY(form->FindWindow(kUnits));
            CloseProgram(dialogs, form);
            dialogs.VerifyAllUsed();
        }
        // Larger than the first main window (whose size is the screen's less 200).
        const QSize screen = QGuiApplication::primaryScreen()->availableSize();
        const QRect saved(10, 0, final.width() - 40, final.height() + beyond);
        QVERIFY2(saved.height() > screen.height() - 200, qPrintable(QStringLiteral("%1 %2").arg(final.height()).arg(screen.height())));
        // The area cuts the bottom with a margin of 30.
        const QRect shown = beyond > 0 ? QRect(10, 0, saved.width(), final.height() - 30) : saved;
        {
            TKvIniFile ini(PlacementFile());
            ini.WriteInteger(kSection, QStringLiteral("WND__IDENT_LEFT"), saved.left());
            ini.WriteInteger(kSection, QStringLiteral("WND__IDENT_TOP"), saved.top());
            ini.WriteInteger(kSection, QStringLiteral("WND__IDENT_WIDTH"), saved.width());
            ini.WriteInteger(kSection, QStringLiteral("WND__IDENT_HEIGHT"), saved.height());
            ini.WriteString(kSection, QStringLiteral("WND__IDENT_STATE"), QStringLiteral("NORMAL"));
        }
        for (int run = 1; run <= 2; ++run) {
            TTestDialogService dialogs;
            TMainForm* form = Start(dialogs);
            QVERIFY(form);
            QTRY_VERIFY(Maximised(form));
            TKvWindow* units = form->FindWindow(kUnits);
            QVERIFY(units);
            QTRY_COMPARE(units->Bounds(), shown);
            CloseProgram(dialogs, form);
            dialogs.VerifyAllUsed();
            TKvIniFile ini(PlacementFile());
            QCOMPARE(ini.ReadInteger(kSection, QStringLiteral("WND__IDENT_WIDTH"), 0), saved.width());
            QCOMPARE(ini.ReadInteger(kSection, QStringLiteral("WND__IDENT_HEIGHT"), 0), saved.height());
            QCOMPARE(ini.ReadString(kSection, QStringLiteral("WND__IDENT_STATE"), QString()), QStringLiteral("NORMAL"));
        }
    }
};

QTEST_MAIN(TestPlatformStart)
#include "tst_platformstart.moc"
