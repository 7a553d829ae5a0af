// trevik-cli: runs construction jobs and classifies cases from the command
// line, for scripted and server use.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "cli/classify_command.h"
#include "cli/cli_options.h"
#include "cli/terminal_progress.h"
#include "platform/large_stack.h"
#include "platform/memory.h"
#include "run/job.h"

namespace {

std::atomic<bool> stop_requested{false};

extern "C" void OnInterrupt(int) {
  stop_requested.store(true);
  // A second Ctrl-C ends the process at once.
  std::signal(SIGINT, SIG_DFL);
}

std::string ReadWholeFile(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// The "*** " lines of a report: the input errors of a failed run.
void PrintErrorLines(const std::string& report) {
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    if (report.compare(start, 4, "*** ") == 0) {
      std::fprintf(stderr, "%s\n", report.substr(start, end - start).c_str());
    }
    start = end + 1;
  }
}

int RunBuild(const trevik::CommandLine& line) {
  std::string folder, stem;
  trevik::SplitStemPath(line.stem_path, folder, stem);
  std::string base = folder.empty() ? stem : folder + "/" + stem;

  trevik::ConstructionOptions options;
  if (!trevik::ReadSettings(base + ".set", options)) trevik::ResetOptions(options);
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
  trevik::RunWithLargeStack(
      [&] { outcome = trevik::RunConstructionJob(job, progress, options, folder, stem); });
  std::signal(SIGINT, SIG_DFL);

  std::string report = ReadWholeFile(base + ".out");
  if (!line.quiet) std::fwrite(report.data(), 1, report.size(), stdout);
  std::fflush(stdout);
  switch (outcome) {
    case trevik::JobOutcome::Completed:
      return 0;
    case trevik::JobOutcome::Stopped:
      std::fprintf(stderr, "trevik-cli: stopped\n");
      return 130;
    default:
      PrintErrorLines(report);
      return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  trevik::GiveLargeBlocksBack();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<trevik::CommandLine> line = trevik::ParseCommandLine(args, error);
  if (!line) {
    std::fprintf(stderr, "trevik-cli: %s\n\n%s", error.c_str(), trevik::UsageText());
    return 2;
  }
  if (line->command == "help") {
    std::fputs(trevik::UsageText(), stdout);
    return 0;
  }
  if (line->command == "classify") return trevik::RunClassify(*line);
  return RunBuild(*line);
}
