#include "rules/form_rules.h"

#include <gtest/gtest.h>

#include "support/rules_support.h"

namespace trevik {
namespace {

using rules_testing::AddCase;
using rules_testing::AddContinuous;
using rules_testing::AddDiscrete;
using rules_testing::Leaf;
using rules_testing::NewRulesState;
using rules_testing::SubsetNode;
using rules_testing::TallyTree;
using rules_testing::ThresholdNode;
using rules_testing::V;
using rules_testing::Values;
using rules_testing::ValueTestNode;
using rules_testing::X;

// The share of correct cases, smoothed by adding 1 and 2, in thousandths and rounded. Covering 6
// cases with all 6 correct gives 7000 / 8 = 875; with 3 correct it gives 500.
int VoteWeightOf(float cover, float correct) {
  return static_cast<int>((correct + 1) * 1000 / (cover + 2) + 0.5);
}

// x <= 5 goes to one leaf, x > 5 to the other; `low` and `high` are the
// (class, weight) of the cases on each side.
struct SplitCase {
  int case_class;
  float weight;
};
Tree SplitOnX(rules_testing::RulesState& state, const std::vector<SplitCase>& low,
              const std::vector<SplitCase>& high) {
  const int x = AddContinuous(state, "x");
  for (const SplitCase& c : low) AddCase(state, {X(2)}, c.case_class, c.weight);
  for (const SplitCase& c : high) AddCase(state, {X(8)}, c.case_class, c.weight);
  Tree tree = ThresholdNode(x, 5, Leaf(), Leaf(), Leaf());
  TallyTree(state, *tree);
  return tree;
}

// The candidate whose only condition is x <= 5 (outcome 2), or null.
const Rule* LowRule(const RuleSet& rules) {
  // The returned pointer leads into the ruleset, so the ruleset must outlive it.
  for (int r = 1; r <= rules.RuleCount; ++r) {
    const Rule& rule = rules.Rules[r];
    if (rule.ConditionCount == 1 && rule.Conditions[1].Kind == ThresholdTest &&
        rule.Conditions[1].Outcome == 2) {
      return &rule;
    }
  }
  return nullptr;
}

TEST(FormRules, SingleLeafGivesNoRulesAndDefaultFromClassFrequencies) {
  struct Row {
    int first, second;  // cases of class 1 and 2
    int leaf_class;
    int default_class;
  };
  const Row rows[] = {
      {3, 5, 1, 2},  // the heavier class wins over the leaf's class
      {5, 3, 2, 1},
      {4, 4, 2, 2},  // equal scores: the leaf's class stays
      {4, 4, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.first << "/" << row.second << " leaf class " << row.leaf_class);
    auto state = NewRulesState({"a", "b"});
    AddContinuous(*state, "x");
    for (int i = 0; i < row.first; ++i) AddCase(*state, {X(1)}, 1);
    for (int i = 0; i < row.second; ++i) AddCase(*state, {X(1)}, 2);
    Tree tree = Leaf();
    TallyTree(*state, *tree);
    tree->node_class = row.leaf_class;
    EXPECT_EQ(FormCandidateRules(state->Rules(), *tree).RuleCount, 0);
    std::unique_ptr<RuleSet> rules = FormRules(state->Rules(), *tree);
    EXPECT_EQ(rules->RuleCount, 0);
    EXPECT_EQ(rules->DefaultClass, row.default_class);
  }
}

// A is irrelevant: under both of its values, B <= 5 means X and B > 5 means
// Y. The leaves' rules lose A and the two copies of each merge; the nodes
// A = a1 and A = a2 give their one-condition rules after their leaves.
TEST(FormRules, IrrelevantConditionIsDroppedAndEqualRulesMerge) {
  auto state = NewRulesState({"X", "Y"});
  const int a = AddDiscrete(*state, "A", {"a1", "a2"});
  const int b = AddContinuous(*state, "B");
  for (int av : {2, 3}) {
    for (float bv : {1.0f, 2.0f, 3.0f}) AddCase(*state, {V(av), X(bv)}, 1);
    for (float bv : {7.0f, 8.0f, 9.0f}) AddCase(*state, {V(av), X(bv)}, 2);
  }
  std::vector<Tree> branches;
  branches.push_back(Leaf());
  for (int i = 0; i < 2; ++i) branches.push_back(ThresholdNode(b, 5, Leaf(), Leaf(), Leaf()));
  Tree tree = ValueTestNode(a, std::move(branches));
  TallyTree(*state, *tree);
  state->classifiers.current_trial = 2;

  RuleSet rules = FormCandidateRules(state->Rules(), *tree);
  struct Expected {
    int att, kind, outcome, rule_class;
    float cover, correct;
  };
  const Expected expected[] = {
      {b, ThresholdTest, 2, 1, 6, 6},
      {b, ThresholdTest, 3, 2, 6, 6},
      {a, ValueTest, 2, 1, 6, 3},  // an even node: the lower class
      {a, ValueTest, 3, 1, 6, 3},
  };
  ASSERT_EQ(rules.RuleCount, 4);
  for (int r = 1; r <= 4; ++r) {
    SCOPED_TRACE(r);
    const Rule& rule = rules.Rules[r];
    const Expected& e = expected[r - 1];
    EXPECT_EQ(rule.Number, r);
    EXPECT_EQ(rule.TrialNumber, 2);
    ASSERT_EQ(rule.ConditionCount, 1);
    EXPECT_EQ(rule.Conditions[1].TestAtt, e.att);
    EXPECT_EQ(rule.Conditions[1].Kind, e.kind);
    EXPECT_EQ(rule.Conditions[1].Outcome, e.outcome);
    EXPECT_EQ(rule.Class, e.rule_class);
    EXPECT_FLOAT_EQ(rule.Cover, e.cover);
    EXPECT_FLOAT_EQ(rule.Correct, e.correct);
    EXPECT_FLOAT_EQ(rule.Prior, 0.5f);
    EXPECT_EQ(rule.VoteWeight, VoteWeightOf(e.cover, e.correct));
  }
}

TEST(FormRules, TwoConditionRuleKeepsBothWhenEachMatters) {
  // Class X only where A = a1 and B <= 5.
  auto state = NewRulesState({"X", "Y"});
  const int a = AddDiscrete(*state, "A", {"a1", "a2"});
  const int b = AddContinuous(*state, "B");
  for (int i = 0; i < 4; ++i) {
    AddCase(*state, {V(2), X(1)}, 1);
    AddCase(*state, {V(2), X(9)}, 2);
    AddCase(*state, {V(3), X(1)}, 2);
    AddCase(*state, {V(3), X(9)}, 2);
  }
  std::vector<Tree> branches;
  branches.push_back(Leaf());
  branches.push_back(ThresholdNode(b, 5, Leaf(), Leaf(), Leaf()));
  branches.push_back(Leaf());
  Tree tree = ValueTestNode(a, std::move(branches));
  TallyTree(*state, *tree);

  // The leaf A = a1, B <= 5 comes first; B > 5 loses A (all of it is Y).
  RuleSet rules = FormCandidateRules(state->Rules(), *tree);
  ASSERT_EQ(rules.RuleCount, 4);
  const Rule& x_rule = rules.Rules[1];
  EXPECT_EQ(x_rule.Class, 1);
  ASSERT_EQ(x_rule.ConditionCount, 2);
  // Dropping either condition would admit 4 more cases: on equal covers the
  // lower depth comes first.
  EXPECT_EQ(x_rule.Conditions[1].TestAtt, a);
  EXPECT_EQ(x_rule.Conditions[2].TestAtt, b);
  EXPECT_FLOAT_EQ(x_rule.Cover, 4);
  EXPECT_FLOAT_EQ(x_rule.Correct, 4);
  EXPECT_EQ(rules.Rules[2].ConditionCount, 1);
  EXPECT_EQ(rules.Rules[2].Conditions[1].TestAtt, b);
  EXPECT_FLOAT_EQ(rules.Rules[2].Cover, 8);
}

TEST(FormRules, OnEqualEstimatesTheDeeperConditionIsDropped) {
  // Only A = a2, B > 5 is class Y. For the leaf A = a1, B <= 5 dropping
  // either condition admits 4 more X cases: the same estimate, 1/10.
  auto state = NewRulesState({"X", "Y"});
  const int a = AddDiscrete(*state, "A", {"a1", "a2"});
  const int b = AddContinuous(*state, "B");
  for (int i = 0; i < 4; ++i) {
    AddCase(*state, {V(2), X(1)}, 1);
    AddCase(*state, {V(2), X(9)}, 1);
    AddCase(*state, {V(3), X(1)}, 1);
    AddCase(*state, {V(3), X(9)}, 2);
  }
  std::vector<Tree> branches;
  branches.push_back(Leaf());
  branches.push_back(ThresholdNode(b, 5, Leaf(), Leaf(), Leaf()));
  branches.push_back(ThresholdNode(b, 5, Leaf(), Leaf(), Leaf()));
  Tree tree = ValueTestNode(a, std::move(branches));
  TallyTree(*state, *tree);

  RuleSet rules = FormCandidateRules(state->Rules(), *tree);
  ASSERT_GE(rules.RuleCount, 1);
  const Rule& first = rules.Rules[1];
  ASSERT_EQ(first.ConditionCount, 1);
  EXPECT_EQ(first.Conditions[1].TestAtt, a);
  EXPECT_EQ(first.Conditions[1].Outcome, 2);
  EXPECT_FLOAT_EQ(first.Cover, 8);
}

TEST(FormRules, OneConditionRuleIsNeverSimplified) {
  // Dropping x <= 5 would lower the estimate from 3/7 to 3/14, but a rule
  // keeps its last condition.
  auto state = NewRulesState({"X", "Y"});
  Tree tree = SplitOnX(*state, {{1, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}},
                       {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
  RuleSet rules = FormCandidateRules(state->Rules(), *tree);
  const Rule* low = LowRule(rules);
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->Class, 1);
  EXPECT_FLOAT_EQ(low->Cover, 5);
  EXPECT_FLOAT_EQ(low->Correct, 3);
}

TEST(FormRules, NodesBelowOneCaseAndRulesCoveringLittleFormNothing) {
  struct Row {
    const char* what;
    std::vector<SplitCase> low;
    float node_weight;  // < 0: as tallied
    bool formed;
  };
  const Row rows[] = {
      {"one case", {{1, 1}}, -1, true},
      {"0.98 of a case", {{1, 0.98f}}, 1.5f, false},
      {"0.5 + 0.45", {{1, 0.5f}, {1, 0.45f}}, 1.2f, false},
      {"1.2 of a case", {{1, 0.7f}, {1, 0.5f}}, -1, true},
      {"node below 1", {{1, 1}, {1, 1}, {1, 1}}, 0.95f, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = NewRulesState({"X", "Y"});
    Tree tree = SplitOnX(*state, row.low, {{2, 1}, {2, 1}, {2, 1}});
    if (row.node_weight >= 0) tree->branches[2]->case_weight = row.node_weight;
    RuleSet rules = FormCandidateRules(state->Rules(), *tree);
    EXPECT_EQ(LowRule(rules) != nullptr, row.formed);
  }
}

TEST(FormRules, PriorIsClassWeightOverCaseCount) {
  auto state = NewRulesState({"X", "Y"});
  Tree tree = SplitOnX(*state, {{1, 2}, {1, 2}, {1, 2}}, {{2, 1}, {2, 1}, {2, 1}});
  RuleSet rules = FormCandidateRules(state->Rules(), *tree);
  ASSERT_EQ(rules.RuleCount, 2);
  for (int r = 1; r <= 2; ++r) {
    const Rule& rule = rules.Rules[r];
    SCOPED_TRACE(rule.Class);
    // 6 cases: class X weighs 6, class Y 3.
    EXPECT_FLOAT_EQ(rule.Prior, rule.Class == 1 ? 1.0f : 0.5f);
    EXPECT_FLOAT_EQ(rule.Cover, rule.Class == 1 ? 6 : 3);
  }
}

TEST(FormRules, WithCostsTheTargetIsTheHeaviestClassAndCountsAreUnweighted) {
  auto state = NewRulesState({"X", "Y"});
  state->costs.matrix = {{0, 0, 0}, {0, 0, 1}, {0, 4, 0}};
  state->costs.weight_factor = {0, 2, 0.5f};
  // Weights start at the class factors.
  Tree tree = SplitOnX(*state, {{1, 2}, {1, 2}, {1, 2}, {2, 0.5f}}, {{2, 0.5f}, {2, 0.5f}});
  tree->branches[2]->node_class = 2;  // the tree may predict otherwise under costs
  RuleSet rules = FormCandidateRules(state->Rules(), *tree);
  const Rule* low = LowRule(rules);
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->Class, 1);
  EXPECT_FLOAT_EQ(low->Cover, 4);    // 3 x 2/2 + 0.5/0.5
  EXPECT_FLOAT_EQ(low->Correct, 3);  // (6.5 - 0.5) / 2
  EXPECT_FLOAT_EQ(low->Prior, 6.0f / 6 / 2);
}

TEST(FormRules, SubsetBranchOfOneValueGivesValueCondition) {
  auto state = NewRulesState({"X", "Y"});
  const int colour = AddDiscrete(*state, "colour", {"red", "green", "blue"});
  const int vc = state->problem.attributes[colour].value_count;
  for (int i = 0; i < 3; ++i) {
    AddCase(*state, {V(2)}, 1);
    AddCase(*state, {V(3 + i % 2)}, 2);
  }
  std::vector<ValueSet> sets{Values(vc, {2}), Values(vc, {1, 3, 4})};
  std::vector<Tree> branches;
  branches.push_back(Leaf());
  branches.push_back(Leaf());
  Tree tree = SubsetNode(colour, std::move(sets), std::move(branches));
  TallyTree(*state, *tree);

  RuleSet rules = FormCandidateRules(state->Rules(), *tree);
  ASSERT_EQ(rules.RuleCount, 2);
  const Condition& red = rules.Rules[1].Conditions[1];
  EXPECT_EQ(red.Kind, ValueTest);
  EXPECT_EQ(red.Outcome, 2);
  const Condition& others = rules.Rules[2].Conditions[1];
  EXPECT_EQ(others.Kind, SubsetTest);
  EXPECT_EQ(others.Outcome, 2);
  EXPECT_EQ(others.Subset, Values(vc, {1, 3, 4}));
  EXPECT_FLOAT_EQ(rules.Rules[2].Cover, 3);
}

TEST(SameRule, ComparesKindAttributeAndTheTestsOwnFields) {
  using rules_testing::SubsetCondition;
  using rules_testing::ThresholdCondition;
  using rules_testing::ValueCondition;
  // The base rule holds one condition of each kind, so that each row below can alter a single part
  // of it.
  Rule rule;
  rule.Class = 1;
  rule.ConditionCount = 3;
  rule.Conditions = {Condition{}, ValueCondition(1, 2), ThresholdCondition(2, 5, 3),
                     SubsetCondition(3, Values(9, {2, 4}), 1)};
  struct Row {
    const char* what;
    std::vector<Condition> conditions;  // [0] unused
    int rule_class;
    bool same;
  };
  // A subset condition is compared by its set, so a different branch number still counts as the
  // same rule. Conditions are compared position by position, so the same ones in another order
  // make a different rule.
  const Row rows[] = {
      {"identical", rule.Conditions, 1, true},
      {"subset branch differs",
       {Condition{}, ValueCondition(1, 2), ThresholdCondition(2, 5, 3),
        SubsetCondition(3, Values(9, {2, 4}), 2)},
       1,
       true},
      {"class", rule.Conditions, 2, false},
      {"value",
       {Condition{}, ValueCondition(1, 3), ThresholdCondition(2, 5, 3),
        SubsetCondition(3, Values(9, {2, 4}))},
       1,
       false},
      {"cut",
       {Condition{}, ValueCondition(1, 2), ThresholdCondition(2, 5.5f, 3),
        SubsetCondition(3, Values(9, {2, 4}))},
       1,
       false},
      {"outcome",
       {Condition{}, ValueCondition(1, 2), ThresholdCondition(2, 5, 2),
        SubsetCondition(3, Values(9, {2, 4}))},
       1,
       false},
      {"set",
       {Condition{}, ValueCondition(1, 2), ThresholdCondition(2, 5, 3),
        SubsetCondition(3, Values(9, {2, 9}))},
       1,
       false},
      {"attribute",
       {Condition{}, ValueCondition(4, 2), ThresholdCondition(2, 5, 3),
        SubsetCondition(3, Values(9, {2, 4}))},
       1,
       false},
      {"order",
       {Condition{}, ThresholdCondition(2, 5, 3), ValueCondition(1, 2),
        SubsetCondition(3, Values(9, {2, 4}))},
       1,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(SameRule(rule, row.conditions, 3, row.rule_class), row.same);
  }
  // These two conditions match the start of the rule, but the counts differ, so a mere prefix is
  // not the same rule.
  EXPECT_FALSE(SameRule(rule, {Condition{}, ValueCondition(1, 2), ThresholdCondition(2, 5, 3)}, 2, 1));
}

}  // namespace
}  // namespace trevik
