list(APPEND ENGINE_SOURCES
  tree/tree_node.cpp
  tree/classify.cpp
  tree/info.cpp
  tree/value_order.cpp
  tree/case_orders.cpp
  tree/cut_scan.cpp
  tree/continuous.cpp
  tree/worker_pool.cpp
  tree/grow.cpp
)
