/*
 * Decides what an imported value is and rewrites it in a fixed form. ClassifyValue trims and
 * cleans the raw text through CanonicalText before comparing it with the unknown markers, and the
 * form tests are meant for the text that results. The tests build on each other: a timestamp is
 * split into a date for IsDate and a time for TimeForm, then put together again and checked
 * against the limit.
 */
#include "import/value_forms.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "model/value_text.h"

namespace trevik {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The case reader rejects timestamps of this many minutes and more.
constexpr long long TimestampLimit = 1000000000;

}  // namespace

std::string_view CanonicalText(std::string_view raw, std::string& scratch, bool& cut) {
  cut = false;
  size_t end = raw.size();
  while (end > 0 &&
         (raw[end - 1] == ' ' || raw[end - 1] == '\t' || raw[end - 1] == '\n' || raw[end - 1] == '\r')) {
    --end;
  }
  bool blanks = false;
  for (size_t i = 0; i < end && !blanks; ++i) blanks = raw[i] == '\t' || raw[i] == '\n' || raw[i] == '\r';
  // The usual case copies nothing: trimming the end only shortens the view. Leading spaces are
  // kept.
  if (!blanks && end <= LongestItemText) return raw.substr(0, end);

  scratch.clear();
  for (size_t i = 0; i < end; ++i) {
    char c = raw[i];
    // A line break in a quoted field is one space, whether it was CR LF or LF.
    if (c == '\r' && i + 1 < end && raw[i + 1] == '\n') continue;
    scratch += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
  }
  if (scratch.size() > LongestItemText) {
    // scratch[keep] is the first byte dropped. If a two-byte character fills bytes 997 and 998,
    // keep steps from 998 back to 997, and the whole character goes.
    size_t keep = LongestItemText;
    // Not inside a UTF-8 sequence: continuation bytes are 10xxxxxx.
    while (keep > 0 && (static_cast<unsigned char>(scratch[keep]) & 0xC0) == 0x80) --keep;
    scratch.resize(keep);
    cut = true;
  }
  while (!scratch.empty() && scratch.back() == ' ') scratch.pop_back();
  return scratch;
}

ValueKind ClassifyValue(std::string_view raw, const ValueRules& rules, std::string& scratch,
                        std::string_view& text, bool& cut) {
  text = CanonicalText(raw, scratch, cut);
  if (text.empty() || text == "?") return ValueKind::Missing;
  // Tested before the user's list, so listing "N/A" there does not make it unknown. The
  // comparisons are exact: "null" in the list does not match "NULL".
  if (text == "N/A") return ValueKind::NotApplicable;
  for (const std::string& m : rules.missing) {
    if (text == m) return ValueKind::Missing;
  }
  return ValueKind::Present;
}

bool IsNumber(std::string_view text, bool decimal_comma) {
  const char point = decimal_comma ? ',' : '.';
  size_t p = 0, n = text.size();
  if (p < n && (text[p] == '+' || text[p] == '-')) ++p;
  size_t digits = 0, first_digit = p;
  while (p < n && IsDigit(text[p])) ++p, ++digits;
  if (p < n && text[p] == point) {
    ++p;
    while (p < n && IsDigit(text[p])) ++p, ++digits;
  }
  // Digits on both sides of the point are counted together, so "5." and ".5" pass and a lone "."
  // does not.
  if (digits == 0) return false;
  bool exponent = false;
  if (p < n && (text[p] == 'e' || text[p] == 'E')) {
    ++p;
    if (p < n && (text[p] == '+' || text[p] == '-')) ++p;
    if (p == n || !IsDigit(text[p])) return false;
    while (p < n && IsDigit(text[p])) ++p;
    exponent = true;
  }
  if (p != n) return false;
  // Without an exponent only a long run of digits can leave the float range.
  if (!exponent && digits <= 30) return true;
  // The sign is left out because from_chars takes no leading '+', and it does not affect the
  // range.
  std::string number(text.substr(first_digit));
  if (decimal_comma) {
    for (char& c : number) c = c == ',' ? '.' : c;
  }
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Below the smallest float the reader takes zero; above the largest it refuses.
  if (ec == std::errc::result_out_of_range) {
    // The sign of the exponent tells which end was passed: 1e-400 is accepted, 1e400 refused.
    size_t e = number.find_first_of("eE");
    return e != std::string::npos && number[e + 1] == '-';
  }
  // The value was parsed as a double, so 1e39 gets this far and is refused here.
  return ec == std::errc() && std::fabs(value) <= 3.4028234663852886e38;
}

