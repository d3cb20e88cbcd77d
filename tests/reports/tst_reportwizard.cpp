// The template wizard: choosing sources, their fields and grouping, the roll flags, the pages in
// order, and the report's RunWizard writing the template.
#include "ReportFixture.h"

#include "foundation/controls/KvComboEdit.h"
#include "framework/testsupport/ScreenShots.h"
#include "framework/testsupport/ShotReading.h"
#include "framework/testsupport/TestSupport.h"
#include "reports/KvBaseExport.h"
#include "reports/KvReportWizard.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

namespace {
QStringList Items(const QListWidget* AList)
{
    QStringList out;
    for (int i = 0; i < AList->count(); ++i)
        out << AList->item(i)->text();
    return out;
}

// A copy with three external data sets: A (fields A, B, C), B and C (one field each).
struct TWizardFixture {
    TWizardFixture()
    {
        for (auto* ds : {&A, &B, &C}) {
            if (ds == &A) {
                ds->FieldDefs().Add("A", ftString, 10);
                ds->FieldDefs().Add("B", ftString, 10);
                ds->FieldDefs().Add("C", ftString, 10);
            } else {
                ds->FieldDefs().Add("F", ftString, 10);
            }
            ds->CreateDataSet();
        }
        Report.AddExternalDataSet("A", &A);
        Report.AddExternalDataSet("B", &B);
        Report.AddExternalDataSet("C", &C);
        Report.SetTypeReport(trHTML);
        Form.SetBaseExport(&Report);
    }
    TClientDataSet A, B, C;
    TKvBaseExport Report;
    TfrmKvReportWizard Form;
};
} // namespace

