// trevik-cli export: the saved classifier as Graphviz DOT, as JSON, or as
// SVG drawn by Graphviz's dot program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trevik {

enum class ExportFormat { Dot, Json, Svg };

struct ExportLine {
  std::string stem_path;
  ExportFormat format = ExportFormat::Dot;
  bool all_trials = false;           // --trial all
  std::optional<int> trial;          // --trial N
  std::string out_path;              // --out FILE; "" for standard output
  std::string output;                // --output PREFIX: the classifier is PREFIX.tree / .rules
  bool tree = false, rules = false;  // --tree / --rules
};

// Parses the arguments after "export"; nullopt with `error` set on a usage
// error.
std::optional<ExportLine> ParseExportLine(const std::vector<std::string>& args, std::string& error);

// Runs the command; the exit status (0 done, 1 failed, 2 usage error).
int RunExport(const std::vector<std::string>& args);

// The absolute path of an executable `program` in the folders of `path`
// (a PATH value); relative entries are skipped, so nothing planted in the
// current folder is run. "" when there is none.
std::string FindProgram(const std::string& program, const std::string& path);

}  // namespace trevik
