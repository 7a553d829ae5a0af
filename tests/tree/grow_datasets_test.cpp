// Trees grown on real data sets: the node figures add up, the training
// cases are classified as the leaves they reach say, plain value tests do
// not repeat on a path, and growing is deterministic.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "support/test_support.h"
#include "support/tree_support.h"
#include "tree/classify.h"
#include "tree/grow.h"

namespace trevik {
namespace {

struct Dataset {
  const char* stem;
  bool subsets;
};

std::ostream& operator<<(std::ostream& out, const Dataset& set) {
  return out << set.stem << (set.subsets ? " with subsets" : "");
}

class GrowOnDataset : public ::testing::TestWithParam<Dataset> {};

std::unique_ptr<testing::TreeState> ReadDataset(const Dataset& set) {
  std::unique_ptr<testing::TreeState> state = testing::NewState<testing::TreeState>();
  const std::string stem = testing::DatasetFolder(set.stem) + "/" + set.stem;
  EXPECT_TRUE(testing::ReadNamesText(*state, testing::ReadFile(stem + ".names")));
  EXPECT_TRUE(testing::ReadCasesText(*state, testing::ReadFile(stem + ".data")));
  state->options.Subsets = set.subsets;
  AllocateTreeTables(state->problem, state->tables, state->options);
  state->progress.current_stage = 3;
  ResetCaseWeights(state->Grow());
  return state;
}

Tree GrowAll(testing::TreeState& state) {
  Tree tree;
  GrowTree(state.Grow(), 0, state.problem.CaseCount - 1, 0, tree);
  return tree;
}

// Writes the tree's shape and figures, one node a line.
void Describe(const TreeNode& node, int depth, std::ostringstream& out) {
  out << depth << " " << int{node.type} << " " << node.node_class << " " << node.case_weight << " "
      << node.error_weight << " " << node.att << " " << node.cut << "\n";
  for (int i = 1; i <= node.forks; ++i) Describe(*node.branches[i], depth + 1, out);
}

TEST_P(GrowOnDataset, FiguresAddUpAndPathsDoNotRepeatValueTests) {
  std::unique_ptr<testing::TreeState> state = ReadDataset(GetParam());
  const Problem& problem = state->problem;
  ASSERT_GT(problem.CaseCount, 0);
  Tree tree = GrowAll(*state);
  ASSERT_FALSE(tree->IsLeaf());

  std::vector<int> on_path(problem.AttributeCount + 1, 0);
  int leaves = 0;
  std::function<void(const TreeNode&)> check = [&](const TreeNode& node) {
    SCOPED_TRACE(::testing::Message() << "node of weight " << node.case_weight << " testing " << node.att);
    // An empty leaf keeps its parent's class weights with weight 0.
    if (node.IsLeaf() && node.case_weight == 0) {
      EXPECT_EQ(node.error_weight, 0);
      return;
    }
    double freq_sum = 0;
    for (int k = 1; k <= problem.ClassCount; ++k) freq_sum += node.freq[k];
    EXPECT_NEAR(freq_sum, node.case_weight, 1e-3 * (1 + node.case_weight));
    if (node.IsLeaf()) {
      ++leaves;
      EXPECT_NEAR(node.error_weight, node.case_weight - node.freq[node.node_class], 1e-3);
      return;
    }
    const Attribute& attribute = problem.attributes[node.att];
    const bool plain_value_test = node.type == ValueTest;
    if (plain_value_test) {
      EXPECT_EQ(on_path[node.att], 0) << attribute.name << " tested again";
    }
    EXPECT_NE(node.att, problem.ClassAttribute);
    EXPECT_EQ(node.type == ThresholdTest, attribute.IsContinuous());
    ++on_path[node.att];
    double branch_weight = 0;
    double branch_errors = 0;
    for (int i = 1; i <= node.forks; ++i) {
      ASSERT_NE(node.branches[i], nullptr);
      branch_weight += node.branches[i]->case_weight;
      branch_errors += node.branches[i]->error_weight;
      check(*node.branches[i]);
    }
    --on_path[node.att];
    // Unknown values go down every branch with a share of their weight;
    // a branch that would get less than 0.1 becomes an empty leaf.
    EXPECT_LE(branch_weight, node.case_weight + 1e-3 * node.case_weight);
    EXPECT_GE(branch_weight, node.case_weight - 1e-3 * node.case_weight - 0.1 * node.forks);
    EXPECT_NEAR(node.error_weight, branch_errors, 1e-3);
    EXPECT_LT(node.error_weight, 0.999 * (node.case_weight - node.freq[node.node_class]) + 1e-3);
  };
  check(*tree);
  EXPECT_GT(leaves, 1);
  for (int a = 1; a <= problem.AttributeCount; ++a) EXPECT_EQ(state->tables.tested_on_path[a], 0);

  // The case weights are back (up to float rounding of the shares).
  for (int i = 0; i < problem.CaseCount; ++i) EXPECT_NEAR(CaseWeight(problem.cases[i]), 1, 1e-5) << i;
}

TEST_P(GrowOnDataset, TrainingCasesGetTheirLeafsClass) {
  // A case with every tested value known reaches one leaf and gets its
  // class; the misclassified ones then add up to the tree's error weight
  // when no case is shared between branches.
  std::unique_ptr<testing::TreeState> state = ReadDataset(GetParam());
  const Problem& problem = state->problem;
  Tree tree = GrowAll(*state);
  int wrong = 0;
  bool all_known = true;
  for (int i = 0; i < problem.CaseCount; ++i) {
    const Case c = problem.cases[i];
    const TreeNode* node = tree.get();
    bool known = true;
    while (!node->IsLeaf() && known) {
      const AttValue value = c[node->att];
      if (IsUnknown(value)) {
        known = false;
      } else if (node->type == ThresholdTest) {
        node = node->branches[IsNotApplicable(value) ? 1 : value.continuous <= node->cut ? 2 : 3].get();
      } else if (node->type == ValueTest) {
        node = node->branches[value.discrete].get();
      } else {
        int branch = 1;
        while (!InSet(node->elts[branch], value.discrete)) ++branch;
        node = node->branches[branch].get();
      }
    }
    const int predicted = ClassifyByTree(state->Classify(), c, tree.get());
    if (!known) {
      all_known = false;
      continue;
    }
    ASSERT_GT(node->case_weight, 0);
    EXPECT_EQ(predicted, node->node_class) << "case " << i;
    wrong += predicted != CaseClass(c);
  }
  if (all_known) {
    EXPECT_FLOAT_EQ(static_cast<float>(wrong), tree->error_weight);
  }
}

TEST_P(GrowOnDataset, GrowingIsDeterministic) {
  std::ostringstream first, second;
  Describe(*GrowAll(*ReadDataset(GetParam())), 0, first);
  Describe(*GrowAll(*ReadDataset(GetParam())), 0, second);
  EXPECT_EQ(first.str(), second.str());
}

INSTANTIATE_TEST_SUITE_P(Datasets, GrowOnDataset,
                         ::testing::Values(Dataset{"iris", false}, Dataset{"housevotes", false},
                                           Dataset{"soybean", false}, Dataset{"soybean", true},
                                           Dataset{"breastcancer", false}, Dataset{"zoo", true},
                                           Dataset{"glass", false}),
                         [](const ::testing::TestParamInfo<Dataset>& info) {
                           return std::string(info.param.stem) + (info.param.subsets ? "_subsets" : "");
                         });

}  // namespace
}  // namespace trevik
