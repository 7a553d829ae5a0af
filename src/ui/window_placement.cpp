#include "ui/window_placement.h"

#include <algorithm>

namespace trevik {
namespace {

constexpr int CascadeOffset = 40;  // right of the main window's left edge
constexpr int MinimumPart = 2;     // a window cut below the toolbar keeps at least half its height

}  // namespace

Rect KeepInside(const Rect& available, Rect at, const FrameMargins& margins) {
  const int extra_width = margins.left + margins.right, extra_height = margins.top + margins.bottom;
  at.width = std::max(1, std::min(at.width, available.width - extra_width));
  at.height = std::max(1, std::min(at.height, available.height - extra_height));
  const int right = available.x + available.width, bottom = available.y + available.height;
  at.x = std::max(available.x, std::min(at.x, right - at.width - extra_width));
  at.y = std::max(available.y, std::min(at.y, bottom - at.height - extra_height));
  return at;
}

Rect PlaceNewWindow(const Rect& available, const Rect& main_frame, int toolbar_bottom, Size size,
                    const FrameMargins& margins) {
  Rect at{main_frame.x + CascadeOffset, toolbar_bottom, size.width, size.height};
  const int bottom = available.y + available.height;
  // Too tall to fit below the toolbar: cut it, down to half its height;
  // beyond that it moves up and covers the toolbar instead.
  const int room = bottom - at.y - margins.top - margins.bottom;
  if (at.height > room && room >= at.height / MinimumPart) at.height = room;
  return KeepInside(available, at, margins);
}

int WidthForTitle(int content_width, int title_width, int title_height, int limit) {
  // Beside the text a title bar holds the window's icon and up to three
  // buttons (some managers draw minimise and maximise even when a window
  // allows neither), each about a title's height and a half wide, and the
  // margins around them.
  const int needed = title_width + 7 * title_height;
  return std::max(content_width, std::min(needed, limit));
}

}  // namespace trevik
