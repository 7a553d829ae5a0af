// The rules of a tree walk at one node, for every walk of a case down a
// tree: the leaf that votes, and the branches a test node sends a case's
// weight to. The standard walk and interactive prediction's walk both take
// their steps here, so that they cannot come to differ.
#pragma once

#include "model/att_value.h"
#include "model/problem.h"
#include "model/value_set.h"
#include "tree/tree_node.h"

namespace trevik {

// A leaf whose training weight is below this reached no case.
inline constexpr double EmptyLeafWeight = 0.0001;
// Shares of a case below this are dropped at a soft threshold.
inline constexpr double SmallestShare = 0.01;

// Share (0 .. 1) of a case with value x that goes to branch 2 (the low side);
// computed in double, as its decimal constants make it.
double SoftLowShare(const TreeNode& node, float x);

// The node whose class weights a leaf's vote uses: a leaf no training case
// reached votes with its parent's; a root has no parent and votes with its
// own.
inline const TreeNode& VotingNode(const TreeNode& leaf, const TreeNode* parent) {
  return leaf.case_weight < EmptyLeafWeight && parent != nullptr ? *parent : leaf;
}

// The steps of a walk from test node `node`, in walk order: follow(branch,
// weight) for each branch the case's weight goes on to, vote(node, weight)
// where the node itself answers as a leaf.

// Every branch, with its share of the node's training weight; the node
// answers itself when it has no weight to share out.
template <typename Follow, typename Vote>
void SpreadOverBranches(const TreeNode& node, float weight, Follow&& follow, Vote&& vote) {
  if (node.case_weight <= 0) {
    vote(node, weight);
    return;
  }
  for (int i = 1; i <= node.forks && i < static_cast<int>(node.branches.size()); ++i) {
    const TreeNode* branch = node.branches[i].get();
    if (branch != nullptr) follow(*branch, weight * branch->case_weight / node.case_weight);
  }
}

// Branch i, or the node itself where the branch is missing (only a damaged
// classifier lacks one).
template <typename Follow, typename Vote>
void TakeBranch(const TreeNode& node, int i, float weight, Follow&& follow, Vote&& vote) {
  const TreeNode* branch = i < static_cast<int>(node.branches.size()) ? node.branches[i].get() : nullptr;
  if (branch != nullptr) {
    follow(*branch, weight);
  } else {
    vote(node, weight);
  }
}

// A case whose value of the tested attribute is `value`: an unknown value
// goes down every branch, N/A down branch 1, a value inside a soft zone down
// both sides.
template <typename Follow, typename Vote>
void StepFromTest(const Problem& problem, const TreeNode& node, AttValue value, float weight, Follow&& follow,
                  Vote&& vote) {
  switch (node.type) {
    case ValueTest: {
      const int v = value.discrete;
      if (v >= 1 && v <= node.forks) {
        TakeBranch(node, v, weight, follow, vote);
      } else {
        SpreadOverBranches(node, weight, follow, vote);  // unknown or out of range
      }
      return;
    }

    case ThresholdTest:
      if (IsUnknown(value)) {
        SpreadOverBranches(node, weight, follow, vote);
      } else if (node.att != problem.ClassAttribute && IsNotApplicable(value)) {
        TakeBranch(node, 1, weight, follow, vote);
      } else {
        const double p = SoftLowShare(node, value.continuous);
        const float low_weight = static_cast<float>(weight * p);
        if (low_weight >= SmallestShare) TakeBranch(node, 2, low_weight, follow, vote);
        const float high_weight = static_cast<float>(weight * (1 - p));
        if (high_weight >= SmallestShare) TakeBranch(node, 3, high_weight, follow, vote);
      }
      return;

    case SubsetTest: {
      const int v = value.discrete;
      if (v < 1 || v > problem.attributes[node.att].value_count) {
        SpreadOverBranches(node, weight, follow, vote);
        return;
      }
      for (int i = 1; i <= node.forks; ++i) {
        if (i < static_cast<int>(node.elts.size()) && InSet(node.elts[i], v)) {
          TakeBranch(node, i, weight, follow, vote);
          return;
        }
      }
      vote(node, weight);  // no branch takes the value
      return;
    }

    default:
      vote(node, weight);
      return;
  }
}

}  // namespace trevik
