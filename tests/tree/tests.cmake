trevik_test(tree_test LAYER trevik_tree_test_support
  tree/tree_node_test.cpp
  tree/classify_test.cpp
  tree/info_test.cpp
  tree/continuous_test.cpp
  tree/cut_scan_test.cpp
  tree/worker_pool_test.cpp
  tree/grow_test.cpp
  tree/grow_datasets_test.cpp
)
