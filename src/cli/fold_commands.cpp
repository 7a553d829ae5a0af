/*
 * Writes the result of one cross-validation fold as a part file and merges such parts into one
 * report. A fold job describes its run in the part, including a fingerprint of the input files,
 * and stores it under a numbered name. The merge finds parts by that naming, reads and checks them
 * all, and only then opens the report, so a rejected set does not replace an existing one. The
 * report text is also kept in memory, because standard output and the JSON summary draw on it
 * afterwards.
 */
#include "cli/fold_commands.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <optional>

#include "cli/build_command.h"
#include "cli/cli_options.h"
#include "cli/output_file.h"
#include "cli/run_summary.h"
#include "cli/standard_output.h"
#include "model/report.h"
#include "platform/files.h"
#include "run/fold_merge.h"

namespace trevik {
namespace {

// FNV-1a over a file's bytes: "SIZE HASH", or "none" when it is not there.
std::string FileFingerprint(const std::string& path) {
  bool missing = false;
  std::string reason;
  std::FILE* file = OpenInputFile(path, missing, reason);
  // An absent file gives "none", which still compares equal between jobs; one that is there but
  // cannot be opened gives "unreadable".
  if (file == nullptr) return missing ? "none" : "unreadable";
  uint64_t hash = 1469598103934665603ull;
  long long size = 0;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    // The cast matters where char is signed: a byte such as 0xE9 would otherwise be sign-extended
    // and change the upper bits of the hash as well.
    for (size_t i = 0; i < n; ++i) hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
    size += static_cast<long long>(n);
  }
  std::fclose(file);
  char text[64];
  std::snprintf(text, sizeof text, "%lld %016" PRIx64, size, hash);
  return text;
}

struct MergeLine {
  std::string prefix;
  std::string summary_json;
  bool quiet = false;
};

std::optional<MergeLine> ParseMergeLine(const std::vector<std::string>& args, std::string& error) {
  MergeLine line;
  std::vector<std::string> positional;
  bool options_ended = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone dash, or anything after --, counts as the prefix even if it looks like an option.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--quiet" || arg == "-q") {
      line.quiet = true;
    } else if (arg == "--summary-json" || arg.rfind("--summary-json=", 0) == 0) {
      if (arg == "--summary-json") {
        if (i + 1 >= args.size()) {
          error = arg + " needs a value";
          return std::nullopt;
        }
        line.summary_json = args[++i];
      } else {
        line.summary_json = arg.substr(arg.find('=') + 1);
      }
      if (line.summary_json.empty()) {
        error = "--summary-json: the file name is empty";
        return std::nullopt;
      }
    } else {
      error = "unknown option `" + arg.substr(0, arg.find('=')) + "'";
      return std::nullopt;
    }
  }
  if (positional.size() != 1) {
    error = positional.empty() ? "no prefix given" : "too many arguments";
    return std::nullopt;
  }
  line.prefix = positional[0];
  return line;
}

// The files PREFIX.fold<digit>..., in name order.
bool FindParts(const std::string& prefix, std::vector<std::string>& files, std::string& error) {
  const size_t slash = prefix.find_last_of('/');
  // For out/iris this scans out for names starting with iris.fold; a bare iris scans the current
  // folder, and its results carry no ./ in front.
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : prefix.substr(0, slash));
  const std::string start = (slash == std::string::npos ? prefix : prefix.substr(slash + 1)) + ".fold";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    error = "cannot read folder " + folder + ": " + SystemErrorText(errno);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // The length test must precede the index. Only the first character after .fold is checked, so
    // iris.fold3.old is taken too and must then parse as a part.
    if (name.size() > start.size() && name.compare(0, start.size(), start) == 0 &&
        name[start.size()] >= '0' && name[start.size()] <= '9') {
      files.push_back(slash == std::string::npos ? name : prefix.substr(0, slash + 1) + name);
    }
  }
  ::closedir(dir);
  // readdir gives no fixed order, so sorting makes runs repeatable. It compares text: iris.fold10
  // comes before iris.fold2, so an index here is not a fold number.
  std::sort(files.begin(), files.end());
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string& error) {
  bool missing = false;
  std::string reason;
  std::FILE* file = OpenInputFile(path, missing, reason);
  if (file == nullptr) {
    error = "cannot read " + path + ": " + (missing ? "no such file" : reason);
    return false;
  }
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  // fread returns 0 both at the end and on an error, so ferror tells them apart. errno is saved
  // before fclose can change it.
  const bool failed = std::ferror(file) != 0;
  const int cause = errno;
  std::fclose(file);
  if (failed) {
    error = "cannot read " + path + ": " + SystemErrorText(cause);
    return false;
  }
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "trevik-cli: merge-folds: %s\n", message.c_str());
  return 1;
}

}  // namespace

