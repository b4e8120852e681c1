# The window-toolkit interface: header only, implemented by each face's toolkit.
add_library(zav_window_toolkit INTERFACE)
target_include_directories(zav_window_toolkit INTERFACE ${PROJECT_SOURCE_DIR})
