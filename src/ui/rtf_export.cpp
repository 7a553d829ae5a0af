#include "ui/rtf_export.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace trevik {

std::optional<LineRange> CopyRange(int anchor, int end, std::size_t line_count) {
  if (anchor == -1 && end == -1) return std::nullopt;
  LineRange range{std::max(0, std::min(anchor, end)), std::max(anchor, end)};
  range.last = std::min(range.last, static_cast<int>(line_count) - 1);
  return range;
}

namespace {

void AppendByte(std::string& out, unsigned char byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\'%02x", byte);
  out += hex;
}

void AppendUnicode(std::string& out, std::uint32_t code_point) {
  // RTF takes a signed 16-bit number; beyond the basic plane the character
  // goes as its two UTF-16 halves. '?' is the stand-in for older readers.
  const auto unit = [&](std::uint32_t u) {
    out += "\\u" + std::to_string(static_cast<std::int16_t>(u)) + "?";
  };
  if (code_point > 0xFFFF) {
    code_point -= 0x10000;
    unit(0xD800 + (code_point >> 10));
    unit(0xDC00 + (code_point & 0x3FF));
  } else {
    unit(code_point);
  }
}

std::uint32_t DecodeUtf8(std::string_view bytes) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  if (bytes.size() == 1) return byte(0);
  std::uint32_t code_point = byte(0) & (0x7F >> bytes.size());
  for (std::size_t k = 1; k < bytes.size(); ++k) code_point = (code_point << 6) | (byte(k) & 0x3F);
  return code_point;
}

// One character of the text (`bytes` is one code point of a UTF-8 line, or
// one byte).
void AppendCharacter(std::string& out, std::string_view bytes) {
  unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (bytes.size() > 1) {
    AppendUnicode(out, DecodeUtf8(bytes));
  } else if (first == '\\' || first == '{' || first == '}') {
    out += '\\';
    out += bytes[0];
  } else if (first < 0x20 || first >= 0x7F) {
    AppendByte(out, first);
  } else {
    out += bytes[0];
  }
}

void AppendLine(std::string& out, const DisplayLine& line) {
  const std::string_view text = line.text;
  const std::size_t visible = line.VisibleLength();
  const bool utf8 = IsUtf8(line.Visible());
  bool underline = false;
  CharStyle open = CharStyle::Plain;
  // A run is closed where a character of another style follows it; one that
  // the line feed continues is closed by the line's end and writes nothing.
  for (std::size_t i = 0; i < text.size();) {
    CharStyle style = line.styles[i];
    if (style != open) {
      if (open != CharStyle::Plain) {
        out += underline ? "\\ulnone " : "\\cf0 ";
        underline = false;
      }
      if (style == CharStyle::Underlined) {
        out += "\\ul ";
        underline = true;
      } else if (style == CharStyle::Navy) {
        out += "\\cf1 ";
      } else if (style == CharStyle::Red) {
        out += "\\cf2 ";
      }
      open = style;
    }
    if (i >= visible) break;
    std::size_t length = CharacterLength(text.substr(0, visible), i, utf8);
    AppendCharacter(out, text.substr(i, length));
    i += length;
  }
  // "\par\cf0" resets the colour but not the underline: an underline still
  // on would run into the following lines.
  if (underline) out += "\\ulnone ";
  out += "\\par\\cf0\n";
}

}  // namespace

std::string RtfText(const std::vector<DisplayLine>& lines, LineRange range) {
  std::string out(RtfHeader);
  for (int i = range.first; i <= range.last; ++i) AppendLine(out, lines[i]);
  out += "}";
  return out;
}

std::string PlainText(const std::vector<DisplayLine>& lines, LineRange range) {
  std::string out;
  for (int i = range.first; i <= range.last; ++i) {
    out += lines[i].Visible();
    out += '\n';
  }
  return out;
}

}  // namespace trevik
