/*
 * Checks how the values of a discrete attribute are gathered into the branches of a subset test,
 * from the single steps up to the finished tree node. The early tests write class weights straight
 * into the group tables with SetGroups, then score, compare or join groups and read the same
 * shared tables back. The later ones load cases as text and let ChosenGroups run EvaluateSubsets,
 * which leaves its gain and groups in the tables for attribute 1. MakeSubsetTest then builds a
 * node from those stored groups, so it has to come after an evaluation.
 */
#include "tree/subsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/test_support.h"
#include "tree/info.h"
#include "tree/prune_fixture.h"

namespace trevik {
namespace {

using testing::LoadTreeState;
using testing::Members;
using testing::Repeat;

const char* const NamesFile = "p, q, r.\nd: d2, d3, d4, d5, d6.\n";  // d: values 2 .. 6 after N/A

// Subset grouping is an option, so each state here is loaded with it switched on before any of the
// group tables are used.
ConstructionOptions WithSubsets() {
  ConstructionOptions options;
  options.Subsets = true;
  return options;
}

// Puts class weights and values into group rows 1 .. n.
void SetGroups(testing::TreeState& state, const std::vector<std::vector<float>>& groups) {
  // Row k + 1 gets the single value k + 2, because value 1 is N/A: group 1 holds value 2, group 2
  // holds value 3. Only the tally, the weights, the value sets and group_total are set;
  // sizable_groups, the pair scores and the entropies keep what they had, so a test that needs
  // them must fill them itself.
  ConstructionTables& t = state.tables;
  for (size_t k = 0; k < groups.size(); ++k) {
    const int row = static_cast<int>(k) + 1;
    float total = 0;
    for (int c = 1; c <= state.problem.ClassCount; ++c) {
      // The tables count classes from 1 and the given vectors from 0, so every vector needs at
      // least ClassCount entries.
      t.tally[row][c] = groups[k][c - 1];
      total += groups[k][c - 1];
    }
    // Keeps the invariant that a group's weight is the sum of its tally row.
    t.outcome_weight[row] = total;
    t.subsets.group_values[row] = testing::Set(state.problem.max_value_count, {row + 1});
  }
  t.subsets.group_total = static_cast<int>(groups.size());
}

TEST(AllocateSubsetTables, CountsPartitions) {
  auto state = LoadTreeState(NamesFile, "d2,p\n", WithSubsets());
  const auto& count = state->tables.subsets.partition_count;
  // Five named values and N/A make six, and index 0 takes a slot too, so there are seven rows.
  ASSERT_EQ(static_cast<int>(count.size()), state->problem.max_value_count + 1);
  EXPECT_EQ(count[4][2], 7);  // {ab|cd, ac|bd, ad|bc, a|bcd, b|acd, c|abd, d|abc}
  EXPECT_EQ(count[5][3], 25);
  EXPECT_EQ(count[6][6], 1);
  double bell = 0;
  // The terms are 1, 31, 90, 65, 15 and 1.
  for (int k = 1; k <= 6; ++k) bell += count[6][k];
  EXPECT_EQ(bell, 203);  // all partitions of six values

  // With a very large value count the counts overflow and stay infinite.
  std::string names = "p, q.\nd: ";
  // v2 to v400 are 399 names; with N/A the attribute has 400 values, which makes row 400 the last
  // one.
  for (int v = 2; v <= 400; ++v) names += "v" + std::to_string(v) + (v < 400 ? ", " : ".\n");
  auto wide = LoadTreeState(names, "v2,p\n", WithSubsets());
  EXPECT_TRUE(std::isinf(wide->tables.subsets.partition_count[400][200]));
  // One group can be formed in only one way, so this entry must stay exact although others in its
  // row overflow.
  EXPECT_EQ(wide->tables.subsets.partition_count[400][1], 1);
}

TEST(SameClassMix, SharesWithinOneThousandth) {
  struct Row {
    std::vector<float> a, b;
    bool same;
  };
  // Shares are compared, not weights: 1, 1, 2 and 2, 2, 4 both give .25, .25, .5. In the fourth
  // row 1.01 / 2.01 is about .5025, which is .0025 away from .5 and so too far.
  const Row rows[] = {
      {{4, 0, 0}, {6, 0, 0}, true},      {{1, 1, 2}, {2, 2, 4}, true},
      {{1, 1, 0}, {1.004f, 1, 0}, true},  // shares .5 and .50100
      {{1, 1, 0}, {1.01f, 1, 0}, false}, {{1, 0, 1}, {1, 1, 0}, false},
  };
  auto state = LoadTreeState(NamesFile, "d2,p\n", WithSubsets());
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << row.a[0] << "," << row.a[1] << " vs " << row.b[0] << "," << row.b[1]);
    SetGroups(*state, {row.a, row.b});
    EXPECT_EQ(SameClassMix(state->Grow(), 1, 2), row.same);
  }
}

