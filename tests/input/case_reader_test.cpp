/*
 * Checks how records become cases: the parsing of single numbers, then whole readings by attribute
 * kind, and at last large sets of generated numbers. A typical test builds a state from a names
 * text, reads records into its problem, and compares the cases, the flags and the exact text of
 * the report. Three switches shape most results: whether the state is a job, whether the pass is
 * the training pass, and whether unknown classes are kept. Names must be read before cases, and
 * only a training pass clears the cases already held.
 */
#include "input/case_reader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "input/names_reader.h"
#include "model/value_text.h"
#include "support/input_support.h"
#include "support/test_support.h"

namespace trevik {
namespace {

using testing::NewState;
using testing::ReadCasesText;
using testing::ReadNamesText;

// A job (or, without `in_job`, a window) that has read `names`.
std::unique_ptr<testing::InputState> JobWithNames(const std::string& names, bool in_job = true) {
  std::unique_ptr<testing::InputState> job = NewState(in_job);
  // EXPECT and not ASSERT, because an ASSERT may only stand in a function that returns nothing.
  // After a failure the test goes on with the state as it is.
  EXPECT_TRUE(ReadNamesText(*job, names)) << job->report.memory();
  return job;
}

// `count` records numbered from 0, each with the same tail: Records(2) gives `0,yes` and `1,yes`
// on lines of their own. With Ids below, the numbers show which records were kept and in what
// order.
std::string Records(int count, const std::string& tail = ",yes\n") {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(i) + tail;
  return text;
}

// The first attribute of each case, as an integer: the record's number.
std::vector<int> Ids(const Problem& problem) {
  std::vector<int> ids;
  for (int i = 0; i < problem.CaseCount; ++i) ids.push_back(static_cast<int>(problem.cases[i][1].continuous));
  return ids;
}

// Keeps each counter call in order and answers stop requests with a fixed value, so a test can see
// what a reading shows and can end it at will.
class RecordingProgress : public ProgressSink {
 public:
  void SetStage(int) override {}
  void AddProgress(float) override {}
  // The label is copied into a string, so the record does not depend on the caller's pointer.
  void ShowCounter(const char* label, int n) override { counters.emplace_back(label, n); }
  bool StopRequested() override { return stop; }
  std::vector<std::pair<std::string, int>> counters;
  bool stop = false;
};

TEST(DecimalQuotient, EveryMantissaAndPowerGivesTheDivision) {
  // All 2^24 + 1 mantissas for every power: the product with the
  // reciprocal must never round otherwise than the one division.
  static constexpr float powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  // The index is the power of ten, and powers[0] is there only to make that so. Up to 1e10 the
  // powers are exact floats: 5^10 is 9765625, which fits in 24 bits.
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    // Failures are counted and reported once for each power. An EXPECT for each of the 16777217
    // mantissas could flood the output.
    int64_t wrong = 0;
    uint32_t first_wrong = 0;
    for (uint32_t m = 0; m <= (1u << 24); ++m) {
      // Whole numbers up to 2^24 are exact as floats, so this single division is rounded only once
      // and gives the nearest float to the decimal value.
      const float expected = static_cast<float>(m) / powers[k];
      if (DecimalQuotient(m, k) != expected) {
        if (wrong++ == 0) first_wrong = m;
      }
    }
    EXPECT_EQ(wrong, 0) << "first at mantissa " << first_wrong;
  }
}

TEST(ParseContinuousItem, DecimalNumbersOnly) {
  struct Row {
    const char* text;
    float value;
  };
  const float max = std::numeric_limits<float>::max();
  // 16777217 is 2^24 + 1, halfway between two floats, and goes to the even one. 3.4028235e38 is
  // slightly above the largest float but rounds to it, while 3.4028236e38 in the list below rounds
  // beyond it and is refused. A zero mantissa gives 0 however large the exponent is.
  const Row good[] = {
      {"1e3", 1000},
      {"  -2.5", -2.5f},
      {"+.5", 0.5f},
      {"5.", 5},
      {"1E-2", 0.01f},
      {"0.1", 0.1f},
      {"007", 7},
      {"16777217", 16777216.0f},
      {"3.4028235e38", max},
      {"-3.4028235e38", -max},
      {"1e-50", 0},
      {"1e-40", 1e-40f},
      {"0e999999999999", 0},
      {"12345678901234567890123456789", 12345678901234567890123456789.0f},
  };
  for (const Row& row : good) {
    SCOPED_TRACE(row.text);
    std::optional<float> x = ParseContinuousItem(row.text);
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(*x, row.value);
  }
  std::optional<float> negative_zero = ParseContinuousItem("-1e-60");
  ASSERT_TRUE(negative_zero.has_value());
  // -0 equals 0, so the sign that an underflow must keep is only seen with signbit.
  EXPECT_TRUE(*negative_zero == 0 && std::signbit(*negative_zero));

  // Some of these would pass in a library parser, such as nan, inf and 0x10. Leading blanks are
  // skipped above, but the two bytes of a no-break space are not, so the last text is refused.
  const char* bad[] = {"",
                       "1.5x",
                       "nan",
                       "inf",
                       "-inf",
                       "0x10",
                       "1e",
                       "1e+",
                       ".",
                       "-",
                       "+",
                       "1,5",
                       "1 2",
                       "1e39",
                       "-1e39",
                       "3.4028236e38",
                       "1e999999999999",
                       "e5",
                       "1.2.3",
                       "--1",
                       "1e5.5",
                       "infinity",
                       "1d3",
                       "\xc2\xa0"
                       "1"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseContinuousItem(text).has_value());
  }
}

