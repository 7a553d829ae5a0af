/*
 * Checks how the values of a discrete attribute are gathered into the branches of a subset test.
 * The lower tests fill the shared group rows by hand and try one step each: counting partitions,
 * comparing class mixes, joining two groups and rescoring pairs after a merge. The later ones run
 * EvaluateSubsets over loaded cases, read the groups it leaves in the job's tables, and let
 * MakeSubsetTest turn them into a node. The evaluation has to come first, since the node is built
 * from those stored groups. A final run shows what happens when the tables cannot be allocated.
 */
#include "tree/subsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "run/job.h"
#include "support/test_support.h"
#include "tree/info.h"
#include "tree/prune_fixture.h"

namespace trevik {
namespace {

using testing::LoadJob;
using testing::Members;
using testing::Repeat;

const char* const kNames = "p, q, r.\nd: d2, d3, d4, d5, d6.\n";  // d: values 2 .. 6 after N/A

ConstructionOptions WithSubsets() {
  ConstructionOptions options;
  options.Subsets = true;
  return options;
}

// Puts class weights and values into group rows 1 .. n.
void SetGroups(JobState& job, const std::vector<std::vector<float>>& groups) {
  // Row k holds value k + 1, since value 1 is N/A. With six values in total, at most five groups
  // fit. Only tallies, weights and value sets are filled; entropies and pair scores are left to
  // the calls under test.
  ConstructionTables& t = job.tables;
  for (size_t k = 0; k < groups.size(); ++k) {
    const int row = static_cast<int>(k) + 1;
    float total = 0;
    for (int c = 1; c <= job.problem.ClassCount; ++c) {
      t.tally[row][c] = groups[k][c - 1];
      total += groups[k][c - 1];
    }
    t.outcome_weight[row] = total;
    t.subsets.group_values[row] = testing::Set(job.problem.max_value_count, {row + 1});
  }
  t.subsets.group_total = static_cast<int>(groups.size());
}

TEST(AllocateSubsetTables, CountsPartitions) {
  auto job = LoadJob(kNames, "d2,p\n", WithSubsets());
  // Entry [n][k] is the number of ways to divide n values into k non-empty groups, so the entries
  // of row 6 add up to the number of partitions of six values.
  const auto& count = job->tables.subsets.partition_count;
  ASSERT_EQ(static_cast<int>(count.size()), job->problem.max_value_count + 1);
  EXPECT_EQ(count[4][2], 7);  // {ab|cd, ac|bd, ad|bc, a|bcd, b|acd, c|abd, d|abc}
  EXPECT_EQ(count[5][3], 25);
  EXPECT_EQ(count[6][6], 1);
  double bell = 0;
  for (int k = 1; k <= 6; ++k) bell += count[6][k];
  EXPECT_EQ(bell, 203);  // all partitions of six values

  // With a very large value count the counts overflow and stay infinite.
  std::string names = "p, q.\nd: ";
  for (int v = 2; v <= 400; ++v) names += "v" + std::to_string(v) + (v < 400 ? ", " : ".\n");
  auto wide = LoadJob(names, "v2,p\n", WithSubsets());
  // Infinity is accepted as a very large count. Entries small enough to represent must stay exact
  // even in the same row, as the single way to form one group shows.
  EXPECT_TRUE(std::isinf(wide->tables.subsets.partition_count[400][200]));
  EXPECT_EQ(wide->tables.subsets.partition_count[400][1], 1);
}

TEST(SameClassMix, SharesWithinOneThousandth) {
  struct Row {
    std::vector<float> a, b;
    bool same;
  };
  // Shares are compared, not weights, so 4 and 6 cases of one class match. In the third row 1.004
  // / 2.004 differs from 0.5 by just under 0.001; in the fourth 1.01 / 2.01 = 0.5025 differs by
  // too much.
  const Row rows[] = {
      {{4, 0, 0}, {6, 0, 0}, true},      {{1, 1, 2}, {2, 2, 4}, true},
      {{1, 1, 0}, {1.004f, 1, 0}, true},  // shares .5 and .50100
      {{1, 1, 0}, {1.01f, 1, 0}, false}, {{1, 0, 1}, {1, 1, 0}, false},
  };
  auto job = LoadJob(kNames, "d2,p\n", WithSubsets());
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << row.a[0] << "," << row.a[1] << " vs " << row.b[0] << "," << row.b[1]);
    SetGroups(*job, {row.a, row.b});
    EXPECT_EQ(SameClassMix(*job, 1, 2), row.same);
  }
}

