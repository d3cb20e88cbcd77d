# The query layer: parameters, back ends, BDE aliases, ADO connection strings, data sets.
add_library(kv_sqltest STATIC ${KV_TEST_DIR}/SqlTestBackends.cpp ${KV_TEST_DIR}/SqlTestBackends.h
            ${KV_TEST_DIR}/BdeTestDatabase.cpp ${KV_TEST_DIR}/BdeTestDatabase.h)
target_link_libraries(kv_sqltest PUBLIC kv_fbtest kv_pgtest)
target_include_directories(kv_sqltest PUBLIC ${KV_TEST_DIR})

kv_test(tst_sql_contract SOURCES ${KV_TEST_DIR}/tst_sql_contract.cpp LIBS kv_sqltest)
kv_test(tst_bde_ado SOURCES ${KV_TEST_DIR}/tst_bde_ado.cpp LIBS kv_sqltest)
kv_test(tst_transactioncalls SOURCES ${KV_TEST_DIR}/tst_transactioncalls.cpp LIBS kvframework)

add_library(kv_sqlbig STATIC ${KV_TEST_DIR}/SqliteBigTable.cpp ${KV_TEST_DIR}/SqliteBigTable.h)
target_link_libraries(kv_sqlbig PUBLIC kvframework PkgConfig::SQLITE3)
target_include_directories(kv_sqlbig PUBLIC ${KV_TEST_DIR})
kv_test(tst_sql_grid SOURCES ${KV_TEST_DIR}/tst_sql_grid.cpp LIBS kv_sqlbig kvframework_ui kvframework_testsupport)
kv_bench(bench_sqlite_grid SOURCES ${KV_TEST_DIR}/bench_sqlite_grid.cpp LIBS kv_sqlbig kvframework_ui)
kv_test(tst_sqlite_statement SOURCES ${KV_TEST_DIR}/tst_sqlite_statement.cpp LIBS kvframework PkgConfig::SQLITE3)
kv_fuzzer(fuzz_sqltexts SOURCES ${KV_TEST_DIR}/fuzz_sqltexts.cpp LIBS kvframework)