// FindParts relies on this naming: base out/iris and fold 3 give out/iris.fold3.
std::string FoldPartPath(const DataSetPaths& paths, int fold) {
  return paths.OutputBase() + ".fold" + std::to_string(fold);
}

std::string DataSetFingerprint(const DataSetPaths& paths, const ConstructionOptions& options) {
  std::string text = "names " + FileFingerprint(paths.Base() + ".names");
  text += "; data " + FileFingerprint(paths.Base() + ".data");
  // A run that ignores costs does not read this file, so a changed .costs must not make its parts
  // differ.
  if (!options.IgnoreCosts) text += "; costs " + FileFingerprint(paths.Base() + ".costs");
  return text;
}

// The caller must have set part.fold, which picks the file name, and the fold's own results; only
// the fields describing the run are filled here.
bool WriteFoldPart(FoldPart& part, const DataSetPaths& paths, const ConstructionOptions& options,
                   const RunRecord& record, std::string& error) {
  part.program = VersionText();
  part.data_set = paths.stem;
  part.data_folder = paths.folder;
  part.fingerprint = DataSetFingerprint(paths, options);
  part.options = options;
  part.folds_asked = options.Folds;
  part.attribute_names = record.attribute_names;
  part.seconds = record.seconds;
  const std::string path = FoldPartPath(paths, part.fold);
  if (!WriteOutputFile(path, FoldPartText(part), error)) {
    error = "cannot write " + path + ": " + error;
    return false;
  }
  return true;
}

int RunMergeFolds(const std::vector<std::string>& args) {
  std::string error;
  const std::optional<MergeLine> line = ParseMergeLine(args, error);
  if (!line) {
    std::fprintf(stderr, "trevik-cli: merge-folds: %s; try 'trevik-cli --help'\n", error.c_str());
    return 2;
  }
  struct stat info {};
  if (line->prefix.back() == '/' || (::stat(line->prefix.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
    return Fail(line->prefix + " is a folder: give the prefix of the parts, FOLDER/STEM");
  }
  std::vector<std::string> files;
  if (!FindParts(line->prefix, files, error)) return Fail(error);
  std::vector<NamedPart> parts;
  for (const std::string& file : files) {
    std::string text;
    if (!ReadWholeFile(file, text, error)) return Fail(error);
    NamedPart named{file, {}};
    if (!ReadFoldPart(text, named.part, error)) return Fail(file + " is not a whole fold part: " + error);
    parts.push_back(std::move(named));
  }
  // An empty string means that the parts were accepted.
  error = CheckFoldParts(parts, line->prefix);
  if (!error.empty()) return Fail(error);

  RunRecord record;
  Report report;
  // Must be on before the report is written, since memory() supplies both the console copy and the
  // error lines of the summary.
  report.KeepCopy(true);
  const std::string out_path = line->prefix + ".out";
  std::string reason;
  const LockedCreate opened = report.Open(out_path, reason);
  if (opened == LockedCreate::Locked) return Fail("another run on " + line->prefix + " is in progress");
  if (opened != LockedCreate::Created) return Fail("cannot write " + out_path + ": " + reason);
  WriteMergedReport(report, parts, &record);
  if (!report.Close()) return Fail("cannot write " + out_path + ": " + report.failure());

  int status = 0;
  const bool summary_to_stdout = line->summary_json == "-";
  // True without writing when the report is not wanted on standard output: with --quiet, or when
  // the summary goes there and must stand alone.
  bool written = line->quiet || summary_to_stdout || WriteOutput(report.memory());
  if (!line->summary_json.empty()) {
    const FoldPart& run = parts.front().part;
    SummaryContext context;
    const size_t slash = line->prefix.find_last_of('/');
    context.paths.folder = run.data_folder;
    context.paths.stem = run.data_set;
    context.paths.output_folder = slash == std::string::npos ? "" : line->prefix.substr(0, slash);
    context.paths.output_stem = slash == std::string::npos ? line->prefix : line->prefix.substr(slash + 1);
    context.options = run.options;
    context.outcome = JobOutcome::Completed;
    context.messages = ReportErrorLines(report.memory(), "");
    const std::string summary = SummaryJson(record, context);
    if (summary_to_stdout) {
      written = WriteOutput(summary) && written;
    } else if (!WriteOutputFile(line->summary_json, summary, error)) {
      std::fprintf(stderr, "trevik-cli: cannot write %s: %s\n", line->summary_json.c_str(), error.c_str());
      status = 1;
    }
  }
  // FinishOutput stands first so that it runs even after a failed write. A summary file that could
  // not be written has already set status to 1, yet the output is still finished.
  written = FinishOutput() && written;
  if (!written && status == 0) status = 1;
  return status;
}

}  // namespace trevik
