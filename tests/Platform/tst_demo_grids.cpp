// Every grid window of the demo configuration, on its SQLite data and on the same data in a
// Firebird database: it opens over its rows from the menu (or from the price list's drill-down),
// a search with filtering by a text column finds the current row, and the editable ones change
// their rows through the record edit dialog.
#include "WindowFixture.h"

#include "DemoFirebird.h"
#include "TestParts.h"
#include "Platform/GridForm.h"
#include "reports/KvDBGrid.h"
#include "Platform/MasterDetailForm.h"
#include "data/KvMetaSource.h"
#include "framework/core/Application.h"
#include "foundation/KvIniFile.h"
#include "framework/db/DataSet.h"
#include "framework/db/bde/Session.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QString kSource = QStringLiteral(KV_SOURCE_DIR);

} // namespace

class TestDemoGrids : public QObject {
    Q_OBJECT
    std::unique_ptr<TTestFolders> FFolders;
    std::unique_ptr<TFbTestDatabase> FFb;
    std::unique_ptr<TTestDialogService> FDialogs;
    TMainForm* FForm = nullptr;

    TMainForm* Start()
    {
        KvPlatformLogin() = [](TKvUlvoApplication* app) {
            app->Security()->SetUserCaption(QStringLiteral("administrator"));
            app->Security()->SetUserPass(QStringLiteral("admin"));
            app->Security()->SetAllow_AdminMode(true);
            return true;
        };
        delete gUlvoApp;
        gUlvoApp = new TKvUlvoApplication(Application());
        gUlvoApp->Prepare();
        {
            // The working period: March and April 2025.
            TKvIniFile ini(gUlvoApp->PlatformLocalFile());
            const QString section = QStringLiteral("RANGE_DLG_") + gUlvoApp->RemoteId();
            ini.WriteString(section, QStringLiteral("DATEBEGIN"), QStringLiteral("01.03.2025"));
            ini.WriteString(section, QStringLiteral("DATEEND"), QStringLiteral("30.04.2025"));
            ini.UpdateFile();
        }
        Session().Reload();
        TMainForm* form = KvStartPlatform();
        if (form)
            form->resize(1024, 700);
        return form;
    }

    TGridForm* Open(const QString& group, const QString& item, int code)
    {
        QAction* a = MenuAction(FForm->menuBar(), group, item);
        if (!a)
            return nullptr;
        a->trigger();
        return qobject_cast<TGridForm*>(FForm->FindWindow(code));
    }

    // A search with filtering on the current row's text in its first visible text column finds
    // that row again.
    static void SearchFindsTheCurrentRow(TGridForm* f)
    {
        TDataSet* ds = f->DataSet();
        QVERIFY(ds && ds->Active());
        if (ds->IsEmpty())
            return;
        ds->First();
        TField* text = nullptr;
        for (int i = 0; i < ds->FieldCount() && !text; ++i)
            if (ds->Fields(i)->Visible() && ds->Fields(i)->DataType() == ftString && !ds->Fields(i)->AsString().isEmpty())
                text = ds->Fields(i);
        QVERIFY2(text, qPrintable(f->Caption()));
        const QString name = text->FieldName();
        const QString value = text->AsString().mid(1, 5);
        QVERIFY(KvChild<TKvDBGrid>(f, "Component")->InsertLikeSQL(name, name, 1, 0, value));
        KvChild<TKvDBGrid>(f, "Component")->Refresh();
        ds = f->DataSet();
        QVERIFY2(ds->Active() && !ds->IsEmpty(), qPrintable(f->Caption() + QStringLiteral(": ") + value));
        for (ds->First(); !ds->Eof(); ds->Next())
            QVERIFY(ds->FieldByName(name)->AsString().contains(value, Qt::CaseInsensitive));
        QVERIFY(KvChild<TKvDBGrid>(f, "Component")->InsertLikeSQL(name, name, 1, 0, QString()));
        KvChild<TKvDBGrid>(f, "Component")->Refresh();
    }

