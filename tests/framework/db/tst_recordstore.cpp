// The record store's strings: fetched UTF-8 decoded as Qt decodes it, and texts handed out for
// display staying intact whatever later happens to the cells and the store.
#include "framework/db/ClientDataSet.h"
#include "framework/db/RecordStore.h"
#include "Growth.h"

#include <QTest>
#include <memory>

namespace {

TFieldDefs OneString()
{
    TFieldDefs defs;
    defs.Add(QStringLiteral("S"), ftString, 200);
    return defs;
}

TRecordId AppendUtf8(TRecordStore& store, const QByteArray& utf8)
{
    const TRecordId id = store.BeginRow();
    store.SetUtf8(id, 0, utf8.constData(), size_t(utf8.size()));
    store.EndRow(id);
    return id;
}

QString Cyrillic(int i) { return QStringLiteral("Запись №%1 — проверка").arg(i); }

} // namespace

class TestRecordStore : public QObject {
    Q_OBJECT
private slots:
    void fetchedTextReadsAsQtDecodesIt_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ascii") << QByteArray("plain text 123");
        QTest::newRow("latin-1") << QStringLiteral("café déjà").toUtf8();
        QTest::newRow("cyrillic") << QStringLiteral("Строка номер 42").toUtf8();
        QTest::newRow("ascii then cyrillic") << QStringLiteral("ID-7: примечание").toUtf8();
        QTest::newRow("outside the BMP") << QStringLiteral("нота \U0001D11E и €").toUtf8();
        QTest::newRow("longer than the stack buffer") << QString(300, QChar(0x0416)).toUtf8();
        QTest::newRow("long latin-1") << QString(400, QChar(0xE9)).toUtf8();
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFtext");
        QTest::newRow("lone continuation byte") << QByteArray("ab\x80" "cd");
        QTest::newRow("cut sequence at the end") << QByteArray("\xD0\x9F\xD1");
        QTest::newRow("overlong form") << QByteArray("\xC0\xAF");
        QTest::newRow("surrogate in UTF-8") << QByteArray("\xED\xA0\x80");
    }
    void fetchedTextReadsAsQtDecodesIt()
    {
        QFETCH(QByteArray, utf8);
        TRecordStore store(OneString());
        const TRecordId id = AppendUtf8(store, utf8);
        const QString expected = QString::fromUtf8(utf8);
        QCOMPARE(store.StringValue(id, 0), expected);
        QCOMPARE(store.Value(id, 0).toString(), expected);
        // A text handed out ends with a zero, as every QString does.
        const QString text = store.StringValue(id, 0);
        QCOMPARE(text.utf16()[text.size()], ushort(0));
    }

    void displayTextsOutliveEditsDeletesAndTheStore()
    {
        auto store = std::make_unique<TRecordStore>(OneString());
        std::vector<TRecordId> ids;
        for (int i = 0; i < 3; ++i)
            ids.push_back(AppendUtf8(*store, Cyrillic(i).toUtf8()));
        QString first = store->StringValue(ids[0], 0);
        const QString second = store->StringValue(ids[1], 0);
        const QString third = store->StringValue(ids[2], 0);

        store->Update(ids[0], {QStringLiteral("изменено")});
        store->Remove(ids[1]);
        QCOMPARE(store->StringValue(ids[0], 0), QStringLiteral("изменено"));
        QCOMPARE(first, Cyrillic(0));
        QCOMPARE(second, Cyrillic(1));

        // Changing a handed-out text changes neither the store nor its neighbours.
        QString edited = third;
        edited.append(QStringLiteral(" (правка)"));
        QCOMPARE(store->StringValue(ids[2], 0), Cyrillic(2));
        QCOMPARE(third, Cyrillic(2));

        store.reset();
        QCOMPARE(first, Cyrillic(0));
        QCOMPARE(second, Cyrillic(1));
        // The last holders of the memory may grow their texts in place: the others stay.
        first.append(QStringLiteral("++++++++++++++++++++++++++++++++"));
        QCOMPARE(first, Cyrillic(0) + QStringLiteral("++++++++++++++++++++++++++++++++"));
        QCOMPARE(second, Cyrillic(1));
        QCOMPARE(third, Cyrillic(2));
    }

    void displayTextsOutliveCompaction()
    {
        TRecordStore store(OneString());
        const TRecordId id = AppendUtf8(store, Cyrillic(0).toUtf8());
        const QString before = store.StringValue(id, 0);
        // Enough rewrites of one cell to make the store move its strings to new memory.
        const QString big(200, QChar(0x0436));
        for (int i = 0; i < 30000; ++i)
            store.Update(id, {big + QString::number(i % 10)});
        QVERIFY(store.MemoryUsage() < size_t(8) << 20);
        QCOMPARE(before, Cyrillic(0));
        QCOMPARE(store.StringValue(id, 0), big + QString::number(29999 % 10));
    }

    void gridTextsThroughTheChangeLog()
    {
        // Texts of rows other than the current one come from the store; an undo brings the old
        // ones back, and a text read before the change keeps what it showed.
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        ds.FieldDefs().Add(QStringLiteral("NAME"), ftString, 60);
        ds.CreateDataSet();
        for (int i = 0; i < 4; ++i)
            ds.AppendRecord({i, Cyrillic(i)});
        ds.MergeChangeLog();
        ds.First();
        TField* name = ds.FieldByName(QStringLiteral("NAME"));
        const QString shown = ds.RecordDisplayText(2, name);
        QCOMPARE(shown, Cyrillic(2));

        ds.MoveBy(2);
        ds.Edit();
        name->SetAsString(QStringLiteral("новое имя"));
        ds.Cancel();
        ds.First();
        QCOMPARE(ds.RecordDisplayText(2, name), Cyrillic(2));

        ds.MoveBy(2);
        ds.Edit();
        name->SetAsString(QStringLiteral("новое имя"));
        ds.Post();
        ds.MoveBy(1);
        ds.Delete();
        ds.First();
        QCOMPARE(ds.RecordDisplayText(2, name), QStringLiteral("новое имя"));
        QCOMPARE(ds.RecordCount(), 3);
        QCOMPARE(shown, Cyrillic(2));

        ds.CancelUpdates();
        ds.First();
        QCOMPARE(ds.RecordCount(), 4);
        for (int row = 1; row < 4; ++row)
            QCOMPARE(ds.RecordDisplayText(row, name), Cyrillic(row));
        QCOMPARE(shown, Cyrillic(2));
    }
    // A data set may have a great many fields and a single row (a values file's wide first line):
    // each column of such a store costs a few hundred bytes, not a chunk of cells for hundreds of
    // rows (it once took some 7 KB).
    void wideStoreCostsLittlePerColumn_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("string") << int(ftString);
        QTest::newRow("integer") << int(ftInteger);
        QTest::newRow("float") << int(ftFloat);
        QTest::newRow("date and time") << int(ftDateTime);
    }
    void wideStoreCostsLittlePerColumn()
    {
        QFETCH(int, type);
        constexpr int columns = 2000;
        TFieldDefs defs;
        for (int i = 0; i < columns; ++i)
            defs.Add(QStringLiteral("F%1").arg(i), TFieldType(type), 20);
        const qint64 bytes = KvBytesOf([&] {
            TRecordStore store(defs);
            store.Append(TRecordValues(columns));
            QCOMPARE(store.Count(), 1);
        });
        if (bytes < 0)
            QSKIP("allocations are not counted in this build");
        QVERIFY2(bytes < qint64(columns) * 1024, qPrintable(QStringLiteral("%1 bytes a column").arg(bytes / columns)));
    }

    // Cells and their Null marks stay apart across the store's chunk bounds as rows grow from one.
    void cellsAcrossChunkBounds()
    {
        TFieldDefs defs;
        defs.Add(QStringLiteral("S"), ftString, 20);
        defs.Add(QStringLiteral("I"), ftInteger);
        defs.Add(QStringLiteral("F"), ftFloat);
        TRecordStore store(defs);
        constexpr int rows = 300;
        for (int i = 0; i < rows; ++i) {
            if (i % 3 == 0)
                store.Append({QVariant(), QVariant(), QVariant()});
            else
                store.Append({QStringLiteral("s%1").arg(i), i, i / 2.0});
        }
        for (int i = 0; i < rows; ++i) {
            const TRecordId id = store.Order()[size_t(i)];
            for (int col = 0; col < 3; ++col)
                QCOMPARE(store.IsNull(id, col), i % 3 == 0);
            if (i % 3 != 0) {
                QCOMPARE(store.StringValue(id, 0), QStringLiteral("s%1").arg(i));
                QCOMPARE(store.IntValue(id, 1), qint64(i));
                QCOMPARE(store.FloatValue(id, 2), i / 2.0);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
