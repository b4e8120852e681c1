# parzello-gui on a large map: opening and the first full view against the command's plain run,
# and the frames of a scripted pan and zoom sequence (offscreen, 1600 x 1000).
if(TARGET zav_desktop)
  add_executable(gui_bench gui_bench.cpp)
  target_link_libraries(gui_bench PRIVATE zav_desktop)
  target_compile_definitions(gui_bench PRIVATE ZAV_BUILD_DIR="${PROJECT_BINARY_DIR}")
endif()
