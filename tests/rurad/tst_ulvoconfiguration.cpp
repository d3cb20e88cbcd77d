// The settings window of the configuration program over a configuration folder: what it shows,
// what a save writes into "remote.ini" (and what No leaves alone), the back-end choices, the
// pictures waiting in pending files, the audit entries of a save and a new configuration.
#include "Common/CommonProcedures.h"
#include "framework/testsupport/ShownText.h"
#include "Common/KvBitmapsBin.h"
#include "Common/KvBitmapsBinEdit.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoLogin.h"
#include "fixtures/AccessFixtures.h"
#include "framework/db/access/AccessConverter.h"
#include "framework/db/bde/Session.h"
#include "rurad/AccessConversionDialog.h"
#include "Common/UlvoRolesTool.h"
#include "Common/UlvoSecurity.h"
#include "Common/FbStoreScripts.h"
#include "Common/UndeletableFile.h"
#include "data/KvAliasConnectionList.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/testsupport/ScreenShots.h"
#include "framework/testsupport/ConfigFolderBuilder.h"
#include "framework/platform/FileLock.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestShell.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "data/KvConnectionList.h"
#include "rurad/KvCommandGrid.h"
#include "rurad/KvConnectionsDialog.h"
#include "rurad/KvSendMail.h"
#include "rurad/NewConfiguration.h"
#include "rurad/RuradProgram.h"
#include "rurad/UlvoConfiguration.h"
#include "RuradFixture.h"
#include "ShownErrors.h"
#include "Cp1251Refusal.h"
#include "Common/XPointer.h"
#include "framework/core/Graphics.h"
#include "framework/ui/QtDialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QProgressBar>
#include <QTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

// The real dialogs of the program for the time of a test.
struct TQtDialogsOnly {
    TDialogService* Previous = InstalledDialogs();
    TQtDialogService Service;
    TQtDialogsOnly() { SetDialogs(&Service); }
    ~TQtDialogsOnly() { SetDialogs(Previous); }
    TQtDialogsOnly(const TQtDialogsOnly&) = delete;
    TQtDialogsOnly& operator=(const TQtDialogsOnly&) = delete;
};

// What a widget draws: its box and the bounds of the red it shows there.
std::pair<QRect, QRect> RedIn(QWidget* AWidget)
{
    const QImage shot = AWidget->grab().toImage();
    QRect red;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb c = shot.pixel(x, y);
            if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80)
                red |= QRect(x, y, 1, 1);
        }
    return {QRect(QPoint(0, 0), shot.size()), red};
}

QStringList Items(const QComboBox* ACombo)
{
    QStringList list;
    for (int i = 0; i < ACombo->count(); ++i)
        list << ACombo->itemText(i);
    return list;
}

// Clicks the tab "Плагины" (and every tab it lies on, from the outermost) and picks the security
// plug-in APicked in its combo's drop-down by keys.
void ChooseSecurityPlugin(QWidget* w, int APicked)
{
    QList<std::pair<QTabWidget*, QWidget*>> tabs;
    QWidget* page = KvChild<QWidget>(w, "tshPlugins");
    for (QWidget* p = page; p && p != w; p = p->parentWidget())
        if (auto* holder = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
            holder && holder->indexOf(p) >= 0)
            tabs.prepend({holder, p});
    QVERIFY(!tabs.isEmpty());
    QCOMPARE(tabs.last().first->tabText(tabs.last().first->indexOf(page)), QStringLiteral("Плагины"));
    for (const auto& [holder, tab] : tabs) {
        QTest::mouseClick(holder->tabBar(), Qt::LeftButton, {}, holder->tabBar()->tabRect(holder->indexOf(tab)).center());
        QCOMPARE(holder->currentWidget(), tab);
    }
    auto* combo = KvChild<QComboBox>(w, "cbbSecurityPlugin");
    QTest::mouseClick(combo, Qt::LeftButton);
    QTRY_VERIFY(combo->view()->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Home);
    for (int i = 0; i < APicked; ++i)
        QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QTRY_VERIFY(!combo->view()->isVisible());
    QCOMPARE(combo->currentIndex(), APicked);
}

} // namespace


namespace {
// Typing into a field, any alphabet: each character as the keyboard gives it.
void TypeText(QWidget* AWidget, const QString& AText)
{
    for (const QChar c : AText) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(AWidget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(AWidget, &release);
    }
}
} // namespace

