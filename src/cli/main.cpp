// trevik-cli: runs construction jobs and classifies cases from the command
// line, for scripted and server use.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/build_command.h"
#include "cli/classify_command.h"
#include "cli/cli_options.h"
#include "cli/export_command.h"
#include "cli/fold_commands.h"
#include "cli/import_command.h"
#include "cli/standard_output.h"
#include "platform/memory.h"

// Prepares the process, then picks the command by its first argument. The commands export,
// merge-folds and import take the remaining arguments raw and parse them themselves, unless help
// or the version is asked for; then, as with all other arguments, ParseCommandLine decides. A
// usage error gives status 2. Help and version give 0 only if both the write and the final
// FinishOutput succeed, and FinishOutput runs even after a failed write. Whatever is neither these
// nor classify is run as a build.
int main(int argc, char** argv) {
  trevik::GuardStandardStreams();
  trevik::GiveLargeBlocksBack();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "export" && !trevik::AsksForHelpOrVersion(args)) {
    return trevik::RunExport({args.begin() + 1, args.end()});
  }
  if (!args.empty() && args[0] == "merge-folds" && !trevik::AsksForHelpOrVersion(args)) {
    return trevik::RunMergeFolds({args.begin() + 1, args.end()});
  }
  if (!args.empty() && args[0] == "import" && !trevik::AsksForHelpOrVersion(args)) {
    return trevik::RunImport({args.begin() + 1, args.end()});
  }
  std::string error;
  std::optional<trevik::CommandLine> line = trevik::ParseCommandLine(args, error);
  if (!line) {
    // One line: the whole usage would bury the argument at fault.
    std::fprintf(stderr, "trevik-cli: %s; try 'trevik-cli --help'\n", error.c_str());
    return 2;
  }
  if (line->command == "help" || line->command == "version") {
    const bool written =
        trevik::WriteOutput(line->command == "help" ? trevik::UsageText() : trevik::VersionText() + "\n");
    return trevik::FinishOutput() && written ? 0 : 1;
  }
  if (line->command == "classify") return trevik::RunClassify(*line);
  return trevik::RunBuild(*line);
}
