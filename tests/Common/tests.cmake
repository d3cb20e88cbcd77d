kv_test(tst_kvcommandline SOURCES ${KV_TEST_DIR}/tst_kvcommandline.cpp LIBS kvcommon kvframework_testsupport)
kv_test(tst_kvbitmapsbin SOURCES ${KV_TEST_DIR}/tst_kvbitmapsbin.cpp LIBS kvcommon kvframework_testsupport)
kv_test(tst_kvenvironment SOURCES ${KV_TEST_DIR}/tst_kvenvironment.cpp LIBS kvcommon kvframework_testsupport)
kv_test(tst_ulvoapplication SOURCES ${KV_TEST_DIR}/tst_ulvoapplication.cpp LIBS kvcommon kvframework_testsupport)
kv_test(tst_commonprocedures SOURCES ${KV_TEST_DIR}/tst_commonprocedures.cpp LIBS kvcommon kvframework_testsupport)
kv_test(tst_kvbitmapsbinedit SOURCES ${KV_TEST_DIR}/tst_kvbitmapsbinedit.cpp LIBS kvcommon kvframework_testsupport)
# On the offscreen screen of a usual desktop (1280 x 800), which the editor's size is checked against.
kv_test(tst_kvenvironmentedit SOURCES ${KV_TEST_DIR}/tst_kvenvironmentedit.cpp LIBS kvcommon kvframework_testsupport
        ENV QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/screens/1280x800.json)
kv_test(tst_ulvouserprofile SOURCES ${KV_TEST_DIR}/tst_ulvouserprofile.cpp LIBS kvcommon kvframework_testsupport)
kv_test(tst_ulvosecuritymsaccess SOURCES ${KV_TEST_DIR}/tst_ulvosecuritymsaccess.cpp
  ${KV_TEST_DIR}/SecurityAdapterContract.cpp ${KV_TEST_DIR}/SecurityAdapterContract.h LIBS kvcommon kvframework_testsupport)
target_compile_definitions(tst_ulvosecuritymsaccess PRIVATE KV_ACCESS_FIXTURES="${KV_ACCESS_FIXTURES_DIR}")
kv_test(tst_ulvosecurity SOURCES ${KV_TEST_DIR}/tst_ulvosecurity.cpp LIBS kvcommon kvframework_testsupport)
kv_test(tst_ulvologin SOURCES ${KV_TEST_DIR}/tst_ulvologin.cpp ${KV_TEST_DIR}/XPointer.h LIBS kvcommon
  kvframework_testsupport)
# The X server's own pointer (its XTEST extension) through the connection of Qt's xcb platform.
pkg_check_modules(KV_XCB IMPORTED_TARGET xcb)
if(KV_XCB_FOUND AND TARGET tst_ulvologin)
  target_link_libraries(tst_ulvologin PRIVATE PkgConfig::KV_XCB)
  target_compile_definitions(tst_ulvologin PRIVATE KV_HAVE_XCB)
endif()
# Where the login's lists drop down, where its popup menu opens, how it is dragged and how its
# layout button switches the keyboard, on an X server with a window manager.
if(KV_TESTS)
  add_test(NAME tst_ulvologin_display
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display $<TARGET_FILE:tst_ulvologin> listsDropDownAtTheirFields
                   layoutButtonSwitchesTheKeyboard popupAndDragFollowThePointer pictureButtonsShowPictures)
  set_tests_properties(tst_ulvologin_display PROPERTIES SKIP_RETURN_CODE 77
                       ENVIRONMENT "QT_QPA_PLATFORM=xcb;TZ=UTC;QT_FONT_DPI=96;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/tst_ulvologin_display" TIMEOUT 120)
endif()
kv_test(tst_ulvorolestool SOURCES ${KV_TEST_DIR}/tst_ulvorolestool.cpp LIBS kvcommon kvframework_testsupport)
kv_test(tst_ulvouserprofileedit SOURCES ${KV_TEST_DIR}/tst_ulvouserprofileedit.cpp LIBS kvcommon kvframework_testsupport)
kv_test(tst_kvspylog SOURCES ${KV_TEST_DIR}/tst_kvspylog.cpp ${KV_TEST_DIR}/SpyLogDBSuite.h LIBS kvcommon kvframework_testsupport)
target_compile_definitions(tst_kvspylog PRIVATE KV_ACCESS_FIXTURES="${KV_ACCESS_FIXTURES_DIR}")
kv_bench(bench_spylog SOURCES ${KV_TEST_DIR}/bench_spylog.cpp LIBS kvcommon Qt6::Widgets)
kv_test(tst_kvspydrilldown SOURCES ${KV_TEST_DIR}/tst_kvspydrilldown.cpp LIBS kvcommon kvframework_testsupport)
kv_test(tst_ulvosecurityfirebird SOURCES ${KV_TEST_DIR}/tst_ulvosecurityfirebird.cpp ${KV_TEST_DIR}/FbStoreScripts.h
  ${KV_TEST_DIR}/SecurityAdapterContract.cpp ${KV_TEST_DIR}/SecurityAdapterContract.h
  LIBS kvcommon kvdata kv_fbtest kvframework_testsupport)
target_compile_definitions(tst_ulvosecurityfirebird PRIVATE KV_COMMON_SQL_DIR="${CMAKE_SOURCE_DIR}/Common/sql")
kv_test(tst_kvspylogfirebird SOURCES ${KV_TEST_DIR}/tst_kvspylogfirebird.cpp ${KV_TEST_DIR}/SpyLogDBSuite.h
  ${KV_TEST_DIR}/FbStoreScripts.h LIBS kvcommon kvdata kv_fbtest kvframework_testsupport)
target_compile_definitions(tst_kvspylogfirebird PRIVATE KV_COMMON_SQL_DIR="${CMAKE_SOURCE_DIR}/Common/sql")
kv_test(tst_kvmessages SOURCES ${KV_TEST_DIR}/tst_kvmessages.cpp ${KV_TEST_DIR}/FbStoreScripts.h
  LIBS kvcommon kvdata kv_fbtest kvframework_testsupport)
target_compile_definitions(tst_kvmessages PRIVATE KV_COMMON_SQL_DIR="${CMAKE_SOURCE_DIR}/Common/sql"
  KV_FB_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/firebird/server.sh")
kv_test(tst_fulldisk SOURCES ${KV_TEST_DIR}/tst_fulldisk.cpp LIBS kvcommon kvframework_testsupport)
target_compile_definitions(tst_fulldisk PRIVATE KV_ACCESS_FIXTURES="${KV_ACCESS_FIXTURES_DIR}")
kv_test(tst_storerights SOURCES ${KV_TEST_DIR}/tst_storerights.cpp LIBS kvcommon kvframework_testsupport)
kv_fuzzer(fuzz_configfiles SOURCES ${KV_TEST_DIR}/fuzz_configfiles.cpp LIBS kvcommon)
kv_test(tst_kvaccessmigration SOURCES ${KV_TEST_DIR}/tst_kvaccessmigration.cpp LIBS kvcommon kvframework_testsupport)
target_compile_definitions(tst_kvaccessmigration PRIVATE KV_ACCESS_FIXTURES="${KV_ACCESS_FIXTURES_DIR}")
