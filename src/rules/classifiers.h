// The classifiers of trials 0 .. Trials: the trees of a run or of a loaded
// classifier file, and the rulesets formed from them.
#pragma once

#include <memory>
#include <vector>

#include "rules/ruleset.h"
#include "tree/tree_node.h"

namespace trevik {

struct Classifiers {
  std::vector<Tree> grown;                         // tree being grown; moved to `pruned` to be pruned
  std::vector<Tree> pruned;                        // pruned tree per trial
  std::vector<std::unique_ptr<RuleSet>> rulesets;  // with RuleSets
  int last_built = -1;                             // last trial built, -1 for none
  int current_trial = 0;                           // trial being built (rules record it)
};

}  // namespace trevik
