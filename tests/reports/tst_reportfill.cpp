// The fill loop as the office back ends see it: a back end that records the document operations
// is registered for the Word type and run over SQLite meta sources with a detail and a detail of
// the detail, so the order of the steps, the data-set prefixes, the detail fill per master record
// and the tags disabled by a back end show in its log.
#include "ReportFixture.h"

#include "data/MetaSourceFixture.h"
#include "reports/KvBaseExport.h"

#include <QtTest>

namespace {
QStringList gLog;

class TRecordingReport : public TKvBaseExport {
public:
    using TKvBaseExport::TKvBaseExport;
    void Execute() override
    {
        TKvBaseExport::Execute();
        SetIsEndPage(true);
        FillTemplate();
        Save();
    }
    void GotoBeginDocument() override { gLog << "begin"; }
    bool FillText(const QString& aTagStart, const QString&, const QString& AName, TDataSet* ADataSet) override
    {
        // As a document back end does: one copy per record, filled from the record; the current
        // record of the caller's data sets is restored.
        gLog << QStringLiteral("roll %1 %2").arg(AName, ADataSet ? ADataSet->Name() : QString("-"));
        if (!ADataSet || !ADataSet->Active())
            return false;
        const TBookmark bookmark = ADataSet->Bookmark();
        for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
            gLog << "record " + ADataSet->Fields(0)->AsString();
            FillDocument(AName, ADataSet);
        }
        if (ExternalDataSetList().Contains(ADataSet))
            ADataSet->GotoBookmark(bookmark);
        return !aTagStart.contains("again"); // "again" has no roll section in the document
    }
    void ReplaceTag(TTag* ATag, const QString& AValue, bool) override
    {
        gLog << QStringLiteral("tag %1=%2").arg(ATag->TagName, AValue);
        if (ATag->TagName.startsWith("[?"))
            ATag->Disable(); // not found in the document
    }
    void DeleteNullStr() override { gLog << "clean"; }
    void SaveDocument(const QString& AName) override { gLog << "save " + QFileInfo(AName).fileName(); }
};

void Define(TExtKvMetaSource* ASource, const QString& ASql)
{
    TKvMetaData& md = *ASource->MetaData();
    md.DataTechnology = dtBDE;
    md.DataType = dtQuery;
    md.DataBaseName = "MAIN";
    md.SQL.SetText(ASql);
    md.MetaFields.AddMetaField("ID", "", "", "", "");
}
} // namespace

class TReportFillTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TKvBaseExport::RegisterBackEnd(trWord, [](TKvBaseExport* AOwner) { return new TRecordingReport(AOwner); });
    }

    void mastersDetailsAndNestedDetails()
    {
        TOrdersDatabase db;
        TReportFixture fx;
        TKvBaseExport r;
        r.SetTypeReport(trWord);
        r.SetFileName(fx.WriteTemplate("t.doc", "x"));
        r.CheckedTag = true;
        Define(r.AddMetaSource("Cust"), "SELECT ID FROM CUSTOMERS WHERE ID < 3 ORDER BY ID");
        TExtKvMetaSource* ord = r.AddMetaSource("Ord");
        Define(ord, "SELECT ID, CUST_ID FROM ORDERS WHERE CUST_ID = [Cust.ID] ORDER BY ID");
        ord->MasterName = "Cust";
        TExtKvMetaSource* st = r.AddMetaSource("St");
        Define(st, "SELECT ID FROM STATES WHERE ID = :Ord.CUST_ID");
        st->MasterName = "Ord";
        r.Tags().AddTag("Cust|ID|[?Cust.ID]||");
        r.Tags().AddTag("Ord|ID|[Ord.ID]||");
        r.SaveToFile(fx.Path("w.ini"), "B");
        r.LoadFromFile(fx.Path("w.ini"), "B");
        gLog.clear();
        r.MakeReport();
        QCOMPARE(fx.Dialogs.Shown(), QStringList());
        const QStringList expected{
            // Step 3: the master rolled (the tag disabled at the first record stays empty)...
            "begin", "roll Cust Master_0_MainQuery", "record 1", "tag [?Cust.ID]=1", "record 2", "tag [?Cust.ID]=",
            // ... its detail once per master record, the nested detail once per detail record...
            "begin", "roll Ord Detail_0MainQuery", "record 1", "tag [Ord.ID]=1", "record 2", "tag [Ord.ID]=2",
            "begin", "roll St DetailDetail_0MainQuery", "record 1", "roll St DetailDetail_0MainQuery", "record 1",
            "roll Ord Detail_0MainQuery", "record 3", "tag [Ord.ID]=3",
            "begin", "roll St DetailDetail_0MainQuery", "record 2",
            // ... then the master's tags outside the roll, enabled again (the source stands past its end).
            "tag [?Cust.ID]=",
            // Step 4: each detail's tags outside rolls with the rows of its master's first record.
            "begin", "tag [Ord.ID]=1", "begin",
            "clean", "save ~t.doc"};
        QCOMPARE(gLog, expected);
    }

    // The status bar's texts: per tag while a source is filled outside a roll section, an empty
    // text after its tags, and the preparation of each source.
    void progressTexts()
    {
        TOrdersDatabase db;
        TReportFixture fx;
        TClientDataSet ds;
        FillInvoices(ds);
        TKvBaseExport r;
        r.SetTypeReport(trWord);
        r.SetFileName(fx.WriteTemplate("t.doc", "x"));
        r.AddExternalDataSet("again", &ds); // no roll section in the document
        r.Tags().AddTag("again|NUM|[again.NUM]||");
        r.Tags().AddTag("again|CLIENT|[again.CLIENT]||");
        r.Tags().AddTag("again|SUM|[again.SUM]||");
        Define(r.AddMetaSource("Cust"), "SELECT ID FROM CUSTOMERS WHERE ID < 3 ORDER BY ID");
        QStringList progress;
        r.OnRecordExport = [&progress](QObject*, int ACurrent, int AMax, const QString& AText) {
            progress << QStringLiteral("%1/%2 %3").arg(ACurrent).arg(AMax).arg(AText);
        };
        r.MakeReport();
        QCOMPARE(progress, (QStringList{"1/3 Экспорт again 33%", "2/3 Экспорт again 66%", "3/3 Экспорт again 100%",
                                        "0/0 ", "0/0 Подготовка источника Cust"}));
    }

    void disabledTagsStayEmptyUntilEnabled()
    {
        TReportFixture fx;
        TClientDataSet ds;
        FillInvoices(ds);
        TKvBaseExport r;
        r.SetTypeReport(trWord);
        r.SetFileName(fx.WriteTemplate("t.doc", "x"));
        r.CheckedTag = true;
        r.AddExternalDataSet("inv", &ds);
        r.AddExternalDataSet("again", &ds);
        r.Tags().AddTag("inv|NUM|[?inv.NUM]||");
        r.Tags().AddTag("inv|NUM|[inv.NUM]|RECNO 2|");
        gLog.clear();
        r.MakeReport();
        QCOMPARE(gLog, (QStringList{"begin", "roll inv ", "record 1", "tag [?inv.NUM]=1", "tag [inv.NUM]=2",
                                    "record 2", "tag [?inv.NUM]=", "tag [inv.NUM]=2", "record 3", "tag [?inv.NUM]=",
                                    "tag [inv.NUM]=2",
                                    // enabled again before the tags outside the roll: the caller's record
                                    "tag [?inv.NUM]=1", "tag [inv.NUM]=2",
                                    "begin", "roll again ", "record 1", "record 2", "record 3", "clean", "save ~t.doc"}));
        // Without CheckedTag a tag the back end did not find stays empty to the end of the run.
        r.CheckedTag = false;
        gLog.clear();
        r.MakeReport();
        QCOMPARE(gLog.mid(11, 2), (QStringList{"tag [?inv.NUM]=", "tag [inv.NUM]=2"}));
    }
};

QTEST_MAIN(TReportFillTest)
#include "tst_reportfill.moc"
