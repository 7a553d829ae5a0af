// Loading the saved classifier for prediction, cross-reference and the
// command-line classifier: the names file, the newer of FileStem.tree and
// FileStem.rules, and the costs file when the classifier was built with costs.
#pragma once

#include <string>

#include "classifier_file/classifier_file.h"
#include "rules/classifiers.h"

namespace trevik {

enum class LoadFailure {
  None,
  NoNamesFile,    // FileStem.names cannot be opened
  NoClassifier,   // neither FileStem.tree nor FileStem.rules can be opened
  BadClassifier,  // the classifier file does not suit the names file (IncompatibleClassifier)
};

struct LoadResult {
  bool loaded = false;
  LoadFailure failure = LoadFailure::None;
  // The text the caller shows when loading failed: "Cannot find names file
  // for %s\n", "Cannot find classifier for %s\n" (both under the caption
  // "Error"), or the message of IncompatibleClassifier (caption "Cannot Load Classifier",
  // already shown when errors.messages is set).
  std::string message;
  // Loaded, from this file ("iris.tree"), though FileStem.names has been
  // modified since it was written: the classifier may not fit it any more
  // (a class or value order changed, an attribute newly excluded).
  bool names_newer = false;
  std::string classifier_file;
};

// Which classifier file LoadClassifier reads.
enum class ClassifierChoice {
  Newer,  // the one written last (the rules when both have the same time)
  Tree,   // FileStem.tree
  Rules,  // FileStem.rules
};

// The warning for a names file newer than the classifier file `classifier_file`.
std::string NamesNewerText(const std::string& stem, const std::string& classifier_file);

// Empties the problem, costs and `classifiers` (keeping the request to keep
// ignored texts), reads FileStem.names and the classifier file that `choice`
// names (by default the one written last), with the costs file when its
// header asks for it. Sets RuleSets, Trials, Boost and the header's sample
// values in ctx.options and fills classifiers.pruned or classifiers.rulesets
// for trials 0 .. Trials - 1. Nothing of the classifier is kept when loading
// fails.
LoadResult LoadClassifier(const ClassifierFileContext& ctx, Classifiers& classifiers,
                          ClassifierChoice choice = ClassifierChoice::Newer);
// As LoadClassifier, with the files held in ctx.file.memory: ".names", the
// classifier (".rules" when held, otherwise ".tree") and ".costs" when the
// classifier's header asks for it.
LoadResult LoadHeldClassifier(const ClassifierFileContext& ctx, Classifiers& classifiers);

}  // namespace trevik
