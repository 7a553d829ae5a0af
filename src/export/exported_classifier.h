// What the exports read of a loaded classifier: the names, the costs and
// the trials chosen, each a tree or a ruleset. Borrowed from the loader's
// state, which must outlive it.
#pragma once

#include <string>
#include <vector>

#include "input/costs.h"
#include "model/problem.h"
#include "rules/ruleset.h"
#include "tree/tree_node.h"

namespace trevik {

struct ExportedTrial {
  int trial = 0;
  const TreeNode* tree = nullptr;    // a tree classifier
  const RuleSet* ruleset = nullptr;  // a ruleset classifier
};

struct ExportedClassifier {
  const Problem* problem = nullptr;
  const Costs* costs = nullptr;
  std::string stem;                   // FileStem
  std::string file;                   // the classifier file's name, "iris.tree"
  bool rulesets = false;              // rulesets rather than trees
  int trial_count = 1;                // trials in the file
  std::vector<ExportedTrial> trials;  // the ones to export, in trial order
};

struct JobState;

// Trials first .. last of the classifier loaded into `job`, which was read
// from `file` ("iris.tree").
ExportedClassifier ExportedTrials(const JobState& job, const std::string& file, int first, int last);
// What a file of `count` trials holds: "iris.tree holds trial 0 only" or
// "iris.tree holds trials 0 .. 9".
std::string TrialsHeldText(const std::string& file, int count);

}  // namespace trevik
