// The export writers one by one where the round trip cannot show a fault: CSV quoting (RFC 4180),
// SQL literals and commits, HTML pages with their navigation, and that a stopped or failed writer
// of any format leaves nothing under the file name (an older file of that name stays as it was).
#include "framework/core/Exception.h"
#include "framework/db/ClientDataSet.h"
#include "reports/export/KvExportRun.h"
#include "framework/testsupport/TestFolders.h"
#include "reports/export/KvExporter.h"
#include "reports/export/KvExportWriters_p.h"
#include "reports/office/KvOffice.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString ReadUtf8(const QString& APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QVector<TKvExportColumn> Columns()
{
    return {{"ID", "Код", ftInteger, 0, 0}, {"NAME", "Имя", ftString, 40, 0}};
}

QVector<TKvExportValue> Row(int AId, const QVariant& AName)
{
    return {{AId, QString::number(AId)}, {AName, AName.toString()}};
}

} // namespace

class TExportWritersTest : public QObject {
    Q_OBJECT
private slots:
    void csvField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isString");
        QTest::addColumn<bool>("quoteStrings");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text quoted") << "abc" << true << true << "\"abc\"";
        QTest::newRow("quote doubled") << "a\"b" << true << true << "\"a\"\"b\"";
        QTest::newRow("number plain") << "1,5" << false << true << "1,5";
        QTest::newRow("number without separator") << "15" << false << true << "15";
        QTest::newRow("quoting off") << "abc" << true << false << "abc";
        QTest::newRow("quoting off, separator inside") << "a;b" << true << false << "\"a;b\"";
        QTest::newRow("quoting off, line end inside") << "a\r\nb" << true << false << "\"a\r\nb\"";
        QTest::newRow("quoting off, quote inside") << "a\"b" << true << false << "\"a\"\"b\"";
        QTest::newRow("empty text") << "" << true << true << "\"\"";
    }
    void csvField()
    {
        QFETCH(QString, text);
        QFETCH(bool, isString);
        QFETCH(bool, quoteStrings);
        TTestFolders folders;
        TKvExportOptions o;
        o.QuoteStrings = quoteStrings;
        o.Separator = QLatin1Char(';');
        TKvAsciiExporter e(folders.Root() + QStringLiteral("x.csv"), o);
        QTEST(e.CsvField(text, isString), "expected");
        e.Stop();
    }

    // A value on several lines reads back as one record.
    void csvMultiLineValue()
    {
        TTestFolders folders;
        const QString file = folders.Root() + QStringLiteral("m.csv");
        TKvExportOptions o;
        TKvAsciiExporter e(file, o);
        e.Begin(Columns());
        e.Record(Row(1, QStringLiteral("первая\r\nвторая")));
        e.Record(Row(2, QVariant()));
        e.End();
        QCOMPARE(ReadUtf8(file), QStringLiteral("\"Код\";\"Имя\"\r\n1;\"первая\r\nвторая\"\r\n2;\r\n"));
    }

    void sqlLiterals_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("literal");
        QTest::newRow("apostrophes doubled") << QVariant("д'Артаньян '; DROP TABLE T; --") << int(ftString)
                                             << "'д''Артаньян ''; DROP TABLE T; --'";
        QTest::newRow("null") << QVariant() << int(ftString) << "NULL";
        QTest::newRow("number with a point") << QVariant(1234.5) << int(ftCurrency) << "1234.5";
        QTest::newRow("integer") << QVariant(-7) << int(ftInteger) << "-7";
        QTest::newRow("date") << QVariant(45366.0) << int(ftDate) << "'2024-03-15'";
        QTest::newRow("date-time") << QVariant(45366.5) << int(ftDateTime) << "'2024-03-15 12:00:00'";
        QTest::newRow("boolean") << QVariant(true) << int(ftBoolean) << "TRUE";
        QTest::newRow("formula text stays text") << QVariant("=1+1") << int(ftMemo) << "'=1+1'";
    }
    void sqlLiterals()
    {
        QFETCH(QVariant, value);
        QFETCH(int, type);
        TTestFolders folders;
        TKvSqlExporter e(folders.Root() + QStringLiteral("x.sql"), TKvExportOptions());
        QTEST(e.Literal({value, value.toString()}, TFieldType(type)), "literal");
        e.Stop();
    }

    void sqlIdentifiersAndCommits()
    {
        QCOMPARE(TKvSqlExporter::Identifier(QStringLiteral("CLIENTS")), QStringLiteral("CLIENTS"));
        QCOMPARE(TKvSqlExporter::Identifier(QStringLiteral("Клиенты \"А\"")), QStringLiteral("\"Клиенты \"\"А\"\"\""));
        TTestFolders folders;
        const QString file = folders.Root() + QStringLiteral("c.sql");
        TKvExportOptions o;
        o.SqlTableName = QStringLiteral("T");
        o.SqlCommitRecCount = 2;
        o.SqlNullString = QStringLiteral("null");
        TKvSqlExporter e(file, o);
        e.Begin(Columns());
        for (int i = 1; i <= 3; ++i)
            e.Record(Row(i, i == 2 ? QVariant() : QVariant(QStringLiteral("n%1").arg(i))));
        e.End();
        QCOMPARE(ReadUtf8(file).split(QStringLiteral("\r\n")),
                 (QStringList{"INSERT INTO T (ID, NAME) VALUES (1, 'n1');", "INSERT INTO T (ID, NAME) VALUES (2, null);",
                              "COMMIT WORK;", "INSERT INTO T (ID, NAME) VALUES (3, 'n3');", "COMMIT WORK;", ""}));
    }

    // Two records a page: three pages linked to each other; values escaped.
    void htmlPages()
    {
        TTestFolders folders;
        const QString file = folders.Root() + QStringLiteral("p.html");
        TKvExportOptions o = KvDefaultExportOptions(xfHTML);
        o.HtmlMaxRecords = 2;
        o.HeaderLines = QStringList{QStringLiteral("<b>Отчёт</b>")};
        TKvHtmlExporter e(file, o);
        e.Begin(Columns());
        for (int i = 1; i <= 5; ++i)
            e.Record(Row(i, QStringLiteral("<script>%1</script>").arg(i)));
        e.End();
        const QString p1 = ReadUtf8(file), p2 = ReadUtf8(folders.Root() + "p_2.html"), p3 = ReadUtf8(folders.Root() + "p_3.html");
        QVERIFY(!p3.isEmpty());
        QVERIFY(!QFile::exists(folders.Root() + "p_4.html"));
        QVERIFY(p1.contains("&lt;script&gt;1&lt;/script&gt;") && !p1.contains("<script>"));
        QVERIFY(p1.contains("&lt;b&gt;Отчёт&lt;/b&gt;"));
        QVERIFY(p1.contains("<a href=\"p_2.html\">Next</a>"));
        QVERIFY(p1.contains("<a href=\"p_3.html\">Last</a>"));
        QVERIFY(p2.contains("<a href=\"p.html\">Prior</a>") && p2.contains("<a href=\"p_3.html\">Next</a>"));
        QVERIFY(!p3.contains(">Next</a>"));
        QVERIFY(p3.contains("&lt;script&gt;5&lt;/script&gt;"));
        QVERIFY(!p3.contains("kv-last-page"));
    }

    void stopLeavesNothing_data()
    {
        QTest::addColumn<int>("format");
        for (int f = 0; f < KvExportFormatCount; ++f)
            if (f != xfClipboard && f != xfExcel)
                QTest::newRow(qPrintable(QStringLiteral("format %1 (%2)").arg(f).arg(KvExportExtension(TKvExportFormat(f)))))
                    << f;
        QTest::newRow("DIF") << -1;
    }
    // A writer stopped after some records leaves the folder as it was: the older file of the same
    // name keeps its content and no temporary file stays behind.
    void stopLeavesNothing()
    {
        QFETCH(int, format);
        TTestFolders folders;
        const QString folder = folders.Root() + QStringLiteral("out");
        QDir().mkpath(folder);
        const TKvExportFormat f = format < 0 ? xfASCII : TKvExportFormat(format);
        TKvExportOptions o = KvDefaultExportOptions(f);
        if (format < 0)
            o.AsciiType = atDIF;
        const QString file = folder + QStringLiteral("/data.") + KvExportExtension(f, o.AsciiType);
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        {
            std::unique_ptr<IKvExporter> e = KvCreateExporter(f, file, o);
            e->Begin(Columns());
            e->Record(Row(1, QStringLiteral("Иванов")));
            e->Stop();
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.") + KvExportExtension(f, o.AsciiType)});
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    // A writer dropped in the middle (an error elsewhere) cleans up the same way.
    void destroyedWriterLeavesNothing()
    {
        TTestFolders folders;
        const QString folder = folders.Root() + QStringLiteral("out");
        QDir().mkpath(folder);
        for (TKvExportFormat f : {xfASCII, xfExcel2007, xfODS, xfPDF, xfDBase, xfWord}) {
            auto e = KvCreateExporter(f, folder + QStringLiteral("/d.") + KvExportExtension(f), KvDefaultExportOptions(f));
            e->Begin(Columns());
            e->Record(Row(1, QStringLiteral("x")));
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void missingFolderIsAnError()
    {
        TTestFolders folders;
        try {
            KvCreateExporter(xfASCII, folders.Root() + QStringLiteral("нет/x.csv"), TKvExportOptions());
            QFAIL("no error");
        } catch (const EKvException& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("папка не существует")), qPrintable(e.Message()));
            QVERIFY(e.Message().contains(QStringLiteral("нет")));
        }
    }

    // A text that code page 1251 cannot hold is reported by the code page 1251 formats, not replaced.
    void dbaseRefusesCharactersOutsideTheCodePage()
    {
        TTestFolders folders;
        const QString file = folders.Root() + QStringLiteral("x.dbf");
        auto e = KvCreateExporter(xfDBase, file, TKvExportOptions());
        e->Begin(Columns());
        QVERIFY_THROWS_EXCEPTION(EEncodingError, e->Record(Row(1, QStringLiteral("✓"))));
        e->Stop();
        QVERIFY(!QFile::exists(file));
    }

    // Many records go through the writer's own thread in batches: all arrive, in order; an error
    // on that thread (a letter code page 1251 lacks, for the XML file in that code page) stops
    // the export with that error, leaves no file and the data set where it was.
    void recordsOnTheWriterThread()
    {
        TTestFolders folders;
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
        ds.CreateDataSet();
        for (int i = 1; i <= 2000; ++i)
            ds.AppendRecord({i, i == 1700 ? QStringLiteral("✓") : QStringLiteral("имя %1").arg(i)});
        ds.First();
        ds.MoveBy(9);
        const auto columns = KvExportColumns(&ds, {"ID", "NAME"});
        const QString csv = folders.Root() + QStringLiteral("many.csv");
        {
            auto e = KvCreateExporter(xfASCII, csv, TKvExportOptions());
            qint64 last = 0;
            QCOMPARE(KvExportDataSet(&ds, columns, *e, [&](qint64 n, qint64) { last = n; }), qint64(2000));
            QCOMPARE(last, qint64(2000));
        }
        const QStringList lines = ReadUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2001);
        for (int i = 1; i <= 2000; i += 333)
            QCOMPARE(lines[i].section(QLatin1Char(';'), 0, 0), QString::number(i));
        QCOMPARE(lines.last(), QStringLiteral("2000;\"имя 2000\""));
        QCOMPARE(ds.RecNo(), 10);

        const QString xml = folders.Root() + QStringLiteral("bad.xml");
        auto e = KvCreateExporter(xfXML, xml, TKvExportOptions());
        QVERIFY_THROWS_EXCEPTION(EEncodingError, KvExportDataSet(&ds, columns, *e));
        QVERIFY(!QFile::exists(xml));
        QCOMPARE(QDir(folders.Root()).entryList({QStringLiteral("*bad*")}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(ds.RecNo(), 10);
        QVERIFY(!ds.ControlsDisabled());
    }

    // A stop asked between records ends the writer's thread and leaves no file.
    void stopOnTheWriterThread()
    {
        TTestFolders folders;
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        ds.CreateDataSet();
        for (int i = 1; i <= 3000; ++i)
            ds.AppendRecord({i});
        const QString file = folders.Root() + QStringLiteral("stop.xlsx");
        auto e = KvCreateExporter(xfExcel2007, file, KvDefaultExportOptions(xfExcel2007));
        QVERIFY_THROWS_EXCEPTION(EOperationInterrupted, KvExportDataSet(&ds, KvExportColumns(&ds, {"ID"}), *e, [](qint64 n, qint64) {
            if (n == 1500)
                throw EOperationInterrupted();
        }));
        QCOMPARE(QDir(folders.Root()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Without LibreOffice the .xls writer says what to install, before anything is written.
    void xlsNeedsLibreOffice()
    {
        TTestFolders folders;
        KvOffice::SetEngines(nullptr, nullptr); // as on a machine without the office engine
        try {
            KvCreateExporter(xfExcel, folders.Root() + QStringLiteral("x.xls"), TKvExportOptions());
            KvOffice::ResetEngines();
            QFAIL("no error");
        } catch (const EKvException& e) {
            KvOffice::ResetEngines();
            QVERIFY2(e.Message().contains(QStringLiteral("libreoffice-calc-nogui")), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(QStringLiteral("Excel 2007")), qPrintable(e.Message()));
        }
        QCOMPARE(QDir(folders.Root()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void dbaseFieldNames()
    {
        QVector<TKvExportColumn> cols{{"CUSTOMER_NAME_LONG", "", ftString, 10, 0},
                                      {"CUSTOMER_NAME_LONGER", "", ftString, 10, 0},
                                      {"Имя клиента", "", ftString, 10, 0}};
        const QList<QByteArray> names = TKvDbfExporter::FieldNames(cols);
        QCOMPARE(names.value(0), QByteArray("CUSTOMER_N"));
        QCOMPARE(names.value(1), QByteArray("CUSTOMER_1"));
        QCOMPARE(names.value(2).size(), 10);
    }
};

QTEST_MAIN(TExportWritersTest)
#include "tst_exportwriters.moc"
