/*
 * Checks how a case gets its class: by walking a tree, by letting rules vote, or by combining
 * several classifiers. Trees are put together by hand from the leaves upward, so that node weights
 * follow from the branches and expected probabilities can be written as fractions. Many tests are
 * tables of rows with a new job for each row; they call the classifier and then read the outcome
 * from job->classify, which the next call overwrites. Classes, attributes, branches, rules and
 * conditions are numbered from 1. The last test replaces the walking and condition steps through
 * hooks.
 */
#include "tree/classify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/tree_support.h"

namespace trevik {
namespace {

using testing::D;
using testing::MakeTreeJob;
using testing::NA;
using testing::Unknown;
using testing::X;

// A leaf with class weights freq[1 ..]; its class is the heaviest.
Tree LeafOf(std::vector<float> class_weights) {
  // Slot 0 is a filler, so that freq can be indexed by class number.
  std::vector<float> freq{0};
  freq.insert(freq.end(), class_weights.begin(), class_weights.end());
  float total = 0;
  int best = 1;
  for (size_t k = 1; k < freq.size(); ++k) {
    total += freq[k];
    // The strict comparison keeps the lowest class on a tie. LeafOf({0, 0}) is therefore a leaf of
    // class 1 with weight 0, which serves as the empty leaf in the trees below.
    if (freq[k] > freq[best]) best = static_cast<int>(k);
  }
  return NewLeaf(freq, best, total, total - freq[best]);
}

// A test node over `branches` (1 ..), its class weights the branches' sums.
Tree TestOver(NodeType type, int att, std::vector<Tree> branches) {
  const size_t classes = branches.front()->freq.size();
  // The class count is taken from the first branch, so `branches` must not be empty. The node
  // begins as a leaf with zero weights that the loop adds up; its class 1 and error weight 0 are
  // not worked out from the branches.
  Tree node = NewLeaf(std::vector<float>(classes, 0), 1, 0, 0);
  AddBranches(*node, static_cast<int>(branches.size()));
  for (size_t i = 0; i < branches.size(); ++i) {
    for (size_t k = 1; k < classes; ++k) node->freq[k] += branches[i]->freq[k];
    node->case_weight += branches[i]->case_weight;
    node->branches[i + 1] = std::move(branches[i]);
  }
  node->type = type;
  node->att = att;
  return node;
}

// The argument order is the branch numbering of a threshold test: 1 for N/A, 2 for values up to
// the cut, 3 for values above it.
Tree ThresholdOver(int att, float cut, Tree na, Tree low, Tree high) {
  std::vector<Tree> branches;
  branches.push_back(std::move(na));
  branches.push_back(std::move(low));
  branches.push_back(std::move(high));
  Tree node = TestOver(ThresholdTest, att, std::move(branches));
  // With low and high on the cut there is no soft zone, so a known value goes down one side with
  // its full weight.
  node->cut = node->low = node->high = cut;
  return node;
}

// Laplace share of class k at a leaf with class weights freq and weight w.
float LeafShare(float weight, float freq_k, float case_weight, int classes) {
  // Weight 1 at a leaf (6, 0) gives class 1 a share of (6 + 1) / (2 + 6) = 7/8. The expectations
  // use this only for classes with weight at the leaf: class 2 there is expected to get 0, not
  // 1/8.
  return weight * (freq_k + 1) / (classes + case_weight);
}

// The case is appended to the job's problem, so repeated calls on one job add up. The class
// matters only where errors are counted, as in the utility band test.
Case OneCase(JobState& job, std::vector<AttValue> slots, int case_class = 1) {
  testing::AddTreeCase(job, {case_class, std::move(slots)});
  return job.problem.cases.back();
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
  // Between low and mid the low branch keeps 1 - 0.5 * (x - low) / (mid - low). At x = 4.015 that
  // is about 0.9925, which leaves 0.0075 for the high branch. Being under 0.01, that part is
  // dropped, and the low part is not scaled up to make good for it.
  const double soft_p = 1 - 0.5 * (4.015f - 4) / (5 - 4 + 0.000001);
  // In the unknown row the root weighs 8 and its branches 0, 6 and 2. Class 1 gets 6/8 * 7/8 =
  // 0.65625 and class 2 gets 2/8 * 3/4 = 0.1875, so the probabilities need not add up to 1. In the
  // N/A row the parent's weights give 7/10 and 3/10.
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
    auto job = MakeTreeJob(2, {{"x"}}, {});
    Tree tree = ExampleThreshold();
    // The zone is set on the finished tree, mid included, because ThresholdOver gives values to
    // cut, low and high alone.
    tree->low = row.low;
    tree->mid = row.mid;
    tree->high = row.high;
    Case c = OneCase(*job, {row.value});
    ClassifyByTree(*job, c, tree.get());
    EXPECT_NEAR(job->classify.class_prob[1], row.expect1, 1e-6);
    EXPECT_NEAR(job->classify.class_prob[2], row.expect2, 1e-6);
  }
}

TEST(ClassifyByTree, LeafVotes) {
  struct Row {
    const char* what;
    std::vector<float> freq;
    float case_weight;
    std::vector<float> expect;  // class_prob[1 ..]
  };
  const Row rows[] = {
      {"freq 3/0 gives 4/5 and nothing", {3, 0}, 3, {4.0f / 5, 0}},
      {"three classes", {2, 1, 0}, 3, {3.0f / 6, 2.0f / 6, 0}},
      // A root has no parent: a leaf without training weight votes alone.
      {"empty root leaf", {1, 0}, 0, {2.0f / 2, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int classes = static_cast<int>(row.freq.size());
    auto job = MakeTreeJob(classes, {{"x"}}, {});
    Tree tree = LeafOf(row.freq);
    // LeafOf would make the weight the sum of freq. Setting it apart allows a leaf with class
    // weight 1 but training weight 0, where the share becomes (1 + 1) / (2 + 0) = 1.
    tree->case_weight = row.case_weight;
    ClassifyByTree(*job, OneCase(*job, {X(1)}), tree.get());
    for (int k = 1; k <= classes; ++k) EXPECT_FLOAT_EQ(job->classify.class_prob[k], row.expect[k - 1]) << k;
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
  // Building a tree moves the branches into it, so each row needs a fresh set. In branch order the
  // leaves favour class 3 with weight 2, class 1 with weight 4 and class 2 with weight 2.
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
  // Two kinds of misfit are told apart. A value outside the range the test covers is spread over
  // the branches like an unknown one, whereas value 4 of b is in range but in no set, so the walk
  // stops and the node votes with its own weights: (4 + 1) / (3 + 8) = 5/11 for class 1.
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
    auto job = MakeTreeJob(3, {{"a", 3}, {"b", 4}}, {});
    std::vector<Tree> branches = make_branches();
    Tree tree;
    if (row.subset) {
      // Branch 1 {1}, branch 2 {2, 3}, branch 3 {} (value 4 nowhere).
      branches[2] = LeafOf({0, 2, 0});
      tree = TestOver(SubsetTest, 2, std::move(branches));
      // Four sets are needed for three branches, since elts is indexed by branch number and entry
      // 0 stays unused. The set of branch 3 is left empty.
      tree->elts.assign(4, MakeValueSet(4));
      SetBit(tree->elts[1], 1);
      SetBit(tree->elts[2], 2);
      SetBit(tree->elts[2], 3);
    } else {
      tree = TestOver(ValueTest, 1, std::move(branches));
    }
    // The attribute that is not tested gets the plain value 2, so only row.value can affect the
    // walk.
    Case c = OneCase(*job, {row.subset ? D(2) : row.value, row.subset ? row.value : D(2)});
    ClassifyByTree(*job, c, tree.get());
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(job->classify.class_prob[k], row.expect[k - 1], 1e-6) << k;
  }
}

TEST(ClassifyByTree, SwitchedOffAttribute) {
  auto job = MakeTreeJob(2, {{"x"}}, {});
  // The status bit is added to those already present, and the attribute remains the one the root
  // tests.
  job->problem.attributes[1].status |= StatusExcluded;
  Tree tree = ExampleThreshold();
  Case c = OneCase(*job, {X(1)});  // would go low

  // The chosen branch overrides the value: x = 1 belongs on the low side but is sent to the high
  // leaf, giving class 2 its 3/4.
  tree->switched_off_branch = tree->branches[3].get();
  ClassifyByTree(*job, c, tree.get());
  EXPECT_FLOAT_EQ(job->classify.class_prob[1], 0);
  EXPECT_FLOAT_EQ(job->classify.class_prob[2], LeafShare(1, 2, 2, 2));

  // Without a chosen branch the value counts as unknown.
  tree->switched_off_branch = nullptr;
  // The same case and tree are classified again, so this also shows that class_prob starts afresh.
  // If the earlier 0.75 were still there, class 2 would end at 0.9375 instead of 0.1875.
  ClassifyByTree(*job, c, tree.get());
  EXPECT_FLOAT_EQ(job->classify.class_prob[1], LeafShare(6.0f / 8, 6, 6, 2));
  EXPECT_FLOAT_EQ(job->classify.class_prob[2], LeafShare(2.0f / 8, 2, 2, 2));
}

// Spreading an unknown value divides branch weight by node weight, which is 0 / 0 here. The exact
// comparisons with 0 would fail on a NaN, and class 1 must still come back as the prediction.
TEST(ClassifyByTree, SpreadAtNodeWithoutWeight) {
  auto job = MakeTreeJob(2, {{"x"}}, {});
  Tree tree = ThresholdOver(1, 5, LeafOf({0, 0}), LeafOf({0, 0}), LeafOf({0, 0}));
  ASSERT_EQ(tree->case_weight, 0);
  EXPECT_EQ(ClassifyByTree(*job, OneCase(*job, {Unknown()}), tree.get()), 1);
  for (int k = 0; k <= 2; ++k) EXPECT_EQ(job->classify.class_prob[k], 0) << k;
}

// Takes the costs without filler entries and shifts them by one, so that matrix[predicted][real]
// works with class numbers. Row and column 0 stay 0, and each weight factor is 1, which leaves the
// case weights unscaled.
void SetCosts(JobState& job, std::vector<std::vector<float>> predicted_real) {
  const size_t n = predicted_real.size() + 1;
  job.costs.matrix.assign(n, std::vector<float>(n, 0));
  for (size_t p = 1; p < n; ++p) {
    for (size_t r = 1; r < n; ++r) job.costs.matrix[p][r] = predicted_real[p - 1][r - 1];
  }
  job.costs.weight_factor.assign(n, 1);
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
  // With the skewed costs, predicting 1 costs 0.3 * 5 = 1.5, predicting 2 costs 0.7 * 1 = 0.7 and
  // predicting 3 costs 5, so class 2 wins although class 1 is more probable. With the even costs,
  // classes 1 and 2 both cost 0.6 and class 3 costs 0.8; the default 3 has no say in that tie.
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
    auto job = MakeTreeJob(3, {{"x"}}, {});
    if (!row.costs.empty()) SetCosts(*job, row.costs);
    // The probabilities are written straight into the job, behind a filler for class 0, because
    // ChooseClass takes them from there and not as an argument.
    job->classify.class_prob = {0};
    job->classify.class_prob.insert(job->classify.class_prob.end(), row.prob.begin(), row.prob.end());
    EXPECT_EQ(ChooseClass(*job, row.default_class, !row.costs.empty()), row.expect);
    // The confidence is the plain probability of the chosen class even when costs decide: 0.3 in
    // the skewed row.
    EXPECT_EQ(job->classify.class_confidence, row.prob[row.expect - 1]);
  }
}

// What `outcome` means depends on `kind`: for 1 it is the value number to match, for 2 the
// threshold branch (1 for N/A, 2 up to the cut, 3 above it). For 3 the subset decides.
Condition MakeCondition(int kind, int att, float cut, int outcome, ValueSet subset = {}) {
  Condition condition;
  condition.Kind = kind;
  condition.TestAtt = att;
  condition.Cut = cut;
  condition.Outcome = outcome;
  condition.Subset = std::move(subset);
  return condition;
}

TEST(StandardConditionTester, Kinds) {
  ValueSet two_three = MakeValueSet(4);
  SetBit(two_three, 2);
  SetBit(two_three, 3);
  struct Row {
    const char* what;
    Condition condition;
    AttValue a, x;
    bool expect;
  };
  // Value 9 lies beyond the four values the set was made for, and the condition must simply fail.
  // The same goes for unknown values in all three kinds.
  const Row rows[] = {
      {"value matches", MakeCondition(1, 1, 0, 3), D(3), X(0), true},
      {"value differs", MakeCondition(1, 1, 0, 3), D(2), X(0), false},
      {"unknown value never matches", MakeCondition(1, 1, 0, 0), Unknown(), X(0), false},
      {"threshold low", MakeCondition(2, 2, 5, 2), D(2), X(5), true},
      {"threshold high", MakeCondition(2, 2, 5, 3), D(2), X(5.5f), true},
      {"threshold low fails above", MakeCondition(2, 2, 5, 2), D(2), X(5.5f), false},
      {"threshold N/A", MakeCondition(2, 2, 5, 1), D(2), NA(), true},
      {"threshold unknown", MakeCondition(2, 2, 5, 2), D(2), Unknown(), false},
      {"subset holds", MakeCondition(3, 1, 0, 1, two_three), D(3), X(0), true},
      {"subset lacks", MakeCondition(3, 1, 0, 1, two_three), D(4), X(0), false},
      {"subset beyond value_count", MakeCondition(3, 1, 0, 1, two_three), D(9), X(0), false},
      {"subset unknown", MakeCondition(3, 1, 0, 1, two_three), Unknown(), X(0), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto job = MakeTreeJob(2, {{"a", 4}, {"x"}}, {});
    EXPECT_EQ(StandardConditionTester(*job, OneCase(*job, {row.a, row.x}), row.condition), row.expect);
  }
}

Rule MakeRule(int rule_class, int vote_weight, Condition condition) {
  Rule rule;
  rule.Class = rule_class;
  rule.VoteWeight = vote_weight;
  rule.ConditionCount = 1;
  // Conditions are read from index 1, so an empty one fills slot 0 and ConditionCount leaves it
  // out.
  rule.Conditions = {Condition{}, std::move(condition)};
  return rule;
}

// Rules on x: x <= 5 gives class 2 (700), x > 3 gives class 1 (900),
// x > 8 gives class 2 (900).
RuleSet ExampleRules(int default_class) {
  RuleSet rules;
  rules.Rules.push_back(MakeRule(2, 700, MakeCondition(2, 1, 5, 2)));
  rules.Rules.push_back(MakeRule(1, 900, MakeCondition(2, 1, 3, 3)));
  rules.Rules.push_back(MakeRule(2, 900, MakeCondition(2, 1, 8, 3)));
  // RuleCount is set by hand and must be kept in step with the rules pushed above. The first of
  // them ends up at Rules[1].
  rules.RuleCount = 3;
  rules.DefaultClass = default_class;
  return rules;
}

TEST(ClassifyByRuleSet, Votes) {
  struct Row {
    const char* what;
    float x;
    float rule2_cut;
    int expect;
    float prob1, prob2;
  };
  // Votes are the rule weights in thousandths, divided by the number of rules that fire. At x = 4
  // rules 1 and 2 fire, giving class 1 0.9 / 2 = 0.45 and class 2 0.7 / 2 = 0.35. At x = 9 rules 2
  // and 3 give 0.45 each, and the default 2 settles it.
  const Row rows[] = {
      {"no rule fires: default at 0.5", 5.5f, 6, 2, 0, 0.5f},
      {"first rule only", 2, 3, 2, 0, 0.7f},
      {"two rules vote", 4, 3, 1, 0.9f / 2, 0.7f / 2},
      {"two rules tie: default", 9, 3, 2, 0.9f / 2, 0.9f / 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto job = MakeTreeJob(2, {{"x"}}, {});
    RuleSet rules = ExampleRules(2);
    // Raising this cut from 3 to 6 opens a gap from 5 to 6 in which no rule fires, as x = 5.5
    // needs.
    rules.Rules[2].Conditions[1].Cut = row.rule2_cut;
    EXPECT_EQ(ClassifyByRuleSet(*job, OneCase(*job, {X(row.x)}), rules), row.expect);
    EXPECT_FLOAT_EQ(job->classify.class_prob[1], row.prob1);
    EXPECT_FLOAT_EQ(job->classify.class_prob[2], row.prob2);
    EXPECT_FLOAT_EQ(job->classify.class_confidence, row.expect == 1 ? row.prob1 : row.prob2);
  }

  auto job = MakeTreeJob(2, {{"x"}}, {});
  // A ruleset without rules takes the same path as one in which none fires: the default class with
  // confidence 0.5.
  RuleSet empty;
  empty.DefaultClass = 1;
  EXPECT_EQ(ClassifyByRuleSet(*job, OneCase(*job, {X(1)}), empty), 1);
  EXPECT_FLOAT_EQ(job->classify.class_confidence, 0.5f);
}

TEST(ClassifyByRuleSet, UtilityBands) {
  // Bands end after rules 1 and 2. A class-1 case at x = 4: after rule 1
  // the votes say class 2, after rule 2 class 1. A class-2 case at x = 6:
  // no vote after rule 1 (the default 2 without costs; with costs every
  // class costs 0 and class 1 is taken), class 1 after rule 2.
  struct Row {
    bool costs;
    int errors1, errors2;
    double cost1, cost2;
  };
  // With costs, band 1 charges 7 for predicting 2 on the class 1 case and 3 for predicting 1 on
  // the class 2 case. Band 2 gets the first case right and charges 3 for the second. Without
  // costs, errors are counted and band_cost stays 0.
  const Row rows[] = {{false, 1, 1, 0, 0}, {true, 2, 1, 7 + 3, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.costs ? "with costs" : "without costs");
    auto job = MakeTreeJob(2, {{"x"}}, {});
    if (row.costs) SetCosts(*job, {{0, 3}, {7, 0}});
    UtilityBandTally bands;
    bands.band_count = 3;
    bands.band_rules = {0, 1, 2};
    bands.band_errors = {0, 0, 0};
    bands.band_cost = {0, 0, 0};
    // The job holds a pointer to this local tally, which both calls below add to; the sums are
    // checked after the second.
    job->classify.bands = &bands;
    RuleSet rules = ExampleRules(2);
    EXPECT_EQ(ClassifyByRuleSet(*job, OneCase(*job, {X(4)}, 1), rules), 1);
    EXPECT_EQ(ClassifyByRuleSet(*job, OneCase(*job, {X(6)}, 2), rules), 1);
    EXPECT_EQ(bands.band_errors[1], row.errors1);
    EXPECT_EQ(bands.band_errors[2], row.errors2);
    EXPECT_DOUBLE_EQ(bands.band_cost[1], row.cost1);
    EXPECT_DOUBLE_EQ(bands.band_cost[2], row.cost2);
  }
}

TEST(ClassifyByVote, TiesGoToTheRandomDefault) {
  auto job = MakeTreeJob(2, {{"x"}}, {});
  job->classifiers.pruned.push_back(LeafOf({3, 0}));
  job->classifiers.pruned.push_back(LeafOf({0, 3}));
  job->random.ResetRandom(1);
  // The twin starts from the same seed and is drawn from once per classification. The predictions
  // match only while ClassifyByVote also takes exactly one number per call.
  RandomGenerator twin;
  twin.ResetRandom(1);
  Case c = OneCase(*job, {X(1)});
  bool saw[3] = {false, false, false};
  for (int draw = 0; draw < 20; ++draw) {
    // The fraction is scaled to the two classes and cut to an integer: 0.3 gives 1.6 and so class
    // 1, 0.7 gives 2.4 and so class 2.
    const int expect = static_cast<int>(twin.RandomFraction() * 2 + 1);
    EXPECT_EQ(ClassifyByVote(*job, c, 1, false), expect) << draw;
    EXPECT_FLOAT_EQ(job->classify.class_prob[1], 0.5f);
    saw[expect] = true;
  }
  // Both classes must have turned up; otherwise a fixed default could pass the loop unnoticed.
  EXPECT_TRUE(saw[1] && saw[2]);
}

TEST(ClassifyByVote, NoVotesLeaveProbabilitiesAtZero) {
  auto job = MakeTreeJob(2, {{"x"}}, {});
  job->classifiers.pruned.push_back(LeafOf({0, 0}));
  job->classifiers.pruned.push_back(LeafOf({0, 0}));
  job->random.ResetRandom(1);
  // Neither leaf has any weight, so there is no vote total to divide by and the probabilities must
  // stay 0, not NaN. The class comes from the random default, hence only its range is checked.
  const int predicted = ClassifyByVote(*job, OneCase(*job, {X(1)}), 1, false);
  EXPECT_GE(predicted, 1);
  EXPECT_LE(predicted, 2);
  for (int k = 0; k <= 2; ++k) EXPECT_EQ(job->classify.class_prob[k], 0) << k;
}

TEST(ClassifyCase, UsesTheCurrentClassifier) {
  struct Row {
    bool rulesets;
    int trials;
    int expect;
  };
  // Trial 0: the tree says 2, the empty ruleset 1 (0.5); trial 1's rules
  // say 2 (0.7) at x = 2.
  const Row rows[] = {{false, 1, 2}, {true, 1, 1}, {true, 2, 2}};
  // Both rulesets are stored in each row, so the Trials option, not the number stored, decides how
  // many vote. With Trials 1 the first one's default 1 stands; with Trials 2 class 2 wins by 0.7
  // to 0.5.
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "rulesets " << row.rulesets << " trials " << row.trials);
    auto job = MakeTreeJob(2, {{"x"}}, {});
    job->options.RuleSets = row.rulesets;
    job->options.Trials = row.trials;
    job->classifiers.pruned.push_back(LeafOf({0, 3}));
    auto rules0 = std::make_unique<RuleSet>();
    rules0->DefaultClass = 1;
    auto rules1 = std::make_unique<RuleSet>(ExampleRules(2));
    job->classifiers.rulesets.push_back(std::move(rules0));
    job->classifiers.rulesets.push_back(std::move(rules1));
    EXPECT_EQ(ClassifyCase(*job, OneCase(*job, {X(2)})), row.expect);
  }
}

// Records the nodes walked and the conditions tested, then does the
// standard thing (or answers every condition with `answer`).
class RecordingHooks : public ClassifyHooks {
 public:
  void WalkTree(JobState& job, Case c, const TreeNode* node, const TreeNode* parent, float weight) override {
    // The node is noted before the standard walker goes on to its branches, so `walked` lists
    // parents ahead of their children. The pointers are borrowed from the tree, which has to
    // outlive their use.
    walked.push_back(node);
    StandardTreeWalker(job, c, node, parent, weight);
  }
  // The condition itself is not looked at, so a result that follows `answer` shows that the hook
  // was asked.
  bool TestCondition(JobState&, Case, const Condition&) override {
    ++tested;
    return answer;
  }
  std::vector<const TreeNode*> walked;
  int tested = 0;
  bool answer = true;
};

TEST(ClassifyHooks, WalkAndTestGoThroughTheHooks) {
  auto job = MakeTreeJob(2, {{"x"}}, {});
  RecordingHooks hooks;
  job->classify.hooks = &hooks;
  Tree tree = ExampleThreshold();
  Case c = OneCase(*job, {X(7)});
  EXPECT_EQ(ClassifyByTree(*job, c, tree.get()), 2);
  // x = 7 is above the cut 5, so the root and its high branch are the two nodes expected. A count
  // of 2 also shows that the standard walker returns to the hook for the child. The check is fatal
  // because the lines below index the list.
  ASSERT_EQ(hooks.walked.size(), 2u);
  EXPECT_EQ(hooks.walked[0], tree.get());
  EXPECT_EQ(hooks.walked[1], tree->branches[3].get());

  RuleSet rules = ExampleRules(1);
  EXPECT_TRUE(RuleFires(*job, rules.Rules[1], c));  // x = 7 fails x <= 5, but the hook decides
  EXPECT_EQ(hooks.tested, 1);
}

}  // namespace
}  // namespace trevik
