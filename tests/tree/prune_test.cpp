/*
 * Checks the pruning pass bottom up: first the error estimate (a coefficient taken from the
 * confidence level, then the extra errors it adds to a leaf), then the decisions built on it, then
 * the clean-up steps run on a finished tree. Most tests load a few inline cases, build a tree by
 * hand whose counts fit them, run one step on it and compare the nodes with figures worked out
 * beforehand. The step works on the tree in place and may reorder cases and split their weights,
 * so several tests also check that cases and weights come back whole. The data set tests at the
 * end chain the real order of calls: grow, copy, simplify, snap the thresholds, then set soft
 * bounds.
 */
#include "tree/prune.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/test_support.h"
#include "tree/classify.h"
#include "tree/continuous.h"
#include "tree/prune_fixture.h"

namespace trevik {
namespace {

using testing::Branches;
using testing::Leaf;
using testing::LoadTreeState;
using testing::Members;
using testing::Repeat;
using testing::Set;
using testing::TestNode;

// The coefficient is the square of a normal deviate z, read from a table by straight-line
// interpolation. For CF 0.25, between the rows 0.20 (z 0.84) and 0.40 (z 0.25), z is 0.84 - 0.59 x
// 0.25 = 0.6925, and the coefficient is 0.4796.
TEST(DerivePruneCoefficient, InterpolatesTheDeviateTable) {
  struct Row {
    float cf;
    double z;
  };
  const Row rows[] = {
      {0.25f, 0.84 + (0.25 - 0.84) * (0.25 - 0.20) / (0.40 - 0.20)},  // 0.6925
      {0.05f, 1.65},                                                  // a row of the table itself
      {0.5f, 0.25 - 0.25 * (0.5 - 0.40) / (1.00 - 0.40)},
      {0.0f, 4.0},
      {1.0f, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cf);
    testing::TreeState state;
    state.options.PruneCF = row.cf;
    DerivePruneCoefficient(state.options, state.tables);
    EXPECT_NEAR(state.tables.prune_coeff, row.z * row.z, 1e-5);
    // A CF of 0 must give the table's end value, 4 squared, and still leave a small positive
    // PruneCF behind; the factor 0.99 leaves room for float rounding.
    EXPECT_GE(state.options.PruneCF, 0.000001f * 0.99f);  // never left at 0
  }
  testing::TreeState state;
  // An untouched state has to behave like the 0.25 row, so this pins the default confidence level
  // as well.
  DerivePruneCoefficient(state.options, state.tables);
  EXPECT_NEAR(state.tables.prune_coeff, 0.4796, 1e-4);
  EXPECT_EQ(state.options.PruneCF, 0.25f);
}

TEST(ExtraErrors, MatchesTheConfidenceLimit) {
  testing::TreeState state;
  // Has to come before ExtraErrors, which takes the coefficient from the tables.
  DerivePruneCoefficient(state.options, state.tables);  // PruneCF 0.25
  struct Row {
    float N, e;
    double extra;
  };
  // One row or more for each way the estimate is formed. In the row 20, 3 the coefficient c is
  // 0.4796: (3.5 + c/2 + 1.2010) / (20 + c) is about 0.24125, times 20 gives 4.825 errors, so
  // 1.825 are extra. For 2, 1.6 the sum 2.1 reaches N, so the result is 0.67 x 0.4 = 0.268.
  const Row rows[] = {
      {10, 0, 1.2945},                       // 10 (1 - 0.25^(1/10))
      {100, 0, 1.3767}, {1, 1, 0.0},         // e + 0.5 >= N: 0.67 (N - e)
      {2, 1.6f, 0.268}, {20, 3, 1.8250},     // the normal approximation
      {10, 1, 1.4406},  {10, 0.5f, 1.3676},  // halfway between 0 and 1 error
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "N=" << row.N << " e=" << row.e);
    EXPECT_NEAR(ExtraErrors(state.Grow(), row.N, row.e), row.extra, 5e-4);
  }
}

// Value 1 of a discrete attribute is N/A, so the named values start at 2: a test on `a` needs five
// branches and one on `b` three. Class p is 1 and q is 2.
const char* const TwoAttributes = "p, q.\na: u, v, w, x.\nb: s, t.\n";

// Value test on `a` (values u, v, w, x are 2 .. 5) with the given branches.
Tree ValueTestOnA(std::vector<Tree> branches) { return TestNode(ValueTest, 1, std::move(branches)); }

// A leaf replaces the test when its estimate beats the sum over the branches. In the second row
// each branch of 6 and 4 costs 4 + 1.5874, together 11.17, while one leaf of 12 and 8 costs 8 +
// 2.0485 = 10.05, so the test goes. In the first row the branches cost just 2.59 against more than
// 10 for a leaf.
TEST(PruneAndEstimate, KeepsOrCollapsesASubtree) {
  struct Row {
    const char* what;
    std::string data;
    std::vector<float> u_freq, v_freq;
    bool collapsed;
    double estimate;
  };
  const Row rows[] = {
      {"clean split is kept",
       Repeat("u,s,p", 10) + Repeat("v,s,q", 10),
       {0, 10, 0},
       {0, 0, 10},
       false,
       2 * 1.2945},
      {"useless split goes",
       Repeat("u,s,p", 6) + Repeat("u,s,q", 4) + Repeat("v,s,p", 6) + Repeat("v,s,q", 4),
       {0, 6, 4},
       {0, 6, 4},
       true,
       8 + 2.0485},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = LoadTreeState(TwoAttributes, row.data);
    Tree tree = ValueTestOnA(Branches(Leaf(1, {0, 0, 0}), Leaf(1, row.u_freq), Leaf(1, row.v_freq),
                                      Leaf(1, {0, 0, 0}), Leaf(1, {0, 0, 0})));
    float estimate =
        PruneAndEstimate(state->Grow(), *tree, 0, state->problem.CaseCount - 1, 0, PruneChangeTree);
    EXPECT_NEAR(estimate, row.estimate, 1e-3);
    // The estimate is stored in the node as well as returned, so after pruning error_weight holds
    // predicted errors and no longer a plain count.
    EXPECT_NEAR(tree->error_weight, row.estimate, 1e-3);
    EXPECT_EQ(tree->IsLeaf(), row.collapsed);
    EXPECT_EQ(tree->case_weight, 20);
  }
}

TEST(PruneAndEstimate, RaisesTheBestBranch) {
  // The root's test on `a` only adds small leaves; the test on `b` below it
  // separates all the cases.
  const std::string data =
      Repeat("u,s,p", 9) + Repeat("u,t,q", 9) + Repeat("v,s,p", 2) + Repeat("w,t,q", 2) + Repeat("x,s,p", 2);
  // With or without regrowing, the outcome must be the same here. State and tree are built afresh
  // for each flag set because pruning alters both.
  for (int flags : {PruneChangeTree, PruneChangeTree | PruneRegrowRaised}) {
    SCOPED_TRACE(flags);
    auto state = LoadTreeState(TwoAttributes, data);
    // These counts cover just the 18 cases with a = u. Once the branch is raised it must be
    // recounted over all 24, which is why 13 and 11 are expected below and not 9 and 9.
    Tree b_test =
        TestNode(ValueTest, 2, Branches(Leaf(1, {0, 0, 0}), Leaf(1, {0, 9, 0}), Leaf(2, {0, 0, 9})));
    Tree tree = ValueTestOnA(Branches(Leaf(1, {0, 0, 0}), std::move(b_test), Leaf(1, {0, 2, 0}),
                                      Leaf(2, {0, 0, 2}), Leaf(1, {0, 2, 0})));
    float estimate = PruneAndEstimate(state->Grow(), *tree, 0, state->problem.CaseCount - 1, 0, flags);
    // Keeping the root test would cost about 1.285 for each leaf of 9 and 1 for each leaf of 2,
    // together 5.57, against 2.62 for the raised test.
    EXPECT_NEAR(estimate, 1.3149 + 1.3025, 1e-3);  // leaves of 13 and 11 cases, no errors
    ASSERT_EQ(tree->type, ValueTest);
    EXPECT_EQ(tree->att, 2);
    EXPECT_EQ(tree->case_weight, 24);
    EXPECT_EQ(tree->freq, (std::vector<float>{0, 13, 11}));
    ASSERT_EQ(tree->forks, 3);
    EXPECT_EQ(tree->branches[2]->case_weight, 13);
    EXPECT_EQ(tree->branches[2]->node_class, 1);
    EXPECT_EQ(tree->branches[3]->case_weight, 11);
    EXPECT_EQ(tree->branches[3]->node_class, 2);
  }
}

TEST(PruneAndEstimate, KeepsATestWhenNoBranchCanBeRaised) {
  // Heavy cases: the leaf estimate exceeds the case count, which is where
  // the search for a branch to raise starts, and every branch is a leaf.
  auto state = LoadTreeState(TwoAttributes, Repeat("u,s,p", 2) + "v,s,p\nv,s,q\n");
  // Weights set by hand need all_weights_one cleared too, since that flag stands for every case
  // weighing 1.
  for (Case c : state->problem.cases) CaseWeight(c) = 10;
  state->tables.all_weights_one = false;
  Tree tree = ValueTestOnA(Branches(Leaf(1, {0, 0, 0}), Leaf(1, {0, 20, 0}), Leaf(1, {0, 10, 10}),
                                    Leaf(1, {0, 0, 0}), Leaf(1, {0, 0, 0})));
  const float estimate = PruneAndEstimate(state->Grow(), *tree, 0, 3, 0, PruneChangeTree | PruneRegrowRaised);
  // Branch u has weight 20 and no errors (1.339 extra), branch v weight 20 with 10 errors (2.017
  // extra), so the sum is about 13.36. The empty branches add nothing.
  const double sum = ExtraErrors(state->Grow(), 20, 0) + 10 + ExtraErrors(state->Grow(), 20, 10);
  // Guards the fixture itself: the leaf estimate is about 12.53 and the case count 4. If a change
  // of data brought it under 4.1, the test would no longer reach the situation it is meant for.
  EXPECT_GT(10 + ExtraErrors(state->Grow(), 40, 10), state->problem.CaseCount + 0.1);
  EXPECT_NEAR(estimate, sum, 1e-4);
  EXPECT_FALSE(tree->IsLeaf());
  EXPECT_EQ(tree->att, 1);
  EXPECT_NEAR(tree->error_weight, sum, 1e-4);
}

TEST(PruneAndEstimate, SharesUnknownCasesAndSkipsLightBranches) {
  // Two cases with `a` unknown go half down each branch; a case of weight
  // 0.05 is the only one reaching w, too light to be estimated.
  auto state = LoadTreeState(TwoAttributes,
                             Repeat("u,s,p", 10) + Repeat("v,s,q", 10) + Repeat("?,s,p", 2) + "w,s,p\n");
  // Remembers which cases there were, as pruning may leave them in another order; both lists are
  // sorted before they are compared.
  std::vector<Case> before = state->problem.cases;
  for (Case c : state->problem.cases) {
    if (ValueNumber(c[1]) == 4) CaseWeight(c) = 0.05f;
  }
  state->tables.all_weights_one = false;
  Tree tree = ValueTestOnA(Branches(Leaf(1, {0, 0, 0}), Leaf(1, {0, 10, 0}), Leaf(2, {0, 0, 10}),
                                    Leaf(1, {0, 0.05f, 0}), Leaf(1, {0, 0, 0})));

  // Known weight 20.05: each unknown case sends 10 / 20.05 of itself down u and v.
  const double share = 10 / 20.05;
  // With flags 0 just the returned estimate is checked. The same tree then serves the call below,
  // which does change it.
  const float estimated = PruneAndEstimate(state->Grow(), *tree, 0, state->problem.CaseCount - 1, 0, 0);
  // A separate state at the default confidence level supplies the expected figures, so they don't
  // depend on what the call above left in the tables.
  testing::TreeState figures;
  DerivePruneCoefficient(figures.options, figures.tables);
  const float N = static_cast<float>(10 + 2 * share);
  // Both unknown cases are of class p: their shares fit in u, giving N cases without errors, but
  // count as 2 x 0.49875 = 0.9975 errors in v. Branch w has no term because it is skipped.
  const double expected =
      ExtraErrors(figures.Grow(), N, 0) + 2 * share + ExtraErrors(figures.Grow(), N, 2 * share);
  EXPECT_NEAR(estimated, expected, 1e-4);

  PruneAndEstimate(state->Grow(), *tree, 0, state->problem.CaseCount - 1, 0, PruneChangeTree);
  ASSERT_FALSE(tree->IsLeaf());
  EXPECT_NEAR(tree->branches[2]->case_weight, N, 1e-5);
  EXPECT_NEAR(tree->branches[3]->freq[1], 2 * share, 1e-5);
  // Had w been recounted, it would also hold its part of the unknown cases, 2 x 0.05 / 20.05, and
  // come to about 0.055.
  EXPECT_EQ(tree->branches[4]->case_weight, 0.05f);  // left as it was

  // Every case is still there with its own weight.
  std::vector<Case> after = state->problem.cases;
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  // Splitting unknown cases scales their weights for a while; each must be back at its own value
  // afterwards, up to float rounding.
  for (Case c : state->problem.cases) EXPECT_FLOAT_EQ(CaseWeight(c), ValueNumber(c[1]) == 4 ? 0.05f : 1.0f);
}

// Costs with a dear error: predicting p for a real q costs 5.
void SetCosts(testing::TreeState& state, std::vector<float> weight_factor) {
  // The matrix is indexed by predicted class, then real class. Classes count from 1, so row and
  // column 0 are fillers, as is the first weight factor.
  state.costs.matrix.assign(3, std::vector<float>(3, 0.0f));
  state.costs.matrix[1][2] = 5;
  state.costs.matrix[2][1] = 1;
  state.costs.weight_factor = std::move(weight_factor);
}

TEST(PruneAndEstimate, WithCostsTheLeafTakesTheCheapestClass) {
  auto state = LoadTreeState(TwoAttributes, Repeat("u,s,p", 6) + Repeat("u,s,q", 4));
  // Factors of 1 match the unit weights given at loading, so the case weights need no resetting
  // here, unlike in the next test.
  SetCosts(*state, {0, 1, 1});
  Tree leaf = Leaf(1, {0, 6, 4});
  PruneAndEstimate(state->Grow(), *leaf, 0, 9, 0, PruneChangeTree);
  // Expected costs over counts plus one: p 5 x 5 = 25, q 7 x 1 = 7.
  EXPECT_EQ(leaf->node_class, 2);
  // Choosing the cheaper class q does not change the estimate: it still counts the 4 cases outside
  // the majority p, plus their extra errors.
  EXPECT_NEAR(leaf->error_weight, 4 + 1.5874, 1e-3);  // errors still count the majority
}

TEST(SimplifyTree, WithCostsLeavesPlainCounts) {
  auto state = LoadTreeState(TwoAttributes, Repeat("u,s,p", 6) + Repeat("u,s,q", 4));
  SetCosts(*state, {0, 0.5f, 2});
  // Puts the new factors into the case weights: 6 cases of p weigh 0.5 each and 4 of q weigh 2, so
  // the tree is simplified on counts of 3 and 8. The results below must be the plain 6 and 4
  // again.
  ResetCaseWeights(state->Grow());
  Tree leaf = Leaf(1, {0, 6, 4});
  SimplifyTree(state->Grow(), *leaf, true);
  EXPECT_EQ(leaf->node_class, 2);
  EXPECT_EQ(leaf->freq, (std::vector<float>{0, 6, 4}));
  EXPECT_EQ(leaf->case_weight, 10);
  // The leaf predicts q, so the 6 cases of p are its errors; this is a plain count without the
  // extra errors of the estimate.
  EXPECT_EQ(leaf->error_weight, 6);
}

TEST(RemoveCostWeighting, DividesByTheClassWeights) {
  struct Row {
    std::vector<float> factors, freq;
    int cls;
    std::vector<float> plain;
    float errors;
  };
  // Each count is divided by its class factor: 5 / 0.5 = 10 and 8 / 2 = 4, total 14. Errors are
  // that total less the count of the predicted class, 4 for class 1 and 10 for class 2.
  const Row rows[] = {
      {{0, 0.5f, 2}, {0, 5, 8}, 1, {0, 10, 4}, 4},
      {{0, 0.5f, 2}, {0, 5, 8}, 2, {0, 10, 4}, 10},
      {{0, 0, 2}, {0, 0, 8}, 2, {0, 0, 4}, 0},     // a free class keeps its weight, no NaN
      {{0, 0.5f, 2}, {0, 0, 0}, 1, {0, 0, 0}, 0},  // an empty node is left alone
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.freq[1] << "/" << row.freq[2] << " factor " << row.factors[1]);
    auto state = LoadTreeState(TwoAttributes, "u,s,p\n");
    SetCosts(*state, row.factors);
    Tree child = Leaf(row.cls, row.freq);
    // The row sits in one branch between two empty leaves, so the parent has the same counts and
    // shows that inner nodes are converted as well as leaves.
    Tree tree = TestNode(ValueTest, 2, Branches(Leaf(1, {0, 0, 0}), std::move(child), Leaf(1, {0, 0, 0})));
    RemoveCostWeighting(state->Grow(), *tree);
    const TreeNode& node = *tree->branches[2];
    EXPECT_EQ(node.freq, row.plain);
    EXPECT_EQ(node.case_weight, row.plain[1] + row.plain[2]);
    EXPECT_EQ(node.error_weight, row.errors);
    EXPECT_EQ(tree->freq, row.plain);  // the parent too
  }
}