TEST(JoinGroups, KeepsTheSizableCountAndUnitesValues) {
  struct Row {
    float wi, wj;
    int sizable_change;
  };
  // The rows fit a limit of 2: 1 + 1.5 = 2.5 crosses it and adds a sizable group, while 1 + 0.5 =
  // 1.5 does not. In the last row both weights already count as sizable before the join, so one is
  // lost.
  const Row rows[] = {
      {3, 3, -1},                // two sizable groups become one
      {1, 1.5f, 1},              // two small ones make a sizable one
      {1, 0.5f, 0},              // still small
      {3, 1, 0},                 // still one sizable group
      {1.99995f, 1.99995f, -1},  // sizable within 0.0001 of MinCases
  };
  auto state = LoadTreeState(NamesFile, "d2,p\n", WithSubsets());
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.wi << " + " << row.wj);
    SetGroups(*state, {{row.wi, 0, 0}, {0, row.wj, 0}});
    SubsetTables& s = state->tables.subsets;
    // Five is more than the two groups present, so the check passes only if JoinGroups adjusts the
    // running count instead of counting afresh.
    s.sizable_groups = 5;
    JoinGroups(state->Grow(), 1, 2);
    EXPECT_EQ(s.sizable_groups, 5 + row.sizable_change);
    EXPECT_FLOAT_EQ(state->tables.outcome_weight[1], row.wi + row.wj);
    EXPECT_EQ(state->tables.outcome_weight[2], 0);
    // Row 1 had no weight in class 2, so whatever is there now came from group 2.
    EXPECT_EQ(state->tables.tally[1][2], row.wj);
    EXPECT_EQ(Members(s.group_values[1], 6), (std::vector<int>{2, 3}));
  }
}

TEST(MergeBestPair, LeavesEveryPairScoredAsIfAnew) {
  auto state = LoadTreeState(NamesFile, "d2,p\n", WithSubsets());
  SetGroups(*state, {{5, 1, 0}, {1, 4, 1}, {2, 2, 2}, {0, 1, 6}, {3, 0, 1}});
  // The groups weigh 6, 6, 6, 7 and 4, which is 29, so W is more than their sum. The same W must
  // be used before and after the merge, or the scores could not be compared.
  const float W = 37;
  SubsetTables& s = state->tables.subsets;
  // Pairs are scored with the lower index first, and all of them before the merge, so that the
  // tables are complete for five groups.
  for (int i = 1; i <= 5; ++i) {
    for (int j = i + 1; j <= 5; ++j) ScorePair(state->Grow(), i, j, W);
  }
  MergeBestPair(state->Grow(), 2, 4, W);
  ASSERT_EQ(s.group_total, 4);
  // Groups 2 and 4 held values 3 and 5. The joined group stays in the lower slot, and the last
  // group moves into the freed one to keep the numbering without gaps.
  EXPECT_EQ(Members(s.group_values[2], 6), (std::vector<int>{3, 5}));
  EXPECT_EQ(Members(s.group_values[4], 6), (std::vector<int>{6}));  // the old group 5
  EXPECT_FLOAT_EQ(s.group_entropy[2], WeightedEntropy(state->tables.tally[2], 1, 3));

  // This has to be a copy: ScorePair writes its new results into s, and through a reference each
  // score would be compared with itself.
  SubsetTables kept = s;
  for (int i = 1; i <= 4; ++i) {
    for (int j = i + 1; j <= 4; ++j) {
      ScorePair(state->Grow(), i, j, W);
      SCOPED_TRACE(::testing::Message() << "pair " << i << "," << j);
      EXPECT_FLOAT_EQ(kept.pair_info[i][j], s.pair_info[i][j]);
      EXPECT_FLOAT_EQ(kept.pair_entropy[i][j], s.pair_entropy[i][j]);
    }
  }
}