class TReportWizardTest : public QObject {
    Q_OBJECT
private slots:
    // A dialog of a fixed client size of 540 x 401: the user cannot resize it, and each page shows
    // its controls whole inside it.
    void fixedSizeHoldsThePages()
    {
        TWizardFixture w;
        TfrmKvReportWizard& f = w.Form;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.size(), QSize(540, 401));
        QCOMPARE(f.minimumSize(), f.maximumSize());
        auto* pages = KvChild<QStackedWidget>(&f, "Pages");
        QStringList faults;
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            faults << KvShots::Misplaced(&f) << KvShots::CutTexts(&f);
        }
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void templateNameNeedsAChosenSource()
    {
        TWizardFixture w;
        TfrmKvReportWizard& f = w.Form;
        QCOMPARE(Items(KvChild<QListWidget>(&f, "lbxSources")), (QStringList{"A", "B", "C"}));
        KvChild<TKvComboEdit>(&f, "edtTemplateFile")->SetText("t.rtf");
        QVERIFY(!KvChild<QPushButton>(&f, "btnNext")->isEnabled());
        QCOMPARE(w.Report.FileName(), QString());
        KvChild<QAction>(&f, "actAddExport")->trigger();
        QCOMPARE(Items(KvChild<QListWidget>(&f, "lbxExportSources")), QStringList{"A"});
        QCOMPARE(Items(KvChild<QListWidget>(&f, "lbxSources")), (QStringList{"B", "C"}));
        KvChild<TKvComboEdit>(&f, "edtTemplateFile")->SetText("t2.rtf");
        QCOMPARE(KvChild<QComboBox>(&f, "cbxTypeReport")->currentText(), QString("RTF"));
        KvChild<TKvComboEdit>(&f, "edtTemplateFile")->SetText("t.docx");
        QCOMPARE(KvChild<QComboBox>(&f, "cbxTypeReport")->currentText(), QString("Word"));
        KvChild<TKvComboEdit>(&f, "edtTemplateFile")->SetText("t.TXT");
        QCOMPARE(w.Report.TypeReport(), trWord);
        QVERIFY(KvChild<QPushButton>(&f, "btnNext")->isEnabled());
        QCOMPARE(w.Report.FileName(), QString("t.TXT"));
        KvChild<QAction>(&f, "actDeleteExportAll")->trigger();
        QVERIFY(!KvChild<QPushButton>(&f, "btnNext")->isEnabled());
        QCOMPARE(Items(KvChild<QListWidget>(&f, "lbxSources")), (QStringList{"B", "C", "A"}));
    }

    void fieldsKeepTheirOrderAcrossPages()
    {
        TWizardFixture w;
        TfrmKvReportWizard& f = w.Form;
        w.A.FieldByName("A")->SetDisplayLabel("Поле А");
        w.A.FieldByName("C")->SetDisplayLabel("Поле Ц");
        KvChild<QAction>(&f, "actAddExportAll")->trigger();
        KvChild<TKvComboEdit>(&f, "edtTemplateFile")->SetText("t.txt");
        KvChild<QPushButton>(&f, "btnNext")->click();
        QCOMPARE(KvChild<QLabel>(&f, "lblSourceName")->text(), QString("Истоник A"));
        QCOMPARE(Items(KvChild<QListWidget>(&f, "lbxFields")), (QStringList{"A", "B", "C"}));
        KvChild<QListWidget>(&f, "lbxFields")->setCurrentRow(2);
        KvChild<QAction>(&f, "actAddField")->trigger();
        KvChild<QListWidget>(&f, "lbxFields")->setCurrentRow(0);
        KvChild<QAction>(&f, "actAddField")->trigger();
        KvChild<QComboBox>(&f, "cbxGroupField")->setCurrentIndex(2); // A
        f.cbxGroupFieldChange();
        KvChild<QPushButton>(&f, "btnNext")->click();
        QCOMPARE(KvChild<QLabel>(&f, "lblSourceName")->text(), QString("Истоник B"));
        KvChild<QPushButton>(&f, "btnPrior")->click();
        QCOMPARE(Items(KvChild<QListWidget>(&f, "lbxExportFields")), (QStringList{"C", "A"}));
        QCOMPARE(Items(KvChild<QListWidget>(&f, "lbxFields")), QStringList{"B"});
        const TExportSourceItem* a = w.Report.WizardSourcesList().GetExportSource(0);
        QCOMPARE(a->FieldCaptionList, (QStringList{"Поле Ц", "Поле А"}));
        QCOMPARE(a->GroupField, QString("A"));
        // Removing the grouping field leaves the combo without a selection; the entry keeps it.
        KvChild<QListWidget>(&f, "lbxExportFields")->setCurrentRow(1);
        KvChild<QAction>(&f, "actDeleteField")->trigger();
        QCOMPARE(KvChild<QComboBox>(&f, "cbxGroupField")->currentIndex(), -1);
        QCOMPARE(w.Report.WizardSourcesList().GetExportSource(0)->GroupField, QString("A"));
    }

    void pagesInOrder()
    {
        TWizardFixture w;
        TfrmKvReportWizard& f = w.Form;
        KvChild<QAction>(&f, "actAddExportAll")->trigger();
        KvChild<TKvComboEdit>(&f, "edtTemplateFile")->SetText("t.txt");
        QStringList seen;
        for (int i = 0; i < 4; ++i) {
            KvChild<QPushButton>(&f, "btnNext")->click();
            seen << (KvChild<QStackedWidget>(&f, "Pages")->currentWidget() == KvChild<QWidget>(&f, "tstRollSources")
                         ? QString("roll")
                         : KvChild<QLabel>(&f, "lblSourceName")->text());
        }
        QCOMPARE(seen, (QStringList{"Истоник A", "Истоник B", "Истоник C", "roll"}));
        QVERIFY(KvChild<QPushButton>(&f, "btnOK")->isEnabled());
        QVERIFY(!KvChild<QPushButton>(&f, "btnNext")->isEnabled());
        QCOMPARE(Items(KvChild<QListWidget>(&f, "clbRollSources")), (QStringList{"A", "B", "C"}));
        KvChild<QListWidget>(&f, "clbRollSources")->item(1)->setCheckState(Qt::Checked);
        QVERIFY(w.Report.WizardSourcesList().GetExportSource(1)->RollChecked);
        KvChild<QPushButton>(&f, "btnPrior")->click();
        QCOMPARE(KvChild<QLabel>(&f, "lblSourceName")->text(), QString("Истоник C"));
        QVERIFY(!KvChild<QPushButton>(&f, "btnOK")->isEnabled());
        for (int i = 0; i < 3; ++i)
            KvChild<QPushButton>(&f, "btnPrior")->click();
        QCOMPARE(KvChild<QStackedWidget>(&f, "Pages")->currentWidget(), KvChild<QWidget>(&f, "tstMain"));
    }

    void runWizardWritesTheTemplate()
    {
        TReportFixture fx;
        TClientDataSet ds;
        FillInvoices(ds);
        TKvBaseExport r;
        r.SetTypeReport(trWord);
        r.AddExternalDataSet("inv", &ds);
        r.Tags().AddTag("old|X|[old.X]||");
        fx.Dialogs.ExpectModal("frmKvReportWizard", [&](QDialog* d) {
            auto* f = static_cast<TfrmKvReportWizard*>(d);
            KvChild<QAction>(f, "actAddExport")->trigger();
            KvChild<TKvComboEdit>(f, "edtTemplateFile")->SetText(fx.Path("new.txt"));
            KvChild<QPushButton>(f, "btnNext")->click();
            KvChild<QListWidget>(f, "lbxFields")->setCurrentRow(1);
            KvChild<QAction>(f, "actAddField")->trigger();
            KvChild<QListWidget>(f, "lbxFields")->setCurrentRow(0);
            KvChild<QAction>(f, "actAddField")->trigger();
            KvChild<QPushButton>(f, "btnNext")->click();
            KvChild<QListWidget>(f, "clbRollSources")->item(0)->setCheckState(Qt::Checked);
            KvChild<QPushButton>(f, "btnOK")->click();
            return f->result();
        });
        QVERIFY(r.RunWizard());
        QStringList tags;
        for (int i = 0; i < r.Tags().Count(); ++i)
            tags << r.Tags().Tag(i)->GetTagString();
        QCOMPARE(tags, (QStringList{"inv|CLIENT|[inv.CLIENT]||", "inv|NUM|[inv.NUM]||"}));
        QCOMPARE(r.FileName(), fx.Path("new.txt"));
        QCOMPARE(r.TypeReport(), trTXT);
        QCOMPARE(r.WizardSourcesList().Count(), 0);
        QCOMPARE(fx.ReadText("new.txt"),
                 QString("\r\nCLIENT\t\tNUM\t\t\r\n[ROLLTEXT.inv][inv.CLIENT]\t\t[inv.NUM]\r\n[/ROLLTEXT.inv]\r\n"));
    }
};

QTEST_MAIN(TReportWizardTest)
#include "tst_reportwizard.moc"
