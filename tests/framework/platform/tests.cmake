kv_test(tst_platform SOURCES ${KV_TEST_DIR}/tst_platform.cpp LIBS kvframework_testsupport)
