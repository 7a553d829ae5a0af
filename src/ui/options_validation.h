// The ranges and defaults of the numeric options, shared by the options
// dialog's OK validation and the command-line tool.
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

}  // namespace trevik
