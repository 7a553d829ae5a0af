// Cross-validation: the folds and what each holds out, the fold order and
// its seed, the runs too small to cross-validate, and the summary table
// checked against the fold blocks it sums up.
#include "run/cross_validation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "run/boost.h"
#include "run/evaluate.h"
#include "run/job.h"
#include "run/run_job_support.h"
#include "support/test_support.h"
#include "tree/classify.h"

namespace trevik {
namespace {

using testing::CountOf;
using testing::JobRun;
using testing::RunJobOn;

using testing::DiagonalNames;

std::string Cases(int n, int noise = 6) { return testing::DiagonalCases(n, noise); }

ConstructionOptions CrossValidated(int folds) {
  ConstructionOptions options;
  options.CrossValidate = true;
  options.Folds = folds;
  // The locked sample and fixed seed make the fold order repeatable, which the tests need when
  // they work out the folds themselves.
  options.LockSample = true;
  options.SampleSeed = 17;
  return options;
}

// Records, per fold, every case that a classification starts from.
class FoldRecorder : public SilentProgress, public ClassifyHooks {
 public:
  // The counter is how the recorder learns which fold is running; labels other than "Fold" leave
  // the number as it was.
  void ShowCounter(const char* label, int n) override {
    if (std::string(label) == "Fold") fold_ = n;
  }
  void WalkTree(const ClassifyContext& ctx, Case c, const TreeNode* node, const TreeNode* parent,
                float weight) override {
    // Only the root has no parent, so the recursion into branches adds nothing. The set also
    // merges repeated classifications within one fold, such as those for several trials.
    if (parent == nullptr) classified_[c].insert(fold_);
    // The standard walker still does the work, so recording does not change the class a case
    // receives.
    StandardTreeWalker(ctx, c, node, parent, weight);
  }
  bool TestCondition(const RuleClassifyContext& ctx, Case c, const Condition& condition) override {
    return StandardConditionTester(ctx.problem, c, condition);
  }
  std::map<Case, std::set<int>> classified_;  // case -> folds it was classified in

