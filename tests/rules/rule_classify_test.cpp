#include "rules/rule_classify.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/rules_support.h"

namespace trevik {
namespace {

using rules_testing::RulesState;
using testing::D;
using testing::LeafOf;
using testing::MakeTreeState;
using testing::NA;
using testing::OneCase;
using testing::SetCosts;
using testing::Unknown;
using testing::X;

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
    auto state = MakeTreeState<RulesState>(2, {{"a", 4}, {"x"}}, {});
    EXPECT_EQ(StandardConditionTester(state->problem, OneCase(*state, {row.a, row.x}), row.condition),
              row.expect);
  }
}

Rule MakeRule(int rule_class, int vote_weight, Condition condition) {
  Rule rule;
  rule.Class = rule_class;
  rule.VoteWeight = vote_weight;
  rule.ConditionCount = 1;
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
  const Row rows[] = {
      {"no rule fires: default at 0.5", 5.5f, 6, 2, 0, 0.5f},
      {"first rule only", 2, 3, 2, 0, 0.7f},
      {"two rules vote", 4, 3, 1, 0.9f / 2, 0.7f / 2},
      {"two rules tie: default", 9, 3, 2, 0.9f / 2, 0.9f / 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto state = MakeTreeState<RulesState>(2, {{"x"}}, {});
    RuleSet rules = ExampleRules(2);
    rules.Rules[2].Conditions[1].Cut = row.rule2_cut;
    EXPECT_EQ(ClassifyByRuleSet(state->RuleClassify(), OneCase(*state, {X(row.x)}), rules), row.expect);
    EXPECT_FLOAT_EQ(state->classify.class_prob[1], row.prob1);
    EXPECT_FLOAT_EQ(state->classify.class_prob[2], row.prob2);
    EXPECT_FLOAT_EQ(state->classify.class_confidence, row.expect == 1 ? row.prob1 : row.prob2);
  }

  auto state = MakeTreeState<RulesState>(2, {{"x"}}, {});
  RuleSet empty;
  empty.DefaultClass = 1;
  EXPECT_EQ(ClassifyByRuleSet(state->RuleClassify(), OneCase(*state, {X(1)}), empty), 1);
  EXPECT_FLOAT_EQ(state->classify.class_confidence, 0.5f);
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
  const Row rows[] = {{false, 1, 1, 0, 0}, {true, 2, 1, 7 + 3, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.costs ? "with costs" : "without costs");
    auto state = MakeTreeState<RulesState>(2, {{"x"}}, {});
    if (row.costs) SetCosts(*state, {{0, 3}, {7, 0}});
    UtilityBandTally bands;
    bands.band_count = 3;
    bands.band_rules = {0, 1, 2};
    bands.band_errors = {0, 0, 0};
    bands.band_cost = {0, 0, 0};
    state->rule_classify.bands = &bands;
    RuleSet rules = ExampleRules(2);
    EXPECT_EQ(ClassifyByRuleSet(state->RuleClassify(), OneCase(*state, {X(4)}, 1), rules), 1);
    EXPECT_EQ(ClassifyByRuleSet(state->RuleClassify(), OneCase(*state, {X(6)}, 2), rules), 1);
    EXPECT_EQ(bands.band_errors[1], row.errors1);
    EXPECT_EQ(bands.band_errors[2], row.errors2);
    EXPECT_DOUBLE_EQ(bands.band_cost[1], row.cost1);
    EXPECT_DOUBLE_EQ(bands.band_cost[2], row.cost2);
  }
}

TEST(ClassifyByVote, TiesGoToTheRandomDefault) {
  auto state = MakeTreeState<RulesState>(2, {{"x"}}, {});
  state->classifiers.pruned.push_back(LeafOf({3, 0}));
  state->classifiers.pruned.push_back(LeafOf({0, 3}));
  state->random.ResetRandom(1);
  RandomGenerator twin;
  twin.ResetRandom(1);
  Case c = OneCase(*state, {X(1)});
  bool saw[3] = {false, false, false};
  for (int draw = 0; draw < 20; ++draw) {
    const int expect = static_cast<int>(twin.RandomFraction() * 2 + 1);
    EXPECT_EQ(ClassifyByVote(state->Vote(), c, 1, false), expect) << draw;
    EXPECT_FLOAT_EQ(state->classify.class_prob[1], 0.5f);
    saw[expect] = true;
  }
  EXPECT_TRUE(saw[1] && saw[2]);
}

TEST(ClassifyByVote, NoVotesLeaveProbabilitiesAtZero) {
  auto state = MakeTreeState<RulesState>(2, {{"x"}}, {});
  state->classifiers.pruned.push_back(LeafOf({0, 0}));
  state->classifiers.pruned.push_back(LeafOf({0, 0}));
  state->random.ResetRandom(1);
  const int predicted = ClassifyByVote(state->Vote(), OneCase(*state, {X(1)}), 1, false);
  EXPECT_GE(predicted, 1);
  EXPECT_LE(predicted, 2);
  for (int k = 0; k <= 2; ++k) EXPECT_EQ(state->classify.class_prob[k], 0) << k;
}

// A vote's choice for every default class, computed ahead of the draw,
// must be what ChooseClass makes of each default.
TEST(ChoiceForEveryDefault, IsChooseClassForEachDefault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* what;
    std::vector<float> class_prob;  // [1 .. ClassCount]
    bool costs;
    bool settled;
  };
  const Row rows[] = {
      {"one largest", {0.2f, 0.5f, 0.3f}, false, true},
      {"two tied at the top", {0.4f, 0.2f, 0.4f}, false, false},
      {"all tied", {0.25f, 0.25f, 0.25f, 0.25f}, false, false},
      {"no votes", {0, 0, 0}, false, false},
      {"zero and negative zero", {-0.0f, 0.0f}, false, false},
      {"tie below the top", {0.1f, 0.1f, 0.8f}, false, true},
      {"a NaN wins only as the default", {nan, 0.3f, 0.7f}, false, false},
      {"all NaN", {nan, nan}, false, false},
      {"costs decide", {0.5f, 0.5f, 0}, true, true},
      {"costs out of reach keep the default", {0.5f, 0.5f, 0}, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int classes = static_cast<int>(row.class_prob.size());
    auto state = MakeTreeState<RulesState>(classes, {{"x"}}, {});
    if (row.costs) {
      std::vector<std::vector<float>> costs(classes, std::vector<float>(classes, 1));
      for (int k = 0; k < classes; ++k) costs[k][k] = 0;
      if (std::string(row.what).find("out of reach") != std::string::npos) {
        for (auto& line : costs)
          for (float& cost : line) cost = cost != 0 ? 3e38f : 0;
      }
      SetCosts(*state, costs);
    }
    state->classify.class_prob.assign(1, 0.0f);
    state->classify.class_prob.insert(state->classify.class_prob.end(), row.class_prob.begin(),
                                      row.class_prob.end());
    const std::vector<float> kept = state->classify.class_prob;
    VoteChoice choice;
    ChoiceForEveryDefault(state->Classify(), row.costs, choice);
    EXPECT_EQ(choice.settled(), row.settled);
    for (int d = 1; d <= classes; ++d) {
      state->classify.class_prob = kept;
      EXPECT_EQ(choice.Of(d), ChooseClass(state->Classify(), d, row.costs)) << "default " << d;
    }
  }
}

// The vote found ahead and settled with the draw gives ClassifyByVote's
// class, tie or no tie.
TEST(DeferVote, SettledWithTheDrawIsTheVote) {
  for (const bool tie : {true, false}) {
    SCOPED_TRACE(tie ? "tie" : "no tie");
    auto state = MakeTreeState<RulesState>(3, {{"x"}}, {});
    state->classifiers.pruned.push_back(LeafOf({3, 0, 0}));
    state->classifiers.pruned.push_back(LeafOf({0, tie ? 3.0f : 2.0f, 0}));
    state->classifiers.pruned.push_back(LeafOf({0, 0, 5}));
    state->random.ResetRandom(3);
    RandomGenerator twin;
    twin.ResetRandom(3);
    Case c = OneCase(*state, {X(1)});
    VoteChoice choice;
    DeferVote(state->Vote(), c, 1, false, choice);
    EXPECT_EQ(choice.settled(), !tie);
    for (int draw = 0; draw < 12; ++draw) {
      const int expect = ClassifyByVote(state->Vote(), c, 1, false);
      EXPECT_EQ(choice.Of(VoteDefaultClass(twin.RandomFraction(), 3)), expect) << draw;
    }
  }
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
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "rulesets " << row.rulesets << " trials " << row.trials);
    auto state = MakeTreeState<RulesState>(2, {{"x"}}, {});
    state->options.RuleSets = row.rulesets;
    state->options.Trials = row.trials;
    state->classifiers.pruned.push_back(LeafOf({0, 3}));
    auto rules0 = std::make_unique<RuleSet>();
    rules0->DefaultClass = 1;
    auto rules1 = std::make_unique<RuleSet>(ExampleRules(2));
    state->classifiers.rulesets.push_back(std::move(rules0));
    state->classifiers.rulesets.push_back(std::move(rules1));
    EXPECT_EQ(ClassifyCase(state->Vote(), OneCase(*state, {X(2)})), row.expect);
  }
}

// Answers every condition with `answer`, counting the questions.
class AnsweringTest : public ConditionHook {
 public:
  bool TestCondition(const RuleClassifyContext&, Case, const Condition&) override {
    ++tested;
    return answer;
  }
  int tested = 0;
  bool answer = true;
};

TEST(ConditionHook, ConditionsGoThroughTheHook) {
  auto state = MakeTreeState<RulesState>(2, {{"x"}}, {});
  AnsweringTest hook;
  state->rule_classify.condition_hook = &hook;
  RuleSet rules = ExampleRules(1);
  Case c = OneCase(*state, {X(7)});
  EXPECT_TRUE(
      RuleFires(state->RuleClassify(), rules.Rules[1], c));  // x = 7 fails x <= 5, but the hook decides
  EXPECT_EQ(hook.tested, 1);
}

}  // namespace
}  // namespace trevik
