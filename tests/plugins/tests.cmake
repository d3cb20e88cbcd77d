# The plug-in libraries, loaded from the build's "dll" folder as the program loads them.
set(KV_PLUGIN_ENV KV_LIBRARY_PATH=${CMAKE_BINARY_DIR}/bin/dll)
kv_test(tst_plugincontract SOURCES ${KV_TEST_DIR}/tst_plugincontract.cpp
  LIBS kvplugincontract kvframework_testsupport)
kv_test(tst_inserting SOURCES ${KV_TEST_DIR}/tst_inserting.cpp ${KV_TEST_DIR}/PluginHost.cpp
  LIBS kvplugincontract kvframework_testsupport kv_fbtest ENV ${KV_PLUGIN_ENV})
add_dependencies(tst_inserting inserting)
if(TARGET Vantrel)
  kv_test(tst_vantrel SOURCES ${KV_TEST_DIR}/tst_vantrel.cpp ${KV_TEST_DIR}/PluginHost.cpp ${KV_TEST_DIR}/ScriptServer.cpp
    LIBS Vantrel_core kvframework_testsupport ENV ${KV_PLUGIN_ENV})
  add_dependencies(tst_vantrel Vantrel)
endif()
if(TARGET Quillet)
  kv_test(tst_quillet SOURCES ${KV_TEST_DIR}/tst_quillet.cpp ${KV_TEST_DIR}/PluginHost.cpp
    ${CMAKE_SOURCE_DIR}/tests/AllocationCount.cpp
    LIBS Quillet_core kvframework_testsupport ENV ${KV_PLUGIN_ENV})
  add_dependencies(tst_quillet Quillet)
  kv_fuzzer(fuzz_quilletvalues SOURCES ${KV_TEST_DIR}/fuzz_quilletvalues.cpp LIBS Quillet_core)
endif()
# The about window: the demo's about library, one without its export, none.
add_library(about_noexport MODULE ${KV_TEST_DIR}/about_noexport.cpp)
target_link_libraries(about_noexport PRIVATE Qt6::Core)
set_target_properties(about_noexport PROPERTIES PREFIX "" OUTPUT_NAME about
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/testdll/about_noexport)
kv_test(tst_about SOURCES ${KV_TEST_DIR}/tst_about.cpp LIBS kvcommon kvframework_testsupport)
target_compile_definitions(tst_about PRIVATE KV_DEMO_DLL="${CMAKE_BINARY_DIR}/bin/dll"
  KV_NOEXPORT_DLL="${CMAKE_BINARY_DIR}/testdll/about_noexport")
add_dependencies(tst_about about about_noexport)
