# The console engine starts without the client libraries of the storages
# it has not used: the dynamic loader (LD_DEBUG=libs) names every library
# it initialises, and none of those matching UNLOADED may be among them.
#
#   cmake -DPROGRAM=<kavra> "-DUNLOADED=<regex>" -P check_startup_libraries.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=libs ${PROGRAM} -e "'x'"
                OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0 OR NOT _out STREQUAL "x\n")
  message(FATAL_ERROR "${PROGRAM} -e 'x' ended with ${_rc} and printed \"${_out}\"")
endif()
# The loader's report must be there (it names Qt's library), or the check
# would pass on a loader that reports nothing.
if(NOT _err MATCHES "calling init: [^\n]*libQt6Core")
  message(FATAL_ERROR "the dynamic loader reported no library it initialised")
endif()
string(REGEX MATCHALL "calling init: [^\n]*(${UNLOADED})[^\n]*" _loaded "${_err}")
if(_loaded)
  list(JOIN _loaded "\n  " _list)
  message(FATAL_ERROR "${PROGRAM} loaded at its start:\n  ${_list}")
endif()
