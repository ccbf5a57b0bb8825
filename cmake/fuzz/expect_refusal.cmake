# Runs a fuzz target's replay program and passes only when it stops with a
# failure and the given message on its error output (a crash by a signal
# counts as a failure; CTest itself would fail the test for it):
#
#   cmake -DPROGRAM=... -DINPUTS=a|b|... -DMESSAGE=... -P expect_refusal.cmake
string(REPLACE "|" ";" _inputs "${INPUTS}")
execute_process(COMMAND ${PROGRAM} ${_inputs} RESULT_VARIABLE _rc ERROR_VARIABLE _err OUTPUT_VARIABLE _out)
if(_rc STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ended successfully; expected it to stop with \"${MESSAGE}\"\n${_err}")
endif()
string(FIND "${_err}" "${MESSAGE}" _at)
if(_at EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} failed (${_rc}) without \"${MESSAGE}\":\n${_err}")
endif()
message(STATUS "${PROGRAM} stopped (${_rc}) with \"${MESSAGE}\"")
