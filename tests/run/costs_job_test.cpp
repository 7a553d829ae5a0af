// Misclassification costs through whole jobs: the report line, the cost
// columns of the evaluation tables, the scaled MinCases, the saved header,
// and the costs files that change nothing or end the job.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "run/run_job_support.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using testing::DataSetFiles;
using testing::JobRun;
using testing::RunJobOn;

const char* const NamesFile = "a, b.\nx: continuous.\n";

// 80 cases of class a below x = 80 and 20 of class b above, five of each
// on the wrong side.
std::string EightyTwenty() {
  std::string text;
  for (int i = 0; i < 100; ++i) {
    // The second comparison flips the label for i from 75 to 84: 79 gives false != true and
    // becomes b, 80 gives true != true and becomes a, and 85 is b again. As five labels move each
    // way, the totals stay 80 and 20.
    const bool b = (i >= 80) != (i >= 75 && i < 85);
    text += std::to_string(i) + (b ? ",b\n" : ",a\n");
  }
  return text;
}

// The evaluation row of a single classifier on the block after `heading`,
// as the costs [predicted][real] of the block's confusion matrix make it.
std::string ExpectedCostRow(const std::string& body, size_t heading, float cost_ab, float cost_ba) {
  const testing::EvaluationRows rows = testing::ReadEvaluationRows(body, heading);
  const auto m = testing::ReadConfusionMatrix(body, heading, 2);
  // A block that cannot be read gives a text that the caller's search will not find and then
  // prints, instead of an index past the end of an empty matrix.
  if (rows.sizes.empty() || m.empty()) return "(no row or matrix)";
  const int cases = m[1][1] + m[1][2] + m[2][1] + m[2][2];
  const int errors = m[1][2] + m[2][1];
  // The matrix is indexed [real][predicted], the reverse of the costs, so cost_ab, for a b taken
  // as a, goes with m[2][1]. With costs 5 and 1, five such cases and three of the other kind among
  // 100 give (25 + 3) / 100 = 0.28.
  const double cost = (cost_ab * m[2][1] + cost_ba * m[1][2]) / static_cast<double>(cases);
  char row[96];
  std::snprintf(row, sizeof row, "\t  %4d %4d(%4.1f%%)%7.2f   <<\n", rows.sizes[0], errors,
                100.0 * errors / cases, cost);
  return row;
}

TEST(CostsInAJob, WorkedExampleReportsCostsAndScalesMinCases) {
  // Trees and rulesets share the weighting and the report line, but have their own table header
  // and their own saved file.
  for (bool rules : {false, true}) {
    SCOPED_TRACE(rules ? "rulesets" : "trees");
    ConstructionOptions options;
    options.RuleSets = rules;
    std::vector<float> factors;
    const JobRun run = RunJobOn({NamesFile, EightyTwenty(), EightyTwenty(), "a, b: 5\n"}, options,
                                [&](JobState& job, int stage) {
                                  // The factors are copied while the job runs, because the
                                  // JobState is in reach only inside this callback.
                                  if (stage == StageAllocatingTables) factors = job.costs.weight_factor;
                                });
    ASSERT_EQ(run.outcome, JobOutcome::Completed) << run.body;
    ASSERT_EQ(factors.size(), 3u);
    // An error on a real a costs 1 and on a real b costs 5, so the weights sum to 80 x 1 + 20 x 5
    // = 180. Scaling them back to 100 cases gives 100 / 180 = 0.556 for a and five times that,
    // 2.778, for b.
    EXPECT_NEAR(factors[1], 0.556, 0.001);
    EXPECT_NEAR(factors[2], 2.778, 0.001);
    EXPECT_NE(run.body.find(
                  "\nRead 100 cases (1 attributes) from t.data\nRead misclassification costs from t.costs\n"),
              std::string::npos)
        << run.body;
    // MinCases 2 becomes 2 x the smallest factor.
    EXPECT_NEAR(run.options.MinCases, 2 * 0.5556, 0.001);

    const std::string header =
        rules ? "\t           Rules         \n\t  -----------------------\n\t    No      Errors   Cost\n\n"
              : "\t       Decision Tree       \n\t  -----------------------  \n\t  Size      Errors   Cost  "
                "\n\n";
    for (const char* heading :
         {"\n\nEvaluation on training data (100 cases):\n\n", "\nEvaluation on test data (100 cases):\n\n"}) {
      SCOPED_TRACE(heading);
      const size_t block = run.body.find(heading);
      ASSERT_NE(block, std::string::npos);
      // Comparing right behind the heading also proves that nothing stands between it and the
      // column titles.
      EXPECT_EQ(run.body.compare(block + std::string(heading).size(), header.size(), header), 0) << run.body;
      // The search starts at the block, so a row from an earlier block cannot satisfy it.
      EXPECT_NE(run.body.find(ExpectedCostRow(run.body, block, 5, 1), block), std::string::npos)
          << ExpectedCostRow(run.body, block, 5, 1) << run.body;
    }
    const std::string saved = testing::ReadFile(run.folder + (rules ? "/t.rules" : "/t.tree"));
    EXPECT_NE(saved.find("\ncosts=\"1\"\n"), std::string::npos) << saved;
  }
}

