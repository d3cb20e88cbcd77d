// The Word, Excel and Calc back ends on the fake office engine: the roll of sections per record
// (decided by the records that come, not by a count), values written as data, CELL and SHEET tags,
// exported sheets, groups, header and footer, table mode, a stop and a failure (the document closed
// unsaved, no output), the output's format, a missing engine; the report editor's template
// commands; the spreadsheet service and the blank copy of "ExportOpenOffice"; .doc documents in the
// document filler.
#include "ReportFixture.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvStatusBarProgress.h"
#include "framework/db/DataSource.h"
#include "framework/text/FormatSettings.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/platform/SystemErrors.h"
#include "framework/platform/Paths.h"
#include "reports/KvBaseExportEdit.h"
#include "reports/KvMSWordCut.h"
#include "reports/KvOfficeReport.h"
#include "reports/KvOpenOffice.h"
#include "reports/KvSheetReport.h"
#include "reports/KvWordReport.h"
#include "reports/office/KvFakeOffice.h"

#include <QAction>
#include <QPushButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QClipboard>
#include <QTableWidget>
#include <QTabWidget>
#include <QtTest>

#include <zip.h>

using namespace KvOffice;

namespace {

// The fake engines in place of the real ones, and the outputs shown.
struct TOffice {
    TFakeEngine Engine;
    TFakeEngine Visible;
    QStringList Shown;
    TOffice()
    {
        SetEngines(&Engine, &Visible);
        TKvOfficeReport::OnShowOutput() = [this](const QString& APath) { Shown << APath; };
    }
    ~TOffice()
    {
        ResetEngines();
        TKvOfficeReport::OnShowOutput() = nullptr;
    }
};

// NUM, NAME, A: a record per row of "num|name|a".
void FillRecords(TClientDataSet& ds, const QStringList& ARows)
{
    ds.FieldDefs().Add(QStringLiteral("NUM"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
    ds.FieldDefs().Add(QStringLiteral("A"), ftString, 8000);
    ds.CreateDataSet();
    for (const QString& row : ARows) {
        const QStringList v = row.split(QLatin1Char('|'));
        ds.AppendRecord({v.value(0).toInt(), v.value(1), v.value(2)});
    }
    ds.First();
}

QStringList Numbered(int ACount)
{
    QStringList rows;
    for (int i = 1; i <= ACount; ++i)
        rows << QStringLiteral("%1|Имя %1|").arg(i);
    return rows;
}

TFakeSheetData Sheets(const QVector<QStringList>& ASheets)
{
    TFakeSheetData d;
    for (const QStringList& rows : ASheets)
        d.Grid << TFakeSheetData::FromRows(rows);
    return d;
}

// A report of the type over the external data set "S" with the tags NUM, NAME and A.
void Setup(TKvBaseExport& r, TTypeReport AType, const QString& ATemplate, TDataSet* ADataSet, const QString& AOut)
{
    r.SetTypeReport(AType);
    r.SetFileName(ATemplate);
    r.SetOutPath(AOut);
    r.EnabledQueryReplace = false;
    r.AddExternalDataSet(QStringLiteral("S"), ADataSet);
    for (const char* tag : {"S|NUM|[S.NUM]||", "S|NAME|[S.NAME]||", "S|A|[S.A]||"})
        r.Tags().AddTag(QString::fromUtf8(tag));
}

// A report of the type on the template, with the one tag SUM of "Док", for its editor.
void SetupEditor(TKvBaseExport& r, TTypeReport AType, const QString& ATemplate)
{
    r.SetTypeReport(AType);
    r.SetFileName(ATemplate);
    r.Tags().AddTag("Док|SUM|[Док.SUM]||");
}

// The report's editor dialog shown and active (a window that does not become active fails the
// test, and the steps go on).
TfrmBaseExport* ShowEditor(QDialog* ADialog)
{
    auto* f = static_cast<TfrmBaseExport*>(ADialog);
    f->show();
    QApplication::setActiveWindow(f);
    [&] { QVERIFY(QTest::qWaitForWindowActive(f)); }();
    return f;
}

// Ctrl+N on the editor's page of fields, the tag row current: the template opens.
void OpenTemplateFromTheFields(TfrmBaseExport* AForm)
{
    KvChild<QTabWidget>(AForm, "PageControl")->setCurrentIndex(1);
    KvChild<QTableWidget>(AForm, "grdFields")->setCurrentCell(0, 1);
    QTest::keyClick(AForm, Qt::Key_N, Qt::ControlModifier);
}

// The editor run with the user's own text on the clipboard, the expected dialogs checked; what the
// clipboard holds afterwards.
QString EditOverTheClipboard(TReportFixture& AFx, TKvBaseExport& AReport)
{
    QApplication::clipboard()->setText(QStringLiteral("своё"));
    AReport.EditComponent();
    AFx.Dialogs.VerifyAllUsed();
    return QApplication::clipboard()->text();
}

// The editor left by its "Отмена"; its result.
int CancelEditor(TfrmBaseExport* AForm)
{
    QTest::mouseClick(KvChild<QPushButton>(KvChild<TKvComPanel>(AForm, "KvComPanel1"), "btnCancel"), Qt::LeftButton);
    return AForm->result();
}

// The wizard's source "Клиенты" with the fields city and name ("Город", "Имя").
TExportSourceItem* AddCustomers(TKvBaseExport& r)
{
    TExportSourceItem* item = r.WizardSourcesList().Add();
    item->Name = QStringLiteral("Клиенты");
    item->FieldsList = QStringList{"city", "name"};
    item->FieldCaptionList = QStringList{"Город", "Имя"};
    return item;
}

// A minimal Word package with one paragraph.
bool WriteDocx(const QString& APath, const QString& AText)
{
    const QByteArray part = (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\""
                                            "http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                                            "<w:p><w:r><w:t>")
                             + AText + QStringLiteral("</w:t></w:r></w:p></w:body></w:document>"))
                                .toUtf8();
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(APath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return false;
    zip_source_t* source = zip_source_buffer(zip, part.constData(), zip_uint64_t(part.size()), 0);
    if (zip_file_add(zip, "word/document.xml", source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        zip_discard(zip);
        return false;
    }
    return zip_close(zip) == 0;
}

} // namespace

class TOfficeReportsTest : public QObject {
    Q_OBJECT
private slots:
    // ---- Spreadsheets ----

    // Each record gets the section's rows; rows below move down; no marker is left. An empty data
    // set leaves the section once, its tags empty.
    void sheetRollRepeatsTheSection_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2-row section x 3 records")
            << QStringList{"Шапка", "[ROLLTEXT.S][S.NUM]|[S.NAME]", "итого|[/ROLLTEXT.S]", "Подвал"} << 3
            << "Шапка\n1|Имя 1\nитого\n2|Имя 2\nитого\n3|Имя 3\nитого\nПодвал";
        QTest::newRow("3-row section x 4 records")
            << QStringList{"[ROLLTEXT.S]№|[S.NUM]", "|[S.NAME]", "---|[/ROLLTEXT.S]", "Подвал"} << 4
            << "№|1\n|Имя 1\n---\n№|2\n|Имя 2\n---\n№|3\n|Имя 3\n---\n№|4\n|Имя 4\n---\nПодвал";
        QTest::newRow("one record") << QStringList{"[ROLLTEXT.S][S.NAME][/ROLLTEXT.S]", "Подвал"} << 1
                                    << "Имя 1\nПодвал";
        QTest::newRow("no records") << QStringList{"[ROLLTEXT.S]<[S.NAME]>|[/ROLLTEXT.S]", "Подвал"} << 0
                                    << "<>\nПодвал";
    }
    void sheetRollRepeatsTheSection()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, records);
        QFETCH(QString, expected);
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        FillRecords(ds, Numbered(records));
        const QString tpl = fx.WriteBytes("t.ods", "x");
        office.Engine.AddSheet(tpl, Sheets({rows}));
        TKvBaseExport r;
        Setup(r, trOpenOffice, tpl, &ds, fx.Path("out.ods"));
        r.MakeReport();
        QCOMPARE(office.Engine.OpenedSheets.size(), 1);
        const auto& doc = *office.Engine.OpenedSheets.first();
        QCOMPARE(doc.Dump(0), expected);
        QVERIFY(doc.Closed);
        QCOMPARE(office.Shown, QStringList{fx.Path("out.ods")});
        QVERIFY(fx.Exists("out.ods"));
        QCOMPARE(fx.Files(), (QStringList{"out.ods", "t.ods"}));
    }

    // The Calc report stores its output under the run's name as the run made it (its macros
    // replaced once): a value that reads like a macro is not replaced a second time, and the file
    // shown is the file stored. Saving without a document says so.
    void calcOutputNameReplacedOnce()
    {
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        FillRecords(ds, {"7|Имя|"});
        const QString tpl = fx.WriteBytes("t.ods", "x");
        office.Engine.AddSheet(tpl, Sheets({{"[S.NAME]"}}));
        TKvBaseExport r;
        Setup(r, trOpenOffice, tpl, &ds, fx.Path("out_[P].ods"));
        r.OnParamReplace = [](QObject*, const QString& AText) {
            return QString(AText).replace(QStringLiteral("[Q]"), QStringLiteral("x")).replace(QStringLiteral("[P]"), QStringLiteral("[Q]"));
        };
        r.MakeReport();
        QCOMPARE(office.Shown, QStringList{fx.Path("out_[Q].ods")});
        QCOMPARE(fx.Files(), (QStringList{"out_[Q].ods", "t.ods"}));

        TKvOpenOfficeReport back(&r);
        fx.Dialogs.ExpectMessage(QStringLiteral("Нет документа"));
        back.SaveDocument(fx.Path("none.ods"));
        fx.Dialogs.VerifyAllUsed();
        QVERIFY(!QFileInfo::exists(fx.Path("none.ods")));
    }

    // A text field's value is written as the text it is, whatever it looks like: never a number,
    // never a formula.
    void sheetValuesAreData_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimal comma") << "[S.A]" << "12,5" << false << "12,5";
        QTest::newRow("negative integer") << "[S.A]" << "-40" << false << "-40";
        QTest::newRow("money") << "[S.A]" << "904,20" << false << "904,20";
        QTest::newRow("formula text") << "[S.A]" << "=1+1" << false << "=1+1";
        QTest::newRow("leading zero") << "[S.A]" << "007" << false << "007";
        QTest::newRow("account number") << "[S.A]" << "40702810900000001234" << false << "40702810900000001234";
        QTest::newRow("date") << "[S.A]" << "14.12.2026" << false << "14.12.2026";
        QTest::newRow("inside a text") << "Итого: [S.A]" << "5" << false << "Итого: 5";
        QTest::newRow("Cyrillic") << "[s.a]" << "Щука" << false << "Щука";
    }
    void sheetValuesAreData()
    {
        QFETCH(QString, cell);
        QFETCH(QString, value);
        QFETCH(bool, number);
        QFETCH(QString, text);
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        FillRecords(ds, {"1|x|" + value});
        const QString tpl = fx.WriteBytes("t.xls", "x");
        office.Engine.AddSheet(tpl, Sheets({{cell}}));
        TKvBaseExport r;
        Setup(r, trExcel, tpl, &ds, fx.Path("out.xls"));
        r.MakeReport();
        const TFakeCell c = office.Engine.OpenedSheets.first()->Cell(0, 0, 0);
        QCOMPARE(c.IsNumber, number);
        QCOMPARE(c.Text, text);
        QVERIFY(!c.Formula);
    }

