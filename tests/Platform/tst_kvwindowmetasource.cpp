// The grid window's meta source under its grid: a reopen (Prepare again, a search) reaches the
// view as one reset and leaves the columns, captions, widths, money text, marks and sums as the
// first open made them.
#include "reports/KvDBGrid.h"
#include "Platform/KvWindowMetaSource.h"
#include "data/MetaSourceFixture.h"

#include "framework/db/DataSet.h"
#include "framework/ui/DBGridColumns.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

namespace {

struct TWindowFixture {
    TOrdersDatabase Db;
    TKvWindowMetaSource Source;
    TKvDBGrid Grid;

    TWindowFixture()
    {
        TKvMetaData& md = *Source.MetaData();
        md.DataTechnology = dtBDE;
        md.DataType = dtQuery;
        md.DataBaseName = QStringLiteral("MAIN");
        Source.SQL().SetText(QStringLiteral("SELECT ID, NAME, QTY, PRICE FROM ORDERS WHERE 1 = 1 ORDER BY ID"));
        md.MetaFields.AddMetaField(QStringLiteral("ID"), QStringLiteral("Номер"), QStringLiteral("KEY;"), QString(),
                                   QStringLiteral("6"));
        md.MetaFields.AddMetaField(QStringLiteral("NAME"), QStringLiteral("Имя"), QString(), QString(),
                                   QStringLiteral("25"));
        md.MetaFields.AddMetaField(QStringLiteral("QTY"), QStringLiteral("Количество"), QStringLiteral("HIDE;"),
                                   QString(), QString());
        md.MetaFields.AddMetaField(QStringLiteral("PRICE"), QStringLiteral("Цена"), QStringLiteral("CURRENCY;CUBE_SUM;"),
                                   QString(), QStringLiteral("12"));
        Grid.resize(700, 400);
        Grid.SetDataSource(&Source);
        Grid.FormButtons();
        Grid.show();
    }
    QAbstractItemModel* Model() const { return Grid.DBGrid->model(); }
    QStringList Captions() const
    {
        QStringList r;
        for (int c = 0; c < Model()->columnCount(); ++c)
            r << Model()->headerData(c, Qt::Horizontal).toString();
        return r;
    }
    QStringList Row(int row) const
    {
        QStringList r;
        for (int c = 0; c < Model()->columnCount(); ++c)
            r << Model()->data(Model()->index(row, c)).toString();
        return r;
    }
    QList<int> Widths() const
    {
        QList<int> r;
        for (int c = 0; c < Model()->columnCount(); ++c)
            r << Grid.DBGrid->columnWidth(c);
        return r;
    }
    // What the first open shows: the hidden field left out, widths from the meta fields.
    void CheckShown(int rows)
    {
        QCOMPARE(Captions(), (QStringList{"Номер", "Имя", "Цена"}));
        QCOMPARE(Model()->rowCount(), rows);
        QCOMPARE(Grid.DBGrid->horizontalHeader()->count(), 3);
        const QFont font = Grid.DBGrid->font();
        QCOMPARE(Widths(), (QList<int>{GridCharsToPixels(6, font), GridCharsToPixels(25, font),
                                        GridCharsToPixels(12, font)}));
    }
};

} // namespace

class TstKvWindowMetaSource : public QObject {
    Q_OBJECT

private slots:
    void reopenIsOneResetAndKeepsTheGrid()
    {
        TWindowFixture fx;
        QSignalSpy resets(fx.Model(), &QAbstractItemModel::modelReset);
        QVERIFY(fx.Source.Prepare(QString()));
        fx.Grid.Prepare();
        QCOMPARE(resets.count(), 1);
        fx.CheckShown(4);
        // A money field shows its value in the number format, padded to 15 characters.
        QCOMPARE(fx.Row(0), (QStringList{"1", "O'Neil", QStringLiteral("1,50").rightJustified(15)}));

        // Marks and their sum over the money column.
        QString sums;
        fx.Grid.Marks->OnShowMemoText = [&sums](QObject*, const QString& t) { sums = t; };
        fx.Source.DataSet()->First();
        fx.Grid.RunIns(nullptr);
        fx.Grid.RunIns(nullptr);
        QCOMPARE(sums, QStringLiteral("Цена: 3,50"));

        // The window opens its data again: one reset, everything as before, the marks still on
        // the same records.
        resets.clear();
        QVERIFY(fx.Source.Prepare(QString()));
        QCOMPARE(resets.count(), 1);
        fx.CheckShown(4);
        QCOMPARE(fx.Row(1), (QStringList{"2", "Smith", QStringLiteral("2,00").rightJustified(15)}));
        QVERIFY(fx.Grid.Marks->GetMarkRecordAt(0));
        QVERIFY(fx.Grid.Marks->GetMarkRecordAt(1));
        QVERIFY(!fx.Grid.Marks->GetMarkRecordAt(2));
        QCOMPARE(fx.Grid.Marks->SumsText(), QStringLiteral("Цена: 3,50"));

        // A search reopens the query with its condition: one reset, the same columns.
        resets.clear();
        QVERIFY(fx.Grid.InsertLikeSQL(QStringLiteral("NAME"), QStringLiteral("NAME"), 1, 0, QStringLiteral("smi")));
        QCOMPARE(resets.count(), 1);
        fx.CheckShown(1);
        QCOMPARE(fx.Row(0), (QStringList{"2", "Smith", QStringLiteral("2,00").rightJustified(15)}));
        QVERIFY(fx.Grid.InsertLikeSQL(QStringLiteral("NAME"), QStringLiteral("NAME"), 1, 0, QString()));
        fx.CheckShown(4);

        // A cursor move after the reopen reaches the view again.
        fx.Source.DataSet()->Last();
        QCOMPARE(fx.Grid.DBGrid->currentIndex().row(), 3);
    }

    void failedReopenReleasesTheGrid()
    {
        TWindowFixture fx;
        QVERIFY(fx.Source.Prepare(QString()));
        fx.CheckShown(4);
        fx.Source.SQL().SetText(QStringLiteral("SELECT NO_SUCH_COLUMN FROM ORDERS"));
        QVERIFY_THROWS_EXCEPTION(std::exception, fx.Source.Prepare(QString()));
        QVERIFY(!fx.Source.Updating());
        QCOMPARE(fx.Model()->columnCount(), 0);
        fx.Source.SQL().SetText(QStringLiteral("SELECT ID, NAME, QTY, PRICE FROM ORDERS ORDER BY ID"));
        QVERIFY(fx.Source.Prepare(QString()));
        fx.CheckShown(4);
    }
};

QTEST_MAIN(TstKvWindowMetaSource)
#include "tst_kvwindowmetasource.moc"
