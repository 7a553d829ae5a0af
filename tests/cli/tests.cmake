# These tests run the trevik-cli program itself.
foreach(name cli_test round_trip_test cli_files_test import_cli_test)
  trevik_test(${name} cli/${name}.cpp cli/cli_support.cpp)
  target_compile_definitions(${name} PRIVATE TREVIK_CLI="$<TARGET_FILE:trevik-cli>")
  add_dependencies(${name} trevik-cli)
endforeach()

# The output formatting of the classify command, without running the program.
trevik_test(classify_output_test cli/classify_output_test.cpp ${CMAKE_SOURCE_DIR}/src/cli/classify_command.cpp
  ${CMAKE_SOURCE_DIR}/src/cli/cli_options.cpp ${CMAKE_SOURCE_DIR}/src/cli/standard_output.cpp)
target_link_libraries(classify_output_test PRIVATE trevik_ui_logic)

# trevik-cli export, run as a program.
trevik_test(export_cli_test cli/export_cli_test.cpp cli/cli_support.cpp ${CMAKE_SOURCE_DIR}/src/cli/export_command.cpp
  ${CMAKE_SOURCE_DIR}/src/cli/cli_options.cpp ${CMAKE_SOURCE_DIR}/src/cli/standard_output.cpp)
target_compile_definitions(export_cli_test PRIVATE TREVIK_CLI="$<TARGET_FILE:trevik-cli>")
add_dependencies(export_cli_test trevik-cli)
find_package(nlohmann_json REQUIRED)
target_link_libraries(export_cli_test PRIVATE trevik_export trevik_ui_logic nlohmann_json::nlohmann_json)
