kv_test(tst_kvapplication SOURCES ${KV_TEST_DIR}/tst_kvapplication.cpp LIBS kvframework_testsupport)
target_compile_definitions(tst_kvapplication PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
kv_test(tst_dbgridmodel SOURCES ${KV_TEST_DIR}/tst_dbgridmodel.cpp LIBS kvframework_testsupport)
kv_test(tst_shortcutdispatcher SOURCES ${KV_TEST_DIR}/tst_shortcutdispatcher.cpp ${KV_TEST_DIR}/resources/ui_test.qrc
        LIBS kvframework_testsupport)
