trevik_test(tree_text_test run/tree_text_test.cpp)
