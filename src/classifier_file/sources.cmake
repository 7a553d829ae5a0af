list(APPEND ENGINE_SOURCES
  classifier_file/classifier_file.cpp
  classifier_file/load_classifier.cpp
)
