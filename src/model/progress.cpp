/*
 * Maps a stage number to its display text by position, so the table must keep the order of the
 * Stage values.
 */
#include "model/progress.h"

namespace trevik {

const char* StageText(int stage) {
  static const char* const StageTexts[] = {
      "",
      "Reading training data",
      "Winnowing attributes",
      "Constructing decision tree",
      "Simplifying decision tree",
      "Forming rules",
      "Selecting final rules",
      "Evaluating on training data",
      "Reading test data",
      "Evaluating on test data",
      "Cleaning up",
      "Allocating tables",
      "Preparing results",
      "Reading data",
  };
  // The bound follows the table's size; numbers outside it give an empty text.
  if (stage < 0 || stage >= static_cast<int>(sizeof(StageTexts) / sizeof(StageTexts[0]))) return "";
  return StageTexts[stage];
}

}  // namespace trevik
