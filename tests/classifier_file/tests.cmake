trevik_test(classifier_file_test
  classifier_file/classifier_file_test.cpp
  classifier_file/load_classifier_test.cpp
  classifier_file/cfile_support.cpp)
