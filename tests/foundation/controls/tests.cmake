kv_test(tst_kvcontainer SOURCES ${KV_TEST_DIR}/tst_kvcontainer.cpp LIBS kvfoundation kvframework_testsupport)