// Scores `d` over every case of `data`; the groups of the chosen test.
std::vector<std::vector<int>> ChosenGroups(testing::TreeState& state) {
  ConstructionTables& t = state.tables;
  // A negative gain stands for no test found. It is set first because EvaluateSubsets leaves the
  // entry alone when it rejects the attribute.
  t.att_gain[1] = -1;
  EvaluateSubsets(state.Grow(), 1, 0, state.problem.CaseCount - 1,
                  static_cast<float>(state.problem.CaseCount));
  std::vector<std::vector<int>> groups;
  // Returns before group_count is read, since without a chosen test it does not describe this
  // evaluation.
  if (t.att_gain[1] < 0) return groups;
  for (int k = 1; k <= t.subsets.group_count[1]; ++k)
    groups.push_back(Members(t.subsets.value_groups[1][k], 6));
  return groups;
}

bool Together(const std::vector<std::vector<int>>& groups, int v, int w) {
  for (const std::vector<int>& g : groups) {
    bool has_v = std::find(g.begin(), g.end(), v) != g.end();
    bool has_w = std::find(g.begin(), g.end(), w) != g.end();
    // The first group holding either value settles the answer, as groups do not overlap. Values
    // found in no group count as not together.
    if (has_v || has_w) return has_v && has_w;
  }
  return false;
}

