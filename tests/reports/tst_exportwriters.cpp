// The export writers one by one where the round trip cannot show a fault: CSV quoting (RFC 4180),
// SQL literals and commits, HTML pages with their navigation, and that a stopped or failed writer
// of any format leaves nothing under the file name (an older file of that name stays as it was).
#include "framework/core/Exception.h"
#include "framework/db/ClientDataSet.h"
#include "framework/text/FormatSettings.h"
#include "reports/export/KvExportRun.h"
#include "framework/testsupport/FullDisk.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestSupport.h"
#include "reports/export/KvExporter.h"
#include "reports/export/KvExportWriters_p.h"
#include "reports/office/KvOffice.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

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
    return {{"ID", "Код", ftInteger, 0, 0, {}}, {"NAME", "Имя", ftString, 40, 0, {}}};
}

QVector<TKvExportValue> Row(int AId, const QVariant& AName)
{
    return {{AId, QString::number(AId)}, {AName, AName.toString()}};
}

// A writer seen through another way of running it: on the caller's thread (each record read and
// formatted as the data set shows it, then Record), on the writer's thread with records made from
// cells (Record), or with the cells themselves (RecordCells).
class TRunAs : public IKvExporter {
public:
    enum TWay { Direct, Values, Cells };
    TRunAs(IKvExporter& AWriter, TWay AWay) : FWriter(AWriter), FWay(AWay) {}
    void Begin(const QVector<TKvExportColumn>& AColumns) override { FWriter.Begin(AColumns); }
    void Record(const QVector<TKvExportValue>& AValues) override { FWriter.Record(AValues); }
    void End() override { FWriter.End(); }
    void Stop() override { FWriter.Stop(); }
    bool Threadable() const override { return FWay != Direct; }
    bool TakesCells() const override { return FWay == Cells && FWriter.TakesCells(); }
    void RecordCells(const IKvCellRow& ARow) override { FWriter.RecordCells(ARow); }

private:
    IKvExporter& FWriter;
    TWay FWay;
};

// Every kind of value the CSV writer spells itself from cells, its edge cases, and the columns
// it leaves to the data set (a display format, currency, a text handler, Booleans, times).
std::unique_ptr<TClientDataSet> CellCases()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(QStringLiteral("I"), ftInteger);
    ds->FieldDefs().Add(QStringLiteral("L"), ftLargeint);
    ds->FieldDefs().Add(QStringLiteral("F"), ftFloat);
    ds->FieldDefs().Add(QStringLiteral("M"), ftFloat);
    ds->FieldDefs().Add(QStringLiteral("FMT"), ftFloat);
    ds->FieldDefs().Add(QStringLiteral("D"), ftDate);
    ds->FieldDefs().Add(QStringLiteral("DT"), ftDateTime);
    ds->FieldDefs().Add(QStringLiteral("T"), ftTime);
    ds->FieldDefs().Add(QStringLiteral("S"), ftString, 40);
    ds->FieldDefs().Add(QStringLiteral("W"), ftWideString, 40);
    ds->FieldDefs().Add(QStringLiteral("B"), ftBoolean);
    ds->FieldDefs().Add(QStringLiteral("H"), ftString, 10);
    ds->FieldDefs().Add(QStringLiteral("MEMO"), ftMemo);
    ds->CreateDataSet();
    ds->FieldByName(QStringLiteral("M"))->SetCurrency(true);
    ds->FieldByName(QStringLiteral("FMT"))->SetDisplayFormat(QStringLiteral("0.000"));
    ds->FieldByName(QStringLiteral("H"))->OnGetText = [](TField* f, QString& text, bool) {
        text = QStringLiteral("<") + f->Value().toString() + QStringLiteral(">");
    };
    const auto day = [](int y, int m, int d) { return QVariant(QDateToDateTime(QDate(y, m, d))); };
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    const QList<QVariantList> rows{
        {1, qlonglong(9007199254740993LL), 1.25, 1234.5, 2.0, day(2024, 1, 31), 45000.75, 0.5,
         QStringLiteral("plain"), QStringLiteral("Ёлка"), true, QStringLiteral("h"), QStringLiteral("memo")},
        {-2, qlonglong(-9223372036854775807LL), -0.5, -0.125, 1.0 / 3, day(1899, 12, 30), 0.25, 0.999,
         QStringLiteral("say \"hi\"; bye"), QStringLiteral("строка, с запятой"), false, QStringLiteral("x"),
         QStringLiteral("две\r\nстроки")},
        {0, qlonglong(0), 1e20, 1e-7, 0.0, day(9999, 12, 31), 1.0, 0.0, QStringLiteral("café; crème"),
         QStringLiteral("emoji 😀 \"q\""), QVariant(), QVariant(), QString()},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), QVariant()},
        {7, qlonglong(7), 12345678.9, 0.01, -3.14159, day(2000, 2, 29), 36526.5, 0.25, QString(), lone,
         true, QStringLiteral("="), QStringLiteral("=1+1")},
        {8, qlonglong(-1), 3.0, 99.99, 5.5, day(1970, 1, 1), 2.0, 0.75, QStringLiteral("a-b\tc\nd"),
         QStringLiteral("tab\there"), false, QStringLiteral("-"), QStringLiteral("'apostrophe'")},
    };
    for (const QVariantList& r : rows)
        ds->AppendRecord(r);
    ds->First();
    return ds;
}

