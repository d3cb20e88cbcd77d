// The showcase on a Firebird server, as a user works the windows that only a server makes
// possible: the deliveries numbered by a sequence, with the values the server gives a new record by
// default, and the stored procedures their buttons run (through IBX with a question, through BDE
// for each marked delivery, without parameters), and their set-up in admin mode. The copy is built
// by the showcase's own script on a fresh database of the test server; every result is read back
// from the database.
#include "framework/testsupport/TestSupport.h"
#include "WindowFixture.h"

#include "DialogKeys.h"
#include "FbTestDatabase.h"
#include "GridReading.h"
#include "RuntimeStart.h"
#include "ShowcaseCopy.h"
#include "TwoSourceReport.h"
#include "Platform/FormStoredProcConfig.h"
#include "Platform/GridForm.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvPlatformSecurity.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "reports/KvBaseExport.h"
#include "reports/KvDBGrid.h"
#include "framework/testsupport/TestShell.h"
#include "framework/text/Cp1251.h"

#ifdef KV_OFFICE_TESTS
#include "reports/OfficeSession.h"
#endif
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUuid>

#include <memory>

namespace {

const QString kSource = QStringLiteral(KV_SOURCE_DIR);

TFbConnectParams ServerParams(const QString& ADatabase)
{
    TFbConnectParams p;
    p.Database = ADatabase;
    p.User = qEnvironmentVariable("KV_TEST_FB_USER", QStringLiteral("SYSDBA"));
    p.Password = qEnvironmentVariable("KV_TEST_FB_PASSWORD");
    p.Charset = QStringLiteral("WIN1251");
    return p;
}

// The rows of a query, each as "a|b|..." with NULL as "<null>".
QStringList FbRows(const QString& ADatabase, const QString& ASql)
{
    TFbConnection c(ServerParams(ADatabase));
    c.Open();
    auto t = c.CreateTransaction({QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    t->Start();
    QStringList rows;
    {
        auto st = c.CreateStatement(t.get());
        st->Prepare(ASql);
        auto cursor = st->Open({});
        QVariantList row;
        while (cursor->Fetch(row)) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            rows << cells.join(QLatin1Char('|'));
        }
    }
    t->Commit();
    return rows;
}

// The answer to the procedure's question: the field cleared and AText typed, as the user does
// (the dialog offers the last answer given).
void AnswerQuestion(TTestDialogService& ADialogs, const QString& AText, QString* ACaption = nullptr)
{
    ADialogs.ExpectModal(QStringLiteral("DataInputWindow"), [AText, ACaption](QDialog* d) {
        d->show();
        if (ACaption)
            *ACaption = d->windowTitle();
        auto* edit = d->findChild<QLineEdit*>();
        if (!edit)
            return int(mrAbort);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        TypeText(edit, AText);
        return ClickOk(d);
    });
}

// The error window with the caption ACaption and a reason that holds AReason, answered OK.
void ExpectError(TTestDialogService& ADialogs, const QString& ACaption, const QString& AReason)
{
    ADialogs.ExpectModal(QStringLiteral("ErrorShowWindow"), [ACaption, AReason](QDialog* d) {
        auto* caption = d->findChild<QLabel*>(QStringLiteral("Label1"));
        auto* reason = d->findChild<QLabel*>(QStringLiteral("lblReason"));
        const bool shown = caption && reason && caption->text() == ACaption && reason->text().contains(AReason);
        if (!shown)
            qWarning("error window: %s / %s", caption ? qPrintable(caption->text()) : "?",
                     reason ? qPrintable(reason->text()) : "?");
        return shown ? int(mrOk) : int(mrAbort);
    });
}

} // namespace

class TestShowcaseFirebird : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestFolders> FFolders;
    std::unique_ptr<TTestDialogService> FDialogs;
    TMainForm* FForm = nullptr;
    QString FDatabase;
    QString FCopy;

    QStringList Rows(const QString& ASql) const { return FbRows(FDatabase, ASql); }

    TMainForm* Start()
    {
        ExpectLogin(*FDialogs, QStringLiteral("administrator"), QStringLiteral("admin"));
        return KvStartPlatformShown();
    }

    TGridForm* OpenDeliveries()
    {
        return qobject_cast<TGridForm*>(KvChooseFromMenu(FForm, QStringLiteral("Документы"), QStringLiteral("Поставки")));
    }

