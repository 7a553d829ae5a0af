// Winnowing: switching off, before any classifier is built, the attributes
// whose removal lowers the errors of trees grown on half of the training
// cases when measured on the other half, and those no such tree uses.
#pragma once

#include <vector>

#include "model/report.h"
#include "tree/tree_node.h"
#include "tree/winnow_state.h"

namespace trevik {

struct ClassifyContext;
struct GrowContext;
struct Problem;

// The whole procedure over the training cases of `ctx`, in `winnow`; writes
// the winnowed attributes into `report` and leaves them with StatusExcluded
// set.
void WinnowAttributes(const GrowContext& ctx, WinnowState& winnow, Report& report);

// Reorders cases 0 .. count - 1 so that, per class, every second case met
// goes to the back: both halves then hold about half of each class.
void SplitCasesByClass(Problem& problem, int count);

// Errors (or, with costs, the cost of the errors) of `tree` over cases
// first .. last.
float HoldOutErrors(const ClassifyContext& ctx, const TreeNode& tree, int first, int last);

// Raises largest_weight[att] to the case weight of every node testing att,
// and points each test's switched-off branch at its heaviest branch.
void RecordUsage(TreeNode& node, std::vector<float>& largest_weight);

// Frees winnowing's working state and trial tree; safe at any point and
// when winnowing never ran.
void ReleaseWinnowState(WinnowState& winnow);

}  // namespace trevik
