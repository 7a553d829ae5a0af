// Finding text in the output viewer and the speed at which a selection
// dragged past the window's edge scrolls it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/report_styler.h"

namespace trevik {

// The next line after `from` (forward) or before it (backward) whose shown
// text holds `text`, ignoring the case of ASCII letters; the search wraps
// around the ends and comes back to `from` last. `from` may be -1 (before
// the first line). Nothing when no line holds it or `text` is empty.
std::optional<int> FindReportLine(const std::vector<DisplayLine>& lines, const std::string& text, int from,
                                  bool forward);

// Lines to scroll at each step of an auto-scroll while the mouse is at `y`
// of a view `view_height` pixels high: none inside it, and above or below
// it one line plus one more for every line height of distance.
int AutoScrollLines(int y, int view_height, int line_height);

}  // namespace trevik
