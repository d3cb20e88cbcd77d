kv_test(tst_dataset SOURCES ${KV_TEST_DIR}/tst_dataset.cpp ${KV_TEST_DIR}/DbFixtures.h LIBS kvframework_testsupport)
kv_test(tst_filter SOURCES ${KV_TEST_DIR}/tst_filter.cpp ${KV_TEST_DIR}/DbFixtures.h LIBS kvframework_testsupport)
kv_test(tst_clientdataset SOURCES ${KV_TEST_DIR}/tst_clientdataset.cpp ${KV_TEST_DIR}/DbFixtures.h LIBS kvframework_testsupport)
kv_bench(bench_dataset SOURCES ${KV_TEST_DIR}/bench_dataset.cpp LIBS kvframework Qt6::Core)
kv_test(tst_kvdatasetutils SOURCES ${KV_TEST_DIR}/tst_kvdatasetutils.cpp ${KV_TEST_DIR}/DbFixtures.h
        LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kviniclientdataset SOURCES ${KV_TEST_DIR}/tst_kviniclientdataset.cpp LIBS kvdata kvframework_testsupport)
kv_test(tst_recordstore SOURCES ${KV_TEST_DIR}/tst_recordstore.cpp LIBS kvframework)
kv_fuzzer(fuzz_datapacket SOURCES ${KV_TEST_DIR}/fuzz_datapacket.cpp LIBS kvframework)
kv_fuzzer(fuzz_filterexpr SOURCES ${KV_TEST_DIR}/fuzz_filterexpr.cpp LIBS kvframework)
kv_test(tst_accessconverter SOURCES ${KV_TEST_DIR}/tst_accessconverter.cpp ${CMAKE_SOURCE_DIR}/tests/fixtures/AccessFixtures.h
        LIBS kvframework_testsupport)
target_compile_definitions(tst_accessconverter PRIVATE KV_ACCESS_FIXTURES="${KV_ACCESS_FIXTURES_DIR}")
