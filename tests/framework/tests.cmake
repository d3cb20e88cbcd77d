kv_test(tst_cp1251 SOURCES ${KV_TEST_DIR}/text/tst_cp1251.cpp LIBS kvframework_testsupport)
