# Window and crossing polygon selections of the embedded editor on parcel maps of growing size.
find_package(benchmark REQUIRED)

add_executable(selection_bench selection_bench.cpp)
target_link_libraries(selection_bench PRIVATE zav_embedded benchmark::benchmark)
