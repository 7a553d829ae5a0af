// Simplifying a grown tree: error estimates from an upper confidence limit,
// collapsing and raising subtrees, tidying value sets, grouping empty
// leaves; and the soft zones of threshold tests.
#pragma once

#include <vector>

#include "model/value_set.h"
#include "tree/tree_node.h"

namespace trevik {

struct ConstructionOptions;
struct ConstructionTables;
struct GrowContext;

// Flags of PruneAndEstimate.
inline constexpr int PruneChangeTree = 1;    // prune; otherwise only estimate
inline constexpr int PruneRegrowRaised = 2;  // regrow a raised test that held < 95% of the cases
inline constexpr int PruneShowProgress = 4;  // report leaves to Progress

// Sets prune_coeff (z squared) from PruneCF, then raises PruneCF to 0.000001
// if it is not above that.
void DerivePruneCoefficient(ConstructionOptions& options, ConstructionTables& tables);

// Errors to add to `e` observed errors among `N` cases to reach the upper
// confidence limit set by PruneCF.
float ExtraErrors(const GrowContext& ctx, float N, float e);

// The whole simplification of a (copied) grown tree over all training cases.
void SimplifyTree(const GrowContext& ctx, TreeNode& tree, bool first_trial);

// The estimated error weight of the subtree over cases first .. last; with
// PruneChangeTree in `flags` also prunes it.
float PruneAndEstimate(const GrowContext& ctx, TreeNode& node, int first, int last, int level, int flags);

// Turns cost-weighted class weights back into plain case counts.
void RemoveCostWeighting(const GrowContext& ctx, TreeNode& node);

// Restricts subset tests to the values that can reach them and merges leaf
// branches of one class. `reachable_values` [1 .. AttributeCount] holds a
// set for each attribute a subset test may test.
void TidySubsetTests(const GrowContext& ctx, TreeNode& node, std::vector<ValueSet>& reachable_values);

// Turns value tests of four or more branches whose empty leaves predict one
// class into subset tests in which those values share one branch.
void GroupEmptyLeaves(const GrowContext& ctx, TreeNode& node);

// Sets low, mid and high of every threshold test from the training cases.
void SetSoftBounds(const GrowContext& ctx, TreeNode& tree);

}  // namespace trevik
