kv_test(tst_dataset SOURCES ${KV_TEST_DIR}/tst_dataset.cpp ${KV_TEST_DIR}/DbFixtures.h LIBS kvframework_testsupport)
kv_test(tst_filter SOURCES ${KV_TEST_DIR}/tst_filter.cpp ${KV_TEST_DIR}/DbFixtures.h LIBS kvframework_testsupport)
kv_test(tst_clientdataset SOURCES ${KV_TEST_DIR}/tst_clientdataset.cpp ${KV_TEST_DIR}/DbFixtures.h LIBS kvframework_testsupport)
kv_bench(bench_dataset SOURCES ${KV_TEST_DIR}/bench_dataset.cpp LIBS kvframework Qt6::Core)
kv_test(tst_recordstore SOURCES ${KV_TEST_DIR}/tst_recordstore.cpp ${CMAKE_SOURCE_DIR}/tests/AllocationCount.cpp LIBS kvframework)
kv_fuzzer(fuzz_datapacket SOURCES ${KV_TEST_DIR}/fuzz_datapacket.cpp LIBS kvframework)
kv_fuzzer(fuzz_filterexpr SOURCES ${KV_TEST_DIR}/fuzz_filterexpr.cpp LIBS kvframework)
kv_test(tst_accessconverter SOURCES ${KV_TEST_DIR}/tst_accessconverter.cpp ${CMAKE_SOURCE_DIR}/tests/fixtures/AccessFixtures.h
        LIBS kvframework_testsupport)
target_compile_definitions(tst_accessconverter PRIVATE KV_ACCESS_FIXTURES="${KV_ACCESS_FIXTURES_DIR}")
kv_fuzzer(fuzz_accessconverter SOURCES ${KV_TEST_DIR}/fuzz_accessconverter.cpp LIBS kvframework)
# The damaged-copies run of the MS Access converter (scripts/run-access-mutants), many
# conversions in one process; not a test of its own (it takes long), a sample runs in ctest.
if(KV_TESTS)
  add_executable(kv_access_mutants ${KV_TEST_DIR}/kv_access_mutants.cpp)
  target_link_libraries(kv_access_mutants PRIVATE kvframework PkgConfig::SQLITE3)
  target_include_directories(kv_access_mutants PRIVATE ${CMAKE_SOURCE_DIR})
endif()
if(KV_TESTS)
  # A sample: each kind of damage on each file, one after another in one process.
  add_test(NAME access_mutants_sample COMMAND kv_access_mutants ${KV_ACCESS_FIXTURES_DIR} 0 30)
  set_tests_properties(access_mutants_sample PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC")
endif()
