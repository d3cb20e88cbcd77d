# The data grid and the grid window.
kv_test(tst_kvdbgrid SOURCES ${KV_TEST_DIR}/tst_kvdbgrid.cpp ${KV_TEST_DIR}/TestGridSource.h
        LIBS kvplatform kv_sqltest kvframework_testsupport)
kv_bench(bench_kvdbgrid SOURCES ${KV_TEST_DIR}/bench_kvdbgrid.cpp LIBS kvplatform kv_sqlbig)
