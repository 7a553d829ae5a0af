/*
 * Searches the report's lines in either direction with wrap-around, and turns the mouse's distance
 * beyond the view into a number of lines to scroll.
 */
#include "ui/viewer_navigation.h"

#include <algorithm>
#include <cctype>

namespace trevik {
namespace {

// std::tolower is undefined for negative values, which a plain char above 7F may have, hence the
// cast.
char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Folds only the line, so the caller must pass text already folded.
bool Holds(std::string_view line, const std::string& folded_text) {
  auto found = std::search(line.begin(), line.end(), folded_text.begin(), folded_text.end(),
                           [](char a, char b) { return Folded(a) == b; });
  return found != line.end();
}

}  // namespace

std::optional<int> FindReportLine(const std::vector<DisplayLine>& lines, const std::string& text, int from,
                                  bool forward) {
  const int count = static_cast<int>(lines.size());
  if (text.empty() || count == 0) return std::nullopt;
  std::string folded = text;
  std::transform(folded.begin(), folded.end(), folded.begin(), Folded);
  // Outside the lines: forward starts at the first line, backward at the last.
  if (from < 0 || from >= count) from = forward ? -1 : count;
  for (int step = 1; step <= count; ++step) {
    int i = forward ? from + step : from - step;
    // Keeps the index in range in both directions: with 5 lines, forward from 3 visits 4, 0, 1, 2,
    // 3, and backward from 0 starts at -1, which becomes 4.
    i = ((i % count) + count) % count;
    if (Holds(lines[i].Visible(), folded)) return i;
  }
  return std::nullopt;
}

int AutoScrollLines(int y, int view_height, int line_height) {
  // Guards the divisions below against a zero height. With 16-pixel lines, y = -20 gives -2, and y
  // at view_height gives 1.
  line_height = std::max(1, line_height);
  if (y < 0) return -(1 + -y / line_height);
  if (y >= view_height) return 1 + (y - view_height) / line_height;
  return 0;
}

}  // namespace trevik
