kv_test(tst_platform SOURCES ${KV_TEST_DIR}/tst_platform.cpp ${CMAKE_SOURCE_DIR}/tests/AllocationCount.cpp LIBS kvframework_testsupport)
kv_test(tst_configfolderbuilder SOURCES ${KV_TEST_DIR}/tst_configfolderbuilder.cpp LIBS kvframework_testsupport
        PkgConfig::SQLITE3)
kv_test(tst_privatefolder SOURCES ${KV_TEST_DIR}/tst_privatefolder.cpp LIBS kvframework_testsupport)
kv_fuzzer(fuzz_pathmap SOURCES ${KV_TEST_DIR}/fuzz_pathmap.cpp LIBS kvframework)
kv_test(tst_filereplace SOURCES ${KV_TEST_DIR}/tst_filereplace.cpp LIBS kvframework_testsupport)
kv_test(tst_systemerrors SOURCES ${KV_TEST_DIR}/tst_systemerrors.cpp LIBS kvframework_testsupport)