// The cells of a spreadsheet's first table as JSON, each [value, format, text], read by Python's
// zip and XML modules: from an .xlsx the number format code of each cell, from an .ods the shape
// of its number style ("dec MIN-MAX int N grp") and the text the cell shows.
const char* const kPyCellFormats = R"(
import json, sys, zipfile, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
rows = []
if sys.argv[1].endswith('.xlsx'):
    m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
    st = ET.fromstring(z.read('xl/styles.xml'))
    codes = {0: 'General', 1: '0', 2: '0.00', 3: '#,##0', 4: '#,##0.00'}
    codes.update({int(n.get('numFmtId')): n.get('formatCode') for n in st.iter(m + 'numFmt')})
    xfs = [int(x.get('numFmtId', '0')) for x in st.find(m + 'cellXfs').findall(m + 'xf')]
    for r in ET.fromstring(z.read('xl/worksheets/sheet1.xml')).iter(m + 'row'):
        cells = []
        for c in r.findall(m + 'c'):
            v = c.find(m + 'v')
            cells.append([v.text if v is not None and c.get('t') is None else '', codes.get(xfs[int(c.get('s', '0'))], '?'), ''])
        rows.append(cells)
else:
    O = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
    S = '{urn:oasis:names:tc:opendocument:xmlns:style:1.0}'
    T = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
    N = '{urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0}'
    X = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'
    root = ET.fromstring(z.read('content.xml'))
    shapes = {}
    for ns in root.iter(N + 'number-style'):
        n = ns.find(N + 'number')
        shapes[ns.get(S + 'name')] = 'dec %s-%s int %s%s' % (n.get(N + 'min-decimal-places', n.get(N + 'decimal-places')),
            n.get(N + 'decimal-places'), n.get(N + 'min-integer-digits'), ' grp' if n.get(N + 'grouping') == 'true' else '')
    data = {s.get(S + 'name'): shapes.get(s.get(S + 'data-style-name'), '') for s in root.iter(S + 'style')}
    for r in root.iter(T + 'table-row'):
        rows.append([[c.get(O + 'value', ''), data.get(c.get(T + 'style-name'), ''),
                      ''.join(p.itertext()) if (p := c.find(X + 'p')) is not None else ''] for c in r.findall(T + 'table-cell')])
print(json.dumps(rows))
)";

