// Winnowing: switching off, before any classifier is built, the attributes
// whose removal lowers the errors of trees grown on half of the training
// cases when measured on the other half, and those no such tree uses.
#pragma once

#include <vector>

#include "tree/tree_node.h"

namespace trevik {

struct JobState;
struct Problem;

// The whole procedure; writes the winnowed attributes into the report and
// leaves them with StatusExcluded set.
void WinnowAttributes(JobState& job);

// Reorders cases 0 .. CaseCount - 1 so that, per class, every second case
// met goes to the back: both halves then hold about half of each class.
void SplitCasesByClass(Problem& problem);

// Errors (or, with costs, the cost of the errors) of `tree` over cases
// first .. last.
float HoldOutErrors(JobState& job, const TreeNode& tree, int first, int last);

// Raises largest_weight[att] to the case weight of every node testing att,
// and points each test's switched-off branch at its heaviest branch.
void RecordUsage(TreeNode& node, std::vector<float>& largest_weight);

// Frees winnowing's working state and trial tree and puts back the case
// count it saved; safe at any point and when winnowing never ran.
void ReleaseWinnowState(JobState& job);

}  // namespace trevik