TEST(ReadCases, ValuesByAttributeKind) {
  const std::string names =
      "yes, no.\n"
      "n: continuous.\nd: date.\nt: time.\nts: timestamp.\ncolour: red, green.\nskip: ignore.\n";
  std::unique_ptr<testing::InputState> job = JobWithNames(names);
  // Timestamps are stored relative to this base, so the expected value below is parsed with the
  // same one.
  job->problem.TimestampBase = TimestampBaseForYear(2002);
  ASSERT_TRUE(ReadCasesText(*job,
                            "1e3, 2002-04-03, 23:59:59, 2002-04-03 12:00:30, green, anything, no\n"
                            "?, N/A, ?, N/A, N/A, ?, yes.\n"
                            "  -0.5 ,2002/04/03,00:00:00,2002-04-03\t 12:00:29,red,x,yes\n"))
      << job->report.memory();
  // Nothing is reported, although the second record ends in a period and the third has odd blanks
  // and a tab inside its timestamp.
  EXPECT_EQ(job->report.memory(), "");
  const Problem& problem = job->problem;
  ASSERT_EQ(problem.CaseCount, 3);
  Case c = problem.cases[0];
  // Classes count from 1 in the order of the names text, so `no` is 2.
  EXPECT_EQ(CaseClass(c), 2);
  EXPECT_EQ(c[1].continuous, 1000);
  EXPECT_EQ(c[2].continuous, static_cast<float>(ParseDate("2002-04-03")));
  // 23:59:59 in seconds since midnight: 82800 + 3540 + 59.
  EXPECT_EQ(c[3].continuous, 86399);
  EXPECT_EQ(c[4].continuous,
            static_cast<float>(ParseTimestamp("2002-04-03 12:00:30", problem.TimestampBase)));
  // The listed values come after N/A, which is value 1: red is 2 and green is 3.
  EXPECT_EQ(c[5].discrete, 3);
  EXPECT_EQ(c[6].bits, 0u);  // the text of an ignored attribute is not kept
  EXPECT_EQ(CaseWeight(c), 0);

  c = problem.cases[1];
  EXPECT_EQ(CaseClass(c), 1);
  EXPECT_TRUE(IsUnknown(c[1]));
  EXPECT_TRUE(IsNotApplicable(c[2]));
  EXPECT_TRUE(IsUnknown(c[3]));
  EXPECT_TRUE(IsNotApplicable(c[4]));
  EXPECT_TRUE(IsNotApplicable(c[5]));
  // For a discrete attribute N/A is an ordinary value number as well as a state that
  // IsNotApplicable knows.
  EXPECT_EQ(ValueNumber(c[5]), 1);

  c = problem.cases[2];
  EXPECT_EQ(c[1].continuous, -0.5f);
  EXPECT_EQ(c[2].continuous, problem.cases[0][2].continuous);
  EXPECT_EQ(c[3].continuous, 0);
  EXPECT_EQ(c[4].continuous + 1, problem.cases[0][4].continuous);  // 29 s rounds down, 30 s up
  EXPECT_EQ(c[5].discrete, 2);
}

TEST(ReadCases, ImplicitAttributesTakeNoItem) {
  std::unique_ptr<testing::InputState> job =
      JobWithNames("yes, no.\na: continuous.\nb: continuous.\nd := a / b.\nc: continuous.\n");
  // Four items for five columns: 6, 0 and 1 are a, b and c, and d is worked out from a / b. If the
  // reader took an item for d, the class would be missing.
  ASSERT_TRUE(ReadCasesText(*job, "6, 0, 1, yes\n6, 3, 2, no\n")) << job->report.memory();
  const Problem& problem = job->problem;
  ASSERT_EQ(problem.CaseCount, 2);
  // 6 / 0 has no value and gives an unknown, not an infinity. The second record gives 6 / 3 = 2.
  EXPECT_TRUE(IsUnknown(problem.cases[0][3]));
  EXPECT_EQ(problem.cases[1][3].continuous, 2);
  EXPECT_EQ(problem.cases[0][4].continuous, 1);
  EXPECT_EQ(problem.cases[1][4].continuous, 2);
  // An unknown that comes from a formula sets the flag just like a `?` in the data.
  EXPECT_TRUE(problem.attributes[3].has_unknown);
  EXPECT_FALSE(problem.attributes[4].has_unknown);
}

TEST(ReadCases, TargetAttributeGivesTheClass) {
  // The first line names an attribute instead of listing classes, so the class is the value of
  // `kind`: lo is 1 and hi is 2.
  std::unique_ptr<testing::InputState> job = JobWithNames("kind.\nx: continuous.\nkind: lo, hi.\n");
  ASSERT_TRUE(ReadCasesText(*job, "1, hi\n2, lo\n3, ?\n4, N/A\n"));
  // "?" has class 0 and is dropped; "N/A" is no value of a target
  EXPECT_EQ(Ids(job->problem), (std::vector<int>{1, 2}));
  EXPECT_EQ(CaseClass(job->problem.cases[0]), 2);
  EXPECT_EQ(CaseClass(job->problem.cases[1]), 1);
  // Messages name the next case number: the dropped third record left it at #3.
  EXPECT_EQ(job->report.memory(),
            "*** ignoring cases with bad or unknown class\n"
            "\n*** line 4 of `t.data': case #3 has bad value of `N/A' for attribute `kind'\n");
}

