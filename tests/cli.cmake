# The parzello command end to end: in-process through its Main, and as a program whose output
# an independent DXF reader (ezdxf, when installed) checks.
if(TARGET parzello)
  zav_add_tests(cli_command_tests SOURCES cli_command_test.cpp LIBS zav_cli)
  add_test(NAME cli_ezdxf_test
           COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/cli_ezdxf_test.py $<TARGET_FILE:parzello>)
  set_tests_properties(cli_ezdxf_test PROPERTIES SKIP_RETURN_CODE 77)
  add_test(NAME cli_install_test COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh ${PROJECT_BINARY_DIR})
endif()
