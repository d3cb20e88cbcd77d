// The files the text and RTF back ends write, byte for byte, for the demo's templates and a set of
// templates that use every marker: roll, group and NOTNULL sections, repeated tags, tags in another
// case, tags of other sources and tag texts inside other tag texts, master and detail rolls, the
// HTML, RTF and UTF-8 encodings and values that need escaping. The expected files in
// data/textreport were written by the search-and-replace filler that the compiled sections
// replaced; KV_WRITE_REPORT_OUTPUTS=folder writes the present outputs there instead of comparing.
#include "ReportFixture.h"

#include "data/MetaSourceFixture.h"
#include "framework/core/Application.h"
#include "framework/testsupport/TestSupport.h"
#include "reports/KvBaseExport.h"

#include <QtTest>

namespace {
QString SourceDir() { return QStringLiteral(KV_SOURCE_DIR); }

QByteArray ReadFile(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The demo's orders: NUM, ORDER_DATE, NAME, STATE, QUANTITY, TOTAL, with values that need escaping
// and, where the output can hold them (RTF, UTF-8), letters outside code page 1251.
void FillOrders(TClientDataSet& ds, bool AWide)
{
    ds.FieldDefs().Add("NUM", ftInteger);
    ds.FieldDefs().Add("ORDER_DATE", ftDate);
    ds.FieldDefs().Add("NAME", ftString, 60);
    ds.FieldDefs().Add("STATE", ftString, 20);
    ds.FieldDefs().Add("QUANTITY", ftInteger);
    ds.FieldDefs().Add("TOTAL", ftFloat);
    ds.CreateDataSet();
    ds.AppendRecord({1, EncodeDate(2024, 3, 1), QString("ООО \"Рога & Копыта\""), QString("новый"), 5, 1234.5});
    ds.AppendRecord({2, EncodeDate(2024, 3, 2), QString("<b>Смит</b> {x}\\y"), QString("оплачен"), 12, 0.1});
    ds.AppendRecord({3, QVariant(), QString("Ёлка\r\nвторая строка\nтретья"), QVariant(), QVariant(), -7.25});
    ds.AppendRecord({4, EncodeDate(2024, 12, 31), AWide ? QString("O'Neil €✓ café") : QString("O'Neil €"), QString("закрыт"), 1, 1e6});
    ds.First();
}

void AddOrderTags(TKvBaseExport& AReport)
{
    for (const char* field : {"NUM", "ORDER_DATE", "NAME", "STATE", "QUANTITY", "TOTAL"})
        AReport.Tags().AddTag(QStringLiteral("MainQuery|%1|[MainQuery.%1]||").arg(QString::fromLatin1(field)));
}

} // namespace

class TTextReportOutputsTest : public QObject {
    Q_OBJECT
private slots:
    void outputsStayByteForByte_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"demo_orders.htm", "demo_orders_utf8.htm", "demo_orders.rtf", "markers.txt",
                                 "markers.html", "markers.rtf", "masterdetail.txt", "masterdetail.rtf",
                                 "empty.html"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void outputsStayByteForByte()
    {
        QFETCH(QString, name);
        TReportFixture fx;
        TClientDataSet orders;
        FillOrders(orders, name != "demo_orders.htm");
        TClientDataSet inv;
        FillInvoices(inv);
        inv.AppendRecord({4, QStringLiteral("Бета {x}\\y"), 40, QStringLiteral("<i>&amp;</i>")});
        inv.AppendRecord({5, QStringLiteral("Гамма"), QVariant(), QStringLiteral("  ")});
        inv.AppendRecord({6, QStringLiteral("Альфа"), 60.125, QStringLiteral("[inv.NUM]")});
        inv.First();
        TClientDataSet head;
        head.FieldDefs().Add("TITLE", ftString, 40);
        head.CreateDataSet();
        head.AppendRecord({QStringLiteral("Сводка & <итог>")});
        std::unique_ptr<TOrdersDatabase> db;

        const QString ext = name.mid(name.lastIndexOf('.'));
        const TTypeReport type = ext == ".rtf" ? trRTF : ext == ".htm" || ext == ".html" ? trHTML : trTXT;
        TKvBaseExport report;
        report.SetTypeReport(type);
        report.SetOutPath(fx.Path("out" + ext));
        QString templateText;
        if (name.startsWith("demo_orders")) {
            report.SetFileName(SourceDir() + "/demo/config/reports/orders" + ext);
            if (name.contains("utf8"))
                report.SetEncodingIndex(etUTF_8);
            AddOrderTags(report);
            report.AddExternalDataSet("MainQuery", &orders);
        } else if (name.startsWith("markers")) {
            // The same tag twice and in another case, a tag of another source inside the roll, a tag
            // whose text holds another tag's text (listed first), groups, NOTNULL in and out of the
            // roll, tags outside the roll; a value holding a tag's text ("[inv.NUM]") stays as it is,
            // also after the pass over the tags outside the roll.
            const QString body = "Счета [head.TITLE] на [inv.NUM]:\r\n"
                                 "[ROLLTEXT.inv][GROUP.inv]== [inv.CLIENT] ([head.TITLE]) ==\r\n[/GROUP.inv]"
                                 "#[inv.NUM]/[INV.num]: [inv.SUM][NOTNULL] ([inv.NOTE])[/NOTNULL] CLIENT=[inv.CLIENT]\r\n"
                                 "[/ROLLTEXT.inv][NOTNULL]  \r\n [/NOTNULL]Итого: [INV.sum] [inv.CLIENT]";
            templateText = type == trRTF ? "{\\rtf1\\ansi\\ansicpg1251 " + body + "\\par}" : body;
            report.Tags().AddTag("inv|NOTE|CLIENT=||");
            report.Tags().AddTag("inv|NUM|[inv.NUM]||");
            report.Tags().AddTag("inv|CLIENT|[inv.CLIENT]||");
            report.Tags().AddTag("inv|SUM|[inv.SUM]||");
            report.Tags().AddTag("inv|NOTE|[inv.NOTE]||");
            report.Tags().AddTag("head|TITLE|[head.TITLE]||");
            inv.Next();
            report.AddExternalDataSet("inv", &inv);
            report.AddExternalDataSet("head", &head);
        } else if (name.startsWith("masterdetail")) {
            db = std::make_unique<TOrdersDatabase>();
            const QString body = "[ROLLTEXT.St]# [St.ID] [St.TITLE] ([Cust1.NAME] первый)\r\n"
                                 "[ROLLTEXT.Cust][GROUP.Cust]  * [Cust.STATE_ID]\r\n[/GROUP.Cust]  - [Cust.NAME]\r\n"
                                 "[ROLLTEXT.Ord]    . [Ord.ID] x[Ord.QTY] [Ord.NAME] [Ord.PRICE]\r\n[/ROLLTEXT.Ord]"
                                 "[/ROLLTEXT.Cust][/ROLLTEXT.St]Конец";
            templateText = type == trRTF ? "{\\rtf1 " + body + "}" : body;
            for (const char* t : {"St|ID|[St.ID]||", "St|TITLE|[St.TITLE]||", "Cust|NAME|[Cust.NAME]||",
                                  "Cust|STATE_ID|[Cust.STATE_ID]||", "Cust1|NAME|[Cust1.NAME]||", "Ord|ID|[Ord.ID]||",
                                  "Ord|QTY|[Ord.QTY]||", "Ord|NAME|[Ord.NAME]||", "Ord|PRICE|[Ord.PRICE]||"})
                report.Tags().AddTag(t);
            DefineQuery(*report.AddMetaSource("St"), "SELECT ID, TITLE FROM STATES ORDER BY ID");
            TExtKvMetaSource* cust = report.AddMetaSource("Cust");
            DefineQuery(*cust, "SELECT ID, NAME, STATE_ID FROM CUSTOMERS WHERE STATE_ID = :St.ID ORDER BY ID");
            cust->MasterName = "St";
            TExtKvMetaSource* first = report.AddMetaSource("Cust1");
            DefineQuery(*first, "SELECT NAME FROM CUSTOMERS WHERE STATE_ID = [St.ID] ORDER BY ID DESC");
            first->MasterName = "St";
            TExtKvMetaSource* ord = report.AddMetaSource("Ord");
            DefineQuery(*ord, "SELECT ID, QTY, NAME, PRICE FROM ORDERS WHERE CUST_ID = [Cust.ID] ORDER BY ID");
            ord->MasterName = "Cust";
            report.SaveToFile(fx.Path("w.ini"), "BUTTON_ID1");
            report.LoadFromFile(fx.Path("w.ini"), "BUTTON_ID1");
        } else {
            templateText = "<p>[ROLLTEXT.inv]<i>[inv.NUM] [inv.CLIENT]</i>[/ROLLTEXT.inv]</p>[inv.SUM]";
            report.Tags().AddTag("inv|NUM|[inv.NUM]||");
            report.Tags().AddTag("inv|CLIENT|[inv.CLIENT]||");
            report.Tags().AddTag("inv|SUM|[inv.SUM]||");
            inv.EmptyDataSet();
            report.AddExternalDataSet("inv", &inv);
        }
        if (!templateText.isEmpty())
            report.SetFileName(fx.WriteTemplate("template" + ext, templateText));
        report.MakeReport();
        QCOMPARE(fx.Dialogs.Shown(), QStringList());
        const QByteArray output = fx.ReadBytes("out" + ext);
        QVERIFY(!output.isEmpty());
        const QString store = qEnvironmentVariable("KV_WRITE_REPORT_OUTPUTS");
        if (!store.isEmpty()) {
            QFile f(store + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(output);
            return;
        }
        const QByteArray expected = ReadFile(SourceDir() + "/tests/reports/data/textreport/" + name);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(output, expected);
    }
};

QTEST_MAIN(TTextReportOutputsTest)
#include "tst_textreportoutputs.moc"
