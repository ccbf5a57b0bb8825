# One library per folder: every *.cpp except *_test.cpp goes into the library,
# every *_test.cpp (and test-only header *_test.h) into one test program of
# that folder.
#
#   dx_folder_library(NAME name [LINKS libs...] [TEST_LINKS libs...])
#
# The folder and its links are recorded for the include check
# (cmake/check_includes.py): a folder's files may include headers only of its
# own folder and of the project libraries it links, directly or through them.
function(dx_folder_library)
  cmake_parse_arguments(A "" "NAME" "LINKS;TEST_LINKS" ${ARGN})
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
  add_library(${A_NAME} STATIC ${_src} ${_hdr})
  target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${A_NAME} PUBLIC ${A_LINKS})
  target_precompile_headers(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/dx_pch.h)
  set_property(GLOBAL APPEND PROPERTY DX_FOLDER_LIBRARIES ${A_NAME})
  set_target_properties(${A_NAME} PROPERTIES DX_FOLDER "${CMAKE_CURRENT_SOURCE_DIR}"
    DX_TEST_LINKS "${A_TEST_LINKS}")
  if(_tests)
    add_executable(${A_NAME}_tests ${_tests})
    target_link_libraries(${A_NAME}_tests PRIVATE ${A_NAME} ${A_TEST_LINKS} dx_testmain)
    target_precompile_headers(${A_NAME}_tests REUSE_FROM dx_testmain)
    gtest_discover_tests(${A_NAME}_tests
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
