trevik_test(implicit_test input/definition_test.cpp)
