# The exports of saved classifiers and the tree picture's layout, without Qt.
trevik_test(export_test
  export/export_support.cpp
  export/json_export_test.cpp
  cli/cli_support.cpp
  export/tree_layout_test.cpp)
find_package(nlohmann_json REQUIRED)
target_link_libraries(export_test PRIVATE trevik_export nlohmann_json::nlohmann_json)
target_compile_definitions(export_test PRIVATE TREVIK_CLI="$<TARGET_FILE:trevik-cli>")
add_dependencies(export_test trevik-cli)
