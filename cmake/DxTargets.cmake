# One library per folder: every *.cpp except *_test.cpp goes into the library,
# every *_test.cpp (and test-only header *_test.h) into one test program of
# that folder.
#
#   dx_folder_library(NAME name [LINKS libs...] [TEST_LINKS libs...]
#                     [TEST_FIXTURES fixtures...])
#
# TEST_FIXTURES names CTest fixtures that every test of the folder needs
# (FIXTURES_REQUIRED), such as the test database server "PgServer".
#
# With DX_SHARED_LIBS each folder library is a shared library (the test
# build): its code lies once on disk instead of in every program linking it.
#
# The folder and its links are recorded for the include check
# (cmake/check_includes.py): a folder's files may include headers only of its
# own folder and of the project libraries it links, directly or through them.
function(dx_folder_library)
  cmake_parse_arguments(A "" "NAME" "LINKS;TEST_LINKS;TEST_FIXTURES" ${ARGN})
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
    add_executable(${A_NAME}_tests ${_tests})
    target_link_libraries(${A_NAME}_tests PRIVATE ${A_NAME} ${A_TEST_LINKS} dx_testmain)
    target_precompile_headers(${A_NAME}_tests REUSE_FROM dx_testmain)
    set(_props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(A_TEST_FIXTURES)
      list(APPEND _props FIXTURES_REQUIRED "${A_TEST_FIXTURES}")
    endif()
    # Listing a sanitizer build's tests can take well over the default five
    # seconds on a loaded machine; a listing cut short fails the whole run.
    gtest_discover_tests(${A_NAME}_tests
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES ${_props})
    # The program also runs whole, every test after the others in one
    # process, as a developer runs it: a test that leaves something behind
    # for the next one (a message waiting in the queue, a changed setting)
    # fails here though each passes alone.
    add_test(NAME ${A_NAME}_tests_whole COMMAND ${A_NAME}_tests)
    set_tests_properties(${A_NAME}_tests_whole PROPERTIES ${_props} TIMEOUT 1800 LABELS whole)
  endif()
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
# test of a temporary folder that cannot be written.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(DX_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
if(DX_FUZZ)
  add_compile_options(${DX_FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=address,undefined)
endif()

function(dx_fuzz_target)
  cmake_parse_arguments(A "IN_MEMORY" "NAME;FIXTURE" "SOURCES;LINKS;INPUTS;CORPUS;DEFINITIONS" ${ARGN})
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
  add_executable(${_exe} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/fuzz/replay.cpp)
  target_link_libraries(${_exe} PRIVATE ${A_LINKS})
  target_compile_definitions(${_exe} PRIVATE ${A_DEFINITIONS})
  add_test(NAME ${_exe} COMMAND ${_exe} ${A_INPUTS})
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
            "-DMESSAGE=fuzz target cannot run its input" -P ${PROJECT_SOURCE_DIR}/cmake/fuzz/expect_refusal.cmake)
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
