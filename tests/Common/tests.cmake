kv_test(tst_kvcommandline SOURCES ${KV_TEST_DIR}/tst_kvcommandline.cpp LIBS kvcommon kvframework_testsupport)
