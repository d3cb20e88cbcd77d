// Every libFuzzer target is linked with --wrap=LLVMFuzzerTestOneInput: the fuzzer calls this
// function, which runs the target's own and ends the run as a failure (an abort, kept as a crash
// artifact) when one input took longer than KV_FUZZ_LIMIT seconds. libFuzzer's own -timeout
// watches from a timer signal that a run can miss; a slow input must fail `make fuzz` all the same.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const double limit = [] {
        const char* v = std::getenv("KV_FUZZ_LIMIT");
        return v ? std::atof(v) : 0.0;
    }();
    const auto start = std::chrono::steady_clock::now();
    const int result = __real_LLVMFuzzerTestOneInput(data, size);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (limit > 0 && seconds > limit) {
        std::fprintf(stderr, "==kv-fuzz== an input of %zu bytes took %.1f s, over the limit of %.0f s\n", size, seconds,
                     limit);
        std::abort();
    }
    return result;
}
