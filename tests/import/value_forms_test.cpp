// The kinds of imported values, checked against the engine's own readers:
// what the import takes for a number, a date, a time or a timestamp is
// what the case reader will read.
#include "import/value_forms.h"

#include <gtest/gtest.h>

#include "input/case_reader.h"
#include "model/value_text.h"

namespace trevik {
namespace {

// No results are listed: the two functions are compared with each other, so a text that both
// refuse passes too. 3.5e38 is beyond the largest float, about 3.4028e38, and must be refused by
// both, while 1e-50 only underflows.
TEST(IsNumber, AgreesWithTheCaseReader) {
  const char* texts[] = {
      "1",     "-2.5",    "+3",         ".5",
      "5.",    "1e3",     "1E-3",       "1e",
      "e3",    "1.2.3",   "0x10",       "inf",
      "nan",   "1,5",     "3.4e38",     "3.5e38",
      "1e-50", "-",       "12",         "1e+",
      "++1",   "1.5e+07", "2020-01-01", "12345678901234567890123456789012345678901234567890"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(IsNumber(text, false), ParseContinuousItem(text).has_value());
  }
}

TEST(IsNumber, DecimalCommaNumbersReadAsTheirValue) {
  struct Row {
    const char* text;
    bool number;
    float value;
  };
  // With a decimal comma the point is no longer taken, neither as decimal point (3.14) nor to
  // group thousands (1.234,5), and a second comma is refused as well.
  const Row rows[] = {{"3,14", true, 3.14f}, {"-0,5", true, -0.5f}, {"12", true, 12},
                      {"3.14", false, 0},    {"1,2,3", false, 0},   {"1.234,5", false, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    ASSERT_EQ(IsNumber(row.text, true), row.number);
    if (!row.number) continue;
    std::string written;
    // Writes the number in the form for the case reader, which refuses a comma, so 3,14 has to be
    // converted before ParseContinuousItem can give 3.14.
    AppendNumber(written, row.text, true);
    ASSERT_TRUE(ParseContinuousItem(written).has_value()) << written;
    EXPECT_EQ(*ParseContinuousItem(written), row.value);
  }
}

TEST(ValueForms, DatesTimesAndTimestampsInTheReadersForms) {
  const int base = TimestampBaseForYear(2002);
  struct Row {
    const char* text;
    const char* date;       // as IsDate passes it, or null
    const char* time;       // TimeForm, or null
    const char* timestamp;  // TimestampForm, or null
  };
  // Both separators of a date must be the same, and the one used is kept in the result. Times may
  // have a one-digit hour and no seconds, but 12:00:5 is refused. In a timestamp the T or the
  // blanks become one blank, and a fraction is cut rather than rounded: 29.999 gives 29. A
  // fraction needs seconds before it, so 12:00.5 does not fit.
  const Row rows[] = {
      {"2002-04-03", "2002-04-03", nullptr, nullptr},
      {"2002/04/03", "2002/04/03", nullptr, nullptr},
      {"2002-04/03", nullptr, nullptr, nullptr},
      {"2002-4-3", nullptr, nullptr, nullptr},
      {"2003-02-29", nullptr, nullptr, nullptr},
      {"7:05", nullptr, "07:05:00", nullptr},
      {"07:05:09", nullptr, "07:05:09", nullptr},
      {"23:59:59", nullptr, "23:59:59", nullptr},
      {"24:00", nullptr, nullptr, nullptr},
      {"12:60", nullptr, nullptr, nullptr},
      {"12:00:5", nullptr, nullptr, nullptr},
      {"123:00", nullptr, nullptr, nullptr},
      {"2002-04-03 12:00", nullptr, nullptr, "2002-04-03 12:00:00"},
      {"2002-04-03T12:00:30", nullptr, nullptr, "2002-04-03 12:00:30"},
      {"2002-04-03T12:00:29.999Z", nullptr, nullptr, "2002-04-03 12:00:29"},
      {"2002/04/03  7:05", nullptr, nullptr, "2002/04/03 07:05:00"},
      {"2002-04-03T", nullptr, nullptr, nullptr},
      {"2002-02-30 10:00", nullptr, nullptr, nullptr},
      {"2002-04-03 12:00.5", nullptr, nullptr, nullptr},
      {"9999-04-03 12:00", nullptr, nullptr, nullptr},  // beyond the minutes the reader takes
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(IsDate(row.text), row.date != nullptr);
    // Exactly the eight characters of hh:mm:ss with no terminating zero, which is why each string
    // made from it is given the length.
    char time[8];
    ASSERT_EQ(TimeForm(row.text, time), row.time != nullptr);
    if (row.time) {
      EXPECT_EQ(std::string(time, 8), row.time);
      // The written form must also be accepted by the reader's own parser, not just look right.
      EXPECT_GE(ParseTime(std::string(time, 8)), 0);
    }
    // Ten characters for the date, one blank and eight for the time; like `time` it has no
    // terminating zero.
    char stamp[19];
    ASSERT_EQ(TimestampForm(row.text, base, stamp), row.timestamp != nullptr);
    if (row.timestamp) {
      EXPECT_EQ(std::string(stamp, 19), row.timestamp);
      EXPECT_LT(ParseTimestamp(std::string(stamp, 19), base), 1000000000);
    }
  }
}

TEST(ClassifyValue, UnknownNotApplicableAndCanonicalText) {
  ValueRules rules;
  ValueRules own;
  // Replaces the default list instead of adding to it: `-` becomes missing and NA an ordinary
  // value. The `?` is missing under these rules too, though they do not list it.
  own.missing = {"-"};
  struct Row {
    const char* raw;
    const ValueRules* rules;
    ValueKind kind;
    const char* text;
  };
  // Trailing blanks and line breaks go before the text is compared, so `NA ` with a line break is
  // still missing. Leading blanks stay, and a tab or a CR LF inside the text becomes one blank.
  const Row rows[] = {
      {"", &rules, ValueKind::Missing, ""},          {"?", &own, ValueKind::Missing, "?"},
      {"NA", &rules, ValueKind::Missing, "NA"},      {"NA", &own, ValueKind::Present, "NA"},
      {"-", &own, ValueKind::Missing, "-"},          {"null", &rules, ValueKind::Missing, "null"},
      {"N/A", &rules, ValueKind::NotApplicable, ""}, {"a\tb", &rules, ValueKind::Present, "a b"},
      {"a\r\nb", &rules, ValueKind::Present, "a b"}, {" x  ", &rules, ValueKind::Present, " x"},
      {"NA \n", &rules, ValueKind::Missing, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.raw);
    std::string scratch;
    std::string_view text;
    bool cut;
    EXPECT_EQ(ClassifyValue(row.raw, *row.rules, scratch, text, cut), row.kind);
    // The text is compared for present values only; for the other kinds the test relies on the
    // kind alone.
    if (row.kind == ValueKind::Present) {
      EXPECT_EQ(text, row.text);
    }
  }
}

TEST(CanonicalText, CutsLongTextsAtACharacterBoundary) {
  std::string scratch;
  bool cut;
  std::string two_byte;
  for (int i = 0; i < 600; ++i) two_byte += "\xc3\xa9";  // 1200 bytes of é
  // The result is a view, so it is checked before `scratch` is passed on to the next call.
  std::string_view text = CanonicalText(two_byte, scratch, cut);
  EXPECT_TRUE(cut);
  EXPECT_LE(text.size(), LongestItemText);
  // Each character is two bytes long, so an odd length would mean that the cut went through the
  // middle of one.
  EXPECT_EQ(text.size() % 2, 0u);
  // A text of exactly the limit is the longest that must come back whole, with `cut` set back to
  // false after the first call.
  std::string exact(LongestItemText, 'x');
  EXPECT_EQ(CanonicalText(exact, scratch, cut), exact);
  EXPECT_FALSE(cut);
}

}  // namespace
}  // namespace trevik
