trevik_test(model_test LAYER trevik_model model/problem_test.cpp model/error_reporter_test.cpp)
