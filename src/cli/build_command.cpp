#include "cli/build_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "cli/data_set_paths.h"
#include "cli/run_summary.h"
#include "cli/terminal_progress.h"
#include "run/job.h"
#include "run/large_stack.h"
#include "ui/settings_file.h"
#include "ui/write_all.h"

namespace trevik {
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
std::vector<std::string> ErrorLines(const std::string& report) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    if (report.compare(start, 4, "*** ") == 0) lines.push_back(report.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& text, std::string& error) {
  if (path == "-") {
    if (WriteAll(STDOUT_FILENO, text)) return true;
    error = std::strerror(errno);
    return false;
  }
  std::random_device seed;
  std::mt19937 random(seed());
  std::string temp;
  int fd = -1;
  // O_EXCL: a fresh file of our own, never one reached through a link.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path + ".tmp-" + std::to_string(random() % 1000000);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  int saved = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    if (saved == 0) saved = errno;
    ::unlink(temp.c_str());
    error = std::strerror(saved != 0 ? saved : EIO);
  }
  return ok;
}

int RunBuild(const CommandLine& line) {
  const DataSetPaths paths = LocateDataSet(line.stem_path, line.output);
  if (!paths.output_folder.empty()) {
    // Said plainly here: the job would only find the report "in use".
    struct stat info;
    int cause = 0;
    if (::stat(paths.output_folder.c_str(), &info) != 0) {
      cause = errno;
    } else if (!S_ISDIR(info.st_mode)) {
      cause = ENOTDIR;
    }
    if (cause != 0) {
      std::fprintf(stderr, "trevik-cli: cannot write %s.out: %s\n", paths.OutputBase().c_str(),
                   std::strerror(cause));
      return 1;
    }
  }

  ConstructionOptions options;
  if (line.flags.defaults || !ReadSettings(paths.Base() + ".set", options)) ResetOptions(options);
  ApplyFlags(line.flags, options);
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
  job.output_folder = paths.output_folder;
  job.output_stem = paths.output_stem;
  RunWithLargeStack([&] { outcome = RunConstructionJob(job, progress, options, paths.folder, paths.stem); });
  std::signal(SIGINT, SIG_DFL);

  const std::string report = ReadWholeFile(paths.OutputBase() + ".out");
  const bool summary_to_stdout = line.summary_json == "-";
  if (!line.quiet && !summary_to_stdout) std::fwrite(report.data(), 1, report.size(), stdout);
  std::fflush(stdout);
  const std::vector<std::string> errors = ErrorLines(report);

  int status = 0;
  switch (outcome) {
    case JobOutcome::Completed:
      break;
    case JobOutcome::Stopped:
      std::fprintf(stderr, "trevik-cli: stopped\n");
      status = 130;
      break;
    default:
      for (const std::string& error : errors) std::fprintf(stderr, "%s\n", error.c_str());
      status = 1;
      break;
  }

  if (!line.summary_json.empty()) {
    SummaryContext context;
    context.paths = paths;
    context.options = options;
    context.seed_from_clock = seed_from_clock;
    context.outcome = outcome;
    context.messages = errors;
    std::string error;
    if (!WriteWholeFile(line.summary_json, SummaryJson(record, context), error)) {
      std::fprintf(stderr, "trevik-cli: cannot write %s: %s\n",
                   summary_to_stdout ? "output" : line.summary_json.c_str(), error.c_str());
      if (status == 0) status = 1;
    }
  }
  return status;
}

}  // namespace trevik
