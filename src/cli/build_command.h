// trevik-cli build: one construction run on a data set, with the options of
// STEM.set and the flags, its report printed and its figures written as
// JSON when asked.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace trevik {

// The exit status: 0 completed, 1 failed, 130 stopped.
int RunBuild(const CommandLine& line);

// The error lines of a report, whole: each "*** " line with the lines that
// continue its message; `skip` is a line already said.
std::vector<std::string> ReportErrorLines(const std::string& report, const std::string& skip);

}  // namespace trevik
