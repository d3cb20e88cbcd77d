kv_test(tst_kvscriptcalc SOURCES ${KV_TEST_DIR}/tst_kvscriptcalc.cpp LIBS kvscript kvframework_testsupport)
kv_test(tst_kvscriptfunc SOURCES ${KV_TEST_DIR}/tst_kvscriptfunc.cpp LIBS kvscript kvframework_testsupport)
kv_test(tst_kvscriptprograms SOURCES ${KV_TEST_DIR}/tst_kvscriptprograms.cpp LIBS kvscript kvframework_testsupport
  ENV KV_SCRIPT_DATA=${KV_TEST_DIR}/data)
if(KV_BENCH)
  pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
endif()
kv_bench(bench_script SOURCES ${KV_TEST_DIR}/bench_script.cpp LIBS kvscript PkgConfig::LUA54)
kv_fuzzer(fuzz_script SOURCES ${KV_TEST_DIR}/fuzz_script.cpp LIBS kvscript)
