// Cross-validation: the training cases dealt into class-stratified folds, a
// classifier built and evaluated for each fold, and a summary of the folds.
// Each fold can be computed alone (RunFold) and written later in fold
// order (FoldWriter), so that folds run side by side on threads, or as
// separate jobs whose parts are merged, write what a run in sequence writes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "run/fold_outcome.h"
#include "run/job_state.h"

namespace trevik {

void RunCrossValidation(JobState& job);
// The training cases in the order used for splitting into folds.
std::vector<Case> MakeFoldOrder(JobState& job);
// The generator as MakeFoldOrder leaves it for `cases` cases and `seed`:
// where the first fold's draws begin.
RandomGenerator GeneratorAfterFoldOrder(int seed, int cases);
// sqrt((sum_sq - n m^2) / (n - 1) / n); 0 for a single value or a variance
// that rounding made slightly negative.
double StandardError(double sum, double sum_sq, int n);

// Puts fold f's training cases first in `cases`, its hold-out cases after
// them, from `fold_order`.
void ArrangeFold(std::vector<Case>& cases, const std::vector<Case>& fold_order, const FoldPlan& plan, int f);
// Builds and evaluates fold f on `job`, whose cases ArrangeFold arranged:
// the fold's report text and counts, its draws left pending.
FoldOutcome RunFold(JobState& job, const FoldPlan& plan, int f);

FoldSetting FoldSettingOf(const JobState& job);

// Writes the folds of a run in fold order and then their summary.
class FoldWriter {
 public:
  // `kept`, when given, receives the figures of the folds and the summary.
  FoldWriter(Report& report, FoldSetting setting, int folds, CrossValidationRecord* kept);
  // Writes the fold's block, settling its votes with the draws of
  // `random`, which stands where the fold's draws begin: as the fold order
  // left it, past the draws of the folds written before.
  void Write(const FoldOutcome& fold, RandomGenerator& random);
  // The summary table and the confusion matrix over all hold-out cases.
  void Finish();

 private:
  using FoldResult = std::array<float, 6>;
  Report& report_;
  FoldSetting setting_;
  CrossValidationRecord* kept_;
  std::vector<FoldResult> results_;
  std::vector<int> confusion_;
};

}  // namespace trevik
