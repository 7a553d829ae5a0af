trevik_test(prune_test tree/prune_test.cpp)
