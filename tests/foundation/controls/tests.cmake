kv_test(tst_kvcontainer SOURCES ${KV_TEST_DIR}/tst_kvcontainer.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kvrangedlg SOURCES ${KV_TEST_DIR}/tst_kvrangedlg.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kvcalculator SOURCES ${KV_TEST_DIR}/tst_kvcalculator.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kvdatainput SOURCES ${KV_TEST_DIR}/tst_kvdatainput.cpp LIBS kvfoundation kvframework_testsupport)
