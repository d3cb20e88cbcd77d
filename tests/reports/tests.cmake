# Template reports: tags and their switches; the report component (settings, sources, master-detail,
# the run with the text and RTF back ends over in-memory and SQLite data); the RTF document writer.
kv_test(tst_reporttags SOURCES ${KV_TEST_DIR}/tst_reporttags.cpp LIBS kvreports kvframework_testsupport)
kv_test(tst_baseexport SOURCES ${KV_TEST_DIR}/tst_baseexport.cpp ${KV_TEST_DIR}/ReportFixture.h
        LIBS kvreports kvframework_testsupport)
kv_test(tst_textreport SOURCES ${KV_TEST_DIR}/tst_textreport.cpp ${KV_TEST_DIR}/ReportFixture.h
        LIBS kvreports kvframework_testsupport)
kv_test(tst_rtfexport SOURCES ${KV_TEST_DIR}/tst_rtfexport.cpp LIBS kvreports kvframework_testsupport)
kv_test(tst_rtfexportedit SOURCES ${KV_TEST_DIR}/tst_rtfexportedit.cpp ${KV_TEST_DIR}/ReportFixture.h
        LIBS kvreports kvframework_testsupport)
kv_test(tst_baseexportedit SOURCES ${KV_TEST_DIR}/tst_baseexportedit.cpp ${KV_TEST_DIR}/ReportFixture.h
        LIBS kvreports kvframework_testsupport)
kv_test(tst_reportwizard SOURCES ${KV_TEST_DIR}/tst_reportwizard.cpp ${KV_TEST_DIR}/ReportFixture.h
        LIBS kvreports kvframework_testsupport)
kv_test(tst_reportfill SOURCES ${KV_TEST_DIR}/tst_reportfill.cpp ${KV_TEST_DIR}/ReportFixture.h
        LIBS kvreports kvframework_testsupport)
# The document filler: Word, OpenDocument and RTF copies filled with a record's values.
kv_test(tst_mswordcut SOURCES ${KV_TEST_DIR}/tst_mswordcut.cpp LIBS kvreports kvframework_testsupport)
kv_fuzzer(fuzz_documents SOURCES ${KV_TEST_DIR}/fuzz_documents.cpp LIBS kvreports)
