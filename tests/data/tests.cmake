# Client-dataset layer and tunnels: sessions, databases, tables and queries; the web tunnel
# against a service inside the test process; the 1C:Enterprise tunnel against a fake connector.
kv_test(tst_kvcdsminiwebtunnel SOURCES ${KV_TEST_DIR}/tst_kvcdsminiwebtunnel.cpp ${KV_TEST_DIR}/TestHttpService.h
        LIBS kvdata kvframework_testsupport)
kv_test(tst_kvcds1c83tunnel SOURCES ${KV_TEST_DIR}/tst_kvcds1c83tunnel.cpp LIBS kvdata kvframework_testsupport)
kv_test(tst_kvcdssession SOURCES ${KV_TEST_DIR}/tst_kvcdssession.cpp LIBS kvdata kvframework_testsupport)
kv_fuzzer(fuzz_xmlanswer SOURCES ${KV_TEST_DIR}/fuzz_xmlanswer.cpp LIBS kvdata)

# Connections and data technologies: the connection model, BDE/ADO/IBX connections and their
# scripts, the query builder and the technologies' SQL.
kv_test(tst_connectionlist SOURCES ${KV_TEST_DIR}/tst_connectionlist.cpp
        LIBS kvdata kv_sqltest kvframework_testsupport)
kv_test(tst_querybuilder SOURCES ${KV_TEST_DIR}/tst_querybuilder.cpp LIBS kvdata kvframework_testsupport)
# Meta sources: the definition and its section, filters, SQL macros; the source over databases.
kv_test(tst_kvmetadata SOURCES ${KV_TEST_DIR}/tst_kvmetadata.cpp LIBS kvdata kvframework_testsupport)
kv_test(tst_kvmetasource SOURCES ${KV_TEST_DIR}/tst_kvmetasource.cpp
        LIBS kvdata kv_sqltest kvframework_testsupport)
target_compile_definitions(tst_kvmetasource PRIVATE KV_FB_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/firebird/server.sh")
kv_test(tst_ibxconnection SOURCES ${KV_TEST_DIR}/tst_ibxconnection.cpp LIBS kvdata kv_fbtest)
kv_test(tst_technologies SOURCES ${KV_TEST_DIR}/tst_technologies.cpp LIBS kvdata kvframework_testsupport)
kv_test(tst_storedproc SOURCES ${KV_TEST_DIR}/tst_storedproc.cpp LIBS kvdata kv_fbtest kvframework_testsupport)
kv_test(tst_metafilter SOURCES ${KV_TEST_DIR}/tst_metafilter.cpp LIBS kvdata kvframework_testsupport)
# The user filter over a meta source, the source's modal views, the meta source editor.
kv_test(tst_metafiltersource SOURCES ${KV_TEST_DIR}/tst_metafiltersource.cpp ${KV_TEST_DIR}/MetaSourceFixture.h
        LIBS kvdata kvframework_testsupport)
kv_test(tst_metasourceviews SOURCES ${KV_TEST_DIR}/tst_metasourceviews.cpp ${KV_TEST_DIR}/MetaSourceFixture.h
        LIBS kvdata kvframework_testsupport)
kv_test(tst_metasourceedit SOURCES ${KV_TEST_DIR}/tst_metasourceedit.cpp ${KV_TEST_DIR}/MetaSourceFixture.h
        LIBS kvdata kvframework_testsupport)
# The SQL a meta source produces for typical window settings.
kv_test(tst_metasourcesql SOURCES ${KV_TEST_DIR}/tst_metasourcesql.cpp ${KV_TEST_DIR}/MetaSourceFixture.h
        LIBS kvdata kvframework_testsupport)
# Parameter links between windows and their editors; the record edit dialog.
# On the offscreen screen of a usual desktop (1280 x 800), which the editors' sizes are checked against.
kv_test(tst_kvlinks SOURCES ${KV_TEST_DIR}/tst_kvlinks.cpp LIBS kvdata kvframework_testsupport
        ENV QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/screens/1280x800.json)
kv_test(tst_kvdbeditdlg SOURCES ${KV_TEST_DIR}/tst_kvdbeditdlg.cpp LIBS kvdata kv_sqltest kvframework_testsupport)
kv_fuzzer(fuzz_windowfile SOURCES ${KV_TEST_DIR}/fuzz_windowfile.cpp LIBS kvdata)
# The in-memory data set kept in an ini file; the menu table of "menu.ini".
kv_test(tst_kviniclientdataset SOURCES ${KV_TEST_DIR}/tst_kviniclientdataset.cpp ${CMAKE_SOURCE_DIR}/tests/AllocationCount.cpp LIBS kvdata kvframework_testsupport)
kv_test(tst_kvmenudataset SOURCES ${KV_TEST_DIR}/tst_kvmenudataset.cpp ${KV_TEST_DIR}/MenuFixture.h
        LIBS kvdata kvframework_testsupport)
kv_fuzzer(fuzz_menufile SOURCES ${KV_TEST_DIR}/fuzz_menufile.cpp LIBS kvdata)
