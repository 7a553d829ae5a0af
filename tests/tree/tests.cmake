trevik_test(tree_test
  tree/classify_test.cpp
  tree/info_test.cpp
  tree/continuous_test.cpp
  tree/grow_test.cpp
  tree/grow_datasets_test.cpp
)
