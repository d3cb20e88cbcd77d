# The cube engine: common types, column cache with date splits, cell matrix, headers, engine,
# source and views, over client data sets and once over SQLite through a meta source.
kv_test(tst_cubecache SOURCES ${KV_TEST_DIR}/tst_cubecache.cpp ${KV_TEST_DIR}/CubeFixture.h
        LIBS kvcube kvframework_testsupport)
kv_test(tst_cubeengine SOURCES ${KV_TEST_DIR}/tst_cubeengine.cpp ${KV_TEST_DIR}/CubeFixture.h
        LIBS kvcube kvframework_testsupport)
kv_test(tst_cubemetasource SOURCES ${KV_TEST_DIR}/tst_cubemetasource.cpp LIBS kvcube kvdata kvframework_testsupport)
kv_test(tst_kvpreferlist SOURCES ${KV_TEST_DIR}/tst_kvpreferlist.cpp ${KV_TEST_DIR}/CubeFixture.h
        LIBS kvcube kvframework_testsupport)
kv_test(tst_cuberesizer SOURCES ${KV_TEST_DIR}/tst_cuberesizer.cpp LIBS kvcube)
kv_bench(bench_cube SOURCES ${KV_TEST_DIR}/bench_cube.cpp LIBS kvcube PkgConfig::SQLITE3)
kv_test(tst_cubegrid SOURCES ${KV_TEST_DIR}/tst_cubegrid.cpp ${KV_TEST_DIR}/CubeFixture.h
        LIBS kvcube kvframework_testsupport)
# Its drags by the mouse need a window system's drag: on a real X server (Xvfb), when it is installed.
find_program(KV_XVFB_RUN xvfb-run)
if(KV_XVFB_RUN)
  add_test(NAME tst_cubegrid_xvfb COMMAND ${KV_XVFB_RUN} -a $<TARGET_FILE:tst_cubegrid> dropsOnBarsByMouse dragCursorsShowWhereTheDimensionLands)
  set_tests_properties(tst_cubegrid_xvfb PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TZ=UTC;QT_FONT_DPI=96;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/tst_cubegrid_xvfb" TIMEOUT 300)
endif()
# The wavelet trend, the HTML export, the cube component, its dialogs and charts.
kv_test(tst_wavutils SOURCES ${KV_TEST_DIR}/tst_wavutils.cpp LIBS kvcube)
kv_test(tst_cubeexport SOURCES ${KV_TEST_DIR}/tst_cubeexport.cpp ${KV_TEST_DIR}/CubeFixture.h
        LIBS kvcube kvframework_testsupport)
kv_test(tst_cubedialogs SOURCES ${KV_TEST_DIR}/tst_cubedialogs.cpp ${KV_TEST_DIR}/CubeFixture.h
        LIBS kvcube kvframework_testsupport)
kv_test(tst_cubechart SOURCES ${KV_TEST_DIR}/tst_cubechart.cpp ${KV_TEST_DIR}/CubeFixture.h
        LIBS kvcube kvframework_testsupport)
kv_test(tst_kvdbcube SOURCES ${KV_TEST_DIR}/tst_kvdbcube.cpp LIBS kvcube kvdata kvframework_testsupport)
kv_test(tst_kvdbchart SOURCES ${KV_TEST_DIR}/tst_kvdbchart.cpp LIBS kvcube kvdata kvframework_testsupport)
# What the cube grid, the cube component and the charts paint, from offscreen grabs.
kv_test(tst_cubepaint SOURCES ${KV_TEST_DIR}/tst_cubepaint.cpp ${KV_TEST_DIR}/CubeFixture.h
        LIBS kvcube kvdata kvframework_testsupport)
# The header grids in step with the values after a new size, on a desktop whose window manager
# answers the size after the paint (Xvfb with openbox).
if(KV_TESTS)
  add_test(NAME tst_cubepaint_display COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display $<TARGET_FILE:tst_cubepaint>
           columnHeaders endShowsTheFirstColumnWhole rowHeaders)
  set_tests_properties(tst_cubepaint_display PROPERTIES SKIP_RETURN_CODE 77
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TZ=UTC;QT_FONT_DPI=96;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/tst_cubepaint_display" TIMEOUT 300)
endif()
# The value list of a dimension opened at the screen's right and bottom edges, where the window
# manager has placed the window (Xvfb with openbox).
if(KV_TESTS)
  add_test(NAME tst_cubegrid_display COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display $<TARGET_FILE:tst_cubegrid>
           valueListStaysOnScreen)
  set_tests_properties(tst_cubegrid_display PROPERTIES SKIP_RETURN_CODE 77
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TZ=UTC;QT_FONT_DPI=96;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/tst_cubegrid_display" TIMEOUT 300)
endif()