class TestUlvoConfiguration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { KvInstallAliasListLoader(); }

    // A refused login opens no window and writes nothing.
    void refusedLogin()
    {
        TRuradFixture f;
        const QByteArray before = f.RemoteBytes();
        KvRuradLogin() = [](TKvUlvoApplication*) { return false; };
        QVERIFY(KvStartRurad() == nullptr);
        QCOMPARE(f.RemoteBytes(), before);
    }

    // The configuration program records into the audit logs as the runtime does: a copied report
    // it cannot delete at the start is told and written into the user's local log, and the error
    // window's OK records the error into the configuration's log folder.
    void undeletableReportIsInTheLocalLog()
    {
        TRuradFixture f(TKeys{{"REPORTS_COPYFILES", "1"}});
        gUlvoApp = new TKvUlvoApplication(Application());
        gUlvoApp->Prepare();
        const QString local = gUlvoApp->AppLocalDir();
        delete gUlvoApp;
        gUlvoApp = nullptr;
        QDir(local + QStringLiteral("log")).removeRecursively();
        TUndeletableFile report(local + QStringLiteral("parameters/orders.report"));
        if (!report.Locked)
            QSKIP("no file here can be made undeletable");
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Не могу удалить файл"));
        QVERIFY(f.Open());
        dialogs.VerifyAllUsed();
        QString log = KvReadDayLogs(local + QStringLiteral("log"));
        QVERIFY2(log.contains(QStringLiteral("Ulvo Application Error")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Не могу удалить один или несколько файлов *.report")), qPrintable(log));

        TErrorShowWindow error;
        error.Fill(QStringLiteral("Ошибка при выполнении приложения."), QStringLiteral("Деление на ноль"), nullptr);
        KvChild<QPushButton>(&error, "Button1")->click();
        log.clear();
        const QDir shared(f.Config + QStringLiteral("log"));
        for (const QString& name : shared.entryList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile day(shared.filePath(name));
            if (day.open(QIODevice::ReadOnly))
                log += TCp1251::Decode(day.readAll());
        }
        QVERIFY2(log.contains(QStringLiteral("Application.Error")) && log.contains(QStringLiteral("Деление на ноль")),
                 qPrintable(log));
    }

    // The window opens at the client size of its design, a long title included, and every tab's
    // content has its room there.
    void windowSize()
    {
        TRuradFixture f(TKeys{{"AUTHORIZATION_PROGRAMM_TITLE", "Канцтовары: учёт заказов [РЕГИОН]"}});
        TfrmUlvoConfiguration* w = f.Open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* tabs = KvChild<QTabWidget>(w, "pgcMain");
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            QCOMPARE(w->size(), QSize(658, 414));
            QWidget* page = tabs->widget(i);
            const QSize need = page->minimumSizeHint();
            QVERIFY2(page->width() >= need.width() && page->height() >= need.height(),
                     qPrintable(QStringLiteral("%1 needs %2x%3").arg(tabs->tabText(i)).arg(need.width()).arg(need.height())));
        }
        QVERIFY(f.Close(mrNo));
    }

    void showsTheConfiguration()
    {
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Rurad"));
        QCOMPARE(gUlvoApp->ProgrammName(), QStringLiteral("ULVO Rurad 2.153"));
        QCOMPARE(KvChild<QTabWidget>(w, "pgcMain")->currentIndex(), 0);
        QCOMPARE(KvChild<QLineEdit>(w, "edtProgrammName")->text(), QStringLiteral("Склад"));
        QCOMPARE(KvChild<QLabel>(w, "pnlCaption")->text(), QStringLiteral("Склад"));
        QCOMPARE(Items(KvChild<QComboBox>(w, "cbxHelpFile")),
                 (QStringList{QStringLiteral("extra.hlp"), QStringLiteral("platform.hlp")}));
        QCOMPARE(KvChild<QComboBox>(w, "cbxHelpFile")->currentText(), QStringLiteral("platform.hlp"));
        // Messages through the database: every alias, sorted, the configured one selected.
        QCOMPARE(Items(KvChild<QComboBox>(w, "cbxMessageConnectionAlias")), (QStringList{"A", "B", "C"}));
        QCOMPARE(KvChild<QComboBox>(w, "cbxMessageConnectionAlias")->currentText(), QStringLiteral("B"));
        QVERIFY(KvChild<QLineEdit>(w, "edtReadPeriod")->isEnabled());
        // Security "MSAccess": no alias, no migration.
        QCOMPARE(KvChild<QComboBox>(w, "cbbSecurityPlugin")->currentText(), QStringLiteral("MSAccess"));
        QVERIFY(!KvChild<QComboBox>(w, "cbbSecurityDBAlias")->isEnabled());
        QVERIFY(!KvChild<QPushButton>(w, "btnCopySecurityFromMSAccess")->isEnabled());
        QVERIFY(!KvChild<QComboBox>(w, "cbxSpyLogDBAlias")->isEnabled());
        // The caption follows the title as typed, markup and "&" as they stand.
        KvChild<QLineEdit>(w, "edtProgrammName")->setText(QStringLiteral("Новый"));
        QCOMPARE(KvChild<QLabel>(w, "pnlCaption")->text(), QStringLiteral("Новый"));
        QLineEdit* title = KvChild<QLineEdit>(w, "edtProgrammName");
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("<b>Store</b> & <i>Co"));
        QCOMPARE(KvLabelShows(KvChild<QLabel>(w, "pnlCaption")), QStringLiteral("<b>Store</b> & <i>Co"));
        f.Close(mrNo);
    }

    // "О программе" typed with Enter after each line keeps those lines, no empty one after them; an
    // empty line the user typed inside or before the last break stays.
    void aboutTextEndingInALineBreak_data()
    {
        QTest::addColumn<QStringList>("typed"); // lines typed, each followed by Enter
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("two lines") << QStringList{"строка 1", "строка 2"} << QStringList{"строка 1", "строка 2"};
        QTest::newRow("an empty line last") << QStringList{"строка 1", ""} << QStringList{"строка 1", ""};
    }
    void aboutTextEndingInALineBreak()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, saved);
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        auto* about = KvChild<QPlainTextEdit>(w, "memAbout");
        about->clear();
        about->setFocus();
        for (const QString& line : typed) {
            TypeText(about, line);
            QTest::keyClick(about, Qt::Key_Return);
        }
        QVERIFY(f.Close(mrYes));
        QStringList lines;
        for (int i = 0; i < f.Key("ABOUT__DESCRIPTION_Lines").toInt(); ++i)
            lines << f.Key(QStringLiteral("ABOUT__DESCRIPTION_Line_%1").arg(i));
        QCOMPARE(lines, saved);
    }

    // Yes writes the whole section, untouched keys included; the mail and password sections stay.
    void saveWritesEveryKey()
    {
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        KvChild<QLineEdit>(w, "edtProgrammName")->setText(QStringLiteral("Учёт"));
        KvChild<QLineEdit>(w, "edtProgrammVersion")->setText(QStringLiteral("2.0"));
        KvChild<QPlainTextEdit>(w, "memAbout")->setPlainText(QStringLiteral("строка 1\nстрока 2"));
        KvChild<QLineEdit>(w, "edtReadPeriod")->setText(QStringLiteral("abc"));
        KvChild<QLineEdit>(w, "edtLogMinFreeSpace")->setText(QStringLiteral("x"));
        KvChild<QLineEdit>(w, "edtLogMaxEventsCount")->setText(QStringLiteral("40"));
        KvChild<QLineEdit>(w, "edtUpdateServer")->setText(QStringLiteral("http://upd.example/check"));
        KvChild<QCheckBox>(w, "cbxCopyReports")->setChecked(true);
        {
            TTestDialogService colours;
            colours.ExpectColor(clRed);
            KvChild<QPushButton>(w, "StrokeWindow")->click();
        }
        QVERIFY(f.Close(mrYes));
        const QStringList keys{
            "APPLICATION_VERSION", "AUTHORIZATION_TITLE_FONT_FontName", "AUTHORIZATION_BG_COLOR",
            "AUTHORIZATION_STROKE_WINDOW_COLOR", "AUTHORIZATION_PROGRAMM_TITLE", "AUTHORIZATION_FONT_CAPTIONS_COLOR",
            "AUTHORIZATION_STROKE_PICTURE_COLOR", "AUTHORIZATION_EDITS_COLOR", "AUTHORIZATION_FONT_EDITS_COLOR",
            "LOGO_FILENAME", "AUTHORIZATION_IMAGE_PROPORTIONAL", "AUTHORIZATION_IMAGE_STRETCH", "BG_FILENAME",
            "APPLICATION_MAINFORM_BG_COLOR", "ABOUT__DESCRIPTION_Lines", "APPLICATION_HELP_FILENAME",
            "MESSAGE_PLUGIN_NAME", "MESSAGE_PATH", "MESSAGE_CONNECTION_ALIAS", "MESSAGE_PERIOD", "UPDATE_SERVERNAME",
            "LOGFILE_PATH", "LOGFILE_FORCEWRITE", "LOGFILE_KEEPIMAGE", "LOGFILE_MINFREESPACE", "LOGFILE_MAXEVENTSCOUNT",
            "SPY_LOG_DB_PLUGIN", "SPY_LOG_DB_ALIAS", "LOGFILE_ADOCONNECTION_STR", "REPORTS_COPYFILES",
            "RESTORE_CONNECTIONS", "METADATA_VERSION"};
        for (const QString& key : keys)
            QVERIFY2(f.Key(key) != QLatin1String("<absent>"), qPrintable(key));
        QCOMPARE(f.Key("AUTHORIZATION_PROGRAMM_TITLE"), QStringLiteral("Учёт"));
        QCOMPARE(f.Key("APPLICATION_VERSION"), QStringLiteral("2.0"));
        QCOMPARE(f.Key("ABOUT__DESCRIPTION_Line_1"), QStringLiteral("строка 2"));
        QCOMPARE(f.Key("MESSAGE_PERIOD"), QStringLiteral("300"));
        QCOMPARE(f.Key("LOGFILE_MINFREESPACE"), QStringLiteral("0"));
        QCOMPARE(f.Key("LOGFILE_MAXEVENTSCOUNT"), QStringLiteral("40"));
        QCOMPARE(f.Key("UPDATE_SERVERNAME"), QStringLiteral("http://upd.example/check"));
        QCOMPARE(f.Key("REPORTS_COPYFILES"), QStringLiteral("1"));
        QCOMPARE(f.Key("METADATA_VERSION"), QStringLiteral("2.153"));
        QCOMPARE(f.Key("LOGFILE_PATH"), QStringLiteral("%REMOTE_PATH%log\\"));
        QCOMPARE(f.Key("MESSAGE_CONNECTION_ALIAS"), QStringLiteral("B"));
        QCOMPARE(f.Key("APPLICATION_HELP_FILENAME"), QStringLiteral("platform.hlp"));
        QCOMPARE(f.Key("AUTHORIZATION_STROKE_WINDOW_COLOR"), QString::number(clRed));
        // System colours stay system colours.
        QCOMPARE(f.Key("AUTHORIZATION_BG_COLOR"), QString::number(clBtnFace));
        QCOMPARE(f.Key("HOST", "EMAILBOX"), QStringLiteral("mail.example"));
        QCOMPARE(f.Key("ZENTREL_ADMIN_PASSWORD", "ZENTREL_ADMIN_SECSION"), QString());
    }

    // The log folder is a folder edit, as the user finds it on its tab: its button opens the folder
    // dialog and the folder chosen is what a save writes; Ctrl+Enter in the field opens it too, and
    // a cancelled dialog changes nothing.
    void logFolderChosenWithTheFolderDialog()
    {
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWidget* tune = KvChild<QWidget>(w, "tshTune");
        QTabWidget* tabs = nullptr;
        for (QTabWidget* t : w->findChildren<QTabWidget*>())
            if (t->indexOf(tune) >= 0)
                tabs = t;
        QVERIFY(tabs);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->indexOf(tune)).center());
        QCOMPARE(tabs->currentWidget(), tune);
        auto* path = KvChild<TKvComboEdit>(tune, "edtLogFilePath");
        QCOMPARE(path->Text(), QStringLiteral("%REMOTE_PATH%log\\"));
        QVERIFY(path->Button()->isVisible());
        const QString chosen = f.Folders.Root() + QStringLiteral("logs");
        {
            TTestDialogService dialogs;
            dialogs.ExpectFile(chosen);
            QTest::mouseClick(path->Button(), Qt::LeftButton);
            dialogs.VerifyAllUsed();
            QCOMPARE(dialogs.Shown(), QStringList{QStringLiteral("folder: Выбор каталога")});
        }
        QCOMPARE(path->Text(), chosen);
        {
            TTestDialogService dialogs;
            dialogs.ExpectFile(QString());
            path->Edit()->setFocus();
            QTest::keyClick(path->Edit(), Qt::Key_Return, Qt::ControlModifier);
            dialogs.VerifyAllUsed();
        }
        QCOMPARE(path->Text(), chosen);
        QVERIFY(f.Close(mrYes));
        QCOMPARE(f.Key("LOGFILE_PATH"), chosen);
    }

    // No keeps "remote.ini" as it was; Cancel keeps the window open.
    void noAndCancel()
    {
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        const QByteArray before = f.RemoteBytes();
        KvChild<QLineEdit>(w, "edtProgrammName")->setText(QStringLiteral("Другое"));
        QVERIFY(!f.Close(mrCancel));
        QVERIFY(w->isVisible());
        QVERIFY(f.Close(mrNo));
        QCOMPARE(f.RemoteBytes(), before);
        QVERIFY(f.Pending().isEmpty());
    }

    // The configuration program takes the runtime administrators' lock: while it is open a runtime
    // administrator cannot take it, and while a workstation holds it nothing here can be changed or
    // saved.
    void configurationLock()
    {
        TRuradFixture f;
        const QString lockFile = KvConfigAccessFile(f.Config);
        TfrmUlvoConfiguration* w = f.Open();
        QVERIFY(TFileLock::IsLocked(lockFile));
        QVERIFY(KvChild<QWidget>(w, "tshFront")->isEnabled());
        QVERIFY(f.Close(mrNo)); // asked even when nothing was changed
        f.Form.reset();
        QVERIFY(!TFileLock::IsLocked(lockFile));

        TFileLock other;
        QVERIFY(other.TryLock(lockFile, QStringLiteral("[ACCESS]\r\nHOST=склад-2\r\n")));
        const QByteArray before = f.RemoteBytes();
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Конфигурация изменяется на рабочей станции"));
        w = f.Open();
        dialogs.VerifyAllUsed();
        QVERIFY(!KvChild<QWidget>(w, "tshFront")->isEnabled());
        QVERIFY(!KvChild<QLineEdit>(w, "edtProgrammName")->isEnabled());
        QVERIFY(w->close());
        QCOMPARE(f.RemoteBytes(), before);
    }

    // Compacting the roles store ("Создать") goes through a copy no other user can foresee or read,
    // and the compacted store keeps the rights of the old one.
    void compactionKeepsTheStorePrivate()
    {
        TTestFolders folders;
        const QString store = folders.Root() + QStringLiteral("roles.mdb");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("compact"));
            db.setDatabaseName(store);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE USERS_DICT (NAME VARCHAR(50), PASSWORD VARCHAR(255))")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO USERS_DICT VALUES ('manager', 'pbkdf2-sha256$1$00$11')")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("compact"));
        QVERIFY(QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));
        // A name another user could have made in the shared temporary folder beforehand.
        const QString planted = folders.Root() + QStringLiteral("temp/temp_roles.mdb");
        QDir().mkpath(folders.Root() + QStringLiteral("temp"));
        {
            QFile f(planted);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("planted");
        }
        CompactAccessDatabase(store, QString(), 1);
        QFile f(planted);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("planted"));
        QCOMPARE(QFile::permissions(store),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::WriteGroup);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("compact"));
            db.setDatabaseName(store);
            QVERIFY(db.open());
            QSqlQuery q(QStringLiteral("SELECT NAME FROM USERS_DICT"), db);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("manager"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("compact"));
    }

    // Four events, in tab order, each captioned with its tab; the last tab stays active.
    void saveEntriesOfTheAuditLog()
    {
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        KvChild<QLineEdit>(w, "edtProgrammVersion")->setText(QStringLiteral("1.1"));
        QVERIFY(f.Close(mrYes));
        QCOMPARE(KvChild<QTabWidget>(w, "pgcMain")->currentIndex(), 3);
        const QStringList logs = QDir(f.Config + QStringLiteral("log")).entryList({QStringLiteral("*.log")}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        QFile file(f.Config + QStringLiteral("log/") + logs.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.contains("Rurad.Save"))
                lines << QString::fromLatin1(line);
        QCOMPARE(lines.size(), 4);
    }

    void saveWithoutLogFolderWritesNoEntry()
    {
        TRuradFixture f(TKeys{{"LOGFILE_PATH", "%REMOTE_PATH%nolog\\"}});
        KvChild<QLineEdit>(f.Open(), "edtProgrammVersion")->setText(QStringLiteral("1.1"));
        QVERIFY(f.Close(mrYes));
        QVERIFY(!QFileInfo::exists(f.Config + QStringLiteral("nolog")));
        QCOMPARE(f.Key("METADATA_VERSION"), QStringLiteral("2.153"));
    }

    // The message back end "None": alias emptied and disabled, read period disabled; saved empty.
    void messageBackEndNone()
    {
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        KvChild<QComboBox>(w, "cbxMessagesPlugin")->setCurrentIndex(0);
        w->cbxMessagesPluginChange();
        QVERIFY(!KvChild<QComboBox>(w, "cbxMessageConnectionAlias")->isEnabled());
        QCOMPARE(KvChild<QComboBox>(w, "cbxMessageConnectionAlias")->count(), 0);
        QVERIFY(!KvChild<QLineEdit>(w, "edtReadPeriod")->isEnabled());
        QVERIFY(f.Close(mrYes));
        QCOMPARE(f.Key("MESSAGE_PLUGIN_NAME"), QStringLiteral("None"));
        QCOMPARE(f.Key("MESSAGE_CONNECTION_ALIAS"), QString());
    }

    // Firebird back ends offer only the "IBX" connections.
    void firebirdBackEnds_data()
    {
        QTest::addColumn<bool>("withIbx");
        QTest::newRow("IBX connections") << true;
        QTest::newRow("no IBX connection") << false;
    }
    void firebirdBackEnds()
    {
        QFETCH(bool, withIbx);
        QList<TAlias> aliases{{"B", "BDE"}};
        QStringList ibx;
        if (withIbx) {
            aliases << TAlias{"C", "IBX"} << TAlias{"A", "IBX"};
            ibx << QStringLiteral("C") << QStringLiteral("A");
        }
        TRuradFixture f({}, aliases);
        TfrmUlvoConfiguration* w = f.Open();
        TKvUlvoSecurity* security = gUlvoApp->Security();

        KvChild<QComboBox>(w, "cbbSecurityPlugin")->setCurrentIndex(estFirebird);
        w->cbbSecurityPluginChange();
        QCOMPARE(security->SecurityType(), estFirebird);
        QVERIFY(KvChild<QComboBox>(w, "cbbSecurityDBAlias")->isEnabled());
        QVERIFY(KvChild<QPushButton>(w, "btnCopySecurityFromMSAccess")->isEnabled());
        QCOMPARE(Items(KvChild<QComboBox>(w, "cbbSecurityDBAlias")), ibx);
        QCOMPARE(security->ConnectionAlias(), ibx.value(0));
        if (withIbx) {
            KvChild<QComboBox>(w, "cbbSecurityDBAlias")->setCurrentIndex(1);
            w->cbbSecurityDBAliasChange();
            QCOMPARE(security->ConnectionAlias(), QStringLiteral("A"));
        }
        KvChild<QComboBox>(w, "cbbSecurityPlugin")->setCurrentIndex(estNone);
        w->cbbSecurityPluginChange();
        QVERIFY(!KvChild<QPushButton>(w, "btnCopySecurityFromMSAccess")->isEnabled());
        QCOMPARE(security->ConnectionAlias(), QString());

        KvChild<QComboBox>(w, "cbxSpyLogDBPluginName")->setCurrentIndex(ldbFirebird);
        w->cbxSpyLogDBPluginNameChange();
        QCOMPARE(gUlvoApp->SpyLogDBPluginType, ldbFirebird);
        QCOMPARE(KvChild<QComboBox>(w, "cbxSpyLogDBAlias")->currentIndex(), withIbx ? 0 : -1);
        const QString logAlias = withIbx ? ibx.first() : QStringLiteral("OLD_LOG");
        QCOMPARE(gUlvoApp->LogDBAlias, logAlias);
        QVERIFY(f.Close(mrYes));
        QCOMPARE(f.Key("SPY_LOG_DB_PLUGIN"), QStringLiteral("Firebird"));
        QCOMPARE(f.Key("SPY_LOG_DB_ALIAS"), logAlias);
    }

    // The security back end and its alias picked on "Плагины" are what "Да" saves (the keys the
    // programs read at their start); "Нет" leaves the file's keys as they were.
    void securityBackEndIsSaved_data()
    {
        QTest::addColumn<TKeys>("keys");
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<QString>("alias");
        QTest::newRow("None, no keys") << TKeys{} << int(estNone) << int(mrYes) << QStringLiteral("None") << QString();
        QTest::newRow("Firebird, no keys") << TKeys{} << int(estFirebird) << int(mrYes) << QStringLiteral("Firebird")
                                           << QStringLiteral("A");
        QTest::newRow("None over MSAccess") << TKeys{{"SECURITY_PLUGIN_NAME", "MSAccess"}} << int(estNone) << int(mrYes)
                                            << QStringLiteral("None") << QString();
        QTest::newRow("Firebird over None")
            << TKeys{{"SECURITY_PLUGIN_NAME", "None"}, {"SECURITY_CONNECTION_ALIAS", ""}} << int(estFirebird) << int(mrYes)
            << QStringLiteral("Firebird") << QStringLiteral("A");
        QTest::newRow("Firebird, then No")
            << TKeys{{"SECURITY_PLUGIN_NAME", "MSAccess"}} << int(estFirebird) << int(mrNo) << QStringLiteral("MSAccess")
            << QStringLiteral("<absent>");
    }
    void securityBackEndIsSaved()
    {
        QFETCH(TKeys, keys);
        QFETCH(int, picked);
        QFETCH(int, answer);
        QFETCH(QString, plugin);
        QFETCH(QString, alias);
        TRuradFixture f(keys);
        TfrmUlvoConfiguration* w = f.Open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        ChooseSecurityPlugin(w, picked);
        QCOMPARE(int(gUlvoApp->Security()->SecurityType()), picked);
        const QString shownAlias = KvChild<QComboBox>(w, "cbbSecurityDBAlias")->currentText();
        QVERIFY(f.Close(TModalResult(answer)));
        QCOMPARE(f.Key("SECURITY_PLUGIN_NAME"), plugin);
        QCOMPARE(f.Key("SECURITY_CONNECTION_ALIAS"), alias);
        if (answer == mrYes)
            QCOMPARE(shownAlias, alias);
    }

    // The mail dialog changes only memory: its section is written by Yes and left by No. The
    // connection dialog writes its files at once, whatever the answer at close.
    void mailAndConnections_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void mailAndConnections()
    {
        QFETCH(bool, save);
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        {
            TTestDialogService dialogs;
            dialogs.ExpectModal(QStringLiteral("frmKvSendMailEditor"), [](QDialog* d) -> int {
                KvChild<QLineEdit>(d, "edtHost")->setText(QStringLiteral("smtp.new"));
                KvChild<QPushButton>(KvChild<TKvComPanel>(d, "KvComPanel1"), "btnOk")->click();
                return d->result();
            });
            KvChild<QPushButton>(w, "btnEmail")->click();
            dialogs.ExpectModal(QStringLiteral("frmConnections"), [](QDialog*) { return int(mrOk); });
            KvChild<QPushButton>(w, "btnConnection")->click();
        }
        QCOMPARE(f.Key("HOST", "EMAILBOX"), QStringLiteral("mail.example"));
        QVERIFY(f.Key("count", "INSTALL_ALIAS_INFO") != QLatin1String("<absent>"));
        // The message alias list now offers an empty choice too.
        QCOMPARE(Items(KvChild<QComboBox>(w, "cbxMessageConnectionAlias")), (QStringList{"", "A", "B", "C"}));
        QCOMPARE(KvChild<QComboBox>(w, "cbxMessageConnectionAlias")->currentText(), QStringLiteral("B"));
        QVERIFY(f.Close(save ? mrYes : mrNo));
        QCOMPARE(f.Key("HOST", "EMAILBOX"), save ? QStringLiteral("smtp.new") : QStringLiteral("mail.example"));
        QVERIFY(f.Key("count", "INSTALL_ALIAS_INFO") != QLatin1String("<absent>"));
        TKvIniFile aliases(f.Config + QStringLiteral("aliases.ini"));
        QCOMPARE(aliases.ReadString(QStringLiteral("ALIASES_INFO"), QStringLiteral("ALIAS_1"), QString()), QStringLiteral("A"));
    }

    // "Ок" in the connections window writes the alias summary of "remote.ini" with a database inside
    // the configuration folder relative to the folder, so the folder can move; the workstation's own
    // file keeps the full path.
    void connectionsKeepFolderPathsRelative()
    {
        TRuradFixture f;
        const QString bdeIni = f.Folders.Root() + QStringLiteral("bde.ini");
        {
            QFile ini(bdeIni);
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[B]\r\nTYPE=STANDARD\r\nPATH=%1data\r\n").arg(f.Config).toUtf8());
        }
        f.Folders.SetEnv("KV_BDE_CONFIG", bdeIni);
        Session().Reload();
        TfrmUlvoConfiguration* w = f.Open();
        {
            TTestDialogService dialogs;
            dialogs.ExpectModal(QStringLiteral("frmConnections"), [](QDialog*) { return int(mrOk); });
            QTest::mouseClick(KvChild<QPushButton>(w, "btnConnection"), Qt::LeftButton);
        }
        QCOMPARE(f.Key("name_0", "INSTALL_ALIAS_INFO"), QStringLiteral("B"));
        QCOMPARE(f.Key("path_0", "INSTALL_ALIAS_INFO"), QStringLiteral("data"));
        TKvIniFile workstation(gUlvoApp->PlatformLocalFile());
        QCOMPARE(workstation.ReadString(QStringLiteral("INSTALL_ALIAS_INFO"), QStringLiteral("path_0"), QString()),
                 f.Config + QStringLiteral("data"));
        QVERIFY(f.Close(mrNo));
        Session().Reload(); // the workstation's registry again once the fixture puts the variable back
    }

    // The connection editor opened from the window's "Подключения" (F2 on the first row): Esc
    // pressed inside any of its fields does nothing and what was typed stays; Esc on the window
    // itself (no control holding the keyboard) closes it as Cancel.
    void connectionEditorEscClosesOnlyFromTheWindow_data()
    {
        QTest::addColumn<QString>("field");
        for (const char* name : {"cbxTypeConnect", "cbxAlias", "edtLogin", "edtPassword", "cbxSQLDialect", "cbxAuthType",
                                 "cbxActive", "btnTryConnect"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void connectionEditorEscClosesOnlyFromTheWindow()
    {
        QFETCH(QString, field);
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        bool stayed = false;
        QString login;
        int closedAs = -1;
        {
            TTestDialogService dialogs;
            dialogs.ExpectModal(QStringLiteral("frmConnections"), [](QDialog* d) {
                d->show();
                if (!QTest::qWaitForWindowActive(d))
                    return int(mrCancel);
                QWidget* grid = KvCommandGridView(static_cast<TfrmConnections*>(d)->Grid());
                grid->setFocus();
                if (QTest::qWaitFor([grid] { return grid->hasFocus(); }))
                    QTest::keyClick(grid, Qt::Key_F2);
                return int(mrCancel);
            });
            dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), [&](QDialog* d) {
                d->show();
                if (!QTest::qWaitForWindowActive(d))
                    return int(mrCancel);
                auto* edit = KvChild<QLineEdit>(d, "edtLogin");
                QTest::mouseClick(edit, Qt::LeftButton);
                TypeText(edit, QStringLiteral("кладовщик"));
                auto* target = KvChild<QWidget>(d, field.toLatin1().constData());
                target->setFocus();
                if (!QTest::qWaitFor([target] { return target->isAncestorOf(QApplication::focusWidget()) ||
                                                       QApplication::focusWidget() == target; }))
                    return int(mrCancel);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                QCoreApplication::processEvents();
                stayed = d->isVisible() && d->result() == 0;
                login = edit->text();
                if (!stayed)
                    return d->result();
                if (QWidget* focus = QApplication::focusWidget())
                    focus->clearFocus();
                if (!QTest::qWaitFor([] { return QApplication::focusWidget() == nullptr; }))
                    return int(mrOk);
                QTest::keyClick(d, Qt::Key_Escape);
                closedAs = d->result();
                return d->result();
            });
            KvChild<QPushButton>(w, "btnConnection")->click();
            dialogs.VerifyAllUsed();
        }
        QVERIFY(stayed);
        QCOMPARE(login, QStringLiteral("кладовщик"));
        QCOMPARE(closedAs, int(mrCancel));
        QVERIFY(f.Close(mrNo));
    }

    // "Ок" of "Подключения" refused by its files, a password they cannot hold (a character the
    // scrambler has no code for) or "aliases.ini" that cannot be written: the refusal is told once,
    // the dialog stays open with every edit made in it, and once the cause is mended the files get
    // them all.
    void refusedSaveKeepsTheConnectionsDialogOpen_data()
    {
        QTest::addColumn<bool>("unwritable");
        QTest::addColumn<QString>("told");
        QTest::newRow("password") << false << QStringLiteral("не может входить в пароль");
        QTest::newRow("unwritable aliases.ini") << true << QStringLiteral("aliases.ini");
    }
    void refusedSaveKeepsTheConnectionsDialogOpen()
    {
        QFETCH(bool, unwritable);
        QFETCH(QString, told);
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        const QString aliases = f.Config + QStringLiteral("aliases.ini");
        TImmutableFile locked(unwritable ? aliases : QString());
        if (unwritable && !locked.Locked)
            QSKIP("chattr is not available here");
        bool stayedOpen = false;
        QString shownAgain;
        {
            TShownErrors shown;
            TTestDialogService dialogs;
            dialogs.ExpectModal(QStringLiteral("frmConnections"), [&](QDialog* d) {
                auto* form = static_cast<TfrmConnections*>(d);
                d->show();
                if (!QTest::qWaitForWindowActive(d))
                    return int(mrCancel);
                QWidget* grid = KvCommandGridView(form->Grid());
                // F2 in the grid opens the editor of the first row (the keyboard back in the grid
                // after a click on "Ок").
                auto edit = [grid] {
                    grid->setFocus();
                    if (QTest::qWaitFor([grid] { return grid->hasFocus(); }))
                        QTest::keyClick(grid, Qt::Key_F2);
                };
                if (!unwritable)
                    edit();
                form->Command(QStringLiteral("Подключать"))->trigger();
                auto* ok = KvChild<QPushButton>(KvChild<TKvComPanel>(d, "KvComPanel1"), "btnOk");
                QTest::mouseClick(ok, Qt::LeftButton);
                stayedOpen = d->isVisible() && d->result() == 0 && shown.Messages.size() == 1
                             && shown.Messages.at(0).contains(told);
                if (unwritable)
                    locked.Release();
                else
                    edit();
                QTest::mouseClick(ok, Qt::LeftButton);
                return d->result();
            });
            auto typePassword = [](const QString& APassword, QString* AShown) {
                return [APassword, AShown](QDialog* d) {
                    d->show();
                    if (!QTest::qWaitForWindowActive(d))
                        return int(mrCancel);
                    auto* edit = KvChild<QLineEdit>(d, "edtPassword");
                    if (AShown)
                        *AShown = edit->text();
                    QTest::mouseClick(edit, Qt::LeftButton);
                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                    TypeText(edit, APassword);
                    QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(d, "KvComPanel1"), "btnOk"),
                                      Qt::LeftButton);
                    return d->result();
                };
            };
            if (!unwritable) {
                dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), typePassword(QStringLiteral("Пар✓ль"), nullptr));
                dialogs.ExpectModal(QStringLiteral("frmConnectionEditor"), typePassword(QStringLiteral("Пароль"), &shownAgain));
            }
            KvChild<QPushButton>(w, "btnConnection")->click();
            dialogs.VerifyAllUsed();
            QCOMPARE(shown.Messages.size(), 1);
        }
        QVERIFY(stayedOpen);
        TKvConnectionList written;
        written.LoadFromFile(aliases);
        QCOMPARE(written.Count(), 3);
        QCOMPARE(written.Descriptors(0)->Alias(), QStringLiteral("B"));
        QCOMPARE(written.Descriptors(0)->Active(), true);
        if (!unwritable) {
            QCOMPARE(shownAgain, QStringLiteral("Пар✓ль"));
            QCOMPARE(written.Descriptors(0)->Password(), QStringLiteral("Пароль"));
        }
        QVERIFY(f.Close(mrNo));
    }

    // A picture store that cannot be read ("bitmap.bin" filled with zeros, as a broken copy
    // leaves it): the program says so at its start and when the picture editor opens; the editor
    // opens empty, and its save writes over the file only when the user agrees.
    void damagedPictureStoreIsNotWrittenOverUnasked()
    {
        TRuradFixture f;
        const QString bin = f.Config + QStringLiteral("bitmap.bin");
        auto bytes = [&bin] {
            QFile file(bin);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        {
            QFile file(bin);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, '\0'));
        }
        const QByteArray before = bytes();
        const QString picture = f.Folders.Root() + QStringLiteral("arrow.bmp");
        {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QVERIFY(image.save(picture, "BMP"));
        }
        TShownErrors shown;
        TfrmUlvoConfiguration* w = f.Open();
        QVERIFY(w);
        QCOMPARE(shown.Messages.size(), 1);
        QVERIFY2(shown.Messages.at(0).contains(QStringLiteral("не является хранилищем картинок или повреждён")),
                 qPrintable(shown.Messages.at(0)));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* change = KvChild<QPushButton>(w, "btnChangeBin");
        for (QTabWidget* t : w->findChildren<QTabWidget*>())
            for (int i = 0; i < t->count(); ++i)
                if (t->widget(i)->isAncestorOf(change))
                    QTest::mouseClick(t->tabBar(), Qt::LeftButton, {}, t->tabBar()->tabRect(i).center());
        QVERIFY(change->isVisible());

        const QString question = QStringLiteral("Файл '%1' не является хранилищем картинок или повреждён: число записей 0, "
                                                "а за ним ещё 4092 байт\r\rЗаписать картинки поверх этого файла?").arg(bin);
        TTestDialogService dialogs;
        QByteArray afterNo;
        int listed = -1;
        dialogs.ExpectModal(QStringLiteral("BitmapsBinEdit"), [&](QDialog* d) {
            auto* form = static_cast<TBitmapsBinEdit*>(d);
            d->show();
            d->activateWindow();
            form->List()->setFocus();
            if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == form->List(); }))
                return int(mrCancel);
            QTest::keyClick(form->List(), Qt::Key_Insert, Qt::ControlModifier);
            listed = form->List()->count();
            QTest::keyClick(form->List(), Qt::Key_S, Qt::ControlModifier); // No: nothing written
            afterNo = bytes();
            QTest::keyClick(form->List(), Qt::Key_S, Qt::ControlModifier); // Yes: written
            d->close();
            return d->result();
        });
        dialogs.ExpectFile(picture);
        dialogs.ExpectMessage(question, mrNo);
        dialogs.ExpectMessage(question, mrYes);
        QTest::mouseClick(change, Qt::LeftButton);
        dialogs.VerifyAllUsed();
        QCOMPARE(listed, 1);
        QCOMPARE(afterNo, before);
        QCOMPARE(shown.Messages.size(), 2);
        QVERIFY(shown.Messages.at(1).contains(bin));
        TKvBitmapsBin written;
        written.LoadFromFile(bin);
        QCOMPARE(written.BitmapsNames(), QStringList{QStringLiteral("arrow")});
        QVERIFY(f.Close(mrNo));
    }

    // The migration asks first; Cancel changes nothing.
    void migrationCancelled()
    {
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        KvChild<QComboBox>(w, "cbbSecurityPlugin")->setCurrentIndex(estFirebird);
        w->cbbSecurityPluginChange();
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Вы действительно хотите мигрировать в A?"), mrCancel);
        KvChild<QPushButton>(w, "btnCopySecurityFromMSAccess")->click();
        dialogs.VerifyAllUsed();
        dialogs.ExpectMessage(QStringLiteral("Сохранить изменения?"), mrNo);
        w->close();
    }

    // "Мигрировать" replaces the Firebird store in one transaction: a move that the target refuses
    // part-way (a role name longer than its column, after the users are in) leaves every table as
    // it was, and its users still log in; a move that succeeds replaces them.
    void migrationIsOneTransaction_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("moved");
        QTest::newRow("refused part-way") << QString(60, QLatin1Char('R')) << false;
        QTest::newRow("moved") << QStringLiteral("Кладовщик") << true;
    }
    void migrationIsOneTransaction()
    {
        QFETCH(QString, role);
        QFETCH(bool, moved);
        KV_REQUIRE_FB_SERVER();
        static std::unique_ptr<TFbTestDatabase> db;
        if (!db) {
            db = std::make_unique<TFbTestDatabase>();
            KvRunFbScript(*db, QStringLiteral("firebird-security.sql"));
        }
        db->Exec(QStringLiteral("EXECUTE BLOCK AS BEGIN DELETE FROM ULVO_MATCH_BUTTONS; DELETE FROM ULVO_MATCH_ITEMS; "
                                "DELETE FROM ULVO_MATCH_USERS; DELETE FROM ULVO_ROLES_DICT; DELETE FROM ULVO_USERS_DICT; END"));
        db->Exec(QStringLiteral("INSERT INTO ULVO_USERS_DICT (CODE, NAME, ENABLE, PASSWORD) VALUES (1, 'boss', 1, '')"));
        db->Exec(QStringLiteral("INSERT INTO ULVO_ROLES_DICT (CODE, NAME) VALUES (1, 'Начальство')"));
        db->Exec(QStringLiteral("INSERT INTO ULVO_MATCH_USERS (CODE_USERS_DICT, CODE_ROLES_DICT) VALUES (1, 1)"));
        db->Exec(QStringLiteral("INSERT INTO ULVO_MATCH_ITEMS (CODE_ROLES_DICT, ITEM_CODE) VALUES (1, 5)"));
        db->Exec(QStringLiteral("INSERT INTO ULVO_MATCH_BUTTONS (CODE_ROLES_DICT, ITEM_CODE, BUTTON_CODE) VALUES (1, 5, 2)"));
        const auto tables = [] {
            QStringList rows;
            for (const char* sql :
                 {"SELECT NAME || ':' || ENABLE FROM ULVO_USERS_DICT ORDER BY 1", "SELECT NAME FROM ULVO_ROLES_DICT ORDER BY 1",
                  "SELECT U.NAME || ':' || R.NAME FROM ULVO_MATCH_USERS M JOIN ULVO_USERS_DICT U ON U.CODE = "
                  "M.CODE_USERS_DICT JOIN ULVO_ROLES_DICT R ON R.CODE = M.CODE_ROLES_DICT ORDER BY 1",
                  "SELECT R.NAME || ':' || ITEM_CODE FROM ULVO_MATCH_ITEMS M JOIN ULVO_ROLES_DICT R ON R.CODE = "
                  "M.CODE_ROLES_DICT ORDER BY 1",
                  "SELECT R.NAME || ':' || ITEM_CODE || ':' || BUTTON_CODE FROM ULVO_MATCH_BUTTONS M JOIN ULVO_ROLES_DICT R "
                  "ON R.CODE = M.CODE_ROLES_DICT ORDER BY 1"})
                rows << db->Rows(QString::fromUtf8(sql)).join(QLatin1Char(',')) ;
            return rows;
        };
        const QStringList before = tables();

        TRuradFixture f({}, {{"SEC", "IBX"}});
        KvWriteFbAlias(f.Config, QStringLiteral("SEC"), *db);
        QString out;
        for (const QStringList& args :
             {QStringList{"create"}, QStringList{"add-user", "anna"}, QStringList{"add-role", role},
              QStringList{"grant-role", role, "anna"}})
            QVERIFY2(KvRolesTool(QStringList{f.Config} + args, out) == 0, qPrintable(out));
        TfrmUlvoConfiguration* w = f.Open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        ChooseSecurityPlugin(w, estFirebird);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(KvChild<QComboBox>(w, "cbbSecurityDBAlias")->currentText(), QStringLiteral("SEC"));
        {
            TShownErrors shown;
            TTestDialogService dialogs;
            dialogs.ExpectMessage(QStringLiteral("Вы действительно хотите мигрировать в SEC?"), mrOk);
            if (moved)
                dialogs.ExpectMessage(QStringLiteral("Миграция успешно завершена"));
            QTest::mouseClick(KvChild<QPushButton>(w, "btnCopySecurityFromMSAccess"), Qt::LeftButton);
            dialogs.VerifyAllUsed();
            // A refusal reaches the program's error window, as every failure does: what failed in
            // the program's words, the server's own words (English) under the details.
            if (moved) {
                QCOMPARE(shown.Messages, QStringList());
            } else {
                QCOMPARE(shown.Messages,
                         QStringList{QStringLiteral("Миграция не выполнена: учётные данные в SEC остались прежними.")});
                QVERIFY2(shown.Details.at(0).contains(QStringLiteral("truncation")), qPrintable(shown.Details.at(0)));
            }
        }
        QVERIFY(QApplication::overrideCursor() == nullptr);
        if (moved)
            QCOMPARE(tables(), (QStringList{"anna:1", role, "anna:" + role, "", ""}));
        else
            QCOMPARE(tables(), before);
        // Whoever the store now holds logs in through it.
        TKvUlvoSecurity security;
        security.SetRemotePath(f.Config);
        security.SetSecurityType(estFirebird);
        security.SetConnectionAlias(QStringLiteral("SEC"));
        QVERIFY(security.AuthUser(moved ? QStringLiteral("anna") : QStringLiteral("boss"), QString()));
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Сохранить изменения?"), mrNo);
        w->close();
    }

    // Help in any of the offered forms is listed; a configured file the folder lacks is offered
    // too and kept by a save; with no help file the help button asks for one.
    void helpFiles_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QStringList>("listed");
        const QStringList folder{"demo.html", "extra.hlp", "guide.PDF", "manual.chm", "old.htm", "platform.hlp"};
        QTest::newRow("html") << "demo.html" << folder;
        QTest::newRow("chm") << "manual.chm" << folder;
        QTest::newRow("missing from the folder") << "other.hlp" << folder + QStringList{"other.hlp"};
        QTest::newRow("none") << "" << folder;
    }
    void helpFiles()
    {
        QFETCH(QString, configured);
        QFETCH(QStringList, listed);
        TRuradFixture f(TKeys{{"APPLICATION_HELP_FILENAME", configured}});
        for (const char* name : {"help/demo.html", "help/manual.chm", "help/old.htm", "help/guide.PDF"}) {
            QFile file(f.Config + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TfrmUlvoConfiguration* w = f.Open();
        QCOMPARE(Items(KvChild<QComboBox>(w, "cbxHelpFile")), listed);
        QCOMPARE(KvChild<QComboBox>(w, "cbxHelpFile")->currentText(), configured);
        if (configured.isEmpty()) {
            TTestDialogService dialogs;
            dialogs.ExpectMessage(QStringLiteral("Выберите help-файл."));
            KvChild<QToolButton>(w, "spbHelp")->click();
        }
        KvChild<QLineEdit>(w, "edtProgrammVersion")->setText(QStringLiteral("1.1"));
        QVERIFY(f.Close(mrYes));
        QCOMPARE(f.Key("APPLICATION_HELP_FILENAME"), configured);
    }

    // Closing asks every time; No without a change leaves the files byte for byte, a missing login
    // picture and a missing mail section included, and takes the pending built-in picture away; No
    // after a change does too; Yes after one change rewrites the settings without touching the help
    // file, puts the built-in picture in place of the missing one and writes the mail section.
    void untouchedSettingsStay_data()
    {
        QTest::addColumn<QString>("change"); // "", "title"
        QTest::addColumn<int>("answer");
        QTest::newRow("nothing changed, No") << "" << int(mrNo);
        QTest::newRow("changed, No") << "title" << int(mrNo);
        QTest::newRow("changed, Yes") << "title" << int(mrYes);
        QTest::newRow("report button, No") << "report" << int(mrNo);
    }
    void untouchedSettingsStay()
    {
        QFETCH(QString, change);
        QFETCH(int, answer);
        TRuradFixture f(TKeys{{"APPLICATION_HELP_FILENAME", "demo.html"}, {"LOGO_FILENAME", "logo.bmp"}});
        {
            QFile file(f.Config + QStringLiteral("help/demo.html"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A configuration without mail settings.
        {
            TKvIniFile ini(f.Config + QStringLiteral("remote.ini"));
            ini.EraseSection(QStringLiteral("EMAILBOX"));
            ini.UpdateFile();
        }
        const QByteArray before = f.RemoteBytes();
        QVERIFY(!before.contains("EMAILBOX"));
        TfrmUlvoConfiguration* w = f.Open();
        QVERIFY(KvChild<QCheckBox>(w, "cbxDefaultPicture")->isChecked());
        QVERIFY(!w->PreviewPicture().isNull());
        QCOMPARE(f.Pending(), QStringList{QStringLiteral("try_bitmap.bmp")});
        if (change == QLatin1String("title")) {
            QTest::keyClicks(KvChild<QLineEdit>(w, "edtProgrammName"), QStringLiteral("!"));
        } else if (change == QLatin1String("report")) {
            KvChild<QLineEdit>(w, "edtProgrammVersion")->setText(QStringLiteral("1.1"));
            TTestDialogService dialogs;
            dialogs.ExpectModal(QStringLiteral("frmTextEditor"), [](QDialog*) { return int(mrCancel); });
            KvChild<QPushButton>(w, "btnReport")->click();
            QCOMPARE(f.RemoteBytes(), before);
        }
        QVERIFY(f.Close(TModalResult(answer)));
        QVERIFY(f.Pending().isEmpty());
        if (answer != mrYes) {
            QCOMPARE(f.RemoteBytes(), before);
            return;
        }
        QCOMPARE(f.Key("AUTHORIZATION_PROGRAMM_TITLE"), QStringLiteral("Склад!"));
        QCOMPARE(f.Key("APPLICATION_HELP_FILENAME"), QStringLiteral("demo.html"));
        QCOMPARE(f.Key("LOGO_FILENAME"), QStringLiteral("bitmap.bmp"));
        QVERIFY(!QImage(f.Config + QStringLiteral("bitmap.bmp")).isNull());
        // A save writes the mail settings too, as loaded (here: none yet).
        QVERIFY(f.RemoteBytes().contains("[EMAILBOX]"));
    }

    void insertMacro_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("result");
        QTest::newRow("inside") << "abc" << 2 << 0 << "ab%REMOTE_PATH%c";
        QTest::newRow("at the start") << "log" << 0 << 1 << "%APP_PATH%log";
        QTest::newRow("at the end") << "x" << 1 << 0 << "x%REMOTE_PATH%";
    }
    void insertMacro()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, index);
        QFETCH(QString, result);
        QLineEdit edit(text);
        edit.setCursorPosition(caret);
        TfrmUlvoConfiguration::InsertMacro(&edit, index);
        QCOMPARE(edit.text(), result);
        QCOMPARE(edit.cursorPosition(), caret);
    }

    // "%" next to the log folder opens the variables' list with its first line chosen: OK alone
    // inserts "%REMOTE_PATH%" at the caret.
    void macroListOpensWithTheFirstLineChosen()
    {
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        QLineEdit* edit = KvChild<TKvComboEdit>(w, "edtLogFilePath")->Edit();
        edit->setText(QStringLiteral("log"));
        edit->setCursorPosition(0);
        QString title;
        {
            TTestDialogService dialogs;
            dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), [&title](QDialog* d) {
                title = d->windowTitle();
                QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
                return d->result();
            });
            KvChild<QToolButton>(w, "btnPathVars")->click();
            dialogs.VerifyAllUsed();
        }
        QCOMPARE(title, QStringLiteral("Выберите переменную"));
        QCOMPARE(edit->text(), QStringLiteral("%REMOTE_PATH%log"));
        QVERIFY(f.Close(mrNo));
    }

    // A mail setting "remote.ini" (code page 1251) cannot hold is refused in the mail dialog, which
    // stays open; after its Cancel a save writes the settings and the mail section whole, and the
    // save is recorded.
    void mailValueTheFileCannotHoldIsRefusedInItsDialog()
    {
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        bool stayedOpen = false;
        {
            TTestDialogService dialogs;
            dialogs.ExpectModal(QStringLiteral("frmKvSendMailEditor"), [&](QDialog* d) -> int {
                auto* host = KvChild<QLineEdit>(d, "edtHost");
                host->setText(QStringLiteral("smtp.Müller.de"));
                dialogs.ExpectMessage(QStringLiteral("Поле «Адрес SMTP сервера»: символ «ü» (U+00FC)"));
                QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
                stayedOpen = d->result() == 0;
                QTest::mouseClick(KvChild<QPushButton>(d, "btnCancel"), Qt::LeftButton);
                return d->result();
            });
            KvChild<QPushButton>(w, "btnEmail")->click();
            dialogs.VerifyAllUsed();
        }
        QVERIFY(stayedOpen);
        KvChild<QLineEdit>(w, "edtProgrammVersion")->setText(QStringLiteral("2.5"));
        QVERIFY(f.Close(mrYes));
        QCOMPARE(f.Key("APPLICATION_VERSION"), QStringLiteral("2.5"));
        QCOMPARE(f.Key("HOST", "EMAILBOX"), QStringLiteral("mail.example"));
        const QStringList logs = QDir(f.Config + QStringLiteral("log")).entryList({QStringLiteral("*.log")}, QDir::Files);
        QCOMPARE(logs.size(), 1);
    }

    // Ticking the built-in picture makes it pending and a save puts it in place.
    void defaultPictureCommittedOnSave()
    {
        TRuradFixture f(TKeys{{"LOGO_FILENAME", "logo.bmp"}});
        f.Picture(QStringLiteral("config/logo.bmp"), "BMP");
        TfrmUlvoConfiguration* w = f.Open();
        QVERIFY(!KvChild<QCheckBox>(w, "cbxDefaultPicture")->isChecked());
        QVERIFY(f.Pending().isEmpty());
        QTest::mouseClick(KvChild<QCheckBox>(w, "cbxDefaultPicture"), Qt::LeftButton);
        QVERIFY(KvChild<QCheckBox>(w, "cbxDefaultPicture")->isChecked());
        QCOMPARE(f.Pending(), QStringList{QStringLiteral("try_bitmap.bmp")});
        QVERIFY(f.Close(mrYes));
        QVERIFY(f.Pending().isEmpty());
        QVERIFY(!QImage(f.Config + QStringLiteral("bitmap.bmp")).isNull());
        QCOMPARE(f.Key("LOGO_FILENAME"), QStringLiteral("bitmap.bmp"));
    }

    // A chosen ".JPG" waits as "try_bitmap.JPG" and replaces the old picture on Yes; No drops it.
    void loadedPicture_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void loadedPicture()
    {
        QFETCH(bool, save);
        TRuradFixture f(TKeys{{"LOGO_FILENAME", "logo.bmp"}});
        f.Picture(QStringLiteral("config/logo.bmp"), "BMP");
        const QString chosen = f.Picture(QStringLiteral("photo.JPG"), "JPG");
        TfrmUlvoConfiguration* w = f.Open();
        QVERIFY(!KvChild<QCheckBox>(w, "cbxDefaultPicture")->isChecked());
        QVERIFY(f.Pending().isEmpty());
        {
            TTestDialogService dialogs;
            dialogs.ExpectFile(chosen);
            KvChild<QPushButton>(w, "btnPicLoad")->click();
        }
        QCOMPARE(f.Pending(), QStringList{QStringLiteral("try_bitmap.JPG")});
        QVERIFY(!w->PreviewPicture().isNull());
        QVERIFY(f.Close(save ? mrYes : mrNo));
        QVERIFY(f.Pending().isEmpty());
        QCOMPARE(QFileInfo::exists(f.Config + QStringLiteral("bitmap.JPG")), save);
        QCOMPARE(QFileInfo::exists(f.Config + QStringLiteral("logo.bmp")), !save);
        QCOMPARE(f.Key("LOGO_FILENAME"), save ? QStringLiteral("bitmap.JPG") : QStringLiteral("logo.bmp"));
    }

    // A save the settings file refuses (a letter code page 1251 cannot hold) leaves the file, the
    // login picture and the pending picture as they were; a "No" afterwards keeps the old picture.
    void refusedSaveKeepsThePictures()
    {
        TRuradFixture f(TKeys{{"LOGO_FILENAME", "logo.bmp"}});
        f.Picture(QStringLiteral("config/logo.bmp"), "BMP");
        const QString chosen = f.Picture(QStringLiteral("photo.bmp"), "BMP");
        TfrmUlvoConfiguration* w = f.Open();
        {
            TTestDialogService dialogs;
            dialogs.ExpectFile(chosen);
            KvChild<QPushButton>(w, "btnPicLoad")->click();
        }
        auto* about = KvChild<QPlainTextEdit>(w, "memAbout");
        about->moveCursor(QTextCursor::End);
        QKeyEvent arrow(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("→"));
        QApplication::sendEvent(about, &arrow);
        QVERIFY(about->toPlainText().endsWith(QStringLiteral("→")));
        const QByteArray before = f.RemoteBytes();
        {
            TShownErrors shown;
            QVERIFY(!f.Close(mrYes));
            QCOMPARE(shown.Messages.size(), 1);
        }
        QVERIFY(w->isVisible());
        QCOMPARE(f.RemoteBytes(), before);
        QVERIFY(QFileInfo::exists(f.Config + QStringLiteral("logo.bmp")));
        QCOMPARE(f.Pending(), QStringList{QStringLiteral("try_bitmap.bmp")});
        QVERIFY(f.Close(mrNo));
        QCOMPARE(f.RemoteBytes(), before);
        QVERIFY(QFileInfo::exists(f.Config + QStringLiteral("logo.bmp")));
        QVERIFY(!QFileInfo::exists(f.Config + QStringLiteral("bitmap.bmp")));
        QVERIFY(f.Pending().isEmpty());
    }

    // A picture setting that leads out of the configuration folder never deletes that file.
    void pictureOutsideTheFolderIsKept()
    {
        TRuradFixture f(TKeys{{"LOGO_FILENAME", "../outside.bmp"}});
        const QString outside = f.Picture(QStringLiteral("outside.bmp"), "BMP");
        const QString chosen = f.Picture(QStringLiteral("new.bmp"), "BMP");
        TfrmUlvoConfiguration* w = f.Open();
        {
            TTestDialogService dialogs;
            dialogs.ExpectFile(chosen);
            KvChild<QPushButton>(w, "btnPicLoad")->click();
        }
        QVERIFY(f.Close(mrYes));
        QVERIFY(QFileInfo::exists(outside));
        QCOMPARE(f.Key("LOGO_FILENAME"), QStringLiteral("bitmap.bmp"));
    }

    // Clearing the background deletes its file at save and keeps the key.
    void clearedBackground()
    {
        TRuradFixture f(TKeys{{"BG_FILENAME", "back.bmp"}});
        f.Picture(QStringLiteral("config/back.bmp"), "BMP");
        TfrmUlvoConfiguration* w = f.Open();
        QVERIFY(!w->BackgroundPicture().isNull());
        KvChild<QPushButton>(w, "btnClear")->click();
        QVERIFY(f.Close(mrYes));
        QVERIFY(!QFileInfo::exists(f.Config + QStringLiteral("back.bmp")));
        QCOMPARE(f.Key("BG_FILENAME"), QStringLiteral("back.bmp"));
    }

    void pictureFit_data()
    {
        QTest::addColumn<QString>("proportional");
        QTest::addColumn<QString>("stretch");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stretched") << "0" << "1" << "Под размер окна";
        QTest::newRow("proportional") << "1" << "0" << "По центру";
        QTest::newRow("both") << "1" << "1" << "По центру";
        QTest::newRow("neither") << "0" << "0" << "Исходный размер";
    }
    void pictureFit()
    {
        QFETCH(QString, proportional);
        QFETCH(QString, stretch);
        QFETCH(QString, shown);
        TRuradFixture f(TKeys{{"AUTHORIZATION_IMAGE_PROPORTIONAL", proportional}, {"AUTHORIZATION_IMAGE_STRETCH", stretch}});
        f.Picture(QStringLiteral("config/bitmap.bmp"), "BMP");
        TfrmUlvoConfiguration* w = f.Open();
        QCOMPARE(KvChild<QComboBox>(w, "ComboBox1")->currentText(), shown);
        KvChild<QLineEdit>(w, "edtProgrammVersion")->setText(QStringLiteral("1.1"));
        KvChild<QComboBox>(w, "ComboBox1")->setCurrentIndex(1);
        w->ComboBox1Change();
        QVERIFY(f.Close(mrYes));
        QCOMPARE(f.Key("AUTHORIZATION_IMAGE_PROPORTIONAL"), QStringLiteral("1"));
        QCOMPARE(f.Key("AUTHORIZATION_IMAGE_STRETCH"), QStringLiteral("0"));
    }

    // The preview's parts open their dialogs: double clicks for colours and font, a click on the
    // picture for the file dialog.
    void previewClicks()
    {
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        {
            TTestDialogService dialogs;
            dialogs.ExpectColor(clYellow);
            QTest::mouseDClick(KvChild<QLabel>(w, "Label12"), Qt::LeftButton);
            QCOMPARE(TfrmUlvoConfiguration::FontColorOf(KvChild<QToolButton>(w, "SpeedButton3")), clYellow);
            QCOMPARE(TfrmUlvoConfiguration::ColorOf(KvChild<QFrame>(w, "LablesColor_color")), clYellow);
            TFont font;
            font.Name = QStringLiteral("Arial");
            font.Size = 22;
            font.Color = clMaroon;
            dialogs.ExpectFont(font);
            QTest::mouseDClick(KvChild<QLabel>(w, "pnlCaption"), Qt::LeftButton);
            dialogs.ExpectFile(QString());
            QTest::mouseClick(KvChild<QWidget>(w, "ApplicationPicture"), Qt::LeftButton);
        }
        QVERIFY(f.Close(mrYes));
        QCOMPARE(f.Key("AUTHORIZATION_FONT_CAPTIONS_COLOR"), QString::number(clYellow));
        QCOMPARE(f.Key("AUTHORIZATION_TITLE_FONT_FontName"), QStringLiteral("Arial"));
    }

    // A double click of the X pointer on a sample of the login look opens the real colour dialog of
    // the setting the sample shows, whatever control the sample is (a label, a text box, a button,
    // the user-name box with its drop-down button); Enter there takes the colour.
    void previewSamplesTakeTheDoubleClick_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("swatch");
        QTest::newRow("user name") << "ComboBox2" << "Background_color";
        QTest::newRow("remember") << "Label5" << "Background_color";
        QTest::newRow("panels' swatch") << "Background_color" << "Background_color";
        QTest::newRow("password") << "LabeledEdit2" << "EditFontColor_color";
        QTest::newRow("name label") << "Label12" << "LablesColor_color";
        QTest::newRow("cancel button") << "SpeedButton3" << "LablesColor_color";
        QTest::newRow("window's swatch") << "StrokeWindow_color" << "StrokeWindow_color";
        QTest::newRow("picture's swatch") << "StrokePicture_color" << "StrokePicture_color";
    }
    // The preview's "Запомнить" is the login window's: a check box with the label beside it.
    void previewRemembersWithACheckBox()
    {
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        KvChild<QTabWidget>(w, "pgcMain")->setCurrentIndex(0);
        auto* label = KvChild<QLabel>(w, "Label5");
        QTRY_VERIFY(label->isVisible());
        QCheckBox* box = nullptr;
        for (QCheckBox* c : KvChild<QWidget>(w, "Panel2")->findChildren<QCheckBox*>())
            if (c->isVisible())
                box = c;
        QVERIFY2(box, "no check box in the preview");
        const QRect b(box->mapTo(w, QPoint(0, 0)), box->size());
        const QRect l(label->mapTo(w, QPoint(0, 0)), label->size());
        QVERIFY(b.right() <= l.left());
        QVERIFY(b.top() < l.bottom() && l.top() < b.bottom());
        QVERIFY(KvShots::HasInk(KvShots::Grab(w), b));
    }

    void previewSamplesTakeTheDoubleClick()
    {
        if (!KvXPointer::HasXTest())
            QSKIP("the pointer of an X server with XTEST");
        QFETCH(QString, sample);
        QFETCH(QString, swatch);
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        KvChild<QTabWidget>(w, "pgcMain")->setCurrentIndex(0);
        QWidget* target = KvChild<QWidget>(w, qPrintable(sample));
        QTRY_VERIFY(target->isVisible());

        const QColor chosen(12, 34, 56);
        TQtDialogsOnly real;
        int shown = 0;
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            QWidget* focus = QApplication::focusWidget();
            if (!dialog || !focus || focus->window() != dialog || dialog->property("answered").toBool())
                return;
            dialog->setProperty("answered", true);
            ++shown;
            dialog->setCurrentColor(chosen);
            QTest::keyClick(focus, Qt::Key_Return);
        });
        answer.start();
        // On the left of the sample: the text part of a box with a button.
        const QPoint at = KvXPointer::ScreenPosition(w->winId())
                          + target->mapTo(w, QPoint(std::min(12, target->width() / 2), target->height() / 2));
        KvXPointer::MoveTo(at);
        for (int i = 0; i < 2; ++i) {
            KvXPointer::Press(1);
            KvXPointer::Release(1);
        }
        QTRY_COMPARE(shown, 1);
        QTRY_COMPARE(TfrmUlvoConfiguration::ColorOf(KvChild<QWidget>(w, qPrintable(swatch))), QColorToColor(chosen));
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(f.Close(mrNo));
    }

    // The preview draws the login picture as the login window will draw it. The picture's
    // proportions are other than those of both boxes; the fit is chosen in "Картинка" with the
    // keyboard and saved, and the login window then opens on the saved configuration.
    void previewDrawsAsTheLoginWindow_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("stretched") << 0 << QSize(120, 20) << "box";
        QTest::newRow("stretched, larger") << 0 << QSize(900, 30) << "box";
        QTest::newRow("centred") << 1 << QSize(120, 20) << "own size";
        QTest::newRow("centred, larger") << 1 << QSize(900, 30) << "shrunk";
        QTest::newRow("own size") << 2 << QSize(120, 20) << "own size";
        QTest::newRow("own size, larger") << 2 << QSize(900, 30) << "cut";
    }
    void previewDrawsAsTheLoginWindow()
    {
        QFETCH(int, choice);
        QFETCH(QSize, picture);
        QFETCH(QString, drawn);
        TRuradFixture f;
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(f.Config + QStringLiteral("bitmap.bmp"), "BMP"));
        TfrmUlvoConfiguration* w = f.Open();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* fit = KvChild<QComboBox>(w, "ComboBox1");
        fit->setFocus();
        QTest::keyClick(fit, Qt::Key_End);
        QTest::keyClick(fit, Qt::Key_Home);
        for (int i = 0; i < choice; ++i)
            QTest::keyClick(fit, Qt::Key_Down);
        QCOMPARE(fit->currentIndex(), choice);
        const auto [previewBox, previewRed] = RedIn(KvChild<QWidget>(w, "ApplicationPicture"));
        QVERIFY(f.Close(mrYes));

        auto app = std::make_unique<TKvUlvoApplication>();
        app->Prepare();
        TfrmUlvoLogin login;
        login.SetUlvoApplication(app.get());
        login.Prepare(true);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        const auto [loginBox, loginRed] = RedIn(KvChild<QWidget>(&login, "imgPicture"));

        for (const auto& [where, box, red] : {std::tuple(QStringLiteral("preview"), previewBox, previewRed),
                                              std::tuple(QStringLiteral("login"), loginBox, loginRed)}) {
            const QString seen = QStringLiteral("%1: %2x%3 at %4,%5 in %6x%7")
                                     .arg(where).arg(red.width()).arg(red.height()).arg(red.x()).arg(red.y())
                                     .arg(box.width()).arg(box.height());
            // The box is the window's: a picture larger than it does not widen it.
            QVERIFY2(box.width() < picture.width() || picture.width() < 200, qPrintable(seen));
            // Centred in the box, or filling it along a side.
            QVERIFY2(std::abs(red.left() - (box.width() - 1 - red.right())) <= 1, qPrintable(seen));
            QVERIFY2(std::abs(red.top() - (box.height() - 1 - red.bottom())) <= 1, qPrintable(seen));
            QSize expected;
            if (drawn == QLatin1String("box"))
                expected = box.size();
            else if (drawn == QLatin1String("own size"))
                expected = picture;
            else if (drawn == QLatin1String("shrunk"))
                expected = QSize(box.width(), int(std::lround(double(box.width()) * picture.height() / picture.width())));
            else
                expected = QSize(box.width(), picture.height());
            QVERIFY2(std::abs(red.width() - expected.width()) <= 1 && std::abs(red.height() - expected.height()) <= 1,
                     qPrintable(seen + QStringLiteral(", expected %1x%2").arg(expected.width()).arg(expected.height())));
        }
    }

    // Editing a missing picture says so; editing an existing one opens a pending copy.
    void editPicture()
    {
        TRuradFixture f(TKeys{{"LOGO_FILENAME", "logo.bmp"}});
        TfrmUlvoConfiguration* w = f.Open();
        TTestShell shell;
        {
            TTestDialogService dialogs;
            dialogs.ExpectMessage(QStringLiteral("Файл не найден: "));
            KvChild<QPushButton>(w, "btnPicEdit")->click();
        }
        QVERIFY(shell.Calls.isEmpty());
        f.Picture(QStringLiteral("config/logo.bmp"), "BMP");
        KvChild<QPushButton>(w, "btnPicEdit")->click();
        QCOMPARE(shell.Calls, QStringList{QStringLiteral("document: ") + f.Config + QStringLiteral("try_bitmap.bmp")});
        QVERIFY(f.Close(mrNo));
        QVERIFY(f.Pending().isEmpty());
        QVERIFY(QFileInfo::exists(f.Config + QStringLiteral("logo.bmp")));
    }

    // The first administrator password of a new configuration is the workstation's setting where
    // the site has set one (every copy of the program knows the built-in one): "Создать" says it,
    // and the new configuration opens with it, not with the built-in one.
    void newConfigurationTakesTheWorkstationsPassword()
    {
        TRuradFixture f;
        {
            TKvIniFile ws(f.Workstation);
            ws.WriteString(kSection, QStringLiteral("NEW_CONFIG_ADMIN_PASSWORD"), QStringLiteral("Склад-2026"));
            ws.UpdateFile();
        }
        TfrmUlvoConfiguration* w = f.Open();
        const QString target = f.Folders.Root() + QStringLiteral("fresh");
        QDir().mkpath(target);
        {
            TTestDialogService dialogs;
            dialogs.ExpectFile(target).ExpectMessage(QStringLiteral("Создание завершено. Пароль администратора: Склад-2026"));
            QTest::mouseClick(KvChild<QPushButton>(w, "btnNewApplication"), Qt::LeftButton);
            dialogs.VerifyAllUsed();
        }
        TKvUlvoSecurity security;
        security.SetRemotePath(target + QLatin1Char('/'));
        QVERIFY(security.CompareAdminPassword(QStringLiteral("Склад-2026")));
        QVERIFY(!security.CompareAdminPassword(QStringLiteral("VoRemly")));
        QVERIFY(f.Close(mrNo));
    }

    // A new configuration: refused in a folder that is not empty, otherwise the folders, the shared
    // files, an emptied users store, the password and the workstation's list entry.
    void newConfiguration()
    {
        TRuradFixture f;
        TConfigFolderBuilder cfg(f.Config);
        cfg.File(QStringLiteral("method_names.ini")).Section(QStringLiteral("M")).Key(QStringLiteral("a"), QStringLiteral("b"));
        cfg.File(QStringLiteral("shadow/shadow.ini")).Section(QStringLiteral("S")).Key(QStringLiteral("a"), QStringLiteral("b"));
        cfg.File(QStringLiteral("menu.ini")).Section(QStringLiteral("MAIN_MENU")).Key(QStringLiteral("RecordCount"), QStringLiteral("0"));
        cfg.Write();
        QString out;
        QCOMPARE(KvRolesTool({f.Config, QStringLiteral("create")}, out), 0);
        QCOMPARE(KvRolesTool({f.Config, QStringLiteral("add-user"), QStringLiteral("u"), QStringLiteral("p")}, out), 0);
        TfrmUlvoConfiguration* w = f.Open();

        const QString busy = f.Folders.Root() + QStringLiteral("busy");
        QDir().mkpath(busy);
        QFile(busy + QStringLiteral("/x")).open(QIODevice::WriteOnly);
        const QString target = f.Folders.Root() + QStringLiteral("new");
        QDir().mkpath(target);
        {
            TTestDialogService dialogs;
            dialogs.ExpectFile(busy).ExpectMessage(QStringLiteral("Выберите пустую папку"));
            KvChild<QPushButton>(w, "btnNewApplication")->click();
            dialogs.ExpectFile(QString());
            KvChild<QPushButton>(w, "btnNewApplication")->click();
            dialogs.ExpectFile(target).ExpectMessage(QStringLiteral("Создание завершено. Пароль администратора: VoRemly"));
            KvChild<QPushButton>(w, "btnNewApplication")->click();
            dialogs.ExpectFile(target).ExpectMessage(QStringLiteral("Выберите пустую папку"));
            KvChild<QPushButton>(w, "btnNewApplication")->click();
        }
        const QString t = target + QLatin1Char('/');
        for (const char* folder : {"help", "local", "parameters", "shadow", "log"})
            QVERIFY2(QFileInfo(t + QLatin1String(folder)).isDir(), folder);
        QVERIFY(QFileInfo::exists(t + QStringLiteral("method_names.ini")));
        QVERIFY(QFileInfo::exists(t + QStringLiteral("shadow/shadow.ini")));
        QVERIFY(!QFileInfo::exists(t + QStringLiteral("menu.ini")));
        QVERIFY(!QFileInfo::exists(t + QStringLiteral("aliases.ini")));
        QVERIFY(!QImage(t + QStringLiteral("bitmap.bmp")).isNull());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newroles"));
            db.setDatabaseName(t + QStringLiteral("roles.mdb"));
            QVERIFY(db.open());
            QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM USERS_DICT"), db);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newroles"));
        // Only the password section; it opens with the starting password.
        TKvIniFile remote(t + QStringLiteral("remote.ini"));
        QCOMPARE(remote.ReadSections(), QStringList{QStringLiteral("ZENTREL_ADMIN_SECSION")});
        TKvUlvoSecurity security;
        security.SetRemotePath(t);
        QVERIFY(security.CompareAdminPassword(QStringLiteral("VoRemly")));
        // The open configuration is unchanged.
        QString check;
        QCOMPARE(KvRolesTool({f.Config, QStringLiteral("list")}, check), 0);
        QVERIFY(check.contains(QStringLiteral("user u")));
        // The workstation list gains one row with the next number.
        TKvIniFile ws(f.Workstation);
        QCOMPARE(ws.ReadStrings(kSection, QStringLiteral("APPLICATION_REMOTE_APPS")),
                 (QStringList{QStringLiteral("Склад"), QStringLiteral("ULVO Platform")}));
        QCOMPARE(ws.ReadStrings(kSection, QStringLiteral("APPLICATION_REMOTE_PATHS")).value(1), target);
        QCOMPARE(ws.ReadStrings(kSection, QStringLiteral("APPLICATION_REMOTE_ID")), (QStringList{"1", "2"}));
        {
            // Making another configuration changes nothing of this one.
            QVERIFY(f.Close(mrNo));
        }
    }

    // The check asks with the saved title and version, not the unsaved texts.
