// Small problems built in memory for the tree tests: classes, attributes and
// weighted cases, with the per-attribute unknown and N/A flags set as the
// case reader would set them for training data; and the state growing and
// classifying work on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/input_support.h"
#include "tree/classify.h"
#include "tree/construction_tables.h"
#include "tree/grow_context.h"
#include "tree/winnow_state.h"

namespace trevik::testing {

// What growing, pruning, winnowing and classifying a tree work on.
struct TreeState : InputState {
  ConstructionTables tables;
  ClassifyState classify;
  WinnowState winnow;

  GrowContext Grow(int case_count) {
    return {problem, tables, options, costs, progress, classify, case_count};
  }
  GrowContext Grow() { return Grow(problem.CaseCount); }
  ClassifyContext Classify() { return {problem, costs, classify}; }
};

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

// Sets up `problem` with the classes c1 .. and the attributes and cases.
void SetUpTreeProblem(Problem& problem, int class_count, const std::vector<TreeAttribute>& attributes,
                      const std::vector<TreeCase>& cases);
// A state (outside a construction job: no report) holding that problem.
template <typename State = TreeState>
std::unique_ptr<State> MakeTreeState(int class_count, const std::vector<TreeAttribute>& attributes,
                                     const std::vector<TreeCase>& cases) {
  auto state = std::make_unique<State>();
  SetUpTreeProblem(state->problem, class_count, attributes, cases);
  return state;
}
// Adds one more case (after SetUpTreeProblem) and updates the flags.
void AddTreeCase(Problem& problem, const TreeCase& tree_case);
inline void AddTreeCase(InputState& state, const TreeCase& tree_case) {
  AddTreeCase(state.problem, tree_case);
}

// A leaf with class weights class_weights[0 ..] for classes 1 ..; its class
// is the heaviest.
Tree LeafOf(std::vector<float> class_weights);
// Adds a case of `case_class` with `slots` and returns it.
Case OneCase(Problem& problem, std::vector<AttValue> slots, int case_class = 1);
inline Case OneCase(InputState& state, std::vector<AttValue> slots, int case_class = 1) {
  return OneCase(state.problem, std::move(slots), case_class);
}
// Costs predicted_real[p - 1][r - 1] of predicting class p for real class r.
void SetCosts(InputState& state, std::vector<std::vector<float>> predicted_real);

// Allocates the construction and classification tables with the state's
// options, sets the case weights from the TreeCase weights and the stage to
// tree construction.
void PrepareToGrow(TreeState& state);

// Depth of a tree (a leaf has depth 1), without recursion.
int TreeDepth(const TreeNode& tree);

}  // namespace trevik::testing
