# The Visual LISP automation object of the embedded editor, over the AutoLISP interpreter.
add_library(zav_embedded_visual_lisp visual_lisp.cpp)
target_link_libraries(zav_embedded_visual_lisp PUBLIC zav_lisp zav_embedded zav_host)

zav_add_tests(embedded_visual_lisp_tests
  SOURCES visual_lisp_test.cpp
  LIBS zav_embedded_visual_lisp zav_geometry)
