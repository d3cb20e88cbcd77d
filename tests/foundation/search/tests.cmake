kv_test(tst_kvrtf SOURCES ${KV_TEST_DIR}/tst_kvrtf.cpp LIBS kvfoundation kvframework_testsupport
        ENV KV_SEARCH_TEST_DATA=${KV_TEST_DIR}/data)
kv_test(tst_kvcrayons SOURCES ${KV_TEST_DIR}/tst_kvcrayons.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kvstringgrid SOURCES ${KV_TEST_DIR}/tst_kvstringgrid.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kvchoicedialogs SOURCES ${KV_TEST_DIR}/tst_kvchoicedialogs.cpp LIBS kvfoundation kvframework_testsupport)
# Its drags by the mouse need a window system's drag: on a real X server (Xvfb), when it is installed.
find_program(KV_XVFB_RUN xvfb-run)
if(KV_XVFB_RUN)
  add_test(NAME tst_kvchoicedialogs_xvfb COMMAND ${KV_XVFB_RUN} -a $<TARGET_FILE:tst_kvchoicedialogs> multiDragByMouse)
  set_tests_properties(tst_kvchoicedialogs_xvfb PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TZ=UTC;QT_FONT_DPI=96;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/tst_kvchoicedialogs_xvfb" TIMEOUT 300)
endif()
kv_test(tst_kveditors SOURCES ${KV_TEST_DIR}/tst_kveditors.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_tsmessage SOURCES ${KV_TEST_DIR}/tst_tsmessage.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_tssearch SOURCES ${KV_TEST_DIR}/tst_tssearch.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kvgridcolor SOURCES ${KV_TEST_DIR}/tst_kvgridcolor.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kvgridcolordlg SOURCES ${KV_TEST_DIR}/tst_kvgridcolordlg.cpp LIBS kvfoundation kvframework_testsupport)
kv_test(tst_kvcooldbgrid SOURCES ${KV_TEST_DIR}/tst_kvcooldbgrid.cpp LIBS kvfoundation kvframework_testsupport)
