/*
 * Classifies a case by passing a weight of 1 down the tree and adding up class shares at the
 * leaves it reaches. StandardTreeWalker handles one node and hands each branch back to WalkTree,
 * so an installed hook takes part at every level. The shares gather in the context's class_prob,
 * which must be sized and cleared before a walk; ChooseClass then reads the sums and leaves the
 * winner's share in class_confidence.
 */
#include "tree/classify.h"

#include <algorithm>

namespace trevik {
namespace {

bool SwitchedOff(const ClassifyContext& ctx, int att) {
  return (ctx.problem.attributes[att].status & (StatusIgnore | StatusExcluded)) != 0;
}

}  // namespace

void AllocateClassifyTables(ClassifyState& state, int class_count, bool boost) {
  const size_t n = static_cast<size_t>(class_count) + 1;
  state.class_prob.assign(n, 0.0f);
  state.class_confidence = 0;
  if (boost) {
    state.class_votes.assign(n, 0.0f);
  } else {
    state.class_votes.clear();
  }
}

void EnsureClassProb(const ClassifyContext& ctx) {
  const size_t n = static_cast<size_t>(ctx.problem.ClassCount) + 1;
  // Entries of a table already the right size keep their old sums, so clearing is left to the
  // caller.
  if (ctx.state.class_prob.size() != n) ctx.state.class_prob.assign(n, 0.0f);
}

void EnsureClassVotes(const ClassifyContext& ctx) {
  const size_t n = static_cast<size_t>(ctx.problem.ClassCount) + 1;
  if (ctx.state.class_votes.size() != n) ctx.state.class_votes.assign(n, 0.0f);
}

void WalkTree(const ClassifyContext& ctx, Case c, const TreeNode* node, const TreeNode* parent,
              float weight) {
  if (ctx.state.walk_hook != nullptr) {
    // A hook that wants the standard step must call StandardTreeWalker; calling WalkTree for the
    // same node would come straight back to it.
    ctx.state.walk_hook->WalkTree(ctx, c, node, parent, weight);
  } else {
    StandardTreeWalker(ctx, c, node, parent, weight);
  }
}

void AddLeafVotes(const ClassifyContext& ctx, const TreeNode* leaf, float weight) {
  const int class_count = ctx.problem.ClassCount;
  std::vector<float>& class_prob = ctx.state.class_prob;
  // A leaf's freq may be shorter than the class table.
  const int last = std::min<int>(class_count, static_cast<int>(leaf->freq.size()) - 1);
  // With 3 classes and a leaf of weight 5 split 4, 1, 0, the shares are 5/8, 2/8 and nothing, so
  // they need not add up to the weight.
  for (int k = 1; k <= last; ++k) {
    // All float: a class seen at the leaf gets its Laplace share.
    if (leaf->freq[k] != 0) class_prob[k] += weight * (leaf->freq[k] + 1) / (class_count + leaf->case_weight);
  }
}

// With low 10, mid 20 and high 40, x = 15 gives about 0.75 and x = 30 about 0.25.
double SoftLowShare(const TreeNode& node, float x) {
  if (x <= node.low) return 1;
  if (x >= node.high) return 0;
  if (x <= node.mid) return 1 - 0.5 * (x - node.low) / (node.mid - node.low + 0.000001);
  return 0.5 - 0.5 * (x - node.mid) / (node.high - node.mid + 0.000001);
}

void StandardTreeWalker(const ClassifyContext& ctx, Case c, const TreeNode* node, const TreeNode* parent,
                        float weight) {
  if (node->IsLeaf()) {
    AddLeafVotes(ctx, &VotingNode(*node, parent), weight);
    return;
  }
  const auto follow = [&](const TreeNode& branch, float share) { WalkTree(ctx, c, &branch, node, share); };
  const auto vote = [&](const TreeNode& voter, float share) { AddLeafVotes(ctx, &voter, share); };
  if (SwitchedOff(ctx, node->att)) {
    if (node->switched_off_branch != nullptr) {
      // The skipped node's own parent is passed on, and the weight stays whole.
      WalkTree(ctx, c, node->switched_off_branch, parent, weight);
    } else {
      // No branch was chosen for the switched-off attribute: as if unknown.
      SpreadOverBranches(*node, weight, follow, vote);
    }
    return;
  }
  StepFromTest(ctx.problem, *node, c[node->att], weight, follow, vote);
}

int ThresholdOutcome(const Problem& problem, int att, AttValue value, float cut) {
  if (IsUnknown(value)) return -1;
  if (IsNotApplicable(value) && att != problem.ClassAttribute) return 1;
  return value.continuous <= cut ? 2 : 3;
}

int ChooseClass(const ClassifyContext& ctx, int default_class, bool use_costs) {
  const std::vector<float>& class_prob = ctx.state.class_prob;
  const int class_count = ctx.problem.ClassCount;
  int best = default_class;
  if (!use_costs) {
    for (int k = 1; k <= class_count; ++k) {
      if (class_prob[k] > class_prob[best]) best = k;
    }
  } else {
    // Costs can overturn the likeliest class: with shares 0.6 and 0.4, Cost(1, 2) = 5 and Cost(2,
    // 1) = 1, class 1 expects 2.0 and class 2 only 0.6, so 2 wins with confidence 0.4. Ties go to
    // the lower class number.
    double best_cost = 1e38;
    for (int i = 1; i <= class_count; ++i) {
      double expected = 0;  // float products summed in double
      for (int j = 1; j <= class_count; ++j) {
        if (j != i) expected += class_prob[j] * ctx.costs.Cost(i, j);
      }
      if (expected < best_cost) {
        best_cost = expected;
        best = i;
      }
    }
  }
  ctx.state.class_confidence = class_prob[best];
  return best;
}

int ClassifyByTree(const ClassifyContext& ctx, Case c, const TreeNode* tree) {
  EnsureClassProb(ctx);
  std::fill(ctx.state.class_prob.begin(), ctx.state.class_prob.end(), 0.0f);
  // Without a tree the shares stay zero, giving class 1 with confidence 0.
  if (tree != nullptr) WalkTree(ctx, c, tree, nullptr, 1.0f);
  return ChooseClass(ctx, 1, ctx.costs.present());
}

}  // namespace trevik
