/*
 * Checks what an error reporter writes, counts and throws as errors are handed to it one after
 * another. The path is the same in the tests that read messages: open a report in memory, hang it
 * on the reporter as output, set the file name and position fields, report a code, then compare
 * the report's text. Those fields have to be set before the call, since the message prefix is
 * built from them. The error count lives in the reporter and grows from call to call, so a test
 * that needs a known count starts with a new reporter.
 */
#include "model/error_reporter.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "model/problem.h"

namespace trevik {
namespace {

// With no output set, an ordinary code such as BadValue is dropped before it is counted, so a
// silent run cannot reach the error limit.
TEST(ErrorReporter, SilentWithoutReport) {
  Problem problem;
  ErrorReporter errors(problem);
  errors.ReportError(ErrorCode::BadValue, "a", "b");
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
  errors.ReportError(ErrorCode::DuplicateAttribute, "a");
  EXPECT_EQ(report.memory(), "\n*** line 3 of `x.names': multiple attributes with name `a'\n");
  // The call above was error 1, so this loop brings the count to 10 without a throw. The next call
  // is the eleventh, and that one ends the job.
  for (int i = 2; i <= 10; ++i) errors.ReportError(ErrorCode::DuplicateAttribute, "a");
  EXPECT_EQ(errors.ErrorCount, 10);
  EXPECT_THROW(errors.ReportError(ErrorCode::DuplicateAttribute, "a"), JobEnded);
  const std::string tail = "multiple attributes with name `a'\nError limit exceeded\n";
  // Only the end is compared, because the report already holds the ten earlier messages. The
  // eleventh is still written in full before the limit line.
  EXPECT_EQ(report.memory().substr(report.memory().size() - tail.size()), tail);
}

TEST(ErrorReporter, FatalCodesEndTheJob) {
  Problem problem;
  ErrorReporter errors(problem);
  Report report;
  report.OpenInMemory();
  errors.output = &report;
  errors.CurrentFileName = "x.data";
  EXPECT_THROW(errors.ReportError(ErrorCode::CannotOpenFile, "", ""), JobEnded);
  EXPECT_EQ(report.memory(), "\n*** cannot open file x.data\n");
  // The first throw leaves the reporter usable and its text in the report, hence the search for a
  // substring here rather than a full comparison.
  EXPECT_THROW(errors.ReportError(ErrorCode::TooManyValues, "n", "6"), JobEnded);
  EXPECT_NE(report.memory().find("too many values for attribute `n' (max 6)\n"), std::string::npos);
}

// Unlike BadValue in the silent test, this code is counted and its text kept in last_message
// although no output is set.
TEST(ErrorReporter, Code30BuildsBoxText) {
  Problem problem;
  ErrorReporter errors(problem);
  errors.CurrentFileName = "x.tree";
  errors.ReportError(ErrorCode::IncompatibleClassifier, "undefined class", "z");
  EXPECT_EQ(errors.last_message, "File x.tree is incompatible with .names file\n(undefined class `z')");
  EXPECT_EQ(errors.ErrorCount, 1);
}

// The case errors name the case by its number in the file (after the cases
// read before it), then the value, then the attribute.
TEST(ErrorReporter, CaseErrorsNameTheCaseTheValueAndTheAttribute) {
  struct Row {
    ErrorCode code;
    const char* message;
  };
  const Row rows[] = {
      {ErrorCode::BadValue, "case #13 has bad value of `v' for attribute `a'\n"},
      {ErrorCode::BadClassValue, "case #13 has bad class value `v'\n"},
      {ErrorCode::BadDate, "case #13 has bad date `v' for attribute `a'\n"},
      {ErrorCode::BadTime, "case #13 has bad time `v' for attribute `a'\n"},
      {ErrorCode::BadTimestamp, "case #13 has bad timestamp `v' for attribute `a'\n"},
      {ErrorCode::RecordTooShort, "case #13 has too few values\n"},
      {ErrorCode::RecordTooLong, "case #13 has too many values\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    Problem problem;
    ErrorReporter errors(problem);
    Report report;
    report.OpenInMemory();
    errors.output = &report;
    errors.LineNumber = 2;
    errors.CurrentFileName = "x.data";
    errors.reading_case = 2;
    // The case index counts from zero within the current file: 10 cases before it, plus index 2,
    // plus 1, gives the #13 in the messages.
    errors.cases_before = 10;
    errors.ReportError(row.code, "a", "v");
    EXPECT_EQ(report.memory(), std::string("\n*** line 2 of `x.data': ") + row.message);
    EXPECT_EQ(errors.ErrorCount, 1);
  }
}

// The errors that end a job at once, and those after which reading goes on.
TEST(ErrorReporter, WhichErrorsAreFatal) {
  const ErrorCode fatal[] = {
      ErrorCode::CannotOpenFile,    ErrorCode::BadClass,         ErrorCode::BadCost,
      ErrorCode::TooManyValues,     ErrorCode::BadDiscreteCount, ErrorCode::TargetNotFound,
      ErrorCode::TargetNotDiscrete, ErrorCode::OverlengthName,   ErrorCode::NoClasses};
  const ErrorCode going_on[] = {
      ErrorCode::ColonExpected,      ErrorCode::EofInAttribute,   ErrorCode::SingleValue,
      ErrorCode::BadValue,           ErrorCode::BadClassValue,    ErrorCode::UnexpectedEof,
      ErrorCode::MissingName,        ErrorCode::BadDate,          ErrorCode::BadTime,
      ErrorCode::DuplicateAttribute, ErrorCode::UnknownAttribute, ErrorCode::DefinitionSyntax,
      ErrorCode::DefinitionType,     ErrorCode::DefinesTarget,    ErrorCode::IdenticalAttribute,
      ErrorCode::BadTimestamp,       ErrorCode::RecordTooShort,   ErrorCode::RecordTooLong};
  for (bool ends : {true, false}) {
    for (ErrorCode code : ends ? std::vector<ErrorCode>(std::begin(fatal), std::end(fatal))
                               : std::vector<ErrorCode>(std::begin(going_on), std::end(going_on))) {
      SCOPED_TRACE(static_cast<int>(code));
      // A new reporter for each code keeps the count at 1. Sharing one across the 18 codes that go
      // on would hit the limit at the eleventh and throw for the wrong reason.
      Problem problem;
      ErrorReporter errors(problem);
      Report report;
      report.OpenInMemory();
      errors.output = &report;
      if (ends) {
        EXPECT_THROW(errors.ReportError(code, "a", "b"), JobEnded);
      } else {
        EXPECT_NO_THROW(errors.ReportError(code, "a", "b"));
      }
      // Holds for the fatal codes too: the error is counted and written before the throw.
      EXPECT_EQ(errors.ErrorCount, 1);
      EXPECT_NE(report.memory().find("\n*** "), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace trevik
