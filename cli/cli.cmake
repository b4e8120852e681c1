# The parzello command: run the job on a DXF drawing, describe a drawing. Built as build/cli/parzello.
find_package(CLI11 CONFIG REQUIRED)

add_library(zav_cli_parts console.cpp csv.cpp near_names.cpp output_target.cpp run_options.cpp run_tally.cpp)
target_include_directories(zav_cli_parts PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zav_cli_parts PUBLIC zav_run_driver zav_common CLI11::CLI11)

zav_add_tests(cli_unit_tests
  SOURCES csv_test.cpp near_names_test.cpp output_target_test.cpp run_tally_test.cpp
  LIBS zav_cli_parts)

# What the command needs of a drawing in the embedded editor.
add_library(zav_cli_drawing drawing_names.cpp)
target_link_libraries(zav_cli_drawing PUBLIC zav_cli_parts zav_embedded zav_run_parameters)

zav_add_tests(cli_drawing_tests SOURCES drawing_names_test.cpp LIBS zav_cli_drawing)

# The command itself, once the embedded editor can open and save DXF files.
if(TARGET zav_embedded_dxf AND TARGET zav_embedded_visual_lisp)
  add_library(zav_cli parzello.cpp run_command.cpp info_command.cpp draw_command.cpp drawing_file.cpp
                      parcel_report.cpp)
  target_link_libraries(zav_cli PUBLIC zav_cli_drawing zav_embedded_dxf zav_embedded_visual_lisp zav_run zav_dxf
                        zav_picture zav_parcels)

  add_executable(parzello main.cpp)
  target_link_libraries(parzello PRIVATE zav_cli)
  install(TARGETS parzello RUNTIME DESTINATION bin)
endif()
