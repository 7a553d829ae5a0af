# Pictures and machine-readable forms of a saved classifier (standard
# library only): the drawing model and tidy layout of a tree, DOT and JSON.
add_library(trevik_export STATIC
  export/class_palette.cpp
  export/dot_export.cpp
  export/exported_classifier.cpp
  export/json_export.cpp
  export/json_writer.cpp
  export/tidy_layout.cpp
  export/tree_drawing.cpp
  export/utf8_text.cpp
)
target_link_libraries(trevik_export PUBLIC trevik_engine)
trevik_include_root(trevik_export export)
