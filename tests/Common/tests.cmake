kv_test(tst_kvcommandline SOURCES ${KV_TEST_DIR}/tst_kvcommandline.cpp LIBS kvcommon kvframework_testsupport)
kv_test(tst_kvbitmapsbin SOURCES ${KV_TEST_DIR}/tst_kvbitmapsbin.cpp LIBS kvcommon kvframework_testsupport)
kv_test(tst_kvenvironment SOURCES ${KV_TEST_DIR}/tst_kvenvironment.cpp LIBS kvcommon kvframework_testsupport)
