trevik_test(platform_test LAYER trevik_platform platform/files_test.cpp platform/large_stack_test.cpp)
