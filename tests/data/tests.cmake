kv_test(tst_kvmetadata SOURCES ${KV_TEST_DIR}/tst_kvmetadata.cpp LIBS kvdata kvframework_testsupport)
