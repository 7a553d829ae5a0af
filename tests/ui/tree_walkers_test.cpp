// The branch rules of a tree walk, through both walkers that take them: the
// standard walk of classification and the walk of interactive prediction.
// Each row is a tree and a case on either side of a rule's threshold.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "run/job_state.h"
#include "support/tree_support.h"
#include "tree/classify.h"
#include "tree/prune_fixture.h"
#include "ui/prediction_flow.h"

namespace trevik {
namespace {

using testing::Branches;
using testing::D;
using testing::LeafOf;
using testing::NA;
using testing::TestNode;
using testing::Unknown;
using testing::X;

// Attribute 1 x is continuous; 2 d has N/A (1) and the values 2 .. 4.
// Three classes, one for each leaf of the trees below, so that the class
// probabilities tell which leaves voted.
constexpr int Classes = 3;

// x with a soft zone from -1 to 1 around the cut 0: N/A -> class 3, low ->
// class 1 (of weight `low_weight`), high -> class 2.
Tree SoftThreshold(float low_weight = 10) {
  Tree node =
      TestNode(ThresholdTest, 1, Branches(LeafOf({0, 0, 1}), LeafOf({low_weight, 0, 0}), LeafOf({0, 10, 0})));
  node->cut = node->mid = 0;
  node->low = -1;
  node->high = 1;
  return node;
}
Tree EmptyLowLeaf() { return SoftThreshold(0.00009f); }
Tree NearlyEmptyLowLeaf() { return SoftThreshold(0.00011f); }

// d in {v2} -> class 1, d in {v3, v4} -> class 2; N/A is in no set.
Tree SubsetOfD() {
  Tree node = TestNode(SubsetTest, 2, Branches(LeafOf({4, 0, 0}), LeafOf({0, 6, 0})));
  node->elts.resize(3);
  node->elts[1] = testing::Set(4, {2});
  node->elts[2] = testing::Set(4, {3, 4});
  return node;
}

// One branch per value of d: N/A -> class 3, v2 and v4 -> class 1, v3 -> class 2.
Tree ValuesOfD() {
  return TestNode(ValueTest, 2,
                  Branches(LeafOf({0, 0, 2}), LeafOf({3, 0, 0}), LeafOf({0, 5, 0}), LeafOf({1, 0, 0})));
}

// The value of x that sends `share` of a case to the low side (or, with
// `high`, to the high side) of SoftThreshold's zone.
AttValue LowShare(double share) { return X(static_cast<float>((0.5 - share) * 2 * (1 + 0.000001))); }
AttValue HighShare(double share) { return X(static_cast<float>(2 * share * (1 + 0.000001) - 1)); }

struct Row {
  const char* what;
  Tree (*tree)();
  AttValue x, d;
  bool votes[Classes + 1];  // [k]: class k gets a vote
  double share = 0;         // a threshold row's share: the vote class 1 (low) or 2 (high) gets
  int share_class = 0;
};

Tree Plain() { return SoftThreshold(); }

const Row WalkRows[] = {
    // Shares below 0.01 of a case are dropped, on either side of a soft threshold.
    {"low share 0.0099 dropped", Plain, LowShare(0.0099), Unknown(), {false, false, true, false}},
    {"low share 0.0101 kept", Plain, LowShare(0.0101), Unknown(), {false, true, true, false}, 0.0101, 1},
    {"low share 0.05 kept", Plain, LowShare(0.05), Unknown(), {false, true, true, false}, 0.05, 1},
    {"high share 0.0099 dropped", Plain, HighShare(0.0099), Unknown(), {false, true, false, false}},
    {"high share 0.0101 kept", Plain, HighShare(0.0101), Unknown(), {false, true, true, false}, 0.0101, 2},
    {"high share 0.05 kept", Plain, HighShare(0.05), Unknown(), {false, true, true, false}, 0.05, 2},
    {"N/A takes branch 1", Plain, NA(), Unknown(), {false, false, false, true}},
    {"unknown goes down every branch", Plain, Unknown(), Unknown(), {false, true, true, true}},
    // A leaf under 0.0001 of training weight votes with its parent's weights.
    {"empty leaf: the parent votes", EmptyLowLeaf, X(-5), Unknown(), {false, true, true, true}},
    {"leaf at 0.00011 votes itself", NearlyEmptyLowLeaf, X(-5), Unknown(), {false, true, false, false}},
    // A subset test takes the branch whose set holds the value.
    {"subset: first set", SubsetOfD, X(0), D(2), {false, true, false, false}},
    {"subset: second set", SubsetOfD, X(0), D(4), {false, false, true, false}},
    {"subset: no set holds N/A, the node votes", SubsetOfD, X(0), NA(), {false, true, true, false}},
    {"subset: unknown goes down every branch", SubsetOfD, X(0), Unknown(), {false, true, true, false}},
    {"value test: the value's branch", ValuesOfD, X(0), D(3), {false, false, true, false}},
    {"value test: unknown goes down every branch", ValuesOfD, X(0), Unknown(), {false, true, true, true}},
};

enum class Walker { Standard, Prediction };

struct WalkCase {
  const Row* row;
  Walker walker;
};

const char* WalkerName(Walker walker) { return walker == Walker::Standard ? "standard" : "prediction"; }

void PrintTo(const WalkCase& c, std::ostream* out) {
  *out << WalkerName(c.walker) << " walker, " << c.row->what;
}

// "prediction_low_share_0_0099_dropped".
std::string Name(const ::testing::TestParamInfo<WalkCase>& info) {
  std::string name = WalkerName(info.param.walker);
  name += '_';
  for (const char* p = info.param.row->what; *p != 0; ++p) {
    const bool plain = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
    if (plain) {
      name += *p;
    } else if (name.back() != '_') {
      name += '_';
    }
  }
  return name;
}

std::vector<WalkCase> AllCases() {
  std::vector<WalkCase> cases;
  for (const Row& row : WalkRows) {
    cases.push_back({&row, Walker::Standard});
    cases.push_back({&row, Walker::Prediction});
  }
  return cases;
}

// Nothing is ever asked: the walk starts in pass 0, which has every value.
class SilentView : public PredictionView {
 public:
  std::optional<int> AskDiscrete(const JobState&, int, int) override {
    ADD_FAILURE() << "asked";
    return std::nullopt;
  }
  std::optional<AttValue> AskContinuous(const JobState&, int, AttValue) override {
    ADD_FAILURE() << "asked";
    return std::nullopt;
  }
  void ShowAsked(const DisplayList&) override {}
  void ShowComputed(const DisplayList&) override {}
  ResultChoice ShowResult(const JobState&, const std::vector<ResultRow>&) override {
    return ResultChoice::Close;
  }
  void ClearDisplay() override {}
};

class TreeWalkers : public ::testing::TestWithParam<WalkCase> {};

TEST_P(TreeWalkers, TakeTheBranchRules) {
  const Row& row = *GetParam().row;
  SCOPED_TRACE(row.what);
  JobState job;
  testing::SetUpTreeProblem(job.problem, Classes, {{"x"}, {"d", 4}}, {});
  AllocateClassifyTables(job.classify, Classes, false);
  const Case c = testing::OneCase(job.problem, {row.x, row.d});
  const Tree tree = row.tree();
  SilentView view;
  std::unique_ptr<PredictionFlow> flow;
  if (GetParam().walker == Walker::Prediction) flow = std::make_unique<PredictionFlow>(job, view);
  ASSERT_EQ(job.classify.walk_hook != nullptr, flow != nullptr);

  ClassifyByTree(job.Classify(), c, tree.get());
  const std::vector<float>& prob = job.classify.class_prob;
  for (int k = 1; k <= Classes; ++k) EXPECT_EQ(prob[k] > 0, row.votes[k]) << "class " << k;
  if (row.share_class != 0) {
    // The kept share reaches its leaf (weight 10 of one class) whole.
    EXPECT_NEAR(prob[row.share_class], row.share * 11 / (Classes + 10), 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, TreeWalkers, ::testing::ValuesIn(AllCases()), Name);

}  // namespace
}  // namespace trevik
