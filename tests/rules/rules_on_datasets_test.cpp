// Rulesets formed from trees grown on real data sets: every rule's figures
// are counts of the training cases it covers, and forming is deterministic.
#include <gtest/gtest.h>

#include "rules/form_rules.h"
#include "rules/ruleset_text.h"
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

// Reads the data set and returns its pruned tree, as a construction run
// without boosting builds it.
Tree PrunedTree(JobState& job, const Dataset& set) {
  const std::string folder = testing::DatasetFolder(set.stem);
  const std::string stem = folder + "/" + set.stem;
  EXPECT_TRUE(testing::ReadNamesText(job, testing::ReadFile(stem + ".names")));
  EXPECT_TRUE(testing::ReadCasesText(job, testing::ReadFile(stem + ".data")));
  job.options.Subsets = set.subsets;
  job.options.UtilityBands = set.utility_bands;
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
  std::unique_ptr<JobState> job = testing::NewJobState();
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

INSTANTIATE_TEST_SUITE_P(Datasets, RulesOnDataset,
                         ::testing::Values(Dataset{"iris", false, 0}, Dataset{"breastcancer", false, 0},
                                           Dataset{"soybean", true, 0}, Dataset{"breastcancer", false, 5}),
                         [](const ::testing::TestParamInfo<Dataset>& info) {
                           return std::string(info.param.stem) + (info.param.subsets ? "_subsets" : "") +
                                  (info.param.utility_bands ? "_bands" : "");
                         });

}  // namespace
}  // namespace trevik
