kv_test(tst_kvinifile SOURCES ${KV_TEST_DIR}/tst_kvinifile.cpp LIBS kvfoundation kvframework_testsupport)
