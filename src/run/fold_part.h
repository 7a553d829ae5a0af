// A fold part: one fold of a cross-validation computed by a job of its own
// (trevik-cli build --xval K --fold F), with what merging the folds needs
// of the run, and its text file. The parts of one run carry the same run
// description (program, data set, fingerprint of its files, options, seed,
// folds); merging checks that and puts the folds back together in fold
// order as a run in one process writes them.
#pragma once

#include <string>
#include <vector>

#include "model/options.h"
#include "run/fold_outcome.h"

namespace trevik {

inline constexpr int FoldPartVersion = 1;

struct FoldPart {
  // The run, the same in every part of it. Set by whoever starts the job.
  std::string program;          // "trevik-cli 1.16"
  std::string data_set;         // FileStem
  std::string data_folder;      // where the job found it; machines may differ
  std::string fingerprint;      // sizes and hashes of the files read
  ConstructionOptions options;  // as given to the job (Threads aside)
  int folds_asked = 0;

  // Set by the job.
  int folds = 0;  // after lowering to the number of cases; 0 when none were built
  int cases = 0;  // training cases
  FoldSetting setting;
  std::vector<std::string> attribute_names;  // [1 .. AttributeCount]; [0] unused
  std::string preamble;                      // the report before the first fold

  // This part's fold.
  int fold = 0;
  bool computed = false;  // the fold is one of the run's folds
  FoldOutcome outcome;
  float seconds = 0;  // the job's time
};

// The part as the text of its file.
std::string FoldPartText(const FoldPart& part);
// Reads a part's file text; false with `error` (what is wrong, where) when
// it is not a whole fold part of this version.
bool ReadFoldPart(const std::string& text, FoldPart& part, std::string& error);

}  // namespace trevik
