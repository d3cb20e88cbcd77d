kv_test(tst_updateserver SOURCES ${KV_TEST_DIR}/tst_updateserver.cpp LIBS kvrurad kvframework_testsupport)
kv_test(tst_ruradsecurity SOURCES ${KV_TEST_DIR}/tst_ruradsecurity.cpp
  LIBS kvrurad kv_fbtest kvframework_testsupport)
target_compile_definitions(tst_ruradsecurity PRIVATE KV_COMMON_SQL_DIR="${CMAKE_SOURCE_DIR}/Common/sql")
kv_test(tst_ulvoconfiguration SOURCES ${KV_TEST_DIR}/tst_ulvoconfiguration.cpp LIBS kvrurad kvframework_testsupport)
