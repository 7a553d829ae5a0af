/*
 * The choice of the final rules from a set of candidates is tested from the bottom up: logarithm
 * tables, coding costs in bits, the steps of RuleSelection, then the order of the rules and the
 * default class. Expected costs are worked out here by separate formulas, not read from the tables
 * under test. RuleSelection is driven step by step, with Prepare first, then InitialSelection and
 * HillClimb, so that the selection can be looked at in between. The cases are few and made by
 * hand, which lets covers and errors be counted on paper.
 */
#include "rules/select_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "rules/form_rules.h"
#include "support/rules_support.h"

namespace trevik {
namespace {

using rules_testing::AddCase;
using rules_testing::AddContinuous;
using rules_testing::AddDiscrete;
using rules_testing::Leaf;
using rules_testing::MakeRule;
using rules_testing::NewRulesState;
using rules_testing::SubsetCondition;
using rules_testing::TallyTree;
using rules_testing::ThresholdCondition;
using rules_testing::ThresholdNode;
using rules_testing::V;
using rules_testing::ValueCondition;
using rules_testing::Values;
using rules_testing::ValueTestNode;
using rules_testing::X;

double Log2Choose(int n, int k) {
  return (std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0)) / std::log(2.0);
}
double Log2Fact(int n) { return std::lgamma(n + 1.0) / std::log(2.0); }

TEST(EnsureLogTables, GrowingInStepsGivesTheSameTableAsOneBuild) {
  RuleTables whole;
  EnsureLogTables(whole, 5000);
  // A limit of 5000 needs 5001 entries, as the table is indexed from 0 to the limit inclusive.
  ASSERT_EQ(whole.Log2FactTable.size(), 5001u);
  EXPECT_EQ(whole.Log2FactTable[0], 0);
  EXPECT_EQ(whole.Log2FactTable[1], 0);
  for (int i : {2, 3, 10, 170, 5000})
    EXPECT_NEAR(whole.Log2FactTable[i], Log2Fact(i), 1e-9 * Log2Fact(i)) << i;

  // The steps include limits smaller than one already reached. These must leave the table alone,
  // neither shortening nor rebuilding it differently.
  const std::vector<int> steps[] = {{0, 1, 2, 5000}, {100, 50, 4999, 5000}, {1, 4096, 2, 5000}};
  for (const std::vector<int>& limits : steps) {
    RuleTables tables;
    size_t longest = 0;
    for (int limit : limits) {
      EnsureLogTables(tables, limit);
      // The largest limit so far sets the expected size: after 100 a request for 50 still leaves
      // 101 entries.
      longest = std::max(longest, static_cast<size_t>(limit) + 1);
      EXPECT_EQ(tables.Log2FactTable.size(), longest) << "no room beyond the need";
    }
    // Exact equality means an entry may not depend on where an earlier growth stopped, so code
    // lengths do not vary with the history of the table.
    EXPECT_EQ(tables.Log2FactTable, whole.Log2FactTable) << "every entry bit for bit";
  }
}

TEST(CodeLength, RuleBitsPlusExceptionBitsWithErrorsClampedToTheCases) {
  RuleTables tables;
  EnsureLogTables(tables, 200);
  struct Row {
    int n, classes, rules;
    double bits, errors;
    int rounded;  // the error count chosen among the n cases
  };
  const Row rows[] = {
      {100, 2, 3, 20, 4, 4},                           // two classes: no wrong-class term
      {100, 4, 0, 0, 10.3, 10}, {100, 3, 2, 1, 0, 0},  // rule bits below log2(s!) count 0
      {100, 3, 2, 10, 2.5, 3},                         // halves away from zero
      {50, 2, 1, 5, 57.5, 50},                         // boosted weights can exceed the case count
      {50, 3, 1, 5, -0.2, 0},                          // an estimated change can go below 0
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "n " << row.n << " errors " << row.errors);
    // Rule bits are reduced by log2 of rules! and then count a quarter. The first row gives 0.25 *
    // (20 - 2.585) = 4.354, plus 21.903 for choosing 4 of 100 cases, plus 4 errors, about 30.26 in
    // all. Only the choice uses the rounded and clamped count. The last two terms take the errors
    // as they are, so 57.5 counts in full and -0.2 lowers the sum.
    const double expected = 0.25 * std::max(0.0, row.bits - Log2Fact(row.rules)) +
                            Log2Choose(row.n, row.rounded) + row.errors +
                            row.errors * std::log2(row.classes - 1.0);
    EXPECT_NEAR(CodeLength(tables, row.n, row.classes, row.rules, row.bits, row.errors), expected, 1e-9);
  }
}

