# These tests run the trevik-cli program itself.
foreach(name cli_test round_trip_test)
  trevik_test(${name} cli/${name}.cpp cli/cli_support.cpp)
  target_compile_definitions(${name} PRIVATE TREVIK_CLI="$<TARGET_FILE:trevik-cli>")
  add_dependencies(${name} trevik-cli)
endforeach()

# The output formatting of the classify command, without running the program.
trevik_test(classify_output_test LAYER trevik_cli_commands cli/classify_output_test.cpp)
