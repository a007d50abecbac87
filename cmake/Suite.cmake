# Common compile settings and helpers for every target of the suite.

add_library(suite_options INTERFACE)
target_include_directories(suite_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(suite_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local -Wno-missing-field-initializers)
# GCC 12 reports false array-bounds/restrict/stringop warnings inside the standard library when it
# inlines at -O2 and above (GCC bugs 105329, 105651, 106199); the sanitizer builds catch the real ones.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(suite_options INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:-Wno-array-bounds -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread>)
endif()
if(SUITE_WERROR)
  target_compile_options(suite_options INTERFACE -Werror)
endif()
if(SUITE_SANITIZE)
  target_compile_options(suite_options INTERFACE -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
  target_link_options(suite_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()

# Sanitizer options and the leak suppressions are compiled into every test, so they hold however
# the test is started (ctest, a debugger, by hand).
file(READ ${PROJECT_SOURCE_DIR}/scripts/lsan.supp SUITE_LSAN_SUPPRESSIONS)
configure_file(${PROJECT_SOURCE_DIR}/platform/testing/sanitizer_defaults.cpp.in
               ${PROJECT_BINARY_DIR}/generated/sanitizer_defaults.cpp @ONLY)

# suite_library(NAME SOURCES... [LIBS ...]) : a static library with the suite's options.
function(suite_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PUBLIC suite_options ${ARG_LIBS})
endfunction()

# suite_program(NAME SOURCES... [LIBS ...]) : a program, placed in bin/.
function(suite_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE suite_options ${ARG_LIBS})
endfunction()

# suite_test(NAME SOURCES... [LIBS ...] [GUI]) : a GoogleTest executable registered with CTest.
# GUI tests get a QApplication (offscreen platform) before the tests run.
function(suite_test name)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS}
                 ${PROJECT_BINARY_DIR}/generated/sanitizer_defaults.cpp)
  if(ARG_GUI)
    # gui_test_main selects the offscreen platform unless QT_QPA_PLATFORM is set.
    target_link_libraries(${name} PRIVATE suite_options suite_gui_test_main Qt6::Test ${ARG_LIBS})
  else()
    target_link_libraries(${name} PRIVATE suite_options GTest::gtest_main GTest::gmock ${ARG_LIBS})
  endif()
  target_compile_definitions(${name} PRIVATE SUITE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # One variable only: gtest_discover_tests does not keep a list-valued ENVIRONMENT together.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR}" TIMEOUT 300)
endfunction()
