// The shared part of the plug-in contract: the value-list editor the host passes, parameter
// rows read by name, the guard that turns failures into error lines, and the binding of names in
// square brackets in settings SQL.
#include "framework/core/Exception.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/text/StringList.h"
#include "plugins/contract/KvPluginContract.h"
#include "plugins/contract/KvPluginSql.h"
#include "plugins/contract/ValueListEditor.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

using TBoundParams = QList<QPair<QString, QVariant>>;
Q_DECLARE_METATYPE(TBoundParams)

class TestPluginContract : public QObject {
    Q_OBJECT

private slots:
    void valueListEditorRows()
    {
        TValueListEditor list;
        list.InsertRow("FileName", "/x/w.ini", true);
        list.InsertRow("SecsionName", "BUTTON_ID3", true);
        list.SetValues("InnerFilter", "A=1\r\nB=2");
        QCOMPARE(list.Strings(), (QStringList{"FileName=/x/w.ini", "SecsionName=BUTTON_ID3", "InnerFilter=A=1\r\nB=2"}));
        QCOMPARE(KvPluginParameter(&list, "secsionname"), QStringLiteral("BUTTON_ID3"));
        QCOMPARE(KvPluginParameter(&list, "Missing"), QString());
        QCOMPARE(KvPluginParameter(nullptr, "FileName"), QString());
        // An object that does not answer "Values" gives nothing, without a crash.
        QObject other;
        QCOMPARE(KvPluginParameter(&other, "FileName"), QString());
        list.SetStrings({"a=1", "b", "c=x=y"});
        QCOMPARE(list.Keys(1), QStringLiteral("b"));
        QCOMPARE(list.Values("c"), QStringLiteral("x=y"));
        list.setCurrentCell(0, 0);
        QCOMPARE(list.InsertRow("new", "v", false), 0);
        QCOMPARE(list.Keys(0), QStringLiteral("new"));
    }

    void classNamesOfHostObjects()
    {
        TValueListEditor list;
        QCOMPARE(KvPluginClassName(&list), QStringLiteral("TValueListEditor"));
        QCOMPARE(KvPluginParentClassName(&list), QStringLiteral("QTableWidget"));
        QCOMPARE(KvPluginClassName(nullptr), QString());
        // Top-level and MDI windows have no parent control; an embedded one has.
        QWidget top;
        QVERIFY(!KvPluginHasParentControl(&top));
        QMdiArea area;
        auto* child = new QWidget;
        area.addSubWindow(child);
        QVERIFY(!KvPluginHasParentControl(child));
        auto* embedded = new QWidget(&top);
        QVERIFY(KvPluginHasParentControl(embedded));
        QVERIFY(KvPluginIsFormClassName("TForm"));
        QVERIFY(KvPluginIsFormClassName("QWidget"));
        QVERIFY(!KvPluginIsFormClassName("QTableWidget"));
    }

    void guardReportsInsteadOfRaising()
    {
        TStringList errors;
        QVERIFY(KvPluginGuard(&errors, "Caption", [] {}));
        QCOMPARE(errors.Count(), 0);
        QVERIFY(!KvPluginGuard(&errors, "Caption", [] { throw EKvException("password=abc failed"); }));
        QCOMPARE(errors.ToStringList().value(0), QStringLiteral("Caption"));
        QVERIFY(!errors.ToStringList().value(1).contains("abc"));
        errors.Clear();
        QVERIFY(!KvPluginGuard(&errors, QString(), [] { throw std::runtime_error("plain"); }));
        QCOMPARE(errors.ToStringList(), QStringList{"plain"});
        // Without a list the failure is swallowed all the same.
        QVERIFY(!KvPluginGuard(nullptr, "Caption", [] { throw EKvException("x"); }));
    }

