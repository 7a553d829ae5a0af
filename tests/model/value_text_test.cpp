/*
 * Pins down the conversions between text and numbers: dates as day numbers, times as seconds,
 * timestamps as minutes from a base day, and plain integers and reals scanned from a position.
 * Most tests run a table of texts against expected results, with the row's text in the trace so
 * that a failure names its row. Dates are the ground for the rest, since timestamp bases,
 * timestamp minutes and formatted values are checked against day numbers from ParseDate. Each kind
 * has its own failure result, chosen by the range of its valid values: 0 for a date, -1 for a
 * time, InvalidTimestamp for a timestamp.
 */
#include "model/value_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

namespace trevik {
namespace {

// Months count from 1. A year divisible by 100 is a leap year only if 400 divides it too, so
// February has 28 days in 1900 and 29 in 2000.
int DaysInMonth(int year, int month) {
  static const int DayNames[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return month == 2 && leap ? 29 : DayNames[month - 1];
}

// The year is padded to four digits because ParseDate takes no shorter one: year 0 has to be
// written 0000.
std::string DateText(int year, int month, int day, char separator) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d%c%02d%c%02d", year, separator, month, separator, day);
  return text;
}

// Walks the calendar day by day, so the expected day numbers do not come
// from the day-number formula.
TEST(Dates, EveryDayFromYearZeroToYear9999ParsesAndFormatsBack) {
  // Day 1 is 0000/03/01, so the walk starts there. The earlier days of year 0 have no positive
  // number and are refused as invalid.
  int expected = 1;
  int year = 0, month = 3, day = 1;
  std::string failure;
  while (year <= 9999 && failure.empty()) {
    std::string dashed = DateText(year, month, day, '-');
    std::string slashed = dashed;
    slashed[4] = slashed[7] = '/';
    char back[64];
    // FormatDate does not pad the year, so day 1 comes back as 0/03/01 and the expected text
    // differs from the one parsed.
    std::snprintf(back, sizeof back, "%d/%02d/%02d", year, month, day);
    // The first mismatch is kept as text and ends the loop. An expectation on each of more than
    // three million days could flood the output with failures.
    if (ParseDate(dashed) != expected || ParseDate(slashed) != expected || FormatDate(expected) != back) {
      failure = dashed + " as day " + std::to_string(expected) + " -> " + std::to_string(ParseDate(dashed)) +
                ", formatted " + FormatDate(expected);
    }
    ++expected;
    if (++day > DaysInMonth(year, month)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  EXPECT_EQ(failure, "");
  EXPECT_EQ(year, 10000);  // the loop reached 9999/12/31
}

// Covers mixed separators, days past the end of a month, missing or extra digits, stray blanks and
// a letter O among the digits. The last row holds dates before day 1.
TEST(Dates, InvalidTextsGiveZero) {
  const char* texts[] = {
      "2002-04/03", "2002/04-03",  "2002.04.03",  "1900-02-29",  "2003-02-29", "2002-04-31", "2002-06-31",
      "2002-09-31", "2002-11-31",  "2002-13-01",  "2002-00-10",  "2002-01-00", "2002-01-32", "2002-4-03",
      "2002-04-3",  "02002-04-03", " 2002-04-03", "2002-04-03 ", "20O2-04-03", "+002-04-03", "2002-0a-03",
      "",           "0000-01-01",  "0000-02-28",  "0000-02-29",  "0000-01-31",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseDate(text), 0);
  }
}

TEST(Dates, LeapDaysAndSeparators) {
  EXPECT_NE(ParseDate("2000-02-29"), 0);
  EXPECT_NE(ParseDate("2004-02-29"), 0);
  EXPECT_EQ(ParseDate("2002-04-03"), ParseDate("2002/04/03"));
  // 2004 has a February 29 between these two dates, so they lie 2 days apart and not 1.
  EXPECT_EQ(ParseDate("2004-03-01") - ParseDate("2004-02-28"), 2);
  EXPECT_EQ(ParseDate("0000-03-01"), 1);
}

TEST(Dates, NonPositiveDayNumbersFormatAsQuestionMark) {
  for (int day : {0, -1, -365, INT_MIN}) {
    SCOPED_TRACE(day);
    EXPECT_EQ(FormatDate(day), "?");
  }
}

// Day numbers far past year 9999 still format; the text's year, month and
// day give the day number back through the calendar rule in 64 bits.
TEST(Dates, LargeDayNumbersFormatWithoutOverflow) {
  for (int day : {3652060, 100000000, 2000000000, INT_MAX - 1, INT_MAX}) {
    SCOPED_TRACE(day);
    long long y = 0, m = 0, d = 0;
    ASSERT_EQ(std::sscanf(FormatDate(day).c_str(), "%lld/%lld/%lld", &y, &m, &d), 3);
    ASSERT_TRUE(m >= 1 && m <= 12 && d >= 1 && d <= 31);
    // The rule counts months from March, so that the leap day falls at the end of a year: March is
    // month 1, and January and February are months 11 and 12 of the year before. For 0000/03/01
    // this gives y = 0, m = 1, d = 1 and 367 / 12 + 1 - 30 = 1.
    if (m <= 2) {
      y -= 1;
      m += 10;
    } else {
      m -= 2;
    }
    EXPECT_EQ(365 * y + y / 4 - y / 100 + y / 400 + 367 * m / 12 + d - 30, day);
  }
}

// Failure is -1 because 0 is a valid time, midnight. 12:34:56 is 12 * 3600 + 34 * 60 + 56 = 45296,
// and two digits are required in every field.
TEST(Times, ParseAndFormat) {
  struct Row {
    const char* text;
    int seconds;
  };
  const Row rows[] = {
      {"00:00:00", 0},  {"23:59:59", 86399}, {"12:34:56", 45296}, {"24:00:00", -1},
      {"7:05:00", -1},  {"07:5:00", -1},     {"12:60:00", -1},    {"12:00:60", -1},
      {"12-00-00", -1}, {"12:00:0a", -1},    {"12:00:00 ", -1},   {"", -1},
      {"-1:00:00", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ParseTime(row.text), row.seconds);
    if (row.seconds >= 0) {
      EXPECT_EQ(FormatTime(row.seconds), row.text);
    }
  }
  EXPECT_EQ(FormatTime(100 * 3600 + 61), "100:01:01");  // hours past 99 take more digits
}

TEST(Timestamps, BaseIsFirstOfJuneFifteenYearsBefore) {
  // The outer years put the base at the ends of what a four-digit date can hold: 15 gives year 0
  // and 10014 gives year 9999.
  for (int year : {15, 1990, 2002, 2026, 6000, 10014}) {
    SCOPED_TRACE(year);
    EXPECT_EQ(TimestampBaseForYear(year), ParseDate(DateText(year - 15, 6, 1, '-')));
  }
}

// The result is the days since the base times 1440, plus the time of day rounded to a minute.
// Rounding may carry into the next day: 23:59:59 on the base day gives 1440, the same as the
// midnight after it. Times before the base are negative.
TEST(Timestamps, MinutesAfterTheBase) {
  const int base = TimestampBaseForYear(2002);
  struct Row {
    const char* text;
    long long minutes;
  };
  const Row rows[] = {
      {"1987-06-01 00:00:00", 0},         {"1987-06-01 00:00:29", 0},
      {"1987-06-01 00:00:30", 1},  // half a minute goes up
      {"1987-06-01 23:59:59", 1440},      {"1987-05-31 23:59:00", -1},
      {"1987-06-02 00:01:00", 1441},      {"1987/06/02\t00:01:00", 1441},
      {"1987-06-02   \t 00:01:00", 1441}, {"1987-06-02\r\n00:01:00", 1441},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ParseTimestamp(row.text, base), row.minutes);
  }
  EXPECT_EQ(ParseTimestamp("2002-04-03 12:00:30", base) - ParseTimestamp("2002-04-03 12:00:29", base), 1);
  // Far from the base the minutes exceed 32 bits.
  long long far = ParseTimestamp("9999-12-31 23:59:00", base);
  // 23:59 is minute 23 * 60 + 59 = 1439 of its day. The day difference is widened before the
  // multiplication, as the product does not fit an int.
  EXPECT_EQ(far, (static_cast<long long>(ParseDate("9999-12-31")) - base) * 1440 + 1439);
  EXPECT_GT(far, static_cast<long long>(INT_MAX));
}

// Zero and negative minutes are valid results, so failure needs a value of its own. A fault in
// either half, or a separator other than white space such as T, refuses the whole text.
TEST(Timestamps, InvalidTexts) {
  const char* texts[] = {
      "2002-04-03T12:00:00", "2002-04-03 12:00",     "2002-04-03",          "2002-02-30 12:00:00",
      "2002-04-03 24:00:00", "2002-04-03 12:00:00 ", "2002-04/03 12:00:00", "",
      "0000-01-01 00:00:00", "2002-04-03 1:00:00",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseTimestamp(text, TimestampBaseForYear(2002)), InvalidTimestamp);
  }
}

TEST(FormatValue, ByAttributeKind) {
  Problem problem;
  problem.AttributeCount = 5;
  // Attributes are numbered from 1, so five of them need six entries. Number 1 keeps its default
  // status and formats as a plain number.
  problem.attributes.resize(6);
  problem.attributes[2].status = StatusDate;
  problem.attributes[3].status = StatusTime;
  problem.attributes[4].status = StatusTimestamp;
  // Status is a set of bits: the extra flag must not stop the value from being shown as a date.
  problem.attributes[5].status = StatusDate | StatusExcluded;
  problem.TimestampBase = TimestampBaseForYear(2002);
  const float date = static_cast<float>(ParseDate("2002-04-03"));
  // The minute count here is 7805555, small enough for a float to hold exactly. The seconds are
  // gone by then: 12:34:56 was rounded up, so the text expected below is 12:35:00.
  const float stamp = static_cast<float>(ParseTimestamp("2002-04-03 12:34:56", problem.TimestampBase));
  struct Row {
    float x;
    int att;
    const char* text;
  };
  const Row rows[] = {
      {1234567.8f, 1, "1234568"},
      {0.000012345678f, 1, "1.234568e-05"},
      {0.25f, 1, "0.25"},
      {-100, 1, "-100"},
      {0.25f, 0, "0.25"},  // no attribute: a plain number
      {0.25f, 9, "0.25"},
      {date + 0.7f, 2, "2002/04/03"},
      {date, 5, "2002/04/03"},
      {0, 2, "?"},
      {1e30f, 2, "?"},
      {std::numeric_limits<float>::quiet_NaN(), 2, "?"},
      {3661.9f, 3, "01:01:01"},
      {stamp, 4, "2002/04/03 12:35:00"},
      {0, 4, "1987/06/01 00:00:00"},
      {-1, 4, "1987/05/31 23:59:00"},
      {-1e12f, 4, "?"},  // before day 1
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + " of attribute " + std::to_string(row.att));
    EXPECT_EQ(FormatValue(row.x, problem, row.att), row.text);
  }
}

