// The command line of trevik-cli: a command, a data set and option flags.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/options.h"

namespace trevik {

// Construction options given on the command line; unset ones leave the
// settings file's (or the default) value. Where two flags set the same
// option, the later one wins.
struct OptionFlags {
  bool defaults = false;  // start from the defaults, not STEM.set
  std::optional<bool> winnow, rules, subsets, ignore_costs, fuzzy;
  std::optional<int> bands;      // 0: none (--no-rules)
  std::optional<int> boost;      // trials; 1: no boosting
  std::optional<int> xval;       // folds; 0: no cross-validation
  std::optional<double> sample;  // percent; 0: no sample
  std::optional<int> seed, threads, min;
  std::optional<double> cf;
};

enum class OutputFormat { Tsv, Csv, Json };

struct CommandLine {
  std::string command;       // "build", "classify", "help" or "version"
  std::string stem_path;     // the data set: folder and FileStem (maybe with .names or .data)
  std::string case_file;     // classify: the case file (default STEM.cases; "-" standard input)
  std::string output;        // --output PREFIX: where the report and classifier go
  std::string summary_json;  // build: --summary-json FILE ("-" standard output)
  std::optional<int> fold;   // build: --fold F, one fold of the cross-validation alone
  bool quiet = false;
  bool probs = false;   // classify: a probability column per class
  bool strict = false;  // classify: a record read with errors makes the exit status 1
  int first_case = 1;   // classify: the number of the case file's first record
  OutputFormat format = OutputFormat::Tsv;
  OptionFlags flags;
};

// Whether an argument before "--" is --help, -h or --version, which then
// wins over everything else on the line (for every command).
bool AsksForHelpOrVersion(const std::vector<std::string>& args);
// Parses argv (without the program name); on a usage error returns nullopt
// and sets `error` to one line naming the argument at fault.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
// Applies the flags (already checked by ParseCommandLine) to `options`.
void ApplyFlags(const OptionFlags& flags, ConstructionOptions& options);

const char* UsageText();
// "trevik-cli 1.16"
std::string VersionText();

}  // namespace trevik
