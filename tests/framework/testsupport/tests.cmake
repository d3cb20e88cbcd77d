# The picture checks of the screenshot gallery, on small windows with the faults they must find.
kv_test(tst_screenshots SOURCES ${KV_TEST_DIR}/tst_screenshots.cpp LIBS kvframework_testsupport)
