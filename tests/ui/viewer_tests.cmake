# The output viewer: its line styling and rich-text copy without a display.
add_executable(viewer_logic_test ui/report_styler_test.cpp ui/rtf_export_test.cpp)
target_link_libraries(viewer_logic_test PRIVATE trevik_ui_logic trevik_test_support GTest::gtest_main)
gtest_discover_tests(viewer_logic_test DISCOVERY_TIMEOUT 60)
