# Load plus save of a large drawing with the lossless DXF document.
find_package(benchmark REQUIRED)

add_executable(dxf_bench dxf_bench.cpp)
target_link_libraries(dxf_bench PRIVATE zav_dxf zav_embedded_dxf benchmark::benchmark)
target_compile_definitions(dxf_bench PRIVATE
  ZAV_BENCH_DIR="${CMAKE_CURRENT_BINARY_DIR}"
  ZAV_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared")
