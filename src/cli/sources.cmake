add_executable(trevik-cli cli/main.cpp cli/cli_options.cpp cli/terminal_progress.cpp cli/classify_command.cpp
  cli/standard_output.cpp
  cli/export_command.cpp)
target_link_libraries(trevik-cli PRIVATE trevik_engine trevik_ui_logic trevik_export)
install(TARGETS trevik-cli RUNTIME DESTINATION bin)
# trevik-cli import (CSV, TSV and ARFF files into data sets).
target_sources(trevik-cli PRIVATE cli/import_command.cpp)
target_link_libraries(trevik-cli PRIVATE trevik_import)
