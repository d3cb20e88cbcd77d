// Tag strings, switches and the value of a tag in a data set.
#include "framework/db/ClientDataSet.h"
#include "reports/KvReportTags.h"

#include <QtTest>

class TReportTagsTest : public QObject {
    Q_OBJECT
private slots:
    void tagStringIsReadFieldByField_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields"); // source, field, tag, switch
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Invoice|NUM|[Invoice.NUM]||" << QStringList{"Invoice", "NUM", "[Invoice.NUM]", ""}
                               << "Invoice|NUM|[Invoice.NUM]||";
        QTest::newRow("blanks around bars") << "  Invoice | SUM |[Invoice.SUM] | RublesInWord; |"
                                            << QStringList{"Invoice", "SUM", "[Invoice.SUM]", "RublesInWord;"}
                                            << "Invoice|SUM|[Invoice.SUM]|RublesInWord;|";
        QTest::newRow("fourth bar missing") << "A|B|[A.B]|NOTRIM" << QStringList{"A", "B", "[A.B]", ""} << "A|B|[A.B]||";
        QTest::newRow("text after the fourth bar") << "A|B|[A.B]|PIC|extra|"
                                                   << QStringList{"A", "B", "[A.B]", "PIC"} << "A|B|[A.B]|PIC|";
        QTest::newRow("Cyrillic") << "Счёт|СУММА|[Счёт.СУММА]||" << QStringList{"Счёт", "СУММА", "[Счёт.СУММА]", ""}
                                  << "Счёт|СУММА|[Счёт.СУММА]||";
    }
    void tagStringIsReadFieldByField()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QFETCH(QString, written);
        TTag tag(line);
        QCOMPARE((QStringList{tag.MetaSourceName, tag.FieldName, tag.TagName, tag.Switch}), fields);
        QCOMPARE(tag.GetTagString(), written);
        QVERIFY(tag.Enabled);
    }

    void switchesGiveTheTagValues_data()
    {
        QTest::addColumn<QString>("switches");
        QTest::addColumn<int>("recNo");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<bool>("trimmed");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("picWidth");
        QTest::addColumn<int>("function");
        QTest::newRow("none") << "" << -1 << "" << -1 << true << false << -1 << int(fnNone);
        QTest::newRow("recno notrim") << "RECNO 2; NOTRIM;" << 2 << "" << -1 << false << false << -1 << int(fnNone);
        QTest::newRow("recno not a number") << "RECNO x;" << -1 << "" << -1 << true << false << -1 << int(fnNone);
        QTest::newRow("function any case") << "rublesinword" << -1 << "" << -1 << true << false << -1
                                           << int(fnRublesInWord);
        QTest::newRow("unknown word") << "Millions;" << -1 << "" << -1 << true << false << -1 << int(fnNone);
        QTest::newRow("first function wins") << "DateInWord; TonInWord" << -1 << "" << -1 << true << false << -1
                                             << int(fnDateInWord);
        QTest::newRow("cell and sheet") << "CELL B5; SHEET 2;" << -1 << "B5" << 2 << true << false << -1
                                        << int(fnNone);
        QTest::newRow("cell at the end") << "SHEET 1; CELL B5" << -1 << "B5" << 1 << true << false << -1
                                         << int(fnNone);
        QTest::newRow("cell in lower case") << "cell B5;" << -1 << "" << -1 << true << false << -1 << int(fnNone);
        QTest::newRow("width without PIC") << "PIC_WIDTH 100" << -1 << "" << -1 << true << false << 100
                                           << int(fnNone);
        QTest::newRow("picture") << "PIC; PIC_WIDTH 100" << -1 << "" << -1 << true << true << 100 << int(fnNone);
        QTest::newRow("first item of a name wins") << "RECNO 3; recno 5" << 3 << "" << -1 << true << false << -1
                                                   << int(fnNone);
    }
    void switchesGiveTheTagValues()
    {
        QFETCH(QString, switches);
        TTag tag(QStringLiteral("S|F|[S.F]|") + switches + QLatin1Char('|'));
        QTEST(tag.RecNo, "recNo");
        QTEST(tag.Cell, "cell");
        QTEST(tag.Sheet, "sheet");
        QTEST(tag.Trimed(), "trimmed");
        QTEST(tag.IsPicture(), "picture");
        QTEST(tag.PicWidth, "picWidth");
        QTEST(int(tag.FunctionIndex), "function");
    }

    void copyKeepsEverything()
    {
        TTag tag(QStringLiteral("S|F|[S.F]|NOTRIM; CELL C3; SHEET 4; DigitInWord|"));
        tag.Disable();
        TTagList list;
        list.Add(std::make_unique<TTag>())->CopyInformationTo(nullptr);
        tag.CopyInformationTo(list.Tag(0));
        TTag* copy = list.Tag(0);
        QCOMPARE(copy->GetTagString(), tag.GetTagString());
        QCOMPARE(copy->Cell, QString("C3"));
        QCOMPARE(copy->Sheet, 4);
        QVERIFY(!copy->Trimed());
        QVERIFY(!copy->Enabled);
        QCOMPARE(copy->FunctionIndex, fnDigitInWord);
        QVERIFY(copy->CheckSwitch("notrim"));
        list.EnableTags();
        QVERIFY(copy->Enabled);
    }

    void valueFromDataSet()
    {
        TClientDataSet ds;
        ds.FieldDefs().Add("NAME", ftString, 40);
        ds.FieldDefs().Add("SUM", ftFloat);
        ds.FieldDefs().Add("PIC", ftBlob);
        ds.CreateDataSet();
        ds.AppendRecord({"  первый  ", 1, QByteArray("x")});
        ds.AppendRecord({"второй", QVariant(), QVariant()});
        ds.AppendRecord({"третий", 1234.5, QVariant()});
        ds.First();

        auto value = [&](const QString& line) { return TTag(line).GetValueFromDataSet(&ds); };
        QCOMPARE(value("S|NAME|[S.NAME]||"), QString("первый"));
        QCOMPARE(value("S|NAME|[S.NAME]|NOTRIM|"), QString("  первый  "));
        QCOMPARE(value("S|NAME|[S.NAME]|RECNO 2|"), QString("второй"));
        QCOMPARE(value("S|NAME|[S.NAME]|RECNO 0|"), QString("  первый  ").trimmed());
        QCOMPARE(value("S|NAME|[S.NAME]|RECNO 3|"), QString("третий"));
        QCOMPARE(value("S|NAME|[S.NAME]|RECNO 9|"), QString()); // past the last record
        QCOMPARE(value("S|SUM|[S.SUM]|RECNO 2|"), QString());   // null
        QCOMPARE(value("S|PIC|[S.PIC]||"), QString());          // blob
        QCOMPARE(value("S|SUM|[S.SUM]|RECNO 3; DigitInWord|"), QString("одна тысяча двести тридцать четыре"));
        // The current record stays current after a RECNO look-up.
        QCOMPARE(ds.RecNo(), 1);
        TTag disabled(QStringLiteral("S|NAME|[S.NAME]||"));
        disabled.Disable();
        QCOMPARE(disabled.GetValueFromDataSet(&ds), QString());
        // A field the data set lacks is the data layer's error.
        QVERIFY_THROWS_EXCEPTION(std::exception, value("S|NOPE|[S.NOPE]||"));
        ds.EmptyDataSet();
        QCOMPARE(value("S|NAME|[S.NAME]||"), QString());
    }
};

QTEST_MAIN(TReportTagsTest)
#include "tst_reporttags.moc"
