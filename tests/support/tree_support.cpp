#include "support/tree_support.h"

#include <algorithm>
#include <utility>

#include "model/progress.h"
#include "tree/grow.h"

namespace trevik::testing {

std::unique_ptr<JobState> MakeTreeJob(int class_count, const std::vector<TreeAttribute>& attributes,
                                      const std::vector<TreeCase>& cases) {
  auto job = std::make_unique<JobState>();
  Problem& problem = job->problem;
  problem.ClassCount = class_count;
  for (int k = 1; k <= class_count; ++k) problem.class_list.push_back("c" + std::to_string(k));
  problem.AttributeCount = static_cast<int>(attributes.size());
  for (const TreeAttribute& spec : attributes) {
    Attribute attribute;
    attribute.name = spec.name;
    attribute.value_count = spec.value_count;
    if (spec.ordered) attribute.status = StatusOrdered;
    attribute.value_names.push_back("");
    if (spec.value_count > 0) attribute.value_names.push_back("N/A");
    for (int v = 2; v <= spec.value_count; ++v) attribute.value_names.push_back("v" + std::to_string(v));
    problem.max_value_count = std::max(problem.max_value_count, spec.value_count);
    problem.attributes.push_back(std::move(attribute));
  }
  problem.store.SetSlotsPerCase(problem.AttributeCount);
  for (const TreeCase& tree_case : cases) AddTreeCase(*job, tree_case);
  return job;
}

void AddTreeCase(JobState& job, const TreeCase& tree_case) {
  Problem& problem = job.problem;
  Case c = problem.store.NewCaseRecord();
  CaseClass(c) = tree_case.case_class;
  CaseWeight(c) = tree_case.weight;
  for (int a = 1; a <= problem.AttributeCount; ++a) {
    const AttValue value =
        a <= static_cast<int>(tree_case.slots.size()) ? tree_case.slots[a - 1] : UnknownValue();
    c[a] = value;
    if (IsUnknown(value)) problem.attributes[a].has_unknown = true;
    if (IsNotApplicable(value)) problem.attributes[a].has_not_applicable = true;
  }
  problem.cases.push_back(c);
  problem.CaseCount = static_cast<int>(problem.cases.size());
}

void PrepareToGrow(JobState& job) {
  AllocateTreeTables(job);
  bool all_one = true;
  for (int i = 0; i < job.problem.CaseCount; ++i) all_one = all_one && CaseWeight(job.problem.cases[i]) == 1;
  job.tables.all_weights_one = all_one;
  job.tables.avg_gain_weight = 1;
  job.tables.count_penalty_weight = 0;
  job.progress.current_stage = StageConstructingTree;
}

int TreeDepth(const TreeNode& tree) {
  int deepest = 0;
  std::vector<std::pair<const TreeNode*, int>> pending{{&tree, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    for (const Tree& branch : node->branches) {
      if (branch) pending.push_back({branch.get(), depth + 1});
    }
  }
  return deepest;
}

}  // namespace trevik::testing
