add_library(zav_lisp
  lisp_error.cpp value.cpp symbol_table.cpp printer.cpp reader.cpp interpreter.cpp arguments.cpp
  control_forms.cpp arithmetic.cpp strings.cpp lists.cpp evaluation.cpp curves.cpp)
target_include_directories(zav_lisp PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zav_lisp PUBLIC zav_common)
if(ZAV_CROSS_BOOST_DIR)
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/cross-include)
  file(CREATE_LINK ${ZAV_CROSS_BOOST_DIR} ${CMAKE_CURRENT_BINARY_DIR}/cross-include/boost SYMBOLIC)
  target_include_directories(zav_lisp SYSTEM PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/cross-include)
endif()

# For tests and benchmarks: a drawing of polylines and the programs run on it.
add_library(zav_lisp_testing fake_drawing.cpp test_programs.cpp)
target_link_libraries(zav_lisp_testing PUBLIC zav_lisp)

zav_add_tests(lisp_tests
  SOURCES golden_test.cpp interpreter_test.cpp
  LIBS zav_lisp zav_lisp_testing)

# For tests of AutoLISP code that drives ActiveX objects (the add-in's command file).
add_library(zav_lisp_activex_testing testing/activex_objects.cpp)
target_link_libraries(zav_lisp_activex_testing PUBLIC zav_lisp)
