# Cross-reference: its plain logic without Qt, and its windows on the
# offscreen platform.
add_executable(xref_model_test ui/xref_model_test.cpp)
target_link_libraries(xref_model_test PRIVATE trevik_ui_logic trevik_test_support GTest::gtest_main)
gtest_discover_tests(xref_model_test DISCOVERY_TIMEOUT 60)

if(TARGET trevik_gui)
  find_package(Qt6 QUIET COMPONENTS Widgets Test)  # imported targets are per directory
  add_executable(xref_gui_test ui/xref_gui_test.cpp ${CMAKE_SOURCE_DIR}/resources/trevik.qrc)
  set_target_properties(xref_gui_test PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(xref_gui_test PRIVATE trevik_gui trevik_test_support Qt6::Test)
  add_test(NAME xref_gui_test COMMAND xref_gui_test)
  set_tests_properties(xref_gui_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endif()

# Pictures for docs/screenshots (needs a display, e.g. xvfb-run).
if(TARGET trevik_gui)
  add_executable(xref-screenshots EXCLUDE_FROM_ALL ui/xref_screenshots.cpp ${CMAKE_SOURCE_DIR}/resources/trevik.qrc)
  set_target_properties(xref-screenshots PROPERTIES AUTORCC ON)
  target_link_libraries(xref-screenshots PRIVATE trevik_gui trevik_test_support Qt6::Test)
endif()
