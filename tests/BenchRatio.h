#pragma once
// A benchmark case measured against its anchor side by side. The case and the anchor run alternately
// in every round (which goes first alternates too), so both meet the same load of a shared machine;
// the case's time per round is the benchmark's time, and the median of the rounds' ratios
// (case time / anchor time) is its counter "ratio", also printed in the summary at the end of the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

inline double KvMedian(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Records a ratio measured by other means (memory held against raw bytes, say).
inline void KvRecordRatio(benchmark::State& state, const std::string& anchor, double ratio, double aim)
{
    state.counters["ratio"] = ratio;
    state.counters["aim"] = aim;
    state.SetLabel("vs " + anchor);
}

// Runs `subject` and `anchor` once each per iteration of `state`, which should use manual time
// (`->UseManualTime()`); each returns its cost in seconds, or a negative number after
// state.SkipWithError to stop.
template <class Subject, class Anchor>
void KvSideBySideCost(benchmark::State& state, const std::string& anchorName, double aim, Subject&& subject,
                      Anchor&& anchor)
{
    std::vector<double> ratios;
    bool subjectFirst = false;
    for (auto _ : state) {
        double s = 0, a = 0;
        subjectFirst = !subjectFirst;
        if (subjectFirst) {
            s = subject();
            a = s < 0 ? -1 : anchor();
        } else {
            a = anchor();
            s = a < 0 ? -1 : subject();
        }
        if (s < 0 || a < 0)
            return;
        state.SetIterationTime(s);
        if (a > 0)
            ratios.push_back(s / a);
    }
    KvRecordRatio(state, anchorName, KvMedian(ratios), aim);
}

// The same with wall-clock time: each callable returns false after state.SkipWithError to stop.
template <class Subject, class Anchor>
void KvSideBySide(benchmark::State& state, const std::string& anchorName, double aim, Subject&& subject, Anchor&& anchor)
{
    const auto timed = [](auto& f) {
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        return f() ? std::chrono::duration<double>(Clock::now() - t0).count() : -1.0;
    };
    KvSideBySideCost(
        state, anchorName, aim, [&] { return timed(subject); }, [&] { return timed(anchor); });
}

// The console table, then every ratio again with its anchor and aim.
class TKvRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            auto ratio = r.counters.find("ratio");
            auto aim = r.counters.find("aim");
            if (ratio != r.counters.end() && aim != r.counters.end())
                FRatios.push_back({r.benchmark_name(), r.report_label, ratio->second.value, aim->second.value});
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (FRatios.empty())
            return;
        std::printf("\nRatios against their anchors (median of alternating rounds):\n");
        for (const Row& r : FRatios)
            std::printf("  %-46s %7.2f  %s (aim <= %.2f)%s\n", r.Name.c_str(), r.Ratio, r.Anchor.c_str(), r.Aim,
                        r.Ratio <= r.Aim ? "" : "  ABOVE AIM");
        std::fflush(stdout);
    }

private:
    struct Row {
        std::string Name, Anchor;
        double Ratio, Aim;
    };
    std::vector<Row> FRatios;
};

// Runs the registered benchmarks with the ratio summary; benchmark programs call it from main.
inline void KvRunBenchmarks(int* argc, char** argv)
{
    benchmark::Initialize(argc, argv);
    TKvRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
