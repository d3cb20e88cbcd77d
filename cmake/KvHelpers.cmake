# Helpers shared by every folder.

# Every Qt module the system uses; tests link all of them so they share one precompiled header.
set(KV_QT_ALL Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::Network Qt6::Xml Qt6::PrintSupport
    Qt6::Charts Qt6::Svg Qt6::Test)

# The precompiled Qt headers that every library and test reuses.
set(KV_PCH_HEADERS <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QObject>
    <QtCore/QDateTime> <QtCore/QHash> <QtCore/QMap> <QtCore/QVector> <QtCore/QPointer>
    <functional> <memory> <vector> <string>)

# kv_library(NAME name SHARED|STATIC DIRS dir... LIBS lib... [PRIVATE_LIBS lib...] [RESOURCES file...]
#            [EXCLUDE regex...])
# Globs *.cpp and *.h of each given folder (not of its sub-folders: every folder of a library is
# named), leaving out main.cpp. LIBS are the libraries whose headers the library's own headers
# include (public); PRIVATE_LIBS are used by its sources only. Every header includes by its path
# from the repository's root, so that root is on the include path of the library and of whatever
# includes its headers.
function(kv_library)
  cmake_parse_arguments(A "SHARED;STATIC" "NAME" "DIRS;LIBS;PRIVATE_LIBS;RESOURCES;EXCLUDE" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    if(NOT IS_DIRECTORY ${d})
      message(FATAL_ERROR "kv_library(${A_NAME}): no folder ${d}")
    endif()
    file(GLOB s CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h)
    list(APPEND srcs ${s})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  foreach(e ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${e}")
  endforeach()
  if(A_STATIC)
    add_library(${A_NAME} STATIC ${srcs} ${A_RESOURCES})
  else()
    add_library(${A_NAME} SHARED ${srcs} ${A_RESOURCES})
  endif()
  target_link_libraries(${A_NAME} PUBLIC ${A_LIBS})
  if(A_PRIVATE_LIBS)
    target_link_libraries(${A_NAME} PRIVATE ${A_PRIVATE_LIBS})
  endif()
  target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_precompile_headers(${A_NAME} PRIVATE ${KV_PCH_HEADERS})
endfunction()

# kv_test(name SOURCES file... LIBS lib... [ENV VAR=VALUE...] [LABELS l...] [DISPLAY] [IN_PARTS])
# A Qt Test executable registered with CTest, run offscreen in the fixed test environment. With
# DISPLAY it runs on a private X display with a window manager (scripts/with-display), writes its
# pictures to build/shots and is skipped where Xvfb or the window manager is missing. Each test keeps
# its settings (record search, export wizard) in a folder of its own, never the user's.
# Without KV_TESTS (benchmark and fuzz builds) the target is still declared, so the folders' test lists
# may set its properties, but it is left out of the default build and not registered with CTest.
# With IN_PARTS the program is registered only by its parts (kv_test_part).
function(kv_test name)
  cmake_parse_arguments(A "DISPLAY;IN_PARTS" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  if(NOT KV_TESTS)
    add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${KV_QT_ALL} ${A_LIBS})
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${KV_QT_ALL} ${A_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_precompile_headers(${name} REUSE_FROM kv_pch_test)
  if(A_DISPLAY)
    add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/with-display $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;TZ=UTC;QT_FONT_DPI=96;KV_SHOTS_DIR=${CMAKE_BINARY_DIR}/shots;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${name};${A_ENV}"
      TIMEOUT 600)
  else()
    set(env "QT_QPA_PLATFORM=offscreen;TZ=UTC;QT_FONT_DPI=96;KV_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;KV_OFFICE_START_SECONDS=180;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${name};${A_ENV}")
    if(A_IN_PARTS)
      set_property(TARGET ${name} PROPERTY KV_TEST_ENV "${env}")
      return()
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
  endif()
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# kv_test_timeout(name seconds): a longer time limit for a long test. Qt Test's own watchdog
# (QTEST_FUNCTION_TIMEOUT, 300 s when unset) is moved with it: in the Qt of Debian 12 that watchdog
# often counts the whole run rather than one test function, so a run past 300 s (the scenario and
# server tests under the sanitizers) was ended there. It now ends a hang 30 s before CTest would,
# still with its stack trace.
function(kv_test_timeout name seconds)
  if(NOT KV_TESTS)
    return()
  endif()
  math(EXPR watchdog "(${seconds} - 30) * 1000")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${seconds})
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${watchdog}")
endfunction()

# kv_test_part(name part TIMEOUT seconds [ROWS tag...] [FUNCTIONS regex]): one CTest test
# "name_part" running a part of the test program name (declared IN_PARTS): the global data rows of
# those tags and the test functions whose names match the regular expression (tests/TestParts.h).
# Qt Test's watchdog ends a hang 30 s before CTest would, as with kv_test_timeout.
function(kv_test_part name part)
  cmake_parse_arguments(A "" "TIMEOUT;FUNCTIONS" "ROWS" ${ARGN})
  if(NOT KV_TESTS)
    return()
  endif()
  get_property(env TARGET ${name} PROPERTY KV_TEST_ENV)
  string(REPLACE ";" "," rows "${A_ROWS}")
  math(EXPR watchdog "(${A_TIMEOUT} - 30) * 1000")
  add_test(NAME ${name}_${part} COMMAND ${name})
  set_tests_properties(${name}_${part} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "${env};KV_TEST_ROWS=${rows};KV_TEST_FUNCTIONS=${A_FUNCTIONS};QTEST_FUNCTION_TIMEOUT=${watchdog}")
endfunction()

# kv_bench(name SOURCES file... LIBS lib...): a Google Benchmark program run by `make bench`.
function(kv_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KV_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${A_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set_property(GLOBAL APPEND PROPERTY KV_BENCHES ${name})
endfunction()

# kv_fuzzer(name SOURCES file... LIBS lib...): a libFuzzer target run by `make fuzz`; an input slower
# than KV_FUZZ_LIMIT seconds fails the run.
function(kv_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KV_FUZZ)
    return()
  endif()
  # Each input is timed by the wrapper of tests/fuzz/FuzzTimeLimit.cpp (KV_FUZZ_LIMIT seconds).
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTimeLimit.cpp)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer -Wl,--wrap=LLVMFuzzerTestOneInput)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set_property(GLOBAL APPEND PROPERTY KV_FUZZERS ${name})
endfunction()

