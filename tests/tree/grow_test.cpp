#include "tree/grow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "model/progress.h"
#include "platform/large_stack.h"
#include "support/tree_support.h"
#include "tree/case_orders.h"
#include "tree/classify.h"
#include "tree/continuous.h"

namespace trevik {
namespace {

using testing::D;
using testing::MakeTreeState;
using testing::NA;
using testing::TreeAttribute;
using testing::TreeCase;
using testing::Unknown;
using testing::X;

// `count` cases of (class, slots, weight).
struct Group {
  int case_class;
  std::vector<AttValue> slots;
  int count = 1;
  float weight = 1;
};
std::unique_ptr<testing::TreeState> GrowJob(const std::vector<TreeAttribute>& attributes,
                                            const std::vector<Group>& groups, float min_cases = 2,
                                            int classes = 2) {
  std::vector<TreeCase> cases;
  for (const Group& g : groups) {
    for (int i = 0; i < g.count; ++i) cases.push_back({g.case_class, g.slots, g.weight});
  }
  auto state = MakeTreeState(classes, attributes, cases);
  state->options.MinCases = min_cases;
  testing::PrepareToGrow(*state);
  return state;
}

Tree Grow(testing::TreeState& state) {
  Tree tree;
  GrowTree(state.Grow(), 0, state.problem.CaseCount - 1, 0, tree);
  return tree;
}

TEST(ResetCaseWeights, WeightsAndThresholdWeights) {
  struct Row {
    int cases, classes;
    bool winnowed;
    int stage;
    float avg_gain_weight, count_penalty_weight;
  };
  const Row rows[] = {
      {600, 2, false, StageConstructingTree, 1, 0},  // r = 300: the average gain alone
      {1000, 2, false, StageConstructingTree, 1, 0},
      {1500, 2, false, StageConstructingTree, 0.5f, 0.45f},  // r = 750
      {1500, 2, true, StageConstructingTree, 0.5f, 0.25f},
      {2000, 2, false, StageConstructingTree, 0, 0.9f},  // r = 1000
      {2000, 2, true, StageConstructingTree, 0, 0.5f},
      {3000, 3, false, StageConstructingTree, 0, 0.9f},
      {2000, 2, false, StageWinnowing, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.cases << " cases, " << row.classes << " classes, winnowed "
                                      << row.winnowed << ", stage " << row.stage);
    std::vector<TreeCase> cases;
    for (int i = 0; i < row.cases; ++i) cases.push_back({1 + i % row.classes, {X(1)}, 0.25f});
    auto state = MakeTreeState(row.classes, {{"x"}}, cases);
    state->tables.attributes_winnowed = row.winnowed;
    state->progress.current_stage = row.stage;
    ResetCaseWeights(state->Grow());
    EXPECT_FLOAT_EQ(state->tables.avg_gain_weight, row.avg_gain_weight);
    EXPECT_FLOAT_EQ(state->tables.count_penalty_weight, row.count_penalty_weight);
    EXPECT_TRUE(state->tables.all_weights_one);
    EXPECT_EQ(CaseWeight(state->problem.cases[0]), 1);
  }
}

TEST(ResetCaseWeights, CostWeights) {
  auto state = MakeTreeState(2, {{"x"}}, {{1, {X(1)}}, {2, {X(2)}}});
  state->costs.matrix.assign(3, std::vector<float>(3, 1));
  state->costs.weight_factor = {0, 0.5f, 1.5f};
  ResetCaseWeights(state->Grow());
  EXPECT_FALSE(state->tables.all_weights_one);
  EXPECT_EQ(CaseWeight(state->problem.cases[0]), 0.5f);
  EXPECT_EQ(CaseWeight(state->problem.cases[1]), 1.5f);
  EXPECT_EQ(CostFreeWeightOf(state->Grow(), 0, 1), 2);
  EXPECT_EQ(CostFreeWeightOf(state->Grow(), 1, 0), 0);
}

TEST(GrowTree, WhenANodeStaysALeaf) {
  // Class 1 at a = v2, class 2 at a = v3 (two branches with cases).
  auto two_values = [](int class1, int class2, float weight) {
    return std::vector<Group>{{1, {D(2)}, class1, weight}, {2, {D(3)}, class2, weight}};
  };
  // Two cases at each of v2 .. v5: a test of four branches with cases.
  const std::vector<Group> four_values{{1, {D(2)}, 2}, {1, {D(3)}, 2}, {2, {D(4)}, 2}, {2, {D(5)}, 2}};
  struct Row {
    const char* what;
    std::vector<Group> groups;
    float leaf_ratio;
    bool leaf;
  };
  const Row rows[] = {
      {"best class at 99.9%", two_values(999, 1, 1), 0, true},
      {"best class below 99.9%", two_values(998, 2, 1), 0, false},
      {"weight 3.9 below twice MinCases", two_values(2, 2, 0.975f), 0, true},
      {"weight 4 may split", two_values(2, 2, 1), 0, false},
      {"leaf budget below 2", four_values, 0.125f, true},          // round(1) = 1
      {"leaf budget 2, four branches", four_values, 0.25f, true},  // 4 > 2 + 1
      {"leaf budget 3, four branches", four_values, 0.375f, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = GrowJob({{"a", 5}}, row.groups);
    state->tables.leaf_ratio = row.leaf_ratio;
    float weight = 0;
    for (const Group& g : row.groups) weight += g.count * g.weight;
    Tree tree = Grow(*state);
    EXPECT_EQ(tree->IsLeaf(), row.leaf);
    EXPECT_FLOAT_EQ(tree->case_weight, weight);
    EXPECT_EQ(tree->node_class, 1);
    if (!row.leaf) {
      EXPECT_EQ(tree->att, 1);
      EXPECT_EQ(tree->forks, 5);
      EXPECT_EQ(tree->error_weight, 0);
    }
  }
}

TEST(GrowTree, TestKeptOnlyIfItReducesErrors) {
  struct Row {
    const char* what;
    std::vector<Group> groups;
    bool leaf;
    float error_weight;
  };
  const Row rows[] = {
      // Both branches predict class 1: the subtrees err as much as the leaf.
      {"useless split dropped", {{1, {D(2)}, 6}, {2, {D(2)}, 2}, {1, {D(3)}, 4}}, true, 2},
      {"useful split kept", {{1, {D(2)}, 6}, {2, {D(2)}, 2}, {2, {D(3)}, 4}}, false, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = GrowJob({{"a", 3}}, row.groups);
    Tree tree = Grow(*state);
    EXPECT_EQ(tree->IsLeaf(), row.leaf);
    EXPECT_TRUE(tree->branches.empty() || !row.leaf);
    EXPECT_EQ(tree->error_weight, row.error_weight);
  }
}

TEST(GrowTree, TieKeyThenAttributeNumber) {
  // Attributes 1 and 2 split the cases identically (equal gain ratio).
  struct Row {
    const char* what;
    int values1, values2;
    int expect;
  };
  const Row rows[] = {
      {"fewer branches win", 5, 3, 2},
      {"equal keys: lower attribute", 3, 3, 1},
      {"equal keys above 3", 4, 4, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = GrowJob({{"a", row.values1}, {"b", row.values2}},
                         {{1, {D(2), D(2)}, 10}, {2, {D(3), D(3)}, 9}, {1, {D(3), D(3)}, 1}});
    Tree tree = Grow(*state);
    ASSERT_FALSE(tree->IsLeaf());
    EXPECT_EQ(tree->att, row.expect);
  }
}

TEST(GrowTree, GainThreshold) {
  // Attribute a (6 values) separates the classes over five values: gain 1,
  // low ratio. Attribute b (3 values) is nearly as good in two values:
  // gain about 0.76, ratio about 0.76. Both split every unit of `scale`
  // cases alike.
  struct Row {
    const char* what;
    int scale;
    float avg_gain_weight, count_penalty_weight;
    int expect;
  };
  const Row rows[] = {
      {"average gain keeps b out", 2, 1, 0, 1},
      {"count penalty alone lets b in", 2, 0, 0.9f, 2},
      // With 20 cases a has 6 >= 0.3 x 20 values and does not set the
      // average, which is then b's own gain.
      {"many-valued attribute not averaged", 1, 1, 0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int k = row.scale;
    auto state = GrowJob({{"a", 6}, {"b", 3}}, {{1, {D(2), D(2)}, 4 * k},
                                                {1, {D(3), D(2)}, 3 * k},
                                                {1, {D(4), D(2)}, 2 * k},
                                                {1, {D(4), D(3)}, 1 * k},
                                                {2, {D(5), D(3)}, 5 * k},
                                                {2, {D(6), D(3)}, 5 * k}});
    state->tables.avg_gain_weight = row.avg_gain_weight;
    state->tables.count_penalty_weight = row.count_penalty_weight;
    Tree tree = Grow(*state);
    ASSERT_FALSE(tree->IsLeaf());
    EXPECT_EQ(tree->att, row.expect);
  }
}

TEST(GrowTree, UnknownValuesShareTheirWeight) {
  // a = v2: 4 of class 1; a = v3: 4 of class 2; 2 unknown (one of each).
  auto state = GrowJob({{"a", 3}}, {{1, {D(2)}, 4}, {2, {D(3)}, 4}, {1, {Unknown()}}, {2, {Unknown()}}});
  Tree tree = Grow(*state);
  ASSERT_EQ(tree->type, ValueTest);
  const TreeNode& na = *tree->branches[1];
  const TreeNode& low = *tree->branches[2];
  const TreeNode& high = *tree->branches[3];
  // Each known branch gets half of each unknown case.
  EXPECT_FLOAT_EQ(low.case_weight, 5);
  EXPECT_FLOAT_EQ(low.freq[1], 4.5f);
  EXPECT_FLOAT_EQ(low.freq[2], 0.5f);
  EXPECT_FLOAT_EQ(high.case_weight, 5);
  EXPECT_FLOAT_EQ(high.freq[2], 4.5f);
  // The "N/A" branch got nothing: an empty leaf with the parent's weights.
  EXPECT_TRUE(na.IsLeaf());
  EXPECT_EQ(na.case_weight, 0);
  EXPECT_EQ(na.node_class, tree->node_class);
  EXPECT_EQ(na.freq, tree->freq);
  EXPECT_FLOAT_EQ(tree->error_weight, low.error_weight + high.error_weight);
  // The weights are whole again and the shortcut is back.
  for (Case c : state->problem.cases) EXPECT_EQ(CaseWeight(c), 1);
  EXPECT_TRUE(state->tables.all_weights_one);
  EXPECT_EQ(state->tables.tested_on_path[1], 0);
}

TEST(UnknownCases, FoundByAddressAsByTheirRecords) {
  // 300 unknown cases of 6,000 open the node, then lie anywhere, as growing
  // a branch leaves them. A node called large marks them in a bit filter; one
  // called small reads the records. Both must find the same cases in the
  // same order, also in a part of the range, and give the same weights.
  std::vector<TreeCase> rows;
  for (int i = 0; i < 6000; ++i) rows.push_back({1, {i < 300 ? Unknown() : X(static_cast<float>(i))}});
  auto state = MakeTreeState(2, {{"a", 0}}, rows);
  std::vector<Case>& cases = state->problem.cases;
  const UnknownCases by_address(state->problem, 1, 0, 300, 6000 * 1000);
  const UnknownCases by_record(state->problem, 1, 0, 300, 100);
  std::mt19937 random(7);
  std::shuffle(cases.begin(), cases.end(), random);
  const std::vector<Case> shuffled = cases;
  const double f = 0.3;
  struct Range {
    int first, end;
  };
  for (Range range : {Range{0, 5999}, Range{1000, 3999}, Range{5990, 5999}}) {
    SCOPED_TRACE(range.first);
    std::vector<std::vector<Case>> orders;
    std::vector<int> ends;
    std::vector<std::vector<float>> weights;
    for (const UnknownCases* unknown : {&by_address, &by_record}) {
      cases = shuffled;
      for (Case c : cases) CaseWeight(c) = IsUnknown(c[1]) ? static_cast<float>(f) : 1.0f;
      int end = range.end;
      unknown->Restore(cases, range.first, end, f);
      orders.push_back(cases);
      ends.push_back(end);
      weights.emplace_back();
      for (Case c : cases) weights.back().push_back(CaseWeight(c));
    }
    EXPECT_EQ(orders[0], orders[1]);
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_EQ(weights[0], weights[1]);
    // What was found is the unknown cases of the range, behind its others.
    const int found = range.end - ends[0];
    EXPECT_EQ(found, std::count_if(shuffled.begin() + range.first, shuffled.begin() + range.end + 1,
                                   [](Case c) { return IsUnknown(c[1]); }));
    for (int i = range.first; i <= range.end; ++i) EXPECT_EQ(IsUnknown(orders[0][i][1]), i > ends[0]) << i;
  }
}

TEST(GroupByOutcome, MovesMatchingCasesToTheFront) {
  struct Row {
    const char* what;
    NodeType type;
    int v;
    std::vector<AttValue> values;
    std::vector<int> moved;  // original positions, in their new order
  };
  const Row rows[] = {
      {"value test", ValueTest, 3, {D(2), D(3), D(1), D(3), Unknown()}, {1, 3}},
      {"unknown", ValueTest, 0, {D(2), Unknown(), D(3), Unknown()}, {1, 3}},
      {"value test N/A", ValueTest, 1, {D(2), D(1), D(3)}, {1}},
      {"threshold N/A", ThresholdTest, 1, {X(1), NA(), X(9), NA()}, {1, 3}},
      {"threshold low", ThresholdTest, 2, {X(6), X(5), X(9), X(1)}, {1, 3}},
      {"threshold high", ThresholdTest, 3, {X(6), X(5), X(9), X(1)}, {0, 2}},
      {"subset", SubsetTest, 2, {D(2), D(4), D(3), D(1), D(4)}, {1, 4}},
      {"subset, value beyond the set", SubsetTest, 2, {D(40), D(4)}, {1}},
      {"none", ThresholdTest, 3, {X(1), X(2)}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<TreeCase> cases;
    for (AttValue value : row.values) cases.push_back({1, {value}});
    const bool discrete = row.type != ThresholdTest;
    auto state = MakeTreeState(2, {{"a", discrete ? 4 : 0}}, cases);
    const std::vector<Case> before = state->problem.cases;
    TreeNode node;
    node.type = row.type;
    node.att = 1;
    node.cut = 5;
    AddBranches(node, 3);
    node.elts.assign(4, MakeValueSet(4));
    SetBit(node.elts[2], 4);
    const int last = GroupByOutcome(state->Grow(), row.v, 0, state->problem.CaseCount - 1, node);
    ASSERT_EQ(last, static_cast<int>(row.moved.size()) - 1);
    for (size_t i = 0; i < row.moved.size(); ++i)
      EXPECT_EQ(state->problem.cases[i], before[row.moved[i]]) << i;
  }

  // Without any unknown or N/A training value there is nothing to group.
  auto state = MakeTreeState(2, {{"a", 4}}, {{1, {D(2)}}, {1, {D(3)}}});
  TreeNode node;
  node.type = ValueTest;
  node.att = 1;
  EXPECT_EQ(GroupByOutcome(state->Grow(), 0, 0, 1, node), -1);
  EXPECT_EQ(GroupByOutcome(state->Grow(), 1, 0, 1, node), -1);
}

TEST(MakeDiscreteTest, OrderedAttributeGetsThreeGroups) {
  for (float att_cut : {3.0f, 2.9999f}) {
    SCOPED_TRACE(att_cut);
    auto state = GrowJob({{"a", 5, true}}, {{1, {D(2)}}});
    state->tables.att_cut[1] = att_cut;
    TreeNode node;
    MakeDiscreteTest(state->Grow(), node, 1);
    EXPECT_EQ(node.type, SubsetTest);
    EXPECT_EQ(node.forks, 3);
    EXPECT_EQ(node.cut, 3);
    const std::vector<int> branch_of{0, 1, 2, 2, 3, 3};  // value -> branch
    for (int v = 1; v <= 5; ++v) {
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(InSet(node.elts[i], v), branch_of[v] == i) << v << " " << i;
    }
  }
}

TEST(GrowTree, OrderedAttributeSplitsThreeWays) {
  auto state = GrowJob({{"a", 5, true}}, {{1, {D(2)}, 4}, {1, {D(3)}, 4}, {2, {D(4)}, 4}, {2, {D(5)}, 4}});
  Tree tree = Grow(*state);
  ASSERT_EQ(tree->type, SubsetTest);
  EXPECT_EQ(tree->cut, 3);
  EXPECT_FLOAT_EQ(tree->branches[2]->case_weight, 8);
  EXPECT_FLOAT_EQ(tree->branches[3]->case_weight, 8);
  EXPECT_EQ(tree->branches[2]->node_class, 1);
  EXPECT_EQ(tree->branches[3]->node_class, 2);
}

// Runs of 25 cases alternate between the classes: each test cuts one run
// off the end, so the tree is as deep as the data is long.
TEST(GrowTree, DeepTree) {
  const int n = 20000;
  std::vector<TreeCase> cases;
  for (int i = 0; i < n; ++i) cases.push_back({1 + (i / 25) % 2, {X(static_cast<float>(i))}});
  auto state = MakeTreeState(2, {{"x"}}, cases);
  state->options.MinCases = 1;
  testing::PrepareToGrow(*state);
  const std::vector<Case> by_value = state->problem.cases;

  int depth = 0;
  int wrong = 0;
  RunWithLargeStack(
      [&] {
        Tree tree = Grow(*state);
        SnapThresholds(state->Grow(), *tree);
        Tree copy = CopyTree(*tree);
        depth = testing::TreeDepth(*copy);
        for (Case c : by_value) wrong += ClassifyByTree(state->Classify(), c, copy.get()) != CaseClass(c);
      },
      size_t{512} << 20);
  EXPECT_GT(depth, n / 50);
  EXPECT_EQ(wrong, 0);
}

// Orders found for part of the cases (as when pruning regrows a raised
// branch) reach only as far as those cases' numbers; a later change of
// weights over more cases updates what they hold and writes nowhere else.
TEST(OrdersDivision, WeightsOfCasesBeyondTheOrdersTablesAreLeftToTheNextFinding) {
  std::vector<TreeCase> cases;
  for (int i = 0; i < 8; ++i) cases.push_back({1 + i % 2, {X(static_cast<float>(i % 3))}, 1.0f});
  std::unique_ptr<testing::TreeState> job = MakeTreeState(2, {{"x"}}, cases);
  testing::PrepareToGrow(*job);
  const GrowContext ctx = job->Grow();
  ASSERT_TRUE(HoldCaseOrders(ctx, 0, 3));
  const CaseOrders& orders = job->tables.orders;
  ASSERT_LT(orders.info.size(), 8u);
  const size_t numbers = orders.info.size();
  const TreeNode node;
  OrdersDivision division(ctx, node, false, 0, 0, 0, 7);
  for (int i = 0; i < 8; ++i) CaseWeight(job->problem.cases[i]) = 0.5f * static_cast<float>(i + 1);
  division.WeightsChanged(0, 7);
  EXPECT_EQ(orders.info.size(), numbers);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(orders.info[i].weight, 0.5f * static_cast<float>(i + 1)) << i;
}

}  // namespace
}  // namespace trevik
