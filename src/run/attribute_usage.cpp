/*
 * Adds up, for each attribute, how many tests of the final classifier look at it and how many
 * cases those tests see. A trial contributes its ruleset or its pruned tree, as RuleSets says, and
 * one whose slot is absent or empty adds nothing.
 */
#include "run/attribute_usage.h"

#include "run/job_state.h"

namespace trevik {

std::vector<AttributeUsage> FinalClassifierUsage(const JobState& job) {
  const int attributes = job.problem.AttributeCount;
  std::vector<AttributeUsage> usage(static_cast<size_t>(attributes) + 1);
  const auto count = [&](int att, double cases) {
    // Entry 0 stays zero, and a number past AttributeCount would index beyond the vector.
    if (att < 1 || att > attributes) return;
    ++usage[att].tests;
    usage[att].cases += cases;
  };
  const Classifiers& classifiers = job.classifiers;
  for (int t = 0; t < job.options.Trials; ++t) {
    if (job.options.RuleSets) {
      if (static_cast<size_t>(t) >= classifiers.rulesets.size() || classifiers.rulesets[t] == nullptr)
        continue;
      const RuleSet& ruleset = *classifiers.rulesets[t];
      for (int r = 1; r <= ruleset.RuleCount; ++r) {
        const Rule& rule = ruleset.Rules[r];
        for (int d = 1; d <= rule.ConditionCount; ++d) count(rule.Conditions[d].TestAtt, rule.Cover);
      }
      continue;
    }
    if (static_cast<size_t>(t) >= classifiers.pruned.size() || classifiers.pruned[t] == nullptr) continue;
    // An explicit stack: a tree can be as deep as it has cases.
    std::vector<const TreeNode*> pending{classifiers.pruned[t].get()};
    while (!pending.empty()) {
      const TreeNode* node = pending.back();
      pending.pop_back();
      if (node->IsLeaf()) continue;
      // A case that meets the same attribute twice on its way down counts at both nodes, so the
      // sum can exceed the number of training cases.
      count(node->att, node->case_weight);
      for (int v = 1; v <= node->forks; ++v) {
        if (node->branches[v] != nullptr) pending.push_back(node->branches[v].get());
      }
    }
  }
  return usage;
}

}  // namespace trevik