void AppendNumber(std::string& out, std::string_view text, bool decimal_comma) {
  size_t start = out.size();
  out.append(text);
  if (decimal_comma) {
    for (size_t i = start; i < out.size(); ++i) {
      if (out[i] == ',') out[i] = '.';
    }
  }
}

bool IsDate(std::string_view text) {
  return text.size() == 10 && IsDigit(text[0]) && ParseDate(std::string(text)) >= 1;
}

bool TimeForm(std::string_view text, char (&out)[8]) {
  size_t hour_digits = text.size() >= 2 && text[1] == ':' ? 1 : 2;
  // Wraps round for a text shorter than hour_digits; the length test on the next line catches that
  // before anything is indexed.
  size_t n = text.size() - hour_digits;
  if (text.size() < hour_digits + 3 || (n != 3 && n != 6)) return false;
  // "9:05" has one hour digit and n = 3, and becomes "09:05:00".
  out[0] = hour_digits == 1 ? '0' : text[0];
  out[1] = text[hour_digits - 1];
  std::string_view rest = text.substr(hour_digits);
  out[2] = ':';
  out[3] = rest[1];
  out[4] = rest[2];
  out[5] = ':';
  out[6] = n == 6 ? rest[4] : '0';
  out[7] = n == 6 ? rest[5] : '0';
  // `out` is already filled here, so it means nothing when the result is false.
  if (rest[0] != ':' || (n == 6 && rest[3] != ':')) return false;
  return ParseTime(std::string(out, 8)) >= 0;
}

bool TimestampForm(std::string_view text, int timestamp_base, char (&out)[19]) {
  // 15 is the shortest form: ten characters of date, a separator and "H:MM".
  if (text.size() < 15 || !IsDate(text.substr(0, 10))) return false;
  size_t p = 10;
  if (text[p] == 'T') {
    ++p;
  } else {
    while (p < text.size() && text[p] == ' ') ++p;
    if (p == 10) return false;
  }
  std::string_view time = text.substr(p);
  if (!time.empty() && time.back() == 'Z') time.remove_suffix(1);
  // Fractions of a second go: a timestamp counts whole minutes, and cutting
  // them never moves the rounding to the minute.
  size_t dot = time.find('.');
  if (dot != std::string_view::npos) {
    if (dot + 1 == time.size()) return false;
    for (size_t i = dot + 1; i < time.size(); ++i) {
      if (!IsDigit(time[i])) return false;
    }
    // In "09:05.5" the dot is at 5, so it is refused; up to 15 fraction digits pass.
    if (time.size() - dot > 16 || dot < 6) return false;  // fractions only after seconds
    time = time.substr(0, dot);
  }
  char hms[8];
  if (!TimeForm(time, hms)) return false;
  // The date keeps its own separators: "2024/03/05T9:07:30.25Z" becomes "2024/03/05 09:07:30".
  std::copy(text.begin(), text.begin() + 10, out);
  out[10] = ' ';
  std::copy(hms, hms + 8, out + 11);
  return ParseTimestamp(std::string(out, 19), timestamp_base) < TimestampLimit;
}

int CurrentTimestampBase() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return TimestampBaseForYear(utc.tm_year + 1900);
}

}  // namespace trevik
