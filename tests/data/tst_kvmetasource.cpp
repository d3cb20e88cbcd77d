// The meta source over real databases: SQLite and the Firebird test server, reached through the
// BDE technology (an alias registered as a TDatabase). Query sources with named filters and
// macros, a three-table TABLE source with its reference tables, calculated and lookup fields,
// master-detail, filters, sorting, keys, automatic numbers, the drop-down list and the scripts of
// the events.
#include "BdeTestDatabase.h"
#include "FbTestDatabase.h"
#include "data/KvDBEditDlg.h"
#include "data/KvFilterBuilder.h"
#include "data/KvMetaSource.h"
#include "data/KvMetaSourceEditing.h"
#include "data/KvMetaSourceSQL.h"
#include "framework/ui/DBGridModel.h"
#include "data/KvSqlMacros.h"
#include "foundation/KvHostServices.h"
#include "foundation/KvIniFile.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Database.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/db/firebird/IBDataSets.h"
#include "framework/testsupport/ManualClock.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/FormatSettings.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QStringList kSchema{
    "CREATE TABLE STATES (ID INTEGER NOT NULL PRIMARY KEY, TITLE VARCHAR(40))",
    "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), PHONE VARCHAR(20), STATE_ID INTEGER)",
    "CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUST_ID INTEGER, QTY INTEGER, PRICE DOUBLE PRECISION, "
    "ODATE DATE, NOTE VARCHAR(40))",
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))",
    "INSERT INTO STATES VALUES (1, 'Москва')",
    "INSERT INTO STATES VALUES (2, 'Тверь')",
    "INSERT INTO CUSTOMERS VALUES (1, 'Иванов', '111', 1)",
    "INSERT INTO CUSTOMERS VALUES (2, 'Петров', '222', 2)",
    "INSERT INTO CUSTOMERS VALUES (3, 'O''Brien', '333', NULL)",
    "INSERT INTO ORDERS VALUES (1, 1, 5, 1234.5, '2026-03-01', 'a')",
    "INSERT INTO ORDERS VALUES (2, 1, 15, 10, '2026-04-01', 'b')",
    "INSERT INTO ORDERS VALUES (3, 2, 20, 7, '2025-05-01', 'c')",
    "INSERT INTO ORDERS VALUES (4, 3, 1, 3, '2026-06-01', 'd')"};

// The scripts of the events, recorded in the order they run.
class TFakeScripts : public IKvScriptHost {
public:
    QStringList Calls;
    QString FailOn;                         // a script name that raises
    std::function<void(const QString&)> OnRun; // looks at the source while a script runs
    IKvScriptSource* Source = nullptr;
    void SetMetaSource(IKvScriptSource* AMetaSource) override
    {
        Source = AMetaSource;
        if (!AMetaSource)
            return;
        AMetaSource->SetScriptHost(this);
        if (auto* ms = dynamic_cast<TKvMetaSource*>(AMetaSource))
            ms->OnBeforeExecuteScript = [this](QObject*) { Calls << "before"; };
    }
    bool DoExecuteScriptEvent(QObject*, const QString& AScriptName) override
    {
        const QString name = AScriptName.trimmed();
        if (name.isEmpty())
            return false;
        Calls << name;
        if (OnRun)
            OnRun(name);
        if (name == FailOn)
            throw EKvException("script stopped: " + name);
        return true;
    }
    bool DoGetScriptEvent(QObject*, QString&) override { return false; }
    void ExecuteScriptFromField(const QString&, TField*) override {}
};

// The schema above on SQLite or the Firebird test server, registered as the BDE database "MAIN".
std::unique_ptr<TBdeTestDatabase> MakeBackend(const QString& name)
{
    std::unique_ptr<TBdeTestDatabase> be = MakeBdeTestDatabase(name);
    be->Exec(kSchema);
    be->Db("MAIN");
    return be;
}

void AddBackendRows()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("SQLite") << "SQLite";
    QTest::newRow("Firebird") << "Firebird";
}

#define KV_BACKEND()                                                                               \
    QFETCH(QString, backend);                                                                      \
    if (backend == "Firebird")                                                                     \
        KV_REQUIRE_FB_SERVER();                                                                    \
    std::unique_ptr<TBdeTestDatabase> be = MakeBackend(backend)

// The three-table TABLE source: STATES <- CUSTOMERS <- ORDERS (the main table, last).
void DefineOrders(TKvMetaSource& ms, TDataType type = dtTable)
{
    TKvMetaData& md = *ms.MetaData();
    md.DataTechnology = dtBDE;
    md.DataType = type;
    md.DataBaseName = "MAIN";
    md.MetaTables.AddMetaTable("", "STATES", "", "ID", "ST");
    md.MetaTables.AddMetaTable("", "CUSTOMERS", "STATE_ID-ST", "ID", "CUST");
    md.MetaTables.AddMetaTable("", "ORDERS", "CUST_ID-CUST", "ID", "");
    md.MetaFields.AddMetaField("ID", "Номер", "KEY;HIDE", "1", "8");
    md.MetaFields.AddMetaField("CUST_ID", "Код клиента", "HIDE", "", "");
    md.MetaFields.AddMetaField("QTY", "Количество", "", "2", "x");
    md.MetaFields.AddMetaField("PRICE", "Цена", "FORMAT #,##0.00;", "2", "12");
    md.MetaFields.AddMetaField("ODATE", "Дата", "FORMAT dd/mm/yyyy", "3", "");
    md.MetaFields.AddMetaField("CUST.NAME", "Клиент", "SMALLREF", "3", "");
    md.MetaFields.AddMetaField("CUST.PHONE", "Телефон", "", "", "");
    md.MetaFields.AddMetaField("ST.TITLE", "Регион", "", "", "");
}

} // namespace

