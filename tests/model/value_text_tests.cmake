trevik_test(value_text_test LAYER trevik_model model/value_text_test.cpp)
