#include "tree/continuous.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/tree_support.h"
#include "tree/grow.h"

namespace trevik {
namespace {

using testing::MakeTreeState;
using testing::NA;
using testing::TreeCase;
using testing::Unknown;
using testing::X;

double H(double p) { return p <= 0 || p >= 1 ? 0 : -p * std::log2(p) - (1 - p) * std::log2(1 - p); }

// Cases of one continuous attribute: `count` cases of each (value, class).
struct Group {
  AttValue value;
  int case_class;
  int count = 1;
};
std::unique_ptr<testing::TreeState> ContinuousJob(const std::vector<Group>& groups, float min_cases) {
  std::vector<TreeCase> cases;
  for (const Group& g : groups) {
    for (int i = 0; i < g.count; ++i) cases.push_back({g.case_class, {g.value}});
  }
  auto state = MakeTreeState(2, {{"x"}}, cases);
  state->options.MinCases = min_cases;
  testing::PrepareToGrow(*state);
  state->tables.att_gain[1] = -1;
  return state;
}

// Values 1 .. n; the first k of class 1, the rest of class 2.
std::vector<Group> LowBlock(int n, int k) {
  std::vector<Group> groups;
  for (int i = 1; i <= n; ++i) groups.push_back({X(static_cast<float>(i)), i <= k ? 1 : 2});
  return groups;
}

TEST(EvaluateContinuous, MinimumBranchWeight) {
  // A pure block at the low end can be cut off only when it weighs at least
  // the minimum branch weight: 0.1 x known / classes, at least MinCases,
  // at most 25 (even when MinCases is larger).
  struct Row {
    int n, k;
    float min_cases;
    bool test;
  };
  const Row rows[] = {
      {1000, 24, 2, false}, {1000, 25, 2, true},  // 50, capped at 25
      {100, 4, 2, false},   {100, 5, 2, true},    // 5
      {20, 1, 2, false},    {20, 2, 2, true},     // 1, raised to MinCases
      {1000, 25, 30, true},                       // the cap applies above MinCases
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << row.n << " cases, block " << row.k << ", MinCases " << row.min_cases);
    auto state = ContinuousJob(LowBlock(row.n, row.k), row.min_cases);
    EvaluateContinuous(state->Grow(), 1, 0, row.n - 1);
    EXPECT_EQ(state->tables.att_gain[1] > 0, row.test);
    if (row.test) {
      EXPECT_EQ(state->tables.att_cut[1], row.k + 0.5f);
    }
  }
}

TEST(EvaluateContinuous, ChosenCutAndPenalty) {
  const float gap_ratio = (10.1f - 0.0f) / (10.0f - 0.1f);
  struct Row {
    const char* what;
    std::vector<Group> groups;
    float cut;
    double gain;
  };
  const Row rows[] = {
      // 1 | 2 lies between two groups of class 1: only 2 | 3 is scored, but
      // both boundaries count in the penalty.
      {"one class on both sides is skipped", {{X(1), 1}, {X(2), 1}, {X(3), 2}}, 2.5f, H(1.0 / 3) - 1.0 / 3},
      // A wide gap: the value range over the gap is below the number of
      // boundaries (3), so it sets the penalty.
      {"penalty from the gap",
       {{X(0), 1}, {X(0.1f), 1}, {X(10), 2}, {X(10.1f), 2}},
       5.05f,
       1 - std::log2(gap_ratio) / 4},
      // 1 | 2 and 3 | 4 give the same information; the lower one is taken.
      {"equal cuts: the lower wins",
       {{X(1), 1, 5}, {X(2), 2, 5}, {X(3), 2, 5}, {X(4), 1, 5}},
       1.5f,
       1 - 15 * H(1.0 / 3) / 20 - std::log2(3.0) / 20},
      // Mixed groups: the upper boundary is scored too, and ties.
      {"equal cuts, both scored",
       {{X(1), 1, 4}, {X(1), 2, 1}, {X(2), 2, 5}, {X(3), 1, 4}, {X(3), 2, 1}},
       1.5f,
       H(8.0 / 15) - (5 * H(0.2) + 10 * H(0.4)) / 15 - 1.0 / 15},
      {"better upper cut",
       {{X(1), 1, 5}, {X(2), 2, 5}, {X(3), 2, 5}, {X(4), 1, 6}},
       3.5f,
       H(11.0 / 21) - 15 * H(1.0 / 3) / 21 - std::log2(3.0) / 21},
      // Unknown values scale the gain; N/A cases add their own information.
      {"half unknown", {{X(1), 1, 4}, {X(2), 2, 4}, {Unknown(), 1, 4}, {Unknown(), 2, 4}}, 1.5f, 0.5},
      {"N/A of one class", {{X(1), 1, 4}, {X(2), 2, 4}, {NA(), 1, 4}}, 1.5f, H(1.0 / 3)},
      {"N/A of both classes", {{X(1), 1, 4}, {X(2), 2, 4}, {NA(), 1, 2}, {NA(), 2, 2}}, 1.5f, 1 - 4.0 / 12},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = ContinuousJob(row.groups, 1);
    EvaluateContinuous(state->Grow(), 1, 0, state->problem.CaseCount - 1);
    EXPECT_FLOAT_EQ(state->tables.att_cut[1], row.cut);
    EXPECT_NEAR(state->tables.att_gain[1], row.gain, 1e-6);
  }
}

TEST(EvaluateContinuous, NoTest) {
  struct Row {
    const char* what;
    std::vector<Group> groups;
  };
  const Row rows[] = {
      {"usable weight below twice MinCases",
       {{X(1), 1}, {X(2), 2}, {X(3), 1}, {Unknown(), 1, 5}, {NA(), 2, 5}}},
      {"all known values equal", {{X(4), 1, 5}, {X(4), 2, 5}, {Unknown(), 1, 3}}},
      {"one class", {{X(1), 1, 5}, {X(2), 1, 5}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = ContinuousJob(row.groups, 2);
    EvaluateContinuous(state->Grow(), 1, 0, state->problem.CaseCount - 1);
    EXPECT_EQ(state->tables.att_gain[1], -1);
  }

  // Weightless cases and MinCases 0: every case may be a cut position, and
  // the last one has no successor to compare with.
  auto state = ContinuousJob({{X(1), 1}, {X(1), 2}, {X(2), 1}}, 0);
  for (Case c : state->problem.cases) CaseWeight(c) = 0;
  state->tables.all_weights_one = false;
  EvaluateContinuous(state->Grow(), 1, 0, state->problem.CaseCount - 1);
  EXPECT_EQ(state->tables.att_gain[1], -1);
}

TEST(EvaluateContinuous, ReordersOnlyItsRange) {
  // Unknown and N/A cases first, then ascending values; cases outside the
  // range stay where they are.
  auto state =
      ContinuousJob({{X(9), 1}, {X(5), 1}, {Unknown(), 2}, {X(1), 2}, {NA(), 1}, {X(3), 2}, {X(0), 1}}, 1);
  std::vector<Case>& cases = state->problem.cases;
  const Case outside_first = cases[0];
  const Case outside_last = cases[6];
  EvaluateContinuous(state->Grow(), 1, 1, 5);
  EXPECT_EQ(cases[0], outside_first);
  EXPECT_EQ(cases[6], outside_last);
  EXPECT_TRUE(IsUnknown(cases[1][1]));
  EXPECT_TRUE(IsNotApplicable(cases[2][1]));
  EXPECT_EQ(cases[3][1].continuous, 1);
  EXPECT_EQ(cases[4][1].continuous, 3);
  EXPECT_EQ(cases[5][1].continuous, 5);
}

TEST(SortByValue, AscendingByValueOrWeight) {
  const std::vector<std::vector<float>> inputs = {
      {3, 1, 2},          {5, 5, 5, 5},       {2, 1}, {1}, {9, -1, 4, 4, 0, 7, -1, 3, 8, 4, 2},
      {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1},
  };
  for (const std::vector<float>& input : inputs) {
    SCOPED_TRACE(::testing::PrintToString(input));
    for (int att : {1, -1}) {
      std::vector<TreeCase> cases;
      for (float v : input) cases.push_back({1, {X(att < 0 ? 0 : v)}, att < 0 ? v : 1});
      auto state = MakeTreeState(2, {{"x"}}, cases);
      SortByValue(state->Grow(), 0, state->problem.CaseCount - 1, att);
      std::vector<float> sorted;
      for (Case c : state->problem.cases) sorted.push_back(att < 0 ? CaseWeight(c) : c[1].continuous);
      std::vector<float> expect = input;
      std::sort(expect.begin(), expect.end());
      EXPECT_EQ(sorted, expect) << "att " << att;
    }
  }
}

Tree ThresholdNode(int att, float cut) {
  Tree node = NewLeaf({0, 0, 0}, 1, 0, 0);
  AddBranches(*node, 3);
  for (int i = 1; i <= 3; ++i) node->branches[i] = NewLeaf({0, 0, 0}, 1, 0, 0);
  node->type = ThresholdTest;
  node->att = att;
  node->cut = node->low = node->high = cut;
  return node;
}

TEST(SnapThresholds, LargestTrainingValueNotAbove) {
  // Attribute x holds 1, 2, 2.4, 3 (and "?" and N/A); y holds 10, 20.
  auto state = MakeTreeState(2, {{"x"}, {"y"}},
                             {{1, {X(2.4f), X(20)}},
                              {1, {NA(), X(10)}},
                              {2, {X(3), Unknown()}},
                              {2, {Unknown(), X(10)}},
                              {1, {X(1), X(20)}},
                              {2, {X(2), X(10)}}});
  Tree tree = ThresholdNode(1, 2.5f);
  tree->branches[2] = ThresholdNode(2, 15);
  tree->branches[2]->branches[2] = ThresholdNode(1, 2);
  tree->branches[3] = ThresholdNode(1, 2.9f);
  tree->branches[3]->branches[3] = ThresholdNode(2, 25);
  SnapThresholds(state->Grow(), *tree);
  struct Row {
    const TreeNode* node;
    float expect;
  };
  const Row rows[] = {
      {tree.get(), 2.4f},
      {tree->branches[2].get(), 10},
      {tree->branches[2]->branches[2].get(), 2},
      {tree->branches[3].get(), 2.4f},
      {tree->branches[3]->branches[3].get(), 20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expect);
    EXPECT_EQ(row.node->cut, row.expect);
    EXPECT_EQ(row.node->low, row.expect);
    EXPECT_EQ(row.node->high, row.expect);
  }
}

TEST(SnapThresholds, GrownCutMovesOntoTrainingValue) {
  auto state = ContinuousJob({{X(1), 1}, {X(2), 1}, {X(3), 2}}, 1);
  Tree tree;
  GrowTree(state->Grow(), 0, 2, 0, tree);
  ASSERT_EQ(tree->type, ThresholdTest);
  EXPECT_EQ(tree->cut, 2.5f);
  SnapThresholds(state->Grow(), *tree);
  EXPECT_EQ(tree->cut, 2);
}

}  // namespace
}  // namespace trevik
