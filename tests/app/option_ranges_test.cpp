/*
 * Checks the range test for the numeric options and the message that goes with a failure. One test
 * pins the exact wording for three fields. The other runs a table of values through
 * CheckOptionValue and expects the verdict together with either an empty message or the very text
 * OutOfRangeMessage gives for that field.
 */
#include "app/option_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace trevik {
namespace {

TEST(OptionRanges, MessageNamesRangeAndDefault) {
  EXPECT_EQ(OutOfRangeMessage(OptionField::Trials),
            "boosting trials should be in 2 .. 1000\n(set to default value 10)");
  EXPECT_EQ(OutOfRangeMessage(OptionField::SamplePercent),
            "sample % should be in 1 .. 99\n(set to default value 50)");
  EXPECT_EQ(OutOfRangeMessage(OptionField::MinCases),
            "minimum cases should be in 1 .. 1000000\n(set to default value 2)");
}

TEST(OptionRanges, ValuesAreComparedAsWritten) {
  struct Row {
    OptionField field;
    double value;
    bool in_range;
  };
  // Both ends of a range belong to it, and a value is not rounded first: 99.5 fails against a top
  // of 99, and 0.5 against a bottom of 1. NaN must fail too, which needs care because every
  // ordered comparison with NaN is false.
  const Row rows[] = {
      {OptionField::Trials, 0, false},           {OptionField::Trials, 2, true},
      {OptionField::Trials, 1000, true},         {OptionField::Trials, 1001, false},
      {OptionField::UtilityBands, 1, false},     {OptionField::UtilityBands, 10000, true},
      {OptionField::PruningCF, 0, true},         {OptionField::PruningCF, 100, true},
      {OptionField::PruningCF, 100.5, false},    {OptionField::PruningCF, -0.5, false},
      {OptionField::MinCases, 1, true},          {OptionField::MinCases, 0.5, false},
      {OptionField::MinCases, 1000000, true},    {OptionField::SamplePercent, 99.5, false},
      {OptionField::SamplePercent, 0.5, false},  {OptionField::SamplePercent, 1, true},
      {OptionField::SamplePercent, 99, true},    {OptionField::Folds, 1, false},
      {OptionField::Folds, std::nan(""), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(RangeOf(row.field).name + (" " + std::to_string(row.value)));
    RangeCheck check = CheckOptionValue(row.field, row.value);
    EXPECT_EQ(check.in_range, row.in_range);
    EXPECT_EQ(check.message, row.in_range ? "" : OutOfRangeMessage(row.field));
  }
}

}  // namespace
}  // namespace trevik
