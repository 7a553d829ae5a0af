// The trevik-cli program: exit statuses and messages, option flags reaching
// the report's options block, the settings file read but never written, and
// Ctrl-C stopping a long run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

#include "cli/cli_support.h"
#include "model/release.h"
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
  // The header ends at the first line that closes with 21 dashes; the body starts right after its
  // newline. Dropping the date above it and the time line below lets the reports of two runs be
  // compared as text.
  const std::string rule = std::string(21, '-') + "\n";
  std::string body = report.substr(report.find(rule) + rule.size());
  // The search goes from the end, so only the last time line cuts the text. A report without one
  // keeps its whole tail, since substr then gets npos as its length.
  return body.substr(0, body.rfind("\n\nTime: "));
}

// Builds the copy of iris in `folder` with `flags`; the report's options
// block must hold `lines` (none: no block at all).
void ExpectOptionLines(const std::string& folder, const std::vector<std::string>& flags, const char* lines) {
  SCOPED_TRACE(::testing::PrintToString(flags));
  std::vector<std::string> args{"build", "--quiet"};
  args.insert(args.end(), flags.begin(), flags.end());
  args.push_back(folder + "/iris");
  const CliRun run = RunCli(args);
  // An ASSERT here leaves only this helper. The calling test goes on with its next row, and the
  // trace above tells which flags failed.
  ASSERT_EQ(run.status, 0) << run.err;
  // With empty `lines` the body has to start with "\nRead " at once, which proves that no options
  // block was printed. Otherwise the block comes first: for "\t5 boosting trials\n" the body
  // starts "\n    Options:\n\t5 boosting trials\n\nRead ". As the match must be at position 0 and
  // run on to "Read ", an extra option line fails the test too.
  const std::string block = *lines == '\0' ? "" : std::string("\n    Options:\n") + lines;
  EXPECT_EQ(Body(ReadFile(folder + "/iris.out")).rfind(block + "\nRead ", 0), 0u)
      << ReadFile(folder + "/iris.out");
}

