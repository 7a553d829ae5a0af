// Reads case files (FileStem.data, .test, .cases) into job.problem.cases,
// converting each value by its attribute's kind, computing implicit
// attributes, and drawing the training sample and its hold-out part.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "input/item_reader.h"

namespace trevik {

struct JobState;

// Reads every record of an open case file and closes it. `training` is true
// for FileStem.data in a construction job; `keep_unknown_class` only for
// FileStem.cases (cross-reference).
void ReadCases(JobState& job, TextSource& file, bool training, bool keep_unknown_class);
// Reads an open case file a block of cases at a time, each block in place of
// the one before in job.problem.cases, whose records are used again: work
// that looks at each case once then holds one block, whatever the size of
// the file. The cases are those ReadCases(job, file, false, true) reads when
// no sample is drawn.
class CaseBlocks {
 public:
  CaseBlocks(JobState& job, TextSource& file);
  CaseBlocks(const CaseBlocks&) = delete;
  CaseBlocks& operator=(const CaseBlocks&) = delete;
  ~CaseBlocks();
  // Reads up to `count` more cases; false when none was left. The file is
  // closed once its end is reached.
  bool Next(int count);
  // Cases of the file before the block held now.
  int CasesBefore() const { return before_; }

 private:
  struct Reading;
  JobState& job_;
  TextSource& file_;
  std::unique_ptr<Reading> reading_;
  int before_ = 0;
  bool done_ = false;
};

// Counts the records of a case file and rewinds it.
int CountRecords(TextSource& file);
// The value of a continuous item: one decimal number (leading blanks, sign,
// digits with an optional point, optional exponent) and nothing else, read
// the same in every locale and rounded to float. Nothing when the text is
// not such a number or its value is beyond the float range.
std::optional<float> ParseContinuousItem(std::string_view item);

}  // namespace trevik
