// Small problems built in memory for the tree tests: classes, attributes and
// weighted cases, with the per-attribute unknown and N/A flags set as the
// case reader would set them for training data.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "run/job_state.h"

namespace trevik::testing {

struct TreeAttribute {
  std::string name;
  int value_count = 0;  // 0: continuous; otherwise "N/A" (1) and values 2 .. value_count
  bool ordered = false;
};

struct TreeCase {
  int case_class;
  std::vector<AttValue> slots;  // one per attribute, in attribute order
  float weight = 1;
};

// Slots: discrete value number v, continuous x, unknown, not applicable.
inline AttValue D(int v) { return DiscreteAttValue(v); }
inline AttValue X(float x) { return ContinuousAttValue(x); }
inline AttValue Unknown() { return UnknownValue(); }
inline AttValue NA() { return NotApplicableValue(); }

// A job (outside a construction job: no report) holding the problem.
std::unique_ptr<JobState> MakeTreeJob(int class_count, const std::vector<TreeAttribute>& attributes,
                                      const std::vector<TreeCase>& cases);
// Adds one more case (after MakeTreeJob) and updates the flags.
void AddTreeCase(JobState& job, const TreeCase& tree_case);

// Allocates the construction tables with the job's options, sets the case
// weights from the TreeCase weights and the stage to tree construction.
void PrepareToGrow(JobState& job);

// Depth of a tree (a leaf has depth 1), without recursion.
int TreeDepth(const TreeNode& tree);

}  // namespace trevik::testing
