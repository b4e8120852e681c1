# The embedded drawing editor: the in-memory drawing, its spatial index and exact selection
# tests, and the host interface over it.
find_package(Boost REQUIRED)

add_library(zav_embedded
  builder.cpp
  curve_path.cpp
  drawing.cpp
  editor.cpp
  entity_scaling.cpp
  fault_injection.cpp
  host_objects.cpp
  ocs.cpp
  selection_polygon.cpp
  selection_filter.cpp
  shape.cpp
  spatial_index.cpp
  wildcard.cpp)
target_include_directories(zav_embedded PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zav_embedded PUBLIC zav_host zav_common PRIVATE Boost::headers)

zav_add_tests(embedded_editor_tests
  SOURCES drawing_test.cpp editor_test.cpp selection_test.cpp spatial_index_test.cpp wildcard_test.cpp
  LIBS zav_embedded)
