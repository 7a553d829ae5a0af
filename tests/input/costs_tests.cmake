trevik_test(costs_test LAYER trevik_input input/costs_test.cpp)
