# Common compile settings and helpers for every target of the suite.

add_library(suite_options INTERFACE)
target_include_directories(suite_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(suite_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local -Wno-missing-field-initializers)
# The sanitizer build optimises the libraries and programs (not the code that drives what is
# tested, SUITE_HARNESS below, which only costs compile time there: benchmarks are timed from a
# release build): the tests then run on code shaped like the release build's, where reliance on
# undefined behaviour and on evaluation order shows.
set(suite_optimised $<OR:$<NOT:$<CONFIG:Debug>>,$<BOOL:${SUITE_SANITIZE}>>)
add_library(suite_optimise INTERFACE)
if(SUITE_SANITIZE)
  target_compile_options(suite_optimise INTERFACE
    $<$<AND:$<CONFIG:Debug>,$<NOT:$<BOOL:$<TARGET_PROPERTY:SUITE_HARNESS>>>>:-O1>)
endif()
# GCC 12 reports false array-bounds/restrict/stringop warnings inside the standard library when it
# inlines (GCC bugs 105329, 105651, 106199); the sanitizer builds catch the real ones.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(suite_options INTERFACE
    $<${suite_optimised}:-Wno-array-bounds -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread>)
endif()
# GCC collects its garbage whenever its heap has grown by 30% or 4 MB beyond what was live: most
# of a large file's compile is then spent collecting. Collecting later costs a few hundred MB per
# compile and saves a tenth of the build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(suite_options INTERFACE --param=ggc-min-expand=100 --param=ggc-min-heapsize=1048576)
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
  # The code that drives what is tested (tests, benchmarks: targets with SUITE_HARNESS set) keeps
  # AddressSanitizer and the arithmetic checks, without the pointer checks (null, alignment, object
  # size, pointer overflow, non-null attributes, dynamic types, builtins). Those were a third of
  # its compile time, and in such code mostly find what AddressSanitizer or the crash finds too;
  # the libraries and programs keep every check. Set here, after -fsanitize, as GCC takes the last
  # word on each check.
  set(harness_unchecked vptr alignment null object-size pointer-overflow nonnull-attribute
      returns-nonnull-attribute builtin)
  list(JOIN harness_unchecked $<COMMA> harness_unchecked)
  target_compile_options(suite_options INTERFACE
    $<$<BOOL:$<TARGET_PROPERTY:SUITE_HARNESS>>:-fno-sanitize=${harness_unchecked}>)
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
# below the source folder are hashed relative to it. Its depend mode hashes the headers the
# compiler read once the compile is done, and keeps nothing when one changed meanwhile; otherwise
# it hashes them before, and a header edited during a compile stored an object made from the new
# header under the old one's hash, which another clone with the old header was then given.
# ccache caches a compile that uses a precompiled header (SUITE_PCH) only when told not to look
# for __DATE__ and __TIME__ (none of our files uses them) and for macros defined before the header.
find_program(SUITE_CCACHE ccache)
if(SUITE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_DEPEND=1 CCACHE_SLOPPINESS=pch_defines,time_macros ${SUITE_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# Sanitizer options and the leak suppressions are compiled into every test, and into every program
# of a sanitizer build, so they hold however it is started (ctest, a debugger, by hand); so is the
# wait at exit for threads still leaving the process before the leak check (exit_threads.cpp).
# Programs leave out the strict string checks: system libraries they load on a real display
# (libxkbcommon) read past the ends of strings that are not terminated.
# Neither follows __tls_get_addr: GCC 12's runtime takes a dynamic TLS block that happens to start
# 16 bytes into a page for one with glibc 2.19's header, reads a size from before it, and the leak
# check's tracer then crashes scanning that range at exit (now and then, where the heap lies).
file(READ ${PROJECT_SOURCE_DIR}/scripts/lsan.supp SUITE_LSAN_SUPPRESSIONS)
foreach(kind IN ITEMS test program)
  if(kind STREQUAL "test")
    set(SUITE_ASAN_OPTIONS "detect_leaks=1:intercept_tls_get_addr=0:strict_string_checks=1")
    set(target suite_sanitizer_defaults)
  else()
    set(SUITE_ASAN_OPTIONS "detect_leaks=1:intercept_tls_get_addr=0")
    set(target suite_program_sanitizer_defaults)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/platform/testing/sanitizer_defaults.cpp.in
                 ${PROJECT_BINARY_DIR}/generated/${target}.cpp @ONLY)
  add_library(${target} OBJECT ${PROJECT_BINARY_DIR}/generated/${target}.cpp
              ${PROJECT_SOURCE_DIR}/platform/testing/exit_threads.cpp)
  target_link_libraries(${target} PRIVATE suite_options)
endforeach()

# The tests' own files (-O0): AddressSanitizer checks their memory accesses through calls into
# its run time instead of inline code. The same accesses are checked, in about 7% less compile
# time and object code; the tests' own code is not what takes their time when they run.
add_library(suite_test_options INTERFACE)
if(SUITE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(suite_test_options INTERFACE $<$<CONFIG:Debug>:--param=asan-instrumentation-with-call-threshold=0>)
endif()

option(SUITE_UNITY "Compile the files of each target in batches" ON)
set(SUITE_UNITY_BATCH 16 CACHE STRING "Most files in one batch")

# suite_unity(NAME) : compiles the target's files in batches, which parse the shared headers (Qt,
# GoogleTest, the standard library) and emit their inline code once per batch instead of once per
# file. A batch names its files from the tree's root, so it reads the same in every clone and
# ccache serves it across clones. Files with their own definitions or options compile alone.
function(suite_unity name)
  get_target_property(sources ${name} SOURCES)
  set(members)
  foreach(src IN LISTS sources)
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${path} NORMALIZE generated)
    get_source_file_property(definitions ${src} COMPILE_DEFINITIONS)
    get_source_file_property(options ${src} COMPILE_OPTIONS)
    if(src MATCHES "\\.cpp$" AND NOT generated AND NOT definitions AND NOT options)
      list(APPEND members ${src})
    endif()
  endforeach()
  # As few batches as the most files in one allows, the files shared out evenly: a batch of one
  # file costs nearly what a full one does.
  list(LENGTH members count)
  math(EXPR batches "(${count} + ${SUITE_UNITY_BATCH} - 1) / ${SUITE_UNITY_BATCH}")
  set(batch 0)
  set(index 0)
  while(index LESS count)
    set(content "// Generated by the build: the files of one batch of ${name}.\n")
    math(EXPR next "(${batch} + 1) * ${count} / ${batches}")
    while(index LESS next)
      list(GET members ${index} src)
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${path})
      string(APPEND content "#include \"${rel}\"\n")
      math(EXPR index "${index} + 1")
    endwhile()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_batches/batch_${batch}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
    target_sources(${name} PRIVATE ${file})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # Types in a file's anonymous namespace count as a header's once the file is included.
      set_source_files_properties(${file} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
    endif()
    math(EXPR batch "${batch} + 1")
  endwhile()
  if(members)
    set_source_files_properties(${members} PROPERTIES HEADER_FILE_ONLY ON)
  endif()
endfunction()

# Batches are made once the folder's CMakeLists.txt is read, after every file's own definitions
# and options are set.
macro(suite_defer_unity name)
  if(SUITE_UNITY)
    cmake_language(DEFER CALL suite_unity ${name})
  endif()
endmacro()

option(SUITE_PCH "Precompile the headers that most files include" ON)

# Every test batch parses the standard library and GoogleTest, a window test's batch Qt Widgets and
# Qt Test too, and a window library's batch Qt Widgets: a quarter to a third of its compile (and
# the standard library half of a fuzz target's replay program). They reuse precompiled headers
# (suite_pch_hosts), each made once by a target with the same compile options. GCC refuses a
# header made with other optimisation, position-independence or macros that it reads
# (-Winvalid-pch, an error under -Werror), so these targets are all compiled position-independent
# and with -pthread (which defines _REENTRANT), as most already were through Qt and the device
# libraries. ccache serves these compiles to other clones too: it gives them the same precompiled
# header first.
function(suite_use_pch name host)
  if(SUITE_PCH)
    target_compile_options(${name} PRIVATE -fPIC -pthread)
    target_precompile_headers(${name} REUSE_FROM ${host})
  endif()
endfunction()

# suite_pch_hosts() : the targets that make the precompiled headers, once the packages are found.
# Only headers that most of the files include themselves: each one not needed costs every batch
# its share of loading the larger file.
function(suite_pch_hosts)
  if(NOT SUITE_PCH)
    return()
  endif()
  set(std_headers <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
      <filesystem> <fstream> <functional> <map> <memory> <optional> <set> <sstream> <string>
      <string_view> <vector>)
  set(qt_headers <QAction> <QApplication> <QComboBox> <QDialog> <QLabel> <QLineEdit> <QListWidget>
      <QMouseEvent> <QPainter> <QPushButton> <QScrollBar> <QTimer> <QVBoxLayout> <QWidget>)
  set(host ${PROJECT_BINARY_DIR}/generated/pch_host.cpp)
  file(CONFIGURE OUTPUT ${host} CONTENT "// Generated by the build: makes a precompiled header.\n")
  # Optimised as suite_library's are.
  add_library(suite_pch_qt_library OBJECT ${host})
  target_link_libraries(suite_pch_qt_library PRIVATE suite_options suite_optimise Qt6::Widgets)
  target_compile_options(suite_pch_qt_library PRIVATE -fPIC -pthread)
  target_precompile_headers(suite_pch_qt_library PRIVATE ${std_headers} <expected> <span> ${qt_headers})
  if(NOT SUITE_TESTS)
    return()
  endif()
  add_library(suite_pch_test OBJECT ${host})
  target_link_libraries(suite_pch_test PRIVATE suite_options suite_test_options GTest::gtest GTest::gmock)
  target_compile_options(suite_pch_test PRIVATE -fPIC -pthread)
  set_target_properties(suite_pch_test PROPERTIES SUITE_HARNESS ON)
  target_precompile_headers(suite_pch_test PRIVATE ${std_headers} <gtest/gtest.h> <gmock/gmock.h>)
  # The fuzz targets' replay programs (fuzz/) and the benchmarks (bench/), one file each, not
  # optimised in the sanitizer build. GCC takes the header for both: it compares the macros,
  # optimisation and position-independence, not which sanitizer checks are left out.
  add_library(suite_pch_fuzz OBJECT ${host})
  target_link_libraries(suite_pch_fuzz PRIVATE suite_options)
  target_compile_options(suite_pch_fuzz PRIVATE -fPIC -pthread)
  target_precompile_headers(suite_pch_fuzz PRIVATE ${std_headers} <expected> <span>)
  # The same usage requirements as a GUI test (suite_test ... GUI), so the same macros.
  add_library(suite_pch_gui_test OBJECT ${host})
  target_link_libraries(suite_pch_gui_test PRIVATE suite_options suite_test_options suite_gui_test_main Qt6::Test)
  target_compile_options(suite_pch_gui_test PRIVATE -fPIC -pthread)
  set_target_properties(suite_pch_gui_test PROPERTIES SUITE_HARNESS ON)
  target_precompile_headers(suite_pch_gui_test PRIVATE ${std_headers} <gtest/gtest.h> <gmock/gmock.h>
      ${qt_headers} <QElapsedTimer> <QMenu> <QTest> <QToolBar> <QToolButton>)
endfunction()

# suite_library(NAME SOURCES... [LIBS ...]) : a static library with the suite's options.
function(suite_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PUBLIC suite_options ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE suite_optimise)
  suite_defer_unity(${name})
endfunction()

# suite_program(NAME SOURCES... [LIBS ...]) : a program, placed in bin/.
function(suite_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE suite_options suite_optimise ${ARG_LIBS})
  if(SUITE_SANITIZE)
    target_link_libraries(${name} PRIVATE suite_program_sanitizer_defaults)
  endif()
  suite_defer_unity(${name})
endfunction()

# suite_test(NAME SOURCES... [LIBS ...] [GUI] [SHARDS N]) : a GoogleTest program; CTest runs it
# whole, its tests shuffled (cmake/add_suite_tests.cmake), or as N CTest tests that each run every
# Nth of its tests, so that a program that mostly waits on real time does not hold up the run
# alone. GUI tests get a QApplication (offscreen platform) before the tests run.
function(suite_test name)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "GUI" "SHARDS" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES SUITE_HARNESS ON)
  target_link_libraries(${name} PRIVATE suite_sanitizer_defaults suite_test_options)
  if(ARG_GUI)
    # gui_test_main selects the offscreen platform unless QT_QPA_PLATFORM is set.
    target_link_libraries(${name} PRIVATE suite_options suite_gui_test_main Qt6::Test ${ARG_LIBS})
  else()
    target_link_libraries(${name} PRIVATE suite_options GTest::gtest_main GTest::gmock ${ARG_LIBS})
  endif()
  if(ARG_GUI)
    suite_use_pch(${name} suite_pch_gui_test)
  else()
    suite_use_pch(${name} suite_pch_test)
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT "\
set(TEST_PROGRAM [==[$<TARGET_FILE:${name}>]==])
set(TEST_NAME [==[${name}]==])
set(TEST_ENVIRONMENT [==[SUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR}]==])
set(TEST_TIMEOUT 600)
set(TEST_SHARDS ${ARG_SHARDS})
include([==[${PROJECT_SOURCE_DIR}/cmake/add_suite_tests.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  suite_defer_unity(${name})
endfunction()

# suite_qt_library(NAME SOURCES... [LIBS ...]) : a static library of windows over Qt Widgets.
function(suite_qt_library name)
  suite_library(${name} ${ARGN})
  target_link_libraries(${name} PUBLIC Qt6::Widgets)
  suite_use_pch(${name} suite_pch_qt_library)
endfunction()