// The last two rows lie outside the range of a 32-bit int, so rounding by way of an int would fail
// them.
TEST(RoundHalfAway, HalvesGoAwayFromZero) {
  struct Row {
    double x, rounded;
  };
  const Row rows[] = {
      {2.5, 3},
      {-2.5, -3},
      {2.4999, 2},
      {-2.4999, -2},
      {0.5, 1},
      {-0.5, -1},
      {0, 0},
      {7, 7},
      {-7, -7},
      {1e12 + 0.5, 1e12 + 1},
      {-3e9 - 0.5, -3e9 - 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    EXPECT_EQ(RoundHalfAway(row.x), row.rounded);
  }
}

TEST(TruncateToInt, OutOfRangeIsIntMin) {
  EXPECT_EQ(TruncateToInt(-2.9), -2);
  // The fraction is cut before the range matters, so this still fits, while the next whole number
  // does not.
  EXPECT_EQ(TruncateToInt(2147483647.5), INT_MAX);
  EXPECT_EQ(TruncateToInt(2147483648.0), INT_MIN);
  EXPECT_EQ(TruncateToInt(-2147483649.0), INT_MIN);
  EXPECT_EQ(TruncateToInt(std::nan("")), INT_MIN);
}

TEST(ScanInt, LikeScanfD) {
  struct Row {
    const char* text;
    bool ok;
    int value;
    size_t end;
  };
  const Row rows[] = {
      {"42", true, 42, 2},
      {" \t\n42x", true, 42, 5},
      {"+7", true, 7, 2},
      {"-12 3", true, -12, 3},
      {"007", true, 7, 3},
      {"-", false, 0, 1},
      {"- 5", false, 0, 1},
      {"x", false, 0, 0},
      {"", false, 0, 0},
      {"   ", false, 0, 3},
      {"1.5", true, 1, 1},
      {"99999999999", true, INT_MAX, 11},
      {"-99999999999", true, INT_MIN, 12},
  };
  // A failed scan leaves the value alone, shown by the -999 that survives, but the position still
  // moves past what was read: "- 5" stops at 1, after the sign. Overflow is no failure: the digits
  // are all consumed and the value is held at the nearest limit.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    size_t pos = 0;
    int value = -999;
    EXPECT_EQ(ScanInt(row.text, pos, value), row.ok);
    EXPECT_EQ(value, row.ok ? row.value : -999);
    EXPECT_EQ(pos, row.end);
  }
}

