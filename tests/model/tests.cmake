trevik_test(model_test model/problem_test.cpp model/error_reporter_test.cpp)
