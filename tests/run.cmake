# The run's integration tests on the embedded drawing editor.
if(TARGET zav_embedded)
  zav_add_tests(run_integration_tests
    SOURCES run_selection_queries_test.cpp run_loop_test.cpp run_end_to_end_test.cpp
            run_faults_test.cpp run_observer_test.cpp
    LIBS zav_run zav_embedded)
endif()

if(TARGET zav_embedded_visual_lisp)
  zav_add_tests(run_segmented_tests
    SOURCES run_segmented_test.cpp
    LIBS zav_run zav_embedded_visual_lisp)
endif()

if(TARGET zav_cli AND TARGET zav_embedded_visual_lisp)
  zav_add_tests(parcel_list_tests SOURCES parcel_list_test.cpp LIBS zav_cli zav_parcels zav_embedded_visual_lisp)
endif()
