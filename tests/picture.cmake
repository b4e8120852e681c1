# The picture of a run's result, checked by its content.
if(TARGET zav_picture)
  zav_add_tests(picture_tests SOURCES picture_test.cpp LIBS zav_picture zav_parcels zav_run zav_embedded)
endif()
