#include "support/tree_support.h"

#include <algorithm>
#include <utility>

#include "model/progress.h"
#include "tree/grow.h"

namespace trevik::testing {

void SetUpTreeProblem(Problem& problem, int class_count, const std::vector<TreeAttribute>& attributes,
                      const std::vector<TreeCase>& cases) {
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
  for (const TreeCase& tree_case : cases) AddTreeCase(problem, tree_case);
}

void AddTreeCase(Problem& problem, const TreeCase& tree_case) {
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
  CaseNumber(c) = static_cast<int32_t>(problem.cases.size() - 1);
  problem.CaseCount = static_cast<int>(problem.cases.size());
}

Tree LeafOf(std::vector<float> class_weights) {
  std::vector<float> freq{0};
  freq.insert(freq.end(), class_weights.begin(), class_weights.end());
  float total = 0;
  int best = 1;
  for (size_t k = 1; k < freq.size(); ++k) {
    total += freq[k];
    if (freq[k] > freq[best]) best = static_cast<int>(k);
  }
  return NewLeaf(freq, best, total, total - freq[best]);
}

Case OneCase(Problem& problem, std::vector<AttValue> slots, int case_class) {
  AddTreeCase(problem, {case_class, std::move(slots)});
  return problem.cases.back();
}

void SetCosts(InputState& state, std::vector<std::vector<float>> predicted_real) {
  const size_t n = predicted_real.size() + 1;
  state.costs.matrix.assign(n, std::vector<float>(n, 0));
  for (size_t p = 1; p < n; ++p) {
    for (size_t r = 1; r < n; ++r) state.costs.matrix[p][r] = predicted_real[p - 1][r - 1];
  }
  state.costs.weight_factor.assign(n, 1);
}

void PrepareToGrow(TreeState& state) {
  AllocateTreeTables(state.problem, state.tables, state.options);
  AllocateClassifyTables(state.classify, state.problem.ClassCount, state.options.Boost);
  bool all_one = true;
  for (int i = 0; i < state.problem.CaseCount; ++i)
    all_one = all_one && CaseWeight(state.problem.cases[i]) == 1;
  state.tables.all_weights_one = all_one;
  state.tables.avg_gain_weight = 1;
  state.tables.count_penalty_weight = 0;
  state.progress.current_stage = StageConstructingTree;
}

int TreeDepth(const TreeNode& tree) {
  int deepest = 0;
  // The stack pairs a node with its depth, starting at 1 for the root. Null branch slots are
  // skipped, and the visiting order cannot change the maximum.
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
