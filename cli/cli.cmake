# The parzello command: run the job on a DXF drawing, describe a drawing. Built as build/cli/parzello.
find_package(CLI11 CONFIG REQUIRED)

add_library(zav_cli_parts console.cpp csv.cpp drawing_units.cpp input_files.cpp near_names.cpp output_target.cpp process_pool.cpp
  run_options.cpp run_tally.cpp usage_hints.cpp)
target_include_directories(zav_cli_parts PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zav_cli_parts PUBLIC zav_run_driver zav_common CLI11::CLI11)

zav_add_tests(cli_unit_tests
  SOURCES console_test.cpp csv_test.cpp near_names_test.cpp output_target_test.cpp process_pool_test.cpp
          run_tally_test.cpp
  LIBS zav_cli_parts)

# What the command needs of a drawing in the embedded editor.
add_library(zav_cli_drawing drawing_names.cpp)
target_link_libraries(zav_cli_drawing PUBLIC zav_cli_parts zav_embedded zav_run_parameters)

zav_add_tests(cli_drawing_tests SOURCES drawing_names_test.cpp LIBS zav_cli_drawing)

# The command itself, once the embedded editor can open and save DXF files.
if(TARGET zav_embedded_dxf AND TARGET zav_embedded_visual_lisp)
  add_library(zav_cli parzello.cpp run_command.cpp info_command.cpp drawing_file.cpp report_files.cpp)
  target_link_libraries(zav_cli PUBLIC zav_cli_drawing zav_embedded_dxf zav_embedded_visual_lisp zav_run zav_dxf)
  # The version of the add-in's version resource: both are the project's version.
  set_property(SOURCE parzello.cpp APPEND PROPERTY COMPILE_DEFINITIONS ZAV_VERSION="${PROJECT_VERSION}")

  add_executable(parzello main.cpp)
  target_link_libraries(parzello PRIVATE zav_cli)

  # `cmake --install BUILD --prefix P`: the command, optimised (the default build type is) and
  # stripped of its debugging information, and its manual page.
  include(GNUInstallDirs)
  install(TARGETS parzello RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/parzello\"
                  COMMAND_ERROR_IS_FATAL ANY)")
  install(FILES parzello.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
