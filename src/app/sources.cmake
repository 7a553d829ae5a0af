# What both front ends share besides the engine: the settings file of a data
# set and the ranges of the numeric options. Plain C++, tested without a
# display.
add_library(trevik_app STATIC
  app/class_probabilities.cpp
  app/option_ranges.cpp
  app/settings_file.cpp
  app/write_all.cpp
)
target_link_libraries(trevik_app PUBLIC trevik_model)
trevik_include_root(trevik_app app)
