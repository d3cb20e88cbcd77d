// The cube's common types, the column cache with its date splits and the cell matrix.
#include "cube/CubeCache.h"
#include "cube/CubeCommon.h"
#include "cube/CubeEngineMatrix.h"
#include "foundation/TsIniFile.h"
#include "framework/testsupport/TestSupport.h"

#include "cube/CubeFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TstCubeCache : public QObject {
    Q_OBJECT

    static QStringList Uniques(const TCubeCacheStrCol* col) { return col->UniqueValues(); }

private slots:
    // ---- common types --------------------------------------------------------------------
    void collectionsAndFilterDefaults()
    {
        TCubeDimensionFilters filters;
        filters.Add()->SetFieldName(QStringLiteral("Region"));
        QCOMPARE(filters.ItemIndex(QStringLiteral("Region")), 0);
        QCOMPARE(filters.ItemIndex(QStringLiteral("REGION")), -1);

        TCubeDimensionFilter* f = filters.Items(0);
        f->SetAcceptValues({QStringLiteral("b"), QStringLiteral("a")});
        QCOMPARE(f->AcceptValues(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(f->Accepts(QStringLiteral("B")));
        QVERIFY(!f->Accepts(QStringLiteral("c")));

        TCubeCases cases;
        TCubeCase* c = cases.Add();
        QCOMPARE(c->DisplayFormat(), QStringLiteral(",0.00"));
        QCOMPARE(c->Alignment(), taRightJustify);
        QVERIFY(c->Visible());
        QCOMPARE(c->AggregationType(), atSum);

        TCubeDimensions dims;
        dims.AddName(QStringLiteral("A"));
        dims.AddName(QStringLiteral("B"));
        dims.AddName(QStringLiteral("C"));
        dims.Move(2, 0);
        QCOMPARE(dims.Names(), QStringList({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
        KV_EXPECT_THROW(dims.Items(3), ECubeError, QStringLiteral("Индекс 3 вне диапазона"));
    }

    void caseFilterComparisons_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("figure");
        QTest::addColumn<bool>("passes");
        // Min 5, Max 10 throughout.
        QTest::newRow("interval inside") << int(ftInterval) << 10.0 << true;
        QTest::newRow("interval outside") << int(ftInterval) << 10.5 << false;
        QTest::newRow("less at bound") << int(ftLess) << 5.0 << false;
        QTest::newRow("less") << int(ftLess) << 4.0 << true;
        QTest::newRow("greater") << int(ftGreate) << 6.0 << true;
        QTest::newRow("equal") << int(ftEqual) << 5.0 << true;
        QTest::newRow("not equal") << int(ftNotEqual) << 5.0 << false;
        QTest::newRow("less or equal") << int(ftLessOrEqual) << 5.0 << true;
        QTest::newRow("greater or equal") << int(ftGreateOrEqual) << 4.9 << false;
        QTest::newRow("top n") << int(ftTopN) << -100.0 << true;
        QTest::newRow("bottom n") << int(ftBottomN) << 1e9 << true;
    }
    void caseFilterComparisons()
    {
        QFETCH(int, type);
        QFETCH(double, figure);
        QFETCH(bool, passes);
        TCubeCaseFilter f;
        f.SetMin(5);
        f.SetMax(10);
        f.SetFilterType(TCubeCaseFilterType(type));
        QCOMPARE(f.Passes(figure), passes);
    }

    void languageFileReplacesOnlyItsTexts()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("en.lng"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[CubeCommon]\r\nPlblCubeSelectorMin.Caption='Value'\r\ninfCellDetail='Cell records'\r\n");
        file.close();
        TTsLangFile lang(path);
        lang.AutoWrite = false;
        const TCubeTexts before = CubeTexts();
        ReadCubeCommonLocalization(&lang, QString(), QStringLiteral("P"));
        QCOMPARE(CubeTexts().SlblCubeSelectorMinCaption, QStringLiteral("Value"));
        QCOMPARE(CubeTexts().SinfCellDetail, QStringLiteral("Cell records"));
        QCOMPARE(CubeTexts().SlblCubeSelectorIntervalMinCaption, before.SlblCubeSelectorIntervalMinCaption);
        QCOMPARE(CubeTexts().ScllResult, QStringLiteral("Итого"));
        CubeTexts() = before;
    }

    // ---- text columns --------------------------------------------------------------------
    void textColumnSharesValuesEqualUpToCase()
    {
        TCubeCacheStrCol col;
        col.SetRecordCount(4);
        col.SetValue(0, QStringLiteral("b"));
        col.SetValue(1, QStringLiteral("A"));
        col.SetValue(2, QStringLiteral("a"));
        col.SetValue(3, CubeTexts().ScllEmptyField);
        col.Pack();
        QCOMPARE(Uniques(&col), QStringList({QStringLiteral("<...>"), QStringLiteral("A"), QStringLiteral("b")}));
        QCOMPARE(col.Value(2), QStringLiteral("A"));
        QCOMPARE(col.InternalValue(2), col.InternalValue(1));
        QCOMPARE(col.ValueNo(0), 2);
        QCOMPARE(col.InternalValue(0)->No(), 2);
        QCOMPARE(col.MaxValueLenght(), 6); // "<...>" plus one
        QCOMPARE(col.Value(4), QString());
        QVERIFY(!col.InternalValue(-1));
    }

    void packDropsUnusedValuesAndRenumbers()
    {
        TCubeCacheStrCol col(false);
        col.Prefill({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
        col.SetRecordCount(2);
        col.SetValue(0, QStringLiteral("z"));
        col.SetValue(1, QStringLiteral("x"));
        col.Pack();
        QCOMPARE(Uniques(&col), QStringList({QStringLiteral("x"), QStringLiteral("z")}));
        QCOMPARE(col.ValueNo(0), 1);
        QCOMPARE(col.IndexOfValue(QStringLiteral("Z")), 1);
        QCOMPARE(col.IndexOfValue(QStringLiteral("y")), -1);
    }

    void factColumnChecksIndexes()
    {
        TCubeCacheFltCol col;
        col.SetRecordCount(2);
        col.SetValue(1, 2.5);
        QCOMPARE(col.Value(0), 0.0);
        QCOMPARE(col.Value(1), 2.5);
        KV_EXPECT_THROW(col.Value(2), ECubeError, QStringLiteral("Индекс 2 вне диапазона"));
        KV_EXPECT_THROW(col.SetValue(-1, 1), ECubeError, QStringLiteral("Индекс -1 вне диапазона"));
    }

    // ---- date splits ---------------------------------------------------------------------
    void dateSplitsOfOneDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("week");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("weekday");
        // 1 January 2021 is a Friday in ISO week 53 of 2020.
        QTest::newRow("new year 2021") << "01.01.2021" << "2021" << "1 кв." << "Январь" << "53" << "01" << "Пт.";
        QTest::newRow("sunday") << "07.11.2021" << "2021" << "4 кв." << "Ноябрь" << "44" << "07" << "Вс.";
        QTest::newRow("iso text") << "2020-06-30" << "2020" << "2 кв." << "Июнь" << "27" << "30" << "Вт.";
        QTest::newRow("end of quarter 3") << "30.09.2019" << "2019" << "3 кв." << "Сентябрь" << "40" << "30" << "Пн.";
    }
    void dateSplitsOfOneDay()
    {
        QFETCH(QString, text);
        const TDateSplit all{diYear, diQuarter, diMonth, diWeek, diDay, diWeekDay};
        TCubeCacheDateCol date(&all);
        date.SetName(QStringLiteral("D"));
        date.SetRecordCount(1);
        date.SetValue(0, text);
        QCOMPARE(date.AsNone()->Value(0), text);
        QTEST(date.AsYear()->Value(0), "year");
        QTEST(date.AsQuarter()->Value(0), "quarter");
        QTEST(date.AsMonth()->Value(0), "month");
        QTEST(date.AsWeek()->Value(0), "week");
        QTEST(date.AsDay()->Value(0), "day");
        QTEST(date.AsWeekDay()->Value(0), "weekday");
    }

    void dateColumnNamesCaptionsAndErrors()
    {
        TCubeCacheDateCol date; // the default splits: no week
        date.SetName(QStringLiteral("DT"));
        date.SetCaption(QStringLiteral("Дата"));
        QVERIFY(!date.AsWeek());
        QStringList names, captions;
        for (TCubeCacheStrCol* c : date.Columns()) {
            names << c->FieldName();
            captions << c->Caption();
        }
        QCOMPARE(names, QStringList({"DT", "DT_AsYear", "DT_AsQuarter", "DT_AsMonth", "DT_AsDay", "DT_AsWeekDay"}));
        QCOMPARE(captions.at(0), QStringLiteral("Дата"));
        QCOMPARE(captions.at(1), QStringLiteral("Год (Дата)"));
        QCOMPARE(captions.at(5), QStringLiteral("День недели (Дата)"));
        date.SetRecordCount(1);
        KV_EXPECT_THROW(date.SetValue(0, QStringLiteral("not a date")), EConvertError, QStringLiteral("неверная дата"));
        KV_EXPECT_THROW(date.SetValue(1, QStringLiteral("01.01.2020")), ECubeError, QStringLiteral("Индекс 1"));
    }

    // ---- loading -------------------------------------------------------------------------
    void loadBuildsDimensionsFactsAndSplits()
    {
        auto ds = MakeCubeDataSet({{"REGION", ftString, "Регион"}, {"D", ftDate, "Дата"}, {"SUM", ftFloat}},
                                  {{"b", Day(2020, 11, 3), 1.5},
                                   {"A", Day(2020, 2, 1), QVariant()},
                                   {"a", QVariant(), 4.0},
                                   {QVariant(), Day(2020, 11, 20), 2.0}});
        TCubeCacheBase cache;
        const TDateSplit split{diQuarter, diMonth};
        cache.LoadFromDataSet(ds.get(), {"REGION"}, {"D"}, {"SUM"}, {}, {"Дата заказа"}, {"Сумма"}, {&split});
        QCOMPARE(cache.RecordCount(), 4);
        QCOMPARE(cache.DimensionNames(), QStringList({"REGION", "D", "D_AsQuarter", "D_AsMonth"}));
        QCOMPARE(cache.DimensionCol(0)->Caption(), QStringLiteral("Регион"));
        QCOMPARE(cache.DimensionCol(1)->Caption(), QStringLiteral("Дата заказа"));
        QCOMPARE(cache.CaseCol(0)->Caption(), QStringLiteral("Сумма"));
        QCOMPARE(cache.CaseCol(0)->Value(1), 0.0); // Null fact
        QCOMPARE(cache.CaseCol(0)->Value(3), 2.0);

        QCOMPARE(Uniques(cache.DimensionCol(0)), QStringList({"<...>", "A", "b"}));
        // Quarters and months keep the calendar order after packing, the empty value first.
        QCOMPARE(Uniques(cache.FindDimension("D_AsQuarter")), QStringList({"<...>", "1 кв.", "4 кв."}));
        QCOMPARE(Uniques(cache.FindDimension("D_AsMonth")), QStringList({"<...>", "Февраль", "Ноябрь"}));
        QCOMPARE(cache.FindDimension("D_AsMonth")->MaxValueLenght(), 8);
        // The date itself sorts by date, not by text, the empty value first.
        QCOMPARE(Uniques(cache.FindDimension("D")), QStringList({"<...>", "01.02.2020", "03.11.2020", "20.11.2020"}));
        QCOMPARE(cache.FindDimension("d_asmonth"), cache.DimensionCol(3));
        QCOMPARE(cache.FindDimension("D")->ValueNo(2), 0);
        QVERIFY(!ds->Bof() || ds->RecNo() == 1);
    }

    void loadWithoutEmptyValuesNumbersFromZero()
    {
        auto ds = MakeCubeDataSet({{"D", ftDateTime}}, {{Day(2021, 2, 3)}, {Day(2021, 11, 4)}});
        TCubeCacheBase cache;
        const TDateSplit split{diQuarter};
        cache.LoadFromDataSet(ds.get(), {}, {"D"}, {}, {}, {}, {}, {&split});
        const TCubeCacheStrCol* q = cache.FindDimension("D_AsQuarter");
        QCOMPARE(Uniques(q), QStringList({"1 кв.", "4 кв."}));
        QCOMPARE(q->ValueNo(0), 0);
        QCOMPARE(q->ValueNo(1), 1);
    }

    void weekdayOnlySplitKeepsTheDateItself()
    {
        auto ds = MakeCubeDataSet({{"D", ftString}}, {{"01.01.2021"}, {QVariant()}});
        TCubeCacheBase cache;
        const TDateSplit split{diWeekDay};
        cache.LoadFromDataSet(ds.get(), {}, {"D"}, {}, {}, {}, {}, {&split});
        QCOMPARE(cache.DimensionNames(), QStringList({"D", "D_AsWeekDay"}));
        QCOMPARE(cache.DimensionCol(1)->Value(0), QStringLiteral("Пт."));
        QCOMPARE(cache.DimensionCol(1)->Value(1), QStringLiteral("<...>"));
        QCOMPARE(cache.DimensionCol(0)->Value(1), QStringLiteral("<...>"));
    }

    void loadFailures()
    {
        auto ds = MakeCubeDataSet({{"D", ftString}, {"N", ftFloat}}, {{"31.02.2021", 1.0}});
        TCubeCacheBase cache;
        KV_EXPECT_THROW(cache.LoadFromDataSet(ds.get(), {}, {"D"}, {}), EConvertError, QStringLiteral("неверная дата"));
        KV_EXPECT_THROW(cache.LoadFromDataSet(ds.get(), {"MISSING"}, {}, {}), Exception, QStringLiteral("MISSING"));
        cache.Clear();
        QCOMPARE(cache.DimensionCount(), 0);
        QCOMPARE(cache.RecordCount(), 0);
    }

    // ---- matrix --------------------------------------------------------------------------
    void matrix_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("dense index") << qint64(20);
        QTest::newRow("hashed index") << (qint64(1) << 30);
    }
    void matrix()
    {
        QFETCH(qint64, size);
        TCubeCacheFltCol fact;
        fact.SetFieldName(QStringLiteral("F"));
        fact.SetRecordCount(3);
        fact.SetValue(0, 4);
        fact.SetValue(1, -2);
        fact.SetValue(2, 7);
        TCubeEngineMatrix m;
        m.SetXDimension(size);
        m.SetYDimension(size);
        m.SetCaseCount(1);
        m.SetHideEmptyCols(true);
        m.SetHideEmptyRows(true);

        m.GetElement(5, 9);
        QVERIFY(!m.FindElement(5, 1)); // the column exists, the row within it does not
        QVERIFY(m.IsEmptyRow(1));
        QCOMPARE(m.ElementCount(), qint64(1));
        TCubeEngineMatrixElement* e = m.GetElement(5, 1);
        QVERIFY(!m.IsEmptyRow(1));
        QCOMPARE(m.FindElement(5, 1), e);
        QCOMPARE(e->Avg(0), 0.0); // no records yet

        const double values[3] = {4, -2, 7};
        m.AddValues(e, &values[0]);
        QCOMPARE(e->Sum(0), 4.0);
        QCOMPARE(e->Min(0), 4.0);
        QCOMPARE(e->Max(0), 4.0);
        QCOMPARE(e->Avg(0), 4.0);
        m.AddValues(e, &values[1]);
        m.AddValues(e, &values[2]);
        QCOMPARE(e->Sum(0), 9.0);
        QCOMPARE(e->Min(0), -2.0);
        QCOMPARE(e->Max(0), 7.0);
        QCOMPARE(e->Avg(0), 3.0);
        QCOMPARE(e->Value(0, atCount), 3.0);
        KV_EXPECT_THROW(e->Sum(1), ECubeError, QStringLiteral("Не указано ни одного факта"));
        KV_EXPECT_THROW(e->Max(-1), ECubeError, QStringLiteral("Не указано ни одного факта"));

        m.GetElement(2, 3);
        m.CalculateNotEmptyCells();
        QCOMPARE(m.ActualColCount(), qint64(2));
        QCOMPARE(m.GetColNo(0), qint64(2));
        QCOMPARE(m.GetColNo(1), qint64(5));
        QCOMPARE(m.GetColNo(2), qint64(2)); // past the map: itself
        QVERIFY(m.IsEmptyCol(3));
        QCOMPARE(m.ActualRowCount(), qint64(3));
        QCOMPARE(m.GetRowNo(2), qint64(9));
        m.SetHideEmptyCols(false);
        QCOMPARE(m.ActualColCount(), size);
        QCOMPARE(m.GetColNo(1), qint64(1));

        KV_EXPECT_THROW(m.GetElement(size, 0), ECubeError, QString::number(size));
        QVERIFY(!m.FindElement(-1, 0));
        m.SetXDimension(size); // clears
        QCOMPARE(m.ElementCount(), qint64(0));
        QVERIFY(!m.FindElement(5, 1));
    }

    void traverseVisitsInAscendingOrder()
    {
        TCubeEngineMatrix m;
        m.SetXDimension(10);
        m.SetYDimension(10);
        for (int col : {7, 3, 9})
            m.GetElement(col, 0);
        QList<QPair<qint64, qint64>> seen;
        m.TraverseCols([&](qint64 no, qint64 pos) { seen.append({no, pos}); });
        QCOMPARE(seen, (QList<QPair<qint64, qint64>>{{0, 3}, {1, 7}, {2, 9}}));
    }

    void elementAddReadsTheFactColumns()
    {
        auto ds = MakeCubeDataSet({{"F", ftFloat}, {"G", ftInteger}}, {{1.5, 10}, {2.5, 20}});
        TCubeCacheBase cache;
        cache.LoadFromDataSet(ds.get(), {}, {}, {"F", "G"});
        TCubeCases cases;
        cases.AddCase(QStringLiteral("G"));
        cases.AddCase(QStringLiteral("f"));
        TCubeEngineMatrix m;
        m.SetCache(&cache);
        m.InitCacheCols(cases);
        QCOMPARE(m.CaseCount(), 2);
        m.SetXDimension(1);
        m.SetYDimension(1);
        TCubeEngineMatrixElement* e = m.GetElement(0, 0);
        e->Add(0);
        e->Add(1);
        QCOMPARE(e->Sum(0), 30.0);
        QCOMPARE(e->Max(1), 2.5);
        cases.AddCase(QStringLiteral("NONE"));
        KV_EXPECT_THROW(m.InitCacheCols(cases), ECubeError, QStringLiteral("Неверное имя поля NONE"));
    }
};

QTEST_GUILESS_MAIN(TstCubeCache)
#include "tst_cubecache.moc"
