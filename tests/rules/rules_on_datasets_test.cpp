// Rulesets formed from trees grown on real data sets: every rule's figures
// are counts of the training cases it covers, and forming is deterministic.
#include <gtest/gtest.h>

#include "rules/form_rules.h"
#include "rules/ruleset_text.h"
#include "support/input_support.h"
#include "support/rules_support.h"
#include "support/test_support.h"
#include "tree/classify.h"
#include "tree/continuous.h"
#include "tree/grow.h"
#include "tree/prune.h"

namespace trevik {
namespace {

// Rules are formed from the pruned tree of a whole data set and then checked against the training
// cases themselves. PrunedTree reads the cases into a RulesState, sets the options of the
// parameter and leaves growing and pruning to GrowAndPrune. One test recounts each rule's figures
// and forms the rules a second time, and another forms the candidates with and without a condition
// hook and compares them. Both work on that one state from reading to classifying, so cases and
// options must be in place before the tree is grown.
struct Dataset {
  const char* stem;
  bool subsets;
  int utility_bands;
};

class RulesOnDataset : public ::testing::TestWithParam<Dataset> {};

Tree GrowAndPrune(rules_testing::RulesState& state);

// Reads the data set and returns its pruned tree, as a construction run
// without boosting builds it.
Tree PrunedTree(rules_testing::RulesState& state, const Dataset& set) {
  const std::string folder = testing::DatasetFolder(set.stem);
  const std::string stem = folder + "/" + set.stem;
  // These are EXPECTs because a fatal ASSERT needs a function that returns void. A failed read
  // therefore goes on into growing.
  EXPECT_TRUE(testing::ReadNamesText(state, testing::ReadFile(stem + ".names")));
  EXPECT_TRUE(testing::ReadCasesText(state, testing::ReadFile(stem + ".data")));
  // Options are set before GrowAndPrune, since the tree tables are allocated from them.
  state.options.Subsets = set.subsets;
  state.options.UtilityBands = set.utility_bands;
  return GrowAndPrune(state);
}

// The tables are allocated from the problem and the options, so both must be complete on entry.
// Weights are reset before growing because the tree is built from weighted cases. Pruning and the
// snapping of thresholds then work on a copy, in that order, and the grown tree is dropped on
// return.
Tree GrowAndPrune(rules_testing::RulesState& state) {
  AllocateTreeTables(state.problem, state.tables, state.options);
  ResetCaseWeights(state.Grow());
  Tree grown;
  // The case range is inclusive at both ends, hence CaseCount - 1.
  GrowTree(state.Grow(), 0, state.problem.CaseCount - 1, 0, grown);
  Tree pruned = CopyTree(*grown);
  SimplifyTree(state.Grow(), *pruned, true);
  SnapThresholds(state.Grow(), *pruned);
  return pruned;
}

// The report is opened afresh on each call. The determinism test writes two rulesets through one
// state and compares the texts, which works only if the second does not follow on from the first.
std::string RuleSetText(rules_testing::RulesState& state, const RuleSet& rules) {
  state.report.OpenInMemory();
  WriteRuleSet(state.RuleTextOf(), rules, "Rules:");
  return state.report.memory();
}

TEST_P(RulesOnDataset, FiguresCountTheCoveredCasesAndFormingIsDeterministic) {
  const Dataset& set = GetParam();
  std::unique_ptr<rules_testing::RulesState> state = testing::NewState<rules_testing::RulesState>();
  Tree tree = PrunedTree(*state, set);
  ASSERT_GT(state->problem.CaseCount, 0);
  std::unique_ptr<RuleSet> rules = FormRules(state->Rules(), *tree);
  // Without at least one rule the loop below would check nothing and still pass.
  ASSERT_GT(rules->RuleCount, 0);
  EXPECT_GE(rules->DefaultClass, 1);
  EXPECT_LE(rules->DefaultClass, state->problem.ClassCount);

  // Rules are numbered from 1 and stored at their number, so index 0 holds no rule.
  for (int r = 1; r <= rules->RuleCount; ++r) {
    const Rule& rule = rules->Rules[r];
    SCOPED_TRACE(::testing::Message() << "rule " << r);
    EXPECT_EQ(rule.Number, r);
    // The recount asks RuleFires about every training case, whatever other rules cover it, so a
    // case can count for several rules.
    int cover = 0, correct = 0;
    for (int i = 0; i < state->problem.CaseCount; ++i) {
      Case c = state->problem.cases[i];
      if (!RuleFires(state->RuleClassify(), rule, c)) continue;
      ++cover;
      if (CaseClass(c) == rule.Class) ++correct;
    }
    // Growing and pruning scale the weights of cases with unknown values
    // and scale them back, which can leave them a float step from 1.
    EXPECT_NEAR(rule.Cover, cover, 1e-3);
    EXPECT_NEAR(rule.Correct, correct, 1e-3);
    // The vote weight is (correct + 1) / (cover + 2) in thousandths, rounded to nearest: 8 correct
    // of 8 gives 9000 / 10 = 900. It is worked out from the rule's own figures, not the recount,
    // because a small drift in those could tip the rounding.
    EXPECT_EQ(rule.VoteWeight, static_cast<int>((rule.Correct + 1) * 1000 / (rule.Cover + 2) + 0.5));
  }

  // Predictions and text are taken before the rules are formed again, so a change that the second
  // forming leaves in the shared state shows up as a difference.
  std::vector<int> predicted;
  for (int i = 0; i < state->problem.CaseCount; ++i)
    predicted.push_back(ClassifyByRuleSet(state->RuleClassify(), state->problem.cases[i], *rules));
  const std::string text = RuleSetText(*state, *rules);

  std::unique_ptr<RuleSet> again = FormRules(state->Rules(), *tree);
  EXPECT_EQ(RuleSetText(*state, *again), text);
  EXPECT_EQ(again->DefaultClass, rules->DefaultClass);
  for (int i = 0; i < state->problem.CaseCount; ++i) {
    EXPECT_EQ(ClassifyByRuleSet(state->RuleClassify(), state->problem.cases[i], *again), predicted[i])
        << "case " << i;
  }
}

// Candidates formed with the conditions coded by value, then with every
// condition put to the tester case by case: the two must agree exactly.
void ExpectCodedRulesAsTested(rules_testing::RulesState& state, const TreeNode& tree);

// A condition test that changes nothing: with it every condition is put to
// the tester case by case, as interactive prediction does.
class StandardTest : public ConditionHook {
 public:
  bool TestCondition(const RuleClassifyContext& ctx, Case c, const Condition& condition) override {
    return StandardConditionTester(ctx.problem, c, condition);
  }
};

void ExpectCodedRulesAsTested(rules_testing::RulesState& state, const TreeNode& tree) {
  const RuleSet coded = FormCandidateRules(state.Rules(), tree);
  // The hook lives on this function's stack and the state holds only a pointer to it. The pointer
  // is cleared before the assertions, which may return early, so that the state never keeps the
  // address of a dead object.
  StandardTest hook;
  state.rule_classify.condition_hook = &hook;
  const RuleSet tested = FormCandidateRules(state.Rules(), tree);
  state.rule_classify.condition_hook = nullptr;

  ASSERT_GT(tested.RuleCount, 1);
  // Equal counts are required first, because the loop indexes both rulesets with one number.
  ASSERT_EQ(coded.RuleCount, tested.RuleCount);
  for (int r = 1; r <= tested.RuleCount; ++r) {
    SCOPED_TRACE(::testing::Message() << "rule " << r);
    const Rule& a = coded.Rules[r];
    const Rule& b = tested.Rules[r];
    EXPECT_TRUE(SameRule(a, b.Conditions, b.ConditionCount, b.Class));
    EXPECT_EQ(a.Cover, b.Cover);
    EXPECT_EQ(a.Correct, b.Correct);
    EXPECT_EQ(a.Prior, b.Prior);
    EXPECT_EQ(a.VoteWeight, b.VoteWeight);
  }
}

TEST_P(RulesOnDataset, ConditionsCodedByValueGiveTheRulesOfTheTesterCaseByCase) {
  std::unique_ptr<rules_testing::RulesState> state = testing::NewState<rules_testing::RulesState>();
  Tree tree = PrunedTree(*state, GetParam());
  ExpectCodedRulesAsTested(*state, *tree);
}

// Unknown and not-applicable values on both kinds of test.
TEST(RulesCodedByValue, UnknownAndNotApplicableValuesOnThresholdsAndValues) {
  std::unique_ptr<rules_testing::RulesState> state = testing::NewState<rules_testing::RulesState>();
  ASSERT_TRUE(testing::ReadNamesText(*state, "p, q.\nx: continuous.\nd: a, b, c.\ny: continuous.\n"));
  std::string data;
  for (int i = 0; i < 400; ++i) {
    // The stride 37 has no factor in common with 100, so x runs through all of 0.0 to 9.9 in
    // scattered order. The stride 53 does the same for y over 71 steps from 0 to 10.
    const double x = (i * 37 % 100) / 10.0;
    const int d = i % 3;
    const double y = (i * 53 % 71) / 7.0;
    // The class follows from the real values, before some are replaced below. For i = 1, x is 3.7,
    // so y = 53 / 7 = 7.57 decides and the class is p. Every 17th case is flipped as noise.
    bool p = x > 5 ? d != 1 : y > 6;
    if (i % 17 == 0) p = !p;
    // Where both divisors fit, the unknown value wins: i = 143 gives "?". Case 0 meets every
    // condition at once and becomes "?,?,N/A,p".
    data += i % 11 == 0 ? "?" : i % 13 == 0 ? "N/A" : std::to_string(x);
    data += ",";
    data += i % 7 == 0 ? "?" : i % 19 == 0 ? "N/A" : std::string(1, static_cast<char>('a' + d));
    data += "," + (i % 23 == 0 ? std::string("N/A") : std::to_string(y));
    data += p ? ",p\n" : ",q\n";
  }
  ASSERT_TRUE(testing::ReadCasesText(*state, data));
  Tree tree = GrowAndPrune(*state);
  // A tree pruned to a single leaf would have no conditions to compare.
  ASSERT_FALSE(tree->IsLeaf());
  ExpectCodedRulesAsTested(*state, *tree);
}

INSTANTIATE_TEST_SUITE_P(Datasets, RulesOnDataset,
                         ::testing::Values(Dataset{"iris", false, 0}, Dataset{"breastcancer", false, 0},
                                           Dataset{"soybean", true, 0}, Dataset{"breastcancer", false, 5},
                                           Dataset{"housevotes", true, 0}, Dataset{"glass", false, 0}),
                         [](const ::testing::TestParamInfo<Dataset>& info) {
                           // Test names must be unique within the suite. "breastcancer" occurs
                           // twice, and only the "_bands" suffix tells the two apart.
                           return std::string(info.param.stem) + (info.param.subsets ? "_subsets" : "") +
                                  (info.param.utility_bands ? "_bands" : "");
                         });

}  // namespace
}  // namespace trevik
