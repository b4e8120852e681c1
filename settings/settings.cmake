# Typed reads and writes of single settings, the walks over a form's controls, and the
# in-memory store that tests use.
add_library(zav_settings setting_value.cpp registry.cpp forms.cpp memory_settings_store.cpp)
target_link_libraries(zav_settings PUBLIC zav_settings_store zav_common)

zav_add_tests(settings_tests SOURCES registry_test.cpp forms_test.cpp LIBS zav_settings)
