// The demo on the database servers, as a team that moved its data there uses it: the windows
// open over the data on PostgreSQL (through unixODBC) as on Firebird, and a server that stops
// and starts again under an edit, a refresh or an idle window costs the user nothing typed and
// needs no window reopened. Each back end runs on a server of the test's own, which the test
// stops at once (tests/firebird/server.sh and tests/postgresql/server.sh "kill" and "resume").
#include "DemoCopy.h"
#include "DialogKeys.h"
#include "RuntimeStart.h"
#include "WindowFixture.h"

#include "PgTestDatabase.h"
#include "SqlTestBackends.h"
#include "Common/UlvoLogin.h"
#include "Platform/GridForm.h"
#include "Platform/KvPlatformSecurity.h"
#include "Platform/MasterDetailForm.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/core/Application.h"
#include "framework/db/bde/Session.h"
#include "framework/db/firebird/FbConnection.h"
#include "framework/testsupport/ScreenShots.h"
#include "reports/KvDBGrid.h"
#include "reports/export/KvExportWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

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
            auto* label = d->findChild<QLabel*>(QStringLiteral("Label1"));
            const QString text = label ? label->text() : QString();
            static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
            const bool ours = text.contains(QStringLiteral("Соединение с базой данных потеряно")) && !text.contains(latin);
            if (!ours)
                qWarning("error window: %s", qPrintable(text));
            return ours ? int(mrOk) : int(mrAbort);
        });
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

    void ExpectLogin(const QString& AUser, const QString& APassword)
    {
        FDialogs->ExpectModal(QStringLiteral("frmUlvoLogin"), [AUser, APassword](QDialog* d) {
            auto* dlg = static_cast<TfrmUlvoLogin*>(d);
            d->show();
            dlg->cbUser->lineEdit()->selectAll();
            QTest::keyClicks(dlg->cbUser, AUser);
            dlg->edtPassword->clear();
            QTest::keyClicks(dlg->edtPassword, APassword);
            QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
            d->hide();
            return dlg->result();
        });
    }

    TMainForm* Start()
    {
        ExpectLogin(QStringLiteral("manager"), QStringLiteral("manager"));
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

    static TKvDBWeelGrid* FocusGrid(TKvDBGrid* APanel)
    {
        TKvDBWeelGrid* grid = APanel->DBGrid;
        grid->window()->activateWindow();
        grid->setFocus();
        Settle();
        return grid;
    }

    static int Column(TKvDBWeelGrid* AGrid, const QString& ACaption)
    {
        QAbstractItemModel* m = AGrid->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == ACaption)
                return c;
        return -1;
    }

    static int RowShowing(TKvDBWeelGrid* AGrid, const QString& ACaption, const QString& AText)
    {
        const int col = Column(AGrid, ACaption);
        if (col < 0)
            return -1;
        QAbstractItemModel* m = AGrid->model();
        while (m->canFetchMore(QModelIndex()))
            m->fetchMore(QModelIndex());
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, col).data().toString() == AText)
                return r;
        return -1;
    }

    // True when the cell of column ACaption in the row showing AText is painted with text.
    static bool PaintedInGrid(TKvDBWeelGrid* AGrid, const QString& ACaption, const QString& AText)
    {
        const int row = RowShowing(AGrid, ACaption, AText);
        if (row < 0)
            return false;
        const QModelIndex index = AGrid->model()->index(row, Column(AGrid, ACaption));
        AGrid->scrollTo(index);
        Settle();
        QWidget* window = AGrid->window();
        const QImage shot = KvShots::Grab(window);
        const QRect cell = AGrid->visualRect(index).adjusted(3, 3, -3, -3);
        return KvShots::HasInk(shot, QRect(AGrid->viewport()->mapTo(window, cell.topLeft()), cell.size()));
    }

    static QToolButton* ToolButton(TKvDBGrid* APanel, const QString& ACaption)
    {
        for (int i = 0; i < APanel->Bill.Count(); ++i)
            if (APanel->Bill.Items(i)->Caption == ACaption && APanel->Bill.Items(i)->ToolButton)
                return APanel->Bill.Items(i)->ToolButton;
        return nullptr;
    }

    TGridForm* OpenCustomers()
    {
        return qobject_cast<TGridForm*>(ChooseFromMenu(QStringLiteral("Справочники"), QStringLiteral("Клиенты")));
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("Firebird") << QStringLiteral("Firebird");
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
        if (FFbDb) {
            try {
                TFbConnection c(FFbDb->Params());
                FFbDb.reset();
                c.Open();
                c.DropDatabase();
            } catch (...) {
            }
            FFbDb.reset();
        }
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
        TKvDBWeelGrid* grid = FocusGrid(customers->Component);
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Клиент"), QStringLiteral("Школа № 17")));
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Город"), QStringLiteral("Екатеринбург")));

        auto* orders = qobject_cast<TMasterDetailForm*>(ChooseFromMenu(QStringLiteral("Документы"), QStringLiteral("Заказы")));
        QVERIFY(orders);
        TKvDBWeelGrid* master = FocusGrid(orders->Component);
        const int row = RowShowing(master, QStringLiteral("Номер"), QStringLiteral("З-0002"));
        QVERIFY(row >= 0);
        QTest::mouseClick(master->viewport(), Qt::LeftButton, {}, master->visualRect(master->model()->index(row, 1)).center());
        Settle();
        TKvDBWeelGrid* lines = orders->DetailDataView->DBGrid;
        QCOMPARE(lines->model()->rowCount(), 3);
        QVERIFY(PaintedInGrid(lines, QStringLiteral("Товар"), QStringLiteral("Папка-регистратор 75 мм")));
        for (int c = 0; c < lines->model()->columnCount(); ++c) {
            const QString caption = lines->model()->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(lines->isColumnHidden(c) || caption != caption.toLower() || caption.isEmpty(),
                     qPrintable(QStringLiteral("a raw column shows: ") + caption));
        }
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
        TKvDBWeelGrid* grid = FocusGrid(f->Component);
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
        QVERIFY(PaintedInGrid(f->Component->DBGrid, QStringLiteral("Город"), QStringLiteral("Торжок")));
    }

    // A window left open while the server restarted: its first refresh shows the rows, with no
    // error and no window reopened.
    void refreshAfterARestart()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        const int all = f->Component->DBGrid->model()->rowCount();
        QVERIFY(all > 0);
        QVERIFY(KillServer());
        QVERIFY(ResumeServer());
        QToolButton* refresh = ToolButton(f->Component, QStringLiteral("Обновить"));
        QVERIFY(refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
        Settle();
        TKvDBWeelGrid* grid = f->Component->DBGrid;
        QCOMPARE(grid->model()->rowCount(), all);
        QVERIFY(PaintedInGrid(grid, QStringLiteral("Клиент"), QStringLiteral("Школа № 17")));
    }
    // A window left open while the server restarted: its rows go to a CSV file, whole.
    void exportAfterARestart()
    {
        const QString documents = FFolders->Root() + QStringLiteral("documents/");
        QVERIFY(QDir().mkpath(documents));
        FFolders->SetEnv("KV_DOCUMENTS", documents);
        FFolders->SetEnv("XDG_CONFIG_HOME", FFolders->Root() + QStringLiteral("xdg-config"));
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenCustomers();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(f->Component);
        const int all = grid->model()->rowCount();
        QVERIFY(all > 0);
        QVERIFY(KillServer());
        QVERIFY(ResumeServer());
        FDialogs->ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
            auto* w = static_cast<TfrmKvDataExport*>(d);
            d->show();
            w->lvwFormat->setFocus();
            QTest::keyClick(w->lvwFormat, Qt::Key_Home); // CSV
            if (w->chkRunViewer->isChecked())
                QTest::mouseClick(w->chkRunViewer, Qt::LeftButton);
            for (int i = 0; i < 5 && w->btnNext->isEnabled(); ++i)
                QTest::mouseClick(w->btnNext, Qt::LeftButton);
            w->edtFileName->setText(documents + QStringLiteral("customers.csv"));
            QTest::mouseClick(w->btnFinish, Qt::LeftButton);
            return w->result();
        });
        FDialogs->ExpectMessage(QStringLiteral("Данные сохранены в файл"));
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
};

QTEST_MAIN(TestServers)

#include "tst_servers.moc"
