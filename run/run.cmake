add_library(zav_run selection_queries.cpp area_value.cpp run_loop.cpp run_outcome.cpp)
target_include_directories(zav_run PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zav_run PUBLIC zav_geometry zav_host zav_run_parameters)

zav_add_tests(run_unit_tests
  SOURCES area_value_test.cpp
  LIBS zav_run)
