// End to end: classifiers saved by construction jobs on the shared data
// sets load again and, written once more, give the same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "classifier_file/classifier_file.h"
#include "classifier_file/load_classifier.h"
#include "platform/large_stack.h"
#include "run/job.h"
#include "support/test_support.h"

namespace trevik {
namespace {

// One data set with the options its classifier is built with. `trials` above 1 also turns boosting
// on.
struct Row {
  const char* dataset;
  bool rules, subsets, fuzzy;
  int trials;
  float sample;
  const char* costs;  // FileStem.costs, or null
};

// Copies a data set, with physician-fee-freeze's values collected from the
// data in housevotes so that the header lists them.
std::string CopyDataSet(const Row& row) {
  std::string folder = testing::CopyDataSet(row.dataset);
  const std::string stem = folder + "/" + row.dataset;
  // The job then runs without test cases, which this comparison doesn't need.
  std::filesystem::remove(stem + ".test");
  std::string names = testing::ReadFile(stem + ".names");
  // A names file without this attribute line passes through unchanged, so the same code serves all
  // the data sets.
  names = std::regex_replace(names, std::regex("physician-fee-freeze: *n, y\\."),
                             "physician-fee-freeze: discrete 4.");
  testing::WriteFile(folder, std::string(row.dataset) + ".names", names);
  if (row.costs != nullptr) testing::WriteFile(folder, std::string(row.dataset) + ".costs", row.costs);
  return folder;
}

// The first line is left out of the comparison. A text without a newline is returned whole, as
// npos + 1 wraps to 0.
std::string AfterFirstLine(const std::string& text) { return text.substr(text.find('\n') + 1); }

TEST(SavedClassifier, LoadsAndWritesTheSameFile) {
  // The rows mix trees and rule sets, single and boosted classifiers, grouped values, fuzzy
  // thresholds, costs and sampling, so that each of these goes through a save, a load and a second
  // save.
  const Row rows[] = {
      {"housevotes", false, false, false, 1, 0, "democrat, republican: 3\n"},
      {"housevotes", true, false, false, 3, 0, nullptr},
      {"soybean", false, true, false, 1, 0, nullptr},
      {"soybean", true, true, false, 3, 0, nullptr},
      {"pima", false, false, true, 3, 0.5f, nullptr},
      {"breastcancer", true, true, false, 1, 0, nullptr},
      {"glass", false, false, true, 5, 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.dataset) + (row.rules ? " rules" : " tree") + " trials " +
                 std::to_string(row.trials));
    const std::string folder = CopyDataSet(row);
    const std::string extension = row.rules ? ".rules" : ".tree";
    ConstructionOptions options;
    options.RuleSets = row.rules;
    options.Subsets = row.subsets;
    options.FuzzyThresholds = row.fuzzy;
    options.Boost = row.trials > 1;
    options.Trials = row.trials;
    options.SampleFraction = row.sample;
    options.LockSample = true;
    options.SampleSeed = 5;
    JobOutcome outcome = JobOutcome::Failed;
    RunWithLargeStack([&] {
      JobState job;
      SilentProgress progress;
      outcome = RunConstructionJob(job, progress, options, folder, row.dataset);
    });
    ASSERT_EQ(outcome, JobOutcome::Completed) << testing::ReadFile(folder + "/" + row.dataset + ".out");
    const std::string saved = testing::ReadFile(folder + "/" + row.dataset + extension);
    ASSERT_FALSE(saved.empty());

    std::string written;
    LoadResult result;
    bool costs_present = false;
    // This job starts with default options. Trials and RuleSets steer the loop below, so they must
    // have come from the saved file; if loading left them out, too few classifiers or the wrong
    // kind would be written and the texts would differ.
    RunWithLargeStack([&] {
      JobState job;
      job.folder = folder;
      job.file_stem = row.dataset;
      result = LoadClassifier(job.ClassifierFile(), job.classifiers);
      // Leaves only the lambda; the ASSERT after it reports the message of the failed load.
      if (!result.loaded) return;
      // Kept in a variable outside because the job is gone when the check runs.
      costs_present = job.costs.present();
      // The second file gets its own stem, so that it doesn't replace the one it is compared with.
      job.file_stem = std::string(row.dataset) + "-again";
      for (int t = 0; t < job.options.Trials; ++t) {
        if (job.options.RuleSets) {
          SaveRuleSet(job.ClassifierFile(), *job.classifiers.rulesets[t], extension);
        } else {
          SaveTree(job.ClassifierFile(), *job.classifiers.pruned[t], extension);
        }
      }
      // Closed before reading, so that the whole text has reached the file.
      CloseClassifierFile(job.ClassifierFile());
      written = testing::ReadFile(folder + "/" + job.file_stem + extension);
    });
    ASSERT_TRUE(result.loaded) << result.message;
    EXPECT_EQ(costs_present, row.costs != nullptr);
    EXPECT_EQ(AfterFirstLine(written), AfterFirstLine(saved));
  }
}

}  // namespace
}  // namespace trevik
