#include "classifier_file/load_classifier.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>

#include "classifier_file/classifier_file.h"
#include "input/item_reader.h"
#include "input/names_reader.h"
#include "model/platform_files.h"
#include "run/job_state.h"

namespace trevik {
namespace {

struct FileTime {
  long long seconds = 0;
  long nanoseconds = 0;
  bool operator<(const FileTime& other) const {
    return seconds != other.seconds ? seconds < other.seconds : nanoseconds < other.nanoseconds;
  }
};

// The modification time of a file that can be opened for reading.
std::optional<FileTime> ReadableFileTime(const std::string& path) {
  bool missing = false;
  std::string reason;
  std::FILE* file = OpenInputFile(path, missing, reason);
  if (file == nullptr) return std::nullopt;
  struct stat status {};
  bool known = ::fstat(::fileno(file), &status) == 0;
  std::fclose(file);
  if (!known) return FileTime{};
  return FileTime{static_cast<long long>(status.st_mtim.tv_sec), status.st_mtim.tv_nsec};
}

LoadResult Failed(LoadFailure failure, const std::string& message) {
  LoadResult result;
  result.failure = failure;
  result.message = message;
  return result;
}

// Reads the header and trials 0 .. Trials - 1 while no error was reported,
// then the sample bytes of a binary file.
void ReadClassifiers(JobState& job, const std::string& extension) {
  if (!OpenClassifierFile(job, extension, false)) return;
  const int trials = job.options.Trials;
  Classifiers& classifiers = job.classifiers;
  if (job.options.RuleSets) {
    classifiers.rulesets.resize(static_cast<size_t>(trials) + 1);
  } else {
    classifiers.pruned.resize(static_cast<size_t>(trials) + 1);
  }
  for (int t = 0; t < trials && job.errors.ErrorCount == 0; ++t) {
    if (job.options.RuleSets) {
      classifiers.rulesets[t] = LoadRuleSet(job, extension);
    } else {
      classifiers.pruned[t] = LoadTree(job, extension);
    }
  }
  if (job.errors.ErrorCount == 0) ReadSampleBytes(job);
}

bool AllTrialsLoaded(const JobState& job) {
  for (int t = 0; t < job.options.Trials; ++t) {
    if (job.options.RuleSets ? job.classifiers.rulesets[t] == nullptr
                             : job.classifiers.pruned[t] == nullptr) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string NamesNewerText(const std::string& stem, const std::string& classifier_file) {
  return stem + ".names is newer than " + classifier_file +
         ": the classifier may no longer match it (construct the classifier again)";
}

LoadResult LoadClassifier(JobState& job, ClassifierChoice choice) {
  AbandonClassifierFile(job);
  const bool keep_texts = job.problem.keep_ignored_texts;
  job.problem = Problem{};
  job.problem.keep_ignored_texts = keep_texts;
  job.costs = Costs{};
  job.classifiers = Classifiers{};

  bool opened = false;
  bool ended = false;
  try {
    TextSource names;
    if (!names.OpenFile(job.StemPath(".names"), &job.errors)) {
      if (!names.missing()) {
        job.errors.ReportFileFailure("cannot open file " + job.errors.CurrentFileName + ": " +
                                     names.failure());
      }
      return Failed(LoadFailure::NoNamesFile, "Cannot find names file for " + job.file_stem + "\n");
    }
    ReadNamesFile(job, names);

    std::optional<FileTime> tree_time, rules_time;
    if (choice != ClassifierChoice::Rules) tree_time = ReadableFileTime(job.OutputPath(".tree"));
    if (choice != ClassifierChoice::Tree) rules_time = ReadableFileTime(job.OutputPath(".rules"));
    if (!tree_time && !rules_time) {
      return Failed(LoadFailure::NoClassifier, "Cannot find classifier for " + job.OutputStem() + "\n");
    }
    // Equal times choose the rules.
    job.options.RuleSets = rules_time && (!tree_time || !(*rules_time < *tree_time));
    const std::string extension = job.options.RuleSets ? ".rules" : ".tree";

    job.errors.ErrorCount = 0;
    ReadClassifiers(job, extension);
    opened = job.errors.ErrorCount == 0 && AllTrialsLoaded(job);
  } catch (const JobEnded&) {
    ended = true;
  }
  const bool incompatible = job.errors.ErrorCount != 0 || ended;
  CloseClassifierFile(job);
  job.options.Boost = job.options.Trials > 1;

  if (opened && !ended) {
    LoadResult result;
    result.loaded = true;
    result.classifier_file = job.OutputStem() + (job.options.RuleSets ? ".rules" : ".tree");
    result.names_newer =
        ModifiedLater(job.StemPath(".names"), job.OutputPath(job.options.RuleSets ? ".rules" : ".tree"));
    return result;
  }
  job.classifiers = Classifiers{};
  job.costs = Costs{};
  if (incompatible) return Failed(LoadFailure::BadClassifier, job.errors.last_message);
  // The file went away between the look and the read.
  return Failed(LoadFailure::NoClassifier, "Cannot find classifier for " + job.OutputStem() + "\n");
}

}  // namespace trevik