TEST(CostsInAJob, BoostRowShowsTheCostOfTheVote) {
  ConstructionOptions options;
  options.Boost = true;
  options.Trials = 3;
  const JobRun run =
      RunJobOn({testing::DiagonalNames, testing::DiagonalCases(200, 9), "", "a, b: 4\nb, a: 2\n"}, options);
  ASSERT_EQ(run.outcome, JobOutcome::Completed) << run.body;
  const size_t block = run.body.find("\n\nEvaluation on training data");
  const testing::EvaluationRows rows = testing::ReadEvaluationRows(run.body, block);
  // Without a boost row there is no vote to check, so the data must keep boosting going past its
  // first trial.
  ASSERT_GE(rows.boost_errors, 0) << "boosting stopped after one trial on this data";
  const auto m = testing::ReadConfusionMatrix(run.body, block, 2);
  ASSERT_FALSE(m.empty());
  const int errors = m[1][2] + m[2][1];
  char row[96];
  // Both directions have a cost here: three b cases voted a and five a cases voted b would give (4
  // x 3 + 2 x 5) / 200 = 0.11.
  std::snprintf(row, sizeof row, "\nboost\t       %4d(%4.1f%%)%7.2f   <<\n", errors, 100.0 * errors / 200,
                (4.0 * m[2][1] + 2.0 * m[1][2]) / 200);
  EXPECT_NE(run.body.find(row, block), std::string::npos) << row << run.body;
}

TEST(CostsInAJob, CostsThatChangeNothingOrAreIgnoredLeaveTheReportPlain) {
  struct Row {
    const char* what;
    const char* costs;
    bool ignore;
  };
  // The three rows reach the plain report by different ways: costs equal to the default, an entry
  // on the diagonal, and a real cost switched off by the option.
  const Row rows[] = {
      {"every entry costs 1", "a, b: 1\nb, a: 1\n", false},
      {"an entry naming one class twice", "b, b: 7\n", false},
      {"costs ignored", "a, b: 5\n", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ConstructionOptions options;
    options.IgnoreCosts = row.ignore;
    const JobRun run = RunJobOn({NamesFile, EightyTwenty(), "", row.costs}, options);
    ASSERT_EQ(run.outcome, JobOutcome::Completed) << run.body;
    EXPECT_EQ(run.body.find("misclassification costs"), std::string::npos);
    // The search is case-sensitive: it catches the column title but not the lower-case "costs" in
    // the option line that the ignoring row prints.
    EXPECT_EQ(run.body.find("Cost"), std::string::npos);
    // Comparing two truth values checks both directions: the option line must appear when costs
    // are ignored and must be absent otherwise.
    EXPECT_EQ(run.body.find("\tFocus on errors (ignore costs file)\n") != std::string::npos, row.ignore);
    // Exact equality is right here, since no factor may have touched the default of 2.
    EXPECT_EQ(run.options.MinCases, 2);
    EXPECT_EQ(testing::ReadFile(run.folder + "/t.tree").find("costs="), std::string::npos);
  }
}

TEST(CostsInAJob, BadEntriesEndTheJobAndFreeErrorsStayFinite) {
  struct Row {
    const char* costs;
    const char* message;  // empty: the job completes
  };
  const Row rows[] = {
      {"a, b: -1\n", "\n*** line 1 of `t.costs': bad cost value `-1'\n"},
      {"a, b: x\n", "\n*** line 1 of `t.costs': bad cost value `x'\n"},
      {"a, c: 2\n", "\n*** line 1 of `t.costs': bad class `c'\n"},
      {"b, a: 0\n", ""},  // errors on class a are free: its weight factor is floored, not 0
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.costs);
    const JobRun run = RunJobOn({NamesFile, EightyTwenty(), EightyTwenty(), row.costs}, {});
    if (*row.message != '\0') {
      EXPECT_EQ(run.outcome, JobOutcome::Failed);
      EXPECT_NE(run.body.find(row.message), std::string::npos) << run.body;
      // The job must stop before it saves a classifier, or a tree built without the intended costs
      // would be left behind.
      EXPECT_FALSE(std::filesystem::exists(run.folder + "/t.tree"));
    } else {
      EXPECT_EQ(run.outcome, JobOutcome::Completed) << run.body;
      EXPECT_EQ(run.body.find("nan"), std::string::npos) << run.body;
      // MinCases is multiplied by the smallest weight factor, so a factor of 0 for class a would
      // bring it down to 0 as well.
      EXPECT_GT(run.options.MinCases, 0);
      EXPECT_NE(run.body.find("\nEvaluation on test data (100 cases):\n"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace trevik