TEST(JoinGroups, KeepsTheSizableCountAndUnitesValues) {
  struct Row {
    float wi, wj;
    int sizable_change;
  };
  const Row rows[] = {
      {3, 3, -1},                // two sizable groups become one
      {1, 1.5f, 1},              // two small ones make a sizable one
      {1, 0.5f, 0},              // still small
      {3, 1, 0},                 // still one sizable group
      {1.99995f, 1.99995f, -1},  // sizable within 0.0001 of MinCases
  };
  auto job = LoadJob(kNames, "d2,p\n", WithSubsets());
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.wi << " + " << row.wj);
    SetGroups(*job, {{row.wi, 0, 0}, {0, row.wj, 0}});
    SubsetTables& s = job->tables.subsets;
    // An arbitrary start above zero, so that a drop and a rise in the count can both be seen.
    s.sizable_groups = 5;
    JoinGroups(*job, 1, 2);
    EXPECT_EQ(s.sizable_groups, 5 + row.sizable_change);
    EXPECT_FLOAT_EQ(job->tables.outcome_weight[1], row.wi + row.wj);
    // The emptied row must lose its weight, otherwise its cases would be counted in both groups.
    EXPECT_EQ(job->tables.outcome_weight[2], 0);
    EXPECT_EQ(job->tables.tally[1][2], row.wj);
    EXPECT_EQ(Members(s.group_values[1], 6), (std::vector<int>{2, 3}));
  }
}

TEST(MergeBestPair, LeavesEveryPairScoredAsIfAnew) {
  auto job = LoadJob(kNames, "d2,p\n", WithSubsets());
  SetGroups(*job, {{5, 1, 0}, {1, 4, 1}, {2, 2, 2}, {0, 1, 6}, {3, 0, 1}});
  // The groups themselves weigh 29. What matters is that the same W goes to every call, so that
  // scores from before and after the merge can be compared.
  const float W = 37;
  SubsetTables& s = job->tables.subsets;
  for (int i = 1; i <= 5; ++i) {
    for (int j = i + 1; j <= 5; ++j) ScorePair(*job, i, j, W);
  }
  // The pair is picked by hand, not by its score. Group 4 joins group 2, and the last group moves
  // into the freed slot 4 so that the rows stay contiguous; its pair scores have to move with it.
  MergeBestPair(*job, 2, 4, W);
  ASSERT_EQ(s.group_total, 4);
  EXPECT_EQ(Members(s.group_values[2], 6), (std::vector<int>{3, 5}));
  EXPECT_EQ(Members(s.group_values[4], 6), (std::vector<int>{6}));  // the old group 5
  EXPECT_FLOAT_EQ(s.group_entropy[2], WeightedEntropy(job->tables.tally[2], 1, 3));

  // Copied first, because scoring the pairs again overwrites the same tables. Equal figures then
  // prove that the merge refreshed the scores of the changed group and of the moved one.
  SubsetTables kept = s;
  for (int i = 1; i <= 4; ++i) {
    for (int j = i + 1; j <= 4; ++j) {
      ScorePair(*job, i, j, W);
      SCOPED_TRACE(::testing::Message() << "pair " << i << "," << j);
      EXPECT_FLOAT_EQ(kept.pair_info[i][j], s.pair_info[i][j]);
      EXPECT_FLOAT_EQ(kept.pair_entropy[i][j], s.pair_entropy[i][j]);
    }
  }
}

// Scores `d` over every case of `data`; the groups of the chosen test.
std::vector<std::vector<int>> ChosenGroups(JobState& job) {
  ConstructionTables& t = job.tables;
  // A gain of -1 marks the attribute as having no test. If it is still negative after the call,
  // the group tables were not filled for it and an empty list is returned.
  t.att_gain[1] = -1;
  EvaluateSubsets(job, 1, 0, job.problem.CaseCount - 1, static_cast<float>(job.problem.CaseCount));
  std::vector<std::vector<int>> groups;
  if (t.att_gain[1] < 0) return groups;
  for (int k = 1; k <= t.subsets.group_count[1]; ++k)
    groups.push_back(Members(t.subsets.value_groups[1][k], 6));
  return groups;
}