    // The grid focused on the delivery numbered ANumber, clicked as the user does.
    static TKvDBWeelGrid* OnDelivery(TGridForm* AWindow, const QString& ANumber)
    {
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(AWindow, "Component"));
        const int row = RowShowing(grid, QStringLiteral("Номер"), ANumber);
        if (row < 0)
            return nullptr;
        const QModelIndex at = grid->model()->index(row, GridColumn(grid, QStringLiteral("Поставщик")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        Settle();
        return grid;
    }

    QString State(int AId) const
    {
        return Rows(QStringLiteral("SELECT STATE || '|' || RECEIVED FROM DELIVERIES WHERE ID = %1").arg(AId)).value(0);
    }

private slots:
    void initTestCase()
    {
        KV_REQUIRE_FB_SERVER();
        KvPlatformLogin() = [](TKvUlvoApplication* app) { return KvDefaultLogin(app); };
    }

    // Each case on a database and a copy of its own, both made by the showcase's script.
    void init()
    {
        FFolders = std::make_unique<TTestFolders>();
        QString folder = qEnvironmentVariable("KV_TEST_FB_DATABASES");
        if (folder.isEmpty())
            folder = QDir::tempPath();
        FDatabase = qEnvironmentVariable("KV_TEST_FB_HOST") + QLatin1Char(':') + folder +
                    QStringLiteral("/showcase_%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128));
        FFolders->SetEnv("KV_SHOWCASE_FIREBIRD", FDatabase);
        FFolders->SetEnv("ISC_USER", ServerParams(FDatabase).User);
        FFolders->SetEnv("ISC_PASSWORD", ServerParams(FDatabase).Password);
        QString error;
        FCopy = KvBuildShowcaseCopy(*FFolders, kSource, &error);
        QVERIFY2(!FCopy.isEmpty(), qPrintable(error));
        FDialogs = std::make_unique<TTestDialogService>();
    }

    void cleanup()
    {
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
        try {
            TFbConnection c(ServerParams(FDatabase));
            c.Open();
            c.DropDatabase();
        } catch (const std::exception& e) {
            qWarning("Could not drop the showcase's database: %s", e.what());
        }
        FFolders.reset();
    }

    // A new delivery shows the next number of the sequence (read-only) and the values the server
    // gives by default: today's date, one piece, nothing received, "Заказана"; the supplier is
    // chosen and the quantity typed, and OK saves them all. Escape on the next one saves nothing,
    // and the sequence has moved on.
    void newDeliveryTakesTheSequenceAndTheServerDefaults()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenDeliveries();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QStringList shown;
        bool keyReadOnly = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            auto* state = d->findChild<QComboBox*>(QStringLiteral("edtSTATE"));
            QLineEdit* id = FieldEdit(d, "ID");
            TKvDBComboEdit* supplier = d->findChild<TKvDBComboEdit*>(QStringLiteral("edtSUPPLIERSNAME"));
            if (!state || !id || !supplier || !FieldEdit(d, "DELIVERY_DATE") || !FieldEdit(d, "QUANTITY") ||
                !FieldEdit(d, "RECEIVED"))
                return int(mrAbort);
            keyReadOnly = id->isReadOnly();
            shown << id->text() << FieldEdit(d, "DELIVERY_DATE")->text() << FieldEdit(d, "QUANTITY")->text()
                  << FieldEdit(d, "RECEIVED")->text() << state->currentText();
            FDialogs->ExpectModal(QStringLiteral("frmKvMetaSourceChoose"), [](QDialog* c) {
                c->show();
                auto* view = c->findChild<QTableView*>(QStringLiteral("grdView"));
                if (!view)
                    return int(mrAbort);
                for (int r = 0; r < view->model()->rowCount(); ++r)
                    for (int col = 0; col < view->model()->columnCount(); ++col)
                        if (view->model()->index(r, col).data().toString() == QStringLiteral("ООО «Офис-Техника»")) {
                            const QPoint at = view->visualRect(view->model()->index(r, col)).center();
                            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
                            return c->result();
                        }
                return int(mrAbort);
            });
            QTest::mouseClick(supplier->Button(), Qt::LeftButton);
            Settle();
            if (!TypeInto(d, "QUANTITY", QStringLiteral("25")))
                return int(mrAbort);
            return ClickOk(d);
        });
        QTest::keyClick(grid, Qt::Key_Insert);
        Settle();
        FDialogs->VerifyAllUsed();
        const QString today = Rows(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).value(0);
        QCOMPARE(shown, QStringList({QStringLiteral("101"), QDate::fromString(today, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy")),
                                     QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("Заказана")}));
        QVERIFY(keyReadOnly);
        QCOMPARE(Rows(QStringLiteral("SELECT ID, SUPPLIER_ID, DELIVERY_DATE, QUANTITY, RECEIVED, STATE, NOTE FROM DELIVERIES "
                                     "WHERE ID > 4")),
                 QStringList{QStringLiteral("101|4|%1|25|0|Заказана|<null>").arg(today)});
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Номер"), QStringLiteral("101")));

        QString next;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            if (QLineEdit* id = FieldEdit(d, "ID"))
                next = id->text();
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result() ? d->result() : int(mrCancel);
        });
        QTest::keyClick(FocusGrid(KvChild<TKvDBGrid>(f, "Component")), Qt::Key_Insert);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(next, QStringLiteral("102"));
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM DELIVERIES")), QStringList{QStringLiteral("5")});
    }

    // The window's source editor opens the deliveries on the server as the window does: its copy
    // of the source connects itself, so "Показать данные" shows the rows and "Попробовать открыть"
    // opens them, with no "Нет соединения с базой данных".
    void sourceEditorOpensTheServersData()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenDeliveries();
        QVERIFY(f);
        int shownRows = -1, triedRows = -1;
        FDialogs->ExpectModal(QStringLiteral("TfrmMetaSourceColumn"), [&](QDialog* d) {
            d->show();
            if (!QTest::qWaitForWindowExposed(d))
                return int(mrCancel);
            auto* pages = KvChild<QTabWidget>(d, "pcMain");
            auto press = [&](const char* APage, const QString& ACaption) {
                QWidget* page = KvChild<QWidget>(d, APage);
                pages->setCurrentWidget(page);
                for (QToolButton* b : page->findChildren<QToolButton*>())
                    if (b->defaultAction() && b->defaultAction()->text() == ACaption && b->isVisible()) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        Settle();
                        return true;
                    }
                return false;
            };
            if (!press("tsResult", QStringLiteral("Показать данные")))
                return int(mrCancel);
            shownRows = KvChild<QTableView>(d, "grdResult")->model()->rowCount();
            FDialogs->ExpectModal(QStringLiteral("frmKvMetaSourceShow"), [&](QDialog* show) {
                if (auto* view = show->findChild<QTableView*>())
                    triedRows = view->model()->rowCount();
                return int(mrOk);
            });
            if (!press("tsSQL", QStringLiteral("Попробовать открыть")))
                return int(mrCancel);
            return int(mrCancel);
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "DataSource", "EditComponent", -1));
        FDialogs->VerifyAllUsed();
        const int deliveries = Rows(QStringLiteral("SELECT COUNT(*) FROM DELIVERIES")).value(0).toInt();
        QVERIFY(deliveries > 0);
        QCOMPARE(shownRows, deliveries);
        QCOMPARE(triedRows, deliveries);
    }

    // The supplier's chooser of a delivery ("COMPLEX ID") lists the suppliers in the order of
    // their codes, as the goods' chooser of the suppliers does, with the delivery's supplier current.
    void supplierChooserInTheOrderOfTheCodes()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenDeliveries();
        QVERIFY(f);
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        QVERIFY(f->DataSet()->Locate(QStringLiteral("ID"), 1));
        const QString current = Rows(QStringLiteral("SELECT S.NAME FROM DELIVERIES D JOIN SUPPLIERS S ON S.ID = D.SUPPLIER_ID "
                                                    "WHERE D.ID = 1")).value(0);
        QStringList listed;
        QString currentShown;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            QApplication::setActiveWindow(d);
            TKvDBComboEdit* supplier = d->findChild<TKvDBComboEdit*>(QStringLiteral("edtSUPPLIERSNAME"));
            if (!supplier)
                return int(mrAbort);
            FDialogs->ExpectModal(QStringLiteral("frmKvMetaSourceChoose"), [&](QDialog* c) {
                c->show();
                auto* view = c->findChild<QTableView*>(QStringLiteral("grdView"));
                if (!view)
                    return int(mrAbort);
                int name = -1;
                for (int col = 0; col < view->model()->columnCount(); ++col)
                    if (view->model()->headerData(col, Qt::Horizontal).toString() == QStringLiteral("Поставщик"))
                        name = col;
                if (name < 0)
                    return int(mrAbort);
                for (int r = 0; r < view->model()->rowCount(); ++r)
                    listed << view->model()->index(r, name).data().toString();
                currentShown = view->model()->index(view->currentIndex().row(), name).data().toString();
                return int(mrCancel);
            });
            QTest::mouseClick(supplier->Button(), Qt::LeftButton);
            Settle();
            return int(mrCancel);
        });
        QTest::keyClick(grid, Qt::Key_Return);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(listed, Rows(QStringLiteral("SELECT NAME FROM SUPPLIERS ORDER BY ID")));
        QVERIFY(listed != Rows(QStringLiteral("SELECT NAME FROM SUPPLIERS ORDER BY NAME")));
        QCOMPARE(currentShown, current);
    }

    // "Принять" (Ctrl+1) asks how many came, captioned with the delivery's number, and runs the
    // procedure through IBX with the record's number and the answer; a blank answer passes NULL,
    // which the procedure takes as the whole quantity. The server's refusal for a cancelled
    // delivery is shown with its words, and the delivery stays as it was.
    void acceptAsksAndRunsTheProcedure()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenDeliveries();
        QVERIFY(f);
        TKvDBWeelGrid* grid = OnDelivery(f, QStringLiteral("2"));
        QVERIFY(grid);
        QString caption;
        AnswerQuestion(*FDialogs, QStringLiteral("60"), &caption);
        QTest::keyClick(grid, Qt::Key_1, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(caption, QStringLiteral("Принять № 2"));
        QCOMPARE(State(2), QStringLiteral("Принята частично|60"));
        QVERIFY(PaintedInGrid(KvChild<TKvDBGrid>(f, "Component")->DBGrid, QStringLiteral("Состояние"),
                              QStringLiteral("Принята частично")));

        grid = OnDelivery(f, QStringLiteral("3"));
        QVERIFY(grid);
        AnswerQuestion(*FDialogs, QString());
        QTest::keyClick(grid, Qt::Key_1, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(State(3), QStringLiteral("Принята|5"));

        grid = OnDelivery(f, QStringLiteral("4"));
        QVERIFY(grid);
        AnswerQuestion(*FDialogs, QStringLiteral("12"));
        ExpectError(*FDialogs, QStringLiteral("Ошибка запуска хранимой процедуры."),
                    QStringLiteral("Поставка отменена: принять её нельзя"));
        QTest::keyClick(grid, Qt::Key_1, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(State(4), QStringLiteral("Отменена|0"));
    }

    // A template report of the deliveries' window whose sources are IBX queries of the server:
    // one source, two sources, and a master with its detail read in the report's one read
    // transaction, in each kind of text report; the output holds every row.
    void reportOfIbxSources_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("shape");
        const std::tuple<const char*, TTypeReport, const char*> kinds[] = {
            {"HTML", trHTML, "html"}, {"TXT", trTXT, "txt"}, {"RTF", trRTF, "rtf"},
#ifdef KV_OFFICE_TESTS
            {"Word", trWord, "rtf"}, {"Calc", trOpenOffice, "ods"},
#endif
        };
        for (const auto& [name, type, ext] : kinds)
            for (const char* shape : {"one source", "two sources", "master and detail"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(shape))))
                    << int(type) << QString::fromLatin1(ext) << QString::fromLatin1(shape);
    }
    void reportOfIbxSources()
    {
        QFETCH(int, type);
        QFETCH(QString, ext);
        QFETCH(QString, shape);
        const QString window = FCopy + QStringLiteral("/config/parameters/deliveries.ini");
        {
            TKvIniFile ini(window);
            const int count = ini.ReadInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), 0);
            const QString section = QStringLiteral("BUTTONS_%1").arg(count);
            ini.WriteInteger(QStringLiteral("BUTTONS"), QStringLiteral("RecordCount"), count + 1);
            ini.WriteString(section, QStringLiteral("Caption"), QStringLiteral("Сводка"));
            ini.WriteString(section, QStringLiteral("PicName"), QString());
            ini.WriteString(section, QStringLiteral("HotKey"), QString());
            ini.WriteString(section, QStringLiteral("ProcName"), QStringLiteral("Inner.MakeBaseReport"));
            ini.WriteString(section, QStringLiteral("Type"), QString());
            ini.WriteInteger(section, QStringLiteral("Code"), 70);
            ini.WriteInteger(section, QStringLiteral("Description_Lines"), 0);
            ini.WriteString(section, QStringLiteral("Description"), QString());
            ini.WriteString(section, QStringLiteral("Parameters"), QString());
            ini.UpdateFile();
        }
        const bool detail = shape == QLatin1String("master and detail");
        const bool two = shape != QLatin1String("one source");
        TTwoSourceReport report;
        report.Master = QStringLiteral("Sup");
        report.Second = QStringLiteral("Del");
        // The suppliers that have deliveries (an empty detail would still give its section once).
        report.MasterSql = QStringLiteral("SELECT ID FROM SUPPLIERS WHERE ID IN (SELECT SUPPLIER_ID FROM DELIVERIES) ORDER BY ID");
        report.SecondSql = QStringLiteral("SELECT ID FROM DELIVERIES ORDER BY ID");
        report.DetailSql = QStringLiteral("SELECT ID FROM DELIVERIES WHERE SUPPLIER_ID = %1 ORDER BY ID");
        report.Technology = dtIBX;
        report.Database = QStringLiteral("ORDERS_FB");
        report.Detail = detail;
        report.Two = two;
        const QString body = report.Template();
        const QString tpl = FCopy + QStringLiteral("/summary.") + ext;
