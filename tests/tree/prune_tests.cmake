trevik_test(prune_test LAYER trevik_tree_test_support tree/prune_test.cpp tree/subsets_test.cpp tree/winnow_test.cpp)
