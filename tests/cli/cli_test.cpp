// The trevik-cli program: exit statuses and messages, option flags reaching
// the report's options block, the settings file read but never written, and
// Ctrl-C stopping a long run.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "cli/cli_support.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using testing::CliRun;
using testing::CopyDataSet;
using testing::ReadFile;
using testing::RunCli;
using testing::WriteFile;

// The report after its header (which holds the date), without the time line.
std::string Body(const std::string& report) {
  const std::string rule = std::string(21, '-') + "\n";
  std::string body = report.substr(report.find(rule) + rule.size());
  return body.substr(0, body.rfind("\n\nTime: "));
}

TEST(TrevikCli, UsageErrorsExitWithStatus2) {
  const std::string iris = CopyDataSet("iris") + "/iris";
  struct Row {
    std::vector<std::string> args;
    const char* message;
  };
  const Row rows[] = {
      {{}, "no command given"},
      {{"frobnicate", iris}, "unknown command `frobnicate'"},
      {{"build"}, "no data set given"},
      {{"build", iris, iris}, "too many arguments"},
      {{"classify", iris, iris + ".data", iris + ".test"}, "too many arguments"},
      {{"build", "--nope", iris}, "unknown option `--nope'"},
      {{"classify", "--boost", "3", iris}, "unknown option `--boost'"},
      {{"build", iris, "--boost"}, "--boost needs a value"},
      {{"build", "--boost", "x", iris}, "--boost: `x' is not a whole number"},
      {{"build", "--sample", "ten", iris}, "--sample: `ten' is not a number"},
      {{"build", "--boost", "1", iris}, "--boost: boosting trials should be in 2 .. 1000"},
      {{"build", "--boost", "1001", iris}, "--boost: boosting trials should be in 2 .. 1000"},
      {{"build", "--xval", "1", iris}, "--xval: cross-validation folds should be in 2 .. 1000"},
      {{"build", "--bands", "1", iris}, "--bands: utility bands should be in 2 .. 10000"},
      {{"build", "--sample", "0", iris}, "--sample: sample % should be in 1 .. 99"},
      {{"build", "--sample", "100", iris}, "--sample: sample % should be in 1 .. 99"},
      {{"build", "--cf", "101", iris}, "--cf: pruning CF should be in 0 .. 100"},
      {{"build", "--min", "0", iris}, "--min: minimum cases should be in 1 .. 1000000"},
      {{"build", "--seed", "-1", iris}, "--seed: the sample seed should be in 0 .. 1000000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const CliRun run = RunCli(row.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind(std::string("trevik-cli: ") + row.message + "\n", 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // No run was started on the data set.
  EXPECT_FALSE(std::filesystem::exists(iris + ".out"));
}

TEST(TrevikCli, HelpPrintsTheUsage) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"help"}, {"build", "--help"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Usage: trevik-cli build [options] STEM\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("  --boost N "), std::string::npos);
    EXPECT_EQ(run.err, "");
  }
}

TEST(TrevikCli, CompletedRunPrintsTheReportAndExitsWith0) {
  const std::string folder = CopyDataSet("iris");
  const CliRun run = RunCli({"build", folder + "/iris.data"});  // a trailing .data is dropped
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadFile(folder + "/iris.out"));
  EXPECT_NE(run.out.find("\nEvaluation on test data (50 cases):\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder + "/iris.tree"));

  const CliRun quiet = RunCli({"build", "--quiet", folder + "/iris"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
}

TEST(TrevikCli, InputErrorsExitWith1AndRepeatTheMessagesOnStderr) {
  struct Row {
    const char* what;
    const char* remove;  // a file of the copy of iris to delete, or null
    const char* costs;   // iris.costs to write, or null
    std::vector<std::string> command;
    const char* message;
  };
  const Row rows[] = {
      {"no names file", ".names", nullptr, {"build"}, "*** cannot open file iris.names\n"},
      {"no data file", ".data", nullptr, {"build"}, "*** cannot open file iris.data\n"},
      {"a bad cost",
       nullptr,
       "setosa, versicolor: x\n",
       {"build"},
       "*** line 1 of `iris.costs': bad cost value `x'\n"},
      {"a bad cost class",
       nullptr,
       "setosa, daisy: 2\n",
       {"build"},
       "*** line 1 of `iris.costs': bad class `daisy'\n"},
      {"no classifier to classify with", nullptr, nullptr, {"classify"}, "Cannot find classifier for iris\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string folder = CopyDataSet("iris");
    if (row.remove != nullptr) std::filesystem::remove(folder + "/iris" + row.remove);
    if (row.costs != nullptr) WriteFile(folder, "iris.costs", row.costs);
    std::vector<std::string> args = row.command;
    args.push_back(folder + "/iris");
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(folder + "/iris.tree"));
  }
}

TEST(TrevikCli, FlagsReachTheOptionsBlock) {
  struct Row {
    std::vector<std::string> flags;
    const char* lines;
  };
  const Row rows[] = {
      {{"--winnow"}, "\tWinnow attributes\n"},
      {{"--rules"}, "\tRule-based classifiers\n"},
      {{"--bands", "4"}, "\tRule-based classifiers\n\tRule utility ordering (1/4's)\n"},
      {{"--boost", "5"}, "\t5 boosting trials\n"},
      {{"--subsets"}, "\tTests on discrete attribute groups\n"},
      {{"--sample", "50"}, "\tUse 50% of data for training\n"},
      {{"--sample", "12.5"}, "\tUse 12.5% of data for training\n"},
      {{"--fuzzy"}, "\tProbability thresholds\n"},
      {{"--cf", "10"}, "\tPruning confidence level 10%\n"},
      {{"--min", "5"}, "\tTest requires 2 branches with >= 5 cases\n"},
      {{"--xval", "5"}, "\tCross-validate using 5 folds\n"},
      {{"--ignore-costs"}, "\tFocus on errors (ignore costs file)\n"},
      {{"--ignore-costs", "--xval", "3", "--cf", "15", "--boost", "3", "--rules"},
       "\tRule-based classifiers\n\t3 boosting trials\n\tPruning confidence level 15%\n"
       "\tCross-validate using 3 folds\n\tFocus on errors (ignore costs file)\n"},
      {{"--seed", "7"}, ""},
  };
  const std::string folder = CopyDataSet("iris");
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.flags));
    std::vector<std::string> args{"build", "--quiet"};
    args.insert(args.end(), row.flags.begin(), row.flags.end());
    args.push_back(folder + "/iris");
    const CliRun run = RunCli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string block = *row.lines == '\0' ? "" : std::string("\n    Options:\n") + row.lines;
    EXPECT_EQ(Body(ReadFile(folder + "/iris.out")).rfind(block + "\nRead ", 0), 0u)
        << ReadFile(folder + "/iris.out");
  }
}