TEST(GroupEmptyLeaves, EmptyLeavesOfOneClassShareABranch) {
  // Each branch: 'e' empty leaf, 'n' leaf with cases, 't' a test; then its class.
  struct Row {
    const char* branches;
    std::vector<std::vector<int>> groups;  // values of each branch afterwards; empty = unchanged
  };
  // A joined group stands where its first member stood. In the first row, values 2, 3 and 5 are
  // empty leaves of class 2 and become branch 2, and value 4 moves up to branch 3. Leaves with
  // cases, tests and empty leaves of another class stay apart.
  const Row rows[] = {
      {"n1 e2 e2 n1 e2", {{1}, {2, 3, 5}, {4}}},
      {"e2 n1 e2 e2", {{1}, {2}, {3, 4}}},  // branch 1 never joins another group
      {"n1 e1 n1 e1 e2 e1", {{1}, {2, 4, 6}, {3}, {5}}},
      {"n1 e1 e1", {}},        // fewer than four branches
      {"n1 e1 e2 n2 t1", {}},  // nothing to join
      {"n1 t1 e2 e2", {{1}, {2}, {3, 4}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.branches);
    std::vector<Tree> branches;
    for (const char* b = row.branches; *b != 0; b += 3) {
      const int cls = b[1] - '0';
      std::vector<float> freq = cls == 1 ? std::vector<float>{0, 3, 1} : std::vector<float>{0, 1, 3};
      Tree branch = Leaf(cls, freq);
      // An empty leaf is known by its zero case weight; its class weights stay filled, just as
      // growing gives such a leaf those of its parent.
      if (b[0] == 'e') branch->case_weight = 0;
      if (b[0] == 't') branch = TestNode(ValueTest, 2, Branches(Leaf(1, freq), Leaf(1, freq), Leaf(1, freq)));
      branches.push_back(std::move(branch));
      // The last entry has no space after it, so stepping on by three would jump over the string's
      // end.
      if (b[2] == 0) break;
    }
    const int forks = static_cast<int>(branches.size());
    // Names one value fewer than there are branches, because branch 1 belongs to N/A; the value
    // count then equals the number of forks.
    std::string names = "p, q.\na: ";
    for (int v = 2; v <= forks; ++v) names += "v" + std::to_string(v) + (v < forks ? ", " : ".\n");
    names += "b: s, t.\n";
    auto state = LoadTreeState(names, "v2,s,p\n");
    Tree tree = TestNode(ValueTest, 1, std::move(branches));
    GroupEmptyLeaves(state->Grow(), *tree);
    if (row.groups.empty()) {
      EXPECT_EQ(tree->type, ValueTest);
      EXPECT_EQ(tree->forks, forks);
      continue;
    }
    ASSERT_EQ(tree->type, SubsetTest);
    ASSERT_EQ(tree->forks, static_cast<int>(row.groups.size()));
    for (int i = 1; i <= tree->forks; ++i) {
      EXPECT_EQ(Members(tree->elts[i], forks), row.groups[i - 1]) << "branch " << i;
      ASSERT_NE(tree->branches[i], nullptr);
    }
  }
}

// Both attributes have value numbers 1 (N/A) to 5; `o` is attribute 1 and ordered, `d` is
// attribute 2 and is not.
const char* const OrderedNames = "p, q.\no: [ordered] o2, o3, o4, o5.\nd: d2, d3, d4, d5.\n";

TEST(TidySubsetTests, NestedOrderedTestsKeepOnlyReachableValues) {
  auto state = LoadTreeState(OrderedNames, "o2,d2,p\n");
  // Outer: {N/A} {o2, o3} {o4, o5}; inner test in the high branch: {N/A} {o2 .. o4} {o5}.
  Tree inner = TestNode(SubsetTest, 1, Branches(Leaf(1, {0, 1, 0}), Leaf(1, {0, 2, 0}), Leaf(2, {0, 0, 2})));
  // The first set is a filler, so that set i belongs to branch i.
  inner->elts = {{}, Set(5, {1}), Set(5, {2, 3, 4}), Set(5, {5})};
  Tree outer = TestNode(SubsetTest, 1, Branches(Leaf(1, {0, 1, 0}), Leaf(1, {0, 2, 0}), std::move(inner)));
  outer->elts = {{}, Set(5, {1}), Set(5, {2, 3}), Set(5, {4, 5})};
  // One set for each attribute number, with entry 0 unused: the values that can still arrive at a
  // node. At the root that is every value.
  std::vector<ValueSet> reachable = {{}, Set(5, {1, 2, 3, 4, 5}), Set(5, {1, 2, 3, 4, 5})};

  TidySubsetTests(state->Grow(), *outer, reachable);
  ASSERT_EQ(outer->forks, 3);
  EXPECT_EQ(Members(outer->elts[1], 5), (std::vector<int>{1}));
  EXPECT_EQ(Members(outer->elts[2], 5), (std::vector<int>{2, 3}));
  EXPECT_EQ(Members(outer->elts[3], 5), (std::vector<int>{4, 5}));
  // Just 4 and 5 arrive here, so {1}, {2, 3, 4} and {5} shrink to nothing, {4} and {5}. The
  // ordered test keeps its three branches even though the first set is now empty.
  const TreeNode& tidied = *outer->branches[3];
  ASSERT_EQ(tidied.forks, 3);
  EXPECT_EQ(Members(tidied.elts[1], 5), (std::vector<int>{}));
  EXPECT_EQ(Members(tidied.elts[2], 5), (std::vector<int>{4}));
  EXPECT_EQ(Members(tidied.elts[3], 5), (std::vector<int>{5}));
  EXPECT_EQ(Members(reachable[1], 5), (std::vector<int>{1, 2, 3, 4, 5}));  // put back afterwards
}

TEST(TidySubsetTests, DropsUnreachableValuesAndMergesLeavesOfOneClass) {
  ConstructionOptions options;
  // Set before loading, because the tables are allocated according to the options.
  options.Subsets = true;
  auto state = LoadTreeState(OrderedNames, "o2,d2,p\n", options);
  // Inner test on d below the outer branch {d2, d3}; its last branch holds
  // values that can no longer arrive there.
  Tree inner = TestNode(SubsetTest, 2, Branches(Leaf(1, {0, 2, 0}), Leaf(2, {0, 0, 2}), Leaf(1, {0, 0, 0})));
  inner->elts = {{}, Set(5, {2}), Set(5, {3}), Set(5, {4, 5})};
  // Outer: {N/A} p; {d2, d3} the inner test; {d4} empty q; {d5} q.
  Tree empty = Leaf(2, {0, 3, 5});
  // Leaf() gave this node weight 8 and 3 errors; clearing both makes it a leaf no case reached,
  // while its class weights remain.
  empty->case_weight = 0;
  empty->error_weight = 0;
  Tree outer = TestNode(SubsetTest, 2,
                        Branches(Leaf(1, {0, 1, 0}), std::move(inner), std::move(empty), Leaf(2, {0, 1, 3})));
  outer->elts = {{}, Set(5, {1}), Set(5, {2, 3}), Set(5, {4}), Set(5, {5})};
  std::vector<ValueSet> reachable = {{}, Set(5, {1, 2, 3, 4, 5}), Set(5, {1, 2, 3, 4, 5})};

  TidySubsetTests(state->Grow(), *outer, reachable);
  ASSERT_EQ(outer->forks, 3);
  // The empty leaf for {4} and the leaf for {5} both predict q and become one branch. It must take
  // its figures from the leaf that has cases, or the weights 3 and 5 of the empty one would stand
  // for real cases.
  EXPECT_EQ(Members(outer->elts[3], 5), (std::vector<int>{4, 5}));
  const TreeNode& merged = *outer->branches[3];
  EXPECT_EQ(merged.freq, (std::vector<float>{0, 1, 3}));  // copied over the empty leaf's
  EXPECT_EQ(merged.case_weight, 4);
  EXPECT_EQ(merged.error_weight, 1);
  // Just 2 and 3 arrive at the inner test, so its branch for {4, 5} is left without values and is
  // dropped, unlike in the ordered test above.
  EXPECT_EQ(outer->branches[2]->forks, 2);
  EXPECT_EQ(Members(outer->branches[2]->elts[2], 5), (std::vector<int>{3}));
}

const char* const ContinuousNames = "p, q.\nx: continuous.\n";

// Cases x = 1 .. 40: p up to 20, q above, with the classes of `flipped` swapped.
std::string ThresholdData(std::initializer_list<int> flipped, bool some_unknown) {
  std::string data;
  for (int x = 1; x <= 40; ++x) {
    bool p = x <= 20;
    if (std::find(flipped.begin(), flipped.end(), x) != flipped.end()) p = !p;
    data += std::to_string(x) + (p ? ",p\n" : ",q\n");
  }
  // One unknown case of each class, so the classes stay balanced.
  if (some_unknown) data += "?,p\n?,q\n";
  return data;
}

TEST(SetSoftBounds, ZoneLiesAroundTheCut) {
  struct Row {
    const char* what;
    std::string data;
    float cut;
    bool crisp;
    bool empty_high = false;  // the high branch is a leaf no case reached
  };
  // A soft zone needs cases on both sides of the cut. At 0.5 every x lies above it, and at 40 none
  // does, so in those rows the bounds must close on the cut itself.
  const Row rows[] = {
      {"clean", ThresholdData({}, false), 20, false},
      {"noise near the cut", ThresholdData({18, 19, 22, 23, 24}, false), 20, false},
      {"noise and unknowns", ThresholdData({5, 17, 21, 35}, true), 20, false},
      {"empty high branch", ThresholdData({}, false), 20, false, true},
      {"every case above", ThresholdData({}, false), 0.5f, true},
      {"every case below", ThresholdData({}, false), 40, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = LoadTreeState(ContinuousNames, row.data);
    Tree high = Leaf(2, {0, 0, 20});
    if (row.empty_high) {
      high = Leaf(1, {0, 20, 20});
      // Leaves the class weights at 20 and 20, so cases sent this way get an even vote rather than
      // none.
      high->case_weight = 0;  // votes with its own counts
    }
    Tree tree = TestNode(ThresholdTest, 1, Branches(Leaf(1, {0, 0, 0}), Leaf(1, {0, 20, 0}), std::move(high)),
                         row.cut);
    SetSoftBounds(state->Grow(), *tree);
    EXPECT_LE(tree->low, tree->mid);
    EXPECT_LE(tree->mid, tree->high);
    if (row.crisp) {
      EXPECT_EQ(tree->low, row.cut);
      EXPECT_EQ(tree->high, row.cut);
    } else {
      // The neighbouring values are 20 and 21, so the middle is 20.5; the cut itself remains 20.
      EXPECT_EQ(tree->mid, row.cut + 0.5f);  // halfway to the next value
      EXPECT_LE(tree->low, row.cut);
      EXPECT_GT(tree->high, row.cut);
    }
    // Trying out bounds must not leave altered weights behind, and in the row with unknown values
    // their cases are included.
    for (Case c : state->problem.cases) EXPECT_FLOAT_EQ(CaseWeight(c), 1.0f);
  }
}

TEST(SetSoftBounds, NoisyBoundaryWidensTheZone) {
  // With classes mixed on both sides of the cut, some of them are split.
  auto clean = LoadTreeState(ContinuousNames, ThresholdData({}, false));
  // Three classes are swapped on each side of the cut, so the totals stay at 20 each and just the
  // mixing near the cut differs.
  auto noisy = LoadTreeState(ContinuousNames, ThresholdData({16, 18, 19, 22, 23, 25}, false));
  float widths[2];
  testing::TreeState* states[2] = {clean.get(), noisy.get()};
  for (int k = 0; k < 2; ++k) {
    // The same hand-made counts serve both states, so a difference in width can come from the
    // cases alone.
    Tree tree = TestNode(ThresholdTest, 1,
                         Branches(Leaf(1, {0, 0, 0}), Leaf(1, {0, 20, 0}), Leaf(2, {0, 0, 20})), 20);
    SetSoftBounds(states[k]->Grow(), *tree);
    widths[k] = tree->high - tree->low;
  }
  EXPECT_GT(widths[1], widths[0]);
}

// One run of the whole chain; `stem` names the data folder as well as the .names and .data files
// in it.
struct Dataset {
  const char* stem;
  bool subsets;
  bool fuzzy;
  float cf = 0.25f;
  bool prunes = true;  // false: iris and zoo grow trees no estimate would cut, even at 1%
};

class SimplifyOnDataset : public ::testing::TestWithParam<Dataset> {};

int TrainingErrors(testing::TreeState& state, const TreeNode& tree) {
  int errors = 0;
  for (int i = 0; i < state.problem.CaseCount; ++i) {
    if (ClassifyByTree(state.Classify(), state.problem.cases[i], &tree) != CaseClass(state.problem.cases[i]))
      ++errors;
  }
  return errors;
}

// Every node that received cases counts them in its class weights and
// predicts its majority class; soft zones are ordered.
void ExpectSoundNodes(const TreeNode& node, bool fuzzy) {
  // Leaves that no case reached are passed over: they carry their parent's class weights with a
  // case weight of 0, so the sums would not agree.
  if (node.case_weight > 0) {
    float total = 0, most = 0;
    for (size_t c = 1; c < node.freq.size(); ++c) {
      total += node.freq[c];
      most = std::max(most, node.freq[c]);
    }
    // The tolerance grows with the node, since sharing unknown cases adds up many rounded
    // fractions; below a total of 1 it stays at 0.001.
    EXPECT_NEAR(node.case_weight, total, 1e-3 * std::max(1.0f, total));
    EXPECT_GE(node.freq[node.node_class], most - 1e-5f);
  }
  // Checked for fuzzy runs alone, as the soft bounds are not set in the others.
  if (node.type == ThresholdTest && fuzzy) {
    EXPECT_LE(node.low, node.mid);
    EXPECT_LE(node.mid, node.high);
  }
  // Leaves need forks of 0, because this loop is what ends the recursion. A failed ASSERT leaves
  // just the current call, so sibling nodes are still checked.
  for (int v = 1; v <= node.forks; ++v) {
    ASSERT_NE(node.branches[v], nullptr);
    ExpectSoundNodes(*node.branches[v], fuzzy);
  }
}

TEST_P(SimplifyOnDataset, PrunedTreeIsSmallerAndSound) {
  const Dataset& set = GetParam();
  const std::string stem = testing::DatasetFolder(set.stem) + "/" + set.stem;
  std::unique_ptr<testing::TreeState> state = testing::NewState<testing::TreeState>();
  state->options.Subsets = set.subsets;
  state->options.FuzzyThresholds = set.fuzzy;
  state->options.PruneCF = set.cf;
  ASSERT_TRUE(testing::ReadNamesText(*state, testing::ReadFile(stem + ".names")));
  ASSERT_TRUE(testing::ReadCasesText(*state, testing::ReadFile(stem + ".data")));
  // Comes after the options and the data, both of which it is given; the case weights are set
  // after that.
  AllocateTreeTables(state->problem, state->tables, state->options);
  ResetCaseWeights(state->Grow());
  Tree grown;
  state->progress.SetStage(StageConstructingTree);
  GrowTree(state->Grow(), 0, state->problem.CaseCount - 1, 0, grown);
  // Simplifying works in place, so the grown tree is kept aside for comparing sizes and errors.
  Tree pruned = CopyTree(*grown);
  state->progress.SetStage(StageSimplifyingTree);
  SimplifyTree(state->Grow(), *pruned, true);
  // Snapping comes before the soft bounds, which are laid around the cut and so need its final
  // value.
  SnapThresholds(state->Grow(), *pruned);
  if (set.fuzzy) SetSoftBounds(state->Grow(), *pruned);

  if (set.prunes) {
    EXPECT_LT(testing::LeafCount(*pruned), testing::LeafCount(*grown));
  } else {
    EXPECT_LE(testing::LeafCount(*pruned), testing::LeafCount(*grown));
  }
  ExpectSoundNodes(*pruned, set.fuzzy);
  // Growing, pruning and the soft bounds each split weights for a time; after the whole chain,
  // every case must be back at 1 within rounding.
  for (Case c : state->problem.cases) EXPECT_NEAR(CaseWeight(c), 1.0f, 1e-5);

  // Sizes and errors before and after, for the test report.
  RecordProperty("leaves", std::to_string(testing::LeafCount(*grown)) + " -> " +
                               std::to_string(testing::LeafCount(*pruned)));
  RecordProperty("training_errors", std::to_string(TrainingErrors(*state, *grown)) + " -> " +
                                        std::to_string(TrainingErrors(*state, *pruned)));
}

INSTANTIATE_TEST_SUITE_P(
    SharedDataSets, SimplifyOnDataset,
    ::testing::Values(Dataset{"iris", false, false, 0.25f, false}, Dataset{"iris", false, true, 0.25f, false},
                      Dataset{"glass", false, true}, Dataset{"pima", false, true},
                      Dataset{"breastcancer", false, false}, Dataset{"breastcancer", true, false},
                      Dataset{"housevotes", false, false}, Dataset{"housevotes", true, false},
                      Dataset{"soybean", false, false}, Dataset{"soybean", true, false},
                      Dataset{"zoo", false, false, 0.25f, false}, Dataset{"zoo", true, false, 0.25f, false},
                      Dataset{"letter", false, true}),
    [](const ::testing::TestParamInfo<Dataset>& info) {
      // GoogleTest needs unique names made of letters, digits and underscores, so a stem used
      // twice is told apart by its options, as in iris and iris_fuzzy.
      return std::string(info.param.stem) + (info.param.subsets ? "_subsets" : "") +
             (info.param.fuzzy ? "_fuzzy" : "") +
             (info.param.cf != 0.25f ? "_cf" + std::to_string(int(info.param.cf * 100)) : "");
    });

}  // namespace
}  // namespace trevik
