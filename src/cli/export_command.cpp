/*
 * Exports a saved classifier as a graph, as JSON or as a drawn picture. RunExport parses the
 * arguments and runs the export on a large stack, turning the exceptions it meets into an exit
 * status. The export itself places the job, loads the tree or ruleset, selects trials and builds
 * the whole text in memory. For SVG that text goes through a temporary file to a child dot
 * process, whose output replaces it. Output is written last, so an earlier failure leaves the
 * destination untouched.
 */
#include "cli/export_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/write_all.h"
#include "classifier_file/load_classifier.h"
#include "cli/cli_options.h"
#include "cli/data_set_paths.h"
#include "cli/output_file.h"
#include "cli/standard_output.h"
#include "export/dot_export.h"
#include "export/json_export.h"
#include "platform/files.h"
#include "platform/large_stack.h"
#include "run/job_state.h"

extern char** environ;

namespace trevik {
namespace {

// Accepts only digits, so signs and spaces are refused. Six characters at most keep the value at
// 999999 or below, which atoi converts without overflow.
bool ParseTrial(const std::string& text, int& trial) {
  if (text.empty() || text.size() > 6) return false;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  trial = std::atoi(text.c_str());
  return true;
}

bool IsExecutable(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Runs `dot -Tsvg` on `dot_text` (an argument vector, no shell); the SVG,
// or nullopt with `error` set.
std::optional<std::string> RunDot(const std::string& program, const std::string& dot_text,
                                  std::string& error) {
  const char* folder = std::getenv("TMPDIR");
  // A relative or unset TMPDIR falls back to /tmp. mkstemp overwrites the six X characters in
  // place, so input holds the real file name after the call.
  std::string input =
      std::string(folder != nullptr && *folder == '/' ? folder : "/tmp") + "/trevik-export-XXXXXX";
  const int input_fd = ::mkstemp(input.data());
  if (input_fd < 0) {
    error = "cannot make a temporary file: " + SystemErrorText(errno);
    return std::nullopt;
  }
  bool written = WriteAll(input_fd, dot_text);
  const int write_error = errno;
  // close comes first in the test so that the descriptor is released even when the write failed.
  written = ::close(input_fd) == 0 && written;
  if (!written) {
    ::unlink(input.c_str());
    error = "cannot write a temporary file: " + SystemErrorText(write_error);
    return std::nullopt;
  }

  int pipe_fds[2];
  // Close-on-exec keeps both original pipe ends out of dot; the copy that dup2 makes on its
  // standard output stays open.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    ::unlink(input.c_str());
    error = "cannot start dot: " + SystemErrorText(errno);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  std::vector<std::string> words = {program, "-Tsvg", input};
  std::vector<char*> argv;
  // argv holds pointers into words, so words must stay alive and unchanged until the spawn
  // returns. The closing null marks the end of the vector.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno, which is why spawned itself
  // goes to SystemErrorText below.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The parent's write end must be closed before reading: while it is open, the loop below would
  // never see end of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    ::unlink(input.c_str());
    error = "cannot start " + program + ": " + SystemErrorText(spawned);
    return std::nullopt;
  }
  std::string svg;
  char buffer[65536];
  // Drains the pipe before waiting for the child. Waiting first could hang both sides once the SVG
  // overfills the pipe and dot blocks in its write.
  for (;;) {
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n > 0) {
      svg.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipe_fds[0]);
  int status = 0;
  // A signal can interrupt the wait, so EINTR tries again. The input file is removed only after
  // this, since dot may read it until it ends.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::unlink(input.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = program + " failed (" +
            (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                               : "signal " + std::to_string(WTERMSIG(status))) +
            ")";
    return std::nullopt;
  }
  return svg;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "trevik-cli: %s\n", message.c_str());
  return 1;
}

