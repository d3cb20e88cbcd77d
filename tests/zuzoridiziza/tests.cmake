# The documentation program: the configuration tree, dependencies, diagnostics, search, profiles
# and documents.
kv_test(tst_zuz_metadatatree SOURCES ${KV_TEST_DIR}/tst_zuz_metadatatree.cpp ${KV_TEST_DIR}/ZuzFixture.cpp
  LIBS kvzuzoridiziza kvframework_testsupport)
target_compile_definitions(tst_zuz_metadatatree PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
kv_test(tst_zuz_checks SOURCES ${KV_TEST_DIR}/tst_zuz_checks.cpp ${KV_TEST_DIR}/ZuzFixture.cpp
  LIBS kvzuzoridiziza kvframework_testsupport)
target_compile_definitions(tst_zuz_checks PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
kv_test(tst_zuz_documents SOURCES ${KV_TEST_DIR}/tst_zuz_documents.cpp ${KV_TEST_DIR}/ZuzFixture.cpp
  LIBS kvzuzoridiziza kvframework_testsupport ENV KV_LIBRARY_PATH=${CMAKE_BINARY_DIR}/bin/dll)
target_compile_definitions(tst_zuz_documents PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(tst_zuz_documents Vantrel Quillet inserting about)
# The screenshot gallery of the documentation program on the demo (`make shots`).
kv_test(tst_zuz_shots SOURCES ${KV_TEST_DIR}/tst_zuz_shots.cpp LIBS kvzuzoridiziza kvframework_testsupport
        LABELS shots DISPLAY ENV KV_LIBRARY_PATH=${CMAKE_BINARY_DIR}/bin/dll)
target_compile_definitions(tst_zuz_shots PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(tst_zuz_shots about)
