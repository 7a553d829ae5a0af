// The colour of each class in pictures of a classifier: a fixed palette
// chosen to stay apart for colour-blind readers, so that a class keeps its
// colour in every export and in the desktop picture.
#pragma once

#include <string>

namespace trevik {

struct Rgb {
  int red = 0, green = 0, blue = 0;
};

// Number of distinct colours; classes beyond it take the colours again.
inline constexpr int PaletteSize = 26;

// The colour of class `class_number` (1 .. ClassCount): the Okabe-Ito
// colours first, then Paul Tol's muted and light sets.
Rgb ClassColour(int class_number);
// Black or white, whichever reads better on `fill`.
Rgb TextColourOn(Rgb fill);
// "#RRGGBB".
std::string HexColour(Rgb colour);

}  // namespace trevik
