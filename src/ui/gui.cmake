# The desktop program `trevik` (Qt 6 Widgets). Skipped when Qt 6 is not
# installed.
find_package(Qt6 QUIET COMPONENTS Widgets PrintSupport Svg Test)
if(NOT Qt6Widgets_FOUND)
  message(STATUS "Qt 6 Widgets not found: the desktop program is not built")
  return()
endif()
set(TREVIK_RESOURCES ${CMAKE_SOURCE_DIR}/resources)

# The windows as a library: the program and its window tests link it.
add_library(trevik_gui STATIC
  ui/help_window.cpp ui/help_window.h
  ui/main_window.cpp ui/main_window.h
  ui/message_boxes.cpp ui/message_boxes.h
  ui/options_dialog.cpp ui/options_dialog.h
  ui/qt_progress.cpp ui/qt_progress.h
  ui/desktop_memory.cpp ui/desktop_memory.h
  ui/dialog_title.cpp ui/dialog_title.h
)
set_target_properties(trevik_gui PROPERTIES AUTOMOC ON)
target_link_libraries(trevik_gui PUBLIC trevik_ui_logic trevik_engine Qt6::Widgets)
# Interactive prediction: the prediction window and its dialogs.
target_sources(trevik_gui PRIVATE ui/pred_window.cpp ui/pred_window.h ui/value_dialogs.cpp ui/value_dialogs.h)
# The cross-reference windows.
target_sources(trevik_gui PRIVATE ui/xref_windows.cpp ui/xref_windows.h)
# File > Import Data.
target_sources(trevik_gui PRIVATE ui/import_dialog.cpp ui/import_dialog.h ui/main_window_import.cpp)
# The output viewer and its printing.
target_sources(trevik_gui PRIVATE ui/res_window.cpp ui/res_window.h ui/print_report.cpp ui/print_report.h)
target_link_libraries(trevik_gui PUBLIC Qt6::PrintSupport)
# The tree picture window; saving as SVG needs Qt SVG.
target_sources(trevik_gui PRIVATE ui/tree_picture_window.cpp ui/tree_picture_window.h)
target_link_libraries(trevik_gui PUBLIC Qt6::Svg)

add_executable(trevik-draw-images EXCLUDE_FROM_ALL ${TREVIK_RESOURCES}/draw_images.cpp)
target_link_libraries(trevik-draw-images PRIVATE Qt6::Gui)

# The resources go into each executable: from a static library their
# registration would be dropped by the linker.
add_executable(trevik ui/app_main.cpp ${TREVIK_RESOURCES}/trevik.qrc)
set_target_properties(trevik PROPERTIES AUTORCC ON)
target_link_libraries(trevik PRIVATE trevik_gui)

add_executable(trevik-screenshots EXCLUDE_FROM_ALL ui/screenshots_main.cpp ${TREVIK_RESOURCES}/trevik.qrc)
set_target_properties(trevik-screenshots PROPERTIES AUTORCC ON)
target_link_libraries(trevik-screenshots PRIVATE trevik_gui)
target_compile_definitions(trevik-screenshots PRIVATE
  TREVIK_DATASETS_DIR="${CMAKE_SOURCE_DIR}/datasets" TREVIK_EXAMPLES_DIR="${CMAKE_SOURCE_DIR}/examples")

include(GNUInstallDirs)
install(TARGETS trevik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TREVIK_RESOURCES}/trevik.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The data set's file types (the desktop entry opens them); update-mime-database
# picks them up when the package is installed.
install(FILES ${TREVIK_RESOURCES}/trevik-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME trevik.xml)
foreach(size 16 32 48 64 128 256)
  install(FILES ${TREVIK_RESOURCES}/icons/trevik-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME trevik.png)
endforeach()

# Screenshots of the output viewer and a measure of a large report.
add_executable(trevik-viewer-screenshots EXCLUDE_FROM_ALL ui/viewer_screenshots_main.cpp)
target_link_libraries(trevik-viewer-screenshots PRIVATE trevik_gui Qt6::Test)

# Screenshots of the tree picture window.
add_executable(trevik-picture-screenshots EXCLUDE_FROM_ALL ui/picture_screenshots_main.cpp ${TREVIK_RESOURCES}/trevik.qrc)
set_target_properties(trevik-picture-screenshots PROPERTIES AUTORCC ON)
target_link_libraries(trevik-picture-screenshots PRIVATE trevik_gui)
target_compile_definitions(trevik-picture-screenshots PRIVATE TREVIK_DATASETS_DIR="${CMAKE_SOURCE_DIR}/datasets")
