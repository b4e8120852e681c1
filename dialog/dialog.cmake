# The dialog F_MAIN: its design, numeric field rules, picks and behaviour beside the editor.
add_library(zav_dialog version_info.cpp main_form_design.cpp numeric_fields.cpp picks.cpp f_main.cpp)
target_compile_definitions(zav_dialog PRIVATE
  ZAV_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  ZAV_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  ZAV_VERSION_PATCH=${PROJECT_VERSION_PATCH})
target_link_libraries(zav_dialog PUBLIC zav_window_toolkit zav_settings zav_run_driver zav_geometry zav_host)

zav_add_tests(dialog_unit_tests SOURCES numeric_fields_test.cpp picks_test.cpp main_form_design_test.cpp
  LIBS zav_dialog)
