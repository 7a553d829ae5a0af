# The command-line tool: its commands in a library that the tests link too,
# and the program. It shares the application library with the desktop
# program but sees nothing of the desktop program's own folder.
include(GNUInstallDirs)
add_library(trevik_cli_logic STATIC
  cli/build_command.cpp
  cli/classify_command.cpp
  cli/cli_options.cpp
  cli/data_set_paths.cpp
  cli/export_command.cpp
  cli/field_text.cpp
  cli/fold_commands.cpp
  cli/import_command.cpp
  cli/output_file.cpp
  cli/run_summary.cpp
  cli/standard_output.cpp
  cli/terminal_progress.cpp
)
target_link_libraries(trevik_cli_logic PUBLIC trevik_engine trevik_app trevik_export trevik_import)
trevik_include_root(trevik_cli_logic cli)
# --help points to the user's guide where it is installed.
target_compile_definitions(trevik_cli_logic PRIVATE TREVIK_GUIDE_PATH="${CMAKE_INSTALL_FULL_DOCDIR}/guide.md")
add_executable(trevik-cli cli/main.cpp)
target_link_libraries(trevik-cli PRIVATE trevik_cli_logic)
install(TARGETS trevik-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
