// Reads case files (FileStem.data, .test, .cases) into problem.cases,
// converting each value by its attribute's kind, computing implicit
// attributes, and drawing the training sample and its hold-out part.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/definition.h"
#include "input/item_reader.h"
#include "input/random.h"
#include "model/error_reporter.h"
#include "model/problem.h"
#include "model/progress.h"
#include "model/report.h"

namespace trevik {

// The training sample of FileStem.data. With a fraction the training pass
// keeps that share of the records, drawn with the seed, and a later pass
// over the same file (the test set) the others, cut down to about the
// sample's size when the sample is under half of the data.
struct SampleDraw {
  float fraction = 0;  // 0: every record, no sample
  int seed = 0;
  RandomGenerator& random;
  HoldOutGenerator& holdout;
  int& record_count;  // records of FileStem.data, counted by the training pass
};

// What reading a case file works on besides the file.
struct CaseReading {
  Problem& problem;
  ErrorReporter& errors;
  // Open inside a construction job: the training pass then records which
  // attributes have unknown values and collects new values, and a note
  // says that cases with an unknown class are left out.
  Report& report;
  JobProgress& progress;
  ValueRequestHook* value_request;  // asked before a definition reads a slot
  SampleDraw sample;
};

// Reads every record of an open case file and closes it. `training` is true
// for FileStem.data in a construction job; `keep_unknown_class` only for
// FileStem.cases (cross-reference).
void ReadCases(const CaseReading& reading, TextSource& file, bool training, bool keep_unknown_class);
// Cases given in memory in place of a case file (the Python module's data
// frames): one row of slots per case, each as the case reader would store
// it, with these exceptions, which reading the table settles as reading a
// file would:
// - slot 0 is the class number (0 unknown); with a target attribute the
//   class comes from that attribute's slot, as in a file;
// - the label attribute's slot is not read: its text is labels[row];
// - a timestamp attribute's slot holds minutes after the start of day
//   number 0 (day number * 1440 + minutes) as an integer, or
//   TableUnknownTimestamp, or NotApplicableBits;
// - a collected attribute ("discrete N") numbers its values 2, 3, ... in
//   the order they first appear in the rows, value v being named
//   collected_values[a][v - 2]; the training pass collects them as it meets
//   them, and any other pass reads a value it has not collected as "<other>".
struct CaseTable {
  int rows = 0;
  int width = 0;                   // AttributeCount + 1
  const AttValue* data = nullptr;  // rows * width slots, row after row; not owned
  const std::vector<std::string>* labels = nullptr;
  const std::vector<std::vector<std::string>>* collected_values = nullptr;  // [a]
};
inline constexpr int32_t TableUnknownTimestamp = INT32_MIN;

// Reads every row of `table` into problem.cases as ReadCases reads a case
// file with the same records, sample included (a table of unknown classes is
// never kept).
void ReadCaseTable(const CaseReading& reading, const CaseTable& table, bool training);

// Reads an open case file a block of cases at a time, each block in place of
// the one before in problem.cases, whose records are used again: work that
// looks at each case once then holds one block, whatever the size of the
// file. The cases are those ReadCases(reading, file, false, true) reads when
// no sample is drawn.
//
// With `line_records` a record also ends where its line ends (unless its
// last item ends with ','), so that a record with too few or too many items
// cannot take items from the next: it is reported (errors 26 and 27, or 14
// at the end of the file) and kept in the block as malformed, in its place,
// so that case numbers stay those of the records.
class CaseBlocks {
 public:
  CaseBlocks(const CaseReading& reading, TextSource& file, bool line_records = false);
  CaseBlocks(const CaseBlocks&) = delete;
  CaseBlocks& operator=(const CaseBlocks&) = delete;
  ~CaseBlocks();
  // Reads up to `count` more cases; false when none was left. The file is
  // closed once its end is reached.
  bool Next(int count);
  // Cases of the file before the block held now.
  int CasesBefore() const { return before_; }
  // Whether case k of the block held now is a malformed record.
  bool Malformed(int k) const {
    return !malformed_.empty() && std::binary_search(malformed_.begin(), malformed_.end(), k);
  }

 private:
  struct Reading;
  CaseReading context_;
  TextSource& file_;
  std::unique_ptr<Reading> reading_;
  int before_ = 0;
  bool done_ = false;
  std::vector<int> malformed_;  // cases of the block that are malformed records, ascending
};

// mantissa / 10^k rounded to float, for a mantissa of at most 2^24 and k
// from 1 to 10, where both are floats and one float division would round
// correctly: the product with the reciprocal in double is cheaper, and for
// each of these mantissas and powers it rounds to the same float (tested
// for all of them).
inline float DecimalQuotient(uint32_t mantissa, int k) {
  static constexpr double InversePowersOfTen[] = {1e0,  1e-1, 1e-2, 1e-3, 1e-4, 1e-5,
                                                  1e-6, 1e-7, 1e-8, 1e-9, 1e-10};
  return static_cast<float>(static_cast<double>(mantissa) * InversePowersOfTen[k]);
}

// Counts the records of a case file and rewinds it.
int CountRecords(TextSource& file);
// The value of a continuous item: one decimal number (leading blanks, sign,
// digits with an optional point, optional exponent) and nothing else, read
// the same in every locale and rounded to float. Nothing when the text is
// not such a number or its value is beyond the float range.
std::optional<float> ParseContinuousItem(std::string_view item);

}  // namespace trevik