// The trials to export; false with `error` set when the one asked for is
// not in the file.
bool SelectTrials(const ExportLine& line, const JobState& job, const std::string& file,
                  ExportedClassifier& classifier, std::string& error) {
  // Trials count from 0, so with 10 trials in the file 9 is the last valid number. Without
  // --trial, JSON exports 0 to 9 and a picture only 0; --trial 3 gives 3 alone in both.
  const int count = job.options.Trials;
  int first = 0, last = count - 1;
  if (line.trial) {
    if (*line.trial >= count) {
      error = "--trial " + std::to_string(*line.trial) + ": " + TrialsHeldText(file, count);
      return false;
    }
    first = last = *line.trial;
  } else if (!line.all_trials && line.format != ExportFormat::Json) {
    last = 0;  // a picture shows one tree unless asked for all
  }
  classifier = ExportedTrials(job, file, first, last);
  return true;
}

// Returns 1 at the first failure and 0 once the output is written. The paths used below depend on
// the folders and stems that PlaceJob sets, so it must stay ahead of them.
int Export(const ExportLine& line) {
  JobState job;
  PlaceJob(job, LocateDataSet(line.stem_path, line.output));
  const std::string stem = job.OutputStem();  // the classifier's files are stem.tree and stem.rules
  const bool picture = line.format != ExportFormat::Json;
  // A picture needs a tree, whatever the flags. JSON follows --tree or --rules and otherwise takes
  // ClassifierChoice::Newer.
  const ClassifierChoice choice = picture || line.tree ? ClassifierChoice::Tree
                                  : line.rules         ? ClassifierChoice::Rules
                                                       : ClassifierChoice::Newer;
  LoadResult loaded = LoadClassifier(job.ClassifierFile(), job.classifiers, choice);
  if (!loaded.loaded) {
    // Only a fixed choice has one file to name as missing; for Newer the loader's message is used.
    if (loaded.failure == LoadFailure::NoClassifier && choice != ClassifierChoice::Newer) {
      const std::string wanted = choice == ClassifierChoice::Tree ? ".tree" : ".rules";
      std::string message = "cannot find " + job.OutputPath(wanted);
      if (picture && ::access(job.OutputPath(".rules").c_str(), R_OK) == 0) {
        message += ": the classifier of " + stem +
                   " is a ruleset, which has no tree to draw (--format json exports it)";
      }
      return Fail(message);
    }
    std::string message = loaded.message;
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return Fail(message);
  }

  if (loaded.names_newer) {
    std::fprintf(stderr, "trevik-cli: warning: %s\n",
                 NamesNewerText(job.file_stem, loaded.classifier_file).c_str());
  }

  ExportedClassifier classifier;
  std::string error;
  const std::string file = stem + (job.options.RuleSets ? ".rules" : ".tree");
  if (!SelectTrials(line, job, file, classifier, error)) return Fail(error);

  std::string text = picture ? ClassifierDot(classifier) : ClassifierJson(classifier);
  if (line.format == ExportFormat::Svg) {
    const char* path = std::getenv("PATH");
    const std::string dot = FindProgram("dot", path != nullptr ? path : "");
    if (dot.empty()) {
      return Fail(
          "--format svg needs the dot program of Graphviz, which was not found (on Debian: apt install "
          "graphviz); --format dot writes the graph for it");
    }
    std::optional<std::string> svg = RunDot(dot, text, error);
    if (!svg) return Fail(error);
    text = std::move(*svg);
  }
  if (line.out_path.empty()) {
    // A failed write says so itself.
    const bool written = WriteOutput(text);
    // FinishOutput is called first so that it runs even when the write failed.
    if (!(FinishOutput() && written)) return 1;
  } else if (!WriteOutputFile(line.out_path, text, error)) {
    return Fail("cannot write " + line.out_path + ": " + error);
  }
  return 0;
}

}  // namespace

// Returns the first match in PATH order. For bin:/usr/bin, bin is passed over and /usr/bin/dot is
// tried next. The last entry moves start one past the size, which ends the loop.
std::string FindProgram(const std::string& program, const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/') {
      const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + program;
      if (IsExecutable(candidate)) return candidate;
    }
    start = end + 1;
  }
  return "";
}

