/*
 * Checks that a job fed from memory gives the same report and classifier as one that reads the
 * data set's files. TableOfFile reads a case file with the ordinary readers and lays the cases out
 * as one flat table, which goes into a MemoryDataSet beside the text of the names and costs. The
 * parameterized test runs the file job, moves its report aside, runs the memory job and compares
 * the texts without their dates. The last test stops a memory job at its first check and expects
 * no classifier.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "input/case_reader.h"
#include "input/names_reader.h"
#include "platform/large_stack.h"
#include "run/job.h"
#include "support/test_support.h"

namespace trevik {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WithoutDates;

// The cases of a case file of a data set as a table of slots, as the Python
// module would make it of the same data.
struct TableOfFile {
  TableOfFile(const std::string& stem_path, const std::string& extension) {
    JobState job;
    TextSource names;
    names.OpenFile(stem_path + ".names");
    job.report.OpenInMemory();
    job.errors.output = &job.report;
    ReadNamesFile(job.problem, job.errors, names, 2000);
    TextSource cases;
    cases.OpenFile(stem_path + extension);
    ReadCases(job.Reading(), cases, true, true);
    const Problem& problem = job.problem;
    for (int k = 0; k < problem.CaseCount; ++k) {
      // Slot 0 is copied along with attributes 1 to AttributeCount, hence the width of
      // AttributeCount + 1: attribute a of case k lands at slots[k * width + a].
      for (int a = 0; a <= problem.AttributeCount; ++a) slots.push_back(problem.cases[k][a]);
      if (problem.LabelAttribute != 0)
        labels.push_back(problem.SlotText(problem.cases[k][problem.LabelAttribute]));
    }
    collected.resize(problem.AttributeCount + 1);
    table.rows = problem.CaseCount;
    table.width = problem.AttributeCount + 1;
    // Taken only once all cases are in, because a growing vector may move its storage and leave an
    // earlier pointer dangling.
    table.data = slots.data();
    table.labels = &labels;
    table.collected_values = &collected;
  }
  std::vector<AttValue> slots;
  std::vector<std::string> labels;
  std::vector<std::vector<std::string>> collected;
  // Points into the vectors above, so the TableOfFile must stay in place and outlive the jobs that
  // use it. Copying `table` into a MemoryDataSet copies the pointers, not the cases.
  CaseTable table;
};

struct MemoryRun {
  const char* stem;
  void (*set)(ConstructionOptions&);
  const char* costs;
};

class MemoryJobTest : public ::testing::TestWithParam<MemoryRun> {};

TEST_P(MemoryJobTest, ReportsAndSavesWhatTheJobOnTheFilesDoes) {
  const MemoryRun& run = GetParam();
  const std::string folder = testing::MakeTempFolder("memory-job");
  const std::string source = testing::DatasetFolder(run.stem) + "/" + run.stem;
  for (const char* extension : {".names", ".data", ".test"}) {
    fs::copy_file(source + extension, folder + "/" + run.stem + extension);
  }
  if (run.costs != nullptr) testing::WriteFile(folder, std::string(run.stem) + ".costs", run.costs);
  ConstructionOptions options;
  run.set(options);

  const std::string stem_path = folder + "/" + run.stem;
  const TableOfFile training(stem_path, ".data");
  const TableOfFile test(stem_path, ".test");
  MemoryDataSet data;
  data.names = ReadFile(stem_path + ".names");
  if (run.costs != nullptr) data.costs = run.costs;
  data.training = training.table;
  data.test = test.table;

  JobState file_job;
  JobState memory_job;
  SilentProgress progress;
  std::map<std::string, std::string> written;
  JobOutcome file_outcome = JobOutcome::Failed;
  JobOutcome memory_outcome = JobOutcome::Failed;
  RunWithLargeStack([&] {
    file_outcome = RunConstructionJob(file_job, progress, options, folder, run.stem);
    // Nothing of a memory job goes to a file: the one on disk stays as it is.
    fs::rename(stem_path + ".out", stem_path + ".file-out");
    memory_outcome = RunMemoryJob(memory_job, progress, options, data, run.stem, written);
  });
  // The outcomes are checked out here because a failed ASSERT inside the lambda would leave only
  // the lambda, and the test would go on.
  ASSERT_EQ(file_outcome, JobOutcome::Completed);
  ASSERT_EQ(memory_outcome, JobOutcome::Completed);
  EXPECT_FALSE(fs::exists(stem_path + ".out"));
  EXPECT_FALSE(fs::exists(std::string(run.stem) + ".out"));
  EXPECT_EQ(WithoutDates(memory_job.report.memory()), WithoutDates(ReadFile(stem_path + ".file-out")));
  const std::string extension = options.RuleSets ? ".rules" : ".tree";
  // The classifier must be the only entry. The size is checked first, since looking up a missing
  // extension with [] would quietly add an empty text.
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(WithoutDates(written[extension]), WithoutDates(ReadFile(stem_path + extension)));
  fs::remove_all(folder);
}

// The runs cover rule sets with costs, grouped discrete values, and boosting on a sample. Half of
// pima's cases are drawn, so the seed is fixed at 3: both jobs must draw the same half for their
// texts to agree.
const MemoryRun kRuns[] = {
    {"breastcancer", [](ConstructionOptions& o) { o.RuleSets = true; }, "benign, malignant: 4\n"},
    {"soybean", [](ConstructionOptions& o) { o.Subsets = true; }, nullptr},
    {"pima",
     [](ConstructionOptions& o) {
       o.Boost = true;
       o.Trials = 5;
       o.SampleFraction = 0.5f;
       o.SampleSeed = 3;
       o.LockSample = true;
     },
     nullptr},
};
INSTANTIATE_TEST_SUITE_P(DataSets, MemoryJobTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<MemoryRun>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them to be unique, so a stem with a hyphen, or a
                           // second run on the same stem, needs another name here.
                           return std::string(info.param.stem);
                         });

class StopAtOnce : public SilentProgress {
 public:
  bool StopRequested() override { return true; }
};

TEST(MemoryJob, AStoppedJobKeepsNoClassifier) {
  const std::string stem_path = testing::DatasetFolder("iris") + "/iris";
  const TableOfFile training(stem_path, ".data");
  MemoryDataSet data;
  data.names = ReadFile(stem_path + ".names");
  data.training = training.table;
  JobState job;
  StopAtOnce progress;
  std::map<std::string, std::string> written;
  // Starts as Completed so that the check below passes only if the job itself reports the stop.
  JobOutcome outcome = JobOutcome::Completed;
  RunWithLargeStack(
      [&] { outcome = RunMemoryJob(job, progress, ConstructionOptions{}, data, "iris", written); });
  EXPECT_EQ(outcome, JobOutcome::Stopped);
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(job.report.memory().find("Decision tree"), std::string::npos);
}

}  // namespace
}  // namespace trevik
