// The interpreter against Lua 5.4 on the same three programs: a numeric loop of 10 million steps,
// recursive Fibonacci of 27, building and scanning a 100,000-element array; and the heap an array
// holds per element. Prints the ratios (medians of alternating rounds).
#include "BenchRatio.h"
#include "script/KvScriptCalc.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <atomic>
#include <malloc.h>
#include <new>

#include <cstdio>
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

// Each workload against Lua, alternating, from the first run of the process on (a first run that
// is slower counts).
void BM_ScriptAgainstLua(benchmark::State& state, const Workload* w)
{
    KvSideBySide(
        state, std::string("Lua 5.4, ") + w->name, 2.0,
        [w] {
            benchmark::DoNotOptimize(runScript(*w));
            return true;
        },
        [w] {
            benchmark::DoNotOptimize(runLua(*w));
            return true;
        });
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
    // Before anything else runs: the interpreter keeps freed element blocks in a pool of the
    // thread, which later runs reuse.
    gArrayPeak[0] = peakHeapOf([] { runScript(kWorkloads[2]); });
    gArrayPeak[1] = peakHeapOf([] { runLua(kWorkloads[2]); });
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
    benchmark::RegisterBenchmark("array_memory_vs_lua", BM_ArrayMemoryAgainstLua, &kWorkloads[2])->Iterations(1);
    KvRunBenchmarks(&argc, argv);
    return 0;
}
