# The lossless DXF document: tags, grouped tags, structure, text encodings, atomic output.
find_package(Threads REQUIRED)
add_library(zav_dxf
  atomic_file.cpp
  large_array.cpp
  code_pages.cpp
  document.cpp
  entity_views.cpp
  group_codes.cpp
  group_draft.cpp
  groups.cpp
  structure.cpp
  source_bytes.cpp
  tag_reader.cpp
  text_encoding.cpp)
target_include_directories(zav_dxf PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zav_dxf PUBLIC zav_common PRIVATE Threads::Threads)

zav_add_tests(dxf_tests
  SOURCES atomic_file_test.cpp corpus_test.cpp document_test.cpp entity_views_test.cpp
          group_draft_test.cpp tag_reader_test.cpp text_encoding_test.cpp code_pages_test.cpp
  LIBS zav_dxf)
