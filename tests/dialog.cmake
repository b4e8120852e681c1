# The dialog's life, fields and START, driven through the headless toolkit as a user would.
zav_add_tests(dialog_tests
  SOURCES dialog_lifecycle_test.cpp dialog_fields_test.cpp
  LIBS zav_app_command zav_embedded_ui zav_settings)
