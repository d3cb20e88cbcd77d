kv_test(tst_kvcdsminiwebtunnel SOURCES ${KV_TEST_DIR}/tst_kvcdsminiwebtunnel.cpp ${KV_TEST_DIR}/TestHttpService.h
        LIBS kvdata kvframework_testsupport)
kv_test(tst_kvcds1c83tunnel SOURCES ${KV_TEST_DIR}/tst_kvcds1c83tunnel.cpp LIBS kvdata kvframework_testsupport)
kv_test(tst_kvcdssession SOURCES ${KV_TEST_DIR}/tst_kvcdssession.cpp LIBS kvdata kvframework_testsupport)
kv_fuzzer(fuzz_xmlanswer SOURCES ${KV_TEST_DIR}/fuzz_xmlanswer.cpp LIBS kvdata)
