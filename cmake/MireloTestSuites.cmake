# Registers the GoogleTest suites of one test program with CTest, one test per
# suite ("<prefix><Suite>", run as --gtest_filter=<Suite>.*), so that a suite's
# cases share one process (and one Qt application) instead of starting one each.
#
# Included by CTest before the tests run (see mirelo_tests in Mirelo.cmake),
# whenever the program is newer than its list, with TEST_EXECUTABLE,
# TEST_PREFIX, TEST_LABEL, TEST_ENV (a list of NAME=VALUE), CTEST_FILE (the
# list to write) and MIRELO_CMAKE (the cmake program) set.

set(test_env ${TEST_ENV})
execute_process(
  COMMAND "${MIRELO_CMAKE}" -E env ${test_env} "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}\n${errors}")
endif()

set(script "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start in the first column ("Suite.", or "Suite.  # TypeParam = ...").
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      continue()
    endif()
    set(name "${TEST_PREFIX}${suite}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${test_env}]==] LABELS [==[${TEST_LABEL}]==])\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