TEST(ReadCases, BadValuesAreReportedExactly) {
  const std::string names =
      "yes, no.\nn: continuous.\nd: date.\nt: time.\nts: timestamp.\ncolour: red, green.\n";
  const std::string good = "1, 2002-04-03, 12:00:00, 2002-04-03 12:00:00, red";
  struct Row {
    std::string records;
    std::string report;
  };
  const std::string at = "\n*** line 2 of `t.data': case #2 has ";
  const Row rows[] = {
      {"1.5x, 2002-04-03, 12:00:00, 2002-04-03 12:00:00, red, yes",
       at + "bad value of `1.5x' for attribute `n'\n"},
      {", 2002-04-03, 12:00:00, 2002-04-03 12:00:00, red, yes",
       "\n*** line 2 of `t.data': missing name or value before `,'\n" + at +
           "bad value of `' for attribute `n'\n"},
      {"1, 2003-02-29, 12:00:00, 2002-04-03 12:00:00, red, yes",
       at + "bad date `2003-02-29' for attribute `d'\n"},
      {"1, 0000-01-01, 12:00:00, 2002-04-03 12:00:00, red, yes",
       at + "bad date `0000-01-01' for attribute `d'\n"},
      {"1, 2002-04-03, 24:00:00, 2002-04-03 12:00:00, red, yes",
       at + "bad time `24:00:00' for attribute `t'\n"},
      {"1, 2002-04-03, 12:00:00, 2002-04-03 25:00:00, red, yes",
       at + "bad timestamp `2002-04-03 25:00:00' for attribute `ts'\n"},
      {"1, 2002-04-03, 12:00:00, 2002-04-03 12:00:00, blue, yes",
       at + "bad value of `blue' for attribute `colour'\n"},
      {"1, 2002-04-03, 12:00:00, 2002-04-03 12:00:00, red, maybe",
       at + "bad class value `maybe'\n*** ignoring cases with bad or unknown class\n"},
      {"1, 2002-04-03, 12:00:00, 2002-04-03 12:00:00, red, ?",
       "*** ignoring cases with bad or unknown class\n"},
      {"1, 2002-04-03, 12:00:00, 2002-04-03 12:00:00, red",
       "\n*** line 3 of `t.data': unexpected end of file\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.records);
    std::unique_ptr<testing::InputState> job = JobWithNames(names);
    job->problem.TimestampBase = TimestampBaseForYear(2002);
    // A few errors do not make the reading fail, so the result is true for every row here.
    EXPECT_TRUE(ReadCasesText(*job, good + ", yes\n" + row.records + "\n"));
    EXPECT_EQ(job->report.memory(), row.report);
    // Derived from the expected report: a bad or unknown class and a cut-off record lose the case,
    // while any other bad value only becomes unknown.
    const bool kept =
        row.report.find("class") == std::string::npos && row.report.find("end of") == std::string::npos;
    EXPECT_EQ(job->problem.CaseCount, kept ? 2 : 1);
    // The stored cases must match the count, so a dropped case may leave nothing behind.
    EXPECT_EQ(job->problem.cases.size(), static_cast<size_t>(job->problem.CaseCount));
    if (kept) {
      int unknown = 0;
      for (int a = 1; a <= 5; ++a) unknown += IsUnknown(job->problem.cases[1][a]);
      EXPECT_EQ(unknown, 1);  // the rejected value, and only it
    }
  }
}

TEST(ReadCases, LabelsNameCasesInMessages) {
  std::unique_ptr<testing::InputState> job = JobWithNames("yes, no.\nid: label.\nn: continuous.\n");
  // The third record has an empty label. Its message falls back to the case number, #3, where the
  // second is named by its label.
  ASSERT_TRUE(ReadCasesText(*job, "first, 1, yes\nsecond-one, x, no\n, y, no\n"));
  EXPECT_EQ(job->report.memory(),
            "\n*** line 2 of `t.data': case second-one has bad value of `x' for attribute `n'\n"
            "\n*** line 3 of `t.data': missing name or value before `,'\n"
            "\n*** line 3 of `t.data': case #3 has bad value of `y' for attribute `n'\n");
  const Problem& problem = job->problem;
  ASSERT_EQ(problem.CaseCount, 3);
  EXPECT_EQ(problem.SlotText(problem.cases[0][1]), "first");
  EXPECT_EQ(problem.CaseLabel(1), "second-one");
  // The length of `second-one`, the longest of the labels.
  EXPECT_EQ(problem.MaxLabelLength, 10);
}

TEST(ReadCases, IgnoredTextsKeptOnlyWhenAsked) {
  const std::string names = "yes, no.\nnote: ignore.\nid: label.\nother: ignore.\n";
  for (bool keep_all : {false, true}) {
    SCOPED_TRACE(keep_all);
    std::unique_ptr<testing::InputState> job = JobWithNames(names, false);
    job->problem.keep_ignored_texts = keep_all;
    // A "?" in an ignored attribute is text like any other.
    ASSERT_TRUE(ReadCasesText(*job, "a note, L1, ?, yes\nskip, L2, x, ?\nn2, L3, z, no\n", false));
    const Problem& problem = job->problem;
    // The second record has an unknown class and is dropped, so cases[1] is the record labelled
    // L3.
    ASSERT_EQ(problem.CaseCount, 2);
    Case c = problem.cases[1];
    EXPECT_EQ(problem.SlotText(c[2]), "L3");
    // Without keep_ignored_texts an ignored attribute reads back as an empty text. With it three
    // texts are held for each of the two cases, which is the 6 below; without it there are only
    // the two labels.
    EXPECT_EQ(problem.SlotText(c[1]), keep_all ? "n2" : "");
    EXPECT_EQ(problem.SlotText(c[3]), keep_all ? "z" : "");
    EXPECT_EQ(problem.SlotText(problem.cases[0][3]), keep_all ? "?" : "");
    // the dropped case's texts went with it
    EXPECT_EQ(problem.texts.size(), keep_all ? 6u : 2u);
  }
}

TEST(ReadCases, KeepUnknownClassesWhenAsked) {
  std::unique_ptr<testing::InputState> job = JobWithNames("yes, no.\nn: continuous.\n", false);
  // The last argument keeps cases of unknown class. Both `?` and the bad class `maybe` then stay,
  // with class 0.
  ASSERT_TRUE(ReadCasesText(*job, "1, yes\n2, ?\n3, maybe\n", false, true));
  EXPECT_EQ(Ids(job->problem), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(CaseClass(job->problem.cases[2]), 0);
}

TEST(ReadCases, NoMessagesOutsideAJob) {
  std::unique_ptr<testing::InputState> job = JobWithNames("yes, no.\nn: continuous.\n", false);
  // The same kinds of fault as in a job, a bad value, a bad class, an unknown class and a cut-off
  // record, all without a message. The treatment of the cases does not change: only the first one
  // stays, with its value unknown.
  ASSERT_TRUE(ReadCasesText(*job, "x, yes\n2, maybe\n3, ?\n1", false));
  EXPECT_EQ(job->errors.ErrorCount, 0);
  EXPECT_EQ(Ids(job->problem).size(), 1u);
  EXPECT_TRUE(IsUnknown(job->problem.cases[0][1]));
}

TEST(ReadCases, TenErrorsReadOnTheEleventhEnds) {
  std::unique_ptr<testing::InputState> job = JobWithNames("yes, no.\nn: continuous.\n");
  std::string records;
  for (int i = 0; i < 10; ++i) records += "bad, yes\n";
  // Ten errors are still allowed, and the ten bad values leave ten cases with an unknown. Together
  // with the correct record that makes 11.
  EXPECT_TRUE(ReadCasesText(*job, records + "1, yes\n"));
  EXPECT_EQ(job->errors.ErrorCount, 10);
  EXPECT_EQ(job->problem.CaseCount, 11);

  std::unique_ptr<testing::InputState> over = JobWithNames("yes, no.\nn: continuous.\n");
  EXPECT_FALSE(ReadCasesText(*over, records + "bad, yes\n1, yes\n"));
  const std::string& report = over->report.memory();
  // Only the end of the report is compared, since ten messages of the same kind come before it.
  const std::string tail = "case #11 has bad value of `bad' for attribute `n'\nError limit exceeded\n";
  ASSERT_GE(report.size(), tail.size());
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
  // the case being read when the limit is reached is not kept
  EXPECT_EQ(over->problem.CaseCount, 10);
  EXPECT_EQ(over->problem.cases.size(), 10u);
}

TEST(ReadCases, CollectedValues) {
  const std::string names = "yes, no.\nc: discrete 3.\n";
  std::unique_ptr<testing::InputState> job = JobWithNames(names);
  ASSERT_TRUE(ReadCasesText(*job, "b, yes\na, no\nb, no\n?, yes\nN/A, no\n"));
  const Attribute& c = job->problem.attributes[1];
  EXPECT_EQ(c.value_count, 3);
  // value_names starts at index 1. The entry after the last value, here the fourth, is `<other>`
  // and is not part of value_count.
  EXPECT_EQ(std::vector<std::string>(c.value_names.begin() + 1, c.value_names.begin() + 5),
            (std::vector<std::string>{"N/A", "b", "a", "<other>"}));
  std::vector<int> values;
  for (Case r : job->problem.cases) values.push_back(ValueNumber(r[1]));
  // Values are numbered as they are met, after N/A: b is 2 and a is 3. An unknown has number 0 and
  // N/A has 1.
  EXPECT_EQ(values, (std::vector<int>{2, 3, 2, 0, 1}));

  // Test data: an unseen value is "<other>", and the list does not grow.
  job->problem.FreeCases();
  ASSERT_TRUE(ReadCasesText(*job, "a, yes\nz, no\n", false));
  // The number just past the last value, 4 here, which is where `<other>` stands in the list.
  EXPECT_EQ(job->problem.cases[1][1].discrete, c.value_count + 1);
  EXPECT_EQ(c.value_count, 3);
  EXPECT_EQ(job->report.memory(), "");
}

TEST(ReadCases, UnseenCollectedValueOutsideTheTrainingPassIsOther) {
  const std::string names = "yes, no.\nc: discrete 2.\n";
  struct Row {
    bool in_job;
    bool training;
    float sample_fraction;
  };
  // Every combination here lacks either the job or the training pass, so none may add to the value
  // list. The last row is the hold-out pass of a sampled job.
  const Row rows[] = {{false, true, 0}, {false, false, 0}, {true, false, 0}, {true, false, 0.5f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.in_job << row.training << row.sample_fraction);
    std::unique_ptr<testing::InputState> job = JobWithNames(names, row.in_job);
    job->options.SampleFraction = row.sample_fraction;
    // A hold-out pass needs the number of records, which a training pass would have counted. There
    // is none here, so it is set by hand.
    job->DataRecordCount = 4;
    ASSERT_TRUE(ReadCasesText(*job, "p, yes\nq, yes\nr, yes\ns, yes\n", row.training, true));
    const Attribute& c = job->problem.attributes[1];
    // Just N/A, since nothing was collected. `<other>` is therefore value 2, and each case read
    // has it.
    EXPECT_EQ(c.value_count, 1);
    EXPECT_EQ(c.value_names[2], "<other>");
    for (Case r : job->problem.cases) EXPECT_EQ(r[1].discrete, 2);
  }
}

TEST(ReadCases, TooManyCollectedValuesEndsTheJob) {
  std::unique_ptr<testing::InputState> job = JobWithNames("yes, no.\nc: discrete 2.\n");
  EXPECT_FALSE(ReadCasesText(*job, "a, yes\nb, yes\na, yes\nc, yes\nd, yes\n"));
  EXPECT_EQ(job->report.memory(), "\n*** line 4 of `t.data': too many values for attribute `c' (max 3)\n");
  // The three records before the fault stay, among them the second `a`, which needs no new value.
  EXPECT_EQ(job->problem.CaseCount, 3);
  const Attribute& c = job->problem.attributes[1];
  EXPECT_EQ(c.value_count, 3);
  EXPECT_EQ(c.value_names[4], "<other>");
  EXPECT_EQ(job->problem.max_value_count, 3);
}

TEST(ReadCases, UnknownFlagsOnlyInTheTrainingPassOfAJob) {
  const std::string names = "yes, no.\nn: continuous.\nd: date.\ncolour: red, green.\nplain: continuous.\n";
  struct Row {
    const char* record;
    bool in_job, training;
    std::vector<bool> unknown, not_applicable;  // n, d, colour, plain
  };
  // The same unknown and N/A set flags in the first row but none in the last two, which lack the
  // training pass or the job.
  const Row rows[] = {
      {"?, N/A, red, 1, yes", true, true, {true, false, false, false}, {false, true, false, false}},
      // rejected values are unknown too
      {"x, 2001-13-01, blue, 1, yes", true, true, {true, true, true, false}, {false, false, false, false}},
      {"?, N/A, blue, 1, yes", true, false, {false, false, false, false}, {false, false, false, false}},
      {"?, N/A, blue, 1, yes", false, true, {false, false, false, false}, {false, false, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.record << " job " << row.in_job << " training " << row.training);
    std::unique_ptr<testing::InputState> job = JobWithNames(names, row.in_job);
    ASSERT_TRUE(ReadCasesText(*job, std::string(row.record) + "\n", row.training));
    for (int a = 1; a <= 4; ++a) {
      // Attributes count from 1 and the expected flags from 0, hence a - 1.
      EXPECT_EQ(job->problem.attributes[a].has_unknown, row.unknown[a - 1]) << a;
      EXPECT_EQ(job->problem.attributes[a].has_not_applicable, row.not_applicable[a - 1]) << a;
    }
  }
}

TEST(ReadCases, TestCasesAppendToTheCasesHeld) {
  std::unique_ptr<testing::InputState> job = JobWithNames("yes, no.\nid: label.\nn: continuous.\n", false);
  ASSERT_TRUE(ReadCasesText(*job, "a, 1, yes\nbbbb, 2, yes\n", false));
  // Not a training pass, so the case is added as number 2 after the two already there, and the
  // longest label is still `bbbb`.
  ASSERT_TRUE(ReadCasesText(*job, "cc, 3, no\n", false));
  EXPECT_EQ(job->problem.CaseCount, 3);
  EXPECT_EQ(job->problem.MaxLabelLength, 4);
  EXPECT_EQ(job->problem.CaseLabel(2), "cc");
  // training starts afresh
  ASSERT_TRUE(ReadCasesText(*job, "z, 4, no\n", true));
  // Both the cases and the longest label length start again, so nothing of the earlier passes
  // shows in the result.
  EXPECT_EQ(job->problem.CaseCount, 1);
  EXPECT_EQ(job->problem.MaxLabelLength, 1);
  EXPECT_EQ(job->problem.CaseLabel(0), "z");
}

TEST(ReadCases, CounterEveryHundredCases) {
  std::unique_ptr<testing::InputState> job = JobWithNames("yes, no.\nn: continuous.\n");
  RecordingProgress progress;
  job->progress.sink = &progress;
  // 250 cases move the counter at 100 and at 200, and the extra record is dropped for its class.
  // The pair with the empty label and -1 is the call that ends the display.
  ASSERT_TRUE(ReadCasesText(*job, Records(250) + "1, ?\n"));
  EXPECT_EQ(progress.counters,
            (std::vector<std::pair<std::string, int>>{{"Case", 100}, {"Case", 200}, {"", -1}}));
}

TEST(ReadCases, StopRequestEndsAfterTheStoredCase) {
  std::unique_ptr<testing::InputState> job = JobWithNames("yes, no.\nn: continuous.\n");
  RecordingProgress progress;
  // A stop is wanted from the start, yet the first record is dropped without ending the reading.
  // The request takes effect after record 2, the first one stored, and record 3 is not read.
  progress.stop = true;
  job->progress.sink = &progress;
  TextSource file;
  file.OpenText("1, ?\n2, yes\n3, yes\n");
  try {
    // Calls ReadCases itself, because the test needs the JobEnded exception and its reason.
    ReadCases(job->Reading(), file, true, false);
    ADD_FAILURE() << "no stop";
  } catch (const JobEnded& ended) {
    EXPECT_EQ(ended.reason, JobEnded::Reason::Stopped);
  }
  EXPECT_EQ(Ids(job->problem), (std::vector<int>{2}));
  // The stop also has to close the source and end the counter display, as a normal end does.
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(progress.counters.back(), std::make_pair(std::string(), -1));
}

// Everything a case reader leaves of one case, for comparing two readings
// (a label by its text: its slot indexes the texts of the cases held).
std::string CaseText(const Problem& problem, Case c, int k, int before) {
  std::string text = problem.CaseLabel(k, before) + " class " + std::to_string(CaseClass(c)) + ":";
  // Starts below attribute 1 so that the slots in front of the attributes are compared too. Values
  // are compared by their bits, which tells apart what equality would not, such as 0 and -0.
  for (int a = -1; a <= problem.AttributeCount; ++a) {
    text += " " + (a == problem.LabelAttribute ? problem.SlotText(c[a]) : std::to_string(c[a].bits));
  }
  return text;
}

TEST(CaseBlocks, ReadTheCasesAndMessagesOfReadCasesInEveryBlockSize) {
  // Labels (one missing), a bad value and a bad class, unknown classes kept,
  // and enough records for the counter to move twice.
  const std::string names = "yes, no.\nid: label.\nn: continuous.\ncolour: red, green.\n";
  std::string records;
  // 230 records with a changing colour and class. Record 150 has no label, and every seventh has
  // an unknown class, which is kept in this test.
  for (int i = 0; i < 230; ++i) {
    const char* colour = i % 3 == 0 ? "red" : i % 3 == 1 ? "green" : "?";
    const char* cls = i % 7 == 0 ? "?" : i % 2 == 0 ? "yes" : "no";
    records += (i == 150 ? std::string() : "c" + std::to_string(i)) + ", " + std::to_string(i * 0.25) + ", " +
               colour + ", " + cls + "\n";
  }
  // Two faults at the end: a bad number in a record without a label, which has to be reported as
  // case #231, and a bad class in case 232.
  records += ", x, red, yes\nlast, 2, green, maybe\n";

  std::unique_ptr<testing::InputState> whole = JobWithNames(names);
  RecordingProgress whole_progress;
  whole->progress.sink = &whole_progress;
  // Not a training pass, and unknown classes are kept. This single reading gives the cases,
  // messages and counter calls that each block size must repeat.
  ASSERT_TRUE(ReadCasesText(*whole, records, false, true));
  std::vector<std::string> expected;
  for (int i = 0; i < whole->problem.CaseCount; ++i) {
    expected.push_back(CaseText(whole->problem, whole->problem.cases[i], i, 0));
  }
  ASSERT_EQ(expected.size(), 232u);
  ASSERT_NE(whole->report.memory().find("case #231 has bad value of `x'"), std::string::npos)
      << whole->report.memory();

  // Sizes from a single case to more than there are: 231 leaves one case for a second block, 232
  // fits exactly, and 1000 is never filled.
  for (int block : {1, 3, 64, 231, 232, 1000}) {
    SCOPED_TRACE(block);
    std::unique_ptr<testing::InputState> job = JobWithNames(names);
    RecordingProgress progress;
    job->progress.sink = &progress;
    // Set by hand because the source is opened from text here. The messages name this file, and
    // they must equal those of the first reading.
    job->errors.CurrentFileName = "t.data";
    TextSource file;
    file.OpenText(records);
    std::vector<std::string> read;
    {
      // In a scope of its own, so that the object is gone before cases_before is checked below to
      // be back at 0.
      CaseBlocks blocks(job->Reading(), file);
      while (blocks.Next(block)) {
        EXPECT_LE(job->problem.CaseCount, block);
        // The number of cases in the earlier blocks. Case numbers in messages and for cases
        // without a label depend on it, since each block counts from 0 again.
        EXPECT_EQ(blocks.CasesBefore(), static_cast<int>(read.size()));
        for (int k = 0; k < job->problem.CaseCount; ++k) {
          read.push_back(CaseText(job->problem, job->problem.cases[k], k, blocks.CasesBefore()));
        }
      }
      EXPECT_FALSE(file.IsOpen());
      // Asking again after the end must go on giving false.
      EXPECT_FALSE(blocks.Next(block));
    }
    EXPECT_EQ(read, expected);
    EXPECT_EQ(job->report.memory(), whole->report.memory());
    // The counter follows the cases of the whole file: with blocks of one case it still moves at
    // 100 and 200 only.
    EXPECT_EQ(progress.counters, whole_progress.counters);
    EXPECT_EQ(job->errors.cases_before, 0);
  }
}

TEST(CountRecords, RecordsAndRewind) {
  struct Row {
    const char* text;
    int records;
  };
  // A record goes on to the next line after a comma, so the seventh text holds two records in four
  // lines. An escaped comma does not do that, and the record ends with its line, while an escaped
  // line break joins two lines. Comments, blank lines and lines of bare commas are no records, and
  // the last record needs no line break.
  const Row rows[] = {
      {"", 0},
      {"a,b\n", 1},
      {"a,b", 1},
      {"a,b\n\n\n  \t\nc,d\n", 2},
      {"| head\na,b\n| tail", 1},
      {"a,b | note\nc,d|x", 2},
      {"a,\n  b,\n c\nd\n", 2},
      {"a,b\r\nc,d\r\n\r\n", 2},
      {"a,b\r\nc,d", 2},
      {"a,b\\\nc\n", 1},
      {"a\\,\nb\n", 2},
      {"\\", 0},
      {",,,\n", 0},
  };
  for (const Row& row : rows) {
    // Printed with its line breaks and backslashes escaped, so a failing text can be told from the
    // others.
    SCOPED_TRACE(::testing::PrintToString(std::string(row.text)));
    TextSource file;
    file.OpenText(row.text);
    EXPECT_EQ(CountRecords(file), row.records);
    std::string again;
    // Reads the source again from the start: counting must leave it rewound, with nothing skipped
    // or changed. `ch` is an int so that Eof differs from every character.
    for (int ch = file.Get(); ch != TextSource::Eof; ch = file.Get()) again += static_cast<char>(ch);
    EXPECT_EQ(again, row.text);
  }
}

// Runs the training pass and then the hold-out pass over the same records
// with `fraction` and `seed`; returns the ids of each.
std::pair<std::vector<int>, std::vector<int>> SamplePasses(int records, float fraction, int seed) {
  std::unique_ptr<testing::InputState> job = JobWithNames("yes, no.\nid: continuous.\n");
  job->options.SampleFraction = fraction;
  job->options.SampleSeed = seed;
  const std::string data = Records(records);
  EXPECT_TRUE(ReadCasesText(*job, data, true));
  // The training pass also leaves the number of records, which the hold-out pass over the same
  // data works with.
  EXPECT_EQ(job->DataRecordCount, records);
  std::vector<int> training = Ids(job->problem);
  job->problem.FreeCases();
  // Puts the shared generator into another state. The hold-out pass must find the training sample
  // again from the sample seed and not from where the generator stands.
  job->random.ResetRandom(seed + 7);  // construction draws in between
  EXPECT_TRUE(ReadCasesText(*job, data, false));
  EXPECT_EQ(job->problem.cases.size(), static_cast<size_t>(job->problem.CaseCount));
  return {training, Ids(job->problem)};
}

TEST(ReadCases, SampleAndHoldOut) {
  struct Row {
    int records;
    float fraction;
    int training, holdout_min, holdout_max;
  };
  // The sample is the fraction of the records, rounded: 3 at 0.25 is 0.75 and gives 1, 7 at 0.99
  // is 6.93 and gives 7, which leaves nothing to hold out. At 0.6 the rest of 400 is smaller than
  // the sample and is used whole.
  const Row rows[] = {
      {1000, 0.25f, 250, 240, 250},  // hold-out cut down to about the sample's size
      {1000, 0.6f, 600, 400, 400},   // the whole rest
      {1000, 0.5f, 500, 495, 500},  {3, 0.25f, 1, 1, 1}, {7, 0.99f, 7, 0, 0},
  };
  for (const Row& row : rows) {
    for (int seed : {0, 1, 4095}) {
      SCOPED_TRACE(::testing::Message() << row.records << " at " << row.fraction << " seed " << seed);
      auto [training, holdout] = SamplePasses(row.records, row.fraction, seed);
      EXPECT_EQ(static_cast<int>(training.size()), row.training);
      EXPECT_GE(static_cast<int>(holdout.size()), row.holdout_min);
      EXPECT_LE(static_cast<int>(holdout.size()), row.holdout_max);
      // insert says whether the id is new, so an id that was in the training sample, or comes
      // twice in the hold-out, fails the check.
      std::set<int> seen(training.begin(), training.end());
      for (int id : holdout) EXPECT_TRUE(seen.insert(id).second) << "case " << id << " in both parts";
      // in file order
      EXPECT_TRUE(std::is_sorted(training.begin(), training.end()));
      EXPECT_TRUE(std::is_sorted(holdout.begin(), holdout.end()));
    }
  }
}

TEST(ReadCases, SameSeedSameSample) {
  auto first = SamplePasses(400, 0.3f, 17);
  EXPECT_EQ(SamplePasses(400, 0.3f, 17), first);
  // Compares the training samples only; a new seed has to choose other records.
  EXPECT_NE(SamplePasses(400, 0.3f, 18).first, first.first);
}

TEST(ReadCases, HoldOutPassReportsNothing) {
  std::unique_ptr<testing::InputState> job = JobWithNames("yes, no.\nn: continuous.\n");
  job->options.SampleFraction = 0.5f;
  // 26 records with six errors: one bad value and five bad classes.
  const std::string data = Records(20) + "bad, yes\n" + Records(5, ",maybe\n");
  ASSERT_TRUE(ReadCasesText(*job, data, true));
  // every record is read and checked, chosen or not
  EXPECT_EQ(job->errors.ErrorCount, 6);
  // Marks where the text of the second pass would begin, so the search below does not find the
  // messages of the first.
  const size_t training_report = job->report.memory().size();
  job->problem.FreeCases();
  ASSERT_TRUE(ReadCasesText(*job, data, false));
  // The hold-out pass reads the same faulty records again without counting their errors a second
  // time.
  EXPECT_EQ(job->errors.ErrorCount, 6);
  EXPECT_EQ(job->report.memory().find("\n*** line", training_report), std::string::npos);
}

// The shared data sets read without a single message; counts as their
// README gives them.
TEST(ReadCases, SharedDataSets) {
  struct Row {
    const char* stem;
    int data, test;
    bool unknown, not_applicable;
  };
  const Row rows[] = {
      {"iris", 100, 50, false, false},       {"glass", 143, 71, false, false},
      {"pima", 512, 256, false, false},      {"breastcancer", 466, 233, true, false},
      {"housevotes", 290, 145, true, false}, {"soybean", 455, 228, true, true},
      {"zoo", 67, 34, false, false},         {"letter", 13333, 6667, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stem);
    const std::string stem = testing::DatasetFolder(row.stem) + "/" + row.stem;
    std::unique_ptr<testing::InputState> job = NewState();
    // One source is opened in turn for the names, the data and the test file.
    TextSource file;
    ASSERT_TRUE(file.OpenFile(stem + ".names"));
    ASSERT_NO_THROW(ReadNamesFile(job->problem, job->errors, file, job->job_year));
    ASSERT_TRUE(file.OpenFile(stem + ".data"));
    // CountRecords rewinds the source, so ReadCases can go on with it without opening it again.
    EXPECT_EQ(CountRecords(file), row.data);
    ASSERT_NO_THROW(ReadCases(job->Reading(), file, true, false));
    EXPECT_EQ(job->problem.CaseCount, row.data);
    bool unknown = false, not_applicable = false;
    // The flags belong to single attributes, while the table says whether any attribute of the set
    // has an unknown or an N/A. They are collected before the test file is read.
    for (int a = 1; a <= job->problem.AttributeCount; ++a) {
      unknown |= job->problem.attributes[a].has_unknown;
      not_applicable |= job->problem.attributes[a].has_not_applicable;
    }
    EXPECT_EQ(unknown, row.unknown);
    EXPECT_EQ(not_applicable, row.not_applicable);
    // The test cases would otherwise be added to the training cases, and the count below would
    // include both.
    job->problem.FreeCases();
    ASSERT_TRUE(file.OpenFile(stem + ".test"));
    ASSERT_NO_THROW(ReadCases(job->Reading(), file, false, false));
    EXPECT_EQ(job->problem.CaseCount, row.test);
    EXPECT_EQ(job->report.memory(), "");
  }
}

}  // namespace
}  // namespace trevik

namespace trevik {
namespace {

// Numbers of every form read from a file larger than the read buffer (so
// that items also straddle its refills) and from text: each value has the
// bits from_chars gives its text, whichever way the reader took the item.
TEST(ReadCases, NumbersKeepTheirExactValue) {
  // A fixed start, so each run makes the same numbers and a failure can be repeated.
  uint32_t state = 777;
  auto next = [&state](uint32_t n) {
    // The product wraps modulo 2^32, which is defined for unsigned numbers. The shift drops the
    // low bits, which repeat early in a generator of this kind.
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  std::string data;
  std::vector<std::pair<std::string, std::string>> numbers;  // the two items of each record
  auto number = [&] {
    // At most nine digits, cut to a random length of 1 to 12. A length beyond the end simply keeps
    // them all.
    std::string digits = std::to_string(next(1000000000)).substr(0, 1 + next(12));
    if (next(3) == 0) digits.insert(0, std::string(next(4), '0'));
    // Counts the digits behind the point, from -1 to all of them. For 123, -1 gives no point, 0
    // gives `123.`, 1 gives `12.3` and 3 gives `.123`.
    int point = static_cast<int>(next(static_cast<uint32_t>(digits.size()) + 2)) - 1;
    if (point >= 0) digits.insert(digits.size() - point, ".");
    // Exponents go from -15 to 15. With nine digits at most before them the values stay far below
    // the largest float, so no number is refused for its size.
    if (next(4) == 0)
      digits += (next(2) ? "e" : "E") + std::string(next(2) ? "-" : "") + std::to_string(next(16));
    const char* signs[] = {"", "", "-", "+"};
    return signs[next(4)] + digits;
  };
  while (data.size() < 600000) {
    numbers.emplace_back(number(), number());
    // Made from the stored pair, so it does not matter in which order the two number() calls above
    // were evaluated. CR LF and plain line ends are mixed.
    data += numbers.back().first + "," + numbers.back().second + (next(5) == 0 ? ",yes\r\n" : ",no\n");
  }
  auto exact = [](const std::string& text) {
    // from_chars takes no leading plus, so the sign is skipped and applied afterwards. Negating
    // keeps the sign of a zero, as in -0.
    size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
    float x = 0;
    std::from_chars(text.data() + start, text.data() + text.size(), x);
    return text[0] == '-' ? -x : x;
  };
  const std::string folder = testing::MakeTempFolder("numbers");
  testing::WriteFile(folder, "t.data", data);
  for (bool from_file : {true, false}) {
    SCOPED_TRACE(from_file ? "file" : "text");
    std::unique_ptr<testing::InputState> job = JobWithNames("yes, no.\nx: continuous.\ny: continuous.\n");
    if (from_file) {
      TextSource file;
      ASSERT_TRUE(file.OpenFile(folder + "/t.data"));
      ASSERT_NO_THROW(ReadCases(job->Reading(), file, true, false));
    } else {
      ASSERT_TRUE(ReadCasesText(*job, data));
    }
    EXPECT_EQ(job->report.memory(), "");
    ASSERT_EQ(job->problem.CaseCount, static_cast<int>(numbers.size()));
    for (size_t i = 0; i < numbers.size(); ++i) {
      Case c = job->problem.cases[i];
      // Compares bits, so the last digit of the rounding and the sign of a zero must both be
      // right.
      ASSERT_EQ(c[1].bits, ContinuousAttValue(exact(numbers[i].first)).bits) << numbers[i].first;
      ASSERT_EQ(c[2].bits, ContinuousAttValue(exact(numbers[i].second)).bits) << numbers[i].second;
    }
  }
}

// The quick path for short decimals must round exactly as from_chars does.
TEST(ParseContinuousItem, ShortDecimalsRoundAsFromChars) {
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int i = 0; i < 200000; ++i) {
    // Below 10000000, so the digits without the point always fit in the 24 bits of a float's
    // mantissa.
    std::string text = std::to_string(next() % 10000000);
    int point = static_cast<int>(next() % 12);
    // Up to 11 digits behind the point; 0 leaves a whole number. Zeros are put in front until one
    // digit stands before the point: 42 with 4 becomes 00042 and then 0.0042.
    if (point > 0) {
      while (static_cast<int>(text.size()) <= point) text.insert(0, "0");
      text.insert(text.size() - point, ".");
    }
    float expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    std::optional<float> got = ParseContinuousItem(text);
    ASSERT_TRUE(got.has_value()) << text;
    // Exact equality is meant here: being off by one float is already a failure.
    ASSERT_EQ(*got, expected) << text;
  }
}

}  // namespace
}  // namespace trevik
