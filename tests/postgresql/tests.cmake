# PostgreSQL test support: fresh databases through psqlODBC on the server of tests/postgresql/server.sh.
add_library(kv_pgtest STATIC ${KV_TEST_DIR}/PgTestDatabase.cpp ${KV_TEST_DIR}/PgTestDatabase.h)
target_link_libraries(kv_pgtest PUBLIC Qt6::Core Qt6::Sql)
target_include_directories(kv_pgtest PUBLIC ${KV_TEST_DIR})
target_compile_definitions(kv_pgtest PRIVATE KV_PG_SERVER_SCRIPT="${KV_TEST_DIR}/server.sh")
