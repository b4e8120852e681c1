# The drawing editor's command file of the Windows add-in, read and run with our AutoLISP.
zav_add_tests(command_file_tests SOURCES command_file_test.cpp LIBS zav_lisp zav_lisp_activex_testing)
