# The cube engine: common types, column cache with date splits, cell matrix, headers, engine,
# source and views, over client data sets and once over SQLite through a meta source.
kv_test(tst_cubecache SOURCES ${KV_TEST_DIR}/tst_cubecache.cpp ${KV_TEST_DIR}/CubeFixture.h
        LIBS kvcube kvframework_testsupport)
