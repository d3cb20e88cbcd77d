// The office engine on a real headless LibreOffice: the session starts once for the program and is
// gone afterwards; spreadsheet and text documents made, stored in each format and read back;
// conversions; the session started again after it died.
#include "OfficeSession.h"

#include "ReportFixture.h"

#include "foundation/controls/KvComPanel.h"
#include "reports/KvBaseExportEdit.h"
#include "reports/KvSheetReport.h"
#include "reports/KvWordReport.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QtTest>

using namespace KvOffice;

class TOfficeEngineTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TOfficeSession> FSession;
    QString Path(const QString& AName) const { return FSession->Folder.filePath(AName); }

private slots:
    void initTestCase()
    {
        FSession = std::make_unique<TOfficeSession>();
        QElapsedTimer t;
        t.start();
        std::unique_ptr<ISheetDocument> d = Engine()->NewSheet(); // the session starts here
        d->Close();
        qInfo("session start-up: %lld ms", qint64(t.elapsed()));
        QVERIFY(Engine()->Alive());
    }
    void cleanupTestCase()
    {
        TOfficeSession::EndAndCheck();
    }

    // A number written with a format in the common notation shows this system's separators: a
    // space between groups, a comma before the decimals; kept in each format stored.
    void numberFormats_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }
    void numberFormats()
    {
        QFETCH(QString, ext);
        const QString nbsp(QChar(0x00A0));
        const QList<std::tuple<double, QString, QString>> cases{{1115.55, "#,##0.00", "1" + nbsp + "115,55"},
                                                               {904.2, "#,##0.00", "904,20"},
                                                               {0, "#,##0.00", "0,00"},
                                                               {904.2, "General", "904,2"},
                                                               {0.125, "0.000", "0,125"},
                                                               {1234567, "#,##0", "1" + nbsp + "234" + nbsp + "567"}};
        std::unique_ptr<ISheetDocument> d = Engine()->NewSheet();
        for (int i = 0; i < cases.size(); ++i)
            d->SetCellValue(0, i, std::get<0>(cases[i]), std::get<1>(cases[i]));
        // The same format again takes the key found before.
        d->SetCellValue(1, 0, 2.5, QStringLiteral("#,##0.00"));
        const QString file = Path("formats." + ext);
        d->Store(file);
        d->Close();
        std::unique_ptr<ISheetDocument> r = Engine()->OpenSheet(file);
        for (int i = 0; i < cases.size(); ++i) {
            QVERIFY(r->CellIsNumber(0, i));
            QCOMPARE(r->CellText(0, i), std::get<2>(cases[i]));
        }
        QCOMPARE(r->CellText(1, 0), QStringLiteral("2,50"));
        r->Close();
    }

    // Rows inserted, a block copied with its contents, cells found by part of their text without
    // case, numbers and texts kept apart; stored in each format and read back.
    void sheetRoundTrip_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }
    void sheetRoundTrip()
    {
        QFETCH(QString, ext);
        std::unique_ptr<ISheetDocument> d = Engine()->NewSheet();
        d->SetCellText(0, 0, QStringLiteral("[ROLLTEXT.S]Имя"));
        d->SetCellText(1, 1, QStringLiteral("=1+1 [/rolltext.s]"));
        d->SetCellValue(2, 1, 12.5);
        d->SetCellText(0, 2, QStringLiteral("после"));
        QPoint cell;
        QVERIFY(d->FindFirst(QStringLiteral("[/ROLLTEXT.S]"), &cell));
        QCOMPARE(cell, QPoint(1, 1));
        d->InsertRows(2, 2);
        d->CopyRange({0, 0, 2, 1}, 0, 2);
        QCOMPARE(d->FindAll(QStringLiteral("[rolltext.s]")), (QVector<QPoint>{{0, 0}, {0, 2}}));
        const QString file = Path("round." + ext);
        d->Store(file);
        d->Close();
        QVERIFY(QFileInfo(file).size() > 0);

        std::unique_ptr<ISheetDocument> r = Engine()->OpenSheet(file);
        QCOMPARE(r->CellText(0, 2), QStringLiteral("[ROLLTEXT.S]Имя"));
        QCOMPARE(r->CellText(1, 3), QStringLiteral("=1+1 [/rolltext.s]"));
        QVERIFY(!r->IsFormula(1, 3));
        QVERIFY(r->CellIsNumber(2, 3));
        QCOMPARE(r->CellText(0, 4), QStringLiteral("после"));
        r->Close();
    }

    // Text: literal search without case, a span copied after itself with its text, a replacement
    // of any length, tables built and their rows copied, stored as .doc, .docx, .rtf and read back.
    void textRoundTrip_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("doc") << "doc";
        QTest::newRow("docx") << "docx";
        QTest::newRow("rtf") << "rtf";
    }
    void textRoundTrip()
    {
        QFETCH(QString, ext);
        std::unique_ptr<ITextDocument> d = Engine()->NewText();
        d->AppendParagraph(QStringLiteral("Заголовок [S.*]"));
        d->AppendParagraph(QStringLiteral("[ROLLTEXT.S]Строка [S.NAME][/ROLLTEXT.S]"));
        d->AppendTable({{QStringLiteral("Имя"), QStringLiteral("Сумма")}, {QStringLiteral("[T.NAME]"), QStringLiteral("[T.SUM]")}});
        d->AppendParagraph(QStringLiteral("Конец"));
        TTextRange s = d->Find(QStringLiteral("[rolltext.s]"));
        TTextRange e = d->Find(QStringLiteral("[/ROLLTEXT.S]"));
        QVERIFY(s && e);
        QVERIFY(!d->TableRows(s, e));
        d->CopyAfter(d->Span(s, e));
        QCOMPARE(d->Replace(nullptr, QStringLiteral("[s.name]"), QString(300, QLatin1Char('x'))), 2);
        // "*" is not a wildcard: only the literal text is found
        QCOMPARE(d->Replace(nullptr, QStringLiteral("[S.*]"), QStringLiteral("№1")), 1);
        TTextRange cell = d->Find(QStringLiteral("[T.NAME]"));
        TTextRange rows = d->TableRows(cell, cell);
        QVERIFY(rows);
        QCOMPARE(d->RowCount(rows), 1);
        d->CopyAfter(rows);
        QCOMPARE(d->Replace(rows, QStringLiteral("[T.NAME]"), QStringLiteral("Иванов")), 1);
        const QString file = Path("round." + ext);
        d->Store(file);
        d->Close();

        std::unique_ptr<ITextDocument> r = Engine()->OpenText(file, false);
        const QString body = r->Text(nullptr);
        QVERIFY2(body.contains(QStringLiteral("Заголовок №1")), qPrintable(body));
        QCOMPARE(body.count(QString(300, QLatin1Char('x'))), 2);
        QCOMPARE(body.count(QStringLiteral("[ROLLTEXT.S]")), 2);
        QVERIFY(r->Find(QStringLiteral("Иванов")));
        TTextRange left = r->Find(QStringLiteral("[T.NAME]"));
        QVERIFY(left); // the copied row kept its tag
        QVERIFY(r->TableRows(left, left));
        r->Close();
    }

    // A conversion writes the target in the format of its extension and leaves the source as it was.
    void convertKeepsTheSource()
    {
        std::unique_ptr<ITextDocument> d = Engine()->NewText();
        d->AppendParagraph(QStringLiteral("Привет [MASTER.NAME]"));
        const QString doc = Path("conv.doc");
        d->Store(doc);
        d->Close();
        const QByteArray before = [&] { QFile f(doc); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        ConvertFile(doc, Path("conv.docx"));
        ConvertFile(Path("conv.docx"), Path("conv.txt"));
        QFile txt(Path("conv.txt"));
        QVERIFY(txt.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(txt.readAll()).contains(QStringLiteral("Привет [MASTER.NAME]")));
        QFile again(doc);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), before);
        // no temporary files are left beside the targets
        const QStringList left = QDir(FSession->Folder.path()).entryList({QStringLiteral(".kv*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList());
        QVERIFY_THROWS_EXCEPTION(EKvOfficeError, ConvertFile(doc, Path("conv.xyz")));
    }

    // An HTML table or a CSV file becomes a workbook (what an export writes as text, for .xls).
    void convertTextTablesToWorkbooks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("html") << "t.html"
                              << QByteArray("<html><head><meta charset=\"utf-8\"></head><body><table>"
                                            "<tr><td>Имя</td><td>Сумма</td></tr><tr><td>Щука</td><td>12</td></tr>"
                                            "</table></body></html>");
        QTest::newRow("csv") << "t.csv" << QByteArray("Имя,Сумма\nЩука,12\n");
    }
    void convertTextTablesToWorkbooks()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFile f(Path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        ConvertFile(Path(name), Path(name + ".xls"));
        std::unique_ptr<ISheetDocument> d = Engine()->OpenSheet(Path(name + ".xls"));
        QCOMPARE(d->CellText(0, 1), QStringLiteral("Щука"));
        QVERIFY(d->CellIsNumber(1, 1));
        d->Close();
    }

    // The wizard's templates: a Word document with a bold yellow header row and the roll markers in
    // the table, a Calc sheet with captions, tags and the markers in the table's row.
    void wizardTemplates()
    {
        TKvBaseExport r;
        TExportSourceItem* item = r.WizardSourcesList().Add();
        item->Name = QStringLiteral("Клиенты");
        item->FieldsList = QStringList{"city", "name"};
        item->FieldCaptionList = QStringList{"Город", "Имя"};
        item->RollChecked = true;
        TKvOfficeReport::OnShowOutput() = [](const QString&) {};

        r.SetTypeReport(trWord);
        r.SetFileName(Path("wizard.docx"));
        TKvWordReport w(&r);
        r.CopyInformationTo(&w);
        w.CreateTemplate();
        std::unique_ptr<ITextDocument> t = Engine()->OpenText(Path("wizard.docx"), false);
        TTextRange start = t->Find(QStringLiteral("[ROLLTEXT.Клиенты][Клиенты.city]"));
        QVERIFY(start);
        QVERIFY(t->TableRows(start, start));
        QVERIFY(t->Find(QStringLiteral("Город")));
        QVERIFY(t->Find(QStringLiteral("[/ROLLTEXT.Клиенты]")));
        t->Close();

        r.SetTypeReport(trOpenOffice);
        r.SetFileName(Path("wizard.ods"));
        TKvOpenOfficeReport c(&r);
        r.CopyInformationTo(&c);
        c.CreateTemplate();
        std::unique_ptr<ISheetDocument> d = Engine()->OpenSheet(Path("wizard.ods"));
        QCOMPARE(d->CellText(1, 1), QStringLiteral("Город"));
        QCOMPARE(d->CellText(1, 2), QStringLiteral("[ROLLTEXT.Клиенты][Клиенты.city]"));
        QCOMPARE(d->CellText(2, 2), QStringLiteral("[Клиенты.name][/ROLLTEXT.Клиенты]"));
        d->Close();
        TKvOfficeReport::OnShowOutput() = nullptr;
    }

    // The editor's insertions at the view's selection (here the cursor after the text typed
    // last, and the active cell A1 of a hidden document).
    void insertAtTheSelection()
    {
        std::unique_ptr<ITextDocument> t = Engine()->NewText();
        t->AppendParagraph(QStringLiteral("Сумма"));
        t->InsertAtSelection(QStringLiteral("[Док.SUM]"));
        t->InsertAtSelection(QStringLiteral("[ROLLTEXT.Док]"), QStringLiteral("[/ROLLTEXT.Док]"));
        QCOMPARE(t->Text(nullptr), QStringLiteral("Сумма[Док.SUM][ROLLTEXT.Док][/ROLLTEXT.Док]"));
        t->Close();
        std::unique_ptr<ISheetDocument> d = Engine()->NewSheet();
        QCOMPARE(d->Selection(), (TCellRect{0, 0, 0, 0}));
        QCOMPARE(d->ActiveSheet(), 0);
        d->Close();
    }

    // The report editor on a real template: Ctrl+N opens it in the second (visible) session, F2
    // puts the row's tag at the cursor there; the edited file is the template itself.
    void editorInsertsIntoTheOpenTemplate()
    {
        TReportFixture fx;
        const QString tpl = Path("edit.odt");
        {
            std::unique_ptr<ITextDocument> d = Engine()->NewText();
            d->AppendParagraph(QStringLiteral("Сумма: "));
            d->Store(tpl);
            d->Close();
        }
        TKvBaseExport r;
        r.SetTypeReport(trWord);
        r.SetFileName(tpl);
        r.Tags().AddTag(QStringLiteral("Док|SUM|[Док.SUM]||"));
        QString text;
        fx.Dialogs.ExpectModal("frmBaseExport", [&](QDialog* d) {
            auto* f = static_cast<TfrmBaseExport*>(d);
            f->show();
            QApplication::setActiveWindow(f);
            [&] { QVERIFY(QTest::qWaitForWindowActive(f)); }();
            f->PageControl->setCurrentIndex(1);
            f->grdFields->setCurrentCell(0, 1);
            QTest::keyClick(f, Qt::Key_N, Qt::ControlModifier);
            QTest::keyClick(f, Qt::Key_F2);
            if (auto* word = qobject_cast<TKvWordReport*>(f->OpenTemplateReport()); word && word->Document()) {
                text = word->Document()->Text(nullptr);
                word->Document()->Close(); // the user closes the window
            }
            QTest::mouseClick(f->KvComPanel1->btnCancel, Qt::LeftButton);
            return f->result();
        });
        r.EditComponent();
        fx.Dialogs.VerifyAllUsed();
        QVERIFY(EditSessionRunning());
        QCOMPARE(text, QStringLiteral("[Док.SUM]Сумма: ")); // a document opens with the cursor at its start
    }

    // A session that died is started again by the next call.
    void deadSessionRestarts()
    {
        // The hidden session of the engine, not the visible one an earlier case left for editing.
        const QString tag = QStringLiteral("-%1;").arg(QCoreApplication::applicationPid());
        QString session;
        for (const QString& line : TOfficeSession::OwnOffices())
            if (line.contains(tag))
                session = line;
        QVERIFY(!session.isEmpty());
        const qint64 pid = session.section(QLatin1Char(' '), 0, 0).toLongLong();
        QVERIFY(pid > 0);
        QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-9"), QString::number(pid)});
        QTRY_VERIFY(!Engine()->Alive());
        std::unique_ptr<ISheetDocument> d = Engine()->NewSheet();
        d->SetCellText(0, 0, QStringLiteral("снова"));
        QCOMPARE(d->CellText(0, 0), QStringLiteral("снова"));
        d->Close();
        QVERIFY(Engine()->Alive());
    }
};

QTEST_MAIN(TOfficeEngineTest)
#include "tst_officeengine.moc"
