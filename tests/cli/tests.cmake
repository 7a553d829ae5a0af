# These tests run the trevik-cli program itself.
find_package(nlohmann_json 3 REQUIRED)
foreach(name cli_test round_trip_test cli_files_test classify_formats_test summary_test import_cli_test
    fold_jobs_test)
  trevik_test(${name} cli/${name}.cpp cli/cli_support.cpp)
  target_compile_definitions(${name} PRIVATE TREVIK_CLI="$<TARGET_FILE:trevik-cli>")
  target_link_libraries(${name} PRIVATE nlohmann_json::nlohmann_json)
  add_dependencies(${name} trevik-cli)
endforeach()

# The tool's pieces without running the program: output formatting, the
# command line, the summary.
trevik_test(classify_output_test LAYER trevik_cli_logic cli/classify_output_test.cpp)

# trevik-cli export, run as a program.
trevik_test(export_cli_test cli/export_cli_test.cpp cli/cli_support.cpp)
target_compile_definitions(export_cli_test PRIVATE TREVIK_CLI="$<TARGET_FILE:trevik-cli>")
add_dependencies(export_cli_test trevik-cli)
target_link_libraries(export_cli_test PRIVATE trevik_cli_logic nlohmann_json::nlohmann_json)

# The bash completion script, driven as bash drives it.
add_test(NAME BashCompletion.CommandsOptionsValuesAndStems
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cli/completion_test.sh ${CMAKE_SOURCE_DIR}/resources/completion/trevik-cli.bash)
