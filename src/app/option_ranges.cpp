/*
 * Keeps the limits, defaults and names of the numeric options in one table, from which both the
 * range check and its message are made, and works out the default thread count.
 */
#include "app/option_ranges.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace trevik {
namespace {

// Indexed by the value of OptionField, so the rows must stay in the enum's order.
const OptionRange OptionRangeTable[] = {
    {"utility bands", 2, 10000, 5}, {"boosting trials", 2, 1000, 10},
    {"pruning CF", 0, 100, 25},     {"minimum cases", 1, 1000000, 2},
    {"sample %", 1, 99, 50},        {"cross-validation folds", 2, 1000, 10},
};

}  // namespace

const OptionRange& RangeOf(OptionField field) { return OptionRangeTable[static_cast<int>(field)]; }

std::string OutOfRangeMessage(OptionField field) {
  const OptionRange& range = RangeOf(field);
  char text[160];
  std::snprintf(text, sizeof text, "%s should be in %d .. %d\n(set to default value %d)", range.name,
                range.low, range.high, range.default_value);
  return text;
}

RangeCheck CheckOptionValue(OptionField field, double value) {
  const OptionRange& range = RangeOf(field);
  // NaN fails both comparisons and so falls through to the out-of-range result.
  if (value >= range.low && value <= range.high) return {};
  return {false, OutOfRangeMessage(field)};
}

int DefaultThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into 1.
  return std::clamp(static_cast<int>(cores), 1, 256);
}

}  // namespace trevik
