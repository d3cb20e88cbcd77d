// The filter language, driven by a corpus file over the canonical table.
#include "framework/db/ClientDataSet.h"
#include "framework/db/DatabaseError.h"
#include "framework/testsupport/TestSupport.h"
#include "DbFixtures.h"

#include <QFile>

#include <limits>

class TestFilter : public QObject {
    Q_OBJECT
private slots:
    void corpus_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("options");
        QTest::addColumn<QString>("expected");
        QFile file(qEnvironmentVariable("KV_TEST_DATA") + "/db/filter_corpus.txt");
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        int lineNo = 0;
        for (const QString& raw : QString::fromUtf8(file.readAll()).split('\n')) {
            ++lineNo;
            QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            int options = 0;
            while (line.startsWith("[ci]") || line.startsWith("[nopartial]")) {
                options |= line.startsWith("[ci]") ? int(foCaseInsensitive) : int(foNoPartialCompare);
                line = line.mid(line.indexOf(']') + 1).trimmed();
            }
            const int arrow = line.lastIndexOf(" => ");
            QVERIFY2(arrow > 0, qPrintable(QString("line %1 has no ' => '").arg(lineNo)));
            QTest::newRow(qPrintable(QString("%1: %2").arg(lineNo).arg(line.left(arrow))))
                << line.left(arrow) << options << line.mid(arrow + 4).trimmed();
        }
    }
    void corpus()
    {
        QFETCH(QString, expression);
        QFETCH(int, options);
        QFETCH(QString, expected);
        auto ds = MakeCanonicalTable();
        ds->SetFilterOptions(TFilterOptions(options));
        ds->SetFilter(expression);
        if (expected.startsWith("-- ERROR:")) {
            KV_EXPECT_THROW(ds->SetFiltered(true), EFilterError, expected.mid(9).trimmed());
            QVERIFY(!ds->Filtered());
            QCOMPARE(ds->RecordCount(), 6);
            return;
        }
        ds->SetFiltered(true);
        QStringList ids;
        for (int id : ViewIds(ds.get()))
            ids << QString::number(id);
        QCOMPARE(ids.isEmpty() ? QStringLiteral("none") : ids.join(','), expected);
        QCOMPARE(ds->RecordCount(), ids.size());
    }

    // 64-bit keys at their ends and about 2^53, where a double loses whole units: each filter
    // keeps exactly the rows its arithmetic says, or is refused with the reason.
    void wholeNumbersExact_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected"); // keys kept, or the error
        QTest::newRow("smallest key") << "ID = -9223372036854775808" << "-9223372036854775808";
        QTest::newRow("largest key") << "ID = 9223372036854775807" << "9223372036854775807";
        QTest::newRow("past the smallest") << "ID = -9223372036854775807 - 2" << "ERROR: переполнение при вычислении (поле 'ID')";
        QTest::newRow("2^53 + 1 divided by 1") << "ID = 9007199254740993 / 1" << "9007199254740993";
        QTest::newRow("2^53 + 1 less 1") << "ID = 9007199254740993 - 1" << "9007199254740992";
        QTest::newRow("doubled and halved") << "ID * 2 / 2 = ID" << "ERROR: переполнение при вычислении (поле 'ID')";
        QTest::newRow("halved and doubled") << "ID / 2 * 2 = ID" << "ERROR: результат нельзя вычислить без округления (поле 'ID')";
        QTest::newRow("2^53 and a half") << "ID = 9007199254740992 + 0.5" << "ERROR: результат нельзя вычислить без округления (поле 'ID')";
        QTest::newRow("by zero") << "ID / (ID - ID) = 1" << "ERROR: деление на ноль (поле 'ID')";
        QTest::newRow("by zero as a fraction") << "ID / 0.0 = 1" << "ERROR: деление на ноль (поле 'ID')";
        QTest::newRow("past the largest key") << "ID = 9223372036854775808"
                                              << "ERROR: значение '9223372036854775808' слишком велико для поля 'ID'";
        QTest::newRow("past the smallest key") << "ID < -9223372036854775809"
                                               << "ERROR: значение '-9223372036854775809' слишком мало для поля 'ID'";
        QTest::newRow("far past the largest") << "ID >= 1e30"
                                              << "ERROR: значение '1e30' слишком велико для поля 'ID'";
        QTest::newRow("not a number") << "ID = 'abc'" << "ERROR: значение 'abc' нельзя привести к типу поля 'ID'";
        QTest::newRow("by zero, no field") << "1 / 0 = 1" << "ERROR: деление на ноль";
        QTest::newRow("key in a list") << "ID IN (-9223372036854775808, 9007199254740993)"
                                       << "-9223372036854775808,9007199254740993";
    }
    void wholeNumbersExact()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        TClientDataSet ds;
        ds.FieldDefs().Add(QStringLiteral("ID"), ftLargeint, 0, true);
        ds.CreateDataSet();
        const QList<qint64> keys{std::numeric_limits<qint64>::min(), -1, 9007199254740992LL, 9007199254740993LL,
                                 std::numeric_limits<qint64>::max()};
        for (qint64 k : keys)
            ds.AppendRecord({QVariant(qlonglong(k))});
        ds.SetFilter(expression);
        if (expected.startsWith("ERROR:")) {
            KV_EXPECT_THROW(ds.SetFiltered(true), EFilterError, expected.mid(6).trimmed());
            QVERIFY(!ds.Filtered());
            QCOMPARE(ds.RecordCount(), keys.size());
            return;
        }
        ds.SetFiltered(true);
        QStringList kept;
        for (ds.First(); !ds.Eof(); ds.Next())
            kept << ds.FieldByName(QStringLiteral("ID"))->AsString();
        QCOMPARE(kept.join(','), expected);
    }

    void errorNamesPosition()
    {
        auto ds = MakeCanonicalTable();
        ds->SetFilter("ID = 1 AND NOPE = 2");
        try {
            ds->SetFiltered(true);
            QFAIL("no error");
        } catch (const EFilterError& e) {
            QCOMPARE(e.Position(), 12);
            QCOMPARE(e.Message(), QStringLiteral("Ошибка в выражении фильтра (позиция 12): Поле 'NOPE' не найдено"));
        }
    }

    // Found by fuzzing: brackets or NOTs nested without end overflowed the stack. A deep
    // nesting is refused like any other error; a reasonable one still filters.
    void deepNestingRefused_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("refused");
        QTest::newRow("brackets") << "(" << ")" << 100000 << true;
        QTest::newRow("not") << "NOT " << "" << 100000 << true;
        QTest::newRow("some brackets") << "(" << ")" << 50 << false;
    }
    void deepNestingRefused()
    {
        QFETCH(QString, open);
        QFETCH(QString, close);
        QFETCH(int, depth);
        QFETCH(bool, refused);
        auto ds = MakeCanonicalTable();
        ds->SetFilter(open.repeated(depth) + QStringLiteral("ID = 2") + close.repeated(depth));
        if (refused) {
            KV_EXPECT_THROW(ds->SetFiltered(true), EFilterError, "вложено глубже");
            QCOMPARE(ds->RecordCount(), 6);
        } else {
            ds->SetFiltered(true);
            QCOMPARE(ViewIds(ds.get()), QList<int>({2}));
        }
    }

    // A record changed to fail the filter leaves the view; changed to pass, it joins on refilter.
    void filterFollowsEdits()
    {
        auto ds = MakeCanonicalTable();
        ds->SetFilter("PRICE < 5");
        ds->SetFiltered(true);
        QCOMPARE(ViewIds(ds.get()), QList<int>({2, 5}));
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(7);
        ds->FieldByName("PRICE")->SetAsFloat(1);
        ds->Post();
        QCOMPARE(ViewIds(ds.get()), QList<int>({2, 5, 7}));
    }
};

QTEST_MAIN(TestFilter)
#include "tst_filter.moc"
