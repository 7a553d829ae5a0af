#include "cli/build_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/option_ranges.h"
#include "app/settings_file.h"
#include "cli/data_set_paths.h"
#include "cli/fold_commands.h"
#include "cli/output_file.h"
#include "cli/run_summary.h"
#include "cli/standard_output.h"
#include "cli/terminal_progress.h"
#include "platform/files.h"
#include "platform/large_stack.h"
#include "run/fold_part.h"
#include "run/job.h"

namespace trevik {
namespace {

std::atomic<bool> stop_requested{false};

extern "C" void OnInterrupt(int) {
  stop_requested.store(true);
  // A second Ctrl-C ends the process at once.
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace

// A message's continuation lines are a formula error's reason, indented by
// a tab, and the "Error limit exceeded" that may follow.
std::vector<std::string> ReportErrorLines(const std::string& report, const std::string& skip) {
  std::vector<std::string> lines;
  bool in_message = false;
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    std::string line = report.substr(start, end - start);
    if (line.rfind("*** ", 0) == 0) {
      in_message = line != skip;
    } else if (in_message && !(line.rfind('\t', 0) == 0 || line == "Error limit exceeded")) {
      in_message = false;
    }
    if (in_message) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

namespace {

// What a stop leaves in place of the classifier.
std::string StopMessage(const JobState& job, const DataSetPaths& paths, bool rulesets) {
  if (!job.classifier_saved.empty()) return "stopped after " + job.classifier_saved + " was saved";
  const std::string extension = rulesets ? ".rules" : ".tree";
  const std::string name = job.OutputStem() + extension;
  if (std::filesystem::exists(paths.OutputBase() + extension))
    return "stopped; the previous " + name + " is kept";
  return "stopped; no " + name + " was written";
}

// The folder of --output must be there: the job would only find its report
// "in use". The cause in words, or "" when it is a folder.
std::string OutputFolderFault(const DataSetPaths& paths) {
  if (paths.output_folder.empty()) return "";
  struct stat info;
  if (::stat(paths.output_folder.c_str(), &info) != 0) return CreateFailureText(errno);
  return S_ISDIR(info.st_mode) ? "" : CreateFailureText(ENOTDIR);
}

}  // namespace

int RunBuild(const CommandLine& line) {
  const DataSetPaths paths = LocateDataSet(line.stem_path, line.output);
  const std::string folder_fault = OutputFolderFault(paths);
  if (!folder_fault.empty()) {
    std::fprintf(stderr, "trevik-cli: cannot write %s.out: %s\n", paths.OutputBase().c_str(),
                 folder_fault.c_str());
    return 1;
  }

  ConstructionOptions options;
  std::string settings_failure;
  if (line.flags.defaults || !ReadSettings(paths.Base() + ".set", options, &settings_failure)) {
    if (!settings_failure.empty()) {
      std::fprintf(stderr, "trevik-cli: cannot read file %s.set: %s\n", paths.stem.c_str(),
                   settings_failure.c_str());
      return 1;
    }
    ResetOptions(options);
  }
  options.Threads = DefaultThreads();
  ApplyFlags(line.flags, options);
  if (line.fold) {
    // Every job of a run must deal the same folds, and the fold must be one of them.
    const char* fault = !options.CrossValidate        ? "needs cross-validation (--xval N)"
                        : *line.fold >= options.Folds ? "is not one of the run's folds"
                        : !options.LockSample         ? "needs --seed, the same for every fold of the run"
                                                      : nullptr;
    if (fault != nullptr) {
      std::fprintf(stderr, "trevik-cli: --fold %d %s; try 'trevik-cli --help'\n", *line.fold, fault);
      return 2;
    }
  }
  // The seed is drawn here rather than by the job, so that it can be shown
  // before a long run and given back with --seed.
  const bool seed_from_clock = !options.LockSample;
  if (seed_from_clock) {
    options.SampleSeed = static_cast<int>(std::time(nullptr) & 0xFFF);
    options.LockSample = true;
    if (options.SampleFraction > 0 || options.CrossValidate) {
      std::fprintf(stderr, "trevik-cli: seed %d (repeat with --seed %d)\n", options.SampleSeed,
                   options.SampleSeed);
    }
  }

  std::signal(SIGINT, OnInterrupt);
  TerminalProgress progress(stop_requested, isatty(STDERR_FILENO) != 0);
  progress.cross_validate = options.CrossValidate;
  JobOutcome outcome = JobOutcome::Failed;
  JobState job;
  RunRecord record;
  if (!line.summary_json.empty()) job.record = &record;
  FoldPart part;
  if (line.fold) {
    part.fold = *line.fold;
    job.fold_part = &part;
    job.record = &record;
  }
  job.output_folder = paths.output_folder;
  job.output_stem = paths.output_stem;
  // What this run wrote, not whatever is found at that name afterwards.
  job.report.KeepCopy(true);
  RunWithLargeStack([&] { outcome = RunConstructionJob(job, progress, options, paths.folder, paths.stem); });
  std::signal(SIGINT, SIG_DFL);

  const std::string& report = job.report.memory();
  const bool summary_to_stdout = line.summary_json == "-";
  // A fold alone has no report to show: its part holds what it wrote.
  bool written = line.quiet || summary_to_stdout || line.fold || WriteOutput(report);
  int status = 0;
  switch (outcome) {
    case JobOutcome::Completed:
      if (line.fold) {
        std::string error;
        if (!WriteFoldPart(part, paths, options, record, error)) {
          std::fprintf(stderr, "trevik-cli: %s\n", error.c_str());
          status = 1;
        }
      }
      break;
    case JobOutcome::Stopped:
      if (line.fold) {
        std::fprintf(stderr, "trevik-cli: stopped; no %s was written\n",
                     FoldPartPath(paths, *line.fold).c_str());
      } else {
        std::fprintf(stderr, "trevik-cli: %s\n", StopMessage(job, paths, options.RuleSets).c_str());
      }
      status = 130;
      break;
    case JobOutcome::OutOfMemory:
      for (const std::string& error : ReportErrorLines(report, std::string("*** ") + OutOfMemoryText)) {
        std::fprintf(stderr, "%s\n", error.c_str());  // the box said the rest
      }
      status = 1;
      break;
    default:
      for (const std::string& error : ReportErrorLines(report, ""))
        std::fprintf(stderr, "%s\n", error.c_str());
      status = 1;
      break;
  }

  if (!line.summary_json.empty()) {
    SummaryContext context;
    context.paths = paths;
    context.options = options;
    context.seed_from_clock = seed_from_clock;
    context.outcome = outcome;
    context.messages = ReportErrorLines(report, "");
    const std::string summary = SummaryJson(record, context);
    std::string error;
    if (summary_to_stdout) {
      written = WriteOutput(summary) && written;  // a failure says so itself
    } else if (!WriteOutputFile(line.summary_json, summary, error)) {
      std::fprintf(stderr, "trevik-cli: cannot write %s: %s\n", line.summary_json.c_str(), error.c_str());
      if (status == 0) status = 1;
    }
  }
  written = FinishOutput() && written;
  if (!written && status == 0) status = 1;
  return status;
}

}  // namespace trevik
