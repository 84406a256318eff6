# Runs a replay program that must fail, and checks that its message matches.
#   cmake -DPROGRAM=<exe> -DINPUT=<folder-or-file> -DEXPECT=<regex> -P expect_failure.cmake
execute_process(COMMAND ${PROGRAM} ${INPUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the replay passed; it should have failed")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT}")
  message(FATAL_ERROR "the replay failed (${rc}) without a message matching: ${EXPECT}")
endif()
