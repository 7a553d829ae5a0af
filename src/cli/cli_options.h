// The command line of trevik-cli: a command, a data set and option flags.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/options.h"

namespace trevik {

// Option flags given on the command line; unset ones leave the settings
// file's (or the default) value.
struct OptionFlags {
  bool winnow = false, rules = false, subsets = false, ignore_costs = false, fuzzy = false;
  std::optional<int> bands, boost, seed, xval, threads;
  std::optional<double> sample, cf, min;
};

struct CommandLine {
  std::string command;    // "build", "classify" or "help"
  std::string stem_path;  // the data set: folder and FileStem
  std::string case_file;  // classify: the case file (default STEM.cases)
  bool quiet = false;
  OptionFlags flags;
};

// Parses argv; on a usage error returns nullopt and sets `error`.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
// Applies the flags to `options` after checking each value's range; false
// with `error` set when a value is out of range.
bool ApplyFlags(const OptionFlags& flags, ConstructionOptions& options, std::string& error);
// Splits "dir/name" (a trailing ".data" dropped) into folder and FileStem.
void SplitStemPath(const std::string& path, std::string& folder, std::string& stem);

const char* UsageText();

}  // namespace trevik