// As with scanf, a number once begun must be completed: "1e" fails with the position at 2 instead
// of falling back to 1, and "infin" fails at 5. Hex works with a binary exponent, so 0x1.8p1 is
// 1.5 * 2 = 3. Values too large for a float become infinity, and too small ones 0.
TEST(ScanReal, LikeScanfF) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* text;
    bool ok;
    float value;
    size_t end;
  };
  const Row rows[] = {
      {"0.25", true, 0.25f, 4}, {" 2 ", true, 2, 2},    {"1e3", true, 1000, 3},   {"1E-2x", true, 0.01f, 4},
      {".5", true, 0.5f, 2},    {"5.", true, 5, 2},     {"-3.5", true, -3.5f, 4}, {"+3", true, 3, 2},
      {"1e", false, 0, 2},      {"1e+", false, 0, 3},   {".", false, 0, 1},       {"-", false, 0, 1},
      {"x", false, 0, 0},       {"", false, 0, 0},      {"-inf", true, -inf, 4},  {"INFINITY", true, inf, 8},
      {"infx", true, inf, 3},   {"infin", false, 0, 5}, {"0x10", true, 16, 4},    {"0x1.8p1", true, 3, 7},
      {"0x", false, 0, 2},      {"0xg", false, 0, 2},   {"1e39", true, inf, 4},   {"-1e99999", true, -inf, 8},
      {"1e-999", true, 0, 6},   {"0.1", true, 0.1f, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    size_t pos = 0;
    float value = -999;
    EXPECT_EQ(ScanReal(row.text, pos, value), row.ok);
    EXPECT_EQ(value, row.ok ? row.value : -999);
    EXPECT_EQ(pos, row.end);
  }
  // Kept out of the table because NaN compares unequal to itself. The text in parentheses belongs
  // to the number, so one left unclosed fails below.
  const char* nans[] = {"nan", "NaN(abc_1)", "-nan"};
  for (const char* text : nans) {
    SCOPED_TRACE(text);
    size_t pos = 0;
    float value = 0;
    EXPECT_TRUE(ScanReal(text, pos, value));
    EXPECT_TRUE(std::isnan(value));
  }
  size_t pos = 0;
  float value = 0;
  EXPECT_FALSE(ScanReal("nan(abc", pos, value));
  // A double keeps what a float cannot hold.
  double wide = 0;
  pos = 0;
  EXPECT_TRUE(ScanReal("1e39", pos, wide));
  EXPECT_EQ(wide, 1e39);
}

// In contrast to ScanReal, this falls back to the longest prefix that is a number: "1e" gives 1,
// "2.5e+" gives 2.5 and "0xg" gives the 0 before the x. No number at all gives an empty optional,
// not 0.
TEST(LeadingReal, LikeStrtod) {
  struct Row {
    const char* text;
    bool found;
    double value;
  };
  const Row rows[] = {
      {"5", true, 5},     {"5x", true, 5},  {"1e", true, 1},  {"2.5e+", true, 2.5}, {"0xg", true, 0},
      {"0x1A", true, 26}, {"-1", true, -1}, {" 3", true, 3},  {"x", false, 0},      {".e1", false, 0},
      {"", false, 0},     {"-", false, 0},  {"in", false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    std::optional<double> value = LeadingReal(row.text);
    // Stops the test on a mismatch, so the dereference below is never made on an empty optional.
    ASSERT_EQ(value.has_value(), row.found);
    if (row.found) {
      EXPECT_EQ(*value, row.value);
    }
  }
  EXPECT_TRUE(std::isinf(*LeadingReal("infinity")));
}

}  // namespace
}  // namespace trevik
