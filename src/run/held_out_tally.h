// The errors, costs and confusion counts of a classifier over a run of
// cases, as an evaluation block counts them, where a boosted vote may wait
// for its draw of the generator: the votes that a draw could still change
// are kept aside in case order, and the count is completed later by
// drawing one number per case in the same order. So a fold of a
// cross-validation can be classified on its own (another thread, another
// machine) and still count what it would count in sequence.
#pragma once

#include <vector>

#include "input/costs.h"
#include "input/random.h"
#include "rules/rule_classify.h"

namespace trevik {

// A case whose class, or whose place in the sum of costs, waits for the
// draws of the cases before it.
struct PendingCase {
  int index = 0;  // among the cases counted, from 0
  int real = 0;   // the case's class
  VoteChoice choice;
};

struct HeldOutTally {
  int class_count = 0;
  int cases = 0;
  bool draws = false;  // a boosted vote: every case takes one draw, in case order
  // Of the cases already settled: errors, the cost of the errors counted
  // before the first pending case (costs are summed in case order), and
  // [real * (ClassCount + 1) + predicted] counts.
  int errors = 0;
  double cost = 0;
  std::vector<int> confusion;
  std::vector<PendingCase> pending;

  void Start(int class_count, bool with_draws);
  // The next case, of class `real`, given the choice of the classifier.
  void Add(int real, const VoteChoice& choice, const Costs& costs);
};

struct TallyResult {
  int errors = 0;
  double cost = 0;
  std::vector<int> confusion;
};

// Completes the count, drawing from `random` when the tally takes draws.
TallyResult Settle(const HeldOutTally& tally, RandomGenerator& random, const Costs& costs);

}  // namespace trevik
