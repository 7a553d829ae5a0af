// Saved classifiers used again: for every shared data set and kind of
// classifier, `trevik-cli classify` on the training and test files finds
// exactly the errors that the construction report counted. A boosted vote
// whose tie is settled by the random default class may go either way; such
// cases are counted and allowed for.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <regex>
#include <sstream>

#include "classifier_file/load_classifier.h"
#include "cli/cli_support.h"
#include "input/case_reader.h"
#include "input/item_reader.h"
#include "platform/large_stack.h"
#include "run/job_state.h"
#include "support/test_support.h"
#include "tree/classify.h"

namespace trevik {
namespace {

using testing::CliRun;
using testing::RunCli;

struct Count {
  int cases = -1, errors = -1;
};

// The cases and errors of the evaluation block after `heading` ("training"
// or "test"): the row marked "   <<".
Count ReportCount(const std::string& report, const std::string& heading) {
  const std::regex block("\nEvaluation on " + heading + " data \\((\\d+) cases\\):\n");
  const std::regex marked(R"(\s(\d+)\(\s*[0-9.]+%\)[ 0-9.]*   <<\n)");
  std::smatch m;
  Count count;
  if (!std::regex_search(report, m, block)) return count;
  count.cases = std::stoi(m[1]);
  const std::string rest = m.suffix();
  if (std::regex_search(rest, m, marked)) count.errors = std::stoi(m[1]);
  return count;
}

// The cases of known class in `trevik-cli classify` output, and how many of
// them were given another class.
Count ClassifyCount(const std::string& output) {
  std::istringstream in(output);
  std::string line;
  std::getline(in, line);
  Count count{0, 0};
  while (std::getline(in, line)) {
    std::string label, given, predicted;
    std::istringstream fields(line);
    std::getline(fields, label, '\t');
    std::getline(fields, given, '\t');
    std::getline(fields, predicted, '\t');
    if (given == "?") continue;
    ++count.cases;
    count.errors += given != predicted;
  }
  return count;
}

// Cases of known class in `case_path` whose boosted vote ends in a tie for
// the most votes, loading the classifier saved for folder/stem as the
// command-line tool does; -1 when it cannot be loaded.
int TiedVotes(const std::string& folder, const std::string& stem, const std::string& case_path) {
  int tied = -1;
  RunWithLargeStack([&] {
    JobState job;
    job.folder = folder;
    job.file_stem = stem;
    TextSource file;
    if (!LoadClassifier(job.ClassifierFile(), job.classifiers).loaded || !file.OpenFile(case_path)) return;
    tied = 0;
    if (job.options.Trials < 2) return;
    job.options.SampleFraction = 0;
    ReadCases(job.Reading(), file, false, true);
    AllocateClassifyTables(job.classify, job.problem.ClassCount, job.options.Boost);
    const std::vector<float>& prob = job.classify.class_prob;
    for (int i = 0; i < job.problem.CaseCount; ++i) {
      Case c = job.problem.cases[i];
      if (CaseClass(c) == 0) continue;
      ClassifyByVote(job.Vote(), c, job.options.Trials - 1, job.options.RuleSets);
      const float best = *std::max_element(prob.begin() + 1, prob.end());
      tied += std::count(prob.begin() + 1, prob.end(), best) > 1;
    }
  });
  return tied;
}

struct Kind {
  const char* name;
  std::vector<std::string> flags;
};

// Builds with `flags` on the copy of data set `name` in `folder` and checks
// the classify command against the report on STEM.data and STEM.test;
// returns the number of tied boosted votes met.
int CheckRoundTrip(const std::string& folder, const std::string& name, const Kind& kind) {
  SCOPED_TRACE(name + " " + kind.name);
  const std::string stem = folder + "/" + name;
  std::vector<std::string> args{"build", "--quiet"};
  args.insert(args.end(), kind.flags.begin(), kind.flags.end());
  args.push_back(stem);
  const CliRun build = RunCli(args);
  EXPECT_EQ(build.status, 0) << build.err;
  const std::string report = testing::ReadFile(stem + ".out");
  int ties = 0;
  for (const char* part : {"training", "test"}) {
    SCOPED_TRACE(part);
    const std::string case_path = stem + (std::string(part) == "training" ? ".data" : ".test");
    const CliRun classify = RunCli({"classify", stem, case_path});
    EXPECT_EQ(classify.status, 0) << classify.err;
    const Count reported = ReportCount(report, part);
    const Count classified = ClassifyCount(classify.out);
    EXPECT_GE(reported.errors, 0) << report;
    EXPECT_EQ(classified.cases, reported.cases);
    const int tied = TiedVotes(folder, name, case_path);
    EXPECT_GE(tied, 0) << "the saved classifier does not load";
    EXPECT_LE(std::abs(classified.errors - reported.errors), tied)
        << "report " << reported.errors << ", classify " << classified.errors;
    ties += tied;
  }
  return ties;
}

TEST(SavedClassifiers, ClassifyAgainGivesTheReportedErrors) {
  const Kind kinds[] = {
      {"tree", {}},
      {"fuzzy tree", {"--fuzzy"}},
      {"subsets", {"--subsets"}},
      {"rules", {"--rules"}},
      {"boosted tree", {"--boost", "10"}},
      {"boosted rules", {"--rules", "--boost", "10"}},
  };
  int ties = 0;
  for (const char* name : {"iris", "glass", "pima", "breastcancer", "housevotes", "soybean", "zoo"}) {
    const std::string folder = testing::CopyDataSet(name);
    for (const Kind& kind : kinds) ties += CheckRoundTrip(folder, name, kind);
    std::filesystem::remove_all(folder);
  }
  // The large data set once, boosted: its later trials grow from a part of
  // the cases.
  const std::string letter = testing::CopyDataSet("letter");
  ties += CheckRoundTrip(letter, "letter", kinds[4]);
  std::filesystem::remove_all(letter);
  RecordProperty("tied_boosted_votes", ties);
  std::cout << "boosted votes settled by the random default class: " << ties << "\n";
}

TEST(SavedClassifiers, FormulaAttributesSurviveSavingAndLoading) {
  // With born left out, the tests must use the age computed from it.
  const std::string source = std::string(TREVIK_SOURCE_DIR) + "/tests/data/dates/dates";
  const std::string folder = testing::MakeTempFolder("cli-dates");
  testing::WriteFile(folder, "dates.names",
                     testing::ReadFile(source + ".names") + "attributes excluded: born.\n");
  for (const char* extension : {".data", ".test"}) {
    testing::WriteFile(folder, std::string("dates") + extension, testing::ReadFile(source + extension));
  }
  for (const Kind& kind :
       {Kind{"tree", {}}, Kind{"rules", {"--rules"}}, Kind{"subsets", {"--subsets", "--rules"}}}) {
    EXPECT_EQ(CheckRoundTrip(folder, "dates", kind), 0);
    const std::string saved =
        testing::ReadFile(folder + "/dates" + (kind.flags.empty() ? ".tree" : ".rules"));
    EXPECT_NE(saved.find("att=\"age\""), std::string::npos) << kind.name << "\n" << saved;
    EXPECT_EQ(saved.find("att=\"born\""), std::string::npos) << kind.name;
  }
}

}  // namespace
}  // namespace trevik
