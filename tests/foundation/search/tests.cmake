kv_test(tst_kvrtf SOURCES ${KV_TEST_DIR}/tst_kvrtf.cpp LIBS kvfoundation kvframework_testsupport
        ENV KV_SEARCH_TEST_DATA=${KV_TEST_DIR}/data)
kv_test(tst_kvcrayons SOURCES ${KV_TEST_DIR}/tst_kvcrayons.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kvstringgrid SOURCES ${KV_TEST_DIR}/tst_kvstringgrid.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kvchoicedialogs SOURCES ${KV_TEST_DIR}/tst_kvchoicedialogs.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kveditors SOURCES ${KV_TEST_DIR}/tst_kveditors.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_tsmessage SOURCES ${KV_TEST_DIR}/tst_tsmessage.cpp LIBS kvfoundation kvframework_testsupport)
