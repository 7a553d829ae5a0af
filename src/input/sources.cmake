list(APPEND ENGINE_SOURCES
  input/item_reader.cpp
  input/names_reader.cpp
  input/case_reader.cpp
  input/random.cpp
)
