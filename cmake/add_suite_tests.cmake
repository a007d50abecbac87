# Included by CTest before the tests run (each test program's test include file): adds one CTest
# test that runs the whole program with its tests in a shuffled order, so a test that leaves state
# behind for another, or needs state another leaves, fails even when it passes alone. The order is
# the same in every run (SUITE_TEST_SEED when set, else a fixed seed), so a failure can be repeated;
# a program starts once, not once per suite or test.
# With TEST_SHARDS above 1 the program is run as that many CTest tests, NAME/1 ... NAME/N, each
# given every Nth test by GoogleTest's own sharding; each shard is shuffled the same way.
#   TEST_PROGRAM, TEST_NAME, TEST_ENVIRONMENT, TEST_TIMEOUT, TEST_SHARDS
if(NOT EXISTS "${TEST_PROGRAM}")
  add_test("${TEST_NAME}_NOT_BUILT" "${TEST_PROGRAM}")
  return()
endif()
set(seed 1)
if(DEFINED ENV{SUITE_TEST_SEED})
  set(seed "$ENV{SUITE_TEST_SEED}")
endif()
if(NOT TEST_SHARDS OR TEST_SHARDS LESS 2)
  add_test("${TEST_NAME}" "${TEST_PROGRAM}" --gtest_shuffle "--gtest_random_seed=${seed}")
  set_tests_properties("${TEST_NAME}" PROPERTIES ENVIRONMENT "${TEST_ENVIRONMENT}" TIMEOUT "${TEST_TIMEOUT}")
  return()
endif()
math(EXPR last "${TEST_SHARDS} - 1")
foreach(index RANGE ${last})
  math(EXPR number "${index} + 1")
  set(name "${TEST_NAME}/${number}")
  add_test("${name}" "${TEST_PROGRAM}" --gtest_shuffle "--gtest_random_seed=${seed}")
  set_tests_properties("${name}" PROPERTIES
    ENVIRONMENT "${TEST_ENVIRONMENT};GTEST_TOTAL_SHARDS=${TEST_SHARDS};GTEST_SHARD_INDEX=${index}"
    TIMEOUT "${TEST_TIMEOUT}")
endforeach()
