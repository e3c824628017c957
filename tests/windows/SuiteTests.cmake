# The C++ tests of a cross build, run through CMAKE_CROSSCOMPILING_EMULATOR:
# one ctest per GoogleTest suite (the suites named in the sources), the
# export table of qelNative.dll and the loading of its entry points.
#
# Under wine, a persistent wineserver is started first (fixture "wine") with
# its standard streams closed: a server started by the first test would
# hold that test's output pipe open and make ctest wait for it to linger
# out, some seconds per test.
set(_suites)
foreach(_src IN LISTS QEL_CPP_TEST_SOURCES)
  file(STRINGS ${_src} _lines REGEX "^TEST(_F|_P)?\\(")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^TEST(_F|_P)?\\(([A-Za-z0-9_]+),")
      list(APPEND _suites ${CMAKE_MATCH_2})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES _suites)
# Suites whose expectations are another platform's tables rather than the
# library's behaviour: Windows' code page 932 defines bytes (0x80, 0xA0,
# 0xFD-0xFF) that glibc's SHIFT_JIS leaves undefined.
set(QEL_CROSS_SKIPPED_SUITES SystemTextShiftJisTest CACHE STRING
    "GoogleTest suites not run in cross builds")
list(REMOVE_ITEM _suites ${QEL_CROSS_SKIPPED_SUITES})

set(_fixture)
if(QEL_WINE)
  find_program(QEL_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(QEL_WINESERVER NAMES wineserver64 wineserver)
  set(_prefix ${CMAKE_BINARY_DIR}/wineprefix)
  add_test(NAME windows.wine-start
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-server.sh start ${_prefix} ${QEL_WINE} ${QEL_WINESERVER})
  add_test(NAME windows.wine-stop
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine-server.sh stop ${_prefix} ${QEL_WINE} ${QEL_WINESERVER})
  set_tests_properties(windows.wine-start PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
  set_tests_properties(windows.wine-stop PROPERTIES FIXTURES_CLEANUP wine)
  set(_fixture wine)
endif()

foreach(_suite IN LISTS _suites)
  add_test(NAME cpp.${_suite} COMMAND qel_tests --gtest_filter=${_suite}.*:*/${_suite}.*)
  set_tests_properties(cpp.${_suite} PROPERTIES FIXTURES_REQUIRED "${_fixture}" TIMEOUT 300)
endforeach()

if(TARGET qelNative)
  add_test(NAME windows.exported-symbols
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../exported-symbols-pe.sh ${CMAKE_OBJDUMP}
            $<TARGET_FILE:qelNative>)
  # Loads the DLL as a JVM would and finds every entry point by name.
  add_executable(qel_load_jni ${CMAKE_CURRENT_LIST_DIR}/LoadJniLibrary.cc)
  add_test(NAME windows.load-jni-library
    COMMAND qel_load_jni $<TARGET_FILE:qelNative> ${CMAKE_CURRENT_LIST_DIR}/../jni-entry-points.txt)
  set_tests_properties(windows.load-jni-library PROPERTIES FIXTURES_REQUIRED "${_fixture}")
endif()