TEST(EvaluateSubsets, GroupsValuesIntoBranches) {
  struct Row {
    const char* what;
    std::string data;
    std::vector<std::pair<int, int>> together, apart;
    std::vector<int> last_branch;  // values of the last branch; empty: not checked
  };
  const std::vector<Row> rows = {
      {"identical mixes share a branch",
       Repeat("d2,p", 4) + Repeat("d3,p", 6) + Repeat("d4,q", 5) + Repeat("d5,r", 4) + Repeat("d6,q", 1) +
           Repeat("d6,r", 3),
       {{2, 3}},
       {{2, 4}},
       {}},
      {"values unseen at the node come last",
       Repeat("d2,p", 5) + Repeat("d3,q", 5) + Repeat("d4,r", 5),
       {},
       {{2, 3}, {3, 4}},
       {5, 6}},
      {"N/A keeps a group of its own",
       Repeat("N/A,p", 3) + Repeat("d2,p", 5) + Repeat("d3,q", 5) + Repeat("d4,p", 4) + Repeat("d5,r", 4) +
           "d6,q\n",
       {{2, 4}},
       {{1, 2}, {1, 4}},
       {}},
      {"the two sizable groups stay apart",
       Repeat("d2,p", 10) + "d2,q\n" + Repeat("d3,p", 9) + Repeat("d3,q", 2) + "d4,r\n",
       {},
       {{2, 3}},
       {5, 6}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = LoadTreeState(NamesFile, row.data, WithSubsets());
    std::vector<std::vector<int>> groups = ChosenGroups(*state);
    // Stops the test here on failure, because groups.back() below needs at least one group.
    ASSERT_FALSE(groups.empty());
    for (auto [v, w] : row.together) EXPECT_TRUE(Together(groups, v, w)) << v << " with " << w;
    for (auto [v, w] : row.apart) EXPECT_FALSE(Together(groups, v, w)) << v << " apart from " << w;
    if (!row.last_branch.empty()) {
      EXPECT_EQ(groups.back(), row.last_branch);
    }
    // Each value seen at the node is in exactly one branch.
    std::vector<int> seen(7, 0);
    for (const auto& g : groups) {
      for (int v : g) ++seen[v];
    }
    for (int v = 1; v <= 6; ++v) EXPECT_LE(seen[v], 1) << "value " << v;
  }
}

TEST(EvaluateSubsets, NotApplicableWithoutCasesAtTheNodeStillFormsGroupOne) {
  // The N/A cases come last and are left out of the scored range.
  auto state =
      LoadTreeState(NamesFile, Repeat("d2,p", 5) + Repeat("d3,q", 5) + Repeat("d4,p", 4) + Repeat("N/A,q", 2),
                    WithSubsets());
  ConstructionTables& t = state->tables;
  t.att_gain[1] = -1;
  // The 5 + 5 + 4 = 14 cases with a known value are numbers 0 to 13; the two N/A cases after them
  // stay outside both the range and the weight.
  EvaluateSubsets(state->Grow(), 1, 0, 13, 14);
  ASSERT_GE(t.att_gain[1], 0);
  EXPECT_EQ(Members(t.subsets.value_groups[1][1], 6), (std::vector<int>{1}));
  EXPECT_EQ(Members(t.subsets.value_groups[1][t.subsets.group_count[1]], 6), (std::vector<int>{5, 6}));
}

TEST(EvaluateSubsets, NoTestWhenNearlyAllWeightHasOneValue) {
  struct Row {
    const char* what;
    std::string data;
  };
  // In the first row 20 of 21 cases have d2, leaving a weight of 1 for the rest. In the last, d2
  // has 12 cases and the other values one each.
  const Row rows[] = {
      {"one case beside the heaviest value", Repeat("d2,p", 10) + Repeat("d2,q", 10) + "d3,q\n"},
      {"too few known cases", "d2,p\nd3,q\nd4,r\n"},
      {"only one sizable value", Repeat("d2,p", 6) + Repeat("d2,q", 6) + "d3,q\nd4,p\nd5,r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = LoadTreeState(NamesFile, row.data, WithSubsets());
    // An arbitrary mark that shows whether a rejected evaluation writes to the count.
    state->tables.subsets.group_count[1] = 7;
    EXPECT_TRUE(ChosenGroups(*state).empty());
    EXPECT_EQ(state->tables.att_gain[1], -1);
    EXPECT_EQ(state->tables.subsets.group_count[1], 7);  // left as it was
  }
}

TEST(MakeSubsetTest, OneBranchPerGroup) {
  auto state =
      LoadTreeState(NamesFile, Repeat("d2,p", 5) + Repeat("d3,q", 5) + Repeat("d4,r", 5), WithSubsets());
  // Run for its effect on the tables as well as its result: MakeSubsetTest takes only the node and
  // the attribute number, and finds the groups in the state.
  std::vector<std::vector<int>> groups = ChosenGroups(*state);
  Tree node = NewLeaf(std::vector<float>(4, 0.0f), 1, 15, 10);
  MakeSubsetTest(state->Grow(), *node, 1);
  EXPECT_EQ(node->type, SubsetTest);
  EXPECT_EQ(node->att, 1);
  // Must hold before the loop, which uses forks as its bound while indexing groups; branches count
  // from 1 and groups from 0.
  ASSERT_EQ(node->forks, static_cast<int>(groups.size()));
  for (int i = 1; i <= node->forks; ++i) EXPECT_EQ(Members(node->elts[i], 6), groups[i - 1]);
}

}  // namespace
}  // namespace trevik
