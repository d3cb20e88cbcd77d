#pragma once
// The script's arithmetic on its numbers (80-bit long doubles) where the interpreter's general
// evaluation, its numeric shortcuts and its fast evaluators must agree: the 64-bit integer range
// that conversions and bit operations accept, the low 32 bits the bit operators work on, and the
// power operator with the fault it ends in.
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace KvScriptNumeric {

// 2^63: a number converts to a 64-bit integer while its integer part stays below this.
constexpr long double kInt64Bound = 9223372036854775808.0L;

inline bool FitsInt64(long double x) { return std::fabs(std::trunc(x)) < kInt64Bound; }

// The low 32 bits of x's integer part; x must fit (FitsInt64).
inline uint32_t Low32(long double x) { return uint32_t(uint64_t(int64_t(std::trunc(x)))); }

// How an operation on numbers failed.
enum class TFault { None, Invalid, Overflow, ZeroDivide };

// The fault of a result that is no finite number: NaN is an invalid operation, an infinity an
// overflow.
inline TFault FaultOf(long double x)
{
    return std::fabs(x) <= LDBL_MAX ? TFault::None : std::isnan(x) ? TFault::Invalid : TFault::Overflow;
}

// l ** r: an integer exponent by repeated squaring (exact where the factors are), any other by
// exp and log; AFault tells why there is no result (the value is then 0).
inline long double Power(long double l, long double r, TFault& AFault)
{
    AFault = TFault::None;
    if (r == 0)
        return 1;
    if (l == 0 && r > 0)
        return 0;
    if (r == std::trunc(r) && std::fabs(r) < 4611686018427387904.0L) {
        uint64_t n = uint64_t(int64_t(std::fabs(r)));
        long double result = 1, base = l;
        while (n) {
            if (n & 1) {
                result = result * base;
                if ((AFault = FaultOf(result)) != TFault::None)
                    return 0;
            }
            n >>= 1;
            if (n) {
                base = base * base;
                if ((AFault = FaultOf(base)) != TFault::None)
                    return 0;
            }
        }
        if (r < 0) {
            if (result == 0) {
                AFault = TFault::ZeroDivide;
                return 0;
            }
            result = 1 / result;
        }
        return (AFault = FaultOf(result)) == TFault::None ? result : 0;
    }
    if (l < 0) {
        AFault = TFault::Invalid;
        return 0;
    }
    const long double v = std::exp(r * std::log(l));
    return (AFault = FaultOf(v)) == TFault::None ? v : 0;
}

} // namespace KvScriptNumeric
