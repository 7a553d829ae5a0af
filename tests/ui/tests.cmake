# The user interface's plain logic, tested without Qt.
add_executable(ui_logic_test ui/options_validation_test.cpp ui/help_page_test.cpp)
target_link_libraries(ui_logic_test PRIVATE trevik_ui_logic trevik_test_support GTest::gtest_main)
gtest_discover_tests(ui_logic_test DISCOVERY_TIMEOUT 60)
