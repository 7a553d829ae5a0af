// Classifying one case: the tree walk that splits a case's weight where its
// value is unknown or inside a soft zone, the ruleset vote, the boosted vote
// of several trials, and the final class choice with or without costs.
#pragma once

#include <vector>

#include "model/att_value.h"
#include "rules/ruleset.h"
#include "tree/tree_node.h"

namespace trevik {

struct JobState;
struct Problem;

// The two replaceable steps of classification. The job and cross-reference
// use the standard ones (hooks == nullptr); interactive prediction installs
// versions that ask for a value the first time a test needs it.
class ClassifyHooks {
 public:
  virtual ~ClassifyHooks() = default;
  virtual void WalkTree(JobState& job, Case c, const TreeNode* node, const TreeNode* parent,
                        float weight) = 0;
  virtual bool TestCondition(JobState& job, Case c, const Condition& condition) = 0;
};

// Per-band tallies of a ruleset evaluated with utility bands.
struct UtilityBandTally {
  int band_count = 0;             // bands in use
  std::vector<int> band_rules;    // [1 .. band_count - 1] leading rules of band b
  std::vector<int> band_errors;   // [1 .. band_count - 1]
  std::vector<double> band_cost;  // [1 .. band_count - 1], with costs
};

// Working state of classification (one copy per activity; not reentrant).
struct ClassifyState {
  std::vector<float> class_prob;  // [0 .. ClassCount]
  float class_confidence = 0;
  std::vector<float> class_votes;     // [0 .. ClassCount], boosting
  ClassifyHooks* hooks = nullptr;     // null: the standard walker and tester
  UtilityBandTally* bands = nullptr;  // set while an evaluation block tallies bands
};

// Sizes class_prob and class_votes for ClassCount classes.
void AllocateClassifyTables(JobState& job);

int ClassifyCase(JobState& job, Case c);
int ClassifyByTree(JobState& job, Case c, const TreeNode* tree);
int ClassifyByRuleSet(JobState& job, Case c, const RuleSet& ruleset);
int ClassifyByVote(JobState& job, Case c, int last_trial, bool use_rulesets);
int ChooseClass(JobState& job, int default_class, bool use_costs);

// Through the hooks.
void WalkTree(JobState& job, Case c, const TreeNode* node, const TreeNode* parent, float weight);
bool TestCondition(JobState& job, Case c, const Condition& condition);
bool RuleFires(JobState& job, const Rule& rule, Case c);

// The standard versions, also used by replacement hooks.
void StandardTreeWalker(JobState& job, Case c, const TreeNode* node, const TreeNode* parent, float weight);
bool StandardConditionTester(JobState& job, Case c, const Condition& condition);
// The outcome of a threshold test of att at cut on one value: -1 unknown,
// 1 not applicable, 2 at or below the cut, 3 above it.
int ThresholdOutcome(const Problem& problem, int att, AttValue value, float cut);
void SpreadOverBranches(JobState& job, Case c, const TreeNode* node, float weight);
void AddLeafVotes(JobState& job, const TreeNode* leaf, float weight);
// Share (0 .. 1) of a case with value x that goes to branch 2 (the low side);
// computed in double, as its decimal constants make it.
double SoftLowShare(const TreeNode& node, float x);

}  // namespace trevik
