// Boosting through whole jobs: trial headings, the early stops and their
// messages, what is evaluated and saved, and the re-weighting of the cases
// between trials.
#include "run/boost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>

#include "run/evaluate.h"
#include "run/run_job_support.h"
#include "support/test_support.h"
#include "tree/classify.h"
#include "tree/grow.h"

namespace trevik {
namespace {

using testing::CountOf;
using testing::DataSetFiles;
using testing::DiagonalCases;
using testing::DiagonalNames;
using testing::JobRun;
using testing::OneAttributeCases;
using testing::ReadConfusionMatrix;
using testing::ReadEvaluationRows;
using testing::RunJobOn;

const char* const OneAttribute = "a, b.\nx: continuous.\n";

// Boosting's later trials on these 32 cases grow trees whose weighted error
// reaches 0.49 while they are still trees, not leaves.
const char* const LaterTrialInaccurate =
    "1a 7b 1a 3a 6b 6b 1a 6b 9b 8b 8b 0a 5b 7b 1a 6b 5b 4a 9b 3a 4a 8a 6b 7b 6a 7b 2a 0a 8a 7b 3a 7a";

ConstructionOptions Boosted(int trials) {
  ConstructionOptions options;
  options.Boost = true;
  options.Trials = trials;
  return options;
}

int TrialHeadings(const std::string& body) { return CountOf(body, "\n-----  Trial "); }

std::string SavedEntries(const JobRun& run) {
  std::smatch m;
  const std::string file = testing::ReadFile(run.folder + "/t.tree");
  return std::regex_search(file, m, std::regex("entries=\"(\\d+)\"")) ? m[1].str() : "";
}

TEST(Boosting, OffBuildsOneTrialWithoutHeadingsOrMessages) {
  ConstructionOptions options;
  options.Trials = 10;  // kept from an earlier boosted run, but Boost is off
  const JobRun run = RunJobOn({DiagonalNames, DiagonalCases(60, 7)}, options);
  ASSERT_EQ(run.outcome, JobOutcome::Completed) << run.body;
  EXPECT_EQ(TrialHeadings(run.body), 0);
  EXPECT_EQ(run.body.find("boosting"), std::string::npos) << run.body;
  EXPECT_EQ(run.body.find("Trial\t"), std::string::npos);
  EXPECT_EQ(SavedEntries(run), "1");
}

TEST(Boosting, FewerThanOneTrialBuildsOne) {
  // Only a hand-edited settings file asks for these.
  for (int trials : {0, -5}) {
    SCOPED_TRACE(trials);
    const JobRun run = RunJobOn({DiagonalNames, DiagonalCases(60, 7)}, Boosted(trials));
    ASSERT_EQ(run.outcome, JobOutcome::Completed) << run.body;
    EXPECT_EQ(TrialHeadings(run.body), 0);
    EXPECT_EQ(SavedEntries(run), "1");
    EXPECT_NE(run.body.find("\n\nEvaluation on training data (60 cases):\n"), std::string::npos);
  }
}

TEST(Boosting, EarlyStopsReportWhyAndKeepOnlyTheTrialsThatCount) {
  struct Row {
    const char* what;
    std::string data;
    int trials;
    int built;             // trial headings
    int kept;              // trials evaluated and saved
    std::string messages;  // the report text right after the last trial's tree
  };
  const std::string abandoned = "\n*** boosting abandoned (too few classifiers)\n";
  const Row rows[] = {
      {"a perfect first tree", OneAttributeCases("0a 1a 2a 3a 4a 5b 6b 7b 8b 9b"), 10, 1, 1,
       "\n*** boosting reduced to 1 trial since last classifier is very accurate\n" + abandoned},
      {"a first tree that is one leaf", OneAttributeCases("1a 1a 1a 1a 1a 1a 1a 1b 1b 1b"), 10, 1, 1,
       "\n*** boosting reduced to 1 trial since last classifier is very inaccurate\n" + abandoned},
      {"two trials asked for and built", OneAttributeCases(LaterTrialInaccurate), 2, 2, 1, abandoned},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const JobRun run = RunJobOn({OneAttribute, row.data}, Boosted(row.trials));
    ASSERT_EQ(run.outcome, JobOutcome::Completed) << run.body;
    EXPECT_EQ(TrialHeadings(run.body), row.built) << run.body;
    const size_t training = run.body.find("\n\nEvaluation on training data");
    ASSERT_NE(training, std::string::npos);
    EXPECT_TRUE(run.body.compare(training - row.messages.size(), row.messages.size(), row.messages) == 0)
        << run.body;
    EXPECT_EQ(CountOf(run.body, "*** boosting"), CountOf(row.messages, "*** boosting"));
    // A single classifier: no Trial column, no boost row, its row marked.
    const testing::EvaluationRows evaluated = ReadEvaluationRows(run.body, training);
    EXPECT_EQ(static_cast<int>(evaluated.sizes.size()), row.kept);
    EXPECT_EQ(evaluated.boost_errors, -1);
    EXPECT_EQ(evaluated.marked_errors, evaluated.errors.at(0));
    EXPECT_EQ(run.body.find("Trial\t"), std::string::npos);
    EXPECT_EQ(SavedEntries(run), std::to_string(row.kept));
  }
}

TEST(Boosting, ALaterInaccurateTrialIsPrintedButNeitherEvaluatedNorSaved) {
  // At the start of evaluation the weights are those the last built trial
  // was judged by.
  int last = -1;
  double e = 0;
  bool last_is_leaf = true;
  const JobRun run = RunJobOn({OneAttribute, OneAttributeCases(LaterTrialInaccurate)}, Boosted(10),
                              [&](JobState& job, int stage) {
                                if (stage != StageEvaluatingTraining) return;
                                last = job.classifiers.last_built;
                                const TreeNode* tree = job.classifiers.pruned[last].get();
                                last_is_leaf = tree->IsLeaf();
                                for (int i = 0; i < job.problem.CaseCount; ++i) {
                                  Case c = job.problem.cases[i];
                                  if (ClassifyByTree(job.Classify(), c, tree) != CaseClass(c))
                                    e += CaseWeight(c);
                                }
                                e /= job.problem.CaseCount;
                              });
  ASSERT_EQ(run.outcome, JobOutcome::Completed) << run.body;
  ASSERT_GE(last, 3) << "the data no longer stops boosting late";
  EXPECT_GE(e, 0.49);
  EXPECT_FALSE(last_is_leaf);
  EXPECT_EQ(run.options.Trials, last);

  EXPECT_EQ(TrialHeadings(run.body), last + 1);
  char heading[64];
  std::snprintf(heading, sizeof heading, "\n-----  Trial %d:  -----\n\nDecision tree:\n", last);
  EXPECT_NE(run.body.find(heading), std::string::npos);
  char message[128];
  std::snprintf(message, sizeof message,
                "\n*** boosting reduced to %d trials since last classifier is very inaccurate\n\n\n"
                "Evaluation on training data",
                last);
  EXPECT_NE(run.body.find(message), std::string::npos) << run.body;
  EXPECT_EQ(run.body.find("abandoned"), std::string::npos);
  const testing::EvaluationRows rows =
      ReadEvaluationRows(run.body, run.body.find("\n\nEvaluation on training data"));
  EXPECT_EQ(static_cast<int>(rows.sizes.size()), last);
  EXPECT_GE(rows.boost_errors, 0);
  EXPECT_EQ(SavedEntries(run), std::to_string(last));
}

TEST(Boosting, TrialHeadingsAndTheBoostRowAgreeWithTheConfusionMatrix) {
  for (bool rules : {false, true}) {
    SCOPED_TRACE(rules ? "rulesets" : "trees");
    ConstructionOptions options = Boosted(4);
    options.RuleSets = rules;
    const JobRun run = RunJobOn({DiagonalNames, DiagonalCases(200, 9), DiagonalCases(90, 5)}, options);
    ASSERT_EQ(run.outcome, JobOutcome::Completed) << run.body;
    ASSERT_EQ(run.options.Trials, 4) << "boosting stopped early on this data";
    size_t at = 0;
    for (int t = 0; t < 4; ++t) {
      char heading[64];
      std::snprintf(heading, sizeof heading, "\n-----  Trial %d:  -----\n\n%s:\n", t,
                    rules ? "Rules" : "Decision tree");
      at = run.body.find(heading, at);
      ASSERT_NE(at, std::string::npos) << heading;
    }
    for (const char* heading :
         {"\n\nEvaluation on training data (200 cases):\n", "\nEvaluation on test data (90 cases):\n"}) {
      const size_t block = run.body.find(heading);
      ASSERT_NE(block, std::string::npos) << heading;
      const std::string columns =
          rules ? "Trial\t        Rules     \n-----\t  ----------------\n\t    No      Errors\n\n"
                : "Trial\t    Decision Tree   \n-----\t  ----------------  \n\t  Size      Errors  \n\n";
      EXPECT_EQ(run.body.compare(block + std::string(heading).size() + 1, columns.size(), columns), 0)
          << run.body;
      const testing::EvaluationRows rows = ReadEvaluationRows(run.body, block);
      EXPECT_EQ(rows.sizes.size(), 4u);
      // The matrix holds the boosted predictions only.
      const auto matrix = ReadConfusionMatrix(run.body, block, 2);
      ASSERT_FALSE(matrix.empty());
      const int errors = matrix[1][2] + matrix[2][1];
      const int cases = errors + matrix[1][1] + matrix[2][2];
      char boost[80];
      std::snprintf(boost, sizeof boost,
                    rules ? "\nboost\t  %9d(%4.1f%%)   <<\n" : "\nboost\t       %4d(%4.1f%%)   <<\n", errors,
                    100.0 * errors / cases);
      EXPECT_NE(run.body.find(boost, block), std::string::npos) << boost << run.body;
    }
  }
}

// The cases in the order and with the weights that a trial grows from.
struct GrowingInput {
  std::vector<Case> cases;
  std::vector<float> weights;
};

GrowingInput TakeGrowingInput(const JobState& job) {
  GrowingInput input;
  for (int i = 0; i < job.problem.CaseCount; ++i) {
    input.cases.push_back(job.problem.cases[i]);
    input.weights.push_back(CaseWeight(job.problem.cases[i]));
  }
  return input;
}

// The leaf that a case with known values reaches.
const TreeNode* LeafOf(const TreeNode* node, Case c) {
  while (!node->IsLeaf()) {
    const AttValue v = c[node->att];
    const int branch = node->type == ThresholdTest ? (v.continuous <= node->cut ? 2 : 3) : ValueNumber(v);
    node = node->branches[branch].get();
  }
  return node;
}

// Every leaf of `tree` holds the weight of the cases that reach it, with
// `weights` [i] the weight of case i.
void ExpectLeafWeights(const TreeNode& tree, const std::vector<Case>& cases,
                       const std::vector<double>& weights) {
  std::map<const TreeNode*, double> reached;
  for (size_t i = 0; i < cases.size(); ++i) reached[LeafOf(&tree, cases[i])] += weights[i];
  for (const auto& [leaf, weight] : reached) EXPECT_NEAR(leaf->case_weight, weight, 1e-4 * weight);
}

TEST(Boosting, SecondTrialGrowsAndPrunesWithTheReweightedCases) {
  const std::string folder = testing::MakeTempFolder("boost");
  for (int noise : {5, 7, 9}) {
    SCOPED_TRACE(noise);
    std::unique_ptr<JobState> job =
        testing::PrepareJob(DiagonalNames, DiagonalCases(120, noise), Boosted(2), folder);
    std::vector<GrowingInput> inputs;
    // Each trial's tree holds, before pruning (which works on it in place),
    // the weights it grew with: its leaves sum them, they do not count cases.
    int grown_checked = 0;
    testing::ProbeProgress probe(*job, [&](JobState& j, int stage) {
      if (stage == StageConstructingTree) inputs.push_back(TakeGrowingInput(j));
      if (stage == StageSimplifyingTree) {
        const GrowingInput& in = inputs.back();
        ExpectLeafWeights(*j.classifiers.grown[j.classifiers.current_trial], in.cases,
                          {in.weights.begin(), in.weights.end()});
        ++grown_checked;
      }
    });
    job->progress.sink = &probe;
    BuildClassifiers(*job, job->problem.CaseCount);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(grown_checked, 2);
    const int n = job->problem.CaseCount;

    // The weights after trial 0, worked out here from its errors.
    const GrowingInput& second = inputs[1];
    std::vector<int> wrong(n);
    int wrong_count = 0;
    for (int i = 0; i < n; ++i) {
      Case c = second.cases[i];
      wrong[i] = ClassifyByTree(job->Classify(), c, job->classifiers.pruned[0].get()) != CaseClass(c);
      wrong_count += wrong[i];
    }
    ASSERT_GT(wrong_count, 0);
    const double e = static_cast<double>(wrong_count) / n;
    const double a = (1 + 0.5 / (1 - e)) * 0.5;
    const double b = (0.5 - e) * n / wrong_count * 0.5;
    for (int i = 0; i < n; ++i) {
      const float expected = wrong[i] ? static_cast<float>(1 + b) : std::max(static_cast<float>(a), 0.001f);
      EXPECT_FLOAT_EQ(second.weights[i], expected) << "case " << i;
    }

    // Trial 1 prunes with those weights blended half-way back to 1.
    std::vector<double> pruning;
    for (float w : second.weights) pruning.push_back(static_cast<float>((w + 1) * 0.5));
    ExpectLeafWeights(*job->classifiers.pruned[1], second.cases, pruning);
  }
}

TEST(Boosting, EvaluationHoldsOnlyThePrunedClassifiers) {
  // Memory: no unpruned tree stays beside its pruned one, and the working
  // tables of building, as long as the training set, are gone.
  for (bool rules : {false, true}) {
    SCOPED_TRACE(rules);
    ConstructionOptions options = Boosted(3);
    options.RuleSets = rules;
    int evaluations = 0;
    const JobRun run = RunJobOn({DiagonalNames, DiagonalCases(200, 7)}, options, [&](JobState& j, int stage) {
      if (stage != StageEvaluatingTraining) return;
      ++evaluations;
      for (const Tree& grown : j.classifiers.grown) EXPECT_EQ(grown, nullptr);
      EXPECT_NE(j.classifiers.pruned[0], nullptr);
      EXPECT_EQ(j.tables.value_sort.saved.capacity(), 0u);
      EXPECT_TRUE(j.tables.orders.lists.empty());
      EXPECT_EQ(j.rule_tables.Log2FactTable.capacity(), 0u);
    });
    ASSERT_EQ(run.outcome, JobOutcome::Completed) << run.body;
    EXPECT_EQ(evaluations, 1);
  }
}

TEST(Boosting, CorrectlyClassifiedCasesKeepAtLeastAThousandthOfAWeight) {
  // An easy block that every tree gets right, beside a noisy one.
  std::string data;
  for (int i = 0; i < 30; ++i) data += std::to_string(i % 10) + ",-50,a\n";
  data += DiagonalCases(40, 13);
  std::unique_ptr<JobState> job =
      testing::PrepareJob(DiagonalNames, data, Boosted(80), testing::MakeTempFolder("boost"));
  std::vector<float> lightest;  // at the start of trials 1, 2, ...
  int trial_starts = 0;
  testing::ProbeProgress probe(*job, [&](JobState& j, int stage) {
    if (stage != StageConstructingTree || trial_starts++ == 0) return;
    float w = 1e30f;
    for (int i = 0; i < j.problem.CaseCount; ++i) w = std::min(w, CaseWeight(j.problem.cases[i]));
    lightest.push_back(w);
  });
  job->progress.sink = &probe;
  BuildClassifiers(*job, job->problem.CaseCount);
  ASSERT_FALSE(lightest.empty());
  EXPECT_GE(*std::min_element(lightest.begin(), lightest.end()), 0.001f);
  EXPECT_EQ(*std::min_element(lightest.begin(), lightest.end()), 0.001f)
      << "no weight reached the floor in " << lightest.size() + 1 << " trials";
}

TEST(Boosting, LargeDataLeavesTheLightestCasesOutOfGrowing) {
  const int n = 4500;
  std::unique_ptr<JobState> job =
      testing::PrepareJob(DiagonalNames, DiagonalCases(n, 11), Boosted(6), testing::MakeTempFolder("boost"));
  std::vector<GrowingInput> inputs;
  std::vector<float> grown_weight;  // of each unpruned tree's root
  testing::ProbeProgress probe(*job, [&](JobState& j, int stage) {
    if (stage == StageConstructingTree) inputs.push_back(TakeGrowingInput(j));
    if (stage == StageSimplifyingTree)
      grown_weight.push_back(j.classifiers.grown[j.classifiers.current_trial]->case_weight);
  });
  job->progress.sink = &probe;
  BuildClassifiers(*job, job->problem.CaseCount);
  ASSERT_EQ(inputs.size(), 6u);
  ASSERT_EQ(grown_weight.size(), 6u);

  // Once the product of the correct-case factors is at most 0.5 the cases
  // are in ascending order of weight, and the tree grows from the cases
  // after the light ones whose weights sum to a tenth of the count.
  bool cut_seen = false;
  for (size_t t = 1; t < inputs.size(); ++t) {
    const std::vector<float>& w = inputs[t].weights;
    if (!std::is_sorted(w.begin(), w.end())) continue;
    int first = 0;
    double left_out = 0;
    while (first < n && w[first] <= 0.5 && left_out < 0.1 * (n - 1)) left_out += w[first++];
    double grown_from = 0;
    for (int i = first; i < n; ++i) grown_from += w[i];
    EXPECT_NEAR(grown_weight[t], grown_from, 1e-4 * grown_from) << "trial " << t;
    cut_seen = cut_seen || first > 0;
  }
  EXPECT_TRUE(cut_seen);
}

}  // namespace
}  // namespace trevik
