/*
 * Checks how a names file becomes a problem description: the classes or the target attribute, the
 * attributes with their types and value lists, and the closing list of included or excluded
 * attributes. Each test passes a whole names file as text and then looks at the resulting problem
 * and, for bad files, at the exact report. Inside a job, errors are reported and make the reading
 * fail; outside one they are silent and the reading succeeds. Class and value numbers start at 1,
 * with entry 0 of the names kept for "?".
 */
#include "input/names_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/value_text.h"
#include "support/input_support.h"

namespace trevik {
namespace {

using testing::NewState;
using testing::ReadNamesText;

const std::string Classes = "yes, no.\n";

TEST(ReadNamesFile, ClassList) {
  std::unique_ptr<testing::InputState> job =
      ReadNamesText("| the classes\nyes, no,\n  maybe.\nx: continuous.\n");
  const Problem& problem = job->problem;
  // 0 means that the classes are listed on their own line and are not the values of an attribute.
  EXPECT_EQ(problem.ClassAttribute, 0);
  EXPECT_EQ(problem.ClassCount, 3);
  EXPECT_EQ(problem.ClassNames(), (std::vector<std::string>{"?", "yes", "no", "maybe"}));
  EXPECT_EQ(problem.AttributeCount, 1);
  EXPECT_EQ(problem.attributes[1].name, "x");
}

// The class list has no small fixed limit; the last name is checked because it would be the first
// to get lost.
TEST(ReadNamesFile, ManyClasses) {
  std::string names;
  for (int c = 1; c <= 250; ++c) names += "c" + std::to_string(c) + (c < 250 ? ", " : ".\n");
  std::unique_ptr<testing::InputState> job = ReadNamesText(names + "x: continuous.\n");
  ASSERT_EQ(job->problem.ClassCount, 250);
  EXPECT_EQ(job->problem.ClassName(250), "c250");
}

TEST(ReadNamesFile, DiscreteValueLists) {
  struct Row {
    const char* line;
    std::vector<std::string> values;  // from value 1
    bool ordered;
  };
  // "N/A" is put in front as value 1, so three listed values give a count of 4. A period inside
  // 1.5 does not end the list, while a comma or period after a backslash becomes part of the
  // value. An order among only two values is dropped.
  const Row rows[] = {
      {"size: small, medium, large.", {"N/A", "small", "medium", "large"}, false},
      {"size: [ordered] small, large.", {"N/A", "small", "large"}, false},  // too short to stay ordered
      {"size: [ordered]small, medium, large.", {"N/A", "small", "medium", "large"}, true},
      {"size: [ordered] \t small, medium, large.", {"N/A", "small", "medium", "large"}, true},
      {"size: a, b,\n  a, c.", {"N/A", "a", "b", "a", "c"}, false},  // repeats are kept
      {"size: 1.5, 2\\,5, x\\.y.", {"N/A", "1.5", "2,5", "x.y"}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    std::unique_ptr<testing::InputState> job = NewState();
    ASSERT_TRUE(ReadNamesText(*job, Classes + row.line + "\n")) << job->report.memory();
    const Attribute& size = job->problem.attributes[1];
    EXPECT_EQ(size.value_count, static_cast<int>(row.values.size()));
    // Entry 0 is skipped, as it is not one of the attribute's values.
    EXPECT_EQ(std::vector<std::string>(size.value_names.begin() + 1, size.value_names.end()), row.values);
    EXPECT_EQ((size.status & StatusOrdered) != 0, row.ordered);
    EXPECT_TRUE(size.IsDiscrete());
  }
}

TEST(ReadNamesFile, TypeKeywords) {
  struct Row {
    const char* line;
    uint8_t status;
    bool continuous;
    bool label;
  };
  // Dates, times and timestamps are continuous attributes with a status bit on top. A label is an
  // ignored attribute whose number is also kept in LabelAttribute.
  const Row rows[] = {
      {"x: continuous.", 0, true, false},
      {"x: date.", StatusDate, true, false},
      {"x: time.", StatusTime, true, false},
      {"x: timestamp.", StatusTimestamp, true, false},
      {"x: ignore.", StatusIgnore, false, false},
      {"x: label.", StatusIgnore, false, true},
      {"x: discrete 4.", StatusCollect, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    std::unique_ptr<testing::InputState> job = NewState();
    ASSERT_TRUE(ReadNamesText(*job, Classes + row.line + "\n")) << job->report.memory();
    const Attribute& x = job->problem.attributes[1];
    // The whole status is compared, so a stray extra bit fails the test too.
    EXPECT_EQ(x.status, row.status);
    EXPECT_EQ(x.IsContinuous(), row.continuous);
    EXPECT_EQ(job->problem.LabelAttribute, row.label ? 1 : 0);
  }
}

TEST(ReadNamesFile, LastLabelCounts) {
  std::unique_ptr<testing::InputState> job =
      ReadNamesText(Classes + "a: label.\nb: continuous.\nc: label.\n");
  // Attribute 1 is a label as well, but the later attribute 3 replaces it.
  EXPECT_EQ(job->problem.LabelAttribute, 3);
}

TEST(ReadNamesFile, DiscreteWithANumberCollectsUpToNPlusOne) {
  std::unique_ptr<testing::InputState> job = NewState();
  // The second line has no space before the number, which is accepted too.
  ASSERT_TRUE(ReadNamesText(*job, Classes + "n: discrete 5.\nm: discrete7.\n"));
  for (int a : {1, 2}) {
    const Attribute& att = job->problem.attributes[a];
    const int n = a == 1 ? 5 : 7;
    SCOPED_TRACE(att.name);
    // The limit includes "N/A": `discrete 5` allows 6 values, of which only "N/A" exists before
    // any data has been read.
    EXPECT_EQ(att.value_limit, n + 1);
    EXPECT_EQ(att.value_count, 1);
    // For n = 5 there are 8 entries: entry 0, "N/A", five values to be collected and one more for
    // "<other>".
    ASSERT_EQ(att.value_names.size(), static_cast<size_t>(n + 3));
    EXPECT_EQ(att.value_names[1], "N/A");
    // never seen a value, yet an unseen one already has a name
    EXPECT_EQ(att.value_names[att.value_count + 1], "<other>");
  }
}

TEST(ReadNamesFile, TargetAttribute) {
  std::unique_ptr<testing::InputState> job = NewState();
  // A single name in place of the class list names the target attribute, which may be defined
  // further down.
  ASSERT_TRUE(ReadNamesText(*job, "kind.\nx: continuous.\nkind: lo, mid, hi.\n")) << job->report.memory();
  const Problem& problem = job->problem;
  EXPECT_EQ(problem.ClassAttribute, 2);
  EXPECT_EQ(problem.ClassCount, 3);
  // The target's values are the classes themselves: no "N/A".
  EXPECT_EQ(problem.ClassNames(), (std::vector<std::string>{"?", "lo", "mid", "hi"}));
  EXPECT_EQ(problem.attributes[2].value_count, 3);
  // The addresses are compared because the classes must be the attribute's own list and not a copy
  // that could differ from it later.
  EXPECT_EQ(&problem.ClassNames(), &problem.attributes[2].value_names);
}

TEST(ReadNamesFile, MaxValueCountOnlyRises) {
  struct Row {
    const char* lines;
    int max_value_count;
  };
  // The counts include "N/A", so x and y count as 3. In the second row the shorter list of `b`
  // must not lower the 6 set by `a`.
  const Row rows[] = {
      {"a: x, y.\n", 3},
      {"a: p, q, r, s, t.\nb: x, y.\n", 6},
      {"a: x, y.\nb: p, q, r, s.\n", 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lines);
    std::unique_ptr<testing::InputState> job = ReadNamesText(Classes + row.lines);
    EXPECT_EQ(job->problem.max_value_count, row.max_value_count);
  }
}

TEST(ReadNamesFile, TimestampBaseFromTheJobYear) {
  std::unique_ptr<testing::InputState> job = NewState();
  job->job_year = 2002;
  ASSERT_TRUE(ReadNamesText(*job, Classes + "t: timestamp.\n"));
  EXPECT_EQ(job->problem.TimestampBase, TimestampBaseForYear(2002));

  // A base already set stays.
  std::unique_ptr<testing::InputState> other = NewState();
  // The job year differs from the base set beforehand, so a base that was overwritten would be
  // noticed.
  other->job_year = 2002;
  other->problem.TimestampBase = TimestampBaseForYear(1990);
  ASSERT_TRUE(ReadNamesText(*other, Classes + "t: timestamp.\n"));
  EXPECT_EQ(other->problem.TimestampBase, TimestampBaseForYear(1990));

  // Without a timestamp attribute nothing is set.
  std::unique_ptr<testing::InputState> none = NewState();
  none->job_year = 2002;
  ASSERT_TRUE(ReadNamesText(*none, Classes + "t: date.\n"));
  EXPECT_EQ(none->problem.TimestampBase, 0);
}

// A backslash makes the colon part of the name. Runs of spaces and tabs inside a name shrink to
// one space, so differently spaced spellings mean the same attribute.
TEST(ReadNamesFile, EscapedAndCollapsedNames) {
  std::unique_ptr<testing::InputState> job =
      ReadNamesText(Classes + "a\\:b: continuous.\nlong   name\there: continuous.\n");
  EXPECT_EQ(job->problem.attributes[1].name, "a:b");
  EXPECT_EQ(job->problem.attributes[2].name, "long name here");
}

TEST(ReadNamesFile, AttributeLists) {
  const std::string attributes = "a: continuous.\nb: continuous.\nc: x, y.\nd: continuous.\n";
  struct Row {
    const char* first;
    const char* list;
    AttributeListMode mode;
    std::vector<bool> excluded;  // a, b, c, d
  };
  // A list of included attributes works by excluding all the others: naming only `b` excludes a, c
  // and d. If `c` is the target it stays in even when it is not listed. The heading is accepted
  // with either case of its first letter and with any run of spaces or tabs between its words.
  const Row rows[] = {
      {"yes, no.\n", "attributes excluded: b, c.\n", AttributeListMode::Excluded, {false, true, true, false}},
      {"yes, no.\n", "Attributes  included: b.\n", AttributeListMode::Included, {true, false, true, true}},
      // The target attribute is never excluded.
      {"c.\n", "attributes excluded: b, c.\n", AttributeListMode::Excluded, {false, true, false, false}},
      {"c.\n", "Attributes\tincluded: b.\n", AttributeListMode::Included, {true, false, false, true}},
      {"yes, no.\n", "", AttributeListMode::None, {false, false, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.first) + row.list);
    std::unique_ptr<testing::InputState> job = NewState();
    ASSERT_TRUE(ReadNamesText(*job, row.first + attributes + row.list)) << job->report.memory();
    const Problem& problem = job->problem;
    EXPECT_EQ(problem.list_mode, row.mode);
    ASSERT_EQ(problem.AttributeCount, 4);
    for (int a = 1; a <= 4; ++a) {
      // The expected flags are stored from 0 and the attributes are numbered from 1.
      EXPECT_EQ((problem.attributes[a].status & StatusExcluded) != 0, row.excluded[a - 1]) << a;
    }
  }
}

TEST(ReadNamesFile, DuplicateNamesAreReportedAndBothDefined) {
  const std::string names = Classes + "a: continuous.\na: x, y.\n";
  std::unique_ptr<testing::InputState> job = NewState();
  // A repeated name is an error but does not stop the reading, so the second `a` is still defined
  // with its own values, as the checks below show.
  EXPECT_FALSE(ReadNamesText(*job, names));
  EXPECT_EQ(job->report.memory(), "\n*** line 3 of `t.names': multiple attributes with name `a'\n");
  EXPECT_EQ(job->problem.AttributeCount, 2);
  EXPECT_TRUE(job->problem.attributes[1].IsContinuous());
  EXPECT_EQ(job->problem.attributes[2].value_count, 3);
}

// Every row is a names file with errors: the report holds exactly these
// messages and the job ends. Fatal errors end the reading at once, so the
// error that follows them in the file is not reported.
TEST(ReadNamesFile, ErrorsAreReportedAndEndTheJob) {
  struct Row {
    std::string names;
    std::string report;
  };
  const std::string at = "\n*** line ";
  const Row rows[] = {
      {Classes + "a continuous.\n",
       at + "2 of `t.names': `:' or `:=' expected after attribute name `a continuous'\n" + at +
           "3 of `t.names': unexpected eof while reading attribute `a continuous'\n" + at +
           "3 of `t.names': attribute `a continuous' has only one value `'\n"},
      {Classes + "a: x, y,\n", at + "3 of `t.names': unexpected eof while reading attribute `a'\n"},
      {Classes + "colour: red.\nshade: Continuous.\n",
       at + "2 of `t.names': attribute `colour' has only one value `red'\n" + at +
           "3 of `t.names': attribute `shade' has only one value `Continuous'\n"},
      {Classes + "n: discrete 1.\nm: red.\n",
       at + "2 of `t.names': bad number of discrete values for attribute `n'\n"},
      {Classes + "n: discrete.\nm: red.\n",
       at + "2 of `t.names': bad number of discrete values for attribute `n'\n"},
      {Classes + "n: discrete 16777214.\nm: red.\n",
       at + "2 of `t.names': bad number of discrete values for attribute `n'\n"},
      {Classes + "n: discrete 99999999999999999999.\n",
       at + "2 of `t.names': bad number of discrete values for attribute `n'\n"},
      {"c.\na: x, y.\n", at + "3 of `t.names': target attribute `c' not found\n"},
      {"c.\nc: continuous.\n",
       at + "3 of `t.names': target attribute `c' must be specified by a list of discrete values\n"},
      {"c.\nc: discrete 4.\n",
       at + "3 of `t.names': target attribute `c' must be specified by a list of discrete values\n"},
      {"c.\nc: ignore.\n",
       at + "3 of `t.names': target attribute `c' must be specified by a list of discrete values\n"},
      {Classes + "a: continuous.\nattributes excluded: b, a.\n",
       at + "3 of `t.names': unknown attribute name `b'\n"},
      {"yes, , no.\nx: continuous.\n", at + "1 of `t.names': missing name or value before `,'\n"},
      {Classes + std::string(1000, 'n') + ": continuous.\nm: red.\n",
       at + "2 of `t.names': overlength name: check data file formats\n"},
      {"", at + "1 of `t.names': no classes defined\n"},
      {"| nothing but\n| comments\n", at + "3 of `t.names': no classes defined\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.names);
    std::unique_ptr<testing::InputState> job = NewState();
    EXPECT_FALSE(ReadNamesText(*job, row.names));
    EXPECT_EQ(job->report.memory(), row.report);
  }
}

TEST(ReadNamesFile, TargetCannotBeDefined) {
  std::unique_ptr<testing::InputState> job = NewState();
  EXPECT_FALSE(ReadNamesText(*job, "c.\nc := 1.\n"));
  const std::string message = "\n*** line 2 of `t.names': cannot define target attribute `c'\n";
  // Only the start of the report is compared, as other messages may follow this one.
  EXPECT_EQ(job->report.memory().substr(0, message.size()), message);
}

TEST(ReadNamesFile, TenErrorsAreReportedTheEleventhEndsReading) {
  std::string names = Classes;
  // Each of these attributes has a single value, which gives one error per line and lets the
  // reading go on.
  for (int a = 1; a <= 12; ++a) names += "a" + std::to_string(a) + ": bad.\n";
  std::unique_ptr<testing::InputState> job = NewState();
  EXPECT_FALSE(ReadNamesText(*job, names));
  const std::string& report = job->report.memory();
  EXPECT_NE(report.find("`a11' has only one value `bad'\nError limit exceeded\n"), std::string::npos);
  // The twelfth attribute would also be an error, so its missing name shows that nothing was read
  // after the eleventh.
  EXPECT_EQ(report.find("a12"), std::string::npos);
  EXPECT_EQ(job->errors.ErrorCount, 11);
}

TEST(ReadNamesFile, ErrorCountStartsAtZero) {
  std::unique_ptr<testing::InputState> job = NewState();
  // A count left from earlier reading must not carry over: with 7 already counted, the limit would
  // be reached after only four new errors.
  job->errors.ErrorCount = 7;
  EXPECT_TRUE(ReadNamesText(*job, Classes + "a: continuous.\n"));
  EXPECT_EQ(job->errors.ErrorCount, 0);
}

TEST(ReadNamesFile, OutsideAJobErrorsAreSilentAndReadingGoesOn) {
  struct Row {
    const char* names;
    int attribute_count;
    int class_attribute;
    int class_count;
  };
  // The faulty attributes are still counted, and the ones after them are read. Even for the bad
  // number of discrete values, which ends the reading inside a job, `b` is reached here, so the
  // count is 2.
  const Row rows[] = {
      {"yes, no.\ncolour: red.\nb: x, y.\n", 2, 0, 2},
      {"yes, no.\nn: discrete 1.\nb: x, y.\n", 2, 0, 2},
      {"yes, no.\nn: discrete 99999999999.\nb: x, y.\n", 2, 0, 2},
      // A target without a value list leaves its one name as the only class.
      {"c.\nc: continuous.\n", 1, 0, 1},
      {"c.\na: x, y.\n", 1, 0, 1},
      {"", 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.names);
    std::unique_ptr<testing::InputState> job = NewState(false);
    EXPECT_TRUE(ReadNamesText(*job, row.names));
    const Problem& problem = job->problem;
    EXPECT_EQ(problem.AttributeCount, row.attribute_count);
    // This is 0 even where a target was named, because the target could not be used.
    EXPECT_EQ(problem.ClassAttribute, row.class_attribute);
    EXPECT_EQ(problem.ClassCount, row.class_count);
    // The name for an unknown class must exist even after an empty file with no classes at all.
    EXPECT_EQ(problem.ClassName(0), "?");
    EXPECT_EQ(job->errors.ErrorCount, 0);
  }
}

}  // namespace
}  // namespace trevik
