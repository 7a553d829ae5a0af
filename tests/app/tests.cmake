trevik_test(app_test LAYER trevik_app app/settings_file_test.cpp app/option_ranges_test.cpp
  app/class_probabilities_test.cpp)
