trevik_test(implicit_test LAYER trevik_input input/definition_test.cpp)
