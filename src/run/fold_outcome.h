// One fold of a cross-validation computed alone: what it writes into the
// report and what it counted, up to the point where the generator's draws
// come in. The folds of a run draw from one generator in fold order (the
// boosted votes on their hold-out cases); a fold computed on another
// thread or machine leaves those votes pending, and writing the folds in
// order settles them with the draws they would have had in sequence.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "input/costs.h"
#include "run/held_out_tally.h"

namespace trevik {

// How a run's cases are dealt into folds: the fold order is a circle, and
// fold f trains on the cases from Start(f) on and holds out the HeldOut(f)
// cases that follow them.
struct FoldPlan {
  int folds = 0;
  int cases = 0;

  // The first folds hold out cases / folds each, the last cases % folds
  // folds one more.
  int HeldOut(int f) const {
    const int q = cases / folds, r = cases % folds;
    return f < folds - r ? q : q + 1;
  }
  // The position in the fold order of fold f's first training case: each
  // fold starts where the training cases of the one before ended.
  int Start(int f) const {
    const int q = cases / folds, r = cases % folds;
    const long long held_before = static_cast<long long>(q) * f + std::max(0, f - (folds - r));
    const long long start = (static_cast<long long>(cases) * f - held_before) % cases;
    return static_cast<int>(start);
  }
};

struct FoldOutcome {
  int fold = 0;
  int held_out = 0;
  // The fold's block of the report: its heading, the classifiers built,
  // and the evaluation on the hold-out cases up to the boosted vote's row.
  std::string text;
  // The size of trial 0's tree and ruleset, -1 when several trials vote.
  float tree_size = 0;
  float rule_size = 0;
  // The hold-out cases classified by the fold's tree (or boosted trees),
  // and by its rulesets when they are built: the summary's figures.
  HeldOutTally tree;
  HeldOutTally rules;
  // The evaluation block's boosted vote, when several trials vote; the
  // block's row waits for it.
  bool boost_row = false;
  HeldOutTally boost_votes;
};

// What writing the folds needs of the run besides the folds.
struct FoldSetting {
  bool rulesets = false;
  int class_count = 0;
  std::vector<std::string> class_names;  // [1 .. class_count]; [0] unused
  Costs costs;
};

}  // namespace trevik
