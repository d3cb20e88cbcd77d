// The demo on the database servers, as a team that moved its data there uses it: the windows
// open over the data on PostgreSQL (through unixODBC) as on Firebird, and a server that stops
// and starts again under an edit, a refresh or an idle window costs the user nothing typed and
// needs no window reopened: order lines, reports, procedure buttons, the log database and the
// users' messages included. Each back end runs on a server of the test's own, which the test
// stops at once (tests/firebird/server.sh and tests/postgresql/server.sh "kill" and "resume").
#include "DemoCopy.h"
#include "DialogKeys.h"
#include "ErrorWindowText.h"
#include "GridReading.h"
#include "RuntimeStart.h"
#include "ShowcaseCopy.h"
#include "TwoSourceReport.h"
#include "WindowFixture.h"

#include "Common/FbStoreScripts.h"
#include "PgTestDatabase.h"
#include "SqlTestBackends.h"
#include "Common/KvMessageDialogs.h"
#include "Common/KvSpyDrillDown.h"
#include "Common/UlvoLogin.h"
#include "Platform/GridForm.h"
#include "Platform/KvEnvironmentPanel.h"
#include "Platform/KvPlatformSecurity.h"
#include "Platform/MasterDetailForm.h"
#include "data/KvMetaFilter.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/KvEncoding.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/core/Application.h"
#include "framework/db/bde/Session.h"
#include "framework/db/firebird/FbConnection.h"
#include "framework/testsupport/ScreenShots.h"
#include "framework/testsupport/TestShell.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"
#include <QRegularExpression>
#include "reports/KvBaseExport.h"
#include "reports/KvDBGrid.h"
#include "reports/export/KvExportWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLabel>
#include <QScrollBar>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <memory>

#include "TestParts.h"

namespace {

const QString kSource = QStringLiteral(KV_SOURCE_DIR);
const QString kFbScript = kSource + QStringLiteral("/tests/firebird/server.sh");

// A Firebird server of the test's own: started once, stopped at the end.
struct TOwnFirebird {
    QHash<QString, QString> Env;
    bool Start(QString& AWhy)
    {
        if (!Env.isEmpty())
            return true;
        QProcess p;
        p.start(kFbScript, {QStringLiteral("start")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            AWhy = QString::fromLocal8Bit(p.readAllStandardError());
            return false;
        }
        for (const QString& line : QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QString l = line.trimmed().mid(7);
            const int eq = l.indexOf(QLatin1Char('='));
            if (eq > 0)
                Env.insert(l.left(eq), l.mid(eq + 1));
        }
        return !Env.value(QStringLiteral("KV_TEST_FB_INSTANCE")).isEmpty();
    }
    bool Run(const char* AWhat) const
    {
        return QProcess::execute(kFbScript, {QLatin1String(AWhat), Env.value(QStringLiteral("KV_TEST_FB_INSTANCE"))}) == 0;
    }
    void Stop()
    {
        if (!Env.isEmpty())
            Run("stop");
        Env.clear();
    }
    TFbConnectParams Params(const QString& AFile) const
    {
        TFbConnectParams p;
        p.Database = Env.value(QStringLiteral("KV_TEST_FB_HOST")) + QLatin1Char(':')
                     + Env.value(QStringLiteral("KV_TEST_FB_DATABASES")) + QLatin1Char('/') + AFile;
        p.User = Env.value(QStringLiteral("KV_TEST_FB_USER"));
        p.Password = Env.value(QStringLiteral("KV_TEST_FB_PASSWORD"));
        return p;
    }
};

} // namespace

class TestServers : public QObject {
    Q_OBJECT
    TOwnFirebird FFb;
    std::unique_ptr<TPgServer, void (*)(TPgServer*)> FPg{nullptr, [](TPgServer* s) { delete s; }};
    std::unique_ptr<TOdbcTestEnv> FOdbc;
    std::unique_ptr<TPgTestDatabase> FPgDb;
    std::unique_ptr<TFbConnection> FFbDb;
    std::unique_ptr<TTestFolders> FFolders;
    std::unique_ptr<TTestDialogService> FDialogs;
    TMainForm* FForm = nullptr;
    QString FBackend;
    int FDatabaseNo = 0;

    // The test's own Firebird database, if it made one, is dropped.
    void DropOwnDatabase()
    {
        if (!FFbDb)
            return;
        try {
            TFbConnection c(FFbDb->Params());
            FFbDb.reset();
            c.Open();
            c.DropDatabase();
        } catch (...) {
        }
        FFbDb.reset();
    }

    bool Postgres() const { return FBackend == QLatin1String("PostgreSQL"); }

    bool FKilled = false;
    bool KillServer()
    {
        FKilled = true;
        return Postgres() ? FPg->Kill() : FFb.Run("kill");
    }
    bool ResumeServer()
    {
        FKilled = false;
        return Postgres() ? FPg->Resume() : FFb.Run("resume");
    }

    // The error window of a lost connection: the program's words as its message, the server's
    // own text (English) only among the details.
    void ExpectLostConnection()
    {
        FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [](QDialog* d) {
            const QString text = KvErrorWindowShows(d);
            static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
            const bool ours = text.contains(QStringLiteral("Соединение с базой данных потеряно")) && !text.contains(latin);
            if (!ours)
                qWarning("error window: %s", qPrintable(text));
            return ours ? int(mrOk) : int(mrAbort);
        });
    }

