find_package(benchmark REQUIRED)

add_executable(lisp_bench lisp_bench.cpp)
target_link_libraries(lisp_bench PRIVATE zav_lisp zav_lisp_testing benchmark::benchmark)
