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
  # Line tables are all a sanitizer report needs; full debug information doubles the object files
  # and the link time.
  target_compile_options(suite_options INTERFACE $<$<CONFIG:Debug>:-g1>)
endif()
# The player's and the engine's headers use "slots" as a name, which Qt's keyword macros would
# replace: one setting for every target, so that no header works in one target and not another.
target_compile_definitions(suite_options INTERFACE QT_NO_KEYWORDS)

# mold links the large sanitizer executables several times faster than ld.bfd.
find_program(SUITE_MOLD mold)
if(SUITE_MOLD)
  target_link_options(suite_options INTERFACE -fuse-ld=mold)
endif()

# ccache, when installed, for rebuilds and for other clones of the tree on the same machine: paths
# below the source folder are hashed relative to it.
find_program(SUITE_CCACHE ccache)
if(SUITE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
      ${SUITE_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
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

# suite_test(NAME SOURCES... [LIBS ...] [GUI]) : a GoogleTest program; CTest runs it once per
# test suite (NAME.Suite). GUI tests get a QApplication (offscreen platform) before the tests run.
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
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT "\
set(TEST_PROGRAM [==[$<TARGET_FILE:${name}>]==])
set(TEST_NAME [==[${name}]==])
set(LIST_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.txt]==])
set(TEST_ENVIRONMENT [==[SUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR}]==])
set(TEST_TIMEOUT 300)
include([==[${PROJECT_SOURCE_DIR}/cmake/add_suite_tests.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# suite_test_paths(FILES... DEFINITIONS...) : absolute paths (of the tree, of a program) as macros,
# for the test files that use them only: every other file then compiles the same in any clone of
# the tree, so that ccache serves it from another clone's build.
function(suite_test_paths)
  cmake_parse_arguments(ARG "" "" "FILES;DEFINITIONS" ${ARGN})
  if(SUITE_TESTS)
    set_property(SOURCE ${ARG_FILES} APPEND PROPERTY COMPILE_DEFINITIONS ${ARG_DEFINITIONS})
  endif()
endfunction()

# suite_qt_library(NAME SOURCES... [LIBS ...]) : a static library of windows over Qt Widgets.
function(suite_qt_library name)
  suite_library(${name} ${ARGN})
  target_link_libraries(${name} PUBLIC Qt6::Widgets)
endfunction()
