# The Linux face of the dialog: a window toolkit without a screen and the per-user settings file.
add_library(zav_embedded_ui headless_toolkit.cpp file_settings_store.cpp)
target_link_libraries(zav_embedded_ui PUBLIC zav_window_toolkit zav_settings_store zav_common)

zav_add_tests(embedded_ui_tests SOURCES headless_toolkit_test.cpp file_settings_store_test.cpp
  LIBS zav_embedded_ui)
