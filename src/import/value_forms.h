// What one value of an imported file is (unknown, not applicable, or a text
// that may be a number, a date, a time or a timestamp) and the form in which
// each kind is written so that the case reader takes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trevik {

// The longest text written as one item. The readers take 999 characters of
// an item, counting the period that ends a list of values.
inline constexpr size_t LongestItemText = 998;

// Texts that mean "unknown" unless the user gives others; the empty text and
// "?" always do.
inline const std::vector<std::string> DefaultMissing = {"NA", "NaN", "null", "?"};

struct ValueRules {
  std::vector<std::string> missing = DefaultMissing;
  bool decimal_comma = false;  // numbers are written 3,14 (and never with a '.')
};

enum class ValueKind { Missing, NotApplicable, Present };

// The text a names or case file gives back for `raw`: tabs, carriage returns
// and line breaks become spaces, trailing spaces go, and a text longer than
// LongestItemText bytes is cut (before a UTF-8 character that would not fit).
// Views `raw` when nothing changes, else `scratch`; `cut` tells whether it
// was shortened.
std::string_view CanonicalText(std::string_view raw, std::string& scratch, bool& cut);

// The kind of a value; for a present one `text` is its canonical text.
ValueKind ClassifyValue(std::string_view raw, const ValueRules& rules, std::string& scratch,
                        std::string_view& text, bool& cut);

// Whether the case reader reads `text` as one number in the float range:
// an optional sign, digits with an optional decimal point (',' instead with
// a decimal comma), an optional exponent.
bool IsNumber(std::string_view text, bool decimal_comma);
// Appends the number `text` (IsNumber holds) as the case reader wants it.
void AppendNumber(std::string& out, std::string_view text, bool decimal_comma);

// Dates YYYY-MM-DD or YYYY/MM/DD, written as they are.
bool IsDate(std::string_view text);
// Times H:MM or HH:MM, with optional :SS; `out` gets HH:MM:SS. False when not a time.
bool TimeForm(std::string_view text, char (&out)[8]);
// A date, a space or 'T', a time as above, optional fractions of a second
// and an optional 'Z'; `out` gets "YYYY-MM-DD HH:MM:SS". False when not such
// a timestamp or too far from `timestamp_base` for the case reader.
bool TimestampForm(std::string_view text, int timestamp_base, char (&out)[19]);
// The timestamp base the names reader sets for a data set read this year.
int CurrentTimestampBase();

}  // namespace trevik
