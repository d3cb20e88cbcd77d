// A full disk under LibreOffice: the export wizard's "Excel" export and a Calc report whose folder
// has no room left. Each runs in a child process where the folder is a small file system of its
// own, filled to its last block (framework/testsupport/FullDisk.h); LibreOffice is started there,
// so that it writes into the same full folder. The user is told the cause with the file he named,
// and nothing is left in the folder.
#include "ExportFixture.h"
#include "OfficeSession.h"
#include "ReportFixture.h"

#include "foundation/search/TsMessage.h"
#include "framework/testsupport/FullDisk.h"
#include "framework/testsupport/TestSupport.h"
#include "reports/KvBaseExport.h"
#include "reports/export/KvExportWizard.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString kSplit = QStringLiteral("\n--\n");

// What the folder holds besides the filler of the full disk.
QString FolderFiles(const QString& AFolder)
{
    QStringList files = QDir(AFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    files.removeAll(QStringLiteral(".kv-filler"));
    return files.join(QLatin1Char(','));
}

} // namespace

class TOfficeFullDiskTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            QSKIP("LibreOffice is not installed");
    }

    // "Excel" (.xls, written by LibreOffice) into a full folder, or one that fills part-way through
    // the write: the message names the cause and the file, the details add no guess about a busy
    // file, and no scratch or lock file stays.
    void excelExportSaysTheDiskIsFull_data()
    {
        QTest::addColumn<qint64>("leaveFree");
        QTest::newRow("full") << qint64(0);
        QTest::newRow("4 KB left") << qint64(4096);
    }
    void excelExportSaysTheDiskIsFull()
    {
        QFETCH(qint64, leaveFree);
        TExportFixture x;
        const QString folder = x.Path(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/data.xls");
        const TFullDiskRun run = KvRunOnFullDisk(folder, {}, [&] {
            TOfficeSession session;
            QString message, details;
            TKvExportWizard w;
            w.SetDBGrid(&x.Grid);
            w.SetDefaultDir(folder);
            x.Dialogs.ExpectModal(QStringLiteral("frmKvDataExport"), [&](QDialog* d) {
                auto* f = static_cast<TfrmKvDataExport*>(d);
                f->show();
                KvChild<QTreeWidget>(f, "lvwFormat")->setFocus();
                QTest::keyClick(KvChild<QTreeWidget>(f, "lvwFormat"), Qt::Key_Home); // "Excel", the first
                QTest::mouseClick(KvChild<QPushButton>(f, "btnFileName"), Qt::LeftButton);
                QTest::mouseClick(KvChild<QPushButton>(f, "btnFinish"), Qt::LeftButton);
                QTest::mouseClick(KvChild<QPushButton>(f, "btnCancel"), Qt::LeftButton);
                return f->result();
            });
            x.Dialogs.ExpectFile(file);
            x.Dialogs.ExpectModal(QStringLiteral("frmMessageForm"), [&](QDialog* d) {
                message = KvChild<QLabel>(d, "lblMessage")->text();
                auto* memo = d->findChild<QPlainTextEdit*>(QStringLiteral("memDetails"));
                details = memo ? memo->toPlainText() : QString();
                return int(mrOk);
            });
            w.Execute();
            KvOffice::Shutdown();
            return message + kSplit + details + kSplit + FolderFiles(folder);
        }, leaveFree);
        if (!run.Ran)
            QSKIP(qPrintable(run.Why));
        const QStringList said = run.Result.split(kSplit);
        QCOMPARE(said.size(), 3);
        // The wizard's own text, and the cause with the file's name in the details.
        QVERIFY2(said[0].startsWith(QStringLiteral("Ошибка экспорта данных\n"))
                     && said[0].contains(QStringLiteral("Недостаточно места на диске")),
                 qPrintable(said[0]));
        QVERIFY2(said[1].contains(QStringLiteral("Недостаточно места на диске")), qPrintable(run.Result));
        QVERIFY2(said[1].contains(QStringLiteral("full/data.xls")), qPrintable(run.Result));
        QVERIFY2(!said[1].contains(QStringLiteral("kvtmp")) && !said[1].contains(QStringLiteral("0x507"))
                     && !said[1].contains(QStringLiteral("LibreOffice")),
                 qPrintable(run.Result));
        QVERIFY2(!said[1].contains(QStringLiteral("Возможно файл открыт")), qPrintable(run.Result));
        QCOMPARE(said[2], QString());
    }

    // A Calc or Word report whose output folder is full, or fills part-way through the write: the
    // same cause with the output's name, the folder left as it was.
    void reportSaysTheDiskIsFull_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("leaveFree");
        QTest::newRow("Calc, full") << int(trOpenOffice) << qint64(0);
        QTest::newRow("Calc, 4 KB left") << int(trOpenOffice) << qint64(4096);
        QTest::newRow("Word, 4 KB left") << int(trWord) << qint64(4096);
    }
    void reportSaysTheDiskIsFull()
    {
        QFETCH(int, type);
        QFETCH(qint64, leaveFree);
        const bool calc = type == trOpenOffice;
        TReportFixture fx;
        const QString folder = fx.Path(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(folder));
        const QString tpl = fx.Path(calc ? QStringLiteral("t.ods") : QStringLiteral("t.odt"));
        const QString out = calc ? QStringLiteral("out.ods") : QStringLiteral("out.odt");
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("F"), ftString, 20);
        ds.CreateDataSet();
        for (int i = 0; i < 50; ++i)
            ds.AppendRecord({QStringLiteral("Строка %1").arg(i)});
        ds.First();
        const TFullDiskRun run = KvRunOnFullDisk(folder, {}, [&] {
            TOfficeSession session;
            if (calc) {
                std::unique_ptr<KvOffice::ISheetDocument> d = KvOffice::Engine()->NewSheet();
                d->SetCellText(0, 0, QStringLiteral("[ROLLTEXT.T][T.F][/ROLLTEXT.T]"));
                d->Store(tpl);
                d->Close();
            } else {
                std::unique_ptr<KvOffice::ITextDocument> d = KvOffice::Engine()->NewText();
                d->AppendParagraph(QStringLiteral("[ROLLTEXT.T][T.F][/ROLLTEXT.T]"));
                d->Store(tpl);
                d->Close();
            }
            TKvBaseExport r;
            r.SetTypeReport(TTypeReport(type));
            r.SetFileName(tpl);
            r.SetOutPath(folder + QLatin1Char('/') + out);
            r.EnabledQueryReplace = false;
            r.AddExternalDataSet(QStringLiteral("T"), &ds);
            r.Tags().AddTag(QStringLiteral("T|F|[T.F]||"));
            fx.Dialogs.ExpectMessage(QString());
            r.MakeReport();
            KvOffice::Shutdown();
            return fx.Dialogs.Shown().join(QLatin1Char('|')) + kSplit + FolderFiles(folder);
        }, leaveFree);
        if (!run.Ran)
            QSKIP(qPrintable(run.Why));
        const QStringList said = run.Result.split(kSplit);
        QCOMPARE(said.size(), 2);
        QVERIFY2(said[0].contains(QStringLiteral("Недостаточно места на диске")), qPrintable(run.Result));
        QVERIFY2(said[0].contains(QStringLiteral("full/") + out), qPrintable(run.Result));
        QVERIFY2(!said[0].contains(QStringLiteral("kvtmp")) && !said[0].contains(QStringLiteral("LibreOffice")),
                 qPrintable(run.Result));
        QCOMPARE(said[1], QString());
    }
};

QTEST_MAIN(TOfficeFullDiskTest)
#include "tst_officefulldisk.moc"
