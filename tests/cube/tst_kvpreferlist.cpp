// Named cube layouts: their stored form, loading, keeping the engine's arrangement and applying it.
#include "cube/CubeEngine.h"
#include "cube/KvPreferList.h"
#include "foundation/KvIniFile.h"
#include "framework/testsupport/TestSupport.h"

#include "cube/CubeFixture.h"

#include <QTemporaryDir>
#include <QTest>

class TstKvPreferList : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private slots:
    void savesAndLoadsUnderTheSectionPrefix()
    {
        const QString file = FDir.filePath(QStringLiteral("window.ini"));
        TKvPreferList list;
        TKvPreferItem* a = list.AddItem(QStringLiteral("A"));
        a->PreferHorizontal() << "REGION" << "D_AsMonth";
        a->PreferCasesVisible() << "Да" << "Нет";
        a->SetKeepFilters(true);
        a->FilterStr() << "REGION|Москва";
        TKvPreferItem* b = list.AddItem(QStringLiteral("B"));
        b->PreferVertical() << "ITEM";
        b->FilterStr() << "ignored|x"; // written, but not read back without KEEPFILTER
        list.SaveToFile(file, QStringLiteral("COMPONENT"));

        const TKvIniFile ini(file);
        QCOMPARE(ini.ReadInteger("COMPONENT", "COMPONENTPREFERCOUNT", 0), 2);
        QCOMPARE(ini.ReadString("COMPONENT", "COMPONENTPREFERNAME_0", QString()), QStringLiteral("A"));
        QCOMPARE(ini.ReadString("COMPONENT", "COMPONENTPREFERNAME_1", QString()), QStringLiteral("B"));
        QCOMPARE(ini.ReadStrings("COMPONENT", "COMPONENTHORIZONTAL_0"), (QStringList{"REGION", "D_AsMonth"}));

        for (int pass = 0; pass < 2; ++pass)
            list.LoadFromFile(file, QStringLiteral("COMPONENT"));
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.KnowPreferItems(), QStringLiteral("A;B"));
        QCOMPARE(list.Items(0)->PreferCasesVisible(), (QStringList{"Да", "Нет"}));
        QVERIFY(list.Items(0)->KeepFilters());
        QCOMPARE(list.Items(0)->FilterStr(), QStringList{"REGION|Москва"});
        QCOMPARE(list.Items(1)->PreferVertical(), QStringList{"ITEM"});
        QVERIFY(list.Items(1)->FilterStr().isEmpty());

        list.LoadFromFile(FDir.filePath(QStringLiteral("missing.ini")), QStringLiteral("COMPONENT"));
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.KnowPreferItems(), QString());
    }

    void keepsAndSharesTheEngineLayout()
    {
        auto ds = MakeCubeDataSet({{"REGION", ftString}, {"D", ftDate}, {"V", ftFloat}, {"W", ftFloat}, {"X", ftFloat}},
                                  {{"r", Day(2021, 3, 1), 1.0, 2.0, 3.0}});
        TCubeSource source;
        source.SetDataSet(ds.get());
        source.Fields().AddField("REGION", cftDimension);
        source.Fields().AddField("D", cftDate)->SetDateSplit(TDateSplit{diYear, diMonth});
        for (const char* f : {"V", "W", "X"})
            source.Fields().AddField(f, cftCase);
        TCubeEngine engine;
        engine.SetCubeSource(&source);
        for (const char* f : {"V", "W", "X"})
            engine.Cases().AddCase(f);
        engine.Rows().AddName("REGION");
        engine.Cols().AddName("D_AsMonth");
        engine.Cases().Items(1)->SetVisible(false);
        engine.SetFiltered(true);
        engine.SetLimitByDimension("REGION", {"r", "q"});

        TKvPreferList list;
        list.AddLine(QStringLiteral("Q="));
        list.SyncWithLines(); // as after the strings dialog
        QCOMPARE(list.Items(0)->PreferName(), QStringLiteral("Q"));
        list.Items(0)->SetKeepFilters(true);
        list.KeepPreferItem(QStringLiteral("Q"), engine);
        TKvPreferItem* q = list.Items(0);
        QCOMPARE(q->PreferHorizontal(), QStringList{"REGION"});
        QCOMPARE(q->PreferVertical(), QStringList{"D_AsMonth"});
        QCOMPARE(q->PreferCasesVisible(), (QStringList{"Да", "Нет", "Да"}));
        QCOMPARE(q->FilterStr(), (QStringList{"REGION|q", "REGION|r"}));

        // A layout with two fact lines over three facts: the third keeps its visibility.
        TKvPreferItem* other = list.AddItem(QStringLiteral("Other"));
        other->PreferVertical() << "REGION";
        other->PreferHorizontal() << "D_AsMonth" << "D_AsYear";
        other->PreferCasesVisible() << "Нет" << "Да";
        engine.Cases().Items(2)->SetVisible(false);
        list.SharePreferItem(QStringLiteral("Other"), engine);
        QVERIFY(!engine.Active()); // nothing is built
        QCOMPARE(engine.Cols().Names(), QStringList{"REGION"});
        QCOMPARE(engine.Rows().Names(), (QStringList{"D_AsMonth", "D_AsYear"}));
        QVERIFY(!engine.Cases().Items(0)->Visible());
        QVERIFY(engine.Cases().Items(1)->Visible());
        QVERIFY(!engine.Cases().Items(2)->Visible());
        // ... and a visible third fact stays visible.
        engine.Cases().Items(2)->SetVisible(true);
        list.SharePreferItem(QStringLiteral("Other"), engine);
        QVERIFY(!engine.Cases().Items(0)->Visible());
        QVERIFY(engine.Cases().Items(1)->Visible());
        QVERIFY(engine.Cases().Items(2)->Visible());
        engine.Cases().Items(2)->SetVisible(false);
        engine.Build(); // the date splits named by the layout are dimensions of the cache
        QCOMPARE(engine.RowHeaders().NodeContents(0).at(0).HeaderText, QStringLiteral("Март"));

        list.DeletePreferItem(QStringLiteral("Q"));
        QCOMPARE(list.KnowPreferItems(), QStringLiteral("Other"));
    }
};

QTEST_GUILESS_MAIN(TstKvPreferList)
#include "tst_kvpreferlist.moc"
