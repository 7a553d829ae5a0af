// Whole reports of small runs, written out by hand from the report formats:
// they pin the blank lines and headings between the sections, which the
// tests of each section cannot see.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "run/job.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using testing::MakeTempFolder;
using testing::ReadFile;
using testing::WriteFile;

// Six cases that one threshold on `a` separates, and two test cases.
constexpr const char* NamesFile = "yes, no.\na: continuous.\n";
// The largest yes value is 3 and the smallest no value is 4. The expected trees print the cut as
// 3, a value found in the data, not the midpoint 3.5.
constexpr const char* DataFile = "1,yes\n2,yes\n3,yes\n4,no\n5,no\n6,no\n";
// One case on each side of the cut, so the test matrix holds a single 1 in each diagonal cell.
constexpr const char* TestText = "2,yes\n5,no\n";

// The report after its header (which holds the date), with the time
// figure replaced by 0.0.
std::string Body(const std::string& report) {
  const std::string rule = std::string(21, '-') + "\n";
  // The newline is part of the search text: the 23 dashes under the cost table's heading are
  // followed by spaces and so cannot match.
  const size_t end = report.find(rule);
  // The check for npos matters: npos plus the rule's 22 characters would wrap round to 21 and
  // quietly cut the text there. A report without the rule is kept whole, so the comparison shows
  // all of it.
  const std::string body = end == std::string::npos ? report : report.substr(end + rule.size());
  // The pattern accepts exactly one decimal, so 12.3 becomes 0.0 while 12.34 stays and fails the
  // comparison. The newlines around the time line are checked too.
  return std::regex_replace(body, std::regex("\nTime: [0-9]+\\.[0-9] secs\n$"), "\nTime: 0.0 secs\n");
}

// Writes the input files, runs one job on them and returns the comparable part of its report. An
// empty `test` means that no t.test is written, and the expected report then has no section on
// test data.
std::string RunReport(const std::string& names, const std::string& data, const std::string& test,
                      const ConstructionOptions& options) {
  const std::string folder = MakeTempFolder("format-audit");
  WriteFile(folder, "t.names", names);
  WriteFile(folder, "t.data", data);
  if (!test.empty()) WriteFile(folder, "t.test", test);
  JobState job;
  SilentProgress progress;
  // A fatal ASSERT needs a function returning void, so a failed run is only recorded here and its
  // report is still read and compared.
  EXPECT_EQ(RunConstructionJob(job, progress, options, folder, "t"), JobOutcome::Completed);
  return Body(ReadFile(folder + "/t.out"));
}

// Size 2 stands for the two leaves of the expected trees. The trailing spaces in the headings are
// part of the format and must survive any editing.
constexpr const char* TreeTable =
    "\n"
    "\t    Decision Tree   \n"
    "\t  ----------------  \n"
    "\t  Size      Errors  \n"
    "\n"
    "\t     2    0( 0.0%)   <<\n";

// A two-class confusion matrix; each row is its two cells, six columns each.
std::string Matrix(const std::string& yes_row, const std::string& no_row) {
  // Both rows must be twelve characters wide, or the class labels after them shift out of line.
  return "\n\n\t   (a)   (b)    <-classified as\n\t  ----  ----\n\t" + yes_row + "    (a): class yes\n\t" +
         no_row + "    (b): class no\n";
}

// Matrix of a run that classifies every case right.
std::string Diagonal(int yes, int no) {
  // Twelve characters and the terminating null fit in 16. The off-diagonal cell is blank, not 0: a
  // count of 3 gives "     3      " for yes.
  char cells[2][16];
  std::snprintf(cells[0], sizeof cells[0], "%6d      ", yes);
  std::snprintf(cells[1], sizeof cells[1], "      %6d", no);
  return Matrix(cells[0], cells[1]);
}

const std::string TreeText = "\nDecision tree:\n\na <= 3: yes (3)\na > 3: no (3)\n";

