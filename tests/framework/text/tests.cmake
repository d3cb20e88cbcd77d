# Text tests run again under other process locales: the format profile and the collator must not follow them.
function(kv_text_test name)
  kv_test(${name} SOURCES ${KV_TEST_DIR}/${name}.cpp LIBS kvframework_testsupport)
  foreach(lang de_DE en_US)
    add_test(NAME ${name}_${lang} COMMAND ${name})
    set_tests_properties(${name}_${lang} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;QT_FONT_DPI=96;LANG=${lang}.UTF-8;LC_ALL=${lang}.UTF-8"
      TIMEOUT 300)
  endforeach()
endfunction()

kv_text_test(tst_formatsettings)
kv_text_test(tst_stringlist)
kv_test(tst_rtftext SOURCES ${KV_TEST_DIR}/tst_rtftext.cpp LIBS kvframework_testsupport)