TEST(TrevikCli, SeedKeepsTheSampleBetweenRuns) {
  const std::string folder = CopyDataSet("pima");
  std::string bodies[2];
  for (std::string& body : bodies) {
    ASSERT_EQ(RunCli({"build", "--quiet", "--sample", "50", "--seed", "7", folder + "/pima"}).status, 0);
    body = Body(ReadFile(folder + "/pima.out"));
  }
  EXPECT_EQ(bodies[0], bodies[1]);
  EXPECT_NE(ReadFile(folder + "/pima.tree").find("\nsample=\"0.5\" init=\"7\"\n"), std::string::npos);
}

TEST(TrevikCli, SettingsFileIsReadButNotWritten) {
  const std::string folder = CopyDataSet("iris");
  ASSERT_EQ(RunCli({"build", "--quiet", folder + "/iris"}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(folder + "/iris.set"));

  // Rulesets, boosting with 3 trials and pruning at 10%, as the desktop
  // program writes them.
  const std::string settings = "1 1 3 0 0 0.1 2 0 0 0 0 0 10 0 0\n";
  WriteFile(folder, "iris.set", settings);
  const auto written = std::filesystem::last_write_time(folder + "/iris.set");
  struct Row {
    std::vector<std::string> flags;
    const char* lines;
  };
  const Row rows[] = {
      {{}, "\tRule-based classifiers\n\t3 boosting trials\n\tPruning confidence level 10%\n"},
      {{"--boost", "4", "--cf", "30"},
       "\tRule-based classifiers\n\t4 boosting trials\n\tPruning confidence level 30%\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.flags));
    std::vector<std::string> args{"build", "--quiet"};
    args.insert(args.end(), row.flags.begin(), row.flags.end());
    args.push_back(folder + "/iris");
    ASSERT_EQ(RunCli(args).status, 0);
    EXPECT_EQ(Body(ReadFile(folder + "/iris.out"))
                  .rfind(std::string("\n    Options:\n") + row.lines + "\nRead ", 0),
              0u)
        << ReadFile(folder + "/iris.out");
    EXPECT_TRUE(std::filesystem::exists(folder + "/iris.rules"));
  }
  EXPECT_EQ(ReadFile(folder + "/iris.set"), settings);
  EXPECT_EQ(std::filesystem::last_write_time(folder + "/iris.set"), written);
}

TEST(TrevikCli, InterruptStopsTheRunWithStatus130AndWritesNoClassifier) {
  const std::string folder = CopyDataSet("letter");
  // Classifiers of an earlier run stay as they were.
  WriteFile(folder, "letter.rules", "earlier rules\n");
  WriteFile(folder, "letter.tree", "earlier tree\n");
  const pid_t pid = testing::StartCli({"build", "--quiet", "--rules", "--boost", "10", folder + "/letter"},
                                      folder + "/stdout", folder + "/stderr");
  // The buffered report reaches the disk once the first ruleset is being
  // printed, long after reading and long before the tenth trial.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up &&
         (!std::filesystem::exists(folder + "/letter.out") ||
          std::filesystem::file_size(folder + "/letter.out") == 0)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(kill(pid, SIGINT), 0);
  EXPECT_EQ(testing::WaitCli(pid), 130);

  // Stopped before the rules were saved: stderr says which classifier is in place.
  EXPECT_EQ(ReadFile(folder + "/stderr"), "trevik-cli: stopped; the previous letter.rules is kept\n");
  const std::string report = ReadFile(folder + "/letter.out");
  EXPECT_EQ(report.rfind("\nTrevik [Release 1.16]  \t", 0), 0u);
  EXPECT_NE(report.find("\n    Options:\n\tRule-based classifiers\n\t10 boosting trials\n"),
            std::string::npos);
  EXPECT_NE(report.find("\nRead 13333 cases (17 attributes) from letter.data\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("\n-----  Trial 0:  -----\n\nRules:\n"), std::string::npos);
  EXPECT_EQ(report.find("Evaluation on"), std::string::npos);
  EXPECT_EQ(report.find("Time:"), std::string::npos);
  EXPECT_EQ(ReadFile(folder + "/letter.rules"), "earlier rules\n");
  EXPECT_EQ(ReadFile(folder + "/letter.tree"), "earlier tree\n");
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.insert(entry.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"letter.names", "letter.data", "letter.test", "letter.out",
                                          "letter.rules", "letter.tree", "stdout", "stderr"}));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace trevik
