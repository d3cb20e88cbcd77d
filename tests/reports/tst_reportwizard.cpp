// The template wizard: choosing sources, their fields and grouping, the roll flags, the pages in
// order, and the report's RunWizard writing the template.
#include "ReportFixture.h"

#include "foundation/controls/KvComboEdit.h"
#include "reports/KvBaseExport.h"
#include "reports/KvReportWizard.h"

#include <QAction>
#include <QComboBox>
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
    void templateNameNeedsAChosenSource()
    {
        TWizardFixture w;
        TfrmKvReportWizard& f = w.Form;
        QCOMPARE(Items(f.lbxSources), (QStringList{"A", "B", "C"}));
        f.edtTemplateFile->SetText("t.rtf");
        QVERIFY(!f.btnNext->isEnabled());
        QCOMPARE(w.Report.FileName(), QString());
        f.actAddExport->trigger();
        QCOMPARE(Items(f.lbxExportSources), QStringList{"A"});
        QCOMPARE(Items(f.lbxSources), (QStringList{"B", "C"}));
        f.edtTemplateFile->SetText("t2.rtf");
        QCOMPARE(f.cbxTypeReport->currentText(), QString("RTF"));
        f.edtTemplateFile->SetText("t.docx");
        QCOMPARE(f.cbxTypeReport->currentText(), QString("Word"));
        f.edtTemplateFile->SetText("t.TXT");
        QCOMPARE(w.Report.TypeReport(), trWord);
        QVERIFY(f.btnNext->isEnabled());
        QCOMPARE(w.Report.FileName(), QString("t.TXT"));
        f.actDeleteExportAll->trigger();
        QVERIFY(!f.btnNext->isEnabled());
        QCOMPARE(Items(f.lbxSources), (QStringList{"B", "C", "A"}));
    }

    void fieldsKeepTheirOrderAcrossPages()
    {
        TWizardFixture w;
        TfrmKvReportWizard& f = w.Form;
        w.A.FieldByName("A")->SetDisplayLabel("Поле А");
        w.A.FieldByName("C")->SetDisplayLabel("Поле Ц");
        f.actAddExportAll->trigger();
        f.edtTemplateFile->SetText("t.txt");
        f.btnNext->click();
        QCOMPARE(f.lblSourceName->text(), QString("Истоник A"));
        QCOMPARE(Items(f.lbxFields), (QStringList{"A", "B", "C"}));
        f.lbxFields->setCurrentRow(2);
        f.actAddField->trigger();
        f.lbxFields->setCurrentRow(0);
        f.actAddField->trigger();
        f.cbxGroupField->setCurrentIndex(2); // A
        f.cbxGroupFieldChange();
        f.btnNext->click();
        QCOMPARE(f.lblSourceName->text(), QString("Истоник B"));
        f.btnPrior->click();
        QCOMPARE(Items(f.lbxExportFields), (QStringList{"C", "A"}));
        QCOMPARE(Items(f.lbxFields), QStringList{"B"});
        const TExportSourceItem* a = w.Report.WizardSourcesList().GetExportSource(0);
        QCOMPARE(a->FieldCaptionList, (QStringList{"Поле Ц", "Поле А"}));
        QCOMPARE(a->GroupField, QString("A"));
        // Removing the grouping field leaves the combo without a selection; the entry keeps it.
        f.lbxExportFields->setCurrentRow(1);
        f.actDeleteField->trigger();
        QCOMPARE(f.cbxGroupField->currentIndex(), -1);
        QCOMPARE(w.Report.WizardSourcesList().GetExportSource(0)->GroupField, QString("A"));
    }

    void pagesInOrder()
    {
        TWizardFixture w;
        TfrmKvReportWizard& f = w.Form;
        f.actAddExportAll->trigger();
        f.edtTemplateFile->SetText("t.txt");
        QStringList seen;
        for (int i = 0; i < 4; ++i) {
            f.btnNext->click();
            seen << (f.Pages->currentWidget() == f.tstRollSources ? QString("roll") : f.lblSourceName->text());
        }
        QCOMPARE(seen, (QStringList{"Истоник A", "Истоник B", "Истоник C", "roll"}));
        QVERIFY(f.btnOK->isEnabled());
        QVERIFY(!f.btnNext->isEnabled());
        QCOMPARE(Items(f.clbRollSources), (QStringList{"A", "B", "C"}));
        f.clbRollSources->item(1)->setCheckState(Qt::Checked);
        QVERIFY(w.Report.WizardSourcesList().GetExportSource(1)->RollChecked);
        f.btnPrior->click();
        QCOMPARE(f.lblSourceName->text(), QString("Истоник C"));
        QVERIFY(!f.btnOK->isEnabled());
        for (int i = 0; i < 3; ++i)
            f.btnPrior->click();
        QCOMPARE(f.Pages->currentWidget(), f.tstMain);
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
            f->actAddExport->trigger();
            f->edtTemplateFile->SetText(fx.Path("new.txt"));
            f->btnNext->click();
            f->lbxFields->setCurrentRow(1);
            f->actAddField->trigger();
            f->lbxFields->setCurrentRow(0);
            f->actAddField->trigger();
            f->btnNext->click();
            f->clbRollSources->item(0)->setCheckState(Qt::Checked);
            f->btnOK->click();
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