 private:
  // Stays -1 until the first fold is announced, so a classification before that would show up as a
  // fold of its own.
  int fold_ = -1;
};

TEST(RunCrossValidation, EachCaseIsHeldOutInExactlyOneFold) {
  struct Row {
    int cases, folds;
    std::vector<int> held_out;  // per fold
    bool reduced;
  };
  // When the cases do not divide evenly, the later folds take the extra ones: 10 cases in 3 folds
  // give 3, 3 and 4. With more folds than cases, as in 4 cases and 10 folds, the number of folds
  // drops to 4, each holding out one case.
  const Row rows[] = {
      {10, 3, {3, 3, 4}, false},
      {12, 5, {2, 2, 2, 3, 3}, false},
      {4, 10, {1, 1, 1, 1}, true},
      {2, 2, {1, 1}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.cases) + " cases in " + std::to_string(row.folds) + " folds");
    std::unique_ptr<JobState> job = testing::PrepareJob(
        DiagonalNames, Cases(row.cases), CrossValidated(row.folds), testing::MakeTempFolder("xval"));
    FoldRecorder recorder;
    job->progress.sink = &recorder;
    // The sink and the hooks must both be in place before the run: the sink supplies the fold
    // number that the hooks store with each case.
    InstallClassifyHooks(job->classify, job->rule_classify, &recorder);
    // A copy is needed because cross-validation rearranges the job's own case list.
    const std::vector<Case> all(job->problem.cases.begin(), job->problem.cases.end());
    RunCrossValidation(*job);
    const std::string& report = job->report.memory();

    // rfind with position 0 can match only at the start of the report, so this is a "starts with"
    // test, and it must agree with the row in both directions.
    EXPECT_EQ(report.rfind("\n*** folds reduced to number of cases\n\n\n[ Fold 0 ]\n", 0) == 0, row.reduced)
        << report;
    const int folds = static_cast<int>(row.held_out.size());
    // The reduced number is written back to the options, where later code would read it.
    EXPECT_EQ(job->options.Folds, folds);
    std::vector<int> held_out(folds, 0);
    ASSERT_EQ(recorder.classified_.size(), all.size());
    for (Case c : all) {
      // One fold per case means both that no case is missed and that no training case is
      // classified in the folds that train on it. It also makes the single element read below the
      // fold that held the case out.
      ASSERT_EQ(recorder.classified_[c].size(), 1u);
      ++held_out[*recorder.classified_[c].begin()];
    }
    EXPECT_EQ(held_out, row.held_out);
    // The position only moves forward, so the fold blocks must come in ascending order, each with
    // its own evaluation heading after it.
    size_t at = 0;
    for (int f = 0; f < folds; ++f) {
      char block[96];
      std::snprintf(block, sizeof block, "\n\n[ Fold %d ]\n", f);
      at = report.find(block, at);
      ASSERT_NE(at, std::string::npos) << block;
      std::snprintf(block, sizeof block, "\nEvaluation on hold-out data (%d cases):\n", row.held_out[f]);
      at = report.find(block, at);
      ASSERT_NE(at, std::string::npos) << block;
    }
    // The summary's matrix counts every case once; cases are back in full.
    const auto matrix = testing::ReadConfusionMatrix(report, report.find("[ Summary ]"), 2);
    ASSERT_FALSE(matrix.empty());
    EXPECT_EQ(matrix[1][1] + matrix[1][2] + matrix[2][1] + matrix[2][2], row.cases);
    EXPECT_EQ(job->problem.CaseCount, row.cases);
    // Comparing as sets allows a new order but no lost or replaced case.
    EXPECT_EQ(std::set<Case>(job->problem.cases.begin(), job->problem.cases.end()),
              std::set<Case>(all.begin(), all.end()));
  }
}

TEST(MakeFoldOrder, TheSeedFixesTheFolds) {
  std::unique_ptr<JobState> job =
      testing::PrepareJob(DiagonalNames, Cases(40), CrossValidated(10), testing::MakeTempFolder("xval"));
  const std::vector<Case> first = MakeFoldOrder(*job);
  // Forty different cases among the forty returned show that the order is a permutation.
  EXPECT_EQ(std::set<Case>(first.begin(), first.end()).size(), 40u);
  // The second call repeats the first although the first one drew random numbers, so the order
  // depends on the seed and not on where the generator stood.
  EXPECT_EQ(MakeFoldOrder(*job), first);
  job->options.SampleSeed = 18;
  EXPECT_NE(MakeFoldOrder(*job), first);

  // Two whole runs with the same seed write the same folds.
  auto without_time = [](std::string body) { return body.substr(0, body.rfind("\n\nTime: ")); };
  const JobRun one = RunJobOn({DiagonalNames, Cases(40)}, CrossValidated(4));
  const JobRun two = RunJobOn({DiagonalNames, Cases(40)}, CrossValidated(4));
  ASSERT_EQ(one.outcome, JobOutcome::Completed);
  // The reports are compared up to the closing time line, whose figure may differ between two
  // equal runs.
  EXPECT_EQ(without_time(one.body), without_time(two.body));
}

TEST(RunCrossValidation, TooFewCasesOrFoldsSkipTheFolds) {
  struct Row {
    const char* data;
    int folds;
    const char* message;
  };
  // The first two rows have no case and one case. The others have enough cases but a number of
  // folds that cannot divide them.
  const Row rows[] = {
      {"", 10, "\n*** cross-validation needs at least 2 cases\n"},
      {"1,2,a\n", 10, "\n*** cross-validation needs at least 2 cases\n"},
      {"1,2,a\n3,4,b\n5,6,a\n", 0, "\n*** cannot cross-validate with 0 folds\n"},
      {"1,2,a\n3,4,b\n5,6,a\n", -3, "\n*** cannot cross-validate with -3 folds\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    const std::string folder = testing::MakeTempFolder("xval");
    testing::WriteFile(folder, "t.names", DiagonalNames);
    testing::WriteFile(folder, "t.data", row.data);
    JobState job;
    SilentProgress progress;
    // The job counts as completed although it built nothing: an impossible cross-validation is
    // reported in the output and is not a failure.
    EXPECT_EQ(RunConstructionJob(job, progress, CrossValidated(row.folds), folder, "t"),
              JobOutcome::Completed);
    const std::string report = testing::ReadFile(folder + "/t.out");
    // Joining the message to the time line proves that no fold or summary text was written between
    // them.
    EXPECT_NE(report.find(std::string(row.message) + "\n\nTime: "), std::string::npos) << report;
    EXPECT_EQ(report.find("[ Fold"), std::string::npos);
    EXPECT_EQ(report.find("[ Summary ]"), std::string::npos);
  }
}

// The figures of each fold's block: hold-out size, classifier size, errors.
struct FoldFigures {
  int held_out, size, errors;
};

std::vector<FoldFigures> ReadFolds(const std::string& body) {
  std::vector<FoldFigures> folds;
  const std::regex heading(R"(\nEvaluation on hold-out data \((\d+) cases\):\n)");
  for (std::sregex_iterator it(body.begin(), body.end(), heading), end; it != end; ++it) {
    // The match position counts from the start of the whole body, so it can be passed on directly
    // as the place to read the block from.
    const testing::EvaluationRows rows = testing::ReadEvaluationRows(body, it->position());
    // The size comes from the block's first row, or is -1 when there is no row. A wrong size or
    // error count then shows up as a mismatch in the summary.
    folds.push_back({std::stoi((*it)[1]), rows.sizes.empty() ? -1 : rows.sizes[0], rows.marked_errors});
  }
  return folds;
}

// The summary that the fold blocks add up to, with every error costing
// `cost` when it is above 0.
std::string ExpectedSummary(const std::vector<FoldFigures>& folds, bool rules, double cost) {
  const EvaluationHeader header = EvaluationHeaderLines(rules, cost > 0);
  std::string text =
      "\n\n[ Summary ]\n\nFold\t" + header.line1 + "\n----\t" + header.line2 + "\n\t" + header.line3 + "\n\n";
  char cell[64];
  double sum[3] = {}, sum_sq[3] = {};
  const int n = static_cast<int>(folds.size());
  for (int f = 0; f < n; ++f) {
    // The figures are narrowed to float before they are printed or summed, so that the rounding
    // agrees with the report to the last digit. With 2 errors in 12 held-out cases and a cost of
    // 3, they are 16.7% and 0.50.
    const float figures[3] = {static_cast<float>(folds[f].size),
                              static_cast<float>(100.0 * folds[f].errors / folds[f].held_out),
                              static_cast<float>(cost * folds[f].errors / folds[f].held_out)};
    std::snprintf(cell, sizeof cell, "%4d\t %5g %10.1f%%", f, figures[0], figures[1]);
    text += cell;
    if (cost > 0) {
      std::snprintf(cell, sizeof cell, "%7.2f", figures[2]);
      text += cell;
    }
    text += "\n";
    for (int k = 0; k < 3; ++k) {
      sum[k] += figures[k];
      // The square is taken in float and only the sum is double, which can leave the difference of
      // sums further down slightly below zero.
      sum_sq[k] += figures[k] * figures[k];
    }
  }
  for (const char* label : {"\n  Mean\t", "\n  SE\t"}) {
    text += label;
    // Index 3 is the first letter after the line break and two blanks: M for the mean, S for the
    // standard error.
    const bool mean = label[3] == 'M';
    for (int k = 0; k < 3; ++k) {
      // Without costs the third column does not exist, so the loop ends before it.
      if (k == 2 && cost <= 0) break;
      double m = sum[k] / n;
      // This is the sample variance divided by n, under a root. Figures 10 and 20 have mean 15, so
      // (500 - 2 x 225) / 1 / 2 = 25 and the error is 5. The clamp at 0 keeps rounding from
      // sending a negative value to the root. It needs at least two folds.
      double value = mean ? m : std::sqrt(std::max(0.0, (sum_sq[k] - n * m * m) / (n - 1) / n));
      std::snprintf(cell, sizeof cell, k == 0 ? "%6.1f" : k == 1 ? " %10.1f%%" : "%7.2f", value);
      text += cell;
    }
  }
  return text + "\n";
}

TEST(WriteFoldSummary, AddsUpTheFoldBlocks) {
  struct Row {
    const char* what;
    bool rules;
    double cost;  // of every error; 0: no costs file
    int folds;
  };
  const Row rows[] = {
      {"trees", false, 0, 5},
      {"rulesets show their rule counts", true, 0, 4},
      {"trees with costs", false, 3, 5},
      {"rulesets with costs", true, 2.5, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ConstructionOptions options = CrossValidated(row.folds);
    options.RuleSets = row.rules;
    std::string costs;
    if (row.cost > 0) {
      char text[64];
      // Both directions cost the same, so a fold's cost follows from its number of errors alone
      // and the expected summary needs no confusion matrix per fold.
      std::snprintf(text, sizeof text, "a, b: %g\nb, a: %g\n", row.cost, row.cost);
      costs = text;
    }
    const JobRun run = RunJobOn({DiagonalNames, Cases(60), "", costs}, options);
    ASSERT_EQ(run.outcome, JobOutcome::Completed) << run.body;
    const std::vector<FoldFigures> folds = ReadFolds(run.body);
    // The expected text is built from the blocks found, so a missing block has to be ruled out
    // first.
    ASSERT_EQ(static_cast<int>(folds.size()), row.folds) << run.body;
    const std::string summary = ExpectedSummary(folds, row.rules, row.cost);
    // Adding the matrix heading to the search proves that the summary ends where expected, without
    // further lines.
    EXPECT_NE(run.body.find(summary + "\n\n\t   (a)   (b)    <-classified as\n"), std::string::npos)
        << "expected:" << summary << "\nin:" << run.body;
    // The classifiers of the folds serve only to estimate the error, so none of them is saved.
    EXPECT_FALSE(std::filesystem::exists(run.folder + "/t.tree"));
    EXPECT_FALSE(std::filesystem::exists(run.folder + "/t.rules"));
  }
}

TEST(WriteFoldSummary, OneBoostedFoldHidesEverySize) {
  struct Row {
    int cases, noise;
    bool rules;
    int boosted_folds;  // folds that keep more than one trial
  };
  // The last row has a single boosted fold among three, the smallest number that must hide the
  // sizes of the other two as well.
  const Row rows[] = {{150, 9, false, 3}, {150, 9, true, 3}, {90, 6, false, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.cases) + (row.rules ? " rulesets" : " trees"));
    ConstructionOptions options = CrossValidated(3);
    options.RuleSets = row.rules;
    options.Boost = true;
    options.Trials = 5;
    const JobRun run = RunJobOn({DiagonalNames, Cases(row.cases, row.noise)}, options);
    ASSERT_EQ(run.outcome, JobOutcome::Completed) << run.body;
    // Only a fold that keeps several trials writes a boost row, so counting these rows confirms
    // that the data still produces the intended mix.
    ASSERT_EQ(CountOf(run.body, "\nboost\t"), row.boosted_folds) << run.body;
    const size_t summary = run.body.find("\n\n[ Summary ]\n\n");
    ASSERT_NE(summary, std::string::npos);
    // Each fold shows a star in place of its size, and the Mean and SE lines go from the tab
    // through blanks straight to the percentage. The blanks are matched loosely here and measured
    // exactly below.
    const std::regex layout(
        "\n\n\\[ Summary \\]\n\nFold\t[^\n]*\n----\t[^\n]*\n\t[^\n]*\n\n"
        "   0\t     \\* +[0-9]+\\.[0-9]%\n   1\t     \\* +[0-9]+\\.[0-9]%\n   2\t     \\* +[0-9]+\\.[0-9]%\n"
        "\n  Mean\t       {0,9}[0-9]+\\.[0-9]%\n  SE\t       {0,9}[0-9]+\\.[0-9]%\n");
    EXPECT_TRUE(std::regex_search(run.body.substr(summary), layout)) << run.body.substr(summary);
    // Six blanks for the size, then " %10.1f%%".
    const size_t mean = run.body.find("\n  Mean\t", summary);
    // The search for the line's end starts one further on, because the label itself begins with a
    // line break. The label has 8 characters, so the distance must be 8 + 6 + 12 = 26.
    EXPECT_EQ(run.body.find('\n', mean + 1) - mean, std::string("\n  Mean\t").size() + 6 + 12);
  }
}

TEST(WriteFoldSummary, OneFoldHasStandardErrorZero) {
  // Possible only through a hand-edited settings file: the single fold
  // holds out every case and trains on none.
  const JobRun run = RunJobOn({DiagonalNames, Cases(20)}, CrossValidated(1));
  ASSERT_EQ(run.outcome, JobOutcome::Completed) << run.body;
  const size_t se = run.body.find("\n  SE\t");
  ASSERT_NE(se, std::string::npos) << run.body;
  // Six blanks stand in the size column, then 0.0 in the usual percentage width. A division by n -
  // 1 = 0 would have shown up here as something other than a number.
  EXPECT_EQ(run.body.substr(se, run.body.find('\n', se + 1) - se), "\n  SE\t              0.0%");
}

TEST(StandardError, OfTheFoldFigures) {
  // Ten equal figures such as 33.3 leave a slightly negative variance once
  // their squares are rounded to float: the error is 0, never NaN.
  const std::vector<std::vector<float>> rows = {
      {12.5f, 10, 7.5f},
      std::vector<float>(10, 33.3f),
      std::vector<float>(10, 0.7f),
      {100},
      {0, 100},
      {4.2f, 4.2f, 4.2f, 4.2f, 4.2f, 4.2f, 4.2f, 4.2f, 4.2f, 4.3f},
  };
  for (const std::vector<float>& values : rows) {
    SCOPED_TRACE(::testing::PrintToString(values));
    const int n = static_cast<int>(values.size());
    // The first two sums are what the function is given; the mean and the squared deviations serve
    // an independent calculation.
    double sum = 0, sum_sq = 0, mean = 0, squares = 0;
    for (float v : values) {
      sum += v;
      // The product is rounded to float before it is added, which is what produces the small
      // negative variance in the rows of equal values.
      sum_sq += v * v;
    }
    for (float v : values) mean += v / static_cast<double>(n);
    for (float v : values) squares += (v - mean) * (v - mean);
    // Deviations from the mean cannot cancel as the difference of two large sums can. For 0 and
    // 100 the squares are 2500 each, so 5000 / 1 / 2 = 2500 and the error is 50.
    const double expected = n > 1 ? std::sqrt(squares / (n - 1) / n) : 0;
    const double se = StandardError(sum, sum_sq, n);
    EXPECT_FALSE(std::isnan(se));
    EXPECT_NEAR(se, expected, 0.01);  // well below the 0.1 the summary shows
  }
}

// Fold f's hold-out cases, in the order the fold classifies them.
std::vector<Case> HeldOutCases(const std::vector<Case>& fold_order, const FoldPlan& plan, int f) {
  std::vector<Case> cases;
  const int h = plan.HeldOut(f);
  // Counted from its start, a fold trains on the first cases - h entries and holds out the next h,
  // wrapping round at the end. For 10 cases in 3 folds, fold 1 starts at 7 and holds out 3, so the
  // indexes are 14, 15 and 16 modulo 10: 4, 5 and 6.
  for (int i = 0; i < h; ++i) cases.push_back(fold_order[(plan.Start(f) + plan.cases - h + i) % plan.cases]);
  return cases;
}

TEST(FoldPlan, EachFoldStartsWhereTheTrainingCasesBeforeItEnded) {
  // The pairs cover even and uneven divisions, and as many folds as cases, where each fold holds
  // out a single one.
  for (const auto& [cases, folds] :
       std::vector<std::pair<int, int>>{{10, 3}, {12, 5}, {7, 7}, {1000, 10}, {23, 4}}) {
    SCOPED_TRACE(std::to_string(cases) + " cases in " + std::to_string(folds) + " folds");
    const FoldPlan plan{folds, cases};
    int position = 0;
    std::vector<int> held(cases, 0);
    for (int f = 0; f < folds; ++f) {
      EXPECT_EQ(plan.Start(f), position) << f;
      const int h = plan.HeldOut(f);
      for (int i = 0; i < h; ++i) ++held[(position + cases - h + i) % cases];
      // The next fold starts at this one's first held-out case. For 10 cases in 3 folds the starts
      // are 0, 7 and 4, and the held-out ranges are 7 to 9, 4 to 6 and 0 to 3.
      position = (position + cases - h) % cases;
    }
    EXPECT_EQ(std::count(held.begin(), held.end(), 1), cases);  // each case held out once
  }
}

TEST(GeneratorAfterFoldOrder, StandsWhereTheFoldOrderLeftTheRunsGenerator) {
  std::unique_ptr<JobState> job =
      testing::PrepareJob(DiagonalNames, Cases(37), CrossValidated(5), testing::MakeTempFolder("xval"));
  // The order itself is not needed; the call is made to move the job's generator to the point that
  // the next line must reproduce.
  MakeFoldOrder(*job);
  RandomGenerator after = GeneratorAfterFoldOrder(job->options.SampleSeed, 37);
  // Several numbers are compared, because two generators in different states could agree on one by
  // chance.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(after.RandomFraction(), job->random.RandomFraction()) << k;
}

// Votes that wait for their draws, and costs that must be summed in case
// order after them: settling gives what counting each case in turn gives.
TEST(Settle, CountsEveryCaseInOrderWithItsDraw) {
  Costs costs;
  // The entry 1e16 makes the order of summing visible: it lies above 2 to the power 53, so a 1
  // added to it in double is lost, while ones added together beforehand still count. Index 0 is
  // unused in both directions.
  costs.matrix = {{0, 0, 0, 0}, {0, 0, 1e16f, 1}, {0, 1, 0, 1}, {0, 3, 1, 0}};
  costs.weight_factor = {1, 1, 1, 1};
  struct Step {
    int real;
    VoteChoice choice;
  };
  const std::vector<Step> steps = {
      {2, {1, {}}},        {1, {2, {}}}, {2, {3, {1, 3}}}, {2, {1, {}}},     {3, {3, {}}},
      {3, {1, {1, 2, 3}}}, {1, {2, {}}}, {2, {2, {}}},     {1, {3, {2, 3}}},
  };
  for (const bool with_costs : {true, false}) {
    for (const bool draws : {true, false}) {
      SCOPED_TRACE(std::string(with_costs ? "costs" : "no costs") + (draws ? ", draws" : ""));
      // The conditional yields a temporary in both cases, and binding it to a const reference
      // keeps it alive to the end of the loop body. An empty Costs means that no costs are
      // present.
      const Costs& used = with_costs ? costs : Costs{};
      HeldOutTally tally;
      tally.Start(3, draws);
      for (const Step& step : steps) tally.Add(step.real, step.choice, used);

      // Two generators with the same seed: Settle draws from one, and the plain count below draws
      // from the other.
      RandomGenerator random, twin;
      random.ResetRandom(5);
      twin.ResetRandom(5);
      int errors = 0;
      double cost = 0;
      std::vector<int> confusion(16, 0);
      for (const Step& step : steps) {
        // With draws, every case takes one number, even if its vote has no listed classes to
        // settle. Without draws, the choice's fallback class stands.
        const int predicted =
            draws ? step.choice.Of(VoteDefaultClass(twin.RandomFraction(), 3)) : step.choice.other;
        if (predicted != step.real) {
          ++errors;
          if (used.present()) cost += used.Cost(predicted, step.real);
        }
        // The flat table has four columns for three classes, with the real class as the row: a
        // real 2 predicted as 3 is counted at 2 x 4 + 3 = 11.
        ++confusion[step.real * 4 + predicted];
      }
      const TallyResult result = Settle(tally, random, used);
      EXPECT_EQ(result.errors, errors);
      EXPECT_EQ(result.cost, cost);  // exactly: the same sums in the same order
      EXPECT_EQ(result.confusion, confusion);
      if (draws) {
        // Equal next numbers show that Settle took exactly nine draws, one for each step, and left
        // the generator where the plain count did.
        EXPECT_EQ(random.RandomFraction(), twin.RandomFraction());  // one draw per case
      }
    }
  }
}

// Every trial gives a hold-out case all its weight for one class, the
// classes taking turns: with an even number of trials each vote is a tie
// that the drawn default class settles, so the fold blocks and the summary
// show exactly which numbers each fold drew, and in which order.
class TieMaker : public SilentProgress, public ClassifyHooks {
 public:
  TieMaker(JobState& job, std::vector<std::set<Case>> held_out) : job_(job), held_out_(std::move(held_out)) {}
  void ShowCounter(const char* label, int n) override {
    if (std::string(label) == "Fold") {
      fold_ = n;
      // The count restarts with each fold, so that its first hold-out case begins with trial 0
      // again.
      calls_ = 0;
    }
  }
  void WalkTree(const ClassifyContext& ctx, Case c, const TreeNode* node, const TreeNode* parent,
                float weight) override {
    // Only the root call for a case held out by the current fold is replaced. The check on fold_
    // must come before the index, as it is -1 until a fold is announced.
    if (parent == nullptr && fold_ >= 0 && held_out_[fold_].count(c) != 0) {
      // Taking the number of walks modulo Trials as the trial relies on the trials of one case
      // being walked one after another. With 4 trials, the classes receive their weight in the
      // order 1, 2, 1, 2.
      const int t = calls_++ % job_.options.Trials;
      ctx.state.class_prob[1 + t % 2] += 1;
      // Returning here keeps the real tree from adding any weight, which would break the tie.
      return;
    }
    StandardTreeWalker(ctx, c, node, parent, weight);
  }
  bool TestCondition(const RuleClassifyContext& ctx, Case c, const Condition& condition) override {
    return StandardConditionTester(ctx.problem, c, condition);
  }

 private:
  JobState& job_;
  std::vector<std::set<Case>> held_out_;
  int fold_ = -1;
  int calls_ = 0;
};

TEST(RunCrossValidation, FoldsDrawInFoldOrderTheSummaryVoteThenTheBlocksVote) {
  const int n = 150, folds = 5;
  ConstructionOptions options = CrossValidated(folds);
  options.Boost = true;
  options.Trials = 4;
  std::unique_ptr<JobState> job =
      testing::PrepareJob(DiagonalNames, Cases(n, 9), options, testing::MakeTempFolder("xval"));
  // The run will arrive at this same order from the same seed, so the held-out sets can be worked
  // out before it starts.
  const std::vector<Case> fold_order = MakeFoldOrder(*job);
  const FoldPlan plan{folds, n};
  std::vector<std::set<Case>> held_out;
  for (int f = 0; f < folds; ++f) {
    const std::vector<Case> cases = HeldOutCases(fold_order, plan, f);
    held_out.emplace_back(cases.begin(), cases.end());
  }
  TieMaker ties(*job, held_out);
  job->progress.sink = &ties;
  InstallClassifyHooks(job->classify, job->rule_classify, &ties);
  RunCrossValidation(*job);
  const std::string& report = job->report.memory();

  RandomGenerator twin;
  twin.ResetRandom(options.SampleSeed);
  // The shuffle takes one number per case, so these are skipped to bring the twin to the first
  // number the folds can draw.
  for (int i = 0; i < n; ++i) twin.RandomFraction();  // the shuffle of the fold order
  int tied_folds = 0;
  std::string expected_rows;
  for (int f = 0; f < folds; ++f) {
    SCOPED_TRACE("fold " + std::to_string(f));
    char heading[64];
    std::snprintf(heading, sizeof heading, "\n\n[ Fold %d ]\n", f);
    const size_t block = report.find(heading);
    ASSERT_NE(block, std::string::npos);
    const testing::EvaluationRows rows =
        testing::ReadEvaluationRows(report, report.find("\nEvaluation on hold-out data", block));
    // There is one size row per trial kept, and boosting may keep fewer than the option allows, so
    // the number is read from the report.
    const int trials = static_cast<int>(rows.sizes.size());
    const std::vector<Case> cases = HeldOutCases(fold_order, plan, f);
    int errors[2] = {0, 0};  // the summary's vote, then the block's
    // A boosted fold votes twice over its cases, each time with fresh draws, so the summary and
    // the block can settle the same tie differently. With 30 held-out cases the fold uses 60
    // numbers. A fold with one trial draws nothing.
    for (int pass = 0; pass < (trials > 1 ? 2 : 1); ++pass) {
      for (Case c : cases) {
        int predicted = 1;
        if (trials > 1) {
          // The number is taken even if the vote is not a tie, or the twin would fall out of step
          // for the cases and folds that follow.
          const int drawn = VoteDefaultClass(twin.RandomFraction(), 2);
          if (trials % 2 == 0) predicted = drawn;
        }
        errors[pass] += predicted != CaseClass(c);
      }
    }
    if (trials > 1) {
      EXPECT_EQ(rows.boost_errors, errors[1]);
      if (trials % 2 == 0) ++tied_folds;
    }
    char row[64];
    // The percentage passes through float, as the fold figures do in the expected summary above,
    // so that the last digit rounds alike. The star replaces the size because some folds are
    // boosted.
    std::snprintf(row, sizeof row, "%4d\t     * %10.1f%%\n", f,
                  static_cast<double>(static_cast<float>(100.0 * errors[0] / cases.size())));
    expected_rows += row;
  }
  // At least three of the five folds must really have been settled by draws, otherwise the
  // comparison would say little about their order.
  EXPECT_GE(tied_folds, 3);
  EXPECT_NE(report.find("\n\n" + expected_rows + "\n  Mean\t"), std::string::npos) << expected_rows << report;
}

// Cases of equal value keep the order of the training cases as the fold
// arranges them, as in a build on those cases alone: with boosting's
// fractional weights, that order decides the sums and so the trees.
TEST(RunFold, BuildsTheTreesOfABuildOnTheFoldsTrainingCasesInTheirOrder) {
  struct Row {
    const char* stem;
    int trials;
    int folds_checked;  // the first ones of five
  };
  // Letter's many tied values are where a wrong order shows.
  const Row rows[] = {{"glass", 10, 5}, {"pima", 10, 5}, {"breastcancer", 10, 5}, {"letter", 3, 1}};
  for (const auto& [stem, trials, folds_checked] : rows) {
    const std::string files = testing::DatasetFolder(stem) + "/" + stem;
    const std::string names = testing::ReadFile(files + ".names");
    std::vector<std::string> lines;
    {
      const std::string data = testing::ReadFile(files + ".data");
      for (size_t at = 0; at < data.size();) {
        // A last line without a line break ends at the end of the data, since npos is larger than
        // the size. An empty line has end equal to at and is skipped.
        const size_t end = std::min(data.find('\n', at), data.size());
        if (end > at) lines.push_back(data.substr(at, end - at) + "\n");
        at = end + 1;
      }
    }
    std::string data;
    for (const std::string& line : lines) data += line;
    const int folds = 5;
    ConstructionOptions options = CrossValidated(folds);
    options.Boost = true;
    options.Trials = trials;
    std::unique_ptr<JobState> job =
        testing::PrepareJob(names, data, options, testing::MakeTempFolder("xval"));
    // The map below pairs lines with cases by position, which holds only if each line produced
    // exactly one case.
    ASSERT_EQ(job->problem.CaseCount, static_cast<int>(lines.size()));
    std::map<Case, size_t> line_of;
    // The pairing is stored by case and not by position, so it stays valid when the folds
    // rearrange the list. It must be made before the first rearrangement.
    for (size_t i = 0; i < lines.size(); ++i) line_of[job->problem.cases[i]] = i;
    const std::vector<Case> fold_order = MakeFoldOrder(*job);
    const FoldPlan plan{folds, static_cast<int>(lines.size())};
    for (int f = 0; f < folds_checked; ++f) {
      SCOPED_TRACE(std::string(stem) + " fold " + std::to_string(f));
      // This puts the fold's training cases first in the list, in the order whose effect on ties
      // is being tested.
      ArrangeFold(job->problem.cases, fold_order, plan, f);
      const int training = plan.cases - plan.HeldOut(f);
      std::string training_data;
      // The data file for the separate build repeats the training lines in exactly that order, so
      // both builds see equal values in the same sequence.
      for (int i = 0; i < training; ++i) training_data += lines[line_of[job->problem.cases[i]]];
      const std::string fold_text = RunFold(*job, plan, f).text;

      ConstructionOptions plain = options;
      // Everything else, including boosting and its number of trials, stays equal, so a difference
      // in the trees can come only from the cases or their order.
      plain.CrossValidate = false;
      std::unique_ptr<JobState> alone =
          testing::PrepareJob(names, training_data, plain, testing::MakeTempFolder("xval"));
      BuildClassifiers(*alone, training);
      const std::string& trees = alone->report.memory();
      const size_t from = fold_text.find("\n-----  Trial 0:");
      ASSERT_NE(from, std::string::npos) << fold_text;
      // The fold's text continues after its trees, so only as many characters as the separate
      // build wrote are compared, starting at the first trial's heading.
      EXPECT_EQ(fold_text.substr(from, trees.size()), trees);
    }
  }
}

}  // namespace
}  // namespace trevik
