// The toolbox routines over data sets and grid columns.
#include "foundation/KvDataSetUtils.h"
#include "framework/db/DatabaseError.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/DBGridModel.h"
#include "framework/db/DbFixtures.h"

class TestKvDataSetUtils : public QObject {
    Q_OBJECT
private slots:
    void replaceStringFromDataSet_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("result"); // "!" = raises
        QTest::newRow("fields") << "Запись [ID]: [ name ]" << true << "Запись 1: Alpha";
        QTest::newRow("without case") << "[name]/[Name]" << true << "Alpha/Alpha";
        QTest::newRow("empty and unknown kept") << "[] [NOPE] [ID]" << true << "[] [NOPE] 1";
        QTest::newRow("unknown raises") << "[NOPE]" << false << "!";
        QTest::newRow("unclosed") << "[ID] [NAME" << true << "1 [NAME";
        QTest::newRow("date text") << "[BORN]" << true << "15.01.2024";
    }
    void replaceStringFromDataSet()
    {
        QFETCH(QString, text);
        QFETCH(bool, check);
        QFETCH(QString, result);
        auto ds = MakeCanonicalTable();
        if (result == "!") {
            KV_EXPECT_THROW(KvReplaceStringFromDataSet(text, ds.get(), check), EDatabaseError, "NOPE");
            return;
        }
        QCOMPARE(KvReplaceStringFromDataSet(text, ds.get(), check), result);
    }

    // A field text that holds a placeholder is not filled in again.
    void valuesAreNotRescanned()
    {
        auto ds = MakeCanonicalTable();
        ds->Edit();
        ds->FieldByName("NAME")->SetAsString("[ID]");
        ds->Post();
        QCOMPARE(KvReplaceStringFromDataSet("[NAME] [ID]", ds.get(), true), QStringLiteral("[ID] 1"));
    }

    void changeTextFromDataSet()
    {
        auto ds = MakeCanonicalTable();
        QCOMPARE(KvChangeTextFromDataSet(ds.get(), "DS", "[DS.NAME] ([DS.ID]) [ds.ID] [DS.NOPE]"),
                 QStringLiteral("Alpha (1) [ds.ID] [DS.NOPE]"));
        // Field names match without regard to case, as a server that folds names spells them.
        QCOMPARE(KvChangeTextFromDataSet(ds.get(), "DS", "[DS.name] [DS.Id]"), QStringLiteral("Alpha 1"));
        QCOMPARE(KvChangeTextFromDataSet(ds.get(), "DS", "no marker"), QStringLiteral("no marker"));
        QCOMPARE(KvChangeTextFromDataSet(nullptr, "DS", "[DS.ID]"), QStringLiteral("[DS.ID]"));
        ds->Close();
        QCOMPARE(KvChangeTextFromDataSet(ds.get(), "DS", "[DS.ID]"), QStringLiteral("[DS.ID]"));
    }

    void manyValues()
    {
        auto ds = MakeCanonicalTable();
        QCOMPARE(KvGetManyValuesFromDataSet(ds.get(), "ID;NOPE;NAME", ';', '|'), QStringLiteral("1|Alpha"));
        QCOMPARE(KvGetManyValuesFromDataSet(ds.get(), "ID;;NAME", ';', '|'), QStringLiteral("1")); // stops at an empty name
    }

    void fieldLookups()
    {
        auto ds = MakeCanonicalTable();
        QVERIFY(KvFieldExists(ds.get(), " name "));
        QVERIFY(!KvFieldExists(ds.get(), "NAM"));
        ds->FieldByName("NAME")->SetDisplayLabel("Имя");
        QCOMPARE(FieldByCaption(ds.get(), "Имя"), ds->FieldByName("NAME"));
        QCOMPARE(FieldByCaption(ds.get(), "имя"), nullptr);
        QCOMPARE(FieldByCaption(ds.get(), "ID"), ds->FieldByName("ID"));

        TDataSource src;
        src.SetDataSet(ds.get());
        TDBGridModel grid;
        grid.SetDataSource(&src);
        grid.Columns().Add("MISSING", "Имя");
        grid.Columns().Add("NAME");
        grid.Columns().Add("PRICE");
        QCOMPARE(FieldByGridCaption(&grid, "Имя"), QStringLiteral("NAME"));
        QCOMPARE(FieldNumberByGridCaption(&grid, "Имя"), 2);
        QCOMPARE(FieldByGridCaption(&grid, "ID"), QStringLiteral("Поле не найдено."));
        QCOMPARE(FieldNumberByGridCaption(&grid, "ID"), -1);
    }

    void isFilterOk()
    {
        auto ds = MakeCanonicalTable();
        ds->SetFilter("PRICE > 5 and BORN >= '01.01.2024'");
        ds->SetFiltered(true);
        QVERIFY(KvIsFilterOk(ds.get()));
        // The record being edited no longer passes; the set stays in edit mode on it.
        ds->Edit();
        ds->FieldByName("PRICE")->SetAsFloat(1);
        QVERIFY(!KvIsFilterOk(ds.get()));
        QCOMPARE(ds->State(), dsEdit);
        ds->Cancel();
        ds->SetFiltered(false);
        QVERIFY(KvIsFilterOk(ds.get())); // not filtered: every record passes
        TClientDataSet big;
        big.FieldDefs().Add("N", ftLargeint);
        big.CreateDataSet();
        big.AppendRecord({qlonglong(9000000000LL)});
        big.SetFilter("N = '9000000000'");
        big.SetFiltered(true);
        QVERIFY(KvIsFilterOk(&big));
        big.Edit();
        big.FieldByName("N")->SetAsLargeInt(5);
        QVERIFY(!KvIsFilterOk(&big));
    }

    void gridColumnLines()
    {
        auto ds = MakeCanonicalTable();
        TDataSource src;
        src.SetDataSet(ds.get());
        TDBGridModel grid;
        grid.SetDataSource(&src);
        grid.Columns().Add("NAME", QString(), 25);
        grid.Columns().Add("ID");
        ds->FieldByName("ACTIVE")->SetVisible(false);
        TStringList lines;
        KvSaveGridColumns(&grid, lines);
        QCOMPARE(lines.Count(), 5);
        QCOMPARE(lines[0], QStringLiteral("ID\tID\t11\t0\tДа"));
        QCOMPARE(lines[1], QStringLiteral("NAME\tNAME\t25\t1\tДа"));
        QCOMPARE(lines[2], QStringLiteral("PRICE\tPRICE\t10\t2\tДа")); // no column: 10
        QCOMPARE(lines[4], QStringLiteral("ACTIVE\tACTIVE\t10\t4\tНет"));

        TStringList load;
        load.Add("NAME\tНазвание\t30\t0\tДа");
        load.Add("GONE\tx\t1\t0\tДа"); // a field that no longer exists
        load.Add("ID\tКод\tabc\t2\tНет");
        KvLoadGridColumns(&grid, load);
        QCOMPARE(ds->Fields(0)->FieldName(), QStringLiteral("NAME"));
        QCOMPARE(ds->FieldByName("NAME")->DisplayLabel(), QStringLiteral("Название"));
        QCOMPARE(grid.Columns()[0].Width(), 30);
        QCOMPARE(grid.Columns()[1].Width(), 0); // not a number
        QVERIFY(!ds->FieldByName("ID")->Visible());
        QCOMPARE(ds->FieldByName("ID")->Index(), 2);
        QCOMPARE(grid.columnCount(), 1);
        QCOMPARE(grid.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Название"));
    }
};

QTEST_MAIN(TestKvDataSetUtils)
#include "tst_kvdatasetutils.moc"
