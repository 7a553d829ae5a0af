// The ranges and defaults of the numeric options, shared by the options
// dialog's OK validation and the command-line tool, and the message an
// out-of-range value gives.
#pragma once

#include <string>

namespace trevik {

enum class OptionField { UtilityBands, Trials, PruningCF, MinCases, SamplePercent, Folds };

struct OptionRange {
  const char* name;  // as the out-of-range message names it
  int low;
  int high;
  int default_value;
};

const OptionRange& RangeOf(OptionField field);

// "%s should be in %d .. %d\n(set to default value %d)"
std::string OutOfRangeMessage(OptionField field);

// Caption of the box that shows an out-of-range message (warning icon).
inline constexpr const char* OutOfRangeCaption = "Parameter Value Changed";

struct RangeCheck {
  bool in_range = true;
  std::string message;  // OutOfRangeMessage when out of range, else empty
};

// The threads a construction job takes unless told otherwise: one for each
// of the machine's cores (results are the same for any number).
int DefaultThreads();

// Checks a parsed field value (a percentage for pruning CF and sample) as
// written: low <= value <= high; NaN is out of range.
RangeCheck CheckOptionValue(OptionField field, double value);

}  // namespace trevik
