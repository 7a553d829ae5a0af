trevik_test(value_text_test model/value_text_test.cpp)
