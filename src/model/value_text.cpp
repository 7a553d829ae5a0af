/*
 * Converts between text and the numbers that stand for dates, times, timestamps and plain reals.
 * Dates go through a calendar whose year starts on 1 March, so that the leap day falls at the end
 * of a year and month lengths follow one integer formula. Reals are first scanned into a
 * RealToken, which records both how far scanf would read and how far a valid number reaches; the
 * scanf-like and strtod-like readers then judge the same token differently, and TokenValue
 * converts it.
 */
#include "model/value_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

namespace trevik {
namespace {

// Year y counted from 1 March: the days before it since 0000/03/01, minus 1.
long long DaysBeforeYear(long long y) { return 365 * y + y / 4 - y / 100 + y / 400; }

// Takes the ordinary calendar year, not the one counted from March: 2000 is a leap year, 1900 is
// not.
bool IsLeapYear(long long y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// Narrower than IsCSpace: vertical tab and form feed do not separate a date from its time.
bool IsTimestampSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// isspace in the "C" locale.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// How many characters of `word` (lower case) text[p...] matches, ignoring case.
size_t MatchWord(std::string_view text, size_t p, std::string_view word) {
  size_t k = 0;
  while (k < word.size() && p + k < text.size() && Lower(text[p + k]) == word[k]) ++k;
  return k;
}

// Selects how TokenValue converts the token; the two word forms have no digits to convert.
enum class NumberKind { Decimal, Hex, Infinity, NaN };

// One real number as scanf and strtod see it.
struct RealToken {
  // For "1e+" consumed is 3 but valid_end is 1: scanf has read into an exponent that never comes
  // and fails, while strtod falls back to the 1.
  size_t consumed = 0;   // end of the longest text that is or begins a number
  size_t valid_end = 0;  // end of the longest prefix that is a number; 0 = none
  size_t body = 0;       // after the sign
  size_t exponent = 0;   // start of the exponent letter, or valid_end when none
  bool negative = false;
  NumberKind kind = NumberKind::Decimal;
};

// Mantissa digits (hexadecimal or decimal) with an optional point; returns the
// end and whether any digit was seen.
size_t ScanMantissa(std::string_view text, size_t p, bool hex, bool& any_digit) {
  auto digit = [&](char c) { return hex ? IsHexDigit(c) : IsDigit(c); };
  any_digit = false;
  while (p < text.size() && digit(text[p])) ++p, any_digit = true;
  if (p < text.size() && text[p] == '.') {
    ++p;
    while (p < text.size() && digit(text[p])) ++p, any_digit = true;
  }
  return p;
}

// Exponent after a valid mantissa that ends at t.valid_end.
void ScanExponent(std::string_view text, RealToken& t, char letter) {
  size_t p = t.valid_end;
  t.exponent = p;
  // With no exponent letter, consumed and valid_end both stay at the end of the mantissa, so the
  // number is whole.
  if (p >= text.size() || Lower(text[p]) != letter) return;
  ++p;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
  size_t digits = p;
  while (p < text.size() && IsDigit(text[p])) ++p;
  t.consumed = p;
  // Only digits make the exponent part of the number; a bare letter or sign counts as consumed but
  // leaves valid_end behind it.
  if (p > digits) t.valid_end = p;
}

// Positions in the token are offsets into the whole text, not relative to pos. A valid_end of 0
// can mean "none" because a number has at least one character and so ends at 1 or later.
RealToken ScanRealToken(std::string_view text, size_t pos) {
  RealToken t;
  size_t p = pos;
  while (p < text.size() && IsCSpace(text[p])) ++p;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) t.negative = text[p++] == '-';
  t.body = p;
  t.consumed = p;
  if (p + 1 < text.size() && text[p] == '0' && Lower(text[p + 1]) == 'x') {
    t.kind = NumberKind::Hex;
    t.valid_end = p + 1;  // strtod takes the "0" alone
    bool any_digit = false;
    size_t end = ScanMantissa(text, p + 2, true, any_digit);
    t.consumed = end;
    if (!any_digit) {
      // "0x" without digits: strtod reads the 0, scanf fails on the x.
      t.kind = NumberKind::Decimal;
      t.exponent = t.valid_end;
      return t;
    }
    t.valid_end = end;
    ScanExponent(text, t, 'p');
    return t;
  }
  if (size_t k = MatchWord(text, p, "inf"); k > 0) {
    t.kind = NumberKind::Infinity;
    t.consumed = p + k;
    // A partial word such as "in" is consumed but is no number, so valid_end stays 0.
    if (k < 3) return t;
    t.valid_end = p + 3;
    size_t more = MatchWord(text, p + 3, "inity");
    t.consumed = p + 3 + more;
    // "infin" leaves valid_end after "inf" but consumed at 5, so ScanReal fails on it while
    // LeadingReal still returns infinity.
    if (more == 5) t.valid_end = t.consumed;
    return t;
  }
  if (size_t k = MatchWord(text, p, "nan"); k > 0) {
    t.kind = NumberKind::NaN;
    t.consumed = p + k;
    if (k < 3) return t;
    t.valid_end = p + 3;
    if (p + 3 < text.size() && text[p + 3] == '(') {
      size_t q = p + 4;
      while (q < text.size() &&
             (IsDigit(text[q]) || (Lower(text[q]) >= 'a' && Lower(text[q]) <= 'z') || text[q] == '_'))
        ++q;
      t.consumed = q;
      // Without the closing parenthesis the number ends after "nan", though the characters behind
      // it were consumed.
      if (q < text.size() && text[q] == ')') t.valid_end = t.consumed = q + 1;
    }
    return t;
  }
  bool any_digit = false;
  size_t end = ScanMantissa(text, p, false, any_digit);
  t.consumed = end;
  if (!any_digit) return t;
  t.valid_end = end;
  ScanExponent(text, t, 'e');
  return t;
}

// Whether an out-of-range number is too large (not too small): the position
// of its leading digit plus its exponent.
bool IsTooLarge(std::string_view text, const RealToken& t) {
  // Only the sign of the estimate matters: the caller asks about numbers already known to be out
  // of range, which lie far from magnitude 0. For "1e400" the estimate is 0 + 400, too large; for
  // "0.001e-400" it is -3 - 400, too small.
  bool hex = t.kind == NumberKind::Hex;
  size_t p = hex ? t.body + 2 : t.body;
  bool found = false, after_point = false;
  long long integer_digits = 0, fraction_zeros = 0;
  for (; p < t.exponent; ++p) {
    char c = text[p];
    if (c == '.') {
      after_point = true;
      continue;
    }
    if (!found && c == '0') {
      if (after_point) ++fraction_zeros;
      continue;
    }
    found = true;
    if (after_point) break;
    ++integer_digits;
  }
  long long magnitude = integer_digits > 0 ? integer_digits - 1 : -(fraction_zeros + 1);
  // A hexadecimal digit is worth four binary places, and the exponent after p counts powers of
  // two.
  if (hex) magnitude *= 4;
  long long exponent = 0;
  p = t.exponent + 1;
  bool exponent_negative = false;
  if (p < t.valid_end && (text[p] == '+' || text[p] == '-')) exponent_negative = text[p++] == '-';
  // The cap keeps a very long exponent from overflowing while its digits are still read.
  for (; p < t.valid_end; ++p) exponent = std::min(exponent * 10 + (text[p] - '0'), 1000000000LL);
  return magnitude + (exponent_negative ? -exponent : exponent) > 0;
}

template <typename Real>
Real TokenValue(std::string_view text, const RealToken& t) {
  Real value = 0;
  switch (t.kind) {
    case NumberKind::Infinity:
      value = std::numeric_limits<Real>::infinity();
      break;
    case NumberKind::NaN:
      value = std::numeric_limits<Real>::quiet_NaN();
      break;
    case NumberKind::Decimal:
    case NumberKind::Hex: {
      bool hex = t.kind == NumberKind::Hex;
      // from_chars accepts neither a plus sign nor a "0x" prefix, so conversion starts behind them
      // and the sign is applied at the end.
      const char* first = text.data() + t.body + (hex ? 2 : 0);
      auto result = std::from_chars(first, text.data() + t.valid_end, value,
                                    hex ? std::chars_format::hex : std::chars_format::general);
      if (result.ec == std::errc::result_out_of_range) {
        // On a range error from_chars leaves value unchanged and does not tell too large from too
        // small, so the text decides between infinity and 0.
        value = IsTooLarge(text, t) ? std::numeric_limits<Real>::infinity() : 0;
      }
      break;
    }
  }
  return t.negative ? -value : value;
}

template <typename Real>
bool ScanRealOf(std::string_view text, size_t& pos, Real& value) {
  RealToken t = ScanRealToken(text, pos);
  // The scan succeeds only when everything consumed belongs to the number. On failure pos still
  // moves past the consumed text, as scanf's input would.
  if (t.valid_end == 0 || t.consumed != t.valid_end) {
    pos = t.consumed;
    return false;
  }
  value = TokenValue<Real>(text, t);
  pos = t.valid_end;
  return true;
}

}  // namespace

int ReadDigits(std::string_view text, int n) {
  // The int result has room for any 9 digits; the date and time parsers ask for 2 or 4. An n of 0
  // gives 0.
  if (n < 0 || text.size() < static_cast<size_t>(n)) return -1;
  int value = 0;
  for (int i = 0; i < n; ++i) {
    if (!IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

int ParseDate(const std::string& text) {
  if (text.size() != 10) return 0;
  std::string_view t = text;
  int year = ReadDigits(t, 4), month = ReadDigits(t.substr(5), 2), day = ReadDigits(t.substr(8), 2);
  if (year < 0 || month < 0 || day < 0) return 0;
  // Both separators must be the same, so "2000-01/01" is rejected.
  if (!((t[4] == '/' && t[7] == '/') || (t[4] == '-' && t[7] == '-'))) return 0;
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) return 0;
  // January and February of year 0 come before day 1 (0000/02/29 would even
  // share day 1 with 0000/03/01).
  if (year == 0 && month <= 2) return 0;
  if (month == 2 && day > (IsLeapYear(year) ? 29 : 28)) return 0;
  // March is month 1 of the year; January and February end the year before.
  long long y = month >= 3 ? year : year - 1;
  // 367 * m / 12 - 30 is the number of days before month m: 0 for March, 31 for April, 61 for May.
  // 2000/01/01 becomes y 1999 and m 11, giving 730119 + 336 + 1 - 30 = 730426.
  long long m = month >= 3 ? month - 2 : month + 10;
  return static_cast<int>(DaysBeforeYear(y) + 367 * m / 12 + day - 30);
}

int ParseTime(const std::string& text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return -1;
  std::string_view t = text;
  int hours = ReadDigits(t, 2), minutes = ReadDigits(t.substr(3), 2), seconds = ReadDigits(t.substr(6), 2);
  if (hours < 0 || minutes < 0 || seconds < 0 || hours >= 24 || minutes >= 60 || seconds >= 60) return -1;
  return hours * 3600 + minutes * 60 + seconds;
}

long long ParseTimestamp(const std::string& text, int timestamp_base) {
  // 19 is the shortest form: 10 characters of date, one white space, 8 of time. ParseTime wants
  // exactly 8 characters, so nothing may follow the time.
  if (text.size() < 19 || !IsTimestampSpace(text[10])) return InvalidTimestamp;
  int day = ParseDate(text.substr(0, 10));
  size_t p = 11;
  while (p < text.size() && IsTimestampSpace(text[p])) ++p;
  int seconds = ParseTime(text.substr(p));
  if (day < 1 || seconds < 0) return InvalidTimestamp;
  // 64-bit: dates thousands of years from the base exceed 2^31 minutes.
  return (static_cast<long long>(day) - timestamp_base) * 1440 + (seconds + 30) / 60;
}

int TimestampBaseForYear(int year) {
  long long y = static_cast<long long>(year) - 15;
  // 93 is the 1 June term of ParseDate's formula: month 4 gives 367 * 4 / 12 + 1 - 30. For year
  // 2020 the base is 732404, the day of 2005/06/01.
  return static_cast<int>(DaysBeforeYear(y) + 93);
}

std::string FormatDate(int day) {
  if (day <= 0) return "?";
  // Dividing by the mean year length of 365.2425 days only estimates the year; the day within the
  // year, r, shows whether the estimate is off by one. Day 366 exists only when the February that
  // ends this year, in calendar year y + 1, has 29 days.
  long long y = static_cast<long long>((day - 1) * 0.002737907006988508);
  long long r = day - DaysBeforeYear(y);
  bool corrected = true;
  if (r < 1) {
    --y;
  } else if (r > 366 || (r == 366 && !IsLeapYear(y + 1))) {
    ++y;
  } else {
    corrected = false;
  }
  if (corrected) r = day - DaysBeforeYear(y);
  // Inverts ParseDate's month formula. It comes out wrong for 31 January alone: r = 337 gives
  // month 12 and day 0, which is set right below.
  long long m = (12 * r + 360) / 367;
  long long d = r + 30 - 367 * m / 12;
  if (d < 1) {
    m = 11;
    d = 31;
  }
  long long month = m + 2;
  if (month > 12) {
    month -= 12;
    ++y;
  }
  char text[64];
  // Month and day are printed digit by digit to get two places; the year is not padded.
  std::snprintf(text, sizeof text, "%lld/%lld%lld/%lld%lld", y, month / 10, month % 10, d / 10, d % 10);
  return text;
}

std::string FormatTime(int seconds) {
  int h = seconds / 3600, mm = seconds % 3600 / 60, ss = seconds % 60;
  char text[64];
  std::snprintf(text, sizeof text, "%d%d:%d%d:%d%d", h / 10, h % 10, mm / 10, mm % 10, ss / 10, ss % 10);
  return text;
}

std::string FormatValue(float x, const Problem& problem, int att) {
  // An attribute number outside the table gets status 0, and its value is printed as a plain
  // number.
  uint8_t status =
      att >= 1 && att < static_cast<int>(problem.attributes.size()) ? problem.attributes[att].status : 0;
  if (status & StatusTimestamp) {
    // floor, not truncation, puts minutes before the base on the previous day: x = -1 gives day -1
    // and minute 1439, shown as 23:59.
    double days = std::floor(x / 1440);
    std::string date = FormatDate(TruncateToInt(days + problem.TimestampBase));
    // A day before the first date has no text; the time alone would mislead.
    if (date == "?") return date;
    int minutes = TruncateToInt(RoundHalfAway(x) - days * 1440);
    return date + " " + FormatTime(minutes * 60);
  }
  if (status & StatusDate) return FormatDate(TruncateToInt(x));
  if (status & StatusTime) return FormatTime(TruncateToInt(x));
  // The program runs in the "C" locale, so the decimal point is '.'.
  char text[64];
  // Seven significant digits: 12345678 prints as 1.234568e+07.
  std::snprintf(text, sizeof text, "%.*g", 7, x);
  return text;
}

double RoundHalfAway(double x) {
  // floor/ceil give the same as truncating x +- 0.5 through an int, without
  // the int's range limit.
  return x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5);
}

int TruncateToInt(double x) {
  // The negated test also catches NaN, for which both comparisons are false. The bounds lie one
  // beyond the int range because a value such as INT_MAX + 0.5 still truncates into it.
  if (!(x > static_cast<double>(INT_MIN) - 1 && x < static_cast<double>(INT_MAX) + 1)) return INT_MIN;
  return static_cast<int>(x);
}

bool ScanInt(std::string_view text, size_t& pos, int& value) {
  size_t p = pos;
  while (p < text.size() && IsCSpace(text[p])) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  size_t digits = p;
  long long v = 0;
  // The cap lies above the int range, so long digit strings are read to their end without overflow
  // and still saturate in the clamp below.
  for (; p < text.size() && IsDigit(text[p]); ++p) v = std::min(v * 10 + (text[p] - '0'), 1LL << 40);
  pos = p;
  // A sign without digits fails, but pos has already moved past it.
  if (p == digits) return false;
  v = negative ? -v : v;
  value = static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
  return true;
}

bool ScanReal(std::string_view text, size_t& pos, double& value) { return ScanRealOf(text, pos, value); }

// Converts the text straight to float, so the value is rounded once rather than first to double
// and then again.
bool ScanReal(std::string_view text, size_t& pos, float& value) { return ScanRealOf(text, pos, value); }

std::optional<double> LeadingReal(std::string_view text) {
  RealToken t = ScanRealToken(text, 0);
  // Unlike ScanReal this ignores what was consumed beyond the number: "1e+" gives 1 and "0x" gives
  // 0.
  if (t.valid_end == 0) return std::nullopt;
  return TokenValue<double>(text, t);
}

}  // namespace trevik
