# Cross-reference: its plain logic without Qt, and its windows on the
# offscreen platform.
add_executable(xref_model_test ui/xref_model_test.cpp)
target_link_libraries(xref_model_test PRIVATE trevik_ui_logic trevik_test_support GTest::gtest_main)
gtest_discover_tests(xref_model_test DISCOVERY_TIMEOUT 60)
