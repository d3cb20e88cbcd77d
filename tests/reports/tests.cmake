# Template reports: tags and their switches; the report component (settings, sources, master-detail,
# the run with the text and RTF back ends over in-memory and SQLite data); the RTF document writer.
kv_test(tst_reporttags SOURCES ${KV_TEST_DIR}/tst_reporttags.cpp LIBS kvreports kvframework_testsupport)
kv_test(tst_baseexport SOURCES ${KV_TEST_DIR}/tst_baseexport.cpp ${KV_TEST_DIR}/ReportFixture.h
        LIBS kvreports kvframework_testsupport)
kv_test(tst_textreport SOURCES ${KV_TEST_DIR}/tst_textreport.cpp ${KV_TEST_DIR}/ReportFixture.h
        LIBS kvreports kvframework_testsupport)
# The files the text back ends write, byte for byte, against the stored outputs.
kv_test(tst_textreportoutputs SOURCES ${KV_TEST_DIR}/tst_textreportoutputs.cpp ${KV_TEST_DIR}/ReportFixture.h
        LIBS kvreports kvframework_testsupport)
target_compile_definitions(tst_textreportoutputs PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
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
kv_test(tst_mswordcut SOURCES ${KV_TEST_DIR}/tst_mswordcut.cpp LIBS kvreports kvframework_testsupport PkgConfig::LIBZIP)
kv_fuzzer(fuzz_documents SOURCES ${KV_TEST_DIR}/fuzz_documents.cpp LIBS kvreports)
# The office back ends (Word, Excel, Calc), the blank copy and the .doc filler on the fake office
# engine.
kv_test(tst_officereports SOURCES ${KV_TEST_DIR}/tst_officereports.cpp ${KV_TEST_DIR}/ReportFixture.h
        LIBS kvreports kvframework_testsupport PkgConfig::LIBZIP)
# The office engine on a real headless LibreOffice (where the engine is built).
if(KV_OFFICE_ENGINE)
  kv_test(tst_officeengine SOURCES ${KV_TEST_DIR}/tst_officeengine.cpp ${KV_TEST_DIR}/OfficeSession.h
          LIBS kvreports kvframework_testsupport PkgConfig::LIBZIP LABELS office)
  add_dependencies(tst_officeengine kvoffice_uno)
  target_compile_definitions(tst_officeengine PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # A full disk under LibreOffice: the wizard's .xls export and a Calc report.
  kv_test(tst_officefulldisk SOURCES ${KV_TEST_DIR}/tst_officefulldisk.cpp ${KV_TEST_DIR}/OfficeSession.h
          ${KV_TEST_DIR}/ExportFixture.h ${KV_TEST_DIR}/ReportFixture.h LIBS kvreports kvframework_testsupport
          LABELS office)
  add_dependencies(tst_officefulldisk kvoffice_uno)
endif()
if(KV_OFFICE_ENGINE)
  kv_bench(bench_officereport SOURCES ${KV_TEST_DIR}/bench_officereport.cpp LIBS kvreports)
  if(TARGET bench_officereport)
    add_dependencies(bench_officereport kvoffice_uno)
  endif()
endif()
# A 100,000-record report against a plain loop writing the same bytes.
kv_bench(bench_report SOURCES ${KV_TEST_DIR}/bench_report.cpp LIBS kvreports kvframework_testsupport)
# The export wizard and its writers: every format read back by outside readers (LibreOffice,
# Python, sqlite3, pdftotext); the wizard's pages driven through their buttons.
kv_test(tst_exportformats SOURCES ${KV_TEST_DIR}/tst_exportformats.cpp ${KV_TEST_DIR}/ExportFixture.h
        LIBS kvreports kvframework_testsupport)
kv_test(tst_exportwizard SOURCES ${KV_TEST_DIR}/tst_exportwizard.cpp ${KV_TEST_DIR}/ExportFixture.h
        LIBS kvreports kvframework_testsupport)
kv_test(tst_exportwriters SOURCES ${KV_TEST_DIR}/tst_exportwriters.cpp LIBS kvreports kvframework_testsupport)
kv_bench(bench_export SOURCES ${KV_TEST_DIR}/bench_export.cpp LIBS kvreports kv_sqlbig PkgConfig::XLSXWRITER)
# The data grid.
kv_test(tst_kvdbgrid SOURCES ${KV_TEST_DIR}/tst_kvdbgrid.cpp ${KV_TEST_DIR}/TestGridSource.h
        LIBS kvreports kv_sqltest kvframework_testsupport)
