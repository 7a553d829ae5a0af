// Reads case files (FileStem.data, .test, .cases) into job.problem.cases,
// converting each value by its attribute's kind, computing implicit
// attributes, and drawing the training sample and its hold-out part.
#pragma once

#include <optional>
#include <string_view>

#include "input/item_reader.h"

namespace trevik {

struct JobState;

// Reads every record of an open case file and closes it. `training` is true
// for FileStem.data in a construction job; `keep_unknown_class` only for
// FileStem.cases (cross-reference).
void ReadCases(JobState& job, TextSource& file, bool training, bool keep_unknown_class);
// Counts the records of a case file and rewinds it.
int CountRecords(TextSource& file);
// The value of a continuous item: one decimal number (leading blanks, sign,
// digits with an optional point, optional exponent) and nothing else, read
// the same in every locale and rounded to float. Nothing when the text is
// not such a number or its value is beyond the float range.
std::optional<float> ParseContinuousItem(std::string_view item);

}  // namespace trevik
