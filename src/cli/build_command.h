// trevik-cli build: one construction run on a data set, with the options of
// STEM.set and the flags, its report printed and its figures written as
// JSON when asked.
#pragma once

#include <string>

#include "cli/cli_options.h"

namespace trevik {

// The exit status: 0 completed, 1 failed, 130 stopped.
int RunBuild(const CommandLine& line);

}  // namespace trevik
