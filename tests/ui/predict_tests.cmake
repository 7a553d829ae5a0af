# Interactive prediction: the flow without windows, checked against the
# standard classification and trevik-cli classify.
add_executable(prediction_flow_test ui/prediction_flow_test.cpp ui/tree_walkers_test.cpp)
target_link_libraries(prediction_flow_test PRIVATE trevik_ui_logic trevik_tree_test_support GTest::gtest_main)
target_compile_definitions(prediction_flow_test PRIVATE TREVIK_CLI="$<TARGET_FILE:trevik-cli>")
add_dependencies(prediction_flow_test trevik-cli)
gtest_discover_tests(prediction_flow_test DISCOVERY_TIMEOUT 60)

# The prediction window and its dialogs, driven on the offscreen platform.
if(TARGET trevik)
  find_package(Qt6 QUIET COMPONENTS Widgets Test)  # imported targets are per directory
  add_executable(pred_window_gui_test ui/pred_window_gui_test.cpp ${CMAKE_SOURCE_DIR}/resources/trevik.qrc)
  set_target_properties(pred_window_gui_test PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(pred_window_gui_test PRIVATE trevik_gui trevik_test_support Qt6::Test)
  add_test(NAME pred_window_gui_test COMMAND pred_window_gui_test)
  set_tests_properties(pred_window_gui_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endif()
