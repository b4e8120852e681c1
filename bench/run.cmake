# The core's speed: segmented extraction of one long outline, whole runs on parcel maps.
if(TARGET zav_embedded_visual_lisp)
  find_package(benchmark REQUIRED)
  add_executable(run_bench run_bench.cpp)
  target_link_libraries(run_bench PRIVATE zav_run zav_embedded_visual_lisp benchmark::benchmark)
endif()
