// Running the trevik-cli program from tests: its exit status and what it
// wrote to stdout and stderr, and copies of data sets to run it on.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace trevik::testing {

struct CliRun {
  int status = -1;  // the exit status; 128 + signal when a signal ended it
  std::string out, err;
};

// Runs trevik-cli with `args` and waits for it; its standard input is
// the file `in_path` (by default empty).
CliRun RunCli(const std::vector<std::string>& args, const std::string& in_path = "/dev/null");

// Starts trevik-cli with `args`, its stdout and stderr going to the files
// `out_path` and `err_path`; returns its process id.
pid_t StartCli(const std::vector<std::string>& args, const std::string& out_path, const std::string& err_path,
               const std::string& in_path = "/dev/null");
// Waits for a process started by StartCli; its exit status as in CliRun.
int WaitCli(pid_t pid);

// Copies the files of the shared data set `name` that exist (.names, .data,
// .test) into a fresh folder, writable; returns the folder.
std::string CopySharedDataSet(const std::string& name);

}  // namespace trevik::testing
