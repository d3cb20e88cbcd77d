// A cube over SQLite through the data layer: a meta source's query loaded into a cube source,
// with a text dimension, a date split by month and two facts.
#include "cube/CubeEngine.h"
#include "cube/CubeEngineViews.h"
#include "cube/CubeSource.h"
#include "framework/testsupport/TestSupport.h"

#include "data/MetaSourceFixture.h"

#include <QTest>

class TstCubeMetaSource : public QObject {
    Q_OBJECT

private slots:
    void cubeOverSqliteQuery()
    {
        TOrdersDatabase db;
        db.Exec(QStringLiteral("CREATE TABLE SALES (ID INTEGER NOT NULL PRIMARY KEY, REGION VARCHAR(20), "
                               "SOLD DATE, AMOUNT DOUBLE PRECISION, QTY INTEGER)"));
        for (const char* row : {"1, 'Москва', '2021-01-15', 10.5, 1", "2, 'Тверь', '2021-01-20', 4, 2",
                                "3, 'Москва', '2021-03-02', 1.25, 3", "4, NULL, '2021-03-31', 2, 4",
                                "5, 'москва', NULL, 100, 5"})
            db.Exec(QStringLiteral("INSERT INTO SALES VALUES (%1)").arg(QString::fromUtf8(row)));

        QObject window;
        auto* ms = new TKvMetaSource(&window);
        TKvMetaData& md = *ms->MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtQuery;
        md.DataBaseName = QStringLiteral("MAIN");
        md.SQL.SetText(QStringLiteral("SELECT REGION, SOLD, AMOUNT, QTY FROM SALES ORDER BY ID"));
        QVERIFY(ms->Prepare());
        TDataSet* ds = ms->DataSet();
        QCOMPARE(ds->FieldByName(QStringLiteral("SOLD"))->DataType(), ftDate);

        TCubeSource source(&window);
        source.SetDataSet(ds);
        source.Fields().AddField(QStringLiteral("REGION"), cftDimension, QStringLiteral("Регион"));
        source.Fields().AddField(QStringLiteral("SOLD"), cftDate, QStringLiteral("Дата"))->SetDateSplit(TDateSplit{diMonth});
        source.Fields().AddField(QStringLiteral("AMOUNT"), cftCase, QStringLiteral("Сумма"));
        source.Fields().AddField(QStringLiteral("QTY"), cftCase, QStringLiteral("Количество"));
        TCubeEngine engine(&window);
        engine.SetCubeSource(&source);
        engine.Rows().AddName(QStringLiteral("REGION"));
        engine.Cols().AddName(QStringLiteral("SOLD_AsMonth"));
        engine.Cases().AddCase(QStringLiteral("AMOUNT"), atSum)->SetDisplayFormat(QStringLiteral("0.00"));
        engine.Cases().AddCase(QStringLiteral("QTY"), atCount)->SetDisplayFormat(QStringLiteral("0"));
        engine.SetActive(true);

        const TCubeEngineCells& cells = engine.CubeEngineCells();
        QStringList lines;
        for (qint64 r = 0; r < cells.RowCount(); ++r) {
            QStringList line;
            for (qint64 c = 0; c < cells.ColCount(); ++c)
                line << cells.Cells(c, r).ValueStr;
            lines << line.join(QLatin1Char('|'));
        }
        QCOMPARE(lines, (QStringList{
                             "|<...>|<...>|Январь|Январь|Март|Март|Итого|Итого",
                             "|Сумма|Количество|Сумма|Количество|Сумма|Количество|Сумма|Количество",
                             "<...>|||||2,00|1|2,00|1",
                             "Москва|100,00|1|10,50|1|1,25|1|111,75|3",
                             "Тверь|||4,00|1|||4,00|1",
                             "Итого|100,00|1|14,50|2|3,25|2|117,75|5",
                         }));
        QCOMPARE(source.GetLabelByFieldName(QStringLiteral("SOLD_AsMonth")), QStringLiteral("Месяц (Дата)"));
        QCOMPARE(engine.CubeGridHeaders().ColCell(0, 0).HeaderString, QStringLiteral("<...>"));

        // Deactivating the meta source's data does not touch the cube: its cache holds the records.
        ds->Close();
        QCOMPARE(engine.CubeGridCells().Cells(6, 3).Value, 117.75);
    }
};

QTEST_GUILESS_MAIN(TstCubeMetaSource)
#include "tst_cubemetasource.moc"
