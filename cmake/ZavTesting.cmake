# zav_add_tests(NAME SOURCES ... LIBS ...): one GoogleTest executable, registered with CTest.
# Tests are built only for the host platform (not when cross-compiling the Windows DLL).
if(NOT WIN32)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(zav_add_tests name)
  if(WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  # Tests that read ../shared find it through this definition and skip when it is absent (fail
  # under CI=true: common/testing/missing_input.h).
  target_compile_definitions(${name} PRIVATE
    ZAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZAV_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ZAV_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()
