# The output viewer: its line styling and rich-text copy without a display.
add_executable(viewer_logic_test ui/report_styler_test.cpp ui/rtf_export_test.cpp)
target_link_libraries(viewer_logic_test PRIVATE trevik_ui_logic trevik_test_support GTest::gtest_main)
gtest_discover_tests(viewer_logic_test DISCOVERY_TIMEOUT 60)

# The viewer's window on the offscreen platform (no display needed).
if(TARGET trevik_gui)
  find_package(Qt6 QUIET COMPONENTS Widgets PrintSupport Test)  # imported targets are per directory
  add_executable(res_window_gui_test ui/res_window_gui_test.cpp)
  target_link_libraries(res_window_gui_test PRIVATE trevik_gui trevik_test_support Qt6::Test GTest::gtest)
  gtest_discover_tests(res_window_gui_test DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
