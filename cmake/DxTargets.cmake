# One library per folder: every *.cpp except *_test.cpp goes into the library,
# every *_test.cpp (and test-only header *_test.h) into one test program of
# that folder.
#
#   dx_folder_library(NAME name [LINKS libs...] [TEST_LINKS libs...]
#                     [TEST_FIXTURES fixtures...] [TESTS_EACH])
#
# TEST_FIXTURES names CTest fixtures that every test of the folder needs
# (FIXTURES_REQUIRED), such as the test database server "PgServer".
# TESTS_EACH makes each test of the folder a CTest test of its own
# (dx_add_test_program below).
#
# With DX_SHARED_LIBS each folder library is a shared library (the test
# build): its code lies once on disk instead of in every program linking it.
#
# The folder and its links are recorded for the include check
# (cmake/check_includes.py): a folder's files may include headers only of its
# own folder and of the project libraries it links, directly or through them.
# Batches (a unity build). Compiling a folder's files a few at a time as one
# translation unit parses the headers and instantiates the inline code they
# share once per batch instead of once per file. Each batch is a file of
# this build folder that includes its members by their paths from the
# repository's root, so that its text is the same in every clone and the
# compiler cache is shared between clones. cmake/batches.py makes the
# batches: the helpers of a file's own (anonymous namespaces, static
# functions, constants) are renamed by macros while the batch reads it, and
# files that define the same name otherwise (a class, an inline function, a
# macro) are kept apart; a file that cannot share its unit says so in its
# first lines with the comment "// dx: compiled alone". The batches are made
# when CMake configures: a name added to a file that another file of its
# batch also defines shows as "redefinition" until CMake runs again (touch
# the folder's CMakeLists.txt).
#
#   dx_batched_sources(VAR target files...)
#
# sets VAR to the batches (a batch of one file is the file itself) and the
# files compiled alone, followed by the batches' members, which stay in the
# target as headers (HEADER_FILE_ONLY) for editors; without DX_UNITY to the
# files themselves.
option(DX_UNITY "Compile each folder's files in batches" ON)
set(DX_UNITY_BYTES 131072 CACHE STRING "Source bytes a batch holds at most")
if(DX_UNITY)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/batches.py ${DX_UNITY_BYTES}
                          ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/dx_batches.cmake
                  RESULT_VARIABLE _dx_batches_rc)
  if(NOT _dx_batches_rc EQUAL 0)
    message(FATAL_ERROR "cmake/batches.py failed")
  endif()
  include(${CMAKE_BINARY_DIR}/dx_batches.cmake)
endif()
function(dx_batched_sources _var _target)
  set(_files ${ARGN})
  if(NOT DX_UNITY OR NOT _files)
    set(${_var} ${_files} PARENT_SCOPE)
    return()
  endif()
  # The batches of every folder, made once when CMake starts (below).
  if(_target MATCHES "_tests$")
    set(_key "DX_BATCHES_${CMAKE_CURRENT_SOURCE_DIR}_tests")
  else()
    set(_key "DX_BATCHES_${CMAKE_CURRENT_SOURCE_DIR}_lib")
  endif()
  string(REPLACE "|" ";" _lines "${${_key}}")
  set(_units "")
  set(_members "")
  set(_n 0)
  # A file the batches do not know (none should be missing) goes alone.
  set(_known "")
  foreach(_line ${_lines})
    string(REPLACE "," ";" _batch "${_line}")
    list(APPEND _known ${_batch})
  endforeach()
  foreach(_f ${_files})
    if(NOT _f IN_LIST _known)
      list(APPEND _lines ${_f})
    endif()
  endforeach()
  foreach(_line ${_lines})
    string(REPLACE "," ";" _batch "${_line}")
    list(LENGTH _batch _count)
    if(_count EQUAL 1)
      list(APPEND _units ${_batch})
      continue()
    endif()
    set(_text "// Made by cmake/DxTargets.cmake: one translation unit of ${_target}.\n")
    foreach(_m ${_batch})
      file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_m})
      # The names of internal linkage of a member are renamed while it is
      # read (its includes first, then a macro for each: cmake/batches.py).
      string(REPLACE "/" "__" _key "${_rel}")
      set(_pre "")
      set(_post "")
      if(EXISTS ${CMAKE_BINARY_DIR}/dx_units/${_key}.pre)
        file(READ ${CMAKE_BINARY_DIR}/dx_units/${_key}.pre _pre)
        file(READ ${CMAKE_BINARY_DIR}/dx_units/${_key}.post _post)
      endif()
      string(APPEND _text "${_pre}#include \"${_rel}\"\n${_post}")
    endforeach()
    set(_unit ${CMAKE_CURRENT_BINARY_DIR}/${_target}_batch${_n}.cpp)
    # Written only when its text changes, so that a new configuration
    # recompiles nothing.
    file(WRITE ${_unit}.new "${_text}")
    configure_file(${_unit}.new ${_unit} COPYONLY)
    list(APPEND _units ${_unit})
    # GCC warns of a class with a member or base from an anonymous namespace
    # when it sees that namespace in an included file, taking it for a
    # header; a batch includes every member.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      set_source_files_properties(${_unit} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
    endif()
    set_source_files_properties(${_batch} PROPERTIES HEADER_FILE_ONLY ON)
    list(APPEND _members ${_batch})
    math(EXPR _n "${_n} + 1")
  endforeach()
  set(${_var} ${_units} ${_members} PARENT_SCOPE)
