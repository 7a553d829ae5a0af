// Tests on groups of values of a discrete attribute: the scoring that
// gathers the values seen at a node into branches, and the subset test node
// made from the chosen grouping.
#pragma once

#include "tree/tree_node.h"

namespace trevik {

struct ConstructionTables;
struct GrowContext;
struct Problem;

// Sizes the subset tables for the problem's attributes and fills the table
// of partition counts. Part of the table allocation when Subsets is on.
void AllocateSubsetTables(const Problem& problem, ConstructionTables& tables);
void FreeSubsetTables(ConstructionTables& tables);

// Scores attribute `att` over cases first .. last of weight W. On success
// sets att_gain, att_split_info, and the attribute's value_groups and
// group_count; otherwise leaves them (att_gain stays at its preset -1).
void EvaluateSubsets(const GrowContext& ctx, int att, int first, int last, float W);

// Turns `node` into a subset test on `att` with the grouping of its last
// scoring, one branch per group.
void MakeSubsetTest(const GrowContext& ctx, TreeNode& node, int att);

// The steps of the grouping search on groups 1 .. group_total.
// True when each class's share differs by at most 0.001 between groups i, j.
bool SameClassMix(const GrowContext& ctx, int i, int j);
// Adds group j into group i and empties group j's weight.
void JoinGroups(const GrowContext& ctx, int i, int j);
// Copies group j into slot i.
void MoveGroup(const GrowContext& ctx, int i, int j);
// Scores the union of groups i and j (either order) for a node of weight W.
void ScorePair(const GrowContext& ctx, int i, int j, float W);
// Joins j into i (i < j), closes the gap left by j and rescores i's pairs.
void MergeBestPair(const GrowContext& ctx, int i, int j, float W);

}  // namespace trevik
