trevik_test(evaluate_test run/evaluate_test.cpp)
