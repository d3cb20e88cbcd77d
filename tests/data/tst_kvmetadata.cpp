// The definition of a meta source: its section key by key, the enumeration words, the older
// field-list form, switch strings, field and table lookups, the fields text, the filter builder
// and the SQL macro rules.
#include "data/KvFilterBuilder.h"
#include "data/KvMetaData.h"
#include "data/KvSqlMacros.h"
#include "foundation/KvIniFile.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/FormatSettings.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

void FillDefinition(TKvMetaData& md)
{
    md.MetaFields.AddMetaField("ID", "Код", "KEY;HIDE", "1", "10");
    md.MetaFields.AddMetaField("CUST.NAME", "Клиент", "SMALLREF;FORMAT #,##0.00;", "2", "x");
    md.MetaTables.AddMetaTable("", "CUSTOMERS", "", "ID", "CUST");
    md.MetaTables.AddMetaTable("DB2", "ORDERS", "CUST_ID-CUST", "ID", "");
    md.SQL.Add("SELECT *");
    md.SQL.Add("FROM ORDERS WHERE NAME = 'a''b'");
    md.DataBaseName = "MAIN";
    md.Path = "c:\\data\\";
    md.DataTechnology = dtIBX;
    md.DataType = dtQueryTable;
    md.ConnectionString = "Provider=x;";
    md.DetailFieldNameFrom = "ID";
    md.DetailFieldNameTo = "ORDER_ID";
    md.DetailFilterType = ftQueryParam;
    md.RefreshAfterPost = true;
    md.GoAfterInsert = aiInserted;
    md.CheckFilter = false;
    md.Editing = true;
    md.Caption = "Заказы";
    md.FetchAllFlag = true;
    md.SortWithPrimaryKey = true;
    md.AfterOpenScript = "s1";
    md.BeforeEditScript = "s2";
    md.AfterEditScript = "s3";
    md.BeforeInsertScript = "s4";
    md.AfterInsertScript = "s5";
    md.BeforeDeleteScript = "s6";
    md.AfterDeleteScript = "s7";
    md.OnChangeScript = "s8";
    md.NamedFilters.Add("Мои", "ID > 1\r\nAND ID < 5");
}

} // namespace

class TestKvMetaData : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    QString File(const QString& name) const { return FDir.path() + QLatin1Char('/') + name; }