    // A filter line holds each value as the grid window writes it for its field: a quoted literal,
    // NULL, a number with the decimal comma, a date, a date and time, a time. Bound, each is the
    // value of its field's type, as the record's own fields are.
    void filterLinesBindTheirValues_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("string") << "V='O''Brien'" << QVariant("O'Brien");
        QTest::newRow("null") << "V=NULL" << QVariant();
        QTest::newRow("whole") << "V=42" << QVariant(qlonglong(42));
        QTest::newRow("decimal") << "V=12,5" << QVariant(12.5);
        QTest::newRow("date") << "V=17.12.2026" << QVariant(QDate(2026, 12, 17));
        QTest::newRow("date and time") << "V=17.12.2026 10:30:05" << QVariant(QDateTime(QDate(2026, 12, 17), QTime(10, 30, 5)));
        QTest::newRow("time") << "V=10:30:05" << QVariant(QTime(10, 30, 5));
        QTest::newRow("other text") << "V=abc" << QVariant("abc");
    }
    void filterLinesBindTheirValues()
    {
        QFETCH(QString, line);
        QFETCH(QVariant, value);
        const TKvBoundSql bound = KvBindSqlMacros("SELECT * FROM T WHERE V = [V]", KvFilterLookup({line}));
        QCOMPARE(bound.Params.size(), 1);
        QCOMPARE(bound.Params[0].second.typeId(), value.typeId());
        QCOMPARE(bound.Params[0].second, value);
    }

    void bindsMacros_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<TBoundParams>("params");
        QTest::newRow("code") << "SELECT * FROM T WHERE ID = [ID]" << "SELECT * FROM T WHERE ID = :KvMacro1"
                              << TBoundParams{{"KvMacro1", QVariant(qlonglong(7))}};
        QTest::newRow("repeated name binds once") << "[ID] + [ID]" << ":KvMacro1 + :KvMacro1"
                                                  << TBoundParams{{"KvMacro1", QVariant(qlonglong(7))}};
        QTest::newRow("literal of its own is text") << "NAME = '[NAME]'" << "NAME = :KvMacro1"
                                                    << TBoundParams{{"KvMacro1", QVariant("O'Brien")}};
        QTest::newRow("inside a longer literal") << "NAME LIKE '%[NAME]%'" << "NAME LIKE '%O''Brien%'" << TBoundParams{};
        QTest::newRow("unknown name stays") << "SELECT [Order Details].x, [ID]" << "SELECT [Order Details].x, :KvMacro1"
                                            << TBoundParams{{"KvMacro1", QVariant(qlonglong(7))}};
        QTest::newRow("comments and quoted names stay") << "-- [ID]\n/* [ID] */ \"[ID]\" [ID]"
                                                        << "-- [ID]\n/* [ID] */ \"[ID]\" :KvMacro1"
                                                        << TBoundParams{{"KvMacro1", QVariant(qlonglong(7))}};
        QTest::newRow("escaped quote in a literal") << "'a''[ID]' [ID]" << "'a''7' :KvMacro1"
                                                    << TBoundParams{{"KvMacro1", QVariant(qlonglong(7))}};
        QTest::newRow("filter before field") << "[CUST]" << ":KvMacro1" << TBoundParams{{"KvMacro1", QVariant("2")}};
        QTest::newRow("null value") << "[EMPTY]" << ":KvMacro1" << TBoundParams{{"KvMacro1", QVariant()}};
        QTest::newRow("case matters") << "[id]" << "[id]" << TBoundParams{};
        QTest::newRow("unclosed") << "x = '[NAME]" << "x = 'O''Brien" << TBoundParams{};
    }
    void bindsMacros()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(TBoundParams, params);
        TClientDataSet data;
        data.FieldDefs().Add("ID", ftInteger);
        data.FieldDefs().Add("NAME", ftString, 20);
        data.FieldDefs().Add("CUST", ftInteger);
        data.FieldDefs().Add("EMPTY", ftString, 20);
        data.CreateDataSet();
        data.Append();
        data.FieldByName("ID")->SetAsInteger(7);
        data.FieldByName("NAME")->SetAsString("O'Brien");
        data.FieldByName("CUST")->SetAsInteger(1);
        data.Post();
        const TKvBoundSql bound =
            KvBindSqlMacros(sql, KvChainLookup(KvFilterLookup({"CUST=2"}), KvFieldLookup(&data)));
        QCOMPARE(bound.Sql, expected);
        QCOMPARE(bound.Params.size(), params.size());
        for (int i = 0; i < params.size(); ++i) {
            QCOMPARE(bound.Params[i].first, params[i].first);
            QCOMPARE(bound.Params[i].second.isValid(), params[i].second.isValid());
            if (params[i].second.isValid())
                QCOMPARE(bound.Params[i].second.toString(), params[i].second.toString());
        }
    }
};

QTEST_MAIN(TestPluginContract)
#include "tst_plugincontract.moc"