endfunction()

function(dx_folder_library)
  cmake_parse_arguments(A "TESTS_EACH" "NAME" "LINKS;TEST_LINKS;TEST_FIXTURES" ${ARGN})
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _hdr CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER _hdr EXCLUDE REGEX "_test\\.h$")
  set(_src "")
  set(_tests "")
  foreach(f ${_all})
    if(f MATCHES "_test\\.cpp$")
      list(APPEND _tests ${f})
    else()
      list(APPEND _src ${f})
    endif()
  endforeach()
  dx_batched_sources(_src ${A_NAME} ${_src})
  if(DX_SHARED_LIBS)
    add_library(${A_NAME} SHARED ${_src} ${_hdr})
  else()
    add_library(${A_NAME} STATIC ${_src} ${_hdr})
  endif()
  target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${A_NAME} PUBLIC ${A_LINKS})
  # One precompiled header for every library (dx_pch, cmake/CMakeLists.txt).
  target_precompile_headers(${A_NAME} REUSE_FROM dx_pch)
  set_property(GLOBAL APPEND PROPERTY DX_FOLDER_LIBRARIES ${A_NAME})
  set_target_properties(${A_NAME} PROPERTIES DX_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}"
    DX_TEST_LINKS "${A_TEST_LINKS}")
  if(_tests)
    dx_batched_sources(_tests ${A_NAME}_tests ${_tests})
    add_executable(${A_NAME}_tests ${_tests})
    target_link_libraries(${A_NAME}_tests PRIVATE ${A_NAME} ${A_TEST_LINKS} dx_testmain)
    target_precompile_headers(${A_NAME}_tests REUSE_FROM dx_testmain)
    set(_each "")
    if(A_TESTS_EACH)
      set(_each EACH)
    endif()
    dx_add_test_program(${A_NAME}_tests ${_each} FIXTURES ${A_TEST_FIXTURES} SOURCES ${_all})
  endif()
endfunction()

