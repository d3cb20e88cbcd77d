// One workstation of the demo, an administrator and a user on it: the colour rules the
// administrator gives the customers' grid reach the user, who has no layout of his own, also
// after the administrator's close has left the input dialogs' last values in the workstation's
// copy of the window file. Done with keys and clicks on the real windows; the copies read back.
#include "framework/testsupport/TestSupport.h"
#include "DialogKeys.h"
#include "GridReading.h"
#include "RuntimeStart.h"
#include "DemoCopy.h"
#include "Platform/GridForm.h"
#include "Platform/KvPlatformSecurity.h"
#include "Platform/MainForm.h"
#include "Platform/PlatformProgram.h"
#include "foundation/KvIniFile.h"
#include "framework/testsupport/ScreenShots.h"
#include "reports/KvDBGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <memory>

namespace {

const QString kSource = QStringLiteral(KV_SOURCE_DIR);

// Pixels of the cell in column ACaption of the row showing ARowText (in column ARowCaption)
// that are painted in a colour close to blue (the text of a rule's font colour).
int BluePixels(TKvDBWeelGrid* AGrid, const QString& ARowCaption, const QString& ARowText, const QString& ACaption)
{
    const int row = RowShowing(AGrid, ARowCaption, ARowText);
    const int col = GridColumn(AGrid, ACaption);
    if (row < 0 || col < 0)
        return -1;
    const QModelIndex index = AGrid->model()->index(row, col);
    AGrid->scrollTo(index);
    Settle();
    QWidget* window = AGrid->window();
    const QImage shot = KvShots::Grab(window);
    const QRect cell = AGrid->visualRect(index).adjusted(2, 2, -2, -2);
    const QRect area(AGrid->viewport()->mapTo(window, cell.topLeft()), cell.size());
    int blue = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(shot.pixel(x, y));
            if (c.blue() > 150 && c.red() < 110 && c.green() < 110)
                ++blue;
        }
    return blue;
}

} // namespace

class TestSharedLayout : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestFolders> FFolders;
    std::unique_ptr<TTestDialogService> FDialogs;
    TMainForm* FForm = nullptr;
    QString FDemo;

    TMainForm* Start(const QString& AUser, const QString& APassword)
    {
        ExpectLogin(*FDialogs, AUser, APassword);
        return KvStartPlatformShown();
    }

    void Stop()
    {
        if (!FForm)
            return;
        FDialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
        FForm->close();
        delete FForm;
        FForm = nullptr;
    }

    // "Справочники" → "Клиенты" chosen with the mouse.
    TGridForm* OpenCustomers()
    {
        QMenuBar* bar = FForm->menuBar();
        QAction* group = nullptr;
        for (QAction* a : bar->actions())
            if (a->text() == QStringLiteral("Справочники"))
                group = a;
        if (!group || !group->menu())
            return nullptr;
        FForm->activateWindow();
        QApplication::setActiveWindow(FForm);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(group).center());
        Settle();
        QMenu* menu = group->menu();
        if (!menu->isVisible())
            return nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Клиенты")) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                Settle();
                for (TKvWindow* w : FForm->MdiChildren())
                    if (!w->Released() && w->InitialCaption().endsWith(QStringLiteral("Клиенты")))
                        return qobject_cast<TGridForm*>(w);
                return nullptr;
            }
        menu->close();
        return nullptr;
    }

    QString DefaultCopy() const { return FDemo + QStringLiteral("/config/local/customers.ini"); }
    QString UserCopy() const { return FDemo + QStringLiteral("/workstation/zentrel/DEMO_local/parameters/customers.ini"); }

