#include "tree/winnow.h"

#include <gtest/gtest.h>

#include "model/progress.h"
#include "tree/prune_fixture.h"

namespace trevik {
namespace {

using testing::Branches;
using testing::Leaf;
using testing::LoadTreeState;
using testing::TestNode;

// The first slot of every case, read as a number, in case order.
std::vector<float> FirstValues(const testing::TreeState& state) {
  std::vector<float> values;
  for (int i = 0; i < state.problem.CaseCount; ++i) values.push_back(state.problem.cases[i][1].continuous);
  return values;
}

TEST(SplitCasesByClass, EverySecondCaseOfAClassGoesBack) {
  struct Row {
    const char* classes;       // class of cases 1, 2, ... in order
    std::vector<float> order;  // case numbers afterwards
  };
  const Row rows[] = {
      {"ppppqq", {1, 6, 3, 5, 4, 2}},
      {"pqpqpq", {1, 2, 5, 4, 6, 3}},
      {"p", {1}},
      {"pp", {1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.classes);
    std::string data;
    int id = 0;
    for (const char* c = row.classes; *c != 0; ++c) {
      data += std::to_string(++id) + (*c == 'q' ? ",q\n" : ",p\n");
    }
    auto state = LoadTreeState("p, q.\nid: continuous.\n", data);
    SplitCasesByClass(state->problem, state->problem.CaseCount);
    EXPECT_EQ(FirstValues(*state), row.order);
  }
}

TEST(RecordUsage, HeaviestBranchAndLargestWeightPerAttribute) {
  Tree deep = TestNode(ValueTest, 1, Branches(Leaf(1, {0, 0, 0}), Leaf(1, {0, 1, 0}), Leaf(2, {0, 0, 2})));
  Tree middle = TestNode(ValueTest, 2, Branches(Leaf(1, {0, 0, 0}), Leaf(2, {0, 0, 2}), std::move(deep)));
  Tree root = TestNode(ValueTest, 1, Branches(Leaf(1, {0, 0, 0}), Leaf(1, {0, 5, 0}), std::move(middle)));
  std::vector<float> largest(4, 0.0f);
  RecordUsage(*root, largest);
  EXPECT_EQ(largest, (std::vector<float>{0, 10, 5, 0}));
  EXPECT_EQ(root->switched_off_branch, root->branches[2].get());  // 5 and 5: the first wins
  const TreeNode& m = *root->branches[3];
  EXPECT_EQ(m.switched_off_branch, m.branches[3].get());
  EXPECT_EQ(m.branches[3]->switched_off_branch, m.branches[3]->branches[3].get());
}

TEST(HoldOutErrors, CountsErrorsOrTheirCosts) {
  auto state = LoadTreeState("p, q.\nid: continuous.\n", "1,p\n2,p\n3,q\n4,q\n5,q\n");
  Tree leaf = Leaf(1, {0, 2, 0});
  EXPECT_EQ(HoldOutErrors(state->Classify(), *leaf, 0, 4), 3);
  EXPECT_EQ(HoldOutErrors(state->Classify(), *leaf, 1, 2), 1);
  state->costs.matrix.assign(3, std::vector<float>(3, 0.0f));
  state->costs.matrix[1][2] = 5;
  state->costs.matrix[2][1] = 1;
  state->costs.weight_factor = {0, 1, 1};
  EXPECT_EQ(HoldOutErrors(state->Classify(), *leaf, 0, 4), 15);
}

const char* const WinnowNames = "p, q, r.\na1: continuous.\na2: x, y.\na3: continuous.\n";

// p has small a1; q and r larger a1, and r is told apart by a2 = y in the
// first half. `hold_out_r` and `hold_out_q` give a2 of the r and q cases
// that the split sends to the second half: every second r case, and (as the
// cases swapped in from the back shift the count) the q cases 20 .. 29.
std::string WinnowData(char hold_out_r, char hold_out_q) {
  std::string data;
  for (int k = 0; k < 6; ++k) {
    data += std::to_string(12 + 2 * k) + "," + (k % 2 == 0 ? 'y' : hold_out_r) + ",7,r\n";
  }
  for (int k = 0; k < 20; ++k) {
    const int a1 = 11 + k;
    data += std::to_string(a1) + "," + (a1 >= 20 && a1 <= 29 ? hold_out_q : 'x') + ",7,q\n";
    data += std::to_string(1 + k / 2) + ",x,7,p\n";
  }
  return data;
}

TEST(WinnowAttributes, ReportsWhatIsSwitchedOff) {
  struct Row {
    const char* what;
    const char* names;
    std::string data;
    const char* report;
    std::vector<bool> excluded;  // attributes 1 .. 3
  };
  const Row rows[] = {
      {"unused attribute goes; unchanged errors keep a2",
       WinnowNames,
       WinnowData('x', 'x'),
       "\nAttributes winnowed:\n    a3\n",
       {false, false, true}},
      {"removal that lowers the errors",
       WinnowNames,
       WinnowData('y', 'y'),
       "\nAttributes winnowed:\n    a2\n    a3\n",
       {false, true, true}},
      {"nothing to winnow",
       "p, q.\na1: continuous.\n",
       "1,p\n2,p\n3,p\n4,p\n5,p\n6,p\n11,q\n12,q\n13,q\n14,q\n15,q\n16,q\n",
       "\nNo attributes winnowed\n",
       {false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = LoadTreeState(row.names, row.data);
    state->progress.current_stage = StageWinnowing;
    const std::vector<Case> order = state->problem.cases;
    const int count = state->problem.CaseCount;
    WinnowAttributes(state->Grow(), state->winnow, state->report);
    EXPECT_EQ(state->report.memory(), row.report);
    for (size_t a = 1; a <= row.excluded.size(); ++a) {
      EXPECT_EQ((state->problem.attributes[a].status & StatusExcluded) != 0, row.excluded[a - 1])
          << "attribute " << a;
    }
    EXPECT_EQ(state->tables.attributes_winnowed,
              row.excluded != std::vector<bool>(row.excluded.size(), false));
    EXPECT_EQ(state->problem.cases, order);
    EXPECT_EQ(state->problem.CaseCount, count);
    EXPECT_EQ(state->progress.current_stage, 0);
    EXPECT_EQ(state->winnow.trial_tree, nullptr);
    // The trial trees' sort tables are given back before the final tree
    // makes its own, twice as long.
    EXPECT_EQ(state->tables.value_sort.keys.capacity(), 0u);
    EXPECT_TRUE(state->tables.orders.lists.empty());
    EXPECT_EQ(state->tables.sort_info.capacity(), 0u);
  }
}

// Asks to stop at the n-th question (never when n is 0); counts them.
class StopAt : public ProgressSink {
 public:
  explicit StopAt(int n) : stop_at_(n) {}
  void SetStage(int) override {}
  void AddProgress(float) override {}
  void ShowCounter(const char*, int) override {}
  bool StopRequested() override { return ++asked_ == stop_at_; }
  int asked_ = 0;

 private:
  int stop_at_;
};

TEST(WinnowAttributes, StopAnywhereLeavesStateCleanupCanRelease) {
  StopAt count(0);
  {
    auto state = LoadTreeState(WinnowNames, WinnowData('y', 'y'));
    state->progress.current_stage = StageWinnowing;
    state->progress.sink = &count;
    WinnowAttributes(state->Grow(), state->winnow, state->report);
  }
  ASSERT_GT(count.asked_, 10);  // two trials, each asking per node and attribute
  for (int n = 1; n <= count.asked_; ++n) {
    SCOPED_TRACE(n);
    auto state = LoadTreeState(WinnowNames, WinnowData('y', 'y'));
    state->progress.current_stage = StageWinnowing;
    const int count = state->problem.CaseCount;
    StopAt stop(n);
    state->progress.sink = &stop;
    EXPECT_THROW(WinnowAttributes(state->Grow(), state->winnow, state->report), JobEnded);
    ReleaseWinnowState(state->winnow);
    EXPECT_EQ(state->problem.CaseCount, count);
    EXPECT_EQ(state->winnow.trial_tree, nullptr);
    EXPECT_TRUE(state->winnow.saved_order.empty());
  }
}

}  // namespace
}  // namespace trevik
