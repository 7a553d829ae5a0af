/*
 * Rules, conditions and rulesets are written to an in-memory report and compared with exact
 * strings, tabs and line ends included. No training cases are involved: each test adds attributes
 * to a fresh state, builds rules by hand with the figures it wants, and so can place a value right
 * at a rounding or wrapping edge. Attributes have to be added first, because conditions refer to
 * them by the number that adding returns.
 */
#include "rules/ruleset_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/rules_support.h"

namespace trevik {
namespace {

using rules_testing::AddContinuous;
using rules_testing::AddDiscrete;
using rules_testing::NewRulesState;
using rules_testing::SubsetCondition;
using rules_testing::ThresholdCondition;
using rules_testing::ValueCondition;
using rules_testing::Values;

// The figures are stored as given and nothing is derived from the conditions but their count, so a
// test may combine values that forming would not produce.
Rule TextRule(int number, float cover, float correct, float prior, int vote_weight,
              std::vector<Condition> conditions, int rule_class = 1) {
  Rule rule;
  rule.Number = number;
  rule.Cover = cover;
  rule.Correct = correct;
  rule.Prior = prior;
  rule.VoteWeight = vote_weight;
  rule.Class = rule_class;
  // The count covers the real conditions only. Conditions are stored from index 1, so the vector
  // ends up one longer than ConditionCount, with an empty entry at 0.
  rule.ConditionCount = static_cast<int>(conditions.size());
  rule.Conditions.resize(1);
  for (Condition& c : conditions) rule.Conditions.push_back(std::move(c));
  return rule;
}

// Opening the report anew drops what an earlier call wrote, so a test can call this repeatedly on
// one state and get only the latest text.
std::string RuleText(rules_testing::RulesState& state, const Rule& rule) {
  state.report.OpenInMemory();
  WriteRule(state.RuleTextOf(), rule);
  return state.report.memory();
}

std::string ConditionText(rules_testing::RulesState& state, const Condition& condition) {
  state.report.OpenInMemory();
  WriteCondition(state.RuleTextOf(), condition);
  return state.report.memory();
}

TEST(WriteRule, WorkedExampleWithConditionsSortedByAttribute) {
  auto state = NewRulesState({"play", "dont"});
  const int outlook = AddDiscrete(*state, "outlook", {"sunny", "overcast", "rain"});
  const int humidity = AddContinuous(*state, "humidity");
  // Stored humidity first: the text lists conditions by attribute number.
  Rule rule = TextRule(3, 31.2f, 29.1f, 0.378f, 914,
                       {ThresholdCondition(humidity, 75, 3), ValueCondition(outlook, 2)}, 2);
  // The figure after the slash is cover less correct, 31.2 - 29.1 = 2.1. The lift sets the rule's
  // accuracy against the prior of its class: 0.914 / 0.378 = 2.42, printed as 2.4. Value 2 of
  // outlook prints as "sunny" because number 1 is kept for N/A.
  EXPECT_EQ(RuleText(*state, rule),
            "\nRule 3: (31.2/2.1, lift 2.4)\n"
            "\toutlook = sunny\n"
            "\thumidity > 75\n"
            "\t->  class dont  [0.914]\n");
}

TEST(WriteRule, StatisticsLine) {
  struct Row {
    float cover, correct, prior;
    int trials, trial, vote_weight;
    const char* head;
  };
  const Row rows[] = {
      {8, 8, 0.5f, 1, 0, 900, "\nRule 1: (8, lift 1.8)\n"},
      {5, 4.95f, 0.5f, 1, 0, 850, "\nRule 1: (5, lift 1.7)\n"},  // within 0.1: no error count
      {5, 4.9f, 0.5f, 1, 0, 843, "\nRule 1: (5, lift 1.7)\n"},   // exactly 0.1 below cover
      {5, 4.8f, 0.5f, 1, 0, 829, "\nRule 1: (5/0.2, lift 1.7)\n"},
      {12.34f, 10, 0.25f, 1, 0, 771, "\nRule 1: (12.3/2.3, lift 3.1)\n"},
      {2.05f, 2.05f, 1, 1, 0, 753, "\nRule 1: (2.1, lift 0.8)\n"},  // 10 x 2.05f is 20.5 in float
      {8, 8, 0.5f, 3, 0, 900, "\nRule 0/1: (8, lift 1.8)\n"},       // boosting: trial/rule
      {8, 8, 0.5f, 10, 7, 900, "\nRule 7/1: (8, lift 1.8)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.head);
    // A new state for each row keeps the Trials setting of one row from reaching the next.
    auto state = NewRulesState({"yes", "no"});
    const int x = AddContinuous(*state, "x");
    // The number of trials, not the rule's trial number, decides whether the heading has the trial
    // prefix: trial 0 of 3 prints "0/1", while a single trial prints just "1".
    state->options.Trials = row.trials;
    Rule rule =
        TextRule(1, row.cover, row.correct, row.prior, row.vote_weight, {ThresholdCondition(x, 1.5f, 2)});
    rule.TrialNumber = row.trial;
    char tail[64];
    // The vote weight is held in thousandths, so integer division and remainder give the printed
    // decimal without float rounding: 843 becomes "0.843". The %03d keeps leading zeros of the
    // remainder.
    std::snprintf(tail, sizeof tail, "\tx <= 1.5\n\t->  class yes  [%d.%03d]\n", row.vote_weight / 1000,
                  row.vote_weight % 1000);
    EXPECT_EQ(RuleText(*state, rule), std::string(row.head) + tail);
  }
}

TEST(WriteRule, ConditionsSortByAttributeThenCutAndKeepOrderOnEqualKeys) {
  auto state = NewRulesState({"yes", "no"});
  const int a = AddContinuous(*state, "a");
  const int b = AddContinuous(*state, "b");
  Rule rule = TextRule(1, 10, 10, 0.5f, 917,
                       {ThresholdCondition(b, 80, 2), ThresholdCondition(a, 3, 3),
                        ThresholdCondition(b, 70, 3), ThresholdCondition(a, 3, 2)});
  // The two tests on a share the cut 3 and appear as stored, "> 3" before "<= 3", so the outcome
  // is no sort key and the sort has to be stable. The tests on b were stored as 80, 70 and come
  // out by cut.
  EXPECT_EQ(RuleText(*state, rule),
            "\nRule 1: (10, lift 1.8)\n"
            "\ta > 3\n"
            "\ta <= 3\n"
            "\tb > 70\n"
            "\tb <= 80\n"
            "\t->  class yes  [0.917]\n");
}

TEST(WriteCondition, EachKindOfTest) {
  auto state = NewRulesState({"yes", "no"});
  const int colour = AddDiscrete(*state, "colour", {"red", "green", "blue", "white"});
  // The final true makes the attribute ordered, which turns a run of values into a range such as
  // [medium-huge] where colour lists its values in braces.
  const int size = AddDiscrete(*state, "size", {"small", "medium", "large", "huge"}, true);
  const int x = AddContinuous(*state, "x");
  const int vc = 5;  // value count of both discrete attributes
  struct Row {
    Condition condition;
    const char* text;
  };
  // Outcome -1 means unknown for all three kinds of test and overrides the rest of the condition,
  // as the subset row with -1 shows. For thresholds 1 is N/A, 2 is at or below the cut and 3 is
  // above it. A subset of one value is written with "=", ordered or not.
  const Row rows[] = {
      {ValueCondition(colour, 3), "\tcolour = green\n"},
      {ValueCondition(colour, 1), "\tcolour = N/A\n"},
      {ValueCondition(colour, -1), "\tcolour is unknown\n"},
      {ThresholdCondition(x, 2.5f, 1), "\tx = N/A\n"},
      {ThresholdCondition(x, 2.5f, 2), "\tx <= 2.5\n"},
      {ThresholdCondition(x, 1234567.9f, 3), "\tx > 1234568\n"},
      {ThresholdCondition(x, 2.5f, -1), "\tx is unknown\n"},
      {SubsetCondition(colour, Values(vc, {4})), "\tcolour = blue\n"},
      {SubsetCondition(colour, Values(vc, {2, 4, 5})), "\tcolour in {red, blue, white}\n"},
      {SubsetCondition(colour, Values(vc, {2, 4}), -1), "\tcolour is unknown\n"},
      {SubsetCondition(size, Values(vc, {3, 4, 5})), "\tsize in [medium-huge]\n"},
      {SubsetCondition(size, Values(vc, {2})), "\tsize = small\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ConditionText(*state, row.condition), row.text);
  }
}

TEST(WriteCondition, LongValueListsWrapAtEightyColumns) {
  const std::string a20(20, 'a'), b20(20, 'b'), c20(20, 'c'), d20(20, 'd');
  const std::string v60(60, 'v'), v61(61, 'w');
  const std::string name60(60, 'n');
  struct Row {
    std::string name;
    std::vector<std::string> values;
    std::string text;
  };
  // The column starts at 8 (the tab) + the name + 5 (" in {"); a value that
  // would reach column 80 goes to a new line indented to that start.
  const std::string indent19(19, ' '), indent73(73, ' ');
  // For "colour" the list starts at 8 + 6 + 5 = 19. The first two values end at 39 and 61, and a
  // third would end at 63 + 20 = 83, so it wraps. A 60-letter value ends at 79 and stays, but 61
  // letters reach 80 and wrap even as the first value. With the 60-letter name the start is 73, so
  // "shorter" reaches 80 and wraps too. The separator, trailing blank included, stays on the line
  // before the break.
  const Row rows[] = {
      {"colour",
       {a20, b20, c20, d20},
       "\tcolour in {" + a20 + ", " + b20 + ", \n" + indent19 + c20 + ", " + d20 + "}\n"},
      {"colour", {v60, "x"}, "\tcolour in {" + v60 + ", \n" + indent19 + "x}\n"},
      {"colour", {v61, "x"}, "\tcolour in {\n" + indent19 + v61 + ", \n" + indent19 + "x}\n"},
      {name60,
       {"shorter", "others"},
       "\t" + name60 + " in {\n" + indent73 + "shorter, \n" + indent73 + "others}\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto state = NewRulesState({"yes", "no"});
    const int att = AddDiscrete(*state, row.name, row.values);
    std::vector<int> all;
    // Value 1 is N/A, so the named values run from 2 up to and including value_count.
    for (int v = 2; v <= state->problem.attributes[att].value_count; ++v) all.push_back(v);
    EXPECT_EQ(
        ConditionText(*state, SubsetCondition(att, Values(state->problem.attributes[att].value_count, all))),
        row.text);
  }
}

TEST(WriteRuleSet, TitleThenEveryRuleInOrder) {
  auto state = NewRulesState({"yes", "no"});
  const int x = AddContinuous(*state, "x");
  RuleSet ruleset;
  // A new RuleSet already has its unused entry 0, so the first push_back lands at index 1, where
  // the rule numbers expect it.
  ruleset.Rules.push_back(TextRule(1, 8, 8, 0.5f, 900, {ThresholdCondition(x, 1, 2)}, 1));
  ruleset.Rules.push_back(TextRule(2, 4, 3, 0.5f, 667, {ThresholdCondition(x, 1, 3)}, 2));
  ruleset.RuleCount = 2;
  state->report.OpenInMemory();
  WriteRuleSet(state->RuleTextOf(), ruleset, "Rules:");
  // Comparing the whole report also fixes the blank lines: one before the title and one before
  // each rule. In rule 2 the lift is 0.667 / 0.5 = 1.33, printed as 1.3.
  EXPECT_EQ(state->report.memory(),
            "\nRules:\n"
            "\nRule 1: (8, lift 1.8)\n\tx <= 1\n\t->  class yes  [0.900]\n"
            "\nRule 2: (4/1, lift 1.3)\n\tx > 1\n\t->  class no  [0.667]\n");
}

}  // namespace
}  // namespace trevik