bool Together(const std::vector<std::vector<int>>& groups, int v, int w) {
  for (const std::vector<int>& g : groups) {
    bool has_v = std::find(g.begin(), g.end(), v) != g.end();
    bool has_w = std::find(g.begin(), g.end(), w) != g.end();
    // The first group holding either value settles the answer. If neither value is in a group, the
    // result is false.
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
  // A value is written as its number, so d2 is 2 and N/A is 1. In the third row N/A has the same
  // pure p mix as d2 and d4 and must still not join them. In the last row d2 and d3 have similar
  // mixes, but they are the only values with more than one case, and merging them would leave a
  // single sizable group.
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
    auto job = LoadJob(kNames, row.data, WithSubsets());
    std::vector<std::vector<int>> groups = ChosenGroups(*job);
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
  auto job = LoadJob(kNames, Repeat("d2,p", 5) + Repeat("d3,q", 5) + Repeat("d4,p", 4) + Repeat("N/A,q", 2),
                     WithSubsets());
  ConstructionTables& t = job->tables;
  t.att_gain[1] = -1;
  // The range 0 to 13 covers the 5 + 5 + 4 cases with ordinary values; the two N/A cases sit at 14
  // and 15.
  EvaluateSubsets(*job, 1, 0, 13, 14);
  ASSERT_GE(t.att_gain[1], 0);
  EXPECT_EQ(Members(t.subsets.value_groups[1][1], 6), (std::vector<int>{1}));
  EXPECT_EQ(Members(t.subsets.value_groups[1][t.subsets.group_count[1]], 6), (std::vector<int>{5, 6}));
}

TEST(EvaluateSubsets, NoTestWhenNearlyAllWeightHasOneValue) {
  struct Row {
    const char* what;
    std::string data;
  };
  // A test needs at least two sizable branches, and with a minimum of 2 cases per branch none of
  // these rows can supply them: 20 cases against 1, three cases in all, and 12 cases beside three
  // single ones.
  const Row rows[] = {
      {"one case beside the heaviest value", Repeat("d2,p", 10) + Repeat("d2,q", 10) + "d3,q\n"},
      {"too few known cases", "d2,p\nd3,q\nd4,r\n"},
      {"only one sizable value", Repeat("d2,p", 6) + Repeat("d2,q", 6) + "d3,q\nd4,p\nd5,r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto job = LoadJob(kNames, row.data, WithSubsets());
    // A marker that no evaluation of six values would produce, used to show that a rejected
    // attribute leaves its stored group count untouched.
    job->tables.subsets.group_count[1] = 7;
    EXPECT_TRUE(ChosenGroups(*job).empty());
    EXPECT_EQ(job->tables.att_gain[1], -1);
    EXPECT_EQ(job->tables.subsets.group_count[1], 7);  // left as it was
  }
}

TEST(MakeSubsetTest, OneBranchPerGroup) {
  auto job = LoadJob(kNames, Repeat("d2,p", 5) + Repeat("d3,q", 5) + Repeat("d4,r", 5), WithSubsets());
  // This call fills the group tables that MakeSubsetTest reads, so it cannot be dropped or moved
  // below.
  std::vector<std::vector<int>> groups = ChosenGroups(*job);
  Tree node = NewLeaf(std::vector<float>(4, 0.0f), 1, 15, 10);
  MakeSubsetTest(*job, *node, 1);
  EXPECT_EQ(node->type, SubsetTest);
  EXPECT_EQ(node->att, 1);
  ASSERT_EQ(node->forks, static_cast<int>(groups.size()));
  for (int i = 1; i <= node->forks; ++i) EXPECT_EQ(Members(node->elts[i], 6), groups[i - 1]);
}

// With an attribute of 300,000 values the grouping tables would need about
// a terabyte: the run ends with the out-of-memory message and writes no
// classifier, instead of being killed while it fills the tables.
TEST(AllocateSubsetTables, TablesBeyondTheMachinesMemoryEndTheRunAsOutOfMemory) {
  class MessageProgress : public SilentProgress {
   public:
    // Texts are appended, so the comparison further down also fails if more than one message is
    // shown.
    void ShowMessage(const std::string& text, const std::string&, MessageIcon) override { message += text; }
    std::string message;
  };
  std::string names = "p, q.\nd: v1";
  for (int v = 2; v <= 300000; ++v) names += ", v" + std::to_string(v);
  const std::string folder = testing::MakeTempFolder("subsets-memory");
  testing::WriteFile(folder, "t.names", names + ".\n");
  testing::WriteFile(folder, "t.data", "v1,p\nv2,q\nv3,p\nv300000,q\n");
  JobState job;
  MessageProgress progress;
  EXPECT_EQ(RunConstructionJob(job, progress, WithSubsets(), folder, "t"), JobOutcome::OutOfMemory);
  EXPECT_EQ(progress.message, "Cannot allocate sufficient memory");
  // No partly built table may remain after the failure, so the job gives back what it had
  // obtained.
  EXPECT_TRUE(job.tables.subsets.pair_info.empty());
  EXPECT_FALSE(std::filesystem::exists(folder + "/t.tree"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace trevik
