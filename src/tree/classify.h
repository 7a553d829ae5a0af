// Classifying one case by a tree: the walk that splits a case's weight where
// its value is unknown or inside a soft zone, the leaf votes, and the final
// class choice with or without costs.
#pragma once

#include <vector>

#include "input/costs.h"
#include "model/att_value.h"
#include "model/problem.h"
#include "tree/tree_node.h"
#include "tree/walk_step.h"

namespace trevik {

struct ClassifyContext;

// Replaces the standard tree walk: interactive prediction installs a walk
// that asks for a value the first time a test needs it.
class TreeWalkHook {
 public:
  virtual ~TreeWalkHook() = default;
  virtual void WalkTree(const ClassifyContext& ctx, Case c, const TreeNode* node, const TreeNode* parent,
                        float weight) = 0;
};

// Working state of classification (one copy per activity; not reentrant).
struct ClassifyState {
  std::vector<float> class_prob;  // [0 .. ClassCount]
  float class_confidence = 0;
  std::vector<float> class_votes;     // [0 .. ClassCount], boosting
  TreeWalkHook* walk_hook = nullptr;  // null: the standard walker
};

// What classifying a case works on.
struct ClassifyContext {
  const Problem& problem;
  const Costs& costs;
  ClassifyState& state;
};

// Sizes class_prob (and, with boosting, class_votes) for `class_count`
// classes.
void AllocateClassifyTables(ClassifyState& state, int class_count, bool boost);
// class_prob (and class_votes) may be used by an activity that never ran
// the table allocation: they get ClassCount + 1 entries.
void EnsureClassProb(const ClassifyContext& ctx);
void EnsureClassVotes(const ClassifyContext& ctx);

int ClassifyByTree(const ClassifyContext& ctx, Case c, const TreeNode* tree);
int ChooseClass(const ClassifyContext& ctx, int default_class, bool use_costs);

// Through the hook.
void WalkTree(const ClassifyContext& ctx, Case c, const TreeNode* node, const TreeNode* parent, float weight);

// The standard version, also used by a replacement hook.
void StandardTreeWalker(const ClassifyContext& ctx, Case c, const TreeNode* node, const TreeNode* parent,
                        float weight);
// The outcome of a threshold test of att at cut on one value: -1 unknown,
// 1 not applicable, 2 at or below the cut, 3 above it.
int ThresholdOutcome(const Problem& problem, int att, AttValue value, float cut);
void AddLeafVotes(const ClassifyContext& ctx, const TreeNode* leaf, float weight);

}  // namespace trevik
