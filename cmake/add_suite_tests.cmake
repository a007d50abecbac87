# Included by CTest before the tests run (each test program's test include file): lists the GoogleTest
# suites of one test program and adds one CTest test per suite, so a program starts once per suite
# instead of once per test. The list is cached beside the program and made again when it changes.
# One more test runs the whole program with its tests in a new random order each time
# (NAME.shuffled; the seed is in its output), so a test that leaves state behind for another, or
# needs state another leaves, fails there even when every suite passes alone.
#   TEST_PROGRAM, TEST_NAME, LIST_FILE, TEST_ENVIRONMENT, TEST_TIMEOUT, TEST_WHOLE_TIMEOUT
if(NOT EXISTS "${TEST_PROGRAM}")
  add_test("${TEST_NAME}_NOT_BUILT" "${TEST_PROGRAM}")
  return()
endif()
if(NOT EXISTS "${LIST_FILE}" OR "${TEST_PROGRAM}" IS_NEWER_THAN "${LIST_FILE}")
  execute_process(COMMAND "${TEST_PROGRAM}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    add_test("${TEST_NAME}_LIST_FAILED" "${TEST_PROGRAM}" --gtest_list_tests)
    return()
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    # Suite lines stand at the left margin and end in '.' (a '  # TypeParam' comment may follow).
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT suite MATCHES "^DISABLED_" AND NOT suite MATCHES "/DISABLED_")
        list(APPEND suites "${suite}")
      endif()
    endif()
  endforeach()
  file(WRITE "${LIST_FILE}" "${suites}")
endif()
file(READ "${LIST_FILE}" suites)
foreach(suite IN LISTS suites)
  add_test("${TEST_NAME}.${suite}" "${TEST_PROGRAM}" "--gtest_filter=${suite}.*")
  set_tests_properties("${TEST_NAME}.${suite}" PROPERTIES
    ENVIRONMENT "${TEST_ENVIRONMENT}" TIMEOUT "${TEST_TIMEOUT}")
endforeach()
add_test("${TEST_NAME}.shuffled" "${TEST_PROGRAM}" --gtest_shuffle)
set_tests_properties("${TEST_NAME}.shuffled" PROPERTIES
  ENVIRONMENT "${TEST_ENVIRONMENT}" TIMEOUT "${TEST_WHOLE_TIMEOUT}")
