// Every export format over one small data set, each file read back by a reader that is not ours:
// LibreOffice (spreadsheets, dBase, DIF, SYLK as CSV; RTF, Word 2007 and ODT as text), Python's csv,
// XML and HTML parsers, the sqlite3 program running the SQL script, pdftotext, and the clipboard.
// A reader that is not installed skips its formats with the reason.
#include "ExportFixture.h"

#include "framework/core/Exception.h"
#include "reports/export/KvExportRun.h"
#include "reports/export/KvExporter.h"
#include "reports/office/KvOffice.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

struct TRun {
    int Code = -1;
    QByteArray Out;
    QByteArray Err;
};

TRun Run(const QString& AProgram, const QStringList& AArgs, int ATimeout = 180000)
{
    QProcess p;
    p.start(AProgram, AArgs);
    TRun r;
    if (!p.waitForStarted(20000) || !p.waitForFinished(ATimeout)) {
        p.kill();
        p.waitForFinished(5000);
        r.Err = "timed out: " + AProgram.toUtf8();
        return r;
    }
    r.Code = p.exitCode();
    r.Out = p.readAllStandardOutput();
    r.Err = p.readAllStandardError();
    return r;
}

QString Which(const char* AName) { return QStandardPaths::findExecutable(QString::fromLatin1(AName)); }

// LibreOffice's program, the reader of the office formats ("" when it is not installed).
QString KvOfficeProgram()
{
    const QString p = Which("soffice");
    return p.isEmpty() ? Which("libreoffice") : p;
}

// Whether the office engine, which writes .xls, can run here.
bool OfficeEngineReady(QString* AWhy)
{
    try {
        KvOffice::Engine();
        return true;
    } catch (const std::exception& e) {
        *AWhy = QString::fromUtf8(e.what());
        return false;
    }
}

// Python reads CSV, XML and HTML into a JSON list of rows.
const char* const kPyCsv = R"(
import csv, json, sys
with open(sys.argv[1], encoding=sys.argv[3], newline='') as f:
    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))
)";
const char* const kPyXml = R"(
import json, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
rows = [[f.get('Caption') for f in root.find('Fields')]]
for rec in root.find('Records'):
    rows.append(['' if v.get('Null') == 'true' else (v.text or '') for v in rec])
print(json.dumps(rows))
)";
const char* const kPyHtml = R"(
import json, sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None
    def handle_starttag(self, tag, attrs):
        if tag == 'tr': self.rows.append([])
        elif tag in ('td', 'th'): self.cell = ''
        elif tag == 'br' and self.cell is not None: self.cell += '\n'
    def handle_endtag(self, tag):
        if tag in ('td', 'th'): self.rows[-1].append(self.cell); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read()); print(json.dumps(p.rows))
)";

// Python lists the value types LibreOffice gave the cells of a flat OpenDocument spreadsheet.
const char* const kPyTypes = R"(
import json, sys, xml.etree.ElementTree as ET
T = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
O = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
rows = []
for r in ET.parse(sys.argv[1]).getroot().iter(T + 'table-row'):
    cells = []
    for c in r.findall(T + 'table-cell'):
        cells += [c.get(O + 'value-type', '')] * min(int(c.get(T + 'number-columns-repeated', '1')), 8)
    rows.append(cells)
print(json.dumps(rows))
)";

QList<QStringList> JsonRows(const QByteArray& AJson)
{
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(AJson).array()) {
        QStringList cells;
        for (const QJsonValue& c : row.toArray())
            cells << (c.isDouble() ? QString::number(c.toDouble(), 'g', 15) : c.isNull() ? QString() : c.toString());
        rows << cells;
    }
    return rows;
}

double ParseNumber(QString AText, bool* AOk)
{
    AText.remove(QChar(0xA0)).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
    return AText.toDouble(AOk);
}

