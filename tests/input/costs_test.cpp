/*
 * Checks how the text of a costs file becomes a cost matrix, per-class weight factors and a scaled
 * MinCases. SetUpJob fills a fresh job with classes and training cases, ReadCostsText then reads
 * the entries, and the tests look at the job's costs, options, errors and report. The class counts
 * must be in place before the read, because the weight factors depend on them. Whether the job has
 * a report decides if a bad entry ends it with JobEnded or is skipped.
 */
#include "input/costs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "input/item_reader.h"
#include "support/input_support.h"

namespace trevik {
namespace {

// Classes a, b (and c when three counts are given) with `counts[c - 1]`
// training cases of class c; a report in memory when `in_job`.
void SetUpJob(testing::InputState& job, const std::vector<int>& counts, bool in_job) {
  Problem& problem = job.problem;
  // Slot 0 holds a filler name, so class numbers start at 1 and index the list directly. The
  // resize below then drops unused names: two counts leave "?", "a", "b", which makes `c` an
  // unknown class.
  problem.class_list = {"?", "a", "b", "c"};
  problem.class_list.resize(counts.size() + 1);
  problem.ClassCount = static_cast<int>(counts.size());
  // Records need no attribute slots here, since only the class of each case is set.
  problem.store.SetSlotsPerCase(0);
  for (int c = 1; c <= problem.ClassCount; ++c) {
    for (int i = 0; i < counts[c - 1]; ++i) {
      Case record = problem.store.NewCaseRecord();
      CaseClass(record) = c;
      problem.cases.push_back(record);
    }
  }
  problem.CaseCount = static_cast<int>(problem.cases.size());
  job.errors.CurrentFileName = "stem.costs";
  // The report is what separates the two modes: with it, messages can be compared through
  // report.memory(). It belongs to the same job that errors.output points into, so the job must
  // stay where it is.
  if (in_job) {
    job.report.OpenInMemory();
    job.errors.output = &job.report;
  }
}

TEST(ReadCostsFile, WeightFactorsOfTheWorkedExample) {
  testing::InputState job;
  SetUpJob(job, {80, 20}, true);
  job.options.MinCases = 2;
  testing::ReadCostsText(job, "a, b: 5\n");
  ASSERT_TRUE(job.costs.present());
  // The first argument is the predicted class and the second the real one, in the order of the
  // file's entry.
  EXPECT_EQ(job.costs.Cost(1, 2), 5.0f);
  EXPECT_EQ(job.costs.Cost(2, 1), 1.0f);
  EXPECT_EQ(job.costs.Cost(1, 1), 0.0f);
  // A[a] = 21 * 1 / 21 = 1, A[b] = 81 * 5 / 81 = 5, Total = (80 + 100) / 100.
  EXPECT_NEAR(job.costs.WeightFactor(1), 1 / 1.8, 1e-6);
  // Dividing by Total keeps the mean weight of the training cases at 1: (80 * 1 / 1.8 + 20 * 5 /
  // 1.8) / 100 = 1.
  EXPECT_NEAR(job.costs.WeightFactor(2), 5 / 1.8, 1e-6);
  // MinCases is scaled by the smallest factor, here that of a, giving about 1.11.
  EXPECT_NEAR(job.options.MinCases, 2 / 1.8, 1e-6);
  EXPECT_EQ(job.errors.ErrorCount, 0);
}

TEST(ReadCostsFile, EntriesThatChangeNothingCreateNoMatrix) {
  const char* texts[] = {
      "",
      "| only a comment\n",
      "a, b: 1\nb, a: 1.0\n",
      "a, a: 5\nb, b: 0\n",  // the same class twice
      "a, b: 1e0 | comment\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    testing::InputState job;
    SetUpJob(job, {3, 4}, true);
    testing::ReadCostsText(job, text);
    EXPECT_FALSE(job.costs.present());
    // MinCases was not set in this test, so 2 is its starting value, left unscaled because no
    // matrix exists.
    EXPECT_EQ(job.options.MinCases, 2.0f);
    EXPECT_EQ(job.errors.ErrorCount, 0);
  }
}

TEST(ReadCostsFile, MatrixStartsAtUnitCosts) {
  testing::InputState job;
  SetUpJob(job, {0, 0, 0}, true);  // no training cases: matrix only
  // The entry for c with itself is ignored, so the diagonal stays 0, and `2x` is read as 2 because
  // text after a valid number is tolerated.
  testing::ReadCostsText(job, "a, b: 5\nb, a: 0.5\nc, c: 9\nc, a: 2x\n");
  ASSERT_TRUE(job.costs.present());
  // Indexed as [predicted][real]; row 0 and column 0 are padding. Pairs the text doesn't mention,
  // such as a for c, keep cost 1.
  const float expected[4][4] = {{}, {0, 0, 5, 1}, {0, 0.5f, 0, 1}, {0, 2, 1, 0}};
  for (int p = 1; p <= 3; ++p) {
    for (int r = 1; r <= 3; ++r) {
      SCOPED_TRACE(std::to_string(p) + " for " + std::to_string(r));
      EXPECT_EQ(job.costs.Cost(p, r), expected[p][r]);
    }
  }
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(job.costs.weight_factor[c], 0.0f);
  EXPECT_EQ(job.options.MinCases, 2.0f);
}

TEST(ReadCostsFile, BadEntriesEndTheJob) {
  struct Row {
    const char* text;
    const char* message;
  };
  // A value must be a finite, non-negative float, and class names are case-sensitive. When the
  // text stops early, the message quotes the last name read, even though that name is a valid
  // class.
  const Row rows[] = {
      {"a, b: -1\n", "\n*** line 1 of `stem.costs': bad cost value `-1'\n"},
      {"a, b: x\n", "\n*** line 1 of `stem.costs': bad cost value `x'\n"},
      {"a, b: 5\nb, a: .x\n", "\n*** line 2 of `stem.costs': bad cost value `.x'\n"},
      {"a, b: inf\n", "\n*** line 1 of `stem.costs': bad cost value `inf'\n"},
      {"a, b: 1e40\n", "\n*** line 1 of `stem.costs': bad cost value `1e40'\n"},
      {"a, b", "\n*** line 1 of `stem.costs': bad cost value `b'\n"},  // the end of the file
      {"c, b: 5\n", "\n*** line 1 of `stem.costs': bad class `c'\n"},
      {"a, B: 5\n", "\n*** line 1 of `stem.costs': bad class `B'\n"},
      {"a", "\n*** line 1 of `stem.costs': bad class `a'\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    testing::InputState job;
    SetUpJob(job, {1, 1}, true);
    EXPECT_THROW(testing::ReadCostsText(job, row.text), JobEnded);
    EXPECT_EQ(job.report.memory(), row.message);
  }
}

// A cost within the float range can still make the weight factors or a
// row's sum overflow; that is as unusable as a negative cost. The message
// names the largest cost.
TEST(ReadCostsFile, CostsThatOverflowEndTheJob) {
  struct Row {
    std::vector<int> counts;
    const char* text;
    const char* message;  // null: usable
  };
  const Row rows[] = {
      {{10, 10}, "a, b: 1e38\n", "\n*** line 1 of `stem.costs': bad cost value `1e38'\n"},
      {{1, 1, 1},
       "a, b: 2e38\na, c: 3e38\nb, a: 5\n",
       "\n*** line 2 of `stem.costs': bad cost value `3e38'\n"},
      {{1, 1}, "a, b: 1e38\n", nullptr},
      {{1, 1, 1}, "a, b: 1e38\nb, c: 1e38\n", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    testing::InputState job;
    SetUpJob(job, row.counts, true);
    if (row.message != nullptr) {
      EXPECT_THROW(testing::ReadCostsText(job, row.text), JobEnded);
      EXPECT_EQ(job.report.memory(), row.message);
    } else {
      testing::ReadCostsText(job, row.text);
      EXPECT_EQ(job.report.memory(), "");
      for (int c = 1; c <= job.problem.ClassCount; ++c) EXPECT_TRUE(std::isfinite(job.costs.WeightFactor(c)));
    }
  }
}

TEST(ReadCostsFile, OutsideAJobBadEntriesAreSkipped) {
  testing::InputState job;
  SetUpJob(job, {0, 0}, false);
  // Only `a, b: 3` is usable. The bad entries around it neither stop the reading nor alter the
  // matrix, so b for a keeps its unit cost, and ErrorCount stays 0.
  testing::ReadCostsText(job, "c, b: 5\na, b: 3\nb, a: x\nb, a: -1\nb, c: 7\nb, a");
  ASSERT_TRUE(job.costs.present());
  EXPECT_EQ(job.costs.Cost(1, 2), 3.0f);
  EXPECT_EQ(job.costs.Cost(2, 1), 1.0f);
  EXPECT_EQ(job.errors.ErrorCount, 0);
}

// Costs of 0 can leave nothing to scale by, or a class whose factor would be
// 0: every factor stays positive and MinCases never drops to 0.
TEST(ReadCostsFile, ZeroCostsKeepFactorsPositive) {
  struct Row {
    std::vector<int> counts;
    float factor_a, min_cases;
  };
  // Both rows give A[a] = 0 and A[b] = 1. With 10 and 0 cases, Total = (10 * 0 + 0 * 1) / 10 = 0,
  // which can't be a divisor. With 10 and 5, Total = 5 / 15, so b gets 3 while a is raised from 0
  // to 0.001, and MinCases becomes 2 * 0.001.
  const Row rows[] = {
      {{10, 0}, 1, 2},            // Total 0: every factor 1
      {{10, 5}, 0.001f, 0.002f},  // factor of a 0: floored
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.counts[0]) + " a, " + std::to_string(row.counts[1]) + " b");
    testing::InputState job;
    SetUpJob(job, row.counts, true);
    // Must precede the read, which scales MinCases in place.
    job.options.MinCases = 2;
    testing::ReadCostsText(job, "b, a: 0\n");
    ASSERT_TRUE(job.costs.present());
    EXPECT_EQ(job.costs.Cost(2, 1), 0.0f);
    EXPECT_FLOAT_EQ(job.costs.WeightFactor(1), row.factor_a);
    EXPECT_GT(job.costs.WeightFactor(2), 0.0f);
    EXPECT_FLOAT_EQ(job.options.MinCases, row.min_cases);
  }
}

}  // namespace
}  // namespace trevik
