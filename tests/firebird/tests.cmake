# Firebird test support: fresh databases on the server of tests/firebird/server.sh.
add_library(kv_fbtest STATIC ${KV_TEST_DIR}/FbTestDatabase.cpp ${KV_TEST_DIR}/FbTestDatabase.h)
target_link_libraries(kv_fbtest PUBLIC kvframework_testsupport)
target_include_directories(kv_fbtest PUBLIC ${CMAKE_SOURCE_DIR} ${KV_TEST_DIR})
target_compile_definitions(kv_fbtest PRIVATE KV_FB_SERVER_SCRIPT="${KV_TEST_DIR}/server.sh")

kv_test(tst_firebird SOURCES ${KV_TEST_DIR}/tst_firebird.cpp LIBS kv_fbtest ${FBCLIENT_LIBRARY})
target_include_directories(tst_firebird PRIVATE ${FBCLIENT_INCLUDE_DIR})
target_compile_definitions(tst_firebird PRIVATE KV_FB_SERVER_SCRIPT="${KV_TEST_DIR}/server.sh")