QDate ParseDate(const QString& AText)
{
    const QString t = AText.trimmed();
    for (const char* f : {"dd.MM.yyyy", "yyyy-MM-dd", "MM/dd/yyyy", "MM/dd/yy", "yyyyMMdd", "yyyy-MM-ddTHH:mm:ss",
                          "yyyy-MM-dd HH:mm:ss", "dd.MM.yyyy HH:mm:ss", "MM/dd/yyyy HH:mm:ss"}) {
        QDate d = QDateTime::fromString(t, QString::fromLatin1(f)).date();
        if (d.isValid()) {
            if (QByteArray(f) == "MM/dd/yy" && d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    bool ok = false;
    const double serial = t.toDouble(&ok); // a spreadsheet's date serial number
    return ok ? QDate(1899, 12, 30).addDays(qint64(serial)) : QDate();
}

QDate DateOf(const QVariant& AValue)
{
    return DateTimeToQDateTime(AValue.toDouble()).date();
}

enum TReader { rdCsvPython, rdOfficeCsv, rdOfficeText, rdXml, rdHtml, rdSql, rdPdf, rdPlainText, rdClipboard };

struct TCase {
    TKvExportFormat Format;
    TKvAsciiType Type;
    QString File;
    TReader Reader;
};

} // namespace

Q_DECLARE_METATYPE(TCase)

class TExportFormatsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TExportFixture> F;
    QTemporaryDir FWork;
    QString FOfficeError; // why LibreOffice's conversions are missing
    QString FExcelError;  // why the office engine did not write the .xls file
    QString FEngineError; // why the office engine cannot write .xls
    QList<TCase> FCases;

    QString Out(const QString& AName) const { return FWork.filePath(QStringLiteral("out/") + AName); }

    // The conversions' private profile records the installed version as the last one started, as
    // the office engine's profile does: LibreOffice run with --convert-to never records it, and
    // without it every start runs the office's graphics self-tests first (most of a conversion's
    // time on a busy machine).
    void SeedProfile(const QString& ASoffice)
    {
        const QString user = FWork.filePath(QStringLiteral("profile/user"));
        if (QFile::exists(user + QStringLiteral("/registrymodifications.xcu")))
            return;
        QFile xcd(QFileInfo(ASoffice).canonicalPath() + QStringLiteral("/../share/registry/main.xcd"));
        static const QRegularExpression version(QStringLiteral("<prop oor:name=\"ooSetupVersion\">\\s*<value>([0-9.]+)</value>"));
        const QRegularExpressionMatch m = xcd.open(QIODevice::ReadOnly) ? version.match(QString::fromUtf8(xcd.readAll()))
                                                                         : QRegularExpressionMatch();
        if (!m.hasMatch())
            return;
        QDir().mkpath(user);
        QFile out(user + QStringLiteral("/registrymodifications.xcu"));
        if (out.open(QIODevice::WriteOnly))
            out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                      "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                      "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>"
                      + m.captured(1).toLatin1() + "</value></prop></item>\n</oor:items>\n");
    }

    // Converts files with LibreOffice in a private profile into the "conv" folder.
    void Convert(const QString& AFilter, const QStringList& AFiles, const QString& AInFilter = QString())
    {
        const QString soffice = KvOfficeProgram();
        if (soffice.isEmpty()) {
            FOfficeError = QStringLiteral("LibreOffice is not installed");
            return;
        }
        SeedProfile(soffice);
        QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(FWork.filePath("profile")).toString(),
                         QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), AFilter,
                         QStringLiteral("--outdir"), FWork.filePath(QStringLiteral("conv"))};
        if (!AInFilter.isEmpty())
            args << QStringLiteral("--infilter=") + AInFilter;
        const TRun r = Run(soffice, args + AFiles);
        if (r.Code != 0)
            FOfficeError = QStringLiteral("LibreOffice failed: ") + QString::fromUtf8(r.Err);
    }

