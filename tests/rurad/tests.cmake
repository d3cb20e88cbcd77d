# The configuration program's dialogs: settings-file sections and Base64 values, the connection
# files and the connection test, the SQL dictionary editor, the data-provider client, the mail
# settings with a test letter to a local SMTP server, the connection list and editor dialogs.
kv_test(tst_rurad_inifile SOURCES ${KV_TEST_DIR}/tst_rurad_inifile.cpp LIBS kvrurad kvframework_testsupport)
kv_test(tst_rurad_connections SOURCES ${KV_TEST_DIR}/tst_rurad_connections.cpp ${KV_TEST_DIR}/FakeCorvexProvider.h
        LIBS kvrurad kv_fbtest kvframework_testsupport)
kv_test(tst_rurad_dictionary SOURCES ${KV_TEST_DIR}/tst_rurad_dictionary.cpp LIBS kvrurad kvframework_testsupport)
# The commands' keys in a cell editor with the key bindings of an X11 desktop (Qt's editors there
# take Ctrl+E for the end of the line; the offscreen platform has the Windows bindings).
if(KV_TESTS)
  add_test(NAME tst_rurad_dictionary_display
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display $<TARGET_FILE:tst_rurad_dictionary> commandKeysInAnOpenCellEditor)
  set_tests_properties(tst_rurad_dictionary_display PROPERTIES SKIP_RETURN_CODE 77
                       ENVIRONMENT "QT_QPA_PLATFORM=xcb;TZ=UTC;QT_FONT_DPI=96;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/tst_rurad_dictionary_display" TIMEOUT 120)
endif()
kv_test(tst_rurad_mail SOURCES ${KV_TEST_DIR}/tst_rurad_mail.cpp ${KV_TEST_DIR}/FakeSmtpServer.h
        LIBS kvrurad kvframework_testsupport)
kv_test(tst_rurad_corvex SOURCES ${KV_TEST_DIR}/tst_rurad_corvex.cpp ${KV_TEST_DIR}/FakeCorvexProvider.h
        LIBS kvrurad kvframework_testsupport)
# A data provider library built here, found, listed, chosen and used where the program looks for
# providers.
add_library(corvex_testprovider SHARED ${KV_TEST_DIR}/corvex_testprovider.cpp)
target_link_libraries(corvex_testprovider PRIVATE Qt6::Core)
target_include_directories(corvex_testprovider PRIVATE ${CMAKE_SOURCE_DIR})
kv_test(tst_rurad_providerlibrary SOURCES ${KV_TEST_DIR}/tst_rurad_providerlibrary.cpp
        LIBS kvrurad kvreports kvframework_testsupport)
add_dependencies(tst_rurad_providerlibrary corvex_testprovider)
target_compile_definitions(tst_rurad_providerlibrary PRIVATE KV_TEST_PROVIDER="$<TARGET_FILE:corvex_testprovider>")
kv_test(tst_rurad_connectionsdialog SOURCES ${KV_TEST_DIR}/tst_rurad_connectionsdialog.cpp
        LIBS kvrurad kvreports kvframework_testsupport)
# The configuration program: the update check, the administrator password and the migration of
# users and roles, the settings window over a configuration folder.
kv_test(tst_updateserver SOURCES ${KV_TEST_DIR}/tst_updateserver.cpp LIBS kvrurad kvframework_testsupport)
kv_test(tst_ruradsecurity SOURCES ${KV_TEST_DIR}/tst_ruradsecurity.cpp
  LIBS kvrurad kv_fbtest kvframework_testsupport)
target_compile_definitions(tst_ruradsecurity PRIVATE KV_COMMON_SQL_DIR="${CMAKE_SOURCE_DIR}/Common/sql")
kv_test(tst_ulvoconfiguration SOURCES ${KV_TEST_DIR}/tst_ulvoconfiguration.cpp ${KV_TEST_DIR}/RuradFixture.h
        LIBS kvrurad kv_fbtest kvframework_testsupport)
# The window's real dialogs (font, colour, file, folder, strings, input, message) under the keys
# and clicks that end them, with the settings and files read back.
kv_test(tst_rurad_realdialogs SOURCES ${KV_TEST_DIR}/tst_rurad_realdialogs.cpp ${KV_TEST_DIR}/RuradFixture.h
        ${CMAKE_SOURCE_DIR}/tests/RealDialogs.h LIBS kvrurad kvframework_testsupport)
kv_fuzzer(fuzz_ruradanswers SOURCES ${KV_TEST_DIR}/fuzz_ruradanswers.cpp LIBS kvrurad)
target_compile_definitions(tst_ulvoconfiguration PRIVATE KV_ACCESS_FIXTURES="${KV_ACCESS_FIXTURES_DIR}"
                                                       KV_COMMON_SQL_DIR="${CMAKE_SOURCE_DIR}/Common/sql")
# The double clicks of the X server's own pointer on the login look's samples, on an X server with a
# window manager.
pkg_check_modules(KV_XCB IMPORTED_TARGET xcb)
if(KV_XCB_FOUND AND TARGET tst_ulvoconfiguration)
  target_link_libraries(tst_ulvoconfiguration PRIVATE PkgConfig::KV_XCB)
  target_compile_definitions(tst_ulvoconfiguration PRIVATE KV_HAVE_XCB)
endif()
if(KV_TESTS)
  add_test(NAME tst_ulvoconfiguration_display
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display $<TARGET_FILE:tst_ulvoconfiguration>
                   previewSamplesTakeTheDoubleClick previewDrawsAsTheLoginWindow windowSize)
  set_tests_properties(tst_ulvoconfiguration_display PROPERTIES SKIP_RETURN_CODE 77
                       ENVIRONMENT "QT_QPA_PLATFORM=xcb;TZ=UTC;QT_FONT_DPI=96;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/tst_ulvoconfiguration_display" TIMEOUT 180)
endif()
# The screenshot gallery of the configuration program on the demo (`make shots`).
kv_test(tst_rurad_shots SOURCES ${KV_TEST_DIR}/tst_rurad_shots.cpp LIBS kvrurad kvreports kvframework_testsupport
        LABELS shots DISPLAY)
target_compile_definitions(tst_rurad_shots PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
