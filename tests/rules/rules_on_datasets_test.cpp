// Rulesets formed from trees grown on real data sets: every rule's figures
// are counts of the training cases it covers, and forming is deterministic.
#include <gtest/gtest.h>

#include "rules/form_rules.h"
#include "rules/ruleset_text.h"
#include "run/job_state.h"
#include "support/input_support.h"
#include "support/test_support.h"
#include "tree/classify.h"
#include "tree/continuous.h"
#include "tree/grow.h"
#include "tree/prune.h"

namespace trevik {
namespace {

struct Dataset {
  const char* stem;
  bool subsets;
  int utility_bands;
};

class RulesOnDataset : public ::testing::TestWithParam<Dataset> {};

Tree GrowAndPrune(JobState& job);

// Reads the data set and returns its pruned tree, as a construction run
// without boosting builds it.
Tree PrunedTree(JobState& job, const Dataset& set) {
  const std::string folder = testing::DatasetFolder(set.stem);
  const std::string stem = folder + "/" + set.stem;
  EXPECT_TRUE(testing::ReadNamesText(job, testing::ReadFile(stem + ".names")));
  EXPECT_TRUE(testing::ReadCasesText(job, testing::ReadFile(stem + ".data")));
  job.options.Subsets = set.subsets;
  job.options.UtilityBands = set.utility_bands;
  return GrowAndPrune(job);
}

Tree GrowAndPrune(JobState& job) {
  AllocateTreeTables(job);
  ResetCaseWeights(job);
  Tree grown;
  GrowTree(job, 0, job.problem.CaseCount - 1, 0, grown);
  Tree pruned = CopyTree(*grown);
  SimplifyTree(job, *pruned, true);
  SnapThresholds(job, *pruned);
  return pruned;
}

std::string RuleSetText(JobState& job, const RuleSet& rules) {
  job.report.OpenInMemory();
  WriteRuleSet(job, rules, "Rules:");
  return job.report.memory();
}

TEST_P(RulesOnDataset, FiguresCountTheCoveredCasesAndFormingIsDeterministic) {
  const Dataset& set = GetParam();
  std::unique_ptr<JobState> job = testing::NewState<JobState>();
  Tree tree = PrunedTree(*job, set);
  ASSERT_GT(job->problem.CaseCount, 0);
  std::unique_ptr<RuleSet> rules = FormRules(*job, *tree);
  ASSERT_GT(rules->RuleCount, 0);
  EXPECT_GE(rules->DefaultClass, 1);
  EXPECT_LE(rules->DefaultClass, job->problem.ClassCount);

  for (int r = 1; r <= rules->RuleCount; ++r) {
    const Rule& rule = rules->Rules[r];
    SCOPED_TRACE(::testing::Message() << "rule " << r);
    EXPECT_EQ(rule.Number, r);
    int cover = 0, correct = 0;
    for (int i = 0; i < job->problem.CaseCount; ++i) {
      Case c = job->problem.cases[i];
      if (!RuleFires(*job, rule, c)) continue;
      ++cover;
      if (CaseClass(c) == rule.Class) ++correct;
    }
    // Growing and pruning scale the weights of cases with unknown values
    // and scale them back, which can leave them a float step from 1.
    EXPECT_NEAR(rule.Cover, cover, 1e-3);
    EXPECT_NEAR(rule.Correct, correct, 1e-3);
    EXPECT_EQ(rule.VoteWeight, static_cast<int>((rule.Correct + 1) * 1000 / (rule.Cover + 2) + 0.5));
  }

  std::vector<int> predicted;
  for (int i = 0; i < job->problem.CaseCount; ++i)
    predicted.push_back(ClassifyByRuleSet(*job, job->problem.cases[i], *rules));
  const std::string text = RuleSetText(*job, *rules);

  std::unique_ptr<RuleSet> again = FormRules(*job, *tree);
  EXPECT_EQ(RuleSetText(*job, *again), text);
  EXPECT_EQ(again->DefaultClass, rules->DefaultClass);
  for (int i = 0; i < job->problem.CaseCount; ++i) {
    EXPECT_EQ(ClassifyByRuleSet(*job, job->problem.cases[i], *again), predicted[i]) << "case " << i;
  }
}

// Candidates formed with the conditions coded by value, then with every
// condition put to the tester case by case: the two must agree exactly.
void ExpectCodedRulesAsTested(JobState& job, const TreeNode& tree);

// Hooks that change nothing: with them every condition is put to the
// tester case by case, as interactive prediction does.
class StandardHooks : public ClassifyHooks {
 public:
  void WalkTree(JobState& job, Case c, const TreeNode* node, const TreeNode* parent, float weight) override {
    StandardTreeWalker(job, c, node, parent, weight);
  }
  bool TestCondition(JobState& job, Case c, const Condition& condition) override {
    return StandardConditionTester(job, c, condition);
  }
};

void ExpectCodedRulesAsTested(JobState& job, const TreeNode& tree) {
  const RuleSet coded = FormCandidateRules(job, tree);
  StandardHooks hooks;
  job.classify.hooks = &hooks;
  const RuleSet tested = FormCandidateRules(job, tree);
  job.classify.hooks = nullptr;

  ASSERT_GT(tested.RuleCount, 1);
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
  std::unique_ptr<JobState> job = testing::NewState<JobState>();
  Tree tree = PrunedTree(*job, GetParam());
  ExpectCodedRulesAsTested(*job, *tree);
}

// Unknown and not-applicable values on both kinds of test.
TEST(RulesCodedByValue, UnknownAndNotApplicableValuesOnThresholdsAndValues) {
  std::unique_ptr<JobState> job = testing::NewState<JobState>();
  ASSERT_TRUE(testing::ReadNamesText(*job, "p, q.\nx: continuous.\nd: a, b, c.\ny: continuous.\n"));
  std::string data;
  for (int i = 0; i < 400; ++i) {
    const double x = (i * 37 % 100) / 10.0;
    const int d = i % 3;
    const double y = (i * 53 % 71) / 7.0;
    bool p = x > 5 ? d != 1 : y > 6;
    if (i % 17 == 0) p = !p;
    data += i % 11 == 0 ? "?" : i % 13 == 0 ? "N/A" : std::to_string(x);
    data += ",";
    data += i % 7 == 0 ? "?" : i % 19 == 0 ? "N/A" : std::string(1, static_cast<char>('a' + d));
    data += "," + (i % 23 == 0 ? std::string("N/A") : std::to_string(y));
    data += p ? ",p\n" : ",q\n";
  }
  ASSERT_TRUE(testing::ReadCasesText(*job, data));
  Tree tree = GrowAndPrune(*job);
  ASSERT_FALSE(tree->IsLeaf());
  ExpectCodedRulesAsTested(*job, *tree);
}

INSTANTIATE_TEST_SUITE_P(Datasets, RulesOnDataset,
                         ::testing::Values(Dataset{"iris", false, 0}, Dataset{"breastcancer", false, 0},
                                           Dataset{"soybean", true, 0}, Dataset{"breastcancer", false, 5},
                                           Dataset{"housevotes", true, 0}, Dataset{"glass", false, 0}),
                         [](const ::testing::TestParamInfo<Dataset>& info) {
                           return std::string(info.param.stem) + (info.param.subsets ? "_subsets" : "") +
                                  (info.param.utility_bands ? "_bands" : "");
                         });

}  // namespace
}  // namespace trevik
