// The interpreter against Lua 5.4 on the same three programs: a numeric loop of 10 million steps,
// recursive Fibonacci of 27, building and scanning a 100,000-element array. Prints the ratios.
#include "script/KvScriptCalc.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <map>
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
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, w.lua) != LUA_OK)
        throw std::runtime_error(lua_tostring(L, -1));
    lua_getglobal(L, "result");
    double r = lua_tonumber(L, -1);
    lua_close(L);
    return r;
}

void BM_Script(benchmark::State& state, const Workload* w)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runScript(*w));
}

void BM_Lua(benchmark::State& state, const Workload* w)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runLua(*w));
}

// Keeps the best processor time of each benchmark over its repetitions and prints the ratios
// after the usual table: on a shared, loaded machine the best run is the least disturbed one.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            double t = r.GetAdjustedCPUTime();
            auto it = times.find(r.run_name.function_name);
            if (it == times.end() || t < it->second)
                times[r.run_name.function_name] = t;
        }
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    for (const Workload& w : kWorkloads) {
        if (runScript(w) != runLua(w)) {
            std::fprintf(stderr, "%s: the interpreter and Lua disagree\n", w.name);
            return 1;
        }
        benchmark::RegisterBenchmark((std::string("script/") + w.name).c_str(), BM_Script, &w)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("lua/") + w.name).c_str(), BM_Lua, &w)->Unit(benchmark::kMillisecond);
    }
    // Five repetitions unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!given)
        args.push_back(reps.data());
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nInterpreter time / Lua 5.4 time, best processor time of each (target: at most 3):\n");
    for (const Workload& w : kWorkloads) {
        auto s = reporter.times.find(std::string("script/") + w.name);
        auto l = reporter.times.find(std::string("lua/") + w.name);
        if (s != reporter.times.end() && l != reporter.times.end() && l->second > 0)
            std::printf("  %-10s %6.2f\n", w.name, s->second / l->second);
    }
    return 0;
}
