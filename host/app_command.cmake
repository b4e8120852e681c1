# The component's public class and its command entry.
add_library(zav_app_command ${CMAKE_CURRENT_LIST_DIR}/app_command.cpp)
target_link_libraries(zav_app_command PUBLIC zav_dialog zav_run zav_geometry zav_host)