std::optional<ExportLine> ParseExportLine(const std::vector<std::string>& args, std::string& error) {
  ExportLine line;
  bool format_given = false;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> attached;
    const size_t equals = arg.find('=');
    // Splits --out=a=b at the first equals sign into --out and a=b. Only double-dash options
    // split, so -o=x ends up as an unknown option.
    if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
      attached = arg.substr(equals + 1);
      arg.erase(equals);
    }
    // Takes the attached value or else consumes the next argument, moving i past it, even when
    // that one starts with a dash.
    auto value = [&]() -> std::optional<std::string> {
      if (attached) return attached;
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    if (arg == "--format") {
      std::optional<std::string> text = value();
      if (!text) return std::nullopt;
      if (*text == "dot") {
        line.format = ExportFormat::Dot;
      } else if (*text == "json") {
        line.format = ExportFormat::Json;
      } else if (*text == "svg") {
        line.format = ExportFormat::Svg;
      } else {
        error = "--format: `" + *text + "' is not one of dot, json, svg";
        return std::nullopt;
      }
      format_given = true;
    } else if (arg == "--trial") {
      std::optional<std::string> text = value();
      if (!text) return std::nullopt;
      int trial = 0;
      if (*text == "all") {
        // Each form of --trial clears the other, so the last one given wins.
        line.all_trials = true;
        line.trial.reset();
      } else if (ParseTrial(*text, trial)) {
        line.trial = trial;
        line.all_trials = false;
      } else {
        error = "--trial: `" + *text + "' is neither a trial number (0, 1, ...) nor all";
        return std::nullopt;
      }
    } else if (arg == "--out" || arg == "-o") {
      std::optional<std::string> text = value();
      if (!text) return std::nullopt;
      if (text->empty()) {
        error = arg + " needs a file name";
        return std::nullopt;
      }
      line.out_path = *text == "-" ? "" : *text;
    } else if (arg == "--output") {
      std::optional<std::string> text = value();
      if (!text) return std::nullopt;
      if (text->empty()) {
        error = "--output: the prefix is empty";
        return std::nullopt;
      }
      line.output = *text;
    } else if (arg == "--tree" && !attached) {
      line.tree = true;
    } else if (arg == "--rules" && !attached) {
      line.rules = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option `" + args[i] + "'";
      return std::nullopt;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 1) {
    error = positional.empty() ? "no data set given" : "too many arguments";
    return std::nullopt;
  }
  // ExportLine starts as Dot, so the format alone cannot tell a missing option from --format dot.
  if (!format_given) {
    error = "--format dot, json or svg is needed";
    return std::nullopt;
  }
  if (line.tree && line.rules) {
    error = "--tree and --rules exclude each other";
    return std::nullopt;
  }
  if (line.rules && line.format != ExportFormat::Json) {
    error = "--rules: a ruleset has no tree to draw; --format json exports it";
    return std::nullopt;
  }
  if (line.all_trials && line.format == ExportFormat::Json)
    line.all_trials = false;  // all is the default there
  line.stem_path = positional[0];
  return line;
}

int RunExport(const std::vector<std::string>& args) {
  std::string error;
  std::optional<ExportLine> line = ParseExportLine(args, error);
  if (!line) {
    std::fprintf(stderr, "trevik-cli: %s; try 'trevik-cli --help'\n", error.c_str());
    return 2;
  }
  // Load failures and exhausted memory are caught inside the callback, with a message; anything
  // else that arrives at the outer handler ends as a silent 1.
  int status = 1;
  try {
    RunWithLargeStack([&] {
      try {
        status = Export(*line);
      } catch (const JobEnded&) {
        status = Fail("cannot load the classifier of " + line->stem_path);
      } catch (const std::bad_alloc&) {
        status = Fail("Cannot allocate sufficient memory");
      }
    });
  } catch (...) {
    status = 1;
  }
  return status;
}

}  // namespace trevik
