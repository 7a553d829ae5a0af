/*
 * Starts child processes with posix_spawn and turns the way they end into a CliRun. The calls that
 * wait build their argument list from CliArgv and pass it to RunAndWait, which sends the child's
 * streams to files in a temporary folder, waits, reads them back and deletes the folder. StartCli
 * does only the first half: its caller names the files and must hand the process id to WaitCli to
 * collect the child.
 */
#include "cli/cli_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "support/test_support.h"

extern char** environ;

namespace trevik::testing {
namespace {

// Starts `argv_text`; stdin from `in_path`, stdout to `out_path` (closed
// when empty), stderr to `err_path`.
pid_t Spawn(std::vector<std::string> argv_text, const std::string& out_path, const std::string& err_path,
            const std::string& in_path = "/dev/null") {
  // posix_spawn wants a null-terminated array of writable char pointers. These point into
  // `argv_text`, which is taken by value and so outlives the call.
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in_path.c_str(), O_RDONLY, 0);
  if (out_path.empty()) {
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = -1;
  // The child gets this process's environment as it is now, so a PATH changed with setenv before
  // the call reaches it.
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + argv_text[0]);
  return pid;
}

std::vector<std::string> CliArgv(const std::vector<std::string>& args) {
  std::vector<std::string> argv{TREVIK_CLI};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Runs `argv` with stdout to `out_target` ("" closed, "-" a file read back)
// and stdin from `in_path`.
CliRun RunAndWait(const std::vector<std::string>& argv, const std::string& out_target,
                  const std::string& in_path = "/dev/null") {
  const std::string folder = MakeTempFolder("cli-output");
  CliRun run;
  const std::string out = out_target == "-" ? folder + "/out" : out_target;
  run.status = WaitCli(Spawn(argv, out, folder + "/err", in_path));
  if (out_target == "-") run.out = ReadFile(folder + "/out");
  run.err = ReadFile(folder + "/err");
  std::filesystem::remove_all(folder);
  return run;
}

}  // namespace

pid_t StartCli(const std::vector<std::string>& args, const std::string& out_path,
               const std::string& err_path) {
  return Spawn(CliArgv(args), out_path, err_path);
}

int WaitCli(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

CliRun RunCli(const std::vector<std::string>& args, const std::string& in_path) {
  return RunAndWait(CliArgv(args), "-", in_path);
}

CliRun RunCliWithStdout(const std::vector<std::string>& args, const std::string& out_target) {
  return RunAndWait(CliArgv(args), out_target);
}

CliRun RunCliUnder(const std::string& limits, const std::vector<std::string>& args) {
  // The shell takes the first word after the script as $0, here the program's path, and the rest
  // as $@, so the arguments need no quoting. exec puts the program in the shell's place, so the
  // status seen is its own.
  std::vector<std::string> argv{"/bin/sh", "-c", limits + "; exec \"$0\" \"$@\""};
  const std::vector<std::string> cli = CliArgv(args);
  argv.insert(argv.end(), cli.begin(), cli.end());
  return RunAndWait(argv, "-");
}

}  // namespace trevik::testing