class TestKvMetaSource : public QObject {
    Q_OBJECT

private slots:
    // The standard connection strings fill in the path; none carries a user or a password.
    void standardConnectionStrings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("excel") << "EXCEL"
                               << "Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=/data/book.xls;"
                                  "Extended Properties=Excel 8.0";
        QTest::newRow("oracle") << "ORACLE"
                                << "Provider=OraOLEDB.Oracle.1;Persist Security Info=True;Data Source=/data/book.xls";
    }
    void standardConnectionStrings()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        TKvMetaSource ms;
        ms.MetaData()->DataBaseName = name;
        ms.MetaData()->Path = QStringLiteral("/data/book.xls");
        QCOMPARE(ms.GetConnectionString(), expected);
    }

    void sectionWithEnabled()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("grid.ini");
        TKvMetaSource ms;
        DefineOrders(ms);
        ms.SetEnabled(false);
        ms.SaveToFile(file, "DATASOURCE");
        TKvIniFile ini(file);
        const QStringList keys = ini.ReadSection("DATASOURCE");
        QCOMPARE(keys.last(), QString("ENABLED"));
        QCOMPARE(ini.ReadString("DATASOURCE", "ENABLED", ""), QString("0"));
        TKvMetaSource back;
        back.LoadFromFile(file, "DATASOURCE");
        QVERIFY(!back.Enabled());
        QCOMPARE(back.MetaFields().Count(), 8);
        // A disabled source does not build, without a message.
        QVERIFY(!back.Prepare());
        // A file name without a file part writes nothing.
        ms.SaveToFile(dir.path() + "/", "DATASOURCE");
        QVERIFY(!QFile::exists(dir.path() + "/.ini"));
    }

    void checkMessages_data()
    {
        QTest::addColumn<int>("technology");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("no alias") << int(dtBDE) << int(dtQuery) << "" << "SELECT 1" << "Не указан ни один алиас подключения.";
        QTest::newRow("no tables") << int(dtBDE) << int(dtTable) << "MAIN" << "" << "Не указано ни одной таблицы.";
        QTest::newRow("no sql") << int(dtIBX) << int(dtQuery) << "MAIN" << "  " << "Не указан текста SQL-запроса.";
        QTest::newRow("custom without set") << int(dtCustom) << int(dtQuery) << "" << "" << "Не настроен источник данных.";
    }
    void checkMessages()
    {
        QFETCH(int, technology);
        QFETCH(int, type);
        QFETCH(QString, alias);
        QFETCH(QString, sql);
        QFETCH(QString, message);
        TKvMetaSource ms;
        ms.MetaData()->DataTechnology = TDataTechnology(technology);
        ms.MetaData()->DataType = TDataType(type);
        ms.MetaData()->DataBaseName = alias;
        ms.SQL().SetText(sql);
        TTestDialogService dialogs;
        dialogs.ExpectMessage(message, mrOk);
        QVERIFY(!ms.Prepare());
        dialogs.VerifyAllUsed();
    }

    void querySourceWithNamedFilterAndMacros_data() { AddBackendRows(); }
    void querySourceWithNamedFilterAndMacros()
    {
        KV_BACKEND();
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        ms->SetDataSetPrefix("w_");
        TKvMetaData& md = *ms->MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtQuery;
        md.DataBaseName = "MAIN";
        md.SQL.Add("SELECT ID, QTY, NOTE FROM ORDERS");
        md.SQL.Add("WHERE CUST_ID = [CUST] AND NOTE <> '[NOTE]'");
        md.SQL.Add("/* INSERT NAMEDFILTER BEGIN */ /* INSERT NAMEDFILTER END */");
        md.SQL.Add("ORDER BY ID");
        md.NamedFilters.Add("Крупные", "QTY >= 10");
        md.MetaFields.AddMetaField("QTY", "Кол-во", "", "", "5");
        // The window link's values: a record value and a typed text.
        QString cust = "1";
        ms->OnSQLTextEvent = [&](QObject*, const QString& sql) {
            return KvReplaceSqlMacros(sql, [&](const QString& n, TKvSqlContext, QString& v, bool& isText) {
                isText = false;
                if (n == "CUST")
                    v = cust;
                else if (n == "NOTE")
                    v = "it's";
                else
                    return false;
                return true;
            });
        };
        QVERIFY(ms->Prepare());
        TDataSet* ds = ms->DataSet();
        QVERIFY(ds && ds->Active());
        QCOMPARE(ds->objectName(), QString("w_MainQuery"));
        QCOMPARE(ds->RecordCount(), 2);
        QCOMPARE(ds->FieldByName("QTY")->DisplayLabel(), QString("Кол-во"));
        QCOMPARE(ds->FieldByName("QTY")->DisplayWidth(), 5);
        QVERIFY(ms->SQLPart().GetQuerySQL(ds).contains("NOTE <> 'it''s'"));
        QVERIFY(ms->SQLPart().GetQuerySQL(ds).contains("/* INSERT NAMEDFILTER BEGIN */ /* INSERT NAMEDFILTER END */"));

        ms->ApplyNamedFilter("Крупные");
        QVERIFY(ms->Prepare());
        QCOMPARE(ms->DataSet()->RecordCount(), 1);
        QVERIFY(ms->SQLPart().GetQuerySQL(ms->DataSet())
                    .contains("/* INSERT NAMEDFILTER BEGIN */ AND QTY >= 10 /* INSERT NAMEDFILTER END */"));

        // A link value that is no well-formed literal outside quotes is refused, naming the macro.
        cust = "1 OR 1=1";
        KV_EXPECT_THROW(ms->Prepare(), EKvSqlMacroError, "[CUST]");
    }

    // The columns of related tables stand where the window file places them, a look-up among
    // them: the grid shows them in that order.
    void referenceColumnsStandInFileOrder()
    {
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend("SQLite");
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        TKvMetaData& md = *ms->MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtTable;
        md.DataBaseName = "MAIN";
        md.MetaTables.AddMetaTable("", "CUSTOMERS", "", "ID", "CUST");
        md.MetaTables.AddMetaTable("", "ORDERS", "CUST_ID-CUST", "ID", "");
        md.MetaFields.AddMetaField("ID", "Номер", "KEY", "1", "8");
        md.MetaFields.AddMetaField("CUST.NAME", "Клиент", "SMALLREF", "1", "");
        md.MetaFields.AddMetaField("CUST_ID", "Код клиента", "HIDE", "", "");
        md.MetaFields.AddMetaField("CUST.PHONE", "Телефон", "", "", "");
        md.MetaFields.AddMetaField("QTY", "Количество", "", "2", "");
        QVERIFY(ms->Prepare());
        TDBGridModel grid;
        grid.SetDataSource(ms);
        QStringList headers;
        for (int c = 0; c < grid.columnCount(); ++c)
            headers << grid.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"Номер", "Клиент", "Телефон", "Количество"}));
        QVERIFY(ms->DataSet()->Locate("ID", 1));
        QCOMPARE(grid.index(0, 1).data().toString(), QString("Иванов"));
    }

    void tableSourceBuildsReferences_data() { AddBackendRows(); }
    void tableSourceBuildsReferences()
    {
        KV_BACKEND();
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        ms->SetDataSetPrefix("w1_");
        DefineOrders(*ms);
        QVERIFY(ms->Prepare());
        TDataSet* main = ms->DataSet();
        QVERIFY(main && main->Active());
        QCOMPARE(main->objectName(), QString("w1_ORDERS"));
        QVERIFY(ms->FindDataSetByName("w1_CUST"));
        QVERIFY(ms->FindDataSetByName("w1_ST"));
        QCOMPARE(ms->EditDataSet(), main);
        QVERIFY(ms->DataSetByName("w1_ST")->ReadOnly());
        KV_EXPECT_THROW(ms->DataSetByName("w1_X"), EKvException, "Не найдена таблица: w1_X");

        // The configured fields only, with captions, widths, HIDE and FORMAT.
        QVERIFY(!main->FindField("NOTE"));
        QCOMPARE(main->FieldByName("ID")->DisplayLabel(), QString("Номер"));
        QVERIFY(!main->FieldByName("ID")->Visible());
        QVERIFY(!main->FieldByName("CUST_ID")->Visible());
        QCOMPARE(main->FieldByName("QTY")->DisplayWidth(), 30);
        QCOMPARE(main->FieldByName("PRICE")->DisplayWidth(), 12);
        QCOMPARE(main->FieldByName("CUSTNAME")->FieldKind(), fkLookup);
        QCOMPARE(main->FieldByName("CUSTPHONE")->FieldKind(), fkCalculated);
        QCOMPARE(main->FieldByName("CUSTNAME")->DisplayLabel(), QString("Клиент"));
        QCOMPARE(ms->DataSetByName("w1_CUST")->FieldByName("NAME")->DisplayLabel(), QString("Клиент"));

        QVERIFY(main->Locate("ID", 1));
        QCOMPARE(main->FieldByName("PRICE")->DisplayText(), QString("1") + QChar(0xA0) + "234,50");
        QCOMPARE(main->FieldByName("CUSTNAME")->AsString(), QString("Иванов"));
        QCOMPARE(main->FieldByName("CUSTPHONE")->AsString(), QString("111"));
        QCOMPARE(main->FieldByName("STTITLE")->AsString(), QString("Москва")); // through CUSTOMERS
        QVERIFY(main->Locate("ID", 3));
        QCOMPARE(main->FieldByName("CUSTNAME")->AsString(), QString("Петров"));
        QCOMPARE(main->FieldByName("STTITLE")->AsString(), QString("Тверь"));
        QVERIFY(main->Locate("ID", 4));
        QCOMPARE(main->FieldByName("CUSTPHONE")->AsString(), QString("333"));
        QVERIFY(main->FieldByName("STTITLE")->IsNull()); // no state: nothing, not the previous one

        // Relations derived from the tables, last table first.
        QCOMPARE(ms->MetaTableRelations().Count(), 2);
        QCOMPARE(ms->MetaTableRelations().Items(0)->TableName_To, QString("CUST"));
        QCOMPARE(ms->MetaTableRelations().Items(0)->RelationType, rtFindKey);
        QCOMPARE(ms->MetaTableRelations().Items(1)->FieldName_From, QString("STATE_ID"));

        // A post is written at once (and committed): another connection sees it.
        QVERIFY(main->Locate("ID", 2));
        main->Edit();
        main->FieldByName("QTY")->SetAsInteger(99);
        main->Post();
        TQuery check;
        check.SetDatabase(&be->Db());
        check.SetSQL("SELECT QTY FROM ORDERS WHERE ID = 2");
        check.Open();
        QCOMPARE(check.Fields(0)->AsInteger(), 99);
    }

    void relationToUnknownAlias()
    {
        TKvMetaSource ms;
        ms.MetaTables().AddMetaTable("", "ORDERS", "CUST_ID-NOPE", "ID", "");
        KV_EXPECT_THROW(ms.BuildRelations(), EKvException, "Не найдена таблица: NOPE");
    }

    void editTextsOfQueryTable()
    {
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend("SQLite");
        TKvMetaSource ms;
        ms.MetaData()->DataTechnology = dtBDE;
        ms.MetaData()->DataBaseName = "MAIN";
        ms.MetaTables().AddMetaTable("", "T", "", "ID", "A");
        ms.MetaFields().AddMetaField("ID", "", "KEY;READONLY", "", "");
        ms.MetaFields().AddMetaField("NAME", "", "", "", "");
        const TKvEditSQLTexts texts = ms.SQLPart().CollectEditSQLTexts();
        const QString select = "SELECT\r\n  A.ID,\r\n  A.NAME\r\nFROM\r\n  T A\r\nWHERE\r\n    A.ID = :ID";
        QCOMPARE(texts.Select, select);
        QCOMPARE(texts.Refresh, select);
        QCOMPARE(texts.Insert, QString("INSERT INTO T(\r\n  NAME\r\n)\r\nVALUES (\r\n  :NAME\r\n)"));
        QCOMPARE(texts.Modify, QString("UPDATE T\r\nSET\r\n  NAME = :NAME\r\nWHERE\r\n  ID = :ID"));
        QCOMPARE(texts.Delete, QString("DELETE FROM T\r\nWHERE\r\n  ID = :ID"));
        // Without a KEY field among the columns.
        ms.MetaFields().GetMetaField(0)->FieldSwitch = "READONLY";
        KV_EXPECT_THROW(ms.SQLPart().CollectEditSQLTexts(), EKvException, "Нет полей с переключателем KEY");
    }

    // A master and its detail, linked by a filter on the detail's rows or by a parameter of its
    // query: the detail when both open, then after each step of the master to its next row.
    void masterDetail_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("masterSql");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("filterType");
        QTest::addColumn<QString>("detailSql");
        QTest::addColumn<bool>("linkField"); // the detail lists its link field among its columns
        QTest::addColumn<QString>("shown");  // the detail's column the states list
        // After the opening and after each step: the detail's filter | its rows' shown values |
        // the link field's value for a new record | the refreshes of the detail so far.
        QTest::addColumn<QStringList>("states");
        for (const char* backend : {"SQLite", "Firebird"}) {
            QTest::addRow("%s by filter", backend)
                << QString(backend) << "SELECT ID, NAME FROM CUSTOMERS ORDER BY ID" << "ID" << "CUST_ID"
                << int(ftFilter) << "SELECT ID, CUST_ID, QTY FROM ORDERS" << true << "ID"
                << QStringList{"CUST_ID='1' | 1,2 | 1 | 0", "CUST_ID='2' | 3 | 2 | 0"};
            // Order 2 has the customer of order 1: nothing re-opens; order 3 has customer 2.
            QTest::addRow("%s by parameter", backend)
                << QString(backend) << "SELECT O.ID, O.CUST_ID FROM ORDERS O ORDER BY O.ID" << "CUST_ID" << "ID"
                << int(ftQueryParam) << "SELECT ID, NAME FROM CUSTOMERS WHERE ID = :Master.ID" << false << "NAME"
                << QStringList{" | Иванов | - | 1", " | Иванов | - | 1", " | Петров | - | 2"};
        }
    }
    void masterDetail()
    {
        KV_BACKEND();
        QFETCH(QString, masterSql);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, filterType);
        QFETCH(QString, detailSql);
        QFETCH(bool, linkField);
        QFETCH(QString, shown);
        QFETCH(QStringList, states);
        QObject window;
        auto* master = new TKvMetaSource(&window);
        master->SetDataSetPrefix("m_");
        master->MetaData()->DataTechnology = dtBDE;
        master->MetaData()->DataBaseName = "MAIN";
        master->SQL().SetText(masterSql);
        master->MetaData()->DetailFieldNameFrom = from;
        master->MetaData()->DetailFieldNameTo = to;
        master->MetaData()->DetailFilterType = TFilterType(filterType);
        auto* detail = new TKvMetaSource(&window);
        detail->SetDataSetPrefix("d_");
        detail->MetaData()->DataTechnology = dtBDE;
        detail->MetaData()->DataBaseName = "MAIN";
        detail->SQL().SetText(detailSql);
        if (linkField)
            detail->MetaFields().AddMetaField(to, "", "", "", "");
        master->SetDetailSource(detail);
        int refreshes = 0;
        master->OnBeforeRefreshDetail = [&](QObject*) { ++refreshes; };
        auto state = [&] {
            TDataSet* ds = detail->DataSet();
            QStringList values;
            for (ds->First(); !ds->Eof(); ds->Next())
                values << ds->FieldByName(shown)->AsString();
            const TKvMetaField* link = detail->MetaFields().FindMetaField(to);
            return QStringList{ds->Filter(), values.join(','), link ? link->NewValue : QString("-"),
                               QString::number(refreshes)}
                .join(" | ");
        };
        QVERIFY(detail->Prepare());
        QVERIFY(master->Prepare());
        QStringList seen{state()};
        while (seen.size() < states.size()) {
            master->DataSet()->Next();
            seen << state();
        }
        QCOMPARE(seen, states);
    }

    void userFilterAndSorting_data() { AddBackendRows(); }
    void userFilterAndSorting()
    {
        KV_BACKEND();
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        ms->MetaData()->DataTechnology = dtBDE;
        ms->MetaData()->DataBaseName = "MAIN";
        ms->MetaData()->SortWithPrimaryKey = true;
        ms->SQL().SetText("SELECT ID, CUST_ID, QTY, PRICE, NOTE FROM ORDERS ORDER BY ID");
        ms->MetaFields().AddMetaField("ID", "", "KEY", "", "");
        ms->MetaFields().AddMetaField("NOTE", "Примечание", "KEY", "", "");
        ms->SetFilter("QTY > 1");
        QVERIFY(ms->Prepare());
        TDataSet* ds = ms->DataSet();
        QCOMPARE(ds->RecordCount(), 3);
        ms->SetUserFilter("QTY < 20");
        QCOMPARE(ds->Filter(), QString("QTY > 1 AND QTY < 20"));
        QCOMPARE(ds->RecordCount(), 2);
        ms->SetUserFilter("QTY < 10"); // replaces the first user filter
        QCOMPARE(ds->Filter(), QString("QTY > 1 AND QTY < 10"));
        QCOMPARE(ds->RecordCount(), 1);
        ms->SetUserFilter("");
        QCOMPARE(ds->Filter(), QString("QTY > 1"));
        QCOMPARE(ds->RecordCount(), 3);

        // Sorting by number with the key fields (numbers 1 and 5) appended.
        ms->SQLPart().OrderByFieldNumber(2);
        QVERIFY(ms->SQLPart().GetQuerySQL(ms->DataSet()).trimmed().endsWith("ORDER BY 3, 1, 5"));
        QVERIFY(ms->DataSet()->Active());
        ms->DataSet()->First();
        QCOMPARE(ms->DataSet()->FieldByName("QTY")->AsInteger(), 5);
        ms->SQLPart().OrderByFieldName("PRICE");
        QVERIFY(ms->SQLPart().GetQuerySQL(ms->DataSet()).trimmed().endsWith("ORDER BY PRICE, ID, NOTE"));
        ms->DataSet()->First();
        QCOMPARE(ms->DataSet()->FieldByName("ID")->AsInteger(), 3);
        QCOMPARE(ms->SQLPart().FieldNumberByName("NOTE"), 5);
        QCOMPARE(ms->SQLPart().FieldNumberByCaption("Примечание"), 5);
        QCOMPARE(ms->SQLPart().FieldNumberByName("NOPE"), -1);
    }

    void tableSortingAndKeys_data() { AddBackendRows(); }
    void tableSortingAndKeys()
    {
        KV_BACKEND();
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms);
        QVERIFY(ms->Prepare());
        TDataSet* main = ms->DataSet();
        ms->SQLPart().OrderByFieldNumber(2); // QTY
        main->First();
        QCOMPARE(main->FieldByName("QTY")->AsInteger(), 1);
        QCOMPARE(ms->GetKeyFields(), QString("ID"));
        ms->SetKeyValue("3");
        QCOMPARE(ms->GetKeyValue(), QString("3"));
        QCOMPARE(main->FieldByName("QTY")->AsInteger(), 20);
        ms->SetKeyValue(" 2 | ignored");
        QCOMPARE(main->FieldByName("ID")->AsInteger(), 2);
    }

    void queryTableKeyWalk_data() { AddBackendRows(); }
    void queryTableKeyWalk()
    {
        KV_BACKEND();
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, dtQueryTable);
        ms->SQL().SetText("SELECT O.ID, O.CUST_ID, O.QTY, C.NAME AS CUSTNAME FROM ORDERS O "
                          "JOIN CUSTOMERS C ON C.ID = O.CUST_ID ORDER BY O.ID");
        QVERIFY(ms->Prepare());
        QVERIFY(ms->EditDataSet() != ms->DataSet());
        ms->SetKeyValue("3");
        QCOMPARE(ms->DataSet()->FieldByName("ID")->AsInteger(), 3);
        ms->SetKeyValue("77"); // no such record: the walk ends at the end
        QVERIFY(ms->DataSet()->Eof());
    }

    void automaticNumbers_data() { AddBackendRows(); }
    void automaticNumbers()
    {
        KV_BACKEND();
        TManualClock clock;
        clock.SetNow(EncodeDate(2026, 7, 1));
        SetClock(&clock);
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms);
        QVERIFY(ms->Prepare());
        QCOMPARE(ms->EditingPart().NextCode("ID"), 5);
        QCOMPARE(ms->EditingPart().NextNumber("QTY", "ODATE"), 16); // 2026: 5, 15, 1
        KV_EXPECT_THROW(ms->EditingPart().NextCode("ID; DROP TABLE T"), EKvException, "ID; DROP TABLE T");
        ms->MetaData()->DataTechnology = dtADO;
        KV_EXPECT_THROW(ms->EditingPart().NextNumber("QTY", "ODATE"), EKvException,
                        "Технология доступа ADO_TYPE не поддерживает переключатель NEXTNUMBER");
        ms->MetaData()->DataTechnology = dtIBX;
        KV_EXPECT_THROW(ms->EditingPart().NextCode("ID"), EKvException,
                        "Технология доступа IBX_TYPE не поддерживает переключатель NEXTCODE");
        SetClock(nullptr);
    }

    void dropDownList_data() { AddBackendRows(); }
    void dropDownList()
    {
        KV_BACKEND();
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms);
        QVERIFY(ms->Prepare());
        QCOMPARE(ms->SQLPart().CollectComplexLikeSQL("CUSTNAME"),
                 QString("SELECT ID AS CUST_ID, NAME AS CUSTNAME FROM CUSTOMERS WHERE NAME LIKE'%[CUSTNAME]%' "
                         "ORDER BY NAME"));
        QStringList items, keys;
        QVERIFY(!ms->FillDropList("CUSTNAME", "O'B", items, keys));
        QCOMPARE(items, QStringList{"O'Brien"});
        QCOMPARE(keys, QStringList{"3"});
        ms->FillDropList("CUSTNAME", "ов", items, keys);
        QCOMPARE(items, (QStringList{"Иванов", "Петров"}));
        QCOMPARE(keys, (QStringList{"1", "2"}));
    }

    void scriptsRunInOrder_data() { AddBackendRows(); }
    void scriptsRunInOrder()
    {
        KV_BACKEND();
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms);
        TKvMetaData& md = *ms->MetaData();
        md.AfterOpenScript = "open";
        md.BeforeInsertScript = "beforeInsert";
        md.AfterInsertScript = "afterInsert";
        md.BeforeEditScript = "beforeEdit";
        md.AfterEditScript = "afterEdit";
        md.BeforeDeleteScript = "beforeDelete";
        md.AfterDeleteScript = "afterDelete";
        md.GoAfterInsert = aiLast;
        TFakeScripts scripts;
        scripts.SetMetaSource(ms);
        QStringList seen;
        scripts.OnRun = [&](const QString& name) {
            TDataSet* ed = ms->EditDataSet();
            if (name == "beforeInsert")
                seen << QString("state=%1 cust=%2").arg(ed->State()).arg(ed->FieldByName("CUST_ID")->AsString());
            if (name == "afterInsert")
                seen << QString("state=%1").arg(ed->State());
            if (name == "beforeDelete" || name == "afterDelete")
                seen << QString("count=%1").arg(ed->RecordCount());
        };
        QVERIFY(ms->Prepare());
        QCOMPARE(scripts.Calls, (QStringList{"before", "open"}));
        scripts.Calls.clear();

        // Through the record edit dialog, as the data windows edit.
        TTestDialogService dialogs;
        TKvDBEditDlg dlg(&window);
        dlg.SetMetaSource(ms);
        dlg.Prepare();
        ms->ReplaceItemNewValue("CUST_ID", "2"); // a master's value for the next insert
        scripts.FailOn = "afterInsert"; // the dialog stays open, nothing is posted
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            TDataSet* ed = ms->EditDataSet();
            ed->FieldByName("ID")->SetAsInteger(10);
            ed->FieldByName("QTY")->SetAsInteger(7);
            dialogs.ExpectMessage("script stopped: afterInsert");
            d->done(mrOk);
            [&] { QCOMPARE(ed->State(), dsInsert); }();
            scripts.FailOn.clear();
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(dlg.Add());
        QCOMPARE(ms->DataSet()->FieldByName("ID")->AsInteger(), 10); // GOAFTERINSERT LAST
        QCOMPARE(ms->DataSet()->FieldByName("CUSTNAME")->AsString(), QString("Петров"));

        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            ms->EditDataSet()->FieldByName("QTY")->SetAsInteger(8);
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(dlg.Edit());

        scripts.FailOn = "beforeDelete"; // nothing is deleted
        QVERIFY_THROWS_EXCEPTION(EKvException, dlg.Delete());
        scripts.FailOn.clear();
        QVERIFY(dlg.Delete());
        dialogs.VerifyAllUsed();
        QCOMPARE(scripts.Calls,
                 (QStringList{"before", "beforeInsert", "before", "afterInsert", "before", "afterInsert", "before",
                              "beforeEdit", "before", "afterEdit", "before", "beforeDelete", "before", "beforeDelete",
                              "before", "afterDelete"}));
        QCOMPARE(seen, (QStringList{QString("state=%1 cust=2").arg(dsInsert), QString("state=%1").arg(dsInsert),
                                    QString("state=%1").arg(dsInsert), "count=5", "count=5", "count=4"}));
        // The changes are in the database.
        TQuery check;
        check.SetDatabase(&be->Db());
        check.SetSQL("SELECT COUNT(*) FROM ORDERS");
        check.Open();
        QCOMPARE(check.Fields(0)->AsInteger(), 4);
    }

    // ---- Firebird through IBX: the technology with real transactions ----

    void ibxQueryTableEditSet()
    {
        KV_REQUIRE_FB_SERVER();
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend("Firebird");
        TIBDatabase ib;
        ib.SetDatabaseName(be->Fb()->DatabaseName());
        const TFbConnectParams p = be->Fb()->Params();
        ib.Params().Add("user_name=" + p.User);
        ib.Params().Add("password=" + p.Password);
        ib.Params().Add("lc_ctype=" + p.Charset);
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, dtQueryTable);
        ms->MetaData()->DataTechnology = dtIBX;
        ms->MetaData()->AfterEditScript = "afterEdit";
        ms->SQL().SetText("SELECT O.ID, O.CUST_ID, O.QTY, C.NAME AS CUSTNAME FROM ORDERS O "
                          "JOIN CUSTOMERS C ON C.ID = O.CUST_ID ORDER BY O.ID");
        ms->OnDBConnect = [&](QObject*, const QString&) { ms->SetConnection(&ib); };
        QVERIFY(ms->Prepare());
        auto* ed = qobject_cast<TIBDataSet*>(ms->EditDataSet());
        QVERIFY(ed);
        const TKvEditSQLTexts texts = ms->SQLPart().CollectEditSQLTexts();
        QCOMPARE(ed->SelectSQL().Text().trimmed(), texts.Select);
        QCOMPARE(ed->ModifySQL().Text().trimmed(), texts.Modify);
        QCOMPARE(texts.Modify, QString("UPDATE ORDERS\r\nSET\r\n  CUST_ID = :CUST_ID,\r\n  QTY = :QTY,\r\n  PRICE = :PRICE,\r\n  "
                                         "ODATE = :ODATE\r\nWHERE\r\n  ID = :ID"));
        QCOMPARE(ms->DataSet()->RecordCount(), 4);

        // An edit through the edit set is posted and committed: a new attachment sees it.
        QVERIFY(ms->DataSet()->Locate("ID", 2));
        {
            TTestDialogService dialogs;
            TKvDBEditDlg dlg(&window);
            dlg.SetMetaSource(ms);
            dlg.Prepare();
            dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
                TDataSet* ed = ms->EditDataSet();
                [&] {
                    QCOMPARE(ed->FieldByName("QTY")->AsInteger(), 15);
                    QCOMPARE(ed->FieldByName("CUSTNAME")->AsString(), QString("Иванов"));
                }();
                ed->FieldByName("QTY")->SetAsInteger(42);
                d->done(mrOk);
                return d->result();
            });
            QVERIFY(dlg.Edit());
            dialogs.VerifyAllUsed();
        }
        TIBDatabase check;
        check.SetDatabaseName(be->Fb()->DatabaseName());
        check.Params().Add("user_name=" + p.User);
        check.Params().Add("password=" + p.Password);
        TIBTransaction tr;
        tr.SetDefaultDatabase(&check);
        TIBQuery q;
        q.SetDatabase(&check);
        q.SetTransaction(&tr);
        q.SetSQL("SELECT QTY FROM ORDERS WHERE ID = 2");
        q.Open();
        QCOMPARE(q.Fields(0)->AsInteger(), 42);
        QVERIFY(ms->DataSet()->Locate("ID", 2));
        QCOMPARE(ms->DataSet()->FieldByName("QTY")->AsInteger(), 42);

        // A filter builder on an IBX query filters record by record.
        TKvFilterBuilder b;
        b.SetDataSet(ms->DataSet());
        b.AddFilter("QTY", ">", "10", ftInteger);
        b.ApplyFilter();
        QCOMPARE(b.FilterType(), sftCalculated);
        QCOMPARE(ms->DataSet()->RecordCount(), 2);
        b.ResetFilter();

        // Without a KEY field among the main table's columns.
        ms->MetaFields().GetMetaField(0)->FieldSwitch = "HIDE";
        KV_EXPECT_THROW(ms->Prepare(), EKvException, "Нет полей с переключателем KEY");
    }

    void ibxTableEditsAreCommitted()
    {
        KV_REQUIRE_FB_SERVER();
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend("Firebird");
        const TFbConnectParams p = be->Fb()->Params();
        auto connect = [&](TIBDatabase& db) {
            db.SetDatabaseName(be->Fb()->DatabaseName());
            db.Params().Add("user_name=" + p.User);
            db.Params().Add("password=" + p.Password);
            db.Params().Add("lc_ctype=" + p.Charset);
        };
        {
            TIBDatabase ib;
            connect(ib);
            QObject window;
            auto* ms = new TKvMetaSource(&window);
            DefineOrders(*ms);
            ms->MetaData()->DataTechnology = dtIBX;
            ms->OnDBConnect = [&](QObject*, const QString&) { ms->SetConnection(&ib); };
            QVERIFY(ms->Prepare());
            TDataSet* main = ms->DataSet();
            QVERIFY(main->Locate("ID", 1));
            QCOMPARE(main->FieldByName("CUSTNAME")->AsString(), QString("Иванов"));
            QCOMPARE(main->FieldByName("STTITLE")->AsString(), QString("Москва"));
            main->Edit();
            main->FieldByName("QTY")->SetAsInteger(77);
            main->Post(); // the grid's in-place edit: no dialog, no explicit commit
            KV_EXPECT_THROW(ms->EditingPart().NextCode("ID"), EKvException,
                            "Технология доступа IBX_TYPE не поддерживает переключатель NEXTCODE");
        } // the window closes
        TIBDatabase check;
        connect(check);
        TIBTransaction tr;
        tr.SetDefaultDatabase(&check);
        TIBQuery q;
        q.SetDatabase(&check);
        q.SetTransaction(&tr);
        q.SetSQL("SELECT QTY FROM ORDERS WHERE ID = 1");
        q.Open();
        QCOMPARE(q.Fields(0)->AsInteger(), 77);
    }

    // After a restart of the server the errors speak of reading and writing the connection, not of
    // the network request: the source still reconnects by the server's error codes, and says so
    // clearly when the server stays away.
    void ibxReconnectsAfterServerRestart()
    {
        KV_REQUIRE_FB_SERVER();
        // A private server: stopping the shared one would break the other tests.
        const QString script = QStringLiteral(KV_FB_SERVER_SCRIPT);
        QProcess start;
        start.start(script, {QStringLiteral("start")});
        QVERIFY(start.waitForFinished(60000));
        QCOMPARE(start.exitCode(), 0);
        QHash<QString, QString> env;
        for (const QString& line : QString::fromLocal8Bit(start.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QString l = line.trimmed().mid(7);
            const int eq = l.indexOf(QLatin1Char('='));
            if (eq > 0)
                env.insert(l.left(eq), l.mid(eq + 1));
        }
        const QString instance = env.value(QStringLiteral("KV_TEST_FB_INSTANCE"));
        QVERIFY(!instance.isEmpty());
        auto stopServer = qScopeGuard([&] { QProcess::execute(script, {QStringLiteral("stop"), instance}); });

        TFbConnectParams p;
        p.Database = env.value("KV_TEST_FB_HOST") + ':' + env.value("KV_TEST_FB_DATABASES") + "/restart.fdb";
        p.User = env.value("KV_TEST_FB_USER");
        p.Password = env.value("KV_TEST_FB_PASSWORD");
        {
            TFbConnection c(p);
            c.CreateDatabase(QStringLiteral("WIN1251"));
            for (const QString& sql : kSchema) {
                auto tr = c.CreateTransaction({"read_committed", "rec_version", "nowait"});
                auto st = c.CreateStatement(tr.get());
                st->Prepare(sql);
                st->Execute({});
                tr->Commit();
            }
        }
        TIBDatabase ib;
        ib.SetDatabaseName(p.Database);
        ib.Params().Add("user_name=" + p.User);
        ib.Params().Add("password=" + p.Password);
        ib.Params().Add("lc_ctype=WIN1251");
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms, dtQuery);
        ms->MetaData()->DataTechnology = dtIBX;
        ms->SQL().SetText("SELECT ID, QTY FROM ORDERS ORDER BY ID");
        ms->OnDBConnect = [&](QObject*, const QString&) { ms->SetConnection(&ib); };
        int reconnects = 0;
        ms->OnDBReconnect = [&](QObject*, const QString&) {
            ++reconnects;
            ib.Reconnect();
        };
        QVERIFY(ms->Prepare());
        QCOMPARE(ms->DataSet()->RecordCount(), 4);

        QCOMPARE(QProcess::execute(script, {QStringLiteral("kill"), instance}), 0);
        QCOMPARE(QProcess::execute(script, {QStringLiteral("resume"), instance}), 0);
        ms->RefreshWithBookmark(); // "Обновить"
        // The connection mends itself at its next use; the window's own reconnection is then not needed.
        QVERIFY(reconnects <= 1);
        QVERIFY(ms->DataSet()->Active());
        QCOMPARE(ms->DataSet()->RecordCount(), 4);

        // The server stays away: the refresh raises a message naming the database, not an empty grid.
        QCOMPARE(QProcess::execute(script, {QStringLiteral("kill"), instance}), 0);
        try {
            ms->RefreshWithBookmark();
            QFAIL("a refresh without a server succeeded");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().startsWith(msg::SqlConnectionLost) && e.Message().contains(QStringLiteral("не удалось")),
                     qPrintable(e.Message()));
            // Told once: the failed restore gives the server's reason, not the same words again.
            QVERIFY2(e.Message().count(QStringLiteral("Соединение с базой данных потеряно")) == 1, qPrintable(e.Message()));
            QVERIFY(!e.Message().contains(p.Password));
        }
        QVERIFY(reconnects >= 1);
        QCOMPARE(QProcess::execute(script, {QStringLiteral("resume"), instance}), 0);
        ms->RefreshWithBookmark();
        QCOMPARE(ms->DataSet()->RecordCount(), 4);
        ib.Close();
    }

    void scriptTextOfTheRecord()
    {
        std::unique_ptr<TBdeTestDatabase> be = MakeBackend("SQLite");
        QObject window;
        auto* ms = new TKvMetaSource(&window);
        DefineOrders(*ms);
        QVERIFY(ms->Prepare());
        QVERIFY(ms->DataSet()->Locate("ID", 4));
        ms->DataSet()->Edit();
        ms->DataSet()->FieldByName("QTY")->SetAsInteger(3);
        QCOMPARE(ms->ReplaceFieldValues("x := '[custname]'; q := [QTY];", false), QString("x := 'O''Brien'; q := 3;"));
        QCOMPARE(ms->ReplaceFieldValues("'[CUSTNAME]'", true), QString("'O<QUOTE_0027><QUOTE_0027>Brien'"));
        ms->DataSet()->Cancel();
    }
};

QTEST_MAIN(TestKvMetaSource)
#include "tst_kvmetasource.moc"
