/*
 * Checks tree classification on small hand-built trees whose class votes can be worked out on
 * paper. Leaves are made first and handed to TestOver, which sums their weights into a parent;
 * ThresholdOver adds the cut on top. A test then makes a state and a case, calls ClassifyByTree
 * and reads the votes from state->classify.class_prob, where class k sits at index k. The
 * ChooseClass test skips the walk and fills in those votes itself. Table rows get a state of their
 * own, so one row's votes cannot leak into the next.
 */
#include "tree/classify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/tree_support.h"

namespace trevik {
namespace {

using testing::D;
using testing::LeafOf;
using testing::MakeTreeState;
using testing::NA;
using testing::OneCase;
using testing::SetCosts;
using testing::Unknown;
using testing::X;

// A test node over `branches` (1 ..), its class weights the branches' sums.
Tree TestOver(NodeType type, int att, std::vector<Tree> branches) {
  // The size includes the unused slot 0, so it is the class count plus one. `branches` must not be
  // empty, and its members need freq vectors of the same size, because the sums below index them
  // all by this one.
  const size_t classes = branches.front()->freq.size();
  Tree node = NewLeaf(std::vector<float>(classes, 0), 1, 0, 0);
  AddBranches(*node, static_cast<int>(branches.size()));
  for (size_t i = 0; i < branches.size(); ++i) {
    for (size_t k = 1; k < classes; ++k) node->freq[k] += branches[i]->freq[k];
    node->case_weight += branches[i]->case_weight;
    // Branches count from 1, hence i + 1. The move comes last because the two sums above still
    // read the branch.
    node->branches[i + 1] = std::move(branches[i]);
  }
  node->type = type;
  node->att = att;
  return node;
}

// The order of the pushes fixes the branch numbers: 1 takes N/A, 2 values up to the cut, 3 values
// above it.
Tree ThresholdOver(int att, float cut, Tree na, Tree low, Tree high) {
  std::vector<Tree> branches;
  branches.push_back(std::move(na));
  branches.push_back(std::move(low));
  branches.push_back(std::move(high));
  Tree node = TestOver(ThresholdTest, att, std::move(branches));
  // With low and high on the cut there is no soft zone. `mid` is not set here; ThresholdWalk sets
  // all three bounds itself.
  node->cut = node->low = node->high = cut;
  return node;
}

// Laplace share of class k at a leaf with class weights freq and weight w.
float LeafShare(float weight, float freq_k, float case_weight, int classes) {
  // Weight is the part of the case that reaches the leaf. An unknown value sends 6/8 of it to a
  // (6, 0) leaf, so class 1 gets 6/8 * 7/8 = 21/32.
  return weight * (freq_k + 1) / (classes + case_weight);
}

// Root: x <= 5 ? (6, 0) : (0, 2), with an empty "N/A" branch.
Tree ExampleThreshold() { return ThresholdOver(1, 5, LeafOf({0, 0}), LeafOf({6, 0}), LeafOf({0, 2})); }

TEST(ClassifyByTree, ThresholdWalk) {
  struct Row {
    const char* what;
    AttValue value;
    float low, mid, high;  // soft zone; low = high = cut is crisp
    float expect1, expect2;
  };
  const float class1_low = LeafShare(1, 6, 6, 2);   // 7/8
  const float class2_high = LeafShare(1, 2, 2, 2);  // 3/4
  // The low branch's share falls from 1 at low to about 0.5 at mid. For 4.015 it is about 0.9925,
  // which leaves 0.0075 for the high branch, under the 0.01 limit. The low share is expected as it
  // is, not scaled back up to 1.
  const double soft_p = 1 - 0.5 * (4.015f - 4) / (5 - 4 + 0.000001);
  const Row rows[] = {
      {"value equal to cut goes low", X(5), 5, 5, 5, class1_low, 0},
      {"value above cut goes high", X(5.0001f), 5, 5, 5, 0, class2_high},
      {"unknown spreads by branch weight", Unknown(), 5, 5, 5, LeafShare(6.0f / 8, 6, 6, 2),
       LeafShare(2.0f / 8, 2, 2, 2)},
      // The empty "N/A" leaf votes with its parent's weights (6, 2).
      {"N/A reaches the empty leaf", NA(), 5, 5, 5, LeafShare(1, 6, 8, 2), LeafShare(1, 2, 8, 2)},
      {"soft zone midpoint halves", X(5), 4, 5, 6, 0.5f * class1_low, 0.5f * class2_high},
      {"share below 0.01 dropped", X(4.015f), 4, 5, 6, static_cast<float>(soft_p) * class1_low, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = MakeTreeState(2, {{"x"}}, {});
    Tree tree = ExampleThreshold();
    // These bounds must be set after the tree is built, since ThresholdOver puts low and high on
    // the cut.
    tree->low = row.low;
    tree->mid = row.mid;
    tree->high = row.high;
    Case c = OneCase(*state, {row.value});
    ClassifyByTree(state->Classify(), c, tree.get());
    EXPECT_NEAR(state->classify.class_prob[1], row.expect1, 1e-6);
    EXPECT_NEAR(state->classify.class_prob[2], row.expect2, 1e-6);
  }
}

TEST(ClassifyByTree, LeafVotes) {
  struct Row {
    const char* what;
    std::vector<float> freq;
    float case_weight;
    std::vector<float> expect;  // class_prob[1 ..]
  };
  // A class with freq 0 gets no vote at all, not the 1/(classes + weight) the formula would give,
  // so the votes need not add up to 1. In the second row class 3 gets 0 rather than 1/6.
  const Row rows[] = {
      {"freq 3/0 gives 4/5 and nothing", {3, 0}, 3, {4.0f / 5, 0}},
      {"three classes", {2, 1, 0}, 3, {3.0f / 6, 2.0f / 6, 0}},
      // A root has no parent: a leaf without training weight votes alone.
      {"empty root leaf", {1, 0}, 0, {2.0f / 2, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int classes = static_cast<int>(row.freq.size());
    auto state = MakeTreeState(classes, {{"x"}}, {});
    Tree tree = LeafOf(row.freq);
    // Overrides the leaf's weight so that a row can pair a nonzero freq with weight 0, as the
    // empty root does.
    tree->case_weight = row.case_weight;
    ClassifyByTree(state->Classify(), OneCase(*state, {X(1)}), tree.get());
    for (int k = 1; k <= classes; ++k) EXPECT_FLOAT_EQ(state->classify.class_prob[k], row.expect[k - 1]) << k;
  }
}

TEST(ClassifyByTree, ValueAndSubsetTests) {
  // Value test on a (N/A, v2, v3); subset test on b (value_count 4) with
  // branches {1}, {2, 3}; value 4 is in no set.
  struct Row {
    const char* what;
    bool subset;
    AttValue value;
    std::vector<float> expect;
  };
  auto make_branches = [] {
    std::vector<Tree> b;
    b.push_back(LeafOf({0, 0, 2}));
    b.push_back(LeafOf({4, 0, 0}));
    b.push_back(LeafOf({0, 2, 0}));
    return b;
  };
  // Spread: (2/8 * 3/5 to class 3), (4/8 * 5/7 to 1), (2/8 * 3/5 to 2).
  const std::vector<float> spread{4.0f / 8 * 5 / 7, 2.0f / 8 * 3 / 5, 2.0f / 8 * 3 / 5};
  // The subset node's own weights (4, 2, 2), weight 8, three classes.
  const std::vector<float> own{5.0f / 11, 3.0f / 11, 3.0f / 11};
  // Two kinds of misfit are kept apart for the subset test. Value 4 is legal for b but in no set,
  // so the node votes with its own weights; value 5 lies past value_count and spreads like an
  // unknown.
  const Row rows[] = {
      {"value test, value 2", false, D(2), {5.0f / 7, 0, 0}},
      {"value test, N/A", false, D(1), {0, 0, 3.0f / 5}},
      {"value test, unknown", false, Unknown(), spread},
      {"value test, value beyond forks", false, D(7), spread},
      {"value test, value 0", false, D(0), spread},
      {"subset test, value 3", true, D(3), {5.0f / 7, 0, 0}},
      {"subset test, value in no set", true, D(4), own},
      {"subset test, value beyond value_count", true, D(5), spread},
      {"subset test, unknown", true, Unknown(), spread},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = MakeTreeState(3, {{"a", 3}, {"b", 4}}, {});
    // Made anew for each row because TestOver moves the branches into the tree.
    std::vector<Tree> branches = make_branches();
    Tree tree;
    if (row.subset) {
      // Branch 1 {1}, branch 2 {2, 3}, branch 3 {} (value 4 nowhere).
      branches[2] = LeafOf({0, 2, 0});
      tree = TestOver(SubsetTest, 2, std::move(branches));
      // Four sets for three branches, as slot 0 is unused; elts[3] stays empty.
      tree->elts.assign(4, MakeValueSet(4));
      SetBit(tree->elts[1], 1);
      SetBit(tree->elts[2], 2);
      SetBit(tree->elts[2], 3);
    } else {
      tree = TestOver(ValueTest, 1, std::move(branches));
    }
    // The row's value goes to the attribute under test, b for subsets and a otherwise. The other
    // attribute just gets a known value.
    Case c = OneCase(*state, {row.subset ? D(2) : row.value, row.subset ? row.value : D(2)});
    ClassifyByTree(state->Classify(), c, tree.get());
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(state->classify.class_prob[k], row.expect[k - 1], 1e-6) << k;
  }
}

TEST(ClassifyByTree, SwitchedOffAttribute) {
  auto state = MakeTreeState(2, {{"x"}}, {});
  state->problem.attributes[1].status |= StatusExcluded;
  Tree tree = ExampleThreshold();
  Case c = OneCase(*state, {X(1)});  // would go low

  // A plain pointer to a branch the tree still owns. Going high although 1 <= 5 shows that the
  // case's value is ignored.
  tree->switched_off_branch = tree->branches[3].get();
  ClassifyByTree(state->Classify(), c, tree.get());
  EXPECT_FLOAT_EQ(state->classify.class_prob[1], 0);
  EXPECT_FLOAT_EQ(state->classify.class_prob[2], LeafShare(1, 2, 2, 2));

  // Without a chosen branch the value counts as unknown.
  tree->switched_off_branch = nullptr;
  // The same state is used again, so the votes must start from zero: class 2 is expected at 2/8 *
  // 3/4 = 3/16, not added to the earlier 3/4.
  ClassifyByTree(state->Classify(), c, tree.get());
  EXPECT_FLOAT_EQ(state->classify.class_prob[1], LeafShare(6.0f / 8, 6, 6, 2));
  EXPECT_FLOAT_EQ(state->classify.class_prob[2], LeafShare(2.0f / 8, 2, 2, 2));
}

TEST(ClassifyByTree, SpreadAtNodeWithoutWeight) {
  auto state = MakeTreeState(2, {{"x"}}, {});
  Tree tree = ThresholdOver(1, 5, LeafOf({0, 0}), LeafOf({0, 0}), LeafOf({0, 0}));
  // With node weight 0 the branch shares would be 0/0. This makes sure the test really reaches
  // that case.
  ASSERT_EQ(tree->case_weight, 0);
  EXPECT_EQ(ClassifyByTree(state->Classify(), OneCase(*state, {Unknown()}), tree.get()), 1);
  for (int k = 0; k <= 2; ++k) EXPECT_EQ(state->classify.class_prob[k], 0) << k;
}

TEST(ChooseClass, TiesAndCosts) {
  // Costs [pred][real]: predicting 1 for real 2 costs 5, the reverse 1.
  const std::vector<std::vector<float>> skewed{{0, 5, 5}, {1, 0, 5}, {5, 5, 0}};
  const std::vector<std::vector<float>> even{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
  struct Row {
    const char* what;
    std::vector<float> prob;  // [1 ..]
    int default_class;
    std::vector<std::vector<float>> costs;  // empty: none
    int expect;
  };
  // Expected costs under `skewed` for (0.7, 0.3, 0) are 0.3 * 5 = 1.5 for class 1, 0.7 * 1 = 0.7
  // for class 2 and 5 for class 3, so class 2 wins. Under `even`, classes 1 and 2 both cost 0.6
  // and class 3 costs 0.8; the default, 3, plays no part in that tie.
  const Row rows[] = {
      {"tie including class 1", {0.3f, 0.3f, 0.1f}, 1, {}, 1},
      {"tie without default goes to lowest", {0.1f, 0.3f, 0.3f}, 1, {}, 2},
      {"default wins its tie", {0.1f, 0.3f, 0.3f}, 3, {}, 3},
      {"clear winner", {0.2f, 0.1f, 0.7f}, 2, {}, 3},
      {"costs overturn probability", {0.7f, 0.3f, 0}, 1, skewed, 2},
      {"cost tie goes to the lower class", {0.4f, 0.4f, 0.2f}, 3, even, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = MakeTreeState(3, {{"x"}}, {});
    if (!row.costs.empty()) SetCosts(*state, row.costs);
    // Leaves just slot 0, so that the probabilities appended next start at index 1.
    state->classify.class_prob = {0};
    state->classify.class_prob.insert(state->classify.class_prob.end(), row.prob.begin(), row.prob.end());
    EXPECT_EQ(ChooseClass(state->Classify(), row.default_class, !row.costs.empty()), row.expect);
    // Confidence is the chosen class's own probability, even when costs decide: 0.3 in the
    // overturned row, not the larger 0.7.
    EXPECT_EQ(state->classify.class_confidence, row.prob[row.expect - 1]);
  }
}

// Records the nodes walked, then does the standard thing.
class RecordingWalk : public TreeWalkHook {
 public:
  void WalkTree(const ClassifyContext& ctx, Case c, const TreeNode* node, const TreeNode* parent,
                float weight) override {
    // Recorded before the walk goes on, so parents come ahead of their branches.
    walked.push_back(node);
    StandardTreeWalker(ctx, c, node, parent, weight);
  }
  std::vector<const TreeNode*> walked;
};

TEST(TreeWalkHook, TheWalkGoesThroughTheHook) {
  auto state = MakeTreeState(2, {{"x"}}, {});
  RecordingWalk hook;
  state->classify.walk_hook = &hook;
  Tree tree = ExampleThreshold();
  Case c = OneCase(*state, {X(7)});
  EXPECT_EQ(ClassifyByTree(state->Classify(), c, tree.get()), 2);
  // The value 7 is above the cut, so the walk is the root and then branch 3. A count of 1 would
  // mean that the standard walker went down without calling the hook again.
  ASSERT_EQ(hook.walked.size(), 2u);
  EXPECT_EQ(hook.walked[0], tree.get());
  EXPECT_EQ(hook.walked[1], tree->branches[3].get());
}

}  // namespace
}  // namespace trevik
