# The two commands of the README: `make demo` and `make test`. Everything else is for developers.
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_RUNS ?= 1000000
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_COMPRESS := 1
export CCACHE_NOHASHDIR := 1
CMAKE_COMMON := -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

.PHONY: deps configure build programs test demo demo-reset showcase showcase-reset showcase-firebird showcase-firebird-reset shots bench fuzz asan clean

deps:
	@scripts/install-deps

configure: deps
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(GENERATOR) $(CMAKE_COMMON)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only what the demo runs: the programs and the plug-in libraries.
programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target kv_programs

test: build
	scripts/run-tests $(BUILD)

demo: programs
	scripts/run-demo $(BUILD)

# A fresh copy of the demo's data and configuration (`make demo` keeps the user's copy between runs).
demo-reset:
	scripts/run-demo $(BUILD) --reset-only

# The showcase: a second configuration over the demo's data whose windows reach every field switch,
# grid command and control (demo/showcase/index.txt), kept like the demo's copy.
showcase: programs
	scripts/run-demo $(BUILD) --showcase

showcase-reset:
	scripts/run-demo $(BUILD) --showcase --reset-only

# The showcase on a Firebird database, with the windows that need a server (sequence, server
# defaults, stored procedures): KV_SHOWCASE_FIREBIRD=host/port:/path/showcase.fdb, ISC_USER and
# ISC_PASSWORD in the environment; the database is made and loaded when it does not exist yet.
showcase-firebird: programs
	scripts/run-demo $(BUILD) --showcase-firebird

showcase-firebird-reset:
	scripts/run-demo $(BUILD) --showcase-firebird --reset-only

# The screenshot gallery: every window of the programs on the demo, checked, as PNG files in $(BUILD)/shots.
shots: build
	QT_FONT_DPI=96 TZ=UTC ctest --test-dir $(BUILD) -L shots --output-on-failure

bench: deps
	@test -f build-bench/CMakeCache.txt || cmake -S . -B build-bench $(GENERATOR) $(CMAKE_COMMON) \
	  -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF -DKV_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	scripts/run-benchmarks build-bench

fuzz:
	@scripts/install-deps --fuzz
	@test -f build-fuzz/CMakeCache.txt || CC=clang CXX=clang++ cmake -S . -B build-fuzz $(GENERATOR) $(CMAKE_COMMON) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF -DKV_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	scripts/run-fuzzers build-fuzz $(FUZZ_RUNS)

asan: deps
	@test -f build-asan/CMakeCache.txt || cmake -S . -B build-asan $(GENERATOR) $(CMAKE_COMMON) -DKV_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 scripts/run-tests build-asan

clean:
	rm -rf build build-bench build-fuzz build-asan
