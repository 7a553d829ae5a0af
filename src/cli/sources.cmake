# The command line's options and commands, as a library that its tests link
# too; the program is its main.
add_library(trevik_cli_commands STATIC cli/cli_options.cpp cli/terminal_progress.cpp cli/classify_command.cpp)
target_link_libraries(trevik_cli_commands PUBLIC trevik_engine trevik_app)
trevik_include_root(trevik_cli_commands cli)
add_executable(trevik-cli cli/main.cpp)
target_link_libraries(trevik-cli PRIVATE trevik_cli_commands)
install(TARGETS trevik-cli RUNTIME DESTINATION bin)