private slots:
    void init()
    {
        QString error;
        FDemo = KvFreshDemoCopy(FFolders, kSource, &error);
        QVERIFY2(!FDemo.isEmpty(), qPrintable(error));
        KvPlatformLogin() = [](TKvUlvoApplication* app) { return KvDefaultLogin(app); };
        FDialogs = std::make_unique<TTestDialogService>();
    }

    void cleanup()
    {
        Stop();
        delete gUlvoApp;
        gUlvoApp = nullptr;
        if (FDialogs)
            FDialogs->VerifyAllUsed();
        FDialogs.reset();
        FFolders.reset();
    }

    void administratorsColoursReachTheUser()
    {
        // The customers' window of this copy has a colour button, as an administrator configures one.
        {
            TKvIniFile ini(FDemo + QStringLiteral("/config/parameters/customers.ini"));
            const int n = ini.ReadInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), 0);
            const QString row = QStringLiteral("BUTTONS_") + QString::number(n);
            ini.WriteInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), n + 1);
            ini.WriteString(row, QStringLiteral("Caption"), QStringLiteral("Цвета"));
            ini.WriteString(row, QStringLiteral("PicName"), QString());
            ini.WriteString(row, QStringLiteral("HotKey"), QString());
            ini.WriteString(row, QStringLiteral("ProcName"), QStringLiteral("Component.RunColor"));
            ini.WriteString(row, QStringLiteral("Type"), QString());
            ini.WriteInteger(row, QStringLiteral("Code"), 90);
            ini.WriteInteger(row, QStringLiteral("Description_Lines"), 0);
            ini.UpdateFile();
        }
        // The administrator colours the school's whole record blue ("Цвета", the value typed, the
        // whole record ticked, OK) and closes the window with Escape.
        FForm = Start(QStringLiteral("administrator"), QStringLiteral("admin"));
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QCOMPARE(BluePixels(grid, QStringLiteral("Клиент"), QStringLiteral("Школа № 17"), QStringLiteral("Город")), 0);
        FDialogs->ExpectModal(QStringLiteral("frmGridColor"), [](QDialog* d) {
            d->show();
            auto* value = KvChild<QLineEdit>(d, "edtValue");
            QTest::mouseClick(value, Qt::LeftButton);
            TypeText(value, QStringLiteral("Школа № 17"));
            auto* whole = KvChild<QCheckBox>(d, "chbWholeRow");
            QTest::mouseClick(whole, Qt::LeftButton, {}, QPoint(whole->height() / 2, whole->height() / 2));
            if (!whole->isChecked())
                return int(mrAbort);
            return ClickOk(d);
        });
        QToolButton* colours = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Цвета"));
        QVERIFY(colours);
        QTest::mouseClick(colours, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(BluePixels(grid, QStringLiteral("Клиент"), QStringLiteral("Школа № 17"), QStringLiteral("Город")) > 0);
        QTest::keyClick(grid, Qt::Key_Escape);
        Settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!FForm->FindWindow(1));
        Stop();
        // The rules went to the default copy; the workstation's copy holds the input dialogs'
        // values alone.
        QCOMPARE(TKvIniFile(DefaultCopy()).ReadStrings(QStringLiteral("COMPONENT"), QStringLiteral("GRID_COLOR_FIELD")),
                 QStringList{QStringLiteral("NAME")});
        QVERIFY(QFile::exists(UserCopy()));
        QVERIFY(!TKvIniFile(UserCopy()).SectionExists(QStringLiteral("COMPONENT")));

        // The manager on the same workstation sees the school's record blue.
        FForm = Start(QStringLiteral("manager"), QStringLiteral("manager"));
        QVERIFY(FForm);
        f = OpenCustomers();
        QVERIFY(f);
        grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QVERIFY(BluePixels(grid, QStringLiteral("Клиент"), QStringLiteral("Школа № 17"), QStringLiteral("Город")) > 0);
        QVERIFY(BluePixels(grid, QStringLiteral("Клиент"), QStringLiteral("Школа № 17"), QStringLiteral("Телефон")) > 0);
        QCOMPARE(BluePixels(grid, QStringLiteral("Клиент"), QStringLiteral("ООО «Северный ветер»"), QStringLiteral("Город")), 0);
        // His close writes his own copy, which starts from the administrator's layout.
        QTest::keyClick(grid, Qt::Key_Escape);
        Settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Stop();
        TKvIniFile copy(UserCopy());
        QCOMPARE(copy.ReadStrings(QStringLiteral("COMPONENT"), QStringLiteral("GRID_COLOR_FIELD")),
                 QStringList{QStringLiteral("NAME")});
        QCOMPARE(copy.ReadStrings(QStringLiteral("COMPONENT"), QStringLiteral("GRID_COLOR_VALUE")),
                 QStringList{QStringLiteral("Школа № 17")});
    }
};

QTEST_MAIN(TestSharedLayout)
#include "tst_sharedlayout.moc"
