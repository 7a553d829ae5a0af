list(APPEND ENGINE_SOURCES
  classifier_file/classifier_file.cpp
  classifier_file/format_support.cpp
  classifier_file/lexer.cpp
  classifier_file/text_writer.cpp
  classifier_file/text_reader.cpp
  classifier_file/binary_reader.cpp
  classifier_file/load_classifier.cpp
)
