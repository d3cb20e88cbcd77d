#include "cube/WavUtils.h"

#include <cmath>
#include <complex>
#include <vector>

namespace {

using cplx = std::complex<long double>;

constexpr long double kSqrt2 = 1.4142135623730950488L;

// The roots of a real polynomial (coefficients from the constant term up) by Durand-Kerner.
std::vector<cplx> PolyRoots(const std::vector<long double>& c)
{
    const int n = int(c.size()) - 1;
    std::vector<cplx> roots;
    if (n < 1)
        return roots;
    std::vector<cplx> a(c.size());
    for (size_t i = 0; i < c.size(); ++i)
        a[i] = c[i] / c.back();
    roots.resize(size_t(n));
    const cplx seed(0.4L, 0.9L);
    cplx p(1);
    for (int i = 0; i < n; ++i) {
        roots[size_t(i)] = p;
        p *= seed;
    }
    for (int iter = 0; iter < 2000; ++iter) {
        long double change = 0;
        for (int i = 0; i < n; ++i) {
            cplx x = roots[size_t(i)];
            cplx num(1);
            for (int k = n - 1; k >= 0; --k)
                num = num * x + a[size_t(k)];
            cplx den(1);
            for (int j = 0; j < n; ++j)
                if (j != i)
                    den *= x - roots[size_t(j)];
            const cplx step = num / den;
            roots[size_t(i)] = x - step;
            change = std::max(change, std::abs(step));
        }
        if (change < 1e-18L)
            break;
    }
    return roots;
}

long double Binomial(int n, int k)
{
    long double r = 1;
    for (int i = 1; i <= k; ++i)
        r = r * (n - k + i) / i;
    return r;
}

// The extremal-phase Daubechies scaling filter with k vanishing moments, summing to 1: the
// factor (z + 1)^k times the roots inside the unit circle of the half-band polynomial.
QVector<double> ComputeStoredFilter(int k)
{
    std::vector<long double> p;
    for (int j = 0; j < k; ++j)
        p.push_back(Binomial(k - 1 + j, j));
    std::vector<cplx> poly{cplx(1)}; // coefficients from the highest power down
    auto multiply = [&poly](cplx root) { // poly * (z - root)
        std::vector<cplx> r(poly.size() + 1, cplx(0));
        for (size_t i = 0; i < poly.size(); ++i) {
            r[i] += poly[i];
            r[i + 1] -= poly[i] * root;
        }
        poly = r;
    };
    for (const cplx& y : PolyRoots(p)) {
        // z + 1/z = 2 - 4y: of the two roots the one inside the unit circle.
        const cplx b = cplx(2) - cplx(4) * y;
        const cplx d = std::sqrt(b * b - cplx(4));
        cplx z = (b - d) / cplx(2);
        if (std::abs(z) > 1)
            z = (b + d) / cplx(2);
        multiply(z);
    }
    for (int i = 0; i < k; ++i)
        multiply(cplx(-1));
    long double sum = 0;
    for (const cplx& c : poly)
        sum += c.real();
    QVector<double> result;
    for (const cplx& c : poly)
        result << std::round(double(c.real() / sum) * 1e14) / 1e14;
    return result;
}

struct TFilters {
    QVector<QVector<double>> Stored;
    QVector<TVectorExtended> Working;
    TFilters()
    {
        Stored.resize(11);
        Working.resize(11);
        for (int k = 1; k <= 10; ++k) {
            Stored[k] = ComputeStoredFilter(k);
            for (double v : Stored[k])
                Working[k] << (long double)v * kSqrt2;
        }
    }
};

const TFilters& Filters()
{
    static const TFilters filters;
    return filters;
}

} // namespace

const TVectorExtended& WaveletFilter(int Order)
{
    static const TVectorExtended none;
    return Order >= 1 && Order <= 10 ? Filters().Working[Order] : none;
}

QVector<double> WaveletStoredFilter(int Order)
{
    return Order >= 1 && Order <= 10 ? Filters().Stored[Order] : QVector<double>();
}