TEST(ConditionBits, AttributeChoicePlusTheBitsOfTheTest) {
  auto state = NewRulesState({"yes", "no"});
  const int colour = AddDiscrete(*state, "colour", {"red", "green", "blue", "white"});
  const int size = AddDiscrete(*state, "size", {"s", "m", "l", "xl"}, true);
  const int x = AddContinuous(*state, "x");
  const int empty = AddDiscrete(*state, "empty", {"p", "q"});
  const int label = AddContinuous(*state, "label");
  // An ignored attribute cannot appear in a condition, so it must not add to the number of
  // attributes to choose from.
  state->problem.attributes[label].status = StatusIgnore;
  // colour: red 4, green 2, blue 1, unknown 1 of 8 cases; "empty" never known.
  for (int v : {2, 2, 2, 2, 3, 3, 4, 0}) {
    AddCase(*state, {v == 0 ? UnknownValue() : V(v), V(3), X(1), UnknownValue(), X(0)}, 1);
  }
  RuleTables& tables = state->rule_tables;
  EnsureLogTables(tables, 20);
  // Built only after the cases and the ignored status are in place, because the bits are worked
  // out from both.
  BuildAttributeBits(tables, state->problem, state->problem.CaseCount);
  const double choice = 2;  // four usable attributes; the label is not one
  // Each value costs minus log2 of its share, weighted by that share: 0.5 for red, 0.5 for green
  // and 0.375 for blue, 1.375 in all. The unknown case adds no term of its own but stays in the
  // divisor 8.
  const double entropy = (3 - 2) * 4 / 8.0 + (3 - 1) * 2 / 8.0 + (3 - 0) * 1 / 8.0;
  EXPECT_DOUBLE_EQ(tables.AttributeChoiceBits, choice);
  // White is declared but no case has it, so three values are present, not four.
  EXPECT_EQ(tables.ValuesPresent[colour], 3);

  struct Row {
    const char* what;
    Condition condition;
    double bits;
  };
  // A test on one value costs the average 1.375 bits of the attribute, not the 1 bit of red
  // itself. A threshold adds nothing to the choice of attribute. Two of the three colours present
  // can be picked in 3 ways, hence log2(3), and a subset listing more values than are present
  // costs the same instead of running out of range. With no value present there is nothing to add.
  const Row rows[] = {
      {"value", ValueCondition(colour, 2), choice + entropy},
      {"threshold", ThresholdCondition(x, 1, 2), choice},
      {"ordered subset", SubsetCondition(size, Values(5, {3, 4})), choice + 1 + 0.5 * std::log2(4.0)},
      {"two of three present", SubsetCondition(colour, Values(5, {2, 3})), choice + std::log2(3.0)},
      {"more than present", SubsetCondition(colour, Values(5, {2, 3, 4, 5})), choice + std::log2(3.0)},
      {"none present", SubsetCondition(empty, Values(3, {2, 3})), choice},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_NEAR(ConditionBits(tables, state->problem, row.condition), row.bits, 1e-6);
  }

  Rule rule;
  rule.ConditionCount = 3;
  rule.Conditions = {Condition{}, rows[0].condition, rows[1].condition, rows[2].condition};
  // The bits of the conditions are 3.375, 2 and 4. Stating their number adds log2(3), and log2(3!)
  // comes off because their order carries no information, so the rule costs 8.375.
  EXPECT_NEAR(RuleBits(tables, state->problem, rule),
              rows[0].bits + rows[1].bits + rows[2].bits + std::log2(3.0) - std::log2(6.0), 1e-6);
}

// 20 cases with x <= 5 are class 1, 5 with x > 5 are class 2.
std::unique_ptr<rules_testing::RulesState> TwoSidedJob(RuleSet& candidates) {
  auto state = NewRulesState({"a", "b"});
  const int x = AddContinuous(*state, "x");
  for (int i = 0; i < 20; ++i) AddCase(*state, {X(1)}, 1);
  for (int i = 0; i < 5; ++i) AddCase(*state, {X(9)}, 2);
  // The three leaves are the branches for N/A, at or below 5 and above 5. No case takes the first,
  // so two candidates are expected.
  Tree tree = ThresholdNode(x, 5, Leaf(), Leaf(), Leaf());
  // A tree made by hand knows nothing of the cases, so they are tallied into it before rules are
  // formed from it.
  TallyTree(*state, *tree);
  candidates = FormCandidateRules(state->Rules(), *tree);
  return state;
}

