kv_test(tst_component SOURCES ${KV_TEST_DIR}/tst_component.cpp LIBS kvframework_testsupport)
kv_test(tst_application SOURCES ${KV_TEST_DIR}/tst_application.cpp LIBS kvframework_testsupport)
kv_test(tst_graphics SOURCES ${KV_TEST_DIR}/tst_graphics.cpp LIBS kvframework_testsupport)
kv_test(tst_masksecrets SOURCES ${KV_TEST_DIR}/tst_masksecrets.cpp LIBS kvframework_testsupport)
