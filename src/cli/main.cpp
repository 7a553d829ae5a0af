// trevik-cli: runs construction jobs and classifies cases from the command
// line, for scripted and server use.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/classify_command.h"
#include "cli/cli_options.h"
#include "cli/export_command.h"
#include "cli/import_command.h"
#include "cli/standard_output.h"
#include "cli/terminal_progress.h"
#include "run/allocator.h"
#include "run/job.h"
#include "run/large_stack.h"
#include "ui/settings_file.h"

namespace {

std::atomic<bool> stop_requested{false};

extern "C" void OnInterrupt(int) {
  stop_requested.store(true);
  // A second Ctrl-C ends the process at once.
  std::signal(SIGINT, SIG_DFL);
}

// The error lines of a report, whole: each "*** " line with the lines that
// continue its message (a formula error's reason, indented by a tab) and
// the "Error limit exceeded" that may follow. `skip` is a line already said.
void PrintErrorLines(const std::string& report, const std::string& skip) {
  bool in_message = false;
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    const std::string line = report.substr(start, end - start);
    if (line.rfind("*** ", 0) == 0) {
      in_message = line != skip;
    } else if (in_message && !(line.rfind('\t', 0) == 0 || line == "Error limit exceeded")) {
      in_message = false;
    }
    if (in_message) std::fprintf(stderr, "%s\n", line.c_str());
    start = end + 1;
  }
}

// What a stop leaves in place of the classifier.
std::string StopMessage(const trevik::JobState& job, const std::string& base, bool rulesets) {
  if (!job.classifier_saved.empty()) return "stopped after " + job.classifier_saved + " was saved";
  const std::string extension = rulesets ? ".rules" : ".tree";
  const std::string name = job.file_stem + extension;
  if (std::filesystem::exists(base + extension)) return "stopped; the previous " + name + " is kept";
  return "stopped; no " + name + " was written";
}

int RunBuild(const trevik::CommandLine& line) {
  std::string folder, stem;
  trevik::SplitStemPath(line.stem_path, folder, stem);
  std::string base = folder.empty() ? stem : folder + "/" + stem;

  trevik::ConstructionOptions options;
  std::string settings_failure;
  if (!trevik::ReadSettings(base + ".set", options, &settings_failure)) {
    if (!settings_failure.empty()) {
      std::fprintf(stderr, "trevik-cli: cannot read file %s.set: %s\n", stem.c_str(),
                   settings_failure.c_str());
      return 1;
    }
    trevik::ResetOptions(options);
  }
  std::string error;
  if (!trevik::ApplyFlags(line.flags, options, error)) {
    std::fprintf(stderr, "trevik-cli: %s\n", error.c_str());
    return 2;
  }

  std::signal(SIGINT, OnInterrupt);
  trevik::TerminalProgress progress(stop_requested, isatty(STDERR_FILENO) != 0);
  progress.cross_validate = options.CrossValidate;
  trevik::JobOutcome outcome = trevik::JobOutcome::Failed;
  trevik::JobState job;
  // What this run wrote, not whatever is found at that name afterwards.
  job.report.KeepCopy(true);
  trevik::RunWithLargeStack([&] { outcome = trevik::RunConstructionJob(job, progress, options, folder, stem); });
  std::signal(SIGINT, SIG_DFL);

  const std::string& report = job.report.memory();
  bool written = line.quiet || trevik::WriteOutput(report);
  written = trevik::FinishOutput() && written;
  switch (outcome) {
    case trevik::JobOutcome::Completed:
      return written ? 0 : 1;
    case trevik::JobOutcome::Stopped:
      std::fprintf(stderr, "trevik-cli: %s\n", StopMessage(job, base, options.RuleSets).c_str());
      return 130;
    case trevik::JobOutcome::OutOfMemory:
      PrintErrorLines(report, std::string("*** ") + trevik::OutOfMemoryText);  // the box said it
      return 1;
    default:
      PrintErrorLines(report, "");
      return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  trevik::GuardStandardStreams();
  trevik::GiveLargeBlocksBack();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "export") return trevik::RunExport({args.begin() + 1, args.end()});
  if (!args.empty() && args[0] == "import") return trevik::RunImport({args.begin() + 1, args.end()});
  std::string error;
  std::optional<trevik::CommandLine> line = trevik::ParseCommandLine(args, error);
  if (!line) {
    std::fprintf(stderr, "trevik-cli: %s\n\n%s", error.c_str(), trevik::UsageText());
    return 2;
  }
  if (line->command == "help") {
    const bool written = trevik::WriteOutput(trevik::UsageText());
    return trevik::FinishOutput() && written ? 0 : 1;
  }
  if (line->command == "classify") return trevik::RunClassify(*line);
  return RunBuild(*line);
}
