/*
 * Formats single values for scripts, appending each to the caller's string.
 */
#include "cli/field_text.h"

#include <charconv>
#include <cmath>

namespace trevik {

void AppendShortestNumber(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The shortest form of a finite float fits in 32 characters.
  char text[32];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void AppendCsvField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace trevik