    // The first column of a query's rows, read from the demo's database beside the program.
    QStringList Stored(const QString& ASql)
    {
        QStringList rows;
        if (FFb)
            return FFb->Rows(ASql);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
            db.setDatabaseName(FFolders->Root() + QStringLiteral("ulvo-demo/data/orders.sqlite"));
            if (db.open()) {
                QSqlQuery q(ASql, db);
                while (q.next())
                    rows << q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
        return rows;
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("backend");
        if (KvTestRowWanted("SQLite"))
            QTest::newRow("SQLite") << QStringLiteral("SQLite");
        if (KvTestRowWanted("Firebird"))
            QTest::newRow("Firebird") << QStringLiteral("Firebird");
    }

    void init()
    {
        QFETCH_GLOBAL(QString, backend);
        FFolders = std::make_unique<TTestFolders>();
        if (backend == QLatin1String("Firebird")) {
            KV_REQUIRE_FB_SERVER();
            FFb = UseDemoFirebird(*FFolders, kSource);
        }
        QString error;
        const QString demo = KvBuildDemoCopy(*FFolders, kSource, &error, FFb ? FFb->DatabaseName() : QString());
        QVERIFY2(!demo.isEmpty(), qPrintable(error));
        FDialogs = std::make_unique<TTestDialogService>();
        FForm = Start();
        QVERIFY(FForm);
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
        KvPlatformLogin() = nullptr;
        FDialogs.reset();
        FFolders.reset();
        FFb.reset();
    }

    void everyGridWindowOpensAndSearches()
    {
        struct TWindow {
            const char* Group;
            const char* Item;
            int Code;
            bool Rows;
        };
        for (const TWindow& w : {TWindow{"Справочники", "Клиенты", 1, true}, TWindow{"Справочники", "Товары", 2, true},
                                 TWindow{"Справочники", "Прайс-лист", 3, true},
                                 TWindow{"Документы", "Заказы за период", 11, true}}) {
            TGridForm* f = Open(QString::fromUtf8(w.Group), QString::fromUtf8(w.Item), w.Code);
            QVERIFY2(f, w.Item);
            QVERIFY2(f->DataSet() && f->DataSet()->Active(), w.Item);
            if (w.Rows)
                QVERIFY2(!f->DataSet()->IsEmpty(), w.Item);
            SearchFindsTheCurrentRow(f);
        }
        // The editable directories change their rows through the edit dialog.
        for (const auto& [code, field] : {std::pair<int, const char*>{1, "CITY"}, std::pair<int, const char*>{2, "UNIT"}}) {
            auto* f = qobject_cast<TGridForm*>(FForm->FindWindow(code));
            QVERIFY(f && f->Editor());
            TDataSet* ds = f->DataSet();
            ds->First();
            const QString key = ds->FieldByName(QStringLiteral("ID"))->AsString();
            FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
                f->MetaSource()->EditDataSet()->FieldByName(QString::fromLatin1(field))->SetAsString(QStringLiteral("изм."));
                d->done(mrOk);
                return d->result();
            });
            f->Edit(nullptr);
            ds = f->DataSet();
            QCOMPARE(ds->FieldByName(QStringLiteral("ID"))->AsString(), key);
            QCOMPARE(ds->FieldByName(QString::fromLatin1(field))->AsString(), QStringLiteral("изм."));
        }
        // The orders of the working period only (its dates reach the query as parameters).
        auto* period = qobject_cast<TGridForm*>(FForm->FindWindow(11));
        QVERIFY(period);
        QStringList ids;
        TDataSet* pds = period->DataSet();
        for (pds->First(); !pds->Eof(); pds->Next())
            ids << pds->FieldByName(QStringLiteral("ID"))->AsString();
        QCOMPARE(ids, QStringList({QStringLiteral("3"), QStringLiteral("4")}));
        // The price log opens from the price list's button.
        TGridForm* prices = qobject_cast<TGridForm*>(FForm->FindWindow(3));
        QVERIFY(prices);
        QObject button;
        button.setProperty("Tag", 20);
        prices->OnComponentButtonClick(&button);
        auto* log = qobject_cast<TGridForm*>(FForm->FindWindow(5));
        QVERIFY(log);
        QVERIFY(log->DataSet() && log->DataSet()->Active() && !log->DataSet()->IsEmpty());
        SearchFindsTheCurrentRow(log);
        FDialogs->VerifyAllUsed();
    }

    // The orders window (opened at start-up): the lines follow the order, and a line changes
    // through the edit dialog down to the database.
    void ordersAndTheirLines()
    {
        auto* f = qobject_cast<TMasterDetailForm*>(FForm->FindWindow(10));
        QVERIFY(f);
        TDataSet* ds = f->DataSet();
        TDataSet* lines = f->DetailDataSet();
        QVERIFY(ds && ds->Active() && lines && lines->Active());
        auto lineIds = [f]() {
            QStringList r;
            QAbstractItemModel* model = KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid->model();
            TDataSet* l = f->DetailDataSet();
            l->DisableControls();
            for (l->First(); !l->Eof(); l->Next())
                r << l->FieldByName(QStringLiteral("ID"))->AsString();
            l->First();
            l->EnableControls();
            if (model->rowCount() != r.size())
                r << QStringLiteral("grid shows %1 rows").arg(model->rowCount());
            return r;
        };
        QVERIFY(ds->Locate(QStringLiteral("ID"), 1));
        QCOMPARE(lineIds(), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
        QVERIFY(ds->Locate(QStringLiteral("ID"), 2));
        QCOMPARE(lineIds(), QStringList({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}));
        // The sums of the lines in their FORMAT, the fraction of the last kept although the first
        // rows' sums are whole numbers.
        {
            TKvDBWeelGrid* grid = KvChild<TKvDBGrid>(f, "DetailDataView")->DBGrid;
            const int total = grid->Model()->ColumnOfField(QStringLiteral("TOTAL"));
            QVERIFY(total >= 0);
            QStringList sums;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                sums << grid->model()->index(row, total).data().toString();
            const QString nbsp(QChar(0x00A0));
            QCOMPARE(sums, QStringList({"7" + nbsp + "560,00", "1" + nbsp + "550,00", "499,00"}));
        }
        QVERIFY(lines->Locate(QStringLiteral("ID"), 4));
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            f->DetailMetaSource()->EditDataSet()->FieldByName(QStringLiteral("QUANTITY"))->SetAsInteger(6);
            d->done(mrOk);
            return d->result();
        });
        QObject edit;
        edit.setProperty("Tag", 22);
        f->OnDetailDataButtonClick(&edit);
        FDialogs->VerifyAllUsed();
        lines = f->DetailDataSet();
        QCOMPARE(lines->FieldByName(QStringLiteral("ID"))->AsInteger(), 4);
        QCOMPARE(lines->FieldByName(QStringLiteral("QUANTITY"))->AsInteger(), 6);
        QCOMPARE(lines->FieldByName(QStringLiteral("TOTAL"))->AsFloat(), 1860.0);
        QCOMPARE(Stored(QStringLiteral("SELECT QUANTITY FROM ORDER_LINES WHERE ID = 4")).value(0).toDouble(), 6.0);
        // The order itself changes through the master's dialog; its lines stay shown.
        QVERIFY(ds->Locate(QStringLiteral("ID"), 2));
        FDialogs->ExpectModal(QStringLiteral("EditDlg"), [&](QDialog* d) {
            f->MetaSource()->EditDataSet()->FieldByName(QStringLiteral("STATE"))->SetAsString(QStringLiteral("Закрыт"));
            d->done(mrOk);
            return d->result();
        });
        QObject editOrder;
        editOrder.setProperty("Tag", 2);
        f->OnComponentButtonClick(&editOrder);
        FDialogs->VerifyAllUsed();
        ds = f->DataSet();
        QCOMPARE(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
        QCOMPARE(ds->FieldByName(QStringLiteral("STATE"))->AsString(), QStringLiteral("Закрыт"));
        QCOMPARE(lineIds(), QStringList({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}));
    }

    // "Удалить" on an order that has lines, answered Yes: the order goes with its lines, the other
    // orders and their lines stay; answered No, nothing changes.
    void deletingAnOrderTakesItsLines()
    {
        auto* f = qobject_cast<TMasterDetailForm*>(FForm->FindWindow(10));
        QVERIFY(f);
        const QString linesOfOthers = QStringLiteral("SELECT COUNT(*) FROM ORDER_LINES WHERE ORDER_ID <> 2");
        const QString others = Stored(linesOfOthers).value(0);
        QCOMPARE(Stored(QStringLiteral("SELECT COUNT(*) FROM ORDER_LINES WHERE ORDER_ID = 2")), QStringList({"3"}));
        TKvBillItem* remove = KvChild<TKvDBGrid>(f, "Component")->Bill.FindByCodeButton(3);
        QVERIFY(remove && remove->ToolButton);
        for (const TModalResult answer : {TModalResult(mrNo), TModalResult(mrYes)}) {
            QVERIFY(f->DataSet()->Locate(QStringLiteral("ID"), 2));
            FDialogs->ExpectMessage(QStringLiteral("Удалить?"), answer);
            QTest::mouseClick(remove->ToolButton.data(), Qt::LeftButton);
            FDialogs->VerifyAllUsed();
            const QString left = answer == mrYes ? QStringLiteral("0") : QStringLiteral("1");
            QCOMPARE(Stored(QStringLiteral("SELECT COUNT(*) FROM ORDERS WHERE ID = 2")), QStringList({left}));
            QCOMPARE(Stored(QStringLiteral("SELECT COUNT(*) FROM ORDER_LINES WHERE ORDER_ID = 2")),
                     QStringList({answer == mrYes ? QStringLiteral("0") : QStringLiteral("3")}));
            QCOMPARE(Stored(linesOfOthers), QStringList({others}));
        }
        QVERIFY(!f->DataSet()->Locate(QStringLiteral("ID"), 2));
    }

    // Every meta field of every data section of the demo's window files names a field of the
    // data set its query opens (captions, search, sums and keys go by that name).
    void everyMetaFieldNamesADataSetField()
    {
        const QString folder = FFolders->Root() + QStringLiteral("ulvo-demo/config/parameters/");
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
        QVERIFY(files.contains(QStringLiteral("orders.ini")));
        int checked = 0;
        for (const QString& file : files) {
            TKvIniFile ini(folder + file);
            for (const QString& section : {QStringLiteral("DATASOURCE"), QStringLiteral("DELTASOURCE")}) {
                if (!ini.SectionExists(section) || ini.ReadString(section, QStringLiteral("SQL_Lines"), QString()).isEmpty())
                    continue;
                QObject owner;
                IKvWindowSource* source = KvGridWindowFactories().Source(&owner);
                QVERIFY(source);
                source->LoadFromIni(&ini, section);
                const QString where = file + QLatin1Char(' ') + section;
                try {
                    QVERIFY2(source->Prepare(QString()), qPrintable(where));
                } catch (const std::exception& e) {
                    QFAIL(qPrintable(where + QStringLiteral(": ") + QString::fromUtf8(e.what())));
                }
                TDataSet* ds = source->AsDataSource()->DataSet();
                QVERIFY2(ds && ds->Active(), qPrintable(where));
                for (const QString& name : source->MetaFieldNames())
                    QVERIFY2(ds->FindField(name), qPrintable(where + QStringLiteral(": ") + name));
                ++checked;
            }
        }
        QVERIFY(checked > 0);
    }
};

KV_TEST_MAIN_IN_PARTS(TestDemoGrids)
#include "tst_demo_grids.moc"
