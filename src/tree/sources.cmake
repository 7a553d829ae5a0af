list(APPEND ENGINE_SOURCES
  tree/tree_node.cpp
  tree/classify.cpp
  tree/info.cpp
  tree/value_order.cpp
  tree/case_orders.cpp
  tree/continuous.cpp
  tree/grow.cpp
)
