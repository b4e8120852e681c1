# Opening and saving DXF files in the embedded editor.
find_package(Threads REQUIRED)
add_library(zav_embedded_dxf dxf_io.cpp)
target_include_directories(zav_embedded_dxf PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zav_embedded_dxf PUBLIC zav_embedded zav_dxf PRIVATE Threads::Threads)

# The tests also run the whole job over drawings read from files.
zav_add_tests(embedded_dxf_tests SOURCES dxf_io_test.cpp dxf_io_parallel_test.cpp
  LIBS zav_embedded_dxf zav_run)