    // A number field's value that fills its cell is a number shown by the field's display format
    // (money with its decimals and groups, a plain number in the general form), in a roll, in a
    // group's cell and in a CELL tag's cell alike, so one field's cells are all numbers; within a
    // longer text, or past what a double holds exactly, it stays text. A date-time field's value
    // alone is a date with the format that shows it as the window does.
    void sheetNumberFieldsAreNumbers_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        const QString money = QStringLiteral("#,##0.00");
        QTest::newRow("money") << "[S.M]" << "M" << QVariant(904.2) << true << 904.2 << money << "";
        QTest::newRow("grouped money") << "[S.M]" << "M" << QVariant(1115.55) << true << 1115.55 << money << "";
        QTest::newRow("zero money") << "[S.M]" << "M" << QVariant(0.0) << true << 0.0 << money << "";
        QTest::newRow("money field without a format") << "[S.C]" << "C" << QVariant(28457.0) << true << 28457.0 << money
                                                      << "";
        QTest::newRow("decimals") << "[S.R]" << "R" << QVariant(0.125) << true << 0.125 << "0.000" << "";
        QTest::newRow("plain float") << "[S.F]" << "F" << QVariant(12.5) << true << 12.5 << "General" << "";
        QTest::newRow("integer") << "[S.N]" << "N" << QVariant(-40) << true << -40.0 << "General" << "";
        QTest::newRow("in a group") << "[GROUP.S][S.M][/GROUP.S]" << "M" << QVariant(1115.55) << true << 1115.55
                                    << money << "";
        QTest::newRow("around spaces") << " [S.M] " << "M" << QVariant(904.2) << true << 904.2 << money << "";
        QTest::newRow("inside a text") << "Итого: [S.N] шт." << "N" << QVariant(5) << false << 0.0 << ""
                                       << "Итого: 5 шт.";
        QTest::newRow("two values") << "[S.N][S.F]" << "N" << QVariant(5) << false << 0.0 << "" << "512,5";
        QTest::newRow("null") << "[S.M]" << "M" << QVariant() << false << 0.0 << "" << "";
        QTest::newRow("account number") << "[S.L]" << "L" << QVariant(qlonglong(4070281090000000123LL)) << false
                                        << 0.0 << "" << "4070281090000000123";
        const double day = EncodeDate(2024, 3, 15);
        QTest::newRow("date") << "[S.D]" << "D" << QVariant(day) << true << day << "dd.mm.yyyy" << "";
        QTest::newRow("date-time") << " [S.DT] " << "DT" << QVariant(day + 0.5) << true << day + 0.5
                                   << "dd.mm.yyyy hh:mm:ss" << "";
        QTest::newRow("date-time at midnight") << "[S.DT]" << "DT" << QVariant(day) << true << day << "dd.mm.yyyy"
                                               << "";
        QTest::newRow("time") << "[S.T]" << "T" << QVariant(0.75) << true << 0.75 << "hh:mm:ss" << "";
        QTest::newRow("date in its own format") << "[S.E]" << "E" << QVariant(day) << true << day << "yyyy-mm-dd"
                                                << "";
        QTest::newRow("date inside a text") << "с [S.D]" << "D" << QVariant(day) << false << 0.0 << ""
                                            << "с 15.03.2024";
        QTest::newRow("date before March 1900") << "[S.E]" << "E" << QVariant(EncodeDate(1900, 2, 28)) << false
                                                << 0.0 << "" << "1900-02-28";
    }
    void sheetNumberFieldsAreNumbers()
    {
        QFETCH(QString, cell);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(bool, number);
        QFETCH(double, expected);
        QFETCH(QString, format);
        QFETCH(QString, text);
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("M"), ftFloat);
        ds.FieldDefs().Add(QStringLiteral("C"), ftCurrency);
        ds.FieldDefs().Add(QStringLiteral("R"), ftFloat);
        ds.FieldDefs().Add(QStringLiteral("F"), ftFloat);
        ds.FieldDefs().Add(QStringLiteral("N"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("L"), ftLargeint);
        ds.FieldDefs().Add(QStringLiteral("D"), ftDate);
        ds.FieldDefs().Add(QStringLiteral("DT"), ftDateTime);
        ds.FieldDefs().Add(QStringLiteral("T"), ftTime);
        ds.FieldDefs().Add(QStringLiteral("E"), ftDate);
        ds.CreateDataSet();
        ds.FieldByName(QStringLiteral("M"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        ds.FieldByName(QStringLiteral("R"))->SetDisplayFormat(QStringLiteral("0.000"));
        ds.FieldByName(QStringLiteral("E"))->SetEditFormat(QStringLiteral("yyyy-mm-dd"));
        const QStringList names{"M", "C", "R", "F", "N", "L", "D", "DT", "T", "E"};
        QVariantList record{QVariant(), QVariant(), QVariant(), 12.5, QVariant(), QVariant(),
                            QVariant(), QVariant(), QVariant(), QVariant()};
        record[names.indexOf(field)] = value;
        ds.AppendRecord(record);
        ds.First();
        const QString tpl = fx.WriteBytes("t.ods", "x");
        // The cell in a roll of its own, and the value once more through a CELL tag into C1.
        office.Engine.AddSheet(tpl, Sheets({{"[ROLLTEXT.S]" + cell + "[/ROLLTEXT.S]"}}));
        TKvBaseExport r;
        r.SetTypeReport(trOpenOffice);
        r.SetFileName(tpl);
        r.SetOutPath(fx.Path("out.ods"));
        r.EnabledQueryReplace = false;
        r.AddExternalDataSet(QStringLiteral("S"), &ds);
        for (const QString& name : names)
            r.Tags().AddTag(QStringLiteral("S|%1|[S.%1]||").arg(name));
        r.Tags().AddTag(QStringLiteral("S|%1|[S.%1C]|CELL C1; SHEET 1|").arg(field));
        r.MakeReport();
        const auto& doc = *office.Engine.OpenedSheets.first();
        const TFakeCell c = doc.Cell(0, 0, 0);
        QCOMPARE(c.IsNumber, number);
        QVERIFY(!c.Formula);
        if (number) {
            QCOMPARE(c.Value, expected);
            QCOMPARE(c.NumberFormat, format);
        } else {
            QCOMPARE(c.Text, text);
        }
        // The CELL tag's cell: the value alone, so a number whenever the value is one.
        const TFakeCell alone = doc.Cell(0, 2, 0);
        const bool inText = !number && value.isValid() && (field == QLatin1String("N") || field == QLatin1String("D"));
        QCOMPARE(alone.IsNumber, number || inText);
        if (alone.IsNumber)
            QCOMPARE(alone.NumberFormat, number                       ? format
                                         : field == QLatin1String("D") ? QStringLiteral("dd.mm.yyyy")
                                                                       : QStringLiteral("General"));
    }

    // CELL B5 with SHEET 2 writes that cell of the second sheet only; ExportedSheets {1,2} of three
    // fills those two and leaves the third as it was.
    void sheetCellsAndExportedSheets()
    {
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        FillRecords(ds, {"7|Ёлка|"});
        const QString tpl = fx.WriteBytes("t.xlsx", "x");
        office.Engine.AddSheet(tpl, Sheets({{"[S.NUM]"}, {"[S.NUM]"}, {"[S.NUM]"}}));
        TKvBaseExport r;
        Setup(r, trExcel, tpl, &ds, fx.Path("out.xlsx"));
        r.Tags().AddTag(QStringLiteral("S|NAME|[нигде]|CELL B5; SHEET 2;|"));
        r.ExportedSheets().set(1);
        r.ExportedSheets().set(2);
        r.MakeReport();
        const auto& doc = *office.Engine.OpenedSheets.first();
        QCOMPARE(doc.Dump(0), QStringLiteral("7"));
        QCOMPARE(doc.Dump(1), QStringLiteral("7\n\n\n\n|Ёлка"));
        QCOMPARE(doc.Dump(2), QStringLiteral("[S.NUM]"));
        QCOMPARE(doc.Cell(0, 1, 4).Text, QString());
    }

    // A formula of the template is copied with its section and left alone by the fill; a CELL tag
    // that points into the section being filled is written there too.
    void sheetFormulasAndCellsInTheSection()
    {
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        FillRecords(ds, {"1|Альфа|", "2|Бета|"});
        const QString tpl = fx.WriteBytes("t.ods", "x");
        TFakeSheetData data = Sheets({{"[ROLLTEXT.S][S.NUM]|=LEN(\"[S.NAME]\")|[/ROLLTEXT.S]"}});
        data.Grid[0][0][1].Formula = true;
        office.Engine.AddSheet(tpl, data);
        TKvBaseExport r;
        Setup(r, trOpenOffice, tpl, &ds, fx.Path("out.ods"));
        r.Tags().AddTag(QStringLiteral("S|NAME|[нет]|CELL C1; SHEET 1;|"));
        r.MakeReport();
        const auto& doc = *office.Engine.OpenedSheets.first();
        QCOMPARE(doc.Dump(0), QStringLiteral("1|=LEN(\"[S.NAME]\")|Альфа\n2|=LEN(\"[S.NAME]\")"));
        QVERIFY(doc.Cell(0, 1, 1).Formula);
    }

    // A repeated group text: its rows deleted with DELETE_GROUP, else its cells emptied. The
    // spreadsheet's group text is read cell by cell; Excel and Calc agree on one column.
    void sheetGroups_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("deleteGroup");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Calc, deleted") << int(trOpenOffice) << true << "Альфа\n1\n2\nБета\n3";
        QTest::newRow("Calc, cleared") << int(trOpenOffice) << false << "Альфа\n1\n\n2\nБета\n3";
        QTest::newRow("Excel, deleted") << int(trExcel) << true << "Альфа\n1\n2\nБета\n3";
    }
    void sheetGroups()
    {
        QFETCH(int, type);
        QFETCH(bool, deleteGroup);
        QFETCH(QString, expected);
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        FillRecords(ds, {"1|Альфа|", "2|Альфа|", "3|Бета|"});
        const QString tpl = fx.WriteBytes(type == trExcel ? "t.xls" : "t.ods", "x");
        office.Engine.AddSheet(tpl, Sheets({{"[ROLLTEXT.S][GROUP.S][S.NAME][/GROUP.S]", "[S.NUM][/ROLLTEXT.S]"}}));
        TKvBaseExport r;
        Setup(r, TTypeReport(type), tpl, &ds, fx.Path(type == trExcel ? "out.xls" : "out.ods"));
        r.EnableDeleteGroup = deleteGroup;
        r.MakeReport();
        QCOMPARE(office.Engine.OpenedSheets.first()->Dump(0), expected);
    }

    // The output keeps the template's format; a name of another extension is written in it too.
    void sheetOutputFormat_data()
    {
        QTest::addColumn<QString>("tpl");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("stored");
        QTest::newRow("xls, default name") << "t.xls" << "" << ".xls";
        QTest::newRow("xlsx") << "t.xlsx" << "o.xlsx" << ".xlsx";
        QTest::newRow("ods") << "t.ods" << "o.ods" << ".ods";
        QTest::newRow("unknown extension") << "t.ods" << "o.dat" << ".ods";
        QTest::newRow("upper case") << "T.XLS" << "O.XLS" << ".XLS";
    }
    void sheetOutputFormat()
    {
        QFETCH(QString, tpl);
        QFETCH(QString, out);
        QFETCH(QString, stored);
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        FillRecords(ds, Numbered(1));
        const QString path = fx.WriteBytes(tpl, "x");
        office.Engine.AddSheet(path, Sheets({{"[S.NUM]"}}));
        TKvBaseExport r;
        Setup(r, trOpenOffice, path, &ds, out.isEmpty() ? QString() : fx.Path(out));
        r.MakeReport();
        const QString target = out.isEmpty() ? "~" + tpl : out;
        QVERIFY(fx.Exists(target));
        const QStringList& log = office.Engine.OpenedSheets.first()->Log;
        QVERIFY2(log.filter("store").size() == 1 && log.filter("store").first().endsWith(stored), qPrintable(log.join(',')));
        QCOMPARE(fx.Files().size(), 2); // template and output, no temporary file
    }

    // ---- Stop, failure, missing engine (every office type) ----

    // A stop during the roll, or a failing call, closes the document without saving; nothing is
    // written or shown.
    void stopOrFailureWritesNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("stop");
        QTest::newRow("Calc stopped") << int(trOpenOffice) << true;
        QTest::newRow("Calc failing") << int(trOpenOffice) << false;
        QTest::newRow("Excel failing") << int(trExcel) << false;
        QTest::newRow("Word stopped") << int(trWord) << true;
        QTest::newRow("Word failing") << int(trWord) << false;
    }
    void stopOrFailureWritesNothing()
    {
        QFETCH(int, type);
        QFETCH(bool, stop);
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        FillRecords(ds, Numbered(5));
        const bool word = type == trWord;
        const QString tpl = fx.WriteBytes(word ? "t.doc" : "t.ods", "x");
        office.Engine.AddSheet(tpl, Sheets({{"[ROLLTEXT.S][S.NUM][/ROLLTEXT.S]"}}));
        office.Engine.AddText(tpl, TFakeTextData{QStringLiteral("[ROLLTEXT.S][S.NUM]\n[/ROLLTEXT.S]")});
        TKvBaseExport r;
        Setup(r, TTypeReport(type), tpl, &ds, fx.Path(word ? "out.doc" : "out.ods"));
        if (stop) {
            r.OnRecordExport = [&r](QObject*, int ACurrent, int, const QString& AText) {
                if (ACurrent == 2 && AText.startsWith(QStringLiteral("Экспорт источника")))
                    r.StopExport(nullptr);
            };
        } else {
            office.Engine.FailAfterCalls = 12;
            fx.Dialogs.ExpectMessage("Сбой офисного пакета");
        }
        r.MakeReport();
        fx.Dialogs.VerifyAllUsed();
        const QStringList log = word ? office.Engine.OpenedTexts.first()->Log : office.Engine.OpenedSheets.first()->Log;
        QVERIFY2(log.contains("close") && log.filter("store").isEmpty(), qPrintable(log.join(',')));
        QCOMPARE(fx.Files(), QStringList{"t." + QString(word ? "doc" : "ods")});
        QCOMPARE(office.Shown, QStringList());
    }

    // Without LibreOffice a run says what is missing and writes nothing.
    void missingEngineNamesWhatToInstall_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("Word") << int(trWord) << "LibreOffice Writer не установлен на вашем компьютере";
        QTest::newRow("Excel") << int(trExcel) << "LibreOffice Calc не установлен на вашем компьютере";
        QTest::newRow("OpenOffice") << int(trOpenOffice) << "LibreOffice Calc не установлен на вашем компьютере";
    }
    void missingEngineNamesWhatToInstall()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        TReportFixture fx;
        SetEngines(nullptr, nullptr);
        TClientDataSet ds;
        FillRecords(ds, Numbered(1));
        TKvBaseExport r;
        Setup(r, TTypeReport(type), fx.WriteBytes("t.doc", "x"), &ds, fx.Path("out.doc"));
        fx.Dialogs.ExpectMessage(text + ". Установите LibreOffice: пакеты libreoffice-core-nogui");
        r.MakeReport();
        ResetEngines();
        fx.Dialogs.VerifyAllUsed();
        QVERIFY(!fx.Exists("out.doc"));
    }

    // ---- Word ----

    // Plain mode copies the text between the markers; table mode the rows from the start marker's
    // row down to the end marker (or the table's end). Records in order, no marker left.
    void wordRolls_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain, 3 records") << "До\n[ROLLTEXT.S]Строка [S.NUM] [s.name]\n[/ROLLTEXT.S]После" << 3
                                          << "До\nСтрока 1 Имя 1\nСтрока 2 Имя 2\nСтрока 3 Имя 3\nПосле";
        QTest::newRow("plain, no records") << "[ROLLTEXT.S]Строка [S.NUM]\n[/ROLLTEXT.S]После" << 0
                                           << "Строка \nПосле";
        const QString head = TFakeTextData::Table({{"№", "Имя"}, {"[ROLLTEXT.S][S.NUM]", "[S.NAME]"}});
        QTest::newRow("table, end marker after the table") << "До" + head + "[/ROLLTEXT.S]После" << 3
            << "До<t><r>№|Имя</r><r>1|Имя 1</r><r>2|Имя 2</r><r>3|Имя 3</r></t>После";
        QTest::newRow("table, end marker in the row")
            << TFakeTextData::Table({{"№", "Имя"}, {"[ROLLTEXT.S][S.NUM]", "[S.NAME][/ROLLTEXT.S]"}, {"Итого", ""}}) << 2
            << "<t><r>№|Имя</r><r>1|Имя 1</r><r>2|Имя 2</r><r>Итого|</r></t>";
        QTest::newRow("table, two-row section")
            << TFakeTextData::Table({{"[ROLLTEXT.S]№", "[S.NUM]"}, {"Имя", "[S.NAME][/ROLLTEXT.S]"}}) << 2
            << "<t><r>№|1</r><r>Имя|Имя 1</r><r>№|2</r><r>Имя|Имя 2</r></t>";
        // Two tables in the section: the plain mode copies the section from the start marker's
        // row on, the second table with it.
        QTest::newRow("two tables, start marker in the first")
            << head + TFakeTextData::Table({{"Подпись"}}) + "[/ROLLTEXT.S]После" << 2
            << "<t><r>№|Имя</r><r>1|Имя 1</r></t><t><r>Подпись</r></t><r>2|Имя 2</r></t><t><r>Подпись</r></t>После";
    }
    void wordRolls()
    {
        QFETCH(QString, body);
        QFETCH(int, records);
        QFETCH(QString, expected);
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        FillRecords(ds, Numbered(records));
        const QString tpl = fx.WriteBytes("t.docx", "x");
        office.Engine.AddText(tpl, TFakeTextData{body});
        TKvBaseExport r;
        Setup(r, trWord, tpl, &ds, fx.Path("out.docx"));
        r.MakeReport();
        const auto& doc = *office.Engine.OpenedTexts.first();
        QCOMPARE(doc.Readable(), expected);
        QVERIFY(doc.AsTemplate); // a new document based on the template
        QVERIFY(doc.Closed);
        QCOMPARE(office.Shown, QStringList{fx.Path("out.docx")});
    }

    // An output that cannot take the filled document (a folder stands under its name): the error
    // names the file as it resolves, not as the configuration writes it, with the cause; nothing is
    // left beside it.
    void unwritableOutputNamedAsItResolves()
    {
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        FillRecords(ds, Numbered(1));
        QVERIFY(QDir().mkpath(fx.Path("cfg/out/busy.docx")));
        SetKvRemotePath(fx.Path("cfg/"));
        const QString tpl = fx.WriteBytes("t.docx", "x");
        office.Engine.AddText(tpl, TFakeTextData{"[S.NUM]"});
        TKvBaseExport r;
        Setup(r, trWord, tpl, &ds, QStringLiteral("%REMOTE_PATH%out\\busy.docx"));
        fx.Dialogs.ExpectMessage(QStringLiteral("Не удалось записать файл %1: %2")
                                     .arg(fx.Path("cfg/out/busy.docx"), KvSystemErrorText(EISDIR)));
        r.MakeReport();
        SetKvRemotePath(QString());
        fx.Dialogs.VerifyAllUsed();
        QCOMPARE(QDir(fx.Path("cfg/out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"busy.docx"});
        QVERIFY(office.Shown.isEmpty());
    }

    // A run that fails while it saves says so with its progress over: the status line no longer
    // reads "Сохранение файла" when the error shows.
    void failedRunEndsItsProgress_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("Word") << int(trWord);
        QTest::newRow("Excel") << int(trExcel);
        QTest::newRow("Calc") << int(trOpenOffice);
    }
    void failedRunEndsItsProgress()
    {
        QFETCH(int, type);
        TReportFixture fx;
        TOffice office;
        struct TSeeing : TTestDialogService {
            std::function<void()> OnBox;
            TModalResult DoMessageBox(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                                      TMsgDlgType kind) override
            {
                if (OnBox)
                    OnBox();
                return TTestDialogService::DoMessageBox(caption, text, buttons, kind);
            }
        } dialogs;
        QMainWindow window;
        auto* bar = new TKvStatusBarProgress(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TClientDataSet ds;
        FillRecords(ds, Numbered(2));
        const char* ext = type == trWord ? ".docx" : type == trExcel ? ".xlsx" : ".ods";
        const QString tpl = fx.WriteBytes(QStringLiteral("t") + ext, "x");
        office.Engine.AddText(tpl, TFakeTextData{"[S.NUM]"});
        office.Engine.AddSheet(tpl, Sheets({{"[S.NUM]"}}));
        const QString out = fx.Path(QStringLiteral("busy") + ext);
        QVERIFY(QDir().mkpath(out)); // a folder stands under the output's name
        TKvBaseExport r;
        Setup(r, TTypeReport(type), tpl, &ds, out);
        r.SetRecordExport(bar->ProgressEvent());
        QString atBox;
        dialogs.OnBox = [&] {
            atBox = bar->FProgressPanel->isVisible()
                        ? bar->FProgressCaptionPanel->text() + QStringLiteral(" | ") + QString::number(bar->FProgressBar->value())
                        : QStringLiteral("hidden");
        };
        dialogs.ExpectMessage(QStringLiteral("Не удалось записать файл"));
        bar->StartProcess(); // as the window does around a run
        r.MakeReport();
        bar->FinishProcess();
        dialogs.VerifyAllUsed();
        QVERIFY2(!atBox.isEmpty() && !atBox.contains(QStringLiteral("Сохранение файла")), qPrintable(atBox));
        QVERIFY(office.Shown.isEmpty());
    }

    // A number field goes into a Word document as the window shows it (its display format), as it
    // does into the text and RTF reports.
    void wordNumbersAsTheWindowShowsThem()
    {
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("M"), ftFloat);
        ds.FieldDefs().Add(QStringLiteral("C"), ftCurrency);
        ds.CreateDataSet();
        ds.FieldByName(QStringLiteral("M"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        ds.AppendRecord({9630.0, 1134.0});
        ds.First();
        const QString tpl = fx.WriteBytes("t.docx", "x");
        office.Engine.AddText(tpl, TFakeTextData{"[ROLLTEXT.S]Сумма [S.M], оплачено [S.C]\n[/ROLLTEXT.S]"});
        TKvBaseExport r;
        r.SetTypeReport(trWord);
        r.SetFileName(tpl);
        r.SetOutPath(fx.Path("out.docx"));
        r.EnabledQueryReplace = false;
        r.AddExternalDataSet(QStringLiteral("S"), &ds);
        r.Tags().AddTag(QStringLiteral("S|M|[S.M]||"));
        r.Tags().AddTag(QStringLiteral("S|C|[S.C]||"));
        r.MakeReport();
        const QString nbsp(QChar(0x00A0));
        QCOMPARE(office.Engine.OpenedTexts.first()->Readable(),
                 "Сумма 9" + nbsp + "630,00, оплачено 1" + nbsp + "134,00\n");
    }

    // "Отображать процесс": the run's document fills in the visible session's window, shown before
    // the first value goes in and not locked, so the user watches it fill; without it, the run
    // works in the hidden session and nothing is shown. The output is stored and opened alike.
    void visibleExportShowsTheFill_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("visible");
        QTest::newRow("Word, shown") << int(trWord) << true;
        QTest::newRow("Word, hidden") << int(trWord) << false;
        QTest::newRow("Excel, shown") << int(trExcel) << true;
        QTest::newRow("Excel, hidden") << int(trExcel) << false;
        QTest::newRow("Calc, shown") << int(trOpenOffice) << true;
        QTest::newRow("Calc, hidden") << int(trOpenOffice) << false;
    }
    void visibleExportShowsTheFill()
    {
        QFETCH(int, type);
        QFETCH(bool, visible);
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        FillRecords(ds, {"7|Имя|"});
        const bool word = type == trWord;
        const char* ext = word ? ".docx" : type == trOpenOffice ? ".ods" : ".xlsx";
        const QString tpl = fx.WriteBytes(QStringLiteral("t") + ext, "x");
        const QString out = fx.Path(QStringLiteral("out") + ext);
        for (TFakeEngine* engine : {&office.Engine, &office.Visible}) {
            engine->AddText(tpl, TFakeTextData{"[S.NAME]"});
            engine->AddSheet(tpl, Sheets({{"[S.NAME]"}}));
        }
        TKvBaseExport r;
        Setup(r, TTypeReport(type), tpl, &ds, out);
        r.SetVisibleExport(visible);
        r.MakeReport();
        // The Calc type fills in the hidden session either way (a visible Calc window refuses a
        // template with a macro library); its output is shown by the desktop all the same.
        if (type == trOpenOffice)
            visible = false;
        TFakeEngine& used = visible ? office.Visible : office.Engine;
        TFakeEngine& unused = visible ? office.Engine : office.Visible;
        QCOMPARE(unused.OpenedTexts.size() + unused.OpenedSheets.size(), 0);
        QStringList log;
        QString filled;
        if (word) {
            QCOMPARE(used.OpenedTexts.size(), 1);
            log = used.OpenedTexts.first()->Log;
            filled = used.OpenedTexts.first()->Readable();
            QVERIFY(used.OpenedTexts.first()->Closed);
        } else {
            QCOMPARE(used.OpenedSheets.size(), 1);
            log = used.OpenedSheets.first()->Log;
            filled = used.OpenedSheets.first()->Dump(0);
            QVERIFY(used.OpenedSheets.first()->Closed);
        }
        QCOMPARE(filled, QString("Имя"));
        QCOMPARE(log.contains("show"), visible);
        if (visible) {
            QCOMPARE(log.first(), QString("show"));
            QVERIFY(!log.contains("lock"));
        }
        QCOMPARE(office.Shown, QStringList{out});
    }

    // Tags in the first page's header and footer; a repeated group deleted with its markers; a
    // long value written whole.
    void wordHeaderFooterAndGroups()
    {
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        FillRecords(ds, {"1|Альфа|" + QString(300, 'x'), "2|Альфа|", "3|Бета|"});
        TClientDataSet who;
        FillRecords(who, {"0|Иванов|"});
        const QString tpl = fx.WriteBytes("t.doc", "x");
        TFakeTextData text{"[ROLLTEXT.S][GROUP.S]Клиент [S.NAME]\n[/GROUP.S][S.NUM][S.A]\n[/ROLLTEXT.S]"};
        text.Header = "Для [P.NAME]";
        text.Footer = "[p.name], стр. 1";
        office.Engine.AddText(tpl, text);
        TKvBaseExport r;
        Setup(r, trWord, tpl, &ds, fx.Path("out.doc"));
        r.AddExternalDataSet("P", &who);
        r.Tags().AddTag("P|NAME|[P.NAME]||");
        r.MakeReport();
        const auto& doc = *office.Engine.OpenedTexts.first();
        QCOMPARE(doc.Readable(), "Клиент Альфа\n1" + QString(300, 'x') + "\n2\nКлиент Бета\n3\n");
        QCOMPARE(doc.Header, QStringLiteral("Для Иванов"));
        QCOMPARE(doc.Footer, QStringLiteral("Иванов, стр. 1"));
    }

    // A start marker without its end: the run stops with the message, the document is closed.
    void wordMissingEndMarker()
    {
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        FillRecords(ds, Numbered(2));
        const QString tpl = fx.WriteBytes("t.rtf", "x");
        office.Engine.AddText(tpl, TFakeTextData{"[ROLLTEXT.S][S.NUM]"});
        TKvBaseExport r;
        Setup(r, trWord, tpl, &ds, fx.Path("out.rtf"));
        fx.Dialogs.ExpectMessage("Завершаюший тэг [/ROLLTEXT.S] не найден");
        r.MakeReport();
        fx.Dialogs.VerifyAllUsed();
        QVERIFY(office.Engine.OpenedTexts.first()->Closed);
        QVERIFY(!fx.Exists("out.rtf"));
    }

    // The output's extension chooses its format; another name takes FileFormat's: 0 a Word 97
    // document, 6 RTF (a back end of an RTF report).
    void wordFileFormat_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("stored");
        QTest::newRow("FileFormat 0") << int(trWord) << "out" << ".doc";
        QTest::newRow("FileFormat 6") << int(trRTF) << "out" << ".rtf";
        QTest::newRow("docx stays docx") << int(trWord) << "out.docx" << ".docx";
        QTest::newRow("odt") << int(trRTF) << "out.odt" << ".odt";
    }
    void wordFileFormat()
    {
        QFETCH(int, owner);
        QFETCH(QString, out);
        QFETCH(QString, stored);
        TReportFixture fx;
        TOffice office;
        const QString tpl = fx.WriteBytes("t.doc", "x");
        office.Engine.AddText(tpl, TFakeTextData{"текст"});
        TKvBaseExport r;
        r.SetTypeReport(TTypeReport(owner));
        r.SetFileName(tpl);
        TKvWordReport w(&r);
        QCOMPARE(w.FileFormat, owner == trRTF ? 6 : 0);
        w.SetFileName(tpl);
        w.Open();
        w.SaveDocument(fx.Path(out));
        w.Close();
        QVERIFY(fx.Exists(out));
        QVERIFY(office.Engine.OpenedTexts.first()->Log.filter("store").first().endsWith(stored));
    }

    // The wizard's template: field lines, a table with a bold yellow header, roll markers.
    void wordTemplateFromTheWizard()
    {
        TReportFixture fx;
        TOffice office;
        TKvBaseExport r;
        r.SetTypeReport(trWord);
        r.SetFileName(fx.Path("new.doc"));
        TExportSourceItem* item = AddCustomers(r);
        item->RollChecked = true;
        TKvWordReport w(&r);
        r.CopyInformationTo(&w);
        w.CreateTemplate();
        const auto& doc = *office.Engine.OpenedTexts.first();
        QCOMPARE(doc.Readable(),
                 QStringLiteral("<t><r>Город|Имя</r><r>[ROLLTEXT.Клиенты][Клиенты.city]|[Клиенты.name]</r></t>"
                                "[/ROLLTEXT.Клиенты]\n"));
        QCOMPARE(doc.BoldShadedRows, 1);
        QVERIFY(fx.Exists("new.doc"));
    }

    // The wizard's workbook for Excel: a rolled master's lines, its rolled detail's table, the
    // master's end marker in the row after them in the last column used, and the next item below
    // it, outside the master's section.
    void excelTemplateFromTheWizard()
    {
        TReportFixture fx;
        TOffice office;
        TKvBaseExport r;
        r.SetTypeReport(trExcel);
        r.SetFileName(fx.Path("new.xls"));
        r.AddMetaSource("Док");
        r.AddMetaSource("Строки")->MasterName = "Док";
        auto add = [&](const QString& AName, const QStringList& AFields, const QStringList& ACaptions, bool ARoll) {
            TExportSourceItem* item = r.WizardSourcesList().Add();
            item->Name = AName;
            item->FieldsList = AFields;
            item->FieldCaptionList = ACaptions;
            item->RollChecked = ARoll;
        };
        add("Док", {"num", "date"}, {"Номер", "Дата"}, true);
        add("Строки", {"sum"}, {"Сумма"}, true);
        add("Итог", {"total"}, {"Всего"}, false);
        TKvExcelReport x(&r);
        r.CopyInformationTo(&x);
        x.CreateTemplate();
        QCOMPARE(office.Engine.OpenedSheets.first()->Dump(0),
                 QStringLiteral("[ROLLTEXT.Док]\n|Номер|[Док.num]\n|Дата|[Док.date]\n\n|Сумма\n"
                                "|[ROLLTEXT.Строки][Строки.sum][/ROLLTEXT.Строки]\n||[/ROLLTEXT.Док]\n"
                                "|Всего|[Итог.total]"));
        // Excel's header is yellow (its colour index 6).
        QCOMPARE(office.Engine.OpenedSheets.first()->Cell(0, 1, 4).Format.Background, 0xFFFF00);
        QVERIFY(office.Engine.OpenedSheets.first()->Cell(0, 1, 5).Format.Borders);
        QVERIFY(fx.Exists("new.xls"));
    }

    // ---- The report editor's template commands ----

    // Ctrl+N opens the template in the visible session; F2 puts the row's tag before the
    // selection, Ctrl+R encloses it in the roll markers of the row's source. Without a running
    // session both do nothing: no message, the clipboard as it was.
    void editorInsertsTagsAtTheSelection()
    {
        TReportFixture fx;
        TOffice office;
        const QString tpl = fx.WriteBytes("t.docx", "x");
        TFakeTextData text{"Сумма: ."};
        text.SelStart = 7;
        text.SelEnd = 8;
        office.Visible.AddText(tpl, text);
        TKvBaseExport r;
        SetupEditor(r, trWord, tpl);
        fx.Dialogs.ExpectModal("frmBaseExport", [&](QDialog* d) {
            TfrmBaseExport* f = ShowEditor(d);
            OpenTemplateFromTheFields(f);
            [&] {
                QCOMPARE(office.Visible.OpenedTexts.size(), 1);
                QVERIFY(!office.Visible.OpenedTexts.first()->AsTemplate); // the file itself
                QVERIFY(office.Visible.OpenedTexts.first()->Log.contains("show"));
            }();
            QTest::keyClick(f, Qt::Key_F2);
            QTest::keyClick(f, Qt::Key_R, Qt::ControlModifier);
            [&] {
                QCOMPARE(office.Visible.OpenedTexts.first()->Body,
                         QStringLiteral("Сумма: [Док.SUM][ROLLTEXT.Док].[/ROLLTEXT.Док]"));
            }();
            // The session has ended: the commands do nothing.
            office.Visible.Running = false;
            QTest::keyClick(f, Qt::Key_F2);
            QTest::keyClick(f, Qt::Key_R, Qt::ControlModifier);
            return CancelEditor(f);
        });
        QCOMPARE(EditOverTheClipboard(fx, r), QStringLiteral("своё"));
    }

    // A spreadsheet report whose template was opened (Ctrl+N) and whose session has ended since:
    // F2 and Ctrl+R do nothing.
    void sheetEditorWithoutTemplateDoesNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("Excel") << int(trExcel);
        QTest::newRow("Calc") << int(trOpenOffice);
    }
    void sheetEditorWithoutTemplateDoesNothing()
    {
        QFETCH(int, type);
        TReportFixture fx;
        TOffice office;
        const QString tpl = fx.WriteBytes(type == trExcel ? "t.xls" : "t.ods", "x");
        office.Visible.AddSheet(tpl, Sheets({{"|100"}}));
        TKvBaseExport r;
        SetupEditor(r, TTypeReport(type), tpl);
        fx.Dialogs.ExpectModal("frmBaseExport", [&](QDialog* d) {
            TfrmBaseExport* f = ShowEditor(d);
            OpenTemplateFromTheFields(f);
            office.Visible.Running = false;
            QTest::keyClick(f, Qt::Key_F2);
            QTest::keyClick(f, Qt::Key_R, Qt::ControlModifier);
            return CancelEditor(f);
        });
        QCOMPARE(EditOverTheClipboard(fx, r), QStringLiteral("своё"));
        QCOMPARE(office.Visible.OpenedSheets.size(), 1);
        QCOMPARE(office.Visible.OpenedSheets.first()->Dump(0), QStringLiteral("|100"));
    }

    // A spreadsheet template: the tag goes in front of the active cell's text; several cells
    // selected take nothing.
    void sheetInsertTagAtTheActiveCell()
    {
        TReportFixture fx;
        TOffice office;
        const QString tpl = fx.WriteBytes("t.ods", "x");
        TFakeSheetData data = Sheets({{"|100"}});
        data.SelectionRect = {1, 0, 1, 0};
        office.Visible.AddSheet(tpl, data);
        TKvBaseExport r;
        r.SetTypeReport(trOpenOffice);
        r.SetFileName(tpl);
        TKvOpenOfficeReport back(&r);
        r.CopyInformationTo(&back);
        back.OpenEditTemplate();
        back.Show();
        back.InsertTag("[S.X]");
        QCOMPARE(office.Visible.OpenedSheets.first()->Dump(0), QStringLiteral("|[S.X]100"));
        office.Visible.OpenedSheets.first()->SelectionRect = {0, 0, 1, 0};
        back.InsertTag("[S.Y]");
        QCOMPARE(office.Visible.OpenedSheets.first()->Dump(0), QStringLiteral("|[S.X]100"));
        back.InsertRollTags("[ROLLTEXT.S]", "[/ROLLTEXT.S]");
        QCOMPARE(office.Visible.OpenedSheets.first()->Dump(0), QStringLiteral("[ROLLTEXT.S]|[S.X]100[/ROLLTEXT.S]"));
    }

    // The Calc back end works through its spreadsheet service: each sheet is chosen with the
    // service's sheet call (shown in the window too, the first one again at the end), a CELL tag
    // writes its cell by name on its sheet only, and a name that is no cell is reported with the
    // service's text; the output is the service's stored copy, the document closed after it.
    void calcRunGoesThroughItsService()
    {
        TReportFixture fx;
        TOffice office;
        TClientDataSet ds;
        FillRecords(ds, {"7|Ёлка|"});
        const QString tpl = fx.WriteBytes("t.ods", "x");
        office.Engine.AddSheet(tpl, Sheets({{"[S.NUM]"}, {"[S.NUM]"}}));
        TKvBaseExport r;
        Setup(r, trOpenOffice, tpl, &ds, fx.Path("out.ods"));
        r.Tags().AddTag(QStringLiteral("S|NAME|[нигде]|CELL B5; SHEET 2;|"));
        r.Tags().AddTag(QStringLiteral("S|NAME|[там]|CELL Ж5; SHEET 1;|"));
        fx.Dialogs.ExpectMessage(QStringLiteral("Не могу найти ячеку: Ж5"));
        r.MakeReport();
        fx.Dialogs.VerifyAllUsed();
        QCOMPARE(office.Engine.OpenedSheets.size(), 1);
        const auto& doc = *office.Engine.OpenedSheets.first();
        QCOMPARE(doc.Log.filter("dispatch"), (QStringList{"dispatch .uno:JumpToTable Nr=1",
                                                          "dispatch .uno:JumpToTable Nr=2",
                                                          "dispatch .uno:JumpToTable Nr=1"}));
        QCOMPARE(doc.Dump(0), QStringLiteral("7"));
        QCOMPARE(doc.Dump(1), QStringLiteral("7\n\n\n\n|Ёлка"));
        QVERIFY(doc.Closed);
        QCOMPARE(fx.Files(), (QStringList{"out.ods", "t.ods"}));
        QCOMPARE(office.Shown, QStringList{fx.Path("out.ods")});
    }

    // The wizard's Calc template is a new hidden document of the service, written cell by cell,
    // stored under the template's name and shown; the service is let go afterwards.
    void calcWizardTemplateThroughItsService()
    {
        TReportFixture fx;
        TOffice office;
        TKvBaseExport r;
        TExportSourceItem* item = AddCustomers(r);
        item->RollChecked = true;
        r.SetTypeReport(trOpenOffice);
        r.SetFileName(fx.Path("wizard.ods"));
        TKvOpenOfficeReport back(&r);
        r.CopyInformationTo(&back);
        back.CreateTemplate();
        QCOMPARE(office.Engine.OpenedSheets.size(), 1);
        const auto& doc = *office.Engine.OpenedSheets.first();
        QCOMPARE(doc.Dump(0), QStringLiteral("\n|Город|Имя\n|[ROLLTEXT.Клиенты][Клиенты.city]|[Клиенты.name][/ROLLTEXT.Клиенты]"));
        // The captions bold on Calc's colour 65535 (cyan in its order), captions and tags framed
        // by black lines of 1/100 mm.
        for (int c = 1; c <= 2; ++c) {
            QVERIFY(doc.Cell(0, c, 1).Format.Bold);
            QCOMPARE(doc.Cell(0, c, 1).Format.Background, 0x00FFFF);
            QCOMPARE(doc.Cell(0, c, 2).Format.Background, -1);
            for (int r = 1; r <= 2; ++r) {
                QVERIFY(doc.Cell(0, c, r).Format.Borders);
                QCOMPARE(doc.Cell(0, c, r).Format.BorderWidth, 1);
            }
        }
        QCOMPARE(doc.Log.first(), QStringLiteral("hide"));
        QVERIFY(doc.Closed);
        QVERIFY(office.Visible.OpenedSheets.isEmpty());
        QCOMPARE(fx.Files(), QStringList{"wizard.ods"});
        QCOMPARE(office.Shown, QStringList{fx.Path("wizard.ods")});
        QVERIFY(!back.OpenOffice()->Connected());
        QVERIFY(!back.OpenOffice()->Document());
    }

    // The wizard's field lines: the captions bold in Excel's template; in Calc's the group field's
    // caption stays plain, the others bold.
    void wizardGroupCaption_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("groupBold");
        QTest::newRow("Excel") << int(trExcel) << true;
        QTest::newRow("Calc") << int(trOpenOffice) << false;
    }
    void wizardGroupCaption()
    {
        QFETCH(int, type);
        QFETCH(bool, groupBold);
        TReportFixture fx;
        TOffice office;
        TKvBaseExport r;
        TExportSourceItem* item = AddCustomers(r);
        item->GroupField = QStringLiteral("city");
        r.SetTypeReport(TTypeReport(type));
        r.SetFileName(fx.Path(type == trExcel ? "wizard.xls" : "wizard.ods"));
        std::unique_ptr<TKvBaseExport> back(r.CreateReport());
        r.CopyInformationTo(back.get());
        back->CreateTemplate();
        QCOMPARE(office.Engine.OpenedSheets.size(), 1);
        const auto& doc = *office.Engine.OpenedSheets.first();
        QCOMPARE(doc.Cell(0, 1, 0).Text, QStringLiteral("[GROUP.Клиенты]Город"));
        QCOMPARE(doc.Cell(0, 1, 1).Text, QStringLiteral("Имя"));
        QCOMPARE(doc.Cell(0, 1, 0).Format.Bold, groupBold);
        QVERIFY(doc.Cell(0, 1, 1).Format.Bold);
    }

    // Ctrl+N in the report editor with a Calc template that is not there yet: the service makes an
    // empty document, stores it under the name and opens that file itself in the visible session.
    void calcEditorMakesAMissingTemplate()
    {
        TReportFixture fx;
        TOffice office;
        const QString tpl = fx.Path("new.ods");
        office.Visible.AddSheet(tpl, Sheets({{""}}));
        TKvBaseExport r;
        SetupEditor(r, trOpenOffice, tpl);
        fx.Dialogs.ExpectModal("frmBaseExport", [&](QDialog* d) {
            TfrmBaseExport* f = ShowEditor(d);
            QTest::keyClick(f, Qt::Key_N, Qt::ControlModifier);
            return CancelEditor(f);
        });
        r.EditComponent();
        fx.Dialogs.VerifyAllUsed();
        QVERIFY(fx.Exists("new.ods"));
        QCOMPARE(fx.Files(), QStringList{"new.ods"});
        QCOMPARE(office.Engine.OpenedSheets.size(), 1);
        QVERIFY(office.Engine.OpenedSheets.first()->Closed);
        QCOMPARE(office.Visible.OpenedSheets.size(), 1);
        QVERIFY(office.Visible.OpenedSheets.first()->Log.contains("show"));
        QVERIFY(!office.Visible.OpenedSheets.first()->Closed); // left to the user
    }

    // ---- The service ----

    // A file's address: a name in the address form keeps it (only the scheme in lower case, "\"
    // read as "/"); any other name is encoded, its letters' case kept.
    void serviceFileNameToUrl_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::newRow("address in upper case") << "FILE:///tmp/A.ods" << "file:///tmp/A.ods";
        QTest::newRow("address with backslashes") << "file:///tmp\\Отчёты\\a.ods" << "file:///tmp/Отчёты/a.ods";
        QTest::newRow("plain path") << "/tmp/Report.ods" << "file:///tmp/Report.ods";
        QTest::newRow("space, hash, percent") << "/tmp/a b#1%20.ods" << "file:///tmp/a%20b%231%2520.ods";
        QTest::newRow("Cyrillic") << "/tmp/Я.ods" << "file:///tmp/%D0%AF.ods";
    }
    void serviceFileNameToUrl()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QCOMPARE(TKvOpenOffice::FileNameToURL(name), url);
    }

    // The service's sheets and cells: a new document has one sheet and no name; a document opened
    // by a name with characters an address encodes is that file; the chosen sheet is shown and
    // written; a cell by a name that is no cell, or a cell call that fails, is reported and raises
    // nothing; a closed document is gone, and a command without one raises.
    void serviceSheetsAndCells()
    {
        TReportFixture fx;
        TOffice office;
        TKvOpenOffice o;
        o.Connect();
        QVERIFY(o.CreateFile());
        QVERIFY(o.FileName().isEmpty());
        QCOMPARE(o.Document()->SheetCount(), 1);
        QVERIFY(o.CloseFile());
        QVERIFY(office.Engine.OpenedSheets.first()->Closed);
        QVERIFY(!o.Document());

        const QString path = fx.WriteBytes("a b#1%20.ods", "x");
        office.Engine.AddSheet(path, Sheets({{"a"}, {"b"}}));
        QVERIFY(o.OpenFile(path));
        const auto& doc = *office.Engine.OpenedSheets.last();
        o.SetSheetIndex(2);
        QCOMPARE(o.SheetIndex(), 2);
        QCOMPARE(doc.Log.filter("dispatch"), QStringList{"dispatch .uno:JumpToTable Nr=2"});
        o.WriteCellText("x", 1, 0);
        o.WriteCellTextByName("A2", "y");
        QCOMPARE(doc.Dump(0), QStringLiteral("a"));
        QCOMPARE(doc.Dump(1), QStringLiteral("b|x\ny"));
        fx.Dialogs.ExpectMessage(QStringLiteral("Не могу найти ячеку: 2A"));
        o.WriteCellTextByName("2A", "z");
        office.Engine.FailAfterCalls = 0;
        fx.Dialogs.ExpectMessage(QStringLiteral("Не могу найти ячеку: B1"));
        o.WriteCellTextByName("B1", "z");
        fx.Dialogs.VerifyAllUsed();
        office.Engine.FailAfterCalls = -1;
        QCOMPARE(doc.Dump(1), QStringLiteral("b|x\ny"));

        o.CloseFile();
        QVERIFY_THROWS_EXCEPTION(EKvOfficeError, o.RunDispatch(".uno:JumpToTable"));
        QVERIFY_THROWS_EXCEPTION(EKvOfficeError, o.SetSheetIndex(1));
    }

    // An Excel template: the tag goes in front of the active cell's text, also when several cells
    // are selected (the cursor's cell, not the selection's first one).
    void excelInsertTagAtTheActiveCell()
    {
        TReportFixture fx;
        TOffice office;
        const QString tpl = fx.WriteBytes("t.xlsx", "x");
        TFakeSheetData data = Sheets({{"a|b|c", "d|e|f"}});
        data.SelectionRect = {0, 0, 2, 1};
        data.Cursor = {1, 1};
        office.Visible.AddSheet(tpl, data);
        TKvBaseExport r;
        r.SetTypeReport(trExcel);
        r.SetFileName(tpl);
        TKvExcelReport back(&r);
        r.CopyInformationTo(&back);
        back.OpenEditTemplate();
        back.Show();
        back.InsertTag("[S.X]");
        QCOMPARE(office.Visible.OpenedSheets.first()->Dump(0), QStringLiteral("a|b|c\nd|[S.X]e|f"));
        office.Visible.OpenedSheets.first()->SelectionRect = {2, 0, 2, 0};
        office.Visible.OpenedSheets.first()->Cursor = {2, 0};
        back.InsertTag("[S.Y]");
        QCOMPARE(office.Visible.OpenedSheets.first()->Dump(0), QStringLiteral("a|b|[S.Y]c\nd|[S.X]e|f"));
    }

    // ---- The blank copy ----

    // The service's own document calls: nothing opens before Connect, a store needs a document,
    // the window is shown and hidden on request, and the stop handler only raises its flag.
    void serviceOpensStoresAndShows()
    {
        TReportFixture fx;
        TOffice office;
        TKvOpenOffice o;
        QVERIFY(o.Visible());
        const QString sheet = fx.WriteBytes("a.ods", "x");
        office.Engine.AddSheet(sheet, Sheets({{""}}));

        fx.Dialogs.ExpectMessage(QStringLiteral("OpenOffice не подключен"));
        QVERIFY(!o.OpenFile(sheet));
        fx.Dialogs.ExpectMessage(QStringLiteral("Нет документа"));
        QVERIFY(!o.SaveAsFile(fx.Path("b.ods")));
        fx.Dialogs.VerifyAllUsed();
        QVERIFY(office.Engine.OpenedSheets.isEmpty());
        QVERIFY(!QFileInfo::exists(fx.Path("b.ods")));

        QVERIFY(o.Connect());
        fx.Dialogs.ExpectMessage(QStringLiteral("Такого файла не существует: ") + fx.Path("нет.ods"));
        QVERIFY(!o.OpenFile(fx.Path("нет.ods")));
        fx.Dialogs.VerifyAllUsed();
        QVERIFY(o.OpenFile(sheet));
        QCOMPARE(o.FileName(), sheet);
        QVERIFY(o.SaveAsFile(fx.Path("b.ods")));
        QCOMPARE(o.FileName(), fx.Path("b.ods"));
        // a copy, written through a scratch file that takes the name's place
        QCOMPARE(office.Engine.OpenedSheets.first()->StoredAs.size(), 1);
        QCOMPARE(fx.Files(), (QStringList{"a.ods", "b.ods"}));
        o.SetVisible(false);
        QVERIFY(!o.Visible());
        o.SetVisible(true);
        const QStringList log = office.Engine.OpenedSheets.first()->Log;
        QCOMPARE(log.mid(log.size() - 2), (QStringList{"hide", "show"}));

        QVERIFY(o.Disconnect());
        fx.Dialogs.ExpectMessage(QStringLiteral("OpenOffice не подключен"));
        QVERIFY(!o.OpenFile(sheet));
        fx.Dialogs.VerifyAllUsed();

        QVERIFY(!o.Stop());
        o.StopExport(nullptr);
        QVERIFY(o.Stop());
    }

    // The copy of the template is NEW_1.ods whatever the template's format, is made once and then
    // opened as it is, through the headless engine (no window) unless the service's own flag asks
    // for a visible one. Without a template and a copy the user is told the copy's name; without
    // the engine it is raised.
    void blankCopyIsOdsAndIsNotOverwritten()
    {
        TReportFixture fx;
        TOffice office;
        TKvOpenOffice o;
        o.SetFileName(fx.WriteBytes("Шаблон.XLSX", "first"));
        o.SetOutPath("\\");
        o.ExportToBlank();
        QVERIFY(office.Engine.OpenedSheets.isEmpty());
        QVERIFY(office.Visible.OpenedSheets.isEmpty());

        const QString copy = fx.Path("out_NEW_1.ods");
        office.Engine.AddSheet(copy, Sheets({{""}}));
        office.Visible.AddSheet(copy, Sheets({{""}}));
        o.SetOutPath(fx.Path("out_"));
        o.ExportToBlank();
        QCOMPARE(office.Engine.OpenedSheets.size(), 1);
        QVERIFY(!office.Engine.OpenedSheets.first()->Log.contains(QStringLiteral("show")));
        QVERIFY(office.Visible.OpenedSheets.isEmpty());
        QVERIFY(office.Shown.isEmpty());
        QCOMPARE(fx.ReadBytes("out_NEW_1.ods"), QByteArray("first"));

        fx.WriteBytes("Шаблон.XLSX", "second");
        o.SetOfficeVisibleExport(true);
        o.ExportToBlank();
        QCOMPARE(fx.ReadBytes("out_NEW_1.ods"), QByteArray("first"));
        QCOMPARE(office.Visible.OpenedSheets.size(), 1);
        QCOMPARE(office.Visible.OpenedSheets.first()->Log, QStringList{QStringLiteral("show")});

        o.SetFileName(fx.Path("нет.ods"));
        o.SetOutPath(fx.Path("other_"));
        fx.Dialogs.ExpectMessage(QStringLiteral("Такого файла не существует: ") + fx.Path("other_NEW_1.ods"));
        o.ExportToBlank();
        fx.Dialogs.VerifyAllUsed();
        QVERIFY(!QFileInfo::exists(fx.Path("other_NEW_1.ods")));

        SetEngines(nullptr, nullptr);
        o.SetFileName(fx.Path("Шаблон.XLSX"));
        o.SetOutPath(fx.Path("out_"));
        QVERIFY_THROWS_EXCEPTION(EKvOfficeNotInstalled, o.ExportToBlank());
    }

    // ---- The document filler on .doc ----

    // A .doc document is converted, filled as .docx and converted back into the copy; the source
    // stays as it was. Without the engine the filler says so before asking for a name.
    void fillerConvertsDocDocuments()
    {
        TReportFixture fx;
        TOffice office;
        qputenv("KV_TEMP", QFile::encodeName(fx.Path("tmp")) + "/");
        QDir().mkpath(fx.Path("tmp"));
        // The fake conversion copies bytes: the ".doc" holds a .docx package.
        QVERIFY(WriteDocx(fx.Path("act.doc"), "Акт для [MASTER.NAME]"));
        const QByteArray package = fx.ReadBytes("act.doc");
        const QString source = fx.Path("act.doc");
        TClientDataSet ds;
        FillRecords(ds, {"5|Иванов|"});
        TDataSource src;
        src.SetDataSet(&ds);
        TKvMSWordCut cut;
        cut.SetDocument(source);
        cut.SetTempDir(fx.Path("out"));
        cut.SetDataSource(&src);
        cut.OnShowDocument = [](const QString&) {};
        fx.Dialogs.ExpectFile(fx.Path("out/_0_act.doc"));
        QVERIFY2(cut.QuickCutWords(), qPrintable(cut.Error() + " " + cut.ErrorAdvanced()));
        QCOMPARE(office.Engine.Conversions.size(), 2);
        // The copy is made and filled in a scratch file beside it that names the copy and this
        // process (one a killed run left is found by its name), converted back into it, and moved
        // into place; none is left afterwards.
        const QString scratch = fx.Path("out/._0_act.doc.kvtmp-%1-").arg(QCoreApplication::applicationPid());
        QVERIFY2(office.Engine.Conversions.at(0).startsWith(scratch), qPrintable(office.Engine.Conversions.at(0)));
        const QString back = office.Engine.Conversions.at(1);
        QVERIFY2(back.contains(" -> " + fx.Path("out/.")) && back.contains("_0_act.doc.kvtmp-"), qPrintable(back));
        QCOMPARE(QDir(fx.Path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"_0_act.doc"});
        QCOMPARE(fx.ReadBytes("act.doc"), package);
        QVERIFY(fx.ReadBytes("out/_0_act.doc") != package);

        SetEngines(nullptr, nullptr);
        QVERIFY(!cut.QuickCutWords());
        QVERIFY2(cut.Error().contains("LibreOffice Writer"), qPrintable(cut.Error()));
        fx.Dialogs.VerifyAllUsed();
        qunsetenv("KV_TEMP");
    }

    // ---- Pieces ----

    void cellNamesAndFilters()
    {
        int c = 0, r = 0;
        QVERIFY(ParseCellName("B5", &c, &r) && c == 1 && r == 4);
        QVERIFY(ParseCellName("$aa$10", &c, &r) && c == 26 && r == 9);
        QVERIFY(!ParseCellName("B0", &c, &r));
        QVERIFY(!ParseCellName("5B", &c, &r));
        QCOMPARE(FilterFor("A.DOC", dkText).Name, QStringLiteral("MS Word 97"));
        QCOMPARE(FilterFor("a.rtf", dkText).Name, QStringLiteral("Rich Text Format"));
        QCOMPARE(FilterFor("a.xlsx", dkSheet).Name, QStringLiteral("Calc MS Excel 2007 XML"));
        QCOMPARE(FilterFor("a.ods", dkSheet).Name, QStringLiteral("calc8"));
        QVERIFY_THROWS_EXCEPTION(EKvOfficeError, FilterFor("a.ods", dkText));
    }
};

QTEST_MAIN(TOfficeReportsTest)
#include "tst_officereports.moc"
