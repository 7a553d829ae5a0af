// The user's choices for a construction run. The desktop program and the
// command-line tool own one; a job works on its own copy.
#pragma once

namespace trevik {

struct ConstructionOptions {
  bool Winnow = false;           // winnow attributes first
  bool RuleSets = false;         // build rulesets instead of trees
  int UtilityBands = 0;          // rule utility bands; 0 = no utility ordering
  bool Boost = false;            // boosting on
  int Trials = 1;                // boosting trials; 1 when Boost is off
  bool Subsets = false;          // tests on subsets of discrete values
  float SampleFraction = 0;      // fraction of the data used for training; 0 = all
  int SampleSeed = 0;            // seed of the training sample
  bool LockSample = false;       // keep SampleSeed between runs
  bool CrossValidate = false;    // cross-validation on
  int Folds = 10;                // number of folds
  bool IgnoreCosts = false;      // ignore FileStem.costs
  bool FuzzyThresholds = false;  // soft thresholds on continuous tests
  float PruneCF = 0.25f;         // pruning confidence factor (fraction)
  float MinCases = 2;            // minimum cases in at least two branches
  // Not a construction choice: threads that may share work whose result does
  // not depend on how it is shared (sorting disjoint ranges). Not saved.
  int Threads = 1;
  // Not a construction choice either: the straightforward algorithms instead
  // of the fast paths beside them, which must give the same results.
  bool PlainEngine = false;
};

// Every option at its default; Folds keeps the value it has.
inline void ResetOptions(ConstructionOptions& options) {
  int folds = options.Folds;
  options = ConstructionOptions{};
  options.Folds = folds;
}

}  // namespace trevik
