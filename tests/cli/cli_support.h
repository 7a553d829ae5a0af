// Running the trevik-cli program from tests: its exit status and what it
// wrote to stdout and stderr.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace trevik::testing {

struct CliRun {
  int status = -1;  // the exit status; 128 + signal when a signal ended it
  std::string out, err;
};

// Runs trevik-cli with `args` and waits for it; its standard input is the
// file `in_path` (by default empty).
CliRun RunCli(const std::vector<std::string>& args, const std::string& in_path = "/dev/null");
// The same with stdout going to `out_target` (a file such as /dev/full), or
// closed when it is empty; `out` of the result stays empty.
CliRun RunCliWithStdout(const std::vector<std::string>& args, const std::string& out_target);
// The same run by the shell after `limits` (e.g. "ulimit -v 100000"), whose
// settings it inherits.
CliRun RunCliUnder(const std::string& limits, const std::vector<std::string>& args);

// Starts trevik-cli with `args`, its stdout and stderr going to the files
// `out_path` and `err_path`; returns its process id.
pid_t StartCli(const std::vector<std::string>& args, const std::string& out_path,
               const std::string& err_path);
// Waits for a process started by StartCli; its exit status as in CliRun.
int WaitCli(pid_t pid);

}  // namespace trevik::testing
