kv_test(tst_dataset SOURCES ${KV_TEST_DIR}/tst_dataset.cpp ${KV_TEST_DIR}/DbFixtures.h LIBS kvframework_testsupport)
