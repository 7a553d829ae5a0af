add_executable(trevik-cli cli/main.cpp cli/cli_options.cpp cli/terminal_progress.cpp cli/classify_command.cpp
  cli/standard_output.cpp
  cli/export_command.cpp)
target_link_libraries(trevik-cli PRIVATE trevik_engine trevik_ui_logic trevik_export)
# --help points to the user's guide where it is installed.
include(GNUInstallDirs)
target_compile_definitions(trevik-cli PRIVATE TREVIK_GUIDE_PATH="${CMAKE_INSTALL_FULL_DOCDIR}/guide.md")
install(TARGETS trevik-cli RUNTIME DESTINATION bin)
