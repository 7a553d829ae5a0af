/*
 * Loads a saved classifier from disk or from texts held in memory. Both entry points empty the old
 * state, read the names file first because the classifier refers to its classes and attributes by
 * name, then read the header and the trials, and finish in LoadOutcome. Problems arrive in two
 * ways, as a count in ctx.errors and as a JobEnded exception, and LoadOutcome folds both into one
 * LoadResult. It also closes the file and discards what was read when the load failed.
 */
#include "classifier_file/load_classifier.h"

#include <optional>

#include "classifier_file/classifier_file.h"
#include "input/item_reader.h"
#include "input/names_reader.h"
#include "platform/files.h"
#include "rules/classifiers.h"

namespace trevik {
namespace {

LoadResult Failed(LoadFailure failure, const std::string& message) {
  LoadResult result;
  result.failure = failure;
  result.message = message;
  return result;
}

// Reads the header and trials 0 .. Trials - 1 while no error was reported,
// then the sample bytes of a binary file.
void ReadClassifiers(const ClassifierFileContext& ctx, Classifiers& classifiers,
                     const std::string& extension) {
  if (!OpenClassifierFile(ctx, extension, false)) return;
  // Trials is known only now, because opening the file reads the header that sets it.
  const int trials = ctx.options.Trials;
  if (ctx.options.RuleSets) {
    classifiers.rulesets.resize(static_cast<size_t>(trials) + 1);
  } else {
    classifiers.pruned.resize(static_cast<size_t>(trials) + 1);
  }
  // Each call continues where the one before stopped in the open file, so the trials must be read
  // in order. The first reported error ends the loop and leaves the later entries null.
  for (int t = 0; t < trials && ctx.errors.ErrorCount == 0; ++t) {
    if (ctx.options.RuleSets) {
      classifiers.rulesets[t] = LoadRuleSet(ctx, extension);
    } else {
      classifiers.pruned[t] = LoadTree(ctx, extension);
    }
  }
  if (ctx.errors.ErrorCount == 0) ReadSampleBytes(ctx);
}

bool AllTrialsLoaded(const ClassifierFileContext& ctx, const Classifiers& classifiers) {
  for (int t = 0; t < ctx.options.Trials; ++t) {
    if (ctx.options.RuleSets ? classifiers.rulesets[t] == nullptr : classifiers.pruned[t] == nullptr) {
      return false;
    }
  }
  return true;
}

// After reading: the result, and nothing of the classifier kept when it
// did not load. `extension` is that of the file read, when it was read from
// disk.
LoadResult LoadOutcome(const ClassifierFileContext& ctx, Classifiers& classifiers, bool opened, bool ended,
                       const std::string& extension) {
  // Taken before the close, so that it reflects the reading alone.
  const bool incompatible = ctx.errors.ErrorCount != 0 || ended;
  CloseClassifierFile(ctx);
  // One trial gives false, ten give true; the file itself is not asked whether boosting was used.
  ctx.options.Boost = ctx.options.Trials > 1;

  if (opened && !ended) {
    LoadResult result;
    result.loaded = true;
    if (!extension.empty()) {
      result.classifier_file = ctx.OutputStem() + extension;
      result.names_newer = ModifiedLater(ctx.StemPath(".names"), ctx.OutputPath(extension));
    }
    return result;
  }
  // The header may already have brought in costs, and earlier trials may have loaded, before a
  // later one failed.
  classifiers = Classifiers{};
  ctx.costs = Costs{};
  if (incompatible) return Failed(LoadFailure::BadClassifier, ctx.errors.last_message);
  // The file went away between the look and the read.
  return Failed(LoadFailure::NoClassifier, "Cannot find classifier for " + ctx.OutputStem() + "\n");
}

void StartLoading(const ClassifierFileContext& ctx, Classifiers& classifiers) {
  // Must come first: a file left open with the same extension and direction would be reused, and
  // reading would go on from its old position instead of the header.
  AbandonClassifierFile(ctx);
  // This setting belongs to the caller's request, not to the data, so it is carried over the reset
  // of the problem.
  const bool keep_texts = ctx.problem.keep_ignored_texts;
  ctx.problem = Problem{};
  ctx.problem.keep_ignored_texts = keep_texts;
  ctx.costs = Costs{};
  classifiers = Classifiers{};
}

}  // namespace

std::string NamesNewerText(const std::string& stem, const std::string& classifier_file) {
  return stem + ".names is newer than " + classifier_file +
         ": the classifier may no longer match it (construct the classifier again)";
}

LoadResult LoadClassifier(const ClassifierFileContext& ctx, Classifiers& classifiers,
                          ClassifierChoice choice) {
  StartLoading(ctx, classifiers);
  std::string extension;
  bool opened = false;
  bool ended = false;
  try {
    TextSource names;
    if (!names.OpenFile(ctx.StemPath(".names"), &ctx.errors)) {
      // A names file that exists but cannot be opened is reported with its cause; one that is
      // missing only gives the NoNamesFile result.
      if (!names.missing()) {
        ctx.errors.ReportFileFailure("cannot open file " + ctx.errors.CurrentFileName + ": " +
                                     names.failure());
      }
      return Failed(LoadFailure::NoNamesFile, "Cannot find names file for " + ctx.file_stem + "\n");
    }
    ReadNamesFile(ctx.problem, ctx.errors, names, ctx.year);

    // An empty time stands for a file that is not readable or that `choice` rules out, so the
    // other file is taken without comparing.
    std::optional<FileTime> tree_time, rules_time;
    if (choice != ClassifierChoice::Rules) tree_time = ReadableFileTime(ctx.OutputPath(".tree"));
    if (choice != ClassifierChoice::Tree) rules_time = ReadableFileTime(ctx.OutputPath(".rules"));
    if (!tree_time && !rules_time) {
      // Returning past LoadOutcome leaves nothing open, since the classifier file has not been
      // opened yet.
      return Failed(LoadFailure::NoClassifier, "Cannot find classifier for " + ctx.OutputStem() + "\n");
    }
    // Equal times choose the rules.
    ctx.options.RuleSets = rules_time && (!tree_time || !(*rules_time < *tree_time));
    extension = ctx.options.RuleSets ? ".rules" : ".tree";

    // Errors counted while the names file was read must not remain: ReadClassifiers reads no trial
    // unless the count is 0.
    ctx.errors.ErrorCount = 0;
    ReadClassifiers(ctx, classifiers, extension);
    opened = ctx.errors.ErrorCount == 0 && AllTrialsLoaded(ctx, classifiers);
  } catch (const JobEnded&) {
    // Caught here so that LoadOutcome still runs and closes the classifier file.
    ended = true;
  }
  return LoadOutcome(ctx, classifiers, opened, ended, extension);
}

// ctx.file.memory must be set, as it is dereferenced without a test. Held texts have no times to
// compare, so the rules win whenever they are present.
LoadResult LoadHeldClassifier(const ClassifierFileContext& ctx, Classifiers& classifiers) {
  StartLoading(ctx, classifiers);
  const std::map<std::string, std::string>& files = *ctx.file.memory;
  bool opened = false;
  bool ended = false;
  try {
    auto names_text = files.find(".names");
    if (names_text == files.end()) {
      return Failed(LoadFailure::NoNamesFile, "Cannot find names file for " + ctx.file_stem + "\n");
    }
    TextSource names;
    names.OpenText(names_text->second);
    // Called only to make ".names" the file named in messages; the path is not needed.
    ctx.StemPath(".names");
    ReadNamesFile(ctx.problem, ctx.errors, names, ctx.year);
    ctx.options.RuleSets = files.count(".rules") != 0;
    if (!ctx.options.RuleSets && files.count(".tree") == 0) {
      return Failed(LoadFailure::NoClassifier, "Cannot find classifier for " + ctx.file_stem + "\n");
    }
    ctx.errors.ErrorCount = 0;
    ReadClassifiers(ctx, classifiers, ctx.options.RuleSets ? ".rules" : ".tree");
    opened = ctx.errors.ErrorCount == 0 && AllTrialsLoaded(ctx, classifiers);
  } catch (const JobEnded&) {
    ended = true;
  }
  // The empty extension makes LoadOutcome skip the comparison of file times and leave
  // classifier_file empty.
  return LoadOutcome(ctx, classifiers, opened, ended, "");
}

}  // namespace trevik
