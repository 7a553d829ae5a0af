/*
 * Builds JSON and CSV output by appending to a string the caller owns, so pieces can be written
 * one after another without temporaries. Strings are walked byte by byte: ASCII is copied or
 * escaped, and longer UTF-8 sequences are checked before they are copied. Numbers go through
 * to_chars, which does not depend on the locale.
 */
#include "cli/json_text.h"

#include <charconv>
#include <cmath>

namespace trevik {
namespace {

// The length of the UTF-8 sequence starting at text[i], or 0 when the bytes
// there are not one.
size_t Utf8Length(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  size_t length;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  // The leads C0 and C1 are left out because they could only begin overlong forms; 80 to BF are
  // continuation bytes and cannot lead.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Must come before the reads below, which would otherwise run past the end of a sequence cut
  // short.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

void AppendEscape(std::string& out, unsigned code) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out += kHex[(code >> 4) & 0xF];
  out += kHex[code & 0xF];
}

// The shortest text that reads back as `value` in its own type.
template <typename Real>
void AppendShortest(std::string& out, Real value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Enough for any double: the longest shortest form, such as -1.7976931348623157e+308, has 24
  // characters.
  char text[32];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const size_t length = Utf8Length(text, i);
      if (length > 0) {
        out.append(text.substr(i, length));
        i += length;
      } else {
        // A Latin-1 character in UTF-8.
        out += static_cast<char>(0xC0 | (c >> 6));
        // A lone E9 becomes C3 A9: its top two bits go into the first byte and its low six into
        // the second.
        out += static_cast<char>(0x80 | (c & 0x3F));
        ++i;
      }
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          AppendEscape(out, c);
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, double value) { AppendShortest(out, value); }

// Kept apart from the double form so that 0.1f is written 0.1, not 0.10000000149011612.
void AppendJsonNumber(std::string& out, float value) { AppendShortest(out, value); }

void AppendJsonNumber(std::string& out, int value) {
  char text[16];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

void AppendCsvField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out += '"';
  for (char c : text) {
    // Doubles the quote: say "hi" becomes "say ""hi""".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace trevik
