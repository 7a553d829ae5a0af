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

pid_t StartCli(const std::vector<std::string>& args, const std::string& out_path, const std::string& err_path,
               const std::string& in_path) {
  std::vector<std::string> argv_text{TREVIK_CLI};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + argv_text[0]);
  return pid;
}

int WaitCli(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

CliRun RunCli(const std::vector<std::string>& args, const std::string& in_path) {
  const std::string folder = MakeTempFolder("cli-output");
  CliRun run;
  run.status = WaitCli(StartCli(args, folder + "/out", folder + "/err", in_path));
  run.out = ReadFile(folder + "/out");
  run.err = ReadFile(folder + "/err");
  std::filesystem::remove_all(folder);
  return run;
}

std::string CopySharedDataSet(const std::string& name) {
  const std::string folder = MakeTempFolder("cli-" + name);
  for (const char* extension : {".names", ".data", ".test"}) {
    const std::filesystem::path source = DatasetFolder(name) + "/" + name + extension;
    if (!std::filesystem::exists(source)) continue;
    WriteFile(folder, name + extension, ReadFile(source.string()));
  }
  return folder;
}

}  // namespace trevik::testing