    // The error window of the failure a user's action met, answered with OK: the reason under its
    // headline (the headline when it shows none) and its whole text go to ATexts; the test then
    // counts the windows with ErrorWindowsShown().
    void ExpectOneErrorWindow(QStringList& ATexts)
    {
        FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&ATexts](QDialog* d) {
            auto* label = d->findChild<QLabel*>(QStringLiteral("Label1"));
            auto* reason = d->findChild<QLabel*>(QStringLiteral("lblReason"));
            ATexts << (reason && !reason->isHidden() ? reason->text() : label ? label->text() : QString())
                   << KvErrorWindowText(d);
            return int(mrOk);
        });
    }
    int ErrorWindowsShown() const
    {
        int n = 0;
        for (const QString& shown : FDialogs->Shown())
            n += shown.startsWith(QLatin1String("modal: ErrorShowWindow")) ? 1 : 0;
        return n;
    }

    // The first column of a query's rows, read afresh from the server.
    QStringList Rows(const QString& ASql)
    {
        QStringList rows;
        if (Postgres()) {
            const QString name = QStringLiteral("servers_check");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
                db.setDatabaseName(FPgDb->ConnectionString());
                if (!db.open())
                    return {db.lastError().text()};
                QSqlQuery q(db);
                if (!q.exec(ASql))
                    rows << q.lastError().text();
                while (q.next())
                    rows << q.value(0).toString();
            }
            QSqlDatabase::removeDatabase(name);
            return rows;
        }
        TFbConnection c(FFbDb->Params()); // a connection of its own: the test's may have lost its server
        c.Open();
        auto tr = c.CreateTransaction({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
        tr->Start();
        auto st = c.CreateStatement(tr.get());
        st->Prepare(ASql);
        auto cursor = st->Open({});
        QVariantList row;
        while (cursor->Fetch(row))
            rows << row.value(0).toString().trimmed();
        cursor.reset();
        st.reset();
        tr->Commit();
        return rows;
    }

    void LoadFirebird(const QStringList& AStatements, QString& AWhy)
    {
        FFbDb = std::make_unique<TFbConnection>(FFb.Params(QStringLiteral("demo%1.fdb").arg(++FDatabaseNo)));
        FFbDb->CreateDatabase(QStringLiteral("WIN1251"));
        for (const QString& sql : AStatements) {
            auto tr = FFbDb->CreateTransaction({QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                                QStringLiteral("nowait"), QStringLiteral("write")});
            tr->Start();
            auto st = FFbDb->CreateStatement(tr.get());
            try {
                st->Prepare(sql);
                st->Execute({});
            } catch (const std::exception& e) {
                AWhy = sql + QStringLiteral(": ") + QString::fromUtf8(e.what());
                return;
            }
            st.reset();
            tr->Commit();
        }
    }

    void LoadPostgres(const QStringList& AStatements, QString& AWhy)
    {
        ++FDatabaseNo;
        FPgDb = std::make_unique<TPgTestDatabase>(*FPg);
        if (!FPgDb->IsValid()) {
            AWhy = FPgDb->Error();
            return;
        }
        const QString name = QStringLiteral("servers_load");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
            db.setDatabaseName(FPgDb->ConnectionString());
            if (!db.open()) {
                AWhy = db.lastError().text();
            } else {
                QSqlQuery q(db);
                for (const QString& sql : AStatements)
                    if (!q.exec(sql)) {
                        AWhy = sql + QStringLiteral(": ") + q.lastError().text();
                        break;
                    }
            }
        }
        QSqlDatabase::removeDatabase(name);
        // The data source the workstation's alias names, in the ODBC set-up of this process.
        QFile ini(FOdbc->Folder() + QStringLiteral("/odbc.ini"));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            AWhy = QStringLiteral("odbc.ini");
            return;
        }
        // A data source of its own for each database: the driver manager keeps what it read.
        ini.write(QStringLiteral("[UlvoOrders%6]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\nDatabase=%3\n"
                                 "Username=%4\nPassword=%5\n")
                      .arg(FPg->Host, FPg->Port, FPgDb->Name(), FPg->User, FPg->Password, QString::number(FDatabaseNo))
                      .toUtf8());
    }

    TMainForm* Start()
    {
        ExpectLogin(*FDialogs, QStringLiteral("manager"), QStringLiteral("manager"));
        return KvStartPlatformShown();
    }

    TKvWindow* ChooseFromMenu(const QString& AGroup, const QString& AItem)
    {
        QAction* item = MenuAction(FForm->menuBar(), AGroup, AItem);
        if (!item)
            return nullptr;
        const QList<TKvWindow*> before = FForm->MdiChildren();
        item->trigger();
        Settle();
        for (TKvWindow* w : FForm->MdiChildren())
            if (!w->Released() && !before.contains(w))
                return w;
        // A window the menu opened at the start (AUTO) comes to the front.
        return FForm->ActiveMdiChild();
    }

    TGridForm* OpenCustomers()
    {
        return qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Клиенты")));
    }

    // The large orders, through the dialog of their period (taken as it stands).
    TGridForm* OpenLargeOrders()
    {
        FDialogs->ExpectModal(QStringLiteral("DataInputWindow"), [](QDialog* d) {
            d->show();
            return ClickOk(d);
        });
        return qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Крупные заказы")));
    }

    // The user's documents folder, made and named to the program (with a configuration home of
    // the test's own); empty when it cannot be made.
    QString UseDocumentsFolder()
    {
        const QString documents = FFolders->Root() + QStringLiteral("documents/");
        if (!QDir().mkpath(documents))
            return QString();
        FFolders->SetEnv("KV_DOCUMENTS", documents);
        FFolders->SetEnv("XDG_CONFIG_HOME", FFolders->Root() + QStringLiteral("xdg-config"));
        return documents;
    }

    // How the user answers the export wizard: the text files with separators (CSV) chosen, by Home
    // in the list of formats or by a click on "ASCII", no viewer afterwards, through its pages to
    // the file name AFile and "Готово"; the wizard's result.
    enum class TCsvChoice { HomeKey, ClickAscii };
    static int ExportAsCsv(QDialog* ADialog, const QString& AFile, TCsvChoice AChoice)
    {
        auto* w = static_cast<TfrmKvDataExport*>(ADialog);
        ADialog->show();
        auto* formats = KvChild<QTreeWidget>(w, "lvwFormat");
        formats->setFocus();
        if (AChoice == TCsvChoice::HomeKey) {
            QTest::keyClick(formats, Qt::Key_Home); // CSV
        } else {
            const QList<QTreeWidgetItem*> ascii = formats->findItems(QStringLiteral("ASCII"), Qt::MatchExactly);
            if (ascii.size() != 1)
                return int(mrAbort);
            QTest::mouseClick(formats->viewport(), Qt::LeftButton, {}, formats->visualItemRect(ascii.first()).center());
        }
        if (KvChild<QCheckBox>(w, "chkRunViewer")->isChecked())
            QTest::mouseClick(KvChild<QCheckBox>(w, "chkRunViewer"), Qt::LeftButton);
        for (int i = 0; i < 5 && KvChild<QPushButton>(w, "btnNext")->isEnabled(); ++i)
            QTest::mouseClick(KvChild<QPushButton>(w, "btnNext"), Qt::LeftButton);
        KvChild<QLineEdit>(w, "edtFileName")->setText(AFile);
        QTest::mouseClick(KvChild<QPushButton>(w, "btnFinish"), Qt::LeftButton);
        return w->result();
    }

    // Runs one statement on the test's database, on a connection of its own.
    void Exec(const QString& ASql, QString& AWhy)
    {
        if (Postgres()) {
            const QString name = QStringLiteral("servers_exec");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
                db.setDatabaseName(FPgDb->ConnectionString());
                if (!db.open())
                    AWhy = db.lastError().text();
                else if (QSqlQuery q(db); !q.exec(ASql))
                    AWhy = ASql + QStringLiteral(": ") + q.lastError().text();
            }
            QSqlDatabase::removeDatabase(name);
            return;
        }
        try {
            TFbConnection c(FFbDb->Params());
            c.Open();
            auto tr = c.CreateTransaction({QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                           QStringLiteral("nowait"), QStringLiteral("write")});
            tr->Start();
            {
                auto st = c.CreateStatement(tr.get());
                st->Prepare(ASql);
                st->Execute({});
            }
            tr->Commit();
        } catch (const std::exception& e) {
            AWhy = ASql + QStringLiteral(": ") + QString::fromUtf8(e.what());
        }
    }

    QString ConfigFolder() const { return FFolders->Root() + QStringLiteral("ulvo-demo/config/"); }

    // The large orders' report button "HTML" clicked as the user does, its run waited for.
    void ClickHtml(TGridForm* AForm)
    {
        QToolButton* button = ToolButton(KvChild<TKvDBGrid>(AForm, "Component"), QStringLiteral("HTML"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
    }

    // The orders window with the order З-0002 chosen: its lines show below.
    TMasterDetailForm* OpenOrderTwo()
    {
        auto* orders = qobject_cast<TMasterDetailForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы")));
        if (!orders)
            return nullptr;
        TKvDBWeelGrid* master = FocusGrid(KvChild<TKvDBGrid>(orders, "Component"));
        const int row = RowShowing(master, QStringLiteral("Номер"), QStringLiteral("З-0002"));
        if (row < 0)
            return nullptr;
        QTest::mouseClick(master->viewport(), Qt::LeftButton, {}, master->visualRect(master->model()->index(row, 1)).center());
        Settle();
        return orders;
    }

    // The history window of the current record: its load button reads the day files into the log
    // database, then the window closes; AEvents gets the rows of the list. With ARestart the
    // server restarts while the window is open, before the load.
    void ExpectHistoryLoad(int& AEvents, bool ARestart = false)
    {
        FDialogs->ExpectModal(QStringLiteral("frmSpyDrillDown"), [this, &AEvents, ARestart](QDialog* d) {
            auto* form = static_cast<TfrmSpyDrillDown*>(d);
            d->show();
            if (ARestart && !(KillServer() && ResumeServer()))
                return int(mrAbort);
            auto* load = KvChild<TKvContainer>(form, "ButtonPanel")->Bill.Items(6)->ToolButton.data();
            if (!load)
                return int(mrAbort);
            QTest::mouseClick(load, Qt::LeftButton);
            Settle();
            AEvents = KvChild<QTableView>(form, "grdMaster")->model()->rowCount();
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result();
        });
        FDialogs->ExpectModal(QStringLiteral("frmShadowLoad"), [](QDialog* d) {
            d->show();
            return ClickOk(d);
        });
    }

    // A customer's city typed in its edit dialog and saved.
    bool EditCity(TGridForm* AForm, const QString& AName, const QString& ACity)
    {
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(AForm, "Component"));
        const int row = RowShowing(grid, QStringLiteral("Клиент"), AName);
        if (row < 0)
            return false;
        grid->setCurrentIndex(grid->model()->index(row, 1));
        int result = mrNone;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            result = TypeInto(d, "CITY", ACity) ? ClickOk(d) : int(mrAbort);
            return result;
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        return result == mrOk;
    }

    // A hundred more customers, so that the customers window reads them in packets.
    void AddCustomers(QString& AWhy)
    {
        Exec(Postgres() ? QStringLiteral("INSERT INTO CUSTOMERS (ID, NAME, CITY) SELECT 1000 + i, "
                                         "'Клиент ' || LPAD(i::text, 3, '0'), 'Тула' FROM generate_series(1, 100) AS g(i)")
                        : QStringLiteral("INSERT INTO CUSTOMERS (ID, NAME, CITY) WITH RECURSIVE N AS (SELECT 1 AS I FROM "
                                         "RDB$DATABASE UNION ALL SELECT I + 1 FROM N WHERE I < 100) SELECT 1000 + I, "
                                         "'Клиент ' || LPAD(I, 3, '0'), 'Тула' FROM N"),
             AWhy);
    }

    // The customers window with its first packet read, left open while the server stopped and
    // started again, and the goods window used after that: refreshed, or a good's unit edited and
    // saved (either attaches anew).
    TGridForm* HalfReadCustomersAfterARestart(int& AAll, bool AEditGoods = false)
    {
        QString why;
        AddCustomers(why);
        if (!why.isEmpty()) {
            qWarning("%s", qPrintable(why));
            return nullptr;
        }
        AAll = Rows(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERS")).value(0).toInt();
        FForm = Start();
        if (!FForm)
            return nullptr;
        TGridForm* customers = OpenCustomers();
        auto* goods = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Товары")));
        if (!customers || !goods)
            return nullptr;
        const int read = KvChild<TKvDBGrid>(customers, "Component")->DBGrid->model()->rowCount();
        if (read <= 0 || read >= AAll) {
            qWarning("the customers window read %d of %d rows at once", read, AAll);
            return nullptr;
        }
        if (!KillServer() || !ResumeServer())
            return nullptr;
        if (AEditGoods) {
            TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(goods, "Component"));
            grid->setCurrentIndex(grid->model()->index(0, 1));
            int result = mrNone;
            FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
                d->show();
                result = TypeInto(d, "UNIT", QStringLiteral("уп")) ? ClickOk(d) : int(mrAbort);
                return result;
            });
            QTest::keyClick(grid, Qt::Key_Return);
            Settle();
            if (result != mrOk)
                return nullptr;
        } else {
            QToolButton* refresh = ToolButton(KvChild<TKvDBGrid>(goods, "Component"), QStringLiteral("Обновить"));
            if (!refresh)
                return nullptr;
            QTest::mouseClick(refresh, Qt::LeftButton);
            Settle();
        }
        return customers;
    }

    // The demo's message store moved to the server (the alias MESSAGES names the server's
    // database, as ORDERS does).
    void MoveMessagesToTheServer()
    {
        {
            // The demo's store, its numbers given by the server.
            QFile script(kSource + QStringLiteral("/demo/sql/messages.sql"));
            QVERIFY(script.open(QIODevice::ReadOnly));
            QString text;
            for (const QString& line : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n')))
                if (!line.trimmed().startsWith(QLatin1String("--")))
                    text += line + QLatin1Char('\n');
            text.replace(QStringLiteral("CODE_MESSAGE INTEGER PRIMARY KEY"),
                         QStringLiteral("CODE_MESSAGE INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
            // The server stamps its own clock's time.
            text.replace(QStringLiteral("(datetime('now', 'localtime'))"), QStringLiteral("CURRENT_TIMESTAMP"));
            for (const QString& sql : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                if (sql.trimmed().isEmpty())
                    continue;
                QString why;
                Exec(sql.trimmed(), why);
                QVERIFY2(why.isEmpty(), qPrintable(why));
            }
            // The alias MESSAGES names the server's database, as ORDERS does.
            QFile bde(FFolders->Root() + QStringLiteral("ulvo-demo/bde.ini"));
            QVERIFY(bde.open(QIODevice::ReadOnly));
            QString ini = QString::fromLatin1(bde.readAll());
            bde.close();
            ini = ini.left(ini.indexOf(QStringLiteral("[MESSAGES]")));
            ini += QString(ini).replace(QStringLiteral("[ORDERS]"), QStringLiteral("[MESSAGES]"));
            QVERIFY(bde.open(QIODevice::WriteOnly | QIODevice::Truncate));
            bde.write(ini.toLatin1());
        }
    }

    // The workstation's alias names a database the server does not have: on Firebird a path in
    // the form of another system, on PostgreSQL a database of another name.
    void NameAMissingDatabase()
    {
        const QString file = Postgres() ? FOdbc->Folder() + QStringLiteral("/odbc.ini")
                                        : FFolders->Root() + QStringLiteral("ulvo-demo/bde.ini");
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QString text = QString::fromLatin1(ini.readAll());
        ini.close();
        const QString before = text;
        if (Postgres()) {
            text.replace(QRegularExpression(QStringLiteral("(Database=[^\\n]*)")), QStringLiteral("\\1_missing"));
        } else {
            const QString path = FFbDb->Params().Database;
            text.replace(path, path.left(path.indexOf(QLatin1Char(':')) + 1) + QStringLiteral("C:\\data\\orders.fdb"));
        }
        QVERIFY2(text != before, qPrintable(text));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text.toLatin1());
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("backend");
        if (KvTestRowWanted("Firebird"))
            QTest::newRow("Firebird") << QStringLiteral("Firebird");
        if (KvTestRowWanted("PostgreSQL"))
            QTest::newRow("PostgreSQL") << QStringLiteral("PostgreSQL");
    }

    void init()
    {
        QFETCH_GLOBAL(QString, backend);
        FBackend = backend;
        FFolders = std::make_unique<TTestFolders>();
        const QString demo = FFolders->Root() + QStringLiteral("ulvo-demo");
        const QStringList statements = KvDemoSqlStatements(kSource);
        QVERIFY(!statements.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QString why;
        if (Postgres()) {
            if (!FOdbc)
                FOdbc = std::make_unique<TOdbcTestEnv>();
            QVERIFY(FOdbc->IsValid());
            if (TPgServer::DriverLibrary().isEmpty())
                QSKIP("psqlODBC (odbc-postgresql) is not installed");
            if (!FPg) {
                FPg = TPgServer::StartPrivate(&why);
                QVERIFY2(FPg, qPrintable(why));
            }
            LoadPostgres(statements, why);
            QVERIFY2(why.isEmpty(), qPrintable(why));
            env.insert(QStringLiteral("KV_DEMO_ODBC_DSN"), QStringLiteral("UlvoOrders%1").arg(FDatabaseNo));
        } else {
            QVERIFY2(FFb.Start(why), qPrintable(why));
            LoadFirebird(statements, why);
            QVERIFY2(why.isEmpty(), qPrintable(why));
            env.insert(QStringLiteral("KV_DEMO_FIREBIRD"), FFbDb->Params().Database);
            FFolders->SetEnv("ISC_USER", FFbDb->Params().User);
            FFolders->SetEnv("ISC_PASSWORD", FFbDb->Params().Password);
        }
        QProcess build;
        build.setProcessEnvironment(env);
        build.start(QStringLiteral("bash"), {kSource + QStringLiteral("/demo/build-demo.sh"), demo});
        QVERIFY(build.waitForFinished(60000));
        QVERIFY2(build.exitCode() == 0, build.readAllStandardError().constData());
        FFolders->SetEnv("KV_COMMON_APPDATA", demo + QStringLiteral("/workstation"));
        FFolders->SetEnv("KV_USER_APPDATA", demo + QStringLiteral("/workstation"));
        FFolders->SetEnv("KV_BDE_CONFIG", demo + QStringLiteral("/bde.ini"));
        KvPlatformLogin() = [](TKvUlvoApplication* app) { return KvDefaultLogin(app); };
        FDialogs = std::make_unique<TTestDialogService>();
        // Errors that reach the event loop go to the error window, as in the program.
        Application()->OnException = [](QObject*, const std::exception& e) {
            ShowException(QStringLiteral("Ошибка при выполнении приложения."), e);
        };
    }

    void cleanup()
    {
        // A server a failed test left stopped is started again for the next one.
        if (FKilled)
            ResumeServer();
        Application()->OnException = nullptr;
        if (FForm) {
            FDialogs->ExpectMessage(QStringLiteral("Закрыть приложение?"), mrYes);
            FForm->close();
            delete FForm;
            FForm = nullptr;
        }
        delete gUlvoApp;
        gUlvoApp = nullptr;
        if (FDialogs)
            FDialogs->VerifyAllUsed();
        FDialogs.reset();
        FFolders.reset();
        DropOwnDatabase();
        FPgDb.reset();
    }

    void cleanupTestCase()
    {
        FFb.Stop();
        FPg.reset();
    }

    // The table windows open over the server's data with the configuration's names (PostgreSQL
    // keeps unquoted names in lower case), hidden fields hidden; the master-detail window shows
    // an order's lines with the goods' names.
    void windowsOpen()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* customers = OpenCustomers();
        QVERIFY(customers);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(customers, "Component"));
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Клиент"), QStringLiteral("Школа № 17")));
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Город"), QStringLiteral("Екатеринбург")));

        auto* orders = qobject_cast<TMasterDetailForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы")));
        QVERIFY(orders);
        TKvDBWeelGrid* master = FocusGrid(KvChild<TKvDBGrid>(orders, "Component"));
        const int row = RowShowing(master, QStringLiteral("Номер"), QStringLiteral("З-0002"));
        QVERIFY(row >= 0);
        QTest::mouseClick(master->viewport(), Qt::LeftButton, {}, master->visualRect(master->model()->index(row, 1)).center());
        Settle();
        TKvDBWeelGrid* lines = KvChild<TKvDBGrid>(orders, "DetailDataView")->DBGrid;
        QCOMPARE(lines->model()->rowCount(), 3);
        QVERIFY(PaintedInGrid(lines, QStringLiteral("Товар"), QStringLiteral("Папка-регистратор 75 мм")));
        for (int c = 0; c < lines->model()->columnCount(); ++c) {
            const QString caption = lines->model()->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(lines->isColumnHidden(c) || caption != caption.toLower() || caption.isEmpty(),
                     qPrintable(QStringLiteral("a raw column shows: ") + caption));
        }
    }

    // The price list's drill-down opens the price log captioned with the goods of the current
    // row, the same on every server: the caption's macro takes the calling record's field by the
    // name the configuration writes (PostgreSQL folds an unquoted name to lower case).
    void drillDownCaptionNamesTheRecord()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* prices = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Прайс-лист")));
        QVERIFY(prices);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(prices, "Component"));
        QVERIFY(grid->model()->rowCount() > 1);
        grid->setCurrentIndex(grid->model()->index(1, 1));
        Settle();
        const QString goods = prices->DataSet()->FieldByName(QStringLiteral("NAME"))->AsString();
        QVERIFY(!goods.isEmpty());
        QToolButton* button = ToolButton(KvChild<TKvDBGrid>(prices, "Component"), QStringLiteral("Журнал изменений"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        auto* log = qobject_cast<TGridForm*>(FForm->FindWindow(5));
        QVERIFY(log);
        QCOMPARE(log->windowTitle(), QStringLiteral("Справочники - Журнал изменений цен: ") + goods);
        FDialogs->VerifyAllUsed();
    }

    // The server stops while the user edits a customer: OK tells the lost connection in the
    // program's words and keeps the dialog with what was typed; once the server is back, the
    // same OK saves it, and the grid shows it.
    void editSurvivesAServerRestart()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const QString name = QStringLiteral("Школа № 17");
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), name), 1));
        bool keptWhileDown = false;
        int secondOk = mrNone;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            if (!TypeInto(d, "CITY", QStringLiteral("Торжок")))
                return int(mrAbort);
            if (!KillServer())
                return int(mrAbort);
            ExpectLostConnection();
            const int first = ClickOk(d);
            keptWhileDown = first == mrNone && FieldEdit(d, "CITY") && FieldEdit(d, "CITY")->text() == QStringLiteral("Торжок");
            if (!ResumeServer())
                return int(mrAbort);
            secondOk = ClickOk(d);
            return secondOk;
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        QVERIFY2(keptWhileDown, "the dialog stays with the typed city while the server is away");
        QCOMPARE(secondOk, int(mrOk));
        QCOMPARE(Rows(QStringLiteral("SELECT CITY FROM CUSTOMERS WHERE ID = 5")), QStringList{QStringLiteral("Торжок")});
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Город"), QStringLiteral("Торжок")));
    }

    // A window left open while the server restarted: its first refresh shows the rows, with no
    // error and no window reopened.
    void refreshAfterARestart()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        const int all = KvChild<TKvDBGrid>(f, "Component")->DBGrid->model()->rowCount();
        QVERIFY(all > 0);
        QVERIFY(KillServer());
        QVERIFY(ResumeServer());
        QToolButton* refresh = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Обновить"));
        QVERIFY(refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
        Settle();
        TKvDBWeelGrid* grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        QCOMPARE(grid->model()->rowCount(), all);
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Клиент"), QStringLiteral("Школа № 17")));
    }
    // A window left open while the server restarted: its rows go to a CSV file, whole.
    void exportAfterARestart()
    {
        const QString documents = UseDocumentsFolder();
        QVERIFY(!documents.isEmpty());
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const int all = grid->model()->rowCount();
        QVERIFY(all > 0);
        QVERIFY(KillServer());
        QVERIFY(ResumeServer());
        FDialogs->ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            return ExportAsCsv(d, documents + QStringLiteral("customers.csv"), TCsvChoice::HomeKey);
        });
        QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        const QStringList files = QDir(documents).entryList({QStringLiteral("*.csv")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile file(documents + files.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("Школа № 17")), qPrintable(text.left(400)));
        const int lines = text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts).size();
        QVERIFY2(lines == all || lines == all + 1, qPrintable(QString::number(lines))); // every row, the captions maybe
    }

    // A window half read while the server restarted and another window attached anew: Ctrl+End
    // reads the rest, every row, with no message.
    void halfReadWindowScrollsToTheEndAfterARestart_data()
    {
        QTest::addColumn<bool>("editGoods");
        QTest::newRow("goods refreshed") << false;
        QTest::newRow("a good edited") << true;
    }
    void halfReadWindowScrollsToTheEndAfterARestart()
    {
        QFETCH(bool, editGoods);
        int all = 0;
        TGridForm* f = HalfReadCustomersAfterARestart(all, editGoods);
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        Settle();
        QCOMPARE(grid->model()->rowCount(), all);
        QCOMPARE(grid->currentIndex().row(), all - 1);
        QCOMPARE(ErrorWindowsShown(), 0);
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Клиент"), QStringLiteral("Клиент 100")));
    }

    // The same window exported with Ctrl+E: the file holds every row.
    void halfReadWindowExportsWholeAfterARestart()
    {
        const QString documents = UseDocumentsFolder();
        QVERIFY(!documents.isEmpty());
        int all = 0;
        TGridForm* f = HalfReadCustomersAfterARestart(all);
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        FDialogs->ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            // the text files with separators (CSV), clicked
            return ExportAsCsv(d, documents + QStringLiteral("customers.csv"), TCsvChoice::ClickAscii);
        });
        QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(ErrorWindowsShown(), 0);
        QFile file(documents + QStringLiteral("customers.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
        QVERIFY2(lines.size() == all || lines.size() == all + 1, qPrintable(QString::number(lines.size()))); // the captions maybe
        QVERIFY(text.contains(QStringLiteral("Клиент 100")));
    }

    // A window half read while the server restarted and a row it had read changed meanwhile: the
    // first read says the rows changed, and so does every later one, Ctrl+End and Ctrl+E alike,
    // until the user refreshes: never an end of rows at the rows read so far, never a short file.
    void halfReadWindowWithChangedRowsSaysSoAtEveryRead_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("Ctrl+End twice") << "Ctrl+End" << "Ctrl+End";
        QTest::newRow("Ctrl+End, then Ctrl+E") << "Ctrl+End" << "Ctrl+E";
        QTest::newRow("Ctrl+E, then Ctrl+End") << "Ctrl+E" << "Ctrl+End";
    }
    void halfReadWindowWithChangedRowsSaysSoAtEveryRead()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        const QString documents = UseDocumentsFolder();
        QVERIFY(!documents.isEmpty());
        int all = 0;
        TGridForm* f = HalfReadCustomersAfterARestart(all);
        QVERIFY(f);
        QString why;
        Exec(QStringLiteral("UPDATE CUSTOMERS SET CITY = 'Омск' WHERE NAME = (SELECT MIN(NAME) FROM CUSTOMERS)"), why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        const int read = grid->model()->rowCount();
        // Ctrl+End: the error window; Ctrl+E: the export wizard, whose "Готово" meets the rows that
        // cannot be read: "Ошибка экспорта данных" with the reason.
        auto press = [&](const QString& AKey, QStringList& texts) {
            grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
            if (AKey == QLatin1String("Ctrl+End")) {
                ExpectOneErrorWindow(texts);
                QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
                Settle();
                return;
            }
            FDialogs->ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
                return ExportAsCsv(d, documents + QStringLiteral("customers.csv"), TCsvChoice::ClickAscii);
            });
            // The export's "Готово" meets the rows that cannot be read: "Ошибка экспорта данных"
            // with the reason.
            FDialogs->ExpectModal(QStringLiteral("frmMessageForm"), [&texts](QDialog* d) {
                for (QLabel* l : d->findChildren<QLabel*>())
                    texts << l->text();
                for (QPlainTextEdit* e : d->findChildren<QPlainTextEdit*>())
                    texts << e->toPlainText();
                for (QTextEdit* e : d->findChildren<QTextEdit*>())
                    texts << e->toPlainText();
                texts << d->windowTitle();
                return int(mrOk);
            });
            QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
            Settle();
        };
        for (const QString& key : {first, second}) {
            QStringList texts;
            press(key, texts);
            FDialogs->VerifyAllUsed();
            const QString told = texts.join(QLatin1Char('\n'));
            QVERIFY2(told.contains(QStringLiteral("строки изменились")), qPrintable(told));
            // The export's box shows the reason as words, never with the "~" that mark it inside
            // the program.
            if (key == QLatin1String("Ctrl+E"))
                QVERIFY2(!told.contains(QLatin1Char('~')), qPrintable(told));
        }
        const int errorWindows = int(first == QLatin1String("Ctrl+End")) + int(second == QLatin1String("Ctrl+End"));
        QCOMPARE(ErrorWindowsShown(), errorWindows);
        QVERIFY(grid->model()->rowCount() < all);
        QVERIFY(grid->model()->rowCount() >= read);
        QVERIFY(!QFile::exists(documents + QStringLiteral("customers.csv")));
        // The user's refresh reads them anew, every row.
        QToolButton* refresh = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Обновить"));
        QVERIFY(refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
        Settle();
        grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        Settle();
        QCOMPARE(grid->model()->rowCount(), all);
        QCOMPARE(ErrorWindowsShown(), errorWindows);
    }

    // The server stops while the user types an order's line: OK tells the lost connection in the
    // program's words and keeps what was typed; once the server is back the same OK saves the line,
    // and the lines show it.
    void lineEditSurvivesAServerRestart()
    {
        FForm = Start();
        QVERIFY(FForm);
        TMasterDetailForm* f = OpenOrderTwo();
        QVERIFY(f);
        TKvDBWeelGrid* lines = FocusGrid(KvChild<TKvDBGrid>(f, "DetailDataView"));
        const int folder = RowShowing(lines, QStringLiteral("Товар"), QStringLiteral("Папка-регистратор 75 мм"));
        QVERIFY(folder >= 0);
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->visualRect(lines->model()->index(folder, 1)).center());
        Settle();
        bool keptWhileDown = false;
        int secondOk = mrNone;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            if (!TypeInto(d, "QUANTITY", QStringLiteral("45")) || !KillServer())
                return int(mrAbort);
            ExpectLostConnection();
            const int first = ClickOk(d);
            keptWhileDown = first == mrNone && FieldEdit(d, "QUANTITY") && FieldEdit(d, "QUANTITY")->text() == QStringLiteral("45");
            if (!ResumeServer())
                return int(mrAbort);
            secondOk = ClickOk(d);
            return secondOk;
        });
        QTest::keyClick(lines, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY2(keptWhileDown, "the dialog stays with the typed quantity while the server is away");
        QCOMPARE(secondOk, int(mrOk));
        QCOMPARE(Rows(QStringLiteral("SELECT QUANTITY FROM ORDER_LINES WHERE ID = 3")), QStringList{QStringLiteral("45")});
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid, QStringLiteral("Количество"), QStringLiteral("45")));
    }

    // An orders window left open while the server restarted: the lines' refresh shows the lines,
    // and the orders' refresh the orders with their lines.
    void linesRefreshAfterARestart()
    {
        FForm = Start();
        QVERIFY(FForm);
        TMasterDetailForm* f = OpenOrderTwo();
        QVERIFY(f);
        QCOMPARE(KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid->model()->rowCount(), 3);
        QVERIFY(KillServer());
        QVERIFY(ResumeServer());
        // Another order and back: the lines are read anew each time.
        TKvDBWeelGrid* master = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        for (const QString& num : {QStringLiteral("З-0001"), QStringLiteral("З-0002")}) {
            const int row = RowShowing(master, QStringLiteral("Номер"), num);
            QVERIFY(row >= 0);
            QTest::mouseClick(master->viewport(), Qt::LeftButton, {}, master->visualRect(master->model()->index(row, 1)).center());
            Settle();
        }
        QCOMPARE(KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid->model()->rowCount(), 3);
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid, QStringLiteral("Товар"), QStringLiteral("Папка-регистратор 75 мм")));

        QVERIFY(KillServer());
        QVERIFY(ResumeServer());
        QToolButton* refreshOrders = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Обновить"));
        QVERIFY(refreshOrders);
        QTest::mouseClick(refreshOrders, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Номер"), QStringLiteral("З-0002")));
        QVERIFY(KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid->model()->rowCount() > 0);
    }

    // A template report of a window left open while the server restarted has the window's rows.
    void reportAfterARestart()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenLargeOrders();
        QVERIFY(f);
        QVERIFY(KillServer());
        QVERIFY(ResumeServer());
        TTestShell shell;
        ClickHtml(f);
        QFile file(ConfigFolder() + QStringLiteral("local/orders.htm"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY2(html.contains(QStringLiteral("<td>Школа № 17</td>")) && html.contains(QStringLiteral("0003"))
                     && !html.contains(QStringLiteral("[MainQuery.")),
                 qPrintable(html.left(2000)));
    }

    // A template report of the large orders' window whose sources are queries of the server: two
    // sources, and a master with its detail, in each kind of text report; the output holds every
    // row.
    void reportOfTwoSourcesAndADetail_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("detail");
        const std::pair<const char*, TTypeReport> kinds[] = {{"HTML", trHTML}, {"TXT", trTXT}, {"RTF", trRTF}};
        for (const auto& [name, type] : kinds) {
            QTest::addRow("%s, two sources", name) << int(type) << QString::fromLatin1(name).toLower() << false;
            QTest::addRow("%s, master and detail", name) << int(type) << QString::fromLatin1(name).toLower() << true;
        }
    }
    void reportOfTwoSourcesAndADetail()
    {
        QFETCH(int, type);
        QFETCH(QString, ext);
        QFETCH(bool, detail);
        // The report of the large orders' button "HTML", set up anew.
        const QString window = ConfigFolder() + QStringLiteral("parameters/big_orders.ini");
        TTwoSourceReport report;
        report.Master = QStringLiteral("Cust");
        report.Second = QStringLiteral("Ord");
        // The customers that have orders (an empty detail would still give its section once).
        report.MasterSql = QStringLiteral("SELECT ID FROM CUSTOMERS WHERE ID IN (SELECT CUSTOMER_ID FROM ORDERS) ORDER BY ID");
        report.SecondSql = QStringLiteral("SELECT ID FROM ORDERS ORDER BY ID");
        report.DetailSql = QStringLiteral("SELECT ID FROM ORDERS WHERE CUSTOMER_ID = %1 ORDER BY ID");
        report.Database = QStringLiteral("ORDERS");
        report.Detail = detail;
        const QString body = report.Template();
        const QString tpl = ConfigFolder() + QStringLiteral("summary.") + ext;
        {
            QFile f(tpl);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(TCp1251::Encode(type == trRTF ? QStringLiteral("{\\rtf1 ") + body + QStringLiteral("}") : body));
        }
        const QString out = ConfigFolder() + QStringLiteral("summary-out.") + ext;
        {
            TKvBaseExport r;
            r.SetTypeReport(TTypeReport(type));
            r.SetFileName(tpl);
            r.SetOutPath(out);
            report.AddSources(r);
            r.SaveToFile(window, QStringLiteral("BUTTON_ID50"));
        }
        const QString expected = report.Expected([this](const QString& ASql) { return Rows(ASql); });
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenLargeOrders();
        QVERIFY(f);
        TTestShell shell;
        ClickHtml(f);
        QCOMPARE(shell.Calls, QStringList{QStringLiteral("document: ") + out});
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = TCp1251::Decode(file.readAll());
        QVERIFY2(text.contains(expected), qPrintable(text.left(2000) + QStringLiteral("\n") + expected));
    }

    // The large orders filtered by a date typed in the user filter: the server compares it as a
    // date (PostgreSQL refuses a text of the form "11.02.2025" for one).
    void userFilterByDateOfAQuery()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenLargeOrders();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QCOMPARE(grid->model()->rowCount(), 3);
        FDialogs->ExpectModal(QStringLiteral("frmKvMetaFilter"), [](QDialog* d) {
            return FilterBy(d, QStringLiteral("Дата"), QStringLiteral("11.02.2025"));
        });
        QTest::keyClick(grid, Qt::Key_L, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        QCOMPARE(grid->model()->rowCount(), 1);
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Номер"), QStringLiteral("З-0002")));
    }

    // A button that runs a stored procedure works in a window left open while the server restarted.
    void procedureAfterARestart()
    {
        QString why;
        if (Postgres())
            Exec(QStringLiteral("CREATE PROCEDURE MOVE_CUSTOMER (AID INTEGER) LANGUAGE SQL AS "
                                "$$ UPDATE CUSTOMERS SET CITY = 'Ржев' WHERE ID = AID $$"),
                 why);
        else
            Exec(QStringLiteral("CREATE PROCEDURE MOVE_CUSTOMER (AID INTEGER) AS BEGIN "
                                "UPDATE CUSTOMERS SET CITY = 'Ржев' WHERE ID = :AID; END"),
                 why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        {
            TKvIniFile ini(ConfigFolder() + QStringLiteral("parameters/customers.ini"));
            const int n = ini.ReadInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), 0);
            ini.WriteInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), n + 1);
            const QString b = QStringLiteral("BUTTONS_%1").arg(n);
            ini.WriteString(b, QStringLiteral("Caption"), QStringLiteral("В Ржев"));
            ini.WriteString(b, QStringLiteral("PicName"), QString());
            ini.WriteString(b, QStringLiteral("HotKey"), QString());
            ini.WriteString(b, QStringLiteral("ProcName"), QStringLiteral("Inner.RunStoredProc"));
            ini.WriteString(b, QStringLiteral("Type"), QString());
            ini.WriteInteger(b, QStringLiteral("Code"), 40);
            ini.WriteInteger(b, QStringLiteral("Description_Lines"), 0);
            const QString s = QStringLiteral("BUTTON_ID40");
            ini.WriteString(s, QStringLiteral("STORED_PROC_NAME"), QStringLiteral("MOVE_CUSTOMER"));
            ini.WriteString(s, QStringLiteral("STORED_PROC_ADO_BDE"), QStringLiteral("bde"));
            ini.WriteString(s, QStringLiteral("STORED_PROC_DATABASE"), QStringLiteral("ORDERS"));
            ini.WriteString(s, QStringLiteral("STORED_PROC_SCRIPTBEGIN"),
                            Postgres() ? QStringLiteral("CALL") : QStringLiteral("EXECUTE PROCEDURE"));
            ini.WriteInteger(s, QStringLiteral("STORED_PROC_PARAMETERS_Lines"), 1);
            ini.WriteString(s, QStringLiteral("STORED_PROC_PARAMETERS_Line_0"), QStringLiteral("[ID]"));
            ini.UpdateFile();
            // The manager's role has the button.
            const QString name = QStringLiteral("servers_roles");
            {
                QSqlDatabase roles = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                roles.setDatabaseName(ConfigFolder() + QStringLiteral("roles.mdb"));
                QVERIFY(roles.open());
                QSqlQuery q(roles);
                QVERIFY(q.exec(QStringLiteral("INSERT INTO MATCH_BUTTONS (CODE_ROLES_DICT, ITEM_CODE, BUTTON_CODE) "
                                              "VALUES (1, 1, 40)")));
            }
            QSqlDatabase::removeDatabase(name);
        }
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        grid->setCurrentIndex(grid->model()->index(RowShowing(grid, QStringLiteral("Клиент"), QStringLiteral("Школа № 17")), 1));
        QVERIFY(KillServer());
        QVERIFY(ResumeServer());
        QToolButton* button = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("В Ржев"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(Rows(QStringLiteral("SELECT CITY FROM CUSTOMERS WHERE ID = 5")), QStringList{QStringLiteral("Ржев")});
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Город"), QStringLiteral("Ржев")));
    }

    // The audit log database on the server (Firebird: the only server the log database has): an
    // edit made after the server restarted goes into it with the one before, nothing lost, also
    // when the history window was open while the server restarted.
    void auditLogAfterARestart()
    {
        if (Postgres())
            QSKIP("the log database is kept in MS Access or on Firebird");
        {
            QFile script(QStringLiteral(KV_COMMON_SQL_DIR "/firebird-log.sql"));
            QVERIFY(script.open(QIODevice::ReadOnly));
            for (const QString& sql : KvSplitFbScript(QString::fromUtf8(script.readAll()))) {
                QString why;
                Exec(sql, why);
                QVERIFY2(why.isEmpty(), qPrintable(why));
            }
            const TFbConnectParams p = FFbDb->Params();
            TKvIniFile aliases(ConfigFolder() + QStringLiteral("aliases.ini"));
            const QString s = QStringLiteral("ALIASES_INFO");
            const int n = aliases.ReadInteger(s, QStringLiteral("CONNECTION_COUNT"), 0);
            const QString i = QString::number(n);
            aliases.WriteInteger(s, QStringLiteral("CONNECTION_COUNT"), n + 1);
            aliases.WriteString(s, QStringLiteral("ALIAS_") + i, QStringLiteral("LOG"));
            aliases.WriteString(s, QStringLiteral("LOGIN_") + i, p.User);
            aliases.WriteString(s, QStringLiteral("PASSWORD_") + i, KvEncoding::Encode(p.Password));
            aliases.WriteString(s, QStringLiteral("TYPE_") + i, QStringLiteral("IBX"));
            aliases.WriteString(s, QStringLiteral("PARAM_") + i, p.Database);
            aliases.WriteString(s, QStringLiteral("CHARSET_") + i, QStringLiteral("WIN1251"));
            aliases.WriteString(s, QStringLiteral("SQLDIALECT_") + i, QStringLiteral("Firebird 3.0"));
            aliases.WriteBool(s, QStringLiteral("ACTIVE_") + i, false);
            aliases.UpdateFile();
            TKvIniFile remote(ConfigFolder() + QStringLiteral("remote.ini"));
            remote.WriteString(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("SPY_LOG_DB_PLUGIN"),
                               QStringLiteral("Firebird"));
            remote.WriteString(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("SPY_LOG_DB_ALIAS"),
                               QStringLiteral("LOG"));
            remote.UpdateFile();
        }
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        QToolButton* history = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("История изменений"));
        QVERIFY(history);
        const QString name = QStringLiteral("Школа № 17");
        QVERIFY(EditCity(f, name, QStringLiteral("Торжок")));
        int events = 0;
        ExpectHistoryLoad(events);
        QTest::mouseClick(history, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(events, 1);

        QVERIFY(KillServer());
        QVERIFY(ResumeServer());
        QVERIFY(EditCity(f, name, QStringLiteral("Ржев")));
        ExpectHistoryLoad(events, true);
        QTest::mouseClick(history, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(events, 2);
        QCOMPARE(Rows(QStringLiteral("SELECT F.OLDVALUE || '>' || F.NEWVALUE FROM ULVO_HISTORY H JOIN ULVO_FIELDVALUES F "
                                     "ON F.CODE_HISTORY = H.CODE WHERE H.CODEWINDOW = 1 AND F.FIELDNAME = 'CITY' "
                                     "ORDER BY H.CODE")),
                 (QStringList{QStringLiteral("Тверь>Торжок"), QStringLiteral("Торжок>Ржев")}));
    }
    // The users' messages kept on the server (the demo's store moved there): a message sent after
    // the server restarted is kept, and one another workstation wrote after a restart shows in
    // the panel's list on its refresh, without an error and without the program restarted.
    void messagesAfterARestart()
    {
        MoveMessagesToTheServer();
        if (QTest::currentTestFailed())
            return;
        FForm = Start();
        QVERIFY(FForm);
        FForm->SetShowInfoPanel(true);
        TKvEnvironmentPanel* panel = FForm->EnvPanel();
        QVERIFY(panel && KvChild<QToolButton>(panel, "btnSend") && KvChild<QToolButton>(panel, "btnRefresh"));
        QTest::mouseClick(KvChild<QToolButton>(panel, "btnRefresh"), Qt::LeftButton);
        Settle();

        QVERIFY(KillServer());
        QVERIFY(ResumeServer());
        const QString sent = QStringLiteral("Проверьте заказ З-0009");
        ExpectMessageTo(*FDialogs, QStringLiteral("viewer"), sent);
        QTest::mouseClick(KvChild<QToolButton>(panel, "btnSend"), Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(Rows(QStringLiteral("SELECT AIM FROM ULVO_MESSAGE WHERE SENDERNAME = 'manager' AND ATEXT LIKE '%1%'").arg(sent)),
                 QStringList{QStringLiteral("viewer")});

        QVERIFY(KillServer());
        QVERIFY(ResumeServer());
        const QString received = QStringLiteral("Заказ З-0010 отгружен");
        QString why;
        Exec(QStringLiteral("INSERT INTO ULVO_MESSAGE (CODE_IMPORTANCE, CODE_AIMTYPE, CODE_MESSAGETYPE, ATEXT, SENDERNAME, "
                            "COMPUTER, AIM) VALUES (3, 1, 1, '%1', 'viewer', 'WS-02', 'manager')")
                 .arg(received),
             why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QTest::mouseClick(KvChild<QToolButton>(panel, "btnRefresh"), Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QListWidgetItem* shown = nullptr;
        const auto* messages = KvChild<QListWidget>(panel, "Messages");
        for (int i = 0; i < messages->count(); ++i)
            if (messages->item(i)->text().contains(received))
                shown = messages->item(i);
        QVERIFY2(shown, "the message is in the panel's list");
    }

    // A message store the server cannot reach any more is told in the status line in words,
    // without the markers of its reason and without the server's English; it goes once the
    // server answers again.
    void messagesUnreachableToldInWords()
    {
        MoveMessagesToTheServer();
        if (QTest::currentTestFailed())
            return;
        {
            TKvIniFile remote(ConfigFolder() + QStringLiteral("remote.ini"));
            remote.WriteInteger(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("MESSAGE_PERIOD"), 1);
            remote.UpdateFile();
        }
        FForm = Start();
        QVERIFY(FForm);
        // The window the start opened has read the rows its grids show: the server's stop meets
        // the message store alone (a grid still reading would tell the lost connection itself).
        auto reading = [this] {
            for (QTableView* view : FForm->findChildren<QTableView*>()) {
                QAbstractItemModel* model = view->model();
                if (!view->isVisible() || !model || !model->canFetchMore(QModelIndex()))
                    continue;
                const int last = model->rowCount() - 1;
                if (last < 0 || view->viewport()->rect().intersects(view->visualRect(model->index(last, 0))))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(!reading());
        QVERIFY(KillServer());
        const QString unreachable = QStringLiteral("Внутренние сообщения недоступны");
        QTRY_VERIFY_WITH_TIMEOUT(FForm->statusBar()->currentMessage().startsWith(unreachable), 120000);
        // The poll reads on a connection of its own: the first poll after the stop finds it lost,
        // later ones cannot connect again; either is told in words.
        const QString told = FForm->statusBar()->currentMessage();
        QVERIFY2(told == QStringLiteral("Внутренние сообщения недоступны: Соединение с базой данных потеряно") ||
                     QRegularExpression(QStringLiteral("^Внутренние сообщения недоступны: Не удалось подключиться к "
                                                       "базе данных '[^'~]*'(: [^~A-Za-z]+)?$"))
                         .match(told)
                         .hasMatch(),
                 qPrintable(told));
        QVERIFY(ResumeServer());
        QTRY_VERIFY_WITH_TIMEOUT(!FForm->statusBar()->currentMessage().startsWith(unreachable), 120000);
        FDialogs->VerifyAllUsed();
    }

    void refreshWhileTheServerIsAway_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("gridCommand");
        QTest::addColumn<bool>("restore");
        const QString customers = QStringLiteral("Клиенты"), prices = QStringLiteral("Прайс-лист");
        QTest::newRow("the connection left lost") << customers << false << false;
        QTest::newRow("the connection restored") << customers << false << true;
        // A window over a query closes its rows to read them anew: the next refresh opens them.
        QTest::newRow("a query, its button") << prices << false << false;
        QTest::newRow("a query, the grid's refresh") << prices << true << false;
        QTest::newRow("a query with named filters, the grid's refresh") << customers << true << true;
    }

    // A refresh of an open window while the server is away: one failure, one error window, in
    // the same words on every server, also when the program tries to restore the connection;
    // the window's next refresh after the server is back shows the rows, whichever kind of window
    // and whether its button reloads the window or refreshes the grid (Component.RunRefresh).
    void refreshWhileTheServerIsAway()
    {
        QFETCH(QString, window);
        QFETCH(bool, gridCommand);
        QFETCH(bool, restore);
        {
            TKvIniFile remote(ConfigFolder() + QStringLiteral("remote.ini"));
            remote.WriteBool(QStringLiteral("AUTHORIZATION_PROGRAMM_CONFIG"), QStringLiteral("RESTORE_CONNECTIONS"), restore);
            remote.UpdateFile();
        }
        if (gridCommand) {
            TKvIniFile parameters(ConfigFolder() + QStringLiteral("parameters/")
                                  + (window == QStringLiteral("Клиенты") ? QStringLiteral("customers.ini") : QStringLiteral("prices.ini")));
            bool changed = false;
            for (const QString& section : parameters.ReadSections())
                if (section.startsWith(QLatin1String("BUTTONS_"))
                    && parameters.ReadString(section, QStringLiteral("Caption"), QString()) == QStringLiteral("Обновить")) {
                    parameters.WriteString(section, QStringLiteral("ProcName"), QStringLiteral("Component.RunRefresh"));
                    changed = true;
                }
            QVERIFY(changed);
            parameters.UpdateFile();
        }
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), window));
        QVERIFY(f);
        const int all = KvChild<TKvDBGrid>(f, "Component")->DBGrid->model()->rowCount();
        QVERIFY(all > 0);
        QToolButton* button = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Обновить"));
        QVERIFY(button);
        const auto refresh = [&] {
            button = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Обновить"));
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            Settle();
        };
        QVERIFY(KillServer());
        QStringList texts;
        QString details;
        bool detailsWhole = false;
        FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&](QDialog* d) {
            auto* reason = d->findChild<QLabel*>(QStringLiteral("lblReason"));
            texts << (reason && !reason->isHidden() ? reason->text() : QString()) << KvErrorWindowText(d);
            d->show();
            if (!QTest::qWaitForWindowExposed(d))
                return int(mrOk);
            QTest::mouseClick(KvChild<QPushButton>(d, "btnShowDetails"), Qt::LeftButton);
            QCoreApplication::processEvents();
            auto* memo = KvChild<QPlainTextEdit>(d, "Memo1");
            details = memo->toPlainText();
            detailsWhole = memo->isVisible() && memo->verticalScrollBar()->maximum() == 0
                           && memo->geometry().bottom() < KvChild<QWidget>(d, "pnlButtons")->y();
            return int(mrOk);
        });
        refresh();
        QCOMPARE(ErrorWindowsShown(), 1);
        QCOMPARE(texts.value(0), QStringLiteral("Соединение с базой данных потеряно"));
        // The details tell the failed restore as a sentence of its own line, and show whole.
        QVERIFY2(detailsWhole, qPrintable(details));
        if (restore)
            QVERIFY2(details.contains(QStringLiteral("\nВосстановить соединение с базой данных"))
                         && !details.contains(QStringLiteral("восстановить соединение")),
                     qPrintable(details));
        QVERIFY(ResumeServer());
        refresh();
        FDialogs->VerifyAllUsed();
        QCOMPARE(ErrorWindowsShown(), 1);
        TKvDBWeelGrid* grid = KvChild<TKvDBGrid>(f, "Component")->DBGrid;
        QCOMPARE(grid->model()->rowCount(), all);
    }

    // A library procedure run by a window's button while the server is away: the window's refresh
    // after it fails, and the user is told once, in the program's words with the lost connection
    // under them; once the server is back, the window's "Обновить" shows the rows. Every kind of
    // data window the manager opens; the button is one of the window's own, given the procedure.
    void refreshAfterALibraryProcedureWhileTheServerIsAway_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("button");
        QTest::newRow("grid") << QStringLiteral("Справочники") << QStringLiteral("Клиенты") << QStringLiteral("customers.ini")
                              << QStringLiteral("Экспорт");
        QTest::newRow("master-detail") << QStringLiteral("Документы") << QStringLiteral("Заказы") << QStringLiteral("orders.ini")
                                       << QStringLiteral("Экспорт");
        QTest::newRow("chart") << QStringLiteral("Анализ") << QStringLiteral("Продажи по датам") << QStringLiteral("sales_chart.ini")
                               << QStringLiteral("Легенда");
        QTest::newRow("cube") << QStringLiteral("Анализ") << QStringLiteral("Куб продаж") << QStringLiteral("sales_cube.ini")
                              << QStringLiteral("Экспорт в HTML");
    }
    void refreshAfterALibraryProcedureWhileTheServerIsAway()
    {
        QFETCH(QString, group);
        QFETCH(QString, item);
        QFETCH(QString, file);
        QFETCH(QString, button);
        {
            TKvIniFile parameters(ConfigFolder() + QStringLiteral("parameters/") + file);
            bool changed = false;
            for (const QString& section : parameters.ReadSections())
                if (section.startsWith(QLatin1String("BUTTONS_"))
                    && parameters.ReadString(section, QStringLiteral("Caption"), QString()) == button) {
                    parameters.WriteString(section, QStringLiteral("ProcName"), QStringLiteral("testproc.Collect"));
                    changed = true;
                }
            QVERIFY(changed);
            parameters.UpdateFile();
        }
        FForm = Start();
        QVERIFY(FForm);
        auto* window = qobject_cast<TKvDataWindow*>(ChooseFromMenu(group, item));
        QVERIFY(window);
        TKvContainer* component = WindowComponent(window);
        const auto rows = [window] { return RowsShown(window); };
        QTRY_VERIFY(rows() > 0);
        const int shown = rows();
        QVERIFY(KillServer());
        QStringList texts;
        QStringList headlines;
        FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&](QDialog* d) {
            headlines << KvErrorWindowShows(d);
            return int(mrOk);
        });
        QVERIFY(PressCommand(component, button));
        Settle();
        QCOMPARE(ErrorWindowsShown(), 1);
        QVERIFY2(!window->property("ProcResult").toString().isEmpty(), "the procedure ran");
        QCOMPARE(headlines.size(), 1);
        QCOMPARE(headlines.first(), QStringLiteral("Ошибка при инициализации источника данных.\nСоединение с базой данных потеряно"));
        QVERIFY(ResumeServer());
        QVERIFY(PressCommand(component, QStringLiteral("Обновить")));
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(ErrorWindowsShown(), 1);
        QTRY_COMPARE(rows(), shown);
    }

    // The showcase on the test's own Firebird server in place of the demo, the administrator
    // logged in; the lines' timer stopped, as the test presses "Обновить" itself. Its window
    // file AFile's "Обновить" gets the procedure AProcedure when one is given.
    TMainForm* StartShowcase(const QString& AFile = QString(), const QString& AProcedure = QString())
    {
        DropOwnDatabase();
        const TFbConnectParams params = FFb.Params(QStringLiteral("showcase%1.fdb").arg(++FDatabaseNo));
        FFolders->SetEnv("KV_SHOWCASE_FIREBIRD", params.Database);
        QString error;
        const QString copy = KvBuildShowcaseCopy(*FFolders, kSource, &error);
        if (copy.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return nullptr;
        }
        FFbDb = std::make_unique<TFbConnection>(params);
        const QString parameters = copy + QStringLiteral("/config/parameters/");
        KvStopButtonTimers(parameters + QStringLiteral("orders_choose.ini"));
        if (!AFile.isEmpty() && !KvSetRefreshProcedure(parameters + AFile, AProcedure))
            return nullptr;
        ExpectLogin(*FDialogs, QStringLiteral("administrator"), QStringLiteral("admin"));
        return KvStartPlatformShown();
    }

    // The grid a window's "Обновить" reads: the master's, or with ALines the lines' of the
    // order З-0010, which the master stands on.
    TKvDBGrid* ReadGrid(TKvWindow* AWindow, bool ALines)
    {
        auto* master = KvChild<TKvDBGrid>(AWindow, "Component");
        auto* detail = AWindow->findChild<TKvDBGrid*>(QStringLiteral("DetailDataView"));
        if (!detail)
            return ALines ? nullptr : master;
        TKvDBWeelGrid* grid = FocusGrid(master);
        const int row = RowShowing(grid, QStringLiteral("Номер"), QStringLiteral("З-0010"));
        if (row < 0)
            return nullptr;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 1)).center());
        Settle();
        return ALines ? detail : master;
    }

    static QStringList Column(TKvDBGrid* APanel, const QString& ACaption)
    {
        QStringList texts;
        TKvDBWeelGrid* grid = APanel->DBGrid;
        const int col = GridColumn(grid, ACaption);
        QAbstractItemModel* m = grid->model();
        while (m->canFetchMore(QModelIndex()))
            m->fetchMore(QModelIndex());
        for (int r = 0; col >= 0 && r < m->rowCount(); ++r)
            texts << m->index(r, col).data().toString();
        return texts;
    }

    void showcaseRefreshOnTheServer_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("shown");
        const QString books = QStringLiteral("Справочники"), documents = QStringLiteral("Документы");
        const QString prices = QStringLiteral("Прайс-лист"), orders = QStringLiteral("Заказы с выбором клиента");
        const QString price = QStringLiteral("UPDATE PRICES SET PRICE = 888.88 WHERE ID = 1");
        const QString priceColumn = QStringLiteral("Цена, руб."), newPrice = QStringLiteral("888,88");
        QTest::newRow("a table: a price") << books << prices << QString() << QString() << false << price << priceColumn << newPrice;
        QTest::newRow("master-detail: the lines, the master's refresh")
            << documents << orders << QString() << QString() << true
            << QStringLiteral("UPDATE ORDER_LINES SET QUANTITY = 77 WHERE ID = 18") << QStringLiteral("Количество")
            << QStringLiteral("77");
    }

    // The showcase on the server: a value changed from outside shows after F5 in the window,
    // whatever kind of window it is; while the server is away F5 tells the lost connection in
    // the program's words and the window keeps its rows, and once the server is back the same
    // key reads them again.
    void showcaseRefreshOnTheServer()
    {
        QFETCH(QString, group);
        QFETCH(QString, item);
        QFETCH(QString, file);
        QFETCH(QString, procedure);
        QFETCH(bool, lines);
        QFETCH(QString, sql);
        QFETCH(QString, column);
        QFETCH(QString, shown);
        if (Postgres())
            QSKIP("the showcase's server is Firebird");
        FForm = StartShowcase(file, procedure);
        QVERIFY(FForm);
        TKvWindow* w = ChooseFromMenu(group, item);
        QVERIFY(w);
        TKvDBGrid* read = ReadGrid(w, lines);
        QVERIFY(read);
        const QStringList before = Column(read, column);
        QVERIFY(!before.isEmpty());
        const auto refresh = [&] {
            QTest::keyClick(FocusGrid(KvChild<TKvDBGrid>(w, "Component")), Qt::Key_F5);
            Settle();
        };
        QVERIFY(KillServer());
        ExpectLostConnection();
        refresh();
        FDialogs->VerifyAllUsed();
        QCOMPARE(ErrorWindowsShown(), 1);
        QCOMPARE(Column(read, column), before);
        QVERIFY(ResumeServer());
        QString why;
        Exec(sql, why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY(!Column(read, column).contains(shown));
        refresh();
        FDialogs->VerifyAllUsed();
        QCOMPARE(ErrorWindowsShown(), 1);
        QVERIFY2(Column(read, column).contains(shown), qPrintable(Column(read, column).join(QLatin1Char('|'))));
        QVERIFY(PaintedInGrid(read->DBGrid, column, shown));
    }

    void startWhileTheServerIsDown_data()
    {
        QTest::addColumn<bool>("messages");
        QTest::addColumn<bool>("wrongPath");
        QTest::newRow("the data's alias") << false << false;
        QTest::newRow("the data's and the messages' aliases") << true << false;
        // The server answers; the database it is asked for is not there (a path from Windows).
        QTest::newRow("a database that is not on the server") << false << true;
    }

    // The program started while the server is down: the failed connection is told in an error
    // window of its own, with the database's name and the reason in words, and the start goes on;
    // where the message store is on the same server, its connection is told in a second window,
    // which says that the messages are not available. A server that answers but has no such
    // database is not said to be away.
    void startWhileTheServerIsDown()
    {
        QFETCH(bool, messages);
        QFETCH(bool, wrongPath);
        if (messages)
            MoveMessagesToTheServer();
        if (wrongPath)
            NameAMissingDatabase();
        else
            QVERIFY(KillServer());
        QStringList texts;
        ExpectLogin(*FDialogs, QStringLiteral("manager"), QStringLiteral("manager"));
        ExpectOneErrorWindow(texts);
        QStringList second;
        if (messages)
            ExpectOneErrorWindow(second);
        FForm = KvStartPlatformShown();
        Settle();
        QVERIFY(FForm);
        QCOMPARE(ErrorWindowsShown(), messages ? 2 : 1);
        QVERIFY2(texts.value(0).startsWith(QStringLiteral("Не удалось подключиться к базе данных")), qPrintable(texts.value(0)));
        const QString noServer = QStringLiteral("сервер базы данных не отвечает");
        if (wrongPath) {
            QVERIFY2(texts.value(1).contains(QStringLiteral("база данных не найдена на сервере"))
                         && !texts.value(1).contains(noServer),
                     qPrintable(texts.value(1)));
        } else {
            QVERIFY2(texts.value(1).contains(noServer), qPrintable(texts.value(1)));
        }
        QVERIFY2(!texts.value(1).contains(QStringLiteral("Внутренние сообщения недоступны")), qPrintable(texts.value(1)));
        if (messages) {
            QVERIFY2(second.value(1).contains(QStringLiteral("Внутренние сообщения недоступны")), qPrintable(second.join('\n')));
            QVERIFY2(second.value(1).contains(noServer), qPrintable(second.join('\n')));
        }
        FDialogs->VerifyAllUsed();
    }

    // A window opened while the server is down: its two data sources meet the same failure, told
    // in one error window.
    void openWhileTheServerIsDown()
    {
        FForm = Start();
        QVERIFY(FForm);
        // The orders window the start opened is closed, to be opened again by the user.
        for (TKvWindow* w : FForm->MdiChildren())
            if (qobject_cast<TMasterDetailForm*>(w))
                w->close();
        Settle();
        QVERIFY(KillServer());
        QStringList texts;
        ExpectOneErrorWindow(texts);
        ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы"));
        QCOMPARE(ErrorWindowsShown(), 1);
        QCOMPARE(texts.value(0), QStringLiteral("Соединение с базой данных потеряно"));
        FDialogs->VerifyAllUsed();
    }
};

KV_TEST_MAIN_IN_PARTS(TestServers)

#include "tst_servers.moc"
