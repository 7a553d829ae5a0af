# Interactive prediction: the flow without windows, checked against the
# standard classification and trevik-cli classify.
add_executable(prediction_flow_test ui/prediction_flow_test.cpp)
target_link_libraries(prediction_flow_test PRIVATE trevik_ui_logic trevik_test_support GTest::gtest_main)
target_compile_definitions(prediction_flow_test PRIVATE TREVIK_CLI="$<TARGET_FILE:trevik-cli>")
add_dependencies(prediction_flow_test trevik-cli)
gtest_discover_tests(prediction_flow_test DISCOVERY_TIMEOUT 60)
