// The interpreter against Lua 5.4 on the same programs: a numeric loop of 10 million steps (in
// integers, and in fractions, where Lua too must work in floating point), recursive Fibonacci of
// 27, building and scanning a 100,000-element array; and the heap an array holds per element.
// Each program is timed twice: warm, in this process after it has run once, and as the first run
// of a fresh process (the program started again with --first-run), alternating with Lua in both.
// Prints the ratios (medians of alternating rounds).
#include "BenchRatio.h"
#include "script/KvScriptCalc.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <atomic>
#include <malloc.h>
#include <new>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Workload {
    const char* name;
    const char* script;
    const char* lua;
};

const Workload kWorkloads[] = {
    {"loop10M",
     "S := 0; FOR I := 1 TO 10000000 DO S := S + I * 2;",
     "local s = 0 for i = 1, 10000000 do s = s + i * 2 end result = s"},
    {"loop10M_fraction",
     "S := 0; FOR I := 1 TO 10000000 DO S := S + I * 0.5;",
     "local s = 0 for i = 1, 10000000 do s = s + i * 0.5 end result = s"},
    {"fib27",
     "FUNCTION Fib(N); BEGIN IF N < 2 THEN RESULT := N ELSE RESULT := Fib(N - 1) + Fib(N - 2) END; S := Fib(27);",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end result = fib(27)"},
    {"array100k",
     "FOR I := 0 TO 99999 DO A[I] := I * 2; S := 0; FOR I := 0 TO 99999 DO S := S + A[I];",
     "local a = {} for i = 0, 99999 do a[i] = i * 2 end local s = 0 for i = 0, 99999 do s = s + a[i] end result = s"},
};

// The peak of live heap bytes while a program runs: the interpreter allocates through operator
// new (replaced below), Lua through its allocator function (also counted).
std::atomic<size_t> gLive{0}, gPeak{0};

void countAlloc(void* p)
{
    if (!p)
        return;
    const size_t live = gLive += malloc_usable_size(p);
    size_t peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
}

void countFree(void* p)
{
    if (p)
        gLive -= malloc_usable_size(p);
}

void* luaAlloc(void*, void* ptr, size_t, size_t nsize)
{
    countFree(ptr);
    if (nsize == 0) {
        free(ptr);
        return nullptr;
    }
    void* p = realloc(ptr, nsize);
    countAlloc(p);
    return p;
}

template <class F>
double peakHeapOf(F&& f)
{
    const size_t before = gLive.load();
    gPeak = before;
    f();
    return double(gPeak.load() - before);
}

double runScript(const Workload& w)
{
    TKvScriptCalc c;
    if (!c.Execute(std::string(w.script)))
        throw std::runtime_error(c.ErrMsg);
    TVar v;
    c.VarByName("S", v);
    return double(v.Num);
}

double runLua(const Workload& w)
{
    lua_State* L = lua_newstate(luaAlloc, nullptr);
    luaL_openlibs(L);
    if (luaL_dostring(L, w.lua) != LUA_OK)
        throw std::runtime_error(lua_tostring(L, -1));
    lua_getglobal(L, "result");
    double r = lua_tonumber(L, -1);
    lua_close(L);
    return r;
}

// Each workload against Lua, alternating, in this process after a first run of each (the premise
// check in main).
void BM_ScriptAgainstLua(benchmark::State& state, const Workload* w)
{
    KvSideBySide(
        state, std::string("Lua 5.4, ") + w->name + ", warm", 1.5,
        [w] {
            benchmark::DoNotOptimize(runScript(*w));
            return true;
        },
        [w] {
            benchmark::DoNotOptimize(runLua(*w));
            return true;
        });
}

constexpr int kWorkloadCount = int(sizeof(kWorkloads) / sizeof(kWorkloads[0]));

// The first run of a fresh process: this program started again with "--first-run=N:script" or
// "--first-run=N:lua" prints the seconds of that one run; -1 on a failure.
double FirstRunInChild(benchmark::State& state, int index, const char* engine)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) {
        state.SkipWithError("cannot find the program's own file");
        return -1;
    }
    self[n] = 0;
    const std::string command = std::string("'") + self + "' --first-run=" + std::to_string(index) + ":" + engine;
    FILE* p = popen(command.c_str(), "r");
    double seconds = -1;
    if (!p || std::fscanf(p, "%lf", &seconds) != 1)
        seconds = -1;
    if (p && pclose(p) != 0)
        seconds = -1;
    if (seconds < 0)
        state.SkipWithError((std::string("the first run in a fresh process failed: ") + command).c_str());
    return seconds;
}

void BM_FirstRunAgainstLua(benchmark::State& state, const Workload* w)
{
    const int index = int(w - kWorkloads);
    KvSideBySideCost(
        state, std::string("Lua 5.4, ") + w->name + ", first run of a process", 2.0,
        [&] { return FirstRunInChild(state, index, "script"); }, [&] { return FirstRunInChild(state, index, "lua"); });
}

// The peak heap of building and scanning a 100,000-element array, per element, against Lua's table of the same values.
double gArrayPeak[2]; // the interpreter's and Lua's, measured first thing in main

void BM_ArrayMemoryAgainstLua(benchmark::State& state, const Workload* w)
{
    const double script = gArrayPeak[0], lua = gArrayPeak[1];
    for (auto _ : state) {
    }
    state.counters["bytes_per_element"] = script / 100000;
    state.counters["lua_bytes_per_element"] = lua / 100000;
    KvRecordRatio(state, "Lua 5.4 heap per array element", lua > 0 ? script / lua : 0, 2.0);
}

} // namespace

void* operator new(size_t size)
{
    void* p = malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    countAlloc(p);
    return p;
}

void operator delete(void* p) noexcept
{
    countFree(p);
    free(p);
}

void operator delete(void* p, size_t) noexcept
{
    operator delete(p);
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strncmp(argv[1], "--first-run=", 12) == 0) {
        const int index = std::atoi(argv[1] + 12);
        const char* engine = std::strchr(argv[1], ':');
        if (index < 0 || index >= kWorkloadCount || !engine)
            return 2;
        const auto t0 = std::chrono::steady_clock::now();
        const double result = std::strcmp(engine + 1, "lua") == 0 ? runLua(kWorkloads[index]) : runScript(kWorkloads[index]);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(result);
        std::printf("%.9f\n", seconds);
        return 0;
    }
    // Before anything else runs: the interpreter keeps freed element blocks in a pool of the
    // thread, which later runs reuse.
    gArrayPeak[0] = peakHeapOf([] { runScript(kWorkloads[3]); });
    gArrayPeak[1] = peakHeapOf([] { runLua(kWorkloads[3]); });
    for (const Workload& w : kWorkloads) {
        if (runScript(w) != runLua(w)) {
            std::fprintf(stderr, "%s: the interpreter and Lua disagree\n", w.name);
            return 1;
        }
    }
    for (const Workload& w : kWorkloads)
        benchmark::RegisterBenchmark((std::string("script_vs_lua/") + w.name).c_str(), BM_ScriptAgainstLua, &w)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(7);
    for (const Workload& w : kWorkloads)
        benchmark::RegisterBenchmark((std::string("script_vs_lua_first_run/") + w.name).c_str(), BM_FirstRunAgainstLua, &w)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(7);
    benchmark::RegisterBenchmark("array_memory_vs_lua", BM_ArrayMemoryAgainstLua, &kWorkloads[3])->Iterations(1);
    KvRunBenchmarks(&argc, argv);
    return 0;
}