TEST(SelectRules, RuleBelowMinCasesIsLeftOutFirstButHillClimbingAddsIt) {
  RuleSet candidates;
  auto state = TwoSidedJob(candidates);
  // Set after the candidates were formed, so the limit of 10 acts on the selection alone and the
  // rule with 5 cases is still among them.
  state->options.MinCases = 10;
  ASSERT_EQ(candidates.RuleCount, 2);
  ASSERT_EQ(candidates.Rules[2].Class, 2);
  ASSERT_LT(candidates.Rules[2].Correct, 10);

  RuleSelection selection(state->Rules(), candidates);
  selection.Prepare();
  // Hill climbing starts from this selection. The checks in between show that rule 2 comes in
  // through climbing and not at the start.
  selection.InitialSelection();
  EXPECT_TRUE(selection.selected(1));
  EXPECT_FALSE(selection.selected(2));
  selection.HillClimb();
  EXPECT_TRUE(selection.selected(1));
  EXPECT_TRUE(selection.selected(2));
}

TEST(SelectRules, InitialSelectionTakesARuleOnlyOnce) {
  // With MinCases 0 a rule that claims nothing still qualifies; taking it
  // again would never lower what its class has left to cover.
  auto state = NewRulesState({"a", "b"});
  const int x = AddContinuous(*state, "x");
  for (int i = 0; i < 3; ++i) {
    AddCase(*state, {X(1)}, 2);
    AddCase(*state, {X(9)}, 1);
  }
  state->options.MinCases = 0;
  RuleSet candidates;
  candidates.Rules.push_back(MakeRule(*state, 1, {ThresholdCondition(x, 5, 2)}));
  candidates.RuleCount = 1;
  // The rule covers the three cases at x = 1, all of class 2, while it predicts class 1. Its class
  // still has three cases to cover after it is taken, so only its being selected already can keep
  // it from being taken again.
  ASSERT_EQ(candidates.Rules[1].Correct, 0);
  RuleSelection selection(state->Rules(), candidates);
  selection.Prepare();
  selection.InitialSelection();
  EXPECT_TRUE(selection.selected(1));
}

