trevik_test(input_test LAYER trevik_input
  input/item_reader_test.cpp
  input/names_reader_test.cpp
  input/case_reader_test.cpp
  input/random_test.cpp
  input/input_fuzz_test.cpp)
