# START: the field checks, the run parameters they give, and the press of the button.
add_library(zav_run_driver run_driver.cpp)
target_link_libraries(zav_run_driver PUBLIC zav_host zav_run_parameters zav_common)

zav_add_tests(run_driver_tests SOURCES run_driver_test.cpp LIBS zav_run_driver)