private slots:
    void sectionKeysInOrder()
    {
        TKvMetaData md;
        FillDefinition(md);
        {
            TKvIniFile ini(File("order.ini"));
            md.SaveToIni(&ini, "DATASOURCE");
            ini.UpdateFile();
        }
        TKvIniFile ini(File("order.ini"));
        const QStringList expected{
            "FIELD_COUNT", "FIELDNAME_Line_0", "FIELDCAPTION_Line_0", "FIELDWIDTH_Line_0", "FIELDORDER_Line_0",
            "FIELDSWITCH_Line_0", "FIELDNAME_Line_1", "FIELDCAPTION_Line_1", "FIELDWIDTH_Line_1",
            "FIELDORDER_Line_1", "FIELDSWITCH_Line_1", "TABLE_CNT", "TABLEDATABASENAME_Line_0", "TABLENAME_Line_0",
            "TABLEALIASNAME_Line_0", "TABLEINDEXNAME_Line_0", "TABLERELATION_Line_0", "TABLEDATABASENAME_Line_1",
            "TABLENAME_Line_1", "TABLEALIASNAME_Line_1", "TABLEINDEXNAME_Line_1", "TABLERELATION_Line_1",
            "SQL_Lines", "SQL", "SQL_Line_0", "SQL_Line_1", "DATABASENAME", "PATH", "DATATECHNOLOGY", "DATATYPE",
            "ConnectionString", "DETAIL_FIELDNAME_FROM", "DETAIL_FIELDNAME_TO", "DETAIL_FILTERTYPE",
            "REFRESH_AFTERPOST", "GOAFTERINSERT", "CHECKFILTER", "EDITING", "SOURCECAPTION", "FETCH_ALL",
            "SORT_WITH_PK", "AFTEROPEN_SCRIPT", "BEFOREEDIT_SCRIPT", "AFTEREDIT_SCRIPT", "BEFOREINSERT_SCRIPT",
            "AFTERINSERT_SCRIPT", "BEFOREDELETE_SCRIPT", "AFTERDELETE_SCRIPT", "ONCHANGE_SCRIPT",
            "FILTER_NAME_Lines", "FILTER_NAME", "FILTER_NAME_Line_0", "FILTER_0_TEXT_Lines", "FILTER_0_TEXT",
            "FILTER_0_TEXT_Line_0", "FILTER_0_TEXT_Line_1"};
        QCOMPARE(ini.ReadSection("DATASOURCE"), expected);
        // The words as they stand in the file.
        QCOMPARE(ini.ReadString("DATASOURCE", "DATATECHNOLOGY", ""), QString("IBX_TYPE"));
        QCOMPARE(ini.ReadString("DATASOURCE", "DATATYPE", ""), QString("QUERYTABLE"));
        QCOMPARE(ini.ReadString("DATASOURCE", "DETAIL_FILTERTYPE", ""), QString("DETAIL_FILTERTYPE_QUERYPARAM"));
        QCOMPARE(ini.ReadString("DATASOURCE", "GOAFTERINSERT", ""), QString("INSERTED"));
        QCOMPARE(ini.ReadString("DATASOURCE", "CHECKFILTER", ""), QString("0"));
        QCOMPARE(ini.ReadString("DATASOURCE", "EDITING", ""), QString("1"));
        // A table without an alias is written with its table name.
        QCOMPARE(ini.ReadString("DATASOURCE", "TABLEALIASNAME_Line_1", ""), QString("ORDERS"));

        TKvMetaData back;
        back.LoadFromIni(&ini, "DATASOURCE");
        TKvIniFile again(File("again.ini"));
        back.SaveToIni(&again, "DATASOURCE");
        for (const QString& key : expected) {
            QString want = ini.ReadString("DATASOURCE", key, "<none>");
            if (key == "TABLEALIASNAME_Line_1")
                want = "ORDERS";
            QCOMPARE(again.ReadString("DATASOURCE", key, "<none>"), want);
        }
        QCOMPARE(back.NamedFilters.GetFilterByName("Мои"), QString("ID > 1\r\nAND ID < 5"));
        QCOMPARE(back.SQL.Count(), 2);
        QCOMPARE(back.MetaFields.GetMetaField(1)->FieldSwitch, QString("SMALLREF;FORMAT #,##0.00;"));
    }

    void readDefaultsAndWords_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // "<none>": key missing
        QTest::addColumn<QString>("expected");
        QTest::newRow("no DATATYPE is QUERY") << "DATATYPE" << "<none>" << "QUERY";
        QTest::newRow("Query in wrong case is TABLE") << "DATATYPE" << "Query" << "TABLE";
        QTest::newRow("QUERYTABLE") << "DATATYPE" << "QUERYTABLE" << "QUERYTABLE";
        QTest::newRow("no DATATECHNOLOGY is custom") << "DATATECHNOLOGY" << "<none>" << "CUSTOM_TYPE";
        QTest::newRow("ibx_type lower case is custom") << "DATATECHNOLOGY" << "ibx_type" << "CUSTOM_TYPE";
        QTest::newRow("BDE_TYPE") << "DATATECHNOLOGY" << "BDE_TYPE" << "BDE_TYPE";
        QTest::newRow("ADO_TYPE") << "DATATECHNOLOGY" << "ADO_TYPE" << "ADO_TYPE";
        QTest::newRow("CDE_TYPE") << "DATATECHNOLOGY" << "CDE_TYPE" << "CDE_TYPE";
        QTest::newRow("CLIENT_TYPE") << "DATATECHNOLOGY" << "CLIENT_TYPE" << "CLIENT_TYPE";
        QTest::newRow("unknown filter type") << "DETAIL_FILTERTYPE" << "X" << "DETAIL_FILTERTYPE_FILTER";
        QTest::newRow("query string") << "DETAIL_FILTERTYPE" << "DETAIL_FILTERTYPE_QUERYSTRING"
                                      << "DETAIL_FILTERTYPE_QUERYSTRING";
        QTest::newRow("go after insert last") << "GOAFTERINSERT" << "LAST" << "LAST";
        QTest::newRow("go after insert lower") << "GOAFTERINSERT" << "last" << "NONE";
        QTest::newRow("no CHECKFILTER is on") << "CHECKFILTER" << "<none>" << "1";
        QTest::newRow("no EDITING is off") << "EDITING" << "<none>" << "0";
    }
    void readDefaultsAndWords()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        TKvIniFile ini(File("defaults.ini"));
        ini.EraseSection("S");
        ini.WriteString("S", "SOURCECAPTION", "x");
        if (value != "<none>")
            ini.WriteString("S", key, value);
        TKvMetaData md;
        md.LoadFromIni(&ini, "S");
        TKvIniFile out(File("defaults-out.ini"));
        md.SaveToIni(&out, "S");
        QCOMPARE(out.ReadString("S", key, ""), expected);
    }

    void webServiceIsWrittenAsCustom()
    {
        QCOMPARE(KvDataTechnologyToString(dtWebService), QString("CUSTOM_TYPE"));
        QCOMPARE(KvStringToDataTechnology("CUSTOM_TYPE"), dtCustom);
    }

    void olderFieldListForm_data()
    {
        QTest::addColumn<QString>("count");      // FIELD_COUNT, "<none>" missing
        QTest::addColumn<QString>("lines");      // FIELDNAME_Lines, "<none>" missing
        QTest::addColumn<int>("expected");
        QTest::newRow("lines only") << "<none>" << "3" << 3;
        QTest::newRow("zero count, no lines") << "0" << "<none>" << 0;
        QTest::newRow("zero count takes lines") << "0" << "2" << 2;
        QTest::newRow("count wins") << "1" << "3" << 1;
    }
    void olderFieldListForm()
    {
        QFETCH(QString, count);
        QFETCH(QString, lines);
        QFETCH(int, expected);
        TKvIniFile ini(File("older.ini"));
        ini.EraseSection("S");
        if (count != "<none>")
            ini.WriteString("S", "FIELD_COUNT", count);
        if (lines != "<none>")
            ini.WriteString("S", "FIELDNAME_Lines", lines);
        ini.WriteString("S", "FIELDNAME_Line_0", "A");
        ini.WriteString("S", "FIELDNAME_Line_1", "B");
        ini.WriteString("S", "FIELDNAME_Line_2", "C");
        ini.WriteString("S", "FIELDSWITCH_Line_1", "KEY");
        TKvMetaData md;
        md.MetaFields.AddMetaField("OLD", "", "", "", ""); // loading replaces the list
        md.LoadFromIni(&ini, "S");
        QCOMPARE(md.MetaFields.Count(), expected);
        if (expected >= 2) {
            QCOMPARE(md.MetaFields.GetMetaField(1)->FieldName, QString("B"));
            QCOMPARE(md.MetaFields.GetMetaField(1)->FieldSwitch, QString("KEY"));
            QCOMPARE(md.MetaFields.GetMetaField(1)->FieldCaption, QString()); // kept empty
        }
    }

    void switches_data()
    {
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QString>("sw");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("value");
        QTest::newRow("CUBE_HIDE counts as HIDE") << "CUBE_DIM;CUBE_HIDE" << "HIDE" << true << "";
        QTest::newRow("CUBE_FORMAT answers FORMAT") << "CUBE_FORMAT ,0.0;KEY" << "FORMAT" << true << ",0.0";
        QTest::newRow("kEy; hide: KEY") << "kEy; hide" << "KEY" << true << "";
        QTest::newRow("kEy; hide: HIDE") << "kEy; hide" << "hide" << true << "";
        QTest::newRow("PAGE Main;KEY") << "PAGE Main;KEY" << "PAGE" << true << "Main";
        QTest::newRow("KEY;PAGE") << "KEY;PAGE" << "PAGE" << true << "";
        QTest::newRow("leading blanks") << "   PAGE Main;KEY" << "PAGE" << true << "Main";
        QTest::newRow("value keeps its case") << "page Адрес и Телефон ;" << "PAGE" << true << "Адрес и Телефон";
        QTest::newRow("format with commas") << "FORMAT #,##0.00" << "FORMAT" << true << "#,##0.00";
        QTest::newRow("absent") << "KEY;HIDE" << "MEMO" << false << "";
        QTest::newRow("empty switch") << "KEY" << "  " << false << "";
    }
    void switches()
    {
        QFETCH(QString, switches);
        QFETCH(QString, sw);
        QFETCH(bool, on);
        QFETCH(QString, value);
        TKvMetaField f;
        f.FieldSwitch = switches;
        QCOMPARE(f.SwitchOn(sw), on);
        QCOMPARE(f.SwitchValue(sw), value);
    }

    void lookups()
    {
        TKvMetaData md;
        FillDefinition(md);
        QCOMPARE(md.MetaFields.FindMetaField("  cust.name ")->FieldName, QString("CUST.NAME"));
        QCOMPARE(md.MetaFields.FindMetaField("custname")->FieldName, QString("CUST.NAME"));
        QVERIFY(md.MetaFields.IsMetaFieldExists("id"));
        KV_EXPECT_THROW(md.MetaFields.MetaFieldByName("NOPE"), EKvException, "Не найдено поле: NOPE");
        QVERIFY(md.MetaFields.FindByCaption("Клиент"));
        QVERIFY(!md.MetaFields.FindByCaption("клиент")); // exact
        QCOMPARE(md.MetaTables.TableByAlias(" cust ")->TableName, QString("CUSTOMERS"));
        QCOMPARE(md.MetaTables.TableByAlias("orders")->TableName, QString("ORDERS"));
        KV_EXPECT_THROW(md.MetaTables.TableByAlias("X"), EKvException, "Не найдена таблица: X");
        TKvMetaTableRelations rel;
        rel.AddRelation("ORDERS", "CUST_ID", "ID", "CUST");
        QCOMPARE(rel.RelationByTableName(" cust")->FieldName_From, QString("CUST_ID"));
        QCOMPARE(rel.Items(0)->RelationType, rtFilter);
        KV_EXPECT_THROW(rel.RelationByTableName("Y"), EKvException, "Не найдена связь для таблицы: Y");
        TKvMetaField* f = md.MetaFields.GetMetaField(1);
        QCOMPARE(f->FieldNameSolid(), QString("CUSTNAME"));
        QCOMPARE(f->ExtractTableName(), QString("CUST"));
        QCOMPARE(f->ExtractFieldName(), QString("NAME"));
        QVERIFY(!md.MetaFields.GetMetaField(0)->DotInName());
        QCOMPARE(md.MetaFields.AddMetaField("X", "  ", "", "", "")->FieldCaption, QString("X"));
    }

    void assignCopiesEverything()
    {
        TKvMetaData md;
        FillDefinition(md);
        md.MetaFields.GetMetaField(0)->NewValue = "7";
        TKvMetaData copy;
        copy.Assign(md);
        TKvIniFile a(File("a.ini")), b(File("b.ini"));
        md.SaveToIni(&a, "S");
        copy.SaveToIni(&b, "S");
        QCOMPARE(b.ReadSectionValues("S"), a.ReadSectionValues("S"));
        QCOMPARE(copy.MetaFields.GetMetaField(0)->NewValue, QString()); // not copied
        md.MetaFields.GetMetaField(0)->FieldName = "CHANGED";
        QCOMPARE(copy.MetaFields.GetMetaField(0)->FieldName, QString("ID")); // own items
    }

    void fieldsText()
    {
        TKvMetaData md;
        md.MetaFields.AddMetaField("ID", "Код", "KEY", "1", "10");
        md.MetaFields.AddMetaField("C.NAME", "Имя", "", "", "");
        const QString text = md.GetFieldsText();
        QCOMPARE(text, QString(" ID \t Код \t 10 \t 1 \t KEY \t") + QChar(15) + " C.NAME \t Имя \t  \t  \t  \t");
        TKvMetaData back;
        back.SetFieldsText(text);
        QCOMPARE(back.MetaFields.Count(), 2);
        QCOMPARE(back.MetaFields.GetMetaField(1)->FieldName, QString("C.NAME"));
        QCOMPARE(back.MetaFields.GetMetaField(0)->FieldWidth, QString("10"));
        QCOMPARE(back.MetaFields.GetMetaField(0)->FieldOrder, QString("1"));
        QCOMPARE(back.MetaFields.GetMetaField(0)->FieldSwitch, QString("KEY"));
    }

    void componentNames()
    {
        QCOMPARE(MakeComponentName("dsp_", "Клиенты"), QString("dsp_Klienty"));
        QCOMPARE(MakeComponentName("p", "MY TABLE$1"), QString("pMY_TABLE_1"));
        QCOMPARE(MakeComponentName("", "\"A.B'\""), QString("AB"));
    }

    void namedFilters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        const QString tagged = "SELECT * FROM T WHERE 1=1 /* INSERT NAMEDFILTER BEGIN */ old "
                               "/* INSERT NAMEDFILTER END */ ORDER BY 1";
        QTest::newRow("filter in force") << tagged << "Big"
                                         << "SELECT * FROM T WHERE 1=1 /* INSERT NAMEDFILTER BEGIN */ AND X > 10 "
                                            "/* INSERT NAMEDFILTER END */ ORDER BY 1";
        QTest::newRow("no filter") << tagged << ""
                                   << "SELECT * FROM T WHERE 1=1 /* INSERT NAMEDFILTER BEGIN */ "
                                      "/* INSERT NAMEDFILTER END */ ORDER BY 1";
        QTest::newRow("empty text") << tagged << "Empty"
                                    << "SELECT * FROM T WHERE 1=1 /* INSERT NAMEDFILTER BEGIN */ "
                                       "/* INSERT NAMEDFILTER END */ ORDER BY 1";
        QTest::newRow("name is exact") << tagged << "big"
                                       << "SELECT * FROM T WHERE 1=1 /* INSERT NAMEDFILTER BEGIN */ "
                                          "/* INSERT NAMEDFILTER END */ ORDER BY 1";
        QTest::newRow("no tags") << "SELECT 1" << "Big" << "SELECT 1";
        QTest::newRow("one tag") << "SELECT 1 /* INSERT NAMEDFILTER BEGIN */" << "Big"
                                 << "SELECT 1 /* INSERT NAMEDFILTER BEGIN */";
    }
    void namedFilters()
    {
        QFETCH(QString, sql);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        TKvMetaNamedFilters filters;
        filters.Add("Big", "X > 10");
        filters.Add("Empty", "");
        QCOMPARE(filters.BuildSQLNamedFilter(sql, name), expected);
    }

    void filterExpression()
    {
        TKvFilterBuilder b;
        b.AddFilter("NAME", "=", "O'Brien", ftString);
        b.AddFilter("QTY", ">=", "5", ftInteger);
        b.AddFilter("D", "<", "01.02.2024", ftDate);
        b.AddFilter("X", "IS NULL", "ignored", ftInteger);
        b.AddFilter("Y", "<>", "1 OR 1=1", ftInteger); // never changes the expression's structure
        QCOMPARE(b.MakeFilterExpression(), QString("NAME = 'O''Brien' AND QTY >= 5 AND D < '01.02.2024' AND X IS NULL "
                                                   "AND Y <> '1 OR 1=1'"));
        KV_EXPECT_THROW(b.AddFilter("A", "", "1"), EKvException, "Invalid compare operatore \"\"");
        KV_EXPECT_THROW(b.AddFilter("A", "==", "1"), EKvException, "Invalid compare operatore \"==\"");
        KV_EXPECT_THROW(b.AddFilter("A", "is null", "1"), EKvException, "Invalid compare operatore \"is null\"");
    }

    void filterBuilderModes()
    {
        TClientDataSet ds;
        ds.FieldDefs().Add("ID", ftInteger);
        ds.FieldDefs().Add("NAME", ftString, 20);
        ds.CreateDataSet();
        ds.AppendRecord({1, "a"});
        ds.AppendRecord({2, "b"});
        ds.AppendRecord({3, "c"});
        ds.SetFilter("ID > 1");
        ds.SetFiltered(false);

        // String mode: extends the filter text and restores both on reset.
        TKvFilterBuilder b;
        b.SetDataSet(&ds);
        b.AddFilter("NAME", "<>", "c", ftString);
        b.ApplyFilter();
        QCOMPARE(b.FilterType(), sftString);
        QCOMPARE(ds.Filter(), QString("ID > 1 AND NAME <> 'c'"));
        QVERIFY(ds.Filtered());
        QCOMPARE(ds.RecordCount(), 1);
        b.ResetFilter();
        QCOMPARE(ds.Filter(), QString("ID > 1"));
        QVERIFY(!ds.Filtered());

        // Calculated mode: record by record; every element must accept.
        ds.SetFilter(QString());
        TKvFilterBuilder c;
        c.SetFilterType(sftCalculated);
        c.SetDataSet(&ds);
        c.AddFilter("ID", ">", "1", ftInteger);
        c.AddFilter("NAME", "=", "b", ftString);
        c.ApplyFilter();
        QCOMPARE(ds.RecordCount(), 1);
        QCOMPARE(ds.FieldByName("ID")->AsInteger(), 2);
        c.ResetFilter();
        QVERIFY(!ds.Filtered());
        QCOMPARE(ds.RecordCount(), 3);

        // An empty value on an integer field rejects every record; on a string field it compares
        // with the empty text.
        TKvFilterBuilder e;
        e.SetFilterType(sftCalculated);
        e.SetDataSet(&ds);
        e.AddFilter("ID", "<>", "", ftInteger);
        e.ApplyFilter();
        QCOMPARE(ds.RecordCount(), 0);
        e.ClearFilters();
        e.AddFilter("NAME", ">", "", ftString);
        e.ApplyFilter();
        QCOMPARE(ds.RecordCount(), 3);
        e.SetDataSet(nullptr); // unhooks
        QVERIFY(!ds.Filtered());
        QCOMPARE(ds.RecordCount(), 3);
    }

    void sqlMacros_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected"); // "!": refused
        QTest::newRow("literal doubles quotes") << "O'Brien" << "WHERE N = '[V]'" << "WHERE N = 'O''Brien'";
        QTest::newRow("number") << "-12" << "WHERE ID = [V]" << "WHERE ID = -12";
        QTest::newRow("decimal comma becomes a point") << "2,5" << "WHERE P IN ([V], 3)" << "WHERE P IN (2.5, 3)";
        QTest::newRow("null") << "NULL" << "WHERE D IS [V]" << "WHERE D IS NULL";
        QTest::newRow("quoted value") << "'a''b'" << "WHERE N = [V]" << "WHERE N = 'a''b'";
        QTest::newRow("text outside literal") << "1 OR 1=1" << "WHERE ID = [V]" << "!";
        QTest::newRow("quote in a comment does not open a literal")
            << "1 OR 1=1" << "/* it's */ WHERE ID = [V]" << "!";
        QTest::newRow("quote in a line comment") << "1 OR 1=1" << "-- don't\r\nWHERE ID = [V]" << "!";
        QTest::newRow("quote in an identifier") << "1 OR 1=1" << "SELECT \"it's\" FROM T WHERE ID = [V]" << "!";
        QTest::newRow("value closing a comment") << "*/ DROP" << "/* [V] */ SELECT 1" << "!";
        QTest::newRow("unknown macro stays") << "1" << "SELECT [X] FROM T WHERE ID = [V]"
                                             << "SELECT [X] FROM T WHERE ID = 1";
    }
    void sqlMacros()
    {
        QFETCH(QString, value);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        auto lookup = [&](const QString& name, TKvSqlContext, QString& v, bool& isText) {
            if (name != "V")
                return false;
            v = value;
            isText = false;
            return true;
        };
        if (expected == "!")
            KV_EXPECT_THROW(KvReplaceSqlMacros(sql, lookup), EKvSqlMacroError, "[V]");
        else
            QCOMPARE(KvReplaceSqlMacros(sql, lookup), expected);
    }

    void sqlMacrosConfigurationTextAndRecords()
    {
        // Configuration text goes in as it stands.
        auto lookup = [](const QString& name, TKvSqlContext, QString& v, bool& isText) {
            v = "A = 1 AND B = 2";
            isText = true;
            return name == "TAB";
        };
        QCOMPARE(KvReplaceSqlMacros("WHERE [TAB]", lookup), QString("WHERE A = 1 AND B = 2"));
        // Record values follow the value rules.
        TClientDataSet ds;
        ds.FieldDefs().Add("ID", ftInteger);
        ds.FieldDefs().Add("NAME", ftString, 20);
        ds.FieldDefs().Add("P", ftFloat);
        ds.CreateDataSet();
        ds.AppendRecord({5, "it's", QVariant()});
        QCOMPARE(KvReplaceSqlFromDataSet("WHERE ID = [ID] AND N = '[NAME]' AND P = [P] AND Q = '[P]'", &ds),
                 QString("WHERE ID = 5 AND N = 'it''s' AND P = NULL AND Q = ''"));
        KV_EXPECT_THROW(KvReplaceSqlFromDataSet("WHERE N = [NAME]", &ds), EKvSqlMacroError, "[NAME]");
    }
};

QTEST_GUILESS_MAIN(TestKvMetaData)
#include "tst_kvmetadata.moc"
