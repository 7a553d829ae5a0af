// trevik-cli import: turns a CSV, TSV or ARFF file into a data set
// (STEM.names, STEM.data and, when asked, STEM.test) ready to build.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/scan.h"

namespace trevik {

struct ImportCommandLine {
  std::string source;  // a file, or "-" for standard input
  std::string format;  // "csv", "tsv", "arff" or "" (from the file name)
  std::string target;  // column name or number; "" for the last
  std::string out;     // STEM; "" for the source's name without extension
  std::optional<double> test_percent;
  std::string test_file;
  std::optional<unsigned long> seed;
  char delimiter = 0;
  bool decimal_comma = false;
  std::optional<std::vector<std::string>> missing;
  std::string label;
  std::vector<std::string> ignore;
  std::vector<std::pair<std::string, std::string>> types;  // column, type name
  bool force = false;
  bool quiet = false;
};

// Parses the arguments after "import" (--help and --version are the main
// program's); on a usage error returns nullopt and sets `error` to one line.
std::optional<ImportCommandLine> ParseImportCommandLine(const std::vector<std::string>& args,
                                                        std::string& error);

// The column `ref` names: a header name, else a column number from 1; none when neither.
std::optional<size_t> FindColumn(const std::vector<ScannedColumn>& columns, const std::string& ref);

// Runs the command on the arguments after "import"; the exit status.
int RunImport(const std::vector<std::string>& args);

}  // namespace trevik
