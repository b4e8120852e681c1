add_library(zav_geometry polygon_geometry.cpp visual_lisp_bridge.cpp outline_vertices.cpp)
target_include_directories(zav_geometry PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zav_geometry PUBLIC zav_host)

zav_add_tests(geometry_tests
  SOURCES polygon_geometry_test.cpp visual_lisp_bridge_test.cpp outline_vertices_test.cpp
  LIBS zav_geometry)
