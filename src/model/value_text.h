// Dates, times and timestamps (parsing and text), the text of any continuous
// value, rounding halves away from zero, and numbers read from text the way
// C's scanf and strtod read them in the "C" locale.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/problem.h"

namespace trevik {

// Value returned by ParseTimestamp for a text that is not a timestamp.
inline constexpr long long InvalidTimestamp = 1LL << 30;

// Decimal value of the first n characters of `text`; -1 when the text is
// shorter than n or one of them is not a decimal digit.
int ReadDigits(std::string_view text, int n);
// Day number of a date text (YYYY-MM-DD or YYYY/MM/DD); day 1 is 0000/03/01.
// 0 when invalid.
int ParseDate(const std::string& text);
// Seconds after midnight of HH:MM:SS; -1 when invalid.
int ParseTime(const std::string& text);
// Minutes after the start of day `timestamp_base` of "date time" (white
// space between them); InvalidTimestamp when invalid.
long long ParseTimestamp(const std::string& text, int timestamp_base);
// The timestamp base day for `year`: 1 June of year - 15.
int TimestampBaseForYear(int year);
// "Y/MM/DD" of a day number, "?" for a day number below 1.
std::string FormatDate(int day);
// "HH:MM:SS" of seconds after midnight.
std::string FormatTime(int seconds);
// Text of a continuous value of attribute `att` (7 significant digits, or
// the date, time or timestamp form).
std::string FormatValue(float x, const Problem& problem, int att);
// Nearest integer, halves away from zero.
double RoundHalfAway(double x);
// x truncated toward zero; INT_MIN when x is NaN or outside the int range
// (what the processor gives for such a conversion, but defined here).
int TruncateToInt(double x);

// scanf's "%d", "%lf" and "%f" from text[pos...]: white space is skipped,
// then the longest text that is or begins a number is taken; `pos` moves
// past it. False when that text is not a whole number (scanf's matching
// failure) or nothing is left; `value` is then untouched. Integers beyond
// the int range saturate; reals beyond the range become +-infinity.
bool ScanInt(std::string_view text, size_t& pos, int& value);
bool ScanReal(std::string_view text, size_t& pos, double& value);
bool ScanReal(std::string_view text, size_t& pos, float& value);
// strtod: the number that `text` begins with (after white space), or
// nothing when it does not begin with one.
std::optional<double> LeadingReal(std::string_view text);

}  // namespace trevik
