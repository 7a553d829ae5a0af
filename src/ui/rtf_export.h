// The output viewer's Copy: the selected display lines as rich text (RTF)
// with their styles, and as plain text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/report_styler.h"

namespace trevik {

// The three lines that open every copied text, each ended by a line feed.
inline constexpr std::string_view RtfHeader =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss MS Sans Serif;}{\\f1\\froman\\fcharset2 Symbol;}"
    "{\\f2\\fmodern\\fprq6 Courier;}{\\f3\\froman Times New Roman;}}\n"
    "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue128;\\red255\\green0\\blue0;}\n"
    "\\deflang1033\\pard\\li240\\plain\\f2\\fs20\\cf1\\sl192\\slmult1\n";

// The lines to copy, first .. last (an empty range when first > last).
struct LineRange {
  int first = 0;
  int last = -1;
};

// The lines a selection from `anchor` to `end` covers (either may be the
// larger; -1 before the top is line 0), cut to the `line_count` lines held.
// Nothing when no selection was ever made (both -1).
std::optional<LineRange> CopyRange(int anchor, int end, std::size_t line_count);

// The rich text of `range`: the header, each line's characters with colour
// and underline controls where its style runs start and end, "\par\cf0" and
// a line feed after each line, and a closing brace. Backslashes and braces
// are escaped; control bytes and non-ASCII bytes become \'hh, and the
// characters of a UTF-8 line beyond ASCII become \uN followed by '?'.
std::string RtfText(const std::vector<DisplayLine>& lines, LineRange range);

// The visible characters of each line of `range`, each followed by '\n'.
std::string PlainText(const std::vector<DisplayLine>& lines, LineRange range);

}  // namespace trevik
