list(APPEND ENGINE_SOURCES
  tree/tree_node.cpp
  tree/classify.cpp
)