// Runs the writer of a format into a disk that is full (a tmpfs of the test's own mounted over the
// folder in a child process), so that write() answers ENOSPC as a real full disk does. Gives the
// writer's error message and what the child wrote to standard error meanwhile; an empty message
// with the reason in AWhy when the system allows no such mount.
QString ExportOnFullDisk(TKvExportFormat AFormat, const QString& AFolder, QString& AWhy, QByteArray* AStderr = nullptr)
{
    const TFullDiskRun run = KvRunOnFullDisk(AFolder, {}, [&] {
        try {
            const QString file = AFolder + QStringLiteral("/data.") + KvExportExtension(AFormat);
            std::unique_ptr<IKvExporter> e = KvCreateExporter(AFormat, file, KvDefaultExportOptions(AFormat));
            e->Begin(Columns());
            for (int i = 0; i < 20000; ++i)
                e->Record(Row(i, QStringLiteral("Запись номер %1 с текстом подлиннее").arg(i)));
            e->End();
            return QStringLiteral("no error");
        } catch (const std::exception& ex) {
            return KvDescribeException(ex);
        }
    });
    if (!run.Ran) {
        AWhy = run.Why;
        return QString();
    }
    if (AStderr)
        *AStderr = run.Stderr;
    return run.Result;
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
        // Texts a spreadsheet would run as formulas open as texts; numbers stay as they are.
        QTest::newRow("formula") << "=1+1" << true << false << "\"'=1+1\"";
        QTest::newRow("command formula") << "=cmd|' /C calc'!A0" << true << true << "\"'=cmd|' /C calc'!A0\"";
        QTest::newRow("link formula, quotes") << "=HYPERLINK(\"http://x\";\"y\")" << true << false
                                               << "\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\"";
        QTest::newRow("plus, a sum") << "+1+2" << true << false << "\"'+1+2\"";
        QTest::newRow("minus") << "-2+3" << true << true << "\"'-2+3\"";
        QTest::newRow("phone written as a difference") << "+7-8182-20" << true << false << "\"'+7-8182-20\"";
        QTest::newRow("sign, blanks, operator") << "-2 - 3" << true << false << "\"'-2 - 3\"";
        QTest::newRow("sign and a name") << "+A1" << true << false << "\"'+A1\"";
        QTest::newRow("blank before the formula") << " =1+1" << true << false << "\"' =1+1\"";
        // What no spreadsheet computes is written as the grid shows it.
        QTest::newRow("phone") << "+7 8182 20-11-01" << true << false << "+7 8182 20-11-01";
        QTest::newRow("phone in brackets") << "+7 (8182) 20-11-01" << true << true << "\"+7 (8182) 20-11-01\"";
        QTest::newRow("phone, brackets close") << "+7(8182)201101" << true << false << "+7(8182)201101";
        QTest::newRow("dash") << "-" << true << false << "-";
        QTest::newRow("signed number text") << "-5" << true << false << "-5";
        QTest::newRow("at") << "@SUM(A1)" << true << false << "\"'@SUM(A1)\"";
        QTest::newRow("tab") << "\t=1" << true << false << "\"'\t=1\"";
        QTest::newRow("carriage return") << "\r=1" << true << false << "\"'\r=1\"";
        QTest::newRow("negative number") << "-5" << false << true << "-5";
        QTest::newRow("sign inside") << "a=1" << true << false << "a=1";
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

    // The CSV writer spells plain values itself from the data set's cells: its file is the one
    // the data set's own texts give, byte for byte, whatever the separator and quoting.
    void csvFromCellsAsFromValues_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("quoteStrings");
        QTest::newRow("semicolon, quoted") << ";" << true;
        QTest::newRow("comma, unquoted") << "," << false;
        QTest::newRow("tab, quoted") << "\t" << true;
        QTest::newRow("minus, unquoted") << "-" << false;
        QTest::newRow("digit, unquoted") << "5" << false;
        QTest::newRow("letter outside Latin-1") << "ж" << false;
    }
    void csvFromCellsAsFromValues()
    {
        QFETCH(QString, separator);
        QFETCH(bool, quoteStrings);
        TTestFolders folders;
        auto ds = CellCases();
        QStringList names;
        for (int i = 0; i < ds->FieldCount(); ++i)
            names << ds->Fields(i)->FieldName();
        const auto columns = KvExportColumns(ds.get(), names);
        TKvExportOptions o;
        o.Separator = separator.at(0);
        o.QuoteStrings = quoteStrings;
        o.HeaderLines = {QStringLiteral("Заголовок")};
        QByteArray files[3];
        for (int way = TRunAs::Direct; way <= TRunAs::Cells; ++way) {
            const QString file = folders.Root() + QStringLiteral("way%1.csv").arg(way);
            auto e = KvCreateExporter(xfASCII, file, o);
            QVERIFY(e->TakesCells());
            TRunAs run(*e, TRunAs::TWay(way));
            QCOMPARE(KvExportDataSet(ds.get(), columns, run), qint64(6));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            files[way] = f.readAll();
        }
        QVERIFY(files[0].contains("\"say \"\"hi\"\"; bye\"") || !quoteStrings);
        QVERIFY(files[0].contains("234,50") && files[0].contains("31.01.2024") && files[0].contains("<h>"));
        QCOMPARE(files[1], files[0]);
        QCOMPARE(files[2], files[0]);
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

    void fullDiskNamesTheCause_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("CSV") << int(xfASCII);
        QTest::newRow("HTML") << int(xfHTML);
        QTest::newRow("SQL") << int(xfSQL);
        QTest::newRow("XML") << int(xfXML);
        QTest::newRow("XLSX") << int(xfExcel2007);
        QTest::newRow("DOCX") << int(xfWord2007);
        QTest::newRow("ODT") << int(xfODT);
        QTest::newRow("ODS") << int(xfODS);
        QTest::newRow("PDF") << int(xfPDF);
        QTest::newRow("dBase") << int(xfDBase);
    }
    // A disk that fills up during the export is named as the cause, with the file.
    void fullDiskNamesTheCause()
    {
        QFETCH(int, format);
        TTestFolders folders;
        const QString folder = folders.Root() + QStringLiteral("full");
        QVERIFY(QDir().mkpath(folder));
        QString why;
        QByteArray errors;
        const QString message = ExportOnFullDisk(TKvExportFormat(format), folder, why, &errors);
        if (message.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY2(message.contains(QStringLiteral("Недостаточно места на диске")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("full/data.")), qPrintable(message)); // the file, not its temporary
        // Said to the user, not in English to standard error by a library.
        QCOMPARE(QString::fromUtf8(errors), QString());
    }

    // The export over a shared older file keeps its rights; what a killed export left beside it
    // goes; a file the user made read-only is refused and stays as it was.
    void replacedFileKeepsItsRights()
    {
        TTestFolders folders;
        const QString folder = folders.Root() + QStringLiteral("out");
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/data.csv");
        const QString stale = folder + QStringLiteral("/.data.csv.kvtmp-999999-abcDEF.part"); // no such process
        for (const QString& f : {file, stale}) {
            QFile old(f);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::WriteGroup | QFileDevice::ReadOther)); // 0664
        const QFileDevice::Permissions shared = QFile::permissions(file);
        {
            std::unique_ptr<IKvExporter> e = KvCreateExporter(xfASCII, file, TKvExportOptions());
            e->Begin(Columns());
            e->Record(Row(1, QStringLiteral("Иванов")));
            e->End();
        }
        QCOMPARE(QFile::permissions(file), shared);
        QVERIFY(ReadUtf8(file).contains(QStringLiteral("Иванов")));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.csv")});

        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const QString before = ReadUtf8(file);
        try {
            KvCreateExporter(xfASCII, file, TKvExportOptions());
            QFAIL("a read-only file was replaced");
        } catch (const EKvException& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("только для чтения")), qPrintable(e.Message()));
        }
        QCOMPARE(ReadUtf8(file), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.csv")});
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

    // A display format in the spreadsheet's terms: each section, digits, decimals, grouping and
    // texts as the grid shows them ("%" is a text of the format, never a percentage).
    void sheetNumberFormats_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("code");
        QTest::newRow("money") << int(ftFloat) << "#,##0.00" << "#,##0.00";
        QTest::newRow("fixed decimals") << int(ftFloat) << "0.000" << "0.000";
        QTest::newRow("optional decimals") << int(ftFloat) << "0.0##" << "0.0##";
        QTest::newRow("no integer digit") << int(ftFloat) << "#.##" << "#.##";
        QTest::newRow("grouped integer") << int(ftInteger) << "#,##0" << "#,##0";
        QTest::newRow("text after") << int(ftFloat) << "#,##0 'руб.'" << "#,##0\" руб.\"";
        QTest::newRow("percent is a text") << int(ftFloat) << "0%" << "0\"%\"";
        QTest::newRow("sections") << int(ftFloat) << "0.00;(0.00);'ноль'" << "0.00;\"(\"0.00\")\";\"ноль\"";
        QTest::newRow("exponent") << int(ftFloat) << "0.00E+00" << "0.00E+00";
        QTest::newRow("money without a format") << int(ftCurrency) << "" << "#,##0.00";
        QTest::newRow("number without a format") << int(ftFloat) << "" << "";
        QTest::newRow("text field") << int(ftString) << "0.00" << "";
    }
    void sheetNumberFormats()
    {
        QFETCH(int, type);
        QFETCH(QString, format);
        QFETCH(QString, code);
        TKvExportColumn c;
        c.DataType = TFieldType(type);
        c.DisplayFormat = format;
        QCOMPARE(KvSheetNumberFormat(c), code);
    }

    // The spreadsheet formats keep each number column's display format: a money field with
    // "#,##0.00" shows 28 457,00 in the spreadsheet as in the grid, not 28457.
    void numbersKeepTheirDisplayFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("formats"); // SUM, QTY, RATE, M
        QTest::newRow("xlsx") << int(xfExcel2007) << "n.xlsx" << QStringList{"#,##0.00", "General", "0.0##", "#,##0.00"};
        QTest::newRow("ods") << int(xfODS) << "n.ods" << QStringList{"dec 2-2 int 1 grp", "", "dec 1-3 int 1", "dec 2-2 int 1 grp"};
    }
    void numbersKeepTheirDisplayFormat()
    {
        QFETCH(int, format);
        QFETCH(QString, file);
        QFETCH(QStringList, formats);
        TTestFolders folders;
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("SUM"), ftFloat);
        ds.FieldDefs().Add(QStringLiteral("QTY"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("RATE"), ftFloat);
        ds.FieldDefs().Add(QStringLiteral("M"), ftFloat);
        ds.CreateDataSet();
        ds.FieldByName(QStringLiteral("SUM"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        ds.FieldByName(QStringLiteral("RATE"))->SetDisplayFormat(QStringLiteral("0.0##"));
        ds.FieldByName(QStringLiteral("M"))->SetCurrency(true);
        ds.AppendRecord({28457.0, 3, 0.5, 14329.5});
        ds.AppendRecord({14329.5, 12, 1.125, 904.2});
        QStringList shown;
        for (ds.First(); !ds.Eof(); ds.Next())
            shown << ds.FieldByName(QStringLiteral("SUM"))->DisplayText();
        ds.First();
        const QString path = folders.Root() + file;
        auto e = KvCreateExporter(TKvExportFormat(format), path, KvDefaultExportOptions(TKvExportFormat(format)));
        KvExportDataSet(&ds, KvExportColumns(&ds, {"SUM", "QTY", "RATE", "M"}), *e, nullptr);
        QProcess py;
        py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kPyCellFormats), path});
        QVERIFY(py.waitForFinished(30000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        const QJsonArray rows = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
        QCOMPARE(rows.size(), 3); // the captions and two records
        const QStringList values{"28457", "14329.5"};
        for (int r = 1; r <= 2; ++r) {
            const QJsonArray cells = rows[r].toArray();
            QCOMPARE(cells.size(), 4);
            QCOMPARE(cells[0].toArray()[0].toString(), values[r - 1]); // a number, not a text
            for (int c = 0; c < 4; ++c)
                QCOMPARE(cells[c].toArray()[1].toString(), formats[c]);
            if (format == xfODS)
                QCOMPARE(cells[0].toArray()[2].toString(), shown[r - 1]);
        }
    }

    // A whole number of more digits than a double holds reaches every file with each digit: as a
    // number where the format keeps text digits, as a text cell where a spreadsheet's number
    // would round it; a short one stays a number.
    void longWholeNumbersKeepEveryDigit_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("ascii");
        QTest::addColumn<QString>("file");
        QTest::newRow("sql") << int(xfSQL) << int(atCSV) << "w.sql";
        QTest::newRow("dif") << int(xfASCII) << int(atDIF) << "w.dif";
        QTest::newRow("sylk") << int(xfASCII) << int(atSYLK) << "w.slk";
        QTest::newRow("dbase") << int(xfDBase) << int(atCSV) << "w.dbf";
        QTest::newRow("xlsx") << int(xfExcel2007) << int(atCSV) << "w.xlsx";
        QTest::newRow("ods") << int(xfODS) << int(atCSV) << "w.ods";
    }
    void longWholeNumbersKeepEveryDigit()
    {
        QFETCH(int, format);
        QFETCH(int, ascii);
        QFETCH(QString, file);
        TTestFolders folders;
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("L"), ftLargeint);
        ds.CreateDataSet();
        ds.AppendRecord({qlonglong(9007199254740993LL)});
        ds.AppendRecord({qlonglong(-1234567890123457LL)});
        ds.AppendRecord({qlonglong(42)});
        ds.First();
        const QString path = folders.Root() + file;
        TKvExportOptions o = KvDefaultExportOptions(TKvExportFormat(format));
        o.AsciiType = TKvAsciiType(ascii);
        o.SqlTableName = QStringLiteral("T");
        auto e = KvCreateExporter(TKvExportFormat(format), path, o);
        KvExportDataSet(&ds, KvExportColumns(&ds, {"L"}), *e, nullptr);
        QByteArray text;
        if (file.endsWith(QLatin1String(".xlsx")) || file.endsWith(QLatin1String(".ods"))) {
            QProcess py;
            py.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                                     "sys.stdout.buffer.write(b''.join(z.read(n) for n in z.namelist() if n.endswith('.xml')))"),
                      path});
            QVERIFY(py.waitForFinished(30000));
            QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
            text = py.readAllStandardOutput();
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            text = f.readAll();
        }
        QVERIFY2(text.contains("9007199254740993"), text.left(2000).constData());
        QVERIFY2(text.contains("-1234567890123457"), text.left(2000).constData());
        QVERIFY(!text.contains("9007199254740992"));
        QVERIFY(!text.contains("E+15") && !text.contains("e+15"));
        if (file.endsWith(QLatin1String(".ods")))
            QVERIFY(text.contains("office:value=\"42\""));
        if (file.endsWith(QLatin1String(".xlsx")))
            QVERIFY(text.contains("<v>42</v>"));
    }

    // The .xls sheet (written as a workbook, then converted) numbers its printed pages in its
    // footer; the Excel 2007 sheet has no footer.
    void xlsPageFooter_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("footer");
        QTest::newRow("xls") << int(xfExcel) << "<oddFooter>Page &amp;P of &amp;N</oddFooter>";
        QTest::newRow("xlsx") << int(xfExcel2007) << "";
    }
    void xlsPageFooter()
    {
        QFETCH(int, format);
        QFETCH(QString, footer);
        TTestFolders folders;
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("N"), ftInteger);
        ds.CreateDataSet();
        ds.AppendRecord({1});
        const QString path = folders.Root() + QStringLiteral("sheet.xlsx");
        TKvXlsxExporter e(path, KvDefaultExportOptions(TKvExportFormat(format)));
        KvExportDataSet(&ds, KvExportColumns(&ds, {"N"}), e, nullptr);
        QProcess py;
        py.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile; "
                                 "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode())"),
                  path});
        QVERIFY(py.waitForFinished(30000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        const QString sheet = QString::fromUtf8(py.readAllStandardOutput());
        if (footer.isEmpty())
            QVERIFY2(!sheet.contains(QStringLiteral("Footer")), qPrintable(sheet));
        else
            QVERIFY2(sheet.contains(footer), qPrintable(sheet));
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
        QVector<TKvExportColumn> cols{{"CUSTOMER_NAME_LONG", "", ftString, 10, 0, {}},
                                      {"CUSTOMER_NAME_LONGER", "", ftString, 10, 0, {}},
                                      {"Имя клиента", "", ftString, 10, 0, {}}};
        const QList<QByteArray> names = TKvDbfExporter::FieldNames(cols);
        QCOMPARE(names.value(0), QByteArray("CUSTOMER_N"));
        QCOMPARE(names.value(1), QByteArray("CUSTOMER_1"));
        QCOMPARE(names.value(2).size(), 10);
    }
};

QTEST_MAIN(TExportWritersTest)
#include "tst_exportwriters.moc"
