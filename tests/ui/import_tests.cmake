# File > Import Data: the dialog's logic without Qt, and the dialog driven
# from the main window on the offscreen platform.
add_executable(import_dialog_logic_test ui/import_dialog_logic_test.cpp)
target_link_libraries(import_dialog_logic_test PRIVATE trevik_ui_logic trevik_test_support GTest::gtest_main)
gtest_discover_tests(import_dialog_logic_test DISCOVERY_TIMEOUT 60)

if(TARGET trevik)
  find_package(Qt6 QUIET COMPONENTS Widgets Test)  # imported targets are per directory
  add_executable(import_dialog_gui_test ui/import_dialog_gui_test.cpp ${CMAKE_SOURCE_DIR}/resources/trevik.qrc)
  set_target_properties(import_dialog_gui_test PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(import_dialog_gui_test PRIVATE trevik_gui trevik_test_support Qt6::Test)
  add_test(NAME import_dialog_gui_test COMMAND import_dialog_gui_test)
  set_tests_properties(import_dialog_gui_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endif()
