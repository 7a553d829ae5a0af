trevik_test(platform_test platform/files_test.cpp platform/large_stack_test.cpp)