TEST(WholeReport, TreeOnTrainingAndTestData) {
  // With default options there is no Options section, and the body starts at the case count. The
  // matrix ends its own line, so the two newlines before each Evaluation heading make two blank
  // lines.
  const std::string expected = "\nRead 6 cases (1 attributes) from t.data\n" + TreeText +
                               "\n\nEvaluation on training data (6 cases):\n" + TreeTable + Diagonal(3, 3) +
                               "\n\nEvaluation on test data (2 cases):\n" + TreeTable + Diagonal(1, 1) +
                               "\n\nTime: 0.0 secs\n";
  EXPECT_EQ(RunReport(NamesFile, DataFile, TestText, {}), expected);
}

TEST(WholeReport, RulesetWithDefaultClass) {
  ConstructionOptions options;
  options.RuleSets = true;
  // Unlike the tree table, this heading has a No column and no spaces after its dashes.
  const std::string table =
      "\n"
      "\t        Rules     \n"
      "\t  ----------------\n"
      "\t    No      Errors\n"
      "\n"
      "\t     2    0( 0.0%)   <<\n";
  // Cover 3, all correct, prior 1/2: lift (4/5)/0.5, confidence 4/5.
  const std::string expected =
      "\n    Options:\n\tRule-based classifiers\n"
      "\nRead 6 cases (1 attributes) from t.data\n"
      "\nRules:\n"
      "\nRule 1: (3, lift 1.6)\n\ta <= 3\n\t->  class yes  [0.800]\n"
      "\nRule 2: (3, lift 1.6)\n\ta > 3\n\t->  class no  [0.800]\n"
      "\nDefault class: yes\n"
      "\n\nEvaluation on training data (6 cases):\n" +
      table + Diagonal(3, 3) + "\n\nTime: 0.0 secs\n";
  EXPECT_EQ(RunReport(NamesFile, DataFile, "", options), expected);
}

TEST(WholeReport, BoostingStoppedByAPerfectFirstTree) {
  ConstructionOptions options;
  options.Boost = true;
  options.Trials = 3;
  // Three trials are asked for, but the first tree makes no errors. The Trial 0 heading stays,
  // both notices follow the tree, and the evaluation uses the layout of a single tree.
  const std::string expected =
      "\n    Options:\n\t3 boosting trials\n"
      "\nRead 6 cases (1 attributes) from t.data\n"
      "\n-----  Trial 0:  -----\n" +
      TreeText +
      "\n*** boosting reduced to 1 trial since last classifier is very accurate\n"
      "\n*** boosting abandoned (too few classifiers)\n"
      "\n\nEvaluation on training data (6 cases):\n" +
      TreeTable + Diagonal(3, 3) + "\n\nTime: 0.0 secs\n";
  EXPECT_EQ(RunReport(NamesFile, DataFile, "", options), expected);
}

TEST(WholeReport, CrossValidationFoldsAndSummary) {
  // Twelve cases in three class-stratified folds: each fold trains on four
  // of each class and holds out two of each.
  std::string data;
  // Cases of a class are identical, so every fold gives the same tree whichever cases are drawn
  // for it.
  for (int i = 0; i < 6; ++i) data += "1,yes\n2,no\n";
  ConstructionOptions options;
  options.CrossValidate = true;
  options.Folds = 3;
  options.LockSample = true;
  std::string expected =
      "\n    Options:\n\tCross-validate using 3 folds\n"
      "\nRead 12 cases (1 attributes) from t.data\n";
  for (int f = 0; f < 3; ++f) {
    // A fold has one blank line before its evaluation, where a plain run has two, and no matrix of
    // its own.
    expected += "\n\n[ Fold " + std::to_string(f) + " ]\n" +
                "\nDecision tree:\n\na <= 1: yes (4)\na > 1: no (4)\n" +
                "\nEvaluation on hold-out data (4 cases):\n" + TreeTable;
  }
  // The matrix adds up the hold-out cases of all folds: 3 folds with 2 of each class give 6 and 6.
  // Equal folds make the mean 2.0 and the standard error 0.0.
  expected +=
      "\n\n[ Summary ]\n\n"
      "Fold\t    Decision Tree   \n"
      "----\t  ----------------  \n"
      "\t  Size      Errors  \n"
      "\n"
      "   0\t     2        0.0%\n"
      "   1\t     2        0.0%\n"
      "   2\t     2        0.0%\n"
      "\n  Mean\t   2.0        0.0%"
      "\n  SE\t   0.0        0.0%\n" +
      Diagonal(6, 6) + "\n\nTime: 0.0 secs\n";
  EXPECT_EQ(RunReport(NamesFile, data, "", options), expected);
}

