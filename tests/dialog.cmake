# The dialog's life, fields and START, driven through the headless toolkit as a user would.
zav_add_tests(dialog_tests
  SOURCES dialog_lifecycle_test.cpp dialog_fields_test.cpp
  LIBS zav_app_command zav_embedded_ui zav_settings)

# The dialog on the embedded drawing editor, with the real run.
if(TARGET zav_embedded)
  zav_add_tests(dialog_end_to_end_tests
    SOURCES dialog_end_to_end_test.cpp
    LIBS zav_app_command zav_embedded_ui zav_embedded zav_run zav_settings)
endif()
