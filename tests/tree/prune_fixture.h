// Small fixtures for the pruning, subset and winnowing tests: a state read
// from inline names and case text with its construction tables, and
// hand-made tree nodes.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/tree_support.h"
#include "tree/grow.h"

namespace trevik::testing {

// A state (report in memory) holding `names` and the training cases `data`,
// with its construction and classification tables allocated and unit case
// weights.
inline std::unique_ptr<TreeState> LoadTreeState(const std::string& names, const std::string& data,
                                                const ConstructionOptions& options = ConstructionOptions{}) {
  std::unique_ptr<TreeState> state = NewState<TreeState>(true);
  state->options = options;
  EXPECT_TRUE(ReadNamesText(*state, names));
  EXPECT_TRUE(ReadCasesText(*state, data));
  AllocateTreeTables(state->problem, state->tables, state->options);
  AllocateClassifyTables(state->classify, state->problem.ClassCount, state->options.Boost);
  ResetCaseWeights(state->Grow());
  return state;
}

// `count` copies of one case line.
inline std::string Repeat(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

// A leaf predicting `cls` with class weights `freq` ([0] first).
inline Tree Leaf(int cls, std::vector<float> freq) {
  float weight = 0;
  for (float f : freq) weight += f;
  const float errors = weight - freq[cls];
  return NewLeaf(freq, cls, weight, errors);
}

// A test node of `type` on `att` over `branches` (1 .. n in order); its
// class weights are the sum of the branches'.
inline Tree TestNode(NodeType type, int att, std::vector<Tree> branches, float cut = 0) {
  std::vector<float> freq(branches.front()->freq.size(), 0.0f);
  for (const Tree& b : branches) {
    for (size_t c = 0; c < freq.size(); ++c) freq[c] += b->freq[c];
  }
  int best = 1;
  for (size_t c = 1; c < freq.size(); ++c) {
    if (freq[c] > freq[best]) best = static_cast<int>(c);
  }
  Tree node = Leaf(best, freq);
  AddBranches(*node, static_cast<int>(branches.size()));
  node->type = type;
  node->att = att;
  node->cut = node->low = node->high = cut;
  for (size_t i = 0; i < branches.size(); ++i) node->branches[i + 1] = std::move(branches[i]);
  return node;
}

template <typename... Trees>
std::vector<Tree> Branches(Trees... trees) {
  std::vector<Tree> out;
  (out.push_back(std::move(trees)), ...);
  return out;
}

// A value set of `value_count` holding `values`.
inline ValueSet Set(int value_count, std::initializer_list<int> values) {
  ValueSet set = MakeValueSet(value_count);
  for (int v : values) SetBit(set, v);
  return set;
}

inline std::vector<int> Members(const ValueSet& set, int value_count) {
  std::vector<int> out;
  for (int v = 0; v <= value_count; ++v) {
    if (InSet(set, v)) out.push_back(v);
  }
  return out;
}

// Number of leaves of a tree.
inline int LeafCount(const TreeNode& node) {
  if (node.IsLeaf()) return 1;
  int count = 0;
  for (int v = 1; v <= node.forks; ++v) count += LeafCount(*node.branches[v]);
  return count;
}

}  // namespace trevik::testing