TWaveletResult DWT(const TVectorExtended& Signal, const TVectorExtended& Filter, TVectorExtended& Approx,
                   TVectorExtended& Details)
{
    const int K = int(Signal.size());
    const int L = int(Filter.size());
    const int N = K % 2 ? K + 1 : K;
    if (N < L || L < 2)
        return wavErrorSignalTooShort;
    TVectorExtended x(N + L - 2, 0);
    for (int i = 0; i < K; ++i)
        x[i] = Signal[i];
    if (K % 2)
        x[K] = (Signal[K - 1] + Signal[0]) / 2;
    for (int i = 0; i < L - 2; ++i)
        x[N + i] = Signal[i % K];
    Approx = TVectorExtended(N / 2, 0);
    Details = TVectorExtended(N / 2, 0);
    const TVectorExtended& h = Filter;
    for (int I = 0; I < N / 2; ++I) {
        long double a = 0;
        long double d = 0;
        for (int J = 0; J < L / 2; ++J) {
            a += x[2 * I + 2 * J] * h[2 * J] + x[2 * I + 2 * J + 1] * h[2 * J + 1];
            d += x[2 * I + 2 * J] * h[L - 1 - 2 * J] - x[2 * I + 2 * J + 1] * h[L - 2 - 2 * J];
        }
        Approx[I] = a;
        Details[I] = d;
    }
    return wavSuccess;
}

TVectorExtended IDWT(const TVectorExtended& Filter, const TVectorExtended& Approx, const TVectorExtended& Details,
                     bool OddLength)
{
    const int L = int(Filter.size());
    const int K = L / 2 - 1;
    const int Na = int(Approx.size());
    const int Nd = int(Details.size());
    const int N = std::max(Na, Nd);
    TVectorExtended result;
    if (L < 2 || N == 0)
        return result;
    auto extend = [&](const TVectorExtended& v) {
        TVectorExtended b(N + K, 0);
        for (int i = 0; i < v.size(); ++i)
            b[K + i] = v[i];
        for (int i = 0; i < K; ++i)
            b[i] = b[N + i];
        return b;
    };
    const TVectorExtended a = extend(Approx);
    const TVectorExtended d = extend(Details);
    const TVectorExtended& h = Filter;
    result.resize(2 * N);
    for (int I = 0; I < N; ++I) {
        long double even = 0;
        long double odd = 0;
        for (int J = 0; J <= K; ++J) {
            even += a[I + J] * h[L - 2 - 2 * J] + d[I + J] * h[2 * J + 1];
            odd += a[I + J] * h[L - 1 - 2 * J] - d[I + J] * h[2 * J];
        }
        result[2 * I] = even;
        result[2 * I + 1] = odd;
    }
    if (OddLength)
        result.removeLast();
    return result;
}

TWaveletResult Decompose(const TVectorExtended& Signal, int Order, int Level, TDecomposition& Decomp)
{
    if (Order < 1 || Order > 10)
        return wavErrorWrongOrder;
    if (Level <= 0)
        return wavErrorWrongLevel;
    const TVectorExtended& filter = WaveletFilter(Order);
    Decomp.WaveletOrder = int(filter.size()) / 2;
    Decomp.SignalLength = int(Signal.size());
    Decomp.Approx = Signal;
    Decomp.Details = QVector<TVectorExtended>(Level);
    for (int i = 0; i < Level; ++i) {
        TVectorExtended approx;
        const TWaveletResult r = DWT(Decomp.Approx, filter, approx, Decomp.Details[i]);
        if (r != wavSuccess)
            return r;
        Decomp.Approx = approx;
    }
    return wavSuccess;
}

TWaveletResult Reconstruct(const TDecomposition& Decomp, TVectorExtended& SynthSig)
{
    if (Decomp.WaveletOrder < 1 || Decomp.WaveletOrder > 10)
        return wavErrorWrongOrder;
    const TVectorExtended& filter = WaveletFilter(Decomp.WaveletOrder);
    SynthSig = Decomp.Approx;
    for (int i = int(Decomp.Details.size()) - 1; i >= 0; --i) {
        const bool odd = i > 0 ? Decomp.Details[i - 1].size() % 2 != 0 : Decomp.SignalLength % 2 != 0;
        SynthSig = IDWT(filter, SynthSig, Decomp.Details[i], odd);
    }
    return SynthSig.size() == Decomp.SignalLength ? wavSuccess : wavErrorWrongLength;
}

TWaveletResult Denoise(TDecomposition& Decomp, TVectorExtended& SynthSig)
{
    for (TVectorExtended& d : Decomp.Details)
        d.fill(0);
    return Reconstruct(Decomp, SynthSig);
}

TWaveletResult Denoise(const TVectorExtended& Signal, int Order, int Level, TVectorExtended& SynthSig)
{
    TDecomposition decomp;
    const TWaveletResult r = Decompose(Signal, Order, Level, decomp);
    if (r != wavSuccess)
        return r;
    return Denoise(decomp, SynthSig);
}
