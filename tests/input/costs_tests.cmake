trevik_test(costs_test input/costs_test.cpp)
