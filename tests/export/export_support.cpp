/*
 * Builds a classifier from a scratch copy of a data set and hands it to the export tests as loaded
 * from disk. The construction's JobState ends with its block before loading begins, so the
 * exported trials come from what the classifier file holds and not from leftovers in memory. The
 * folder stays on disk for callers that read its report or test cases.
 */
#include "export/export_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "run/job.h"
#include "run/progress.h"
#include "support/test_support.h"

namespace trevik::testing {

SavedRun BuildAndLoad(const std::string& name, const ConstructionOptions& options, const std::string& costs) {
  SavedRun run;
  run.stem = name;
  run.folder = CopyDataSet(name);
  if (!costs.empty()) WriteFile(run.folder, name + ".costs", costs);
  {
    JobState job;
    SilentProgress progress;
    EXPECT_EQ(RunConstructionJob(job, progress, options, run.folder, name), JobOutcome::Completed) << name;
  }
  run.job = std::make_unique<JobState>();
  run.job->folder = run.folder;
  run.job->file_stem = name;
  EXPECT_TRUE(LoadClassifier(run.job->ClassifierFile(), run.job->classifiers).loaded) << name;
  return run;
}

ExportedClassifier AllTrials(const SavedRun& run) {
  const JobState& job = *run.job;
  return ExportedTrials(job, run.stem + (job.options.RuleSets ? ".rules" : ".tree"), 0,
                        job.options.Trials - 1);
}

std::vector<std::string> RepositoryDataSets() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(TREVIK_DATASETS_DIR)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order; sorting makes the list the same on each machine.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace trevik::testing
