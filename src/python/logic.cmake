# What the Python module does besides binding Python: the files of a data
# set written from a data frame's description, classifiers held as the text
# of their files, reading a data set's cases. Plain C++ over the engine, so
# that its tests (and the sanitizer builds) need no Python.
add_library(trevik_python_logic STATIC
  python/data_set_text.cpp
  python/data_set_reading.cpp
  python/held_classifier.cpp
)
target_link_libraries(trevik_python_logic PUBLIC trevik_engine trevik_app trevik_import trevik_export)
trevik_include_root(trevik_python_logic python)
