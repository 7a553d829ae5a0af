# Plain C++ logic of the desktop program's windows (no Qt), tested without a
# display.
add_library(trevik_ui_logic STATIC
  ui/options_validation.cpp
)
target_link_libraries(trevik_ui_logic PUBLIC trevik_engine trevik_app)
trevik_include_root(trevik_ui_logic ui)
# The main window's plain logic (desktop program).
target_sources(trevik_ui_logic PRIVATE ui/main_window_logic.cpp)
# The output viewer's line styling and rich-text copy (desktop program).
target_sources(trevik_ui_logic PRIVATE ui/report_styler.cpp ui/rtf_export.cpp)
# Cross-reference without its windows.
target_sources(trevik_ui_logic PRIVATE ui/xref_model.cpp)
# Interactive prediction without its windows.
target_sources(trevik_ui_logic PRIVATE ui/prediction_flow.cpp)
target_sources(trevik_ui_logic PRIVATE ui/tree_picture_model.cpp)
target_link_libraries(trevik_ui_logic PUBLIC trevik_export)
# The desktop program's habits: the text editor it starts, where windows
# go, the recent data sets, finding text in the viewer.
target_sources(trevik_ui_logic PRIVATE ui/editor_choice.cpp ui/window_placement.cpp ui/recent_data_sets.cpp
  ui/viewer_navigation.cpp)
# File > Import Data without its window.
target_sources(trevik_ui_logic PRIVATE ui/import_dialog_logic.cpp)
target_link_libraries(trevik_ui_logic PUBLIC trevik_import)
# The help page's anchors and the sections F1 opens.
target_sources(trevik_ui_logic PRIVATE ui/help_page.cpp)