TEST(WholeReport, WinnowedAttributeListedBeforeTheTree) {
  // b never varies, so no tree tests it.
  std::string data;
  for (int i = 0; i < 6; ++i) data += "1,0,yes\n2,0,no\n";
  ConstructionOptions options;
  options.Winnow = true;
  // TreeTable is wrapped in std::string because a literal and a char pointer cannot be added.
  const std::string expected =
      "\n    Options:\n\tWinnow attributes\n"
      "\nRead 12 cases (2 attributes) from t.data\n"
      "\nAttributes winnowed:\n    b\n"
      "\nDecision tree:\n\na <= 1: yes (6)\na > 1: no (6)\n"
      "\n\nEvaluation on training data (12 cases):\n" +
      std::string(TreeTable) + Diagonal(6, 6) + "\n\nTime: 0.0 secs\n";
  EXPECT_EQ(RunReport("yes, no.\na: continuous.\nb: continuous.\n", data, "", options), expected);
}

// Does its own setup because RunReport has no way to add a costs file.
TEST(WholeReport, CostsAndIncludedListing) {
  const std::string folder = MakeTempFolder("format-audit-costs");
  // Only `a` is included, yet the report still counts 2 attributes.
  WriteFile(folder, "t.names", "yes, no.\na: continuous.\nb: continuous.\nattributes included: a.\n");
  WriteFile(folder, "t.data", "1,0,yes\n2,0,yes\n3,0,yes\n4,0,no\n5,0,no\n6,0,no\n");
  // Predicting yes for a real no costs 2; the third test case is such an error.
  WriteFile(folder, "t.costs", "yes, no: 2\n");
  // The cut at 3 sends the third case, with `a` 1, to yes. One error in three is 33.3%, and its
  // cost of 2 spread over three cases is 0.67.
  WriteFile(folder, "t.test", "2,0,yes\n5,0,no\n1,0,no\n");
  JobState job;
  SilentProgress progress;
  ASSERT_EQ(RunConstructionJob(job, progress, {}, folder, "t"), JobOutcome::Completed);
  // Costs add a column and widen the heading, so TreeTable does not fit; only the result row
  // differs between the two evaluations.
  const auto table = [](const char* row) {
    return std::string(
               "\n"
               "\t       Decision Tree       \n"
               "\t  -----------------------  \n"
               "\t  Size      Errors   Cost  \n"
               "\n") +
           row;
  };
  // The costs line follows the case count without a blank line. In the test matrix the lower row
  // has 1 under each class: the error under (a), the correct no under (b).
  const std::string expected =
      "\nRead 6 cases (2 attributes) from t.data\n"
      "Read misclassification costs from t.costs\n"
      "\nAttributes included:\n    a\n" +
      TreeText + "\n\nEvaluation on training data (6 cases):\n" +
      table("\t     2    0( 0.0%)   0.00   <<\n") + Diagonal(3, 3) +
      "\n\nEvaluation on test data (3 cases):\n" + table("\t     2    1(33.3%)   0.67   <<\n") +
      Matrix("     1      ", "     1     1") + "\n\nTime: 0.0 secs\n";
  EXPECT_EQ(Body(ReadFile(folder + "/t.out")), expected);
}

}  // namespace
}  // namespace trevik
