# The formatting check: every C++ file (*.cpp, *.h) directly in each of the
# given folders must be as clang-format leaves it under the repository's
# .clang-format (clang-format --dry-run --Werror).
#
#   cmake -DROOT=<source dir> -DWORK=<build dir> -DFOLDERS=a|b|... [-DCLANG_FORMAT=program]
#         -P check_format.cmake
#
# Fails, naming the files, when one is not; when a folder of the list is
# missing or holds no C++ file; and when clang-format accepts a file it must
# refuse (a check that passes everything checks nothing). Prints "clang-format
# is not installed" and does nothing else when there is no clang-format, which
# the test registration takes as a skip.
# CLANG_FORMAT: the program to use instead of the one on the search path.
if(DEFINED CLANG_FORMAT)
  set(_clang_format ${CLANG_FORMAT})
  if(NOT EXISTS "${_clang_format}")
    unset(_clang_format)
  endif()
else()
  find_program(_clang_format NAMES clang-format clang-format-14)
endif()
if(NOT _clang_format)
  message("clang-format is not installed: the formatting check is skipped")
  return()
endif()

# The check itself: a badly laid out file must fail.
set(_bad ${WORK}/dx_format_selfcheck.cpp)
file(WRITE ${_bad} "int  f( int x ){return x;}\n")
execute_process(COMMAND ${_clang_format} --dry-run --Werror --assume-filename=${ROOT}/dx_format_selfcheck.cpp
                INPUT_FILE ${_bad} RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
file(REMOVE ${_bad})
if(_rc EQUAL 0)
  message(FATAL_ERROR "${_clang_format} accepted a badly formatted file: the check would check nothing")
endif()

string(REPLACE "|" ";" _folders "${FOLDERS}")
set(_files "")
foreach(_folder ${_folders})
  if(NOT IS_DIRECTORY ${ROOT}/${_folder})
    message(FATAL_ERROR "The formatting check lists the folder ${_folder}, which does not exist")
  endif()
  file(GLOB _here ${ROOT}/${_folder}/*.cpp ${ROOT}/${_folder}/*.h)
  if(NOT _here)
    message(FATAL_ERROR "The formatting check lists the folder ${_folder}, which holds no C++ file")
  endif()
  list(APPEND _files ${_here})
endforeach()
list(SORT _files)

# All at once first; file by file only to name the ones that fail.
execute_process(COMMAND ${_clang_format} --dry-run --Werror ${_files}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
set(_unformatted "")
foreach(_file ${_files})
  if(_rc EQUAL 0)
    break()
  endif()
  execute_process(COMMAND ${_clang_format} --dry-run --Werror ${_file}
                  WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE _one ERROR_VARIABLE _err OUTPUT_QUIET)
  if(NOT _one EQUAL 0)
    file(RELATIVE_PATH _rel ${ROOT} ${_file})
    list(APPEND _unformatted ${_rel})
    message("${_err}")
  endif()
endforeach()
list(LENGTH _files _count)
if(NOT _rc EQUAL 0 AND NOT _unformatted)
  message(FATAL_ERROR "${_clang_format} failed on the files together (${_rc}) but on none alone")
endif()
if(_unformatted)
  list(JOIN _unformatted "\n  " _list)
  message(FATAL_ERROR "Not formatted as .clang-format says (run clang-format -i on them):\n  ${_list}")
endif()
message(STATUS "${_count} files of ${FOLDERS} are formatted as .clang-format says (${_clang_format})")
