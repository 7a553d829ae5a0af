// Saved classifiers, FileStem.tree and FileStem.rules: the keyword="value"
// text format, written and read, and the older binary format, read only.
// Classes, attributes and values are stored by name and looked up again.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "input/costs.h"
#include "model/error_reporter.h"
#include "model/options.h"
#include "model/problem.h"
#include "model/stem_path.h"
#include "model/value_set.h"
#include "rules/ruleset.h"
#include "tree/tree_node.h"

namespace trevik {

// Keyword numbers of the text format; 0 is a keyword not in the table.
enum ClassifierKeyword {
  KeywordUnknown = 0,
  KeywordAtt,
  KeywordClass,
  KeywordCut,
  KeywordConds,
  KeywordElts,
  KeywordEntries,
  KeywordForks,
  KeywordFreq,
  KeywordId,
  KeywordType,
  KeywordLow,
  KeywordMid,
  KeywordHigh,
  KeywordResult,
  KeywordRules,
  KeywordVal,
  KeywordLift,
  KeywordCover,
  KeywordOk,
  KeywordDefault,
  KeywordCosts,
  KeywordSample,
  KeywordInit
};

// The deepest tree that is read. The recursions that later walk, print and
// free a tree survive this depth on the job's large stack.
inline constexpr int MaxTreeDepth = 100000;
// The most classifiers (trials) one file may announce.
inline constexpr int MaxClassifiers = 10000;

// The one classifier file open at a time.
struct ClassifierFileState {
  ClassifierFileState() = default;
  ClassifierFileState(const ClassifierFileState&) = delete;
  ClassifierFileState& operator=(const ClassifierFileState&) = delete;
  ~ClassifierFileState();  // a file still being written is abandoned

  bool IsOpen() const { return !extension.empty(); }

  // Files held in memory by extension (".tree", ".costs"), written and read
  // there in place of FileStem + extension when set: the Python module keeps
  // a classifier as the text of its files. Not owned; not reset on closing.
  std::map<std::string, std::string>* memory = nullptr;

  std::string extension;  // the extension it was opened with; "" when none is open
  bool writing = false;
  bool binary = false;  // decided when a file is opened for reading

  // Writing goes to a temporary file in the same folder, renamed over
  // final_path at the close, so that a failed or stopped run leaves the
  // previous classifier as it was.
  std::FILE* out = nullptr;
  std::string temp_path;
  std::string final_path;
  bool write_failed = false;
  int write_error = 0;  // errno of the first write that failed

  // Reading: the whole file and the position of the next byte.
  std::string data;
  size_t pos = 0;
  bool read_error = false;  // the last ReadProperty met the end of the file (and reported it)
  std::string keyword;      // keyword text of the last property
  std::string value;        // value text of the last property, quotes and escapes included
  int rulesets_read = 0;    // rulesets read so far: the trial number of the next one's rules
};

// What writing and reading a classifier file work on.
struct ClassifierFileContext {
  Problem& problem;  // names are looked up in it; a file's id date sets TimestampBase
  ErrorReporter& errors;
  ClassifierFileState& file;
  // The header's trials and sample: written from here, and read into here.
  ConstructionOptions& options;
  // Written as a flag; read from FileStem.costs when a file's header asks.
  Costs& costs;
  const std::string& folder;  // the data set's folder ("" = current directory)
  const std::string& file_stem;
  // Where the classifier file is written and read, when not beside the data
  // set: folder and file name without extension. Empty: folder and file_stem.
  const std::string& output_folder;
  const std::string& output_stem;
  std::string& saved;    // the classifier file written last ("iris.tree")
  int year, month, day;  // the date of the id line written; year also reads the names file

  // Path of FileStem + extension; names it for messages.
  std::string StemPath(const std::string& extension) const {
    return trevik::StemPath(errors, folder, file_stem, extension);
  }
  // Path of the classifier file with this extension; names it for messages.
  std::string OutputPath(const std::string& extension) const {
    return trevik::OutputPath(errors, folder, file_stem, output_folder, output_stem, extension);
  }
  // The name of the classifier files, without extension.
  const std::string& OutputStem() const { return output_stem.empty() ? file_stem : output_stem; }
};

// Opens FileStem + extension, reusing the open file when it has the same
// extension and direction; any other open file is closed first. Writing
// writes the header; reading reads it (setting Trials and the other header
// values) and decides whether the file is binary. False when the file could
// not be opened (CannotOpenFile) or its header is bad (IncompatibleClassifier).
bool OpenClassifierFile(const ClassifierFileContext& ctx, const std::string& extension, bool for_writing);
// Closes the open file. A written file gets its final "\n" and replaces
// FileStem + extension (ctx.saved names it then); when a write, the close or
// the rename fails the previous file stays and the job ends with "cannot
// write file" and the cause.
void CloseClassifierFile(const ClassifierFileContext& ctx);
// Closes the open file without keeping anything written (CleanupJob).
void AbandonClassifierFile(const ClassifierFileContext& ctx);

// Append one classifier to FileStem + extension, opening it (and writing
// the header) at the first call.
void SaveTree(const ClassifierFileContext& ctx, const TreeNode& tree, const std::string& extension);
void SaveRuleSet(const ClassifierFileContext& ctx, const RuleSet& ruleset, const std::string& extension);

// Read the next classifier of FileStem + extension, reading the header at
// the first call. A bad or incompatible file is reported (IncompatibleClassifier) and
// gives null: no partial classifier is returned. Reading stops at the first
// problem, so a damaged file raises one message, not one per name.
Tree LoadTree(const ClassifierFileContext& ctx, const std::string& extension);
std::unique_ptr<RuleSet> LoadRuleSet(const ClassifierFileContext& ctx, const std::string& extension);
// After the last classifier of a binary file: the optional SampleFraction
// and SampleSeed. False (IncompatibleClassifier) when fewer than their 8 bytes are left.
bool ReadSampleBytes(const ClassifierFileContext& ctx);

// Reads a keyword, its "=" and the value up to the first blank or newline
// outside quotes (kept in file.value with quotes and escapes) and returns
// the keyword's number, 0 when it is not in the table. `delimiter` is the
// blank or newline that ended the value. A keyword of 20 or more characters
// or the end of the file is IncompatibleClassifier ("unexpected eof"); file.read_error
// then tells it apart from an unknown keyword.
int ReadProperty(ClassifierFileState& file, ErrorReporter& errors, char& delimiter);
// Appends prefix, then text in double quotes with each '"' and '\' escaped.
void WriteQuoted(std::string& line, const std::string& prefix, const std::string& text);
// The text between the opening quote and the next unescaped quote, escapes
// removed; `value` must start with '"'.
std::string Unquote(std::string_view value);
// The comma-separated quoted value names of file.value as a value set of
// attribute `att`; false (IncompatibleClassifier) when a name is not one of its values.
bool ReadValueSubset(const ClassifierFileContext& ctx, int att, ValueSet& set);

}  // namespace trevik
