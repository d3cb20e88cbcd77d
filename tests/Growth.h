#pragma once
// Growth checks: how the cost of a piece of work grows from size n to size 2n, measured in one run
// so that the machine's load counts the same for both. Linear work doubles; work that copies or
// walks what came before for each new piece quadruples.
//
// - Allocated bytes (KvAllocatedBytes, tests/AllocationCount.cpp linked into the test): exact and
//   independent of the machine, for work whose waste is copying.
// - Processor time of the test's thread, the least of several runs of each size in turn: for work
//   that allocates nothing per step. It is the only measure of time tests use, and compares two
//   sizes, never a figure against a limit.
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>

// Bytes this thread has asked of malloc, calloc and realloc since it started; -1 where they are
// not counted (the sanitizers' builds keep their own allocator).
qint64 KvAllocatedBytes();

// The bytes that AWork allocates, or -1 where they are not counted.
inline qint64 KvBytesOf(const std::function<void()>& AWork)
{
    const qint64 before = KvAllocatedBytes();
    if (before < 0)
        return -1;
    AWork();
    return KvAllocatedBytes() - before;
}

inline double KvThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The least processor time of ARuns runs of AWork(ASize) and of AWork(2 * ASize), run in turn;
// the ratio of the second to the first (about 2 for linear work, 4 for quadratic).
inline double KvCpuGrowth(const std::function<void(int)>& AWork, int ASize, int ARuns = 5)
{
    double one = std::numeric_limits<double>::max(), two = one;
    for (int i = 0; i < ARuns; ++i) {
        double t = KvThreadSeconds();
        AWork(ASize);
        one = std::min(one, KvThreadSeconds() - t);
        t = KvThreadSeconds();
        AWork(2 * ASize);
        two = std::min(two, KvThreadSeconds() - t);
    }
    return two / std::max(one, 1e-6);
}

inline QString KvGrowthText(double ARatio) { return QStringLiteral("size 2n costs %1 times size n").arg(ARatio, 0, 'f', 2); }

// The growth of the bytes AWork(n) allocates from ASize to 2 * ASize; where allocations are not
// counted, the growth of its processor time.
inline double KvAllocationGrowth(const std::function<void(int)>& AWork, int ASize)
{
    const qint64 one = KvBytesOf([&] { AWork(ASize); });
    if (one < 0)
        return KvCpuGrowth(AWork, ASize);
    const qint64 two = KvBytesOf([&] { AWork(2 * ASize); });
    return double(two) / double(std::max<qint64>(one, 1));
}
