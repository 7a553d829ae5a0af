trevik_test(tree_test
  tree/classify_test.cpp
)
