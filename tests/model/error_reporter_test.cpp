/*
 * Checks that reported errors are counted and written with their file and line, and that the job
 * ends by a JobEnded exception on a fatal code or on the eleventh error.
 */
#include "model/error_reporter.h"

#include <gtest/gtest.h>

#include "model/problem.h"

namespace trevik {
namespace {

TEST(ErrorReporter, SilentWithoutReport) {
  Problem problem;
  ErrorReporter errors(problem);
  // With no report attached nothing is written or counted, and the call still returns normally.
  errors.ReportError(4, "a", "b");
  EXPECT_EQ(errors.ErrorCount, 0);
}

TEST(ErrorReporter, PrefixAndElevenErrorLimit) {
  Problem problem;
  ErrorReporter errors(problem);
  Report report;
  report.OpenInMemory();
  errors.output = &report;
  errors.LineNumber = 3;
  errors.CurrentFileName = "x.names";
  errors.ReportError(18, "a");
  EXPECT_EQ(report.memory(), "\n*** line 3 of `x.names': multiple attributes with name `a'\n");
  // One error above and nine here make ten, the most that return normally; the next call throws.
  for (int i = 2; i <= 10; ++i) errors.ReportError(18, "a");
  EXPECT_EQ(errors.ErrorCount, 10);
  EXPECT_THROW(errors.ReportError(18, "a"), JobEnded);
  // The eleventh error's own message is written before the limit notice.
  const std::string tail = "multiple attributes with name `a'\nError limit exceeded\n";
  EXPECT_EQ(report.memory().substr(report.memory().size() - tail.size()), tail);
}

TEST(ErrorReporter, FatalCodesEndTheJob) {
  Problem problem;
  ErrorReporter errors(problem);
  Report report;
  report.OpenInMemory();
  errors.output = &report;
  errors.CurrentFileName = "x.data";
  EXPECT_THROW(errors.ReportError(0, "", ""), JobEnded);
  EXPECT_EQ(report.memory(), "\n*** cannot open file x.data\n");
  EXPECT_THROW(errors.ReportError(9, "n", "6"), JobEnded);
  EXPECT_NE(report.memory().find("too many values for attribute `n' (max 6)\n"), std::string::npos);
}

TEST(ErrorReporter, Code30BuildsBoxText) {
  Problem problem;
  ErrorReporter errors(problem);
  errors.CurrentFileName = "x.tree";
  errors.ReportError(30, "undefined class", "z");
  // The text is kept in last_message even though no report is attached here.
  EXPECT_EQ(errors.last_message, "File x.tree is incompatible with .names file\n(undefined class `z')");
  EXPECT_EQ(errors.ErrorCount, 1);
}

}  // namespace
}  // namespace trevik