TEST(TrevikCli, UsageErrorsPrintOneLineAndExitWithStatus2) {
  // One copy serves all the rows, because none of them may get as far as writing to it; the check
  // after the loop relies on that.
  const std::string iris = CopyDataSet("iris") + "/iris";
  struct Row {
    std::vector<std::string> args;
    const char* message;
  };
  // The rows tell apart a value of the wrong form and one out of range. `x' and `2.5' are not
  // whole numbers, and the message quotes them; 0, 1001 and 99999999999 are, so they get only the
  // range, even though the last would not fit a 32-bit int. Options are also checked per command:
  // --boost is known to build but unknown to classify, and --probs the other way about is refused
  // by build.
  const Row rows[] = {
      {{}, "no command given"},
      {{"frobnicate", iris}, "unknown command `frobnicate'"},
      {{"--boost", "3", "build", iris}, "no command given before `--boost'"},
      {{"build"}, "no data set given"},
      {{"build", iris, iris}, "too many arguments"},
      {{"classify", iris, iris + ".data", iris + ".test"}, "too many arguments"},
      {{"build", "--nope", iris}, "unknown option `--nope'"},
      {{"build", "-x", iris}, "unknown option `-x'"},
      {{"build", "--nope=3", iris}, "unknown option `--nope'"},
      {{"classify", "--boost", "3", iris}, "unknown option `--boost'"},
      {{"build", "--probs", iris}, "unknown option `--probs'"},
      {{"build", iris, "--boost"}, "--boost needs a value"},
      {{"build", "--winnow=yes", iris}, "--winnow takes no value"},
      {{"build", "--boost", "x", iris},
       "--boost: `x' is not a whole number; boosting trials should be in 1 .. 1000"},
      {{"build", "--boost=", iris},
       "--boost: `' is not a whole number; boosting trials should be in 1 .. 1000"},
      {{"build", "--min", "2.5", iris},
       "--min: `2.5' is not a whole number; minimum cases should be in 1 .. 1000000"},
      {{"build", "--seed=1.5", iris},
       "--seed: `1.5' is not a whole number; the seed should be in 0 .. 1000000"},
      {{"build", "--sample", "ten", iris}, "--sample: `ten' is not a number; sample % should be in 1 .. 99"},
      {{"build", "--boost", "0", iris}, "--boost: boosting trials should be in 1 .. 1000"},
      {{"build", "--boost", "1001", iris}, "--boost: boosting trials should be in 1 .. 1000"},
      {{"build", "--boost", "99999999999", iris}, "--boost: boosting trials should be in 1 .. 1000"},
      {{"build", "--xval", "1", iris}, "--xval: cross-validation folds should be in 2 .. 1000"},
      {{"build", "--bands", "1", iris}, "--bands: utility bands should be in 2 .. 10000"},
      {{"build", "--sample", "0", iris}, "--sample: sample % should be in 1 .. 99"},
      {{"build", "--sample", "99.5", iris}, "--sample: sample % should be in 1 .. 99"},
      {{"build", "--cf", "101", iris}, "--cf: pruning CF should be in 0 .. 100"},
      {{"build", "--min", "0", iris}, "--min: minimum cases should be in 1 .. 1000000"},
      {{"build", "--seed", "-1", iris}, "--seed: the seed should be in 0 .. 1000000"},
      {{"build", "--threads", "0", iris}, "--threads: the number of threads should be in 1 .. 256"},
      {{"build", "--output=", iris}, "--output: the prefix is empty"},
      {{"build", "--summary-json", "", iris}, "--summary-json: the file name is empty"},
      {{"classify", "--format", "xml", iris}, "--format: `xml' is not one of tsv, csv, json"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const CliRun run = RunCli(row.args);
    EXPECT_EQ(run.status, 2);
    // Equality, not a search, is what holds the program to a single line: any further text on
    // stderr fails the row.
    EXPECT_EQ(run.err, std::string("trevik-cli: ") + row.message + "; try 'trevik-cli --help'\n");
    EXPECT_EQ(run.out, "");
  }
  // No run was started on the data set.
  EXPECT_FALSE(std::filesystem::exists(iris + ".out"));
}

TEST(TrevikCli, HelpPrintsTheUsageAndVersionTheRelease) {
  // Help is asked for alone, as a command and after each command. In the row with "--nope" the
  // unknown option follows -h and must not turn the answer into a usage error.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"},
                                             {"-h"},
                                             {"help"},
                                             {"build", "--help"},
                                             {"classify", "-h", "--nope"},
                                             {"export", "--help"},
                                             {"import", "--help"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 0);
    // rfind with position 0 can match only at the start of the text, so this is a test for a
    // prefix.
    EXPECT_EQ(run.out.rfind("Usage: trevik-cli build [options] STEM\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("  --boost N "), std::string::npos);
    // It ends with where to read more: the installed guide and the manual page.
    const size_t pointer = run.out.rfind("\n\nThe user's guide");
    ASSERT_NE(pointer, std::string::npos);
    // The two newlines found are skipped, so a blank line met in `last` would mean that another
    // paragraph follows.
    const std::string last = run.out.substr(pointer + 2);
    EXPECT_EQ(last.find("\n\n"), std::string::npos) << "not the last paragraph";
    EXPECT_NE(last.find("/guide.md\n"), std::string::npos) << last;
    EXPECT_NE(last.find("man trevik-cli"), std::string::npos) << last;
    EXPECT_NE(run.out.find("  --threads N "), std::string::npos);
    EXPECT_NE(run.out.find("seed of the sample and of the folds of cross-validation"), std::string::npos);
    EXPECT_EQ(run.err, "");
  }
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--version"}, {"build", "--version"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("trevik-cli ") + Release + "\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST(TrevikCli, CompletedRunPrintsTheReportAndExitsWith0) {
  const std::string folder = CopyDataSet("iris");
  const CliRun run = RunCli({"build", folder + "/iris.data"});  // a trailing .data is dropped
  EXPECT_EQ(run.status, 0) << run.err;
  // Both texts come from the same run, so they are compared whole, header and time line included,
  // without Body.
  EXPECT_EQ(run.out, ReadFile(folder + "/iris.out"));
  EXPECT_NE(run.out.find("\nEvaluation on test data (50 cases):\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder + "/iris.tree"));

  // This run repeats the build in the same folder; --quiet must silence stdout but still end with
  // 0.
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
  // The messages name the files by the stem alone, `iris.costs' and not its full path, so the rows
  // need not know the temporary folder.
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
    // Each row gets a fresh copy, since the row before may have deleted a file or written a costs
    // file.
    const std::string folder = CopyDataSet("iris");
    if (row.remove != nullptr) std::filesystem::remove(folder + "/iris" + row.remove);
    if (row.costs != nullptr) WriteFile(folder, "iris.costs", row.costs);
    std::vector<std::string> args = row.command;
    args.push_back(folder + "/iris");
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 1);
    // A search is enough here: the message has to be on stderr, but other text may stand around
    // it.
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    // The copy comes without a classifier, so a tree found here would have been written by the
    // failed run.
    EXPECT_FALSE(std::filesystem::exists(folder + "/iris.tree"));
  }
}

TEST(TrevikCli, FlagsReachTheOptionsBlock) {
  struct Row {
    std::vector<std::string> flags;
    const char* lines;
  };
  // The block lists options in an order of its own, not in that of the flags: --ignore-costs comes
  // first in the long row and is printed last. --bands brings rulesets with it, so "--bands 4"
  // gives two lines, while a later --no-rules takes both away again. --seed leaves no line, as it
  // is not part of the block.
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
      // --opt=value; one trial is no boosting; the later of two flags wins.
      {{"--boost=5", "--min=5"}, "\t5 boosting trials\n\tTest requires 2 branches with >= 5 cases\n"},
      {{"--boost", "1"}, ""},
      {{"--boost", "5", "--no-boost"}, ""},
      {{"--no-boost", "--boost", "5"}, "\t5 boosting trials\n"},
      {{"--bands", "4", "--no-rules"}, ""},
      {{"--no-rules", "--bands", "4"}, "\tRule-based classifiers\n\tRule utility ordering (1/4's)\n"},
      {{"--xval", "5", "--no-xval", "--sample", "50", "--no-sample"}, ""},
  };
  // The rows share one folder. Each build writes iris.out anew, and no options are carried over,
  // because a run does not save its flags.
  const std::string folder = CopyDataSet("iris");
  for (const Row& row : rows) ExpectOptionLines(folder, row.flags, row.lines);
}

TEST(TrevikCli, SeedKeepsTheSampleBetweenRuns) {
  const std::string folder = CopyDataSet("pima");
  std::string bodies[2];
  // Both runs write the same pima.out, so the body has to be read before the next run replaces it.
  for (std::string& body : bodies) {
    ASSERT_EQ(RunCli({"build", "--quiet", "--sample", "50", "--seed", "7", folder + "/pima"}).status, 0);
    body = Body(ReadFile(folder + "/pima.out"));
  }
  // The sample is drawn by chance, so equal bodies show that the seed fixed it. Body has removed
  // the date and the time taken, which may differ.
  EXPECT_EQ(bodies[0], bodies[1]);
  // The tree file records the sample as a fraction, 50% as 0.5, along with the seed that drew it.
  EXPECT_NE(ReadFile(folder + "/pima.tree").find("\nsample=\"0.5\" init=\"7\"\n"), std::string::npos);
}

TEST(TrevikCli, SettingsFileIsReadButNotWritten) {
  const std::string folder = CopyDataSet("iris");
  ASSERT_EQ(RunCli({"build", "--quiet", folder + "/iris"}).status, 0);
  // This is checked before the test writes its own iris.set, so a file found here could only come
  // from the build.
  EXPECT_FALSE(std::filesystem::exists(folder + "/iris.set"));

  // Rulesets, boosting with 3 trials and pruning at 10%, as the desktop
  // program writes them.
  const std::string settings = "1 1 3 0 0 0.1 2 0 0 0 0 0 10 0 0\n";
  WriteFile(folder, "iris.set", settings);
  // The time is kept as well as the text: a program that wrote the same settings back would leave
  // equal contents but a newer time.
  const auto written = std::filesystem::last_write_time(folder + "/iris.set");
  struct Row {
    std::vector<std::string> flags;
    const char* lines;
  };
  // The first row takes all its options from the file. In the second the flags replace single
  // values, 3 trials by 4 and 10% by 30%, while rulesets, which no flag mentions, still come from
  // the file.
  const Row rows[] = {
      {{}, "\tRule-based classifiers\n\t3 boosting trials\n\tPruning confidence level 10%\n"},
      {{"--boost", "4", "--cf", "30"},
       "\tRule-based classifiers\n\t4 boosting trials\n\tPruning confidence level 30%\n"},
  };
  for (const Row& row : rows) {
    ExpectOptionLines(folder, row.flags, row.lines);
    // The ruleset file shows that the setting steered the build itself and not only the text of
    // the report; neither row passes --rules.
    EXPECT_TRUE(std::filesystem::exists(folder + "/iris.rules"));
  }
  EXPECT_EQ(ReadFile(folder + "/iris.set"), settings);
  EXPECT_EQ(std::filesystem::last_write_time(folder + "/iris.set"), written);
}

TEST(TrevikCli, DefaultsAndNoFlagsSwitchOffWhatTheSettingsFileHolds) {
  const std::string folder = CopyDataSet("iris");
  // Every switch on, as the desktop program would save them: rulesets with
  // 4 bands, 3 trials, subsets, fuzzy thresholds, pruning at 10%, 5 folds,
  // a locked 50% sample, costs ignored, winnowing.
  const std::string settings = "1 1 3 1 1 0.1 2 1 0.5 7 1 1 5 4 1\n";
  WriteFile(folder, "iris.set", settings);
  // Each flag turns off one switch of the settings file. The pruning level is a value rather than
  // a switch, so it outlasts them all and is the one line the third row still expects.
  const std::vector<std::string> every_no = {"--no-winnow", "--no-rules", "--no-boost", "--no-subsets",
                                             "--no-sample", "--no-xval",  "--no-fuzzy", "--no-ignore-costs"};
  struct Row {
    std::vector<std::string> flags;
    const char* lines;
  };
  // --defaults sets aside what the file holds but not the flags given with it, even those before
  // it: "--rules --defaults" leaves plain rulesets, without the 4 bands of the file. The first
  // row, with no flags, shows that the file really does switch everything on; without it the other
  // rows would prove little.
  const Row rows[] = {
      {{},
       "\tWinnow attributes\n\tRule-based classifiers\n\tRule utility ordering (1/4's)\n\t3 boosting trials\n"
       "\tTests on discrete attribute groups\n\tUse 50% of data for training\n\tProbability thresholds\n"
       "\tPruning confidence level 10%\n\tCross-validate using 5 folds\n\tFocus on errors (ignore costs "
       "file)\n"},
      {{"--defaults"}, ""},
      {every_no, "\tPruning confidence level 10%\n"},
      {{"--rules", "--defaults"}, "\tRule-based classifiers\n"},
  };
  for (const Row& row : rows) ExpectOptionLines(folder, row.flags, row.lines);
  // Neither --defaults nor the --no flags may be saved: they hold for their own run only, and each
  // row starts from the same settings.
  EXPECT_EQ(ReadFile(folder + "/iris.set"), settings);
}

// "trevik-cli: seed N (repeat with --seed N)\n": N, or -1 when `err` is not that.
int ShownSeed(const std::string& err) {
  // The two start out different, so they agree only once both have been read.
  int seed = -1, again = -2;
  char end = 0;
  // sscanf returns the number of values it stored and says nothing of literal text after the last
  // one. The %c therefore reads the character after the bracket, which makes 3 values and proves
  // the ")" was there. The last condition asks that the first newline is also the final character,
  // so a second line on stderr gives -1.
  if (std::sscanf(err.c_str(), "trevik-cli: seed %d (repeat with --seed %d)%c", &seed, &again, &end) != 3 ||
      seed != again || end != '\n' || err.find('\n') + 1 != err.size()) {
    return -1;
  }
  return seed;
}

TEST(TrevikCli, ASeedFromTheClockIsShownAndRepeatsTheRun) {
  const std::string folder = CopyDataSet("glass");
  const std::string stem = folder + "/glass";
  // These are the options that need chance: folds, a sample, and both together. No --seed is
  // given, so the program has to pick one and show it.
  for (const std::vector<std::string>& flags : std::vector<std::vector<std::string>>{
           {"--xval", "4"}, {"--sample", "60"}, {"--sample", "30", "--xval", "3"}}) {
    SCOPED_TRACE(::testing::PrintToString(flags));
    std::vector<std::string> args{"build", "--quiet"};
    args.insert(args.end(), flags.begin(), flags.end());
    args.push_back(stem);
    const CliRun first = RunCli(args);
    ASSERT_EQ(first.status, 0) << first.err;
    const int seed = ShownSeed(first.err);
    // The seed is needed for the second run, so the test stops here when the message was missing
    // or malformed.
    ASSERT_GE(seed, 0) << first.err;
    // The report is read now, since the second run writes to the same file.
    const std::string report = Body(ReadFile(stem + ".out"));

    // The seed goes in before the last argument, which is the stem: "build --quiet --xval 4 STEM"
    // becomes "build --quiet --xval 4 --seed N STEM".
    args.insert(args.end() - 1, {"--seed", std::to_string(seed)});
    const CliRun again = RunCli(args);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "");  // a seed given is not shown
    EXPECT_EQ(Body(ReadFile(stem + ".out")), report);
  }
  // Without a sample or folds the seed plays no part and is not shown.
  const CliRun plain = RunCli({"build", "--quiet", stem});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");
}

TEST(TrevikCli, StemMayBeGivenWithItsNamesOrDataExtension) {
  const std::string folder = CopyDataSet("iris");
  // All three spellings must lead to the same stem, and so to the same iris.out and iris.tree.
  for (const char* given : {"iris.names", "iris.data", "iris"}) {
    SCOPED_TRACE(given);
    // Without this the report of the round before would satisfy the check below, whatever this
    // build did.
    std::filesystem::remove(folder + "/iris.out");
    const CliRun run = RunCli({"build", "--quiet", folder + "/" + given});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(folder + "/iris.out"));
    const CliRun classify = RunCli({"classify", folder + "/" + given, folder + "/iris.test"});
    EXPECT_EQ(classify.status, 0) << classify.err;
    // iris.test has 50 cases, and the listing has one line more than that.
    EXPECT_EQ(std::count(classify.out.begin(), classify.out.end(), '\n'), 51);
  }
  // A data set whose stem really ends in .names keeps it.
  for (const char* extension : {".names", ".data"}) {
    // This writes odd.names.names and odd.names.data, so the stem is "odd.names". Were the ending
    // cut off, the program would look for a data set "odd", which is not there.
    WriteFile(folder, std::string("odd.names") + extension, ReadFile(folder + "/iris" + extension));
  }
  const CliRun odd = RunCli({"build", "--quiet", folder + "/odd.names"});
  EXPECT_EQ(odd.status, 0) << odd.err;
  EXPECT_TRUE(std::filesystem::exists(folder + "/odd.names.out"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/odd.names.tree"));
}

TEST(TrevikCli, OutputPrefixKeepsRunsOfOneDataSetApart) {
  const std::string folder = CopyDataSet("iris");
  const std::string stem = folder + "/iris";
  std::filesystem::create_directory(folder + "/runs");
  // A run without a prefix gives the report, tree and classification that the runs with prefixes
  // are measured against.
  ASSERT_EQ(RunCli({"build", "--quiet", stem}).status, 0);
  const std::string plain_report = Body(ReadFile(stem + ".out"));
  const std::string plain_tree = ReadFile(stem + ".tree");
  const std::string plain_classify = RunCli({"classify", stem, stem + ".test"}).out;
  // The plain files go, so that the checks further down can show that no run with a prefix wrote
  // beside the data set.
  std::filesystem::remove(stem + ".out");
  std::filesystem::remove(stem + ".tree");

  // This run alone goes without --quiet, because its printed report is compared with the file
  // below.
  const CliRun tree = RunCli({"build", "--output", folder + "/runs/tree", stem});
  ASSERT_EQ(tree.status, 0) << tree.err;
  const CliRun rules = RunCli({"build", "--quiet", "--rules", "--output=" + folder + "/runs/rules", stem});
  ASSERT_EQ(rules.status, 0) << rules.err;
  // A folder as the prefix takes the data set's stem.
  const CliRun in_folder = RunCli({"build", "--quiet", "--boost", "3", "--output", folder + "/runs", stem});
  ASSERT_EQ(in_folder.status, 0) << in_folder.err;

  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/runs")) {
    files.insert(entry.path().filename());
  }
  // The set is compared whole, so a stray file fails the test as well as a missing one. The folder
  // prefix yields iris.out and iris.tree, and the run with --rules leaves no rules.tree.
  EXPECT_EQ(files, (std::set<std::string>{"tree.out", "tree.tree", "rules.out", "rules.rules", "iris.out",
                                          "iris.tree"}));
  EXPECT_FALSE(std::filesystem::exists(stem + ".out"));
  EXPECT_FALSE(std::filesystem::exists(stem + ".tree"));
  // The same run, only elsewhere: the report printed is the one written.
  EXPECT_EQ(tree.out, ReadFile(folder + "/runs/tree.out"));
  // The prefix must leave no mark in the body of the report, which is the same as that of the
  // plain run.
  EXPECT_EQ(Body(tree.out), plain_report);
  EXPECT_EQ(ReadFile(folder + "/runs/tree.tree"), plain_tree);

  // classify finds each classifier by the same prefix.
  EXPECT_EQ(RunCli({"classify", "--output", folder + "/runs/tree", stem, stem + ".test"}).out,
            plain_classify);
  const std::string with_rules =
      RunCli({"classify", "--output", folder + "/runs/rules", stem, stem + ".test"}).out;
  EXPECT_NE(with_rules, plain_classify);  // the ruleset's confidences differ
  const CliRun missing = RunCli({"classify", "--output", folder + "/runs/none", stem, stem + ".test"});
  EXPECT_EQ(missing.status, 1);
  // The message names the last part of the prefix, "none", and not the data set, since that is the
  // classifier that was looked for.
  EXPECT_EQ(missing.err, "trevik-cli: Cannot find classifier for none\n");

  // A prefix in a folder that is not there is said to be so.
  const CliRun nowhere = RunCli({"build", "--output", folder + "/nowhere/run", stem});
  EXPECT_EQ(nowhere.status, 1);
  // Here the whole path is shown, for the folder is what is wrong. The empty stdout checked next
  // means that the run stopped before printing any report.
  EXPECT_EQ(nowhere.err,
            "trevik-cli: cannot write " + folder + "/nowhere/run.out: The folder does not exist\n");
  EXPECT_EQ(nowhere.out, "");
}

TEST(TrevikCli, RunsOfOneDataSetWithTheirOwnPrefixesGoSideBySide) {
  const std::string folder = CopyDataSet("letter");
  const std::string letter = folder + "/letter";
  // This run has to last until the others are over, so it gets the slow work: ten trials of
  // rulesets on a large data set. StartCli returns at once and leaves it running.
  const pid_t first =
      testing::StartCli({"build", "--quiet", "--rules", "--boost", "10", "--output", folder + "/a", letter},
                        folder + "/first.out", folder + "/first.err");
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // a.out is the sign that the first run holds its report. Starting the next run sooner could let
  // that one take the prefix first. After 60 seconds the loop gives up, and the checks below then
  // fail instead of the test hanging.
  while (std::chrono::steady_clock::now() < give_up && !std::filesystem::exists(folder + "/a.out")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The same report is taken; another prefix, or the data set's own, is not.
  const CliRun same = RunCli({"build", "--quiet", "--output", folder + "/a", letter});
  EXPECT_EQ(same.status, 1);
  EXPECT_EQ(same.err, "trevik-cli: another run on a is in progress\n");
  // The empty list stands for the data set's own prefix, that is, letter.out and letter.tree
  // beside the data.
  for (const std::vector<std::string>& output :
       std::vector<std::vector<std::string>>{{"--output", folder + "/b"}, {}}) {
    // These runs must end while the first is still busy, and they ask for a single tree, without
    // rulesets or boosting.
    std::vector<std::string> args{"build", "--quiet", "--cf", "10"};
    args.insert(args.end(), output.begin(), output.end());
    args.push_back(letter);
    const CliRun beside = RunCli(args);
    EXPECT_EQ(beside.status, 0) << beside.err;
  }
  EXPECT_TRUE(std::filesystem::exists(folder + "/b.tree"));
  EXPECT_TRUE(std::filesystem::exists(letter + ".tree"));
  // With WNOHANG a result of 0 means that the child is still running. Nothing is collected in that
  // case, so WaitCli can still fetch its status below.
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first run ended too soon to show anything";
  ASSERT_EQ(kill(first, SIGKILL), 0);
  // SIGKILL cannot be caught, so the status comes from the signal itself: 128 + 9 = 137.
  EXPECT_EQ(testing::WaitCli(first), 128 + SIGKILL);
  std::filesystem::remove_all(folder);
}

TEST(TrevikCli, InterruptStopsTheRunWithStatus130AndWritesNoClassifier) {
  const std::string folder = CopyDataSet("letter");
  // Classifiers of an earlier run stay as they were.
  WriteFile(folder, "letter.rules", "earlier rules\n");
  WriteFile(folder, "letter.tree", "earlier tree\n");
  // RunCli would wait for the end, but the signal has to arrive in the middle of the run, so the
  // process id is needed.
  const pid_t pid = testing::StartCli({"build", "--quiet", "--rules", "--boost", "10", folder + "/letter"},
                                      folder + "/stdout", folder + "/stderr");
  // The buffered report reaches the disk once the first ruleset is being
  // printed, long after reading and long before the tenth trial.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The order of the two tests matters: file_size throws for a file that does not exist, and ||
  // asks for the size only once the file is there.
  while (std::chrono::steady_clock::now() < give_up &&
         (!std::filesystem::exists(folder + "/letter.out") ||
          std::filesystem::file_size(folder + "/letter.out") == 0)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(kill(pid, SIGINT), 0);
  // 130 is 128 + 2, the number of SIGINT. WaitCli gives the same value whether the program exits
  // with 130 or dies of the signal, so it is the message on stderr that shows an orderly stop.
  EXPECT_EQ(testing::WaitCli(pid), 130);

  // Stopped before the rules were saved: stderr says which classifier is in place.
  EXPECT_EQ(ReadFile(folder + "/stderr"), "trevik-cli: stopped; the previous letter.rules is kept\n");
  const std::string report = ReadFile(folder + "/letter.out");
  EXPECT_EQ(report.rfind("\nTrevik [Release 1.16]  \t", 0), 0u);
  EXPECT_NE(report.find("\n    Options:\n\tRule-based classifiers\n\t10 boosting trials\n"),
            std::string::npos);
  EXPECT_NE(report.find("\nRead 13333 cases (17 attributes) from letter.data\n"), std::string::npos)
      << report;
  // The first trial is in the report, which shows that the signal met the run at work and that
  // what was printed until then is kept.
  EXPECT_NE(report.find("\n-----  Trial 0:  -----\n\nRules:\n"), std::string::npos);
  // The evaluation and the time line belong to the end of a run, so a stopped one must have
  // neither.
  EXPECT_EQ(report.find("Evaluation on"), std::string::npos);
  EXPECT_EQ(report.find("Time:"), std::string::npos);
  // Both earlier files must be unchanged, though the run was building rulesets and would have
  // replaced letter.rules.
  EXPECT_EQ(ReadFile(folder + "/letter.rules"), "earlier rules\n");
  EXPECT_EQ(ReadFile(folder + "/letter.tree"), "earlier tree\n");
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.insert(entry.path().filename());
  // The exact set shows that the stopped run left no temporary or half-written file in the folder.
  EXPECT_EQ(files, (std::set<std::string>{"letter.names", "letter.data", "letter.test", "letter.out",
                                          "letter.rules", "letter.tree", "stdout", "stderr"}));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace trevik