private slots:
    void initTestCase()
    {
        F = std::make_unique<TExportFixture>();
        // KV_EXPORT_KEEP=1 keeps the files and their conversions for a look.
        FWork.setAutoRemove(qEnvironmentVariableIsEmpty("KV_EXPORT_KEEP"));
        qInfo() << "files in" << FWork.path();
        QDir().mkpath(FWork.filePath(QStringLiteral("out")));
        QDir().mkpath(FWork.filePath(QStringLiteral("conv")));
        FCases = {
            {xfExcel, atCSV, "xls.xls", rdOfficeCsv},      {xfWord, atCSV, "rtf.rtf", rdOfficeText},
            {xfHTML, atCSV, "html.html", rdHtml},           {xfXML, atCSV, "xml.xml", rdXml},
            {xfDBase, atCSV, "dbf.dbf", rdOfficeCsv},      {xfASCII, atCSV, "csv.csv", rdCsvPython},
            {xfASCII, atDIF, "dif.dif", rdOfficeCsv},      {xfASCII, atSYLK, "slk.slk", rdOfficeCsv},
            {xfASCII, atTXT, "txt.txt", rdPlainText},      {xfSQL, atCSV, "sql.sql", rdSql},
            {xfClipboard, atCSV, "", rdClipboard},          {xfWord2007, atCSV, "docx.docx", rdOfficeText},
            {xfExcel2007, atCSV, "xlsx.xlsx", rdOfficeCsv}, {xfODT, atCSV, "odt.odt", rdOfficeText},
            {xfODS, atCSV, "ods.ods", rdOfficeCsv},        {xfPDF, atCSV, "pdf.pdf", rdPdf},
        };
        const QStringList fields{"ID", "NAME", "AMOUNT", "D", "NOTE"};
        const QVector<TKvExportColumn> columns = KvExportColumns(&F->Data, fields, ExportCaptions());
        QStringList toCsv, toText;
        for (const TCase& c : FCases) {
            TKvExportOptions o = KvDefaultExportOptions(c.Format);
            o.AsciiType = c.Type;
            o.ClipboardSeparator = QLatin1Char('\t');
            if (c.Format == xfSQL) {
                o.SqlTableName = QStringLiteral("Экспорт данных");
                o.SqlCreateTable = true;
                o.HeaderLines = QStringList{QStringLiteral("BEGIN;")};
                o.SqlCommitStatement = QStringLiteral("COMMIT;");
            }
            if (c.Format == xfXML)
                o.XmlEncoding = QStringLiteral("WINDOWS-1251");
            if (c.Format == xfExcel && !OfficeEngineReady(&FEngineError))
                continue;
            // The .xls file is converted by the office engine: a LibreOffice that does not start
            // (however long the test's limit lets it) fails that case with the reason.
            try {
                std::unique_ptr<IKvExporter> e = KvCreateExporter(c.Format, Out(c.File), o);
                QCOMPARE(KvExportDataSet(&F->Data, columns, *e), qint64(3));
            } catch (const std::exception& e) {
                QVERIFY2(c.Format == xfExcel, e.what());
                FExcelError = QString::fromUtf8(e.what());
                continue;
            }
            if (c.Reader == rdOfficeCsv && c.Format != xfDBase && c.Type != atDIF)
                toCsv << Out(c.File);
            if (c.Reader == rdOfficeText)
                toText << Out(c.File);
        }
        // Few batches, LibreOffice starts slowly. dBase and DIF files are read in code page 1251 (34).
        const QString csv = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false");
        Convert(csv, toCsv);
        Convert(csv, {Out("dbf.dbf")}, QStringLiteral("dBase:34"));
        Convert(csv, {Out("dif.dif")}, QStringLiteral("DIF:34"));
        Convert(QStringLiteral("txt:Text (encoded):UTF8"), toText);
        // The CSV file as a Russian spreadsheet opens it: ";" between fields, UTF-8, language 1049.
        Convert(QStringLiteral("fods"), {Out("csv.csv")}, QStringLiteral("Text - txt - csv (StarCalc):59,34,76,1,,1049"));
    }

    // A spreadsheet that opens the CSV file reads its numbers as numbers and its texts as texts;
    // a number is written without the grid's digit groups ("1234,50", not "1 234,50"), which a
    // spreadsheet of another language would take for a text.
    void csvNumbersOpenAsNumbers()
    {
        QFile csv(Out(QStringLiteral("csv.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(csv.readAll());
        QVERIFY2(written.contains(QStringLiteral(";1234,50;")), qPrintable(written.left(300)));
        QVERIFY2(!written.contains(QChar(0x00A0)), qPrintable(written.left(300)));
        if (KvOfficeProgram().isEmpty())
            QSKIP("LibreOffice is not installed");
        if (!FOfficeError.isEmpty())
            QFAIL(qPrintable(FOfficeError));
        const QString py = Which("python3");
        if (py.isEmpty())
            QSKIP("python3 is not installed");
        const TRun r = Run(py, {"-c", QString::fromUtf8(kPyTypes), FWork.filePath(QStringLiteral("conv/csv.fods"))});
        QVERIFY2(r.Code == 0, r.Err.constData());
        const QList<QStringList> types = JsonRows(r.Out);
        const QList<TExportRow> rows = ExportRows();
        QVERIFY2(types.size() > rows.size(), r.Out.constData());
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList& cells = types[i + 1];
            QVERIFY2(cells.size() >= 3, qPrintable(cells.join('|')));
            QCOMPARE(cells[0], QStringLiteral("float"));
            if (!rows[i].Name.isNull())
                QCOMPARE(cells[1], QStringLiteral("string"));
            if (!rows[i].Amount.isNull())
                QVERIFY2(cells[2] == QLatin1String("float") || cells[2] == QLatin1String("currency"),
                         qPrintable(QString::number(i) + ": " + cells.join('|')));
        }
    }

    void cleanupTestCase()
    {
        KvOffice::Shutdown(); // the engine's session lives in the fixture's folders
        F.reset();
    }

    void roundTrip_data()
    {
        QTest::addColumn<TCase>("c");
        for (const TCase& c : FCases)
            QTest::newRow(qPrintable(c.File.isEmpty() ? QStringLiteral("clipboard") : c.File)) << c;
    }

    // The same values come back from every format.
    void roundTrip()
    {
        QFETCH(TCase, c);
        if (c.Format == xfExcel && !FEngineError.isEmpty())
            QSKIP(qPrintable(QStringLiteral("the office engine cannot write .xls: ") + FEngineError));
        if (c.Format == xfExcel && !FExcelError.isEmpty())
            QFAIL(qPrintable(QStringLiteral("the .xls file was not written: ") + FExcelError));
        const QString file = Out(c.File);
        const QString conv = FWork.filePath(QStringLiteral("conv/") + QFileInfo(c.File).completeBaseName());
        QList<QStringList> table;
        QString text;
        switch (c.Reader) {
        case rdCsvPython:
        case rdXml:
        case rdHtml: {
            const QString py = Which("python3");
            if (py.isEmpty())
                QSKIP("python3 is not installed");
            const char* script = c.Reader == rdCsvPython ? kPyCsv : c.Reader == rdXml ? kPyXml : kPyHtml;
            const TRun r = Run(py, {"-c", QString::fromUtf8(script), file, ";", "utf-8"});
            QVERIFY2(r.Code == 0, r.Err.constData());
            table = JsonRows(r.Out);
            break;
        }
        case rdOfficeCsv: {
            if (KvOfficeProgram().isEmpty())
                QSKIP("LibreOffice is not installed");
            if (!FOfficeError.isEmpty())
                QFAIL(qPrintable(FOfficeError));
            const QString py = Which("python3");
            if (py.isEmpty())
                QSKIP("python3 is not installed");
            QVERIFY2(QFile::exists(conv + ".csv"), qPrintable(conv + ".csv"));
            const TRun r = Run(py, {"-c", QString::fromUtf8(kPyCsv), conv + ".csv", ",", "utf-8"});
            QVERIFY2(r.Code == 0, r.Err.constData());
            table = JsonRows(r.Out);
            break;
        }
        case rdOfficeText: {
            if (KvOfficeProgram().isEmpty())
                QSKIP("LibreOffice is not installed");
            if (!FOfficeError.isEmpty())
                QFAIL(qPrintable(FOfficeError));
            QFile f(conv + ".txt");
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(conv + ".txt"));
            text = QString::fromUtf8(f.readAll());
            break;
        }
        case rdSql: {
            const QString sqlite = Which("sqlite3");
            if (sqlite.isEmpty())
                QSKIP("sqlite3 is not installed");
            const TRun r = Run(sqlite, {":memory:", "-cmd", ".read " + file, "-json",
                                        "SELECT * FROM \"Экспорт данных\""});
            QVERIFY2(r.Code == 0 && r.Err.isEmpty(), r.Err.constData());
            table << QStringList{"ID", "NAME", "AMOUNT", "D", "NOTE"};
            for (const QJsonValue& row : QJsonDocument::fromJson(r.Out).array()) {
                QStringList cells;
                for (const QString& name : table.first()) {
                    const QJsonValue v = row.toObject().value(name);
                    cells << (v.isDouble() ? QString::number(v.toDouble(), 'g', 15) : v.toString());
                }
                table << cells;
            }
            table.first() = ExportCaptions();
            break;
        }
        case rdPdf: {
            const QString pdftotext = Which("pdftotext");
            if (pdftotext.isEmpty())
                QSKIP("pdftotext (poppler-utils) is not installed");
            const TRun r = Run(pdftotext, {"-enc", "UTF-8", file, "-"});
            QVERIFY2(r.Code == 0, r.Err.constData());
            text = QString::fromUtf8(r.Out);
            break;
        }
        case rdPlainText: {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            text = QString::fromUtf8(f.readAll());
            break;
        }
        case rdClipboard:
            for (const QString& line : QGuiApplication::clipboard()->text().split(QLatin1Char('\n')))
                table << line.split(QLatin1Char('\t'));
            break;
        }

        const QList<TExportRow> rows = ExportRows();
        const bool dbf = c.Format == xfDBase;
        if (!text.isNull()) {
            // Documents: every caption and every value shows, whole, in the text.
            const QString flat = QString(text).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
            for (const QString& cap : ExportCaptions())
                QVERIFY2(flat.contains(cap), qPrintable(cap));
            for (const TExportRow& r : rows) {
                for (const QVariant& v : {r.Name, r.Note}) {
                    if (v.isNull())
                        continue;
                    const QString expected = v.toString().simplified();
                    // A PDF cell wraps a long text over lines: its words are all there.
                    if (c.Reader == rdPdf && expected.size() > 40) {
                        for (const QString& word : expected.split(QLatin1Char(' ')))
                            QVERIFY2(flat.contains(word), qPrintable(word));
                        continue;
                    }
                    QVERIFY2(flat.contains(expected), qPrintable(QStringLiteral("«%1» not in: %2").arg(expected, flat.left(2000))));
                }
            }
            QVERIFY2(flat.contains(QStringLiteral("15.03.2024")) || flat.contains(QStringLiteral("03/15/24")), qPrintable(flat.left(500)));
            QVERIFY(flat.contains(QStringLiteral("1 234,50")) || flat.contains(QStringLiteral("1234,5")) ||
                    flat.contains(QString::fromUtf8("1\u00A0234,50")));
            return;
        }

        // Tables: the captions row, then the records cell by cell.
        // dBase keeps the field names with their types ("NAME,C,60"), not the captions.
        auto isHead = [dbf](const QStringList& row) {
            if (!dbf)
                return row.mid(0, 5) == ExportCaptions();
            QStringList names;
            for (const QString& cell : row.mid(0, 5))
                names << cell.section(QLatin1Char(','), 0, 0);
            return names == QStringList{"ID", "NAME", "AMOUNT", "D", "NOTE"};
        };
        while (!table.isEmpty() && !isHead(table.first()))
            table.removeFirst();
        QVERIFY2(!table.isEmpty(), "no captions row");
        QVERIFY2(table.size() >= 4, qPrintable(QString::number(table.size())));
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList cells = table[i + 1];
            const TExportRow& r = rows[i];
            QVERIFY2(cells.size() >= 5, qPrintable(cells.join('|')));
            bool ok = false;
            QCOMPARE(ParseNumber(cells[0], &ok), r.Id.toDouble());
            QVERIFY(ok);
            // A CSV text that a spreadsheet would run as a formula is written behind an apostrophe.
            QString name = r.Name.toString();
            static const QRegularExpression formula(QStringLiteral("^[=+\\-@\\t\\r]"));
            if (QByteArray(QTest::currentDataTag()).startsWith("csv") && formula.match(name).hasMatch())
                name.prepend(QLatin1Char('\''));
            QCOMPARE(cells[1], name);
            if (r.Amount.isNull()) {
                QCOMPARE(cells[2].trimmed(), QString());
            } else {
                QVERIFY2(qAbs(ParseNumber(cells[2], &ok) - r.Amount.toDouble()) < 1e-9 && ok, qPrintable(cells[2]));
            }
            if (r.Date.isNull())
                QCOMPARE(cells[3].trimmed(), QString());
            else
                QCOMPARE(ParseDate(cells[3]), DateOf(r.Date));
            QString note = r.Note.toString();
            if (dbf)
                note = note.left(254);
            QCOMPARE(cells[4], note);
        }
    }
};

QTEST_MAIN(TExportFormatsTest)
#include "tst_exportformats.moc"
