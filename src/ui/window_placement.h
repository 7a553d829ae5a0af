// Where new windows go and how wide a dialog must be for its title: plain
// geometry, so that it can be tested without a display.
#pragma once

#include "ui/main_window_logic.h"

namespace trevik {

// Frame widths the window manager adds around a window's client area.
struct FrameMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// A new secondary window of client size `size`: cascaded from the main
// window's frame, below the main window's toolbar (`toolbar_bottom`, in
// screen coordinates) so that the toolbar stays in reach, and moved and
// cut so that its frame lies inside `available` (the screen less its
// panels). Returns the frame's top-left corner and the client size.
Rect PlaceNewWindow(const Rect& available, const Rect& main_frame, int toolbar_bottom, Size size,
                    const FrameMargins& margins);

// `at` (frame top-left and client size) moved and cut into `available`.
Rect KeepInside(const Rect& available, Rect at, const FrameMargins& margins);

// The width a fixed-size dialog needs so that its title is not cut: its
// own `content_width`, or more when the title (`title_width` pixels in a
// title-bar font `title_height` pixels high) and the buttons and margins
// of a title bar need it; at most `limit`.
int WidthForTitle(int content_width, int title_width, int title_height, int limit);

}  // namespace trevik
