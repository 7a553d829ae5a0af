/*
 * Checks what a construction job writes to its report, from the options block and the header on
 * their own to whole runs on small data sets. The first tests write to a report held in memory and
 * compare exact text. RunJob writes t.names and t.data into a temporary folder, runs the job and
 * reads t.out back; Body then cuts off the header, whose date can't be known beforehand. Tests
 * that need a special folder or Progress call the job directly. Several runs that fail or stop
 * must also leave no t.tree behind.
 */
#include "run/job.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace trevik {
namespace {

using testing::MakeTempFolder;
using testing::ReadFile;
using testing::WriteFile;

// Only the options differ from a default job, and the report has to be opened before the block is
// written. In memory it needs no folder.
std::string OptionsBlock(const ConstructionOptions& options) {
  JobState job;
  job.options = options;
  job.report.OpenInMemory();
  WriteOptionsBlock(job);
  return job.report.memory();
}

TEST(WriteOptionsBlock, OneLinePerOptionInForce) {
  struct Row {
    const char* what;
    void (*set)(ConstructionOptions&);
    const char* line;
  };
  const Row rows[] = {
      {"winnow", [](ConstructionOptions& o) { o.Winnow = true; }, "\tWinnow attributes\n"},
      {"rules", [](ConstructionOptions& o) { o.RuleSets = true; }, "\tRule-based classifiers\n"},
      {"bands", [](ConstructionOptions& o) { o.UtilityBands = 5; }, "\tRule utility ordering (1/5's)\n"},
      {"trials", [](ConstructionOptions& o) { o.Trials = 10; }, "\t10 boosting trials\n"},
      {"subsets", [](ConstructionOptions& o) { o.Subsets = true; }, "\tTests on discrete attribute groups\n"},
      {"sample", [](ConstructionOptions& o) { o.SampleFraction = 0.25f; },
       "\tUse 25% of data for training\n"},
      {"sample 0.1", [](ConstructionOptions& o) { o.SampleFraction = 0.1f; },
       "\tUse 10% of data for training\n"},
      {"fuzzy", [](ConstructionOptions& o) { o.FuzzyThresholds = true; }, "\tProbability thresholds\n"},
      {"cf", [](ConstructionOptions& o) { o.PruneCF = 0.1f; }, "\tPruning confidence level 10%\n"},
      {"cf 1", [](ConstructionOptions& o) { o.PruneCF = 1; }, "\tPruning confidence level 100%\n"},
      {"min", [](ConstructionOptions& o) { o.MinCases = 5; }, "\tTest requires 2 branches with >= 5 cases\n"},
      {"min real", [](ConstructionOptions& o) { o.MinCases = 2.5f; },
       "\tTest requires 2 branches with >= 2.5 cases\n"},
      {"folds", [](ConstructionOptions& o) { o.Folds = 10; }, "\tCross-validate using 10 folds\n"},
      {"costs", [](ConstructionOptions& o) { o.IgnoreCosts = true; },
       "\tFocus on errors (ignore costs file)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ConstructionOptions options;
    options.Folds = 0;  // the job zeroes Folds without cross-validation
    row.set(options);
    EXPECT_EQ(OptionsBlock(options), std::string("\n    Options:\n") + row.line);
  }
}

// IgnoreCosts is set first here, yet its line comes last: the order of the lines belongs to the
// writer, not to the order of the settings.
TEST(WriteOptionsBlock, DefaultsWriteNoHeadingAndOrderIsFixed) {
  ConstructionOptions options;
  options.Folds = 0;
  EXPECT_EQ(OptionsBlock(options), "");
  options.IgnoreCosts = true;
  options.Winnow = true;
  options.MinCases = 3;
  EXPECT_EQ(OptionsBlock(options),
            "\n    Options:\n\tWinnow attributes\n\tTest requires 2 branches with >= 3 cases\n"
            "\tFocus on errors (ignore costs file)\n");
}

// The fourth argument is the weekday with Sunday as 0, so 3 gives Wed and 2 gives Tue. A one-digit
// day is padded with a space, the parts of the time with zeros.
TEST(WriteReportHeader, TitleDateAndRule) {
  EXPECT_EQ(HeaderDateText(2002, 4, 3, 3, 9, 5, 7), "Wed Apr  3 09:05:07 2002\n");
  EXPECT_EQ(HeaderDateText(2026, 12, 22, 2, 23, 59, 59), "Tue Dec 22 23:59:59 2026\n");
  JobState job;
  job.report.OpenInMemory();
  WriteReportHeader(job, "");
  const std::string& text = job.report.memory();
  ASSERT_EQ(text.rfind("\nTrevik [Release 1.16]  \t", 0), 0u);
  const std::string rule = std::string(21, '-') + "\n";
  EXPECT_EQ(text.substr(text.size() - rule.size()), rule);
  // A newline, 21 characters of name and release, two spaces and a tab, 25 for the date with its
  // newline, then 22 for the rule with its newline: 72 in all, which leaves no room for other
  // text.
  EXPECT_EQ(text.size(), 1 + 21 + 3 + 25 + rule.size());
}

struct JobRun {
  JobOutcome outcome;
  std::string report;
  std::string folder;
};

class CountingProgress : public SilentProgress {
 public:
  explicit CountingProgress(int stop_after_checks) : stop_after_(stop_after_checks) {}
  // With a limit of 100 the first 100 checks answer false, the 101st and later ones true. A
  // negative limit never stops the job.
  bool StopRequested() override { return stop_after_ >= 0 && ++checks_ > stop_after_; }

 private:
  int stop_after_;
  int checks_ = 0;
};

// An empty text writes no file, which is how the tests get a missing names or data file. The
// folder is not removed, so that a test can still look for t.tree in it.
JobRun RunJob(const std::string& names, const std::string& data, const ConstructionOptions& options = {},
              int stop_after_checks = -1) {
  JobRun run;
  run.folder = MakeTempFolder("job");
  if (!names.empty()) WriteFile(run.folder, "t.names", names);
  if (!data.empty()) WriteFile(run.folder, "t.data", data);
  JobState job;
  CountingProgress progress(stop_after_checks);
  run.outcome = RunConstructionJob(job, progress, options, run.folder, "t");
  run.report = ReadFile(run.folder + "/t.out");
  return run;
}

// The report after its header (which holds the date).
std::string Body(const std::string& report) {
  size_t rule = report.find(std::string(21, '-') + "\n");
  // 22 is the rule's 21 dashes and its newline. Without a rule the whole text comes back, so that
  // a failed comparison shows it.
  return rule == std::string::npos ? report : report.substr(rule + 22);
}

TEST(RunConstructionJob, MissingNamesFileEndsTheJob) {
  JobRun run = RunJob("", "");
  EXPECT_EQ(run.outcome, JobOutcome::Failed);
  EXPECT_EQ(Body(run.report), "\n*** cannot open file t.names\n");
}

TEST(RunConstructionJob, MissingDataFileEndsTheJob) {
  JobRun run = RunJob("yes, no.\na: continuous.\n", "");
  EXPECT_EQ(run.outcome, JobOutcome::Failed);
  EXPECT_EQ(Body(run.report), "\n*** cannot open file t.data\n");
}

TEST(RunConstructionJob, ReportsCasesAndTargetAndListing) {
  // `kind` is the class and also stands in the exclusion list, but the listing must name only
  // `shade`. Both still count among the 3 attributes read.
  const std::string names =
      "kind.\nsize: continuous.\nkind: a, b.\nshade: x, y.\nattributes excluded: shade, kind.\n";
  std::string data;
  for (int i = 0; i < 6; ++i) data += std::to_string(i) + (i < 3 ? ",a,x\n" : ",b,y\n");
  JobRun run = RunJob(names, data);
  EXPECT_EQ(run.outcome, JobOutcome::Completed);
  const std::string body = Body(run.report);
  EXPECT_EQ(body.rfind("\nClass specified by attribute `kind'\n\nRead 6 cases (3 attributes) from t.data\n"
                       "\nAttributes excluded:\n    shade\n",
                       0),
            0u)
      << body;
  EXPECT_NE(body.find("\n\nTime: "), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(run.folder + "/t.tree"));
}

TEST(RunConstructionJob, EleventhErrorEndsTheJob) {
  std::string data;
  // Every value is bad for a continuous attribute, so each case gives one error. Values count from
  // 0 and cases from 1: case #10 holds x9 and case #11 holds x10. The eleventh error is still
  // reported before the limit message.
  for (int i = 0; i < 12; ++i) data += "x" + std::to_string(i) + ",yes\n";
  JobRun run = RunJob("yes, no.\na: continuous.\n", data);
  EXPECT_EQ(run.outcome, JobOutcome::Failed);
  const std::string body = Body(run.report);
  EXPECT_NE(body.find("\n*** line 10 of `t.data': case #10 has bad value of `x9' for attribute `a'\n"),
            std::string::npos);
  EXPECT_NE(body.find("line 11 of `t.data': case #11 has bad value of `x10' for attribute `a'\n"
                      "Error limit exceeded\n"),
            std::string::npos);
  EXPECT_EQ(body.find("Read "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(run.folder + "/t.tree"));
}

TEST(RunConstructionJob, StopWhileReadingKeepsHeaderAndWritesNoClassifier) {
  std::string data;
  for (int i = 0; i < 500; ++i) data += std::to_string(i % 7) + (i % 2 ? ",yes\n" : ",no\n");
  // The job has to check for a stop more than 100 times for this to take effect. The empty body
  // shows that it ended before the line with the number of cases.
  JobRun run = RunJob("yes, no.\na: continuous.\n", data, {}, 100);
  EXPECT_EQ(run.outcome, JobOutcome::Stopped);
  EXPECT_EQ(Body(run.report), "");
  EXPECT_FALSE(std::filesystem::exists(run.folder + "/t.tree"));
}

TEST(RunConstructionJob, UnwritableReportFailsWithoutLooping) {
  std::string folder = MakeTempFolder("job-ro");
  WriteFile(folder, "t.names", "yes, no.\na: continuous.\n");
  std::filesystem::create_directory(folder + "/t.out");  // cannot be opened as a file
  JobState job;
  SilentProgress progress;
  // A job that kept trying to open the report would hang here instead of returning.
  EXPECT_EQ(RunConstructionJob(job, progress, {}, folder, "t"), JobOutcome::Failed);
}

// With an attribute of 300,000 values the grouping tables would need about
// a terabyte: the run ends with the out-of-memory message and writes no
// classifier, instead of being killed while it fills the tables.
TEST(RunConstructionJob, SubsetTablesBeyondTheMachinesMemoryEndTheRunAsOutOfMemory) {
  class MessageProgress : public SilentProgress {
   public:
    // Messages are joined, so the exact comparison below also fails if a second one is shown.
    void ShowMessage(const std::string& text, const std::string&, MessageIcon) override { message += text; }
    std::string message;
  };
  std::string names = "p, q.\nd: v1";
  for (int v = 2; v <= 300000; ++v) names += ", v" + std::to_string(v);
  const std::string folder = testing::MakeTempFolder("subsets-memory");
  testing::WriteFile(folder, "t.names", names + ".\n");
  // Four cases are enough, as the size of the tables comes from the values declared in the names
  // file.
  testing::WriteFile(folder, "t.data", "v1,p\nv2,q\nv3,p\nv300000,q\n");
  JobState job;
  MessageProgress progress;
  ConstructionOptions subsets;
  subsets.Subsets = true;
  EXPECT_EQ(RunConstructionJob(job, progress, subsets, folder, "t"), JobOutcome::OutOfMemory);
  EXPECT_EQ(progress.message, "Cannot allocate sufficient memory");
  EXPECT_TRUE(job.tables.subsets.pair_info.empty());
  EXPECT_FALSE(std::filesystem::exists(folder + "/t.tree"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace trevik