#ifdef KV_OFFICE_TESTS
        std::unique_ptr<TOfficeSession> office;
        if (type == trWord || type == trOpenOffice) {
            office = std::make_unique<TOfficeSession>(false);
            KV_VERIFY_OFFICE_STARTED();
        }
        if (type == trOpenOffice) {
            // A row per record of a section: the detail's rows inside its master's.
            std::unique_ptr<KvOffice::ISheetDocument> d = KvOffice::Engine()->NewSheet();
            d->SetCellText(0, 0, QStringLiteral("[ROLLTEXT.Sup]S[Sup.ID]") + (detail ? QString() : QStringLiteral("[/ROLLTEXT.Sup]")));
            if (two)
                d->SetCellText(0, 1, QStringLiteral("[ROLLTEXT.Del]D[Del.ID][/ROLLTEXT.Del]")
                                         + (detail ? QStringLiteral("[/ROLLTEXT.Sup]") : QString()));
            d->Store(tpl);
            d->Close();
        }
#endif
        if (type != trOpenOffice) {
            QFile f(tpl);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(TCp1251::Encode(type == trRTF ? QStringLiteral("{\\rtf1 ") + body + QStringLiteral("}")
                                    : type == trHTML ? QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>")
                                                     : body));
        }
        const QString out = FCopy + QStringLiteral("/out/summary.") + ext;
        QDir().mkpath(FCopy + QStringLiteral("/out"));
        {
            TKvBaseExport r;
            r.SetTypeReport(TTypeReport(type));
            r.SetFileName(tpl);
            r.SetOutPath(out);
            report.AddSources(r);
            r.SaveToFile(window, QStringLiteral("BUTTON_ID70"));
        }
        const QString expected = report.Expected([this](const QString& ASql) { return Rows(ASql); });

        TTestShell shell;
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenDeliveries();
        QVERIFY(f);
        QToolButton* button = ToolButton(KvChild<TKvDBGrid>(f, "Component"), QStringLiteral("Сводка"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(shell.Calls, QStringList{QStringLiteral("document: ") + out});
        QFile f2(out);
        QVERIFY(f2.open(QIODevice::ReadOnly));
        QString text = TCp1251::Decode(f2.readAll());
#ifdef KV_OFFICE_TESTS
        if (type == trWord) {
            std::unique_ptr<KvOffice::ITextDocument> r = KvOffice::Engine()->OpenText(out, false);
            QVERIFY2(r->Find(expected), qPrintable(expected));
            r->Close();
            return;
        }
        if (type == trOpenOffice) {
            // A row per record, the detail's rows under their master's.
            QStringList rows;
            for (const QString& sup : Rows(report.MasterSql)) {
                rows << QLatin1Char('S') + sup;
                if (detail)
                    for (const QString& del : Rows(report.DetailSql.arg(sup)))
                        rows << QLatin1Char('D') + del;
            }
            if (two && !detail)
                for (const QString& del : Rows(report.SecondSql))
                    rows << QLatin1Char('D') + del;
            std::unique_ptr<KvOffice::ISheetDocument> r = KvOffice::Engine()->OpenSheet(out);
            QStringList cells;
            for (int row = 0; row < rows.size() + 2; ++row)
                cells << r->CellText(0, row);
            r->Close();
            QCOMPARE(cells, rows + (QStringList{QString(), QString()}));
            return;
        }
#endif
        QVERIFY2(text.contains(expected), qPrintable(text + QStringLiteral("\n") + expected));
    }

    // "Отменить" (Ctrl+2, a button that asks first) runs the procedure through BDE once for each
    // marked delivery; "Нет" runs nothing. "Закрыть принятые" (Ctrl+3) runs one without parameters.
    void cancelMarkedAndCloseAccepted()
    {
        FForm = Start();
        QVERIFY(FForm);
        TGridForm* f = OpenDeliveries();
        QVERIFY(f);
        for (const QString& number : {QStringLiteral("2"), QStringLiteral("3")}) {
            TKvDBWeelGrid* grid = OnDelivery(f, number);
            QVERIFY(grid);
            QTest::keyClick(grid, Qt::Key_M, Qt::ControlModifier);
            Settle();
        }
        TKvDBWeelGrid* grid = FocusGrid(KvChild<TKvDBGrid>(f, "Component"));
        FDialogs->ExpectMessage(QStringLiteral("Отменить?"), mrNo);
        QTest::keyClick(grid, Qt::Key_2, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(Rows(QStringLiteral("SELECT ID || '|' || STATE FROM DELIVERIES ORDER BY ID")),
                 QStringList({"1|Принята", "2|Заказана", "3|Заказана", "4|Отменена"}));
        FDialogs->ExpectMessage(QStringLiteral("Отменить?"), mrYes);
        QTest::keyClick(grid, Qt::Key_2, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(Rows(QStringLiteral("SELECT ID || '|' || STATE FROM DELIVERIES ORDER BY ID")),
                 QStringList({"1|Принята", "2|Отменена", "3|Отменена", "4|Отменена"}));

        QTest::keyClick(FocusGrid(KvChild<TKvDBGrid>(f, "Component")), Qt::Key_3, Qt::ControlModifier);
        Settle();
        FDialogs->VerifyAllUsed();
        QCOMPARE(Rows(QStringLiteral("SELECT ID || '|' || STATE FROM DELIVERIES ORDER BY ID")),
                 QStringList({"1|Закрыта", "2|Отменена", "3|Отменена", "4|Отменена"}));
    }

    // "Цены от 100 руб." → Добавить: the new price's script reads the goods' last price only once
    // a goods is known, so the card opens without a word on the server too (whose integer key
    // takes no empty text); Escape saves nothing.
    void newPriceFromTheMenuOpensTheCard()
    {
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TGridForm*>(KvChooseFromMenu(FForm, QStringLiteral("Справочники"), QStringLiteral("Цены от 100 руб.")));
        QVERIFY(f);
        const QStringList before = Rows(QStringLiteral("SELECT COUNT(*) FROM PRICES"));
        bool opened = false;
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            d->show();
            opened = FieldEdit(d, "PRICE") != nullptr;
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result() ? d->result() : int(mrCancel);
        });
        QTest::keyClick(FocusGrid(KvChild<TKvDBGrid>(f, "Component")), Qt::Key_Insert);
        Settle();
        FDialogs->VerifyAllUsed();
        QVERIFY(opened);
        QCOMPARE(Rows(QStringLiteral("SELECT COUNT(*) FROM PRICES")), before);
    }

    // A script whose SQL the server refuses tells it as the program's other errors do: the
    // program's words as the message, the statement as the configuration writes it (its
    // apostrophes, never the settings file's "<QUOTE_0027>"), the server's English words only
    // among the details.
    void scriptRefusedByTheServerToldInWords()
    {
        {
            TKvIniFile scripts(FCopy + QStringLiteral("/config/metascript.ini"));
            const int count = scripts.ReadInteger(QStringLiteral("METASCRIPT"), QStringLiteral("SCRIPT_COUNT"), 0);
            int n = 0;
            while (n < count && scripts.ReadString(QStringLiteral("METASCRIPT"), QStringLiteral("SCRIPT%1_NAME").arg(n), QString())
                                    != QStringLiteral("PRICE_NEW"))
                ++n;
            QVERIFY(n < count);
            // The journal of the window's other scripts is left out.
            for (int i = 0; i < count; ++i)
                if (i != n && scripts.ReadString(QStringLiteral("METASCRIPT"), QStringLiteral("SCRIPT%1_NAME").arg(i), QString())
                                  .startsWith(QLatin1String("PRICE_")))
                    scripts.WriteString(QStringLiteral("METASCRIPT"), QStringLiteral("SCRIPT%1_TEXT").arg(i), QStringLiteral("X := 1;"));
            scripts.WriteString(QStringLiteral("METASCRIPT"), QStringLiteral("SCRIPT%1_TEXT").arg(n),
                                QStringLiteral("Q := OpenQuery('', '[LAST_PRICE]');"));
            scripts.WriteString(QStringLiteral("METASCRIPT"), QStringLiteral("SCRIPT%1_TAB0_TEXT").arg(n),
                                QStringLiteral("SELECT PRICE FROM PRICES WHERE GOODS_ID = 'нет'"));
            scripts.UpdateFile();
        }
        FForm = Start();
        QVERIFY(FForm);
        auto* f = qobject_cast<TGridForm*>(KvChooseFromMenu(FForm, QStringLiteral("Справочники"), QStringLiteral("Цены от 100 руб.")));
        QVERIFY(f);
        QString headline, reason, details;
        FDialogs->ExpectModal(QStringLiteral("ErrorShowWindow"), [&](QDialog* d) {
            auto* caption = d->findChild<QLabel*>(QStringLiteral("Label1"));
            auto* why = d->findChild<QLabel*>(QStringLiteral("lblReason"));
            headline = caption ? caption->text() : QString();
            reason = why ? why->text() : QString();
            details = KvChild<QPlainTextEdit>(d, "Memo1")->toPlainText();
            return int(mrOk);
        });
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [](QDialog* d) {
            d->show();
            QTest::keyClick(d, Qt::Key_Escape);
            return d->result() ? d->result() : int(mrCancel);
        });
        QTest::keyClick(FocusGrid(KvChild<TKvDBGrid>(f, "Component")), Qt::Key_Insert);
        Settle();
        FDialogs->VerifyAllUsed();
        const QString shown = headline + QLatin1Char('\n') + reason + QLatin1Char('\n') + details;
        QVERIFY2(!shown.contains(QStringLiteral("<QUOTE_")) && !shown.contains(QStringLiteral("<RETURN_")), qPrintable(shown));
        // The reason under the program's headline names the field.
        QVERIFY2((headline + reason).contains(QStringLiteral("PRICE_NEW")), qPrintable(shown));
        static const QRegularExpression english(QStringLiteral("conversion error|string"), QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!english.match(headline).hasMatch() && !english.match(reason).hasMatch(), qPrintable(shown));
        QVERIFY2(english.match(details).hasMatch(), qPrintable(shown));
        QVERIFY2(details.contains(QStringLiteral("GOODS_ID = 'нет'")), qPrintable(shown));
    }


    // In admin mode the set-up of "Принять", opened from the window's button editor, shows the
    // button's IBX alias and procedure; its procedure list, dropped down at once, holds the
    // database's procedures (the saved alias connects as a chosen one does). Cancel writes
    // nothing; a value changed and OK writes the button's section.
    void storedProcedureSetUpOnTheSavedAlias()
    {
        FForm = Start();
        QVERIFY(FForm);
        QAction* admin = FForm->findChild<QAction*>(QStringLiteral("actAdminWnd"));
        QVERIFY(admin && admin->isVisible());
        admin->trigger();
        Settle();
        TGridForm* f = OpenDeliveries();
        QVERIFY(f);
        auto* editor = KvChild<TKvButtonsConfig>(f, "KvButtonsConfig1");
        QVERIFY(editor && editor->isVisible());
        const auto found = editor->MainTree()->findItems(QStringLiteral("Принять"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        QTest::mouseClick(editor->MainTree()->viewport(), Qt::LeftButton, {},
                          editor->MainTree()->visualItemRect(found.first()).center());
        Settle();
        auto* configure = editor->findChild<QAction*>(QStringLiteral("ActionFunctionConfig"));
        QVERIFY(configure && configure->isEnabled());
        QCOMPARE(configure->toolTip(), QStringLiteral("Вызвать редактор функции для кнопки"));
        // "Настроить кнопку" from the pop-up menu of the button, as a right click opens it.
        const QRect item = editor->MainTree()->visualItemRect(found.first());
        const auto setUp = [&] {
            QContextMenuEvent click(QContextMenuEvent::Mouse, item.center(),
                                    editor->MainTree()->viewport()->mapToGlobal(item.center()));
            QApplication::sendEvent(editor->MainTree()->viewport(), &click);
            Settle();
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->actions().contains(configure))
                return false;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(configure).center());
            Settle();
            return true;
        };
        const QString file = FCopy + QStringLiteral("/config/parameters/deliveries.ini");
        const QByteArray before = [&] {
            QFile in(file);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }();

        QVERIFY(setUp());
        QPointer<TFormStoredProcConfig> form = FForm->findChild<TFormStoredProcConfig*>();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Выбор хранимой процедуры"));
        QVERIFY(KvChild<QRadioButton>(form, "rbIBX")->isChecked());
        QCOMPARE(KvChild<TKvDropDownCombo>(form, "AliasNames")->currentText(), QStringLiteral("ORDERS_FB"));
        auto* procs = KvChild<TKvDropDownCombo>(form, "StoredProc");
        QCOMPARE(procs->currentText(), QStringLiteral("ACCEPT_DELIVERY"));
        QCOMPARE(form->ParameterValues(), QStringList({QStringLiteral("[ID]"), QStringLiteral("[Принято, шт.]")}));
        QTest::mouseClick(procs, Qt::LeftButton, {}, QPoint(procs->width() - 6, procs->height() / 2));
        Settle();
        procs->hidePopup();
        FDialogs->VerifyAllUsed();
        QStringList listed;
        for (int i = 0; i < procs->count(); ++i)
            listed << procs->itemText(i);
        QCOMPARE(listed, QStringList({QStringLiteral("ACCEPT_DELIVERY"), QStringLiteral("CANCEL_DELIVERY"),
                                      QStringLiteral("CLOSE_ACCEPTED")}));
        QCOMPARE(procs->currentText(), QStringLiteral("ACCEPT_DELIVERY"));
        QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(form, "KvComPanel1"), "btnCancel"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form);
        QVERIFY(FForm->isEnabled());
        // The window the set-up was opened from is the one in front again, its button list keeping
        // the focus for the main window's return.
        QCOMPARE(FForm->ActiveMdiChild(), static_cast<TKvWindow*>(f));
        QVERIFY(FForm->focusWidget() &&
                (FForm->focusWidget() == editor->MainTree() || editor->MainTree()->isAncestorOf(FForm->focusWidget())));
        {
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QCOMPARE(in.readAll(), before);
        }

        QVERIFY(setUp());
        form = FForm->findChild<TFormStoredProcConfig*>();
        QVERIFY(form);
        auto* table = KvChild<QTableWidget>(form, "Parameters");
        form->show();
        QApplication::setActiveWindow(form);
        // The second value typed over in its cell, opened by a double click.
        const QRect cell = table->visualItemRect(table->item(1, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        Settle();
        auto* typing = table->viewport()->findChild<QLineEdit*>();
        QVERIFY(typing && typing->isVisible());
        typing->selectAll();
        TypeText(typing, QStringLiteral("[QUANTITY]"));
        QTest::keyClick(typing, Qt::Key_Return);
        Settle();
        QCOMPARE(form->ParameterValues(), QStringList({QStringLiteral("[ID]"), QStringLiteral("[QUANTITY]")}));
        QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(form, "KvComPanel1"), "btnOk"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form);
        const TKvIniFile ini(file);
        QCOMPARE(ini.ReadString(QStringLiteral("BUTTON_ID50"), QStringLiteral("STORED_PROC_ADO_BDE"), QString()),
                 QStringLiteral("ibx"));
        QCOMPARE(ini.ReadString(QStringLiteral("BUTTON_ID50"), QStringLiteral("STORED_PROC_DATABASE"), QString()),
                 QStringLiteral("ORDERS_FB"));
        QCOMPARE(ini.ReadString(QStringLiteral("BUTTON_ID50"), QStringLiteral("STORED_PROC_NAME"), QString()),
                 QStringLiteral("ACCEPT_DELIVERY"));
        QCOMPARE(ini.ReadStrings(QStringLiteral("BUTTON_ID50"), QStringLiteral("STORED_PROC_PARAMETERS")),
                 QStringList({QStringLiteral("[ID]"), QStringLiteral("[QUANTITY]")}));
        FDialogs->VerifyAllUsed();
    }
};

QTEST_MAIN(TestShowcaseFirebird)
#include "tst_showcase_firebird.moc"
