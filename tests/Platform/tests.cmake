kv_test(tst_runtime SOURCES ${KV_TEST_DIR}/tst_runtime.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
  LIBS kvplatform kv_fbtest)
kv_test(tst_demo SOURCES ${KV_TEST_DIR}/tst_demo.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
  LIBS kvplatform kvframework_testsupport)
target_compile_definitions(tst_demo PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The demo's about library, from the program's library folder.
add_dependencies(tst_demo about)
# The same test on a real X server (Xvfb), when it is installed.
find_program(KV_XVFB_RUN xvfb-run)
if(KV_XVFB_RUN)
  add_test(NAME tst_demo_xvfb COMMAND ${KV_XVFB_RUN} -a $<TARGET_FILE:tst_demo>)
  set_tests_properties(tst_demo_xvfb PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TZ=UTC;QT_FONT_DPI=96;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/tst_demo_xvfb" TIMEOUT 300)
endif()
kv_bench(bench_platform_startup SOURCES ${KV_TEST_DIR}/bench_startup.cpp LIBS kvcommon)
if(TARGET bench_platform_startup)
  target_compile_definitions(bench_platform_startup PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The two programs it starts: the runtime with a remembered login, and its anchor, a Qt program
  # that checks a login against the same roles store and shows a main window with a menu bar.
  add_executable(kv_platform_autologin ${KV_TEST_DIR}/kv_platform_autologin.cpp)
  target_link_libraries(kv_platform_autologin PRIVATE kvplatform)
  pkg_check_modules(KV_ANCHOR_CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
  add_executable(kv_login_window ${KV_TEST_DIR}/kv_login_window.cpp)
  target_link_libraries(kv_login_window PRIVATE Qt6::Widgets PkgConfig::SQLITE3 PkgConfig::KV_ANCHOR_CRYPTO)
  add_dependencies(bench_platform_startup kv_platform_autologin kv_login_window)
endif()
kv_test(tst_kvdatawindow SOURCES ${KV_TEST_DIR}/tst_kvdatawindow.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
  LIBS kvplatform kvframework_testsupport)
# A window library in a library folder of its own, and the test that loads it from there.
add_library(customwnd_testwnd SHARED ${KV_TEST_DIR}/customwnd_testwnd.cpp)
target_link_libraries(customwnd_testwnd PRIVATE Qt6::Widgets)
set_target_properties(customwnd_testwnd PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testdll/dll)
# One on the plug-in contract whose catalogue lists its window procedure.
add_library(customwnd_listed SHARED ${KV_TEST_DIR}/customwnd_listed.cpp)
target_link_libraries(customwnd_listed PRIVATE kvframework kvplugincontract Qt6::Widgets)
set_target_properties(customwnd_listed PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testdll/dll)
kv_test(tst_pluginwindow SOURCES ${KV_TEST_DIR}/tst_pluginwindow.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
  LIBS kvplatform kvframework_testsupport ENV KV_LIBRARY_PATH=${CMAKE_BINARY_DIR}/testdll/dll)
add_dependencies(tst_pluginwindow customwnd_testwnd customwnd_listed)
# The grid window.
# A button library in the same library folder, for the grid window's plug-in procedures.
add_library(testproc SHARED ${KV_TEST_DIR}/testproc.cpp)
target_link_libraries(testproc PRIVATE kvframework kvplugincontract Qt6::Core)
set_target_properties(testproc PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testdll/dll)
# One built for another contract version.
add_library(testproc_old SHARED ${KV_TEST_DIR}/testproc_old.cpp)
target_link_libraries(testproc_old PRIVATE Qt6::Core)
set_target_properties(testproc_old PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testdll/dll)
kv_test(tst_kvgridrecordeditor SOURCES ${KV_TEST_DIR}/tst_kvgridrecordeditor.cpp LIBS kvplatform kvdata kvframework_testsupport)
kv_test(tst_gridform SOURCES ${KV_TEST_DIR}/tst_gridform.cpp ${KV_TEST_DIR}/TestWindowSource.h
        LIBS kvplatform kv_sqltest kvframework_testsupport ENV KV_LIBRARY_PATH=${CMAKE_BINARY_DIR}/testdll/dll)
add_dependencies(tst_gridform testproc testproc_old customwnd_testwnd customwnd_listed)
# A grid window hosted by a stand-in for the main window.
kv_test(tst_windowhost SOURCES ${KV_TEST_DIR}/tst_windowhost.cpp ${KV_TEST_DIR}/TestWindowSource.h
        LIBS kvplatform kv_sqltest kvframework_testsupport)
kv_bench(bench_kvdbgrid SOURCES ${KV_TEST_DIR}/bench_kvdbgrid.cpp LIBS kvplatform kv_sqlbig kv_fbtest Qt6::Sql)
# The grid window in the running program over SQLite and Firebird: finding and filtering, and the
# rest (two programs, each well inside its time limit).
kv_test(tst_gridwindow SOURCES ${KV_TEST_DIR}/tst_gridwindow.cpp ${KV_TEST_DIR}/GridWindowFixture.h
        ${KV_TEST_DIR}/PlatformFixture.cpp LIBS kvplatform kv_sqltest kvframework_testsupport
        ENV KV_LIBRARY_PATH=${CMAKE_BINARY_DIR}/bin/dll)
add_dependencies(tst_gridwindow inserting)
kv_test(tst_gridwindow_search SOURCES ${KV_TEST_DIR}/tst_gridwindow_search.cpp ${KV_TEST_DIR}/GridWindowFixture.h
        ${KV_TEST_DIR}/PlatformFixture.cpp LIBS kvplatform kv_sqltest kvframework_testsupport)
# A grid window over a web-service connection, the service inside the test: the stop button while
# the table loads, the refresh after an edit and with the service gone.
kv_test(tst_webwindow SOURCES ${KV_TEST_DIR}/tst_webwindow.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        ${KV_TEST_DIR}/../data/TestHttpService.h LIBS kvplatform kvframework_testsupport)
# A new record through the edit dialog of a grid window over SQLite and Firebird: sequence keys,
# server defaults and the filter the window was called with.
kv_test(tst_gridwindow_newrecord SOURCES ${KV_TEST_DIR}/tst_gridwindow_newrecord.cpp
        ${KV_TEST_DIR}/PlatformFixture.cpp LIBS kvplatform kv_sqltest kvframework_testsupport)
# Every grid window of the demo on SQLite and Firebird.
# One part per back end, each with room for a busy machine.
kv_test(tst_demo_grids SOURCES ${KV_TEST_DIR}/tst_demo_grids.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kv_fbtest kvframework_testsupport IN_PARTS)
target_compile_definitions(tst_demo_grids PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
kv_test_part(tst_demo_grids sqlite TIMEOUT 600 ROWS SQLite)
kv_test_part(tst_demo_grids firebird TIMEOUT 900 ROWS Firebird)
# The admin-mode button editing (catalogue, editor, standard sets).
kv_test(tst_buttonsconfig SOURCES ${KV_TEST_DIR}/tst_buttonsconfig.cpp LIBS kvplatform kvframework_testsupport)
# Its drags by the mouse need a window system's drag: on a real X server (Xvfb), when it is installed.
if(KV_XVFB_RUN)
  add_test(NAME tst_buttonsconfig_xvfb COMMAND ${KV_XVFB_RUN} -a $<TARGET_FILE:tst_buttonsconfig>
           panelDragging editorTreeDragging standardSetsDragging)
  set_tests_properties(tst_buttonsconfig_xvfb PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TZ=UTC;QT_FONT_DPI=96;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/tst_buttonsconfig_xvfb" TIMEOUT 300)
endif()
kv_test(tst_buttonsadmin SOURCES ${KV_TEST_DIR}/tst_buttonsadmin.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kv_fbtest kvframework_testsupport)
# The library part of the button catalogue, over the test library folder.
kv_test(tst_pluginhost SOURCES ${KV_TEST_DIR}/tst_pluginhost.cpp
        LIBS kvplatform kvframework_testsupport ENV KV_LIBRARY_PATH=${CMAKE_BINARY_DIR}/testdll/dll)
add_dependencies(tst_pluginhost testproc testproc_old customwnd_testwnd customwnd_listed)
# The button timer of the data windows.
kv_test(tst_kvbuttonstimer SOURCES ${KV_TEST_DIR}/tst_kvbuttonstimer.cpp LIBS kvplatform kvframework_testsupport)
# The template report of a grid window's button over SQLite.
kv_test(tst_gridreport SOURCES ${KV_TEST_DIR}/tst_gridreport.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kvreports kvframework_testsupport)
# The master-detail window in the running program over SQLite.
kv_test(tst_masterdetail SOURCES ${KV_TEST_DIR}/tst_masterdetail.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kvframework_testsupport ENV KV_LIBRARY_PATH=${CMAKE_BINARY_DIR}/testdll/dll)
add_dependencies(tst_masterdetail testproc)
# The menu editor and the admin window.
kv_test(tst_kvmenuconfig SOURCES ${KV_TEST_DIR}/tst_kvmenuconfig.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kvframework_testsupport)
kv_test(tst_adminwindow SOURCES ${KV_TEST_DIR}/tst_adminwindow.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kvframework_testsupport)
# The planning grid, tree and component.
kv_test(tst_planning SOURCES ${KV_TEST_DIR}/tst_planning.cpp LIBS kvplatform kvframework_testsupport)
kv_test(tst_planwindow SOURCES ${KV_TEST_DIR}/tst_planwindow.cpp LIBS kvplatform kvdata kvframework_testsupport)
# The demo's plan and chart in the running program: weekends, a locked store, typed work at a
# refresh, a close and the program's end, settings that cannot be written.
kv_test(tst_planwork SOURCES ${KV_TEST_DIR}/tst_planwork.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kvcube kvframework_testsupport ENV KV_LIBRARY_PATH=${CMAKE_BINARY_DIR}/testdll/dll)
add_dependencies(tst_planwork testproc)
target_compile_definitions(tst_planwork PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
kv_test_timeout(tst_planwork 600)
# The quick panel of the main window and its editor.
# The menu-item chooser of the quick panel's editor, the window links and the menu editor.
kv_test(tst_choosemenuitem SOURCES ${KV_TEST_DIR}/tst_choosemenuitem.cpp LIBS kvplatform kvframework_testsupport)
kv_test(tst_quickpanel SOURCES ${KV_TEST_DIR}/tst_quickpanel.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kvframework_testsupport)
if(KV_XVFB_RUN)
  add_test(NAME tst_quickpanel_xvfb COMMAND ${KV_XVFB_RUN} -a $<TARGET_FILE:tst_quickpanel> treeDragByMouse)
  set_tests_properties(tst_quickpanel_xvfb PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TZ=UTC;QT_FONT_DPI=96;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/tst_quickpanel_xvfb" TIMEOUT 300)
endif()
kv_test(tst_kvwindowmetasource SOURCES ${KV_TEST_DIR}/tst_kvwindowmetasource.cpp LIBS kvplatform kvdata)
# The info panel at the bottom of the main window (variables, window tabs, internal messages).
kv_test(tst_envpanel SOURCES ${KV_TEST_DIR}/tst_envpanel.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kvframework_testsupport)
kv_test(tst_demostore SOURCES ${KV_TEST_DIR}/tst_demostore.cpp LIBS kvfoundation)
target_compile_definitions(tst_demostore PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# One workstation shared by an administrator and a user: the administrator's layout and colour
# rules reach the user through the default copy.
kv_test(tst_sharedlayout SOURCES ${KV_TEST_DIR}/tst_sharedlayout.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kvframework_testsupport)
target_compile_definitions(tst_sharedlayout PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The demo's windows as a user meets them: painted components, change of user, MDI sizes, the
# window list, the environment panel and the login (screenshots checked).
kv_test(tst_demo_windows SOURCES ${KV_TEST_DIR}/tst_demo_windows.cpp
        LIBS kvplatform kvframework_testsupport)
target_compile_definitions(tst_demo_windows PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                   KV_TEST_DLL_DIR="${CMAKE_BINARY_DIR}/testdll/dll")
add_dependencies(tst_demo_windows testproc)
# Its windows wait out a store another program holds (5 s a statement) in many rows.
kv_test_timeout(tst_demo_windows 600)
if(KV_XVFB_RUN)
  add_test(NAME tst_demo_windows_xvfb COMMAND ${KV_XVFB_RUN} -a $<TARGET_FILE:tst_demo_windows>)
  set_tests_properties(tst_demo_windows_xvfb PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TZ=UTC;QT_FONT_DPI=96;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/tst_demo_windows_xvfb" TIMEOUT 600)
endif()
# Common services of the main window: built-in variables, the working period, the profile.
kv_test(tst_mainservices SOURCES ${KV_TEST_DIR}/tst_mainservices.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kvframework_testsupport)
if(KV_OFFICE_ENGINE)
  target_compile_definitions(tst_masterdetail PRIVATE KV_OFFICE_TESTS)
  target_link_libraries(tst_masterdetail PRIVATE kvreports)
  add_dependencies(tst_masterdetail kvoffice_uno)
endif()
# Word, Excel and Calc reports, the blank copy and the .doc filler of a grid window on a real
# headless LibreOffice (where the office engine is built).
if(KV_OFFICE_ENGINE)
  kv_test(tst_officereport SOURCES ${KV_TEST_DIR}/tst_officereport.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
          LIBS kvplatform kvreports kvframework_testsupport PkgConfig::LIBZIP LABELS office)
  add_dependencies(tst_officereport kvoffice_uno)
endif()
# The screenshot gallery of the runtime on the demo, on a private X display with a window manager
# (`make shots`): its pictures go to build/shots.
kv_test(tst_shots SOURCES ${KV_TEST_DIR}/tst_shots.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kvframework_testsupport LABELS shots DISPLAY ENV KV_LIBRARY_PATH=${CMAKE_BINARY_DIR}/bin/dll)
target_compile_definitions(tst_shots PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(tst_shots about inserting Quillet customwnd_showcase)
# The runtime's start on an X display with a window manager, which maximises the main window after
# the windows of the start opened.
kv_test(tst_platformstart SOURCES ${KV_TEST_DIR}/tst_platformstart.cpp
        LIBS kvplatform kvframework_testsupport DISPLAY ENV KV_LIBRARY_PATH=${CMAKE_BINARY_DIR}/bin/dll)
target_compile_definitions(tst_platformstart PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(tst_platformstart customwnd_showcase)
# What a user does with the demo, through keys and clicks on the real widgets, over SQLite and Firebird.
kv_test(tst_scenarios SOURCES ${KV_TEST_DIR}/tst_scenarios.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kvreports kv_fbtest kvframework_testsupport PkgConfig::LIBZIP IN_PARTS)
target_compile_definitions(tst_scenarios PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                               KV_COMMON_SQL_DIR="${CMAKE_SOURCE_DIR}/Common/sql")
# Each scenario runs on SQLite and on Firebird, the history ones with a log database of each: in
# four parts (each back end, the record histories and the menu editor apart from the rest), so that
# each stays well inside its limit at twice its time on a busy machine.
# The scenarios apart from those: the windows and their editing first, then the rest (messages,
# reports, exports, drill-downs, administration). A busy machine (load 20 on 8 cores) takes about
# two and a half times as long as a quiet one; each part stays within its limit at that.
set(kv_scenarios_first "periodWindow|logInAndOpen|addEditAndDelete|everyDelete|deleteRefused|searchAndSort|userFilter|namedFilter|masterAndItsLines|changedGoods|lineTakesItsPrice|ordersWindowKeeps")
foreach(backend SQLite Firebird)
  string(TOLOWER ${backend} part)
  kv_test_part(tst_scenarios ${part} TIMEOUT 900 ROWS ${backend} FUNCTIONS "^(${kv_scenarios_first})")
  kv_test_part(tst_scenarios ${part}_more TIMEOUT 900 ROWS ${backend}
               FUNCTIONS "^(?!recordHistory|adminMenuEditor|${kv_scenarios_first})")
  kv_test_part(tst_scenarios ${part}_history TIMEOUT 900 ROWS ${backend} FUNCTIONS "^(recordHistory|adminMenuEditor)")
endforeach()
# The grid's own commands in the demo (search with filtering, sorting after a moved column, the
# sort button's face, the user filter's titles, closed look-up lists), over SQLite and Firebird.
kv_test(tst_demo_gridcommands SOURCES ${KV_TEST_DIR}/tst_demo_gridcommands.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kv_fbtest kvframework_testsupport IN_PARTS)
target_compile_definitions(tst_demo_gridcommands PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
foreach(backend SQLite Firebird)
  string(TOLOWER ${backend} part)
  kv_test_part(tst_demo_gridcommands ${part} TIMEOUT 600 ROWS ${backend})
endforeach()
# Their cases run on both back ends too: about two minutes each alone, more on a busy machine.
kv_test_timeout(tst_gridwindow 600)
kv_test_timeout(tst_gridwindow_search 600)
if(KV_OFFICE_ENGINE)
  target_compile_definitions(tst_scenarios PRIVATE KV_OFFICE_TESTS)
  add_dependencies(tst_scenarios kvoffice_uno)
endif()
# The demo on servers of the test's own (Firebird, and PostgreSQL through unixODBC): its windows,
# and edits, refreshes, reports, procedures, the log database and messages across a server restart.
kv_test(tst_servers SOURCES ${KV_TEST_DIR}/tst_servers.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kvreports kv_sqltest kv_fbtest kvframework_testsupport IN_PARTS
        ENV KV_LIBRARY_PATH=${CMAKE_BINARY_DIR}/testdll/dll)
add_dependencies(tst_servers testproc)
target_compile_definitions(tst_servers PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             KV_COMMON_SQL_DIR="${CMAKE_SOURCE_DIR}/Common/sql")
# Every case starts the program on a server and restarts it: one part per server.
kv_test_part(tst_servers firebird TIMEOUT 1200 ROWS Firebird)
kv_test_part(tst_servers postgresql TIMEOUT 1200 ROWS PostgreSQL)
# The cube and chart windows of the runtime, and the demo's cube and chart windows opened from its menu.
kv_test(tst_cubewindow SOURCES ${KV_TEST_DIR}/tst_cubewindow.cpp LIBS kvplatform kvcube kvdata kvframework_testsupport)
# The dimension drags along a bar and the clicks of xdotool need a real X server (Xvfb), when it is installed.
if(KV_XVFB_RUN)
  add_test(NAME tst_cubewindow_xvfb COMMAND ${KV_XVFB_RUN} -a $<TARGET_FILE:tst_cubewindow>
           dragAlongItsOwnBar filterButtonOfAnotherSectionOpensItsList filterButtonLeavesItsHoverWhenTheListCloses)
  set_tests_properties(tst_cubewindow_xvfb PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TZ=UTC;QT_FONT_DPI=96;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/tst_cubewindow_xvfb" TIMEOUT 300)
endif()
kv_test(tst_cubedemo SOURCES ${KV_TEST_DIR}/tst_cubedemo.cpp LIBS kvplatform kvcube kvframework_testsupport)
target_compile_definitions(tst_cubedemo PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
kv_test(tst_chartwindow SOURCES ${KV_TEST_DIR}/tst_chartwindow.cpp LIBS kvplatform kvcube kvdata kvframework_testsupport
        ENV KV_LIBRARY_PATH=${CMAKE_BINARY_DIR}/testdll/dll)
add_dependencies(tst_chartwindow testproc)
# The runtime's session without its main window: start-up, variables, the exit's saving rules.
kv_test(tst_session SOURCES ${KV_TEST_DIR}/tst_session.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kvframework_testsupport)
# The showcase configuration (demo/showcase) as a user works it: every field switch, grid command
# and control its windows reach, driven by keys and clicks, read back from its tables.
# Its window library and the plug-in libraries of its buttons come from the program's library folder.
kv_test(tst_showcase SOURCES ${KV_TEST_DIR}/tst_showcase.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kvframework_testsupport ENV KV_LIBRARY_PATH=${CMAKE_BINARY_DIR}/bin/dll)
target_compile_definitions(tst_showcase PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(tst_showcase customwnd_showcase inserting Vantrel Quillet)
kv_test_timeout(tst_showcase 600)

# The runtime ended by a signal: the program as `platform` runs, with a login of the test's, and the
# test that starts it on a copy of the demo and sends it the signal.
add_executable(kv_platform_session ${KV_TEST_DIR}/kv_platform_session.cpp)
target_link_libraries(kv_platform_session PRIVATE kvplatform)
kv_test(tst_programend SOURCES ${KV_TEST_DIR}/tst_programend.cpp LIBS kvfoundation kv_fbtest kv_sqltest kvframework_testsupport Qt6::Sql)
target_compile_definitions(tst_programend PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  KV_SESSION_PROGRAM="$<TARGET_FILE:kv_platform_session>")
add_dependencies(tst_programend kv_platform_session)
# The showcase on a Firebird server of the test's own: the windows that need a server (a sequence,
# server defaults, stored procedures and their set-up), built by the showcase's script.
kv_test(tst_showcase_firebird SOURCES ${KV_TEST_DIR}/tst_showcase_firebird.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
        LIBS kvplatform kv_fbtest kvframework_testsupport)
target_compile_definitions(tst_showcase_firebird PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
kv_test_timeout(tst_showcase_firebird 600)
if(KV_OFFICE_ENGINE)
  target_compile_definitions(tst_showcase_firebird PRIVATE KV_OFFICE_TESTS)
  target_link_libraries(tst_showcase_firebird PRIVATE kvreports)
  add_dependencies(tst_showcase_firebird kvoffice_uno)
endif()
