// Dates, times and timestamps (parsing and text), the text of any continuous
// value, and rounding halves away from zero.
#pragma once

#include <string>

#include "model/problem.h"

namespace trevik {

// Day number of a date text (YYYY-MM-DD or YYYY/MM/DD); 0 when invalid.
int ParseDate(const std::string& text);
// Seconds after midnight of HH:MM:SS; -1 when invalid.
int ParseTime(const std::string& text);
// Minutes after the timestamp base; 2^30 when invalid.
long long ParseTimestamp(const std::string& text, int timestamp_base);
// The timestamp base day for `year`.
int TimestampBaseForYear(int year);
std::string FormatDate(int day);
std::string FormatTime(int seconds);
// Text of a continuous value of attribute `att` (7 significant digits, or
// the date, time or timestamp form).
std::string FormatValue(float x, const Problem& problem, int att);
double RoundHalfAway(double x);

}  // namespace trevik