// Checks inside a modal form's script, which answers a modal result: a failure ends it with Cancel.
#define KV_VERIFY_MODAL(cond)                                                                    \
    do {                                                                                         \
        if (!QTest::qVerify(static_cast<bool>(cond), #cond, "", __FILE__, __LINE__))             \
            return int(mrCancel);                                                                \
    } while (false)
#define KV_COMPARE_MODAL(actual, expected)                                                       \
    do {                                                                                         \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__))          \
            return int(mrCancel);                                                                \
    } while (false)

    // "Перенос из MS Access": the dialog lists the configuration's Access files; the stop button
    // pressed during the run leaves the file being converted as it was; a full run converts
    // every file, keeps the originals and shows what it did.
    void accessConversion()
    {
        KV_NEED_ACCESS_FIXTURES();
        TRuradFixture f;
        QVERIFY(QDir().mkpath(f.Config + QStringLiteral("shadow")));
        QVERIFY(KvCopyAccessFixture(QStringLiteral("DateTestDatabase.mdb"), f.Config + QStringLiteral("roles.mdb")));
        QVERIFY(KvCopyAccessFixture(QStringLiteral("nwind.mdb"), f.Config + QStringLiteral("shadow/log.mdb")));
        QVERIFY(KvCopyAccessFixture(QStringLiteral("ASampleDatabase.accdb"), f.Config + QStringLiteral("data.accdb")));
        const QStringList files{f.Config + QStringLiteral("roles.mdb"), f.Config + QStringLiteral("shadow/log.mdb"),
                                f.Config + QStringLiteral("data.accdb")};
        QList<QByteArray> originals;
        for (const QString& file : files)
            originals.append(KvFileHash(file));
        TfrmUlvoConfiguration* w = f.Open();
        auto cell = [](TfrmAccessConversion* form, int row, int column) {
            return KvChild<QTableWidget>(form, "grdFiles")->item(row, column)->text();
        };
        TTestDialogService dialogs;
        dialogs.ExpectModal(QStringLiteral("frmAccessConversion"), [&](QDialog* d) {
            auto* form = qobject_cast<TfrmAccessConversion*>(d);
            form->show();
            if (!QTest::qWaitForWindowExposed(form))
                return int(mrCancel);
            KV_COMPARE_MODAL(KvChild<QTableWidget>(form, "grdFiles")->rowCount(), 3);
            KV_COMPARE_MODAL(cell(form, 0, 0), QStringLiteral("roles.mdb"));
            KV_COMPARE_MODAL(cell(form, 1, 0), QStringLiteral("shadow/log.mdb"));
            KV_COMPARE_MODAL(cell(form, 1, 1), QStringLiteral("Jet 3"));
            KV_COMPARE_MODAL(cell(form, 2, 1), QStringLiteral("ACE 12"));
            KV_VERIFY_MODAL(!KvChild<QPushButton>(form, "btnStop")->isEnabled());
            // The stop button, pressed while the first file is being converted.
            QTimer::singleShot(0, form, [form] { QTest::mouseClick(KvChild<QPushButton>(form, "btnStop"), Qt::LeftButton); });
            QTest::mouseClick(KvChild<QPushButton>(form, "btnConvert"), Qt::LeftButton);
            KV_COMPARE_MODAL(cell(form, 0, 2), QStringLiteral("остановлено, файл не изменён"));
            KV_COMPARE_MODAL(cell(form, 2, 2), QStringLiteral("не переносилась"));
            KV_COMPARE_MODAL(KvChild<QLabel>(form, "lblProgress")->text(), QStringLiteral("Перенос остановлен"));
            KV_VERIFY_MODAL(KvChild<QPushButton>(form, "btnConvert")->isEnabled());
            return int(mrCancel);
        });
        KvChild<QPushButton>(w, "btnAccessConversion")->click();
        for (int i = 0; i < files.size(); ++i) {
            QCOMPARE(KvFileHash(files[i]), originals[i]);
            QVERIFY(!QFileInfo::exists(files[i] + QStringLiteral(".access")));
        }

        dialogs.ExpectModal(QStringLiteral("frmAccessConversion"), [&](QDialog* d) {
            auto* form = qobject_cast<TfrmAccessConversion*>(d);
            form->show();
            if (!QTest::qWaitForWindowExposed(form))
                return int(mrCancel);
            QTest::mouseClick(KvChild<QPushButton>(form, "btnConvert"), Qt::LeftButton);
            KV_COMPARE_MODAL(cell(form, 0, 2), QStringLiteral("перенесено: таблиц 1, строк 6"));
            KV_VERIFY_MODAL(cell(form, 1, 2).startsWith(QStringLiteral("перенесено: таблиц 9, строк ")));
            KV_COMPARE_MODAL(cell(form, 2, 2), QStringLiteral("перенесено: таблиц 1, строк 65"));
            auto* progress = KvChild<QProgressBar>(form, "pbProgress");
            KV_COMPARE_MODAL(progress->value(), progress->maximum());
            KV_VERIFY_MODAL(!KvChild<QPushButton>(form, "btnConvert")->isEnabled());
            KV_VERIFY_MODAL(KvChild<QPushButton>(form, "btnClose")->isEnabled());
            // The states are painted in the grid (dark text in the state column's cells).
            auto* grid = KvChild<QTableWidget>(form, "grdFiles");
            const QRect state = grid->visualItemRect(grid->item(1, 2));
            const QImage cellShot = grid->viewport()->grab(state).toImage();
            int ink = 0;
            for (int y = 0; y < cellShot.height(); ++y)
                for (int x = 0; x < cellShot.width(); ++x)
                    if (qGray(cellShot.pixel(x, y)) < 128)
                        ++ink;
            KV_VERIFY_MODAL(ink > 20);
            return int(mrOk);
        });
        KvChild<QPushButton>(w, "btnAccessConversion")->click();
        for (int i = 0; i < files.size(); ++i) {
            QCOMPARE(KvFileHash(files[i] + QStringLiteral(".access")), originals[i]);
            QVERIFY(!TAccessConverter::IsAccessFile(files[i]));
        }
    }

    // A file refused as damaged: its state names the table, the column, the row and the page, and
    // the grid shows that text whole (the row grows to it, also when the window is made narrower,
    // and the mouse resting on it shows it too); the file keeps its bytes.
    void damagedFileIsToldWhole()
    {
        KV_NEED_ACCESS_FIXTURES();
        TRuradFixture f;
        const QString file = f.Config + QStringLiteral("nwind.mdb");
        QVERIFY(KvCopyAccessFixture(QStringLiteral("nwind.mdb"), file));
        {
            // The second page of the first category's picture overwritten by a page of the first
            // employee's photo: still a long-value page, the value's length no longer matches.
            const qint64 page = 2048;
            QFile mdb(file);
            QVERIFY(mdb.open(QIODevice::ReadWrite));
            QVERIFY(mdb.seek(101 * page));
            const QByteArray other = mdb.read(page);
            QCOMPARE(other.mid(4, 4), QByteArray("LVAL"));
            QVERIFY(mdb.seek(26 * page));
            QCOMPARE(mdb.write(other), page);
        }
        const QByteArray original = KvFileHash(file);
        TfrmUlvoConfiguration* w = f.Open();
        TTestDialogService dialogs;
        dialogs.ExpectModal(QStringLiteral("frmAccessConversion"), [&](QDialog* d) {
            auto* form = qobject_cast<TfrmAccessConversion*>(d);
            form->show();
            if (!QTest::qWaitForWindowExposed(form))
                return int(mrCancel);
            auto* grid = KvChild<QTableWidget>(form, "grdFiles");
            KV_COMPARE_MODAL(grid->rowCount(), 1);
            QTest::mouseClick(KvChild<QPushButton>(form, "btnConvert"), Qt::LeftButton);
            const QString state = grid->item(0, 2)->text();
            KV_VERIFY_MODAL(state.startsWith(QStringLiteral("ошибка: ")));
            KV_VERIFY_MODAL(state.contains(QStringLiteral("в таблице 'Categories' значение столбца 'Picture' в строке 1: "
                                                          "длина значения")));
            KV_VERIFY_MODAL(state.contains(QStringLiteral("файл не изменён")));
            // The height the state's text needs in its cell, wrapped as the grid draws it (at word
            // boundaries, a long path anywhere).
            auto needed = [&] {
                const QRect cell = grid->visualItemRect(grid->item(0, 2));
                const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
                QTextOption wrap;
                wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                QTextLayout layout(state, grid->font());
                layout.setTextOption(wrap);
                qreal height = 0;
                layout.beginLayout();
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(cell.width() - 2 * margin);
                    height += line.height();
                }
                layout.endLayout();
                return qCeil(height);
            };
            for (int width : {form->width(), 480}) {
                form->resize(width, form->height());
                // The row is as high as its text needs: nothing is cut off with "…".
                QTest::qWaitFor([&] { return needed() <= grid->rowHeight(0); }, 5000);
                KV_VERIFY_MODAL(needed() <= grid->rowHeight(0));
                const QRect cell = grid->visualItemRect(grid->item(0, 2));
                KV_COMPARE_MODAL(KvToolTipShown(grid->viewport(), cell.center()), state);
            }
            return int(mrOk);
        });
        KvChild<QPushButton>(w, "btnAccessConversion")->click();
        dialogs.VerifyAllUsed();
        QCOMPARE(KvFileHash(file), original);
        QVERIFY(TAccessConverter::IsAccessFile(file));
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".access")));
    }

    // A new configuration made from one whose log database is still MS Access gets its SQLite
    // conversion, not a copy of the old file; the open configuration is not touched.
    void newConfigurationFromAnAccessStore()
    {
        KV_NEED_ACCESS_FIXTURES();
        TTestFolders folders;
        const QString source = folders.Root() + QStringLiteral("old/");
        const QString target = folders.Root() + QStringLiteral("new/");
        QVERIFY(QDir().mkpath(source + QStringLiteral("shadow")));
        QVERIFY(QDir().mkpath(target));
        QVERIFY(KvCopyAccessFixture(QStringLiteral("nwind.mdb"), source + QStringLiteral("shadow/log.mdb")));
        const QByteArray original = KvFileHash(source + QStringLiteral("shadow/log.mdb"));
        CreateNewApplication(source, target, QImage(), QString(), QString());
        QCOMPARE(KvFileHash(source + QStringLiteral("shadow/log.mdb")), original);
        QVERIFY(!QFileInfo::exists(source + QStringLiteral("shadow/log.mdb.access")));
        const QString log = target + QStringLiteral("shadow/log.mdb");
        QVERIFY(QFileInfo::exists(log));
        QVERIFY(!TAccessConverter::IsAccessFile(log));
        QVERIFY(!QFileInfo::exists(log + QStringLiteral(".access")));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newlog"));
        db.setDatabaseName(log);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM HISTORY")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        q.finish();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("newlog"));
    }

    void updateCheckButton()
    {
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QString request;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            QTcpSocket* s = server.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [&request, s] {
                const QByteArray data = s->readAll();
                request = QString::fromLatin1(data.left(data.indexOf("\r\n")));
                const QByteArray body = "{\"message\":\"m\",\"status\":\"1\"}";
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                s->disconnectFromHost();
            });
        });
        KvChild<QLineEdit>(w, "edtProgrammName")->setText(QStringLiteral("Unsaved"));
        KvChild<QLineEdit>(w, "edtUpdateServer")
            ->setText(QStringLiteral("http://127.0.0.1:%1/u").arg(server.serverPort()));
        {
            TTestDialogService dialogs;
            dialogs.ExpectMessage(QStringLiteral("Адрес настроен верно."));
            KvChild<QPushButton>(w, "btnCheckUdateAddress")->click();
        }
        QCOMPARE(request, QStringLiteral("GET /u?appname=%D0%A1%D0%BA%D0%BB%D0%B0%D0%B4&version=1.0 HTTP/1.1"));
        {
            // No server: the client's own error text is shown, and the window goes on.
            TTestDialogService dialogs;
            server.close();
            KvChild<QLineEdit>(w, "edtUpdateServer")->setText(QStringLiteral("http://127.0.0.1:1/u"));
            dialogs.ExpectMessage(QString());
            KvChild<QPushButton>(w, "btnCheckUdateAddress")->click();
        }
        f.Close(mrNo);
    }

    // The settings report shows what the window holds, read-only.
    void settingsReport()
    {
        TRuradFixture f;
        TfrmUlvoConfiguration* w = f.Open();
        KvChild<QLineEdit>(w, "edtProgrammName")->setText(QStringLiteral("Отчётный"));
        QString text;
        bool readOnly = false;
        {
            TTestDialogService dialogs;
            dialogs.ExpectModal(QStringLiteral("frmTextEditor"), [&](QDialog* d) -> int {
                auto* editor = d->findChild<QPlainTextEdit*>();
                text = editor ? editor->toPlainText() : QString();
                readOnly = editor && editor->isReadOnly();
                return mrOk;
            });
            KvChild<QPushButton>(w, "btnReport")->click();
        }
        QVERIFY(readOnly);
        QVERIFY(text.contains(QStringLiteral("Отчетный")) || text.contains(QStringLiteral("Отчётный")));
        f.Close(mrNo);
    }
};

QTEST_MAIN(TestUlvoConfiguration)
#include "tst_ulvoconfiguration.moc"
