trevik_test(prune_test tree/prune_test.cpp tree/subsets_test.cpp tree/winnow_test.cpp)
