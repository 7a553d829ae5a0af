# The main window's plain logic, tested without Qt.
add_executable(main_window_logic_test ui/main_window_logic_test.cpp ui/editor_choice_test.cpp
  ui/desktop_habits_test.cpp)
target_link_libraries(main_window_logic_test PRIVATE trevik_ui_logic trevik_test_support GTest::gtest_main)
gtest_discover_tests(main_window_logic_test DISCOVERY_TIMEOUT 60)

# The real windows, driven on the offscreen platform (no display needed).
if(TARGET trevik)
  find_package(Qt6 QUIET COMPONENTS Widgets Test)  # imported targets are per directory
  add_executable(main_window_gui_test ui/main_window_gui_test.cpp ${CMAKE_SOURCE_DIR}/resources/trevik.qrc)
  set_target_properties(main_window_gui_test PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(main_window_gui_test PRIVATE trevik_gui trevik_test_support Qt6::Test)
  add_test(NAME main_window_gui_test COMMAND main_window_gui_test)
  set_tests_properties(main_window_gui_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endif()

# The help window: the user's guide.
if(TARGET trevik)
  add_executable(help_window_gui_test ui/help_window_gui_test.cpp ${CMAKE_SOURCE_DIR}/resources/trevik.qrc)
  set_target_properties(help_window_gui_test PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(help_window_gui_test PRIVATE trevik_gui Qt6::Test)
  add_test(NAME help_window_gui_test COMMAND help_window_gui_test)
  set_tests_properties(help_window_gui_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endif()

# The tree picture window.
if(TARGET trevik)
  add_executable(tree_picture_gui_test ui/tree_picture_gui_test.cpp ${CMAKE_SOURCE_DIR}/resources/trevik.qrc)
  set_target_properties(tree_picture_gui_test PROPERTIES AUTOMOC ON AUTORCC ON)
  target_link_libraries(tree_picture_gui_test PRIVATE trevik_gui trevik_test_support Qt6::Test)
  add_test(NAME tree_picture_gui_test COMMAND tree_picture_gui_test)
  set_tests_properties(tree_picture_gui_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endif()

# The tree picture's plain logic, tested without Qt.
add_executable(tree_picture_model_test ui/tree_picture_model_test.cpp)
target_link_libraries(tree_picture_model_test PRIVATE trevik_ui_logic trevik_test_support GTest::gtest_main)
gtest_discover_tests(tree_picture_model_test DISCOVERY_TIMEOUT 60)

# The installed desktop entry and the file types it opens.
if(TARGET trevik)
  find_package(Python3 QUIET COMPONENTS Interpreter)
  if(Python3_FOUND)
    add_test(NAME desktop_entry_test
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/ui/desktop_entry_test.py ${CMAKE_BINARY_DIR})
  endif()
endif()
