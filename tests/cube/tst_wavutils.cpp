// The wavelet unit behind the chart's trend line: the filter table, one-level transforms and their
// inverse, the multi-level decomposition with its failures, and the smoothing on known series.
#include "cube/WavUtils.h"

#include <QTest>
#include <cmath>

Q_DECLARE_METATYPE(TVectorExtended)
Q_DECLARE_METATYPE(TWaveletResult)

namespace {
TVectorExtended Vec(std::initializer_list<double> v)
{
    TVectorExtended r;
    for (double x : v)
        r << (long double)x;
    return r;
}
} // namespace

class TstWavUtils : public QObject {
    Q_OBJECT

private slots:
    void filterTable()
    {
        // Order 2 is the classic four-coefficient filter; every stored filter sums to 1 and every
        // working filter is orthonormal (its squares sum to 1) and sums to the square root of 2.
        const QVector<double> d2 = WaveletStoredFilter(2);
        const double s3 = std::sqrt(3.0);
        const double n = 4 * std::sqrt(2.0) * std::sqrt(2.0);
        const QVector<double> expected{(1 + s3) / n, (3 + s3) / n, (3 - s3) / n, (1 - s3) / n};
        QCOMPARE(d2.size(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::fabs(d2[i] - expected[i]) < 1e-13, qPrintable(QString::number(i)));
        QCOMPARE(WaveletStoredFilter(1), (QVector<double>{0.5, 0.5}));
        for (int k = 1; k <= 10; ++k) {
            const TVectorExtended& h = WaveletFilter(k);
            QCOMPARE(h.size(), 2 * k);
            long double sum = 0, squares = 0;
            for (long double v : h) {
                sum += v;
                squares += v * v;
            }
            QVERIFY2(std::fabs(double(sum) - std::sqrt(2.0)) < 1e-12, qPrintable(QString::number(k)));
            QVERIFY2(std::fabs(double(squares) - 1) < 1e-12, qPrintable(QString::number(k)));
            // Extremal phase: the first coefficient is the largest in size of the first and last.
            if (k > 1)
                QVERIFY(std::fabs(double(h.first())) > std::fabs(double(h.last())));
        }
        QVERIFY(WaveletFilter(0).isEmpty());
        QVERIFY(WaveletFilter(11).isEmpty());
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("length");
        QTest::newRow("haar even") << 1 << 8;
        QTest::newRow("haar odd") << 1 << 7;
        QTest::newRow("d2 even") << 2 << 10;
        QTest::newRow("d2 odd") << 2 << 9;
        QTest::newRow("d5") << 5 << 24;
        QTest::newRow("d10") << 10 << 41;
    }
    void roundTrip()
    {
        QFETCH(int, order);
        QFETCH(int, length);
        TVectorExtended signal;
        for (int i = 0; i < length; ++i)
            signal << (long double)std::sin(i * 0.7) * 10 + i;
        TVectorExtended a, d;
        QCOMPARE(DWT(signal, WaveletFilter(order), a, d), wavSuccess);
        // An odd signal is padded with the mean of its last and first values.
        const TVectorExtended back = IDWT(WaveletFilter(order), a, d, length % 2 != 0);
        QCOMPARE(back.size(), length);
        for (int i = 0; i < length; ++i)
            QVERIFY2(std::fabs(double(back[i] - signal[i])) < 1e-9, qPrintable(QString::number(i)));

        TDecomposition decomp;
        QCOMPARE(Decompose(signal, order, 1, decomp), wavSuccess);
        TVectorExtended synth;
        QCOMPARE(Reconstruct(decomp, synth), wavSuccess);
        QCOMPARE(synth.size(), length);
        for (int i = 0; i < length; ++i)
            QVERIFY(std::fabs(double(synth[i] - signal[i])) < 1e-9);
    }

    void denoise_data()
    {
        QTest::addColumn<TVectorExtended>("signal");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("level");
        QTest::addColumn<TWaveletResult>("result");
        QTest::addColumn<TVectorExtended>("expected"); // empty: only the status is checked
        QTest::newRow("haar pairs") << Vec({2, 4, 6, 8}) << 1 << 1 << wavSuccess << Vec({3, 3, 7, 7});
        QTest::newRow("haar odd") << Vec({1, 2, 3, 4, 5}) << 1 << 1 << wavSuccess << Vec({1.5, 1.5, 3.5, 3.5, 4});
        QTest::newRow("haar level 2") << Vec({2, 4, 6, 8}) << 1 << 2 << wavSuccess << Vec({5, 5, 5, 5});
        QTest::newRow("constant d3") << Vec({4, 4, 4, 4, 4, 4, 4, 4}) << 3 << 1 << wavSuccess
                                     << Vec({4, 4, 4, 4, 4, 4, 4, 4});
        QTest::newRow("d2 six level 1") << Vec({1, 2, 3, 4, 5, 6}) << 2 << 1 << wavSuccess << TVectorExtended();
        QTest::newRow("d2 six level 2") << Vec({1, 2, 3, 4, 5, 6}) << 2 << 2 << wavSuccess << TVectorExtended();
        QTest::newRow("d2 six level 3") << Vec({1, 2, 3, 4, 5, 6}) << 2 << 3 << wavErrorSignalTooShort
                                        << TVectorExtended();
        QTest::newRow("d2 three level 1") << Vec({1, 2, 3}) << 2 << 1 << wavSuccess << TVectorExtended();
        QTest::newRow("d2 four level 2") << Vec({1, 2, 3, 4}) << 2 << 2 << wavErrorSignalTooShort << TVectorExtended();
        QTest::newRow("d2 two values") << Vec({1, 2}) << 2 << 1 << wavErrorSignalTooShort << TVectorExtended();
        QTest::newRow("d2 one value") << Vec({1}) << 2 << 1 << wavErrorSignalTooShort << TVectorExtended();
        QTest::newRow("d3 four values") << Vec({1, 2, 3, 4}) << 3 << 1 << wavErrorSignalTooShort << TVectorExtended();
        QTest::newRow("order 0") << Vec({1, 2, 3, 4}) << 0 << 1 << wavErrorWrongOrder << TVectorExtended();
        QTest::newRow("order 11") << Vec({1, 2, 3, 4}) << 11 << 1 << wavErrorWrongOrder << TVectorExtended();
        QTest::newRow("level 0") << Vec({1, 2, 3, 4}) << 1 << 0 << wavErrorWrongLevel << TVectorExtended();
    }
    void denoise()
    {
        QFETCH(TVectorExtended, signal);
        QFETCH(int, order);
        QFETCH(int, level);
        QFETCH(TWaveletResult, result);
        QFETCH(TVectorExtended, expected);
        TVectorExtended synth = Vec({-1});
        QCOMPARE(Denoise(signal, order, level, synth), result);
        if (result != wavSuccess) {
            QCOMPARE(synth, Vec({-1})); // left alone on failure
            return;
        }
        QCOMPARE(synth.size(), signal.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(std::fabs(double(synth[i] - expected[i])) < 1e-9,
                     qPrintable(QStringLiteral("%1: %2").arg(i).arg(double(synth[i]))));
    }

    void denoiseKeepsTheMeanOfASmoothSeries()
    {
        // Smoothing keeps the level of the series: the sum of a periodic signal survives.
        TVectorExtended s;
        long double sum = 0;
        for (int i = 0; i < 16; ++i) {
            s << (long double)(10 + (i % 2 ? 1 : -1));
            sum += s.last();
        }
        TVectorExtended out;
        QCOMPARE(Denoise(s, 2, 2, out), wavSuccess);
        long double outSum = 0;
        for (long double v : out)
            outSum += v;
        QVERIFY(std::fabs(double(outSum - sum)) < 1e-9);
    }
};

QTEST_APPLESS_MAIN(TstWavUtils)
#include "tst_wavutils.moc"