# The tests of a test program for CTest.
#
#   dx_add_test_program(target [EACH] [FIXTURES fixtures...] [SOURCES files...])
#
# A test program runs whole, in parts of about DX_TESTS_PER_PART tests each
# (counted in SOURCES; every n-th test, as Google Test's sharding would, by
# DX_TEST_PARTS and DX_TEST_PART, platform/testmain), each part a CTest test
# named "<target>/<part>"; a
# program of few tests is one test named after it. A sanitizer build's
# program takes up to seconds to start, which, paid once a test, cost more
# than the tests themselves; and the tests of one program must pass
# together, as a developer runs them. One test by its name:
#   <program> --gtest_filter='Suite.Name'
# With DX_TEST_EACH (or EACH, for one program) every test of the program is
# a CTest test of its own (listed by running the program before the tests
# start).
option(DX_TEST_EACH "Make every Google Test test a CTest test of its own" OFF)
set(DX_TESTS_PER_PART 60 CACHE STRING "Tests of a program that one CTest test runs")
function(dx_add_test_program _target)
  cmake_parse_arguments(A "EACH" "" "FIXTURES;SOURCES" ${ARGN})
  set(_env "QT_QPA_PLATFORM=offscreen")
  set(_props "")
  if(A_FIXTURES)
    list(APPEND _props FIXTURES_REQUIRED "${A_FIXTURES}")
  endif()
  if(DX_TEST_EACH OR A_EACH)
    # Listing a sanitizer build's tests can take well over the default five
    # seconds on a loaded machine; a listing cut short fails the whole run.
    gtest_discover_tests(${_target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES ENVIRONMENT "${_env}" ${_props})
    return()
  endif()
  set(_count 0)
  foreach(_f ${A_SOURCES})
    if(_f MATCHES "_test\\.cpp$")
      file(STRINGS ${_f} _lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
      list(LENGTH _lines _n)
      math(EXPR _count "${_count} + ${_n}")
    endif()
  endforeach()
  math(EXPR _parts "(${_count} + ${DX_TESTS_PER_PART} - 1) / ${DX_TESTS_PER_PART}")
  # Programs of many tests start first (COST), so that the last ones to end
  # are short.
  if(_parts LESS 2)
    add_test(NAME ${_target} COMMAND ${_target})
    set_tests_properties(${_target} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 1800 COST ${_count} ${_props})
    return()
  endif()
  math(EXPR _last "${_parts} - 1")
  foreach(_i RANGE ${_last})
    add_test(NAME ${_target}/${_i} COMMAND ${_target})
    set_tests_properties(${_target}/${_i} PROPERTIES
      ENVIRONMENT "${_env};DX_TEST_PARTS=${_parts};DX_TEST_PART=${_i}" TIMEOUT 1800
      COST ${DX_TESTS_PER_PART} ${_props})
  endforeach()
endfunction()

# Fuzz targets. Each is a file defining LLVMFuzzerTestOneInput (and
# optionally LLVMFuzzerInitialize).
#
#   dx_fuzz_target(NAME name SOURCES files... LINKS libs... INPUTS paths...
#                  [CORPUS files...] [DEFINITIONS defs...] [FIXTURE name]
#                  [IN_MEMORY])
#
# In a clang build with DX_FUZZ=ON every file of the project is compiled
# with coverage for libFuzzer and the sanitizers (all of them alike, since
# they share one precompiled header), and dx_fuzz_target makes the libFuzzer
# program `name` (build only the fuzz targets there, see bench/README.md).
# In every other build dx_fuzz_target makes `name_replay`: the same sources
# with a main (cmake/fuzz/replay.cpp) that runs each file of INPUTS (files
# or folders) through the target once, and the test of that name, so that a
# target that no longer compiles, or fails on an input kept for it, fails
# the tests. CORPUS names packed corpus files (cmake/fuzz/corpus.py: one
# input a line, its bytes escaped), which the test `name_corpus` unpacks
# into the build folder before the replay, which runs them too. FIXTURE
# names a CTest fixture that must run first (one that writes generated
# inputs). IN_MEMORY: the target writes no file of its input, so it has no
# test of a temporary folder that cannot be written. PATHS names pairs of a
# macro and a path (absolute) the target is compiled with: the libFuzzer
# program gets the path as it is, the replay the path relative to the build
# folder, in which its tests run, so that its unit does not depend on where
# the clone lies (dx_test_path below).
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(DX_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
if(DX_FUZZ)
  add_compile_options(${DX_FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=address,undefined)
endif()

# The replays' entry point (cmake/fuzz/replay.cpp), compiled once for every
# replay, and the precompiled header they reuse. A target's own file only
# hands its input to the libraries, where the work is done, so in the
# sanitizer build it is compiled without optimisation, as the tests' files
# are: half the compile time, and the readers it calls keep theirs.
if(NOT DX_FUZZ AND NOT TARGET dx_fuzzmain)
  add_library(dx_fuzzmain STATIC ${PROJECT_SOURCE_DIR}/cmake/fuzz/replay.cpp)
  target_include_directories(dx_fuzzmain PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(dx_fuzzmain PUBLIC Qt6::Core)
  target_precompile_headers(dx_fuzzmain PRIVATE <cmake/dx_pch.h>)
  if(DX_SANITIZE)
    target_compile_options(dx_fuzzmain PUBLIC -O0)
  endif()
endif()

function(dx_fuzz_target)
  cmake_parse_arguments(A "IN_MEMORY" "NAME;FIXTURE" "SOURCES;LINKS;INPUTS;CORPUS;DEFINITIONS;PATHS" ${ARGN})
  set(_paths ${A_PATHS})
  while(_paths)
    list(POP_FRONT _paths _macro _path)
    if(DX_FUZZ)
      list(APPEND A_DEFINITIONS "${_macro}=\"${_path}\"")
    else()
      dx_test_path(_rel ${_path})
      list(APPEND A_DEFINITIONS "${_macro}=\"${_rel}\"")
    endif()
  endwhile()
  if(DX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      message(FATAL_ERROR "DX_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
    endif()
    add_executable(${A_NAME} ${A_SOURCES})
    target_compile_options(${A_NAME} PRIVATE ${DX_FUZZ_FLAGS} -fsanitize=fuzzer)
    target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${A_NAME} PRIVATE ${A_LINKS})
    target_compile_definitions(${A_NAME} PRIVATE ${A_DEFINITIONS})
    return()
  endif()
  set(_exe ${A_NAME}_replay)
  set(_fixtures ${A_FIXTURE})
  if(A_CORPUS)
    set(_unpacked ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}-corpus)
    add_test(NAME ${A_NAME}_corpus
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/fuzz/corpus.py unpack ${_unpacked} ${A_CORPUS})
    set_tests_properties(${A_NAME}_corpus PROPERTIES FIXTURES_SETUP ${A_NAME}_corpus LABELS fuzz)
    list(APPEND A_INPUTS ${_unpacked})
    list(APPEND _fixtures ${A_NAME}_corpus)
  endif()
  add_executable(${_exe} ${A_SOURCES})
  target_link_libraries(${_exe} PRIVATE ${A_LINKS} dx_fuzzmain)
  target_precompile_headers(${_exe} REUSE_FROM dx_fuzzmain)
  target_compile_definitions(${_exe} PRIVATE ${A_DEFINITIONS})
  add_test(NAME ${_exe} COMMAND ${_exe} ${A_INPUTS} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${_exe} PROPERTIES LABELS fuzz ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(_fixtures)
    set_tests_properties(${_exe} PROPERTIES FIXTURES_REQUIRED "${_fixtures}")
  endif()
  # With a temporary folder that is a file, no input can be written: the
  # target must say so and stop, not pass the inputs over. A target that
  # hands its input over in memory (IN_MEMORY) writes none.
  if(A_IN_MEMORY)
    return()
  endif()
  string(REPLACE ";" "|" _inputs "${A_INPUTS}")
  add_test(NAME ${_exe}_cannot_write
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${_exe}> "-DINPUTS=${_inputs}"
            "-DMESSAGE=fuzz target cannot run its input" -P ${PROJECT_SOURCE_DIR}/cmake/fuzz/expect_refusal.cmake
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${_exe}_cannot_write PROPERTIES LABELS fuzz
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TMPDIR=${PROJECT_SOURCE_DIR}/CMakeLists.txt")
  if(_fixtures)
    set_tests_properties(${_exe}_cannot_write PROPERTIES FIXTURES_REQUIRED "${_fixtures}")
  endif()
endfunction()

# The paths a test program is compiled with are relative to the build
# folder, which every test program enters before it starts
# (platform/testmain): nothing compiled then depends on where the clone
# lies, and a clone in another folder shares the compiler cache.
#
#   dx_test_path(VAR path)      path (absolute) relative to the build folder
#   dx_test_program(VAR target) the target's program relative to it
function(dx_test_path _var _path)
  file(RELATIVE_PATH _rel ${CMAKE_BINARY_DIR} ${_path})
  if(_rel STREQUAL "")
    set(_rel ".")
  endif()
  set(${_var} "${_rel}" PARENT_SCOPE)
endfunction()

function(dx_test_program _var _target)
  set(${_var} "$<PATH:RELATIVE_PATH,$<TARGET_FILE:${_target}>,${CMAKE_BINARY_DIR}>" PARENT_SCOPE)
endfunction()

# The soname of a shared library found by its link name (e.g. pq for
# libpq.so), for a program that loads the library when it first needs it
# instead of linking it:
#
#   dx_library_soname(VAR name [folders to look in first...])
function(dx_library_soname var name)
  find_library(_dx_soname_file_${name} NAMES ${name} HINTS ${ARGN} REQUIRED)
  set(_file ${_dx_soname_file_${name}})
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${_file} OUTPUT_VARIABLE _dump RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0 OR NOT _dump MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "The soname of ${_file} was not found")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