TEST(SelectRules, CoveredCasesAndOverlapsAreAscendingLists) {
  auto state = NewRulesState({"a", "b"});
  const int x = AddContinuous(*state, "x");
  for (float v : {1.0f, 4.0f, 6.0f, 9.0f, 2.0f}) AddCase(*state, {X(v)}, v < 5 ? 1 : 2);
  RuleSet candidates;
  candidates.Rules.push_back(MakeRule(*state, 2, {ThresholdCondition(x, 5, 3)}));  // cases 2, 3
  candidates.Rules.push_back(MakeRule(*state, 1, {ThresholdCondition(x, 3, 2)}));  // cases 0, 4
  candidates.Rules.push_back(MakeRule(*state, 1, {ThresholdCondition(x, 7, 2)}));  // cases 0, 1, 2, 4
  candidates.RuleCount = 3;
  RuleSelection selection(state->Rules(), candidates);
  selection.Prepare();
  EXPECT_EQ(selection.covered_cases(1), (std::vector<int>{2, 3}));
  EXPECT_EQ(selection.covered_cases(2), (std::vector<int>{0, 4}));
  EXPECT_EQ(selection.covered_cases(3), (std::vector<int>{0, 1, 2, 4}));
  // Rules 1 and 3 share case 2, where x is 6, and rules 2 and 3 share cases 0 and 4, while rules 1
  // and 2 have none in common. A rule is in its own list, and index 0 lists all the rules.
  EXPECT_EQ(selection.overlapping_rules(0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(selection.overlapping_rules(1), (std::vector<int>{1, 3}));
  EXPECT_EQ(selection.overlapping_rules(2), (std::vector<int>{2, 3}));
  EXPECT_EQ(selection.overlapping_rules(3), (std::vector<int>{1, 2, 3}));
}

// The predicted change of every rule equals the change that toggling it
// makes, in every selection of five overlapping rules, with equal votes
// among them so that ties between classes decide.
TEST(SelectRules, ToggleErrorChangeIsTheChangeInErrors) {
  auto state = NewRulesState({"a", "b", "c"});
  const int x = AddContinuous(*state, "x");
  const int y = AddContinuous(*state, "y");
  const float weights[] = {1, 0.5f, 2, 1.25f};
  int n = 0;
  for (int xi = 1; xi <= 9; xi += 2) {
    for (int yi = 1; yi <= 9; yi += 2) {
      // Classes alternate over the grid of 25 cases so that the rules cover mixed classes. The
      // uneven weights would expose a change in errors that counted cases instead of summing their
      // weights.
      AddCase(*state, {X(static_cast<float>(xi)), X(static_cast<float>(yi))}, (xi + 2 * yi) % 3 + 1,
              weights[n++ % 4]);
    }
  }
  struct Spec {
    int rule_class, att, outcome, vote_weight;
    float cut;
  };
  const Spec specs[] = {
      {1, x, 2, 600, 5}, {2, y, 2, 600, 5}, {3, x, 3, 800, 3}, {2, x, 2, 200, 8}, {1, y, 3, 200, 2}};
  RuleSet candidates;
  for (const Spec& s : specs) {
    Rule rule = MakeRule(*state, s.rule_class, {ThresholdCondition(s.att, s.cut, s.outcome)});
    // Replaces the vote weight from the rule's figures to force ties. At x = 5, y = 3 all five
    // rules fire and the weights add up to 600 + 200 for class 1, 600 + 200 for class 2 and 800
    // for class 3.
    rule.VoteWeight = s.vote_weight;
    candidates.Rules.push_back(std::move(rule));
  }
  candidates.RuleCount = 5;
  RuleSelection selection(state->Rules(), candidates);
  selection.Prepare();
  // Here `state` is a bit mask that hides the job's state: bit r - 1 set means that rule r is
  // selected, so 6 stands for rules 2 and 3. Only the rules that differ from the previous mask are
  // toggled, which carries the running totals through all 32 selections without a fresh start.
  for (int state = 0; state < 32; ++state) {
    for (int r = 1; r <= 5; ++r) {
      if (selection.selected(r) != (((state >> (r - 1)) & 1) != 0)) selection.Toggle(r);
    }
    for (int r = 1; r <= 5; ++r) {
      SCOPED_TRACE(::testing::Message() << "selection " << state << " rule " << r);
      const double before = selection.Errors();
      // The prediction has to be read before the toggle, as it refers to the current selection.
      const float predicted = selection.ToggleErrorChange(r);
      selection.Toggle(r);
      const double after = selection.Errors();
      // Toggling back restores the selection of the mask for the next rule.
      selection.Toggle(r);
      EXPECT_NEAR(after - before, predicted, 1e-5);
    }
  }
}

// Group g1 holds 30 cases of class c, g2 10 of class b, g3 3 of class a:
// three disjoint, exact rules whose usefulness is their cover.
TEST(SelectRules, OrderByClassOrByUtility) {
  struct Row {
    int bands;
    std::vector<int> classes;  // of rules 1 .. 3
  };
  // With bands in use the order follows usefulness, so the rule covering 30 cases, of class 3,
  // comes first and the one covering 3 comes last.
  const Row rows[] = {
      {0, {1, 2, 3}}, {4, {3, 2, 1}},  // the last rule left when the least useful go first
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bands);
    auto state = NewRulesState({"a", "b", "c"});
    const int group = AddDiscrete(*state, "group", {"g1", "g2", "g3"});
    for (int i = 0; i < 30; ++i) AddCase(*state, {V(2)}, 3);
    for (int i = 0; i < 10; ++i) AddCase(*state, {V(3)}, 2);
    for (int i = 0; i < 3; ++i) AddCase(*state, {V(4)}, 1);
    std::vector<Tree> branches;
    // One branch for each value number from 1 to 4: N/A, then the three groups. The N/A leaf gets
    // no cases and yields no rule, which leaves the three expected below.
    for (int i = 0; i < 4; ++i) branches.push_back(Leaf());
    Tree tree = ValueTestNode(group, std::move(branches));
    TallyTree(*state, *tree);
    state->options.UtilityBands = row.bands;

    std::unique_ptr<RuleSet> rules = FormRules(state->Rules(), *tree);
    ASSERT_EQ(rules->RuleCount, 3);
    for (int r = 1; r <= 3; ++r) {
      EXPECT_EQ(rules->Rules[r].Number, r);
      EXPECT_EQ(rules->Rules[r].Class, row.classes[r - 1]);
    }
    // Class 3 holds 30 of the 43 cases and is the default in both orders, so reordering the rules
    // must not affect it.
    EXPECT_EQ(rules->DefaultClass, 3);
  }
}

TEST(SelectRules, DefaultClassFavoursTheUncoveredCases) {
  // Only the class-1 side has a rule: the uncovered class-2 cases decide.
  auto state = NewRulesState({"a", "b"});
  const int x = AddContinuous(*state, "x");
  for (int i = 0; i < 20; ++i) AddCase(*state, {X(1)}, 1);
  for (int i = 0; i < 5; ++i) AddCase(*state, {X(9)}, 2);
  RuleSet candidates;
  candidates.Rules.push_back(MakeRule(*state, 1, {ThresholdCondition(x, 5, 2)}));
  candidates.RuleCount = 1;
  // Starts out as the class with 20 of the 25 cases, so the 2 expected at the end can only come
  // from SelectRules choosing the default again. All 20 are covered by the rule, which leaves the
  // five of class 2.
  candidates.DefaultClass = 1;
  SelectRules(state->Rules(), candidates);
  ASSERT_EQ(candidates.RuleCount, 1);
  EXPECT_EQ(candidates.DefaultClass, 2);
}

}  // namespace
}  // namespace trevik
