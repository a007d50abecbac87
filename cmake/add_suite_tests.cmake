# Included by CTest before the tests run (each test program's test include file): adds one CTest
# test that runs the whole program with its tests in a shuffled order, so a test that leaves state
# behind for another, or needs state another leaves, fails even when it passes alone. The order is
# the same in every run (SUITE_TEST_SEED when set, else a fixed seed), so a failure can be repeated;
# a program starts once, not once per suite or test.
#   TEST_PROGRAM, TEST_NAME, TEST_ENVIRONMENT, TEST_TIMEOUT
if(NOT EXISTS "${TEST_PROGRAM}")
  add_test("${TEST_NAME}_NOT_BUILT" "${TEST_PROGRAM}")
  return()
endif()
set(seed 1)
if(DEFINED ENV{SUITE_TEST_SEED})
  set(seed "$ENV{SUITE_TEST_SEED}")
endif()
add_test("${TEST_NAME}" "${TEST_PROGRAM}" --gtest_shuffle "--gtest_random_seed=${seed}")
set_tests_properties("${TEST_NAME}" PROPERTIES ENVIRONMENT "${TEST_ENVIRONMENT}" TIMEOUT "${TEST_TIMEOUT}")
