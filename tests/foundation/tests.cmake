kv_test(tst_kvinifile SOURCES ${KV_TEST_DIR}/tst_kvinifile.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kvutils SOURCES ${KV_TEST_DIR}/tst_kvutils.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kvsqlutils SOURCES ${KV_TEST_DIR}/tst_kvsqlutils.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kvencoding SOURCES ${KV_TEST_DIR}/tst_kvencoding.cpp LIBS kvfoundation kvframework_testsupport)
