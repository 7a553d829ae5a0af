// Rules from a pruned tree: one candidate for the path to every node below the
// root, simplified by dropping conditions while the Laplace error estimate does
// not get worse; the distinct candidates then go to the ruleset selection.
#pragma once

#include <memory>
#include <vector>

#include "rules/ruleset.h"
#include "tree/tree_node.h"

namespace trevik {

struct RuleContext;

// The ruleset of `tree`: the candidates of FormCandidateRules, selected and
// ordered by SelectRules; the root's class is the default handed over.
std::unique_ptr<RuleSet> FormRules(const RuleContext& ctx, const TreeNode& tree);

// The distinct simplified candidates of `tree`, numbered 1 .. RuleCount in the
// order they were formed (a node's candidate after those of its descendants);
// DefaultClass is the root's class.
RuleSet FormCandidateRules(const RuleContext& ctx, const TreeNode& tree);

// 1 for a leaf, otherwise 1 + the largest depth of its branches.
int TreeDepth(const TreeNode& node);

// Exact structural equality of `rule` with the rule made of
// conditions[1 .. condition_count] predicting `rule_class`.
bool SameRule(const Rule& rule, const std::vector<Condition>& conditions, int condition_count,
              int rule_class);

}  // namespace trevik
