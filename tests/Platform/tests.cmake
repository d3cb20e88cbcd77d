kv_test(tst_runtime SOURCES ${KV_TEST_DIR}/tst_runtime.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
  LIBS kvplatform kvframework_testsupport)
kv_test(tst_kvmenudataset SOURCES ${KV_TEST_DIR}/tst_kvmenudataset.cpp ${KV_TEST_DIR}/PlatformFixture.cpp
  LIBS kvplatform kvframework_testsupport)
